/*
 * Edits and reads run and paragraph elements in place in a libxml2 tree. A formatting setter first
 * takes the w:rPr or w:pPr from properties(), which makes it when missing, and then lets
 * get_or_add_w find the property element or insert it by the order list. Text goes the other way
 * round: a paragraph adds a run, and Run::set_text turns the string into child elements. The
 * handles hold nothing but a node pointer, so two handles on one node see each other's changes.
 * The free functions take bare nodes, so a style's properties can use them too.
 */
#include "docx/paragraph.h"

#include "docx/xml.h"
#include "docx/xml_safe.h"
#include "util/text.h"

namespace verdolina::docx {

namespace {

// Removes the attribute by namespace, so an attribute of the same local name outside the w
// namespace stays. An attribute that is not there is no error.
void unset_w_attr(xmlNode* n, const char* local)
{
    xmlUnsetNsProp(n, doc_ns(n->doc, ns::w, "w"), BAD_CAST local);
}

// "On" has to remove w:val instead of just adding the element: after set_bold(false) the element
// carries val="0", and set_bold(true) would otherwise leave it off.
void set_on_off(xmlNode* rpr, const char* local, bool on)
{
    xmlNode* e = get_or_add_w(rpr, local, order::rPr);
    if (on)
        unset_w_attr(e, "val");
    else
        set_w_attr(e, "val", QStringLiteral("0"));
}

// The stretch must not be empty, because front() and back() need a character; both calls in
// Run::set_text test for that first.
void add_text_element(xmlNode* r, const QString& stretch)
{
    xmlNode* t = add_w(r, "t");
    set_own_text(t, stretch);
    // Without xml:space="preserve" Word drops white space at the edges of a w:t, and words of
    // neighbouring runs would join.
    if (util::is_space(stretch.front().unicode()) || util::is_space(stretch.back().unicode()))
        set_xml_space_preserve(t);
}

} // namespace

// --- Run ------------------------------------------------------------------------

void Run::set_text(const QString& text)
{
    remove_children_except(r_, "rPr");
    const QString safe = xml_safe(text);
    QString stretch;
    for (const QChar c : safe) {
        // A separator first closes the stretch before it: "a\tb" gives w:t "a", w:tab, w:t "b",
        // and two tabs in a row give no empty w:t between them.
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (!stretch.isEmpty())
                add_text_element(r_, stretch);
            stretch.clear();
            add_w(r_, c == QLatin1Char('\t') ? "tab" : "br");
        } else {
            stretch += c;
        }
    }
    // The last stretch has no separator behind it to close it.
    if (!stretch.isEmpty())
        add_text_element(r_, stretch);
}

QString Run::text() const
{
    return run_text(r_);
}

xmlNode* Run::properties()
{
    return get_or_add_w(r_, "rPr", { "rPr" });
}

void Run::set_bold(bool on)
{
    set_on_off(properties(), "b", on);
}
void Run::set_italic(bool on)
{
    set_on_off(properties(), "i", on);
}

// No value means that the run itself says nothing about bold, so its style decides; that differs
// from false. A w:b without w:val counts as on, val="0" as off.
std::optional<bool> Run::bold() const
{
    const xmlNode* b = w_child(w_child(r_, "rPr"), "b");
    if (!b)
        return std::nullopt;
    const QString v = w_attr(b, "val").value_or(QStringLiteral("1"));
    return !(v == QLatin1String("0") || v == QLatin1String("false") || v == QLatin1String("off"));
}

void Run::set_size(double points)
{
    // The docx:: is needed: inside the class the plain name finds the member set_size, which hides
    // the free function. The same holds for set_line_spacing below.
    docx::set_size(properties(), points);
}

void Run::set_color(const QString& rrggbb)
{
    set_w_attr(get_or_add_w(properties(), "color", order::rPr), "val", rrggbb);
}

void Run::set_font(const QString& name)
{
    set_fonts(properties(), name);
}

void Run::set_style(const QString& style_id)
{
    set_w_attr(get_or_add_w(properties(), "rStyle", order::rPr), "val", style_id);
}

QString run_text(const xmlNode* r)
{
    QString out;
    for (xmlNode* c = r ? r->children : nullptr; c; c = c->next) {
        if (is_w(c, "t"))
            out += own_text(c);
        else if (is_w(c, "tab") || is_w(c, "ptab"))
            out += QLatin1Char('\t');
        else if (is_w(c, "br")) {
            const QString type = w_attr(c, "type").value_or(QString());
            if (type.isEmpty() || type == QLatin1String("textWrapping"))
                out += QLatin1Char('\n');
        } else if (is_w(c, "cr"))
            out += QLatin1Char('\n');
        else if (is_w(c, "noBreakHyphen"))
            out += QLatin1Char('-');
    }
    return out;
}

// --- Paragraph ----------------------------------------------------------------------

Run Paragraph::add_run(const QString& text)
{
    Run r(add_w(p_, "r"));
    if (!text.isEmpty())
        r.set_text(text);
    return r;
}

