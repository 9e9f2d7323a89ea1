// Procedural generation without screens: the document types and their
// checks, the preview items of a fixture case, and the generation runner
// against the fake service (progress, leak, unreadable answers, network and
// quota waits, a restart between steps, a cancel during the stream).
#include "docx/document.h"
#include "support/qt_app.h"
#include "tasks/analysis_fixture.h"
#include "ui/app_context.h"
#include "ui/procedural/preview_items.h"
#include "ui/procedural/proc_checks.h"
#include "ui/procedural/proc_types.h"
#include "ui/procedural/procedural.h"
#include "util/iso_date.h"
#include "util/path.h"

#include <gtest/gtest.h>
#include <thread>

using namespace verdolina;
using namespace verdolina::procedural;
using tasks::TaskFields;
namespace TaskStatus = tasks::TaskStatus;
using storage::DbRow;
using util::Json;
using verdolina::testing::Chunk;
using verdolina::testing::Reply;

namespace {

// The optional is dereferenced unchecked, so iso must be a valid date written as yyyy-MM-dd.
QDate D(const char* iso)
{
    return *util::read_iso_date(QString::fromLatin1(iso));
}

// Comparing names instead of whole types keeps a failure readable, and comparing lists checks the
// order too.
QStringList names(const std::vector<ProcType>& types)
{
    QStringList out;
    for (const auto& t : types)
        out << t.name;
    return out;
}

// Rows of the type table by number, 1-based.
QStringList rows(std::initializer_list<int> numbers)
{
    QStringList out;
    // Numbers start at 1 and the table at 0, so rows({ 1, 3 }) gives the names at indexes 0 and 2.
    // Numbers must lie between 1 and the table's size, since the index is not checked.
    for (int n : numbers)
        out << PROC_TYPES()[static_cast<std::size_t>(n - 1)].name;
    return out;
}

} // namespace

// --- document types ---

TEST(ProcTypes, TypesForFilterBySideAndCode)
{
    // Each filter drops out by itself. A role that belongs to no side leaves the side open, as
    // "Третье лицо" shows. A missing code keeps the types of every code: for a defendant that is
    // rows 6, 7, 9 and 10 together, while АПК keeps 6 and 9, ГПК keeps 7 and 10, and УПК keeps
    // none of the four.
    const struct {
        std::optional<QString> role, code;
        QStringList expected;
    } cases[] = {
        { std::nullopt, std::nullopt, rows({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }) },
        { QStringLiteral("Третье лицо"), std::nullopt, rows({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }) },
        { QStringLiteral("Истец"), QStringLiteral("АПК"), rows({ 1, 3, 5, 8, 11 }) },
        { QStringLiteral("Заявитель"), QStringLiteral("АПК"), rows({ 1, 3, 5, 8, 11 }) },
        { QStringLiteral("Ответчик"), QStringLiteral("АПК"), rows({ 2, 4, 5, 6, 8, 9, 11 }) },
        { QStringLiteral("Ответчик"), QStringLiteral("ГПК"), rows({ 2, 4, 5, 7, 8, 10, 11 }) },
        { QStringLiteral("Заинтересованное лицо"), QStringLiteral("КАС"), rows({ 2, 4, 5, 7, 8, 10, 11 }) },
        { QStringLiteral("Ответчик"), QStringLiteral("УПК"), rows({ 2, 4, 5, 8, 11 }) },
        { QStringLiteral("Ответчик"), std::nullopt, rows({ 2, 4, 5, 6, 7, 8, 9, 10, 11 }) },
        { QStringLiteral("истец"), QString(), rows({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }) }, // case-sensitive
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(types_for(c.role, c.code)), c.expected)
            << c.role.value_or("-").toStdString() << " " << c.code.value_or("-").toStdString();
    // The numbers in the cases above are positions, so a type inserted in the middle of the table
    // shifts all that follow it.
    EXPECT_EQ(PROC_TYPES().size(), 11u);
}

TEST(ProcTypes, DisplayAndLookup)
{
    // Index 6 is row 7 in the numbering of rows().
    const ProcType& objections = PROC_TYPES()[6];
    // The codes in brackets tell similar types apart while the case's code is unknown. A null
    // string counts as unknown, and once a code is given the suffix goes.
    EXPECT_EQ(objections.display(std::nullopt), "Возражения на апелляционную жалобу (ГПК / КАС)");
    EXPECT_EQ(objections.display(QString()), "Возражения на апелляционную жалобу (ГПК / КАС)");
    EXPECT_EQ(objections.display(QStringLiteral("ГПК")), "Возражения на апелляционную жалобу");
    EXPECT_EQ(PROC_TYPES()[5].display(std::nullopt), "Отзыв на апелляционную жалобу (АПК)");
    // A type that is not bound to a code has no suffix even when the code is unknown.
    EXPECT_EQ(PROC_TYPES()[4].display(std::nullopt), "Апелляционная жалоба");
    const ProcType& cass = proc_type(QStringLiteral("Кассационная жалоба"));
    EXPECT_EQ(cass.deadline, "cassation");
    EXPECT_TRUE(cass.complex);
    EXPECT_EQ(proc_type(RESTORE_MOTION), PROC_TYPES()[10]);
    // An unknown name throws and does not fall back to a default type, so callers must pass a name
    // from the table.
    EXPECT_THROW(proc_type(QStringLiteral("Жалоба")), std::out_of_range);
    EXPECT_EQ(side_of_role(QStringLiteral("Истец")), PLAINTIFF);
    EXPECT_EQ(side_of_role(QStringLiteral("Заинтересованное лицо")), DEFENDANT);
    // Roles match by exact spelling. A lower-case role has no side, which types_for() treats as no
    // filter.
    EXPECT_EQ(side_of_role(QStringLiteral("ответчик")), std::nullopt);
}

// --- dates and terms ---

