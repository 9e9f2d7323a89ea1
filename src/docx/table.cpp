/*
 * Reads and edits tables in place in a part's libxml2 tree: each handle holds one bare node
 * pointer, so it is good while that node lives. Missing properties elements are created on demand
 * through get_or_add_w, which places them in schema order, while add_cell builds the cells of
 * added rows and of whole new tables alike. grid_texts flattens spans and vertical merges into
 * plain rows of text.
 */
#include "docx/table.h"

#include "docx/xml.h"

#include <QStringList>
#include <algorithm>
#include <map>

namespace verdolina::docx {

namespace {

// w:tcPr goes in before the paragraph because the schema wants it first, and the paragraph is
// required: Word treats a cell without one as damage.
xmlNode* add_cell(xmlNode* tr, int width)
{
    xmlNode* tc = add_w(tr, "tc");
    xmlNode* w = add_w(add_w(tc, "tcPr"), "tcW");
    set_w_attr(w, "w", QString::number(width));
    set_w_attr(w, "type", QStringLiteral("dxa"));
    add_w(tc, "p");
    return tc;
}

} // namespace

// --- Cell -------------------------------------------------------------------------

std::vector<Paragraph> Cell::paragraphs() const
{
    return w_children_as<Paragraph>(tc_, "p");
}

Paragraph Cell::add_paragraph(const QString& text)
{
    return append_paragraph(tc_, text);
}

void Cell::set_text(const QString& text)
{
    remove_children_except(tc_, "tcPr");
    add_paragraph(text);
}

QString Cell::text() const
{
    QStringList lines;
    for (xmlNode* p : w_children(tc_, "p"))
        lines << paragraph_text(p);
    return lines.join(QLatin1Char('\n'));
}

void Cell::set_width(Twips w)
{
    xmlNode* tcw = get_or_add_w(properties(), "tcW", order::tcPr);
    set_w_attr(tcw, "w", QString::number(w.value));
    set_w_attr(tcw, "type", QStringLiteral("dxa"));
}

int Cell::grid_span() const
{
    // A zero or negative span is read as 1, so grid_texts moves on by at least one column per
    // cell.
    return std::max(1, w_int_attr(w_child(w_child(tc_, "tcPr"), "gridSpan"), "val", 1));
}

xmlNode* Cell::properties()
{
    return get_or_add_w(tc_, "tcPr", { "tcPr" });
}

// --- Row ------------------------------------------------------------------------------

std::vector<Cell> Row::cells() const
{
    return w_children_as<Cell>(tr_, "tc");
}

xmlNode* Row::properties()
{
    return get_or_add_w(tr_, "trPr", { "tblPrEx", "trPr" });
}

// --- Table ------------------------------------------------------------------------------

std::vector<Row> Table::rows() const
{
    return w_children_as<Row>(tbl_, "tr");
}

std::vector<int> Table::grid_widths() const
{
    std::vector<int> out;
    for (xmlNode* col : w_children(w_child(tbl_, "tblGrid"), "gridCol"))
        out.push_back(w_int_attr(col, "w", 0));
    return out;
}

Row Table::add_row()
{
    xmlNode* tr = add_w(tbl_, "tr");
    for (const int w : grid_widths())
        add_cell(tr, w);
    return Row(tr);
}

void Table::set_style_id(const QString& style_id)
{
    set_w_attr(get_or_add_w(properties(), "tblStyle", order::tblPr), "val", style_id);
}

xmlNode* Table::properties()
{
    return get_or_add_w(tbl_, "tblPr", { "tblPr" });
}

std::vector<std::vector<QString>> Table::grid_texts() const
{
    std::vector<std::vector<QString>> out;
    std::map<int, QString> merge_origin; // grid column -> text of the cell that began its merge
    for (xmlNode* tr : w_children(tbl_, "tr")) {
        std::vector<QString> row;
        // Counting starts past the skipped columns: with w:gridBefore 1 the first entry of `row`
        // belongs to grid column 1, so indexes in `row` are not grid columns.
        int col = w_int_attr(w_child(w_child(tr, "trPr"), "gridBefore"), "val", 0);
        for (xmlNode* tc : w_children(tr, "tc")) {
            const Cell cell(tc);
            const int span = cell.grid_span();
            const xmlNode* vmerge = w_child(w_child(tc, "tcPr"), "vMerge");
            // A w:vMerge without a value means continue. For "A" (span 2, restart) and "B" above a
            // continuing cell (span 2) and "C", the rows are A, A, B and A, A, C. A continuing
            // cell with nothing recorded above it keeps its own text.
            const bool continues = vmerge && w_attr(vmerge, "val").value_or(QString()) != QLatin1String("restart");
            QString text;
            if (continues) {
                const auto it = merge_origin.find(col);
                text = it != merge_origin.end() ? it->second : cell.text();
            } else {
                text = cell.text();
            }
            for (int k = 0; k < span; ++k) {
                // Every cell, merged or not, overwrites the columns it covers, so a continuing
                // cell passes the text on to the row below it.
                merge_origin[col + k] = text;
                row.push_back(text);
            }
            col += span;
        }
        out.push_back(std::move(row));
    }
    return out;
}

xmlNode* make_table(xmlDoc* doc, int rows, int cols, int col_width, const QString& style_id)
{
    // The table has no parent yet: the caller links it or frees it, as freeing `doc` alone would
    // not. `doc` needs a root element, where make_w finds or declares the namespace.
    xmlNode* tbl = make_w(doc, "tbl");
    xmlNode* pr = add_w(tbl, "tblPr");
    if (!style_id.isEmpty())
        set_w_attr(add_w(pr, "tblStyle"), "val", style_id);
    xmlNode* w = add_w(pr, "tblW");
    set_w_attr(w, "w", QStringLiteral("0"));
    set_w_attr(w, "type", QStringLiteral("auto"));
    xmlNode* look = add_w(pr, "tblLook");
    // The hexadecimal value and the attributes after it express the same switches, so change them
    // together.
    set_w_attr(look, "val", QStringLiteral("04A0"));
    set_w_attr(look, "firstRow", QStringLiteral("1"));
    set_w_attr(look, "lastRow", QStringLiteral("0"));
    set_w_attr(look, "firstColumn", QStringLiteral("1"));
    set_w_attr(look, "lastColumn", QStringLiteral("0"));
    set_w_attr(look, "noHBand", QStringLiteral("0"));
    set_w_attr(look, "noVBand", QStringLiteral("1"));
    xmlNode* grid = add_w(tbl, "tblGrid");
    for (int c = 0; c < cols; ++c)
        set_w_attr(add_w(grid, "gridCol"), "w", QString::number(col_width));
    for (int r = 0; r < rows; ++r) {
        xmlNode* tr = add_w(tbl, "tr");
        for (int c = 0; c < cols; ++c)
            add_cell(tr, col_width);
    }
    return tbl;
}

} // namespace verdolina::docx
