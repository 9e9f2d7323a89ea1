// The anonymizer over a real encrypted dictionary: case texts anonymised and
// restored, placeholders stable across documents and grammatical cases,
// cases kept apart, the choice among finders, and two documents of one case
// anonymised at once.
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <tuple>

#include "anon/anonymizer.h"
#include "anon/leaks.h"
#include "anon/names.h"
#include "anon_fixture.h"

using namespace verdolina;
using namespace verdolina::anon;
using verdolina::testing::CaseDb;
using verdolina::testing::q;

namespace {

// A recogniser that finds nothing: the regular-expression detectors, the
// rule-based person finder and the dictionary do the work.
std::vector<NerSpan> no_entities(const QString&) { return {}; }

// A recogniser that reports the given fragments wherever they occur.
NerFunc scripted(std::vector<std::pair<QString, QString>> found)
{
    return [found](const QString& text) {
        std::vector<NerSpan> out;
        for (const auto& [fragment, type] : found)
            for (qsizetype at = text.indexOf(fragment); at >= 0; at = text.indexOf(fragment, at + 1))
                out.push_back(NerSpan{at, at + fragment.size(), type, fragment});
        return out;
    };
}

Anonymizer::Options plain() { return {.ner = no_entities}; }

QStringList placeholders(const AnonResult& r)
{
    QStringList out;
    for (const Replacement& rep : r.replacements)
        out << rep.placeholder;
    return out;
}

// Every replacement sits where it says, in both texts.
void expect_consistent(const AnonResult& r)
{
    for (const Replacement& rep : r.replacements) {
        EXPECT_EQ(r.text.mid(rep.out_start, rep.out_end - rep.out_start), rep.placeholder);
        EXPECT_EQ(r.original.mid(rep.start, rep.end - rep.start), rep.original);
    }
}

const char* kClaim =
    "В Арбитражный суд города Москвы\n"
    "Истец: ООО «Ромашка», ИНН 7707083893, ОГРН 1027700132195\n"
    "адрес: 115035, г. Москва, ул. Садовническая, д. 82, стр. 2\n"
    "Ответчик: Иванов Иван Петрович, паспорт 45 06 № 123456, тел. +7 916 123-45-67,\n"
    "e-mail: ivanov.ip@mail.ru\n"
    "\n"
    "ИСКОВОЕ ЗАЯВЛЕНИЕ\n"
    "о взыскании задолженности по договору займа\n"
    "\n"
    "Между ООО «Ромашка» и Ивановым Иваном Петровичем заключён договор займа. "
    "Сумма займа перечислена на счёт Иванова Ивана Петровича. "
    "Иванов Иван Петрович долг не вернул.\n";

const char* kLetter =
    "Претензия\n"
    "Уважаемый Иванов Иван Петрович!\n"
    "ООО «Ромашка» напоминает Иванову Ивану Петровичу о долге. "
    "Оплатите по реквизитам: р/с 40702810938000060473, БИК 044525225.\n"
    "Контакт: +7 495 765-43-21.\n";

}  // namespace

TEST(AnonymizerRoundTrip, ClaimAnonymisedAndRestoredExactly)
{
    CaseDb c;
    AnonStore store(31, c.db.get(), &c.cipher);
    Anonymizer anon(store, plain());
    const QString text = q(kClaim);
    const AnonResult r = anon.analyze(text);
    expect_consistent(r);
    EXPECT_EQ(r.original, text);

    for (const char* value : {"7707083893", "1027700132195", "Садовническая", "123456", "916 123-45-67",
                              "ivanov.ip@mail.ru", "Иванов", "Ромашка"})
        EXPECT_EQ(r.text.indexOf(q(value)), -1) << value << "\n" << r.text.toStdString();
    EXPECT_TRUE(find_leaks(r.text).empty()) << r.text.toStdString();
    EXPECT_NO_THROW(ensure_no_leaks(r.text));
    EXPECT_EQ(anon.restore(r.text), text);

    // One person in four grammatical cases: one key, the case in the mark.
    const QStringList marks = placeholders(r);
    EXPECT_TRUE(marks.contains(q("[ФИО_1]")));
    EXPECT_TRUE(marks.contains(q("[ФИО_1|тв]")));
    EXPECT_TRUE(marks.contains(q("[ФИО_1|рд]")));
    EXPECT_EQ(marks.count(q("[ОРГ_1]")), 2);
    EXPECT_FALSE(marks.contains(q("[ФИО_2]")));

    // The values are stored, and a restart restores them.
    AnonStore reopened(31, c.db.get(), &c.cipher);
    EXPECT_EQ(reopened.restore(r.text), text);
}

