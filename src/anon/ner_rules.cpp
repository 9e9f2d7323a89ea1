// Our own recogniser of persons, organisations and places. It has no trained
// model: it reads capitalisation, sentence starts and the analyser's marks
// (Surn, Name, Patr, Geox, Orgn with their corpus probabilities), and a few
// patterns of legal forms, settlements and regions.
//
// Persons: runs of capitalised words and initials whose words can be name
// parts; a lone word counts when its name readings are likely enough, and
// more so inside a sentence than at its start, where every word is
// capitalised. Organisations: a legal form followed by a quoted or
// capitalised name, a non-profit's form with its quoted name, a quoted name
// after a word such as «банк» (also in the same column of the next line),
// and words the dictionary knows and marks Orgn. Places: a settlement type
// word with its name, a region or district phrase, and words marked Geox.
#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <array>

#include "anon/morph.h"
#include "anon/morph_lru.h"
#include "anon/names.h"
#include "anon/ner.h"
#include "anon/spans.h"
#include "util/regex.h"
#include "util/text.h"

namespace verdolina::anon {

namespace {

// What the analyser says of one word, as shares of its reading probabilities.
struct WordInfo {
    float person = 0;  // readings with any of Surn, Name, Patr
    float surn = 0, name = 0, patr = 0;
    float geox = 0, orgn = 0, adjf = 0;
    bool known = false;
    bool name_gent = false, name_datv = false; // a name reading in the genitive, in the dative
    float geox_gent = 0, person_gent = 0;      // place and name part readings in the genitive
    float geox_loct = 0;                       // place readings in the prepositional
    bool person_loct_only = false;             // name part readings, every one in the prepositional or
                                               // the dative, which «в» and «на» never take («в Милане»)
    bool bare_plural_gent = false;             // only a feminine or neuter noun's genitive plural («основ»)
    bool common_animate = false;               // a known animate noun in the singular alone, no name part («мужчина»)
    bool month = false, month_nomn = false;    // a month's name in some reading; in its own dictionary form
    bool thing = false, thing_masc = false;    // a known inanimate noun's nominative singular, no name part; masculine
};

WordInfo analyse_word(const QString& lower)
{
    static const int surn = Grammemes::id_of("Surn"), name = Grammemes::id_of("Name"), patr = Grammemes::id_of("Patr"),
                     geox = Grammemes::id_of("Geox"), orgn = Grammemes::id_of("Orgn"), adjf = Grammemes::id_of("ADJF"),
                     gent = Grammemes::id_of("gent"), datv = Grammemes::id_of("datv"), loct = Grammemes::id_of("loct");
    const MorphAnalyzer& m = morph();
    const std::vector<Parse> rs = m.parse(lower);
    WordInfo info;
    info.known = m.known(lower);
    double total = 0;
    for (const Parse& p : rs)
        total += p.score;
    for (const Parse& p : rs) {
        const auto w = static_cast<float>(total > 0 ? p.score / total : 1.0 / static_cast<double>(rs.size()));
        const bool s = p.tag.has(surn), n = p.tag.has(name), pa = p.tag.has(patr);
        info.person += (s || n || pa) ? w : 0;
        info.surn += s ? w : 0;
        info.name += n ? w : 0;
        info.patr += pa ? w : 0;
        info.geox += p.tag.has(geox) ? w : 0;
        info.orgn += p.tag.has(orgn) ? w : 0;
        info.adjf += p.tag.has(adjf) ? w : 0;
        info.name_gent = info.name_gent || ((s || n) && p.tag.has(gent));
        info.name_datv = info.name_datv || ((s || n || pa) && p.tag.has(datv));
        info.geox_gent += p.tag.has(geox) && p.tag.has(gent) ? w : 0;
        info.geox_loct += p.tag.has(geox) && p.tag.has(loct) ? w : 0;
        info.person_gent += (s || n || pa) && p.tag.has(gent) ? w : 0;
    }
    static const int noun = Grammemes::id_of("NOUN"), femn = Grammemes::id_of("femn"), neut = Grammemes::id_of("neut"),
                     plur = Grammemes::id_of("plur");
    info.bare_plural_gent = info.known && !rs.empty() && std::all_of(rs.begin(), rs.end(), [&](const Parse& p) {
        return p.tag.has(noun) && (p.tag.has(femn) || p.tag.has(neut)) && p.tag.has(plur) && p.tag.has(gent)
            && !p.tag.has(surn) && !p.tag.has(name) && !p.tag.has(patr);
    });
    static const int anim = Grammemes::id_of("anim");
    // A plural's genitive of such a noun is a surname's form as often
    // («Ключников», «Плотников»): the singular's forms alone count.
    info.common_animate = info.known && info.person == 0
        && std::any_of(rs.begin(), rs.end(),
            [&](const Parse& p) { return p.tag.has(noun) && p.tag.has(anim) && !p.predicted; })
        && std::none_of(rs.begin(), rs.end(), [&](const Parse& p) { return p.tag.has(plur); });
    static const QSet<QString> months { QStringLiteral("январь"), QStringLiteral("февраль"), QStringLiteral("март"),
        QStringLiteral("апрель"), QStringLiteral("май"), QStringLiteral("июнь"), QStringLiteral("июль"),
        QStringLiteral("август"), QStringLiteral("сентябрь"), QStringLiteral("октябрь"), QStringLiteral("ноябрь"),
        QStringLiteral("декабрь") };
    for (const Parse& p : rs)
        if (!p.predicted && p.tag.has(noun) && months.contains(p.normal_form)) {
            info.month = true;
            info.month_nomn = info.month_nomn || p.word == p.normal_form;
        }
    static const int inan = Grammemes::id_of("inan"), nomn = Grammemes::id_of("nomn"), sing = Grammemes::id_of("sing"),
                     masc = Grammemes::id_of("masc");
    for (const Parse& p : rs)
        if (!p.predicted && p.tag.has(noun) && p.tag.has(inan) && p.tag.has(nomn) && p.tag.has(sing)
            && !p.tag.has(surn) && !p.tag.has(name) && !p.tag.has(patr) && !p.tag.has(geox)) {
            info.thing = true;
            info.thing_masc = info.thing_masc || p.tag.has(masc);
        }
    info.person_loct_only = info.person > 0 && std::all_of(rs.begin(), rs.end(), [&](const Parse& p) {
        return !(p.tag.has(surn) || p.tag.has(name) || p.tag.has(patr)) || p.tag.has(loct) || p.tag.has(datv);
    });
    return info;
}

WordInfo word_info(const QString& word)
{
    static LruMemo<QString, WordInfo> memo(50000);
    return memo.get(util::lower(word), analyse_word);
}

// An adjective and a capitalised word after it that reads as a noun of
// the same case and number (and gender, in the singular), a name part's
// reading set aside: «Большие Отары», «Малая Вишера». With `or_adjective`,
// an adjective or a participle after it agrees too: «Московского
// городского», «Ивановой улицы».
bool agrees_as_noun(const QString& adjective, const QString& word, bool or_adjective = false)
{
    static const int adjf = Grammemes::id_of("ADJF"), noun = Grammemes::id_of("NOUN"), plur = Grammemes::id_of("plur"),
                     surn = Grammemes::id_of("Surn"), name = Grammemes::id_of("Name"), patr = Grammemes::id_of("Patr"),
                     prtf = Grammemes::id_of("PRTF");
    static const std::vector<int> cases = [] {
        std::vector<int> ids;
        for (const char* c : { "nomn", "gent", "datv", "accs", "ablt", "loct" })
            ids.push_back(Grammemes::id_of(c));
        return ids;
    }();
    const std::vector<Parse> a = morph().parse(util::lower(adjective));
    const std::vector<Parse> b = morph().parse(util::lower(word));
    for (const Parse& x : a) {
        if (!x.tag.has(adjf))
            continue;
        for (const Parse& y : b)
            if ((y.tag.has(noun) || (or_adjective && (y.tag.has(adjf) || y.tag.has(prtf)))) && !y.tag.has(surn)
                && !y.tag.has(name) && !y.tag.has(patr)
                && std::any_of(cases.begin(), cases.end(), [&](int c) { return x.tag.has(c) && y.tag.has(c); })
                && x.tag.has(plur) == y.tag.has(plur) && (x.tag.has(plur) || x.tag.gender() == y.tag.gender()))
                return true;
    }
    return false;
}

// A word the dictionary reads as a conjunction or a preposition in some reading.
bool function_word(const QString& word)
{
    static const int conj = Grammemes::id_of("CONJ"), prep = Grammemes::id_of("PREP");
    const std::vector<Parse> rs = morph().parse(util::lower(word));
    return std::any_of(rs.begin(), rs.end(), [&](const Parse& p) { return p.tag.has(conj) || p.tag.has(prep); });
}

enum class Kind { Word, Number, Punct };

struct Token {
    qsizetype start = 0, end = 0;
    QString text;
    Kind kind = Kind::Punct;
    bool cap = false;        // begins with an upper-case letter
    bool upper = false;      // two or more letters, all upper case
    bool initial = false;    // one upper-case letter and its dot
    bool sent_start = false; // the first word of a sentence or a line
};

bool is_opener(const QString& t)
{
    return t == u"«" || t == u"\"" || t == u"“" || t == u"„" || t == u"(" || t == u"—" || t == u"–" || t == u"-";
}

// Lower-case words written with a dot that does not end a sentence.
bool is_abbreviation(const QString& lower)
{
    static const QStringList abbr = {
        "г", "гг", "ул", "д", "кв", "корп", "стр", "им", "ст", "п", "пп", "пр", "просп", "пер", "обл", "р-н",
        "т", "тел", "руб", "коп", "см", "рис", "др", "пос", "с", "дер", "ч", "мин", "млн", "тыс", "ед", "экз",
        "шт", "н", "наб", "пл", "ш", "мкр", "оф", "пом", "лит", "каб", "ред", "изд", "гл", "разд", "абз",
        "подп", "пгт", "х", "ген", "зам", "нач", "св", "зарег", "ИНН", "ОГРН", "тов", "мр", "респ", "гор",
        "пред", "прим", "вх", "исх", "эт", "ком", "сч", "к", "л", "б", "в", "о", "у", "ок", "оз", "р", "пл"};
    return abbr.contains(lower);
}

// A conjunction in lower case that never ends a sentence and opens the
// clause after it: «что», «как», «и», «но», «чтобы», «когда».
bool clause_conjunction(const QString& word)
{
    static const QSet<QString> words { QStringLiteral("что"), QStringLiteral("как"), QStringLiteral("и"),
        QStringLiteral("а"), QStringLiteral("но"), QStringLiteral("чтобы"), QStringLiteral("когда"),
        QStringLiteral("где"), QStringLiteral("или"), QStringLiteral("либо"), QStringLiteral("если") };
    return word.size() <= 5 && words.contains(word);
}

std::vector<Token> tokenize(const QString& text)
{
    static const util::Regex re(
        QStringLiteral("(?P<w>[А-ЯЁа-яёA-Za-z]+(?:-[А-ЯЁа-яёA-Za-z]+)*)|(?P<n>\\d+)|(?P<p>\\S)"));
    static const int wg = re.group_index(QStringLiteral("w")), ng = re.group_index(QStringLiteral("n"));
    std::vector<Token> toks;
    for (const util::RegexMatch& m : re.find_all(text)) {
        Token t;
        t.start = m.start();
        t.end = m.end();
        t.text = m.group(0);
        t.kind = m.matched(wg) ? Kind::Word : m.matched(ng) ? Kind::Number : Kind::Punct;
        if (t.kind == Kind::Word) {
            t.cap = t.text.at(0).isUpper();
            t.upper = t.text.size() >= 2 && t.text == t.text.toUpper();
        }
        toks.push_back(std::move(t));
    }
    // Initials: one capital and a dot right after it; the dot joins the token.
    std::vector<Token> out;
    for (std::size_t i = 0; i < toks.size(); ++i) {
        Token t = toks[i];
        if (t.kind == Kind::Word && t.text.size() == 1 && t.cap && i + 1 < toks.size() && toks[i + 1].text == u"."
            && toks[i + 1].start == t.end) {
            t.initial = true;
            t.end = toks[i + 1].end;
            t.text += QLatin1Char('.');
            ++i;
        }
        out.push_back(std::move(t));
    }
    // The label «Ф.И.О.» («Ф. И. О.») heading a column or a form's field is
    // no person's initials: the word after it is the next heading's.
    for (std::size_t i = 0; i + 2 < out.size(); ++i) {
        const auto is = [&](std::size_t k, char16_t c) { return out[k].initial && out[k].text.at(0) == c; };
        if (!is(i, u'Ф') || !is(i + 1, u'И') || !is(i + 2, u'О') || out[i + 1].start - out[i].end > 1
            || out[i + 2].start - out[i + 1].end > 1 || (out[i].start > 0 && text.at(out[i].start - 1).isLetter()))
            continue;
        for (std::size_t k = i; k < i + 3; ++k) {
            out[k].kind = Kind::Punct;
            out[k].initial = out[k].cap = false;
        }
        i += 2;
    }
    // Sentence starts: the first token, the first of a line, and the token
    // after a full stop, question or exclamation mark that closes a sentence
    // (not the dot of an initial, an abbreviation or a number).
    bool next_starts = true;
    for (std::size_t i = 0; i < out.size(); ++i) {
        Token& t = out[i];
        // A line after a word of kinship or a role in lower case goes on
        // with its sentence: a text layer wrapped before the name it asks
        // for («дочерей⏎Веры и Софьи», «ответчику⏎Роману»).
        // So does a line after a conjunction that asks for its clause
        // («учесть, что⏎Максим получил травму»).
        if (i > 0 && text.mid(out[i - 1].end, t.start - out[i - 1].end).contains(QLatin1Char('\n'))
            && !(out[i - 1].kind == Kind::Word && !out[i - 1].text.isEmpty() && out[i - 1].text.at(0).isLower()
                && (is_role_word(out[i - 1].text) || clause_conjunction(out[i - 1].text))))
            next_starts = true;
        t.sent_start = next_starts;
        if (t.kind == Kind::Punct && next_starts && is_opener(t.text))
            continue;  // «Иванов...: the word after the quote still starts
        next_starts = false;
        if (t.kind == Kind::Punct && (t.text == u"." || t.text == u"!" || t.text == u"?" || t.text == u"…")) {
            const Token* prev = i > 0 ? &out[i - 1] : nullptr;
            const bool closes = !prev || (prev->kind == Kind::Word && !prev->initial && !is_abbreviation(prev->text))
                                || prev->kind == Kind::Punct || t.text != u".";
            next_starts = closes;
            if (prev && prev->kind == Kind::Number && prev->sent_start)
                next_starts = true;  // «1. Иванов ...»: a numbered item
            // A number closing its sentence after a common word, a blank
            // after its dot: «Приеду после 17. Машина у дома».
            if (prev && prev->kind == Kind::Number && i >= 2 && out[i - 2].kind == Kind::Word && !out[i - 2].cap
                && !is_abbreviation(out[i - 2].text) && out[i - 2].end < prev->start && prev->end == t.start
                && i + 1 < out.size() && out[i + 1].start > t.end && out[i + 1].kind == Kind::Word)
                next_starts = true;
        }
    }
    return out;
}

bool only_hspace(const QString& text, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c != u' ' && c != u'\t' && c != u'\u00a0')
            return false;
    }
    return true;
}

