#pragma once
// Tables (w:tbl), rows (w:tr) and cells (w:tc): handles over elements of a
// part's tree, as Paragraph and Run are.
#include "docx/paragraph.h"
#include "docx/units.h"

#include <QString>
#include <libxml/tree.h>
#include <vector>

namespace verdolina::docx {

class Cell {
public:
    explicit Cell(xmlNode* tc)
        : tc_(tc)
    {
    }
    xmlNode* node() const { return tc_; }

    // The cell's own paragraphs; a nested table's are not among them.
    std::vector<Paragraph> paragraphs() const;
    Paragraph add_paragraph(const QString& text = {});
    // Everything but w:tcPr replaced by one paragraph holding `text` in one
    // run (no run for an empty text).
    void set_text(const QString& text);
    // The texts of the cell's own paragraphs joined by line feeds.
    QString text() const;
    void set_width(Twips w); // w:tcW of type dxa
    int grid_span() const; // 1 without w:gridSpan
    // The cell's w:tcPr, made first child when missing.
    xmlNode* properties();

private:
    xmlNode* tc_;
};

class Row {
public:
    explicit Row(xmlNode* tr)
        : tr_(tr)
    {
    }
    xmlNode* node() const { return tr_; }
    std::vector<Cell> cells() const;
    // The row's w:trPr, placed after a w:tblPrEx and before the cells.
    xmlNode* properties();

private:
    xmlNode* tr_;
};

class Table {
public:
    explicit Table(xmlNode* tbl)
        : tbl_(tbl)
    {
    }
    xmlNode* node() const { return tbl_; }

    std::vector<Row> rows() const;
    // One cell per grid column, each with that column's width and one empty
    // paragraph, appended after the last row.
    Row add_row();
    // Widths of w:tblGrid in twips.
    std::vector<int> grid_widths() const;
    void set_style_id(const QString& style_id); // w:tblStyle
    xmlNode* properties(); // w:tblPr, made when missing

    // Every row as the grid gives its cells: a cell spanning several grid
    // columns once per column, a cell continuing a vertical merge with the
    // text of the cell that began the merge, grid positions the row leaves
    // empty (w:gridBefore, w:gridAfter) as nothing.
    std::vector<std::vector<QString>> grid_texts() const;

private:
    xmlNode* tbl_;
};

// A detached table of `rows` x `cols` for the document `doc`: w:tblPr with
// the style (none for an empty id), w:tblW auto and w:tblLook; a grid of
// `cols` columns of `col_width`; every cell with its w:tcW and one empty
// paragraph.
xmlNode* make_table(xmlDoc* doc, int rows, int cols, int col_width, const QString& style_id);

} // namespace verdolina::docx
