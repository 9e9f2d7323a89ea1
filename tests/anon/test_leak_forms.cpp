// The forms in which case papers write persons, addresses and requisites,
// each run through the whole anonymizer with the offline recogniser: every
// personal value is masked whole, the words around it that are no personal
// data stay in clear, and restoring the anonymised text gives it back.
#include "anon/anonymizer.h"
#include "anon_fixture.h"

#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::anon;
using verdolina::testing::q;

namespace {

// One row of the tables below. `check` finds each listed fragment in the text and tests the
// replacements at that place; what neither list names is tested only by the round trip through
// restore. The defaults let a row stop after `hidden`, while a row that sets `restored` and has
// nothing to keep in clear writes {} in third place.
struct Form {
    const char* text;
    // Spaces, dots, quotes and the sign № are not counted, so they may lie outside a replacement,
    // and several replacements may share the work of covering one fragment.
    std::vector<const char*> hidden; // each masked over all its letters and digits
    // Stricter than `hidden`: a replacement that overlaps the fragment by a single character fails
    // the row, even if that character is a space or a dot.
    std::vector<const char*> clear = {}; // each left wholly in clear
    // What restoring gives when it differs from the text: a person comes
    // back in the canonical form of the entry (surname first, initials
    // written together, capitals as in a name).
    const char* restored = nullptr;
};

// Letters and digits of `text` that no replacement covers, within [s, e).
QString uncovered(const AnonResult& r, qsizetype s, qsizetype e)
{
    // Collects the leaking characters themselves, joined without separators, and stays empty when
    // the range is covered. For «Павлова Д. М.» with only the initials masked the result would be
    // «Павлова».
    QString out;
    // The range must lie within the original text, since `at` does not clamp an index. An empty
    // range yields an empty result.
    for (qsizetype i = s; i < e; ++i) {
        if (!r.original.at(i).isLetterOrNumber())
            continue;
        // Replacement positions are compared with places in the original, not in the anonymised
        // text, where placeholders of other lengths shift everything after them. The end is
        // exclusive: a replacement 3 to 8 covers 7 but not 8.
        const bool covered = std::any_of(r.replacements.begin(), r.replacements.end(),
            [&](const Replacement& rep) { return rep.start <= i && i < rep.end; });
        if (!covered)
            out += r.original.at(i);
    }
    return out;
}

// Tells whether a replacement overlaps [s, e) by at least one character, of whatever kind. Both
// ranges are half-open, so neighbours do not count: a replacement that ends at 9 does not touch a
// range that starts at 9, because 9 < 9 is false.
bool touched(const AnonResult& r, qsizetype s, qsizetype e)
{
    return std::any_of(r.replacements.begin(), r.replacements.end(),
        [&](const Replacement& rep) { return rep.start < e && s < rep.end; });
}

// A text anonymised in a dictionary of its own.
struct Analysed {
    // The initialiser of `r` already calls `anon`, which works because members are built in the
    // order of their declaration: store, then anon, then r. Moving `r` above the other two would
    // call an Anonymizer that is not built yet.
    explicit Analysed(const QString& text) : r(anon.analyze(text, { .save = false })) { }
    AnonStore store { 1 };
    Anonymizer anon { store };
    AnonResult r;
};

// Runs one row through analysis, both lists and restoring. A failed ASSERT leaves only this
// function, so the loop in the calling test goes on with the next row. Failures are reported at
// lines of this function, which is why the messages carry the fragment and the anonymised text:
// they tell which row it was.
void check(const Form& f)
{
    // Offsets are taken in the converted string, not in the bytes of the literal, where a Cyrillic
    // letter takes two bytes in UTF-8.
    const QString text = q(f.text);
    Analysed run(text);
    const AnonResult& r = run.r;
    // Restoring has to go through the Anonymizer that made the placeholders. Its store belongs to
    // this run, so persons of one row cannot influence another.
    Anonymizer& anon = run.anon;
    for (const char* h : f.hidden) {
        // Only the first occurrence is tested. Where a value stands several times, the fragment
        // needs enough of its surroundings to select the right one: in the row with three equal
        // dates the bare date finds the birth date, and «ДТП: » or «от » before it selects a later
        // one.
        const qsizetype at = text.indexOf(q(h));
        // A fragment that does not occur in its text, for instance after a typing error in the
        // table, must stop the row here; -1 would otherwise be used as the start of the range.
        ASSERT_GE(at, 0) << h;
        EXPECT_EQ(uncovered(r, at, at + q(h).size()), QString())
            << "leaks from «" << h << "»: " << r.text.toStdString();
    }
    for (const char* c : f.clear) {
        const qsizetype at = text.indexOf(q(c));
        ASSERT_GE(at, 0) << c;
        EXPECT_FALSE(touched(r, at, at + q(c).size())) << "masked «" << c << "»: " << r.text.toStdString();
    }
    // With `restored` left null the round trip must give back the text character for character,
    // including line breaks, grammatical cases and everything outside the two lists.
    EXPECT_EQ(anon.restore(r.text), f.restored ? q(f.restored) : text) << r.text.toStdString();
}

} // namespace

