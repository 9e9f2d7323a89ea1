#include "anon/names.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <random>

using namespace verdolina::anon;

namespace {

std::optional<QString> opt(const char* s)
{
    return s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt;
}

PersonName person(const char* surname, const char* name, const char* patronymic, const char* gender,
    const char* name_initial = nullptr, const char* patr_initial = nullptr)
{
    PersonName p;
    p.surname = opt(surname);
    p.name = opt(name);
    p.patronymic = opt(patronymic);
    p.gender = opt(gender);
    p.name_initial = opt(name_initial);
    p.patr_initial = opt(patr_initial);
    return p;
}

QString str(const std::optional<QString>& s)
{
    return s.value_or(QStringLiteral("-"));
}

// One reading as one line, for comparing lists of readings.
QString line(const PersonName& p)
{
    return QStringList { str(p.surname), str(p.name), str(p.patronymic), str(p.name_initial), str(p.patr_initial),
        str(p.gender), p.case_, QString::number(p.score, 'f', 4) }
        .join(QLatin1Char('|'));
}

QStringList lines(const std::vector<PersonName>& rs)
{
    QStringList out;
    for (const PersonName& p : rs)
        out << line(p);
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// Parsing

TEST(ParsePerson, DeclinedMentionsComeBackInTheNominative)
{
    struct Case {
        const char* text;
        const char* surname;
        const char* name;
        const char* patronymic;
        const char* name_initial;
        const char* patr_initial;
        const char* gender;
        const char* grammatical_case;
    };
    const Case cases[] = {
        { "Иванов Иван Иванович", "Иванов", "Иван", "Иванович", nullptr, nullptr, "masc", "nomn" },
        { "ИВАНОВУ ИВАНУ ПЕТРОВИЧУ", "Иванов", "Иван", "Петрович", nullptr, nullptr, "masc", "datv" },
        { "Ивановой Марии Петровны", "Иванова", "Мария", "Петровна", nullptr, nullptr, "femn", "gent" },
        { "Ивановым И.П.", "Иванов", nullptr, nullptr, "И", "П", "masc", "ablt" },
        { "Петровой А. Б.", "Петрова", nullptr, nullptr, "А", "Б", "femn", "gent" },
        { "Петрова А.Б.", "Петрова", nullptr, nullptr, "А", "Б", "femn", "nomn" },
        // A patronymic written after the surname and the given name is no
        // matter of order.
        { "Иван Петрович Сидоров", "Сидоров", "Иван", "Петрович", nullptr, nullptr, "masc", "nomn" },
        { "Ивановой-Петровой Марии", "Иванова-Петрова", "Мария", nullptr, nullptr, nullptr, "femn", "gent" },
        // A role word without name marks is dropped beside a surname.
        { "Займодавец Иванов", "Иванов", nullptr, nullptr, nullptr, nullptr, "masc", "nomn" },
        // The only initial goes to the given name, which is found: both stay empty.
        { "Иванов Иван П.", "Иванов", "Иван", nullptr, nullptr, nullptr, "masc", "nomn" },
    };
    for (const Case& c : cases) {
        const auto rs = parse_person(QString::fromUtf8(c.text));
        ASSERT_FALSE(rs.empty()) << c.text;
        const PersonName& p = rs[0];
        EXPECT_EQ(p.surname, opt(c.surname)) << c.text;
        EXPECT_EQ(p.name, opt(c.name)) << c.text;
        EXPECT_EQ(p.patronymic, opt(c.patronymic)) << c.text;
        EXPECT_EQ(p.name_initial, opt(c.name_initial)) << c.text;
        EXPECT_EQ(p.patr_initial, opt(c.patr_initial)) << c.text;
        EXPECT_EQ(p.gender, opt(c.gender)) << c.text;
        EXPECT_EQ(p.case_, QString::fromUtf8(c.grammatical_case)) << c.text;
    }
}

TEST(ParsePerson, WritingAndOrderDoNotChangeTheReadings)
{
    EXPECT_EQ(lines(parse_person(u"ИВАНОВ ИВАН ИВАНОВИЧ"_qs)), lines(parse_person(u"Иванов Иван Иванович"_qs)));
    EXPECT_EQ(lines(parse_person(u"И.П. Иванов"_qs)), lines(parse_person(u"Иванов И.П."_qs)));
    EXPECT_EQ(lines(parse_person(u"Иванов\u00a0И.П."_qs)), lines(parse_person(u"Иванов И.П."_qs)));
}

TEST(ParsePerson, NothingToReadGivesNoReading)
{
    for (const char* text : { "", "И.П.", "иванов иван петрович", "12 345", "—" })
        EXPECT_TRUE(parse_person(QString::fromUtf8(text)).empty()) << text;
}

TEST(ParsePerson, ScoresFollowTheTable)
{
    // Three words in the nominative: the weights of the readings taken plus
    // 0.5 + 0.5 + 0.3; another case costs 0.05 more.
    auto weight = [](const char* word, const char* mark, const char* kase, const char* gender) {
        double best = -1;
        for (const Parse& p : morph().parse(QString::fromUtf8(word)))
            if (p.tag.has(mark) && p.tag.has(kase) && !p.tag.has("plur") && gender_ok(p.tag, QString::fromUtf8(gender)))
                best = std::max(best, p.score);
        return best;
    };
    const auto nomn = parse_person(u"Иванов Иван Иванович"_qs);
    EXPECT_NEAR(nomn[0].score,
        weight("Иванов", "Surn", "nomn", "masc") + weight("Иван", "Name", "nomn", "masc")
            + weight("Иванович", "Patr", "nomn", "masc") + 1.3,
        1e-9);
    const auto datv = parse_person(u"Иванову Ивану Ивановичу"_qs);
    EXPECT_EQ(datv[0].case_, u"datv"_qs);
    EXPECT_NEAR(datv[0].score,
        weight("Иванову", "Surn", "datv", "masc") + weight("Ивану", "Name", "datv", "masc")
            + weight("Ивановичу", "Patr", "datv", "masc") + 1.25,
        1e-9);
    for (std::size_t i = 1; i < nomn.size(); ++i)
        EXPECT_GE(nomn[i - 1].score, nomn[i].score);
}

TEST(ParsePerson, ALoneWordGetsTwelveReadings)
{
    // A word with no name mark at all (Latin letters): the leftover surname
    // of every pass, nominative first.
    const auto rs = parse_person(u"Smith"_qs);
    ASSERT_EQ(rs.size(), 12u);
    EXPECT_EQ(line(rs[0]), u"Smith|-|-|-|-|masc|nomn|-0.2000"_qs);
    EXPECT_EQ(line(rs[1]), u"Smith|-|-|-|-|femn|nomn|-0.2000"_qs);
    EXPECT_EQ(line(rs[2]), u"Smith|-|-|-|-|masc|gent|-0.2500"_qs);
    EXPECT_EQ(line(rs[11]), u"Smith|-|-|-|-|femn|loct|-0.2500"_qs);

    // A surname of the dictionary reads best in its own case.
    const auto surname = parse_person(u"Иванов"_qs);
    ASSERT_EQ(surname.size(), 12u);
    EXPECT_EQ(surname[0].surname, u"Иванов"_qs);
    EXPECT_EQ(surname[0].case_, u"nomn"_qs);
    EXPECT_GT(surname[0].score, 1.0);
}

TEST(ParsePerson, FallsBackToAllTheWords)
{
    // Two common nouns: no pass can place both. Every word stays in the
    // surname, so that restoring the mention gives all of it back.
    const auto nouns = parse_person(u"Договор Поставки"_qs);
    ASSERT_EQ(nouns.size(), 1u);
    EXPECT_EQ(line(nouns[0]), u"Договор Поставки|-|-|-|-|-|nomn|0.0000"_qs);
    // Four name words: at most three take parts; the initials stay.
    const auto four = parse_person(u"Иванов Петров Иван Иванович А.Б."_qs);
    ASSERT_EQ(four.size(), 1u);
    EXPECT_EQ(line(four[0]), u"Иванов Петров Иван Иванович|-|-|А|Б|-|nomn|0.0000"_qs);
    // Two words no dictionary reads: «Ван Лэй».
    EXPECT_EQ(parse_person(u"Ван Лэй"_qs).at(0).display(), u"Ван Лэй"_qs);
}

TEST(ParsePerson, CommonGenderServesBoth)
{
    // «Нино» is of both genders and «Гогоберидзе» is guessed as common gender.
    const auto rs = parse_person(u"Гогоберидзе Нино"_qs);
    ASSERT_GE(rs.size(), 2u);
    EXPECT_EQ(rs[0].name, u"Нино"_qs);
    EXPECT_EQ(rs[0].gender, u"masc"_qs);
    EXPECT_EQ(rs[1].gender, u"femn"_qs);
    EXPECT_DOUBLE_EQ(rs[0].score, rs[1].score);
}

TEST(ParsePerson, UnknownWordBesideNamesBecomesTheSurname)
{
    // Not in the dictionary and no surname among the other words: the
    // leftover word is the surname, at a cost of 0.2.
    const auto rs = parse_person(u"Кшиштофяк Иван Петрович"_qs);
    ASSERT_FALSE(rs.empty());
    EXPECT_EQ(rs[0].surname, u"Кшиштофяк"_qs);
    EXPECT_EQ(rs[0].name, u"Иван"_qs);
    EXPECT_EQ(rs[0].patronymic, u"Петрович"_qs);
}

// ---------------------------------------------------------------------------
// Inflection

TEST(InflectPerson, FullNamesInAllSixCases)
{
    struct Case {
        PersonName person;
        std::array<const char*, 6> forms; // nomn, gent, datv, accs, ablt, loct
    };
    const Case cases[] = {
        { person("Иванов", "Иван", "Иванович", "masc"),
            { "Иванов Иван Иванович", "Иванова Ивана Ивановича", "Иванову Ивану Ивановичу", "Иванова Ивана Ивановича",
                "Ивановым Иваном Ивановичем", "Иванове Иване Ивановиче" } },
        { person("Иванова", "Мария", "Петровна", "femn"),
            { "Иванова Мария Петровна", "Ивановой Марии Петровны", "Ивановой Марии Петровне", "Иванову Марию Петровну",
                "Ивановой Марией Петровной", "Ивановой Марии Петровне" } },
        // Indeclinable surnames: a woman's «Шнайдер», an adjective-like «Черных».
        { person("Шнайдер", "Мария", "Петровна", "femn"),
            { "Шнайдер Мария Петровна", "Шнайдер Марии Петровны", "Шнайдер Марии Петровне", "Шнайдер Марию Петровну",
                "Шнайдер Марией Петровной", "Шнайдер Марии Петровне" } },
        { person("Черных", "Олег", "Иванович", "masc"),
            { "Черных Олег Иванович", "Черных Олега Ивановича", "Черных Олегу Ивановичу", "Черных Олега Ивановича",
                "Черных Олегом Ивановичем", "Черных Олеге Ивановиче" } },
        // Double surnames decline on both sides.
        { person("Иванова-Петрова", "Мария", "Ивановна", "femn"),
            { "Иванова-Петрова Мария Ивановна", "Ивановой-Петровой Марии Ивановны", "Ивановой-Петровой Марии Ивановне",
                "Иванову-Петрову Марию Ивановну", "Ивановой-Петровой Марией Ивановной",
                "Ивановой-Петровой Марии Ивановне" } },
        { person("Римский-Корсаков", "Николай", "Андреевич", "masc"),
            { "Римский-Корсаков Николай Андреевич", "Римского-Корсакова Николая Андреевича",
                "Римскому-Корсакову Николаю Андреевичу", "Римского-Корсакова Николая Андреевича",
                "Римским-Корсаковым Николаем Андреевичем", "Римском-Корсакове Николае Андреевиче" } },
        // Initials: the surname declines, the initials stay written together.
        { person("Иванов", nullptr, nullptr, "masc", "И", "П"),
            { "Иванов И.П.", "Иванова И.П.", "Иванову И.П.", "Иванова И.П.", "Ивановым И.П.", "Иванове И.П." } },
        { person("Иванова", nullptr, nullptr, "femn", "И", "П"),
            { "Иванова И.П.", "Ивановой И.П.", "Ивановой И.П.", "Иванову И.П.", "Ивановой И.П.", "Ивановой И.П." } },
        // A given name known only with the patronymic's initial drops the initial.
        { person("Петров", "Иван", nullptr, "masc", nullptr, "С"),
            { "Петров Иван", "Петрова Ивана", "Петрову Ивану", "Петрова Ивана", "Петровым Иваном", "Петрове Иване" } },
        { person(nullptr, "Иван", "Петрович", "masc"),
            { "Иван Петрович", "Ивана Петровича", "Ивану Петровичу", "Ивана Петровича", "Иваном Петровичем",
                "Иване Петровиче" } },
        { person("ПЕТРОВ", nullptr, nullptr, "masc", "А"),
            { "ПЕТРОВ А.", "ПЕТРОВА А.", "ПЕТРОВУ А.", "ПЕТРОВА А.", "ПЕТРОВЫМ А.", "ПЕТРОВЕ А." } },
    };
    for (const Case& c : cases)
        for (std::size_t i = 0; i < CASES().size(); ++i)
            EXPECT_EQ(inflect_person(c.person, CASES()[i]), QString::fromUtf8(c.forms[i])) << c.forms[0] << " " << i;
}

TEST(InflectPerson, PlaceholderMarksAndOddParts)
{
    const PersonName ivanov = person("Иванов", "Иван", "Петрович", "masc");
    EXPECT_EQ(inflect_person(ivanov, u"рд"_qs), inflect_person(ivanov, u"gent"_qs));
    EXPECT_EQ(inflect_person(ivanov, u"тв"_qs), u"Ивановым Иваном Петровичем"_qs);
    EXPECT_EQ(inflect_person(person("иванов", "иван", nullptr, "masc"), u"им"_qs), u"иванов иван"_qs);
    EXPECT_EQ(inflect_person(person(nullptr, nullptr, nullptr, nullptr), u"gent"_qs), QString());

    // A lower-case word in the nominative stays; in another case it is raised.
    EXPECT_EQ(inflect_word(u"иванов"_qs, u"Surn"_qs, u"masc"_qs, u"nomn"_qs), u"иванов"_qs);
    EXPECT_EQ(inflect_word(u"иванов"_qs, u"Surn"_qs, u"masc"_qs, u"datv"_qs), u"Иванову"_qs);
    // No nominative reading as the role or as a noun: unchanged.
    EXPECT_EQ(inflect_word(u"Быстро"_qs, u"Surn"_qs, std::nullopt, u"gent"_qs), u"Быстро"_qs);
    // A woman's surname given in its masculine form is still put in the case
    // with the feminine grammeme asked for.
    EXPECT_EQ(inflect_word(u"Петров"_qs, u"Surn"_qs, u"femn"_qs, u"gent"_qs), u"Петровой"_qs);
}

TEST(AllForms, SixCasesOfFiveShapes)
{
    const auto forms = all_forms(person("Иванов", "Иван", "Петрович", "masc"));
    for (const char* f : { "Иванова Ивана Петровича", "Иванова", "Иванова И.П.", "И.П. Иванова", "Иванова И. П.",
             "Ивановым Иваном Петровичем", "И.П. Иванов", "Иванов И. П.", "Иванов Иван Петрович" })
        EXPECT_TRUE(forms.count(QString::fromUtf8(f))) << f;
    for (const QString& f : forms) {
        EXPECT_GT(f.size(), 3) << f.toStdString(); // no short form of a long surname
        EXPECT_FALSE(f.startsWith(u"И. П."_qs)) << f.toStdString(); // spaced initials never lead
    }
    // Given name and patronymic never stand without the surname.
    EXPECT_FALSE(forms.count(u"Ивана Петровича"_qs));

    EXPECT_TRUE(all_forms(person(nullptr, nullptr, nullptr, nullptr)).empty());
    // A woman's «Ким» keeps three letters in every case: a surname that short
    // is a form alone as it is, beside the forms with initials.
    EXPECT_EQ(all_forms(person("Ким", nullptr, nullptr, "femn")), (std::set<QString> { u"Ким"_qs }));
    EXPECT_EQ(all_forms(person("Ким", nullptr, nullptr, "femn", "А", "Б")),
        (std::set<QString> { u"Ким"_qs, u"Ким А.Б."_qs, u"А.Б. Ким"_qs, u"Ким А. Б."_qs }));
}

// ---------------------------------------------------------------------------
// Finding persons in text

namespace {

QStringList found(const QString& text)
{
    QStringList out;
    for (const auto& [s, e] : find_person_spans(text))
        out << text.mid(s, e - s);
    return out;
}

QStringList refined(const QString& text, qsizetype start = 0, qsizetype end = -1)
{
    QStringList out;
    for (const auto& [s, e] : refine_person_span(text, start, end < 0 ? text.size() : end))
        out << text.mid(s, e - s);
    return out;
}

QString extended(const QString& text, const QString& stretch)
{
    const qsizetype a = text.indexOf(stretch);
    const auto [s, e] = names_detail::extend(text, a, a + stretch.size());
    return text.mid(s, e - s);
}

} // namespace

TEST(FindPersons, NamesInEveryShape)
{
    struct Case {
        const char* text;
        QStringList expected;
    };
    const Case cases[] = {
        { "Истец Иванов Иван Иванович обратился в суд.", { "Иванов Иван Иванович" } },
        { "ИВАНОВ ИВАН ИВАНОВИЧ", { "ИВАНОВ ИВАН ИВАНОВИЧ" } },
        { "иванов иван иванович", {} },
        { "Иванов Иван\nИванович", {} },
        { "Иванов И.И.", { "Иванов И.И." } },
        { "И.И.Иванов", { "И.И.Иванов" } },
        { "А.Б.В. Иванов", { "А.Б.В. Иванов" } },
        { "Иванов А.Б.В.", { "Иванов А.Б." } },
        { "Иван Иванович", { "Иван Иванович" } },
        { "подпись: Петрову Ивану Ивановичу, Ивановой М.С.", { "Петрову Ивану Ивановичу", "Ивановой М.С." } },
        { "Иванова М.С. Иванова М.С.", { "Иванова М.С.", "Иванова М.С." } },
        { "Договор займа заключён в Москве", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(found(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(FindPersons, TokensAndGroups)
{
    using names_detail::split_groups;
    using names_detail::tokens_in;
    auto groups = [](const QString& t) {
        QStringList out;
        const std::vector<Tok> toks = tokens_in(t, 0, t.size());
        for (const auto& g : split_groups(toks)) {
            QStringList words;
            for (const Tok& tok : g)
                words << tok.text;
            out << words.join(QLatin1Char(' '));
        }
        return out;
    };
    EXPECT_EQ(groups(u"Иванова М.С. Иванова М.С."_qs), (QStringList { u"Иванова М. С."_qs, u"Иванова М. С."_qs }));
    EXPECT_EQ(groups(u"М.С. Иванова"_qs), QStringList { u"М. С. Иванова"_qs });
    EXPECT_EQ(groups(u"Иванов Петров"_qs), QStringList { u"Иванов Петров"_qs });

    const auto toks = tokens_in(u"А.Б.Иванов ИванА. Петров-Водкин-Х"_qs, 0, 33);
    QStringList texts;
    for (const Tok& t : toks)
        texts << t.text + (t.init ? u"*"_qs : QString());
    EXPECT_EQ(texts, (QStringList { u"А.*"_qs, u"Б.*"_qs, u"Иванов"_qs, u"ИванА"_qs, u"Петров-Водкин-Х"_qs }));
}

// The tokens are read by hand for speed: they must be the pattern's matches
// on the slice, at every slice edge of mixed text.
TEST(FindPersons, TokensAreThoseOfThePattern)
{
    const auto by_pattern = [](const QString& text, qsizetype a, qsizetype b) {
        static const int init = SPAN_TOKEN_RE().group_index(QStringLiteral("init"));
        std::vector<Tok> out;
        for (const verdolina::util::RegexMatch& m : SPAN_TOKEN_RE().find_all(text.mid(a, b - a)))
            out.push_back(Tok { a + m.start(), a + m.end(), m.group(0), m.matched(init) });
        return out;
    };
    const QString alphabet = u"АБЯЁаяёЖжZzAa.-- \n1«»_ЙщИ."_qs;
    std::mt19937 rng(48);
    std::vector<QString> texts {
        u"Истец Кузнецова-Бонч А.В., ответчик ИванА. Б.Г.Петров-Водкин-Х- и Ё.ё. IVAN-petrov"_qs
    };
    for (int k = 0; k < 300; ++k) {
        QString t;
        for (std::size_t n = rng() % 40; n > 0; --n)
            t += alphabet.at(static_cast<qsizetype>(rng() % alphabet.size()));
        texts.push_back(t);
    }
    for (const QString& t : texts)
        for (qsizetype a = 0; a <= t.size(); a += 3)
            for (qsizetype b = a; b <= t.size(); b += 5)
                ASSERT_EQ(names_detail::tokens_in(t, a, b), by_pattern(t, a, b))
                    << t.toStdString() << " " << a << " " << b;
}

TEST(FindPersons, WideningByInitialsAndSurnames)
{
    struct Case {
        const char* text;
        const char* stretch;
        const char* expected;
    };
    const Case cases[] = {
        { "Иванов И.И. явился", "Иванов", "Иванов И.И." },
        { "Иванов И. И. явился", "Иванов", "Иванов И. И." },
        { "Иванов\u00a0И.И.", "Иванов", "Иванов\u00a0И.И." },
        { "Иванов А.Б.В.", "Иванов", "Иванов А.Б." },
        { "Иванов, И.И.", "Иванов", "Иванов" },
        { "А.Б. Иванов В.Г.", "Иванов", "Иванов В.Г." },
        { "А.Б. Иванов", "Иванов", "А.Б. Иванов" },
        { "Петров Иван Иванович", "Иван Иванович", "Петров Иван Иванович" },
        { "Иван Иванович Петров", "Иван Иванович", "Иван Иванович Петров" },
        { "Петров\nИван Иванович", "Иван Иванович", "Иван Иванович" },
        { "Петров, Иван Иванович", "Иван Иванович", "Иван Иванович" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(extended(QString::fromUtf8(c.text), QString::fromUtf8(c.stretch)), QString::fromUtf8(c.expected))
            << c.text;
}

TEST(RefinePersonSpan, CutsEntitiesIntoMentions)
{
    EXPECT_EQ(refined(u"Иванова М.С. Иванова М.С."_qs), (QStringList { u"Иванова М.С."_qs, u"Иванова М.С."_qs }));
    EXPECT_EQ(refined(u"Займодавец Иванов И.И."_qs), QStringList { u"Иванов И.И."_qs });
    EXPECT_EQ(refined(u"Иванов\nИван Иванович"_qs), (QStringList { u"Иванов"_qs, u"Иван Иванович"_qs }));
    EXPECT_EQ(refined(u"Иванов\r\nИван Иванович"_qs), (QStringList { u"Иванов"_qs, u"Иван Иванович"_qs }));
    // Lower-case words and capitalised common words are no one.
    EXPECT_TRUE(refined(u"истец и ответчик"_qs).isEmpty());
    EXPECT_TRUE(refined(u"Договор Займа"_qs).isEmpty());
    // A capitalised word the dictionary lacks, alone: a rare surname.
    EXPECT_EQ(refined(u"Кшиштофяк"_qs), QStringList { u"Кшиштофяк"_qs });
    // An entity «Иван Иванович» inside «Петров Иван Иванович» reaches the surname.
    const QString text = u"Петров Иван Иванович"_qs;
    EXPECT_EQ(refined(text, 7, text.size()), QStringList { text });
    // An end past the text counts as its end; an empty stretch gives nothing.
    EXPECT_EQ(refined(u"Иванов И.И."_qs, 0, 1000), QStringList { u"Иванов И.И."_qs });
    EXPECT_TRUE(refined(u"Иванов"_qs, 3, 3).isEmpty());
}

TEST(RefinePersonSpan, AnEarlierMentionWinsAnOverlap)
{
    // The first group widens over «И.И.», which is also the second group's.
    const QString text = u"Петров И.И. Сидоров"_qs;
    const auto pairs = refine_person_span(text, 0, text.size());
    for (std::size_t i = 0; i < pairs.size(); ++i)
        for (std::size_t j = i + 1; j < pairs.size(); ++j)
            EXPECT_FALSE(pairs[i].first < pairs[j].second && pairs[j].first < pairs[i].second);
    ASSERT_FALSE(pairs.empty());
    EXPECT_EQ(text.mid(pairs[0].first, pairs[0].second - pairs[0].first), u"Петров И.И."_qs);
}

// Surnames the dictionary does not mark, Turkic patronymics, given names it
// lacks and initials that stand for both name parts: the first reading keeps
// every part, in the nominative, and puts the mention back in its case.
TEST(ParsePerson, NamesBeyondTheDictionarysMarks)
{
    struct Case {
        const char16_t* mention;
        const char16_t* display; // of the first reading
        const char16_t* grammatical_case;
    };
    const Case cases[] = {
        { u"Кривых Петром Ивановичем", u"Кривых Пётр Иванович", u"ablt" },
        { u"Волку Денису Сергеевичу", u"Волк Денис Сергеевич", u"datv" },
        { u"Гладкой Марии Олеговны", u"Гладкая Мария Олеговна", u"gent" },
        { u"Ильиной Е.А.", u"Ильина Е.А.", u"gent" },
        { u"Алиевым Рашидом Гусейн оглы", u"Алиев Рашид Гусейн оглы", u"ablt" },
        { u"Мамедова Лейла Ильхам кызы", u"Мамедова Лейла Ильхам кызы", u"nomn" },
        { u"Юсупова Дилноза Рустамовна", u"Юсупова Дилноза Рустамовна", u"nomn" },
        { u"Соколову-Микитову И.С.", u"Соколов-Микитов И.С.", u"datv" },
        // A common noun as the surname, also a feminine one of a man's.
        { u"Зиме Ольге Николаевне", u"Зима Ольга Николаевна", u"datv" },
        { u"Зиме Артёму Викторовичу", u"Зима Артём Викторович", u"datv" },
        { u"Голубем Д.С.", u"Голубь Д.С.", u"ablt" },
        // «ё» of the written surname stays; «ё» of a given name gives way.
        { u"Карасёву Ивану Петровичу", u"Карасёв Иван Петрович", u"datv" },
        { u"Королёвым Петром Ильичом", u"Королёв Пётр Ильич", u"ablt" },
    };
    for (const Case& c : cases) {
        const auto rs = parse_person(QString::fromUtf16(c.mention));
        ASSERT_FALSE(rs.empty()) << QString::fromUtf16(c.mention).toStdString();
        EXPECT_EQ(rs[0].display(), QString::fromUtf16(c.display)) << line(rs[0]).toStdString();
        EXPECT_EQ(rs[0].case_, QString::fromUtf16(c.grammatical_case)) << line(rs[0]).toStdString();
        EXPECT_EQ(inflect_person(rs[0], rs[0].case_).remove(u' '), QString::fromUtf16(c.mention).remove(u' '))
            << line(rs[0]).toStdString();
    }
    // In capitals a Turkic patronymic keeps its particle (it was lost, and
    // the name came back without it or with the particle as its patronymic).
    const std::pair<const char16_t*, const char16_t*> capitals[] = {
        { u"РАХИМОВ БОБУР ИСЛОМ УГЛИ", u"Рахимов Бобур Ислом угли" },
        { u"АЛИЕВОЙ СЕВИНДЖ ИЛЬХАМ КЫЗЫ", u"Алиева Севиндж Ильхам кызы" },
    };
    for (const auto& [mention, display] : capitals) {
        const auto rs = parse_person(QString::fromUtf16(mention));
        ASSERT_FALSE(rs.empty()) << QString::fromUtf16(mention).toStdString();
        EXPECT_EQ(rs[0].display(), QString::fromUtf16(display)) << line(rs[0]).toStdString();
    }
}

// A surname of the commonest shape that the dictionary lacks declines by the
// endings of its kind; another shape stays as written.
TEST(InflectWord, SurnamesTheDictionaryLacks)
{
    const QString masc = u"masc"_qs, femn = u"femn"_qs, surn = u"Surn"_qs;
    EXPECT_EQ(inflect_word(u"Гарайшин"_qs, surn, masc, u"ablt"_qs), u"Гарайшиным"_qs);
    EXPECT_EQ(inflect_word(u"Гарайшин"_qs, surn, masc, u"accs"_qs), u"Гарайшина"_qs);
    EXPECT_EQ(inflect_word(u"Гарайшина"_qs, surn, femn, u"datv"_qs), u"Гарайшиной"_qs);
    EXPECT_EQ(inflect_word(u"Гарайшина"_qs, surn, femn, u"accs"_qs), u"Гарайшину"_qs);
    EXPECT_EQ(inflect_word(u"ГАРАЙШИН"_qs, surn, masc, u"gent"_qs), u"ГАРАЙШИНА"_qs);
    EXPECT_EQ(inflect_word(u"Гарайшин"_qs, surn, femn, u"gent"_qs), u"Гарайшин"_qs);
}

TEST(CarMakes, DeclinedLatinAndAccentedMakesOnly)
{
    const std::pair<const char*, bool> cases[] = {
        { "Шкоды", true }, { "Тойоте", true }, { "Мерседесом", true },
        { "Мерседес-Бенц", true }, { "КИА", true }, { "Škoda", true }, { "Citroën", true }, { "BMW", true },
        // The first letter and length of a make, no make.
        { "Козлов", false }, { "Лапа", false }, { "Fords", false },
        // Only a capitalised word: «газ» is a gas.
        { "газ", false }, { "Ёж", false }, { "Ё", false }, { "Иванов", false },
    };
    for (const auto& [word, make] : cases)
        EXPECT_EQ(is_car_make(QString::fromUtf8(word)), make) << word;
}
