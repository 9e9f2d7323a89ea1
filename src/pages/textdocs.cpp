/*
 * Turns text documents of several formats (plain text, RTF, DOCX, ODT and legacy DOC) into one
 * plain string, plus the embedded pictures for DOCX and ODT. The path versions load the bytes and
 * pass them to a parser that works in memory; legacy DOC differs, as its path goes to an external
 * reader. RTF goes through a hand-written scanner that keeps its formatting state on a stack of
 * groups, while DOCX and ODT walk an XML tree. What cannot be read is reported by exceptions that
 * leave these functions. The replaceable DOC reader is the state shared between calls, and a mutex
 * guards it.
 */
#include "pages/textdocs.h"

#include "docx/document.h"
#include "docx/errors.h"
#include "docx/table.h"
#include "docx/xml.h"
#include "pages/images.h"
#include "platform/doc_reader.h"
#include "scanner/codepage.h"
#include "scanner/fs.h"
#include "util/text.h"


#include <QSet>
#include <mutex>
#include <vector>

namespace verdolina::pages {

// Line ends of all kinds become one "\n" and control characters become spaces, so "a\r\nb\rc"
// gives "a\nb\nc". Tab and "\n" fall through to the last branch and stay as they are.
QString clean_text(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r') {
            // The "\n" of a "\r\n" pair is stepped over here, otherwise one line end would give
            // two.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out.append(u'\n');
        } else if (c == 0x0B || c == 0x0C) {
            out.append(u'\n');
        } else if (c <= 0x08 || (c >= 0x0E && c <= 0x1F) || c == 0xFFFE || c == 0xFFFF) {
            out.append(u' ');
        } else {
            out.append(QChar(c));
        }
    }
    return out;
}

// The encoding is found by elimination, and the order matters: strict UTF-8 can fail, while
// Windows-1251 gives a character for nearly any byte and would also accept UTF-8 text as nonsense.
QString decode_txt(const QByteArray& bytes)
{
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    if (auto utf8 = scanner::decode_utf8_strict(view))
        return *utf8;
    // 0x98 is the one byte Windows-1251 leaves unassigned.
    if (!bytes.contains('\x98'))
        return scanner::decode_cp1251(bytes);
    // In code page 866 the byte 0x98 is the capital letter Ш, so its presence speaks for this
    // page.
    return scanner::decode_cp866(bytes);
}

QString read_txt(const QString& path) { return decode_txt(scanner::read_bytes(path)); }

// --- RTF ---

namespace {

// Destinations whose text is never document text.
bool skipped_destination(QByteArrayView word)
{
    // Matching is exact and case-sensitive. "fldinst" is listed but "fldrslt" is not, so a field
    // gives its visible result and not its instruction.
    static constexpr const char* kSkipped[] = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "objdata", "themedata", "colorschememapping",
        "datastore", "latentstyles", "listtable", "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "revtbl",
        "filetbl", "fldinst", "mmathPr", "pgdsctbl", "wgrffmtfilter", "header", "headerl", "headerr", "headerf",
        "footer", "footerl", "footerr", "footerf", "footnote", "annotation", "atnid", "atnauthor", "bkmkstart",
        "bkmkend", "fchars", "lchars", "userprops", "docvar", "background", "shppict", "nonshppict", "blipuid"};
    for (const char* s : kSkipped)
        if (word == s)
            return true;
    return false;
}

// A code page without a table was refused before the reader started.
QString decode_bytes(QByteArrayView bytes, int codepage)
{
    return scanner::decode_codepage(bytes, codepage).value_or(QString());
}

// A single pass over the bytes that gathers text in out_. Plain bytes wait in pending_ until a
// flush decodes them as one run; characters known as Unicode go in through put(). An object serves
// one run, because out_ is not reset.
class RtfReader {
public:
    RtfReader(const QByteArray& src, int codepage) : s_(src), codepage_(codepage) {}

