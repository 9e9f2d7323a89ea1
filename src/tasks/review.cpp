/*
 * Turns a model's free-form answer about a contract into one fixed JSON schema and salvages
 * answers that stop midway. parse_review parses the whole text and normalises the value; only when
 * that yields no review does it close the text at an earlier point and normalise again.
 * normalize_review peels wrappers, indexes the keys in normal form, finds each section through the
 * synonym tables and passes list elements to small readers that return null for an element to
 * drop. Sections given as keyed objects go through as_list first, whose marker members the readers
 * use as fallbacks for a name or a text. Lookups hand out references into the JSON they index, so
 * that JSON must outlive them unchanged.
 */
#include "tasks/review.h"

#include "tasks/jsonparse.h"
#include "util/text.h"
#include "util/value_forms.h"

#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace verdolina::tasks {

using util::Json;

namespace {

using Names = std::span<const char* const>;

// --- synonym tables, every entry in the normal form of review::key ---

constexpr const char* kSummary[]
    = { "summary", "brief", "short_summary", "resume", "резюме", "краткое_резюме", "overview" };
constexpr const char* kContractType[] = { "contract_type", "type", "kind", "вид_договора", "вид", "тип_договора" };
constexpr const char* kOverallRisk[] = { "overall_risk", "overall_risk_level", "risk_level", "общий_риск",
    "общий_уровень_риска", "уровень_риска", "risk" };
constexpr const char* kOverallComment[] = { "overall_comment", "risk_comment", "overall_assessment", "общая_оценка" };
constexpr const char* kKeyThreats[]
    = { "key_threats", "threats", "key_risks", "main_risks", "ключевые_угрозы", "угрозы" };
constexpr const char* kPartiesRisk[]
    = { "parties_risk", "parties", "risk_balance", "balance", "parties_balance", "sides", "баланс_рисков", "стороны" };
constexpr const char* kClauses[] = { "clauses", "items", "clause_analysis", "analysis", "points", "articles", "пункты",
    "постатейный_разбор", "разбор" };
constexpr const char* kMissingTerms[] = { "missing_essential_terms", "missing_terms", "missing_conditions",
    "missing_essential_conditions", "absent_terms", "отсутствующие_условия", "отсутствующие_существенные_условия" };
constexpr const char* kVoidTerms[] = { "void_terms", "imperative_violations", "illegal_terms", "void_clauses",
    "invalid_terms", "nullity", "ничтожные_условия", "противоречия_императивным_нормам" };
constexpr const char* kMissingInfo[] = { "missing_info", "questions", "clarify", "уточнить" };

constexpr const char* kClauseName[]
    = { "clause", "item", "point", "number", "article", "section", "пункт", "статья", "name", "title" };
constexpr const char* kCurrentText[] = { "current_text", "current", "original_text", "original", "text",
    "current_wording", "текущая_редакция", "редакция" };
constexpr const char* kClauseLevel[] = { "risk_level", "level", "risk_degree", "severity", "уровень_риска", "уровень" };
// A bare "risk" in a clause is read as the description of the risk, never as its level; in a party
// the same key is read as the level (kPartyLevel) and "risks" as the assessment.
constexpr const char* kClauseRisk[]
    = { "risk", "risks", "legal_risks", "risk_description", "issue", "problem", "правовые_риски", "риск" };
constexpr const char* kLegalBasis[]
    = { "legal_basis", "norm", "norms", "basis", "law", "legal_norm", "норма", "нормы", "правовое_основание" };
constexpr const char* kPractice[] = { "practice_note", "practice", "court_practice", "практика", "comment" };
constexpr const char* kProposed[] = { "proposed_text", "recommended_text", "recommendation", "proposed", "new_text",
    "suggested_text", "proposed_wording", "рекомендуемая_редакция", "рекомендация" };
constexpr const char* kPartyRisks[] = { "party_risks", "risks_by_party", "risk_for_parties", "по_сторонам" };

constexpr const char* kPartyName[] = { "party", "side", "name", "role", "сторона" };
constexpr const char* kPartyLevel[] = { "risk_level", "level", "risk", "уровень_риска" };
constexpr const char* kAssessment[] = { "assessment", "comment", "summary", "description", "risks", "оценка" };

constexpr const char* kTerm[] = { "term", "condition", "name", "title", "условие" };
constexpr const char* kBasis[] = { "basis", "legal_basis", "norm", "law", "норма" };
// A bare "text" in a missing term is the wording to add, so it is listed here; in a void term it
// is the wording already in the contract and stands in kVoidCurrent instead.
constexpr const char* kTermProposed[]
    = { "proposed_text", "recommended_text", "proposed", "recommendation", "text", "рекомендуемая_редакция" };
constexpr const char* kTermExplanation[] = { "explanation", "comment", "why", "risk", "пояснение" };

constexpr const char* kVoidClause[] = { "clause", "item", "point", "пункт" };
constexpr const char* kVoidExplanation[] = { "explanation", "comment", "reason", "risk", "пояснение" };
constexpr const char* kVoidCurrent[] = { "current_text", "text", "current" };
constexpr const char* kVoidProposed[] = { "proposed_text", "recommended_text", "proposed" };

constexpr const char* kWrappers[] = { "review", "result", "contract_review", "data", "response", "ответ" };
constexpr const char* kCommentKeys[] = { "comment", "assessment", "explanation" };
constexpr const char* kLevelKeys[] = { "level", "risk_level", "value" };

// The order of the rows is the order in which simple() writes the output keys. The key passed to
// simple() as main must be one of them: "term" here, "clause" in the table below.
const std::array<review::Synonyms, 4> kMissingTable = { {
    { "term", kTerm },
    { "basis", kBasis },
    { "proposed_text", kTermProposed },
    { "explanation", kTermExplanation },
} };
const std::array<review::Synonyms, 5> kVoidTable = { {
    { "clause", kVoidClause },
    { "basis", kBasis },
    { "explanation", kVoidExplanation },
    { "current_text", kVoidCurrent },
    { "proposed_text", kVoidProposed },
} };

// The graded rows of the level synonyms; every other text is "нет".
struct LevelWords {
    // An index into RISK_LEVELS, so reordering that list means renumbering the rows.
    int level;
    // Lower-case, because risk_level lower-cases its text before comparing. The Russian entries
    // are mostly stems, so that "высок" fits "высокий" as well as "высокая".
    std::vector<QString> words;
};
const std::array<LevelWords, 3>& level_words()
{
    // Built on the first call and constant afterwards; C++ makes that first initialisation safe
    // between threads. The rows run from most to least severe, which is what lets the severest
    // match win.
    static const std::array<LevelWords, 3> rows = { {
        { 0,
            { QStringLiteral("высок"), QStringLiteral("high"), QStringLiteral("critical"), QStringLiteral("критич"),
                QStringLiteral("существенн"), QStringLiteral("значительн"), QStringLiteral("severe"),
                QStringLiteral("major") } },
        { 1,
            { QStringLiteral("сред"), QStringLiteral("medium"), QStringLiteral("moderate"), QStringLiteral("умерен"),
                QStringLiteral("average") } },
        { 2,
            { QStringLiteral("низк"), QStringLiteral("low"), QStringLiteral("minor"), QStringLiteral("незначит"),
                QStringLiteral("минимал") } },
    } };
    return rows;
}

// Written by as_list and read back by marker_key and marker_value under this exact spelling,
// without the synonym lookup.
const char* const kKey = "__key__";
const char* const kValue = "__value__";

// Empty for synonym lookup: null, "", [] or {}; false, 0 and blanks are not.
bool empty_value(const Json& v)
{
    if (v.is_null())
        return true;
    if (v.is_string())
        return v.get_ref<const std::string&>().empty();
    if (v.is_array() || v.is_object())
        return v.empty();
    // Numbers and booleans count as given, so an explicit 0 stops the search through the synonyms
    // instead of letting a later name answer.
    return false;
}

// The value must be a string; get_ref throws on any other type.
QString str(const Json& v)
{
    return QString::fromStdString(v.get_ref<const std::string&>());
}

// The normal form of every key of one object, later keys winning, so that
// each object is normalised once however many names are looked up in it.
class KeyIndex {
public:
    // Keeps a reference to d and pointers to its values, copying neither: d must outlive the index
    // and must not be changed while the index is in use. A value that is no object gives an empty
    // index, in which every lookup yields null.
    explicit KeyIndex(const Json& d)
        : d_(d)
    {
        if (!d.is_object())
            return;
        // With {"Risk": "a", "risk": "b"} both keys become "risk" and the entry ends up pointing
        // at "b".
        for (auto it = d.begin(); it != d.end(); ++it)
            map_[review::key(QString::fromStdString(it.key())).toStdString()] = &it.value();
    }
    // The order of names decides, not the order of keys in the object: the first name with a
    // non-empty value wins, and an empty one is passed over. The names are compared as they stand,
    // so a table entry with a capital or a hyphen would never match.
    const Json& pick(Names names) const
    {
        // Static because the result is a reference: it must stay valid after the call, even when
        // nothing was found.
        static const Json null;
        for (const char* n : names) {
            const auto it = map_.find(n);
            if (it != map_.end() && !empty_value(*it->second))
                return *it->second;
        }
        return null;
    }
    const Json& d() const { return d_; }

private:
    const Json& d_;
    std::unordered_map<std::string, const Json*> map_;
};

// The `__key__` of a marker object "itself, as text, untrimmed"; empty when
// it is not set.
QString marker_key(const Json& item)
{
    const auto it = item.find(kKey);
    // The item must be an object by the time this is read; the readers call it only after their
    // is_object check.
    if (it == item.end() || !util::truthy(*it))
        return {};
    return it->is_string() ? str(*it) : util::text_form(*it);
}

// Null when the marker is absent, which differs from a marker holding a JSON null. The pointer
// leads into item and lives no longer than it does.
const Json* marker_value(const Json& item)
{
    const auto it = item.find(kValue);
    return it == item.end() ? nullptr : &*it;
}

QString text_of(const KeyIndex& ix, Names names)
{
    return review::text(ix.pick(names));
}

// The texts of a list section (threats, questions): one per element, the
// empty ones left out.
Json text_list(const Json& v)
{
    Json out = Json::array();
    auto add = [&](const QString& t) {
        if (!t.isEmpty())
            out.push_back(t.toStdString());
    };
    if (v.is_null())
        return out;
    if (v.is_array()) {
        for (const Json& e : v)
            add(review::text(e));
    } else if (v.is_object()) {
        // One text per entry: its key, and its value after a colon.
        for (auto it = v.begin(); it != v.end(); ++it) {
            const QString value = review::text(it.value());
            const QString k = util::strip(QString::fromStdString(it.key()));
            // {"Срок": "не указан"} gives "Срок: не указан"; with an empty value the key stands
            // alone, with a blank key the value does, and with both empty add() drops the entry.
            add(value.isEmpty() ? k : k.isEmpty() ? value : k + QStringLiteral(": ") + value);
        }
    } else {
        add(review::text(v));
    }
    return out;
}

// fn returns a null Json for an element that holds nothing usable, and such an element is left
// out, so the result may be shorter than the input.
template<class Fn> Json items_of(const Json& v, Fn&& fn)
{
    Json out = Json::array();
    for (const Json& e : review::as_list(v)) {
        Json item = fn(e);
        if (!item.is_null())
            out.push_back(std::move(item));
    }
    return out;
}

} // namespace

