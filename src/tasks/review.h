#pragma once
// The contract review as the model answers it and as the program keeps it.
// The answer varies: English or Russian keys in any case, lists of texts
// where objects were asked for, objects keyed by clause number, levels
// inside phrases, the whole answer wrapped in "review" or "result", and
// replies cut off at the size limit. normalize_review maps every variant
// onto one fixed schema; parse_review reads a reply text, repairing a cut
// one; count_risks counts clauses by level.
//
// All of these are pure functions over their arguments and constant tables:
// they never change their input and may run on any thread.
#include "util/json.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <span>
#include <utility>

namespace verdolina::tasks {

// Most severe first; every level anywhere in the schema is one of these.
inline const QStringList RISK_LEVELS
    = { QStringLiteral("высокий"), QStringLiteral("средний"), QStringLiteral("низкий"), QStringLiteral("нет") };
// Position of a level in RISK_LEVELS; -1 for any other text.
int risk_order(const QString& level);

// The level that a value reads as: the text form lower-cased, tested by
// beginning or whole word first, anywhere second, the severest level
// winning within a pass; "нет" when nothing matches.
QString risk_level(const util::Json& v);

// The review schema (ten keys in a fixed order) of any parsed answer, or
// none when the answer holds no summary, clause, threat or party.
std::optional<util::Json> normalize_review(const util::Json& data);

// The normalised review of a reply text and whether it came from the repair
// of a cut-off reply. A null text is no reply; bad text gives (none, false).
std::pair<std::optional<util::Json>, bool> parse_review(const QString& text);

// The value of a reply cut off inside its first top-level value, closed
// after its last complete element; none when no such closing parses. Only
// the 200 latest cut points are tried.
std::optional<util::Json> repair_truncated(const QString& text);

// Clauses per level: the four RISK_LEVELS first, in order, then any other
// level met, in order of first occurrence.
util::Json count_risks(const util::Json& data);

namespace review {

inline constexpr int MAX_CUTS = 200;

// One canonical key and the keys accepted for it, in order of preference,
// all in the normal form of key().
struct Synonyms {
    const char* key;
    std::span<const char* const> names;
};

// The key trimmed, lower-cased, blanks and hyphens made underscores.
QString key(const QString& k);
// The first non-empty value under one of `names`; null when none.
util::Json pick(const util::Json& d, std::span<const char* const> names);
// The flat text form: lists and objects joined by "; ", no brackets.
QString text(const util::Json& v);
// Any value as a list; object entries become objects carrying "__key__"
// (and "__value__" when the entry's value is no object).
util::Json as_list(const util::Json& v);
// A clause, party, missing-term or void-term item, or null.
util::Json clause(const util::Json& item);
util::Json party(const util::Json& item);
util::Json simple(const util::Json& item, std::span<const Synonyms> schema, const char* main);
// Wrapper objects ("review", "result", ...) peeled off, at most three.
util::Json unwrap(const util::Json& data);

extern const std::span<const Synonyms> MISSING_TERMS;
extern const std::span<const Synonyms> VOID_TERMS;

} // namespace review

} // namespace verdolina::tasks