// A district's or a region's adjective before its unit word ends a name's
// run: «Петрова Анна   Лаишевский р-н», «Сафина Алсу   Тульская обл.» (a
// register's next column).
bool before_region_unit(const QString& text, const Token& t)
{
    if (!t.cap || t.text.size() < 5)
        return false;
    qsizetype i = t.end;
    while (i < text.size() && i < t.end + 3 && (text.at(i) == u' ' || text.at(i) == u'\u00a0'))
        ++i;
    if (i == t.end || i >= text.size() || !util::one_of(text.at(i), u"рРоОкК"))
        return false;
    static const std::array<QStringView, 9> units { u"р-н", u"р-на", u"р-не", u"район", u"обл.", u"област", u"край",
        u"края", u"крае" };
    const QStringView rest = QStringView(text).mid(i, 8);
    return std::any_of(units.begin(), units.end(), [&rest](QStringView u) {
        return rest.startsWith(u, Qt::CaseInsensitive)
            && (rest.size() == u.size() || u.endsWith(u'.') || u == u"област" || !rest.at(u.size()).isLetter());
    });
}

// Blanks around one line break, and nothing else.
bool one_line_break(const QString& text, qsizetype from, qsizetype to)
{
    int breaks = 0;
    for (qsizetype i = from; i < to; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\n')
            ++breaks;
        else if (c != u' ' && c != u'\t' && c != u'\u00a0' && c != u'\r')
            return false;
    }
    return breaks == 1;
}

// A rank or a kinship that a street's name puts before whom it is named
// after («ул. Маршала Жукова», «пр. Академика Сахарова», «ул. Братьев
// Кашириных»).
bool street_rank(const Token& t)
{
    static const QSet<QString> ranks = [] {
        QSet<QString> w;
        for (const char* s : { "маршала", "академика", "генерала", "адмирала", "героя", "героев", "космонавта",
                 "лётчика", "летчика", "профессора", "братьев", "комиссара", "писателя", "поэта", "композитора",
                 "партизана", "полковника", "капитана", "лейтенанта", "сержанта", "доктора", "архитектора" })
            w.insert(QString::fromUtf8(s));
        return w;
    }();
    return t.kind == Kind::Word && t.cap && t.text.size() >= 5 && ranks.contains(util::lower(t.text));
}

// Whether the words from token `i` on its line (three at most) end a
// street's name: its house follows them after a comma («ул. Максима⏎Горького,
// д. 86»), as no person's name is followed.
bool house_after_name(const QString& text, const std::vector<Token>& toks, std::size_t i)
{
    std::size_t k = i;
    while (k + 1 < toks.size() && k - i < 2 && toks[k + 1].kind == Kind::Word && toks[k + 1].cap
        && only_hspace(text, toks[k].end, toks[k + 1].start))
        ++k;
    static const util::Regex house(
        QStringLiteral(R"(^,[ \t\x{a0}]*+(?:д\.|дом[ \t\x{a0}]|зд\.|влд?\.)[ \t\x{a0}]*+\d)"));
    return house.contains(text.mid(toks[k].end, 16));
}

// A given name cut short before its dot, as a body's or a street's name
// writes it («им. Евг. Вахтангова», «им. Вл. Маяковского»).
bool cut_given_name(const Token& t)
{
    static const QSet<QString> cut = [] {
        QSet<QString> w;
        for (const char* s : { "евг", "вл", "влад", "вс", "вяч", "ал", "алекс", "ник", "вас", "мих", "ив", "дм", "як",
                 "вал", "конст", "серг", "мст" })
            w.insert(QString::fromUtf8(s));
        return w;
    }();
    return t.kind == Kind::Word && t.cap && !t.upper && t.text.size() >= 2 && t.text.size() <= 5
        && cut.contains(util::lower(t.text));
}

// A word alone in a table's cell: a bar, a tab, two blanks or the line's
// edge on either side of it.
bool alone_in_cell(const QString& text, qsizetype from, qsizetype to)
{
    const auto edge = [&text](qsizetype i, int step) {
        int blanks = 0;
        for (; i >= 0 && i < text.size() && blanks < 80; i += step, ++blanks) {
            const QChar c = text.at(i);
            if (c == u'|' || c == u'\t' || c == u'\n' || c == u'\r')
                return true;
            if (c != u' ' && c != u'\u00a0')
                return blanks >= 2;
        }
        return i < 0 || i >= text.size() || blanks >= 2;
    };
    return edge(from - 1, -1) && edge(to, 1);
}

// The words that head a table's columns of fields and their values («| Поле
// | Значение |»): alone in a cell, a column's name, though one may read as a
// given name in an oblique case («Поле» of «Поля»).
bool column_heading_word(const QString& word)
{
    static const QStringList list = QString::fromUtf16(u"поле поля графа графы значение значения показатель "
                                                       u"показатели параметр параметры реквизит реквизиты признак "
                                                       u"атрибут наименование сведения данные описание содержание "
                                                       u"строка столбец позиция элемент характеристика информация")
                                        .split(u' ');
    static const QSet<QString> words(list.begin(), list.end());
    return word.size() <= 16 && words.contains(util::lower(word));
}

// A column's count of sheets or pages («Листов», also a surname) heads it
// on a row of headings that names the papers or their numbers.
bool sheets_heading(const QString& text, qsizetype from, qsizetype to)
{
    constexpr qsizetype kRow = 300;
    static const QSet<QString> counts
        = { QStringLiteral("листов"), QStringLiteral("листы"), QStringLiteral("страниц") };
    if (!counts.contains(util::lower(text.mid(from, to - from))) || !alone_in_cell(text, from, to))
        return false;
    qsizetype a = from, b = to;
    while (a > 0 && from - a < kRow && text.at(a - 1) != u'\n')
        --a;
    while (b < text.size() && b - to < kRow && text.at(b) != u'\n')
        ++b;
    const QStringView row = QStringView(text).mid(a, b - a);
    static constexpr const char16_t* kHeadings[] = { u"наименован", u"номер", u"документ" };
    return std::any_of(std::begin(kHeadings), std::end(kHeadings),
        [&row](const char16_t* w) { return row.contains(QStringView(w), Qt::CaseInsensitive); });
}

const QStringList& street_words()
{
    static const QStringList w = {"ул", "улица", "улицы", "улице", "улицу", "улицей", "просп", "проспект", "проспекта",
                                  "проспекте", "пр", "пр-т", "пер", "переулок", "переулка", "переулке", "бульвар",
                                  "бульвара", "б-р", "пл", "площадь", "площади", "наб", "набережная", "набережной",
                                  "ш", "шоссе", "им", "имени", "мкр", "микрорайон", "проезд", "тупик", "аллея",
                                  // Short forms in an oblique case: «в сторону пр-та Ленина».
                                  "пр-та", "пр-те", "пр-ту", "пр-том", "пр-кт", "пр-кта", "пр-кте", "б-ра", "б-ре",
                                  "пер-ка", "улицам", "улиц", "улицами", "улицах", "проспектов", "проспектами",
                                  "переулков", "переулками", "проспекту", "проспектом", "переулку", "переулком",
                                  "бульваре", "бульвару", "бульваром", "площадью", "набережную", "проезда",
                                  "проезде", "проездом", "тупика", "аллеи", "аллее", "аллею"};
    return w;
}

// A street's type word in the plural: the names after it are several
// streets, «и» or a comma between them («угол улиц Садовой и Мира»).
bool plural_street_word(const Token& t)
{
    static const QStringList w = {"улиц", "улицах", "улицам", "улицами", "проспектов", "проспектами", "переулков",
                                  "переулками"};
    return t.text.size() >= 4 && t.text.at(0).isLower() && w.contains(t.text);
}

// Words after which a noun stands in the genitive.
const QStringList& genitive_words()
{
    static const QStringList w = {"до", "из", "от", "у", "около", "возле", "близ", "вблизи", "из-под", "из-за",
                                  "напротив", "мимо", "вокруг", "недалеко", "окрестностях", "окрестности",
                                  "жителей", "жители", "жителям"};
    return w;
}

const QStringList& locative_words()
{
    static const QStringList w = {"в", "во", "из", "под", "около", "возле", "близ", "вблизи", "г", "гор", "город",
                                  "города", "городе", "городу", "городом"};
    return w;
}

// A railway station's word: the name after it is the station's («ст.
// Бобров», «дежурная по станции Лиски»), no person's.
const QStringList& station_words()
{
    static const QStringList w = {"ст", "станция", "станции", "станцию", "станцией", "ж/д", "платформа",
                                  "платформы", "платформе", "разъезд", "разъезда"};
    return w;
}

// A word for a river, a lake or a bay: the one name after it is the
// water's («по реке Дон», «на озере Селигер»), no person's.
const QStringList& water_words()
{
    static const QStringList w = {"река", "реки", "реке", "реку", "рекой", "озеро", "озера", "озере", "озеру",
                                  "озером", "водохранилище", "водохранилища", "водохранилищу", "водохранилищем",
                                  "залив", "залива", "заливе", "заливу", "заливом", "пролив", "пролива", "проливе",
                                  "ручей", "ручья", "ручье", "протока", "протоки", "протоке"};
    return w;
}

// A word for a unit of a country's land whose name follows it uninflected:
// «провинции Балх», «штата Техас», «округа Колумбия». A word there is the
// place's unless it is a sure name part («губернатору области Петрову»).
const QStringList& land_unit_words()
{
    static const QStringList w = {"провинция", "провинции", "провинцию", "провинцией", "штат", "штата", "штате",
                                  "штату", "штатом", "округ", "округа", "округе", "округу", "округом", "область",
                                  "области", "областью", "уезд", "уезда", "уезде", "волость", "волости", "губерния",
                                  "губернии", "губернию", "графство", "графства", "графстве", "кантон", "кантона",
                                  "кантоне", "вилайет", "вилайета", "вилайете", "префектура", "префектуры",
                                  "префектуре", "воеводство", "воеводства", "воеводстве"};
    return w;
}

// A monument's, a park's, a square's or a bridge's word: the one name after
// it is whom the thing is named after («у памятника Пушкину», «в Парке
// Горького», «мост Гусева»). A full name there may be a grave's, and stays
// a person's.
const QStringList& memorial_words()
{
    static const QStringList w = {"памятник", "памятника", "памятнику", "памятником", "памятнике", "бюст",
                                  "бюста", "бюсту", "бюстом", "бюсте", "монумент", "монумента", "монументу",
                                  "монументом", "монументе", "парк", "парка", "парку", "парком", "парке", "сквер",
                                  "сквера", "скверу", "сквером", "сквере", "мост", "моста", "мосту", "мостом",
                                  "мосте"};
    return w;
}

// A church's or a monastery's word, or a saint's title: the saint after it
// is whom it is named after («собора Александра Невского», «церкви Николая
// Чудотворца»); its priest, named by a surname, is a person.
const QStringList& dedication_words()
{
    static const QStringList w = {"храм", "храма", "храму", "храмом", "храме", "собор", "собора", "собору",
                                  "собором", "соборе", "церковь", "церкви", "церковью", "монастырь", "монастыря",
                                  "монастырю", "монастырём", "монастырем", "монастыре", "часовня", "часовни",
                                  "часовне", "часовню", "лавра", "лавры", "лавре", "лавру", "святого", "святой",
                                  "святителя", "преподобного", "великомученика", "великомученицы", "апостола",
                                  "благоверного", "пророка"};
    return w;
}

// A syndrome, a method, a scale or a law of science named after its finder,
// who follows it by the surname alone: «синдром Туретта», «по методу
// Илизарова», «шкала Рихтера», «рефлекс Бабинского», two joined by a dash
// («симптом Щёткина–Блюмберга»). A weapon, an illness or a device is as often
// its owner's («пистолет Петрова», «в связи с болезнью Ивановой»), and so is a
// sample («пробы Петрова»).
bool eponym_word(const QString& word)
{
    static const std::array<QStringView, 13> stems { u"синдром", u"шкал", u"метод", u"теорем", u"формул", u"реакци",
        u"эффект", u"принцип", u"сосуд", u"кубик", u"коктейл", u"симптом", u"рефлекс" };
    if (word.size() < 4 || word.size() > 16)
        return false;
    for (const QStringView stem : stems)
        if (QStringView(word).startsWith(stem, Qt::CaseInsensitive))
            return word.size() - stem.size() <= 4
                && std::all_of(word.begin() + stem.size(), word.end(), [](QChar c) { return c.isLower(); });
    return false;
}

// A test, a pose, an illness or a sign named after its finder («проба
// Ромберга», «в позе Ромберга», «болезнь Паркинсона»), and a lab test by its
// finder after «по» («анализ мочи по Нечипоренко», «окраска по Граму»). Such
// a word as often names a sample or an illness of someone, so the caller
// takes a surname of the dictionary after it for a person.
bool eponym_word_weak(const QString& word)
{
    static const QSet<QString> words = [] {
        QSet<QString> out;
        for (const QString& w : QStringLiteral("проба|пробы|пробе|пробу|пробой|поза|позе|позы|позу|позой|болезнь|"
                                               "болезни|болезнью|признак|признака|признаком|тест|теста|тестом|тесте")
                                    .split(u'|'))
            out.insert(w);
        return out;
    }();
    // Their first letters turn most words away before a lower-case copy is made.
    if (word.size() < 4 || word.size() > 9 || !QStringView(u"пПбБтТ").contains(word.at(0)))
        return false;
    return words.contains(util::lower(word));
}

// An illness named after its finder even by a surname of the dictionary
// («страдает болезнью Бехтерева»): a man's surname in the genitive, the
// illness no cause of a step («в связи с болезнью Иванова», «ввиду болезни
// Петрова»), where the owner is meant.
bool illness_of_finder(const std::vector<Token>& toks, std::size_t i)
{
    if (i < 2 || !QStringView(toks[i - 1].text).startsWith(u"болезн", Qt::CaseInsensitive)
        || !(toks[i].text.endsWith(u'а') || toks[i].text.endsWith(u'я')) || toks[i].text.endsWith(u"ая"))
        return false;
    static const QSet<QString> causes { QStringLiteral("с"), QStringLiteral("из-за"), QStringLiteral("причине"),
        QStringLiteral("ввиду"), QStringLiteral("вследствие"), QStringLiteral("связи") };
    const Token& before = toks[i - 2];
    return !(before.kind == Kind::Word && causes.contains(util::lower(before.text)))
        && !(before.kind == Kind::Punct && before.text == u"-");
}

bool lab_test_by(const std::vector<Token>& toks, std::size_t i)
{
    if (i < 3 || toks[i - 1].kind != Kind::Word || toks[i - 1].text != u"по")
        return false;
    static const std::array<QStringView, 6> stems { u"анализ", u"моч", u"кров", u"окраск", u"проб", u"исследовани" };
    for (std::size_t k = i - 2; k + 3 >= i && k < i; --k) {
        if (toks[k].kind != Kind::Word || toks[k].cap)
            return false;
        for (const QStringView stem : stems)
            if (QStringView(toks[k].text).startsWith(stem, Qt::CaseInsensitive) && toks[k].text.size() - stem.size() <= 5)
                return true;
        if (k == 0)
            break;
    }
    return false;
}