TEST(AnonymizerRoundTrip, SecondDocumentOfTheCaseReusesThePlaceholders)
{
    CaseDb c;
    QString first_text;
    {
        AnonStore store(32, c.db.get(), &c.cipher);
        first_text = Anonymizer(store, plain()).analyze(q(kClaim)).text;
    }
    AnonStore store(32, c.db.get(), &c.cipher);
    Anonymizer anon(store, plain());
    const AnonResult r = anon.analyze(q(kLetter));
    const QStringList marks = placeholders(r);
    EXPECT_TRUE(marks.contains(q("[ОРГ_1]"))) << r.text.toStdString();
    EXPECT_TRUE(marks.contains(q("[ФИО_1|дт]"))) << r.text.toStdString();
    EXPECT_TRUE(marks.contains(q("[ТЕЛ_2]"))) << r.text.toStdString();
    EXPECT_EQ(r.text.indexOf(q("40702810938000060473")), -1);
    EXPECT_EQ(anon.restore(r.text), q(kLetter));
    EXPECT_EQ(anon.restore(first_text), q(kClaim));
}

TEST(AnonymizerRoundTrip, SurnameMetAfterAMentionWithoutIt)
{
    // The person is first addressed without a surname; the later full
    // mention completes the entry instead of losing the surname.
    CaseDb c;
    const QString text = q("Уважаемый Иван Петрович!\nСообщаем, что Иванов Иван Петрович не вернул долг.\n");
    AnonStore store(33, c.db.get(), &c.cipher);
    Anonymizer anon(store, plain());
    const AnonResult r = anon.analyze(text);
    EXPECT_EQ(r.text.indexOf(q("Иван")), -1) << r.text.toStdString();
    EXPECT_EQ(placeholders(r), (QStringList{q("[ФИО_1]"), q("[ФИО_1]")}));
    // Both mentions come back as the person's full canonical name.
    EXPECT_EQ(anon.restore(r.text),
              q("Уважаемый Иванов Иван Петрович!\nСообщаем, что Иванов Иван Петрович не вернул долг.\n"));

    // The completed entry is stored: after a restart a later document of
    // the case round-trips exactly, and a reply in any case keeps the surname.
    AnonStore reopened(33, c.db.get(), &c.cipher);
    Anonymizer again(reopened, plain());
    const QString letter = q("Иванов Иван Петрович обязан оплатить долг.");
    const AnonResult second = again.analyze(letter);
    EXPECT_EQ(placeholders(second), QStringList{q("[ФИО_1]")});
    EXPECT_EQ(again.restore(second.text), letter);
    EXPECT_EQ(reopened.restore(q("Ответ: [ФИО_1] прав; направить письмо [ФИО_1 (Ответчик)|дт].")),
              q("Ответ: Иванов Иван Петрович прав; направить письмо Иванову Ивану Петровичу."));
    // A namesake with another surname is another person.
    const AnonResult namesake = again.analyze(q("Сидоров Иван Петрович"));
    EXPECT_EQ(placeholders(namesake), QStringList{q("[ФИО_2]")});
}

TEST(AnonymizerRoundTrip, CasesNeverShareEntries)
{
    CaseDb c;
    AnonStore one(41, c.db.get(), &c.cipher);
    AnonStore two(42, c.db.get(), &c.cipher);
    const AnonResult a = Anonymizer(one, plain()).analyze(q("ИНН 7707083893, тел. +7 916 123-45-67"));
    const AnonResult b = Anonymizer(two, plain()).analyze(q("тел. 8 (495) 765-43-21"));
    EXPECT_EQ(a.text, q("ИНН [ИНН_1], тел. [ТЕЛ_1]"));
    EXPECT_EQ(b.text, q("тел. [ТЕЛ_1]"));
    EXPECT_EQ(one.restore(b.text), q("тел. +7 916 123-45-67"));
    EXPECT_EQ(two.restore(b.text), q("тел. 8 (495) 765-43-21"));
    EXPECT_EQ(two.restore(q("[ИНН_1]")), q("[ИНН_1]"));
    EXPECT_EQ(c.rows(41), 2);
    EXPECT_EQ(c.rows(42), 1);
}

