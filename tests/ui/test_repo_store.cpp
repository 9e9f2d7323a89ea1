// The case register's events and documents, parties, profile and lookups on
// a real encrypted database: writes of several statements land whole or not
// at all.
#include "repo_fixture.h"
#include "ui_test_util.h"

#include <gmock/gmock.h>
#include <thread>

using namespace verdolina;
using namespace verdolina::ui::repo;
namespace vt = verdolina::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using vt::refusal;

namespace {

// Each test starts with two cases and three unlinked documents. The foreign document belongs to
// the other case, so a query or a link that forgets to filter by case shows up in the results.
struct Events : vt::RegisterDb {
    Events()
    {
        case_id = raw_case(QStringLiteral("Дело"));
        other_case = raw_case(QStringLiteral("Другое"));
        // The document at b/ is stored before the one at B/, so insertion order is the reverse of
        // byte order, where "B" (0x42) comes before "b" (0x62). A list sorted by id would
        // therefore fail the order checks.
        doc_b = document(case_id, QStringLiteral("b/решение.pdf"));
        doc_a = document(case_id, QStringLiteral("B/претензия.pdf"));
        foreign = document(other_case, QStringLiteral("чужой.pdf"));
    }
    std::optional<std::int64_t> link_of(std::int64_t doc)
    {
        // The row is dereferenced without a check, so the id must be that of an existing document.
        // An empty result means the document stands in no event.
        return db.query_one("SELECT event_id FROM document WHERE id=?", { doc })->opt_int("event_id");
    }
    std::int64_t case_id, other_case, doc_a, doc_b, foreign;
};

TEST_F(Events, ListedByDateWithUndatedLastAndTheirDocumentsInByteOrder)
{
    // The links are passed as doc_b, doc_a, so the order read back below can't simply be the order
    // of saving.
    const auto march = save_event(db, case_id, { .date = QStringLiteral("2024-03-01") }, { doc_b, doc_a });
    const auto undated1 = save_event(db, case_id, {}, {});
    const auto january = save_event(db, case_id, { .date = QStringLiteral("2024-01-15") }, {});
    const auto undated2 = save_event(db, case_id, {}, {});
    // QString("") is empty but not null, which keeps it distinct from the missing date of the two
    // undated events.
    const auto empty_date = save_event(db, case_id, { .date = QString("") }, {});

    const auto rows = list_events(db, case_id);
    std::vector<std::int64_t> order;
    for (const auto& e : rows)
        order.push_back(e.id);
    // The empty string sorts before any text starting with a digit, so that event leads although
    // it was saved last. The two events without a date close the list in the order they were
    // saved.
    EXPECT_EQ(order, (std::vector<std::int64_t> { empty_date, january, march, undated1, undated2 }));
    EXPECT_EQ(rows[0].date, QString("")) << "an empty date is stored as given";
    EXPECT_THAT(rows[2].documents, ElementsAre("B/претензия.pdf", "b/решение.pdf"));
    EXPECT_THAT(rows[1].documents, IsEmpty());
    EXPECT_FALSE(rows[1].created_at.isEmpty());
}

TEST_F(Events, SavedValuesAndLinksReplaceTheOldOnesInOneTransaction)
{
    // For these fields an empty text and a zero number of days mean "not given" and read back as
    // no value, unlike the empty date in the test above.
    const auto a = save_event(db, case_id,
        { .comment = QString(""), .comment_priority = true, .doc_kind = QString(""), .claim_days = 0 }, { doc_a });
    auto row = list_events(db, case_id).at(0);
    EXPECT_EQ(row.comment, std::nullopt);
    EXPECT_EQ(row.doc_kind, std::nullopt);
    EXPECT_EQ(row.claim_days, std::nullopt);
    EXPECT_TRUE(row.comment_priority);

    // A document of event A given to B moves; a document of another case
    // stays where it is.
    const auto b
        = save_event(db, case_id, { .doc_kind = QStringLiteral("claim"), .claim_days = 10 }, { doc_a, foreign });
    // A document row holds a single event_id, so linking it to B overwrites the link to A. The
    // foreign id is passed over without an error, and the rest of the save still takes effect.
    EXPECT_EQ(link_of(doc_a), b);
    EXPECT_EQ(link_of(foreign), std::nullopt);
    // Both events are undated, so the earlier one, A, is still the first row.
    EXPECT_THAT(list_events(db, case_id).at(0).documents, IsEmpty());

    // Saving with no documents unlinks all; event id 0 creates a new one.
    EXPECT_EQ(save_event(db, case_id, { .comment = QStringLiteral("x") }, {}, b), b);
    EXPECT_EQ(link_of(doc_a), std::nullopt);
    EXPECT_NE(save_event(db, case_id, {}, {}, 0), a);
    // The three rows are A, B and the one made with id 0; saving B again added none.
    EXPECT_EQ(count("SELECT COUNT(*) FROM event"), 3);
}

TEST_F(Events, AFailedLinkLeavesTheEventAndItsLinksAsTheyWere)
{
    // The state to be preserved is the comment "до" and the link to doc_a. The refused save would
    // change both.
    const auto e = save_event(db, case_id, { .comment = QStringLiteral("до") }, { doc_a });
    // A trigger stands in for any failure half-way through the links.
    db.conn().executescript("CREATE TRIGGER refuse_b BEFORE UPDATE OF event_id ON document "
                            "WHEN NEW.id = "
        + std::to_string(doc_b) + " BEGIN SELECT RAISE(ABORT, 'no'); END;");
    // RAISE(ABORT) undoes only the statement that fired it. The new comment and the unlinking of
    // doc_a are separate changes, so they go back only if the whole save runs in one transaction
    // that is rolled back.
    EXPECT_THROW(save_event(db, case_id, { .comment = QStringLiteral("после") }, { doc_b }, e), storage::DbError);
    EXPECT_EQ(list_events(db, case_id).at(0).comment, "до");
    EXPECT_EQ(link_of(doc_a), e);

    // Updating a vanished event with documents is refused by the database.
    EXPECT_THROW(save_event(db, case_id, {}, { doc_a }, 999), storage::IntegrityError);
    // The trigger is still installed but fires only for doc_b, so it plays no part in this
    // refusal. doc_a must again keep the link it had.
    EXPECT_EQ(link_of(doc_a), e);
    // An update that matches no row is not an error in SQL, and the id passed in is returned. A
    // returned id is therefore no proof that the event exists.
    EXPECT_EQ(save_event(db, case_id, {}, {}, 999), 999) << "without documents nothing is refused";
}

TEST_F(Events, DeletingAnEventKeepsItsDocuments)
{
    const auto e = save_event(db, case_id, {}, { doc_a, doc_b });
    delete_event(db, e);
    // Deleting an id that has no event does nothing and doesn't throw.
    delete_event(db, 12345);
    EXPECT_THAT(list_events(db, case_id), IsEmpty());
    const auto docs = case_documents(db, case_id);
    // A fatal check, because the lines below index into the list.
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0].path, "B/претензия.pdf");
    EXPECT_EQ(docs[0].event_id, std::nullopt);
    EXPECT_EQ(docs[0].status, "new");
}