    QString run()
    {
        // A group opened deeper than this keeps counting but adds no text.
        constexpr std::size_t kMaxDepth = 1000;
        std::vector<State> stack;
        State st;
        qsizetype i = 0;
        const qsizetype n = s_.size();
        while (i < n) {
            const char c = s_[i];
            if (c == '{') {
                stack.push_back(st);
                st.destination_pending = false;
                // Inner groups copy the flag, so everything below this depth stays silent. The
                // stack still grows, which keeps the closing braces matched to their opening ones.
                if (stack.size() > kMaxDepth)
                    st.skip = true;
                ++i;
            } else if (c == '}') {
                flush();
                if (stack.empty())
                    break; // the document's own group ended
                st = stack.back();
                stack.pop_back();
                ++i;
            } else if (c == '\\') {
                i = control(i, st);
            } else if (c == '\r' || c == '\n') {
                ++i;
            } else {
                if (st.unicode_skip > 0)
                    --st.unicode_skip;
                else if (!st.skip)
                    pending_.append(c);
                ++i;
            }
        }
        flush();
        return out_;
    }

private:
    struct State {
        bool skip = false;
        int uc = 1; // bytes that stand in for each \u character
        int unicode_skip = 0;
        bool destination_pending = false; // after "\*"
    };

    void flush()
    {
        if (!pending_.isEmpty()) {
            out_ += decode_bytes(pending_, codepage_);
            pending_.clear();
        }
    }

    // Pending bytes are decoded first, because they stand before this character in the source.
    // Without the flush, "A\tab" would put the tab ahead of the A.
    void put(QChar c, const State& st)
    {
        if (st.skip)
            return;
        flush();
        out_.append(c);
    }

    static bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static int hex(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // One control word or symbol at s_[i] == '\\'; returns the next index.
    qsizetype control(qsizetype i, State& st)
    {
        const qsizetype n = s_.size();
        ++i;
        if (i >= n)
            return i;
        const char c = s_[i];
        // A backslash and a non-letter form a symbol of two characters, without a number or a
        // closing space. Only \' reads further, for its two hex digits.
        if (!is_letter(c)) {
            ++i;
            if (c == '\'') {
                // With \'cf the digits are 12 and 15, so the byte is 12 * 16 + 15 = 207, which is
                // П in Windows-1251. Without two hex digits just the \' is consumed and what
                // follows is read as text.
                if (i + 1 < n && hex(s_[i]) >= 0 && hex(s_[i + 1]) >= 0) {
                    const char byte = char(hex(s_[i]) * 16 + hex(s_[i + 1]));
                    i += 2;
                    if (st.unicode_skip > 0)
                        --st.unicode_skip;
                    else if (!st.skip)
                        pending_.append(byte);
                }
                return i;
            }
            if (st.unicode_skip > 0) {
                --st.unicode_skip;
                return i;
            }
            switch (c) {
            // The group is skipped whole, whichever word follows the star. The flag ends with the
            // group, when the saved state returns.
            case '*': st.destination_pending = true; st.skip = true; break;
            case '\\': case '{': case '}':
                if (!st.skip)
                    pending_.append(c);
                break;
            case '~': put(QChar(0x00A0), st); break;
            case '_': put(QChar(u'-'), st); break;
            case '\r': case '\n': put(QChar(u'\n'), st); break;
            default: break; // "\-" and the rest give nothing
            }
            return i;
        }
        const qsizetype word_start = i;
        // The limits of 32 letters here and 10 digits below bound the scan, and ten digits always
        // fit in a long long. What lies beyond a limit is read as ordinary text.
        while (i < n && is_letter(s_[i]) && i - word_start < 32)
            ++i;
        const QByteArrayView word(s_.constData() + word_start, i - word_start);
        bool has_num = false;
        long long num = 0;
        bool negative = false;
        if (i < n && s_[i] == '-') {
            negative = true;
            ++i;
        }
        const qsizetype digits_start = i;
        while (i < n && s_[i] >= '0' && s_[i] <= '9' && i - digits_start < 10) {
            num = num * 10 + (s_[i] - '0');
            has_num = true;
            ++i;
        }
        if (negative)
            num = -num;
        // One space after a control word belongs to the word. A second one is text.
        if (i < n && s_[i] == ' ')
            ++i;

        if (word == "bin" && has_num) {
            // Raw bytes that are never text.
            return num > 0 ? std::min<qsizetype>(n, i + qsizetype(num)) : i;
        }
        if (st.unicode_skip > 0) {
            --st.unicode_skip;
            return i;
        }
        if (word == "u" && has_num) {
            const long long code = num < 0 ? num + 65536 : num;
            put(QChar(char16_t(code & 0xFFFF)), st);
            st.unicode_skip = st.uc;
            return i;
        }
        if (word == "uc" && has_num) {
            st.uc = int(std::clamp<long long>(num, 0, 16));
            return i;
        }
        if (skipped_destination(word)) {
            st.skip = true;
            return i;
        }
        // A table row "a\cell b\cell\row" comes out as "a", tab, "b", tab, newline. Words not
        // named in this chain add nothing.
        if (word == "par" || word == "line" || word == "row" || word == "sect" || word == "page")
            put(QChar(u'\n'), st);
        else if (word == "tab" || word == "cell")
            put(QChar(u'\t'), st);
        else if (word == "emdash")
            put(QChar(0x2014), st);
        else if (word == "endash")
            put(QChar(0x2013), st);
        else if (word == "bullet")
            put(QChar(0x2022), st);
        else if (word == "lquote")
            put(QChar(0x2018), st);
        else if (word == "rquote")
            put(QChar(0x2019), st);
        else if (word == "ldblquote")
            put(QChar(0x201C), st);
        else if (word == "rdblquote")
            put(QChar(0x201D), st);
        return i;
    }

    // Held by reference, so the source bytes must outlive the reader.
    const QByteArray& s_;
    int codepage_;
    QByteArray pending_; // bytes still to be decoded by the code page
    QString out_;
};

// The \ansicpg number, or none when there is none (0 declares nothing).
std::optional<long long> declared_codepage(const QByteArray& rtf)
{
    const qsizetype at = rtf.indexOf("\\ansicpg");
    if (at < 0)
        return std::nullopt;
    qsizetype i = at + 8;
    long long num = 0;
    bool any = false;
    // The bound on num stops the scan after six significant digits at most, so the value fits the
    // int that the caller casts it to.
    while (i < rtf.size() && rtf[i] >= '0' && rtf[i] <= '9' && num < 100000) {
        num = num * 10 + (rtf[i] - '0');
        any = true;
        ++i;
    }
    if (!any || num == 0)
        return std::nullopt;
    return num;
}

} // namespace