// The spans only point at the tables. Both tables are defined earlier in this same source, so they
// are initialised before the spans are taken.
const std::span<const review::Synonyms> review::MISSING_TERMS = kMissingTable;
const std::span<const review::Synonyms> review::VOID_TERMS = kVoidTable;

int risk_order(const QString& level)
{
    return static_cast<int>(RISK_LEVELS.indexOf(level));
}

// Two passes, strict then loose. "незначительный" shows why: the strict pass matches its beginning
// with "незначит" and gives "низкий", while the loose pass alone would find "значительн" inside it
// and give "высокий". "риск высокий" needs the loose pass, since the stem "высок" is neither its
// beginning nor a whole word of it.
QString risk_level(const Json& v)
{
    const QString s = util::lower(review::text(v));
    if (s.isEmpty())
        return RISK_LEVELS.last();
    // Split at white space only, so punctuation stays on a word: "high," is not the whole word
    // "high" and is found by the second pass.
    const QStringList words = util::split_ws(s);
    for (const LevelWords& row : level_words())
        for (const QString& w : row.words)
            if (s.startsWith(w) || words.contains(w))
                return RISK_LEVELS[row.level];
    for (const LevelWords& row : level_words())
        for (const QString& w : row.words)
            if (s.contains(w))
                return RISK_LEVELS[row.level];
    return RISK_LEVELS.last();
}