TEST_F(Events, DocumentKindsComeFromTheSummaryTypeAndTheFileName)
{
    // The summary is valid JSON but an array, so it has no doc_type to read and the kind comes
    // from the file name. The path also covers backslashes as separators and underscores between
    // words.
    const auto array
        = document(case_id, QStringLiteral("C:\\дело\\Апелляционное_определение.docx"), QStringLiteral("[1]"));
    // A summary that can't be parsed must not stop the whole listing; the file name decides
    // instead.
    const auto broken = document(case_id, QStringLiteral("x/приговор.pdf"), QStringLiteral("{not json"));
    // The name "скан" tells nothing, so the kind can only come from the summary.
    const auto typed
        = document(case_id, QStringLiteral("скан.pdf"), QStringLiteral(R"({"doc_type": "Копия решения суда"})"));
    const auto unknown = document(case_id, QStringLiteral("фото.jpg"), QStringLiteral(R"({"doc_type": "Ёлка"})"));
    const auto kinds = document_kinds(db, case_id);
    EXPECT_EQ(kinds.at(doc_b), "decision");
    EXPECT_EQ(kinds.at(doc_a), "claim");
    EXPECT_EQ(kinds.at(array), "appeal_ruling");
    EXPECT_EQ(kinds.at(broken), "verdict");
    EXPECT_EQ(kinds.at(typed), "decision_copy");
    // A document whose kind can't be told has no entry in the map at all. Callers must test for
    // the key, since at() throws for a missing one.
    EXPECT_FALSE(kinds.contains(unknown));
    EXPECT_FALSE(kinds.contains(foreign));
}

