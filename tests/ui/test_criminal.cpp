// Defence documents without screens: the motion catalogue, the appeal term
// on injected calendars and on a fixture case, the instruction and the task
// block, the speech length, and the runner against the fake service.
#include "docx/criminal.h"
#include "docx/document.h"
#include "support/qt_app.h"
#include "tasks/analysis_fixture.h"
#include "tasks/context.h"
#include "ui/criminal/criminal.h"
#include "ui/criminal/criminal_tasks.h"
#include "util/iso_date.h"
#include "util/path.h"

#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::criminal;
using procedural::CaseDoc;
using tasks::TaskFields;
namespace TaskStatus = tasks::TaskStatus;
using util::Json;
using verdolina::testing::Chunk;
using verdolina::testing::Reply;

namespace {

// Dereferences the parsed value unchecked, so every literal passed in must be a valid ISO date.
QDate D(const char* iso)
{
    return *util::read_iso_date(QString::fromLatin1(iso));
}

// Weekends off and nothing else, unless holidays are named.
deadlines::ProdCalendar weekends(std::initializer_list<const char*> holidays = {})
{
    // The terms computed with this calendar fall in 2024 and 2025, inside the years entered here.
    // A test that needs another year has to widen the range.
    deadlines::ProdCalendar cal;
    for (int y = 2020; y <= 2030; ++y)
        cal.years[y] = { QStringLiteral("test"), false };
    for (const char* h : holidays)
        cal.holidays.insert(D(h));
    return cal;
}

std::size_t count_files(const std::filesystem::path& root)
{
    // Descends into subfolders and counts regular files only. The root must already exist, because
    // the iterator throws on a missing folder.
    std::size_t n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        n += e.is_regular_file() ? 1 : 0;
    return n;
}

// A blank kind leaves only the file name to recognise the act by. The two dates stay separate
// because the summary date takes precedence over the event date.
CaseDoc doc(const char* path, const char* kind = "", std::optional<QString> date = std::nullopt,
    std::optional<QString> event_date = std::nullopt)
{
    return { QString::fromUtf8(path), QString::fromUtf8(kind), std::move(date), std::move(event_date) };
}

} // namespace

// --- catalogue ---

TEST(CrimCatalogue, LabelsLookupAndTitles)
{
    // Stops the test on a wrong size, since the checks below address motions by fixed position.
    // Inserting or reordering a motion means updating those positions and the list of bare ones.
    ASSERT_EQ(MOTIONS().size(), 14u);
    for (std::size_t i = 0; i < MOTIONS().size(); ++i) {
        const CrimMotion& m = MOTIONS()[i];
        // These five motions have a label equal to the bare name. The others get their legal basis
        // appended in brackets, as in the two labels checked after the loop.
        const bool bare = i == 1 || i == 4 || i == 5 || i == 8 || i == 13;
        EXPECT_EQ(m.label() == m.name, bare) << i + 1;
        // Compares addresses, not contents: the lookup must return the catalogue's own record.
        // This also proves the names unique, because a repeated name would resolve to one address
        // for two positions.
        EXPECT_EQ(&crim_motion(m.name), &m);
    }
    EXPECT_EQ(MOTIONS()[11].label(), "Об отводе (гл. 9 УПК РФ)");
    EXPECT_EQ(MOTIONS()[3].label(), "О назначении экспертизы (ст. 195–198 УПК РФ)");
    EXPECT_EQ(crim_motion(RESTORE_MOTION).basis, RESTORE_BASIS);
    EXPECT_TRUE(crim_motion(QStringLiteral("Иное")).free);
    // The lookup is case-sensitive, and an unknown name throws instead of falling back to the free
    // motion.
    EXPECT_THROW(crim_motion(QStringLiteral("иное")), std::out_of_range);
    // Every motion with the shared reasoning holds the same record.
    EXPECT_EQ(MOTIONS()[0].fields.back(), GROUNDS());

    const CrimMotion& free = crim_motion(QStringLiteral("Иное"));
    // The subject is trimmed and joined with a space only when it opens with the separate word "о"
    // or "об" in either case; otherwise a colon is used. So "обыск" gets a colon although it
    // starts with the same two letters, and so does a lone "о". The subject's own capitals are
    // kept, and a blank or absent subject falls back to "иное".
    const struct {
        std::optional<QString> subject;
        const char* title;
    } cases[] = {
        { QStringLiteral("  об истребовании документов "), "Ходатайство об истребовании документов" },
        { QStringLiteral("Об истребовании документов"), "Ходатайство Об истребовании документов" },
        { QStringLiteral("О вызове"), "Ходатайство О вызове" },
        { QStringLiteral("истребовать документы"), "Ходатайство: истребовать документы" },
        { QStringLiteral("   "), "Ходатайство: иное" },
        { std::nullopt, "Ходатайство: иное" },
        { QStringLiteral("о"), "Ходатайство: о" },
        { QStringLiteral("обыск"), "Ходатайство: обыск" },
    };
    for (const auto& c : cases) {
        FieldValues v;
        if (c.subject)
            v[QStringLiteral("subject")] = *c.subject;
        EXPECT_EQ(motion_title(free, v), QString::fromUtf8(c.title)) << c.title;
    }
    // Only the free motion reads the subject. Here the value "x" is ignored, and the title comes
    // from the motion's name with its first letter lowered.
    EXPECT_EQ(motion_title(MOTIONS()[0], { { QStringLiteral("subject"), QStringLiteral("x") } }),
        "Ходатайство об избрании более мягкой меры пресечения / об изменении меры пресечения");
    EXPECT_EQ(
        motion_title(crim_motion(RESTORE_MOTION), {}), "Ходатайство о восстановлении срока апелляционного обжалования");
}