// Leading white space is allowed before the signature; anything else throws RtfError. The warning
// is written just when the declared code page has no table, and is otherwise left untouched; a
// null pointer means the fallback to 1251 goes unreported.
QString rtf_to_text(const QByteArray& rtf, std::optional<QString>* warning)
{
    if (!rtf.trimmed().startsWith("{\\rtf"))
        throw RtfError(QStringLiteral("not RTF"));
    int codepage = 1251;
    if (const auto declared = declared_codepage(rtf)) {
        if (scanner::decode_codepage({}, int(*declared))) // a table of ours exists
            codepage = int(*declared);
        else if (warning)
            // Russian documents are the rule: the text is still read, and
            // the lawyer learns why it may look wrong.
            *warning = QStringLiteral("Кодировка документа (кодовая страница ") + QString::number(*declared)
                + QStringLiteral(") не поддерживается, текст прочитан как Windows-1251");
    }
    return RtfReader(rtf, codepage).run();
}

QString read_rtf(const QString& path, std::optional<QString>* warning)
{
    return rtf_to_text(scanner::read_bytes(path), warning);
}

// --- DOCX and ODT ---

std::pair<QString, std::vector<QByteArray>> docx_text(const QByteArray& package)
{
    docx::Document doc = docx::Document::from_bytes(package);
    QStringList lines;
    for (xmlNode* block : doc.body_blocks()) {
        if (docx::is_w(block, "p")) {
            lines << docx::paragraph_text(block);
            continue;
        }
        for (const std::vector<QString>& row : docx::Table(block).grid_texts()) {
            QStringList entries;
            for (const QString& cell : row) {
                // A line break inside a cell becomes a space, so that a table row stays one line.
                const QString text = util::strip(cell).replace(u'\n', u' ');
                // Equal neighbours give one entry: the cells A, A, B become "| A | B |", while A,
                // B, A keeps all three.
                if (entries.isEmpty() || entries.last() != text)
                    entries << text;
            }
            lines << QStringLiteral("| ") + entries.join(QStringLiteral(" | ")) + QStringLiteral(" |");
        }
    }
    // The header of ordinary pages of each section (or the nearest earlier
    // one), each non-blank paragraph put first, the last one met first.
    std::optional<docx::Header> header;
    for (docx::Section& section : doc.sections()) {
        if (auto own = section.own_default_header())
            header = own;
        // The header is carried from section to section, so one without its own puts the earlier
        // header's lines on top again. Sections before the first header add nothing.
        if (!header)
            continue;
        for (const docx::Paragraph& p : header->paragraphs()) {
            const QString text = p.text();
            if (!util::strip(text).isEmpty())
                lines.prepend(text);
        }
    }
    std::vector<QByteArray> pictures;
    QSet<QByteArray> taken;
    for (const docx::Relationship& rel : doc.package().relationships(doc.main_part())) {
        // An external picture has no part in the package, and a relationship may name a part that
        // is absent; both are passed over before the bytes are asked for.
        if (!rel.type.contains(QLatin1String("image")) || rel.external || !doc.package().has_part(rel.part))
            continue;
        const QByteArray bytes = doc.package().part_bytes(rel.part);
        // Pictures are compared by content, so the same image stored under two names is returned
        // once. The cheap lookup comes before the measuring.
        if (!taken.contains(bytes) && _image_ok(bytes)) {
            taken.insert(bytes);
            pictures.push_back(bytes);
        }
    }
    return {lines.join(u'\n'), std::move(pictures)};
}