TEST_F(Events, SuggestedEventsOnlyForDocumentsNotYetLinked)
{
    EXPECT_EQ(add_suggested_events(db, case_id, {}), 0);
    const auto linked = document(case_id, QStringLiteral("уже.pdf"));
    save_event(db, case_id, {}, { linked });
    // Five suggestions give two events. The first doc_b gets one, the second finds it linked by
    // then, the next was linked beforehand, 777 is no document, and doc_a gets the other. The
    // check for a link has to see the events added earlier in the same call.
    const int n = add_suggested_events(db, case_id,
        { { doc_b, QStringLiteral("2024-02-02") }, { doc_b, std::nullopt }, { linked, std::nullopt }, { 777, {} },
            { doc_a, std::nullopt } });
    EXPECT_EQ(n, 2);
    const auto rows = list_events(db, case_id);
    // Two new events and the one saved by hand above.
    ASSERT_EQ(rows.size(), 3u);
    // The only dated event comes first, although the one saved by hand is older.
    EXPECT_EQ(rows[0].date, "2024-02-02");
    EXPECT_EQ(rows[0].doc_kind, "decision");
    EXPECT_EQ(rows[0].comment, std::nullopt);
    EXPECT_THAT(rows[0].documents, ElementsAre("b/решение.pdf"));

    // A form's placeholder is no date of the case: the event stands undated.
    const auto placeholder = document(case_id, QStringLiteral("в/решение.pdf"));
    EXPECT_EQ(add_suggested_events(db, case_id, { { placeholder, QStringLiteral("9999-12-31") } }), 1);
    // The call returns a count and not ids, so the new event is found through its document.
    const auto row = db.query_one(
        "SELECT date, doc_kind FROM event WHERE id=(SELECT event_id FROM document WHERE id=?)", { placeholder });
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->is_null("date"));
    EXPECT_EQ(row->to_text("doc_kind"), "decision");
}

TEST_F(Events, WatchedFoldersOfListedUnarchivedCasesWithAFolder)
{
    // This case meets all the conditions. Each of the four below misses exactly one: archived, not
    // in the list, no folder, not watched.
    const auto watched
        = raw_case(QStringLiteral("w"), { { "watch_folder", 1 }, { "folder_path", QStringLiteral("/д/1") } });
    raw_case(
        QStringLiteral("a"), { { "watch_folder", 1 }, { "folder_path", QStringLiteral("/д/2") }, { "archived", 1 } });
    raw_case(
        QStringLiteral("h"), { { "watch_folder", 1 }, { "folder_path", QStringLiteral("/д/3") }, { "in_list", 0 } });
    raw_case(QStringLiteral("n"), { { "watch_folder", 1 } });
    raw_case(QStringLiteral("o"), { { "folder_path", QStringLiteral("/д/5") } });
    const auto folders = watched_folders(db);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders.at(watched), "/д/1");
}

// --- parties ---

using Parties = vt::RegisterDb;

// Keeps the order of the rows, so the matchers below check sorting as well as content.
std::vector<QString> names(const std::vector<storage::DbRow>& rows)
{
    std::vector<QString> out;
    for (const auto& r : rows)
        out.push_back(r.to_text("name"));
    return out;
}

