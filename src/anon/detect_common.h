#pragma once
// What the detectors of each kind share: the compiled pattern in both digit
// forms, word sets read in one pass, the folded text, the windows where a
// match may begin, and the table the kinds add their numbered detectors to.
// Private to the anon module.
//
// Where a pattern below departs in form from the plain one it implements:
// - An atomic group (?>..) or possessive quantifier *+ stands where the text
//   given back could never be taken by what follows: the separators after a
//   label are never digits; an address separator is never followed by a space
//   or comma; the words of a street name are followed by a space or by
//   nothing the pattern still needs.
// - A last branch "run(*SKIP)(*F)" is tried only after the pattern proper has
//   failed at a start; it moves the next start past a run of characters from
//   which every later start would scan to the same end and fail the same way.
// These change no match; they keep a scan linear on long runs of digits,
// letters, spaces or hyphens that would otherwise be rescanned from every
// position. Other bounds do change what very long runs give, and only there:
// a web host has at most 128 labels (a host name has at most 127); a street
// name written ahead of its type word begins with a word of at most 60
// characters (of a longer run only its last 60 can begin the name); at
// most six regions or districts precede the settlement of an address, and at
// most twelve house parts follow its street; an address begins at most 500
// characters before its first street or house word (address_windows); a
// passport's issuing office takes at most 200 characters; and the blanks
// inside a date, a label or a number's groups are at most eight or sixteen.
// So no match runs on with the text, and none is tried from a place for
// longer than a value can be.
#include "anon/detectors.h"
#include "anon/regex_dialect.h"
#include "anon/validators.h"
#include "util/regex.h"
#include "util/text.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace verdolina::anon::detect {

using util::Regex;

// A pattern in both digit forms (regex_dialect.h): `ascii` serves a text
// whose digits are all ASCII, `unicode` any other.
struct Compiled {
    Regex unicode;
    Regex ascii;
    Compiled(const QString& pattern, bool ci, unsigned options = Regex::None)
        : unicode(compile_pattern(pattern, ci, false, options))
        , ascii(compile_pattern(pattern, ci, true, options))
    {
    }
    const Regex& on(bool ascii_digits) const { return ascii_digits ? ascii : unicode; }
};

// Which of a fixed set of words occur in a text, found in one reading of it:
// a long text is read once, not once for each word.
class WordSet {
public:
    explicit WordSet(std::vector<QString> words)
        : slot_(0x10000, 0)
    {
        std::vector<std::pair<std::u16string, std::size_t>> by_first;
        for (std::size_t i = 0; i < words.size(); ++i)
            by_first.emplace_back(std::u16string(reinterpret_cast<const char16_t*>(words[i].utf16()),
                                      static_cast<std::size_t>(words[i].size())),
                i);
        // By the first letter; of a letter, its one-letter words first, then
        // the others by their second letter's bucket, and in order within it.
        const auto key = [](const std::u16string& w) {
            return std::tuple { w.front(), w.size() > 1, w.size() > 1 ? w[1] & 63 : 0 };
        };
        std::sort(by_first.begin(), by_first.end(), [&key](const auto& a, const auto& b) {
            const auto ka = key(a.first), kb = key(b.first);
            return ka != kb ? ka < kb : a < b;
        });
        ones_.emplace_back(0, 0); // slot 0: no word begins so
        buckets_.resize(64);
        for (std::size_t k = 0; k < by_first.size(); ++k) {
            const std::u16string& w = by_first[k].first;
            const auto at = static_cast<std::uint32_t>(words_.size());
            if (k == 0 || w.front() != words_.back().front()) {
                if (ones_.size() > 0xFF)
                    throw std::logic_error("too many first letters for a word set");
                slot_[w.front()] = static_cast<std::uint8_t>(ones_.size());
                ones_.emplace_back(at, at);
                buckets_.resize(buckets_.size() + 64, { 0, 0 });
            }
            const std::size_t slot = ones_.size() - 1;
            seconds_.resize(ones_.size(), 0);
            seconds_.back() |= w.size() > 1 ? std::uint64_t { 1 } << (w[1] & 63) : ~std::uint64_t { 0 };
            if (w.size() == 1) {
                ++ones_.back().second;
            } else {
                auto& bucket = buckets_[slot * 64 + (w[1] & 63)];
                if (bucket.first == bucket.second)
                    bucket = { at, at };
                ++bucket.second;
            }
            words_.push_back(std::move(by_first[k].first));
            number_.push_back(by_first[k].second);
        }
    }
    // found[i]: words[i] occurs in the text; `listed`, when given, gets the
    // numbers of the words found, each once.
    std::vector<char> in(QStringView text, std::vector<std::size_t>* listed = nullptr) const
    {
        std::vector<char> found(words_.size(), 0);
        std::size_t left = words_.size();
        // A sentence holds a few of the words: room for them at once.
        if (listed && listed->capacity() < 16)
            listed->reserve(16);
        scan(text, [&](std::size_t word, const char16_t*) {
            if (!found[word]) {
                found[word] = 1;
                --left;
                if (listed)
                    listed->push_back(word);
            }
            return left == 0;
        });
        return found;
    }
    // Where any of the words begins, ascending, each place once.
    std::vector<qsizetype> starts_in(QStringView text) const { return starts<false>(text); }
    // Where any of the words begins at the start of a word (no letter before
    // it), ascending, each place once: a set of whole words read no further
    // at the letters inside a word.
    std::vector<qsizetype> word_starts_in(QStringView text) const { return starts<true>(text); }
    // Whether any of the words occurs in the text.
    bool any_in(QStringView text) const
    {
        bool any = false;
        scan(text, [&any](std::size_t, const char16_t*) { return any = true; });
        return any;
    }
    // Calls `hit(number, place)` for each word found (`AtWordStart`: each
    // with no letter before it), by ascending place, until it returns true:
    // the word's number in the list given.
    template<bool AtWordStart = false, typename Hit> void each_in(QStringView text, Hit hit) const
    {
        const char16_t* p = text.utf16();
        scan<AtWordStart>(text, [&hit, p](std::size_t word, const char16_t* at) { return hit(word, at - p); });
    }

private:
    template<bool AtWordStart> std::vector<qsizetype> starts(QStringView text) const
    {
        std::vector<qsizetype> out;
        const char16_t* p = text.utf16();
        scan<AtWordStart>(text, [&out, p](std::size_t, const char16_t* at) {
            if (out.empty() || out.back() != at - p)
                out.push_back(at - p);
            return false;
        });
        return out;
    }

