#pragma once
// The anonymizer: a text in, the same text with every piece of personal data
// or requisites replaced by the placeholder of its entry in the case
// dictionary out, with where each replacement stands in both texts.
//
//   AnonStore store(case_id, &db, &cipher);
//   Anonymizer anon(store, {.hide_case_numbers = s.hide_case_numbers,
//                           .stoplist = s.stoplist, .allowlist = s.allowlist});
//   AnonResult r = anon.analyze(text, {.hide = {Hide(u"секрет"_s), Hide(10, 20)}});
//   QString back = anon.restore(reply);
//
// Candidates come from the fragments hidden by hand, the stop-list, the
// regular-expression detectors, the recogniser, the rule-based person finder
// and the values the dictionary already holds; overlaps are resolved by a
// fixed ranking. The anonymizer holds no lock: the dictionary does.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include "anon/anon_store.h"
#include "anon/detectors.h"
#include "anon/spans.h"
#include "anon/ner.h"
#include "util/json.h"

namespace verdolina::anon {
namespace names_detail {
struct TextLines;
}

struct Replacement {
    qsizetype start = 0;      // the fragment in the analysed text
    qsizetype end = 0;
    qsizetype out_start = 0;  // the placeholder in the anonymised text
    qsizetype out_end = 0;
    QString original;
    QString placeholder;
    QString key;
    QString category;  // the span's category (ФИО also when filed as ДАННЫЕ)
    QString source;    // "regex", "manual", "ner", "rule" or "known"

    // The nine fields under their names, in field order.
    util::Json to_dict() const;
    bool operator==(const Replacement&) const = default;
};

struct AnonResult {
    QString text;
    QString original;
    std::vector<Replacement> replacements;

    // to_dict() of every replacement, in order.
    util::Json preview() const;
    bool operator==(const AnonResult&) const = default;
};

// The recogniser: the whole text in, its entities (offsets into that text,
// types PER, ORG and LOC acted on) out.
using NerFunc = std::function<std::vector<NerSpan>(const QString&)>;

// One extra fragment to hide: a text sought in the whole text, or a range.
using Hide = std::variant<QString, std::pair<qsizetype, qsizetype>>;

// (start, end) of a chosen span -> (key, placeholder).
using Assignment = std::map<std::pair<qsizetype, qsizetype>, std::pair<QString, QString>>;

// A chosen span's (key, placeholder), in its assignment.
using Placement = const std::pair<QString, QString>*;

// The settings of an anonymizer, fixed when it is built.
struct AnonymizerOptions {
    bool hide_case_numbers = false;
    QStringList stoplist{};   // always hidden
    QStringList allowlist{};  // never hidden
    NerFunc ner{};            // empty: the offline recogniser, loaded on first use
};

// What one analysis is asked besides the text.
struct AnalyzeCall {
    std::vector<Hide> hide{};
    QStringList reveal{};  // values or keys left in clear in this call
    bool save = true;      // write the dictionary before rendering
};

class Anonymizer {
public:
    using Options = AnonymizerOptions;
    using Call = AnalyzeCall;

    explicit Anonymizer(AnonStore& store, Options options = {});

    AnonResult analyze(const QString& text, const Call& call = {});
    // Placeholders of the dictionary's keys back to real values.
    QString restore(const QString& text) const { return store_->restore(text); }

    AnonStore& store() const { return *store_; }
    bool hide_case_numbers() const { return hide_case_numbers_; }
    const QStringList& stoplist() const { return stoplist_; }
    const std::set<QString>& allow() const { return allow_; }
    const NerFunc& ner() const { return ner_; }