TEST_F(Parties, SearchIsCaseInsensitiveInCyrillicAndFindsInnDigits)
{
    party(QStringLiteral("иванова анна"));
    party(QStringLiteral("Иванов Иван"), QStringLiteral("ФЛ"), QStringLiteral("7701234567"));
    party(QStringLiteral("ООО «ЁЛКА»"), QStringLiteral("ЮЛ"), QStringLiteral("500100732259"));
    party(QStringLiteral("alpha"));
    party(QStringLiteral("Beta"));
    const auto client = party(QStringLiteral("Петров"));
    // The mark is set straight in the table, and on one party only, so the clients_only checks
    // have a single right answer.
    db.run("UPDATE party SET is_client=1 WHERE id=?", { client });

    // Upper-case Cyrillic before lower-case; Latin without regard to case.
    EXPECT_THAT(
        names(list_parties(db)), ElementsAre("alpha", "Beta", "Иванов Иван", "ООО «ЁЛКА»", "Петров", "иванова анна"));
    // The text is trimmed before matching. SQLite's built-in LIKE and NOCASE fold only ASCII
    // letters, so finding "иванова" by "ИВАНОВ" needs case folding that knows Cyrillic.
    EXPECT_THAT(names(list_parties(db, QStringLiteral("  ИВАНОВ "))), ElementsAre("Иванов Иван", "иванова анна"));
    EXPECT_THAT(names(list_parties(db, QStringLiteral("ёлка"))), ElementsAre("ООО «ЁЛКА»"));
    // The digits 0123 stand in the middle of 7701234567, so the number is matched by any part and
    // not only from its start.
    EXPECT_THAT(names(list_parties(db, QStringLiteral("0123"))), ElementsAre("Иванов Иван"));
    // A search of blanks counts as no search and returns all six parties.
    EXPECT_THAT(names(list_parties(db, QStringLiteral("   "))).size(), 6u);
    EXPECT_THAT(names(list_parties(db, {}, { .clients_only = true })), ElementsAre("Петров"));
    // The text matches two parties, but neither is a client: the two filters are combined, not
    // alternatives.
    EXPECT_THAT(names(list_parties(db, QStringLiteral("иван"), { .clients_only = true })), IsEmpty());
}

TEST_F(Parties, SaveChecksNameKindAndInnInThisOrder)
{
    const auto data = [](const char* kind, const char* name, const char* inn) {
        storage::DbRow d;
        d.set("kind", QString::fromUtf8(kind));
        d.set("name", QString::fromUtf8(name));
        d.set("inn", QString::fromUtf8(inn));
        return d;
    };
    const QString inn_msg = QStringLiteral("ИНН должен содержать 10 или 12 цифр.");
    // The first entry has both a blank name and an unknown kind, and its message shows that the
    // name is checked first. The second shows that the kind is compared without trimming. The rest
    // have 8 or 11 digits, a hyphen, a Cyrillic letter, and ten full-width digits, which Unicode
    // also classes as digits, so the check must accept only ASCII 0 to 9.
    const struct {
        storage::DbRow d;
        QString result;
    } cases[] = {
        { data("XX", "  ", ""), "Укажите наименование или ФИО." },
        { data(" ФЛ", "Иванов", ""), "Выберите вид участника: ФЛ, ИП или ЮЛ." },
        { data("ФЛ", "Иванов", "12345678"), inn_msg },
        { data("ФЛ", "Иванов", "12345678901"), inn_msg },
        { data("ФЛ", "Иванов", "77012-34567"), inn_msg },
        { data("ИП", "Иванов", "77012345б7"), inn_msg },
        { data("ФЛ", "Иванов", "７７０１２３４５６７"), inn_msg },
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal([&] { save_party(db, c.d); }), c.result);
    // A refused save must not leave a row behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM party"), 0);

    // Name and number are trimmed before they are checked and stored, so the number passes as ten
    // digits despite the spaces around it.
    storage::DbRow d = data("ЮЛ", "  ООО «Ромашка» ", " 7701234567 ");
    // A blank optional field is stored as NULL, the same as one that was never set.
    d.set("address", QStringLiteral("   "));
    const auto id = save_party(db, d);
    const auto row = get_party(db, id);
    EXPECT_EQ(row->to_text("name"), "ООО «Ромашка»");
    EXPECT_EQ(row->to_text("inn"), "7701234567");
    EXPECT_TRUE(row->is_null("address"));
    EXPECT_TRUE(row->is_null("email")) << "absent";
    EXPECT_EQ(row->to_int("is_client"), 0);

    db.run("UPDATE party SET is_client=1 WHERE id=?", { id });
    d.set("name", QStringLiteral("АО «Ромашка»"));
    // The data carries no is_client, and the update must not reset it to the 0 that a new party
    // gets.
    EXPECT_EQ(save_party(db, d, id), id);
    EXPECT_EQ(get_party(db, id)->to_text("name"), "АО «Ромашка»");
    EXPECT_EQ(get_party(db, id)->to_int("is_client"), 1) << "updating keeps the client mark";
    // An unknown id is returned as it is and no party is inserted, so the count below stays at
    // one.
    EXPECT_EQ(save_party(db, d, 999), 999);
    EXPECT_EQ(count("SELECT COUNT(*) FROM party"), 1);
}