    // Calls `hit` with each word found and its place, until it returns true.
    // Most letters of a text begin some word of the set: the words of a
    // letter are read only when the next character may be a second letter of
    // one of them, and a word is compared whole once that letter agrees.
    template<bool AtWordStart = false, typename Hit> void scan(QStringView text, Hit hit) const
    {
        const char16_t* p = text.utf16();
        const qsizetype n = text.size();
        // Held here, not read through `this` at each character: a hit may
        // call out (a list growing), after which the members would be read
        // again.
        const std::uint8_t* const slot_at = slot_.data();
        const std::uint64_t* const seconds = seconds_.data();
        for (qsizetype i = 0; i < n; ++i) {
            const std::uint8_t slot = slot_at[p[i]];
            if (slot == 0 || (i + 1 < n && (seconds[slot] >> (p[i + 1] & 63) & 1) == 0))
                continue;
            if constexpr (AtWordStart)
                if (i > 0 && QChar(p[i - 1]).isLetter())
                    continue;
            // A letter's one-letter words first, then those whose second
            // letter falls in the bucket of the next character: no search
            // among the letter's words.
            for (auto [k, to] = ones_[slot]; k < to; ++k)
                if (hit(number_[k], p + i))
                    return;
            if (i + 1 >= n)
                continue;
            const char16_t second = p[i + 1];
            for (auto [k, to] = buckets_[std::size_t { slot } * 64 + (second & 63)]; k < to; ++k) {
                const std::u16string& w = words_[k];
                if (w[1] == second && static_cast<qsizetype>(w.size()) <= n - i && same_tail(w, p + i)
                    && hit(number_[k], p + i))
                    return;
            }
        }
    }

    // Whether the text at `at` goes on as `w` past its first two letters:
    // compared in place, the words being short, not by a call for each.
    static bool same_tail(const std::u16string& w, const char16_t* at)
    {
        for (std::size_t k = 2; k < w.size(); ++k)
            if (w[k] != at[k])
                return false;
        return true;
    }

    std::vector<std::u16string> words_; // by first character; none empty, fewer than 255 first letters
    std::vector<std::size_t> number_; // each word's place in the list given
    std::vector<std::uint8_t> slot_; // by a word's first character: its slot, 0 for none
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ones_; // by slot: its one-letter words in words_
    // By slot and second letter modulo 64: the range in words_ of the words
    // of that bucket.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> buckets_;
    // By slot: a bit for each second character (modulo 64) its words have,
    // all bits when one of them has a single character.
    std::vector<std::uint64_t> seconds_;
};

// Several word sets read in one reading of a text: starts_in(text)[g] is
// what the g-th set's own starts_in would give (word_starts_in: its
// word_starts_in). A detector that looks for words of several kinds reads a
// long text once, not once for each kind.
class WordGroups {
public:
    explicit WordGroups(const std::vector<std::vector<QString>>& groups)
        : WordGroups(groups, {})
    {
    }
    // The groups read along with the words `ahead`, numbered before theirs:
    // a text asked for both is read once (found_in with `found`).
    WordGroups(const std::vector<std::vector<QString>>& groups, const std::vector<QString>& ahead)
        : words_(flat(groups, ahead))
        , groups_(groups.size())
        , ahead_(ahead.size())
    {
        for (std::size_t g = 0; g < groups.size(); ++g)
            group_of_.insert(group_of_.end(), groups[g].size(), g);
    }
    std::vector<std::vector<qsizetype>> starts_in(QStringView text) const { return read<false>(text); }
    std::vector<std::vector<qsizetype>> word_starts_in(QStringView text) const { return read<true>(text); }
    // The groups found in the text, each with what starts_in gives for it,
    // and each group's place among them: a group not found is left out, and
    // a reader asks for its group by that place, not by a search. Of the
    // many groups a text holds few: none costs a list of its own.
    struct Found {
        std::vector<std::vector<qsizetype>> places; // of the groups found, in the order met
        std::vector<std::uint16_t> at; // by group: its place in `places` plus one; 0 for none
        // What starts_in gives for `group`.
        const std::vector<qsizetype>& of(std::size_t group) const
        {
            static const std::vector<qsizetype> none;
            const std::size_t k = group < at.size() ? at[group] : 0;
            return k != 0 ? places[k - 1] : none;
        }
    };
    Found found_in(QStringView text) const { return read_found(text, nullptr, nullptr); }
    // found_in, and what WordSet::in would give for the words ahead:
    // `found` by their number, `listed` those found in the order met.
    Found found_in(QStringView text, std::vector<char>& found, std::vector<std::size_t>& listed) const
    {
        found.assign(ahead_, 0);
        if (listed.capacity() < 16)
            listed.reserve(16);
        return read_found(text, &found, &listed);
    }

private:
    // `found` and `listed` are given where there are words ahead.
    Found read_found(QStringView text, std::vector<char>* found, std::vector<std::size_t>* listed) const
    {
        Found out;
        out.at.assign(groups_, 0);
        // A text holds a few of the groups: room for them at once.
        out.places.reserve(8);
        words_.each_in(text, [&](std::size_t word, qsizetype at) {
            if (word < ahead_) {
                if (!(*found)[word]) {
                    (*found)[word] = 1;
                    listed->push_back(word);
                }
                return false;
            }
            const std::size_t g = group_of_[word - ahead_];
            if (out.at[g] == 0) {
                out.places.emplace_back();
                out.at[g] = static_cast<std::uint16_t>(out.places.size());
            }
            std::vector<qsizetype>& places = out.places[out.at[g] - 1];
            if (places.empty() || places.back() != at)
                places.push_back(at);
            return false;
        });
        return out;
    }
    template<bool AtWordStart> std::vector<std::vector<qsizetype>> read(QStringView text) const
    {
        std::vector<std::vector<qsizetype>> out(groups_);
        words_.each_in<AtWordStart>(text, [&](std::size_t word, qsizetype at) {
            if (word < ahead_)
                return false;
            std::vector<qsizetype>& places = out[group_of_[word - ahead_]];
            if (places.empty() || places.back() != at)
                places.push_back(at);
            return false;
        });
        return out;
    }
    static std::vector<QString> flat(const std::vector<std::vector<QString>>& groups, const std::vector<QString>& ahead)
    {
        std::vector<QString> all = ahead;
        for (const auto& g : groups)
            all.insert(all.end(), g.begin(), g.end());
        return all;
    }
    WordSet words_;
    std::vector<std::size_t> group_of_; // by a word's number past the words ahead
    std::size_t groups_;
    std::size_t ahead_ = 0;
};