TEST(ProcChecks, AddMonthsKeepsTheMonthEnd)
{
    // A day that the target month lacks is cut to its last day: 31 January plus 1 month is 29
    // February in 2024 and 28 February in 2023. Negative counts cross years the same way: 13
    // months back from January 2024 is December 2022. Zero months leaves the date alone.
    const struct {
        const char* from;
        int months;
        const char* to;
    } cases[] = {
        { "2024-01-31", 1, "2024-02-29" },
        { "2023-01-31", 1, "2023-02-28" },
        { "2023-11-30", 3, "2024-02-29" },
        { "2023-08-31", 6, "2024-02-29" },
        { "2023-10-15", 3, "2024-01-15" },
        { "2024-03-15", -3, "2023-12-15" },
        { "2024-01-31", -13, "2022-12-31" },
        { "2024-05-31", 0, "2024-05-31" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(util::add_months(D(c.from), c.months), D(c.to)) << c.from << " + " << c.months;
    // A result past the year 9999 comes back as an invalid date, not as an exception, so isValid()
    // is the test for it.
    EXPECT_FALSE(util::add_months(D("9999-12-01"), 1).isValid());
}

TEST(ProcChecks, ParseDateReadsTheFirstTenCharacters)
{
    EXPECT_EQ(_parse_date(std::nullopt), std::nullopt);
    EXPECT_EQ(_parse_date(QString()), std::nullopt);
    EXPECT_EQ(_parse_date(QStringLiteral("15.03.2024")), std::nullopt);
    // An impossible day gives no date; it is not rolled over into March.
    EXPECT_EQ(_parse_date(QStringLiteral("2024-02-30")), std::nullopt);
    // Everything after the tenth character is ignored, so a time and zone do not shift the day.
    EXPECT_EQ(_parse_date(QStringLiteral("2024-03-15T10:00:00Z")), D("2024-03-15"));
}

namespace {

// Builds the record the checks read: path, kind, own date and event date. Tests leave out fields
// to see which of them identifies the act and which one dates it.
CaseDoc doc(const char* path, const char* kind = "", std::optional<QString> date = std::nullopt,
    std::optional<QString> event_date = std::nullopt)
{
    return { QString::fromUtf8(path), QString::fromUtf8(kind), std::move(date), std::move(event_date) };
}

} // namespace

TEST(ProcChecks, DeadlineByActDateAndCode)
{
    const ProcType& appeal = proc_type(QStringLiteral("Апелляционная жалоба"));
    const ProcType& cass = proc_type(QStringLiteral("Кассационная жалоба"));
    // The kind is empty, so the word in the path alone marks this as a court decision.
    const std::vector<CaseDoc> decision = { doc("дело/решение.pdf", "", QStringLiteral("2024-01-15")) };
    // On the deadline day itself the term has not run out.
    auto d = check_deadline(decision, appeal, QStringLiteral("ГПК"), D("2024-02-15"));
    // The term here is one month: 15 January gives 15 February. A missing result must stop the
    // test before it is dereferenced.
    ASSERT_TRUE(d);
    EXPECT_EQ(d->deadline, D("2024-02-15"));
    EXPECT_FALSE(d->missed);
    // One day after the deadline is enough: the term counts as missed once today is later than the
    // deadline.
    EXPECT_TRUE(check_deadline(decision, appeal, QStringLiteral("ГПК"), D("2024-02-16"))->missed);

    // For cassation the code selects both the term and the article quoted for it. A code without
    // an entry of its own, or none at all, gets the three months of ГПК.
    const struct {
        std::optional<QString> code;
        int months;
        const char* basis;
    } codes[] = {
        { QStringLiteral("АПК"), 2, "ч. 1 ст. 276 АПК РФ" },
        { QStringLiteral("КАС"), 6, "ч. 2 ст. 318 КАС РФ" },
        { QStringLiteral("УПК"), 3, "ч. 1 ст. 376.1 ГПК РФ" },
        { std::nullopt, 3, "ч. 1 ст. 376.1 ГПК РФ" },
    };
    for (const auto& c : codes) {
        // Today lies within the shortest of these terms. A result comes back for a running term
        // too, not only for a missed one.
        const auto info = check_deadline(decision, cass, c.code, D("2024-01-20"));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->months, c.months);
        EXPECT_EQ(info->basis, QString::fromUtf8(c.basis));
    }
    // Three months from 15.01.2024 end on 15.04.2024, and today is 1 June, so the message speaks
    // of a missed term. The document's name is passed in by the caller.
    EXPECT_EQ(check_deadline(decision, cass, QStringLiteral("ГПК"), D("2024-06-01"))->message(cass.name),
        "Срок подачи документа «Кассационная жалоба», по-видимому, пропущен: судебный акт от 15.01.2024, срок 3 мес. "
        "(ч. 1 ст. 376.1 ГПК РФ) истёк 15.04.2024 (ориентировочно: срок считается со дня принятия акта в "
        "окончательной форме).");

    // The appeal instance's ruling decides over a later first-instance decision.
    const std::vector<CaseDoc> both = { doc("решение.pdf", "", QStringLiteral("2024-05-01")),
        doc("акт.pdf", "апелляционное определение", QStringLiteral("2024-03-01")) };
    // The path "акт.pdf" says nothing about the act, so the kind must identify it. The earlier
    // date wins because the type of act is ranked before the date.
    EXPECT_EQ(check_deadline(both, cass, QStringLiteral("ГПК"), D("2024-06-01"))->act_date, D("2024-03-01"));
    // The latest of several dates; an event date stands in for a missing one.
    const std::vector<CaseDoc> many = { doc("решение-1.pdf", "", QStringLiteral("2024-01-10")),
        doc("решение-2.pdf", "", QStringLiteral("не дата"), QStringLiteral("2024-03-01")),
        doc("решение-3.pdf", "", std::nullopt, std::nullopt) };
    // The second document's own date cannot be read, so its event's 1 March is used, and that is
    // later than 10 January. The third has no date at all and is passed over.
    EXPECT_EQ(check_deadline(many, appeal, QStringLiteral("ГПК"), D("2024-06-01"))->act_date, D("2024-03-01"));
    // Nothing dated, or no term: no result.
    EXPECT_FALSE(check_deadline({ doc("решение.pdf") }, appeal, QStringLiteral("ГПК"), D("2024-06-01")));
    // A type without a term of its own gives no result, however old the decision is.
    EXPECT_FALSE(
        check_deadline(decision, proc_type(QStringLiteral("Претензия")), QStringLiteral("ГПК"), D("2024-06-01")));
}

TEST(ProcChecks, MentionsMissedDeadline)
{
    // A warning counts when it speaks both of a term and of its having run out. Letter case and
    // the spelling with е or ё do not matter, and the two words may stand in different entries, as
    // in the fourth case. A null value is accepted and means no warnings.
    const struct {
        Json warnings;
        bool expected;
    } cases[] = {
        { nullptr, false },
        { Json::array(), false },
        { Json::array({ "Срок подачи ИСТЁК." }), true },
        { Json::array({ "Проверьте срок", "возможно, он пропущен" }), true },
        { Json::array({ "Документ пропущен" }), false },
        { Json::array({ "срок истек" }), true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(mentions_missed_deadline(c.warnings), c.expected) << c.warnings.dump();
}

TEST(ProcChecks, DefaultInstruction)
{
    const QString base = QStringLiteral(
        "Подготовь документ «Претензия» в интересах представляемой стороны. Представителя обозначай [ПРЕДСТАВИТЕЛЬ]. "
        "Учитывай всю историю дела; комментарии с приоритетом важнее прочих данных. Верни JSON по схеме "
        "generate_procedural.");
    EXPECT_EQ(instruction_for(QStringLiteral("Претензия")), base);
    // An empty extra instruction is the same as none, so no trailing space is added.
    EXPECT_EQ(instruction_for(QStringLiteral("Претензия"), QString()), base);
    // The user's extra text follows the standard instruction after one space and does not replace
    // it.
    EXPECT_EQ(instruction_for(QStringLiteral("Претензия"), QStringLiteral("Кратко.")), base + " Кратко.");
}

// --- preview items without the database ---

TEST(PreviewItems, SplitGeneralTakesTheEditedGoalOut)
{
    auto ev = std::make_shared<PreviewEvent>(1, QStringLiteral("2024-03-01"));
    auto form = std::make_shared<Group>(QStringLiteral("Сведения для ходатайства"));
    // The general group is placed between the others, so taking it out must not disturb the order
    // of the rest.
    auto general = std::make_shared<Group>(
        GENERAL_GROUP, std::vector<FieldItemPtr> { std::make_shared<FieldItem>("goal", "Цель", "  взыскать  ") });
    auto [goal, rest] = split_general({ ev, general, form });
    // The goal comes back trimmed.
    EXPECT_EQ(goal, "взыскать");
    ASSERT_EQ(rest.size(), 2u);
    // The very same objects are handed on, so edits made in the preview stay with them.
    EXPECT_EQ(rest[0], ev);
    EXPECT_EQ(rest[1], form);

    auto [none, all] = split_general({ ev, form });
    // No general group gives no goal at all, while an emptied goal field below gives an empty
    // string. preview_goal() depends on that difference: the former falls back to the case's goal,
    // the latter does not.
    EXPECT_EQ(none, std::nullopt);
    EXPECT_EQ(all.size(), 2u);
    general->documents[0]->set_preview_text(QString());
    EXPECT_EQ(split_general({ general }).first, QString());
    // A general group without fields counts as an emptied goal, not as an absent group.
    EXPECT_EQ(split_general({ std::make_shared<Group>(GENERAL_GROUP) }).first, QString());
}

TEST(PreviewItems, TitlesAndTheItemInterface)
{
    EXPECT_EQ(PreviewEvent(3, QStringLiteral("2024-03-01")).title(), "Событие от 01.03.2024");
    EXPECT_EQ(PreviewEvent(3).title(), "Событие от без даты");
    // A date that cannot be read is shown as it was entered.
    EXPECT_EQ(PreviewEvent(3, QStringLiteral("весной")).title(), "Событие от весной");
    // Without an event id the group is the one that gathers documents outside events, and its
    // title says so whatever the date.
    EXPECT_EQ(PreviewEvent().title(), "Документы дела без события");
    // The dialog edits the caller's objects through the interfaces alone.
    auto d = std::make_shared<PreviewDoc>(7, "a.txt", "a", "текст");
    PreviewEvent ev(1, std::nullopt, std::nullopt, false, { d });
    // Only the base interface is used from here on, the way a dialog has to work that does not
    // know whether it holds events or groups.
    PreviewGroup& g = ev;
    g.preview_items()[0]->set_preview_text(QStringLiteral("правка"));
    g.set_preview_comment(QStringLiteral("важно"));
    // The event shares the document with the caller, so the edit shows through the caller's own
    // pointer.
    EXPECT_EQ(d->text, "правка");
    EXPECT_EQ(ev.comment, "важно");
    EXPECT_TRUE(g.preview_items()[0]->counts_as_document());
    FieldItem f("_parties", "Стороны", "x", true);
    EXPECT_FALSE(f.counts_as_document());
    EXPECT_TRUE(f.preview_readonly());
}

TEST(PreviewItems, EventsFromPayloadRoundTrip)
{
    EXPECT_TRUE(_events_from_payload(nullptr).empty());
    EXPECT_TRUE(_events_from_payload(Json::array()).empty());
    PreviewEvent ev(4, QStringLiteral("2024-01-02"), QStringLiteral("комм"), true,
        { std::make_shared<PreviewDoc>(9, "f.txt", std::nullopt, "т", 3) });
    const Json j = to_json(ev);
    // The text is compared whole, so the order of keys is fixed as well, and an absent name is
    // written as null and not left out.
    EXPECT_EQ(j.dump(),
        R"({"event_id":4,"date":"2024-01-02","comment":"комм","comment_priority":true,)"
        R"("documents":[{"document_id":9,"file":"f.txt","name":null,"text":"т","pages":3}]})");
    // The second event has nothing but a null id, so its documents, comment and priority have to
    // take their defaults.
    const auto back = _events_from_payload(Json::array({ j, Json { { "event_id", nullptr } } }));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(to_json(*back[0]), j);
    EXPECT_TRUE(back[1]->documents.empty());
    EXPECT_FALSE(back[1]->comment_priority);
    const auto no_pages
        = _events_from_payload(Json::parse(R"([{"documents":[{"document_id":1,"file":"a","name":"a","text":"t"}]}])"));
    // pages may be absent from a stored document and then reads as unknown.
    EXPECT_EQ(no_pages[0]->documents[0]->pages, std::nullopt);
    // Unlike pages, the name and text are required: a stored document without them throws.
    EXPECT_THROW(_events_from_payload(Json::parse(R"([{"documents":[{"document_id":1,"file":"a"}]}])")), Error);
}

// --- on a fixture case ---

namespace {

// The goal names nobody, so the anonymiser is expected to return it unchanged.
const QString kGoal = QStringLiteral("Взыскать долг с ответчика");

// Puts a ProceduralTasks on top of the analysis fixture's database, runner and fake service.
// SetUp() fills one case whose rows cover dated and undated events, documents with and without an
// event, and a document with no anonymised text.
struct ProceduralTest : verdolina::testing::AnalysisTest {
    std::unique_ptr<ProceduralTasks> proc;
    std::int64_t case_id = 0, ivanov = 0, firm = 0, e_dated = 0, e_undated = 0;
    // Atomic because the cancel test polls it on its own thread while the worker's progress
    // handler sets it.
    std::atomic<bool> saw_delta { false };

    void SetUp() override
    {
        // Must come first: the base creates the database that the next statements write to.
        AnalysisTest::SetUp();
        ivanov = db->insert("INSERT INTO party(kind, name) VALUES('ФЛ', 'Иванов Иван Иванович')");
        firm = db->insert("INSERT INTO party(kind, name) VALUES('ЮЛ', 'ООО «Ромашка»')");
        case_id = db->insert("INSERT INTO cases(title, procedure, goal, represent_party_id, summary) "
                             "VALUES('Долг', 'ГПК', ?, ?, 'Итог: долг не возвращён.')",
            { kGoal, ivanov });
        db->run("INSERT INTO case_party(case_id, party_id, role) VALUES(?,?,'Истец')", { case_id, ivanov });
        db->run("INSERT INTO case_party(case_id, party_id, role) VALUES(?,?,'Ответчик')", { case_id, firm });
        // The undated event is inserted before the dated one, so a preview ordered by id would
        // show them the wrong way round. Its empty comment must read as no comment.
        e_undated = db->insert("INSERT INTO event(case_id, date, comment) VALUES(?, NULL, '')", { case_id });
        // The comment holds the real name of a person who is not a party to the case, so it has to
        // be found in the text itself.
        e_dated = db->insert("INSERT INTO event(case_id, date, comment, comment_priority) VALUES(?, '2024-03-01', "
                             "'Звонил Петров Пётр Петрович', 1)",
            { case_id });
        const std::int64_t other_case = db->insert("INSERT INTO cases(title) VALUES('Другое')");
        // An event of another case. The document b.txt points at it and must still appear in its
        // own case's preview.
        const std::int64_t foreign_event = db->insert("INSERT INTO event(case_id) VALUES(?)", { other_case });
        // Inserted before a.txt, so the preview's order by file name differs from the order of
        // insertion.
        add_doc("c.txt", std::nullopt, "[ФИО_1] просит вернуть");
        add_doc("решение.txt", e_dated, "Решение суда от [ДАТА_1]");
        add_doc("a.txt", std::nullopt, "Расписка [ФИО_1]");
        add_doc("b.txt", foreign_event, "Письмо");
        // This document has no row in document_anon. It stays out of the preview, yet the checks
        // of starting points and terms still see it.
        db->insert("INSERT INTO document(case_id, path, sha256) VALUES(?, 'без_анонимизации.txt', 'x')", { case_id });
        build_proc();
        // This message comes with the streamed text, so the flag means that the answer has begun
        // to arrive.
        on_event = [this](const tasks::ProgressEvent& ev) {
            if (ev.message == QStringLiteral("Формирование текста документа"))
                saw_delta = true;
        };
    }

    // Writes the two rows a document needs to reach the preview: the document itself and its
    // anonymised text. The text is stored as given, so callers pass it with placeholders already
    // in place.
    void add_doc(const char* path, std::optional<std::int64_t> event, const char* text)
    {
        const std::int64_t id = db->insert("INSERT INTO document(case_id, event_id, path, sha256, pages, status) "
                                           "VALUES(?,?,?,'x',1,'anonymized')",
            { case_id, event, QString::fromUtf8(path) });
        db->run("INSERT INTO document_anon(document_id, name, text) VALUES(?,?,?)",
            { id, QString::fromUtf8(path), QString::fromUtf8(text) });
    }

    void build_proc()
    {
        // Today is fixed, so the deadlines and the date written into the request do not depend on
        // the day the tests run.
        proc = std::make_unique<ProceduralTasks>(GenerationEnv { *db, *runner, data }, QStringLiteral("2024-06-01"));
        // Progress goes to the runner's handler, which is how events_of() and the saw_delta flag
        // come to see it.
        proc->on_progress = runner->on_progress;
    }

    void restart_all()
    {
        // proc was built over *db and *runner, so it has to go before restart() and be built again
        // after it.
        proc.reset();
        restart();
        build_proc();
    }

    // Puts together the list a user would check: the case's events first, then the general group
    // with goal, parties and summary.
    PreviewItems preview()
    {
        PreviewItems items;
        for (auto& e : build_preview(*db, *runner, case_id))
            items.push_back(e);
        items.push_back(general_group(*db, *runner, case_id, std::nullopt));
        return items;
    }

    std::int64_t start(StartOptions o = {})
    {
        // start() takes events only, so the general group is removed and its goal travels
        // separately. Whatever the caller put into o.events or o.goal_anon is overwritten.
        auto [goal_anon, rest] = split_general(preview());
        o.events = rest;
        o.goal_anon = goal_anon;
        return proc->start(case_id, QStringLiteral("Исковое заявление"), o);
    }

    // Scripts a streamed reply: the JSON inside a code fence, cut into at most the given number of
    // deltas, then the usage figures. pieces must be positive.
    static Reply answer(const Json& data, int pieces = 1)
    {
        const std::string text = "```json\n" + data.dump() + "\n```";
        std::vector<Chunk> chunks
            = { Chunk::event("start", { { "engine", "fake-engine" }, { "prompt_version", "gp-1" } }),
                  Chunk::event("progress", { { "stage", "thinking" } }) };
        // Rounding up by one keeps the count within pieces and the step above zero: 100 characters
        // in 3 pieces give a step of 34 and deltas of 34, 34 and 32.
        const std::size_t step = text.size() / static_cast<std::size_t>(pieces) + 1;
        for (std::size_t i = 0; i < text.size(); i += step)
            chunks.push_back(Chunk::event("delta", { { "text", text.substr(i, step) } }));
        // These figures are read back from the generation row, so changing them means changing the
        // assertions as well.
        chunks.push_back(Chunk::event("done",
            { { "stop_reason", "end_turn" },
                { "usage", { { "input_tokens", 100 }, { "output_tokens", 50 }, { "cache_read_tokens", 7 } } } }));
        return Reply::events(chunks);
    }

    // The values exercise the finishing step: a title in lower case, placeholders to be replaced
    // in the text and in missing_info, and null where a list of warnings belongs.
    static Json good_answer()
    {
        return Json { { "title", "исковое заявление о взыскании долга" },
            { "header", { { "court", "Мировой суд" }, { "plaintiff", "[ФИО_1]" } } },
            { "body", Json::array({ "[ФИО_1] передал деньги." }) }, { "demands", Json::array({ "Взыскать долг" }) },
            { "missing_info", Json::array({ "Адрес [ФИО_1]" }) }, { "warnings", nullptr } };
    }

    DbRow generation(std::int64_t task_id)
    {
        // The row is found through the task's payload, where start() leaves its id. Both the key
        // and the row must exist, since neither is checked.
        return *db->query_one("SELECT * FROM generation WHERE id=?",
            { proc->queue.get(task_id).payload["generation_id"].get<std::int64_t>() });
    }

    // The query must name its column n and return a row, as an aggregate without grouping does.
    std::int64_t count(const char* sql) { return db->query_one(sql)->to_int("n"); }

    std::vector<tasks::ProgressEvent> events_of(std::int64_t id)
    {
        // Progress may be reported from another thread, so the list is copied under the lock.
        std::lock_guard lock(events_mutex);
        std::vector<tasks::ProgressEvent> out;
        for (const auto& e : events)
            if (e.task_id == id)
                out.push_back(e);
        return out;
    }
};

} // namespace

TEST_F(ProceduralTest, BuildPreviewGroupsByEventAndClosesWithTheRest)
{
    const auto items = build_preview(*db, *runner, case_id);
    ASSERT_EQ(items.size(), 3u);
    // The dated event comes first although its id is the higher one.
    EXPECT_EQ(items[0]->event_id, e_dated);
    EXPECT_EQ(items[0]->title(), "Событие от 01.03.2024");
    EXPECT_TRUE(items[0]->comment_priority);
    ASSERT_TRUE(items[0]->comment);
    // The comment goes through the anonymiser too, not just the documents.
    EXPECT_FALSE(items[0]->comment->contains(QStringLiteral("Петров"))) << items[0]->comment->toStdString();
    ASSERT_EQ(items[0]->documents.size(), 1u);
    EXPECT_EQ(items[0]->documents[0]->file, "решение.txt");
    EXPECT_EQ(items[1]->event_id, e_undated);
    EXPECT_EQ(items[1]->comment, std::nullopt);
    EXPECT_TRUE(items[1]->documents.empty());
    // No event, then an event of another case: a, c, then b.
    EXPECT_EQ(items[2]->title(), "Документы дела без события");
    QStringList files;
    for (const auto& d : items[2]->documents)
        files << d->file;
    // Inside the last group, documents without an event come first and sort by file name; the one
    // tied to a foreign event follows them.
    EXPECT_EQ(files, (QStringList { "a.txt", "c.txt", "b.txt" }));
    // The comment's name is in the dictionary, saved once for the call.
    EXPECT_GE(count("SELECT count(*) AS n FROM anon_map WHERE category='ФИО'"), 2);
}

TEST_F(ProceduralTest, GeneralGroupHoldsGoalPartiesAndSummary)
{
    // A goal of spaces only counts as not given.
    const GroupPtr g = general_group(*db, *runner, case_id, QStringLiteral("   "));
    EXPECT_EQ(g->title, GENERAL_GROUP);
    ASSERT_EQ(g->documents.size(), 3u);
    EXPECT_EQ(g->documents[0]->field_id, "goal");
    // The goal can be edited while the parties cannot: their text is put together from the case's
    // records.
    EXPECT_FALSE(g->documents[0]->readonly);
    EXPECT_EQ(g->documents[0]->text, kGoal) << "the case's goal stands in for a blank one";
    const QString parties = g->documents[1]->text;
    EXPECT_TRUE(g->documents[1]->readonly);
    EXPECT_TRUE(
        parties.startsWith(QStringLiteral("Истец: [ФИО_1]\nОтветчик: [ОРГ_1]\nПредставляю интересы: [ФИО_1 (Истец)]")))
        << parties.toStdString();
    EXPECT_FALSE(parties.contains(QStringLiteral("Иванов")));
    EXPECT_EQ(g->documents[2]->field_id, "_summary");

    // The stored summary is the model's reply: it reads as the result window
    // shows it, never as fenced JSON; a summary in plain words stays as it is.
    const struct {
        const char* stored;
        const char* shown;
    } summaries[] = {
        { "```json\n{\"overview\": \"Спор о поставке с [ОРГ_1].\", \"problems\": [\"Нет акта сверки\", "
          "{\"text\": \"Срок пропущен\", \"page\": 2}], \"parts\": 3}\n```",
            "Общее описание\nСпор о поставке с [ОРГ_1].\n\nВыявленные проблемы\n• Нет акта сверки\n• Срок пропущен "
            "(стр. 2)\n\nЧастей\n3" },
        { "Спор о поставке с [ОРГ_1].", "Спор о поставке с [ОРГ_1]." },
    };
    for (const auto& s : summaries) {
        // Each pass overwrites the summary of the same case; general_group() reads it afresh on
        // every call.
        db->run("UPDATE cases SET summary=? WHERE id=?", { QString::fromUtf8(s.stored), case_id });
        EXPECT_EQ(general_group(*db, *runner, case_id)->documents[2]->text, QString::fromUtf8(s.shown)) << s.stored;
    }

    db->run("UPDATE cases SET goal=NULL, summary=NULL, represent_party_id=NULL WHERE id=?", { case_id });
    db->run("DELETE FROM case_party WHERE case_id=?", { case_id });
    const GroupPtr bare = general_group(*db, *runner, case_id);
    // Without a summary its field is left out, while the goal stays as an empty field the user can
    // fill in, and the parties get a fixed phrase.
    ASSERT_EQ(bare->documents.size(), 2u);
    EXPECT_EQ(bare->documents[0]->text, QString());
    EXPECT_EQ(bare->documents[1]->text, "Стороны не указаны");
}

TEST_F(ProceduralTest, PreviewGoalPrefersTheEditedGoal)
{
    const auto ca = runner->_anonymizer(case_id);
    // The text edited in the preview wins over the stored goal and is only trimmed; its
    // placeholders stay.
    EXPECT_EQ(
        preview_goal(ca->anon(), Json { { "goal_anon", "  [ФИО_1] вернёт  " }, { "goal", "x" } }), "[ФИО_1] вернёт");
    // An empty edited goal means that the user cleared it, so it must not fall back to the case's
    // goal.
    EXPECT_EQ(preview_goal(ca->anon(), Json { { "goal_anon", "" }, { "goal", "вернуть" } }), std::nullopt);
    EXPECT_EQ(preview_goal(ca->anon(), Json { { "goal", "вернуть" } }), "вернуть");
    EXPECT_EQ(preview_goal(ca->anon(), Json { { "goal", nullptr } }), std::nullopt);
}

TEST_F(ProceduralTest, StartingPointAndDeadlineFromTheCaseDocuments)
{
    const ProcType& answer = proc_type(QStringLiteral("Ответ на претензию"));
    EXPECT_EQ(missing_starting_point(*db, case_id, answer), "Добавьте претензию");
    // Only the path can identify this document. The word is in capitals and inside a longer name,
    // so the search ignores case and position.
    const std::int64_t claim = db->insert(
        "INSERT INTO document(case_id, path, sha256) VALUES(?, 'Входящие/ПРЕТЕНЗИЯ от банка.pdf', 'y')", { case_id });
    EXPECT_EQ(missing_starting_point(*db, case_id, answer), std::nullopt);
    // The new path says nothing about the kind, so from here on only the stored summary can.
    db->run("UPDATE document SET path='письмо.pdf' WHERE id=?", { claim });
    db->run("INSERT INTO document_summary(document_id, json) VALUES(?, ?)",
        { claim, QStringLiteral(R"({"doc_type": "Претензия", "date": "2024-01-02"})") });
    EXPECT_EQ(missing_starting_point(*db, case_id, answer), std::nullopt) << "the summary's kind counts";
    ProcType no_msg = answer;
    no_msg.needs = { QStringLiteral("отсутствует") };
    no_msg.needs_msg.clear();
    EXPECT_EQ(missing_starting_point(*db, case_id, no_msg), "Добавьте документ «претензия»");

    // The decision has no summary: its event's date is the act's.
    const ProcType& appeal = proc_type(QStringLiteral("Апелляционная жалоба"));
    const auto info = check_deadline(*db, case_id, appeal, QStringLiteral("ГПК"), D("2024-06-01"));
    ASSERT_TRUE(info);
    // The act is dated 1 March by its event; one month ends on 1 April, so on 1 June the term is
    // missed.
    EXPECT_EQ(info->act_date, D("2024-03-01"));
    EXPECT_TRUE(info->missed);
    // A broken summary counts as none; its document still takes part.
    db->run("UPDATE document_summary SET json='{not json' WHERE document_id=?", { claim });
    // Five documents of the fixture plus the claim. The one that was never anonymised and the one
    // with a foreign event are counted as well.
    EXPECT_EQ(_case_docs(*db, case_id).size(), 6u);
}

TEST_F(ProceduralTest, AnEventOfTheActWithoutItsFileStandsForTheDocument)
{
    const std::int64_t bare = db->insert("INSERT INTO cases(title) VALUES('Без документов')");
    const ProcType& appeal = proc_type(QStringLiteral("Апелляционная жалоба"));
    ASSERT_EQ(missing_starting_point(*db, bare, appeal), "Добавьте решение суда первой инстанции");
    // The receipt of a copy is no act, and is dated by the receipt.
    db->insert("INSERT INTO event(case_id, date, doc_kind) VALUES(?, '2024-03-20', 'decision_copy')", { bare });
    EXPECT_EQ(missing_starting_point(*db, bare, appeal), "Добавьте решение суда первой инстанции");
    db->insert("INSERT INTO event(case_id, date, doc_kind) VALUES(?, '2024-03-10', 'decision')", { bare });
    EXPECT_EQ(missing_starting_point(*db, bare, appeal), std::nullopt);
    const auto info = check_deadline(*db, bare, appeal, QStringLiteral("ГПК"), D("2024-06-01"));
    ASSERT_TRUE(info);
    // The term runs from the decision on 10 March, not from the receipt on 20 March.
    EXPECT_EQ(info->act_date, D("2024-03-10"));

    // An event with its file attached is its document, not a second one.
    const auto ev
        = db->insert("INSERT INTO event(case_id, date, doc_kind) VALUES(?, '2024-04-01', 'ruling')", { bare });
    db->insert("INSERT INTO document(case_id, event_id, path, sha256) VALUES(?, ?, 'опр.pdf', 'z')", { bare, ev });
    // The decision's event makes one and the attached ruling's file the other. The ruling's event
    // is not added beside its file, and the receipt of the copy is not counted.
    EXPECT_EQ(_case_docs(*db, bare).size(), 2u);

    // Adding an event is suggested only where a kind of event matches what is needed; for a claim
    // the advice is limited to the folder.
    EXPECT_EQ(starting_point_advice(appeal.needs),
        "Добавьте файл в папку дела и нажмите «Обновить из папки» на вкладке «Общие сведения» или добавьте на "
        "вкладке «События» событие с видом документа «Решение суда».");
    EXPECT_EQ(starting_point_advice({ QStringLiteral("иск") }),
        "Добавьте файл в папку дела и нажмите «Обновить из папки» на вкладке «Общие сведения».");
}

// --- the runner ---

TEST_F(ProceduralTest, AGenerationRunsToItsDocument)
{
    // Three pieces make the answer arrive in several deltas, so it has to be joined before it can
    // be parsed.
    svc.script("/llm/messages", { answer(good_answer(), 3) });
    // A case folder that no longer exists: the data folder's results take the document.
    db->run("UPDATE cases SET folder_path=? WHERE id=?", { util::path_to_qstring(dir / u8"нет такой"), case_id });
    StartOptions o;
    o.goal = QStringLiteral("  Вернуть деньги  ");
    const std::int64_t id = start(o);
    Json payload = proc->queue.get(id).payload;
    EXPECT_EQ(payload["goal"], "Вернуть деньги");
    // The key is absent, not null, when no consent was given.
    EXPECT_FALSE(payload.contains("expert_consent"));
    // start() already creates the generation row; run() only moves its status on.
    EXPECT_EQ(generation(id).to_text("status"), "queued");

    const tasks::Task t = proc->run(id);
    // The error text is printed on failure because the status alone does not say which step went
    // wrong.
    ASSERT_EQ(t.status, TaskStatus::DONE) << t.error.value_or("").toStdString();
    const GenResult r = proc->result(id);
    EXPECT_TRUE(std::filesystem::exists(r.path));
    EXPECT_EQ(r.path.parent_path(), data / "results" / ("case_" + std::to_string(case_id)));
    // The file takes its name from the answer's title, with the first letter raised, and not from
    // the document type.
    EXPECT_EQ(util::path_to_qstring(r.path.filename()), "Исковое заявление о взыскании долга.docx");
    // Placeholders are replaced by real values in the lists shown to the user, just as in the
    // document.
    EXPECT_EQ(r.missing_info, Json::array({ "Адрес Иванов Иван Иванович" }));
    // The answer had null here; the result turns it into an empty list.
    EXPECT_EQ(r.warnings, Json::array());
    EXPECT_FALSE(r.missed_deadline);
    EXPECT_EQ(r.doc_type, "Исковое заявление");
    EXPECT_TRUE(docx::docx_text(r.path).contains(QStringLiteral("Иванов Иван Иванович")));

    const DbRow g = generation(id);
    EXPECT_EQ(g.to_text("status"), "done");
    EXPECT_EQ(g.to_int("tokens_in"), 100);
    EXPECT_EQ(g.to_int("cache_read"), 7);
    EXPECT_TRUE(g.to_text("output_json").contains(QStringLiteral("[ФИО_1]"))) << "stored with placeholders";
    EXPECT_EQ(count("SELECT count(*) AS n FROM request_history WHERE module='procedural'"), 1);
    payload = proc->queue.get(id).payload;
    // The bulky parts of the payload are dropped once the task is done. Until then they are needed
    // to repeat a step.
    EXPECT_FALSE(payload.contains("events") || payload.contains("request") || payload.contains("response"));

    // The progress of the stages, overall percentages to one decimal place.
    std::vector<std::pair<QString, double>> seen;
    for (const auto& e : events_of(id))
        seen.emplace_back(e.stage, e.percent);
    // The figures fit a generate stage that spans 5 to 90 overall: 2 percent of it gives 5 + 0.02
    // * 85 = 6.7, and 8 percent gives 11.8. The values are compared exactly, which works because
    // they are rounded.
    const std::vector<std::pair<QString, double>> head
        = { { "prepare", 0.0 }, { "prepare", 5.0 }, { "generate", 5.0 }, { "generate", 6.7 }, { "generate", 11.8 } };
    // Guards the indexing below, which reads five events from the front, the sixth, and two from
    // the back.
    ASSERT_GE(seen.size(), head.size() + 3);
    EXPECT_EQ(std::vector(seen.begin(), seen.begin() + 5), head);
    EXPECT_GT(seen[5].second, 17.0);
    EXPECT_EQ(seen[seen.size() - 2], std::make_pair(QStringLiteral("docx"), 90.0));
    EXPECT_EQ(seen.back(), std::make_pair(QStringLiteral("done"), 100.0));

    // The service saw the case only through placeholders.
    const std::string sent = llm_log();
    for (const char* secret : { "Иванов", "Петров", "Ромашка" })
        EXPECT_EQ(sent.find(secret), std::string::npos) << secret;
    // The date sits inside a JSON string of the request body, so its quotes appear escaped in the
    // log.
    EXPECT_NE(sent.find("today=\\\"2024-06-01\\\""), std::string::npos);
}

TEST_F(ProceduralTest, ADeepStreamStopsAt95PercentAfter9000Characters)
{
    Json big = good_answer();
    // Far more text than the 9000 characters at which the stream's progress stops rising, so the
    // last deltas must stay at the cap.
    big["body"] = Json::array({ std::string(20000, 'x') });
    svc.script("/llm/messages", { answer(big, 10) });
    // The case folder exists this time, so the document goes into a subfolder of it and not into
    // the data folder.
    std::filesystem::create_directories(folder);
    db->run("UPDATE cases SET folder_path=? WHERE id=?", { util::path_to_qstring(folder), case_id });
    StartOptions o;
    o.mode = QStringLiteral("deep");
    const std::int64_t id = start(o);
    ASSERT_EQ(proc->run(id).status, TaskStatus::DONE);
    EXPECT_EQ(proc->result(id).path.parent_path(), folder / util::path_from_qstring(QStringLiteral("_ИИ_результаты")));
    double last = 0;
    bool deep_message = false;
    for (const auto& e : events_of(id)) {
        // Keeps the value of the last delta; later messages of other steps do not overwrite it.
        if (e.message == QStringLiteral("Формирование текста документа"))
            last = e.stage_percent;
        deep_message |= e.message == QStringLiteral("Нейромодуль анализирует дело (глубокий анализ)");
    }
    EXPECT_EQ(last, 95.0);
    EXPECT_TRUE(deep_message);
}

TEST_F(ProceduralTest, ALeakFailsTheTaskWithNothingSent)
{
    const std::int64_t id = start();
    Json p = proc->queue.get(id).payload;
    // Puts raw data into the stored payload, past the anonymiser that built the preview. The check
    // before sending is then the only thing that can stop it.
    p["events"][0]["documents"][0]["text"] = "ИНН 7707083893, тел. +7 916 123-45-67";
    proc->queue.update(id, TaskFields().payload(p));
    const tasks::Task t = proc->run(id);
    EXPECT_EQ(t.status, TaskStatus::FAILED);
    EXPECT_EQ(t.error, "leak");
    // The count shows that the check runs before the request is made, not after it.
    EXPECT_EQ(svc.count("/llm/messages"), 0u);
    EXPECT_EQ(generation(id).to_text("status"), "error");
    const auto evs = events_of(id);
    EXPECT_EQ(evs.back().stage, "generate");
    // Progress stays at the start of the generate stage, because nothing was streamed.
    EXPECT_EQ(evs.back().percent, 5.0);
    EXPECT_TRUE(evs.back().message->startsWith(QStringLiteral("Отправка заблокирована")));
}

TEST_F(ProceduralTest, AnUnreadableAnswerKeepsItsRawText)
{
    // The reply is valid JSON but an array, so reading it as a document fails after a complete and
    // paid answer.
    svc.script("/llm/messages", { answer(Json::array({ 1, 2 })) });
    const std::int64_t id = start();
    const tasks::Task t = proc->run(id);
    EXPECT_EQ(t.status, TaskStatus::FAILED);
    EXPECT_EQ(t.error, "bad_response");
    const DbRow g = generation(id);
    EXPECT_EQ(g.to_text("status"), "error");
    // The raw text is kept, so the answer is not lost although no document came of it.
    EXPECT_TRUE(g.to_text("output_json").contains(QStringLiteral("[1,2]")));
    EXPECT_EQ(g.to_text("engine"), "fake-engine");
    EXPECT_TRUE(t.payload.contains("response"));
    // A failed task has no result, so callers have to look at its status first.
    EXPECT_THROW(proc->result(id), Error);
}

TEST_F(ProceduralTest, NetworkAndQuotaWaitsSendTheStoredRequestAgain)
{
    // The replies are used in order, one for each run below: a lost connection, a quota error,
    // then the answer.
    svc.script("/llm/messages",
        { Reply::dropped_connection(), Reply::error(429, "quota_exceeded", "Лимит", 3600), answer(good_answer()) });
    const std::int64_t id = start();
    tasks::Task t = proc->run(id);
    EXPECT_EQ(t.status, TaskStatus::WAITING_NETWORK);
    EXPECT_EQ(t.step, "generate");
    EXPECT_EQ(generation(id).to_text("status"), "waiting_network");
    // Clears the time of the next attempt, so the test can go on without waiting for it.
    proc->queue.update(id, TaskFields().next_run_at(std::nullopt));
    t = proc->run(id);
    EXPECT_EQ(t.status, TaskStatus::WAITING_QUOTA);
    EXPECT_EQ(generation(id).to_text("status"), "waiting_quota");
    t = proc->run(id);
    ASSERT_EQ(t.status, TaskStatus::DONE);
    const auto sent = svc.requests("/llm/messages");
    ASSERT_EQ(sent.size(), 3u);
    // The request is stored before the first attempt and repeated as it was; the first entry is
    // there because the service logs a request even when it drops the connection.
    EXPECT_EQ(sent[0].json()["messages"], sent[2].json()["messages"]);
}

TEST_F(ProceduralTest, ARestartBetweenStepsContinuesFromTheStoredStep)
{
    svc.script("/llm/messages", { answer(good_answer()) });
    const std::int64_t id = start();
    // prepare ran, then the program stopped before generate.
    Json p = proc->queue.get(id).payload;
    proc->_step_prepare(id, p);
    // Leaves the queue as it stands between two steps: prepare is done and generate is next.
    proc->queue.update(id, TaskFields().step(QStringLiteral("generate")).status(TaskStatus::QUEUED));
    restart_all();
    // The new objects know nothing of the first run, so whatever generate needs must come from the
    // database.
    ASSERT_EQ(proc->run(id).status, TaskStatus::DONE);
    EXPECT_EQ(svc.count("/llm/messages"), 1u);
    EXPECT_EQ(count("SELECT count(*) AS n FROM request_history"), 1);
}

TEST_F(ProceduralTest, ADocxStepStoppedAfterItsCommitWritesNothingTwice)
{
    svc.script("/llm/messages", { answer(good_answer()) });
    const std::int64_t id = start();
    proc->queue.update(id, TaskFields().step(QStringLiteral("generate")));
    Json p = proc->queue.get(id).payload;
    proc->_step_prepare(id, p);
    // Each step stores its output through the queue, so the payload is read again before the next
    // step gets it.
    p = proc->queue.get(id).payload;
    proc->_step_generate(id, p);
    p = proc->queue.get(id).payload;
    // The step completes, the program stops before the task is marked done.
    EXPECT_EQ(proc->_step_docx(id, p), tasks::DONE);
    // Puts the task back into the state of an interrupted run: the document is written and
    // recorded, but the status still says running.
    proc->queue.update(id, TaskFields().step(QStringLiteral("docx")).status(TaskStatus::RUNNING));
    restart_all();
    ASSERT_EQ(proc->run(id).status, TaskStatus::DONE);
    EXPECT_EQ(count("SELECT count(*) AS n FROM request_history"), 1);
    const auto dir = data / "results" / ("case_" + std::to_string(case_id));
    // Counts the files in the result folder. A repeated step that wrote again under a new name
    // would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    EXPECT_EQ(generation(id).to_text("status"), "done");
}

TEST_F(ProceduralTest, ACancelDuringTheStreamStopsIt)
{
    const Json data_ = good_answer();
    // The pause lies between two deltas, so the cancel arrives while the stream is open and
    // silent.
    svc.script("/llm/messages",
        { Reply::events({ Chunk::event("start", { { "engine", "e" } }),
            Chunk::event("delta", { { "text", "{\"title\": " } }), Chunk::pause(10000),
            Chunk::event("delta", { { "text", "\"x\"}" } }), Chunk::event("done", Json::object()) }) });
    const std::int64_t id = start();
    tasks::Task settled;
    // settled is written by the worker and read only after join(), so it needs no lock.
    std::thread worker([&] { settled = proc->run(id); });
    // Waits for the first delta; a cancel before that would test a task whose answer had not
    // started.
    while (!saw_delta)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto t0 = std::chrono::steady_clock::now();
    proc->cancel(id);
    worker.join();
    // The limit is shorter than the scripted pause, so a cancel noticed only with the next delta
    // would fail.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5)) << "the stream was not cut";
    EXPECT_EQ(settled.status, TaskStatus::CANCELLED);
    EXPECT_EQ(generation(id).to_text("status"), "cancelled");
    // A cancelled answer leaves no entry in the history, though part of it had arrived.
    EXPECT_EQ(count("SELECT count(*) AS n FROM request_history"), 0);
}

TEST_F(ProceduralTest, AnExpertSendNeedsAConsentForThisTaskType)
{
    enable_expert();
    StartOptions o;
    // A real consent for the right case but another kind of task, so only the task type can make
    // it fail.
    o.expert_consent = record_expert(QStringLiteral("generate_motion"), case_id);
    tasks::Task t = proc->run(start(o));
    EXPECT_EQ(t.status, TaskStatus::FAILED);
    EXPECT_EQ(t.error, "ExpertConsentRequired");
    EXPECT_EQ(generation(t.id).to_text("status"), "error");
    // The refusal comes before anything is sent.
    EXPECT_EQ(svc.count("/llm/messages"), 0u);

    svc.script("/llm/messages", { answer(good_answer()) });
    // The same options with a consent of the matching type go through.
    o.expert_consent = record_expert(TASK_TYPE, case_id);
    t = proc->run(start(o));
    ASSERT_EQ(t.status, TaskStatus::DONE) << t.error.value_or("").toStdString();
    // The opposite of the check in the ordinary run, where this name must not appear in the log.
    EXPECT_NE(llm_log().find("Иванов"), std::string::npos) << "real values go out with the consent";
    EXPECT_FALSE(generation(t.id).to_text("output_json").contains(QStringLiteral("Иванов")))
        << "the answer is stored anonymised again";
}

TEST_F(ProceduralTest, StartStoresOnlyTheGivenOptionalKeys)
{
    db->run("UPDATE cases SET goal=NULL WHERE id=?", { case_id });
    StartOptions o;
    // Zero is no valid consent and is dropped like an absent one, as the missing key below shows.
    o.expert_consent = 0;
    o.related_to = 41;
    const std::int64_t id = proc->start(case_id, RESTORE_MOTION, o);
    const Json p = proc->queue.get(id).payload;
    // With no goal in the options or in the case, the key is kept and holds null.
    EXPECT_EQ(p["goal"], nullptr);
    EXPECT_EQ(p["related_to"], 41);
    EXPECT_FALSE(p.contains("expert_consent") || p.contains("goal_anon"));
    QStringList keys;
    for (const auto& [k, v] : p.items())
        keys << QString::fromStdString(k);
    // The joined text checks the order of the keys as well as their presence.
    EXPECT_EQ(keys.join(u','),
        "case_id,doc_type,goal,mode,events,generation_id,extra,related_to,task_type,"
        "instruction,module");
    o.expert_consent = 5;
    // Set but empty: the user cleared the goal. It must be stored as "" so that it stays distinct
    // from an absent key.
    o.goal_anon = QString();
    const Json q = proc->queue.get(proc->start(case_id, RESTORE_MOTION, o)).payload;
    // start() only stores the number; whether such a consent exists is decided when the task runs.
    EXPECT_EQ(q["expert_consent"], 5);
    EXPECT_EQ(q["goal_anon"], "");
    EXPECT_EQ(proc->tasks_for_case(case_id).size(), 2u);
    EXPECT_TRUE(proc->tasks_for_case(case_id + 100).empty());
    // Only event items are stored.
    StartOptions bad;
    // A plain group passes as a preview item by type, so start() has to refuse it at run time.
    bad.events = { std::make_shared<Group>(QStringLiteral("x")) };
    EXPECT_THROW(proc->start(case_id, RESTORE_MOTION, bad), Error);
}

TEST(ProceduralContext, TheContextHoldsTheRegisteredRunner)
{
    verdolina::testing::gui_app();
    // Declared before the context, so the folder outlives the database that is opened inside it.
    verdolina::testing::TempDir dir;
    auto ctx = ui::AppContext::open(config::AppPaths { dir / "data" });
    ASSERT_NE(ctx->procedural, nullptr);
    EXPECT_EQ(ctx->procedural->core, ctx->core.get());
    const std::int64_t case_id = ctx->db().insert("INSERT INTO cases(title) VALUES('Дело')");
    const std::int64_t id = ctx->procedural->start(case_id, QStringLiteral("Претензия"), {});
    // The addresses are compared: the core must lead a stored task back to this very runner, not
    // to another one of the same kind.
    EXPECT_EQ(&ctx->core->runner_for(id), ctx->procedural);
    ctx->shutdown();
}