TEST(AnonymizerConcurrency, TwoDocumentsOfOneCaseAtOnce)
{
    CaseDb c;
    const QString docs[2] = {q(kClaim), q(kLetter)};
    for (int round = 0; round < 4; ++round) {
        const std::int64_t case_id = 50 + round;
        AnonResult results[2];
        std::thread workers[2];
        for (int i = 0; i < 2; ++i)
            workers[i] = std::thread([&, i] {
                AnonStore store(case_id, c.db.get(), &c.cipher);
                results[i] = Anonymizer(store, plain()).analyze(docs[i]);
            });
        for (auto& w : workers)
            w.join();
        // One dictionary: every value under one key, every placeholder of
        // either document restored from it.
        AnonStore merged(case_id, c.db.get(), &c.cipher);
        std::set<std::pair<QString, QString>> values;
        for (const EntityPtr& e : merged.entities())
            EXPECT_TRUE(values.insert({e->category, e->norm}).second) << e->key.toStdString();
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(merged.restore(results[i].text), docs[i]) << results[i].text.toStdString();
    }
}

TEST(AnonymizerChoice, ManualFragmentsStopListRevealAndAllowList)
{
    AnonStore store(1);
    const QString text = q("Звонить Т.Е.Л. по номеру +7 916 123-45-67, ИНН 7707083893; телефон тот же.");
    const qsizetype phone = text.indexOf(q("+7"));
    Anonymizer anon(store, {.stoplist = {q(""), q("  "), q("т. е. л. ")}, .allowlist = {q("  "), q(" 7707083893 ")},
                            .ner = no_entities});
    EXPECT_EQ(anon.stoplist(), QStringList{q("т. е. л. ")});
    EXPECT_EQ(anon.allow(), std::set<QString>{q("7707083893")});

    const AnonResult r = anon.analyze(text, {.hide = {Hide(std::pair<qsizetype, qsizetype>{phone, phone + 16})}});
    // The hand-made range beats the phone detector; the stop-list word is
    // found in other letter case and spacing, but not inside "телефон";
    // the allow-listed number stays in clear yet has its entry.
    EXPECT_EQ(r.text, q("Звонить [ДАННЫЕ_1] по номеру [ДАННЫЕ_2], ИНН 7707083893; телефон тот же."));
    EXPECT_EQ(r.replacements[1].category, q("ДАННЫЕ"));
    EXPECT_EQ(r.replacements[1].source, q("manual"));
    EXPECT_TRUE(store.find(q("ИНН"), q("7707083893")));

    // Revealing a key or a value leaves it in clear for this call only.
    const QString inn = q("ИНН 500100732259 и ИНН 7736050003");
    const AnonResult first = anon.analyze(inn);
    EXPECT_EQ(first.text, q("ИНН [ИНН_2] и ИНН [ИНН_3]"));
    EXPECT_EQ(anon.analyze(inn, {.reveal = {q("инн_2")}}).text, q("ИНН 500100732259 и ИНН [ИНН_3]"));
    EXPECT_EQ(anon.analyze(inn, {.reveal = {q(" 7736050003 ")}}).text, q("ИНН [ИНН_2] и ИНН 7736050003"));
    EXPECT_EQ(anon.analyze(inn).text, first.text);
}

TEST(AnonymizerChoice, RangesOutsideTheTextAreClampedOrDropped)
{
    const QString text = q("секретный текст");
    const auto hidden = [&](std::vector<Hide> hide) {
        AnonStore store(1);
        return Anonymizer(store, plain()).analyze(text, {.hide = std::move(hide)}).text;
    };
    using Range = std::pair<qsizetype, qsizetype>;
    EXPECT_EQ(hidden({Range{-5, 9}}), q("[ДАННЫЕ_1] текст"));
    EXPECT_EQ(hidden({Range{10, 500}}), q("секретный [ДАННЫЕ_1]"));
    EXPECT_EQ(hidden({Range{9, 3}, Range{40, 50}, Range{4, 4}}), text);
    EXPECT_EQ(hidden({q("   ")}), text);

    // An empty text still goes through the recogniser, once.
    int calls = 0;
    AnonStore store(1);
    const AnonResult empty = Anonymizer(store, {.ner = [&](const QString&) {
                                                    ++calls;
                                                    return std::vector<NerSpan>{};
                                                }}).analyze(QString());
    EXPECT_EQ(empty, (AnonResult{QString(), QString(), {}}));
    EXPECT_EQ(calls, 1);
}

