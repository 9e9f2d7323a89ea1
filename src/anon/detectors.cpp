#include "anon/detectors.h"

#include "anon/regex_dialect.h"
#include "anon/spans.h"
#include "anon/validators.h"
#include "util/text.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>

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
// position. Four bounds do change what very long runs give, and only there:
// a web host has at most 128 labels (a host name has at most 127); a street
// name written ahead of its type word begins with a word of at most 60
// characters (of a longer run only its last 60 can begin the name); at
// most six regions or districts precede the settlement of an address; and an
// address begins at most 500 characters before its first street or house
// word (address_windows).

namespace verdolina::anon {

namespace {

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
        : words_(std::move(words))
        , slot_(0x10000, 0)
    {
        std::vector<std::pair<char16_t, std::size_t>> by_first;
        for (std::size_t i = 0; i < words_.size(); ++i)
            by_first.emplace_back(words_[i].front().unicode(), i);
        std::sort(by_first.begin(), by_first.end());
        ranges_.emplace_back(0, 0); // slot 0: no word begins so
        for (std::size_t k = 0; k < by_first.size(); ++k) {
            if (k == 0 || by_first[k].first != by_first[k - 1].first) {
                if (ranges_.size() > 0xFF)
                    throw std::logic_error("too many first letters for a word set");
                slot_[by_first[k].first] = static_cast<std::uint8_t>(ranges_.size());
                ranges_.emplace_back(order_.size(), order_.size());
            }
            order_.push_back(by_first[k].second);
            ++ranges_.back().second;
        }
    }
    // found[i]: words[i] occurs in the text.
    std::vector<char> in(QStringView text) const
    {
        std::vector<char> found(words_.size(), 0);
        std::size_t left = words_.size();
        scan(text, [&](std::size_t word, const char16_t*) {
            if (!found[word]) {
                found[word] = 1;
                --left;
            }
            return left == 0;
        });
        return found;
    }
    // Where any of the words begins, ascending, each place once.
    std::vector<qsizetype> starts_in(QStringView text) const
    {
        std::vector<qsizetype> out;
        const char16_t* p = text.utf16();
        scan(text, [&out, p](std::size_t, const char16_t* at) {
            if (out.empty() || out.back() != at - p)
                out.push_back(at - p);
            return false;
        });
        return out;
    }
    // Whether any of the words occurs in the text.
    bool any_in(QStringView text) const
    {
        bool any = false;
        scan(text, [&any](std::size_t, const char16_t*) { return any = true; });
        return any;
    }

private:
    // Calls `hit` with each word found and its place, until it returns true.
    template<typename Hit> void scan(QStringView text, Hit hit) const
    {
        const char16_t* p = text.utf16();
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const std::uint8_t slot = slot_[p[i]];
            if (slot == 0)
                continue;
            const auto [from, to] = ranges_[slot];
            for (std::size_t k = from; k < to; ++k) {
                const QString& w = words_[order_[k]];
                if (w.size() <= n - i && QStringView(p + i, w.size()) == w && hit(order_[k], p + i))
                    return;
            }
        }
    }

    std::vector<QString> words_; // none empty, none twice, fewer than 255 first letters
    std::vector<std::uint8_t> slot_; // by a word's first character: its range, 0 for none
    std::vector<std::pair<std::size_t, std::size_t>> ranges_; // in order_
    std::vector<std::size_t> order_; // the words by first character
};

// The words the detectors' tests below look for, in the folded text and in
// the text as written, numbered by number_of while the detectors are built.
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

// The word's place in `words`, where it is added the first time.
int number_of(std::vector<QString>& words, const QString& word)
{
    const auto it = std::find(words.begin(), words.end(), word);
    if (it != words.end())
        return static_cast<int>(it - words.begin());
    words.push_back(word);
    return static_cast<int>(words.size() - 1);
}

const std::vector<struct Det>& detectors();

// The text with every character case-folded, offsets kept: a caseless
// pattern can match a word only where the folded text holds the folded word.
struct Folded {
    const QString& text;
    QString folded;
    explicit Folded(const QString& t)
        : text(t)
        , folded(t.size(), Qt::Uninitialized)
    {
        const QChar* in = t.constData();
        QChar* out = folded.data();
        for (qsizetype i = 0; i < t.size(); ++i)
            out[i] = in[i].toCaseFolded();
    }
    // Whether the folded text holds the word numbered `id` in folded_words.
    bool has(int id) const
    {
        if (!present) {
            detectors(); // every word numbered
            static const WordSet all(folded_words());
            present = all.in(folded);
        }
        return (*present)[static_cast<std::size_t>(id)] != 0;
    }
    // Whether the text as written holds the word numbered `id` in text_words.
    bool written(int id) const
    {
        if (!present_written) {
            detectors();
            static const WordSet all(text_words());
            present_written = all.in(text);
        }
        return (*present_written)[static_cast<std::size_t>(id)] != 0;
    }
    // Whether the text holds a run of `n` decimal digits; a surrogate counts
    // as one, since a digit outside the basic plane is one to the matcher.
    bool digits(int n) const
    {
        if (!longest_run) {
            int run = 0;
            longest_run = 0;
            for (const QChar c : text) {
                run = (c.isDigit() || c.isSurrogate()) ? run + 1 : 0;
                longest_run = std::max(*longest_run, run);
            }
        }
        return *longest_run >= n;
    }

    // The runs of ASCII digits of the text, as (start, length).
    const std::vector<std::pair<qsizetype, qsizetype>>& ascii_runs() const
    {
        if (!runs) {
            runs.emplace();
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

private:
    mutable std::optional<std::vector<char>> present;
    mutable std::optional<std::vector<char>> present_written;
    mutable std::optional<int> longest_run;
    mutable std::optional<std::vector<std::pair<qsizetype, qsizetype>>> runs;
};

// Whether a caseless detector can match at all: false only when no word
// without which it cannot match is in the text. Scanning every letter of a
// long Cyrillic text costs a caseless pattern as much as the rest of its
// work; a word search is far cheaper.
using MayMatch = std::function<bool(const Folded&)>;

// A detector of a label written in capitals, or of a literal sign: the
// text must hold one of them as written.
MayMatch any_written(std::initializer_list<const char16_t*> words)
{
    std::vector<int> ids;
    for (const char16_t* x : words)
        ids.push_back(number_of(text_words(), QString::fromUtf16(x)));
    return
        [ids](const Folded& f) { return std::any_of(ids.begin(), ids.end(), [&](int id) { return f.written(id); }); };
}

// A detector of a number of at least `n` digits in a row.
MayMatch digit_run(int n)
{
    return [n](const Folded& f) { return f.digits(n); };
}

MayMatch any_word(std::initializer_list<const char16_t*> words)
{
    std::vector<int> ids;
    for (const char16_t* x : words)
        ids.push_back(number_of(folded_words(), QString::fromUtf16(x)));
    return [ids](const Folded& f) { return std::any_of(ids.begin(), ids.end(), [&](int id) { return f.has(id); }); };
}

// A word character to \b; a character the matcher might know better (a
// surrogate, one unassigned here) counts as either, so nothing is skipped
// that could match.
bool maybe_boundary(const QString& t, qsizetype i)
{
    if (i < 0 || i >= t.size())
        return true;
    const QChar c = t.at(i);
    if (c.isSurrogate() || c.category() == QChar::Other_NotAssigned)
        return true;
    return !(c.isLetterOrNumber() || c == u'_');
}

// Ranges (first, last) of the places where a match may begin, ascending by
// first; they may meet or overlap.
using Windows = std::vector<std::pair<qsizetype, qsizetype>>;

// The matches of `re` left to right, as find_all gives them, when none can
// begin outside `windows`: the matcher is started only in them and gives up
// at each one's end (`re` compiled with Regex::StartLimit). Only for a
// pattern that never matches empty and holds no (*SKIP), whose jump past a
// stretch would not carry over from one window to the next.
std::vector<util::RegexMatch> matches_in(const QString& text, const Regex& re, const Windows& windows)
{
    std::vector<util::RegexMatch> out;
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
            out.push_back(std::move(*m));
        }
    }
    return out;
}

struct Det {
    QString category;
    Compiled regex;
    // Extra acceptance test of (value, whole text); null for none.
    bool (*check)(const QString& value, const QString& text) = nullptr;
    MayMatch may_match = nullptr; // null: may match any text
    // Where its matches may begin in a text (whose digits are all ASCII, or
    // not); null: anywhere. The pattern is then compiled with StartLimit.
    Windows (*windows)(const Folded& text, bool ascii_digits) = nullptr;
};

// Fragments. Functions, not objects: the patterns may first be built while
// another file's statics are initialised.
QString ND()
{
    return QStringLiteral(R"((?<!\d))");
}
QString NDA()
{
    return QStringLiteral(R"((?!\d))");
}
// Separators between a label and its number: never digits, so never given back.
QString LABEL_GAP()
{
    return QStringLiteral(R"((?>\s*:?\s*№?\s*))");
}

// `pattern` tried only where `first` matches: the characters a match can
// begin with. The matcher's own start-up search cannot tell Cyrillic letters
// apart, so without it every letter of a text starts a full attempt
// (lookbehinds first); with it most are turned away by one class test.
QString led(const QString& first, const QString& pattern)
{
    return QStringLiteral("(?=") + first + QStringLiteral(")(?:") + pattern + u')';
}

