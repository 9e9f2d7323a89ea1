#include "anon/detectors.h"

#include "anon/detect_common.h"
#include "anon/morph.h"
#include "anon/names.h"
#include "anon/spans.h"
#include "util/text.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <array>
#include <limits>

namespace verdolina::anon {

namespace detect {

const std::vector<Det>& detectors()
{
    static const std::vector<Det> d = [] {
        DetectorTable t;
        add_contact_detectors(t);
        add_requisite_detectors(t);
        add_document_detectors(t);
        add_name_detectors(t);
        return std::move(t).in_order();
    }();
    return d;
}

} // namespace detect

namespace {

using namespace detect;

// The text with each run of «>» that opens a line (after blanks) turned
// into as many spaces, a reply's to a reply with blanks between them too
// («> > выдан …»); the text itself when no line opens so.
QString without_reply_marks(QString text)
{
    const qsizetype n = text.size();
    for (qsizetype line = 0; line < n;) {
        qsizetype i = line;
        for (qsizetype mark = i;; i = mark) {
            while (mark < n && (text.at(mark) == u' ' || text.at(mark) == u'\t'))
                ++mark;
            if (mark >= n || text.at(mark) != u'>')
                break;
            while (mark < n && text.at(mark) == u'>')
                text[mark++] = u' ';
        }
        const qsizetype lf = text.indexOf(u'\n', i);
        line = lf < 0 ? n : lf + 1;
    }
    return text;
}

// The text with a Latin «N», «No» or «N°» that stands for «№» before a number
// turned into «№» (a blank for the «o» and its dot), as a keyboard without
// the sign or a text layer writes it: «военный билет АВ N 1234567», «No.
// 512345». Only a whole word before blanks and a digit: the letter that
// opens a number glued to it is its own («N12345678»), unless a paper's
// series after its word stands right before it («серии II-МЮ N512345»,
// «серия АВ⏎N1234567»).
QString with_number_signs(QString text)
{
    const qsizetype n = text.size();
    const auto blank = [&text](qsizetype i) { return text.at(i) == u' ' || text.at(i) == QChar(0xa0); };
    // Whether the series' word and the series end before `i`, blanks or a
    // line's break between, read back a few characters.
    const auto after_series = [&](qsizetype i) {
        qsizetype k = i;
        while (k > 0 && i - k < 4 && (blank(k - 1) || text.at(k - 1) == u'\n' || text.at(k - 1) == u'\r'))
            --k;
        const qsizetype series_end = k;
        while (k > 0 && series_end - k < 10 && (text.at(k - 1).isLetterOrNumber() || text.at(k - 1) == u'-'))
            --k;
        if (k == series_end || k == i || !std::any_of(text.begin() + k, text.begin() + series_end, [](QChar c) {
                return c.isUpper();
            }))
            return false;
        const qsizetype word_end = k;
        while (k > 0 && word_end - k < 3 && blank(k - 1))
            --k;
        if (k == word_end)
            return false;
        if (k > 0 && text.at(k - 1) == u'.')
            --k;
        qsizetype w = k;
        while (w > 0 && k - w < 5 && text.at(w - 1).isLetter())
            --w;
        if (w > 0 && text.at(w - 1).isLetter())
            return false;
        const QString word = text.mid(w, k - w).toLower();
        return word == u"серии" || word == u"серия" || (word == u"сер" && text.at(k) == u'.');
    };
    // Whether a series of capitals (digits and hyphens in it) ends a blank
    // before `i` («I-МЮ N», «АВ N»), none of its letters small.
    const auto after_capitals = [&](qsizetype i) {
        qsizetype k = i;
        while (k > 0 && i - k < 3 && blank(k - 1))
            --k;
        const qsizetype series_end = k;
        while (k > 0 && series_end - k < 10 && (text.at(k - 1).isLetterOrNumber() || text.at(k - 1) == u'-'))
            --k;
        return k < series_end && series_end < i && (k == 0 || !text.at(k - 1).isLetterOrNumber())
            && std::any_of(text.begin() + k, text.begin() + series_end, [](QChar c) { return c.isUpper(); })
            && std::none_of(text.begin() + k, text.begin() + series_end, [](QChar c) { return c.isLower(); });
    };
    for (qsizetype i = text.indexOf(u'N'); i >= 0; i = text.indexOf(u'N', i + 1)) {
        if (i > 0 && (text.at(i - 1).isLetterOrNumber() || text.at(i - 1) == u'-'))
            continue;
        qsizetype j = i + 1;
        // «No», and «N°» or «Nº» as a text layer or a foreign form writes it.
        const bool degree = j < n && (text.at(j) == QChar(0xb0) || text.at(j) == QChar(0xba));
        const bool o = degree || (j < n && text.at(j) == u'o');
        if (o)
            ++j;
        const bool dot = o && !degree && j < n && text.at(j) == u'.';
        if (dot)
            ++j;
        const qsizetype word_end = j;
        while (j < n && j - word_end < 2 && blank(j))
            ++j;
        // A text layer's line may end after the sign, the number on the next
        // («I-МЮ N⏎512345»): after a series of capitals only, or after «N°»,
        // no letter's look-alike.
        if (j < n && (text.at(j) == u'\n' || text.at(j) == u'\r') && (degree || after_capitals(i))) {
            qsizetype k = j + (text.at(j) == u'\r' && j + 1 < n && text.at(j + 1) == u'\n' ? 2 : 1);
            const qsizetype line = k;
            while (k < n && k - line < 8 && blank(k))
                ++k;
            if (k < n && text.at(k).isDigit())
                j = k;
        }
        if (j >= n || !text.at(j).isDigit() || (j == word_end && !o && !after_series(i)))
            continue;
        // «N°» keeps its sign last, one blank before the number as «№»
        // has («4407 N° 316343» reads «4407  № 316343»).
        if (degree) {
            text[i] = u' ';
            text[i + 1] = QChar(u'№');
            continue;
        }
        text[i] = QChar(u'№');
        for (qsizetype k = i + 1; k < word_end; ++k)
            text[k] = u' ';
    }
    return text;
}

// Takes out the birth dates after their label in an animal's description:
// its breed, coat or colour shortly before («порода — орловская рысистая;
// масть — серая; год рождения — 2019»), read back to a blank line in a
// fixed window. A person's words there (his birth by «г.р.», his standing as
// the owner) keep the date his.
void drop_animals_birth_dates(const QString& text, std::vector<Span>& out)
{
    constexpr qsizetype kReach = 100;
    static const util::Regex animal
        = compile_pattern(QStringLiteral(R"((?<![а-яё])(?:пород[аыуе]|масть|масти|окрас[аеу]?)(?![а-яё]))"), true);
    static const util::Regex person = compile_pattern(
        QStringLiteral(R"((?<![а-яё])(?:г\.\s?р\.|гражд|владел|хозя|собственн|заявител|истц|ответчик))"), true);
    const auto animals = [&text](const Span& sp) {
        if (sp.category != BIRTHDATE || sp.source != u"regex:19")
            return false;
        qsizetype from = sp.start;
        while (from > 0 && sp.start - from < kReach
            && !(text.at(from - 1) == u'\n' && from > 1 && text.at(from - 2) == u'\n'))
            --from;
        const QString before = util::lower(text.mid(from, sp.start - from));
        if (!before.contains(u"пород") && !before.contains(u"маст") && !before.contains(u"окрас"))
            return false;
        return animal.contains(before) && !person.contains(before);
    };
    out.erase(std::remove_if(out.begin(), out.end(), animals), out.end());
}

// Takes out the cadastral numbers of forest plots named just before them
// («кадастровый номер лесного участка 59:11:0000000:3718», «лесной участок
// с кадастровым номером …»): the forest fund is the state's, no one's own
// land. Read in a fixed window before the number.
void drop_forest_cadastres(const QString& text, std::vector<Span>& out)
{
    constexpr qsizetype kReach = 60;
    static const util::Regex forest = compile_pattern(
        QStringLiteral(
            R"((?<![а-яё])(?:лесн(?:ого|ой|ому|ым|ом)[ \t\x{a0}\r\n]{1,4}+участ|лесного[ \t\x{a0}\r\n]{1,4}+фонда))"),
        true);
    const auto forests = [&text](const Span& sp) {
        if (sp.category != CADASTRE)
            return false;
        const qsizetype from = std::max<qsizetype>(0, sp.start - kReach);
        const QString before = text.mid(from, sp.start - from);
        return before.contains(u"лесн", Qt::CaseInsensitive) && forest.contains(before);
    };
    out.erase(std::remove_if(out.begin(), out.end(), forests), out.end());
}

// Takes out the passport numbers found on a driving licence's number, which
// has a passport's shape too. They would lose to the licence's own span,
// and would take its date of issue for a passport's.
void drop_passports_on_licences(std::vector<Span>& out)
{
    std::vector<std::pair<qsizetype, qsizetype>> licences; // one detector's: disjoint, in order
    for (const Span& s : out)
        if (s.category == DRIVER)
            licences.emplace_back(s.start, s.end);
    if (licences.empty())
        return;
    std::erase_if(out, [&licences](const Span& s) {
        if (s.category != PASSPORT)
            return false;
        const auto after = std::lower_bound(
            licences.begin(), licences.end(), s.end, [](const auto& l, qsizetype at) { return l.first < at; });
        return after != licences.begin() && std::prev(after)->second > s.start;
    });
}

// Every detector's matches in `text` (of those `only` marks, when given).
void run_detectors(const QString& text, const Folded& folded, bool ascii, const BikKeys& biks,
    const std::vector<bool>* only, std::vector<Span>& out)
{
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
        if (only && !(*only)[prio])
            continue;
        const Det& det = dets[prio];
        if (det.may_match && !det.may_match(folded))
            continue;
        const Regex& re = det.regex.on(ascii);
        const int v = ascii ? named[prio].value_ascii : named[prio].value_unicode;
        const QString& source = named[prio].source;
        // Each match is read as it is found: a long text's matches are not
        // all held at once.
        const auto take = [&](util::RegexMatch&& m) {
            if (det.start_check && !det.start_check(text, m.start()))
                return;
            const bool group = v >= 0 && m.matched(v);
            const qsizetype s = group ? m.start(v) : m.start();
            qsizetype e = group ? m.end(v) : m.end();
            if (det.category == SITE)
                e = site_trim(text, s, e);
            QString value = text.mid(s, e - s);
            if (det.check && !det.check(value, text))
                return;
            if (det.category == ACCOUNT && !account_ok(value, text, s, biks))
                return;
            out.push_back(Span { s, e, det.category, std::move(value), source });
        };
        if (det.windows)
            for_each_match_in(text, re, det.windows(folded, ascii), take);
        else
            re.for_each_match(text, take);
    }
}

// The detectors of the values a scan's text layer may break across two
// lines inside their digits: a taxpayer's and a registration number after
// their labels, a SNILS, a card, an account, a VIN, a phone and an e-mail,
// and the papers' numbers after their words or of a shape of their own (a
// licence, a passport, the other papers, a civil registry's Roman series, a
// foreign passport, a notarial blank). The numbers found by a check alone
// are left out: two numbers of two lines read as one would pass it by
// chance; so is a passport's bare shape (13), which any two numbers of a
// column's lines would take.
const std::vector<bool>& breakable_detectors()
{
    static const std::vector<bool> marks = [] {
        std::vector<bool> m(detectors().size());
        for (const int k : { 0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 22, 23, 24, 25, 26, 28, 29, 38, 41 })
            if (static_cast<std::size_t>(k) < m.size())
                m[static_cast<std::size_t>(k)] = true;
        return m;
    }();
    return marks;
}

// Whether a line break between the signs `l` and `r` may lie inside one
// value: between digits, a digit and a phone's bracket, hyphen, dot or
// plus, digits and Latin capitals (a VIN), or beside an e-mail's «@».
bool breakable_between(QChar l, QChar r)
{
    const auto latin = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    const auto word = [](QChar c) { return c.isLetterOrNumber() || c == u'.' || c == u'_' || c == u'-'; };
    const auto sign = [](QChar c) { return c == u'-' || c == u'(' || c == u')' || c == u'.'; };
    if (l == u'@' || r == u'@')
        return (l == u'@' && word(r) && r.unicode() < 0x80) || (r == u'@' && word(l) && l.unicode() < 0x80);
    if ((l.isDigit() || latin(l)) && (r.isDigit() || latin(r)))
        return true;
    if (l.isDigit())
        return sign(r);
    return r.isDigit() && (sign(l) || l == u'+');
}

// Whether a number found by its check alone follows its label within 100
// characters, as it must to be taken across a line break: two numbers of
// two lines read as one pass a check by chance.
bool labelled_if_checked(const QString& text, const Span& s, qsizetype at)
{
    static const std::vector<QString> cards { QStringLiteral("карт"), QStringLiteral("card") };
    static const std::vector<QString> ogrn { QStringLiteral("огрн"), QStringLiteral("основной государственный регистрационный") };
    static const std::vector<QString> inn { QStringLiteral("инн") };
    const std::vector<QString>* labels = s.category == CARD ? &cards
        : s.source == u"regex:8"                            ? &ogrn
        : s.source == u"regex:10"                           ? &inn
                                                            : nullptr;
    if (!labels)
        return true;
    const qsizetype from = std::max<qsizetype>(0, at - 100);
    const QString before = util::lower(text.mid(from, at - from)).simplified();
    return std::any_of(labels->begin(), labels->end(), [&before](const QString& l) { return before.contains(l); });
}

// The values a single line break cuts inside (breakable_between), found in
// pieces of the text around each such break with the break taken out (a
// blank left where blanks stood beside it): «р/с 4081781050⏎0001234567»,
// «ИНН 7513⏎94988299», «8 (903) 456-60⏎-13», «ivanov@⏎mail.ru». A piece
// reaches a fixed length before and after its breaks; only the values that
// hold a break are added, and no requisite of a fixed length whose part
// before or after the break is one already (a number at a line's end and
// another opening the next line).
void add_broken_values(const QString& text, bool ascii, const BikKeys& biks, std::vector<Span>& out)
{
    constexpr qsizetype kBefore = 120, kAfter = 60;
    const qsizetype n = text.size();
    const auto blank = [&text](qsizetype i) { return text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == QChar(0xa0); };
    struct Break {
        qsizetype from, to; // the blanks and the line end taken out
        bool blanks;
    };
    std::vector<Break> breaks;
    for (qsizetype i = text.indexOf(u'\n'); i >= 0; i = text.indexOf(u'\n', i + 1)) {
        qsizetype a = i;
        if (a > 0 && text.at(a - 1) == u'\r')
            --a;
        while (a > 0 && i - a < 8 && blank(a - 1))
            --a;
        qsizetype b = i + 1;
        while (b < n && b - i < 8 && blank(b))
            ++b;
        if (a == 0 || b >= n || !breakable_between(text.at(a - 1), text.at(b)))
            continue;
        // A list's item opening the next line is no value's rest: «…12⏎3. Истец»,
        // but a code in brackets is: «+7 (⏎985) …»; nor is a table's row
        // number before its bar («… | РОХа № 1023000111⏎2 | Белова …»).
        qsizetype d = b;
        while (d < n && d - b < 3 && text.at(d).isDigit())
            ++d;
        if (d < n && d > b && d - b <= 2 && text.at(a - 1) != u'(' && (text.at(d) == u'.' || text.at(d) == u')')
            && d + 1 < n && text.at(d + 1).isSpace())
            continue;
        qsizetype bar = d;
        while (bar < n && bar - d < 8 && blank(bar))
            ++bar;
        if (d > b && d - b <= 2 && bar > d && bar < n && text.at(bar) == u'|')
            continue;
        // Nor is a form's next label, its words and its colon («…8383561⏎E-mail:
        // …», «⏎Телефон: …»).
        qsizetype l = b;
        int letters = 0;
        while (l < n && l - b < 30 && (text.at(l).isLetter() || text.at(l) == u'-' || blank(l))) {
            letters += text.at(l).isLetter();
            ++l;
        }
        if (letters >= 2 && l < n && text.at(l) == u':')
            continue;
        breaks.push_back({ a, b, std::any_of(text.begin() + a, text.begin() + b, [](QChar c) { return c != u'\r' && c != u'\n'; }) });
    }
    if (breaks.empty())
        return;
    // The values found already, by start: a requisite found whole on either
    // side of a break stays that one value.
    std::vector<std::pair<qsizetype, std::size_t>> found;
    for (std::size_t k = 0; k < out.size(); ++k)
        if (out[k].category == INN || out[k].category == OGRN || out[k].category == CARD
            || out[k].category == SNILS || (out[k].category == ACCOUNT && out[k].source == u"regex:6"))
            found.emplace_back(out[k].start, k);
    std::sort(found.begin(), found.end());
    // And the papers' numbers found whole, by start: a paper's whole number
    // at a line's end and another number opening the next line, which runs
    // on past the two read as one, are two («АБ 1234567⏎12 000 рублей»).
    const auto paper = [](const Span& s) {
        static const QSet<QString> sources { QStringLiteral("regex:11"), QStringLiteral("regex:12"),
            QStringLiteral("regex:23"), QStringLiteral("regex:25"), QStringLiteral("regex:28"),
            QStringLiteral("regex:29") };
        return sources.contains(s.source);
    };
    std::vector<std::pair<qsizetype, qsizetype>> papers; // (start, end)
    for (const Span& s : out)
        if (paper(s))
            papers.emplace_back(s.start, s.end);
    std::sort(papers.begin(), papers.end());
    const auto extends_paper = [&](qsizetype os, qsizetype oe) {
        const auto it = std::lower_bound(papers.begin(), papers.end(), std::make_pair(os, qsizetype { -1 }));
        if (it == papers.end() || it->first != os || it->second >= oe)
            return false;
        qsizetype k = oe;
        if (k < n && (blank(k) || text.at(k) == u'.' || text.at(k) == u','))
            ++k;
        return k < n && text.at(k).isDigit();
    };
    const auto holds_found = [&](const Span& s, qsizetype os, qsizetype oe) {
        auto it = std::lower_bound(found.begin(), found.end(), std::make_pair(os, std::size_t { 0 }));
        for (; it != found.end() && it->first < oe; ++it)
            if (out[it->second].category == s.category && out[it->second].end <= oe)
                return true;
        return false;
    };
    for (std::size_t k = 0; k < breaks.size();) {
        // A piece: the breaks whose reaches meet, from a blank or a line's
        // start before the first to a blank after the last.
        std::size_t last = k;
        while (last + 1 < breaks.size() && breaks[last + 1].from - breaks[last].to <= kBefore + kAfter)
            ++last;
        qsizetype from = std::max<qsizetype>(0, breaks[k].from - kBefore);
        while (from > 0 && from < breaks[k].from && !text.at(from - 1).isSpace())
            ++from;
        qsizetype to = std::min(n, breaks[last].to + kAfter);
        while (to < n && to - breaks[last].to < kAfter + 40 && !text.at(to).isSpace())
            ++to;
        QString piece;
        std::vector<qsizetype> at;
        qsizetype i = from;
        for (std::size_t j = k; j <= last; ++j) {
            for (; i < breaks[j].from; ++i) {
                piece += text.at(i);
                at.push_back(i);
            }
            if (breaks[j].blanks) {
                piece += u' ';
                at.push_back(breaks[j].from);
            }
            i = breaks[j].to;
        }
        for (; i < to; ++i) {
            piece += text.at(i);
            at.push_back(i);
        }
        at.push_back(to);
        std::vector<Span> spans;
        run_detectors(piece, Folded(piece), ascii, biks, &breakable_detectors(), spans);
        for (Span& s : spans) {
            if (s.end <= s.start)
                continue;
            const qsizetype os = at[static_cast<std::size_t>(s.start)];
            const qsizetype oe = at[static_cast<std::size_t>(s.end - 1)] + 1;
            if (oe - os == s.end - s.start || holds_found(s, os, oe) || (paper(s) && extends_paper(os, oe)))
                continue; // no break inside, or a requisite or a paper's number found whole beside it
            if (!labelled_if_checked(text, s, os))
                continue;
            out.push_back(Span { os, oe, s.category, text.mid(os, oe - os), s.source });
        }
        k = last + 1;
    }
}

// Takes out the card numbers found on an account's first sixteen digits
// spaced in fours («4081 7810 6552 6575 9809»): a card's detector ranks
// first, and the account's twenty digits are one value.
void drop_cards_in_accounts(std::vector<Span>& out)
{
    std::vector<std::pair<qsizetype, qsizetype>> accounts;
    for (const Span& s : out)
        if (s.category == ACCOUNT)
            accounts.emplace_back(s.start, s.end);
    if (accounts.empty())
        return;
    std::sort(accounts.begin(), accounts.end());
    std::vector<qsizetype> farthest(accounts.size());
    for (std::size_t k = 0; k < accounts.size(); ++k)
        farthest[k] = std::max(accounts[k].second, k > 0 ? farthest[k - 1] : accounts[k].second);
    std::erase_if(out, [&](const Span& s) {
        if (s.category != CARD)
            return false;
        const auto after = std::upper_bound(accounts.begin(), accounts.end(),
            std::make_pair(s.start, std::numeric_limits<qsizetype>::max()));
        const auto k = static_cast<std::size_t>(after - accounts.begin());
        return k > 0 && farthest[k - 1] >= s.end && farthest[k - 1] - s.start > s.end - s.start;
    });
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

bool on_state_domain(QStringView host)
{
    static const std::array<QStringView, 6> bodies { u"gov.ru", u"sudrf.ru", u"arbitr.ru", u"vsrf.ru", u"ksrf.ru",
        u"kremlin.ru" };
    return std::any_of(bodies.begin(), bodies.end(), [host](QStringView d) {
        return host == d || (host.size() > d.size() && host.endsWith(d) && host.at(host.size() - d.size() - 1) == u'.');
    });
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

namespace {


// Whether the line break at `lf` cuts a word at the text's fixed width: the
// line before is so long, and the break stands before a comma or a dot, or
// between two letters whose halves make a word or a name part that either
// alone is not («КРАСН⏎ОЯРСК», «Э⏎ДУАРД»); a cut between two words of their
// own stays («ВЫ⏎ДАН» may be either, and is left).
bool cut_at_width(const QString& text, qsizetype lf, qsizetype width)
{
    constexpr qsizetype kLongestWord = 40;
    const qsizetype end = lf > 0 && text.at(lf - 1) == u'\r' ? lf - 1 : lf;
    if (end < 1 || lf + 1 >= text.size() || !text.at(end - 1).isLetterOrNumber())
        return false;
    const qsizetype start = text.lastIndexOf(u'\n', end - 1) + 1;
    if (end - start != width)
        return false;
    // A comma or a dot opens no line: the cut fell right before it («Д. 151⏎,
    // КВ. 39», «УЛ⏎. МИРА»).
    if (text.at(lf + 1) == u',' || text.at(lf + 1) == u'.')
        return true;
    if (!text.at(end - 1).isLetter() || !text.at(lf + 1).isLetter())
        return false;
    qsizetype a = end;
    while (a > start && end - a < kLongestWord && text.at(a - 1).isLetter())
        --a;
    qsizetype b = lf + 1;
    while (b < text.size() && b - lf < kLongestWord && text.at(b).isLetter())
        ++b;
    const QString left = util::lower(text.mid(a, end - a));
    const QString right = util::lower(text.mid(lf + 1, b - lf - 1));
    const QString word = left + right;
    // A line opening with a letter no word opens with, or a consonant
    // doubled («Ф⏎РРУХ»), goes on a word of the line above.
    const char16_t opening = right.at(0).unicode();
    if (util::one_of(right.at(0), u"ьъы")
        || (right.size() > 1 && right.at(1).unicode() == opening && !util::one_of(right.at(0), u"аеёиоуэюясвж")))
        return true;
    // The whole may be a name part the dictionary guesses by its shape
    // («Колесниченко»); a half counts as a word only as the dictionary
    // holds it, and a lone letter only as one of the words of one letter
    // («Е⏎ВГЕНЬЕВИЧ» is cut, «А⏎ПЕТРОВ» is not).
    const auto word_of_its_own
        = [](const QString& half) { return half.size() == 1 ? util::one_of(half.at(0), u"авкосуия") : known(half); };
    return (known(word) || !name_roles(word).empty()) && !(word_of_its_own(left) && word_of_its_own(right));
}

// Whether the word ending at `i` stands in a right column, a run of four
// blanks or more between it and its line's start, and the next line's text
// at `after` begins left of that column: there it is the left column's,
// where no half of the word goes on («…, 623406, Свердлов-⏎обл., г. …      ская
// обл.»). Read back a line's length at most. Two or three blanks part
// the columns too where the left one runs near the right («…обязательств
// 3.1. … обес-»), when the next line has its own gap right before the same
// place.
bool in_right_column(const QString& text, qsizetype i, qsizetype after)
{
    constexpr qsizetype kLine = 240, kSlack = 3;
    qsizetype line = i;
    while (line > 0 && i - line < kLine && text.at(line - 1) != u'\n')
        --line;
    const qsizetype next_line = text.lastIndexOf(u'\n', after - 1) + 1;
    const auto narrow_gap = [&](qsizetype column) {
        const qsizetype below = next_line + (column - line);
        if (column - line < 8 || below >= text.size()
            || QStringView(text).mid(next_line, below - next_line).contains(u'\n'))
            return false;
        return text.at(below) != u' ' && text.at(below - 1) == u' ' && text.at(below - 2) == u' '
            && after - next_line < column - line - kSlack;
    };
    int run = 0;
    for (qsizetype k = i - 1; k >= 0 && i - k < kLine && text.at(k) != u'\n'; --k)
        if (text.at(k) != u' ') {
            if (run >= 2 && narrow_gap(k + 1 + run))
                return true;
            run = 0;
        } else if (++run == 4) {
            qsizetype column = k;
            while (column < i && text.at(column) == u' ')
                ++column;
            return k > line && after - next_line < column - line - kSlack;
        }
    return false;
}

} // namespace

// Whether the line break at `lf` cuts a word of a value a form wraps onto
// its next line, indented to where the value's line begins («…, ул.
// Ф⏎                                 рунзе, д. 5А»): a capital and at most
// two small letters end the line after a blank, the next line opens with
// small letters, and the halves make a word, a name part or a place's name
// that neither alone is. Only a text whose lines are cut at no width asks.
bool cut_in_indented_value(const QString& text, qsizetype lf)
{
    constexpr qsizetype kIndent = 8, kLongestWord = 40, kLine = 240;
    const qsizetype end = lf > 0 && text.at(lf - 1) == u'\r' ? lf - 1 : lf;
    qsizetype a = end;
    while (a > 0 && end - a < 3 && text.at(a - 1).isLower())
        --a;
    if (a < 2 || !text.at(a - 1).isUpper() || text.at(a - 2) != u' ')
        return false;
    --a;
    qsizetype b = lf + 1;
    while (b < text.size() && text.at(b) == u' ')
        ++b;
    const qsizetype indent = b - lf - 1;
    if (indent < kIndent || b + 1 >= text.size() || !text.at(b).isLower() || !text.at(b + 1).isLower())
        return false;
    // The line above opens its value at the same column: indented so, or
    // after its label's blanks or leader.
    qsizetype line = a;
    while (line > 0 && a - line < kLine && text.at(line - 1) != u'\n')
        --line;
    if (a - line < indent || text.at(line + indent - 1) != u' ' || text.at(line + indent) == u' ')
        return false;
    qsizetype c = b;
    while (c < text.size() && c - b < kLongestWord && text.at(c).isLetter())
        ++c;
    const QString left = util::lower(text.mid(a, end - a));
    const QString right = util::lower(text.mid(b, c - b));
    const QString word = left + right;
    const auto word_of_its_own
        = [](const QString& half) { return half.size() == 1 ? util::one_of(half.at(0), u"авкосуия") : known(half); };
    return (known(word) || !name_roles(word).empty() || is_place_word(word)) && !word_of_its_own(left)
        && !word_of_its_own(right);
}

// The width a text layer cut its lines at, whatever fell there (a register
// printed so, in capitals: «… ЗАЛОГОДАТЕЛЬ: КОЛЕСНИЧЕНК⏎О ВАЛЕНТИНА …»): the
// length most of its lines have, eight of them at least, forty characters
// or more; else 0.
qsizetype fixed_width(const QString& text)
{
    constexpr int kLines = 8;
    constexpr qsizetype kNarrowest = 40, kWidest = 200;
    if (text.size() < kLines * kNarrowest)
        return 0;
    std::vector<int> count(static_cast<std::size_t>(kWidest + 1), 0);
    int lines = 0;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = text.indexOf(u'\n', at);
        if (end < 0)
            end = text.size();
        const qsizetype length = end - at - (end > at && text.at(end - 1) == u'\r');
        if (length > 0) {
            ++lines;
            if (length >= kNarrowest && length <= kWidest)
                ++count[static_cast<std::size_t>(length)];
        }
        at = end + 1;
    }
    const auto most = std::max_element(count.begin(), count.end());
    return *most >= kLines && 2 * *most >= lines ? most - count.begin() : 0;
}

std::optional<JoinedText> join_broken_words(const QString& text)
{
    constexpr char16_t kSoftHyphen = 0x00AD;
    const qsizetype n = text.size();
    // Only a soft hyphen, a line break or a hyphen can join two pieces: a
    // text with none of them (most sentences) is passed over by one test of
    // each character with no branch inside.
    {
        const char16_t* const p = reinterpret_cast<const char16_t*>(text.utf16());
        unsigned any = 0;
        for (qsizetype i = 0; i < n; ++i)
            any |= static_cast<unsigned>(p[i] == kSoftHyphen) | static_cast<unsigned>(p[i] == u'\n')
                | static_cast<unsigned>(p[i] == u'-') | static_cast<unsigned>(p[i] == 0x2010);
        if (any == 0)
            return std::nullopt;
    }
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
    // Whether [from, to) is the whole word `word`.
    const auto word_at = [&](qsizetype from, qsizetype to, QStringView word) {
        return from >= 0 && to <= n && (from == 0 || !text.at(from - 1).isLetter())
            && (to >= n || !text.at(to).isLetter()) && QStringView(text).mid(from, to - from) == word;
    };
    // «пр-т», «пр-д», «пр-кт» or «б-р» broken at its hyphen at `hyphen`, its rest at `rest`.
    const auto street_kind_cut = [&](qsizetype hyphen, qsizetype rest) {
        if (word_at(hyphen - 2, hyphen, u"пр"))
            return word_at(rest, rest + 1, u"т") || word_at(rest, rest + 1, u"д") || word_at(rest, rest + 2, u"кт");
        return word_at(hyphen - 1, hyphen, u"б") && word_at(rest, rest + 1, u"р");
    };
    const qsizetype width = fixed_width(text);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == kSoftHyphen) {
            skip(i, line_break(i + 1));
            i = copied - 1;
            continue;
        }
        if (c == u'\n' && width > 0 && cut_at_width(text, i, width)) {
            skip(i > 0 && text.at(i - 1) == u'\r' ? i - 1 : i, i + 1);
            continue;
        }
        if (c == u'\n' && width == 0 && i > 0 && text.at(i - 1).isLetter() && cut_in_indented_value(text, i)) {
            skip(i > 0 && text.at(i - 1) == u'\r' ? i - 1 : i, line_break(i));
            i = copied - 1;
            continue;
        }
        if ((c != u'-' && c != 0x2010) || i == 0 || !text.at(i - 1).isLetter())
            continue;
        const qsizetype after = line_break(i + 1);
        if (after == i + 1 || after >= n || !text.at(after).isLetter() || in_right_column(text, i, after))
            continue;
        // A street's kind cut short with a hyphen of its own and broken
        // there («Ленинский пр-⏎т, д. 10», «Тверской б-⏎р») keeps its hyphen.
        if (street_kind_cut(i, after)) {
            skip(i + 1, after);
            i = after - 1;
            continue;
        }
        // A word is never broken before its last letter alone: a lone small
        // letter opening the next line is a word of its own, the line before
        // ended by a hyphen of its own («г. Каменска-⏎о регистрации ТС …»,
        // a text layer's two columns read across).
        if (text.at(after).isLower() && (after + 1 >= n || !text.at(after + 1).isLetter()))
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
    // no part of the text («> г. Томск, ул. Мира,⏎> д. 5»); and a Latin «N»
    // for «№» written as the sign.
    const QString text = with_number_signs(without_reply_marks(matchable(original)));
    const bool ascii = only_ascii_digits(text);
    BikKeys biks;
    // The pattern opens with «БИК» as written: a text without its «Б» is
    // not searched.
    if (text.contains(u'Б'))
        for (const auto& m : bik_find_re().on(ascii).find_all(text))
            biks.add(m.group(1));

    const Folded folded(text);
    std::vector<Span> out;
    run_detectors(text, folded, ascii, biks, nullptr, out);
    add_broken_values(text, ascii, biks, out);
    drop_cards_in_accounts(out);
    add_phone_extensions(text, folded, out);
    drop_treasury_requisites(folded, out);
    drop_post_receipt_requisites(folded, out);
    drop_passports_on_licences(out);
    drop_animals_birth_dates(text, out);
    drop_forest_cadastres(text, out);
    add_document_values(text, folded, ascii, out);
    add_professional_papers(text, folded, ascii, out);
    add_requisite_values(text, folded, ascii, out);
    add_foreign_letter_series(text, out);
    const std::size_t orgs = out.size();
    // Every firm's name the pattern takes is quoted: a text with no quote is
    // not searched.
    // Told by one test of each character with no branch inside.
    const bool quoted = [&text] {
        const char16_t* const p = reinterpret_cast<const char16_t*>(text.utf16());
        unsigned any = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = p[i];
            any |= static_cast<unsigned>(u == u'«') | static_cast<unsigned>(u == u'"')
                | static_cast<unsigned>(u == u'“') | static_cast<unsigned>(u == u'„')
                | static_cast<unsigned>(u == u'\'') | static_cast<unsigned>(u == u'<');
        }
        return any != 0;
    }();
    if (quoted)
        for (const auto& m : org_matches(text))
            if (const qsizetype start = org_start(text, m); org_is_firm(text, start, m.end()))
                out.push_back(
                    Span { start, m.end(), ORG, text.mid(start, m.end() - start), QStringLiteral("regex:org") });
    add_unquoted_orgs(text, orgs, out);
    const std::size_t addresses = out.size();
    add_addresses(text, folded, ascii, out);
    add_address_fields(text, folded, out);
    add_column_postcodes(text, folded, ascii, addresses, out);
    add_birth_years(text, folded, out);
    add_spelt_numbers(text, out);
    // A legal form with a quoted name inside an address is the garden
    // partnership of its plots, part of the address and no party. The
    // addresses by start, each with the farthest end of those up to it: an
    // organisation is looked up, not compared with every address.
    std::vector<std::pair<qsizetype, qsizetype>> reach; // (start, farthest end)
    for (auto a = out.begin() + static_cast<std::ptrdiff_t>(addresses); a != out.end(); ++a)
        if (a->category == ADDRESS)
            reach.emplace_back(a->start, a->end);
    std::sort(reach.begin(), reach.end());
    std::vector<qsizetype> farthest(reach.size());
    for (std::size_t k = 0; k < reach.size(); ++k)
        farthest[k] = std::max(reach[k].second, k > 0 ? farthest[k - 1] : reach[k].second);
    const auto inside_address = [&](const Span& org) {
        // Longer and around it: beginning before it and reaching its end, or
        // beginning with it and reaching past its end.
        const auto same = std::lower_bound(reach.begin(), reach.end(), std::make_pair(org.start, qsizetype { -1 }));
        const auto after = std::upper_bound(
            reach.begin(), reach.end(), std::make_pair(org.start, std::numeric_limits<qsizetype>::max()));
        const std::size_t before = static_cast<std::size_t>(same - reach.begin());
        return (before > 0 && farthest[before - 1] >= org.end) || (after != same && (after - 1)->second > org.end);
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