TEST(AnonymizerChoice, RecognisedOrganisationsAndPlaces)
{
    AnonStore store(1);
    const QString text = q("ДОГОВОР ЗАЙМА\nООО «Вектор» (Арендатор), находящееся по адресу: Тверь, "
                           "ул. Мира, д. 2. Тверь — старый город. Арбитражный суд рассмотрит спор.");
    Anonymizer anon(store, {.ner = scripted({{q("ДОГОВОР ЗАЙМА\nООО «Вектор»"), q("ORG")},
                                             {q("Арендатор"), q("ORG")},
                                             {q("Тверь"), q("LOC")},
                                             {q("Арбитражный суд"), q("ORG")},
                                             {q("город"), q("MISC")}})});
    const AnonResult r = anon.analyze(text, {.save = false});
    // The heading line falls away, the role word and the court stay, the
    // place before the address joins it, the place alone stays visible.
    EXPECT_EQ(r.text, q("ДОГОВОР ЗАЙМА\n[ОРГ_1] (Арендатор), находящееся по адресу: [АДРЕС_1]. "
                        "Тверь — старый город. Арбитражный суд рассмотрит спор."));
    const auto address = std::find_if(r.replacements.begin(), r.replacements.end(),
                                      [](const Replacement& rep) { return rep.key == q("АДРЕС_1"); });
    ASSERT_NE(address, r.replacements.end());
    EXPECT_EQ(address->original, q("Тверь, ул. Мира, д. 2"));
}

TEST(AnonymizerChoice, SaveFalseKeepsAdditionsInMemoryUntilASave)
{
    CaseDb c;
    AnonStore store(61, c.db.get(), &c.cipher);
    Anonymizer anon(store, plain());
    anon.analyze(q("тел. +7 916 123-45-67"), {.save = false});
    anon.analyze(q("тел. 8 916 123-45-67"), {.save = false});
    AnonStore before(61, c.db.get(), &c.cipher);
    EXPECT_EQ(before.entity(q("ТЕЛ_1"))->variants.size(), 1u);  // only the reserved first form
    anon.analyze(q("ИНН 7707083893"));
    AnonStore after(61, c.db.get(), &c.cipher);
    EXPECT_EQ(after.entity(q("ТЕЛ_1"))->variants.size(), 2u);
    EXPECT_TRUE(after.entity(q("ИНН_1")));
}

// What an analysis filed is reused by the next while the dictionary stays as
// it was; a role given in between shows in the next placeholders all the same.
TEST(AnonymizerChoice, RolesGivenBetweenAnalysesShow)
{
    AnonStore store(63);
    Anonymizer anon(store, plain());
    const QString text = q("Истец Петров Олег Ильич и ООО «Ромашка» (ИНН 7707083893) заключили договор. "
                           "Петрову О.И. направлена копия.");
    const QString first = anon.analyze(text, {.save = false}).text;
    EXPECT_EQ(anon.analyze(text, {.save = false}).text, first);
    const EntityPtr person = store.find_person(parse_person(q("Петров Олег Ильич")))->first;
    const EntityPtr org = store.get_or_add(q("ОРГ"), q("ООО «Ромашка»"));
    store.set_role(person->key, q("Истец"));
    store.set_role(org->key, q("Ответчик"));
    const QString with_roles = anon.analyze(text, {.save = false}).text;
    EXPECT_TRUE(with_roles.contains(u'[' + person->key + q(" (Истец)]"))) << with_roles.toStdString();
    EXPECT_TRUE(with_roles.contains(u'[' + person->key + q(" (Истец)|дт]"))) << with_roles.toStdString();
    EXPECT_TRUE(with_roles.contains(u'[' + org->key + q(" (Ответчик)]"))) << with_roles.toStdString();
    store.set_role(person->key, std::nullopt);
    store.set_role(org->key, std::nullopt);
    EXPECT_EQ(anon.analyze(text, {.save = false}).text, first);
    // Another text moves the dictionary; the first still comes out the same.
    anon.analyze(q("Ответчик Сидорова Анна Павловна, тел. +7 916 123-45-67."), {.save = false});
    EXPECT_EQ(anon.analyze(text, {.save = false}).text, first);
}