// The words the detectors' tests below look for, in the folded text and in
// the text as written, numbered by number_of while the detectors are built.
std::vector<QString>& folded_words();

std::vector<QString>& text_words();

// The word's place in `words`, where it is added the first time.
int number_of(std::vector<QString>& words, const QString& word);

// A gate: a number for the set of `words`, all of the folded text or all
// of the text as written (`written`), whose presence Folded::gate tells.
int word_gate(std::initializer_list<const char16_t*> words, bool written);

// The groups of words the papers' readers (detect_documents.cpp) and the
// requisites' readers (detect_requisites.cpp) start from, read in one
// reading of the folded text for all of them: the papers' groups first,
// numbered as their own list numbers them, then the requisites' from
// requisite_groups_base().
std::vector<std::vector<QString>> paper_word_groups();
std::vector<std::vector<QString>> requisite_word_groups();
// The professionals' and passengers' papers' labels (detect_professional_papers.cpp)
// and the kinds of villages (detect_addresses.cpp) follow, from their bases.
std::vector<std::vector<QString>> professional_word_groups();
std::vector<QString> village_kind_words();
const WordGroups& start_words();
const std::vector<std::vector<QString>>& start_word_groups();
// The groups of words the address readers (detect_addresses.cpp) start
// from in the text as written, read with the words of the tests on it
// (text_words): the words of an address, a street's types written without
// their dots, an address's labels and a partnership's forms; the words of
// an address in capitals, then the kinds of its settlements by their length
// (kCapsKinds + length, each shorter than kCapsKindLengths).
enum WrittenWords : std::size_t {
    kAddressWords,
    kUndottedStreets,
    kAddressLabels,
    kPartnershipForms,
    kCapsStreetWords,
    kCapsKinds,
};
inline constexpr std::size_t kCapsKindLengths = 16;
std::vector<std::vector<QString>> written_address_word_groups();
const WordGroups& written_start_words();
std::size_t requisite_groups_base();
std::size_t professional_groups_base();
std::size_t village_group();
// Words Folded::places_of is asked for by many readers, one group each
// from place_groups_base(), read with the starting words. None overlaps
// itself, so every start is also a place after the end of the one before,
// as places_of gives them.
inline constexpr std::u16string_view kPlaceWords[] { u"passport", u"пасп", u"п-т", u"дул", u"удостоверяющ", u"сери",
    u"номер", u"эптс", u"электронн", u"id-карт", u"id карт", u"идентификационн", u"удостоверени", u"линия", u"им.",
    u"имени", u"реки", u"канала", u"адрес", u"мест", u"муниципальн", u"км", u"километр", u"а/я", u"массив", u"ао",
    u"деревню", u"станицу", u"слободу", u"м-н", u"рожд", u"налогоплательщик", u"в/г", u"военн", u"документ", u"гп.",
    u"г.п.", u"о.", u"остров", u"о-в", u"зато", u"территориальн", u"административн", u"ннр", u"национальн", u"тчк",
    u"квартир", u"кв.", u"дом", u"з/п", u"же улиц", u"обл", u"р-н" };
const std::vector<QStringView>& place_words();
// One of kPlaceWords, told by its place when the program is built: a reader
// that names its word so asks for it with no lookup (Folded::places_of).
struct PlaceWord {
    std::size_t k;
};
consteval PlaceWord place(std::u16string_view word)
{
    for (std::size_t k = 0; k < std::size(kPlaceWords); ++k)
        if (kPlaceWords[k] == word)
            return PlaceWord { k };
    throw std::logic_error("not a place word");
}
// Its place in place_words(), or -1.
int place_word_index(QStringView word);
std::size_t place_groups_base();
// The words an address's field labels begin with (detect_address_fields.cpp),
// one group last.
std::vector<QString> address_field_words();
std::size_t address_field_group();
// A residential complex's words and a garage cooperative's, a plot's or a partnership's (detect_addresses.cpp), the group after it.
std::vector<QString> residential_complex_words();
std::size_t residential_group();
// The countries a home abroad is named after (detect_addresses.cpp), the group after it.
std::vector<QString> country_words();
// The countries among them that only close an address, never open one.
std::vector<QString> closing_country_words();
std::size_t country_group();
// The words of the shapes of an address abroad (detect_addresses.cpp), one
// group for each shape, from their base, last: whether the text may hold the
// shape.
std::vector<std::vector<QString>> foreign_address_word_groups();
std::size_t foreign_address_groups_base();
// The labels of a birth date and of the values after their labels
// (detect_requisites.cpp), one group each from their base, after those.
std::vector<std::vector<QString>> birth_label_word_groups();
std::size_t birth_label_groups_base();
std::vector<std::vector<QString>> value_label_word_groups();
std::size_t value_label_groups_base();