    // Every match of `needle`, tolerant of letter case, blanks and dots,
    // never beginning or ending inside a word.
    static std::vector<Span> find_all(const QString& text, const QString& needle, const QString& category,
                                      const QString& source, bool single_line = false);
    // Each chosen address widened over a recognised place (and "г."/"город"
    // before it) standing right before it.
    static std::vector<Span> extend_addresses(const QString& text, std::vector<Span> chosen,
                                              const std::vector<Span>& locs);
    // Every place where a value the dictionary holds occurs in the text;
    // `lines`: the text's line tokens, when the person finder kept them;
    // `outranking`: places, by start and apart, where no known value may
    // stand, as a stronger span holds them (see outranking_known); `left_out`
    // is set when a known value was left out so.
    std::vector<Span> known_spans(const QString& text, const names_detail::TextLines* lines = nullptr,
                                  const std::vector<std::pair<qsizetype, qsizetype>>* outranking = nullptr,
                                  bool* left_out = nullptr) const;
    // Files every span in the dictionary and fixes its placeholder.
    Assignment register_spans(const std::vector<Span>& spans);
    // Short given names («Саша») as the one person of the text whose full
    // name they stand for; as persons of their own otherwise.
    void add_short_names(std::vector<Span>& chosen, Assignment& assigned, const std::vector<Span>& short_names);
    // A nickname given to a person named just before, at its every mention,
    // with that person's placeholder.
    static void add_nicknames(const QString& text, std::vector<Span>& chosen, Assignment& assigned);
    // The text with each span replaced by its placeholder, `placed[i]` that of
    // `spans[i]`.
    static AnonResult render(const QString& text, std::vector<Span>& spans, const std::vector<Placement>& placed);

private:
    // Readings of the person values met so far: a reading depends on the
    // value alone, and both registrations of a text, and the texts of one
    // case, read the same values again and again. Emptied past kMaxReadings.
    using Readings = QHash<QString, std::vector<PersonName>>;
    static constexpr qsizetype kMaxReadings = 20000;
    Readings readings_;
    // An entry a value was filed under, with its placeholder as made for
    // the entry's role then.
    struct Filed {
        EntityPtr entity;
        QString case_mark;
        std::optional<QString> role;
        QString placeholder;
    };
    // The key and placeholder of a value filed before, its placeholder made
    // again when the entry's role has changed since.
    static std::pair<QString, QString> placed(Filed& filed);
    // The entry of each value other than a person's, by category and value:
    // kept while the dictionary has not moved between analyses (within one,
    // entries are only added, and a value files under the same entry).
    QHash<std::pair<QString, QString>, Filed> filed_;
    // A person's value filed at a version of the dictionary, with its entry;
    // filing it again while the version has not moved gives the same and
    // changes nothing.
    QHash<QString, std::pair<std::uint64_t, Filed>> persons_filed_;
    // The dictionary's version when the last analysis ended.
    std::optional<std::uint64_t> filed_at_;

    AnonStore* store_;
    bool hide_case_numbers_;
    QStringList stoplist_;
    std::set<QString> allow_;
    NerFunc ner_;
};

// The offline recogniser with its default chunk size.
std::vector<NerSpan> default_ner(const QString& text);

// --- placeholders in text the user may have written ---

// Whether a match of PLACEHOLDER_RE stands for an entry of the dictionary:
// its key is there, and its role, when it has one, is the entry's own or a
// role of a case (is_case_role). Anything else written in that form is the
// user's text.
bool is_case_placeholder(const AnonStore& store, const util::RegexMatch& m);
// The text anonymised but for the placeholders of the dictionary in it,
// which pass as they are; each piece between two of them is analysed on its
// own (one without a word character is not analysed). The dictionary is
// not saved.
QString anonymize_keeping_placeholders(Anonymizer& anon, const QString& text);

// --- text functions of the analysis ---

// The body of a pattern matching `form` with any blanks (and one optional dot)
// between its words; a final dot stays required.
QString flex_pattern(const QString& form, bool single_line = false);
// The range cut at line feeds into parts trimmed of blanks and punctuation.
std::vector<std::pair<qsizetype, qsizetype>> line_parts(const QString& text, qsizetype start, qsizetype end);
// Only common dictionary words: no quoted name, Latin letter or digit, and
// every Cyrillic word of two letters or more known and no name part.
bool common_words(const QString& value);
// A heading in capitals made of common words (ДОГОВОР ЗАЙМА).
bool is_heading(const QString& value);

}  // namespace verdolina::anon
