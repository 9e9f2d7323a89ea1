#pragma once
// A written document read back as its paragraphs with the properties the
// builders set: alignment, indents, space after, and each run's bold flag.
#include "docx/document.h"
#include "docx/xml.h"

#include <QString>
#include <filesystem>
#include <optional>
#include <vector>

namespace verdolina::testing {

struct ParaView {
    QString text;
    QString jc; // "" when not set
    int left = -1; // twips; -1 when not set
    int first_line = -1;
    int after = -1;
    std::vector<std::optional<bool>> bold; // one per run
    bool is_bold() const { return !bold.empty() && bold.front().value_or(false); }
};

inline ParaView view_of(const docx::Paragraph& p)
{
    ParaView v;
    v.text = p.text();
    if (xmlNode* ppr = docx::w_child(p.node(), "pPr")) {
        if (xmlNode* jc = docx::w_child(ppr, "jc"))
            v.jc = docx::w_attr(jc, "val").value_or(QString());
        if (xmlNode* ind = docx::w_child(ppr, "ind")) {
            v.left = docx::w_int_attr(ind, "left", -1);
            v.first_line = docx::w_int_attr(ind, "firstLine", -1);
        }
        if (xmlNode* sp = docx::w_child(ppr, "spacing"))
            v.after = docx::w_int_attr(sp, "after", -1);
    }
    for (const auto& r : p.runs())
        v.bold.push_back(r.bold());
    return v;
}

inline std::vector<ParaView> read_paragraphs(const std::filesystem::path& path)
{
    const docx::Document doc = docx::Document::load(path);
    std::vector<ParaView> out;
    for (const auto& p : doc.paragraphs())
        out.push_back(view_of(p));
    return out;
}

} // namespace verdolina::testing