QString date_fragment()
{
    const QString months
        = QStringLiteral("(?:января|февраля|марта|апреля|мая|июня|июля|августа|сентября|октября|ноября|декабря)");
    return QStringLiteral(R"((?:\d{1,2}\.\d{1,2}\.\d{2,4}|\d{1,2}\s+)") + months
        + QStringLiteral(R"(\s+\d{4}(?:\s*г(?:ода|\.)?)?))");
}

bool is_allowed_site(const QString& value);

QString other_documents()
{
    // The words of the document; stems end in \w*+ and a run of them is
    // skipped whole when no number follows.
    // A work patent, not one for an invention, a utility model or a design.
    const QString words
        = QStringLiteral(R"((?:бланк\w*+|свидетельств\w*+|СТС|ПТС|ЭПТС|трудов\w*+\s+книжк\w*+|военн\w*+\s+билет\w*+|)"
                         R"(вид\w*+\s+на\s+жительство|ВНЖ|РВП|разрешени\w*+\s+на\s+временное\s+проживание|полис\w*+|)"
                         R"(полис\w*+\s+обязательн\w*+\s+медицинск\w*+\s+страховани\w*+|)"
                         R"(паспорт\w*+\s+транспортн\w*+\s+средств\w*+|ОМС|)"
                         R"(патент\w*+(?!\s+на\s+(?:изобретени|полезн|промышленн))|)"
                         R"(удостоверени\w*+\s+(?:личности|беженца|ветерана|инвалида|многодетн\w*+)|)"
                         // The documents of a migrant's stay, a patient's records and leave.
                         R"(миграционн\w*+\s+карт\w*+|лист\w*+\s+нетрудоспособност\w*+|ЭЛН|)"
                         R"((?:медицинск|амбулаторн)\w*+\s+карт\w*+|истори\w*+\s+болезни))");
    // The number, letter case kept: a series of Roman numerals and two
    // capitals («I-СТ № 123456»), two digits and two capitals («77 АВ
    // 1234567», «77 УН 123456»), capitals with an optional Roman part
    // («ТК-IV № 1234567», «АВ № 1234567», «ХХХ 0123456789»), two digits
    // and a number («82 № 1234567»), or a long number alone, also in groups
    // of four (ОМС, ЭПТС); a series of four digits before the number (a
    // migration card, a temporary residence); after «№» any number of five
    // digits or more (a patient's card), and a record's number with its
    // year after «/» («4817/25»).
    const QString number = QStringLiteral(
        R"((?-i:(?<![\wА-Яа-яЁё])(?:[IVXLCІХ]{1,4}-[А-ЯЁ]{2}|\d{2}[\s\-]?[А-ЯЁA-Z]{2}|[А-ЯЁA-Z]{2,3}(?:-[IVXLCІХ]{1,4})?)"
        R"(|\d{4}|\d{2})\s?№?\s?\d{6,10}|(?<!\d)\d{9,16}|(?<!\d)\d{4}(?:[ \-]\d{4}){3}|(?<!\d)\d{1,6}/\d{2,4})"
        R"(|(?<=№|№\s)\d{5,16}))");
    return QStringLiteral("(?:") + words + QStringLiteral(R"([^\d\n]{0,40}?(?P<v>)") + number + u')' + NDA()
        + QStringLiteral(R"(|(?:бланк|свидетельств|трудов|военн|полис|удостоверени|вид|патент)\w*+(*SKIP)(*F)))");
}

bool site_check(const QString& value, const QString&)
{
    return !is_allowed_site(value);
}
bool snils_check(const QString& value, const QString&)
{
    return snils_valid(value);
}
bool luhn_check(const QString& value, const QString&)
{
    return luhn_valid(value);
}
bool ogrn_check(const QString& value, const QString&)
{
    return ogrn_valid(value);
}
bool inn_check(const QString& value, const QString&)
{
    return inn_valid(value);
}
// E.164 allows 15 digits with the country code; fewer than 10 are rare
// outside a few small states and would take sums and references.
bool international_phone_check(const QString& value, const QString&)
{
    const qsizetype digits = std::count_if(value.begin(), value.end(), [](QChar c) { return c.isDigit(); });
    return digits >= 10 && digits <= 15;
}

// The words of a list written with single spaces between them.
std::vector<QString> words_of(const char16_t* list)
{
    std::vector<QString> out;
    for (const QString& w : QString::fromUtf16(list).split(u' ', Qt::SkipEmptyParts))
        out.push_back(w);
    return out;
}

// A plate begins one or two characters before a digit («А 123 ВС 77»,
// «а123вс77»), or at the «г» of its label («г/н», «гос. номер»): the led
// test of its pattern.
Windows plate_windows(const Folded& f, bool ascii_digits)
{
    const QString& text = f.text;
    Windows out;
    for (qsizetype i = text.indexOf(u'г'); i >= 0; i = text.indexOf(u'г', i + 1))
        out.emplace_back(i, i);
    for (qsizetype i = text.indexOf(u'Г'); i >= 0; i = text.indexOf(u'Г', i + 1))
        out.emplace_back(i, i);
    if (ascii_digits)
        for (const auto& [at, length] : f.ascii_runs())
            out.emplace_back(std::max<qsizetype>(0, at - 2), at + length - 2);
    else
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text.at(i).isDigit() || text.at(i).isSurrogate())
                out.emplace_back(std::max<qsizetype>(0, i - 2), i - 1);
    std::sort(out.begin(), out.end());
    return out;
}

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

