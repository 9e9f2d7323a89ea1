#pragma once
// Loading an expert's opinion: the folder analysis cut short. The chosen
// files are copied into a request folder of their own, scanned, prepared
// and recognised (with the user's consent) under a hidden service case, and
// the task ends there: nothing is anonymised or sent to the language model.
// The case the opinion is for is kept only in the payload ("for_case").
//
// Derived runners for other uploaded documents change only the traits and
// the texts given to the protected constructor.
#include "tasks/folder_analysis.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <tuple>
#include <vector>

namespace verdolina::tasks {

namespace expert_extract {
inline const QString KIND = QStringLiteral("expert_extract");
inline const QString CASE_TITLE = QStringLiteral("Заключение эксперта");
inline const QString EMPTY_FILES_TEXT = QStringLiteral("Выберите файл заключения эксперта.");
} // namespace expert_extract

RunnerTraits expert_extract_traits();

class ExpertExtract : public FolderAnalysis {
public:
    ExpertExtract(
        storage::Database& db, api::WorkerClient& client, const storage::FieldCipher& cipher, Options options);

    const QString& CASE_TITLE() const { return case_title_; }
    const QString& EMPTY_FILES_TEXT() const { return empty_files_text_; }

    // The task over copies of `files` for the case `for_case`; stored only,
    // run it through the context. InvalidTaskInput without files.
    std::int64_t start_files(const QStringList& files, std::int64_t for_case);
    QString _step_anonymize(std::int64_t task_id, const util::Json& payload) override;
    // (title, the real text of the opinion, pages) of a finished extraction.
    std::tuple<QString, QString, std::int64_t> extracted_text(std::int64_t task_id) const;
    // The finished extractions made for the case, newest first.
    std::vector<Task> uploads_for(std::int64_t case_id) const;

protected:
    ExpertExtract(storage::Database& db, api::WorkerClient& client, const storage::FieldCipher& cipher, Options options,
        RunnerTraits traits, QString history_module, QString case_title, QString empty_files_text);

    // The request folder holds the opinion in clear: it goes when the task
    // settles (its text lives on in the database).
    void _on_settled(std::int64_t task_id) override;

private:
    QString case_title_;
    QString empty_files_text_;
};

} // namespace verdolina::tasks
