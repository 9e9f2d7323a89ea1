// Persons the dictionary's name marks alone do not give away: a surname it
// lacks or knows as a common word in the surname slot, the later forms of a
// surname once its person is known, a given name it does not mark between a
// surname and a patronymic, short and indeclinable surnames met alone, and a
// foreign person named after a citizenship with the Latin spelling in
// brackets. Each table runs the whole anonymizer with the offline recogniser;
// its negative rows are words that must stay in clear.
#include "anon/anonymizer.h"
#include "anon/names.h"
#include "anon_fixture.h"

#include <gtest/gtest.h>
#include <vector>

using namespace verdolina;
using namespace verdolina::anon;
using verdolina::testing::q;

namespace {

struct Row {
    const char* text;
    std::vector<const char*> masked; // each occurrence hidden whole by one replacement
    std::vector<const char*> clear; // each left as written
};

// The replacement that covers [s, e) whole (one placeholder), or null.
const Replacement* covering(const AnonResult& r, qsizetype s, qsizetype e)
{
    for (const Replacement& rep : r.replacements)
        if (rep.start <= s && e <= rep.end)
            return &rep;
    return nullptr;
}

void check(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        const QString text = q(row.text);
        AnonStore store(1);
        Anonymizer anon(store);
        const AnonResult r = anon.analyze(text, { .save = false });
        // Every occurrence, as written.
        for (const char* m : row.masked) {
            const QString value = q(m);
            ASSERT_TRUE(text.contains(value)) << m;
            for (qsizetype at = text.indexOf(value); at >= 0; at = text.indexOf(value, at + 1))
                EXPECT_NE(covering(r, at, at + value.size()), nullptr) << m << "\n  " << r.text.toStdString();
        }
        for (const char* c : row.clear)
            EXPECT_TRUE(r.text.contains(q(c))) << c << "\n  " << r.text.toStdString();
    }
}

// The keys of the replacements whose originals are `values`, in order.
QStringList keys_of(const AnonResult& r, const std::vector<const char*>& values)
{
    QStringList out;
    for (const char* v : values) {
        QString key;
        for (const Replacement& rep : r.replacements)
            if (rep.original == q(v))
                key = rep.key;
        out << key;
    }
    return out;
}

// The text analysed, with every value of `same` filed under one key and
// each of `clear` left as written.
AnonResult expect_one_key(
    const char* text, const std::vector<const char*>& same, const std::vector<const char*>& clear = {})
{
    AnonStore store(1);
    Anonymizer anon(store);
    AnonResult r = anon.analyze(q(text), { .save = false });
    const QStringList keys = keys_of(r, same);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        EXPECT_FALSE(keys[i].isEmpty()) << same[static_cast<std::size_t>(i)] << "\n  " << r.text.toStdString();
        EXPECT_EQ(keys[i], keys[0]) << same[static_cast<std::size_t>(i)] << "\n  " << r.text.toStdString();
    }
    for (const char* w : clear)
        EXPECT_TRUE(r.text.contains(q(w))) << w << "\n  " << r.text.toStdString();
    return r;
}

} // namespace

// A capitalised word in the surname slot (beside a given name with a
// patronymic, before or after two initials) belongs to the person, in any
// case, whatever the dictionary reads in it; a common word at a sentence's
// start, a role, a title or a body does not.
TEST(PersonClasses, SurnameSlot)
{
    check({
        { "Ответчик Шелестов Корней Ильич не явился.", { "Шелестов Корней Ильич" }, { "Ответчик" } },
        { "Направить копию Крутоярову Ивану Петровичу.", { "Крутоярову Ивану Петровичу" }, {} },
        { "Договор подписан Шелестовым Корнеем Ильичом.", { "Шелестовым Корнеем Ильичом" }, {} },
        { "Свидетель Крутояров Е.В. пояснил, что видел всё.", { "Крутояров Е.В." }, { "Свидетель" } },
        { "Понятые Шелестов А.А. и Домов Б.Б. присутствовали.", { "Шелестов А.А.", "Домов Б.Б." }, { "Понятые" } },
        { "А.А. Шелестов пояснил суду.", { "А.А. Шелестов" }, {} },
        { "Корней Ильич Шелестов пояснил суду.\nШелестов А.А. возразил.", { "Корней Ильич Шелестов", "Шелестов А.А." },
            {} },
        { "Ответчик Мороз К.И. разместил сообщение.", { "Мороз К.И." }, { "Ответчик" } },
        { "ответчик Зубарев К.И. разместил в сети сообщение.", { "Зубарев К.И." }, {} },
        // Common words before initials and names keep their place.
        { "Заявление И.И. Иванова рассмотрено.", { "И.И. Иванова" }, { "Заявление" } },
        { "Приложение: Копия И.И. Иванова. Протокол А.А. Шелестова.", { "И.И. Иванова", "А.А. Шелестова" },
            { "Копия", "Протокол" } },
        { "Магазин Ивана Петровича закрыт.", { "Ивана Петровича" }, { "Магазин" } },
        // A title before initials and a surname is no surname.
        { "Выступил Профессор А.А. Шелестов. Командир Б.Б. Крутояров отдал приказ.",
            { "А.А. Шелестов", "Б.Б. Крутояров" }, { "Профессор", "Командир" } },
        { "Суд в составе судьи Мельникова А.В. рассмотрел дело.", { "Мельникова А.В." }, { "Суд " } },
        { "Истец Ответчик Суд пришли. В марте Москва и Лада Веста.", {},
            { "Истец Ответчик Суд", "марте", "Москва", "Лада Веста" } },
        // A make that is a woman's given name too, before her surname; before a model it stays the car.
        { "Истица Лада Грачёва пришла. Доверенность выдана Ладе Грачёвой; со слов Лады Грачёвой, "
          "автомобиль Лада Калина и Лада Гранта проданы.",
            { "Лада Грачёва", "Ладе Грачёвой", "Лады Грачёвой" }, { "Лада Калина", "Лада Гранта" } },
    });
}

// A surname, a given name and a patronymic that stand together are one
// person, whatever the dictionary knows of the middle word; so is a final
// initial after a given name and a patronymic.
TEST(PersonClasses, GivenNameBetweenMaskedParts)
{
    check({
        { "Истица Гвоздецкая Мирра Львовна пояснила.", { "Гвоздецкая Мирра Львовна" }, { "Истица" } },
        { "Дочь Карпенко Всемилу Игоревну привела в суд.", { "Карпенко Всемилу Игоревну" }, {} },
        { "Сын Ткачук Ярополк Игоревич явился.", { "Ткачук Ярополк Игоревич" }, {} },
        { "Истица Валентина Петровна С. пояснила.", { "Валентина Петровна С." }, { "Истица" } },
        { "Подсудимый Олег Игоревич Д. вину признал.", { "Олег Игоревич Д." }, { "Подсудимый" } },
        // After a Turkic patronymic too, as a bank shortens a payee; the
        // capitalised word after the initial goes on the sentence.
        { "Перечислено получателю Айтен Вугар кызы Р. (по выписке банка).", { "Айтен Вугар кызы Р." },
            { "по выписке" } },
        { "Получатель значится как Нармин Фуад кызы Т. Студенту Рзаеву О.В. выплату начислить.",
            { "Нармин Фуад кызы Т.", "Рзаеву О.В." }, { "Студенту" } },
        { "Плательщик указан как Вера Ивановна С. Далее сумма возвращена.", { "Вера Ивановна С." },
            { "Далее сумма" } },
        { "Выдано Алиевой Нармин Фуад кызы. Р. Т. Гасанову вручено.", { "Алиевой Нармин Фуад кызы", "Р. Т. Гасанову" },
            { "вручено" } },
        // In capitals, a given name the dictionary lacks between a surname
        // and a patronymic in capitals, in any case, at a line's start too.
        { "Консульство подтверждает, что\nРАХИМОВ ФАРРУХ САИДМУРОДОВИЧ, 12 июня 1996 года рождения, является",
            { "РАХИМОВ ФАРРУХ САИДМУРОДОВИЧ" }, { "рождения, является" } },
        { "Справка дана РАХИМОВУ ФАРРУХУ САИДМУРОДОВИЧУ в том, что он", { "РАХИМОВУ ФАРРУХУ САИДМУРОДОВИЧУ" },
            { "Справка дана", "в том, что он" } },
        { "Явилась НАЗАРОВА ГУЛНОРА ИСМОИЛОВНА, паспорт", { "НАЗАРОВА ГУЛНОРА ИСМОИЛОВНА" }, { "Явилась", "паспорт" } },
        // A given name the dictionary knows only as a common noun, beside a
        // surname it lacks, in capitals too and wrapped before the patronymic.
        { "Мать: Юсифова Лиана Арменовна, дочь Сафарли Лиана Тофиковна (02.05.2010)",
            { "Юсифова Лиана Арменовна", "Сафарли Лиана Тофиковна", "02.05.2010" }, { "Мать:", "дочь" } },
        { "Гарантирует трудоустройство КИПИАНИ ЛИАНЫ ГАГИКОВНЫ, а Она: ШАРИПОВА ДИЛНОЗА\nРУСТАМОВНА, дата рождения",
            { "КИПИАНИ ЛИАНЫ ГАГИКОВНЫ", "ШАРИПОВА ДИЛНОЗА\nРУСТАМОВНА" }, { "Гарантирует трудоустройство", "дата рождения" } },
        { "Сказала Лиана Петровна, что ДОГОВОР ДАРЕНИЯ\nИВАНОВИЧ подписал.", {}, { "Сказала", "ДОГОВОР ДАРЕНИЯ" } },
        // A given name the dictionary lacks or knows as a common noun, before
        // a patronymic and a surname, or a patronymic alone, is the name's.
        { "Свидетель Велислава Мироновна Гарькина пояснила суду.", { "Велислава Мироновна Гарькина" },
            { "Свидетель", "пояснила суду" } },
        { "Пассажир: Вида Степановна Мицкене, паспорт LT 40217733.", { "Вида Степановна Мицкене", "LT 40217733" },
            { "Пассажир:", "паспорт" } },
        { "Как пояснила Вида Степановна, ключи она не брала.", { "Вида Степановна" }, { "Как пояснила", "ключи" } },
        { "Милана Ильинична пояснила. Прошу допросить Милану Олеговну в качестве свидетеля.",
            { "Милана Ильинична", "Милану Олеговну" }, { "пояснила", "Прошу допросить", "в качестве свидетеля" } },
        // One the dictionary knows only as an abbreviation, written with its
        // capital alone; the abbreviation in capitals stays.
        { "Нато Георгиевна пояснила. Вступление в НАТО Грузии обсуждалось.", { "Нато Георгиевна" },
            { "пояснила", "в НАТО Грузии" } },
        // A surname of a patronymic's shape before the given name keeps the
        // word before it in clear.
        { "Справка выдана Фомичу Ярославу Олеговичу в том, что он работает. Документы Фомича Ярослава Олеговича "
          "приняты.",
            { "Фомичу Ярославу Олеговичу", "Фомича Ярослава Олеговича" }, { "Справка выдана", "Документы" } },
        // A word that opens a sentence before a patronymic is not a name.
        { "Тогда Ильич сказал, что уйдёт.", {}, { "Тогда" } },
        { "ООО НПП ИТЦ КАЛИНИНСКИЙ выдал справку.", {}, { "выдал справку" } },
    });
    // The middle word is the given name of the one reading.
    const auto rs = parse_person(q("Гвоздецкую Мирру Львовну"));
    ASSERT_FALSE(rs.empty());
    EXPECT_EQ(rs[0].name.value_or(QString()), q("Мирра"));
    EXPECT_EQ(rs[0].patronymic.value_or(QString()), q("Львовна"));
    EXPECT_EQ(rs[0].surname.value_or(QString()), q("Гвоздецкая"));
}

