// E-mail and web addresses and telephone numbers.
#include "anon/detect_common.h"
#include "util/text.h"

#include <QStringList>
#include <algorithm>
#include <array>

namespace verdolina::anon::detect {

namespace {

// A found web address in lower case without its scheme.
QString without_scheme(const QString& value)
{
    QString s = util::lower(value);
    for (const QString& scheme : { QStringLiteral("https://"), QStringLiteral("http://") })
        if (s.startsWith(scheme))
            return s.mid(scheme.size());
    return s;
}

// The host of a found web address: scheme, user part, port and path removed,
// lower case, no final dot. A backslash ends the host as a slash does, as
// browsers read it.
QString host_of(const QString& value)
{
    QString s = without_scheme(value);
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

// A bank's site: a label of its host, or a part of one after a hyphen, ends
// in «bank» («vokbank.ru», «alfa-bank.ru»), as no lawyer's «bankrot-help.ru»
// does. A bank stays in clear wherever it is named, and so does its site.
bool is_bank_site(const QString& value)
{
    const QString host = host_of(value);
    for (const QString& label : host.split(u'.'))
        for (const QString& part : label.split(u'-'))
            if (part.endsWith(QStringLiteral("bank")))
                return true;
    return false;
}

// A public classifieds or marketplace service named as a source («avito.ru»
// in an appraiser's table of analogues): its host alone, or under it, with
// no path. A path may lead to one person's advert or profile, which stays
// hidden («avito.ru/user/…»), and so does an e-mail at the service.
bool is_public_service_site(const QString& value)
{
    static const QStringList services {
        QStringLiteral("avito.ru"),
        QStringLiteral("cian.ru"),
        QStringLiteral("domclick.ru"),
        QStringLiteral("youla.ru"),
        QStringLiteral("auto.ru"),
        QStringLiteral("drom.ru"),
        QStringLiteral("ozon.ru"),
        QStringLiteral("wildberries.ru"),
        QStringLiteral("realty.yandex.ru"),
        QStringLiteral("market.yandex.ru"),
    };
    QString s = without_scheme(value);
    if (s.endsWith(u'/'))
        s.chop(1);
    if (s.contains(u'/') || s.contains(u'@') || s.contains(u'?') || s.contains(u'#') || s.contains(u':'))
        return false;
    return std::any_of(services.begin(), services.end(),
        [&s](const QString& domain) { return s == domain || s.endsWith(u'.' + domain); });
}

// A court's or a public body's mailbox: its host lies under the state's
// domains («kumi@ryazan.gov.ru», «…@sudrf.ru»), and it stays in clear as
// the body's site does.
bool email_check(const QString& value, const QString&)
{
    QString host = host_of(value);
    host.removeIf([](QChar c) { return c.isSpace(); });
    return !on_state_domain(host);
}

bool site_check(const QString& value, const QString&)
{
    return !is_allowed_site(value) && !is_bank_site(value) && !is_public_service_site(value);
}

// Whether the text holds a dot, two digits, a dot and two digits («.45.67»),
// as every phone written with dots ends: most texts hold dots, few such a
// pair, and the pattern is then not run over them. A digit is one the
// matcher's \d may take: a decimal digit, or a character this library does
// not know (the matcher's tables may be newer).
bool holds_dotted_pairs(const QString& t)
{
    const qsizetype n = t.size();
    // The code point at `i` and its length, when it may be a digit; 0 when not.
    const auto digit = [&t, n](qsizetype i) -> qsizetype {
        if (i >= n)
            return 0;
        const char16_t u = t.at(i).unicode();
        if (u < 0x660)
            return u >= u'0' && u <= u'9' ? 1 : 0;
        char32_t c = u;
        qsizetype length = 1;
        if (QChar::isHighSurrogate(u) && i + 1 < n && t.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(u, t.at(i + 1).unicode());
            length = 2;
        }
        return QChar::isDigit(c) || QChar::category(c) == QChar::Other_NotAssigned ? length : 0;
    };
    const auto pair_at = [&digit](qsizetype i) {
        const qsizetype first = digit(i);
        return first > 0 && digit(i + first) > 0 ? first + digit(i + first) : 0;
    };
    for (qsizetype dot = t.indexOf(u'.'); dot >= 0; dot = t.indexOf(u'.', dot + 1))
        if (const qsizetype pair = pair_at(dot + 1);
            pair > 0 && dot + 1 + pair < n && t.at(dot + 1 + pair) == u'.' && pair_at(dot + 2 + pair) > 0)
            return true;
    return false;
}

// E.164 allows 15 digits with the country code; fewer than 10 are rare
// outside a few small states and would take sums and references.
bool international_phone_check(const QString& value, const QString&)
{
    const qsizetype digits = std::count_if(value.begin(), value.end(), [](QChar c) { return c.isDigit(); });
    return digits >= 10 && digits <= 15;
}

// Whether only the separators of a list («, », «; », « / », « и ») stand
// between two numbers of one line.
bool listed_together(const QString& t, qsizetype end, qsizetype next)
{
    if (next - end > 8)
        return false;
    QString words;
    bool separated = false;
    for (qsizetype i = end; i < next; ++i) {
        const QChar c = t.at(i);
        if (c == u',' || c == u';' || c == u'/' || c == u' ' || c == u'\t' || c == QChar(0xa0))
            separated = true;
        else if (c.isLetter())
            words += c;
        else
            return false;
    }
    return separated && (words.isEmpty() || words == u"и" || words == u"или");
}

Windows mobile_windows(const Folded& f, bool ascii_digits)
{
    Windows out;
    for (const qsizetype at : bare_mobiles(f, ascii_digits))
        out.emplace_back(at, at);
    return out;
}

} // namespace

std::vector<qsizetype> bare_mobiles(const Folded& f, bool ascii_digits)
{
    const QString& t = f.text;
    // Ten digits beginning with 9, and the trunk-prefixed mobiles of eleven
    // («89161234567», «79161234567»), which stand for themselves; each a
    // phone (1) after a phone word, none (-1) after another label, else
    // unsure (0). A landline's ten digits with its area code («4822123456»,
    // «84822123456») are a phone after a phone word, or in a list with one;
    // eleven digits with the prefix 7 only after a phone word, its own or a
    // neighbour's in a list: alone they are as often a document's number.
    struct Number {
        qsizetype at, end;
        bool bare;
        int phone;
        bool worded; // a phone word before it or its neighbour in a list
        bool seven;
    };
    std::vector<Number> numbers;
    for (const auto& [at, length] : f.runs_of_digits(ascii_digits)) {
        const int first = t.at(at).digitValue();
        const int second = length > 1 ? t.at(at + 1).digitValue() : -1;
        const auto area = [](int d) { return d == 3 || d == 4 || d == 8; };
        const bool bare = length == 10 && first == 9;
        const bool trunk = length == 11 && (first == 7 || first == 8) && second == 9;
        const bool landline
            = (length == 10 && area(first)) || (length == 11 && (first == 7 || first == 8) && area(second));
        if (!bare && !trunk && !landline)
            continue;
        const NumberLabel label = label_before(f, at);
        const int phone = label == NumberLabel::Phone ? 1 : label != NumberLabel::None ? -1 : trunk ? 1 : 0;
        numbers.push_back({ at, at + length, bare, phone, label == NumberLabel::Phone, length == 11 && first == 7 });
    }
    // In a list a number takes the word of its neighbour; two bare mobiles
    // listed together are a list of phones by themselves.
    for (std::size_t k = 1; k < numbers.size(); ++k) {
        Number &a = numbers[k - 1], &b = numbers[k];
        if (!listed_together(t, a.end, b.at))
            continue;
        if (b.phone == 0 && (a.phone == 1 || (a.phone == 0 && a.bare && b.bare)))
            b.phone = 1;
        if (a.phone == 0 && b.phone == 1)
            a.phone = 1;
        b.worded = b.worded || (a.worded && b.phone == 1);
    }
    for (std::size_t k = numbers.size(); k-- > 1;) {
        Number &a = numbers[k - 1], &b = numbers[k];
        if (!listed_together(t, a.end, b.at))
            continue;
        if (a.phone == 0 && b.phone == 1)
            a.phone = 1;
        a.worded = a.worded || (b.worded && a.phone == 1);
    }
    std::vector<qsizetype> out;
    for (const Number& n : numbers)
        if (n.phone == 1 && (!n.seven || n.worded))
            out.push_back(n.at);
    return out;
}

namespace {

// Where a city number of five to seven digits in groups opening at `at`
// ends («45-27-90», «3-42-19»); -1 where none does.
qsizetype city_number_end(const QString& t, qsizetype at)
{
    const auto digits = [&t](qsizetype i, int least, int most) {
        qsizetype k = i;
        while (k < t.size() && k - i < most && t.at(k).isDigit())
            ++k;
        return k - i >= least ? k : qsizetype { -1 };
    };
    qsizetype k = digits(at, 1, 3);
    for (int group = 0; group < 2 && k >= 0; ++group)
        k = k < t.size() && t.at(k) == u'-' ? digits(k + 1, 2, 2) : -1;
    if (k < 0 || (k < t.size() && (t.at(k).isLetterOrNumber() || t.at(k) == u'-')))
        return -1;
    return k;
}

// The words of a phones' column heading, numbered while the detectors are
// built («Телефон», «тел.» in any case).
std::array<int, 2> phone_words { -1, -1 };

// A city number alone in a cell of a table's column headed by a phone's
// word («| Телефон |» over «| 52-07-31 |»): its heading names it as a
// phone word before it does (detector 24). Only such a cell whole, or the
// number and its kind in brackets («70-44-12 (дом.)»): a flat's, a sum's
// or a date's cell in that column is none.
void add_phone_column(const QString& text, const Folded& f, std::vector<Span>& out)
{
    constexpr qsizetype kLongestHeading = 60;
    if (!holds_word(f, &phone_words[0]) && !holds_word(f, &phone_words[1]))
        return;
    const auto heading = [&text](qsizetype a, qsizetype b) {
        if (b - a > kLongestHeading)
            return false;
        const QString cell = util::lower(text.mid(a, b - a));
        return cell.contains(u"телефон") || cell.startsWith(u"тел.") || cell.contains(QStringLiteral(" тел."));
    };
    for_each_cell_under(
        f,
        [&](const TableRow& row) {
            std::vector<std::size_t> heads;
            for (std::size_t k = 0; k < row.cells.size(); ++k)
                if (heading(row.cells[k].first, row.cells[k].second))
                    heads.push_back(k);
            return heads;
        },
        [&](qsizetype a, qsizetype b) {
            const qsizetype e = a < b ? city_number_end(text, a) : -1;
            if (e < 0)
                return;
            qsizetype rest = e;
            while (rest < b && text.at(rest) == u' ')
                ++rest;
            if (rest == b || text.at(rest) == u'(')
                out.push_back(Span { a, e, PHONE, text.mid(a, e - a), QStringLiteral("regex:24") });
        });
}

} // namespace

void add_phone_extensions(const QString& text, const Folded& folded, std::vector<Span>& out)
{
    // Read at the phone's end only, a few blanks, a comma or a bracket
    // before the word: «… доб. 214», «…, доп. 12», «(вн. 3051)», «ext. 27».
    // Digits going on as a phone's groups open another phone, «доп.» for a
    // second number («…, доп. 8 (8482) 51-66-07»), no extension.
    static const Regex extension = compile_pattern(
        QStringLiteral(R"([ \t\x{a0}]{0,3}+,?[ \t\x{a0}]{0,3}+\(?[ \t\x{a0}]?(?:доб(?:авочн[а-яё]{0,3}+)?|доп|вн|ext|)"
                       R"(extension)\.?[ \t\x{a0}]{0,3}+(?:[:№#][ \t\x{a0}]{0,3}+)?(\d{1,6}))"
                       R"((?![\d\wА-Яа-яЁё]|[ \t\x{a0}]{1,3}+\(?\d|[\-–]\d))"),
        true);
    // A local number listed right after a phone is the same line's other
    // number, its area code left out: «тел. 8 (4822) 12-34-56, 12-34-57»;
    // the phones' kinds may stand after them in brackets or before them cut
    // short: «+7 912 604-33-18 (мобильный), 45-27-90 (домашний)», «…, дом.
    // 3-42-19», «…; раб. тел. 2-19-64».
    static const QString kind
        = QStringLiteral(R"((?:(?:мобильн|сотов|домашн|рабоч|служебн)[а-яё]{0,3}+|моб\.?|сот\.?|дом\.?|раб\.?))");
    static const Regex listed
        = compile_pattern(QStringLiteral(R"((?:[ \t\x{a0}]{0,3}+\()") + kind + QStringLiteral(R"(\))?)")
                + QStringLiteral(R"((?:[ \t\x{a0}]{0,3}+[,;/][ \t\x{a0}]{0,3}+(?:(?:или|и)[ \t\x{a0}]{1,3}+)?|)"
                                 R"([ \t\x{a0}]{1,3}+(?:или|и)[ \t\x{a0}]{1,3}+|(?<=\))[ \t\x{a0}]{1,3}+))")
                + QStringLiteral(R"((?:(?<![\wА-Яа-яЁё]))") + kind
                + QStringLiteral(R"((?:[ \t\x{a0}]{1,3}+тел\.?)?[ \t\x{a0}]{0,3}+:?[ \t\x{a0}]{0,3}+)?)")
                + QStringLiteral(R"((\d{1,3}-\d{2}-\d{2})(?![\d\wА-Яа-яЁё]|-\d))"),
            true);
    constexpr int kMostListed = 4;
    const std::size_t phones = out.size();
    for (std::size_t k = 0; k < phones; ++k) {
        Span& s = out[k];
        if (s.category != PHONE || s.end >= text.size())
            continue;
        if (const auto m = extension.match_at(text, s.end)) {
            s.end = m->end(1);
            s.value = text.mid(s.start, s.end - s.start);
        }
        qsizetype end = s.end;
        const QString source = s.source;
        // A listed number's groups («12-34-56») stand within a short reach
        // of the phone's end: most phones are not asked the pattern.
        const auto groups_near = [&text](qsizetype from) {
            constexpr qsizetype kReach = 72;
            const qsizetype to = std::min(text.size() - 3, from + kReach);
            for (qsizetype i = from + 1; i < to; ++i)
                if (text.at(i) == u'-' && text.at(i - 1).isDigit() && text.at(i + 1).isDigit()
                    && text.at(i + 2).isDigit())
                    return true;
            return false;
        };
        for (int n = 0; n < kMostListed && end < text.size() && groups_near(end); ++n) {
            const auto m = listed.match_at(text, end);
            if (!m)
                break;
            out.push_back(Span { m->start(1), m->end(1), PHONE, m->group(1), source });
            end = m->end(1);
        }
    }
    add_phone_column(text, folded, out);
}

qsizetype site_trim(const QString& text, qsizetype s, qsizetype e)
{
    static const QString trailing = QStringLiteral(".,;:)»");
    while (e > s && trailing.contains(text.at(e - 1)))
        --e;
    return e;
}

void add_contact_detectors(DetectorTable& t)
{
    phone_words = { number_of(folded_words(), QStringLiteral("елефон")), number_of(folded_words(), QStringLiteral("тел.")) };
    // 0: a wrapped line may break it after a dot, an underscore or a
    // hyphen of its user's part («ivan.⏎petrov@mail.ru»), and after its
    // domain's last dot, where a top-level domain opens the next line in
    // small letters or capitals («ivanov@gmail.⏎com»), never a sentence's
    // first word («Com. 5»).
    t.add(0, EMAIL,
        QStringLiteral(R"([A-Za-z0-9._%+\-]+(?:(?<=[A-Za-z][._\-])[ \t\x{a0}]{0,8}+\r?\n[ \t\x{a0}]{0,8}+)"
                       R"([A-Za-z0-9._%+\-]+)?@[A-Za-z0-9.\-]+\.(?:[ \t\x{a0}]{0,8}+\r?\n[ \t\x{a0}]{0,8}+)"
                       R"((?=(?:ru|com|net|org|su|info|biz|рф|pro|io|me|by|kz|ua|online|site|)"
                       R"(RU|COM|NET|ORG|SU|INFO|BIZ|РФ|PRO|IO|ME|BY|KZ|UA|ONLINE|SITE)(?![\wА-Яа-яЁё])))?)"
                       R"([A-Za-zА-Яа-я]{2,}|[A-Za-z0-9._%+\-]++(*SKIP)(*F))"),
        false, email_check);
    t.last().may_match = any_written({ u"@" });
    // 1: no skip past a first label ending in http, https or www, inside which
    // a later start could open the other two forms.
    t.add(1, SITE,
        led(QStringLiteral("[a-z0-9]"),
            QStringLiteral(
                R"((?:https?://[^\s<>"«»]+|www\.[^\s<>"«»]+|(?<![@\w.])[a-z0-9][a-z0-9\-]*)"
                R"((?:\.[a-z0-9\-]+){0,126}\.(?:ru|рф|com|net|org|su|info|biz|рус|online|site|pro|io))"
                R"((?![\w])(?:/[^\s<>"«»]*)?|(?<![@\w.])[a-z0-9][a-z0-9\-]*+(?<!http|https|www)(*SKIP)(*F)))")),
        true, site_check);
    // A site opens with its scheme or «www.», or ends its host in one of these domains.
    t.last().may_match = any_word({ u"http", u"www.", u".ru", u".рф", u".com", u".net", u".org", u".su", u".info",
        u".biz", u".рус", u".online", u".site", u".pro", u".io" });
    // A wrapped line may break a number right after the hyphen between two
    // of its groups: «555-⏎12-34».
    const QString hyphen_break = QStringLiteral(R"(-[ \t\x{a0}]{0,8}+\r?\n[ \t\x{a0}]{0,8}+)");
    const QString sep = QStringLiteral("(?:") + hyphen_break + QStringLiteral(R"(|[\s\-])?)");
    const QString hyphen = QStringLiteral("(?:") + hyphen_break + QStringLiteral("|-)");
    // Or inside a group of its digits: «123-4⏎5-67»; never into the number
    // that opens the next line's table row or list item («…806481⏎2 | Полис»,
    // «…806481⏎2) копия»).
    const QString line_break = QStringLiteral(
        R"([ \t\x{a0}]{0,8}+\r?\n[ \t\x{a0}]{0,8}+(?!\d{1,3}+(?:[ \t\x{a0}]{0,8}+\||[.)][ \t\x{a0}])))");
    const auto group = [&line_break](int n) {
        return QStringLiteral(R"(\d(?:\d|)") + line_break + QStringLiteral(R"(\d){)") + QString::number(n - 1) + u'}';
    };
    // The area code of three, four or five digits and the local number's
    // first group: ten digits with the two groups of two that follow.
    const auto area = [&sep, &group](const QString& open, const QString& close) {
        return QStringLiteral("(?:") + open + group(3) + close + sep + group(3) + u'|' + open + group(4) + close + sep
            + group(2) + u'|' + open + group(5) + close + sep + QStringLiteral(R"(\d))");
    };
    // 15: after the trunk prefix, «8 (495) 765-43-21», «8 (3822) 41-17-05»,
    // «+7 (34922) 5-12-34»; or a landline's area code in brackets with no
    // prefix, «(495) 123-45-67». Russian area codes begin with 3, 4, 8 or
    // 9, which no year in brackets does.
    t.add(15, PHONE,
        QStringLiteral(R"((?:(?:(?<![\d+])(?:\+7|8)|\+7)[\s\-]?)")
            + area(QStringLiteral(R"(\(?)"), QStringLiteral(R"(\)?)"))
            + QStringLiteral(R"(|(?<![\w+()\-])(?=\([3489]))") + area(QStringLiteral(R"(\()"), QStringLiteral(R"(\))"))
            + u')' + sep + group(2) + sep + group(2) + NDA(),
        false);
    t.last().may_match = any_written({ u"8", u"+7", u"(" });
    // 24: a local number of five to seven digits after a phone word or a
    // fax's, which the trunk-prefixed form of detector 15 misses: «тел.
    // 45-67-89», «факс 45-67-90».
    t.add(24, PHONE,
        QStringLiteral(R"((?=[тф])(?:(?:(?<![\wА-Яа-яЁё])(?:тел\.?|факс\w{0,3}+)|телефон\w*+)[^\d\n]{0,20}?(?P<v>)")
            + ND() + QStringLiteral(R"((?:\d{3}|\d{1,2}))") + hyphen + QStringLiteral(R"(\d{2})") + hyphen
            + QStringLiteral(R"(\d{2}))") + NDA() + QStringLiteral(R"(|телефон\w*+(*SKIP)(*F)))"),
        true);
    t.last().may_match = any_word({ u"тел", u"факс" });
    // 26: a phone number in international form with a country code other than Russia's
    // («+44 20 7946 0958», «+1 (212) 555-01-00»): 10 to 15 digits in groups,
    // never an amount with its kopecks or cents («+15 000 000,00»).
    t.add(26, PHONE,
        QStringLiteral(R"((?<![\w+])\+(?!7)[1-9]\d{0,2}(?:(?:)") + hyphen_break
            + QStringLiteral(R"(|[ \-\x{a0}])?\(?\d{1,5}\)?){1,6}+(?![,.]\d))") + NDA(),
        false, international_phone_check);
    t.last().may_match = [](const Folded& f) { return f.text.contains(u'+'); };
    // 31: a mobile number of ten digits without its trunk prefix after a
    // phone word or in a list of phones: «Телефоны: 9161234567, 9031234567»;
    // eleven with the prefix 7, and a landline's digits after a phone word
    // (bare_mobiles).
    t.add(31, PHONE, ND() + QStringLiteral(R"((?:[78]\d{10}|\d{10}))") + NDA(), false, nullptr, mobile_windows);
    t.last().may_match = digit_run(10);
    // 41: a phone with dots between its groups: «8.916.123.45.67», «+7 (4822)
    // 12.34.56», «916.123.45.67». Without a prefix only a mobile's code, as
    // no date, version or address of a network has its shape.
    {
        const QString prefix = QStringLiteral(R"((?<![\w+.\-])(?:\+7|8)[ .]?)");
        const auto code = [](const QString& digits) {
            return QStringLiteral(R"((?:\()") + digits + QStringLiteral(R"(\)[ .]?|)") + digits
                + QStringLiteral(R"(\.))");
        };
        t.add(41, PHONE,
            led(QStringLiteral("[+89(]"),
                QStringLiteral("(?:") + prefix + QStringLiteral("(?:") + code(QStringLiteral(R"([3489]\d{2})"))
                    + QStringLiteral(R"(\d{3}|)") + code(QStringLiteral(R"([348]\d{3})"))
                    + QStringLiteral(R"(\d{2})|(?<![\w+.\-(])9\d{2}\.\d{3}|(?<![\w+.\-])\([3489]\d{2}\)[ ]?\d{3}))")
                    + QStringLiteral(R"(\.\d{2}\.\d{2}(?!\d|[.\-]\d))")),
            false);
        t.last().may_match = [](const Folded& f) { return holds_dotted_pairs(f.text); };
    }
    // 42: a messenger's or a social network's account: a name after «@»
    // that no e-mail's user part stands before («Telegram: @ivan_petrov»),
    // a Telegram link («t.me/ivan_petrov»), a Skype login after its word.
    t.add(42, MANUAL,
        led(QStringLiteral("[@tTsSсС]"),
            QStringLiteral(R"((?<![A-Za-z0-9._%+\-@])@[A-Za-z][A-Za-z0-9_]{2,31}+(?![A-Za-z0-9_@]|\.[A-Za-z]))"
                           R"(|(?<![\w.])t\.me/[A-Za-z0-9_]{3,64}+(?![\w/])|)"
                           // After a colon or a dash any login; with blanks alone one of
                           // a login's shape, no word («Skype Technologies»). A full stop
                           // after it ends the sentence.
                           R"((?<![\w])(?i:skype|скайп\w{0,3}+)[ \t\x{a0}]*+(?:[:\-—][ \t\x{a0}]*+|)"
                           R"((?<=[ \t\x{a0}])(?=live:|[A-Za-z][A-Za-z\-]{0,31}+(?:[0-9_]|\.[A-Za-z0-9]))))"
                           R"((?P<v>(?:live:)?[A-Za-z](?:[A-Za-z0-9_\-]|\.(?=[A-Za-z0-9_\-])){3,31}+)(?![\w@]))")),
        false);
    t.last().may_match = any_word({ u"@", u"t.me", u"skype", u"скайп" });
    // 38: a mobile after its trunk prefix in any grouping of its last seven
    // digits («+7 916 12 34 567», «8 916 1234 567», «+7 (916) 1-234-567»),
    // or without the prefix with its code in brackets or followed by a
    // hyphen («(916) 12 34 567», «916-123-45-67»); a landline so with its
    // code in brackets («8 (343) 2-12-34-56»). A line may break it anywhere.
    // Never the first part of a longer run of groups. The groupings detector
    // 15 takes after a prefix or a bracket (3-2-2, 3-4, seven together, and
    // so on for the longer codes) are left to it, not found twice.
    {
        const QString gap = QStringLiteral("(?:[ \\t\\x{a0}\\-]|") + line_break + u')';
        const QString prefix = QStringLiteral(R"((?:(?<![\d+])8|(?<![\w+])\+[ \t\x{a0}]?7))") + gap + u'?';
        const QString alone = QStringLiteral(R"((?<![\w+()\-]))");
        // The local number of `n` digits after a code of 10 - n, in any
        // grouping, or in one of its own (none detector 15 takes).
        const auto any_local = [&gap](int n) {
            return gap + QStringLiteral(R"(?\d(?:)") + gap
                + QStringLiteral(R"(?\d){%1}(?![ \t\x{a0}\-]?\d))").arg(n - 1);
        };
        const auto local = [&gap, &any_local](int n) {
            return QStringLiteral("(?!") + gap + QStringLiteral(R"(?\d{%1}[\s\-]?\d{2}[\s\-]?\d{2})").arg(n - 4)
                + QStringLiteral(R"((?![ \t\x{a0}\-]?\d)))") + any_local(n);
        };
        const auto code = [&line_break](const QString& first, int n) {
            return first + QStringLiteral(R"((?:\d|)") + line_break + QStringLiteral(R"(\d){%1})").arg(n - 1);
        };
        const QString mobile = code(QStringLiteral("9"), 3);
        QString pattern = QStringLiteral("(?:") + prefix + QStringLiteral(R"((?:\()") + mobile
            + QStringLiteral(R"(\)|)") + mobile + QStringLiteral(R"()|)") + alone + QStringLiteral(R"(\()") + mobile
            + QStringLiteral(R"(\)))") + local(7) + u'|' + alone + mobile + u'-' + any_local(7);
        for (int n = 3; n <= 5; ++n)
            pattern += QStringLiteral("|(?:") + prefix + u'|' + alone + QStringLiteral(R"()\()")
                + code(QStringLiteral("[348]"), n) + QStringLiteral(R"(\))") + local(10 - n);
        t.add(38, PHONE, led(QStringLiteral("[8+(9]"), pattern), false);
        t.last().may_match = any_written({ u"8", u"+", u"(", u"9" });
    }
}

} // namespace verdolina::anon::detect
