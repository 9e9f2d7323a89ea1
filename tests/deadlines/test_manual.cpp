// User deadlines, marks and collection over a real encrypted database.
#include "deadlines/manual.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <set>

using namespace verdolina;
using namespace verdolina::deadlines;

namespace {

// Dereferences without a check, so only valid ISO literals belong here.
QDate D(const char* iso)
{
    return *parse_date(QString::fromLatin1(iso));
}

// Runs the call and returns the text of its ValueError. Any other exception passes through and
// fails the test, and a call that goes through yields a marker that matches no real message.
QString refusal(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ValueError& e) {
        return e.message();
    }
    return QStringLiteral("(accepted)");
}

// The members depend on their order: the directory must exist before the database is opened in it,
// and db is a reference bound to *db_ptr. Destruction runs the other way, so the database closes
// before the directory object goes.
struct Marks : ::testing::Test {
    Marks()
        : db_ptr(storage::open_database(dir / "data.db", QByteArray(32, 'k')))
        , db(*db_ptr)
        , cal(ProdCalendar::load())
    {
    }
    // The defaults make a case that collect shows without filters: in the list and not archived. A
    // null procedure is stored as SQL NULL.
    std::int64_t add_case(const QString& title, const char* procedure = nullptr, int in_list = 1, int archived = 0)
    {
        return db.insert("INSERT INTO cases(title, procedure, in_list, archived) VALUES(?,?,?,?)",
            { title, procedure ? storage::DbValue(procedure) : storage::DbValue(), in_list, archived });
    }
    // Inserts the row directly, so a test can store a date or a missing kind as it likes, without
    // any check.
    std::int64_t add_event(std::int64_t case_id, const char* kind, const char* date)
    {
        return db.insert("INSERT INTO event(case_id, date, doc_kind) VALUES(?,?,?)",
            { case_id, date, kind ? storage::DbValue(kind) : storage::DbValue() });
    }
    std::vector<std::string> keys(const std::vector<Deadline>& list)
    {
        std::vector<std::string> out;
        for (const Deadline& d : list)
            out.push_back(d.key.toStdString());
        return out;
    }
    // Reads the first column of the first row, so the query has to return one, as COUNT(*) does.
    std::int64_t count(const char* sql)
    {
        return db.query(sql).at(0).begin()->second.to_int();
    }

    verdolina::testing::TempDir dir;
    std::unique_ptr<storage::Database> db_ptr;
    storage::Database& db;
    ProdCalendar cal;
};

} // namespace

TEST_F(Marks, AddManualChecksInOrderAndStoresTrimmedValues)
{
    const auto c = add_case(QStringLiteral("Поставка"));
    // Each row is paired by index with a text in messages below, so the two tables must be changed
    // together. The unknown kind is refused although its title and date are good, and a claim is
    // asked for its start date before its days.
    const std::pair<const char*, ManualInput> refused[] = {
        { "other", { QStringLiteral("x"), QStringLiteral("2025-01-01") } },
        { "custom", { QStringLiteral("   "), QStringLiteral("2025-01-01") } },
        { "custom", { QStringLiteral("Срок"), QStringLiteral("01.01.2025") } },
        { "custom", { QStringLiteral("Срок"), std::nullopt } },
        { "limitation", {} },
        { "claim", {} },
        { "claim", { {}, {}, QStringLiteral("2025-01-10"), std::nullopt } },
        { "claim", { {}, {}, QStringLiteral("2025-01-10"), -5 } },
    };
    const QString messages[] = { QStringLiteral("Неизвестный вид срока."), QStringLiteral("Укажите название и дату срока."),
        QStringLiteral("Укажите название и дату срока."), QStringLiteral("Укажите название и дату срока."),
        QStringLiteral("Укажите дату начала течения срока."), QStringLiteral("Укажите дату начала течения срока."),
        QStringLiteral("Укажите срок ответа на претензию в днях."),
        QStringLiteral("Укажите срок ответа на претензию в днях.") };
    for (std::size_t i = 0; i < std::size(refused); ++i)
        EXPECT_EQ(refusal([&] { add_manual(db, c, QString::fromLatin1(refused[i].first), refused[i].second); }),
            messages[i])
            << i;
    // All the checks run before the insert, so eight refusals leave no row behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM deadline"), 0);

    const auto id = add_manual(db, c, QStringLiteral("custom"),
        { QStringLiteral("  Отзыв  "), QStringLiteral("2025-03-16"), std::nullopt, std::nullopt, QStringLiteral("  ") });
    const auto row = db.query_one("SELECT * FROM deadline WHERE id=?", { id });
    EXPECT_EQ(row->to_text("title"), QStringLiteral("Отзыв"));
    EXPECT_TRUE(row->is_null("note"));
    // The parameters are written for a custom deadline too, with nulls for the fields it does not
    // use.
    EXPECT_EQ(row->to_text("params_json"), QStringLiteral("{\"start\": null, \"days\": null}"));
    const auto all = collect(db, cal, { .case_id = c });
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].due, D("2025-03-16")); // a Sunday, not moved
    EXPECT_FALSE(all[0].check);
    EXPECT_EQ(all[0].manual_id, id);
}