// Detector 13 finds a number led by ND() and two digits. Its other branch
// only ever skips, from one of its words over a stretch of word characters,
// blanks and «№»: the whole of such a stretch is one window, so that the
// skip past it carries over as in a scan of the whole text.
Windows passport_number_windows(const Folded& f, bool ascii_digits)
{
    if (!ascii_digits)
        return { { 0, f.text.size() } };
    Windows out = digit_runs<2>(f, true);
    static const WordSet words(words_of(u"дел производств материал проверк кусп обращени"));
    const QString& t = f.text;
    for (const qsizetype at : words.starts_in(f.folded)) {
        qsizetype end = at;
        while (end < t.size()
            && (t.at(end).isLetterOrNumber() || t.at(end).isMark() || t.at(end).isSpace() || t.at(end).isSurrogate()
                || t.at(end) == u'_' || t.at(end).category() == QChar::Punctuation_Connector || t.at(end) == u'№'
                || (t.at(end).unicode() >= 0x1c && t.at(end).unicode() <= 0x1f)))
            ++end;
        out.emplace_back(at, end);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A birth date's label begins with one of these words, in any letter case.
Windows birth_label_windows(const Folded& f, bool)
{
    static const WordSet words(words_of(u"дата место д. родил год"));
    Windows out;
    for (const qsizetype at : words.starts_in(f.folded))
        out.emplace_back(at, at);
    return out;
}

std::vector<Det> build_detectors()
{
    const QString plate = QStringLiteral("[АВЕКМНОРСТУХABEKMHOPCTYX]");
    const QString date = date_fragment();
    std::vector<Det> d;
    auto add = [&](const QString& category, const QString& pattern, bool ci,
                   bool (*check)(const QString&, const QString&) = nullptr,
                   Windows(*windows)(const Folded&, bool) = nullptr) {
        d.push_back(Det {
            category, Compiled(pattern, ci, windows ? Regex::StartLimit : Regex::None), check, nullptr, windows });
    };
    // 0
    add(EMAIL,
        QStringLiteral(R"([A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-zА-Яа-я]{2,}|[A-Za-z0-9._%+\-]++(*SKIP)(*F))"),
        false);
    d.back().may_match = any_written({ u"@" });
    // 1: no skip past a first label ending in http, https or www, inside which
    // a later start could open the other two forms.
    add(SITE,
        led(QStringLiteral("[a-z0-9]"),
            QStringLiteral(
                R"((?:https?://[^\s<>"«»]+|www\.[^\s<>"«»]+|(?<![@\w.])[a-z0-9][a-z0-9\-]*)"
                R"((?:\.[a-z0-9\-]+){0,126}\.(?:ru|рф|com|net|org|su|info|biz|рус|online|site|pro|io))"
                R"((?![\w])(?:/[^\s<>"«»]*)?|(?<![@\w.])[a-z0-9][a-z0-9\-]*+(?<!http|https|www)(*SKIP)(*F)))")),
        true, site_check);
    // 2
    add(CADASTRE, ND() + QStringLiteral(R"(\d{2}:\d{2}:\d{6,7}:\d{1,6})") + NDA(), false);
    d.back().may_match = any_written({ u":" });
    // 3
    // Groups joined by hyphens or by single spaces: «112-233-445 95», «112 233 445 95»;
    // or the eleven digits written together, taken only by their check number.
    add(SNILS, ND() + QStringLiteral(R"((?:\d{3}(?:-\d{3}-\d{3}| \d{3} \d{3})[\s\-]\d{2}|\d{11}))") + NDA(), false,
        snils_check, digit_runs<3>);
    // 4
    add(SNILS,
        QStringLiteral("(?=с)СНИЛС") + LABEL_GAP() + QStringLiteral(R"((?P<v>\d{3}[\- ]?\d{3}[\- ]?\d{3}[\s\-]?\d{2}))")
            + NDA(),
        true);
    d.back().may_match = any_word({ u"снилс" });
    // 5
    add(CARD, ND() + QStringLiteral(R"((?:\d{4}[\s\-]?){3}\d{4}(?:\d{1,3})?)") + NDA(), false, luhn_check,
        digit_runs<4>);
    // 6: accepted by account_ok in find_regex_spans
    add(ACCOUNT, ND() + QStringLiteral(R"(\d{20})") + NDA(), false, nullptr, digit_runs<20>);
    d.back().may_match = digit_run(20);
    // 7
    add(OGRN, QStringLiteral("ОГРН(?:ИП)?") + LABEL_GAP() + QStringLiteral(R"((?P<v>\d{13}|\d{15}))") + NDA(), false);
    d.back().may_match = any_written({ u"ОГРН" });
    // 8
    add(OGRN, ND() + QStringLiteral(R"((?:\d{13}|\d{15}))") + NDA(), false, ogrn_check, digit_runs<13>);
    d.back().may_match = digit_run(13);
    // 9
    add(INN, QStringLiteral(R"(ИНН(?:\s*/\s*КПП)?)") + LABEL_GAP() + QStringLiteral(R"((?P<v>\d{12}|\d{10}))") + NDA(),
        false);
    d.back().may_match = any_written({ u"ИНН" });
    // 10
    add(INN, ND() + QStringLiteral(R"((?:\d{12}|\d{10}))") + NDA(), false, inn_check, digit_runs<10>);
    d.back().may_match = digit_run(10);
    // 11
    add(DRIVER,
        QStringLiteral(R"((?=в)(?:(?:водительск\w*\s+удостоверени\w*|\bВУ\b)[^\d\n]{0,25}(?P<v>)") + ND()
            + QStringLiteral(R"((?:\d{2}\s?(?:\d{2}|[А-ЯA-Z]{2})\s?№?\s?\d{6})")
            // A licence of another state: a series of Latin capitals and
            // digits, or capitals and digits mixed («AA 0917352», «KG1234567»).
            + QStringLiteral(
                R"(|(?<![\wА-Яа-яЁё])(?-i:[A-Z]{1,3}\s?№?\s?\d{6,9}|(?=[0-9]*+[A-Z])(?=[A-Z]*+[0-9])[A-Z0-9]{6,12}))))")
            + NDA() + QStringLiteral(R"(|водительск\w*+(*SKIP)(*F)))"),
        true);
    d.back().may_match = [driver = number_of(folded_words(), QStringLiteral("водительск"))](const Folded& f) {
        if (f.has(driver))
            return true;
        for (qsizetype i = f.folded.indexOf(u"ву"); i >= 0; i = f.folded.indexOf(u"ву", i + 1))
            if (maybe_boundary(f.text, i - 1) && maybe_boundary(f.text, i + 2))
                return true;
        return false;
    };
    // 12
    add(PASSPORT,
        led(QStringLiteral("[пс]"),
            QStringLiteral(R"((?:(?:паспорт\w*|серия)(?:[^\d\n]|\n(?![ \t\r]*\n)){0,30}(?P<v>)") + ND()
                + QStringLiteral(R"((?:\d{2}\s?\d{2}[\s,\-]*(?:№|номер|N)?\s*\d{6}|\d{2}\s*(?:№|N)?\s*\d{7}))")
                // A series of Latin or Cyrillic capitals: passports of other states.
                // Not the letters of «77 УН 123456» (a vehicle document after «серия»).
                + QStringLiteral(R"(|(?<![\wА-Яа-яЁё])(?<!\d\s)(?-i:[A-ZА-ЯЁ]{1,2})\s?№?\s?\d{6,9}))") + NDA()
                + QStringLiteral(R"(|паспорт\w*+(*SKIP)(*F)))")),
        true);
    d.back().may_match = any_word({ u"паспорт", u"серия" });
    // 13
    // Not the number of a case, proceeding or check: «материалы проверки № 4510 123456».
    add(PASSPORT,
        led(QStringLiteral(R"(\d|(?i:де|пр|ма|ку|об))"),
            QStringLiteral(R"((?i:дел[оау]|производств[оау]|материал\w*+|проверк\w*+|кусп|обращени\w*+))"
                           R"(\s*№\s*(?:\d{2}\s\d{2}|\d{4})\s+\d{6}(*SKIP)(*F)|)")
                + ND() + QStringLiteral(R"((?:\d{2}\s\d{2}|\d{4})\s+(?:№\s?)?\d{6})") + NDA()),
        false, nullptr, passport_number_windows);
    // Its words only ever skip; what it finds ends in six digits.
    d.back().may_match = digit_run(6);
    // 14
    add(DIVISION,
        QStringLiteral(R"((?:код\s+подразделения|к/п)(?>\s*:?\s*)(?P<v>)") + ND() + QStringLiteral(R"(\d{3}-\d{3}))")
            + NDA(),
        true);
    d.back().may_match = any_word({ u"код", u"к/п" });
    // 15
    add(PHONE,
        // Ten digits after the trunk prefix, the area code of three, four or
        // five of them: «8 (495) 765-43-21», «8 (3822) 41-17-05», «+7 (34922) 5-12-34».
        QStringLiteral(R"((?:(?<![\d+])(?:\+7|8)|\+7)[\s\-]?)"
                       R"((?:\(?\d{3}\)?[\s\-]?\d{3}|\(?\d{4}\)?[\s\-]?\d{2}|\(?\d{5}\)?[\s\-]?\d))"
                       R"([\s\-]?\d{2}[\s\-]?\d{2})")
            + NDA(),
        false);
    d.back().may_match = any_written({ u"8", u"+7" });
    // 16
    add(BIK,
        QStringLiteral("БИК") + LABEL_GAP() + QStringLiteral("(?P<v>") + ND() + QStringLiteral(R"(\d{9}))") + NDA(),
        false);
    d.back().may_match = any_written({ u"БИК" });
    // 17
    add(KPP,
        QStringLiteral(R"((?:ИНН\s*/\s*КПП(?>\s*:?\s*№?\s*)(?:\d{12}|\d{10})\s*/\s*|КПП))") + LABEL_GAP()
            + QStringLiteral("(?P<v>") + ND() + QStringLiteral(R"(\d{4}[0-9A-Z]{2}\d{3}))") + NDA(),
        false);
    d.back().may_match = any_written({ u"КПП" });
    // 18
    add(OKPO,
        QStringLiteral("ОКПО") + LABEL_GAP() + QStringLiteral("(?P<v>") + ND() + QStringLiteral(R"((?:\d{10}|\d{8})))")
            + NDA(),
        false);
    d.back().may_match = any_written({ u"ОКПО" });
    // 19
    add(BIRTHDATE,
        QStringLiteral(
            R"((?=[дмрг])(?:(?:дата\s+и\s+место|место\s+и\s+дата|дата)\s+рождения|д\.\s?р\.|родил(?:ся|ась)|года?\s+рождения)(?>\s*:?\s*)(?P<v>)")
            + date + u')',
        true, nullptr, birth_label_windows);
    d.back().may_match = any_word({ u"рождения", u"родил", u"р." });
    // 20
    // «г.р.з.» is the label of a registration plate, not «год рождения».
    add(BIRTHDATE,
        QStringLiteral("(?P<v>") + date + QStringLiteral(R"(|\d{4})\s*(?:г\.?\s?р\.(?!\s?з)|года\s+рождения))"), true);
    d.back().may_match = any_word({ u"рождения", u"р." });
    // 21
    add(PLATE,
        led(QStringLiteral(R"([АВЕКМНОРСТУХABEKMHOPCTYXавекмнорстухabekmhopctyx]\s?\d|(?i:г[/.ро]))"),
            QStringLiteral(R"((?<![\wА-Яа-яЁё]))") + plate + QStringLiteral(R"(\s?\d{3}\s?)") + plate
                + QStringLiteral(R"({2}\s?\d{2,3}(?![\wА-Яа-яЁё]))")
                // With small letters only written together, as «а123вс77»:
                // spaced, it would read «в 100 км 20».
                + QStringLiteral(R"(|(?<![\wА-Яа-яЁё])[АВЕКМНОРСТУХABEKMHOPCTYXавекмнорстухabekmhopctyx]\d{3})")
                + QStringLiteral(R"([АВЕКМНОРСТУХABEKMHOPCTYXавекмнорстухabekmhopctyx]{2}\d{2,3})")
                + QStringLiteral(R"((?![\wА-Яа-яЁё]))")
                // After its label a plate may be spaced in small letters: «г/н а 123 вс 77».
                + QStringLiteral(R"(|(?i:г/н|г\.\s?р\.\s?з\.|грз|гос\.?\s?номер\w*+|государственн\w*+\s+)")
                + QStringLiteral(
                    R"((?:регистрационн\w*+\s+)?(?:номер\w*+|знак\w*+))[^\d\n]{0,12}?(?P<v>(?<![\wА-Яа-яЁё]))")
                + QStringLiteral(
                    R"((?i:[АВЕКМНОРСТУХABEKMHOPCTYX])\s?\d{3}\s?(?i:[АВЕКМНОРСТУХABEKMHOPCTYX]){2}\s?\d{2,3})")
                + QStringLiteral(R"((?![\wА-Яа-яЁё])))")),
        false, nullptr, plate_windows);
    // 22
    add(VIN, QStringLiteral(R"(\b(?=[A-HJ-NPR-Z0-9]*[A-HJ-NPR-Z])(?=[A-HJ-NPR-Z0-9]*\d)[A-HJ-NPR-Z0-9]{17}\b)"), false);
    // Seventeen characters, one of them a Latin capital at least.
    d.back().may_match = [](const Folded& f) {
        return f.digits(1) && std::any_of(f.text.begin(), f.text.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
    };
    // 23: numbers of the other identity and registration documents, after
    // their document words: notarial blanks, civil-registry certificates,
    // vehicle documents, work-record books, military IDs, residence permits,
    // insurance policies. They have no category of their own and are filed
    // as ДАННЫЕ, whose comparison form keeps their letters.
    add(MANUAL, led(QStringLiteral("[бспэтвруимла]"), other_documents()), true);
    d.back().may_match = any_word({ u"бланк", u"свидетельств", u"стс", u"птс", u"трудов", u"военн", u"жительство",
        u"внж", u"рвп", u"разрешени", u"полис", u"удостоверени", u"транспортн", u"патент", u"омс", u"миграционн",
        u"нетрудоспособност", u"элн", u"медицинск", u"амбулаторн", u"болезни" });
    // 24: a local number of five to seven digits after a phone word, which
    // the trunk-prefixed form of detector 15 misses: «тел. 45-67-89».
    add(PHONE,
        QStringLiteral(R"((?=т)(?:(?:(?<![\wА-Яа-яЁё])тел\.?|телефон\w*+)[^\d\n]{0,20}?(?P<v>)") + ND()
            + QStringLiteral(R"((?:\d{3}-\d{2}-\d{2}|\d{1,2}-\d{2}-\d{2})))") + NDA()
            + QStringLiteral(R"(|телефон\w*+(*SKIP)(*F)))"),
        true);
    d.back().may_match = any_word({ u"тел" });
    // 25: a civil-registry certificate by the shape of its number alone, a
    // Roman series with two Cyrillic capitals («III-АН № 604219»), also with
    // other words or a date between it and the certificate's name.
    add(MANUAL,
        led(QStringLiteral("[IVXLCІХ]"),
            QStringLiteral(R"((?<![\wА-Яа-яЁё])[IVXLCІХ]{1,4}-[А-ЯЁ]{2}[ \t\x{a0}]?№[ \t\x{a0}]?\d{6})") + NDA()),
        false);
    d.back().may_match = [](const Folded& f) { return f.text.contains(u'№'); };
    // 26: a phone number in international form with a country code other than Russia's
    // («+44 20 7946 0958», «+1 (212) 555-01-00»): 10 to 15 digits in groups,
    // never an amount with its kopecks or cents («+15 000 000,00»).
    add(PHONE, QStringLiteral(R"((?<![\w+])\+(?!7)[1-9]\d{0,2}(?:[ \-\x{a0}]?\(?\d{1,5}\)?){1,6}+(?![,.]\d))") + NDA(),
        false, international_phone_check);
    d.back().may_match = [](const Folded& f) { return f.text.contains(u'+'); };
    // 27: a name in Latin letters after its title («Mr. Smith», «Dr Anna
    // Berg») or under the closing words of a letter («Kind regards,⏎John
    // Smith»), quote marks of a reply before either.
    add(PERSON,
        QStringLiteral(
            R"((?:(?<![A-Za-z])(?:Mr|Mrs|Ms|Miss|Dr|Sir|Prof)\.?[ \t\x{a0}]+)"
            R"(|(?i:(?:kind|best|warm)\s+(?:regards|wishes)|regards|(?:yours\s+)?sincerely|yours\s+(?:faithfully|truly)|)"
            R"(many\s+thanks|thanks|cheers),?[ \t\x{a0}]*\r?\n(?:[ \t\x{a0}]*>)*[ \t\x{a0}]*)"
            // Under closing words a first name and a surname at least.
            R"((?=[A-Z][a-z]+(?:['\-][A-Z][a-z]+)*[ \t\x{a0}]+[A-Z])))"
            R"((?P<v>[A-Z](?:[a-z]+|'[A-Z][a-z]+)(?:['\-][A-Z][a-z]+)*)"
            R"((?:[ \t\x{a0}]+[A-Z](?:[a-z]+|'[A-Z][a-z]+)(?:['\-][A-Z][a-z]+)*){0,2}))"
            R"((?![A-Za-z]))"),
        false);
    d.back().may_match = any_word({ u"mr", u"ms", u"dr", u"sir", u"prof", u"regards", u"wishes", u"sincerely",
        u"faithfully", u"truly", u"thanks", u"cheers" });
    // 28: a passport of another state after its label, however many words of
    // the citizenship stand between («паспорт гражданина Киргизской
    // Республики AC 1234567»): a series of one to three capitals and six to
    // nine digits, a number of Latin capitals and digits mixed («K8R2TQ7M1»),
    // or seven to nine digits after «№». The letters of «16 ОК 123456» (a
    // vehicle passport) are no series.
    add(PASSPORT,
        led(QStringLiteral("[пП]"),
            QStringLiteral(
                R"(паспорт\w*+(?:[^\d\n]|\n(?![ \t\r]*\n)){0,80}?(?P<v>(?<![\wА-Яа-яЁё])(?:(?<!\d\s)(?-i:[A-ZА-ЯЁ]{1,3})[\s\-]?№?\s?\d{6,9})"
                R"(|(?-i:(?=[0-9]*+[A-Z])(?=[A-Z]*+[0-9])[A-Z0-9]{6,12})(?![\wА-Яа-яЁё])|)"
                R"((?:№|N|номер)\s?\d{7,9})))")
                + NDA()),
        true);
    d.back().may_match = any_word({ u"паспорт" });
    // 29: a notarial blank by its shape alone, wherever it stands (under a
    // signature, after «доверенность от … №»): two digits, two Cyrillic
    // capitals, seven digits.
    add(MANUAL,
        led(QStringLiteral(R"(\d)"), ND() + QStringLiteral(R"(\d{2}[ \t\x{a0}]?[А-ЯЁ]{2}[ \t\x{a0}]?\d{7})") + NDA()),
        false);
    d.back().may_match = digit_run(7);
    return d;
}

const std::vector<Det>& detectors()
{
    static const std::vector<Det> d = build_detectors();
    return d;
}

const Regex& org_re()
{
    static const Regex re
        = compile_pattern(QStringLiteral(R"((?=[ОПЗНАТГМФСЖК])(?<![\wА-Яа-яЁё])(?:)"
                                         "(?:Общество с ограниченной ответственностью|Публичное акционерное общество|"
                                         "Закрытое акционерное общество|Открытое акционерное общество|"
                                         "Непубличное акционерное общество|Акционерное общество|"
                                         "Автономная некоммерческая организация|Товарищество собственников жилья)"
                                         "|(?:ООО|ОАО|ЗАО|ПАО|НАО|АО|НКО|АНО|ГУП|МУП|ФГУП|ТСЖ|СНТ|ЖСК|КФХ|ТОО)"
                                         // A kind of business named after the form: «ООО ПКО «…»», «ООО МФК «…»».
                                         R"()(?:[ \t\u00a0]+(?:ПКО|МФК|МКК|МФО|КПК|СЗ|УК|ЧОП|ЧОО|НПФ|КБ|СК|ИК))?)"
                                         R"([ \t\u00a0]*[«"“„][^«»"“”„\n]{1,80}[»"”“])"));
    return re;
}

const Compiled& address_re()
{
    static const Compiled re = [] {
        const QString h = QStringLiteral(R"([ \t\u00a0])");
        const QString no_letter = QStringLiteral(R"((?![\wА-Яа-яЁё]))");
        const QString no_word_before = QStringLiteral(R"((?<![\wА-Яа-яЁё]))");
        const QString locname = QStringLiteral(R"([А-ЯЁ][а-яё\-]+(?:[ \-][А-ЯЁ][а-яё\-]+)?)");
        // A municipal division between the region and the settlement, its
        // kind after the name or before it: «Раменский г.о.», «г.о. Подольск»,
        // «вн. тер. г. муниципальный округ Хорошёво-Мнёвники».
        const QString municipal = QStringLiteral(
            R"((?:г\.[ \t\u00a0]?о\.|городско[йм][ \t\u00a0]+округ[ае]?|м\.[ \t\u00a0]?р-н|м\.[ \t\u00a0]?о\.|)"
            R"(муниципальн(?:ый|ом)[ \t\u00a0]+(?:район[ае]?|округ[ае]?)|с\.[ \t\u00a0]?п\.|г\.[ \t\u00a0]?п\.|)"
            R"((?:сельско|городско)(?:е|м)[ \t\u00a0]+поселени[ие]))");
        const QString inner_city
            = QStringLiteral(R"(вн\.[ \t\u00a0]?тер\.[ \t\u00a0]?г\.(?:[ \t\u00a0]+муниципальный[ \t\u00a0]+округ)?)");
        const QString region = QStringLiteral("(?:") + locname + h
            + QStringLiteral(R"(+(?:обл\.|область|край|р-н\.?|район)|(?:Республика|респ\.))") + h + u'+' + locname
            + u'|' + locname + h + u'+' + municipal + u'|' + QStringLiteral("(?:") + municipal + u'|' + inner_city
            + u')' + h + u'+' + locname + u')';
        // A garden or dacha partnership with its quoted name stands where a
        // settlement does: its plots are the houses («СНТ «Ромашка-2», уч. 112»).
        const QString partnership
            = QStringLiteral(
                  R"((?:(?:СНТСН|СНТ|ДНТ|ДНП|ДНТСН|ТСН|НСТ|СНП|ОНТ|ДПК|СПК|ГСК)|)"
                  R"((?:[Сс]адовод\w*+|[Сс]адов\w*+|[Дд]ачн\w*+|[Оо]городнич\w*+)(?:[ \t\u00a0]+некоммерческ\w*+)?[ \t\u00a0]+)"
                  R"((?:товариществ\w*+|партн[её]рств\w*+)(?:[ \t\u00a0]+собственников[ \t\u00a0]+недвижимости)?))")
            + h + QStringLiteral(R"(*[«"“„][^«»"“”„\n]{1,60}[»"”“])");
        const QString settlement = no_word_before
            + QStringLiteral(
                R"((?:(?:г\.|город|гор\.|пос\.|посёлок|поселок|п\.|с\.|село|д\.|дер\.|деревня|пгт\.?|рп\.|)"
                R"(р\.п\.|ст-ца|станица|х\.|хутор|аул))")
            + h + u'*' + locname + u'|' + partnership + u')';
        const QString street_pre = QStringLiteral(
            R"((?:ул\.|улиц[аеуы]|пр-кт\.?|пр-т\.?|просп\.|проспект[аеу]?|пр\.|пер\.|переул(?:ок|ке|ка)|б-р|)"
            R"(бульвар[аеу]?|бул\.|ш\.|шоссе|наб\.|набережн(?:ая|ой|ую)|пл\.|площад[ьи]|мкр\.?|микрорайон[аеу]?|мкр-н|)"
            R"(проезд[аеу]?|пр-д|туп\.|тупик[аеу]?|аллея|ал\.|линия|тракт))");
        // Written after the name: «Каширское ш.», «Ленинский пр-кт», «Садовая улица».
        const QString street_post = QStringLiteral(
            R"((?:(?:улица|проспект|переулок|бульвар|шоссе|набережная|площадь|проезд|тупик|аллея|тракт|б-р|пр-кт|)"
            R"(пр-т|пр-д|мкр)(?![\wА-Яа-яЁё])|(?:ул|просп|пр-кт|пр-т|пер|бул|ш|наб|пл|туп|ал|мкр|пр)\.))");
        const QString word = QStringLiteral(R"([А-ЯЁ0-9][\w\-.]*+)");
        // After the type word the name may hold lower-case words between its
        // capitalised or numbered ones: «наб. канала Грибоедова», «ул. 40 лет
        // Октября»; it always ends on a capitalised or numbered word.
        const QString lower_word = QStringLiteral(R"([а-яё]{2,12}+\.?)");
        const QString street_name = word + QStringLiteral("(?:") + h + QStringLiteral("+(?:") + lower_word + h
            + QStringLiteral("+){0,2}") + word + QStringLiteral("){0,3}");
        const QString lower_lead = QStringLiteral("(?:") + lower_word + h + QStringLiteral("+){1,2}") + word
            + QStringLiteral("(?:") + h + QStringLiteral(R"(+[А-ЯЁ][\w\-]*+){0,2})");
        const QString more_words = QStringLiteral("(?:") + h + QStringLiteral(R"(+[А-ЯЁ][\w\-]*+){0,2})");
        const QString name_ahead = QStringLiteral(R"((?:[А-ЯЁ0-9][\w\-.]{0,59}+)") + more_words + u')';
        // A name may also end on a lower-case word when a house follows:
        // «наб. Обводного канала, д. 118», «ул. 1905 года, д. 7».
        const QString lower_tail = QStringLiteral("(?:") + h + QStringLiteral("+") + lower_word + QStringLiteral("(?=")
            + h + QStringLiteral("*,?") + h + QStringLiteral(R"(*(?:д\.|дом|корп\.|стр\.|кв\.)))?)");
        // A type word never begins inside a word: «настаивал. Сорока» holds no «ал.».
        // «площадь комнаты 18», «площадь наложения составляет 41» is an area, not a square.
        const QString no_area = QStringLiteral(R"((?!площад[ьи][ \t\u00a0]+(?:[а-яё]+[ \t\u00a0]+){1,3}\d))");
        const QString street = QStringLiteral("(?:") + no_word_before + no_area + street_pre + h
            + QStringLiteral("*(?:") + street_name + lower_tail + u'|' + lower_lead + QStringLiteral(")|") + name_ahead
            + h + u'+' + street_post + u')';
        // A number, a number with its letter or fraction, a Roman numeral
        // («пом. IV») or a lone capital («лит. А»).
        const QString house_no = QStringLiteral(R"((?:\d+[\wА-Яа-я/\-]*+|[IVXLC]++)") + no_letter
            + QStringLiteral(R"(|[А-ЯЁA-Z])") + no_letter + u')';
        const QString house
            = QStringLiteral(R"((?:д\.|дом|корп\.|корпус|к\.|стр\.|строение|кв\.|квартира|оф\.|офис|пом\.|помещ\.|)"
                             R"(помещение|лит\.|литера|литер|комн\.|комната|ком\.|павильон|пав\.|бокс|)"
                             R"(гараж|машино-место|м/м|подъезд|этаж|эт\.|вл\.|владение|уч\.|участок|зд\.|здание))")
            + QStringLiteral("(?>") + h + QStringLiteral("*№?") + h + QStringLiteral("*)") + house_no;
        // Never followed by a space or comma, so never given back. The
        // address may go on on the next line, with or without a comma, as
        // requisites blocks, letterheads and wrapped text break it («д. 25,⏎кв. 9»).
        const QString sep = QStringLiteral("(?>") + h + QStringLiteral("*(?:,") + h + QStringLiteral("*)?(?:\\r?\\n")
            + h + QStringLiteral("*)?)");
        const QString postcode = ND() + QStringLiteral(R"(\d{6})") + NDA();
        // A street with its houses, or a settlement without streets with at
        // least one house: «дер. Ивановка, д. 3», «г. Зеленоград, корп. 847».
        // A house written as a bare number after the street: «ул. Пушкинская, 112», «ул. Ленина, 5-12».
        const QString bare_house
            = ND() + QStringLiteral(R"(\d{1,4}[а-яА-Я]?(?:/\d{1,4})?(?:-\d{1,4})?)") + NDA() + no_letter;
        // The flat and the house before the street, in any case form: «в
        // квартире № 12 дома № 5 по ул. Лесной», «дом 5 по улице Лесной».
        const QString number = QStringLiteral("(?>") + h + QStringLiteral("*№?") + h + QStringLiteral("*)") + house_no;
        const QString inverted = no_word_before + QStringLiteral(R"((?:(?:квартир[аеуыой]{1,2}|кв\.)(?![\wА-Яа-яЁё]))")
            + number + sep + QStringLiteral(R"()?(?:в[ \t\u00a0]+)?(?:дом[аеуом]{0,2}|д\.)(?![\wА-Яа-яЁё]))") + number
            + h + QStringLiteral(R"(+(?:по|на))") + h + u'+' + street + QStringLiteral("(?:") + sep + house
            + QStringLiteral(")*");
        // A type word opening a sentence with its capital («Шоссе
        // Космонавтов, дом 4»): only with a house after it, as «Улица была
        // пуста» or «Площадь квартиры» are no addresses.
        const QString capital_street = no_word_before
            + QStringLiteral(R"((?:Улица|Проспект|Переулок|Бульвар|Шоссе|Набережная|Площадь|Проезд|Тупик|Аллея|)"
                             R"(Микрорайон|Тракт)(?![\wА-Яа-яЁё]))")
            + h + QStringLiteral("+") + word + QStringLiteral("(?:") + h
            + QStringLiteral(R"(+[А-ЯЁ0-9][\w\-]*+){0,2})");
        // A settlement may hold another («д. Кузяево, СНТ «Ветеран-3»»), a
        // street a district of the city («мкр. Сходня, ул. Мичурина»).
        const QString settlements = settlement + QStringLiteral("(?:") + sep + settlement + QStringLiteral("){0,2}");
        const QString streets = street + QStringLiteral("(?:") + sep + street + QStringLiteral(")?");
        const QString place = QStringLiteral("(?:(?:") + settlements + sep + QStringLiteral(")?") + streets
            + QStringLiteral("(?:") + sep + bare_house + QStringLiteral(")?(?:") + sep + house + QStringLiteral(")*|")
            + capital_street + QStringLiteral("(?:") + sep + bare_house + QStringLiteral(")?(?:") + sep + house
            + QStringLiteral(")+|") + settlements + QStringLiteral("(?:") + sep + house + QStringLiteral(")+|")
            + inverted + u')';
        // Only «респ.» and a name ahead of its type word may begin inside a
        // word; elsewhere the first two letters of a settlement, street or
        // house word.
        const QString first = QStringLiteral(R"([\dА-ЯЁр]|(?<![\wА-Яа-яЁё]))")
            + QStringLiteral(
                R"((?:г[.о]|п[.гоерл]|с[.ета]|д[.еоа]|х[.у]|а[ул]|ул|б[-у]|ш[.о]|на|м[.киу]|т[ур]|ли|кв|ог|в[ \t\u00a0н]))");
        return Compiled(
            led(first,
                QStringLiteral("(?:") + postcode + sep + QStringLiteral(")?(?:(?:Российская Федерация|Россия|РФ)") + sep
                    + QStringLiteral(")?(?:") + region + sep + QStringLiteral("){0,6}") + place + QStringLiteral("(?:")
                    + sep + postcode + u')' + u'?'),
            false, Regex::StartLimit);
    }();
    return re;
}

