// Postal addresses: the ordinary form with its lead of postcode, country,
// regions and settlements, the form wholly in capitals of scanned court
// papers, and addresses abroad in Latin letters, after their label or in
// shapes of their own, and in Kazakh.
#include "anon/detect_common.h"
#include "anon/morph.h"
#include "anon/names.h"
#include "anon/spans.h"
#include "util/text.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <array>
#include <iterator>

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

// A part of a pattern defined once in its DEFINE block and called by name
// where it stands, as unit_gap is: the address pattern calls its
// settlements, streets and house parts from many places.
QString part(const char* name)
{
    return QStringLiteral("(?&") + QLatin1String(name) + u')';
}

QString define(const char* name, const QString& body)
{
    return QStringLiteral("(?<") + QLatin1String(name) + u'>' + body + u')';
}

// A pattern whose «~» stand for the gap between the words of one unit's
// name or type: blanks, or one line break as after a unit's abbreviation.
QString spaced(QString pattern)
{
    return pattern.replace(u'~', QStringLiteral("(?&wgap)"));
}

const Compiled& address_re()
{
    static const Compiled re = [] {
        // A blank is \h (a space, a tab, a no-break space or a narrower one),
        // and the matcher reads \w in Unicode, every Cyrillic letter among
        // its letters: one code each where a class spelling them out would
        // take many, as the pattern stands near the size the matcher compiles.
        const QString h = QStringLiteral(R"(\h)");
        const QString no_letter = QStringLiteral(R"((?!\w))");
        const QString no_word_before = QStringLiteral(R"((?<!\w))");
        // Nor does a word go on after a unit or a number by a hyphen or a
        // dot: «1-я Парковая» is no house «1».
        const QString no_word_on = QStringLiteral(R"((?!\w|[\-.]\w))");
        const QString gap = unit_gap();
        // Between the words of a unit's kind of two («автономная⏎область»,
        // «рабочий⏎посёлок»), and after the dash before Yugra: blanks, or a
        // line break.
        const QString kind_gap = QStringLiteral(R"((?>\h{0,16}+\r?\n\h{0,16}+|\h{1,16}+))");
        const QString yugra_gap = QStringLiteral(R"((?:\h{0,2}+|\h{0,16}+\r?\n\h{0,16}+))");
        // Before a house's number a line break is a blank, whatever the next
        // line looks like: «кв.⏎3. Иных …» holds a flat, no list's item.
        const QString ngap = QStringLiteral(R"((?>\h*+(?:\r?\n\h*+)?))");
        // Between the words of one unit's name or type: blanks, or a line
        // break as after a unit's abbreviation.
        const QString wgap = part("wgap");
        const QString sep = part("sep");
        const QString loc = part("loc");
        const QString nm = part("nm");
        const QString postcode = part("postcode");
        const QString house = part("house");
        const QString bare = part("bare");
        const QString region = part("region");
        const QString stl = part("stl");
        const QString stls = part("stls");
        const QString street = part("street");
        const QString weak = part("weak");
        const QString near = part("near");
        const QString city = part("city");
        // A postcode opening an address is no last group of a number
        // written in groups («паспорт 22 14 305871; д. Ивановка»).
        const QString opening = QStringLiteral(R"((?<!\d\h))");
        const QString quoted = QStringLiteral(R"([«"“„][^«»"“”„\n]{1,60}[»"”“])");
        // A phrase in oblique cases leads each part with its preposition:
        // «в Новосибирском районе, в с. Криводановка, по ул. Садовой, д.
        // 19», «по ул. Строителей, в доме 4, квартире 71»; «в» before a
        // settlement or a district, or before a house's part; a way leads «к
        // дому» after its street («на улицу Лесную, к дому 4»).
        // Called only where a «в» stands, as most parts have none. A
        // preposition may end its line («в пос. Рощино, на⏎ул. Лесной»).
        const QString in_place = QStringLiteral("(?:(?=в)") + part("in_place") + QStringLiteral(")?");
        const QString in_house = QStringLiteral("(?:(?=[вк])") + part("in_house") + QStringLiteral(")?");
        const QString in_place_def = QStringLiteral(
            R"((?:в(?&wrap)(?=[А-ЯЁ]|(?:г|гор|п|пос|с|д|дер|ст|х|хут|рп|пгт|а|сл|нп|кп|аг)\.|р\.\h?п|рп|пгт|нп|кп|дп|город|сел|)"
            R"(пос[её]л|деревн|станиц|хутор|аул|слобод|рабоч|коттеджн|дачн)))");
        const QString in_house_def = QStringLiteral(
            R"((?:в(?&wrap)(?=д|кв|корп|к\.|стр|оф|пом|комн|бокс|гараж|зд|лит|подъезд|общежити|вл|соор|блок|секц)|к\h(?=дому\h)))");

        // A unit's abbreviation ends with its dot, and its name or number
        // may follow the dot at once («г.Казань», «д.88»). Written without
        // the dot («ул Ленина, д 5»), it is one only where the address is
        // already certain (`loose`: after its label or a postcode), and
        // then a word of its own.
        const QString dot = QStringLiteral(R"((?:\.|(?(<loose>)(?![\w.\-])|(*FAIL))))");
        // What follows a unit's type: after its dot the name may follow at
        // once, after a word a blank or a line break stands between.
        const auto unit = [&](const QString& abbreviations, const QString& words) {
            return QStringLiteral("(?:(?:") + abbreviations + u')' + dot + gap + QStringLiteral("|(?:") + words + u')'
                + no_word_on + wgap + u')';
        };
        // A municipal division between the region and the settlement, its
        // kind after the name or before it: «Раменский г.о.», «г.о. Подольск»,
        // «с/п Ганусовское», a rural post office's «п/о Разумное».
        const QString municipal_abbr
            = QStringLiteral(R"(г\.\h?о\.\h?г|г\.\h?о|м\.\h?о|м\.\h?р|с\.\h?п|г\.\h?п)");
        // Its words may be broken by a line between them («Кстовский
        // муниципальный⏎округ»).
        const QString municipal_word
            = spaced(QStringLiteral(R"(городско[йм]~округ[ае]?|м\.\h?р-н|муниципальн(?:ый|ом)~(?:район[ае]?|)"
                                    R"(округ[ае]?)|(?:сельско|городско)(?:е|м)~поселени[ие]|[сг]/п|с/[со]|сельсовет|)"
                                    R"(сельский~округ|п/о|с/пос\.?)"));
        const QString municipal = QStringLiteral("(?:(?:") + municipal_abbr + u')' + dot + QStringLiteral("|(?:")
            + municipal_word + QStringLiteral("))");
        // A region or district, its type after its name or before it
        // («Московская обл.», «обл. Московская», «р-н Раменский»); «МО» is
        // the Moscow region (and «РТ», «РБ», «ЛО» … the others so cut) at an address's start, before the comma that
        // closes it («Глава МО, …» names a municipality's head). A register's
        // extract repeats a republic's name in brackets after it
        // («Республика Татарстан (Татарстан)»), or gives a region's second
        // name after a dash («Чувашская Республика – Чувашия», «Кемеровская
        // область – Кузбасс»); an autonomous okrug goes by «АО» after its
        // adjective («Ненецкий АО», «Еврейская АО»), a municipal district or
        // town's okrug by «МО», «МР», «ГО» («Хасанский МО»); and it names a municipal unit's
        // city with its kind («г.о. город Казань»). Inside an address «МО»
        // before a name is a municipal unit («…, Ясногорский р-н, МО
        // Иваньковское, …», «МО г. Новомосковск»).
        // Its name may be cut with a dot: «Моск. обл.», «Ленингр. обл.».
        // A republic's district may go by its own word: «Мегино-Кангаласский
        // улус», «Тандинский кожуун».
        // After «в» a phrase names it in the prepositional: «в Новосибирском
        // районе», «в Московской области», the district with its region
        // after it («в Кимрском районе Тверской области»; «Губернатору
        // Пензенской области» leads no address).
        const QString after_in = QStringLiteral(R"((?<=(?<!\w)в[ \t\u00a0\n]|(?<!\w)в\r\n))");
        const QString region_def = after_in + loc + wgap
            + QStringLiteral(R"((?:области|крае|Республике|автономн(?:ом|ой))") + kind_gap
            + QStringLiteral(R"((?:округе|области)|)"
                             R"(улусе|кожууне|районе(?:(?&wrap)[А-ЯЁ][а-яё]{1,28}(?:ой(?&wrap)области|ого(?&wrap)края))?)"
                             R"()(?:\h{0,2}+[-–—])")
            + yugra_gap + QStringLiteral(R"(Югр[аеы])?(?!\w)|)")
            + QStringLiteral(R"((?:(?:(?:[А-ЯЁ][а-яё]{2,8}+\.(?=\h{1,2}+(?:обл|край|р-н)))") + u'|' + loc
            + u')' + wgap
            + QStringLiteral(
                R"((?:(?:область|обл\.?|край|кр\.|р-н\.?|район|туман|улус|кожуун|Республика|Респ\.|(?<=[иы]й\h|ая\h)АО|(?<=[иы]й\h)(?:МО|МР|ГО)|автономн(?:ый|ая))")
            + kind_gap + QStringLiteral(R"((?:округ(?:\h{0,2}+[-–—])") + yugra_gap
            + QStringLiteral(R"(Югра)?|область))(?!\w)|)")
            + municipal + QStringLiteral(")|(?=[орРк])")
            + unit(QStringLiteral("обл|р-н|респ|Респ"), QStringLiteral("область|р-н|район|край|Республика|Республике")) + loc
            + QStringLiteral("|(?=[гмсп])") + unit(municipal_abbr, municipal_word)
            + QStringLiteral(R"((?:город(?:-курорт|-герой)?)") + wgap + QStringLiteral(R"(|г\.\h?)?(?:)") + loc + u'|' + quoted + u')'
            // A rural settlement's name may keep its council's word: «сельское
            // поселение Клюквинский сельсовет».
            + QStringLiteral("(?:") + wgap + QStringLiteral(R"((?:сельсовет|поссовет)(?!\w))?)")
            + QStringLiteral(R"(|(?<=,\h)МО\h{1,2}+(?:г\.\h?|город\h)?(?:)") + loc + u'|' + quoted + u')'
            + QStringLiteral(R"(|(?=[МЛРЧУКХЯДНЕ][ОТБДКМХРЧАНСЭ])(?:(?<!\w\h)|(?<=адресу\h)))"
                             R"((?:МО|ЛО|НСО|КК|РТ|РБ|РД|РК|РМ|РМЭ|РХ|ЧР|УР|КБР|КЧР|ХМАО(?:\h?[-–—]\h?Югра)?|ЯНАО|ЕАО|ЧАО|ДНР|ЛНР|РСО[-–]Алания|РС\h?\(Я\)))")
            + QStringLiteral(R"((?=\h*+(?:[,;]|\r?\n|$)))")
            + QStringLiteral(R"()(?:\h{0,3}+\()") + loc + QStringLiteral(R"(\)|\h{0,2}+[-–—]\h{0,2}+(?=[А-ЯЁ]))") + loc
            + QStringLiteral(")?)");
        // A city's district after the city: «г. Нижний Новгород, р-н
        // Советский», «г. Краснодар, Прикубанский внутригородской округ».
        const QString district_kind = spaced(
            QStringLiteral(R"(район|внутригородско[йм]~(?:округ[ае]?|район[ае]?)|административн(?:ый|ом)~округ[ае]?)"));
        const QString district_def = QStringLiteral("(?:") + after_in + loc + wgap
            + QStringLiteral(R"(районе(?!\w)|)") + loc + wgap + QStringLiteral(R"((?:р-н\.?|)")
            + district_kind + QStringLiteral(R"()(?!\w)|(?=[рв]))")
            + unit(QStringLiteral("р-н"), QStringLiteral("р-н|") + district_kind)
            + loc
            // A phrase names the district in the genitive after a settlement
            // of two words, and its region after it: «с. Высокая Гора
            // Высокогорского района РТ», «… района Московской области».
            // Its words may be wrapped onto the next line («… района Тверской⏎области»),
            // and a republic's adjective goes before its word («… района Удмуртской Республики»).
            // Moscow's administrative okrugs go by their letters: «г. Москва,
            // ЮЗАО, район Ясенево», «г. Москва, НАО, поселение Московский»;
            // «САО «ВСК»» is an insurer.
            + QStringLiteral(R"(|(?=[ЦСВЮЗНТ])(?:ЦАО|САО|СВАО|ВАО|ЮВАО|ЮАО|ЮЗАО|ЗАО|СЗАО|ЗелАО|НАО|ТАО|ТиНАО)(?![\w\-])(?!\h*+[«"]))")
            + QStringLiteral(R"(|(?:[А-ЯЁ][а-яё]{1,30}+\h{1,2}+)?[А-ЯЁ][а-яё]{1,28}(?:ого|его)(?&wrap)района)")
            + QStringLiteral(R"((?:(?&wrap)(?:(?:РТ|РБ|РД|РК|РМ|РМЭ|РХ|ЧР|УР|КБР|КЧР|МО|ЛО|НСО)(?!\w)|)")
            + QStringLiteral(R"([А-ЯЁ][а-яё]{1,28}(?:ой|ого)(?&wrap)(?:области|края|Республики)|Республики(?&wrap))") + nm
            + QStringLiteral("))?)");

        // A federal city's own units after it: «вн. тер. г. муниципальный
        // округ Морские ворота», the written-out «внутригородская территория
        // города федерального значения …», or the unit's kind alone. The
        // unit's name may end on a lower-case word before a comma.
        const QString intracity_head = QStringLiteral("(?:вн") + dot + gap + QStringLiteral("тер") + dot + gap
            + QStringLiteral("г") + dot
            + spaced(QStringLiteral(
                R"(|внутригородск(?:ая|ое)~(?:территория|муниципальное~образование))"
                R"((?:\h{0,16}+\(внутригородское~муниципальное~образование\))?)"
                R"((?:~(?:города|г\.)~федерального~значения)?(?:~(?:Санкт-Петербурга|Москвы|Севастополя))?))"));
        const QString intracity_kind = spaced(
            QStringLiteral(R"((?:муниципальный~округ|поселение|городской~округ|город|г\.|пос[её]лок|пос\.|п\.))"));
        const QString intracity_name = QStringLiteral(R"((?:№\h?\d{1,3}(?!\d)|)") + quoted + u'|' + nm
            + QStringLiteral("(?:") + wgap + nm + QStringLiteral("){0,2}(?:") + wgap
            + QStringLiteral(R"([а-яё]{3,20}+(?=\h{0,16}+(?:,|\r?\n)))?))");
        // After a kind's dot its name may follow at once («вн.тер.г.муниципальный округ»).
        const QString after_kind = QStringLiteral("(?:(?<=\\.)") + gap + u'|' + wgap + u')';
        const QString intracity = intracity_head + QStringLiteral("(?:") + after_kind + intracity_kind
            + QStringLiteral(")?") + after_kind + intracity_name + u'|'
            + spaced(QStringLiteral("(?:муниципальный~округ|поселение)")) + wgap + intracity_name;

        // A garden, dacha or cottage partnership with its name stands where
        // a settlement does: its plots are the houses («СНТ «Ромашка-2», уч.
        // 112», «тер. СНТ Ромашка, уч. 5»).
        // After «тер.» a line of the partnership's short name alone is no heading.
        // So do a garage cooperative and its boxes: «г. Тула, ГСПК «Заря»,
        // ул. Окружная, бокс 41»; «ГК» only after a comma and before its
        // quoted name, as «ГК РФ» is the code and «ГК «Альфа»» opening a
        // phrase a group of firms.
        const QString partnership = QStringLiteral(R"((?:тер)") + dot + ngap + QStringLiteral("|территория") + wgap
            + QStringLiteral(R"()?(?:(?:СНТСН|СНТ|ДНТСН|ДНТ|ДНП|ТСН|НСТ|СНП|ОНТ|ДПК|СПК|ГСПК|ПГСК|ГСК|ГПК|ПГК|КП|)")
            + QStringLiteral(R"(снт|днт|днп|тсн|снп)(?:)") + gap + quoted + u'|' + wgap + nm
            + QStringLiteral(R"((?:\h)") + nm + QStringLiteral(R"()?)")
            // Or by its number: «ГСК № 5, гараж 12», «СНТ №3».
            // Its number may stand before its quoted name: «СНТ № 3 «Энергетик»».
            + u'|' + gap + QStringLiteral(R"(№\h?\d{1,4}+(?!\d)(?:\h{1,2}+)") + quoted
            // A gardeners' partnership of old by its short form: «СТ «Строитель»».
            + QStringLiteral(R"()?|-\d{1,4}+(?![\d\-]))|(?:(?<=,\h)ГК\h{0,2}+|СТ\h{1,2}+))") + quoted
            + QStringLiteral(R"(|)")
            // An industrial zone, its kind before its name or after it:
            // «промзона «Южная»», «Северная промзона».
            + spaced(QStringLiteral(R"((?:промзона|промышленная~зона|пром\.~зона)(?!\w))")) + QStringLiteral("(?:")
            + gap + quoted + u'|' + wgap + nm + QStringLiteral(")|") + nm + wgap
            + spaced(QStringLiteral(R"((?:промзона|промышленная~зона)(?!\w)|)"))
            // A named territory of its own before its streets: «тер.
            // Аэропорт Шереметьево, ул. …».
            + QStringLiteral("(?:тер") + dot + ngap + QStringLiteral("|территория") + wgap + u')' + nm
            + QStringLiteral(R"((?:\h)") + nm + QStringLiteral(R"(){0,2}(?=\h*+(?:,|\r?\n))|)")
            + QStringLiteral(R"((?:[Сс]адовод\w{0,20}+|[Сс]адов\w{0,20}+|[Дд]ачн\w{0,20}+|[Оо]городнич\w{0,20}+))")
            + QStringLiteral(R"((?:\h+некоммерческ\w{0,20}+)?\h+(?:товариществ\w{0,20}+|)")
            + QStringLiteral(R"(партн[её]рств\w{0,20}+)(?:\h+собственников\h+недвижимости)?)") + h
            + QStringLiteral("*") + quoted + u')';
        // Where an address or its settlement lies near another («вблизи д.
        // Ивлево», «у д. 43»).
        const QString near_def
            = spaced(QStringLiteral(
                  R"((?:у|около|возле|напротив|вблизи|близ|рядом~со?|в~районе|недалеко~от|неподал[её]ку~от))"))
            + no_letter;
        // The kinds of settlement, the stanitsa's «ст.» among them: before a
        // capitalised name it is no article («ст. 15 ГК РФ»).
        // A village's kinds, every settlement's but a city's, stand apart too:
        // a village's houses may go by their bare numbers with no street.
        const QString village_abbreviations
            = QStringLiteral(R"(пос|п|с|д|дер|ст|х|хут|сл|пгт|рп|кп|дп|нп|аг|р\.\h?п|н\.\h?п)");
        // An aul cut to «а.» only with its dot: «а Петров» is a conjunction.
        const QString village_words = QStringLiteral(
            R"(посёлок|поселок|посёлке|поселке|село|селе|деревня|деревне|агрогородок|пгт|рп|ст-ца|ст-це|станица|станице|хутор|хуторе|аул|ауле|а\.|слобода|слободе|кп|дп|нп|)"
            R"((?:коттеджн|дачн|рабоч)(?:ый|ий|ом|ем)(?&kind_gap)пос[её]л(?:ок|ке)|)"
            R"(пос[её]л(?:ок|ке)(?&kind_gap)городского(?&kind_gap)типа|махалл[яеи]|)"
            R"(населённый\h{1,16}+пункт|населенный\h{1,16}+пункт|)"
            // A railway station's settlement: «пос. ж/д ст. Высокая Гора», «ж.д. ст. Лужки».
            R"((?:(?:пос|п)\.\h?)?ж(?:/|\.\h?|\.?-)д\.?\h?(?:ст\.|станци[яи])|)"
            // A tract of garden plots by its name: «массив Лебяжье, СНТ «…»».
            R"(массиве?)");
        // A village's kinds are defined once and called by name.
        const QString village_kind = part("village_kind");
        const QString village_kind_def = unit(village_abbreviations, village_words);
        const QString settlement_kind
            = QStringLiteral("(?:") + unit(QStringLiteral("г|гор"), QStringLiteral("город|городе")) + u'|' + village_kind + u')';
        // The federal cities are written without «г.» at an address's start,
        // and in the prepositional after «в» in a phrase («в Москве, в
        // квартире 5 …»).
        const QString federal
            = QStringLiteral(R"((?:Москва|Санкт-Петербург|С\.-Петербург|СПб|Севастополь|)")
            + after_in + QStringLiteral(R"((?:Москве|Санкт-Петербурге|Севастополе))(?![\w\-]))");
        // A city's first word cut to its letter: «Н. Новгород», «Н.Тагил».
        const QString short_city = QStringLiteral(R"([А-ЯЁ]\.\h?)") + nm;
        // The letters a settlement begins with, tested first: most starts
        // of an address are at other words.
        // A city cut to its first letter may go without its kind before
        // its comma: «Н.Новгород, ул. …», «В. Новгород, …».
        const QString short_city_alone
            = QStringLiteral(R"([НВСБМ]\.\h?[А-ЯЁ][а-яё]{3,30}+(?=\h*+,))");
        // A postal service's line writes the kind after the name: «Казань
        // г.», «Видное г.»; «Богородский г.о.» is a municipal unit. A tab
        // parts a cell from its label, and a name after the dot is the
        // kind's own: «Адрес⇥г. Севастополь» holds no city «Адрес».
        const QString kind_after = QStringLiteral(
            R"([А-ЯЁ][а-яё]{1,30}+(?:-[А-ЯЁа-яё][а-яё]{0,30}+){0,2}(?:[ \u00a0][А-ЯЁ][а-яё]{1,30}+)?)"
            R"([ \u00a0]{1,2}+(?:г|пгт|рп|пос)\.(?![оп]\.)(?!\h{0,2}+[А-ЯЁ]))");
        const QString settlement_def = QStringLiteral(R"((?=[абвгджкмнопрстухСМДТНОГКП]|[ВБ]\.|)") + kind_after
            + QStringLiteral(R"(|[А-ЯЁ][а-яё]{1,30}+[ \t\u00a0\r\n]{1,4}+пром))")
            + no_word_before + QStringLiteral("(?:(?:") + near + wgap + QStringLiteral(")?") + settlement_kind
            + QStringLiteral("(?:") + loc + u'|' + short_city + u'|' + quoted
            + QStringLiteral(R"(|СПб(?!\w))|)") + intracity + u'|' + federal + u'|' + partnership + u'|'
            + short_city_alone + u'|' + kind_after + u')';
        // A settlement may hold another («д. Кузяево, СНТ «Ветеран-3»»), a
        // federal city its units, a city its district; the postcode may follow the last of them
        // («г. Москва, 123154, ул. …»). Before
        // another settlement it opens an address of its own: «… суд г.
        // Самары, 443086, г. Самара, …».
        // A comma, and perhaps a line break after it.
        const QString psep = QStringLiteral(R"((?>\h{0,16}+,\h{0,16}+(?:\r?\n\h{0,16}+)?))");
        // The region may follow the city before the street: «г. Курск, Курская обл., ул. …».
        const QString settlements_def = stl + QStringLiteral("(?:") + sep + in_place + QStringLiteral("(?:") + stl
            + u'|' + part("district") + u'|' + region + QStringLiteral(")){0,3}(?:") + sep + postcode
            + QStringLiteral(")?");
        // A city without its kind after a postcode or a region: one or two
        // capitalised words closed by a comma or the line's end.
        const QString city_def = QStringLiteral("(?:") + short_city + u'|' + nm + QStringLiteral("(?:") + h + nm
            + QStringLiteral(R"()?)(?=\h{0,16}+(?:,|\r?\n)))");

        // A type word is a whole word: «с проездом 17 м» holds no street.
        const QString street_pre = QStringLiteral(R"((?:(?:ул|пр-кт|пр-т|просп|пр|пер|бул|ш|наб|пл|мкрн|мкр|туп|ал))")
            + dot
            + QStringLiteral(
                R"(|улиц[аеуы]|пр-кт[аеу]?|пр-т[аеу]?|проспект[аеу]?|переул(?:ок|ке|ка|ку)|б-р[аеу]?|бульвар[аеу]?|)"
                R"(шоссе|набережн(?:ая|ой|ую)|площад[ьи]|мкрн|мкр|микрорайон[аеу]?|мкр-н[аеу]?|мк-н|проезд[аеу]?|)"
                R"(пр-д[аеу]?|)"
                R"(тупик[аеу]?|алле[яеи]|линия|тракт[аеу]?)(?:(?<=\.)|(?![а-яё])))");
        // Written after the name: «Каширское ш.», «Ленинский пр-кт», «Садовая
        // улица», «5-й микрорайон».
        const QString street_post = QStringLiteral(R"((?:(?:ул|просп|пр-кт|пр-т|пер|бул|ш|наб|пл|туп|ал|мкрн|мкр|пр))")
            + dot
            + QStringLiteral(R"(|(?:улица|проспект|переулок|бульвар|шоссе|набережная|площадь|проезд|тупик|аллея|)"
                             R"(тракт|микрорайоне?|(?:б-р|пр-кт|пр-т|пр-д|мкр-н)[аеу]?|мкрн|мкр))")
            + no_word_on + u')';
        // A type written after a name is not the type of the next street:
        // «Петрова Анна Сергеевна⏎ул. Ленина» is no street «… ул.».
        const QString not_next_type
            = QStringLiteral(R"((?!\h{0,16}+(?:\r?\n\h{0,16}+)?[А-ЯЁ][а-яё]))");
        // A Roman numeral may open a name's word: «ул. XXII Партсъезда».
        const QString word = part("word");
        // A date after the name is none of its words: «у дома 5 по ул. Зелёной
        // 12.03.2023», «… 12 марта».
        const QString not_a_date = QStringLiteral(R"((?!\d{1,2}+(?:\.\d{1,2}+\.\d{2,4}+(?!\d)|\h{1,2}+(?:январ|феврал|марта|)"
                                                  R"(апрел|ма[яй]|июн|июл|август|сентябр|октябр|ноябр|декабр))))");
        const QString word_def = not_a_date + QStringLiteral(R"((?:[А-ЯЁ0-9]|[IVXLC](?=[IVXLC]{0,5}+\h))[\w\-.]*+)");
        // After the type word the name may hold lower-case words between its
        // capitalised or numbered ones: «наб. канала Грибоедова», «ул. 40 лет
        // Октября»; it always ends on a capitalised or numbered word. A house
        // part's word is none of them: «пр-кт Мира дом 88» holds no street
        // «Мира дом 88». Only a short word is cut with a dot («им.», «акад.»):
        // a longer one ends its sentence («за проезд сигнала. Считаю …»).
        // Between a name's words only a cut word of two small letters goes on
        // («им.»): a longer one ends the sentence, «по улице Лесной слышали
        // крики. Она …», «… Набережной один. Гр. …».
        const auto lower_cut_at = [](int longest) {
            return QStringLiteral(
                       R"((?=[а-яё]{2})(?!(?:дом|кв|корп|корпус|стр|строение|оф|офис|пом|помещение|лит|литера|комн|комната|эт|этаж|вл|)"
                       R"(владение|уч|участок|зд|здание|около|примерно|после|через|более|менее|свыше)(?![а-яё]))[а-яё]{2,12}+(?:(?<![а-яё]{%1})\.)?)")
                .arg(longest + 1);
        };
        const QString lower_word = part("lw");
        const QString lower_mid = part("lwm");
        // A full stop after a name's word of three small letters or more
        // ends the sentence, and the name with it: «по ул. Тверской. 14
        // марта», «по улице Кедрова. Помещение …»; an initial («ул. Маршала
        // Г.К. Жукова») or a short cut word («Сов.») goes on.
        // So does one after a number («ул. Ленина 7-3. Иных …»).
        const QString not_ended = QStringLiteral(R"((?<![а-яё]{3}\.)(?<!\d\.))");
        // A number with its fraction after the name is the house written
        // without a comma: «ул. Советская 14/3-27».
        const QString street_name = word + QStringLiteral("(?:") + not_ended + h + QStringLiteral("+(?:") + lower_mid
            + h + QStringLiteral("+){0,2}") + word + QStringLiteral(R"((?!/\d)){0,3})");
        // A name of several words may be broken by a line between them when
        // a house follows it: «ул. Маршала⏎Жукова, д. 28».
        // The line may break after a lower-case word: «ул. 40 лет⏎Победы».
        // Its lower-case lead stays on the first line: «ул. им. К.Э.⏎Циолковского, д. 8».
        // So may it after its lower-case lead alone («ул. имени⏎Пушкина»),
        // and go on for three words after the break («ул. Героя⏎Советского
        // Союза Петрова»), whatever unit of the house follows, «в» perhaps
        // before it («по ул. Карла⏎Маркса, в доме 5»).
        const QString wrapped_name = QStringLiteral("(?:") + lower_word + h + QStringLiteral("++){0,2}(?:") + word
            + QStringLiteral("(?:") + h + QStringLiteral("++") + word + QStringLiteral("){0,2}(?:") + h
            + QStringLiteral("++") + lower_word + QStringLiteral("){0,2}|") + lower_word
            + QStringLiteral(R"()(?>\h*+\r?\n\h*+))") + word + QStringLiteral("(?:") + h
            + QStringLiteral("++") + word
            + QStringLiteral(R"(){0,2}(?=\h*+[,;]?\h*+(?:\r?\n\h*+)?(?:[ув][ \t\u00a0\r\n]+)?)")
            + QStringLiteral(R"((?:(?:д|зд|вл|влд|уч|корп|стр|кв|соор|лит|оф|пом)(?:\.|[ \t\u00a0\r\n]++\d)|дом|корпус|)")
            + QStringLiteral(R"(з/у|д/в|владени|здани|участ|строени|сооружени|\d)))");
        // The person a street is named after may keep the initials after
        // the surname: «ул. им. Героя Аверкиева А. А.».
        const QString lower_lead = QStringLiteral("(?:") + lower_word + h + QStringLiteral("+){1,2}") + word
            + QStringLiteral("(?:") + h + QStringLiteral(R"(+[А-ЯЁ](?:\.(?:\h?[А-ЯЁ]\.)?|[\w\-]*+)){0,3})");
        // Its words are parted by blanks: a tab parts a cell from its label
        // («Адрес⇥Липовая аллея, д. 3»).
        const QString more_words = QStringLiteral(R"((?:[ \u00a0]+[А-ЯЁ][\w\-]*+){0,2})");
        // A postcode is no name: «г. Казань 420107 ул. Ленина», nor are a
        // person's initials: «Петрову П.П.⏎ул. Мира».
        // Nor does a tab part it from its type.
        const QString name_ahead
            = QStringLiteral(R"((?:(?!\d{5})(?![А-ЯЁ]\.[ \u00a0]?(?:[А-ЯЁ]\.)?(?!\w))[А-ЯЁ0-9][\w\-.]{0,59}+)")
            + more_words + QStringLiteral(R"()(?!\t))");
        // A name may also end on a lower-case word when a house follows:
        // «наб. Обводного канала, д. 118», «ул. 1905 года, д. 7».
        // So may it on a street type that is a common noun too, whatever
        // follows: «пр. Обводный канал, 57-3-142».
        const QString lower_tail = QStringLiteral("(?:") + h + QStringLiteral("+(?:") + lower_word
            + QStringLiteral("(?=") + h + QStringLiteral("*,?") + h
            + QStringLiteral(R"(*(?:д\.|дом|корп\.|стр\.|кв\.))|(?:канал|линия|спуск|проулок|въезд|кольцо|сквер))")
            + no_letter + QStringLiteral("))?");
        // A type word never begins inside a word: «настаивал. Сорока» holds no «ал.».
        // «площадь комнаты 18», «площадь наложения составляет 41» is an area, not a square.
        // So is one with its unit within 40 characters («площадь по обмерам БТИ 54,3 кв. м», «Общая
        // площадь жилых помещений — 7 864,3 кв. м»), and one an area's adjective names.
        // The number may open the next line right after the word («на площади⏎6 м²»).
        const QString area_unit = QStringLiteral(R"((?:[^\n\d]{0,40}+|\h{0,16}+\r?\n\h{0,16}+))")
            + QStringLiteral(R"(\d[\d \u00a0]{0,12}+(?:[,.]\d+)?\h*+)")
            + QStringLiteral(R"((?:кв\.|кв\h|м²|м2|метр|квадрат|га(?!\w)|гектар|сот))");
        const QString no_area = QStringLiteral(R"((?!площад[ьи](?:\h+(?:[а-яё]+\h+){1,3}\d|)")
            + area_unit + QStringLiteral("))");
        // «Общая площадь жилых помещений», «Жилая площадь — 32 кв. м» are
        // areas: a square written after its name is followed by no word,
        // number or mark that begins a measure, nor by its unit.
        const QString no_area_after
            = QStringLiteral(
                  R"((?:(?<!площадь)|(?!\h{0,16}+(?:\r?\n\h{0,16}+)?(?:[а-яё\d]|[—–:=\-]))))")
            + QStringLiteral("(?!(?<=площадь|площади)") + area_unit
            + QStringLiteral(R"()(?<![Оо]бщая площадь|[Жж]илая площадь|[Пп]олезная площадь|[Нн]ежилая площадь))")
            + QStringLiteral(R"((?<![Тт]орговая площадь))");
        // A highway's kilometre is a place of events, not an address: «на 23
        // км Можайского шоссе». Read only before a name's first character.
        const QString no_kilometre = QStringLiteral(
            R"((?=[А-ЯЁ0-9])(?<!км\h)(?<!км\.\h)(?<!километре\h)(?<!километр\h))");
        // A type word after a capitalised word is written after its name:
        // «на 23 км Можайского шоссе водитель Долгих» holds no street
        // «шоссе водитель Долгих». The lookbehind reads each length of that
        // word apart, as it must be of fixed length; it is read only where
        // a type and a lower-case word follow.
        QStringList name_lengths;
        for (int n = 1; n <= 30; ++n)
            name_lengths << QStringLiteral(R"([А-ЯЁ][а-яё]{%1}\h)").arg(n);
        const QString not_after_name = QStringLiteral("(?=") + street_pre + gap + lower_word + QStringLiteral(")(?<!")
            + name_lengths.join(u'|') + u')';
        // A phrase in oblique cases names the street before its type word
        // in the same case: «по Ленинскому проспекту», «на Садовой улице»;
        // the name an adjective, so a preposition opening a sentence («По
        // улице») is none.
        // So does a phrase a numbered one: «по 10-й линии В.О.».
        const QString oblique_named
            = QStringLiteral(R"((?:[А-ЯЁ][а-яё]{1,28}(?:ому|ему|ом|ем|ой|ей|ого|его)|\d{1,3}+-?(?:й|ой|ей|му|ому|ему)))")
            + wgap
            + QStringLiteral(R"((?:улиц[еуы]|проспект[аеу]|переулк[еау]|бульвар[аеу]|проезд[аеу]|тупик[аеу]|)")
            + QStringLiteral(R"(набережн(?:ой|ую)|шоссе|тракт[аеу]|алле[еи]|площад[иь]|лини(?:и|ю|ей)))") + no_word_on
            + QStringLiteral(R"((?:\h{1,4}+(?:В\.\h?О\.|П\.\h?С\.))?)");
        // A distance is no street's number: «при проезде 40 км пути».
        const QString no_distance
            = QStringLiteral(R"((?!\d{1,5}+(?:[,.]\d{1,3}+)?\h*+(?:км|м|метр[а-я]{0,3}+)(?![а-яё])))");
        // After a region's comma a highway's kilometre opens the place as
        // its house would: «Новосибирский р-н, 18 км Бердского шоссе, стр. 4».
        const QString kilometre_first
            = QStringLiteral(R"((?<=,\h)\d{1,4}+(?:-?й)?\hкм\h{1,2}+(?=[А-ЯЁ]))");
        // A street named after a year ends on «года», whatever follows:
        // «по ул. 1905 года в г. Казани».
        const QString year_name = QStringLiteral(R"(\d{4}+\h{1,2}+года(?!\w))");
        // A ring road or a highway stands where a street does, its kilometre
        // before it or after: «24 км МКАД», «автодорога М-4 «Дон», 480 км»,
        // «а/д Р-22 «Каспий» 12-й км». Only after a region's or a
        // settlement's comma, or an address's label: a kilometre elsewhere
        // names the place of an event («на 24 км МКАД»).
        const QString road_kind
            = spaced(QStringLiteral(R"((?:автодорог[аиеу]|автомобильн(?:ая|ой)~дорог[аиеу]|а/д|трасс[аеуы]|ФАД))"));
        const QString ring_road = QStringLiteral(R"((?:МКАД|ЦКАД|КАД)(?!\w))");
        const QString highway = QStringLiteral(R"([МАРК]-\d{1,3}+(?![\w\-])(?:\h{1,2}+)") + quoted
            + QStringLiteral(")?");
        const QString road = part("road");
        const QString road_def_body = QStringLiteral("(?:") + road_kind + wgap + QStringLiteral("(?:") + ring_road + u'|'
            + highway + u'|' + quoted + QStringLiteral(")|") + ring_road + u'|' + highway + u')';
        const QString road_km = QStringLiteral(R"(\d{1,4}+(?:-?й)?\h?км(?!\w))");
        const QString road_def = QStringLiteral(R"((?:(?<=,\h)|(?<=,\n)|(?(<loose>)(?<=:\h)|(*FAIL))))")
            + QStringLiteral("(?:") + road_km + wgap + road + u'|' + road + QStringLiteral("(?:(?:") + psep
            + QStringLiteral(R"(|\h{1,2}+))") + road_km + QStringLiteral(")?)");
        // An ordinal may stand before the type: «3-я ул. Строителей»; the
        // street after it is read as any other, its name capitalised.
        const QString ordinal_first = QStringLiteral(R"(\d{1,2}+-?(?:я|й|ая|ий|ой)\h{1,2}+)"
                                                     R"((?=[упнбшмтал][а-яё\-]{0,10}+\.?\h{1,2}+[А-ЯЁ]))")
            + street;
        const QString street_def = QStringLiteral("(?:") + kilometre_first + QStringLiteral("(?:") + oblique_named
            + u'|' + name_ahead + wgap + street_post + not_next_type + QStringLiteral(")|")
            + QStringLiteral(R"((?=[\dМАРКЦФат])(?:)") + road_def + u'|' + ordinal_first + u')' + u'|'
            + QStringLiteral("(?=[упнбшмтал])") + no_word_before + no_area + QStringLiteral("(?:") + street_pre + gap
            + no_distance + QStringLiteral("(?:") + year_name + u'|' + wrapped_name + u'|' + street_name + lower_tail
            // A name in quotes or a number with its sign: «мкр. «Олимпийский»», «мкр. № 12».
            + QStringLiteral(R"(|[«"][А-ЯЁ\d][^«»"\n]{1,40}+[»"]|№\h?\d{1,4}+(?!\d))")
            + QStringLiteral(")|") + not_after_name + street_pre + gap + lower_lead + QStringLiteral(")|")
            + no_kilometre + name_ahead + wgap + street_post + not_next_type + no_area_after + u'|' + oblique_named
            + u')';
        // Types that are also common nouns («Межевой канал», «Кадетская
        // линия», «квартал 5»): a street only with a house after it.
        const QString weak_def = no_word_before + QStringLiteral("(?:")
            + QStringLiteral(R"((?:канал[уе]?|кан\.|спуск[уе]?|проулок|въезд[уе]?|заезд[уе]?|просек[уе]?|квартал[уе]?|кв-л|)")
            + QStringLiteral(R"(сквер[уе]?))") + no_letter + gap + QStringLiteral(R"((?:№\h?)?)")
            + street_name + QStringLiteral("|") + name_ahead + wgap
            + QStringLiteral(R"((?:канал|линия|спуск|проулок|въезд|заезд|просек|квартал|кв-л|сквер|дорога|кольцо))")
            + no_letter + QStringLiteral("(?:") + kind_gap
            + QStringLiteral(R"((?:В\.\h?О\.|П\.\h?С\.))?))");
        // A number, a number with its letter or fraction, a Roman numeral
        // («пом. IV») or a lone capital («лит. А»).
        // A range of premises: «пом. 12–18», «оф. 3 - 5».
        const QString house_range
            = QStringLiteral(R"((?:(?:\h?–\h?|\h-\h)\d+[\wА-Яа-я/\-]*+)?)");
        // A premises' number may open with its letter («пом. П12»), and a
        // deed spells the numbers out («дом шестьдесят один, квартира
        // восемнадцать»): at most three numerals, in the nominative.
        const QString numeral = QStringLiteral(
            R"((?:(?:одиннадцать|двенадцать|тринадцать|четырнадцать|пятнадцать|шестнадцать|семнадцать|)"
            R"(восемнадцать|девятнадцать|двадцать|тридцать|сорок|пятьдесят|шестьдесят|семьдесят|восемьдесят|)"
            R"(девяносто|сто|двести|триста|четыреста|пятьсот|шестьсот|семьсот|восемьсот|девятьсот|один|одна|)"
            R"(два|две|три|четыре|пять|шесть|семь|восемь|девять|десять)(?!\w)))");
        const QString spelt
            = numeral + QStringLiteral("(?:") + h + QStringLiteral("{1,4}+") + numeral + QStringLiteral("){0,2}");
        // A house's letter may stand apart where the part ends: before a
        // comma, a full stop or a cell's end («д. 57 Б, кв. 2»), or a
        // phrase's preposition («в доме 5 А по ул. Лесной»); a wrapped line
        // may begin with it («д. 5⏎А, кв. 2»).
        // In small letters too («кв. 15 а»), with no dot no settlement's kind
        // («д. 43 г. Уфы»), but only where the part ends or «кв.», «корп.»
        // follow: before a word it is a conjunction or a preposition, and «в»
        // before a bracket is the preposition too («д. 5 в (бывшем) общежитии»).
        const QString small_closed
            = QStringLiteral(R"(\h*+(?:[,;|)]|\.(?![\w.])|\r?\n|$)|\h{1,4}+(?:кв|корп|стр|пом|оф)\.)");
        const QString letter_apart = QStringLiteral(R"((?:\h|\h*+\r?\n\h*+)(?:[А-ЕЖЗИК]|[аб](?!\.)(?=)") + small_closed
            + QStringLiteral(R"(|\h{1,2}+\()|в(?=)") + small_closed + QStringLiteral("))");
        const QString letter_closed = QStringLiteral(
            R"((?=\h*+(?:[,;|)]|\.(?![\w.])|\r?\n|$)|\h{1,4}+(?:по|на|в)\h|\h{1,2}+\(|\h{1,4}+(?:кв|корп|стр|пом|оф)\.))");
        // Its letter may stand in quotes: «дом 56 «А»», and a building's
        // letter alone: «корп. «В»».
        // The quoted letter may stand on the next line: «д. 27⏎«А», кв. 19».
        const QString house_no = QStringLiteral(R"((?:\d+[\wА-Яа-я/\-]*+(?:)") + letter_apart + letter_closed
            + QStringLiteral(R"(|)")
            + QStringLiteral(R"((?:\h?|\h*+\r?\n\h*+)[«"][А-ЯЁа-яё][»"])?)")
            + house_range
            // A deed repeats the number spelt out in brackets: «дом № 61 (шестьдесят один)».
            + QStringLiteral(R"((?:\h{0,2}+\()") + spelt + QStringLiteral(R"(\))?)")
            + QStringLiteral(R"(|[IVXLC]++)") + no_letter + QStringLiteral(R"(|[А-ЯЁA-Z]{1,2}-?\d{1,5}+)") + no_letter
            + QStringLiteral(R"(|[А-ЯЁA-Z])") + no_letter + QStringLiteral(R"(|[«"][А-ЯЁа-яё][»"])") + u'|' + spelt
            + u')';
        // A house's number after its unit, the number sign perhaps before
        // it; a line may break after the sign too («кв. №⏎12»).
        const QString number = ngap + QStringLiteral("(?:№") + ngap + QStringLiteral(")?") + house_no;
        // A house part, a land plot as the address's last part («з/у 15»,
        // «земельный участок № 15») or a partnership's line before it («лин.
        // 4, уч. 117»), a post box («а/я 15»), or the house
        // near which a place lies («у д. 43», «напротив дома 12»).
        const QString house_def = QStringLiteral("(?:") + no_word_before + near + wgap
            + QStringLiteral(R"((?:(?:д|зд|стр))") + dot
            + QStringLiteral(R"(|дом(?:а|ом|у)?|здани(?:я|ем)|строени(?:я|ем))|)")
            + QStringLiteral(R"((?:(?:д|корп|к|стр|кв|оф|пом|помещ|лит|комн|ком|пав|эт|под|вл|влад|влд|уч|зд|соор|секц|лин))")
            + dot
            // A phrase names the parts in the prepositional too: «в доме 5,
            // корпусе 2, офисе 14». A body's room («каб. 305») is none: a
            // body's contacts are read past it to its address.
            + spaced(QStringLiteral(
                R"(|дом|доме|дома|дому|корпус[аеу]?|строени[еия]|квартир[аеуы]|кв-р[аеуы]|(?:не)?жил(?:ое|ого|ом)~помещени[еия]|кладов(?:ая|ой|ую)|офис[аеу]?|помещени[еия]|литера|литер|)"
                R"(комнат[аеуы]|павильон[аеу]?|гаражн(?:ый|ого|ом)~бокс[аеу]?|бокс[аеу]?|гараж[аеу]?|ряд|)"
                R"(машино-место|м/м|подъезд|этаж[аеу]?|владени[еия]|домовладени[еия]|сооружени[еия]|блок[аеу]?|)"
                R"(секци[яиюе]|участ(?:ок|ке|ка)|уч-к|земельный~участок|з/у|з\.\h?у\.|д/в|линия|)"
                R"(зем\.\h?уч\.|зем\.\h?участок|здани[еия]|а/я|абонентский~ящик|общежити[ея])))"))
            // The premises' kind in brackets after its unit: «помещение (бокс) 214».
            + QStringLiteral(R"((?:\h{0,2}+\([а-яё\-]{3,20}+\))?)") + number
            // A list of flats or premises under one unit: «кв. 15, 16», «пом.
            // 1, 2 и 3»; each number closes its part, as «кв. 15, 2 этаж» holds
            // a floor.
            + QStringLiteral(R"((?:(?:\h{0,2}+,|\h{1,2}+и)\h{1,2}+\d{1,4}+[а-я]?(?![\w\-/]|\.\d))")
            // Before «и» the number after it closes its part as well: «кв. 7,
            // 10 и 12 марта» holds a date's day, no flat.
            + QStringLiteral(R"((?=\h*+(?:[,;|]|\.(?!\d)|\r?\n|$)|\t|\h{1,2}+и\h{1,2}+\d{1,4}+[а-я]?(?![\w\-/]|\.\d))")
            + QStringLiteral(R"((?:\h*+(?:[,;|]|\.(?!\d)|\r?\n|$)|\t)))")
            // The list may go on on the next line, before a comma there: a
            // number and a full stop opening a line are a list's item.
            + QStringLiteral(R"(|\h{0,2}+,\h*+\r?\n\h*+\d{1,4}+[а-я]?(?![\w\-/])(?=\h*+[,;])){0,6})")
            // A part of the house may stand in brackets after it: «д. 61 (лит. А)»,
            // and a room after its flat: «кв. 15 (комн. 2)».
            + QStringLiteral(R"((?:\h{0,2}+\((?=лит|корп|стр|к\.|комн|ком\.|пом))") + part("house")
            + QStringLiteral(R"(\))?)")
            // A postal line joins a unit to its value after the house's
            // number: «40 к1 литА».
            + QStringLiteral(R"(|(?<=\d\h)(?:корп|лит|стр|к)(?=[\dА-ЯЁ]))")
            + house_no
            // A floor by its number before its word, or by its kind, before
            // the premises on it: «д. 5, 3 этаж, офис 305», «эт. цокольный,
            // пом. 1», «подвал, пом. 2».
            + QStringLiteral(R"(|(?<![\w.\-])\d{1,2}+(?:-?(?:й|ий|ой))?\h{1,2}+этаж(?!\w))")
            + QStringLiteral(R"(|(?<![\w.\-])(?:(?:эт\.|этаж)\h{1,2}+(?:цокольный|подвальный|мансардный|технический))")
            + spaced(QStringLiteral(R"(|(?:цокольный|подвальный|мансардный|технический)~этаж|подвал|мансарда))"))
            + QStringLiteral(R"((?=\h*+,\h*+(?:пом|оф|ком|кв|каб)))")
            // A hostel is named without a number before its room: «д. 124,
            // стр. 1, общежитие, ком. 514».
            + u'|' + no_word_before
            + QStringLiteral(R"(общежити[ея](?=\h*+,\h*+(?:ком|кв|блок|секц)))");
        // A house written as a bare number after the street: «ул. Пушкинская, 112», «ул. Ленина, 5-12»,
        // «ул. Мира, 7-б», «ул. Мира, 12/40-в»; never the ordinal of a name
        // after it («1-я Парковая»).
        // Its letter may stand apart before a comma («57 Б,»); a postal line
        // writes the house, its building and the flat as one («141-1-88»,
        // «9/1 - 84,»).
        // A postal line joins the building to the house: «3к2-45».
        // Its letter may stand in quotes, as after a house's word: «ул. им.
        // Е.И. Пугачёва, 48 «в», кв. 12».
        // The flat may follow the house by a dash of any kind («38а–12»,
        // «37/2–81», «74–212»), and a highway's house its kilometre
        // («Московское ш., 16 км, д. 1В»).
        // A flat after a spaced dash closes the part, or a preposition
        // follows it: «121 А – 7 с 12.05.2004», never «5 - 7 человек»; so
        // does a bracket of words: «105 - 311 (далее — Заказчик)».
        const QString flat_closed = QStringLiteral(
            R"((?=\t|\h*+(?:[,;|]|\.(?!\d)|\r?\n|$)|\h{1,4}+(?:с|со|по|и|в|на|где)\h|\h{1,2}+\([а-яё]))");
        const QString bare_def = ND() + not_a_date
            + QStringLiteral(R"(\d{1,4}(?:к\d{1,3}+|[а-яА-Я]|-[а-дА-Дж]|)") + letter_apart
            + QStringLiteral(R"((?:(?=\h[-–]\h\d)|)") + letter_closed
            + QStringLiteral(R"()|)"
                             R"((?:\h?|\h*+\r?\n\h*+)[«"][А-ЯЁа-яё][»"])?)"
                             R"((?:/\d{1,4}(?:[а-яА-Я]|-[а-дА-Дж])?)?)")
            + QStringLiteral(R"((?:[-–—]\d{1,4}){0,2}(?:\h[-–]\h\d{1,4})") + flat_closed
            + QStringLiteral(")?") + NDA()
            + QStringLiteral(R"((?:(?<=\d)-?й?\hкм(?=\h*+(?:,\h*+(?:\r?\n\h*+)?|\r?\n\h*+)(?:д\.|дом|стр|зд|вл|корп))|)")
            + no_word_on + u')';
        // The flat and the house before the street, in any case form: «в
        // квартире № 12 дома № 5 по ул. Лесной», «дом 5 по улице Лесной»,
        // «у дома 5 по ул. Лесной», and a building or a plot so: «в здании 3
        // по ул. Лесной».
        // After a house «по» names its street, perhaps without a type or
        // with a type that is a common noun: «квартиры 64 дома 213 по
        // Ново-Вокзальной», «дома 57 по Обводному каналу».
        const QString untyped_oblique
            = QStringLiteral(R"([А-ЯЁ][а-яё]{1,28}+(?:-[А-ЯЁ][а-яё]{1,28}+)?(?<=ому|ему|ой|ей|ом|ем))")
            + QStringLiteral(R"((?:\h{1,2}+(?:канал[уе]|лини[ие]))?)") + no_word_on;
        // The flat's building may come before its house: «квартире 61
        // корпуса 3 дома 82А по ул. …».
        // A room or premises stand first as a flat does: «комната № 5 в доме
        // 62 по ул. …»; the building after «в»: «квартира 5 в корпусе 2 дома 62».
        const QString inverted_def = no_word_before
            + QStringLiteral(R"((?:(?:[Кк]вартир[аеуыой]{1,2}|кв\.|[Кк]омнат[аеуыой]{1,2}|[Пп]омещени[еяю])(?!\w))")
            + number
            + sep + QStringLiteral(R"((?:(?:в(?&wrap))?(?=корп))") + house + sep + QStringLiteral(")?")
            // A participle may stand between the flat and its house: «квартиры
            // № 8, расположенной в доме № 153».
            + QStringLiteral(R"((?:(?:расположенн|находящ)[а-яё]{2,6}+(?&wrap))?(?:в(?:\h{1,16}+|\h{0,2}+\r?\n\h{0,16}+))?)?(?:)") + near
            + QStringLiteral(R"(\h{1,16}+)?)")
            + QStringLiteral(
                R"((?:[Дд]ом[аеуом]{0,2}|д\.|(?:[Зз]дани|[Сс]троени|[Вв]ладени|[Дд]омовладени|[Сс]ооружени)[еияю]|)")
            + QStringLiteral(R"([Уу]част(?:ок|ке|ка)|(?:зд|вл|влд|уч)\.)(?!\w))") + number + QStringLiteral("(?:") + sep
            + house
            + QStringLiteral("){0,3}")
            // A participle may stand before the street: «дома № 12,
            // расположенного по ул. Ленина».
            + QStringLiteral(R"((?:,?(?&wrap)(?:расположенн|находящ)[а-яё]{2,6}+)?(?:)") + h
            + QStringLiteral(R"(+(?:по|на))") + h + QStringLiteral("+(?:") + street + u'|' + weak + u'|'
            + untyped_oblique
            // A comma may close the house's parts, and a line break stand
            // before the street's preposition or after it («…, корпус 1,⏎по
            // улице …», «дома 61 по⏎улице …»): then the street has its type.
            + QStringLiteral(R"()|(?>,?\h*+\r?\n\h*+|,?\h*+)(?:по|на)(?>\h*+\r?\n\h*+|\h++)(?:)") + street + u'|' + weak
            + QStringLiteral("))(?:") + sep + house + QStringLiteral("){0,12}");
        // A type word opening a sentence with its capital («Шоссе
        // Космонавтов, дом 4»): only with a house after it, as «Улица была
        // пуста» or «Площадь квартиры» are no addresses.
        const QString capital_street = no_word_before
            + QStringLiteral(R"((?:Улица|Проспект|Переулок|Бульвар|Шоссе|Набережная|Площадь|Проезд|Тупик|Аллея|)"
                             R"(Микрорайон|Тракт)(?!\w))")
            + h + QStringLiteral("+") + word + QStringLiteral("(?:") + h
            + QStringLiteral(R"(+[А-ЯЁ0-9][\w\-]*+){0,2})");
        // A phrase may lead a house with its preposition: «…, на ул.
        // Кооперативной, в дом 18».
        // A second house after «и»: «ул. Ленина, д. 5 и д. 7». Called by
        // name, as many places of the pattern hold it.
        const QString houses_def = QStringLiteral(R"((?:(?:\h{1,2}+и\h{1,2}+(?=д\.|дом)|)") + sep + u')' + in_house
            + house + QStringLiteral("){0,12}");
        const QString houses = part("houses");
        const QString some_houses = QStringLiteral("(?:") + sep + house + QStringLiteral("){1,12}");
        const QString streets = street + QStringLiteral("(?:") + sep + QStringLiteral("(?:") + street + u'|' + weak
            + QStringLiteral("))?");
        // After a street of those types a bare number follows a comma: «5
        // квартал, 12», never «3 квартал 2023 года».
        const QString on_street = QStringLiteral("(?:") + streets + QStringLiteral("(?:") + sep + bare
            + QStringLiteral(")?") + houses + u'|' + weak + QStringLiteral("(?:") + psep + bare + houses + u'|'
            + some_houses + QStringLiteral("))");
        // The settlements are tried once from a place, then the streets or
        // the houses after them.
        // A settlement's region and street may stand in brackets after it:
        // «КП «Лесная поляна» (Саратовский район, ул. Береговая, 3)».
        const QString bracketed = QStringLiteral(R"(\((?:)") + region + sep + QStringLiteral("){0,3}") + on_street
            + QStringLiteral(R"(\))");
        // A house with its flat names a home without its street, as a
        // neighbour's is given beside the street named before: «Лосева М.
        // И., д. 212, кв. 19», «сын соседей из д. 50, корп. 1, кв. 15».
        // A case's sheet («л. д. 45») is none, nor is a year after the flat.
        // The flat may come first, the street after them: «кв. 3, д. 5, ул.
        // Ленина, г. Курск».
        const QString buildings
            = QStringLiteral("(?:") + sep + QStringLiteral(R"((?=корп|к\.|стр))") + house + QStringLiteral("){0,2}");
        const QString no_year = QStringLiteral(R"((?!\h{0,4}+год))");
        const QString home = no_word_before + QStringLiteral("(?:")
            + QStringLiteral(R"((?<!л\.\h)(?<!л\.)(?=д\.|дом[аеу]?(?!\w)))") + house + buildings
            + sep + QStringLiteral(R"((?=кв\.|квартир))") + house + no_year
            + QStringLiteral(R"(|(?=кв\.|квартир[аы]?(?!\w)))") + house + sep
            + QStringLiteral(R"((?=д\.|дом(?!\w)))") + house + buildings + no_year + QStringLiteral(")")
            + houses + QStringLiteral("(?:") + sep + streets + QStringLiteral(")?");
        // «г. Москва, на площади Революции» is where something happened:
        // a street after «на» belongs to the address only with its house.
        const QString onto_street
            = QStringLiteral(R"((?:на|по|в(?=\h{1,2}+(?:\d{1,2}+-?[а-я]{0,2}+\h{1,2}+)?(?:мкр|микрорайон|квартал|кв-л)))(?&wrap)(?=ул|пр|пер|б-р|бул|наб|пл|мкр|микр|ш\.|шоссе|туп|ал|тракт|лини|кв|[А-ЯЁ\d]))")
            + QStringLiteral("(?:") + streets + u'|' + weak + QStringLiteral(")(?:") + sep + bare + houses
            + QStringLiteral("|(?:") + sep + in_house + house + QStringLiteral("){1,12})");
        // With no settlement before it, the city may close the address
        // after the house, alone before a comma or the line's end:
        // «Морской пр., 74–212, Северодвинск, тел. …».
        const QString city_last = QStringLiteral("(?:") + psep + QStringLiteral("(?<last_city>") + nm + u')'
            + QStringLiteral(R"((?=\h*+(?:[,;]|\r?\n|$))(?!\h*+,\h*+[А-ЯЁ]\.))?)");
        // A village named with its district in the genitive is a home
        // without a street: «проживающей в д. Большая Лукна Ефремовского района».
        const QString village_of_district = QStringLiteral("(?<village_of_district>") + stl + sep
            + QStringLiteral(
                R"((?=(?:[А-ЯЁ][а-яё]{1,30}+\h{1,2}+)?[А-ЯЁ][а-яё]{1,28}(?:ого|его)(?&wrap)района))")
            + part("district") + u')';
        // A village's houses may go by their bare numbers after a comma,
        // with no street: «с. Ивановка, 12», «нп Лесной, 5, к. 1»; a year or
        // a count is none («д. Петровка, 2019», «с. Ивановка, 12 человек»),
        // the number closes its part or a preposition follows it («…, 12 с
        // 2015 года»).
        // «и» and another number after it make a count: «д. Петровка, 5 и 6 классы».
        const QString village_closed = QStringLiteral(
            R"((?=\h*+(?:[,;]|\.(?!\d)|\r?\n|$)|\h{1,4}+(?:с|со|по|в|на|где)\h|\h{1,4}+и\h(?!\h*+\d)))");
        const QString village = no_word_before + QStringLiteral("(?:") + near + wgap + QStringLiteral(")?")
            + village_kind + QStringLiteral("(?:") + loc + u'|' + quoted + u')';
        const QString village_houses = village + QStringLiteral("(?:") + sep + part("district")
            + QStringLiteral(R"()?)") + psep + QStringLiteral(R"((?!\d{4}))") + bare
            + QStringLiteral(R"((?:(?=\h*+[)|])|)") + village_closed + u')' + houses;
        // A phrase may lead its house with a preposition: «в с. Ивановка в доме 12».
        const QString some_houses_in
            = QStringLiteral("(?:") + sep + in_house + house + QStringLiteral("){1,12}");
        // After a settlement a street may go without its type, as a postal
        // line writes it: «г. Курск, Ленина, 7-3», «г. Курск, Ленина 7-3»,
        // «г. Орёл, Комсомольская, д. 12, кв. 5»; its bare house closes its
        // part, and one right after the name holds its flat or fraction.
        const QString untyped_street = QStringLiteral(R"((?=[А-ЯЁ]))") + nm + QStringLiteral("(?:") + h + nm
            + QStringLiteral(")?(?:") + some_houses + u'|' + psep + QStringLiteral(R"((?!\d{4}))") + bare
            + QStringLiteral(R"((?:(?=\h*+[)|]|\t)|)") + village_closed + u')' + houses
            // A case's number is none («Дело 2-15/2024»), nor a count («2-3 раза»).
            + QStringLiteral(R"(|\h{1,2}+(?=\d{1,4}+[а-яА-Я]?[\-/–]\d)(?!\d{1,4}+[а-яА-Я]?(?:[\-–]\d{1,4}+)?/\d{4}))")
            + bare + QStringLiteral(R"((?:(?=\h*+[)|]|\t)|)") + village_closed + u')' + houses + u')';
        const QString place = QStringLiteral("(?:") + stls + QStringLiteral("(?:") + sep + QStringLiteral("(?:")
            + onto_street + u'|' + on_street + QStringLiteral(")|") + sep + in_house + part("inverted") + u'|' + sep
            + bracketed + u'|' + some_houses_in + u'|' + sep + untyped_street + QStringLiteral(")|") + on_street + city_last + u'|' + capital_street
            + QStringLiteral("(?:") + sep + bare + QStringLiteral(")?") + some_houses + u'|' + part("inverted") + u'|'
            + home + u'|' + village_of_district + u'|' + village_houses + u')';
        // Or a neighbouring country where a citizen lives abroad, before its
        // comma: «Украина, г. Харьков, …», «Республика Беларусь, г. Минск, …»
        // (a republic's name is read as a region's); a place of birth's
        // country closing its line («г. Ереван Республики Армения») is none.
        const QString country = part("country");
        const QString country_def = QStringLiteral(
            R"((?:Российская(?&wrap)Федерация|Россия|РФ|(?=[УБКУТАГМ])(?:Украина|Беларусь|Казахстан|Кыргызстан|Киргизия|)"
            R"(Узбекистан|Таджикистан|Туркменистан|Армения|Азербайджан|Грузия|Молдова|Абхазия|Кыргызская Республика|)"
            R"(Азербайджанская Республика)(?![\w\-])(?=\h*+,)))");
        // The lead: a postcode, the country, regions; a city without its
        // kind only after one of them and a comma or a line break («РФ
        // Иванов, ул. …» holds no city).
        const QString regions = QStringLiteral("(?:") + region + sep + QStringLiteral("(?:") + postcode + sep
            + QStringLiteral(")?") + in_place + u')';
        const QString lead = QStringLiteral("(?:(?:") + opening + postcode + sep + QStringLiteral("(?:") + country + sep
            + QStringLiteral(")?|") + country + sep + QStringLiteral("(?:") + postcode + sep + QStringLiteral(")?)")
            + regions + QStringLiteral("{0,6}|") + regions + QStringLiteral(R"({1,6})(?:(?<=[,\n]|[,\n]\h))")
            + city + sep + QStringLiteral(")?");
        // A postal line of a letterhead may leave out the street's type:
        // «443001, г. Самара, Молодогвардейская, 33». It opens its line or
        // follows a comma or a colon; its bare house is no year («…, Январь 2024»).
        const QString postal_line = QStringLiteral(R"((?:(?<![^\n,:])|(?<=[\n,:]\h)))") + postcode + sep
            + QStringLiteral("(?:") + country + sep + QStringLiteral(")?") + regions + QStringLiteral("{0,6}(?:") + stls
            + u'|' + city + u')' + sep + nm + QStringLiteral("(?:") + h + nm + QStringLiteral("){0,2}") + sep
            + QStringLiteral(R"((?:(?!\d{4}))") + bare + houses + u'|' + house + houses + u')';
        // After the last house the postcode and the settlement may follow,
        // each after a comma («ул. Садовая, д. 10, кв. 3, 190000, г.
        // Санкт-Петербург»), or the settlement on the next line with its
        // postcode, as a letterhead writes it («кв. 3⏎г. Тверь, 170100»);
        // a place and date line under an address («г. Тверь, 01.02.2024») is none.
        const QString tsep = QStringLiteral(R"((?>\h{0,16}+,\h{0,16}+(?:\r?\n\h{0,16}+)?))");
        const QString line_sep = QStringLiteral(R"((?>\h{0,16}+\r?\n\h{0,16}+))");
        // A preposition is no settlement's kind written without its dot
        // («…, кв 3, с Ивановым»).
        const QString no_preposition = QStringLiteral(R"((?![сдпгх]\h))");
        // A phrase in oblique cases names its settlement last: «… по улице
        // Фруктовой в г. Нижнем Новгороде», «… в Санкт-Петербурге»; a
        // city's name of two words only after an adjective's ending.
        // A line may break anywhere in it, as in running text: «… в⏎г.
        // Твери», «в г. Старом⏎Осколе», «…, в⏎квартире 131».
        const QString in_city
            = QStringLiteral(
                  R"((?:(?<city_in_from>)(?>\h{1,4}+|\h{0,4}+\r?\n\h{0,16}+(?=в\h))(?:(?:в\h{0,4}+(?:\r?\n\h*+)?(?<=\s))?)")
            + QStringLiteral(R"((?:(?:г|гор|с|п|пос|д|дер|ст|х|хут|сл|аг|нп|пгт|рп|р\.\h?п)\.\h?(?:\r?\n\h*+)?|)")
            + QStringLiteral(R"((?:пгт|рп|нп|город[аеу]|сел[аеу]|пос[её]лк[аеу](?:\h{1,4}+городского\h{1,4}+типа)?|)")
            + QStringLiteral(R"(деревн[еи]|станиц[еы]|ст-ц[еы]|хутор[аеу]?|)")
            + QStringLiteral(R"(аул[аеу]?|слобод[аеы]|(?:рабоч|коттеджн|дачн)(?:ем|ого)\h{1,4}+пос[её]лк[аеу]))")
            + QStringLiteral(R"((?:\h{1,4}+|\h{0,4}+\r?\n\h*+)))")
            + QStringLiteral(
                R"((?:[А-ЯЁ][а-яё]{0,28}(?:ом|ем|ой|ей|ых|их|ого|его|ая|яя|ое|ее|ий|ый)\h{0,2}+(?:\r?\n\h*+)?(?<=\s)(?=[А-ЯЁ])(?![А-ЯЁ][а-яё]{1,30}+\h{1,2}+район))?)")
            // Its region in the genitive may follow it alone, as its district
            // does: «… кв. 9 в г. Королёве Московской области».
            + nm + QStringLiteral("(?:") + h + QStringLiteral("{1,2}+(?:") + part("district")
            + QStringLiteral(R"(|[А-ЯЁ][а-яё]{1,28}(?:ой|ого)(?&wrap)(?:области|обл\.|края|Республики)(?!\w)|Республики(?&wrap))") + nm
            + QStringLiteral(R"())?|в\h{1,4}+(?:Москве|Санкт-Петербурге|Севастополе)(?![\w\-]))")
            // Or a garden partnership by its quoted name: «… уч. 15 в СНТ «Ромашка»».
            + QStringLiteral(R"(|в\h{1,4}+(?:СНТСН|СНТ|ДНТСН|ДНТ|ДНП|ТСН|ГСК|КП|кп)\h{1,2}+)") + quoted
            // Or its city alone in the prepositional, an adjective perhaps
            // before it: «… кв. 41 в Томске», «в Нижнем Новгороде», «в
            // Мытищах»; kept by the caller only where the dictionary knows
            // its noun as a place («… кв. 2 в Росреестре» names none).
            + QStringLiteral(R"(|в\h{1,4}+(?:[А-ЯЁ][а-яё]{1,28}+(?<=ом|ем|ой|ей|ых|их)\h{1,2}+)?)")
            + QStringLiteral(R"((?<city_in>[А-ЯЁ][а-яё]{2,30}+(?<=[еи]|ах|ях))(?![\w\-])))?)");
        // The flat may follow that city: «в доме № 5 по улице … в г.
        // Москве, в квартире 77»; and the boxes or plots a partnership
        // after the house: «д. 60/1, ГСК «Мотор-12», бокс 148», «ул.
        // Энгельса, ГСК № 5, гараж 12».
        const QString flat_after = QStringLiteral("(?:") + sep + QStringLiteral(R"((?:в(?&wrap))?)")
            + QStringLiteral(R"((?=квартир|кв\.|комнат|ком\.))") + house + QStringLiteral(")?");
        const QString partnership_houses
            = QStringLiteral(R"((?:(?<=[»"”\d])(?:)") + sep + house + QStringLiteral("){1,3})?");
        // The regions after the settlement may begin the next line without a
        // comma: «…, с. Ивановка⏎Курский р-н, Курская обл.».
        const QString rsep = QStringLiteral("(?:") + tsep + u'|' + line_sep + u')';
        // The postcode last may keep its word after a comma: «…, кв. 15,
        // индекс 305000» (one on a line of its own is a lone postcode's).
        const QString tail = in_city + flat_after + QStringLiteral("(?:") + sep
            + QStringLiteral(R"((?:(?<=,\h|,\n)(?:почтовый\h)?[Ии]ндекс:?\h{1,2}+)?)") + postcode + QStringLiteral(")?(?:")
            + tsep + no_preposition + stl + partnership_houses + QStringLiteral("(?:") + rsep + region
            + QStringLiteral("){0,3}(?:") + tsep + postcode + QStringLiteral(")?|") + line_sep + no_preposition + stl
            + QStringLiteral("(?:") + rsep + region + QStringLiteral("){0,3}(?:") + psep + postcode
            // Or with no postcode where its line ends there, or goes on after a
            // comma with no date: «кв. 3⏎г. Курск, Курская обл.⏎Телефон …».
            + QStringLiteral(R"(|(?=\h*+(?:[;.]?\h*+(?:\r?\n|$)|,(?!\h*+(?:\r?\n\h*+)?[«"\d]))))")
            + QStringLiteral(")|")
            + tsep + region + QStringLiteral("(?:") + tsep + region + QStringLiteral("){0,2}(?:") + tsep + postcode
            + QStringLiteral(")?)?");
        const QString definitions = QStringLiteral("(?(DEFINE)")
            + define("sep",
                QStringLiteral("(?>") + h + QStringLiteral("*(?:[,;]") + h + QStringLiteral("*)?(?:\\r?\\n") + h
                    + QStringLiteral("*)?)"))
            + define("wgap", QStringLiteral(R"((?=[ \t\u00a0\r\n]))") + gap)
            // A place's name of two words, or one with hyphens, may be
            // wrapped between them onto an indented line («г. Нижний⏎
            // Новгород,», «Ростов-на-⏎Дону,»), the name's second word
            // closed by a comma.
            + define("loc",
                QStringLiteral(
                    R"([А-ЯЁ][а-яё]{1,40}(?:-(?:\h*+\r?\n\h*+(?=[А-ЯЁа-яё]{2,40}+\h*+[,;]))?)"
                    R"([А-ЯЁа-яё][а-яё]{0,40}){0,3}(?:(?: {1,2}+|\h*+\r?\n\h*+)"
                    R"((?=[А-ЯЁ][а-яё]{1,40}+(?:-[А-ЯЁа-яё][а-яё]{0,40}+){0,3}(?:\h*+[,;]|\h{1,2}+[–—-]\h))))"
                    R"([А-ЯЁ][а-яё]{1,40}(?:-[А-ЯЁа-яё][а-яё]{0,40}){0,3})?)"))
            + define("kind_gap", kind_gap) + define("wrap", QStringLiteral(R"((?>\h{1,2}+|\h{0,2}+\r?\n\h{0,16}+))"))
            + define("word", word_def) + define("lw", lower_cut_at(5)) + define("lwm", lower_cut_at(2)) + define("nm", QStringLiteral(R"([А-ЯЁ][а-яё]{1,40}+(?:-[А-ЯЁа-яё][а-яё]{0,40}+){0,3})"))
            + define("in_place", in_place_def) + define("in_house", in_house_def)
            + define("postcode", ND() + QStringLiteral(R"(\d{6})") + NDA()) + define("near", near_def)
            + define("house", house_def) + define("inverted", inverted_def) + define("bare", bare_def)
            + define("region", region_def) + define("district", district_def) + define("stl", settlement_def)
            + define("stls", settlements_def) + define("city", city_def) + define("street", street_def)
            + define("weak", weak_def) + define("village_kind", village_kind_def) + define("road", road_def_body)
            + define("houses", houses_def) + define("country", country_def) + u')';
        // A digit or a capital anywhere (a name ahead of its type word, in a
        // scan's text glued to the word before it); at a word's start «р»
        // («респ.», «р.п.», «рядом») or the first two letters of a
        // settlement, street, house or nearness word.
        const QString first = QStringLiteral(R"([\dА-ЯЁ]|(?<!\w))")
            + QStringLiteral(R"((?:р|г[.о/]|п[.гоерл]|ж[/.]|с[.етанлкпо/]|д[.еоапн]|х[.у]|а[улг.в/]|у[лч \t\u00a0]|б[-ул]|ш[.о]|)"
                             R"(н[аеп.]|м[.киу]|т[уре]|ли|к[вапо.р]|о[кгб]|в[ \t\u00a0нъбол]|з[д/]))");
        // An address after its label, or opening with its postcode, is
        // certain: its units may go without their dots (`loose`), and the
        // match begins after the label (\K).
        // A table's cell holds it after the label's cell («| Адрес | …»,
        // «Адрес⇥…»), and «по месту жительства», «по месту пребывания» lead
        // it as «по адресу» does.
        const QString label = QStringLiteral(
            R"((?<!\w)(?:[Аа]дрес[а-яё]{0,4}+(?:[ \u00a0]{1,4}+[а-яё]{1,20}+){0,4}+(?:\h{0,4}+[:|]|\t)|)"
            R"((?<=[Пп]о\h)(?:[Аа]дресу|месту\h{1,4}+(?:жительства|пребывания|регистрации|проживания|)"
            R"(нахождения))(?:\h{0,4}+:)?|)"
            R"([Мм]есто\h{1,4}+(?:жительства|нахождения|регистрации|проживания|пребывания)\h{0,4}+:))"
            R"(\h{0,16}+(?:\r?\n\h{0,16}+)?\K)");
        // Its shape alone makes it as certain where every unit goes without
        // its dot: a street's type, its name, then the house's unit and
        // number or a house with its flat, a settlement and a region perhaps
        // before them («г Курск ул Ленина д 5 кв 3», «ул Ленина 5-3»).
        const QString undotted = QStringLiteral(
            R"((?<!\w)(?=(?:[А-ЯЁ][а-яё\-]{2,30}+\h{1,2}+(?:обл|р-н|край)\.?\h{1,2}+)?)"
            R"((?:(?:г|с|п|пос|д|дер|рп|пгт)\.?\h{1,2}+[А-ЯЁ][а-яё\-]{1,30}+,?\h{1,2}+)?)"
            R"((?:ул|пр-кт|пр-т|пр|пер|ш|наб|пл|б-р|бул|мкр|туп|пр-д)\h{1,2}+[А-ЯЁ0-9][\w\-]*+)"
            R"((?:\h{1,2}+[А-ЯЁ][\w\-]*+){0,2},?\h{1,2}+(?:(?:д|дом)\h{1,2}+(?:№\h?)?\d|\d{1,4}+[а-я]?[\-/]\d)))");
        // Tried only where a label, a postcode or such a shape can begin: the
        // shape at a word's start only, as it asks, so that the letters inside
        // words are not read on to a blank at each.
        const QString certain = QStringLiteral("(?(?=[АаМм\\d]|(?<!\\w)[А-ЯЁгспдупшнбмт][\\w\\-]{0,6}\\h)(?<loose>") + label
            + QStringLiteral("|(?=") + ND() + QStringLiteral(R"(\d{6}(?!\d))|)") + undotted
            + QStringLiteral(R"()?)(?(<loose>)|(?=)") + first + QStringLiteral("))");
        return Compiled(certain + QStringLiteral("(?:(?:") + lead + QStringLiteral(")?") + place + u'|' + postal_line
                + u')' + tail + unit_gap_definition(true) + definitions,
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
        const QString no_letter = QStringLiteral(R"((?!\w))");
        const QString no_word_before = QStringLiteral(R"((?<!\w))");
        const QString sep = QStringLiteral("(?>") + h + QStringLiteral("*(?:[,;]") + h + QStringLiteral("*)?(?:\\r?\\n")
            + h + QStringLiteral("*)?)");
        const QString gap = unit_gap();
        const QString gap1 = QStringLiteral(R"((?=[ \t\x{a0}\r\n]))") + gap;
        // A name's word of at most 60 letters: tried from every capital of
        // a long run in capitals, a longer one would be read to its end each time.
        // Its two words may be wrapped onto the next line before a comma.
        const QString caps_name
            = QStringLiteral(R"([А-ЯЁ][А-ЯЁ\-]{1,59}+(?:(?: {1,2}+|-|[ \t\x{a0}]*+\r?\n[ \t\x{a0}]*+)"
                             R"((?=[А-ЯЁ][А-ЯЁ\-]{1,59}+[ \t\x{a0}]*+[,;]))[А-ЯЁ][А-ЯЁ\-]{1,59}+)?)");
        // A unit's abbreviation ends with its dot, its name may follow at
        // once («Г.КАЗАНЬ»); a unit's word has a blank or a line after it.
        // A bank's or an operator's system prints the units without their
        // dots («630099, НОВОСИБИРСКАЯ ОБЛ, Г НОВОСИБИРСК, УЛ КРАСНЫЙ
        // ПРОСПЕКТ, Д 77Б, КВ 31»): so written, an abbreviation is one only
        // where the address is certain (`loose`: after its label or a
        // postcode), a blank after it.
        const QString dot = QStringLiteral(R"((?:\.|(?(<loose>)(?=[ \t\x{a0}\r\n])|(*FAIL))))");
        const auto unit = [&](const QString& abbreviations, const QString& words) {
            return QStringLiteral("(?:(?:") + abbreviations + u')' + dot + gap + QStringLiteral("|(?:") + words + u')'
                + no_letter + gap1 + u')';
        };
        // Its words may be broken by a line between them.
        const QString municipal
            = QStringLiteral(
                  R"((?:Г\.[ \t\x{a0}]?О\.|М\.[ \t\x{a0}]?О\.|Г\.[ \t\x{a0}]?П\.|С\.[ \t\x{a0}]?П\.|М\.[ \t\x{a0}]?Р-Н|[СГ]/П|)")
            + QStringLiteral("ГОРОДСКОЙ") + gap1 + QStringLiteral("ОКРУГ|МУНИЦИПАЛЬНЫЙ") + gap1
            + QStringLiteral("(?:РАЙОН|ОКРУГ)|(?:СЕЛЬСКОЕ|ГОРОДСКОЕ)") + gap1 + QStringLiteral("ПОСЕЛЕНИЕ)");
        // A region, district or municipal unit, its type after its name or
        // before it («Г.О. ГОРОД КАЗАНЬ»); a republic's name repeated in
        // brackets after it.
        const QString region = QStringLiteral("(?&caps_region)");
        // A municipal unit's kind is no region's or district's name:
        // «МУНИЦИПАЛЬНЫЙ РАЙОН РАМЕНСКИЙ».
        const QString no_kind = QStringLiteral("(?!МУНИЦИПАЛЬН|ГОРОДСК|СЕЛЬСК|ВНУТРИГОРОДСК)");
        const QString region_def = QStringLiteral("(?:(?:") + no_kind + caps_name + gap1
            + QStringLiteral(R"((?:ОБЛ\.?|ОБЛАСТЬ|КРАЙ|КР\.|Р-Н\.?|РАЙОН|РЕСПУБЛИКА|РЕСП\.|АВТОНОМН(?:ЫЙ|АЯ)[ \t\x{a0}]+)"
                             R"((?:ОКРУГ(?:[ \t\x{a0}]{0,2}+[-–—][ \t\x{a0}]{0,2}+ЮГРА)?|ОБЛАСТЬ)|)")
            + municipal + u')' + no_letter + u'|'
            + unit(QStringLiteral(R"(ОБЛ|Р-Н|РЕСП|Г\.[ \t\x{a0}]?О\.[ \t\x{a0}]?Г|Г\.[ \t\x{a0}]?О|Г\.[ \t\x{a0}]?П|С\.[ \t\x{a0}]?П)"),
                QStringLiteral("ОБЛАСТЬ|Р-Н|РАЙОН|КРАЙ|РЕСПУБЛИКА|") + municipal)
            + QStringLiteral("(?:ГОРОД(?:-КУРОРТ|-ГЕРОЙ)?") + gap1 + QStringLiteral(R"(|Г\.[ \t\x{a0}]?)?)") + caps_name
            + QStringLiteral(
                R"(|(?<!\w[ \t\x{a0}])(?:МО|ЛО|НСО|КК|РТ|РБ|РД|РК|РМ|РМЭ|РХ|ЧР|УР|КБР|КЧР|ХМАО(?:[ \t\x{a0}]?[-–—][ \t\x{a0}]?ЮГРА)?|ЯНАО|ЕАО|ЧАО))"
                R"((?=[ \t\x{a0}]*+(?:[,;]|\r?\n|$)))")
            + QStringLiteral(R"()(?:[ \t\x{a0}]{0,3}+\()") + caps_name + QStringLiteral(R"(\))?))");
        // A city's district after the city: «Г. НИЖНИЙ НОВГОРОД, Р-Н СОВЕТСКИЙ».
        const QString district_kind = QStringLiteral("РАЙОН|ВНУТРИГОРОДСКОЙ") + gap1 + QStringLiteral("ОКРУГ");
        const QString district = QStringLiteral("(?&caps_district)");
        const QString district_def = QStringLiteral("(?:") + no_kind + caps_name + gap1 + QStringLiteral(R"((?:Р-Н\.?|)")
            + district_kind + QStringLiteral(R"()(?!\w)|)")
            + unit(QStringLiteral("Р-Н"), QStringLiteral("Р-Н|") + district_kind) + caps_name
            // Moscow's administrative okrugs by their letters: «Г. МОСКВА, ЮЗАО, …».
            + QStringLiteral(R"(|(?:ЦАО|САО|СВАО|ВАО|ЮВАО|ЮАО|ЮЗАО|ЗАО|СЗАО|ЗЕЛАО|НАО|ТАО|ТИНАО)(?![\w\-])(?![ \t\x{a0}]*+[«"]))")
            + u')';
        const QString settlement = QStringLiteral("(?&caps_stl)");
        const QString settlement_def = no_word_before + QStringLiteral("(?:")
            + unit(QStringLiteral(R"(Г|ГОР|ПОС|П|С|Д|ДЕР|ПГТ|РП|Р\.[ \t\x{a0}]?П|СТ|Х|ХУТ|СЛ|КП|АГ|НП)"),
                QStringLiteral("ГОРОД|РАБОЧИЙ[ \\t\\x{a0}]ПОС[ЕЁ]ЛОК|ПОС[ЕЁ]ЛОК[ \\t\\x{a0}]ГОРОДСКОГО[ \\t\\x{a0}]ТИПА|ПОСЕЛОК|"
                               "ПОСЁЛОК|СЕЛО|ДЕРЕВНЯ|ПГТ|РП|СТ-ЦА|СТАНИЦА|ХУТОР|АУЛ|СЛОБОДА|КП|НП"))
            // A city's first word may be cut to its letter: «Г. Н. НОВГОРОД»;
            // a kind's letter is none («П.⏎С. БОЛЬШОЕ МУРАШКИНО» after initials),
            // nor is a letter glued to a village's kind: «ДОЛГИХ С.В. ПРОЖИВАЕТ» holds initials.
            + QStringLiteral(R"((?:(?<!(?<![А-ЯЁ])[СДПХ]\.)(?![СДПГХ]\.)[А-ЯЁ]\.[ \t\x{a0}]?)?)") + caps_name
            + QStringLiteral(R"(|(?:МОСКВА|САНКТ-ПЕТЕРБУРГ|СЕВАСТОПОЛЬ)(?![\w\-])|)")
            // So may it be without its kind: «Н.НОВГОРОД», «В. НОВГОРОД».
            + QStringLiteral(R"([НВСБМ]\.[ \t\x{a0}]?[А-ЯЁ]{4,30}+(?=[ \t\x{a0}]*+,)|)")
            // A federal city's own unit, and a garden partnership.
            + QStringLiteral(R"((?:ВН\.)") + gap + QStringLiteral(R"(ТЕР\.)") + gap + QStringLiteral(R"(Г\.)") + gap
            + QStringLiteral(")?(?:МУНИЦИПАЛЬНЫЙ") + gap1 + QStringLiteral("ОКРУГ|ГОРОДСКОЙ") + gap1
            + QStringLiteral("ОКРУГ|ПОСЕЛЕНИЕ)") + gap1 + QStringLiteral(R"((?:№[ \t\x{a0}]?\d{1,3}(?!\d)|)")
            + caps_name
            + QStringLiteral(R"()|(?:ТЕР\.[ \t\x{a0}]*+(?:\r?\n[ \t\x{a0}]*+)?)?(?:СНТСН|СНТ|ДНТСН|ДНТ|ДНП|ТСН|НСТ|)")
            + QStringLiteral("СНП|ОНТ|ДПК|СПК|ГСПК|ПГСК|ГСК|ГПК|ПГК|КП)") + gap
            + QStringLiteral(R"((?:[«"“„][^«»"“”„\n]{1,60}[»"”“]|№[ \t\x{a0}]?\d{1,4}+(?!\d)|-\d{1,4}+(?![\d\-])|)") + caps_name
            + QStringLiteral(R"()|(?<=,[ \t\x{a0}])ГК[ \t\x{a0}]{0,2}+[«"“„][^«»"“”„\n]{1,60}[»"”“])")
            // Its kind written out: «САДОВОДЧЕСКОЕ НЕКОММЕРЧЕСКОЕ ТОВАРИЩЕСТВО «ЛУЧ»».
            + QStringLiteral(R"(|(?:САДОВОДЧЕСКОЕ|САДОВОЕ|ДАЧНОЕ|ОГОРОДНИЧЕСКОЕ)(?:)") + gap1
            + QStringLiteral("НЕКОММЕРЧЕСКОЕ)?") + gap1 + QStringLiteral(R"((?:ТОВАРИЩЕСТВО|ПАРТН[ЕЁ]РСТВО))") + gap
            + QStringLiteral(R"([«"“„][^«»"“”„\n]{1,60}[»"”“])")
            // A named territory of its own: «ТЕР. ПРОМЗОНА, СТР. 4».
            + QStringLiteral(R"(|ТЕР\.[ \t\x{a0}]*+)") + caps_name + u')';
        const QString street_type
            = QStringLiteral(R"((?:(?:УЛ|ПР|ПР-КТ|ПР-Т|ПРОСП|ПЕР|БУЛ|НАБ|ПЛ|Ш|МКРН|МКР|ТУП|ПР-Д|АЛ))") + dot
            + QStringLiteral(
                R"(|Б-Р|ПР-КТ|ПР-Т|ПР-Д|МКР-Н|)"
                R"((?:УЛИЦА|ПРОСПЕКТ|ПЕРЕУЛОК|БУЛЬВАР|ШОССЕ|НАБЕРЕЖНАЯ|ПЛОЩАДЬ|МИКРОРАЙОН|ПРОЕЗД|ТУПИК|АЛЛЕЯ|ТРАКТ|)"
                R"(ЛИНИЯ|КВАРТАЛ|КВ-Л))"
                R"((?!\w)))");
        // Written after the name: «КАШИРСКОЕ Ш.», «5-Й МИКРОРАЙОН».
        const QString street_post = QStringLiteral(
            R"((?:(?:УЛ|ПР-КТ|ПР-Т|ПРОСП|ПЕР|БУЛ|НАБ|ПЛ|Ш|МКРН|МКР|ТУП|ПР-Д|АЛ|ПР)\.|(?:Б-Р|ПР-КТ|ПР-Т|ПР-Д|МКР-Н|)"
            R"(УЛИЦА|ПРОСПЕКТ|ПЕРЕУЛОК|БУЛЬВАР|ШОССЕ|НАБЕРЕЖНАЯ|ПЛОЩАДЬ|МИКРОРАЙОН|ПРОЕЗД|ТУПИК|АЛЛЕЯ|ТРАКТ|ЛИНИЯ))"
            R"((?![\w\-])|)"
            // A numbered quarter only with its house after it: «7-Й КВАРТАЛ, Д. 5»,
            // never «3 КВАРТАЛ, 2023».
            R"(КВАРТАЛ(?=[ \t\x{a0}]*+,[ \t\x{a0}]*+(?:Д\.|ДОМ))))");
        const QString name_word
            = QStringLiteral(R"((?:[IVXLC]{1,6}+(?=[ \t\x{a0}])|[А-ЯЁ0-9][А-ЯЁа-яё0-9\-]{0,59}+))");
        const QString caps_word = QStringLiteral(R"([А-ЯЁ0-9][А-ЯЁ0-9\-]{0,59}+)");
        // Named after a person: «УЛ. ИМ. ГЕРОЯ АВЕРКИЕВА А. А.», a rank cut
        // short before the name («УЛ. ГЕН. БЕЛОВА», «ПР-Т АК. КОРОЛЕВА»); its
        // name may be wrapped between its words, as a house follows it.
        // Before its type the name has up to three words («40 ЛЕТ ОКТЯБРЯ УЛ.»).
        const QString street = QStringLiteral("(?&caps_street)");
        const QString street_def = no_word_before + QStringLiteral("(?:") + street_type + gap
            + QStringLiteral(R"((?:№[ \t\x{a0}]?(?=\d))?(?:[А-ЯЁ]{2,5}+\.[ \t\x{a0}]*+(?=[А-ЯЁ])){0,2}(?:[А-ЯЁ]\.[ \t\x{a0}]?){0,2}+)") + name_word
            + QStringLiteral(R"((?:(?:[ \t\x{a0}]++|[ \t\x{a0}]*+\r?\n[ \t\x{a0}]*+))") + name_word
            + QStringLiteral(
                R"(){0,3}(?:[ \t\x{a0}]++[А-ЯЁ]\.(?:[ \t\x{a0}]?[А-ЯЁ]\.)?)?|(?:[А-ЯЁ]\.[ \t\x{a0}]?){0,2}+)")
            + caps_word + QStringLiteral("(?:") + h + QStringLiteral("+") + caps_word + QStringLiteral("){0,2}") + gap1
            // A line of Vasilyevsky or Petrograd island: «10-Я ЛИНИЯ В.О.».
            + street_post + QStringLiteral(R"((?:[ \t\x{a0}]{1,4}+(?:В\.[ \t\x{a0}]?О\.|П\.[ \t\x{a0}]?С\.))?))");
        const QString house_range
            = QStringLiteral(R"((?:(?:[ \t\x{a0}]?–[ \t\x{a0}]?|[ \t\x{a0}]-[ \t\x{a0}])\d+[\wА-Яа-я/\-]*+)?)");
        const QString house_no
            = QStringLiteral(
                  R"((?:\d+[\wА-Яа-я/\-]*+(?:[ \t\x{a0}][А-ЕЖЗИК](?=[ \t\x{a0}]*+(?:[,;|)]|\r?\n|$))|[ \t\x{a0}]?[«"][А-ЯЁ][»"])?)")
            + house_range + QStringLiteral(R"(|[IVXLC]++)") + no_letter + QStringLiteral(R"(|[А-ЯЁA-Z]{1,2}-?\d{1,5}+)")
            // A house's letter alone stands apart from its unit's word: «У ДОМА № 5» holds no house «А».
            + no_letter + QStringLiteral(R"(|(?<![А-ЯЁ])[А-ЯЁA-Z])") + no_letter + u')';
        // A house part, or the house near which a place lies («У Д. 43»).
        // Defined once and called by name where it stands, as the pattern
        // would grow past what the matcher compiles.
        const QString house = QStringLiteral("(?&caps_house)");
        const QString house_def = no_word_before
            + QStringLiteral(R"((?:(?:У|ОКОЛО|ВОЗЛЕ|НАПРОТИВ|ВБЛИЗИ)(?=[ \t\x{a0}\r\n]))") + gap
            + QStringLiteral(R"((?=Д\.|ДОМ))?)")
            + QStringLiteral(
                R"((?i:д\.|дом|корп\.|корпус|к\.|стр\.|строение|кв\.|квартира|оф\.|офис|пом\.|)"
                R"(помещение|помещ\.|лит\.|литера|литер|комн\.|комната|ком\.|подъезд|этаж|эт\.|зд\.|)"
                R"(здание|вл\.|влад\.|влд\.|домовладение|соор\.|сооружение|блок|секция|)"
                R"(владение|уч\.|участок|уч-к|лин\.|линия|гаражный[ \t\x{a0}]бокс|бокс|гараж|з/у|д/в|зем\.[ \t\x{a0}]?уч\.|а/я|)"
                R"(общежитие|)"
                R"((?(<loose>)(?:Д|КОРП|К|СТР|КВ|ОФ|ПОМ|ЛИТ|КОМН|КОМ|ЭТ|ЗД|ВЛ|УЧ)(?=[ \t\x{a0}\r\n\d])|(*FAIL))))")
            // The premises' kind in brackets after its unit: «ПОМЕЩЕНИЕ (БОКС) 214».
            + QStringLiteral(R"((?:[ \t\x{a0}]{0,2}+\([А-ЯЁа-яё\-]{3,20}+\))?)")
            // The line may break after the number's sign too: «Д. №⏎19/2».
            + QStringLiteral(R"((?>[ \t\x{a0}]*+(?:\r?\n[ \t\x{a0}]*+)?(?:№[ \t\x{a0}]*+(?:\r?\n[ \t\x{a0}]*+)?)?))") + house_no
            // A list of flats or premises under one unit: «КВ. 15, 16».
            + QStringLiteral(R"((?:(?:[ \t\x{a0}]{0,2}+,|[ \t\x{a0}]{1,2}+И)[ \t\x{a0}]{1,2}+\d{1,4}+[А-Я]?(?![\w\-/]|\.\d))")
            + QStringLiteral(R"((?=[ \t\x{a0}]*+(?:[,;|]|\.(?!\d)|\r?\n|$)|\t|[ \t\x{a0}]{1,2}+И[ \t\x{a0}])){0,6})");
        const QString bare_house = ND()
            + QStringLiteral(
                R"(\d{1,4}(?:[А-ЯA-Z]|-[А-ЕЖЗИК](?!\w)|[ \t\x{a0}][А-ЕЖЗИК](?=[ \t\x{a0}]*+(?:[,;|)]|\r?\n|$))|[ \t\x{a0}]?[«"][А-ЯЁ][»"])?(?:/\d{1,4})?)")
            + QStringLiteral(
                R"((?:[-–—]\d{1,4}){0,2}(?:[ \t\x{a0}][-–—][ \t\x{a0}]\d{1,4}(?=[ \t\x{a0}]*+(?:[,;]|\.(?!\d)|\r?\n|$)))?)")
            + NDA() + no_letter;
        const QString postcode = ND() + QStringLiteral(R"(\d{6})") + NDA();
        // A postcode opening an address is no last group of a number
        // written in groups («паспорт 22 14 305871; д. Ивановка»).
        const QString opening = QStringLiteral(R"((?<!\d[ \t\x{a0}]))");
        // The postcode may stand after the country, a region or the settlement too.
        const QString then_postcode = QStringLiteral("(?:") + postcode + sep + QStringLiteral(")?");
        // Every part begins a word with a digit or a capital that a capital,
        // a digit or an abbreviation's mark follows: most capitals of a
        // text in mixed case are turned away at once. After a label a blank
        // may follow the capital, a unit written without its dot («Адрес: Г
        // САМАРА, Ш МОСКОВСКОЕ, Д 41»).
        const QString start
            = QStringLiteral(R"((?<!\w)(?=[\dА-ЯЁ](?:[\dА-ЯЁ.\-/]|(?(<loose>)[ \t\x{a0}\r\n]|(*FAIL)))))");
        // After a postcode a city may go without its kind: «630099, НОВОСИБИРСК, УЛ. …».
        const QString city_after_postcode
            = QStringLiteral(R"((?:[А-ЯЁ][А-ЯЁ\-]{2,40}+(?:[ \t\x{a0}][А-ЯЁ][А-ЯЁ\-]{2,40}+)?(?=[ \t\x{a0}]*+,|(?:[ \t\x{a0}]{1,2}+|[ \t\x{a0}]*+\r?\n[ \t\x{a0}]*+))"
                             R"((?:УЛ|УЛИЦА|ПР-КТ|ПР-Т|ПРОСПЕКТ|ПЕР|ПЕРЕУЛОК|Ш|ШОССЕ|МКР|Б-Р|БУЛЬВАР|НАБ|ПЛ|ТУПИК|ПРОЕЗД)[. \r\n])))");
        // An address after its label, in any letter case, or opening with
        // its postcode is certain; the match begins after the label (\K).
        const QString certain = QStringLiteral(
            R"((?<loose>(?=[АаМмПпЗз])(?<!\w)(?i:адрес[а-яё]{0,4}+(?:[ \t\x{a0}]{1,4}+\(?[а-яё]{1,20}+\)?){0,4}+)"
            R"([ \t\x{a0}]{0,4}+:|мест[оу][ \t\x{a0}]{1,4}+(?:жительства|нахождения|регистрации|проживания|пребывания))"
            // Or a residence's verb before its colon: «фактически проживает: Г КАЗАНЬ …».
            R"([ \t\x{a0}]{0,4}+:|(?:проживает|проживающ[а-яё]{2,3}|зарегистрирован[а-яё]{0,3}))"
            R"([ \t\x{a0}]{0,4}+:)[ \t\x{a0}]{0,16}+(?:\r?\n[ \t\x{a0}]{0,16}+)?\K|(?=\d{6}(?!\d)))"
            // A table's cell holds nothing else: «| Г ТУЛА УЛ ЛЕНИНА Д 5 |».
            R"(|(?<=\|)|(?<=\|[ \t\x{a0}]))?)");
        // After the last house the settlement, its district, the regions
        // and the postcode may follow, as the street comes first: «УЛ.
        // МИРА, Д. 5, С. ИВАНОВКА, РАМЕНСКИЙ Р-Н, МОСКОВСКАЯ ОБЛ., 140100».
        // A preposition is no settlement's kind written without its dot
        // («…, КВ 3, С ИВАНОВЫМ»).
        const QString tail = QStringLiteral("(?:") + sep + QStringLiteral(R"((?![СДПГХ][ \t\x{a0}]))") + settlement
            + QStringLiteral("(?:") + sep + district + QStringLiteral(")?)?(?:") + sep + region
            + QStringLiteral("){0,3}(?:") + sep + QStringLiteral(R"((?:(?<=,[ \t\x{a0}])ИНДЕКС:?[ \t\x{a0}]{1,2}+)?)")
            + postcode + QStringLiteral(")?");
        // The settlements before the street, each perhaps with its district
        // and postcode.
        // A federal city's okrug before its district, a village's district
        // and region before its street («С. ИВАНОВКА, КУРСКИЙ Р-Н, КУРСКАЯ ОБЛ., УЛ. …»).
        const QString settlements = QStringLiteral("(?:") + settlement + sep + QStringLiteral("(?:(?:") + district
            + u'|' + region + u')' + sep + QStringLiteral("){0,2}") + then_postcode + u')';
        // A street may hold another («МКР. ЮБИЛЕЙНЫЙ, 10-Я ЛИНИЯ»), and a
        // settlement may hold the houses with no street: «ПОСЕЛОК РОЩИНО, Д.
        // 12Б», «СНТ «ЛУЧ», УЧ. 5», a bare number only before a house's unit.
        const QString place = QStringLiteral("(?:") + settlements + QStringLiteral("{0,3}") + street
            + QStringLiteral("(?:") + sep + street + QStringLiteral(")?(?:") + sep + bare_house + QStringLiteral("(?:")
            + sep + house + QStringLiteral("){0,12}|(?:") + sep + house + QStringLiteral("){1,12})|") + settlements
            + QStringLiteral("{1,3}(?:") + bare_house + sep + house + u'|' + house + QStringLiteral(")(?:") + sep + house
            + QStringLiteral("){0,12}|") + settlements
            // A street without its type after its settlement, as in the mixed
            // case: «Г. КУРСК, ЛЕНИНА, 7-3», «Г. КУРСК, ЛЕНИНА 7-3».
            + QStringLiteral("{1,3}") + caps_name + QStringLiteral("(?:(?:") + sep + house + QStringLiteral("){1,12}|")
            // The flat after a dash of any kind, blanks around it or not: «…, 27Б–86», «…, 27 - 86».
            + QStringLiteral(R"((?:[ \t\x{a0}]*+,[ \t\x{a0}]*+(?!\d{4})(?=\d{1,4}+[А-Я]?(?:[\-/–—]\d{1,4}+){0,2}+)")
            + QStringLiteral(R"((?:[ \t\x{a0}][\-–—][ \t\x{a0}]\d{1,4}+)?)")
            + QStringLiteral(R"((?:\t|[ \t\x{a0}]*+(?:[,;|)]|\.(?!\d)|\r?\n|$)))|[ \t\x{a0}]{1,2}+)")
            // Right after the name the house holds its flat or fraction and
            // closes its part; a case's number («ДЕЛО 2-15/2024») is none.
            + QStringLiteral(R"((?!\d{1,4}+[А-Я]?(?:-\d{1,4}+)?/\d{4})(?=\d{1,4}+[А-Я]?(?:[\-/]\d{1,4}+){1,2}+)")
            + QStringLiteral(R"((?:\t|[ \t\x{a0}]*+(?:[,;|)]|\.(?!\d)|\r?\n|$)))))")
            + bare_house + QStringLiteral("(?:") + sep + house + QStringLiteral("){0,12}))");
        return Compiled(certain + start + QStringLiteral("(?:") + opening + postcode + sep + QStringLiteral("(?:")
                + city_after_postcode + sep + QStringLiteral(")?")
                + QStringLiteral(")?(?:(?:РОССИЙСКАЯ ФЕДЕРАЦИЯ|РОССИЯ|РФ)") + sep + QStringLiteral("(?:") + postcode + sep
                + QStringLiteral("(?:") + city_after_postcode + sep + QStringLiteral(")?)?)?(?:") + region + sep + then_postcode + QStringLiteral("){0,6}") + place + tail
                + unit_gap_definition(false) + QStringLiteral("(?(DEFINE)") + define("caps_house", house_def)
                + define("caps_street", street_def)
                + define("caps_region", region_def) + define("caps_district", district_def)
                + define("caps_stl", settlement_def) + u')',
            false);
    }();
    return re;
}

// Every address of address_re holds a street type (before or after the
// name) or a house part: one of these words, at or after its start.
std::vector<QString> address_word_list()
{
    return words_of(
        // Street types: the literal beginnings of every form the pattern takes.
        u"ул. улиц пр-кт пр-т просп. проспект пр. пер. переул б-р бульвар бул. ш. шоссе наб. набережн пл. "
        u"площад мкр микрорайон проезд пр-д туп. тупик аллея ал. линия тракт "
        // House parts, and the flat and house of an address written backwards.
        u"д. дом корп. корпус к. стр. строение кв. квартир оф. офис пом. помещение лит. литер комн. комнат "
        u"ком. павильон пав. бокс гараж машино-место м/м подъезд этаж эт. помещ. вл. влад. владение уч. участок зд. "
        u"здани уч-к з/у д/в з. зем. а/я абонентский влд. домовладени сооружени соор. блок секци "
        // Street types that are common nouns too.
        u"канал кан. спуск проулок въезд заезд просек квартал кв-л сквер дорога кольцо мк-н "
        // Roads that stand where a street does.
        u"МКАД ЦКАД КАД автодорог а/д трасс "
        // Street types written first with a capital, at a sentence's start.
        u"Улица Проспект Переулок Бульвар Шоссе Набережная Площадь Проезд Тупик Аллея Микрорайон Тракт "
        // And the flat or the house opening a phrase: «Квартира № 5 в доме № 7 по …».
        u"Квартир Дом");
}

const WordSet& address_words()
{
    static const WordSet words(address_word_list());
    return words;
}

// A character no address holds before the first of address_words: what
// comes there (a postcode, the country, regions, a settlement, a street name
// before its type) is letters, digits, blanks, line breaks, and the marks
// «.», «,», «;», «-», the brackets of a region's repeated name, besides those
// of a municipal unit (inside_municipal_unit).
bool ends_address_lead(char16_t c)
{
    if (c < 0x80)
        return !((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u' '
            || c == u'\t' || c == u'\r' || c == u'\n' || c == u',' || c == u'.' || c == u'-' || c == u'_' || c == u';'
            || c == u'(' || c == u')');
    return c == u'«' || c == u'»' || c == u'“' || c == u'”' || c == u'„' || c == u'№';
}

// Whether the mark at `i` that ends a lead stands inside a municipal unit:
// the slash of its short kind («с/п Ганусовское», «г/п») or of a railway
// station's («пос. ж/д ст. Высокая Гора»), or the number sign
// of its number («муниципальный округ № 7») or of a partnership's («ГСК № 5»).
bool inside_municipal_unit(const QString& text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c == u'/')
        return i >= 1 && i + 1 < text.size()
            && (text.at(i - 1) == u'с' || text.at(i - 1) == u'г' || (text.at(i - 1) == u'ж' && text.at(i + 1) == u'д'))
            && (i < 2 || !text.at(i - 2).isLetter()) && text.at(i + 1).isLetter();
    if (c != QChar(0x2116))
        return false;
    qsizetype end = i;
    while (end > 0 && end > i - 8
        && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t' || text.at(end - 1) == u'\n'
            || text.at(end - 1) == u'\r' || text.at(end - 1) == QChar(0x00A0)))
        --end;
    const QStringView before = QStringView(text).left(end);
    if (before.endsWith(u"округ") || before.endsWith(u"округа"))
        return true;
    // Or a partnership's or a cooperative's number: «ГСК № 5», «СНТ №3».
    qsizetype start = end;
    while (start > 0 && end - start < 6 && text.at(start - 1).isUpper())
        --start;
    static const QSet<QString> forms = [] {
        QSet<QString> out;
        for (const QString& w : words_of(u"СНТСН СНТ ДНТСН ДНТ ДНП ТСН НСТ СНП ОНТ ДПК СПК ГСПК ПГСК ГСК ГПК ПГК"))
            out.insert(w);
        return out;
    }();
    return (start == 0 || !text.at(start - 1).isLetterOrNumber()) && forms.contains(text.mid(start, end - start));
}

// When a closing quote stands just before `end` and closes the name of a
// garden partnership («СНТ «Ромашка-2»»), where that name's opening quote
// stands; -1 otherwise, or when it lies before `from`. `broken` is set to
// the line break inside the name, when there is one.
qsizetype partnership_name_before(const QString& text, qsizetype end, qsizetype from, qsizetype* broken)
{
    static const QString closing = QStringLiteral("»\"”“");
    static const QString opening = QStringLiteral("«\"“„");
    if (!closing.contains(text.at(end - 1)))
        return -1;
    // The name may be wrapped once between its words («КП «Сосновая⏎Горка»»).
    qsizetype wrap = -1;
    qsizetype open = end - 2;
    while (open >= from && open > end - 63 && !opening.contains(text.at(open)) && !closing.contains(text.at(open))) {
        if (text.at(open) == u'\n') {
            qsizetype next = open + 1;
            while (next < end - 1 && next - open < 16 && util::one_of(text.at(next), u" \t\u00a0"))
                ++next;
            if (wrap >= 0 || next >= end - 1 || !text.at(next).isLetter())
                return -1;
            wrap = open;
        }
        --open;
    }
    if (open < from || open <= end - 63 || !opening.contains(text.at(open)))
        return -1;
    // The partnership's word just before the name: its short form in
    // capitals or «товарищество», «партнёрство» (read without a pattern:
    // the windows are made between the scans of the whole text).
    qsizetype word_end = open;
    while (word_end > from && word_end > open - 16
        && (text.at(word_end - 1) == u' ' || text.at(word_end - 1) == u'\t' || text.at(word_end - 1) == u'\n'
            || text.at(word_end - 1) == u'\r' || text.at(word_end - 1) == QChar(0x00A0)))
        --word_end;
    if (word_end > from && text.at(word_end - 1) == u'.') // «пос. «Солнечный»»
        --word_end;
    // A number between the short form and the name: «СНТ № 3 «Энергетик»».
    if (word_end > from && text.at(word_end - 1).isDigit()) {
        qsizetype k = word_end;
        while (k > from && word_end - k < 4 && text.at(k - 1).isDigit())
            --k;
        while (k > from && (text.at(k - 1) == u' ' || text.at(k - 1) == QChar(0x00A0)))
            --k;
        if (k > from && text.at(k - 1) == QChar(0x2116)) {
            word_end = k - 1;
            while (word_end > from && (text.at(word_end - 1) == u' ' || text.at(word_end - 1) == QChar(0x00A0)))
                --word_end;
        }
    }
    qsizetype word_start = word_end;
    while (word_start > from && word_end - word_start < 40 && text.at(word_start - 1).isLetter())
        --word_start;
    const QString written = text.mid(word_start, word_end - word_start);
    const QString word = util::lower(written);
    static const QStringList short_forms
        = QStringLiteral("снтсн снт днт днп днтсн тсн нст снп онт дпк спк гск гспк пгск гпк пгк гк кп ст").split(u' ');
    static const QStringList written_small
        = QStringLiteral("снт днт днп тсн снп кп пос посёлок поселок округ округа поселение").split(u' ');
    const bool partnership = (written == util::upper(written) && short_forms.contains(word))
        || written_small.contains(written) || word.startsWith(QStringLiteral("товариществ"))
        || word.startsWith(QStringLiteral("партнерств")) || word.startsWith(QStringLiteral("партнёрств"))
        || word == QStringLiteral("недвижимости");
    if (!partnership)
        return -1;
    if (wrap >= 0 && broken)
        *broken = wrap;
    return open;
}

// Where «п. г. т.» (or «п.г.т.») that begins at `at` of the folded text
// ends, after its last dot; -1 when it does not begin there.
qsizetype spaced_kind_end(const QString& folded, qsizetype at)
{
    if (at > 0 && folded.at(at - 1).isLetter())
        return -1;
    qsizetype i = at;
    for (const QChar letter : { u'п', u'г', u'т' }) {
        if (i > at && i < folded.size() && util::one_of(folded.at(i), u" \u00a0"))
            ++i;
        if (i + 1 >= folded.size() || folded.at(i) != letter || folded.at(i + 1) != u'.')
            return -1;
        i += 2;
    }
    return i;
}

// Where a village's kind stands before its name and a house's bare number
// after a comma («с. Ивановка, 12», «нп Лесной, 5»),
// an address that holds none of address_words: read back from each short
// run of digits after a comma over the name's two words at most.
std::vector<qsizetype> village_kinds_before_numbers(const QString& text, const Folded& folded, bool ascii)
{
    static const QSet<QString> kinds = [] {
        QSet<QString> out;
        for (const QString& w : words_of(u"пос п с д дер ст х хут сл пгт рп кп дп нп аг р.п н.п посёлок поселок село "
                                         u"деревня станица ст-ца хутор аул слобода"))
            out.insert(w);
        return out;
    }();
    // A city's kind holds a street without its type before the number
    // («г. Курск, Ленина, 7-3»), never a bare house of its own.
    static const QSet<QString> city_kinds = [] {
        QSet<QString> out;
        for (const QString& w : words_of(u"г гор город"))
            out.insert(w);
        return out;
    }();
    static const QSet<QString> federal = [] {
        QSet<QString> out;
        for (const QString& w : words_of(u"Москва Санкт-Петербург Севастополь"))
            out.insert(w);
        return out;
    }();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == QChar(0xa0) || c == u'\n' || c == u'\r'; };
    const auto in_word = [](QChar c) { return c.isLetter() || c == u'-'; };
    std::vector<qsizetype> out;
    for (const auto& [at, length] : folded.runs_of_digits(ascii)) {
        if (length > 3)
            continue;
        qsizetype i = at;
        while (i > 0 && at - i < 8 && blank(text.at(i - 1)))
            --i;
        // After a comma, or a name right before a house with its flat or
        // fraction («Ленина 7-3»): then the name is a street's.
        const qsizetype after = at + length;
        const bool joined = i < at && after + 1 < text.size()
            && (text.at(after) == u'-' || text.at(after) == u'/') && text.at(after + 1).isDigit();
        if (i == 0 || (text.at(i - 1) != u',' && !joined))
            continue;
        if (text.at(i - 1) == u',')
            --i;
        // The street's name read past before the settlement's, once.
        bool street = joined;
        bool street_read = false;
        for (int words = 0; words < 4; ++words) {
            if (!street_read && words > 0 && i > 1 && text.at(i - 1) == u',') {
                qsizetype c = i - 1;
                while (c > 0 && i - c < 8 && blank(text.at(c - 1)))
                    --c;
                i = c;
                street = street_read = true;
            }
            // A name's word with its capital, or a quoted name.
            qsizetype w = i;
            if (w > 0 && (text.at(w - 1) == u'»' || text.at(w - 1) == u'"')) {
                --w;
                while (w > 0 && i - w < 40 && text.at(w - 1) != u'«' && text.at(w - 1) != u'"'
                    && text.at(w - 1) != u'\n')
                    --w;
                if (w == 0 || (text.at(w - 1) != u'«' && text.at(w - 1) != u'"'))
                    break;
                --w;
            } else {
                while (w > 0 && i - w < 40 && in_word(text.at(w - 1)))
                    --w;
                if (w == i || !text.at(w).isUpper())
                    break;
            }
            // A federal city goes without its kind: «Москва, Тверская, 7-3».
            if (street && federal.contains(QStringView(text).mid(w, i - w).toString())) {
                out.push_back(w);
                break;
            }
            qsizetype k = w;
            while (k > 0 && w - k < 2 && blank(text.at(k - 1)))
                --k;
            // The kind's word, its dot perhaps at once before the name.
            qsizetype e = k;
            if (e > 0 && text.at(e - 1) == u'.')
                --e;
            qsizetype b = e;
            // «р.п», «н.п»: a dot inside the kind, never two in a row.
            while (b > 0 && e - b < 10
                && (in_word(text.at(b - 1)) || (text.at(b - 1) == u'.' && b >= 2 && text.at(b - 2) != u'.')))
                --b;
            if (b < e && (b == 0 || !text.at(b - 1).isLetterOrNumber())
                && (kinds.contains(text.mid(b, e - b)) || (street && city_kinds.contains(text.mid(b, e - b))))) {
                out.push_back(b);
                break;
            }
            // «п. г. т.», its letters parted by blanks or not.
            qsizetype spaced = e < k ? std::max<qsizetype>(0, e - 7) : k;
            while (spaced + 5 <= e && spaced_kind_end(folded.folded, spaced) != k)
                ++spaced;
            if (spaced + 5 <= e) {
                out.push_back(spaced);
                break;
            }
            if (k == w && !(k > 1 && text.at(k - 1) == u',' && !street_read))
                break;
            i = k;
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Where an address of address_re may begin: at most kLead characters before
// one of address_words (or a village's kind before a bare house) and after
// the last character that ends a lead; on a long text most letters are neither.
// `breaks` gets the line breaks inside the quoted names of the leads.
Windows address_windows(const Folded& folded, bool ascii, std::vector<qsizetype>& breaks)
{
    const QString& text = folded.text;
    // Longer than any real lead: six regions, a settlement and the blanks of a page layout.
    constexpr qsizetype kLead = 500;
    Windows out;
    // The word before and where its lead began: read back to it, the lead
    // of the next word goes on as that one's did, so no stretch is read twice.
    qsizetype last_word = -1;
    qsizetype last_first = 0;
    // An address whose units all go without their dots, known by its shape
    // (address_re), holds none of address_words: read back from its street's
    // type, at a word's start. And the labels further down. The three sets
    // are found in the one reading of the text as written.
    std::vector<qsizetype> words = folded.written_starts_of(kAddressWords);
    std::vector<qsizetype> undotted;
    for (const qsizetype at : folded.written_starts_of(kUndottedStreets))
        if (at == 0 || !text.at(at - 1).isLetter())
            undotted.push_back(at);
    const std::vector<qsizetype>& label_starts = folded.written_starts_of(kAddressLabels);
    if (const std::vector<qsizetype> villages = village_kinds_before_numbers(text, folded, ascii); !villages.empty()) {
        std::vector<qsizetype> all;
        all.reserve(words.size() + villages.size());
        std::merge(words.begin(), words.end(), villages.begin(), villages.end(), std::back_inserter(all));
        all.erase(std::unique(all.begin(), all.end()), all.end());
        words = std::move(all);
    }
    if (!undotted.empty()) {
        std::vector<qsizetype> all;
        all.reserve(words.size() + undotted.size());
        std::merge(words.begin(), words.end(), undotted.begin(), undotted.end(), std::back_inserter(all));
        all.erase(std::unique(all.begin(), all.end()), all.end());
        words = std::move(all);
    }
    for (const qsizetype word : words) {
        qsizetype first = word;
        for (const qsizetype from = std::max<qsizetype>(0, word - kLead); first > from;) {
            if (first == last_word) {
                first = std::max(last_first, from);
                break;
            }
            if (!ends_address_lead(text.at(first - 1).unicode()) || inside_municipal_unit(text, first - 1)) {
                --first;
                continue;
            }
            // The quoted name of a garden partnership is part of the lead.
            qsizetype broken = -1;
            const qsizetype opened = partnership_name_before(text, first, from, &broken);
            if (opened < 0)
                break;
            if (broken >= 0)
                breaks.push_back(broken);
            first = opened;
        }
        out.emplace_back(first, word);
        last_word = word;
        last_first = first;
    }
    // A letterhead's postal line may hold no such word («443001, г. Самара,
    // Молодогвардейская, 33»): it begins at its postcode, and a letter
    // follows the postcode after its comma and blanks.
    Windows postcodes;
    for (const auto& [at, length] : folded.runs_of_digits(ascii)) {
        if (length != 6)
            continue;
        qsizetype next = at + length;
        while (next < text.size() && next < at + length + 8
            && (text.at(next) == u',' || text.at(next) == u' ' || text.at(next) == u'\t' || text.at(next) == u'\r'
                || text.at(next) == u'\n' || text.at(next) == QChar(0x00A0)))
            ++next;
        if (next < text.size() && text.at(next).isLetter())
            postcodes.emplace_back(at, at);
    }
    // An address after its label may hold no such word either, its units
    // written without their dots («по адресу: ул Ленина, д 5»): it is tried
    // from the label's first letter.
    Windows labels;
    for (const qsizetype at : label_starts)
        if (at == 0 || !text.at(at - 1).isLetterOrNumber())
            labels.emplace_back(at, at);
    const auto by_first = [](const auto& a, const auto& b) { return a.first < b.first; };
    Windows points;
    points.reserve(postcodes.size() + labels.size());
    std::merge(postcodes.begin(), postcodes.end(), labels.begin(), labels.end(), std::back_inserter(points), by_first);
    Windows all;
    all.reserve(out.size() + points.size());
    std::merge(out.begin(), out.end(), points.begin(), points.end(), std::back_inserter(all), by_first);
    return all;
}

// Only a text with a street type in capitals can hold such an address; a
// highway's type is its one letter, with its dot or, after a label, a blank.
// Or one with a settlement in capitals holding its houses with no street: a
// federal city, or a settlement's kind with its name in capitals right after
// it («ПОСЕЛОК РОЩИНО», «С. ИВАНОВКА», «СНТ «ЛУЧ»»). A kind's letter is as
// often an initial («Д.А. Петров (ИНН …)»): a text of initials and no
// settlement's name does not run the whole pattern over it. The words of
// every kind are found in the one reading of the text as written.
bool may_hold_caps_address(const Folded& folded)
{
    const QString& text = folded.text;
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == QChar(0xa0); };
    const auto capital = [](QChar c) { return (c >= u'А' && c <= u'Я') || c == u'Ё'; };
    // Whether a name of three capitals at least opens at `i`, past two
    // blanks (or a line's break) and a quote at most.
    const auto name_at = [&](qsizetype i) {
        for (int k = 0; k < 2 && i < text.size() && (blank(text.at(i)) || text.at(i) == u'\n'); ++k)
            ++i;
        if (i < text.size() && (text.at(i) == u'«' || text.at(i) == u'"'))
            ++i;
        int run = 0;
        while (i < text.size() && run < 3 && capital(text.at(i)))
            ++i, ++run;
        return run == 3;
    };
    if (!folded.written_starts_of(kCapsStreetWords).empty())
        return true;
    // The kinds by their length: the name follows so far past a kind's start.
    for (std::size_t length = 1; length < kCapsKindLengths; ++length)
        for (const qsizetype at : folded.written_starts_of(static_cast<WrittenWords>(kCapsKinds + length)))
            if (name_at(at + static_cast<qsizetype>(length)))
                return true;
    return false;
}

// A postal address abroad in Latin letters in the slot after the words that
// announce an address («проживающий по адресу: Lindenweg 12, 04109
// Leipzig», «Адрес в стране гражданства: Toshkent sh., …», a form's
// label and a run of blanks for its colon): words of Latin
// letters and digits, joined by blanks or commas (a line broken after a
// comma before a postcode), up to the first Cyrillic word or other mark; it holds a digit and a word of Latin letters (checked
// by the caller).
const Compiled& foreign_address_re()
{
    static const Compiled re = [] {
        // A floor's ordinal sign inside its word too («3º B»).
        const QString word = QStringLiteral(
            R"([A-Za-z0-9\x{c0}-\x{24f}][A-Za-z0-9\x{aa}\x{ba}\x{c0}-\x{24f}'’./\-]*+)");
        return Compiled(
            led(QStringLiteral("[пПаАмМaAзЗ]"),
                QStringLiteral(
                    // A form's label in English before its colon: «ADDRESS:»; a
                    // site's, a mail's or a network's address is none.
                    R"((?<!\w)(?:(?<!mail[ \t\-]|web[ \t]|ip[ \t])address(?=[ \t\x{a0}]{0,2}+:)|адрес\w{0,4}+(?:[ \t\x{a0}]{1,4}+[а-яё]{1,20}+){1,6}+)"
                    R"((?:[ \t\x{a0}]{0,4}+:|[ \t\x{a0}]{2,16}+(?=[A-Za-z0-9]))|)"
                    R"(по\s+адресу|адрес\w*+(?:\s+(?:места\s+)?(?:проживания|регистрации|)"
                    R"(жительства|нахождения))?|мест\w*\s+(?:жительства|нахождения|регистрации|проживания)|)"
                    // A residence abroad after «в»: «постоянно проживающий в 12 RUE …».
                    R"(прожива\w{0,6}+[ \t\x{a0}]{1,2}+в(?=[ \t\x{a0}])|)"
                    // Or before its colon: «проживающий: Bishkek, Chui ave. 120».
                    R"((?:прожива|зарегистрирова)\w{0,8}+(?=[ \t\x{a0}]{0,4}+:)))"
                    // A bilingual form's label gives its English words after a
                    // slash or in brackets («Место жительства / Residence:»);
                    // after its colon the value may begin on the next line.
                    R"((?:[ \t\x{a0}]{0,2}+(?:/[ \t\x{a0}]{0,2}+[A-Za-z]{2,16}+(?:[ \t\x{a0}][A-Za-z]{2,16}+){0,2}+|)"
                    R"(\([A-Za-z]{2,16}+(?:[ \t\x{a0}][A-Za-z]{2,16}+){0,2}+\))(?=[ \t\x{a0}]{0,2}+:))?)"
                    R"((?>[ \t\x{a0}]*+:?)(?:(?<=:)[ \t\x{a0}]*+\r?\n[ \t\x{a0}]{0,8}+|[ \t\x{a0}]*+)(?P<v>)")
                    // A line may break after a comma before the postcode
                    // («Savanorių pr. 12-3,⏎LT-50185 Kaunas») or a city or a country in
                    // capitals or a flat's word («KOMITAS AVE. 5, APT. 2,⏎YEREVAN,⏎REPUBLIC OF ARMENIA»),
                    // in capitals indeed: «Leipzig,⏎Tel 49 341 …» ends there.
                    // A British or an American home may break its line before
                    // its flat's word after a comma («18 Queen Road,⏎Apt. 7C, …»)
                    // or before a British postcode with none («Leeds⏎LS2 7DJ»).
                    + word + QStringLiteral(R"((?:(?:[ \t\x{a0}]++|[ \t\x{a0}]*+\r?\n[ \t\x{a0}]{0,8}+(?=(?-i:[A-Z]{1,2}\d[A-Z\d]?[ \t\x{a0}]\d[A-Z]{2})(?![\w\-]))|)"
                                            R"(,[ \t\x{a0}]*+(?:\r?\n[ \t\x{a0}]{0,8}+(?=[A-Z]{0,3}-?\d|(?:apt|flat|suite|unit|apartment)\.?[ \t\x{a0}]{0,2}+\d|)"
                                            R"((?-i:(?:REPUBLIC[ \t\x{a0}]OF[ \t\x{a0}])?[A-Z]{2,}+)\.?(?:[ \t\x{a0}]?[,\d]|[ \t\x{a0}]*+(?:\r?\n|$))))?))") + word
                    + QStringLiteral("){1,12}+)")),
            true, Regex::StartLimit);
    }();
    return re;
}

// The shapes of an address abroad that words of their own gate, in the
// order of foreign_address_word_groups.
enum ForeignShape { kLatinUnits, kLatinTypes, kKazakhTypes, kLatinStreetTypes };

// A home abroad: the country named in Russian (or in English), then its
// address in Latin letters as the country writes it, the postcode, the city and the street
// in either order, its parts by commas, perhaps over a line's break into an
// indented column («Германия, 33602 Bielefeld,⏎   Herforder Str. 14»,
// «Франция, 75011 Paris, rue Oberkampf 12»). It holds a digit and a word of
// Latin letters; the first Cyrillic word or other mark ends it.
void add_homes_abroad(const QString& text, const Folded& folded, std::vector<Span>& out)
{
    // The country's name as written, its capital first, opening a word.
    std::vector<qsizetype> starts, closing_starts;
    static const QSet<QString> closing_only = [] {
        const std::vector<QString> w = closing_country_words();
        return QSet<QString>(w.begin(), w.end());
    }();
    const auto word_at = [&](qsizetype at) {
        qsizetype end = at;
        while (end < text.size() && end - at < 24 && text.at(end).isLetter())
            ++end;
        return end;
    };
    // A closing word found only as the start of a longer word («Ukrposhta»)
    // names no country.
    static const std::vector<QString> opening = [] {
        std::vector<QString> w = country_words();
        std::erase_if(w, [](const QString& c) { return closing_only.contains(c); });
        return w;
    }();
    for (const qsizetype at : folded.starts_of(start_words(), country_group()))
        if (text.at(at).isUpper() && (at == 0 || !text.at(at - 1).isLetter())) {
            const QString word = folded.folded.mid(at, word_at(at) - at);
            if (closing_only.contains(word))
                closing_starts.push_back(at);
            else if (std::any_of(opening.begin(), opening.end(), [&word](const QString& c) { return word.startsWith(c); }))
                starts.push_back(at);
        }
    if (starts.empty() && closing_starts.empty())
        return;
    static const Regex abroad(
        QStringLiteral(R"((?<![\w\-])\w++,[ \t\x{a0}]{0,4}+(?:\r?\n[ \t\x{a0}]{0,80}+)?)"
                       R"([A-Za-z0-9\x{c0}-\x{24f}][A-Za-z0-9\x{c0}-\x{24f}'’./\-]*+)"
                       R"((?:(?:[ \t\x{a0}]++|,[ \t\x{a0}]*+(?:\r?\n[ \t\x{a0}]{0,80}+)?))"
                       R"([A-Za-z0-9\x{c0}-\x{24f}][A-Za-z0-9\x{c0}-\x{24f}'’./\-]*+){1,12}+)"),
        Regex::StartLimit);
    static const Regex latin_word(QStringLiteral("[A-Za-z\\x{c0}-\\x{24f}]{2}"));
    static const Regex digit(QStringLiteral("\\d"));
    for (const auto& m : matches_at(text, abroad, starts)) {
        qsizetype e = m.end();
        while (e > m.start() && (text.at(e - 1) == u'.' || text.at(e - 1) == u','))
            --e;
        // Two parts at least of Latin words, one with its number: a city
        // with a year after it («Турция, Antalya, 2019») is none.
        const QString val = text.mid(m.start(), e - m.start());
        int latin = 0;
        bool number = false;
        for (const QString& piece : val.split(u',').mid(1))
            if (latin_word.contains(piece)) {
                ++latin;
                number = number || digit.contains(piece);
            }
        if (latin >= 2 && number)
            out.push_back(Span { m.start(), e, ADDRESS, val, QStringLiteral("regex:addr") });
    }
    // The same home spelt in Russian letters, its parts as the country
    // writes them: the postcode before the city, a street without a type of
    // ours or with the country's own («виа Кавур»), then the house's number
    // («Германия, 10115 Берлин, Инвалиденштрассе, 5», «Италия, Рим, виа
    // Кавур, д. 21, кв. 3»), the postcode perhaps with its own comma and the
    // house on the next line («Германия, 53111, г. Бонн, Рингштрассе,⏎д.
    // 9»); a number before a word in small letters is a count («Берлин,
    // Александерплац, 7 человек»).
    static const Regex spelt(
        QStringLiteral(R"((?<![\w\-])\w++,[ \t\x{a0}]{1,2}+(?:\d{4,5}+,?[ \t\x{a0}]{1,2}+)?(?:г\.[ \t\x{a0}]?)?)"
                       R"([А-ЯЁ][а-яё\-]{1,30}+(?:[ \t\x{a0}][А-ЯЁ][а-яё\-]{1,30}+)?,[ \t\x{a0}]{1,2}+)"
                       R"((?:[а-яё]{2,6}+\.?[ \t\x{a0}])?[А-ЯЁ0-9][А-ЯЁа-яё0-9\-]{1,40}+(?:[ \t\x{a0}][А-ЯЁ][а-яё\-]{1,30}+){0,2})"
                       R"(,(?:[ \t\x{a0}]{1,2}+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,16}+))"
                       R"((?:д\.[ \t\x{a0}]?|дом[ \t\x{a0}])?\d{1,4}+[а-яА-Я]?(?:[/\-]\d{1,4}+)?(?![\w\-/]))"
                       R"((?![ \t\x{a0}]++[а-яё]))"
                       R"((?:,[ \t\x{a0}]{1,2}+(?:кв\.|квартира)[ \t\x{a0}]?\d{1,4}+(?![\w\-]))?)"),
        Regex::StartLimit);
    for (const auto& m : matches_at(text, spelt, starts))
        out.push_back(Span { m.start(), m.end(), ADDRESS, m.group(), QStringLiteral("regex:addr") });
    // Or the country in Latin letters closes it, after a comma, as a
    // customs declaration or a letter from abroad gives it with no label:
    // «53 RUE DES ECOLES, 75015 PARIS, FRANCE», «880 OAK STREET, APT 24,
    // AUSTIN, TX 78701, USA». Read back from the country over Latin words in
    // a fixed window; it holds a postcode beside its city and another
    // number (its house's).
    static const Regex before_country(
        // It opens after a comma, a colon, a bracket or a table's bar, or at
        // a line's start, on a capital, a digit or a street's type in small
        // letters («ul. Zielona 17/4, 62-800 Kalisz, Poland»).
        QStringLiteral(R"((?:(?<=[,:(|\n])|(?<=[,:(|][ \t\x{a0}])|(?<=[,:(|][ \t\x{a0}]{2})))"
                       R"((?:[A-Z0-9\x{c0}-\x{24f}]|(?:ul|al|pl|os|bul|str|ave|rue|via|calle)[. \t\x{a0}]))"
                       R"([A-Za-z0-9\x{c0}-\x{24f}'’./\-]*+)"
                       // A line may break between any two of its words («CO⏎80202, USA»).
                       R"((?:(?:[ \t\x{a0}]++(?:\r?\n[ \t\x{a0}]{0,16}+)?|\r?\n[ \t\x{a0}]{0,16}+|)"
                       R"(,[ \t\x{a0}]*+(?:\r?\n[ \t\x{a0}]{0,16}+)?))"
                       R"([A-Za-z0-9\x{c0}-\x{24f}][A-Za-z0-9\x{c0}-\x{24f}'’./\-]*+){1,12}+)"
                       R"(,[ \t\x{a0}]{0,2}+(?:\r?\n[ \t\x{a0}]{0,16}+)?$)"));
    // The postcode stands beside its city or state, a blank between: «75015 PARIS», «TX 78701».
    static const Regex postcode(QStringLiteral(
        R"((?<![\w\-])(?:\d{4,6}+|\d{2}-\d{3})(?![\w\-])(?=[ \t\x{a0}\n][A-Za-z])|(?<=[A-Za-z][ \t\x{a0}\n])(?:\d{4,6}+|\d{2}-\d{3})(?![\w\-]))"));
    constexpr qsizetype kBack = 120; // longer than a street, a flat, a postcode and a city
    std::vector<qsizetype> closing;
    std::merge(starts.begin(), starts.end(), closing_starts.begin(), closing_starts.end(), std::back_inserter(closing));
    for (const qsizetype at : closing) {
        if (text.at(at) > u'Z' || at < 8)
            continue;
        // Its comma before it, the line perhaps broken after it.
        qsizetype comma = at;
        while (comma > 0 && at - comma < 20 && text.at(comma - 1).isSpace())
            --comma;
        if (comma == at || comma == 0 || text.at(comma - 1) != u',')
            continue;
        const qsizetype end = word_at(at);
        const qsizetype from = std::max<qsizetype>(0, at - kBack);
        const QString window = text.mid(from, at - from);
        const auto m = before_country.search(window);
        if (!m)
            continue;
        const QString val = m->group();
        int numbers = 0;
        for (qsizetype i = 0; i < val.size(); ++i)
            numbers += val.at(i).isDigit() && (i == 0 || !val.at(i - 1).isDigit());
        // A neighbour state's address often has no postcode: there its street
        // by its type and a number do («Komitas Ave. 79, Yerevan, Armenia»).
        static const Regex street_type(QStringLiteral(
            R"((?<![A-Za-z])(?i:(?:st|ave|blvd|str|ul|pr|prosp|mkr)\.|street|avenue|boulevard)(?![A-Za-z]))"));
        static const QStringList neighbours = QStringLiteral("armenia georgia azerbaijan kazakhstan kyrgyzstan "
                                                             "uzbekistan tajikistan turkmenistan moldova belarus ukraine")
                                                  .split(u' ');
        const QString country = folded.folded.mid(at, end - at);
        const bool neighbour = numbers >= 1 && neighbours.contains(country) && street_type.contains(val);
        if (!latin_word.contains(val) || (!neighbour && (numbers < 2 || !postcode.contains(val))))
            continue;
        out.push_back(Span { from + m->start(), end, ADDRESS, text.mid(from + m->start(), end - from - m->start()),
            QStringLiteral("regex:addr") });
    }
}

// A telegram's address after its word, in capitals with no commas, as the
// telegraph writes it, abroad too: the settlement's and district's words,
// the street's type and name, the house, the flat perhaps on the next line
// («АДРЕС ТАШКЕНТ МИРЗО УЛУГБЕКСКИЙ Р-Н УЛ БУЮК ИПАК ЙУЛИ 154⏎КВ 23»); only
// in a text that writes «ТЧК» for its stops.
void add_telegram_addresses(const QString& text, const Folded& folded, std::vector<Span>& out)
{
    const std::vector<qsizetype>& stops = folded.places_of(place(u"тчк"));
    if (stops.empty())
        return;
    static const Regex re(
        QStringLiteral(R"(\GАДРЕС[ \t\x{a0}]{1,3}+(?P<v>(?:[А-ЯЁ][А-ЯЁ\-]{1,30}+[ \t\x{a0}]{1,3}+){0,5}?)"
                       R"((?:УЛ|ПР-Т|ПР-КТ|ПРОСП|ПЕР|Б-Р|Ш|ПЛ|НАБ|МКР|ПР-Д)[ \t\x{a0}]{1,3}+)"
                       R"((?:[А-ЯЁ0-9][А-ЯЁ0-9\-]{0,30}+[ \t\x{a0}]{1,3}+){1,4}?(?:Д[ \t\x{a0}])?\d{1,4}+[А-ЯЁ]?(?:/\d{1,4}+)?)"
                       R"((?:[ \t\x{a0}]{0,3}+(?:\r?\n[ \t\x{a0}]{0,16}+)?(?:КВ|КОРП|СТР)[ \t\x{a0}]{1,3}+\d{1,4}+){0,2}))"
                       R"((?![\wА-Яа-яЁё\-]))"));
    for (qsizetype at = text.indexOf(u"АДРЕС"); at >= 0; at = text.indexOf(u"АДРЕС", at + 5)) {
        if (at > 0 && text.at(at - 1).isLetter())
            continue;
        if (const auto m = re.match_at(text, at))
            out.push_back(Span { m->start(QStringLiteral("v")), m->end(QStringLiteral("v")), ADDRESS,
                m->group(QStringLiteral("v")), QStringLiteral("regex:addr") });
    }
}

void add_foreign_addresses(const QString& text, const Folded& folded, bool ascii, std::vector<Span>& out)
{
    // A European address in its own shape, with no label: the street's
    // words in Latin letters, the last of them its type, the house's number,
    // a comma, a postcode of four or five digits and the city («Berliner
    // Str. 41, 10713 Berlin»).
    // Or the city first, its street after a comma, either perhaps on the
    // next line («33602 Bielefeld, Herforder Str. 14»).
    static const QString street = QStringLiteral(
        R"([A-ZÄÖÜ][A-Za-zÄÖÜäöüßéè\-.]{1,40}+(?:[ \t\x{a0}][A-Za-zÄÖÜäöüßéè][A-Za-zÄÖÜäöüßéè\-.]{0,30}+){0,3})"
        R"((?<=str\.|Str\.|straße|Straße|strasse|Strasse|weg|Weg|platz|Platz|allee|Allee|gasse|Gasse|ring|Ring|damm|Damm|)"
        R"(ufer|Ufer|Street|St\.|Road|Rd\.|Avenue|Ave\.|Lane))"
        R"([ \t\x{a0}]\d{1,4}+[a-zA-Z]?(?:[/\-]\d{1,4}+)?)"
        // The flat after the house: «Kölnstraße 214, Whg. 7».
        R"((?:,[ \t\x{a0}]{0,2}+(?:Whg\.|Wohnung|Apt\.|apt\.|App\.|Top|flat)[ \t\x{a0}]?\d{1,4}+[a-zA-Z]?(?![\w\-/]))?)");
    // The city may keep its area in brackets: «79868 Feldberg (Schwarzwald)».
    static const QString city = QStringLiteral(
        R"(\d{4,5}+[ \t\x{a0}][A-ZÄÖÜ][A-Za-zäöüß\-]{1,30}+(?:[ \t\x{a0}]\([A-ZÄÖÜ][A-Za-zäöüß\-]{1,30}+\))?)");
    // The country closing it: «…, 53111 Bonn, Deutschland».
    static const QString country = QStringLiteral(
        R"((?:,[ \t\x{a0}]{0,2}+(?:Deutschland|Germany|Österreich|Austria|Schweiz|Switzerland|Nederland|Netherlands|)"
        R"(Belgique|België|Belgium|France|Italia|Italy|España|Spain|Polska|Poland|Česko|Czechia)(?![\w\-]))?)");
    static const Regex european(QStringLiteral(R"((?<![\w\-.])(?:)") + street
        + QStringLiteral(R"(,[ \t\x{a0}]{0,2}+(?:\r?\n[ \t\x{a0}]{0,80}+)?)") + city + country + u'|' + city
        + QStringLiteral(R"(,[ \t\x{a0}]{0,2}+(?:\r?\n[ \t\x{a0}]{0,80}+)?)") + street + QStringLiteral(R"()(?!\w))"));
    // Its postcode of four or five digits stands before a blank and the
    // city's Latin capital: a text with none is not read by the pattern.
    const auto postcode_before_city = [&] {
        for (const auto& [at, length] : folded.runs_of_digits(ascii)) {
            const qsizetype e = at + length;
            if (length >= 4 && (length <= 5 || !ascii) && e + 1 < text.size()
                && (text.at(e) == u' ' || text.at(e) == u'\t' || text.at(e) == QChar(0x00A0))
                && ((text.at(e + 1) >= u'A' && text.at(e + 1) <= u'Z') || util::one_of(text.at(e + 1), u"ÄÖÜ")))
                return true;
        }
        return false;
    };
    if (postcode_before_city())
        for (const auto& m : european.find_all(text))
            out.push_back(Span { m.start(), m.end(), ADDRESS, m.group(), QStringLiteral("regex:addr") });
    // An address of Kazakhstan or another country of the former Union in
    // Latin letters, its parts by commas, with no label: the country, the
    // region and the city, then a street or a microdistrict by its type
    // and the house's number, perhaps with no comma before it, the flat and
    // the postcode («Kazakhstan, Pavlodar Region, Ekibastuz, Mashkhur Zhusup
    // St., 92, apt. 38, 141208», «Pavlodar obl., Ekibastuz, 6 mkr., 12-44»,
    // «Kokshetau, Samal microdistrict 17-98»).
    static const Regex transliterated(QStringLiteral(
        R"((?<![\w\-.])(?=[A-Z]|\d{1,3}[ \t\x{a0}](?:mkr|microdistrict))(?:[A-Z][a-z]{1,30}+(?:[ \t\x{a0}][A-Z][a-z]{1,30}+){0,2})"
        R"((?:[ \t\x{a0}](?:Region|region|obl\.|oblast|District|district))?,[ \t\x{a0}]{1,2}+){0,4})"
        R"((?:[A-Z][a-z]{1,30}+[ \t\x{a0}]|\d{1,3}[ \t\x{a0}]){1,3}(?:St\.|Street|Ave\.|Avenue|Blvd\.|ul\.|pr\.|mkr\.|)"
        R"(microdistrict)(?:,[ \t\x{a0}]{1,2}+|[ \t\x{a0}])\d{1,4}+[A-Za-z]?(?:[\-/]\d{1,4}+){0,2}(?![\w\-/]))"
        R"((?:,[ \t\x{a0}]{1,2}+(?:apt\.|kv\.|flat|office)[ \t\x{a0}]?\d{1,4}+(?!\w))?(?:,[ \t\x{a0}]{1,2}+\d{6}(?!\d))?)"));
    // The same in the country's own language: «Павлодар облысы, Екібастұз
    // қаласы, Мәшһүр Жүсіп көшесі, 92 үй, 38 пәтер».
    static const Regex kazakh(QStringLiteral(
        R"((?<!\w)(?:[А-ЯЁӘҒҚҢӨҰҮҺІ][а-яёәғқңөұүһі]{1,30}+[ \t\x{a0}](?:облысы|ауданы|қаласы|ауылы|кенті),)"
        R"([ \t\x{a0}]{1,2}+){0,3}(?:[А-ЯЁӘҒҚҢӨҰҮҺІ0-9][а-яёәғқңөұүһі0-9\-]{0,30}+[ \t\x{a0}]){1,3}(?:көшесі|даңғылы|)"
        R"(шағын[ \t\x{a0}]ауданы),[ \t\x{a0}]{1,2}+\d{1,4}+[а-яА-Я]?(?:[ \t\x{a0}]үй)?(?:,[ \t\x{a0}]{1,2}+\d{1,4}+)"
        R"([ \t\x{a0}]пәтер)?(?!\w))"));
    // A home abroad in Latin letters whose street goes without its type:
    // places by commas, perhaps over a line's break, closed by the house or
    // the flat by its word («Republic of Cyprus, Limassol, Agiou Andreou
    // 214,⏎flat 12», «Mazar-i-Sharif, District 6,⏎Kart-e Bukhdi, house 31»).
    static const Regex latin_home(QStringLiteral(
        R"((?<![\w\-.])(?=[A-Z])(?:[A-Z][a-z]{0,30}+(?:-[A-Za-z][a-z]{0,30}+){0,3}(?:[ \t\x{a0}](?:of[ \t\x{a0}])?)"
        R"([A-Z][a-z]{0,30}+(?:-[A-Za-z][a-z]{0,30}+){0,3}){0,3}(?:[ \t\x{a0}]\d{1,4}+[A-Za-z]?)?)"
        R"(,[ \t\x{a0}]{0,2}+(?:\r?\n[ \t\x{a0}]{0,16}+)?){2,5})"
        R"((?:house|flat|apt\.|apartment)[ \t\x{a0}]?\d{1,4}+[A-Za-z]?(?![\w\-/]))"
        R"((?:,[ \t\x{a0}]{0,2}+(?:\r?\n[ \t\x{a0}]{0,16}+)?(?:flat|apt\.|apartment)[ \t\x{a0}]?\d{1,4}+(?![\w\-/]))?)"));
    // Each tried only on a text with a street's type or a unit of its own,
    // found in the one reading of the folded text's starting words.
    const auto may_hold = [&folded](ForeignShape shape) {
        return !folded.starts_of(start_words(), foreign_address_groups_base() + shape).empty();
    };
    for (const auto& [re, shape] : { std::pair { &transliterated, kLatinTypes }, std::pair { &kazakh, kKazakhTypes },
             std::pair { &latin_home, kLatinUnits } })
        if (may_hold(shape))
            for (const auto& m : re->find_all(text))
                out.push_back(Span { m.start(), m.end(), ADDRESS, m.group(), QStringLiteral("regex:addr") });
    // A Russian address in Latin letters, its units before their values and
    // its parts in either order: «kv. 63, d. 14, ul. Basseynaya, Saint
    // Petersburg, 196191, Russia», «g. Moscow, pr. Mira, bld. 5, apt. 12».
    // Its parts are places, a region, the postcode and the country, a
    // street by its type and the house's units by theirs; it holds a street
    // and a house's number.
    static const QString house_units
        = QStringLiteral(R"((?:kv|apt|app|flat|office|of|room|d|dom|house|bld|bldg|building|korp|k|str|block|lit)\.?)"
                         R"([ \t\x{a0}]?(?:No\.?[ \t\x{a0}]?)?)");
    static const QString types_first = QStringLiteral(
        R"((?:ul|ulitsa|str|pr|pr-t|pr-kt|prosp|prospekt|per|pereulok|bul|b-r|blvd|nab|sh|shosse|pl|proezd|pr-d|)"
        R"(mkr|mkrn|tup|al)\.?[ \t\x{a0}])");
    static const QString types_after = QStringLiteral(
        R"([ \t\x{a0}](?:ul\.|ulitsa|St\.|Street|str\.|pr\.|prospekt|Prospekt|Ave\.|Avenue|per\.|pereulok|Lane|)"
        R"(Blvd\.|nab\.|Embankment|sh\.|shosse|Highway|pl\.|Square))");
    static const Regex latin_units_first([] {
        const QString name
            = QStringLiteral(R"([A-Z0-9][A-Za-z0-9'’\-]{0,30}+(?:[ \t\x{a0}][A-Z0-9][A-Za-z0-9'’\-]{0,30}+){0,2})");
        const QString number = QStringLiteral(R"(\d{1,4}+[A-Za-z]?(?:[/\-]\d{1,4}+[A-Za-z]?)?(?![\w/\-]))");
        // «St. Petersburg» is a city's name, no street.
        const QString place = QStringLiteral(R"((?:(?:g|gor|pos|p|s|der|pgt|rp)\.[ \t\x{a0}]?|St\.[ \t\x{a0}])?)")
            + name
            + QStringLiteral(
                R"((?:[ \t\x{a0}](?:oblast|obl\.|Oblast|Region|region|kray|krai|Krai|rayon|r-n|district|District))?)");
        const QString part = QStringLiteral("(?:") + house_units + number + u'|' + types_first + name + u'|' + name
            + types_after + QStringLiteral(R"(|\d{6}(?!\d)|)") + number + u'|' + place + u')';
        return QStringLiteral(R"((?<![\w\-.’'])(?=[A-Za-z0-9]))") + part
            + QStringLiteral(R"((?:,[ \t\x{a0}]{0,2}+(?:\r?\n[ \t\x{a0}]{0,16}+)?)") + part + QStringLiteral("){1,9}+");
    }());
    if (may_hold(kLatinStreetTypes)) {
        static const Regex street(QStringLiteral(R"((?:^|,[ \t\x{a0}\r\n]*+))") + types_first
            + QStringLiteral(R"([A-Z0-9]|[a-z0-9])") + types_after + QStringLiteral(R"((?:,|$))"));
        static const Regex house(QStringLiteral(R"((?:^|,[ \t\x{a0}\r\n]*+)(?:)") + house_units
            + QStringLiteral(R"()?\d{1,4}+[A-Za-z]?(?:[/\-]\d{1,4}+[A-Za-z]?)?(?:,|$))"));
        for (const auto& m : latin_units_first.find_all(text)) {
            const QString val = m.group();
            if (street.contains(val) && house.contains(val))
                out.push_back(Span { m.start(), m.end(), ADDRESS, val, QStringLiteral("regex:addr") });
        }
    }
    // A British or an American home by its flat first, with no label (a
    // table's column, a line of its own): the house's number, its street by
    // its English type and the city («Flat 3, 27 Bold Street, Chester»). An
    // embassy's or a firm's address names no flat.
    if (may_hold(kLatinUnits)) {
        static const Regex flat_first(
            QStringLiteral(R"((?<![\w\-.])(?:Flat|FLAT|Apt\.|APT\.|Apartment)[ \t\x{a0}]?\d{1,4}+[A-Z]?,[ \t\x{a0}]{1,2}+)"
                           R"(\d{1,5}+[A-Z]?[ \t\x{a0}](?:[A-Z][a-z]{1,30}+[ \t\x{a0}]){1,3}+)"
                           R"((?:Street|Road|Lane|Avenue|Drive|Close|Place|Square|Crescent|Terrace|Way|Gardens|Court))"
                           R"((?:,[ \t\x{a0}]{1,2}+[A-Z][a-z]{1,30}+(?:[ \t\x{a0}][A-Z][a-z]{1,30}+)?)?(?![\w\-]))"),
            Regex::StartLimit);
        for (const auto& m :
            matches_at(text, flat_first, folded.starts_of(start_words(), foreign_address_groups_base() + kLatinUnits)))
            out.push_back(Span { m.start(), m.end(), ADDRESS, m.group(), QStringLiteral("regex:addr") });
    }
    add_homes_abroad(text, folded, out);
    add_telegram_addresses(text, folded, out);
    // The label opens the match: «адрес…», «мест…», or «по» before «адресу».
    const std::vector<qsizetype>& address_words = folded.places_of(place(u"адрес"));
    const std::vector<qsizetype>& place_word_places = folded.places_of(place(u"мест"));
    // A residence's word is sought only where a number stands beside a Latin
    // letter, as in every such address («75015 PARIS», «TX 78701», «apt. 7»).
    const auto latin = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    bool latin_number = false;
    for (const auto& [at, length] : folded.runs_of_digits(ascii)) {
        const qsizetype e = at + length;
        // Or after a Latin unit's dot: «ave. 120», «apt. 7».
        if ((e + 1 < text.size() && text.at(e) == u' ' && latin(text.at(e + 1)))
            || (at >= 2 && text.at(at - 1) == u' ' && latin(text.at(at - 2)))
            || (at >= 3 && text.at(at - 1) == u' ' && text.at(at - 2) == u'.' && latin(text.at(at - 3)))) {
            latin_number = true;
            break;
        }
    }
    static const std::vector<qsizetype> none;
    const std::vector<qsizetype>& residence_words = latin_number ? folded.places_of(u"прожива") : none;
    const std::vector<qsizetype>& registered_words = latin_number ? folded.places_of(u"зарегистрирова") : none;
    const std::vector<qsizetype>& english_labels = latin_number ? folded.places_of(u"address") : none;
    if (address_words.empty() && place_word_places.empty() && residence_words.empty() && english_labels.empty()
        && registered_words.empty())
        return;
    static const Regex latin_word(QStringLiteral("[A-Za-z\\x{c0}-\\x{24f}]{2}"));
    const QString& fo = folded.folded;
    std::vector<qsizetype> starts;
    starts.reserve(address_words.size() + place_word_places.size());
    std::merge(address_words.begin(), address_words.end(), place_word_places.begin(), place_word_places.end(),
        std::back_inserter(starts));
    starts.insert(starts.end(), english_labels.begin(), english_labels.end());
    // A residence's word counts only with a Latin letter or a digit just
    // past its «в», or with its colon after it.
    const auto colon_after = [&fo](qsizetype k) {
        for (const qsizetype from = k; k < fo.size() && k - from < 4 && fo.at(k) == u' ';)
            ++k;
        return k < fo.size() && fo.at(k) == u':';
    };
    for (const qsizetype at : registered_words) {
        qsizetype k = at + 14;
        while (k < fo.size() && k - at < 22 && fo.at(k).isLetter())
            ++k;
        if (colon_after(k))
            starts.push_back(at);
    }
    for (const qsizetype at : residence_words) {
        qsizetype k = at + 7;
        while (k < fo.size() && k - at < 14 && fo.at(k).isLetter())
            ++k;
        if (colon_after(k)) {
            starts.push_back(at);
            continue;
        }
        const QChar c = k + 3 < fo.size() ? text.at(k + 3) : QChar();
        if (k + 3 < fo.size() && fo.at(k) == u' ' && fo.at(k + 1) == u'в' && fo.at(k + 2) == u' '
            && (c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            starts.push_back(at);
    }
    for (const qsizetype at : address_words) {
        if (at + 5 >= fo.size() || fo.at(at + 5) != u'у')
            continue;
        qsizetype k = at;
        while (k > 0 && util::regex_space(fo.at(k - 1)))
            --k;
        if (k < at && k >= 2 && QStringView(fo).mid(k - 2, 2) == u"по")
            starts.push_back(k - 2);
    }
    std::sort(starts.begin(), starts.end());
    for (const auto& m : matches_at(text, foreign_address_re().on(ascii), starts)) {
        const qsizetype s = m.start(QStringLiteral("v"));
        qsizetype e = m.end(QStringLiteral("v"));
        while (e > s && (text.at(e - 1) == u'.' || text.at(e - 1) == u','))
            --e;
        const QString val = text.mid(s, e - s);
        if (std::any_of(val.begin(), val.end(), [](QChar c) { return c.isDigit(); }) && latin_word.contains(val))
            out.push_back(Span { s, e, ADDRESS, val, QStringLiteral("regex:addr") });
    }
}

// The full words of a street's type, in the cases a story writes them.
QString street_type_words()
{
    return QStringLiteral(R"(шоссе|проспект[аеу]?|улиц[аеыу]|переул(?:ок|ке|ка|ку)|бульвар[аеу]?|проезд[аеу]?|)"
                          R"(набережн(?:ая|ой|ую)|площад[ьи]|тракт[аеу]?|тупик[аеу]?|алле[яеиу])");
}

// A street named before its type with no house, no settlement and no mark
// («на Алтуфьевском шоссе», «по Ленинскому проспекту», «по Тверскому б-ру»,
// «по 10-й линии В.О.») is a place or a route, no one's address; so is one
// whose cut type stands in an oblique case («в сторону пр-та Мира», «по
// б-ру Победы») with no house after it.
bool bare_street_name(const QString& val)
{
    if (val.size() > 80 || val.contains(u','))
        return false;
    static const Regex named_first(
        QStringLiteral(
            // The line may wrap before the type: «Невского⏎проспекта».
            R"(^(?:[А-ЯЁ][а-яё\-]{1,30}+(?:[ \t\x{a0}]++[А-ЯЁ][а-яё\-]{1,30}+)?|\d{1,3}+(?:-?[а-я]{1,3}+)?))"
            R"((?:[ \t\x{a0}]++|[ \t\x{a0}]{0,4}+\r?\n[ \t\x{a0}]{0,40}+)(?:)")
        + street_type_words() + QStringLiteral(R"(|лини(?:я|и|ю|ей)|микрорайоне|(?:пр-кт|пр-т|б-р|пр-д)[аеу]?))"
        R"((?:[ \t\x{a0}]{1,4}+(?:В\.[ \t\x{a0}]?О\.|П\.[ \t\x{a0}]?С\.))?$|^(?:пр-кт|пр-т|б-р|пр-д|мкр-н)[аеу](?![а-яё]))"
        // A house after it makes it an address: «на пр-те Мира в доме 10».
        R"((?![^\n]*?(?<![а-яё])(?:д\.|дом[аеу]?(?![а-яё])|корп|кв\.)))"));
    return named_first.contains(val);
}

// A street alone, its type before its name, with no house, settlement or
// comma («ул. Ленина», «улице Гагарина», «площади Революции»), in a story of
// a route or a scene: a word of a crossing, a direction, a movement or a
// street's works in its sentence before it, or a direction or a second
// street after it («шёл по ул. Ленина в сторону центра», «на перекрёстке
// ул. Кирова и ул. Гагарина», «на углу улиц Кирова и Гагарина; улица
// Гагарина …», «при обходе сети по улице Лесной», «жители домов по ул. Лесной и ул. Полевой»),
// or of an event held or met there or a shop or an institution that stands
// there («митинг проходил на площади Ленина», «кафе на улице Мира»,
// «в поликлинике на проспекте Мира»),
// with no word of a residence («проживает на ул. Садовой»); so is the
// scene of an inspection or a search («осмотр проводился в доме по ул.
// Садовой в присутствии понятых»). It is no one's
// address; one that opens a line, a cell or a label's value stays one.
bool street_in_story(const QString& text, qsizetype start, const QString& val)
{
    if (val.size() > 60 || val.contains(u','))
        return false;
    static const QString street = QStringLiteral(
        R"((?:ул\.|пр-кт[аеу]?|пр-т[аеу]?|просп\.|пер\.|б-р[аеу]?|наб\.|пл\.|пр-д[аеу]?|ш\.|туп\.|)")
        + street_type_words()
        // The line may wrap after the type: «ул.⏎Чкалова».
        // Or named by a date or an anniversary: «ул. 8 Марта», «ул. 40 лет Победы».
        + QStringLiteral(R"()(?:[ \x{a0}]|\r?\n)?(?:(?:им\.|имени)[ \x{a0}]?)?(?:\d{1,3}+[ \x{a0}](?:лет[ \x{a0}])?)?)"
                         // Initials of whom it is named after: «ул. А.С. Пушкина».
                         R"((?:[А-ЯЁ]\.[ \x{a0}]?){0,2}+)"
                         // An embankment of a river: «набережной реки Мойки».
                         R"((?:реки[ \x{a0}]|р\.[ \x{a0}]?|канала[ \x{a0}])?[А-ЯЁ][\w\-]*+)");
    static const Regex lone(
        QStringLiteral("^") + street + QStringLiteral(R"((?:[ \x{a0}]++[А-ЯЁа-яё][\w\-]*+){0,3})")
        // A stretch read on to the street it ends at: «от ул. Мира до ул. Карла Маркса».
        + QStringLiteral(R"((?:[ \x{a0}]до[ \x{a0}])") + street + QStringLiteral(R"((?:[ \x{a0}]++[А-ЯЁ][\w\-]*+){0,2})?)")
        // A measure the name was read on with: «по ул. Мира длиной 300 м»;
        // its town after it: «ул. Гагарина г. Казань».
        + QStringLiteral(R"((?:[ \x{a0}][а-яё]{3,16}+[ \x{a0}]\d{1,5}+|)"
                         R"([ \x{a0}]г\.[ \x{a0}]?[А-ЯЁ][а-яё]{2,30}+(?:-[А-ЯЁа-яё][а-яё]{1,30}+)?)?$)"));
    if (!lone.contains(val))
        return false;
    static const Regex house_word(QStringLiteral(R"((?<![\w\-])(?:д|дом|кв|корп|стр|зд|вл)(?![\w\-]))"));
    if (house_word.contains(val))
        return false;
    // What opens an address: a line's or a cell's start, a label's colon,
    // a bracket, a leader of dots or blanks.
    qsizetype i = start;
    while (i > 0 && (text.at(i - 1) == u' ' || text.at(i - 1) == QChar(0x00A0)))
        --i;
    // A sentence wrapped in a word before it goes on at the line's start
    // («на пересечении ул. Мира и⏎ул. Ленина»).
    const auto wrapped = [&text](qsizetype at) {
        qsizetype k = at - 1;
        if (k > 0 && text.at(k - 1) == u'\r')
            --k;
        while (k > 0 && (text.at(k - 1) == u' ' || text.at(k - 1) == QChar(0x00A0)))
            --k;
        return k > 0 && text.at(k - 1).isLower();
    };
    if (i == 0 || start - i >= 2
        || (util::one_of(text.at(i - 1), u"\n\t:|(.—–-") && !(text.at(i - 1) == u'\n' && wrapped(i))))
        return false;
    // Its sentence back to a full stop after a word, not a cut one («ул.»),
    // or after a number with a capital past its blank («… ОГРН 1027700132195.
    // Митинг проходил …»). The line wrapped just before the street goes on
    // with its sentence («шёл по⏎ул. Ленина»); a line's end further back ends
    // it, but a line wrapped inside the sentence, small letters on both
    // sides, is read over as well («при обходе сети⏎по улице Лесной»).
    const auto wrapped_inside = [&text](qsizetype at) {
        qsizetype b = at;
        while (b > 0 && at - b < 40 && (text.at(b - 1) == u' ' || text.at(b - 1) == u'\r'))
            --b;
        qsizetype a = at + 1;
        while (a < text.size() && a - at < 40 && text.at(a) == u' ')
            ++a;
        return b > 0 && a < text.size() && (text.at(b - 1).isLower() || text.at(b - 1) == u',') && text.at(a).isLower();
    };
    const auto sentence_end = [&text, i, &wrapped_inside](qsizetype at, bool across_wraps) {
        if (text.at(at) == u'\n')
            return at != i - 1 && !(across_wraps && wrapped_inside(at));
        if (util::one_of(text.at(at), u"!?"))
            return true;
        if (text.at(at) != u'.')
            return false;
        if (at > 0 && text.at(at - 1).isDigit() && at + 2 < text.size() && text.at(at + 1) == u' '
            && text.at(at + 2).isUpper())
            return true;
        qsizetype w = at;
        while (w > 0 && at - w < 5 && text.at(w - 1).isLetter())
            --w;
        return at - w > 4;
    };
    const auto sentence_before = [&](bool across_wraps) {
        qsizetype s = i;
        while (s > 0 && i - s < 160 && !sentence_end(s - 1, across_wraps))
            --s;
        return text.mid(s, i - s);
    };
    const QString before = sentence_before(false);
    static const Regex residence(
        QStringLiteral(
            R"((?<![а-яё])(?:прожива|прож\.|жив[её]т|живу|жил[аи]?(?![а-яё])|зарегистр|адрес|жительств|пребыван|)"
            R"(нахожд|находи|располож|переехал|переселил))"),
        Regex::CaseInsensitive);
    if (residence.contains(before))
        return false;
    static const Regex scene_before(
        QStringLiteral(
            R"((?<![а-яё])(?:перекр[её]ст|пересечени|угл[уа](?:[ \x{a0}]|$)|угол[ \x{a0}]|сторон[уы]|район[еа]|вдоль|мимо|движени|маршрут|ш[её]л|шла|шли|)"
            R"(ехал|едет|двигал|следовал|проезжа|направлял|сверну|поверну|убежал|уш[её]л|прош[её]л|пош[её]л|гулял|жител|переименов|)"
            R"(состоял|произош|перекрыт|ремонт|осмотр|обыск|обход|обследов|проход|прибыл|встрет|встреч|митинг|пикет|шестви|)"
            R"(мероприяти|праздн|задержан|припарков|собрал|магазин|кафе|ресторан|киоск|рын(?:ок|к)|аптек|кинотеатр|)"
            R"(салон|офис|пункт[ \x{a0}]выдачи|пвз|ателье|химчистк|мастерск|автосервис|)"
            // An institution that stands there: «наблюдается в поликлинике на проспекте Мира».
            R"(поликлиник|больниц|клиник|травмпункт|школ[еуаы]|библиотек|стадион|бассейн|колледж|университет|)"
            R"(институт|техникум|гимнази|лице[йея]|детск[а-яё]{0,3}+[ \x{a0}]сад|садик|мфц|отделени[еяи]|банк|)"
            R"(почт[аеыу]|суд[аеу]?(?![а-яё])|полици|военкомат|загс|администраци|секци|)"
            R"(остановк|стоянк|расширени|реконструкц|строительств|планировк|благоустро|прокладк|путепровод|)"
            // A utility's line laid along it: «газопровод d 63 мм по ул. …»;
            // a bare network or cable may be a social one or a TV's.
            R"((?:газо|водо|трубо|электро)провод|водовод|(?:тепло)?трасс|(?:тепло|электро|газо)сет[иья]|)"
            R"(кабел(?:ь|я|ем|и)(?![а-яё])|кабельн[а-яё]{0,3}+[ \x{a0}]лини|канализац|)"
            R"(развязк|во[ \x{a0}]двор|распива|курил|катал|подъезд|драк|на[ \x{a0}]участке)|(?<![а-яё])(?:и|или|от|до)$)"),
        Regex::CaseInsensitive);
    static const Regex scene_after(QStringLiteral(
        R"(^[^.!?\n]{0,40}?(?:(?<![а-яё])в[ \x{a0}](?:сторону|направлении)|(?<![а-яё])и[ \x{a0}](?:ул\.|улиц|пр\.|пр-|просп|)"
        R"(пер\.|пл\.|площад)|произош|перекрыт|длиной|протяж|в[ \x{a0}]присутстви))"));
    if (scene_before.contains(before) || scene_after.contains(text.mid(start + val.size(), 48)))
        return true;
    // The sentence read over its wrapped lines tells a story only with no
    // word of a residence in it either.
    const QString whole = sentence_before(true);
    return whole.size() > before.size() && !residence.contains(whole) && scene_before.contains(whole);
}

// Where the line holding `at` begins and ends, read at most `reach`
// characters either way.
std::pair<qsizetype, qsizetype> line_around(const QString& text, qsizetype at, qsizetype reach)
{
    qsizetype s = at;
    while (s > 0 && at - s < reach && text.at(s - 1) != u'\n')
        --s;
    qsizetype e = at;
    while (e < text.size() && e - at < reach && text.at(e) != u'\n' && text.at(e) != u'\r')
        ++e;
    return { s, e };
}

bool blank_or_mark(QChar c)
{
    return c == u' ' || c == u'\t' || c == QChar(0x00A0) || c == u',' || c == u'.' || c == u';';
}

// Whether a person's name ends just before `end`, not reaching back past
// `floor`: his initials («В.К.», «В. К.») or a patronymic's ending in any
// case and letter case («Ильич», «Ильиничне», «ИЛЬИЧУ»).
bool name_ends_before(const QString& text, qsizetype end, qsizetype floor)
{
    const auto capital = [](QChar c) { return (c >= QChar(0x410) && c <= QChar(0x42F)) || c == QChar(0x401); };
    if (end - floor >= 4 && text.at(end - 1) == u'.' && capital(text.at(end - 2))) {
        qsizetype q = end - 2;
        if (q - floor >= 3 && util::one_of(text.at(q - 1), u" \u00a0"))
            --q;
        if (q - floor >= 2 && text.at(q - 1) == u'.' && capital(text.at(q - 2))
            && (q - 2 == floor || !text.at(q - 3).isLetter()))
            return true;
    }
    if (end - floor < 4 || !text.at(end - 1).isLetter())
        return false;
    static const QStringView endings[]
        = { u"ич", u"вна", u"чна", u"ичу", u"ича", u"вне", u"вны", u"чне", u"чны" };
    for (const QStringView e : endings)
        if (end - floor > e.size() + 1
            && QStringView(text).mid(end - e.size(), e.size()).compare(e, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A city, a street written without its type and its house, as a citizen
// writes his own address: «Липецк, Горького 48», «Саратов, Вольская
// 89/91-12», or the street alone when the text names it as a street
// elsewhere («Богаткова 210/1 – 44»). Only in a person's own block: after
// the words of a residence or a sender's and recipient's labels on its
// line, or on a signature's line or the line under it; «Горького 48» in a
// story stays in clear. Sought back from the house's digits, in fixed windows.
void add_untyped_streets(
    const QString& text, const Folded& folded, bool ascii, std::size_t first_found, std::vector<Span>& out)
{
    static const QString pattern =
        QStringLiteral(
            R"((?:(?<![\w.\-])(?<![А-ЯЁ]\.[ \t\x{a0}])(?:г\.[ \t\x{a0}]?)?)"
            // A city of two words, its adjective first: «Нижний Новгород».
            R"((?<city>(?:[А-ЯЁ][а-яё]{2,20}+(?<=ий|ый|ой|ие|ые|ая|ое)[ \t\x{a0}])?)"
            R"([А-ЯЁ][а-яё]{2,30}+(?:-[а-яё]{1,3}+-[А-ЯЁ][а-яё]{2,30}+|-[А-ЯЁ][а-яё]{2,30}+)?))"
            R"(,(?:[ \t\x{a0}]{1,4}+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,8}+)(?:на[ \t\x{a0}]{1,2}+)?)?(?<![\w.\-])(?<![А-ЯЁ]\.[ \t\x{a0}])(?<![А-ЯЁ]\.))"
            // A street named by a date or an anniversary: «8 Марта», «40 лет Победы».
            R"((?<street>(?<dated>\d{1,2}+[ \t\x{a0}](?:лет[ \t\x{a0}])?)?[А-ЯЁ][а-яё]{2,30}+)"
            R"((?(<dated>)(?:[ \t\x{a0}][А-ЯЁ][а-яё]{2,30}+)?|(?:-[А-ЯЁ][а-яё]{2,30}+)?))(?<comma>,)?(?:[ \t\x{a0}]{1,4}+|(?<=,)[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,8}+))"
            R"((?<house>\d{1,4}[а-яА-Я]?(?:/\d{1,4}[а-яА-Я]?)?(?:-\d{1,4}){0,2})"
            R"((?:[ \t\x{a0}]?[–—-][ \t\x{a0}]?\d{1,4})?)(?!\w|[.,:/\-]\d))"
            R"((?![ \t\x{a0}]{0,2}+(?:экз|шт|лист|л\.|год|г\.|руб|р\.|%|час|мин|км|кг|см|мм|раз)))");
    static const Compiled re(pattern, false);
    // The same shape in capitals: its words' case aside.
    static const Compiled re_caps(pattern, true);
    static const QStringList months = QStringLiteral("январ феврал март апрел май мая июн июл август сентябр "
                                                     "октябр ноябр декабр")
                                          .split(u' ');
    static const QStringList residence = QStringLiteral("прож зарегистр адрес жительств от: кому: куда: "
                                                        "отправител получател")
                                             .split(u' ');
    static const QStringList senders = QStringLiteral("от: кому: куда: отправител получател").split(u' ');
    constexpr qsizetype kBefore = 100; // the city, the street and the words before them
    // The capitalised words of the addresses found, read once when wanted,
    // by their stems: a phrase writes them again in another case («пос.
    // Смышляевка …, на ул. Олимпийской, в доме 5», then «в Смышляевку, на
    // Олимпийскую, 5»).
    const auto stem = [](const QString& w) { return w.size() > 5 ? w.left(w.size() - 2) : w; };
    QSet<QString> named_streets;
    bool streets_read = false;
    const auto named = [&]() -> const QSet<QString>& {
        if (!streets_read) {
            static const Regex capitalised(QStringLiteral(R"([А-ЯЁ][а-яё]{2,30}+)"));
            for (std::size_t k = first_found; k < out.size(); ++k)
                if (out[k].category == ADDRESS)
                    for (const auto& w : capitalised.find_all(out[k].value))
                        named_streets.insert(stem(w.group()));
            streets_read = true;
        }
        return named_streets;
    };
    std::vector<std::pair<qsizetype, qsizetype>> found; // the addresses' (start, end), by start
    bool found_read = false;
    const auto inside_found = [&](qsizetype at) {
        if (!found_read) {
            for (std::size_t k = first_found; k < out.size(); ++k)
                if (out[k].category == ADDRESS)
                    found.emplace_back(out[k].start, out[k].end);
            std::sort(found.begin(), found.end());
            found_read = true;
        }
        auto it = std::upper_bound(found.begin(), found.end(), std::make_pair(at, text.size()));
        for (int back = 0; back < 8 && it != found.begin(); ++back)
            if ((--it)->second > at)
                return true;
        return false;
    };
    qsizetype last_end = -1;
    for (const auto& [at, length] : folded.runs_of_digits(ascii)) {
        if (length > 4 || at < 4 || at < last_end || !text.at(at - 1).isSpace())
            continue;
        // The street's word ends just before, in a small letter.
        qsizetype word_end = at - 1;
        while (word_end > 0 && at - word_end < 5
            && (text.at(word_end - 1) == u' ' || text.at(word_end - 1) == u'\t'
                || text.at(word_end - 1) == QChar(0x00A0)))
            --word_end;
        if (word_end > 0 && text.at(word_end - 1) == u',')
            --word_end;
        const auto small = [](QChar c) { return c >= QChar(0x430) && c <= QChar(0x451); };
        const auto capital = [](QChar c) { return (c >= QChar(0x410) && c <= QChar(0x42F)) || c == QChar(0x401); };
        // Or wholly in capitals, read in the compact shape only («КОМУ: …⏎КИНЕШМА, КЛЕНОВАЯ, 96-296»).
        const bool caps = word_end >= 4 && capital(text.at(word_end - 1)) && capital(text.at(word_end - 2))
            && capital(text.at(word_end - 3));
        if (word_end < 3 || !(caps || small(text.at(word_end - 1))))
            continue;
        // The house's flat after a dash: «12-34», «7Б – 86», «4/2-118».
        const auto flat_after_dash = [&] {
            qsizetype p = at + length;
            if (p < text.size() && text.at(p).isLetter() && !(p + 1 < text.size() && text.at(p + 1).isLetter()))
                ++p;
            if (p + 1 < text.size() && text.at(p) == u'/' && text.at(p + 1).isDigit()) {
                p += 2;
                while (p < text.size() && p - at < 12 && text.at(p).isDigit())
                    ++p;
            }
            if (p < text.size() && util::one_of(text.at(p), u" \u00a0"))
                ++p;
            if (p >= text.size() || !util::one_of(text.at(p), u"-–—"))
                return false;
            ++p;
            if (p < text.size() && util::one_of(text.at(p), u" \u00a0"))
                ++p;
            return p < text.size() && text.at(p).isDigit();
        };
        if (caps && !flat_after_dash())
            continue;
        // That word is capitalised, as the pattern's street is: most numbers
        // after a small word («лет 5», «дом 7») go no further.
        qsizetype word_start = word_end - 1;
        while (word_start > 0 && word_end - word_start <= 31 && (caps ? capital : small)(text.at(word_start - 1)))
            --word_start;
        if (caps && word_start > 0 && text.at(word_start - 1).isLetter())
            continue;
        if (!caps && (word_start == 0 || !capital(text.at(word_start - 1))))
            continue;
        if (caps)
            ++word_start; // past the word's first capital, as a capitalised word's start is read below
        auto [ls, le] = line_around(text, at, 160);
        // A compact address wrapped after a comma goes on from the line
        // above: «Пенза,⏎Кленовая, 33-187», «Тверь, Герцена,⏎31-254»; so does
        // one under its label's colon («по адресу:⏎Кленовая 33-187»).
        if (ls >= 2 && at - ls <= 40) {
            qsizetype e = ls - 1;
            if (e > 0 && text.at(e - 1) == u'\r')
                --e;
            while (e > 0 && ls - e < 8 && util::one_of(text.at(e - 1), u" \t\u00a0"))
                --e;
            if (e > 0 && (text.at(e - 1) == u',' || text.at(e - 1) == u':'))
                ls = line_around(text, e - 1, 160).first;
        }
        const QStringView before
            = QStringView(folded.folded).mid(std::max(ls, at - kBefore), at - std::max(ls, at - kBefore));
        const bool signed_line = QStringView(text).mid(ls, le - ls).contains(u"__");
        bool resident = false;
        for (const QString& w : residence)
            resident = resident || before.contains(w);
        // The line under a signature's, or under a sender's or recipient's
        // label with the name («Кому: Лапину В.К.⏎Курск, Радищева 17-3»).
        bool under_signature = false;
        if (ls >= 2) {
            const auto [ps, pe] = line_around(text, ls - 2, 160);
            const QStringView above = QStringView(folded.folded).mid(ps, pe - ps);
            under_signature = above.contains(u"__");
            for (const QString& w : senders)
                under_signature = under_signature || above.contains(w);
        }
        // Elsewhere only an address given in full before, written again in
        // short: its city and its street, a comma between the street and
        // the house too («… (Екатеринбург, Малышева, 51)» after «г.
        // Екатеринбург, ул. Малышева, д. 51»).
        bool repeated_only = !signed_line && !resident && !under_signature;
        // Or a person's own address in the post's compact shape right after
        // his name, as a list or a letter's corner writes it with no label
        // («Сорокин П.А., Тула, Мира, 12-34»): sought where the name's
        // initials or patronymic and a comma stand before on the line.
        bool after_person = false;
        bool under_name = false;
        bool street_named = false;
        if (repeated_only) {
            street_named = named().contains(stem(text.mid(word_start - 1, word_end - word_start + 1)));
            // After a name only the compact shape is read: most numbers have no flat after a dash.
            const bool dashed = flat_after_dash();
            if (!street_named && !dashed)
                continue;
            const qsizetype lead = std::max(ls, at - kBefore);
            // A comma after the name, or a table's column set by blanks or a
            // tab; then the city, perhaps with its kind.
            const auto blank = [](QChar c) { return util::one_of(c, u" \t\u00a0"); };
            bool on_line = false;
            for (qsizetype i = lead + 1; dashed && i < at && !on_line; ++i) {
                const QChar c = text.at(i);
                qsizetype j = i + 1;
                if (c == u',') {
                    while (j < at && j - i <= 2 && blank(text.at(j)))
                        ++j;
                    if (j == i + 1 || (j < at && blank(text.at(j))))
                        continue;
                } else if (blank(c) && !blank(text.at(i - 1))) {
                    while (j < at && j - i < 40 && blank(text.at(j)))
                        ++j;
                    if (j - i < 2 && c != u'\t')
                        continue;
                } else {
                    continue;
                }
                if (!name_ends_before(text, i, lead))
                    continue;
                if (j + 1 < at && (text.at(j) == u'г' || text.at(j) == u'Г') && text.at(j + 1) == u'.')
                    j += j + 2 < at && blank(text.at(j + 2)) ? 3 : 2;
                on_line = j < at && text.at(j).isUpper();
            }
            // Or on the line under one that ends on the name («Лапину В.К.⏎Тула,
            // Оружейная, 14-3»), the address opening its line.
            if (dashed && ls >= 2) {
                const auto [ps, pe] = line_around(text, ls - 2, 160);
                qsizetype e = pe;
                while (e > ps && util::one_of(text.at(e - 1), u" \t\u00a0,\r"))
                    --e;
                under_name = name_ends_before(text, e, ps);
            }
            if (!on_line && !under_name && !street_named)
                continue;
            after_person = on_line || under_name;
        }
        if (after_person) {
            repeated_only = false;
            resident = true;
        }
        // A house inside an address found is that address's, kept or left
        // in clear with it (a body's own address stays whole).
        if (inside_found(at))
            continue;
        const qsizetype from = std::max(ls, at - kBefore);
        const qsizetype to = std::min(text.size(), std::min(le, at + 24));
        const QString window = text.mid(from, to - from);
        // A match may begin a word early, a name's word before the city read
        // as the city («Марина Викторовна, Смоленск, 30 лет Победы, 81Б-49»):
        // sought again from its street, or from its house without a city.
        qsizetype pos = 0;
        for (int tries = 0; tries < 8; ++tries) {
            const auto here = (caps ? re_caps : re).on(ascii).search(window, pos);
            if (!here)
                break;
            const util::RegexMatch& m = *here;
            if (from + m.start(QStringLiteral("house")) < at) {
                pos = m.matched(QStringLiteral("city")) ? m.start(QStringLiteral("street"))
                                                        : m.start(QStringLiteral("house"));
                continue;
            }
            if (from + m.start(QStringLiteral("house")) > at)
                break;
            const QString street = m.group(QStringLiteral("street"));
            const QString lower_street = util::lower(street);
            if (std::any_of(
                    months.begin(), months.end(), [&](const QString& mo) { return lower_street.startsWith(mo); }))
                break;
            const qsizetype start = from + m.start();
            const bool opens_line = std::all_of(text.begin() + ls, text.begin() + start,
                [](QChar c) { return c == u' ' || c == u'\t' || c == QChar(0x00A0); });
            const bool again = repeated_only || (!signed_line && !resident && !opens_line);
            const bool comma = m.matched(QStringLiteral("comma"));
            // A table's cell or a line holding only a street named in full
            // before and its house with the flat after a dash is that address
            // again, with no city: «| Садовая 4-12 |» after «ул. Садовая, д. 4,
            // кв. 12».
            const auto alone_in_cell = [&] {
                qsizetype b = start;
                while (b > ls && util::one_of(text.at(b - 1), u" \t\u00a0"))
                    --b;
                qsizetype e = from + m.end();
                while (e < le && util::one_of(text.at(e), u" \t\u00a0"))
                    ++e;
                return (b == ls || text.at(b - 1) == u'|') && (e >= le || text.at(e) == u'|' || text.at(e) == u'\r');
            };
            const bool cell_again = again && m.start(QStringLiteral("city")) < 0 && !caps
                && !m.matched(QStringLiteral("dated")) && flat_after_dash() && alone_in_cell()
                && named().contains(stem(street));
            if (again && m.start(QStringLiteral("city")) < 0 && !cell_again)
                break;
            // The city may follow the house with its kind: «Ленина 7-3, г. Курск».
            qsizetype city_end = -1;
            if (m.start(QStringLiteral("city")) < 0 && !again) {
                static const Regex city_after(QStringLiteral(
                    R"(^,[ \t\x{a0}]{0,4}+(?:г\.|город)[ \t\x{a0}]?+[А-ЯЁ][а-яё]{2,30}+(?:-[а-яё]{1,3}+-[А-ЯЁ][а-яё]{2,30}+|-[А-ЯЁ][а-яё]{2,30}+)?(?![\w\-]))"));
                if (const auto c = city_after.search(text.mid(from + m.end(), 48)))
                    city_end = from + m.end() + c->end();
            }
            // After a comma the house closes the part: «Ленина, 5 человек» holds none.
            if (comma && from + m.end() < text.size() && !util::one_of(text.at(from + m.end()), u",;.)\r\n") && !cell_again)
                break;
            // A house with its flat after a dash, after a residence's word and
            // a city, or on the line under a sender's or recipient's label, is
            // the post's compact shape, a comma before it or not («Адрес: Пенза,
            // Школьная, 82А-61», «Ижевск, Чапаева, 111 - 330»).
            const QStringView house_flat = QStringView(window).mid(m.start(QStringLiteral("house")),
                m.end() - m.start(QStringLiteral("house")));
            const bool compact = comma && (resident || under_signature) && !again && m.start(QStringLiteral("city")) >= 0
                && std::any_of(house_flat.begin(), house_flat.end(), [](QChar c) { return util::one_of(c, u"-–—"); });
            // After a person's name only that shape, right after the name's
            // comma or its column's blanks.
            if (after_person) {
                const qsizetype lead = std::max(ls, start - 48);
                qsizetype b = start;
                while (b > lead && util::one_of(text.at(b - 1), u" \t\u00a0"))
                    --b;
                const bool tab = QStringView(text).mid(b, start - b).contains(u'\t');
                const bool name_right_before = b > lead && text.at(b - 1) == u','
                    ? start - b >= 1 && start - b <= 2 && name_ends_before(text, b - 1, lead)
                    : (start - b >= 2 || tab) && name_ends_before(text, b, lead);
                // Else only as an address given in full before, its city and street named there.
                if ((!compact || !((under_name && opens_line) || name_right_before))
                    && (!street_named || m.start(QStringLiteral("city")) < 0 || m.matched(QStringLiteral("dated"))
                        || !named().contains(stem(m.group(QStringLiteral("city"))))))
                    break;
            }
            // A street named by a date is read only in that shape: «8 Марта, 5» alone is a date; so is one in capitals.
            if (!compact && (caps || m.matched(QStringLiteral("dated"))))
                break;
            if (!compact && ((m.start(QStringLiteral("city")) < 0 && city_end < 0) || again || comma)) {
                const QSet<QString>& named_streets = named();
                if (!named_streets.contains(stem(street))
                    || ((again || comma) && m.start(QStringLiteral("city")) >= 0
                        && !named_streets.contains(stem(m.group(QStringLiteral("city"))))))
                    break;
            }
            qsizetype end = city_end >= 0 ? city_end : from + m.end();
            while (end > start && blank_or_mark(text.at(end - 1)))
                --end;
            out.push_back(Span { start, end, ADDRESS, text.mid(start, end - start), QStringLiteral("regex:addr") });
            last_end = end;
            break;
        }
    }
}

// The addresses found from `first_found` on, as (start, end) ascending by start.
std::vector<std::pair<qsizetype, qsizetype>> addresses_found(const std::vector<Span>& out, std::size_t first_found)
{
    std::vector<std::pair<qsizetype, qsizetype>> found;
    for (std::size_t k = first_found; k < out.size(); ++k)
        if (out[k].category == ADDRESS)
            found.emplace_back(out[k].start, out[k].end);
    std::sort(found.begin(), found.end());
    return found;
}

// A postcode alone on its line, perhaps after its label («Индекс 346880»),
// just under an address or over one: the sender's postcode written apart.
void add_lone_postcodes(
    const QString& text, const Folded& folded, bool ascii, std::size_t first_found, std::vector<Span>& out)
{
    const std::vector<std::pair<qsizetype, qsizetype>> found = addresses_found(out, first_found);
    if (found.empty())
        return;
    const auto address_ends_at = [&](qsizetype line_end) {
        // An address ending on the line that ends at `line_end`, only blanks after it.
        auto it = std::lower_bound(found.begin(), found.end(), std::make_pair(line_end, qsizetype { -1 }));
        for (int back = 0; back < 8 && it != found.begin(); ++back) {
            --it;
            if (it->second <= line_end && it->second >= line_end - 4)
                return std::all_of(text.begin() + it->second, text.begin() + line_end, blank_or_mark);
        }
        return false;
    };
    // Its city without its kind may stand before it, joined to it later
    // («113439,⏎   Калуга, ул. Советская, …»).
    static const Regex bare_city(
        QStringLiteral(R"([А-ЯЁ][а-яё]{1,30}+(?:[ \x{a0}\-][А-ЯЁ][а-яё]{1,30}+)?,[ \x{a0}]{1,2}+)"));
    const auto address_opens_at = [&](qsizetype line_start) {
        qsizetype s = line_start;
        while (s < text.size() && s - line_start < 16 && (text.at(s) == u' ' || text.at(s) == u'\t'))
            ++s;
        const auto opens = [&](qsizetype at) {
            return std::binary_search(found.begin(), found.end(), std::make_pair(at, qsizetype { -1 }),
                [](const auto& a, const auto& b) { return a.first < b.first; });
        };
        if (opens(s))
            return true;
        const auto city = s < text.size() && text.at(s).isUpper() ? bare_city.match_at(text, s) : std::nullopt;
        return city && opens(city->end());
    };
    static const Regex alone(
        QStringLiteral(R"(^[ \t\x{a0}]*+(?:(?i:индекс|почтовый индекс)[ \t\x{a0}]*+:?[ \t\x{a0}]*+)?$)"));
    // A post office's own postcode on a receipt («ОПС Батайск 346880») is an
    // address too: the office's, left in clear with a body's contacts, and
    // so never masked where the sender's postcode is the same.
    static const Regex post_office(
        QStringLiteral(R"((?<!\w)ОПС[ \t\x{a0}]{1,4}+(?:[А-ЯЁ][а-яё\-]{2,30}+[ \t\x{a0}]{1,4}+)?$)"));
    static const Regex labelled(QStringLiteral(
        R"((?<!\w)(?i:почтовый[ \t\x{a0}]{1,4}+)?(?i:индекс)[ \t\x{a0}]{0,4}+:?[ \t\x{a0}]{0,4}+$)"));
    static const Regex address_label(QStringLiteral(
        R"((?<!\w)(?i:адрес|место|места)[а-яё]{0,4}+(?:[ \t\x{a0}]{1,4}+[а-яё]{1,20}+){0,3}[ \t\x{a0}]{0,4}+:[ \t\x{a0}]*+$)"));
    for (const auto& [at, length] : folded.runs_of_digits(ascii)) {
        if (length != 6)
            continue;
        if (at >= 4 && post_office.contains(text.mid(std::max<qsizetype>(0, at - 44), std::min<qsizetype>(at, 44)))) {
            out.push_back(Span { at, at + length, ADDRESS, text.mid(at, length), QStringLiteral("regex:addr") });
            continue;
        }
        // After its label it is a postcode wherever it stands, in a form's
        // cell too («Индекс: 620075   | Индекс: 420107»), an address found.
        if (at >= 6 && labelled.contains(text.mid(std::max<qsizetype>(0, at - 24), std::min<qsizetype>(at, 24)))
            && (at + length == text.size() || blank_or_mark(text.at(at + length)) || text.at(at + length) == u'|'
                || text.at(at + length) == u'\n' || text.at(at + length) == u'\r')) {
            out.push_back(Span { at, at + length, ADDRESS, text.mid(at, length), QStringLiteral("regex:addr") });
            continue;
        }
        const auto [ls, le] = line_around(text, at, 40);
        if ((ls > 0 && text.at(ls - 1) != u'\n') || (le < text.size() && text.at(le) != u'\n' && text.at(le) != u'\r'))
            continue;
        if (!std::all_of(text.begin() + at + length, text.begin() + le, blank_or_mark))
            continue;
        // Or after an address's label, the rest on the lines below
        // («Фактический адрес: 113439,⏎   Калуга, ул. …»).
        const bool after_label = !alone.contains(text.mid(ls, at - ls));
        if (after_label && !address_label.contains(text.mid(ls, at - ls)))
            continue;
        // Inside an address found: among the few that begin before it.
        bool inside = false;
        auto it = std::upper_bound(found.begin(), found.end(), std::make_pair(at, text.size()));
        for (int back = 0; back < 8 && it != found.begin() && !inside; ++back)
            inside = (--it)->second > at;
        if (inside)
            continue;
        const bool under = ls >= 1 && address_ends_at(ls - 1);
        qsizetype next = le;
        if (next < text.size() && text.at(next) == u'\r')
            ++next;
        const bool over = next + 1 < text.size() && address_opens_at(next + 1);
        if ((under && !after_label) || over)
            out.push_back(Span { at, at + length, ADDRESS, text.mid(at, length), QStringLiteral("regex:addr") });
    }
    // So is a region closing the line after an address's label, the rest
    // on the indented line below («Адрес: Чувашская Респ.,⏎   Чебоксары, ул. …»).
    // Read at each colon whose label is an address's, not over the whole text.
    static const Regex label_before(QStringLiteral(
        R"((?<![\w\-])(?i:адрес|жительства|регистрации|пребывания|проживания)[а-яё]{0,4}+[ \t\x{a0}]{0,4}+$)"));
    static const Regex region_after(QStringLiteral(
        R"([ \t\x{a0}]*+\K(?:[А-ЯЁ][А-ЯЁа-яё\-]{2,30}(?:ая|ий|ый|ой)[ \t\x{a0}]{1,2}+(?:обл\.|область|край|Респ\.|Республика|АО|)"
        R"(автономный[ \t\x{a0}]округ)|(?:Республика|Респ\.)[ \t\x{a0}][А-ЯЁ][а-яё]{2,30}+)(?=,[ \t\x{a0}]*+\r?\n))"));
    for (qsizetype c = text.indexOf(u':'); c >= 0; c = text.indexOf(u':', c + 1)) {
        qsizetype w = c;
        while (w > 0 && c - w < 4 && util::one_of(text.at(w - 1), u" \t\u00a0"))
            --w;
        if (w == 0 || !text.at(w - 1).isLetter())
            continue;
        const qsizetype from = std::max<qsizetype>(0, c - 24);
        if (!label_before.contains(text.mid(from, c - from)))
            continue;
        const auto m = region_after.match_at(text, c + 1);
        if (!m)
            continue;
        // The pattern reads the comma, blanks and the line's break after
        // the region: its break is right there.
        qsizetype next = m->end();
        if (next < text.size() && text.at(next) == u',')
            ++next;
        while (next < text.size() && util::one_of(text.at(next), u" \t\u00a0"))
            ++next;
        if (next < text.size() && text.at(next) == u'\r')
            ++next;
        const bool inside = std::any_of(
            found.begin(), found.end(), [&](const auto& a) { return a.first <= m->start() && m->start() < a.second; });
        if (next > 0 && !inside && next + 1 < text.size() && address_opens_at(next + 1))
            out.push_back(Span { m->start(), m->end(), ADDRESS, text.mid(m->start(), m->end() - m->start()),
                QStringLiteral("regex:addr") });
    }
}

// A garden or dacha partnership named as where one lives, with no street
// after it, perhaps with its plot: «проживала в ДНП Волжские дали», «жил в
// СНТ «Ромашка»», «проживал на территории СНТ «Ромашка» на участке № 12».
// Its name is quoted, or up to three words closed by a mark or the line's
// end, a word in small letters only after an adjective («Волжские дали»,
// never «Ромашка летом»); read in fixed windows from its short form.
void add_partnership_homes(const Folded& folded, std::vector<Span>& out)
{
    const QString& text = folded.text;
    static const Regex lives(
        QStringLiteral(R"((?<!\w)(?:прожива|жил|живёт|живет|зарегистрир)[а-яё]{0,10}+[ \t\x{a0}]++)"
                       R"((?:[а-яё]{1,20}+[ \t\x{a0}]++){0,2}(?:в|на[ \t\x{a0}]++территории)[ \t\x{a0}]++$)"));
    static const Regex named(QStringLiteral(
        R"(^(?:СНТСН|СНТ|ДНТСН|ДНТ|ДНП|ТСН|НСТ|СНП|ОНТ|ДПК|КП|(?:СТ|снт|днт|тсн)(?=[ \t\x{a0}]{1,3}+[«"])|)"
        // Written out in full before its quoted name: «в садоводческом
        // некоммерческом товариществе «Заря»».
        R"((?:[Сс]адоводческ|[Дд]ачн)[а-яё]{2,4}+(?:[ \t\x{a0}]некоммерческ[а-яё]{2,4}+)?[ \t\x{a0}](?:товариществ|партн[её]рств)[а-яё]{1,3}+)"
        R"((?:[ \t\x{a0}]собственников[ \t\x{a0}]недвижимости)?(?=[ \t\x{a0}]{1,3}+[«"]))[ \t\x{a0}]{1,3}+)"
        R"((?:№[ \t\x{a0}]?+\d{1,4}+[ \t\x{a0}]{1,2}+(?=[«"]))?)"
        R"((?:«[^«»\n]{1,60}»|"[^"\n]{1,60}"|[А-ЯЁ][а-яё\-]{1,30}+(?:[ \t\x{a0}]{1,2}+(?:[А-ЯЁ][а-яё\-]{1,30}+|)"
        R"((?<=(?:ие|ые|ая|яя|ый|ий|ое|ее)[ \t\x{a0}])[а-яё]{2,20}+)){0,2})"
        R"((?=[ \t\x{a0}]*+(?:[,.;:)\r\n]|$)|,?[ \t\x{a0}]{1,2}+(?:на[ \t\x{a0}]{1,2}+)?(?:участк|уч\.))))"
        // Its plot may follow, perhaps after its tract: «… СНТ «Ромашка» на
        // участке № 12», «СНТ «Луч», массив 3, уч. 7».
        R"((?<plot>(?:,[ \t\x{a0}]{1,2}+массив[ \t\x{a0}]{1,2}+(?:№[ \t\x{a0}]?)?(?:\d{1,4}+(?!\d)|«[^«»\n]{1,40}+»))?)"
        R"(,?[ \t\x{a0}]{1,2}+(?:на[ \t\x{a0}]{1,2}+)?(?:участк[еау]|участок|уч\.)[ \t\x{a0}]?+№?[ \t\x{a0}]?+\d{1,4}+(?!\d))?)"));
    for (const qsizetype at : folded.written_starts_of(kPartnershipForms)) {
        if (at < 4 || text.at(at - 1).isLetterOrNumber())
            continue;
        const auto m = named.search(text.mid(at, 100));
        if (!m || (at + m->end() < text.size() && text.at(at + m->end()).isLetterOrNumber()))
            continue;
        // With its plot it is a property's address whatever the verb: «имеет
        // дачу в СНТ «Заря» на участке 92»; without, only where one lives.
        const qsizetype from = std::max<qsizetype>(0, at - 48);
        if (!m->matched(QStringLiteral("plot")) && !lives.contains(text.mid(from, at - from)))
            continue;
        out.push_back(Span { at, at + m->end(), ADDRESS, m->group(), QStringLiteral("regex:addr") });
    }
}

// A village named with its district or region in the genitive after the
// words of a residence or of where one's property is, with no street
// («проживает в с. Красный Яр Кстовского муниципального района
// Нижегородской области», «адрес: дер. Берёзовка Заокского района», «по
// месту нахождения имущества в х. Лебяжий Ейского района»): the kind's
// word opens it, the name's one to three words follow, then the district,
// the region or both. An address
// read from inside it or just after it (its street and house) is joined to
// it, whatever words stand before. A village alone («в с. Ивановка») or one
// with no street after other words (a court's seat, a scene) stays as it was.
void add_villages_of_districts(
    const QString& text, const Folded& folded, std::size_t first_found, std::vector<Span>& out)
{
    static const Regex lives(
        QStringLiteral(
            R"((?<!\w)(?:прожива|жив[уёе]|жил|зарегистрир|переехал|выехал|прибыл|вселил|адрес|)"
            R"(жительства|регистрации|пребывания|проживания|нахождения)[а-яё]{0,10}+[ \t\x{a0}]*+[:|]?\s*+)"
            R"((?:[а-яё]{1,20}+[ \t\x{a0}]++){0,2}(?:(?:в|на)\s++)?$)"),
        Regex::CaseInsensitive);
    static const QString village_pattern = [] {
        const QString gap = QStringLiteral(R"((?:[ \t\x{a0}]{1,2}+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,16}+))");
        const QString sep = QStringLiteral("(?:,?") + gap + u')';
        const QString kind = QStringLiteral(
            R"((?:д\.|дер\.|деревн[яеию]|с\.|село|селе|сел\.|х\.|хут\.|хутор[еа]?|ст-ц[аеыу]|станиц[аеыу]|пос\.|п\.|)"
            R"((?:рабоч(?:ий|ем|его)[ \t\x{a0}])?(?:посёл|посел)(?:ок|ке|ка)(?:[ \t\x{a0}]городского[ \t\x{a0}]типа)?|)"
            R"(пгт\.?|рп\.?|р\.[ \t\x{a0}]?п\.|аул[еа]?|слобод[аеы])(?!\w))");
        const QString word = QStringLiteral(R"([А-ЯЁ][а-яё]{1,30}+(?:-[А-ЯЁа-яё][а-яё]{1,30}+){0,2})");
        // «Кстовского (муниципального) района», «Богородского городского
        // округа», «городского округа Истра», «Немецкого национального
        // района», «Азовского немецкого национального района».
        const QString district = QStringLiteral(R"((?:(?:[А-ЯЁ][а-яё]{2,30}+-)?[А-ЯЁ][а-яё]{2,30}(?:ого|его))") + gap
            + QStringLiteral(R"((?:(?:муниципального|городского|(?:[а-яё]{3,20}+(?<=ого|его))") + gap
            + QStringLiteral(")?национального)") + gap
            + QStringLiteral(R"()?(?:района|р-на|округа|[гм]\.[ \t\x{a0}]?о\.)|(?:муниципального|городского))") + gap
            + QStringLiteral("(?:района|округа)") + gap + word + u')';
        // «Нижегородской области», «Краснодарского края», «Республики Адыгея»,
        // «Чувашской Республики», «РТ».
        const QString region = QStringLiteral(R"((?:[А-ЯЁ][а-яё]{2,30}(?:ой|ого))") + gap
            + QStringLiteral(R"((?:области|обл\.|края|Республики|автономного)") + gap
            + QStringLiteral(R"(округа)|Респ(?:ублики|\.))") + gap + word
            + QStringLiteral(R"(|(?:РТ|РБ|РД|РМЭ|КБР|ХМАО|ЯНАО|НСО|МО|ЛО)(?!\w)))");
        return kind + gap + word + QStringLiteral("(?:") + gap + word + QStringLiteral("){0,2}?(?:") + sep + district
            + QStringLiteral("(?:") + sep + region + QStringLiteral(")?|") + sep + region
            + QStringLiteral(R"()(?![\w\-]))");
    }();
    static const Regex village(village_pattern);
    // In capitals the same words, their letters' case aside: «ПРОЖИВАЕТ В Д.
    // МАЛИНОВКА ГАЛИЧСКОГО РАЙОНА, УЛ. ЛЕСНАЯ, Д. 7».
    static const Regex village_caps(village_pattern, Regex::CaseInsensitive);
    // A house with no street may follow the district: «х. Лебяжий Ейского
    // района, д. 17», «… области в доме № 5, кв. 2», a bare number after a
    // comma («…р-на, 56»), never a year's or a measure's.
    static const QString house_after_village_pattern = [] {
        const QString gap = QStringLiteral(R"((?:[ \t\x{a0}]{1,2}+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,16}+))");
        const QString number
            = QStringLiteral(R"([ \t\x{a0}]?+(?:№[ \t\x{a0}]?+)?\d{1,4}+[А-Яа-я]?(?:/\d{1,4}+)?(?![\w/\-]))");
        return QStringLiteral("(?:,?") + gap + QStringLiteral(R"((?:в[ \t\x{a0}]{1,2}+)?(?:д\.|дом[еа]?|)")
            + QStringLiteral(R"(домовладени[еия])(?!\w)|,)") + gap
            + QStringLiteral(
                R"((?=\d{1,3}+(?![\d/\-]|[.,]\d)(?![ \t\x{a0}]*+(?:г\.|год|лет|км|м\.|м(?!\w)|руб|%|тыс|час|чел)))))")
            + number + QStringLiteral("(?:,?") + gap
            + QStringLiteral(R"((?:в[ \t\x{a0}]{1,2}+)?(?:кв\.|квартир[аеуы])(?!\w))") + number + QStringLiteral(")?");
    }();
    static const Regex house_after_village(house_after_village_pattern);
    static const Regex house_after_village_caps(house_after_village_pattern, Regex::CaseInsensitive);
    static const Regex house_before_village(QStringLiteral(
        R"((?<![\w\-])(?:доме|д\.)[ \t\x{a0}]{1,2}+(?:№[ \t\x{a0}]?+)?\d{1,4}+[А-Яа-я]?(?:/\d{1,4}+)?)"
        R"((?:,?[ \t\x{a0}]{1,2}+(?:кв\.|квартире)[ \t\x{a0}]{0,2}+\d{1,4}+)?,?[ \t\x{a0}]{1,2}+в[ \t\x{a0}]{1,2}+$)"));
    // Where the addresses found so far end: a village after one of them
    // and «на» or «в» is the next of a move («с ул. Мира, д. 4 на деревню …»).
    std::vector<qsizetype> ends;
    for (std::size_t k = first_found; k < out.size(); ++k)
        if (out[k].category == ADDRESS)
            ends.push_back(out[k].end);
    std::sort(ends.begin(), ends.end());
    const auto after_address = [&](qsizetype at) {
        const auto e = std::lower_bound(ends.begin(), ends.end(), at - 8);
        if (e == ends.end() || *e > at)
            return false;
        const QString between = text.mid(*e, at - *e).trimmed();
        return between == u"на" || between == u"в";
    };
    // A party's name and a comma before it make it the party's home with no
    // label: «Ответчик: Петров П.П., д. Ивановка Раменского района».
    const auto after_party = [&text](qsizetype at) {
        qsizetype e = at;
        while (e > 0 && at - e < 4 && util::one_of(text.at(e - 1), u" \t\u00a0"))
            --e;
        if (e == 0 || text.at(e - 1) != u',')
            return false;
        --e;
        return name_ends_before(text, e, std::max<qsizetype>(0, e - 40));
    };
    // The kind's words and the blanks after them hold small letters, dots,
    // hyphens and blanks alone, and the name opens with a capital and a
    // small letter: most kinds' words (a house's «д. 5», a clause's «п. 3»)
    // are passed over without the pattern.
    const auto name_follows = [&text](qsizetype at) {
        constexpr qsizetype kLongestKind = 64;
        qsizetype j = at;
        while (j < text.size() && j - at < kLongestKind) {
            const char16_t c = text.at(j).unicode();
            if (!((c >= u'а' && c <= u'я') || c == u'ё' || c == u'.' || c == u'-' || c == u' ' || c == u'\t'
                    || c == u'\r' || c == u'\n' || c == 0xa0))
                break;
            ++j;
        }
        if (j + 1 >= text.size())
            return false;
        const char16_t c = text.at(j).unicode(), d = text.at(j + 1).unicode();
        return ((c >= u'А' && c <= u'Я') || c == u'Ё') && ((d >= u'а' && d <= u'я') || d == u'ё');
    };
    // In capitals the kind's capitals, dots and hyphens, then a word of two capitals at least.
    const auto caps_name_follows = [&text](qsizetype at) {
        constexpr qsizetype kLongestKind = 32;
        qsizetype j = at;
        while (j < text.size() && j - at < kLongestKind && (text.at(j).isUpper() || util::one_of(text.at(j), u".-")))
            ++j;
        const qsizetype kind_end = j;
        while (j < text.size() && j - kind_end < 4 && util::one_of(text.at(j), u" \t\u00a0"))
            ++j;
        return j > kind_end && j + 1 < text.size() && text.at(j).isUpper() && text.at(j + 1).isUpper();
    };
    // The kinds' words at a word's start, found in the folded text with the
    // other readers' starting words: a capital's kind word fails the pattern.
    for (const qsizetype at : folded.starts_of(start_words(), village_group())) {
        if (at > 0 && text.at(at - 1).isLetter())
            continue;
        const bool caps = text.at(at).isUpper() && at + 1 < text.size() && !text.at(at + 1).isLower();
        if (caps ? !caps_name_follows(at) : !name_follows(at))
            continue;
        const auto m = (caps ? village_caps : village).match_at(text, at);
        if (!m)
            continue;
        // A house may stand before it: «проживает в доме 5 в д. Горки Ейского района».
        qsizetype lead = at;
        {
            const qsizetype back = std::max<qsizetype>(0, at - 48);
            if (const auto h = house_before_village.search(text.mid(back, at - back)))
                lead = back + h->start();
        }
        const qsizetype from = std::max<qsizetype>(0, lead - 60);
        const bool residence = lives.contains(text.mid(from, lead - from)) || after_address(at) || after_party(lead);
        const auto house = (caps ? house_after_village_caps : house_after_village).match_at(text, m->end());
        const qsizetype end = house ? house->end() : m->end();
        // The street and house read as an address of their own from inside
        // it or right after its comma join it, a preposition between
        // included («… Ейского р-на, на ул. Мира, в доме 5»).
        std::size_t joined = out.size();
        for (std::size_t k = first_found; k < out.size(); ++k) {
            const Span& a = out[k];
            if (a.category != ADDRESS || a.end <= end || a.start < at)
                continue;
            qsizetype between = end;
            const auto skip_blanks = [&](qsizetype limit) {
                while (between < a.start && between < limit
                    && (text.at(between) == u',' || text.at(between).isSpace()))
                    ++between;
            };
            skip_blanks(end + 4);
            if (between > end && between + 3 <= a.start && text.at(between + 2).isSpace()
                && (QStringView(text).mid(between, 2) == u"на" || QStringView(text).mid(between, 2) == u"по")) {
                between += 2;
                skip_blanks(between + 3);
            }
            if (a.start <= between)
                joined = k;
        }
        // Its street and house make it an address whatever stands before it.
        if (joined < out.size()) {
            out[joined].start = at;
            out[joined].value = text.mid(at, out[joined].end - at);
            continue;
        }
        // An address that takes in its name but not its district goes on
        // to its end: «ул. Мира, д. 4 в с. Красный Яр Самарской области»;
        // so does one whose house ends just before it, «в» between («на
        // улице Рябиновой, дом 26, в пос. Октябрьский⏎Галичского района»).
        const auto house_then_in = [&](const Span& a) {
            if (a.end > at || at - a.end > 8 || a.end == 0 || !text.at(a.end - 1).isDigit())
                return false;
            const QString between = text.mid(a.end, at - a.end);
            return util::strip(between, QStringLiteral(" ,\t\u00a0\r\n")) == u"в";
        };
        bool extended = false;
        for (std::size_t k = first_found; k < out.size() && !extended; ++k) {
            Span& a = out[k];
            if (a.category == ADDRESS && a.start < at && a.end < end && (a.end > at || house_then_in(a))) {
                a.end = end;
                a.value = text.mid(a.start, end - a.start);
                extended = true;
            }
        }
        if (extended)
            continue;
        if (residence)
            out.push_back(Span { lead, end, ADDRESS, text.mid(lead, end - lead), QStringLiteral("regex:addr") });
    }
}

// Where a house named in a phrase («в доме 10, кв. 5») that begins at `at`
// ends; -1 when none begins there.
qsizetype house_in_phrase_end(const QString& text, qsizetype at)
{
    static const Regex in_house(QStringLiteral(
        R"([ \t\x{a0}]{1,2}+в[ \t\x{a0}]{1,2}+доме[ \t\x{a0}]{1,2}+(?:№[ \t\x{a0}]?)?\d{1,4}+[А-Яа-я]?(?:/\d{1,4}+[А-Яа-я]?)?)"
        R"((?:,?[ \t\x{a0}]{1,2}+(?:корпус[еа]?|корп\.|стр\.|строени[еи]|кв\.|квартир[аеы])[ \t\x{a0}]{0,2}+(?:№[ \t\x{a0}]?)?)"
        R"(\d{1,4}+[А-Яа-я]?){0,3}(?![\w/\-]))"));
    // Matched in a window of its own: a match on the whole text would check
    // the whole text again whenever other subjects came between (one for
    // each street of a story). A match that reaches the window's end is
    // tried on the whole text.
    constexpr qsizetype kWindow = 160;
    const QString window = text.mid(at, kWindow);
    const auto m = in_house.match_at(window);
    if (m && m->end() == window.size() && at + window.size() < text.size()) {
        const auto whole = in_house.match_at(text, at);
        return whole ? whole->end() : -1;
    }
    return m ? at + m->end() : -1;
}

// A street with its city in the genitive keeps its house after the city:
// «на ул. Ленина г. Казани в доме 10, кв. 5». Read at each address's end.
void add_houses_after_city(const QString& text, std::size_t first_found, std::vector<Span>& out)
{
    static const Regex city_last(
        QStringLiteral(R"((?<![А-ЯЁа-яё])(?:г\.|города)[ \t\x{a0}]?[А-ЯЁ][а-яё]{1,30}+(?:-[А-ЯЁа-яё][а-яё]{1,30}+){0,2}$)"));
    for (std::size_t k = first_found; k < out.size(); ++k) {
        Span& a = out[k];
        if (a.category != ADDRESS || a.end >= text.size() || a.end - a.start > 200)
            continue;
        if (!city_last.contains(a.value.right(48)))
            continue;
        if (const qsizetype end = house_in_phrase_end(text, a.end); end > 0) {
            a.end = end;
            a.value = text.mid(a.start, a.end - a.start);
        }
    }
}

qsizetype house_run_end(const QString& text, qsizetype at, bool caps = false);

// The addresses found from `first_found` on, by where they start: the
// readers joining an address to the next one walk them in this order.
std::vector<std::size_t> addresses_in_order(const std::vector<Span>& out, std::size_t first_found)
{
    std::vector<std::size_t> order;
    for (std::size_t k = first_found; k < out.size(); ++k)
        if (out[k].category == ADDRESS)
            order.push_back(k);
    std::sort(order.begin(), order.end(), [&out](std::size_t a, std::size_t b) { return out[a].start < out[b].start; });
    return order;
}

// Drops the spans from `first_found` on that `marked` marks, keeping the
// others in their order.
void drop_marked(std::vector<Span>& out, std::size_t first_found, const std::vector<char>& marked)
{
    std::size_t kept = first_found;
    for (std::size_t k = first_found; k < out.size(); ++k)
        if (!marked[k] && kept++ != k)
            out[kept - 1] = std::move(out[k]);
    out.resize(kept);
}


// A street's former name in brackets between its name and its house is
// part of the address: «ул. Муромская (до 1992 г. – ул. Свердлова), д. 12»,
// «ул. Летнинской (бывшая ул. Фурманова), в доме 7/2», «ул. Им. Рахова
// В.Г.⏎(бывш. ул. Рабочая), д. 61/71». The address before the bracket is
// joined with the house after it, and the former street within, as one.
void add_former_names(const QString& text, std::size_t first_found, std::vector<Span>& out)
{
    static const Regex former(QStringLiteral(
        R"(^[ \t\x{a0}]{0,2}+(?:\r?\n[ \t\x{a0}]{0,16}+)?\((?:[Бб]ывш(?:\.|ая|ий|ее|ей|его)|[Пп]режн(?:ее|ие)|[Сс]тар(?:ое|ые)|)"
        R"([Рр]анее|до[ \t\x{a0}](?:\d{4}+|переименовани)))"));
    const std::vector<std::size_t> order = addresses_in_order(out, first_found);
    if (order.size() < 2)
        return;
    std::vector<char> gone(out.size(), 0);
    constexpr qsizetype kBracket = 80;
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        Span& a = out[order[i]];
        qsizetype b = a.end;
        while (b < text.size() && b - a.end < 20 && text.at(b).isSpace())
            ++b;
        if (gone[order[i]] || b + 4 >= text.size() || text.at(b) != u'(' || !former.match_at(text.mid(a.end, 24)))
            continue;
        const qsizetype close = find_within(text, u')', a.end, kBracket);
        if (close < 0 || QStringView(text).mid(b, close - b).contains(u'\n'))
            continue;
        // The house after the bracket: its comma, perhaps «в» of a phrase.
        qsizetype h = close + 1;
        if (h < text.size() && text.at(h) == u',')
            ++h;
        while (h < text.size() && h - close < 4 && util::one_of(text.at(h), u" \t\u00a0"))
            ++h;
        if (h + 1 < text.size() && text.at(h) == u'в' && util::one_of(text.at(h + 1), u" \t\u00a0"))
            h += 2;
        std::size_t j = i + 1;
        while (j < order.size() && out[order[j]].end <= close)
            ++j;
        if (j < order.size() && out[order[j]].start == h && address_words().any_in(out[order[j]].value)) {
            for (std::size_t g = i + 1; g <= j; ++g)
                gone[order[g]] = 1;
            a.end = out[order[j]].end;
        } else {
            // A house the pattern reads as no address of its own: a house
            // alone after the bracket («…), д. 7», «…), в доме 7»).
            const bool comma = close + 1 < text.size() && text.at(close + 1) == u',';
            qsizetype e = comma ? house_run_end(text, close + 1) : -1;
            if (e < 0)
                e = house_in_phrase_end(text, close + (comma ? 2 : 1));
            if (e < 0)
                continue;
            for (j = i + 1; j < order.size() && out[order[j]].start < e; ++j)
                gone[order[j]] = 1;
            --j;
            a.end = std::max(a.end, e);
        }
        a.value = text.mid(a.start, a.end - a.start);
        i = j;
    }
    drop_marked(out, first_found, gone);
}

// A garage cooperative with its box, or a partnership's plot named before
// the partnership, as papers write them in any case: «ГСК № 12, бокс 7»,
// «ГК «Сокол», гаражный бокс № 30», «в гаражном боксе № 38 ГСК № 27 г.
// Ейска», «на участке № 97 в СНТ «Луч» Ейского района». The cooperative
// alone («председатель ГСК № 7») or the box alone names no one's holding.
const Regex& cooperative_holding_re()
{
    static const Regex re = [] {
        const QString gap = QStringLiteral(R"((?:[ \t\x{a0}]{1,2}+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,16}+))");
        // A line may break before the number's sign or after it.
        const QString sign = QStringLiteral(R"((?:[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,16}+(?:№[ \t\x{a0}]?+)?|)")
            + QStringLiteral(R"([ \t\x{a0}]{0,2}+(?:№(?:[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,16}+|[ \t\x{a0}]?+))?))");
        const QString number = sign + QStringLiteral(R"(\d{1,4}+[А-Яа-я]?(?![\w/\-]))");
        // A quoted name may be wrapped onto the next line («СНТ «Лесная⏎поляна»»).
        const QString quoted
            = QStringLiteral(R"((?:«[^«»\n]{1,60}+(?:\n[^«»\n]{1,60}+)?»|"[^"\n]{1,60}+(?:\n[^"\n]{1,60}+)?"))");
        const QString by_number_or_name = QStringLiteral(R"((?:-\d{1,4}+(?![\d\-])|)") + gap + QStringLiteral(R"((?:№)")
            + sign + QStringLiteral(R"(\d{1,4}+(?![\d\-])|)") + quoted + QStringLiteral("))");
        const QString coop = QStringLiteral(R"((?:ГСК|ГК|ПГК|ГСПК|ПГСК|ГПК|[Гг]аражн(?:ый|ого|ом)(?:)") + gap
            + QStringLiteral(R"((?:строительн|потребительск)(?:ый|ого|ом))?)") + gap
            + QStringLiteral(R"(кооператив[аеу]?|[Гг]аражно-строительн(?:ый|ого|ом))") + gap
            + QStringLiteral(R"(кооператив[аеу]?))") + by_number_or_name;
        const QString box = QStringLiteral(R"((?:[Гг]аражн(?:ый|ом))") + gap
            + QStringLiteral(R"(бокс[еа]?|[Бб]окс[еа]?|[Гг]араж[еа]?|[Мм]ашино-мест[оеа])(?!\w))") + number;
        // Named before its cooperative or partnership, the box or the plot
        // is where one is only in the prepositional («в боксе № 3 ГСК № 8»):
        // «принял гаражный бокс № 3 в ГСК № 8» names a thing sold.
        const QString box_in = QStringLiteral(R"((?:[Гг]аражном)") + gap
            + QStringLiteral(R"(боксе|[Бб]оксе|[Гг]араже|[Мм]ашино-месте)(?!\w))") + number;
        const QString plot_in = QStringLiteral(R"((?:(?:[Сс]адов|[Зз]емельн|[Дд]ачн)ом)") + gap
            + QStringLiteral(R"()?(?:[Уу]частке|[Уу]ч\.))") + number;
        // Or by its kind written out: «в садоводческом некоммерческом
        // товариществе «Луч»».
        const QString partnership
            = QStringLiteral(R"((?:(?:СНТСН|СНТ|ДНТСН|ДНТ|ДНП|ТСН|НСТ|СНП|ОНТ|ДПК))") + by_number_or_name
            + QStringLiteral(R"(|(?:[Сс]адоводческ|[Сс]адов|[Дд]ачн|[Оо]городническ)(?:ом|ое|ого)(?:)") + gap
            + QStringLiteral(R"(некоммерческ(?:ом|ое|ого))?)") + gap
            + QStringLiteral(R"((?:товариществ|партн[её]рств)[еоа](?:)") + gap + QStringLiteral("собственников") + gap
            + QStringLiteral("недвижимости)?") + gap + quoted + u')';
        const QString in = QStringLiteral("(?:в") + gap + u')';
        // The city or the district whose the holding is, after it.
        const QString whose = QStringLiteral(R"((?:,?)") + gap + in + QStringLiteral(R"(?(?:г\.|город[еау]?)(?:)") + gap
            + QStringLiteral(R"(|(?<=\.)))")
            + QStringLiteral(
                R"((?:[А-ЯЁ][а-яё]{1,30}+(?<=ом|ем)[ \t\x{a0}])?[А-ЯЁ][а-яё]{1,30}+(?:-[А-ЯЁа-яё][а-яё]{1,30}+){0,2})")
            + QStringLiteral(R"(|)") + gap + QStringLiteral(R"([А-ЯЁ][а-яё]{2,30}+(?<=ого|его))") + gap
            + QStringLiteral(R"((?:(?:муниципального|городского))") + gap
            + QStringLiteral(R"()?(?:района|р-на|округа)(?!\w))?)");
        // Or the plot after its partnership, in brackets or in a phrase
        // down its line: «СНТ «Луч» (участок 15)», «в СНТ «Луч», по 2-й
        // линии, на участке 15».
        const QString plot_after = QStringLiteral(R"((?:[ \t\x{a0}]{0,2}+\((?:[Уу]часток|[Уу]ч\.))") + number
            + QStringLiteral(R"(\)|,?)") + gap + QStringLiteral(R"((?:по)") + gap
            + QStringLiteral(R"(\d{1,2}+-?[йя])") + gap + QStringLiteral(R"((?:линии|улице|аллее|проезду),?)") + gap
            + QStringLiteral(R"()?на)") + gap + plot_in + u')';
        return Regex(QStringLiteral("(?:") + coop + QStringLiteral(",?") + gap + box + u'|' + box_in + gap + in
            + QStringLiteral("?") + coop + whose + u'|' + plot_in + gap + in + QStringLiteral("?") + partnership + whose
            + u'|' + partnership + plot_after + u')');
    }();
    return re;
}

// Whether an address found holds a settlement's kind before a name.
bool holds_settlement(const QString& value)
{
    static const Regex kind(QStringLiteral(
        R"((?<![А-ЯЁа-яё])(?:г\.|город|гор\.|с\.|п\.|пос\.|д\.[ \t\x{a0}]?+[А-ЯЁ]|дер\.|х\.|ст-ца|пгт))"));
    return kind.contains(value);
}

// A street and its house with no settlement keep their city after them in
// the prepositional or the genitive, after a comma or a line break: «по ул.
// Мира, д. 5, кв. 3, в г. Казани», «…, кв. 7, в городе Нижнем Новгороде»,
// «дома 5 по ул. Мира в⏎г. Самаре», «д. 9 по ул. Мира г.⏎Твери». Read at
// each address's end, in a fixed window.
void add_cities_after_house(const QString& text, std::size_t first_found, std::vector<Span>& out)
{
    static const QString city_after_pattern =
        QStringLiteral(R"(,?(?:[ \t\x{a0}]{1,2}+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,16}+)(?:в)")
        + QStringLiteral(R"((?:[ \t\x{a0}]{1,2}+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,16}+))?)")
        + QStringLiteral(
            R"((?:г\.(?:[ \t\x{a0}]?+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,16}+)|город[еа](?:[ \t\x{a0}]{1,2}+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,16}+)))")
        + QStringLiteral(R"((?:[А-ЯЁ][а-яё]{1,30}+(?<=ом|ем|ого|его)[ \t\x{a0}])?[А-ЯЁ][а-яё]{1,30}+)")
        + QStringLiteral(R"((?:(?<=е|и|ы|а|я|во|но|ах|ях)(?:-[а-яё]{2}-[А-ЯЁ][а-яё]{1,30}+)?|-[А-ЯЁ][а-яё]{1,30}+(?<=е|и|ы|а|я)))")
        + QStringLiteral(R"((?![\w\-]))");
    static const Regex city_after(city_after_pattern);
    // In capitals the same words, their letters' case aside: «НА ПР-ТЕ МИРА, Д. 16, КВ. 95 В Г. КИМРАХ».
    static const Regex city_after_caps(city_after_pattern, Regex::CaseInsensitive);
    static const Regex settlement_in_capitals(QStringLiteral(
        R"((?<![А-ЯЁ])(?:Г\.|ГОРОД|ГОР\.|С\.|П\.|ПОС\.|Д\.[ \t\x{a0}]?+[А-ЯЁ]|ДЕР\.|Х\.|СТ-ЦА|ПГТ))"));
    // A city of two words, its adjective first, wrapped between them at an
    // address's end: «…, г. Великие⏎Луки», «… в г. Нижнем⏎Новгороде»; a
    // person's initials on the next line are none of it.
    static const Regex adjective_last(QStringLiteral(
        R"((?<![\w\-])(?:г\.|город[еа]?)[ \t\x{a0}]?[А-ЯЁ][а-яё]{2,20}+(?<=ие|ий|ый|ая|ое|ые|ой|их|ом|ем|ем)$)"));
    static const Regex second_word(QStringLiteral(
        R"(^[ \t\x{a0}]*+\r?\n[ \t\x{a0}]*+[А-ЯЁ][а-яё]{2,20}+(?![\w\-])(?![ \t\x{a0}]?[А-ЯЁ]\.))"));
    // So does a village after «в», its name in the nominative: «дома 4 по
    // ул. Лесной в⏎д. Горки», «…, кв. 2, в пос. Новый Свет», «…, в с.⏎Горки».
    static const Regex village_after(
        QStringLiteral(R"(,?(?:[ \t\x{a0}]{1,2}+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,16}+)в)")
        + QStringLiteral(R"((?:[ \t\x{a0}]{1,2}+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,16}+))")
        + QStringLiteral(R"((?:(?:д|дер|с|п|пос|х|рп|р\.[ \x{a0}]?п)\.(?:[ \t\x{a0}]?+|)")
        // Over a line's break only a name that no sentence's word in small letters follows.
        + QStringLiteral(R"([ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,16}+(?=[А-ЯЁ][а-яё]{2,30}+(?![\w\-])(?![ \t\x{a0}]++[а-яё])))|)")
        + QStringLiteral(R"((?:пгт|рп)[ \t\x{a0}]))")
        + QStringLiteral(R"([А-ЯЁ][а-яё]{1,30}+(?:-[А-ЯЁа-яё][а-яё]{1,30}+){0,2}(?:[ \t\x{a0}][А-ЯЁ][а-яё]{1,30}+)?(?![\w\-]))"));
    // Or a village by its full word, «в» before it or its name in the
    // genitive, the line broken before it or inside it, which the pattern
    // reads on one line only: «дома 5 по ул. Мира в селе⏎Покровское», «…
    // по улице Садовой села⏎Никольское».
    static const Regex village_word_after(
        QStringLiteral(R"(,?(?:[ \t\x{a0}]{1,2}+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,16}+)(?:в)")
        + QStringLiteral(R"((?:[ \t\x{a0}]{1,2}+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,16}+))?)")
        + QStringLiteral(R"((?:сел[аео]|деревн[еи]|пос[её]лк[аеу]|хутор[ае]|станиц[еы]))")
        + QStringLiteral(R"((?:[ \t\x{a0}]{1,2}+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,16}+))")
        + QStringLiteral(R"([А-ЯЁ][а-яё]{1,30}+(?:-[А-ЯЁа-яё][а-яё]{1,30}+){0,2}(?:[ \t\x{a0}][А-ЯЁ][а-яё]{1,30}+)?(?![\w\-]))"));
    // In capitals the settlement by its full word in the genitive, which the
    // pattern in capitals does not know: «…, Д. 15Б ГОРОДА АРМАВИРА», «…
    // ГОРОДА НИЖНЕГО НОВГОРОДА», «… СТАНИЦЫ ЕЛИЗАВЕТИНСКОЙ»; a city's
    // first word only when it is an adjective, so no word after it is taken.
    static const Regex town_word_in_capitals(
        QStringLiteral(R"(,?(?:[ \t\x{a0}]{1,2}+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,16}+))")
        + QStringLiteral(R"((?:ГОРОДА|СЕЛА|ДЕРЕВНИ|ПОС[ЕЁ]ЛКА|ХУТОРА|СТАНИЦЫ)(?:[ \t\x{a0}]{1,2}+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,16}+))")
        + QStringLiteral(R"((?:[А-ЯЁ]{2,20}+(?<=ОГО|ЕГО|ЫХ|ИХ)[ \t\x{a0}])?[А-ЯЁ]{3,30}+(?:-[А-ЯЁ]{1,3}+-[А-ЯЁ]{2,30}+|-[А-ЯЁ]{2,30}+)?(?![\w\-]))"));
    for (std::size_t k = first_found; k < out.size(); ++k) {
        Span& a = out[k];
        if (a.category != ADDRESS || a.end >= text.size() || a.end - a.start > 200
            || std::none_of(a.value.begin(), a.value.end(), [](QChar c) { return c.isDigit(); }))
            continue;
        if (text.at(a.end) == u'\n' || text.at(a.end) == u'\r' || text.at(a.end) == u' ')
            if (adjective_last.contains(a.value.right(32)))
                if (const auto m = second_word.match_at(text.mid(a.end, 40), 0)) {
                    a.end += m->end();
                    a.value = text.mid(a.start, a.end - a.start);
                    continue;
                }
        const bool caps = std::none_of(a.value.begin(), a.value.end(), [](QChar c) { return c.isLower(); });
        if (holds_settlement(a.value) || (caps && settlement_in_capitals.contains(a.value)))
            continue;
        // In capitals an adjective in the nominative opens a city of two words
        // the pattern does not take whole: «В Г. ВЕЛИКИЕ ЛУКИ» is left as it was.
        static const Regex adjective_end(QStringLiteral(R"((?:ИЕ|ЫЕ|АЯ|ЯЯ|ИЙ|ЫЙ|ОЙ|ОЕ)$)"));
        if (caps)
            if (const auto m = city_after_caps.match_at(text, a.end); m && adjective_end.contains(m->group()))
                continue;
        if (auto m = (caps ? city_after_caps : city_after).match_at(text, a.end);
            m || (m = village_after.match_at(text, a.end)) || (m = village_word_after.match_at(text, a.end))
            || (m = town_word_in_capitals.match_at(text, a.end))) {
            a.end = m->end();
            a.value = text.mid(a.start, a.end - a.start);
        }
    }
}

// A residential complex named in quotes stands where a street does, its
// houses after it: «г. Тверь, ЖК «Солнечный», корп. 2, кв. 15», «в жилом
// комплексе «Заря», д. 4». Read in fixed windows from its word; the complex
// alone («застройщик ЖК «Заря»») names no home and stays in clear. The city
// and what stands before it (region, country, postcode), or an address
// found just before it, open the address; so they do a cooperative's holding.
void add_residential_complexes(
    const QString& text, const Folded& folded, std::size_t first_found, std::vector<Span>& out)
{
    static const Regex named(QStringLiteral(
        R"((?:ЖК|[Жж]ил(?:ой|ого|ом)[ \t\x{a0}]{1,2}+комплекс[аеу]?)[ \t\x{a0}]{1,2}+)"
        R"((?:«[^«»\n]{1,60}+»|"[^"\n]{1,60}+"|“[^“”\n]{1,60}+”))"
        R"((?:,?(?:[ \t\x{a0}]{1,2}+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,16}+))"
        R"((?:д\.|дом[аеу]?|корп\.|корпус[аеу]?|к\.|стр\.|строени[еяи]|кв\.|квартир[аеуы]|секци[яиюе]|)"
        R"(подъезд|оф\.|офис|пом\.|помещени[еяи]|уч\.|участ(?:ок|ке|ка)|эт\.|этаж))"
        R"([ \t\x{a0}]{0,2}+№?[ \t\x{a0}]{0,2}+\d{1,4}+[А-Яа-я]?(?:/\d{1,4}+[А-Яа-я]?)?(?![\w/\-])){1,6})"));
    static const Regex complex_alone(QStringLiteral(
        R"((?:ЖК|[Жж]ил(?:ой|ого|ом)[ \t\x{a0}]{1,2}+комплекс[аеу]?)[ \t\x{a0}]{1,2}+)"
        R"((?:«[^«»\n]{1,60}+»|"[^"\n]{1,60}+"|“[^“”\n]{1,60}+”),(?:[ \t\x{a0}]{1,2}+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,16}+))"));
    static const Regex street_first(QStringLiteral(R"((?:ул\.|улица|пр-кт|пр-т|просп\.|проспект|пер\.|переулок|б-р|бульвар|ш\.|шоссе|наб\.|пл\.)[ \t\x{a0}])"));
    // The city with what may stand before it, closing the text read back.
    static const Regex city_before(QStringLiteral(
        R"((?:(?:(?<!\d)\d{6}|Россия|Российская[ \t\x{a0}]Федерация|РФ|[А-ЯЁ][а-яё\-]{2,30}+[ \t\x{a0}](?:обл\.|область|край)|)"
        R"(Республика[ \t\x{a0}][А-ЯЁ][а-яё\-]{2,30}+),[ \t\x{a0}]{1,2}+){0,4})"
        R"((?:г\.|город)[ \t\x{a0}]?[А-ЯЁ][а-яё]{1,30}+(?:-[А-ЯЁа-яё][а-яё]{1,30}+){0,2})"
        R"((?:,[ \t\x{a0}]{1,2}+(?<!\d)\d{6})?,?[ \t\x{a0}]{0,2}+(?:\r?\n[ \t\x{a0}]{0,16}+)?$)"));
    // The complex's words in any case, read with the other readers' words:
    // the pattern, in its own cases, tells.
    for (const qsizetype at : folded.starts_of(start_words(), residential_group())) {
        if (at > 0 && text.at(at - 1).isLetterOrNumber())
            continue;
        auto m = named.match_at(text, at);
        if (!m)
            m = cooperative_holding_re().match_at(text, at);
        qsizetype end = m ? m->end() : -1;
        // Or a street with its house after the complex, found already, the
        // city before it: «г. Казань, ЖК «Заря», ул. Мира, д. 5».
        const bool street_after = !m;
        if (!m)
            if (const auto q = complex_alone.match_at(text, at))
                for (std::size_t k = first_found; k < out.size(); ++k)
                    if (out[k].category == ADDRESS && out[k].start == q->end() && street_first.match_at(out[k].value))
                        end = out[k].end;
        if (end < 0)
            continue;
        qsizetype start = at;
        // The gap back to what stands before: a comma, blanks, one line break.
        qsizetype gap = at;
        while (gap > 0 && at - gap < 24 && (text.at(gap - 1) == u',' || text.at(gap - 1).isSpace()))
            --gap;
        bool joined = false;
        for (std::size_t k = first_found; k < out.size(); ++k) {
            const Span& a = out[k];
            if (a.category == ADDRESS && a.start < gap && a.end >= gap && a.end <= at) {
                start = std::min(start, a.start);
                joined = true;
            }
        }
        if (!joined) {
            const qsizetype from = std::max<qsizetype>(0, at - 160);
            const QString before = text.mid(from, at - from);
            if (const auto c = city_before.search(before))
                start = from + c->start();
        }
        if (street_after && start == at)
            continue;
        // What it takes in is its own: the parts read alone go.
        std::size_t kept = first_found;
        for (std::size_t k = first_found; k < out.size(); ++k)
            if (!(out[k].category == ADDRESS && out[k].start >= start && out[k].end <= end))
                if (kept++ != k)
                    out[kept - 1] = std::move(out[k]);
        out.resize(kept);
        bool widened = false;
        for (std::size_t k = first_found; k < out.size(); ++k) {
            Span& a = out[k];
            if (a.category == ADDRESS && a.start < end && a.end > start) {
                a.start = std::min(a.start, start);
                a.end = std::max(a.end, end);
                a.value = text.mid(a.start, a.end - a.start);
                widened = true;
            }
        }
        if (!widened)
            out.push_back(Span { start, end, ADDRESS, text.mid(start, end - start), QStringLiteral("regex:addr") });
    }
}

// One part of an address's lead or tail, as the parts after a comma read: a
// postcode, the country, a region or a district, a settlement, a city's
// quarter. `odd` is set for the parts the address pattern does not read: a
// settlement whose name ends on a number («п. Горки-2», «г. Арзамас-16») and
// a numbered quarter, a common noun that is a street only before a house
// («кв-л 12», «квартал 3»).
QString address_part_pattern()
{
    const QString name
        = QStringLiteral(R"([А-ЯЁ][а-яё]{1,30}+(?:-[А-ЯЁа-яё][а-яё]{0,30}+){0,2}(?:[ \x{a0}][А-ЯЁ][а-яё]{1,30}+)?)");
    // Between a part's kind and its name: blanks, or a line broken after
    // the kind («с.⏎Горки-2», «Моск.⏎обл.»).
    const QString gap = QStringLiteral(R"((?:[ \x{a0}]{1,2}+|[ \x{a0}]{0,4}+\r?\n[ \x{a0}]{0,16}+))");
    return QStringLiteral(R"((?:(?<!\d)\d{6}(?!\d)|Россия|Российская[ \x{a0}]Федерация|РФ|)")
        // A region or a district, its kind after its name or before it, or
        // a region by its letters.
        + QStringLiteral(R"((?:ХМАО(?:[ \x{a0}]?[-–—][ \x{a0}]?Югра)?|ЯНАО|МО|ЛО|НСО|РТ|РБ|УР|ЧР)(?![\w\-])|)")
        + QStringLiteral(R"([А-ЯЁ][а-яё]{1,30}+(?:-[А-ЯЁ][а-яё]{1,30}+)?\.?)") + gap
        + QStringLiteral(R"((?:обл\.|область|край|р-н|район|улус|кожуун|г\.[ \x{a0}]?о\.|Республика|)")
        // A national district, its people's adjective perhaps before its
        // word, or by its letters: «Азовский немецкий национальный район»,
        // «Азовский ННР», «… национальный р-н».
        + QStringLiteral(R"((?<odd_national>(?:[а-яё]{3,20}+(?<=ий|ый))") + gap + QStringLiteral(")?национальный") + gap
        + QStringLiteral(R"((?:район|р-н)|ННР)|)"
                         R"((?:муниципальный|городской|автономный|(?<odd_okrug>территориальный|административный)))")
        + gap
        + QStringLiteral(R"((?:район|округ)))"
                         R"((?:[ \x{a0}]{0,2}+[-–—][ \x{a0}]{0,2}+[А-ЯЁ][а-яё]{2,20}+)?(?![\w\-])|)"
                         R"((?:обл\.|область|край|р-н|район|Респ\.|Республика|г\.[ \x{a0}]?о\.|)"
                         R"((?:муниципальный|городской))")
        + gap + QStringLiteral(R"((?:район|округ)))") + gap + name
        + QStringLiteral(R"((?:[ \x{a0}]?\([А-ЯЁ][а-яё]{2,20}+\))?|)")
        // A settlement by its kind, its name perhaps ending on a number.
        + QStringLiteral(R"((?<![\w\-])(?:(?:г|гор|п|пос|пгт|с|д|дер|ст|х|хут|рп|р\.[ \x{a0}]?п|нп|сл|аг)\.|)"
                         R"(город|пос[её]лок|село|деревня|станица|ст-ца|хутор|аул|пгт|рп|)"
                         // An urban settlement, an island, a closed town: «гп. Янино-1», «о. Кий», «ЗАТО г. Озёрск».
                         R"((?<odd_kind>гп\.|г\.[ \x{a0}]?п\.|о\.|остров|о-в|ЗАТО(?:[ \x{a0}](?:г|п|пос)\.)?))(?:[ \x{a0}]?|)")
        + gap + QStringLiteral(")") + name
        + QStringLiteral(R"((?<odd_name>-\d{1,3}+)?(?![\w\-])|)")
        // A city's quarter by its number.
        + QStringLiteral(R"((?<![\w\-])(?<odd>(?:кв-л|квартал)[ \x{a0}]{1,2}+(?:№[ \x{a0}]?)?\d{1,3}+[А-Яа-я]?|)"
                         R"(\d{1,3}+-?(?:й|ый|ий)[ \x{a0}]{1,2}+(?:квартал|кв-л)|)"
                         // A tract of plots by its name or number: «массив «Луга»», «массив 4»,
                         // an industrial one by its adjectives: «Первый промышленный массив».
                         R"(массив[ \x{a0}]{1,2}+(?:№[ \x{a0}]?)?(?:\d{1,4}+(?!\d)|«[^«»\n]{1,40}+»)|)"
                         R"((?:[А-ЯЁ][а-яё]{2,20}+(?<=ый|ий|ой)[ \x{a0}])?[А-ЯЁа-яё][а-яё]{2,20}+(?<=ый|ий|ой)[ \x{a0}]массив|)"
                         // An autonomous okrug by its letters: «Ненецкий АО», «в Ханты-Мансийском АО».
                         R"((?:[А-ЯЁ][а-яё]{1,30}+-)?[А-ЯЁ][а-яё]{1,30}(?<=ий|ый|ой|ом|ого|ому)[ \x{a0}]АО)(?![\w\-])))");
}

// The run of an address's parts that ends a stretch read back from a place,
// and the run that begins at a place, in their letters' case or in any
// (an address in capitals): each compiled once for all the readers.
const Regex& address_parts_back(bool caps)
{
    static const Regex plain(address_part_pattern() + u'$');
    static const Regex any_case(address_part_pattern() + u'$', Regex::CaseInsensitive);
    return caps ? any_case : plain;
}

const Regex& address_parts_ahead(bool caps)
{
    static const Regex plain(address_part_pattern());
    static const Regex any_case(address_part_pattern(), Regex::CaseInsensitive);
    return caps ? any_case : plain;
}

// Where the gap between two parts of an address ends, read back from `at`:
// blanks, a comma and at most one line break, a comma or the break required;
// -1 when none stands there.
qsizetype part_gap_before(const QString& text, qsizetype at)
{
    qsizetype i = at;
    int breaks = 0;
    bool comma = false;
    while (i > 0 && at - i < 24) {
        const QChar c = text.at(i - 1);
        if (c == u'\n')
            ++breaks;
        else if (c == u',' && !comma)
            comma = true;
        else if (c != u' ' && c != u'\t' && c != u'\r' && c != QChar(0x00A0))
            break;
        --i;
    }
    return (comma || breaks == 1) && breaks <= 1 ? i : -1;
}

// The same gap read ahead from `at`: a comma, a line break only after it.
qsizetype part_gap_after(const QString& text, qsizetype at)
{
    qsizetype i = at;
    int breaks = 0;
    bool comma = false;
    while (i < text.size() && i - at < 24) {
        const QChar c = text.at(i);
        if (c == u'\n')
            ++breaks;
        else if (c == u',' && !comma && breaks == 0)
            comma = true;
        else if (c != u' ' && c != u'\t' && c != u'\r' && c != QChar(0x00A0))
            break;
        ++i;
    }
    return comma && breaks <= 1 ? i : -1;
}

// Where the parts of an address read ahead from `end` of `window` end (a
// postcode, the country, a region or a district, a settlement), `most` at
// most, each after its comma.
qsizetype parts_after(const QString& window, qsizetype end, int most)
{
    const Regex& ahead = address_parts_ahead(false);
    for (int n = 0; n < most; ++n) {
        const qsizetype gap = part_gap_after(window, end);
        const auto part = gap < 0 ? std::nullopt : ahead.match_at(window, gap);
        if (!part)
            break;
        end = part->end();
    }
    return end;
}

// Whether an address may open at `at`: at a line's or a cell's start (a
// bar, a tab, a run of blanks), after a label's colon or a bracket, or after
// the words that announce it («по адресу», «по месту жительства»). A part
// after other words («суд г. Самары, …») is theirs.
bool opens_address(const QString& text, qsizetype at)
{
    static const Regex announced(
        QStringLiteral(
            R"((?:[\n:(|\t—–]|[ \x{a0}]{2}|(?<![\w\-])(?:адрес[уа]?|жительства|регистрации|пребывания|нахождения|)"
            R"(проживания|местонахождения|проживаю|проживает))[ \x{a0}]*+$)"),
        Regex::CaseInsensitive);
    qsizetype i = at;
    while (i > 0 && (text.at(i - 1) == u' ' || text.at(i - 1) == QChar(0x00A0)))
        --i;
    if (i == 0)
        return true;
    const qsizetype from = std::max<qsizetype>(0, at - 24);
    return announced.contains(text.mid(from, at - from));
}

// Where a run of a house's parts after a comma that begins at `at` ends,
// -1 when none: the house by its unit or its bare number closing its part, then its other
// units («, 80, оф. 188», «, влад. 74», «, д. 96 лит. А, пом. 1Н», «, 2
// этаж»); `caps`: in any letter case, as an address in capitals writes them.
// One unit of a house with its number or letter («д. 7А», «кв. № 12», «пом.
// IV», «лит. Б», «2 этаж»), as a run of a house's parts reads it.
QString house_unit_part()
{
    return QStringLiteral(
        R"((?:(?:(?:д|зд|влад|влд|вл|уч|корп|к|стр|кв|пом|помещ|ком|комн|каб|оф|эт|секц)\.|уч-к|дом|здание|(?:домо)?владение|)"
        R"(участок|корпус|строение|квартира|помещение|нежилое[ \x{a0}]помещение|комната|кабинет|офис|этаж|секция|блок))"
        R"((?:[ \x{a0}]{0,2}+|[ \x{a0}]{0,4}+\r?\n[ \x{a0}]{0,16}+))"
        R"((?:№(?:[ \x{a0}]?|[ \x{a0}]{0,2}+\r?\n[ \x{a0}]{0,16}+))?(?:\d{1,4}+(?:[А-Яа-я]|-[а-дА-Д])?(?:к\d{1,2}+)?(?:/\d{1,4}+[А-Яа-я]?)?)"
        R"((?:[ \x{a0}]?[«"][А-Яа-я][»"])?|[IVX]{1,5}+)|)"
        // A building, a hostel's block or section by its letter alone: «корп. Б», «блок В».
        R"((?:корп\.|корпус|блок|секция|секц\.)[ \x{a0}]?[А-Я]|)"
        R"((?:лит\.|литера?)(?:[ \x{a0}]?|[ \x{a0}]{0,2}+\r?\n[ \x{a0}]{0,16}+)[А-Я]|\d{1,2}+(?:-?й)?[ \x{a0}]этаж)(?![\w\-/]))");
}

qsizetype house_run_end(const QString& text, qsizetype at, bool caps)
{
    const auto build = [](unsigned options) {
        const QString unit_part = house_unit_part();
        const QString comma = QStringLiteral(R"([ \x{a0}]*+,[ \x{a0}]*+(?:\r?\n[ \x{a0}]*+)?)");
        return Regex(comma + QStringLiteral("(?:") + unit_part
                + QStringLiteral(R"(|(?!\d{4})\d{1,4}+[А-Яа-я]?(?:[/\-–]\d{1,4}+){0,2})"
                                 R"((?=[ \x{a0}]*+(?:[,;)|]|\.(?!\d)|\r?\n|$)))(?:(?:)")
                + comma + QStringLiteral(R"(|[ \x{a0}]{1,2}+(?=лит)))") + unit_part + QStringLiteral("){0,8}"),
            options);
    };
    static const Regex run = build(Regex::None);
    static const Regex run_caps = build(Regex::CaseInsensitive);
    const auto m = (caps ? run_caps : run).match_at(text, at);
    return m ? m->end() : -1;
}

// The part of an address (address_part_pattern, anchored at its end in
// `whole`) that ends at `end`: the longest one, begun at a word's start
// after the mark before it (a comma, a colon, a bar, a tab); tried only at
// those starts, not at each place of the text before.
struct PartRead {
    qsizetype start = 0;
    bool odd = false; // a part the address pattern does not read
};
std::optional<PartRead> part_ending_at(const QString& text, qsizetype end, const Regex& whole)
{
    constexpr qsizetype kPart = 90; // longer than any one part
    qsizetype from = end;
    while (from > 0 && end - from < kPart && !util::one_of(text.at(from - 1), u",:;|\t"))
        --from;
    const QString segment = text.mid(from, end - from);
    for (qsizetype at = 0; at < segment.size(); ++at) {
        if (at > 0 && !segment.at(at - 1).isSpace() && segment.at(at - 1) != u'(')
            continue;
        while (at < segment.size() && segment.at(at).isSpace())
            ++at;
        if (at >= segment.size())
            break;
        if (const auto m = whole.match_at(segment, at))
            // One broken by a line inside it («Моск.⏎обл.») is odd too.
            return PartRead { from + at,
                m->matched(QStringLiteral("odd")) || m->matched(QStringLiteral("odd_name"))
                    || m->matched(QStringLiteral("odd_kind")) || m->matched(QStringLiteral("odd_okrug"))
                    || m->matched(QStringLiteral("odd_national"))
                    || m->group().contains(u'\n') };
    }
    return std::nullopt;
}

// Reads back from `at` over at most `most` parts of an address's lead
// (part_ending_at with `back`), each with the gap before it: calls
// `on_part(part, gap)` with each, until it returns false or no part ends
// at the next gap.
template<class OnPart>
void for_each_part_before(const QString& text, qsizetype at, const Regex& back, int most, OnPart&& on_part)
{
    for (int n = 0; n < most; ++n) {
        const qsizetype gap = part_gap_before(text, at);
        if (gap < 0)
            return;
        const auto part = part_ending_at(text, gap, back);
        if (!part || !on_part(*part, gap))
            return;
        at = part->start;
    }
}

// Whether [from, to) of `text` may hold an odd part (add_odd_lead_parts): a
// name ending on a number after its hyphen, a quarter's word, or with
// `breaks` a line broken inside a part, not after its comma. Read before
// the parts are, as most addresses hold none.
// Where the text holds the words of the odd parts that have words of their
// own: a tract's «массив» and an okrug's «АО», from the shared readers.
struct OddWords {
    const std::vector<qsizetype>& tracts;
    const std::vector<qsizetype>& okrugs;
    // The kinds of a part the pattern does not read: «гп.», «о.», «о-в», «ЗАТО»,
    // «ННР», «территориальный округ», «национальный район».
    std::array<const std::vector<qsizetype>*, 10> kinds;
};
// The last kinds, «территориальн», «административн» and «национальн», name a
// district: «округ» after the first two, «район» after the last.
constexpr std::size_t kDistrictKinds = 7;
constexpr std::size_t kNationalKind = 9;

bool odd_marks(const QString& text, qsizetype from, qsizetype to, bool breaks, const OddWords& words)
{
    from = std::max<qsizetype>(0, from);
    to = std::min(to, text.size());
    // Every address found has its lead read so: each of the three marks is
    // sought by itself, the letters between passed over by the search.
    const QStringView v = QStringView(text).mid(from, to - from);
    for (qsizetype i = v.indexOf(u'-', 1); i > 0 && i + 1 < v.size(); i = v.indexOf(u'-', i + 1))
        if (v.at(i - 1).isLetter() && v.at(i + 1).isDigit())
            return true;
    for (qsizetype i = v.indexOf(u'в', 1); i > 0; i = v.indexOf(u'в', i + 1))
        if (v.at(i - 1) == u'к'
            && (QStringView(text).mid(from + i + 1, 2) == u"-л" || QStringView(text).mid(from + i - 1, 7) == u"квартал"))
            return true;
    // A tract of plots («массив «Луга»»), and an autonomous okrug by its
    // letters after its name («Ненецкий АО»): sought among the places of their words.
    const auto first_in = [from](const std::vector<qsizetype>& places) {
        return std::lower_bound(places.begin(), places.end(), from);
    };
    if (const auto t = first_in(words.tracts); t != words.tracts.end() && *t + 6 <= to)
        return true;
    // Their words count at a word's start only («о.» is none in «его.»), a
    // district's adjective only with its «округ» (or «район», «р-н») after
    // it: the words are found inside others, and «административное
    // правонарушение» is common.
    for (std::size_t n = 0; n < words.kinds.size(); ++n) {
        const std::vector<qsizetype>& kind = *words.kinds[n];
        for (auto t = first_in(kind); t != kind.end() && *t + 2 <= to; ++t) {
            if (*t > 0 && text.at(*t - 1).isLetterOrNumber())
                continue;
            const QStringView after = QStringView(text).mid(*t, 40);
            if (n < kDistrictKinds
                || (n == kNationalKind
                        ? after.contains(u"район", Qt::CaseInsensitive) || after.contains(u"р-н", Qt::CaseInsensitive)
                        : after.contains(u"округ", Qt::CaseInsensitive)))
                return true;
        }
    }
    for (auto o = first_in(words.okrugs); o != words.okrugs.end() && *o + 2 <= to; ++o) {
        const qsizetype i = *o;
        if (i >= from + 2 && text.at(i) == u'А' && text.at(i + 1) == u'О' && text.at(i - 1) == u' '
            && text.at(i - 2).isLower() && (i + 2 == text.size() || !text.at(i + 2).isLetter()))
            return true;
    }
    if (!breaks)
        return false;
    // A break not after a comma: the last character before it that is no
    // blank, read back no further than the break before it.
    qsizetype before = -1, last_before = -1;
    for (qsizetype i = v.indexOf(u'\n'); i >= 0; i = v.indexOf(u'\n', i + 1)) {
        qsizetype j = i - 1;
        while (j > before && v.at(j).isSpace())
            --j;
        const qsizetype last = j > before ? j : last_before;
        if (last >= 0 && v.at(last) != u',')
            return true;
        before = i;
        last_before = last;
    }
    return false;
}

// Whether the part [start, end) is an autonomous okrug by its letters
// right after «в», «во» or «из» («проживает в Ненецком АО, г. …»): a region
// so named opens the address the settlement after it began.
bool okrug_after_preposition(const QString& text, qsizetype start, qsizetype end)
{
    if (end - start < 6 || QStringView(text).mid(end - 3, 3) != u" АО")
        return false;
    qsizetype i = start;
    while (i > 0 && start - i < 3 && util::one_of(text.at(i - 1), u" \u00a0"))
        --i;
    const qsizetype word = i;
    while (i > 0 && word - i < 3 && text.at(i - 1).isLower())
        --i;
    const QStringView w = QStringView(text).mid(i, word - i);
    return i < word && word < start && (i == 0 || !text.at(i - 1).isLetter())
        && (w == u"в" || w == u"во" || w == u"из");
}

// The parts the address pattern does not read, and the lead and tail they
// stand in: a settlement whose name ends on a number and a numbered quarter
// before the street or the house («Ставропольский край, пгт Горки-2, ул. …»,
// «г. Уфа, квартал 3, пл. Революции, д. 12») or after the house («…, д. 5,
// кв. 2, п. Горки-2, 143000»), and such a settlement's houses with no
// street. Read part by part from each address found, at most eight parts
// each way, back only to where an address may open; the parts are taken
// only when one of them is such an odd part, or the address is in capitals.
// Besides, what the pattern leaves after a house: a street's name wrapped
// onto the next line or ending on a common noun before its house, and a
// postcode closing the line.
void add_odd_lead_parts(const QString& text, const Folded& folded, std::size_t first_found, std::vector<Span>& out)
{
    const Regex& back = address_parts_back(false);
    const Regex& ahead = address_parts_ahead(false);
    // An address in capitals has its parts in capitals.
    const Regex& back_caps = address_parts_back(true);
    const Regex& ahead_caps = address_parts_ahead(true);
    constexpr int kParts = 8;
    const OddWords odd_words { folded.places_of(place(u"массив")), folded.places_of(place(u"ао")),
        { &folded.places_of(place(u"гп.")), &folded.places_of(place(u"г.п.")), &folded.places_of(place(u"о.")),
            &folded.places_of(place(u"остров")), &folded.places_of(place(u"о-в")), &folded.places_of(place(u"зато")),
            &folded.places_of(place(u"ннр")), &folded.places_of(place(u"территориальн")),
            &folded.places_of(place(u"административн")), &folded.places_of(place(u"национальн")) } };
    // Such a settlement holds its houses with no street: «с. Горки-2, д. 96,
    // пом. 1Н», «пгт Горки-2, влад. 74»; so does an island («о. Кижи, д. 4»).
    const std::size_t villages = out.size();
    const auto houses_of = [&](qsizetype at, const QString& odd_group) {
        if ((at > 0 && text.at(at - 1).isLetterOrNumber()) || !odd_marks(text, at, at + 48, false, odd_words))
            return;
        const auto m = ahead.match_at(text, at);
        if (!m || !m->matched(odd_group))
            return;
        const qsizetype end = house_run_end(text, m->end());
        const bool taken = std::any_of(out.begin() + static_cast<std::ptrdiff_t>(first_found), out.end(),
            [&](const Span& a) { return a.category == ADDRESS && a.start < m->end() && at < a.end; });
        if (end > 0 && !taken)
            out.push_back(Span { at, end, ADDRESS, text.mid(at, end - at), QStringLiteral("regex:addr") });
    };
    for (const qsizetype at : folded.starts_of(start_words(), village_group()))
        houses_of(at, QStringLiteral("odd_name"));
    // An island is a part after a comma or where an address opens: «с о.
    // Иоанном» names a priest.
    for (const std::vector<qsizetype>* island :
        { &folded.places_of(place(u"о.")), &folded.places_of(place(u"остров")), &folded.places_of(place(u"о-в")) })
        for (const qsizetype at : *island)
            if (at > 0 && !text.at(at - 1).isLetterOrNumber() && text.at(at - 1) != u'.'
                && (part_gap_before(text, at) >= 0 || opens_address(text, at)))
                houses_of(at, QStringLiteral("odd_kind"));
    const std::size_t found = out.size();
    std::vector<std::size_t> widened;
    for (std::size_t k = first_found; k < found; ++k) {
        if (out[k].category != ADDRESS)
            continue;
        // Back over the lead: the earliest place where an address may open
        // with an odd part taken.
        const bool caps = std::none_of(out[k].value.begin(), out[k].value.end(), [](QChar c) { return c.isLower(); });
        const Regex& back_of = caps ? back_caps : back;
        const Regex& ahead_of = caps ? ahead_caps : ahead;
        qsizetype start = out[k].start;
        // The pattern in capitals reads fewer kinds of a lead's parts: each is odd.
        // A tract's plots hold a lead the pattern does not read either.
        bool odd = caps || k >= villages || out[k].value.contains(u"массив");
        // A closed town's word before the settlement the pattern began at
        // is the lead's: «ЗАТО Североморск, г. Североморск, ул. …».
        if (start >= 5 && util::one_of(text.at(start - 1), u" \u00a0") && QStringView(text).mid(start - 5, 4) == u"ЗАТО"
            && (start == 5 || !text.at(start - 6).isLetter())) {
            start -= 5;
            odd = true;
        }
        qsizetype at = start;
        // A city of two words without its kind after a comma, a colon, a
        // line's or a cell's start is an address's lead only where its name plainly is
        // one: an adjective before a noun it agrees with and that is no name's
        // part («…, Лодейное Поле, ул. …») or before a place's name
        // («Набережные Челны»), or a city of two names joined by a hyphen, the
        // second an adjective («Каменск-Уральский»), its postcode perhaps
        // before it; «Вишневский Игорь, ул. …» names a person.
        static const Regex named_city_before(QStringLiteral(
            R"((?:^|[,:|\n][ \x{a0}]*+)\K(?:(?<!\d)\d{6},[ \x{a0}]{1,2}+)?(?:(?<first>[А-ЯЁ][а-яё]{2,30}+(?<=ые|ие|ий|ый|ой|ое|ая|яя|ее)))"
            R"((?:[ \x{a0}]|[ \x{a0}]?\r?\n[ \x{a0}]{0,8}+)(?<second>[А-ЯЁ][а-яё]{1,30}+)|)"
            R"([А-ЯЁ][а-яё]{2,30}+-[А-ЯЁ][а-яё]{2,30}+(?<=ий|ый|ой)),[ \x{a0}]{1,2}+$)"));
        // A given name after a masculine or feminine adjective is a greeting's
        // or a person's («Дорогой Иван»); after a plural or a neuter one it
        // is none («Великие Луки», «Лодейное Поле»).
        // A settlement's noun names a thing, never only beings: «Старые
        // Друзья» on its own line names a cafe, no town («Набережные Челны»,
        // «Великие Луки», «Горячий Ключ»).
        const auto named_city = [](const QString& first, const QString& second) {
            if (!first.endsWith(u"ые") && !first.endsWith(u"ие") && !first.endsWith(u"ое") && !first.endsWith(u"ее")
                && name_roles(second).contains(NameRoles::Name))
                return false;
            if (is_place_word(second))
                return true;
            static const int noun = Grammemes::id_of("NOUN"), inanimate = Grammemes::id_of("inan");
            const std::vector<Parse> readings = morph().parse(util::lower(second));
            return names_a_place_with(first, second) && std::any_of(readings.begin(), readings.end(), [](const Parse& p) {
                return p.tag.has(noun) && p.tag.has(inanimate);
            });
        };
        // A street's ordinal left at the end of the line above its name
        // («2-я⏎Парковая ул.») is the street's.
        static const Regex ordinal_above(QStringLiteral(
            R"((?<![\w\-])(?:\d{1,2}+-?(?:я|й|е|ая|ий|ый|ой)[ \x{a0}]*+\r?\n|\d{1,4}+[ \x{a0}]лет|[IVXL]{1,6}+(?=[ \x{a0}])))"
            R"([ \x{a0}]*+(?:\r?\n[ \x{a0}]*+)?$)"));
        // A city without its kind before them, the dictionary's place or a
        // city's name as above, is the lead's part («Пермь, 40 лет Победы
        // ул.», «Великие Луки, XXII Партсъезда ул.»), as the lead's pattern
        // reads none.
        static const Regex place_before(QStringLiteral(R"((?:^|[,:|\n][ \x{a0}]*+)\K[А-ЯЁ][а-яё]{2,30}+,[ \x{a0}]{1,2}+$)"));
        // Where such a city begins before the part at `part` that follows its
        // comma, -1 when none stands there.
        const auto bare_city_before_part = [&](qsizetype part) -> qsizetype {
            if (part < 2 || text.at(part - 2) != u',')
                return -1;
            const qsizetype f = std::max<qsizetype>(0, part - 64);
            const QString before = text.mid(f, part - f);
            if (const auto c = place_before.search(before); c && is_place_word(c->group().section(u',', 0, 0)))
                return f + c->start();
            if (const auto n = named_city_before.search(before); n
                && (!n->matched(QStringLiteral("first"))
                    || named_city(n->group(QStringLiteral("first")), n->group(QStringLiteral("second")))))
                return f + n->start();
            return -1;
        };
        if (at > 0 && text.at(at).isUpper()) {
            const qsizetype from = std::max<qsizetype>(0, at - 24);
            if (const auto m = ordinal_above.search(text.mid(from, at - from))) {
                at = from + m->start();
                odd = true;
                if (opens_address(text, at)) {
                    start = at;
                } else if (const qsizetype city = bare_city_before_part(at); city >= 0) {
                    at = city;
                    if (opens_address(text, at))
                        start = at;
                }
            }
        }
        // So is its ordinal before a name in an oblique case on the same
        // line («на 2-м Лесном проспекте», «по 3-й Трудовой улице»), and
        // the city before it and its preposition («в г. Твери на 2-м …»);
        // a city with its region in the genitive before a street and house
        // after its preposition is theirs too («в г. Кирове Кировской
        // области, на ул. Садовой, в доме 5»).
        static const Regex ordinal_before(QStringLiteral(R"((?<![\w\-.,])\d{1,2}+-?(?:м|му|й|ой)[ \x{a0}]$)"));
        // So is a town without its kind after «в» when its region follows
        // («в Энгельсе Саратовской области, в⏎3-м микрорайоне, дом 4»).
        static const Regex city_before(QStringLiteral(
            R"((?<![\w\-])(?:(?:г\.[ \x{a0}]?|городе[ \x{a0}])[А-ЯЁ][а-яё]{1,30}+(?:[ \x{a0}\-][А-ЯЁ][а-яё]{1,30}+)?|)"
            R"((?<=в[ \x{a0}])[А-ЯЁ][а-яё]{2,30}+(?=[ \x{a0}][А-ЯЁ][а-яё\-]{2,30}(?:ой|ого)[ \x{a0}](?:области|края))))"
            R"((?<region>[ \x{a0}](?:[А-ЯЁ][А-ЯЁа-яё\-]{2,30}(?:ой|ого)[ \x{a0}](?:области|края|Республики|)"
            R"(автономного[ \x{a0}]округа|АО)|Республики[ \x{a0}][А-ЯЁ][а-яё]{2,30}+))?,?[ \x{a0}](?:на|по|в)[ \x{a0}]*+\r?\n?[ \x{a0}]*+$)"));
        if (at == start && at > 0) {
            qsizetype lead = at;
            bool ordinal = false;
            if (text.at(at).isUpper()) {
                const qsizetype from = std::max<qsizetype>(0, at - 8);
                if (const auto m = ordinal_before.search(text.mid(from, at - from))) {
                    lead = from + m->start();
                    ordinal = true;
                }
            }
            const qsizetype city_from = std::max<qsizetype>(0, lead - 96);
            const auto c = lead >= 4 && (text.at(lead - 1) == u' ' || text.at(lead - 1) == u'\n')
                ? city_before.search(text.mid(city_from, lead - city_from))
                : std::nullopt;
            const bool house = std::any_of(out[k].value.begin(), out[k].value.end(), [](QChar ch) { return ch.isDigit(); });
            if (c && house && (ordinal || c->matched(QStringLiteral("region"))))
                start = at = city_from + c->start();
            else if (ordinal)
                start = at = lead;
        }
        // A city of two words without its kind after an address's label,
        // before the street, is the address's («Адрес: Набережные Челны,
        // ул. …»), a line perhaps broken between them; after a party's label
        // the words are a name.
        static const Regex bare_city_before(QStringLiteral(
            R"((?<![\w\-])(?i:адрес[уа]?|жительства|регистрации|пребывания|проживания)[ \x{a0}]?:?[ \x{a0}]{1,2}+)"
            R"(\K[А-ЯЁ][а-яё]{2,30}+(?:[ \x{a0}]|[ \x{a0}]?\r?\n[ \x{a0}]{0,8}+)[А-ЯЁ][а-яё]{1,30}+,[ \x{a0}]{1,2}+$)"));
        // Such a city goes before a street named before its kind too («…,
        // Лодейное Поле, Садовая ул., …»).
        if (at == start && at >= 8 && text.at(at - 1) == u' ') {
            const qsizetype from = std::max<qsizetype>(0, at - 64);
            // One broken by a line leaves the lead before it to be read as
            // an odd part would be.
            if (const auto c = text.at(at).isLower() ? bare_city_before.search(text.mid(from, at - from)) : std::nullopt) {
                start = at = from + c->start();
                odd = odd || c->group().contains(u'\n');
            }
            else if (const auto n = text.at(at - 2) == u',' ? named_city_before.search(text.mid(from, at - from))
                                                             : std::nullopt;
                     n && (!n->matched(QStringLiteral("first")) || named_city(n->group(QStringLiteral("first")), n->group(QStringLiteral("second"))))) {
                start = at = from + n->start();
                odd = odd || n->group().contains(u'\n');
            }
        }
        // So is a city alone on the line above, closed by a comma («Тверь,⏎
        // ул. …»), as a letterhead or a table's cell wraps it: a place by
        // the dictionary or a city's name as above.
        static const Regex city_above(QStringLiteral(
            R"((?:^|\n)[ \x{a0}]*+\K(?:(?<first>[А-ЯЁ][а-яё]{2,30}+(?<=ые|ие|ий|ый|ой|ое|ая|яя|ее))[ \x{a0}])"
            R"((?<second>[А-ЯЁ][а-яё]{1,30}+)|[А-ЯЁ][а-яё]{2,30}+-[А-ЯЁ][а-яё]{2,30}+(?<=ий|ый|ой)|)"
            R"((?<one>[А-ЯЁ][а-яё]{2,30}+)),[ \x{a0}]*+\r?\n[ \x{a0}]*+$)"));
        if (at == start && at >= 4 && (text.at(at - 1) == u'\n' || (text.at(at - 1) == u' ' && text.at(at - 2) != u','))) {
            const qsizetype from = std::max<qsizetype>(0, at - 64);
            if (const auto n = city_above.search(text.mid(from, at - from));
                n
                && (n->matched(QStringLiteral("one")) ? is_place_word(n->group(QStringLiteral("one")))
                        : !n->matched(QStringLiteral("first"))
                        || named_city(n->group(QStringLiteral("first")), n->group(QStringLiteral("second")))))
                start = at = from + n->start();
        }
        // An address in capitals may name its city without its kind between
        // a part the lead reads and the street («ВОРОНЕЖСКАЯ ОБЛ., ПЕРМЬ, УЛ.
        // …», «КРАСНОДАРСКИЙ КРАЙ, СЕРГИЕВ ПОСАД, МКР-Н …»): it is read past.
        static const Regex bare_caps_city(QStringLiteral(
            R"((?<=,[ \x{a0}])[А-ЯЁ]{3,30}+(?:[ \x{a0}\-][А-ЯЁ]{2,30}+)?,[ \x{a0}]{1,2}+$)"));
        if (caps && at == start && at >= 8 && text.at(at - 1) == u' ' && text.at(at - 2) == u',') {
            const qsizetype from = std::max<qsizetype>(0, at - 48);
            if (const auto c = bare_caps_city.search(text.mid(from, at - from))) {
                const qsizetype city = from + c->start();
                if (const qsizetype gap = part_gap_before(text, city); gap > 0 && part_ending_at(text, gap, back_caps))
                    at = city;
            }
        }
        // Read back no further than the address before it ends.
        constexpr qsizetype kLead = 300; // longer than the parts read back
        const qsizetype lead_from = std::max(at - kLead, k > first_found && out[k - 1].end <= at ? out[k - 1].end : 0);
        if (odd || odd_marks(text, lead_from, at, true, odd_words))
            for_each_part_before(text, at, back_of, kParts, [&](const PartRead& part, qsizetype gap) {
                at = part.start;
                odd = odd || part.odd;
                if (odd && (opens_address(text, at) || okrug_after_preposition(text, part.start, gap)))
                    start = at;
                return odd || odd_marks(text, lead_from, at, true, odd_words);
            });
        // A city without its kind before an odd part the lead read and could
        // not open at is the lead's too, as the parts read none («163020,
        // Архангельск, о. Кего, ул. …»): the parts before it are read on, a
        // postcode found on its own among them.
        if (odd && at < start && at > lead_from)
            if (const qsizetype city = bare_city_before_part(at); city >= lead_from) {
                if (opens_address(text, city))
                    start = city;
                for_each_part_before(text, city, back_of, kParts, [&](const PartRead& part, qsizetype) {
                    if (opens_address(text, part.start))
                        start = part.start;
                    return true;
                });
            }
        // Ahead over the tail; the pattern may have read a settlement's
        // name up to its number («…, кв. 3, п. Горки» of «п. Горки-2»).
        qsizetype end = out[k].end;
        bool odd_after = caps || start < out[k].start;
        static const Regex number_on(QStringLiteral(R"(-\d{1,3}+(?![\w\-]))"));
        const auto at_end = [&](char16_t c) { return end < text.size() && text.at(end) == c; };
        if (const auto m = at_end(u'-') ? number_on.match_at(text, end) : std::nullopt;
            m && end > 0 && text.at(end - 1).isLetter()) {
            end = m->end();
            odd_after = true;
        }
        // A street's name of several words wrapped onto the next line keeps
        // the house after it, whatever unit it has («ул. Маршала⏎Жукова,
        // влад. 109»).
        static const Regex name_goes_on(QStringLiteral(
            R"([ \x{a0}]*+\r?\n[ \x{a0}]*+[А-ЯЁ][а-яё]{1,30}+(?:[ \x{a0}][А-ЯЁ][а-яё]{1,30}+){0,2}(?=[ \x{a0}]*+,))"));
        if (end > 0 && text.at(end - 1).isLower() && !caps)
            if (const auto m = name_goes_on.match_at(text, end); m)
                if (const qsizetype house = house_run_end(text, m->end()); house > 0)
                    end = house;
        // A street's name may end on a common noun in the genitive before
        // its house: «наб. Обводного канала, 80».
        static const Regex noun_on(QStringLiteral(
            R"((?<=[а-яё]ого|[а-яё]его|[а-яё]ой|[а-яё]ей)[ \x{a0}]{1,2}+(?:канала|реки|протоки|пруда|озера|залива|бухты)(?![\w\-]))"));
        if (const auto m = at_end(u' ') ? noun_on.match_at(text, end) : std::nullopt; m)
            if (const qsizetype house = house_run_end(text, m->end()); house > 0)
                end = house;
        // A district closing the address may have its region after it in
        // the genitive: «…, Богородский муниципальный округ Нижегородской
        // обл.».
        static const Regex region_of(QStringLiteral(
            R"((?<=район|округ|р-н)[ \x{a0}]{1,2}+(?:\r?\n[ \x{a0}]{0,16}+)?[А-ЯЁ][а-яё]{2,30}+(?<=ой|ого))"
            R"([ \x{a0}](?:обл\.|области|края)(?![\w\-]))"));
        if (const auto m = !caps && at_end(u' ') && text.at(end - 1).isLetter() ? region_of.match_at(text, end) : std::nullopt)
            end = m->end();
        // So may the island a phrase's street lies on: «дом № 12 по ул.
        // Лесной на о. Кий».
        static const Regex on_island(QStringLiteral(
            R"([ \x{a0}](?:на|в)[ \x{a0}](?:о\.[ \x{a0}]?|острове[ \x{a0}])[А-ЯЁ][а-яё]{1,30}+(?:-[А-ЯЁа-яё][а-яё]{1,30}+)?(?![\w\-]))"));
        if (const auto m = !caps && end + 4 < text.size() && at_end(u' ') && text.at(end - 1).isLetter()
                    && (text.at(end + 1) == u'н' || text.at(end + 1) == u'в')
                ? on_island.match_at(text, end)
                : std::nullopt)
            end = m->end();
        // The pattern in capitals leaves some of a house's parts after it
        // («…, КОРП. 3, 2 ЭТАЖ, ОФ.117»).
        if (caps)
            if (const qsizetype house = house_run_end(text, end, true); house > 0)
                end = house;
        // A business or shopping centre named in quotes between the house
        // and its office is the house's («д. 51, БЦ «Восток», офис 37», «ТЦ
        // «Гранит», пом. 12»); so are a flat's rooms in brackets after it
        // («кв. 6 (комн. 2, 3)»).
        static const Regex centre(QStringLiteral(
            R"([ \x{a0}]*+,[ \x{a0}]*+(?:\r?\n[ \x{a0}]*+)?(?:БЦ|ТЦ|ТРЦ|ТРК|ДЦ|бизнес-центр|торговый[ \x{a0}]центр|)"
            R"(торгово-развлекательный[ \x{a0}]центр)[ \x{a0}]{1,2}+[«"][^«»"\n]{1,40}+[»"])"));
        if (const auto m = at_end(u',') ? centre.match_at(text, end) : std::nullopt; m && !caps)
            if (const qsizetype house = house_run_end(text, m->end()); house > 0)
                end = house;
        // A house written compactly after its street, its units without
        // dots or commas («ул Мира д12 кв7», «ул. Мира д 12 корп 2»), and a
        // building or a letter by a small letter («д. 22, корп. а»).
        static const Regex compact_house(QStringLiteral(
            R"([ \x{a0}](?:д|дом)\.?[ \x{a0}]?\d{1,4}+[А-Яа-я]?(?:/\d{1,4}+)?)"
            R"((?:,?[ \x{a0}](?:корп|к|стр|кв|оф|пом)\.?[ \x{a0}]?\d{1,4}+[А-Яа-я]?){0,3}+(?![\w\-/]))"));
        static const Regex small_letter(QStringLiteral(
            R"([ \x{a0}]*+,[ \x{a0}]*+(?:корп\.|корпус|лит\.|литера?|стр\.|строение)[ \x{a0}]?[а-я])"
            R"((?=[ \x{a0}]*+(?:[,;)]|\.|\r?\n|$)))"));
        if (!caps && end + 2 < text.size() && text.at(end - 1).isLetter() && text.at(end) == u' '
            && text.at(end + 1) == u'д')
            if (const auto m = compact_house.match_at(text, end); m)
                end = m->end();
        if (const auto m = !caps && end > 0 && text.at(end - 1).isDigit() && at_end(u',')
                ? small_letter.match_at(text, end)
                : std::nullopt;
            m) {
            end = m->end();
            if (const qsizetype house = house_run_end(text, end); house > 0)
                end = house;
        }
        static const Regex rooms(QStringLiteral(
            R"([ \x{a0}]{0,2}+\((?:комн\.|ком\.|комнаты|комната)[ \x{a0}]?(?:№[ \x{a0}]?)?\d{1,3}+)"
            R"((?:[ \x{a0}]?(?:,|и)[ \x{a0}]?\d{1,3}+){0,4}+\))"));
        if (end > 0 && text.at(end - 1).isDigit())
            if (const auto m = rooms.match_at(text, end); m)
                end = m->end();
        // A hostel named between the house and its room, shortened, by its
        // number or in brackets, perhaps on the next line: «д. 37, общ., комн.
        // 4», «д. 37, общ. № 2, комн. 4», «д. 37⏎(общежитие), комн. 4».
        static const Regex hostel(QStringLiteral(
            R"((?:[ \x{a0}]*+,[ \x{a0}]*+(?:\r?\n[ \x{a0}]*+)?(?:общ\.|общежитие)(?:[ \x{a0}]?№[ \x{a0}]?\d{1,3}+)?|)"
            R"([ \x{a0}]*+(?:\r?\n[ \x{a0}]*+)?)"
            R"(\(общежитие\))(?=[ \x{a0}]*+,[ \x{a0}]*+(?:\r?\n[ \x{a0}]*+)?(?:ком|кв|блок|секц)))"));
        if (end > 0 && text.at(end - 1).isDigit() && !caps)
            if (const auto m = hostel.match_at(text, end); m)
                if (const qsizetype room = house_run_end(text, m->end()); room > 0)
                    end = room;
        // A room numbered by its floor after a dot («офис 7.10», «пом.
        // 3.2») and a study after the house («…, д. 14, каб. 221») are the premises'.
        static const Regex premises_before(
            QStringLiteral(R"((?<![\w\-])(?:офис|оф\.|пом\.|помещение|комн\.|ком\.|комната|каб\.|кабинет))"
                           R"([ \x{a0}]?(?:№[ \x{a0}]?)?\d{1,4}+$)"));
        static const Regex floor_room(QStringLiteral(R"(\.\d{1,3}+(?![\w]|[.,]\d))"));
        static const Regex study(QStringLiteral(R"([ \x{a0}]*+,[ \x{a0}]*+(?:\r?\n[ \x{a0}]*+)?(?:каб\.|кабинет))"
                                                R"([ \x{a0}]?(?:№[ \x{a0}]?)?\d{1,4}+[А-Яа-я]?(?![\w\-]))"));
        if (end > 0 && text.at(end - 1).isDigit() && !caps) {
            const qsizetype from = std::max<qsizetype>(0, end - 24);
            if (const auto m = at_end(u'.') ? floor_room.match_at(text, end) : std::nullopt;
                m && premises_before.contains(text.mid(from, end - from)))
                end = m->end();
            if (const auto m = at_end(u',') ? study.match_at(text, end) : std::nullopt; m)
                end = m->end();
        }
        at = end;
        // Read ahead no further than the next address begins.
        constexpr qsizetype kTail = 160; // longer than the parts read ahead
        const qsizetype tail_to
            = std::min(at + kTail, k + 1 < found && out[k + 1].start >= at ? out[k + 1].start : text.size());
        for (int n = 0; n < kParts && (odd_after || odd_marks(text, at, tail_to, false, odd_words)); ++n) {
            const qsizetype gap = part_gap_after(text, at);
            if (gap < 0)
                break;
            const auto m = ahead_of.match_at(text, gap);
            if (!m)
                break;
            at = m->end();
            odd_after = odd_after || m->matched(QStringLiteral("odd")) || m->matched(QStringLiteral("odd_name"))
                || m->matched(QStringLiteral("odd_kind")) || m->matched(QStringLiteral("odd_okrug"))
                || m->matched(QStringLiteral("odd_national"));
            if (odd_after)
                end = at;
        }
        // A postcode closing the line or the clause after any address is its own.
        static const Regex postcode_last(
            QStringLiteral(R"([ \x{a0}]*+,[ \x{a0}]{0,2}+(?<!\d)\d{6}(?=[ \x{a0}]*+(?:[;)|]|\.(?!\d)|\r?\n|$)))"));
        qsizetype digit = end;
        while (digit < text.size() && digit - end < 6 && (text.at(digit) == u',' || text.at(digit) == u' '))
            ++digit;
        if (const auto m
            = digit < text.size() && text.at(digit).isDigit() ? postcode_last.match_at(text, end) : std::nullopt)
            end = m->end();
        if (start == out[k].start && end == out[k].end)
            continue;
        out[k].start = start;
        out[k].end = end;
        out[k].value = text.mid(start, end - start);
        widened.push_back(k);
    }
    // The addresses now inside a widened one are its parts.
    if (widened.empty())
        return;
    std::vector<char> inside(out.size(), 0);
    for (std::size_t k = first_found; k < out.size(); ++k)
        for (const std::size_t j : widened)
            if (j != k && out[k].category == ADDRESS && out[j].start <= out[k].start && out[k].end <= out[j].end
                && out[j].end - out[j].start > out[k].end - out[k].start)
                inside[k] = 1;
    drop_marked(out, first_found, inside);
}

// A house by its building alone after an address's label, as a city of
// numbered buildings writes it: «по адресу корп. 1456,⏎кв. 212», «Адрес: к.
// 2011, секция 3, кв. 405». The parts after the building belong to it.
void add_buildings_after_label(const QString& text, const Folded& folded, std::size_t first_found, std::vector<Span>& out)
{
    static const Regex building(QStringLiteral(
        R"(^адрес(?:у|а)?(?:[ \x{a0}](?:места[ \x{a0}])?(?:проживания|регистрации|жительства))?[ \x{a0}]*+(?<colon>:)?)"
        R"([ \x{a0}]{0,3}+(?<unit>(?:корп\.|корпус|к\.|стр\.|строение)[ \x{a0}]?(?:№[ \x{a0}]?)?\d{1,4}+[А-Яа-я]?(?![\w/\-])))"),
        Regex::CaseInsensitive);
    constexpr qsizetype kWindow = 200; // the label, the building and its parts
    for (const qsizetype at : folded.places_of(place(u"адрес"))) {
        if (at > 0 && text.at(at - 1).isLetter())
            continue;
        const QString window = text.mid(at, kWindow);
        const auto m = building.match_at(window);
        if (!m)
            continue;
        const qsizetype run = house_run_end(window, m->end());
        if (run < 0 && !m->matched(QStringLiteral("colon")))
            continue;
        const qsizetype start = at + m->start(QStringLiteral("unit"));
        qsizetype end = at + (run > 0 ? run : m->end());
        // A floor after the flat is the way up, not the address: «кв. 212, 14 этаж».
        static const Regex floor_last(QStringLiteral(R"((?<=\d),[ \x{a0}]*+\d{1,2}+(?:-?й)?[ \x{a0}]этаж$)"));
        if (const auto f = floor_last.search(text.mid(start, end - start)))
            end = start + f->start();
        const bool taken = std::any_of(out.begin() + static_cast<std::ptrdiff_t>(first_found), out.end(),
            [&](const Span& a) { return a.category == ADDRESS && a.start < end && start < a.end; });
        if (!taken)
            out.push_back(Span { start, end, ADDRESS, text.mid(start, end - start), QStringLiteral("regex:addr") });
    }
}

// A town without its kind before the street is the address's: its
// plural adjective too («в Великие Луки, пр. Ленина, д. 3», «Минеральные
// Воды, ул. …»), and one ending the line above the street («к дочери в
// Зеленодольск,⏎ул. Гоголя, д. 3»), the dictionary reading it as a place's
// name unless a plural adjective opens it; «в» or a label opens it.
void add_towns_before_street(const QString& text, std::size_t first_found, std::vector<Span>& out)
{
    static const Regex street_first(QStringLiteral(
        R"(^(?:ул\.|улица|пр-кт|пр-т|просп\.|проспект|пр\.|пер\.|переулок|б-р|бульвар|ш\.|шоссе|наб\.|пл\.)[ \t\x{a0}])"));
    static const Regex town_before(QStringLiteral(
        R"((?<![\w\-.])(?<plural>[А-ЯЁ][а-яё]{2,30}+(?<=ые|ие)[ \x{a0}])?(?<town>[А-ЯЁ][а-яё]{2,30}+)"
        R"((?:-[А-ЯЁа-яё][а-яё]{1,30}+){0,2}),[ \x{a0}]*+(?<wrap>\r?\n[ \x{a0}]*+)?$)"));
    // What opens it: «в», a label's colon or word.
    static const Regex opened(QStringLiteral(
        R"((?:(?<![\w\-])в|:|(?<![\w\-])(?i:адрес[уа]?|жительства|регистрации|пребывания|проживания))[ \x{a0}]{0,2}+$)"));
    for (std::size_t k = first_found; k < out.size(); ++k) {
        Span& a = out[k];
        if (a.category != ADDRESS || a.start < 4 || !util::one_of(text.at(a.start - 1), u" \n\u00a0")
            || !a.value.at(0).isLower() || !street_first.match_at(a.value))
            continue;
        const qsizetype from = std::max<qsizetype>(0, a.start - 80);
        const auto m = town_before.search(text.mid(from, a.start - from));
        // On the same line only a plural adjective's town: a single word
        // there is read by the address's pattern itself.
        if (!m || (!m->matched(QStringLiteral("plural")) && (!m->matched(QStringLiteral("wrap"))
                                                             || !place_name(m->group(QStringLiteral("town"))))))
            continue;
        const qsizetype open = from + m->start();
        const qsizetype p = std::max<qsizetype>(0, open - 24);
        if (!opened.contains(text.mid(p, open - p)))
            continue;
        a.start = open;
        a.value = text.mid(a.start, a.end - a.start);
    }
}

// A village named in an oblique case before its street, which the pattern
// knows only in the nominative and the prepositional: «с хутора Лесного, с
// улицы Степной, дом 3», «за селом Ивановка (ул. Полевая, владение 1)», «на
// хуторе Лесном (в границах поселения),⏎ул. Садовая, д. 2». The kind's word
// and its name of one or two words open the address, with the comma and the
// preposition, the bracket or a short aside in small letters between.
void add_villages_before_street(const QString& text, std::size_t first_found, std::vector<Span>& out)
{
    static const Regex village_before(QStringLiteral(
        R"((?<![\w\-.])(?:хутор(?:а|у|ом|е)?|сел(?:о|а|у|ом|е)|деревн(?:я|и|ю|ей|е)|станиц(?:а|ы|у|ей|е)|)"
        R"(пос[её]л(?:ок|ка|ку|ком|ке)|аул(?:а|у|ом|е)?|слобод(?:а|ы|у|ой|е)|ст-ц(?:а|ы|у|ей|е)|(?:х|хут|с|д|дер|пос|п)\.))"
        R"([ \x{a0}]{1,2}+[А-ЯЁ][а-яё]{2,30}+(?:-[А-ЯЁ][а-яё]{2,30}+|[ \x{a0}][А-ЯЁ][а-яё]{2,30}+)?)"
        R"((?:,[ \x{a0}]{1,2}+(?:(?:с|со|из|от|по|на|в)[ \x{a0}]{1,2}+)?|[ \x{a0}]{1,2}+\(|)"
        R"([ \x{a0}]{1,2}+\([а-яё]{1,20}+(?:[ \x{a0}][а-яё]{1,20}+){0,3}\),[ \x{a0}]{0,2}+(?:\r?\n[ \x{a0}]{0,16}+)?)$)"));
    constexpr qsizetype kBack = 96; // the kind, a name of two words and the aside
    // What the pattern ends on before the street: a comma (a preposition
    // perhaps after it) or an opening bracket, past blanks and a break.
    const auto comma_or_bracket_before = [&text](qsizetype at) {
        const auto skip = [&text](qsizetype i) {
            for (const qsizetype from = i; i > 0 && from - i < 24 && util::one_of(text.at(i - 1), u" \n\r\u00a0");)
                --i;
            return i;
        };
        qsizetype i = skip(at);
        if (i > 0 && text.at(i - 1).isLower()) {
            const qsizetype end = i;
            while (i > 0 && end - i < 3 && text.at(i - 1).isLower())
                --i;
            i = skip(i);
        }
        return i > 0 && util::one_of(text.at(i - 1), u",(");
    };
    for (std::size_t k = first_found; k < out.size(); ++k) {
        Span& a = out[k];
        if (a.category != ADDRESS || a.start < 8 || !a.value.at(0).isLower()
            || !util::one_of(text.at(a.start - 1), u" \n(\u00a0") || !comma_or_bracket_before(a.start))
            continue;
        const qsizetype from = std::max<qsizetype>(0, a.start - kBack);
        if (const auto m = village_before.search(text.mid(from, a.start - from))) {
            // Another address that takes the village in keeps it.
            const qsizetype open = from + m->start();
            if (std::any_of(out.begin() + first_found, out.end(), [&](const Span& o) {
                    return o.category == ADDRESS && &o != &a && o.end > open && o.start < a.start;
                }))
                continue;
            a.start = open;
            // The bracket the street opened closes with it.
            if (text.at(from + m->end() - 1) == u'(' && a.end < text.size() && text.at(a.end) == u')')
                ++a.end;
            a.value = text.mid(a.start, a.end - a.start);
        }
    }
}

// A house's letter followed by its other letters, the buildings of one
// holding («влад. 9, лит. Б, Б1», «д. 5, лит. А, А1, пом. 3»): the letters
// and the parts after them are the address's. A letter alone before a
// person's initials («лит. А, Иванов И.И.») is none.
void add_more_letters(const QString& text, std::size_t first_found, std::vector<Span>& out)
{
    static const Regex letter_last(QStringLiteral(R"((?<![\w\-])(?:лит\.|литера?)[ \x{a0}]?[А-Я]\d{0,2}+$)"));
    static const Regex more(QStringLiteral(R"((?:[ \x{a0}]*+,[ \x{a0}]{0,2}+[А-Я](?:\d{1,2}+)?(?![\w\-/.])){1,4}+)"));
    for (std::size_t k = first_found; k < out.size(); ++k) {
        Span& a = out[k];
        if (a.category != ADDRESS || a.end + 2 >= text.size() || text.at(a.end) != u','
            || !letter_last.contains(a.value.right(12)))
            continue;
        const QString after = text.mid(a.end, 120);
        const auto m = more.match_at(after);
        if (!m)
            continue;
        const qsizetype run = house_run_end(after, m->end());
        a.end += run > 0 ? run : m->end();
        a.value = text.mid(a.start, a.end - a.start);
    }
}

// The flat after its house's dash on the next line, as a scan's text layer
// breaks the post's compact shape («ул. Ленина, 55А -⏎57», «…, 4/2⏎- 118»,
// «УЛ. ЛЕНИНА, Д. 55 -⏎57»):
// an address ending on its house's number takes it. A number with a word
// after it on its line («- 5 человек») is none.
void add_flats_after_wrapped_dash(const QString& text, std::size_t first_found, std::vector<Span>& out)
{
    static const Regex house_last(QStringLiteral(
        R"((?:(?<=,)|(?<=,[ \x{a0}])|(?<![\w\-.])(?:[дД]\.|дом|ДОМ)[ \x{a0}]?)\d{1,4}+[А-Яа-я]?(?:/\d{1,4}+[А-Яа-я]?)?$)"));
    static const Regex flat_after(QStringLiteral(
        R"(^(?:[ \t\x{a0}]{0,2}+[\-–—][ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,16}+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,16}+[\-–—][ \t\x{a0}]{0,2}+))"
        R"(\d{1,4}+(?![\w\-/.]|[,.]\d)(?=[ \t\x{a0}]*+(?:[,;.)]|\r?\n|$)))"));
    constexpr qsizetype kAfter = 32; // a dash, a line's break, its indent and a flat's number
    for (std::size_t k = first_found; k < out.size(); ++k) {
        Span& a = out[k];
        if (a.category != ADDRESS || a.end + 2 >= text.size() || a.value.isEmpty()
            || !a.value.back().isLetterOrNumber() || !util::one_of(text.at(a.end), u" \t\r\n-–—")
            || !house_last.search(a.value.right(16)))
            continue;
        if (const auto m = flat_after.match_at(text.mid(a.end, kAfter), 0)) {
            // The copy's cut is no end of a line: what follows the number is
            // read in the text itself («- 5          человек»).
            qsizetype p = a.end + m->end();
            for (int n = 0; p < text.size() && n < 64 && util::one_of(text.at(p), u" \t\u00a0"); ++p, ++n) { }
            if (p < text.size() && !util::one_of(text.at(p), u",;.)\r\n"))
                continue;
            a.end += m->end();
            a.value = text.mid(a.start, a.end - a.start);
        }
    }
}

// A flat named last, after the settlement that closes a phrase of a street
// and a house («на улице Фабричной, дом 14/2, в пгт Городищи, квартира 8»):
// an address with its house's number and no flat takes it after a comma.
void add_flats_after_settlement(const QString& text, std::size_t first_found, std::vector<Span>& out)
{
    static const Regex flat_after(
        QStringLiteral(R"(^,[ \t\x{a0}]{1,2}+(?:кв\.?|квартира|комн\.|комната)[ \t\x{a0}]{0,2}+(?:№[ \t\x{a0}]?+)?)"
                       R"(\d{1,4}+[А-Яа-я]?(?![\w\-/]|[.,]\d))"),
        Regex::CaseInsensitive);
    constexpr qsizetype kAfter = 24; // a comma, the flat's word and its number
    for (std::size_t k = first_found; k < out.size(); ++k) {
        Span& a = out[k];
        if (a.category != ADDRESS || a.end + 6 >= text.size() || text.at(a.end) != u','
            || !a.value.back().isLetterOrNumber() || std::none_of(a.value.begin(), a.value.end(), [](QChar c) {
                   return c.isDigit();
               }) || names_a_flat(text, a.start, a.end))
            continue;
        if (const auto m = flat_after.match_at(text.mid(a.end, kAfter), 0)) {
            a.end += m->end();
            a.value = text.mid(a.start, a.end - a.start);
        }
    }
}

// A highway's kilometre with a holding on it, where the address pattern has
// no room for its shapes: the kilometre before the road («45 км Минского
// шоссе», «47-й километр МКАД»), or after a road named by its two cities
// («а/д Москва – Рига, 23 км»), a line perhaps broken at any blank. A house
// of its own (a holding, a structure) must follow, and the lead before it
// (a region, a district, a settlement, a postcode) is read back to where an
// address may open: a kilometre alone, or after other words, is the place
// of an event («на 47 км МКАД»). It joins an address found across it.
void add_highway_holdings(const QString& text, const Folded& folded, std::size_t first_found, std::vector<Span>& out)
{
    const std::vector<qsizetype>& short_unit = folded.places_of(place(u"км"));
    const std::vector<qsizetype>& long_unit = folded.places_of(place(u"километр"));
    if (short_unit.empty() && long_unit.empty())
        return;
    const Regex& back = address_parts_back(false);
    // The kilometre's number before its unit.
    const Regex& back_caps = address_parts_back(true);
    static const Regex number_before(QStringLiteral(R"((?<![\w\-.,/])\d{1,4}+(?:-?(?:й|ой|Й|ОЙ))?[ \x{a0}]?$)"));
    const QString wrap = QStringLiteral(R"((?:[ \x{a0}]{1,2}+|[ \x{a0}]{0,2}+\r?\n[ \x{a0}]{0,16}+))");
    const QString road_name = QStringLiteral(R"((?:(?:автодорог[аиеу]|автомобильн(?:ая|ой)[ \x{a0}]дорог[аиеу]|а/д|трасс[аеуы]|шоссе))"
                                             R"((?:[ \x{a0}]{1,2}+|[ \x{a0}]{0,4}+\r?\n[ \x{a0}]{0,40}+))?)"
                                             R"((?:[«"]?[А-ЯЁ][а-яё]{1,20}+(?:-[А-ЯЁа-яё][а-яё]{1,20}+){0,2}[ \x{a0}]{0,2}+(?:\r?\n[ \x{a0}]{0,40}+)?[-–—])"
                                             R"([ \x{a0}]{0,2}+(?:\r?\n[ \x{a0}]{0,40}+)?[А-ЯЁ][а-яё]{1,20}+(?:-[А-ЯЁа-яё][а-яё]{1,20}+){0,2}[»"]?|)"
                                             R"([МАРК]-\d{1,3}+(?:[ \x{a0}]{1,2}+[«"][^«»"\n]{1,30}+[»"])?))");
    // After the unit: the road in the genitive, a ring road, or a named road.
    const QString road_after_def = QStringLiteral(R"(^\.?)") + wrap
        + QStringLiteral(R"((?:[А-ЯЁ][а-яё]{2,20}+(?<=ого|его|ое|ий|ый|ом)(?:[ \x{a0}]{1,2}+|[ \x{a0}]{0,2}+\r?\n[ \x{a0}]{0,16}+))")
        + QStringLiteral(R"((?:шоссе|ш\.|тракт[аеу]?)|МКАД|ЦКАД|КАД|)") + road_name + QStringLiteral(R"()(?![\w\-]))");
    static const Regex road_after(road_after_def);
    // An address in capitals names its road so too: «82-Й КМ АВТОДОРОГИ …».
    static const Regex road_after_caps(road_after_def, Regex::CaseInsensitive);
    // Before the number: the road in the nominative and a comma, perhaps
    // after a street's word written before it too («ул. Липкинское шоссе, 2-й км»).
    static const Regex road_before(QStringLiteral(R"((?<![\w\-])(?:(?:ул\.[ \x{a0}]?|улица[ \x{a0}])?[А-ЯЁ][а-яё]{2,20}+(?<=ое|ее)[ \x{a0}]{1,2}+)")
        + QStringLiteral(R"((?:шоссе|ш\.)|(?:шоссе|ш\.)[ \x{a0}]{1,2}+[А-ЯЁ][а-яё]{2,20}+|МКАД|ЦКАД|КАД|)") + road_name
        + QStringLiteral(R"()[ \x{a0}]*+,[ \x{a0}]*+(?:\r?\n[ \x{a0}]*+)?$)"));
    constexpr qsizetype kHouseRun = 240; // longer than a house's parts
    // The addresses found before, by start: the one across a holding is
    // looked up, not sought among all.
    std::vector<std::pair<qsizetype, std::size_t>> by_start;
    for (std::size_t k = first_found; k < out.size(); ++k)
        if (out[k].category == ADDRESS)
            by_start.emplace_back(out[k].start, k);
    std::sort(by_start.begin(), by_start.end());
    qsizetype taken = 0; // where the last holding read ends
    const auto read_at = [&](qsizetype at, qsizetype unit_length) {
        if (at < taken || (at > 0 && text.at(at - 1).isLetter()) || (at + unit_length < text.size() && text.at(at + unit_length).isLetter()
                && !(unit_length == 8 && util::one_of(text.at(at + unit_length), u"ае"))))
            return;
        const qsizetype from = std::max<qsizetype>(0, at - 8);
        const auto number = number_before.search(text.mid(from, at - from));
        if (!number)
            return;
        qsizetype start = from + number->start();
        qsizetype unit_end = at + unit_length;
        if (unit_length == 8 && unit_end < text.size() && util::one_of(text.at(unit_end), u"ае"))
            ++unit_end; // «километре», «километра»
        // In capitals when the unit is: «КМ».
        const bool caps = text.at(at).isUpper();
        if (const auto road = (caps ? road_after_caps : road_after).match_at(text.mid(unit_end, 96), 0))
            unit_end += road->end();
        else if (const qsizetype f = std::max<qsizetype>(0, start - 64);
                 const auto named = road_before.search(text.mid(f, start - f)))
            start = f + named->start();
        else
            return;
        if (unit_end < text.size() && text.at(unit_end) == u'.')
            ++unit_end;
        // Read in a window, as every reading here is: a matcher's subject
        // that changes from the whole text to a piece and back is checked
        // anew each time.
        const QString after = text.mid(unit_end, kHouseRun);
        const qsizetype run = house_run_end(after, 0, caps);
        if (run < 0)
            return;
        // The parts after the house: a postcode, a settlement, the region.
        const qsizetype end = unit_end + parts_after(after, run, 4);
        qsizetype open = opens_address(text, start) ? start : -1;
        for_each_part_before(text, start, caps ? back_caps : back, 8, [&](const PartRead& part, qsizetype) {
            if (opens_address(text, part.start))
                open = part.start;
            return true;
        });
        if (open < 0)
            return;
        taken = end;
        // An address found across it (begun before it or inside it) is widened to it.
        const auto it = std::lower_bound(by_start.begin(), by_start.end(), std::make_pair(end, std::size_t { 0 }));
        if (it != by_start.begin() && out[(it - 1)->second].end > open) {
            Span& a = out[(it - 1)->second];
            a.start = std::min(a.start, open);
            a.end = std::max(a.end, end);
            a.value = text.mid(a.start, a.end - a.start);
            return;
        }
        out.push_back(Span { open, end, ADDRESS, text.mid(open, end - open), QStringLiteral("regex:addr") });
    };
    // Both units in the order of the text, as each holding read ends where the next may begin.
    for (std::size_t i = 0, j = 0; i < short_unit.size() || j < long_unit.size();)
        if (j == long_unit.size() || (i < short_unit.size() && short_unit[i] < long_unit[j]))
            read_at(short_unit[i++], 2);
        else
            read_at(long_unit[j++], 8);
}

// A military town between the settlement and the house, the officers'
// house (ДОС) its house: «Гурьевский р-н, пос. Большое Исаково, в/г № 3,
// ДОС № 14, комн. 6», «г. Ковров-8, военный городок, д. 2, кв. 31». Read
// at each mark of the town; its lead back to where an address opens, and
// an address found across it widened to it.
void add_military_towns(const QString& text, const Folded& folded, std::size_t first_found, std::vector<Span>& out)
{
    const std::vector<qsizetype>& cut = folded.places_of(place(u"в/г"));
    const std::vector<qsizetype>& spelt = folded.places_of(place(u"военн"));
    if (cut.empty() && spelt.empty())
        return;
    const Regex& back = address_parts_back(false);
    static const Regex town(QStringLiteral(
        R"((?:в/г|[Вв]оенн(?:ый|ого|ом)[ \x{a0}]городо?к[аеу]?)(?:[ \x{a0}]{0,2}+(?:№[ \x{a0}]?)?\d{1,3}+[А-Я]?)?(?![\w\-/]))"));
    static const Regex officers(QStringLiteral(
        R"([ \x{a0}]*+,[ \x{a0}]*+(?:\r?\n[ \x{a0}]*+)?ДОС[ \x{a0}]{0,2}+(?:№[ \x{a0}]?)?\d{1,4}+[А-Яа-я]?(?![\w\-/]))"));
    constexpr qsizetype kWindow = 240; // longer than the town and its house's parts
    const auto read_at = [&](qsizetype at) {
        if (at > 0 && text.at(at - 1).isLetterOrNumber())
            return;
        const QString window = text.mid(at, kWindow);
        const auto m = town.match_at(window);
        if (!m)
            return;
        qsizetype end = m->end();
        bool house = false;
        if (const auto d = officers.match_at(window, end)) {
            end = d->end();
            house = true;
        }
        if (const qsizetype run = house_run_end(window, end); run > 0) {
            end = run;
            house = true;
        }
        if (!house)
            return;
        end += at;
        qsizetype open = opens_address(text, at) ? at : -1;
        for_each_part_before(text, at, back, 8, [&](const PartRead& part, qsizetype) {
            if (opens_address(text, part.start))
                open = part.start;
            return true;
        });
        if (open < 0)
            return;
        // The first address across it is widened; any other part of it
        // found apart is the widened one's.
        std::size_t widened = out.size();
        std::vector<std::size_t> within;
        for (std::size_t k = first_found; k < out.size(); ++k) {
            Span& a = out[k];
            if (a.category != ADDRESS || a.end <= open || a.start >= end)
                continue;
            if (widened < out.size()) {
                within.push_back(k);
                continue;
            }
            widened = k;
            a.start = std::min(a.start, open);
            a.end = std::max(a.end, end);
            a.value = text.mid(a.start, a.end - a.start);
        }
        for (auto k = within.rbegin(); k != within.rend(); ++k) {
            Span& w = out[widened];
            w.start = std::min(w.start, out[*k].start);
            w.end = std::max(w.end, out[*k].end);
            w.value = text.mid(w.start, w.end - w.start);
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(*k));
        }
        if (widened == out.size())
            out.push_back(Span { open, end, ADDRESS, text.mid(open, end - open), QStringLiteral("regex:addr") });
    };
    for (const qsizetype at : cut)
        read_at(at);
    for (const qsizetype at : spelt)
        read_at(at);
}

// An address written house first, as some forms give it: «кв. 8, корп. 3, д.
// 59А, ул. 1 Мая, г. Тула», «д. 4, мкр. Северный, …», the postcode perhaps
// before the house. The pattern finds it from its street or quarter; the run
// of the house's parts before it, from where an address may open (a label's
// colon, a line's or a cell's start), is joined to it. A village's house
// has no street: «д. 12, с. Ивановка, Спасский район, Рязанская область»,
// the village and the parts after it read from the village's kind. Read
// back from each address found and each village's kind, in a fixed window.
void add_houses_before_street(const QString& text, const Folded& folded, std::size_t first_found, std::vector<Span>& out)
{
    const auto build = [](unsigned options) {
        const QString unit = house_unit_part();
        const QString comma = QStringLiteral(R"([ \x{a0}]*+,[ \x{a0}]*+(?:\r?\n[ \x{a0}]*+)?)");
        return Regex(QStringLiteral(R"((?<![\w\-./])(?:(?<!\d)\d{6})") + comma + QStringLiteral(")?(?:") + unit
                + QStringLiteral(")(?:(?:") + comma + QStringLiteral(R"(|[ \x{a0}]{1,2}+(?=лит))(?:)") + unit
                + QStringLiteral(R"()){0,6}$)"),
            options);
    };
    static const Regex run = build(Regex::None);
    static const Regex run_caps = build(Regex::CaseInsensitive);
    const Regex& ahead = address_parts_ahead(false);
    constexpr qsizetype kRun = 120; // longer than a house's parts
    // Where the run of a house's parts that ends at the gap before `at`
    // begins, read no further back than `floor`; -1 when none ends there or
    // no address may open where it begins.
    // Whether a house's part may end at `e`: its number (a letter or a
    // quoted one after it), a building's letter or a Roman number, or
    // «этаж». Most words before a comma end otherwise and are not read.
    const auto may_end_part = [&text](qsizetype e) {
        const QChar c = text.at(e - 1);
        if (c.isDigit() || c == u'»' || c == u'"' || c.isUpper() || c == u'i' || c == u'v' || c == u'x')
            return true;
        const QChar b = e >= 2 ? text.at(e - 2) : QChar();
        return c.isLetter()
            && (b.isDigit() || (b == u'-' && e >= 3 && text.at(e - 3).isDigit())
                || (e >= 4 && QStringView(text).mid(e - 4, 4).compare(u"этаж", Qt::CaseInsensitive) == 0));
    };
    const auto run_before = [&](qsizetype at, qsizetype floor, bool caps) -> qsizetype {
        const qsizetype gap = part_gap_before(text, at);
        if (gap <= 0 || gap <= floor || !may_end_part(gap) || !text.mid(gap, at - gap).contains(u','))
            return -1;
        const qsizetype from = std::max(floor, gap - kRun);
        const auto m = (caps ? run_caps : run).search(text.mid(from, gap - from));
        return m && opens_address(text, from + m->start()) ? from + m->start() : -1;
    };
    const std::size_t found = out.size();
    qsizetype last_end = 0;
    for (std::size_t k = first_found; k < found; ++k) {
        Span& a = out[k];
        if (a.category != ADDRESS)
            continue;
        const qsizetype floor = std::max(last_end, k > first_found ? out[k - 1].end : 0);
        last_end = std::max(last_end, a.end);
        const bool caps = std::none_of(a.value.begin(), a.value.end(), [](QChar c) { return c.isLower(); });
        if (const qsizetype start = run_before(a.start, floor, caps); start >= 0) {
            a.start = start;
            a.value = text.mid(a.start, a.end - a.start);
        }
    }
    // The addresses found by start, each with the farthest end of those up
    // to it: a place is looked up, not compared with every address.
    std::vector<std::pair<qsizetype, qsizetype>> reach = addresses_found(out, first_found);
    for (std::size_t k = 1; k < reach.size(); ++k)
        reach[k].second = std::max(reach[k].second, reach[k - 1].second);
    const auto inside_found = [&reach](qsizetype at) {
        const auto it = std::lower_bound(reach.begin(), reach.end(), std::make_pair(at + 1, qsizetype { -1 }));
        return it != reach.begin() && (it - 1)->second > at;
    };
    qsizetype taken = 0; // the end of the last village's address taken
    constexpr int kParts = 6;
    constexpr qsizetype kTail = 400; // longer than the parts read
    for (const qsizetype at : folded.starts_of(start_words(), village_group())) {
        if (at < taken || (at > 0 && text.at(at - 1).isLetterOrNumber()) || inside_found(at))
            continue;
        // The house's parts before it first: most villages' kinds («д.»
        // among them) have none before them.
        const qsizetype start = run_before(at, 0, false);
        if (start < 0 || inside_found(start))
            continue;
        // The village and the parts after it, read in a window.
        const QString tail = text.mid(at, kTail);
        const auto village = ahead.match_at(tail, 0);
        if (!village)
            continue;
        const qsizetype end = at + parts_after(tail, village->end(), kParts);
        out.push_back(Span { start, end, ADDRESS, text.mid(start, end - start), QStringLiteral("regex:addr") });
        taken = end;
    }
}

// A neighbour's flat named before «того же дома» and its house or street
// («в кв. 12 того же дома 7 по ул. Садовой», «в квартире 5 в том же доме
// 3», «в 8 квартире этого же дома по ул. Садовой»): the flat opens the
// address. Read back from an address's start in a window of fixed length,
// only where «же» stands just before it.
void add_flats_of_same_house(const QString& text, std::size_t first_found, std::vector<Span>& out)
{
    static const Regex flat_before(
        QStringLiteral(R"((?<![\w\-.])(?:(?:комнат[аеуы]|ком\.)(?&n)(?&gap))?(?:(?:кв\.|квартир[аеуы])(?&n)|\d{1,4}+(?&gap)квартир[аеуы])(?&gap))"
                       R"((?:в(?&gap))?(?:того|этого|том|этом)(?&gap)же(?&gap)(?<house>(?:дом[аеу]?|д\.|домовладени[еяю])(?&gap)(?:по|на)(?&gap))?$|)"
                       // A building of a holding by its letter: «в литере Б того же домовладения по ул. …».
                       R"((?<![\w\-.])(?:литер[аеуы]?|лит\.)(?&gap)[А-ЯЁ]\d?(?![\w\-])(?&gap)(?:того|этого)(?&gap)же(?&gap))"
                       R"((?<held>(?:дом[аеу]?|д\.|домовладени[еяю]|владени[еяю])(?&gap)(?:по|на)(?&gap))$)"
                       R"((?(DEFINE)(?<n>[ \t\x{a0}]{0,2}+(?:\r?\n[ \t\x{a0}]{0,8}+)?(?:№[ \t\x{a0}]{0,2}+)?\d{1,4}+[а-я]?(?![\w\-])))"
                       R"((?<gap>[ \t\x{a0}]{1,4}+(?:\r?\n[ \t\x{a0}]{0,8}+)?|[ \t\x{a0}]{0,4}+\r?\n[ \t\x{a0}]{0,8}+)))"),
        Regex::CaseInsensitive);
    constexpr qsizetype kBack = 72; // longer than a room's, a flat's, a letter's and a house's words
    for (std::size_t k = first_found; k < out.size(); ++k) {
        Span& a = out[k];
        if (a.category != ADDRESS || a.start < 12)
            continue;
        const qsizetype from = std::max<qsizetype>(0, a.start - kBack);
        const QStringView before = QStringView(text).mid(from, a.start - from);
        const qsizetype same = before.lastIndexOf(u"же", -1, Qt::CaseInsensitive);
        if (same < 0 || before.size() - same > 24)
            continue;
        const auto m = flat_before.search(before.toString());
        if (!m
            || (!m->matched(QStringLiteral("house")) && !m->matched(QStringLiteral("held")) && !a.value.startsWith(u'д')
                && !a.value.startsWith(u'Д')))
            continue;
        a.start = from + m->start();
        a.value = text.mid(a.start, a.end - a.start);
    }
}

// A neighbour's house named by «той же улицы» after the street of an
// address found before it («живущего в доме 9 той же улицы», «из дома 39 по
// той же улице»): the house with those words is an address. Read back from
// each «же улиц» in a window of fixed length; with no address before, the
// words name no street and stay in clear.
void add_houses_of_same_street(
    const QString& text, const Folded& folded, std::size_t first_found, std::vector<Span>& out)
{
    const std::vector<qsizetype>& places = folded.places_of(place(u"же улиц"));
    if (places.empty() || first_found == out.size())
        return;
    static const Regex house_before(QStringLiteral(
        R"((?<![\w\-.])(?:доме|дома|дом|д\.)[ \t\x{a0}]{0,2}+(?:№[ \t\x{a0}]{0,2}+)?\d{1,4}+[а-я]?(?:/\d{1,4}+)?)"
        R"((?:,?[ \t\x{a0}]{1,2}+(?:корп\.|корпус[аеу]?)[ \t\x{a0}]{0,2}+\d{1,3}+)?)"
        R"((?:[ \t\x{a0}]{1,2}+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,16}+)(?:по(?:[ \t\x{a0}]{1,2}+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,16}+))?)"
        R"([Тт]ой(?:[ \t\x{a0}]{1,2}+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,16}+)же[ \t\x{a0}]улиц[еы](?![\w\-])$)"));
    constexpr qsizetype kBack = 64; // longer than a house's words, its number and «по той»
    // The addresses found, by start, each with the furthest end of those up
    // to it: whether one overlaps a house is a binary search, not a pass
    // over all of them for every «же улиц».
    std::vector<std::pair<qsizetype, qsizetype>> found;
    for (std::size_t k = first_found; k < out.size(); ++k)
        if (out[k].category == ADDRESS)
            found.emplace_back(out[k].start, out[k].end);
    if (found.empty())
        return;
    std::sort(found.begin(), found.end());
    for (std::size_t k = 1; k < found.size(); ++k)
        found[k].second = std::max(found[k].second, found[k - 1].second);
    const qsizetype first_address = found.front().first;
    for (const qsizetype at : places) {
        const qsizetype end = at + 8; // «же улицы»
        if (end > text.size() || at <= first_address || (end < text.size() && text.at(end).isLetter()))
            continue;
        const qsizetype from = std::max<qsizetype>(0, end - kBack);
        const auto m = house_before.search(text.mid(from, end - from));
        if (!m)
            continue;
        const qsizetype start = from + m->start();
        const auto after = std::lower_bound(found.begin(), found.end(), std::pair<qsizetype, qsizetype> { end, 0 },
            [](const auto& a, const auto& b) { return a.first < b.first; });
        const bool inside = after != found.begin() && std::prev(after)->second > start;
        if (!inside && start > first_address)
            out.push_back(Span { start, end, ADDRESS, text.mid(start, end - start), QStringLiteral("regex:addr") });
    }
}

// A flat and its house named in a phrase before their place after «в»: «в
// квартире 41 дома 12 в микрорайоне Северном», «из кв. 7 корп. 2 д. 3 в
// мкр. Северный», «в квартире 5 дома 9 в г. Курске», «… в посёлке Мирный
// Курского района». The pattern finds the quarter alone, the city in the
// prepositional or the village by its full word not at all: the flat and
// its house open the address found right after «в», or the settlement with
// its district and region read here. Read from each flat's word, every
// repetition bounded; a flat with no place after it stays as it was.
void add_flats_before_places(const QString& text, const Windows& windows, std::size_t first_found, std::vector<Span>& out)
{
    static const QString defs = QStringLiteral(
        R"((?(DEFINE)(?<n>[ \t\x{a0}]{0,2}+(?:\r?\n[ \t\x{a0}]{0,8}+)?(?:№[ \t\x{a0}]{0,2}+)?\d{1,4}+[а-яА-Я]?(?:/\d{1,4}+[а-яА-Я]?)?(?![\w\-/])))"
        R"((?<gap>[ \t\x{a0}]{1,4}+(?:\r?\n[ \t\x{a0}]{0,8}+)?|[ \t\x{a0}]{0,4}+\r?\n[ \t\x{a0}]{0,8}+)))");
    static const Regex flat_house(QStringLiteral(
        R"((?:квартир[аеуы]|кв\.)(?&n)(?&gap)(?:(?:корпус[аеу]?|корп\.)(?&n)(?&gap))?(?:дома|д\.)(?&n)(?&gap)в(?&gap))")
        + defs);
    static const Regex place(QStringLiteral(
        R"((?:(?:г\.[ \t\x{a0}]?+|город[еа][ \t\x{a0}]{1,2}+)(?:[А-ЯЁ][а-яё]{1,30}+(?<=ом|ем|их)[ \t\x{a0}])?)"
        R"([А-ЯЁ][а-яё]{1,30}+(?:-[а-яё]{2}-[А-ЯЁ][а-яё]{1,30}+|-[А-ЯЁ][а-яё]{1,30}+)?|)"
        R"((?:(?:пос[её]лке|селе|деревне|хуторе|станице)[ \t\x{a0}]{1,2}+|(?:пос|п|с|д|дер|х)\.[ \t\x{a0}]?+|(?:пгт|рп)[ \t\x{a0}]))"
        R"([А-ЯЁ][а-яё]{1,30}+(?:-[А-ЯЁа-яё][а-яё]{1,30}+)?(?:(?<=ый|ий|ой|ая|ое|ие|ые)[ \t\x{a0}][А-ЯЁ][а-яё]{1,30}+(?<!ого|его|ой|ей))?))"
        R"((?![\w\-]))"
        // Its district and its region in the genitive after it.
        R"((?:(?&gap)[А-ЯЁ][а-яё]{2,30}+(?<=ого|его)(?&gap)(?:района|р-на))?)"
        R"((?:(?&gap)[А-ЯЁ][а-яё]{2,30}+(?<=ой|ей)(?&gap)(?:области|обл\.)|(?&gap)[А-ЯЁ][а-яё]{2,30}+(?<=ого|его)(?&gap)края|)"
        R"((?&gap)(?:Республики|Респ\.)(?&gap)[А-ЯЁ][а-яё]{2,30}+(?![\w\-]))?)")
        + defs);
    // Or the city in the genitive right after the house, or the village or
    // the quarter by its full word, as a ruling writes the unit first: «из
    // кв. 12 дома 5 г. Курска», «квартирой 7 дома 3 города Кинешмы Ивановской
    // области», «квартиры 5 дома 28 деревни Ивановка Липецкого района».
    static const Regex flat_house_city(QStringLiteral(
        R"((?:квартир(?:[аеуы]|ой)|кв\.)(?&n)(?&gap)(?:(?:корпус[аеу]?|корп\.)(?&n)(?&gap))?(?:дома|д\.)(?&n)(?<!\d{4})(?&gap))"
        R"((?:(?:деревни|села|пос[её]лка|хутора|станицы|микрорайона)(?&gap)(?&nm)(?:,?(?&gap)(?&city))?|(?&city)))"
        R"((?:(?&gap)[А-ЯЁ][а-яё]{2,30}+(?<=ого|его)(?&gap)(?:района|р-на))?)"
        R"((?:(?&gap)[А-ЯЁ][а-яё]{2,30}+(?<=ой|ей)(?&gap)(?:области|обл\.)|(?&gap)[А-ЯЁ][а-яё]{2,30}+(?<=ого|его)(?&gap)края)?)"
        R"((?(DEFINE)(?<nm>[А-ЯЁ][а-яё]{1,30}+(?:-[А-ЯЁа-яё][а-яё]{1,30}+)?(?![\w\-])))"
        R"((?<city>(?:г\.[ \t\x{a0}]?+|города(?&gap))(?&nm))))")
        + defs);
    const auto read_at = [&](qsizetype at) {
        // Its own word in small letters, as a story writes it.
        if ((at > 0 && text.at(at - 1).isLetterOrNumber()) || text.at(at) != u'к')
            return;
        const auto m = flat_house.match_at(text, at);
        if (!m) {
            if (const auto c = flat_house_city.match_at(text, at))
                out.push_back(Span { at, c->end(), ADDRESS, text.mid(at, c->end() - at), QStringLiteral("regex:addr") });
            return;
        }
        const qsizetype after = m->end();
        const auto joined = std::find_if(out.begin() + static_cast<std::ptrdiff_t>(first_found), out.end(),
            [after](const Span& a) { return a.category == ADDRESS && a.start == after; });
        if (joined != out.end()) {
            joined->start = at;
            joined->value = text.mid(at, joined->end - at);
            return;
        }
        if (const auto p = place.match_at(text, after))
            out.push_back(Span { at, p->end(), ADDRESS, text.mid(at, p->end() - at), QStringLiteral("regex:addr") });
    };
    // The flat's words are among the address's words each window ends on.
    for (const auto& [first, word] : windows)
        if (word + 1 < text.size() && text.at(word) == u'к' && text.at(word + 1) == u'в')
            read_at(word);
}

// The district and the region closing a phrase in capitals.
const QString& capitals_district_region()
{
    static const QString tail = QStringLiteral(
        R"((?:(?&gap)[А-ЯЁ]{2,30}+(?<=ОГО|ЕГО)(?&gap)(?:РАЙОНА|Р-НА))?)"
        R"((?:(?&gap)[А-ЯЁ]{2,30}+(?<=ОЙ|ЕЙ)(?&gap)(?:ОБЛАСТИ|ОБЛ\.)|(?&gap)[А-ЯЁ]{2,30}+(?<=ОГО|ЕГО)(?&gap)КРАЯ|)"
        R"((?&gap)(?:РЕСПУБЛИКИ|РЕСП\.)(?&gap)[А-ЯЁ][А-ЯЁ\-]{2,30}+(?![\w\-]))?)");
    return tail;
}

// The definitions the readers of a phrase in capitals share: a number (its
// letter quoted too: «7 «А»»), a gap (a line's break too), a name and a place
// by its kind.
const QString& capitals_phrase_defs()
{
    static const QString defs = QStringLiteral(
        R"((?(DEFINE)(?<n>[ \t\x{a0}]{0,2}+(?:\r?\n[ \t\x{a0}]{0,8}+)?(?:№[ \t\x{a0}]{0,2}+(?:\r?\n[ \t\x{a0}]{0,8}+)?)?\d{1,4}+(?:[А-Я]|[ \t\x{a0}]?«[А-Я]»)?(?:/\d{1,4}+[А-Я]?)?(?![\w\-/])))"
        R"((?<gap>[ \t\x{a0}]{1,4}+(?:\r?\n[ \t\x{a0}]{0,8}+)?|[ \t\x{a0}]{0,4}+\r?\n[ \t\x{a0}]{0,8}+))"
        R"((?<name>(?:\d{1,3}+[ \t\x{a0}])?[А-ЯЁ][А-ЯЁ\-]{1,30}+(?![\w\-]))"
        // A second word after an adjective, no unit's word nor a district's adjective before its unit.
        R"((?:(?<=ОГО|ЕГО|ОЙ|ЕЙ|ОМ|ЕМ|ЫЙ|ИЙ|АЯ|ОЕ|ЫЕ|ИЕ|ИХ|ЫХ)[ \t\x{a0}])"
        R"((?!(?:СЕЛА|ДЕРЕВНИ|ПОС[ЕЁ]ЛКА|ХУТОРА|СТАНИЦЫ|ГОРОДА|МИКРОРАЙОНА)(?![\w\-])|(?:ПОС|ДЕР|МКР|ХУТ|ПГТ)\.))"
        R"((?![А-ЯЁ\-]++(?&gap)(?:РАЙОНА|Р-НА|ОБЛАСТИ|ОБЛ\.|КРАЯ)(?![\w\-]))[А-ЯЁ][А-ЯЁ\-]{1,30}+(?![\w\-]))"
        // In capitals no case tells a name's word from the sentence's next
        // one («ПО УЛ. ЛЕСНОЙ СЛЫШАЛИ КРИКИ»): the second word is the name's
        // only where the phrase ends or goes on to its place after it.
        R"((?=[ \t\x{a0}]*+(?:[,.;:)]|\r?\n|$)|(?&gap)(?:Г\.|ГОРОДА|С\.|СЕЛА|Д\.|ДЕРЕВНИ|ПОС\.|ПОС[ЕЁ]ЛКА|В|ДОМ[АЕ]?|КВ\.|)"
        R"([А-ЯЁ]{2,30}+(?<=ОГО|ЕГО|ОЙ|ЕЙ)(?&gap)(?:РАЙОНА|Р-НА|ОБЛАСТИ|ОБЛ\.|КРАЯ))(?![\w\-])))?))"
        R"((?<place>(?:МИКРОРАЙОНЕ|МКР\.|Г\.|ГОРОДЕ|ПОС[ЕЁ]ЛКЕ|ПОС\.|П\.|СЕЛЕ|С\.|ДЕРЕВНЕ|Д\.|ДЕР\.|ХУТОРЕ|Х\.|СТАНИЦЕ|)"
        R"(СЕЛА|ДЕРЕВНИ|ПОС[ЕЁ]ЛКА|ХУТОРА|СТАНИЦЫ)(?&gap)(?&name))))");
    return defs;
}

// In capitals no case tells a street's second word from the sentence's
// verb or adverb closing it («ПО УЛ. САДОВОЙ ПРОЖИВАЕТ.», «ПО УЛ. ЛЕСНОЙ
// ПОСТОЯННО.»): a phrase's last word that the dictionary knows only as such
// (or as a short adjective, which names no street) is left out. Returns the
// phrase's end.
qsizetype without_closing_verb(const QString& text, qsizetype start, qsizetype end)
{
    qsizetype w = end;
    while (w > start && end - w <= 30 && text.at(w - 1).isUpper())
        --w;
    if (w == end || w - start < 4 || text.at(w - 1) != u' ' || !text.at(w - 2).isUpper() || end - w < 4)
        return end;
    static const std::array<int, 6> sentence { Grammemes::id_of("VERB"), Grammemes::id_of("INFN"),
        Grammemes::id_of("ADVB"), Grammemes::id_of("GRND"), Grammemes::id_of("PRED"), Grammemes::id_of("ADJS") };
    const std::vector<Parse> readings = morph().parse(util::lower(text.mid(w, end - w)));
    const bool verb_or_adverb = !readings.empty() && std::all_of(readings.begin(), readings.end(), [](const Parse& p) {
        return std::any_of(sentence.begin(), sentence.end(), [&p](int g) { return p.tag.has(g); });
    });
    return verb_or_adverb ? w - 1 : end;
}

// The same phrase wholly in capitals, as scanned papers give it, which the
// pattern in capitals (an address's own shape only) does not read: the flat
// or the house, its street after «ПО» or its quarter or settlement after
// «В», then the settlement in the genitive and its district and region:
// «В КВАРТИРЕ № 18 ДОМА № 35 ПО УЛ. МИРА Г. КАЛУГИ», «В ДОМЕ 40 ПО УЛИЦЕ
// ЛЕСНОЙ В ПОСЁЛКЕ МИРНЫЙ», «В КВАРТИРЕ 7 ДОМА 4 В МИКРОРАЙОНЕ СЕВЕРНОМ
// ГОРОДА ЛИПЕЦКА», «В КВАРТИРЕ № 4 В ДОМЕ 27 НА УЛИЦЕ ЛЕСНОЙ В Г. КУРСКЕ».
// Read from each flat's or house's word in capitals.
void add_phrases_in_capitals(const QString& text, const Folded& folded, std::size_t first_found, std::vector<Span>& out)
{
    static const Regex phrase(QStringLiteral(
        R"((?:(?<flat>(?:КВАРТИР(?:[АЕУЫ]|ОЙ)|КВ\.)(?&n)(?&gap))(?:(?:КОРПУС[АЕУ]?|КОРП\.)(?&n)(?&gap))?(?:ДОМА|Д\.|В(?&gap)(?:ДОМЕ|Д\.))|ДОМ[ЕАУ]?|Д\.)(?&n))"
        // The house's building after it: «ДОМЕ 5 КОРПУС 2», «ДОМЕ 64, СТР. 3».
        R"((?:,?(?&gap)(?:КОРПУС|КОРП\.|СТРОЕНИЕ|СТР\.)(?&n))?)"
        R"((?:(?&gap)(?:ПО|НА)(?&gap)(?:УЛ\.|УЛИЦЕ|ПР-Т[УЕ]|ПРОСПЕКТ[УЕ]|ПЕР\.|ПЕРЕУЛК[УЕ]|Б-Р[УЕ]|БУЛЬВАР[УЕ])(?&gap))"
        // A street named after a person, his given name before his surname,
        // a settlement or a mark after them: «УЛ. КАРЛА МАРКСА Г. ТВЕРИ».
        R"((?:[А-ЯЁ]{2,20}+(?<=А|Я)[ \t\x{a0}](?=[А-ЯЁ]{2,30}+(?<=А|Я|ОГО|ЕГО)(?:(?&gap)(?:Г\.|ГОРОДА|С\.|СЕЛА|)"
        R"(Д\.|ДЕРЕВНИ|ПОС\.|ПОС[ЕЁ]ЛКА|В[ \t\x{a0}])|[,.;]|$)))?(?&name))"
        R"((?:(?&gap)(?:В(?&gap))?(?&place))?|(?&gap)В(?&gap)(?&place))"
        // A flat's house needs no street before its city in the genitive or
        // its place, as an operative part writes the unit first: «В КВ. 5 Д.
        // 28 Г. ЛИПЕЦКА», «ИЗ КВ. 5 Д. 28 МКР. СЕВЕРНЫЙ Г. ЛИПЕЦКА».
        R"(|(?(<flat>)(?<!\d{4})(?:(?=(?&gap)(?:ГОРОДА|Г\.)(?&gap)[А-ЯЁ])|(?&gap)(?&place))|(*FAIL))))"
        // The city after a comma too: «КВ. 103 В Д. 82 ПО УЛИЦЕ ЩОРСА, Г. САСОВО».
        R"((?:,?(?&gap)(?:ГОРОДА|Г\.)(?&gap)(?&name))?)") + capitals_district_region()
        + capitals_phrase_defs());
    // Or its units from the flat up, each after a comma, as a register's or
    // a ruling's line writes them: «КВ. 118, Д. 52, УЛ. ЛЕСНАЯ, Г. КУРСК,
    // КУРСКАЯ ОБЛ., 305000».
    static const QString comma = QStringLiteral(R"((?:,[ \t\x{a0}]{0,4}+(?:\r?\n[ \t\x{a0}]{0,8}+)?))");
    static const Regex units_up(QStringLiteral(R"((?:КВАРТИРА|КВ\.)(?&n))") + comma
        + QStringLiteral(R"((?:ДОМ|Д\.)(?&n)(?:)") + comma + QStringLiteral(R"((?:КОРПУС|КОРП\.|К\.|СТРОЕНИЕ|СТР\.)(?&n))?)") + comma
        + QStringLiteral(R"((?:УЛИЦА|УЛ\.|ПРОСПЕКТ|ПР-Т|ПР-КТ|ПЕРЕУЛОК|ПЕР\.|БУЛЬВАР|Б-Р|ПЛОЩАДЬ|ПЛ\.|ШОССЕ|Ш\.|ПРОЕЗД|ПР\.)(?&gap)(?&name))")
        + QStringLiteral(R"((?:)") + comma + QStringLiteral(R"((?:МКР\.|МИКРОРАЙОН)(?&gap)(?&name))?)")
        + QStringLiteral(R"((?:)") + comma + QStringLiteral(R"((?:ГОРОД|Г\.|СЕЛО|С\.|ДЕРЕВНЯ|Д\.|ДЕР\.|ПОС[ЕЁ]ЛОК|ПОС\.|П\.|ПГТ|Р\.П\.|ХУТОР|Х\.|СТАНИЦА|СТ-ЦА)(?&gap)(?&name))?)")
        + QStringLiteral(R"((?:)") + comma + QStringLiteral(R"([А-ЯЁ]{2,30}+(?<=ИЙ|ЫЙ)(?&gap)(?:РАЙОН|Р-Н))?)")
        + QStringLiteral(R"((?:)") + comma + QStringLiteral(R"((?:[А-ЯЁ]{2,30}+(?<=АЯ)(?&gap)(?:ОБЛАСТЬ|ОБЛ\.)|[А-ЯЁ]{2,30}+(?<=ИЙ)(?&gap)КРАЙ|(?:РЕСПУБЛИКА|РЕСП\.)(?&gap)(?&name)))?)")
        + QStringLiteral(R"((?:)") + comma + QStringLiteral(R"(\d{6}(?!\d))?)") + capitals_phrase_defs());
    // A settlement after «В» closing the text before a flat's or a house's «В».
    static const Regex settlement_first(QStringLiteral(R"((?<![\w\-])В(?&gap)((?!Д\.[ \t\x{a0}\r\n]{0,9}+\d)(?&place)))")
        + capitals_district_region()
        + QStringLiteral(R"(,?(?:[ \t\x{a0}]{1,4}+|[ \t\x{a0}]{0,4}+\r?\n[ \t\x{a0}]{0,8}+)$)") + capitals_phrase_defs());
    const auto read_at = [&](qsizetype at) {
        // A capital and its next letter in capitals: a word written wholly so.
        // Or the house's letter with its dot: «В Д. 5 ПО УЛ. ЛЕСНОЙ».
        if ((at > 0 && text.at(at - 1).isLetterOrNumber()) || at + 1 >= text.size()
            || (text.at(at) != u'К' && text.at(at) != u'Д')
            || !(text.at(at + 1).isUpper() || (text.at(at) == u'Д' && text.at(at + 1) == u'.')))
            return;
        if (text.at(at) == u'К')
            if (const auto m = units_up.match_at(text, at)) {
                out.push_back(Span { at, m->end(), ADDRESS, text.mid(at, m->end() - at), QStringLiteral("regex:addr") });
                return;
            }
        // A house something happened by is a place: «НА УЛ. МИРА У ДОМА № 5 В Г. КУРСКЕ ПРОИЗОШЛО ДТП».
        if (at >= 2 && text.at(at - 1) == u' ' && text.at(at - 2) == u'У' && (at == 2 || !text.at(at - 3).isLetter()))
            return;
        const auto m = phrase.match_at(text, at);
        if (!m)
            return;
        // Its settlement after «В» may come first, as in mixed case: «В Г.
        // КОРОЛЁВЕ В ДОМЕ 4 ПО УЛ. САДОВОЙ», «В С. ИВАНОВКА, В КВ. 3 Д. 5».
        // Sought back a settlement's and its regions' length at most.
        qsizetype start = at;
        constexpr qsizetype kBack = 110;
        if (at >= 4 && text.at(at - 1) == u' ' && text.at(at - 2) == u'В' && !text.at(at - 3).isLetterOrNumber()) {
            const qsizetype from = std::max<qsizetype>(0, at - 2 - kBack);
            if (const auto b = settlement_first.search(text.mid(from, at - 2 - from)))
                start = from + b->start(1);
        }
        const qsizetype end = without_closing_verb(text, start, m->end());
        out.push_back(Span { start, end, ADDRESS, text.mid(start, end - start), QStringLiteral("regex:addr") });
    };
    // An address in capitals read up to its house goes on to its settlement
    // after «В», as the phrase names it: «УЛ. ЛЕНИНА, Д. 11, КВ. 4 В Г.
    // СТАРЫЙ ОСКОЛ», «…, Д. 7 В С. ИВАНОВКА КУРСКОЙ ОБЛАСТИ». A house's «В Д.
    // 5» is no village, and a place by a house («НА УЛ. МИРА У Д. 7») is
    // where something happened, left as read. Tried once at each address's end.
    static const Regex settlement_after(QStringLiteral(R"((?&gap)В(?&gap)(?!Д\.[ \t\x{a0}\r\n]{0,9}+\d)(?&place))")
        + capitals_district_region() + capitals_phrase_defs());
    static const Regex landmark(QStringLiteral(R"((?<![\w\-])(?:У|ОКОЛО|ВОЗЛЕ|НАПРОТИВ|ВБЛИЗИ)[ \t\x{a0}\r\n])"));
    for (std::size_t k = first_found, end = out.size(); k < end; ++k) {
        Span& a = out[k];
        if (a.category != ADDRESS || a.end + 6 > text.size() || !(text.at(a.end - 1).isDigit() || text.at(a.end - 1).isUpper())
            || !text.at(a.end).isSpace())
            continue;
        if (const auto m = settlement_after.match_at(text, a.end); m && !landmark.contains(a.value)) {
            a.end = m->end();
            a.value = text.mid(a.start, a.end - a.start);
        }
    }
    for (const qsizetype at : folded.places_of(place(u"квартир")))
        read_at(at);
    for (const qsizetype at : folded.places_of(place(u"кв.")))
        read_at(at);
    for (const qsizetype at : folded.places_of(place(u"дом")))
        read_at(at);
    // The house's letter as written in capitals: one reading of the text.
    for (qsizetype at = text.indexOf(u"Д."); at >= 0; at = text.indexOf(u"Д.", at + 2))
        read_at(at);
}

// An address in capitals with its units' words cut and no dots, as a
// register's line gives it: the region or the district first, by its word
// before its name or after it, then the places' and streets' names and
// words, closed by the house's «Д» and its number, the building and the
// flat perhaps after it («ВЛАДИМИРСКАЯ ОБЛ КИРЖАЧСКИЙ Р-Н Д ФЕДОРОВСКОЕ Д
// 33», «ОБЛ ТВЕРСКАЯ Г ТВЕРЬ УЛ ЛЕСНАЯ Д 5 КВ 2»). Read from each region's
// or district's word so written, in a window of fixed length.
void add_undotted_capitals(const QString& text, const Folded& folded, std::vector<Span>& out)
{
    static const Regex re(QStringLiteral(
        R"(\G(?:[А-ЯЁ][А-ЯЁ\-]{2,30}+(?<=АЯ|ИЙ|ЫЙ|ОЙ)[ \t\x{a0}]{1,2}+(?:ОБЛ|КРАЙ|Р-Н)|(?:ОБЛ|Р-Н)[ \t\x{a0}]{1,2}+)"
        R"([А-ЯЁ][А-ЯЁ\-]{2,30}+)(?![\w\-.])(?:,?[ \t\x{a0}]{1,2}+(?!Д[ \t\x{a0}]{1,2}+\d)[А-ЯЁ][А-ЯЁ\-]{0,30}+)"
        R"((?![\w\-.])){1,10}?,?[ \t\x{a0}]{1,2}+(?:Д|ДОМ)[ \t\x{a0}]{1,2}+\d{1,4}+[А-ЯЁ]?(?:/\d{1,4}+)?(?![\w\-/]|[.,]\d))"
        R"((?:,?[ \t\x{a0}]{1,2}+(?:КОРП|К|СТР)[ \t\x{a0}]{1,2}+\d{1,3}+(?![\w\-/]|[.,]\d))?)"
        R"((?:,?[ \t\x{a0}]{1,2}+(?:КВ|ПОМ|КОМ)[ \t\x{a0}]{1,2}+\d{1,4}+[А-ЯЁ]?(?![\w\-/]|[.,]\d))?)"));
    static const QSet<QString> kinds = [] {
        const std::vector<QString> w
            = words_of(u"Г Д С П Х ДЕР ПОС ПГТ РП СТ-ЦА СНТ ТЕР МКР УЛ ПР-КТ ПР-Т ПЕР Б-Р Ш ПЛ НАБ ПР-Д ПРОЕЗД ТУП");
        return QSet<QString>(w.begin(), w.end());
    }();
    constexpr qsizetype kWindow = 240; // longer than a region, a district, a place, a street and a house
    constexpr qsizetype kAdjective = 32; // a region's adjective before its word
    static constexpr std::u16string_view kInstrumental[] { u"ОМ", u"ЕМ", u"ЁМ", u"ЫМ", u"ИМ", u"АМИ", u"ЯМИ", u"ЬЮ" };
    qsizetype taken = 0;
    const auto read_at = [&](qsizetype at, qsizetype length) {
        // The word in capitals with no dot after it, a blank or a comma.
        if (at < taken || at + length + 2 >= text.size() || text.at(at) != text.at(at).toUpper()
            || !util::one_of(text.at(at + length), u" \t\u00a0,") || (at > 0 && text.at(at - 1).isLetterOrNumber()))
            return;
        // Its adjective before it first, else the word opens it.
        qsizetype start = at;
        if (at >= 2 && util::one_of(text.at(at - 1), u" \t\u00a0")) {
            qsizetype w = at - 1;
            while (w > 0 && at - w < kAdjective && util::one_of(text.at(w - 1), u" \t\u00a0"))
                --w;
            while (w > 0 && at - w < kAdjective && (text.at(w - 1).isUpper() || text.at(w - 1) == u'-'))
                --w;
            if (w < at - 4 && (w == 0 || !text.at(w - 1).isLetterOrNumber()))
                start = w;
        }
        const QString window = text.mid(start, kWindow);
        auto m = re.match_at(window, 0);
        if (!m && start != at)
            m = re.match_at(text.mid(at, kWindow), 0), start = at;
        if (!m)
            return;
        // A settlement's or a street's word names its place: «МОСКОВСКАЯ
        // ОБЛ ДУМА ДОКЛАД Д 12» holds none.
        const QString val = text.mid(start, m->end());
        bool place_word = false;
        for (qsizetype i = 0; i < val.size() && !place_word;) {
            qsizetype e = i;
            while (e < val.size() && !util::one_of(val.at(e), u" \t\u00a0,"))
                ++e;
            qsizetype next = e;
            while (next < val.size() && util::one_of(val.at(next), u" \t\u00a0,"))
                ++next;
            const QStringView word = QStringView(val).mid(i, e - i);
            // «С» before a word in the instrumental is the preposition: «ОБЛ
            // СУДОМ С УЧАСТИЕМ СТОРОН Д 5».
            const auto instrumental_after = [&] {
                qsizetype f = next;
                while (f < val.size() && !util::one_of(val.at(f), u" \t\u00a0,"))
                    ++f;
                const QStringView after = QStringView(val).mid(next, f - next);
                return after.size() > 3
                    && std::any_of(std::begin(kInstrumental), std::end(kInstrumental),
                        [&after](std::u16string_view end) { return after.endsWith(QStringView(end)); });
            };
            place_word = next < val.size() && kinds.contains(word.toString())
                && (word != u"Д" || !val.at(next).isDigit()) && (word != u"С" || !instrumental_after());
            i = next;
        }
        if (!place_word)
            return;
        out.push_back(Span { start, start + m->end(), ADDRESS, val, QStringLiteral("regex:addr") });
        taken = start + m->end();
    };
    // Both words' places in the text's order, so that an address read at one
    // never hides an earlier line read at the other.
    const std::vector<qsizetype>& regions = folded.places_of(place(u"обл"));
    const std::vector<qsizetype>& districts = folded.places_of(place(u"р-н"));
    for (std::size_t r = 0, d = 0; r < regions.size() || d < districts.size();) {
        if (d == districts.size() || (r < regions.size() && regions[r] < districts[d]))
            read_at(regions[r++], 3);
        else
            read_at(districts[d++], 3);
    }
}

// The street named first in such a phrase, the house after it, then the
// flat and the settlement («НА УЛИЦЕ САДОВОЙ, ДОМ 9, В ПОС. МИРНЫЙ
// КАМЕНСКОГО РАЙОНА»), perhaps after its settlement, district and region
// and a comma («В СЕЛЕ ГОРКИ КАМЕНСКОГО РАЙОНА, НА УЛИЦЕ ЗАВОДСКОЙ, В ДОМЕ
// 22»), in a sentence that names a residence. Read from each street's word
// in capitals after «НА» or «ПО»; the settlement before it and the
// residence's word within windows of fixed length.
void add_streets_first_in_capitals(const QString& text, std::vector<Span>& out)
{
    static const Regex street_first(QStringLiteral(
        R"((?:УЛИЦЕ|УЛ\.)(?&gap)(?&name)(?:,[ \t\x{a0}]{0,2}+(?:\r?\n[ \t\x{a0}]{0,8}+)?|(?&gap))(?:В(?&gap))?(?:ДОМЕ|ДОМ|Д\.)(?&n))"
        R"((?:,?(?&gap)(?:В(?&gap))?(?:КВАРТИРЕ|КВАРТИРА|КВ\.)(?&n))?)"
        R"((?:,?(?&gap)(?:В(?&gap))?(?&place))?)") + capitals_district_region() + capitals_phrase_defs());
    static const Regex settlement_before(QStringLiteral(
        R"((?<![\w\-])(?:СЕЛЕ|ДЕРЕВНЕ|ПОС[ЕЁ]ЛКЕ|ПОС\.|ХУТОРЕ|СТАНИЦЕ|ГОРОДЕ|Г\.|С\.|Д\.|МИКРОРАЙОНЕ|МКР\.)(?&gap)(?&name))")
        + capitals_district_region()
        + QStringLiteral(R"(,(?:[ \t\x{a0}]{1,4}+|[ \t\x{a0}]{0,4}+\r?\n[ \t\x{a0}]{0,8}+)$)") + capitals_phrase_defs());
    static const Regex residence(QStringLiteral(
        R"((?<![А-ЯЁ])(?:ПРОЖИВА|ЗАРЕГИСТР|ЖИВ[ЕЁУ]|ЖИЛ[АИ]?(?![А-ЯЁ])|ЖИТЕЛЬСТВ|РЕГИСТРАЦ|ПРОПИСАН|АДРЕС))"));
    const auto read_at = [&](qsizetype at) {
        if ((at > 0 && text.at(at - 1).isLetterOrNumber()) || at + 1 >= text.size() || text.at(at) != u'У'
            || text.at(at + 1) != u'Л')
            return;
        // «НА» or «ПО» before it, a blank or a line's break between.
        qsizetype k = at;
        while (k > 0 && at - k < 8 && text.at(k - 1).isSpace())
            --k;
        if (k == at || k < 2 || (text.mid(k - 2, 2) != u"НА" && text.mid(k - 2, 2) != u"ПО")
            || (k > 2 && text.at(k - 3).isLetterOrNumber()))
            return;
        const auto m = street_first.match_at(text, at);
        if (!m)
            return;
        qsizetype start = at;
        constexpr qsizetype kBack = 110; // a settlement's kind and name, its district's and region's
        const qsizetype from = std::max<qsizetype>(0, k - 2 - kBack);
        if (const auto b = settlement_before.search(text.mid(from, k - 2 - from)))
            start = from + b->start();
        // Only someone's home: a street and a house where something happened
        // or a shop stands stay in clear («НА УЛ. МИРА, Д. 5 ПРОИЗОШЛО ДТП»).
        // Its sentence, back to a full stop after a word, names a residence.
        qsizetype s = start;
        while (s > 0 && start - s < 120
            && !(util::one_of(text.at(s - 1), u".!?") && s >= 5 && text.at(s - 2).isLetter()
                && text.at(s - 5).isLetter()))
            --s;
        if (!residence.contains(text.mid(s, start - s)))
            return;
        const qsizetype end = without_closing_verb(text, start, m->end());
        out.push_back(Span { start, end, ADDRESS, text.mid(start, end - start), QStringLiteral("regex:addr") });
    };
    // The street's word as written in capitals: one reading of the text.
    for (qsizetype at = text.indexOf(u"УЛ"); at >= 0; at = text.indexOf(u"УЛ", at + 2))
        read_at(at);
}

// A house named after its quarter and before its street in a phrase, which
// the pattern reads as two addresses: «в микрорайоне Северном, в доме 5 по
// ул. Мира, в кв. 3», «в мкр. Северный, д. 5 по ул. Мира, кв. 3». The address
// ending on the house and the street right after «по» are one.
void join_houses_to_streets_after(const QString& text, std::size_t first_found, std::vector<Span>& out)
{
    static const Regex house_last(QStringLiteral(
        R"((?<![\w\-.])(?:д\.|дом[аеу]?)[ \x{a0}]{0,2}+(?:№[ \x{a0}]?)?\d{1,4}+[А-Яа-я]?(?:/\d{1,4}+[А-Яа-я]?)?$)"));
    static const Regex by_street(QStringLiteral(
        R"(^(?:[ \t\x{a0}]{1,4}+|[ \t\x{a0}]{0,4}+\r?\n[ \t\x{a0}]{0,16}+)по(?:[ \t\x{a0}]{1,4}+|[ \t\x{a0}]{0,4}+\r?\n[ \t\x{a0}]{0,16}+)$)"));
    static const Regex street_first(QStringLiteral(
        R"(^(?:ул\.|улиц[аеыу]|пр-кт|пр-т|просп\.|проспект[ау]?|пер\.|переулк[ау]|б-р[ау]?|бульвар[ау]?|наб\.|набережной|пл\.|площади|ш\.|шоссе)[ \t\x{a0}])"));
    std::vector<std::size_t> order = addresses_in_order(out, first_found);
    if (order.size() < 2)
        return;
    std::vector<char> gone(out.size(), 0);
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        Span& a = out[order[i]];
        const Span& b = out[order[i + 1]];
        if (gone[order[i]] || b.start <= a.end || b.start - a.end > 24 || !a.value.back().isLetterOrNumber()
            || !street_first.match_at(b.value) || !by_street.match_at(text.mid(a.end, b.start - a.end))
            || !house_last.search(a.value.right(16)))
            continue;
        a.end = b.end;
        a.value = text.mid(a.start, a.end - a.start);
        gone[order[i + 1]] = 1;
        std::swap(order[i], order[i + 1]);
    }
    drop_marked(out, first_found, gone);
}

// A hostel's room named before its street after «по» or «на», or before its
// settlement after a comma, which opens the address found there: «в комнате
// 213 общежития по ул. Строителей, 104 г. Вологды», «В КОМНАТЕ 5 ОБЩЕЖИТИЯ №
// 2 ПО УЛ. МИРА, 7», «в комнате 48 в общежитии по ул. …», «комн. 21
// общежития, г. Галич, …», «комнате 5 общ. № 2 по ул. …»; and a room named before its flat, as a ruling
// writes a unit first: «в комнате 3 кв. 5 д. 28 …», «КОМНАТОЙ 8 В КВ. 215 …».
// The room joins it. So does a premises' number before the building or the
// house it lies in, its own word left in clear: «квартиры (комнаты) № 5 в
// строении 2 дома 62/64 по ул. …», «помещение 3 в корпусе 2 дома 5 …».
void join_hostel_rooms_before(const QString& text, std::size_t first_found, std::vector<Span>& out)
{
    static const QString room_no = QStringLiteral(
        R"((?<![\w\-])(?:комнат(?:[аеуы]|ой)|комн\.|ком\.)(?:[ \t\x{a0}]{0,2}+|[ \t\x{a0}]{0,4}+\r?\n[ \t\x{a0}]{0,8}+))"
        R"((?:№[ \t\x{a0}]{0,2}+)?\d{1,4}+[а-яА-Я]?(?![\w\-/]))");
    static const QString gap = QStringLiteral(R"((?:[ \t\x{a0}]{1,4}+|[ \t\x{a0}]{0,4}+\r?\n[ \t\x{a0}]{0,8}+))");
    static const Regex room(room_no + gap + QStringLiteral(R"((?:в)") + gap + QStringLiteral(R"()?общ(?:ежити[яеи]|\.))")
            + QStringLiteral(R"((?:[ \t\x{a0}]{1,2}+№[ \t\x{a0}]{0,2}+\d{1,3}+)?)")
            + QStringLiteral(R"((?:)") + gap + QStringLiteral(R"((?:по|на))") + gap
            + QStringLiteral(R"(|,)") + gap + QStringLiteral(R"()$)"),
        Regex::CaseInsensitive);
    static const Regex room_of_flat(
        room_no + gap + QStringLiteral(R"((?:в)") + gap + QStringLiteral(")?$"), Regex::CaseInsensitive);
    static const Regex premises(
        QStringLiteral(R"((?<![\w\-])(?:квартир|комнат|помещени|офис)[а-яё]{0,3}+(?:[ \t\x{a0}]{0,2}+\()"
                       R"((?:квартир|комнат|помещени)[а-яё]{0,3}+\))?[ \t\x{a0}]{1,2}+)"
                       R"((?<v>(?:№[ \t\x{a0}]{0,2}+)?\d{1,4}+[а-яА-Я]?(?![\w\-/])))")
            + gap + QStringLiteral("в") + gap
            + QStringLiteral(R"((?:(?:строени|корпус|здани)[а-яё]{0,2}+[ \t\x{a0}]{1,2}+\d{1,4}+[а-яА-Я]?)") + gap
            + QStringLiteral(")?$"),
        Regex::CaseInsensitive);
    static const Regex building_first(QStringLiteral(R"((?:строени|корпус|здани|дом)[а-яё]{0,2}+[ \t\x{a0}])"),
        Regex::CaseInsensitive);
    constexpr qsizetype kBack = 56; // a room's number, the hostel's word and number
    for (std::size_t k = first_found; k < out.size(); ++k) {
        Span& a = out[k];
        if (a.category != ADDRESS || a.start < 6)
            continue;
        const qsizetype from = std::max<qsizetype>(0, a.start - kBack);
        const QStringView before = QStringView(text).mid(from, a.start - from);
        if (building_first.match_at(a.value, 0)) {
            if (const auto m = premises.search(before.toString())) {
                a.start = from + m->start(QStringLiteral("v"));
                a.value = text.mid(a.start, a.end - a.start);
            }
            continue;
        }
        const bool flat_first = a.value.startsWith(u"кв", Qt::CaseInsensitive);
        const Regex* read = before.lastIndexOf(u"бщ", -1, Qt::CaseInsensitive) >= 0 ? &room
            : flat_first && before.lastIndexOf(u"ком", -1, Qt::CaseInsensitive) >= 0 ? &room_of_flat
            : nullptr;
        if (!read)
            continue;
        if (const auto m = read->search(before.toString())) {
            a.start = from + m->start();
            a.value = text.mid(a.start, a.end - a.start);
        }
    }
}

// Adds the address [start, end) with the lead read back before it, at most
// eight parts, when that lead holds a region or a district and opens where
// an address may (add_places_by_landmark).
void add_after_regional_lead(const QString& text, qsizetype start, qsizetype end, std::vector<Span>& out)
{
    constexpr int kParts = 8;
    const Regex& back = address_parts_back(false);
    static const Regex region(QStringLiteral(R"((?:обл\.|область|край|р-н|район|округ|Республика|Респ\.)(?![\w\-]))"));
    bool lead = false;
    for_each_part_before(text, start, back, kParts, [&](const PartRead& part, qsizetype gap) {
        lead = lead || region.contains(text.mid(part.start, gap - part.start));
        start = part.start;
        return true;
    });
    if (lead && opens_address(text, start))
        out.push_back(Span { start, end, ADDRESS, text.mid(start, end - start), QStringLiteral("regex:addr") });
}

// A field or a plot placed by its distance and direction from a settlement
// after its region and district, as a household book's extract or a lease
// gives it: «Алтайский край, Красноярский р-н, в 3,5 км на юго-восток от
// с. Черноречье, урочище Лог Сухой, поле № 9». Read back from each
// settlement's kind over the distance and at most eight parts of the lead,
// which holds a region or a district and opens where an address may; the
// tract and the field's or the plot's number after the settlement are the
// place's. A distance in a story («в 2 км от д. Ивановка нашли …») has no
// such lead and stays in clear.
void add_places_by_landmark(const QString& text, const Folded& folded, std::vector<Span>& out)
{
    constexpr qsizetype kDistance = 80; // longer than the phrase of distance and direction
    static const Regex distance(QStringLiteral(
        R"((?<![\w\-])(?:примерно[ \x{a0}]{1,2}+)?в[ \x{a0}]{1,2}+\d{1,4}+(?:[,.]\d{1,3}+)?[ \x{a0}]{0,2}+(?:км|м)\.?)"
        R"([ \x{a0}]{1,2}+(?:(?:на|по[ \x{a0}]{1,2}+направлению[ \x{a0}]{1,2}+на)[ \x{a0}]{1,2}+(?:северо-|юго-)?)"
        R"((?:север|юг|восток|запад)[ \x{a0}]{1,2}+)?от[ \x{a0}]{1,2}+$)"));
    static const Regex landmark(QStringLiteral(
        R"((?:(?:с|д|п|пос|х|ст|дер|г|пгт|рп)\.[ \x{a0}]?|(?:деревни|посёлка|поселка|хутора)[ \x{a0}]{1,2}+))"
        R"([А-ЯЁ][а-яё]{1,30}+(?:[\- ][А-ЯЁ][а-яё]{1,30}+)?(?![\w\-]))"
        R"((?:,[ \x{a0}]{0,2}+(?:\r?\n[ \x{a0}]{0,16}+)?(?:урочище|ур\.|местечко|массив)[ \x{a0}]{1,2}+)"
        R"([А-ЯЁ][а-яё]{1,30}+(?:[ \x{a0}][А-ЯЁа-яё][а-яё]{1,30}+){0,2}(?![\w\-]))?)"
        R"((?:,[ \x{a0}]{0,2}+(?:поле|участок|уч\.|контур)[ \x{a0}]{0,2}+(?:№[ \x{a0}]?)?\d{1,5}+[А-Яа-я]?(?![\w\-]))?)"));
    for (const qsizetype at : folded.starts_of(start_words(), village_group())) {
        if (at > 0 && text.at(at - 1).isLetterOrNumber())
            continue;
        // «от» right before the kind, tested first: most kinds have none.
        qsizetype word = at;
        while (word > 0 && at - word < 3 && util::one_of(text.at(word - 1), u" \u00a0"))
            --word;
        if (word == at || word < 3 || QStringView(folded.folded).mid(word - 2, 2) != u"от"
            || text.at(word - 3).isLetterOrNumber())
            continue;
        const qsizetype from = std::max<qsizetype>(0, at - kDistance);
        const auto d = distance.search(text.mid(from, at - from));
        if (!d)
            continue;
        const auto m = landmark.match_at(text, at);
        if (!m)
            continue;
        add_after_regional_lead(text, from + d->start(), m->end(), out);
    }
}

// An address that ends on a district's or a region's adjective in the
// genitive takes the unit's word right after it, and the region after the
// district: «… села Горки Сокольского района», «… района Курской области»,
// «… района Республики Мордовия», a municipal unit cut to its letters
// («… с. Горки Сокольского м.о. Вологодской области»). One that ends on its
// house takes the district after a comma: «…, дом 9, Динского района».
// Read at each address's end, in a fixed window.
void add_units_after_adjectives(const QString& text, std::size_t first_found, std::vector<Span>& out)
{
    static const Regex adjective(
        QStringLiteral(R"((?<![\w\-])[А-ЯЁ][а-яёА-ЯЁ]{2,30}+(?<=ого|его|ой|ей|ОГО|ЕГО|ОЙ|ЕЙ)$)"));
    static const QString district_unit
        = QStringLiteral(R"(района|р-на|округа|[мг]\.[ \x{a0}]?о\.|м\.[ \x{a0}]?р(?:\.|-на(?![\w\-])))");
    static const Regex unit(QStringLiteral(R"(^(?:[ \t\x{a0}]{1,2}+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,8}+)(?:)")
            + district_unit + QStringLiteral(R"(|(?<region>области|обл\.|края)(?![\w\-])))"),
        Regex::CaseInsensitive);
    static const Regex district_after_comma(
        QStringLiteral(R"(^,[ \t\x{a0}]{1,2}+(?:\r?\n[ \t\x{a0}]{0,8}+)?[А-ЯЁ][а-яё]{2,30}+(?<=ого|его)[ \t\x{a0}]{1,2}+(?:)")
        + district_unit + u')');
    static const Regex region(QStringLiteral(
        R"(^(?:[ \t\x{a0}]{1,2}+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,8}+)(?:[А-ЯЁ][а-яёА-ЯЁ]{2,30}+(?<=ой|ей|ОЙ|ЕЙ|ого|ОГО))"
        R"((?:[ \t\x{a0}]{1,2}+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,8}+)(?:области|обл\.|края)|)"
        // Or a republic by its name: «… района Республики Мордовия».
        R"((?:Республики|Респ\.)(?:[ \t\x{a0}]{1,2}+|[ \t\x{a0}]{0,2}+\r?\n[ \t\x{a0}]{0,8}+)(?-i:[А-ЯЁ])[а-яёА-ЯЁ]{2,30}+)(?![\w\-]))"),
        Regex::CaseInsensitive);
    constexpr qsizetype kUnit = 48; // longer than a region's adjective and its unit
    for (std::size_t k = first_found; k < out.size(); ++k) {
        Span& a = out[k];
        if (a.category != ADDRESS || a.end >= text.size() || a.value.size() < 3)
            continue;
        bool district = false;
        if (a.value.back().isDigit() && text.at(a.end) == u',') {
            const auto m = district_after_comma.match_at(text.mid(a.end, kUnit), 0);
            if (!m)
                continue;
            a.end += m->end();
            district = true;
        } else {
            if (!a.value.back().isLetter() || !text.at(a.end).isSpace() || !adjective.search(a.value.right(32)))
                continue;
            const auto m = unit.match_at(text.mid(a.end, kUnit), 0);
            if (!m)
                continue;
            a.end += m->end();
            district = !m->matched(QStringLiteral("region"));
        }
        // A district's word: its region may follow.
        if (district && a.end < text.size())
            if (const auto r = region.match_at(text.mid(a.end, kUnit), 0))
                a.end += r->end();
        a.value = text.mid(a.start, a.end - a.start);
    }
}

// A paper's place of drawing up, its date on the same line past a run of
// blanks before it or after it («х. Лесной Ейского района⏎Краснодарского
// края            16 мая 2025 года»): a settlement with its district and
// region and no house is where the paper was made, no one's home.
void drop_places_of_papers(const QString& text, std::size_t first_found, std::vector<Span>& out)
{
    const QString date = QStringLiteral(
        R"((?:«?\d{1,2}»?[ \x{a0}]{1,2}+[а-я]{3,8}+[ \x{a0}]{1,2}+|\d{2}\.\d{2}\.)\d{4}(?:[ \x{a0}]?(?:г\.|года))?)");
    static const Regex date_after(
        QStringLiteral(R"([ \t\x{a0}]{2,80}+)") + date + QStringLiteral(R"([ \t\x{a0}]*+(?:\r?\n|$))"));
    static const Regex date_before(
        QStringLiteral(R"((?:^|\n)[ \t\x{a0}]*+)") + date + QStringLiteral(R"([ \t\x{a0}]{2,80}+$)"));
    const auto place_of_paper = [&](const Span& a) {
        if (a.category != ADDRESS || std::any_of(a.value.begin(), a.value.end(), [](QChar c) { return c.isDigit(); }))
            return false;
        // It stands alone beside the date: nothing else on its line before it or after it.
        qsizetype line = a.start;
        while (line > 0 && a.start - line < 120 && util::one_of(text.at(line - 1), u" \t\u00a0"))
            --line;
        qsizetype after = a.end;
        while (after < text.size() && after - a.end < 120 && util::one_of(text.at(after), u" \t\u00a0\r"))
            ++after;
        const bool opens_line = line == 0 || text.at(line - 1) == u'\n';
        const bool ends_line = after == text.size() || text.at(after) == u'\n';
        const qsizetype from = std::max<qsizetype>(0, a.start - 120);
        return (opens_line && date_after.match_at(text, a.end).has_value())
            || (ends_line && date_before.contains(text.mid(from, a.start - from)));
    };
    std::size_t kept = first_found;
    for (std::size_t k = first_found; k < out.size(); ++k)
        if (!place_of_paper(out[k]) && kept++ != k)
            out[kept - 1] = std::move(out[k]);
    out.resize(kept);
}

// A post box before its postcode and its city, as a letter's return address
// gives it: «а/я 48, 152900, Рыбинск», «а/я 7, г. Углич, 152610». The box
// opens the address where an address may open; the city after it is named
// by its kind or after the postcode.
void add_post_boxes_first(const QString& text, const Folded& folded, std::size_t first_found, std::vector<Span>& out)
{
    const QString comma = QStringLiteral(R"([ \x{a0}]*+,[ \x{a0}]*+(?:\r?\n[ \x{a0}]*+)?)");
    const QString city = QStringLiteral(R"([А-ЯЁ][а-яё]{1,30}+(?:-[А-ЯЁа-яё][а-яё]{1,30}+){0,2}(?![\w\-]))");
    static const Regex box(QStringLiteral(R"(а/я[ \x{a0}]?(?:№[ \x{a0}]?)?\d{1,6}+(?!\d))") + comma
        + QStringLiteral(R"((?:\d{6}(?!\d)(?:)") + comma + QStringLiteral(R"((?:г\.[ \x{a0}]?)?)") + city
        + QStringLiteral(R"()?|г\.[ \x{a0}]?)") + city + QStringLiteral("(?:") + comma
        + QStringLiteral(R"(\d{6}(?!\d))?))"));
    for (const qsizetype at : folded.places_of(place(u"а/я"))) {
        if ((at > 0 && text.at(at - 1).isLetterOrNumber()) || !opens_address(text, at))
            continue;
        const auto m = box.match_at(text, at);
        if (!m)
            continue;
        const bool taken = std::any_of(out.begin() + static_cast<std::ptrdiff_t>(first_found), out.end(),
            [&](const Span& a) { return a.category == ADDRESS && a.start <= at && at < a.end; });
        if (!taken)
            out.push_back(Span { at, m->end(), ADDRESS, m->group(), QStringLiteral("regex:addr") });
    }
}

// A street named after someone or after a river or a canal, its name
// wrapped after «им.», «имени», «реки», «канала» («ул. им.⏎Гоголя, влад.
// 12», «пр-кт имени⏎академика Павлова, уч. 3», «наб. реки⏎Фонтанки, влад.
// 5»), which the pattern reads only before a few units of its house: the street's
// type right before the word, the name's words on the next line (a rank in
// small letters, initials), then the house after a comma. Joined to an
// address found beside it, or one of its own.
void add_wrapped_named_streets(
    const QString& text, const Folded& folded, std::size_t first_found, std::vector<Span>& out)
{
    static const Regex type_before(QStringLiteral(
        R"((?<![\w\-])(?:(?:ул|пр-кт|пр-т|просп|пр|пер|наб|пл|б-р|бул|ш|туп|пр-д|ал)\.?|улица|проспект|переулок|)"
        R"(набережная|площадь|бульвар|шоссе|проезд|тупик|аллея)[ \x{a0}]{1,2}+$)"),
        Regex::CaseInsensitive);
    static const Regex name_on(QStringLiteral(
        R"([ \x{a0}]*+\r?\n[ \x{a0}]*+(?:[а-яё]{3,12}+[ \x{a0}]{1,2}+){0,2}(?:[А-ЯЁ]\.[ \x{a0}]?){0,2}+)"
        R"([А-ЯЁ][а-яё]{1,30}+(?:[ \x{a0}][А-ЯЁ][а-яё]{1,30}+){0,2}(?:[ \x{a0}][А-ЯЁ]\.(?:[ \x{a0}]?[А-ЯЁ]\.)?)?)"
        R"((?=[ \x{a0}]*+,))"));
    // A newspaper's, a ship's or a plant's quoted name after its common noun,
    // the line broken anywhere in it or not: «пр. им. газеты⏎«Красноярский рабочий», 120-45».
    static const Regex quoted_name_on(QStringLiteral(
        R"((?:[ \x{a0}]{1,2}+|[ \x{a0}]*+\r?\n[ \x{a0}]*+)[а-яё]{3,12}+(?:[ \x{a0}]{1,2}+|[ \x{a0}]*+\r?\n[ \x{a0}]*+))"
        R"(«[А-ЯЁ][^«»\n]{1,40}+»(?=[ \x{a0}]*+,))"));
    constexpr qsizetype kType = 16; // longer than any street's type and its blanks
    for (const QStringView word :
        { QStringView(u"им."), QStringView(u"имени"), QStringView(u"реки"), QStringView(u"канала") }) {
        for (const qsizetype at : folded.places_of(word)) {
            if (at == 0 || text.at(at - 1).isLetterOrNumber())
                continue;
            const qsizetype from = std::max<qsizetype>(0, at - kType);
            const auto type = type_before.search(text.mid(from, at - from));
            if (!type)
                continue;
            auto name = name_on.match_at(text, at + word.size());
            if (!name && word.size() <= 5)
                name = quoted_name_on.match_at(text, at + word.size());
            if (!name)
                continue;
            const qsizetype house = house_run_end(text, name->end());
            if (house < 0)
                continue;
            const qsizetype start = from + type->start();
            // An address ending at the street's comma, or holding part of it, takes it in.
            const auto beside = std::find_if(out.begin() + static_cast<std::ptrdiff_t>(first_found), out.end(),
                [&](const Span& a) {
                    if (a.category != ADDRESS || a.start > house)
                        return false;
                    qsizetype e = a.end;
                    while (e < start && util::one_of(text.at(e), u", \u00a0"))
                        ++e;
                    return e >= start;
                });
            if (beside == out.end()) {
                out.push_back(Span { start, house, ADDRESS, text.mid(start, house - start), QStringLiteral("regex:addr") });
                continue;
            }
            beside->start = std::min(beside->start, start);
            beside->end = std::max(beside->end, house);
            beside->value = text.mid(beside->start, beside->end - beside->start);
        }
    }
}

// A street's name wrapped onto the next line where no house follows at
// once, which the pattern leaves cut at the break: after a rank or a title
// («ул. Генерала⏎Белова», «ул. Героя Советского⏎Союза Бредова»), the name
// then a comma and the settlement (an address written house first) or the
// clause's end; or after any word of the name when the phrase goes on with
// its city or house («по наб. Адмирала⏎Макарова в г. Иваново», «по ул. 5-й⏎
// Линии, в доме 8»). The name's words are taken, then the house and the
// parts after them; initials on the next line are a person's, none of it.
// Run before the readers of a phrase's city and house, which go on from it.
void add_wrapped_street_titles(const QString& text, std::size_t first_found, std::vector<Span>& out)
{
    static const Regex title_last(QStringLiteral(
        R"((?<![\w\-])(?:(?:ул|пр-кт|пр-т|просп|пер|наб|пл|б-р|ш)\.|улица|улице|проспект|проспекте|набережная|площадь|)"
        R"(бульвар|шоссе)[ \x{a0}]{1,2}+(?:[А-ЯЁ][а-яё]{2,20}+[ \x{a0}]{1,2}+)?(?:Маршала|Генерала|Адмирала|Академика|)"
        R"(Героя|Героев|Космонавта|Лётчика|Летчика|Профессора|Братьев|Карла|Розы|Клары|Советского)$)"));
    static const Regex type_last(QStringLiteral(
        R"((?<![\w\-])(?:(?:ул|пр-кт|пр-т|просп|пер|наб|пл|б-р|ш)\.|улиц[аеыу]|проспект[аеу]?|набережн(?:ая|ой)|)"
        R"(площад[ьи]|бульвар[аеу]?|шоссе)[ \x{a0}]{1,2}+[^\n,;]{1,40}+$)"));
    static const Regex name_on(QStringLiteral(
        R"(^[ \x{a0}]*+\r?\n[ \x{a0}]*+[А-ЯЁ][а-яё]{1,30}+(?:[ \x{a0}][А-ЯЁ][а-яё]{1,30}+){0,2})"
        R"((?![\w\-])(?![ \x{a0}]?[А-ЯЁ]\.))"
        R"((?=(?<phrase>,?[ \x{a0}]{1,2}+(?:в[ \x{a0}]{1,2}+)?(?:(?<city>(?:г\.|город[еа]?)[ \x{a0}]?[А-ЯЁ])|)"
        R"((?:доме|д\.|кв\.|квартир[аеы])[ \x{a0}]?(?:№[ \x{a0}]?)?\d))|[ \x{a0}]*+(?:[,;.)]|\r?\n|$)))"));
    constexpr qsizetype kTail = 240; // the name, its house and the parts after them
    constexpr int kParts = 6;
    for (std::size_t k = first_found; k < out.size(); ++k) {
        Span& a = out[k];
        if (a.category != ADDRESS || a.end >= text.size() || !util::one_of(text.at(a.end), u" \r\n\u00a0")
            || !a.value.back().isLetter())
            continue;
        const QString last = a.value.right(48);
        const bool title = title_last.contains(last);
        if (!title && !type_last.contains(last))
            continue;
        const QString tail = text.mid(a.end, kTail);
        auto name = name_on.match_at(tail, 0);
        // An adjective's noun in small letters opening the next line, or the
        // cell below when the row's other cells are empty, before the house:
        // «ул. Октябрьской⏎революции, д. 5», «ул. Красной⏎армии, д. 7».
        static const Regex noun_on(QStringLiteral(
            R"(^[ \x{a0}|]{0,80}+\r?\n[ \x{a0}|]{0,80}+(?<=[ \x{a0}\n])[а-яё]{3,12}+(?![\w\-]))"
            R"((?=(?<phrase>,[ \x{a0}]{1,2}+(?:д\.|дом|корп\.|кв\.)[ \x{a0}]?(?:№[ \x{a0}]?)?\d)))"));
        static const Regex adjective_end(QStringLiteral(R"([А-ЯЁ][а-яё]{2,20}+(?<=ой|ей|ого|его|ых|их)$)"));
        if (!name && !title && adjective_end.contains(last))
            name = noun_on.match_at(tail, 0);
        // A city goes on a phrase that has none yet: «ул. Мира⏎Петров в г.
        // Тулу» is a person going somewhere.
        if (!name || (!title && !name->matched(QStringLiteral("phrase")))
            || (!title && name->matched(QStringLiteral("city")) && holds_settlement(a.value)))
            continue;
        qsizetype end = name->end();
        qsizetype at = end < tail.size() && tail.at(end) == u',' ? end + 1 : end;
        if (const qsizetype house = house_in_phrase_end(tail, at); house > 0)
            end = house;
        else if (const qsizetype run = house_run_end(tail, end); run > 0)
            end = run;
        // Across a table's bars the cell below is an address of its own;
        // the bars between stay.
        if (const qsizetype bar = tail.lastIndexOf(u'|', name->end()); bar >= 0
            && bar < end) {
            qsizetype from = bar + 1;
            while (from < end && util::one_of(tail.at(from), u" \u00a0"))
                ++from;
            const qsizetype to = a.end + parts_after(tail, end, kParts);
            out.push_back(Span { a.end + from, to, ADDRESS, text.mid(a.end + from, to - a.end - from), a.source });
            continue;
        }
        a.end += parts_after(tail, end, kParts);
        // A phrase that names its settlement first keeps it: «в г. Ельце, по ул. 26 Бакинских⏎Комиссаров, в доме 7».
        static const Regex settlement_first(QStringLiteral(
            R"((?<![\w\-])(?:г\.|город[еа]?|с\.|селе|пос\.|пос[её]лке)[ \x{a0}]?[А-ЯЁ][а-яё]{1,30}+)"
            R"((?:[ \x{a0}][А-ЯЁ][а-яё]{1,30}+)?,?[ \x{a0}]{1,2}+(?:по|на)[ \x{a0}]{1,2}+$)"));
        const qsizetype from = std::max<qsizetype>(0, a.start - 48);
        if (const auto lead = name->matched(QStringLiteral("phrase"))
                ? settlement_first.search(text.mid(from, a.start - from))
                : std::nullopt)
            a.start = from + lead->start();
        a.value = text.mid(a.start, a.end - a.start);
    }
}

} // namespace

std::vector<std::vector<QString>> written_address_word_groups()
{
    // In the order of WrittenWords.
    std::vector<std::vector<QString>> groups { address_word_list(),
        { QStringLiteral("ул "), QStringLiteral("пр "), QStringLiteral("пер "), QStringLiteral("ш "),
            QStringLiteral("наб "), QStringLiteral("пл "), QStringLiteral("бул "), QStringLiteral("мкр "),
            QStringLiteral("туп ") },
        words_of(u"адрес Адрес место Место месту"),
        words_of(u"СНТСН СНТ ДНТСН ДНТ ДНП ТСН НСТ СНП ОНТ ДПК КП СТ снт днт тсн садоводческ Садоводческ дачн Дачн") };
    // The words of an address in capitals, then its settlements' kinds, a
    // group for each length.
    std::vector<QString> streets = words_of(u"УЛ ПР ПЕР Б-Р БУЛ НАБ ПЛ Ш. МКР ТУП ШОССЕ АЛ ТРАКТ МИКРОРАЙОН ЛИНИЯ "
                                            u"КВАРТАЛ КВ-Л МОСКВА САНКТ-ПЕТЕРБУРГ СЕВАСТОПОЛЬ");
    streets.push_back(QStringLiteral("Ш "));
    groups.push_back(std::move(streets));
    std::vector<std::vector<QString>> kinds(kCapsKindLengths);
    for (const QString& w :
        words_of(u"Г. ГОР. ГОРОД ГОРОДА П. ПОС. ПОСЕЛОК ПОСЁЛОК С. СЕЛО Д. ДЕР. ДЕРЕВНЯ ПГТ РП Р.П. "
                 u"СТ. СТ-ЦА СТАНИЦА Х. ХУТ. ХУТОР АУЛ СЛ. СЛОБОДА КП НП АГ. СНТ ДНТ ДНП ТСН НСТ "
                 u"СНП ОНТ ДПК СПК ГСК ГСПК ПГСК ГПК ПГК ПОС ДЕР ХУТ ТЕР. САДОВОДЧЕСКОЕ САДОВОЕ "
                 u"ДАЧНОЕ ОГОРОДНИЧЕСКОЕ")) {
        if (static_cast<std::size_t>(w.size()) >= kCapsKindLengths)
            throw std::logic_error("a settlement's kind longer than its groups");
        kinds[static_cast<std::size_t>(w.size())].push_back(w);
    }
    for (auto& k : kinds)
        groups.push_back(std::move(k));
    return groups;
}

// A full stop after a capitalised name's word ends the sentence, not the
// address: «… по улице Кедрова.» is masked without it.
qsizetype without_sentence_stop(const QString& val)
{
    qsizetype n = val.size();
    if (n < 5 || val.at(n - 1) != u'.')
        return n;
    qsizetype s = n - 1;
    while (s > 0 && val.at(s - 1).isLower())
        --s;
    return n - 1 - s >= 3 && s > 0 && val.at(s - 1).isUpper() ? n - 1 : n;
}

// An area opening the next sentence on the next line, or the word alone, is
// no square of the address before it: «…по ул. Мира.⏎Площадь дома 40 кв. м». The address's
// length up to its sentence's stop, or its whole length.
qsizetype without_area_after_stop(const QString& val)
{
    static const Regex area(QStringLiteral(R"(\.[ \t\x{a0}]*+\r?\n[ \t\x{a0}]*+Площад[ьи](?:[ \t\x{a0}]++[а-яё]|$))"));
    const auto m = area.search(val);
    return m ? m->start() : val.size();
}

// A number that closes an address after a blank and before a word of a
// count or a time is that count, not a house: «у дома 5 по ул. Садовой 14
// часов назад», «ПО УЛ. МИРА ОКОЛО 14 ЧАСОВ»; so is a clock's hour («по ул.
// Лесной 10:30»). The small words before it are the sentence's («по ул. Мира
// живут 3 человека»). The address's length without them, or its whole length.
qsizetype without_count(const QString& text, qsizetype start, const QString& val)
{
    static const Regex count(QStringLiteral(
        // The line may wrap before the word: «с. Ильинское, 28⏎км».
        R"(^(?::[0-5]\d(?!\d)|(?:[ \t\x{a0}]{1,2}+|[ \t\x{a0}]?\r?\n[ \t\x{a0}]{0,8}+))"
        R"((?:час|минут|сут(?:ок|ки)|дн(?:я|ей)|лет(?![а-яё])|год|месяц|недел|человек|раз(?:а|)(?![а-яё])|)"
        R"(метр|км(?![а-яё])|руб|процент|штук)))"),
        Regex::CaseInsensitive);
    // In capitals the sentence's small words before the count are known by themselves.
    static const QSet<QString> caps_small { QStringLiteral("ОКОЛО"), QStringLiteral("ПРИМЕРНО"),
        QStringLiteral("В"), QStringLiteral("ВО"), QStringLiteral("С"), QStringLiteral("ДО"), QStringLiteral("ПОСЛЕ"),
        QStringLiteral("ЧЕРЕЗ"), QStringLiteral("ЗА"), QStringLiteral("ЖИВУТ"), QStringLiteral("ЖИВЁТ"),
        QStringLiteral("ЖИВЕТ"), QStringLiteral("БОЛЕЕ"), QStringLiteral("МЕНЕЕ"), QStringLiteral("УЖЕ") };
    qsizetype n = val.size();
    qsizetype d = n;
    while (d > 0 && n - d < 4 && val.at(d - 1).isDigit())
        --d;
    // The line may wrap before the count too: «ПО УЛ. ЛЕСНОЙ ОКОЛО⏎14 ЧАСОВ».
    const auto blank = [](QChar c) { return c == u' ' || c == QChar(0x00A0) || c == u'\n' || c == u'\r'; };
    if (d == n || d == 0 || n - d > 3 || !blank(val.at(d - 1)))
        return n;
    const qsizetype end = start + n;
    const auto counted = count.match_at(text.mid(end, 24), 0);
    if (!counted)
        return n;
    // A place alone and its distance wrapped before the unit hold no address
    // («п. Зеленоградский, 10⏎км»), as on one line.
    if (counted->group().contains(u'\n') && val.left(d).count(u',') <= 1
        && std::none_of(val.begin(), val.begin() + d, [](QChar c) { return c.isDigit(); }))
        return 0;
    while (d > 0 && blank(val.at(d - 1)))
        --d;
    for (int words = 0; words < 3; ++words) {
        qsizetype w = d;
        while (w > 0 && d - w < 16 && val.at(w - 1).isLower())
            --w;
        if (w == d)
            while (w > 0 && d - w < 9 && val.at(w - 1).isUpper())
                --w;
        if (w == d || w == 0 || !blank(val.at(w - 1))
            || (val.at(w).isUpper() && !caps_small.contains(val.mid(w, d - w))))
            break;
        d = w;
        while (d > 0 && blank(val.at(d - 1)))
            --d;
    }
    return d;
}

// A number that opens the line after a street as a list's item («…, ул.
// Садовая⏎2. Дата ДТП: …», «Садовая ул.⏎3) Свидетели …») is that item's,
// not the house's; after a house's unit («кв.⏎3. Иных …») it is the unit's.
// The address's length without it and the comma before the break, or its
// whole length.
qsizetype without_list_item(const QString& text, qsizetype start, const QString& val)
{
    const qsizetype n = val.size();
    qsizetype d = n;
    while (d > 0 && n - d < 4 && val.at(d - 1).isDigit())
        --d;
    const qsizetype after = start + n;
    if (d == n || n - d > 2 || after + 2 >= text.size() || !util::one_of(text.at(after), u".)")
        || !util::one_of(text.at(after + 1), u" \t\u00a0") || !text.at(after + 2).isUpper())
        return n;
    const auto blank = [](QChar c) { return util::one_of(c, u" \t\u00a0\r"); };
    qsizetype b = d;
    while (b > 0 && d - b < 16 && blank(val.at(b - 1)))
        --b;
    if (b == 0 || val.at(b - 1) != u'\n')
        return n;
    qsizetype e = b - 1;
    while (e > 0 && (blank(val.at(e - 1)) || val.at(e - 1) == u','))
        --e;
    // A semicolon closes the item above whatever its last word: «…, линия 1;⏎2. Зотова …».
    if (e > 1 && val.at(e - 1) == u';')
        return e - 1;
    // The line ends on the street: its name's capitalised word or its type.
    static const std::vector<QString> type_words = words_of(u"ул улица пр пр-кт пр-т просп проспект пер переулок "
                                                            u"ш шоссе б-р бул бульвар наб набережная пл площадь "
                                                            u"проезд пр-д туп тупик ал аллея мкр мкрн тракт");
    static const QSet<QString> types(type_words.begin(), type_words.end());
    qsizetype w = e > 0 && val.at(e - 1) == u'.' ? e - 1 : e;
    const qsizetype word_end = w;
    while (w > 0 && word_end - w < 30 && (val.at(w - 1).isLetter() || val.at(w - 1) == u'-'))
        --w;
    const QString last = val.mid(w, word_end - w);
    const bool name = last.size() >= 2 && last.at(0).isUpper()
        && std::all_of(last.begin() + 1, last.end(), [](QChar c) { return c.isLower() || c == u'-'; });
    return name || types.contains(last) ? e : n;
}

// The length of a list item's number and the blanks after it that open
// `val` before a capitalised word («2. Садовый проезд»), or 0.
qsizetype list_number_lead(const QString& val)
{
    qsizetype d = 0;
    while (d < val.size() && d < 4 && val.at(d).isDigit())
        ++d;
    if (d == 0 || d > 3 || d + 2 >= val.size() || val.at(d) != u'.')
        return 0;
    qsizetype b = d + 1;
    while (b < val.size() && b - d < 4 && util::one_of(val.at(b), u" \t\u00a0"))
        ++b;
    return b > d + 1 && b < val.size() && val.at(b).isUpper() ? b : 0;
}

// Whether an address found at `start` opens with «площадь» that is an area,
// not a square: a number follows it («общую площадь 44,3 (сорок четыре …)
// кв. м»), unless a year's («площадь 1905 года»), or a word in small
// letters («площадь участка»), or an area's adjective stands before it
// («общую площадь», «жилой площади»). A square has its name after it.
bool area_not_square(const QString& text, qsizetype start, const QString& val)
{
    static const QSet<QString> measures { QStringLiteral("общ"), QStringLiteral("жил"), QStringLiteral("нежил"),
        QStringLiteral("полезн"), QStringLiteral("торгов"), QStringLiteral("служебн"), QStringLiteral("подсобн"),
        QStringLiteral("застроенн"), QStringLiteral("отапливаем"), QStringLiteral("арендуем"),
        QStringLiteral("занимаем"), QStringLiteral("указанн"), QStringLiteral("суммарн"), QStringLiteral("расчётн") };
    // In capitals the area's adjective reads as the square's name: «ОБЩАЯ
    // ПЛОЩАДЬ 81,5 КВ. М», «ЖИЛАЯ ПЛОЩАДЬ 45 М²»; its number goes on with a
    // fraction or a unit.
    if (const qsizetype blank = val.indexOf(u' '); blank >= 3 && blank <= 12 && val.at(0).isUpper()
        && QStringView(val).mid(blank + 1).startsWith(u"ПЛОЩАД")) {
        const QString adjective = util::lower(val.left(blank));
        bool measure = false;
        for (qsizetype cut = std::min<qsizetype>(adjective.size(), 11); cut >= 3 && !measure; --cut)
            measure = measures.contains(adjective.left(cut)) && adjective.size() - cut <= 3;
        qsizetype d = blank + 1 + 7;
        while (d < val.size() && val.at(d) == u' ')
            ++d;
        const qsizetype digits = d;
        while (d < val.size() && d - digits < 7 && val.at(d).isDigit())
            ++d;
        if (measure && d > digits) {
            static const util::Regex unit = compile_pattern(
                QStringLiteral(
                    R"(^(?:[,.]\d|[ \x{a0}]?(?:КВ\.?[ \x{a0}]?М|М2|М²|ГА|ГЕКТАР(?:А|ОВ)?|СОТ(?:ОК|КИ|КА)?)(?![А-ЯЁ\d])))"),
                false);
            return unit.contains(text.mid(start + d, 12));
        }
    }
    // So does an area alone in capitals, its number before its unit: «ПЛОЩАДЬ 63 КВ. М»,
    // «ПЛОЩАДЬ 0,4 ГА» of a plot.
    if (val.startsWith(u"ПЛОЩАД") && val.size() > 8 && util::one_of(val.at(6), u"ЬИ")) {
        qsizetype d = 7;
        while (d < val.size() && d < 12 && util::one_of(val.at(d), u" \r\n"))
            ++d;
        const qsizetype digits = d;
        while (d < val.size() && d - digits < 7 && val.at(d).isDigit())
            ++d;
        static const util::Regex unit = compile_pattern(
            QStringLiteral(
                R"(^(?:[,.]\d{1,2}+)?[ \x{a0}]?(?:КВ\.?[ \x{a0}]?М|М2|М²|ГА|ГЕКТАР(?:А|ОВ)?|СОТ(?:ОК|КИ|КА)?)(?![А-ЯЁ\d]))"),
            false);
        if (d > digits && d > 7 && unit.contains(text.mid(start + d, 16)))
            return true;
    }
    // A year's «г.» is no city: «ДОМ 1978 Г. ПОСТРОЙКИ, КВАРТИРА 5».
    if (val.size() > 3 && (val.startsWith(u"Г.") || val.startsWith(u"г.")) && start >= 5) {
        qsizetype b = start;
        if (b > 0 && (text.at(b - 1) == u' ' || text.at(b - 1) == QChar(0x00A0)))
            --b;
        const QStringView year = QStringView(text).mid(b - 4, 4);
        if (b < start && std::all_of(year.begin(), year.end(), [](QChar c) { return c.isDigit(); })
            && (year.startsWith(u"19") || year.startsWith(u"20") || year.startsWith(u"18"))
            && (b - 4 == 0 || !text.at(b - 5).isLetterOrNumber()))
            return true;
    }
    if (!(val.startsWith(QStringLiteral("площад")) || val.startsWith(QStringLiteral("Площад"))) || val.size() < 7
        || !util::one_of(val.at(6), u"ьи"))
        return false;
    constexpr qsizetype kReach = 14;
    qsizetype i = start;
    while (i > 0 && start - i < 4 && (text.at(i - 1) == u' ' || text.at(i - 1) == QChar(0x00A0)))
        --i;
    const qsizetype end = i;
    while (i > 0 && end - i < kReach && text.at(i - 1).isLetter())
        --i;
    if (i < end && end < start) {
        const QString before = util::lower(text.mid(i, end - i));
        for (qsizetype cut = std::min<qsizetype>(before.size(), 11); cut >= 3; --cut)
            if (measures.contains(before.left(cut)) && before.size() - cut <= 3)
                return true;
    }
    qsizetype a = 7;
    while (a < val.size() && val.at(a).isSpace())
        ++a;
    if (a == 7 || a >= val.size())
        return false;
    if (val.at(a).isLower())
        return !val.mid(a).startsWith(QStringLiteral("им"));
    if (!val.at(a).isDigit())
        return false;
    qsizetype d = start + a;
    while (d < text.size() && d - start - a < 5 && text.at(d).isDigit())
        ++d;
    while (d < text.size() && d - start - a < 8 && (text.at(d) == u' ' || text.at(d) == QChar(0x00A0)))
        ++d;
    return !QStringView(text).mid(d, 3).startsWith(u"год");
}

namespace {

// The text as the address pattern reads it, offsets kept, where it holds
// what the pattern has no room for; none where it holds nothing of it:
// - a settlement named by its capitals after «п.» or «пос.» («п. НИИСХ,»,
//   «пос. РТС,»), after a comma, a colon or at its line's start, with its
//   letters after the first in small ones, as a name of a word is written;
// - the kind «п. г. т.» spelt with its dots, blanks perhaps after them: the
//   pattern reads it as «пгт»;
// - a municipal district's kind cut in its second word («Высокогорский
//   муниципальный р-н»): read as «м.р-н»; a microdistrict's cut to «м-н»
//   before its name, as «мкр»; a settlement's kind in the accusative
//   («деревню»), in the nominative;
// - a street's ordinal that ends its line before the «линия» of its name
//   («ул. 7-я⏎   линия, уч. 40»), the line break a blank.
std::optional<QString> address_reading(const QString& text, const Folded& folded)
{
    constexpr qsizetype kLongestName = 8;
    const auto blank = [&text](qsizetype i) { return util::one_of(text.at(i), u" \t\u00a0"); };
    std::optional<QString> out;
    for (const qsizetype at : folded.places_of(place(u"линия"))) {
        qsizetype b = at;
        while (b > 0 && at - b < 40 && blank(b - 1))
            --b;
        if (b == 0 || text.at(b - 1) != u'\n')
            continue;
        const qsizetype lf = b - 1;
        qsizetype e = lf > 0 && text.at(lf - 1) == u'\r' ? lf - 1 : lf;
        while (e > 0 && lf - e < 16 && blank(e - 1))
            --e;
        if (e < 3 || text.at(e - 1) != u'я' || text.at(e - 2) != u'-' || !text.at(e - 3).isDigit())
            continue;
        if (!out)
            out = text;
        for (qsizetype k = e; k <= lf; ++k)
            (*out)[k] = u' ';
    }
    // A partnership's kind written out, a line broken between its words or
    // before its quoted name («садоводческое некоммерческое товарищество⏎
    // «Луч»»): the breaks read as blanks.
    static const Regex long_partnership(
        QStringLiteral(R"(^(?:садов|дачн)[а-яё]{0,16}+(?:\s{1,16}+некоммерческ[а-яё]{0,4}+)?\s{1,16}+)"
                       R"((?:товариществ|партн[её]рств)[а-яё]{0,3}+(?:\s{1,16}+собственников\s{1,16}+недвижимости)?)"
                       R"(\s{0,16}+[«"])"));
    for (const qsizetype at : folded.starts_of(start_words(), residential_group())) {
        const QStringView word = QStringView(folded.folded).mid(at, 5);
        if ((at > 0 && folded.folded.at(at - 1).isLetter()) || !(word.startsWith(u"садов") || word.startsWith(u"дачн")))
            continue;
        const QString window = folded.folded.mid(at, 120);
        if (!window.contains(u'\n'))
            continue;
        if (const auto m = long_partnership.match_at(window, 0))
            for (qsizetype k = at; k < at + m->end(); ++k)
                if (text.at(k) == u'\n' || text.at(k) == u'\r') {
                    if (!out)
                        out = text;
                    (*out)[k] = u' ';
                }
    }
    // A settlement's kind in the accusative of a move before its name («в
    // деревню Горки, д. 5», «в станицу Лесную на ул. Мира»): read in the
    // nominative, of the same length, as the pattern knows it.
    for (const auto& [acc, nom] : { std::pair { u"деревню", u"деревня" }, std::pair { u"станицу", u"станица" },
             std::pair { u"слободу", u"слобода" } })
        for (const qsizetype at : folded.places_of(acc)) {
            if ((at > 0 && text.at(at - 1).isLetterOrNumber()) || at + 9 > text.size() || !blank(at + 7)
                || !text.at(at + 8).isUpper() || text.at(at).isUpper())
                continue;
            if (!out)
                out = text;
            out->replace(at, 7, QString::fromUtf16(nom));
        }
    // A microdistrict's kind cut to «м-н» before its name: read as «мкр».
    for (const qsizetype at : folded.places_of(place(u"м-н"))) {
        if ((at > 0 && (text.at(at - 1).isLetterOrNumber() || text.at(at - 1) == u'-')) || at + 5 > text.size()
            || !blank(at + 3) || !text.at(at + 4).isUpper())
            continue;
        if (!out)
            out = text;
        out->replace(at, 3, QStringLiteral("мкр"));
    }
    static const Regex cut_district(QStringLiteral(R"(^муниципальн(?:ый|ого|ом)[ \t\x{a0}]{1,4}+р-н(?![\w\-]))"));
    for (const qsizetype at : folded.places_of(place(u"муниципальн")))
        if (const auto m = cut_district.match_at(QStringView(folded.folded).mid(at, 32).toString(), 0)) {
            if (!out)
                out = text;
            out->replace(at, m->end(), QStringLiteral("м.р-н").rightJustified(m->end()));
        }
    for (const qsizetype at : folded.starts_of(start_words(), village_group())) {
        if (const qsizetype e = spaced_kind_end(folded.folded, at); e > 0) {
            if (!out)
                out = text;
            out->replace(at, e - at, QStringLiteral("пгт").leftJustified(e - at));
            continue;
        }
        // It follows a region or a district in a list, a label, or opens its line.
        qsizetype b = at;
        while (b > 0 && at - b < 16 && blank(b - 1))
            --b;
        if (b > 0 && !util::one_of(text.at(b - 1), u",:\n"))
            continue;
        qsizetype i = at;
        if (QStringView(folded.folded).mid(at, 4) == u"пос.")
            i += 4;
        else if (QStringView(folded.folded).mid(at, 2) == u"п.")
            i += 2;
        else
            continue;
        if (i < text.size() && blank(i))
            ++i;
        qsizetype e = i;
        while (e < text.size() && e - i <= kLongestName && text.at(e).isUpper() && text.at(e).unicode() >= 0x400)
            ++e;
        if (e - i < 2 || e - i > kLongestName || e == text.size() || text.at(e) != u',')
            continue;
        if (!out)
            out = text;
        for (qsizetype k = i + 1; k < e; ++k)
            (*out)[k] = text.at(k).toLower();
    }
    return out;
}

} // namespace

namespace {

// Where an address found from `s` begins when its first place is a capital
// and a dot that follow another initial, and a capitalised word and a comma
// after them: a person's initials and surname before the address, not a
// city cut to its letter («Т.В. Сорокина, г. Владимир, …»); `s` otherwise.
qsizetype after_initials_and_surname(const QString& text, qsizetype s, const QString& val)
{
    const auto capital = [](QChar c) { return (c >= u'А' && c <= u'Я') || c == u'Ё'; };
    if (val.size() < 4 || !capital(val.at(0)) || val.at(1) != u'.')
        return s;
    qsizetype b = s;
    if (b > 0 && (text.at(b - 1) == u' ' || text.at(b - 1) == QChar(0xa0)))
        --b;
    if (b < 2 || text.at(b - 1) != u'.' || !capital(text.at(b - 2)) || (b > 2 && text.at(b - 3).isLetter()))
        return s;
    qsizetype e = 2;
    while (e < val.size() && e < 6 && (val.at(e) == u' ' || val.at(e) == QChar(0xa0)))
        ++e;
    if (e >= val.size() || !capital(val.at(e)))
        return s;
    while (e < val.size() && e < 40 && (val.at(e).isLetter() || val.at(e) == u'-'))
        ++e;
    if (e >= val.size() || val.at(e) != u',')
        return s;
    ++e;
    while (e < val.size() && (val.at(e) == u' ' || val.at(e) == QChar(0xa0)))
        ++e;
    // What follows is an address of its own: a settlement's or a street's
    // kind in small letters with its dot, or a postcode.
    qsizetype k = e;
    while (k < val.size() && k - e < 6 && val.at(k).isLower())
        ++k;
    const bool kind = k > e && k < val.size() && val.at(k) == u'.';
    const bool postcode = e + 6 <= val.size()
        && std::all_of(val.begin() + e, val.begin() + e + 6, [](QChar c) { return c.isDigit(); });
    return kind || postcode ? s + e : s;
}

// Whether only blanks stand before `at` on its line.
bool opens_its_line(const QString& text, qsizetype at)
{
    qsizetype i = at;
    while (i > 0 && at - i < 80 && (text.at(i - 1) == u' ' || text.at(i - 1) == u'\t' || text.at(i - 1) == QChar(0xa0)))
        --i;
    return i == 0 || text.at(i - 1) == u'\n';
}

// Whether the address found at `s` opens on a capital «Ш.» right after
// «им.» or «имени»: a person's initial there, no highway's cut type
// («университет им. Ш. Уалиханова, 2005 г.»).
bool initial_after_named(const QString& text, qsizetype s, const QString& val)
{
    if (!val.startsWith(u"Ш.") || s < 3)
        return false;
    qsizetype b = s;
    while (b > 0 && s - b < 3 && (text.at(b - 1) == u' ' || text.at(b - 1) == QChar(0xa0)))
        --b;
    const QStringView before = QStringView(text).left(b);
    const auto word_ends = [&](QStringView w) {
        return before.endsWith(w, Qt::CaseInsensitive)
            && (before.size() == w.size() || !before.at(before.size() - w.size() - 1).isLetter());
    };
    return word_ends(u"им.") || word_ends(u"имени");
}

} // namespace

void add_addresses(const QString& text, const Folded& folded, bool ascii, std::vector<Span>& out)
{
    const auto add = [&](const std::vector<util::RegexMatch>& found) {
        for (const auto& m : found) {
            // An address never begins with a space or comma, so stripping
            // both ends only trims its end; a form's underscores after it
            // («кв. 19____») are the blank's, not its flat's.
            const qsizetype city = m.matched(QStringLiteral("last_city")) ? m.start(QStringLiteral("last_city")) : -1;
            // The city closing an address after its house («…, 74–212,
            // Северодвинск») is a place's name, a person's surname after it
            // («…, кв. 3, Иванов») none.
            QString whole = city >= 0 && !place_name(m.group(QStringLiteral("last_city")))
                ? text.mid(m.start(), city - m.start())
                : m.group();
            if (m.matched(QStringLiteral("city_in")) && !place_name(m.group(QStringLiteral("city_in"))))
                whole = text.mid(m.start(), m.start(QStringLiteral("city_in_from")) - m.start());
            // A village of its district inside a sentence is a home only
            // after the words of a residence (add_villages_of_districts): a
            // birth place, a plot's or a scene's village stays in clear; one
            // that opens its line, under a party's name, is the party's.
            if (m.matched(QStringLiteral("village_of_district")) && m.start(QStringLiteral("village_of_district")) == m.start()
                && m.end(QStringLiteral("village_of_district")) == m.end() && !opens_its_line(text, m.start()))
                continue;
            whole.truncate(without_area_after_stop(whole));
            whole.truncate(without_sentence_stop(whole));
            QString val = util::strip(whole, QStringLiteral(" ,_"));
            if (const qsizetype counted = without_count(text, m.start(), val); counted < val.size()) {
                val = util::strip(val.left(counted), QStringLiteral(" ,"));
                // In capitals no street or settlement is read without its
                // house: what is left of one before a count or a time, its
                // last word holding no number, is none («ПО УЛ. 40 ЛЕТ ПОБЕДЫ
                // ОКОЛО 14 ЧАСОВ»).
                const qsizetype last_word = val.lastIndexOf(u' ') + 1;
                if (std::none_of(val.begin(), val.end(), [](QChar c) { return c.isLower(); })
                    && std::none_of(val.begin() + last_word, val.end(), [](QChar c) { return c.isDigit(); }))
                    val.clear();
            }
            val.truncate(without_list_item(text, m.start(), val));
            // An item's number before a name written ahead of its type is the
            // list's, not the street's: «2. Оплатить проезд работников», «3.
            // Садовый проезд, д. 4».
            const qsizetype start = m.start() + list_number_lead(val);
            val.remove(0, start - m.start());
            // A street with no house of its own is kept when its house follows
            // its city: «на пр-те Мира г. Казани в доме 10».
            const bool bare = (bare_street_name(val) || street_in_story(text, start, val))
                && house_in_phrase_end(text, start + val.size()) < 0;
            if (util::code_points(val) >= 6 && !bare && !area_not_square(text, start, val)
                && !initial_after_named(text, start, val)) {
                // A city cut to its letter that is the second of a person's
                // initials («Т.В. Сорокина, г. Владимир, …»): the address
                // begins after the person's name.
                const qsizetype from = after_initials_and_surname(text, start, val);
                out.push_back(Span { from, start + val.size(), ADDRESS, val.mid(from - start),
                    QStringLiteral("regex:addr") });
            }
        }
    };
    const std::size_t first_found = out.size();
    std::vector<qsizetype> breaks;
    const Windows windows = address_windows(folded, ascii, breaks);
    std::optional<QString> read = address_reading(text, folded);
    // A partnership's quoted name wrapped over a line is read on one.
    if (!breaks.empty() && !read)
        read = text;
    for (const qsizetype at : breaks) {
        (*read)[at] = u' ';
        if (at > 0 && text.at(at - 1) == u'\r')
            (*read)[at - 1] = u' ';
    }
    // The mark of a rural district between its name and its kind, as the
    // register writes it («Октябрьский (с) район»), is read as blanks:
    // sought in the leads only, each place once.
    static const Regex rural_mark(QStringLiteral(R"((?<=[а-яё]ий |[а-яё]ый |[а-яё]ой )\(с\)(?= (?:район|р-н)(?![\w\-])))"));
    // A street named after a date or an anniversary, a line broken after its
    // number («ул. 8⏎Марта», «пр-т 40⏎лет Победы»): the break is read as a
    // blank. Sought in the leads too.
    static const Regex date_number_before(QStringLiteral(
        R"((?<![\w\-])(?:(?:ул|пр-к?т|просп|пл|пер|б-р|наб)\.?|улиц[аеыу]|проспект[аеу]?|площад[ьи]|бульвар[аеу]?))"
        R"([ \t\x{a0}]{1,2}+\d{1,4}+[ \t\x{a0}]*+\r?$)"));
    static const Regex date_word_after(QStringLiteral(
        R"(^[ \t\x{a0}]*+(?:лет|январ|феврал|марта|апрел|мая|июн|июл|август|сентябр|октябр|ноябр|декабр)[а-яё]{0,2}+(?![\w\-]))"));
    const auto date_break = [&](qsizetype i) {
        const qsizetype from = std::max<qsizetype>(0, i - 20);
        return i > 0 && text.at(i - 1 - (text.at(i - 1) == u'\r' && i > 1)).isDigit()
            && date_number_before.contains(folded.folded.mid(from, i - from))
            && date_word_after.contains(folded.folded.mid(i + 1, 24));
    };
    const auto read_date_break = [&](qsizetype i) {
        if (!read)
            read = text;
        (*read)[i] = u' ';
        if (text.at(i - 1) == u'\r')
            (*read)[i - 1] = u' ';
    };
    // The street's own word ends a window: its number and the break after
    // it stand just past it, where no word after opens another window (an
    // address written house first ends on its street or settlement).
    constexpr qsizetype kDateNumber = 16; // a street's type and its number
    qsizetype lead_read = 0;
    for (const auto& [first, last] : windows) {
        for (qsizetype i = std::max(last, lead_read); i < std::min(last + kDateNumber, text.size()); ++i)
            if (text.at(i) == u'\n' && date_break(i)) {
                read_date_break(i);
                break;
            }
        for (qsizetype i = std::max(first, lead_read); i + 2 < last; ++i)
            if (text.at(i) == u'\n' && date_break(i)) {
                read_date_break(i);
            } else if (text.at(i) == u'(' && folded.folded.at(i + 1) == u'с' && text.at(i + 2) == u')' && i >= 4
                && rural_mark.match_at(QStringView(folded.folded).mid(i - 4, 16).toString(), 4)) {
                if (!read)
                    read = text;
                read->replace(i, 3, QStringLiteral("   "));
            }
        lead_read = std::max(lead_read, last);
    }
    // A form's value wrapped onto its next blank line, the underscores glued
    // to it on both sides of the break («ул. Мира,______⏎___д. 5, кв. 7___»):
    // the underscores around the break read as blanks, and an address found
    // over them is cut back into its lines' pieces.
    std::vector<std::pair<qsizetype, qsizetype>> blank_breaks;
    // Sought by its line break, a character's search: a text with no break
    // costs no search for the pair.
    for (qsizetype q = text.indexOf(u'\n', 1); q >= 0; q = text.indexOf(u'\n', q + 1)) {
        if (text.at(q - 1) != u'_')
            continue;
        const qsizetype p = q - 1;
        constexpr qsizetype kReach = 200;
        qsizetype s = p;
        while (s > 0 && p - s < kReach && text.at(s - 1) == u'_')
            --s;
        qsizetype e = p + 2;
        while (e < text.size() && e - p < kReach && (text.at(e) == u' ' || text.at(e) == u'\t'))
            ++e;
        const qsizetype under = e;
        while (e < text.size() && e - p < kReach && text.at(e) == u'_')
            ++e;
        if (p - s < 1 || e - under < 2 || s == 0 || text.at(s - 1).isSpace())
            continue;
        static const Regex house(QStringLiteral(R"(^(?:д\.|дом|кв\.|корп\.|стр\.)[ \x{a0}]?\d)"));
        if (!house.match_at(QStringView(folded.folded).mid(e, 16).toString(), 0))
            continue;
        if (!read)
            read = text;
        for (qsizetype k = s; k < e; ++k)
            if (text.at(k) == u'_')
                (*read)[k] = u' ';
        blank_breaks.emplace_back(s, e);
    }
    if (read) {
        // Read in the copy, the values taken back from the text.
        const std::size_t before = out.size();
        add(matches_in(*read, address_re().on(ascii), windows));
        for (std::size_t k = before, end = out.size(); k < end; ++k) {
            for (const auto& [s, e] : blank_breaks)
                if (out[k].start < s && e < out[k].end) {
                    qsizetype left = s;
                    while (left > out[k].start && util::one_of(text.at(left - 1), u" ,"))
                        --left;
                    out.push_back(Span { e, out[k].end, ADDRESS, QString(), out[k].source });
                    out[k].end = left;
                    break;
                }
        }
        for (std::size_t k = before; k < out.size(); ++k)
            out[k].value = text.mid(out[k].start, out[k].end - out[k].start);
    } else {
        add(matches_in(text, address_re().on(ascii), windows));
    }
    const bool may_hold_caps = may_hold_caps_address(folded);
    if (may_hold_caps) {
        // «П. Г. Т.» in capitals read as «ПГТ», as the pattern in capitals knows it.
        std::optional<QString> caps;
        for (const qsizetype at : folded.starts_of(start_words(), village_group()))
            if (const qsizetype e = text.at(at) == u'П' ? spaced_kind_end(folded.folded, at) : -1; e > 0) {
                if (!caps)
                    caps = text;
                caps->replace(at, e - at, QStringLiteral("ПГТ").leftJustified(e - at));
            }
        const std::size_t before = out.size();
        const QString& source = caps ? *caps : text;
        // A street's name before its type never ends on a preposition: «…
        // 2024 НА УЛ. 8 МАРТА, Д. 5», «ДВИГАЛСЯ ПО УЛ. 40 ЛЕТ ПОБЕДЫ» name the
        // street after its type, with its number; the address is read again
        // from the type, or is none.
        static const Regex preposition_before_type(QStringLiteral(
            R"(^(?:[А-ЯЁ0-9][А-ЯЁ0-9\-]{0,59}+[ \t\x{a0}]++){0,2}(?:НА|ПО|В|ВО|У|ОТ|ДО|ИЗ|К|С|ВДОЛЬ|ЧЕРЕЗ)[ \t\x{a0}]++)"
            R"((?=(?:УЛ|ПР-КТ|ПР-Т|ПРОСП|ПЕР|Б-Р|БУЛ|НАБ|ПЛ|Ш)\.|(?:УЛИЦА|ПРОСПЕКТ|ПЕРЕУЛОК|БУЛЬВАР|ШОССЕ|ПЛОЩАДЬ)[ \t\x{a0}]))"));
        std::vector<util::RegexMatch> in_capitals = address_caps_re().on(ascii).find_all(source);
        std::vector<util::RegexMatch> kept_in_capitals;
        kept_in_capitals.reserve(in_capitals.size());
        for (auto& m : in_capitals) {
            const auto lead = preposition_before_type.match_at(m.group(), 0);
            if (!lead) {
                kept_in_capitals.push_back(std::move(m));
                continue;
            }
            if (auto again = address_caps_re().on(ascii).match_at(source, m.start() + lead->end());
                again && again->start() == m.start() + lead->end())
                kept_in_capitals.push_back(std::move(*again));
        }
        add(kept_in_capitals);
        for (std::size_t k = before; caps && k < out.size(); ++k)
            out[k].value = text.mid(out[k].start, out[k].end - out[k].start);
    }
    // A home without its street in capitals, its house word in any case
    // form, as the mixed case's `home` has it: «ДОМА 9, КОРП. 2, КВ. 31».
    static const WordSet flats(words_of(u"КВ. КВАРТИР"));
    if (flats.any_in(text)) {
        static const Compiled caps_home(
            QStringLiteral(
                R"((?<!\w)(?<!Л\.[ \t\x{a0}])(?:Д\.|ДОМ[АЕУ]?(?!\w))[ \t\x{a0}]{0,2}+№?[ \t\x{a0}]{0,2}+)"
                R"(\d{1,4}+[А-Я]?(?:/\d{1,4}+)?(?:,[ \t\x{a0}]{0,2}+(?:КОРП\.|КОРПУС[АЕ]?|К\.|СТР\.|СТРОЕНИ[ЕЯ]))"
                R"([ \t\x{a0}]{0,2}+\d{1,3}+[А-Я]?){0,2},[ \t\x{a0}]{0,2}+(?:КВ\.|КВАРТИР[АЕЫУ])[ \t\x{a0}]{0,2}+№?)"
                R"([ \t\x{a0}]{0,2}+\d{1,4}+(?!\w)(?![ \t\x{a0}]{0,4}+ГОД))"),
            false);
        add(caps_home.on(ascii).find_all(text));
    }
    add_foreign_addresses(text, folded, ascii, out);
    add_untyped_streets(text, folded, ascii, first_found, out);
    add_lone_postcodes(text, folded, ascii, first_found, out);
    add_partnership_homes(folded, out);
    add_villages_of_districts(text, folded, first_found, out);
    add_residential_complexes(text, folded, first_found, out);
    add_wrapped_street_titles(text, first_found, out);
    add_houses_after_city(text, first_found, out);
    add_former_names(text, first_found, out);
    add_flats_before_places(text, windows, first_found, out);
    if (may_hold_caps)
    {
        add_phrases_in_capitals(text, folded, first_found, out);
        add_streets_first_in_capitals(text, out);
    }
    add_undotted_capitals(text, folded, out);
    add_cities_after_house(text, first_found, out);
    add_wrapped_named_streets(text, folded, first_found, out);
    add_highway_holdings(text, folded, first_found, out);
    add_military_towns(text, folded, first_found, out);
    add_houses_before_street(text, folded, first_found, out);
    add_flats_of_same_house(text, first_found, out);
    add_houses_of_same_street(text, folded, first_found, out);
    join_houses_to_streets_after(text, first_found, out);
    join_hostel_rooms_before(text, first_found, out);
    add_odd_lead_parts(text, folded, first_found, out);
    add_more_letters(text, first_found, out);
    add_flats_after_wrapped_dash(text, first_found, out);
    add_towns_before_street(text, first_found, out);
    add_villages_before_street(text, first_found, out);
    add_buildings_after_label(text, folded, first_found, out);
    add_places_by_landmark(text, folded, out);
    add_post_boxes_first(text, folded, first_found, out);
    add_units_after_adjectives(text, first_found, out);
    add_flats_after_settlement(text, first_found, out);
    drop_places_of_papers(text, first_found, out);
    // A passage's common noun before a preposition names no street: «проезд
    // от шоссе», «проезд к дому» («проезд Сосновый» is one).
    static const Regex passage(QStringLiteral(
        R"(^[Пп]роезд[аеу]?[ \t\x{a0}]++(?:от|до|из|к|ко|через|вдоль|мимо|за|с|со|на|в|во|для|без|между)[ \t\x{a0}])"));
    // Nor does a street's name go on over a preposition and a number: «по ул.
    // Лесной до 2015 года. Договор …» names the street «Лесной», no more
    // («д. 5 по 2-му Лесному переулку», «по 8 Марта» go on).
    static const Regex number_after_preposition(QStringLiteral(
        R"([ \t\x{a0}\r\n](?:до|по|от|из|за|для|при|без)[ \t\x{a0}\r\n]{1,4}+\d++(?![\w\-])(?![ \t\x{a0}]*+[А-ЯЁ]))"));
    // A list of properties goes on to its next item after a semicolon: «кв.
    // 31; земельный участок № 112 в СНТ «…»» holds two addresses, the plot's
    // words between in clear.
    static const Regex next_property(QStringLiteral(
        R"(;[ \t\x{a0}]*+(?:\r?\n[ \t\x{a0}]*+)?(?:земельный|жилой|нежилое|гаражный|садовый|дачный)[ \t\x{a0}]*+)"
        R"((?:\r?\n[ \t\x{a0}]*+)?(?:участок|дом|помещение|бокс)[ \t\x{a0}]*+(?:\r?\n[ \t\x{a0}]*+)?)"));
    std::vector<Span> items;
    std::size_t kept = first_found;
    for (std::size_t k = first_found; k < out.size(); ++k) {
        Span& a = out[k];
        if (a.category == ADDRESS && (a.value.startsWith(u'п') || a.value.startsWith(u'П'))
            && passage.match_at(a.value, 0))
            continue;
        // A postcode after a column's run of blanks opens the next column's
        // address: «…, д. 5                163020, …» holds two.
        if (const qsizetype n = a.value.size(); a.category == ADDRESS && n > 12 && a.value.at(n - 1).isDigit()) {
            qsizetype d = n;
            while (d > 0 && n - d < 7 && a.value.at(d - 1).isDigit())
                --d;
            qsizetype b = d;
            while (b > 0 && d - b < 64 && util::one_of(a.value.at(b - 1), u" \t\u00a0"))
                --b;
            if (n - d == 6 && d - b >= 4 && b > 0 && a.value.at(b - 1) != u',') {
                items.push_back(Span { a.start + d, a.end, ADDRESS, a.value.mid(d), QStringLiteral("regex:addr") });
                a.end = a.start + b;
                a.value.truncate(b);
            }
        }
        if (const qsizetype semicolon = a.category == ADDRESS ? a.value.indexOf(u';') : -1; semicolon > 0)
            if (const auto m = next_property.match_at(a.value, semicolon)) {
                const qsizetype rest = m->end();
                if (rest < a.value.size() && (a.value.at(rest) == u'№' || a.value.at(rest).isDigit()))
                    items.push_back(
                        Span { a.start + rest, a.end, ADDRESS, a.value.mid(rest), QStringLiteral("regex:addr") });
                a.end = a.start + semicolon;
                a.value.truncate(semicolon);
            }
        if (a.category == ADDRESS && a.value.size() > 8)
            if (const auto m = number_after_preposition.search(a.value); m && m->start() >= 4) {
                a.end = a.start + m->start();
                a.value.truncate(m->start());
            }
        if (kept != k)
            out[kept] = std::move(out[k]);
        ++kept;
    }
    out.resize(kept);
    out.insert(out.end(), items.begin(), items.end());
}

std::vector<QString> residential_complex_words()
{
    return words_of(u"жк жилой жилого жилом гск гк пгк гспк пгск гпк гаражн бокс гараж машино-мест садов земельн дачн "
                    u"участке уч. снт снтсн днт днтсн днп тсн");
}

// In the folded text, so a word written in capitals opens its shape too:
// the shape's own pattern tells.
std::vector<std::vector<QString>> foreign_address_word_groups()
{
    return { words_of(u"house flat apt. apartment"), words_of(u"st. street ave. avenue blvd. ul. pr. mkr. microdistrict"),
        words_of(u"көшесі даңғылы ауданы"),
        words_of(u"ul. ulitsa str. pr. pr-t pr-kt prosp. prospekt per. pereulok bul. b-r nab. shosse proezd mkr.") };
}

std::vector<QString> country_words()
{
    std::vector<QString> words = words_of(
        u"германия франция италия испания португалия австрия швейцария бельгия нидерланды люксембург великобритания "
        u"англия ирландия польша чехия словакия венгрия румыния болгария сербия хорватия словения черногория греция "
        u"кипр мальта дания швеция норвегия финляндия исландия латвия литва эстония израиль турция сша канада "
        u"мексика бразилия аргентина австралия таиланд вьетнам индонезия сингапур малайзия япония китай индия оаэ "
        u"germany deutschland france italy spain portugal austria switzerland belgium netherlands poland czechia "
        u"greece cyprus finland sweden norway denmark latvia lithuania estonia israel turkey canada usa "
        u"bulgaria romania hungary slovakia slovenia croatia serbia montenegro ireland luxembourg malta "
        u"polska österreich schweiz italia españa nederland česko russland "
        u"armenia georgia azerbaijan kazakhstan kyrgyzstan uzbekistan tajikistan turkmenistan moldova belarus ukraine");
    const std::vector<QString> closing = closing_country_words();
    words.insert(words.end(), closing.begin(), closing.end());
    return words;
}

// The countries that only close an address, named in their own tongue or as
// a letter from abroad names Russia: each also opens many a phrase that is no
// address («in Russia, since 2010, …»), so none opens one.
std::vector<QString> closing_country_words()
{
    return words_of(u"russia uk england hrvatska magyarország românia suomi sverige norge danmark eesti latvija "
                    u"lietuva türkiye belgië belgique suisse svizzera slovensko slovenija srbija éire ísland");
}

std::vector<QString> village_kind_words()
{
    return words_of(u"д. дер. деревн с. село селе сел. х. хут. хутор ст-ц станиц пос. п. посёл посел пгт рп р.п. р. аул "
                    u"слобод рабоч");
}

// A postcode alone in a table's cell, its own column beside the cell the
// address found opens or ends in («| 644010 | г. Омск, ул. Мира, д. 5 |»).
// Run after every address reader, so that each address is there to stand beside.
void add_column_postcodes(
    const QString& text, const Folded& folded, bool ascii, std::size_t first_found, std::vector<Span>& out)
{
    if (!text.contains(u'|'))
        return;
    const std::vector<std::pair<qsizetype, qsizetype>> found = addresses_found(out, first_found);
    if (found.empty())
        return;
    const auto is_blank = [](QChar c) { return c == u' ' || c == u'\t' || c == QChar(0xa0); };
    const auto in_own_cell = [&](qsizetype at, qsizetype length) {
        qsizetype left = at;
        while (left > 0 && at - left < 16 && is_blank(text.at(left - 1)))
            --left;
        qsizetype right = at + length;
        while (right < text.size() && right - at - length < 16 && is_blank(text.at(right)))
            ++right;
        const bool left_bar = left > 0 && text.at(left - 1) == u'|';
        const bool right_bar = right < text.size() && text.at(right) == u'|';
        if (!left_bar || (!right_bar && right < text.size() && text.at(right) != u'\n' && text.at(right) != u'\r'))
            return false;
        if (right_bar) {
            // An address beginning in the next cell, its city perhaps
            // joined to it later («| Уфа, пр-т Октября, 12 |»).
            qsizetype cell_end = right + 1;
            while (cell_end < text.size() && cell_end - right < 64 && text.at(cell_end) != u'|'
                && text.at(cell_end) != u'\n')
                ++cell_end;
            const auto it = std::lower_bound(found.begin(), found.end(), std::make_pair(right + 1, qsizetype { -1 }));
            if (it != found.end() && it->first < cell_end)
                return true;
        }
        qsizetype prev = left - 1;
        while (prev > 0 && left - 1 - prev < 48 && is_blank(text.at(prev - 1)))
            --prev;
        auto it = std::lower_bound(found.begin(), found.end(), std::make_pair(prev, qsizetype { -1 }));
        for (int back = 0; back < 8 && it != found.begin(); ++back)
            if ((--it)->second == prev)
                return true;
        return false;
    };
    for (const auto& [at, length] : folded.runs_of_digits(ascii))
        if (length == 6 && in_own_cell(at, length))
            out.push_back(Span { at, at + length, ADDRESS, text.mid(at, length), QStringLiteral("regex:addr") });
}

} // namespace verdolina::anon::detect