// Covers surnames that keep one form beside a declined given name, such as «Кривых» or «Заяц», and
// surnames that are also common nouns or adjectives. The expected text differs from the input only
// where the given name or the initials come first or the initials are written with a space.
TEST(LeakForms, SurnamesThatDoNotDeclineOrAreOrdinaryWords)
{
    const Form forms[] = {
        { "Белых Анна Сергеевна подала заявление о выдаче копии.", { "Белых Анна Сергеевна" } },
        { "Договор подписан со стороны покупателя Кривых Петром Ивановичем.", { "Кривых Петром Ивановичем" } },
        { "Свидетель Дурново А.П. показала, что видела автомобиль.", { "Дурново А.П." } },
        { "В судебное заседание явился Иван Петрович Шевчук.", { "Иван Петрович Шевчук" }, {},
            "В судебное заседание явился Шевчук Иван Петрович." },
        { "Заявление Гладкой Марии Олеговны принято к рассмотрению.", { "Гладкой Марии Олеговны" } },
        { "Истец Сорока Игорь Васильевич на иске настаивал.", { "Сорока Игорь Васильевич" } },
        { "Ответчику Волку Денису Сергеевичу направлена копия иска.", { "Волку Денису Сергеевичу" } },
        { "Расписка выдана Орёл Л. Н. в присутствии свидетелей.", { "Орёл Л. Н." }, {},
            "Расписка выдана Орёл Л.Н. в присутствии свидетелей." },
        { "Показания дал потерпевший Н.В. Черных, проживающий в городе.", { "Н.В. Черных" }, {},
            "Показания дал потерпевший Черных Н.В., проживающий в городе." },
        { "Доверенность выдана Заяц Ольгой Петровной сроком на три года.", { "Заяц Ольгой Петровной" } },
        { "Интересы ответчика представляет Мороз Виталий Андреевич.", { "Мороз Виталий Андреевич" } },
    };
    // Each row is analysed on its own, so rows can be added, removed or reordered freely, and a
    // surname may recur in several rows.
    for (const Form& f : forms)
        check(f);
}

// A surname met once with its name stays hidden where it stands alone or
// with initials later, and comes back as the person's canonical name (in
// the first case its form can stand for: «Павловой Д.М.» reads as genitive).
TEST(LeakForms, SurnamesThatAreOrdinaryWordsMetAgainAlone)
{
    // Each pair holds the text and what restoring it must give. A later mention grows to what the
    // entry knows: «Рыжих» alone gains just the initials, as no full name was met, while «Сорока»
    // gains given name and patronymic.
    const std::pair<const char*, const char*> texts[] = {
        { "Ответчик Рыжих К.В. получил деньги. Расписка написана Рыжих собственноручно.",
            "Ответчик Рыжих К.В. получил деньги. Расписка написана Рыжих К.В. собственноручно." },
        { "Истец Сорока Игорь Васильевич на иске настаивал. Сорока пояснил, что долг не возвращён.",
            "Истец Сорока Игорь Васильевич на иске настаивал. Сорока Игорь Васильевич пояснил, что долг не "
            "возвращён." },
        { "Павлова Дарья Михайловна обратилась в суд. Павлова Д. М. пояснила, что долг не возвращён. Копия "
          "направлена Павловой Д.М. почтой. Никитина Ольга Сергеевна и Никитина О.С. — одно лицо.",
            "Павлова Дарья Михайловна обратилась в суд. Павлова Дарья Михайловна пояснила, что долг не возвращён. "
            "Копия направлена Павловой Дарьи Михайловны почтой. Никитина Ольга Сергеевна и Никитина Ольга Сергеевна "
            "— одно лицо." },
    };
    for (const auto& [text, restored] : texts) {
        AnonStore store(1);
        Anonymizer anon(store);
        const AnonResult r = anon.analyze(q(text), { .save = false });
        // These are searched as substrings of the whole result, so the stem «Павлов» also catches
        // «Павлова» and «Павловой», and repeated mentions are covered too, unlike in `check`,
        // which looks at the first occurrence. Surnames foreign to the text at hand pass
        // trivially.
        for (const char* surname : { "Рыжих", "Сорока", "Павлов", "Никитин" })
            EXPECT_FALSE(r.text.contains(q(surname))) << r.text.toStdString();
        // No part of a mention may be taken for another category. An empty list would pass here,
        // but then the surnames would still stand in the text and the check above would fail.
        EXPECT_TRUE(std::all_of(r.replacements.begin(), r.replacements.end(), [](const Replacement& rep) {
            return rep.category == PERSON;
        })) << r.text.toStdString();
        EXPECT_EQ(anon.restore(r.text), q(restored)) << r.text.toStdString();
    }
}