Run Paragraph::add_run(const QString& text, bool bold)
{
    Run r = add_run(text);
    // The w:t elements are already there at this point, so this relies on properties() placing a
    // new w:rPr before them.
    r.set_bold(bold);
    return r;
}

Run Paragraph::add_page_break()
{
    Run r(add_w(p_, "r"));
    set_w_attr(add_w(r.node(), "br"), "type", QStringLiteral("page"));
    return r;
}

std::vector<Run> Paragraph::runs() const
{
    return w_children_as<Run>(p_, "r");
}

Paragraph append_paragraph(xmlNode* container, const QString& text)
{
    Paragraph p(add_w(container, "p"));
    if (!text.isEmpty())
        p.add_run(text);
    return p;
}

void Paragraph::set_text(const QString& text)
{
    // This removes hyperlinks and other inline children as well as runs; only w:pPr survives.
    remove_children_except(p_, "pPr");
    if (!text.isEmpty())
        add_run(text);
}

QString Paragraph::text() const
{
    return paragraph_text(p_);
}

QString paragraph_text(const xmlNode* p)
{
    QString out;
    for (xmlNode* c = p ? p->children : nullptr; c; c = c->next) {
        if (is_w(c, "r"))
            out += run_text(c);
        else if (is_w(c, "hyperlink"))
            for (xmlNode* r : w_children(c, "r"))
                out += run_text(r);
    }
    return out;
}

xmlNode* Paragraph::properties()
{
    return get_or_add_w(p_, "pPr", { "pPr" });
}

void Paragraph::set_alignment(Alignment a)
{
    // Indexed by the value of Alignment, so the order here must follow the enum: Justify is 3 and
    // gives "both".
    static const char* const names[] = { "left", "center", "right", "both" };
    set_w_attr(get_or_add_w(properties(), "jc", order::pPr), "val", QString::fromLatin1(names[static_cast<int>(a)]));
}

// Reads more values than set_alignment writes: "end" counts as right, "distribute" as justified. A
// w:jc with any other value, or with none, is reported as left; no w:jc at all gives no value.
std::optional<Alignment> Paragraph::alignment() const
{
    const xmlNode* jc = w_child(w_child(p_, "pPr"), "jc");
    if (!jc)
        return std::nullopt;
    const QString v = w_attr(jc, "val").value_or(QString());
    if (v == QLatin1String("center"))
        return Alignment::Center;
    if (v == QLatin1String("right") || v == QLatin1String("end"))
        return Alignment::Right;
    if (v == QLatin1String("both") || v == QLatin1String("distribute"))
        return Alignment::Justify;
    return Alignment::Left;
}

void Paragraph::set_first_line_indent(Twips v)
{
    xmlNode* ind = get_or_add_w(properties(), "ind", order::pPr);
    // One attribute always replaces the other, so a paragraph never keeps both after this call. A
    // value of -567 is written as hanging="567", with the sign dropped.
    if (v.value < 0) {
        unset_w_attr(ind, "firstLine");
        set_w_attr(ind, "hanging", QString::number(-v.value));
    } else {
        unset_w_attr(ind, "hanging");
        set_w_attr(ind, "firstLine", QString::number(v.value));
    }
}

void Paragraph::set_left_indent(Twips v)
{
    set_w_attr(get_or_add_w(properties(), "ind", order::pPr), "left", QString::number(v.value));
}

void Paragraph::set_space_before(Twips v)
{
    set_spacing_attr(properties(), "before", v.value);
}
void Paragraph::set_space_after(Twips v)
{
    set_spacing_attr(properties(), "after", v.value);
}
void Paragraph::set_line_spacing(double factor)
{
    docx::set_line_spacing(properties(), factor);
}

void Paragraph::set_style(const QString& style_id)
{
    set_w_attr(get_or_add_w(properties(), "pStyle", order::pPr), "val", style_id);
}

// --- Shared property helpers ----------------------------------------------------------

void set_spacing_attr(xmlNode* ppr, const char* attr, int twips)
{
    // Before, after and line spacing are attributes of one w:spacing element, so setting one
    // leaves the others as they were.
    set_w_attr(get_or_add_w(ppr, "spacing", order::pPr), attr, QString::number(twips));
}

void set_line_spacing(xmlNode* ppr, double factor)
{
    xmlNode* sp = get_or_add_w(ppr, "spacing", order::pPr);
    // With lineRule "auto" the value counts 240ths of a line: a factor of 1.5 gives 360. The rule
    // is written each time because under another rule the same number would be read as a length.
    set_w_attr(sp, "line", QString::number(static_cast<int>(std::lround(240.0 * factor))));
    set_w_attr(sp, "lineRule", QStringLiteral("auto"));
}

void set_fonts(xmlNode* rpr, const QString& name)
{
    xmlNode* f = get_or_add_w(rpr, "rFonts", order::rPr);
    for (const char* slot : { "ascii", "hAnsi", "cs", "eastAsia" })
        set_w_attr(f, slot, name);
}

void set_size(xmlNode* rpr, double points)
{
    set_w_attr(get_or_add_w(rpr, "sz", order::rPr), "val", QString::number(half_points(points)));
}

} // namespace verdolina::docx