// An illness named after its finder, as a diagnosis writes it: «болезнь»
// with the word «диагноз» or «страдает» before it in its sentence on its
// line, read back at most 80 characters («с диагнозом «болезнь Паркинсона»», «страдает
// болезнью Бехтерева»). Elsewhere the illness is as often its owner's.
bool diagnosed_illness(const QString& text, qsizetype word_start, const QString& word)
{
    if (!word.startsWith(u"болезн", Qt::CaseInsensitive) || word.size() > 9)
        return false;
    const qsizetype from = std::max<qsizetype>(0, word_start - 80);
    qsizetype line = QStringView(text).mid(from, word_start - from).lastIndexOf(u'\n');
    QStringView before = QStringView(text).mid(line < 0 ? from : from + line + 1,
        word_start - (line < 0 ? from : from + line + 1));
    // In the same sentence: «Диагноз: ОРВИ. В связи с болезнью Иванова …»
    // names the owner.
    if (const qsizetype stop = before.lastIndexOf(u". "); stop >= 0)
        before = before.sliced(stop + 2);
    return before.contains(u"диагноз", Qt::CaseInsensitive) || before.contains(u"страда", Qt::CaseInsensitive);
}

// A monarch's or a pope's number or byname after a given name alone («при
// Петре I», «указ Екатерины II», «к юбилею Петра Великого», «Ивана
// Грозного», «Юрием Долгоруким»).
bool regnal_number(const Token& t)
{
    static const std::array<QStringView, 9> bynames { u"Велик", u"Грозн", u"Мудр", u"Освободител", u"Миротворц",
        u"Тишайш", u"Благословенн", u"Долгорук", u"Калит" };
    if (t.kind != Kind::Word || t.text.isEmpty() || t.text.size() > 16)
        return false;
    if (std::all_of(t.text.begin(), t.text.end(), [](QChar c) { return util::one_of(c, u"IVX"); })) {
        static const util::Regex roman(QStringLiteral("(?:X{0,2}(?:IX|IV|V?I{0,3}))"));
        return t.text.size() <= 5 && roman.full_match(t.text).has_value();
    }
    for (const QStringView byname : bynames)
        if (QStringView(t.text).startsWith(byname))
            return t.text.size() - byname.size() <= 4;
    return false;
}

// An award's word: its hero may be named by the surname alone («медалью Жукова»).
const QStringList& award_words()
{
    static const QStringList w = {"орден", "ордена", "ордену", "орденом", "ордене", "медаль", "медали", "медалью"};
    return w;
}

// Which of the lists above the word before token `i` is in, as bits: read
// once for every capitalised word, so its case is folded once.
constexpr int kMemorial = 1, kAward = 2, kDedication = 4;

int dedicating_kind(const std::vector<Token>& toks, std::size_t i)
{
    if (i == 0 || toks[i - 1].kind != Kind::Word || toks[i - 1].text.size() < 4 || toks[i - 1].text.size() > 14)
        return 0;
    static const QHash<QString, int> kinds = [] {
        QHash<QString, int> out;
        for (const QString& w : memorial_words())
            out[w] |= kMemorial;
        for (const QString& w : award_words())
            out[w] |= kAward;
        for (const QString& w : dedication_words())
            out[w] |= kDedication;
        return out;
    }();
    return kinds.value(util::lower(toks[i - 1].text), 0);
}

// The second of two persons a monument or a street is named after
// («памятник Минину и Пожарскому»): a historical name, as the first is.
bool after_second_dedicatee(const std::vector<Token>& toks, std::size_t i)
{
    return i >= 3 && toks[i - 1].kind == Kind::Word && toks[i - 1].text == u"и" && toks[i - 2].cap
        && dedicating_kind(toks, i - 2) != 0;
}

// A museum named after a person, capitalised as its proper name or joined
// to its kind («Музей А.С. Пушкина», «музей-усадьба Л.Н. Толстого»,
// «Дом-музей»); a museum's director («директору музея Петровой») is no part
// of its name.
bool museum_word(const Token& t)
{
    // Asked of every word: most are turned away by their first letter.
    if (t.kind != Kind::Word || t.text.size() < 5
        || !(t.text.at(0) == u'м' || t.text.at(0) == u'М' || t.text.contains(u'-')))
        return false;
    const QString lower = util::lower(t.text);
    return lower.contains(u"музе") && (lower.startsWith(u"музе") || lower.contains(u"-музе"))
        && (t.cap || lower.contains(u'-'));
}

// A role a player or an animator dresses up for: the name after «в образе»,
// «в роли», «в костюме» is a character's («в костюме Микки Мауса»).
bool after_costume(const std::vector<Token>& toks, std::size_t i)
{
    static const QStringList dress = {"образе", "роли", "костюме"};
    return i >= 2 && toks[i - 1].kind == Kind::Word && toks[i - 1].text.size() >= 4 && toks[i - 1].text.size() <= 7
        && util::one_of(toks[i - 1].text.at(0), u"оркОРК") && dress.contains(util::lower(toks[i - 1].text))
        && toks[i - 2].kind == Kind::Word && util::lower(toks[i - 2].text) == u"в";
}

// Where the quoted name `at` stands in begins, just after its opening «,
// sought back `reach` characters at most on its line; -1 outside quotes.
qsizetype after_opening_quote(const QString& text, qsizetype at, qsizetype reach)
{
    qsizetype q = at;
    while (q > 0 && at - q < reach && text.at(q - 1) != u'«' && text.at(q - 1) != u'»' && text.at(q - 1) != u'\n')
        --q;
    return q > 0 && text.at(q - 1) == u'«' ? q : -1;
}

// Whether `at` stands inside a quoted name of a stop, a list of them
// perhaps before it («между остановками «Эльмаш» и «Уралмаш»», «ост.
// «Химмаш»», «станция метро «Динамо»»): a place, no firm. The quote is read
// back 40 characters at most on its line, the words before it 120.
bool in_stop_name(const QString& text, qsizetype at)
{
    constexpr qsizetype kReach = 120, kName = 40;
    const qsizetype q = after_opening_quote(text, at, kName);
    if (q < 0)
        return false;
    static const util::Regex stop(QStringLiteral(
        R"((?<![\wА-Яа-яЁё])(?:остановк[а-яё]{0,3}|ост\.|метро|платформ[а-яё]{0,3})[ \t\r\n\x{a0}]*+(?:«[^«»\n]{1,40}»[ \t\r\n\x{a0}]*+(?:,|и|или)[ \t\r\n\x{a0}]*+){0,3}$)"),
        util::Regex::CaseInsensitive);
    const qsizetype from = std::max<qsizetype>(0, q - 1 - kReach);
    return stop.contains(text.mid(from, q - 1 - from));
}

// Whether `at` stands inside the quoted name of a route, its ends places
// («по маршруту № 112 «Березовский — Екатеринбург»»): the opening quote
// after «маршрут» and its number (perhaps on the next line), read back at
// most 60 characters on the quote's line.
bool in_route_name(const QString& text, qsizetype at)
{
    constexpr qsizetype kReach = 60;
    const qsizetype q = after_opening_quote(text, at, kReach);
    if (q < 0)
        return false;
    static const util::Regex route(QStringLiteral(
        R"((?<![\wА-Яа-яЁё])маршрут(?:а|у|ом|е|ы|ов)?[ \t\r\n\x{a0}]*+(?:№[ \t\x{a0}]*+\d{1,4}+[А-Яа-яA-Za-z]?[ \t\x{a0}]*+)?$)"));
    const qsizetype from = std::max<qsizetype>(0, q - 1 - 30);
    return route.contains(text.mid(from, q - 1 - from));
}

// Whether the quote that opens right before `at` holds a name that a
// common noun of a kind before it gives a thing: a weave, a model, a
// variety, a brand («цепь плетения «Бисмарк»», «сорт «Антоновка»»,
// «модель «Виктория»»), or a service of the internet, a taxi's or a
// delivery's, one word perhaps between («на сайте объявлений «Авито»»,
// «в приложении «Тинькофф»», «такси «Максим»»), a border's crossing
// point («КПП «Тополевка»», «через пункт пропуска «Верхний Ларс»», «МАПП
// «Бугристое»»), a police station after its number («ОП № 5
// «Заречный»», «отдела полиции № 12 «Кольцов»»), a housing estate, a
// sanatorium, a camp, a train, a ship, a station, a stadium, a house of
// culture or a road («ЖК «Ломоносов»», «теплоход
// «Фёдор Шаляпин»», «трасса М-4 «Дон»»): a place or a vessel named like a person; a work or a
// sweet named after its hero («роман «Анна Каренина»», «торт «Наполеон»»);
// a good by its brand («котёл «Бетар»»). The noun is read back 40
// characters at most.
bool opens_kind_name(const QString& text, qsizetype at)
{
    constexpr qsizetype kReach = 40;
    if (at < 2 || text.at(at - 1) != u'«')
        return false;
    static const util::Regex kind(QStringLiteral(
        R"((?<![\wА-Яа-яЁё])(?:(?:плетени|модел|сорт|марк|сери|коллекци|бренд|фасон|рисун|узор|оттен|аромат|вкус|линейк)"
        R"(|верси|модификаци|комплектаци|пород|тип|(?i:книг|роман|повест|поэм|пьес|спектакл|фильм|мультфильм|сериал)"
        R"(|мюзикл|балет|опер(?=[аыуеойя]{1,2}+[ \t\x{a0}«])|песн|картин|журнал|газет|торт|пирожн|конфет|игрушк)"
        R"(|кукл))[а-яё]{0,4}+|(?:сайт|приложени|сервис|мессенджер|платформ|маркетплейс)"
        R"(|такси|агрегатор|портал|браузер|социальн[а-яё]{1,3}+[ \t\x{a0}]++сет|соцсет|онлайн-сервис|интернет-магазин)"
        // A seller's or a bank's offer: «по программе «Трейд-ин»», «тариф «Смарт»», «вклад «Пенсионный»».
        R"(|(?i:программ|тариф|продукт|услуг|пакет|вклад|депозит|опци|подписк|абонемент|бонус))"
        R"(|[Аа]кци(?=[яиюей]{1,2}+[ \t\x{a0}]))"
        // An appliance, a device, a machine or a vehicle by its maker's brand:
        // «котёл «Бетар»», «Счётчик газа «Гранд»», «стиральная машина «Вятка»».
        R"(|(?i:холодильник|морозильн|стиральн|посудомоечн|водонагревател|бойлер|кот[её]л|котл|кондиционер|)"
        R"(насос|водомер|сч[её]тчик|пылесос|телевизор|ноутбук|компьютер|моноблок|планшет|смартфон|монитор|)"
        R"(принтер|сканер|сервер|роутер|маршрутизатор|генератор|двигател|станок|станк|трактор|экскаватор|)"
        R"(погрузчик|мотоблок|прицеп|мотоцикл|снегоход|велосипед|электросамокат|самокат|автомобил|автомашин))"
        // Clothes, shoes, bags, watches, scents, cosmetics, jewellery, food
        // and drinks by their brand: «шуба «Елена Фурс»», «духи «Алла»».
        R"(|(?i:шуб|пальто|куртк|пуховик|плать|костюм|обув|туфл|сапог|ботин|кроссовк|сумк|рюкзак|кошел[её]к|часы|часов|)"
        R"(дух(?=[иоа])|парфюм|туалетн|помад|крем|косметик|украшени|кольц|серьг|колье|браслет|водк|пив|вин[оау]|коньяк|)"
        R"(виски|сыр|шоколад|печень|колбас|напит|сок|чай|кофе)))"
        R"([а-яё]{0,4}+(?:[ \t\x{a0}]++[а-яё]{2,14}+)?)[ \t\x{a0}]*+$)"));
    static const util::Regex crossing(QStringLiteral(
        R"((?<![\wА-Яа-яЁё])(?:КПП|МАПП|(?i:пункт[а-яё]{0,3}+(?:[ \t\x{a0}]++[а-яё]{2,14}+)?[ \t\r\n\x{a0}]++пропуска))"
        R"(|(?i:погранпереход|таможенн[а-яё]{2}+[ \t\x{a0}]++пост)[а-яё]{0,3}+)[ \t\x{a0}]*+$)"));
    static const util::Regex place_or_vessel(QStringLiteral(
        R"((?<![\wА-Яа-яЁё])(?:ЖК|(?i:жил[а-яё]{2,3}+[ \t\x{a0}]++комплекс|санатори|пансионат|лагер|теплоход|пароход)"
        R"(|поезд|судн|т/х|яхт|катер(?!ин)|лайнер|самол[её]т))"
        // A station of the metro or the railway, a stadium, a house of culture,
        // a cinema, a theatre, a café, a shop, a hotel, a museum, a club:
        // «у станции «Маяковская»», «ст. м. «Чеховская»», «ДК «Горького»», «кинотеатр «Пушкин»».
        R"(|ДК|(?i:станци|стадион|кинотеатр|театр|кафе|ресторан|магазин|гостиниц|отел|музе|клуб|дом[а-яё]{0,3}+[ \t\x{a0}]++культуры|двор[её]ц[а-яё]{0,3}+[ \t\x{a0}]++(?:культуры|спорта))"
        R"(|ст\.[ \t\x{a0}]?м\.|м\.))"
        // A shopping or a business centre is a building: «в торговом центре «Рио»», «ТРЦ «Мега»».
        R"(|ТЦ|ТРЦ|ТРК|БЦ|(?i:торгов[а-яё]{2,3}+[ \t\r\n\x{a0}]{1,8}+(?:центр|комплекс)|торгово-развлекательн[а-яё]{2,3}+)"
        R"([ \t\r\n\x{a0}]{1,8}+(?:центр|комплекс)|бизнес-центр))"
        // A federal road by its number or its word: «трассы М-4 «Дон»», «автодороги «Вятка»».
        R"(|(?i:автодорог|автотрасс|трасс|магистрал)[а-яё]{0,4}+(?:[ \t\x{a0}]++[МРАЕ]-?\d{1,3}+)?|[МРА]-\d{1,3}+))"
        // The line may break before the quote: «кинотеатр⏎«Пушкин»».
        R"([а-яё]{0,4}+[ \t\r\n\x{a0}]*+$)"));
    static const util::Regex station(QStringLiteral(
        R"((?<![\wА-Яа-яЁё])(?:ОП|(?i:отдел[а-яё]{0,3}+|пункт[а-яё]{0,3}+)[ \t\x{a0}]++полиции)[ \t\x{a0}]*+)"
        R"(№[ \t\x{a0}]*+\d{1,4}+[ \t\x{a0}]*+$)"));
    // A dish, a piece of furniture or a course right before its name: «Пицца «Маргарита»», «шкаф-купе
    // «Валентина»», «курс «Виктория»».
    static const util::Regex thing(QStringLiteral(
        R"((?<![\wА-Яа-яЁё])(?i:пицц|салат|ролл|суп(?!руг)|борщ|пельмен|вареник|бургер|пирог|десерт|блюд|гарнитур)"
        R"(|шкаф|диван|кроват|кресл|комод|матрас|прихож|курс(?!ант)|тренинг|интенсив)[а-яё]{0,4}+(?:-[а-яё]{2,8}+)?)"
        R"([ \t\x{a0}]*+$)"));
    const qsizetype from = std::max<qsizetype>(0, at - 1 - kReach);
    const QString before = text.mid(from, at - 1 - from);
    return kind.contains(before) || crossing.contains(before) || station.contains(before)
        || place_or_vessel.contains(before) || thing.contains(before);
}

// Whether the nearest word before token `i` (a dot skipped) is one of `words`.
bool after(const std::vector<Token>& toks, std::size_t i, const QStringList& words)
{
    std::size_t k = i;
    while (k > 0) {
        --k;
        if (toks[k].kind == Kind::Punct && toks[k].text == u".")
            continue;
        return toks[k].kind == Kind::Word && words.contains(util::lower(toks[k].text));
    }
    return false;
}

// Ranks for overlaps: a lower rank wins.
enum Rank { kLegalOrg, kPlacePhrase, kPerson, kQuotedOrg, kOrgnWord, kGeoxWord };

