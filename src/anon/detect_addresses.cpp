// Postal addresses: the ordinary form with its lead of postcode, country,
// regions and settlements, the form wholly in capitals of scanned court
// papers, and addresses abroad in Latin letters after their label.
#include "anon/detect_common.h"
#include "util/text.h"

#include <QStringList>

namespace verdolina::anon::detect {

QString next_line_goes_on(bool headings)
{
    QString something_else = QStringLiteral(R"((?:\r?\n|$|[\-•*–—][ \t]|\d{1,3}[.)][ \t]+[А-ЯЁA-Z]|)"
                                            R"([А-ЯЁа-яёA-Za-z]++(?:[ \t]+[А-ЯЁа-яёA-Za-z]++){0,2}[ \t]*:))");
    if (headings)
        something_else += QStringLiteral(R"(|[А-ЯЁ]{2,}+(?:[ \t]+[А-ЯЁ]{2,}+)*+[ \t]*(?:\r?\n|$))");
    return QStringLiteral(R"((?![ \t\x{a0}]*+(?:)") + something_else + QStringLiteral("))");
}

namespace {

// What may stand between a unit of an address and its name or number: blanks
// and at most one line break, as wrapped text layers break a line after any
// unit («ул.⏎Ленина», «д.⏎7»), unless the next line goes on otherwise. It
// stands in many places of a pattern, and in repeated house parts, so it is
// defined once (unit_gap_definition, at the pattern's end) and called by name
// (unit_gap): written out at each place, the pattern grows past what the
// matcher compiles.
QString unit_gap()
{
    return QStringLiteral("(?&unit_gap)");
}

QString unit_gap_definition(bool headings)
{
    const QString h = QStringLiteral(R"([ \t\x{a0}])");
    return QStringLiteral("(?(DEFINE)(?<unit_gap>(?>") + h + QStringLiteral(R"(*+(?:\r?\n)")
        + next_line_goes_on(headings) + h + QStringLiteral("*+)?)))");
}

const Compiled& address_re()
{
    static const Compiled re = [] {
        const QString h = QStringLiteral(R"([ \t\u00a0])");
        const QString no_letter = QStringLiteral(R"((?![\wА-Яа-яЁё]))");
        const QString no_word_before = QStringLiteral(R"((?<![\wА-Яа-яЁё]))");
        const QString gap = unit_gap();
        const QString gap1 = QStringLiteral(R"((?=[ \t\u00a0\r\n]))") + gap;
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
        const QString region = QStringLiteral("(?:") + locname + gap1
            + QStringLiteral(R"((?:обл\.|область|край|р-н\.?|район)|(?:Республика|респ\.))") + gap1 + locname + u'|'
            + locname + gap1 + municipal + u'|' + QStringLiteral("(?:") + municipal + u'|' + inner_city + u')' + gap1
            + locname + u')';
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
            + gap + locname + u'|' + partnership + u')';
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
        // A name of several words may be broken by a line between them when
        // a house follows it: «ул. Маршала⏎Жукова, д. 28».
        const QString wrapped_name = word + QStringLiteral("(?:") + h + QStringLiteral("++") + word
            + QStringLiteral(R"(){0,2}(?>[ \t\u00a0]*+\r?\n[ \t\u00a0]*+))") + word + QStringLiteral("(?:") + h
            + QStringLiteral("++") + word
            + QStringLiteral(R"()?(?=[ \t\u00a0]*+,?[ \t\u00a0]*+(?:д\.|дом|корп\.|корпус|стр\.|кв\.|\d)))");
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
        // So is one with its unit within 40 characters («площадь по обмерам БТИ 54,3 кв. м», «Общая
        // площадь жилых помещений — 7 864,3 кв. м»), and one an area's adjective names.
        const QString unit = QStringLiteral(R"([^\n\d]{0,40}+\d[\d \u00a0]{0,12}+(?:[,.]\d+)?[ \t\u00a0]*+)")
            + QStringLiteral(R"((?:кв\.|кв[ \t\u00a0]|м²|м2|метр|квадрат|га(?![\wА-Яа-яЁё])|гектар|сот))");
        const QString no_area
            = QStringLiteral(R"((?!площад[ьи](?:[ \t\u00a0]+(?:[а-яё]+[ \t\u00a0]+){1,3}\d|)") + unit + QStringLiteral("))");
        const QString no_area_after = QStringLiteral("(?!(?<=площадь|площади)") + unit
            + QStringLiteral(R"()(?<![Оо]бщая площадь|[Жж]илая площадь|[Пп]олезная площадь|[Нн]ежилая площадь))")
            + QStringLiteral(R"((?<![Тт]орговая площадь))");
        const QString street = QStringLiteral("(?:") + no_word_before + no_area + street_pre + gap
            + QStringLiteral("(?:") + wrapped_name + u'|' + street_name + lower_tail + u'|' + lower_lead
            + QStringLiteral(")|") + name_ahead + gap1 + street_post + no_area_after + u')';
        // A number, a number with its letter or fraction, a Roman numeral
        // («пом. IV») or a lone capital («лит. А»).
        const QString house_no = QStringLiteral(R"((?:\d+[\wА-Яа-я/\-]*+|[IVXLC]++)") + no_letter
            + QStringLiteral(R"(|[А-ЯЁA-Z])") + no_letter + u')';
        const QString house
            = QStringLiteral(R"((?:д\.|дом|корп\.|корпус|к\.|стр\.|строение|кв\.|квартира|оф\.|офис|пом\.|помещ\.|)"
                             R"(помещение|лит\.|литера|литер|комн\.|комната|ком\.|павильон|пав\.|бокс|)"
                             R"(гараж|машино-место|м/м|подъезд|этаж|эт\.|вл\.|владение|уч\.|участок|зд\.|здание))")
            + QStringLiteral("(?>") + gap + QStringLiteral("№?") + h + QStringLiteral("*)") + house_no;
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
        const QString number = QStringLiteral("(?>") + gap + QStringLiteral("№?") + h + QStringLiteral("*)") + house_no;
        const QString inverted = no_word_before + QStringLiteral(R"((?:(?:квартир[аеуыой]{1,2}|кв\.)(?![\wА-Яа-яЁё]))")
            + number + sep + QStringLiteral(R"()?(?:в[ \t\u00a0]+)?(?:дом[аеуом]{0,2}|д\.)(?![\wА-Яа-яЁё]))") + number
            + h + QStringLiteral(R"(+(?:по|на))") + h + u'+' + street + QStringLiteral("(?:") + sep + house
            + QStringLiteral("){0,12}");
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
            + QStringLiteral("(?:") + sep + bare_house + QStringLiteral(")?(?:") + sep + house
            + QStringLiteral("){0,12}|") + capital_street + QStringLiteral("(?:") + sep + bare_house
            + QStringLiteral(")?(?:") + sep + house + QStringLiteral("){1,12}|") + settlements + QStringLiteral("(?:")
            + sep + house + QStringLiteral("){1,12}|") + inverted + u')';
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
                    + sep + postcode + u')' + u'?')
                + unit_gap_definition(true),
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
        const QString gap = unit_gap();
        const QString gap1 = QStringLiteral(R"((?=[ \t\x{a0}\r\n]))") + gap;
        // A name's word of at most 60 letters: tried from every capital of
        // a long run in capitals, a longer one would be read to its end each time.
        const QString caps_name = QStringLiteral(R"([А-ЯЁ][А-ЯЁ\-]{1,59}+(?:[ \-][А-ЯЁ][А-ЯЁ\-]{1,59}+)?)");
        const QString region = QStringLiteral("(?:") + caps_name + h
            + QStringLiteral(R"(+(?:ОБЛ\.|ОБЛАСТЬ|КРАЙ|Р-Н\.?|РАЙОН)|(?:РЕСПУБЛИКА|РЕСП\.))") + gap1 + caps_name + u')';
        const QString settlement = no_word_before
            + QStringLiteral(R"((?:Г\.|ГОР\.|ГОРОД|ПОС\.|ПОСЕЛОК|ПОСЁЛОК|П\.|С\.|СЕЛО|Д\.|ДЕР\.|ДЕРЕВНЯ|ПГТ\.?|РП\.|)"
                             R"(СТ-ЦА|СТАНИЦА|Х\.|ХУТОР))")
            + gap + caps_name;
        const QString street_type = QStringLiteral(
            R"((?:(?:УЛ|ПР|ПР-КТ|ПР-Т|ПРОСП|ПЕР|БУЛ|НАБ|ПЛ|Ш|МКР|ТУП|ПР-Д)\.|Б-Р|ПР-КТ|ПР-Т|МКР-Н|)"
            R"((?:УЛИЦА|ПРОСПЕКТ|ПЕРЕУЛОК|БУЛЬВАР|ШОССЕ|НАБЕРЕЖНАЯ|ПЛОЩАДЬ|МИКРОРАЙОН|ПРОЕЗД|ТУПИК)(?![\wА-Яа-яЁё])))");
        const QString name_word = QStringLiteral(R"([А-ЯЁ0-9][А-ЯЁа-яё0-9\-]{0,59}+)");
        const QString street = no_word_before + street_type + gap + name_word + QStringLiteral("(?:") + h
            + QStringLiteral("+") + name_word + QStringLiteral("){0,2}");
        const QString house_no = QStringLiteral(R"((?:\d+[\wА-Яа-я/\-]*+|[IVXLC]++)") + no_letter
            + QStringLiteral(R"(|[А-ЯЁA-Z])") + no_letter + u')';
        const QString house = no_word_before
            + QStringLiteral(R"((?i:д\.|дом|корп\.|корпус|к\.|стр\.|строение|кв\.|квартира|оф\.|офис|пом\.|)"
                             R"(помещение|лит\.|литера|литер|комн\.|комната|подъезд|этаж|эт\.))")
            + QStringLiteral("(?>") + gap + QStringLiteral("№?") + h + QStringLiteral("*)") + house_no;
        const QString bare_house
            = ND() + QStringLiteral(R"(\d{1,4}[А-ЯA-Z]?(?:/\d{1,4})?(?:-\d{1,4})?)") + NDA() + no_letter;
        const QString postcode = ND() + QStringLiteral(R"(\d{6})") + NDA();
        return Compiled(QStringLiteral("(?:") + postcode + sep
                + QStringLiteral(")?(?:(?:РОССИЙСКАЯ ФЕДЕРАЦИЯ|РОССИЯ|РФ)") + sep + QStringLiteral(")?(?:") + region
                + sep + QStringLiteral("){0,6}(?:") + settlement + sep + QStringLiteral(")?") + street
                + QStringLiteral("(?:") + sep + bare_house + QStringLiteral("(?:") + sep + house
                + QStringLiteral("){0,12}|(?:") + sep + house + QStringLiteral("){1,12})(?:") + sep + postcode
                + QStringLiteral(")?") + unit_gap_definition(false),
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

void add_addresses(const QString& text, const Folded& folded, bool ascii, std::vector<Span>& out)
{
    const auto add = [&](const std::vector<util::RegexMatch>& found) {
        for (const auto& m : found) {
            // An address never begins with a space or comma, so stripping
            // both ends only trims its end.
            const QString val = util::strip(m.group(), QStringLiteral(" ,"));
            if (util::code_points(val) >= 6)
                out.push_back(Span { m.start(), m.start() + val.size(), ADDRESS, val, QStringLiteral("regex:addr") });
        }
    };
    add(matches_in(text, address_re().on(ascii), address_windows(text)));
    if (may_hold_caps_address(text))
        add(address_caps_re().on(ascii).find_all(text));
    add_foreign_addresses(text, folded, ascii, out);
}

} // namespace verdolina::anon::detect