// A bracket in placeholder form that the user typed is text of theirs: only
// a key of the dictionary with the entry's role or a role of a case passes.
TEST(AnonymizerPlaceholders, OnlyTheCasesOwnPass)
{
    CaseDb c;
    AnonStore store(62, c.db.get(), &c.cipher);
    int analysed = 0;
    Anonymizer anon(store, { .ner = [&analysed](const QString&) {
        ++analysed;
        return std::vector<NerSpan> {};
    } });
    const EntityPtr petrov
        = store.get_or_add_person(q("Петров Олег Ильич"), parse_person(q("Петров Олег Ильич"))).first;
    store.set_role(petrov->key, q("Ответчик"));
    store.set_role(store.get_or_add(q("ОРГ"), q("ООО «Ромашка»"))->key, q("Арендодатель"));
    ASSERT_EQ(petrov->key, q("ФИО_1"));

    const std::pair<const char*, bool> forms[] = {
        { "[ФИО_1]", true },
        { "[ФИО_1 (Ответчик)|рд]", true },
        { "[ФИО_1 (Истец)]", true }, // a role of a case
        { "[ОРГ_1 (Арендодатель)]", true }, // the entry's own role
        { "[ФИО_1 (Арендодатель)]", false }, // neither
        { "[ФИО_2 (Ответчик)]", false }, // no such key
        { "[ФИО_01]", false },
        { "[ФИО_1 (Петров Олег Ильич)]", false },
    };
    for (const auto& [form, passes] : forms) {
        const auto m = PLACEHOLDER_RE().full_match(q(form));
        ASSERT_TRUE(m) << form;
        EXPECT_EQ(is_case_placeholder(store, *m), passes) << form;
    }

    const QString kept = q("[ФИО_1 (Ответчик)|рд], [ОРГ_1 (Истец)] — ");
    EXPECT_EQ(anonymize_keeping_placeholders(anon, kept), kept);
    EXPECT_EQ(analysed, 0) << "nothing but the case's placeholders and punctuation";

    const QString typed = anonymize_keeping_placeholders(anon,
        q("долг по расписке [ФИО_1 (Петров Олег Ильич, тел. 8-916-555-12-34)] и [ФИО_7 (Сидоров Семён "
          "Семёнович)], с [ФИО_1 (Ответчик)|рд]"));
    EXPECT_GT(analysed, 0);
    for (const char* gone : { "Петров", "555-12-34", "Сидоров" })
        EXPECT_FALSE(typed.contains(q(gone))) << typed.toStdString();
    EXPECT_TRUE(typed.startsWith(q("долг по расписке [ФИО_1 ([ФИО_1"))) << typed.toStdString();
    EXPECT_TRUE(typed.endsWith(q(", с [ФИО_1 (Ответчик)|рд]"))) << typed.toStdString();
    EXPECT_TRUE(find_leaks(typed).empty()) << typed.toStdString();
}

TEST(AnonymizerRender, PositionsInBothTexts)
{
    const QString text = q("АБВГДЕ");
    const auto span = [&](qsizetype s, qsizetype e, const char* source) {
        return Span{s, e, q("ДАННЫЕ"), text.mid(s, e - s), q(source)};
    };
    std::vector<Span> none;
    EXPECT_EQ(Anonymizer::render(text, none, {}), (AnonResult{text, text, {}}));
    // The spans out of order, each with its own placement.
    const std::pair<QString, QString> ids[] = {{q("ДАННЫЕ_3"), q("[ДАННЫЕ_3]")}, {q("ДАННЫЕ_1"), q("[ДАННЫЕ_1]")},
                                               {q("ДАННЫЕ_2"), q("[ДАННЫЕ_2]")}};
    std::vector<Span> spans{span(4, 6, "regex:3"), span(0, 2, "manual"), span(2, 4, "regex:org")};
    // A value other than its fragment (a firm's canonical name) gives the fragment all the same.
    spans[1].value = q("ООО «Альфа»");
    const AnonResult r = Anonymizer::render(text, spans, {&ids[0], &ids[1], &ids[2]});
    EXPECT_EQ(r.text, q("[ДАННЫЕ_1][ДАННЫЕ_2][ДАННЫЕ_3]"));
    ASSERT_EQ(r.replacements.size(), 3u);
    EXPECT_EQ(r.replacements[0], (Replacement{0, 2, 0, 10, q("АБ"), q("[ДАННЫЕ_1]"), q("ДАННЫЕ_1"), q("ДАННЫЕ"),
                                              q("manual")}));
    EXPECT_EQ(r.replacements[1].source, q("regex"));
    EXPECT_EQ(r.replacements[2].out_start, 20);
    EXPECT_EQ(r.replacements[2].out_end, 30);
    expect_consistent(r);

    const util::Json preview = r.preview();
    ASSERT_EQ(preview.size(), 3u);
    std::vector<std::string> keys;
    for (auto it = preview[0].begin(); it != preview[0].end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"start", "end", "out_start", "out_end", "original", "placeholder", "key",
                                              "category", "source"}));
    EXPECT_TRUE(preview[0]["start"].is_number_integer());
    EXPECT_EQ(AnonResult{}.preview(), util::Json::array());
}

