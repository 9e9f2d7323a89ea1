#pragma once
// The practice search query: proposed from the case and anonymised with the
// case's own dictionary before it is sent, the case's placeholders already
// in the text kept as they are and stripped of their grammatical case.
//
// Blocking calls for a worker thread (AppContext::call).
#include "anon/anonymizer.h"
#include "tasks/folder_analysis.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace verdolina::practice {

// The text anonymised but for the case's placeholders in it (those of the
// anonymiser's dictionary, anon::anonymize_keeping_placeholders); every
// "|xx]" case mark dropped. The dictionary is not saved.
QString anonymize_query(anon::Anonymizer& anon, const QString& text);

// The query proposed from the case's branch and goal (else description,
// else title), anonymised; "" without a case or anything to propose.
QString default_query(tasks::FolderAnalysis& analysis, std::optional<std::int64_t> case_id);
// The query to send: white space collapsed, anonymised, the dictionary
// saved, leak-checked (LeakDetected) and at least QUERY_MIN code points
// (ValueError), cut to QUERY_MAX.
QString prepare_query(
    tasks::FolderAnalysis& analysis, std::optional<std::int64_t> case_id, const std::optional<QString>& text);

} // namespace verdolina::practice
