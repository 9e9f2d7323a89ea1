#pragma once
// A written report read back run by run and cell by cell: the run
// properties the report builders set (bold, italic, size, colour), the
// fill of a cell, and the order of property elements.
#include "docx/document.h"
#include "docx/xml.h"
#include "para_reader.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace verdolina::testing {

// An on/off property: none when absent, else on unless w:val="0".
inline std::optional<bool> on_off(const xmlNode* rpr, const char* local)
{
    const xmlNode* e = docx::w_child(rpr, local);
    if (!e)
        return std::nullopt;
    const auto v = docx::w_attr(e, "val");
    return !(v && (*v == QLatin1String("0") || *v == QLatin1String("false")));
}

struct RunView {
    QString text;
    std::optional<bool> bold, italic;
    int size = -1; // half-points
    QString color;
};

inline RunView run_view(const docx::Run& r)
{
    RunView v;
    v.text = r.text();
    const xmlNode* rpr = docx::w_child(r.node(), "rPr");
    v.bold = on_off(rpr, "b");
    v.italic = on_off(rpr, "i");
    v.size = docx::w_int_attr(docx::w_child(rpr, "sz"), "val", -1);
    v.color = docx::w_attr(docx::w_child(rpr, "color"), "val").value_or(QString());
    return v;
}

inline std::vector<RunView> runs_of(const docx::Paragraph& p)
{
    std::vector<RunView> out;
    for (const auto& r : p.runs())
        out.push_back(run_view(r));
    return out;
}

// The fill of the cell's w:shd, empty without one.
inline QString fill_of(const docx::Cell& c)
{
    return docx::w_attr(docx::w_child(docx::w_child(c.node(), "tcPr"), "shd"), "fill").value_or(QString());
}

inline int width_of(const docx::Cell& c)
{
    return docx::w_int_attr(docx::w_child(docx::w_child(c.node(), "tcPr"), "tcW"), "w", -1);
}

// The local names of the element's child elements, in order.
inline QStringList child_names(const xmlNode* n)
{
    QStringList out;
    for (xmlNode* c : docx::element_children(n))
        out << docx::local_name(c);
    return out;
}

inline QStringList texts_of(const std::vector<docx::Paragraph>& ps)
{
    QStringList out;
    for (const auto& p : ps)
        out << p.text();
    return out;
}

} // namespace verdolina::testing