// A surname's nominative by its own endings, for a word the dictionary
// lacks or knows as a common one.
TEST(PersonClasses, SurnameNominativeByShape)
{
    const struct {
        const char *word, *gender, *kase, *nominative;
    } cases[] = {
        { "Шелестову", "masc", "datv", "Шелестов" },
        { "Шелестовым", "masc", "ablt", "Шелестов" },
        { "Шелестовой", "femn", "gent", "Шелестова" },
        { "Шелестову", "femn", "accs", "Шелестова" },
        { "Гвоздецкого", "masc", "gent", "Гвоздецкий" },
        { "Гвоздецкую", "femn", "accs", "Гвоздецкая" },
        { "ТКАЧУКОМ", "masc", "ablt", "ТКАЧУК" },
        { "Кикнадзе", "femn", "datv", "Кикнадзе" },
        { "Долгих", "masc", "gent", "Долгих" },
        { "Чернобровина", "femn", "nomn", "Чернобровина" },
        // No form of that case and gender: nothing.
        { "Шелестову", "masc", "gent", "" },
        { "Договор", "masc", "datv", "" },
        { "Ким", "masc", "datv", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(surname_nominative_by_shape(q(c.word), q(c.gender), q(c.kase)), q(c.nominative))
            << c.word << " " << c.gender << " " << c.kase;
    EXPECT_TRUE(has_patronymic_shape(q("Бахтиёровичу")));
    EXPECT_TRUE(has_patronymic_shape(q("Сережаевной")));
    EXPECT_FALSE(has_patronymic_shape(q("Кравчич")));
    // The shape's letters in capitals too, its pair at each place from the end.
    const struct {
        const char* word;
        bool patronymic;
    } shapes[] = {
        { "ИЛЬИЧ", true },
        { "ИЛЬИЧОМ", true },
        { "ТИХОНОВНОЙ", true },
        { "Саввичне", true },
        { "Тихонова", false },
        { "Петрова", false },
    };
    for (const auto& c : shapes)
        EXPECT_EQ(has_patronymic_shape(q(c.word)), c.patronymic) << c.word;
    // A citizenship's word in any letter case, the state's name after it.
    for (const char* word : { "Гражданину", "ГРАЖДАНКОЙ", "подданного", "Уроженец", "УРОЖЕНКИ" })
        EXPECT_TRUE(is_citizenship_word(q(word))) << word;
    for (const char* word : { "Гражданское", "Пограничник", "Уполномочен", "подданство" })
        EXPECT_FALSE(is_citizenship_word(q(word))) << word;
}

// Once a person is known, every later form of the surname (alone, with
// initials, in another case) is the same person under the same key.
TEST(PersonClasses, EveryFormOfAKnownSurname)
{
    const struct {
        const char* text;
        std::vector<const char*> same;
    } cases[] = {
        { "Договор подписан Шелестовым Корнеем Ильичом. Позднее Шелестов К.И. отказался платить. "
          "Шелестова вызвали в суд. Копию направить Шелестову.",
            { "Шелестовым Корнеем Ильичом", "Шелестов К.И.", "Шелестова", "Шелестову" } },
        { "Подписано Гвоздецкой Миррой Львовной. Позднее Гвоздецкая отказалась. Письмо направлено Гвоздецкой М.Л.",
            { "Гвоздецкой Миррой Львовной", "Гвоздецкая", "Гвоздецкой М.Л." } },
        { "Взыскать с Шпаковского Тихона Львовича долг. Шпаковский иск не признал. Передать Шпаковскому.",
            { "Шпаковского Тихона Львовича", "Шпаковский", "Шпаковскому" } },
    };
    for (const auto& c : cases)
        expect_one_key(c.text, c.same);
}

// Indeclinable, short and foreign surnames: masked in a person pattern and
// alone where the same surname belongs to a person masked in the text.
TEST(PersonClasses, IndeclinableAndShortSurnames)
{
    check({
        { "Истица Бойко Мария Олеговна. Бойко пояснила, что деньги не получала.", { "Бойко" }, {} },
        { "Ответчик Прокудин-Горский Ян Петрович не явился. Прокудину-Горскому вручена повестка.",
            { "Прокудин-Горский Ян Петрович", "Прокудину-Горскому" }, {} },
        // A double surname with a dash set between blanks, either part found
        // first; two persons apart round a dash, a role or a place after one
        // stay apart.
        { "Взыскать с Гамильтона – Монтгомери 5000 рублей. Истец Бонч — Бруевич Ян Ильич пояснил.",
            { "Гамильтона – Монтгомери", "Бонч — Бруевич Ян Ильич" }, { "Взыскать с", "5000 рублей", "Истец", "пояснил" } },
        { "Свидетели: Петров Иван — Сидорова Анна. Подпись: Ларионов — Председатель. Ракитин — Москва.",
            { "Петров Иван", "Сидорова Анна", "Ларионов", "Ракитин" }, { "] — [", "— Председатель", "— Москва" } },
        // A common noun as the second part in the first's oblique case (in
        // its nominative after a woman's), and in the nominative after a role
        // or before a verb of telling; a body's word before another verb stays.
        { "Свидетель Лебедев — Кумач пояснил, что Ларионова — Бондарь показала. Орлов — Суд отклонил.",
            { "Лебедев — Кумач", "Ларионова — Бондарь", "Орлов" }, { "Свидетель", " пояснил", "— Суд отклонил" } },
        { "Взыскать с гражданки Лебедевой — Кумач долг. Иск Лебедевым — Кумачом подан; истец Лебедев — Кумач, ответчик.",
            { "Лебедевой — Кумач", "Лебедевым — Кумачом", "Лебедев — Кумач" }, { "с гражданки", " долг", " подан", "истец " } },
        // A full name before a dash and an address is whole: the address's
        // first word is no part of a double surname.
        { "Направить копии: Волков Егор Сергеевич – Конаковский район, с. Ивановское, ул. Зелёная, д. 14.",
            { "Волков Егор Сергеевич" }, { "Направить копии: [", "] – [" } },
        { "Направить копии: Ершов А.Д. – Смоленская область, г. Вязьма, ул. Мира, д. 3.",
            { "Ершов А.Д." }, { "Направить копии: [", "] – [" } },
        { "Истец Римский–Сибиряк пояснил. Взыскать с Грум–Корсаковой долг. Маршрут Москва–Петушки.",
            { "Римский–Сибиряк", "Грум–Корсаковой" }, { "Истец", "пояснил", "Взыскать с", "Москва–Петушки" } },
        { "Взыскать с Гамильтона –\nМонтгомери долг.\nПрисутствовали:\n— Ракитин И.И.\n— Сомов П.П.",
            { "Гамильтона –\nМонтгомери", "Ракитин И.И.", "Сомов П.П." }, { "долг", "]\n— [" } },
        { "Свидетель Долгих Анна Сергеевна пояснила. Долгих сказала, что не видела.", { "Долгих" }, { "Свидетель" } },
        { "Ответчик Кравец Иван Петрович не явился. «Кравец обещал вернуть деньги», — пояснил истец.",
            { "Кравец Иван Петрович", "Кравец" }, {} },
        { "Врач Живаго Юрий Андреевич. Живаго осмотрел больного.", { "Живаго Юрий Андреевич", "Живаго" }, {} },
        { "Ответчик Пак Сергей Ильич. Пак пояснил суду, что долг вернул. Паку вручено.",
            { "Пак Сергей Ильич", "Пак", "Паку" }, {} },
        { "Истец Ли Виктор Андреевич. «Ли обещал», — сказал свидетель. Было ли это?", { "Ли Виктор Андреевич", "Ли" },
            { "Было ли это" } },
        // «Ни» of a Korean name, and the particle it also spells at a
        // sentence's start beside that person.
        { "Судья Ни Олег Тимурович, секретарь Тян Инна Сергеевна. Ни удалил игрока. Ни один зритель не пострадал. Ни Лобов, "
          "ни Жуков не явились.",
            { "Ни Олег Тимурович", "Тян Инна Сергеевна", "Лобов", "Жуков" }, { "] удалил", "Ни один зритель", "Ни [ФИО" } },
        // Surnames of Russia's Koreans alone after a role, declined for a man.
        { "Осмотр провёл врач Когай. Свидетельница Хегай пояснила. Ответчику Лигаю направлена копия.",
            { "Когай", "Хегай", "Лигаю" }, { "Осмотр провёл врач", "Свидетельница", "направлена копия" } },
        // Those and an adjective's surname alone beside a verb or after a
        // preposition a person follows; a pronoun's plural and an adjective
        // before its noun stay in clear.
        { "Удар нанёс Хегай, затем Тигай ушёл. Иск к Кривых удовлетворить, деньги передала Толстых.",
            { "Хегай", "Тигай", "Кривых", "Толстых" },
            { "Удар нанёс", "затем", "ушёл", "Иск к", "удовлетворить", "деньги передала" } },
        { "Нанёс Шегаю два удара. Со слов Рыжих, ключей нет. Иск к\nСедых удовлетворить.", { "Шегаю", "Рыжих", "Седых" },
            { "Нанёс", "два удара", "Со слов", "Иск к\n", "удовлетворить" } },
        { "Затем Других отпустили. Составил Особых отметок нет. Затем Обоих увезли. Напишите Нам письмо.", {},
            { "Затем Других отпустили", "Составил Особых отметок нет", "Затем Обоих увезли", "Напишите Нам письмо" } },
        { "Свидетель Кикнадзе Нино Отаровна пояснила. Кикнадзе подтвердила факт.",
            { "Кикнадзе Нино Отаровна", "Кикнадзе" }, {} },
        { "Свидетель Арутюнян Гоар Сережаевна пояснила. Арутюнян подтвердила.",
            { "Арутюнян Гоар Сережаевна", "Арутюнян" }, {} },
        // A double surname whose second part opens with a foreign particle.
        { "4. Осокина-Дель Валье Ана Мартиновна, соседка. Повестку Осокиной-Дель Валье А.М. направить.",
            { "Осокина-Дель Валье Ана Мартиновна", "Осокиной-Дель Валье А.М." }, { "соседка", "направить" } },
        { "Свидетель Петрова-Де Са Жанна Олеговна пояснила.", { "Петрова-Де Са Жанна Олеговна" }, { "Свидетель" } },
    });
}

// A name after a citizenship and the state's name, in Cyrillic, and its Latin
// spelling in brackets; the state and a citizenship without a name stay.
TEST(PersonClasses, ForeignPersonsAfterACitizenship)
{
    check({
        { "гражданка Эстонской Республики Кайя Тамм (Kaja Tamm) дала пояснения.", { "Кайя Тамм", "Kaja Tamm" },
            { "гражданка Эстонской Республики" } },
        { "гражданин Республики Узбекистан Рахимов Жасур Бахтиёрович (Rakhimov Jasur Bakhtiyorovich) прибыл.",
            { "Рахимов Жасур Бахтиёрович", "Rakhimov Jasur Bakhtiyorovich" }, { "Республики Узбекистан" } },
        { "Вручить гражданке Германии Анне Мюллер (Anna Mueller) повестку.", { "Анне Мюллер", "Anna Mueller" },
            { "Германии" } },
        { "гражданин Китайской Народной Республики Ван Лэй (WANG LEI) пояснил.", { "Ван Лэй", "WANG LEI" },
            { "Китайской Народной Республики" } },
        { "гражданин РФ Петров И.И. пояснил.", { "Петров И.И." }, { "РФ" } },
        // Latin words alone after the citizen's word, unknown to the marks.
        { "личность иностранного гражданина Zhang Wei и гражданки Jean-Pierre Dupont установлена",
            { "Zhang Wei", "Jean-Pierre Dupont" }, { "иностранного гражданина", "установлена" } },
        { "автомобиль гражданина Toyota Camry; счёт гражданина Deutsche Bank AG", {},
            { "Toyota Camry", "Deutsche Bank AG" } },
        { "Гражданин Российской Федерации обязан платить налоги. Гражданка Украины проживает (с 2020 года).", {},
            { "Российской Федерации", "Украины", "(с 2020 года)" } },
    });
}

// Names of no patronymic a dictionary's marks miss: every word of a name
// spelt again in Latin letters in brackets, a common word among them; a
// surname and a given name the dictionary lacks filling a table's cell; a
// given name it lacks alone after a word of kinship, a homely form of a
// given name and its vocative. Things after kinship words and the cells
// beside stay in clear.
TEST(PersonClasses, NamesWithoutAPatronymic)
{
    check({
        { "Я, Хамидзай Ахмад Шах (HAMIDZAI AHMAD SHAH), 04.02.1987 года рождения, прошу",
            { "Хамидзай Ахмад Шах", "HAMIDZAI AHMAD SHAH" }, { "года рождения, прошу" } },
        { "Я, Ахмад Шах (Ahmad Shah), прошу продлить.", { "Ахмад Шах", "Ahmad Shah" }, { "прошу продлить" } },
        // A car's make and model in brackets after its owner is the car.
        { "Переписка «Зимин Олег (Toyota Corolla)», Лосева Инна (Škoda Rapid) и Лосев Егор (Egor Losev).",
            { "Зимин Олег", "Лосева Инна", "Лосев Егор", "Egor Losev" }, { "Toyota Corolla", "Škoda Rapid" } },
        { "| № | Фамилия, имя | Родство |\n| 1 | Хамидзай Марьям | жена |\n| 2 | Хамидзай Омид | сын |\n"
          "| 3 | Хамидзай Сара | дочь |",
            { "Хамидзай Марьям", "Хамидзай Омид", "Хамидзай Сара" }, { "| сын |", "| дочь |", "Родство" } },
        { "За сыном Омидом и дочерью Сарой закреплены места. Брату Фариду и сестре Зарине помогает.",
            { "Омидом", "Сарой", "Фариду", "Зарине" }, { "закреплены места", "помогает" } },
        // A woman's name the dictionary knows only as a common word, after a
        // word of kinship or a letter's greeting in the nominative; after a
        // greeting in another case it is the word.
        { "Здравствуй, Мира! Сестра Рута живёт у нас, с дочерью Миланой. Дорогая Лиана, пиши.",
            { "Мира", "Рута", "Миланой", "Лиана" }, { "Здравствуй, ", "живёт у нас", "Дорогая ", "пиши" } },
        { "Здравствуй, Мире мир! Привет, Миру мир. Обращение к Миру.", {}, { "Мире мир", "Миру мир", "к Миру" } },
        // Beside a verb alone too.
        { "Передай Мире, что Олег приедет. Затем Рута ушла домой.", { "Мире", "Олег", "Рута" },
            { "Передай ", ", что ", " приедет. Затем ", " ушла домой." } },
        { "Привет от Олега и Миры, от Павла и Миланы. Во имя Отца и Мира.", { "Олега", "Миры", "Павла", "Миланы" },
            { "Привет от ", " и ", "Во имя Отца и Мира" } },
        // Opening a sentence, before a verb of her telling; a word before
        // another verb, or a thing's before that one, stays.
        { "Милана пояснила, что деньги не брала. Роза показала, что видела драку. Вера сообщила суду адрес.",
            { "Милана", "Роза", "Вера" }, { " пояснила, что деньги", " показала, что видела", " сообщила суду" } },
        { "Надежда умирает последней. Экспертиза показала, что следов нет. Суд указал, что иск подан.", {},
            { "Надежда умирает", "Экспертиза показала", "Суд указал" } },
        { "Роза и Павел проживают вместе. Злата и Олег уехали. Вера и надежда помогают.",
            { "Роза", "Павел", "Злата", "Олег" }, { " и ", " проживают вместе", "Вера и надежда" } },
        // A woman's name that ends in a consonant, which the guesser reads as
        // a place too; a real place after a word of kinship stays in clear.
        { "Вдовец зовёт супругу Гульнисам, к дочери Шахрибон приходил сын Ташкента не видавший.",
            { "Гульнисам", "Шахрибон" }, { "Ташкента" } },
        // A district's or a region's adjective in the next column is no
        // name part; the adjective before its unit stays.
        { "3  ВК-1042   Мухаметова Лейсан            Арский р-н, д. Ташкичу\n"
          "4  ВК-1049   Баранов Святослав            Оренбургская обл., с. Ивушка\n"
          "5  ВК-1050   Шарипова Айгуль              Пермский край, п. Сосны",
            { "Мухаметова Лейсан", "Баранов Святослав", "Шарипова Айгуль" },
            { "Арский р-н", "Оренбургская обл.", "Пермский край" } },
        // A surname and a given name the dictionary both lacks, one of a
        // surname's shape, in either order, after a role word too.
        { "Гражданин Далер Нурмахмадов прибыл в 2022 году. Свидетель Сайфуллоев Бехруз и Зухро Рахматуллоева пояснили.",
            { "Далер Нурмахмадов", "Сайфуллоев Бехруз", "Зухро Рахматуллоева" },
            { "Гражданин ", " прибыл в 2022 году. Свидетель ", " и ", " пояснили." } },
        // A given name the dictionary lacks, listed with one it knows; a place so listed stays.
        { "Уборку провели клинеры Мадина и Гулрух, затем Зулайхо, Марина и Лев. Отправили в Тулузу и Москву.",
            { "Мадина", "Гулрух", "Зулайхо", "Марина", "Лев" }, { "клинеры", "затем", "Тулузу", "Москву" } },
        { "Сайёра и Антон пришли в 9:00.", { "Сайёра", "Антон" }, { "пришли" } },
        // A homely form of a given name inside a sentence, whatever the
        // dictionary reads in it; a place, a shop in quotes and a word
        // opening a sentence stay.
        { "Скажи, что Петька заберёт ключи, а если Катюха опять опоздает, пусть Толян звонит.",
            { "Петька", "Катюха", "Толян" }, { "Скажи, что", "заберёт ключи", "опять опоздает" } },
        { "Галка улетела с крыши. Зашли в «Пятёрочку», затем в Сосновку и Ивановку.", {},
            { "Галка улетела", "«Пятёрочку»", "Сосновку", "Ивановку" } },
        // A fond form in any case, opening a sentence too; a common word so made stays.
        { "Артёмчик заболел, у Артёмчика насморк. Передайте Настеньке и Танечке, что занятие в 16:00.",
            { "Артёмчик", "Артёмчика", "Настеньке", "Танечке" }, { "заболел", "насморк", "Передайте" } },
        { "Леночка заболела, Ванюшку увезли. Передайте Катюшке, что Галочка стоит.", { "Леночка", "Ванюшку", "Катюшке" },
            { "заболела", "увезли", "Передайте" } },
        { "Бабушка купила Игрушку. Дедушке дали Полочку, Строчку и Ласточку.", {},
            { "Бабушка", "Игрушку", "Дедушке", "Полочку", "Строчку", "Ласточку" } },
        { "Мальчик взял Ключик и Пончика. Лётчику и Птенчику дали по Свечке и Коробочке.", {},
            { "Мальчик", "Ключик", "Пончика", "Лётчику", "Птенчику", "Свечке", "Коробочке" } },
        // A given name's vocative before a comma and a bidding, a common
        // word's reading beside it; the word before another comma stays.
        { "Свет, перезвони вечером. Люд, позвони юристу.", { "Свет", "Люд" }, { "перезвони", "позвони" } },
        { "Свет, звук и декорации готовы. Лен, хлопок и шерсть сданы на склад.", {}, { "Свет, звук", "Лен, хлопок" } },
        // Neighbours.
        { "Передал сыну Ноутбук и жене Тойоту. С братом Москвичом ездил. Шах и мат (Check and mate).", {},
            { "Ноутбук", "Тойоту", "Москвичом", "Шах и мат" } },
        // A car's model alone; a woman of that given name by her surname.
        { "Здравствуйте! Октавия по объявлению ещё продаётся? Продаю Альмеру, Камри уже продал.", {},
            { "Октавия", "Альмеру", "Камри" } },
        { "Продаю Авенсис, звоните. Инсигния уже продана, Фабию отдал сыну.", {}, { "Авенсис", "Инсигния", "Фабию" } },
        { "Свидетель Октавия Гаврилова пояснила, что", { "Октавия Гаврилова" }, {} },
    });
}

// A telegram's capitals with no stops: a surname by its ending and two
// initials without dots. A district's letters, a street's name before its
// house and the same words in a text with its stops stay in clear.
TEST(PersonClasses, TelegramsInitialsWithoutDots)
{
    check({
        { "ПОДПИСЬ ЗАВЕРЕНА НОТАРИУСОМ КАРИМОВОЙ Д Ш ТЧК ВСТРЕЧАЙТЕ ЗПТ САФИН Р Р", { "КАРИМОВОЙ Д Ш", "САФИН Р Р" },
            { "ТЧК ВСТРЕЧАЙТЕ" } },
        { "ВЫЕЗЖАЮ ТЧК СИАБСКИЙ Р-Н ОСТАВИЛ ТЧК ДОМ НА ЧЕРНЫШЕВСКОГО 8 ПРОДАН", {},
            { "СИАБСКИЙ Р-Н", "ЧЕРНЫШЕВСКОГО 8" } },
    });
    check({ { "В КОМНАТЕ ИВАНОВ В А СКАЗАЛ", {}, { "ИВАНОВ В А" } } });
}

// Latin spellings without brackets: a Latin surname with initials or a given
// name at a signature or after a slash, a Latin name before its Cyrillic
// spelling in brackets, and Latin letters beyond ASCII. A Latin spelling of
// a person masked in the text is that person.
TEST(PersonClasses, LatinSpellings)
{
    check({
        { "Свидетель ______ Гусейнов / Guseinov R.", { "Guseinov R." }, { "Свидетель" } },
        { "Подпись: ______ Abdulloev S.", { "Abdulloev S." }, { "Подпись" } },
        { "Свидетель Гусейнов Рустам Алиевич.\nПодпись: Гусейнов / Guseinov R.", { "Guseinov R." }, {} },
        { "Получено от Ozola Marta (Озола Марта) по договору.", { "Ozola Marta", "Озола Марта" }, { "Получено" } },
        { "Получено от Озола Марта (Ozola Marta). Подпись: ______ ABDULLOEV S.R. / Guseinov Rustam",
            { "Ozola Marta", "Озола Марта", "ABDULLOEV S.R.", "Guseinov Rustam" }, {} },
        { "Переводчик Bērziņa Ilze, свидетель Jankauskaitė Rūta.", { "Bērziņa Ilze", "Jankauskaitė Rūta" }, {} },
        { "Заявитель Müller Hans, представитель Yılmaz Mehmet.", { "Müller Hans", "Yılmaz Mehmet" }, {} },
        // Latin initials before a Latin surname of its shape; a letter of an
        // annex before a word stays.
        { "Свидетель R. Guseinov пояснил, переводчик T.J. Abdulloeva.", { "R. Guseinov", "T.J. Abdulloeva" },
            { "Свидетель", "пояснил", "переводчик" } },
        { "Свидетель R. Kazlauskiene пояснила, договор подписан J.Berzins, пациентка Butkute E. и D.Vasiliauskas.",
            { "R. Kazlauskiene", "J.Berzins", "Butkute E.", "D.Vasiliauskas" }, { "Свидетель", "пояснила", "пациентка" } },
        { "Подписал S.L.Martynenko, переводчик I. Ozoliņa.", { "S.L.Martynenko", "I. Ozoliņa" }, { "Подписал" } },
        // In a list set by blanks, in brackets in the cell under the name;
        // a bracket standing at another column is none of it.
        { "3   Ван Дейк Хендрик          ул. Садовая, д. 4          +7 916 204-11-37\n"
          "    (VAN DIJK HENDRIK),       вид на жительство\n"
          "4   Беляев Олег Игоревич      ул. Садовая, д. 6\n"
          "                              (OOO ALFA STROY)",
            { "Ван Дейк Хендрик", "VAN DIJK HENDRIK" }, { "вид на жительство", "(OOO ALFA STROY)" } },
        { "Приложение A. Annex. Версия B. Draft.", {}, { "A. Annex", "B. Draft" } },
        // The surname of a person the text names, spelt in Latin letters
        // anywhere: a printout, a ticket. A given name alone in Latin letters
        // is a brand's as often.
        { "Водитель Хабибуллин Рустам Ильдарович и Юсупова Лада Олеговна.\nРаспечатка содержит фамилию «KHABIBULLIN», "
          "билет выписан на YUSUPOVA, автомобиль LADA Granta.",
            { "KHABIBULLIN", "YUSUPOVA" }, { "Распечатка содержит фамилию", "билет выписан на", "LADA Granta" } },
        // A given name the dictionary lacks, in the Latin letters of an
        // Uzbek passport («J» for «ж»), where the text names it in Cyrillic.
        { "Работник Рахимов Жахонгир Ильхомович.\nИмя: JAKHONGIR. Фамилия: RAKHIMOV.",
            { "Рахимов Жахонгир Ильхомович", "JAKHONGIR", "RAKHIMOV" }, {} },
        { "Работник Каримов Журабек Ильхомович, в анкете: JURABEK KARIMOV.", { "JURABEK", "KARIMOV" }, {} },
        { "Рейс JAKARTA — Москва, авиакомпания JAL.", {}, { "JAKARTA", "JAL" } },
        // The holder a card or a ticket is issued to, after «на имя», in
        // capitals too; a firm there is none.
        { "банковская карта 2202 0217 6522 5295 на имя FARRUKH RAKHIMOV и 8 500 рублей.", { "FARRUKH RAKHIMOV" },
            { "и 8 500 рублей" } },
        { "Билет оформлен на имя Aziza Karimova, рейс SU 1234; полис на имя DILNOZA YUSUPOVA.",
            { "Aziza Karimova", "DILNOZA YUSUPOVA" }, { "рейс SU 1234" } },
        { "Лицензия на имя MICROSOFT CORPORATION, адаптер USB HUB.", {}, { "MICROSOFT CORPORATION", "USB HUB" } },
        // After the words that say it is spelt in Latin letters, whatever the
        // marks know of it.
        { "Фамилия и имя латинскими буквами: DOLGIKH ULIANA\nДата рождения: нет", { "DOLGIKH ULIANA" },
            { "Фамилия и имя латинскими буквами:", "Дата рождения" } },
        { "(паспорт выдан в Анкаре, в латинской транскрипции KAYA BURAK), живёт у брата", { "KAYA BURAK" },
            { "в латинской транскрипции", "живёт у брата" } },
        { "адрес: Samarqand sh., 12-4, в латинской транскрипции\nYULDASHEV SARDOR), выслушав", { "YULDASHEV SARDOR" },
            { "в латинской транскрипции", "выслушав" } },
        { "Адрес латинскими буквами: N/A, иных сведений нет", {}, { "N/A", "иных сведений нет" } },
        // The words may close a form's bracket before its colon.
        { "Фамилия, имя (латиницей): DUPONT Claire Anne\nДата рождения: 02.03.2010", { "DUPONT Claire Anne" },
            { "Фамилия, имя (латиницей):", "Дата рождения" } },
        { "Улица (латиницей) Rue Lepic, дом 12", {}, { "Rue Lepic" } },
        // A family named after one of them in Latin letters: the others'
        // given names and second surnames go with the surname.
        { "Ученица Вебер Клара.\nРодители: Weber Peter и Weber-Morel Anna, тел. нет. Подпись: ______ Klara Weber",
            { "Weber Peter", "Weber-Morel Anna", "Klara Weber" }, { "Родители:", "Подпись:", "тел. нет" } },
        { "Ученица Вебер Клара. Кафе Weber Paris на углу, сайт Weber-Haus.", {}, { "Paris на углу", "Haus" } },
        // As a foreign passport spells them: «ия» as «IIA», «й» before a
        // consonant as «y», the second part of a double surname the text
        // names, a common noun's surname in capitals, a short surname before
        // its given name; not that short one alone, nor the noun's word
        // written as a brand's.
        { "Ученики Зуева Мария Олеговна, Ким Олег Петрович, Сорока Дарья Ивановна, Алиева Лейла Руслановна и "
          "Соколова-Лис Ева Павловна.\nЛатиницей: ZUEVA MARIIA, KIM OLEG, SOROKA DARIA, ALIEVA Leyla, SOKOLOVA-LIS.\n"
          "Код KIM в ведомости, сайт Soroka Media.",
            { "ZUEVA MARIIA", "KIM OLEG", "SOROKA DARIA", "ALIEVA Leyla", "SOKOLOVA-LIS" },
            { "Латиницей:", "Код KIM в ведомости", "Soroka Media" } },
        { "в латинской транскрипции\n\nSTATUS ACTIVE", {}, { "STATUS ACTIVE" } },
        // Latin words that are no name keep their place.
        { "Подпись: ______ P.S. Договор на Microsoft Office.", {}, { "P.S.", "Microsoft Office" } },
        { "Подано через сайт Gosuslugi (Госуслуги) и Müller GmbH. Рейс Moskva (Москва).", {},
            { "Gosuslugi", "Госуслуги", "GmbH", "Moskva", "Москва" } },
        { "Представитель Société Générale Bank и Заявитель Apple Inc.", {}, { "Société Générale Bank", "Apple Inc." } },
        { "Водитель Меркурьев Олег Ильич. Тахограф MERCURY, файл merkurev_2024.pdf", { "Меркурьев Олег Ильич" },
            { "MERCURY", "merkurev_2024.pdf" } },
    });
    // The Latin spelling files under the person of its Cyrillic reading.
    AnonStore store(1);
    Anonymizer anon(store);
    const AnonResult r = anon.analyze(
        q("Свидетель Гусейнов Рустам Алиевич.\nПодпись: ______ Гусейнов / Guseinov R."), { .save = false });
    const QStringList keys = keys_of(r, { "Гусейнов Рустам Алиевич", "Guseinov R." });
    EXPECT_FALSE(keys[0].isEmpty()) << r.text.toStdString();
    EXPECT_EQ(keys[1], keys[0]) << r.text.toStdString();
    // Letters with diacritics fold to the passport spelling.
    EXPECT_EQ(latin_folded(q("Bērziņa")), q("berzina"));
    EXPECT_EQ(latin_folded(q("Yılmaz")), q("yilmaz"));
    EXPECT_EQ(latin_folded(q("Šulc")), q("shulc"));
    EXPECT_EQ(latin_folded(q("Müller")), q("myuller"));
    EXPECT_EQ(latin_folded(q("Иванов")), QString());
    EXPECT_EQ(latin_folded(q("O'Neil")), QString());
}

// Latin initials before a Latin surname after an English title: the name is
// masked with its initials, the title stays in clear.
TEST(PersonClasses, SignatoriesAfterEnglishTitles)
{
    check({
        { "General Director S.L. Martynenko\nHead of HR T.I. Vedernikova\n", { "S.L. Martynenko", "T.I. Vedernikova" },
            { "General Director ", "Head of HR " } },
        // The Latin spelling of a surname the text gives in Cyrillic keeps its initials.
        { "Генеральный директор С.Л. Мартыненко.\nGeneral Director S.L. Martynenko", { "S.L. Martynenko" },
            { "General Director " } },
        { "CEO A.B. Smirnov signed it. Chief Accountant O.P. Ivanova and Manager K. Petrov agreed.",
            { "A.B. Smirnov", "O.P. Ivanova", "K. Petrov" }, { "CEO ", "Chief Accountant ", "Manager ", " agreed." } },
        { "Deputy Director T. I. Kuznetsova, Chief Financial Officer R.R. Garipov", { "T. I. Kuznetsova", "R.R. Garipov" },
            { "Deputy Director ", "Chief Financial Officer " } },
        { "Director General, HR Manager and CEO approved the Head of Sales report.", {},
            { "Director General, HR Manager and CEO approved the Head of Sales report." } },
    });
}

// A surname that is also a common word, with a given name alone: the given
// name and the recogniser make it a person, and the whole name goes; a
// common noun opening a sentence before a given name stays.
TEST(PersonClasses, SurnameAndGivenNameWithACommonWord)
{
    check({
        { "Лапин Тимур подписал договор.", { "Лапин Тимур" }, { " подписал договор." } },
        { "Истец Лапин Тимур и ответчик Лапина Оксана явились.", { "Лапин Тимур", "Лапина Оксана" },
            { "Истец ", " и ответчик ", " явились." } },
        { "В заседании Зайцев Роман пояснил, что долг возвращён.", { "Зайцев Роман" }, { "В заседании ", " пояснил" } },
        { "Договор Иван подписал 01.02.2023.", {}, { "Договор " } },
    });
}

// A surname of an adjective's shape the dictionary does not mark, beside a
// given name alone, in either order and in any case; after a role word even
// beside a given name that is a common word too. A saint's epithet and a
// place's adjective stay in clear, and so does an adjective at a sentence's
// start that agrees with the noun after it.
TEST(PersonClasses, AdjectiveSurnameBesideAGivenName)
{
    check({
        { "Свидетель Рыжая Анна пояснила, что Полевая Ольга ушла.", { "Рыжая Анна", "Полевая Ольга" },
            { "Свидетель ", " пояснила, что " } },
        { "Допросить Луговую Марию; со слов Боровой Ксении, Иван Крутой уехал.",
            { "Луговую Марию", "Боровой Ксении", "Иван Крутой" }, { "Допросить ", "; со слов " } },
        { "Потерпевшая Вера Лихая и свидетель Гладкая Любовь явились.", { "Вера Лихая", "Гладкая Любовь" },
            { "Потерпевшая ", " и свидетель ", " явились." } },
        { "Разъяснить Анне Лихой в судебном заседании её права.", { "Анне Лихой" }, { " в судебном заседании" } },
        { "Икона «Святая Анна» из храма Святой Анны; пункт пропуска Верхний Ларс.", {},
            { "Святая Анна", "Святой Анны", "Верхний Ларс" } },
        { "Белых пятен на одежде нет. Толстой папки при нём не было.", {}, { "Белых пятен", "Толстой папки" } },
        { "Белых пояснила, что Толстой ушёл.", { "Белых", "Толстой" }, { " пояснила, что " } },
    });
}

// Mentions that follow each other with nothing between them are each a
// whole person: the same name written twice (a signature and its
// transcript) is not read as its initials-first form across the two, and a
// title opens the next Latin name instead of closing the one before.
TEST(PersonClasses, MentionsSideBySide)
{
    check({
        { "Иванов И.И. Иванов И.И.", { "Иванов", "И.И." }, {} },
        { "Подпись: ПЕТРОВА А.С. ПЕТРОВА А.С. (расшифровка)", { "ПЕТРОВА", "А.С." }, { "(расшифровка)" } },
        { "Члены комиссии Сидоров П.П. Сидоров П.П. Кузнецова А.А.", { "Сидоров", "П.П.", "Кузнецова А.А." },
            { "Члены комиссии " } },
        { "Ms Jane Doe Mr John Smith attended.", { "Jane Doe", "John Smith" }, { "Ms ", " Mr ", " attended." } },
        { "Dr Anna Berg Prof Paul Klee Mrs Ann Lee", { "Anna Berg", "Paul Klee", "Ann Lee" }, { " Prof ", " Mrs " } },
        // Two parties' names in two columns: a patronymic closes the left
        // one's, the surname after the wide blanks opens the next.
        { "ПРОДАВЕЦ                          ПОКУПАТЕЛЬ\nЗарецкий Тимофей Аркадьевич        Колесникова Вера Сергеевна",
            { "Зарецкий Тимофей Аркадьевич", "Колесникова Вера Сергеевна" }, { "ПРОДАВЕЦ", "ПОКУПАТЕЛЬ" } },
        { "Зарецкий Тимофей Аркадьевич    Пономарёва Инна Олеговна", { "Зарецкий Тимофей Аркадьевич", "Пономарёва Инна Олеговна" },
            {} },
    });
}

// A register printed at a fixed width, its lines cut wherever the width
// fell: a name cut inside a word is read whole across the cut, and so is an
// address; the words around stay in clear.
TEST(PersonClasses, NamesCutAtARegistersFixedWidth)
{
    const char* reg = "РЕЕСТР ОБРАЩЕНИЙ ГРАЖДАН ЗА ПЕРИОД С 01.03.2025 ПО 07.0\n"
        "3.2025 (ВЫГРУЗКА). 1. ЗАЯВИТЕЛЬ: ПОНОМАРЕНКО ГАЛИНА СЕР\n"
        "ГЕЕВНА, 11.04.1961 Г.Р., АДРЕС: 450077, Г. УФА, УЛ. МЕН\n"
        "ДЕЛЕЕВА, Д. 12, КВ. 40. ПРЕДМЕТ: ЖАЛОБА НА ШУМ В ПОДЪЕЗ\n"
        "ДЕ. 2. ЗАЯВИТЕЛЬ: ХАБИРОВ ЭДУАРД ВАЛЕРЬЕВИЧ, 03.02.1979\n"
        "Г.Р., АДРЕС: 450022, Г. УФА, УЛ. ЗОРГЕ, Д. 5, КВ. 81. П\n"
        "РЕДМЕТ: ПРОТЕЧКА КРОВЛИ. 3. ЗАЯВИТЕЛЬ: ЛИСИЦЫНА ОЛЬГА Ф\n"
        "ЁДОРОВНА, 21.09.1985 Г.Р., АДРЕС: 450059, Г. УФА, УЛ. Р\n"
        "ЯЗАНСКАЯ, Д. 8, КВ. 3. ПРЕДМЕТ: ВЫВОЗ МУСОРА НЕ ПРОИЗВО\n"
        "ДИТСЯ ВТОРУЮ НЕДЕЛЮ ПОДРЯД.";
    check({
        { reg, { "ПОНОМАРЕНКО ГАЛИНА СЕР\nГЕЕВНА", "ХАБИРОВ ЭДУАРД ВАЛЕРЬЕВИЧ", "ЛИСИЦЫНА ОЛЬГА Ф\nЁДОРОВНА",
                   "450077, Г. УФА, УЛ. МЕН\nДЕЛЕЕВА, Д. 12, КВ. 40", "450059, Г. УФА, УЛ. Р\nЯЗАНСКАЯ, Д. 8, КВ. 3" },
            { "ПРЕДМЕТ: ЖАЛОБА НА ШУМ В ПОДЪЕЗ", "ЗАЯВИТЕЛЬ:", "ВЫВОЗ МУСОРА НЕ ПРОИЗВО" } },
    });
    // The width cut right before a comma or a dot, and a surname whose first
    // half is a word of its own («ЛИС»).
    const char* cut_before_marks = "РЕЕСТР ОБРАЩЕНИЙ ГРАЖДАН ЗА ПЕРИОД С 01.03.2025 ПО 07\n"
        ".03.2025 (ВЫГРУЗКА). 1. ЗАЯВИТЕЛЬ: ПОНОМАРЕНКО ГАЛИНА\n"
        "СЕРГЕЕВНА, 11.04.1961 Г.Р., АДРЕС: 450077, Г. УФА, УЛ\n"
        ". МЕНДЕЛЕЕВА, Д. 12, КВ. 40. ПРЕДМЕТ: ЖАЛОБА НА ШУМ В\n"
        "ПОДЪЕЗДЕ. 2. ЗАЯВИТЕЛЬ: ХАБИРОВ ЭДУАРД ВАЛЕРЬЕВИЧ, 03\n"
        ".02.1979 Г.Р., АДРЕС: 450022, Г. УФА, УЛ. ЗОРГЕ, Д. 5\n"
        ", КВ. 81. ПРЕДМЕТ: ПРОТЕЧКА КРОВЛИ. 3. ЗАЯВИТЕЛЬ: ЛИС\n"
        "ИЦЫНА ОЛЬГА ФЁДОРОВНА, 21.09.1985 Г.Р., АДРЕС: 450059\n"
        ", Г. УФА, УЛ. РЯЗАНСКАЯ, Д. 8, КВ. 3. ПРЕДМЕТ: ВЫВОЗ \n"
        "МУСОРА НЕ ПРОИЗВОДИТСЯ ВТОРУЮ НЕДЕЛЮ ПОДРЯД.";
    check({
        { cut_before_marks, { "450077, Г. УФА, УЛ\n. МЕНДЕЛЕЕВА, Д. 12, КВ. 40", "450022, Г. УФА, УЛ. ЗОРГЕ, Д. 5\n, КВ. 81",
                                "ЛИС\nИЦЫНА ОЛЬГА ФЁДОРОВНА", "03\n.02.1979" },
            { "ПРЕДМЕТ: ПРОТЕЧКА КРОВЛИ" } },
    });
    // A cut after a lone letter that is no word of one letter, and one
    // before a doubled consonant no word opens with; a word of one letter
    // at a line's end stays a word («А⏎ПОТОМ»).
    const char* cut_at_letters = "РЕЕСТР ОБРАЩЕНИЙ ЗА 03.25 (ВЫГРУЗКА А). 1. ЗАЯВИТЕЛЬ: КИМ ОЛЕГ Е\n"
        "ВГЕНЬЕВИЧ, 11.04.61 Г.Р., АДРЕС: 450077, Г. УФА, УЛ. МИРА, Д. 12\n"
        ", КВ. 40. ПРЕДМЕТ: ЖАЛОБА НА ШУМ В ПОДВАЛЕ ПО НОЧАМ В ВЫХОДНЫ, А\n"
        "ПОТОМ НА ПРОТЕЧКУ В ТУАЛЕТЕ ИХ И ВАННОЙ. 2. ЗАЯВИТЕЛЬ: ХОЛОВ МУА\n"
        "ЗЗАМ РУСТАМОВИЧ, 03.02.79 Г.Р., АДРЕС: 450022, Г. УФА, УЛ. ЗОРГЕ\n"
        ", Д. 5, КВ. 81. ПРЕДМЕТ: ПРОТЕЧКА КРОВЛИ НАД ЕГО КВАРТИРОЙ № 81.\n"
        "3.ЗАЯВИТЕЛЬ: ЛИСИЦЫНА ОЛЬГА ФЁДОРОВНА, 21.09.1985 Г.Р., АДРЕС: 4\n"
        "50059, Г. УФА, УЛ. РЯЗАНСКАЯ, Д. 8, КВ. 3. ПРЕДМЕТ: ВЫВОЗ МУСОРА\n"
        "НЕ ПРОИЗВОДИТСЯ ВТОРУЮ НЕДЕЛЮ ПОДРЯД, МУСОРНЫЕ БАКИ ПЕРЕПОЛНЕНЫ,\n"
        "ЖИЛЬЦЫ ЖАЛУЮТСЯ НА ЗАПАХ. ОТВЕТ ДАН ПО ПОЧТЕ ВСЕМ ТРЁМ ЗАЯВИТЕЛЯ\nМ В СРОК.";
    check({
        { cut_at_letters, { "КИМ ОЛЕГ Е\nВГЕНЬЕВИЧ", "ХОЛОВ МУА\nЗЗАМ РУСТАМОВИЧ", "ЛИСИЦЫНА ОЛЬГА ФЁДОРОВНА" },
            { "В ВЫХОДНЫ, А\nПОТОМ НА ПРОТЕЧКУ", "ЗАЯВИТЕЛЯ\nМ В СРОК" } },
    });
}

// A surname that is a common noun opening a sentence or a line before a
// given name and patronymic, where the text confirms it: the name alone on
// its line or in its cell, or the noun met again as the surname; words of
// time, adverbs and roles that open one stay in clear.
TEST(PersonClasses, CommonNounSurnames)
{
    check({
        { "Шило Ольга Петровна пояснила суду. Ответчица Шило О.П. иск не признала.",
            { "Шило Ольга Петровна", "Шило О.П." }, {} },
        { "Гвоздь Олег Петрович не явился. Взыскать с Гвоздя О.П. долг.", { "Гвоздь Олег Петрович", "Гвоздя О.П." },
            {} },
        { "Шило Ольга Петровна пояснила суду. Истица Шило настаивала на иске.", { "Шило Ольга Петровна" }, {} },
        { "Сова Ольга Петровна\nБублик Ирина Ивановна", { "Сова Ольга Петровна", "Бублик Ирина Ивановна" }, {} },
        { "1. Молоток Иван Петрович, 12.03.1980\n| Шило Ольга Петровна | 14.07.1981 |",
            { "Молоток Иван Петрович", "Шило Ольга Петровна" }, {} },
        { "Председатель правления Чайка Ольга Петровна пояснила.", { "Чайка Ольга Петровна" },
            { "Председатель правления" } },
        { "Взыскать с Молоток Ольги Петровны долг. Передать Чайка Ольге Петровне.",
            { "Молоток Ольги Петровны", "Чайка Ольге Петровне" }, {} },
        { "Вечер Ольга Петровна провела дома. Утром Ольга Петровна ушла. Тогда Олег Петрович ответил.", {},
            { "Вечер", "Утром", "Тогда" } },
        { "Письмо Ольге Петровне направлено. Истица Ольга Петровна пояснила.", {}, { "Письмо", "Истица" } },
        // Met again alone, the surname takes the given name beside it; the
        // noun in small letters stays a noun.
        { "Жилец из квартиры 5, Кузнец Олег, тоже так подключён. Кузнец, по профессии кузнец, отказался.",
            { "Кузнец Олег", "Кузнец" }, { "по профессии кузнец", "Жилец из квартиры", "тоже так" } },
        { "Истец Кузнец пояснил, что Кузнец Олег Иванович — его брат; Кузнец Олег тоже.", { "Кузнец Олег" },
            { "тоже." } },
        // Alone at a sentence's start before a verb of the other gender it is
        // the animal; one of the person's gender keeps it masked.
        { "Соседка Сорока Нина Павловна. Сорока в саду утащил кольцо.", { "Сорока Нина Павловна" },
            { "Сорока в саду утащил" } },
        { "Свидетель Лось Олег Ильич. Лось у\nдороги объела кору.", { "Лось Олег Ильич" },
            { "Лось у\nдороги объела" } },
        { "Соседка Сорока Нина Павловна. Сорока в саду пояснила, что кольцо пропало.", { "Сорока" }, {} },
        // Before the genitive of the body it serves it is the trade, in
        // capitals too; before a verb or a given name, the person.
        { "Покупатель Пастух Олег Ильич. Пастух сельхозкооператива отвечает за стадо.\nПАСТУХ ОЛЕГ ИЛЬИЧ. "
          "ПАСТУХ ОБЩЕСТВЕННОГО СТАДА ВПРАВЕ ПРОВЕРЯТЬ.",
            { "Пастух Олег Ильич", "ПАСТУХ ОЛЕГ ИЛЬИЧ" }, { "Пастух сельхозкооператива", "ПАСТУХ ОБЩЕСТВЕННОГО" } },
        { "Покупатель Пастух Олег Ильич. Пастух пояснил, что стадо ушло. Пастух Олега не видел.", { "Пастух" }, {} },
        // A surname whose other reading is a plural noun's genitive opens a
        // sentence before one man's verb or «и» and a surname; before a noun
        // in small letters it is the animals.
        { "Зайцев ушёл домой. Зайцев пояснил, что устал. Гусев и Волков ушли. Зайцев не пришёл. Попов и Котов ушли.",
            { "Зайцев", "Гусев", "Волков", "Попов", "Котов" }, {} },
        { "Зайцев, Волков и Котов ушли.", { "Зайцев", "Волков", "Котов" }, {} },
        { "Зайцев, волков и лис в лесу много.", {}, { "Зайцев, волков" } },
        { "Петровы уехали. Ивановы не пришли.", { "Петровы", "Ивановы" }, {} },
        { "Петровы дети уехали.", {}, { "Петровы дети" } },
        { "Зайцев и лис в лесу много. Зайцев не было.", {}, { "Зайцев и лис", "Зайцев не было" } },
    });
}

// Three words after a role label with given names the dictionary may not
// know or may read as a place, in the nominative and the genitive.
TEST(PersonClasses, FullNameAfterARoleLabel)
{
    check({
        { "Истец: Соколова Милана Игоревна", { "Соколова Милана Игоревна" }, { "Истец:" } },
        { "от Соколовой Миланы Игоревны", { "Соколовой Миланы Игоревны" }, {} },
        { "Истец: Кукушкина Милана Игоревна\nОтветчик: Чайка Евпраксия Ивановна",
            { "Кукушкина Милана Игоревна", "Чайка Евпраксия Ивановна" }, { "Ответчик:" } },
        { "Истец: Соколов Велимир Андреевич\nОтветчика: Соколова Велимира Андреевича",
            { "Соколов Велимир Андреевич", "Соколова Велимира Андреевича" }, {} },
        { "Ответчик: Петрова Евпраксия Ивановна\nИстца: Петровой Евпраксии Ивановны",
            { "Петрова Евпраксия Ивановна", "Петровой Евпраксии Ивановны" }, {} },
        { "Третье лицо: Никитин Добрыня Ильич\nОтветчика: Никитина Добрыни Ильича",
            { "Никитин Добрыня Ильич", "Никитина Добрыни Ильича" }, { "Третье лицо:" } },
        { "Заявитель: Бердзенишвили Нино Гивиевна", { "Бердзенишвили Нино Гивиевна" }, { "Заявитель:" } },
        { "Истец: Манукян Лусине Ашотовна\nИстца: Манукян Лусине Ашотовны",
            { "Манукян Лусине Ашотовна", "Манукян Лусине Ашотовны" }, {} },
        { "Ответчик: Прохоров Ермолай Ильич\nЗаявителя: Прохорова Ермолая Ильича",
            { "Прохоров Ермолай Ильич", "Прохорова Ермолая Ильича" }, {} },
        // A payment's party opening the sentence before a given name and a
        // patronymic, a Turkic one too, is no surname.
        { "Получатель Иван Петрович пришёл. Плательщик Эльчин Вугар оглы оплатил, отправительница Айтен Вугар кызы "
          "подписала.",
            { "Иван Петрович", "Эльчин Вугар оглы", "Айтен Вугар кызы" }, { "Получатель", "Плательщик", "отправительница" } },
        // A place between two capitalised words is no given name.
        { "Рейс Москва Санкт-Петербург отменён.", {}, { "Москва" } },
    });
}

// A street named after a person, without its type word, in an address or
// after a shop's or an office's noun; the same surname of a person in a
// sentence stays masked.
TEST(PersonClasses, StreetNamedAfterAPerson)
{
    check({
        { "проживает по Радищева, д. 5, кв. 3", {}, { "по Радищева" } },
        { "адрес: г. Москва, на Гагарина, 5", {}, { "на Гагарина" } },
        { "Магазин на Гагарина, 5 закрыт. Офис по Радищева, 12.", {}, { "Гагарина", "Радищева" } },
        { "Иск подан на Гагарина Юрия Алексеевича. Жалоба на Петрова, 3 листа.",
            { "Гагарина Юрия Алексеевича", "Петрова" }, {} },
        { "Деньги переданы по Петрову И.И. и по Радищеву.", { "Петрову И.И." }, {} },
        // Or alone after a shop's or an office's noun; a deed made to a person stays masked.
        { "Встречаемся в МФЦ на Савушкина в 12:00, салон на Радищева закрыт, квартиру оформили на Гагарина.",
            { "Гагарина" }, { "Савушкина", "Радищева" } },
        // Or after a verb of going there or living there, a few words between;
        // a claim against a person, a car that hit her, a car in her name stay masked.
        { "Тётя «ездила к нотариусу на Казанскую», потом свернула на Тверскую и проживала на Садовой.", {},
            { "Казанскую", "Тверскую", "Садовой" } },
        { "Я шла по Казанской, магазин находится на Полянской, ДТП произошло на Закревской.", {},
            { "Казанской", "Полянской", "Закревской" } },
        { "Подала жалобу на Казанскую. Водитель наехал на Полянскую. Автомобиль зарегистрирован на Закревскую.",
            { "Казанскую", "Полянскую", "Закревскую" }, {} },
        { "Он скучал по Петровой. Он женат на Закревской.", { "Петровой", "Закревской" }, {} },
        // A noun or an adjective of the verbs' stems is no verb of going: «проезд», «поездку», «в прошлом».
        { "Билет на проезд оформлен на Баринову.", { "Баринову" }, {} },
        { "Он оформил поездку на Зотову. Вину за бездействие возложить на Лукину.", { "Зотову", "Лукину" }, {} },
        { "В прошлом году по Шуваловой вынесено решение. Выбор остановили на Крыловой.", { "Шуваловой", "Крыловой" },
            {} },
        // A court's address wrapped after the street's type or a rank.
        { "В Кировский районный суд г. Перми\n614047, г. Пермь, ул.\nАкадемика Королёва, д. 77\n\nИстец: Мухин Дмитрий "
          "Олегович",
            { "Мухин Дмитрий Олегович" }, { "Королёва" } },
        { "В Арбитражный суд Пермского края\n614029, г. Пермь, ул. Маршала\nЖукова, д. 72, и ул.\nН. Островского, д. "
          "3\n\nОтветчик: Мухин Д.О.",
            { "Мухин Д.О." }, { "Жукова", "Островского" } },
        { "Осмотр на ул. Маршала\nПетров И.И. провёл сам.", { "Петров И.И." }, {} },
        { "Мировому судье\n150062, г. Ярославль, ул. Героя Советского\nСоюза Васильева, д. 47, и ул. Максима\nГорького, "
          "д. 8\n\nИстец: Зимин О.И.",
            { "Зимин О.И." }, { "Васильева", "Горького" } },
        // A full name in the nominative after a street's type is a person's;
        // the namesake of a street stands in the genitive.
        { "на Липецком шоссе Горелов Остап Игнатьевич управлял автомобилем, на Садовой улице Рябинина Зоя Петровна "
          "переходила дорогу",
            { "Горелов Остап Игнатьевич", "Рябинина Зоя Петровна" }, { "Липецком шоссе", "Садовой улице" } },
        { "МБОУ «Школа № 12», г. Тула, ул. Петра Ильича Чайковского, д. 4, тел. (4872) 31-22-10", {},
            { "Петра Ильича Чайковского" } },
        // Two streets after a plural of the type word; a person after them stays masked.
        { "ДТП на перекрёстке улиц Некрасова и Тургенева, у пересечения проспектов Ленина, Гагарина и Мира её видел "
          "Сомов; жители улицы Мира и Петров пришли.",
            { "Сомов", "Петров" }, { "Некрасова и Тургенева", "Ленина, Гагарина и Мира", "улицы Мира" } },
        // Several streets after the plural type, the line broken between; a
        // person after «и» past a single street stays masked.
        { "Колонка на углу улиц Кооперации\nи Фрунзе, на пересечении улиц Радищева и Щорса, между проспектами Мира и "
          "Гагарина исправна.",
            {}, { "Фрунзе", "Радищева и Щорса", "Гагарина" } },
        { "Ключи у жильца с ул. Мира и Фрунзе Олега Ильича.", { "Фрунзе Олега Ильича" }, { "Ключи у жильца" } },
    });
}

// The person a body is named after, after «имени» or «им.» and a title of
// a few words perhaps («имени первого Президента России Б.Н. Ельцина»),
// stays in clear; a person after a name part or a sentence's end does not.
TEST(PersonClasses, PersonsABodyIsNamedAfter)
{
    check({
        { "| ФГАОУ ВО «Уральский федеральный университет имени первого Президента России Б.Н. Ельцина» | диплом |",
            {}, { "Б.Н. Ельцина" } },
        { "окончил МГУ им. М.В. Ломоносова и школу имени Героя Советского Союза А.И. Покрышкина, работает.", {},
            { "М.В. Ломоносова", "А.И. Покрышкина" } },
        { "Институт имени академика И.П. Павлова направил отзыв.", {}, { "И.П. Павлова" } },
        { "Театральный институт им. Евг. Вахтангова и библиотека им. Вл. Маяковского приняли заявки.", {},
            { "Вахтангова", "Маяковского" } },
        // The initials end the line above the name.
        { "учится в РНИМУ им. Н.И.\nПирогова, в институте имени академика И.П.\nПавлова; суд: ул. К.\nЛибкнехта, д. 5",
            {}, { "Пирогова", "Павлова", "Либкнехта" } },
        { "Ответчик пришёл, ул. Мира И.\nСидоров тоже; истец Соколов К.\nЛибкнехт живёт там.", { "Сидоров", "Либкнехт" },
            {} },
        // «имени» closes a table's cell, the name carried on into the cell
        // below; a person opening the next row's carried-on cell is masked.
        { " Место работы | МБОУ «Школа № 7 имени\n              | А.П. Гайдара», учитель\n"
          " Руководитель | директор школы\n              | Орлова Нина Павловна",
            { "Орлова Нина Павловна" }, { "А.П. Гайдара" } },
        // Neighbours.
        { "Школа имени Пушкина. Ответчик Петров И.И. не явился.", { "Петров И.И." }, { "Школа имени Пушкина" } },
        { "Действуя от имени Смирнова А.В., представитель Орлов К.Н. подал иск от имени своего доверителя "
          "А.В. Смирнова и от имени В.Г. Лукина.",
            { "Смирнова А.В.", "Орлов К.Н.", "А.В. Смирнова", "В.Г. Лукина" }, {} },
    });
}

// A noun opening a sentence before a given name and patronymic is the
// sentence's object, not a surname, unless the text confirms it: the
// document or thing stays in clear, the person is masked.
TEST(PersonClasses, NounsOpeningASentenceBeforeAName)
{
    check({
        { "Уведомление Иван Петрович не получал.", { "Иван Петрович" }, { "Уведомление" } },
        { "Постановление Мария Ивановна обжаловала в суд.", { "Мария Ивановна" }, { "Постановление" } },
        { "Договор Иван Петрович подписал 01.02.2023.", { "Иван Петрович" }, { "Договор", "01.02.2023" } },
        { "Заявление Ольга Сергеевна подала лично.", { "Ольга Сергеевна" }, { "Заявление" } },
        { "Решение Мария Ивановна не обжаловала. Определение Ольга Сергеевна получила.",
            { "Мария Ивановна", "Ольга Сергеевна" }, { "Решение", "Определение" } },
        { "Исковое заявление Иван Петрович подписал.", { "Иван Петрович" }, { "Исковое заявление" } },
        { "Письмо Анна Сергеевна отправила. Претензию Иван Петрович получил.", { "Анна Сергеевна", "Иван Петрович" },
            { "Письмо", "Претензию" } },
        { "Уведомление Иван Петрович, по его словам, не получал.", { "Иван Петрович" }, { "Уведомление" } },
        // The same noun met as a document elsewhere confirms nothing.
        { "Договор Иван Петрович подписал. Договор расторгнут.", { "Иван Петрович" }, { "Договор расторгнут" } },
        // So is a defined term inside a sentence.
        { "Уведомление он не получал, Претензию Анна Сергеевна вернула, передал Справку Ольге Ильиничне.",
            { "Анна Сергеевна", "Ольге Ильиничне" }, { "Претензию", "Справку" } },
        // The noun met again before the given name's initials confirms it,
        // at a sentence's start too; before another letter it stays.
        { "Бурак Витольд Сергеевич явился. Бурак В. отказался. Ковш Нина Ильинична пришла. Ковш Н.И. ушла.",
            { "Бурак Витольд Сергеевич", "Бурак В.", "Ковш Нина Ильинична", "Ковш Н.И." }, { "явился", "пришла" } },
        { "Уведомление Иван Петрович не получал. Уведомление А. Петрову вручено.", { "Иван Петрович" },
            { "Уведомление [ФИО_1] не", "Уведомление [" } },
        // A thing's noun before the name and an intransitive verb, which takes
        // no object, is the surname; before a verb that takes one it stays.
        { "Бурак Витольд Сергеевич явился в суд. Шило Константин Львович не явился. Приказ Анна Ильинична не "
          "исполнила.",
            { "Бурак Витольд Сергеевич", "Шило Константин Львович", "Анна Ильинична" }, { "Приказ" } },
    });
}

// Initials after a surname in an oblique case belong to it, not to the
// capitalised common word or adjective that follows them at a sentence's
// start-like place; initials before a surname keep theirs.
TEST(PersonClasses, InitialsAfterAnObliqueSurname)
{
    check({
        { "Взыскать с ответчика Волка Д.Е. Расходы по уплате госпошлины отнести на ответчика.", { "Волка Д.Е." },
            { "Расходы по уплате" } },
        { "Взыскать с Зайца К.П. Судебные расходы в пользу истца.", { "Зайца К.П." }, { "Судебные расходы" } },
        { "Взыскать с Орла А.А. Государственную пошлину в доход бюджета.", { "Орла А.А." },
            { "Государственную пошлину" } },
        { "Взыскать с ответчика Ткачука И.И. Неустойку начислять по день уплаты.", { "Ткачука И.И." },
            { "Неустойку начислять" } },
        { "Взыскать с Сокола В.В. Проценты начислять до дня возврата.", { "Сокола В.В." }, { "Проценты начислять" } },
        { "Командир Б.Б. Крутояров отдал приказ.", { "Б.Б. Крутояров" }, { "Командир" } },
        { "Заявление И.И. Иванова рассмотрено.", { "И.И. Иванова" }, { "Заявление" } },
    });
}

// Two initials without their dots after a surname, closing its line or
// cell, as a till's receipt prints a recipient: «КРАСНОВА Е Н». Capitals
// that go on after them are a list of letters, no initials.
TEST(PersonClasses, InitialsWithoutDotsOnAReceipt)
{
    check({
        { "Краснова Елена Николаевна отправила письмо.\nПолучатель: КРАСНОВА Е Н\nВес 0,020 кг", { "КРАСНОВА Е Н" },
            { "Вес 0,020 кг" } },
        { "Громов Илья Павлович получил.\nПолучатель: ГРОМОВ И П | ШПИ 19737486012347\nОтправитель: Громов И П, "
          "тел. нет",
            { "ГРОМОВ И П", "Громов И П" }, { "| ШПИ", ", тел. нет" } },
        { "Свидетель Петров Сергей Ильич. Ряды ПЕТРОВ А Б В Г", { "Петров Сергей Ильич" }, { "А Б В Г" } },
    });
}

// Two Latin words with diacritics after a role word are a firm when a legal
// form, a word of a business's name or a country or city stands among them;
// a foreign person's name stays masked.
TEST(PersonClasses, LatinFirmsAfterARoleWord)
{
    check({
        { "Ответчик Société Générale не явился.", {}, { "Société Générale" } },
        { "Истец Škoda Auto обратился в суд.", {}, { "Škoda Auto" } },
        { "Ответчик Citroën Deutschland возразил, ответчик Nestlé Österreich тоже.", {},
            { "Citroën Deutschland", "Nestlé Österreich" } },
        { "Ответчик Crédit Agricole не явился. Ответчик Hermès Paris возражает.", {},
            { "Crédit Agricole", "Hermès Paris" } },
        { "Свидетель Müller Hans пояснил, свидетель Jankauskaitė Rūta подтвердила.",
            { "Müller Hans", "Jankauskaitė Rūta" }, {} },
        { "Заявитель Björk Göran и представитель Lefèvre François явились.", { "Björk Göran", "Lefèvre François" },
            {} },
        // A tour's operator, hotel and room kind, after a role word or not;
        // a tourist's Latin name beside them stays masked.
        { "Вместо Deluxe Sea View дали Standard Room, гид принимающей стороны Coral Travel DMC и туроператор Tez "
          "Tour отказали; турист Rustam Guseinov и переводчик Anna Garden подтвердили.",
            { "Rustam Guseinov", "Anna Garden" }, { "Deluxe Sea View", "Coral Travel DMC", "Tez Tour" } },
        // Latin words before a model's code or a hotel's stars name the goods
        // or the hotel; a tourist's name before a passport's number is masked.
        { "Передан слуховой аппарат Phonak Naida P90-UP; отель Delphin Imperial Lara 5*; турист Anna Petrova "
          "75 1234567, турист Rustam Guseinov 12.03.1985",
            { "Anna Petrova", "Rustam Guseinov" }, { "Phonak Naida", "Delphin Imperial Lara" } },
    });
}

// A firm of an English paper: capitalised Latin words before a legal form,
// masked with the form, the words around it in clear. One word before the
// form of a listed corporation is a brand as often.
TEST(PersonClasses, LatinFirmsWithALegalForm)
{
    check({
        { "has been employed by Baltic Logistics Company LLC since 1 March 2016 as Chief Accountant",
            { "Baltic Logistics Company LLC" }, { "has been employed by ", " since 1 March 2016 as Chief Accountant" } },
        { "The Buyer is Nordwind GmbH, the Seller is Smith & Sons Ltd. and the agent Acme Trading Inc.",
            { "Nordwind GmbH", "Smith & Sons Ltd", "Acme Trading Inc" }, { "The Buyer is ", ", the Seller is " } },
        { "Договор с компанией Volga Shipping Group JSC и с North Star Ventures, LLC расторгнут.",
            { "Volga Shipping Group JSC", "North Star Ventures, LLC" }, { "Договор с компанией ", " расторгнут." } },
        { "Director Nordwind Shipping LLC signed.", { "Nordwind Shipping LLC" }, { "Director " } },
        { "Laptops by Apple Inc. and MICROSOFT CORPORATION licences; The LLC pays.", {},
            { "Apple Inc.", "MICROSOFT CORPORATION", "The LLC pays." } },
        { "Автомобиль выпустил Volkswagen AG, продал Nestlé S.A., акции Unilever PLC; поставщик Nordwind GmbH, "
          "лицензиар Bayerische Motoren Werke AG.",
            { "Nordwind GmbH", "Bayerische Motoren Werke AG" }, { "Volkswagen AG", "Nestlé S.A.", "Unilever PLC" } },
        // The form wrapped onto the next line, short as a body's letters.
        { "по договору с компанией «Lindqvist Survey\nAB» (Швеция) и с Hansa Trade\nJSC работы выполнены",
            { "Lindqvist Survey", "AB", "Hansa Trade", "JSC" }, { "(Швеция)", "работы выполнены" } },
        // An Italian form's letters are no initials of the surname before it.
        { "Исполнитель: Luigi Rossi S.r.l.; свидетель Rossi L. явился.", { "Luigi Rossi S.r.l.", "Rossi L." },
            {} },
    });
}

// A quoted name after a common noun of a kind names a thing, no person: a
// chain's weave, a model, a variety, a brand, a border's crossing point,
// a police station, a housing estate, a train, a ship, an offer; a person's nickname
// in quotes and a person after such a thing stay masked.
TEST(PersonClasses, QuotedNamesOfAKind)
{
    check({
        { "| 2 | Цепь плетение «Бисмарк», золото | 585 | 12,05 | 48 200 |", {}, { "«Бисмарк»" } },
        { "Саженцы яблони сорта «Антоновка» и груши сорт «Лада»; платье модели «Виктория», духи с ароматом «Жасмин».",
            {}, { "«Антоновка»", "«Лада»", "«Виктория»", "«Жасмин»" } },
        { "Браслет плетения «Гарибальди», смартфон марки «Иванов», коляска серии «Мария»", {},
            { "«Гарибальди»", "«Иванов»", "«Мария»" } },
        { "Роза сорта «Анна Каренина» и кукла модели «Маша Петрова»", {}, { "«Анна Каренина»", "«Маша Петрова»" } },
        { "Смирнов, известный по кличке «Серый», купил цепь плетения «Бисмарк» у Петрова Ивана Сергеевича.",
            { "Смирнов", "Серый", "Петрова Ивана Сергеевича" }, { "«Бисмарк»" } },
        // A federal road by its number or its word, the driver on it masked.
        { "ДТП на 112 км трассы М-4 «Дон», водитель Захаров Илья Петрович; на автодороге «Вятка» и на Р-22 «Каспий» — нет.",
            { "Захаров Илья Петрович" }, { "«Дон»", "«Вятка»", "«Каспий»" } },
        { "Свидетель «Дон» показал, что ехал по трассе.", { "Дон" }, {} },
        // An appliance's brand and model in Latin letters; a car's owner is masked.
        { "Предмет спора: котёл Baxi Eco Nova 24F и холодильник\nGorenje Bosch.", {}, { "Baxi Eco", "Gorenje Bosch" } },
        // Clothes and scents by a brand named after its designer; their
        // owner named after them is a person.
        { "В химчистку сдано пальто Christian Dior и сумка Calvin Klein, куплены духи Christian Dior; владелец "
          "пальто Anna Petrova и собственник холодильника Oleg Ivanov пояснили.",
            { "Anna Petrova", "Oleg Ivanov" }, { "Christian Dior", "Calvin Klein" } },
        { "Владелец автомобиля Ivan Petrov пояснил.", { "Ivan Petrov" }, {} },
        { "Въехал через КПП «Бугров» 12.03.2024, выехал через многосторонний пункт пропуска «Малинин».", {},
            { "«Бугров»", "«Малинин»" } },
        { "Водитель Захаров Илья Петрович прошёл МАПП «Лавров»; таможенный пост «Шилов» его досмотрел.",
            { "Захаров Илья Петрович" }, { "«Лавров»", "«Шилов»" } },
        // So is a police station after its number.
        { "Оперуполномоченный ОП № 4 «Зеленодольский» опросил Ефремова Глеба Аркадьевича; в отдел полиции № 9 "
          "«Ковалёв» направлен запрос.",
            { "Ефремова Глеба Аркадьевича" }, { "«Зеленодольский»", "«Ковалёв»" } },
        // A housing estate, a sanatorium, a camp, a train and a ship.
        { "Квартира в ЖК «Репин», путёвка в санаторий «Орлов» и лагерь «Титов»; поезд «Иван Крылов» и теплоход "
          "«Сергей Есенин».",
            {}, { "«Репин»", "«Орлов»", "«Титов»", "«Иван Крылов»", "«Сергей Есенин»" } },
        { "Пассажир Жуков Пётр Ильич прибыл поездом «Сапсан» в санаторий «Орлов».", { "Жуков Пётр Ильич" },
            { "«Сапсан»", "«Орлов»" } },
        // A station of the metro, a stadium and a house of culture.
        { "Свидетель Петров Иван Ильич видел у станции «Маяковская» и у ст. м. «Чеховская» Смирнову Анну, а "
          "матч на стадионе «Петровский» и концерт в ДК «Горького» пропустил.",
            { "Петров Иван Ильич", "Смирнову Анну" }, { "«Маяковская»", "«Чеховская»", "«Петровский»", "«Горького»" } },
        // A cinema, a theatre and a museum, the line broken before the quote too.
        { "Экскурсии: кинотеатр «Лермонтов», театр «Гоголь» и музей\n«Сергей Есенин»; гид Орлов Пётр Ильич.",
            { "Орлов Пётр Ильич" }, { "«Лермонтов»", "«Гоголь»", "«Сергей Есенин»" } },
        // A work or a sweet named after its hero.
        { "Детям подарили роман «Анна Каренина», книгу «Гарри Поттер», торт «Наполеон» и билеты на оперу «Евгений "
          "Онегин».",
            {}, { "«Анна Каренина»", "«Гарри Поттер»", "«Наполеон»", "«Евгений Онегин»" } },
        { "Роман «Анна Каренина» читала истица Лазарева Нина Павловна, спектакли «Гамлет» она не любит.",
            { "Лазарева Нина Павловна" }, { "«Анна Каренина»", "«Гамлет»" } },
        // A seller's or a bank's offer, its kind's word first in any case.
        { "Автомобиль принят (программа «Трейд-ин»), тарифный план «Смарт» и опция «Гарант» подключены; Акция "
          "«Данилов» и вклад «Пенсионный» оформила Соколова Вера Петровна.",
            { "Соколова Вера Петровна" }, { "«Трейд-ин»", "«Смарт»", "«Гарант»", "«Данилов»", "«Пенсионный»" } },
        // A good by its maker's brand, its kind's word in any case, a table's cell too.
        { "Установлен котёл газовый «Бетар», стиральная машина «Вятка» и Счётчик газа «Гранд».", {},
            { "«Бетар»", "«Вятка»", "«Гранд»" } },
        { "| 1 | Принтер «Кристина» | инв. № 4417 | Лаптев К.И. |\n| 2 | Сервер «Ермак» | S/N 0012 | Лаптев К.И. |",
            { "Лаптев К.И." }, { "«Кристина»", "«Ермак»" } },
        // Clothes, bags, scents and food by their brand.
        { "Костина Дарья Олеговна купила шубу «Лилия Зорина», сумку «Мария Орлова», духи «Вера» и шоколад "
          "«Алёнка».",
            { "Костина Дарья Олеговна" }, { "«Лилия Зорина»", "«Мария Орлова»", "«Вера»", "«Алёнка»" } },
        // A goods' kind the dictionary lacks opening a quote before its
        // maker's Latin name; a person so quoted stays masked.
        { "В посылке вместо «Кофемашина De'Longhi Magnifica S» лежала «Мультиварка Redmond RMC-M90»; "
          "получатель «Фаррухова» расписалась.",
            { "Фаррухова" }, { "«Кофемашина De'Longhi", "«Мультиварка Redmond" } },
        // A dish, a piece of furniture or a course right before its name; a
        // person a verb parts from the dish stays masked.
        { "Заказ: Пицца «Маргарита», Борщ «Московский», кухонный гарнитур «Мария», шкаф-купе «Валентина», "
          "КУРС «ВИКТОРИЯ»; Пиццу привезла «Ирина Лапина».",
            { "Ирина Лапина" }, { "«Маргарита»", "«Московский»", "«Мария»", "«Валентина»", "«ВИКТОРИЯ»" } },
        // A work named after its hero with a patronymic; a nickname after a given name stays masked.
        { "Зимин Олег Ильич смотрел фильм «Иван Васильевич меняет профессию» и оперу «Иван Сусанин».",
            { "Зимин Олег Ильич" }, { "«Иван Васильевич меняет профессию»", "«Иван Сусанин»" } },
        { "Задержан Зимин Роман «Иван Петрович», 1990 г.р.", { "Зимин Роман", "Иван Петрович" }, {} },
        // The line wrapped inside the quoted name; a person after the quote is no part of it.
        { "автомобиль марки «Тойота\nКамри», смартфон марки «Хонор»\nЗимин Олег Ильич купил",
            { "Зимин Олег Ильич" }, { "«Тойота\nКамри»", "«Хонор»" } },
        { "ДТП с участием автомобиля «Киа\nРио» под управлением Зимина О.И.", { "Зимина О.И." }, { "«Киа\nРио»" } },
        // The line wrapped between a vessel's kind and its quoted name.
        { "Груз доставлен на ледокол\n«Ленин» и паром\n«Анна Ахматова»; капитан Зимин Олег Ильич расписался.",
            { "Зимин Олег Ильич" }, { "«Ленин»", "«Анна Ахматова»" } },
    });
}

// Names that are no person's: the person a street or a body is named after,
// a pet's name, «Дед Мороз»; the owner of a pet and a person's nickname
// stay masked.
TEST(PersonClasses, NamesOfNoPerson)
{
    check({
        { "Музей им. А.С. Пушкина открыт, по пр-ту им. В.И. Ленина проехал автомобиль.", {},
            { "А.С. Пушкина", "В.И. Ленина" } },
        { "Магазин на ул. А.С. Пушкина закрыт, а переулок М.Ю. Лермонтова перекрыт.", {}, { "закрыт", "перекрыт" } },
        { "Деда Мороза пригласили на праздник. Дед Мороз вручил подарки.", {}, { "Деда Мороза", "Дед Мороз" } },
        { "Письмо Деду Морозу отправлено, утренник с Дедом Морозом прошёл.", {}, { "Деду Морозу", "Дедом Морозом" } },
        { "На утреннике Баба-Яга и Кощей Бессмертный развлекали детей, Бабу-Ягу играла Зуева А.С.", { "Зуева А.С." },
            { "Баба-Яга", "Кощей Бессмертный", "Бабу-Ягу" } },
        { "Змей Горыныч унёс царевну, со Змеем Горынычем бился Горынычев Пётр Ильич.", { "Горынычев Пётр Ильич" },
            { "Змей Горыныч", "Змеем Горынычем" } },
        { "кот Василий пропал, кошка Маша нашлась, пёс Тимофей убежал", {}, { "Василий", "Маша", "Тимофей" } },
        // A ward's role named for short after a person, as a contract does.
        { "в интересах матери Ивановой Анны Петровны (далее — Подопечная). Уход за Подопечной ведёт сиделка; "
          "Опекаемый Зотов И.П. здоров.",
            { "Ивановой Анны Петровны", "Зотов И.П." }, { "Подопечная", "Подопечной", "Опекаемый" } },
        // A theorem, a law or a method named after its author; a person in
        // the nominative or with initials after such a word stays one.
        { "Разобрали теорему Виета, закон Ома, правило Крамера и треугольник Паскаля.\n"
          " 12.10.2025 | Теорема Виета     | 900 | Котов",
            { "Котов" }, { "теорему Виета", "закон Ома", "правило Крамера", "треугольник Паскаля", "Теорема Виета" } },
        { "Вычислили интеграл Римана, вывели уравнения Максвелла и проверили критерием Пирсона.", {},
            { "интеграл Римана", "уравнения Максвелла", "критерием Пирсона" } },
        { "По закону Петров обязан платить, а метод Зуевой А.С. одобрен.", { "Петров", "Зуевой А.С." }, {} },
        { "собака по кличке Марта укусила истца, собаку по имени Рекс увели", {}, { "Марта", "Рекс" } },
        // A person's name alone after «по имени», a nickname too, a line
        // broken before it; a pet's stays clear.
        { "там живёт его знакомый по имени Стёпа, а мужчина по имени\nАрсений уехал; собаку по имени Рекс увели",
            { "Стёпа", "Арсений" }, { "по имени", "Рекс" } },
        // So is one after a verb of calling, a common word too; a place so
        // called and a nickname in quotes stay.
        { "Соседи звали девочку Полинкой, в классе её зовут Поля, брата все звали «Сухарь». Город звали Москвой.",
            { "Полинкой", "Поля" }, { "звали девочку", "«Сухарь»", "Москвой" } },
        { "Внука назвали Ярик, сестру нарекли Лесей, а брата мы зовём Тоха.", { "Ярик", "Лесей", "Тоха" },
            { "Внука назвали", "сестру нарекли", "брата мы зовём" } },
        { "Собака породы лабрадор по кличке\nМарта укусила Зуеву Марину Ильиничну.", { "Зуеву Марину Ильиничну" },
            { "кличке\nМарта укусила" } },
        { "собака Смирнова по кличке Граф покусала соседа", { "Смирнова" }, { "Граф" } },
        // A surname that is a common noun too names the animal in the
        // animal's case; the owner's stands in the genitive; the dot of an
        // owner's initial ends no sentence before the pet's «кличка».
        { "1   Зотов Илья Петрович     собака Волк     1\nкошка Жук спит, собака Сорока лает", { "Зотов Илья Петрович" },
            { "собака Волк", "кошка Жук", "собака Сорока" } },
        { "собака Жука лаяла, кошка Орлова спала", { "Жука", "Орлова" }, {} },
        { "Собака владельца Зотова И.П. (двор 4) по кличке Буран привита, Буран здоров.", { "Зотова И.П." },
            { "кличке Буран", "Буран здоров" } },
        { "Зотов И.П., известный по кличке Граф, задержан.", { "Зотов И.П.", "Граф" }, {} },
        { "овчарка по кличке Рекс убежала, корова по кличке Зорька пропала, овчарку Джульетту нашли", {},
            { "Рекс", "Зорька", "Джульетту" } },
        // Whom a monument, a park, a square or a museum is named after, and a
        // character a player dresses up for.
        { "Встретились у памятника Пушкину, гуляли в Парке Горького и в сквере имени Кирова, ходили в Музей А.С. "
          "Пушкина и в музей-усадьбу Л.Н. Толстого.",
            {}, { "Пушкину", "Горького", "Кирова", "А.С. Пушкина", "Л.Н. Толстого" } },
        // A bridge or a square named after someone, a party bearing that
        // name in the same text.
        { "Работники Шмелёв Артур Ренатович и Листов Глеб Ильич ознакомлены; мост Шмелёва и сквер Листова к "
          "персональным данным не относятся.",
            { "Шмелёв Артур Ренатович", "Листов Глеб Ильич" }, { "мост Шмелёва", "сквер Листова" } },
        { "Листов Глеб Ильич шёл по скверу Листова, а за сквером Листова его ждал Шмелёв А.Р.",
            { "Листов Глеб Ильич", "Шмелёв А.Р." }, { "скверу Листова", "сквером Листова" } },
        { "Аниматор выступал в костюме Микки Мауса, потом в образе Бабы-Яги и в роли Кощея Бессмертного.", {},
            { "Микки Мауса", "Бабы-Яги", "Кощея Бессмертного" } },
        { "Венчались в соборе Александра Невского, крестили у церкви Николая Чудотворца; награждён медалью Жукова и "
          "орденом Александра Невского.",
            {}, { "Александра Невского,", "Николая Чудотворца", "Жукова", "орденом Александра Невского" } },
        { "Настоятель храма Петров пояснил, что настоятель собора Иван Петров звонил.", { "Петров", "Иван Петров" },
            {} },
        // A table's caption in its header, a top rule above it or none; a
        // surname in a row of a grid ruled off under each row stays masked.
        { "Изъяты свиньи:\n № | Владелец          | Голов | Вес, кг\n---+-------------------+-------+--------\n"
          " 1 | Зуев Пётр Ильич   |   3   |   240",
            { "Зуев Пётр Ильич" }, { "Голов" } },
        { "+---+----------+-------+\n| № | Владелец | Голов |\n+---+----------+-------+\n| 1 | Головин  |   3   |\n"
          "+---+----------+-------+\n| 2 | Зуев     |   1   |\n+---+----------+-------+",
            { "Головин", "Зуев" }, { "Голов |" } },
        // A monarch by a given name and a number; a finder after a syndrome,
        // a method or a scale; a weapon's or an illness's owner is a person.
        { "Дом построен при Петре I, указ Екатерины II, эпоха Николая II, к юбилею Петра Великого. Синдром Туретта, "
          "лечение по методу Илизарова, шкала Рихтера.",
            {}, { "Петре I", "Екатерины II", "Николая II", "Петра Великого", "Туретта", "Илизарова", "Рихтера" } },
        { "Город основан Юрием Долгоруким, возвышение Москвы при Иване Калите.", {}, { "Юрием Долгоруким", "Иване Калите" } },
        { "Симптом Щёткина–Блюмберга отрицательный, рефлекс Бабинского вызывается, симптомы Ортнера-Грекова есть.", {},
            { "Щёткина–Блюмберга", "Бабинского", "Ортнера-Грекова" } },
        // An illness named after its finder in a diagnosis; its owner after
        // the diagnosis's sentence.
        { "Диагноз: болезнь Бехтерева. Страдает болезнью Паркинсона; с диагнозом «болезнь Альцгеймера» "
          "госпитализирован.",
            {}, { "Бехтерева", "Паркинсона", "Альцгеймера" } },
        { "Диагноз: ОРВИ. Заседание отложено в связи с болезнью Петрова.", { "Петрова" }, { "ОРВИ" } },
        // A surname of an adjective's form before a word it does not agree
        // with; an adjective before its noun, its adjective or a short word.
        { "В связи с болезнью Семёновой заседание отложено. По просьбе Соколовой дело возбуждено.",
            { "Семёновой", "Соколовой" }, { "заседание отложено", "дело возбуждено" } },
        { "Деньги переданы Медведевой в присутствии свидетелей.", { "Медведевой" }, { "в присутствии свидетелей" } },
        // Before «и» and a surname that reads as no adjective: two persons.
        { "Я видел Петрову и Сидорова, потом Попову и Кузнецова.", { "Петрову", "Сидорова", "Попову", "Кузнецова" }, {} },
        // Before «и» and a verb or a preposition: a person; before «и» and an
        // adjective, or on a street after a verb of going: none.
        { "Он встретил Петрову и ушёл. Сын скучал по Петровой и плакал. Дозвонился Беловой и в тот же день уехал.",
            { "Петрову", "Петровой", "Беловой" }, { "и ушёл", "и плакал", "и в тот же день" } },
        { "Жители Московской и соседних областей, Московской и прилегающих районов. Она шла по Московской и свернула.",
            {}, { "Московской и соседних", "Московской и прилегающих", "по Московской и свернула" } },
        // After a verb or a preposition that takes a person, before a
        // preposition: a person.
        { "Пришли к Беловой в гости, были у Петровой с мужем. Позвонил Беловой в пятницу.", { "Беловой", "Петровой" },
            { "в гости", "с мужем", "в пятницу" } },
        // Two women's surnames with no plural noun after them.
        { "Я видел Баринову и Зотову, а у Шуваловой и Крыловой спросил.",
            { "Баринову", "Зотову", "Шуваловой", "Крыловой" }, {} },
        { "Решение Московского городского суда; жители Московской и Тверской областей; со стороны Ивановой улицы. "
          "Памятник Минину и Пожарскому стоит на площади.",
            {}, { "Московского городского суда", "Московской и Тверской", "Ивановой улицы", "Минину и Пожарскому стоит" } },
        { "Изъят пистолет Петрова, дело отложено в связи с болезнью Ивановой; Сидоров Иван II разряда.",
            { "Петрова", "Ивановой", "Сидоров Иван" }, {} },
        { "Отобраны пробы Петрова, у Зуевой А.С. симптомов нет.", { "Петрова", "Зуевой А.С." }, {} },
        // A test, a pose, an illness and a lab test by their finders; two
        // finders apart round a long dash.
        { "Проба Вальдштейна отрицательна, в позе Вейнгарта устойчив, страдает болезнью Бехтерева; анализ крови по "
          "Сидоренко, тест Гонсалеса, шкала Лемана — Корина: балл 3.",
            {}, { "Вальдштейна", "Вейнгарта", "Бехтерева", "Сидоренко", "Гонсалеса", "Лемана — Корина" } },
        { "Дело отложено ввиду болезни Петрова, справку выдали по Сидоренко, по шкале Лемана — Корина Анна пояснила.",
            { "Петрова", "Сидоренко", "Корина Анна" }, {} },
        { "Памятник Петрову Ивану Сергеевичу оплатила дочь; письмо директору музея Жуковой А.С. подписано от имени "
          "Кирова Д.П.",
            { "Петрову Ивану Сергеевичу", "Жуковой А.С.", "Кирова Д.П." }, {} },
        { "Смирнов, известный по кличке «Серый», задержан.", { "Смирнов", "Серый" }, {} },
        { "Ответчик Мороз К.И. пояснил, что Дед Мороз ни при чём.", { "Мороз К.И." }, { "Дед Мороз" } },
        { "Кот Василий Петрович пояснил суду. Ответчик Кот Василий Петрович возразил.", { "Кот Василий Петрович" },
            {} },
        // An author of a book cited with its place and year, an editor, an
        // applicant whose name titles a case of the European Court; a party
        // beside them, and one whose line ends on a city's letter, is masked.
        { "См.: Лозинский Р.Н., Ветлугин А.А. Вещное право. Книга вторая. М.: Статут,\n2008. С. 41; Комментарий к "
          "ГК РФ / под ред. Е.П. Кравцова и Д.О. Шумилина. – М., 2019.",
            {}, { "Лозинский Р.Н.", "Ветлугин А.А.", "Е.П. Кравцова", "Д.О. Шумилина" } },
        { "Вещное право / Р.Н. Лозинский, А.А. Ветлугин. – СПб.: Питер, 2008. Истец Кравцов Е.П. с этим не согласен.",
            { "Кравцов Е.П." }, { "Р.Н. Лозинский", "А.А. Ветлугин" } },
        { "ЕСПЧ в деле «Ветлугин против России» и по делу «Лозинский и другие против России» признал нарушение; иск "
          "Шумилина Д.О. против Кравцова Е.П. удовлетворён.",
            { "Шумилина Д.О.", "Кравцова Е.П." }, { "Ветлугин", "Лозинский" } },
        { "Ответчик Ветлугин А.А. выехал из г. Москва. М., 2019 год он провёл там же.", { "Ветлугин А.А." }, {} },
        { "В трудах Р. Н. Лозинского и в монографии\nА.А. Ветлугина, как и в романе Е.П. Кравцова, обоснован вывод.", {},
            { "Р. Н. Лозинского", "А.А. Ветлугина", "Е.П. Кравцова" } },
        { "Картина Р.Н. Лозинского «Закат» и роман «Северный ветер» А. А. Ветлугина; в заявлении «О взыскании» "
          "Е.П. Кравцов просит.",
            { "Е.П. Кравцов" }, { "Р.Н. Лозинского", "А. А. Ветлугина" } },
        { "В работах Д.О. Шумилина по ремонту кровли и в рассказе Е.П. Кравцова есть противоречия.",
            { "Д.О. Шумилина", "Е.П. Кравцова" }, {} },
        // An author before the quoted title of his work or in brackets after
        // it; a speaker before his talk's subject is a person.
        { "В программе: Р.Н. Лозинский «Осенняя песня», А. Ветлугина «Полёт»; спектакль «Метель» (Е.П. Кравцов). "
          "Слушали: Д.О. Шумилина «Об итогах года».",
            { "Д.О. Шумилина" }, { "Р.Н. Лозинский", "А. Ветлугина", "Е.П. Кравцов" } },
        // So is a speaker before a talk's title, and a firm's director in
        // brackets after its quoted name, a work's word far off.
        { "Слушали: Д.О. Шумилина «Итоги года». Выступил А. Ветлугин «Моя семья». Договор с ООО «Вектор» (А.А. "
          "Смирнов), от имени АО «Альфа» (И.И. Петров) и общества «Гамма» (Е.П. Кравцов).",
            { "Д.О. Шумилина", "А. Ветлугин", "А.А. Смирнов", "И.И. Петров", "Е.П. Кравцов" }, {} },
    });
}

// Words read as surnames by their shape alone are none where they name a
// place in the genitive after a word that takes it, a street after a short
// form in an oblique case, a car in the prepositional, a place the
// dictionary knows or a noun's bare genitive plural; persons in the same
// places stay masked.
TEST(PersonClasses, PlacesStreetsAndThingsAreNoSurnames)
{
    check({
        { "Автобус до Мытищ ушёл, маршрутка от Люберец опоздала.", {}, { "Мытищ", "Люберец" } },
        { "Он свернул в сторону пр-та Мира, а затем к пр-ту Гагарина.", {}, { "Мира", "Гагарина" } },
        { "Уехал на Логане, вернулся в синем «Солярисе».", {}, { "Логане", "Солярисе" } },
        { "В соответствии с Основами и на основании Правил и Основ оформлено.", {}, { "Основ" } },
        { "Подпись под строкой: Тверь, Советская 12-4", {}, { "Тверь" } },
        // A place's name of two words whose first has a surname's plural
        // shape; capitals joined by a small conjunction.
        { "консульство в Карловых Варах, поездка из Карловых Вар", {}, { "Карловых Варах", "Карловых Вар" } },
        // An adjective before a capitalised noun of its case names a place or a building.
        { "Маршрут идёт мимо Тверского Кремля, экскурсия в Московский Кремль; у Казанского Ивана Ильича дача.",
            { "Казанского Ивана Ильича" }, { "Тверского Кремля", "Московский Кремль" } },
        // A surname before a capitalised word for a person in columns set by blanks.
        { "Список смены:\nБаринова     Медсестра     стаж 5 лет\nЗотова       Санитарка     стаж 2 года",
            { "Баринова", "Зотова" }, { "Медсестра", "Санитарка" } },
        { "член Бердского РО ВООиР, билет общества НИиП", {}, { "ВООиР", "НИиП" } },
        { "Нарушены СанПиН 2.1.3684-21 и СНиП 2.07.01-89, требования СанПиН.", {}, { "СанПиН 2.1", "СНиП" } },
        // The name after a unit of a foreign land, uninflected, and a stop's
        // quoted name, a list of them too.
        { "уроженец г. Мазари-Шариф\nпровинции Балх (Исламская Республика Афганистан), жил в штате Гуджарат и "
          "округе Кунар.",
            {}, { "Балх", "Гуджарат", "Кунар" } },
        { "в маршрутном такси между остановками «Эльмаш» и\n«Уралмаш» пропала барсетка; вышел на ост. «Химмаш», "
          "у станции метро «Динамо».",
            {}, { "«Эльмаш»", "«Уралмаш»", "«Химмаш»", "«Динамо»" } },
        // A city a person's surname names, after the city's word.
        { "Водитель Чехов Антон Павлович ехал в г. Чехов, затем жил в городе Чехове; Чехову вручена повестка.",
            { "Чехов Антон Павлович", "Чехову" }, { "г. Чехов,", "городе Чехове;" } },
        // Neighbours.
        { "Доехали до Иванова, у Петрова спросили, женился на Смирновой, фамилию Ключников назвал.",
            { "Иванова", "Петрова", "Смирновой", "Ключников" }, {} },
        { "гостили у Карловых летом, у Карловых Ивана, режиссёр ДиКаприо", { "Карловых", "Карловых Ивана", "ДиКаприо" },
            {} },
        { "Губернатору области Петрову Ивану Сергеевичу, прокурору округа Смирновой, главе провинции Рахими Ахмаду.",
            { "Петрову Ивану Сергеевичу", "Смирновой", "Рахими Ахмаду" }, {} },
    });
}

// An initial of two letters for a sound of one letter of another script
// before a one-letter initial belongs to the person; a unit after a number
// does not.
TEST(PersonClasses, TwoLetterInitials)
{
    check({
        { "Заявитель ____________ А. Ш. Хамидзай\n    Переводчик ____________ Дж. Р. Назаров\nЗаявление принято",
            { "А. Ш. Хамидзай", "Дж. Р. Назаров" }, { "Переводчик ____________", "Заявление принято" } },
        { "Перевёл Дж.Р. Назаров, подписала Кх. Б. Юсупова.", { "Дж.Р. Назаров" }, { "Перевёл", "подписала Кх." } },
        { "Энергия удара 50 Дж. Р. Петров измерил её.", { "Р. Петров" }, { "50 Дж." } },
    });
}

// A pet's name the text gives after «кличка» or «по имени» is no person
// where it stands alone again, in any case; a person whose name begins so,
// and a person's nickname met again, stay masked.
TEST(PersonClasses, APetsNameAgainIsNoPerson)
{
    check({
        { "Собака по кличке Найда убежала со двора. Соседка видела, как Найда бежала к реке; Найду нашли вечером.", {},
            { "Найда бежала", "Найду нашли" } },
        { "кошку по имени Мурка искали два дня, Мурку нашла соседка Петрова Анна Ивановна",
            { "Петрова Анна Ивановна" }, { "Мурку нашла" } },
        { "щенок по кличке Граф пропал. Графа видели у школы.", {}, { "Графа видели" } },
        // Neighbours.
        { "собака по кличке Дана живёт у хозяйки, свидетель Данила Орлов пояснил", { "Данила Орлов" }, {} },
        { "Смирнов, известный по кличке «Серый», задержан. Серый вину признал.", { "Смирнов", "Серый", "Серый" },
            {} },
    });
}

// A play's characters in the column headed «Роль» of its cast list, and
// their names met again in any case, are no persons; the actors are.
TEST(PersonClasses, CharactersOfACastList)
{
    check({
        { "Распределение ролей:\n"
          " Роль                     | Исполнитель\n"
          "--------------------------+------------------------\n"
          " Хлестаков Иван Петрович  | Лапин О.И.\n"
          " Марья Антоновна, дочь    | Зуева А.В.\n"
          "\nРоль Хлестакова исполняет Лапин Олег, на роль Марьи Антоновны введена Зуева Анна.",
            { "Лапин О.И.", "Зуева А.В.", "Лапин Олег", "Зуева Анна" },
            { "Хлестаков Иван Петрович", "Марья Антоновна", "Роль Хлестакова", "Марьи Антоновны" } },
        // A column of another heading names persons.
        { " Должность   | Сотрудник\n-------------+----------------\n Кассир      | Хлестаков Иван Петрович",
            { "Хлестаков Иван Петрович" }, {} },
        // An actor whose name holds a character's given name or a
        // surname's suffix after it is a person, named alone too.
        { " Роль                     | Исполнитель\n"
          "--------------------------+------------------------\n"
          " Городничий Антон         | Лапин О.И.\n"
          " Анна Андреевна, жена     | Зуева А.В.\n"
          "\nРоль Городничего репетирует Антонов Пётр, с Анной Веригиной.",
            { "Антонов Пётр", "Анной Веригиной" }, { "Роль Городничего" } },
        { " Роль                     | Исполнитель\n"
          "--------------------------+------------------------\n"
          " Городничий Антон         | Лапин О.И.\n"
          "\nРоль Городничего репетирует Антонов Антон.",
            { "Антонов Антон" }, { "Роль Городничего" } },
    });
}

// After a firm is masked, its short name alone (the quoted name, or the
// first part of a hyphenated one) written with its capital is that firm.
TEST(PersonClasses, ShortNamesOfAMaskedFirm)
{
    const struct {
        const char* text;
        std::vector<const char*> same;
        std::vector<const char*> clear;
    } cases[] = {
        { "ООО «Стройресурс-Урал» заключило договор. Стройресурс обязался поставить товар.",
            { "ООО «Стройресурс-Урал»", "Стройресурс" }, {} },
        { "Между ООО «Техносила-М» и истцом заключён договор. Техносила товар не поставила, техносила — не слово.",
            { "ООО «Техносила-М»", "Техносила" }, { "техносила" } },
        { "АО «Вектор Плюс» ответило. Вектор Плюс долг не вернул.", { "АО «Вектор Плюс»", "Вектор Плюс" }, {} },
        { "ООО «Ромашка» ответило. Ромашка долг не вернула, а ромашка цветёт.", { "ООО «Ромашка»", "Ромашка" },
            { "ромашка цветёт" } },
        // A heading in capitals holds the short name as its own word; in
        // capitals alone on its line, or among small letters, it is the firm.
        { "ВЫПИСКА: ЖИЛИЩНАЯ КНИГА\nВыдана ООО «УК «Жилищная» 12.05.2024.\nЖИЛИЩНАЯ\nЖилищная ответила.",
            { "ООО «УК «Жилищная»", "ЖИЛИЩНАЯ", "Жилищная" }, { "ВЫПИСКА: ЖИЛИЩНАЯ КНИГА" } },
    };
    for (const auto& c : cases)
        expect_one_key(c.text, c.same, c.clear);
    // A short name two firms share is masked as a value of its own.
    AnonStore store(1);
    Anonymizer anon(store);
    const AnonResult r = anon.analyze(
        q("Договор заключили ООО «Вектор-Юг» и ООО «Вектор-Север». Вектор товар не поставил."), { .save = false });
    const QStringList keys = keys_of(r, { "ООО «Вектор-Юг»", "ООО «Вектор-Север»", "Вектор" });
    EXPECT_FALSE(keys[2].isEmpty()) << r.text.toStdString();
    EXPECT_NE(keys[2], keys[0]) << r.text.toStdString();
    EXPECT_NE(keys[2], keys[1]) << r.text.toStdString();
}

// A common noun before a given name and patronymic in an oblique case that
// agrees with them is their surname also where it opens a sentence or a
// wrapped line; the surname alone later after a role word or inside a
// sentence is the same person. The noun opening a sentence, an object
// before a name in the genitive and the town word «Г.» stay in clear.
TEST(PersonClasses, CommonNounSurnamesInObliqueCases)
{
    check({
        { "Дом завещаю внуку\nЗиме Артёму Викторовичу, 19.05.2004.", { "Зиме Артёму Викторовичу" }, { "внуку" } },
        { "Зиме Артёму Викторовичу передать ключи.", { "Зиме Артёму Викторовичу" }, { "передать ключи" } },
        { "Гвоздём Олегом Петровичем подписан акт.", { "Гвоздём Олегом Петровичем" }, { "подписан акт" } },
        { "Имущество перешло в пользу внучки\nЗимы Алёны Викторовны.", { "Зимы Алёны Викторовны" }, {} },
        { "Показания Ивана Петровича оглашены. Действия Ольги Сергеевны обжалованы.",
            { "Ивана Петровича", "Ольги Сергеевны" }, { "Показания", "Действия" } },
        { "ЖЕЛЕЗНОДОРОЖНЫЙ РАЙОННЫЙ СУД Г. НОВОСИБИРСКА В СОСТАВЕ СУДЬИ ТКАЧЕНКО О.В.", { "ТКАЧЕНКО О.В." },
            { "Г. НОВОСИБИРСКА" } },
        { "Реестр:\n№ | Собственник | Голосов\n1 | Кукушкина Елена Павловна | 29,1", { "Кукушкина Елена Павловна" },
            { "| Голосов" } },
    });
    const struct {
        const char* text;
        std::vector<const char*> same;
        std::vector<const char*> clear;
    } cases[] = {
        { "Передать ключи Зиме Ольге Николаевне. Ответчице Зиме направить копию. Зима выдалась холодной, к зиме "
          "готовились.",
            { "Зиме Ольге Николаевне", "Зиме" }, { "Зима выдалась", "к зиме" } },
        { "Телефон принят приёмщиком Голубем Д. С. Индикаторы в норме. Приёмщик Голубь заверил меня, а голубь "
          "улетел.",
            { "Голубем Д. С.", "Голубь" }, { "Индикаторы", "а голубь улетел" } },
    };
    for (const auto& c : cases)
        expect_one_key(c.text, c.same, c.clear);
}

// Initials broken by a line, after the surname or before it, are one
// mention; a letter after an abbreviation's dot above stays apart.
TEST(PersonClasses, InitialsBrokenByALine)
{
    check({
        { "под председательством судьи Подгорной Е.\nА.\nПри себе иметь паспорт.", { "Подгорной Е.\nА." },
            { "\nПри себе" } },
        { "Судья Е.\nА. Подгорная", { "Е.\nА. Подгорная" }, { "Судья" } },
        { "Ответчик Кузнецова М.\nВ. пояснила суду.", { "Кузнецова М.\nВ." }, { "пояснила суду" } },
        { "Подписал: Е.\nА. Подгорная", { "Е.\nА. Подгорная" }, { "Подписал:" } },
        // After the verb a signature opens with.
        { "С протоколом ознакомлен, замечаний не имею Н.\nТ. Шевченко.", { "Н.\nТ. Шевченко" },
            { "замечаний не имею" } },
        { "Документы получил Р.\nС. Ильина", { "Р.\nС. Ильина" }, { "Документы получил" } },
        // A double given name's initial on either side of the break.
        { "изготовлено судьёй Булатовой-Коваль Г.-А.\nП. в окончательной форме", { "Булатовой-Коваль Г.-А.\nП." },
            { "в окончательной форме" } },
        { "удостоверена нотариусом\nЛаврова\nГ.-Ж.О., зарегистрирована", { "Лаврова\nГ.-Ж.О." }, { "зарегистрирована" } },
        { "замечаний не имею Э.-М.\nИ. Пушкарёв.", { "Э.-М.\nИ. Пушкарёв" }, { "замечаний не имею" } },
        // After a conjunction or a verb, in any case, a surname the
        // dictionary lacks and one in capitals.
        { "в присутствии понятых Ивлева В.Т. и Н.\nА. Тена произведён осмотр", { "Ивлева В.Т.", "Н.\nА. Тена" },
            { "произведён осмотр" } },
        { "Доверенность выдана Р.\n   Ш. Зайнагабдинову сроком на год", { "Р.\n   Ш. Зайнагабдинову" }, { "сроком на год" } },
        { "ПОДПИСАЛ Г.\nТ. ХУДАЙБЕРДЫЕВ", { "Г.\nТ. ХУДАЙБЕРДЫЕВ" }, { "ПОДПИСАЛ" } },
        // In an operative part set in capitals the initials below go with the
        // surname above, not with the adjective or thing after them.
        { "РЕШИЛ:\nПРИЗНАТЬ ГОЛУБЦОВУ\nТ.Е. УТРАТИВШЕЙ ПРАВО ПОЛЬЗОВАНИЯ ЖИЛЫМ ПОМЕЩЕНИЕМ.", { "ГОЛУБЦОВУ\nТ.Е." },
            { "ПРИЗНАТЬ", "УТРАТИВШЕЙ ПРАВО" } },
        { "ВЗЫСКАТЬ С КАШТАНОВОЙ\nЛ.П. ГОСУДАРСТВЕННУЮ ПОШЛИНУ; ВЗЫСКАТЬ С ЗАВАДСКОГО\nО.М. ЗАДОЛЖЕННОСТЬ.",
            { "КАШТАНОВОЙ\nЛ.П.", "ЗАВАДСКОГО\nО.М." }, { "ГОСУДАРСТВЕННУЮ ПОШЛИНУ", "ЗАДОЛЖЕННОСТЬ" } },
        { "ПРИЗНАТЬ НАГОРНОВА\nВ.Ю. ВИНОВНЫМ В СОВЕРШЕНИИ ПРЕСТУПЛЕНИЯ", { "НАГОРНОВА\nВ.Ю." },
            { "ВИНОВНЫМ В СОВЕРШЕНИИ" } },
        // On one line too; a surname alone after the order's verb, the
        // preposition after it left in clear.
        { "ПРИЗНАТЬ КАШТАНОВА Д.В. УТРАТИВШИМ ПРАВО ПОЛЬЗОВАНИЯ.", { "КАШТАНОВА Д.В." }, { "УТРАТИВШИМ ПРАВО" } },
        { "ВЗЫСКАТЬ В ПОЛЬЗУ ПАВЛА ПЕТРОВИЧА ПАК 500 РУБ. ТРЕБОВАНИЯ К ГЛЕБУ ИВАНОВИЧУ УДОВЛЕТВОРИТЬ. В ОТНОШЕНИИ "
          "ИВАНА ИЛЬИЧА ШИЛО.",
            { "ПАВЛА ПЕТРОВИЧА ПАК", "ГЛЕБУ ИВАНОВИЧУ", "ИВАНА ИЛЬИЧА ШИЛО" },
            { "В ПОЛЬЗУ ", " УДОВЛЕТВОРИТЬ", "В ОТНОШЕНИИ " } },
        // A surname that is also a town's name is no phrase's noun after the preposition.
        { "ВЗЫСКАТЬ С ЛЫТКАРИНА ПАВЛА ПЕТРОВИЧА 900 РУБ. ВЗЫСКАТЬ С ЕЛЬЦОВОЙ НИНЫ ИЛЬИНИЧНЫ 500 РУБ.",
            { "ЛЫТКАРИНА ПАВЛА ПЕТРОВИЧА", "ЕЛЬЦОВОЙ НИНЫ ИЛЬИНИЧНЫ" }, { "ВЗЫСКАТЬ С ", " 900 РУБ." } },
        { "ТРЕБОВАНИЯ М.А. СЕДЫХ К РЫЖИКОВОЙ ОЛЬГЕ ИВАНОВНЕ УДОВЛЕТВОРИТЬ.", { "М.А. СЕДЫХ", "РЫЖИКОВОЙ ОЛЬГЕ ИВАНОВНЕ" },
            { "ТРЕБОВАНИЯ ", " УДОВЛЕТВОРИТЬ" } },
        { "ТРЕБОВАНИЯ Н. А. РЫЖИКОВОЙ К АРТЁМУ АНДРЕЕВИЧУ СЕДЫХ УДОВЛЕТВОРИТЬ.",
            { "Н. А. РЫЖИКОВОЙ", "АРТЁМУ АНДРЕЕВИЧУ СЕДЫХ" }, { "ТРЕБОВАНИЯ ", " К ", " УДОВЛЕТВОРИТЬ" } },
        { "ТРЕБОВАНИЯ ЛАВРОВА С. В. УДОВЛЕТВОРИТЬ. ГРАЧЁВА К.С. ЗАРЕГИСТРИРОВАН В Г. ГАЛИЧЕ.",
            { "ЛАВРОВА С. В.", "ГРАЧЁВА К.С." }, { "УДОВЛЕТВОРИТЬ", "ЗАРЕГИСТРИРОВАН В" } },
        { "ВЫСЕЛИТЬ ЛАСТОЧКИНУ ЮЛИЮ АНДРЕЕВНУ ИЗ КВАРТИРЫ, РЫЖИКОВА Г.В. ИЗ КОМНАТЫ; ОТКАЗАТЬ ИВАНОВУ И.И. ВО ВСЁМ.",
            { "ЛАСТОЧКИНУ ЮЛИЮ АНДРЕЕВНУ", "РЫЖИКОВА Г.В.", "ИВАНОВУ И.И." }, { " ИЗ КВАРТИРЫ", " ИЗ КОМНАТЫ", " ВО ВСЁМ" } },
        { "ВЫСЕЛИТЬ ЗУЕВА ИЗ ЖИЛОГО ПОМЕЩЕНИЯ. ОТКАЗАТЬ ГРАЧЁВОЙ В ИСКЕ. ВЗЫСКАТЬ С ОРЛОВОЙ В ПОЛЬЗУ ЩЕГЛОВА 900 РУБ.",
            { "ЗУЕВА", "ГРАЧЁВОЙ", "ОРЛОВОЙ", "ЩЕГЛОВА" }, { "ВЫСЕЛИТЬ ", " ИЗ ЖИЛОГО", " В ИСКЕ", " В ПОЛЬЗУ " } },
        { "ПРИЗНАТЬ НЕДЕЙСТВИТЕЛЬНЫМ ДОГОВОР. ВЗЫСКАТЬ С ОТВЕТЧИКА В ПОЛЬЗУ ГОСУДАРСТВА. ОБЯЗАТЬ АДМИНИСТРАЦИЮ ВЫДАТЬ.", {},
            { "НЕДЕЙСТВИТЕЛЬНЫМ ДОГОВОР", "ОТВЕТЧИКА В ПОЛЬЗУ ГОСУДАРСТВА", "АДМИНИСТРАЦИЮ ВЫДАТЬ" } },
        // A surname opening the line below with the initials is the next person.
        { "ПОНЯТЫЕ: КУЛАГИНА\nС.И. ПАСТУХОВ", { "КУЛАГИНА", "С.И. ПАСТУХОВ" }, { "ПОНЯТЫЕ:" } },
        // A house's or a part's letter above stays apart.
        { "литера А.\nБ. Иванов подписал", { "Б. Иванов" }, { "литера А." } },
        { "в корпусе д. 5 А.\nБ. Иванов подписал", { "Б. Иванов" }, { "5 А." } },
    });
    // A letter of a thing at a line's end stays apart from the initial and
    // the surname below.
    for (const char* t :
        { "проживает: ул. Ленина, д. 5, корп. А.\nБ. Иванов пояснил.", "См. приложение А.\nБ. Иванов пояснил.",
            "согласно пункту А.\nБ. Иванов пояснил." }) {
        AnonStore store(1);
        Anonymizer anon(store);
        const AnonResult r = anon.analyze(q(t), { .save = false });
        const QStringList keys = keys_of(r, { "Б. Иванов" });
        EXPECT_FALSE(keys[0].isEmpty()) << r.text.toStdString();
    }
}

// The person's value restored from a placeholder keeps the letters of its
// surname as written, «ё» included, in every case.
TEST(PersonClasses, RestoredSurnamesKeepTheirLetters)
{
    for (const char* t : { "Выдать Карасёву Ивану Петровичу копию. Карасёв Иван Петрович не явился.",
             "Передать ключи Зиме Ольге Николаевне. Зима Ольга Николаевна подписала акт.",
             "Взыскать с Королёва Артёма Семёновича долг. Королёву Артёму Семёновичу направить копию.",
             "Договор подписан Кривых Петром Ивановичем.", "Спор с соседом Бураком Витольдом разрешён." }) {
        AnonStore store(1);
        Anonymizer anon(store);
        const AnonResult r = anon.analyze(q(t), { .save = false });
        EXPECT_NE(r.text, q(t));
        EXPECT_EQ(anon.restore(r.text), q(t)) << r.text.toStdString();
    }
}

// A passenger's name in a ticket's form, Latin capitals with a slash, with
// or without a title after it, and in a booking's numbered lines; slashed
// words that are no name and a booking's labels stay.
TEST(PersonClasses, PassengersNamesInTheTicketForm)
{
    check({
        { "Пассажир: IVANOVA/ANNA MRS, рейс SU 1234.", { "IVANOVA/ANNA" }, { "MRS, рейс SU 1234" } },
        { "Пассажиры PETROV/IVAN SERGEEVICH MR и SIDOROV/PETR, NGUYEN/THI LAN MS.",
            { "PETROV/IVAN SERGEEVICH", "SIDOROV/PETR", "NGUYEN/THI LAN" }, { " MR и ", " MS." } },
        { "1 | KUZNETSOVA/MARIA MRS | 5552123456789", { "KUZNETSOVA/MARIA" }, { "MRS |" } },
        { "Протоколы TCP/IP и AND/OR, формат PDF/A, путь USR/LOCAL/BIN.", {},
            { "TCP/IP", "AND/OR", "PDF/A", "USR/LOCAL/BIN" } },
        // A booking's numbered lines: a title glued to the given name, or
        // before the name or closing its line with no slash; its labels stay.
        { "BOOKING REF: Q4LMZX\n1. ORBELYAN/NARINEMRS\n2.1MISS ZHALGAS TOKHTAROVA\n3. VAITKUTE RUGILE MR\n4. TEN/DENISMR",
            { "ORBELYAN/NARINE", "ZHALGAS TOKHTAROVA", "VAITKUTE RUGILE", "TEN/DENIS" },
            { "BOOKING REF", "MRS\n", "MISS ", " MR\n", "]MR" } },
        { "1. MR PRESIDENT SAID\nTICKET NUMBER 5552123456789", {}, { "PRESIDENT SAID", "TICKET NUMBER" } },
    });
}

// A surname, a given name and a patronymic each in a cell of its own after
// its label, in capitals or not, in tables of bars, tabs or aligned blanks,
// in a form's lines with a colon and in the columns under such labels. A
// label's cell, a common word or a missing part's word in its slot, and the
// cells of other labels stay in clear.
TEST(PersonClasses, NamePartsInCellsOfTheirOwn)
{
    check({
        { "| 24 | Фамилия | КОТОВ |\n|  | Имя | АРТЕМ |\n|  | Отчество | СЕРГЕЕВИЧ |\n| 25 | ИНН | 165812345678 |\n"
          "| 26 | Должность | ДИРЕКТОР |",
            { "КОТОВ", "АРТЕМ", "СЕРГЕЕВИЧ" }, { "| Фамилия |", "| Имя |", "| Отчество |", "| ДИРЕКТОР |" } },
        { "Фамилия\tГабдрахманов\nИмя\tИльнур\nОтчество\tРашитович\nГражданство\tРФ",
            { "Габдрахманов", "Ильнур", "Рашитович" }, { "Гражданство\tРФ" } },
        { "1     Фамилия                ОГАНЕСЯН\n2     Имя                    РОБЕРТ\n"
          "3     Отчество               АРМЕНОВИЧ\n4     Пол                    МУЖСКОЙ",
            { "ОГАНЕСЯН", "РОБЕРТ", "АРМЕНОВИЧ" }, { "МУЖСКОЙ" } },
        { "Фамилия: ЛОПАТИН\nИмя: ДЕНИС\nОтчество (при наличии): ВЯЧЕСЛАВОВИЧ\nСтатус: учредитель",
            { "ЛОПАТИН", "ДЕНИС", "ВЯЧЕСЛАВОВИЧ" }, { "Статус: учредитель" } },
        // A form's numbered items before the labels.
        { "1.1. Фамилия: ТИХОНОВ\n1.2. Имя: ЛЕВ\n1.3. Отчество: ГЛЕБОВИЧ\n1.4. Пол: муж.", { "ТИХОНОВ", "ЛЕВ", "ГЛЕБОВИЧ" },
            { "1.4. Пол: муж." } },
        { "| Фамилия | Имя | Отчество | Роль |\n| Сафиуллина | Гузель | Ринатовна | участник |",
            { "Сафиуллина", "Гузель", "Ринатовна" }, { "| участник |" } },
        { "| Фамилия / Surname | IVANOVA |\n| Имя / Given names | MARIA |", { "IVANOVA", "MARIA" }, { "Surname" } },
        { "| Фамилия: ШЕВЧУК |\n| Имя: ЕЛЕНА |\n|------------------|", { "ШЕВЧУК", "ЕЛЕНА" }, { "| Фамилия: " } },
        // A form's blanks, runs of underscores around each part, one field or
        // several to a line.
        { "Фамилия ______ КОВАЛЬЧУК ______ Имя ______ ТАРАС ______\nОтчество (при наличии) ______ БОГДАНОВИЧ ______",
            { "КОВАЛЬЧУК", "ТАРАС", "БОГДАНОВИЧ" },
            { "Фамилия ______", "Имя ______", "Отчество (при наличии) ______" } },
        { "Фамилия: ___ Левченко ___ Имя: ___ Дарина ___ Отчество: ___ Тимуровна ___\nПол ___ жен. ___",
            { "Левченко", "Дарина", "Тимуровна" }, { "Пол ___ жен. ___" } },
        { "Фамилия / Surname ____ GORBUNOVA ____ Имя / Given names ____ ALISA ____\nДата ____ 01.02.2020 ____",
            { "GORBUNOVA", "ALISA" }, { "Surname", "Given names", "01.02.2020" } },
        // The full name on a blank line of the form above them, the
        // underscores glued to it: met again whole, not by its parts.
        { "Я, _____________Сафиуллин Марат Ренатович_____________\n          (фамилия, имя, отчество)\n"
          "1. Фамилия __САФИУЛЛИН__   2. Имя __МАРАТ__   3. Отчество __РЕНАТОВИЧ__",
            { "Сафиуллин Марат Ренатович", "САФИУЛЛИН", "МАРАТ", "РЕНАТОВИЧ" }, { "(фамилия, имя, отчество)" } },
        { "Я, _____________Хайбуллин Ильдар Рустемович_____________\n"
          "1. Фамилия ХАЙБУЛЛИН   2. Имя ИЛЬДАР   3. Отчество РУСТЕМОВИЧ",
            { "Хайбуллин Ильдар Рустемович", "ХАЙБУЛЛИН", "ИЛЬДАР", "РУСТЕМОВИЧ" }, {} },
        // Several labels with their values on one line, wide blanks between.
        { "Фамилия: ЮСУПОВА          Имя: ДИЛЯРА          Отчество: ФАРИДОВНА\nСтатус: заявитель",
            { "ЮСУПОВА", "ДИЛЯРА", "ФАРИДОВНА" }, { "Имя:", "Отчество:", "Статус: заявитель" } },
        { "Фамилия: НАЗАРОВ     Имя: ОЙБЕК     Отчество: ШАВКАТ ЎҒЛИ\nИмя (латиницей): OYBEK     Пол: муж.",
            { "НАЗАРОВ", "ОЙБЕК", "ШАВКАТ ЎҒЛИ", "OYBEK" }, { "Пол: муж." } },
        { "Фамилия: Гасанова     Имя: Нармин     Отчество: Эльдар кызы", { "Гасанова", "Нармин", "Эльдар кызы" }, {} },
        // Labels in a form's capitals with one blank and no colon before each
        // value, several to a line or one to a line under each other.
        { "1. Фамилия КАЛИНИЧЕНКО        Имя ДМИТРИЙ        Отчество АЛЕКСАНДРОВИЧ\n2. Дата рождения 23.09.1991",
            { "КАЛИНИЧЕНКО", "ДМИТРИЙ", "АЛЕКСАНДРОВИЧ" }, { "2. Дата рождения" } },
        { "   фамилия СОКОЛОВА        имя ЛАРИСА        отчество АНАТОЛЬЕВНА\n   дата рождения 14.08.1966",
            { "СОКОЛОВА", "ЛАРИСА", "АНАТОЛЬЕВНА" }, { "дата рождения" } },
        { "1. Фамилия ГАЙНУЛЛИНА\n   Имя АЛСУ\n   Отчество РУСТЕМОВНА\n2. Изменяли ли фамилию, имя, отчество",
            { "ГАЙНУЛЛИНА", "АЛСУ", "РУСТЕМОВНА" }, { "2. Изменяли ли фамилию, имя, отчество" } },
        { "Фамилия ХОДЖАЕВ\tИмя ОЙБЕК\tОтчество ШАВКАТ ЎҒЛИ\nПол МУЖ.", { "ХОДЖАЕВ", "ОЙБЕК", "ШАВКАТ ЎҒЛИ" },
            { "Пол МУЖ." } },
        { "Имя ТАМАРА\nФамилия ЛИСИЦЫНА\nГражданство РОССИЯ", { "ТАМАРА", "ЛИСИЦЫНА" }, { "РОССИЯ" } },
        // Written as names are, one to a line under each other, a given name
        // that is a common noun and a cut particle too.
        { "Отец\nФамилия Рзаевли\nИмя Рауф\nОтчество Тофик о.\nМать\nФамилия Метревели\nИмя Лиана\nОтчество Ревазовна",
            { "Рзаевли", "Рауф", "Тофик о.", "Метревели", "Лиана", "Ревазовна" }, { "Отец", "Мать" } },
        // Each part on the line under its label alone, a colon after the
        // label or none; a common word or the next label under it is none.
        { "Сведения о заявителе\nФамилия\nЛюбомудров\nИмя\nВера\nОтчество\nСтепановна\nДата рождения\n03.04.1977",
            { "Любомудров", "Вера", "Степановна" }, { "Сведения о заявителе", "Дата рождения" } },
        { "1. Фамилия:\nКрапивина\n2. Имя:\nЛюбовь\n3. Отчество:\nИльинична\n4. Пол:\nженский",
            { "Крапивина", "Любовь", "Ильинична" }, { "4. Пол:", "женский" } },
        { "Фамилия\nИмя\nОтчество\nПодпись\nФамилия:\nУказывается полностью\nИмя\nПользователя", {},
            { "Имя\nОтчество\nПодпись", "Указывается полностью", "Пользователя" } },
        // The sex's label after a patronymic is no given name («Пол»).
        { "Фамилия ЛАПИН   Имя КОРНЕЙ\nОтчество ИЛЬИЧ   Пол МУЖ\nОтчество ИЛЬИНИЧНА    Пол: женский   Гражданство РФ",
            { "ЛАПИН", "КОРНЕЙ", "ИЛЬИЧ", "ИЛЬИНИЧНА" }, { "Пол МУЖ", "Пол: женский" } },
        { "| Отчество | ИЛЬИЧ | Пол | М |\n| Отчество | ПЕТРОВНА\tПол ж. |", { "ИЛЬИЧ", "ПЕТРОВНА" },
            { "| Пол | М |", "Пол ж." } },
        { "Фамилия ИВАНОВА Имя МАРИЯ Отчество ПЕТРОВНА\nДата рождения 01.01.1990", { "ИВАНОВА", "МАРИЯ", "ПЕТРОВНА" },
            { "Дата рождения" } },
        // Look-alikes.
        { "Код: 77     Тип: ОСНОВНОЙ     Имя: файла", {}, { "ОСНОВНОЙ", "файла" } },
        { "Имя Пользователя\nФамилия Указана\nИмя Файла", {}, { "Пользователя", "Указана", "Файла" } },
        { "Имя ПОЛЬЗОВАТЕЛЯ        Пароль СЕКРЕТ\nИмя ФАЙЛА        Размер 12 КБ\nИмя ФАЙЛА Отчество ОТЧЁТ", {},
            { "ПОЛЬЗОВАТЕЛЯ", "СЕКРЕТ", "Имя ФАЙЛА Отчество ОТЧЁТ" } },
        { "| Имя | Тип | Описание |\n| Отчество | отсутствует |\n| Фамилия | — |", {},
            { "| Тип | Описание |", "| отсутствует |" } },
        { "Отчество (при наличии) ______ НЕТ ______\nИмя ____ файла ____ Подпись ________\nГражданство ____ РОССИЯ "
          "____",
            {}, { "НЕТ", "Имя ____ файла", "РОССИЯ" } },
    });
}

// A name part's cell that holds its Latin spelling after a slash, or a
// remark in brackets after it, and the labels of a former name part.
TEST(PersonClasses, BilingualAndFormerNamePartsInCells)
{
    check({
        { "| Фамилия / Surname | КОРНИЛОВА / KORNILOVA |\n| Имя / Given name | АНАСТАСИЯ / ANASTASIA |\n"
          "| Прежняя фамилия | ДАНИЛЕНКО (до 2012 г.) |\n| Дата рождения | 19.01.1988 |",
            { "КОРНИЛОВА", "KORNILOVA", "АНАСТАСИЯ", "ANASTASIA", "ДАНИЛЕНКО" },
            { "| Имя / Given name |", "(до 2012 г.) |", "| Прежняя фамилия |" } },
        { "| Фамилия при рождении | СЕМЁНОВА |\n| Прежнее имя | ОКСАНА (до 2015 г.) |\n"
          "| Отчество / Patronymic | ИГОРЕВНА / IGOREVNA |\n| Пол | ЖЕН |",
            { "СЕМЁНОВА", "ОКСАНА", "ИГОРЕВНА", "IGOREVNA" }, { "| Фамилия при рождении |", "(до 2015 г.)", "| ЖЕН |" } },
        { "Девичья фамилия: ГОНЧАРУК\nПрежняя фамилия: нет", { "ГОНЧАРУК" }, { "Прежняя фамилия: нет" } },
        // The English label first, or alone; the Latin spelling first.
        { "Surname / Фамилия        HOFFMANN / Хоффманн\nName / Имя               GREGOR / Грегор\n"
          "Visa                     34 5512093",
            { "HOFFMANN", "Хоффманн", "GREGOR", "Грегор" }, { "Surname / Фамилия", "Name / Имя" } },
        { "| Family name | Given names | Visa |\n| PETERSEN | ANNA LUISE | 34 5512094 |\n\nRoom 214 paid",
            { "PETERSEN" }, { "Family name | Given names | Visa", "Room 214 paid" } },
        { "| Name | Qty |\n| Laptop | 2 |", {}, { "Laptop" } },
        // Look-alikes: no name part on either side of the slash, a remark alone.
        { "| Имя / Name | файл / file |\n| Прежняя фамилия | (не менялась) |\n| Фамилия | да / нет |", {},
            { "файл / file", "(не менялась)", "да / нет" } },
    });
}

// A name part met alone again is the same person's each time: one key for
// every mention of a lone patronymic, as for a lone given name; a given
// name and patronymic alone are the person's whose entry took them.
TEST(PersonClasses, LoneNamePartsKeepOneKey)
{
    AnonStore store(1);
    Anonymizer anon(store);
    const AnonResult r = anon.analyze(q("| Фамилия | КОТОВ |\n| Имя | АРТЕМ |\n| Отчество | СЕРГЕЕВИЧ |\n"
                                        "| Фамилия | ЛОПАТИН |\n| Имя | ДЕНИС |\n| Отчество | ВЯЧЕСЛАВОВИЧ |\n"
                                        "| Фамилия | КОТОВ |\n| Имя | АРТЕМ |\n| Отчество | СЕРГЕЕВИЧ |\n"),
        { .save = false });
    QStringList keys;
    for (const Replacement& rep : r.replacements)
        if (rep.original == q("СЕРГЕЕВИЧ") || rep.original == q("ВЯЧЕСЛАВОВИЧ"))
            keys << rep.original + u'=' + rep.key;
    keys.removeDuplicates();
    EXPECT_EQ(keys.size(), 2) << keys.join(u' ').toStdString() << "\n  " << r.text.toStdString();
    // A surname met first, then with the given name and patronymic that the
    // entry takes, then the given name and patronymic alone among others.
    expect_one_key("Ответчик Котов явился. Копию вручить Котову Артёму Сергеевичу. Иван Петрович и Артём Ильич ушли, "
                   "а затем Артём Сергеевич вернулся.",
        { "Котов", "Котову Артёму Сергеевичу", "Артём Сергеевич" }, { "ушли" });
}

// A seal's «М.П.» set apart beside a signatory's name is no initials of it;
// the name's own initials stay with it. The letters of a municipal unit
// before a settlement's word («Г.О. ГОРОД КАЗАНЬ») and an adjective before
// its noun under initials («М. П.⏎Межевой план») are no person. A person's
// initials written close to the surname are masked.
TEST(PersonClasses, SealsUnitsAndThingsBesideInitials)
{
    check({
        { "Уплачено 700 руб.\nМ.А. Белоусова    М.П.      52 АА 6127031\n", { "М.А. Белоусова" }, { "М.П." } },
        { "Кадастровый инженер ____________ /Д. В. Ерохин/          14.05.2024\n"
          "                                               М. П.\nМежевой план подготовлен в форме документа.",
            { "Д. В. Ерохин" }, { "М. П.\nМежевой план подготовлен" } },
        { "Межевой план                                   Лист 9\nМинистр ______ (подпись)       М. П.", {},
            { "Межевой план", "(подпись)       М. П." } },
        { "Петров М.П. подписал акт, М.П. Сидоров его утвердил.", { "Петров М.П.", "М.П. Сидоров" },
            { "подписал акт", "его утвердил" } },
        { "брат Вайвод Арвид\n(Arvīds Vaivods), проживающий в Берлине", { "Вайвод Арвид", "Arvīds Vaivods" },
            { "проживающий" } },
        // A house's letter glued to its number is no initial of the name
        // opening the next sentence.
        { "Он живёт в доме 17В. Ерёмин Т.К. живёт там же.", { "Ерёмин Т.К." }, { "17В." } },
        { "согласно п. 4А. Ерёмина Т.К. обязуется", { "Ерёмина Т.К." }, { "4А." } },
    });
    for (const char* t : { "| Место нахождения | РЕСПУБЛИКА ТАТАРСТАН (ТАТАРСТАН), Г.О. ГОРОД КАЗАНЬ, Г. КАЗАНЬ |",
             "Саратовская обл., М.О. город Энгельс, ул. Мира", "Самарская обл., С.П. село Ивановка, ул. Луговая" }) {
        AnonStore store(1);
        Anonymizer anon(store);
        const AnonResult r = anon.analyze(q(t), { .save = false });
        for (const Replacement& rep : r.replacements)
            EXPECT_NE(rep.category, PERSON) << rep.original.toStdString() << "\n  " << r.text.toStdString();
    }
}

// A surname spelt out with blanks between its capitals on a certificate,
// a former one in brackets after it, is masked whole where it is plainly a
// name: on a line of its own beside a name's line or a «фамилия» label.
// Headings spaced out the same way are words the dictionary knows.
TEST(PersonClasses, SurnamesSpeltOutLetterByLetter)
{
    check({
        { "          СВИДЕТЕЛЬСТВО О РАСТОРЖЕНИИ БРАКА\n\n          Г А Л И Е В А  (Х А Й Р У Л Л И Н А)\n"
          "          АЛСУ МАРАТОВНА\n      фамилия, имя, отчество\n",
            { "Г А Л И Е В А  (Х А Й Р У Л Л И Н А)", "АЛСУ МАРАТОВНА" }, { "СВИДЕТЕЛЬСТВО" } },
        { "СВИДЕТЕЛЬСТВО О РОЖДЕНИИ\n    К Р У Т О Я Р О В\n    Корней Ильич\n", { "К Р У Т О Я Р О В" }, {} },
        { "  Ш Е Л Е С Т О В А\n  фамилия\n  ВИКТОРИЯ ПАВЛОВНА\n  имя, отчество\n", { "Ш Е Л Е С Т О В А" },
            { "фамилия" } },
        { "Фамилия  Т К А Ч У К\nИмя  Ярополк\n", { "Т К А Ч У К" }, { "Фамилия" } },
        { "Фамилия:  Г А Л И Е В А\n", { "Г А Л И Е В А" }, { "Фамилия" } },
        // Headings, even beside a name's line.
        { "                 П О С Т А Н О В Л Е Н И Е\n          № 412 по делу об административном правонарушении\n",
            {}, { "П О С Т А Н О В Л Е Н И Е" } },
        { "          У С Т А Н О В И Л А :\nИванова Анна Петровна управляла автомобилем.\n",
            { "Иванова Анна Петровна" }, { "У С Т А Н О В И Л А :" } },
        { "Р Е Ш И Л\nИвана Петровича Сидорова признать виновным.\n", { "Ивана Петровича Сидорова" }, { "Р Е Ш И Л" } },
        { "          Р Е Ш Е Н И Е\n          ИМЕНЕМ РОССИЙСКОЙ ФЕДЕРАЦИИ\n", {},
            { "Р Е Ш Е Н И Е", "ИМЕНЕМ РОССИЙСКОЙ ФЕДЕРАЦИИ" } },
        { "   Н А К Л А Д Н А Я\n   Иванова Анна Петровна\n   Р Е З Ю М Е\n   Фамилия: Петров\n",
            { "Иванова Анна Петровна" }, { "Н А К Л А Д Н А Я", "Р Е З Ю М Е" } },
        { "   М О С К В А\n   Корней Ильич\n   В С Е Г О\n   фамилия\n", {}, { "М О С К В А", "В С Е Г О" } },
        // Spaced capitals inside a line of words, and a lone spaced word
        // beside no name, stay as they are.
        { "Отметка: В Н И М А Н И Е, срок истекает.\nГ А Л И Е В А\n\nПрочие сведения отсутствуют.\n", {},
            { "В Н И М А Н И Е", "Г А Л И Е В А" } },
    });
    // The spelt-out surname reads as the word it spells, the former one too,
    // and is filed as a person.
    {
        AnonStore store(1);
        Anonymizer anon(store);
        const AnonResult r
            = anon.analyze(q("СВИДЕТЕЛЬСТВО\n   К Р У Т О Я Р О В А\n   Мирра Львовна\n"), { .save = false });
        EXPECT_EQ(r.text.count(q("[ФИО_")), 2) << r.text.toStdString();
    }
    const auto spelt = parse_person(q("Г А Л И Е В А  (Х А Й Р У Л Л И Н А)"));
    const auto written = parse_person(q("ГАЛИЕВА (ХАЙРУЛЛИНА)"));
    ASSERT_FALSE(spelt.empty());
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(spelt[0].surname, written[0].surname);
}

// The initials of a double given name joined by a hyphen belong to the
// mention on either side of its surname, in any case, and file one person;
// a city's cut name with a hyphen stays clear.
TEST(PersonClasses, HyphenedInitialsOfDoubleGivenName)
{
    check({
        { "Ответчик Лисс Э.-Л.Р. не явился; Лисс Э.-Л. Р. извещена.", { "Лисс Э.-Л.Р.", "Лисс Э.-Л. Р." }, {} },
        { "Взыскать с Лисс Э.-Л.Р. (ответчица) долг.", { "Лисс Э.-Л.Р." }, { "(ответчица)" } },
        { "Подпись ______ Э.-Л.Р. Лисс\nВручено Э.-Л. Р. Лисс лично.", { "Э.-Л.Р. Лисс", "Э.-Л. Р. Лисс" },
            { "Подпись", "лично" } },
        { "Направить Гречко Ж.-П. копию.", { "Гречко Ж.-П." }, { "копию" } },
        { "Офис в С.-Петербурге и в Н.-Новгороде, пп. А.-Б. договора.", {},
            { "С.-Петербурге", "Н.-Новгороде", "А.-Б." } },
    });
    expect_one_key("Истица Гречко Ж.-П.С. просит; Ж.-П.С. Гречко подписала.", { "Гречко Ж.-П.С.", "Ж.-П.С. Гречко" });
}

// «оглы» and «кызы» after a name belong to it: cut to «о.» and «к.» after
// two initials, and carried to the next line after a given name and a
// patronymic. A lone «к.» or «о.» before a number, or opening an
// abbreviation of its own, is none.
TEST(PersonClasses, TurkicParticlesAbbreviatedOrCarried)
{
    check({
        { "ПОДРЯДЧИК:\nИП Гасанов Э. Р. о.\n620130, Екатеринбург,", { "Гасанов Э. Р. о." }, {} },
        { "«Платите приказу» — Мамедов Э. В. о., 15.05.2024,", { "Мамедов Э. В. о." }, {} },
        { "векселедержателю Алиевой С. Н. к., место платежа", { "Алиевой С. Н. к." }, {} },
        { "Индоссант Мамедов Э.В.о. расписался.", { "Мамедов Э.В.о." }, {} },
        // In capitals after a surname in capitals, at a line's end too.
        { "ОТВЕТЧИК: ЮСУБОВА Н.Т. К.\nг. Тюмень, ул. Мира", { "ЮСУБОВА Н.Т. К." }, { "ОТВЕТЧИК:" } },
        { "ИСТЕЦ ВЕЛИХАНОВ Р. Ш. О., проживающий", { "ВЕЛИХАНОВ Р. Ш. О." }, { "проживающий" } },
        // Not before a number, nor an initial opening the next line.
        { "ВРУЧЕНО ГАСАНОВУ Э.Р. К. 2 ОБЩЕЖИТИЯ", { "ГАСАНОВУ Э.Р." }, { "К. 2 ОБЩЕЖИТИЯ" } },
        { "заём между Гасановым Т.Р.о. (заимодавец) и Ивлевой", { "Гасановым Т.Р.о." }, { "(заимодавец)" } },
        { "продал Исмаиловой Л.Ф.к. (покупатель) долю", { "Исмаиловой Л.Ф.к." }, { "(покупатель)" } },
        // Cut after the father's name too, and spelt «оглу».
        { "Поручитель Гусейнов Рамин Тофик о. подписал, мать Рзаева Айтен Вагиф к., 14.06.1961,",
            { "Гусейнов Рамин Тофик о.", "Рзаева Айтен Вагиф к.", "14.06.1961" }, { "подписал, мать" } },
        { "Супруга\tАббасова Гюнай Ильхам к.\t03.09.1988\nсын Аббасов Орхан Эльшад оглу (11.02.2011)",
            { "Аббасова Гюнай Ильхам к.", "03.09.1988", "Аббасов Орхан Эльшад оглу", "11.02.2011" }, { "Супруга", "сын" } },
        // The initials with the particle before the surname.
        { "Передал Т.Р.о. Гасанов, принял Л. Ф. кызы Исмаиловой, заверил Т.Р. оглы Гасанов.",
            { "Т.Р.о. Гасанов", "Л. Ф. кызы Исмаиловой", "Т.Р. оглы Гасанов" }, { "Передал", "принял" } },
        // In capitals before a surname in capitals, and after one.
        { "Ответчик Э.Т. ОГЛЫ АЛИЕВ проживает, передал С. Н. КЫЗЫ ГАСАНОВОЙ ключи",
            { "Э.Т. ОГЛЫ АЛИЕВ", "С. Н. КЫЗЫ ГАСАНОВОЙ" }, { "Ответчик", "проживает, передал", "ключи" } },
        { "АЛИЕВ Э.Т. ОГЛЫ ПРОЖИВАЕТ В г. БАКУ", { "АЛИЕВ Э.Т. ОГЛЫ" }, { "ПРОЖИВАЕТ" } },
        { "по требованию гражданки Алиевой Севиль Намик\nкызы, 03.12.1985 года рождения",
            { "Алиевой Севиль Намик\nкызы" }, {} },
        { "приказу Мамедова Эльдара Вагиф\n     оглы — ООО «ТКЛ»", { "Мамедова Эльдара Вагиф\n     оглы" }, {} },
        { "                                          от Алиевой Севиль Намик\n"
          "                                          кызы, проживающей по адресу:",
            { "Алиевой Севиль Намик\n                                          кызы" }, {} },
        // Uzbek particles, and the father's name kept as written after an
        // oblique mention.
        { "Истец Рахимов Санжар Ильхом угли, 1995 года рождения", { "Рахимов Санжар Ильхом угли", "1995" },
            { "года рождения" } },
        { "Выдано Рахимову Санжару Ильхом угли, патент 50 2412345678", { "Рахимову Санжару Ильхом угли" },
            { "патент" } },
        { "Свидетель Усмонова Дилноза Бахтиёр қизи пояснила.", { "Усмонова Дилноза Бахтиёр қизи" }, { "пояснила" } },
        { "вручено Алиеву Эльчину Тофиг оглы лично", { "Алиеву Эльчину Тофиг оглы" }, { "лично" } },
        // A surname the dictionary knows as a common word before the given name.
        { "Ответчик Сомова Лейла Эльдар кызы и Боровицкий Никита Рауф оглы не явились.",
            { "Сомова Лейла Эльдар кызы", "Боровицкий Никита Рауф оглы" }, { "Ответчик", "не явились" } },
        // Or a common noun, the given name the father's one of the recogniser's.
        { "Взыскать с Молоток Анны Али кызы и Карась Елены Фуад кызы задолженность.",
            { "Молоток Анны Али кызы", "Карась Елены Фуад кызы" }, { "Взыскать с", "задолженность" } },
        // Or a word of a surname's shape or an adjective before a given name
        // the dictionary lacks; a paper's word opening the sentence stays.
        { "В ходе обыска у Долгих Фаррухжона Рауф оглы и у свидетеля Боровой Дилафруз Ильхам кызы изъяты телефоны.",
            { "Долгих Фаррухжона Рауф оглы", "Боровой Дилафруз Ильхам кызы" }, { "изъяты телефоны" } },
        { "Договор Фаррухжона Рауф оглы с банком расторгнут.", { "Фаррухжона Рауф оглы" }, { "Договор ", " с банком" } },
        // Not particles.
        { "Кочегар Петров Иван сжёг угли в печи.", { "Петров Иван" }, { "угли в печи" } },
        { "Доклад сделал Мамедов Э. В. к. ю. н., доцент кафедры.", { "Мамедов Э. В." }, { "к. ю. н." } },
        { "Доклад сделал Мамедов Эльдар к. ю. н., гость Алиев Рауф о. Сахалин посетил, Гасанов Ильхам к. 5 снял.",
            { "Мамедов Эльдар", "Алиев Рауф", "Гасанов Ильхам" }, { "к. ю. н.", "о. Сахалин", "к. 5" } },
        { "Ответчик Мамедов Эльдар Вагифович\nоглашает требования.", { "Мамедов Эльдар Вагифович" }, { "оглашает" } },
    });
    // The carried particle files the person under the same key as when it
    // stands on the name's line.
    // The surname ending the line above the given name and the father's.
    check({
        { "между банком и гражданином Черных\nАлексеем Эльдар оглы заключён договор",
            { "Черных\nАлексеем Эльдар оглы" }, { "заключён договор" } },
        // Cut, or in capitals, on the next line; the father's name with it there.
        { "поручителем выступил Самедов Ильгар\nНамиг о., а свидетель Рзаевли\nАйдын Тофик о. пояснил, что",
            { "Самедов Ильгар\nНамиг о.", "Рзаевли\nАйдын Тофик о." }, { "поручителем выступил", "пояснил, что" } },
        { "2) супруг Мамедов Орхан Рауф\nо. (28.07.1973)\nМать: ГУСЕЙНОВА СЕВДА РАФИК\nГЫЗЫ\nгражданка Алиева "
          "Айсель Ариф к., 1990 года рождения",
            { "Мамедов Орхан Рауф\nо.", "28.07.1973", "ГУСЕЙНОВА СЕВДА РАФИК\nГЫЗЫ", "Алиева Айсель Ариф к.", "1990" },
            { "супруг", "Мать:", "гражданка" } },
        { "К осмотру явился Рустамов Иван\nк. 3 подъезда.", { "Рустамов Иван" }, { "\nк. 3 подъезда" } },
        // A given name that is a common noun before a Turkic patronymic; the
        // cut particle before a full stop or a signature's line.
        { "Я, Гасанли Лиана Ариф кызы, получила от Исмайлы Лианы Фуад\nкызы и супруги Рзаевой\nЛианы Рафик гызы",
            { "Гасанли Лиана Ариф кызы", "Исмайлы Лианы Фуад\nкызы", "Рзаевой\nЛианы Рафик гызы" }, { "получила от", "и супруги" } },
        { "Отец\nФамилия Гасанов\nИмя Сослан\nОтчество Эльдар оглы\nМать", { "Гасанов", "Сослан", "Эльдар оглы" },
            { "\nОтчество " } },
        { "Выступил Сулейманов Ашот Намиг о..\nВелиев Шухрат Фуад о. ____________ (подпись)",
            { "Сулейманов Ашот Намиг о.", "Велиев Шухрат Фуад о." }, { "Выступил", "(подпись)" } },
        { "направлено в Суд\nИвану Рауф оглы", { "Ивану Рауф оглы" }, { "в Суд" } },
    });
    expect_one_key("гражданки Алиевой Севиль Намик\n    кызы, 03.12.1985 года рождения; приказу Алиевой Севиль "
                   "Намик кызы",
        { "Алиевой Севиль Намик\n    кызы", "Алиевой Севиль Намик кызы" });
    // The person ends at the initials where the letter opens something else.
    const struct {
        const char *text, *person;
    } stops[] = {
        { "Вручено Гасанову Э. Р. к. 2 общежития.", "Гасанову Э. Р." },
        { "Гасанову Э. Р.                    к., п. 3", "Гасанову Э. Р." },
        { "Вручено Гасанову Э. Р. к. Б-3 общежития.", "Гасанову Э. Р." },
        { "Направлен Мамедов Э. В. о. Сахалин.", "Мамедов Э. В." },
        { "Гасанов Э.Р. к.т.н. подписал отзыв.", "Гасанов Э.Р." },
    };
    for (const auto& s : stops) {
        AnonStore store(1);
        Anonymizer anon(store);
        const AnonResult r = anon.analyze(q(s.text), { .save = false });
        EXPECT_FALSE(keys_of(r, { s.person }).front().isEmpty()) << s.text << "\n  " << r.text.toStdString();
    }
}

// Words beside a name's marks that name no person: a village after «д.»,
// «с.» or «пос.», the quoted name of a project or a product with a number,
// a place named by an adjective and a name part or joined by «-на-», and a
// vessel's or a bar's quoted name.
TEST(PersonClasses, SettlementsAndNumberedNamesAreNoPersons)
{
    check({
        { "5. Выписка из ЕГРН на жилой дом в д. Большие Отары.", {}, { "Большие Отары" } },
        { "Дом расположен в с. Малые Кабаны Лаишевского района.", {}, { "Малые Кабаны" } },
        { "Участок в пос. Красный Бор передан Иванову И. И.", { "Иванову И. И." }, { "Красный Бор" } },
        { "Жилой дом в д. Шелестово и баня в с. Крутоярово.", {}, { "Шелестово", "Крутоярово" } },
        // A town a surname shares after a municipal unit's word.
        { "на 41 км (Московская обл., г.о. Чехов) водителем; склад в г. о. Королёв", {}, { "Чехов", "Королёв" } },
        { "администрация городского округа Жуковский", {}, { "Жуковский" } },
        { "Земля в х. Верхние Ключи и в д. Малая Вишера.", {}, { "Верхние Ключи", "Малая Вишера" } },
        { "1.2. Работы выполняются по проекту «Уралдом-118» и локальному сметному расчёту.", {}, { "Уралдом-118" } },
        { "Поставлен котёл «Протерм-24» и насос «Грундфос-32».", {}, { "Протерм-24", "Грундфос-32" } },
        // A place's name of an adjective and a name part, an adjective of the
        // noun after it, a place joined by «-на-», a vessel's quoted name.
        { "Груз прибыл из Нижнего Ломова Пензенской области через пункт пропуска Верхний Ларс.", {},
            { "Нижнего Ломова Пензенской", "Верхний Ларс" } },
        { "Доверенность удостоверена нотариусом Комсомольского-на-Амуре нотариального округа Ивановой А. П.",
            { "Ивановой А. П." }, { "Комсомольского-на-Амуре нотариального округа" } },
        { "служил на теплоходе «Адмирал Макаров», затем на судне «Капитан Хлебников» и т/х «Лена-Экспресс».\n"
          "| т/х «Нева-Лайн» | Калининград | механик |",
            {}, { "«Адмирал Макаров»", "«Капитан Хлебников»", "«Лена-Экспресс»", "«Нева-Лайн»" } },
        // A person beside a village is still masked.
        { "Свидетель Шелестов Корней Ильич, житель д. Большие Отары, пояснил.", { "Шелестов Корней Ильич" },
            { "Большие Отары" } },
        { "Ответчик Макаров Иван Петрович служил на теплоходе «Адмирал Макаров».", { "Макаров Иван Петрович" },
            { "«Адмирал Макаров»" } },
        // A bar's or an eatery's sign named after someone, its guest beside it masked.
        { "Потерпевший Лебедев Олег Ильич отдыхал в баре «Виктор Цой жив», затем в пабе «Джон Леннон» и в "
          "пиццерии «Дон Карлос»; официант кофейни «Анна Петрова» вызвал полицию.",
            { "Лебедев Олег Ильич" }, { "«Виктор Цой жив»", "«Джон Леннон»", "«Дон Карлос»", "«Анна Петрова»" } },
        { "Салон красоты «Елена» и химчистка «Диана» испортили пальто Ивановой Марины Петровны, торт продала "
          "кондитерская «Марина», а пекарня «Анна» — хлеб.",
            { "Ивановой Марины Петровны" }, { "«Елена»", "«Диана»", "«Марина»", "«Анна»" } },
        { "Бармен Виктор Цой работает в баре с 2020 года.", { "Виктор Цой" }, { "работает в баре" } },
    });
}

// A heading in capitals cites a statute's part or clause by its letter before
// a number or a quoted letter, or a settlement's kind before its name: the
// words before it are no surname, the letter no initial. A surname with its
// initial in capitals is masked.
TEST(PersonClasses, StatutePartsInCapitalHeadings)
{
    check({
        { "ПО ОБВИНЕНИЮ ШЕВЧУК А.Ш. В СОВЕРШЕНИИ ПРЕСТУПЛЕНИЯ, ПРЕДУСМОТРЕННОГО Ч. 2 СТ. 159 УК РФ", { "ШЕВЧУК А.Ш." },
            { "ПРЕДУСМОТРЕННОГО Ч. 2 СТ. 159" } },
        { "В СОВЕРШЕНИИ ПРЕСТУПЛЕНИЙ, ПРЕДУСМОТРЕННЫХ П. «А» Ч. 3 СТ. 158, Ч. 1 СТ. 222 УК РФ", {},
            { "ПРЕДУСМОТРЕННЫХ П. «А» Ч. 3" } },
        { "СВИДЕТЕЛЬ ЛАВРОВ П. 1985 Г.Р.", { "ЛАВРОВ П." }, { "СВИДЕТЕЛЬ " } },
        // A settlement's kind before its name is no initial either.
        { "ГУСЕВА ОЛЬГА ПЕТРОВНА, УРОЖЕНКА Г. КОСТРОМЫ, ПРОЖИВАЕТ ОДНА", { "ГУСЕВА ОЛЬГА ПЕТРОВНА" },
            { "УРОЖЕНКА Г. КОСТРОМЫ, ПРОЖИВАЕТ" } },
        { "ПОДСУДИМЫЙ ГУСЕВ Г. ПОЯСНИЛ", { "ГУСЕВ Г." }, { "ПОЯСНИЛ" } },
    });
}

// A body's heading in capitals names its town after a plural of its staff
// or members in the genitive («… ПРИСТАВОВ Г. САМАРЫ»): the plural and the
// town's «Г.» are no surname with its initial, and the body's address and
// telephone under the heading stay its own. A surname with its initial in
// capitals is still a person's.
TEST(PersonClasses, BodyHeadingsNamingTheirTown)
{
    check({
        { "УПРАВЛЕНИЕ ФЕДЕРАЛЬНОЙ СЛУЖБЫ СУДЕБНЫХ ПРИСТАВОВ ПО САМАРСКОЙ ОБЛАСТИ\n"
          "КИРОВСКИЙ РАЙОННЫЙ ОТДЕЛ СУДЕБНЫХ ПРИСТАВОВ Г. САМАРЫ\n"
          "443001, г. Самара, ул. Ленина, д. 5, тел. (846) 273-41-06\n\nАКТ\n"
          "Судебный пристав-исполнитель Крутоярова А.А.",
            { "Крутоярова А.А." },
            { "ПРИСТАВОВ Г. САМАРЫ", "ул. Ленина, д. 5", "(846) 273-41-06" } },
        { "СОЮЗ ЮРИСТОВ Г. КАЗАНИ\nКОЛЛЕГИЯ АДВОКАТОВ Г. ТВЕРИ «ЗАЩИТА»\nПАЛАТА НОТАРИУСОВ Г. ОМСКА", {},
            { "ЮРИСТОВ Г. КАЗАНИ", "АДВОКАТОВ Г. ТВЕРИ", "НОТАРИУСОВ Г. ОМСКА" } },
        { "Адвокат ИВАНОВ Г. Н. (г. Тверь)\nСвидетель ПЕТРОВА Г., житель Г. САМАРЫ", { "ИВАНОВ Г. Н.", "ПЕТРОВА Г." },
            { "Г. САМАРЫ" } },
        // A body's adjective after a party's label wrapped before its noun;
        // a name wrapped before a capital stays a name.
        { "ТРЕТЬЕ ЛИЦО: Центральный\nбанк Российской Федерации\nОТВЕТЧИК: Федеральная\n  антимонопольная служба", {},
            { "Центральный", "Федеральная" } },
        { "Ответчик: Зелёный\nИван Петрович", { "Зелёный\nИван Петрович" }, {} },
    });
}

// A town of two words in capitals after «Г.» (an adjective and the place or
// noun it goes with) or of two parts joined by a hyphen is no surname with
// its initial, in any case; a surname
// with the initial «Г.» before a verb or a second surname stays a person's.
TEST(PersonClasses, TwoWordTownsAfterTheirLetterInCapitals)
{
    check({
        { "РАССМОТРЕВ В ОТКРЫТОМ СУДЕБНОМ ЗАСЕДАНИИ В Г. НИЖНЕМ НОВГОРОДЕ ДЕЛО ПО ИСКУ ЗУБАРЕВОЙ А.С.",
            { "ЗУБАРЕВОЙ А.С." }, { "Г. НИЖНЕМ НОВГОРОДЕ ДЕЛО" } },
        { "14.05.2025                    Г. ВЕЛИКИЙ НОВГОРОД\nИСТЕЦ ПРОЖИВАЕТ В Г. СТАРОМ ОСКОЛЕ, ОТВЕТЧИК — "
          "В Г. НАБЕРЕЖНЫХ ЧЕЛНАХ, ТРЕТЬЕ ЛИЦО — В Г. СЕРГИЕВ ПОСАД, СВИДЕТЕЛЬ — ИЗ Г. МИНЕРАЛЬНЫХ ВОД",
            {}, { "Г. ВЕЛИКИЙ НОВГОРОД", "Г. СТАРОМ ОСКОЛЕ", "Г. НАБЕРЕЖНЫХ ЧЕЛНАХ", "Г. СЕРГИЕВ ПОСАД",
                    "Г. МИНЕРАЛЬНЫХ ВОД" } },
        // The letter in capitals before a name in small letters too.
        { "Г. Нижний Новгород\nМесто составления: Г. Старый Оскол; свидетель С. Иванов пояснил", { "С. Иванов" },
            { "Г. Нижний Новгород", "Г. Старый Оскол" } },
        // So is a hyphenated town; a double surname after the initial stays a person's.
        { "Г. КАМЕНСК-УРАЛЬСКИЙ, Г. РОСТОВЕ-НА-ДОНУ, Г. ОРЕХОВО-ЗУЕВО; СВИДЕТЕЛЬ Г. ПЕТРОВ-ВОДКИН, "
          "СВИДЕТЕЛЬ Г. МОСКВИНА-ТАРХАНОВА ПОЯСНИЛА",
            { "Г. ПЕТРОВ-ВОДКИН", "Г. МОСКВИНА-ТАРХАНОВА" },
            { "Г. КАМЕНСК-УРАЛЬСКИЙ", "Г. РОСТОВЕ-НА-ДОНУ", "Г. ОРЕХОВО-ЗУЕВО" } },
        // A town named after someone after a preposition of a place; the
        // same letter and surname after a role or «НА» stay a person's.
        { "ДТП ПРОИЗОШЛО В Г. КИРОВЕ, ГРУЗ ОТПРАВЛЕН ИЗ Г. ЧЕХОВА, УМВД ПО Г. ЖУКОВСКОМУ", {},
            { "Г. КИРОВЕ", "Г. ЧЕХОВА", "Г. ЖУКОВСКОМУ" } },
        { "СВИДЕТЕЛЬ Г. КИРОВ ПОКАЗАЛ, ДОВЕРЕННОСТЬ ВЫДАНА НА Г. ЧЕХОВА", { "Г. КИРОВ", "Г. ЧЕХОВА" }, {} },
        { "МЕСТО РОЖДЕНИЯ: Г. ЧЕХОВ\nЗАЯВИТЕЛЬ: Г. КИРОВ", { "Г. КИРОВ" }, { "Г. ЧЕХОВ" } },
        // A village's letter and name by its ending after a preposition of a
        // place or a common word, and any settlement before a region in the
        // genitive; a surname after an initial and a role stays a person's.
        { "ПРИЕХАЛ В П. ОКТЯБРЬСКИЙ, УБЫЛ ИЗ С. ПОКРОВСКОЕ, УРОЖЕНЦА С. ЗАРЕЧНОЕ, УРОЖЕНКИ Д. БОРИСОВО; "
          "___Г. ФУРМАНОВ ИВАНОВСКОЙ ОБЛ.___, С. СТЕПАНОВО ЗАРАЙСКОГО Р-НА",
            {}, { "П. ОКТЯБРЬСКИЙ", "С. ПОКРОВСКОЕ", "С. ЗАРЕЧНОЕ", "Д. БОРИСОВО", "Г. ФУРМАНОВ", "С. СТЕПАНОВО" } },
        { "СВИДЕТЕЛЬ П. ОКТЯБРЬСКИЙ ПОКАЗАЛ, ДОВЕРЕННОСТЬ ВЫДАНА ПО П. ЯБЛОНСКИЙ", { "П. ОКТЯБРЬСКИЙ", "П. ЯБЛОНСКИЙ" },
            {} },
        // A village's neuter name past a line's break, a town's plural name
        // in the locative after «В»; a surname after «НА» stays a person's.
        { "ПРИЗНАТЬ ЗУЕВА И.А., УРОЖЕНЦА\nС. ВОЗДВИЖЕНСКОЕ, ДТП ПРОИЗОШЛО В Г. ЛИСИЦАХ, ДОВЕРЕННОСТЬ НА Г. СОЛОДКИХ",
            { "ЗУЕВА И.А.", "Г. СОЛОДКИХ" }, { "С. ВОЗДВИЖЕНСКОЕ", "Г. ЛИСИЦАХ" } },
        // So is a village's letter before its two words.
        { "ПРОЖИВАЕТ В С. БОЛЬШИЕ ОТАРЫ, РАБОТАЕТ В Д. МАЛАЯ ВИШЕРА, УРОЖЕНКА Х. ВЕРХНИЕ КЛЮЧИ; СВИДЕТЕЛЬ "
          "Д. БЕЛЫЙ ПОКАЗАЛ, СВИДЕТЕЛЬ С. ИЛЬИН ПОЯСНИЛ",
            { "Д. БЕЛЫЙ", "С. ИЛЬИН" }, { "С. БОЛЬШИЕ ОТАРЫ", "Д. МАЛАЯ ВИШЕРА", "Х. ВЕРХНИЕ КЛЮЧИ" } },
        // A preposition before the town's letter is no surname either.
        { "ПРИБЫЛ ИЗ Г. КАЛУГИ, УБЫЛ ДО Г. НИЖНЕГО НОВГОРОДА", {}, { "ИЗ Г. КАЛУГИ", "ДО Г. НИЖНЕГО НОВГОРОДА" } },
        { "ДОКЛАДЧИК Г. СЕРГИЕВ СООБЩИЛ; ЧЛЕНЫ КОМИССИИ: Г. ПЕТРОВ КОРОЛЁВ; СВИДЕТЕЛЬ Г. БЕЛЫХ ПОКАЗАЛ",
            { "Г. СЕРГИЕВ", "Г. ПЕТРОВ", "Г. БЕЛЫХ" }, { "СООБЩИЛ", "ПОКАЗАЛ" } },
    });
}

// A surname in capitals right after the word «фамилия» in a sentence, a
// colon or «на» perhaps between, is a person's, as one in lower case is;
// labels and common words in capitals after it stay.
TEST(PersonClasses, SurnameInCapitalsAfterItsWord)
{
    check({
        { "2. Если меняли фамилию, укажите:\n   фамилия КРУТОЯРОВА, изменена 02.06.2011 в связи с браком",
            { "КРУТОЯРОВА" }, { "изменена 02.06.2011" } },
        { "Прежняя фамилия: ШЕЛЕСТОВА. Сменила фамилию на ДОМОВА-ЛАПИНА в 2015 году.",
            { "ШЕЛЕСТОВА", "ДОМОВА-ЛАПИНА" }, { "в 2015 году" } },
        { "до брака носила фамилию\tГВОЗДЕЦКАЯ (свидетельство о браке)", { "ГВОЗДЕЦКАЯ" },
            { "(свидетельство о браке)" } },
        // In quotes in any case, the new one after «на» in quotes too; a
        // quoted word that is no surname stays.
        { "Прошу изменить мне фамилию «Стрешнева» на «Колычева», имя оставить прежним.",
            { "Стрешнева", "Колычева" }, { "имя оставить" } },
        { "Прошу изменить фамилию «СТРЕШНЕВ» на «КОЛЫЧЕВ».", { "СТРЕШНЕВ", "КОЛЫЧЕВ" }, {} },
        { "В графе «фамилия» указано «Договор».", {}, { "Договор" } },
        { "ФАМИЛИЯ ИМЯ ОТЧЕСТВО\nфамилия УКАЗАНА неверно; Фамилия ИНН не требуется; фамилия НЕТ.", {},
            { "ФАМИЛИЯ ИМЯ ОТЧЕСТВО", "УКАЗАНА", "ИНН", "НЕТ" } },
        // After a former surname's word, before the stem or opening a
        // bracket after it, also in ordinary case and a common noun.
        { "Ли С.Р. (прежняя фамилия — Пак), справка о смене фамилии (прежняя — Волк), девичья фамилия: Цой.",
            { "Пак", "Волк", "Цой" }, { "справка о смене фамилии" } },
        { "Истица, ранее имевшая фамилию Коваль, и ответчик, ранее носивший фамилию Хитрово, пояснили.",
            { "Коваль", "Хитрово" }, { "ранее имевшая фамилию", "пояснили" } },
        { "Истица, ранее имевшая фамилию Береза, пояснила.", { "Береза" }, { "пояснила" } },
        { "прежняя фамилия — Не менялась; девичья фамилия Отсутствует; смена фамилии (прежняя редакция)", {},
            { "Не менялась", "Отсутствует", "прежняя редакция" } },
        { "ранее имевшая фамилию в паспорте, носившая фамилию Не помню", {}, { "в паспорте", "Не помню" } },
    });
}

// A table's cell that wraps a person's name onto the row below, the other
// cells of that row empty: the surname and given name above, the
// patronymic (or the given name and patronymic) below in the same column,
// in capitals too. Other words wrapped so stay.
TEST(PersonClasses, NamesWrappedInATablesCell)
{
    check({
        { "| № | ФИО | Дата рождения |\n| 1 | ЗАЙЦЕВ ТИМУР | 01.02.1980 |\n|   | РАШИДОВИЧ | |\n"
          "| 2 | Крутоярова Анна | 03.04.1975 |\n|   | Сергеевна | |\n| 3 | Домова | 1990 |\n|  | Вера Ильинична | |",
            { "ЗАЙЦЕВ ТИМУР", "РАШИДОВИЧ", "Крутоярова Анна", "Сергеевна", "Домова", "Вера Ильинична" },
            { "| № | ФИО | Дата рождения |" } },
        { "| 5 | ПЕТРОВА ОЛЬГА | дочь | 2011 |\n|  | ИГОРЕВНА |  |  |", { "ПЕТРОВА ОЛЬГА", "ИГОРЕВНА" }, { "дочь" } },
        // A surname alone above a given name alone, no patronymic; a thing's
        // words so set stay.
        { "| 5 | ЛАРИОНОВА | дочь | 2011 |\n|  | ОЛЬГА |  |  |\n| 6 | ДИВАН | 1 | 2012 |\n|  | УГЛОВОЙ |  |  |",
            { "ЛАРИОНОВА", "ОЛЬГА" }, { "ДИВАН", "УГЛОВОЙ" } },
        // Initials alone under a surname alone; a seal's under a word stay.
        { "| 12 | Ларионова | 1/2 | за |\n|    | О.П.      |     |    |\n| 13 | Итого     | 5   |    |\n|    | М.П.      |     |    |",
            { "Ларионова", "О.П." }, { "Итого", "М.П." } },
        { "12      Ларионова        1/2    за\n        О. П.\n14      Мохов К.И.       1/1    против",
            { "Ларионова", "О. П.", "Мохов К.И." }, { "против" } },
        { "| 4 | Москва Сити | офис |\n|  | Башня Федерация | |", {}, { "Москва Сити", "Башня Федерация" } },
        // A patronymic under an empty cell has no name above to join.
        { "| 6 | | Петров Иван | сын |\n| | Ильич | | |", { "Петров Иван" }, { "сын" } },
        // A Turkic particle alone below the name and the father's name;
        // below a name of two words or a place it stays.
        { "| 7 | Алиев Рашад Эмин | моторист |\n|   | оглы | |", { "Алиев Рашад Эмин", "оглы" }, { "моторист" } },
        { "| 8 | Ковалёв Пётр | моторист |\n|   | оглы | |\n| 9 | Нижний Новгород Сити | офис |\n|   | кызы | |", {},
            { "| оглы |", "| кызы |" } },
        // In a table set by blanks, the patronymic in the name's column.
        { "№   ФИО                Паспорт       Кем выдан\n"
          "1   Огнев Степан       7080 634025   ГУ МВД России по\n"
          "    Ильич                            Пермскому краю\n",
            { "Огнев Степан", "Ильич" }, { "Кем выдан" } },
        // A surname the dictionary knows as a common word alone above the
        // given name and patronymic, the line below holding that cell alone.
        { "№   Фамилия, имя, отчество   Год рождения   Должность\n"
          "1.  Горбунов                 1976           боцман\n"
          "    Никита Самвелович\n"
          "2.  Окунь                    1981           кок\n"
          "    Анна Петровна\n"
          "3.  Ершов                    1984           капитан\n"
          "    Алексей Фаридович\n"
          "4.  Москва                   1942           кок\n"
          "    Ирина Петровна\n",
            { "Горбунов", "Никита Самвелович", "Окунь", "Анна Петровна", "Ершов", "Алексей Фаридович" },
            { "боцман", "кок", "Москва" } },
        // The line below padded with blanks to the table's width, in capitals.
        { "3    ЗАБЕЛИНА ОКСАНА         сестра       11.04.1990   22.05.2011   по рождению\n"
          "     ТИМОФЕЕВНА                                                                               \n"
          "4    ПЛЕХАНОВ ИГОРЬ ЮРЬЕВИЧ  брат         05.02.1988   22.05.2011   по рождению\n",
            { "ЗАБЕЛИНА ОКСАНА", "ТИМОФЕЕВНА", "ПЛЕХАНОВ ИГОРЬ ЮРЬЕВИЧ" }, { "сестра", "по рождению" } },
        { "| 1 | Ворона | 1976 |\n|   | Анна Петровна | |\n| 2 | Сомова Вера | 1980 |\n|   | Ильинична | |\n"
          "| 3 | Долгих | 1985 |\n|   | Роман Али оглы | |",
            { "Ворона", "Анна Петровна", "Сомова Вера", "Ильинична", "Долгих", "Роман Али оглы" }, {} },
        { "№   Наименование     Кол-во\n1.  Договор          2\n    Иван Петрович подписал\n"
          "2.  Протокол         1\n    Анна Петровна\n",
            {}, { "Договор", "Протокол" } },
        // Each of the three parts alone in a row of its cell, in capitals;
        // a thing's words so wrapped stay.
        { "| № | Ф.И.О.     | Год   |\n| 1 | ЛЫСЕНКОВА  | 1962  |\n|   | ВАСИЛИСА   |       |\n|   | ТИХОНОВНА  |       |\n"
          "| 2 | СТОЛ       | 2     |\n|   | ДУБОВЫЙ    |       |\n|   | РЕЗНОЙ     |       |",
            { "ЛЫСЕНКОВА", "ВАСИЛИСА", "ТИХОНОВНА" }, { "СТОЛ", "ДУБОВЫЙ", "РЕЗНОЙ" } },
        // So in a table set by blanks, another column's wrapped number
        // beside the given name; and the patronymic wrapped to the line's
        // start under a first column, no part of the next row's name.
        { "№    Ф.И.О.          Дата рожд.    Паспорт\n1    ЛЫСЕНКОВ        12.05.1961    61 07\n"
          "     ВСЕВОЛОД                      530916\n     ТИХОНОВИЧ\n2    СТОЛЯРОВА ИНГА  01.02.1990    61 09 530917\n",
            { "ЛЫСЕНКОВ", "ВСЕВОЛОД", "ТИХОНОВИЧ", "СТОЛЯРОВА ИНГА" }, { "Дата рожд." } },
        // The table goes on past such a name: a passport's number wrapped
        // in the next row is read in its column.
        { "№    Ф.И.О.            Дата рожд.    Паспорт\n1    Лысенков          12.05.1961    61 07 530918\n"
          "     Всеволод\n     Тихонович\n2    Столярова Инга    01.02.1990    61 09\n     Павловна                        530919\n",
            { "Лысенков", "Всеволод", "Тихонович", "61 07 530918", "Столярова Инга", "61 09", "Павловна", "530919" },
            { "Дата рожд." } },
        { "Фамилия, имя, отчество   Отношение   Дата рождения\nКРУПЕНИНА ЗЛАТА         жена        12.12.1951\n"
          "ЕВСЕЕВНА\nКРУПЕНИН ЯРОПОЛК        сын         09.11.1980\nТИХОНОВИЧ\nИтого: 2 человека",
            { "КРУПЕНИНА ЗЛАТА", "ЕВСЕЕВНА", "КРУПЕНИН ЯРОПОЛК", "ТИХОНОВИЧ" }, { "Отношение", "Итого: 2 человека" } },
        { "Фамилия, имя, отчество   Отношение   Дата рождения\nКРУПЕНИНА               глава       12.12.1951\n"
          "ЗЛАТА\nЕВСЕЕВНА\nОСОКИНА ВЕРА            мать        09.11.1930\nЕВСЕЕВНА\n",
            { "КРУПЕНИНА", "ЗЛАТА", "ЕВСЕЕВНА", "ОСОКИНА ВЕРА" }, { "Отношение" } },
        { "Фамилия, имя, отчество   Отношение   Дата рождения\nКрупенина               глава       12.12.1951\n"
          "Злата Евсеевна\nОсокин Ярополк          сын         09.11.1980\nЕвсеевич\n",
            { "Крупенина", "Злата Евсеевна", "Осокин Ярополк", "Евсеевич" }, { "Отношение" } },
    });
}

// A surname alone right after a role word, in any case and either gender,
// in capitals too: a word marked a surname, an adjective of a surname's
// kind or a word of a surname's shape. A state's or a body's adjective, a
// word at the line's or the cell's end, a thing and a term the text
// defines stay.
TEST(PersonClasses, SurnameAloneAfterARoleWord)
{
    check({
        { "Разъяснить свидетелю Сидоровой её права.", { "Сидоровой" }, { "Разъяснить свидетелю", "её права" } },
        { "Допросить свидетеля Ильину в судебном заседании.", { "Ильину" }, { "в судебном заседании" } },
        { "Взыскать с ответчика Жуковского в пользу истца 5000 рублей.", { "Жуковского" },
            { "Взыскать с ответчика", "в пользу истца" } },
        { "Ответчица Черных в судебное заседание не явилась. Сведения об истце Толстом отсутствуют.",
            { "Черных", "Толстом" }, { "Ответчица", "в судебное заседание", "отсутствуют" } },
        // A place's adjective before a verb of telling is the surname; before
        // its place's noun it is the place.
        { "Свидетель Красная пояснила, что ушла.", { "Красная" }, { "Свидетель", "пояснила" } },
        { "Житель Красной Поляны пояснил, что ушёл.", {}, { "Красной Поляны" } },
        { "Договор с истицей Крутояровой расторгнуть.", { "Крутояровой" }, { "Договор с истицей", "расторгнуть" } },
        { "Подсудимый ГУСЕВ вину признал. Допросить потерпевшую СОКОЛОВУ в суде.", { "ГУСЕВ", "СОКОЛОВУ" },
            { "Подсудимый", "вину признал", "в суде" } },
        { "Истцу Государственному учреждению отказать. Ответчика Московской области известить.", {},
            { "Государственному учреждению", "Московской области" } },
        { "гражданин Киргизской\nРеспублики прибыл; паспорт | гражданина Российской | Федерации", {},
            { "Киргизской", "Российской" } },
        // A line going on in small letters: the word is the surname alone, as
        // on one line, unless the small word is its noun.
        { "Свидетель Белый\nпояснил, что ничего не видел. Свидетель Синица\nпоказала то же.", { "Белый", "Синица" },
            { "пояснил, что", "показала то же" } },
        { "гражданин Киргизской\nреспублики прибыл. Истцу Государственному\nучреждению отказать.", {},
            { "Киргизской", "Государственному" } },
        { "Передал сыну Ноутбук. Работник Виновника копал канаву. ИСТЕЦ ООО «Вектор» и ответчик ПАО «Банк».", {},
            { "Ноутбук", "Виновника", "ИСТЕЦ", "и ответчик" } },
        // A word for an animal or a trade as the party's apposition, in the
        // role's case, or undeclined after a woman's role, in capitals too.
        { "Ответчик Лис в суд не явился. Взыскать с ответчика Волка в пользу истца долг.", { "Лис", "Волка" },
            { "Ответчик", "в суд не явился", "в пользу истца" } },
        { "Разъяснить свидетелю Сове права. Ответчица Волк не явилась. Допросить потерпевшую СОРОКУ в суде.",
            { "Сове", "Волк", "СОРОКУ" }, { "права", "не явилась", "в суде" } },
        { "Соглашение с ответчиком Кузнецом не заключено.", { "Кузнецом" }, { "не заключено" } },
        { "Свидетель Мельник показала, что видела. Истцу Плотнику отказать. Истец Виновник и ответчик Собственник спорят.",
            { "Мельник", "Плотнику" }, { "Свидетель ", " показала", "Истцу ", "Виновник", "Собственник" } },
        // Before the sentence's full stop, at the text's end or before the
        // next sentence; an abbreviation's dot is none.
        { "Интересы истца представляла адвокат Лаврова-Кисель.", { "Лаврова-Кисель" }, { "представляла адвокат" } },
        { "Копию получила потерпевшая Седых. Протокол подписал понятой Жуковский.\nЗамечаний нет.",
            { "Седых", "Жуковский" }, { "Копию получила потерпевшая", "Протокол подписал понятой", "Замечаний нет" } },
        { "Проживает: гражданин Свердл. обл., ответчик Пензенск. р-н", {}, { "Свердл. обл.", "Пензенск. р-н" } },
        { "Подпись: адвокат Лаврова-Кисель", { "Лаврова-Кисель" }, { "Подпись: адвокат" } },
        { "Замечаний нет. Истец ЖУКОВСКИЙ", { "ЖУКОВСКИЙ" }, { "Замечаний нет. Истец" } },
        // In capitals: one the dictionary lacks at the text's end, and after a
        // party's role in capitals inside a sentence set in capitals; a body
        // and a verb after the role stay.
        { "Ответчик ЗИМОГОРОВ", { "ЗИМОГОРОВ" }, { "Ответчик" } },
        // A clerk's and a nurse's roles as a signature's label or in a sentence.
        { "Медсестра: ФАХРЕТДИНОВА\nФельдшер Пряхин осмотрел больного. Секретарь судебного заседания отсутствовал.",
            { "ФАХРЕТДИНОВА", "Пряхин" }, { "Медсестра:", "Фельдшер", "осмотрел", "Секретарь судебного заседания" } },
        { "В СУДЕБНОМ ЗАСЕДАНИИ ИСТЕЦ БРЫКАЛОВ ИСК ПОДДЕРЖАЛ. ОТВЕТЧИЦА УСОЛЬЦЕВА В СУДЕБНОЕ ЗАСЕДАНИЕ НЕ ЯВИЛАСЬ.",
            { "БРЫКАЛОВ", "УСОЛЬЦЕВА" }, { "ИСТЕЦ", "ИСК ПОДДЕРЖАЛ", "ОТВЕТЧИЦА", "В СУДЕБНОЕ ЗАСЕДАНИЕ" } },
        { "ОТВЕТЧИК ГОСУДАРСТВЕННОЕ УЧРЕЖДЕНИЕ. ОТВЕТЧИК ИСК НЕ ПРИЗНАЛ. ИСТЕЦ МОСКВА", {},
            { "ГОСУДАРСТВЕННОЕ УЧРЕЖДЕНИЕ", "ИСК НЕ ПРИЗНАЛ", "МОСКВА" } },
        // A surname that is an animate noun's plural genitive too; an
        // inanimate one's or a role's stays the word.
        { "ЗАЯВИТЕЛЬ ЩЕГЛОВ ПРОСИТ ВЕРНУТЬ ЗАЛОГ. ОТВЕТЧИК ПЛОТНИКОВ НЕ ЯВИЛСЯ. ИСТЕЦ ДОВОДОВ НЕ ПРИВЁЛ, "
          "ИСТЕЦ ЭКСПЕРТОВ НЕ ВЫЗВАЛ.",
            { "ЩЕГЛОВ", "ПЛОТНИКОВ" }, { "ЗАЯВИТЕЛЬ", "ПРОСИТ", "ДОВОДОВ", "ЭКСПЕРТОВ" } },
        { "Ответчику Государственному", {}, { "Государственному" } },
        // A block of signatures, each party's role opening its line.
        { "Истец\t\tЛаврова-Кисель\nОтветчик\t\tВишневецкая\nСвидетель  ТЕР-АВЕТИСЯН\n",
            { "Лаврова-Кисель", "Вишневецкая", "ТЕР-АВЕТИСЯН" }, { "Истец", "Ответчик", "Свидетель" } },
        { "Ответчику Государственному\nИстец прибыл", {}, { "Государственному" } },
        // A noun that hangs on the role, a contract's defined person and a
        // body stay.
        { "Представитель Застройщика явился. Ответчик Страховщик иск не признал. Истец Банк настаивал. "
          "С братом Москвичом ездил.",
            {}, { "Застройщика", "Страховщик", "Банк", "Москвичом" } },
    });
}

// A given name with no patronymic beside a word the dictionary gives no
// surname's mark: a word of a surname's shape, or a common noun of a
// surname's kind in the name's case (an animate one undeclined beside a
// woman's name), on either side of the name and in a table's cell. A word
// opening the sentence, a thing in the case an object shares with the name
// and a body stay.
TEST(PersonClasses, SurnameBesideAGivenNameAlone)
{
    check({
        { "Направить копию решения Волку Олегу по почте.", { "Волку Олегу" }, { "Направить копию решения", "по почте" } },
        { "Договор заключён между истцом и Лис Еленой в письменной форме.", { "Лис Еленой" },
            { "между истцом", "в письменной форме" } },
        { "Сведения о Сороке Корнее отсутствуют. Суд допросил Глеба Соловья в качестве свидетеля.",
            { "Сороке Корнее", "Глеба Соловья" }, { "отсутствуют", "в качестве свидетеля" } },
        { "Взыскать с ответчика Долгих Эльдара долг. Передать Зиме Ольге ключи.", { "Долгих Эльдара", "Зиме Ольге" },
            { "долг", "ключи" } },
        { "| 2 | Голубь Анна | дочь | 2011 |", { "Голубь Анна" }, { "дочь" } },
        { "Понятая Анна Пестова явилась, гр. Быстрая Вера и Седых Гиви не явились.",
            { "Анна Пестова", "Быстрая Вера", "Седых Гиви" }, { "Понятая ", " явилась, гр. ", " и ", " не явились." } },
        // A given name the dictionary reads as a common noun first, before a
        // surname of its shape or an adjective's one found beside a verb.
        { "Злата Веснина обратилась в суд. Передать Розе Сомовой ключи. Затем Роза Толстых ушла.",
            { "Злата Веснина", "Розе Сомовой", "Роза Толстых" }, { "обратилась в суд", "Передать", "ключи", "Затем", "ушла" } },
        // One the dictionary knows only as a common word or a place, on
        // either side of the surname, in the surname's case; that word in
        // another case or before no surname stays.
        { "Свидетель Рута Жемайтене пояснила. Со слов Миланы Долгих, ключи у неё. Передать Мире Сомовой ключи.",
            { "Рута Жемайтене", "Миланы Долгих", "Мире Сомовой" }, { "Свидетель", "пояснила", "Со слов", "Передать" } },
        { "Переводчик Ракитина Лиана предупреждена. Заявитель: Эгле Озолиня", { "Ракитина Лиана", "Эгле Озолиня" },
            { "Переводчик", "предупреждена", "Заявитель" } },
        { "Рассказ о Мире Ракитина. Журнал «В Мире Животных».", { "Ракитина" }, { "о Мире", "В Мире Животных" } },
        // A party's role of an adjective's form before a given name alone
        // is its role, opening the sentence or not.
        { "Потерпевший Гордей пояснил, что подозреваемая Злата ушла. Потерпевшему Гордею разъяснены права.",
            { "Гордей", "Злата", "Гордею" }, { "Потерпевший ", "подозреваемая ", "Потерпевшему " } },
        { "Груз прошёл через МАПП Верхний Ларс Северо-Осетинской таможни.", {},
            { "Верхний Ларс Северо-Осетинской таможни" } },
        { "Волк напал на Ивана ночью. Передал Товар Анне по акту. Уважаемый Иван, Банк Ивану отказал.", {},
            { "Волк напал", "Товар", "Уважаемый", "Банк" } },
    });
}

// Name parts each in a cell of their own under a label: beside the label's
// cell in a row of bars or tabs, under a heading's row of labels, or after
// the label and its colon on a line or after a comma; a surname that is a
// common word and values in capitals too. The labels, a heading alone, a
// dash, «нет» and a label asking for something else stay.
TEST(PersonClasses, NamePartsInLabelledCells)
{
    check({
        { "| Фамилия | Петрова | Имя | Анна | Отчество | Сергеевна |\n| Дата рождения | 01.02.1980 |",
            { "Петрова", "Анна", "Сергеевна" }, { "Фамилия", "Имя", "Отчество", "Дата рождения" } },
        { "Фамилия\tСоловей\tИмя\tТимур\tОтчество\tКузьмич\nГражданство\tРФ", { "Соловей", "Тимур", "Кузьмич" },
            { "Фамилия", "Отчество", "Гражданство\tРФ" } },
        { "| Фамилия | Имя | Отчество | Дата рождения |\n|---|---|---|---|\n| ШИЛО | ЕВА | ИГОРЕВНА | 01.02.1980 |\n"
          "| Голубь | Анна | Львовна | 03.04.1975 |",
            { "ШИЛО", "ЕВА", "ИГОРЕВНА", "Голубь", "Анна", "Львовна" }, { "Фамилия", "Отчество", "Дата рождения" } },
        { "| Фамилия | Зима |\n| Имя | Гоар |\n| Отчество | Намик кызы |", { "Зима", "Гоар", "Намик кызы" },
            { "Фамилия", "Отчество" } },
        { "Фамилия: Берёза\nИмя: Злата\nОтчество: Олеговна\nДата рождения: 01.02.1980",
            { "Берёза", "Злата", "Олеговна" }, { "Фамилия:", "Имя:", "Отчество:" } },
        { "Заявитель: фамилия: Сова, имя: Лада, отчество (при наличии): Игоревна, гражданство: РФ",
            { "Сова", "Лада", "Игоревна" },
            { "Заявитель", "гражданство: РФ" } },
        // A heading with one name label and other labels reads no value
        // beside it; a heading's word in a cell is no value under it.
        { "| № | Фамилия | Должность | Телефон |\n| 1 | Петрова | бухгалтер | нет |",
            { "Петрова" }, { "Должность", "Телефон", "бухгалтер" } },
        { "| Имя | Фамилия | Должность |\n| Анна | Гусева | кассир |", { "Анна", "Гусева" }, { "Должность", "кассир" } },
        { "| Фамилия | Адрес | Дата рождения | Подпись |\n| Фамилия | Примечание |\n| Имя | Статус |\n"
          "| Отчество | Роль |",
            {}, { "Адрес", "Дата рождения", "Подпись", "Примечание", "Статус", "Роль" } },
        // Nothing to mask.
        { "| Фамилия | Имя | Отчество |\n| Фамилия | — |\n| Имя | Нет |\n| Прежняя фамилия | Отсутствует |\n"
          "Фамилия: не указана\nОтчество: (при наличии)",
            {}, { "| Фамилия | Имя | Отчество |", "—", "Нет", "Отсутствует", "не указана", "(при наличии)" } },
    });
}

// A line break between a given name and its patronymic, the surname a
// common word or one the dictionary lacks, on either side of them; the
// person is one mention. A word opening the next line that only looks like
// a patronymic's neighbour stays.
TEST(PersonClasses, GivenNameAndPatronymicAcrossALine)
{
    check({
        { "по иску Кузнец Анны\nИгоревны к обществу о взыскании", { "Кузнец Анны\nИгоревны" },
            { "по иску", "к обществу" } },
        { "Признать Соловья Олега\n   Львовича виновным в совершении", { "Соловья Олега\n   Львовича" },
            { "виновным" } },
        { "Суд допросил Дмитрия\n      Ильича Крутоярова в качестве свидетеля.", { "Дмитрия\n      Ильича Крутоярова" },
            { "Суд допросил", "в качестве свидетеля" } },
        { "Сова Дмитрий\nБахтиёрович обратился с жалобой.", { "Сова Дмитрий\nБахтиёрович" }, { "обратился" } },
        { "Договор поставки\nИльич подписал не глядя.", {}, { "Договор поставки" } },
        // The patronymic's line reads on like a label: «… по адресу:».
        { "живёт у сына Белого Игната\nСтаниславовича по адресу: г. Тверь", { "Белого Игната\nСтаниславовича" },
            { "живёт у сына", "по адресу" } },
        { "Истец Кузьмин Игнат\nМесто жительства: г. Тверь", { "Кузьмин Игнат" }, { "Место жительства" } },
    });
}

// A given name alone on the line after a word of kinship or a role that
// asks for it, the text layer wrapped between; a place or a sentence that
// opens the next line stays.
TEST(PersonClasses, GivenNameAfterKinshipAcrossALine)
{
    check({
        { "для детей: сына Тихона и дочерей\nЛюбови и Ярославы (2016 г.р.).", { "Тихона", "Любови", "Ярославы" },
            { "для детей", "г.р." } },
        { "передать брату\nСвятославу, а иск к ответчику\nЕлисею Марковичу не предъявлять",
            { "Святославу", "Елисею Марковичу" }, { "передать брату", "не предъявлять" } },
        { "письмо моей сестре\nТверь не получила. Ответчик: Сушков И.И., представитель\nПрошу суд отложить.",
            { "Сушков И.И." }, { "Тверь", "Прошу суд" } },
        // After a conjunction that opens a clause, the one given name the
        // text already tied to a person; common words there stay.
        { "Нападающий Лыков Тихон удалён. Врач счёл, что\nТихон здоров, и\nТихона допустили; суд решил, что\n"
          "Договор расторгнут, а\nИстец вправе.",
            { "Лыков Тихон", "Тихон", "Тихона" }, { "Договор расторгнут", "Истец вправе" } },
    });
}

// Persons with one initial each in a row, in capitals too: a word of a
// surname's shape, or one that may be a surname beside another such
// person. Letters of an appendix's or a section's name stay.
TEST(PersonClasses, SurnamesWithOneInitialInARow)
{
    check({
        { "Подписи: КРУТОЯРОВ Г. ПЕТРОВ А. присутствовали.", { "КРУТОЯРОВ Г.", "ПЕТРОВ А." }, { "присутствовали" } },
        { "Подписи: Волк М. Сорока З. присутствовали.", { "Волк М.", "Сорока З." }, { "Подписи", "присутствовали" } },
        { "Комиссия: ШЕЛЕСТОВА Е. ГВОЗДЕЦКИЙ Б.", { "ШЕЛЕСТОВА Е.", "ГВОЗДЕЦКИЙ Б." }, { "Комиссия" } },
        { "См. далее Приложение А. Раздел Б. и Таблица В. настоящего отчёта.", {},
            { "Приложение А. Раздел Б.", "Таблица В." } },
    });
}

// The last initial written without its dot, joined to the one before or
// after a blank, before a comma, a cell's bar, a line's end or a word. After
// a blank a letter that is a word of its own opening the next clause stays.
TEST(PersonClasses, LastInitialWithoutItsDot)
{
    check({
        { "Истица Петрова А.С, проживающая в г. Самаре, обратилась.", { "Петрова А.С" }, { "проживающая" } },
        { "Взыскать с Рахимовой В.Т в пользу истца долг.", { "Рахимовой В.Т" }, { "в пользу истца" } },
        { "| 1 | Зайцева О.И | бухгалтер |", { "Зайцева О.И" }, { "бухгалтер" } },
        { "Члены комиссии: Петров П.П, Сидоров С.С, секретарь.", { "Петров П.П", "Сидоров С.С" },
            { "Члены комиссии", "секретарь" } },
        { "Выдать Ткачук Г. П копию решения.", { "Ткачук Г. П" }, { "копию решения" } },
        { "Договор подписал Петров И. В связи с этим иск подан.", { "Петров И." }, { "В связи" } },
        // A noun after a preposition, and a paper's or a thing's word that a
        // legal text writes with a capital, are no surnames.
        { "Деньги перечислены по Договору Ивану в срок. Согласно Приказу Ивану объявлен выговор.", {},
            { "по Договору", "Согласно Приказу" } },
        { "В Квартире Ольге принадлежит доля. По Соглашению Анне передан дом. Решением Ольге отказано. "
          "Законом Ивану дано право.",
            {}, { "В Квартире", "По Соглашению", "Решением", "Законом" } },
    });
}

// A surname that is a word for a thing alone after a party's role, as its
// apposition in the role's case: after a role no body takes (a witness,
// the accused, a woman's role), its nominative too where a surname keeps it
// undeclined, and after a man's role of a civil case a noun in «-а» naming no
// body; with one initial after the role too. A body's word, an object in the
// accusative and a noun in another case stay.
TEST(PersonClasses, ThingSurnameAfterARole)
{
    check({
        { "Взыскать с ответчика Зимы в пользу истца долг.", { "Зимы" }, { "в пользу истца" } },
        { "Разъяснить свидетелю Ковшу права.", { "Ковшу" }, { "права" } },
        { "Подсудимая Калина вину признала.", { "Калина" }, { "вину признала" } },
        { "Допросить свидетеля Шило в заседании.", { "Шило" }, { "в заседании" } },
        { "Отказать истице Гвоздь в иске.", { "Гвоздь" }, { "в иске" } },
        { "Взыскать с ответчика Зимы У. в пользу истца долг.", { "Зимы У." }, { "в пользу истца" } },
        { "Подписи: Шило З. Петров А. присутствовали.", { "Шило З.", "Петров А." }, { "присутствовали" } },
        { "Взыскать с ответчика Фирмы долг. Представитель истца Фонда не явился. Обязать ответчика Квартиру "
          "освободить. Ответчик Зимой не пользовался.",
            {}, { "Фирмы", "Фонда", "Квартиру", "Зимой" } },
        // An institution's or a thing's noun after a role, and an agent's noun.
        { "Взыскать с ответчика Гостиницы стоимость услуг. Взыскать с ответчика Газеты долг. Взыскать с "
          "ответчика Фабрики штраф. Взыскать с ответчика Фермы пеню.",
            {}, { "Гостиницы", "Газеты", "Фабрики", "Фермы" } },
        { "Взыскать с ответчицы Работы по договору. Взыскать с ответчицы Услуги связи.", {},
            { "Работы", "Услуги" } },
        { "Взыскать с ответчика Лицензиата штраф. Взыскать с ответчика Концессионера пени. Вручить ответчику "
          "Адресату письмо.",
            {}, { "Лицензиата", "Концессионера", "Адресату" } },
    });
}

// The label «Ф.И.О.» before a name is no initials of it: the name after it
// is found whole, its surname of any kind too, and the label stays.
TEST(PersonClasses, FullNameAfterTheLabelOfItsParts)
{
    check({
        { "Ф.И.О. Мамедов Эльвин Рауф оглы, паспорт серии 4510", { "Мамедов Эльвин Рауф оглы" },
            { "Ф.И.О.", "паспорт" } },
        { "Ф. И. О. Гвоздь В.О., паспорт серии 4510", { "Гвоздь В.О." }, { "Ф. И. О.", "паспорт" } },
        { "Ф.И.О. Петрова-Водкина Е.А. | бухгалтер", { "Петрова-Водкина Е.А." }, { "Ф.И.О.", "бухгалтер" } },
        { "Ф.И.О. КОВШ НИКОЛАЙ СЕРГЕЕВИЧ, паспорт", { "КОВШ НИКОЛАЙ СЕРГЕЕВИЧ" }, { "Ф.И.О.", "паспорт" } },
        // Under the label as a column's heading, a foreign name the
        // dictionary lacks; common words and one word alone stay.
        { "№ | Ф.И.О. | Должность\n1 | Прасад Харприт | моторист\n2 | Итого Всего | 3\n3 | Рахул | кок",
            { "Прасад Харприт" }, { "Ф.И.О.", "Итого Всего", "Рахул" } },
        // The next heading after the label is no surname of its letters.
        { "№   Ф.И.О.            Тел./факс          Адрес\n1   Гвоздь Виктор Олегович  8-916-204-11-38",
            { "Гвоздь Виктор Олегович" }, { "Ф.И.О.            Тел./факс          Адрес" } },
        { "Ф. И. О.\tКонтактный телефон\tПодпись", {}, { "Ф. И. О.\tКонтактный телефон\tПодпись" } },
    });
}

// A name in capitals: «КЫЗЫ», «УГЛИ» in capitals after it in any case, a
// common noun of three or four letters as its surname beside the given name
// and patronymic or the initials, and a common noun opening a cell or a line
// before them. Abbreviations in capitals and a noun before a name that goes
// on with the sentence stay.
TEST(PersonClasses, NamesInCapitals)
{
    check({
        { "Встреча с АЛИЕВОЙ АЙГЮЛЬ ИЛЬХАМ КЫЗЫ состоялась вчера.", { "АЛИЕВОЙ АЙГЮЛЬ ИЛЬХАМ КЫЗЫ" }, { "состоялась" } },
        { "1 | КАРИМОВ БАХТИЁР РУСТАМ УГЛИ | водитель", { "КАРИМОВ БАХТИЁР РУСТАМ УГЛИ" }, { "водитель" } },
        { "ОТВЕТЧИК: МАМЕДОВ Э.Р. ОГЛЫ\nАдрес: г. Баку", { "МАМЕДОВ Э.Р. ОГЛЫ" }, { "ОТВЕТЧИК", "Адрес" } },
        { "Иск к ШИЛО КОНСТАНТИНУ ЛЬВОВИЧУ о взыскании долга.", { "ШИЛО КОНСТАНТИНУ ЛЬВОВИЧУ" }, { "о взыскании" } },
        { "2\tКОВШ Н.С.\tПокупатель", { "КОВШ Н.С." }, { "Покупатель" } },
        { "Ответчик ШИЛО К.Л\nСудья", { "ШИЛО К.Л" }, { "Ответчик", "Судья" } },
        { "ГВОЗДЬ ВИКТОР ОЛЕГОВИЧ | 1980 | водитель", { "ГВОЗДЬ ВИКТОР ОЛЕГОВИЧ" }, { "водитель" } },
        { "КОВШ НИКОЛАЙ СЕРГЕЕВИЧ\tсвидетель", { "КОВШ НИКОЛАЙ СЕРГЕЕВИЧ" }, { "свидетель" } },
        { "Гвоздь Виктор Олегович\tПокупатель\tг. Тверь", { "Гвоздь Виктор Олегович" }, { "Покупатель" } },
        { "ФИО ИВАНОВ ИВАН ИВАНОВИЧ | 1980", { "ИВАНОВ ИВАН ИВАНОВИЧ" }, { "ФИО" } },
        { "УВЕДОМЛЕНИЕ ИВАН ПЕТРОВИЧ НЕ ПОЛУЧАЛ.", { "ИВАН ПЕТРОВИЧ" }, { "УВЕДОМЛЕНИЕ", "ПОЛУЧАЛ" } },
        // A given name the dictionary lacks after an indeclinable surname.
        { "Я, ХИТРОВО ДИЛНОЗА АЛЕКСЕЕВНА, ДОВЕРЯЮ", { "ХИТРОВО ДИЛНОЗА АЛЕКСЕЕВНА" }, { "ДОВЕРЯЮ" } },
        { "ЗАЯВЛЕНИЕ ДИЛНОЗА АЛЕКСЕЕВНА ПОДАЛА", {}, { "ЗАЯВЛЕНИЕ", "ПОДАЛА" } },
        { "ИНН ИВАНОВА И.И. 770100000000", { "ИВАНОВА И.И." }, { "ИНН" } },
        { "ДОМ 5, КОД А.Б.\nЛИСТ 2", {}, { "КОД А.Б." } },
    });
}

// Scans' line breaks inside a name: between the two initials after a
// preposition, and before the surname that ends a given name and patronymic,
// a common noun too, in the name's case. A body's word, a paper's word and a
// thing's letter after a noun open a line of their own.
TEST(PersonClasses, NamesBrokenBeforeTheSurname)
{
    check({
        { "Сведения о А.\nТ. Долгих отсутствуют.", { "А.\nТ. Долгих" }, { "отсутствуют" } },
        // Words in two rows' different cells of a table set by bars are no
        // one name.
        { " Кассир                   | Лапин Олег\n Марья Антоновна, кассир  | нет",
            { "Лапин Олег", "Марья Антоновна" }, { "Кассир", "кассир" } },
        { "Иск к О.\nВ. Белых о взыскании.", { "О.\nВ. Белых" }, { "о взыскании" } },
        { "Гражданин Виктор Олегович\nГвоздь обратился в суд.", { "Виктор Олегович\nГвоздь" }, { "обратился" } },
        { "Гражданин Артём Тимурович\nДолгих обратился в суд.", { "Артём Тимурович\nДолгих" }, { "обратился" } },
        { "Направить Константину Львовичу\nКовшу копию решения.", { "Константину Львовичу\nКовшу" }, { "копию" } },
        { "ИСТЕЦ: НИКОЛАЙ СЕРГЕЕВИЧ\nКОВШ\nАдрес: г. Тверь", { "НИКОЛАЙ СЕРГЕЕВИЧ\nКОВШ" }, { "Адрес" } },
        { "Направить Шило\nКонстантину Львовичу копию решения.", { "Шило\nКонстантину Львовичу" }, { "копию" } },
        { "Направить Письмо\nКонстантину Львовичу сегодня.", { "Константину Львовичу" }, { "Направить Письмо" } },
        { "Представитель Иван Петрович\nСуд установил, что долг погашен.", { "Иван Петрович" }, { "Суд установил" } },
        { "Уважаемый Иван Петрович\nДоговор № 5 направлен вам.", { "Иван Петрович" }, { "Договор" } },
        { "Истец Иван Петрович\nЗаявление подал вовремя.", { "Иван Петрович" }, { "Заявление" } },
        { "Представитель Олег Ильич\nПриложение на 2 листах. Истица Анна Павловна\nЖалоба подана, Пётр Ильич\nСмета "
          "не оспорил.",
            { "Олег Ильич", "Анна Павловна", "Пётр Ильич" }, { "Приложение", "Жалоба", "Смета" } },
        // A given name and a surname with no patronymic, in either order.
        { "Переводчик Сергей\nЗуев предупреждён. Доверитель: Лайма\nЖемайтене. Свидетель Калниньш\nАндрис пояснил.",
            { "Сергей\nЗуев", "Лайма\nЖемайтене", "Калниньш\nАндрис" }, { "Переводчик ", "Доверитель: ", " пояснил" } },
        // A Lithuanian woman's surname the dictionary guesses to be a given
        // name's, a place's or a verb's form.
        { "Доверитель: Рута\nКазлаускене, паспорт выдан. Свидетель Лайма\nПетраускене пояснила.",
            { "Рута\nКазлаускене", "Лайма\nПетраускене" }, { "Доверитель: ", "паспорт выдан", " пояснила" } },
        { "Доверитель: Эгле\nСтанкявичене. Переводчик Рута\nШимкуте. Свидетель Лайма\nБутките.",
            { "Эгле\nСтанкявичене", "Рута\nШимкуте", "Лайма\nБутките" }, { "Доверитель: ", "Переводчик ", "Свидетель " } },
        { "Истец Иван\nСуд установил. Передано Ирине\nДоговор подписан. Получатель Ольга\nСбербанк", {},
            { "Суд установил", "Договор подписан", "Сбербанк" } },
    });
}

// A person with one initial: a common noun as the surname in a row of such
// persons apart by commas or semicolons, and in a signature after an
// underline, a slash or a role's label, closing its line or cell; a word of
// a surname's shape after the initial anywhere. Letters of a list's items, a
// thing's letter inside a sentence and a place after its letter stay.
TEST(PersonClasses, OneInitialInRowsAndSignatures)
{
    check({
        { "Присутствовали: Гвоздь В., Алиев К., Петров С. и другие.", { "Гвоздь В.", "Алиев К.", "Петров С." },
            { "Присутствовали", "и другие" } },
        { "Члены комиссии: Иванов И.; Смирнова А.; Ковш Н.\nРешили:", { "Иванов И.", "Смирнова А.", "Ковш Н." },
            { "Решили" } },
        { "Исполнитель: В. Гвоздь\nТел. 8-900-000-00-00", { "В. Гвоздь" }, { "Тел" } },
        { "Подпись ________ Шило К.\nДата", { "Шило К." }, { "Подпись", "Дата" } },
        { "Продавец ________ /Н. Ковш/ подпись", { "Н. Ковш" }, { "Продавец", "подпись" } },
        { "Исполнитель: Л. Гусейн-заде\nТел. 8-900-000-00-00", { "Л. Гусейн-заде" }, { "Тел" } },
        { "Сведения представил А. Крутояров, ведущий специалист.", { "А. Крутояров" }, { "ведущий" } },
        { "п. Б. Ивановка и г. Т. Шевченково", {}, { "Ивановка" } },
        { "См. Приложение А., Приложение Б. и Таблица В. к договору.", {},
            { "Приложение А.", "Приложение Б.", "Таблица В." } },
        { "Основание: пункт А. Договор расторгнут.", {}, { "Договор расторгнут" } },
        // A list of persons going on after a line's break past its comma;
        // initials and a surname before the signer's address.
        { "члены Правления Котов Армен Гарикович,\nКовш П.П.; секретарь Зима Д.В.", { "Ковш П.П.", "Зима Д.В." },
            { "секретарь" } },
        { "20.06.2025   ________ Т.В. Гвоздева, г. Владимир, ул. Юбилейная, 61, кв. 15",
            { "Т.В. Гвоздева", "г. Владимир, ул. Юбилейная, 61, кв. 15" }, { "20.06.2025" } },
    });
}

// A given name alone and a common noun after it in the name's case, or in
// «-о», which no case changes: its surname; a particle or two before a
// European surname. An object after the name, in another case or a paper's
// word, stays.
TEST(PersonClasses, GivenNameAndACommonNounSurnameAfterIt)
{
    check({
        { "Суд обязал Виктора Гвоздя возвратить денежные средства.", { "Виктора Гвоздя" }, { "возвратить" } },
        { "в отношении Николая Ковша возбуждено дело.", { "Николая Ковша" }, { "возбуждено" } },
        { "Направить Константину Шило копию решения суда.", { "Константину Шило" }, { "копию" } },
        { "Заявление от Константина Шило поступило в канцелярию.", { "Константина Шило" }, { "поступило" } },
        { "Переводчик Ян ван дер Берг прибыл.", { "ван дер Берг" }, { "Переводчик", "прибыл" } },
        { "Витя Гвоздь передал документы.", { "Витя Гвоздь" }, { "передал" } },
        { "Взыскать с Ивана Сумму долга. Передать Ивану Договор и Акт. Направить Ивану Письмо с описью.", {},
            { "Сумму", "Договор", "Акт", "Письмо" } },
        { "Направить Анне Конверт с описью. Направить Анне Письмо заказным.", {}, { "Конверт", "Письмо" } },
    });
}

// A common noun opening a cell, a line or a numbered item with the initials
// that close it, and a full name in a numbered item before a dash: a
// person. Letters after a part's, a place's or a paper's word name it.
TEST(PersonClasses, CommonNounSurnameOpeningACell)
{
    check({
        { "Гвоздь В.О. | Продавец | 12.03.1985", { "Гвоздь В.О." }, { "Продавец" } },
        { "КОВШ Н.С.\tПокупатель\tг. Тверь", { "КОВШ Н.С." }, { "Покупатель" } },
        { "1. Ковш Н.С. — продавец.", { "Ковш Н.С." }, { "продавец" } },
        { "1. Гвоздь Виктор Олегович — продавец.", { "Гвоздь Виктор Олегович" }, { "продавец" } },
        { "2. Шило К. — покупатель.", { "Шило К." }, { "покупатель" } },
        { "Литера А.Б. | 1 этаж", {}, { "Литера А.Б." } },
        { "Таблица Б. | итог\nПриложение В.\nКорпус Г.\tсклад", {}, { "Таблица Б.", "Приложение В.", "Корпус Г." } },
        { "1. Раздел А.Б. — общие положения", {}, { "Раздел А.Б." } },
        { "Уведомление И.П.\nТекст", {}, { "Уведомление И.П." } },
    });
}

// An Azerbaijani surname in «-заде», hyphenated or not, in capitals too, has a
// surname's shape wherever it stands: opening a cell, after a given name alone,
// above its given name across a line.
TEST(PersonClasses, SurnamesInZade)
{
    check({
        { "Гусейн-заде Лейла Рашидовна | Продавец | 12.03.1985", { "Гусейн-заде Лейла Рашидовна" }, { "Продавец" } },
        { "ГУСЕЙН-ЗАДЕ Л.Р.\tПокупатель", { "ГУСЕЙН-ЗАДЕ Л.Р." }, { "Покупатель" } },
        { "Разъяснить Лейле Гусейн-заде право на обжалование.", { "Лейле Гусейн-заде" }, { "право" } },
        { "Суд полагает, что истец Гусейн-заде злоупотребляет правом, а заявителя Мехти-заде нет.",
            { "Гусейн-заде", "Мехти-заде" }, { "истец", "злоупотребляет", "нет" } },
        { "Истец Тагизаде\nЭльчин Рауфович обратился в суд.", { "Тагизаде\nЭльчин Рауфович" }, { "обратился" } },
    });
}

// A title of address before a surname alone: any word after it that names
// no place or role is the surname, a common noun too.
TEST(PersonClasses, SurnameAfterATitleOfAddress)
{
    check({
        { "Г-н Гвоздь сообщил суду.", { "Гвоздь" }, { "Г-н", "сообщил" } },
        { "Со слов г-жи Шило и г-на Пака, договор не подписан.", { "Шило", "Пака" }, { "Со слов", "договор" } },
        { "Опрошенная гр. Рыжикова пояснила; со слов гр. Седых, конфликт начался. Согласно гр. 5 таблицы, гр. Украины …",
            { "Рыжикова", "Седых" }, { "Опрошенная гр. ", "со слов гр. ", "гр. 5 таблицы", "гр. Украины" } },
        { "Г-жа Зима пояснила, что господину Бублику звонили.", { "Зима", "Бублику" }, { "пояснила", "звонили" } },
        { "Г-н Председатель открыл заседание. Г-н Москва — нет такого.", {}, { "Председатель", "Москва" } },
    });
}

// A name whose reading leaves a word of it out (a common noun after the given
// name is its surname) is hidden and restored whole, never as the given name
// alone.
TEST(PersonClasses, NamesWhoseReadingLeavesAWordOutAreRestoredWhole)
{
    for (const char* t : { "Суд обязал Виктора Гвоздя возвратить деньги.", "Направить Константину Шило копию решения суда.",
             "Витя Гвоздь передал документы.", "Суд обязал Виктора Олеговича Гвоздя возвратить деньги." }) {
        AnonStore store(1);
        Anonymizer anon(store);
        const AnonResult r = anon.analyze(q(t), { .save = false });
        EXPECT_NE(r.text, q(t));
        EXPECT_EQ(anon.restore(r.text), q(t)) << r.text.toStdString();
    }
}

// Two initials written together without their dots after a surname of any
// kind, in a sentence, in capitals or closing a line: the pair belongs to the
// person. A body's or a form's letters that open a name after them, and
// letters after a word that is no surname, stay.
TEST(PersonClasses, InitialsWrittenTogetherAfterASurname)
{
    check({
        { "Ответчик Савельев ЯД иск не признал.", { "Савельев ЯД" }, { "Ответчик", "иск не признал" } },
        { "Решение принято Рябовой ВВ единолично.", { "Рябовой ВВ" }, { "Решение принято", "единолично" } },
        { "Передать дело Ситниковой ИМ для исполнения.", { "Ситниковой ИМ" }, { "Передать дело", "для исполнения" } },
        { "Выдана ВЛАСОВОЙ ГЕ в том, что она работает", { "ВЛАСОВОЙ ГЕ" }, { "Выдана", "в том, что" } },
        { "Истец: ТРЕТЬЯКОВ КЮ\nАдрес: г. Тверь", { "ТРЕТЬЯКОВ КЮ" }, { "Истец", "Адрес" } },
        { "Передать дело Паку НР, Шевченко ОА и Гуревичу ВО.", { "Паку НР", "Шевченко ОА", "Гуревичу ВО" },
            { "Передать дело", "и" } },
        // A surname in capitals in any case, a town's name a surname shares,
        // and a short East Asian surname.
        { "Выдана МАТВЕЕВУ ИТ в том, что он работает", { "МАТВЕЕВУ ИТ" }, { "Выдана", "в том" } },
        { "ЗАЯВЛЕНИЕ\nот РОДИОНОВА ЛГ и ЛИ ВИ", { "РОДИОНОВА ЛГ", "ЛИ ВИ" }, { "ЗАЯВЛЕНИЕ", "от", " и " } },
        { "Ответчик Михайлов ГН иск не признал.", { "Михайлов ГН" }, { "Ответчик", "иск" } },
        { "г. Москва РФ, Республика Татарстан РТ", {}, { "Москва РФ", "Татарстан РТ" } },
        { "Письмо Минфина РФ и приказ Минтруда РФ получены.", {}, { "Минфина РФ", "Минтруда РФ" } },
        // The letters of a body or a form before a name or a number are theirs.
        { "Поставщик Петров ИП Сидоров А.А. и Кузнецов АО «Заря» заключили договор.", { "Сидоров А.А." },
            { " ИП ", "заключили договор" } },
        { "Раздел Поставки ТС и порядок ОО определены.", {}, { "Поставки ТС", "порядок ОО" } },
    });
}

// A common noun in its nominative opening a sentence before a given name and
// patronymic is the sentence's object when the line goes on below in small
// letters, broken by a tab or blanks as well; a name that closes its line
// before a new one takes it.
TEST(PersonClasses, NounBeforeANameWrappedInItsSentence)
{
    check({
        { "Договор Иван Петрович\n\tподписал в присутствии нотариуса.", { "Иван Петрович" },
            { "Договор", "подписал" } },
        { "Уведомление Анна Сергеевна\n   не получала.", { "Анна Сергеевна" }, { "Уведомление", "не получала" } },
        { "Договор Иван Петрович\r\nподписал.", { "Иван Петрович" }, { "Договор", "подписал" } },
        { "Договор Иван Петрович подписал.", { "Иван Петрович" }, { "Договор", "подписал" } },
        { "Гвоздь Виктор Олегович\nАдрес: г. Тверь", { "Гвоздь Виктор Олегович" }, { "Адрес" } },
        { "Продавец:\nШило Анна Игоревна\n\tПокупатель:", { "Шило Анна Игоревна" }, { "Продавец", "Покупатель" } },
        { "Гвоздь Виктор Олегович\nпродавец", { "Гвоздь Виктор Олегович" }, { "продавец" } },
    });
}

// A short common noun in capitals before two initials is a surname where its
// place says so (after a party's role, in a signature, alone in its cell or
// numbered item), an East Asian surname anywhere; elsewhere it stays as it is,
// and so do the initials after it.
TEST(PersonClasses, ShortNounInCapitalsBeforeInitials)
{
    check({
        { "В разделе МИР А.Б. указано.", {}, { "МИР А.Б." } },
        { "МИР А.Б. — наименование раздела", {}, { "МИР А.Б.", "наименование" } },
        { "Ответчик ШИЛО К.Л. не явился.", { "ШИЛО К.Л." }, { "Ответчик", "не явился" } },
        { "Продавец ________ КОВШ Н.С.", { "КОВШ Н.С." }, { "Продавец" } },
        { "2\tКОВШ Н.С.\tПокупатель", { "КОВШ Н.С." }, { "Покупатель" } },
        { "ЛИ А.Б. пояснил суду.", { "ЛИ А.Б." }, { "пояснил" } },
        { "Свидетель КИМ А.Б. пояснил, что ЦОЙ В.Р. был дома.", { "КИМ А.Б.", "ЦОЙ В.Р." },
            { "Свидетель", "был дома" } },
        // Named in full a little before, in another case, its initials those of that name.
        { "ВЗЫСКАТЬ В ПОЛЬЗУ ЛУНЫ ИРИНЫ ОЛЕГОВНЫ 7000 РУБЛЕЙ. В ОСТАЛЬНОЙ ЧАСТИ ИСКА ЛУНЕ И.О. ОТКАЗАТЬ.",
            { "ЛУНЫ ИРИНЫ ОЛЕГОВНЫ", "ЛУНЕ И.О." }, { "В ОСТАЛЬНОЙ ЧАСТИ ИСКА", "ОТКАЗАТЬ" } },
        { "ВЗЫСКАТЬ В ПОЛЬЗУ ЛУНЫ ИРИНЫ ОЛЕГОВНЫ 7000 РУБЛЕЙ. В РАЗДЕЛЕ МИР А.Б. УКАЗАНО.", { "ЛУНЫ ИРИНЫ ОЛЕГОВНЫ" },
            { "МИР А.Б." } },
    });
}

// An operative part in capitals goes on with its verb after a party's
// initials: the infinitive is no surname of theirs.
TEST(PersonClasses, InfinitiveAfterInitialsInCapitals)
{
    check({
        { "ИСК ПЕТРОВОЙ Е.Г. УДОВЛЕТВОРИТЬ ЧАСТИЧНО.", { "ПЕТРОВОЙ Е.Г." }, { "УДОВЛЕТВОРИТЬ ЧАСТИЧНО" } },
        { "В ИСКЕ К ГОРОДУ Е.Г. ОТКАЗАТЬ.", {}, { "ОТКАЗАТЬ" } },
        { "ОБЯЗАТЬ Е.Г. ПЕТРОВУ ВЕРНУТЬ ДОЛГ.", { "Е.Г. ПЕТРОВУ" }, { "ОБЯЗАТЬ", "ВЕРНУТЬ ДОЛГ" } },
    });
}

// One letter after a unit's, a lot's or an object's word names it, in a
// numbered item and after a label's colon, where a common noun's signature
// would be a person: «3. Лот В.», «Исполнитель: Отдел А.».
TEST(PersonClasses, LetteredUnitsWithOneInitial)
{
    check({
        { "3. Лот В.\n4. Цена 1000 руб.", {}, { "Лот В.", "Цена" } },
        { "Исполнитель: Отдел А.", {}, { "Отдел А." } },
        { "Исполнитель: Сектор Б.\nЗаказчик: Филиал В.\nОтветственный: Управление Г.", {},
            { "Сектор Б.", "Филиал В.", "Управление Г." } },
        { "1. Объект Д.\n2. Бригада Е.", {}, { "Объект Д.", "Бригада Е." } },
        { "Исполнитель: Ковш Н.", { "Ковш Н." }, { "Исполнитель" } },
        { "________ Гвоздь В.", { "Гвоздь В." }, {} },
        { "1. КОВШ Н. — продавец", { "КОВШ Н." }, { "продавец" } },
    });
}

// A body's short name before the state's name («Минфина России», «Минюста
// РФ») is no person; a surname the dictionary marks keeps its place.
TEST(PersonClasses, BodysShortNameBeforeTheState)
{
    check({
        { "Приказ Минфина России от 10.12.2020 № 123н.", {}, { "Приказ Минфина России" } },
        { "Письмо Минюста РФ и разъяснения Минтруда России получены.", {}, { "Минюста РФ", "Минтруда России" } },
        { "Истец Иванов России не покидал.", { "Иванов" }, { "Истец", "России" } },
        // Or a republic's.
        { "пенсия перечисляется на л/с в Минфине Республики Татарстан и Минздраве Республики Крым.", {},
            { "Минфине Республики Татарстан", "Минздраве Республики Крым" } },
        { "Ответчик Сидоров Республики Татарстан не покидал.", { "Сидоров" }, { "Республики Татарстан" } },
        // A body's adjective with its second name in brackets, the rest of
        // the name after, a line between or none; a maiden name in brackets
        // before a given name or a verb stays a person's.
        { "диплом, выданный Уральским (Екатеринбургским)\nгосударственным университетом 30.06.2008", {},
            { "Уральским (Екатеринбургским)" } },
        { "справка выдана Пермской (Краевой) клинической больницей", {}, { "Пермской (Краевой)" } },
        { "Свидетель Ивановой (Петровой) Анной Сергеевной опрошена", { "Ивановой (Петровой) Анной Сергеевной" }, {} },
        { "Иск к Ковальской (Петровской) отклонён", { "Ковальской" }, { "отклонён" } },
    });
}

// Two initials ending a line and the surname opening the next one, in any
// case and indented: one person, the words after the surname in clear. The
// initials' dot ends no sentence, so the word below is inside one. A place
// below a part's letters stays.
TEST(PersonClasses, InitialsAboveTheSurnameBelow)
{
    check({
        { "подписано представителем А.Е.\nКирилловым в установленный срок.", { "А.Е.\nКирилловым" },
            { "в установленный срок" } },
        { "Истец Н.П.\n  Кулакова в суд не явилась.", { "Н.П.\n  Кулакова" }, { "Истец", "в суд не явилась" } },
        { "с участием свидетеля П.Ф.\nБелых с 10 часов.", { "П.Ф.\nБелых" }, { "с участием свидетеля", "с 10 часов" } },
        { "подписано представителем Н.Р.\n\tСедых в срок.", { "Н.Р.\n\tСедых" }, { "в срок" } },
        { "направить копию Р.А.\nАлександрову и С.В.\nЖуковскому в срок.", { "Р.А.\nАлександрову", "С.В.\nЖуковскому" },
            { "направить копию", " и ", "в срок" } },
        { "См. раздел А.Б.\nМосква является столицей.", {}, { "раздел А.Б.", "Москва является" } },
    });
}

// A surname alone after a party's role in a woman's form, and after any role
// an East Asian surname the dictionary reads as a common noun («Пак», «Шин»)
// or a surname's shape a town's name shares, in every case. Places of no
// surname's shape and adjectives of the noun after them stay.
TEST(PersonClasses, SurnameAloneAfterAWomansRoleOrOfAnyOrigin)
{
    check({
        { "Взыскать в пользу взыскательницы Яблонской сумму долга.", { "Яблонской" }, { "в пользу", "сумму долга" } },
        { "Копию решения направить должнице Сидоровой и наследнице Петровой.", { "Сидоровой", "Петровой" },
            { "Копию решения", " и " } },
        { "Ответчик Пак в заседание не явился, заявитель Шин злоупотребляет правом.", { "Пак", "Шин" },
            { "в заседание", "злоупотребляет" } },
        { "Исковые требования истца Шина удовлетворить, с ответчика Пака взыскать.", { "Шина", "Пака" },
            { "Исковые требования", "взыскать" } },
        { "Взыскать с должника Пестова в пользу истца Королёва сумму.", { "Пестова", "Королёва" }, { "сумму" } },
        // A surname no case changes that the dictionary lacks.
        { "Направить ответчице Сенько, взыскателю Головко и должнику Хитрово копии.",
            { "Сенько", "Головко", "Хитрово" }, { "Направить ответчице", "копии" } },
        { "Истец Яблоко не явился.", {}, { "Яблоко" } },
        // A surname's shape the dictionary reads only as a noun's plural
        // genitive; a defined term's plural of no such shape stays.
        { "Ключи взял его сосед Рябин, а исполнитель Услуг обязан их вернуть.", { "Рябин" },
            { "его сосед", "исполнитель Услуг" } },
        // In capitals a surname of three letters by its mark, no
        // abbreviation of a legal form.
        { "Ответчик КАЦ иск не признал, свидетель БАХ пояснил.", { "КАЦ", "БАХ" }, { "иск не признал", "пояснил" } },
        { "Ответчик ООО иск не признал. Истец ПАО и заявитель ИП обратились, ответчик МУП тоже.", {},
            { "ООО", "ПАО", "ИП", "МУП" } },
        { "Истец Москва и ответчик Тверь.", {}, { "Москва", "Тверь" } },
        { "Взыскать с ответчика Московской области и истцу Государственному учреждению.", {},
            { "Московской области", "Государственному учреждению" } },
    });
}

// A surname alone closing a signature's line after its underline, between
// its slashes or after a role's label: an adjective's surname («Седых») and
// one of a surname's shape the dictionary does not mark. Labels, roles,
// abbreviations in capitals and a pair of labels apart by a slash stay.
TEST(PersonClasses, SurnameAloneInASignature)
{
    check({
        { "Подпись ______ Седых", { "Седых" }, { "Подпись" } },
        { "Ответчик ________ Яблонская\nДата ________", { "Яблонская" }, { "Ответчик", "Дата" } },
        { "Директор ________ /Мамина-Сибиряк/", { "Мамина-Сибиряк" }, { "Директор" } },
        { "Исполнитель: Черных", { "Черных" }, { "Исполнитель" } },
        // The signature's date after it.
        { "Доверитель: Вишневецкая «12» мая 2024 г.\nПоверенный: Лаврова-Кисель 14.05.2024",
            { "Вишневецкая", "Лаврова-Кисель" }, { "«12» мая 2024 г.", "14.05.2024" } },
        { "Исполнитель: Ремонт 12.05.2024; Продавец: Москва «12» мая", {}, { "Ремонт", "Москва" } },
        // A party's surname met again after a signature's date closing
        // the line; a city after a year's «г.» stays.
        { "Нарушитель Щеглов Олег Ильич.\nКопию получил «06» мая 2025 г.  Щеглов\nПодпись 07.05.2025 Щеглов\n"
          "Составлено 12.03.2024 г. Москва",
            { "Щеглов" }, { "Москва" } },
        // After the verb of a signature's line and its colon, in capitals too.
        { "С протоколом ознакомлен: ВИШНЕВЕЦКИЙ\nДеньги получила: Седых", { "ВИШНЕВЕЦКИЙ", "Седых" },
            { "ознакомлен:", "получила:" } },
        { "Установлено: Договор\nПостановил: ПРИЗНАТЬ", {}, { "Договор", "ПРИЗНАТЬ" } },
        { "Подпись ______ Расшифровка ______\nПодпись ______ Главный\n______ Печать", {},
            { "Расшифровка", "Главный", "Печать" } },
        { "ИНН/КПП\tАдрес", {}, { "ИНН/КПП", "Адрес" } },
    });
}

// A requisite's label after a person's initials («ИНН», which the dictionary
// also reads as the plural of «Инна») is no surname of them: the initials
// keep the surname before them, the label its place.
TEST(PersonClasses, RequisiteLabelAfterInitials)
{
    check({
        { "ИП КУЛАКОВ С.Р.\tИНН 772512345678", { "КУЛАКОВ С.Р." }, { "ИП", "\tИНН " } },
        { "ИП Кулаков С.Р. ИНН 772512345678, ОГРНИП 304770000012345", { "Кулаков С.Р." }, { "ИП", " ИНН ", "ОГРНИП" } },
        { "Исполнитель: Петрова А.Н. КПП 770101001", { "Петрова А.Н." }, { "Исполнитель", "КПП" } },
        // A form's label in small letters, its colon or digits after it;
        // the plural of the name stays a name.
        { "Заявитель: Лукин Олег Ильич\nИнн: 770412345664\nСнилс: 112-233-445 95", { "Лукин Олег Ильич" },
            { "Инн:", "Снилс:" } },
        { "Фамилия: Сомова\nИнн 770412345664", { "Сомова" }, { "Инн " } },
        { "Поздравили двух Инн и Светлану.", { "Инн", "Светлану" }, { "Поздравили двух" } },
    });
}

// «Ш.» glued after a person's first initial is the second initial, never a
// highway's type the name after it would name a street by: the person is
// whole, in a list, a signature or before the surname's initials, and the
// highway of an address stays the address's.
TEST(PersonClasses, InitialShBesideAnother)
{
    check({
        { "Присутствовали: 1. Р.Ш. Петровский, 2. Н.О. Кравченко.", { "Р.Ш. Петровский", "Н.О. Кравченко" },
            { "Присутствовали", ", 2." } },
        { "подпись ______ Ш.С. Мясников", { "Ш.С. Мясников" }, { "подпись" } },
        // Opening the initials, before the next person's «Д.» read as a house.
        { "Присутствовали: Ш.И. Ручкин, Д.Е. Лысенко.", { "Ш.И. Ручкин", "Д.Е. Лысенко" }, { "Присутствовали" } },
        { "Свидетель Мясников Ш.С. пояснил.", { "Мясников Ш.С." }, { "Свидетель", "пояснил" } },
    });
    for (const char* t : { "г. Москва, ш. Энтузиастов, д. 5", "Москва, Ш. ЭНТУЗИАСТОВ, Д. 5" }) {
        AnonStore store(1);
        Anonymizer anon(store);
        const AnonResult r = anon.analyze(q(t), { .save = false });
        ASSERT_EQ(r.replacements.size(), 1U) << r.text.toStdString();
        EXPECT_EQ(r.replacements[0].category, QStringLiteral("АДРЕС")) << r.text.toStdString();
    }
}

// A double surname whose first part is a surname is one whatever its second
// part reads as («Прибой», «Сибиряк»), in capitals too: in a list before
// initials, before a given name and patronymic, after a role, before initials
// written together. A town's or a firm's double name stays.
TEST(PersonClasses, DoubleSurnamesOfAnySecondPart)
{
    check({
        { "Члены комиссии:\n1. Шилов Т.Д., 2. Новиков-Прибой Т.Р.", { "Шилов Т.Д.", "Новиков-Прибой Т.Р." },
            { "Члены комиссии" } },
        { "Гр. Новикова-Прибой Эльвира Маратовна пояснила.", { "Новикова-Прибой Эльвира Маратовна" },
            { "Гр.", "пояснила" } },
        { "Взыскать с потерпевшего Новикова-Прибоя в пользу свидетеля Мамина-Сибиряка сумму.",
            { "Новикова-Прибоя", "Мамина-Сибиряка" }, { "в пользу", "сумму" } },
        { "Ответчик ИВАНОВ-СМОЛЕНСКИЙ иск не признал. Передать дело Иванову-Смоленскому АР.",
            { "ИВАНОВ-СМОЛЕНСКИЙ", "Иванову-Смоленскому АР" }, { "Ответчик", "иск не признал", "Передать дело" } },
        { "г. Орехово-Зуево, Альфа-Банк и Каменск-Уральский", {}, { "Альфа-Банк", "Каменск-Уральский" } },
    });
}

// A full name in capitals closed by «КЫЗЫ» or «ОГЛЫ» is one person though
// the dictionary knows neither the given name nor the father's: in a cell of
// a table, in a line. Words in capitals of a cell without a particle stay.
TEST(PersonClasses, TurkicNamesInCapitalsTheDictionaryLacks)
{
    check({
        { "| 4 | 03.05.2024 | 12 000,00 | перевод | ШАХБАЗОВА НУРАНА ЭЛЬЧИН КЫЗЫ | карта 4276 |",
            { "ШАХБАЗОВА НУРАНА ЭЛЬЧИН КЫЗЫ" }, { "| перевод |", "| карта 4276 |", "12 000,00" } },
        { "| Получатель | ГАХРАМАНОВ ТУРАЛ ЗАКИР ОГЛЫ |\n| Банк | ПАО СБЕРБАНК |",
            { "ГАХРАМАНОВ ТУРАЛ ЗАКИР ОГЛЫ" }, { "| Получатель |", "| Банк |", "ПАО СБЕРБАНК" } },
        { "Плательщик: ИСМАЙЛОВА ГЮНЕЛЬ ТАРИЕЛ КЫЗЫ, ИНН 770412345678", { "ИСМАЙЛОВА ГЮНЕЛЬ ТАРИЕЛ КЫЗЫ" },
            { "Плательщик:", ", ИНН" } },
        // No particle: a cell's words in capitals are no person.
        { "| 5 | 04.05.2024 | ПЕРЕВОД С КАРТЫ НА КАРТУ | ОПЛАТА УСЛУГ СВЯЗИ |", {},
            { "ПЕРЕВОД С КАРТЫ НА КАРТУ", "ОПЛАТА УСЛУГ СВЯЗИ" } },
    });
}

// The Latin spelling of a Turkic name in a form, after «(латинскими
// буквами):» or «Latin:», closed by «UGLI», «OGLI» or «KIZI», beside its
// Cyrillic form. A remark in the slot stays.
TEST(PersonClasses, LatinTurkicNamesInAForm)
{
    check({
        { "1. Фамилия, имя, отчество: ЮЛДАШЕВ ШЕРЗОД ИКРОМ УГЛИ\n   (латинскими буквами): YULDASHEV SHERZOD IKROM "
          "UGLI\n2. Дата рождения: 03.04.1992",
            { "ЮЛДАШЕВ ШЕРЗОД ИКРОМ УГЛИ", "YULDASHEV SHERZOD IKROM UGLI" }, { "(латинскими буквами):", "2. Дата" } },
        { "ФИО: Нематова Гулнора Рустам кизи\nLatin: NEMATOVA GULNORA RUSTAM KIZI\nПол: ж",
            { "Нематова Гулнора Рустам кизи", "NEMATOVA GULNORA RUSTAM KIZI" }, { "Latin:", "Пол: ж" } },
        { "ФИО: Гусейнов Орхан Ильгар оглы\nLatin: HUSEYNOV ORKHAN ILGAR OGLI\nГражданство: Азербайджан",
            { "Гусейнов Орхан Ильгар оглы", "HUSEYNOV ORKHAN ILGAR OGLI" }, { "Latin:", "Гражданство" } },
        { "(латинскими буквами): NOT APPLICABLE\nLatin: SEE PASSPORT", {}, { "NOT APPLICABLE", "SEE PASSPORT" } },
    });
}

// A surname with the former one in brackets before the given name and
// patronymic or alone, in capitals or not and in any case: the bracket is
// the person's. A bracketed role, place, firm or remark stays.
TEST(PersonClasses, SurnameWithTheFormerInBrackets)
{
    check({
        { "дочери — САВЕЛЬЕВОЙ (ГРОМОВОЙ) МАРИНЕ ПЕТРОВНЕ, 03.02.1971 года рождения.",
            { "САВЕЛЬЕВОЙ (ГРОМОВОЙ) МАРИНЕ ПЕТРОВНЕ" }, { "дочери —", "года рождения" } },
        // The given name and patronymic in another case than the surnames',
        // or initials, after the bracket.
        { "ЛЕВЧУК (ГРОМОВА) Инна Сергеевна и истица Левчук (Громова) И.С. пояснили",
            { "ЛЕВЧУК (ГРОМОВА) Инна Сергеевна", "Левчук (Громова) И.С." }, { "пояснили" } },
        // A former surname a town is called by too («Шилово», «Королёв»), before initials.
        { "мать ребёнка Фомина (Шилова) Л.Е. лишена прав, отец Фомин (Королёв) П.Р. согласен",
            { "Фомина (Шилова) Л.Е.", "Фомин (Королёв) П.Р." }, { "мать ребёнка", "лишена прав", "согласен" } },
        { "наследнику Савельевой (Громовой) Марине Петровне, 03.02.1971", { "Савельевой (Громовой) Марине Петровне" },
            { "наследнику" } },
        { "Истец: ТИМОШЕНКО (ПАВЛЮК) ОЛЬГА ИВАНОВНА\nАдрес: г. Тверь", { "ТИМОШЕНКО (ПАВЛЮК) ОЛЬГА ИВАНОВНА" },
            { "Истец:", "Адрес:" } },
        // A common noun in the bracket before the given name and patronymic.
        { "Заявитель Мусина (Ложка) Дилноза Андреевна и ПЕТРОВА (ЁРШ) ВЕРА СЕРГЕЕВНА пояснили",
            { "Мусина (Ложка) Дилноза Андреевна", "ПЕТРОВА (ЁРШ) ВЕРА СЕРГЕЕВНА" }, { "Заявитель", "пояснили" } },
        { "Заявитель Церетели (Хабибуллина) Роза Вахтанговна пояснила", { "Церетели (Хабибуллина) Роза Вахтанговна" },
            { "Заявитель", "пояснила" } },
        // A double surname before it, and a common noun or adjective in it
        // before a given name the dictionary lacks.
        { "Заявитель Назарова-Черных (Коваль) Лейла Ефимовна пояснила", { "Назарова-Черных (Коваль) Лейла Ефимовна" },
            { "Заявитель", "пояснила" } },
        // A surname the dictionary reads as a place's adjective or a double
        // one of a common noun before the bracket, and the patronymic carried
        // to the next line in capitals.
        { "Выдано на имя Белозерской (Хабировой) Лианы Фаритовны.", { "Белозерской (Хабировой) Лианы Фаритовны" },
            { "Выдано на имя" } },
        { "Заключено с Лисицыной-Кумач (Гарифуллиной) Эльвирой Рашитовной.",
            { "Лисицыной-Кумач (Гарифуллиной) Эльвирой Рашитовной" }, { "Заключено с" } },
        { "вручить СОЛОВЬЁВОЙ (ГАЙНУЛЛИНОЙ) ЛИАНЕ\nФАРИТОВНЕ лично", { "СОЛОВЬЁВОЙ (ГАЙНУЛЛИНОЙ) ЛИАНЕ\nФАРИТОВНЕ" },
            { "лично" } },
        { "вручить СОЛОВЬЁВОЙ (ГАЙНУЛЛИНОЙ) ЛИАНЕ\nПОЛНОСТЬЮ", { "СОЛОВЬЁВОЙ (ГАЙНУЛЛИНОЙ)" }, { "ПОЛНОСТЬЮ" } },
        { "Заявители Загорская (Чёрная) Айгуль Гагиковна и Сомова (Печка) Зульфия Ринатовна",
            { "Загорская", "Чёрная", "Айгуль Гагиковна", "Сомова", "Печка", "Зульфия Ринатовна" }, { "Заявители", " и " } },
        // The former surname alone after the surname: a form's field, a
        // remark in narrative.
        { "Фамилия: ДЕРКАЧ (МОСИЕНКО)        Имя, отчество: Алла Ивановна", { "ДЕРКАЧ", "МОСИЕНКО" },
            { "Имя, отчество:" } },
        { "Свидетель Рябова (Карпенко) пояснила, что", { "Рябова", "Карпенко" }, { "пояснила, что" } },
        // Said to be the surname before marriage, a common noun or an adjective too.
        { "Ответчица Петрова Анна Ивановна (до брака — Скорая) и Сомова Ида Львовна (до брака Козел) не явились.",
            { "Скорая", "Козел" }, { "(до брака — ", "(до брака ", "не явились" } },
        { "Ответчица Петрова Анна Ивановна (до брака — Козлова-Гайдамак) не явилась.", { "Козлова-Гайдамак" },
            { "не явилась" } },
        // The surname before such a bracket, whatever else it reads as, the
        // given name and patronymic after it, wrapped or not; a former
        // surname that is a town's name too, but no bare place and no role.
        { "Решением суда от 14.03.2024 Рябина (до брака — Королёва) Вера\nСтепановна признана банкротом",
            { "Рябина", "Королёва", "Вера\nСтепановна" }, { "Решением суда от", "(до брака — ", "признана банкротом" } },
        { "от 14.03.2024 Лаврова (в девичестве Пушкина) пояснила, что Сомова Ида Львовна (урождённая Чехова) не "
          "явилась",
            { "Лаврова", "Пушкина", "Сомова Ида Львовна", "Чехова" }, { "пояснила, что", "не явилась" } },
        { "Свидетель Лаврова (ранее — Истица) и Сомова (до брака — Москва) пояснили", { "Лаврова", "Сомова" },
            { "Истица", "Москва", "пояснили" } },
        // The initials after such a bracket; the bracket's words stay.
        { "Студентке Синицыной (ранее — Петровой) А.В. и Лавровой (урождённой Чеховой) Е. Н. выдать справки.",
            { "Синицыной", "Петровой", "А.В.", "Лавровой", "Чеховой", "Е. Н." },
            { "Студентке", "(ранее — ", "(урождённой ", "выдать справки" } },
        { "Записана Синицына (ранее — Петрова) В. Тогда и выдано.", { "Синицына", "Петрова", "В." },
            { "(ранее — ", "Тогда и выдано" } },
        // Not a former surname.
        { "ответчику ПЕТРОВУ (ИСТЦУ ПО ВСТРЕЧНОМУ ИСКУ) ИВАНУ", {}, { "(ИСТЦУ ПО ВСТРЕЧНОМУ ИСКУ)" } },
        { "Сушков И.И. (Продавец) и Рябова (Заявитель), Котов (Сбербанк), Лебедев (Россия) подписали", {},
            { "(Продавец)", "(Заявитель)", "(Сбербанк)", "(Россия)" } },
        { "Рябова (Продавец) Анна Сергеевна и Котова (Москва) Инна Ильинична подписали", {},
            { "(Продавец)", "(Москва)" } },
        { "Фамилия: (не менялась)     Имя: —", {}, { "(не менялась)" } },
        { "Петрова Анна Ивановна (до брака — Москва) и (до брака) Иванова", {}, { "Москва", "(до брака)" } },
    });
}

// A region's adjective before «области», «обл.», «края» or «округа» is no
// surname after a role word or a preposition; a car's make and model after a
// role word, in Latin or Cyrillic letters, are no person; nor «Юр.», «Факт.»
// or «Почт.» before «адрес» in a cell.
TEST(PersonClasses, RegionsCarsAndAddressLabelsAreNoPersons)
{
    check({
        { "адвокат Коваль Роман Сергеевич, номер 66/1234 в реестре адвокатов Челябинской области, удостоверение",
            { "Коваль Роман Сергеевич" }, { "адвокатов Челябинской области" } },
        { "выдано Управлением Минюста России по Свердловской области 14.09.2016", {}, { "по Свердловской области" } },
        { "рег. № 66/2291 в реестре адвокатов Пермского края, ИНН", {}, { "адвокатов Пермского края" } },
        { "рег. № 74/118 в реестре адвокатов Челябинской обл., ИНН", {}, { "адвокатов Челябинской обл." } },
        { "представитель истца из Ханты-Мансийского автономного округа и истец Ненецкого автономного округа", {},
            { "Ханты-Мансийского автономного округа", "Ненецкого автономного округа" } },
        { "не уступил дорогу автомобилю истца Kia Rio, г/н Т 482 КС 116, а ответчик Toyota Camry увёз.", {},
            { "истца Kia Rio, г/н", "ответчик Toyota Camry" } },
        { "автомобиль потерпевшего Hyundai Solaris и автомобиль истца Киа Рио столкнулись", {},
            { "потерпевшего Hyundai Solaris", "истца Киа Рио" } },
        // A label's abbreviation in a cell; a surname after a role word still is one.
        { "| Адрес: 344019, г. Ростов-на-Дону | Юр. адрес: 344011, г. Ростов-на-Дону |\n"
          "| Факт. адрес: г. Шахты | Почт. адрес: а/я 15 |",
            {}, { "| Юр. адрес:", "| Факт. адрес:", "| Почт. адрес:" } },
        { "истца Кияшко Рината и ответчика Свердлова Ивана", { "Кияшко Рината", "Свердлова Ивана" },
            { "истца", "ответчика" } },
    });
}

// A given name and patronymic ending a form's line take no word of the next
// line that opens with a label: «Дата» of «Дата рождения:» is no surname,
// nor of a label set by a form's wide blanks before its values («Дата
// рождения      12.03.1985      04.07.1990»).
TEST(PersonClasses, ALabelOnTheNextLineIsNoSurname)
{
    check({
        { "Имя           Олег           Дарья\nОтчество      Игоревич       Тимуровна\n"
          "Дата рождения     12.03.1985     04.07.1990\nМесто\tжительства\tг. Тверь",
            { "Олег", "Дарья", "Игоревич", "Тимуровна", "12.03.1985", "04.07.1990" }, { "Дата рождения", "Место" } },
        { "Фамилия: ПЕТРОВА\nИмя, отчество: Наталья Петровна\nДата рождения: 12.03.1985\nМесто рождения: г. Тула",
            { "ПЕТРОВА", "Наталья Петровна" }, { "Дата рождения:", "Место рождения:" } },
        { "Имя, отчество: Олег Игоревич\nАдрес регистрации: г. Тверь, ул. Мира, д. 4", { "Олег Игоревич" },
            { "Адрес регистрации:" } },
        // A surname on the next line still joins its name.
        { "Заявитель: Наталья Петровна\nСоколова, проживающая в г. Туле", { "Наталья Петровна\nСоколова" },
            { "Заявитель:", "проживающая" } },
        // Name parts on a form's blanks with their labels under the line; a
        // blank under another label stays in clear.
        { "____ЗАБОЛОЦКАЯ___   ___ЕВГЕНИЯ___   ___РОСТИСЛАВОВНА___   ___ПАСПОРТ___\n"
          "   (фамилия)          (имя)           (отчество)            (документ)",
            { "ЗАБОЛОЦКАЯ", "ЕВГЕНИЯ", "РОСТИСЛАВОВНА" }, { "(фамилия)", "ПАСПОРТ", "(документ)" } },
        // A blank parted from its value by a blank each side.
        { "__ Лыкова ______   __ Нина __   __ паспорт __\n   (фамилия)        (имя)     (документ)",
            { "Лыкова", "Нина" }, { "(фамилия)", "паспорт" } },
        // A sheet's numbered labels, each with its colon, several to a line in capitals.
        { "1. Фамилия: ДРОЗДЕЦКАЯ   2. Имя: ЛАРИСА   3. Отчество: ВИТАЛЬЕВНА\n4. Пол: жен.",
            { "ДРОЗДЕЦКАЯ", "ЛАРИСА", "ВИТАЛЬЕВНА" }, { "1. Фамилия:", "2. Имя:", "3. Отчество:", "4. Пол: жен." } },
    });
}

// Words that are no person's though the recogniser's readings make one of
// them: a word for a person opening a sentence after a number, a month's
// name in a table or beside a date's numbers, a service's name in quotes and
// written again without them, a bank's name before a given name, an animal's
// name after its word or a label of it, a river's name and a heading's word
// cut short. The persons beside them stay masked.
TEST(PersonClasses, WordsThatNameNoPerson)
{
    check({
        { "Мне позвонили с номера 8-495-218-63-07. Мужчина представился сотрудником банка. "
          "Через 5 мин. Женщина пояснила, что звонит Орлов Сергей Викторович.",
            { "Орлов Сергей Викторович" }, { "Мужчина представился", "Женщина пояснила" } },
        { "Разговор длился 3 мин. С Мужчиной я больше не говорила.", {}, { "С Мужчиной я" } },
        // A surname made of a plural's form of a noun for a person still is one.
        { "В письме сын назвал фамилию Ключников и сказал, что тот не хочет разбираться.", { "Ключников" }, {} },
        { "| Месяц | Дней |\n| Март 2025 | 25 |\n| Май 2025 | 20 |\n| Август 2024 г. | 22 |\n| Июнь | 21 |", {},
            { "Март 2025", "Май 2025", "Август 2024", "Июнь" } },
        { "Свидетель Марта Ивановна пояснила, что 8 Марта не работала. Свидетель Августа пояснила то же.",
            { "Марта Ивановна", "Августа" }, { "8 Марта не работала" } },
        { "15.06.2025 я разместила на сайте объявлений «Авито» объявление. Пользователь «Катя Авито» оплатил "
          "через «Авито Доставку», после чего Авито заблокировал объявление.",
            { "Катя" }, { "«Авито»", "Авито»", "«Авито Доставку»", "после чего Авито" } },
        { "Заказ оформлен через приложение «Тинькофф», а покупки в «Леруа Мерлен» и «М.Видео» оплачены картой. "
          "Тинькофф ответил отказом.",
            {}, { "«Тинькофф»", "«Леруа Мерлен»", "«М.Видео»", "Тинькофф ответил" } },
        // A name of two words known to all, unquoted; a person after it is one.
        { "Товар заказан на Яндекс Маркет, курьер Яндекс Доставки Мельник Семён Ильич опоздал; в Леруа Мерлен "
          "Рябов Олег купил краску.",
            { "Мельник Семён Ильич", "Рябов Олег" }, { "Яндекс Маркет", "Леруа Мерлен" } },
        // Such a name in capitals, or its one word unquoted; a surname near it is masked.
        { "Материалы закупает в ЛЕРУА МЕРЛЕН прораб Зотов Илья; абонент перешёл к оператору Тинькофф Мобайл, "
          "оплатил через Тинькофф, гражданка Тинькова Анна подтвердила.",
            { "Зотов Илья", "Тинькова Анна" }, { "ЛЕРУА МЕРЛЕН", "Тинькофф Мобайл", "через Тинькофф" } },
        { "Правообладатели: Adobe Inc., Лаборатория Касперского и Лаборатория\nКасперского; программист Зуев Олег "
          "уволен, заказ на Яндекс\nМаркет.",
            { "Зуев Олег" }, { "Лаборатория Касперского", "Лаборатория\nКасперского", "Яндекс\nМаркет" } },
        // A product's line after its maker's Latin capitals, a brand's two
        // words written as one; a person after a firm's Latin name is one.
        { "Утеплитель ROCKWOOL Лайт Баттс Скандик 100 мм, продавец «ТехноМир24», магазин СтройЛайн; представитель "
          "SIEMENS Иван Петров и МакКензи Джон Олегович пояснили.",
            { "Иван Петров", "Джон Олегович" }, { "Лайт Баттс Скандик", "ТехноМир", "СтройЛайн" } },
        { "Утеплитель Rockwool Лайт Баттс 100 мм — 40 м²; в WhatsApp Фаррух Исмоилов написал.",
            { "Фаррух Исмоилов" }, { "Лайт Баттс" } },
        // A town in a list of places, a resort after its town's slash, the
        // Bank of Russia's branch by its town; a surname before a verb after
        // a town is a person's.
        { "Пункты посещения: Рязань, Касимов. Маршрут: Ковров, Владимир, Суздаль; курорт: Дубай / Джумейра.",
            {}, { "Касимов", "Владимир", "Джумейра" } },
        { "р/с 03100643000000012800, Отделение Владимир Банка России, БИК 011708377", {}, { "Владимир" } },
        // A brand with digits glued after its word; a surname before a number apart stays a person's.
        { "Заявки ведутся в Битрикс24, отчёты — в Контур24; свидетель Петров 1985 г.р. подтвердил.", { "Петров" },
            { "Битрикс24", "Контур24" } },
        { "Свидетель из г. Рязань, Касимов пояснил; свидетели: Смирнов, Касимов, Иванов.",
            { "Касимов", "Смирнов", "Касимов", "Иванов" }, {} },
        // The places a tour goes through after its route's, resort's or
        // excursions' label; a guide named after the list's sentence is a person.
        { "Экскурсии: Каппадокия, Демре – Мира – Кекова, Каньон Гёйнюк.\nСтрана / курорт: Египет / Наама Бэй\n"
          "Маршрут: Ковров – Суздаль. Гид Кочергина Анна встретила нас, экскурсовод: Сафонов Ахмет.",
            { "Кочергина Анна", "Сафонов Ахмет" }, { "Каппадокия", "Демре – Мира – Кекова", "Гёйнюк", "Наама Бэй" } },
        // A town named after someone, in the prepositional after «в»; the
        // person in another case beside it is masked.
        { "Ответчик Зуев Пётр проживает в Энгельсе, склад во Фрязине; Зуеву вручено.",
            { "Зуев Пётр", "Зуеву" }, { "в Энгельсе", "во Фрязине" } },
        // One whose prepositional a woman's name shares with its dative.
        { "Сын ответчика учится в Милане, истец жил в Вене; ключи переданы Милане Орловой.",
            { "Милане Орловой" }, { "в Милане", "в Вене" } },
        // A mall is a building, its name on the next line too; a firm there is one.
        { "в торговом центре «Рио», в ТРЦ «Аура», в торговом центре\n«Марина» этаж 2, в торговом\nцентре «Алёна»; "
          "с компанией\n«Рио-Трейд» заключён договор",
            { "«Рио-Трейд»" }, { "«Рио»", "«Аура»", "«Марина»", "«Алёна»" } },
        // A known given name after a taxi's name is still the driver's.
        { "Я вызвала такси «Максим». Водитель Максим Олегович Ершов опоздал.", { "Максим Олегович Ершов" },
            { "такси «Максим»" } },
        { "Мужчина представился сотрудником Сбербанка Андреем Викторовичем.", { "Андреем Викторовичем" },
            { "сотрудником Сбербанка" } },
        { "У ответчика есть собака Найда. Найда бегала без поводка. Кот Маруся выпал из окна.", {},
            { "собака Найда", "Найда бегала", "Кот Маруся" } },
        { "Кличка: Джек, порода: такса, окрас рыжий. Джек привит.\n| Кличка животного | Тимоша |\n| Порода | лабрадор |",
            {}, { "Кличка: Джек", "Джек привит", "| Тимоша |" } },
        { "Собака (кличка – Бакс) была похищена, Бакса нашли.\nКличка: Рекс\nПорода: лабрадор\nРекс привит.", {},
            { "кличка – Бакс", "Бакса нашли", "Кличка: Рекс", "Рекс привит" } },
        // A settlement's or a municipal district's adjective before its unit
        // words, in any case and across a line's break; a person beside such
        // a unit is masked.
        { "заверено администрацией Каменского сельского поселения, глава Каменского сельсовета, Каменский "
          "сельсовет, в Каменском\nгородском поселении, Каменское поселение",
            {}, { "Каменского сельского", "Каменского сельсовета", "Каменский", "Каменском", "Каменское" } },
        { "Гражданин Боровский, глава сельского поселения Зотов И.П. подписал.", { "Боровский", "Зотов И.П." },
            { "сельского поселения" } },
        // A place's adjective before a school's or a hospital's letters, and
        // before a municipal unit's among the places of an address; a surname
        // with undotted initials elsewhere stays masked.
        { "Сын учится в МОУ «Ключевская СОШ № 2», дочь – в Ключевской ООШ, мать лечилась в Ключевской ЦРБ.", {},
            { "Ключевская СОШ", "Ключевской ООШ", "Ключевской ЦРБ" } },
        { "Составлен: с. Ракитное, Ракитинский МО\nАдрес: Приморский край, Ракитинский МО, с. Ракитное, ул. Мира, "
          "д. 3; Пермский край, Чайковский ГО, с. Фоки; Ракитинский МР Приморского края; Ракитное СП.",
            { "ул. Мира, д. 3" }, { "Ракитинский МО", "Чайковский ГО", "Ракитинский МР", "Ракитное СП" } },
        { "Ответчик: Вишневский МО, проживающий в с. Фоки.\nПодпись: ЧАЙКОВСКИЙ ГО", { "Вишневский МО", "ЧАЙКОВСКИЙ ГО" },
            { "проживающий" } },
        // A common word opening a sentence after a number that closes the
        // one before: a name there, and after a house's number, is masked.
        { "Созвонимся после 18. Машина стоит у подъезда, после 19. Дорога свободна.", {},
            { "Машина стоит", "Дорога свободна" } },
        { "Приеду после 18. Машина Алла Петровна встретит, в доме 18. Зотов пояснил.",
            { "Машина Алла Петровна", "Зотов" }, {} },
        // A street of an address named again alone after «на»; a person of
        // that name met elsewhere, and one after «на» whose street the text
        // never names, are masked.
        { "адрес: 610002, г. Киров, ул. Тургенева, д. 9, кв. 4. Салон на Тургенева закрыт.", { "ул. Тургенева, д. 9" },
            { "Салон на Тургенева закрыт" } },
        { "Карта оформлена на Тургенева, его допросили; сим-карта оформлена на Зотова. Тургенев жил по адресу: "
          "г. Киров, ул. Тургенева, д. 9.",
            { "Тургенева", "Зотова", "Тургенев" }, {} },
        // A river's or a lake's name, a heading's word cut short.
        { "Он ушёл на лодке по реке Дон и не вернулся; отдыхали на озере Селигер.", {},
            { "реке Дон", "озере Селигер" } },
        { "| № | Участник | Доля | Номин. |\n| 1 | Терехов Станислав Аркадьевич | 40 | 48 000 |",
            { "Терехов Станислав Аркадьевич" }, { "Номин." } },
        // A heading of fields and their values, in bars or in blanks.
        { "| Поле   | Значение |\n|--------|----------|\n| Должник | Терехов Станислав Аркадьевич |",
            { "Терехов Станислав Аркадьевич" }, { "| Поле" } },
        { "Поле          Значение\nДолжник       Терехов Станислав Аркадьевич", { "Терехов Станислав Аркадьевич" },
            { "Поле" } },
        // Initials and the next column's word, wide blanks between, are no
        // person: the heading names none, and each row's surname keeps its
        // initials.
        { "№   ФАМИЛИЯ И.О.          ДОЛЖНОСТЬ              СУММА\n"
          "1.  Клёнов Р.Н.           Помощник судьи         12000\n"
          "2.  Рыбаков А.В.          Судья                  13000\n",
            { "Клёнов Р.Н.", "Рыбаков А.В." }, { "ДОЛЖНОСТЬ", "Помощник судьи", "Судья    " } },
        // A count of sheets heading its column beside the papers' names; a
        // surname alone in a cell of persons' roles is a person.
        { " №   Наименование документа      Номер      Листов\n 1   Опись вложения              —          2",
            {}, { "Листов" } },
        { "Понятой        Листов\nСвидетель      Петров", { "Листов", "Петров" }, { "Понятой", "Свидетель" } },
        // A person's nickname is that person, and a dog's owner is a person.
        { "Иванов Пётр Сергеевич по кличке «Косой» ударил потерпевшего. Собака Смирнова Ивана Петровича лаяла.",
            { "Иванов Пётр Сергеевич", "Косой", "Смирнова Ивана Петровича" }, {} },
    });
}

// A town's name in an oblique case before a given name alone in that case
// is the person's surname, in the nominative too after a word for a person;
// after a preposition of place, or where the cases differ, it is the town.
TEST(PersonClasses, TownSurnameBeforeAGivenNameAlone)
{
    check({
        { "Прошу привлечь к ответственности Вологду Максима, который разбил окно.", { "Вологду Максима" },
            { "к ответственности", "который" } },
        { "Жалоба поступила от Костромы Алексея, проживающего рядом; ответ направлен Твери Анне.",
            { "Костромы Алексея", "Твери Анне" }, { "Жалоба поступила от", "ответ направлен" } },
        { "В Вологду Максим приехал вчера, а отец отвёз в Кострому Алексея.", {},
            { "В Вологду", "в Кострому" } },
        { "Кострома Алексей оставил за спиной.", {}, { "Кострома" } },
        // In the nominative after a word for a person; after a place's word it stays the town.
        { "Окно разбил одноклассник Вологда Максим, а его сосед Тверь Анна видела это; город Кострома Алексей "
          "не узнал.",
            { "Вологда Максим", "Тверь Анна" }, { "одноклассник", "сосед", "город Кострома" } },
        // The town met again after «в» or «из» is the town's, not the person's.
        { "Привлечь к ответственности Вологду Максима, уехавшего в Вологду из Костромы. Живёт в Вологде.",
            { "Вологду Максима" }, { "в Вологду из Костромы", "в Вологде" } },
    });
}

// A word for an animal or a trade with its capital inside a sentence,
// before a verb of telling, is the teller's surname; opening a sentence, in
// small letters or as an agent's defined term it stays the word, unless the
// verb after it tells it from the word.
TEST(PersonClasses, TradeSurnameBeforeAVerbOfTelling)
{
    check({
        { "Допрошенный Бондарь пояснил, что был дома. В суде Кузнец показала, что Ткач сообщил ей о краже.",
            { "Бондарь", "Кузнец", "Ткач" }, { "Допрошенный", "пояснил", "показала" } },
        { "Затем Волк заявил, что уходит.", { "Волк" }, { "Затем", "заявил" } },
        { "Кузнец показал, как ковать подкову. Затем бондарь пояснил, что бочка течёт.", {},
            { "Кузнец показал", "бондарь пояснил" } },
        { "В ответе Перевозчик указал, что груз утрачен, а Страховщик сообщил об отказе; Опрошенный Мужчина "
          "пояснил, что не видел.",
            {}, { "Перевозчик указал", "Страховщик сообщил", "Мужчина" } },
        // Opening a sentence it is the surname before a feminine verb a
        // masculine noun cannot govern, or a party's verb of its stand; a
        // trade a woman holds under the masculine noun, any other verb and an
        // agent's term stay the word.
        { "Сокол ушла домой в шесть. Бондарь согласился с иском, а Ткач оспорила неустойку.",
            { "Сокол", "Бондарь", "Ткач" }, { "ушла", "согласился", "оспорила" } },
        { "Повар ушла домой. Психолог пояснила, что ребёнок спокоен. Кузнец выковал ограду. Сварщик согласился "
          "переделать шов.",
            {}, { "Повар", "Психолог", "Кузнец", "Сварщик" } },
    });
}

// A surname that is a thing's word too opens a sentence as the thing; the
// surname the text gives elsewhere is masked there too.
TEST(PersonClasses, ThingsWordOpeningASentence)
{
    check({
        { "Мороз ударил под утро, и трубы в подъезде замёрзли. Бор в тот год горел трижды.", {},
            { "Мороз ударил", "Бор в тот год" } },
        { "Ответчик Бор иск не признал. Бор явился в суд с представителем. Мороз пояснила, что платила.",
            { "Бор", "Мороз" }, { "Ответчик", "явился" } },
        // A short thing's word with no surname reading, before a feminine
        // verb of telling that ends its clause; where the verb's subject
        // follows it the thing is the object and stays.
        { "Дуб пояснила, что долг вернула. Сад сообщила: расписки нет. Клён заявила, что не согласна.",
            { "Дуб", "Сад", "Клён" }, { "пояснила", "сообщила", "заявила" } },
        { "Дуб растёт у забора. Факт подтвердила свидетельница. Адрес указала соседка. Иск подала истица.", {},
            { "Дуб растёт", "Факт", "Адрес", "Иск" } },
    });
}

// A surname alone in capitals before the verb's form in capitals it is the
// subject of; a paper's, a body's or a place's word before its verb stays.
TEST(PersonClasses, SurnameInCapitalsBeforeItsVerb)
{
    check({
        { "КОЗЫРЕВА ЗАРЕГИСТРИРОВАНА ПО АДРЕСУ: Г. ТУЛА. ЛЕВЧУК ОБЯЗАН ВЫПЛАТИТЬ. ГОРОДЕЦКАЯ ПРОЖИВАЕТ ОТДЕЛЬНО.",
            { "КОЗЫРЕВА", "ЛЕВЧУК", "ГОРОДЕЦКАЯ" }, { "ЗАРЕГИСТРИРОВАНА", "ОБЯЗАН", "ПРОЖИВАЕТ" } },
        { "Установлено, что КОЗЫРЕВ ЗАРЕГИСТРИРОВАН по месту жительства.", { "КОЗЫРЕВ" }, { "ЗАРЕГИСТРИРОВАН" } },
        // A word for a trade or an animal before a verb of where one lives;
        // a neighbour, a lodger or a kin before it stays.
        { "СУД УСТАНОВИЛ: КОВАЛЬ ПРОЖИВАЕТ В Г. ТУЛЕ. ГРАЧ ПРОЖИВАЛА ТАМ ЖЕ.", { "КОВАЛЬ", "ГРАЧ" },
            { "СУД УСТАНОВИЛ", "ПРОЖИВАЕТ", "ПРОЖИВАЛА" } },
        { "СОСЕД ПРОЖИВАЕТ РЯДОМ. ЖИЛЕЦ ПРОЖИВАЛ ОДИН. СЫН ПРОЖИВАЕТ С МАТЕРЬЮ. КВАРТИРАНТ ПРОЖИВАЛ ГОД.", {},
            { "СОСЕД", "ЖИЛЕЦ", "СЫН", "КВАРТИРАНТ" } },
        { "ДОГОВОР РАСТОРГНУТ. РЕШЕНИЕ ВСТУПИЛО В СИЛУ. ПУШКИНО РАСПОЛОЖЕНО. ОБЩЕСТВО ОБЯЗАНО. ИСТЕЦ ОБРАТИЛСЯ. "
          "СТОРОНЫ ОБЯЗАНЫ. ЦЕНТРАЛЬНАЯ ЗАКРЫТА.",
            {}, { "ДОГОВОР", "РЕШЕНИЕ", "ПУШКИНО", "ОБЩЕСТВО", "ИСТЕЦ", "СТОРОНЫ", "ЦЕНТРАЛЬНАЯ" } },
        // A trade's word before a participle of what the person is or a verb
        // of telling; a word of kinship, an agent's term or anyone's stays.
        { "БОНДАРЬ ЗАРЕГИСТРИРОВАН ПО АДРЕСУ. КУЗНЕЦ ПОЯСНИЛ. СЫН ЗАРЕГИСТРИРОВАН. ПОКУПАТЕЛЬ ОБЯЗАН. ЗАЁМЩИК "
          "ОБЯЗАН. ЧЕЛОВЕК ОБЯЗАН.",
            { "БОНДАРЬ", "КУЗНЕЦ" }, { "СЫН", "ПОКУПАТЕЛЬ", "ЗАЁМЩИК", "ЧЕЛОВЕК" } },
    });
}

// A given name and patronymic in each of two columns set by blanks are two
// persons: neither column's word is the other's surname. A surname alone
// in its column beside a given name and patronymic is still the person's.
TEST(PersonClasses, GivenNamesAndPatronymicsInTwoColumns)
{
    check({
        // The blanks between the columns stay as written, in no mask.
        { "Имя, отчество           Иван Петрович                       Татьяна Олеговна\nДата рождения",
            { "Иван Петрович", "Татьяна Олеговна" }, { "                       " } },
        { "Имя, отчество           Ваге Гарникович                       Мира Львовна", { "Ваге Гарникович", "Мира Львовна" },
            { "                       " } },
        { "Фамилия, имя            Петрович      Татьяна Олеговна", { "Петрович      Татьяна Олеговна" }, {} },
    });
}

// A European surname opening with its particle in capitals, before a given
// name, is the person's whole; a given name with a surname of its own after
// it leaves the particle's words to the place they name.
TEST(PersonClasses, SurnameOpeningWithItsParticle)
{
    check({
        { "Заявитель Ван дер Мерве Питер, гражданин ЮАР. Свидетель Де Вито Анна пояснила.",
            { "Ван дер Мерве Питер", "Де Вито Анна" }, { "Заявитель ", "гражданин ЮАР", " пояснила" } },
        { "5   Ван дер Мерве Питер           ул. Озёрная, д. 1/2", { "Ван дер Мерве Питер" }, { "5   " } },
        { "Пела в театре Ла Скала Анна Нетребко.", { "Анна Нетребко" }, { "Ла Скала" } },
    });
}

// A common noun before a given name alone in its oblique case is that
// person's surname, filed as one; the surname with the given name's initial
// alone met again is the same person.
TEST(PersonClasses, CommonNounSurnameWithOneInitialLater)
{
    expect_one_key("ссорится с соседом Бураком Витольдом; Бурак В. от подписи отказался.",
        { "Бураком Витольдом", "Бурак В." }, { "ссорится с соседом", "от подписи" });
    expect_one_key("Договор подписан Шелестовым Корнеем Ильичом. Позднее Шелестов К. отказался.",
        { "Шелестовым Корнеем Ильичом", "Шелестов К." }, { "Позднее" });
}

// A surname of the commonest shape that the dictionary reads only as a
// short adjective is the person's before a verb of telling or a participle
// of what the person is, at a sentence's start too; a short adjective
// before anything else stays.
TEST(PersonClasses, ShortAdjectiveSurnameBeforeItsVerb)
{
    check({
        { "Каштанова зарегистрирована по адресу: г. Тула. Каштанова пояснила, что долг вернула.",
            { "Каштанова" }, { "зарегистрирована", "пояснила" } },
        { "Готова пояснить, что долг вернула. Здорова и трудоспособна. Сурова была кара.", {},
            { "Готова", "Здорова", "Сурова" } },
    });
}

// In capitals a given name and a patronymic after a party's role, no
// surname before them: the patronymic's ending tells the name though the
// dictionary reads the given name as an abbreviation or a common word.
TEST(PersonClasses, GivenNameAndPatronymicInCapitalsAfterARole)
{
    check({
        { "ИСТИЦА: НАТО ЗУРАБОВНА\nОТВЕТЧИК МИР ГЕОРГИЕВИЧ НЕ ЯВИЛСЯ", { "НАТО ЗУРАБОВНА", "МИР ГЕОРГИЕВИЧ" },
            { "ИСТИЦА:", "ОТВЕТЧИК", "НЕ ЯВИЛСЯ" } },
        { "ИСТЕЦ: НАТО\nИСТЕЦ ПРОСИТ СУД ВЗЫСКАТЬ ДОЛГ. ЧЛЕНЫ НАТО И МИР СОБРАЛИСЬ.", {},
            { "ИСТЕЦ: НАТО", "ПРОСИТ СУД", "НАТО И МИР" } },
    });
}