struct Det;
const std::vector<Det>& detectors();

// One line of a text read as a table's row: how its cells are set apart (by
// «|», by tabs, or where the row has neither, by runs of two blanks or more,
// as a text layer aligns them) and each cell without the blanks around it,
// a bar opening the row left out; a longer line is no row. A rule drawn
// between rows («+----+----+», «=====») is read as such and has no cells.
struct TableRow {
    enum Kind { None, Bars, Tabs, Blanks, Rule };
    static constexpr qsizetype kLongestRow = 2000;
    Kind kind = None;
    qsizetype next = 0; // where the next line begins
    std::vector<std::pair<qsizetype, qsizetype>> cells;
};
TableRow::Kind read_row(const QString& text, qsizetype line, TableRow& row);
// Where the cells of a row set by blanks begin on their line, as the columns
// of a heading.
std::vector<qsizetype> cell_columns(const QString& text, const TableRow& row);
// A text layer may set a long value one blank before the next column's
// («FOMINA ALEKSANDRA 03.02.1987»): the cells of a row set by blanks that
// is short of its heading's, cut again at single blanks where the heading's
// `columns` begin (a character either way); empty where that does not give
// the heading's count.
std::vector<std::pair<qsizetype, qsizetype>> cells_cut_at_columns(
    const QString& text, const TableRow& row, const std::vector<qsizetype>& columns);

// A form's values on blanks of underscores with their labels in brackets on
// the line under them («__ТКАЧЕНКО__  __ОЛЕГ__⏎  (фамилия)   (имя)»).
// A label: its columns from its line's start, brackets included, and its
// words inside them.
struct BracketLabel {
    qsizetype from, to, start, end;
};
// The labels of the line [line, end) that holds them and blanks alone, at
// most `most`; none where it holds anything else.
std::vector<BracketLabel> bracket_labels(const QString& text, qsizetype line, qsizetype end, std::size_t most);
// A value, its blanks left out, and its blank's columns from its line's start.
struct BlankValue {
    qsizetype start, end, from, to;
};
// The values of the line [line, end), each inside its blank, at most `most`;
// none where a value stands outside a blank or holds a colon (a label's).
std::vector<BlankValue> blank_values(const QString& text, qsizetype line, qsizetype end, std::size_t most);
// The label standing most under a value's blank, or none.
const BracketLabel* label_under(const std::vector<BracketLabel>& labels, const BlankValue& value);