namespace review {

// Keys of the input pass through here before they meet the synonym tables: " Risk-Level " becomes
// "risk_level". Each blank or hyphen inside the key becomes its own underscore, so two blanks give
// two.
QString key(const QString& k)
{
    QString s = util::lower(util::strip(k));
    s.replace(QLatin1Char(' '), QLatin1Char('_'));
    s.replace(QLatin1Char('-'), QLatin1Char('_'));
    return s;
}

Json pick(const Json& d, Names names)
{
    // Returns a copy, so the temporary index may go away at once.
    return KeyIndex(d).pick(names);
}

// Recurses into lists and objects and leaves out parts whose text is empty: ["a", ["b", ""], null]
// gives "a; b", and {"x": 1, "y": null} gives "x: 1". An empty result therefore means that there
// is nothing to show at any depth, which the callers use as their test for a missing field.
QString text(const Json& v)
{
    if (v.is_null())
        return {};
    if (v.is_string())
        return util::strip(str(v));
    if (v.is_array()) {
        QStringList parts;
        for (const Json& e : v)
            if (QString t = text(e); !t.isEmpty())
                parts << t;
        return parts.join(QStringLiteral("; "));
    }
    if (v.is_object()) {
        QStringList parts;
        for (auto it = v.begin(); it != v.end(); ++it)
            if (QString t = text(it.value()); !t.isEmpty())
                parts << QString::fromStdString(it.key()) + QStringLiteral(": ") + t;
        return parts.join(QStringLiteral("; "));
    }
    return util::text_form(v);
}

// {"5.2": {"risk": "x"}, "6": "y"} becomes [{"__key__": "5.2", "risk": "x"}, {"__key__": "6",
// "__value__": "y"}]. A lone text or number becomes a list of one, and null an empty list, so
// items_of can loop over any shape.
Json as_list(const Json& v)
{
    if (v.is_null())
        return Json::array();
    if (v.is_array())
        return v;
    if (!v.is_object())
        return Json::array({ v });
    Json out = Json::array();
    for (auto it = v.begin(); it != v.end(); ++it) {
        Json item = Json::object();
        item[kKey] = it.key();
        if (it.value().is_object()) {
            // A "__key__" of the value itself overwrites the entry's key in place.
            for (auto f = it.value().begin(); f != it.value().end(); ++f)
                item[f.key()] = f.value();
        } else {
            item[kValue] = it.value();
        }
        out.push_back(std::move(item));
    }
    return out;
}

// Reads one element of the clause list. A name, legal basis or practice note alone does not make a
// clause: without a current text, a risk or a proposed text the element is dropped. Both non-null
// results carry the same seven keys, all with string values, and normalize_review relies on
// "risk_level" being there.
Json clause(const Json& item)
{
    if (item.is_string()) {
        // Only the test is trimmed; a plain text is kept as it came and becomes the risk, with
        // every other field empty and the lowest level.
        if (util::strip(str(item)).isEmpty())
            return nullptr;
        return Json { { "clause", "" }, { "current_text", "" }, { "risk_level", RISK_LEVELS.last().toStdString() },
            { "risk", item }, { "legal_basis", "" }, { "practice_note", "" }, { "proposed_text", "" } };
    }
    if (!item.is_object())
        return nullptr;
    const KeyIndex ix(item);
    QString name = text_of(ix, kClauseName);
    const QString current = text_of(ix, kCurrentText);
    QString risk = text_of(ix, kClauseRisk);
    const QString basis = text_of(ix, kLegalBasis);
    const QString practice = text_of(ix, kPractice);
    const QString proposed = text_of(ix, kProposed);
    if (name.isEmpty())
        name = marker_key(item);
    // Covers clauses keyed by number with a plain text: {"5.2": "Штраф 10%"} arrives with both
    // markers and gives clause "5.2" with the risk "Штраф 10%".
    if (risk.isEmpty())
        if (const Json* v = marker_value(item))
            risk = text(*v);
    // Risks listed by party have no field of their own in the schema, so they are added to the
    // risk text on a new line, or become it when it is empty. This must come before the emptiness
    // test below, or a clause with nothing but these risks would be lost.
    if (const Json& per_party = ix.pick(kPartyRisks); util::truthy(per_party)) {
        const QString t = text(per_party);
        risk = risk.isEmpty() ? t : risk + QLatin1Char('\n') + t;
    }
    const QString level = risk_level(ix.pick(kClauseLevel));
    if (current.isEmpty() && risk.isEmpty() && proposed.isEmpty())
        return nullptr;
    return Json { { "clause", name.toStdString() }, { "current_text", current.toStdString() },
        { "risk", risk.toStdString() }, { "legal_basis", basis.toStdString() },
        { "practice_note", practice.toStdString() }, { "proposed_text", proposed.toStdString() },
        { "risk_level", level.toStdString() } };
}

// Reads one element of the party list. A plain text is taken as the party's name. In an object a
// name or an assessment is enough to keep it, but a level alone is dropped, as it would belong to
// nobody.
Json party(const Json& item)
{
    if (item.is_string()) {
        if (util::strip(str(item)).isEmpty())
            return nullptr;
        return Json { { "party", item }, { "risk_level", RISK_LEVELS.last().toStdString() }, { "assessment", "" } };
    }
    if (!item.is_object())
        return nullptr;
    const KeyIndex ix(item);
    QString name = text_of(ix, kPartyName);
    QString assessment = text_of(ix, kAssessment);
    // A copy, not a reference, because the marker value may replace it below.
    Json candidate = ix.pick(kPartyLevel);
    if (name.isEmpty())
        name = marker_key(item);
    if (const Json* v = marker_value(item)) {
        // A short text that reads as a level is the party's level, anything
        // else its assessment.
        const bool short_level
            = v->is_string() && util::code_points(str(*v)) < 20 && risk_level(*v) != RISK_LEVELS.last();
        if (short_level) {
            // A level given under a proper key takes precedence over the marker's.
            if (!util::truthy(candidate))
                candidate = *v;
        } else if (assessment.isEmpty()) {
            assessment = text(*v);
        }
    }
    if (name.isEmpty() && assessment.isEmpty())
        return nullptr;
    return Json { { "party", name.toStdString() }, { "assessment", assessment.toStdString() },
        { "risk_level", risk_level(candidate).toStdString() } };
}

// The reader shared by missing and void terms; schema supplies the output keys and their synonyms.
// main names the field that takes a plain text or an entry's key, and it must be a key of schema:
// otherwise out[main] would be created as null and get_ref would throw. An object is kept when at
// least one field ends up non-empty.
Json simple(const Json& item, std::span<const Synonyms> schema, const char* main)
{
    if (item.is_string()) {
        const QString t = util::strip(str(item));
        if (t.isEmpty())
            return nullptr;
        Json out = Json::object();
        for (const Synonyms& s : schema)
            out[s.key] = std::string_view(s.key) == main ? t.toStdString() : std::string();
        return out;
    }
    if (!item.is_object())
        return nullptr;
    const KeyIndex ix(item);
    Json out = Json::object();
    bool has_explanation = false;
    for (const Synonyms& s : schema) {
        out[s.key] = text_of(ix, s.names).toStdString();
        has_explanation = has_explanation || std::string_view(s.key) == "explanation";
    }
    if (out[main].get_ref<const std::string&>().empty())
        out[main] = marker_key(item).toStdString();
    // {"Срок": "не указан"} gives term "Срок" and explanation "не указан". A schema without an
    // explanation would put the value in main, but only if the key had left that empty.
    if (const Json* v = marker_value(item)) {
        const char* target = has_explanation ? "explanation" : main;
        if (out[target].get_ref<const std::string&>().empty())
            out[target] = text(*v).toStdString();
    }
    for (const auto& [k, v] : out.items())
        if (!v.get_ref<const std::string&>().empty())
            return out;
    return nullptr;
}

// {"result": {"review": [...]}} takes two rounds and ends at the array. Whatever stands beside a
// wrapper key is dropped with it.
Json unwrap(const Json& data)
{
    const Json* d = &data;
    for (int i = 0; i < 3; ++i) {
        // An object with more than two members is taken for the answer itself, even if one of its
        // keys happens to be "data" or "result".
        if (!d->is_object() || d->size() > 2)
            break;
        // The index is a temporary, but the reference it returns leads into *d or to the static
        // null, so it stays valid after the index is gone.
        const Json& inner = KeyIndex(*d).pick(kWrappers);
        if (!inner.is_object() && !inner.is_array())
            break;
        d = &inner;
    }
    return *d;
}

} // namespace review

