/*
 * Adapts the expert-opinion extraction to court acts by configuration alone: the inherited traits
 * get another kind and scan label, and the constructor passes them on with the act's own texts.
 */
#include "practice/extract.h"

#include "practice/act.h"

namespace verdolina::practice {

tasks::RunnerTraits practice_extract_traits()
{
    tasks::RunnerTraits t = tasks::expert_extract_traits();
    t.kind = EXTRACT_KIND;
    t.stage_labels[QStringLiteral("scan")] = QStringLiteral("Загрузка судебного акта");
    return t;
}

PracticeExtract::PracticeExtract(
    storage::Database& db_, api::WorkerClient& client_, const storage::FieldCipher& cipher_, Options options)
    : ExpertExtract(db_, client_, cipher_, std::move(options), practice_extract_traits(), EXTRACT_KIND,
        EXTRACT_CASE_TITLE, EXTRACT_EMPTY_FILES_TEXT)
{
}

} // namespace verdolina::practice
