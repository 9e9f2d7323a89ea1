// Read-only views of a redlined file: its text after accepting or rejecting
// every revision, a structural check of revisions and comments, and counts.
#include "docx/errors.h"
#include "docx/redline.h"
#include "docx/xml.h"
#include "platform/atomic_file.h"

#include <set>
#include <zip.h>

namespace verdolina::docx {

namespace {

using Zip = util::CPtr<zip_t, zip_discard>;
using ZipFile = util::CPtr<zip_file_t, zip_fclose>;

struct Member {
    QString name;
    QByteArray bytes;
    bool damaged = false; // the stored checksum does not match
};

// Every member read whole, under the package limits; a member whose
// checksum fails is kept as damaged, any other failure raises.
std::vector<Member> read_members(const std::filesystem::path& path)
{
    const Limits limits;
    // The size on disk is checked before the file is read, so an oversized archive never reaches
    // memory.
    if (std::filesystem::file_size(path) > static_cast<std::uintmax_t>(limits.max_file_bytes))
        throw DocxError(kDocxTooLarge, "archive over the file size limit");
    const std::string file = platform::read_whole_file(path);
    zip_error_t ze;
    zip_error_init(&ze);
    // The source borrows the buffer (the 0 leaves ownership here), so `file` must outlive the
    // archive; declared before `za`, it is destroyed after it.
    zip_source_t* src = zip_source_buffer_create(file.data(), file.size(), 0, &ze);
    if (!src)
        throw std::bad_alloc();
    // A successful open hands `src` to the archive, which frees it on discard; a failed one leaves
    // it with the caller, hence the zip_source_free below and none on the success path.
    Zip za(zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &ze));
    if (!za) {
        zip_source_free(src);
        const bool nozip = zip_error_code_zip(&ze) == ZIP_ER_NOZIP;
        const std::string cause = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw DocxError(nozip ? kNotDocx : kDocxDamaged, "zip: " + cause);
    }
    zip_error_fini(&ze);
    const zip_int64_t n = zip_get_num_entries(za.get(), 0);
    if (n > limits.max_parts)
        throw DocxError(kDocxTooLarge, "more members than the part limit");
    std::vector<Member> out;
    std::int64_t total = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        const auto idx = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), idx, 0, &st) != 0 || !st.name)
            throw DocxError(kDocxDamaged, std::string("zip: ") + zip_strerror(za.get()));
        Member m;
        m.name = QString::fromUtf8(st.name);
        if (m.name.endsWith(QLatin1Char('/')))
            continue;
        ZipFile f(zip_fopen_index(za.get(), idx, 0));
        if (!f)
            throw DocxError(kDocxDamaged, std::string("zip: ") + zip_strerror(za.get()));
        char buf[65536];
        // Limits apply to bytes actually unpacked, before each chunk is appended, not to the size
        // the archive declares, so a small file that expands hugely is stopped within one chunk of
        // the limit.
        for (;;) {
            const zip_int64_t got = zip_fread(f.get(), buf, sizeof buf);
            if (got < 0) {
                // libzip reports a wrong checksum as a read error; that one ends the member
                // without raising, so the caller decides what the damage means for it.
                if (zip_error_code_zip(zip_file_get_error(f.get())) != ZIP_ER_CRC)
                    throw DocxError(kDocxDamaged, std::string("zip: ") + zip_file_strerror(f.get()));
                m.damaged = true;
                break;
            }
            if (got == 0)
                break;
            total += got;
            if (m.bytes.size() + got > limits.max_part_bytes || total > limits.max_total_bytes)
                throw DocxError(kDocxTooLarge, "member over the size limit");
            m.bytes.append(buf, static_cast<qsizetype>(got));
        }
        out.push_back(std::move(m));
    }
    return out;
}

// Returns a pointer into `all`, valid while that vector is unchanged; the first member with
// exactly this name wins.
const Member* member(const std::vector<Member>& all, const QString& name)
{
    for (const Member& m : all)
        if (m.name == name)
            return &m;
    return nullptr;
}

XmlDocPtr parse_member(const Member& m)
{
    if (m.damaged)
        throw DocxError(damaged_part_text(m.name), m.name.toStdString() + ": checksum mismatch");
    return parse_xml(m.bytes, m.name);
}