std::optional<Json> normalize_review(const Json& input)
{
    Json data = review::unwrap(input);
    // A bare list is taken as the list of clauses; wrapping it lets the rest of the function deal
    // with objects only.
    if (data.is_array())
        data = Json { { "clauses", std::move(data) } };
    if (!data.is_object())
        return std::nullopt;
    // From here on data must not change, as the index points into it.
    const KeyIndex ix(data);
    const QString summary = text_of(ix, kSummary);
    const QString contract_type = text_of(ix, kContractType);
    QString overall_comment = text_of(ix, kOverallComment);
    Json clauses = items_of(ix.pick(kClauses), review::clause);

    Json level = ix.pick(kOverallRisk);
    if (level.is_object()) {
        const KeyIndex inner(level);
        // A comment inside the risk object is used only when the answer has none at the top.
        if (overall_comment.isEmpty())
            overall_comment = text_of(inner, kCommentKeys);
        // The picked value lives inside level, so it is copied out before level is replaced. With
        // no level key inside, this leaves null and the clauses decide below.
        level = Json(inner.pick(kLevelKeys));
    }
    QString overall;
    // A stated level wins over the clauses, even when its text matches no level word and so reads
    // as "нет".
    if (util::truthy(level)) {
        overall = risk_level(level);
    } else {
        // Starts at 3, the index of "нет", and takes the minimum, since a lower index is more
        // severe: clauses at "низкий" (2) and "высокий" (0) give 0, "высокий". Without clauses it
        // stays "нет". review::clause lets only levels of the list through, so risk_order never
        // gives -1 here and the index stays in range.
        int worst = static_cast<int>(RISK_LEVELS.size()) - 1;
        for (const Json& c : clauses)
            worst = std::min(worst, risk_order(str(c["risk_level"])));
        overall = RISK_LEVELS[worst];
    }
    Json threats = text_list(ix.pick(kKeyThreats));
    Json parties = items_of(ix.pick(kPartiesRisk), review::party);
    Json missing = items_of(
        ix.pick(kMissingTerms), [](const Json& e) { return review::simple(e, review::MISSING_TERMS, "term"); });
    Json void_terms
        = items_of(ix.pick(kVoidTerms), [](const Json& e) { return review::simple(e, review::VOID_TERMS, "clause"); });
    Json info = text_list(ix.pick(kMissingInfo));

    // Missing terms, void terms, questions, contract type and overall risk do not make a review by
    // themselves. This refusal is also what sends parse_review on to the repair.
    if (summary.isEmpty() && clauses.empty() && threats.empty() && parties.empty())
        return std::nullopt;
    Json out = Json::object();
    out["summary"] = summary.toStdString();
    out["contract_type"] = contract_type.toStdString();
    out["overall_comment"] = overall_comment.toStdString();
    out["clauses"] = std::move(clauses);
    out["overall_risk"] = overall.toStdString();
    out["key_threats"] = std::move(threats);
    out["parties_risk"] = std::move(parties);
    out["missing_essential_terms"] = std::move(missing);
    out["void_terms"] = std::move(void_terms);
    out["missing_info"] = std::move(info);
    return out;
}