struct Found {
    qsizetype start, stop;
    const char* type;
    Rank rank;
};

class RuleTagger final : public NerTagger {
public:
    RuleTagger()
    {
        morph();  // the analyser is the model: opening fails here, loudly
    }

    std::vector<NerEntity> tag(const QString& chunk) const override
    {
        const std::vector<Token> toks = tokenize(chunk);
        std::vector<Found> found;
        legal_forms(chunk, found);
        latin_firms(chunk, found);
        quoted_orgs(chunk, found);
        places(chunk, toks, found);
        persons(chunk, toks, found);
        marked_words(chunk, toks, found);
        return choose(found);
    }

private:
    // --- organisations ---------------------------------------------------

    static const util::Regex& short_forms()
    {
        static const util::Regex re(QStringLiteral(
            "(?<![\\w])(?:ООО|ОАО|ЗАО|ПАО|НАО|АО|НКО|АНО|ГУП|МУП|ФГУП|ГБУ|ГКУ|ГАУ|МБУ|МКУ|МАУ|ФГБУ|ФГУ|ТСЖ|ТСН|"
            "СНТ|ДНТ|ЖСК|ГСК|КФХ|ТОО|АОЗТ|АООТ|АКБ|КБ|НПФ|МФО|МКК|МФК|СПК|ЧОП|ЧОО|НОУ|ЧУ|САО|СПАО|ОСАО|СК|"
            "ГБУЗ|ГАУЗ|МБУЗ|ГУЗ|ФКУ|ГБОУ|МБОУ|МАОУ|МКОУ|ГБПОУ|ГАПОУ|ФГБОУ|ФГАОУ|МБДОУ|МАДОУ|ЧОУ|ЧДОУ|ЧПОУ|НОЧУ|НЧОУ|ЧУЗ|КПК|АНОО|ГАУК|ГБУК)(?![\\w])"));
        return re;
    }
    static const util::Regex& long_forms()
    {
        static const util::Regex re(
            QStringLiteral(
                "(?<![\\w])(?:обществ\\w*\\s+с\\s+ограниченной\\s+ответственностью"
                "|(?:(?:публичн|непубличн|закрыт|открыт)\\w*\\s+)?акционерн\\w*\\s+обществ\\w*"
                "|автономн\\w*\\s+некоммерческ\\w*\\s+организаци\\w*"
                "|некоммерческ\\w*\\s+(?:организаци|партн[её]рств|фонд)\\w*"
                "|товариществ\\w*\\s+собственников\\s+(?:жилья|недвижимости)"
                "|(?:садоводческ|огородническ|дачн)\\w*\\s+(?:некоммерческ\\w*\\s+)?(?:товариществ|партн[её]рств)\\w*"
                "|(?:жилищно-строительн|гаражно-строительн|кредитн\\w*\\s+потребительск|потребительск)\\w*\\s+кооператив\\w*"
                "|микрофинансов\\w*\\s+(?:компани|организаци)\\w*"
                "|(?:акционерн\\w*\\s+)?коммерческ\\w*\\s+банк\\w*"
                "|страхов\\w*\\s+(?:компани|обществ)\\w*"
                "|частн\\w*\\s+охранн\\w*\\s+(?:предприяти|организаци)\\w*"
                "|(?:федеральн\\w*\\s+)?(?:государственн|муниципальн)\\w*\\s+(?:(?:бюджетн|казенн|казённ|автономн|унитарн)\\w*\\s+)?(?:предприяти|учреждени)\\w*)"
                "(?![\\w])"),
            util::Regex::CaseInsensitive);
        return re;
    }
    static const util::Regex& quoted()
    {
        // One level of nested guillemets is allowed: «Компания «Альфа»».
        static const util::Regex re(QStringLiteral(
            "(?:«(?!»)[^«»\\n]{0,80}(?:«[^«»\\n]{1,80}»[^«»\\n]{0,40})?»|[\"“„][^«»\"“”„\\n]{1,80}[\"”“])"));
        return re;
    }

    // The name after a legal form at `pos`: a quoted name, or up to four
    // capitalised words on the same line; -1 when none follows.
    static qsizetype name_after(const QString& chunk, qsizetype pos)
    {
        qsizetype i = pos;
        while (i < chunk.size() && (chunk.at(i) == u' ' || chunk.at(i) == u'\t' || chunk.at(i) == u'\u00a0'))
            ++i;
        if (const auto m = quoted().match_at(chunk, i))
            return m->end();
        static const util::Regex word(QStringLiteral("[А-ЯЁA-Z0-9][А-ЯЁа-яёA-Za-z0-9]*(?:[-&][А-ЯЁа-яёA-Za-z0-9]+)*"));
        qsizetype end = -1;
        // A long number is a register's or a requisite's, no word of the
        // name («реестре микрофинансовых организаций 2103352009817»).
        constexpr qsizetype kLongestNumberInName = 4;
        for (int n = 0; n < 4; ++n) {
            const auto m = word.match_at(chunk, i);
            if (!m)
                break;
            if (m->end() - i > kLongestNumberInName
                && std::all_of(chunk.begin() + i, chunk.begin() + m->end(), [](QChar c) { return c.isDigit(); }))
                break;
            end = m->end();
            i = end;
            qsizetype j = i;
            while (j < chunk.size() && (chunk.at(j) == u' ' || chunk.at(j) == u'\u00a0'))
                ++j;
            if (j == i)
                break;
            i = j;
        }
        return end;
    }

    // Whether a short legal form follows `pos` on its line.
    static bool short_form_after(const QString& chunk, qsizetype pos)
    {
        qsizetype i = pos;
        while (i < chunk.size() && i - pos < 4 && (chunk.at(i) == u' ' || chunk.at(i) == u'\u00a0'))
            ++i;
        return i > pos && i < chunk.size() && chunk.at(i).isUpper() && short_forms().match_at(chunk, i).has_value();
    }

