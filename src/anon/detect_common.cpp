#include "anon/detect_common.h"

#include "util/text.h"

#include <QStringList>
#include <algorithm>
#include <array>

namespace verdolina::anon::detect {

std::vector<QString>& folded_words()
{
    static std::vector<QString> words;
    return words;
}

std::vector<QString>& text_words()
{
    static std::vector<QString> words;
    return words;
}

int number_of(std::vector<QString>& words, const QString& word)
{
    const auto it = std::find(words.begin(), words.end(), word);
    if (it != words.end())
        return static_cast<int>(it - words.begin());
    words.push_back(word);
    return static_cast<int>(words.size() - 1);
}

namespace {

// The gates of each word by its number, a bit for each, of the folded text
// and of the text as written, and how many gates there are.
struct Gates {
    std::vector<std::uint64_t> of_word;
    int count = 0;
};

Gates& gates(bool written)
{
    static Gates folded, as_written;
    return written ? as_written : folded;
}

} // namespace

int word_gate(std::initializer_list<const char16_t*> words, bool written)
{
    Gates& g = gates(written);
    if (g.count == 64)
        throw std::logic_error("too many word gates");
    for (const char16_t* x : words) {
        const auto id
            = static_cast<std::size_t>(number_of(written ? text_words() : folded_words(), QString::fromUtf16(x)));
        g.of_word.resize(std::max(g.of_word.size(), id + 1), 0);
        g.of_word[id] |= std::uint64_t { 1 } << g.count;
    }
    return g.count++;
}

// The words of the detectors' tests and the starting words, both read in
// the folded text of every text: read in one reading of it.
void Folded::read_words() const
{
    detectors(); // every word numbered
    static const WordGroups all(start_word_groups(), folded_words());
    present.emplace();
    group_places_.emplace_back(&start_words(), all.found_in(folded, *present, listed));
}

// And the text as written for its words and the address readers' own.
void Folded::read_written_words() const
{
    detectors();
    static const WordGroups all(written_address_word_groups(), text_words());
    present_written.emplace();
    group_places_.emplace_back(&written_start_words(), all.found_in(text, *present_written, listed_written));
}

const WordGroups& written_start_words()
{
    static const WordGroups words(written_address_word_groups());
    return words;
}

void Folded::open_gates(bool written) const
{
    if (written ? !present_written : !present)
        written ? read_written_words() : read_words();
    const std::vector<std::uint64_t>& of_word = gates(written).of_word;
    // Only the words the text holds are asked about, not every word that
    // opens a gate: a sentence analysed alone holds a few of them.
    std::uint64_t open = 0;
    for (const std::size_t id : written ? listed_written : listed)
        if (id < of_word.size())
            open |= of_word[id];
    (written ? open_written : open_folded) = open;
}

MayMatch any_written(std::initializer_list<const char16_t*> words)
{
    return [gate = word_gate(words, true)](const Folded& f) { return f.gate(gate, true); };
}

MayMatch digit_run(int n)
{
    return [n](const Folded& f) { return f.digits(n); };
}

MayMatch any_word(std::initializer_list<const char16_t*> words)
{
    return [gate = word_gate(words, false)](const Folded& f) { return f.gate(gate, false); };
}

bool maybe_boundary(const QString& t, qsizetype i)
{
    if (i < 0 || i >= t.size())
        return true;
    const QChar c = t.at(i);
    if (c.isSurrogate() || c.category() == QChar::Other_NotAssigned)
        return true;
    return !(c.isLetterOrNumber() || c == u'_');
}

std::vector<qsizetype> places_of_any(QStringView text, std::initializer_list<QStringView> words)
{
    std::vector<qsizetype> out;
    for (const QStringView w : words)
        for (qsizetype at = util::find_text(text, w); at >= 0; at = util::find_text(text, w, at + 1))
            out.push_back(at);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<util::RegexMatch> matches_at(const QString& text, const Regex& re, const std::vector<qsizetype>& starts)
{
    std::vector<util::RegexMatch> out;
    qsizetype pos = 0; // no later match begins before it
    for (const qsizetype at : starts) {
        if (at < pos)
            continue;
        if (auto m = re.search_starting_by(text, at, at)) {
            pos = m->end();
            out.push_back(std::move(*m));
        }
    }
    return out;
}

std::vector<util::RegexMatch> matches_in(const QString& text, const Regex& re, const Windows& windows)
{
    std::vector<util::RegexMatch> out;
    for_each_match_in(text, re, windows, [&out](util::RegexMatch&& m) { out.push_back(std::move(m)); });
    return out;
}

QString ND()
{
    return QStringLiteral(R"((?<!\d))");
}

QString NDA()
{
    return QStringLiteral(R"((?!\d))");
}

QString LABEL_GAP()
{
    // A colon, a dash or a table's bar after a label, «№» after them.
    return QStringLiteral(R"((?>\s*[:|—–\-]?\s*№?\s*))");
}

QString led(const QString& first, const QString& pattern)
{
    return QStringLiteral("(?=") + first + QStringLiteral(")(?:") + pattern + u')';
}

QString date_fragment()
{
    const QString months
        = QStringLiteral("(?:января|февраля|марта|апреля|мая|июня|июля|августа|сентября|октября|ноября|декабря)");
    // «г» only as a word of its own: «2010 гражданин» keeps its «г».
    return QStringLiteral(R"((?:\d{1,2}\.\d{1,2}\.\d{2,4}|\d{1,2}\s{1,8})") + months
        + QStringLiteral(R"(\s{1,8}\d{4}(?:\s{0,8}г(?:ода|\.|(?![\wА-Яа-яЁё])))?))");
}

std::vector<QString> words_of(const char16_t* list)
{
    std::vector<QString> out;
    for (const QString& w : QString::fromUtf16(list).split(u' ', Qt::SkipEmptyParts))
        out.push_back(w);
    return out;
}

qsizetype code_points_before(const QString& text, qsizetype pos, int count)
{
    while (pos > 0 && count-- > 0) {
        --pos;
        if (pos > 0 && text.at(pos).isLowSurrogate() && text.at(pos - 1).isHighSurrogate())
            --pos;
    }
    return pos;
}

Det& DetectorTable::add(
    int number, const QString& category, const QString& pattern, bool ci, Check check, WindowsOf windows)
{
    const auto [it, added] = by_number_.try_emplace(number,
        Det { category, Compiled(pattern, ci, windows ? Regex::StartLimit : Regex::None), check, nullptr, windows });
    if (!added)
        throw std::logic_error("two detectors with one number");
    return *(last_ = &it->second);
}

std::vector<Det> DetectorTable::in_order() &&
{
    std::vector<Det> out;
    for (auto& [number, det] : by_number_) {
        if (number != static_cast<int>(out.size()))
            throw std::logic_error("a gap in the detectors' numbers");
        out.push_back(std::move(det));
    }
    return out;
}

const WordGroups& start_words()
{
    static const WordGroups words(start_word_groups());
    return words;
}

const std::vector<std::vector<QString>>& start_word_groups()
{
    static const std::vector<std::vector<QString>> words = [] {
        std::vector<std::vector<QString>> groups = paper_word_groups();
        for (auto& g : requisite_word_groups())
            groups.push_back(std::move(g));
        for (auto& g : professional_word_groups())
            groups.push_back(std::move(g));
        groups.push_back(village_kind_words());
        for (const QStringView w : place_words())
            groups.push_back({ w.toString() });
        groups.push_back(address_field_words());
        groups.push_back(residential_complex_words());
        groups.push_back(country_words());
        for (auto& g : foreign_address_word_groups())
            groups.push_back(std::move(g));
        for (auto& g : birth_label_word_groups())
            groups.push_back(std::move(g));
        for (auto& g : value_label_word_groups())
            groups.push_back(std::move(g));
        return groups;
    }();
    return words;
}

const std::vector<QStringView>& place_words()
{
    static const std::vector<QStringView> words = [] {
        std::vector<QStringView> out;
        for (const std::u16string_view w : kPlaceWords)
            out.emplace_back(w.data(), static_cast<qsizetype>(w.size()));
        return out;
    }();
    return words;
}

int place_word_index(QStringView word)
{
    // By the first letter and the length: a short text is asked for a shared
    // word many times, and of a letter's words hardly two are of one length.
    // Each word's characters held with it and compared here: the readers ask
    // millions of times, and a call to compare costs more than the words.
    struct Word {
        const char16_t* chars;
        qsizetype size;
        int k;
    };
    constexpr qsizetype kLengths = 16;
    const auto slot = [](char16_t first, qsizetype size) {
        return static_cast<std::size_t>((first & 63) * kLengths + (size & (kLengths - 1)));
    };
    static const std::array<std::vector<Word>, 64 * kLengths> by_letter = [&slot] {
        std::array<std::vector<Word>, 64 * kLengths> out;
        const std::vector<QStringView>& words = place_words();
        for (std::size_t k = 0; k < words.size(); ++k)
            out[slot(words[k].front().unicode(), words[k].size())].push_back(
                Word { words[k].utf16(), words[k].size(), static_cast<int>(k) });
        return out;
    }();
    if (word.isEmpty())
        return -1;
    const char16_t* const w = word.utf16();
    for (const Word& c : by_letter[slot(w[0], word.size())]) {
        if (c.size != word.size())
            continue;
        // A reader names its word by the same literal as the list, which the
        // build keeps once: told by its address, with no letter compared.
        if (c.chars == w)
            return c.k;
        qsizetype i = 0;
        while (i < c.size && c.chars[i] == w[i])
            ++i;
        if (i == c.size)
            return c.k;
    }
    return -1;
}

std::size_t place_groups_base()
{
    static const std::size_t base = village_group() + 1;
    return base;
}

std::size_t address_field_group()
{
    static const std::size_t group = place_groups_base() + place_words().size();
    return group;
}

std::size_t residential_group()
{
    static const std::size_t group = address_field_group() + 1;
    return group;
}

std::size_t country_group()
{
    static const std::size_t group = residential_group() + 1;
    return group;
}

std::size_t foreign_address_groups_base()
{
    static const std::size_t base = country_group() + 1;
    return base;
}

std::size_t birth_label_groups_base()
{
    static const std::size_t base = foreign_address_groups_base() + foreign_address_word_groups().size();
    return base;
}

std::size_t value_label_groups_base()
{
    static const std::size_t base = birth_label_groups_base() + birth_label_word_groups().size();
    return base;
}

std::size_t requisite_groups_base()
{
    static const std::size_t base = paper_word_groups().size();
    return base;
}

std::size_t professional_groups_base()
{
    static const std::size_t base = requisite_groups_base() + requisite_word_groups().size();
    return base;
}

std::size_t village_group()
{
    static const std::size_t group = professional_groups_base() + professional_word_groups().size();
    return group;
}

namespace {

// Whether a firm's or a body's word stands before the quoted name that
// opens at `open`: a legal form in capitals («ООО», «АО «СК») or a body's
// word («компания», «банк»).
bool firm_before_quote(const QString& text, qsizetype open)
{
    qsizetype e = open;
    while (e > 0 && (text.at(e - 1) == u' ' || text.at(e - 1) == QChar(0xa0)))
        --e;
    qsizetype b = e;
    while (b > 0 && e - b < 20 && text.at(b - 1).isLetter())
        --b;
    if (b == e)
        return false;
    const QStringView word = QStringView(text).mid(b, e - b);
    if (word.size() >= 2 && word.size() <= 6 && std::all_of(word.begin(), word.end(), [](QChar c) { return c.isUpper(); }))
        return true;
    static const std::array<QStringView, 10> bodies { u"компани", u"обществ", u"фирм", u"банк", u"организаци",
        u"предприяти", u"учреждени", u"фонд", u"агентств", u"центр" };
    const QString lower = word.toString().toLower();
    return std::any_of(bodies.begin(), bodies.end(), [&lower](QStringView s) { return lower.startsWith(s); });
}

// Whether a firm's requisites follow the quoted name that closes before
// `after`: its postcode, its ИНН or its town.
bool requisites_after_quote(const QString& text, qsizetype after)
{
    qsizetype i = after;
    while (i < text.size() && i - after < 8
        && (text.at(i) == u'»' || text.at(i) == u'”' || text.at(i) == u',' || text.at(i) == u' '
            || text.at(i) == QChar(0xa0)))
        ++i;
    qsizetype d = i;
    while (d < text.size() && d - i < 7 && text.at(d).isDigit())
        ++d;
    if (d - i == 6 && (d == text.size() || !text.at(d).isDigit()))
        return true;
    const QStringView rest = QStringView(text).mid(i, 3);
    return rest.startsWith(u"ИНН") || rest.startsWith(u"г.") || rest.startsWith(u"ул.");
}

} // namespace

QString animal_stems_alternation()
{
    return QStringView(kAnimalStems).toString().replace(u' ', u'|');
}

bool no_quoted_names_word(const QString& text, qsizetype at)
{
    constexpr qsizetype kReach = 40; // longer than a quoted name's last words
    for (qsizetype i = at; i < text.size() && i - at < kReach; ++i) {
        const QChar c = text.at(i);
        if (c == u'»' || c == u'”') {
            // A paper's own name in quotes («Социальная карта» № …) is its
            // label; a firm's is not.
            const qsizetype open = find_back_within(text, c == u'»' ? QChar(u'«') : QChar(u'“'), at, kReach);
            return open >= 0 && !firm_before_quote(text, open) && !requisites_after_quote(text, i);
        }
        if (!c.isLetter() && c != u'-' && c != u' ' && c != QChar(0xa0))
            return true;
    }
    return true;
}

} // namespace verdolina::anon::detect
