#pragma once
// The text of a court act added from a file other than a web page: the
// expert-opinion extraction with the act's own kind, labels and texts. The
// real text stays on the computer; nothing is anonymised here.
#include "tasks/expert_extract.h"

namespace verdolina::practice {

inline const QString EXTRACT_CASE_TITLE = QStringLiteral("Судебный акт");
inline const QString EXTRACT_EMPTY_FILES_TEXT = QStringLiteral("Выберите файл судебного акта.");

tasks::RunnerTraits practice_extract_traits();

class PracticeExtract : public tasks::ExpertExtract {
public:
    PracticeExtract(
        storage::Database& db, api::WorkerClient& client, const storage::FieldCipher& cipher, Options options);
};

} // namespace verdolina::practice
