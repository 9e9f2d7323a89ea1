// Requisites of persons and firms (taxpayer, registration and insurance
// numbers, accounts, cards, cadastral numbers), birth dates, vehicle plates
// and VINs.
#include "anon/detect_common.h"
#include "anon/names.h"
#include "anon/spans.h"
#include "util/text.h"

#include <QSet>
#include <array>

namespace verdolina::anon::detect {

namespace {

// The numbers in text_words of the budget's and the treasury's abbreviations,
// given while the detectors are built: the tests below read them off the
// one reading of the text's words, not each in a reading of its own.
int kbk_word = -1;
int ufk_word = -1;
// And in folded_words, the budget's, the treasury's and the post's words.
int budget_word = -1;
int treasury_word = -1;
std::array<int, 2> post_words { -1, -1 };

// Whether the text as written holds the word numbered `*word` above.
bool written(const Folded& f, const int* word)
{
    detectors(); // every word numbered
    return f.written(*word);
}

// The words the windows below begin at, by kind, each kind found where the
// text holds it in one reading of the text for all of them.
enum WindowWords : std::size_t {
    kVehicles, // a vehicle's words before its plate
    kWaybills, // a waybill
    kPersonalAccounts, // a personal account
    kTickets, // a ticket
    kCards, // a card
    kSerials, // a serial's label: a gun's, an outboard motor's, a hull's
    kVehicleCodes, // a vehicle's codes
    kAnimalMarks, // an animal's marks
    kForeignAccounts, // an account's word before a foreign account
    kSmallCraft, // a text about small craft
};

// Where a word of the group `group` begins.
const std::vector<qsizetype>& window_starts(const Folded& f, WindowWords group)
{
    return f.starts_of(start_words(), requisite_groups_base() + group);
}

bool snils_check(const QString& value, const QString&)
{
    return snils_valid(value);
}

bool luhn_check(const QString& value, const QString&)
{
    return luhn_valid(value);
}

bool luhn_fails(const QString& value, const QString&)
{
    return !luhn_valid(value);
}

bool ogrn_check(const QString& value, const QString&)
{
    return ogrn_valid(value);
}

bool inn_check(const QString& value, const QString&)
{
    return inn_valid(value);
}

bool imei_check(const QString& value, const QString&)
{
    return imei_valid(value);
}

// A plate begins one to three characters before a digit («А 123 ВС 77»,
// «а123вс77», «АВ 7731 66») or at one («1234 АВ 77»), at the «г» of its
// label («г/н», «гос. номер») or at a trailer's, a motorcycle's or a taxi's
// word, or «регистрационный знак»: the led test of its pattern.
Windows plate_windows(const Folded& f, bool ascii_digits)
{
    const QString& text = f.text;
    Windows out;
    // A label's «г» opens its word; one inside a word («года», «рег.») opens
    // none (a plate beginning with it has its digits' window).
    const auto word_starts = [&](QChar g) {
        for (qsizetype i = text.indexOf(g); i >= 0; i = text.indexOf(g, i + 1))
            if (i == 0 || !text.at(i - 1).isLetter())
                out.emplace_back(i, i);
    };
    word_starts(u'г');
    const auto capitals = static_cast<std::ptrdiff_t>(out.size());
    word_starts(u'Г');
    const auto digits = static_cast<std::ptrdiff_t>(out.size());
    if (ascii_digits)
        for (const auto& [at, length] : f.ascii_runs())
            out.emplace_back(std::max<qsizetype>(0, at - 3), at + length - 2);
    else
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text.at(i).isDigit() || text.at(i).isSurrogate())
                out.emplace_back(std::max<qsizetype>(0, i - 3), i);
    const auto vehicle_words = static_cast<std::ptrdiff_t>(out.size());
    for (const qsizetype at : window_starts(f, kVehicles))
        out.emplace_back(at, at);
    std::sort(out.begin() + vehicle_words, out.end());
    // Each of the lists is in order already: merged, not sorted, they cost
    // their length, not its logarithm more on a long text.
    std::inplace_merge(out.begin(), out.begin() + capitals, out.begin() + digits);
    std::inplace_merge(out.begin(), out.begin() + digits, out.begin() + vehicle_words);
    std::inplace_merge(out.begin(), out.begin() + vehicle_words, out.end());
    return out;
}

// A birth date's label begins with one of these words, in any letter case,
// and a date in words with its day's first word at the start of a word.
Windows birth_label_windows(const Folded& f, bool)
{
    // Read with the starting words, in their one reading of the text.
    const std::size_t base = birth_label_groups_base();
    Windows out;
    for (const qsizetype at : f.starts_of(start_words(), base))
        out.emplace_back(at, at);
    for (const qsizetype at : f.starts_of(start_words(), base + 1))
        if (at == 0 || !f.folded.at(at - 1).isLetter())
            out.emplace_back(at, at);
    std::sort(out.begin(), out.end());
    return out;
}

// Where a word of kinship a list writes after a person's name, a comma
// before it, ends at `e` past the blanks and a comma («Шмелёва Валентина
// Петровна, мать, 1962 г.р.»): where that word begins, or -1.
qsizetype kinship_after_name(const QString& t, qsizetype e)
{
    static const QSet<QString> words = [] {
        QSet<QString> w;
        for (const QString& x : QString::fromUtf16(u"мать отец сын дочь супруг супруга муж жена брат сестра внук внучка "
                                                   u"правнук правнучка бабушка дедушка племянник племянница отчим "
                                                   u"мачеха пасынок падчерица опекун опекаемый опекаемая подопечный "
                                                   u"подопечная")
                                    .split(u' '))
            w.insert(x);
        return w;
    }();
    const auto skip = [&t](qsizetype i) {
        while (i > 0 && (t.at(i - 1) == u' ' || t.at(i - 1) == QChar(0xa0)))
            --i;
        return i;
    };
    e = skip(e);
    if (e == 0 || t.at(e - 1) != u',')
        return -1;
    e = skip(e - 1);
    qsizetype w = e;
    while (w > 0 && e - w <= 12 && t.at(w - 1).isLower())
        --w;
    if (w == e || e - w > 12 || (w > 0 && t.at(w - 1).isLetter()) || !words.contains(t.mid(w, e - w)))
        return -1;
    const qsizetype before = skip(w);
    return before > 0 && t.at(before - 1) == u',' ? w : qsizetype { -1 };
}

// Where the Latin spelling of a name in brackets that closes at `close`
// opens («Ружичка Томаш (Tomáš Růžička)»): the place after its «(», or -1.
// Capitalised words of Latin letters, their marks too, blanks and hyphens
// between.
qsizetype latin_spelling_before(const QString& t, qsizetype close)
{
    constexpr qsizetype kLongest = 60;
    const auto latin = [](QChar c) { return c.isLetter() && c.unicode() < 0x250; };
    qsizetype o = close;
    while (o > 0 && close - o <= kLongest && (latin(t.at(o - 1)) || util::one_of(t.at(o - 1), u" -'")))
        --o;
    if (o == 0 || o == close || close - o > kLongest || t.at(o - 1) != u'(' || !t.at(o).isUpper() || !latin(t.at(o)))
        return -1;
    return o;
}

// Where a citizenship written after a person's name ends at `e` past the
// blanks and a comma («Виртанен Паво, гражданин Финляндии, 1981 г.р.»,
// «…, гражданка Республики Беларусь, …»): where its word begins, a comma
// before it; or -1. The state's name is one to three capitalised words; a
// line may break after a comma.
qsizetype citizenship_after_name(const QString& t, qsizetype e)
{
    const auto skip = [&t](qsizetype i) {
        bool broken = false;
        while (i > 0 && (t.at(i - 1) == u' ' || t.at(i - 1) == QChar(0xa0) || (t.at(i - 1) == u'\n' && !broken)))
            broken = t.at(--i) == u'\n' || broken;
        return i;
    };
    e = skip(e);
    if (e == 0 || t.at(e - 1) != u',')
        return -1;
    e = skip(e - 1);
    for (int words = 0; words < 4; ++words) {
        qsizetype w = e;
        while (w > 0 && e - w <= 20 && t.at(w - 1).isLetter())
            --w;
        if (w == e || e - w > 20 || (w > 0 && t.at(w - 1) != u' ' && t.at(w - 1) != QChar(0xa0)))
            return -1;
        const QStringView word = QStringView(t).mid(w, e - w);
        if (words > 0
            && (word == u"гражданин" || word == u"гражданка" || word == u"подданный" || word == u"подданная")) {
            const qsizetype before = skip(w);
            return before > 0 && t.at(before - 1) == u',' ? w : qsizetype { -1 };
        }
        if (!word.at(0).isUpper())
            return -1;
        e = skip(w);
    }
    return -1;
}

// Whether a bare year at `at` follows a passport's requisites its owner's
// name stands before: past a comma or a semicolon the clause before ends in
// the division code, the issue's date or the passport's number, and
// «паспорт» stands a short way back in the same paragraph («Захарченко И.В.
// предъявил паспорт 46 09 № 738214, выдан … 23.10.2009, код подразделения
// 500-046; 1964 г.р.»).
bool after_passport_requisites(const Folded& f, qsizetype at)
{
    constexpr qsizetype kBack = 240;
    const QString& t = f.text;
    // The words of birth after the year first: most years have none.
    qsizetype g = at + 4;
    while (g < t.size() && g - at < 8 && (t.at(g) == u' ' || t.at(g) == QChar(0xa0)))
        ++g;
    if (g >= t.size() || f.folded.at(g) != u'г')
        return false;
    qsizetype e = at;
    while (e > 0 && (t.at(e - 1) == u' ' || t.at(e - 1) == QChar(0xa0)))
        --e;
    if (e == 0 || (t.at(e - 1) != u';' && t.at(e - 1) != u','))
        return false;
    --e;
    while (e > 0 && (t.at(e - 1) == u' ' || t.at(e - 1) == QChar(0xa0)))
        --e;
    // A date's «г.» after it.
    if (e >= 2 && t.at(e - 1) == u'.' && t.at(e - 2) == u'г') {
        e -= 2;
        while (e > 0 && (t.at(e - 1) == u' ' || t.at(e - 1) == QChar(0xa0)))
            --e;
    }
    const auto digits_before = [&t](qsizetype end) {
        qsizetype s = end;
        while (s > 0 && end - s < 7 && t.at(s - 1).isDigit())
            --s;
        return end - s;
    };
    const qsizetype last = digits_before(e);
    qsizetype s = e - last;
    const bool code = last == 3 && s >= 4 && t.at(s - 1) == u'-' && digits_before(s - 1) == 3;
    const bool date = last == 4 && s >= 6 && t.at(s - 1) == u'.' && digits_before(s - 1) == 2 && t.at(s - 4) == u'.'
        && digits_before(s - 4) >= 1;
    const bool number = last == 6;
    if (!code && !date && !number)
        return false;
    const qsizetype from = std::max<qsizetype>(0, s - kBack);
    const QStringView back = QStringView(f.folded).mid(from, s - from);
    const qsizetype word = back.lastIndexOf(u"паспорт");
    if (word < 0)
        return false;
    // No blank line and no sentence's end between: a dot after a digit or
    // a word of four letters or more, a capital after it («12.03.2015.
    // Договор …»; not «обл. по …» nor «г. Москвы»).
    for (qsizetype i = from + word; i + 2 < s; ++i) {
        if (t.at(i) == u'\n' && t.at(i + 1) == u'\n')
            return false;
        if (t.at(i) != u'.' || t.at(i + 1) != u' ' || !t.at(i + 2).isUpper())
            continue;
        qsizetype w = i;
        while (w > from + word && i - w < 4 && t.at(w - 1).isLetter())
            --w;
        if (t.at(i - 1).isDigit() || i - w >= 4)
            return false;
    }
    return true;
}

// Where a birth date before «г.р.» or «года рождения» may begin: the day of
// a date, at the last two digits of a run; and a bare year only right after
// a person's name, past a comma, a dash, a bracket, a cell's bar or a colon
// («Поляков Г.О.: 1975 г.р.», «Гарипова Амина
// Ильдаровна, 2014 г.р.», «Лосев А.Ю. (1978 г.р.)», «| Абдыкадырова Гульнара
// Асановна | 1964 г.р. |»), a bracketed kinship or role between («(дочь),
// 1991 г.р.»), or the name and a word of kinship after it («…, мать, 1962
// г.р.»), the name's Latin spelling in brackets after it («Ружичка Томаш
// (Tomáš Růžička), 1979 г.р.») or a citizenship after the name («…,
// гражданин Финляндии, 1981 г.р.») or the passport's requisites after the
// name (after_passport_requisites): a year after a word of
// kinship alone or none names no one («Сестра, 2011 года рождения»).
Windows birth_year_windows(const Folded& f, bool ascii_digits)
{
    const QString& t = f.text;
    // The word that ends at `e`, past the blanks, a comma, a dash, a colon or
    // an opening bracket and one line break before it, is the last of a name:
    // an initial, or a capitalised part of a name no role or kinship word.
    const auto after_name = [&t](qsizetype e) {
        const auto skip = [&t](qsizetype i) {
            while (i > 0 && (t.at(i - 1) == u' ' || t.at(i - 1) == u'\t' || t.at(i - 1) == QChar(0xa0)))
                --i;
            return i;
        };
        e = skip(e);
        const qsizetype bar = e > 0 && t.at(e - 1) == u'|' ? e - 1 : -1;
        if (e > 0 && util::one_of(t.at(e - 1), u",(—–-|:"))
            e = skip(e - 1);
        // A cell that wraps the name onto its row's line below, the year
        // opening the cell there: the name's comma ends the cell's part in
        // the line above, before the bar that closes the same column
        // («| Волкова Анна Петровна, |⏎|  | 2012 г.р. |»).
        if (const qsizetype line = bar >= 0 ? t.lastIndexOf(u'\n', bar) + 1 : 0; line >= 2) {
            const qsizetype column = bar - line;
            const qsizetype above = t.lastIndexOf(u'\n', line - 2) + 1;
            const qsizetype close = above + column < line - 1 && t.at(above + column) == u'|'
                ? t.indexOf(u'|', above + column + 1)
                : -1;
            if (close > 0 && close < line && close - above - column <= 80) {
                const qsizetype c = skip(close);
                if (c > above + column + 1 && t.at(c - 1) == u',')
                    e = skip(c - 1);
            }
        }
        // A word of kinship or a role in brackets after the name, or a
        // remark of small words and numbers: «Елисеева Дарья Игоревна (дочь),
        // 1991 г.р.», «Громова Зоя Павловна (комната 2, 14,5 кв. м), 1950 г.р.».
        if (e > 0 && t.at(e - 1) == u')') {
            qsizetype o = e - 1;
            while (o > 0 && e - o <= 30
                && (t.at(o - 1).isLower() || t.at(o - 1).isDigit() || util::one_of(t.at(o - 1), u" ,.-")))
                --o;
            if (o > 0 && o < e - 1 && t.at(o - 1) == u'(' && t.at(o).isLower())
                e = skip(o - 1);
            else if (const qsizetype l = latin_spelling_before(t, e - 1); l > 0)
                e = skip(l - 1);
        }
        // The line may break after the name's comma: «Кондратьева Ирина
        // Олеговна,⏎    1988 г.р.».
        if (e > 0 && t.at(e - 1) == u'\n') {
            e = skip(e > 1 && t.at(e - 2) == u'\r' ? e - 2 : e - 1);
            if (e > 0 && t.at(e - 1) == u',')
                e = skip(e - 1);
        }
        if (e >= 2 && t.at(e - 1) == u'.' && t.at(e - 2).isUpper() && (e < 3 || !t.at(e - 3).isLetter()))
            return true;
        // A Turkic patronymic's particle cut after the father's name: «Алиев
        // Рамиль Ариф о., 1990 г.р.».
        if (e >= 4 && t.at(e - 1) == u'.' && util::one_of(t.at(e - 2), u"ок") && t.at(e - 3) == u' '
            && t.at(e - 4).isLower())
            e = skip(e - 2);
        qsizetype w = e;
        while (w > 0 && e - w <= 30 && t.at(w - 1).isLetter())
            --w;
        // A role in a bracket after the name, in a few words perhaps:
        // «Сидоренко Галиной Ивановной (продавец, 1948 г.р.)», «(бывший
        // супруг Нанимателя, 1974 г.р.)».
        if (w < e && e - w <= 30 && e < t.size() && t.at(e) == u',') {
            qsizetype o = w;
            while (o > 0 && e - o <= 48 && (t.at(o - 1).isLetter() || util::one_of(t.at(o - 1), u" -")))
                --o;
            qsizetype first = o;
            while (first < w && t.at(first) == u' ')
                ++first;
            const qsizetype b = o > 0 && t.at(o - 1) == u'(' && t.at(first).isLower() ? o : -1;
            if (b > 0) {
                e = skip(b - 1);
                if (e > 0 && t.at(e - 1) == u'\n')
                    e = skip(e > 1 && t.at(e - 2) == u'\r' ? e - 2 : e - 1);
                w = e;
                while (w > 0 && e - w <= 30 && t.at(w - 1).isLetter())
                    --w;
            }
        }
        // A Turkic patronymic's particle closes the name: the word before it
        // is the name's («Мамедов Эльвин Рауф оглы, 1997 г.р.»).
        if (w < e && e - w <= 5 && is_patronymic_particle(t.mid(w, e - w))) {
            if (skip(w) == w)
                return false;
            e = skip(w);
            w = e;
            while (w > 0 && e - w <= 30 && t.at(w - 1).isLetter())
                --w;
        }
        if (w == e || e - w > 30 || !t.at(w).isUpper())
            return false;
        const QString word = t.mid(w, e - w);
        if (is_role_word(word))
            return false;
        // After two initials any capitalised word is the surname, the last
        // part of a double one too: «Н.Р. Козел (1991 г.р.)», «А.А.
        // Лебедева-Бондарь (2000 г.р.)».
        qsizetype h = w;
        while (h >= 2 && w - h <= 40 && t.at(h - 1) == u'-' && t.at(h - 2).isLetter()) {
            --h;
            while (h > 0 && w - h <= 40 && t.at(h - 1).isLetter())
                --h;
        }
        qsizetype b = skip(h);
        const auto initial_before = [&t](qsizetype at) {
            return at >= 2 && t.at(at - 1) == u'.' && t.at(at - 2).isUpper() && (at < 3 || !t.at(at - 3).isLetter());
        };
        if (b < h && initial_before(b) && initial_before(skip(b - 2)))
            return true;
        return !known(word) || !name_roles(word).empty() || has_surname_shape(word) || has_patronymic_shape(word);
    };
    Windows out;
    for (const auto& [at, length] : f.runs_of_digits(ascii_digits)) {
        out.emplace_back(std::max(at, at + length - 2), at + length - 1);
        // A form's day in quotes begins at its quote: «19» марта 1941 г.р.
        if (length <= 2 && at > 0 && t.at(at - 1) == u'«')
            out.emplace_back(at - 1, at - 1);
        if (length == 4 && !(at > 0 && t.at(at - 1) == u'.') && after_name(at))
            out.emplace_back(at, at);
        else if (length == 4 && !(at > 0 && t.at(at - 1) == u'.')) {
            if (const qsizetype kin = kinship_after_name(t, at); kin > 0 && after_name(kin))
                out.emplace_back(at, at);
            else if (const qsizetype c = citizenship_after_name(t, at); c > 0 && after_name(c))
                out.emplace_back(at, at);
            else if (after_passport_requisites(f, at))
                out.emplace_back(at, at);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The words of the labels label_before tells apart; a label begins a word.
struct LabelWords {
    WordSet words;
    NumberLabel kind;
};

const std::vector<LabelWords>& label_words()
{
    static const std::vector<LabelWords> sets = [] {
        std::vector<LabelWords> out;
        // The SNILS's words, and its insurance certificate's cut short
        // («страх. свид.»).
        std::vector<QString> snils = words_of(u"снилс страхов пенсионн");
        snils.push_back(QStringLiteral("страх. свид"));
        out.push_back({ WordSet(std::move(snils)), NumberLabel::Snils });
        out.push_back({ WordSet(words_of(u"инн паспорт рожд г.р полис")), NumberLabel::Requisite });
        out.push_back({ WordSet(words_of(u"тел моб сотов факс whatsapp viber telegram контакт звон смс sms")),
            NumberLabel::Phone });
        out.push_back(
            { WordSet(words_of(
                  u"октмо окато окпо огрн кпп бик р/с к/с л/с заказ договор руб кадастр инв заводск артикул код")),
                NumberLabel::Other });
        return out;
    }();
    return sets;
}

// Whether a line holds a table's separator («|» or a tab).
bool row_line(const QString& t, qsizetype from, qsizetype to)
{
    return std::any_of(t.begin() + from, t.begin() + to, [](QChar c) { return c == u'|' || c == u'\t'; });
}

// Whether a line is a rule drawn between a table's rows: «+----+----+»,
// «├────┼────┤».
bool rule_line(const QString& t, qsizetype from, qsizetype to)
{
    const QStringView v = QStringView(t).mid(from, to - from).trimmed();
    const auto box = [](QChar c) { return c.unicode() >= 0x2500 && c.unicode() <= 0x257F; };
    return v.size() >= 3 && std::all_of(v.begin(), v.end(), [&box](QChar c) {
        return c == u'-' || c == u'+' || c == u'=' || c == u' ' || box(c);
    });
}

// How a table's line sets its cells apart: by bars or tabs, or, in a
// spreadsheet's export with neither, by semicolons, three at least
// («1;Иванов Иван;…;123-456-789 00»).
enum class CellMarks { None, Bars, Semicolons };

CellMarks cell_marks(const QString& t, qsizetype from, qsizetype to)
{
    if (row_line(t, from, to))
        return CellMarks::Bars;
    return std::count(t.begin() + from, t.begin() + to, u';') >= 3 ? CellMarks::Semicolons : CellMarks::None;
}

// The places of a table row in the column under a heading of its table
// («СНИЛС», «ШПИ», «КБК»): the heading's line and every line down to the row
// hold separators of one kind (cell_marks), and as many stand before the heading as before the
// place. Asked in text order, so that each line is read once for all the
// places on it.
class TableColumn {
public:
    // `bare`: a heading's cell holds no digit, so a row's cell with a label
    // and its number («ИНН/КПП 7701234567/770101001») heads no column.
    // `accepts`, when given, tells whether a heading's whole cell heads the
    // column, when its word alone says too little («Счета за воду, газ»).
    TableColumn(
        const Folded& f, const WordSet& heading, bool bare = false, bool (*accepts)(QStringView cell) = nullptr)
        : f_(f)
        , t_(f.text)
        , heading_words_(heading)
        , bare_(bare)
        , accepts_(accepts)
    {
    }

    bool at(qsizetype pos)
    {
        // A text with no separator at all holds no row: most texts are asked
        // nothing of their lines.
        if (!f_.has_separators()) {
            if (!semicolons_)
                semicolons_ = t_.contains(u';');
            if (!*semicolons_)
                return false;
        }
        const qsizetype k = cell(pos);
        if (line_marks_ == CellMarks::None)
            return false;
        if (!headings_read_) {
            headings_ = heading_words_.starts_in(f_.folded);
            headings_read_ = true;
        }
        const auto it = std::lower_bound(headings_.begin(), headings_.end(), line_);
        if (it == headings_.begin())
            return false;
        if (*(it - 1) != heading_) {
            heading_ = *(it - 1);
            read_heading();
        }
        if (heading_cells_.empty())
            return false;
        // Every line from the heading's down to this one is a row.
        for (qsizetype from = rows_to_ + 1; rows_to_ >= 0 && from < line_;) {
            qsizetype to = t_.indexOf(u'\n', from);
            if (to < 0)
                to = t_.size();
            if (to - from > kLongest || (cell_marks(t_, from, to) != heading_marks_ && !rule_line(t_, from, to))) {
                rows_to_ = -1;
                break;
            }
            rows_to_ = to;
            from = to + 1;
        }
        return rows_to_ >= 0 && line_marks_ == heading_marks_
            && std::find(heading_cells_.begin(), heading_cells_.end(), k) != heading_cells_.end();
    }

private:
    static constexpr qsizetype kLongest = 2000; // a longer line is no table's row

    // The separators before `pos` on its line, counted on from the last place asked.
    qsizetype cell(qsizetype pos)
    {
        if (pos > line_end_) {
            line_ = pos;
            while (line_ > 0 && t_.at(line_ - 1) != u'\n')
                --line_;
            line_end_ = t_.indexOf(u'\n', pos);
            if (line_end_ < 0)
                line_end_ = t_.size();
            counted_ = line_;
            cell_ = 0;
            quoted_ = false;
            // Read once for all the places asked on the line.
            line_marks_ = line_end_ - line_ <= kLongest ? cell_marks(t_, line_, line_end_) : CellMarks::None;
        }
        for (; counted_ < pos; ++counted_)
            cell_ += separates(t_.at(counted_), line_marks_, quoted_);
        return cell_;
    }

    // Whether `c` sets two cells apart; an export's semicolon only outside
    // a cell's quotes («"630001, г. Омск; ул. Ленина"»), `quoted` kept as
    // the line is read.
    static bool separates(QChar c, CellMarks marks, bool& quoted)
    {
        if (marks != CellMarks::Semicolons)
            return c == u'|' || c == u'\t';
        if (c == u'"')
            quoted = !quoted;
        return c == u';' && !quoted;
    }

    // The cells of the heading's line that hold a heading word, each once,
    // in order: a table may head several columns so («Лицевой счёт
    // (содержание) | Лицевой счёт (капремонт)»).
    void read_heading()
    {
        heading_cells_.clear();
        rows_to_ = -1;
        qsizetype from = heading_;
        while (from > 0 && heading_ - from <= kLongest && t_.at(from - 1) != u'\n')
            --from;
        qsizetype to = t_.indexOf(u'\n', heading_);
        if (to < 0)
            to = t_.size();
        if ((from > 0 && t_.at(from - 1) != u'\n') || to - from > kLongest)
            return;
        heading_marks_ = cell_marks(t_, from, to);
        if (heading_marks_ == CellMarks::None)
            return;
        rows_to_ = to;
        const CellMarks marks = heading_marks_;
        const auto separator = [marks](QChar c) {
            return marks == CellMarks::Semicolons ? c == u';' : c == u'|' || c == u'\t';
        };
        qsizetype counted = from, cell = 0;
        bool quoted = false;
        for (auto it = std::lower_bound(headings_.begin(), headings_.end(), from);
             it != headings_.end() && *it <= heading_; ++it) {
            for (; counted < *it; ++counted)
                cell += separates(t_.at(counted), marks, quoted);
            if (!heading_cells_.empty() && heading_cells_.back() == cell)
                continue;
            if (bare_ || accepts_) {
                const auto open = std::find_if(std::make_reverse_iterator(t_.begin() + *it),
                    std::make_reverse_iterator(t_.begin() + from), separator);
                const auto close = std::find_if(t_.begin() + *it, t_.begin() + to, separator);
                if (bare_ && std::any_of(open.base(), close, [](QChar c) { return c.isDigit(); }))
                    continue;
                const qsizetype cell_from = open.base() - t_.begin();
                if (accepts_ && !accepts_(QStringView(f_.folded).mid(cell_from, (close - t_.begin()) - cell_from)))
                    continue;
            }
            heading_cells_.push_back(cell);
        }
    }

    const Folded& f_;
    const QString& t_;
    const WordSet& heading_words_;
    const bool bare_;
    bool (*const accepts_)(QStringView cell);
    std::vector<qsizetype> headings_; // where a heading word begins, read when first asked
    bool headings_read_ = false;
    std::optional<bool> semicolons_; // whether the text holds one, read when first asked
    qsizetype line_ = -1, line_end_ = -1, counted_ = 0, cell_ = 0;
    CellMarks line_marks_ = CellMarks::None, heading_marks_ = CellMarks::None;
    bool quoted_ = false;
    qsizetype heading_ = -1, rows_to_ = -1;
    std::vector<qsizetype> heading_cells_;
};

// Which of `sets` holds the nearest label before `at` (a word of a set
// beginning a word): within 60 characters on its line, or on the line above
// when the number opens its own; -1 for none. Of two sets' words at one
// place the first set's counts. `where`, when given, is set to the label's
// place.
int nearest_label(const Folded& f, qsizetype at, const std::vector<const WordSet*>& sets, qsizetype* where = nullptr)
{
    constexpr qsizetype kReach = 60;
    const QString& t = f.text;
    qsizetype from = at;
    while (from > 0 && at - from < kReach && t.at(from - 1) != u'\n')
        --from;
    // A number that opens its line takes the label that ends the line above.
    if (from > 0 && t.at(from - 1) == u'\n'
        && std::none_of(t.begin() + from, t.begin() + at, [](QChar c) { return c.isLetterOrNumber(); })) {
        --from;
        while (from > 0 && at - from < kReach && t.at(from - 1) != u'\n')
            --from;
    }
    int found = -1;
    qsizetype nearest = -1;
    const QStringView folded = QStringView(f.folded).mid(from, at - from);
    // A television, a trolley or a body begins as a phone's «тел» does.
    static const std::array<QStringView, 4> not_phone { u"телевиз", u"тележ", u"телесн", u"тело" };
    const auto phone_lookalike = [&](qsizetype p) {
        return folded.at(p) == u'т' && std::any_of(not_phone.begin(), not_phone.end(), [&](QStringView w) {
            return folded.mid(p).startsWith(w);
        });
    };
    for (std::size_t k = 0; k < sets.size(); ++k)
        for (const qsizetype p : sets[k]->starts_in(folded)) {
            const qsizetype i = from + p;
            if (i > nearest && (i == 0 || !t.at(i - 1).isLetter()) && !phone_lookalike(p)) {
                nearest = i;
                found = static_cast<int>(k);
            }
        }
    if (where)
        *where = nearest;
    return found;
}

// Whether a run of digits found by Folded::runs_of_digits has its length in
// digits: a surrogate among them makes the count unsure.
bool counted_exactly(const QString& t, qsizetype at, qsizetype length, bool ascii_digits)
{
    return ascii_digits
        || std::none_of(t.begin() + at, t.begin() + at + length, [](QChar c) { return c.isSurrogate(); });
}

// A bare run of eleven digits is a SNILS where a SNILS label or a person's
// other requisites are the nearest label before it, or where it stands in
// the column of a table under a «СНИЛС» heading (its cells set apart by
// bars, tabs, an export's semicolons or runs of blanks); anywhere else an order number, a sum or a
// phone whose check number holds by chance is none. The grouped shapes are
// SNILS by their shape wherever they stand. The matches of detector 3 begin
// at a run of three digits or at such a run of eleven.
Windows snils_windows(const Folded& f, bool ascii_digits)
{
    const QString& t = f.text;
    static const WordSet heading(words_of(u"снилс"));
    TableColumn column(f, heading);
    // The column's cells of a table aligned by blanks, read once and only
    // for a bare run no label names.
    std::optional<Windows> cells;
    const auto in_column = [&](qsizetype at) {
        if (column.at(at))
            return true;
        if (!cells)
            cells = table_cells_under(f, heading);
        const auto it = std::lower_bound(cells->begin(), cells->end(), std::make_pair(at, qsizetype { -1 }));
        return it != cells->end() && it->first == at;
    };
    Windows out;
    for (const auto& [at, length] : f.runs_of_digits(ascii_digits)) {
        // A run whose count is unsure is tried.
        const bool sure = counted_exactly(t, at, length, ascii_digits);
        if (!sure || length == 3)
            out.emplace_back(at, at);
        else if (length == 11) {
            const NumberLabel label = label_before(f, at);
            if (label == NumberLabel::Snils || label == NumberLabel::Requisite
                || (label == NumberLabel::None && in_column(at)))
                out.emplace_back(at, at);
        }
    }
    return out;
}

// The words before a name in a birth's phrase, all their case forms.
const std::vector<QString>& before_name_word_list()
{
    static const std::vector<QString> words
        = words_of(u"сын сына сыну сыном сыне дочь дочери дочерью внук внука внуку внуком внуке внучка внучки внучке "
                   u"внучку внучкой правнук правнука правнуку правнуком правнучка правнучки правнучке правнучку "
                   u"правнучкой супруг супруга супругу супругом супруге супруги супругой жена жены жене жену женой "
                   u"муж мужа мужу мужем муже мать матери матерью отец отца отцу отцом отце брат брата брату братом "
                   u"брате сестра сестры сестре сестру сестрой племянник племянника племяннику племянником "
                   u"племяннице племянница племянницы племянницу племянницей зять зятя зятю зятем невестка невестки "
                   u"невестке невестку невесткой бабушка бабушки бабушке бабушку бабушкой дедушка дедушки дедушке "
                   u"дедушку дедушкой наследник наследника наследнику наследником наследница наследницы наследнице "
                   u"наследницу наследницей завещаю завещает завещал завещала завещано пользу ребёнок ребенок "
                   u"ребёнка ребенка ребёнку ребенку ребёнком ребенком дети детей детям детьми несовершеннолетний "
                   u"несовершеннолетнего несовершеннолетнему несовершеннолетним несовершеннолетняя "
                   u"несовершеннолетней несовершеннолетнюю малолетний малолетнего малолетнему малолетним "
                   u"малолетняя малолетней малолетнюю");
    return words;
}

// Where a person's full name may open before a bare birth date: where a
// row, a cell or an item of a list opens with a capital (after the start of
// a line with the number or the dash of its item, «1.», «2)», «—», a
// separator of cells, or the comma, semicolon or colon before an item), and
// after a word of kinship or of a bequest in any case, with a possessive
// between («завещаю её сыну, моему внуку⏎Зиме …», «супруге Черновол
// Валентине Ивановне, 02.03.1949»); not after a party's role, where the date
// is as often an event's («Истец …, 02.03.2015, подал иск»). And the cells
// of a table's rows under a heading of birth dates (table_cells_under),
// where the date alone is one.
Windows birth_windows(const Folded& f, bool)
{
    const QString& t = f.text;
    const auto blank = [&t](qsizetype i) { return t.at(i) == u' ' || t.at(i) == u'\t' || t.at(i) == QChar(0xa0); };
    Windows out;
    // Where a list's item number opening at `j` ends: «1.», «2)», or a
    // register's nested one, «1.1.», «2.3.1.»; `j` where none opens.
    const auto numbered_item_end = [&t](qsizetype j) {
        constexpr int kLevels = 3;
        qsizetype end = j;
        for (int level = 0; level < kLevels; ++level) {
            qsizetype k = end;
            while (k < t.size() && k - end < 3 && t.at(k).isDigit())
                ++k;
            if (k == end || k >= t.size() || (t.at(k) != u'.' && t.at(k) != u')'))
                break;
            end = k + 1;
            if (t.at(k) == u')')
                break;
        }
        return end;
    };
    const auto* p = reinterpret_cast<const char16_t*>(t.utf16());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = p[i];
        // A form's blank opens a field too, its underscores glued to the
        // name: «дочери ___Лосевой Анны Игоревны___, ___21.03.2016___».
        const bool blank_field = c == u'_' && i > 0 && p[i - 1] == u'_' && i + 1 < t.size() && t.at(i + 1).isUpper();
        if (i > 0 && !blank_field
            && (c >= 0x80 || (c != u'\n' && c != u',' && c != u';' && c != u':' && c != u'|' && c != u'\t')))
            continue;
        // A row at the text's very start opens after its bar too.
        qsizetype j = i == 0 && c != u'\n' && c != u'|' && c != u'\t' ? 0 : i + 1;
        while (j < t.size() && blank(j))
            ++j;
        if (c == u'\n' || i == 0) {
            const qsizetype item = numbered_item_end(j);
            if (item > j)
                j = item;
            else if (j < t.size() && util::one_of(t.at(j), u"—–-•*"))
                j = j + 1;
            while (j < t.size() && blank(j))
                ++j;
        } else if (c == u'|' || c == u'\t') {
            // A register's cell may open with its item's number too: «| 1.2.
            // Тимошенко Аркадий Сергеевич, 11.11.1961, …».
            if (const qsizetype item = numbered_item_end(j); item > j && item < t.size() && blank(item)) {
                j = item;
                while (j < t.size() && blank(j))
                    ++j;
            }
        }
        // A cell of an export may hold the name in quotes («;"Рябова Анна Ильинична";»).
        if (j + 1 < t.size() && t.at(j) == u'"')
            ++j;
        if (j < t.size() && t.at(j).isUpper())
            out.emplace_back(j, j);
    }
    // A name's cell whose next cell, a date's, stands under a heading of
    // another date («Дата регистрации», «Дата выдачи») gives a register's
    // date, no birth. The table is read for it only where such a cell is.
    constexpr qsizetype kLongestName = 120;
    const auto next_cell = [&](qsizetype from) {
        qsizetype k = from;
        // A name's cell holds no comma nor semicolon.
        while (k < t.size() && k - from < kLongestName && !util::one_of(t.at(k), u"|\t\n,;"))
            ++k;
        if (k >= t.size() || k - from >= kLongestName || (t.at(k) != u'|' && t.at(k) != u'\t'))
            return qsizetype { -1 };
        ++k;
        while (k < t.size() && blank(k))
            ++k;
        return k < t.size() && t.at(k).isDigit() ? k : qsizetype { -1 };
    };
    if (f.has_separators()
        && std::any_of(out.begin(), out.end(), [&](const auto& w) { return next_cell(w.first) >= 0; })) {
        static const WordSet other_dates(
            words_of(u"регистрац выдач снят смерт прибыт убыт выбыт вселен заключ постановк"));
        if (const Windows others = table_cells_under(f, other_dates); !others.empty())
            std::erase_if(out, [&](const std::pair<qsizetype, qsizetype>& w) {
                const qsizetype k = next_cell(w.first);
                return k >= 0 && std::binary_search(others.begin(), others.end(), std::pair { k, k });
            });
    }
    // The words before a name, a word looked up among them only where one
    // of them begins.
    const std::vector<QString>& before_name_words = before_name_word_list();
    static const QSet<QString> before_name(before_name_words.begin(), before_name_words.end());
    static const QSet<QString> possessive = [] {
        QSet<QString> w;
        for (const QString& x :
            words_of(u"мой моя моему моей моего мою свой своя своему своей своего свою её ее его их нашему нашей"))
            w.insert(x);
        return w;
    }();
    const QString& folded = f.folded;
    const auto cyrillic = [&folded](qsizetype i) {
        const char16_t c = folded.at(i).unicode();
        return (c >= 0x430 && c <= 0x44F) || c == 0x451;
    };
    // The word at `at` in the folded text, if it is of 2 to 20 letters.
    const auto word_at = [&](qsizetype at) {
        qsizetype e = at;
        while (e < folded.size() && e - at <= 20 && cyrillic(e))
            ++e;
        return e - at >= 2 && e - at <= 20 && (e == folded.size() || !folded.at(e).isLetter())
            ? QStringView(folded).mid(at, e - at)
            : QStringView();
    };
    // Past blanks, a comma and one line break.
    const auto skip = [&](qsizetype i) {
        while (i < t.size() && blank(i))
            ++i;
        if (i < t.size() && t.at(i) == u',')
            ++i;
        while (i < t.size() && blank(i))
            ++i;
        if (i + 1 < t.size() && t.at(i) == u'\r' && t.at(i + 1) == u'\n')
            ++i;
        if (i < t.size() && t.at(i) == u'\n')
            ++i;
        while (i < t.size() && blank(i))
            ++i;
        return i;
    };
    // Their beginnings, read with the starting words, at a word's start.
    for (const qsizetype i : f.starts_of(start_words(), birth_label_groups_base() + 2)) {
        if (i > 0 && folded.at(i - 1).isLetter())
            continue;
        const QStringView w = word_at(i);
        // Looked up over the text's own letters: no copy of every word.
        if (w.isEmpty() || !before_name.contains(QString::fromRawData(w.data(), w.size())))
            continue;
        qsizetype j = skip(i + w.size());
        if (const QStringView pronoun = j < t.size() && cyrillic(j) ? word_at(j) : QStringView();
            !pronoun.isEmpty() && possessive.contains(QString::fromRawData(pronoun.data(), pronoun.size())))
            j = skip(j + pronoun.size());
        if (j < t.size() && t.at(j).isUpper())
            out.emplace_back(j, j);
    }
    // «г.р.» heads a column of years of birth too.
    static const WordSet heading(words_of(u"рожд г.р. г/р"));
    const Windows cells = table_cells_under(f, heading);
    out.insert(out.end(), cells.begin(), cells.end());
    std::sort(out.begin(), out.end());
    return out;
}

// Detector 10 begins at a run of ten or twelve digits that is no mobile
// number in a list of phones («Телефоны: 9161234567, 9031234567»), nor ten
// digits a patent's or a policy's word leads on their line or the line
// above («патент на изобретение № 2712345680», «патент 77 1909876543»): a
// patent's or a paper's number, which passes a firm's check by chance.
Windows inn_windows(const Folded& f, bool ascii_digits)
{
    // A work patent's title whole, its cell's bar and its series.
    constexpr qsizetype kPaperReach = 64;
    static const WordSet papers(words_of(u"патент полис инн"));
    const QString& t = f.text;
    const std::vector<qsizetype> mobiles = bare_mobiles(f, ascii_digits);
    // On the number's line, or where nothing names it there, at the end of
    // the line before (no blank line between): a form's label above its
    // number, or a title long enough to be broken («патент на
    // осуществление трудовой деятельности⏎77 7753470819»).
    const auto of_a_paper = [&](qsizetype at) {
        qsizetype from = at;
        while (from > 0 && at - from < kPaperReach && t.at(from - 1) != u'\n')
            --from;
        const std::vector<char> found = papers.in(QStringView(f.folded).mid(from, at - from));
        if (found[0] || found[1] || found[2] || from == 0 || t.at(from - 1) != u'\n')
            return (found[0] || found[1]) && !found[2];
        qsizetype end = from - 1;
        while (end > 0 && (t.at(end - 1) == u' ' || t.at(end - 1) == u'\t' || t.at(end - 1) == u'\r'))
            --end;
        qsizetype start = end;
        while (start > 0 && end - start < kPaperReach && t.at(start - 1) != u'\n')
            --start;
        const std::vector<char> above = papers.in(QStringView(f.folded).mid(start, end - start));
        return (above[0] || above[1]) && !above[2];
    };
    // A number right after «№» is a paper's («счёт на оплату № 7927813841»,
    // «договор № 502781934512») unless a taxpayer's label stands before it
    // on its line («ИНН получателя № …»).
    const auto numbered = [&](qsizetype at) {
        qsizetype k = at;
        while (k > 0 && at - k < 2 && (t.at(k - 1) == u' ' || t.at(k - 1) == QChar(0xa0)))
            --k;
        if (k == 0 || t.at(k - 1) != u'№')
            return false;
        qsizetype from = k - 1;
        while (from > 0 && k - from < kPaperReach && t.at(from - 1) != u'\n')
            --from;
        const QStringView line = QStringView(f.folded).mid(from, k - from);
        return !line.contains(u"инн") && !line.contains(u"налогоплательщик");
    };
    // A thing's own number after its label: «инвентарный номер 9184403613»,
    // «заводской № …», «S/N …», «артикул …».
    static const util::Regex thing_label(QStringLiteral(
        R"((?<![\wа-яё])(?:(?:инвентарн|заводск|серийн)[а-яё]{0,4}+[ \t\x{a0}]++(?:номер[а-яё]{0,2}+|№)|)"
        R"((?:инв|зав)\.[ \t\x{a0}]*+(?:№|номер)?|артикул[а-яё]{0,2}+|s/n|sn)[ \t\x{a0}]*+:?[ \t\x{a0}]*+$)"));
    const auto of_a_thing = [&](qsizetype at) {
        const qsizetype from = std::max<qsizetype>(0, at - 32);
        return thing_label.contains(QStringView(f.folded).mid(from, at - from).toString());
    };
    // The digits ending a VIN or a serial, glued to a Latin capital before
    // them («WVWZZZC1234567890»), are the tail of that code, whatever check
    // they pass by chance.
    const auto in_a_code = [&](qsizetype at) {
        return at > 0 && t.at(at - 1) >= u'A' && t.at(at - 1) <= u'Z';
    };
    Windows out;
    for (const auto& [at, length] : f.runs_of_digits(ascii_digits)) {
        const bool sure = counted_exactly(t, at, length, ascii_digits);
        if ((!sure || length == 10 || length == 12) && !std::binary_search(mobiles.begin(), mobiles.end(), at)
            && !in_a_code(at)
            && !(length == 10 && sure && of_a_paper(at)) && !(sure && numbered(at)) && !(sure && of_a_thing(at)))
            out.emplace_back(at, at);
    }
    return out;
}

// Where a number listed right after the one that ends at `end` begins:
// after a list's separator and blanks («, », « / », «; », « и »), within
// six characters; else -1.
qsizetype listed_after(const QString& t, qsizetype end)
{
    qsizetype k = end;
    while (k < t.size() && k - end < 6
        && (t.at(k) == u' ' || t.at(k) == u',' || t.at(k) == u'/' || t.at(k) == u';' || t.at(k) == u'и'))
        ++k;
    return k > end && k < t.size() && t.at(k).isDigit() ? k : -1;
}

// Where an IMEI of 15 digits, or grouped «35-091784-216537-6», begins at
// `i`: its end, else -1.
qsizetype imei_end(const QString& t, qsizetype i)
{
    const auto digits_at = [&t](qsizetype from, qsizetype n) {
        for (qsizetype k = from; k < from + n; ++k)
            if (k >= t.size() || !t.at(k).isDigit())
                return false;
        return true;
    };
    const auto joiner = [&t](qsizetype k) { return k < t.size() && (t.at(k) == u' ' || t.at(k) == u'-'); };
    qsizetype end = -1;
    if (digits_at(i, 15))
        end = i + 15;
    else if (digits_at(i, 2) && joiner(i + 2) && digits_at(i + 3, 6) && joiner(i + 9) && digits_at(i + 10, 6)
        && joiner(i + 16) && digits_at(i + 17, 1))
        end = i + 18;
    return end >= 0 && (end == t.size() || !t.at(end).isDigit()) ? end : -1;
}

// Where the number opens the same cell of a table's next row when the
// label at `at`, whose word ends at `end`, ends its cell on its line
// («…, IMEI1:   | 1 шт. |⏎   | 356704452028555, с SIM-картой |»): the cells
// are counted by the bars or tabs before them, a row's opening bar too, so
// that a row whose first cell is empty counts it. -1 for none.
qsizetype imei_in_next_row(const QString& t, qsizetype at, qsizetype end)
{
    qsizetype line = at;
    while (line > 0 && at - line < TableRow::kLongestRow && t.at(line - 1) != u'\n')
        --line;
    if (line > 0 && t.at(line - 1) != u'\n')
        return -1;
    const auto separator = [&t](qsizetype i) { return t.at(i) == u'|' || t.at(i) == u'\t'; };
    int before = 0;
    for (qsizetype i = line; i < at; ++i)
        before += separator(i);
    // The rest of the label's cell: no word, no number but a slot's.
    qsizetype i = end;
    int run = 0;
    for (; i < t.size() && t.at(i) != u'\n' && !separator(i); ++i) {
        if (t.at(i).isLetter() || (run = t.at(i).isDigit() ? run + 1 : 0) > 2)
            return -1;
        if (i - end > TableRow::kLongestRow)
            return -1;
    }
    if (before == 0 || i == t.size() || t.at(i) == u'\n')
        return -1; // no table's cell
    while (i < t.size() && t.at(i) != u'\n' && i - end <= TableRow::kLongestRow)
        ++i;
    if (i == t.size() || t.at(i) != u'\n')
        return -1;
    qsizetype j = i + 1;
    int seen = 0;
    while (j < t.size() && t.at(j) != u'\n' && seen < before && j - i <= TableRow::kLongestRow)
        seen += separator(j++);
    if (seen < before)
        return -1;
    while (j < t.size() && (t.at(j) == u' ' || t.at(j) == QChar(0xa0)))
        ++j;
    return imei_end(t, j) >= 0 ? j : -1;
}

// A phone's IMEI follows its label («IMEI», «IMEI 1:», «IMEI1/IMEI2:»,
// «ИМЕЙ», «IMEI-код аппарата»), within 40 characters of its sentence, on
// its line or opening the next when no word stands between, that hold no
// other number than a slot's of one or two digits;
// the numbers listed right after it («…376 / …384», «…376, …384») are the
// other slots'. Or in a table, opening the label's cell on the next row
// (imei_in_next_row). The windows are where each such number begins.
Windows imei_windows(const Folded& f, bool)
{
    static const WordSet labels(words_of(u"imei имей"));
    constexpr qsizetype kGap = 40;
    constexpr int kMostSlots = 4;
    const QString& t = f.text;
    Windows out;
    for (const qsizetype at : labels.starts_in(f.folded)) {
        qsizetype i = at + 4;
        if ((at > 0 && t.at(at - 1).isLetter()) || (i < t.size() && t.at(i).isLetter()))
            continue; // «имейл» is an e-mail
        if (const qsizetype cell = imei_in_next_row(t, at, i); cell >= 0) {
            out.emplace_back(cell, cell);
            continue;
        }
        qsizetype last = std::min(t.size(), i + kGap);
        bool words = false; // since the label: a number on the next line is its own only after none
        for (int values = 0; i < last && values < kMostSlots;) {
            const QChar c = t.at(i);
            if ((c == u'\n' && (words || values > 0))
                || (c == u'.' && i + 2 < t.size() && t.at(i + 1) == u' ' && t.at(i + 2).isUpper()))
                break;
            if (!c.isDigit()) {
                words = words || c.isLetter();
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < t.size() && j - i < 3 && t.at(j).isDigit())
                ++j;
            if (j - i <= 2 && (j == t.size() || !t.at(j).isDigit()) && imei_end(t, i) < 0) {
                i = j; // a slot's number
                continue;
            }
            const qsizetype end = imei_end(t, i);
            if (end < 0)
                break;
            out.emplace_back(i, i);
            ++values;
            const qsizetype k = listed_after(t, end);
            if (k < 0)
                break;
            i = k;
            last = std::min(t.size(), k + 1);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Whether a post's list sends the item at `at` to a court or another public
// body, named in a cell before it on its row («| 6 | Ленинский районный суд
// г. Перми | 80082…»): its number is the body's letter's, no person's.
bool sent_to_body(const QString& t, qsizetype at)
{
    constexpr qsizetype kLongestRow = 400;
    qsizetype from = at;
    while (from > 0 && at - from < kLongestRow && t.at(from - 1) != u'\n')
        --from;
    for (const QStringView cell : QStringView(t).mid(from, at - from).split(u'|')) {
        const QStringView c = cell.trimmed();
        if (c.size() >= 4 && std::any_of(c.begin(), c.end(), [](QChar ch) { return ch.isLetter(); })
            && is_public_body(c.toString()))
            return true;
    }
    return false;
}

// A postal item's identifier, fourteen digits or the international form
// («RA123456785RU»), where the nearest label before it is a postal one
// («почтовый идентификатор», «ШПИ», «трек-номер», «отправление с
// идентификатором»), or with its check right in a table's column under a
// postal heading («ШПИ», «Почтовый идентификатор»). Elsewhere, with no
// label, one number in ten would pass the check by chance.
Windows postal_windows(const Folded& f, bool ascii_digits)
{
    static const WordSet postal(words_of(u"почтов шпи трек отслеживан отправлени рпо идентификатор заказн письм "
                                         u"бандерол посылк track"));
    static const WordSet other(words_of(u"договор заказ счет счёт сч. р/с л/с инн огрн кпп бик снилс паспорт тел "
                                        u"руб кадастр накладн квитанц чек полис код"));
    static const std::vector<const WordSet*> sets { &postal, &other };
    static const WordSet heading(words_of(u"шпи идентификатор трек рпо"));
    const QString& t = f.text;
    TableColumn column(f, heading);
    const auto latin = [&t](qsizetype i) { return i >= 0 && i < t.size() && t.at(i) >= u'A' && t.at(i) <= u'Z'; };
    const auto word_char = [&t](qsizetype i) { return i >= 0 && i < t.size() && t.at(i).isLetterOrNumber(); };
    Windows out;
    for (const auto& [at, length] : f.runs_of_digits(ascii_digits)) {
        qsizetype start = -1, size = 0;
        if (length == 14 && counted_exactly(t, at, length, ascii_digits) && !latin(at - 1))
            start = at, size = 14;
        else if (length == 9 && latin(at - 1) && latin(at - 2) && !word_char(at - 3) && latin(at + 9) && latin(at + 10)
            && !word_char(at + 11))
            start = at - 2, size = 13;
        if (start < 0)
            continue;
        if (nearest_label(f, start, sets) == 0
            || (column.at(start) && postal_id_valid(t.mid(start, size)) && !sent_to_body(t, start)))
            out.emplace_back(start, start);
    }
    // A waybill's number is sought from its word.
    for (const qsizetype w : window_starts(f, kWaybills))
        out.emplace_back(w, w);
    std::sort(out.begin(), out.end());
    return out;
}

// A KPP written after a firm's INN and a slash, as an «ИНН / КПП» row has
// them («7701234567 / 770101001»): the INN's check holds, or «КПП» is
// written within 120 characters before it.
Windows kpp_after_inn_windows(const Folded& f, bool ascii_digits)
{
    const QString& t = f.text;
    const auto blanks = [&t](qsizetype i) {
        for (qsizetype k = 0; k < 3 && i < t.size() && (t.at(i) == u' ' || t.at(i) == QChar(0xa0)); ++k)
            ++i;
        return i;
    };
    Windows out;
    for (const auto& [at, length] : f.runs_of_digits(ascii_digits)) {
        if (length != 10 || !counted_exactly(t, at, length, ascii_digits))
            continue;
        qsizetype k = blanks(at + 10);
        if (k >= t.size() || t.at(k) != u'/')
            continue;
        k = blanks(k + 1);
        if (k >= t.size() || !t.at(k).isDigit())
            continue;
        const qsizetype from = code_points_before(t, at, 120);
        if (inn_valid(t.mid(at, 10)) || QStringView(t).mid(from, at - from).contains(u"КПП"))
            out.emplace_back(k, k);
    }
    return out;
}

// Where a word of the group `words` begins, as windows.
Windows word_windows(const Folded& f, WindowWords words)
{
    Windows out;
    for (const qsizetype at : window_starts(f, words))
        out.emplace_back(at, at);
    return out;
}

Windows personal_account_windows(const Folded& f, bool)
{
    return word_windows(f, kPersonalAccounts);
}

// Whether a table's heading cell names personal accounts: by their own word,
// or an account's word with what it is paid for («Счета за воду, газ»,
// «Счёт (капремонт)»), not an invoice's («Счёт № | Дата | Сумма»).
bool heads_personal_accounts(QStringView cell)
{
    static const WordSet paid_for(words_of(u"вод газ электр свет тепл отоплен капремонт капитальн коммунал жку жкх"));
    const QStringView c = cell.trimmed();
    // A cell with a number of its own is a row's, the label beside its
    // value («ИНН 1653815160; лицевой счёт 4172093815»): the cells under it
    // are other rows' and hold what their own labels say.
    for (qsizetype i = 0, run = 0; i < c.size(); ++i)
        if ((run = c.at(i).isDigit() ? run + 1 : 0) >= 5)
            return false;
    if (c.contains(u"лицев") || c.startsWith(u"лиц. сч") || c.startsWith(u"лиц.сч"))
        return true;
    for (const char16_t* own : { u"л/с", u"лс", u"елс" })
        if (c.startsWith(own) && (c.size() == QStringView(own).size() || !c.at(QStringView(own).size()).isLetter()))
            return true;
    return (c.startsWith(u"счет") || c.startsWith(u"счёт")) && paid_for.any_in(c);
}

// The numbers in a table's column under a heading of personal accounts,
// each run of digits in its cell («018830112, газ 36004471902»).
Windows account_column_windows(const Folded& f, bool ascii_digits)
{
    static const WordSet heading(words_of(u"лицев л/с лс елс счет счёт счета"));
    TableColumn column(f, heading, false, heads_personal_accounts);
    Windows out;
    for (const auto& [at, length] : f.runs_of_digits(ascii_digits))
        if (column.at(at))
            out.emplace_back(at, at);
    return out;
}

// A plate in a table's column under a plate's heading («Гос. номер»,
// «ГРЗ», «Регистрационный знак»): where each run of digits opens, and up to
// the letters before it.
Windows plate_column_windows(const Folded& f, bool ascii_digits)
{
    static const WordSet heading(words_of(u"госномер гос. гос грз г/н г.р.з. знак"));
    TableColumn column(f, heading);
    Windows out;
    for (const auto& [at, length] : f.runs_of_digits(ascii_digits))
        if (column.at(at))
            out.emplace_back(std::max<qsizetype>(0, at - 3), at);
    return out;
}

// Where a ticket's number begins at `i`, thirteen digits after the
// airline's three («555 2123456789») or nine to sixteen together: its end,
// else -1.
qsizetype ticket_end(const QString& t, qsizetype i)
{
    const auto run = [&t](qsizetype from) {
        qsizetype j = from;
        while (j < t.size() && j - from < 17 && t.at(j).isDigit())
            ++j;
        return j - from;
    };
    const qsizetype n = run(i);
    if (n >= 9 && n <= 16)
        return i + n;
    if (n == 3 && i + 3 < t.size() && (t.at(i + 3) == u' ' || t.at(i + 3) == u'-') && run(i + 4) == 10)
        return i + 14;
    return -1;
}

// Detector 37 begins at a ticket's word, or at a number listed right after
// the number its word is followed by («номера билетов 5552401234567 и
// 5552401234568»).
Windows ticket_windows(const Folded& f, bool)
{
    constexpr qsizetype kGap = 40;
    constexpr int kMostListed = 8;
    const QString& t = f.text;
    Windows out;
    for (const qsizetype at : window_starts(f, kTickets)) {
        out.emplace_back(at, at);
        qsizetype i = at;
        while (i < t.size() && t.at(i).isLetter())
            ++i;
        const qsizetype last = std::min(t.size(), i + kGap);
        while (i < last && !t.at(i).isDigit() && t.at(i) != u'\n')
            ++i;
        qsizetype end = i < last && t.at(i).isDigit() ? ticket_end(t, i) : -1;
        for (int listed = 0; end >= 0 && listed < kMostListed; ++listed) {
            const qsizetype k = listed_after(t, end);
            if (k < 0 || (end = ticket_end(t, k)) < 0)
                break;
            out.emplace_back(k, k);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Whether a till's or a fiscal document's label stands right before the
// number at `at`, within three words of its line and no other number
// between: «ФН № 7281…», «№ ФН 7281…», «РН ККТ: 0001…», «ФП 2871…»,
// «Фискальный накопитель 9960…». A fiscal drive's number has sixteen digits
// and may pass a card's check; it is the till's, no one's card.
bool fiscal_label_before(const Folded& f, qsizetype at)
{
    static const QSet<QStringView> labels { u"фн", u"фд", u"фп", u"фпд", u"ккт", u"ккм", u"рн", u"зн" };
    const QString& t = f.text;
    qsizetype i = at;
    for (int words = 0; words < 3; ++words) {
        for (int signs = 0; i > 0 && signs < 4; ++signs) {
            const QChar c = t.at(i - 1);
            // A number that opens its line takes the label ending the line above.
            if (c == u'\n' && words == 0 && (i - 1 == 0 || t.at(i - 2) != u'\n')) {
                --i;
                if (i > 0 && t.at(i - 1) == u'\r')
                    --i;
                continue;
            }
            if (c.isLetterOrNumber() || c == u'\n')
                break;
            --i;
        }
        if (i == 0 || !t.at(i - 1).isLetter())
            return false;
        const qsizetype end = i;
        while (i > 0 && end - i < 20 && t.at(i - 1).isLetter())
            --i;
        const QStringView word = QStringView(f.folded).mid(i, end - i);
        if (labels.contains(word) || word.startsWith(u"фискальн") || word.startsWith(u"накопител"))
            return true;
    }
    return false;
}

// Whether a case's word and «№» stand right before `at`: «уголовное дело №
// 12401450001000123», «по делу № …», «КУСП № …». A criminal case's
// seventeen digits pass a card's check one time in ten.
bool case_label_before(const Folded& f, qsizetype at)
{
    const QString& t = f.text;
    qsizetype i = at;
    bool numbered = false;
    for (int signs = 0; i > 0 && signs < 4; ++signs) {
        const QChar c = t.at(i - 1);
        if (c != u' ' && c != u'\u00a0' && c != u'№')
            break;
        numbered = numbered || c == u'№';
        --i;
    }
    if (!numbered)
        return false;
    const qsizetype end = i;
    while (i > 0 && end - i < 20 && t.at(i - 1).isLetter())
        --i;
    const QStringView word = QStringView(f.folded).mid(i, end - i);
    static const QSet<QStringView> cases { u"дело", u"дела", u"делу", u"делом", u"деле", u"кусп", u"производство",
        u"производства", u"производству" };
    return (i == 0 || !t.at(i - 1).isLetter()) && cases.contains(word);
}

// Detector 5 begins at a run of four digits or more that no till's or
// fiscal document's label leads (fiscal_label_before), nor a case's
// (case_label_before), and that opens no cell of a table's column under a
// till's label («ФН | ФД | ФП»).
Windows card_windows(const Folded& f, bool ascii_digits)
{
    if (!ascii_digits)
        return { { 0, f.text.size() } };
    static const WordSet fiscal(words_of(u"фн ккт фискальн накопител"));
    const Windows cells = table_cells_under(f, fiscal);
    Windows out;
    for (const auto& [at, length] : f.ascii_runs())
        if (length >= 4 && !fiscal_label_before(f, at) && !case_label_before(f, at)
            && !std::binary_search(cells.begin(), cells.end(), std::make_pair(at, at)))
            out.emplace_back(at, at);
    return out;
}

// Whether a word of `words` begins a word in the folded `part`.
bool word_in(QStringView part, const WordSet& words)
{
    for (const qsizetype at : words.starts_in(part))
        if (at == 0 || !part.at(at - 1).isLetter())
            return true;
    return false;
}

// Detector 17 begins at the first number after a KPP's label (in any
// letter case, or spelt out) on its line, past the words, signs and
// table's separators of the label («КПП: »,
// «КПП юридического лица | », «КПП (код причины постановки на учёт) — »)
// within 60 characters and no other requisite's label; after «ИНН/КПП»
// and an INN, at the number after its slash. A label alone on its line
// takes the number that opens the next. And at the numbers of a table's
// column under a «КПП» heading.
Windows kpp_windows(const Folded& f, bool ascii_digits)
{
    static const WordSet other(
        words_of(u"инн огрн бик окпо октмо окато оквэд р/с к/с сч. счет счёт тел факс адрес снилс паспорт номер "
                 u"сумм руб дата договор"));
    static const WordSet heading(words_of(u"кпп"));
    const QString& t = f.text;
    const QString& folded = f.folded;
    // The label in any letter case, or spelt out: «кпп», «код причины
    // постановки на учёт».
    std::vector<std::pair<qsizetype, qsizetype>> labels;
    for (qsizetype i = util::find_text(folded, u"кпп"); i >= 0; i = util::find_text(folded, u"кпп", i + 3))
        labels.emplace_back(i, i + 3);
    static const QString spelt = QStringLiteral("код причины постановки на уч");
    for (qsizetype i = util::find_text(folded, spelt); i >= 0; i = util::find_text(folded, spelt, i + spelt.size())) {
        qsizetype e = i + spelt.size();
        while (e < t.size() && e - i < spelt.size() + 3 && t.at(e).isLetter())
            ++e;
        labels.emplace_back(i, e);
    }
    std::sort(labels.begin(), labels.end());
    Windows out;
    for (const auto& [i, label_end] : labels) {
        if ((i > 0 && t.at(i - 1).isLetter()) || (label_end < t.size() && t.at(label_end).isLetter()))
            continue;
        qsizetype k = label_end;
        const qsizetype last = std::min(t.size(), k + 60);
        bool words = false;
        for (; k < last && !t.at(k).isDigit(); ++k) {
            if (t.at(k) == u'\n' && words)
                break;
            words = words || t.at(k).isLetter();
        }
        if (k >= last || !t.at(k).isDigit() || word_in(QStringView(folded).mid(label_end, k - label_end), other))
            continue;
        qsizetype e = k;
        while (e < t.size() && e - k < 13 && t.at(e).isDigit())
            ++e;
        qsizetype slash = e;
        while (slash < t.size() && slash - e < 3 && t.at(slash) == u' ')
            ++slash;
        if ((e - k == 10 || e - k == 12) && slash < t.size() && t.at(slash) == u'/') {
            qsizetype next = slash + 1;
            while (next < t.size() && next - slash < 4 && t.at(next) == u' ')
                ++next;
            k = next;
        }
        out.emplace_back(k, k);
    }
    TableColumn column(f, heading, true);
    for (const auto& [at, length] : f.runs_of_digits(ascii_digits))
        if (length >= 4 && length <= 9 && column.at(at))
            out.emplace_back(at, at);
    std::sort(out.begin(), out.end());
    // «КПП (код причины постановки на учёт)» leads to one number twice.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The signs that stand for a card number's hidden digits.
bool card_mask(QChar c)
{
    return c == u'*' || c == u'•' || c == u'…' || c == u'X' || c == u'x' || c == u'Х' || c == u'х';
}

// Detector 16 begins where a run of digits or of a mask's signs opens
// within 40 characters after a card's word on its line: «с карты
// покупателя ****5972», «карта № 2202 20** **** 3609», «MIR •3609»,
// «карта ...3609», «картой •• 3609»; or on the next line where the word
// ends its own, a wrapped line breaking before the number («с карты⏎2202
// 71** **** 4038»).
Windows masked_card_windows(const Folded& f, bool)
{
    constexpr qsizetype kGap = 40;
    const QString& t = f.text;
    const auto run_char = [&t](qsizetype i) { return t.at(i).isDigit() || card_mask(t.at(i)) || t.at(i) == u'.'; };
    Windows out;
    for (const qsizetype at : window_starts(f, kCards)) {
        // A card index («картотека») is no card.
        if ((at > 0 && f.folded.at(at - 1).isLetter()) || QStringView(f.folded).mid(at).startsWith(u"картотек"))
            continue;
        qsizetype i = at;
        while (i < t.size() && t.at(i).isLetter())
            ++i;
        bool bare = true; // nothing but blanks, a colon or «№» after the word yet
        bool wrapped = false;
        for (qsizetype last = std::min(t.size(), i + kGap); i < last; ++i) {
            if (t.at(i) == u'\n') {
                if (!bare || wrapped)
                    break;
                wrapped = true;
                last = std::min(t.size(), i + 1 + kGap);
                continue;
            }
            if (run_char(i) && !run_char(i - 1))
                out.emplace_back(i, i);
            bare = bare && util::one_of(t.at(i), u" \t\r\u00a0:№");
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Detector 47 begins where detector 16 may; in the cells under a card's
// heading («| Номер карты |»); and on the line under a card's label that
// ends its own with a colon («Номер карты получателя:⏎…»). Never at a
// fiscal drive's number, whose label a line break may part from a card's
// word above it.
Windows full_card_windows(const Folded& f, bool ascii_digits)
{
    constexpr qsizetype kGap = 40;
    static const WordSet heading(words_of(u"карт card"));
    const QString& t = f.text;
    Windows out = masked_card_windows(f, ascii_digits);
    for (const auto& cell : table_cells_under(f, heading))
        out.push_back(cell);
    for (const qsizetype at : window_starts(f, kCards)) {
        qsizetype i = at;
        while (i < t.size() && i - at < kGap && t.at(i) != u':' && t.at(i) != u'\n')
            ++i;
        if (i == t.size() || t.at(i) != u':')
            continue;
        ++i;
        while (i < t.size() && util::one_of(t.at(i), u" \t\r\u00a0"))
            ++i;
        if (i == t.size() || t.at(i) != u'\n')
            continue;
        ++i;
        while (i < t.size() && util::one_of(t.at(i), u" \t\u00a0"))
            ++i;
        if (i < t.size() && t.at(i).isDigit())
            out.emplace_back(i, i);
    }
    std::sort(out.begin(), out.end());
    std::erase_if(out, [&f](const auto& w) { return fiscal_label_before(f, w.first); });
    return out;
}

// Detector 48 begins at a card's word, or a few words before it where a
// loyalty card's words lead it («бонусная карта»).
Windows loyalty_card_windows(const Folded& f, bool)
{
    constexpr qsizetype kLead = 24;
    Windows out;
    for (const qsizetype at : window_starts(f, kCards))
        if (at == 0 || !f.folded.at(at - 1).isLetter())
            out.emplace_back(std::max<qsizetype>(0, at - kLead), at);
    return out;
}

// A masked card number shows a mask's sign (dots only before its last
// digits) and its last four digits.
bool masked_card_check(const QString& value, const QString&)
{
    return (std::any_of(value.begin(), value.end(), card_mask) || value.startsWith(u"..")) && value.size() >= 5
        && std::all_of(value.end() - 4, value.end(), [](QChar c) { return c.isDigit(); });
}

// Whether the owner a certificate's block names after «Владелец» within
// four lines after its label at `at` is a body, not a person: a
// certificate of the tax service's own signature («Владелец: ФЕДЕРАЛЬНАЯ
// НАЛОГОВАЯ СЛУЖБА», «…, владелец⏎ППК «Роскадастр»») is no one's.
bool owned_by_body(const Folded& f, qsizetype at)
{
    static const Regex person = compile_pattern(
        QStringLiteral(R"((?:вич|вна|чна|ична|оглы|кызы)(?![\wА-Яа-яЁё])|(?<![\wА-Яа-яЁё])[А-ЯЁ]\.)"), true);
    const QString& t = f.text;
    qsizetype end = at;
    for (int lines = 0; end < t.size() && end - at < 400 && lines < 4; ++end)
        lines += t.at(end) == u'\n';
    const qsizetype found = QStringView(f.folded).mid(at, end - at).indexOf(u"владелец");
    if (found < 0)
        return false;
    const qsizetype owner = at + found;
    qsizetype from = owner + 8;
    while (from < t.size() && (t.at(from) == u':' || t.at(from) == u' ' || t.at(from) == u'\t'))
        ++from;
    if (from < t.size() && t.at(from) == u'\r')
        ++from;
    if (from < t.size() && t.at(from) == u'\n')
        ++from;
    qsizetype to = from;
    while (to < t.size() && to - from < 120 && t.at(to) != u'\n')
        ++to;
    const QString name = util::strip(t.mid(from, to - from));
    return !name.isEmpty() && is_public_body(name) && !person.contains(name);
}

// Detector 39 begins at the labels of the values it takes: an engine's
// number («номер двигателя», «двигатель №», «№ двигателя», «Двигатель:»),
// an aggregator's identifier of a partner or a driver («ID партнёра»),
// an electronic signature certificate's serial («Сертификат:», «Серийный
// номер сертификата», «Серийный номер:» in a certificate's block; not one
// a body owns), and an employer's registration number in the social fund
// after «регистрационный номер» where a fund's word stands in its line or
// the three lines above («Сведения о регистрации в качестве страхователя
// в … Фонда …»), a credit history subject's code after «код субъекта
// кредитной истории», and a SIM card's ICCID after «ICCID», «SIM» or «сим».
Windows labelled_value_windows(const Folded& f, bool)
{
    static const WordSet fund(words_of(u"пфр фсс сфр осфр фонд страховател"));
    const QString& t = f.text;
    const QString& folded = f.folded;
    const auto word_start = [&folded](qsizetype at) { return at == 0 || !folded.at(at - 1).isLetter(); };
    // The labels' words are read with the starting words, in their one
    // reading of the text; those at a word's start are kept.
    const auto at_word_start = [&](std::size_t group) {
        std::vector<qsizetype> out;
        for (const qsizetype at : f.starts_of(start_words(), value_label_groups_base() + group))
            if (word_start(at))
                out.push_back(at);
        return out;
    };
    const std::vector<qsizetype> engine = at_word_start(0);
    const std::vector<qsizetype> sim = at_word_start(1);
    const std::vector<qsizetype> certificate = at_word_start(2);
    const std::vector<qsizetype> registration = at_word_start(3);
    Windows out;
    for (const qsizetype at : engine)
        out.emplace_back(code_points_before(t, at, 16), at); // «идентификатор » before the word
    for (const qsizetype at : sim)
        out.emplace_back(at, at);
    // «Серийный номер» alone is a certificate's where its block names one
    // within 200 characters before.
    for (const qsizetype at : certificate)
        if (!owned_by_body(f, at)
            && (QStringView(folded).mid(at).startsWith(u"сертификат")
                || QStringView(folded)
                       .mid(std::max<qsizetype>(0, at - 200), std::min<qsizetype>(at, 200))
                       .contains(u"сертификат")))
            out.emplace_back(at, at);
    for (const qsizetype at : registration) {
        qsizetype end = at;
        while (end < t.size() && end - at < 120 && t.at(end) != u'\n')
            ++end;
        qsizetype from = at;
        for (int lines = 0; from > 0 && at - from < 600 && lines <= 3; --from)
            lines += t.at(from - 1) == u'\n';
        if (word_in(QStringView(folded).mid(from, end - from), fund))
            out.emplace_back(at, at);
    }
    // «код субъекта кредитной истории», a line breaking it.
    for (qsizetype at = util::find_text(folded, u"субъекта"); at >= 0;
         at = util::find_text(folded, u"субъекта", at + 8)) {
        qsizetype k = at;
        while (k > 0 && at - k < 8 && folded.at(k - 1).isSpace())
            --k;
        if (k < at && k >= 3 && QStringView(folded).mid(k - 3, 3) == u"код" && word_start(k - 3))
            out.emplace_back(k - 3, k - 3);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// An engine's or a fund's number holds five digits at least; a serial (a
// run of sixteen signs or more, or pairs) a letter and a digit as well.
bool labelled_value_check(const QString& value, const QString&)
{
    const auto digits = std::count_if(value.begin(), value.end(), [](QChar c) { return c.isDigit(); });
    // A SIM card's ICCID: its label is the whole of its evidence.
    if (value.startsWith(u"89") && (digits == 19 || digits == 20)
        && std::all_of(value.begin(), value.end(), [](QChar c) { return c.isDigit() || c.isSpace(); }))
        return true;
    const bool serial = value.size() >= 16 && std::all_of(value.begin(), value.end(), [](QChar c) {
        return c.isDigit() || c == u' ' || (c.toLower() >= u'a' && c.toLower() <= u'f');
    });
    if (serial)
        return digits > 0 && std::any_of(value.begin(), value.end(), [](QChar c) { return c.isLetter(); });
    // A credit history's code may hold fewer digits; only it takes small
    // letters, and an engine's number of one group so long is one too.
    const bool letters = std::any_of(value.begin(), value.end(), [](QChar c) { return c.isLetter(); });
    const bool small = std::any_of(value.begin(), value.end(), [](QChar c) { return c.isLower(); });
    return digits >= 5 || (digits > 0 && (small || (letters && value.size() >= 8 && !value.contains(u' '))));
}

// Detector 8 begins at a run of thirteen or fifteen digits (of any length
// on a text with other digits) unless the nearest label before it names a
// record of a register («ГРН 2207700123456», «ГРН и дата внесения записи»,
// «номер записи», «за государственным регистрационным номером»): a
// record's number has an OGRN's shape and check, and is no one's. The
// registration number that is «основной» is the OGRN itself. Nor a run glued
// to Latin capitals before it, the tail of a code («RUD0000001234567», a
// tachograph card). Nor the goods' bar code of thirteen digits after its
// label («штрихкод 2001234567891», «EAN-13»).
Windows ogrn_windows(const Folded& f, bool ascii_digits)
{
    static const WordSet record(words_of(u"грн записи запись регистрационн"));
    static const WordSet ogrn(words_of(u"огрн основн"));
    static const WordSet barcode(words_of(u"штрих ean gtin"));
    static const std::vector<const WordSet*> sets { &ogrn, &record, &barcode };
    if (!ascii_digits)
        return { { 0, f.text.size() } };
    const auto main_number = [&f](qsizetype label) {
        const qsizetype from = std::max<qsizetype>(0, label - 40);
        return QStringView(f.folded).mid(label).startsWith(u"регистрационн")
            && QStringView(f.folded).mid(from, label - from).contains(u"основн");
    };
    Windows out;
    for (const auto& [at, length] : f.ascii_runs()) {
        if (length != 13 && length != 15)
            continue;
        if (at > 0 && f.text.at(at - 1) >= u'A' && f.text.at(at - 1) <= u'Z')
            continue;
        qsizetype label = -1;
        const int k = nearest_label(f, at, sets, &label);
        if (k != 2 && (k != 1 || main_number(label)))
            out.emplace_back(at, at);
    }
    return out;
}

// Whether twenty digits have a budget code's shape and not an account's: a
// revenue's group (1 or 2) fourth, no rouble's code in the places of an
// account's currency, and a revenue's kind last («…010 01 1000 110»).
bool budget_code_shaped(QStringView d)
{
    static const QSet<QStringView> kinds { u"110", u"120", u"130", u"140", u"150", u"160", u"170", u"180", u"190",
        u"410", u"420", u"430", u"440", u"510", u"520", u"610", u"620", u"710", u"720", u"810", u"820" };
    return (d.at(3) == u'1' || d.at(3) == u'2') && d.mid(5, 3) != u"810" && d.mid(5, 3) != u"643"
        && kinds.contains(d.mid(17, 3));
}

// Detector 6 begins at a run of twenty digits that is no budget code of a
// payment's table: none in a column under «КБК» or «код бюджетной
// классификации», and where the text speaks of budget codes none of a
// code's shape (budget_code_shaped). A code validates against a BIK of the
// text as often as any number does. And at a run of three digits or more
// that a blank and a digit follow: an account's first group, its balance
// code whole or in part.
Windows account_windows(const Folded& f, bool ascii_digits)
{
    static const WordSet heading(words_of(u"кбк классификаци"));
    if (!ascii_digits)
        return { { 0, f.text.size() } };
    const QString& t = f.text;
    TableColumn column(f, heading);
    const bool budget = written(f, &kbk_word) || holds_word(f, &budget_word);
    Windows out;
    for (const auto& [at, length] : f.ascii_runs()) {
        const qsizetype e = at + length;
        if (length >= 3 && length < 20 && e + 1 < t.size() && util::one_of(t.at(e), u" \u00a0.-")
            && t.at(e + 1).isDigit())
            out.emplace_back(at, at);
        if (length < 20)
            continue;
        if (length == 20 && (column.at(at) || (budget && budget_code_shaped(QStringView(t).mid(at, 20)))))
            continue;
        out.emplace_back(at, at);
    }
    return out;
}

// The words that announce an account. Searched in the whole text, with the
// start limited, not in a piece of it: the matcher would check the whole
// text again at each later search of another pattern in it.
const Regex& acc_context_re()
{
    static const Regex re = compile_pattern(
        QStringLiteral(R"((?:р/с|р\.\s?с\.|к/с|к\.\s?с\.|сч[её]т|л/с))"), true, false, Regex::StartLimit);
    return re;
}

// Whether the number begins with `prefix`, in whatever digits it is written.
bool begins_with(const QString& digits, QStringView prefix)
{
    if (digits.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (digits.at(i).digitValue() != prefix.at(i).digitValue())
            return false;
    return true;
}

// The accounts of the treasury: the single treasury account (40102…), the
// treasury accounts of the bodies it serves (03…) and the accounts of the
// revenue it distributes (40101…). They are no one's.
bool treasury_account(const QString& value)
{
    return begins_with(value, u"03") || begins_with(value, u"40101") || begins_with(value, u"40102");
}

// Whether a label names the twenty digits at `start` as a budget code or an
// accrual's identifier, not an account: «КБК 18811601123010001140», «УИН
// 18810477230000123456», «код бюджетной классификации (КБК)»,
// «идентификатор начисления», «КБК | 18811601123010001140» of a table's
// row; a resolution's number of the same shape («постановление №
// 18810050230012457811», «постановление по делу об административном
// правонарушении № …»), which is the accrual's identifier of its fine. A
// table's row opened by the number takes no label from the line above,
// which is the heading of another column (account_windows reads the
// columns). Read by hand, as acc_context_re is searched.
bool budget_label_before(const QString& text, qsizetype start)
{
    // A line longer than a row is read no further than a row's length.
    qsizetype line_end = start;
    while (line_end < text.size() && line_end - start <= 2000 && text.at(line_end) != u'\n')
        ++line_end;
    const bool row = line_end - start <= 2000 && row_line(text, start, line_end);
    const auto word_before = [&text, row](qsizetype& at) {
        while (at > 0 && (text.at(at - 1).isSpace() || util::one_of(text.at(at - 1), u":№()|"))
            && !(row && text.at(at - 1) == u'\n'))
            --at;
        const qsizetype end = at;
        while (at > 0 && end - at < 16 && text.at(at - 1).isLetter())
            --at;
        return util::lower(text.mid(at, end - at));
    };
    qsizetype at = start;
    const QString last = word_before(at);
    if (last == u"кбк" || last == u"уин" || last == u"уип" || last == u"классификации" || last == u"идентификатор"
        || last.startsWith(u"постановлени") || last.startsWith(u"правонарушени"))
        return true;
    return (last == u"начисления" || last == u"платежа") && word_before(at) == u"идентификатор";
}

// What tells whose the requisites beside it are, in a requisites block for
// a payment into the budget: the treasury (its name, its accounts, the
// budget's codes), or another party (a legal form, a role, the payer, a
// blank line between); the payee's label opens a block and says nothing.
const Regex& payee_re()
{
    static const Regex re = compile_pattern(
        QStringLiteral(R"((?P<treasury>(?<![\wА-Яа-яЁё])(?:УФК|ТОФК|ЕКС|КБК|УИН)(?![\wА-Яа-яЁё])|(?i:казначейс)|)"
                       R"((?<!\d)(?:03\d{18}|4010[12]\d{15})(?!\d))|)"
                       R"((?<![\wА-Яа-яЁё])(?:(?:ООО|ОАО|ЗАО|ПАО|НАО|АО|ИП|НКО|АНО)(?![\wА-Яа-яЁё])|)"
                       R"((?i:плательщик|обществ\w*+\s+с\s+ограниченн|акционерн\w*+\s+обществ|)"
                       R"(индивидуальн\w*+\s+предпринимател|истц|истец|ответчик|должник|взыскател|заявител)))"
                       R"(|(?P<payee>(?i:получател))|\n[ \t\x{a0}]*+\r?\n)"));
    return re;
}

// Whether the text may name the treasury at all, by its name or its
// accounts: a cheap test before the words above are looked for.
bool may_name_treasury(const Folded& f)
{
    return written(f, &ufk_word) || holds_word(f, &treasury_word)
        || std::any_of(f.ascii_runs().begin(), f.ascii_runs().end(),
            [&f](const auto& run) { return run.second == 20 && treasury_account(f.text.mid(run.first, 20)); });
}

} // namespace

void drop_treasury_requisites(const Folded& f, std::vector<Span>& out)
{
    if (!may_name_treasury(f))
        return;
    enum class Names { Treasury, Other, Payee };
    struct Word {
        qsizetype start;
        Names names;
    };
    std::vector<Word> words;
    for (const auto& m : payee_re().find_all(f.text))
        words.push_back(Word { m.start(),
            m.matched(QStringLiteral("treasury"))    ? Names::Treasury
                : m.matched(QStringLiteral("payee")) ? Names::Payee
                                                     : Names::Other });
    // The requisite at [start, end) is the treasury's or its body's when the
    // nearest of those words before it (a payee's label passed over) names
    // the treasury; or when none does, or a payee's label follows the one
    // that names another party, and the nearest after it names the treasury
    // («Получатель: ИФНС …, ИНН …, казначейский счёт …», «ИНН … КПП …⏎УФК
    // по …» of a payment order). Each side is read 300 characters far.
    constexpr qsizetype reach = 300;
    const auto belongs_to_treasury = [&words](qsizetype start, qsizetype end) {
        auto it = std::lower_bound(
            words.begin(), words.end(), start, [](const Word& w, qsizetype at) { return w.start < at; });
        const auto after = it;
        bool payee_after = false;
        while (it != words.begin() && std::prev(it)->start >= start - reach) {
            --it;
            if (it->names != Names::Payee) {
                if (it->names == Names::Treasury)
                    return true;
                if (!payee_after)
                    return false;
                break;
            }
            payee_after = true;
        }
        for (it = after; it != words.end() && it->start <= end + reach; ++it)
            if (it->names != Names::Payee)
                return it->start >= end && it->names == Names::Treasury;
        return false;
    };
    // A body's personal account with the treasury: eleven characters, its
    // kind's two digits first («л/с 05561785840», «04561А81690»).
    const auto treasury_personal_account = [](const QString& v) {
        return v.size() == 11 && v.at(0) == u'0' && v.at(1) >= u'1' && v.at(1) <= u'6'
            && std::all_of(v.begin(), v.end(), [](QChar c) { return c.isDigit() || (c >= u'А' && c <= u'Я'); })
            && std::count_if(v.begin(), v.end(), [](QChar c) { return !c.isDigit(); }) <= 1;
    };
    std::erase_if(out, [&belongs_to_treasury, &treasury_personal_account](const Span& s) {
        // A body's taxpayer number has ten digits; a person's, twelve.
        const bool body = s.category == KPP || s.category == BIK || (s.category == INN && s.value.size() == 10)
            || (s.category == ACCOUNT && treasury_personal_account(s.value));
        return body && belongs_to_treasury(s.start, s.end);
    });
}

void drop_post_receipt_requisites(const Folded& f, std::vector<Span>& out)
{
    const QString& folded = f.folded;
    if (!holds_word(f, &post_words[0]) && !holds_word(f, &post_words[1]))
        return;
    static const WordSet receipt(words_of(u"чек касс ккт приход смена фн"));
    // The lines of the span's block around it, four at most each way and
    // no blank one: a receipt's heading and body.
    const auto block = [&folded](qsizetype start, qsizetype end) {
        constexpr qsizetype kReach = 400;
        const auto blank_line = [&folded](qsizetype from, qsizetype to) {
            return std::all_of(folded.begin() + from, folded.begin() + to, [](QChar c) { return c.isSpace(); });
        };
        qsizetype from = start;
        for (int lines = 0; from > 0 && start - from < kReach;) {
            if (folded.at(from - 1) == u'\n') {
                const qsizetype line_end = from - 1;
                qsizetype line = line_end;
                while (line > 0 && line_end - line < kReach && folded.at(line - 1) != u'\n')
                    --line;
                if (++lines > 4 || blank_line(line, line_end))
                    break;
                from = line;
                continue;
            }
            --from;
        }
        qsizetype to = end;
        for (int lines = 0; to < folded.size() && to - end < kReach;) {
            if (folded.at(to) == u'\n') {
                qsizetype next = to + 1;
                while (next < folded.size() && next - to < kReach && folded.at(next) != u'\n')
                    ++next;
                if (++lines > 4 || blank_line(to + 1, next))
                    break;
                to = next;
                continue;
            }
            ++to;
        }
        return std::make_pair(from, to);
    };
    // The post's name last before the span in its block, and between them
    // no party's word and one INN at most (the post's, or the span's own
    // label): a sender's INN under it is the sender's.
    static const WordSet party(words_of(u"отправител получател плательщик клиент покупател адресат"));
    const auto post_before = [&](qsizetype from, qsizetype start) {
        const QStringView part = QStringView(folded).mid(from, start - from);
        const qsizetype name = std::max(part.lastIndexOf(u"почта россии"), part.lastIndexOf(u"почты россии"));
        if (name < 0)
            return false;
        const QStringView between = part.mid(name + 12);
        const qsizetype inn = between.indexOf(u"инн");
        return !party.any_in(between) && (inn < 0 || between.indexOf(u"инн", inn + 3) < 0);
    };
    std::erase_if(out, [&](const Span& s) {
        if (s.category != INN && s.category != KPP && s.category != OGRN)
            return false;
        const auto [from, to] = block(s.start, s.end);
        if (!post_before(from, s.start))
            return false;
        const QStringView around = QStringView(folded).mid(from, to - from);
        for (const qsizetype at : receipt.starts_in(around))
            if (at == 0 || !around.at(at - 1).isLetter())
                return true;
        return false;
    });
}

namespace {

// A gun's, an outboard motor's or a boat hull's serial after its label, a
// series of capitals perhaps before its digits: «номер оружия: ГЕ 4471»,
// «Заводской номер корпуса | NS-KRT42077L819», «ружьё ИЖ-43 № 0218834»,
// «мотор Suzuki DF90ATL, заводской № 09003F-512345». Between the thing's
// word and its «№» stand 40 characters at most, and no other paper's word
// (a permit's or licence's number is a document's) nor a sentence's end
// (names_other_paper); a hull's «№» takes a maker's word before it, so
// that a building's «корпус 2, помещение № 1015» stays.
const Compiled& serial_re()
{
    static const Compiled re = [] {
        const QString thing = QStringLiteral(
            R"((?:оружи[еяюй]|оружием|ружь[еёяю]|ружьем|ружьём|карабин(?:а|у|ом|е|ы|ов)?|винтовк[аиуеой]|)"
            R"(пистолет(?:а|у|ом|е|ы|ов)?|револьвер(?:а|у|ом|е|ы|ов)?|мотор(?:а|у|ом|е|ы|ов)?|плм)(?![а-яё]))");
        const QString maker
            = QStringLiteral(R"((?:заводск\w{0,4}+|зав\.|серийн\w{0,4}+|идентификационн\w{0,4}+|строительн\w{0,4}+))");
        const QString label = QStringLiteral(R"((?:(?:№|номер\w{0,3}+)[ \t\x{a0}]++(?:корпус|оружи|ружь|мотор|ствол|)"
                                             R"(карабин)[а-яё]{0,4}+(?![а-яё])|)")
            + thing + QStringLiteral(R"([^\n;№]{0,40}?[ \t\x{a0},(]++(?:)") + maker
            + QStringLiteral(R"([ \t\x{a0}]++)?(?:№|номер\w{0,3}+)|корпус[а-яё]{0,3}+[^\n;№]{0,40}?)")
            + QStringLiteral(R"([ \t\x{a0},(]++)") + maker + QStringLiteral(R"([ \t\x{a0}]++(?:№|номер\w{0,3}+)))");
        return Compiled(QStringLiteral(R"((?<![\wА-Яа-яЁё]))") + label
                + QStringLiteral(R"((?>[ \t\x{a0}]*+(?:\([^()\n]{1,20}+\)[ \t\x{a0}]*+)?[:|—–\-]?[ \t\x{a0}]*+)"
                                 R"((?:№[ \t\x{a0}]*+)?))")
                + QStringLiteral(R"((?P<v>(?-i:(?:[A-ZА-ЯЁ]{1,3}[ \x{a0}](?=\d{3}))?)"
                                 R"((?=[A-ZА-ЯЁ0-9\-]{0,24}?\d{3})[A-ZА-ЯЁ0-9])"
                                 R"((?:[A-ZА-ЯЁ0-9]|-(?=[A-ZА-ЯЁ0-9])){3,23}+))(?![\wА-Яа-яЁё\-]))"),
            true, Regex::StartLimit);
    }();
    return re;
}

// A vehicle's identifier of another shape than the seventeen characters of
// detector 22 after its label: a motorcycle's or an imported car's frame
// number («VIN NC39-1104823», «номер рамы JH2PC35-4012345», «шасси (рама)
// № 1084521»), letters and digits with three digits at least, hyphens
// between; never a word («кузов отсутствует», «VIN не установлен»). The
// passport of a vehicle names the body's parts in brackets: «Номер кузова
// (кабины, прицепа)», «Кузов (кабина, прицеп) №». A VIN typed with
// Cyrillic capitals that look as its Latin ones («ХТА21099043512345»), and
// after «(VIN)», is one too; so is one a hyphen and a line's end break
// («XTA21093-⏎0Y2451873»).
const Compiled& vehicle_code_re()
{
    static const Compiled re(
        QStringLiteral(
            R"((?<![\wА-Яа-яЁё])(?:(?-i:VIN)(?:-?код)?\)?|(?:номер|№)[ \t\x{a0}]++(?:рамы|шасси|кузова)(?:[ \t\x{a0}]*+\([а-яё, ]{1,30}+\))?|)"
            R"((?:рама|шасси|кузов)(?:[ \t\x{a0}]*+\([а-яё, ]{1,30}+\))?[ \t\x{a0}]*+(?:№|номер)))"
            R"((?>[ \t\x{a0}]*+[:|\-–—]?[ \t\x{a0}]*+(?:№[ \t\x{a0}]*+)?))"
            R"((?P<v>(?-i:(?=(?:[A-Z0-9АВЕКМНОРСТУХ\-]|-\r?\n[ \t\x{a0}]{0,8}+){0,24}?\d{3})[A-Z0-9АВЕКМНОРСТУХ])"
            R"((?:[A-Z0-9АВЕКМНОРСТУХ]|-(?:\r?\n[ \t\x{a0}]{0,8}+(?=[A-Z0-9АВЕКМНОРСТУХ]{0,8}?\d))?)"
            R"((?=[A-Z0-9АВЕКМНОРСТУХ])){5,23}+))(?![\wА-Яа-яЁё\-]))"),
        true, Regex::StartLimit);
    return re;
}

// Whether the label of a serial that serial_re found, up to its value,
// names another paper or ends a sentence: its number is no serial. Asked
// of the label's first 120 characters.
bool names_other_paper(const QString& text, qsizetype from, qsizetype to)
{
    static const Regex other = compile_pattern(
        QStringLiteral(R"((?<![а-яё])(?:разрешени|лицензи|билет|удостоверени|свидетельств|справк|протокол|договор|)"
                       R"(квитанци|опис|заключени|постановлени|приказ|решени|заявлени|материал|запис|реестр|ордер|)"
                       R"(накладн|сертификат|паспорт|талон|пломб|сч[её]т|заказ|чек(?:а|у|ом|е|и|ов)?(?![а-яё])|)"
                       R"(дел[оау](?![а-яё])|акт(?:а|у|ом|е|ы|ов)?(?![а-яё])|сери[яиюей](?![а-яё])|)"
                       R"(ро[хс][а-яё]{0,2}+(?![а-яё])|рха?(?![а-яё])|л[ог]а(?![а-яё]))|)"
                       // A medical form's code: a certificate of fitness to
                       // hold guns («… к владению оружием ф. 002-О/у 50 ОЗ №»).
                       R"(\d{3}-[а-яё]{1,2}/у(?![а-яё])|)"
                       R"(\.[ \t\x{a0}]++(?-i:[А-ЯЁ]))"),
        true);
    // A certificate's title ending on the gun's word names none: «заключение
    // об отсутствии противопоказаний к владению оружием 45 В № …».
    const qsizetype back = std::max<qsizetype>(0, from - 12);
    if (QStringView(text).mid(back, from - back).contains(u"владени", Qt::CaseInsensitive))
        return true;
    return other.contains(text.mid(from, std::min<qsizetype>(to - from, 120)));
}

// The serials in a guns' table: the cells under a heading of a gun's
// number («Серия, номер оружия», «Заводской номер» where the heading row
// names a calibre), a number with three digits at least, its «№» left out.
void add_gun_table_serials(const Folded& f, std::vector<Span>& out)
{
    constexpr qsizetype kLongestCell = 60;
    const QString& t = f.text;
    const auto folded_cell = [&f](const std::pair<qsizetype, qsizetype>& c) {
        return QStringView(f.folded).mid(c.first, c.second - c.first);
    };
    // A heading names a number or a series, and a gun or its calibre: a
    // text without both words has no such table, and no row is read. The
    // two words of a number are sought each by its rarest letter
    // (util::find_text), not at every «но» and «се» of the text.
    static const WordSet gun_words(words_of(u"калибр оружи ружь ствол"));
    if (!(util::holds_text(f.folded, u"номер") || util::holds_text(f.folded, u"серия")) || !gun_words.any_in(f.folded))
        return;
    const auto heads = [&](const TableRow& row) {
        const bool calibre = std::any_of(row.cells.begin(), row.cells.end(),
            [&](const auto& c) { return c.second - c.first <= kLongestCell && folded_cell(c).contains(u"калибр"); });
        std::vector<std::size_t> named;
        for (std::size_t k = 0; k < row.cells.size(); ++k) {
            const QStringView cell = folded_cell(row.cells[k]);
            if (cell.size() > kLongestCell || (!cell.contains(u"номер") && !cell.startsWith(u"серия"))
                || cell.contains(u"разрешени") || cell.contains(u"лицензи") || cell.contains(u"документ")
                || cell.contains(u"билет"))
                continue;
            if (calibre || cell.contains(u"оружи") || cell.contains(u"ружь") || cell.contains(u"ствол"))
                named.push_back(k);
        }
        return named;
    };
    for_each_cell_under(f, heads, [&](qsizetype a, qsizetype b) {
        if (a < b && t.at(a) == u'№') {
            ++a;
            while (a < b && (t.at(a) == u' ' || t.at(a) == QChar(0xa0)))
                ++a;
        }
        const QStringView cell = QStringView(t).mid(a, b - a);
        if (cell.isEmpty() || cell.size() > 24)
            return;
        int digits = 0, run = 0;
        bool shaped = true;
        for (const QChar c : cell) {
            run = c.isDigit() ? run + 1 : 0;
            digits = std::max(digits, run);
            shaped = shaped && (c.isDigit() || (c.isLetter() && c.isUpper()) || c == u'-' || c == u' ');
        }
        if (shaped && digits >= 3)
            out.push_back(Span { a, b, VIN, cell.toString(), QStringLiteral("regex:22") });
    });
}

// A foreign bank's account after an account's word, sixteen digits or
// more but not twenty (those are detector 6's): «со своего счёта
// 3380045127896603 в банке», «счёт № 1702 4410 0578 1236»; never an
// invoice's number, shorter («счёт № 910130462721») or followed by its date
// («счёт № 4500123456789013 от 01.02.2024»). And an IBAN by its check
// wherever it stands.
const Compiled& foreign_account_re()
{
    static const Compiled re(
        QStringLiteral(
            R"((?|(?<![\wА-Яа-яЁё])(?:сч[её]т(?:а|у|ом|е)?|сч\.)(?![а-яё]))"
            R"((?>[ \t\x{a0}]*+(?:№|no\.?)?[ \t\x{a0}]*+:?[ \t\x{a0}]*+))"
            R"((?P<v>(?<!\d)(?!\d{20}(?!\d))\d{16,34}(?!\d)|\d{4}(?:[ \x{a0}]\d{4}){3,7}(?:[ \x{a0}]\d{1,4})?(?!\d)))"
            R"((?![ \t\x{a0}]*+от[ \t\x{a0}]*+\d)|)"
            R"((?P<v>(?<![A-Za-z0-9])(?-i:[A-Z]{2}\d{2}(?:[ \x{a0}]?[A-Z0-9]{4}){2,7}(?:[ \x{a0}]?[A-Z0-9]{1,4})?))"
            R"((?![A-Za-z0-9]))))"),
        true, Regex::StartLimit);
    return re;
}

// Whether an IBAN's check holds: its first four signs moved to its end,
// letters read as numbers from 10, it leaves 1 by 97.
bool iban_valid(QStringView value)
{
    QString s;
    for (const QChar c : value)
        if (c != u' ' && c != QChar(0xa0))
            s += c;
    if (s.size() < 15 || s.size() > 34)
        return false;
    s = s.mid(4) + s.left(4);
    int rest = 0;
    for (const QChar c : s) {
        const int v = c.isDigit() ? c.digitValue() : c.unicode() - u'A' + 10;
        rest = v >= 10 ? (rest * 100 + v) % 97 : (rest * 10 + v) % 97;
    }
    return rest == 1;
}

Windows foreign_account_windows(const Folded& f)
{
    const QString& t = f.text;
    Windows out;
    for (const qsizetype at : window_starts(f, kForeignAccounts))
        out.emplace_back(at, at);
    for (const auto& [at, length] : f.ascii_runs())
        if (at >= 2 && length >= 2 && t.at(at - 1) >= u'A' && t.at(at - 1) <= u'Z' && t.at(at - 2) >= u'A'
            && t.at(at - 2) <= u'Z')
            out.emplace_back(at - 2, at - 2);
    std::sort(out.begin(), out.end());
    return out;
}

// A small craft's registration number: «Р», four digits (two and two) and
// the two letters of its region, spaced or together («Р 12-64 МО»,
// «Р1264МО»), in a text about small craft.
const Compiled& boat_plate_re()
{
    static const Compiled re(
        QStringLiteral(
            R"((?<![\wА-Яа-яЁё\-/№])(?<!ГОСТ[ \x{a0}])Р[ \x{a0}]?\d{2}[ \x{a0}\-]?\d{2}[ \x{a0}]?[А-ЯЁ]{2}(?![\wА-Яа-яЁё\-]))"),
        false, Regex::StartLimit);
    return re;
}

bool about_small_craft(const Folded& f)
{
    return !window_starts(f, kSmallCraft).empty();
}

// An animal's marks after their words: a brand's letters and digits
// («клеймо KLG 3318», «клеймо: 4471»), a microchip's fifteen digits, together
// or in groups of three («микрочип № 643094100512276», «номер чипа: 643 094
// 100 512 276»), or the nine or ten of an older one.
const Compiled& animal_mark_re()
{
    static const Compiled re(
        QStringLiteral(R"((?<![\wА-Яа-яЁё])(?|клейм(?:о|а|у|ом|е)(?![\wА-Яа-яЁё]))"
                       R"((?>[ \t\x{a0}]*+[:\-—–]?[ \t\x{a0}]*+(?:№[ \t\x{a0}]*+)?))"
                       R"((?P<v>(?-i:[A-ZА-ЯЁ]{1,4}[ \x{a0}\-]?\d{2,6}|\d{3,6})(?![\wА-Яа-яЁё]|[.,/\-]\d))|)"
                       R"((?:(?:микро)?чип(?:а|у|ом|е|ирован\w{0,4}+)?(?![\wА-Яа-яЁё])|транспондер\w{0,3}+))"
                       R"((?>[ \t\x{a0}]*+(?:\([^()\n]{1,16}+\)[ \t\x{a0}]*+)?[:\-—–]?[ \t\x{a0}]*+)"
                       R"((?:(?:№|номер)[ \t\x{a0}]*+:?[ \t\x{a0}]*+)?))"
                       R"((?P<v>(?<!\d)(?:\d{15}|\d{3}(?:[ \x{a0}]\d{3}){4}|\d{9,10})(?![\wА-Яа-яЁё]|[.,/\-]\d))))"),
        true, Regex::StartLimit);
    return re;
}

// A plate remembered in part, asterisks for the forgotten signs: «К 5** ТО
// 40», «А***ВС 77», «Х 0*7 **». Its letters are a plate's, in capitals.
const Compiled& partial_plate_re()
{
    static const Compiled re(QStringLiteral(R"((?<![\wА-Яа-яЁё*])[АВЕКМНОРСТУХ*][ \x{a0}]?[\d*]{3}[ \x{a0}]?)"
                                            R"([АВЕКМНОРСТУХ*]{2}(?:[ \x{a0}]?[\d*]{2,3})?(?![\wА-Яа-яЁё*]))"),
        false, Regex::StartLimit);
    return re;
}

// Whether a partial plate keeps enough of itself to name a car: a letter
// and a digit beside its asterisks, and at most five of them.
bool partial_plate_ok(QStringView v)
{
    const auto stars = std::count(v.begin(), v.end(), u'*');
    return stars >= 1 && stars <= 5 && std::any_of(v.begin(), v.end(), [](QChar c) { return c.isDigit(); })
        && std::any_of(v.begin(), v.end(), [](QChar c) { return c.isLetter(); });
}

// Where a partial plate may begin: up to eleven characters before each run of
// asterisks.
Windows partial_plate_windows(const QString& text)
{
    Windows out;
    for (qsizetype i = text.indexOf(u'*'); i >= 0; i = text.indexOf(u'*', i + 1))
        if (i == 0 || text.at(i - 1) != u'*')
            out.emplace_back(std::max<qsizetype>(0, i - 11), i);
    return out;
}

} // namespace

void add_requisite_values(const QString& text, const Folded& f, bool ascii, std::vector<Span>& out)
{
    const auto take = [&](const QString& category, const char16_t* source, bool (*check)(QStringView)) {
        return [&, category, source, check](util::RegexMatch&& m) {
            const bool v = m.matched(QStringLiteral("v"));
            const qsizetype s = v ? m.start(QStringLiteral("v")) : m.start();
            const qsizetype e = v ? m.end(QStringLiteral("v")) : m.end();
            if (check && !check(QStringView(text).mid(s, e - s)))
                return;
            out.push_back(Span { s, e, category, text.mid(s, e - s), QString::fromUtf16(source) });
        };
    };
    Windows at_words;
    for (const qsizetype at : window_starts(f, kSerials))
        at_words.emplace_back(at, at);
    // «номер оружия»: the label's «№» or «номер» opens it a word before.
    for (const qsizetype i : f.places_of(place(u"номер")))
        at_words.emplace_back(i, i);
    for (qsizetype i = text.indexOf(u'№'); i >= 0; i = text.indexOf(u'№', i + 1))
        at_words.emplace_back(i, i);
    std::sort(at_words.begin(), at_words.end());
    if (!at_words.empty())
        for_each_match_in(text, serial_re().on(ascii), at_words, [&](util::RegexMatch&& m) {
            qsizetype v = m.start(QStringLiteral("v"));
            // A label opened by a permit's «оружия» may hold the gun's own
            // word nearer the number («разрешение … оружия РОХа 0412736,
            // ружьё ИЖ-27 № 54354»): read again from the later words, the
            // label's length at most.
            for (qsizetype at = m.start(); at < v;) {
                if (!names_other_paper(text, m.start(), v)) {
                    out.push_back(Span {
                        v, m.end(QStringLiteral("v")), VIN, m.group(QStringLiteral("v")), QStringLiteral("regex:22") });
                    return;
                }
                auto again = serial_re().on(ascii).search_starting_by(text, at + 1, v - 1);
                if (!again)
                    return;
                at = again->start();
                m = std::move(*again);
                v = m.start(QStringLiteral("v"));
            }
        });
    add_gun_table_serials(f, out);
    {
        // The label opens at its word, or at «номер» or «№» before «рамы».
        Windows labels = word_windows(f, kVehicleCodes);
        labels.insert(labels.end(), at_words.begin(), at_words.end());
        std::sort(labels.begin(), labels.end());
        if (!labels.empty())
            for_each_match_in(text, vehicle_code_re().on(ascii), labels, take(VIN, u"regex:22", nullptr));
    }
    if (const Windows marks = word_windows(f, kAnimalMarks); !marks.empty())
        for_each_match_in(text, animal_mark_re().on(ascii), marks, take(VIN, u"regex:22", nullptr));
    for_each_match_in(
        text, foreign_account_re().on(ascii), foreign_account_windows(f), take(ACCOUNT, u"regex:6", [](QStringView v) {
            if (v.at(0) >= u'A' && v.at(0) <= u'Z')
                return iban_valid(v);
            // A bank's correspondent account and the treasury's, spaced, stay
            // as detector 6 leaves them written together.
            QString digits;
            for (const QChar c : v)
                if (c.isDigit())
                    digits += c;
            return !(digits.size() == 20 && (treasury_account(digits) || begins_with(digits, u"301")));
        }));
    if (text.contains(u'*'))
        for_each_match_in(text, partial_plate_re().on(ascii), partial_plate_windows(text),
            take(PLATE, u"regex:21", partial_plate_ok));
    if (about_small_craft(f)) {
        Windows letters;
        for (qsizetype i = text.indexOf(u'Р'); i >= 0; i = text.indexOf(u'Р', i + 1))
            letters.emplace_back(i, i);
        for_each_match_in(text, boat_plate_re().on(ascii), letters, take(PLATE, u"regex:21", nullptr));
    }
}

NumberLabel label_before(const Folded& f, qsizetype at)
{
    static const std::vector<const WordSet*> sets = [] {
        std::vector<const WordSet*> out;
        for (const LabelWords& set : label_words())
            out.push_back(&set.words);
        return out;
    }();
    qsizetype where = -1;
    const int k = nearest_label(f, at, sets, &where);
    if (k < 0)
        return NumberLabel::None;
    const NumberLabel kind = label_words()[static_cast<std::size_t>(k)].kind;
    // A number under a number sign in a sentence after the phone's word's
    // is that sentence's thing's: «в Viber … прочитано. Заявка на Госуслугах
    // № 4658997435» («тел. для связи № …», «тел. Заказчика № …» are phones).
    if (kind == NumberLabel::Phone) {
        const QString& t = f.text;
        qsizetype sign = at;
        while (sign > where && (t.at(sign - 1) == u' ' || t.at(sign - 1) == QChar(0xa0)))
            --sign;
        // The label's own dot («тел. Заказчика № …») ends no sentence.
        qsizetype word_end = where;
        while (word_end < sign && t.at(word_end).isLetter())
            ++word_end;
        if (sign > where && t.at(sign - 1) == u'№')
            for (qsizetype i = word_end + 1; i + 2 < sign; ++i)
                if (util::one_of(t.at(i), u".;!?") && t.at(i + 1) == u' ' && t.at(i + 2).isUpper())
                    return NumberLabel::None;
    }
    return kind;
}

const Compiled& bik_find_re()
{
    static const Compiled re(
        QStringLiteral("БИК") + LABEL_GAP() + u'(' + ND() + QStringLiteral(R"(\d{9}))") + NDA(), false);
    return re;
}

// A person's account by its balance code and currency alone: a current
// account of a resident or not (40817, 40820), a deposit (42301–42307,
// 42601–42607), in roubles or a common currency. No budget's code or
// accrual's identifier begins so; a declaration's or a register's table
// writes these with no account's word beside them («текущий, рубль, № …»).
bool individuals_account(const QString& value)
{
    const QString d = digits(value);
    if (d.size() != 20)
        return false;
    const QStringView balance = QStringView(d).left(5);
    const bool current = balance == u"40817" || balance == u"40820";
    const bool deposit = (balance.startsWith(u"4230") || balance.startsWith(u"4260")) && d.at(4) >= u'1'
        && d.at(4) <= u'7';
    static const std::array<QStringView, 8> currencies { u"810", u"643", u"840", u"978", u"156", u"826", u"756",
        u"398" };
    const QStringView currency = QStringView(d).mid(5, 3);
    return (current || deposit) && std::find(currencies.begin(), currencies.end(), currency) != currencies.end();
}

bool account_ok(const QString& value, const QString& text, qsizetype start, const BikKeys& biks)
{
    // A personal account of another length was found after its own label.
    if (digits(value).size() != 20)
        return true;
    // A correspondent account (301…) is a bank's account with another bank,
    // as public as the bank's name, wherever it is written.
    if (treasury_account(value) || budget_label_before(text, start) || begins_with(value, u"301"))
        return false;
    if (biks.accepts(value) || individuals_account(value))
        return true;
    const qsizetype from = code_points_before(text, start, 40);
    // A word that ends before the number, as in the text before it alone.
    for (qsizetype at = from; at < start;) {
        const auto m = acc_context_re().search_starting_by(text, at, start - 1);
        if (!m)
            return false;
        if (m->end() <= start)
            return true;
        at = m->start() + 1;
    }
    return false;
}

const Compiled& case_no_re()
{
    static const Compiled re(
        QStringLiteral(R"((?<![\wА-Яа-яЁё])(?:А\d{2}-\d{1,7}/\d{2,4}|\d{1,2}[а-я]{0,2}-\d{1,7}/\d{4}))") + NDA(),
        false);
    return re;
}

namespace {

// A birth date as date_fragment reads it, or a form's day in quotes before
// the month in words («19» марта 1941 г.); a window may begin at its digits,
// past the opening quote. Tried second, so that a window at any other digits
// pays two steps for it.
QString birth_date_fragment()
{
    return QStringLiteral("(?:") + date_fragment()
        + QStringLiteral(R"(|(?:«|(?<=«))\d{1,2}»[ \t\x{a0}]{1,8}+)"
                         R"((?:января|февраля|марта|апреля|мая|июня|июля|августа|сентября|октября|ноября|декабря))"
                         R"(\s{1,8}\d{4}(?:\s{0,8}г(?:ода|\.|(?![\wА-Яа-яЁё])))?)"
                         // The day with its ending, or the month cut short: «12-го
                         // марта 1985 года», «12 мар. 1985 г.».
                         R"(|\d{1,2}(?:-го[ \t\x{a0}]{1,8}+)"
                         R"((?:января|февраля|марта|апреля|мая|июня|июля|августа|сентября|октября|ноября|декабря))"
                         R"([ \t\x{a0}]{1,8}+|[ \t\x{a0}]{1,8}+(?:янв|февр?|мар|апр|июн|июл|авг|сент?|окт|нояб?|дек)\.)"
                         R"([ \t\x{a0}]{0,8}+)\d{4}(?!\d)(?:\s{0,8}г(?:ода|\.|(?![\wА-Яа-яЁё])))?))");
}

// Where a cell of a table's column under a «СНИЛС» or an «ИНН» heading
// begins (table_cells_under): its number is a person's whatever its check
// digits, as a form's is after its label.
Windows snils_cell_windows(const Folded& f, bool)
{
    static const WordSet heading(words_of(u"снилс"));
    return table_cells_under(f, heading);
}

// Where «налогоплательщик…» begins: the long label of a taxpayer's number
// («идентификационный номер налогоплательщика …»).
Windows taxpayer_windows(const Folded& f, bool)
{
    Windows out;
    for (const qsizetype at : f.places_of(place(u"налогоплательщик")))
        out.emplace_back(at, at);
    return out;
}

Windows inn_cell_windows(const Folded& f, bool)
{
    static const WordSet heading(words_of(u"инн"));
    return table_cells_under(f, heading, true);
}

} // namespace

void add_requisite_detectors(DetectorTable& t)
{
    kbk_word = number_of(text_words(), QStringLiteral("КБК"));
    ufk_word = number_of(text_words(), QStringLiteral("УФК"));
    budget_word = number_of(folded_words(), QStringLiteral("бюджетной классификации"));
    treasury_word = number_of(folded_words(), QStringLiteral("казначейс"));
    post_words = { number_of(folded_words(), QStringLiteral("почта россии")),
        number_of(folded_words(), QStringLiteral("почты россии")) };
    const QString plate = QStringLiteral("[АВЕКМНОРСТУХABEKMHOPCTYX]");
    const QString date = birth_date_fragment();
    // 2
    // The record of a right's registration built on it is one value with
    // it: «77:08:0009012:4471-77/060/2024-7». Its colons may stand between
    // blanks («78 : 22 : 8028072 : 9604»), and a wrapped line may break it
    // after one («77:01:0001001:⏎1234»).
    {
        const QString colon = QStringLiteral(R"((?:[ \t\x{a0}]{0,2}+:(?:[ \t\x{a0}]{0,2}+\r?\n)?+[ \t\x{a0}]{0,2}+))");
        t.add(2, CADASTRE,
            ND() + QStringLiteral(R"(\d{2})") + colon + QStringLiteral(R"(\d{2})") + colon
                + QStringLiteral(R"(\d{6,7})") + colon
                + QStringLiteral(R"(\d{1,6}(?:-\d{2,3}/\d{2,3}(?:/\d{2,3})?/\d{4}-\d{1,7}(?:/\d{1,3})?)?)") + NDA(),
            false);
    }
    t.last().may_match = any_written({ u":" });
    // 3
    // Groups joined by hyphens or by single spaces: «112-233-445 95», «112 233 445 95»;
    // or the eleven digits written together where the text says they are a
    // SNILS (snils_windows), taken only by their check number.
    // A wrapped line may break it after a hyphen: «112-233-⏎445 95».
    const QString snils_hyphen = QStringLiteral(R"(-(?:[ \t\x{a0}]{0,8}+\r?\n[ \t\x{a0}]{0,8}+)?)");
    t.add(3, SNILS,
        ND() + QStringLiteral(R"((?:\d{3}(?:)") + snils_hyphen + QStringLiteral(R"(\d{3})") + snils_hyphen
            + QStringLiteral(R"(\d{3}| \d{3} \d{3})[\s\-]\d{2}|\d{11}))") + NDA(),
        false, snils_check, snils_windows);
    // A few words or a bracketed remark between a label and its number
    // («ИНН физического лица», «ИНН ФЛ», «СНИЛС (при наличии)»), a short
    // word cut with its dot («ИНН физ. лица»).
    const QString small_words = QStringLiteral(R"((?:[ \t\x{a0}]{0,3}+\([^()\n\d]{1,30}+\))?)"
                                               R"((?:[ \t\x{a0}]{1,3}+[А-Яа-яЁё]{2,20}+(?:(?<![А-Яа-яЁё]{5})\.)?){0,3}+)");
    // 4: after «СНИЛС» or the label written out, the card's own words
    // («страховое свидетельство обязательного пенсионного страхования №
    // …», «страховой номер индивидуального лицевого счёта …», cut short
    // «страховой номер …», «страх. свид. …», its abbreviation in brackets
    // after them), a few words between («СНИЛС застрахованного лица …»),
    // whatever its check number.
    const QString snils_gap = QStringLiteral("(?:") + snils_hyphen + QStringLiteral("| )?");
    t.add(4, SNILS,
        QStringLiteral(R"((?=с)(?:СНИЛС|страхов\w{0,3}+\s{1,8}+(?:свидетельств\w{0,3}+(?:\s{1,8}+обязательного)"
                       R"(\s{1,8}+пенсионного\s{1,8}+страхования)?|номер\w{0,3}+(?:\s{1,8}+индивидуального\s{1,8}+)"
                       R"(лицевого\s{1,8}+сч[её]та)?)|страх\.\s{0,3}+свид\.?)(?:\s*+/\s*+ИНН|\s{0,3}+\(СНИЛС\))?)")
            + small_words + LABEL_GAP() + QStringLiteral(R"((?P<v>\d{3})") + snils_gap
            + QStringLiteral(R"(\d{3})") + snils_gap + QStringLiteral(R"(\d{3}[\s\-]?\d{2}))") + NDA(),
        true);
    t.last().may_match = any_word(
        { u"снилс", u"страховое", u"страхового", u"страховом", u"страховой", u"страховому", u"страх." });
    // 5
    t.add(5, CARD, ND() + QStringLiteral(R"((?:\d{4}[\s\-]?){3}\d{4}(?:\d{1,3})?)") + NDA(), false, luhn_check,
        card_windows);
    // 6: accepted by account_ok in find_regex_spans. Its twenty digits may
    // stand in groups, one blank between them, as forms and letters space
    // them: «40817 81050 00012 34567», «4081 7810 5000 0123 4567», «40817
    // 810 5 0000 1234567», «408 17 810 5 0000 1234567», or a dot or a
    // hyphen between them («40817.810.5.00001234567»); a longer run of
    // groups is none.
    t.add(6, ACCOUNT,
        ND() + QStringLiteral(R"((?:\d{20}|(?=\d{3})(?:\d(?:[ \x{a0}.\-](?=\d))?+){19}\d(?![ \x{a0}.\-]\d)))") + NDA(),
        false, nullptr, account_windows);
    t.last().may_match = digit_run(3);
    // 7
    t.add(7, OGRN, QStringLiteral("ОГРН(?:ИП)?") + LABEL_GAP() + QStringLiteral(R"((?P<v>\d{13}|\d{15}))") + NDA(),
        false);
    t.last().may_match = any_written({ u"ОГРН" });
    // 8
    t.add(8, OGRN, ND() + QStringLiteral(R"((?:\d{13}|\d{15}))") + NDA(), false, ogrn_check, ogrn_windows);
    t.last().may_match = digit_run(13);
    // 9: whatever its check digits after its label, a few words or a
    // bracketed remark between (small_words).
    // Kazakhstan's individual number after its label is a person's taxpayer
    // number too: «ИИН 830202301257», the label in brackets after its name
    // and the state's words after it («(ИИН) по документам Республики
    // Казахстан: …»).
    // A pair's label names both numbers in its order: «СНИЛС / ИНН: … / …».
    t.add(9, INN,
        QStringLiteral(R"((?|(?:ИНН(?:\s*/\s*(?:КПП|СНИЛС))?|ИИН\)?(?:[ \t\x{a0}]{1,3}+[А-Яа-яЁё]{2,20}+)?))") + small_words + LABEL_GAP()
            + QStringLiteral(R"((?P<v>\d{12}|\d{10})|СНИЛС\s*/\s*ИНН)") + LABEL_GAP()
            + QStringLiteral(R"(\d{3}[ \-]?\d{3}[ \-]?\d{3}[ \-]?\d{2}\s*/\s*(?P<v>\d{12})))") + NDA(),
        false);
    t.last().may_match = any_written({ u"ИНН", u"ИИН" });
    // 10
    t.add(10, INN, ND() + QStringLiteral(R"((?:\d{12}|\d{10}))") + NDA(), false, inn_check, inn_windows);
    t.last().may_match = digit_run(10);
    // 16: a masked card number after a card's word (masked_card_windows):
    // its hidden digits in mask signs, its last four shown.
    t.add(16, CARD,
        QStringLiteral(R"((?<![\d*•…XxХх.])(?:[\d*•XxХх]{4}(?:[ \-][\d*•XxХх]{4}){2,3}|)"
                       R"(\d{0,8}[*•…XxХх]{1,12} ?\d{4}|\.{2,3}\d{4}))")
            + QStringLiteral(R"((?![\d*•])(?![\wА-Яа-яЁё]))"),
        false, masked_card_check, masked_card_windows);
    t.last().may_match = any_word({ u"карт", u"card", u"visa", u"mastercard", u"maestro", u"mir", u"мир" });
    // 47: a card number in full after a card's word (masked_card_windows),
    // whatever its check digit: a receipt written by hand carries its slips
    // («на карту № 2202 2031 7745 9018»). A run of more groups after it is an
    // account's, no card's. One that passes its check detector 5 finds.
    t.add(47, CARD,
        ND() + QStringLiteral(R"((?:\d{4}[ \x{a0}\-]?){3}\d{4}(?:\d{1,3})?(?![ \x{a0}\-]?\d{4})(?![\wА-Яа-яЁё]))"),
        false, luhn_fails, full_card_windows);
    t.last().may_match = any_word({ u"карт", u"card", u"visa", u"mastercard", u"maestro", u"mir", u"мир" });
    // 48: a loyalty or bonus card's number of six digits or more after its
    // words («бонусная карта авиакомпании № 1004872613», «карта лояльности
    // 5532 0091 2271»); a payment card's in full is detector 47's. A SIM
    // card's ICCID is detector 39's.
    {
        const QString between = QStringLiteral(
            R"((?:[ \t\x{a0}]{1,3}+[A-Za-zА-Яа-яЁё«»"\-.]{1,20}+){0,3}?[ \t\x{a0}]{0,3}+[:№]?[ \t\x{a0}]{0,3}+)");
        const QString loyalty = QStringLiteral(
            R"((?:(?:бонусн|дисконтн|клубн|накопительн|скидочн)[а-яё]{0,3}+[ \t\x{a0}]{1,3}+карт[а-яё]{0,3}+|)"
            R"(карт[а-яё]{0,3}+[ \t\x{a0}]{1,3}+(?:лояльности|участника|постоянного[ \t\x{a0}]{1,3}+)"
            R"((?:клиента|покупателя|пассажира))))");
        t.add(48, CARD, loyalty + between + QStringLiteral(R"((?P<v>\d(?:[ \-]?\d){5,19}+)(?!\d|[ \-]\d{2}))"), true,
            nullptr, loyalty_card_windows);
        t.last().may_match = any_word({ u"карт" });
    }
    // 17: a KPP after its label, or in its table's column (kpp_windows).
    t.add(17, KPP, ND() + QStringLiteral(R"(\d{4}[0-9A-Z]{2}\d{3}(?![\dA-Za-z]))"), false, nullptr, kpp_windows);
    t.last().may_match = any_word({ u"кпп", u"код причины" });
    // 18
    t.add(18, OKPO,
        QStringLiteral("ОКПО") + LABEL_GAP() + QStringLiteral("(?P<v>") + ND() + QStringLiteral(R"((?:\d{10}|\d{8})))")
            + NDA(),
        false);
    t.last().may_match = any_written({ u"ОКПО" });
    // 19: a birth date after its label (in English «born», «date of
    // birth»); or written in words, in any case
    // and a line breaking it anywhere, after the label or before
    // «рождения» or «г.р.» («девятнадцатого февраля тысяча девятьсот
    // восемьдесят⏎четвёртого года рождения»), its «года» with it. A date in
    // words with neither is a paper's or an event's.
    {
        const QString s = QStringLiteral(R"(\s{1,8}+)");
        const QString unit = QStringLiteral(
            R"((?:первого|второго|третьего|четв[её]ртого|пятого|шестого|седьмого|восьмого|девятого)(?![\wА-Яа-яЁё]))");
        const QString teen = QStringLiteral(R"((?:десятого|одиннадцатого|двенадцатого|тринадцатого|)"
                                            R"(четырнадцатого|пятнадцатого|шестнадцатого|семнадцатого|)"
                                            R"(восемнадцатого|девятнадцатого)(?![\wА-Яа-яЁё]))");
        const QString day = QStringLiteral("(?:двадцать") + s + unit + QStringLiteral("|тридцать") + s
            + QStringLiteral("первого|") + unit + u'|' + teen + QStringLiteral("|двадцатого|тридцатого)");
        const QString month = QStringLiteral(
            R"((?:января|февраля|марта|апреля|мая|июня|июля|августа|сентября|октября|ноября|декабря))");
        const QString tens
            = QStringLiteral(R"((?:двадцать|тридцать|сорок|пятьдесят|шестьдесят|семьдесят|восемьдесят|девяносто))");
        const QString tens_ordinal = QStringLiteral(R"((?:двадцатого|тридцатого|сорокового|пятидесятого|)"
                                                    R"(шестидесятого|семидесятого|восьмидесятого|девяностого))");
        const QString tail
            = QStringLiteral("(?:") + tens + s + unit + u'|' + tens_ordinal + u'|' + teen + u'|' + unit + u')';
        const QString year = QStringLiteral("(?:тысяча") + s + QStringLiteral("(?:девятьсот") + s + tail
            + QStringLiteral("|девятисотого)|две") + s + QStringLiteral("тысячи") + s + tail
            + QStringLiteral("|двухтысячного)");
        const QString in_words = day + s + month + s + year;
        t.add(19, BIRTHDATE,
            // A form's «Число, месяц, год и место рождения» too.
            QStringLiteral(R"((?|(?=[дмргчbd])(?:(?:дата\s+и\s+место|место\s+и\s+дата|дата|)"
                           R"(число,?\s+месяц,?\s+(?:и\s+)?год(?:\s+и\s+место)?)\s+(?:рождения|рожд\.))"
                           R"((?![ \t\x{a0}]{1,8}+(?:)") + animal_stems_alternation() + QStringLiteral(R"()))"
                           // Whose birth or how it is written, on the label's line:
                           // «дата рождения пациента», «дата рождения (число, месяц,
                           // год)», never an animal's; not a verb's form («дата
                           // рождения изменена 12.03.2024»), nor «не».
                           R"((?:[ \t\x{a0}]{1,8}+(?:\([^()\r\n]{1,40}+\)|(?!не[ \t\x{a0}])[а-яё]{2,20}+)"
                           R"((?<!ан|ен|ён|ана|ена|ёна|ано|ено|ёно|аны|ены|ёны|л|ла|ло|ли|сь|ся))){0,3}|)"
                           // Cut short: «д.р.», «д/р», «род.», «рожд.», and «г.р.» or
                           // «г/р» that no year stands before. In capitals «Д.Р.» and
                           // «Г.Р.» are a label after a patronymic or no word, and a person's
                           // initials after a surname («Исаева Д.Р. 12.03.2024»).
                           R"((?-i:[дД]\.\s?р\.)|(?<![\wА-Яа-яЁё/])(?:д/р|род\.|рожд\.)|(?<![\wА-Яа-яЁё.])(?<!\d[ \x{a0}])(?-i:г\.\s?р\.)(?!\s?з)|)"
                           R"((?<![\wА-Яа-яЁё/])(?<!\d[ \x{a0}])г/р(?![\wА-Яа-яЁё/])|)"
                           R"((?:(?<![\wА-Яа-яЁё.])(?<![\wА-Яа-яЁё][ \x{a0}])(?<!\d[ \x{a0}])|(?<=ич |вна |чна ))(?-i:[ДГ]\.\s?Р\.)(?!\s?З)|)"
                           // «родился в 1979 году» after a name with its patronymic or
                           // initials; an idea or a plan is born in a year too.
                           R"((?:(?<=ич |вна |чна |ич, |вна, |чна, )|(?<=(?-i:[А-ЯЁ])\. |(?-i:[А-ЯЁ])\., )))"
                           R"(родил(?:ся|ась)[ \t\x{a0}]++в[ \t\x{a0}]++(?=(?:19|20)\d{2}[ \t\x{a0}]++(?:году|г\.))|)"
                           R"(родил(?:ся|ась)|)"
                           // In an English translation: «born 19.01.1988», «date of birth: …».
                           R"((?<![\wА-Яа-яЁё])(?:born(?:\s{1,8}+on)?|date\s{1,8}+of\s{1,8}+birth)(?![\wА-Яа-яЁё])|)"
                           // «родившийся», «рождённая», «родившемуся» and their kin.
                           // «рождения» alone before a date: «…, рождения 14.07.1981».
                           // A form's underscores may stand before the date: «Дата
                           // рождения: ___12.03.1985___», or a leader of dots
                           // («Дата рождения ........ 22.11.1954»).
                           R"((?:родивш|рожд[её]нн)[а-яё]{0,5}+|(?:года?\s+)?рождения)(?>\s*+(?:[.…]{3,80}+[ \t\x{a0}]*+)?[:—–\-]?\s*+_{0,30}+)(?P<v>)")
                // After a label a year alone is the year of birth, and a
                // date may be written with slashes or from its year.
                + date + QStringLiteral(R"(|\d{1,2}/\d{1,2}/\d{4}(?!\d)|\d{4}-\d{2}-\d{2}(?!\d))")
                + QStringLiteral(R"(|(?:19|20)\d{2}(?!\d|[.,/\-]\d)(?:\s{0,3}+г(?:ода|\.|(?![\wА-Яа-яЁё])))?|)") + in_words
                + QStringLiteral(R"((?:\s{1,8}+года(?![\wА-Яа-яЁё])|\s{0,3}+г\.(?!\s?р\.))?)|)")
                + QStringLiteral("(?P<v>") + in_words
                + QStringLiteral(R"((?:\s{1,8}+года(?![\wА-Яа-яЁё]))?)(?=\s{1,8}+рождения(?![\wА-Яа-яЁё])|)"
                                 R"(\s{0,8}+г\.\s?р\.(?!\s?з))))"),
            true, nullptr, birth_label_windows);
    }
    t.last().may_match
        = any_word({ u"рождения", u"родил", u"р.", u"д/р", u"г/р", u"род.", u"родивш", u"рожд", u"born", u"birth" });
    // 20
    // «г.р.з.» is the label of a registration plate, not «год рождения».
    // A bare year's «г.» goes with it before «рождения»: «1980 г.
    // рождения». «Гр.» before a name is a citizen's («01 февраля 2025
    // г.⏎⏎Гр. Тарасенко В.П.», «от 01.02.2025 гр. Иванов»), and a blank line
    // parts a date from any label.
    t.add(20, BIRTHDATE,
        // A date may be written with slashes: «12/03/1985 г.р.», and on a
        // form's blank: «__12.03.1985__ г.р.»; its label may open the next
        // line of a right column, under its indent.
        QStringLiteral("(?P<v>(?:") + date
            + QStringLiteral(R"(|\d{1,2}/\d{1,2}/\d{4}(?!\d)|\d{4})(?:\s{0,3}г\.)?)_{0,30}+[ \t\x{a0}]{0,8}(?:\r?\n[ \t\x{a0}]{0,64}+)?)"
                             R"((?:г\.\s?р\.(?!\s?з)|г\s?р\.(?!\s?з)(?![ \t\x{a0}]{0,3}+(?-i:[А-ЯЁ]))|)"
                             // Cut shorter: «1979 г.р,», «1979 г.р —», «1979 г/р», «1979 года рожд.»,
                             // «12.09.1948 г.рожд.».
                             R"(г\.\s?р(?=[ \x{a0}]*+(?:[,;)|\t\r\n—–]|$))|г/р(?![\wА-Яа-яЁё/])|(?:года\s+|г\.\s?)рожд\.|)"
                             // A date in words keeps its «года»: «21 мая 1969 года рождения».
                             R"((?<=года[ \t\x{a0}\n])рожд(?:ения|\.)|)"
                             R"(года\s+рождения|(?<=г\.)\s{0,3}рождения))"),
        true, nullptr, birth_year_windows);
    t.last().may_match = any_word({ u"рождения", u"р.", u"г.р", u"г/р", u"рожд." });
    // 30: a date with no label right after a person's full name and a
    // comma, which closes the date's clause in turn (a date a verb follows
    // is an event's: «…, 01.03.2024 переданы ключи»). The name, in any case,
    // opens a row, a cell or a list's item, or follows a word of kinship or a
    // bequest (birth_windows): «СЕМЁНОВА ОЛЬГА ИГОРЕВНА |
    // 14.07.1981 | паспорт …», «— Лаврентьева Ирина Павловна, 16.08.1974.»,
    // «завещаю сыну Черноволу Дмитрию Николаевичу,⏎11.04.1971;», «Мамедов
    // Эльвин Рауф оглы, 08.07.1987,». A line may break inside the name or
    // before the date. Or a date alone in a cell under a heading of birth
    // dates, which a bar (a box-drawn one too), a tab, two blanks or the
    // line's end closes; a year alone there is the year of birth («| Дата
    // (год) рожд. |» over «| 1977 |»).
    {
        const QString word = QStringLiteral(R"((?:[А-ЯЁ][а-яё]{1,30}+|[А-ЯЁ]{2,30}+)(?:-[А-ЯЁ][а-яёА-ЯЁ]{1,30}+)?)");
        const QString gap
            = QStringLiteral(R"((?:[ \t\x{a0}]{1,8}+(?:\r?\n[ \t\x{a0}]{0,8}+)?|\r?\n[ \t\x{a0}]{0,8}+))");
        const QString patronymic_end = QStringLiteral(
            R"((?<=ич|ича|ичу|ичем|иче|вна|вны|вне|вну|вной|вною|чна|чны|чне|чну|чной|ИЧ|ИЧА|ИЧУ|ИЧЕМ|ИЧЕ|ВНА|ВНЫ|ВНЕ|)"
            R"(ВНУ|ВНОЙ|ЧНА|ЧНЫ|ЧНЕ|ЧНУ|ЧНОЙ))");
        const QString particle
            = QStringLiteral(R"([ \t\x{a0}]{1,8}+(?:оглы|оглу|кызы|гызы|улы|уулу|угли|кизи|ОГЛЫ|КЫЗЫ|ГЫЗЫ|УЛЫ|УУЛУ|УГЛИ|КИЗИ|[ок]\.)(?![\wА-Яа-яЁё]))");
        // The dot of a year's «г.» closes no clause: «…, 16 февраля 2015 г.
        // обратился в суд» is an event's; so is a date a verb in the past
        // follows past its comma («…, 12.03.2024, подал иск»), not «пол».
        const QString closes
            = QStringLiteral(R"((?:[ \x{a0}]{0,8}+г\.)?_{0,30}+[ \x{a0}]{0,8}+(?<![гГ])(?![^,;.|│┃║\t)\r\n]))")
            + QStringLiteral(R"((?![,;][ \t\x{a0}]{0,8}+(?:[а-яё]{3,20}(?:л|ла|ли|лся|лась|лись)|)"
                             R"([А-ЯЁ]{3,20}(?:Л|ЛА|ЛИ|ЛСЯ|ЛАСЬ|ЛИСЬ))(?![а-яёА-ЯЁ])))");
        // A household register's row names the person's kinship or standing
        // between the name and the date: «… — сын, 12.03.1990», «… (жена), …».
        const QString standing = QStringLiteral(
            R"((?:[ \x{a0}]{0,8}+(?:[,—–][ \x{a0}]{0,8}+(?=[а-яё])|\((?=[а-яё]))(?:мать|отец|сын|дочь|супруга?|муж|жена|)"
            R"(брат|сестра|внучка|внук|бабушка|дедушка|племянница|племянник|тёща|теща|тесть|свекровь|свёкор|свекор|)"
            R"(зять|невестка|сноха|отчим|мачеха|пасынок|падчерица|собственник|собственница|наниматель|)"
            R"(квартиросъёмщик|квартиросъемщик)(?![а-яё])\)?)?)");
        // A former surname in brackets after the surname: «Рябова (Котова) Анна …».
        const QString maiden = QStringLiteral(R"((?:[ \x{a0}]{1,8}+\([А-ЯЁ][а-яё]{1,30}+\))?)");
        // A tourist's name in Latin capitals as in his foreign passport, or
        // his surname and given name, the passport's number right after the
        // date: a list of tourists, children among them («ORLOVA ALISA,
        // 25.08.2021, з/п 76 0217458», «3. CHD ORLOVA ALISA 25.08.2021 76
        // 0217458», «Пак Алина, 25.08.2021, 76 0217458»).
        const QString latin = QStringLiteral(R"([A-Z]{2,30}+(?:-[A-Z]{2,30}+)?)");
        const QString tourist = QStringLiteral("(?:") + latin + QStringLiteral(R"((?:[ \x{a0}]{1,3}+)") + latin
            + QStringLiteral(R"(){1,3}+|)") + word + QStringLiteral(R"((?:[ \x{a0}]{1,3}+)") + word
            + QStringLiteral(R"(){1,2}+)(?:[ \x{a0}]{0,3}+[,;|\t—–][ \t\x{a0}]{0,8}+|[ \x{a0}]{1,8}+)(?P<v>)") + date
            + QStringLiteral(R"()(?=(?:[ \x{a0}]{0,3}+[,;|\t—–][ \t\x{a0}]{0,8}+|[ \x{a0}]{1,8}+))")
            + QStringLiteral(R"((?:(?:[Зз]агранпаспорт|з/п|[Пп]аспорт|PASSPORT|[Pp]assport)[ \x{a0}:№]{1,4}+)?)")
            + QStringLiteral(R"(\d{2}[ \x{a0}]?(?:№[ \x{a0}]?)?\d{7}(?!\d)))");
        // A cell's quotes may close the name («"Рябова Анна Ильинична";12.03.1985;»),
        // and a form's blanks stand around the name and the date («___Рябовой
        // Анны Ильиничны___, ___12.03.2019___»).
        t.add(30, BIRTHDATE,
            QStringLiteral("(?|") + word + maiden + gap + word + gap + word + QStringLiteral("(?:") + patronymic_end
                + u'|' + particle + u')' + standing
                + QStringLiteral(R"("?_{0,30}+[ \x{a0}]{0,8}+[,;|\t(—–][ \t\x{a0}]{0,8}+(?:\r?\n[ \t\x{a0}]{0,8}+)?_{0,30}+(?P<v>)")
                + date + u')' + closes + u'|' + tourist + QStringLiteral(R"(|(?P<v>)") + date
                + QStringLiteral(R"(|(?:19|20)\d{2}(?![\d.,]))(?:[ \x{a0}]{0,8}+г\.?)?(?=[ \x{a0}]{0,8}+(?:[|│┃║\t\r\n]|$)|[ \x{a0}]{2})))"),
            false, nullptr, birth_windows);
        t.last().may_match = digit_run(2);
    }
    // 21: a plate, the country's «RUS» after its region with it.
    {
        // Plates of other vehicles, in capitals: a trailer's two letters,
        // four digits and the region («АВ 7731 66»), a motorcycle's four
        // digits first («1234 АВ 77»), a taxi's three digits («АВ 123 77»),
        // a tractor's or another self-propelled machine's region first («22
        // ТМ 6148»), read after a plate's label only. A self-propelled
        // machine's letters are any Cyrillic capitals («7418 ЭК 08»).
        // A region has two digits or three beginning with 1, 2 or 7.
        const QString region = QStringLiteral(R"((?:0[1-9]|[1-9]\d|[127]\d\d)(?!\d))");
        const QString sp = QStringLiteral(R"([ \x{a0}]?)");
        const QString machine = QStringLiteral("[А-ЯЁABEKMHOPCTYX]{2}");
        const QString other_shapes = QStringLiteral("(?:") + plate + QStringLiteral("{2}") + sp
            + QStringLiteral(R"(\d{3,4})") + sp + region + QStringLiteral(R"(|\d{4})") + sp + machine + sp + region
            + QStringLiteral(R"(|(?:0[1-9]|[1-9]\d)[ \x{a0}])") + machine
            + QStringLiteral(R"([ \x{a0}]\d{4}(?!\d))")
            // Another country's plate after the label: Latin capitals and three
            // or four digits, parted («LRT 512», «GR-4410»), not a make's letters
            // before its model's number («BMW 320»).
            + QStringLiteral(R"(|(?!(?:BMW|KIA|VAZ|GAZ|UAZ|ZAZ|MAN|DAF|BYD|GAC|FAW|JAC|MG)[ \x{a0}\-]))")
            + QStringLiteral(R"([A-Z]{1,3}+[ \x{a0}\-]\d{3,4}+(?:[ \x{a0}\-][A-Z]{1,3}+)?)") + u')';
        // By their shape alone only spaced, in Cyrillic capitals, the trailer's
        // and the motorcycle's, never a standard's or a code's letters («ТУ
        // 1234 56», «ТК»), nor after «№» or «ГОСТ».
        const QString cyr = QStringLiteral("[АВЕКМНОРСТУХ]");
        const QString shape_alone = QStringLiteral(R"((?<![\wА-Яа-яЁё\-/№.,])(?<!№ )(?<!ГОСТ )(?<!ГОСТ Р ))")
            + QStringLiteral(R"((?:(?!ТУ|ТК|НК|УК|АО|ОС))") + cyr + QStringLiteral("{2}")
            + QStringLiteral(R"([ \x{a0}]\d{4}[ \x{a0}])") + region + QStringLiteral(R"(|\d{4}[ \x{a0}])") + cyr
            + QStringLiteral("{2}") + QStringLiteral(R"([ \x{a0}])") + region + QStringLiteral(R"()(?![\wА-Яа-яЁё]))");
        // A plate remembered in part, its unknown digits written as dots or
        // stars («О 7.. ХМ 124», «А 1*5 ВС 77»): its letters and region whole.
        const QString partial = QStringLiteral(R"(|(?<![\wА-Яа-яЁё.*])[АВЕКМНОРСТУХ][ \x{a0}]?\d(?=\d?[.*])[\d.*]{2})")
            + QStringLiteral(R"([ \x{a0}]?[АВЕКМНОРСТУХ]{2}[ \x{a0}]?\d{2,3}(?![\wА-Яа-яЁё]))");
        t.add(21, PLATE,
            led(QStringLiteral(R"([АВЕКМНОРСТУХABEKMHOPCTYXавекмнорстухabekmhopctyx]\s?\d|(?i:г[/.ро])|)"
                               R"([АВЕКМНОРСТУХABEKMHOPCTYX]{2}[ \x{a0}]?\d|\d{4}|(?i:пр|мо|та|ре))"),
                // The region may follow a slash («А123ВС/77»), and the
                // country's code be written in small letters.
                QStringLiteral(R"((?<![\wА-Яа-яЁё]))") + plate + QStringLiteral(R"(\s?\d{3}\s?)") + plate
                    + QStringLiteral(R"({2}(?:\s?|/)\d{2,3}(?:[ \t\x{a0}]?(?i:rus))?(?![\wА-Яа-яЁё]))")
                    // With small letters only written together, as «а123вс77»:
                    // spaced, it would read «в 100 км 20».
                    + QStringLiteral(R"(|(?<![\wА-Яа-яЁё])[АВЕКМНОРСТУХABEKMHOPCTYXавекмнорстухabekmhopctyx]\d{3})")
                    + QStringLiteral(
                        R"([АВЕКМНОРСТУХABEKMHOPCTYXавекмнорстухabekmhopctyx]{2}/?\d{2,3}(?:[ \t\x{a0}]?(?i:rus))?)")
                    + QStringLiteral(R"((?![\wА-Яа-яЁё]))") + u'|'
                    + shape_alone + partial
                    // After its label a plate may be spaced in small letters: «г/н а 123 вс 77».
                    // The label's words take endings of at most 20 letters, so that
                    // a run of them is not read to its end from each. After a
                    // trailer's, a motorcycle's or a taxi's word, within a few
                    // words and no number, a plate of any shape.
                    // «г.н.», «гос. рег. знак», «рег. знак», «регистрационный знак» too, and
                    // the label may end the line above.
                    + QStringLiteral(R"(|(?:(?i:г/н|г\.\s?н\.|г\.\s?р\.\s?з\.|грз|гос\.?\s?номер\w{0,20}+|)"
                                     R"((?:гос\.\s?)?рег\.\s?знак\w{0,20}+|регистрационн\w{0,20}+\s+знак\w{0,20}+|)"
                                     R"(государственн\w{0,20}+\s+)")
                    + QStringLiteral(R"((?:регистрационн\w{0,20}+\s+)?(?:номер\w{0,20}+|знак\w{0,20}+)))"
                                     R"([^\d\n]{0,12}?(?:\r?\n[ \t\x{a0}|]{0,8}+)?|)"
                                     R"((?i:прицеп\w{0,20}+|мотоцикл\w{0,20}+|такси(?![\wА-Яа-яЁё]))[^\d\n№]{0,40}?))"
                                     R"((?P<v>(?<![\wА-Яа-яЁё]))")
                    + QStringLiteral(
                        R"((?:(?i:[А-ЯЁABEKMHOPCTYX])\s?\d{3}\s?(?i:[А-ЯЁABEKMHOPCTYX]){2}(?:\s?|/)\d{2,3})")
                    + QStringLiteral(R"((?:[ \t\x{a0}]?(?i:rus))?|)") + other_shapes
                    + QStringLiteral(R"())(?![\wА-Яа-яЁё]))")),
            false, nullptr, plate_windows);
    }
    // 43: a plate of any shape in a table's column under a plate's heading
    // (plate_column_windows), the taxi's «АВ 123 77» too, which alone in a
    // sentence is as often a code's.
    {
        const QString l = QStringLiteral("(?i:[АВЕКМНОРСТУХABEKMHOPCTYX])");
        const QString region = QStringLiteral(R"((?:0[1-9]|[1-9]\d|[127]\d\d)(?!\d))");
        const QString sp = QStringLiteral(R"([ \x{a0}]?)");
        t.add(43, PLATE,
            QStringLiteral(R"((?<![\wА-Яа-яЁё]))") + QStringLiteral("(?:") + l + sp + QStringLiteral(R"(\d{3})") + sp
                + l + QStringLiteral("{2}") + QStringLiteral(R"((?:[ \x{a0}]?|/)\d{2,3})") + u'|' + l
                + QStringLiteral("{2}") + sp + QStringLiteral(R"(\d{3,4})") + sp + region + QStringLiteral(R"(|\d{4})")
                + sp + l + QStringLiteral("{2}") + sp + region
                + QStringLiteral(R"()(?:[ \x{a0}]?(?i:rus))?(?![\wА-Яа-яЁё]))"),
            false, nullptr, plate_column_windows);
        t.last().may_match = digit_run(3);
    }
    // 22; a Cyrillic word glued after it ends it as a blank would (a
    // scan's text layer joins a form's next cell: «…2451873ЦВЕТ»).
    t.add(22, VIN,
        QStringLiteral(
            R"(\b(?=[A-HJ-NPR-Z0-9]*[A-HJ-NPR-Z])(?=[A-HJ-NPR-Z0-9]*\d)[A-HJ-NPR-Z0-9]{17}(?:\b|(?=[А-Яа-яЁё])))"),
        false);
    // Seventeen characters, one of them a Latin capital at least.
    t.last().may_match = [](const Folded& f) {
        return f.digits(1) && std::any_of(f.text.begin(), f.text.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
    };
    const QString no_word_before = QStringLiteral(R"((?<![\wА-Яа-яЁё]))");
    const QString no_word_after = QStringLiteral(R"((?![\wА-Яа-яЁё]))");
    // 33: a phone's IMEI after its label (imei_windows), by its check.
    t.add(33, MANUAL, ND() + QStringLiteral(R"((?:\d{15}|\d{2}[ \-]\d{6}[ \-]\d{6}[ \-]\d))") + NDA(), false,
        imei_check, imei_windows);
    t.last().may_match = any_word({ u"imei", u"имей" });
    // 34: a postal item's identifier after a postal label or in a postal
    // list's column (postal_windows).
    // So is a courier's waybill number after its word, as it tracks the
    // parcel the same way: «экспресс-накладная № 1072448599».
    t.add(34, MANUAL,
        ND() + QStringLiteral(R"((?:\d{14}(?![\dA-Z])|(?<![A-Za-z])[A-Z]{2}\d{9}[A-Z]{2}(?![A-Za-z])))") + NDA()
            + QStringLiteral(
                R"(|(?i:экспресс-накладн)[а-яА-Я]{0,4}+[ \t\x{a0}]{0,4}+№?[ \t\x{a0}]{0,4}+(?P<v>\d{8,14}))")
            + NDA(),
        false, nullptr, postal_windows);
    t.last().may_match = digit_run(9);
    // 35: a KPP after a firm's INN and a slash (kpp_after_inn_windows).
    t.add(35, KPP, ND() + QStringLiteral(R"(\d{4}[0-9A-Z]{2}\d{3}(?![\dA-Za-z]))"), false, nullptr,
        kpp_after_inn_windows);
    t.last().may_match = digit_run(10);
    // 36: a personal account of a utility, a fund or a shop after its label:
    // «лицевой счёт № 1234567890», «л/с 12-345678», «ЛС 4567891». Digits with
    // hyphens or slashes between, never letters: a treasury's personal
    // account of a body («л/с 04731A12345») is no one's. Never the letters
    // of an order's number «по личному составу» («приказ № 05 ЛС 1234567»,
    // «№ 12-л/с»).
    t.add(36, ACCOUNT,
        no_word_before + QStringLiteral(R"((?<![\d№\-/])(?<![\d№\-/][ \t\x{a0}]))")
            + QStringLiteral(
                R"((?:лицев\w{0,4}+[ \t\x{a0}]++сч[её]т\w{0,3}+|лиц\.[ \t\x{a0}]?сч(?:[её]т\w{0,3}+|\.)?)"
                R"(|л/сч(?:[её]т\w{0,3}+|\.)?|л/с|(?-i:Е?ЛС)(?![\wА-Яа-яЁё]))\)?(?:[ \t\x{a0}]++(?:абонента|плательщика|потребителя|)"
                R"(собственника|нанимателя|владельца|должника|квартиры|помещения))?)")
            // What the account is for: «лицевой счёт по электроэнергии»,
            // «л/с за газ», «лицевой счёт (капремонт)»; not a paper's number
            // after «по договору».
            + QStringLiteral(R"((?:[ \t\x{a0}]*+\([а-яё\- ]{2,30}+\)|[ \t\x{a0}]++(?:по|за)[ \t\x{a0}]++)"
                             R"((?!договор|контракт|приказ|решени|заявлени|делу|счет|сч[её]т)[а-яё]{2,20}+)"
                             R"((?:[ \t\x{a0}]++(?:на|и)?[ \t\x{a0}]*+[а-яё]{3,20}+){0,2}?)?)")
            // The label's «№» before its colon or after it, and the cell's
            // bar between the label and its number in a row of a table.
            + QStringLiteral(R"((?>\s*+[:|]?\s*+№?\s*+:?\s*+))")
            + QStringLiteral(R"((?P<v>(?<![\d\-/])\d(?:[\-/]?\d){4,24}+)(?![\wА-Яа-яЁё\-/]))"),
        true, nullptr, personal_account_windows);
    t.last().may_match = any_word({ u"лицев", u"лиц.", u"л/с", u"лс" });
    // 40: a personal account alone in a cell of a table's column headed so
    // (account_column_windows): digits with hyphens or slashes between, a
    // sum's, a date's or a share's marks around it none of its own.
    t.add(40, ACCOUNT,
        QStringLiteral(R"((?<![\wА-Яа-яЁё\-/.,])\d(?:[\-/]?\d){4,24}+(?![\wА-Яа-яЁё\-/]|[.,]\d))")
            + QStringLiteral(R"((?![ \t\x{a0}]*+(?:руб|₽|р\.|коп|м3|м²|кв|квт|%)))"),
        true, nullptr, account_column_windows);
    t.last().may_match = any_word({ u"лицев", u"л/с", u"лс", u"счет", u"счёт", u"счета" });
    // 37: an electronic ticket's number after its word: «электронный билет №
    // 5552123456789», «номер авиабилета 555 2123456789», «ЭБ 74512345678901»,
    // and the numbers listed after it (ticket_windows); never a sum
    // («билеты на 125000000 руб.»).
    {
        const QString number
            = QStringLiteral(R"((?<!\d)(?:\d{3}[ \-]\d{10}|\d{9,16})(?!\d))"
                             R"((?![ \t\x{a0}]*+(?:руб|₽|р\.|коп|usd|eur|rub|долл|евро)))");
        t.add(37, MANUAL,
            QStringLiteral(R"((?:(?:билет\w{0,4}+|(?-i:ЭБ)(?![\wА-Яа-яЁё])|маршрут\w{0,12}+[\- \t\x{a0}]++)"
                           R"(квитанци\w{0,4}+|ticket)[^\d\n]{0,40}?(?P<v>)")
                + number + QStringLiteral(")|") + number + u')',
            true, nullptr, ticket_windows);
    }
    t.last().may_match = any_word({ u"билет", u"эб", u"маршрут", u"ticket" });
    // 39: values after their labels (labelled_value_windows). An engine's
    // model and number, in capitals, of one to three groups, the later ones
    // with a digit: «номер двигателя G4FG KW612847», «двигатель № 2AR
    // 2871304». A certificate's serial in hexadecimal, together or in
    // pairs: «Сертификат: 3A7F02C9000B41E2905C1D7E8A64F213». An employer's
    // registration number in the social fund: «Регистрационный номер |
    // 016001087342», «рег. номер в ПФР 087-101-012345».
    {
        const QString group = QStringLiteral(R"([A-ZА-ЯЁ0-9][A-ZА-ЯЁ0-9\-]{0,11}+)");
        const QString engine = QStringLiteral(R"((?<![\wА-Яа-яЁё])(?:(?:номер|№|n)[ \t\x{a0}]{0,4}+двигател\w{0,4}+|)"
                                              R"(двигател\w{0,4}+[ \t\x{a0}]{0,4}+(?:№|номер|n|:)))"
                                              R"((?>[ \t\x{a0}]*+[:№|]?[ \t\x{a0}]*+(?:\r?\n[ \t\x{a0}]*+)?)(?P<v>(?-i:)")
            + group + QStringLiteral(R"((?:[ \t\x{a0}](?=[A-ZА-ЯЁ\-]{0,11}+\d))") + group
            + QStringLiteral(R"(){0,2}))(?![\wА-Яа-яЁё]))");
        const QString hex = QStringLiteral(R"([0-9A-Fa-f])");
        const QString certificate
            = QStringLiteral(R"((?:серийн\w{0,3}+[ \t\x{a0}]++номер\w{0,3}+(?:[ \t\x{a0}]++сертификат\w{0,3}+)?)"
                             R"(|сертификат\w{0,3}+))"
                             R"((?:[ \t\x{a0}]++(?:ключа[ \t\x{a0}]++проверки[ \t\x{a0}]++)?)"
                             R"((?:электронной[ \t\x{a0}]++подписи|эп|эцп|кэп|укэп)(?![\wА-Яа-яЁё]))?)"
                             R"((?>[ \t\x{a0}]*+[:№]?[ \t\x{a0}]*+(?:\r?\n[ \t\x{a0}]*+)?))"
                             R"((?P<v>)")
            + hex + QStringLiteral("{16,64}+|") + hex + hex + QStringLiteral("(?: ") + hex + hex
            + QStringLiteral(R"(){7,31}+)(?![\wА-Яа-яЁё]))");
        const QString fund
            = QStringLiteral(R"((?:регистрационн\w{0,3}+|рег\.)[ \t\x{a0}]*+(?:номер\w{0,3}+|№)[^\d\n]{0,60}?)"
                             R"((?P<v>(?<!\d)(?:\d{3}-\d{3}-\d{6}|\d{15}|\d{12}|\d{10})(?![\d\-])))");
        // A credit history subject's code, letters and digits, a hyphen
        // among them: «код субъекта кредитной истории: Тк91А-7720».
        const QString credit = QStringLiteral(
            R"(код\s{1,8}+субъекта\s{1,8}+кредитной\s{1,8}+истории(?>[ \t\x{a0}]*+[:—–\-]?[ \t\x{a0}]*+))"
            R"((?P<v>(?=[\wА-Яа-яЁё\-]{0,20}\d)(?=[\d\-]{0,20}+[A-Za-zА-Яа-яЁё])[A-Za-zА-Яа-яЁё\d])"
            R"((?:-?[A-Za-zА-Яа-яЁё\d]){3,19}+)(?![\wА-Яа-яЁё\-]))");
        // A driver's or a partner's identifier at an aggregator, letters and
        // digits mixed: «ID партнёра 7f3c21a90b», «идентификатор водителя:
        // a81c0f».
        const QString partner = QStringLiteral(
            R"((?:(?<![\wА-Яа-яЁё])(?-i:ID)|идентификатор)[ \t\x{a0}]{1,4}+(?:партн[её]р|водител)\w{0,3}+)"
            R"((?>[ \t\x{a0}]*+[:№\-–—]?[ \t\x{a0}]*+))"
            R"((?P<v>(?=[a-zA-Z\d]{0,32}\d)(?=[\d]{0,32}+[a-zA-Z])[a-zA-Z\d]{6,32}+)(?![\wА-Яа-яЁё\-]))");
        // A SIM card's ICCID after its label: «ICCID SIM-карты:
        // 89701025306128744193», «SIM-карту 8970 1025 3061 2874 4193»; 19 or
        // 20 digits, «89» first (the industry of telecommunications), run
        // together or in fours. Its check digit is not always written by
        // Luhn's rule, so the label alone tells it.
        const QString sim = QStringLiteral(
            R"((?:(?<![\wА-Яа-яЁё])(?-i:ICCID)|(?<![\wА-Яа-яЁё])(?:sim|сим)(?:-|[ \t\x{a0}])?(?:карт\w{0,3}+|card)))"
            R"([^\d\n]{0,30}?(?P<v>(?<!\d)89(?:\d{17,18}|\d\d(?:[ \t\x{a0}]\d{4}){3}[ \t\x{a0}]\d{3,4}))(?![\d\-]))");
        t.add(39, MANUAL,
            QStringLiteral("(?|") + engine + u'|' + certificate + u'|' + fund + u'|' + credit + u'|' + partner + u'|'
                + sim + u')',
            true, labelled_value_check, labelled_value_windows);
        t.last().may_match = any_word({ u"двигател", u"сертификат", u"регистрационн", u"рег.", u"кредитн", u"партн",
            u"водител", u"iccid", u"sim", u"сим" });
    }
    // 44, 45: a SNILS and a person's INN alone in a cell of a table's column
    // under their heading (snils_cell_windows, inn_cell_windows), whatever
    // their check digits.
    t.add(44, SNILS,
        QStringLiteral(R"((?:\d{3}([\- ])\d{3}\1\d{3}[ \-]\d{2}|\d{11})(?![\d\-/]|[.,]\d))"), false, nullptr,
        snils_cell_windows);
    t.last().may_match = any_word({ u"снилс" });
    t.add(45, INN, QStringLiteral(R"(\d{12}(?![\d\-/]|[.,]\d))"), false, nullptr, inn_cell_windows);
    t.last().may_match = any_written({ u"ИНН", u"Инн", u"инн" });
    // 46: a taxpayer's number after its long label, whatever its check
    // digits (taxpayer_windows).
    t.add(46, INN,
        QStringLiteral(R"(налогоплательщика)") + small_words + LABEL_GAP()
            + QStringLiteral(R"((?P<v>\d{12}|\d{10}))") + NDA(),
        true, nullptr, taxpayer_windows);
    t.last().may_match = any_word({ u"налогоплательщика" });
}

std::vector<std::vector<QString>> birth_label_word_groups()
{
    return { words_of(u"дата место д. д/р г.р г/р род. родил родивш рожд год число born date"),
        words_of(u"перв втор трет четв пят шест седьм восьм девят десят одиннадцат двенадцат "
                 u"тринадцат четырнадцат пятнадцат шестнадцат семнадцат восемнадцат "
                 u"девятнадцат двадцат тридцат"),
        before_name_word_list() };
}

std::vector<std::vector<QString>> value_label_word_groups()
{
    return { words_of(u"двигател партнер партнёр водител"), words_of(u"iccid sim сим"),
        words_of(u"сертификат серийн"), words_of(u"регистрационн рег.") };
}

std::vector<std::vector<QString>> requisite_word_groups()
{
    // In the order of WindowWords.
    return {
        words_of(u"прицеп мотоцикл такси регистрационн рег."),
        words_of(u"экспресс-накладн"),
        words_of(u"лицев лиц. л/с лс елс"),
        words_of(u"билет эб маршрут ticket"),
        words_of(u"карт card visa mastercard maestro mir мир"),
        words_of(u"оружи ружь карабин винтовк пистолет револьвер мотор плм корпус"),
        words_of(u"vin рам шасси кузов"),
        words_of(u"клейм микрочип чип транспондер"),
        words_of(u"счет счёт сч."),
        words_of(u"маломерн гимс лодк катер яхт гидроцикл судн бортов"),
    };
}

} // namespace verdolina::anon::detect