xmlNode* root_of(const XmlDocPtr& doc)
{
    return doc ? xmlDocGetRootElement(doc.get()) : nullptr;
}

// The root and every element below it.
std::vector<xmlNode*> all_elements(xmlNode* root)
{
    std::vector<xmlNode*> out;
    if (!root)
        return out;
    out.push_back(root);
    const std::vector<xmlNode*> below = w_descendants(root);
    out.insert(out.end(), below.begin(), below.end());
    return out;
}

QString lines_of(const std::filesystem::path& path, const QString& mode)
{
    Document doc = Document::load(path);
    return redline::texts(doc.body(), mode).join(QLatin1Char('\n'));
}

} // namespace

namespace redline {

// Builds one line per surviving paragraph mark: the runs of each w:p are filtered by the revision
// wrappers around them, and a paragraph whose mark disappears hands its text on to the next. A
// mode other than "accept" is treated as reject.
QStringList texts(xmlNode* root, const QString& mode)
{
    const bool accept = mode == QLatin1String("accept");
    // Moved text counts as deleted where it came from and inserted where it went.
    const auto gone = [accept](const xmlNode* n) {
        return accept ? is_w(n, "del") || is_w(n, "moveFrom") : is_w(n, "ins") || is_w(n, "moveTo");
    };
    QStringList lines;
    QString carried;
    for (xmlNode* p : w_descendants(root, "p")) {
        QString text = carried;
        for (xmlNode* r : w_descendants(p, "r")) {
            bool skip = false;
            // A run is dropped if any wrapper between it and its paragraph disappears, so a
            // deletion inside an insertion vanishes in both modes: w:del drops it on accept, w:ins
            // on reject.
            for (const xmlNode* a = r->parent; a && a != p && a->type == XML_ELEMENT_NODE; a = a->parent)
                if (gone(a)) {
                    skip = true;
                    break;
                }
            if (skip)
                continue;
            for (xmlNode* c = first_element(r); c; c = next_element(c)) {
                if (is_w(c, "t"))
                    text += own_text(c);
                else if (is_w(c, "delText") && !accept)
                    text += own_text(c);
                else if (is_w(c, "tab"))
                    text += QLatin1Char('\t');
                else if (is_w(c, "br") || is_w(c, "cr"))
                    text += QLatin1Char('\n');
            }
        }
        // A w:ins, w:del or move element inside the paragraph's own w:rPr concerns the paragraph
        // mark, not the text. With the mark of "Foo" deleted and "bar" next, accept gives the
        // single line "Foobar", reject gives "Foo" and "bar".
        bool mark_gone = false;
        if (xmlNode* rpr = w_child(w_child(p, "pPr"), "rPr"))
            for (xmlNode* c = first_element(rpr); c && !mark_gone; c = next_element(c))
                mark_gone = gone(c);
        if (mark_gone) {
            carried = text;
            continue;
        }
        lines << text;
        carried.clear();
    }
    // A last paragraph without a surviving mark has nothing to join, so its text still becomes a
    // line; with no text it adds none.
    if (!carried.isEmpty())
        lines << carried;
    return lines;
}

} // namespace redline

QString accepted_text(const std::filesystem::path& path)
{
    return lines_of(path, QStringLiteral("accept"));
}

QString rejected_text(const std::filesystem::path& path)
{
    return lines_of(path, QStringLiteral("reject"));
}