TEST_F(Parties, DeleteRefusesParticipantsAndClearsOtherReferencesInOneTransaction)
{
    const auto p = party(QStringLiteral("Участник"));
    const auto other = party(QStringLiteral("Другой"));
    const auto in_case = raw_case(QStringLiteral("Дело"));
    // Only this party is a participant in a case, the one reference that blocks a deletion. The
    // other party is referenced in different ways, which are cleared for the caller.
    join(in_case, p, QStringLiteral("Истец"));
    EXPECT_EQ(refusal([&] { delete_party(db, p); }), "Участник указан в делах. Сначала удалите его из карточек дел.");
    EXPECT_TRUE(get_party(db, p));

    const auto represented = raw_case(QStringLiteral("Представляю"), { { "represent_party_id", other } });
    const auto client_of = raw_case(QStringLiteral("Клиент"), { { "client_party_id", other } });
    db.run("UPDATE party SET is_client=1 WHERE id=?", { other });
    db.run("INSERT INTO client_info(party_id) VALUES(?)", { other });

    // A refused delete of the row itself must leave the cases' references.
    db.conn().executescript("CREATE TRIGGER keep_party BEFORE DELETE ON party BEGIN SELECT RAISE(ABORT, 'no'); END;");
    // If the references were cleared outside the transaction of the delete, both cases would lose
    // their party here while the party itself remained.
    EXPECT_THROW(delete_party(db, other), storage::DbError);
    EXPECT_EQ(get_case(db, represented)->to_int("represent_party_id"), other);
    EXPECT_EQ(get_case(db, client_of)->to_int("client_party_id"), other);

    // With the trigger gone the same call goes through, and the party's client_info row goes with
    // it.
    db.conn().executescript("DROP TRIGGER keep_party;");
    delete_party(db, other);
    EXPECT_FALSE(get_party(db, other));
    EXPECT_TRUE(get_case(db, represented)->is_null("represent_party_id"));
    EXPECT_TRUE(get_case(db, client_of)->is_null("client_party_id"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM client_info"), 0);
}

// --- profile ---

using Profile = vt::RegisterDb;

TEST_F(Profile, FirstSaveInsertsLaterSavesUpdateTheSameRowWithEveryField)
{
    // With no profile row yet the answer is false, not an error.
    EXPECT_FALSE(is_advocate(db));
    storage::DbRow d;
    d.set("last_name", QStringLiteral("Иванов"));
    d.set("is_advocate", true);
    d.set("bar_registry_no", QStringLiteral("77/123"));
    d.set("middle_name", QString(""));
    // A key that is no field of the profile is skipped and doesn't make the save fail.
    d.set("unknown", QStringLiteral("ignored"));
    const auto id = save_profile(db, d);
    auto p = get_profile(db);
    EXPECT_EQ(p->to_int("id"), id);
    EXPECT_EQ(p->to_text("middle_name"), "") << "values are stored as given";
    EXPECT_TRUE(is_advocate(db));

    // The second save leaves out last_name and is_advocate. They end up as NULL and 0 instead of
    // keeping their values, so a caller must pass the whole profile each time.
    storage::DbRow again;
    again.set("first_name", QStringLiteral("Иван"));
    again.set("bar_registry_no", QStringLiteral("77/123"));
    EXPECT_EQ(save_profile(db, again), id);
    p = get_profile(db);
    EXPECT_TRUE(p->is_null("last_name")) << "an update writes every field";
    EXPECT_EQ(p->to_int("is_advocate"), 0);
    EXPECT_EQ(p->to_text("bar_registry_no"), "77/123");
    EXPECT_FALSE(is_advocate(db));
    EXPECT_EQ(count("SELECT COUNT(*) FROM profile"), 1);
}

// Finding no row and then inserting one has to be a single atomic step. Otherwise two threads
// could both see an empty table and each insert a profile.
TEST_F(Profile, SavesFromTwoThreadsNeverMakeASecondRow)
{
    storage::DbRow d;
    d.set("last_name", QStringLiteral("Иванов"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // An exception that leaves a thread function ends the whole process, so the saves must
            // also wait for each other without throwing.
            for (int i = 0; i < 10; ++i)
                save_profile(db, d);
        });
    // The threads use db and d by reference, and the count means something only once all forty
    // saves are done.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(count("SELECT COUNT(*) FROM profile"), 1);
}

// --- lookups ---

using Lookups = vt::RegisterDb;

TEST_F(Lookups, GenerationsAndHistoryNewestFirst)
{
    const auto c = raw_case(QStringLiteral("Договор поставки"));
    const auto c2 = raw_case(QStringLiteral("Другое"));
    const auto g1 = db.insert("INSERT INTO generation(case_id, task_type, docx_path, status) VALUES(?,?,?,?)",
        { c, "generate_procedural", "/a.docx", "done" });
    db.insert("INSERT INTO generation(case_id, task_type) VALUES(?,?)", { c, "generate_motion" });
    db.insert("INSERT INTO generation(case_id, task_type) VALUES(?,?)", { c2, "generate_procedural" });
    const auto g4 = db.insert("INSERT INTO generation(case_id, task_type) VALUES(?,?)", { c, "generate_procedural" });
    // Without a task type the list holds only generate_procedural, so the motion is left out, as
    // is the generation of the other case.
    const auto gens = list_generations(db, c);
    ASSERT_EQ(gens.size(), 2u);
    EXPECT_EQ(gens[0].to_int("id"), g4);
    EXPECT_EQ(gens[1].to_text("docx_path"), "/a.docx");
    EXPECT_EQ(list_generations(db, c, "generate_motion").size(), 1u);

    const auto h1
        = db.insert("INSERT INTO request_history(module, title, generation_id) VALUES('create', 't', ?)", { g1 });
    const auto h2 = db.insert("INSERT INTO request_history(module, title) VALUES('create', 'u')");
    db.insert("INSERT INTO request_history(module, title) VALUES('other', 'v')");
    const auto docs = list_doc_history(db, "create");
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0].to_int("id"), h2);
    // A history entry without a generation is still listed, with the generation's columns NULL. An
    // inner join would drop it.
    EXPECT_TRUE(docs[0].is_null("docx_path"));
    EXPECT_EQ(docs[1].to_text("status"), "done");
    // Both the set of columns and their order are fixed here, so adding or moving one in the query
    // breaks this check.
    EXPECT_EQ(docs[1].names(),
        (std::vector<QString> { "id", "title", "created_at", "generation_id", "docx_path", "status" }));
    const auto hist = list_history(db, "create");
    EXPECT_EQ(hist[1].to_int("id"), h1);
    // The history row was inserted without a case; its case_id is reached through the generation
    // it points to.
    EXPECT_EQ(hist[1].to_int("case_id"), c);
    EXPECT_TRUE(hist[0].is_null("case_id"));
}