TEST_F(Marks, StoredClaimAndLimitationRows)
{
    const auto c = add_case(QStringLiteral("Поставка"));
    const auto claim = add_manual(db, c, QStringLiteral("claim"),
        { QStringLiteral("Ответ ООО"), std::nullopt, QStringLiteral("2025-01-10"), 30, QStringLiteral("звонить") });
    const auto lim = add_manual(db, c, QStringLiteral("limitation"),
        { {}, std::nullopt, QStringLiteral("2024-02-29"), std::nullopt, QStringLiteral("своё") });
    // The claim row has its own 30 days, so the general claim_days of 90 does not apply to it.
    const auto list = collect(db, cal, { .case_id = c, .claim_days = 90 });
    ASSERT_EQ(list.size(), 3u);
    const QString m = QStringLiteral("m") + QString::number(claim);
    // One claim row yields two deadlines, the reply and the court day, told apart by the ":court"
    // suffix. Marks are stored under these keys, so their form must stay stable.
    EXPECT_EQ(keys(list), (std::vector<std::string> { m.toStdString(), (m + ":court").toStdString(),
                              ("m" + std::to_string(lim)) }));
    // 10 January plus 30 days is 9 February 2025, a Sunday, so the due day moves to Monday the
    // 10th. The court day is the day after the moved date, which is why it does not count as moved
    // itself.
    EXPECT_EQ(list[0].due, D("2025-02-10"));
    EXPECT_EQ(list[0].title, QStringLiteral("Ответ ООО"));
    EXPECT_EQ(list[0].note, QStringLiteral("звонить"));
    EXPECT_EQ(list[1].due, D("2025-02-11"));
    EXPECT_EQ(list[1].title, CLAIM_COURT_TITLE);
    EXPECT_EQ(list[1].manual_id, claim);
    EXPECT_FALSE(list[1].moved());
    // Three years from 29 February 2024 lead to a year without that day, so it becomes 28 February
    // 2027. That is a Sunday, and raw_due keeps it while due moves to Monday.
    EXPECT_EQ(list[2].raw_due, D("2027-02-28"));
    EXPECT_EQ(list[2].due, D("2027-03-01"));
    // The user's note is appended to the generated text and does not replace it.
    EXPECT_EQ(list[2].note, QStringLiteral("от 29.02.2024 (дата указана пользователем); своё"));
    EXPECT_TRUE(list[2].check);

    // Days missing, zero or past any date; parameters that are not JSON.
    db.run("UPDATE deadline SET params_json='{\"start\": \"2025-01-10\", \"days\": 0}' WHERE id=?", { claim });
    // Zero days are not used as a term. The default of collect steps in, and here it leads to the
    // same 10 February.
    EXPECT_EQ(collect(db, cal, { .case_id = c })[0].due, D("2025-02-10"));
    db.run("UPDATE deadline SET params_json='{\"start\": \"2025-01-10\", \"days\": 1e300}' WHERE id=?", { claim });
    // A number far too large for any date drops both deadlines of the claim, and only the
    // limitation remains.
    EXPECT_EQ(collect(db, cal, { .case_id = c }).size(), 1u);
    // There is no WHERE, so both rows lose their parameters. Their start date is kept there, and
    // without it neither gives a deadline.
    db.run("UPDATE deadline SET params_json='not json'");
    // A custom deadline is read from the due_date column, so broken parameters do not matter to
    // it. The insert also leaves out the title, which add_manual would refuse, and collect fills
    // in a general one.
    db.insert("INSERT INTO deadline(case_id, kind, due_date, params_json) VALUES(?, 'custom', '2025-05-05', 'x')", { c });
    const auto rest = collect(db, cal, { .case_id = c });
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].title, QStringLiteral("Срок"));
}