// The fragments span surname and initials together, so masking «Е.А.» and leaving «Ильиной» in
// clear fails. Apart from the row with spaced initials, the text must come back in the same
// grammatical case it was written in.
TEST(LeakForms, FeminineSurnamesReadAsOtherWordsKeepTheirSurname)
{
    const Form forms[] = {
        { "Никитина Ольга Сергеевна обратилась с иском о разделе имущества.", { "Никитина Ольга Сергеевна" } },
        { "Павлова Д. М. пояснила, что долг не возвращён.", { "Павлова Д. М." }, {},
            "Павлова Д.М. пояснила, что долг не возвращён." },
        { "Со слов Павловой Д.М. ключи были у соседа.", { "Павловой Д.М." } },
        { "Исковое заявление подписано Ильиной Е.А. по доверенности.", { "Ильиной Е.А." } },
        { "Ответчица Фомина Татьяна Ивановна в заседание не явилась.", { "Фомина Татьяна Ивановна" } },
    };
    for (const Form& f : forms)
        check(f);
}

// Both halves must be hidden: if only the second half of «Соколов-Микитов» were masked,
// `uncovered` would return «Соколов». The rows include names whose two halves decline, names where
// only the second does and one that stays unchanged.
TEST(LeakForms, HyphenatedDoubleSurnames)
{
    const Form forms[] = {
        { "Соколов-Микитов Иван Сергеевич исковые требования признал.", { "Соколов-Микитов Иван Сергеевич" } },
        { "Копия решения направлена Соколову-Микитову И.С. почтой.", { "Соколову-Микитову И.С." } },
        { "Представитель Бонч-Бруевич В.Д. заявил ходатайство.", { "Бонч-Бруевич В.Д." } },
        { "Ким-Ланская Елена Викторовна приобрела квартиру.", { "Ким-Ланская Елена Викторовна" } },
        { "Договор заключён с Ким-Ланской Е.В. в простой письменной форме.", { "Ким-Ланской Е.В." } },
        { "Взыскать с Грум-Гржимайло Олега Петровича неустойку.", { "Грум-Гржимайло Олега Петровича" } },
    };
    for (const Form& f : forms)
        check(f);
}

// Here a surname or a given name stands alone, with no patronymic or initials to support it.
// Several of them open a sentence or a quotation, where the capital letter says little, since an
// ordinary word would have one too.
TEST(LeakForms, PersonsWithoutARoleWordBeforeThem)
{
    const Form forms[] = {
        { "— Жуков сам открыл дверь, — пояснила соседка.", { "Жуков" } },
        { "«Смирнов обещал вернуть деньги до конца месяца», — сообщил заявитель.", { "Смирнов" } },
        { "Медведев пояснил, что автомобиль был припаркован у дома.", { "Медведев" } },
        { "В интересах несовершеннолетней Алисы действует её мать.", { "Алисы" } },
        { "Место жительства малолетнего Тимофея определено с отцом.", { "Тимофея" } },
        { "Ранее Голубева в полицию не обращалась.", { "Голубева" } },
    };
    for (const Form& f : forms)
        check(f);
}

