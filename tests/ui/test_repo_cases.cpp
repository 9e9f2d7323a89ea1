// The case register's cases: the list with its search, filters and sorts,
// the filter values, archive and hide, and saving by procedure with the
// criminal-code articles, all on a real encrypted database.
#include "repo_fixture.h"
#include "ui_test_util.h"

#include <gmock/gmock.h>

using namespace verdolina;
using namespace verdolina::ui::repo;
namespace vt = verdolina::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using vt::refusal;

namespace {

// Fills a register with plain inserts, calls the repo functions on it and compares what comes
// back. Lists are reduced to their ids in the order returned, so a comparison checks the sorting
// as well as the selection. CaseList starts with four cases, of which debt and labour make up the
// default list, and most counts in its tests build on those two. SaveCase starts with parties
// alone and takes a form through the checks, the write and the read-back. The refusal helper turns
// a rejected form into its message and gives "(accepted)" when nothing is thrown.
std::vector<std::int64_t> ids(const std::vector<CaseRow>& rows)
{
    std::vector<std::int64_t> out;
    for (const auto& r : rows)
        out.push_back(r.id);
    return out;
}

// The cases are inserted in the order debt, labour, archived, hidden, so their ids ascend that
// way. Several expected orders rest on this, and on debt and labour having the same updated_at.
struct CaseList : vt::RegisterDb {
    CaseList()
    {
        ivanov = party(QStringLiteral("Иванов И. И."));
        romashka = party(QStringLiteral("ООО «Ромашка»"), QStringLiteral("ЮЛ"));
        crm_client = party(QStringLiteral("Яковлев"));
        // A represented party counts as the client only when it carries this flag, so without the
        // update debt would have no client.
        db.run("UPDATE party SET is_client=1 WHERE id=?", { crm_client });

        // No client_party_id is set here, so the client has to come from the represented party.
        debt = raw_case(QStringLiteral("Взыскание долга"),
            { { "branch", QStringLiteral("Взыскание долгов") }, { "stage", QStringLiteral("1 инстанция") },
                { "represent_party_id", crm_client }, { "updated_at", QStringLiteral("2024-05-01T00:00:00.000Z") } });
        // The defendant is joined before the plaintiff, which lets a test tell role order from
        // insertion order.
        join(debt, ivanov, QStringLiteral("Ответчик"));
        join(debt, crm_client, QStringLiteral("Истец"));

        // This case has both an explicit client and a represented party marked as one. The
        // represented party is not joined as a participant, which the role test relies on.
        labour = raw_case(QStringLiteral("аренда склада"),
            { { "stage", QStringLiteral("Апелляция") }, { "client_party_id", romashka },
                { "represent_party_id", crm_client }, { "updated_at", QStringLiteral("2024-05-01T00:00:00.000Z") } });
        join(labour, romashka, QStringLiteral("Истец"));
        join(labour, romashka, QStringLiteral("Третье лицо"));

        archived = raw_case(QStringLiteral("Старое дело"), { { "archived", 1 }, { "stage", QStringLiteral("Иная") } });
        // With in_list=0 the case stays out of the list under any status, "all" included.
        hidden = raw_case(QStringLiteral("Скрытое"), { { "in_list", 0 }, { "stage", QStringLiteral("Досудебная") } });
    }
    std::int64_t ivanov, romashka, crm_client, debt, labour, archived, hidden;
};

TEST_F(CaseList, RowsCarryParticipantsByRoleAndTheClientThatCrmDefines)
{
    const auto rows = list_cases(db, {}, { .sort = QStringLiteral("title") });
    // The lower-case «аренда» comes before «Взыскание», although capitals have the lower code
    // points. Titles are therefore compared without regard to case.
    ASSERT_EQ(ids(rows), (std::vector<std::int64_t> { labour, debt }));
    // Explicit client wins over a represented client; a party with two
    // roles is listed once per role, in role order.
    EXPECT_EQ(rows[0].client_id, romashka);
    EXPECT_EQ(rows[0].client, "ООО «Ромашка»");
    EXPECT_EQ(rows[0].parties, "ООО «Ромашка» (истец), ООО «Ромашка» (третье лицо)");
    // The represented party counts as the client when it is marked as one.
    EXPECT_EQ(rows[1].client_id, crm_client);
    EXPECT_EQ(rows[1].client, "Яковлев");
    // The plaintiff is listed first although the defendant was joined earlier.
    EXPECT_EQ(rows[1].parties, "Яковлев (истец), Иванов И. И. (ответчик)");

    // Keys far apart are found as well as dense ones.
    db.insert("INSERT INTO party(id, kind, name, is_client) VALUES(5000000000, 'ФЛ', 'Дальний', 1)");
    // The party's id does not fit in 32 bits and the case's does not fit in a signed 32-bit
    // number, so a narrowed key would lose the match.
    const auto far
        = db.insert("INSERT INTO cases(id, title, client_party_id) VALUES(4000000000, 'Далёкое', 5000000000)");
    join(far, 5000000000, QStringLiteral("Истец"));
    // The default list puts the newest case first, which is why front() finds it.
    const auto far_row = list_cases(db).front();
    EXPECT_EQ(far_row.id, far);
    EXPECT_EQ(far_row.parties, "Дальний (истец)");
    EXPECT_EQ(far_row.client, "Дальний");
    db.run("DELETE FROM case_party WHERE case_id=?", { far });
    db.run("DELETE FROM cases WHERE id=?", { far });

    const auto bare = raw_case(QStringLiteral("Без сторон"));
    const auto all = list_cases(db);
    EXPECT_EQ(all.front().id, bare);
    // A case without participants gives an empty text, and its client is absent, not 0.
    EXPECT_EQ(all.front().parties, "");
    EXPECT_EQ(all.front().client_id, std::nullopt);
}

TEST_F(CaseList, SearchLooksAtKeyTitleStageParticipantsRolesClientAndCreationTime)
{
    EXPECT_EQ(ids(list_cases(db, QStringLiteral("   "))).size(), 2u) << "blanks filter nothing";
    // Role names are part of the searched text and case is ignored. Both listed cases have a
    // plaintiff.
    EXPECT_EQ(ids(list_cases(db, QStringLiteral("ИСТЕЦ"))), (std::vector<std::int64_t> { labour, debt }));
    // Blanks around the query are dropped before matching.
    EXPECT_EQ(ids(list_cases(db, QStringLiteral("  ответчик "))), (std::vector<std::int64_t> { debt }));
    EXPECT_EQ(ids(list_cases(db, QStringLiteral("АРЕНДА"))), (std::vector<std::int64_t> { labour }));
    // The line runs across the fields, joined by single blanks.
    EXPECT_EQ(ids(list_cases(db, QStringLiteral("ДОЛГА взыскание долгов 1 инстанция яковлев (истец), иванов"))),
        (std::vector<std::int64_t> { debt }));
    // The name is found in labour alone, where the same party is the client and holds two roles.
    EXPECT_EQ(ids(list_cases(db, QStringLiteral("ромашка"))), (std::vector<std::int64_t> { labour }));
    EXPECT_EQ(ids(list_cases(db, QStringLiteral("апелляция"))), (std::vector<std::int64_t> { labour }));
    EXPECT_EQ(ids(list_cases(db, QStringLiteral("скрытое"))), (std::vector<std::int64_t> {})) << "hidden";
    // The key's digits find the case, and any case whose fields hold them.
    db.insert("INSERT INTO cases(id, title) VALUES(987654, 'Без номера')");
    EXPECT_EQ(ids(list_cases(db, QStringLiteral("987654"))), (std::vector<std::int64_t> { 987654 }));
    // The first seven characters are the year and month. The cases made by this test share them,
    // so the search finds the three listed ones: debt, labour and 987654. The archived and hidden
    // cases stay out.
    const QString month = db.query_one("SELECT substr(created_at, 1, 7) AS m FROM cases")->to_text("m");
    EXPECT_EQ(ids(list_cases(db, month)).size(), 3u);
}

TEST_F(CaseList, FiltersCombine)
{
    EXPECT_EQ(
        ids(list_cases(db, {}, { .status = QStringLiteral("archived") })), (std::vector<std::int64_t> { archived }));
    // Three are debt, labour and archived; the hidden case is not among them.
    EXPECT_EQ(ids(list_cases(db, {}, { .status = QStringLiteral("all") })).size(), 3u);
    // An unknown status gives the same three as "all" and is not an error.
    EXPECT_EQ(ids(list_cases(db, {}, { .status = QStringLiteral("что-то") })).size(), 3u);
    // The filter goes by the client as the list shows it. The same party is represented in labour
    // too, but there the explicit client takes precedence.
    EXPECT_EQ(ids(list_cases(db, {}, { .client_id = crm_client })), (std::vector<std::int64_t> { debt }));
    // Being a participant does not make a party the client.
    EXPECT_EQ(ids(list_cases(db, {}, { .client_id = ivanov })), (std::vector<std::int64_t> {}));
    EXPECT_EQ(
        ids(list_cases(db, {}, { .stage = QStringLiteral("Апелляция") })), (std::vector<std::int64_t> { labour }));
    EXPECT_EQ(ids(list_cases(db, {}, { .stage = QString() })).size(), 2u) << "an empty filter filters nothing";
    EXPECT_EQ(ids(list_cases(db, {}, { .branch = QStringLiteral("Взыскание долгов") })),
        (std::vector<std::int64_t> { debt }));
    // The text matches debt and the stage matches labour. Both conditions must hold for one case,
    // so nothing is left.
    EXPECT_EQ(ids(list_cases(db, QStringLiteral("долг"), { .stage = QStringLiteral("Апелляция") })),
        (std::vector<std::int64_t> {}));
}

TEST_F(CaseList, SortsAreStableOverAscendingIds)
{
    // By title the order is аренда, Взыскание, Ещё, Ёлка. In lower case ё has a higher code point
    // than е, so Ёлка comes last; a Russian collation would treat the two letters alike at first
    // and put Ёлка before Ещё, as л precedes щ.
    const auto other
        = raw_case(QStringLiteral("Ёлка"), { { "updated_at", QStringLiteral("2024-06-01T00:00:00.000Z") } });
    // The client is the one labour has, so the sort by client meets two cases with an equal name
    // and must put the newer first.
    const auto same_client = raw_case(QStringLiteral("Ещё"), { { "client_party_id", romashka } });
    // The newest case gets the oldest update time, so the default order and the order by update
    // time cannot be mistaken for each other.
    db.run("UPDATE cases SET updated_at='2024-01-01T00:00:00.000Z' WHERE id=?", { same_client });

    EXPECT_EQ(ids(list_cases(db)), (std::vector<std::int64_t> { same_client, other, labour, debt }));
    // An unknown sort falls back to the default order.
    EXPECT_EQ(ids(list_cases(db, {}, { .sort = QStringLiteral("нет такой") })), ids(list_cases(db)));
    // ё sorts after я: no locale collation.
    EXPECT_EQ(ids(list_cases(db, {}, { .sort = QStringLiteral("title") })),
        (std::vector<std::int64_t> { labour, debt, same_client, other }));
    // Clients first by name, the newer first within a client, then the rest.
    EXPECT_EQ(ids(list_cases(db, {}, { .sort = QStringLiteral("client") })),
        (std::vector<std::int64_t> { same_client, labour, debt, other }));
    // Equal update times keep the lower id first.
    EXPECT_EQ(ids(list_cases(db, {}, { .sort = QStringLiteral("updated") })),
        (std::vector<std::int64_t> { other, debt, labour, same_client }));
    ASSERT_EQ(CASE_SORTS().size(), 4u);
    EXPECT_EQ(CASE_SORTS()[3].label, "Недавно изменённые");
}

TEST_F(CaseList, FilterValuesListKnownStagesFirstAndBranchesByLowerCase)
{
    raw_case(
        QStringLiteral("x"), { { "stage", QStringLiteral("Суд 1 инстанции") }, { "branch", QStringLiteral("иное") } });
    raw_case(QStringLiteral("y"), { { "stage", QString() }, { "branch", QStringLiteral("Банкротство") } });
    const auto v = case_filter_values(db);
    // The archived case adds «Иная» to the values. The hidden one does not add «Досудебная», and
    // the empty stage of y gives no entry.
    EXPECT_THAT(v.stages, ElementsAre("1 инстанция", "Апелляция", "Суд 1 инстанции", "Иная"));
    EXPECT_THAT(v.branches, ElementsAre("Банкротство", "Взыскание долгов", "иное"));
}

TEST_F(CaseList, ArchiveAndHide)
{
    set_case_archived(db, debt, true);
    // Archiving counts as a change to the case and moves its update time off the fixture's fixed
    // value.
    EXPECT_NE(get_case(db, debt)->to_text("updated_at"), "2024-05-01T00:00:00.000Z");
    EXPECT_EQ(ids(list_cases(db)), (std::vector<std::int64_t> { labour }));
    set_case_archived(db, debt, false);
    hide_case(db, labour);
    EXPECT_EQ(ids(list_cases(db)), (std::vector<std::int64_t> { debt }));
    EXPECT_EQ(get_case(db, labour)->to_text("updated_at"), "2024-05-01T00:00:00.000Z") << "hiding is no change";
    // Hiding takes the case out of the list but leaves the row, so get_case still returns it.
    EXPECT_TRUE(get_case(db, labour).has_value()) << "hidden cases are still found by key";
}

// The list is kept between calls while the database stays as it was; every
// kind of change must reach the next call.
TEST_F(CaseList, EveryChangeReachesTheNextList)
{
    // All statuses are asked for, so archiving alone would not make a case absent. The lambda
    // calls list_cases afresh each time and thus meets whatever list was kept from the call
    // before.
    const auto parties_of = [&](std::int64_t id) {
        for (const auto& r : list_cases(db, {}, { .status = QStringLiteral("all") }))
            if (r.id == id)
                return r.parties;
        return QStringLiteral("(absent)");
    };
    // This first call builds the list from the fixture's data, so a stale copy would show in the
    // checks below.
    EXPECT_EQ(parties_of(debt), "Яковлев (истец), Иванов И. И. (ответчик)");
    // A party renamed by this connection; then searched for by the new name.
    db.run("UPDATE party SET name='Иванова' WHERE id=?", { ivanov });
    EXPECT_EQ(parties_of(debt), "Яковлев (истец), Иванова (ответчик)");
    // The searched text has to follow the new name as well, not just the displayed participants.
    EXPECT_EQ(ids(list_cases(db, QStringLiteral("иванова"))), (std::vector<std::int64_t> { debt }));

    // A commit by another connection to the same file.
    {
        auto other = storage::open_database(dir / "data.db", QByteArray(32, 'k'));
        other->run("UPDATE party SET name='Сидоров' WHERE id=?", { ivanov });
        // Nothing was written through db since its last call, so a check that watches this
        // connection's own writes would miss the rename.
        EXPECT_EQ(parties_of(debt), "Яковлев (истец), Сидоров (ответчик)");
        // Two registers asked in turn each get their own list.
        EXPECT_EQ(list_cases(*other, QStringLiteral("сидоров")).size(), 1u);
        // The two connections are asked one after the other, and a kept list that did not tell
        // them apart would hand one of them the other's rows.
        EXPECT_EQ(ids(list_cases(db, QStringLiteral("сидоров"))), (std::vector<std::int64_t> { debt }));
    }

    // Inside a transaction the list shows its writes; after the rollback
    // they are gone from the list too.
    EXPECT_THROW(db.transaction([&](storage::DbConnection& c) {
        c.execute("UPDATE cases SET title='Черновик' WHERE id=?", { debt });
        // This call reads the uncommitted title, so a list kept from here is out of date as soon
        // as the transaction is undone.
        EXPECT_EQ(ids(list_cases(db, QStringLiteral("черновик"))), (std::vector<std::int64_t> { debt }));
        // The exception leaves the transaction callback, which rolls the update back and lets the
        // exception through to EXPECT_THROW.
        throw std::runtime_error("undo");
    }),
        std::runtime_error);
    EXPECT_THAT(list_cases(db, QStringLiteral("черновик")), IsEmpty());
    EXPECT_EQ(ids(list_cases(db, QStringLiteral("взыскание"))), (std::vector<std::int64_t> { debt }));
}

using EmptyRegister = vt::RegisterDb;

TEST_F(EmptyRegister, NoCasesGiveEmptyLists)
{
    EXPECT_THAT(list_cases(db), IsEmpty());
    EXPECT_THAT(case_filter_values(db).stages, IsEmpty());
    EXPECT_THAT(case_filter_values(db).branches, IsEmpty());
    // A missing profile or case is reported as an absent value and not by an exception.
    EXPECT_EQ(get_profile(db), std::nullopt);
    EXPECT_EQ(get_case(db, 1), std::nullopt);
    EXPECT_THAT(case_participants(db, 1), IsEmpty());
}

TEST_F(CaseList, RepresentedPartyAndRole)
{
    EXPECT_EQ(represent_party(db, debt)->to_text("name"), "Яковлев");
    EXPECT_EQ(represent_role(db, debt), "Истец");
    // The represented party is set on the case row but has no case_party row, and the role is read
    // from the latter.
    EXPECT_EQ(represent_role(db, labour), std::nullopt) << "not among the participants";
    EXPECT_EQ(represent_party(db, archived), std::nullopt);
    // A case that does not exist gives the same answer as one without a represented party.
    EXPECT_EQ(represent_role(db, 999), std::nullopt);
}

TEST(Procedure, CriminalOnlyForTheExactCode)
{
    storage::DbRow none, criminal, lower;
    criminal.set("procedure", QStringLiteral("УПК"));
    lower.set("procedure", QStringLiteral("упк"));
    // A row without the procedure column set counts as not criminal.
    EXPECT_FALSE(is_criminal(none));
    EXPECT_TRUE(is_criminal(criminal));
    EXPECT_FALSE(is_criminal(lower));
    EXPECT_EQ(stages_for(QStringLiteral("УПК")), CRIMINAL_STAGES);
    // With no procedure the ordinary stages apply, as for a civil case.
    EXPECT_EQ(stages_for(std::nullopt), STAGES);
    EXPECT_EQ(roles_for(QStringLiteral("ГПК")), ROLES);
    EXPECT_EQ(CRIMINAL_ROLES.size(), 12);
}

// --- saving ---

TEST(Article, NormalisedAndCheckedAsStored)
{
    struct Case {
        const char* entry;
        std::optional<const char*> normalised; // none: unchanged
        bool accepted;
    };
    // The rewriting and the check differ in reach. «Ч.1 СТ.105 УК РФ» is left as typed, since
    // capital markers are not respaced, yet it is accepted. «п.«а»ч.2» gets blanks after its dots
    // but none after the closing quote. Refused are an entry without the code's name, one that
    // names it twice, and an article number with two dots. Non-breaking spaces turn into plain
    // ones.
    const Case cases[] = {
        { "ч.1 ст.105 ук рф", "ч. 1 ст. 105 УК РФ", true },
        { "ч.1 ст.105,ч.2 ст.30 УК РФ", "ч. 1 ст. 105, ч. 2 ст. 30 УК РФ", true },
        { "ст.105;ст.30 ук рф", "ст. 105; ст. 30 УК РФ", true },
        { "п.«а»ч.2 ст.105УК РФ", "п. «а»ч. 2 ст. 105 УК РФ", true },
        { "п. «а» ч. 2 ст. 105 УК РФ", std::nullopt, true },
        { "Ч.1 СТ.105 УК РФ", std::nullopt, true },
        { "ч. 3 ст. 30, ч. 4 ст. 228.1 УК РФ", std::nullopt, true },
        { "ч. 1 ст. 105", std::nullopt, false },
        { "ст. 105 УК РФ, ст. 30 УК РФ", std::nullopt, false },
        { "ст. 228.1.1 УК РФ", std::nullopt, false },
        { "ст.\u00a0105\u00a0УК\u00a0РФ", "ст. 105 УК РФ", true },
    };
    for (const Case& c : cases) {
        const QString entry = QString::fromUtf8(c.entry);
        const QString want = QString::fromUtf8(c.normalised.value_or(c.entry));
        EXPECT_EQ(normalize_article(entry), want) << c.entry;
        // The check receives the entry as typed, not its normalised form, so «ч.1 ст.105 ук рф»
        // has to pass as it stands.
        if (c.accepted) {
            EXPECT_NO_THROW(validate_article(entry)) << c.entry;
        } else {
            try {
                validate_article(entry);
                // Reached only if the call above did not throw, that is, if a wrong entry was let
                // through.
                ADD_FAILURE() << c.entry;
            } catch (const ValidationError& e) {
                EXPECT_TRUE(e.message().startsWith("«Статья УК РФ»: укажите в формате")) << c.entry;
            }
        }
    }
    // Blanks alone mean no article, and an absent article passes the check on the next line.
    EXPECT_EQ(normalize_article(QStringLiteral("  \t ")), std::nullopt);
    EXPECT_NO_THROW(validate_article(std::nullopt));
}

TEST(Participants, RequiredByProcedure)
{
    const auto P = [](std::int64_t id, const char* role) { return Participant { id, QString::fromUtf8(role) }; };
    const QString civil = QStringLiteral("В деле должен быть минимум один истец и один ответчик.");
    const QString no_defended = QStringLiteral(
        "В уголовном деле укажите подзащитного: подозреваемого, обвиняемого, подсудимого или осуждённого.");
    struct Case {
        std::vector<Participant> parts;
        std::optional<std::int64_t> represent;
        std::optional<QString> procedure;
        QString result;
    };
    // An applicant and an interested person are accepted in place of plaintiff and defendant, but
    // a third party does not stand in for a defendant. In the row with the victim alone, party 1
    // is also the represented one, and the message is still about the missing defended person:
    // that check comes before the one on representation. A criminal case must name the person
    // represented, while a civil one may leave it empty.
    const Case cases[] = {
        { { P(1, "Заявитель"), P(2, "Заинтересованное лицо") }, std::nullopt, std::nullopt, "(accepted)" },
        { { P(1, "Истец"), P(2, "Третье лицо") }, std::nullopt, QStringLiteral("ГПК"), civil },
        { {}, std::nullopt, std::nullopt, civil },
        { { P(1, "Истец"), P(2, "Ответчик") }, 3, QStringLiteral("АПК"),
            "«Представляю интересы»: выберите участника этого дела." },
        { { P(1, "Истец"), P(2, "Ответчик") }, 2, QStringLiteral("АПК"), "(accepted)" },
        { { P(1, "Потерпевший") }, 1, QStringLiteral("УПК"), no_defended },
        { { P(1, "Обвиняемый") }, std::nullopt, QStringLiteral("УПК"),
            "«Представляю интересы»: выберите подзащитного." },
        { { P(1, "Обвиняемый"), P(2, "Потерпевший") }, 2, QStringLiteral("УПК"),
            "«Представляю интересы»: в уголовном деле это подзащитный — подозреваемый, обвиняемый, подсудимый или "
            "осуждённый." },
        { { P(1, "Осуждённый") }, 1, QStringLiteral("УПК"), "(accepted)" },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The index is printed on failure, because the rows have no names of their own.
        EXPECT_EQ(refusal([&] { validate_participants(c.parts, c.represent, c.procedure); }), c.result) << i;
    }
}

struct SaveCase : vt::RegisterDb {
    SaveCase()
    {
        plaintiff = party(QStringLiteral("Истцов"));
        defendant = party(QStringLiteral("Ответчиков"));
        client = party(QStringLiteral("Клиентов"));
    }
    // The smallest set of participants that a case outside criminal procedure accepts.
    std::vector<Participant> civil() const
    {
        return { { plaintiff, QStringLiteral("Истец") }, { defendant, QStringLiteral("Ответчик") } };
    }
    std::int64_t cases() { return count("SELECT COUNT(*) FROM cases"); }
    std::int64_t plaintiff, defendant, client;
};

TEST_F(SaveCase, RefusalsComeBeforeAnyWriteInTheirOrder)
{
    // The form starts with three faults at once: a blank title, no participants and an article
    // without its code. Mending one brings up the message for the next, which shows the order of
    // the checks.
    CaseForm f;
    f.title = QStringLiteral("   ");
    f.procedure = QStringLiteral("УПК");
    f.article = QStringLiteral("ст. 105");
    EXPECT_EQ(refusal([&] { save_case(db, f, {}); }), "Укажите наименование дела.");
    f.title = QStringLiteral("Дело");
    EXPECT_TRUE(refusal([&] { save_case(db, f, {}); }).startsWith("В уголовном деле укажите подзащитного"));
    // The represented party is set inside the lambda, before save_case runs, so the check on
    // representation is met and the article is the one fault left.
    EXPECT_TRUE(refusal([&] {
        f.represent_party_id = plaintiff;
        save_case(db, f, { { plaintiff, QStringLiteral("Подсудимый") } });
    }).startsWith("«Статья УК РФ»"));
    // None of the three refusals left a row behind.
    EXPECT_EQ(cases(), 0);
}

TEST_F(SaveCase, InsertThenUpdateTheSameRowWithTrimmedValuesAndUniqueParticipants)
{
    CaseForm f;
    f.title = QStringLiteral("  Долг по договору  ");
    f.description = QStringLiteral("   ");
    f.goal = QStringLiteral(" взыскать ");
    f.procedure = QStringLiteral("ГПК");
    f.represent_party_id = plaintiff;
    // The article and the order number belong to criminal cases. They are given here so the test
    // can see them dropped under ГПК.
    f.article = QStringLiteral("ст. 105 УК РФ");
    f.order_no = QStringLiteral("12");
    auto parts = civil();
    // A repeated pair of party and role is stored once. The same party in another role, added
    // below, is a participant of its own, so the four entries give three rows.
    parts.push_back({ plaintiff, QStringLiteral("Истец"), QStringLiteral("ignored") });
    parts.push_back({ plaintiff, QStringLiteral("Третье лицо") });

    const auto id = save_case(db, f, parts);
    auto row = get_case(db, id);
    EXPECT_EQ(row->to_text("title"), "Долг по договору");
    EXPECT_TRUE(row->is_null("description"));
    EXPECT_EQ(row->to_text("goal"), "взыскать");
    EXPECT_TRUE(row->is_null("article")) << "a civil case keeps no criminal fields";
    EXPECT_TRUE(row->is_null("order_no"));
    EXPECT_EQ(row->to_int("in_list"), 1);
    // The names come from the party table: the text "ignored" given with the duplicate appears
    // nowhere.
    EXPECT_EQ(case_participants(db, id),
        (std::vector<Participant> { { plaintiff, "Истец", "Истцов" }, { defendant, "Ответчик", "Ответчиков" },
            { plaintiff, "Третье лицо", "Истцов" } }));

    // A hidden, archived case with a client: an update brings it back to the
    // list, keeps the archive flag, the client (key absent) and the summary.
    db.run("UPDATE cases SET in_list=0, archived=1, client_party_id=?, summary='s', updated_at='x' WHERE id=?",
        { client, id });
    // An absent goal clears the stored one. This differs from the client, which is kept when the
    // form does not mention it.
    f.goal = std::nullopt;
    // Given an id, save_case updates that row and returns the same id, so the number of cases
    // stays at one.
    EXPECT_EQ(save_case(db, f, civil(), id), id);
    row = get_case(db, id);
    EXPECT_EQ(cases(), 1);
    EXPECT_EQ(row->to_int("in_list"), 1);
    EXPECT_EQ(row->to_int("archived"), 1);
    EXPECT_EQ(row->to_int("client_party_id"), client);
    EXPECT_EQ(row->to_text("summary"), "s");
    EXPECT_NE(row->to_text("updated_at"), "x");
    EXPECT_TRUE(row->is_null("goal"));
    // The participants are replaced by the new set, not added to: three rows become two.
    EXPECT_EQ(case_participants(db, id).size(), 2u);

    // A present but empty client clears it; watching is written when given.
    f.client_party_id = std::optional<std::int64_t> {};
    // Until now the form left this unset.
    f.watch_folder = true;
    // The client is an optional within an optional. If the outer one is empty the stored client
    // stays; if it is set around an empty value, the client is cleared.
    save_case(db, f, civil(), id);
    row = get_case(db, id);
    EXPECT_TRUE(row->is_null("client_party_id"));
    EXPECT_EQ(row->to_int("watch_folder"), 1);
}

TEST_F(SaveCase, CriminalCaseStoresTheNormalisedArticle)
{
    CaseForm f;
    f.title = QStringLiteral("Защита");
    f.procedure = QStringLiteral("УПК");
    f.represent_party_id = plaintiff;
    f.article = QStringLiteral("ч.1 ст.105 ук рф");
    f.criminal_case_no = QStringLiteral(" 1-23/2024 ");
    const auto id = save_case(db, f, { { plaintiff, QStringLiteral("Обвиняемый") } });
    // The article is normalised on the way in, so the stored text differs from what the form held.
    EXPECT_EQ(get_case(db, id)->to_text("article"), "ч. 1 ст. 105 УК РФ");
    EXPECT_EQ(get_case(db, id)->to_text("criminal_case_no"), "1-23/2024");
    f.article = QStringLiteral("  ");
    // On an update a blank article clears the stored one, and the criminal case is still accepted
    // without it.
    save_case(db, f, { { plaintiff, QStringLiteral("Обвиняемый") } }, id);
    EXPECT_TRUE(get_case(db, id)->is_null("article"));
}

TEST_F(SaveCase, AFailedStatementRollsBackTheCaseAndEveryParticipant)
{
    CaseForm f;
    f.title = QStringLiteral("Исходное");
    const auto id = save_case(db, f, civil());
    // The whole row is kept for comparison, so an update time left changed by the failed save
    // would show too.
    const auto before = get_case(db, id);

    // The new defendant no longer exists: the foreign key refuses the third
    // statement, after the case row and the old participants were touched.
    f.title = QStringLiteral("Изменённое");
    // Party 999 has no row. The checks on roles pass, since a plaintiff and a defendant are
    // present, and it is the database that refuses the write.
    EXPECT_THROW(save_case(db, f, { { plaintiff, QStringLiteral("Истец") }, { 999, QStringLiteral("Ответчик") } }, id),
        storage::IntegrityError);
    EXPECT_EQ(get_case(db, id), before);
    // The old participants are back, although the save had already touched them when it failed.
    EXPECT_EQ(case_participants(db, id).size(), 2u);

    // An insert refused the same way leaves no case behind.
    EXPECT_THROW(save_case(db, f, { { plaintiff, QStringLiteral("Истец") }, { 999, QStringLiteral("Ответчик") } }),
        storage::IntegrityError);
    EXPECT_EQ(cases(), 1);
    // The two rows are those of the first save; neither failed call left one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM case_party"), 2);
}

} // namespace