TEST_F(Marks, DatesAtTheEndOfTheCalendarAreKeptButGiveNoDeadline)
{
    // Each of these used to hang every screen that collects deadlines.
    EXPECT_FALSE(limitation_deadline(D("9997-06-01"), 1, cal));
    EXPECT_FALSE(claim_deadline(D("9999-12-20"), 30, 1, cal));
    const auto c = add_case(QStringLiteral("Поставка"), "ГПК");
    add_event(c, "decision", "9999-12-15");
    add_event(c, "claim", "9999-12-31");
    // Dates far in the past give no deadline either, here for an event and below for a claim from
    // 1850.
    add_event(c, "verdict", "1812-09-07");
    add_manual(db, c, QStringLiteral("limitation"), { {}, std::nullopt, QStringLiteral("9997-06-01") });
    add_manual(db, c, QStringLiteral("claim"), { {}, std::nullopt, QStringLiteral("9999-12-20"), 30 });
    add_manual(db, c, QStringLiteral("claim"), { {}, std::nullopt, QStringLiteral("1850-01-10"), 30 });
    // A good row after all the bad ones shows that they are skipped one by one and do not end the
    // collection. The verdict gives its two deadlines although the case is marked ГПК, so they
    // follow from the event's kind.
    const auto ok = add_event(c, "verdict", "2025-03-01");
    const auto all = collect(db, cal);
    EXPECT_EQ(keys(all),
        (std::vector<std::string> {
            "ev" + std::to_string(ok) + ":upk_appeal", "ev" + std::to_string(ok) + ":upk_force" }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM event"), 4) << "the events themselves stay";
}

TEST_F(Marks, TheCourtDayAfterAUserClaimCitesTheArbitrationCodeOnlyUnderIt)
{
    for (const char* proc : { "АПК", "ГПК" }) {
        const auto c = add_case(QStringLiteral("Поставка"), proc);
        add_manual(db, c, QStringLiteral("claim"), { {}, std::nullopt, QStringLiteral("2025-01-10"), 30 });
        const auto list = collect(db, cal, { .case_id = c });
        ASSERT_EQ(list.size(), 2u);
        EXPECT_TRUE(list[1].opens_right);
        // The comparison works both ways: the citation must be there under АПК and must be missing
        // under ГПК.
        EXPECT_EQ(list[1].basis.contains(QStringLiteral("ч. 5 ст. 4 АПК РФ")), QString::fromUtf8(proc) == "АПК")
            << proc;
    }
}

TEST_F(Marks, CollectFiltersCasesAndOrdersTies)
{
    const auto a = add_case(QStringLiteral("А"));
    const auto b = add_case(QStringLiteral("Б"), "АПК");
    const auto archived = add_case(QStringLiteral("Архив"), nullptr, 1, 1);
    const auto hidden = add_case(QStringLiteral("Скрыто"), nullptr, 0, 0);
    // Case b gets its event first, so insertion order cannot be what puts case a in front.
    add_event(b, "verdict", "2025-03-12");
    add_event(a, "verdict", "2025-03-12");
    // An event without a kind gives no deadline and must not disturb the counts below.
    add_event(a, nullptr, "2025-03-12");
    add_event(archived, "verdict", "2025-03-12");
    add_event(hidden, "verdict", "2025-03-12");
    // 27 March is 15 days after the verdict of 12 March, which makes this row tie with the appeal
    // deadline.
    add_manual(db, a, QStringLiteral("custom"), { QStringLiteral("Апелляционная жалоба на приговор"),
                                                   QStringLiteral("2025-03-27") });
    const auto listed = collect(db, cal);
    // Two deadlines for each of the two visible verdicts, plus the user's own.
    ASSERT_EQ(listed.size(), 5u);
    // Same day: case a before case b; in case a the event's deadline before the user's.
    EXPECT_EQ(listed[0].case_id, a);
    EXPECT_TRUE(listed[0].event_id.has_value());
    EXPECT_EQ(listed[1].case_id, a);
    EXPECT_TRUE(listed[1].manual_id.has_value());
    EXPECT_EQ(listed[2].case_id, b);
    // The archived and the hidden case add two each: 5 + 4 = 9.
    EXPECT_EQ(collect(db, cal, { .listed_only = false }).size(), 9u);
    // Asking for a case by its id overrides the listing filter, so an archived case still shows
    // its deadlines.
    EXPECT_EQ(collect(db, cal, { .case_id = archived }).size(), 2u);
    EXPECT_TRUE(collect(db, cal, { .case_id = 999 }).empty());
    // A set of cases, listed or not, gives exactly their share of the whole.
    const auto some = collect(db, cal, { .listed_only = false, .case_ids = std::vector<std::int64_t> { a, hidden } });
    std::vector<std::string> expected;
    std::set<std::int64_t> seen;
    // The comma keeps both actions under the if, so seen holds just the cases that gave a
    // deadline.
    for (const auto& d : collect(db, cal, { .listed_only = false }))
        if (d.case_id == a || d.case_id == hidden)
            expected.push_back(d.key.toStdString()), seen.insert(d.case_id);
    EXPECT_EQ(keys(some), expected);
    // Makes sure both cases really contributed, as two empty lists would also compare equal.
    EXPECT_EQ(seen.size(), 2u);
    // An empty set means no cases. Treating it as "no filter" would return everything.
    EXPECT_TRUE(collect(db, cal, { .case_ids = std::vector<std::int64_t> {} }).empty());
}

TEST_F(Marks, DecisionCopyIsCriminalOnlyInACaseWithAVerdict)
{
    const auto crim = add_case(QStringLiteral("Уголовное"));
    const auto civil = add_case(QStringLiteral("Гражданское"));
    add_event(crim, "verdict", "2025-03-12");
    add_event(crim, "decision_copy", "2025-03-20");
    add_event(civil, "decision_copy", "2025-03-20");
    const auto list = collect(db, cal);
    // Without a verdict in the same case the copy of a decision gives nothing.
    EXPECT_EQ(keys(collect(db, cal, { .case_id = civil })), std::vector<std::string> {});
    // Two deadlines come from the verdict and one from the copy in the criminal case.
    EXPECT_EQ(list.size(), 3u);
}

TEST_F(Marks, DoneAndNotifiedMarks)
{
    const auto c = add_case(QStringLiteral("А"));
    const auto ev = add_event(c, "verdict", "2025-03-12");
    const QString key = QStringLiteral("ev") + QString::number(ev) + QStringLiteral(":upk_appeal");
    mark_notified(db, key, { 7 });
    // New steps are merged with the stored ones: {7} and {3, 7} become [3, 7], sorted and without
    // a repeat.
    mark_notified(db, key, { 3, 7 });
    EXPECT_EQ(db.query_one("SELECT notified, done FROM deadline_mark WHERE key=?", { key })->to_text("notified"),
        QStringLiteral("[3, 7]"));
    // The row already exists, so set_done has to change it without wiping the steps already sent.
    // Otherwise the user would be notified again.
    set_done(db, key, true);
    auto list = collect(db, cal);
    EXPECT_TRUE(list[0].done);
    EXPECT_FALSE(list[1].done);
    EXPECT_EQ(sent_map(db).at(key), (QSet<int> { 3, 7 }));
    set_done(db, key, false);
    EXPECT_FALSE(collect(db, cal)[0].done);
    EXPECT_EQ(sent_map(db).at(key), (QSet<int> { 3, 7 }));

    // The bad text serves as the key as well, so each row can be looked up below. An array with
    // one wrong element reads as empty as a whole; its 1 is not kept.
    for (const char* bad : { "not json", "[1, \"x\"]", "{\"a\": 1}" })
        db.run("INSERT INTO deadline_mark(key, notified) VALUES(?, ?)", { QString::fromLatin1(bad), bad });
    // A mark that was only set done has no steps, yet it still appears in the map with an empty
    // set.
    db.run("INSERT INTO deadline_mark(key, done) VALUES('task5', 1)");
    const auto sent = sent_map(db);
    EXPECT_TRUE(sent.at(QStringLiteral("not json")).isEmpty());
    EXPECT_TRUE(sent.at(QStringLiteral("[1, \"x\"]")).isEmpty());
    EXPECT_TRUE(sent.at(QStringLiteral("task5")).isEmpty());
    // An unreadable list is replaced by the new steps and does not block the update.
    mark_notified(db, QStringLiteral("not json"), { 1 });
    EXPECT_EQ(sent_map(db).at(QStringLiteral("not json")), QSet<int> { 1 });
}

TEST_F(Marks, DeleteManualTakesBothKeysAndNothingElse)
{
    const auto c = add_case(QStringLiteral("А"));
    // A claim is used because it has two keys, and both must go with the row. The task mark
    // belongs to something else and is the one left at the end.
    const auto id = add_manual(db, c, QStringLiteral("claim"), { {}, {}, QStringLiteral("2025-01-10"), 10 });
    const QString m = QStringLiteral("m") + QString::number(id);
    set_done(db, m, true);
    mark_notified(db, m + QStringLiteral(":court"), { 0 });
    set_done(db, QStringLiteral("task1"), true);
    delete_manual(db, id);
    // Deleting an id that does not exist is allowed and changes nothing.
    delete_manual(db, 12345);
    EXPECT_EQ(count("SELECT COUNT(*) FROM deadline"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM deadline_mark"), 1);
}

TEST_F(Marks, ANewRowOnADeletedOnesIdInheritsNoMarks)
{
    const auto c = add_case(QStringLiteral("А"));
    const auto ev = add_event(c, "verdict", "2025-03-12");
    const QString key = QStringLiteral("ev") + QString::number(ev) + QStringLiteral(":upk_appeal");
    set_done(db, key, true);
    mark_notified(db, key, { 3 });
    // The event and its marks go in one transaction. If the marks outlived the row, the next event
    // to receive its id would appear done and already notified.
    db.transaction([&](storage::DbConnection& conn) {
        conn.execute("DELETE FROM event WHERE id=?", { ev });
        delete_event_marks(conn, ev);
    });
    const auto again = add_event(c, "verdict", "2025-03-12");
    // The test proves something only if the id really is reused, so it stops here otherwise.
    ASSERT_EQ(again, ev); // the database hands the id out again
    EXPECT_FALSE(collect(db, cal)[0].done);
    EXPECT_FALSE(sent_map(db).count(key));

    // Marks left behind by rows removed elsewhere go at the next sweep;
    // a mark whose row still exists stays.
    set_done(db, key, true);
    const auto id = add_manual(db, c, QStringLiteral("custom"), { QStringLiteral("Т"), QStringLiteral("2025-05-05") });
    const QString m = QStringLiteral("m") + QString::number(id);
    set_done(db, m, true);
    set_done(db, m + QStringLiteral(":court"), true);
    set_done(db, QStringLiteral("task77"), true);
    set_done(db, QStringLiteral("ev99:appeal"), true);
    set_done(db, QStringLiteral("other"), true);
    // Plain SQL instead of delete_manual, so both marks of the row are left without an owner.
    db.run("DELETE FROM deadline WHERE id=?", { id });
    // Removed are m, m:court, task77 and ev99:appeal, whose rows do not exist. The key "other"
    // names no kind of row, so the sweep leaves it alone.
    EXPECT_EQ(sweep_marks(db), 4);
    std::vector<QString> left;
    for (const auto& [k, steps] : sent_map(db))
        left.push_back(k);
    EXPECT_EQ(left, (std::vector<QString> { key, QStringLiteral("other") }));
}