// The words «оглы» and «кызы» belong to the name and must be hidden with it. Latin names in
// capitals come back capitalised as names, hence the expected texts. The titles «Mr.» and «Mrs.»
// are in neither list, so masking them or not is left open.
TEST(LeakForms, NamesThatAreNotRussian)
{
    const Form forms[] = {
        { "Истец Каримов Шухрат Бахромович является собственником квартиры.", { "Каримов Шухрат Бахромович" } },
        { "Договор подписан Алиевым Рашидом Гусейн оглы.", { "Алиевым Рашидом Гусейн оглы" } },
        { "Заявление подала Мамедова Лейла Ильхам кызы.", { "Мамедова Лейла Ильхам кызы" } },
        { "Свидетель Юсупова Дилноза Рустамовна дала показания.", { "Юсупова Дилноза Рустамовна" } },
        { "Транспортным средством управлял Цой Виктор Робертович.", { "Цой Виктор Робертович" } },
        { "Переводчик Ван Лэй предупреждён об ответственности.", { "Ван Лэй" } },
        { "Держатель карты: IVAN PETROV, срок действия 05/27.", { "IVAN PETROV" }, {},
            "Держатель карты: Ivan Petrov, срок действия 05/27." },
        { "Получатель перевода Petrova Anna, страна Германия.", { "Petrova Anna" } },
        // Passport spellings without the soft sign: Ольга, Наталья, Ильин.
        { "Владелец счёта: NATALIA ILINA.", { "NATALIA ILINA" }, {}, "Владелец счёта: Natalia Ilina." },
        { "Получатель Olga Vasileva", { "Olga Vasileva" } },
        { "Dear Mr. Smith, we act for Mrs. Melnikova's husband.", { "Smith", "Melnikova" }, { "Dear", "husband" } },
        { "> Kind regards,\n> John Smith\n> Partner", { "John Smith" }, { "Kind regards", "Partner" } },
        { "Ответчик Гаспарян Ашот Меружанович иск не признал.", { "Гаспарян Ашот Меружанович" } },
    };
    for (const Form& f : forms)
        check(f);
}

// Guards against masking too much: institutions, their abbreviations and a city named outside an
// address have to stay. In the row on Ростов the fragment «Дону» finds the name joined by U+2011,
// whereas «на Дону», written with a plain space, can match only the second mention.
TEST(LeakForms, BodiesAbbreviationsAndCapitalsStayInClear)
{
    const Form forms[] = {
        { "Апелляционное определение Московского городского суда оставлено без изменения.", {},
            { "Московского городского суда" } },
        { "Решение Ленинградского областного суда вступило в силу.", {}, { "Ленинградского областного суда" } },
        { "Письмо Минтруда России направлено в адрес работодателя.", {}, { "Минтруда" } },
        { "Сообщение зарегистрировано в КУСП за № 1234, заключение ЭКЦ приобщено.", {}, { "КУСП", "ЭКЦ" } },
        { "Справка выдана ОМВД России по району Хамовники.", {}, { "ОМВД" } },
        { "Место составления: Г. ТОМСК, дата: 12.05.2023.", {}, { "Г. ТОМСК" } },
        // The tail of a compound city name, whatever dash joins it.
        { "Суд г. Ростова\u2011на\u2011Дону рассмотрел дело, в Ростове на Дону его знают.", {}, { "Дону", "на Дону" } },
        // An abbreviation before «№» is a label.
        { "Рябова Светлана Петровна\nСч. № 40817810744000012345\nПлательщик", { "Рябова Светлана Петровна" },
            { "Сч." } },
        { "Материал № 12-К. передан в архив, справка приобщена.", {}, { "12-К." } },
    };
    for (const Form& f : forms)
        check(f);
}

// Each address is one fragment from the city or street to the last number, so a match that stops
// after the street name leaks the house and flat. In the rows that begin with «г.» this
// abbreviation is outside the fragment and may be masked or not.
TEST(LeakForms, AddressesWithTheStreetTypeAfterItsName)
{
    const Form forms[] = {
        { "Проживает: г. Москва, Каширское ш., д. 24, кв. 5.", { "Москва, Каширское ш., д. 24, кв. 5" } },
        { "адрес: Ленинский пр-кт, д. 32, кв. 7", { "Ленинский пр-кт, д. 32, кв. 7" } },
        { "офис на Чистопрудный б-р, д. 12, корп. 2", { "Чистопрудный б-р, д. 12, корп. 2" } },
        { "по адресу Малый Козихинский пер., д. 8, кв. 3", { "Малый Козихинский пер., д. 8, кв. 3" } },
        { "зарегистрирован: Кутузовский проспект, д. 30, кв. 41", { "Кутузовский проспект, д. 30, кв. 41" } },
        { "г. Казань, Ямашева просп., д. 10", { "Казань, Ямашева просп., д. 10" } },
    };
    for (const Form& f : forms)
        check(f);
}