// The text with every character case-folded, offsets kept: a caseless
// pattern can match a word only where the folded text holds the folded word.
struct Folded {
    const QString& text;
    QString folded;
    explicit Folded(const QString& t)
        : text(t)
        , folded(t.size(), Qt::Uninitialized)
    {
        const char16_t* in = reinterpret_cast<const char16_t*>(t.utf16());
        char16_t* out = reinterpret_cast<char16_t*>(folded.data());
        for (qsizetype i = 0; i < t.size(); ++i)
            out[i] = fold_unit(in[i]);
    }
    // QChar::toCaseFolded, with the Latin and Russian letters of most texts
    // folded here.
    static char16_t fold_unit(char16_t u)
    {
        if (u < 0x80)
            return u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + 0x20) : u;
        if (u >= 0x430 && u <= 0x45F)
            return u;
        if (u >= 0x410 && u <= 0x42F)
            return static_cast<char16_t>(u + 0x20);
        if (u >= 0x400 && u <= 0x40F)
            return static_cast<char16_t>(u + 0x50);
        return QChar(u).toCaseFolded().unicode();
    }
    // Whether the folded text holds the word numbered `id` in folded_words.
    bool has(int id) const
    {
        if (!present)
            read_words();
        return (*present)[static_cast<std::size_t>(id)] != 0;
    }
    // Whether the text as written holds the word numbered `id` in text_words.
    bool written(int id) const
    {
        if (!present_written)
            read_written_words();
        return (*present_written)[static_cast<std::size_t>(id)] != 0;
    }
    // Whether the folded text (`written`: the text as written) holds one of
    // the words of the gate numbered `id` (word_gate).
    bool gate(int id, bool written) const
    {
        auto& open = written ? open_written : open_folded;
        if (!open)
            open_gates(written);
        return (*open >> id & 1) != 0;
    }
    // Where the folded text holds `word`, ascending, each occurrence after
    // the end of the one before: read once for every detector that asks.
    const std::vector<qsizetype>& places_of(QStringView word) const
    {
        if (const int k = place_word_index(word); k >= 0)
            return places_of(PlaceWord { static_cast<std::size_t>(k) });
        for (const auto& [w, places] : places_)
            if (w == word)
                return places;
        std::vector<qsizetype> places;
        for (qsizetype at = util::find_text(folded, word); at >= 0;
             at = util::find_text(folded, word, at + word.size()))
            places.push_back(at);
        places_.emplace_back(word.toString(), std::move(places));
        return places_.back().second;
    }
    // The same for one of the place words.
    const std::vector<qsizetype>& places_of(PlaceWord word) const
    {
        static_assert(std::size(kPlaceWords) <= std::tuple_size_v<decltype(place_starts_)>);
        if (!place_starts_[word.k]) {
            // A text is asked for most of the words: all are taken from the
            // one reading at the first, not looked up one by one.
            const WordGroups::Found& found = found_of(start_words());
            const std::size_t base = place_groups_base();
            for (std::size_t w = 0; w < std::size(kPlaceWords); ++w)
                place_starts_[w] = &found.of(base + w);
        }
        return *place_starts_[word.k];
    }
    // Where the words of the `group`-th set of `groups` begin in the folded
    // text (WordGroups::starts_in): every group read at once, once per text,
    // for all the detectors that ask.
    const std::vector<qsizetype>& starts_of(const WordGroups& groups, std::size_t group) const
    {
        return found_of(groups).of(group);
    }
    // Where the words of `group` begin in the text as written.
    const std::vector<qsizetype>& written_starts_of(WrittenWords group) const
    {
        return found_of(written_start_words()).of(group);
    }
    // Whether the text holds a table's separator («|» or a tab) anywhere:
    // read once for every reader of rows.
    bool has_separators() const
    {
        if (!separators)
            separators = text.contains(u'|') || text.contains(u'\t');
        return *separators;
    }
    // Whether the text holds a run of `n` decimal digits; a surrogate counts
    // as one, since a digit outside the basic plane is one to the matcher.
    bool digits(int n) const
    {
        if (!longest_run) {
            int run = 0;
            longest_run = 0;
            for (const QChar c : text) {
                run = maybe_digit(c) ? run + 1 : 0;
                longest_run = std::max(*longest_run, run);
            }
        }
        return *longest_run >= n;
    }

    // The text read line by line as a table's rows (read_row), rules and
    // lines that are no row among them: read once for every reader of
    // tables that asks.
    const std::vector<TableRow>& table_rows() const;

    // The runs of ASCII digits of the text, as (start, length).
    const std::vector<std::pair<qsizetype, qsizetype>>& ascii_runs() const
    {
        if (!runs) {
            runs.emplace();
            runs->reserve(8); // a sentence's few, at once
            const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
            const qsizetype n = text.size();
            for (qsizetype i = 0; i < n;) {
                if (p[i] < u'0' || p[i] > u'9') {
                    ++i;
                    continue;
                }
                qsizetype j = i + 1;
                while (j < n && p[j] >= u'0' && p[j] <= u'9')
                    ++j;
                runs->emplace_back(i, j - i);
                i = j;
            }
        }
        return *runs;
    }

    // The runs of the digits a pattern's \d takes, as (start, length): the
    // ASCII runs, or on a text with other digits the runs of any digit, a
    // surrogate counted as one.
    const std::vector<std::pair<qsizetype, qsizetype>>& runs_of_digits(bool ascii_digits) const
    {
        if (ascii_digits)
            return ascii_runs();
        if (!any_runs) {
            any_runs.emplace();
            const auto digit = [this](qsizetype i) { return maybe_digit(text.at(i)); };
            for (qsizetype i = 0; i < text.size();) {
                if (!digit(i)) {
                    ++i;
                    continue;
                }
                qsizetype j = i + 1;
                while (j < text.size() && digit(j))
                    ++j;
                any_runs->emplace_back(i, j - i);
                i = j;
            }
        }
        return *any_runs;
    }

private:
    // A decimal digit, or a surrogate (one outside the basic plane may be
    // one). No decimal digit lies between the ASCII ones and U+0660.
    static bool maybe_digit(QChar c)
    {
        const char16_t u = c.unicode();
        if (u < 0x660)
            return u >= u'0' && u <= u'9';
        return c.isDigit() || c.isSurrogate();
    }

    // Each reads the text once for all words or gates.
    void read_words() const;
    void read_written_words() const;
    void open_gates(bool written) const;

    mutable std::optional<std::vector<char>> present;
    mutable std::optional<std::vector<char>> present_written;
    // The numbers of the words present, in either reading.
    mutable std::vector<std::size_t> listed, listed_written;
    mutable std::optional<std::uint64_t> open_folded; // a bit for each gate
    mutable std::optional<std::uint64_t> open_written;
    mutable std::optional<int> longest_run;
    mutable std::optional<bool> separators;
    mutable std::optional<std::vector<std::pair<qsizetype, qsizetype>>> runs;
    mutable std::optional<std::vector<std::pair<qsizetype, qsizetype>>> any_runs;
    mutable std::optional<std::vector<TableRow>> rows_;
    // Lists keep what places_of and starts_of gave where it was, and cost
    // nothing until asked (a deque takes storage when made, and a short
    // text is folded for each of its readings).
    mutable std::list<std::pair<QString, std::vector<qsizetype>>> places_;
    mutable std::list<std::pair<const WordGroups*, WordGroups::Found>> group_places_;
    // What the one reading of `groups` found, read at the first ask.
    const WordGroups::Found& found_of(const WordGroups& groups) const
    {
        for (const auto& [g, found] : group_places_)
            if (g == &groups)
                return found;
        if (&groups == &start_words() && !present) {
            read_words();
            return group_places_.back().second;
        }
        if (&groups == &written_start_words() && !present_written) {
            read_written_words();
            return group_places_.back().second;
        }
        group_places_.emplace_back(&groups, groups.found_in(folded));
        return group_places_.back().second;
    }
    // By a word's place in place_words(): what places_of gave for it.
    mutable std::array<const std::vector<qsizetype>*, 56> place_starts_ {};
};

// A table's bar: the keyboard's, or a box-drawing one (│, ┃, ║).
inline bool is_bar(QChar c)
{
    return c == u'|' || c == QChar(0x2502) || c == QChar(0x2503) || c == QChar(0x2551);
}