// For {"a":[{"b":1},{"c": the inner bracket closing after 1 makes a cut whose node is the open
// list. The candidate is the text up to there plus "]" and "}", which gives {"a":[{"b":1}]}; the
// half-written second element is lost. Cuts are made only where a bracket closes, so a text in
// which none does gives nothing.
std::optional<Json> repair_truncated(const QString& text)
{
    // Brackets, quotes and the backslash are ASCII, so the scan reads the
    // UTF-8 bytes directly and every candidate is a byte prefix.
    const std::string bytes = text.toStdString();
    const std::size_t start = bytes.find_first_of("{[");
    if (start == std::string::npos)
        return std::nullopt;
    // The open brackets as a tree of pushes: a cut point keeps the node on
    // top of the stack then, and its closing text is the walk to the root.
    // A flat copy per cut would cost the depth at every closing bracket.
    struct Node {
        char close;
        int parent;
    };
    // Nodes are never removed when their bracket closes, because recorded cuts still refer to
    // them. They refer by index, since the vector may move its elements as it grows.
    std::vector<Node> nodes;
    int top = -1;
    std::size_t depth = 0;
    struct Cut {
        std::size_t pos;
        int node;
    };
    std::deque<Cut> cuts;
    bool in_str = false, esc = false;
    for (std::size_t i = start; i < bytes.size(); ++i) {
        const char ch = bytes[i];
        if (in_str) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string. Without this, brackets inside the rest of the text would be counted as
            // structure.
            if (esc)
                esc = false;
            else if (ch == '\\')
                esc = true;
            else if (ch == '"')
                in_str = false;
            continue;
        }
        if (ch == '"') {
            in_str = true;
        } else if (ch == '{' || ch == '[') {
            nodes.push_back({ ch == '{' ? '}' : ']', top });
            top = static_cast<int>(nodes.size()) - 1;
            ++depth;
        } else if (ch == '}' || ch == ']') {
            // The scan starts on an opening bracket and returns as soon as depth falls to 0, so a
            // bracket is always open here and top is a valid index. Whether the closing bracket
            // matches the opening one is not checked; that is left to the parser.
            top = nodes[static_cast<std::size_t>(top)].parent;
            // The first value is complete, so nothing was cut off inside it: that piece alone goes
            // to the parser, its result is final, and no cut is tried.
            if (--depth == 0) {
                try {
                    return parse_model_json(
                        QString::fromUtf8(bytes.data() + start, static_cast<qsizetype>(i + 1 - start)));
                } catch (const JsonTooDeep&) {
                    return std::nullopt;
                }
            }
            cuts.push_back({ i + 1, top });
            // The oldest cut goes first, as the later ones keep more of the reply. The bound
            // matters because each attempt copies and parses a whole prefix.
            if (cuts.size() > static_cast<std::size_t>(review::MAX_CUTS))
                cuts.pop_front();
        }
    }
    const ParseLimits limits;
    // Latest cut first, so that the longest prefix that parses wins. Earlier cuts help when the
    // text is already broken before the last closing bracket.
    for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
        std::string candidate = bytes.substr(start, it->pos - start);
        // Innermost bracket first, up to the root, whose parent is -1.
        for (int n = it->node; n >= 0; n = nodes[static_cast<std::size_t>(n)].parent)
            candidate += nodes[static_cast<std::size_t>(n)].close;
        Json value;
        // Too deep counts as a syntax error: the next cut point is tried.
        if (util::read_json(candidate, value, limits.max_depth) == util::JsonRead::Ok)
            return value;
    }
    return std::nullopt;
}