// An address written wholly in capitals, as scans of court papers and
// official headers give it: only in the address's own shape, never plain
// words in capitals. An upper-case street type with its dot (or the full
// word), a name beginning with a capital or a digit, then at least one house
// part with its number, in either letter case; before the street a
// settlement, regions, the country and a postcode may stand, also in
// capitals. Its parts may go on on the next line, with or without a comma.
const Compiled& address_caps_re()
{
    static const Compiled re = [] {
        const QString h = QStringLiteral(R"([ \t\x{a0}])");
        const QString no_letter = QStringLiteral(R"((?![\wА-Яа-яЁё]))");
        const QString no_word_before = QStringLiteral(R"((?<![\wА-Яа-яЁё]))");
        const QString sep = QStringLiteral("(?>") + h + QStringLiteral("*(?:,") + h + QStringLiteral("*)?(?:\\r?\\n")
            + h + QStringLiteral("*)?)");
        const QString caps_name = QStringLiteral(R"([А-ЯЁ][А-ЯЁ\-]++(?:[ \-][А-ЯЁ][А-ЯЁ\-]++)?)");
        const QString region = QStringLiteral("(?:") + caps_name + h
            + QStringLiteral(R"(+(?:ОБЛ\.|ОБЛАСТЬ|КРАЙ|Р-Н\.?|РАЙОН)|(?:РЕСПУБЛИКА|РЕСП\.))") + h + u'+' + caps_name
            + u')';
        const QString settlement = no_word_before
            + QStringLiteral(R"((?:Г\.|ГОР\.|ГОРОД|ПОС\.|ПОСЕЛОК|ПОСЁЛОК|П\.|С\.|СЕЛО|Д\.|ДЕР\.|ДЕРЕВНЯ|ПГТ\.?|РП\.|)"
                             R"(СТ-ЦА|СТАНИЦА|Х\.|ХУТОР))")
            + h + u'*' + caps_name;
        const QString street_type = QStringLiteral(
            R"((?:(?:УЛ|ПР|ПР-КТ|ПР-Т|ПРОСП|ПЕР|БУЛ|НАБ|ПЛ|Ш|МКР|ТУП|ПР-Д)\.|Б-Р|ПР-КТ|ПР-Т|МКР-Н|)"
            R"((?:УЛИЦА|ПРОСПЕКТ|ПЕРЕУЛОК|БУЛЬВАР|ШОССЕ|НАБЕРЕЖНАЯ|ПЛОЩАДЬ|МИКРОРАЙОН|ПРОЕЗД|ТУПИК)(?![\wА-Яа-яЁё])))");
        const QString name_word = QStringLiteral(R"([А-ЯЁ0-9][А-ЯЁа-яё0-9\-]*+)");
        const QString street = no_word_before + street_type + h + u'*' + name_word + QStringLiteral("(?:") + h
            + QStringLiteral("+") + name_word + QStringLiteral("){0,2}");
        const QString house_no = QStringLiteral(R"((?:\d+[\wА-Яа-я/\-]*+|[IVXLC]++)") + no_letter
            + QStringLiteral(R"(|[А-ЯЁA-Z])") + no_letter + u')';
        const QString house = no_word_before
            + QStringLiteral(R"((?i:д\.|дом|корп\.|корпус|к\.|стр\.|строение|кв\.|квартира|оф\.|офис|пом\.|)"
                             R"(помещение|лит\.|литера|литер|комн\.|комната|подъезд|этаж|эт\.))")
            + QStringLiteral("(?>") + h + QStringLiteral("*№?") + h + QStringLiteral("*)") + house_no;
        const QString bare_house
            = ND() + QStringLiteral(R"(\d{1,4}[А-ЯA-Z]?(?:/\d{1,4})?(?:-\d{1,4})?)") + NDA() + no_letter;
        const QString postcode = ND() + QStringLiteral(R"(\d{6})") + NDA();
        return Compiled(QStringLiteral("(?:") + postcode + sep
                + QStringLiteral(")?(?:(?:РОССИЙСКАЯ ФЕДЕРАЦИЯ|РОССИЯ|РФ)") + sep + QStringLiteral(")?(?:") + region
                + sep + QStringLiteral("){0,6}(?:") + settlement + sep + QStringLiteral(")?") + street
                + QStringLiteral("(?:") + sep + bare_house + QStringLiteral("(?:") + sep + house
                + QStringLiteral(")*|(?:") + sep + house + QStringLiteral(")+)(?:") + sep + postcode
                + QStringLiteral(")?"),
            false);
    }();
    return re;
}