// Where the first `c` at or after `from` stands, sought at most `reach`
// characters on; -1 when none stands there. A reader that needs a line's
// end only so near reads no further: a long text with no break in it would
// be read to its end from each value.
inline qsizetype find_within(const QString& t, QChar c, qsizetype from, qsizetype reach)
{
    if (from < 0 || from >= t.size() || reach < 0)
        return -1;
    const qsizetype at = QStringView(t).mid(from, reach + 1).indexOf(c);
    return at < 0 ? -1 : from + at;
}

// Where the last `c` at or before `at` stands, sought at most `reach`
// characters back; -1 when none stands there.
inline qsizetype find_back_within(const QString& t, QChar c, qsizetype at, qsizetype reach)
{
    if (at < 0 || t.isEmpty() || reach < 0)
        return -1;
    at = std::min(at, t.size() - 1);
    const qsizetype from = std::max<qsizetype>(0, at - reach);
    const qsizetype found = QStringView(t).mid(from, at - from + 1).lastIndexOf(c);
    return found < 0 ? -1 : from + found;
}

// Whether `text` holds `word` as a word of its own, no letter touching it
// on either side: a short one («ву», «сро») is no head of a longer word.
inline bool holds_word_alone(QStringView text, QStringView word)
{
    for (qsizetype i = text.indexOf(word); i >= 0; i = text.indexOf(word, i + 1))
        if ((i == 0 || !text.at(i - 1).isLetter())
            && (i + word.size() == text.size() || !text.at(i + word.size()).isLetter()))
            return true;
    return false;
}

// Whether the folded text holds the word numbered `*word` in folded_words,
// numbered while the detectors are built: a test read off the one reading
// of the text's words, not a search of the text of its own.
inline bool holds_word(const Folded& f, const int* word)
{
    detectors(); // every word numbered
    return f.has(*word);
}

// Whether a caseless detector can match at all: false only when no word
// without which it cannot match is in the text. Scanning every letter of a
// long Cyrillic text costs a caseless pattern as much as the rest of its
// work; a word search is far cheaper.
using MayMatch = std::function<bool(const Folded&)>;

// A detector of a label written in capitals, or of a literal sign: the
// text must hold one of them as written.
MayMatch any_written(std::initializer_list<const char16_t*> words);

// A detector of a number of at least `n` digits in a row.
MayMatch digit_run(int n);

MayMatch any_word(std::initializer_list<const char16_t*> words);

// A word character to \b; a character the matcher might know better (a
// surrogate, one unassigned here) counts as either, so nothing is skipped
// that could match.
bool maybe_boundary(const QString& t, qsizetype i);

// Ranges (first, last) of the places where a match may begin, ascending by
// first; they may meet or overlap.
using Windows = std::vector<std::pair<qsizetype, qsizetype>>;

// Where any of `words` stands in `text` (as written), ascending, each place once.
std::vector<qsizetype> places_of_any(QStringView text, std::initializer_list<QStringView> words);
// The matches of `re` left to right, as find_all gives them, when every match
// begins at one of `starts` (ascending): tried there only, not at each place
// of a long text (`re` compiled with Regex::StartLimit, which keeps the
// compiled matcher; an anchored match would leave it). Only for a pattern
// that never matches empty.
std::vector<util::RegexMatch> matches_at(const QString& text, const Regex& re, const std::vector<qsizetype>& starts);

// The matches of `re` left to right, as find_all gives them, when none can
// begin outside `windows`: the matcher is started only in them and gives up
// at each one's end (`re` compiled with Regex::StartLimit). Only for a
// pattern that never matches empty and holds no (*SKIP), whose jump past a
// stretch would not carry over from one window to the next.
std::vector<util::RegexMatch> matches_in(const QString& text, const Regex& re, const Windows& windows);
// The same matches handed to `use` one by one (as RegexMatch&&), none kept.
template<class Use> void for_each_match_in(const QString& text, const Regex& re, const Windows& windows, Use&& use)
{
    qsizetype pos = 0; // no later match begins before it
    for (std::size_t k = 0; k < windows.size();) {
        const qsizetype from = std::max(windows[k].first, pos);
        qsizetype last = windows[k].second;
        while (k + 1 < windows.size() && windows[k + 1].first <= last + 1)
            last = std::max(last, windows[++k].second);
        ++k;
        for (qsizetype at = from; at <= last;) {
            auto m = re.search_starting_by(text, at, last);
            if (!m)
                break;
            pos = at = m->end() > m->start() ? m->end() : m->start() + 1;
            use(std::move(*m));
        }
    }
}

using Check = bool (*)(const QString& value, const QString& text);
using StartCheck = bool (*)(const QString& text, qsizetype match_start);
using WindowsOf = Windows (*)(const Folded& text, bool ascii_digits);

struct Det {
    QString category;
    Compiled regex;
    // Extra acceptance test of (value, whole text); null for none.
    Check check = nullptr;
    MayMatch may_match = nullptr; // null: may match any text
    // Where its matches may begin in a text (whose digits are all ASCII, or
    // not); null: anywhere. The pattern is then compiled with StartLimit.
    WindowsOf windows = nullptr;
    // Extra acceptance test of where the whole match begins; null for none.
    StartCheck start_check = nullptr;
};

// The detectors by number: a detector's number is its rank among the
// others (a lower one wins an overlap of equal length) and its source
// "regex:<number>". Each kind of value adds its own; the numbers must run
// from 0 without a gap.
class DetectorTable {
public:
    Det& add(int number, const QString& category, const QString& pattern, bool ci, Check check = nullptr,
        WindowsOf windows = nullptr);
    // The detector added last, to set its may_match.
    Det& last() { return *last_; }
    std::vector<Det> in_order() &&;

private:
    std::map<int, Det> by_number_;
    Det* last_ = nullptr;
};