// The repair runs when the whole text does not parse and also when it parses into something that
// holds no review. Text that is nested too deeply ends as a failed attempt, not as an exception.
std::pair<std::optional<Json>, bool> parse_review(const QString& text)
{
    std::optional<Json> parsed;
    try {
        parsed = parse_model_json(text);
    } catch (const JsonTooDeep&) {
        // A reply nested beyond the reader's limit holds no review.
    }
    if (parsed)
        if (auto review = normalize_review(*parsed))
            return { std::move(review), false };
    if (const auto repaired = repair_truncated(text.isNull() ? QString() : text))
        if (auto review = normalize_review(*repaired))
            return { std::move(review), true };
    return { std::nullopt, false };
}

Json count_risks(const Json& data)
{
    // The four levels are entered with 0 first, so they are present and lead the result even when
    // no clause has them.
    Json counts = Json::object();
    for (const QString& l : RISK_LEVELS)
        counts[l.toStdString()] = 0;
    const auto clauses = data.is_object() ? data.find("clauses") : data.end();
    if (!data.is_object() || clauses == data.end() || !clauses->is_array())
        return counts;
    for (const Json& c : *clauses) {
        // An element that is no object, or has no "risk_level", counts as "нет". A level that is
        // present is counted under its own text and not passed through risk_level, so "High" gets
        // an entry of its own.
        std::string level = RISK_LEVELS.last().toStdString();
        if (c.is_object())
            if (const auto it = c.find("risk_level"); it != c.end())
                level = it->is_string() ? it->get<std::string>() : util::text_form(*it).toStdString();
        // An unknown level is inserted as null by the lookup and then counted from 0: "высокий",
        // "высокий", "x" give 2 for "высокий", 0 for the other three levels and 1 for "x".
        Json& slot = counts[level];
        slot = (slot.is_null() ? 0 : slot.get<std::int64_t>()) + 1;
    }
    return counts;
}

} // namespace verdolina::tasks