// Every address of address_re holds a street type (before or after the
// name) or a house part: one of these words, at or after its start.
const WordSet& address_words()
{
    static const WordSet words(words_of(
        // Street types: the literal beginnings of every form the pattern takes.
        u"ул. улиц пр-кт пр-т просп. проспект пр. пер. переул б-р бульвар бул. ш. шоссе наб. набережн пл. "
        u"площад мкр микрорайон проезд пр-д туп. тупик аллея ал. линия тракт "
        // House parts, and the flat and house of an address written backwards.
        u"д. дом корп. корпус к. стр. строение кв. квартир оф. офис пом. помещение лит. литер комн. комнат "
        u"ком. павильон пав. бокс гараж машино-место м/м подъезд этаж эт. помещ. вл. владение уч. участок зд. "
        u"здание "
        // Street types written first with a capital, at a sentence's start.
        u"Улица Проспект Переулок Бульвар Шоссе Набережная Площадь Проезд Тупик Аллея Микрорайон Тракт"));
    return words;
}

// A character no address holds before the first of address_words: what
// comes there (a postcode, the country, regions, a settlement, a street name
// before its type) is letters, digits, blanks, line breaks after a comma,
// and the marks «.», «,», «-».
bool ends_address_lead(char16_t c)
{
    if (c < 0x80)
        return !((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u' '
            || c == u'\t' || c == u'\r' || c == u'\n' || c == u',' || c == u'.' || c == u'-' || c == u'_');
    return c == u'«' || c == u'»' || c == u'“' || c == u'”' || c == u'„' || c == u'№';
}

// When a closing quote stands just before `end` and closes the name of a
// garden partnership («СНТ «Ромашка-2»»), where that name's opening quote
// stands; -1 otherwise, or when it lies before `from`.
qsizetype partnership_name_before(const QString& text, qsizetype end, qsizetype from)
{
    static const QString closing = QStringLiteral("»\"”“");
    static const QString opening = QStringLiteral("«\"“„");
    if (!closing.contains(text.at(end - 1)))
        return -1;
    qsizetype open = end - 2;
    while (open >= from && open > end - 63 && !opening.contains(text.at(open)) && text.at(open) != u'\n'
        && !closing.contains(text.at(open)))
        --open;
    if (open < from || open <= end - 63 || !opening.contains(text.at(open)))
        return -1;
    // The partnership's word just before the name: its short form in
    // capitals or «товарищество», «партнёрство» (read without a pattern:
    // the windows are made between the scans of the whole text).
    qsizetype word_end = open;
    while (word_end > from
        && (text.at(word_end - 1) == u' ' || text.at(word_end - 1) == u'\t' || text.at(word_end - 1) == QChar(0x00A0)))
        --word_end;
    qsizetype word_start = word_end;
    while (word_start > from && word_end - word_start < 40 && text.at(word_start - 1).isLetter())
        --word_start;
    const QString written = text.mid(word_start, word_end - word_start);
    const QString word = util::lower(written);
    static const QStringList short_forms
        = QStringLiteral("снтсн снт днт днп днтсн тсн нст снп онт дпк спк гск").split(u' ');
    const bool partnership = (written == util::upper(written) && short_forms.contains(word))
        || word.startsWith(QStringLiteral("товариществ")) || word.startsWith(QStringLiteral("партнерств"))
        || word.startsWith(QStringLiteral("партнёрств")) || word == QStringLiteral("недвижимости");
    return partnership ? open : -1;
}

// Where an address of address_re may begin: at most kLead characters before
// one of address_words and after the last character that ends a lead; on a
// long text most letters are neither.
Windows address_windows(const QString& text)
{
    // Longer than any real lead: six regions, a settlement and the blanks of a page layout.
    constexpr qsizetype kLead = 500;
    Windows out;
    for (const qsizetype word : address_words().starts_in(text)) {
        qsizetype first = word;
        for (const qsizetype from = std::max<qsizetype>(0, word - kLead); first > from;) {
            if (!ends_address_lead(text.at(first - 1).unicode())) {
                --first;
                continue;
            }
            // The quoted name of a garden partnership is part of the lead.
            const qsizetype opened = partnership_name_before(text, first, from);
            if (opened < 0)
                break;
            first = opened;
        }
        out.emplace_back(first, word);
    }
    return out;
}

// Only a text with a street type in capitals can hold such an address.
bool may_hold_caps_address(const QString& text)
{
    static const WordSet types(words_of(u"УЛ ПР ПЕР Б-Р БУЛ НАБ ПЛ Ш. МКР ТУП ШОССЕ"));
    return types.any_in(text);
}

// What follows a passport's number as its requisites: the issuing office
// and the date of issue, after «выдан» or «дата выдачи», in either order,
// up to a comma, semicolon or blank line, the division code, the
// registration or residence that follows, or a full stop after a word of
// four letters or more (so «г.», «обл.» and the dots of a date stay
// inside); a date after the comma belongs to it too. A single line break
// does not end it: wrapped text breaks an office's words anywhere. Matched
// at the end of a found number only.
const Compiled& passport_issue_re()
{
    static const Compiled re = [] {
        const QString label
            = QStringLiteral(R"((?:выдан(?:[аоы]|н\w*+)?|дата\s+выдачи|кем\s+выдан[аоы]?|когда\s+выдан[аоы]?))"
                             R"((?![\wА-Яа-яЁё])(?>[ \t\x{a0}]*:?[ \t\x{a0}]*(?:\r?\n[ \t\x{a0}]*)?))");
        const QString piece
            = QStringLiteral(R"((?:(?!код\s+подразделени|к/п|зарегистр|проживающ|прожива[ею]т|)"
                             R"(мест[оаеу]\s+(?:жительства|регистрации|проживания))(?:[^,;\n.]|\.(?=\d)|)"
                             R"((?<![\wА-Яа-яЁё]{4})\.|\n(?![ \t\x{a0}\r]*\n)))++)")
            + QStringLiteral(R"((?:[ \t\x{a0}]*,[ \t\x{a0}]*)") + date_fragment() + QStringLiteral(")?");
        const QString gap = QStringLiteral(R"([ \t\x{a0}]*[,;]?[ \t\x{a0}]*(?:\r?\n[ \t\x{a0}]*)?)");
        return Compiled(gap + label + QStringLiteral("(?P<v>") + piece + QStringLiteral("(?:") + gap + label + piece
                + QStringLiteral(")?)"),
            true);
    }();
    return re;
}

// A postal address abroad in Latin letters in the slot after the words that
// announce an address («проживающий по адресу: Lindenweg 12, 04109
// Leipzig»): words of Latin letters and digits, joined by blanks or commas,
// up to the first Cyrillic word or other mark; it holds a digit and a word
// of Latin letters (checked by the caller).
const Compiled& foreign_address_re()
{
    static const Compiled re = [] {
        const QString word = QStringLiteral(R"([A-Za-z0-9\x{c0}-\x{24f}][A-Za-z0-9\x{c0}-\x{24f}'’./\-]*+)");
        return Compiled(
            led(QStringLiteral("[пПаАмМ]"),
                QStringLiteral(
                    R"((?<![\wА-Яа-яЁё])(?:по\s+адресу|адрес\w*+(?:\s+(?:места\s+)?(?:проживания|регистрации|)"
                    R"(жительства|нахождения))?|мест\w*\s+(?:жительства|нахождения|регистрации|проживания)))"
                    R"((?>[ \t\x{a0}]*:?[ \t\x{a0}]*)(?P<v>)")
                    + word + QStringLiteral(R"((?:(?:[ \t\x{a0}]++|,[ \t\x{a0}]*+))") + word
                    + QStringLiteral("){1,12}+)")),
            true);
    }();
    return re;
}

const Compiled& case_no_re()
{
    static const Compiled re(
        QStringLiteral(R"((?<![\wА-Яа-яЁё])(?:А\d{2}-\d{1,7}/\d{2,4}|\d{1,2}[а-я]{0,2}-\d{1,7}/\d{4}))") + NDA(),
        false);
    return re;
}

const Compiled& bik_find_re()
{
    static const Compiled re(
        QStringLiteral("БИК") + LABEL_GAP() + u'(' + ND() + QStringLiteral(R"(\d{9}))") + NDA(), false);
    return re;
}

const Regex& acc_context_re()
{
    static const Regex re = compile_pattern(QStringLiteral(R"((?:р/с|р\.\s?с\.|к/с|к\.\s?с\.|сч[её]т\w*|л/с))"), true);
    return re;
}

// The host of a found web address: scheme, user part, port and path removed,
// lower case, no final dot. A backslash ends the host as a slash does, as
// browsers read it.
QString host_of(const QString& value)
{
    QString s = util::lower(value);
    for (const QString& scheme : { QStringLiteral("https://"), QStringLiteral("http://") })
        if (s.startsWith(scheme)) {
            s = s.mid(scheme.size());
            break;
        }
    qsizetype end = s.size();
    for (QChar c : { QChar(u'/'), QChar(u'\\'), QChar(u'?'), QChar(u'#') }) {
        const qsizetype i = s.indexOf(c);
        if (i >= 0 && i < end)
            end = i;
    }
    s.truncate(end);
    const qsizetype at = s.lastIndexOf(u'@');
    if (at >= 0)
        s = s.mid(at + 1);
    const qsizetype colon = s.indexOf(u':');
    if (colon >= 0)
        s.truncate(colon);
    while (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

// An official site: the host is a listed domain or lies under one. Matching
// the host, not any part of the address, keeps "ivanov-sudrf.ru" and
// "example.com/?consultant.ru" hidden.
bool is_allowed_site(const QString& value)
{
    const QString host = host_of(value);
    for (const QString& domain : site_allow_list())
        if (host == domain || host.endsWith(u'.' + domain))
            return true;
    return false;
}

// Index of the code point `count` code points before `pos` (or 0).
qsizetype code_points_before(const QString& text, qsizetype pos, int count)
{
    while (pos > 0 && count-- > 0) {
        --pos;
        if (pos > 0 && text.at(pos).isLowSurrogate() && text.at(pos - 1).isHighSurrogate())
            --pos;
    }
    return pos;
}

// Accepted by a BIK of the text against which it validates, else by an
// account word within the 40 characters before it.
bool account_ok(const QString& value, const QString& text, qsizetype start, const BikKeys& biks)
{
    if (biks.accepts(value))
        return true;
    const qsizetype from = code_points_before(text, start, 40);
    return acc_context_re().contains(text.mid(from, start - from));
}

// A web address loses the punctuation that closes the sentence around it.
qsizetype site_trim(const QString& text, qsizetype s, qsizetype e)
{
    static const QString trailing = QStringLiteral(".,;:)»");
    while (e > s && trailing.contains(text.at(e - 1)))
        --e;
    return e;
}

// The text with each run of «>» that opens a line (after blanks) turned
// into as many spaces; the text itself when no line opens so.
QString without_reply_marks(QString text)
{
    const qsizetype n = text.size();
    for (qsizetype line = 0; line < n;) {
        qsizetype i = line;
        while (i < n && (text.at(i) == u' ' || text.at(i) == u'\t'))
            ++i;
        while (i < n && (text.at(i) == u'>'))
            text[i++] = u' ';
        const qsizetype lf = text.indexOf(u'\n', i);
        line = lf < 0 ? n : lf + 1;
    }
    return text;
}

// Whether the line of `text` that ends at `end` ends with a year, as a date
// of issue does: «02.02.2020», «15 мая 2019 г.», «2019 года».
bool line_ends_with_year(const QString& text, qsizetype from, qsizetype end)
{
    const auto blank = [&](qsizetype i) { return i > from && util::is_space(text.at(i - 1).unicode()); };
    while (blank(end))
        --end;
    for (const QString& tail : { QStringLiteral("года"), QStringLiteral("г."), QStringLiteral("г") })
        if (end - from >= tail.size() && text.mid(end - tail.size(), tail.size()) == tail) {
            end -= tail.size();
            break;
        }
    while (blank(end))
        --end;
    qsizetype digits = 0;
    while (end - digits > from && text.at(end - digits - 1).isDigit())
        ++digits;
    return digits == 4 || (digits == 2 && end - 2 > from && text.at(end - 3) == u'.');
}

// Whether the line from `at` opens with another label of the requisites
// («кем выдан:» under «дата выдачи:»).
bool opens_issue_label(const QString& text, qsizetype at, qsizetype end)
{
    while (at < end && util::is_space(text.at(at).unicode()))
        ++at;
    const QString head = util::lower(text.mid(at, std::min<qsizetype>(end - at, 12)));
    for (const QString& label : { QStringLiteral("выдан"), QStringLiteral("кем выдан"), QStringLiteral("когда выдан"),
             QStringLiteral("дата выдачи") })
        if (head.startsWith(label))
            return true;
    return false;
}

// Whether the line from `at` opens with a role word or a label's colon.
bool opens_next_part(const QString& text, qsizetype at, qsizetype end)
{
    while (at < end && util::is_space(text.at(at).unicode()))
        ++at;
    qsizetype word_end = at;
    while (word_end < end && text.at(word_end).isLetter())
        ++word_end;
    if (word_end == at)
        return false;
    return is_generic(text.mid(at, word_end - at)) || (word_end < end && text.at(word_end) == u':');
}

// The issuing office and date after each passport number found, as one
// value of their own.
void add_passport_issues(const QString& text, bool ascii, std::vector<Span>& out)
{
    std::vector<qsizetype> ends;
    for (const Span& s : out)
        if (s.category == PASSPORT)
            ends.push_back(s.end);
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    const Regex& re = passport_issue_re().on(ascii);
    for (const qsizetype end : ends) {
        const auto m = re.match_at(text, end);
        if (!m)
            continue;
        qsizetype s = m->start(QStringLiteral("v")), e = m->end(QStringLiteral("v"));
        // A line that ends with the date of issue ends the requisites: what
        // follows on the next line is the next sentence; so does a line that
        // opens with a role word («Истец») or a label («Адрес:»).
        for (qsizetype lf = text.indexOf(u'\n', s); lf >= 0 && lf < e; lf = text.indexOf(u'\n', lf + 1))
            if ((line_ends_with_year(text, s, lf) && !opens_issue_label(text, lf + 1, e))
                || opens_next_part(text, lf + 1, e)) {
                e = lf;
                break;
            }
        while (e > s && util::is_space(text.at(e - 1).unicode()))
            --e;
        // An office and a date take a few lines at most; a longer run is no requisite.
        if (e - s < 2 || e - s > 300)
            continue;
        // Filed with the passport detector's rank.
        out.push_back(Span { s, e, MANUAL, text.mid(s, e - s), QStringLiteral("regex:12") });
    }
}

void add_foreign_addresses(const QString& text, const Folded& folded, bool ascii, std::vector<Span>& out)
{
    static const WordSet labels(words_of(u"адрес жительства нахождения регистрации проживания"));
    if (!labels.any_in(folded.folded))
        return;
    static const Regex latin_word(QStringLiteral("[A-Za-z\\x{c0}-\\x{24f}]{2}"));
    for (const auto& m : foreign_address_re().on(ascii).find_all(text)) {
        const qsizetype s = m.start(QStringLiteral("v"));
        qsizetype e = m.end(QStringLiteral("v"));
        while (e > s && (text.at(e - 1) == u'.' || text.at(e - 1) == u','))
            --e;
        const QString val = text.mid(s, e - s);
        if (std::any_of(val.begin(), val.end(), [](QChar c) { return c.isDigit(); }) && latin_word.contains(val))
            out.push_back(Span { s, e, ADDRESS, val, QStringLiteral("regex:addr") });
    }
}

} // namespace

size_t qHash(const Span& span, size_t seed) noexcept
{
    return qHashMulti(seed, span.start, span.end, span.category, span.value, span.source);
}

const QStringList& site_allow_list()
{
    static const QStringList list {
        QStringLiteral("gov.ru"),
        QStringLiteral("kremlin.ru"),
        QStringLiteral("sudrf.ru"),
        QStringLiteral("arbitr.ru"),
        QStringLiteral("vsrf.ru"),
        QStringLiteral("ksrf.ru"),
        QStringLiteral("fedresurs.ru"),
        QStringLiteral("nalog.ru"),
        QStringLiteral("gosuslugi.ru"),
        QStringLiteral("cbr.ru"),
        QStringLiteral("consultant.ru"),
        QStringLiteral("garant.ru"),
    };
    return list;
}

const util::Regex& QUOTED_NAME_RE()
{
    static const Regex re = compile_pattern(QStringLiteral(R"([«"“„]([^«»"“”„\n]{1,80})[»"”“])"));
    return re;
}

qsizetype JoinedText::joined(qsizetype original) const
{
    return std::lower_bound(at.begin(), at.end(), original) - at.begin();
}

std::optional<JoinedText> join_broken_words(const QString& text)
{
    constexpr char16_t kSoftHyphen = 0x00AD;
    const qsizetype n = text.size();
    const auto blank = [&text](qsizetype i) { return text.at(i) == u' ' || text.at(i) == u'\t'; };
    // The end of a line break (blanks, \r?\n, blanks) at `i`, or `i`.
    const auto line_break = [&](qsizetype i) {
        qsizetype j = i;
        while (j < n && blank(j))
            ++j;
        if (j < n && text.at(j) == u'\r')
            ++j;
        if (j >= n || text.at(j) != u'\n')
            return i;
        for (++j; j < n && blank(j);)
            ++j;
        return j;
    };
    std::optional<JoinedText> out;
    qsizetype copied = 0; // the original's characters before it are placed
    const auto skip = [&](qsizetype from, qsizetype to) {
        if (!out) {
            out.emplace();
            out->text.reserve(n);
            out->at.reserve(static_cast<std::size_t>(n) + 1);
        }
        for (qsizetype k = copied; k < from; ++k) {
            out->text += text.at(k);
            out->at.push_back(k);
        }
        copied = to;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == kSoftHyphen) {
            skip(i, line_break(i + 1));
            i = copied - 1;
            continue;
        }
        if ((c != u'-' && c != 0x2010) || i == 0 || !text.at(i - 1).isLetter())
            continue;
        const qsizetype after = line_break(i + 1);
        if (after == i + 1 || after >= n || !text.at(after).isLetter())
            continue;
        // A lower-case continuation is one word; a capital begins the second
        // part of a double name, which keeps its hyphen.
        skip(text.at(after).isLower() ? i : i + 1, after);
        i = after - 1;
    }
    if (!out)
        return std::nullopt;
    skip(n, n);
    out->at.push_back(n);
    return out;
}

std::vector<Span> find_regex_spans(const QString& original, bool hide_case_numbers)
{
    // Matched on a well-formed copy, which has the same offsets, with the
    // quote marks that begin the lines of a quoted reply blanked: they are
    // no part of the text («> г. Томск, ул. Мира,⏎> д. 5»).
    const QString text = without_reply_marks(matchable(original));
    const bool ascii = only_ascii_digits(text);
    BikKeys biks;
    for (const auto& m : bik_find_re().on(ascii).find_all(text))
        biks.add(m.group(1));

    const Folded folded(text);
    std::vector<Span> out;
    const auto& dets = detectors();
    // Each detector's value group and source, made once: a short text is
    // read by every detector, so each costs per call.
    struct Named {
        int value_ascii, value_unicode;
        QString source;
    };
    static const std::vector<Named> named = [&dets] {
        std::vector<Named> out;
        for (std::size_t prio = 0; prio < dets.size(); ++prio)
            out.push_back(Named { dets[prio].regex.ascii.group_index(QStringLiteral("v")),
                dets[prio].regex.unicode.group_index(QStringLiteral("v")),
                QStringLiteral("regex:") + QString::number(prio) });
        return out;
    }();
    for (std::size_t prio = 0; prio < dets.size(); ++prio) {
        const Det& det = dets[prio];
        if (det.may_match && !det.may_match(folded))
            continue;
        const Regex& re = det.regex.on(ascii);
        const int v = ascii ? named[prio].value_ascii : named[prio].value_unicode;
        const QString& source = named[prio].source;
        for (const auto& m : det.windows ? matches_in(text, re, det.windows(folded, ascii)) : re.find_all(text)) {
            const bool group = v >= 0 && m.matched(v);
            const qsizetype s = group ? m.start(v) : m.start();
            qsizetype e = group ? m.end(v) : m.end();
            if (det.category == SITE)
                e = site_trim(text, s, e);
            const QString value = text.mid(s, e - s);
            if (det.check && !det.check(value, text))
                continue;
            if (det.category == ACCOUNT && !account_ok(value, text, s, biks))
                continue;
            out.push_back(Span { s, e, det.category, value, source });
        }
    }
    add_passport_issues(text, ascii, out);
    const std::size_t orgs = out.size();
    for (const auto& m : org_re().find_all(text))
        out.push_back(Span { m.start(), m.end(), ORG, m.group(), QStringLiteral("regex:org") });
    const std::size_t addresses = out.size();
    const auto add_addresses = [&](const std::vector<util::RegexMatch>& found) {
        for (const auto& m : found) {
            // An address never begins with a space or comma, so stripping
            // both ends only trims its end.
            const QString val = util::strip(m.group(), QStringLiteral(" ,"));
            if (util::code_points(val) >= 6)
                out.push_back(Span { m.start(), m.start() + val.size(), ADDRESS, val, QStringLiteral("regex:addr") });
        }
    };
    add_addresses(matches_in(text, address_re().on(ascii), address_windows(text)));
    if (may_hold_caps_address(text))
        add_addresses(address_caps_re().on(ascii).find_all(text));
    add_foreign_addresses(text, folded, ascii, out);
    // A legal form with a quoted name inside an address is the garden
    // partnership of its plots, part of the address and no party.
    const auto inside_address = [&](const Span& org) {
        return std::any_of(out.begin() + static_cast<std::ptrdiff_t>(addresses), out.end(), [&](const Span& a) {
            return a.category == ADDRESS && a.start <= org.start && org.end <= a.end
                && a.end - a.start > org.end - org.start;
        });
    };
    out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(orgs),
                  out.begin() + static_cast<std::ptrdiff_t>(addresses), inside_address),
        out.begin() + static_cast<std::ptrdiff_t>(addresses));
    if (hide_case_numbers)
        for (const auto& m : case_no_re().on(ascii).find_all(text))
            out.push_back(Span { m.start(), m.end(), CASE_NO, m.group(), QStringLiteral("regex:case") });
    if (text.constData() != original.constData())
        for (auto& s : out)
            s.value = original.mid(s.start, s.end - s.start);
    return out;
}

} // namespace verdolina::anon