TEST(AnonymizerText, TolerantSearchAndLineParts)
{
    const QString text = q("иванов, ИВАНОВ; Ивановский АИванов Иванов_ Иван\nИванов И. И.Иванов ООО ");
    const auto starts = [&](const char* needle, bool single_line) {
        std::vector<qsizetype> out;
        for (const Span& s : Anonymizer::find_all(text, q(needle), q("ФИО"), q("manual"), single_line))
            out.push_back(s.start);
        return out;
    };
    // An underscore is a form's blank, no letter of a word: «Иванов_» is met.
    EXPECT_EQ(starts("  Иванов ", false), (std::vector<qsizetype>{0, 8, 35, 48, 60}));
    EXPECT_EQ(starts("Иван Иванов", false), (std::vector<qsizetype>{43}));
    EXPECT_TRUE(starts("Иван Иванов", true).empty());
    EXPECT_EQ(starts("И.И. Иванов", false), (std::vector<qsizetype>{55}));
    EXPECT_TRUE(starts("ООО.", false).empty());
    EXPECT_TRUE(starts(" ", false).empty());

    const QString parts_text = q("ООО «Ромашка»,\r\n  г. Москва.\n ,;— \n");
    const auto parts = line_parts(parts_text, 0, parts_text.size());
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts_text.mid(parts[0].first, parts[0].second - parts[0].first), q("ООО «Ромашка»"));
    EXPECT_EQ(parts_text.mid(parts[1].first, parts[1].second - parts[1].first), q("г. Москва."));
    EXPECT_TRUE(line_parts(q(" - ; "), 0, 5).empty());

    EXPECT_TRUE(common_words(q("Договор займа")));
    EXPECT_TRUE(common_words(q("ДОГОВОР ЗАЙМА")));
    EXPECT_FALSE(common_words(q("Договор «Заём»")));
    EXPECT_FALSE(common_words(q("ДОГОВОР 5")));
    EXPECT_FALSE(common_words(q("—")));
    EXPECT_FALSE(common_words(q("Иванов")));
    EXPECT_TRUE(is_heading(q("ДОГОВОР ЗАЙМА")));
    EXPECT_FALSE(is_heading(q("Договор займа")));
}

TEST(AnonymizerText, AddressExtensionOverAPlaceBeforeIt)
{
    const QString text = q("г. Москва, ул. Ленина, д. 1;  Тверь,   ул. Мира, д. 2");
    const auto span = [&](const char* piece, const char* category, const char* source) {
        const qsizetype s = text.indexOf(q(piece));
        return Span{s, s + q(piece).size(), q(category), q(piece), q(source)};
    };
    const std::vector<Span> locs = {span("Москва", "АДРЕС", "ner"), span("Тверь", "АДРЕС", "ner")};
    const std::vector<Span> chosen = {span("ул. Ленина, д. 1", "АДРЕС", "regex:addr"),
                                      span("ул. Мира, д. 2", "АДРЕС", "regex:addr")};
    const auto out = Anonymizer::extend_addresses(text, chosen, locs);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].value, q("г. Москва, ул. Ленина, д. 1"));
    EXPECT_EQ(out[0].start, 0);
    EXPECT_EQ(out[0].source, q("regex:addr"));
    EXPECT_EQ(out[1].value, q("ул. Мира, д. 2"));  // a gap of four characters

    // A place under another chosen span blocks the extension.
    const std::vector<Span> blocked = {span("Москва", "ДАННЫЕ", "manual"), chosen[0]};
    EXPECT_EQ(Anonymizer::extend_addresses(text, blocked, locs)[1].value, q("ул. Ленина, д. 1"));
}