// A number may be part of the street name. If masking stopped after «ул. 40», `uncovered` would
// return «лет», «Октября» and the whole rest of the address.
TEST(LeakForms, AddressesWithSeveralWordsAfterTheType)
{
    const Form forms[] = {
        { "г. Санкт-Петербург, наб. канала Грибоедова, д. 27, кв. 3",
            { "Санкт-Петербург, наб. канала Грибоедова, д. 27, кв. 3" } },
        { "проживает: наб. реки Карповки, д. 5, лит. А, кв. 8", { "наб. реки Карповки, д. 5, лит. А, кв. 8" } },
        { "адрес: ул. 8 Марта, д. 4, кв. 1", { "ул. 8 Марта, д. 4, кв. 1" } },
        { "адрес: ул. 40 лет Октября, д. 15, кв. 9", { "ул. 40 лет Октября, д. 15, кв. 9" } },
        { "адрес: пр-кт Маршала Жукова, д. 2, стр. 1", { "пр-кт Маршала Жукова, д. 2, стр. 1" } },
        { "адрес: ул. Героев Панфиловцев, д. 1, корп. 3, кв. 44", { "ул. Героев Панфиловцев, д. 1, корп. 3, кв. 44" } },
        { "адрес: пер. 1-й Красногвардейский, д. 2", { "пер. 1-й Красногвардейский, д. 2" } },
    };
    for (const Form& f : forms)
        check(f);
}

// A settlement followed directly by a house or block number must count as an address even with no
// street between them. The postcode is expected to be hidden both in front of the address and
// after the flat.
TEST(LeakForms, AddressesWithoutAStreetAndWithBuildingParts)
{
    const Form forms[] = {
        { "проживает: Тверская обл., дер. Ивановка, д. 3", { "Тверская обл., дер. Ивановка, д. 3" } },
        { "адрес: пос. Заречный, д. 7, кв. 2", { "Заречный, д. 7, кв. 2" } },
        { "адрес: г. Зеленоград, корп. 847, кв. 15", { "Зеленоград, корп. 847, кв. 15" } },
        { "адрес: с. Раздольное, ул. Школьная, дом 5, квартира 12",
            { "Раздольное, ул. Школьная, дом 5, квартира 12" } },
        { "офис: ул. Мира, д. 1, стр. 2, пом. 3, оф. 12, комн. 4",
            { "ул. Мира, д. 1, стр. 2, пом. 3, оф. 12, комн. 4" } },
        { "почтовый адрес: ул. Садовая, д. 10, кв. 3, 190000, г. Санкт-Петербург",
            { "ул. Садовая, д. 10, кв. 3, 190000" } },
        { "адрес: 443001, г. Самара, ул. Молодогвардейская, д. 33, лит. Б",
            { "443001, г. Самара, ул. Молодогвардейская, д. 33, лит. Б" } },
    };
    for (const Form& f : forms)
        check(f);
}

// Where a fragment runs from series to number, the word «номер» between them is made of letters
// and has to be covered too: masking just the two groups of digits would return «номер». The sign
// № is no letter or digit and may stay outside. ИНН and КПП are listed separately, so one
// replacement or two will do.
TEST(LeakForms, PassportsSnilsAndKpp)
{
    const Form forms[] = {
        { "паспорт: серия 4510 номер 123456, выдан ОВД", { "4510 номер 123456" } },
        { "паспорт гражданина РФ серия 45 10, № 123456", { "45 10, № 123456" } },
        { "заграничный паспорт 72 № 1234567 действителен до 2030 года", { "72 № 1234567" } },
        { "национальный паспорт AB 1234567 выдан в Ташкенте", { "AB 1234567" } },
        { "СНИЛС 112 233 445 95", { "112 233 445 95" } },
        { "страховой номер 112 233 445 95 указан в справке", { "112 233 445 95" } },
        { "ИНН/КПП 7707083893/770701001", { "7707083893", "770701001" } },
        // An event's date stays, though a birth date has its year or its day.
        { "Сын Матвей 2024 г.р. Дата ДТП: 17.11.2024.", { "Матвей", "2024" }, { "17.11.2024" } },
        { "Водитель Лысенко А.О., дата рождения 17.11.1988. Дата ДТП: 17.11.1988, договор от 17.11.1988.",
            { "Лысенко А.О.", "17.11.1988" }, { "ДТП: 17.11.1988", "от 17.11.1988" } },
        { "Дата и место рождения: 12.03.1985, г. Томск", { "12.03.1985" } },
    };
    for (const Form& f : forms)
        check(f);
}