namespace {

// All character data under `element` in document order, with line breaks,
// tabs and counted spaces; a loop over the node links, never a recursion.
QString odt_element_text(xmlNode* element)
{
    QString out;
    xmlNode* n = element->children;
    while (n) {
        bool descend = true;
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            out += QString::fromUtf8(reinterpret_cast<const char*>(n->content));
        } else if (n->type == XML_ELEMENT_NODE) {
            const QString name = docx::local_name(n);
            if (name == QLatin1String("line-break")) {
                out += u'\n';
                descend = false;
            } else if (name == QLatin1String("tab")) {
                out += u'\t';
                descend = false;
            } else if (name == QLatin1String("s")) {
                // libxml2 returns a copy of the attribute, which is freed below once the number is
                // taken. A missing attribute means one space; an unreadable number gives 0, which
                // the clamp raises to 1.
                xmlChar* c = xmlGetNsProp(n, reinterpret_cast<const xmlChar*>("c"),
                                          reinterpret_cast<const xmlChar*>("urn:oasis:names:tc:opendocument:xmlns:text:1.0"));
                int count = c ? QString::fromUtf8(reinterpret_cast<const char*>(c)).toInt() : 1;
                xmlFree(c);
                // A count is outside data: a run of spaces is capped.
                out += QString(std::clamp(count, 1, 1000), u' ');
                descend = false;
            }
        }
        if (descend && n->type == XML_ELEMENT_NODE && n->children) {
            n = n->children;
            continue;
        }
        // At the end of a branch, climb until a node has a next sibling. Stopping at the element
        // itself keeps the walk from running on into its siblings.
        while (n && n != element && !n->next)
            n = n->parent;
        if (!n || n == element)
            break;
        n = n->next;
    }
    return out;
}

// Looks at direct children and returns the first match, whatever its namespace. A null parent
// gives null, so lookups can be nested without a check between them.
xmlNode* child_named(xmlNode* parent, const char* local)
{
    for (xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && docx::local_name(c) == QLatin1String(local))
            return c;
    return nullptr;
}

} // namespace