TEST(AnonymizerKnownValues, SameSpansAsAPlainScanOfEveryForm)
{
    AnonStore store(1);
    store.get_or_add(q("ОРГ"), q("ООО «Ромашка»"));
    store.get_or_add(q("ОРГ"), q("АО «Стройресурс-Урал»"));
    store.get_or_add(q("ОРГ"), q("АО «Ли»"));  // a quoted name too short to seek alone
    store.get_or_add(q("ТЕЛ"), q("+7 916 123-45-67"));
    store.get_or_add(q("ИНН"), q("7707083893"));
    store.get_or_add(q("ДАННЫЕ"), q("И.О. зам. ген. дир."));
    store.get_or_add(q("ДАННЫЕ"), q("ab"));  // two characters: not sought
    store.get_or_add(q("ДАННЫЕ"), q("строка\nдве"));
    store.get_or_add(q("ДАННЫЕ"), q("..."));  // no word: sought by a plain scan
    for (const char* name : {"Иванов Иван Петрович", "Петрова А.С."}) {
        const auto r = parse_person(q(name));
        ASSERT_FALSE(r.empty());
        store.get_or_add_person(q(name), r);
    }
    Anonymizer anon(store, plain());

    // The reference: each form sought on its own over the whole text.
    const auto reference = [&](const QString& text) {
        std::vector<Span> out;
        for (const EntityPtr& e : store.entities()) {
            std::map<QString, bool> forms;  // a firm's short name: only with its capital
            for (const QString& v : e->variants)
                if (!v.contains(u'\n'))
                    forms[v] = false;
            if (e->person)
                for (const QString& f : all_forms(*e->person))
                    forms[f] = false;
            if (e->category == q("ОРГ"))
                if (const auto m = QUOTED_NAME_RE().search(e->canonical); m && m->group(1).size() >= 3) {
                    forms[m->group(0)] = false;
                    const QString name = m->group(1);
                    if (name.at(0).isUpper())
                        forms.try_emplace(name, true);
                    if (name.at(0).isUpper() && name.contains(u'-') && name.section(u'-', 0, 0).size() >= 5)
                        forms.try_emplace(name.section(u'-', 0, 0), true);
                }
            for (const auto& [f, short_name] : forms) {
                if (f.trimmed().size() < 3)
                    continue;
                for (const Span& s : Anonymizer::find_all(text, f, e->category, q("known"), true)) {
                    if (short_name && !text.at(s.start).isUpper())
                        continue;
                    if (!e->person) {
                        out.push_back(s);
                        continue;
                    }
                    for (const auto& [a, b] : refine_person_span(text, s.start, s.end))
                        out.push_back(Span{a, b, e->category, text.mid(a, b - a), q("known")});
                }
            }
        }
        return out;
    };
    // In the same order too: entries, their forms, then text order; a span
    // repeated by a later form counts where it first comes.
    const auto as_set = [](const std::vector<Span>& spans) {
        std::vector<std::tuple<qsizetype, qsizetype, QString>> out;
        std::set<std::tuple<qsizetype, qsizetype, QString>> seen;
        for (const Span& s : spans)
            if (seen.emplace(s.start, s.end, s.category).second)
                out.emplace_back(s.start, s.end, s.category);
        return out;
    };

    const QStringList pieces = {q("ООО «Ромашка»"), q("«РОМАШКА»"), q("ромашка"), q("+7 916 123-45-67"),
                                q("+7  916 123-45-67"), q("7707083893"), q("77070838931"), q("И.О.зам.ген.дир."),
                                q("и. о. зам ген дир"), q("Иванову Ивану Петровичу"), q("ИВАНОВА И.П."),
                                q("И. П. Иванов"), q("Петровой А.С."), q("А.С.Петрова"), q("«Ли»"), q("ab"),
                                q("строка"), q("Иванов-Петров"), q("..."),
                                q("Стройресурс"), q("стройресурс-урал"),
                                q("Straße")};  // folds longer: every form by a plain scan
    const QStringList gaps = {q(" "), q(", "), q("\n"), q("."), q(""), q("\u00a0"), q(" — "), q("_")};
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        QString text;
        for (int i = 0; i < 12; ++i)
            text += pieces[static_cast<qsizetype>(rng() % pieces.size())] + gaps[static_cast<qsizetype>(rng() % gaps.size())];
        EXPECT_EQ(as_set(anon.known_spans(text)), as_set(reference(text))) << text.toStdString();
    }
    // Forms of a value met again are searched again, not from an old cache.
    const QString later = q("Звонил Сидоров по тел. 8 916 123-45-67");
    EXPECT_TRUE(as_set(anon.known_spans(later)).empty());
    store.get_or_add(q("ТЕЛ"), q("8 916 123-45-67"));
    EXPECT_EQ(as_set(anon.known_spans(later)), as_set(reference(later)));
    EXPECT_EQ(anon.known_spans(later).size(), 1u);
    // A person whose given name and patronymic become known is found in
    // their declined forms from then on.
    const QString full = q("Петровой Анны Сергеевны");
    const auto whole = [&] {
        const auto spans = anon.known_spans(full);
        return std::any_of(spans.begin(), spans.end(), [&](const Span& s) { return s.end - s.start == full.size(); });
    };
    EXPECT_FALSE(whole());
    store.get_or_add_person(q("Петрова Анна Сергеевна"), parse_person(q("Петрова Анна Сергеевна")));
    EXPECT_EQ(as_set(anon.known_spans(full)), as_set(reference(full)));
    EXPECT_TRUE(whole());
}