// Brackets, plus signs and hyphens are not counted, but every digit is, including country and area
// codes of different lengths. The letters «RUS» after a plate are left out of the fragments, so
// either treatment of them passes.
TEST(LeakForms, PhonesAndPlates)
{
    const Form forms[] = {
        { "тел. 8 (3822) 41-17-05", { "8 (3822) 41-17-05" } },
        { "тел.: +7 (34922) 5-12-34, факс отсутствует", { "+7 (34922) 5-12-34" } },
        { "автомобиль с г/н а123вс77 припаркован у дома", { "а123вс77" } },
        { "автомобиль гос. номер A 123 BC 777 RUS", { "A 123 BC 777" } },
        { "транспортное средство г.р.з. К 777 КК 50 rus", { "К 777 КК 50" } },
        { "Please call me on +44 20 7946 0958 or +1 (212) 555-0100.", { "+44 20 7946 0958", "+1 (212) 555-0100" } },
    };
    for (const Form& f : forms)
        check(f);
}

// The series belongs to the number: masking only the digits of «I-СТ № 123456» would return «IСТ».
// In the last row a date stands between the name of the document and its number; the date must
// stay, and the number behind it must still be found.
TEST(LeakForms, NumbersOfOtherDocuments)
{
    const Form forms[] = {
        { "доверенность удостоверена на бланке 77 АВ 1234567", { "77 АВ 1234567" } },
        { "свидетельство о рождении I-СТ № 123456", { "I-СТ № 123456" } },
        { "свидетельство о заключении брака II-МЮ № 654321", { "II-МЮ № 654321" } },
        { "свидетельство о регистрации ТС (СТС) 77 УН 123456", { "77 УН 123456" } },
        { "паспорт транспортного средства (ПТС) 77 ОК 654321", { "77 ОК 654321" } },
        { "трудовая книжка ТК-IV № 1234567", { "ТК-IV № 1234567" } },
        { "военный билет АВ № 1234567", { "АВ № 1234567" } },
        { "вид на жительство 82 № 1234567", { "82 № 1234567" } },
        { "полис ОСАГО ХХХ 0123456789", { "ХХХ 0123456789" } },
        { "полис ОМС 7700123456789012", { "7700123456789012" } },
        { "свидетельство о смерти от 12.05.2023 III-АН № 604219", { "III-АН № 604219" }, { "12.05.2023" } },
    };
    for (const Form& f : forms)
        check(f);
}

// Whole documents: words broken at a line's end as PDF and scan text
// layers give them, one address written two ways, building parts, later
// mentions and over-masking.
TEST(LeakForms, WordsBrokenAcrossLines)
{
    // A person comes back with the break removed. The hyphen goes when a small letter follows, as
    // in «Кузне-» and «цовой», and stays when a capital does, as in «Иванова-» and «Петрова». The
    // address row sets no `restored`, so its break must return exactly as written.
    const Form forms[] = {
        { "Письмо направлено Кузне-\nцовой А.В. заказной почтой.", { "Кузне-\nцовой А.В." }, { "заказной почтой" },
            "Письмо направлено Кузнецовой А.В. заказной почтой." },
        { "Свидетель Мар-\r\nков Олег Иванович видел ответчика.", { "Мар-\r\nков Олег Иванович" }, { "видел" },
            "Свидетель Марков Олег Иванович видел ответчика." },
        { "Истец проживает по адресу: г. Москва, ул. Садово-Кудрин-\nская, д. 3, кв. 7.",
            { "г. Москва, ул. Садово-Кудрин-\nская, д. 3, кв. 7" } },
        { "Заявление подала Иванова-\nПетрова Е.А. лично.", { "Иванова-\nПетрова Е.А." }, { "лично" },
            "Заявление подала Иванова-Петрова Е.А. лично." },
        // A full name in capitals broken between two of its words.
        { "РАССМОТРЕВ ЗАЯВЛЕНИЕ ЗАХАРЧЕНКО ВЛАДИСЛАВА\nЮРЬЕВИЧА О ВЫДАЧЕ", { "ЗАХАРЧЕНКО ВЛАДИСЛАВА\nЮРЬЕВИЧА" },
            { "ЗАЯВЛЕНИЕ", "О ВЫДАЧЕ" },
            "РАССМОТРЕВ ЗАЯВЛЕНИЕ Захарченко Владислава Юрьевича О ВЫДАЧЕ" },
        { "В ОТНОШЕНИИ ДОЛЖНИКА ГРИНЕВИЧ\nМАРИНЫ АНАТОЛЬЕВНЫ, ПРОЖИВАЮЩЕЙ", { "ГРИНЕВИЧ\nМАРИНЫ АНАТОЛЬЕВНЫ" },
            { "ДОЛЖНИКА", "ПРОЖИВАЮЩЕЙ" },
            "В ОТНОШЕНИИ ДОЛЖНИКА Гриневич Марины Анатольевны, ПРОЖИВАЮЩЕЙ" },
        { "Истец Кузне\u00adцова Анна Викторовна на иске настаивала.", { "Кузне\u00adцова Анна Викторовна" }, {},
            "Истец Кузнецова Анна Викторовна на иске настаивала." },
        // A hyphen before a new line of its own stays a dash.
        { "Ответчик -\nне явился.", {}, { "Ответчик", "не явился" } },
    };
    for (const Form& f : forms)
        check(f);
}