// Fragments. Functions, not objects: the patterns may first be built while
// another file's statics are initialised.
QString ND();
QString NDA();
QString LABEL_GAP();

// `pattern` tried only where `first` matches: the characters a match can
// begin with. The matcher's own start-up search cannot tell Cyrillic letters
// apart, so without it every letter of a text starts a full attempt
// (lookbehinds first); with it most are turned away by one class test.
QString led(const QString& first, const QString& pattern);

QString date_fragment();

// A lookahead after a line break inside a value: the next line is not blank
// and does not plainly begin something else (a list item, a label with its
// colon, or with `headings` a heading wholly in capitals).
QString next_line_goes_on(bool headings);

// The words of a list written with single spaces between them.
std::vector<QString> words_of(const char16_t* list);

// Index of the code point `count` code points before `pos` (or 0).
qsizetype code_points_before(const QString& text, qsizetype pos, int count);

// A number led by ND() and `N` digits begins a run of at least N digits; on
// a text with other digits than ASCII ones, anywhere.
template<int N> Windows digit_runs(const Folded& f, bool ascii_digits)
{
    if (!ascii_digits)
        return { { 0, f.text.size() } };
    Windows out;
    for (const auto& [at, length] : f.ascii_runs())
        if (length >= N)
            out.emplace_back(at, at);
    return out;
}

// Reads `text` line by line as a table's rows, rules passed over: calls
// `on_row(row)` with each row of cells and `on_break()` at each line that is
// no row, where the columns under a heading end.
template<class OnRow, class OnBreak> void for_each_table_row(const QString& text, OnRow&& on_row, OnBreak&& on_break)
{
    TableRow row;
    for (qsizetype line = 0; line < text.size(); line = row.next) {
        const TableRow::Kind read = read_row(text, line, row);
        if (read == TableRow::Rule)
            continue;
        if (read == TableRow::None)
            on_break();
        else
            on_row(row);
    }
}

// The same over the rows the folded text has read once (Folded::table_rows).
template<class OnRow, class OnBreak> void for_each_table_row(const Folded& f, OnRow&& on_row, OnBreak&& on_break)
{
    for (const TableRow& row : f.table_rows()) {
        if (row.kind == TableRow::Rule)
            continue;
        if (row.kind == TableRow::None)
            on_break();
        else
            on_row(row);
    }
}

// Calls `on_cell(a, b)` with each cell of the rows under a heading row, in
// the columns `heads(row)` names for it (the places of its heading cells,
// ascending; none for a row that heads nothing): down to a row of another
// kind or a line that is no row. Cells set apart by blanks are told only by
// their count, so only a row of the heading's count is read.
// `text` is the text or its Folded, whose rows are read once.
template<class Text, class Heads, class OnCell> void for_each_cell_under(const Text& text, Heads&& heads, OnCell&& on_cell)
{
    TableRow::Kind kind = TableRow::None; // of the heading in force
    std::size_t heading_cells = 0;
    std::vector<std::size_t> columns; // under the heading in force, ascending
    std::vector<qsizetype> starts; // where a heading set by blanks has its cells begin
    const auto cells_of = [&columns, &on_cell](const std::vector<std::pair<qsizetype, qsizetype>>& cells) {
        for (const std::size_t k : columns) {
            if (k >= cells.size())
                break;
            on_cell(cells[k].first, cells[k].second);
        }
    };
    for_each_table_row(
        text,
        [&](const TableRow& row) {
            std::vector<std::size_t> named = heads(row);
            if (!named.empty()) {
                columns = std::move(named);
                kind = row.kind;
                heading_cells = row.cells.size();
                starts.clear();
                if (kind == TableRow::Blanks) {
                    if constexpr (std::is_same_v<Text, QString>)
                        starts = cell_columns(text, row);
                    else
                        starts = cell_columns(text.text, row);
                }
            } else if (row.kind != kind) {
                columns.clear();
            } else if (kind != TableRow::Blanks || row.cells.size() == heading_cells) {
                cells_of(row.cells);
            } else if (row.cells.size() < heading_cells && starts.size() == heading_cells) {
                if constexpr (std::is_same_v<Text, QString>)
                    cells_of(cells_cut_at_columns(text, row, starts));
                else
                    cells_of(cells_cut_at_columns(text.text, row, starts));
            }
        },
        [&columns] { columns.clear(); });
}

// The first places of the cells of a table's rows that stand under a
// heading cell holding one of `heading`'s words (in the folded text): the
// rows are the lines below the heading's with its separator of cells («|»,
// a tab, or runs of two blanks and as many cells), down to the first line
// without one; rules between the rows are passed over. With `word_start`
// the heading's word begins a word of its cell («ИНН», not «длинный»).
Windows table_cells_under(const Folded& f, const WordSet& heading, bool word_start = false);

// The start of the paragraph holding `at` (after a blank line) in `text`, or
// `reach` characters before `at`.
qsizetype paragraph_start(const QString& text, qsizetype at, qsizetype reach);

// Whether the paper's word at `at` is no word of a quoted name that closes
// after it on its line, a firm's («ООО «Диплом», 644043, г. Омск …», «АО «СК
// «Ока-Полис», 390011, …», «ООО «Полис Гарант», …»): a label there names no
// paper, and the postcode after it is no number.
bool no_quoted_names_word(const QString& text, qsizetype at);

// The stems of an animal's words, blank-separated: a paper or a birth date
// named after one is the animal's («паспорт собаки», «дата рождения
// лошади»).
inline constexpr char16_t kAnimalStems[] = u"животн питомц собак кошк лошад щенк котенк котёнк";

