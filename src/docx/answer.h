#pragma once
// Answers of the case chat saved as Word documents. The answer is plain text
// in a small markup: a first line in capitals is the title (and a next line
// beginning with «о», «об» or «обо» its subtitle), numbered and bulleted
// items, headings (short lines in capitals or ending with a colon, or after
// one to six "#"), bold spans between "**" pairs, and paragraphs. Notice
// sentences about machine preparation never reach the document.
#include "docx/document.h"

#include <QDateTime>
#include <QString>
#include <filesystem>
#include <optional>
#include <vector>

namespace verdolina::docx {

inline constexpr int TITLE_MAX = 150; // characters of a title or a subtitle

// kind: "title", "subtitle", "heading", "number", "bullet" or "para". The
// "**" markers stay in the text except in titles and headings; label is the
// number and "." of a numbered item.
struct Block {
    QString kind;
    QString text;
    QString label = {};
    bool operator==(const Block&) const = default;
};

// At least three letters, all of them upper case.
bool is_upper_line(const QString& line);
// The first non-empty line (hash marker and "**" removed) when it is in
// capitals and at most TITLE_MAX characters long.
std::optional<QString> answer_title(const QString& text);
// The answer's blocks in reading order; the title is looked for in the
// cleaned text, so a notice line can never become it.
std::vector<Block> parse_answer(const QString& text);

// "Ответ_2025-03-07_09-05" for `now` (the current local time by default).
QString default_filename(const std::optional<QDateTime>& now = std::nullopt);
// The title capitalised, then the subtitle; default_filename() without a title.
QString answer_filename(const QString& text, const std::optional<QDateTime>& now = std::nullopt);

// Appends the runs of a block's text: "**" spans bold, the rest `bold`; an
// unpaired "**" disappears.
void add_answer_runs(Paragraph p, const QString& text, bool bold = false);
Document answer_document(const QString& text);

// Writes the answer at the path the user chose, replacing a file there in
// one step (a failed save leaves it as it was); the folders are made.
std::filesystem::path write_answer_docx(const QString& text, const std::filesystem::path& path);
// Writes the answer into `out_dir` under a free name made of its title.
std::filesystem::path build_answer_docx(
    const QString& text, const std::filesystem::path& out_dir, const std::optional<QDateTime>& now = std::nullopt);

} // namespace verdolina::docx