// The parts may come in either order, flat before street or after it, and linking words such as
// «в» and «на» inside the fragment are letters that must be covered as well.
TEST(LeakForms, AnAddressWrittenTwoWaysAndBuildingParts)
{
    // The abbreviation «кв.» has two meanings here: before a number it marks a flat and is hidden,
    // while in «18 кв. м» it belongs to an area and the figure in front must stay. The quote mark
    // «>» inside a fragment is not counted.
    const Form forms[] = {
        { "Истец проживает в квартире № 12 дома № 5 по ул. Лесной с 2010 года.",
            { "квартире № 12 дома № 5 по ул. Лесной" }, { "с 2010 года" } },
        { "Залив произошёл в кв. 12 в доме 5 на улице Лесной.", { "кв. 12 в доме 5 на улице Лесной" } },
        { "Помещение: г. Санкт-Петербург, Литейный пр., д. 10, литер Б, пом. 7-Н.",
            { "г. Санкт-Петербург, Литейный пр., д. 10, литер Б, пом. 7-Н" } },
        { "Арендатор: ул. Мира, д. 1, пом. II, комн. 3, павильон 9.", { "ул. Мира, д. 1, пом. II, комн. 3, павильон 9" } },
        { "Адрес: Кривоколенный пер., д. 9, стр. 2, офис 5", { "Кривоколенный пер., д. 9, стр. 2, офис 5" } },
        { "> Мой офис: ул. Фрунзе, д. 5, стр. 3,\n> подъезд 2, этаж 7, офис 714\n> Звоните",
            { "ул. Фрунзе, д. 5, стр. 3,\n> подъезд 2, этаж 7, офис 714" }, { "Мой офис", "Звоните" } },
        // Wholly in capitals, going on after a line break.
        { "ПРОЖИВАЮЩЕЙ ПО АДРЕСУ: Г. НОВОСИБИРСК, УЛ. ЧЕЛЮСКИНЦЕВ, Д. 18,\nКВ. 54,\nУСТАНОВИЛ:",
            { "Г. НОВОСИБИРСК, УЛ. ЧЕЛЮСКИНЦЕВ, Д. 18,\nКВ. 54" }, { "ПРОЖИВАЮЩЕЙ ПО АДРЕСУ", "УСТАНОВИЛ" } },
        { "Площадь комнаты 18 кв. м, общая площадью 54,3 кв. м.", {}, { "комнаты 18", "54,3" } },
        { "Суд осмотрел площадь комнаты 18 кв. м.", {}, { "площадь комнаты 18" } },
    };
    for (const Form& f : forms)
        check(f);
}

// Context decides, not shape: the same ten digits stay in clear as the number of an inspection
// file and are hidden after «Паспорт предъявлен». «P.S.» looks like initials before a capitalised
// word, yet must not turn it into a person. Of a company only the name is required to be hidden,
// not its legal form.
TEST(LeakForms, OverMaskingInDocuments)
{
    const Form forms[] = {
        { "Ответчик управлял автомобилем Тойота Камри, истец — автомобилем Шкода Октавия.", {},
            { "Тойота Камри", "Шкода Октавия" } },
        { "P.S. Московского городского суда решение не обжаловано.", {}, { "P.S. Московского городского суда" } },
        { "Взыскатель ООО ПКО «Вектор-Финанс» направил заявление.", { "Вектор-Финанс" } },
        { "Кредитор ООО МФК «Быстрые деньги» начислил проценты.", { "Быстрые деньги" } },
        { "Материалы проверки № 4510 123456 приобщены к делу № 2-1234/2024.", {}, { "4510 123456", "2-1234/2024" } },
        { "Сведения ЕГРН, ЕГРЮЛ и ФССП приложены. P.S. Приложение на 3 л.", {}, { "ЕГРН, ЕГРЮЛ и ФССП", "P.S" } },
        { "Паспорт предъявлен: 4510 123456, выдан ОВД.", { "4510 123456" } },
    };
    for (const Form& f : forms)
        check(f);
}