// Collects findings as strings and goes on where it can; it raises for an archive read_members
// cannot read and for a damaged .xml or .rels member. Without a parsed word/document.xml it
// returns early, since the remaining checks need that tree.
QStringList validate_docx(const std::filesystem::path& path)
{
    QStringList problems;
    const std::vector<Member> members = read_members(path);
    for (const Member& m : members)
        if (m.damaged) {
            problems << QStringLiteral("повреждён элемент архива: ") + m.name;
            break;
        }
    std::map<QString, XmlDocPtr> trees;
    for (const Member& m : members) {
        if (!m.name.endsWith(QLatin1String(".xml")) && !m.name.endsWith(QLatin1String(".rels")))
            continue;
        if (m.damaged)
            throw DocxError(damaged_part_text(m.name), m.name.toStdString() + ": checksum mismatch");
        try {
            // The right side of the assignment is evaluated first, so a parse that throws leaves
            // no null entry in `trees`; a malformed word/document.xml is then also reported as
            // missing below.
            trees[m.name] = parse_xml(m.bytes, m.name);
        } catch (const DocxError& e) {
            // The parser's own message with its line and column.
            QString cause = QString::fromStdString(e.cause());
            // parse_xml already starts its cause with the part name; it is cut off here so that
            // the name appears once in the line.
            const QString prefix = m.name + QStringLiteral(": ");
            if (cause.startsWith(prefix))
                cause = cause.mid(prefix.size());
            problems << prefix + cause;
        }
    }
    const auto doc_it = trees.find(QStringLiteral("word/document.xml"));
    if (doc_it == trees.end()) {
        problems << QStringLiteral("нет word/document.xml");
        return problems;
    }
    const std::vector<xmlNode*> elements = all_elements(root_of(doc_it->second));

    // Insertions and deletions share one set, so a w:ins with id 5 and a w:del with id 5 count as
    // a repeat. A missing id is read as empty and reported at every occurrence.
    std::set<QString> seen;
    for (xmlNode* e : elements) {
        if (!is_w(e, "ins") && !is_w(e, "del"))
            continue;
        const QString id = w_attr(e, "id").value_or(QString());
        if (id.isEmpty() || seen.count(id))
            problems << QStringLiteral("повтор/нет w:id у ") + local_name(e);
        seen.insert(id);
        if (w_attr(e, "author").value_or(QString()).isEmpty() || w_attr(e, "date").value_or(QString()).isEmpty())
            problems << QStringLiteral("правка без автора или даты");
    }
    for (xmlNode* e : elements)
        if (is_w(e, "delText") && !w_ancestor(e, "del"))
            problems << QStringLiteral("w:delText вне w:del");
    // A w:del inside w:rPr concerns a paragraph mark and encloses no runs, so it is left out of
    // this check.
    for (xmlNode* e : elements)
        if (is_w(e, "del") && !is_w(e->parent, "rPr") && !w_descendants(e, "t").empty())
            problems << QStringLiteral("w:t внутри w:del");

    using IdSet = std::set<std::optional<QString>>;
    IdSet refs, starts, ends, comments;
    for (xmlNode* e : elements) {
        if (is_w(e, "commentReference"))
            refs.insert(w_attr(e, "id"));
        else if (is_w(e, "commentRangeStart"))
            starts.insert(w_attr(e, "id"));
        else if (is_w(e, "commentRangeEnd"))
            ends.insert(w_attr(e, "id"));
    }
    if (const auto it = trees.find(QStringLiteral("word/comments.xml")); it != trees.end())
        for (xmlNode* c : w_descendants(root_of(it->second), "comment"))
            comments.insert(w_attr(c, "id"));
    for (const auto& id : refs)
        if (!comments.count(id)) {
            problems << QStringLiteral("ссылка на несуществующее примечание");
            break;
        }
    // Starts {1, 2} against ends {1} are unpaired, and so is a start without a reference. A
    // reference without a range passes, as a comment may hang on a single point.
    bool unpaired = starts != ends;
    for (const auto& id : starts)
        unpaired = unpaired || !refs.count(id);
    if (unpaired)
        problems << QStringLiteral("несогласованные границы примечаний");
    return problems;
}

// Counts elements, not edits as a reader sees them: a deletion split into three w:del counts
// three, and one on a paragraph mark counts too.
std::map<std::string, std::int64_t> revision_counts(const std::filesystem::path& path)
{
    const std::vector<Member> members = read_members(path);
    const Member* main = member(members, QStringLiteral("word/document.xml"));
    if (!main)
        throw DocxError(kNotDocx, "no word/document.xml");
    const XmlDocPtr doc = parse_member(*main);
    std::map<std::string, std::int64_t> out { { "ins", 0 }, { "del", 0 }, { "comments", 0 } };
    for (xmlNode* e : all_elements(root_of(doc))) {
        out["ins"] += is_w(e, "ins");
        out["del"] += is_w(e, "del");
    }
    // Without word/comments.xml the count stays 0. The parsed tree is a temporary that lives to
    // the end of this statement, long enough for the walk.
    if (const Member* c = member(members, QStringLiteral("word/comments.xml")))
        out["comments"] = static_cast<std::int64_t>(w_descendants(root_of(parse_member(*c)), "comment").size());
    return out;
}

} // namespace verdolina::docx
