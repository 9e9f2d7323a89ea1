#pragma once
// Court acts as <item> elements of the <practice> block of a request's
// context: the acts checked for ranking, and the case's saved practice with
// its ranking in the context of later generations.
#include "practice/act.h"
#include "storage/database.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace verdolina::practice {

inline const QString MASK = QStringLiteral("[СКРЫТО]");
inline constexpr int CONTEXT_LIMIT = 10;

// The text with every unmasked INN, passport and telephone number replaced
// by MASK; other findings stay.
QString mask_leaks(const std::optional<QString>& text);
QString item_xml(const Act& a, bool with_analysis = false);
// The items joined by line feeds; "" for no acts.
QString practice_block(const std::vector<Act>& acts, bool with_analysis = false);
// The body of the case's <practice> block, or none without saved practice.
// Only acts whose text the user can vouch for enter it: verified ones and
// the user's own uploads; acts of other users stay out of every model
// request.
std::optional<QString> practice_xml(storage::Database& db, std::optional<std::int64_t> case_id);

} // namespace verdolina::practice