// The same stems as a pattern's alternation, no group around them.
QString animal_stems_alternation();

// The detectors of each kind, with their numbers.
void add_contact_detectors(DetectorTable& t);
void add_requisite_detectors(DetectorTable& t);
void add_document_detectors(DetectorTable& t);
void add_name_detectors(DetectorTable& t);

// What is found apart from the table, by kind.
// A web address loses the punctuation that closes the sentence around it.
qsizetype site_trim(const QString& text, qsizetype s, qsizetype e);
const Compiled& bik_find_re();
// Accepted by a BIK of the text against which it validates, else by an
// account word within the 40 characters before it; a bank's correspondent
// account (301…), the treasury's and a budget code, never. A number of
// other than twenty digits, a personal account found after its own label,
// always.
bool account_ok(const QString& value, const QString& text, qsizetype start, const BikKeys& biks);
// The treasury's INN, KPP and BIK, and its body's, in the requisites for a
// payment into the budget, taken out of `out`: they are no one's.
void drop_treasury_requisites(const Folded& text, std::vector<Span>& out);
// The post's own INN, KPP and OGRN on its till receipt (its name in the
// lines above with no party's word or other INN between, a receipt's word
// in the block), taken out of `out`: the post's details on its receipt are
// no one's.
void drop_post_receipt_requisites(const Folded& text, std::vector<Span>& out);
// The requisites a label or a table's heading names, found apart from the
// table: a gun's, an outboard motor's and a boat hull's serial after its
// label or in a guns' table (VIN's kind), a foreign bank's account after an
// account's word and an IBAN, and a small craft's registration number in a
// text about small craft (a plate).
void add_requisite_values(const QString& text, const Folded& folded, bool ascii, std::vector<Span>& out);
const Compiled& case_no_re();
// What the nearest label before a bare number at `at` says it is: within 60
// characters on its line, or on the line above when the number opens its own.
enum class NumberLabel { None, Snils, Requisite, Phone, Other };
NumberLabel label_before(const Folded& f, qsizetype at);
// Where the runs of ten digits beginning with 9 that are mobile numbers
// begin, ascending: after a phone word, or in a list with another phone.
std::vector<qsizetype> bare_mobiles(const Folded& f, bool ascii_digits);
// A phone's extension written after it («доб. 214», «доп. 12», «вн. 3051»,
// «ext. 27») is part of it: each phone of `out` reaches over it. A local
// number listed right after a phone is a phone too.
void add_phone_extensions(const QString& text, const Folded& folded, std::vector<Span>& out);
const Regex& org_re();
// The matches of org_re along `text`, as its search from the start finds them.
std::vector<util::RegexMatch> org_matches(const QString& text);
// Where org_re's match begins as a value: at the quoted name after a
// bar's form («коллегия адвокатов «…»») or a label of a firm's name
// («Наименование организации: «…»»), at its start otherwise.
qsizetype org_start(const QString& text, const util::RegexMatch& m);
// Whether org_re's match at [start, end) is a firm: «ПК «…»» only with a
// cooperative's word near, being as often a software package.
bool org_is_firm(const QString& text, qsizetype start, qsizetype end);
// Organisations named without quotes: an advocates' office by its number or
// district, a trade union's branch by its union's abbreviation; and the
// abbreviation in brackets after an organisation found («(СРО ААС)»), from
// `first` of `out` on.
void add_unquoted_orgs(const QString& text, std::size_t first, std::vector<Span>& out);
// What the documents' values found in `out` bring with them: more numbers
// of one paper listed after its first; the issuing office and date after
// each passport number, as one value of their own, and none after a
// passport's shape on another document's number; and the values a label
// names in a table's cell or before a form's colon, in the cells after it on
// its row or under it in its column: a surname, given name or patronymic
// each in a cell of its own («| Фамилия | КОТОВ |»), a birth date, a
// certificate of a stay's registration, and a passport's issuing office
// (its name going on into the rows below), date of issue and division code
// beside a passport's row.
void add_document_values(const QString& text, const Folded& folded, bool ascii, std::vector<Span>& out);
// A professional's register numbers, certificates and liability policy, a
// passenger's ticket, an animal's veterinary passport and microchip.
void add_professional_papers(const QString& text, const Folded& folded, bool ascii, std::vector<Span>& out);
// A number's series in Armenian capitals or Georgian letters before it, added to it.
void add_foreign_letter_series(const QString& text, std::vector<Span>& out);
// Numbers the registers' words the function above tests: called while the detectors are built.
void number_register_words();
// Postal addresses: in the ordinary form, wholly in capitals, and abroad in
// Latin letters after the words that announce an address.
void add_addresses(const QString& text, const Folded& folded, bool ascii, std::vector<Span>& out);
// An address written field by field, each part after its own label on a
// form's line or in a table's row, two parts or more together, one of them
// below a city: each part's value an address.
void add_address_fields(const QString& text, const Folded& folded, std::vector<Span>& out);
// A postcode alone in a table's cell beside its address's cell; the addresses
// are those in `out` from `first_found`.
void add_column_postcodes(
    const QString& text, const Folded& folded, bool ascii, std::size_t first_found, std::vector<Span>& out);
// The years of birth of a list before one plural phrase («2016 и 2019
// годов рождения», «2012, 2015 гг. р.»), each a birth date; and the year of
// «родился в 1965 году» after a surname its initials stand before.
void add_birth_years(const QString& text, const Folded& folded, std::vector<Span>& out);
// An OGRN, an OGRNIP or an INN spelt digit by digit with blanks between,
// after its label on its line or the line under it, its check digit right.
void add_spelt_numbers(const QString& text, std::vector<Span>& out);

} // namespace verdolina::anon::detect
