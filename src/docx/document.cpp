/*
 * Opens a WordprocessingML package by way of its main part and hands out light handles that edit
 * the XML trees in place. Loading, reading from bytes and the blank document pass through one
 * check, which finds the main part and keeps a pointer to its tree; the package goes on owning
 * that tree. Headers, styles, settings and comments are reached through the main part's
 * relationships. Edits stay in the trees until saving turns the package back into bytes.
 */
#include "docx/document.h"

#include "docx/blank.h"
#include "docx/errors.h"
#include "docx/xml.h"
#include "docx/xml_safe.h"
#include "platform/file_io.h"

#include <algorithm>

namespace verdolina::docx {

namespace {

std::optional<QString> r_id(const xmlNode* n)
{
    return ns_attr(n, ns::r, "id");
}

} // namespace

// --- Header -------------------------------------------------------------------

std::vector<Paragraph> Header::paragraphs() const
{
    return w_children_as<Paragraph>(hdr_, "p");
}

// A header made by default_header() already holds one empty paragraph, so text added here lands in
// a second one below it.
Paragraph Header::add_paragraph(const QString& text)
{
    return append_paragraph(hdr_, text);
}

// --- Section -------------------------------------------------------------------------

Margins Section::margins() const
{
    const xmlNode* m = w_child(sect_, "pgMar");
    return { Twips { w_int_attr(m, "top", 0) }, Twips { w_int_attr(m, "right", 0) },
        Twips { w_int_attr(m, "bottom", 0) }, Twips { w_int_attr(m, "left", 0) } };
}

void Section::set_margins(const Margins& m)
{
    // Asked before get_or_add_w(), which makes the element; asked later it would be true every
    // time and a new w:pgMar would lack the distances below.
    const bool had = w_child(sect_, "pgMar") != nullptr;
    xmlNode* e = get_or_add_w(sect_, "pgMar", order::sectPr);
    set_w_attr(e, "top", QString::number(m.top.value));
    set_w_attr(e, "right", QString::number(m.right.value));
    set_w_attr(e, "bottom", QString::number(m.bottom.value));
    set_w_attr(e, "left", QString::number(m.left.value));
    if (!had) {
        // The schema makes every distance of w:pgMar required.
        set_w_attr(e, "header", QStringLiteral("708"));
        set_w_attr(e, "footer", QStringLiteral("708"));
        set_w_attr(e, "gutter", QStringLiteral("0"));
    }
}

// A section without w:pgSz is laid out on A4, as the blank document is.
Twips Section::page_width() const
{
    return Twips { w_int_attr(w_child(sect_, "pgSz"), "w", 11906) };
}
Twips Section::page_height() const
{
    return Twips { w_int_attr(w_child(sect_, "pgSz"), "h", 16838) };
}

Twips Section::text_width() const
{
    const Margins m = margins();
    // A4 with margins of 1701 and 850 gives 11906 - 1701 - 850 = 9355 twips; margins wider than
    // the page give 0, not a negative width.
    return Twips { std::max(0, page_width().value - m.left.value - m.right.value) };
}

// Goes from the reference's r:id through the main part's relationships to the header part. A
// reference without a type counts as default; one without an id, or whose part is absent or has
// another root, is passed over. The part is fetched with xml(), so it counts as changed and is
// saved from its tree.
std::optional<Header> Section::own_default_header() const
{
    for (xmlNode* ref : w_children(sect_, "headerReference")) {
        const QString type = w_attr(ref, "type").value_or(QStringLiteral("default"));
        const std::optional<QString> id = r_id(ref);
        if (type != QLatin1String("default") || !id)
            continue;
        for (const Relationship& rel : doc_->pkg_.relationships(doc_->main_))
            if (rel.id == *id && !rel.external)
                if (xmlDoc* part = doc_->pkg_.xml(rel.part))
                    if (xmlNode* hdr = xmlDocGetRootElement(part); is_w(hdr, "hdr"))
                        return Header(hdr);
    }
    return std::nullopt;
}

Header Section::default_header()
{
    if (std::optional<Header> have = own_default_header())
        return *have;
    const QString name = doc_->pkg_.free_part_name(QStringLiteral("word/header%1.xml"));
    XmlDocPtr tree = new_xml(ns::w, "w", "hdr");
    // Stays valid after the move below: the XmlDocPtr changes hands, the tree itself stays where
    // it is.
    xmlNode* hdr = xmlDocGetRootElement(tree.get());
    declare_ns(hdr, ns::r, "r");
    add_w(hdr, "p");
    const QString id = doc_->add_related_xml(name, std::move(tree), content_type::header, rel_type::header);
    xmlNode* ref = make_w(doc_->main_doc_, "headerReference");
    set_w_attr(ref, "type", QStringLiteral("default"));
    xmlSetNsProp(ref, doc_ns(doc_->main_doc_, ns::r, "r"), BAD_CAST "id", BAD_CAST id.toUtf8().constData());
    if (xmlNode* first = first_element(sect_))
        xmlAddPrevSibling(first, ref);
    else
        xmlAddChild(sect_, ref);
    return Header(hdr);
}

// --- Style -------------------------------------------------------------------------------

QString Style::id() const
{
    return w_attr(style_, "styleId").value_or(QString());
}
xmlNode* Style::paragraph_properties()
{
    return get_or_add_w(style_, "pPr", order::style);
}
xmlNode* Style::run_properties()
{
    return get_or_add_w(style_, "rPr", order::style);
}
void Style::set_font(const QString& name)
{
    set_fonts(run_properties(), name);
}
void Style::set_size(double points)
{
    // Qualified because the member function hides the free function of the same name.
    docx::set_size(run_properties(), points);
}
void Style::set_space_before(Twips v)
{
    set_spacing_attr(paragraph_properties(), "before", v.value);
}
void Style::set_space_after(Twips v)
{
    set_spacing_attr(paragraph_properties(), "after", v.value);
}
void Style::set_line_spacing(double factor)
{
    docx::set_line_spacing(paragraph_properties(), factor);
}

// --- Document ------------------------------------------------------------------------------

Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

// The common end of blank(), load() and from_bytes(). Once it returns, main_doc_ is set and the
// main part has a w:document root with a w:body, which the body methods rely on without checking
// again.
Document Document::over(Package pkg)
{
    Document d;
    // The empty source stands for the package itself, whose relationships name the main part; it
    // need not be word/document.xml.
    const std::optional<QString> main = pkg.related_part(QString(), QString::fromLatin1(rel_type::office_document));
    if (!main || !pkg.has_part(*main))
        throw DocxError(kNotDocx, "no main document part");
    d.main_ = *main;
    // xml() marks the main part as changed, so it is written from its tree on each save, edited or
    // not.
    d.main_doc_ = pkg.xml(*main);
    xmlNode* root = xmlDocGetRootElement(d.main_doc_);
    if (!is_w(root, "document"))
        throw DocxError(kNotDocx, "the main part is no WordprocessingML document");
    if (!w_child(root, "body"))
        throw DocxError(damaged_part_text(*main), "the main part has no body");
    // Moved last, since the checks still read pkg. main_doc_ survives the move because the package
    // holds each part through a pointer and the tree is not copied.
    d.pkg_ = std::move(pkg);
    return d;
}

Document Document::blank()
{
    Package pkg;
    for (const BlankPart& p : blank_parts())
        pkg.put_part(p.name, p.bytes);
    return over(std::move(pkg));
}

Document Document::load(const std::filesystem::path& path, const Limits& limits)
{
    return over(Package::load(path, limits));
}

Document Document::from_bytes(QByteArrayView bytes, const Limits& limits)
{
    return over(Package::from_bytes(bytes, limits));
}

QByteArray Document::to_bytes()
{
    return pkg_.to_bytes();
}

void Document::save(const std::filesystem::path& path)
{
    // Built before the output is opened, so a failure while serializing leaves a file already at
    // the path as it was.
    const QByteArray bytes = to_bytes();
    std::error_code ec;
    // Must be asked before OutputFile creates the file. An error here reads as false, and the file
    // then gets the owner-only rights.
    const bool existed = std::filesystem::exists(path, ec);
    platform::OutputFile out(path);
    out.write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    out.close();
    // A document the program creates is its user's alone; one it replaces
    // keeps the rights its owner gave it.
    if (!existed)
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

xmlNode* Document::root() const
{
    return xmlDocGetRootElement(main_doc_);
}
xmlNode* Document::body() const
{
    return w_child(root(), "body");
}

void Document::append_block(xmlNode* block)
{
    xmlNode* b = body();
    xmlNode* last = nullptr;
    for (xmlNode* c = first_element(b); c; c = next_element(c))
        last = c;
    // The closing w:sectPr has to remain the last child of the body, so the block goes in front of
    // it; a body that ends otherwise takes the block at its end.
    if (last && is_w(last, "sectPr"))
        insert_before(last, block);
    else {
        xmlUnlinkNode(block);
        xmlAddChild(b, block);
    }
}

Paragraph Document::add_paragraph(const QString& text)
{
    Paragraph p(make_w(main_doc_, "p"));
    append_block(p.node());
    if (!text.isEmpty())
        p.add_run(text);
    return p;
}

Paragraph Document::add_page_break()
{
    Paragraph p = add_paragraph();
    p.add_page_break();
    return p;
}

Table Document::add_table(int rows, int cols, const QString& style_name)
{
    cols = std::max(cols, 1);
    // An empty name is not looked up: style_id() would match it to a style without a name.
    const QString id = style_name.isEmpty() ? QString() : style_id(style_name);
    // A body without sections is laid out as the blank document's page.
    const std::vector<Section> all = sections();
    const int text = all.empty() ? 11906 - 1701 - 850 : all.back().text_width().value;
    // Whole twips only: 9355 over 2 columns gives 4677 each and leaves 1 unused.
    const int width = text / cols;
    xmlNode* tbl = make_table(main_doc_, std::max(rows, 0), cols, width, id);
    append_block(tbl);
    return Table(tbl);
}

std::vector<Paragraph> Document::paragraphs() const
{
    return w_children_as<Paragraph>(body(), "p");
}

std::vector<Table> Document::tables() const
{
    return w_children_as<Table>(body(), "tbl");
}

std::vector<xmlNode*> Document::body_blocks() const
{
    std::vector<xmlNode*> out;
    for (xmlNode* c = first_element(body()); c; c = next_element(c))
        if (is_w(c, "p") || is_w(c, "tbl"))
            out.push_back(c);
    return out;
}

std::vector<Section> Document::sections()
{
    std::vector<Section> out;
    xmlNode* b = body();
    // A section that ends before the body does keeps its w:sectPr in the properties of its last
    // paragraph, so the paragraphs are searched first and the body's own comes after them.
    for (xmlNode* p : w_children(b, "p"))
        if (xmlNode* s = w_child(w_child(p, "pPr"), "sectPr"))
            out.emplace_back(this, s);
    if (xmlNode* final_sect = w_child(b, "sectPr"))
        out.emplace_back(this, final_sect);
    return out;
}

std::optional<QString> Document::related_name(const char* rel_type) const
{
    return pkg_.related_part(main_, QString::fromLatin1(rel_type));
}

// Looks through xml_view(), so a mere lookup does not mark the styles part as changed. Case is
// ignored: "normal" finds "Normal". Without a styles part, or without a match, the result is
// empty.
QString Document::style_id(const QString& name) const
{
    const std::optional<QString> part = related_name(rel_type::styles);
    const xmlDoc* styles = part ? pkg_.xml_view(*part) : nullptr;
    if (!styles)
        return {};
    for (xmlNode* s : w_children(xmlDocGetRootElement(const_cast<xmlDoc*>(styles)), "style"))
        if (w_attr(w_child(s, "name"), "val").value_or(QString()).compare(name, Qt::CaseInsensitive) == 0)
            return w_attr(s, "styleId").value_or(QString());
    return {};
}

// The same search as style_id(), but through xml(): the returned handle can write, so the part
// must count as changed for its edits to be saved.
std::optional<Style> Document::style(const QString& name)
{
    const std::optional<QString> part = related_name(rel_type::styles);
    xmlDoc* styles = part ? pkg_.xml(*part) : nullptr;
    if (!styles)
        return std::nullopt;
    for (xmlNode* s : w_children(xmlDocGetRootElement(styles), "style"))
        if (w_attr(w_child(s, "name"), "val").value_or(QString()).compare(name, Qt::CaseInsensitive) == 0)
            return Style(s);
    return std::nullopt;
}

// Replaces a part already stored under the name, so callers choose the name first with that in
// mind. A relationship is added on each call, even when one to that part exists.
QString Document::add_related_xml(const QString& name, XmlDocPtr tree, const char* type, const char* rel_type)
{
    pkg_.put_xml(name, std::move(tree), QString::fromLatin1(type));
    return pkg_.relate(main_, QString::fromLatin1(rel_type), name);
}

xmlNode* Document::settings()
{
    const std::optional<QString> have = related_name(rel_type::settings);
    if (have && pkg_.has_part(*have))
        return xmlDocGetRootElement(pkg_.xml(*have));
    // A relationship to an absent part keeps its target name and only the part is supplied.
    // Without a relationship, word/settings.xml may still be occupied by an unrelated part; then
    // word/settings1.xml or the next free number is used.
    const QString name = have ? *have
        : pkg_.has_part(QStringLiteral("word/settings.xml"))
        ? pkg_.free_part_name(QStringLiteral("word/settings%1.xml"))
        : QStringLiteral("word/settings.xml");
    XmlDocPtr tree = parse_xml(default_settings_xml(), name);
    if (have)
        pkg_.put_xml(name, std::move(tree), QString::fromLatin1(content_type::settings));
    else
        add_related_xml(name, std::move(tree), content_type::settings, rel_type::settings);
    return xmlDocGetRootElement(pkg_.xml(name));
}

int Document::add_comment(
    const QString& text, const QString& author, const QString& initials, const std::optional<QDateTime>& when)
{
    const std::optional<QString> have = related_name(rel_type::comments);
    xmlDoc* part = have ? pkg_.xml(*have) : nullptr;
    if (!part) {
        // The name is chosen as in settings(), and an existing relationship is reused rather than
        // doubled.
        const QString name = have ? *have
            : pkg_.has_part(QStringLiteral("word/comments.xml"))
            ? pkg_.free_part_name(QStringLiteral("word/comments%1.xml"))
            : QStringLiteral("word/comments.xml");
        XmlDocPtr tree = new_xml(ns::w, "w", "comments");
        if (have)
            pkg_.put_xml(name, std::move(tree), QString::fromLatin1(content_type::comments));
        else
            add_related_xml(name, std::move(tree), content_type::comments, rel_type::comments);
        part = pkg_.xml(name);
    }
    xmlNode* root = xmlDocGetRootElement(part);
    int id = -1;
    // Ids 0 and 3 give 4, so gaps are not refilled; a comment without an id counts as -1.
    for (xmlNode* c : w_children(root, "comment"))
        id = std::max(id, w_int_attr(c, "id", -1));
    ++id;

    xmlNode* comment = add_w(root, "comment");
    set_w_attr(comment, "id", QString::number(id));
    set_w_attr(comment, "author", author);
    set_w_attr(comment, "initials", initials);
    // Converted to UTC because the format ends in a literal Z: 15:00 at UTC+3 is written as
    // 12:00:00Z.
    const QDateTime at = when.value_or(QDateTime::currentDateTimeUtc()).toUTC();
    set_w_attr(comment, "date", at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")));

    // Splitting empty text still gives one empty line, so the comment gets a paragraph and its
    // annotation mark in that case too.
    const QStringList lines = xml_safe(text).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Paragraph p = append_paragraph(comment);
        p.set_style(QStringLiteral("CommentText"));
        if (i == 0) {
            Run ref(add_w(p.node(), "r"));
            ref.set_style(QStringLiteral("CommentReference"));
            add_w(ref.node(), "annotationRef");
        }
        p.add_run(lines[i]);
    }
    return id;
}

} // namespace verdolina::docx
