// Which stretches of a text are person mentions: recognised person entities
// cut into clean mentions, and names found line by line by their name marks.
#include "anon/detect_common.h"
#include "anon/morph_lru.h"
#include "anon/names.h"
#include "util/text.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <tuple>

namespace verdolina::anon {

using names_detail::adjacent;
using names_detail::extend;
using names_detail::tokens_in;

namespace {

// A set of the words written in `words` apart by single blanks.
QSet<QString> word_set(const char16_t* words)
{
    QSet<QString> w;
    for (const QString& x : QString::fromUtf16(words).split(u' '))
        w.insert(x);
    return w;
}

bool requisite_label(const QString& word);
bool particle_in_capitals(QStringView word);
bool common_word_in_capitals(const Tok& t);
bool sentence_word_in_capitals(const Tok& t);

QString name_cased(const QString& word);

// A double surname whose first part the dictionary marks a surname, whatever
// it reads in the second («Новиков-Прибой», «Мамину-Сибиряку»).
bool double_surname(const QString& word)
{
    const qsizetype dash = word.indexOf(u'-');
    if (dash < 3 || dash + 3 > word.size() || !word.at(dash + 1).isUpper())
        return false;
    return name_roles(name_cased(word.left(dash))).contains(NameRoles::Surn);
}

// A word in capitals as a name is written, each part of a double one with
// its capital: «ИВАНОВУ-СМОЛЕНСКОМУ» as «Иванову-Смоленскому».
QString name_cased(const QString& word)
{
    QString out = util::lower(word);
    for (qsizetype i = 0; i < out.size(); ++i)
        if (i == 0 || out.at(i - 1) == u'-')
            out[i] = word.at(i);
    return out;
}

bool surname_word(const Tok& t)
{
    return !t.init && t.cap() && name_roles(t.text).contains(NameRoles::Surn);
}

// Beside a given name and patronymic, or beside two initials, a capitalised
// word is the surname whatever the dictionary's first reading says («Белых
// Анна Сергеевна», «Дурново А.П.»), unless it is a role or common word, or a
// requisite's label («ИНН», the plural of «Инна», after «С.Р.»).
bool surname_beside(const Tok& t)
{
    return !requisite_label(t.text) && !particle_in_capitals(t.text)
        && (surname_word(t)
            || (!t.init && t.cap()
                && (may_be_surname(t.text) || is_east_asian_surname(t.text) || double_surname(t.text))));
}

bool kinship_word(const QString& word);

// A woman's given name the dictionary lacks (unmarked_given_name) and a
// surname of the Russian shape beside it in one case: «Мира Ершова», «Мире
// Ершовой»; not «о Мире Ершова». A surname of another shape declines so
// for no one and agrees with any.
bool unmarked_name_agrees(const QString& name, const QString& surname)
{
    static const std::array<QStringView, 4> stems { u"ов", u"ев", u"ин", u"ын" };
    const auto ends = [&surname](QStringView ending) {
        return std::any_of(stems.begin(), stems.end(), [&](QStringView stem) {
            return surname.size() > stem.size() + ending.size() + 1
                && QStringView(surname).right(stem.size() + ending.size()).startsWith(stem)
                && QStringView(surname).endsWith(ending);
        });
    };
    const bool undeclined = !name.endsWith(u'а') && !name.endsWith(u'ы') && !name.endsWith(u'е')
        && !name.endsWith(u'у') && !name.endsWith(u"ой") && !name.endsWith(u"ою");
    if (undeclined)
        return true;
    if (ends(u"а"))
        return name.endsWith(u'а');
    if (ends(u"ой"))
        return name.endsWith(u'ы') || name.endsWith(u'е') || name.endsWith(u"ой") || name.endsWith(u"ою");
    if (ends(u"у"))
        return name.endsWith(u'у');
    // A man's forms of that shape («Ершова» of «Ершов» aside) name no woman.
    return !ends(u"") && !ends(u"ым") && !ends(u"е");
}

// A word that opens a sentence: the line's first, or after the end of a
// sentence (an initial's dot ends none), blanks, quotes and dashes between.
bool opens_sentence(const QString& text, qsizetype at)
{
    qsizetype i = at;
    while (i > 0 && util::one_of(text.at(i - 1), u" \t\u00a0«\"“„(—–-"))
        --i;
    if (i == 0)
        return true;
    if (text.at(i - 1) == u'\n' || text.at(i - 1) == u'\r') {
        // A line that goes on with the line above after its comma, as a
        // list of persons does, or after a word of kinship or a party's
        // role that asks for the name (a text layer wrapped there:
        // «дочерей⏎Веры и Софьи», «ответчику⏎Роману»), opens none.
        qsizetype j = i - 1;
        while (j > 0 && i - j < 16 && util::one_of(text.at(j - 1), u" \t\u00a0\r\n"))
            --j;
        if (j > 0 && text.at(j - 1) == u',')
            return false;
        constexpr qsizetype kLongestWord = 12;
        qsizetype w = j;
        while (w > 0 && j - w <= kLongestWord && text.at(w - 1).isLower())
            --w;
        if (w == j || j - w > kLongestWord || (w > 0 && text.at(w - 1).isLetter()))
            return true;
        const QString word = text.mid(w, j - w);
        return !(kinship_word(word) || is_role_word(word));
    }
    const QChar c = text.at(i - 1);
    if (c == u'.')
        return !(i >= 2 && text.at(i - 2).isUpper() && (i < 3 || !text.at(i - 3).isLetter()));
    return c == u'!' || c == u'?' || c == u'…';
}

// The word for a kind of settlement or unit of a region, in any case: after
// the initials of a municipal unit («Г.О. ГОРОД КАЗАНЬ», «М.О. город
// Саратов», «С.П. село Ивановка») it is no surname.
bool settlement_word(const QString& word)
{
    static const QSet<QString> words = [] {
        QSet<QString> w;
        for (const QString& stem : QString::fromUtf16(u"город посёлок поселок район округ").split(u' ')) {
            w.insert(stem);
            for (const char* e : { "а", "у", "ом", "е" })
                w.insert(stem + QString::fromUtf8(e));
        }
        for (const QString& x :
            QString::fromUtf16(u"село села селу селом селе деревня деревни деревне деревню деревней "
                               u"станица станицы станице станицу станицей поселение поселения поселению "
                               u"поселением поселении область области областью край края краю краем крае "
                               u"республика республики республике республику республикой хутор хутора "
                               u"хутору хутором хуторе")
                .split(u' '))
            w.insert(x);
        return w;
    }();
    return word.size() >= 3 && word.size() <= 12 && words.contains(util::lower(word));
}

// A town's name of two parts joined by a hyphen, one word: a place the
// dictionary knows and no surname first («КАМЕНСК-УРАЛЬСКИЙ»), or «на»
// between («Ростов-на-Дону»). A double surname has neither.
bool hyphenated_town(const QString& word)
{
    const qsizetype dash = word.indexOf(u'-');
    if (dash < 3 || dash + 3 > word.size())
        return false;
    if (word.mid(dash + 1, 3).compare(u"на-", Qt::CaseInsensitive) == 0)
        return true;
    const QString first = word.left(dash);
    return is_place_word(first) && !name_roles(first.left(1) + util::lower(first.mid(1))).contains(NameRoles::Surn);
}

// A settlement's letter in capitals before its name is no initial, its
// name no surname: a town or a village of two words («В Г. НИЖНЕМ
// НОВГОРОДЕ», «В Д. МАЛАЯ ВИШЕРА») or a hyphenated one («Г.
// КАМЕНСК-УРАЛЬСКИЙ»). `after` is the word right after the name, if any.
bool town_after_letter(const Tok& letter, const Tok& word, const Tok* after)
{
    if (!letter.init || letter.text.size() != 2 || !util::one_of(letter.text.at(0), u"ГСДПХ") || word.init
        || word.text.size() < 4 || !word.cap())
        return false;
    if (word.text.contains(u'-') && hyphenated_town(word.text))
        return true;
    // The dictionary is asked only of a name in capitals or of an
    // adjective's ending: a name after an initial («С. Иванов Пётр») pays a
    // character test alone.
    static const std::array<QStringView, 8> endings { u"ий", u"ый", u"ой", u"ая", u"яя", u"ие", u"ые", u"ом" };
    const QString lower = util::lower(word.text.right(2));
    const bool adjective_end = std::any_of(endings.begin(), endings.end(), [&lower](QStringView e) { return lower == e; })
        || lower == u"ем" || lower == u"ых" || lower == u"их" || lower == u"го" || lower == u"ей";
    return after && !after->init && after->cap() && (names_detail::all_upper(word.text) || adjective_end)
        && verdolina::anon::town_of_two_words(word.text, after->text);
}

// Whether the preposition «В» or «ВО» in capitals stands right before `at`
// (a town's «Г.»), a blank between and no letter before it; or a
// residence's word or an address's label in any case, its colon perhaps
// («ПРОЖИВАЕТ Г. КОРОЛЁВ», «зарегистрирован: Г. КОРОЛЁВ»).
bool town_after_in(const QString& text, qsizetype at)
{
    qsizetype i = at;
    if (i < 2 || !(text.at(i - 1) == u' ' || text.at(i - 1) == QChar(0xa0)))
        return false;
    --i;
    if (i > 0 && text.at(i - 1) == u':')
        --i;
    qsizetype w = i;
    while (w > 0 && i - w < 20 && text.at(w - 1).isLetter())
        --w;
    if (w == i || (w > 0 && text.at(w - 1).isLetterOrNumber()))
        return false;
    if (i - w <= 2)
        return (i - w == 1 && text.at(w) == u'В') || (i - w == 2 && text.at(w) == u'В' && text.at(w + 1) == u'О');
    static const std::array<QStringView, 4> leads { u"прожива", u"зарегистрирован", u"адрес", u"жительства" };
    const QString word = util::lower(text.mid(w, i - w));
    // An addressee is a person: «АДРЕСАТ: Г. КОРОЛЁВ».
    return !word.startsWith(u"адресат")
        && std::any_of(leads.begin(), leads.end(), [&word](QStringView l) { return word.startsWith(l); });
}

// A body's heading in capitals names its town after a plural in the
// genitive: «ОТДЕЛ СУДЕБНЫХ ПРИСТАВОВ Г. САМАРЫ», «КОЛЛЕГИЯ АДВОКАТОВ Г.
// МОСКВЫ». The plural, a common noun and no name, with «Г.» and a word in
// capitals after it is no surname with its initial.
bool plural_before_town(const Tok& word, const Tok& initial, const Tok* after)
{
    if (!after || word.init || !initial.init || initial.text.at(0) != u'Г' || after->init || after->text.size() < 3
        || !names_detail::all_upper(word.text) || !names_detail::all_upper(after->text))
        return false;
    static const int noun = Grammemes::id_of("NOUN"), gent = Grammemes::id_of("gent"), plur = Grammemes::id_of("plur"),
                     surn = Grammemes::id_of("Surn"), name = Grammemes::id_of("Name"), patr = Grammemes::id_of("Patr");
    const auto named = [&](const Parse& p) { return p.tag.has(surn) || p.tag.has(name) || p.tag.has(patr); };
    // The town after «Г.» is none of a name's parts either: «ШЕЛЕСТОВ Г.
    // ПЕТРОВ А.» lists two persons.
    const std::vector<Parse> town = morph().parse(util::lower(after->text));
    if (std::any_of(town.begin(), town.end(), named))
        return false;
    const std::vector<Parse> readings = morph().parse(util::lower(word.text));
    return std::none_of(readings.begin(), readings.end(), named)
        && std::any_of(readings.begin(), readings.end(),
            [&](const Parse& p) { return p.tag.has(noun) && p.tag.has(gent) && p.tag.has(plur); });
}

// A signature's place before `at` on its line: a run of underscores or a
// slash («________ Гвоздь В.», «/В. Гвоздь/»), or a role word and its colon
// («Исполнитель: В. Гвоздь»), blanks between.
bool signature_before(const QString& text, qsizetype at)
{
    qsizetype p = at;
    while (p > 0 && at - p < 8 && (text.at(p - 1) == u' ' || text.at(p - 1) == u'\t' || text.at(p - 1) == u'\u00a0'))
        --p;
    if (p == 0)
        return false;
    if (text.at(p - 1) == u'/')
        return true;
    if (text.at(p - 1) == u'_')
        return p >= 3 && text.at(p - 2) == u'_' && text.at(p - 3) == u'_';
    if (text.at(p - 1) != u':')
        return false;
    qsizetype b = p - 1;
    while (b > 0 && p - 1 - b < 20 && text.at(b - 1).isLetter())
        --b;
    if (b == p - 1 || (b > 0 && text.at(b - 1).isLetter()))
        return false;
    const QString word = text.mid(b, p - 1 - b);
    if (is_role_word(word))
        return true;
    // Or a verb's form in small letters that a signature's line says
    // («С протоколом ознакомлен: ГАЛИЕВ», «Деньги получила: Седых»).
    static const int verb = Grammemes::id_of("VERB"), short_participle = Grammemes::id_of("PRTS");
    if (word.size() < 5 || !word.at(0).isLower())
        return false;
    const std::vector<Parse> readings = morph().parse(word);
    return !readings.empty() && std::all_of(readings.begin(), readings.end(), [](const Parse& r) {
        return r.tag.has(verb) || r.tag.has(short_participle);
    });
}

// Nothing but blanks before the end of the line, a cell's bar or tab, or a
// signature's closing slash or bracket after `at`.
bool closes_its_cell(const QString& text, qsizetype at)
{
    qsizetype p = at;
    while (p < text.size() && p - at < 8 && (text.at(p) == u' ' || text.at(p) == u'\u00a0'))
        ++p;
    return p == text.size() || util::one_of(text.at(p), u"\r\n|\t/)");
}

bool lettered_word(const QString& word);
bool thing_word_of_legal_text(const QString& word);
bool agent_term(const QString& lower);
bool animate_surname_noun(const QString& word);

// A word of three or four letters in capitals that the dictionary reads as
// a noun and never as an abbreviation or a body's name, nor a word a letter
// or a number follows («КОД», «ТОМ»).
bool short_noun_in_capitals(const QString& word)
{
    if (word.size() < 3 || !known(util::lower(word)) || lettered_word(word))
        return false;
    static const int noun = Grammemes::id_of("NOUN"), abbr = Grammemes::id_of("Abbr"), orgn = Grammemes::id_of("Orgn");
    const std::vector<Parse> readings = morph().parse(util::lower(word));
    return std::any_of(readings.begin(), readings.end(), [](const Parse& p) { return p.tag.has(noun); })
        && std::none_of(
            readings.begin(), readings.end(), [](const Parse& p) { return p.tag.has(abbr) || p.tag.has(orgn); });
}

// A bank's name that the dictionary knows as a common word, in any case:
// «Сбербанка», «Альфа-Банку», «Райффайзенбанком». Before a given name and
// patronymic it names the employer: «сотрудником Сбербанка Андреем
// Викторовичем».
bool bank_name_word(const QString& word)
{
    if (word.size() <= 4)
        return false;
    const QString lower = util::lower(word);
    for (const char16_t* ending : { u"банк", u"банка", u"банку", u"банком", u"банке" })
        if (lower.endsWith(QStringView(ending)))
            return true;
    return false;
}

// A word in capitals that the dictionary knows and reads only as an
// infinitive or a short participle («ОТКАЗАТЬ», «ВЗЫСКАТЬ», «УКАЗАНО»);
// asked only of words of their endings.
bool verb_in_capitals(const QString& word)
{
    if (word.size() < 5)
        return false;
    static const std::array<QStringView, 7> endings { u"ТЬ", u"ТИ", u"ЧЬ", u"НО", u"НА", u"НЫ", u"ЕН" };
    if (std::none_of(endings.begin(), endings.end(), [&word](QStringView e) { return word.endsWith(e); }))
        return false;
    const QString lower = util::lower(word);
    if (!known(lower))
        return false;
    static const int infn = Grammemes::id_of("INFN"), prts = Grammemes::id_of("PRTS");
    const std::vector<Parse> readings = morph().parse(lower);
    return !readings.empty() && std::all_of(readings.begin(), readings.end(), [](const Parse& r) {
        return r.tag.has(infn) || r.tag.has(prts);
    });
}

// The surname slot of a pattern (beside a given name with a patronymic, or
// beside two initials): besides any word that may be a surname, a
// capitalised word the dictionary knows as a common one («Шелестов», the
// plural of «шелест») inside a sentence, and at a sentence's start when it
// has a surname's shape and is no noun in its dictionary form. Role words,
// places, makes of cars, quoted names and abbreviations stay out.
bool surname_slot(const QString& text, const Tok& t)
{
    if (t.text.size() == 2 && is_preposition_in_capitals(t.text))
        return false;
    if (surname_beside(t))
        return true;
    if (requisite_label(t.text) || particle_in_capitals(t.text) || bank_name_word(t.text))
        return false;
    if (t.init || !t.cap() || t.text.size() < 3 || t.text.at(0).unicode() < 0x80 || is_role_word(t.text)
        || is_car_make(t.text))
        return false;
    // A short word in capitals is an abbreviation («ИНН», «ФИО»), unless the
    // dictionary knows it as a common noun alone: «КОВШ Н.С.», «ШИЛО
    // КОНСТАНТИН ЛЬВОВИЧ».
    if (names_detail::all_upper(t.text) && t.text.size() <= 4 && !short_noun_in_capitals(t.text))
        return false;
    if (t.start > 0 && util::one_of(text.at(t.start - 1), u"«\"“„"))
        return false;
    // An operative part in capitals goes on with its verb after a party's
    // initials: «… ИСТЦУ ПЕТРОВОЙ Е.Г. ОТКАЗАТЬ», «… А.Б. УКАЗАНО».
    if (names_detail::all_upper(t.text) && verb_in_capitals(t.text))
        return false;
    const bool shaped = has_surname_shape(t.text);
    if (!shaped && (is_place_word(t.text) || settlement_word(t.text)))
        return false;
    // A paper's or a thing's word a legal text capitalises as a defined
    // term is that term inside a sentence too: «…, Претензию Анна Сергеевна
    // вернула», «передал Договор Ивану Петровичу»; one of a surname's shape
    // may be the surname («Домов Б.Б.»).
    if (!opens_sentence(text, t.start))
        return shaped || !thing_word_of_legal_text(t.text);
    if (!shaped)
        return false;
    static const int nomn = Grammemes::id_of("nomn"), sing = Grammemes::id_of("sing"), noun = Grammemes::id_of("NOUN");
    const std::vector<Parse> readings = morph().parse(t.text);
    return std::none_of(readings.begin(), readings.end(),
        [](const Parse& p) { return p.tag.has(noun) && p.tag.has(nomn) && p.tag.has(sing); });
}

// A short common noun in capitals in the surname slot beside initials alone
// is a surname only where its place says so: after a party's role or in a
// signature («Ответчик ШИЛО К.Л», «________ КОВШ Н.С.»); elsewhere it is the
// word it is («МИР А.Б.»). `before` is the token before it, if any.
// So is one whose person the text named in full a little before, the same
// word in another case with a given name and patronymic the initials after
// it begin: «В ПОЛЬЗУ ЗИМЫ ЕЛЕНЫ ГРИГОРЬЕВНЫ … ИСКА ЗИМЕ Е.Г. ОТКАЗАТЬ».
// Read back in a window of fixed length, only from the word's first letters.
bool named_in_full_before(const QString& text, const Tok& t)
{
    const auto blanks = [&text](qsizetype i) {
        while (i < text.size() && util::one_of(text.at(i), u" \u00a0"))
            ++i;
        return i;
    };
    const qsizetype i = blanks(t.end);
    if (i + 1 >= text.size() || !text.at(i).isUpper() || text.at(i + 1) != u'.')
        return false;
    const qsizetype j = blanks(i + 2);
    if (j + 1 >= text.size() || !text.at(j).isUpper() || text.at(j + 1) != u'.')
        return false;
    const QChar given = text.at(i), father = text.at(j);
    const QString stem = t.text.left(std::max<qsizetype>(3, t.text.size() - 1));
    if (stem.size() < 3 || t.start < 16)
        return false;
    constexpr qsizetype kBack = 600; // an operative part's few paragraphs
    const qsizetype from = std::max<qsizetype>(0, t.start - kBack);
    const QStringView window = QStringView(text).mid(from, t.start - from);
    // The word's other case, then two words in capitals that begin with the initials.
    static const util::Regex in_full(QStringLiteral(
        R"(\G[А-ЯЁ]{0,3}+[ \x{a0}]{1,2}+(?<given>[А-ЯЁ][А-ЯЁ]{1,20}+)[ \x{a0}]{1,2}+(?<father>[А-ЯЁ][А-ЯЁ]{3,24}+)(?![\w\-]))"));
    for (qsizetype at = window.indexOf(stem); at >= 0; at = window.indexOf(stem, at + 1)) {
        if (at > 0 && window.at(at - 1).isLetter())
            continue;
        const auto m = in_full.match_at(text, from + at + stem.size());
        if (m && m->group(QStringLiteral("given")).at(0) == given && m->group(QStringLiteral("father")).at(0) == father
            && name_roles(name_cased(m->group(QStringLiteral("father")))).contains(NameRoles::Patr))
            return true;
    }
    return false;
}

bool short_noun_out_of_place(const QString& text, const Tok& t, const Tok* before)
{
    if (!names_detail::all_upper(t.text) || t.text.size() > 4 || surname_beside(t))
        return false;
    if (before && !before->init && names_detail::adjacent(text, *before, t) && is_role_word(before->text))
        return false;
    return !signature_before(text, t.start) && !named_in_full_before(text, t);
}

// A common noun («Шило», «Гвоздь», «Бублик», but also «Договор»,
// «Уведомление») opening a sentence or a line before a given name and
// patronymic in the nominative, which may be a surname: the noun in its own
// nominative singular, no word of time («Вечер», «Март»), place, role or
// body. Inside a sentence the surname slot takes it in any case already;
// here it is far more often the object of the sentence («Уведомление Иван
// Петрович не получал»), and confirmed_openings decides.
bool noun_surname_opening(const QString& text, const Tok& t, const PersonName& after)
{
    // In capitals, only before a name in capitals: «ГВОЗДЬ ВИКТОР ОЛЕГОВИЧ».
    const auto capitals_after = [&text](qsizetype at) {
        if (at < text.size() && text.at(at) == u' ')
            ++at;
        qsizetype e = at;
        while (e < text.size() && e - at < 24 && text.at(e).isLetter())
            ++e;
        return e > at + 1 && names_detail::all_upper(text.mid(at, e - at));
    };
    if (t.init || !t.cap() || t.text.size() < 3 || t.text.at(0).unicode() < 0x80 || after.case_ != u"nomn"
        || (names_detail::all_upper(t.text) && !capitals_after(t.end)) || !opens_sentence(text, t.start)
        || is_role_word(t.text)
        || is_car_make(t.text) || is_place_word(t.text))
        return false;
    if (t.start > 0 && util::one_of(text.at(t.start - 1), u"«\"“„"))
        return false;
    static const QSet<QString> time_words = [] {
        QSet<QString> w;
        for (const char* s : { "утро", "день", "вечер", "ночь", "год", "месяц", "неделя", "час", "раз", "январь",
                 "февраль", "март", "апрель", "май", "июнь", "июль", "август", "сентябрь", "октябрь", "ноябрь",
                 "декабрь", "понедельник", "вторник", "среда", "четверг", "пятница", "суббота", "воскресенье" })
            w.insert(QString::fromUtf8(s));
        return w;
    }();
    static const int nomn = Grammemes::id_of("nomn"), sing = Grammemes::id_of("sing"), noun = Grammemes::id_of("NOUN"),
                     orgn = Grammemes::id_of("Orgn"), abbr = Grammemes::id_of("Abbr");
    const QString lower = util::lower(t.text);
    if (time_words.contains(lower))
        return false;
    static const std::vector<int> openers = [] {
        std::vector<int> ids;
        for (const char* g : { "ADVB", "NPRO", "PREP", "CONJ", "PRCL", "INTJ", "PRED", "ADJF", "NUMR" })
            ids.push_back(Grammemes::id_of(g));
        return ids;
    }();
    const std::vector<Parse> readings = morph().parse(lower);
    // An adverb, a pronoun or another word that opens sentences is none.
    if (std::any_of(readings.begin(), readings.end(), [](const Parse& p) {
            return std::any_of(openers.begin(), openers.end(), [&p](int g) { return p.tag.has(g); });
        }))
        return false;
    return std::any_of(readings.begin(), readings.end(), [&lower](const Parse& p) {
        return p.tag.has(noun) && p.tag.has(nomn) && p.tag.has(sing) && !p.tag.has(orgn) && !p.tag.has(abbr)
            && p.normal_form == lower;
    });
}

// The line above `at` ends inside a sentence: in a lower-case letter or a
// comma, the text wrapped there («завещаю внуку⏎Зиме Артёму …»).
bool wrapped_line_start(const QString& text, qsizetype at)
{
    qsizetype i = at;
    while (i > 0 && util::one_of(text.at(i - 1), u" \t\u00a0"))
        --i;
    if (i == 0 || text.at(i - 1) != u'\n')
        return false;
    --i;
    // Blanks and a \r at the end of the line above, at most a few.
    for (int k = 0; i > 0 && k < 16 && util::one_of(text.at(i - 1), u" \t\r\u00a0"); ++k)
        --i;
    return i > 0 && (text.at(i - 1).isLower() || text.at(i - 1) == u',');
}

// A common noun opening a sentence or a line before a given name and
// patronymic in an oblique case, in that same case and not in its own
// dictionary form, is their surname: «Зиме Артёму Викторовичу», «Волком
// Иваном Петровичем». The genitive and the accusative, which an object
// shares («Показания Ивана Петровича»), count only where the line above
// wrapped inside a sentence.
bool agreeing_noun_surname(const QString& text, const Tok& t, const QString& grammatical_case)
{
    if (t.init || !t.cap() || t.text.size() < 3 || t.text.at(0).unicode() < 0x80 || grammatical_case == u"nomn"
        || names_detail::all_upper(t.text) || is_role_word(t.text) || is_car_make(t.text) || is_place_word(t.text))
        return false;
    if (t.start > 0 && util::one_of(text.at(t.start - 1), u"«\"“„"))
        return false;
    if ((grammatical_case == u"gent" || grammatical_case == u"accs") && !wrapped_line_start(text, t.start))
        return false;
    static const int sing = Grammemes::id_of("sing"), noun = Grammemes::id_of("NOUN");
    const int kase = Grammemes::id_of(grammatical_case.toStdString());
    const QString lower = util::lower(t.text);
    const std::vector<Parse> readings = morph().parse(lower);
    return std::any_of(readings.begin(), readings.end(), [&](const Parse& p) {
        return p.tag.has(noun) && p.tag.has(kase) && p.tag.has(sing) && p.normal_form != lower;
    });
}

// A reading of `word` as an animate noun in the singular, no body's
// name or abbreviation, in the case `kase` (a grammeme's id), or in its
// nominative where `nominative` allows.
bool animate_noun_in(const std::vector<Parse>& readings, int kase, bool nominative)
{
    static const int noun = Grammemes::id_of("NOUN"), anim = Grammemes::id_of("anim"), sing = Grammemes::id_of("sing"),
                     nomn = Grammemes::id_of("nomn"), orgn = Grammemes::id_of("Orgn"), abbr = Grammemes::id_of("Abbr");
    return std::any_of(readings.begin(), readings.end(), [&](const Parse& w) {
        return w.tag.has(noun) && w.tag.has(anim) && w.tag.has(sing) && !w.tag.has(orgn) && !w.tag.has(abbr)
            && (w.tag.has(kase) || (nominative && w.tag.has(nomn)));
    });
}

// The likeliest reading of `word` is an animate noun, no place.
bool guessed_animate(const QString& word)
{
    static const int anim = Grammemes::id_of("anim"), geox = Grammemes::id_of("Geox");
    const std::vector<Parse> readings = morph().parse(util::lower(word));
    return !readings.empty() && readings.front().tag.has(anim) && !readings.front().tag.has(geox);
}

// A noun in its nominative singular, no body's name or abbreviation.
bool nominative_noun(const QString& word)
{
    static const int noun = Grammemes::id_of("NOUN"), sing = Grammemes::id_of("sing"), nomn = Grammemes::id_of("nomn"),
                     orgn = Grammemes::id_of("Orgn"), abbr = Grammemes::id_of("Abbr");
    const std::vector<Parse> readings = morph().parse(util::lower(word));
    return std::any_of(readings.begin(), readings.end(), [&](const Parse& w) {
        return w.tag.has(noun) && w.tag.has(sing) && w.tag.has(nomn) && !w.tag.has(orgn) && !w.tag.has(abbr);
    });
}

// A given name, no surname too, the dictionary reads in the nominative: «Михаил».
bool given_name_in_nominative(const QString& word)
{
    static const int name = Grammemes::id_of("Name"), nomn = Grammemes::id_of("nomn");
    const NameRoles roles = name_roles(word);
    if (!roles.contains(NameRoles::Name) || roles.contains(NameRoles::Surn))
        return false;
    const std::vector<Parse> readings = morph().parse(util::lower(word));
    return std::any_of(
        readings.begin(), readings.end(), [](const Parse& p) { return p.tag.has(name) && p.tag.has(nomn); });
}

// The word of at most twelve letters before `at` on its line, a few blanks
// alone between: its bounds, or an empty pair where none stands so.
OffsetPair word_before(QStringView text, qsizetype at)
{
    qsizetype e = at;
    while (e > 0 && at - e < 4 && util::one_of(text.at(e - 1), u" \t\u00a0"))
        --e;
    if (e == at)
        return { at, at };
    qsizetype b = e;
    while (b > 0 && e - b <= 12 && text.at(b - 1).isLetter())
        --b;
    if (b == e || e - b > 12 || (b > 0 && text.at(b - 1).isLetter()))
        return { at, at };
    return { b, e };
}

// Whether the word before `at` on its line, blanks alone between, is a
// preposition («по», «согласно», «в»).
bool after_preposition(const QString& text, qsizetype at)
{
    const auto [b, e] = word_before(text, at);
    if (b == e)
        return false;
    static const int prep = Grammemes::id_of("PREP");
    const std::vector<Parse> readings = morph().parse(util::lower(text.mid(b, e - b)));
    return std::any_of(readings.begin(), readings.end(), [](const Parse& p) { return p.tag.has(prep); });
}

// A paper's, a deed's or a thing's word that a legal text writes with a
// capital as a defined term («Договор», «Приказ», «Квартира»), in any case.
bool thing_word_of_legal_text(const QString& word)
{
    static const QSet<QString> words = word_set(
        u"договор соглашение контракт приказ распоряжение постановление решение определение указ закон "
        u"кодекс устав положение регламент протокол акт завещание доверенность заявление претензия иск жалоба "
        u"справка копия выписка расписка квитанция повестка телеграмма расчёт расчет смета опись отзыв запрос "
        u"квартира дом помещение здание участок имущество объект товар работа услуга сделка счёт счет "
        u"заём заем кредит вклад доля право");
    const std::vector<Parse> readings = morph().parse(util::lower(word));
    return std::any_of(readings.begin(), readings.end(), [](const Parse& p) { return words.contains(p.normal_form); });
}

// A common noun in its nominative opening a line, a cell or a list's
// numbered item, with the initials after it that close the cell or the
// item: «Гвоздь В.О. | Продавец», «1. КОВШ Н. — продавец». A noun that opens
// a sentence goes on with it.
bool noun_alone_with_initials(const QString& text, const Tok& noun, const Tok& last_initial)
{
    const auto blank = [&text](qsizetype i) { return text.at(i) == u' ' || text.at(i) == u'\u00a0'; };
    qsizetype a = noun.start;
    bool numbered = false;
    while (a > 0 && noun.start - a < 8 && (blank(a - 1) || text.at(a - 1).isDigit() || text.at(a - 1) == u'.')) {
        numbered = numbered || text.at(a - 1).isDigit();
        --a;
    }
    if (a > 0 && !util::one_of(text.at(a - 1), u"\n|\t"))
        return false;
    const qsizetype e = last_initial.end;
    const bool closed = closes_its_cell(text, e)
        || (numbered && e + 2 < text.size() && blank(e) && (text.at(e + 1) == u'—' || text.at(e + 1) == u'–'));
    if (!closed || is_role_word(noun.text) || is_place_word(noun.text) || thing_word_of_legal_text(noun.text))
        return false;
    if (names_detail::all_upper(noun.text) && noun.text.size() <= 4 && !short_noun_in_capitals(noun.text))
        return false;
    return !lettered_word(noun.text) && nominative_noun(noun.text);
}

// A noun after which a letter names a part, a place or a kind («Раздел
// А.», «Литера Б.», «Корпусе В.»), in any case, or one with a paper's or an
// abstract noun's suffix («Приложение», «Сообщество»): no surname before an
// initial.
bool lettered_word(const QString& word)
{
    static const QSet<QString> designated = word_set(
        u"раздел глава пункт подпункт статья часть том лист таблица схема рисунок форма графа строка столбец "
        u"серия тип класс категория группа литера литер корпус блок секция подъезд этаж зона сектор ряд место "
        u"вариант образец модель марка код шифр индекс зал кабинет склад цех павильон аудитория помещение "
        u"строение сооружение здание квартира комната очередь этап период участок лот объект отдел отделение "
        u"подразделение филиал управление служба департамент бригада смена");
    const QString lower = util::lower(word);
    static const std::array<std::u16string_view, 6> suffixes { u"ние", u"тие", u"ция", u"ство", u"ость", u"есть" };
    const std::vector<Parse> readings = morph().parse(lower);
    const auto ends_so = [](const QString& w) {
        return std::any_of(suffixes.begin(), suffixes.end(), [&w](std::u16string_view x) {
            return w.endsWith(QStringView(x.data(), static_cast<qsizetype>(x.size())));
        });
    };
    return designated.contains(lower) || ends_so(lower) || std::any_of(readings.begin(), readings.end(), [&](const Parse& p) {
        return designated.contains(p.normal_form) || ends_so(p.normal_form);
    });
}

// A noun in «-о» that as a surname keeps its form in every case («Шило»,
// «Долото»); no paper a text hands to a person («Письмо», «Дело»).
bool undeclined_noun(const QString& word)
{
    static const QSet<QString> papers = word_set(u"дело письмо свидетельство средство имущество");
    return word.endsWith(u'о') && !papers.contains(util::lower(word)) && !thing_word_of_legal_text(word);
}

// A word beside a given name alone that is its surname though the
// dictionary gives it no surname's mark: inside a sentence, a word of a
// surname's shape or one the dictionary lacks with that shape, or a common
// noun of a surname's kind in the name's case: an animate one in any case,
// or in its nominative beside a woman's name, which keeps a man's surname of
// that shape undeclined («Волку Олегу», «Лис Еленой», «Сове Анне»); a thing
// only in the dative, the instrumental or the prepositional («Зиме Ольге»),
// as an object shares the nominative, the genitive and the accusative with
// a name («передал Товар Анне»). After the name (`after`) a thing's noun in
// the name's case is its surname in any case («обязал Виктора Гвоздя»), and
// one in «-о», which no case changes, in its nominative («Константину Шило»).
bool surname_by_given_name(const QString& text, const Tok& t, const PersonName& name, const Tok* after = nullptr)
{
    if (t.init || !t.cap() || t.text.size() < 3 || t.text.at(0).unicode() < 0x400 || names_detail::all_upper(t.text)
        || is_role_word(t.text) || is_car_make(t.text) || opens_sentence(text, t.start))
        return false;
    if (t.start > 0 && util::one_of(text.at(t.start - 1), u"«\"“„"))
        return false;
    if (has_surname_shape(t.text))
        return !is_place_word(t.text) || name_roles(t.text).contains(NameRoles::Surn);
    if (!known(t.text) || is_place_word(t.text) || !name.name || name.name->isEmpty())
        return false;
    const int kase = Grammemes::id_of(name.case_.toStdString());
    const bool woman = name.gender && *name.gender == u"femn";
    const std::vector<Parse> readings = morph().parse(util::lower(t.text));
    if (animate_noun_in(readings, kase, woman))
        return true;
    // A thing's noun after a preposition is the phrase's own («по Договору
    // Ивану», «В Квартире Ольге»), and a paper's or a thing's word that a
    // legal text writes with a capital is no surname.
    if (thing_word_of_legal_text(t.text) || after_preposition(text, t.start))
        return false;
    static const int noun = Grammemes::id_of("NOUN"), sing = Grammemes::id_of("sing"), nomn = Grammemes::id_of("nomn");
    const bool undeclined = after && undeclined_noun(t.text);
    // A man's name in the accusative reads as his genitive too, and an
    // object after it in the accusative is none of his: «с Ивана Сумму».
    static const int gent = Grammemes::id_of("gent"), accs = Grammemes::id_of("accs");
    const int own = after && kase == accs && !woman ? gent : kase;
    // The given name before it written in that case, and in the nominative
    // in no other: «Анне» of «Анне Конверт» is the dative of «Анна».
    if (after) {
        const std::vector<Parse> own_readings = morph().parse(util::lower(after->text));
        if (std::none_of(own_readings.begin(), own_readings.end(), [kase](const Parse& p) { return p.tag.has(kase); }))
            return false;
        if (name.case_ == u"nomn"
            && !std::all_of(own_readings.begin(), own_readings.end(), [](const Parse& p) { return p.tag.has(nomn); }))
            return false;
    }
    return (after || name.case_ == u"datv" || name.case_ == u"ablt" || name.case_ == u"loct")
        && std::any_of(readings.begin(), readings.end(), [&](const Parse& p) {
               return p.tag.has(noun) && p.tag.has(sing) && (p.tag.has(own) || (undeclined && p.tag.has(nomn)));
           });
}

// A town's name before a given name alone in the same oblique case is the
// person's surname («привлечь Самару Олега», «жалобу Костромы Алексея»),
// in the nominative too after a word for a person; after a preposition of
// place, or in the nominative alone, it is the town («в Самару Олега
// отвёз», «Самара Олег»). «от» and «с» name a person as often.
bool town_surname_before(const QString& text, const Tok& town, const Tok& given)
{
    if (town.init || given.init || !town.cap() || town.text.size() < 4 || town.text.at(0).unicode() < 0x400
        || names_detail::all_upper(town.text) || opens_sentence(text, town.start) || !is_place_word(town.text))
        return false;
    if (town.start > 0 && util::one_of(text.at(town.start - 1), u"«\"“„"))
        return false;
    static const int geox = Grammemes::id_of("Geox"), sing = Grammemes::id_of("sing"), name = Grammemes::id_of("Name"),
                     nomn = Grammemes::id_of("nomn"), noun = Grammemes::id_of("NOUN"), anim = Grammemes::id_of("anim");
    // A word for a person in small letters before them makes the nominative
    // a name too: «одноклассник Самара Олег», «сосед Кострома Алексей».
    bool person_before = false;
    if (const auto [b, e] = word_before(text, town.start); b < e) {
        const QString before = util::lower(text.mid(b, e - b));
        if (before != u"от" && before != u"с" && before != u"со" && after_preposition(text, town.start))
            return false;
        if (e - b >= 4 && text.at(b).isLower() && e == town.start - 1 && text.at(e) == u' ') {
            const std::vector<Parse> words = morph().parse(before);
            person_before = is_role_word(before) || std::any_of(words.begin(), words.end(), [](const Parse& p) {
                return !p.predicted && p.tag.has(noun) && p.tag.has(anim) && p.tag.has(sing) && p.tag.has(nomn);
            });
        }
    }
    static const std::array<int, 4> cases { Grammemes::id_of("gent"), Grammemes::id_of("datv"),
        Grammemes::id_of("accs"), Grammemes::id_of("ablt") };
    const std::vector<Parse> towns = morph().parse(util::lower(town.text));
    const std::vector<Parse> names = morph().parse(util::lower(given.text));
    if (person_before
        && std::any_of(towns.begin(), towns.end(),
            [&](const Parse& p) { return p.tag.has(geox) && p.tag.has(sing) && p.tag.has(nomn); })
        && std::any_of(names.begin(), names.end(), [&](const Parse& p) { return p.tag.has(name) && p.tag.has(nomn); }))
        return true;
    return std::any_of(cases.begin(), cases.end(), [&](int kase) {
        return std::any_of(towns.begin(), towns.end(),
                   [&](const Parse& p) { return p.tag.has(geox) && p.tag.has(sing) && p.tag.has(kase) && !p.tag.has(nomn); })
            && std::any_of(names.begin(), names.end(),
                [&](const Parse& p) { return p.tag.has(name) && p.tag.has(kase) && !p.tag.has(nomn); });
    });
}

qsizetype with_prefix(const QString& text, qsizetype a);

// A capitalised word after a European surname's particle in small letters,
// or in capitals inside a sentence, is the surname whatever it reads as:
// «Ван дер Мерве Питер», «фон Мекк Надежда», «Де Вито Анна».
bool particle_surname(const QString& text, const Tok& t)
{
    if (t.init || !t.cap() || t.text.size() < 2 || names_detail::all_upper(t.text))
        return false;
    const qsizetype at = with_prefix(text, t.start);
    if (at == t.start || is_role_word(t.text) || is_place_word(t.text))
        return false;
    // The particle right before the word.
    qsizetype p = t.start;
    while (p > at && !text.at(p - 1).isLetter())
        --p;
    qsizetype q = p;
    while (q > at && text.at(q - 1).isLetter())
        --q;
    return text.at(q).isLower() || !opens_sentence(text, q);
}

// A European surname that opens with its particle in capitals, one or two
// more in small letters perhaps after it, and a given name after the
// surname alone: «Ван дер Мерве Питер», «Де Вито Анна». The index of the
// given name, or `i` when none begins at `i`.
std::size_t particle_name(const QString& text, const std::vector<Tok>& toks, std::size_t i)
{
    const Tok& t = toks[i];
    if (t.init || t.text.size() < 2 || t.text.size() > 3 || !t.cap() || names_detail::all_upper(t.text)
        || i + 2 >= toks.size())
        return i;
    static const QSet<QString> particles = word_set(u"ван фон де ди дю ле ла дер ден");
    if (!particles.contains(util::lower(t.text)))
        return i;
    std::size_t k = i + 1;
    while (k < toks.size() && k - i <= 2 && !toks[k].init && !toks[k].cap() && particles.contains(toks[k].text)
        && adjacent(text, toks[k - 1], toks[k]))
        ++k;
    if (k + 1 >= toks.size())
        return i;
    const Tok& surname = toks[k];
    const Tok& name = toks[k + 1];
    if (surname.init || !surname.cap() || surname.text.size() < 2 || names_detail::all_upper(surname.text)
        || !adjacent(text, toks[k - 1], surname) || is_role_word(surname.text) || is_place_word(surname.text)
        || name.init || !name.cap() || !adjacent(text, surname, name) || name.start - surname.end >= 4
        || !name_roles(name.text).contains(NameRoles::Name) || name_roles(name.text).contains(NameRoles::Patr))
        return i;
    // A surname after the given name is its own, the words before a
    // place's or a theatre's name: «в Ла Скала Анна Нетребко».
    if (k + 2 < toks.size() && (toks[k + 2].init || toks[k + 2].cap()) && adjacent(text, name, toks[k + 2], true))
        return i;
    return k + 1;
}

// A given name the dictionary lacks before a patronymic («Мирра Львовна»).
bool unknown_given_name(const Tok& t)
{
    return !t.init && t.cap() && t.text.size() >= 2 && t.text.at(0).unicode() >= 0x80 && !known(t.text)
        && !is_role_word(t.text) && !names_detail::all_upper(t.text);
}

// A word the dictionary reads only as an abbreviation, written with its
// capital alone: «Нато», not «НАТО».
bool abbreviation_in_small_letters(const QString& word)
{
    if (word.size() < 3 || word.size() > 5 || !word.at(1).isLower())
        return false;
    static const int abbr = Grammemes::id_of("Abbr");
    const std::vector<Parse> readings = morph().parse(util::lower(word));
    return !readings.empty()
        && std::all_of(readings.begin(), readings.end(), [](const Parse& p) { return !p.predicted && p.tag.has(abbr); });
}

// Any capitalised word before a patronymic is the given name where a
// surname stands before it or no sentence opens with it («Гвоздецкая Мирра
// Львовна»); one the dictionary lacks, anywhere. In capitals, where an
// abbreviation may stand, one the dictionary lacks only between a surname
// and a patronymic in capitals too: «РАХИМОВ ФАРРУХ САИДМУРОДОВИЧ»; a common
// noun too before a patronymic by its shape: «КИПИАНИ ЛИАНА ГАГИКОВНА».
bool given_name_slot(const QString& text, const std::vector<Tok>& toks, std::size_t i)
{
    const Tok& t = toks[i];
    if (names_detail::all_upper(t.text) && !t.init && t.text.size() >= 3 && t.text.at(0).unicode() >= 0x400
        && i > 0 && i + 1 < toks.size() && !is_role_word(t.text)
        && (!known(t.text) || (has_patronymic_shape(toks[i + 1].text) && !has_patronymic_shape(t.text)))) {
        const Tok& surname = toks[i - 1];
        if (!names_detail::all_upper(toks[i + 1].text) || surname.init)
            return false;
        // A party's role and perhaps its colon before them, no surname:
        // «ИСТЕЦ: НАТО ГЕОРГИЕВНА», the patronymic's ending telling the name.
        if (has_patronymic_shape(toks[i + 1].text) && surname.end < t.start && t.start - surname.end <= 3
            && is_role_word(surname.text)) {
            const QStringView gap = QStringView(text).mid(surname.end, t.start - surname.end);
            return std::all_of(gap.begin(), gap.end(), [](QChar c) { return c == u' ' || c == u':'; })
                && gap.count(u':') <= 1;
        }
        // Any word that may be a surname before them: «ХИТРОВО ДИЛНОЗА АЛЕКСЕЕВНА».
        return names_detail::all_upper(surname.text) && names_detail::adjacent(text, surname, t)
            && (surname_word(surname) || has_surname_shape(surname.text) || surname_slot(text, surname));
    }
    if (t.init || !t.cap() || t.text.size() < 2 || t.text.at(0).unicode() < 0x80 || is_role_word(t.text)
        || names_detail::all_upper(t.text))
        return unknown_given_name(t);
    // Between a surname and a patronymic even a word the dictionary reads
    // as a place is the given name: «Соколова Милана Игоревна».
    const auto after_surname
        = [&] { return i > 0 && names_detail::adjacent(text, toks[i - 1], t) && surname_slot(text, toks[i - 1]); };
    // So is a woman's name the dictionary knows only as a common word or a
    // place: «Милана Ильинична», «допросить Милану Олеговну»; and one it
    // knows only as an abbreviation, which no one writes in small letters:
    // «Нато Георгиевна».
    if (unknown_given_name(t) || unmarked_given_name(t.text) || abbreviation_in_small_letters(t.text))
        return true;
    if (is_place_word(t.text))
        return after_surname();
    return !opens_sentence(text, t.start) || after_surname();
}

bool patronymic_tok(const Tok& t)
{
    return !t.init && t.cap() && (name_roles(t.text).contains(NameRoles::Patr) || has_patronymic_shape(t.text));
}

// A word of kinship in any case, lower-case: «сыном», «дочери», «брату».
bool kinship_word(const QString& word)
{
    static const QSet<QString> words = word_set(
        u"сын сына сыну сыном сыне дочь дочери дочерью внук внука внуку внуком внуке внучка внучки внучке "
        u"внучку внучкой супруг супруга супругу супругом супруге супруги супругой жена жены жене жену женой "
        u"муж мужа мужу мужем муже мать матери матерью отец отца отцу отцом отце брат брата брату братом "
        u"брате сестра сестры сестре сестру сестрой племянник племянника племяннику племянником племяннике "
        u"племянница племянницы племяннице племянницу племянницей сыновья сыновей сыновьям сыновьями дочери "
        u"дочерей дочерям дочерьми внуки внуков внукам внучек внучкам братья братьев братьям сестёр сестер "
        u"сёстрам сестрам");
    // Their first letters turn most words away before the set is asked.
    if (word.size() < 3 || word.size() > 12)
        return false;
    // The first letters of the words, one bit each from «а» on.
    constexpr std::uint32_t kFirst = 1u << (u'б' - u'а') | 1u << (u'в' - u'а') | 1u << (u'д' - u'а')
        | 1u << (u'ж' - u'а') | 1u << (u'м' - u'а') | 1u << (u'о' - u'а') | 1u << (u'п' - u'а') | 1u << (u'с' - u'а');
    const char16_t c = word.at(0).unicode();
    return c >= u'а' && c <= u'я' && (kFirst >> (c - u'а') & 1u) != 0 && words.contains(word);
}

// A word of a foreign person's name: a name part, a word the dictionary
// lacks or one that may be a surname; no role or state word.
bool foreign_name_word(const Tok& t)
{
    if (t.init || !t.cap() || t.text.size() < 2 || is_role_word(t.text) || names_detail::all_upper(t.text))
        return false;
    return !name_roles(t.text).empty() || !latin_name_roles(t.text).empty() || !known(t.text) || may_be_surname(t.text);
}

// After the citizenship word at `i`: the state's name, then the person's,
// as the indices of its first and last tokens.
// Two or three name words, or one with its Latin spelling in brackets.
std::optional<std::pair<std::size_t, std::size_t>> name_after_citizenship(
    const QString& text, const std::vector<Tok>& toks, std::size_t i)
{
    std::size_t j = i + 1;
    // The state: its words, and an adjective before one of them («Эстонской
    // Республики»), at most five.
    while (j < toks.size() && j - i <= 5 && adjacent(text, toks[j - 1], toks[j]) && !toks[j].init) {
        const bool state = is_state_word(toks[j].text)
            || (j + 1 < toks.size() && toks[j].cap() && adjacent(text, toks[j], toks[j + 1])
                && is_state_word(toks[j + 1].text) && name_roles(toks[j].text).empty());
        if (!state)
            break;
        ++j;
    }
    if (j == i + 1 || j >= toks.size() || !adjacent(text, toks[j - 1], toks[j]))
        return std::nullopt;
    std::size_t k = j;
    while (
        k < toks.size() && k - j < 3 && foreign_name_word(toks[k]) && (k == j || adjacent(text, toks[k - 1], toks[k])))
        ++k;
    if (k == j)
        return std::nullopt;
    if (k - j == 1) {
        qsizetype p = toks[j].end;
        while (p < text.size() && (text.at(p) == u' ' || text.at(p) == u'\u00a0'))
            ++p;
        if (p >= text.size() || text.at(p) != u'(' || k >= toks.size() || toks[k].text.at(0).unicode() >= 0x80)
            return std::nullopt;
    }
    return std::pair<std::size_t, std::size_t> { j, k - 1 };
}

// A Turkic patronymic ends in «оглы» or «кызы» («угли», «қизи» in Uzbek),
// written in lower case after it (in capitals after capitals), on the same
// line or carried to the next: the mention takes it. A mention in an oblique
// case may end before the father's name, which stays as written: «Алиеву
// Эльвину Рауф оглы». After
// two initials it is cut to «о.» or «к.» («Гасанов Э. Р. о.»), which counts
// only where no number, capitalised word or abbreviation of its own follows
// («к. 2» of a building, «к. ю. н.», «о. Сахалин»).
// The particles that follow a father's name in lower case, «сын»/«дочь»
// («оглу» as Azerbaijani passports spell it).
constexpr std::array<std::u16string_view, 11> kTurkicParticles { u"оглы", u"оглу", u"кызы", u"гызы", u"улы", u"уулу", u"угли",
    u"ўғли", u"ўгли", u"қизи", u"кизи" };

qsizetype with_particle(const QString& text, qsizetype b)
{
    static const util::Regex particle([] {
        QStringList words;
        for (const std::u16string_view p : kTurkicParticles)
            words << QString::fromUtf16(p.data(), static_cast<qsizetype>(p.size()));
        return QStringLiteral("[ \\t\\x{a0}]*+(?:\\r?\\n[ \\t\\x{a0}]{0,80}+)?(?:") + words.join(u'|')
            + QStringLiteral("|(?:ОГЛЫ|ОГЛУ|КЫЗЫ|ГЫЗЫ|УГЛИ|ЎҒЛИ|ҚИЗИ))(?![\\wА-Яа-яЁё])");
    }());
    static const util::Regex father(
        QStringLiteral("[ \\t\\x{a0}]{1,4}+(?:[А-ЯЁ][а-яё]{1,20}+[ \\t\\x{a0}]{1,4}+"
                       "(?:оглы|оглу|кызы|гызы|угли|ўғли|ўгли|қизи|кизи)|[А-ЯЁ]{2,20}+"
                       "[ \\t\\x{a0}]{1,4}+(?:ОГЛЫ|ОГЛУ|КЫЗЫ|ГЫЗЫ|УГЛИ|ЎҒЛИ|ҚИЗИ))(?![\\wА-Яа-яЁё])"));
    const auto blank
        = [&text](qsizetype i) { return text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == u'\u00a0'; };
    qsizetype e = b;
    // A particle carried to the next line has its indent here, the lines
    // joined with blanks.
    while (e < text.size() && e - b < 90 && blank(e))
        ++e;
    const bool after_initial
        = b >= 2 && text.at(b - 1) == u'.' && text.at(b - 2).isUpper() && (b < 3 || !text.at(b - 3).isLetter());
    // Or after the father's name that follows a given name: «Гасанов Эльвин
    // Рауф о.» (two capitalised words in small letters before it).
    const auto after_father = [&] {
        const auto word_before = [&text](qsizetype end) {
            qsizetype s = end;
            while (s > 0 && end - s <= 20 && text.at(s - 1).isLower())
                --s;
            return s > 0 && end - s >= 1 && end - s <= 20 && text.at(s - 1).isUpper()
                    && (s < 2 || !text.at(s - 2).isLetter())
                ? s - 1
                : qsizetype { -1 };
        };
        const qsizetype f = word_before(b);
        return f > 1 && text.at(f - 1) == u' ' && word_before(f - 1) >= 0;
    };
    // In capitals the cut particle follows the initials of a surname in
    // capitals: «АЛИЕВА С.Н. К.», «ГАСАНОВ Э. Р. О.».
    const auto capitals_before_initials = [&] {
        qsizetype i = b - 2;
        if (i >= 2 && text.at(i - 1) == u' ')
            --i;
        if (i < 2 || text.at(i - 1) != u'.' || !text.at(i - 2).isUpper())
            return false;
        i -= 2;
        qsizetype w = i;
        while (w > 0 && i - w < 4 && blank(w - 1))
            --w;
        if (w == i)
            return false;
        qsizetype s = w;
        while (s > 0 && w - s <= 30 && (text.at(s - 1).isUpper() || text.at(s - 1) == u'-'))
            --s;
        return w - s >= 3 && (s == 0 || !text.at(s - 1).isLetter());
    };
    const bool cut_in_capitals = e + 1 < text.size() && util::one_of(text.at(e), u"ОК") && after_initial
        && capitals_before_initials();
    if (e - b <= 2 && e + 1 < text.size() && (util::one_of(text.at(e), u"ок") || cut_in_capitals)
        && text.at(e + 1) == u'.' && (after_initial || (e > b && after_father()))) {
        qsizetype n = e + 2;
        while (n < text.size() && n - e < 10 && blank(n))
            ++n;
        if (n == text.size())
            return e + 2;
        const QChar c = text.at(n);
        // A small word after a blank goes on with the sentence, unless a dot
        // closes it as another abbreviation.
        qsizetype w = n;
        while (w < text.size() && w - n < 4 && text.at(w).isLower())
            ++w;
        const bool abbreviation = w > n && w < text.size() && text.at(w) == u'.';
        // A bracket after it opens the mention's role: «Гасановым Т.Р.о. (заимодавец)»;
        // a tab or a form's wide blanks end its cell, a signature's line or
        // the sentence's full stop its text.
        const bool cell_ends = n > e + 3 || QStringView(text).mid(e + 2, n - e - 2).contains(u'\t');
        // In capitals an initial opening the next line begins another
        // person's name («К.⏎Р. ПЕТРОВ»).
        if (cut_in_capitals && (c == u'\r' || c == u'\n')) {
            qsizetype m = n + 1;
            while (m < text.size() && m - n < 84 && (blank(m) || text.at(m) == u'\n'))
                ++m;
            if (m + 1 < text.size() && text.at(m).isUpper() && text.at(m + 1) == u'.')
                return b;
        }
        if (util::one_of(c, u",;:()\r\n—–-._") || cell_ends || (n > e + 2 && c.isLower() && !abbreviation))
            return e + 2;
        return b;
    }
    // A line break may stand before the particle: skip to its first letter.
    qsizetype p = e;
    if (p < text.size() && text.at(p) == u'\r')
        ++p;
    if (p < text.size() && text.at(p) == u'\n') {
        ++p;
        while (p < text.size() && p - e < 84 && blank(p))
            ++p;
    } else if (e == b) {
        return b;
    }
    // Every particle begins with one of these letters. Matched on the few
    // characters it can span: a match on the whole text checks all of it
    // first, once per mention.
    // Each particle is a word of three or four letters: the patterns are
    // tried only where such a word stands («к», «о» after a name are none).
    const auto word_end = [&text](qsizetype from, qsizetype longest) {
        qsizetype w = from;
        while (w < text.size() && w - from <= longest && text.at(w).isLetter())
            ++w;
        return w;
    };
    const auto particle_sized = [&](qsizetype at) {
        const qsizetype n = word_end(at, 4) - at;
        return n == 3 || n == 4;
    };
    // One in capitals follows a name in capitals or initials: «АЛИЕВА АЙГЮЛЬ
    // ИЛЬХАМ КЫЗЫ», «МАМЕДОВ Э.Р. ОГЛЫ».
    if (p < text.size() && util::one_of(text.at(p), u"окгуўқОКГУЎҚ") && particle_sized(p)
        && (text.at(p).isLower()
            || (b > 0 && (text.at(b - 1).isUpper() || (after_initial && text.at(b - 1) == u'.')))))
        if (const auto m = particle.match_at(text.mid(b, p - b + 6)))
            return b + m->end();
    // The father's name, then the particle, on the same line.
    if (p == e && p < text.size() && text.at(p).isUpper()) {
        qsizetype q = word_end(p, 21);
        const qsizetype gap = q;
        while (q < text.size() && q - gap < 4 && blank(q))
            ++q;
        if (q > gap && particle_sized(q))
            if (const auto m = father.match_at(text.mid(b, 50)))
                return b + m->end();
    }
    return b;
}

// A particle of a European or Arabic surname before it, or two: «фон
// Вальтер», «де Голль», «ван дер Берг».
qsizetype with_prefix(const QString& text, qsizetype a)
{
    static constexpr std::array<std::u16string_view, 12> kParticles { u"фон", u"ван", u"де", u"дер", u"ди", u"дю",
        u"ле", u"ла", u"аль", u"эль", u"ибн", u"бен" };
    const qsizetype from = std::max<qsizetype>(0, a - 12);
    const auto blank = [&text](qsizetype i) {
        return text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == u'\u00a0';
    };
    // Blanks end the stretch, and before them one of the particles' last
    // letters (none of which has a case partner besides its capital).
    qsizetype p = a;
    while (p > from && blank(p - 1))
        --p;
    if (p == a || p == from || !util::one_of(text.at(p - 1), u"нериюаьНЕРИЮАЬ"))
        return a;
    // The start of a particle in any letter case that ends at `e`, no letter
    // or digit before it inside the stretch read; or -1.
    const auto particle_before = [&](qsizetype e) -> qsizetype {
        // The last letter, lowered once, turns most particles away.
        const QChar last = text.at(e - 1).toLower();
        for (const std::u16string_view w : kParticles) {
            const auto n = static_cast<qsizetype>(w.size());
            if (e - n < from || QChar(w.back()) != last)
                continue;
            bool same = true;
            for (qsizetype k = 0; k < n && same; ++k)
                same = text.at(e - n + k).toLower() == QChar(w[static_cast<std::size_t>(k)]);
            if (!same)
                continue;
            const qsizetype s = e - n;
            if (s == from || !(text.at(s - 1).isLetterOrNumber() || text.at(s - 1) == u'_'))
                return s;
            return -1;
        }
        return -1;
    };
    // The last word before the blanks, and the one before it: two
    // particles from the earlier one, else one (read by hand: a pattern
    // searched here from each of a text's names costs ten times more).
    qsizetype word = p;
    while (word > from && !blank(word - 1))
        --word;
    const qsizetype last = particle_before(p);
    qsizetype at = -1;
    if (last == word && word > from) {
        qsizetype q = word;
        while (q > from && blank(q - 1))
            --q;
        if (q > from)
            at = particle_before(q);
    }
    if (at < 0)
        at = last;
    if (at < 0)
        return a;
    return at > 0 && text.at(at - 1).isLetterOrNumber() ? a : at;
}

// Where an initial of two letters ends just before `at`, a blank perhaps
// between, which a sound of one letter of another script takes («Дж. Р.
// Назаров», «Sh. R. Nazarov»): its start, else `at`.
qsizetype two_letter_initial_before(const QString& text, qsizetype at)
{
    qsizetype p = at;
    if (p > 0 && (text.at(p - 1) == u' ' || text.at(p - 1) == u'\u00a0'))
        --p;
    if (p < 3 || text.at(p - 1) != u'.' || (p > 3 && text.at(p - 4).isLetter())
        || !names_detail::two_letter_initial(text.mid(p - 3, 2)))
        return at;
    // A number's unit is none: «50 Дж.».
    qsizetype k = p - 4;
    while (k >= 0 && k > p - 7 && (text.at(k) == u' ' || text.at(k) == u'\u00a0'))
        --k;
    return k >= 0 && text.at(k).isDigit() ? at : p - 3;
}

// An initial («А.») at `at`: a capital and its dot, no letter before.
bool initial_at(const QString& text, qsizetype at)
{
    return at >= 0 && at + 1 < text.size() && text.at(at).isUpper() && text.at(at + 1) == u'.'
        && (at == 0 || !text.at(at - 1).isLetter());
}

// The initials of a double given name are joined by a hyphen («Лисс
// Э.-Л.Р.», «Э.-Л. Р. Лисс»): a mention ending at the first of them takes
// the second and the patronymic's after it; one opening at the second takes
// the first.
qsizetype with_hyphened_initials(const QString& text, qsizetype b)
{
    if (!initial_at(text, b - 2) || b >= text.size() || text.at(b) != u'-' || !initial_at(text, b + 1))
        return b;
    qsizetype e = b + 3;
    for (int more = 0; more < 2; ++more) {
        const qsizetype at = e < text.size() && text.at(e) == u' ' ? e + 1 : e;
        if (!initial_at(text, at))
            break;
        e = at + 2;
    }
    return e;
}

qsizetype hyphened_initial_before(const QString& text, qsizetype a)
{
    return initial_at(text, a) && a >= 3 && text.at(a - 1) == u'-' && initial_at(text, a - 3) ? a - 3 : a;
}

// Two initials with a Turkic patronymic's particle before a surname, the
// particle cut or whole: «Т.Р.о. Гасанов», «Л. Ф. кызы Исмаиловой»; the start
// of the first initial, else `a`.
qsizetype initials_with_particle_before(const QString& text, qsizetype a)
{
    const auto blank = [&text](qsizetype i) { return i >= 0 && (text.at(i) == u' ' || text.at(i) == u'\u00a0'); };
    qsizetype p = a;
    if (!blank(p - 1))
        return a;
    while (p > a - 3 && blank(p - 1))
        --p;
    // The particle, cut («о.», «к.») or whole, ends at `p`.
    qsizetype q = -1;
    if (p >= 2 && text.at(p - 1) == u'.' && util::one_of(text.at(p - 2), u"ок")) {
        q = p - 2;
    } else {
        // Every particle ends in one of these letters; most words before a
        // name end in none.
        if (p > 0 && util::one_of(text.at(p - 1), u"ыуи"))
            for (const std::u16string_view particle : kTurkicParticles) {
                const qsizetype n = static_cast<qsizetype>(particle.size());
                if (p - n >= 0 && QStringView(text).mid(p - n, n) == QStringView(particle.data(), n)) {
                    q = p - n;
                    break;
                }
            }
        // In capitals before a surname in capitals: «Р.А. ОГЛЫ МАМЕДОВ».
        if (q < 0 && p >= 4 && a + 1 < text.size() && text.at(a + 1).isUpper()
            && particle_in_capitals(QStringView(text).mid(p - 4, 4)))
            q = p - 4;
        if (q < 0 || !blank(q - 1))
            return a;
    }
    if (q > 0 && text.at(q - 1).isLetter())
        return a;
    // Two initials before it, blanks or none between.
    qsizetype i = q;
    for (int k = 0; k < 2; ++k) {
        if (blank(i - 1))
            --i;
        if (!initial_at(text, i - 2))
            return a;
        i -= 2;
    }
    return i;
}

// Initials alone, a particle in capitals and a surname in capitals after
// them: the particle opens the surname's side, not closes the initials'
// («Р.А. ОГЛЫ МАМЕДОВ», «А. Г. КЫЗЫ ГУСЕЙНОВОЙ»). The surname's end, else `b`.
qsizetype surname_after_initials_and_particle(const QString& text, qsizetype a, qsizetype b)
{
    if (b - a > 6 || b < 2 || text.at(b - 1) != u'.')
        return b;
    for (qsizetype i = a; i < b; ++i)
        if (!text.at(i).isUpper() && text.at(i) != u'.' && text.at(i) != u' ')
            return b;
    const auto blanks = [&text](qsizetype i) {
        const qsizetype from = i;
        while (i < text.size() && i - from < 3 && (text.at(i) == u' ' || text.at(i) == u'\u00a0'))
            ++i;
        return i;
    };
    const qsizetype p = blanks(b);
    if (p == b || p + 4 > text.size() || !particle_in_capitals(QStringView(text).mid(p, 4)))
        return b;
    const qsizetype s = blanks(p + 4);
    qsizetype e = s;
    while (e < text.size() && e - s < 24 && text.at(e).isLetter() && text.at(e).isUpper())
        ++e;
    if (s == p + 4 || e - s < 3 || (e < text.size() && (text.at(e).isLetterOrNumber() || text.at(e) == u'.'))
        || is_role_word(name_cased(text.mid(s, e - s))))
        return b;
    return e;
}

// The end of the line above the one that `at` opens, its trailing blanks
// left out, read back over blanks within `reach` and twice that; -1 where
// `at` opens no line.
qsizetype end_of_line_above(const QString& text, qsizetype at, qsizetype reach)
{
    const auto blank = [&text](qsizetype i) {
        return text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == u'\u00a0';
    };
    qsizetype p = at;
    while (p > 0 && at - p < reach && blank(p - 1))
        --p;
    if (p == 0 || text.at(p - 1) != u'\n')
        return -1;
    --p;
    if (p > 0 && text.at(p - 1) == u'\r')
        --p;
    while (p > 0 && at - p < 2 * reach && blank(p - 1))
        --p;
    return p;
}

// A scan's text layer breaks a line between a name's two initials: the first
// closes the line above, the second opens the mention («понятых Ивлева В.Т.
// и В.⏎А. Тена»). A mention opening with one initial before its surname
// takes that first one; `at` is the mention's start.
qsizetype wrapped_initial_before(const QString& text, qsizetype at)
{
    // One initial only at `at`: a blank and a letter of a word after its dot.
    if (!initial_at(text, at) || at + 3 >= text.size() || (text.at(at + 2) != u' ' && text.at(at + 2) != u'\u00a0')
        || !text.at(at + 3).isUpper() || (at + 4 < text.size() && text.at(at + 4) == u'.'))
        return at;
    const auto blank = [&text](qsizetype i) {
        return text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == u'\u00a0';
    };
    const qsizetype p = end_of_line_above(text, at, 40);
    if (p < 0)
        return at;
    // The initial before the break stands after a blank, no word glued to it,
    // nor a number, an abbreviation or a word that a letter names a part of
    // before it («д. 5 А.», «лит. А.», «корпус Б.»).
    if (p < 3 || !initial_at(text, p - 2) || !blank(p - 3))
        return at;
    qsizetype q = p - 3;
    while (q > 0 && p - q < 8 && blank(q - 1))
        --q;
    if (q > 0 && (text.at(q - 1).isDigit() || (text.at(q - 1) == u'.' && q > 1 && text.at(q - 2).isLower())))
        return at;
    const OffsetPair w = word_before(text, p - 2);
    if (w.second > w.first && lettered_word(text.mid(w.first, w.second - w.first)))
        return at;
    return p - 2;
}

// A double surname written with a dash set between blanks or a long dash
// («Гамильтона – Монтгомери», «Бонч — Бруевич», «Римский–Сибиряк»): the
// other part, one capitalised word across the dash from the mention's edge
// at `at` (`forward` after it), with no other capitalised word beside it on
// the far side; where it ends (or begins), or `at`. A role, a paper's word, a place or a form cut by a
// dot is no part («Петров – Продавец», «Иванов — Москва»).
qsizetype spaced_dash_part(const QString& text, qsizetype at, bool forward)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\u00a0'; };
    // A scan's text layer may break the line after the dash («Гамильтона
    // –⏎Монтгомери»); a dash opening a line is a list's mark.
    const auto blank_or_break = [](QChar c) { return c == u' ' || c == u'\u00a0' || c == u'\n'; };
    const auto letter = [](QChar c) { return c.isLetter() && c.unicode() >= 0x400; };
    const qsizetype step = forward ? 1 : -1;
    // The character read next in the walk: after `i` going on, before it going back.
    const auto next = [&](qsizetype i) { return forward ? (i < text.size() ? text.at(i) : QChar()) : (i > 0 ? text.at(i - 1) : QChar()); };
    const auto gap = [&](qsizetype i, bool after_dash) { return after_dash ? blank_or_break(next(i)) : blank(next(i)); };
    qsizetype i = at;
    // A double surname's other part stands beside the surname: a mention
    // ending on a patronymic is whole, and what follows its dash is
    // something else («Волков Егор Сергеевич – Конаковский район»).
    if (forward) {
        qsizetype w = at;
        while (w > 0 && letter(text.at(w - 1)) && at - w <= 24)
            --w;
        if (w < at && has_patronymic_shape(text.mid(w, at - w)))
            return at;
    }
    // A long dash may join the parts with no blanks too: «Римский–Сибиряк».
    if (util::one_of(next(i), u"–—")) {
        i += step;
    } else {
        if (!gap(i, !forward))
            return at;
        i += step;
        if (gap(i, !forward))
            i += step;
        if (!util::one_of(next(i), u"-–—"))
            return at;
        i += step;
        if (!gap(i, forward))
            return at;
        i += step;
        if (gap(i, forward))
            i += step;
    }
    qsizetype j = i;
    while (letter(next(j)) && std::abs(j - i) <= 24)
        j += step;
    const qsizetype b = forward ? i : j, e = forward ? j : i;
    if (e - b < 3 || e - b > 24 || !text.at(b).isUpper() || !text.at(b + 1).isLower() || next(j) == u'-'
        || (forward && next(j) == u'.'))
        return at;
    // No capitalised word or initial on the far side, blanks alone between.
    qsizetype k = j;
    while (blank(next(k)) && std::abs(k - j) < 3)
        k += step;
    if (k != j) {
        // Nor is a settlement's or a street's adjective before its unit
        // word («– Смоленская область», «– Московский проспект»).
        if (forward) {
            static const QSet<QString> units { QStringLiteral("район"), QStringLiteral("р-н"),
                QStringLiteral("область"), QStringLiteral("обл"), QStringLiteral("край"), QStringLiteral("округ"),
                QStringLiteral("улица"), QStringLiteral("ул"), QStringLiteral("проспект"), QStringLiteral("пр-т"),
                QStringLiteral("переулок"), QStringLiteral("пер"), QStringLiteral("шоссе"), QStringLiteral("бульвар"),
                QStringLiteral("площадь"), QStringLiteral("набережная"), QStringLiteral("тракт"),
                QStringLiteral("проезд") };
            qsizetype u = k;
            while (u < text.size() && (text.at(u).isLetter() || text.at(u) == u'-') && u - k <= 12)
                ++u;
            if (units.contains(text.mid(k, u - k)))
                return at;
        }
        qsizetype w = k;
        while (!forward && letter(next(w)) && k - w <= 24)
            --w;
        // A party's role before the part is none: «Истец Бонч — Бруевич».
        if (forward ? next(k).isUpper()
                    : next(k) == u'.' || (w < k && text.at(w).isUpper() && !is_role_word(text.mid(w, k - w))))
            return at;
    }
    const QString word = text.mid(b, e - b);
    // A common noun after the dash is the second part of a surname of a
    // surname's shape before it in the same oblique case, or in its
    // nominative after a woman's, which keeps a man's noun undeclined
    // («Лебедевым — Кумачом», «с Лебедевой — Кумач»). Two nominatives a dash
    // joins as often as a predicate its subject: they are one surname only
    // after a party's role or before a verb of telling («истец Лебедев —
    // Кумач», «Лебедев — Кумач пояснил»; not «Орлов — Суд отклонил»). An
    // agent's term is none («Иванов — Перевозчик»).
    const auto noun_part = [&] {
        if (!forward || (k != j && text.at(k).isUpper()) || agent_term(util::lower(word)))
            return false;
        qsizetype w = at;
        while (w > 0 && letter(text.at(w - 1)) && at - w <= 24)
            --w;
        const QString first = text.mid(w, at - w);
        if (w == at || !text.at(w).isUpper() || !has_surname_shape(first))
            return false;
        static const int surn = Grammemes::id_of("Surn"), noun = Grammemes::id_of("NOUN"),
                         sing = Grammemes::id_of("sing"), nomn = Grammemes::id_of("nomn"), femn = Grammemes::id_of("femn");
        static const std::array<int, 4> obliques { Grammemes::id_of("gent"), Grammemes::id_of("datv"),
            Grammemes::id_of("ablt"), Grammemes::id_of("loct") };
        const std::vector<Parse> firsts = morph().parse(util::lower(first));
        const std::vector<Parse> nouns = morph().parse(util::lower(word));
        const auto noun_in = [&nouns](int kase) {
            return std::any_of(nouns.begin(), nouns.end(),
                [kase](const Parse& p) { return !p.predicted && p.tag.has(noun) && p.tag.has(sing) && p.tag.has(kase); });
        };
        for (const int kase : obliques)
            for (const Parse& p : firsts)
                if (p.tag.has(surn) && p.tag.has(kase) && (noun_in(kase) || (p.tag.has(femn) && noun_in(nomn))))
                    return true;
        const bool nominative_pair = noun_in(nomn) && std::any_of(firsts.begin(), firsts.end(), [](const Parse& p) {
            return p.tag.has(surn) && p.tag.has(nomn);
        });
        if (!nominative_pair)
            return false;
        qsizetype v = k;
        while (v < text.size() && text.at(v).isLetter() && v - k <= 12)
            ++v;
        if (k != j && is_telling_verb(text.mid(k, v - k)))
            return true;
        const OffsetPair role = word_before(text, w);
        return role.first < role.second && is_role_word(text.mid(role.first, role.second - role.first));
    };
    if (is_role_word(word) || thing_word_of_legal_text(word) || is_car_make(word) || kinship_word(util::lower(word))
        || (!may_be_surname(word) && !noun_part())
        || (is_place_word(word) && !has_surname_shape(word) && !name_roles(word).contains(NameRoles::Surn)))
        return at;
    return j;
}

// A given name and a Turkic patronymic with no surname before them take a
// single initial after the particle for it, as a bank's statement shortens
// a payee: «Айтен Вугар кызы Р.». Not two initials, which open another
// person's name («… кызы Р. Т. Алиеву»).
qsizetype with_initial_after_particle(const QString& text, qsizetype a, qsizetype e)
{
    const auto blank = [&text](qsizetype i) { return text.at(i) == u' ' || text.at(i) == u'\u00a0'; };
    const auto cyrillic_capital
        = [&text](qsizetype i) { return text.at(i).isUpper() && text.at(i).unicode() >= 0x400; };
    if (e + 3 > text.size() || !blank(e) || !cyrillic_capital(e + 1) || text.at(e + 2) != u'.'
        || !text.at(e - 1).isLower())
        return e;
    if (e + 3 < text.size() && text.at(e + 3).isLetter())
        return e;
    if (e + 5 < text.size() && blank(e + 3) && cyrillic_capital(e + 4) && text.at(e + 5) == u'.')
        return e;
    // The given name, the father's name and the particle: three words in
    // letters alone.
    int words = 0;
    for (qsizetype i = a; i < e; ++i) {
        if (!text.at(i).isLetter() && !blank(i))
            return e;
        if (text.at(i).isLetter() && (i == a || blank(i - 1)))
            ++words;
    }
    return words == 3 ? e + 3 : e;
}

// A mention with a surname's prefix before it, a two-letter initial or the
// other half of a hyphened one before its first initial, two initials with
// a particle before its surname, and the rest of hyphened initials and a
// patronymic's particle after it; a double surname's part across a spaced
// dash on either side.
OffsetPair widened(const QString& text, OffsetPair p)
{
    // Most mentions have no dash a blank or two away: a few characters' tests turn them away.
    const auto dash = [](QChar c) { return c == u'-' || c == u'–' || c == u'—'; };
    const auto dash_after = [&] {
        const qsizetype e = p.second;
        if (e + 2 >= text.size())
            return false;
        const QChar c = text.at(e);
        const auto blank = [](QChar x) { return x == u' ' || x == u'\u00a0'; };
        return c == u'–' || c == u'—'
            || (blank(c) && (dash(text.at(e + 1)) || (blank(text.at(e + 1)) && dash(text.at(e + 2)))));
    };
    const auto dash_before = [&] {
        const qsizetype b = p.first;
        if (b < 3)
            return false;
        const QChar c = text.at(b - 1);
        const auto blank = [](QChar x) { return x == u' ' || x == u'\u00a0' || x == u'\n'; };
        return c == u'–' || c == u'—'
            || (blank(c) && (dash(text.at(b - 2)) || (blank(text.at(b - 2)) && dash(text.at(b - 3)))));
    };
    if (dash_after() || dash_before()) {
        const qsizetype e = spaced_dash_part(text, p.second, true);
        if (e != p.second)
            p.second = e;
        else
            p.first = spaced_dash_part(text, p.first, false);
    }
    if (const qsizetype e = surname_after_initials_and_particle(text, p.first, p.second); e != p.second)
        return { p.first, e };
    qsizetype a = with_prefix(text, p.first);
    if (a + 1 < text.size() && text.at(a).isUpper() && text.at(a + 1) == u'.')
        a = wrapped_initial_before(text, two_letter_initial_before(text, hyphened_initial_before(text, a)));
    else if (a == p.first)
        a = initials_with_particle_before(text, a);
    const qsizetype b = with_hyphened_initials(text, p.second);
    const qsizetype e = with_particle(text, b);
    return { a, e > b ? with_initial_after_particle(text, a, e) : e };
}

bool latin_word(const Tok& t)
{
    return !t.init && t.cap() && is_latin_letter(t.text.at(0));
}

// A Lithuanian or Latvian surname in Latin letters by its ending, with or
// without its diacritics: «Kazlauskienė», «Butkute», «Vasiliauskas»,
// «Berzins», «Ozoliņa». Asked only beside Latin initials.
bool baltic_surname_shape(const Tok& t)
{
    if (!latin_word(t) || t.text.size() < 6 || !t.text.at(1).isLower())
        return false;
    static const std::array<QStringView, 22> endings { u"iene", u"ienė", u"aite", u"aitė", u"yte", u"ytė", u"iute",
        u"iūtė", u"kute", u"kutė", u"auskas", u"inskas", u"icius", u"ičius", u"aitis", u"enas", u"unas", u"ins",
        u"iņš", u"ina", u"iņa", u"onis" };
    return std::any_of(endings.begin(), endings.end(), [&t](QStringView e) { return t.text.endsWith(e); });
}

// A Latin word whose Cyrillic reading has a Russian surname's shape
// («Abdulloev», «Bērziņa»).
bool latin_surname_shape(const Tok& t)
{
    if (!latin_word(t) || t.text.size() < 4)
        return false;
    // Asked of one word by several finders, and of a name each time it recurs.
    static LruMemo<QString, bool> memo(20000);
    return memo.get(t.text, [](const QString& w) { return has_surname_shape(latin_to_cyrillic(w)); });
}

// A legal form, or a word that names a business or the country or city of
// a branch, among Latin words makes a firm: «Société Générale», «Škoda
// Auto», «Nestlé Deutschland». Compared without its diacritics.
bool latin_firm_word(const QString& word)
{
    static const QSet<QString> firm_words = [] {
        QSet<QString> w;
        for (const char* s : { "gmbh", "ltd", "llc", "inc", "corp", "corporation", "company", "ag", "sa", "sas", "bv",
                 "oy", "ab", "as", "kg", "limited", "group", "bank", "societe", "generale", "general", "compagnie",
                 "cie", "credit", "agricole", "banque", "banca", "banco", "auto", "automobile", "automobiles", "motors",
                 "motor", "holding", "holdings", "capital", "trading", "trade", "industries", "industrie", "systems",
                 "solutions", "technologies", "technology", "international", "partners", "consulting", "energy",
                 "electric", "airlines", "airways", "pharma", "logistics", "services", "service", "insurance",
                 "versicherung", "assurance", "assurances", "finance", "financial", "invest", "investments", "media",
                 "foods", "food", "chemicals", "chemie", "steel", "oil", "gas", "petroleum", "telecom", "software",
                 "studio", "design", "hotel", "hotels", "resort", "deutsche", "gesellschaft", "werke", "handel", "bau",
                 "immobilien", "engineering", "construction", "export", "import", "products", "gruppe", "brauerei",
                 "groupe", "grupo", "deutschland", "osterreich", "schweiz", "suisse", "france", "italia", "espana",
                 "polska", "europe", "paris", "london", "wien", "zurich",
                 // and a tour's: its operator, its hotel and its room's kind («Coral Travel DMC», «Deluxe Sea
                 // View», «Pool Villa»).
                 "travel", "travels", "tour", "tours", "touristik", "tourism", "dmc", "view", "room", "rooms", "suite",
                 "suites", "deluxe", "superior", "villa", "villas", "beach", "spa", "palace", "plaza", "club", "cruise",
                 "cruises", "airport",
                 // and a booking's labels («BOOKING REF», «TICKET NUMBER»).
                 "booking", "ref", "reference", "ticket", "flight", "passenger", "passengers", "seat", "fare",
                 "baggage", "boarding", "confirmation", "itinerary", "economy", "business", "class", "status" })
            w.insert(QString::fromUtf8(s));
        return w;
    }();
    QString bare;
    for (const QChar c : util::lower(word).normalized(QString::NormalizationForm_D))
        if (c.unicode() < 0x80)
            bare += c;
    return firm_words.contains(bare);
}

// Two or three capitalised Latin words that read as a given name and a
// surname or patronymic in Cyrillic: «IVAN PETROV», «Petrova Anna»,
// «Rustam Guseinov».
bool latin_name(const std::vector<Tok>& toks)
{
    std::vector<NameRoles> roles;
    for (const Tok& t : toks) {
        if (!latin_word(t))
            return false;
        roles.push_back(latin_name_roles(t.text));
        if (latin_surname_shape(t))
            roles.back() = NameRoles(roles.back().bits() | NameRoles(NameRoles::Surn).bits());
        if (roles.back().empty())
            return false;
    }
    // One word a given name, another a surname or patronymic, in any order.
    for (std::size_t g = 0; g < roles.size(); ++g)
        for (std::size_t o = 0; o < roles.size(); ++o)
            if (g != o && roles[g].contains(NameRoles::Name)
                && (roles[o].contains(NameRoles::Surn) || roles[o].contains(NameRoles::Patr)))
                return std::none_of(toks.begin(), toks.end(), [](const Tok& t) { return latin_firm_word(t.text); });
    return false;
}

// A single Latin capital with its dot: «S.», «R.».
bool latin_initial(const QString& text, const Tok& t)
{
    // A small letter glued after its dot makes a firm's form: «S.r.l.», «S.p.A.».
    return latin_word(t) && t.text.size() == 1 && t.end < text.size() && text.at(t.end) == u'.'
        && !(t.end + 1 < text.size() && text.at(t.end + 1).isLower());
}

// The end, dot included, of a Latin surname at token `i` followed by one or
// two Latin initials («Abdulloev S.», «GUSEINOV R.A.»); 0 when none.
qsizetype latin_with_initials(const QString& text, const std::vector<Tok>& toks, std::size_t i)
{
    const Tok& s = toks[i];
    // A title before initials is none («Manager K. Petrov»), asked only
    // where an initial follows.
    if (!latin_word(s) || s.text.size() < 3 || i + 1 >= toks.size() || !latin_initial(text, toks[i + 1])
        || (latin_name_roles(s.text).empty() && !latin_surname_shape(s) && !baltic_surname_shape(s))
        || is_role_word(s.text))
        return 0;
    qsizetype end = 0;
    for (std::size_t j = i + 1; j < toks.size() && j - i <= 2 && latin_initial(text, toks[j]); ++j) {
        const qsizetype before = j == i + 1 ? s.end : toks[j - 1].end + 1;
        for (qsizetype p = before; p < toks[j].start; ++p)
            if (text.at(p) != u' ' && text.at(p) != u'\u00a0')
                return end;
        if (j == i + 1 && before == toks[j].start)
            return 0;
        end = toks[j].end + 1;
    }
    return end;
}

// The end of two Cyrillic capitals standing alone after the surname at token
// `i`, one blank before each, with nothing but the line's end, a cell's bar
// or a comma, a semicolon or a bracket after them; 0 when none.
qsizetype bare_initials_after(const QString& text, const std::vector<Tok>& toks, std::size_t i)
{
    if (i + 2 >= toks.size() || !toks[i].cap() || toks[i].text.size() < 2)
        return 0;
    for (std::size_t j = i + 1; j <= i + 2; ++j) {
        const Tok& t = toks[j];
        if (t.init || t.text.size() != 1 || !t.text.at(0).isUpper() || t.text.at(0).unicode() < 0x400
            || t.start != toks[j - 1].end + 1 || text.at(t.start - 1) != u' ')
            return 0;
    }
    qsizetype p = toks[i + 2].end;
    while (p < text.size() && (text.at(p) == u' ' || text.at(p) == u'\t'))
        ++p;
    return p == text.size() || util::one_of(text.at(p), u"\r\n|,;)") ? toks[i + 2].end : 0;
}

// The end of two initials written together without their dots after the
// surname at token `i`, one blank between: «Иванов ИИ», «ИВАНОВОЙ АГ». The
// surname one the dictionary marks so or of a surname's shape; the pair
// closed by a mark, the line's end or a word in lower case; 0 when none.
qsizetype glued_initials_after(const QString& text, const Tok& s)
{
    // Read from the text: the line's tokens may leave out a pair that
    // spells an abbreviation («РК», «ВВ»).
    const qsizetype at = s.end + 1, end = s.end + 3;
    if (s.init || !s.cap() || s.text.size() < 2 || end > text.size() || text.at(s.end) != u' ')
        return 0;
    for (qsizetype k = at; k < end; ++k)
        if (text.at(k).unicode() < 0x410 || text.at(k).unicode() > 0x42f)
            return 0;
    if (end < text.size() && !util::one_of(text.at(end), u" \t\r\n\u00a0|,;.:)"))
        return 0;
    const QString cased = name_cased(s.text);
    // A town a surname's name shares («Михайлов ГН») is the person's here.
    const bool marked = surname_word(s) || name_roles(cased).contains(NameRoles::Surn) || double_surname(cased)
        || is_east_asian_surname(cased);
    if (is_role_word(cased) || (is_place_word(cased) && !name_roles(cased).contains(NameRoles::Surn))
        || !(marked || has_surname_shape(cased)))
        return 0;
    // After a word of a surname's shape alone, a state's or a body's
    // abbreviation is its own: «Минфина РФ».
    if (!marked) {
        static const int geox = Grammemes::id_of("Geox"), orgn = Grammemes::id_of("Orgn");
        const std::vector<Parse> readings = morph().parse(util::lower(text.mid(at, 2)));
        if (std::any_of(
                readings.begin(), readings.end(), [](const Parse& r) { return r.tag.has(geox) || r.tag.has(orgn); }))
            return 0;
    }
    // A body's or a form's letters open what follows them, a name in
    // quotes or a capitalised word: «Петров ИП Сидоров», «Иванов АО «Заря»».
    qsizetype q = end;
    while (q < text.size() && q - end < 4 && util::one_of(text.at(q), u" \t\u00a0"))
        ++q;
    if (q > end && q < text.size()
        && (text.at(q).isUpper() || text.at(q).isDigit() || util::one_of(text.at(q), u"«\"“„№")))
        return 0;
    return end;
}

// A surname alone after a signature's underline, slash or role label and
// closing its cell: «Подпись ______ Седых», «/Яблонская/». A word that may
// be a surname or has a surname's shape, or an adjective («Черных»); no
// label («Дата», «Расшифровка»), role or place of no surname's shape.
bool signed_surname(const QString& text, const Tok& t)
{
    // The signature's date may follow it on its line: «Доверитель: Гвоздь
    // «12» мая 2024 г.», «… Гвоздь 12.05.2024».
    const auto date_after = [&] {
        qsizetype p = t.end;
        while (p < text.size() && p - t.end < 8 && util::one_of(text.at(p), u" \t\u00a0"))
            ++p;
        if (p == t.end || p + 1 >= text.size())
            return false;
        if (util::one_of(text.at(p), u"«\"") && text.at(p + 1).isDigit())
            return true;
        return p + 5 < text.size() && text.at(p).isDigit() && text.at(p + 1).isDigit() && text.at(p + 2) == u'.'
            && text.at(p + 3).isDigit() && text.at(p + 4).isDigit() && text.at(p + 5) == u'.';
    };
    if (t.init || !t.cap() || t.text.size() < 3 || t.text.at(0).unicode() < 0x400 || !signature_before(text, t.start)
        || !(closes_its_cell(text, t.end) || date_after()))
        return false;
    // A slash opens a signature only where another closes it: «ИНН/КПП» is
    // a pair of labels.
    qsizetype p = t.start;
    while (p > 0 && t.start - p < 8 && util::one_of(text.at(p - 1), u" \t\u00a0"))
        --p;
    if (text.at(p - 1) == u'/') {
        qsizetype q = t.end;
        while (q < text.size() && q - t.end < 8 && util::one_of(text.at(q), u" \u00a0"))
            ++q;
        if (q == text.size() || text.at(q) != u'/')
            return false;
    }
    const QString cased = name_cased(t.text);
    if (is_role_word(cased) || is_car_make(cased))
        return false;
    const bool shaped = has_surname_shape(cased);
    if (is_place_word(cased) && !shaped)
        return false;
    if (shaped || name_roles(cased).contains(NameRoles::Surn))
        return true;
    // In capitals, where abbreviations stand, only a surname's mark or shape.
    if (names_detail::all_upper(t.text))
        return false;
    if (surname_beside(t))
        return true;
    static const int adjf = Grammemes::id_of("ADJF");
    const std::vector<Parse> readings = morph().parse(util::lower(cased));
    return std::any_of(readings.begin(), readings.end(), [](const Parse& p) { return p.tag.has(adjf); });
}

// Whether only blanks and a colon or a dash part the label's last word `w`
// from the value at `v`; the word may close a bracket of a form's label
// («Фамилия, имя (латиницей): …»), and then `bracketed` is set.
bool label_gap(const QString& text, const Tok& w, const Tok& v, bool& bracketed)
{
    if (w.end >= v.start || v.start - w.end > 4)
        return false;
    int marks = 0, brackets = 0;
    for (qsizetype k = w.end; k < v.start; ++k)
        if (util::one_of(text.at(k), u":—–-"))
            ++marks;
        else if (text.at(k) == u')' && k == w.end)
            ++brackets;
        else if (!util::one_of(text.at(k), u" \u00a0"))
            return false;
    bracketed = brackets > 0;
    return marks <= 1 && (brackets == 0 || marks == 1);
}

// Whether the words right before token `i` say that a name is spelt in
// Latin letters after them, a colon or a dash perhaps between: «Фамилия и
// имя латинскими буквами: …», «в латинской транскрипции …», «латиницей — …».
bool latin_spelling_before(const QString& text, const std::vector<Tok>& toks, std::size_t i, bool& bracketed)
{
    const Tok& w = toks[i - 1];
    if (!label_gap(text, w, toks[i], bracketed))
        return false;
    const QString word = util::lower(w.text);
    if (word == u"латиницей")
        return true;
    return (word == u"буквами" || word == u"транскрипции" || word == u"написании") && i >= 2
        && util::lower(toks[i - 2].text).startsWith(u"латинск") && adjacent(text, toks[i - 2], w);
}

// The same words ending the line above a line's first token at `start`
// («в латинской транскрипции⏎TOSHMATOV BAKHTIYOR»), read back over its
// blanks and one line break, a word or two.
bool latin_spelling_above(const QString& text, qsizetype start)
{
    qsizetype k = end_of_line_above(text, start, 16);
    if (k < 0)
        return false;
    const qsizetype stop = std::max<qsizetype>(0, k - 40);
    while (k > stop && util::one_of(text.at(k - 1), u" \t\u00a0:—–-"))
        --k;
    const auto word_before = [&text, stop](qsizetype& at) {
        const qsizetype end = at;
        while (at > stop && text.at(at - 1).isLetter())
            --at;
        return util::lower(text.mid(at, end - at));
    };
    const QString word = word_before(k);
    if (word == u"латиницей")
        return true;
    if (!(word == u"буквами" || word == u"транскрипции" || word == u"написании") || k == 0 || text.at(k - 1) != u' ')
        return false;
    --k;
    return word_before(k).startsWith(u"латинск");
}

// Two or three capitalised Latin words after a role word, one of them a
// name part or a surname by its Cyrillic reading or written with Latin
// diacritics («Переводчик Bērziņa Ilze», «Заявитель Müller Hans»), or after
// «на имя», where a card or a ticket names its holder, in capitals too
// («на имя FARRUKH RAKHIMOV»): the index of the last, or `i - 1` when none.
std::size_t latin_after_role(const QString& text, const std::vector<Tok>& toks, std::size_t i)
{
    if (i == 0) {
        // The words may end the line above: then the name alone opens this one.
        if (toks.size() < 2 || !latin_spelling_above(text, toks[0].start))
            return i - 1;
    } else if (toks[i - 1].init)
        return i - 1;
    // After the words that say a name is spelt in Latin letters the words
    // are that name, in capitals too: «CHEBOTAREVA KSENIIA».
    // A bracketed label's slot may hold a remark («(латинскими буквами):
    // NOT APPLICABLE»): there two words must read as a name's.
    bool bracketed = false;
    const bool spelt = i == 0 || latin_spelling_before(text, toks, i, bracketed);
    if (!spelt && !adjacent(text, toks[i - 1], toks[i]))
        return i - 1;
    const bool holder = i >= 2 && toks[i - 1].text == u"имя" && util::lower(toks[i - 2].text) == u"на"
        && adjacent(text, toks[i - 2], toks[i - 1]);
    // After a citizen's word the Latin words are a foreigner's name,
    // whatever the marks know of them: «иностранного гражданина Zhang Wei».
    const bool citizen = i > 0 && !toks[i - 1].cap() && is_citizenship_word(toks[i - 1].text);
    if (!holder && !citizen && !spelt && !is_role_word(toks[i - 1].text))
        return i - 1;
    // A car's make and model after its owner's role: «автомобилю истца Toyota Camry».
    if (is_car_make(toks[i].text))
        return i - 1;
    std::size_t j = i;
    int named = 0;
    while (j < toks.size() && j - i < 3 && latin_word(toks[j]) && toks[j].text.size() >= 2
        && (holder || spelt || !names_detail::all_upper(toks[j].text))
        && (j == i || adjacent(text, toks[j - 1], toks[j]))) {
        const QString& w = toks[j].text;
        named += !latin_name_roles(w).empty() || latin_surname_shape(toks[j])
            || std::any_of(w.begin(), w.end(), [](QChar c) { return c.unicode() >= 0x80; });
        ++j;
    }
    if (j - i < 2 || !(named > 0 || citizen || spelt) || (bracketed && named < 2))
        return i - 1;
    for (std::size_t k = i; k < j; ++k)
        if (latin_firm_word(toks[k].text))
            return i - 1;
    return j - 1;
}

// A passenger's name as tickets and booking lists write it, in Latin
// capitals with a slash: «IVANOVA/ANNA», «PETROV/IVAN SERGEEVICH MR». The
// index of its last name token (the title after it left out), or `i - 1`
// when none begins at `i`. Without a title one part must read as a given
// name or a surname: «TCP/IP», «AND/OR» are none.
const QSet<QString>& ticket_titles()
{
    static const QSet<QString> titles { QStringLiteral("MR"), QStringLiteral("MRS"), QStringLiteral("MS"),
        QStringLiteral("MISS"), QStringLiteral("MSTR"), QStringLiteral("CHD"), QStringLiteral("INF"),
        QStringLiteral("DR") };
    return titles;
}

// The length of a passenger's title glued to the given name's end, as a
// booking prints it («IVANOVA/ANNAMRS»), where the rest is a given name (no
// name ends in those letters); 0 otherwise.
qsizetype glued_ticket_title(const QString& word)
{
    // «MS» is left out: many a surname ends so («WILLIAMS», «ADAMS»).
    static const std::array<QStringView, 5> titles { u"MSTR", u"MISS", u"MRS", u"CHD", u"MR" };
    for (const QStringView title : titles)
        if (word.size() >= title.size() + 2 && QStringView(word).endsWith(title)
            && latin_name_roles(word.left(word.size() - title.size())).contains(NameRoles::Name))
            return title.size();
    return 0;
}

// A passenger's name on a booking's numbered line, with the title before it
// or closing the line after it («1. MISS SEVINDZH SARGSYAN», «2.1MRS ANNA
// KOZLOVSKAYA», «3. ZHEMAITENE ARAM MR»): two or three Latin words in
// capitals, whatever they read as. The indices of its first and last
// tokens, the line opening at `i`.
std::optional<std::pair<std::size_t, std::size_t>> titled_ticket_name(
    const QString& text, const std::vector<Tok>& toks, std::size_t i)
{
    const Tok& t = toks[i];
    if (t.init || t.text.size() < 2 || t.text.at(0).unicode() >= 0x80 || !t.text.at(0).isUpper()
        || i + 2 >= toks.size())
        return std::nullopt;
    const auto title = [&](std::size_t k) {
        const Tok& w = toks[k];
        return !w.init && w.text.size() >= 2 && w.text.size() <= 4 && util::one_of(w.text.at(0), u"MCID")
            && ticket_titles().contains(w.text);
    };
    const bool before = title(i);
    if (!before && !(i + 2 < toks.size() && title(i + 2)))
        return std::nullopt;
    qsizetype p = t.start;
    bool numbered = false;
    while (p > 0 && t.start - p < 8 && (text.at(p - 1).isDigit() || util::one_of(text.at(p - 1), u". \t"))) {
        numbered = numbered || text.at(p - 1).isDigit();
        --p;
    }
    if (!numbered || (p > 0 && text.at(p - 1) != u'\n'))
        return std::nullopt;
    // A name's word, a single blank before it.
    const auto word = [&](std::size_t k, bool first) {
        const Tok& w = toks[k];
        return !w.init && w.text.size() >= 2 && w.text.size() <= 30 && latin_word(w) && names_detail::all_upper(w.text)
            && !ticket_titles().contains(w.text) && !latin_firm_word(w.text) && !is_role_word(w.text)
            && (first || (w.start == toks[k - 1].end + 1 && text.at(toks[k - 1].end) == u' '));
    };
    if (before) {
        if (!word(i + 1, false) || !word(i + 2, false))
            return std::nullopt;
        return std::make_pair(i + 1, i + 3 < toks.size() && word(i + 3, false) ? i + 3 : i + 2);
    }
    // The title after the name closes its line.
    const Tok& closing = toks[i + 2];
    qsizetype e = closing.end;
    while (e < text.size() && (text.at(e) == u' ' || text.at(e) == u'\t'))
        ++e;
    if (!word(i, true) || !word(i + 1, false) || closing.start != toks[i + 1].end + 1
        || (e < text.size() && text.at(e) != u'\n' && text.at(e) != u'\r'))
        return std::nullopt;
    return std::make_pair(i, i + 1);
}

std::size_t ticket_name(const QString& text, const std::vector<Tok>& toks, std::size_t i)
{
    const QSet<QString>& titles = ticket_titles();
    const auto caps = [](const Tok& t) {
        return !t.init && t.text.size() >= 2 && t.text.size() <= 30 && t.text.at(0).unicode() < 0x80 && latin_word(t)
            && names_detail::all_upper(t.text);
    };
    if (i + 1 >= toks.size() || !caps(toks[i]) || !caps(toks[i + 1]) || toks[i + 1].start != toks[i].end + 1
        || text.at(toks[i].end) != u'/' || (toks[i].start > 0 && text.at(toks[i].start - 1) == u'/')
        || titles.contains(toks[i + 1].text))
        return i - 1;
    std::size_t last = i + 1;
    if (last + 1 < toks.size() && caps(toks[last + 1]) && !titles.contains(toks[last + 1].text)
        && adjacent(text, toks[last], toks[last + 1]))
        ++last;
    if (toks[last].end < text.size() && text.at(toks[last].end) == u'/')
        return i - 1;
    const bool title
        = last + 1 < toks.size() && titles.contains(toks[last + 1].text) && adjacent(text, toks[last], toks[last + 1]);
    if (title || glued_ticket_title(toks[last].text) > 0 || latin_name_roles(toks[i + 1].text).contains(NameRoles::Name)
        || latin_name_roles(toks[i].text).contains(NameRoles::Surn) || latin_surname_shape(toks[i]))
        return last;
    return i - 1;
}

// A Cyrillic word loosened to what survives a passport spelling and its
// reading back: «Кайя» and «Kaja» both give «каиа».
QString loose_spelling(const QString& cyr)
{
    QString out;
    for (QChar c : util::lower(cyr)) {
        switch (c.unicode()) {
        case u'ё':
        case u'э':
            c = u'е';
            break;
        case u'й':
        case u'ы':
            c = u'и';
            break;
        case u'я':
            c = u'а';
            break;
        case u'ю':
            c = u'у';
            break;
        case u'ъ':
        case u'ь':
            continue;
        default:
            break;
        }
        if (out.isEmpty() || out.back() != c)
            out += c;
    }
    return out;
}

// The same name written twice, in Latin and in Cyrillic letters, the second
// in brackets: «Ozola Marta (Озола Марта)», «Озола Марта (Ozola Marta)». Word
// for word the Latin reads as the Cyrillic, and one word is a name part.
// The count of words on each side, or 0.
std::size_t spelled_twice(const QString& text, const std::vector<Tok>& toks, std::size_t i)
{
    const auto plain = [](const Tok& t) { return !t.init && t.cap() && t.text.size() >= 2; };
    for (std::size_t k = 1; k <= 3 && i + 2 * k <= toks.size(); ++k) {
        if (!plain(toks[i + k - 1]) || (k > 1 && !adjacent(text, toks[i + k - 2], toks[i + k - 1])))
            return 0;
        qsizetype p = toks[i + k - 1].end;
        while (p < text.size() && (text.at(p) == u' ' || text.at(p) == u'\u00a0'))
            ++p;
        if (p >= text.size() || text.at(p) != u'(' || toks[i + k].start != p + 1)
            continue;
        const Tok& last = toks[i + 2 * k - 1];
        if (last.end >= text.size() || text.at(last.end) != u')')
            return 0;
        const bool latin_first = is_latin_letter(toks[i].text.at(0));
        bool named = false;
        for (std::size_t w = 0; w < k; ++w) {
            const Tok& a = toks[i + w];
            const Tok& b = toks[i + k + w];
            if (!plain(b) || (w > 0 && !adjacent(text, toks[i + k + w - 1], b)))
                return 0;
            const Tok& lat = latin_first ? a : b;
            const Tok& cyr = latin_first ? b : a;
            if (!is_latin_letter(lat.text.at(0)) || is_latin_letter(cyr.text.at(0)))
                return 0;
            const QString read = latin_to_cyrillic(lat.text);
            if (read.isEmpty() || loose_spelling(read) != loose_spelling(cyr.text))
                return 0;
            named = named || !name_roles(cyr.text).empty();
        }
        return named ? k : 0;
    }
    return 0;
}

// A word after a common East Asian surname that belongs to the name: a
// given name or patronymic, a word the dictionary lacks or a short syllable
// («Мин», «Тхи»), in any case no role word and no abbreviation in capitals.
bool east_asian_part(const Tok& t)
{
    if (t.init || !t.cap() || t.text.size() < 2 || names_detail::all_upper(t.text) || is_role_word(t.text))
        return false;
    return !name_roles(t.text).empty() || !known(t.text) || t.text.size() <= 4;
}

// The end of a name that begins with a common East Asian surname at token
// `i` («Ван Лэй», «Пак Сергей Ильич», «Нгуен Тхи Лан»); `i` itself when
// none follows.
std::size_t east_asian_name(const QString& text, const std::vector<Tok>& toks, std::size_t i)
{
    const Tok& s = toks[i];
    if (s.init || names_detail::all_upper(s.text) || !is_east_asian_surname(s.text)
        || negation_particle_at(text, s.start))
        return i;
    std::size_t j = i;
    while (j + 1 < toks.size() && j - i < 3 && adjacent(text, toks[j], toks[j + 1]) && east_asian_part(toks[j + 1]))
        ++j;
    return j;
}

bool marked_word(const Tok& t)
{
    return !t.init && t.cap() && !name_roles(t.text).empty();
}

bool marked_words(const std::vector<Tok>& toks)
{
    return std::all_of(toks.begin(), toks.end(), marked_word);
}

QString joined(const std::vector<Tok>& toks)
{
    QStringList texts;
    for (const Tok& t : toks)
        texts << t.text;
    return texts.join(QLatin1Char(' '));
}

bool set(const std::optional<QString>& s)
{
    return s && !s->isEmpty();
}

// Surname, given name and patronymic in some order, read with confidence.
bool full_triplet(const std::vector<Tok>& toks)
{
    if (!marked_words(toks))
        return false;
    const auto shared = readings_of(joined(toks));
    const auto& rs = *shared;
    return !rs.empty() && set(rs[0].surname) && set(rs[0].name) && set(rs[0].patronymic) && rs[0].score > 0;
}

// A given name and a patronymic.
bool name_patr(const std::vector<Tok>& toks)
{
    if (!marked_words(toks) && !patronymic_tok(toks[1]))
        return false;
    const auto shared = readings_of(joined(toks));
    const auto& rs = *shared;
    return !rs.empty() && set(rs[0].name) && set(rs[0].patronymic);
}

bool adjacent_in_a_row(const QString& text, const std::vector<Tok>& toks)
{
    for (std::size_t k = 1; k < toks.size(); ++k)
        if (!adjacent(text, toks[k - 1], toks[k]))
            return false;
    return true;
}

// The tail of a compound place name, «Дону» of «Ростова-на-Дону» where
// another dash or a blank joins the parts («Ростова‑на‑Дону», «Ростова - на -
// Дону»): a place, never a person.
bool compound_place_tail(const QString& text, const Tok& t)
{
    const auto dash = [](QChar c) {
        return c == u'-' || c == u'\u2010' || c == u'\u2011' || c == u'\u2012' || c == u'\u2013' || c == u'\u2014';
    };
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\u00a0'; };
    qsizetype i = t.start;
    bool dashed = false;
    const auto gap = [&] {
        const qsizetype from = i;
        while (i > 0 && (blank(text.at(i - 1)) || dash(text.at(i - 1)))) {
            dashed = dashed || dash(text.at(i - 1));
            --i;
        }
        return i < from;
    };
    if (!gap())
        return false;
    qsizetype w = i;
    while (w > 0 && i - w <= 3 && text.at(w - 1).isLetter())
        --w;
    if (i - w < 2 || i - w > 3 || (w > 0 && text.at(w - 1).isLetter()))
        return false;
    const QString link = util::lower(text.mid(w, i - w));
    if (link != u"на" && link != u"над" && link != u"под")
        return false;
    i = w;
    if (!gap() || i == 0)
        return false;
    qsizetype p = i;
    while (p > 0 && text.at(p - 1).isLetter())
        --p;
    // Written with blanks alone, the first part must be a place itself:
    // «в Ростове на Дону», not «передал Петрову на Иванова».
    return p < i && text.at(p).isUpper() && (dashed || is_place_word(text.mid(p, i - p)));
}

// A requisite's label, no surname: «ИНН Созаёмщика», «СНИЛС Заёмщика».
bool requisite_label(const QString& word)
{
    static const QSet<QString> labels { QStringLiteral("ИНН"), QStringLiteral("СНИЛС"), QStringLiteral("ОГРН"),
        QStringLiteral("ОГРНИП"), QStringLiteral("КПП"), QStringLiteral("БИК"), QStringLiteral("ОКПО") };
    // Asked of every token: their lengths and first letters turn most words
    // away before a hash of theirs.
    return word.size() >= 3 && word.size() <= 6 && util::one_of(word.at(0), u"ИСОКБ") && labels.contains(word);
}

// A requisite's label in any case where a form writes it, its colon or
// its digits after it: «Инн: 7701…», «Снилс 112-…»; «двух Инн» is a name.
bool requisite_label_at(const QString& text, const Tok& t)
{
    if (requisite_label(t.text))
        return true;
    // Every label opens with one of five letters: most names are turned away
    // before a copy of theirs is made in capitals.
    if (t.init || t.text.size() < 3 || t.text.size() > 6 || !QStringView(u"ИСОКБ").contains(t.text.at(0))
        || !requisite_label(t.text.toUpper()))
        return false;
    qsizetype i = t.end;
    while (i < text.size() && i - t.end < 3 && (text.at(i) == u' ' || text.at(i) == u'\u00a0'))
        ++i;
    return i < text.size() && (text.at(i) == u':' || text.at(i).isDigit() || text.at(i) == u'№');
}

// A Turkic patronymic's particle in capitals, no surname: «Р.А. ОГЛЫ
// МАМЕДОВ», «КЫЗЫ» before the surname as «кызы» stands.
bool particle_in_capitals(QStringView word)
{
    if (word.size() != 4 || !std::all_of(word.begin(), word.end(), [](QChar c) { return c.isUpper(); }))
        return false;
    return std::any_of(kTurkicParticles.begin(), kTurkicParticles.end(), [word](std::u16string_view p) {
        return word.compare(QStringView(p.data(), static_cast<qsizetype>(p.size())), Qt::CaseInsensitive) == 0;
    });
}

// An abbreviation before «№» is the label of a number: «Сч. № 40817…».
bool number_label(const QString& text, const Tok& t)
{
    if (t.init || t.end >= text.size() || text.at(t.end) != u'.')
        return false;
    qsizetype i = t.end + 1;
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == u'\u00a0'))
        ++i;
    return i < text.size() && text.at(i) == u'№';
}

// The word before `at` in lower case, blanks, quotes and dots between
// skipped, and where it begins; empty when it is longer than the words
// sought there (twelve letters) or none stands there. Read without a copy of
// the text: it is asked of every capitalised token.
struct WordBefore {
    char16_t lower[12];
    qsizetype size = 0;
    qsizetype at = 0;
    // The word, valid while this lives.
    QString word() const { return QString::fromRawData(reinterpret_cast<const QChar*>(lower), size); }
};

WordBefore word_before(const QString& text, qsizetype at)
{
    // Every word sought is Cyrillic: its letters are read and lowered here.
    const auto cyrillic = [](char16_t c) { return (c >= 0x410 && c <= 0x44F) || c == 0x401 || c == 0x451; };
    const auto* p = reinterpret_cast<const char16_t*>(text.utf16());
    WordBefore out;
    qsizetype i = at;
    while (i > 0
        && (p[i - 1] == u' ' || p[i - 1] == u'.' || p[i - 1] == u'\t' || p[i - 1] == 0xa0 || p[i - 1] == u'«'
            || p[i - 1] == u'"' || p[i - 1] == u'“' || p[i - 1] == u'„'))
        --i;
    qsizetype w = i;
    while (w > 0 && i - w <= 12 && (cyrillic(p[w - 1]) || p[w - 1] == u'-'))
        --w;
    out.at = w;
    if (w == i || i - w > 12 || (w > 0 && text.at(w - 1).isLetter()))
        return out;
    for (qsizetype k = w; k < i; ++k) {
        const char16_t c = p[k];
        out.lower[k - w] = c >= 0x410 && c <= 0x42F ? static_cast<char16_t>(c + 0x20)
            : c == 0x401                            ? char16_t { 0x451 }
                                                    : c;
    }
    out.size = i - w;
    return out;
}

// The words after which a street's, a square's or a body's name names the
// person it is named after: a street's type, «им.», «имени».
const QSet<QString>& named_after_words()
{
    static const QSet<QString> words = [] {
        QSet<QString> w;
        for (const char* s : { "ул", "улица", "улицы", "улице", "улицу", "улицей", "пр", "просп", "пр-т", "пр-та",
                 "пр-ту", "пр-те", "пр-том", "проспект", "проспекта", "проспекту", "проспектом", "проспекте", "пер",
                 "переулок", "переулка", "переулку", "переулком", "переулке", "пл", "площадь", "площади", "площадью",
                 "наб", "набережная", "набережной", "набережную", "б-р", "бульвар", "бульвара", "бульвару", "бульваром",
                 "бульваре", "ш", "шоссе", "проезд", "проезда", "проезду", "проездом", "проезде", "аллея", "аллеи",
                 "аллее", "аллею", "аллеей", "мкр", "им", "имени" })
            w.insert(QString::fromUtf8(s));
        return w;
    }();
    return words;
}

// The word before `at`, or the last of the line before when `at` opens its
// line: a text layer wraps a street's name after its type («ул.⏎Н.
// Островского», «ул.⏎Академика Королёва»).
WordBefore word_before_wrap(const QString& text, qsizetype at)
{
    qsizetype i = at;
    while (i > 0 && (text.at(i - 1) == u' ' || text.at(i - 1) == u'\t' || text.at(i - 1) == u'\u00a0'))
        --i;
    if (i == 0 || text.at(i - 1) != u'\n')
        return word_before(text, at);
    --i;
    if (i > 0 && text.at(i - 1) == u'\r')
        --i;
    return word_before(text, i);
}

// The word before `at` where `at` opens a table's cell carried on from the
// row above, every cell before it empty («… школа № 7 имени⏎      | А.П.
// Гайдара»): the last word of the line above. Else as word_before_wrap.
WordBefore word_before_cell_wrap(const QString& text, qsizetype at)
{
    constexpr qsizetype kMargin = 120; // the empty cells before it at most
    const auto bar = [&text](qsizetype i) { return detect::is_bar(text.at(i)); };
    // Back over the empty cells, one line's break and the closing bar and
    // blanks of the line above.
    bool bars = false, broken = false;
    qsizetype i = at;
    for (; i > 0 && at - i < kMargin; --i) {
        const QChar c = text.at(i - 1);
        if (c == u'\n' && !broken && bars)
            broken = true;
        else if (bar(i - 1))
            bars = true;
        else if (c != u' ' && c != u'\t' && c != u'\u00a0' && c != u'\r')
            break;
    }
    return broken ? word_before(text, i) : word_before_wrap(text, at);
}

// An appliance's or a machine's word right before `at`, the line wrapped
// between or not: Latin words after it are its brand and model («котёл Baxi
// Eco», «холодильник Gorenje Bosch»), no one's name. No car's or phone's
// word: their owner is named after it («владелец автомобиля Ivan Petrov»).
bool after_a_goods_word(const QString& text, qsizetype at)
{
    const WordBefore b = word_before_wrap(text, at);
    if (b.size < 4)
        return false;
    // Clothes, shoes, bags, watches and scents by a brand named after its
    // designer too: «пальто Christian Dior», «духи Hugo Boss».
    static const std::array<QStringView, 37> goods { u"холодильник", u"морозильник", u"котёл", u"котел", u"котл",
        u"кондиционер", u"телевизор", u"ноутбук", u"смартфон", u"планшет", u"пылесос", u"принтер", u"экскаватор",
        u"трактор", u"погрузчик", u"станок", u"генератор", u"пальто", u"куртк", u"пуховик", u"плать", u"костюм",
        u"пиджак", u"брюк", u"джинс", u"рубашк", u"блуз", u"юбк", u"свитер", u"обув", u"туфл", u"сапог", u"ботин",
        u"кроссовк", u"сумк", u"духи", u"парфюм" };
    const QString w = b.word();
    if (std::none_of(goods.begin(), goods.end(), [&w](QStringView g) { return w.startsWith(g); }))
        return false;
    // Its owner is named after it: «владелец пальто Anna Petrova».
    static const std::array<QStringView, 3> owners { u"владел", u"собствен", u"хозя" };
    const WordBefore o = word_before(text, b.at);
    const QString ow = o.word();
    return std::none_of(owners.begin(), owners.end(), [&ow](QStringView g) { return ow.startsWith(g); });
}

// A model's code or a hotel's stars one blank after Latin words make them
// a product's or a hotel's name: «Phonak Naida P90-UP», «Delphin Imperial
// Lara 5*». A passport's number or a date after a name holds no hyphen
// between letters and digits, nor a star.
bool before_a_model_code(const QString& text, qsizetype end)
{
    constexpr qsizetype kCode = 16;
    if (end + 2 >= text.size() || text.at(end) != u' ')
        return false;
    qsizetype e = end + 1;
    bool digit = false, letter = false, hyphen = false;
    while (e < text.size() && e - end <= kCode) {
        const QChar c = text.at(e);
        if (c.isDigit())
            digit = true;
        else if (is_latin_letter(c))
            letter = true;
        else if (c == u'-' && (digit || letter) && e + 1 < text.size() && text.at(e + 1).isLetterOrNumber())
            hyphen = true;
        else
            break;
        ++e;
    }
    if (digit && !letter && e < text.size() && text.at(e) == u'*' && e - end == 2)
        return true;
    return digit && letter && hyphen && (e == text.size() || !text.at(e).isLetterOrNumber());
}

// Whether the words before `at` are a word of named_after_words, a title of
// up to four words perhaps between with blanks alone around them and no
// name part among them: «имени первого Президента России», «им. академика»;
// not «от имени», «по имени».
bool after_named_after_word(const QString& text, qsizetype at)
{
    constexpr int kTitleWords = 4;
    const QSet<QString>& words = named_after_words();
    // The words of the title between are asked of the dictionary only once
    // the chain of words before reaches such a word: most chains do not.
    std::array<std::pair<qsizetype, qsizetype>, kTitleWords + 1> title {};
    int titled = 0;
    const auto no_name_part = [&] {
        for (int k = 0; k < titled; ++k)
            if (!name_roles(text.mid(title[k].first, title[k].second)).empty())
                return false;
        return true;
    };
    WordBefore b = word_before_cell_wrap(text, at);
    for (int k = 0; b.size > 0; ++k) {
        // «от имени», «по имени» speak for a person or name one. A capital
        // «Ш.» before initials is one of them («Р.Ш. Петровский»), no «ш.»
        // of a highway.
        if (words.contains(b.word()) && !(b.size == 1 && text.at(b.at).isUpper())) {
            if (b.word() != u"имени")
                return no_name_part();
            const WordBefore prep = word_before(text, b.at);
            return prep.word() != u"от" && prep.word() != u"по" && no_name_part();
        }
        if (k == kTitleWords)
            return false;
        title[static_cast<std::size_t>(titled++)] = { b.at, b.size };
        const WordBefore next = word_before_wrap(text, b.at);
        for (qsizetype i = next.at + next.size; next.size > 0 && i < b.at; ++i)
            if (text.at(i) != u' ' && text.at(i) != u'\u00a0' && text.at(i) != u'\n' && text.at(i) != u'\r'
                && !(words.contains(next.word()) && text.at(i) == u'.'))
                return false;
        b = next;
    }
    return false;
}

// Whether a museum's word ends just before `at`, blanks alone between,
// capitalised as its proper name or joined to its kind: «Музей А.С.
// Пушкина», «музея-усадьбы Л.Н. Толстого». A museum's director («директору
// музея Петровой А.С.») is named after no one.
bool after_museum(const QString& text, qsizetype at)
{
    qsizetype e = at;
    while (e > 0 && at - e < 4 && (text.at(e - 1) == u' ' || text.at(e - 1) == u'\u00a0'))
        --e;
    qsizetype b = e;
    while (b > 0 && e - b < 24 && (text.at(b - 1).isLetter() || text.at(b - 1) == u'-'))
        --b;
    if (e - b < 5 || (b > 0 && text.at(b - 1).isLetter()))
        return false;
    // «музе» at the word's start or after its hyphen, told letter by letter: asked at every initial.
    const auto muze_at = [&](qsizetype i) {
        const auto is = [&](qsizetype k, char16_t small, char16_t capital) {
            return text.at(k) == QChar(small) || text.at(k) == QChar(capital);
        };
        return i + 4 <= e && is(i, u'м', u'М') && is(i + 1, u'у', u'У') && is(i + 2, u'з', u'З') && is(i + 3, u'е', u'Е');
    };
    bool hyphen = false, museum = muze_at(b);
    for (qsizetype i = b; i < e; ++i)
        if (text.at(i) == u'-') {
            hyphen = true;
            museum = museum || muze_at(i + 1);
        }
    return museum && (text.at(b).isUpper() || hyphen);
}

// The initials and words of the person a street, a square or a body is
// named after («ул. А.С. Пушкина», «им. В.И. Ленина», «имени первого
// Президента России Б.Н. Ельцина»): no person. `before` is the word before
// the token.
bool named_after(const QString& text, const Tok& t, const QString& before)
{
    // A word with no initials before it is no mention of a person to the
    // finder anyway: only initials and the word after them are asked.
    if (t.init && (after_named_after_word(text, t.start) || after_museum(text, t.start)))
        return true;
    // A surname alone right after «имени» or «им.»: «сквер имени Кирова».
    // Asked of every token: the sizes tell most words apart before they are compared.
    const bool imeni = before.size() == 5 && before == u"имени";
    if (!t.init && (imeni || (before.size() == 2 && before == u"им"))) {
        qsizetype e = t.start;
        while (e > 0 && (text.at(e - 1) == u' ' || text.at(e - 1) == u'\u00a0'))
            --e;
        return (imeni || (e > 0 && text.at(e - 1) == u'.')) && after_named_after_word(text, t.start);
    }
    if (before.size() != 1)
        return false;
    // Back over the initials before it.
    qsizetype at = t.start;
    for (int k = 0; k < 3; ++k) {
        // A text layer may wrap the line between the initials and the name.
        qsizetype i = at;
        while (i > 0 && (text.at(i - 1) == u' ' || text.at(i - 1) == u'\u00a0' || text.at(i - 1) == u'\n'
                   || text.at(i - 1) == u'\r'))
            --i;
        if (i < 2 || text.at(i - 1) != u'.' || !text.at(i - 2).isUpper() || (i > 2 && text.at(i - 3).isLetter()))
            break;
        at = i - 2;
    }
    return at < t.start && (after_named_after_word(text, at) || after_museum(text, at));
}

// The second word of a street's name after its type, blanks alone between
// the two: «ул. Братьев Касимовых», «ул. Героя Аверкиева А. А.» name no person.
// A given name with a patronymic in the nominative after it is a person's
// («на проспекте Белоусов Олег Сергеевич управлял …»): a street's namesake
// stands in the genitive («ул. Петра Ильича Чайковского»).
bool second_word_of_street(const QString& text, const Tok& t, const WordBefore& before)
{
    if (!text.at(before.at).isUpper())
        return false;
    for (qsizetype i = before.at + before.size; i < t.start; ++i)
        if (text.at(i) != u' ' && text.at(i) != u'\u00a0')
            return false;
    const WordBefore type = word_before_wrap(text, before.at);
    if (type.size == 0 || !named_after_words().contains(type.word()))
        return false;
    qsizetype p = t.end;
    while (p < text.size() && p - t.end < 3 && (text.at(p) == u' ' || text.at(p) == u'\u00a0'))
        ++p;
    qsizetype e = p;
    while (e < text.size() && e - p < 24 && text.at(e).isLetter())
        ++e;
    const QStringView next = QStringView(text).mid(p, e - p);
    if (p == t.end || next.size() < 5 || !next.at(0).isUpper()
        || !(next.endsWith(u"ич") || next.endsWith(u"вна") || next.endsWith(u"чна")))
        return true;
    const Tok patronymic { p, e, next.toString(), false };
    return !(patronymic_tok(patronymic) && name_roles(t.text).contains(NameRoles::Name));
}

// A word beside an animal's word in the same case, no surname by its marks
// or shape: the animal's name («кот Василий», «кошку Машу»), not its
// owner's («собака Смирнова», «кот Петра»).
bool names_the_animal(const QString& animal, const Tok& t)
{
    const NameRoles roles = name_roles(t.text);
    // A surname that is a common noun too names the animal only by that
    // noun in the animal's case («собака Жук»): the owner's stands in the
    // genitive («собака Жука»), and «собака Смирнова» has no such noun.
    const bool surname
        = roles.contains(NameRoles::Surn) ? !roles.contains(NameRoles::Name) : has_surname_shape(t.text);
    static const int noun = Grammemes::id_of("NOUN"), surn = Grammemes::id_of("Surn"),
                     name = Grammemes::id_of("Name"), patr = Grammemes::id_of("Patr");
    const std::vector<Parse> a = morph().parse(animal);
    const std::vector<Parse> b = morph().parse(surname ? util::lower(t.text) : t.text);
    for (const Parse& x : a)
        if (x.tag.has(noun))
            for (const Parse& y : b)
                if ((!surname
                        || (!y.predicted && y.tag.has(noun) && !y.tag.has(surn) && !y.tag.has(name)
                            && !y.tag.has(patr)))
                    && !x.tag.grammatical_case().empty() && x.tag.grammatical_case() == y.tag.grammatical_case()
                    && x.tag.number() == y.tag.number())
                    return true;
    return false;
}

// A pet's name after the animal or its «кличка» («кот Василий», «собака
// по кличке Граф», «собаку по имени Марта»), and «Дед Мороз»: no person.
bool animal_or_character(const QString& text, const Tok& t, const QString& before, qsizetype at)
{
    // Every word sought begins with one of these letters and has three to
    // nine: most words before a capital are turned away here.
    if (before.size() < 3 || before.size() > 9 || !util::one_of(before.at(0), u"скпщлжхидо"))
        return false;
    // The animal's word as written in lower case: «Кот Василий Петрович» is a
    // person. Opening a sentence it is capitalised, and a word in lower case
    // after the one name tells the animal: «Кот Маруся выпал из окна».
    const auto lower_word_after = [&text](qsizetype end) {
        while (end < text.size() && (text.at(end) == u' ' || text.at(end) == u'\t' || text.at(end) == QChar(0x00A0)))
            ++end;
        return end < text.size() && text.at(end).isLower();
    };
    if (before.startsWith(QStringLiteral("кличк")))
        return true;
    if (is_pet_word(before) && (text.at(at).isLower() || (opens_sentence(text, at) && lower_word_after(t.end)))
        && names_the_animal(before, t))
        return true;
    if (before == u"имени") {
        const WordBefore po = word_before(text, at);
        const WordBefore animal = word_before(text, po.at);
        return po.word() == u"по" && text.at(animal.at).isLower() && is_pet_word(animal.word());
    }
    static const QSet<QString> grandfather { QStringLiteral("дед"), QStringLiteral("деда"), QStringLiteral("деду"),
        QStringLiteral("дедом"), QStringLiteral("деде") };
    return t.text.at(0) == u'М' && grandfather.contains(before) && text.at(at).isUpper()
        && util::lower(t.text).startsWith(QStringLiteral("мороз"));
}

// «М.П.», «М. П.» (the place of a seal) set apart from the words around it
// by two blanks or more, a tab, its line's start or end, or a signature's
// line or bracket before it: no initials («М.А. Белоусова    М.П.», a line
// of «М. П.» under a signature, «(подпись)   М.П.»). `t` is either of its
// letters; «Петров М.П.» and «М.П. Петров» are a person's.
bool seal_mark(const QString& text, const Tok& t)
{
    if (!t.init || (t.text != u"М." && t.text != u"П."))
        return false;
    const auto blank = [&text](qsizetype i) { return text.at(i) == u' ' || text.at(i) == u'\u00a0'; };
    qsizetype s = t.start, e = t.end;
    if (t.text == u"М.") {
        qsizetype j = e;
        if (j < text.size() && blank(j))
            ++j;
        if (j + 1 >= text.size() || text.at(j) != u'П' || text.at(j + 1) != u'.')
            return false;
        e = j + 2;
    } else {
        qsizetype j = s;
        if (j > 0 && blank(j - 1))
            --j;
        if (j < 2 || text.at(j - 2) != u'М' || text.at(j - 1) != u'.' || (j > 2 && text.at(j - 3).isLetter()))
            return false;
        s = j - 2;
    }
    if (e < text.size() && text.at(e).isLetter())
        return false;
    // The blanks on either side, and what stands past them.
    const auto apart = [&](qsizetype at, int step) {
        int blanks = 0;
        for (qsizetype i = step < 0 ? at - 1 : at; i >= 0 && i < text.size(); i += step) {
            const QChar c = text.at(i);
            if (blank(i)) {
                if (++blanks >= 2)
                    return true;
                continue;
            }
            return c == u'\n' || c == u'\r' || c == u'\t' || (step < 0 && util::one_of(c, u"_)/"));
        }
        return true;
    };
    return apart(s, -1) && apart(e, 1);
}

// The capitalised word at `i` is an adjective of the lower-case noun after
// it, which it agrees with: a thing's name («Межевой план», «Судебные
// расходы»), no surname.
bool adjective_of_next_noun(const QString& text, const std::vector<Tok>& toks, std::size_t i)
{
    // A word of one letter is a preposition or a conjunction, though the
    // dictionary reads it as a noun's abbreviation too («в», «с»).
    return i + 1 < toks.size() && !toks[i + 1].init && toks[i + 1].text.at(0).isLower() && toks[i + 1].text.size() > 1
        && names_detail::adjacent(text, toks[i], toks[i + 1]) && agrees_with_next_noun(toks[i].text, toks[i + 1].text);
}

// A word joined to a place's name by «на», «над» or «под» with dashes
// inside it: «Ростовского-на-Дону», «Комсомольск-на-Амуре».
bool compound_place_word(const Tok& t)
{
    // Asked of every capitalised word: most have no dash and cost no search.
    if (!t.text.contains(u'-'))
        return false;
    return t.text.contains(u"-на-", Qt::CaseInsensitive) || t.text.contains(u"-над-", Qt::CaseInsensitive)
        || t.text.contains(u"-под-", Qt::CaseInsensitive);
}

// A word of the quoted name of a vessel, a work or a bar, after its kind's
// word on the same line or the line above: «т/х «Нева-Лайн»», «теплохода
// «Адмирал Нахимов»», the ship's name and no person's.
bool vessel_name(const QString& text, const Tok& t)
{
    constexpr qsizetype kLongestName = 60, kLongestKind = 16;
    // Asked of every capitalised word, so the walk back tests its
    // characters directly, a letter of the text (none of the marks) by two
    // comparisons.
    const auto opening = [](QChar c) { return c == u'«' || c == u'"' || c == u'“' || c == u'„'; };
    const auto stop = [](char16_t c) {
        return c < 0x100 ? c == u'\n' || c == u'"' || c == u'«' || c == u'»'
                         : c >= 0x201C && (c == u'“' || c == u'”' || c == u'„');
    };
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    qsizetype q = t.start;
    for (const qsizetype from = std::max<qsizetype>(0, t.start - kLongestName); q > from && !stop(p[q - 1]);)
        --q;
    if (q == 0 || !opening(text.at(q - 1)))
        return false;
    // A text layer may wrap the line between the kind and its quote
    // («на ледокол⏎«Ленин»»).
    qsizetype e = q - 1;
    bool wrapped = false;
    while (e > 0 && q - 1 - e < 8
        && (text.at(e - 1) == u' ' || text.at(e - 1) == u'\u00a0' || text.at(e - 1) == u'\r'
            || (text.at(e - 1) == u'\n' && !wrapped))) {
        wrapped = wrapped || text.at(e - 1) == u'\n';
        --e;
    }
    qsizetype a = e;
    while (a > 0 && e - a < kLongestKind && (text.at(a - 1).isLetter() || text.at(a - 1) == u'/'))
        --a;
    if (a == e || (a > 0 && text.at(a - 1).isLetter()))
        return false;
    const QString kind = util::lower(text.mid(a, e - a));
    static const QSet<QString> marks { QStringLiteral("т/х"), QStringLiteral("м/х"), QStringLiteral("м/в"),
        QStringLiteral("т/к"), QStringLiteral("д/э"), QStringLiteral("м/с"), QStringLiteral("м/б") };
    static const std::array<QStringView, 17> stems { u"теплоход", u"пароход", u"судн", u"яхт", u"катер", u"танкер",
        u"сухогруз", u"буксир", u"паром", u"лайнер", u"барж", u"шхун", u"траулер", u"ледокол", u"контейнеровоз",
        u"балкер", u"лодк" };
    // A work named after its hero: «фильм «Иван Васильевич меняет профессию»».
    // «Роман» is a given name too: the novel's word is taken in small letters.
    static const std::array<QStringView, 13> works { u"фильм", u"кинофильм", u"мультфильм", u"сериал", u"повест",
        u"книг", u"спектакл", u"пьес", u"опер", u"балет", u"картин", u"песн", u"поэм" };
    // A bar, an eatery or a small shop of services the quoted name
    // is a sign of, named after whom it likes («в баре «Виктор Цой жив»»,
    // «пиццерия «Дон Карлос»», «салон красоты «Елена»», «химчистка «Диана»»).
    static const QSet<QString> venues { QStringLiteral("бар"), QStringLiteral("бара"), QStringLiteral("бару"),
        QStringLiteral("баре"), QStringLiteral("баром"), QStringLiteral("паб"), QStringLiteral("паба"),
        QStringLiteral("пабе"), QStringLiteral("бистро"), QStringLiteral("караоке"), QStringLiteral("красоты") };
    static const std::array<QStringView, 9> eateries { u"кофейн", u"пиццери", u"закусочн", u"рюмочн", u"кондитерск",
        u"химчистк", u"парикмахерск", u"пекарн", u"булочн" };
    return marks.contains(kind) || venues.contains(kind)
        || std::any_of(eateries.begin(), eateries.end(), [&kind](QStringView w) { return kind.startsWith(w); })
        || std::any_of(stems.begin(), stems.end(), [&kind](QStringView stem) { return kind.startsWith(stem); })
        || (kind.size() <= 11
            && std::any_of(works.begin(), works.end(), [&kind](QStringView w) { return kind.startsWith(w); }))
        || (kind.startsWith(u"роман") && kind.size() <= 7 && text.at(a).isLower());
}

// A token that can be no part of a person's name whatever its marks.
// «Пол», a form's label of the sex before its value («Пол МУЖ», «пол:
// женский»), is no given name («Пол» of «Пол Маккартни»).
bool sex_label(const QString& text, const Tok& t)
{
    if (t.text.size() != 3 || util::lower(t.text) != QStringLiteral("пол"))
        return false;
    static const util::Regex value(QStringLiteral(
        R"((?i)^[ \t\x{a0}]{0,8}+[:\-–—]?[ \t\x{a0}]{0,8}+(?:муж|жен|м|ж)(?:ской|ский|\.)?(?![\wА-Яа-яЁё]))"));
    return value.contains(QStringView(text).mid(t.end, 24).toString());
}

// The letters of the label «Ф.И.О.» («Ф. И. О.»), which a form writes
// before the name it asks for: no initials of a person. `t` is any of them.
bool name_label_letter(const QString& text, const Tok& t)
{
    static const QString letters = QStringLiteral("ФИО");
    const qsizetype k = letters.indexOf(t.text.at(0));
    if (k < 0 || t.text.size() != 2)
        return false;
    // Back to the «Ф.» past blanks of one each, then the three letters forward.
    qsizetype p = t.start;
    for (qsizetype step = k; step > 0; --step) {
        if (p > 0 && text.at(p - 1) == u' ')
            --p;
        if (p < 2 || text.at(p - 1) != u'.' || text.at(p - 2) != letters.at(step - 1))
            return false;
        p -= 2;
    }
    if (p > 0 && text.at(p - 1).isLetter())
        return false;
    for (qsizetype step = 0; step < 3; ++step) {
        if (step > 0 && p < text.size() && text.at(p) == u' ')
            ++p;
        if (p + 1 >= text.size() || text.at(p) != letters.at(step) || text.at(p + 1) != u'.')
            return false;
        p += 2;
    }
    return p == text.size() || !text.at(p).isLetter();
}

// A hero of a folk tale, whose name is a person's in no text: «Баба-Яга»,
// «Кощей Бессмертный», «Змей Горыныч», in any case.
bool folk_hero(const Tok& t)
{
    // Asked of every token: compared in place, no lower-case copy made.
    if (t.init || t.text.size() < 5 || !(t.text.at(0) == u'Б' || t.text.at(0) == u'К' || t.text.at(0) == u'Г'))
        return false;
    const QStringView w(t.text);
    if (w.startsWith(u"баб", Qt::CaseInsensitive))
        return w.contains(u"-яг", Qt::CaseInsensitive);
    static const QSet<QString> koschei = word_set(u"кощей кощея кощею кощеем кощее");
    if (w.startsWith(u"горыныч", Qt::CaseInsensitive))
        return w.size() <= 9;
    return w.size() <= 6 && w.startsWith(u"кощ", Qt::CaseInsensitive) && koschei.contains(util::lower(t.text));
}

// A surname a theorem, a law or a method is named after, in the genitive
// right after its word: «теорема Виета», «треугольник Паскаля», «закон
// Ома»; no person. A word that reads in the nominative («по закону Петров
// обязан»), or one the dictionary lacks of a surname's shape, or a name
// going on after it («… Петрова И.И.») is a person's.
bool concept_named_after(const QString& text, const Tok& t, const QString& before)
{
    // Every word sought has five to twelve letters and begins with one of these.
    if (t.init || before.size() < 5 || !util::one_of(before.at(0), u"тлзпфмнбагэукши"))
        return false;
    static const QSet<QString> words = [] {
        QSet<QString> w;
        const auto add = [&w](const char16_t* stems, const char16_t* endings) {
            for (const QString& stem : QString::fromUtf16(stems).split(u' '))
                for (const QString& ending : QString::fromUtf16(endings).split(u' '))
                    w.insert(stem + (ending == u"-" ? QString() : ending));
        };
        add(u"теорем лемм формул аксиом гипотез констант шкал", u"а ы е у ой");
        add(u"закон метод принцип бином постулат парадокс эффект интеграл треугольник", u"- а у ом е");
        add(u"правил неравенств", u"о а у ом е");
        add(u"критери", u"й я ю ем и");
        add(u"уравнени", u"е я ю ем и");
        return w;
    }();
    if (!words.contains(before))
        return false;
    qsizetype e = t.end;
    while (e < text.size() && (text.at(e) == u' ' || text.at(e) == u'\u00a0'))
        ++e;
    if (e > t.end && e < text.size() && text.at(e).isUpper())
        return false;
    // A word the dictionary lacks is read by its shape alone: «Виета», not «Сулейманов».
    if (!known(t.text))
        return !has_surname_shape(t.text);
    static const int nomn = Grammemes::id_of("nomn");
    const std::vector<Parse> readings = morph().parse(util::lower(t.text));
    return std::none_of(readings.begin(), readings.end(), [](const Parse& p) { return p.tag.has(nomn); });
}

// Whether the word before a name, `before`, is a verb of calling one by
// name, an object between perhaps: «её зовут Поля», «звала девочку
// Полинкой». The name is the person's, in any spelling.
bool after_calling_verb(const QString& text, const WordBefore& before)
{
    // Every word sought has two to nine letters and begins with one of these.
    if (before.size < 2 || before.size > 9 || !util::one_of(before.lower[0], u"зкнпедмсривб"))
        return false;
    static const QSet<QString> verbs = word_set(u"зовут звали звала звал зовёт зовет зовём зовем звать называли "
                                                u"называла называл называет называют кличут прозвали назвали назвал "
                                                u"назвала нарекли");
    static const QSet<QString> objects = word_set(
        u"её ее его их девочку мальчика сына дочь дочку ребёнка ребенка внука внучку сестру брата");
    // A nickname in quotes is the text's word for him, no name («называют «Шах»»).
    if (before.at + before.size < text.size() && util::one_of(text.at(before.at + before.size), u" \u00a0")) {
        qsizetype q = before.at + before.size;
        while (q < text.size() && q - before.at - before.size < 4 && util::one_of(text.at(q), u" \u00a0"))
            ++q;
        if (q < text.size() && util::one_of(text.at(q), u"«\"“„"))
            return false;
    }
    if (verbs.contains(before.word()))
        return true;
    if (!objects.contains(before.word()))
        return false;
    const WordBefore verb = word_before(text, before.at);
    return verb.size >= 4 && verbs.contains(verb.word());
}

bool no_name_token(const QString& text, const Tok& t)
{
    if (folk_hero(t))
        return true;
    if (t.init && (seal_mark(text, t) || name_label_letter(text, t)))
        return true;
    if (!t.init) {
        if (!t.cap())
            return false;
        if (t.text.size() == 2 && is_preposition_in_capitals(t.text))
            return true;
        if (compound_place_tail(text, t) || compound_place_word(t) || number_label(text, t) || vessel_name(text, t)
            || sex_label(text, t))
            return true;
    }
    const WordBefore before = word_before(text, t.start);
    if (before.size == 0) {
        // The initials of whom a street or a body is named after may end
        // the line above: «ул. К.⏎Либкнехта», «им. Н.И.⏎Пирогова».
        // The street's type, «им.» or a title in small letters stands right
        // before them: «ул. Мира И.⏎Сидоров» may be a street and a person.
        const WordBefore above = t.init ? WordBefore {} : word_before_wrap(text, t.start);
        if (above.size != 1)
            return false;
        WordBefore lead = word_before(text, above.at);
        if (lead.size == 1 && text.at(lead.at).isUpper())
            lead = word_before(text, lead.at);
        return lead.size > 0 && (named_after_words().contains(lead.word()) || text.at(lead.at).isLower())
            && named_after(text, t, above.word());
    }
    if (!t.init && second_word_of_street(text, t, before))
        return true;
    return named_after(text, t, before.word()) || (!t.init && animal_or_character(text, t, before.word(), before.at))
        || concept_named_after(text, t, before.word());
}

void drop_no_name_tokens(const QString& text, std::vector<Tok>& toks)
{
    std::erase_if(toks, [&text](const Tok& t) { return no_name_token(text, t); });
}

// A noun opening a sentence before the given name and patronymic of the
// mention `mention` of a person.
struct NounOpening {
    std::size_t mention;
    Tok noun;
};

// The forms of a noun in the six cases of the singular, lower case.
QSet<QString> singular_forms(const QString& noun)
{
    static const int nomn = Grammemes::id_of("nomn"), sing = Grammemes::id_of("sing"),
                     noun_id = Grammemes::id_of("NOUN");
    const QString lower = util::lower(noun);
    QSet<QString> forms { lower };
    for (const Parse& p : morph().parse(lower)) {
        if (!p.tag.has(noun_id) || !p.tag.has(nomn) || !p.tag.has(sing) || p.normal_form != lower)
            continue;
        for (const QString& c : CASES()) {
            Grammemes g { "sing" };
            g.add(c.toStdString());
            if (const auto f = p.inflect(g))
                forms.insert(f->word);
        }
    }
    return forms;
}

// Which noun openings are surnames: where the name stands alone in its line
// or cell, in a list or a table (a date or a number may follow after a
// comma), or where the text meets the same noun again as a surname, inside
// another mention or right after a role word («Истица Шило»), away from a
// sentence's start. Everywhere else the noun is the object of the sentence
// («Договор Иван Петрович подписал»). One reading of the text for all.
std::vector<char> confirmed_openings(
    const QString& text, const std::vector<OffsetPair>& out, const std::vector<NounOpening>& openings)
{
    const auto blank
        = [&text](qsizetype i) { return text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == u'\u00a0'; };
    const auto cell_edge = [&text](qsizetype i) {
        return text.at(i) == u'\n' || text.at(i) == u'\r' || text.at(i) == u'|' || text.at(i) == u'\t';
    };
    const auto alone = [&](const NounOpening& o) {
        qsizetype a = o.noun.start;
        bool numbered = false;
        while (a > 0 && (blank(a - 1) || text.at(a - 1).isDigit() || text.at(a - 1) == u'.' || text.at(a - 1) == u')')) {
            numbered = numbered || text.at(a - 1).isDigit();
            --a;
        }
        if (a > 0 && !cell_edge(a - 1))
            return false;
        qsizetype b = out[o.mention].second;
        // A list's item: «1. Гвоздь Виктор Олегович — продавец».
        if (numbered && b + 2 < text.size() && blank(b) && (text.at(b + 1) == u'—' || text.at(b + 1) == u'–'))
            return true;
        // A tab after the name closes its cell.
        while (b < text.size() && text.at(b) != u'\t' && (blank(b) || text.at(b) == u'.' || text.at(b) == u';'))
            ++b;
        if (b < text.size() && text.at(b) == u',') {
            ++b;
            while (b < text.size() && blank(b))
                ++b;
            return b < text.size() && text.at(b).isDigit();
        }
        // A line that goes on below in small letters wraps its sentence,
        // blanks or a tab before it: «Договор Иван Петрович⏎\tподписал»;
        // a role below the name is its cell's caption («⏎продавец»).
        if (b < text.size() && (text.at(b) == u'\r' || text.at(b) == u'\n')) {
            qsizetype c = b;
            while (c < text.size() && c - b < 16 && (blank(c) || text.at(c) == u'\r' || text.at(c) == u'\n'))
                ++c;
            qsizetype w = c;
            while (w < text.size() && w - c < 24 && text.at(w).isLetter())
                ++w;
            if (c < text.size() && text.at(c).isLower() && !is_role_word(text.mid(c, w - c)))
                return false;
        }
        return b == text.size() || cell_edge(b);
    };
    std::vector<char> confirmed(openings.size(), 0);
    QHash<QString, std::vector<std::size_t>> by_form; // the openings still unsure, by their nouns' forms
    // An intransitive verb right after the name, «не» perhaps between, takes
    // no object: the thing's noun before the name is its surname («Бурак
    // Витольд Сергеевич явился», «Ковш Нина Ильинична проживает»), as a
    // paper's before a verb that takes one is not («Договор Иван Петрович
    // подписал»). An animate noun may be the person's description
    // («Пенсионерка Мария Ивановна проживает»).
    const auto before_intransitive = [&](const NounOpening& o) {
        static const int verb = Grammemes::id_of("VERB"), intr = Grammemes::id_of("intr"),
                         inan = Grammemes::id_of("inan");
        qsizetype b = out[o.mention].second;
        const auto next_word = [&] {
            while (b < text.size() && blank(b))
                ++b;
            qsizetype e = b;
            while (e < text.size() && text.at(e).isLower() && e - b <= 20)
                ++e;
            const QString w = text.mid(b, e - b);
            b = e;
            return w;
        };
        if (b >= text.size() || !blank(b))
            return false;
        QString w = next_word();
        if (w == u"не")
            w = next_word();
        if (w.size() < 3 || (b < text.size() && text.at(b).isLetter()))
            return false;
        const std::vector<Parse> verbs = morph().parse(w);
        static const int noun = Grammemes::id_of("NOUN");
        const std::vector<Parse> nouns = morph().parse(util::lower(o.noun.text));
        return !verbs.empty()
            && std::all_of(verbs.begin(), verbs.end(), [](const Parse& p) { return p.tag.has(verb) && p.tag.has(intr); })
            && std::any_of(nouns.begin(), nouns.end(), [](const Parse& p) { return p.tag.has(noun); })
            && std::all_of(nouns.begin(), nouns.end(), [](const Parse& p) { return !p.tag.has(noun) || p.tag.has(inan); });
    };
    for (std::size_t k = 0; k < openings.size(); ++k) {
        confirmed[k] = alone(openings[k]) || before_intransitive(openings[k]);
        if (!confirmed[k])
            for (const QString& f : singular_forms(openings[k].noun.text))
                by_form[f].push_back(k);
    }
    if (by_form.isEmpty())
        return confirmed;
    std::vector<OffsetPair> mentions = out;
    std::sort(mentions.begin(), mentions.end());
    const auto in_mention = [&mentions](const Tok& t) {
        const auto it = std::upper_bound(
            mentions.begin(), mentions.end(), OffsetPair { t.start, std::numeric_limits<qsizetype>::max() });
        return it != mentions.begin() && (it - 1)->first <= t.start && t.end <= (it - 1)->second;
    };
    for (qsizetype la = 0; la <= text.size();) {
        qsizetype lb = text.indexOf(u'\n', la);
        if (lb < 0)
            lb = text.size();
        const std::vector<Tok> toks = names_detail::tokens_in(text, la, lb);
        for (std::size_t i = 0; i < toks.size(); ++i) {
            const Tok& t = toks[i];
            if (t.init || !t.cap())
                continue;
            const auto it = by_form.constFind(util::lower(t.text));
            if (it == by_form.constEnd())
                continue;
            // The noun again before the initial of the given name after it,
            // at a sentence's start too: «Бурак Витольд Сергеевич явился.
            // Бурак В. отказался».
            if (i + 1 < toks.size() && toks[i + 1].init && adjacent(text, toks[i], toks[i + 1], true)) {
                for (const std::size_t k : *it)
                    if (text.at(out[openings[k].mention].first) == toks[i + 1].text.at(0))
                        confirmed[k] = 1;
                continue;
            }
            if (opens_sentence(text, t.start))
                continue;
            if (!in_mention(t)
                && !(i > 0 && !toks[i - 1].init && adjacent(text, toks[i - 1], t) && is_role_word(toks[i - 1].text)))
                continue;
            for (const std::size_t k : *it)
                confirmed[k] = 1;
        }
        la = lb + 1;
    }
    return confirmed;
}

} // namespace

bool names_an_animal(const QString& text, qsizetype start, qsizetype end)
{
    const WordBefore before = word_before(text, start);
    if (before.size == 0 || end <= start)
        return false;
    Tok t;
    t.start = start;
    t.end = end;
    t.text = text.mid(start, end - start);
    return animal_or_character(text, t, before.word(), before.at);
}

bool cited_in_literature(const QString& text, qsizetype start, qsizetype end)
{
    if (end <= start || end > text.size())
        return false;
    const QStringView view(text);
    const auto blank = [](QChar c) { return c == u' ' || c == u'\u00a0' || c == u'\n' || c == u'\r'; };
    // The applicant's name, its closing quote and «и другие» before «против»
    // and a state: «Бурдов против России», «Ананьев и другие против России».
    qsizetype a = end;
    while (a < text.size() && a - end < 4 && (blank(text.at(a)) || text.at(a) == u'»' || text.at(a) == u'"'))
        ++a;
    if (a > end && (view.mid(a, 6) == u"против" || view.mid(a, 4) == u"и др")) {
        static const util::Regex versus(QStringLiteral(
            R"(^(?:и[ \x{a0}\n]др(?:\.|угие)[ \x{a0}\n]++)?против[ \x{a0}\n]++(?:России|Российской|Украины|Турции|)"
            R"(Грузии|Молдовы|Армении|Азербайджана|Латвии|Литвы|Эстонии|Польши|Франции|Италии|Германии|Соединённого|)"
            R"(Соединенного|Швейцарии|Австрии|Бельгии|Нидерландов|Испании|Греции|Болгарии|Румынии|Венгрии|Чехии)(?![а-яё]))"));
        if (versus.contains(text.mid(a, 64)))
            return true;
    }
    // An author after the word of his work, his initials first, as a lawyer
    // cites a scholar or a writer («в трудах И.А. Покровского», «в романе
    // Л.Н. Толстого»).
    if (start + 1 < end && text.at(start).isUpper() && text.at(start + 1) == u'.') {
        static const QSet<QString> works = [] {
            QSet<QString> w;
            // No «работе» (a contractor's), no «рассказе» (a witness's).
            for (const char* s : { "трудах", "трудами", "монографии", "монографиях", "учебнике", "учебника",
                     "учебниках", "статье", "статьях", "лекциях", "трактате", "учении", "учение", "теории",
                     "концепции", "взглядах", "воззрениях", "сочинениях", "романе", "романах", "роман", "поэме", "поэма",
                     "пьесе", "пьеса", "картина", "картине", "картины" })
                w.insert(QString::fromUtf8(s));
            return w;
        }();
        // The work's title in quotes may stand between: «роман «Евгений
        // Онегин» А.С. Пушкина».
        qsizetype at = start;
        while (at > 0 && blank(text.at(at - 1)))
            --at;
        if (at > 0 && text.at(at - 1) == u'»') {
            const qsizetype open = detect::find_back_within(text, u'«', at - 1, 63);
            if (open >= 0 && !text.mid(open, at - open).contains(u'\n'))
                at = open;
        }
        const WordBefore b = word_before_wrap(text, at);
        if (b.size > 0 && works.contains(b.word()))
            return true;
        // An author right before the quoted title of his work, or in
        // brackets right after it, as a programme or a playbill names him
        // («П.И. Чайковский «Времена года»», ««Ревизор» (Н.В. Гоголь)»). A
        // talk's subject after its speaker is none («И.И. Петров «О
        // бюджете»»).
        // Either only where a work is performed or shown near: a
        // speaker's talk or a director beside his firm is none.
        const auto among_works = [&text, start, end] {
            constexpr qsizetype kBefore = 240, kAfter = 80;
            const qsizetype from = std::max<qsizetype>(0, start - kBefore);
            const QString near = util::lower(text.mid(from, std::min(text.size(), end + kAfter) - from));
            static const std::array<QStringView, 16> works { u"программ", u"репертуар", u"концерт", u"спектакл",
                u"произведени", u"исполня", u"афиш", u"постановк", u"пьес", u"балет", u"симфони", u"романс",
                u"песн", u"стихотворени", u"прозвуч", u"выставк" };
            return std::any_of(works.begin(), works.end(), [&near](QStringView w) { return util::holds_text(near, w); });
        };
        qsizetype q = end;
        while (q < text.size() && q - end < 2 && (text.at(q) == u' ' || text.at(q) == u'\u00a0'))
            ++q;
        if (q > end && q + 1 < text.size() && text.at(q) == u'«' && text.at(q + 1).isUpper()) {
            qsizetype w = q + 1;
            while (w < text.size() && w - q <= 4 && text.at(w).isLetter())
                ++w;
            static const QSet<QString> subjects = word_set(u"о об обо по про");
            return !subjects.contains(util::lower(text.mid(q + 1, w - q - 1))) && among_works();
        }
        if (start >= 2 && text.at(start - 1) == u'(' && end < text.size() && text.at(end) == u')') {
            qsizetype c = start - 1;
            while (c > 0 && start - 1 - c < 2 && (text.at(c - 1) == u' ' || text.at(c - 1) == u'\u00a0'))
                --c;
            if (c == 0 || text.at(c - 1) != u'»')
                return false;
            // A firm's quoted name: its legal form in capitals or a body's
            // word before the opening quote («ООО «Вектор» (А.А. Смирнов)»).
            const qsizetype open = detect::find_back_within(text, u'«', c - 1, 63);
            if (open > 0) {
                const WordBefore form = word_before(text, open);
                static const QSet<QString> bodies = word_set(u"общества общество компании компания фонда фонд "
                                                             u"учреждения учреждение предприятия организации банка");
                if (form.size > 0
                    && ((form.size <= 6 && names_detail::all_upper(text.mid(form.at, form.size)))
                        || bodies.contains(form.word())))
                    return false;
            }
            return among_works();
        }
    }
    // An editor: «под ред.», «отв. ред.», «под редакцией» before the name and
    // other editors' names.
    const qsizetype from = std::max<qsizetype>(0, start - 72);
    if (util::holds_text(view.mid(from, start - from), u"ред")) {
        static const util::Regex editor(QStringLiteral(
            R"((?<![а-яё])(?:под|отв\.|науч\.|общ\.)[ \x{a0}\r\n]{1,3}+ред(?:\.|акцией))"
            R"((?:[ \x{a0}\r\n,]|(?<=[ \x{a0}])и(?=[ \x{a0}])|[А-ЯЁ]\.|[А-ЯЁ][а-яё]{1,30}+(?:-[А-ЯЁ][а-яё]{1,30}+)?){0,16}+$)"));
        if (editor.contains(text.mid(from, start - from)))
            return true;
    }
    // An author: a co-author or a title right after the name, no verb of a
    // story, and the place of print cut to its letters after the title's
    // stop with the year after it, within the entry («. М.: Статут, 2001»,
    // «. – СПб., 1998»). Sought by the cut place's stop first.
    qsizetype k = end;
    if (k < text.size() && text.at(k) == u'.')
        ++k;
    if (!(end < text.size() && text.at(end) == u',')) {
        const qsizetype blanks = k;
        while (k < text.size() && k - blanks < 4 && blank(text.at(k)))
            ++k;
        if (k == blanks || k >= text.size()
            || !((text.at(k) >= u'А' && text.at(k) <= u'Я') || util::one_of(text.at(k), u"Ё«\"–—")))
            return false;
    }
    qsizetype e = end + 1;
    bool place = false;
    for (; e < text.size() && e - end < 200; ++e) {
        const QChar c = text.at(e);
        if (c == u'\n' && text.at(e - 1) == u'\n')
            break;
        if (c == u'.' && (text.at(e - 1) == u'М' || text.at(e - 1) == u'Л' || text.at(e - 1) == u'б')
            && e + 1 < text.size() && (text.at(e + 1) == u':' || text.at(e + 1) == u',' || text.at(e + 1) == u' '))
            place = true;
    }
    if (!place)
        return false;
    static const util::Regex printed(QStringLiteral(
        R"(^(?=,|\.?[ \x{a0}\n]++[А-ЯЁ«"–—])[^;!?]{0,150}?\.[ \x{a0}\n](?:[–—-][ \x{a0}])?(?:М|Л|СПб|Спб)\.)"
        R"((?:[ \x{a0}]?;[ \x{a0}]?(?:М|Л|СПб)\.)?[ \x{a0}]?[:,])"
        R"([^;!?]{0,40}?(?<!\d)(?:1[89]|20)\d\d(?!\d))"));
    return printed.contains(text.mid(end, e - end));
}

namespace {

// The word in small letters alone that opens the line after `end`, blanks
// alone between them and the break; empty where the line goes on there or
// the next one opens otherwise.
QString small_word_after_break(const QString& text, qsizetype end)
{
    constexpr qsizetype kBlanks = 8, kIndent = 40, kLongestWord = 30;
    qsizetype e = end;
    while (e < text.size() && e - end < kBlanks && util::one_of(text.at(e), u" \t\u00a0\r"))
        ++e;
    if (e >= text.size() || text.at(e) != u'\n')
        return {};
    qsizetype b = e + 1;
    while (b < text.size() && b - e < kIndent && util::one_of(text.at(b), u" \t\u00a0"))
        ++b;
    qsizetype w = b;
    while (w < text.size() && w - b < kLongestWord && text.at(w).isLower())
        ++w;
    if (w == b || (w < text.size() && text.at(w).isLetter()))
        return {};
    return text.mid(b, w - b);
}

// Whether `word` agrees with `next` as an adjective before its noun or its
// adjective.
bool agrees_with_next(const QString& word, const QString& next)
{
    return agrees_with_next_noun(word, next) || agrees_with_next_adjective(word, next);
}

} // namespace

bool adjective_wrapped_before_its_noun(const QString& text, qsizetype start, qsizetype end)
{
    if (end - start < 5 || end >= text.size() || !text.at(start).isUpper() || text.at(start).unicode() < 0x400)
        return false;
    const QString next = small_word_after_break(text, end);
    if (next.size() < 4)
        return false;
    for (qsizetype k = start; k < end; ++k)
        if (!text.at(k).isLetter())
            return false;
    const QString word = text.mid(start, end - start);
    return name_roles(word).empty() && agrees_with_next(word, next);
}

bool before_municipal_unit(const QString& text, qsizetype start, qsizetype end)
{
    constexpr qsizetype kGap = 3, kIndent = 40, kLongestWord = 16;
    if (end - start < 4 || !text.at(start).isUpper() || text.at(start).unicode() < 0x400)
        return false;
    for (qsizetype k = start; k < end; ++k)
        if (!text.at(k).isLetter())
            return false;
    // Where the next word begins, past a few blanks or one line break; -1
    // when nothing parts it from `e`.
    const auto start_after = [&text](qsizetype e) -> qsizetype {
        const qsizetype from = e;
        while (e < text.size() && e - from < kGap && util::one_of(text.at(e), u" \t\u00a0"))
            ++e;
        if (e < text.size() && (text.at(e) == u'\n' || text.at(e) == u'\r')) {
            e += text.at(e) == u'\r' && e + 1 < text.size() && text.at(e + 1) == u'\n' ? 2 : 1;
            const qsizetype b = e;
            while (e < text.size() && e - b < kIndent && util::one_of(text.at(e), u" \t\u00a0"))
                ++e;
        }
        return e == from ? -1 : e;
    };
    // The next word in small letters.
    const auto word_after = [&text](qsizetype e) -> QString {
        qsizetype w = e;
        while (w < text.size() && w - e < kLongestWord && text.at(w).isLower())
            ++w;
        return text.mid(e, w - e);
    };
    // Adjectives' endings told apart by their last two letters, «ый» and
    // «ой» as «ий», «ым» as «им».
    const auto ending = [](const QString& w) {
        QString e = util::lower(w.right(2));
        if (e == u"ый" || e == u"ой")
            e = QStringLiteral("ий");
        else if (e == u"ым")
            e = QStringLiteral("им");
        return e;
    };
    // Every unit word opens so: a name before any other word is none of these.
    const qsizetype at = start_after(end);
    if (at < 0 || at >= text.size() || !util::one_of(text.at(at), u"сгмп"))
        return false;
    const QString next = word_after(at);
    if (next.size() < 6)
        return false;
    const QString own = ending(text.mid(start, end - start));
    // «Горицкого сельского поселения», «Зуевский муниципальный округ».
    if (next.startsWith(u"сельск") || next.startsWith(u"городск") || next.startsWith(u"муниципальн")) {
        const qsizetype unit_at = start_after(at + next.size());
        const QString unit = unit_at < 0 ? QString() : word_after(unit_at);
        return own == ending(next)
            && (unit.startsWith(u"посел") || unit.startsWith(u"округ") || unit.startsWith(u"район")
                || unit.startsWith(u"совет"));
    }
    // «Горицкого сельсовета», «Горицкое поселение»: the adjective's ending
    // for the unit's case.
    static const QHash<QString, QStringList> endings = [] {
        QHash<QString, QStringList> m;
        for (const char* stem : { "сельсовет", "поссовет" }) {
            const QString s = QString::fromUtf8(stem);
            m.insert(s, { QStringLiteral("ий") });
            m.insert(s + u'а', { QStringLiteral("го") });
            m.insert(s + u'у', { QStringLiteral("му") });
            m.insert(s + QStringLiteral("ом"), { QStringLiteral("им") });
            m.insert(s + u'е', { QStringLiteral("ом") });
        }
        m.insert(QStringLiteral("поселение"), { QStringLiteral("ое") });
        m.insert(QStringLiteral("поселения"), { QStringLiteral("го") });
        m.insert(QStringLiteral("поселению"), { QStringLiteral("му") });
        m.insert(QStringLiteral("поселением"), { QStringLiteral("им") });
        m.insert(QStringLiteral("поселении"), { QStringLiteral("ом") });
        return m;
    }();
    const auto it = endings.constFind(next);
    return it != endings.constEnd() && it->contains(own);
}

bool adjective_before_body_abbreviation(const QString& text, qsizetype start, qsizetype end)
{
    constexpr qsizetype kGap = 3, kWord = 24, kPiece = 40;
    // Cyrillic letters told by their codes: every person's span is asked.
    const auto capital = [](QChar c) { return (c >= u'А' && c <= u'Я') || c == u'Ё'; };
    const auto small = [](QChar c) { return (c >= u'а' && c <= u'я') || c == u'ё'; };
    if (end - start < 5 || end > text.size() || !capital(text.at(start)))
        return false;
    // The adjective alone, the letters after it («Чайковский ГО»): read with them.
    if (end < text.size() && util::one_of(text.at(end), u" \t\u00a0") && small(text.at(end - 1))) {
        qsizetype e = end;
        while (e < text.size() && e - end < kGap && util::one_of(text.at(e), u" \t\u00a0"))
            ++e;
        const qsizetype from = e;
        while (e < text.size() && e - from < 6 && capital(text.at(e)))
            ++e;
        if (e - from >= 2 && e - from <= 5 && (e == text.size() || !text.at(e).isLetterOrNumber()))
            end = e;
    }
    // The abbreviation: the span's last word, all capitals.
    qsizetype a = end;
    while (a > start && end - a < 6 && capital(text.at(a - 1)))
        --a;
    if (a == end || a == start || !util::one_of(text.at(a - 1), u" \t\u00a0"))
        return false;
    qsizetype w = a - 1;
    while (w > start && util::one_of(text.at(w - 1), u" \t\u00a0"))
        --w;
    // The word before it: the place's adjective, letters and hyphens only.
    for (qsizetype k = start; k < w; ++k)
        if (!text.at(k).isLetter() && text.at(k) != u'-')
            return false;
    const QString adjective = util::lower(text.mid(start, w - start));
    const QString ending = adjective.right(2);
    static const QSet<QString> adjective_endings { QStringLiteral("ий"), QStringLiteral("ый"), QStringLiteral("ой"),
        QStringLiteral("ая"), QStringLiteral("ое"), QStringLiteral("ую"), QStringLiteral("ей"), QStringLiteral("го"),
        QStringLiteral("му"), QStringLiteral("ом"), QStringLiteral("им"), QStringLiteral("ым") };
    if (adjective.size() < 5 || !adjective_endings.contains(ending))
        return false;
    const QString abbreviation = text.mid(a, end - a);
    // A school's, a hospital's or a house of culture's letters are no one's
    // initials: «Аргаяшская СОШ», «Петровской ООШ», «Кунашакская ДШИ».
    static const QSet<QString> bodies { QStringLiteral("СОШ"), QStringLiteral("ООШ"), QStringLiteral("НОШ"),
        QStringLiteral("СКОШ"), QStringLiteral("ЦРБ"), QStringLiteral("ЦГБ"), QStringLiteral("ДШИ"),
        QStringLiteral("ДМШ"), QStringLiteral("ДХШ"), QStringLiteral("ДЮСШ"), QStringLiteral("СШОР"),
        QStringLiteral("ЦДТ"), QStringLiteral("СДК"), QStringLiteral("РДК"), QStringLiteral("ФАП"),
        QStringLiteral("КЦСОН") };
    if (bodies.contains(abbreviation))
        return true;
    // A municipal unit's letters may be a person's initials written without
    // dots («Вишневский МО»): they are the unit's where the neighbours in the
    // list of an address are places («Приморский край, Хасанский МО, п.
    // Посьет», «Чайковский ГО Пермского края»), or where the adjective is a
    // settlement's own in the neuter («Горицкое СП»).
    static const QSet<QString> units { QStringLiteral("МО"), QStringLiteral("МР"), QStringLiteral("ГО"),
        QStringLiteral("СП"), QStringLiteral("ГП") };
    if (!units.contains(abbreviation))
        return false;
    if (ending == u"ое")
        return true;
    static const QSet<QString> places { QStringLiteral("край"), QStringLiteral("края"), QStringLiteral("краю"),
        QStringLiteral("область"), QStringLiteral("области"), QStringLiteral("обл"), QStringLiteral("республика"),
        QStringLiteral("республики"), QStringLiteral("р-н"), QStringLiteral("район"), QStringLiteral("района"),
        QStringLiteral("ао"), QStringLiteral("округ"), QStringLiteral("округа") };
    static const QSet<QString> settlements { QStringLiteral("п"), QStringLiteral("пос"), QStringLiteral("с"),
        QStringLiteral("г"), QStringLiteral("д"), QStringLiteral("дер"), QStringLiteral("рп"), QStringLiteral("пгт"),
        QStringLiteral("ст-ца"), QStringLiteral("х"), QStringLiteral("село"), QStringLiteral("посёлок"),
        QStringLiteral("поселок"), QStringLiteral("деревня"), QStringLiteral("город") };
    const auto word_at = [&text](qsizetype from) {
        qsizetype e = from;
        while (e < text.size() && e - from < kWord && (text.at(e).isLetter() || text.at(e) == u'-'))
            ++e;
        return util::lower(text.mid(from, e - from));
    };
    // After it: a comma and a settlement's word, or a region in the genitive.
    qsizetype i = end;
    while (i < text.size() && i - end < kGap && util::one_of(text.at(i), u" \t\u00a0"))
        ++i;
    if (i < text.size() && text.at(i) == u',') {
        ++i;
        while (i < text.size() && i - end < 2 * kGap && util::one_of(text.at(i), u" \t\u00a0\n"))
            ++i;
        const QString next = word_at(i);
        if (settlements.contains(next) && i + next.size() < text.size()
            && util::one_of(text.at(i + next.size()), u". \u00a0"))
            return true;
    } else if (i < text.size() && i > end && text.at(i).isUpper()) {
        const QString region = word_at(i);
        const qsizetype j = i + region.size() + 1;
        if (region.size() >= 5 && j < text.size() && places.contains(word_at(j)))
            return true;
    }
    // Before it: a comma after a place's unit word or after a settlement's
    // name opened by its word, within the piece of the list before it.
    i = start;
    while (i > 0 && start - i < kGap && util::one_of(text.at(i - 1), u" \t\u00a0"))
        --i;
    if (i == 0 || text.at(i - 1) != u',')
        return false;
    const qsizetype comma = i - 1;
    qsizetype b = comma;
    while (b > 0 && comma - b < kPiece && !util::one_of(text.at(b - 1), u",\n:;"))
        --b;
    const QStringView piece = QStringView(text).mid(b, comma - b).trimmed();
    qsizetype last = piece.size();
    while (last > 0 && (piece.at(last - 1).isLetter() || piece.at(last - 1) == u'-' || piece.at(last - 1) == u'.'))
        --last;
    QString tail = util::lower(piece.mid(last).toString());
    if (tail.endsWith(u'.'))
        tail.chop(1);
    if (places.contains(tail))
        return true;
    qsizetype first = 0;
    while (first < piece.size() && first < kWord && (piece.at(first).isLetter() || piece.at(first) == u'-'))
        ++first;
    return first < piece.size() && util::one_of(piece.at(first), u". \u00a0")
        && settlements.contains(util::lower(piece.left(first).toString()));
}

namespace names_detail {

OffsetPair line_bounds(const QString& text, qsizetype pos)
{
    const qsizetype before = pos > 0 ? text.lastIndexOf(QLatin1Char('\n'), pos - 1) : -1;
    const qsizetype after = text.indexOf(QLatin1Char('\n'), pos);
    return { before + 1, after < 0 ? text.size() : after };
}

namespace {

// Latin letters with diacritics too: «Bērziņa», «Yılmaz» are one word each.
bool span_letter(char16_t c)
{
    return (c >= u'А' && c <= u'я') || c == u'Ё' || c == u'ё' || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')
        || (c >= 0xc0 && c <= 0x24f && c != 0xd7 && c != 0xf7);
}

bool span_capital(char16_t c)
{
    return (c >= u'А' && c <= u'Я') || c == u'Ё';
}

} // namespace

// SPAN_TOKEN_RE read by hand, as its matches on text.mid(a, b - a) would
// be: the finders tokenise every line of every text.
std::vector<Tok> tokens_in(const QString& text, qsizetype a, qsizetype b)
{
    b = std::min(b, text.size());
    std::vector<Tok> out;
    // A word and its blank take six characters or more: room for a line's
    // tokens at once, not a move of them all at each doubling.
    out.reserve(static_cast<std::size_t>(std::max<qsizetype>(b - a, 0) / 6 + 1));
    const auto at = [&text](qsizetype i) { return text.at(i).unicode(); };
    // An initial, a letter and its dot with no letter before, ending at `e`.
    // Nor a digit: a house's letter ends its sentence («д. 32Б. Шубин О.Р.»).
    const auto opens_initial = [&](qsizetype i) {
        return i == a || (!span_letter(at(i - 1)) && !(at(i - 1) >= u'0' && at(i - 1) <= u'9'));
    };
    const auto initial_before = [&](qsizetype e) {
        return e - 2 >= a && at(e - 1) == u'.' && span_capital(at(e - 2)) && opens_initial(e - 2);
    };
    // The last initial written without its dot after another, a capital at
    // `i` no letter, digit or dot follows: «Петров П.П», «А.С,», or after one
    // blank («Петров П. П»). There a letter that is a word of its own may
    // open a sentence («И. В связи»): it is an initial only where the line,
    // a cell or a clause ends after it.
    const auto bare_initial = [&](qsizetype i) {
        if (i + 1 < b && (text.at(i + 1).isLetterOrNumber() || at(i + 1) == u'.'))
            return false;
        if (initial_before(i))
            return true;
        if (i - 1 < a || at(i - 1) != u' ' || !initial_before(i - 1))
            return false;
        if (!util::one_of(text.at(i), u"АВИКОСУЯ"))
            return true;
        qsizetype p = i + 1;
        while (p < b && (at(p) == u' ' || at(p) == u'\t'))
            ++p;
        return p == b || util::one_of(text.at(p), u"\r\n|,;)");
    };
    for (qsizetype i = a; i < b;) {
        if (span_capital(at(i)) && i + 1 < b && at(i + 1) == u'.' && opens_initial(i)) {
            out.push_back(Tok { i, i + 2, text.mid(i, 2), true });
            i += 2;
            continue;
        }
        if (span_capital(at(i)) && bare_initial(i)) {
            out.push_back(Tok { i, i + 1, text.mid(i, 1), true });
            ++i;
            continue;
        }
        if (!span_letter(at(i))) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < b && span_letter(at(j)))
            ++j;
        while (j + 1 < b && at(j) == u'-' && span_letter(at(j + 1)))
            for (j += 2; j < b && span_letter(at(j));)
                ++j;
        out.push_back(Tok { i, j, text.mid(i, j - i), false });
        i = j;
    }
    return out;
}



// Besides the dictionary's marks, a common East Asian surname and a Latin
// word that reads as a name part («Ван», «PETROV»).
bool is_name_tok(const Tok& t)
{
    return t.init
        || (t.cap()
            && (!name_roles(t.text).empty() || is_east_asian_surname(t.text) || !latin_name_roles(t.text).empty()));
}

// A word after initials that close a name with a word begins the next person:
// «Иванова М.С. Петрова А.А.» is two groups, «М.С. Иванова» one.
std::vector<std::span<const Tok>> split_groups(const std::vector<Tok>& toks)
{
    std::vector<std::span<const Tok>> groups;
    std::size_t begin = 0;
    bool has_word = false; // among the tokens of the group so far
    for (std::size_t k = 0; k < toks.size(); ++k) {
        if (k > begin && !toks[k].init && toks[k - 1].init && has_word) {
            groups.emplace_back(toks.data() + begin, k - begin);
            begin = k;
            has_word = false;
        }
        has_word = has_word || !toks[k].init;
    }
    if (begin < toks.size())
        groups.emplace_back(toks.data() + begin, toks.size() - begin);
    return groups;
}

// Widens a mention on its line by an adjacent surname (for a given name with
// or without patronymic) or by adjacent initials (for a single word).
const std::vector<Tok>& LineTokens::of(const QString& t, qsizetype pos)
{
    if (text != &t || pos < start || pos > end) {
        text = &t;
        std::tie(start, end) = line_bounds(t, pos);
        const std::ptrdiff_t kept = lines ? lines->at(t, start) : -1;
        const names_detail::TextLines::Line* kept_line
            = kept >= 0 ? &lines->kept[static_cast<std::size_t>(kept)] : nullptr;
        if (kept_line && kept_line->toks_kept) {
            held = &kept_line->toks;
            toks.clear();
        } else {
            held = nullptr;
            toks = tokens_in(t, start, end);
        }
        no_name = kept_line ? &kept_line->no_name : nullptr;
        judged.clear();
    }
    return tokens();
}

bool LineTokens::no_name_at(std::size_t k)
{
    if (no_name)
        return (*no_name)[k] != 0;
    const std::vector<Tok>& line_toks = tokens();
    if (judged.size() != line_toks.size())
        judged.assign(line_toks.size(), -1);
    if (judged[k] < 0)
        judged[k] = static_cast<signed char>(no_name_token(*text, line_toks[k]));
    return judged[k] != 0;
}

std::ptrdiff_t TextLines::at(const QString& text, qsizetype start) const
{
    if (text.constData() != data || text.size() != size)
        return -1;
    const auto it
        = std::lower_bound(kept.begin(), kept.end(), start, [](const Line& l, qsizetype at) { return l.start < at; });
    return it != kept.end() && it->start == start ? it - kept.begin() : -1;
}

namespace {
// Initials and a word after them that a run of four blanks or more parts
// stand in two columns of a table set by blanks: «Снегирёв Р.Н.
// Помощник судьи» names «Снегирёв Р.Н.», and its heading «ФАМИЛИЯ И.О.
// ДОЛЖНОСТЬ» no one.
bool in_one_column(const Tok& left, const Tok& right)
{
    return right.start - left.end < 4;
}
} // namespace

OffsetPair extend(const QString& text, qsizetype a, qsizetype b)
{
    LineTokens line;
    return extend(text, a, b, line);
}

OffsetPair extend(const QString& text, qsizetype a, qsizetype b, LineTokens& line)
{
    const std::vector<Tok>& toks = line.of(text, a);
    const auto n = static_cast<qsizetype>(toks.size());
    // The tokens inside [a, b): a line's tokens are ordered and apart, so
    // they are one run, found by halving (a line may hold many mentions).
    const qsizetype i0 = std::lower_bound(toks.begin(), toks.end(), a, [](const Tok& t, qsizetype at) {
        return t.start < at;
    }) - toks.begin();
    const qsizetype i1
        = std::upper_bound(toks.begin() + i0, toks.end(), b, [](qsizetype at, const Tok& t) { return at < t.end; })
        - toks.begin() - 1;
    if (i1 < i0)
        return { a, b };
    const Tok* prev = i0 > 0 ? &toks[i0 - 1] : nullptr;
    const Tok* nxt = i1 + 1 < n ? &toks[i1 + 1] : nullptr;

    // A name part alone, and a word the dictionary lacks after it closing
    // the cell, the line or the clause: the rest of the name, whichever part
    // each is («| Хамидзай Омид | сын |»).
    if (i0 == i1 && nxt && !toks[i0].init && surname_beside(toks[i0]) && unknown_given_name(*nxt)
        && adjacent(text, toks[i0], *nxt) && !(i1 + 2 < n && adjacent(text, *nxt, toks[i1 + 2]) && toks[i1 + 2].cap())) {
        qsizetype p = nxt->end;
        while (p < text.size() && (text.at(p) == u' ' || text.at(p) == u'\u00a0'))
            ++p;
        if (p == text.size() || util::one_of(text.at(p), u"|\t\r\n,;("))
            return { a, nxt->end };
    }
    const auto shared = readings_of(text.mid(a, b - a));
    const auto& rs = *shared;
    // A stretch that opens with the patronymic and reads with no given name
    // lacks the one before it that the dictionary knows as no name («Мирра
    // Львовна Ревина», «Рута Ивановна»); a surname of a patronymic's shape
    // before the given name is none («Кузьмичу Остапу Яновичу»). The word
    // in the given name's slot is taken, and the stretch widened again.
    if (prev && !prev->init && patronymic_tok(toks[i0]) && !rs.empty() && !set(rs[0].name)
        && set(rs[0].patronymic) && !patronymic_tok(*prev) && !name_roles(prev->text).contains(NameRoles::Name)
        && adjacent(text, *prev, toks[i0])
        && in_one_column(*prev, toks[i0]) && given_name_slot(text, toks, static_cast<std::size_t>(i0 - 1)))
        return extend(text, prev->start, b, line);
    // A surname alone beside a woman's given name the dictionary knows only
    // as a common word, on either side («Рута Казлаускене», «Миры Мягких»,
    // «Казлаускене Рута»), no other name word beyond it.
    if (i0 == i1 && !toks[i0].init && !rs.empty() && !set(rs[0].patronymic) && surname_beside(toks[i0])
        && !(known(toks[i0].text) && name_roles(toks[i0].text).contains(NameRoles::Name)
            && !name_roles(toks[i0].text).contains(NameRoles::Surn))) {
        const auto beside = [&](const Tok* t, const Tok* beyond) {
            return t && !t->init && unmarked_given_name(t->text)
                && !(beyond && (beyond->init || beyond->cap()) && adjacent(text, *t, *beyond));
        };
        if (beside(prev, i0 > 1 ? &toks[i0 - 2] : nullptr) && adjacent(text, *prev, toks[i0])
            && in_one_column(*prev, toks[i0]) && unmarked_name_agrees(prev->text, toks[i0].text))
            return { prev->start, b };
        if (beside(nxt, i1 + 2 < n ? &toks[i1 + 2] : nullptr) && adjacent(text, toks[i1], *nxt)
            && in_one_column(toks[i1], *nxt) && unmarked_name_agrees(nxt->text, toks[i1].text))
            return { a, nxt->end };
        // A surname that is a common noun, met again before a given name in
        // the nominative, takes it: «Гончар Михаил», set off by
        // commas or closing the clause, no other name word beyond it.
        if (nxt && !nxt->init && adjacent(text, toks[i0], *nxt) && in_one_column(toks[i0], *nxt)
            && !(i1 + 2 < n && (toks[i1 + 2].init || toks[i1 + 2].cap()) && adjacent(text, *nxt, toks[i1 + 2]))
            && nxt->end < text.size() && util::one_of(text.at(nxt->end), u",;)") && known(toks[i0].text)
            && name_roles(toks[i0].text).contains(NameRoles::Surn) && given_name_in_nominative(nxt->text))
            return { a, nxt->end };
    }
    if (!rs.empty() && !set(rs[0].surname) && set(rs[0].name)) {
        // With a patronymic beside the given name, any word that may be a
        // surname is one; with a given name alone, only a marked surname.
        const bool full = set(rs[0].patronymic);
        // In capitals, a common word after a preposition is the noun of its
        // phrase («В ПОЛЬЗУ», «В ОТНОШЕНИИ»), and a verb's form or an
        // adjective after the name goes on the sentence («… ИВАНОВИЧУ
        // УДОВЛЕТВОРИТЬ»): neither is the surname.
        const auto phrase_noun = [&](const Tok& t) {
            static const QSet<QString> prepositions = word_set(u"В ВО С СО НА К КО О ОБ ОТ ДО ИЗ ЗА ПО У");
            if (i0 < 2 || !names_detail::all_upper(t.text) || toks[i0 - 2].init
                || !prepositions.contains(toks[i0 - 2].text) || !adjacent(text, toks[i0 - 2], t)
                || !common_word_in_capitals(t))
                return false;
            // An inanimate noun alone: an adjective there is a surname's form («К РЫЖИКОВОЙ ОЛЬГЕ …»),
            // and so is a town's name of a surname's shape («С ЛЫТКАРИНА ПАВЛА ПЕТРОВИЧА»).
            static const int noun = Grammemes::id_of("NOUN"), inan = Grammemes::id_of("inan"),
                             geox = Grammemes::id_of("Geox");
            const std::vector<Parse> readings = morph().parse(util::lower(t.text));
            const bool town = std::any_of(readings.begin(), readings.end(), [](const Parse& r) { return r.tag.has(geox); });
            return std::all_of(readings.begin(), readings.end(),
                       [](const Parse& r) { return r.tag.has(noun) && r.tag.has(inan); })
                && !(town && has_surname_shape(name_cased(t.text)));
        };
        const auto sentence_word = [](const Tok& t) {
            return names_detail::all_upper(t.text) && sentence_word_in_capitals(t) && !nominative_noun(t.text);
        };
        const auto fits = [full, &text, &rs](const Tok& t, const Tok* after = nullptr) {
            return full ? surname_slot(text, t) : surname_word(t) || surname_by_given_name(text, t, rs[0], after);
        };
        // Across a run of four blanks or more, a word that ends or begins
        // another given name and patronymic is that person's, in a column of
        // its own: «Иван Петрович      Татьяна Олеговна» names two persons.
        const auto column_before = [&] {
            return i0 >= 2 && !in_one_column(*prev, toks[i0]) && patronymic_tok(*prev) && !toks[i0 - 2].init
                && adjacent(text, toks[i0 - 2], *prev) && in_one_column(toks[i0 - 2], *prev)
                && name_roles(toks[i0 - 2].text).contains(NameRoles::Name);
        };
        const auto column_after = [&] {
            return i1 + 2 < n && !in_one_column(toks[i1], *nxt) && !nxt->init && patronymic_tok(toks[i1 + 2])
                && adjacent(text, *nxt, toks[i1 + 2]) && in_one_column(*nxt, toks[i1 + 2]);
        };
        // A noun opening the sentence that the person finder found to be
        // the surname here (confirmed_openings) is one again; so is one in
        // the name's oblique case.
        if (prev && !column_before()
            && (fits(*prev) || (full && line.lines && line.lines->noun_surname_at(text, prev->start))
                || (full && agreeing_noun_surname(text, *prev, rs[0].case_))
                || (!full && i0 == i1 && town_surname_before(text, *prev, toks[i0]))
                || particle_surname(text, *prev))
            && adjacent(text, *prev, toks[i0]) && !phrase_noun(*prev))
            return { prev->start, b };
        // An initial after the patronymic is the surname's already: the
        // word after it goes on the sentence («Вера Ивановна С. Далее …»).
        if (nxt && !(full && toks[i1].init) && fits(*nxt, &toks[i1]) && adjacent(text, toks[i1], *nxt)
            && !sentence_word(*nxt) && !column_after())
            return { a, nxt->end };
        // A single initial after them stands for the surname: «Валентина
        // Петровна С.».
        if (full && nxt && nxt->init && !seal_mark(text, *nxt) && adjacent(text, toks[i1], *nxt)
            && !(i1 + 2 < n && toks[i1 + 2].init && adjacent(text, *nxt, toks[i1 + 2], true)))
            return { a, nxt->end };
        return { a, b };
    }
    // Initials alone take the word that may be a surname on either side.
    const bool only_initials
        = std::all_of(toks.begin() + i0, toks.begin() + i1 + 1, [](const Tok& t) { return t.init; });
    if (only_initials) {
        const bool two = i1 > i0;
        const auto fits = [two, &text](const Tok& t) { return two ? surname_slot(text, t) : surname_beside(t); };
        if (prev && fits(*prev) && adjacent(text, *prev, toks[i0], true) && in_one_column(*prev, toks[i0])
            && !short_noun_out_of_place(text, *prev, i0 > 1 ? &toks[i0 - 2] : nullptr))
            return { prev->start, b };
        // «Г. НОВОСИБИРСКА» is the town word in capitals before a place, and
        // so is «Г.» after «В» before any word: «В Г. КОРОЛЁВЕ» names a town
        // whose name is also a surname.
        const bool town = !two && nxt
            && ((toks[i0].text == u"Г." && (is_place_word(nxt->text) || town_after_in(text, toks[i0].start)))
                || town_after_letter(toks[i0], *nxt,
                    i1 + 2 < n && adjacent(text, *nxt, toks[i1 + 2]) ? &toks[i1 + 2] : nullptr));
        // «Н. Новгород», «Г. Н. НОВГОРОД»: a city's first word cut to its letter.
        const bool cut_city = nxt && (!two || (i1 == i0 + 1 && toks[i0].text == u"Г.")) && is_place_word(nxt->text)
            && !has_surname_shape(nxt->text);
        if (nxt && !town && !cut_city && fits(*nxt) && adjacent(text, toks[i1], *nxt, true)
            && in_one_column(toks[i1], *nxt))
            return { a, nxt->end };
        return { a, b };
    }
    // The stretch holds one word, and nothing but it counts as inside.
    if (i0 == i1 && !toks[i0].init) {
        // A Latin surname takes the Latin initials after it.
        if (const qsizetype e = latin_with_initials(text, toks, static_cast<std::size_t>(i0)); e > 0)
            return { a, e };
        // Two initials without their dots closing the line or its cell, as a
        // till prints them: «ТИМОФЕЕВ А Ю».
        if (const qsizetype e = bare_initials_after(text, toks, static_cast<std::size_t>(i0)); e > 0)
            return { a, e };
        bool followed = false;
        for (qsizetype j = i1 + 1; j < n && toks[j].init && !seal_mark(text, toks[j]) && j - i1 <= 2
             && adjacent(text, toks[j - 1], toks[j], true);
             ++j) {
            b = toks[j].end;
            followed = true;
        }
        if (!followed)
            for (qsizetype j = i0 - 1;
                 j >= 0 && toks[j].init && i0 - j <= 2 && adjacent(text, toks[j], toks[j + 1], true); --j)
                a = toks[j].start;
    }
    return { a, b };
}

} // namespace names_detail

namespace {

// tokens_in(text, a, b), taken from the tokens of the line when [a, b)
// begins and ends with whole tokens of it, as a place found for a known value
// does: the reading from `a` to `b` then gives those same tokens.
// The tokens of [a, b): the line's own where they begin and end there, else
// read anew. With `names_only` those that can be no part of a name are left
// out, by the line's judgement of them where it is kept.
// The tokens of its line that [a, b) begins and ends with, in place; empty
// where it does not.
std::span<const Tok> line_tokens_of(const QString& text, qsizetype a, qsizetype b, names_detail::LineTokens& line)
{
    const std::vector<Tok>& lt = line.of(text, a);
    if (b > line.end)
        return {};
    const auto first
        = std::lower_bound(lt.begin(), lt.end(), a, [](const Tok& t, qsizetype at) { return t.start < at; });
    if (first == lt.end() || first->start != a)
        return {};
    const auto last = std::lower_bound(first, lt.end(), b, [](const Tok& t, qsizetype at) { return t.end < at; });
    if (last == lt.end() || last->end != b)
        return {};
    return { first, last + 1 };
}

std::vector<Tok> tokens_of(
    const QString& text, qsizetype a, qsizetype b, names_detail::LineTokens& line, bool names_only = false)
{
    if (const std::span<const Tok> own = line_tokens_of(text, a, b, line); !own.empty()) {
        if (!names_only)
            return std::vector<Tok>(own.begin(), own.end());
        std::vector<Tok> out;
        for (auto it = own.begin(); it != own.end(); ++it)
            if (line.no_name ? !(*line.no_name)[static_cast<std::size_t>(&*it - line.tokens().data())]
                             : !no_name_token(text, *it))
                out.push_back(*it);
        return out;
    }
    std::vector<Tok> out = tokens_in(text, a, b);
    if (names_only)
        drop_no_name_tokens(text, out);
    return out;
}

// The token `t` of its line reads as the adjective of the lower-case noun
// right after it («Северо-Осетинской таможни»).
bool adjective_before_noun(const QString& text, const Tok& t, names_detail::LineTokens& line)
{
    const std::vector<Tok>& lt = line.of(text, t.start);
    const auto at = std::lower_bound(
        lt.begin(), lt.end(), t.start, [](const Tok& x, qsizetype start) { return x.start < start; });
    return at != lt.end() && *at == t && at + 1 != lt.end() && !(at + 1)->init && adjacent(text, *at, *(at + 1))
        && agrees_with_next_noun(t.text, (at + 1)->text);
}

// Where the words inside a bracket that say a former surname follows end,
// the blanks, dash or colon after them too («(до брака — Хитрово)»,
// «(урождённая Козел)», «(ранее: Лещ)»); `p` where none opens at `p`.
qsizetype former_lead_end(const QString& text, qsizetype p)
{
    static const std::array<QStringView, 14> leads { u"до брака", u"до замужества", u"до регистрации брака",
        u"до смены фамилии", u"до перемены фамилии", u"до изменения фамилии", u"в девичестве", u"урождённая",
        u"урожденная", u"урождённой", u"урожденной", u"урождённый", u"урожденный", u"ранее" };
    for (const QStringView lead : leads) {
        if (QStringView(text).mid(p, lead.size()) != lead)
            continue;
        qsizetype q = p + lead.size();
        while (q < text.size() && q - p - lead.size() < 6 && util::one_of(text.at(q), u" \u00a0—–-:"))
            ++q;
        return q > p + lead.size() ? q : p;
    }
    return p;
}

// Whether a word after those words is the former surname they say: no
// role, nor a place's name that no surname is shaped like («(до брака —
// Москва)»; «Кашина» is both).
bool said_former_surname(const QString& word)
{
    return !is_role_word(word)
        && (!is_place_word(word) || has_surname_shape(word) || name_roles(word).contains(NameRoles::Surn));
}

// Whether a word stands right before a bracket whose words name the one
// inside it a former surname: a surname, whatever else it may read as
// («Оборина (до брака — Кашина)»).
bool surname_before_said_former(const QString& text, const Tok& t)
{
    if (t.init || !t.cap() || t.text.size() < 3 || t.text.at(0).unicode() < 0x400)
        return false;
    // The bracket first: most words have none after them.
    const auto former = former_surname_in_brackets(text, t.end);
    return former && text.at(former->first - 1) != u'(' && said_former_surname(name_cased(t.text));
}

// A capitalised Cyrillic word of three letters or more, no place's name,
// right after a role word on its line or inside a sentence: after a word in
// lower case or a comma (no table's cell opens so).
bool lone_surname_in_place(const QString& text, const Tok& t, names_detail::LineTokens& line)
{
    if (t.init || !t.cap() || t.text.size() < 3 || t.text.at(0).unicode() < 0x80 || names_detail::all_upper(t.text)
        || is_place_word(t.text) || is_role_word(t.text))
        return false;
    if (t.start > 0 && util::one_of(text.at(t.start - 1), u"«\"“„"))
        return false;
    const std::vector<Tok>& lt = line.of(text, t.start);
    const auto at = std::lower_bound(
        lt.begin(), lt.end(), t.start, [](const Tok& x, qsizetype start) { return x.start < start; });
    if (at != lt.end() && at != lt.begin() && *at == t && !(at - 1)->init && adjacent(text, *(at - 1), *at)
        && is_role_word((at - 1)->text))
        return true;
    qsizetype i = t.start;
    while (i > 0 && util::one_of(text.at(i - 1), u" \t\u00a0"))
        --i;
    // Or after a date, as a signature's line closes («Копию получил «06»
    // мая 2025 г.  Карасёв», «06.05.2025 Карасёв»): a year's four digits,
    // after a dot or with «г.» after them.
    const auto digits_at = [&text](qsizetype e) {
        return e >= 4 && text.at(e - 1).isDigit() && text.at(e - 2).isDigit() && text.at(e - 3).isDigit()
            && text.at(e - 4).isDigit() && (e == 4 || !text.at(e - 5).isDigit());
    };
    const bool after_date = i >= 7
        && ((text.at(i - 1) == u'.' && text.at(i - 2) == u'г' && text.at(i - 3) == u' ' && digits_at(i - 3))
            || (digits_at(i) && text.at(i - 5) == u'.'));
    return (i > 0 && (text.at(i - 1).isLower() || text.at(i - 1) == u',')) || (i < t.start && after_date)
        || short_adjective_surname(text, t.start, t.end);
}

// A party's or a participant's role in a case, by which a court names a
// person and never a defined term of a contract («представитель
// Застройщика», «сыну Москвичу» stay).
bool party_of_a_case(const QString& role)
{
    static const QSet<QString> roles = [] {
        QSet<QString> w;
        for (const char* r : { "истец", "истица", "ответчик", "ответчица", "соответчик", "соответчица", "заявитель",
                 "заявительница", "свидетель", "свидетельница", "потерпевший", "подсудимый", "обвиняемый",
                 "подозреваемый", "осуждённый", "осужденный", "взыскатель", "должник", "понятой", "апеллянт" })
            w.insert(QString::fromUtf8(r));
        return w;
    }();
    const QString lower = util::lower(role);
    if (roles.contains(lower))
        return true;
    const std::vector<Parse> readings = morph().parse(lower);
    return std::any_of(
        readings.begin(), readings.end(), [](const Parse& p) { return roles.contains(p.normal_form); });
}

// A word for a person by a deed or a trade made with a suffix of agents
// («Виновник», «Страхователь», «Перевозчик», «Оператор»): a defined term
// where it is capitalised, rarely a surname the dictionary leaves unmarked.
bool agent_noun(const QString& lower)
{
    static const std::array<QStringView, 11> suffixes { u"тель", u"щик", u"чик", u"ник", u"тор", u"ист", u"лец",
        u"вец", u"ант", u"ат", u"ер" };
    return std::any_of(suffixes.begin(), suffixes.end(), [&lower](QStringView s) { return lower.endsWith(s); });
}

// An agent's noun that a capital makes a defined term, not a surname. A
// trade's word in «-ник» no party's role is named by is a surname as often
// as a defined term: «Свидетель Мельник», «истцу Плотнику»; a word for one
// by a deed or a tie stays the term («Истец Виновник»).
bool agent_term(const QString& lower)
{
    static const QSet<QString> deeds = word_set(u"виновник сообщник пособник соучастник преступник мошенник "
                                                u"заложник посредник помощник противник родственник сотрудник");
    return agent_noun(lower) && !(lower.endsWith(u"ник") && !deeds.contains(lower) && !is_role_word(lower));
}

// A word for an animal or a trade in its nominative singular, no agent's
// term, place, body or name part, nor a word for anyone at all
// («Мужчина», «Человек»).
bool animate_surname_noun(const QString& word)
{
    static const QSet<QString> anyone = word_set(u"мужчина женщина человек мальчик девочка девушка парень юноша "
                                                 u"старик старушка ребенок ребёнок подросток");
    static const int noun = Grammemes::id_of("NOUN"), anim = Grammemes::id_of("anim"), sing = Grammemes::id_of("sing"),
                     nomn = Grammemes::id_of("nomn"), geox = Grammemes::id_of("Geox"), orgn = Grammemes::id_of("Orgn"),
                     abbr = Grammemes::id_of("Abbr"), name = Grammemes::id_of("Name"), patr = Grammemes::id_of("Patr");
    const QString lower = util::lower(word);
    const std::vector<Parse> readings = morph().parse(lower);
    return std::any_of(readings.begin(), readings.end(),
               [&](const Parse& p) {
                   return !p.predicted && p.tag.has(noun) && p.tag.has(anim) && p.tag.has(sing) && p.tag.has(nomn)
                       && p.normal_form == lower;
               })
        && std::none_of(readings.begin(), readings.end(), [&](const Parse& p) {
               return p.tag.has(geox) || p.tag.has(orgn) || p.tag.has(abbr) || p.tag.has(name) || p.tag.has(patr)
                   || agent_term(p.normal_form) || anyone.contains(p.normal_form);
           });
}

// A surname that is a word for an animal or a trade («Волк», «Сова»,
// «Кузнец») set beside a party's role as its apposition: the animate noun in
// the role's own case and number («с ответчика Волка», «свидетелю Сове»), or
// in its nominative after a woman's role, which a man's surname of that
// shape keeps for a woman («ответчице Волк»). A thing or a body's word
// («истец Банк»), a noun that hangs on the role in another case («Работник
// Виновника») and an agent's noun stay.
bool animate_apposition(const QString& role, const QString& word)
{
    if (!party_of_a_case(role))
        return false;
    static const int sing = Grammemes::id_of("sing"), femn = Grammemes::id_of("femn");
    static const std::array<int, 6> cases = [] {
        std::array<int, 6> ids {};
        for (std::size_t k = 0; k < ids.size(); ++k)
            ids[k] = Grammemes::id_of(CASES()[k].toStdString());
        return ids;
    }();
    const std::vector<Parse> roles = morph().parse(util::lower(role));
    std::vector<Parse> readings = morph().parse(util::lower(word));
    std::erase_if(readings, [](const Parse& p) { return agent_term(p.normal_form); });
    for (const Parse& r : roles)
        if (r.tag.has(sing))
            for (const int c : cases)
                if (r.tag.has(c) && animate_noun_in(readings, c, r.tag.has(femn)))
                    return true;
    return false;
}

// A surname that is a word for a thing («Зима», «Шило», «Ковш») set beside
// a party's role as its apposition, in the role's own case and number. A
// body is as often such a party, so a thing counts only after a role no
// body takes (a witness, the accused, a woman's role: «свидетелю Ковшу»,
// «ответчицы Калины»), in its nominative too after a woman's role or where
// it ends in «-о», which a surname keeps undeclined («ответчице Ковш»,
// «свидетеля Шило»); after a man's role of a civil case only a noun in «-а»
// or «-я» that names no body («ответчика Зимы», not «ответчика Фирмы»). Not
// in the accusative but a witness's, which an object shares.
bool thing_apposition(const QString& role, const QString& word)
{
    if (!party_of_a_case(role))
        return false;
    static const QSet<QString> persons_only = [] {
        QSet<QString> w;
        for (const char* r : { "истица", "ответчица", "соответчица", "заявительница", "свидетель", "свидетельница",
                 "подсудимый", "обвиняемый", "подозреваемый", "осуждённый", "осужденный", "понятой" })
            w.insert(QString::fromUtf8(r));
        return w;
    }();
    static const QSet<QString> bodies = [] {
        QSet<QString> w;
        for (const char* r : { "фирма", "школа", "больница", "поликлиника", "клиника", "аптека", "библиотека", "служба",
                 "палата", "прокуратура", "префектура", "биржа", "почта", "касса", "управа", "дума", "сторона",
                 "семья", "страна", "контора", "группа", "команда", "бригада", "артель", "редакция", "мэрия",
                 // Firms' and institutions' kinds, which a party is as often.
                 "гостиница", "газета", "фабрика", "ферма", "компания", "корпорация", "организация", "типография",
                 "пекарня", "столовая", "база", "станция", "лавка", "мастерская", "гимназия", "академия",
                 "лечебница", "парикмахерская", "администрация", "инспекция", "комиссия", "коллегия", "студия",
                 "лаборатория", "ассоциация", "федерация", "партия", "церковь", "епархия", "община" })
            w.insert(QString::fromUtf8(r));
        return w;
    }();
    static const int sing = Grammemes::id_of("sing"), femn = Grammemes::id_of("femn"), noun = Grammemes::id_of("NOUN"),
                     nomn = Grammemes::id_of("nomn"), orgn = Grammemes::id_of("Orgn"), abbr = Grammemes::id_of("Abbr"),
                     accs = Grammemes::id_of("accs");
    static const std::array<int, 6> cases = [] {
        std::array<int, 6> ids {};
        for (std::size_t k = 0; k < ids.size(); ++k)
            ids[k] = Grammemes::id_of(CASES()[k].toStdString());
        return ids;
    }();
    // A deed's or a paper's word is the object: «с ответчицы Работы по договору».
    if (thing_word_of_legal_text(word))
        return false;
    const QString lower = util::lower(word);
    const std::vector<Parse> roles = morph().parse(util::lower(role));
    std::vector<Parse> readings = morph().parse(lower);
    std::erase_if(readings, [](const Parse& p) { return agent_noun(p.normal_form); });
    const bool civil_man_role = std::none_of(roles.begin(), roles.end(), [](const Parse& r) {
        return persons_only.contains(r.normal_form) || r.tag.has(femn);
    });
    for (const Parse& r : roles) {
        if (!r.tag.has(sing))
            continue;
        const bool person = persons_only.contains(r.normal_form) || r.tag.has(femn);
        const bool nominative = person && (r.tag.has(femn) || lower.endsWith(u'о'));
        // An object shares the accusative with the role: «обязать ответчика
        // Квартиру освободить»; none is a witness's.
        const bool witness = r.normal_form.startsWith(u"свидетел") || r.normal_form == u"понятой";
        for (const int c : cases)
            if (r.tag.has(c) && (c != accs || witness) && std::any_of(readings.begin(), readings.end(), [&](const Parse& w) {
                    return w.tag.has(noun) && w.tag.has(sing) && !w.tag.has(orgn) && !w.tag.has(abbr)
                        && !bodies.contains(w.normal_form) && (w.tag.has(c) || (nominative && w.tag.has(nomn)))
                        && (!civil_man_role
                            || ((w.normal_form.endsWith(u'а') || w.normal_form.endsWith(u'я'))
                                && !w.normal_form.endsWith(u"ия")));
                }))
                return true;
    }
    return false;
}

// A surname of an adjective's plural form comes from an adjective of a
// quality or a place («Седых», «Луговских») or is one the dictionary lacks;
// a pronoun's or a number's plural and a neuter noun's are none («Других»,
// «Обоих», «Животных»).
bool adjective_plural_surname(const QString& word)
{
    if (word.size() < 5 || !(word.endsWith(u"ых") || word.endsWith(u"их")))
        return false;
    static const int qual = Grammemes::id_of("Qual"), surn = Grammemes::id_of("Surn"), geox = Grammemes::id_of("Geox"),
                     apro = Grammemes::id_of("Apro"), npro = Grammemes::id_of("NPRO"), numr = Grammemes::id_of("NUMR"),
                     anum = Grammemes::id_of("Anum"), noun = Grammemes::id_of("NOUN"), neut = Grammemes::id_of("neut");
    const std::vector<Parse> readings = morph().parse(util::lower(word));
    if (std::any_of(readings.begin(), readings.end(), [](const Parse& p) {
            return p.tag.has(apro) || p.tag.has(npro) || p.tag.has(numr) || p.tag.has(anum)
                || (!p.predicted && p.tag.has(noun) && p.tag.has(neut));
        }))
        return false;
    const bool known_word = std::any_of(readings.begin(), readings.end(), [](const Parse& p) { return !p.predicted; });
    return !known_word || std::any_of(readings.begin(), readings.end(), [](const Parse& p) {
        return !p.predicted && (p.tag.has(qual) || p.tag.has(surn) || p.tag.has(geox));
    });
}

// A word a letter greets its addressee with right before `t`, a comma
// perhaps between: «Здравствуй, Мира», «Дорогая Рута», «Привет, Милана».
bool greeted(const QString& text, const Tok& t)
{
    static const QSet<QString> greetings
        = word_set(u"здравствуй здравствуйте привет дорогая милая любимая уважаемая родная");
    qsizetype at = t.start;
    while (at > 0 && t.start - at < 3 && (text.at(at - 1) == u' ' || text.at(at - 1) == u','))
        --at;
    if (at == t.start || at < 4)
        return false;
    const WordBefore w = word_before(text, at);
    return w.size >= 5 && text.at(w.at + w.size) == text.at(at) && greetings.contains(w.word());
}

// Whether `full` is a given name in its nominative the dictionary knows.
bool known_given_name(const QString& full)
{
    static const int name = Grammemes::id_of("Name"), nomn = Grammemes::id_of("nomn"), sing = Grammemes::id_of("sing");
    const std::vector<Parse> readings = morph().parse(full);
    return std::any_of(readings.begin(), readings.end(), [&](const Parse& p) {
        return !p.predicted && p.tag.has(name) && p.tag.has(nomn) && p.tag.has(sing) && p.word == p.normal_form;
    });
}

// Whether a word is a homely form of a given name the dictionary knows, made
// with a suffix of such forms on its stem: «Катюха» (Катя), «Гришка»
// (Гриша), «Толян» (Толя).
bool homely_given_name(const QString& word)
{
    // Such forms are made on short stems: longer words («Республика») are
    // turned away before any reading.
    if (word.size() < 5 || word.size() > 8 || !(word.endsWith(u'а') || word.endsWith(u'н')))
        return false;
    static const std::array<QStringView, 5> suffixes { u"юха", u"уха", u"ька", u"ка", u"ян" };
    for (const QStringView suffix : suffixes) {
        if (!word.endsWith(suffix) || word.size() - suffix.size() < 3 || word.size() - suffix.size() > 5)
            continue;
        const QString stem = util::lower(word.left(word.size() - suffix.size()));
        return known_given_name(stem + u'я') || known_given_name(stem + u'а');
    }
    return false;
}

// Whether a word is a fond form of a given name the dictionary knows, in
// any case, on the name whole or its stem: «Тимурчика» (Тимур), «Сашенька»
// (Саша), «Анечке» (Аня). No common word is made so: it names the person
// even opening a sentence.
bool fond_given_name(const QString& word)
{
    // Read only where a suffix stands in the word's small letters: most
    // capitalised words are turned away without a reading.
    if (word.size() < 6 || word.size() > 10
        || !(word.contains(u"чик") || word.contains(u"ечк") || word.contains(u"еньк") || word.contains(u"очк")
            || word.contains(u"юшк") || word.contains(u"ушк")))
        return false;
    // The fond suffixes with their case endings: «-чик», «-чика», «-ечка»,
    // «-енькой». A name of a consonant keeps its letters before «-чик»; one
    // in «-я» or «-а» loses its vowel before the others.
    struct Fond {
        QStringView suffix;
        bool whole; // made on the name whole, not its stem
        bool common_too; // some common words are made so («Галочка», «Бабушка»)
        std::array<QStringView, 5> endings;
    };
    static constexpr std::array<QStringView, 5> feminine { u"а", u"и", u"е", u"у", u"ой" };
    static const std::array<Fond, 6> fond { Fond { u"чик", true, false, { u"", u"а", u"у", u"ом", u"е" } },
        Fond { u"ечк", false, false, feminine }, Fond { u"еньк", false, false, feminine },
        Fond { u"очк", false, true, feminine }, Fond { u"юшк", false, true, feminine },
        Fond { u"ушк", false, true, feminine } };
    const QString lower = util::lower(word);
    // The dictionary's reading of a common word the suffix makes.
    const auto common_word = [&lower] {
        static const int name = Grammemes::id_of("Name");
        const std::vector<Parse> readings = morph().parse(lower);
        return std::any_of(
            readings.begin(), readings.end(), [](const Parse& p) { return !p.predicted && !p.tag.has(name); });
    };
    for (const Fond& f : fond)
        for (const QStringView ending : f.endings) {
            if (!lower.endsWith(ending))
                continue;
            const QStringView body = QStringView(lower).left(lower.size() - ending.size());
            const qsizetype stem_size = body.size() - f.suffix.size();
            if (!body.endsWith(f.suffix) || stem_size < 2 || stem_size > 6)
                continue;
            const QString stem = body.left(stem_size).toString();
            if (f.whole ? known_given_name(stem) : (known_given_name(stem + u'я') || known_given_name(stem + u'а')))
                return !f.common_too || !common_word();
        }
    return false;
}

// A given name's vocative the dictionary knows, a common word's reading
// beside it perhaps, before a comma and a bidding: «Свет, перезвони», «Люд,
// позвони». A word before another comma is one of a list («Лен, хлопок»).
bool called_by_name(const QString& text, const std::vector<Tok>& toks, std::size_t i)
{
    const Tok& t = toks[i];
    if (t.init || !t.cap() || t.text.size() < 3 || t.text.size() > 10 || t.end + 2 >= text.size()
        || text.at(t.end) != u',' || i + 1 >= toks.size() || names_detail::all_upper(t.text))
        return false;
    const Tok& next = toks[i + 1];
    if (next.init || next.cap() || next.start != t.end + 2 || text.at(t.end + 1) != u' ' || next.text.size() < 3)
        return false;
    static const int name = Grammemes::id_of("Name"), voct = Grammemes::id_of("voct"), impr = Grammemes::id_of("impr");
    const std::vector<Parse> verbs = morph().parse(next.text);
    if (std::none_of(verbs.begin(), verbs.end(), [](const Parse& p) { return !p.predicted && p.tag.has(impr); }))
        return false;
    const std::vector<Parse> readings = morph().parse(util::lower(t.text));
    return std::any_of(readings.begin(), readings.end(),
        [](const Parse& p) { return !p.predicted && p.tag.has(name) && p.tag.has(voct); });
}

// A noun in the singular's nominative the dictionary knows as it stands:
// «Бор», «Мак».
bool thing_noun(const QString& lower)
{
    static const int noun = Grammemes::id_of("NOUN"), sing = Grammemes::id_of("sing"), nomn = Grammemes::id_of("nomn");
    const std::vector<Parse> readings = morph().parse(lower);
    return std::any_of(readings.begin(), readings.end(), [&](const Parse& p) {
        return !p.predicted && p.tag.has(noun) && p.tag.has(sing) && p.tag.has(nomn) && p.normal_form == lower;
    });
}

// Whether a verb ends its clause with no subject after it: a stop, a comma
// or a colon right after it, or «что» opening what was told.
bool told_alone(const QString& text, const std::vector<Tok>& toks, std::size_t v)
{
    const qsizetype end = toks[v].end;
    if (end < text.size() && util::one_of(text.at(end), u",.:;"))
        return true;
    return v + 1 < toks.size() && toks[v + 1].text == u"что";
}

// Whether a word for an animal or a trade opening a sentence is a surname by
// the verb after it: a past form in the feminine after a masculine noun, or
// a party's verb of its stand in a case. Words for trades a woman holds
// under the masculine noun («Психолог пояснила», «Повар ушла») stay the noun.
// A short word for a thing is a surname too before a feminine verb of
// telling with nothing after it to be its subject («Бор пояснила, что …»),
// where a thing's word is the object («Факт подтвердила свидетельница»).
bool subject_of_its_verb(const QString& word, const QString& verb, bool told_alone)
{
    if (verb.size() < 4 || verb.size() > 16 || word.size() < 3 || !verb.contains(u'л'))
        return false;
    const bool feminine = verb.endsWith(u"ла") || verb.endsWith(u"лась");
    static const QSet<QString> stands = word_set(u"согласился согласилась признал признала оспорил оспорила "
                                                 u"возражал возражала обжаловал обжаловала ходатайствовал "
                                                 u"ходатайствовала");
    if (!feminine && !((verb.endsWith(u'л') || verb.endsWith(u"ся")) && stands.contains(verb)))
        return false;
    const QString lower = util::lower(word);
    static const std::array<QStringView, 9> trades { u"лог", u"гог", u"граф", u"ург", u"евт", u"пед", u"нт", u"ар",
        u"яр" };
    if (is_role_word(lower) || agent_term(lower)
        || std::any_of(trades.begin(), trades.end(), [&lower](QStringView s) { return lower.endsWith(s); })
        || !(animate_surname_noun(word)
            || (feminine && told_alone && word.size() <= 6 && is_telling_verb(verb) && thing_noun(lower))))
        return false;
    if (!feminine)
        return true;
    static const int masc = Grammemes::id_of("masc"), verb_tag = Grammemes::id_of("VERB"),
                     femn = Grammemes::id_of("femn"), past = Grammemes::id_of("past");
    const std::vector<Parse> nouns = morph().parse(lower);
    const std::vector<Parse> verbs = morph().parse(verb);
    return std::all_of(nouns.begin(), nouns.end(), [](const Parse& p) { return p.tag.has(masc); }) && !verbs.empty()
        && std::all_of(verbs.begin(), verbs.end(),
            [](const Parse& p) { return !p.predicted && p.tag.has(verb_tag) && p.tag.has(femn) && p.tag.has(past); });
}

// A surname no mark or shape tells from a common word, an adjective's
// plural («Седых», «Долгих») or a Korean one («Пак», «Хван»), alone beside a
// verb's form or after a preposition that a person follows, is the actor's
// or the object's: «Удар нанёс Пак», «Иск к Седых удовлетворить», «Затем
// Хван ушёл». An adjective before the word it agrees with stays one
// («составил Особых отметок»); a name's other words go to other finders.
bool lone_surname_beside_verb(const QString& text, const std::vector<Tok>& toks, std::size_t i)
{
    const Tok& t = toks[i];
    if (t.init || !t.cap() || t.text.size() < 3 || t.text.size() > 16 || t.text.at(0).unicode() < 0x400)
        return false;
    // A word in small letters (or a one-letter preposition) must end right
    // before it or open right after it, a verb's or a preposition's: most
    // capitalised words are turned away by a few characters.
    const Tok* next = i + 1 < toks.size() && adjacent(text, t, toks[i + 1]) ? &toks[i + 1] : nullptr;
    qsizetype q = t.start;
    while (q > 0 && t.start - q < 6 && util::one_of(text.at(q - 1), u" \t\u00a0\n\r"))
        --q;
    const bool small_before = q < t.start && q > 0
        && (text.at(q - 1).isLower() || (text.at(q - 1).isUpper() && (q == 1 || !text.at(q - 2).isLetter())));
    if (!small_before && !(next && !next->init && !next->cap()))
        return false;
    // A word for an animal or a trade with its capital inside a sentence,
    // right before a verb of telling, is the teller's surname: «Допрошенный
    // Бондарь пояснил», «В суде Кузнец показал». A sentence that opens with
    // it may tell of the trade («Кузнец показал, как …»).
    if (next && !next->init && !next->cap() && is_telling_verb(next->text) && !opens_sentence(text, t.start)
        && !names_detail::all_upper(t.text) && !(t.start > 0 && util::one_of(text.at(t.start - 1), u"«\"“„-"))
        && !(t.end < text.size() && text.at(t.end) == u'-') && !is_role_word(t.text) && animate_surname_noun(t.text))
        return true;
    // Even opening its sentence the word is the surname before a feminine
    // verb a masculine noun cannot govern («Сокол ушла», a woman of that
    // name) or a verb of a party's stand in a case («Бондарь согласился с
    // иском»), which tell of no trade and no animal.
    if (next && !next->init && !next->cap() && !names_detail::all_upper(t.text)
        && !(t.start > 0 && util::one_of(text.at(t.start - 1), u"«\"“„-"))
        && !(t.end < text.size() && text.at(t.end) == u'-')
        && subject_of_its_verb(t.text, next->text, told_alone(text, toks, i + 1)))
        return true;
    // Inside a sentence a homely form of a given name is the person's,
    // whatever else the dictionary reads in it: «что Гришка заберёт», «Если
    // Катюха не придёт»; a fond one anywhere: «Тимурчик заболел».
    if (t.text.size() >= 5 && t.text.size() <= 10 && !names_detail::all_upper(t.text)
        && !(t.start > 0 && util::one_of(text.at(t.start - 1), u"«\"“„-"))
        && !(t.end < text.size() && text.at(t.end) == u'-')
        && ((!opens_sentence(text, t.start) && homely_given_name(t.text)) || fond_given_name(t.text))
        && !is_place_word(t.text))
        return true;
    const bool plural = t.text.size() >= 5 && (t.text.endsWith(u"ых") || t.text.endsWith(u"их"));
    // A woman's given name the dictionary knows only as a common word goes
    // so beside a verb alone: «Передай Мире, что …», «Затем Рута ушла».
    const bool unmarked = !plural && unmarked_given_name(t.text);
    if (!plural && !unmarked && !is_east_asian_surname(t.text))
        return false;
    if (names_detail::all_upper(t.text) || (t.start > 0 && util::one_of(text.at(t.start - 1), u"«\"“„-"))
        || (t.end < text.size() && text.at(t.end) == u'-'))
        return false;
    if (!plural && name_roles(t.text).contains(NameRoles::Name))
        return false;
    if (plural && !adjective_plural_surname(t.text))
        return false;
    // A pronoun written with a capital in a letter is none: «Напишите Нам».
    if (!plural && !unmarked) {
        static const int npro = Grammemes::id_of("NPRO");
        const std::vector<Parse> readings = morph().parse(util::lower(t.text));
        if (std::any_of(readings.begin(), readings.end(), [](const Parse& p) { return !p.predicted && p.tag.has(npro); }))
            return false;
    }
    if (next && (next->init || next->cap()))
        return false;
    if (plural && next && next->text.size() >= 4
        && (agrees_with_next_noun(t.text, next->text) || agrees_with_next_adjective(t.text, next->text)))
        return false;
    static const int verb_tag = Grammemes::id_of("VERB");
    const auto verb = [](const QString& word) {
        const std::vector<Parse> readings = morph().parse(util::lower(word));
        return !readings.empty()
            && std::all_of(readings.begin(), readings.end(), [](const Parse& p) { return p.tag.has(verb_tag); });
    };
    static const QSet<QString> persons_prepositions = word_set(u"к ко у от с со для при против без отношении слов");
    // The word before opening the sentence may have its capital: «Нанёс Югай
    // два удара», «К Седых …».
    // The line may break between them: «Удар нанёс⏎Пак».
    if (const WordBefore w = word_before_wrap(text, t.start); w.size > 0 && text.at(w.at + w.size).isSpace()) {
        const QChar first = text.at(w.at);
        if ((first.isLower() || ((w.size == 1 || text.at(w.at + 1).isLower()) && opens_sentence(text, w.at)))
            && ((!unmarked && persons_prepositions.contains(w.word())) || verb(w.word())))
            return true;
        // After «и» and another given name: «Привет от Олега и Миры».
        if (unmarked && w.size == 1 && w.lower[0] == u'и' && i >= 2 && toks[i - 1].text == u"и"
            && !toks[i - 2].init && toks[i - 2].cap() && adjacent(text, toks[i - 2], toks[i - 1])
            && name_roles(toks[i - 2].text).contains(NameRoles::Name))
            return true;
    }
    if (!next)
        return false;
    // Opening its sentence, a woman's name so known is the person's before a
    // verb of her telling alone, which no flower or virtue does: «Милана
    // пояснила, что …», «Роза показала»; «Надежда умирает последней» stays.
    if (opens_sentence(text, t.start))
        return unmarked && next->text.endsWith(u"ла") && is_telling_verb(next->text);
    return verb(next->text);
}

// A surname alone right after a role word on its line, blanks alone between
// («ответчик Петров», «свидетелю Сидоровой», «подсудимый ПЕТРОВ»): a word
// marked a surname, one of a surname's shape or an adjective («Черных»,
// «Толстого»). No capitalised word or initial after it (the finders of
// fuller names take those), no quoted name, role word or make of cars, no
// place unless it is marked a surname too, no adjective of the noun or
// adjective after it («истцу Государственному учреждению», «ответчика
// Московской области»).
bool surname_after_role(const QString& text, const std::vector<Tok>& toks, std::size_t i)
{
    const Tok& t = toks[i];
    if (i == 0 || t.init || !t.cap() || t.text.size() < 3 || t.text.at(0).unicode() < 0x400)
        return false;
    const Tok& role = toks[i - 1];
    // A title of address names nobody but a person: any word after it is
    // the surname («г-н Гвоздь», «г-жа Шило»).
    static const QSet<QString> titles = word_set(u"г-н г-на г-ну г-ном г-не г-жа г-жи г-же г-жу г-жой гр-н гр-ка "
                                                 u"господин госпожа господина госпожи господину госпоже господином "
                                                 u"госпожой");
    // «гр.» is a citizen's title cut to its letters, the dot between: «гр. Рыжикова».
    const bool cut_title = !role.init && role.text.size() == 2 && util::lower(role.text) == u"гр"
        && role.end + 1 < t.start && t.start - role.end <= 3 && text.at(role.end) == u'.'
        && std::all_of(text.begin() + role.end + 1, text.begin() + t.start,
            [](QChar c) { return c == u' ' || c == u'\u00a0'; });
    // Every title opens with «г»: other words are not lowered to be sought.
    const bool title = cut_title
        || (!role.init && !role.text.isEmpty() && (role.text.at(0) == u'г' || role.text.at(0) == u'Г')
            && titles.contains(util::lower(role.text)));
    // A state's name follows a citizenship word, and a name after it.
    if (role.init || !(cut_title || adjacent(text, role, t)) || (!title && !is_role_word(role.text))
        || is_citizenship_word(role.text))
        return false;
    // In a sentence set in capitals every word is capitalised: a common
    // word there that no name part reads as goes on the sentence («ИСТЕЦ
    // ЛАРИОНОВ ИСК ПОДДЕРЖАЛ»).
    // A one-letter preposition before a word is no initial: «ИСТЕЦ ИВАНОВ В
    // СУДЕБНОЕ ЗАСЕДАНИЕ НЕ ЯВИЛСЯ».
    const auto sentence_word_in_capitals = [&](std::size_t k) {
        const Tok& next = toks[k];
        if (next.init || !names_detail::all_upper(t.text) || !names_detail::all_upper(next.text))
            return false;
        if (next.text.size() == 1)
            return util::one_of(next.text.at(0), u"ВСКУО") && k + 1 < toks.size() && toks[k + 1].text.size() >= 2
                && !toks[k + 1].init && adjacent(text, next, toks[k + 1]);
        return name_roles(name_cased(next.text)).empty() && known(next.text);
    };
    if (i + 1 < toks.size() && (toks[i + 1].cap() || toks[i + 1].init) && adjacent(text, t, toks[i + 1], true)
        && !sentence_word_in_capitals(i + 1))
        return false;
    if (t.start > 0 && util::one_of(text.at(t.start - 1), u"«\"“„"))
        return false;
    if (t.end < text.size() && text.at(t.end) == u'-')
        return false;
    // A dot after it is an abbreviation's unless it ends the sentence: the
    // text's or the line's end, or a capital after a blank («адвокат
    // Соколова-Разумник.», «врач Когай. Диагноз …»).
    if (t.end < text.size() && text.at(t.end) == u'.') {
        qsizetype n = t.end + 1;
        while (n < text.size() && n - t.end < 4 && util::one_of(text.at(n), u" \t\u00a0"))
            ++n;
        if (n < text.size() && text.at(n) != u'\n' && text.at(n) != u'\r' && !(n > t.end + 1 && text.at(n).isUpper()))
            return false;
    }
    // At its line's or its cell's end it may open a name or a body's name
    // carried to the next line («гражданин Киргизской⏎Республики»): the
    // finders of those take it. A line going on in small letters carries
    // no name on, unless its first word is the noun or adjective the word
    // agrees with («гражданин Киргизской⏎республики»): «Свидетель Белый⏎
    // пояснил» is the surname alone, as on one line.
    qsizetype e = t.end;
    while (e < text.size() && e < t.end + 8 && util::one_of(text.at(e), u" \t\u00a0"))
        ++e;
    // Nor does the next line when it opens with another party's role, as
    // a block of signatures sets them («Истец⇥⇥Лаврова⏎Ответчик⇥⇥Седых»), or
    // when only blanks are left.
    const auto role_or_nothing_below = [&] {
        qsizetype b = e;
        while (b < text.size() && b - e < 48 && util::one_of(text.at(b), u" \t\u00a0\r\n"))
            ++b;
        if (b == text.size())
            return 2;
        qsizetype w = b;
        while (w < text.size() && w - b <= 20 && text.at(w).isLetter())
            ++w;
        return w - b >= 3 && w - b <= 20 && text.at(b).isUpper() && is_role_word(text.mid(b, w - b)) ? 1 : 0;
    };
    int below = 0;
    if (e < text.size() && (text.at(e) == u'\n' || text.at(e) == u'\r')) {
        const QString next = small_word_after_break(text, t.end);
        if (!next.isEmpty() && (next.size() < 2 || agrees_with_next(t.text, next)))
            return false;
        if (next.isEmpty() && (below = role_or_nothing_below()) == 0)
            return false;
    }
    // There, and at the text's end, a word the dictionary marks a surname,
    // or a double one, is the surname: «… Адвокат Лаврова-Кисель». A cut
    // phrase may end there too («Ответчик Государственному»): no other word
    // counts.
    if (e == text.size() || below != 0) {
        const QString word = name_cased(t.text);
        // In capitals after a role word in small letters, a word the
        // dictionary lacks of a surname's shape too: «Ответчик ЗИМОГОРОВ».
        const bool capitals_shaped = names_detail::all_upper(t.text) && !names_detail::all_upper(role.text)
            && has_surname_shape(word) && !known(word) && !is_place_word(word);
        if (!name_roles(word).contains(NameRoles::Surn) && !double_surname(word) && !is_east_asian_surname(word)
            && !capitals_shaped)
            return false;
    } else if (text.at(e) == u'|') {
        return false;
    }
    if (is_role_word(t.text) || is_car_make(t.text))
        return false;
    // A region's adjective before its unit, written short too: «адвокатов
    // Челябинской обл.», «адвокатов Пермского края».
    static const QSet<QString> units = word_set(u"обл области областью края краю крае округа округу округе р-на");
    if (i + 1 < toks.size() && adjacent(text, t, toks[i + 1]) && units.contains(toks[i + 1].text))
        return false;
    if (title && !names_detail::all_upper(t.text))
        return name_roles(t.text).contains(NameRoles::Surn) || !is_place_word(t.text);
    // A short word after it is a pronoun or a preposition, which agrees with nothing.
    if (i + 1 < toks.size() && !toks[i + 1].init && toks[i + 1].text.size() >= 4 && adjacent(text, t, toks[i + 1])
        && (agrees_with_next_noun(t.text, toks[i + 1].text) || agrees_with_next_adjective(t.text, toks[i + 1].text)))
        return false;
    if (names_detail::all_upper(t.text)) {
        // A heading in capitals may be a body's: its words stay. A word of
        // three letters is a surname by its mark alone, no abbreviation's
        // («Ответчик КАЦ», not «Ответчик ООО»).
        const QString word = name_cased(t.text);
        // Where the party's role is in capitals too, only a surname by its
        // mark, or one of a surname's shape the dictionary lacks or knows as
        // an animate noun's plural genitive alone (a bird's, a trade's: «ИСТЕЦ
        // ЛАРИОНОВ ИСК ПОДДЕРЖАЛ», «ЗАЯВИТЕЛЬ ЩЕГЛОВ ПРОСИТ»).
        if (names_detail::all_upper(role.text)) {
            const auto plural_genitive = [&word] {
                static const int noun = Grammemes::id_of("NOUN"), plur = Grammemes::id_of("plur"),
                                 gent = Grammemes::id_of("gent"), accs = Grammemes::id_of("accs"),
                                 anim = Grammemes::id_of("anim");
                const std::vector<Parse> readings = morph().parse(util::lower(word));
                return !readings.empty() && std::all_of(readings.begin(), readings.end(), [](const Parse& p) {
                    return p.tag.has(noun) && p.tag.has(anim) && p.tag.has(plur) && (p.tag.has(gent) || p.tag.has(accs));
                });
            };
            return t.text.size() >= 4 && party_of_a_case(role.text) && !is_place_word(word)
                && (name_roles(word).contains(NameRoles::Surn)
                    || (has_surname_shape(word) && (!known(word) || plural_genitive())));
        }
        if (t.text.size() < 3)
            return false;
        if (t.text.size() == 3) {
            static const int abbr = Grammemes::id_of("Abbr"), orgn = Grammemes::id_of("Orgn");
            const std::vector<Parse> readings = morph().parse(util::lower(t.text));
            return name_roles(word).contains(NameRoles::Surn)
                && std::none_of(readings.begin(), readings.end(),
                    [](const Parse& p) { return p.tag.has(abbr) || p.tag.has(orgn); });
        }
        return name_roles(word).contains(NameRoles::Surn) || (has_surname_shape(word) && !is_place_word(word))
            || animate_apposition(role.text, word) || thing_apposition(role.text, word);
    }
    // A town a surname's name shares is the person's after a role word
    // («ответчика Жуковского», «взыскателя Пестова», a surname's shape
    // though no surname's mark); any other place is a place.
    // An Azerbaijani surname in «-заде» has a surname's shape whatever the
    // dictionary guesses of it: «истец Гусейн-заде».
    const bool zade = t.text.size() >= 7 && QStringView(t.text).right(4).compare(u"заде", Qt::CaseInsensitive) == 0;
    if (name_roles(t.text).contains(NameRoles::Surn) || is_east_asian_surname(t.text) || double_surname(t.text)
        || (zade && has_surname_shape(t.text)))
        return true;
    // A place's adjective told of as a person is the surname: «Свидетель
    // Красная пояснила».
    if (is_place_word(t.text))
        return has_surname_shape(t.text)
            || (i + 1 < toks.size() && !toks[i + 1].init && !toks[i + 1].cap() && adjacent(text, t, toks[i + 1])
                && is_telling_verb(toks[i + 1].text));
    // The dictionary lacks many a surname no case changes: «Сенько»,
    // «Головко», «Хитрово».
    if (!known(t.text))
        return has_surname_shape(t.text) || (t.text.size() >= 5 && (t.text.endsWith(u"ко") || t.text.endsWith(u"ово")));
    // Of the common words, an adjective («Черных», «Толстого») or a word of
    // a surname's shape that is no noun; a noun capitalised after a role
    // word is as often a term the text defines («участка Виновника») or a
    // thing («сыну Ноутбук»).
    const std::vector<Parse> readings = morph().parse(util::lower(t.text));
    const auto has = [&readings](const char* grammeme) {
        return std::any_of(readings.begin(), readings.end(), [grammeme](const Parse& p) { return p.tag.has(grammeme); });
    };
    // A noun's plural genitive of a surname's shape alone («Рябин», «Калин»)
    // is no noun a role word is followed by.
    const bool plural_genitive = std::all_of(readings.begin(), readings.end(),
        [](const Parse& p) { return p.tag.has("NOUN") && p.tag.has("plur") && p.tag.has("gent"); });
    return has("ADJF") || (has_surname_shape(t.text) && (!has("NOUN") || plural_genitive))
        || animate_apposition(role.text, t.text) || thing_apposition(role.text, t.text);
}

// Where one or two Latin initials right before a Latin surname at `at`
// begin («S.L. Martynenko», «T. I. Vedernikova»), not before `floor`; `at`
// itself when none stand there.
qsizetype latin_initials_before(const QString& text, qsizetype at, qsizetype floor)
{
    qsizetype begin = at;
    qsizetype p = at;
    // The dot at `d` closes another Latin initial: «S.L.Martynenko».
    const auto initial_dot = [&text, floor](qsizetype d) {
        return text.at(d) == u'.' && d - 1 >= floor && text.at(d - 1).isUpper() && text.at(d - 1).unicode() < 0x80
            && (d - 2 < 0 || !text.at(d - 2).isLetterOrNumber());
    };
    for (int k = 0; k < 2; ++k) {
        qsizetype q = p;
        while (q > floor && q > p - 2 && (text.at(q - 1) == u' ' || text.at(q - 1) == u'\u00a0'))
            --q;
        // The last initial may be glued to the surname («J.Berzins»), not
        // after a dot or a mark of an address («www.A.Com», «@B.Net»).
        if (q - 2 < floor || text.at(q - 1) != u'.' || !text.at(q - 2).isUpper() || text.at(q - 2).unicode() >= 0x80
            || (q - 3 >= 0
                && (text.at(q - 3).isLetterOrNumber()
                    || (q == p && util::one_of(text.at(q - 3), u"./@_\\") && !initial_dot(q - 3)))))
            break;
        begin = p = q - 2;
    }
    return begin;
}

} // namespace

std::vector<OffsetPair> refine_person_span(const QString& text, qsizetype start, qsizetype end)
{
    names_detail::LineTokens line;
    return names_detail::refine_person_span(text, start, end, line);
}

std::vector<OffsetPair> names_detail::refine_person_span(
    const QString& text, qsizetype start, qsizetype end, LineTokens& line)
{
    end = std::min(end, text.size());
    std::vector<OffsetPair> out;
    qsizetype pos = start;
    while (pos < end) {
        // The next piece: a line's stretch, or its break (\n or \r\n).
        // Sought within the stretch only: a line may run far past it.
        qsizetype lf = QStringView(text).mid(pos, end - pos).indexOf(QLatin1Char('\n'));
        lf = lf < 0 ? end : pos + lf;
        qsizetype piece_end = lf;
        if (lf < end && lf > pos && text.at(lf - 1) == QLatin1Char('\r'))
            --piece_end; // the \r belongs to the break
        const qsizetype a = pos;
        pos = lf < end ? lf + 1 : end;
        if (piece_end <= a)
            continue;
        std::vector<Tok> piece_toks = tokens_of(text, a, piece_end, line, true);
        // Each group is read, and cut, where the split left it: no copy of its tokens.
        for (auto& group : names_detail::split_groups(piece_toks)) {
            // «Г. САРАТОВ»: the town word «г.» in capitals before a place.
            if (group.size() >= 2 && group[0].text == QStringLiteral("Г.") && !group[1].init
                && (is_place_word(group[1].text) || town_after_in(text, group[0].start)))
                continue;
            if (group.size() >= 2 && group[0].init && group[0].text.size() == 2
                && util::one_of(group[0].text.at(0), u"ГСДПХ") && !group[1].init) {
                const std::vector<Tok>& lt = line.of(text, group[1].start);
                const auto next = std::upper_bound(lt.begin(), lt.end(), group[1].start,
                    [](qsizetype start, const Tok& t) { return start < t.start; });
                if (town_after_letter(group[0], group[1],
                        next != lt.end() && names_detail::adjacent(text, group[1], *next) ? &*next : nullptr))
                    continue;
            }
            // Nor does a body's heading end in a name: «… ПРИСТАВОВ Г. САМАРЫ».
            for (std::size_t k = 0; k + 1 < group.size(); ++k) {
                // Only an initial «Г.» can be the town's word: the line is read for no other.
                if (!group[k + 1].init || group[k + 1].text.at(0) != u'Г')
                    continue;
                const std::vector<Tok>& lt = line.of(text, group[k + 1].start);
                const auto next = std::upper_bound(lt.begin(), lt.end(), group[k + 1].start,
                    [](qsizetype start, const Tok& t) { return start < t.start; });
                if (plural_before_town(group[k], group[k + 1], next == lt.end() ? nullptr : &*next)) {
                    group = group.first(k);
                    break;
                }
            }
            if (group.empty())
                continue;
            // A short word cut by a dot before a word in small letters is a
            // label's abbreviation: «Юр. адрес», «Факт. адрес», «Почт. адрес».
            if (group.size() == 1 && !group[0].init) {
                qsizetype e = group[0].start;
                while (e < text.size() && e - group[0].start <= 5 && text.at(e).isLetter())
                    ++e;
                qsizetype p = e + 1;
                while (p < text.size() && p - e < 4 && (text.at(p) == u' ' || text.at(p) == u'\u00a0'))
                    ++p;
                if (e - group[0].start <= 5 && e < text.size() && text.at(e) == u'.' && p > e + 1
                    && p < text.size() && text.at(p).isLower())
                    continue;
            }
            std::vector<Tok> keep;
            keep.reserve(group.size());
            // «ИНН» is also a form of «Инна».
            for (const Tok& t : group)
                if (names_detail::is_name_tok(t) && !requisite_label_at(text, t))
                    keep.push_back(t);
            if (keep.empty())
                for (const Tok& t : group)
                    if (!t.init && t.cap() && t.text.size() >= 2 && !known(t.text) && !is_role_word(t.text)
                        && !requisite_label_at(text, t))
                        keep.push_back(t);
            // A lone word that may be a surname: a surname of the case
            // dictionary met again alone («написанной Рыжих»), or a person
            // the recogniser found in one word; any other capitalised word
            // right after a role word («Ответчику Зиме») or inside a
            // sentence, which a common noun opening one is not («Зима
            // выдалась холодной»).
            // So is a word before a former surname in brackets that its words
            // name so: «Оборина (до брака — Кашина)».
            if (keep.empty() && group.size() == 1 && !requisite_label_at(text, group[0])
                && (surname_beside(group[0]) || lone_surname_in_place(text, group[0], line)
                    || surname_before_said_former(text, group[0])))
                keep.push_back(group[0]);
            if (keep.empty())
                continue;
            // A word the dictionary lacks beside a name part belongs to the
            // name: «Ван Лэй», «Юсупова Дилноза».
            // A single Latin letter is an abbreviation's («P.S.»), not a name's.
            // Nor is one that reads as the adjective of the lower-case noun
            // after it: «Ларс Северо-Осетинской таможни».
            const auto unknown_word = [&](const Tok& t) {
                return !t.init && t.cap() && t.text.size() >= 2 && !known(t.text) && !is_role_word(t.text)
                    && !adjective_before_noun(text, t, line);
            };
            auto first = std::find(group.begin(), group.end(), keep.front());
            auto last = std::find(group.begin(), group.end(), keep.back());
            // Between a surname and a patronymic, a Turkic one too, a given
            // name the dictionary knows only as a common noun is the given
            // name: «Юсифова Лиана Петровна», «Гасанли Лиана Ариф кызы».
            if (first - group.begin() >= 2 && !first->init && first->cap() && !(first - 1)->init
                && (first - 1)->cap() && !(first - 2)->init && names_detail::adjacent(text, *(first - 1), *first)
                && names_detail::adjacent(text, *(first - 2), *(first - 1))
                && (patronymic_tok(*first) || with_particle(text, first->end) > first->end)
                && !is_role_word((first - 1)->text) && !patronymic_tok(*(first - 1))
                && (unknown_word(*(first - 2)) || surname_slot(text, *(first - 2))))
                first -= 2;
            while (first != group.begin() && unknown_word(*(first - 1)))
                --first;
            // A former surname in brackets before the name, a common word
            // too, takes the surname before it: «Назарова-Черных (Коваль)
            // Лейла Ефимовна».
            if (first - group.begin() >= 2 && !first->init && !(first - 1)->init && !(first - 2)->init
                && text.at((first - 1)->start - 1) == u'(' && (first - 1)->end < text.size()
                && text.at((first - 1)->end) == u')'
                && (surname_beside(*(first - 2)) || has_surname_shape((first - 2)->text)))
                first -= 2;
            const bool east_asian = is_east_asian_surname(first->text);
            while (
                last + 1 != group.end() && (unknown_word(*(last + 1)) || (east_asian && east_asian_part(*(last + 1)))))
                ++last;
            // Two initials at the end take the word in the surname slot after
            // them before any word before them: «Командир Б.Б. Крутояров».
            if (last + 1 != group.end() && last->init && last != group.begin() && (last - 1)->init
                && names_detail::adjacent(text, *last, *(last + 1), true) && surname_slot(text, *(last + 1)))
                ++last;
            // A name spelt again in Latin letters in brackets after it keeps
            // as many words as the spelling has: «Хамидзай Ахмад Шах (HAMIDZAI
            // AHMAD SHAH)», «Шах» a common word too.
            if (!first->init && !is_latin_letter(first->text.at(0))) {
                const std::vector<Tok>& lt = line.of(text, first->start);
                const auto at = std::lower_bound(lt.begin(), lt.end(), first->start,
                    [](const Tok& t, qsizetype start) { return t.start < start; });
                if (at != lt.end() && *at == *first)
                    if (const std::size_t k = spelled_twice(text, lt, static_cast<std::size_t>(at - lt.begin()));
                        k > 0)
                        if (const Tok& spelt_end = *(at + static_cast<std::ptrdiff_t>(k) - 1);
                            spelt_end.end > last->end)
                            if (const auto in_group = std::find(last, group.end(), spelt_end);
                                in_group != group.end())
                                last = in_group;
            }
            // Within the person the recogniser found, or a known form met
            // again, a lone given name takes the word in the surname slot
            // right before it («Лапин Тимур»: «лапин» is a common word too).
            // So does a given name before a Turkic patronymic, the father's
            // name and its particle («Сомова Лейла Эльдар кызы»).
            const bool before_turkic_patronymic = first + 1 == last && !last->init
                && names_detail::adjacent(text, *first, *last) && with_particle(text, last->end) > last->end;
            if ((first == last || before_turkic_patronymic) && !first->init
                && name_roles(first->text).contains(NameRoles::Name) && first != group.begin() && !(first - 1)->init
                && names_detail::adjacent(text, *(first - 1), *first) && surname_slot(text, *(first - 1)))
                --first;
            keep = { *first, *last };
            // A lone given name takes an adjective right after it that agrees
            // with it as its surname («Анна Полевая», «допросить Розу
            // Хитрую»), and, within the person found, a word of a surname's
            // shape in its slot that is a common word too («Анна Пестова»).
            if (first == last && !first->init && name_roles(first->text).contains(NameRoles::Name)) {
                const std::vector<Tok>& lt = line.of(text, first->start);
                const auto at = std::lower_bound(lt.begin(), lt.end(), first->start,
                    [](const Tok& t, qsizetype start) { return t.start < start; });
                // Not an adjective of the noun after it («Ларс Северо-Осетинской
                // таможни»), a preposition no noun («Анне Лихой в суде»).
                const auto of_noun_after = [&](std::vector<Tok>::const_iterator a) {
                    return a + 1 != lt.end() && (a + 1)->text.size() >= 3 && adjective_before_noun(text, *a, line);
                };
                if (at != lt.end() && *at == *first && at + 1 != lt.end() && !(at + 1)->init
                    && names_detail::adjacent(text, *at, *(at + 1)) && !of_noun_after(at + 1)
                    && (adjective_surname_with_name((at + 1)->text, at->text, true)
                        || ((at + 1)->end <= end && has_surname_shape((at + 1)->text)
                            && surname_slot(text, *(at + 1)))))
                    keep.back() = *(at + 1);
                // So does one right before it («гр. Быстрая Вера»), and a word
                // of a surname's shape in its slot that names no place
                // («обязать Долгих Гиви»); a party's role of an adjective's
                // form is none («Потерпевший Олег пояснил»).
                else if (at != lt.end() && *at == *first && at != lt.begin() && !(at - 1)->init
                    && names_detail::adjacent(text, *(at - 1), *at) && !is_role_word((at - 1)->text)
                    && (adjective_surname_with_name((at - 1)->text, at->text, true)
                        || (has_surname_shape((at - 1)->text) && !is_place_word((at - 1)->text)
                            && surname_slot(text, *(at - 1)))))
                    keep.front() = *(at - 1);
            } else if (before_turkic_patronymic && first + 1 == last && !first->init && first->cap()
                && (name_roles(first->text).contains(NameRoles::Name) || !known(first->text))) {
                // A given name before a Turkic patronymic, one the dictionary
                // lacks too, takes the word in the surname's slot right
                // before it on its line: «у Долгих Фарруха Рауф оглы».
                const std::vector<Tok>& lt = line.of(text, first->start);
                const auto at = std::lower_bound(lt.begin(), lt.end(), first->start,
                    [](const Tok& t, qsizetype start) { return t.start < start; });
                if (at != lt.end() && *at == *first && at != lt.begin() && !(at - 1)->init
                    && names_detail::adjacent(text, *(at - 1), *at) && !is_place_word((at - 1)->text)
                    && surname_slot(text, *(at - 1)))
                    keep.front() = *(at - 1);
            }
            if (keep.front() == keep.back() && !keep.front().init) {
                // A lone word: no car model after its make, no body's adjective.
                const std::vector<Tok>& lt = line.of(text, keep.front().start);
                auto at = std::lower_bound(lt.begin(), lt.end(), keep.front().start,
                    [](const Tok& t, qsizetype start) { return t.start < start; });
                if (at != lt.end() && !(*at == keep.front()))
                    at = lt.end();
                if (at != lt.end() && at != lt.begin() && adjacent(text, *(at - 1), *at) && is_car_make((at - 1)->text))
                    continue;
                if (at != lt.end() && at + 1 != lt.end() && adjacent(text, *at, *(at + 1))
                    && agrees_with_next_adjective(at->text, (at + 1)->text))
                    continue;
                // Nor a body's short name before the state's or a republic's:
                // «Приказ Минфина России», «письмо Минюста РФ», «л/с в Минфине
                // Республики Татарстан»; no person is named so.
                if (at != lt.end() && at + 1 != lt.end() && !surname_word(*at) && adjacent(text, *at, *(at + 1))
                    && ((at + 1)->text == u"России" || (at + 1)->text == u"РФ" || (at + 1)->text == u"Российской"
                        || (at + 1)->text == u"Республики"))
                    continue;
                // Nor a place's name after its adjective: «МАПП Верхний Ларс».
                if (at != lt.end() && at != lt.begin() && !(at - 1)->init && adjacent(text, *(at - 1), *at)
                    && !opens_sentence(text, (at - 1)->start) && names_a_place_with((at - 1)->text, at->text))
                    continue;
            }
            // A make that is a woman's given name too goes before her surname,
            // which no model's name is: «Лада Грачёва», not «Лада Калина».
            if (is_car_make(keep.front().text)
                && !(keep.size() >= 2 && name_roles(keep.front().text).contains(NameRoles::Name)
                    && surname_word(keep[1]) && has_surname_shape(keep[1].text)
                    && unmarked_name_agrees(keep.front().text, keep[1].text)))
                continue;
            OffsetPair m = widened(text, extend(text, keep.front().start, keep.back().end, line));
            if (is_latin_letter(text.at(m.first)))
                m.first = latin_initials_before(text, m.first, start);
            // Initials that took no word are no name: «Г. ТОМСК» is a town.
            // Read in place where the line's own tokens make it up: every
            // known place asks.
            const auto initial = [](const Tok& t) { return t.init; };
            if (const std::span<const Tok> own = line_tokens_of(text, m.first, m.second, line); !own.empty()
                    ? std::all_of(own.begin(), own.end(), initial)
                    : std::ranges::all_of(tokens_in(text, m.first, m.second), initial))
                continue;
            const bool clash = std::any_of(
                out.begin(), out.end(), [&](const OffsetPair& p) { return m.first < p.second && p.first < m.second; });
            if (!clash)
                out.push_back(m);
        }
    }
    return out;
}

qsizetype first_latin_word(const QString& text)
{
    constexpr qsizetype kShortest = 4;
    // Read at every character of the text: a Cyrillic letter, past every
    // Latin one, is turned away at once.
    const auto latin = [&text](qsizetype i) {
        return i >= 0 && i < text.size() && text.at(i).unicode() <= 0x24f && is_latin_letter(text.at(i));
    };
    qsizetype first = 0;
    while (first < text.size() && !(latin(first) && latin(first + kShortest - 1)))
        ++first;
    return first;
}

namespace {

// A capitalised Latin word from `a` on the line, its end; `a` when none.
qsizetype latin_word_end(const QString& text, qsizetype a)
{
    constexpr qsizetype kLongest = 30;
    if (a >= text.size() || !text.at(a).isUpper() || !is_latin_letter(text.at(a)))
        return a;
    qsizetype e = a + 1;
    while (e < text.size() && e - a <= kLongest && text.at(e).isLetter() && is_latin_letter(text.at(e)))
        ++e;
    return e - a > kLongest ? a : e;
}

// A Latin spelling [a, e) of a known surname widened over the rest of its
// bearer's name: a second surname after its hyphen and one or two given
// names beside it, one blank between («Hoffmann-Kraus Sabine», «Lena
// Hoffmann»), as the members of a family are named after one of them.
OffsetPair latin_family_name(
    const QString& text, qsizetype a, qsizetype e, const std::function<bool(const QString&)>& spelt_part)
{
    const auto given = [&text](qsizetype s, qsizetype f) {
        const QString w = text.mid(s, f - s);
        return f - s >= 3 && latin_name_roles(w).contains(NameRoles::Name) && !latin_firm_word(w);
    };
    const auto closes = [&text](qsizetype f) {
        return f >= text.size() || !(text.at(f).isLetterOrNumber() || util::one_of(text.at(f), u"@_/\\-"));
    };
    // The second surname counts only beside a given name, or where it spells
    // a word of the text's persons too («SOLOVEVA-KATS» of «Соловьёва-Кац»):
    // «Weber-Haus» is a firm's.
    qsizetype single = e;
    if (e + 1 < text.size() && text.at(e) == u'-')
        if (const qsizetype f = latin_word_end(text, e + 1); f > e + 2 && closes(f)) {
            if (spelt_part(text.mid(e + 1, f - e - 1)))
                single = f;
            e = f;
        }
    bool named = false;
    for (int k = 0; k < 2 && e + 1 < text.size() && text.at(e) == u' '; ++k) {
        const qsizetype f = latin_word_end(text, e + 1);
        if (!closes(f) || !given(e + 1, f))
            break;
        e = f;
        named = true;
    }
    if (a >= 2 && text.at(a - 1) == u' ' && text.at(a - 2).isLetter()) {
        qsizetype s = a - 1;
        while (s > 0 && a - s <= 31 && text.at(s - 1).isLetter())
            --s;
        if (latin_word_end(text, s) == a - 1 && (s == 0 || !text.at(s - 1).isLetterOrNumber()) && given(s, a - 1)) {
            a = s;
            named = true;
        }
    }
    return { a, named ? e : single };
}

} // namespace

std::vector<OffsetPair> latin_spellings(const QString& text, const std::vector<QString>& names)
{
    constexpr qsizetype kShortest = 4, kLongest = 30;
    // Surnames alone: a given name is also a brand's or a word's in Latin
    // letters («LADA», «Roman»); one the dictionary lacks («Жасур») is none.
    const auto surname = [](const QString& name) {
        const NameRoles roles = name_roles(name);
        return has_surname_shape(name)
            ? !roles.contains(NameRoles::Name) || roles.contains(NameRoles::Surn)
            : !known(name) || (!roles.contains(NameRoles::Name) && roles.contains(NameRoles::Surn));
    };
    std::vector<OffsetPair> out;
    const auto latin = [&text](qsizetype i) {
        return i >= 0 && i < text.size() && text.at(i).unicode() <= 0x24f && is_latin_letter(text.at(i));
    };
    // Most texts have no Latin word at all; the names' readings are asked
    // only when one stands, and once for each name however often it is met.
    const qsizetype first = first_latin_word(text);
    if (first == text.size())
        return out;
    // Beside the surnames: a common word no given name that a person's name
    // holds («Заяц»), spelt in capitals as a passport prints it («ZAIATS»);
    // a surname of three letters («Ким»), spelt before a given name; and
    // every word of a name, as the second part of a double surname.
    QSet<QString> asked, loose, capitals, short_loose, parts;
    for (const QString& name : names)
        if (name.size() >= 2 && name.at(0).unicode() >= 0x400 && !asked.contains(name)) {
            asked.insert(name);
            const QString spelt = loose_spelling(name);
            parts.insert(spelt);
            if (name.size() < kShortest - 1)
                continue;
            if (surname(name))
                (name.size() < kShortest ? short_loose : loose).insert(spelt);
            else if (name.size() >= kShortest && known(name) && !name_roles(name).contains(NameRoles::Name))
                capitals.insert(spelt);
        }
    if (loose.isEmpty() && capitals.isEmpty() && short_loose.isEmpty())
        return out;
    const auto spelt_part = [&parts](const QString& latin) {
        const QString cyr = latin_to_cyrillic(latin);
        return !cyr.isEmpty() && parts.contains(loose_spelling(cyr));
    };
    // A letter, a digit or a mark of an address, a file or a site beside it.
    const auto joined = [&text](qsizetype i) {
        return i >= 0 && i < text.size()
            && (text.at(i).isLetterOrNumber() || util::one_of(text.at(i), u"@._/\\:"));
    };
    for (qsizetype i = first; i < text.size();) {
        if (!latin(i)) {
            ++i;
            continue;
        }
        qsizetype e = i;
        while (latin(e))
            ++e;
        const QStringView w = QStringView(text).mid(i, e - i);
        const auto upper = [](QChar c) { return c.isUpper(); };
        const auto lower = [](QChar c) { return c.isLower(); };
        const bool cased
            = upper(w.at(0)) && (std::all_of(w.begin(), w.end(), upper) || std::all_of(w.begin() + 1, w.end(), lower));
        // A dot before a blank or the text's end closes a sentence: «… JASUR. Отчество».
        const bool closed = e < text.size() && text.at(e) == u'.' && (e + 1 == text.size() || !joined(e + 1));
        if (w.size() >= kShortest - 1 && w.size() <= kLongest && cased && !joined(i - 1) && (!joined(e) || closed)) {
            const bool in_capitals = std::all_of(w.begin(), w.end(), upper);
            const auto spells = [&](const QString& latin) {
                const QString cyr = latin_to_cyrillic(latin);
                if (cyr.isEmpty())
                    return false;
                const QString spelt = loose_spelling(cyr);
                return w.size() < kShortest ? short_loose.contains(spelt)
                                            : loose.contains(spelt) || (in_capitals && capitals.contains(spelt));
            };
            // Uzbek and Turkic passports write «ж» as «J»: «JASUR».
            QString word = w.toString();
            if (spells(word)
                || ((w.contains(u'J') || w.contains(u'j'))
                    && spells(word.replace(u'J', QStringLiteral("ZH")).replace(u'j', QStringLiteral("zh"))))) {
                // With the Latin initials before it: «S.L. Martynenko».
                const OffsetPair named = latin_family_name(
                    text, latin_initials_before(text, i, std::max<qsizetype>(0, i - 8)), e, spelt_part);
                if (w.size() >= kShortest || named.second > e)
                    out.push_back(named);
            }
        }
        i = e;
    }
    return out;
}

std::optional<OffsetPair> latin_duplicate(const QString& text, qsizetype end)
{
    const auto blank
        = [&text](qsizetype p) { return p < text.size() && (text.at(p) == u' ' || text.at(p) == u'\u00a0'); };
    const auto latin
        = [&text](qsizetype p) { return p < text.size() && text.at(p).unicode() < 0x250 && text.at(p).isLetter(); };
    // Blanks and one line break before the bracket («Вайвод Арвид⏎(Arvīds Vaivods)»).
    qsizetype p = end;
    while (blank(p))
        ++p;
    if (p + 1 < text.size() && text.at(p) == u'\r' && text.at(p + 1) == u'\n')
        ++p;
    if (p < text.size() && text.at(p) == u'\n')
        ++p;
    while (blank(p))
        ++p;
    if (p >= text.size() || text.at(p) != u'(')
        return std::nullopt;
    const qsizetype from = ++p;
    int words = 0;
    // One to four Latin words, each with its capital, with blanks between.
    while (words < 4 && latin(p) && text.at(p).isUpper()) {
        while (latin(p) || (p < text.size() && (text.at(p) == u'-' || text.at(p) == u'\'') && latin(p + 1)))
            ++p;
        ++words;
        if (!blank(p))
            break;
        while (blank(p))
            ++p;
    }
    qsizetype last = p;
    while (last > from && blank(last - 1))
        --last;
    if (words == 0 || p >= text.size() || text.at(p) != u')')
        return std::nullopt;
    // A car's make and model in brackets after its owner's name is the car
    // («Гурьянов Святослав (Škoda Octavia)»), no spelling of the name.
    qsizetype first_end = from;
    while (latin(first_end) || (first_end < last && text.at(first_end) == u'-'))
        ++first_end;
    if (is_car_make(text.mid(from, first_end - from)))
        return std::nullopt;
    return OffsetPair { from, last };
}

std::optional<OffsetPair> former_surname_in_brackets(const QString& text, qsizetype end)
{
    constexpr qsizetype kLongestSurname = 30;
    qsizetype p = end;
    while (p < text.size() && (text.at(p) == u' ' || text.at(p) == u'\u00a0') && p - end < 4)
        ++p;
    if (p >= text.size() || text.at(p) != u'(')
        return std::nullopt;
    ++p;
    // «(до брака — Хитрово)», «(до брака Козел)»: the words say it is the
    // former surname, a common noun, an adjective or a town's name too
    // («(до брака — Кашина)»).
    const qsizetype lead_end = former_lead_end(text, p);
    const bool said = lead_end > p;
    p = lead_end;
    const qsizetype from = p;
    while (p < text.size() && p - from <= kLongestSurname
        && (text.at(p).isLetter() || (text.at(p) == u'-' && p > from && p + 1 < text.size() && text.at(p + 1).isLetter())))
        ++p;
    if (p - from < 3 || p - from > kLongestSurname || p >= text.size() || text.at(p) != u')'
        || text.at(from).unicode() < 0x400 || !text.at(from).isUpper())
        return std::nullopt;
    const QString raw = text.mid(from, p - from);
    const bool capitals = names_detail::all_upper(raw);
    // Each part of a double surname with its capital: «Козлова-Гайдамак».
    for (qsizetype k = 1; !capitals && k < raw.size(); ++k)
        if (!raw.at(k).isLower() && raw.at(k) != u'-' && !(raw.at(k).isUpper() && raw.at(k - 1) == u'-'))
            return std::nullopt;
    const QString word = capitals ? name_cased(raw) : raw;
    // A role or a place in brackets names no one («Иванов (Продавец)»,
    // «Петров (Москва)»); a word the dictionary reads only as a common noun
    // or adjective neither («Смирнова (Представитель)»).
    if (said)
        return said_former_surname(word) ? std::optional(OffsetPair { from, p }) : std::nullopt;
    if (is_role_word(word) || is_place_word(word) || place_name(word))
        return std::nullopt;
    // So does a given name and a patronymic right after the bracket:
    // «Загорская (Чёрная) Айгуль Гагиковна».
    bool named = false;
    {
        constexpr qsizetype kLongestWord = 30;
        qsizetype q = p + 1;
        const auto blanks = [&](qsizetype at) {
            qsizetype b = at;
            while (b < text.size() && b - at < 3 && (text.at(b) == u' ' || text.at(b) == u'\u00a0'))
                ++b;
            return b;
        };
        const auto word_end = [&](qsizetype at) {
            qsizetype e = at;
            while (e < text.size() && e - at <= kLongestWord && text.at(e).isLetter())
                ++e;
            return e;
        };
        q = blanks(q);
        const qsizetype given_end = word_end(q);
        if (q > p + 1 && given_end - q >= 2 && text.at(q).isUpper()) {
            const qsizetype r = blanks(given_end);
            const qsizetype patronymic_end = word_end(r);
            named = r > given_end && patronymic_end - r <= kLongestWord
                && has_patronymic_shape(text.mid(r, patronymic_end - r));
        }
    }
    if (name_roles(word).contains(NameRoles::Surn) || named)
        return OffsetPair { from, p };
    if (!may_be_surname(word))
        return std::nullopt;
    static const int noun = Grammemes::id_of("NOUN"), adjf = Grammemes::id_of("ADJF"), surn = Grammemes::id_of("Surn");
    const std::vector<Parse> readings = morph().parse(util::lower(word));
    if (std::any_of(readings.begin(), readings.end(),
            [](const Parse& r) { return (r.tag.has(noun) || r.tag.has(adjf)) && !r.tag.has(surn); }))
        return std::nullopt;
    return OffsetPair { from, p };
}

namespace {

// Two initials written together at `from`: «М.В.», «М. В.».
bool two_initials_at(const QString& text, const std::vector<Tok>& toks, std::size_t from)
{
    return toks.size() >= from + 2 && toks[from].init && toks[from + 1].init
        && adjacent(text, toks[from], toks[from + 1], true);
}

// The two halves of a double given name's initial at `from`: «Г.-Ж.».
bool hyphened_initial_at(const QString& text, const std::vector<Tok>& toks, std::size_t from)
{
    return toks.size() >= from + 2 && toks[from].init && toks[from + 1].init && toks[from].end < text.size()
        && text.at(toks[from].end) == u'-' && toks[from + 1].start == toks[from].end + 1;
}

// A word in capitals after initials that the dictionary knows only as a
// common one, an adjective, a participle or a thing («УТРАТИВШИМ»,
// «ГОСУДАРСТВЕННУЮ», «ЗАДОЛЖЕННОСТЬ»), no name part by any reading: in an
// operative part set in capitals it goes on the sentence, no surname of its own.
bool common_word_in_capitals(const Tok& t)
{
    if (t.init || t.text.size() < 4 || !names_detail::all_upper(t.text) || !name_roles(t.text).empty()
        || !known(t.text))
        return false;
    static const int adjf = Grammemes::id_of("ADJF"), prtf = Grammemes::id_of("PRTF"),
                     noun = Grammemes::id_of("NOUN"), inan = Grammemes::id_of("inan"), prts = Grammemes::id_of("PRTS"),
                     infn = Grammemes::id_of("INFN"), verb = Grammemes::id_of("VERB");
    const std::vector<Parse> readings = morph().parse(util::lower(t.text));
    // An adjective may be one made a noun too: «ВИНОВНЫМ». A verb's form
    // goes on the sentence as well: «… С.В. УДОВЛЕТВОРИТЬ», «… К.С. ЗАРЕГИСТРИРОВАН».
    return !readings.empty()
        && (std::any_of(readings.begin(), readings.end(),
                [](const Parse& r) {
                    return r.tag.has(adjf) || r.tag.has(prtf) || r.tag.has(prts) || r.tag.has(infn) || r.tag.has(verb);
                })
            || std::all_of(readings.begin(), readings.end(),
                [](const Parse& r) { return r.tag.has(noun) && r.tag.has(inan); }));
}

// Such a word no surname's shape nor an adjective's plural makes a surname
// of: «УТРАТИВШИМ», «УДОВЛЕТВОРИТЬ», not «РЫЖИКОВОЙ», «СЕДЫХ».
bool sentence_word_in_capitals(const Tok& t)
{
    if (!common_word_in_capitals(t))
        return false;
    const QString word = name_cased(t.text);
    return !has_surname_shape(word) && !adjective_plural_surname(word);
}

// A word in capitals the dictionary marks a surname, or one of a surname's
// shape it knows as no common word, place or given name; no role.
bool lone_surname_in_capitals(const Tok& t)
{
    const QString word = name_cased(t.text);
    if (is_role_word(word) || common_word_in_capitals(t))
        return false;
    const bool marked = name_roles(word).contains(NameRoles::Surn);
    return marked || (has_surname_shape(word) && !is_place_word(word) && !name_roles(word).contains(NameRoles::Name));
}

// A surname alone in capitals after an operative part's verb that names
// the party it binds («ПРИЗНАТЬ КАШТАНОВА УТРАТИВШИМ ПРАВО», «ВЗЫСКАТЬ С
// ОРЛОВОЙ В ПОЛЬЗУ ЗУЕВА», «ОТКАЗАТЬ ЗУЕВОЙ В ИСКЕ»): a word the dictionary
// marks a surname, or one of a surname's shape it knows as no common word.
// Initials or a given name after it are the fuller finders'.
bool surname_after_order_word(const QString& text, const std::vector<Tok>& toks, std::size_t i)
{
    const Tok& t = toks[i];
    if (i == 0 || t.init || t.text.size() < 4 || t.text.at(0).unicode() < 0x400 || !names_detail::all_upper(t.text))
        return false;
    static const QSet<QString> orders = word_set(u"ПРИЗНАТЬ ОБЯЗАТЬ ВЫСЕЛИТЬ ВСЕЛИТЬ ОТКАЗАТЬ ПОЛЬЗУ");
    const Tok& before = toks[i - 1];
    if (before.init || !adjacent(text, before, t))
        return false;
    const bool from
        = before.text == u"С" && i >= 2 && toks[i - 2].text == u"ВЗЫСКАТЬ" && adjacent(text, toks[i - 2], before);
    if (!from && !orders.contains(before.text))
        return false;
    if (i + 1 < toks.size() && toks[i + 1].init && adjacent(text, t, toks[i + 1], true))
        return false;
    return lone_surname_in_capitals(t);
}

// A surname alone in capitals before the verb's form in capitals that it
// is the subject of: «КАШТАНОВА ЗАРЕГИСТРИРОВАНА ПО АДРЕСУ», «ЛЕВЧУК
// ОБЯЗАН», «ЗУЕВА ПРОЖИВАЕТ». A body's or a paper's word before its verb
// («ДОГОВОР РАСТОРГНУТ») is none.
bool surname_before_verb_in_capitals(const QString& text, const std::vector<Tok>& toks, std::size_t i)
{
    const Tok& t = toks[i];
    if (i + 1 >= toks.size() || t.init || t.text.size() < 4 || t.text.at(0).unicode() < 0x400
        || !names_detail::all_upper(t.text))
        return false;
    const Tok& verb = toks[i + 1];
    if (verb.init || verb.text.size() < 5 || !names_detail::all_upper(verb.text) || !adjacent(text, t, verb))
        return false;
    if (i > 0 && toks[i - 1].init && adjacent(text, toks[i - 1], t, true))
        return false;
    const QString lower = util::lower(verb.text);
    if (!known(lower))
        return false;
    static const int infn = Grammemes::id_of("INFN"), prts = Grammemes::id_of("PRTS"), adjs = Grammemes::id_of("ADJS"),
                     verb_id = Grammemes::id_of("VERB");
    const std::vector<Parse> readings = morph().parse(lower);
    if (readings.empty() || !std::all_of(readings.begin(), readings.end(), [](const Parse& r) {
            return r.tag.has(infn) || r.tag.has(prts) || r.tag.has(adjs) || r.tag.has(verb_id);
        }))
        return false;
    if (lone_surname_in_capitals(t))
        return true;
    // A word for a trade or an animal is one too before a participle of what
    // the person is or a verb of telling («БОНДАРЬ ЗАРЕГИСТРИРОВАН», «КОВАЛЬ
    // ПОЯСНИЛ») or a verb of where the person lives, as no trade's work
    // and no animal is told («КОВАЛЬ ПРОЖИВАЕТ»); a word of kinship is the
    // kin («СЫН ЗАРЕГИСТРИРОВАН»), a lodger's word the lodger.
    const QString word = name_cased(t.text);
    const bool participle
        = std::all_of(readings.begin(), readings.end(), [](const Parse& r) { return r.tag.has(prts) || r.tag.has(adjs); });
    const bool dwells = lower.startsWith(u"прожива") && lower.size() <= 11;
    return (participle || dwells || is_telling_verb(lower)) && !is_role_word(word) && !kinship_word(util::lower(word))
        && !(dwells && agent_term(util::lower(word))) && animate_surname_noun(word);
}

// A surname at the end of the line above and its two initials opening the
// line below («Кузнецова⏎М.В.»), or the initials above and the surname below
// («М.В.⏎Кузнецова»), where neither line holds that person whole: the
// initials do not already follow or lead another surname on their own line.
bool surname_and_initials_across(const QString& text, const std::vector<Tok>& above, const std::vector<Tok>& below)
{
    const std::size_t n = above.size();
    const auto word = [](const Tok& t) { return !t.init && t.cap(); };
    // A double given name's initial and the patronymic's below count as two: «Лаврова⏎Г.-Ж.О.».
    if (word(above.back())
        && (two_initials_at(text, below, 0) || (hyphened_initial_at(text, below, 0) && below.size() >= 3 && below[2].init)))
        return surname_slot(text, above.back()) && !(n >= 2 && above[n - 2].init)
            && !(below.size() >= 3 && word(below[2]) && adjacent(text, below[1], below[2], true)
                && surname_slot(text, below[2])
                && !(names_detail::all_upper(above.back().text) && surname_beside(above.back())
                    && common_word_in_capitals(below[2])));
    // The initials' dot ends no sentence: the word that opens the line below
    // is in the middle of one, and any word that may be a surname is one.
    if (n >= 2 && two_initials_at(text, above, n - 2) && word(below.front()))
        return (surname_beside(below.front()) || surname_slot(text, below.front()))
            && !(is_place_word(below.front().text) && !name_roles(below.front().text).contains(NameRoles::Surn))
            && !adjective_of_next_noun(text, below, 0)
            && !(n >= 3 && word(above[n - 3]) && adjacent(text, above[n - 3], above[n - 2], true)
                && surname_slot(text, above[n - 3]))
            && !two_initials_at(text, below, 1);
    return false;
}

// A surname's initials broken by the line between them: a surname and one
// initial ending the line above, one initial opening the line below
// («Подгорной Е.⏎А.»), or one initial above and one initial and the surname
// below («Е.⏎А. Подгорной»). Neither line holds the other initial already,
// and a lone initial above opens its line or a cell or follows a role word
// («судьи Е.⏎А. Подгорной»): after another word it is a letter of a thing
// («корп. А.⏎Б. Иванов», «приложение А.⏎Б. Иванов»).
bool initials_across(const QString& text, const std::vector<Tok>& above, const std::vector<Tok>& below)
{
    const std::size_t n = above.size();
    // A double given name's initial above is one: «Булатовой Г.-А.⏎П.».
    const bool hyphened = n >= 2 && hyphened_initial_at(text, above, n - 2);
    if (!above.back().init || !below.front().init || (n >= 2 && !hyphened && two_initials_at(text, above, n - 2))
        || two_initials_at(text, below, 0))
        return false;
    const auto word = [](const Tok& t) { return !t.init && t.cap(); };
    const std::size_t first = hyphened ? n - 2 : n - 1; // the first initial above
    const bool surname_above = first >= 1 && word(above[first - 1]) && adjacent(text, above[first - 1], above[first])
        && surname_slot(text, above[first - 1]);
    const bool surname_below = below.size() >= 2 && word(below[1]) && adjacent(text, below[0], below[1], true)
        && surname_slot(text, below[1]);
    if (surname_above == surname_below)
        return false;
    if (surname_below) {
        // A role word or a preposition before the first initial («о А.⏎Т.
        // Долгих») leaves it no surname of its own, nor does a verb's form
        // that a signature opens with («замечаний не имею Н.⏎Т. Шевченко»);
        // after a thing's word it is the thing's letter («приложение А.»).
        if (first >= 1 && !above[first - 1].init && adjacent(text, above[first - 1], above[first])) {
            const auto verb = [](const QString& word) {
                static const int verb_tag = Grammemes::id_of("VERB"), short_participle = Grammemes::id_of("PRTS");
                const std::vector<Parse> readings = morph().parse(util::lower(word));
                return !readings.empty() && std::all_of(readings.begin(), readings.end(), [](const Parse& p) {
                    return p.tag.has(verb_tag) || p.tag.has(short_participle);
                });
            };
            return is_role_word(above[first - 1].text)
                || (!above[first - 1].cap()
                    && (after_preposition(text, above[first].start) || verb(above[first - 1].text)));
        }
        qsizetype i = above[first].start;
        while (i > 0 && util::one_of(text.at(i - 1), u" \t\u00a0"))
            --i;
        return i == 0 || util::one_of(text.at(i - 1), u"\n:(|\t,");
    }
    return true;
}

// A surname ending the line above and the given name and patronymic
// opening the line below («супруге Черновол⏎Валентине Ивановне»): the word
// above may be a surname there, and is one by its marks or shape, is one
// the dictionary lacks, or agrees in case with the name («Зиме⏎Ольге
// Николаевне»); «направлено в Суд⏎Ивану Петровичу» is no name.
bool surname_above_name_below(const QString& text, const std::vector<Tok>& above, const std::vector<Tok>& below)
{
    const Tok& s = above.back();
    if (s.init || !s.cap() || below.size() < 2 || below[0].init || below[1].init || !adjacent(text, below[0], below[1])
        || !surname_slot(text, s))
        return false;
    // Or a Turkic patronymic, the father's name and its particle: «Черных⏎Алексея Эльдар оглы».
    const qsizetype particle_end = patronymic_tok(below[1]) ? below[1].end : with_particle(text, below[1].end);
    if (particle_end == below[1].end && !patronymic_tok(below[1]))
        return false;
    const std::vector<Tok> pair { below[0], below[1] };
    if (particle_end == below[1].end ? !name_patr(pair) : !below[1].cap())
        return false;
    auto rs = readings_of(
        particle_end == below[1].end ? joined(pair) : text.mid(below[0].start, particle_end - below[0].start));
    // A given name that is a common noun too reads as one beside its surname:
    // «Рзаевой⏎Лианы Рафик гызы».
    // The given name so read is the word below, not the one above.
    if (particle_end > below[1].end && (rs->empty() || !set(rs->front().name))) {
        rs = readings_of(s.text + u' ' + text.mid(below[0].start, particle_end - below[0].start));
        if (!rs->empty() && set(rs->front().name)
            && rs->front().name->left(3).compare(below[0].text.left(3), Qt::CaseInsensitive) != 0)
            return false;
    }
    if (rs->empty() || !set(rs->front().name) || !set(rs->front().patronymic))
        return false;
    const QString& kase = rs->front().case_;
    if (!(surname_beside(s) || has_surname_shape(s.text) || !known(s.text))) {
        static const int sing = Grammemes::id_of("sing"), nomn = Grammemes::id_of("nomn");
        const int id = Grammemes::id_of(kase.toStdString());
        const std::vector<Parse> readings = morph().parse(util::lower(s.text));
        // A noun in «-о» as a surname keeps it in every case: «Шило⏎Константину».
        const bool undeclined = undeclined_noun(s.text);
        if (std::none_of(readings.begin(), readings.end(), [&](const Parse& p) {
                return (p.tag.has(id) || (undeclined && p.tag.has(nomn))) && p.tag.has(sing) && !p.tag.has("VERB");
            }))
            return false;
    }
    // Not where a line holds a whole name of its own.
    const std::size_t n = above.size();
    if (n >= 3 && adjacent_in_a_row(text, { above[n - 3], above[n - 2], above[n - 1] })
        && full_triplet({ above[n - 3], above[n - 2], above[n - 1] }))
        return false;
    return !(below.size() >= 3 && adjacent(text, below[1], below[2]) && full_triplet({ below[0], below[1], below[2] }));
}

// A given name ending the line above and its patronymic opening the line
// below, in one letter case, the two reading as one name in one case
// («Кузнец Анны⏎Игоревны», «Дмитрий⏎Ильич Крутояров»), whatever the
// surname beside them: the given name marked so or one the dictionary lacks
// in its slot.
// A given name and patronymic ending the line above, no surname before
// them, and their surname opening the line below, in the same letter case
// («Гражданин Виктор Олегович⏎Гвоздь обратился»): a word that may be a
// surname, a common noun in the name's nominative or in its oblique case
// (agreeing_noun_surname); no paper's, thing's or body's word, nor an
// adjective of the noun after it, nor a label before its colon.
bool name_above_surname_below(const QString& text, const std::vector<Tok>& above, const std::vector<Tok>& below)
{
    const std::size_t n = above.size();
    const Tok& s = below.front();
    if (n < 2 || s.init || !s.cap() || above[n - 2].init || above[n - 1].init || !patronymic_tok(above[n - 1])
        || !adjacent(text, above[n - 2], above[n - 1]) || is_role_word(s.text) || is_place_word(s.text)
        || names_detail::all_upper(s.text) != names_detail::all_upper(above[n - 1].text))
        return false;
    // A word with its colon opens a label's line: «Адрес:», «Телефон:».
    if (s.end < text.size() && text.at(s.end) == u':')
        return false;
    if (n >= 3 && !above[n - 3].init && above[n - 3].cap() && adjacent(text, above[n - 3], above[n - 2])
        && surname_slot(text, above[n - 3]))
        return false;
    if (below.size() >= 2 && adjacent(text, s, below[1]) && agrees_with_next_noun(s.text, below[1].text))
        return false;
    const std::vector<Tok> pair { above[n - 2], above[n - 1] };
    if (!name_patr(pair))
        return false;
    const auto rs = readings_of(joined(pair));
    if (rs->empty())
        return false;
    const QString& kase = rs->front().case_;
    if (surname_beside(s) || has_surname_shape(s.text))
        return true;
    // A body opens the next sentence as often: «Суд установил».
    static const QSet<QString> bodies = word_set(u"суд банк общество орган фонд отдел комитет совет служба "
                                                 u"управление министерство департамент инспекция комиссия "
                                                 u"администрация прокуратура полиция организация компания "
                                                 u"предприятие учреждение государство сторона");
    // So does a paper's word or an abstract noun's: «Приложение на 3 листах».
    if (thing_word_of_legal_text(s.text) || bodies.contains(util::lower(s.text)) || lettered_word(s.text))
        return false;
    return kase == u"nomn" ? nominative_noun(s.text) : agreeing_noun_surname(text, s, kase);
}

bool given_name_above_patronymic_below(
    const QString& text, const std::vector<Tok>& above, const std::vector<Tok>& below)
{
    const Tok& n = above.back();
    const Tok& p = below.front();
    if (n.init || p.init || !n.cap() || !patronymic_tok(p))
        return false;
    // In capitals, after a surname in capitals on its line: «ШАРИПОВА
    // ДИЛНОЗА⏎РУСТАМОВНА».
    if (names_detail::all_upper(n.text) || names_detail::all_upper(p.text)) {
        if (!names_detail::all_upper(n.text) || !names_detail::all_upper(p.text) || above.size() < 2)
            return false;
        const std::vector<Tok> three { above[above.size() - 2], n, p };
        return given_name_slot(text, three, 1) && name_patr({ n, p });
    }
    if (!name_roles(n.text).contains(NameRoles::Name) && !given_name_slot(text, above, above.size() - 1))
        return false;
    return name_patr({ n, p });
}

// A given name and a surname with no patronymic, one ending the line above
// and the other opening the line below, in one letter case, in either order
// («Переводчик Сергей⏎Зуев», «Доверитель: Рута⏎Казлаускене», «Свидетель
// Калниньш⏎Андрис»): the given name marked so or known only as a common
// word, the surname marked so, of a surname's shape or one the dictionary
// lacks. No other name word beside either on its line but a role, and no
// role, place, thing or label below.
bool given_name_and_surname_across(const QString& text, const std::vector<Tok>& above, const std::vector<Tok>& below)
{
    const std::size_t n = above.size();
    const Tok& a = above.back();
    const Tok& b = below.front();
    if (a.init || b.init || !a.cap() || !b.cap() || a.text.size() < 3 || b.text.size() < 3
        || a.text.at(0).unicode() < 0x400 || b.text.at(0).unicode() < 0x400
        || names_detail::all_upper(a.text) != names_detail::all_upper(b.text) || names_detail::all_upper(a.text)
        || (b.end < text.size() && text.at(b.end) == u':') || requisite_label_at(text, b))
        return false;
    if (n >= 2 && !above[n - 2].init && above[n - 2].cap() && adjacent(text, above[n - 2], a)
        && !is_role_word(above[n - 2].text))
        return false;
    if (below.size() >= 2 && (below[1].init || below[1].cap()) && adjacent(text, b, below[1]))
        return false;
    // A Lithuanian woman's surname the dictionary lacks, a wife's in «-ене»
    // («Казлаускене») or a daughter's in «-уте», «-юте», «-ите» («Шимкуте»):
    // it guesses a given name's, a place's or a verb's form in it.
    const auto lithuanian_surname = [](const Tok& t) {
        static const std::array<QStringView, 4> endings { u"ене", u"уте", u"юте", u"ите" };
        return t.text.size() >= 7
            && std::any_of(endings.begin(), endings.end(), [&t](QStringView e) { return t.text.endsWith(e); })
            && !known(t.text);
    };
    const auto given = [&lithuanian_surname](const Tok& t) {
        const NameRoles roles = name_roles(t.text);
        return (roles.contains(NameRoles::Name) && !roles.contains(NameRoles::Surn) && !lithuanian_surname(t))
            || unmarked_given_name(t.text);
    };
    const auto surname = [&lithuanian_surname](const Tok& t) {
        if (lithuanian_surname(t))
            return true;
        const NameRoles roles = name_roles(t.text);
        if (roles.contains(NameRoles::Name) && !roles.contains(NameRoles::Surn))
            return false;
        if (is_role_word(t.text) || thing_word_of_legal_text(t.text) || lettered_word(t.text)
            || (is_place_word(t.text) && !roles.contains(NameRoles::Surn)))
            return false;
        return surname_word(t) || has_surname_shape(t.text) || !known(t.text);
    };
    if (given(a) && surname(b))
        return unmarked_name_agrees(a.text, b.text);
    return given(b) && surname(a) && unmarked_name_agrees(b.text, a.text);
}

} // namespace

namespace {

// A Turkic patronymic's particle at `at`, a whole word: «кызы», «оглы».
bool turkic_particle_at(const QString& text, qsizetype at)
{
    for (const QStringView particle : kTurkicParticles) {
        const qsizetype end = at + particle.size();
        if (end <= text.size() && QStringView(text).mid(at, particle.size()) == particle
            && (end == text.size() || !text.at(end).isLetterOrNumber()))
            return true;
    }
    return false;
}

} // namespace

namespace {

// Whether the line from `b` opens with a form's label: up to three words,
// then a colon («Дата рождения: …», «Адрес регистрации:»), or words in small
// letters after the first, then a form's wide blanks before the value
// («Дата рождения      08.05.1984»). Its first word is no surname of the
// name that ends the line above.
bool opens_with_label(const QString& text, qsizetype b)
{
    constexpr int kLabelWords = 3;
    constexpr qsizetype kLongestWord = 24;
    constexpr qsizetype kWideBlanks = 3;
    qsizetype i = b, first_end = b;
    bool small_words = false;
    for (int words = 0; words < kLabelWords; ++words) {
        const qsizetype w = i;
        while (i < text.size() && i - w < kLongestWord
            && (text.at(i).isLetter() || text.at(i) == u'.' || text.at(i) == u'-' || text.at(i) == u'/'))
            ++i;
        if (i == w)
            return false;
        small_words = small_words || (words > 0 && text.at(w).isLower());
        qsizetype j = i;
        while (j < text.size() && j - i < kWideBlanks && (text.at(j) == u' ' || text.at(j) == u'\t'))
            ++j;
        if (small_words && j < text.size() && (j - i == kWideBlanks || (j > i && text.at(j - 1) == u'\t')))
            return true;
        if (j - i > 2)
            return false;
        // A name's part carried over opens no label of several words
        // («Артёма⏎Станиславовича по адресу: …»).
        if (j < text.size() && text.at(j) == u':')
            return words == 0 || name_roles(text.mid(b, first_end - b)).empty();
        if (j == i)
            return false;
        if (words == 0)
            first_end = i;
        i = j;
    }
    return false;
}

} // namespace

std::optional<QString> join_name_lines(const QString& text)
{
    std::optional<QString> out;
    const auto same_case = [](const std::vector<Tok>& toks) {
        const bool upper = names_detail::all_upper(toks.front().text);
        return std::all_of(
            toks.begin(), toks.end(), [upper](const Tok& t) { return names_detail::all_upper(t.text) == upper; });
    };
    // Three words that read as one full name, in one letter case.
    const auto full_name = [&](const std::vector<Tok>& toks) { return same_case(toks) && full_triplet(toks); };
    std::vector<Tok> before; // the last three tokens of the line above
    for (qsizetype lf = text.indexOf(u'\n'); lf >= 0; lf = text.indexOf(u'\n', lf + 1)) {
        // Cheap tests first: a letter ends the line, a capital opens the next.
        qsizetype e = lf;
        while (e > 0 && (text.at(e - 1) == u'\r' || text.at(e - 1) == u' ' || text.at(e - 1) == u'\t'))
            --e;
        qsizetype b = lf + 1;
        while (b < text.size() && (text.at(b) == u' ' || text.at(b) == u'\t'))
            ++b;
        if (e == 0 || b >= text.size() || !(text.at(e - 1).isLetter() || text.at(e - 1) == u'.'))
            continue;
        // «оглы» or «кызы» carried to the next line after a given name and
        // the father's, cut to «о.» or «к.» too, in capitals after capitals:
        // «Алиевой Севиль Намик⏎кызы», «КУЛИЕВА ЛЕЙЛА РАФИК⏎ГЫЗЫ»; or the
        // father's name with it after the given name: «Гасанов Ильхам⏎Намиг о.».
        const auto particle_at = [&text](qsizetype at, bool capitals) {
            if (at + 1 < text.size() && util::one_of(text.at(at), u"ок") && text.at(at + 1) == u'.')
                return at + 2 == text.size() || !text.at(at + 2).isLetter();
            if (!capitals)
                return turkic_particle_at(text, at);
            return at + 4 <= text.size() && particle_in_capitals(QStringView(text).mid(at, 4))
                && (at + 4 == text.size() || !text.at(at + 4).isLetter());
        };
        const bool lower = text.at(b).isLower();
        const bool letter_above = text.at(e - 1).isLetter();
        const bool capitals = !lower && b + 1 < text.size() && text.at(b + 1).isUpper();
        qsizetype father_end = b;
        if (letter_above && !lower && !capitals)
            while (father_end < text.size() && father_end - b <= 20 && text.at(father_end).isLetter())
                ++father_end;
        const bool father_below = father_end > b + 1 && father_end + 1 < text.size() && text.at(father_end) == u' '
            && text.at(father_end + 1).isLower() && particle_at(father_end + 1, false);
        if (letter_above && (lower || capitals || father_below) && (father_below || particle_at(b, capitals))) {
            const qsizetype line = text.lastIndexOf(u'\n', e - 1) + 1;
            const std::vector<Tok> above = tokens_in(text, std::max(line, e - 120), e);
            const std::size_t n = above.size();
            if (n >= 2 && above[n - 1].end == e && adjacent(text, above[n - 2], above[n - 1])
                && std::all_of(above.end() - 2, above.end(), [capitals](const Tok& t) {
                       return !t.init && t.cap() && !is_role_word(t.text) && names_detail::all_upper(t.text) == capitals;
                   })) {
                if (!out)
                    out = text;
                for (qsizetype i = e; i < b; ++i)
                    (*out)[i] = u' ';
                continue;
            }
        }
        if (lower)
            continue;
        if (!text.at(b).isUpper() || opens_with_label(text, b))
            continue;
        const qsizetype line = text.lastIndexOf(u'\n', e - 1) + 1;
        const qsizetype next_end = text.indexOf(u'\n', b) < 0 ? text.size() : text.indexOf(u'\n', b);
        // The last three tokens above and the first three below that can be
        // part of a name (a seal's «М.П.» at a line's end is none of a name's
        // initials), each judged only until three are kept.
        constexpr std::size_t kKept = 3;
        std::vector<Tok> above;
        {
            std::vector<Tok> all = tokens_in(text, std::max(line, e - 120), e);
            for (auto it = all.rbegin(); it != all.rend() && above.size() < kKept; ++it)
                if (!no_name_token(text, *it))
                    above.push_back(std::move(*it));
            std::reverse(above.begin(), above.end());
        }
        std::vector<Tok> below;
        {
            std::vector<Tok> all = tokens_in(text, b, std::min(next_end, b + 120));
            for (auto it = all.begin(); it != all.end() && below.size() < kKept; ++it)
                if (!no_name_token(text, *it))
                    below.push_back(std::move(*it));
        }
        if (above.empty() || below.empty() || above.back().end != e || below.front().start != b)
            continue;
        // The two words stand in different columns of a table set by
        // blanks: the line above's last cell, after a run of blanks, begins
        // well right of the indented line below («…   обл., Белёвский⏎
        // Викторовна      р-н, …»).
        if (b - (lf + 1) >= 2) {
            constexpr qsizetype kWidestCell = 160;
            qsizetype cell = e;
            while (cell > line + 1 && e - cell < kWidestCell && !(text.at(cell - 1) == u' ' && text.at(cell - 2) == u' '))
                --cell;
            if (cell > line + 1 && e - cell < kWidestCell && (cell - line) - (b - (lf + 1)) > 3)
                continue;
        }
        // Or in different cells of rows set by bars: as many bars stand before
        // each on its line where the word below goes on the cell above
        // («| Лапин Олег⏎ Марья Антоновна, дочь |» are two rows' cells).
        {
            const auto bars = [&text](qsizetype from, qsizetype to) {
                return std::count_if(text.begin() + from, text.begin() + to, detect::is_bar);
            };
            if (bars(line, e) != bars(lf + 1, b))
                continue;
        }
        // Words alone on their line between two rows set by blanks, a line
        // or two of such words between, are the rest of a cell above them
        // («ЛЕБЕДЕВА ЭЛЬВИРА   жена   …⏎ЮРЬЕВНА⏎КРЫЛОВА ЗОЯ   дочь   …»), no
        // part of a name in the row below.
        // So are two such lines under each other at one indent («1   Кудрявцев
        // …⏎     Виталий⏎     Ринатович»): the cells' reader takes them.
        const auto indent = [&text](qsizetype from) {
            qsizetype i = from;
            while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t'))
                ++i;
            return i - from;
        };
        const auto lone_below = [&] {
            constexpr qsizetype kLongestCell = 60;
            const qsizetype depth = b - (lf + 1);
            return depth >= 2 && depth == indent(line) && next_end - b <= kLongestCell
                && !QStringView(text).mid(b, next_end - b).trimmed().contains(u"  ");
        };
        if (constexpr qsizetype kRowReach = 400, kLongestCell = 60; line > 1 && e - line <= kLongestCell
            && !QStringView(text).mid(line, e - line).trimmed().contains(u"  ")
            && (QStringView(text).mid(b, std::min(next_end, b + kRowReach) - b).contains(u"   ") || lone_below())) {
            bool under_row = false;
            for (qsizetype end = line - 1, up = 0; !under_row && up < 3 && end > 0; ++up) {
                const qsizetype from = text.lastIndexOf(u'\n', end - 1) + 1;
                if (end - from > kRowReach)
                    break;
                const QStringView above_line = QStringView(text).mid(from, end - from);
                under_row = above_line.contains(u"   ");
                if (!under_row && (above_line.size() > kLongestCell || above_line.trimmed().isEmpty()))
                    break;
                end = from - 1;
            }
            if (under_row)
                continue;
        }
        if (surname_and_initials_across(text, above, below) || initials_across(text, above, below)
            || surname_above_name_below(text, above, below) || given_name_above_patronymic_below(text, above, below)
            || name_above_surname_below(text, above, below) || given_name_and_surname_across(text, above, below)) {
            if (!out)
                out = text;
            for (qsizetype i = e; i < b; ++i)
                (*out)[i] = u' ';
            continue;
        }
        const auto marked = [](const Tok& t) { return !t.init && t.cap() && !name_roles(t.text).empty(); };
        if (!text.at(e - 1).isLetter() || !marked(above.back()) || !marked(below.front()))
            continue;
        const auto run = [&text](const std::vector<Tok>& toks, std::size_t from, std::size_t n) {
            std::vector<Tok> r(
                toks.begin() + static_cast<std::ptrdiff_t>(from), toks.begin() + static_cast<std::ptrdiff_t>(from + n));
            return adjacent_in_a_row(text, r) ? r : std::vector<Tok> {};
        };
        // A name whole on either line is no name broken between them.
        const auto whole = [&](const std::vector<Tok>& toks, std::size_t from) {
            const std::vector<Tok> r = toks.size() >= from + 3 ? run(toks, from, 3) : std::vector<Tok> {};
            return !r.empty() && full_name(r);
        };
        bool join = false;
        if (above.size() >= 2 && !whole(above, above.size() >= 3 ? above.size() - 3 : 0)) {
            std::vector<Tok> r = run(above, above.size() - 2, 2);
            if (!r.empty()) {
                r.push_back(below.front());
                join = full_name(r);
            }
        }
        if (!join && below.size() >= 2 && !whole(below, 0)) {
            std::vector<Tok> r = run(below, 0, 2);
            if (!r.empty()) {
                r.insert(r.begin(), above.back());
                join = full_name(r);
            }
        }
        if (!join)
            continue;
        if (!out)
            out = text;
        for (qsizetype i = e; i < b; ++i)
            (*out)[i] = u' ';
    }
    return out;
}

namespace {



bool spelt_letter(QChar c)
{
    return (c >= u'А' && c <= u'Я') || c == u'Ё';
}

bool line_blank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\u00a0' || c == u'\r';
}

// From `p` before `e`: single Cyrillic capitals with one blank between
// them, three to forty, each standing alone; the end of the last, and the
// word they spell in `word`. `p` when there is no such run.
qsizetype spelt_run(const QString& text, qsizetype p, qsizetype e, QString& word)
{
    word.clear();
    qsizetype q = p;
    while (q < e && word.size() < 40 && spelt_letter(text.at(q))) {
        if (q + 1 < e && !line_blank(text.at(q + 1)) && text.at(q + 1) != u')')
            return p;
        word += text.at(q);
        ++q;
        if (!(q + 1 < e && text.at(q) == u' ' && spelt_letter(text.at(q + 1))))
            break;
        ++q;
    }
    return word.size() >= 3 ? q : p;
}

QString title_cased(const QString& word)
{
    return word.left(1).toUpper() + util::lower(word.mid(1));
}

// A word spelt out that is a surname: one the dictionary marks as a
// surname, or one of a surname's shape that is no noun in its nominative
// singular («Крутояров», a plural genitive to it). A heading spaced out
// («П О С Т А Н О В Л Е Н И Е», «Р Е Ш И Л», «Н А К Л А Д Н А Я») is a word
// of neither.
bool spelt_surname_word(const QString& upper)
{
    const QString w = title_cased(upper);
    if (is_role_word(w))
        return false;
    if (name_roles(w).contains(NameRoles::Surn))
        return true;
    if (!has_surname_shape(w))
        return false;
    static const int nomn = Grammemes::id_of("nomn"), sing = Grammemes::id_of("sing"), noun = Grammemes::id_of("NOUN");
    const std::vector<Parse> readings = morph().parse(util::lower(w));
    return std::none_of(readings.begin(), readings.end(),
        [](const Parse& p) { return p.tag.has(noun) && p.tag.has(nomn) && p.tag.has(sing); });
}

// The trimmed stretch of the line [la, lb).
OffsetPair trimmed_line(const QString& text, qsizetype la, qsizetype lb)
{
    while (la < lb && line_blank(text.at(la)))
        ++la;
    while (lb > la && line_blank(text.at(lb - 1)))
        --lb;
    return { la, lb };
}

bool opens_with_surname_label(const QString& text, OffsetPair line)
{
    static const QString label = QStringLiteral("фамилия");
    return line.second - line.first >= label.size() && util::lower(text.mid(line.first, label.size())) == label
        && (line.second - line.first == label.size() || !text.at(line.first + label.size()).isLetter());
}

// A name's line without its surname: two or three capitalised words, one of
// them a patronymic or a given name («АЛСУ МАРАТОВНА», «Корней Ильич»).
bool given_name_line(const QString& text, OffsetPair line)
{
    if (line.second - line.first > 80)
        return false;
    const QStringList words = text.mid(line.first, line.second - line.first).split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 2 || words.size() > 3)
        return false;
    bool named = false;
    for (const QString& w : words) {
        if (w.size() < 2 || !w.at(0).isUpper()
            || !std::all_of(w.begin(), w.end(), [](QChar c) { return c.isLetter() || c == u'-'; }))
            return false;
        const QString t = title_cased(w);
        const NameRoles roles = name_roles(t);
        named = named || roles.contains(NameRoles::Patr) || roles.contains(NameRoles::Name) || has_patronymic_shape(t);
    }
    return named;
}

// The nearest line above or below [la, lb) with anything on it, one blank
// line skipped at most; empty when none.
OffsetPair neighbour_line(const QString& text, qsizetype la, qsizetype lb, bool above)
{
    for (int step = 0; step < 2; ++step) {
        qsizetype a, b;
        if (above) {
            if (la == 0)
                return { 0, 0 };
            b = la - 1;
            a = b == 0 ? 0 : text.lastIndexOf(u'\n', b - 1) + 1;
        } else {
            if (lb >= text.size())
                return { 0, 0 };
            a = lb + 1;
            b = text.indexOf(u'\n', a);
            if (b < 0)
                b = text.size();
        }
        const OffsetPair t = trimmed_line(text, a, b);
        if (t.second > t.first)
            return t;
        la = a;
        lb = b;
    }
    return { 0, 0 };
}

// A surname spelt out with blanks between its letters on a line of its own,
// a former one in brackets after it («Г А Л И Е В А  (Х А Й Р У Л Л И Н А)»),
// after a «Фамилия» label on that line or beside a line with the rest of
// the name or with the label.
std::optional<OffsetPair> spelt_surname(const QString& text, qsizetype la, qsizetype lb)
{
    const OffsetPair line = trimmed_line(text, la, lb);
    qsizetype a = line.first;
    const qsizetype e = line.second;
    bool labelled = false;
    if (e - a >= 12 && (text.at(a) == u'Ф' || text.at(a) == u'ф') && opens_with_surname_label(text, line)) {
        qsizetype q = a + 7;
        if (q < e && text.at(q) == u':')
            ++q;
        if (q >= e || !line_blank(text.at(q)))
            return std::nullopt;
        while (q < e && line_blank(text.at(q)))
            ++q;
        a = q;
        labelled = true;
    }
    // Cheap first: a capital, a blank and a capital.
    if (e - a < 5 || !spelt_letter(text.at(a)) || text.at(a + 1) != u' ' || !spelt_letter(text.at(a + 2)))
        return std::nullopt;
    QString word, former;
    qsizetype end = spelt_run(text, a, e, word);
    if (end == a)
        return std::nullopt;
    qsizetype r = end;
    while (r < e && r - end < 8 && line_blank(text.at(r)))
        ++r;
    if (r < e && text.at(r) == u'(') {
        const qsizetype s = spelt_run(text, r + 1, e, former);
        if (s == r + 1 || s >= e || text.at(s) != u')')
            return std::nullopt;
        end = r = s + 1;
    }
    if (r != e || !spelt_surname_word(word) || (!former.isEmpty() && !spelt_surname_word(former)))
        return std::nullopt;
    if (!labelled) {
        const auto beside = [&text](OffsetPair l) {
            return l.second > l.first && (opens_with_surname_label(text, l) || given_name_line(text, l));
        };
        if (!beside(neighbour_line(text, la, lb, true)) && !beside(neighbour_line(text, la, lb, false)))
            return std::nullopt;
    }
    return OffsetPair { a, end };
}

// The name part a form's label asks for, read at the end of [a, b): «Имя»,
// «Отчество (при наличии)», «Фамилия / Surname:»; 0 for none, else 'S', 'N'
// or 'P'.
char name_field_label(const QString& text, qsizetype a, qsizetype b)
{
    constexpr qsizetype kLongestLabel = 40;
    if (b - a > kLongestLabel)
        return 0;
    QStringView v = QStringView(text).mid(a, b - a);
    for (const QChar cut : { u'(', u'/' })
        if (const qsizetype at = v.indexOf(cut); at > 0)
            v = v.left(at);
    v = v.trimmed();
    if (v.endsWith(u':'))
        v.chop(1);
    v = v.trimmed();
    static const std::array<std::pair<QStringView, char>, 3> labels { { { u"фамилия", 'S' }, { u"имя", 'N' },
        { u"отчество", 'P' } } };
    for (const auto& [word, field] : labels) {
        if (v.size() < word.size())
            continue;
        const qsizetype at = v.size() - word.size();
        if ((at == 0 || !v.at(at - 1).isLetter()) && util::lower(v.mid(at).toString()) == word)
            return field;
    }
    return 0;
}

// A Turkic patronymic's particle after the father's name in a form's cell,
// whole or cut: «Отчество Ариф оглы», «Отчество Ариф о.».
bool particle_after_label(const QString& word)
{
    return is_patronymic_particle(word) || word == u"о." || word == u"к.";
}

// A noun or an adjective in the dictionary, no function word: a common word
// a form's label can take as its name part («Фамилия: Зима», «Имя: Лиана»).
bool noun_or_adjective(const QString& word)
{
    static const int noun = Grammemes::id_of("NOUN"), adjf = Grammemes::id_of("ADJF");
    static const std::vector<int> function_words = [] {
        std::vector<int> ids;
        for (const char* g : { "ADVB", "NPRO", "PREP", "CONJ", "PRCL", "INTJ", "PRED", "NUMR" })
            ids.push_back(Grammemes::id_of(g));
        return ids;
    }();
    const std::vector<Parse> readings = morph().parse(util::lower(word));
    return std::any_of(readings.begin(), readings.end(), [](const Parse& p) { return p.tag.has(noun) || p.tag.has(adjf); })
        && std::none_of(readings.begin(), readings.end(), [](const Parse& p) {
               return std::any_of(function_words.begin(), function_words.end(), [&p](int g) { return p.tag.has(g); });
           });
}

// One word of the name part `field` alone in [a, b): letters with a capital
// first, one hyphenated part at most; a word the dictionary lacks, or one it
// reads as that part or that has the part's shape. «ИГОРЬ» under «Имя».
bool form_name_word(const QString& text, qsizetype a, qsizetype b, char field)
{
    constexpr qsizetype kLongestWord = 30;
    if (b - a < 2 || b - a > kLongestWord || !text.at(a).isUpper())
        return false;
    bool hyphen = false;
    for (qsizetype i = a; i < b; ++i) {
        const QChar c = text.at(i);
        if (c == u'-' && !hyphen && i > a && i + 1 < b && text.at(i + 1).isLetter())
            hyphen = true;
        else if (!c.isLetter())
            return false;
    }
    const QString word = text.mid(a, b - a);
    if (!known(word))
        return true;
    const NameRoles roles = name_roles(word);
    switch (field) {
    case 'S':
        return roles.contains(NameRoles::Surn) || has_surname_shape(title_cased(word));
    case 'N':
        // A given name the dictionary knows only as a common noun, in the
        // nominative a label asks for: «Имя Лиана», not «Имя файла».
        return roles.contains(NameRoles::Name)
            || (roles.empty() && !is_role_word(title_cased(word)) && nominative_noun(word) && noun_or_adjective(word));
    default:
        return roles.contains(NameRoles::Patr) || has_patronymic_shape(title_cased(word));
    }
}

// The name parts written in a form's blanks, each between runs of
// underscores after its label on the same line: «Фамилия ____ ТКАЧЕНКО ____
// Имя ____ ОЛЕГ ____ Отчество ____ НИКОЛАЕВИЧ ____».
void form_blank_names(const QString& text, qsizetype la, qsizetype lb, std::vector<OffsetPair>& out)
{
    constexpr qsizetype kLongestLine = 400;
    if (lb - la > kLongestLine || !util::holds_text(QStringView(text).mid(la, lb - la), u"__"))
        return;
    // The stretches between runs of two underscores or more.
    std::vector<OffsetPair> parts;
    qsizetype from = la;
    for (qsizetype i = la; i < lb;) {
        if (text.at(i) == u'_' && i + 1 < lb && text.at(i + 1) == u'_') {
            parts.push_back(trimmed_line(text, from, i));
            while (i < lb && text.at(i) == u'_')
                ++i;
            from = i;
            continue;
        }
        ++i;
    }
    parts.push_back(trimmed_line(text, from, lb));
    for (std::size_t k = 0; k + 1 < parts.size(); ++k)
        if (const char field = name_field_label(text, parts[k].first, parts[k].second);
            field && form_name_word(text, parts[k + 1].first, parts[k + 1].second, field))
            out.push_back(parts[k + 1]);
}

// The name parts on a form's blanks with their labels in brackets on the
// line under them («__ТКАЧЕНКО__  __ОЛЕГ__⏎  (фамилия)   (имя)»): each
// value takes the label standing most under its blank.
void form_under_names(const QString& text, qsizetype la, qsizetype lb, std::vector<OffsetPair>& out)
{
    constexpr qsizetype kLongestLine = 400;
    constexpr std::size_t kMostLabels = 8;
    if (lb - la > kLongestLine || lb >= text.size() || !util::holds_text(QStringView(text).mid(la, lb - la), u"__"))
        return;
    const qsizetype na = lb + 1;
    qsizetype nb = text.indexOf(u'\n', na);
    if (nb < 0)
        nb = text.size();
    if (nb - na > kLongestLine)
        return;
    const std::vector<detect::BracketLabel> labels = detect::bracket_labels(text, na, nb, kMostLabels);
    std::vector<char> fields;
    for (const detect::BracketLabel& l : labels)
        fields.push_back(name_field_label(text, l.start, l.end));
    if (std::all_of(fields.begin(), fields.end(), [](char f) { return f == 0; }))
        return;
    for (const detect::BlankValue& v : detect::blank_values(text, la, lb, kMostLabels))
        if (const detect::BracketLabel* l = detect::label_under(labels, v)) {
            const char field = fields[static_cast<std::size_t>(l - labels.data())];
            if (field && form_name_word(text, v.start, v.end, field))
                out.emplace_back(v.start, v.end);
        }
}

// The values of a form's cell of name parts' labels, each with one blank and
// no colon before its value: «Фамилия КАЛИНИЧЕНКО», «имя ЛАРИСА», «Фамилия
// ИВАНОВА Имя МАРИЯ», an item's number before them («1. Фамилия
// ГАЙНУЛЛИНА»). A value is one word of its part, a Turkic particle after a
// patronymic allowed («ШАВКАТ ЎҒЛИ»); a cell with any other word gives none.
std::vector<OffsetPair> label_cell_values(const QString& text, OffsetPair cell)
{
    constexpr qsizetype kLongestCell = 120;
    constexpr std::size_t kMostWords = 9;
    auto [a, b] = cell;
    if (b - a > kLongestCell)
        return {};
    // An item's number: «1.», «2)».
    qsizetype q = a;
    while (q < b && q - a < 3 && text.at(q).isDigit())
        ++q;
    if (q > a && q < b && (text.at(q) == u'.' || text.at(q) == u')') && q + 1 < b && text.at(q + 1) == u' ') {
        a = q + 1;
        while (a < b && line_blank(text.at(a)))
            ++a;
    }
    std::vector<OffsetPair> words;
    for (qsizetype w = a; w < b && words.size() <= kMostWords;) {
        qsizetype e = w;
        while (e < b && !line_blank(text.at(e)))
            ++e;
        words.emplace_back(w, e);
        w = e;
        while (w < b && line_blank(text.at(w)))
            ++w;
    }
    if (words.size() < 2 || words.size() > kMostWords)
        return {};
    std::vector<OffsetPair> out;
    for (std::size_t k = 0; k < words.size();) {
        const auto [la, lb] = words[k];
        const char field = k + 1 < words.size() ? name_field_label(text, la, lb) : 0;
        if (!field || std::any_of(text.begin() + la, text.begin() + lb, [](QChar c) { return !c.isLetter(); }))
            return {};
        const auto [v, w] = words[k + 1];
        // A patronymic's particle after the father's name.
        if (field == 'P' && k + 2 < words.size()
            && particle_after_label(text.mid(words[k + 2].first, words[k + 2].second - words[k + 2].first))
            && form_name_word(text, v, w, 'N')) {
            out.emplace_back(v, words[k + 2].second);
            k += 3;
            continue;
        }
        if (!form_name_word(text, v, w, field))
            return {};
        out.emplace_back(v, w);
        k += 2;
    }
    return out;
}

// The cells of a line: stretches between runs of two blanks or more.
std::vector<OffsetPair> wide_cells(const QString& text, OffsetPair line)
{
    std::vector<OffsetPair> cells;
    qsizetype from = line.first;
    for (qsizetype i = line.first; i < line.second;) {
        if (line_blank(text.at(i)) && (text.at(i) == u'\t' || (i + 1 < line.second && line_blank(text.at(i + 1))))) {
            if (i > from)
                cells.emplace_back(from, i);
            while (i < line.second && line_blank(text.at(i)))
                ++i;
            from = i;
            continue;
        }
        ++i;
    }
    if (line.second > from)
        cells.emplace_back(from, line.second);
    return cells;
}

// Which of the name labels' words the text holds in any case: «фамили»
// (surname_after_its_word), and «фамилия», «имя» or «отчество» (a label
// of name_field_label, which form_label_names needs), read in one pass.
struct NameLabelWords {
    bool surname_stem = false;
    bool label = false;
};

NameLabelWords name_label_words(const QString& text)
{
    NameLabelWords out;
    const QStringView all(text);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const char16_t c = all[i].unicode();
        // The second letter first: «и» and «о» open most Russian words.
        const auto at = [&](QStringView word) {
            return all.size() - i >= word.size() && QChar(all[i + 1]).toLower() == word[1]
                && all.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
        };
        if (c == u'ф' || c == u'Ф') {
            if (at(u"фамили")) {
                out.surname_stem = true;
                out.label = out.label || at(u"фамилия");
            }
        } else if (c == u'и' || c == u'И')
            out.label = out.label || at(u"имя");
        else if (c == u'о' || c == u'О')
            out.label = out.label || at(u"отчество");
        if (out.surname_stem && out.label)
            break;
    }
    return out;
}

// A form's name parts after their labels with no colon or blank between,
// in capitals: several to a line, wide blanks or one between («Фамилия
// КАЛИНИЧЕНКО      Имя ДМИТРИЙ      Отчество АЛЕКСАНДРОВИЧ»), or one to a
// line with another part's label on the line above or below («Фамилия
// ГАЙНУЛЛИНА⏎   Имя АЛСУ⏎   Отчество РУСТЕМОВНА»).
void form_label_names(const QString& text, qsizetype la, qsizetype lb, std::vector<OffsetPair>& out)
{
    constexpr qsizetype kLongestLine = 400;
    const OffsetPair line = trimmed_line(text, la, lb);
    if (line.second - line.first > kLongestLine || line.second - line.first < 6)
        return;
    const auto in_capitals = [&text](OffsetPair v) {
        const QStringView s = QStringView(text).mid(v.first, v.second - v.first);
        return std::none_of(s.begin(), s.end(), [](QChar c) { return c.isLower(); });
    };
    // Written as a name is written, where another part's label stands on the
    // line above or below: «Фамилия Кипиани⏎Имя Кетеван⏎Отчество Ревазовна».
    const auto as_a_name = [&text](OffsetPair v) {
        const QStringView s = QStringView(text).mid(v.first, v.second - v.first);
        return s.size() >= 2 && s.at(0).isUpper() && s.at(1).isLower();
    };
    std::vector<OffsetPair> values;
    bool cased = false;
    for (const OffsetPair& cell : wide_cells(text, line))
        for (const OffsetPair& v : label_cell_values(text, cell))
            if (in_capitals(v))
                values.push_back(v);
            else if (as_a_name(v)) {
                values.push_back(v);
                cased = true;
            }
    if (values.empty())
        return;
    if (values.size() == 1 || cased) {
        const auto labelled = [&](bool above) {
            const OffsetPair l = neighbour_line(text, la, lb, above);
            if (l.second <= l.first)
                return false;
            const std::vector<OffsetPair> cells = wide_cells(text, l);
            return !cells.empty() && !label_cell_values(text, cells.front()).empty();
        };
        if (!labelled(true) && !labelled(false))
            return;
    }
    out.insert(out.end(), values.begin(), values.end());
}

// The words that name a surname a former one: «прежняя», «девичья»,
// «предыдущая», «бывшая», in the nominative or genitive; and the participle
// of one who bore it before («ранее имевшая фамилию Коваль»).
const std::array<QStringView, 12>& former_words()
{
    static const std::array<QStringView, 12> words { u"прежняя", u"прежней", u"девичья", u"девичьей", u"предыдущая",
        u"предыдущей", u"бывшая", u"бывшей", u"имевшая", u"имевший", u"носившая", u"носивший" };
    return words;
}

// Where a former surname's word that begins at `at` of `line` ends, or -1.
qsizetype former_word_at(QStringView line, qsizetype at)
{
    for (const QStringView w : former_words())
        if (line.mid(at, w.size()).compare(w, Qt::CaseInsensitive) == 0
            && (at + w.size() == line.size() || !line.at(at + w.size()).isLetter()))
            return at + w.size();
    return -1;
}

// Whether a former surname's word ends right before `at`, blanks between.
bool former_word_before(QStringView line, qsizetype at)
{
    const auto [b, e] = word_before(line, at);
    return b < e && former_word_at(line, b) == e;
}

// A surname in capitals right after the word «фамилия» in any case inside
// a sentence, «на» or a colon perhaps between: «фамилия КОРОВИНА, изменена
// …», «сменила фамилию на ЛАПИНА в 2010 году»; after a former surname's
// word in any case («прежняя фамилия — Пак», «смена фамилии (прежняя —
// Цой)»). One word of a surname; a
// heading's words («ФАМИЛИЯ ИМЯ ОТЧЕСТВО») and a run of capitals after it
// are left to the other rules.
void surname_after_its_word(const QString& text, qsizetype la, qsizetype lb, std::vector<OffsetPair>& out)
{
    constexpr qsizetype kLongestLine = 2000;
    static const QString stem = QStringLiteral("фамили");
    if (lb - la > kLongestLine)
        return;
    const QStringView line = QStringView(text).mid(la, lb - la);
    // The stem's first letter is looked for, and the stem compared there:
    // a caseless search of each line costs many times more.
    for (qsizetype at = 0; at + stem.size() <= line.size(); ++at) {
        if ((line.at(at) != u'ф' && line.at(at) != u'Ф')
            || line.mid(at, stem.size()).compare(stem, Qt::CaseInsensitive) != 0)
            continue;
        if (at > 0 && line.at(at - 1).isLetter()) {
            at += stem.size() - 1;
            continue;
        }
        qsizetype i = at + stem.size();
        const qsizetype word_end = i;
        while (i < line.size() && i - word_end < 3 && line.at(i).isLower())
            ++i;
        static const QSet<QString> endings { QStringLiteral("я"), QStringLiteral("ю"), QStringLiteral("и"),
            QStringLiteral("ей") };
        if (!endings.contains(util::lower(line.mid(word_end, i - word_end).toString()))
            || (i < line.size() && line.at(i).isLetter()))
            continue;
        const auto blanks = [&](qsizetype k) {
            while (k < line.size() && line_blank(line.at(k)))
                ++k;
            return k;
        };
        i = blanks(i);
        // A former surname's word before the stem, or opening a bracket
        // after it: «прежняя фамилия — Пак», «о смене фамилии (прежняя —
        // Пак)».
        bool former = former_word_before(line, at);
        if (i < line.size() && line.at(i) == u'(')
            if (const qsizetype f = former_word_at(line, blanks(i + 1)); f > 0) {
                former = true;
                i = blanks(f);
            }
        if (i < line.size() && (line.at(i) == u':' || line.at(i) == u'—' || line.at(i) == u'–'))
            i = blanks(i + 1);
        if (line.mid(i, 3) == u"на " || line.mid(i, 3) == u"на\t")
            i = blanks(i + 3);
        // In quotes, in any case, and the new one after «на» in quotes too:
        // «изменить фамилию «Лыков» на «Зотов»».
        const auto opens_quote = [&line](qsizetype k) {
            return k < line.size() && (line.at(k) == u'«' || line.at(k) == u'"' || line.at(k) == u'“');
        };
        const bool quoted = opens_quote(i);
        if (quoted)
            ++i;
        qsizetype e = i;
        while (e < line.size() && e - i <= 30 && (line.at(e).isLetter() || line.at(e) == u'-'))
            ++e;
        const auto closes_quote = [&line](qsizetype k) {
            return k < line.size() && (line.at(k) == u'»' || line.at(k) == u'"' || line.at(k) == u'”');
        };
        if (quoted && !closes_quote(e))
            continue;
        // After a former surname's word also in ordinary case: «Пак», «Ким».
        const auto title = [&line](qsizetype a, qsizetype b) {
            return line.at(a).isUpper() && std::all_of(line.begin() + a + 1, line.begin() + b, [](QChar c) {
                return c.isLower() || c == u'-';
            });
        };
        if (e - i < 2 || line.at(i).unicode() < 0x400
            || !((e - i >= 3 && names_detail::all_upper(line.mid(i, e - i).toString())) || ((former || quoted) && title(i, e))))
            continue;
        if (quoted) {
            // The new surname after the old one: «… «Лыков» на «Зотов»».
            qsizetype n = blanks(e + 1);
            if (line.mid(n, 3) == u"на " && opens_quote(blanks(n + 3))) {
                const qsizetype a = blanks(n + 3) + 1;
                qsizetype b = a;
                while (b < line.size() && b - a <= 30 && (line.at(b).isLetter() || line.at(b) == u'-'))
                    ++b;
                if (b - a >= 2 && closes_quote(b) && (title(a, b) || names_detail::all_upper(line.mid(a, b - a).toString()))
                    && form_name_word(text, la + a, la + b, 'S'))
                    out.emplace_back(la + a, la + b);
            }
        }
        // Another word in capitals after it: a heading, or a name the other rules read whole.
        const qsizetype next = blanks(e);
        if (next < line.size() && line.at(next).isUpper())
            continue;
        const QString word = title_cased(line.mid(i, e - i).toString());
        if (is_role_word(word)
            || !(form_name_word(text, la + i, la + e, 'S')
                || (former && (is_east_asian_surname(word) || may_be_surname(word) || nominative_noun(word)))))
            continue;
        out.emplace_back(la + i, la + e);
    }
}

// The name part a label standing alone asks for: a table's cell «Фамилия»,
// «Имя:», «Отчество (при наличии)»; 0 for none, else 'S', 'N' or 'P'.
char whole_name_label(const QString& text, qsizetype a, qsizetype b)
{
    const char field = name_field_label(text, a, b);
    if (!field)
        return 0;
    // The label's word opens the cell: «Дата рождения», «Прежняя фамилия» ask for other things.
    const QStringView v = QStringView(text).mid(a, b - a).trimmed();
    static const std::array<QStringView, 3> words { u"фамилия", u"имя", u"отчество" };
    const QStringView word = words[field == 'S' ? 0 : field == 'N' ? 1 : 2];
    return v.size() >= word.size() && util::lower(v.left(word.size()).toString()) == word ? field : 0;
}

// A table's heading word in [a, b) that asks for no name: «Должность»,
// «Телефон», «Дата рождения», «№». Such a cell is a heading's, never a
// name part's value.
bool table_heading_word(const QString& text, qsizetype a, qsizetype b)
{
    static const QSet<QString> words = word_set(
        u"№ №№ должность телефон тел адрес дата подпись примечание примечания статус роль пол возраст год "
        u"место гражданство паспорт e-mail email почта родство отдел подразделение организация профессия "
        u"специальность стаж оклад сумма доля снилс инн номер комментарий основание категория тип описание "
        u"звание образование квалификация разряд контакты сведения документ период количество");
    std::tie(a, b) = trimmed_line(text, a, b);
    qsizetype e = a;
    while (e < b && e - a <= 16 && (text.at(e).isLetter() || text.at(e) == u'-' || text.at(e) == u'№'))
        ++e;
    return e > a && (e == b || !text.at(e).isLetter()) && words.contains(util::lower(text.mid(a, e - a)));
}

// The value of a name part `field` in [a, b) after its own label: one word
// with a capital first as form_name_word reads it, and for a surname any
// other noun or adjective too («Зима», «ВОЛК»), which a label makes a name
// whatever the dictionary reads; a patronymic with its Turkic particle
// («Намик кызы»). A dash, «нет», «не указано» and labels are none.
std::optional<OffsetPair> labelled_name_value(const QString& text, qsizetype a, qsizetype b, char field)
{
    std::tie(a, b) = trimmed_line(text, a, b);
    if (b - a < 2 || whole_name_label(text, a, b) || table_heading_word(text, a, b))
        return std::nullopt;
    qsizetype e = a;
    while (e < b && (text.at(e).isLetter() || (text.at(e) == u'-' && e > a)))
        ++e;
    if (e < b) {
        qsizetype p = e;
        while (p < b && line_blank(text.at(p)))
            ++p;
        if (field != 'P' || p == e || !is_patronymic_particle(text.mid(p, b - p).trimmed()))
            return std::nullopt;
    }
    if (form_name_word(text, a, e, field))
        return OffsetPair { a, b };
    if (field != 'S' || !text.at(a).isUpper())
        return std::nullopt;
    const QString word = title_cased(text.mid(a, e - a));
    if (is_role_word(word))
        return std::nullopt;
    return noun_or_adjective(word) ? std::optional<OffsetPair>(OffsetPair { a, b }) : std::nullopt;
}

// Name parts each in a cell of their own under a label: the label's cell
// and the value's beside it in one row («| Фамилия | Петрова | Имя | Анна
// |», «Фамилия⇥Петрова», one part to a row too), or a heading's row of
// labels over rows of values in the same columns («| Фамилия | Имя | …
// |⏎| Петрова | Анна | …»); and a label with its colon before the value on
// its line or after a comma («Фамилия: Зима», «…, имя: Анна»).
void names_in_labelled_cells(const QString& text, std::vector<OffsetPair>& out)
{
    constexpr qsizetype kLongestCell = 60;
    const auto short_cell = [](const OffsetPair& c) { return c.second > c.first && c.second - c.first <= kLongestCell; };
    std::vector<char> heading; // the field each column of a heading asks for
    if (text.contains(u'|') || text.contains(u'\t'))
        detect::for_each_table_row(
            text,
            [&](const detect::TableRow& row) {
                if (row.kind != detect::TableRow::Bars && row.kind != detect::TableRow::Tabs) {
                    heading.clear();
                    return;
                }
                std::vector<char> fields(row.cells.size());
                for (std::size_t k = 0; k < row.cells.size(); ++k)
                    if (short_cell(row.cells[k]))
                        fields[k] = whole_name_label(text, row.cells[k].first, row.cells[k].second);
                // One name label among other headings' words is a heading too:
                // «| № | Фамилия | Должность | Телефон |».
                const auto labels = std::count_if(fields.begin(), fields.end(), [](char f) { return f != 0; });
                bool others = false, all_others_headings = true;
                for (std::size_t k = 0; k < row.cells.size(); ++k)
                    if (!fields[k] && row.cells[k].second > row.cells[k].first
                        && !QStringView(text).mid(row.cells[k].first, row.cells[k].second - row.cells[k].first)
                                .trimmed()
                                .isEmpty()) {
                        others = true;
                        if (!short_cell(row.cells[k])
                            || !table_heading_word(text, row.cells[k].first, row.cells[k].second))
                            all_others_headings = false;
                    }
                if (labels == 1 && others && all_others_headings) {
                    heading = fields;
                    return;
                }
                if (labels >= 2) {
                    // A heading's row when no label has a value beside it.
                    bool pairs = false;
                    for (std::size_t k = 0; k + 1 < row.cells.size(); ++k)
                        if (fields[k] && !fields[k + 1] && short_cell(row.cells[k + 1])
                            && labelled_name_value(text, row.cells[k + 1].first, row.cells[k + 1].second, fields[k]))
                            pairs = true;
                    if (!pairs) {
                        heading = fields;
                        return;
                    }
                }
                for (std::size_t k = 0; k + 1 < row.cells.size(); ++k)
                    if (fields[k] && short_cell(row.cells[k + 1]))
                        if (const auto v
                            = labelled_name_value(text, row.cells[k + 1].first, row.cells[k + 1].second, fields[k]))
                            out.push_back(*v);
                if (heading.size() == row.cells.size())
                    for (std::size_t k = 0; k < row.cells.size(); ++k)
                        if (heading[k] && short_cell(row.cells[k]))
                            if (const auto v
                                = labelled_name_value(text, row.cells[k].first, row.cells[k].second, heading[k]))
                                out.push_back(*v);
            },
            [&heading] { heading.clear(); });
    // «Фамилия: Зима» at a line's start or after a comma or a semicolon.
    // Every such label has its colon: a text with none holds no label's value.
    if (!text.contains(u':'))
        return;
    // A label stands first on its line or after a comma, a semicolon or a
    // colon, at most eight blanks between: only the first letter after each
    // such mark is read (the marks found by the string search, a label
    // compared where that letter may open one), not every letter of the text.
    static const std::array<QStringView, 3> labels { u"фамилия", u"имя", u"отчество" };
    std::array<std::vector<qsizetype>, 3> places;
    const QStringView all(text);
    // The marks in one reading, in text order.
    std::vector<qsizetype> anchors { 0 };
    for (qsizetype d = 0; d < all.size(); ++d)
        if (const char16_t u = all[d].unicode(); u == u'\n' || u == u',' || u == u';' || u == u':')
            anchors.push_back(d + 1);
    // A form's numbered item may open the line before its label: «1.2. Имя:
    // ЛЕВ», «3) Фамилия: …». Where the label begins past it, or `i`.
    const auto past_item = [&all](qsizetype i) {
        qsizetype j = i;
        while (j < all.size() && j - i < 8 && (all[j].isDigit() || all[j] == u'.'))
            ++j;
        if (j == i || !all[i].isDigit() || j >= all.size())
            return i;
        if (all[j] == u')')
            ++j;
        else if (all[j - 1] != u'.')
            return i;
        const qsizetype number_end = j;
        while (j < all.size() && j - number_end < 4 && line_blank(all[j]))
            ++j;
        return j > number_end ? j : i;
    };
    for (const qsizetype a : anchors) {
        qsizetype i = a;
        while (i < all.size() && i - a < 8 && line_blank(all[i]))
            ++i;
        if (i < all.size() && (a == 0 || all[a - 1] == u'\n'))
            i = past_item(i);
        if (i >= all.size())
            continue;
        const char16_t c = all[i].unicode();
        const std::size_t f = c == u'ф' || c == u'Ф' ? 0 : c == u'и' || c == u'И' ? 1 : c == u'о' || c == u'О' ? 2 : 3;
        if (f != 3 && all.sliced(i).startsWith(labels[f], Qt::CaseInsensitive))
            places[f].push_back(i);
    }
    for (std::size_t f = 0; f < labels.size(); ++f) {
        const QStringView label = labels[f];
        qsizetype past = 0; // a match never begins inside the one before
        for (const qsizetype at : places[f]) {
            if (at < past)
                continue;
            past = at + label.size();
            qsizetype p = at;
            while (p > 0 && p > at - 8 && line_blank(text.at(p - 1)))
                --p;
            // Or after a numbered item that opens its line.
            if (p > 0 && (text.at(p - 1) == u'.' || text.at(p - 1) == u')')) {
                qsizetype q = p - 1;
                while (q > 0 && p - q < 8 && (text.at(q - 1).isDigit() || text.at(q - 1) == u'.'))
                    --q;
                while (q > 0 && p - q < 16 && line_blank(text.at(q - 1)))
                    --q;
                if (q < p - 1 && text.at(q).isDigit() && (q == 0 || text.at(q - 1) == u'\n'))
                    p = q;
            }
            if (p > 0 && !util::one_of(text.at(p - 1), u"\n,;:"))
                continue;
            qsizetype c = at + label.size();
            // «Отчество (при наличии):».
            if (c + 1 < text.size() && text.at(c) == u' ' && text.at(c + 1) == u'(')
                if (const qsizetype close = QStringView(text).mid(c, 21).indexOf(u')'); close > 0)
                    c += close + 1;
            if (c >= text.size() || text.at(c) != u':')
                continue;
            ++c;
            qsizetype e = c;
            while (e < text.size() && e - c <= kLongestCell && !util::one_of(text.at(e), u"\n\r,;|\t"))
                ++e;
            if (e - c > kLongestCell)
                continue;
            if (const auto v = labelled_name_value(text, c, e, "SNP"[f]))
                out.push_back(*v);
        }
    }
}

// A table's cell that wraps a person's name onto the row below, the other
// cells of that row left empty: a surname and a given name, or a surname
// alone, above; the patronymic (or the given name and patronymic) below in
// the same column («| 1 | Шелестов Корней | 01.02.1980 |⏎|   | Ильич | |»),
// or a Turkic patronymic's particle alone below the three words of the name.
// Each row's part is a mention of its own.
} // namespace

// Read a fourth character at a time, since no such run passes a character
// that is no blank (a search for the four stops at every blank between words).
bool has_four_blanks(QStringView text)
{
    const qsizetype n = text.size();
    qsizetype i = 3;
    while (i < n) {
        if (text[i] != u' ') {
            i += 4;
            continue;
        }
        qsizetype b = i;
        while (b > 0 && i - b < 3 && text[b - 1] == u' ')
            --b;
        qsizetype e = i + 1;
        while (e < n && e - b < 4 && text[e] == u' ')
            ++e;
        if (e - b >= 4)
            return true;
        i = e + 4;
    }
    return false;
}

namespace {

void names_wrapped_in_cells(const QString& text, std::vector<OffsetPair>& out)
{
    // A table set by blanks aligns its columns with runs of them.
    if (!text.contains(u'|') && !text.contains(u'\t') && !has_four_blanks(text))
        return;
    constexpr qsizetype kLongestCell = 60;
    const auto words_of_cell = [&text](std::pair<qsizetype, qsizetype> cell) {
        std::vector<Tok> toks;
        if (cell.second - cell.first > kLongestCell)
            return toks;
        toks = tokens_in(text, cell.first, cell.second);
        // Nothing but capitalised words, one blank between.
        for (std::size_t k = 0; k < toks.size(); ++k)
            if (toks[k].init || !toks[k].cap() || (k > 0 && !adjacent(text, toks[k - 1], toks[k])))
                return std::vector<Tok> {};
        if (!toks.empty() && (toks.front().start != cell.first || toks.back().end != cell.second))
            return std::vector<Tok> {};
        return toks;
    };
    const auto filled = [](const detect::TableRow& r) {
        return std::count_if(r.cells.begin(), r.cells.end(), [](const auto& c) { return c.second > c.first; });
    };
    // A given name the dictionary lacks counts beside a patronymic («Мирра»).
    const auto given = [](const Tok& t) {
        const QString w = title_cased(t.text);
        return name_roles(w).contains(NameRoles::Name) || !known(w);
    };
    const auto patronymic = [](const Tok& t) {
        const QString w = title_cased(t.text);
        return name_roles(w).contains(NameRoles::Patr) || has_patronymic_shape(w);
    };
    // Where the line holding `at` begins.
    const auto line_start = [&text](qsizetype at) {
        const qsizetype lf = at > 0 ? text.lastIndexOf(u'\n', at - 1) : -1;
        return lf + 1;
    };
    // The cell above a row's `k`-th: the same one in a table of bars or
    // tabs; in one set by blanks, the one whose column opens where it does.
    const auto cell_above = [&](const detect::TableRow& above, const detect::TableRow& row,
                                std::size_t k) -> std::optional<std::pair<qsizetype, qsizetype>> {
        if (row.kind != detect::TableRow::Blanks)
            return above.cells[k];
        const qsizetype column = row.cells[k].first - line_start(row.cells[k].first);
        const qsizetype top_line = line_start(above.cells.front().first);
        for (const auto& c : above.cells)
            if (std::abs(c.first - top_line - column) <= 1)
                return c;
        return std::nullopt;
    };
    // A surname and a given name in the cell above a patronymic, or a
    // surname above the given name and patronymic: each row's part is a
    // mention of its own.
    const auto wrapped_name = [&](std::pair<qsizetype, qsizetype> top_cell, std::pair<qsizetype, qsizetype> below_cell) {
        // A Turkic patronymic below ends in its particle: «Роман Али оглы».
        qsizetype words_end = below_cell.second;
        while (words_end > below_cell.first && text.at(words_end - 1).isLower())
            --words_end;
        const bool turkic = words_end < below_cell.second && words_end - below_cell.first >= 2
            && line_blank(text.at(words_end - 1))
            && is_patronymic_particle(text.mid(words_end, below_cell.second - words_end));
        while (turkic && words_end > below_cell.first && line_blank(text.at(words_end - 1)))
            --words_end;
        // Initials alone under a surname alone («| Крапивина |⏎| А.П. |»).
        if (!turkic && below_cell.second - below_cell.first <= 8) {
            const std::vector<Tok> initials = tokens_in(text, below_cell.first, below_cell.second);
            if (!initials.empty() && initials.size() <= 3 && initials.front().start == below_cell.first
                && initials.back().end == below_cell.second
                && std::all_of(initials.begin(), initials.end(), [](const Tok& t) { return t.init; })) {
                const std::vector<Tok> top = words_of_cell(top_cell);
                if (top.size() != 1)
                    return;
                const QString surname = title_cased(top[0].text);
                if (!is_role_word(surname) && !is_place_word(surname) && !thing_word_of_legal_text(surname)
                    && (name_roles(surname).contains(NameRoles::Surn) || has_surname_shape(surname))) {
                    out.emplace_back(top[0].start, top[0].end);
                    out.emplace_back(below_cell.first, below_cell.second);
                }
                return;
            }
        }
        const std::vector<Tok> below = words_of_cell({ below_cell.first, turkic ? words_end : below_cell.second });
        // A surname alone above a given name alone, no patronymic after
        // («| ШИРЯЕВА |⏎| ЖАННА |»): the dictionary knows each as such.
        if (below.size() == 1 && !turkic && !patronymic(below[0])) {
            const std::vector<Tok> top = words_of_cell(top_cell);
            if (top.size() != 1)
                return;
            const QString surname = title_cased(top[0].text), name = title_cased(below[0].text);
            if (name_roles(name).contains(NameRoles::Name) && !is_role_word(name) && !is_place_word(name)
                && !is_role_word(surname) && !is_place_word(surname) && !thing_word_of_legal_text(surname)
                && (name_roles(surname).contains(NameRoles::Surn) || (!known(surname) && has_surname_shape(surname)))) {
                out.emplace_back(top[0].start, top[0].end);
                out.emplace_back(below[0].start, below[0].end);
            }
            return;
        }
        if (below.empty() || below.size() > 2 || (turkic ? below.size() != 2 : !patronymic(below.back())))
            return;
        const std::vector<Tok> top = words_of_cell(top_cell);
        // Surname and given name above a patronymic, or a surname above both.
        const bool parts = below.size() == 1 ? top.size() == 2 && given(top[1]) && !patronymic(top[1])
                                             : top.size() == 1 && given(below[0]);
        if (!parts) // an empty cell above has no surname to read
            return;
        // The surname one the dictionary marks so or lacks: a common word
        // above («Сомова», a possessive) is the recogniser's to judge with
        // its line, unless it stands alone over the given name and
        // patronymic, which leave it no other reading («Горбунов⏎Никита
        // Самвелович»); a thing's or a paper's word is none.
        const QString surname = title_cased(top[0].text);
        const bool over_name_and_patronymic
            = ((top.size() == 1 && below.size() == 2)
                  || (top.size() == 2 && name_roles(title_cased(top[1].text)).contains(NameRoles::Name)))
            && !thing_word_of_legal_text(surname) && !lettered_word(surname);
        // A place's name of a surname's shape is one there too: «Ершов».
        const bool place = is_place_word(surname) && !(over_name_and_patronymic && has_surname_shape(surname));
        if (is_role_word(surname) || place
            || (known(surname) && !name_roles(surname).contains(NameRoles::Surn) && !over_name_and_patronymic))
            return;
        out.emplace_back(top.front().start, top.back().end);
        out.emplace_back(below.front().start, turkic ? below_cell.second : below.back().end);
    };
    // The surname, the given name and the patronymic each alone in a row of
    // their column, as a narrow cell wraps a name in capitals («| 1 |
    // БЕЛОУСОВА |⏎|   | ЕЛИЗАВЕТА |⏎|   | ИЛЬИНИЧНА |»).
    const auto name_down_three_rows = [&](std::pair<qsizetype, qsizetype> surname_cell,
                                          std::pair<qsizetype, qsizetype> given_cell,
                                          std::pair<qsizetype, qsizetype> patronymic_cell) {
        const std::vector<Tok> s = words_of_cell(surname_cell), g = words_of_cell(given_cell),
                               p = words_of_cell(patronymic_cell);
        if (s.size() != 1 || g.size() != 1 || p.size() != 1 || !patronymic(p[0]) || !given(g[0]) || patronymic(g[0]))
            return;
        const QString surname = title_cased(s[0].text);
        if (is_role_word(surname) || thing_word_of_legal_text(surname) || lettered_word(surname)
            || (is_place_word(surname) && !has_surname_shape(surname)))
            return;
        for (const Tok& t : { s[0], g[0], p[0] })
            out.emplace_back(t.start, t.end);
    };
    detect::TableRow above, above2;
    detect::for_each_table_row(
        text,
        [&](const detect::TableRow& row) {
            if ((row.kind == detect::TableRow::Bars || row.kind == detect::TableRow::Tabs) && above.kind == row.kind
                && above2.kind == row.kind && above.cells.size() == row.cells.size()
                && above2.cells.size() == row.cells.size() && filled(row) <= filled(above)
                && filled(above) < filled(above2))
                for (std::size_t k = 0; k < row.cells.size(); ++k)
                    name_down_three_rows(above2.cells[k], above.cells[k], row.cells[k]);
            const bool aligned = row.kind == detect::TableRow::Blanks && !row.cells.empty() && !above.cells.empty();
            if (above.kind == row.kind
                && (((row.kind == detect::TableRow::Bars || row.kind == detect::TableRow::Tabs)
                        && above.cells.size() == row.cells.size())
                    || aligned)
                && filled(row) < filled(above))
                for (std::size_t k = 0; k < row.cells.size(); ++k) {
                    // A Turkic patronymic's particle alone below the three
                    // words of the name, the father's name last («| Алиев
                    // Рашад Эмин |⏎|  | оглы |»).
                    if (const auto [pa, pb] = row.cells[k];
                        pb > pa && pb - pa <= 5 && is_patronymic_particle(text.mid(pa, pb - pa))) {
                        const auto top_cell = cell_above(above, row, k);
                        const std::vector<Tok> top = top_cell ? words_of_cell(*top_cell) : std::vector<Tok> {};
                        if (top.size() == 3 && given(top[1]) && given(top[2]) && !patronymic(top[2])
                            && !is_role_word(title_cased(top[0].text)) && !is_place_word(title_cased(top[0].text))) {
                            out.emplace_back(top.front().start, top.back().end);
                            out.emplace_back(pa, pb);
                        }
                        continue;
                    }
                    if (const auto top_cell = cell_above(above, row, k))
                        wrapped_name(*top_cell, row.cells[k]);
                }
            // A row set by blanks whose cell wraps onto a line of that one
            // cell alone, which reads as no row («1.  Горбунов   1976
            // боцман⏎    Никита Самвелович»): its column is the cell's.
            if (row.kind == detect::TableRow::Blanks && row.cells.size() >= 2 && row.next < text.size()) {
                const qsizetype b = row.next;
                qsizetype s = b;
                while (s < text.size() && s - b <= kLongestCell && line_blank(text.at(s)))
                    ++s;
                qsizetype e = s;
                while (e < text.size() && e - s <= kLongestCell && text.at(e) != u'\n')
                    ++e;
                // Blanks padding the line to the table's width go on past the cell.
                qsizetype cell_end = e;
                while (cell_end < text.size() && cell_end - s <= detect::TableRow::kLongestRow
                    && line_blank(text.at(cell_end)))
                    ++cell_end;
                while (e > s && line_blank(text.at(e - 1)))
                    --e;
                // The first column's cell wraps to the line's start.
                const bool first_column = s == b && row.cells.front().first == line_start(row.cells.front().first);
                if ((s > b || first_column) && e > s && (cell_end == text.size() || text.at(cell_end) == u'\n'))
                    for (const auto& c : row.cells)
                        if (c.first - line_start(c.first) == s - b) {
                            wrapped_name(c, { s, e });
                            break;
                        }
                // Or the given name and the patronymic each on a line of its
                // own under the surname, another column's wrapped piece
                // perhaps beside («2    ТРОФИМОВ    24.07.1981 …⏎     ГРИГОРИЙ
                // 188161⏎     ГЕННАДЬЕВИЧ»).
                const auto piece_from = [&](qsizetype from) -> std::optional<std::pair<qsizetype, qsizetype>> {
                    qsizetype ps = from;
                    while (ps < text.size() && ps - from <= kLongestCell && line_blank(text.at(ps)))
                        ++ps;
                    qsizetype pe = ps;
                    while (pe < text.size() && pe - ps <= kLongestCell && text.at(pe) != u'\n'
                        && !(line_blank(text.at(pe)) && pe + 1 < text.size() && line_blank(text.at(pe + 1))))
                        ++pe;
                    while (pe > ps && line_blank(text.at(pe - 1)))
                        --pe;
                    if (pe <= ps || ps - from > kLongestCell)
                        return std::nullopt;
                    return std::pair { ps, pe };
                };
                if (const auto given_piece = piece_from(b))
                    for (const auto& c : row.cells) {
                        const qsizetype column = c.first - line_start(c.first);
                        if (column != given_piece->first - b)
                            continue;
                        qsizetype next = given_piece->second;
                        while (next < text.size() && next - given_piece->second <= detect::TableRow::kLongestRow
                            && text.at(next) != u'\n')
                            ++next;
                        if (next < text.size() && text.at(next) == u'\n')
                            if (const auto patronymic_piece = piece_from(next + 1);
                                patronymic_piece && patronymic_piece->first - (next + 1) == column)
                                name_down_three_rows(c, *given_piece, *patronymic_piece);
                        break;
                    }
            }
            above2 = std::move(above);
            above = row;
        },
        [&above, &above2] {
            above = {};
            above2 = {};
        });
}

// A whole name in a table's column under a heading that asks for one
// («Ф.И.О.», «ФИО», «Фамилия, имя, отчество»), of two or three capitalised
// words, one blank between, each a name's by the dictionary or unknown to it
// («| Сингх Гурприт |», a foreign crew member's): down to a row of another
// kind or count of cells, or a line that is no row.
void whole_names_under_headings(const QString& text, std::vector<OffsetPair>& out)
{
    if (!text.contains(u'|') && !text.contains(u'\t'))
        return;
    constexpr qsizetype kLongestCell = 60;
    const auto heading = [&text](std::pair<qsizetype, qsizetype> c) {
        if (c.second - c.first > 32)
            return false;
        const QString v = util::lower(text.mid(c.first, c.second - c.first).trimmed());
        return v == u"фио" || v == u"ф.и.о." || v == u"ф. и. о." || v == u"фамилия, имя, отчество"
            || v == u"фамилия имя отчество";
    };
    const auto name_word = [](const Tok& t) {
        const QString w = title_cased(t.text);
        return !t.init && t.cap() && t.text.size() >= 2 && !is_role_word(w) && !is_place_word(w)
            && (!known(w) || !name_roles(w).empty());
    };
    std::optional<std::size_t> column;
    std::size_t cells = 0;
    detect::TableRow::Kind kind = detect::TableRow::None;
    detect::for_each_table_row(
        text,
        [&](const detect::TableRow& row) {
            if (column && (row.kind != kind || row.cells.size() != cells))
                column.reset();
            if (!column) {
                if (row.kind == detect::TableRow::Blanks)
                    return;
                for (std::size_t k = 0; k < row.cells.size(); ++k)
                    if (heading(row.cells[k])) {
                        column = k;
                        cells = row.cells.size();
                        kind = row.kind;
                    }
                return;
            }
            const auto [a, b] = row.cells[*column];
            if (b - a > kLongestCell)
                return;
            const std::vector<Tok> toks = tokens_in(text, a, b);
            if (toks.size() < 2 || toks.size() > 3 || toks.front().start != a || toks.back().end != b)
                return;
            for (std::size_t k = 0; k < toks.size(); ++k)
                if (!name_word(toks[k]) || (k > 0 && !adjacent(text, toks[k - 1], toks[k])))
                    return;
            out.emplace_back(a, b);
        },
        [&column] { column.reset(); });
}

// Where a Turkic particle in capitals of the words' script follows `at`
// as a whole word, a few blanks between: its end, else -1. «КЫЗЫ», «ОГЛЫ»;
// «UGLI», «OGLI», «KIZI» of an Uzbek or Azerbaijani name's Latin spelling.
qsizetype capital_particle_after(const QString& text, qsizetype at, bool latin)
{
    qsizetype p = at;
    while (p < text.size() && p - at < 4 && (text.at(p) == u' ' || text.at(p) == u'\u00a0'))
        ++p;
    if (p == at)
        return -1;
    qsizetype e = p;
    while (e < text.size() && e - p <= 4 && text.at(e).isLetter())
        ++e;
    if (e - p != 4 || (e < text.size() && (text.at(e).isLetterOrNumber() || text.at(e) == u'-')))
        return -1;
    static const QSet<QString> cyrillic = word_set(u"КЫЗЫ ОГЛЫ ГЫЗЫ УГЛИ КИЗИ");
    static const QSet<QString> roman = word_set(u"UGLI OGLI KIZI QIZI OGLU KYZY");
    return (latin ? roman : cyrillic).contains(text.mid(p, 4)) ? e : -1;
}

// A full name in capitals closed by a Turkic particle: the particle marks
// it whatever the dictionary knows of the given name and the father's
// («ШАХБАЗОВА НУРАНА ЭЛЬЧИН КЫЗЫ», «YULDASHEV SHERZOD IKROM UGLI»). Three
// words before it take a surname's shape or mark in the first; two are the
// given name and the father's. The end of the particle, else -1.
qsizetype capitals_before_particle(const QString& text, const std::vector<Tok>& toks, std::size_t i)
{
    const Tok& t = toks[i];
    if (t.init || t.text.size() < 2 || !names_detail::all_upper(t.text) || is_role_word(name_cased(t.text)))
        return -1;
    const bool latin = is_latin_letter(t.text.at(0));
    if (!latin && t.text.at(0).unicode() < 0x400)
        return -1;
    const auto word = [&](std::size_t k) {
        return k < toks.size() && !toks[k].init && toks[k].text.size() >= 2 && names_detail::all_upper(toks[k].text)
            && is_latin_letter(toks[k].text.at(0)) == latin && adjacent(text, toks[k - 1], toks[k]);
    };
    if (!word(i + 1))
        return -1;
    if (const qsizetype e = capital_particle_after(text, toks[i + 1].end, latin); e > 0)
        return e;
    if (!word(i + 2))
        return -1;
    // The particle first: the surname's reading is asked of few words.
    const qsizetype e = capital_particle_after(text, toks[i + 2].end, latin);
    if (e < 0)
        return -1;
    const QString cased = name_cased(t.text);
    const bool surname = surname_beside(Tok { t.start, t.end, cased })
        || has_surname_shape(latin ? latin_to_cyrillic(cased) : cased);
    return surname ? e : -1;
}

// A surname with the former one in brackets right after it, both of a
// surname's mark or shape and written alike, in any case: «САВЕЛЬЕВОЙ
// (ГРОМОВОЙ) МАРИНЕ ПЕТРОВНЕ». The person takes a given name and
// patronymic after the bracket. Its end, else -1.
qsizetype surname_with_former(const QString& text, const std::vector<Tok>& toks, std::size_t i)
{
    const Tok& t = toks[i];
    if (i + 1 >= toks.size() || t.init || !t.cap() || t.text.size() < 3 || t.text.at(0).unicode() < 0x400)
        return -1;
    const Tok& f = toks[i + 1];
    const qsizetype open = f.start - 1;
    if (f.init || open < t.end || open - t.end > 2 || text.at(open) != u'(' || f.end >= text.size()
        || text.at(f.end) != u')' || names_detail::all_upper(t.text) != names_detail::all_upper(f.text)
        || f.text.size() < 3 || f.text.at(0).unicode() < 0x400)
        return -1;
    for (qsizetype k = t.end; k < open; ++k)
        if (text.at(k) != u' ' && text.at(k) != u'\u00a0')
            return -1;
    const auto surname_like = [](const Tok& w) {
        const QString cased = name_cased(w.text);
        return !is_role_word(cased) && !is_place_word(cased)
            && (surname_word(Tok { w.start, w.end, cased }) || has_surname_shape(cased));
    };
    qsizetype e = f.end + 1;
    const auto blanks_before = [&](const Tok& g) {
        bool blanks = g.start > e && g.start - e <= 3;
        for (qsizetype k = e; blanks && k < g.start; ++k)
            blanks = text.at(k) == u' ' || text.at(k) == u'\u00a0';
        return blanks;
    };
    // Its given name and patronymic after the bracket, alike in case
    // whatever the surnames' («КОВАЛЬ (ЛЕЩ) Анна Сергеевна»), or its
    // initials («Коваль (Лещ) А.С.»).
    // The patronymic may open the next line, the line broken after the given
    // name: «ЩУКИНОЙ (БУРМИСТРОВОЙ) ТАИСИЕЙ⏎РИНАТОВНОЙ».
    std::optional<Tok> below;
    if (i + 3 == toks.size()) {
        qsizetype k = toks[i + 2].end;
        while (k < text.size() && k - toks[i + 2].end < 8 && (text.at(k) == u' ' || text.at(k) == u'\r'))
            ++k;
        if (k < text.size() && text.at(k) == u'\n') {
            ++k;
            while (k < text.size() && text.at(k) == u' ')
                ++k;
            qsizetype w = k;
            while (w < text.size() && w - k <= 24 && text.at(w).isLetter())
                ++w;
            if (w - k >= 4 && w - k <= 24 && text.at(k).isUpper())
                below = Tok { k, w, text.mid(k, w - k) };
        }
    }
    if (i + 3 < toks.size() || below) {
        const Tok& g = toks[i + 2];
        const Tok& p = below ? *below : toks[i + 3];
        if (blanks_before(g) && (below || adjacent(text, g, p))
            && names_detail::all_upper(g.text) == names_detail::all_upper(p.text)) {
            const Tok gc { g.start, g.end, name_cased(g.text) }, pc { p.start, p.end, name_cased(p.text) };
            // Before the given name with a patronymic the bracket's word is
            // the former surname, a common noun too («Мусина (Ложка) Дилноза
            // Андреевна»); a role or a place is none.
            const QString former = name_cased(f.text);
            const bool noun = nominative_noun(former) && !is_role_word(former) && !is_place_word(former)
                && !place_name(former);
            // So is a word the dictionary lacks before it, or an East Asian
            // surname: «Церетели (Хабибуллина) Роза Вахтанговна».
            const QString current = name_cased(t.text);
            const bool unknown_surname = (!known(current) || is_east_asian_surname(current))
                && surname_slot(text, Tok { t.start, t.end, current });
            if ((surname_like(t) || unknown_surname) && (surname_like(f) || noun) && name_patr({ gc, pc }))
                return with_particle(text, p.end);
        }
    }
    // Before initials the bracket's word of a surname's shape is the former
    // surname though a town be called so too: «Лебедева (Шилова) Д.А.».
    const auto former_before_initials = [&] {
        const QString cased = name_cased(f.text);
        return i + 2 < toks.size() && toks[i + 2].init && !is_role_word(cased) && has_surname_shape(cased);
    };
    if (!surname_like(t) || !(surname_like(f) || former_before_initials()))
        return -1;
    if (i + 2 < toks.size() && toks[i + 2].init && blanks_before(toks[i + 2])) {
        qsizetype end = toks[i + 2].end;
        if (i + 3 < toks.size() && toks[i + 3].init && adjacent(text, toks[i + 2], toks[i + 3], true))
            end = toks[i + 3].end;
        return end;
    }
    return e;
}

} // namespace

bool town_of_two_words(const QString& first_word, const QString& second_word)
{
    if (first_word.size() < 4 || second_word.size() < 3)
        return false;
    const QString first = title_cased(first_word), second = title_cased(second_word);
    static const int noun = Grammemes::id_of("NOUN"), inanimate = Grammemes::id_of("inan"),
                     adjf = Grammemes::id_of("ADJF"), geox = Grammemes::id_of("Geox");
    const std::vector<Parse> readings = morph().parse(util::lower(second));
    if (names_a_place_with(first, second))
        return std::any_of(readings.begin(), readings.end(),
            [](const Parse& p) { return p.tag.has(geox) || (p.tag.has(noun) && p.tag.has(inanimate)); });
    // Before a place that is no name part, a first word the dictionary
    // reads as a noun or a name too goes with it by case and number
    // («НАБЕРЕЖНЫХ ЧЕЛНАХ», «СЕРГИЕВ ПОСАД»).
    if (!name_roles(second).empty())
        return false;
    const std::vector<Parse> firsts = morph().parse(util::lower(first));
    for (const Parse& y : readings) {
        if (!y.tag.has(geox))
            continue;
        for (const Parse& x : firsts)
            if ((x.tag.has(adjf) || (x.tag.has(noun) && x.tag.has(inanimate)))
                && x.tag.grammatical_case() == y.tag.grammatical_case() && x.tag.number() == y.tag.number())
                return true;
    }
    return false;
}

std::vector<OffsetPair> find_person_spans(const QString& text, names_detail::TextLines* lines)
{
    if (lines) {
        *lines = {};
        lines->data = text.constData();
        lines->size = text.size();
    }
    // The form's readers below find a name only after a label's word: a
    // text with none is not read for them line by line.
    const NameLabelWords labels = name_label_words(text);
    std::vector<OffsetPair> out;
    std::vector<NounOpening> openings;
    qsizetype la = 0;
    while (la <= text.size()) {
        qsizetype lb = text.indexOf(QLatin1Char('\n'), la);
        if (lb < 0)
            lb = text.size();
        // The line's tokens serve the widening of its mentions too.
        names_detail::LineTokens line { &text, la, lb, tokens_in(text, la, lb) };
        // Each token is judged once, for the line's mentions here and for
        // the known places on it later.
        std::vector<char> no_name(line.toks.size());
        std::transform(line.toks.begin(), line.toks.end(), no_name.begin(),
            [&text](const Tok& t) { return static_cast<char>(no_name_token(text, t)); });
        // A settlement's letter and its name after it are no initial and
        // surname («В Г. НИЖНЕМ НОВГОРОДЕ», «В Д. МАЛАЯ ВИШЕРА», «В Г. КОРОЛЁВЕ»).
        for (std::size_t k = 0; k + 1 < line.toks.size(); ++k)
            if (line.toks[k].init && line.toks[k].text.size() == 2 && util::one_of(line.toks[k].text.at(0), u"ГСДПХ")
                && (town_after_letter(line.toks[k], line.toks[k + 1],
                        k + 2 < line.toks.size() && adjacent(text, line.toks[k + 1], line.toks[k + 2])
                            ? &line.toks[k + 2]
                            : nullptr)
                    || (line.toks[k].text == u"Г." && !line.toks[k + 1].init && line.toks[k + 1].cap()
                        && town_after_in(text, line.toks[k].start))))
                no_name[k] = no_name[k + 1] = 1;
        const bool drop = std::find(no_name.begin(), no_name.end(), 1) != no_name.end();
        std::vector<Tok> kept;
        if (drop)
            for (std::size_t k = 0; k < line.toks.size(); ++k)
                if (!no_name[k])
                    kept.push_back(line.toks[k]);
        const std::vector<Tok>& toks = drop ? kept : line.toks;
        // A surname spelt out letter by letter fills its line: no other name there.
        const std::optional<OffsetPair> spelt = spelt_surname(text, la, lb);
        if (spelt)
            out.push_back(*spelt);
        else {
            form_blank_names(text, la, lb, out);
            if (labels.label) {
                form_label_names(text, la, lb, out);
                form_under_names(text, la, lb, out);
            }
            if (labels.surname_stem)
                surname_after_its_word(text, la, lb, out);
        }
        const std::size_t n = spelt ? 0 : toks.size();
        // Capitalised words with a name mark, asked for once per token.
        std::vector<char> marked(n);
        for (std::size_t k = 0; k < n; ++k)
            marked[k] = marked_word(toks[k]);
        std::size_t i = 0;
        while (i < n) {
            const Tok& t = toks[i];
            // A name after a citizenship and the state's name: «гражданка
            // Эстонской Республики Кайя Тамм».
            if (!t.init && is_citizenship_word(t.text))
                if (const auto end = name_after_citizenship(text, toks, i)) {
                    out.push_back(widened(text, { toks[end->first].start, toks[end->second].end }));
                    i = end->second + 1;
                    continue;
                }
            // A given name the dictionary lacks after a word of kinship, alone:
            // «За сыном Омидом и дочерью Сарой». Its readings are guessed from
            // its ending, a place's among them for many a woman's name that
            // ends in a consonant («супругу Гульбахор»): the likeliest one
            // decides.
            // So is a woman's name the dictionary knows only as a common word
            // («сестра Рута», «дочерью Миланой»), and one greeted in a letter,
            // in the nominative («Здравствуй, Мира!», «Дорогая Рута»).
            if (i > 0 && !toks[i - 1].init && adjacent(text, toks[i - 1], t)
                && ((kinship_word(toks[i - 1].text) && unknown_given_name(t)
                        && !(is_place_word(t.text) && !guessed_animate(t.text)))
                    || (unmarked_given_name(t.text) && kinship_word(util::lower(toks[i - 1].text))))
                && !(i + 1 < n && adjacent(text, t, toks[i + 1]) && (toks[i + 1].cap() || toks[i + 1].init))) {
                out.emplace_back(t.start, t.end);
                ++i;
                continue;
            }
            if (unmarked_given_name(t.text) && t.text.endsWith(u'а') && greeted(text, t)
                && !(i + 1 < n && adjacent(text, t, toks[i + 1]) && (toks[i + 1].cap() || toks[i + 1].init))) {
                out.emplace_back(t.start, t.end);
                ++i;
                continue;
            }
            // A name alone after «по имени», in any spelling, a nickname too:
            // «знакомый по имени Лёха» (a pet's is no token here).
            if (!t.init && t.cap() && t.text.size() >= 3 && t.text.at(0).unicode() >= 0x400
                && !(i + 1 < n && adjacent(text, t, toks[i + 1]) && (toks[i + 1].cap() || toks[i + 1].init)))
                if (const WordBefore b = word_before_wrap(text, t.start);
                    ((b.word() == u"имени" && word_before_wrap(text, b.at).word() == u"по") || after_calling_verb(text, b))
                    && !is_role_word(t.text) && !is_place_word(t.text)) {
                    out.emplace_back(t.start, t.end);
                    ++i;
                    continue;
                }
            if (surname_before_said_former(text, t)) {
                out.emplace_back(t.start, t.end);
                ++i;
                continue;
            }
            if (const std::size_t j = particle_name(text, toks, i); j > i) {
                out.push_back(widened(text, { t.start, toks[j].end }));
                i = j + 1;
                continue;
            }
            if (const std::size_t j = ticket_name(text, toks, i); j + 1 > i) {
                out.emplace_back(t.start, toks[j].end - glued_ticket_title(toks[j].text));
                i = j + 1;
                continue;
            }
            if (const auto name = titled_ticket_name(text, toks, i)) {
                out.emplace_back(toks[name->first].start, toks[name->second].end);
                i = name->second + 1;
                continue;
            }
            if (const std::size_t k = spelled_twice(text, toks, i); k > 0) {
                out.emplace_back(toks[i].start, toks[i + k - 1].end);
                out.emplace_back(toks[i + k].start, toks[i + 2 * k - 1].end);
                i += 2 * k;
                continue;
            }
            if (const qsizetype e = glued_initials_after(text, t); e > 0) {
                out.emplace_back(t.start, e);
                while (i < n && toks[i].start < e)
                    ++i;
                continue;
            }
            // A full name closed by a particle in capitals, and a surname
            // with the former one in brackets.
            if (const qsizetype e
                = std::max(capitals_before_particle(text, toks, i), surname_with_former(text, toks, i));
                e > 0) {
                // The form's label took the surname alone just before.
                while (!out.empty() && out.back().first >= t.start && out.back().second <= e)
                    out.pop_back();
                out.emplace_back(t.start, e);
                while (i < n && toks[i].start < e)
                    ++i;
                continue;
            }
            // Surname, given name and patronymic.
            if (i + 3 <= n && marked[i] && marked[i + 1] && marked[i + 2]) {
                const std::vector<Tok> win3(
                    toks.begin() + static_cast<std::ptrdiff_t>(i), toks.begin() + static_cast<std::ptrdiff_t>(i + 3));
                // A patronymic before a run of four blanks or more closes its
                // column: the word after it opens the next one, as two
                // parties' names side by side do («Котов Олег Ильич
                // Рябова Анна Ильинична»).
                const bool column_closed
                    = patronymic_tok(win3[1]) && !names_detail::in_one_column(win3[1], win3[2]);
                if (adjacent_in_a_row(text, win3) && !column_closed && full_triplet(win3)) {
                    out.push_back(widened(text, { win3.front().start, win3.back().end }));
                    i += 3;
                    continue;
                }
            }
            // A surname and up to two initials after it; two initials make a
            // surname of any word that may be one.
            if (i + 1 < n && toks[i + 1].init && adjacent(text, t, toks[i + 1], true) && !t.init && t.cap()
                && !(i + 2 < n && plural_before_town(t, toks[i + 1], &toks[i + 2]))) {
                std::size_t j = i + 1;
                while (j < n && j - i <= 2 && toks[j].init && adjacent(text, toks[j - 1], toks[j], true))
                    ++j;
                // A common word before initials that a surname follows is
                // no surname: «Заявление И.И. Иванова».
                // Nor is a title or other word the dictionary gives no
                // surname's mark: «Профессор А.А. Иванов».
                // A surname that initials follow in turn begins the next
                // person of a list: «Шелестов А.А. Крутояров Б.Б.». Nor does
                // a common word after them that only its place could make a
                // surname (none by its shape either), or an adjective of the
                // noun after it, take them
                // from a word before that may be one: «с ответчика Волка
                // Д.Е. Расходы … отнести», «с Зайца К.П. Судебные расходы».
                // Nor does a word in capitals the dictionary knows only as a common one after them
                // («ПРИЗНАТЬ КАШТАНОВА Д.В. УТРАТИВШИМ ПРАВО»), but a surname's shape or an adjective's
                // plural («Н.А. РЫЖИКОВОЙ», «М.А. СЕДЫХ»).
                const bool surname_follows = j < n && adjacent(text, toks[j - 1], toks[j], true)
                    && names_detail::in_one_column(toks[j - 1], toks[j]) && surname_slot(text, toks[j])
                    && !sentence_word_in_capitals(toks[j])
                    && !(j + 1 < n && toks[j + 1].init && adjacent(text, toks[j], toks[j + 1], true))
                    && !(surname_beside(t)
                        && ((!surname_beside(toks[j]) && !has_surname_shape(toks[j].text))
                            || (j + 1 < n && adjacent(text, toks[j], toks[j + 1])
                                && agrees_with_next_noun(toks[j].text, toks[j + 1].text))));
                // Alone in its cell or numbered item a short common noun in
                // capitals is a surname too: «2\tКОВШ Н.С.».
                const bool slot
                    = ((surname_slot(text, t) && !short_noun_out_of_place(text, t, i > 0 ? &toks[i - 1] : nullptr))
                          || (j > i + 2 && noun_alone_with_initials(text, t, toks[j - 1])))
                    && (!surname_follows || surname_word(t));
                // One initial makes a surname of a word of a surname's shape
                // (in capitals too), and of any word that may be one in a
                // row of such persons: «КРУТОЯРОВ Г. ПЕТРОВ А.», «Волк М.
                // Шило З.».
                const QString cased = t.text.left(1) + util::lower(t.text.mid(1));
                const auto one_initial_pair = [&](std::size_t k) {
                    return k + 1 < n && !toks[k].init && toks[k].cap() && toks[k + 1].init
                        && adjacent(text, toks[k], toks[k + 1], true) && surname_slot(text, toks[k])
                        && (surname_beside(toks[k])
                            || has_surname_shape(toks[k].text.left(1) + util::lower(toks[k].text.mid(1))))
                        && !(k + 2 < n && toks[k + 2].init && adjacent(text, toks[k + 1], toks[k + 2], true));
                };
                // A common noun in its nominative takes one initial in a row
                // beside a person whose surname has its marks or shape
                // («Шило З. Петров А.»), and after a party's role any noun
                // its apposition can be («ответчика Зимы У.»).
                const auto strong_pair = [&](std::size_t k) {
                    return one_initial_pair(k)
                        && (surname_word(toks[k])
                            || has_surname_shape(toks[k].text.left(1) + util::lower(toks[k].text.mid(1))));
                };
                // The persons of a row stand side by side or apart by a comma
                // or a semicolon: «Гвоздь В., Алиев К.».
                const auto listed = [&text](const Tok& left, const Tok& right) {
                    if (adjacent(text, left, right, true))
                        return true;
                    if (right.start - left.end > 3)
                        return false;
                    int marks = 0;
                    for (qsizetype k = left.end; k < right.start; ++k) {
                        const QChar c = text.at(k);
                        if (c == u',' || c == u';')
                            ++marks;
                        else if (c != u' ' && c != u'\u00a0')
                            return false;
                    }
                    return marks == 1;
                };
                const bool in_row = (j < n && listed(toks[j - 1], toks[j])) ? one_initial_pair(j) : false;
                const bool after_row
                    = i >= 2 && listed(toks[i - 1], t) && toks[i - 1].init && one_initial_pair(i - 2);
                const bool one = j == i + 2 && surname_slot(text, t)
                    && !plural_before_town(t, toks[i + 1], j < n ? &toks[j] : nullptr)
                    && ((has_surname_shape(cased) && !is_place_word(cased))
                        || (surname_beside(t) && (in_row || after_row))
                        || (!is_place_word(t.text) && nominative_noun(t.text)
                            && ((in_row && strong_pair(j)) || (after_row && strong_pair(i - 2))))
                        || (i > 0 && !toks[i - 1].init && adjacent(text, toks[i - 1], t)
                            && is_role_word(toks[i - 1].text) && !is_place_word(t.text)
                            && (animate_apposition(toks[i - 1].text, t.text)
                                || thing_apposition(toks[i - 1].text, t.text)))
                        // A signature: «________ Гвоздь В.», «Исполнитель: Ковш Н.».
                        || (!is_place_word(t.text) && !lettered_word(t.text) && nominative_noun(t.text)
                            && signature_before(text, t.start) && closes_its_cell(text, toks[i + 1].end)));
                // Alone in its cell or numbered item: «1. Гвоздь В. — продавец».
                const bool alone = j == i + 2 && noun_alone_with_initials(text, t, toks[i + 1])
                    && !(i + 2 < n && toks[i + 2].init && adjacent(text, toks[i + 1], toks[i + 2], true));
                if ((j > i + 2 && slot) || (j > i + 1 && (surname_word(t) || one || alone))) {
                    out.emplace_back(t.start, toks[j - 1].end);
                    i = j;
                    continue;
                }
            }
            // Up to three initials and a surname after them.
            if (t.init) {
                std::size_t j = i;
                while (j + 1 < n && j - i < 2 && toks[j + 1].init && adjacent(text, toks[j], toks[j + 1], true))
                    ++j;
                const bool two = j > i;
                // One initial takes a word of a surname's shape («Л.
                // Гусейн-заде»), and a common noun where a signature closes
                // with them: «Исполнитель: В. Гвоздь».
                const auto signed_noun = [&](const Tok& s) {
                    return signature_before(text, t.start) && closes_its_cell(text, s.end) && surname_slot(text, s)
                        && !is_place_word(s.text) && nominative_noun(s.text);
                };
                if (j + 1 < n
                    && (two ? surname_slot(text, toks[j + 1])
                            : surname_word(toks[j + 1]) || signed_noun(toks[j + 1])
                                || (has_surname_shape(toks[j + 1].text) && !is_place_word(toks[j + 1].text)
                                    && surname_slot(text, toks[j + 1])))
                    && adjacent(text, toks[j], toks[j + 1], true)
                    && names_detail::in_one_column(toks[j], toks[j + 1])
                    && !adjective_of_next_noun(text, toks, j + 1)) {
                    out.emplace_back(two_letter_initial_before(text, t.start), toks[j + 1].end);
                    i = j + 2;
                    continue;
                }
            }
            // A given name and a patronymic, widened by an adjacent surname.
            if (i + 2 <= n && adjacent(text, toks[i], toks[i + 1])) {
                // A given name the dictionary lacks counts before a patronymic.
                if (((marked[i] && marked[i + 1]) || (patronymic_tok(toks[i + 1]) && given_name_slot(text, toks, i)))
                    && name_patr({ toks[i], toks[i + 1] })) {
                    out.push_back(widened(text, extend(text, toks[i].start, toks[i + 1].end, line)));
                    if (out.back().first == toks[i].start && i > 0 && adjacent(text, toks[i - 1], toks[i])) {
                        const auto rs = readings_of(text.mid(toks[i].start, toks[i + 1].end - toks[i].start));
                        if (!rs->empty() && noun_surname_opening(text, toks[i - 1], rs->front()))
                            openings.push_back({ out.size() - 1, toks[i - 1] });
                    }
                    i += 2;
                    continue;
                }
                // A given name before a Turkic patronymic, the father's name
                // and its particle («Анны Али кызы»), widened so too.
                if (!toks[i].init && !toks[i + 1].init && toks[i + 1].cap()
                    && (marked[i] || given_name_slot(text, toks, i))) {
                    const qsizetype pe = with_particle(text, toks[i + 1].end);
                    if (pe > toks[i + 1].end) {
                        const auto rs = readings_of(text.mid(toks[i].start, pe - toks[i].start));
                        if (!rs->empty() && set(rs->front().name) && set(rs->front().patronymic)) {
                            out.push_back(widened(text, extend(text, toks[i].start, pe, line)));
                            while (i < n && toks[i].start < out.back().second)
                                ++i;
                            continue;
                        }
                    }
                }
                // Names of other scripts and origins the marks do not cover;
                // a Latin name begins with a Latin letter.
                if (is_latin_letter(toks[i].text.at(0))) {
                    if (const qsizetype e = latin_with_initials(text, toks, i); e > 0) {
                        out.emplace_back(toks[i].start, e);
                        while (i < n && toks[i].end < e)
                            ++i;
                        continue;
                    }
                    if (const std::size_t j = latin_after_role(text, toks, i); j + 1 > i) {
                        out.emplace_back(toks[i].start, toks[j].end);
                        i = j + 1;
                        continue;
                    }
                    // The goods' word before is asked only of a name found.
                    if (i + 3 <= n && adjacent(text, toks[i + 1], toks[i + 2])
                        && latin_name({ toks[i], toks[i + 1], toks[i + 2] })
                        && !after_a_goods_word(text, toks[i].start) && !before_a_model_code(text, toks[i + 2].end)) {
                        out.emplace_back(toks[i].start, toks[i + 2].end);
                        i += 3;
                        continue;
                    }
                    // A third Latin word may stand before the code: «Delphin Imperial Lara 5*».
                    if (latin_name({ toks[i], toks[i + 1] }) && !after_a_goods_word(text, toks[i].start)
                        && !before_a_model_code(text, toks[i + 1].end)
                        && !(i + 3 <= n && adjacent(text, toks[i + 1], toks[i + 2])
                             && is_latin_letter(toks[i + 2].text.at(0)) && before_a_model_code(text, toks[i + 2].end))) {
                        out.emplace_back(toks[i].start, toks[i + 1].end);
                        i += 2;
                        continue;
                    }
                }
                if (const std::size_t j = east_asian_name(text, toks, i); j > i) {
                    out.emplace_back(toks[i].start, toks[j].end);
                    i = j + 1;
                    continue;
                }
            }
            // A woman's given name the dictionary knows only as a common word
            // and a surname beside it, either first: «Со слов Миланы Долгих»,
            // «Переводчик Седых Рута». No other name word follows them.
            if (i + 1 < n && (unmarked_given_name(t.text) || unmarked_given_name(toks[i + 1].text))
                && adjacent(text, t, toks[i + 1]) && names_detail::in_one_column(t, toks[i + 1])
                && !(i + 2 < n && (toks[i + 2].init || toks[i + 2].cap()) && adjacent(text, toks[i + 1], toks[i + 2]))) {
                const auto surname = [&](const Tok& w) {
                    if (w.init || !w.cap() || names_detail::all_upper(w.text))
                        return false;
                    if (w.text.endsWith(u"ых") || w.text.endsWith(u"их"))
                        return adjective_plural_surname(w.text);
                    return surname_word(w) || is_east_asian_surname(w.text) || !known(w.text)
                        || (has_surname_shape(w.text) && !is_place_word(w.text));
                };
                const bool name_first = unmarked_given_name(t.text);
                if (name_first ? surname(toks[i + 1]) && unmarked_name_agrees(t.text, toks[i + 1].text)
                               : unmarked_given_name(toks[i + 1].text) && surname(t)
                                   && unmarked_name_agrees(toks[i + 1].text, t.text)) {
                    out.push_back(widened(text, { t.start, toks[i + 1].end }));
                    i += 2;
                    continue;
                }
            }
            // A Latin surname after one or two Latin initials: «Свидетель T. Jankauskas».
            if (latin_word(t) && t.text.size() >= 3 && !latin_firm_word(t.text)
                && (latin_surname_shape(t) || latin_name_roles(t.text).contains(NameRoles::Surn)
                    || baltic_surname_shape(t)))
                if (const qsizetype b = latin_initials_before(text, t.start, la); b < t.start) {
                    out.emplace_back(b, t.end);
                    ++i;
                    continue;
                }
            if (lone_surname_beside_verb(text, toks, i) || called_by_name(text, toks, i)) {
                // A given name right before it is the person's too: «Затем Роза Черных ушла».
                const bool named = i > 0 && !toks[i - 1].init && toks[i - 1].cap()
                    && !names_detail::all_upper(toks[i - 1].text) && adjacent(text, toks[i - 1], t)
                    && name_roles(toks[i - 1].text).contains(NameRoles::Name);
                out.push_back(widened(text, { named ? toks[i - 1].start : t.start, t.end }));
                ++i;
                continue;
            }
            if (signed_surname(text, t) || surname_after_role(text, toks, i)
                || surname_after_order_word(text, toks, i) || surname_before_verb_in_capitals(text, toks, i)) {
                out.push_back(widened(text, { t.start, t.end }));
                ++i;
                continue;
            }
            ++i;
        }
        if (lines && lines->judged + line.toks.size() <= names_detail::TextLines::kMaxJudged) {
            const bool keep = lines->count + line.toks.size() <= names_detail::TextLines::kMaxTokens;
            lines->judged += line.toks.size();
            names_detail::TextLines::Line& read = lines->kept.emplace_back();
            read.start = la;
            read.toks_kept = keep;
            if (keep) {
                lines->count += line.toks.size();
                read.toks = std::move(line.toks);
            }
            read.no_name = std::move(no_name);
        }
        la = lb + 1;
    }
    names_wrapped_in_cells(text, out);
    names_in_labelled_cells(text, out);
    whole_names_under_headings(text, out);
    if (!openings.empty()) {
        const std::vector<char> surname = confirmed_openings(text, out, openings);
        for (std::size_t k = 0; k < openings.size(); ++k)
            if (surname[k]) {
                out[openings[k].mention].first = openings[k].noun.start;
                if (lines)
                    lines->noun_surnames.push_back(openings[k].noun.start);
            }
    }
    return out;
}

} // namespace verdolina::anon