std::pair<QString, std::vector<QByteArray>> odt_text(const QByteArray& package)
{
    const docx::Package pkg = docx::Package::from_bytes(package);
    const QString content = QStringLiteral("content.xml");
    if (!pkg.has_part(content))
        throw docx::DocxError(QStringLiteral("файл не является документом ODT"), "no content.xml");
    // The nodes used below belong to this tree, so it has to live until their text has been copied
    // out.
    const docx::XmlDocPtr tree = docx::parse_xml(pkg.part_bytes(content), content, pkg.limits().xml);
    // When the body or its text element is missing, this is null and the result has no text, but
    // pictures are still collected.
    xmlNode* text = child_named(child_named(xmlDocGetRootElement(tree.get()), "body"), "text");
    QStringList lines;
    for (xmlNode* c = text ? text->children : nullptr; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        const QString name = docx::local_name(c);
        if (name == "p" || name == "h" || name == "list" || name == "table" || name == "section")
            lines << odt_element_text(c);
    }
    std::vector<QByteArray> pictures;
    for (const QString& name : pkg.part_names())
        if (name.startsWith(QLatin1String("Pictures/"))) {
            const QByteArray bytes = pkg.part_bytes(name);
            if (_image_ok(bytes))
                pictures.push_back(bytes);
        }
    return {lines.join(u'\n'), std::move(pictures)};
}

std::pair<QString, std::vector<QByteArray>> read_docx(const QString& path) { return docx_text(scanner::read_bytes(path)); }
std::pair<QString, std::vector<QByteArray>> read_odt(const QString& path) { return odt_text(scanner::read_bytes(path)); }

// --- pictures inside documents ---

bool _image_ok(const QByteArray& picture)
{
    try {
        const auto size = picture_size(picture);
        // The shorter side decides, so a long thin rule is refused however wide it is. A picture
        // whose size cannot be found, or whose measuring throws, counts as unsuitable and does not
        // fail the document.
        return size && std::min(size->width(), size->height()) >= MIN_EMBEDDED_SIDE;
    } catch (const std::exception&) {
        return false;
    }
}

// --- legacy DOC ---

namespace {

// Guards the pointer below, not the reading itself, which runs after the lock is released.
std::mutex doc_reader_lock;
std::shared_ptr<platform::DocReader> doc_reader_override;

// The caller gets shared ownership, so a reader in use stays alive if set_doc_reader replaces it
// meanwhile. Without an override each call makes a new Word reader.
std::shared_ptr<platform::DocReader> doc_reader()
{
    std::lock_guard lock(doc_reader_lock);
    if (doc_reader_override)
        return doc_reader_override;
    return std::shared_ptr<platform::DocReader>(platform::make_word_reader());
}

} // namespace

// Passing null removes the override and brings back the Word reader.
void set_doc_reader(std::shared_ptr<platform::DocReader> reader)
{
    std::lock_guard lock(doc_reader_lock);
    doc_reader_override = std::move(reader);
}

bool word_available() { return doc_reader()->available(); }

QString doc_text_from_word(const QString& word_text)
{
    QString t = word_text;
    // The double mark must go first: "a\r\ab\r\a\r\a" becomes "a", tab, "b", newline, while the
    // other order would end it with two tabs. Both steps come before clean_text, which would turn
    // "\r" into a newline and "\a" into a space.
    t.replace(QStringLiteral("\r\a\r\a"), QStringLiteral("\n"));
    t.replace(QStringLiteral("\r\a"), QStringLiteral("\t"));
    return clean_text(t);
}

QString read_doc(const QString& path)
{
    // One reader is kept for both the check and the read, so the answer about availability holds
    // for the object that is used.
    const auto reader = doc_reader();
    if (!reader->available())
        throw UnsupportedDocument(QStringLiteral("для .doc нужен установленный Microsoft Word"));
    try {
        const std::u16string text = reader->read(scanner::as_path(scanner::short_path(path)));
        return doc_text_from_word(QString::fromStdU16String(text));
    } catch (const platform::DocReadError&) {
        throw UnsupportedDocument(QStringLiteral("не удалось прочитать .doc"));
    }
}

} // namespace verdolina::pages
