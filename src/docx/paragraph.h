#pragma once
// Paragraphs (w:p) and runs (w:r) of any part: thin handles over elements
// that the part's tree owns, valid while their document lives.
//
// Run::set_text is the one run-text operation: every text that becomes run
// text (a run added with text, a paragraph's text, a cell's text) passes it,
// and it makes the text XML-safe first (xml_safe), exactly once.
#include "docx/units.h"

#include <QString>
#include <libxml/tree.h>
#include <optional>
#include <vector>

namespace verdolina::docx {

enum class Alignment { Left, Center, Right, Justify };

class Run {
public:
    explicit Run(xmlNode* r)
        : r_(r)
    {
    }
    xmlNode* node() const { return r_; }

    // Replaces the run's content (its w:rPr stays): xml_safe, then every tab
    // as w:tab, every line feed or carriage return as w:br, every stretch of
    // other characters as one w:t, with xml:space="preserve" when it begins
    // or ends with white space. An empty text leaves no text element.
    void set_text(const QString& text);
    // The run's visible text: w:t as is, w:tab and w:ptab a tab, a w:br of
    // the text-wrapping kind and w:cr a line feed, w:noBreakHyphen "-";
    // page and column breaks, drawings and the rest give nothing.
    QString text() const;

    // On/off properties are always written explicitly: on as the bare
    // element, off with w:val="0".
    void set_bold(bool on);
    void set_italic(bool on);
    std::optional<bool> bold() const;
    void set_size(double points); // w:sz in half-points
    void set_color(const QString& rrggbb);
    // All four font slots of w:rFonts.
    void set_font(const QString& name);
    void set_style(const QString& style_id); // w:rStyle
    // The run's w:rPr, made first child when missing.
    xmlNode* properties();

private:
    xmlNode* r_;
};

class Paragraph {
public:
    explicit Paragraph(xmlNode* p)
        : p_(p)
    {
    }
    xmlNode* node() const { return p_; }

    Run add_run(const QString& text = {});
    // A run whose bold is set explicitly, either way.
    Run add_run(const QString& text, bool bold);
    // A run holding only a page break (w:br w:type="page").
    Run add_page_break();
    // The direct runs, in order.
    std::vector<Run> runs() const;
    // Everything but the paragraph properties replaced by one run holding
    // `text`; an empty text leaves no run.
    void set_text(const QString& text);
    // The direct runs and the runs of direct hyperlinks, concatenated by the
    // rule of Run::text. Runs inside revisions, fields, content controls and
    // smart tags give nothing.
    QString text() const;

    void set_alignment(Alignment a);
    std::optional<Alignment> alignment() const;
    // A negative first-line indent is a hanging indent.
    void set_first_line_indent(Twips v);
    void set_left_indent(Twips v);
    void set_space_before(Twips v);
    void set_space_after(Twips v);
    // Line spacing as a factor of single lines (1.0, 1.5); w:lineRule auto.
    void set_line_spacing(double factor);
    void set_style(const QString& style_id); // w:pStyle
    // The paragraph's w:pPr, made first child when missing.
    xmlNode* properties();

private:
    xmlNode* p_;
};

// A new paragraph appended to a container (a cell, a header, a comment),
// holding `text` in one run unless it is empty.
Paragraph append_paragraph(xmlNode* container, const QString& text = {});

// The visible text of one run element or paragraph element, as above.
QString run_text(const xmlNode* r);
QString paragraph_text(const xmlNode* p);

// w:spacing and w:ind inside any w:pPr (a paragraph's or a style's).
void set_spacing_attr(xmlNode* ppr, const char* attr, int twips);
void set_line_spacing(xmlNode* ppr, double factor);
// All four slots of w:rFonts inside any w:rPr, the element made when missing.
void set_fonts(xmlNode* rpr, const QString& name);
void set_size(xmlNode* rpr, double points);

} // namespace verdolina::docx