TEST(LeakForms, LaterMentionsAndNicknames)
{
    {
        const Analysed run(q("Иск предъявлен к Смирнову Андрею Викторовичу. Договор от имени общества подписал "
                        "генеральный директор Смирнов А.В."));
        const AnonResult& r = run.r;
        // Must be fatal, because the lines below index the list. Two means that each mention is a
        // single replacement, not split into surname and the rest.
        ASSERT_EQ(r.replacements.size(), 2u) << r.text.toStdString();
        // The last dot closes both the initial and the sentence, and it is expected to belong to
        // the mention.
        EXPECT_EQ(r.replacements[1].original, q("Смирнов А.В."));
        // The full name in the dative and the surname with initials in the nominative must lead to
        // one entry.
        EXPECT_EQ(r.replacements[0].key, r.replacements[1].key);
    }
    // A nickname the text gives a person is that person wherever it occurs;
    // one given to nobody named stays (no guessing).
    const Form forms[] = {
        { "Смирнов Андрей Викторович, известный по прозвищу «Серый», пояснил суду. Позже Серый ушёл.",
            { "Смирнов Андрей Викторович", "Серый»" }, {},
            "Смирнов Андрей Викторович, известный по прозвищу «Смирнов Андрей Викторович», пояснил суду. Позже "
            "Смирнов Андрей Викторович ушёл." },
        { "Неизвестный по прозвищу «Серый» скрылся.", {}, { "Неизвестный" } },
    };
    // `check` looks for «Серый» only where it first occurs. The later mention is tested through
    // the expected text, which has the person's full name in both places.
    for (const Form& f : forms)
        check(f);
}

// A short given name stands for the one person of the text with a full name
// it shortens, in its own case; without one it is masked as a person of its own.
TEST(LeakForms, ShortNamesOfAKnownPerson)
{
    // The four mentions expected, in the order of the text, are the full name, «Саша», «Сашей» and
    // «Лена»; the indices below rely on this order.
    Analysed run(q("Истец Смирнов Александр Петрович пояснил, что Саша платил вовремя. С Сашей ответчик "
              "знаком давно. Свидетель Лена подтвердила."));
    const AnonResult& r = run.r;
    Anonymizer& anon = run.anon;
    ASSERT_EQ(r.replacements.size(), 4u) << r.text.toStdString();
    // Both mentions are nominative, so the whole placeholder is equal, not just the key.
    EXPECT_EQ(r.replacements[1].placeholder, r.replacements[0].placeholder);
    // The instrumental «Сашей» keeps the key and adds its case after a bar, which lets restoring
    // decline the full name to match.
    EXPECT_EQ(r.replacements[2].placeholder, u'[' + r.replacements[0].key + q("|тв]"));
    // «Лена» shortens no full name in this text, so she must get a key of her own and come back as
    // written.
    EXPECT_NE(r.replacements[3].key, r.replacements[0].key);
    EXPECT_EQ(r.replacements[3].original, q("Лена"));
    // Restoring changes the mentions alone: the preposition «С» stays as it was, even though the
    // word after it is now a different one.
    EXPECT_EQ(anon.restore(r.text),
        q("Истец Смирнов Александр Петрович пояснил, что Смирнов Александр Петрович платил вовремя. С Смирновым "
          "Александром Петровичем ответчик знаком давно. Свидетель Лена подтвердила."));
    // Two persons it may stand for: no guessing, a person of its own.
    const AnonResult two = anon.analyze(q("Смирнов Александр Петрович и Попова Александра Ивановна. Саша пришёл."),
        { .save = false });
    // Again fatal before indexing: two full names and «Саша», which fits both Александр and
    // Александра.
    ASSERT_EQ(two.replacements.size(), 3u) << two.text.toStdString();
    // The short name must share a key with neither candidate; joining it to the first or the
    // nearest one would fail one of these two checks.
    EXPECT_NE(two.replacements[2].key, two.replacements[0].key);
    EXPECT_NE(two.replacements[2].key, two.replacements[1].key);
}