    // «Глава КФХ Савченко Пётр Андреевич»: a person's name after the legal
    // form names the person, not the organisation.
    static bool reads_as_person(const QString& name)
    {
        static const util::Regex initial(QStringLiteral("(?<![\\w])[А-ЯЁ]\\."));
        if (name.startsWith(u'«') || name.startsWith(u'"') || name.startsWith(u'“') || name.startsWith(u'„'))
            return false;
        if (initial.contains(name))
            return true;
        for (const QString& w : name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (name_roles(w).contains(NameRoles::Patr))
                return true;
        return false;
    }

    // The forms of non-profit organisations that take their name in quotes
    // only: «Ассоциация «Кадастровые инженеры Поволжья»», «Союза
    // «…»», «Ассоциации СРО «…»», «НП «…»», «региональной общественной
    // организации «…»» and its short «РОО «…»», a club («яхт-клуб «…»»), a
    // clan community of the small peoples of the North by its full kind or
    // its short one («община коренных малочисленных народов Севера «…»»,
    // «ОКМНС «…»»).
    static const util::Regex& quoted_forms()
    {
        static const util::Regex re(
            QStringLiteral("(?<![\\w])(?:(?:ассоциаци\\w*|союз\\w*)(?:[ \\t\\x{a0}]+(?-i:СРО|НП))?"
                           "|(?:родов\\w*\\s+|семейн\\w*\\s+)?общин(?:а|ы|е|у|ой)(?:\\s+коренн\\w*\\s+"
                           "малочисленн\\w*\\s+народ\\w*(?:\\s+Севера)?)?|(?-i:ОКМНС|КМНС)"
                           "|саморегулируем\\w*\\s+организаци\\w*|(?-i:СРО|НП|ОО|РОО|МОО|МРОО|ОООО)"
                           "|(?:(?:межрегиональн|региональн|общероссийск|местн|городск)\\w*\\s+)?общественн\\w*\\s+"
                           "(?:организаци|объединени|движени)\\w*|религиозн\\w*\\s+организаци\\w*"
                           "|(?:[а-яё]{2,10}-)?клуб(?:а|у|ом|е|ы|ов|ам|ами|ах)?)(?![\\w])"),
            util::Regex::CaseInsensitive);
        return re;
    }

    // A name in quotes that goes on in the same column of the next line,
    // as the right column of a letter's heading lays it out, where the kind
    // or form whose word ends at `end` ends its line («Адвокату коллегии
    // адвокатов⏎На № 27 от 04.06.2024      «Волжская правовая защита»»):
    // where its quote opens, or -1. The column is where the phrase opens,
    // after a run of three blanks or at its line's start.
    static qsizetype quote_below(const QString& chunk, qsizetype end)
    {
        constexpr qsizetype kLine = 300;
        qsizetype k = end;
        while (k < chunk.size() && (chunk.at(k) == u' ' || chunk.at(k) == u'\t'))
            ++k;
        if (k < chunk.size() && chunk.at(k) == u'\r')
            ++k;
        if (k >= chunk.size() || chunk.at(k) != u'\n')
            return -1;
        const qsizetype next = k + 1;
        qsizetype line = end;
        while (line > 0 && end - line < kLine && chunk.at(line - 1) != u'\n')
            --line;
        qsizetype column = line;
        for (qsizetype i = end; i - 3 >= line; --i)
            if (chunk.at(i - 1) == u' ' && chunk.at(i - 2) == u' ' && chunk.at(i - 3) == u' ') {
                column = i;
                break;
            }
        const qsizetype col = column - line;
        for (qsizetype d = -2; d <= 2; ++d) {
            const qsizetype at = next + col + d;
            if (col + d < 0 || at >= chunk.size() || !QStringView(u"«\"“„").contains(chunk.at(at)))
                continue;
            const QStringView left = QStringView(chunk).mid(next, at - next);
            if (left.contains(u'\n') || !(left.isEmpty() || left.endsWith(u"   ")))
                continue;
            return at;
        }
        return -1;
    }

    // The series and number of a form's blank («акт 63 АО 094517», «протокол
    // 63 АА 7801245»): a region's code, two capitals and a number of six or
    // seven digits, which the capitals of a legal form only look like.
    static bool blank_series(const QString& chunk, qsizetype form, qsizetype form_end, qsizetype end)
    {
        static const util::Regex series(QStringLiteral("[ \\t\\x{a0}]*+\\d{6,7}(?![\\w])"));
        static const util::Regex code(QStringLiteral("(?<![\\w])\\d{2,3}[ \\t\\x{a0}]{1,3}$"));
        if (form_end - form != 2)
            return false;
        const auto number = series.match_at(chunk, form_end);
        if (!number || number->end() != end)
            return false;
        const qsizetype from = std::max<qsizetype>(0, form - 8);
        return code.contains(chunk.mid(from, form - from));
    }

    static void legal_forms(const QString& chunk, std::vector<Found>& found)
    {
        for (const util::Regex* re : {&short_forms(), &long_forms()})
            for (const util::RegexMatch& m : re->find_all(chunk)) {
                // A kind written out before a short form names the firm by
                // the form's own name: «страховую компанию САО «ВСК»» is
                // «САО «ВСК»», found by the form.
                if (re == &long_forms() && short_form_after(chunk, m.end()))
                    continue;
                const qsizetype end = name_after(chunk, m.end());
                if (end > m.end() && blank_series(chunk, m.start(), m.end(), end))
                    continue;
                if (end > m.end() && !reads_as_person(util::strip(chunk.mid(m.end(), end - m.end()))))
                    found.push_back({m.start(), end, "ORG", kLegalOrg});
                else if (const qsizetype below = quote_below(chunk, m.end()); below >= 0)
                    if (const auto q = quoted().match_at(chunk, below)) {
                        // A plain wrap keeps the form with its name («ГБУЗ⏎«…»»,
                        // which a state institution's form then clears); a
                        // column's name is the quoted one alone.
                        const bool wrap = below > 0 && chunk.at(below - 1) == u'\n';
                        found.push_back({wrap ? m.start() : below, q->end(), "ORG", kLegalOrg});
                    }
            }
        for (const util::RegexMatch& m : quoted_forms().find_all(chunk)) {
            qsizetype i = m.end();
            while (i < chunk.size() && (chunk.at(i) == u' ' || chunk.at(i) == u'\t' || chunk.at(i) == u'\u00a0'))
                ++i;
            // Its name may wrap to the next line's start («ОКМНС⏎«…»»).
            if (i < chunk.size() && chunk.at(i) == u'\n' && i + 1 < chunk.size() && QStringView(u"«\"“„").contains(chunk.at(i + 1)))
                ++i;
            if (const auto q = quoted().match_at(chunk, i))
                found.push_back({m.start(), q->end(), "ORG", kLegalOrg});
        }
    }

    // A firm of an English paper: up to five capitalised Latin words (with
    // «&», «of», «and» between) and a legal form after them («Baltic
    // Logistics Company LLC», «Nordwind GmbH», «Smith & Sons Ltd.»). A form
    // of a listed corporation («Inc.», «Corp.», «AG», «S.A.», «PLC») after
    // one word names a brand known to all as often («Apple Inc.», «Volkswagen
    // AG»): it takes two. A line may break before the form («Nordmark
    // Survey⏎AB»).
    static void latin_firms(const QString& chunk, std::vector<Found>& found)
    {
        // The form is sought first, its name then in the 120 characters
        // before it: most texts hold no such form at all.
        constexpr qsizetype kNameReach = 120;
        static const util::Regex form(QStringLiteral(
            R"((?<=[A-Za-z0-9&,][ \t\x{a0}]|[A-Za-z0-9&,][ \t\x{a0}]{2}|[A-Za-z0-9&,]\n|[A-Za-z0-9&,]\r\n)(?:LLC|L\.L\.C\.|Ltd\.?|Limited|P?JSC|CJSC)"
            R"(|OJSC|GmbH|AG|LLP|PLC|plc|S\.A\.|SAS|B\.V\.|BV|N\.V\.|Oy|AB|S\.r\.l\.|S\.p\.A\.|Inc\.?|Corp\.?)"
            R"(|Corporation|Co\.)(?![\w]))"));
        static const util::Regex name(QStringLiteral(
            R"((?<![\w&])(?!(?:The|A|An|This|That|By|In|At|For|To|From|With|Of|And|Dear|Mr|Ms|Mrs|Dr)[ \t\x{a0}]))"
            R"([A-Z][A-Za-z0-9'\-]*+(?:[ \t\x{a0}]++(?:[A-Z][A-Za-z0-9'\-]*+|&|of|and)){0,4}+,?(?:[ \t\x{a0}]++|\r?\n)$)"));
        for (const util::RegexMatch& f : form.find_all(chunk)) {
            const qsizetype from = std::max<qsizetype>(0, f.start() - kNameReach);
            const QString before = chunk.mid(from, f.start() - from);
            const auto m = name.search(before);
            if (!m)
                continue;
            // A title before the name is no part of it: «Director Nordwind GmbH».
            QStringList words = m->group(0).split(u' ', Qt::SkipEmptyParts);
            if (!words.isEmpty() && (words.back() == u"," || words.back().endsWith(u',')))
                words.back().chop(1);
            qsizetype start = from + m->start();
            while (!words.isEmpty() && is_role_word(words.front())) {
                start = chunk.indexOf(words.front(), start) + words.front().size();
                words.removeFirst();
            }
            while (start < f.start() && !chunk.at(start).isLetter())
                ++start;
            const QString kind = f.group(0);
            const bool listed = kind.startsWith(u"Inc") || kind.startsWith(u"Corp") || kind == u"Co." || kind == u"AG"
                || kind == u"S.A." || kind == u"N.V." || kind == u"PLC" || kind == u"plc";
            if (words.isEmpty() || (listed && words.size() < 2))
                continue;
            found.push_back({start, f.end(), "ORG", kLegalOrg});
        }
    }

    // A federal chain of shops is as public as a street's name: a shop of
    // it names a place («у магазина «Пятёрочка»»), no one's firm.
    static bool public_chain(QStringView name)
    {
        static const QSet<QString> chains = [] {
            QSet<QString> out;
            for (const QString& w : QStringLiteral(
                     "пятёрочка|пятерочка|магнит|магнит у дома|перекрёсток|перекресток|дикси|лента|ашан|спар|"
                     "fix price|фикс прайс|светофор|вкусвилл|красное&белое|красное и белое|бристоль|монетка|"
                     "билла|глобус|окей|о'кей|metro|метро|леруа мерлен|оби|эльдорадо|м.видео|dns|ozon|озон|"
                     "wildberries|вайлдберриз|спортмастер|детский мир|летуаль|л'этуаль|рив гош|магнит косметик|"
                     "подружка|улыбка радуги|мария-ра|ярче|верный|хлеб соль|азбука вкуса|самбери|сима-ленд")
                     .split(u'|'))
                out.insert(w);
            return out;
        }();
        return chains.contains(util::lower(name.toString()).simplified());
    }

    // A shopping or business centre named at `at` («торгового центра «…»»,
    // «бизнес-центр «…»») is a place the way a street is, no party's firm.
    static bool mall_at(const QString& chunk, qsizetype at)
    {
        static const util::Regex centre(QStringLiteral("центр"), util::Regex::CaseInsensitive);
        static const util::Regex kind(
            QStringLiteral("(?:торгов|развлекательн|офисн|делов)[а-яё]{0,4}(?:[ \\t\\x{a0}]{1,3}|[ \\t\\x{a0}]{0,3}\\r?\\n[ \\t\\x{a0}]{0,3})$|бизнес-$"),
            util::Regex::CaseInsensitive);
        if (!centre.match_at(chunk, at))
            return false;
        const qsizetype from = std::max<qsizetype>(0, at - 24);
        return kind.contains(chunk.mid(from, at - from));
    }

    // Where a capitalised place's adjective in «-ский» or «-цкий», in any of
    // its cases, that ends right before `at`, past blanks, begins
    // («Щёкинский », «Уральской »), or -1. A noun in another case ending
    // alike («Директором завода», «Проверкой фабрики») is none.
    static qsizetype place_adjective_before(const QString& chunk, qsizetype at)
    {
        static const util::Regex adjective(QStringLiteral(
            "(?<![\\w-])[А-ЯЁ][а-яё]{1,30}(?:-[А-ЯЁа-яё][а-яё]{1,30})?[сц]к(?:ий|ой|ая|ое|ие|ого|ому|ом|им|ую|ою|их|ими)"
            "[ \\t\\x{a0}]{1,3}$"));
        const qsizetype from = std::max<qsizetype>(0, at - 48);
        const auto m = adjective.search(chunk.mid(from, at - from));
        return m ? from + m->start() : -1;
    }

    static void quoted_orgs(const QString& chunk, std::vector<Found>& found)
    {
        // The kind's word, then its quoted name on the same line, or the end
        // of the line (quote_below).
        static const util::Regex re(
            QStringLiteral("(?<![\\w])(?:банк|компани|фирм|[а-яё]{0,12}?(?:завод|фабрик|комбинат)|холдинг|концерн|агентств|издательств|клиник|"
                           "магазин|ресторан|кафе|салон|гостиниц|отел|гостев\\w*\\s+дом|хостел|баз[аеуы]\\s+отдыха|студи|бюро|центр|торгов\\w*\\s+дом|"
                           "групп\\w*\\s+компаний|организаци|предприяти|кооператив|фонд|коллеги\\w*\\s+адвокатов|"
                           "адвокатск\\w*\\s+(?:бюро|кабинет|образовани)|автосалон|автосервис|автошкол|автоцентр|"
                           "техцентр|турагентств|туроператор|аптек|лаборатори|ателье|мастерск|стоматологи|"
                           // An animal's kennel, clinic and shop, a farm.
                           "питомник|ветклиник|ветлечебниц|ветеринарн\\w*\\s+(?:клиник|лечебниц|центр)|зоомагазин|"
                           "кинологическ\\w*\\s+(?:клуб|центр)|фермерск\\w*\\s+хозяйств|ферм[аеуы]|"
                           // The farms and firms of a work record of old: «колхоз «Рассвет»»,
                           // «в леспромхозе «…»», «трест «…»».
                           "колхоз|совхоз|леспромхоз|агрофирм|агрокомбинат|артел|трест|товариществ|объединени)"
                           "\\w*(?:[ \\t\\x{a0}]+"
                           // A line may break once inside the name: «Сибирь-⏎Металл».
                           "(?P<q>«(?!»)(?:[^«»\\n]|\\n(?![ \\t]*+\\r?\\n)){0,80}(?:«[^«»\\n]{1,80}»[^«»\\n]{0,40})?»"
                           "|[\"“„][^«»\"“”„\\n]{1,80}[\"”“])"
                           // Named after someone: «колхоз имени Ленина», «завод им. Петрова».
                           "|[ \\t\\x{a0}]++(?P<n>(?:имени|им\\.)[ \\t\\x{a0}]*+(?-i:[А-ЯЁ][а-яё]+(?:[ \\t\\x{a0}]+[А-ЯЁ][а-яё]+){0,2}))"
                           "|(?=[ \\t\\x{a0}]*+\\r?\\n))"),
            util::Regex::CaseInsensitive);
        static const int q = re.group_index(QStringLiteral("q")), named = re.group_index(QStringLiteral("n"));
        static const util::Regex plant(QStringLiteral("[а-яё]{0,12}?(?:завод|фабрик|комбинат)"), util::Regex::CaseInsensitive);
        for (const util::RegexMatch& m : re.find_all(chunk)) {
            if (m.matched(named)) {
                // A fund, a centre or a clinic named after someone of note is
                // known by that name («фонд имени Маршала Жукова»), no firm of
                // a work record's («колхоз имени Ленина»).
                static const util::Regex noted(QStringLiteral("(?:фонд|центр|клиник|организаци|лаборатори)"),
                                               util::Regex::CaseInsensitive);
                if (!noted.match_at(chunk, m.start()))
                    found.push_back({m.start(named), m.end(named), "ORG", kQuotedOrg});
                continue;
            }
            if (m.matched(q)) {
                if (public_chain(QStringView(chunk).mid(m.start(q) + 1, m.end(q) - m.start(q) - 2))
                    || mall_at(chunk, m.start()))
                    continue;
                // A plant named by its place's adjective is named by it too:
                // «Щёкинский завод «Кислородмаш»», «Уральской фабрики «…»».
                qsizetype start = m.start(q);
                if (plant.match_at(chunk, m.start()))
                    if (const qsizetype a = place_adjective_before(chunk, m.start()); a >= 0)
                        start = a;
                found.push_back({start, m.end(q), "ORG", kQuotedOrg});
                continue;
            }
            // The name on the next line is a chain's or a mall's as it is on
            // the kind's own («в торговом центре⏎«Рио»»).
            if (const qsizetype below = quote_below(chunk, m.end()); below >= 0)
                if (const auto name = quoted().match_at(chunk, below); name
                    && !public_chain(QStringView(chunk).mid(below + 1, name->end() - below - 2))
                    && !mall_at(chunk, m.start()))
                    found.push_back({below, name->end(), "ORG", kQuotedOrg});
        }
    }

    // --- places ------------------------------------------------------------

    static void places(const QString& chunk, const std::vector<Token>& toks, std::vector<Found>& found)
    {
        // A settlement type word and a capitalised name: «г. Москва», «селе Ивановка»;
        // a city's district («г.о. Королёв», «городского округа Жуковский»).
        static const util::Regex settlement(
            QStringLiteral("(?<![\\w])(?:г\\.(?:[ \\x{a0}]?о\\.)?|городско(?:й|го|м|му)[ \\t\\x{a0}]+округ(?:а|е|у|ом)?|"
                           "гор\\.|город(?:а|е|у|ом)?|пос\\.|пос[её]л(?:ок|ка|ке|ку|ком)|п\\.|с\\.|"
                           "сел(?:о|а|е|у|ом)|дер\\.|д\\.|деревн(?:я|и|е|ю|ей)|пгт\\.?|ст-ц[аеы]|станиц(?:а|ы|е|у|ей)|"
                           "х\\.|хутор(?:а|е|у|ом)?)[ \\t\\x{a0}]*"
                           "(?P<n>[А-ЯЁ][а-яё]+(?:-[А-ЯЁа-яё][а-яё]*)*)(?:[ \\t\\x{a0}]+(?P<m>[А-ЯЁ][а-яё]+))?"));
        static const int n = settlement.group_index(QStringLiteral("n")), m2 = settlement.group_index(QStringLiteral("m"));
        for (const util::RegexMatch& m : settlement.find_all(chunk)) {
            qsizetype end = m.end(n);
            // A two-word name: an adjective before a place («Нижний Новгород»),
            // or before a noun it agrees with («д. Большие Отары», «пос.
            // Красный Бор»), which no surname after a village's name does.
            if (m.matched(m2)) {
                const WordInfo first = word_info(m.group(n)), second = word_info(m.group(m2));
                if (first.adjf > 0.3f && (second.geox > 0.3f || agrees_as_noun(m.group(n), m.group(m2))))
                    end = m.end(m2);
            }
            found.push_back({m.start(), end, "LOC", kPlacePhrase});
        }
        // A region or district: «Московской области», «Одинцовский р-н»,
        // «Республика Татарстан», «Чеченской Республики» (by its adjective),
        // «Ханты-Мансийский автономный округ».
        static const util::Regex region(QStringLiteral(
            "(?<![\\w])(?:[А-ЯЁ][а-яё]+(?:-[А-ЯЁ][а-яё]+)?[ \\t\\x{a0}]+(?:автономн\\w*[ \\t\\x{a0}]+)?"
            "(?:(?:област(?:ь|и|ью|ей)|кра(?:й|я|ю|ем|е)|район(?:а|е|у|ом)?|р-н(?:а|е|у|ом)?|округ(?:а|е|у|ом)?)(?![\\w])|обл\\.|р-н\\.)"
            "|(?:Республик(?:а|и|е|у|ой)|респ\\.)[ \\t\\x{a0}]+[А-ЯЁ][а-яё]+(?:-[А-ЯЁ][а-яё]+)?"
            "|[А-ЯЁ][а-яё]+(?:-[А-ЯЁ][а-яё]+)?(?<=ская|ской|скую)[ \\t\\x{a0}]+Республик(?:а|и|е|у|ой)(?![\\w])"
            "|Российск(?:ая|ой|ую|ие)[ \\t\\x{a0}]+Федераци(?:я|и|ю|ей))"));
        for (const util::RegexMatch& m : region.find_all(chunk))
            found.push_back({m.start(), m.end(), "LOC", kPlacePhrase});
        // Words the dictionary marks as places, with an adjective before them.
        for (std::size_t i = 0; i < toks.size(); ++i) {
            const Token& t = toks[i];
            if (t.kind != Kind::Word || !t.cap || t.initial)
                continue;
            if (after(toks, i, street_words()) || short_forms().full_match(t.text))
                continue;
            // Guessed readings say nothing of places: «ВСК» is no town.
            const WordInfo w = word_info(t.text);
            if (!w.known || w.geox < 0.3f || (w.geox <= w.person && !after(toks, i, locative_words())))
                continue;
            qsizetype start = t.start;
            if (i > 0 && toks[i - 1].kind == Kind::Word && toks[i - 1].cap && only_hspace(chunk, toks[i - 1].end, t.start)
                && word_info(toks[i - 1].text).adjf > 0.5f)
                start = toks[i - 1].start;
            found.push_back({start, t.end, "LOC", kGeoxWord});
        }
    }

    // --- persons -----------------------------------------------------------

    enum class Nameish { No, Weak, Strong };

    // A word shaped like a Russian surname by its ending.
    static bool surname_shaped(const QString& word)
    {
        static const util::Regex re(QStringLiteral(
            "(?:(?:ов|ев|ёв|ин|ын)(?:а|у|ым|ом|е|ой|ою|ых|ыми)?|(?:ск|цк)(?:ий|ого|ому|им|ом|ая|ой|ую)"
            "|енко|швили|дзе|ян|янц|янов)$"));
        return word.size() >= 5 && re.contains(util::lower(word));
    }

    static bool is_initial_next_to(const std::vector<Token>& toks, std::size_t i)
    {
        return (i + 1 < toks.size() && toks[i + 1].initial) || (i > 0 && toks[i - 1].initial);
    }

    // An adjective beside a given name it agrees with is the surname, no
    // quoted name's word: «Рыжая Анна», «Анна Полевая». A role word before
    // the two lets a given name that is a common word too, or one the
    // dictionary lacks, stand in it: «свидетель Крутая Любовь».
    static bool adjective_surname_at(const std::vector<Token>& toks, std::size_t i)
    {
        const Token& t = toks[i];
        if (t.kind != Kind::Word || !t.cap || t.upper || t.initial || word_info(t.text).adjf < 0.5f)
            return false;
        const auto beside = [&](std::size_t a, std::size_t b) {
            return toks[b].kind == Kind::Word && toks[b].start - toks[a].end <= 2;
        };
        const auto role = [&](std::size_t k) {
            return k > 0 && toks[k - 1].kind == Kind::Word && beside(k - 1, k) && is_role_word(toks[k - 1].text);
        };
        const bool quoted = i > 0 && toks[i - 1].text == u"«";
        if (!quoted && i + 1 < toks.size() && beside(i, i + 1)
            && adjective_surname_with_name(t.text, toks[i + 1].text, role(i)))
            return true;
        return i > 0 && beside(i - 1, i) && !(i > 1 && toks[i - 2].text == u"«")
            && adjective_surname_with_name(t.text, toks[i - 1].text, role(i - 1));
    }

    static Nameish nameish(const std::vector<Token>& toks, std::size_t i)
    {
        const Token& t = toks[i];
        if (t.initial)
            return Nameish::Strong;
        if (t.kind != Kind::Word || !t.cap || t.text.size() < 2 || joined_abbreviation(t.text))
            return Nameish::No;
        // A word joined to a number by a hyphen names a model, a project or
        // a product: «Уралдом-118», «Протерм-24», «КамАЗ-5320».
        if (i + 2 < toks.size() && toks[i + 1].text == u"-" && toks[i + 1].start == t.end
            && toks[i + 2].kind == Kind::Number && toks[i + 2].start == toks[i + 1].end)
            return Nameish::No;
        // An English title before initials is the signatory's, not a surname
        // they close: «General Director S.L. Martynenko».
        if (t.text.at(0).unicode() < 0x80 && is_initial_next_to(toks, i) && is_role_word(t.text))
            return Nameish::No;
        // A brand's two words written as one, the second's capital kept
        // («ТехноМир», «СтройЛайн»), is no name part; a foreign surname's
        // prefix before its capital is shorter («МакКензи», «ДеНиро»).
        if (t.text.at(0).unicode() >= 0x0400 && !t.upper)
            for (qsizetype k = 4; k < t.text.size(); ++k)
                if (t.text.at(k).isUpper() && t.text.at(k - 1).isLower())
                    return Nameish::No;
        // A preposition in capitals before the word it governs goes on the
        // sentence, whatever name the dictionary gives its letters: «ВЫСЕЛИТЬ
        // ЗУЕВА ИЗ ЖИЛОГО ПОМЕЩЕНИЯ».
        if (t.upper && t.text.size() == 2 && i + 1 < toks.size() && toks[i + 1].upper
            && is_preposition_in_capitals(t.text))
            return Nameish::No;
        const WordInfo w = word_info(t.text);
        if (w.person > 0 && w.person >= w.geox && w.person >= w.orgn)
            return Nameish::Strong;
        // Words that may still be a surname when a sure name part stands
        // beside them: a name reading outweighed by a place, a word the
        // dictionary lacks, a word with initials next to it.
        if (w.person > 0 || is_initial_next_to(toks, i) || surname_shaped(t.text))
            return Nameish::Weak;
        if (!w.known && !t.upper && t.text.at(0).unicode() >= 0x0400)
            return Nameish::Weak;
        if (adjective_surname_at(toks, i))
            return Nameish::Weak;
        return Nameish::No;
    }

    // Capitals joined by one small conjunction or preposition are an
    // abbreviation, no name: «ООиР», «ВООиР», «НИиП»; so are capitals and
    // small letters mixed that end in a capital, which no name does:
    // «СанПиН», «СНиП».
    static bool joined_abbreviation(const QString& word)
    {
        if (word.size() >= 3 && word.front().isUpper() && word.back().isUpper()
            && std::all_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); })
            && std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLower(); }))
            return true;
        qsizetype small = -1;
        for (qsizetype i = 0; i < word.size(); ++i)
            if (word.at(i).isLower()) {
                if (small >= 0 || i == 0 || i + 1 == word.size() || !util::one_of(word.at(i), u"ивсо"))
                    return false;
                small = i;
            } else if (!word.at(i).isUpper()) {
                return false;
            }
        return small > 0;
    }

    static bool accept(const QString& chunk, const std::vector<Token>& toks, const std::vector<std::size_t>& seg,
                       const std::vector<Nameish>& kinds)
    {
        int words = 0, initials = 0, strong_words = 0, upper_words = 0;
        float best = 0, sum = 0;
        for (std::size_t k = 0; k < seg.size(); ++k) {
            const Token& t = toks[seg[k]];
            if (t.initial) {
                ++initials;
                continue;
            }
            ++words;
            upper_words += t.upper;
            if (kinds[k] == Nameish::Strong) {
                ++strong_words;
                const WordInfo w = word_info(t.text);
                best = std::max(best, w.person);
                sum += w.person;
            }
        }
        if (words == 0)
            return false;
        if (initials > 0)
            return true;
        // Words the dictionary lacks right after a maker's name in Latin
        // capitals are its product's line: «утеплитель ROCKWOOL Лайт Баттс
        // Скандик»; after a maker's name in small letters, with the line's
        // size after them («Rockwool Лайт Баттс 100 мм»), as no one's name
        // after an app's is («WhatsApp Фаррух написал»). A role's English
        // title before a name is shorter («CEO»).
        if (const std::size_t i = seg[0]; i > 0 && toks[i - 1].kind == Kind::Word
            && (toks[i - 1].upper
                || (toks[i - 1].cap && seg.back() + 1 < toks.size() && toks[seg.back() + 1].kind == Kind::Number
                    && only_hspace(chunk, toks[seg.back()].end, toks[seg.back() + 1].start)))
            && toks[i - 1].text.size() >= 5 && toks[i - 1].text.at(0).unicode() < 0x80
            && only_hspace(chunk, toks[i - 1].end, toks[i].start)
            && std::none_of(seg.begin(), seg.end(), [&](std::size_t k) { return word_info(toks[k].text).known; }))
            return false;
        if (in_route_list(toks, seg[0]))
            return false;
        // A body's adjective with its second name in brackets, read with it
        // or not: «Казанским (Приволжским) федеральным университетом».
        if (adjective_before_bracketed_name(chunk, toks[seg[0]].end, toks[seg[0]].text))
            return false;
        if (words >= 2) {
            if (upper_words == words)  // a heading in capitals needs two sure parts
                return strong_words >= 2;
            if (words == 2 && initials == 0
                && (adjective_surname_at(toks, seg[0]) || adjective_surname_at(toks, seg[1])))
                return true;
            // Two Cyrillic words the dictionary lacks, one of a surname's
            // shape: a name of another tongue spelt the Russian way
            // («Исмоилов Фаррух», «Гражданин Фаррух Исмоилов»).
            const std::size_t lead = words == 3 && is_role_word(toks[seg[0]].text) ? 1 : 0;
            if (words - static_cast<int>(lead) == 2 && upper_words == 0) {
                const Token& a = toks[seg[lead]];
                const Token& b = toks[seg[lead + 1]];
                const auto cyrillic_unknown = [](const Token& x) {
                    return x.text.size() >= 3 && x.text.at(0).unicode() >= 0x0400 && !word_info(x.text).known;
                };
                if (cyrillic_unknown(a) && cyrillic_unknown(b) && (surname_shaped(a.text) || surname_shaped(b.text)))
                    return true;
            }
            // A given name the dictionary reads as a common noun first
            // («Злата», «Роза», «Лада») before a word of a surname's shape
            // that names no place: «Злата Рыжикова».
            if (words == 2 && seg.size() == 2 && upper_words == 0 && kinds[0] == Nameish::Strong
                && word_info(toks[seg[0]].text).name >= 0.2f && surname_shaped(toks[seg[1]].text)
                && word_info(toks[seg[1]].text).geox == 0)
                return true;
            return strong_words >= 1 && (best >= 0.3f || sum / static_cast<float>(words) >= 0.25f);
        }
        const Token& t = toks[seg[0]];
        if (t.upper)
            return false;
        const WordInfo w = word_info(t.text);
        if (in_place_list(chunk, toks, seg[0], w))
            return false;
        // A word with digits glued after it is a brand's or a service's
        // name: «Битрикс24», «Спортмастер1».
        if (const std::size_t i = seg[0]; i + 1 < toks.size() && toks[i + 1].kind == Kind::Number
            && toks[i + 1].start == t.end)
            return false;
        // The Bank of Russia's branch is named by its town: «Отделение
        // Владимир Банка России».
        if (const std::size_t i = seg[0]; w.geox > 0 && i + 2 < toks.size()
            && util::lower(toks[i + 1].text) == u"банка" && util::lower(toks[i + 2].text) == u"россии")
            return false;
        // A word the dictionary lacks opening a quote before a maker's Latin
        // name is the goods' kind: «Кофемашина De'Longhi Magnifica S».
        if (const std::size_t i = seg[0]; !w.known && i > 0 && i + 1 < toks.size() && toks[i - 1].kind == Kind::Punct
            && (toks[i - 1].text == u"«" || toks[i - 1].text == u"\"") && toks[i - 1].end == t.start
            && toks[i + 1].kind == Kind::Word && toks[i + 1].cap && toks[i + 1].text.at(0).unicode() < 0x80
            && only_hspace(chunk, t.end, toks[i + 1].start))
            return false;
        // An adjective before a lower-case word agrees with it: «Московского
        // городского суда» names a court, not a person; so does one joined
        // to the next by a conjunction («Московской и Тверской»). A surname
        // of an adjective's form before a word of another case or a
        // preposition is the person's: «В связи с болезнью Ивановой
        // заседание отложено», «переданы Петровой в присутствии».
        // A surname joined so to a surname that reads as no adjective is a
        // person beside a person: «видел Петрову и Сидорова»; so is one
        // before a conjunction and a lower-case word that reads as no
        // adjective, a verb or a preposition: «встретил Петрову и ушёл»;
        // so is one after a verb or a preposition a person follows and before
        // a preposition (whose letter the dictionary reads as a noun too):
        // «позвонил Беловой в пятницу», «пришли к Беловой в гости».
        static const QSet<QString> conjunctions { QStringLiteral("и"), QStringLiteral("или"), QStringLiteral("либо"),
            QStringLiteral("а"), QStringLiteral("да") };
        const auto person_after = [&](std::size_t i) {
            if (i + 2 >= toks.size() || toks[i + 2].kind != Kind::Word || !toks[i + 2].cap || toks[i + 2].upper)
                return false;
            const WordInfo other = word_info(toks[i + 2].text);
            return other.surn >= 0.5f && other.adjf < 0.5f;
        };
        const auto no_adjective_after = [&](std::size_t i) {
            if (i + 2 >= toks.size() || toks[i + 2].kind != Kind::Word || toks[i + 2].cap)
                return false;
            static const int adjf = Grammemes::id_of("ADJF"), prtf = Grammemes::id_of("PRTF");
            const std::vector<Parse> rs = morph().parse(toks[i + 2].text);
            return std::none_of(rs.begin(), rs.end(), [&](const Parse& p) { return p.tag.has(adjf) || p.tag.has(prtf); });
        };
        const auto person_before_preposition = [&](std::size_t i) {
            if (i == 0 || i + 1 >= toks.size() || toks[i - 1].kind != Kind::Word || toks[i - 1].cap)
                return false;
            static const int prep = Grammemes::id_of("PREP"), verb = Grammemes::id_of("VERB"),
                             infn = Grammemes::id_of("INFN");
            const std::vector<Parse> next = morph().parse(toks[i + 1].text);
            if (std::none_of(next.begin(), next.end(), [&](const Parse& p) { return p.tag.has(prep); }))
                return false;
            static const QSet<QString> persons_prepositions { QStringLiteral("у"), QStringLiteral("к"),
                QStringLiteral("для"), QStringLiteral("при"), QStringLiteral("про"), QStringLiteral("о"),
                QStringLiteral("об") };
            if (persons_prepositions.contains(toks[i - 1].text))
                return true;
            const std::vector<Parse> before = morph().parse(toks[i - 1].text);
            return std::any_of(before.begin(), before.end(), [&](const Parse& p) {
                return p.tag.has(verb) || p.tag.has(infn);
            });
        };
        if (seg[0] + 1 < toks.size() && toks[seg[0] + 1].kind == Kind::Word && !toks[seg[0] + 1].cap
            && w.adjf >= 0.5f && !(w.surn >= 0.3f && person_before_preposition(seg[0]))
            && !(conjunctions.contains(toks[seg[0] + 1].text) && (person_after(seg[0]) || no_adjective_after(seg[0])))
            && (w.surn < 0.3f || conjunctions.contains(toks[seg[0] + 1].text)
                || agrees_as_noun(t.text, toks[seg[0] + 1].text, true)
                || after_second_dedicatee(toks, seg[0])))
            return false;
        // A month's name is a date's word, not the given name a form of it
        // also reads as: «| Март 2025 |», «Август – 20 дней»; an oblique form
        // beside a number only («8 Марта», «Марта 2024 г.»).
        if (w.month) {
            const std::size_t i = seg[0];
            const bool number_before = i > 0 && toks[i - 1].kind == Kind::Number
                && only_hspace(chunk, toks[i - 1].end, t.start);
            const bool number_after = i + 1 < toks.size() && toks[i + 1].kind == Kind::Number
                && only_hspace(chunk, t.end, toks[i + 1].start);
            if (w.month_nomn || number_before || number_after)
                return false;
        }
        // A word the dictionary lacks cut short by a dot before a word in
        // lower case or a cell's bar is an abbreviation: «| Номин. |».
        if (!w.known && seg[0] + 2 < toks.size() && toks[seg[0] + 1].text == u"." && toks[seg[0] + 1].start == t.end) {
            const Token& next = toks[seg[0] + 2];
            if (only_hspace(chunk, toks[seg[0] + 1].end, next.start)
                && (next.text == u"|" || (next.kind == Kind::Word && !next.cap)))
                return false;
        }
        if ((column_heading_word(t.text) && alone_in_cell(chunk, t.start, t.end))
            || sheets_heading(chunk, t.start, t.end))
            return false;
        // At a sentence's start, a surname that is an adjective too agrees
        // with the noun after it as that adjective: «Белых пятен не
        // обнаружено», «Толстой папки при нём не было»; a conjunction's or a
        // preposition's letter read as a noun is none: «Попов и Котов ушли».
        if (t.sent_start && w.adjf > 0 && seg[0] + 1 < toks.size() && toks[seg[0] + 1].kind == Kind::Word
            && !toks[seg[0] + 1].cap && only_hspace(chunk, t.end, toks[seg[0] + 1].start)
            && !(toks[seg[0] + 1].text.size() == 1 && function_word(toks[seg[0] + 1].text))
            && agrees_as_noun(t.text, toks[seg[0] + 1].text))
            return false;
        // A given name the dictionary reads as a common word first opens a
        // sentence before a verb of the person's telling: «Роза показала, что …».
        // So it does before «и» and a given name read as one first: «Роза и
        // Павел проживают вместе».
        if (t.sent_start && w.name > 0 && seg[0] + 1 < toks.size() && toks[seg[0] + 1].kind == Kind::Word
            && !toks[seg[0] + 1].cap && only_hspace(chunk, t.end, toks[seg[0] + 1].start)) {
            const Token& next = toks[seg[0] + 1];
            if (is_telling_verb(next.text))
                return true;
            if (next.text == u"и" && seg[0] + 2 < toks.size()) {
                const Token& other = toks[seg[0] + 2];
                if (other.kind == Kind::Word && other.cap && !other.upper && only_hspace(chunk, next.end, other.start)
                    && word_info(other.text).name >= 0.5f)
                    return true;
            }
        }
        // So does a surname of the commonest shape the dictionary reads only
        // as a short adjective, before a verb of telling or a participle of
        // what the person is: «Каштанова пояснила», «Каштанова
        // зарегистрирована по адресу».
        if (t.sent_start && w.person == 0 && surname_shaped(t.text) && short_adjective_surname(chunk, t.start, t.end))
            return true;
        // A surname that is a thing's word too opens a sentence as the thing
        // («Мороз ударил под утро») unless the verb after it is a person's
        // telling, or feminine after a masculine thing («Мороз пояснила»);
        // the surname met elsewhere in the text is found there.
        if (t.sent_start && w.thing) {
            const std::size_t i = seg[0];
            const bool told = i + 1 < toks.size() && toks[i + 1].kind == Kind::Word && !toks[i + 1].cap
                && only_hspace(chunk, t.end, toks[i + 1].start)
                && (is_telling_verb(toks[i + 1].text)
                    || (w.thing_masc
                        && (toks[i + 1].text.endsWith(u"ла") || toks[i + 1].text.endsWith(u"лась"))));
            if (!told)
                return false;
        }
        // A word the dictionary lacks, «и» or a comma joining it to a given
        // name it knows, is a given name of the same list: «клинеры Наргиза
        // и Шахло», «Шахло, Мадина и Лев».
        if (!w.known && t.text.size() >= 3 && t.text.at(0).unicode() >= 0x0400
            && listed_with_given_name(chunk, toks, seg[0]))
            return true;
        // A surname of a surname's shape whose other reading is a plural
        // («Зайцев», «Гусев») opens a sentence as the person before a verb
        // of one man's past, «не» and one, or «и» or a comma and a surname
        // of such a shape: «Зайцев ушёл», «Зайцев не пришёл», «Попов и
        // Котов ушли», «Зайцев, Волков ушли»; a family's surname
        // («Петровы», read as a possessive too) before a verb of the
        // plural's past: «Петровы уехали».
        if (t.sent_start && w.surn > 0 && w.surn + w.patr < 0.4f && seg[0] + 2 < toks.size()
            && ((toks[seg[0] + 1].kind == Kind::Word && !toks[seg[0] + 1].cap
                    && only_hspace(chunk, t.end, toks[seg[0] + 1].start))
                || (toks[seg[0] + 1].text == u"," && toks[seg[0] + 1].start == t.end))) {
            const std::size_t i = seg[0];
            const QString lower = util::lower(t.text);
            const bool family = lower.size() >= 6
                && (lower.endsWith(u"овы") || lower.endsWith(u"евы") || lower.endsWith(u"ёвы")
                    || lower.endsWith(u"ины") || lower.endsWith(u"ыны"));
            const Token& other = toks[i + 2];
            const bool surname_beside = person_after(i)
                || (other.kind == Kind::Word && other.cap && !other.upper && surname_shaped(other.text)
                    && word_info(other.text).surn > 0);
            const bool shaped = family || surname_shaped(t.text);
            if (shaped && (toks[i + 1].text == u"," || toks[i + 1].text == u"и")) {
                if (surname_beside)
                    return true;
            } else if (shaped) {
                const Token& verb_word = toks[i + 1].text == u"не" && other.kind == Kind::Word ? other : toks[i + 1];
                static const int verb = Grammemes::id_of("VERB"), past = Grammemes::id_of("past"),
                                 masc = Grammemes::id_of("masc"), sing = Grammemes::id_of("sing"),
                                 plur = Grammemes::id_of("plur");
                const std::vector<Parse> rs = morph().parse(verb_word.text);
                if (std::any_of(rs.begin(), rs.end(), [&](const Parse& p) {
                        return p.tag.has(verb) && p.tag.has(past)
                            && (family ? p.tag.has(plur) : (p.tag.has(masc) && p.tag.has(sing)));
                    }))
                    return true;
            }
        }
        if (t.sent_start)
            return kinds[0] == Nameish::Strong && (w.surn + w.patr >= 0.4f || w.person >= 0.6f);
        if (after(toks, seg[0], locative_words()) && w.geox > w.person)
            return false;
        // After «в» a town named after someone, in the prepositional (or the
        // dative a woman's name shares it with) as its name parts read only:
        // «в Энгельсе», «во Фрязине», «в Милане»; no one is said to be in a
        // person.
        static const QStringList in { QStringLiteral("в"), QStringLiteral("во") };
        if (w.geox_loct > 0 && w.person_loct_only && after(toks, seg[0], in))
            return false;
        // A place in the genitive after a word that takes it, where no name
        // part reads so: «до Вязников», «от Кимр», «у Мытищ».
        if (after(toks, seg[0], genitive_words()) && w.geox_gent > w.person_gent)
            return false;
        if (thing_in_prepositional(toks, seg[0], w))
            return false;
        // A surname's plural before a capitalised word that is no name part
        // is the first word of a place's name: «в Карловых Варах», «из
        // Карловых Вар» (never «у Карловых Ивана …»).
        if (const std::size_t i = seg[0]; i + 1 < toks.size() && util::lower(t.text).endsWith(u"ых")
            && toks[i + 1].kind == Kind::Word && toks[i + 1].cap && !toks[i + 1].upper && !toks[i + 1].initial
            && only_hspace(chunk, t.end, toks[i + 1].start) && nameish(toks, i + 1) == Nameish::No)
            return false;
        // An adjective before a capitalised noun of its case that reads as
        // no name part is a place's or a building's name: «мимо Казанского
        // Кремля», «Московский Кремль» (never «Казанского Ивана»).
        if (const std::size_t i = seg[0]; w.adjf > 0 && i + 1 < toks.size() && toks[i + 1].kind == Kind::Word
            && toks[i + 1].cap && !toks[i + 1].upper && !toks[i + 1].initial
            && only_hspace(chunk, t.end, toks[i + 1].start) && nameish(toks, i + 1) == Nameish::No
            && word_info(toks[i + 1].text).person == 0 && agrees_as_noun(t.text, toks[i + 1].text))
            return false;
        // A feminine or neuter noun's genitive plural, its ending none, a
        // word for a person or an animal the dictionary knows with no name
        // part's reading, and a place it knows so are no surname by that
        // shape alone: «Основ законодательства», «Мужчина сказал», «Саратов,
        // Вольская 89».
        return w.person >= 0.2f
            || (surname_shaped(t.text) && w.adjf < 0.5f && !w.bare_plural_gent && !w.common_animate
                && !(w.known && w.person == 0 && w.geox > 0));
    }

    // Whether the word at `i` stands next to a given name, «и» or a comma
    // alone between them on the line: «Наргиза и Шахло», «Шахло, Мадина».
    static bool listed_with_given_name(const QString& chunk, const std::vector<Token>& toks, std::size_t i)
    {
        const auto given = [&](std::size_t k) {
            const Token& x = toks[k];
            return x.kind == Kind::Word && x.cap && !x.upper && !x.initial && word_info(x.text).name >= 0.5f;
        };
        const auto link = [&](std::size_t k) {
            return (toks[k].text == u"и" || toks[k].text == u",") && only_hspace(chunk, toks[k - 1].end, toks[k].start)
                && only_hspace(chunk, toks[k].end, toks[k + 1].start);
        };
        return (i >= 2 && link(i - 1) && given(i - 2)) || (i + 2 < toks.size() && link(i + 1) && given(i + 2));
    }

    // The places a tour goes through, listed after its route's, resort's or
    // excursions' label: «Экскурсии: Каппадокия, Демре – Мира – Кекова»,
    // «Страна / курорт: Египет / Наама Бэй».
    static bool in_route_list(const std::vector<Token>& toks, std::size_t i)
    {
        constexpr int kListTokens = 16;
        std::size_t k = i;
        for (int steps = 0; k > 0 && steps < kListTokens; ++steps) {
            const Token& b = toks[k - 1];
            if ((b.kind == Kind::Word && b.cap && !b.initial)
                || (b.kind == Kind::Punct
                    && (b.text == u"," || b.text == u"/" || b.text == u"–" || b.text == u"—" || b.text == u"-")))
                --k;
            else
                break;
        }
        if (k < 2 || toks[k - 1].text != u":" || toks[k - 2].kind != Kind::Word)
            return false;
        static const std::array<QStringView, 4> labels { u"экскурси", u"маршрут", u"курорт", u"достопримечательност" };
        const QString label = util::lower(toks[k - 2].text);
        return std::any_of(labels.begin(), labels.end(), [&label](QStringView l) { return label.startsWith(l); });
    }

    // A town in a list of places, a comma or a slash between them, is a
    // place too: «Рязань, Касимов», «Ковров, Владимир, Суздаль», a resort
    // after its country's or town's slash («Анталья / Лара»). The list ends
    // after it or goes on with another place; a word in small letters after
    // it («Рязань, Касимов пояснил») leaves the surname a person's.
    static bool in_place_list(const QString& chunk, const std::vector<Token>& toks, std::size_t i, const WordInfo& w)
    {
        const auto separator = [&](std::size_t k) {
            return toks[k].kind == Kind::Punct && (toks[k].text == u"," || toks[k].text == u"/");
        };
        const auto place = [&](std::size_t k) {
            if (toks[k].kind != Kind::Word || !toks[k].cap || toks[k].initial)
                return false;
            const WordInfo p = word_info(toks[k].text);
            return p.geox > p.person;
        };
        const bool left = i >= 2 && separator(i - 1) && place(i - 2);
        const bool slash = left && toks[i - 1].text == u"/";
        if (w.geox <= 0 && !slash)
            return false;
        const bool right = i + 2 < toks.size() && separator(i + 1) && place(i + 2);
        if (!left && !right)
            return false;
        if (i + 1 >= toks.size() || right)
            return true;
        const Token& next = toks[i + 1];
        return (next.kind == Kind::Punct
                   && (next.text == u"." || next.text == u"," || next.text == u";" || next.text == u")"))
            || !only_hspace(chunk, toks[i].end, next.start);
    }

    // A word the dictionary lacks whose name readings are all in the
    // prepositional after «на» or «в», an adjective or a quote perhaps
    // between, names a thing: a car («на Ларгусе», «в серой «Ларгусе»»).
    static bool thing_in_prepositional(const std::vector<Token>& toks, std::size_t i, const WordInfo& w)
    {
        if (w.known || !w.person_loct_only)
            return false;
        std::size_t k = i;
        for (int steps = 0; k > 0 && steps < 3; ++steps) {
            const Token& b = toks[k - 1];
            if (b.kind == Kind::Punct && is_opener(b.text) && b.text != u"(" && b.text != u"-") {
                --k;
                continue;
            }
            if (b.kind == Kind::Word && !b.cap && word_info(b.text).adjf >= 0.5f) {
                --k;
                continue;
            }
            break;
        }
        static const QStringList preps = {"на", "в", "во"};
        return k > 0 && toks[k - 1].kind == Kind::Word && preps.contains(util::lower(toks[k - 1].text));
    }

    // A street named after a person without its type word: a name in the
    // genitive after «по» or «на» with a house number after it («на Гагарина,
    // 5», «по Радищева, д. 12»), or after «по», which puts a person in the
    // dative, with no dative reading («проживает по Радищева»).
    static bool street_by_name(const std::vector<Token>& toks, std::size_t i)
    {
        static const QStringList preps = {"по", "на"};
        if (i == 0 || toks[i - 1].kind != Kind::Word || !preps.contains(toks[i - 1].text))
            return false;
        if (i + 1 < toks.size() && toks[i + 1].kind == Kind::Word && toks[i + 1].cap)
            return false;
        if (going_or_living_before(toks, i - 1))
            return true;
        const WordInfo w = word_info(toks[i].text);
        if (!w.name_gent)
            return false;
        std::size_t k = i + 1;
        if (k < toks.size() && toks[k].text == u",")
            ++k;
        if (k < toks.size() && toks[k].kind == Kind::Word && (toks[k].text == u"д" || toks[k].text == u"дом")) {
            ++k;
            if (k < toks.size() && toks[k].text == u".")
                ++k;
        }
        if (k < toks.size() && toks[k].kind == Kind::Number) {
            // A count is no house number: «на Петрова, 3 листа».
            static const QStringList short_units = {"г", "гг", "шт", "ед", "дн", "ч", "%"};
            static const QStringList units = {"лист", "экз", "руб", "коп", "тыс", "млн", "лет", "год", "месяц",
                                              "дней", "дня", "час", "минут", "раз", "эпизод", "процент", "страниц",
                                              "штук", "человек"};
            if (k + 1 < toks.size() && !toks[k + 1].cap) {
                const QString next = util::lower(toks[k + 1].text);
                if (short_units.contains(next)
                    || std::any_of(units.begin(), units.end(), [&next](const QString& u) { return next.startsWith(u); }))
                    return false;
            }
            return true;
        }
        return (toks[i - 1].text == u"по" && !w.name_datv) || (toks[i - 1].text == u"на" && place_before(toks, i - 1));
    }

    // A car's model alone: no name part or initial right before or after
    // it on its line («Октавия Петрова» is a woman).
    static bool lone_car_model(const QString& chunk, const std::vector<Token>& toks, std::size_t i)
    {
        const Token& t = toks[i];
        if (t.kind != Kind::Word || !is_car_model(t.text))
            return false;
        const auto name_like = [&](std::size_t k) {
            return toks[k].kind == Kind::Word && (toks[k].initial || (toks[k].cap && nameish(toks, k) != Nameish::No));
        };
        if (i > 0 && name_like(i - 1) && only_hspace(chunk, toks[i - 1].end, t.start))
            return false;
        return !(i + 1 < toks.size() && name_like(i + 1) && only_hspace(chunk, t.end, toks[i + 1].start));
    }

    // Whether `w` is a verb of riding: a stem «езд», «езж» or «ех» closed by
    // a verb's ending («ездила», «проезжал», «уехали»), never a noun or an
    // adjective of the stem («поездку», «проезд», «звезда», «бездействие»).
    static bool verb_of_riding(const QString& w)
    {
        static const QSet<QString> after_ezd { QStringLiteral("ил"), QStringLiteral("ила"), QStringLiteral("или"),
            QStringLiteral("ило"), QStringLiteral("ить"), QStringLiteral("ит"), QStringLiteral("ят") };
        static const QSet<QString> after_ezh_eh { QStringLiteral("ал"), QStringLiteral("ала"), QStringLiteral("али"),
            QStringLiteral("ало"), QStringLiteral("ать"), QStringLiteral("ает"), QStringLiteral("ают"),
            QStringLiteral("аю"), QStringLiteral("ав") };
        for (const auto& [stem, endings] : { std::pair { u"езд", &after_ezd }, std::pair { u"езж", &after_ezh_eh },
                 std::pair { u"ех", &after_ezh_eh } }) {
            const qsizetype at = w.indexOf(QStringView(stem));
            if (at >= 0 && endings->contains(w.mid(at + QStringView(stem).size())))
                return true;
        }
        return false;
    }

    // Whether a verb of going somewhere, of living there or of being there
    // stands in the clause before «на» or «по» at `at`, two words at most
    // between: one goes to a street, along it, lives and meets on it, never
    // on a person («ездила к нотариусу на Московскую», «проживала на
    // Садовой», «шла по Казанской», «ДТП произошло на Садовой»). Hitting a
    // person with a car («наехал на Петрову») and a thing in her name
    // («зарегистрирован на Петрову») are no such verbs.
    static bool going_or_living_before(const std::vector<Token>& toks, std::size_t at)
    {
        const bool on = toks[at].text == u"на";
        for (std::size_t k = at, words = 0; k > 0 && words < 3; ++words) {
            const Token& t = toks[--k];
            if (t.kind != Kind::Word || t.cap || clause_conjunction(t.text))
                return false;
            if (t.text.size() < 3 || t.text.size() > 14)
                continue;
            const QString& w = t.text;
            const bool going = (!w.startsWith(u"на") && verb_of_riding(w)) || w.startsWith(u"свернул")
                || w.startsWith(u"сворачива");
            static const QSet<QString> walked { QStringLiteral("шёл"), QStringLiteral("шел"), QStringLiteral("шла"),
                QStringLiteral("шли"), QStringLiteral("прошёл"), QStringLiteral("прошел"), QStringLiteral("прошла"),
                QStringLiteral("прошли"), QStringLiteral("прошло") };
            const bool along = (w.startsWith(u"двига") && !w.startsWith(u"двигател")) || walked.contains(w)
                || w.startsWith(u"гулял") || w.startsWith(u"следовал");
            const bool there = w.startsWith(u"прожива") || w.startsWith(u"прожил") || w.startsWith(u"живёт")
                || w.startsWith(u"живет") || w.startsWith(u"живу") || w == u"жил" || w == u"жила" || w == u"жили"
                || w.startsWith(u"находи") || w.startsWith(u"располож") || w.startsWith(u"произош")
                || w.startsWith(u"встретил");
            if (going || (on ? there : along))
                return true;
        }
        return false;
    }

    // Whether a shop's, an office's or an institution's noun stands right
    // before «на» at `at`: the name after it is its street's («в МФЦ на
    // Савушкина», «из салона на Радищева»), no person's a deed is made to.
    static bool place_before(const std::vector<Token>& toks, std::size_t at)
    {
        if (at == 0 || toks[at - 1].kind != Kind::Word)
            return false;
        static const QStringList stems = {"мфц", "офис", "магазин", "салон", "кафе", "аптек", "ресторан", "клиник",
                                          "поликлиник", "отделени", "филиал", "пункт", "пвз", "остановк", "рынк",
                                          "рынок", "ателье", "мастерск", "автосервис", "школ", "больниц"};
        const QString w = util::lower(toks[at - 1].text);
        return w.size() <= 14
            && std::any_of(stems.begin(), stems.end(), [&w](const QString& s) { return w.startsWith(s); });
    }

    // The one capitalised word after a unit of a country's land («провинции
    // Балх»), unless the dictionary knows it as a name part or another
    // capitalised word or an initial follows it («области Петрову Ивану»).
    static bool land_name(const QString& chunk, const std::vector<Token>& toks, std::size_t i)
    {
        const Token& t = toks[i];
        if (t.kind != Kind::Word || !t.cap || t.initial || !after(toks, i, land_unit_words()))
            return false;
        if (i + 1 < toks.size() && (toks[i + 1].cap || toks[i + 1].initial)
            && only_hspace(chunk, t.end, toks[i + 1].start))
            return false;
        const WordInfo w = word_info(t.text);
        return !(w.known && w.person > 0);
    }

    static void persons(const QString& chunk, const std::vector<Token>& toks, std::vector<Found>& found)
    {
        // The names of things and services in quotes, after their kind («на
        // сайте объявлений «Авито»», «сорт «Антоновка»») or known to all
        // («Леруа Мерлен», «М.Видео»), in lower case, a few: no person's
        // words in those quotes, nor where the text writes the name again
        // unquoted («Катя Авито», «через Леруа Мерлен»), unless it is one
        // word the dictionary knows as a name part («водитель Максим» after
        // «такси «Максим»»).
        constexpr std::size_t kThings = 16;
        constexpr qsizetype kThingName = 60;
        std::vector<QString> things;
        for (std::size_t i = 0; i < toks.size(); ++i) {
            const Token& t = toks[i];
            if (things.size() >= kThings)
                break;
            // A name of two words known to all stands unquoted too: «на
            // Яндекс Маркет», «в Леруа Мерлен», a line wrapped between them.
            // Only the first words of such names are asked for their pair.
            static const std::array<QStringView, 11> leads { u"Яндекс", u"Леруа", u"Мобильные", u"Российские",
                u"Федеральная", u"Уральские", u"Газпром", u"Детский", u"Деловые", u"Аэрофлот", u"Лаборатория" };
            if (t.kind == Kind::Word && t.cap && i + 1 < toks.size() && toks[i + 1].kind == Kind::Word
                && toks[i + 1].cap && toks[i + 1].start == t.end + 1
                && (chunk.at(t.end) == u' ' || chunk.at(t.end) == u'\n')
                && (t.start == 0 || chunk.at(t.start - 1) != u'«')
                && std::any_of(leads.begin(), leads.end(), [&t](QStringView w) {
                       // A heading or a sign writes the name in capitals: «ЛЕРУА МЕРЛЕН».
                       return t.text == w || (t.upper && QStringView(t.text).compare(w, Qt::CaseInsensitive) == 0);
                   })) {
                const QString pair = chunk.mid(t.start, toks[i + 1].end - t.start);
                if (names_widely_known_company(pair)
                    && std::find(things.begin(), things.end(), util::lower(pair)) == things.end())
                    things.push_back(util::lower(pair));
            }
            if ((t.kind != Kind::Word || !t.cap) || t.start == 0 || chunk.at(t.start - 1) != u'«')
                continue;
            qsizetype close = t.start;
            while (close < chunk.size() && close - t.start < kThingName && !util::one_of(chunk.at(close), u"«»\n"))
                ++close;
            if (close >= chunk.size() || chunk.at(close) != u'»' || close == t.start)
                continue;
            const QString name = chunk.mid(t.start, close - t.start);
            if ((opens_kind_name(chunk, t.start) || names_widely_known_company(name))
                && std::find(things.begin(), things.end(), util::lower(name)) == things.end())
                things.push_back(util::lower(name));
        }
        // The end of such a name written from token `k`, or -1.
        const auto thing_at = [&](std::size_t k) -> qsizetype {
            const Token& t = toks[k];
            if (things.empty() || t.kind != Kind::Word || !(t.cap || t.initial))
                return -1;
            for (const QString& name : things) {
                const qsizetype end = t.start + name.size();
                if (end > chunk.size() || (end < chunk.size() && chunk.at(end).isLetterOrNumber())
                    || QStringView(chunk).mid(t.start, name.size()).compare(name, Qt::CaseInsensitive) != 0)
                    continue;
                const bool quoted = t.start > 0 && chunk.at(t.start - 1) == u'«';
                if (end == t.end && !quoted) {
                    const WordInfo w = word_info(t.text);
                    if (w.known && w.person > 0)
                        continue;
                }
                return end;
            }
            return -1;
        };
        std::size_t i = 0;
        while (i < toks.size()) {
            // A run: name-like tokens with nothing but spaces between them
            // (nothing at all after an initial), on one line; a street name
            // («ул. Ленина») is none.
            // Every word of a street's name after its type word is the
            // street's: «ул. Братьев Касимовых», «ул. Героя Аверкиева А. А.».
            // A rank's word may end its line, the name wrapped onto the next
            // one («ул. Маршала⏎Жукова»); a given name may be cut short
            // («театр им. Евг. Вахтангова»).
            if (after(toks, i, street_words()) || (i > 0 && museum_word(toks[i - 1])) || after_costume(toks, i)) {
                // Up to three more streets of the list after a plural type word.
                int more_streets = i > 0 && plural_street_word(toks[i - 1]) ? 3 : 0;
                for (++i; i < toks.size(); ++i) {
                    if (toks[i].kind == Kind::Punct && toks[i].text == u"." && toks[i - 1].end == toks[i].start
                        && cut_given_name(toks[i - 1]))
                        continue;
                    if (more_streets > 0 && i + 1 < toks.size() && (toks[i].text == u"и" || toks[i].text == u",")
                        && toks[i + 1].kind == Kind::Word && toks[i + 1].cap && !toks[i + 1].upper
                        && only_hspace(chunk, toks[i].end, toks[i + 1].start)) {
                        --more_streets;
                        ++i;
                        continue;
                    }
                    if (toks[i].kind != Kind::Word || !(toks[i].cap || toks[i].initial)
                        || !(only_hspace(chunk, toks[i - 1].end, toks[i].start)
                            || ((street_rank(toks[i - 1]) || house_after_name(chunk, toks, i))
                                && one_line_break(chunk, toks[i - 1].end, toks[i].start))))
                        break;
                }
                continue;
            }
            if (museum_word(toks[i])) {
                ++i;
                continue;
            }
            // One word after a monument's or a park's word is whom it is named
            // after; after a church's or an award's, a saint's given name and
            // epithet too, with no patronymic and no initial.
            if (toks[i].kind == Kind::Word && toks[i].cap && !toks[i].upper) {
                const bool second = i + 1 < toks.size() && toks[i + 1].kind == Kind::Word
                    && (toks[i + 1].cap || toks[i + 1].initial) && only_hspace(chunk, toks[i].end, toks[i + 1].start);
                const bool eponym = i > 0 && toks[i - 1].kind == Kind::Word && !toks[i - 1].upper
                    && (!toks[i - 1].cap || toks[i - 1].sent_start)
                    && only_hspace(chunk, toks[i - 1].end, toks[i].start)
                    && (eponym_word(toks[i - 1].text) || lab_test_by(toks, i)
                        || (eponym_word_weak(toks[i - 1].text)
                            && (!(word_info(toks[i].text).known && word_info(toks[i].text).surn >= 0.5f)
                                || illness_of_finder(toks, i)))
                        || diagnosed_illness(chunk, toks[i - 1].start, toks[i - 1].text));
                const int kind = dedicating_kind(toks, i);
                const bool lone = !second && ((kind & (kMemorial | kAward)) || eponym);
                const bool saint = second && !toks[i + 1].initial && !toks[i + 1].upper && (kind & (kDedication | kAward))
                    && word_info(toks[i].text).name >= 0.5f && word_info(toks[i + 1].text).patr == 0
                    && word_info(toks[i + 1].text).surn < 0.5f
                    && !(i + 2 < toks.size() && toks[i + 2].kind == Kind::Word
                        && (toks[i + 2].cap || toks[i + 2].initial) && only_hspace(chunk, toks[i + 1].end, toks[i + 2].start));
                // A given name with a monarch's number.
                const bool monarch = second && i + 1 < toks.size() && regnal_number(toks[i + 1])
                    && word_info(toks[i].text).name >= 0.5f;
                if (monarch) {
                    i += 2;
                    continue;
                }
                if (lone || saint) {
                    i += saint ? 2 : 1;
                    if (eponym && !saint && i + 1 < toks.size() && toks[i].kind == Kind::Punct
                        && (toks[i].text == u"-" || toks[i].text == u"–" || toks[i].text == u"—")
                        && toks[i + 1].kind == Kind::Word && toks[i + 1].cap) {
                        // Two finders may stand apart round a long dash too
                        // («шкала Спилбергера — Ханина»), both in one case and
                        // the second with no name of its own after it.
                        const bool joined = toks[i].start == toks[i - 1].end && toks[i + 1].start == toks[i].end;
                        const bool spaced = toks[i].text != u"-" && toks[i].start > toks[i - 1].end
                            && only_hspace(chunk, toks[i - 1].end, toks[i].start)
                            && only_hspace(chunk, toks[i].end, toks[i + 1].start)
                            && toks[i + 1].text.back() == toks[i - 1].text.back()
                            && !(i + 2 < toks.size() && toks[i + 2].kind == Kind::Word
                                && (toks[i + 2].cap || toks[i + 2].initial)
                                && only_hspace(chunk, toks[i + 1].end, toks[i + 2].start));
                        if (joined || spaced)
                            i += 2;
                    }
                    continue;
                }
            }
            // A station's or a water's name is its one word after its word;
            // a route's name and a stop's hold places. So does the one word
            // after a unit of a country's land, unless it is a sure name part.
            if ((toks[i].kind == Kind::Word && toks[i].cap
                    && (after(toks, i, station_words()) || after(toks, i, water_words())))
                || (toks[i].kind == Kind::Word
                    && (in_route_name(chunk, toks[i].start) || in_stop_name(chunk, toks[i].start)))
                || land_name(chunk, toks, i)) {
                ++i;
                continue;
            }
            // The words of a thing's name in quotes after its kind, up to the
            // closing quote, 40 characters at most, a line wrapped once in it
            // («марки «Тойота⏎Камри»»).
            if (toks[i].kind == Kind::Word && toks[i].cap && opens_kind_name(chunk, toks[i].start)) {
                const qsizetype name_end = toks[i].start + 40;
                bool wrapped = false;
                for (++i; i < toks.size() && toks[i].start < name_end && toks[i].text != u"»"; ++i) {
                    if (only_hspace(chunk, toks[i - 1].end, toks[i].start))
                        continue;
                    if (wrapped || !one_line_break(chunk, toks[i - 1].end, toks[i].start))
                        break;
                    wrapped = true;
                }
                continue;
            }
            if (const qsizetype end = thing_at(i); end >= 0) {
                while (i < toks.size() && toks[i].start < end)
                    ++i;
                continue;
            }
            const Nameish first = nameish(toks, i);
            if (first == Nameish::No || street_by_name(toks, i) || lone_car_model(chunk, toks, i)) {
                ++i;
                continue;
            }
            std::vector<std::size_t> run{i};
            std::vector<Nameish> kinds{first};
            std::size_t j = i + 1;
            for (; j < toks.size(); ++j) {
                const Token& prev = toks[j - 1];
                const Token& t = toks[j];
                const bool gap_ok = only_hspace(chunk, prev.end, t.start) && (t.start > prev.end || prev.initial);
                const Nameish k = nameish(toks, j);
                if (!gap_ok || k == Nameish::No || thing_at(j) >= 0 || before_region_unit(chunk, toks[j]))
                    break;
                run.push_back(j);
                kinds.push_back(k);
            }
            // Several persons in a row: a word after initials that close a
            // name with a word begins the next one.
            std::vector<std::size_t> seg;
            std::vector<Nameish> seg_kinds;
            auto flush = [&] {
                // A service or a company everyone knows by its one word is no
                // one's surname: «через Тинькофф», «к оператору Тинькофф Мобайл».
                if (!seg.empty() && accept(chunk, toks, seg, seg_kinds)
                    && !(seg.size() == 1 && names_widely_known_company(toks[seg[0]].text)))
                    found.push_back({toks[seg.front()].start, toks[seg.back()].end, "PER", kPerson});
                seg.clear();
                seg_kinds.clear();
            };
            for (std::size_t k = 0; k < run.size(); ++k) {
                const bool has_word = std::any_of(seg.begin(), seg.end(), [&](std::size_t x) { return !toks[x].initial; });
                if (!seg.empty() && !toks[run[k]].initial && toks[seg.back()].initial && has_word)
                    flush();
                seg.push_back(run[k]);
                seg_kinds.push_back(kinds[k]);
            }
            flush();
            i = j;
        }
    }

    // --- words marked as organisations ---------------------------------------

    static void marked_words(const QString& chunk, const std::vector<Token>& toks, std::vector<Found>& found)
    {
        for (const Token& t : toks) {
            if (t.kind != Kind::Word || !t.cap || t.initial || short_forms().full_match(t.text))
                continue;
            // Letters joined to a number by a hyphen are its prefix, no
            // name: «№ КУВИ-001/2024-123456789».
            if (t.end + 1 < chunk.size() && chunk.at(t.end) == u'-' && chunk.at(t.end + 1).isDigit())
                continue;
            // A street's name after its type word («ул. Газовиков»), a stop's
            // and a word cut short with a dot («Исп.» of an executor's line)
            // are no firms.
            const std::size_t i = static_cast<std::size_t>(&t - toks.data());
            if (after(toks, i, street_words()) || in_stop_name(chunk, t.start)
                || (!t.upper && t.text.size() <= 4 && t.end < chunk.size() && chunk.at(t.end) == u'.'))
                continue;
            // Guessed readings say nothing of firms either: «Молдинг» is
            // read as «холдинг» is, by its ending alone.
            const WordInfo w = word_info(t.text);
            if (w.known && w.orgn >= 0.5f && w.orgn > w.person && w.orgn >= w.geox)
                found.push_back({t.start, t.end, "ORG", kOrgnWord});
        }
    }

    // Overlapping findings: the lower rank wins, then the longer one. A
    // person inside a firm's quoted name or the name it bears («колхоз «Путь
    // Ильича»», «завод имени Петрова») is the name's words.
    static std::vector<NerEntity> choose(std::vector<Found>& found)
    {
        std::vector<std::pair<qsizetype, qsizetype>> named;
        for (const Found& f : found)
            if (f.rank == kQuotedOrg)
                named.emplace_back(f.start, f.stop);
        std::erase_if(found, [&named](const Found& f) {
            return f.rank == kPerson && std::any_of(named.begin(), named.end(), [&f](const auto& n) {
                return n.first < f.start && f.stop <= n.second;
            });
        });
        std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
            if (a.rank != b.rank)
                return a.rank < b.rank;
            return (a.stop - a.start) > (b.stop - b.start);
        });
        std::vector<Found> kept;
        for (const Found& f : found) {
            const bool clash = std::any_of(kept.begin(), kept.end(),
                                           [&](const Found& k) { return f.start < k.stop && k.start < f.stop; });
            if (!clash)
                kept.push_back(f);
        }
        std::sort(kept.begin(), kept.end(), [](const Found& a, const Found& b) { return a.start < b.start; });
        std::vector<NerEntity> out;
        for (const Found& f : kept)
            out.push_back(NerEntity{f.start, f.stop, QString::fromLatin1(f.type)});
        return out;
    }
};

}  // namespace

std::shared_ptr<const NerTagger> make_rule_tagger() { return std::make_shared<const RuleTagger>(); }

}  // namespace verdolina::anon
