#pragma once
// Defence documents of a criminal case (motions, closing speeches, appeals)
// built from the model's reply in the common layout, with the defended
// person, the case and the defender's bar details put into the header
// locally; and the large-print reading copy of a closing speech.
#include "docx/procedural.h"

namespace verdolina::docx {

// The title used when the reply has none, by document kind.
QString default_title(const QString& doc_kind);
// A court text as an addressee: unchanged when it already reads as one
// ("в ...", "Следователю ...", "Судье ..."), else with "В " in front.
QString addressee_line(const QString& court);

struct CriminalOptions {
    Restore restore = {};
    std::filesystem::path out_dir = {};
    QString doc_kind = {}; // motion, closing_speech, appeal
    std::optional<Record> defendant = std::nullopt; // name, role
    QString article = {};
    QString case_no = {};
    // The profile record of representative_from_profile() with the case's
    // warrant number as "order_no".
    std::optional<Record> defender = std::nullopt;
    std::optional<QDate> sign_date = std::nullopt;
    QString filename = {};
};

// Writes the document as a new DOCX in `out_dir` and returns its path.
std::filesystem::path build_criminal_docx(const util::Json& data, const CriminalOptions& o);

inline const QString READING_SUFFIX = QStringLiteral(" — текст для чтения");
inline constexpr double READING_PT = 20;

// Beside the speech: its stem, READING_SUFFIX and ".docx".
std::filesystem::path reading_path_for(const std::filesystem::path& speech);
// Writes the reading copy (title, body and demands at 20 pt, 1.5 lines) at
// `path`, or, when a file of that name is already there (left by an earlier
// speech), under its next free name; returns the path written.
std::filesystem::path build_reading_docx(const util::Json& data, const Restore& restore,
    const std::filesystem::path& path, const QString& defender_name = {});

} // namespace verdolina::docx