TEST(CrimCatalogue, MissingRequiredFields)
{
    const auto& first = MOTIONS()[0].fields;
    // The result lists the quoted labels of the unfilled required fields, in field order. A value
    // of spaces alone counts as unfilled, as the next check shows.
    EXPECT_EQ(missing(first, {}), (QStringList { "«Предлагаемая мера пресечения»", "«Обоснование»" }));
    EXPECT_EQ(missing(first, { { "requested", "  " }, { "grounds", "есть" } }),
        (QStringList { "«Предлагаемая мера пресечения»" }));
    EXPECT_TRUE(missing(first, { { "requested", "залог" }, { "grounds", "есть" } }).isEmpty());
    // Speeches and appeals have no required field, so an empty form passes.
    EXPECT_TRUE(missing(SPEECH_FIELDS(), {}).isEmpty());
    EXPECT_TRUE(missing(APPEAL_FIELDS(), {}).isEmpty());
}

// --- appeal term ---

TEST(AppealTerm, ParseRuDate)
{
    // Two-digit years split between centuries: 68 gives 2068 and 70 gives 1970. An ISO timestamp
    // keeps only its date, and an impossible day such as 31.02 is refused, not rolled over into
    // March. Unreadable text gives no value and does not throw.
    const struct {
        std::optional<QString> text;
        std::optional<QDate> date;
    } cases[] = {
        { QStringLiteral("05.03.2025"), D("2025-03-05") },
        { QStringLiteral("5.3.2025"), D("2025-03-05") },
        { QStringLiteral("2025-03-05"), D("2025-03-05") },
        { QStringLiteral("2025-03-05T10:30"), D("2025-03-05") },
        { QStringLiteral("05.03.25"), D("2025-03-05") },
        { QStringLiteral("05.03.70"), D("1970-03-05") },
        { QStringLiteral("05.03.68"), D("2068-03-05") },
        { QStringLiteral("  05.03.2025г."), D("2025-03-05") },
        { QStringLiteral("5.3.25 г."), std::nullopt },
        { QStringLiteral("31.02.2025"), std::nullopt },
        { QStringLiteral("марта"), std::nullopt },
        { QStringLiteral("05/03/2025"), std::nullopt },
        { QStringLiteral("   "), std::nullopt },
        { std::nullopt, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(_parse_ru_date(c.text), c.date) << c.text.value_or("<none>").toStdString();
}

TEST(AppealTerm, WorkedExampleAndMessages)
{
    const auto cal = weekends();
    // Passes no documents, so the typed act date is the only source. Today is injected as well,
    // which keeps days_left and missed independent of the clock.
    const auto at = [&](const char* today, std::optional<QString> received = std::nullopt) {
        return appeal_deadline(std::vector<CaseDoc> {}, QStringLiteral("приговор"),
            { .act_date = QStringLiteral("01.03.2025"), .received = received, .today = D(today), .cal = &cal });
    };
    // The day of the act is not counted: 1 March plus 15 is Sunday the 16th, which moves to Monday
    // the 17th. From 10 March that leaves 17 - 10 = 7 days.
    const auto a = at("2025-03-10");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->act_date, D("2025-03-01"));
    EXPECT_EQ(a->deadline, D("2025-03-17")) << "Sunday 16.03 moves to Monday";
    EXPECT_EQ(a->days_left, 7);
    EXPECT_FALSE(a->missed);
    EXPECT_FALSE(a->from_receipt);
    EXPECT_EQ(a->message(),
        "Срок апелляционного обжалования — 15 суток (ч. 1 ст. 389.4 УПК РФ) со дня постановления: последний день "
        "17.03.2025 (осталось 7 сут.).");
    // The last day still counts as in time, with zero days left. The term is missed only from the
    // next day, when days_left drops to -1.
    EXPECT_EQ(at("2025-03-17")->days_left, 0);
    EXPECT_FALSE(at("2025-03-17")->missed);
    const auto late = at("2025-03-18");
    EXPECT_EQ(late->days_left, -1);
    EXPECT_TRUE(late->missed);
    EXPECT_EQ(late->message(),
        "Срок апелляционного обжалования, по-видимому, пропущен: акт от 01.03.2025, срок 15 суток (ч. 1 ст. 389.4 УПК "
        "РФ) со дня постановления истёк 17.03.2025.");

    // A readable receipt date replaces the act date as the start of the count: 5 March plus 15 is
    // Thursday the 20th, so nothing moves. The record still keeps the act's own date.
    const auto rec = at("2025-03-10", QStringLiteral("05.03.2025"));
    EXPECT_EQ(rec->deadline, D("2025-03-20"));
    EXPECT_TRUE(rec->from_receipt);
    EXPECT_EQ(rec->act_date, D("2025-03-01"));
    EXPECT_TRUE(rec->message().contains(QStringLiteral("со дня вручения копии: последний день 20.03.2025")));
    // Receipt text that cannot be read is dropped, and the count falls back to the act date
    // instead of failing.
    const auto unreadable = at("2025-03-10", QStringLiteral("в марте"));
    EXPECT_FALSE(unreadable->from_receipt);
    EXPECT_EQ(unreadable->deadline, D("2025-03-17"));

    // An end on a holiday moves past it (and past the weekend after it).
    const auto holiday = weekends({ "2025-03-20", "2025-03-21" });
    // 5 March plus 15 is Thursday the 20th. That day and Friday are named holidays, then comes the
    // weekend, so the end lands on Monday the 24th. The shift has to repeat until it meets a
    // working day.
    EXPECT_EQ(appeal_deadline(std::vector<CaseDoc> {}, QStringLiteral("приговор"),
                  { .act_date = QStringLiteral("05.03.2025"), .today = D("2025-03-10"), .cal = &holiday })
                  ->deadline,
        D("2025-03-24"));
}

TEST(AppealTerm, ActDateFromTheCaseDocuments)
{
    const auto cal = weekends();
    const QString verdict = QStringLiteral("приговор");
    // Takes the options by value and overwrites only today and the calendar, so a case can still
    // set the act date or the receipt date.
    const auto from = [&](const std::vector<CaseDoc>& docs, const QString& obj, AppealOptions o = {}) {
        o.today = D("2025-03-01");
        o.cal = &cal;
        return appeal_deadline(docs, obj, o);
    };
    // The first and third documents match by file name, the second by its kind, and the letter by
    // neither. Among the matches the latest date wins, here 14 February 2025; the letter is dated
    // later still but must not count.
    const std::vector<CaseDoc> docs = { doc("дело/приговор-1.pdf", "", QStringLiteral("2024-11-20")),
        doc("дело/скан.pdf", "приговор суда", QStringLiteral("2025-02-14")),
        doc("дело/приговор-копия.pdf", "", std::nullopt, QStringLiteral("2025-02-10")),
        doc("дело/письмо.pdf", "", QStringLiteral("2025-02-28")) };
    EXPECT_EQ(from(docs, verdict)->act_date, D("2025-02-14"));
    // Without a summary date the linked event's date stands in.
    EXPECT_EQ(from({ docs[0], docs[2] }, verdict)->act_date, D("2025-02-10"));
    // A typed date wins over later documents.
    EXPECT_EQ(from(docs, verdict, { .act_date = QStringLiteral("01.10.2024") })->act_date, D("2024-10-01"));
    // The file name says nothing about the act, so the match rests on the kind, which only has to
    // contain the word sought and not equal it.
    EXPECT_EQ(from({ doc("c:\\дело\\акт.pdf", "постановление о назначении судебного заседания",
                       QStringLiteral("2025-01-09")) },
                  QStringLiteral("постановление"))
                  ->act_date,
        D("2025-01-09"));
    // Nothing dated, or nothing of the kind: no record, even with a receipt date.
    EXPECT_FALSE(from({ doc("приговор.pdf") }, verdict, { .received = QStringLiteral("05.03.2025") }));
    // This letter has a date but is no verdict, so a date alone does not make a document a
    // starting point.
    EXPECT_FALSE(from({ docs[3] }, verdict));
    // A form's placeholder date is no date of the act.
    const CaseDoc placeholder = doc("дело/приговор-бланк.pdf", "", QStringLiteral("9999-12-31"));
    // The year 9999 would win any contest for the latest date, so the placeholder has to be
    // discarded before the dates are compared. The real verdict of 2024 is then found.
    EXPECT_EQ(from({ placeholder, docs[0] }, verdict)->act_date, D("2024-11-20"));
    EXPECT_FALSE(from({ placeholder }, verdict));
    // A folder named after the verdict makes no document the verdict.
    const std::vector<CaseDoc> folder
        = { doc("обжалование приговора петрова/письмо.pdf", "", QStringLiteral("2025-02-01")),
              doc("c:\\обжалование приговора\\справка.pdf", "справка", QStringLiteral("2025-02-02")) };
    // Only the last path component may be searched, and both slash styles must be recognised as
    // separators. Otherwise the folder name would turn a letter or a certificate into the verdict
    // and start a false term.
    EXPECT_FALSE(from(folder, verdict));
    EXPECT_FALSE(is_act_document(folder[0], _act_needles(verdict)));
    // An unknown kind of act throws here, whereas the instruction builder accepts the same word
    // and treats it as a verdict.
    EXPECT_THROW(_act_needles(QStringLiteral("решение")), std::out_of_range);
}

// --- instruction, task block, speech length ---

TEST(CrimInstruction, PerKind)
{
    const auto last = QStringLiteral("Верни JSON по схеме criminal_document.");
    // The motion is held as a pointer into the catalogue. The other arguments start out blank,
    // which exercises the fallback wording: addressee by stage of the case, basis left to the
    // model, and qualification marked for clarification.
    InstructionArgs a;
    a.motion = &crim_motion(QStringLiteral("О прекращении уголовного дела (уголовного преследования)"));
    a.related = QStringLiteral("Связано с жалобой.");
    EXPECT_EQ(instruction(MOTION, a),
        QStringList({ "Подготовь ходатайство защитника по уголовному делу: «О прекращении уголовного дела (уголовного "
                      "преследования)». Адресат: по стадии дела. Процессуальное основание определи сам по УПК РФ. "
                      "Квалификация: [УТОЧНИТЬ] по материалам дела.",
                        "Связано с жалобой.", _DEFENCE, last })
            .join(u'\n'));
    // With these fields filled, each fallback gives way to the given value, and the addressee's
    // first letter is lowered to fit mid-sentence. The expected text ends in a line break, so
    // nothing may follow the qualification on the first line.
    a.motion = &MOTIONS()[11];
    a.addressee = QStringLiteral("Следователю");
    a.article = QStringLiteral("ч. 1 ст. 105 УК РФ");
    a.related.clear();
    EXPECT_TRUE(instruction(MOTION, a).startsWith(QStringLiteral(
        "Подготовь ходатайство защитника по уголовному делу: «Об отводе». Адресат: следователю. Процессуальное "
        "основание: гл. 9 УПК РФ. Квалификация по обвинению: ч. 1 ст. 105 УК РФ.\n")));
    // A motion kind without its record: only the fixed lines.
    EXPECT_EQ(instruction(MOTION, {}), _DEFENCE + u'\n' + last);

    // Related text and a missed deadline are both set on purpose: a speech must show neither.
    InstructionArgs s;
    s.related = QStringLiteral("игнорируется");
    s.deadline = AppealDeadline { D("2025-03-01"), D("2025-03-17"), true, -1 };
    const QString speech = instruction(SPEECH, s);
    EXPECT_TRUE(speech.startsWith(QStringLiteral("Подготовь речь защитника в судебных прениях (ст. 292 УПК РФ). Стиль: "
                                                 "развёрнутый. Позиция защиты: по материалам дела. Квалификация:")));
    EXPECT_FALSE(speech.contains(QStringLiteral("игнорируется")) || speech.contains(QStringLiteral("Срок")));
    // Several positions are joined with commas in the order given, and a chosen style replaces the
    // default one.
    s.positions = { QStringLiteral("оправдание"), QStringLiteral("переквалификация") };
    s.style = QStringLiteral("ораторский");
    EXPECT_TRUE(instruction(SPEECH, s).contains(
        QStringLiteral("Стиль: ораторский. Позиция защиты: оправдание, переквалификация. ")));

    InstructionArgs ap;
    ap.appeal_obj = QStringLiteral("постановление");
    EXPECT_TRUE(instruction(APPEAL, ap)
                    .startsWith(QStringLiteral("Подготовь апелляционную жалобу защитника на постановление суда")));
    // Three lines remain without a deadline or related text: the request, the defence rules and
    // the schema line, hence two line breaks.
    EXPECT_EQ(instruction(APPEAL, ap).count(u'\n'), 2) << "no deadline, no deadline line";
    // An act kind the builder does not know falls back to the verdict wording.
    ap.appeal_obj = QStringLiteral("решение");
    ap.deadline = AppealDeadline { D("2025-03-01"), D("2025-03-17"), true, -1 };
    auto lines = instruction(APPEAL, ap).split(u'\n');
    EXPECT_TRUE(lines[0].contains(QStringLiteral("жалобу защитника на приговор суда")));
    // The deadline sits on the second line. A missed one also carries the order to put it first
    // among the warnings; once the flag is cleared, only the message remains.
    EXPECT_EQ(lines[1], ap.deadline->message() + QStringLiteral(" Предупреди об этом первым пунктом warnings."));
    ap.deadline->missed = false;
    EXPECT_EQ(instruction(APPEAL, ap).split(u'\n')[1], ap.deadline->message());

    // The defender's fields, blank ones left out.
    procedural::Group g(FIELDS_GROUP,
        { std::make_shared<procedural::FieldItem>("a", "Доводы", "  [ФИО_1] не виновен "),
            std::make_shared<procedural::FieldItem>("b", "Пусто", "  ") });
    ap.group = &g;
    lines = instruction(APPEAL, ap).split(u'\n');
    // Checking from the end shows that the defender's data stands directly before the closing
    // schema line. Values are trimmed, and the whitespace-only field produces no bullet.
    EXPECT_EQ(
        lines.mid(lines.size() - 3), (QStringList { "Сведения от защитника:", "- Доводы: [ФИО_1] не виновен", last }));
    // Leaves only the blank field. The whole section must then vanish, heading included, so the
    // model is not shown an empty list.
    g.documents.erase(g.documents.begin());
    EXPECT_EQ(_user_data(&g), QString());
}

TEST(CrimInstruction, TaskBlockAttributes)
{
    // The block from the shared builder is the baseline: with no criminal attributes, the output
    // must match it exactly, including the escaping of the angle brackets.
    const QString plain
        = tasks::build_task_xml(TASK_TYPE, QStringLiteral("Сделай <это>"), QStringLiteral("2025-03-01"));
    EXPECT_EQ(task_xml(Json::object(), QStringLiteral("Сделай <это>"), QStringLiteral("2025-03-01")), plain);
    // Neither entry yields an attribute; the title in particular is a form value that never enters
    // the task tag.
    EXPECT_EQ(task_xml(Json { { "criminal", { { "doc_kind", "" }, { "title", "x" } } } },
                  QStringLiteral("Сделай <это>"), QStringLiteral("2025-03-01")),
        plain);
    // The attributes come out in a fixed order, with doc_kind before style, although the
    // parameters are written here the other way round.
    const QString some
        = task_xml(Json { { "criminal", { { "style", "ораторский" }, { "doc_kind", "closing_speech" } } } },
            QStringLiteral("И"), QStringLiteral("2025-03-01"));
    EXPECT_TRUE(some.startsWith(QStringLiteral(
        "<task type=\"criminal_document\" today=\"2025-03-01\" doc_kind=\"closing_speech\" style=\"ораторский\">\n")))
        << some.toStdString();
    // A value containing double quotes is wrapped in single quotes and keeps its quotes as they
    // are, while angle brackets are still escaped. Code that searches for the attribute must allow
    // for both quote styles.
    const QString quoted = task_xml(Json { { "criminal", { { "motion_type", "О \"вызове\" > <" } } } },
        QStringLiteral("И"), QStringLiteral("2025-03-01"));
    EXPECT_TRUE(quoted.startsWith(QStringLiteral(
        "<task type=\"criminal_document\" today=\"2025-03-01\" motion_type='О \"вызове\" &gt; &lt;'>\n")))
        << quoted.toStdString();
}

TEST(CrimInstruction, EstimateMinutes)
{
    const auto words = [](int n) {
        QStringList w;
        for (int i = 0; i < n; ++i)
            w << QStringLiteral("слово");
        return w.join(u' ');
    };
    // The rows fit 120 words a minute, rounded half to even, with a floor of one minute: 300 words
    // are 2.5 and give 2, 420 are 3.5 and give 4, and 60 are 0.5 and still give 1.
    const struct {
        int words;
        int minutes;
    } cases[] = { { 0, 1 }, { 60, 1 }, { 150, 1 }, { 180, 2 }, { 300, 2 }, { 420, 4 } };
    for (const auto& c : cases) {
        // Split over a section and a plain paragraph; headings do not count.
        const int half = c.words / 2;
        // If headings were counted, the 300-word row would reach 352 words, about 2.9 minutes, and
        // give 3 instead of 2. The last section has no paragraphs and must add nothing.
        const Json data = { { "body",
            Json::array({ Json { { "heading", words(50).toStdString() },
                              { "paragraphs", Json::array({ words(half).toStdString() }) } },
                words(c.words - half).toStdString(), Json { { "heading", "Без абзацев" } } }) } };
        EXPECT_EQ(estimate_minutes(data), c.minutes) << c.words;
    }
    EXPECT_EQ(estimate_minutes(Json::object()), 1);
    // Numbers and objects where text is expected are skipped without an exception, so a malformed
    // body still gets the minimum.
    EXPECT_EQ(estimate_minutes(Json { { "body",
                  Json::array({ 12345, Json { { "paragraphs", Json::array({ Json { { "a", 1 } } }) } } }) } }),
        1);
}

// --- the runner on a fixture case ---

namespace {

// The runner under test is built over the base fixture's database and service runner. A test that
// restarts those must drop it first and call build() afterwards.
struct CriminalTest : verdolina::testing::AnalysisTest {
    std::unique_ptr<CriminalTasks> crim;
    std::int64_t case_id = 0, petrov = 0;

    void SetUp() override
    {
        // Has to come first, because the inserts below already use the database it opens.
        AnalysisTest::SetUp();
        petrov = db->insert("INSERT INTO party(kind, name) VALUES('ФЛ', 'Петров Пётр Петрович')");
        // The order number, case number and represented party set here are looked for later in the
        // finished document, so changing them breaks those checks.
        case_id = db->insert("INSERT INTO cases(title, procedure, represent_party_id, article, criminal_case_no, "
                             "order_no) VALUES('Петров', 'УПК', ?, 'ч. 1 ст. 158 УК РФ', '12401', '777')",
            { petrov });
        db->run("INSERT INTO case_party(case_id, party_id, role) VALUES(?,?,'Подсудимый')", { case_id, petrov });
        db->run("INSERT INTO profile(last_name, first_name, middle_name, is_advocate) VALUES('Защитина', 'Анна', "
                "'Олеговна', 1)");
        build();
    }

    void build()
    {
        crim = std::make_unique<CriminalTasks>(
            procedural::GenerationEnv { *db, *runner, data }, QStringLiteral("2025-03-10"));
        crim->on_progress = runner->on_progress;
    }

    std::int64_t start(const Json& params)
    {
        CrimStartOptions o;
        o.params = params;
        // Uses empty arguments, so a motion gets only the fixed lines. The name passed to start()
        // below is the same for every kind and does not decide the file name, which comes from the
        // answer or the form.
        o.instruction = instruction(text_of(params), {});
        return crim->start(case_id, QStringLiteral("Речь в прениях"), o);
    }

    static QString text_of(const Json& params)
    {
        // A missing kind reads as a motion, matching what the runner itself assumes.
        return QString::fromStdString(params.value("doc_kind", std::string("motion")));
    }

    // Sends the whole JSON as one text delta between a start and a done event. Any JSON value is
    // accepted, which lets a test send an answer of the wrong shape.
    static Reply answer(const Json& data)
    {
        return Reply::events({ Chunk::event("start", { { "engine", "fake-engine" }, { "prompt_version", "cr-1" } }),
            Chunk::event("delta", { { "text", data.dump() } }),
            Chunk::event("done", { { "stop_reason", "end_turn" }, { "usage", { { "input_tokens", 1 } } } }) });
    }

    // The minutes can be any JSON type, to test values a model might wrongly send. Null minutes or
    // a null title leave the key out altogether instead of writing a null.
    static Json speech(const Json& minutes, const char* title = "Речь защитника")
    {
        QStringList w;
        // 297 words and three more: 300 words, 2.5 minutes, 2 by the even rule.
        for (int i = 0; i < 297; ++i)
            w << QStringLiteral("довод");
        Json a = { { "body", Json::array({ w.join(u' ').toStdString(), "[ФИО_1] не виновен." }) },
            { "demands", Json::array({ "Оправдать" }) } };
        if (title)
            a["title"] = title;
        if (!minutes.is_null())
            a["speech_minutes"] = minutes;
        return a;
    }
};

} // namespace

// Each of the five cases leaves a document and a reading copy, so ten files are expected at the
// end even though all the speeches share one title.
TEST_F(CriminalTest, ASpeechGivesTheDocumentTheReadingCopyAndItsLength)
{
    // Only a non-negative number is taken from the answer, and its fraction is cut: 7.9 gives 7.
    // Text, a boolean, a negative number or no value at all leads to the estimate from the 300
    // words, which is 2.
    const struct {
        Json minutes;
        std::int64_t expected;
        bool estimate;
    } cases[] = { { 7.9, 7, false }, { "12", 2, true }, { true, 2, true }, { -3, 2, true }, { nullptr, 2, true } };
    for (const auto& c : cases) {
        svc.script("/llm/messages", { answer(speech(c.minutes)) });
        const std::int64_t id = start({ { "doc_kind", "closing_speech" }, { "style", "ораторский" } });
        EXPECT_EQ(crim->queue.get(id).payload["mode"], "deep");
        const tasks::Task t = crim->run(id);
        // Stops here on failure, since the result and its files are read straight afterwards.
        ASSERT_EQ(t.status, TaskStatus::DONE) << t.error.value_or("").toStdString();
        const CrimResult r = crim->crim_result(id);
        EXPECT_EQ(r.doc_kind, SPEECH);
        EXPECT_EQ(r.speech_minutes, c.expected) << c.minutes.dump();
        EXPECT_EQ(r.speech_estimate, c.estimate) << c.minutes.dump();
        ASSERT_TRUE(r.reading_path);
        EXPECT_TRUE(std::filesystem::exists(*r.reading_path));
        EXPECT_EQ(r.reading_path->parent_path(), r.path.parent_path());
        const QString text = docx::docx_text(r.path);
        EXPECT_TRUE(text.contains(QStringLiteral("ордер № 777"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("12401")));
        EXPECT_TRUE(text.contains(QStringLiteral("Петров Пётр Петрович")));
        // The answer held only the placeholder [ФИО_1], so finding the full name proves it was put
        // back after the reply, in the reading copy too.
        EXPECT_TRUE(docx::docx_text(*r.reading_path).contains(QStringLiteral("Петров Пётр Петрович не виновен")));
    }
    // The second speech of one title got its own files: nothing overwritten.
    EXPECT_EQ(count_files(data / "results"), 10u);
    // The task block carried the parameters; the person's name never left.
    const std::string sent = llm_log();
    // The quotes appear with backslashes because the log holds the task block inside a JSON
    // string.
    EXPECT_NE(sent.find(R"(doc_kind=\"closing_speech\" style=\"ораторский\")"), std::string::npos);
    EXPECT_EQ(sent.find("Петров"), std::string::npos);
    // One history row and one finished generation are expected for each of the five runs.
    EXPECT_EQ(db->query_one("SELECT count(*) AS n FROM request_history WHERE module='criminal'")->to_int("n"), 5);
    EXPECT_EQ(db->query_one("SELECT count(*) AS n FROM generation WHERE task_type='criminal_document' AND "
                            "status='done'")
                  ->to_int("n"),
        5);
}

TEST_F(CriminalTest, TitleFromTheFormOnlyWhenTheAnswerHasNone)
{
    // The replies are used in order: the first has no title, the second brings its own. Both runs
    // send the same form title, so only the answer differs.
    svc.script("/llm/messages", { answer(speech(nullptr, nullptr)), answer(speech(nullptr, "Своя речь")) });
    const Json params = { { "title", "Жалоба из формы" } };
    const std::int64_t a = start(params);
    ASSERT_EQ(crim->run(a).status, TaskStatus::DONE);
    const CrimResult ra = crim->crim_result(a);
    EXPECT_EQ(util::path_to_qstring(ra.path.filename()), "Жалоба из формы.docx");
    EXPECT_EQ(ra.doc_kind, MOTION) << "no kind reads as a motion";
    EXPECT_EQ(ra.speech_minutes, std::nullopt);
    EXPECT_EQ(ra.reading_path, std::nullopt);
    // A motion stores nothing but its kind: no minutes, no estimate flag and no reading copy, even
    // though the answer is shaped like a speech.
    EXPECT_EQ(ra.extra, (Json { { "doc_kind", "motion" } }));
    const std::int64_t b = start(params);
    ASSERT_EQ(crim->run(b).status, TaskStatus::DONE);
    EXPECT_EQ(util::path_to_qstring(crim->crim_result(b).path.filename()), "Своя речь.docx");
}

TEST_F(CriminalTest, HostileTitlesStayInsideTheResultsFolder)
{
    const std::string long_title(300, 'x');
    // Covers a device name reserved on Windows, parent steps with either slash, a plain separator,
    // and a title longer than a file name may be.
    const std::vector<std::string> titles = { "CON", "..\\..\\x", "a/b", "../../../etc/passwd", long_title };
    const auto out = data / "results" / ("case_" + std::to_string(case_id));
    for (const auto& title : titles) {
        svc.script("/llm/messages", { answer(speech(4, title.c_str())) });
        const std::int64_t id = start({ { "doc_kind", "closing_speech" } });
        ASSERT_EQ(crim->run(id).status, TaskStatus::DONE) << title;
        const CrimResult r = crim->crim_result(id);
        for (const auto& p : { r.path, *r.reading_path }) {
            // The parent must equal the case folder exactly, so a separator surviving from "a/b"
            // fails the test even though the file would still lie below that folder.
            EXPECT_EQ(p.parent_path(), out) << title << " -> " << p;
            EXPECT_TRUE(std::filesystem::is_regular_file(p)) << p;
            EXPECT_LE(util::path_to_qstring(p.filename()).size(), 255) << p;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(data / "etc") || std::filesystem::exists(dir / "etc"));
    // Five titles with two files each; fewer would mean that two titles were reduced to one name
    // and overwrote each other.
    EXPECT_EQ(count_files(out), 10u);
}

TEST_F(CriminalTest, ARestartAfterGenerateResumesAtDocx)
{
    svc.script("/llm/messages", { answer(speech(5)) });
    const std::int64_t id = start({ { "doc_kind", "closing_speech" } });
    // Start parameters are stored under their own key exactly as given, without defaults filled
    // in.
    Json p = crim->queue.get(id).payload;
    EXPECT_EQ(p["criminal"], (Json { { "doc_kind", "closing_speech" } }));
    crim->_step_prepare(id, p);
    // Read again from the queue because the prepare step saves its results there; the copy taken
    // earlier would lack them.
    p = crim->queue.get(id).payload;
    crim->_step_generate(id, p);
    // Puts the task in the state an interrupted run leaves: the answer is saved, the next step is
    // the document, and the task waits in the queue.
    crim->queue.update(id, TaskFields().step(QStringLiteral("docx")).status(TaskStatus::QUEUED));
    crim.reset();
    restart();
    build();
    ASSERT_EQ(crim->run(id).status, TaskStatus::DONE);
    // The count still stands at one after the restart, so the document and its five minutes came
    // from the stored answer and no second request was made.
    EXPECT_EQ(svc.count("/llm/messages"), 1u);
    EXPECT_EQ(crim->crim_result(id).speech_minutes, 5);
}

TEST_F(CriminalTest, AnUnreadableAnswerFailsWithoutADocument)
{
    // The array is valid JSON but not the object the document needs, so this tests the check of
    // the shape and not the parser.
    svc.script("/llm/messages", { answer(Json::array({ 1 })) });
    const std::int64_t id = start({ { "doc_kind", "appeal" } });
    const tasks::Task t = crim->run(id);
    EXPECT_EQ(t.status, TaskStatus::FAILED);
    EXPECT_EQ(t.error, "bad_response");
    EXPECT_EQ(
        db->query_one("SELECT status FROM generation WHERE id=?", { t.payload["generation_id"].get<std::int64_t>() })
            ->to_text("status"),
        "error");
    // The folder must be absent, not just empty: nothing may be created on disk before the answer
    // has been accepted.
    EXPECT_FALSE(std::filesystem::exists(data / "results" / ("case_" + std::to_string(case_id))));
}

TEST_F(CriminalTest, AppealTermOnTheCaseDocuments)
{
    const auto cal = weekends();
    const QString verdict = QStringLiteral("приговор");
    const auto e = db->insert("INSERT INTO event(case_id, date) VALUES(?, '2025-02-10')", { case_id });
    // The case folder is named after the appeal: its letter is no verdict.
    db->insert("INSERT INTO document(case_id, path, sha256) VALUES(?, 'Обжалование приговора Петрова/письмо.pdf', 'a')",
        { case_id });
    // The hint names the act that is missing and gives no value once a matching document exists,
    // as checked after the verdict is inserted.
    EXPECT_EQ(appeal_starting_point(*db, case_id, verdict), "Добавьте приговор суда первой инстанции");
    EXPECT_EQ(appeal_starting_point(*db, case_id, QStringLiteral("постановление")),
        "Добавьте постановление суда первой инстанции");
    EXPECT_FALSE(appeal_deadline(*db, case_id, verdict, { .cal = &cal }));
    const auto v = db->insert("INSERT INTO document(case_id, event_id, path, sha256) VALUES(?, ?, 'Обжалование "
                              "приговора Петрова/ПРИГОВОР.pdf', 'b')",
        { case_id, e });
    EXPECT_EQ(appeal_starting_point(*db, case_id, verdict), std::nullopt);
    const auto dl = appeal_deadline(*db, case_id, verdict, { .today = D("2025-03-10"), .cal = &cal });
    ASSERT_TRUE(dl);
    // The capitalised file name still matches. With no summary yet, the linked event supplies 10
    // February; 15 days later is Tuesday the 25th, already past on 10 March.
    EXPECT_EQ(dl->act_date, D("2025-02-10"));
    EXPECT_EQ(dl->deadline, D("2025-02-25"));
    EXPECT_TRUE(dl->missed);
    db->run("INSERT INTO document_summary(document_id, json) VALUES(?, ?)",
        { v, QStringLiteral(R"({"doc_type": "Приговор", "date": "2025-03-03"})") });
    // The summary date now outranks the event date: 3 March plus 15 is Tuesday 18 March.
    EXPECT_EQ(
        appeal_deadline(*db, case_id, verdict, { .today = D("2025-03-10"), .cal = &cal })->deadline, D("2025-03-18"));
    // Without a calendar the built-in one counts (23.02.2026 is a holiday there).
    const auto builtin = appeal_deadline(*db, case_id, verdict, { .act_date = QStringLiteral("08.02.2026") });
    ASSERT_TRUE(builtin);
    // 8 February plus 15 is 23 February, and the expected day is asked of the built-in calendar
    // itself, so updates to its data do not break the test. No today is given, so days_left and
    // missed go unchecked.
    EXPECT_EQ(builtin->deadline, deadlines::ProdCalendar::load().next_workday(D("2026-02-23")));
}
