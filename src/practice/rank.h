#pragma once
// The applicability ranking request and reply: which acts may enter a model
// request, the <task> block and message list, and the reading of the reply
// into ranking items.
#include "practice/act.h"
#include "storage/database.h"
#include "util/json.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::practice {

inline const QString RANK_INSTRUCTION = QStringLiteral(
    "Оцени применимость каждого судебного акта из <practice> к обстоятельствам дела из <case> (что ищет юрист — в "
    "<query>): relevance (высокая|средняя|низкая), summary — краткая выжимка акта, court_conclusion — вывод суда, "
    "how_to_use — как использовать акт в этом деле. Используй только акты из <practice> (id без изменений), верни "
    "все, по убыванию релевантности, ничего не придумывай. Верни JSON по схеме practice_rank.");
inline const QString QUERY_GROUP = QStringLiteral("Запрос");
inline const QString ACTS_GROUP = QStringLiteral("Отмеченные акты");

// The acts that may enter a model request (verified and not marked
// untrusted, or the user's own upload into this case), in order, and how
// many were left out.
std::pair<std::vector<Act>, int> rank_allowed(
    storage::Database& db, std::optional<std::int64_t> case_id, const std::vector<Act>& acts);
QString excluded_text(int n);
QString rank_task_xml(const QString& query, const QString& today);
// One user message: the case context (cached), the <practice> block of the
// acts without analysis, the task block.
util::Json rank_messages(const QString& context_xml, const std::vector<Act>& acts, const QString& task_xml);
// The ranking items of a reply: {id, relevance, summary, court_conclusion,
// how_to_use} for each requested id, first item wins. TaskFailure
// "bad_response" when the reply holds no item list.
util::Json parse_rank(const std::optional<QString>& text, const QStringList& ids);

} // namespace verdolina::practice