// The forms brought up to date entry by entry, as the dictionary logs its
// changes, find what forms made afresh from the whole dictionary find.
TEST(AnonymizerKnownValues, UpdatedFormsFindWhatFreshFormsFind)
{
    CaseDb c;
    AnonStore store(12, c.db.get(), &c.cipher);
    Anonymizer anon(store, plain());
    const QStringList texts = {
        q("Истец Петрова А.С. обратилась к ООО «Ромашка» (ИНН 7707083893)."),
        q("Петрова Анна Сергеевна, тел. +7 916 123-45-67, проживает по адресу: г. Томск, ул. Мира, д. 5."),
        q("Ответчик ООО \"Ромашка\" и Иванов Иван Петрович в заседание не явились."),
        q("Копию направить Ивановой Марии Ильиничне и Иванову И.П."),
        q("Сидоров С.С. по тел. 8 916 123-45-67 сообщил, что Петровой А.С. дома нет."),
    };
    const QString all = texts.join(u'\n');
    const auto spans = [](const std::vector<Span>& found) {
        std::vector<std::tuple<qsizetype, qsizetype, QString, QString>> out;
        for (const Span& s : found)
            out.emplace_back(s.start, s.end, s.category, s.value);
        return out;
    };
    for (int round = 0; round < 2; ++round)
        for (const QString& t : texts) {
            anon.analyze(t, {.save = round == 1});
            const auto updated = spans(anon.known_spans(all));
            const std::shared_ptr<KnownForms> kept = store.known_forms;
            store.known_forms.reset();
            EXPECT_EQ(updated, spans(anon.known_spans(all))) << t.toStdString();
            store.known_forms = kept;
        }
    // An entry moved to another key at saving: the forms are made again.
    const EntityPtr org = store.find(q("ОРГ"), normalize(q("ОРГ"), q("ООО «Ромашка»")));
    ASSERT_TRUE(org);
    org->variants.insert(q("ООО «Ромашка-М»"));
    org->dirty = true;
    // Another instance took its key for another value.
    c.db->run("DELETE FROM anon_map WHERE case_id=12 AND category='ОРГ'");
    AnonStore other(12, c.db.get(), &c.cipher);
    ASSERT_EQ(other.get_or_add(q("ОРГ"), q("ООО «Одуванчик»"))->key, org->key);
    store.save();
    ASSERT_NE(store.find(q("ОРГ"), normalize(q("ОРГ"), q("ООО «Ромашка»")))->key, org->key);
    const auto updated = spans(anon.known_spans(all));
    store.known_forms.reset();
    EXPECT_EQ(updated, spans(anon.known_spans(all)));
}

TEST(AnonymizerRoundTrip, WithTheOfflineRecogniser)
{
    CaseDb c;
    AnonStore store(71, c.db.get(), &c.cipher);
    Anonymizer anon(store);
    for (const char* doc : {kClaim, kLetter}) {
        const AnonResult r = anon.analyze(q(doc));
        expect_consistent(r);
        EXPECT_TRUE(find_leaks(r.text).empty()) << r.text.toStdString();
        EXPECT_EQ(r.text.indexOf(q("Иванов")), -1) << r.text.toStdString();
        EXPECT_EQ(anon.restore(r.text), q(doc)) << r.text.toStdString();
    }
}

// A printed form's blanks (dotted, underscored or dashed lines) after the
// labels of its fields are no value and leave every matcher within its
// limits: detection fails closed, so one such run once failed a whole
// document whose form said «Паспорт ТС ..........».
TEST(AnonymizerText, BlankFieldsOfAFormAreAnalysedAndKept)
{
    AnonStore store(1);
    Anonymizer anon(store);
    const QString labels[] = { u"Паспорт ТС"_qs, u"паспорт"_qs, u"серия"_qs, u"№"_qs, u"выдан"_qs,
        u"код подразделения"_qs, u"СНИЛС"_qs, u"ИНН"_qs, u"адрес:"_qs, u"ул."_qs, u"д."_qs, u"тел."_qs,
        u"Ф.И.О."_qs, u"дата рождения"_qs, u"водительское удостоверение"_qs, u"свидетельство о рождении"_qs,
        u"полис ОСАГО"_qs, u"р/с"_qs, u"БИК"_qs, u"VIN"_qs };
    const QString fills[] = { QString(u'.').repeated(40), QString(u'_').repeated(40), QString(u'-').repeated(40),
        u". "_qs.repeated(20), QString(u'…').repeated(20), u"_ "_qs.repeated(20), u".\n"_qs.repeated(20) };
    for (const QString& label : labels)
        for (const QString& fill : fills) {
            const QString text = label + u' ' + fill + u" серия "_qs + fill + u" № "_qs + fill;
            AnonResult r;
            ASSERT_NO_THROW(r = anon.analyze(text, { .save = false })) << text.toStdString();
            EXPECT_EQ(r.text, text) << text.toStdString();
        }
}