TEST_F(Lookups, TaskForCaseAndTaskTitle)
{
    const auto c = raw_case(QStringLiteral("Договор поставки"));
    // The payload is a template in which %1 is replaced by the case id, so with id 1 the second
    // task below holds 1.0.
    const auto task = [&](const char* kind, const char* payload) {
        return db.insert(
            "INSERT INTO task_queue(kind, payload_json) VALUES(?,?)", { kind, QString::fromUtf8(payload).arg(c) });
    };
    task("folder_analysis", R"({"case_id": %1})");
    // JSON may write a whole number as a fraction, and 1.0 must match the case id 1.
    const auto newer = task("folder_analysis", R"({"case_id": %1.0})");
    // The three tasks from here on are newer than the expected one, so matching any of them would
    // change the result. They differ by another kind, unreadable JSON, and an id given as a
    // string, which doesn't count as a number.
    task("contract_review", R"({"case_id": %1})");
    task("folder_analysis", "{broken %1");
    task("folder_analysis", R"({"case_id": "%1"})");
    EXPECT_EQ(task_for_case(db, c), newer);
    EXPECT_EQ(task_for_case(db, c + 1), std::nullopt);

    EXPECT_EQ(task_title(db, { { "case_id", c } }), "Договор поставки");
    // The general title is used when the payload names no case, when the id is 0, and when no such
    // case exists.
    EXPECT_EQ(task_title(db, util::Json::object()), "Анализ папки дела");
    EXPECT_EQ(task_title(db, { { "case_id", 0 } }), "Анализ папки дела");
    EXPECT_EQ(task_title(db, { { "case_id", 999 } }), "Анализ папки дела");
}

} // namespace
