// The background-task box followed through progress, waiting, done and
// failure, with its return to the idle view driven by a manual clock.
#include "support/qt_app.h"
#include "ui/sidebar.h"
#include "ui/ui_test_util.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <map>

using namespace verdolina::ui;
using verdolina::util::Json;

namespace {

// Shared by the fake progress_text and the expectations, so a test on this text checks that the
// box passes the source's wording through.
const QString kQuota = QStringLiteral("Лимит запросов исчерпан, продолжим автоматически");

// The queue rows and case titles the box reads, kept in memory.
struct Queue {
    // Ordered by id, so active_tasks hands the tasks over in ascending order whatever the order of
    // the put calls.
    std::map<qint64, verdolina::tasks::Task> rows;
    std::map<qint64, QString> case_titles;
    bool closed = false;
    // Counts calls of both active_tasks and get_task, which lets a test prove that the box did not
    // touch the queue.
    int reads = 0;

    // Replaces the whole row under that id, including an error set earlier. To change only the
    // status of a task, tests write to rows[id] directly.
    void put(qint64 id, const QString& kind, const QString& status, Json payload = Json::object())
    {
        verdolina::tasks::Task t;
        t.id = id;
        t.kind = kind;
        t.status = status;
        t.payload = std::move(payload);
        rows[id] = t;
    }

    // The closures hold a pointer to this Queue, so it must stay in place and outlive the box that
    // gets the source. Changes to rows or closed after the box is made are seen at its next call.
    TaskBoxSource source()
    {
        TaskBoxSource s;
        s.closed = [this] { return closed; };
        s.active_tasks = [this] {
            ++reads;
            std::vector<verdolina::tasks::Task> out;
            // Only unfinished tasks pass; done, failed and cancelled ones stay in rows, where
            // get_task can still find them.
            for (const auto& [id, t] : rows)
                if (QStringList({ "queued", "running", "waiting_input", "waiting_network", "waiting_quota" })
                        .contains(t.status))
                    out.push_back(t);
            return out;
        };
        s.get_task = [this](std::int64_t id) {
            ++reads;
            auto it = rows.find(id);
            // An unknown id throws rather than giving an empty task, and the box has to cope:
            // task_title(404) is expected to return a general title.
            if (it == rows.end())
                throw verdolina::tasks::TaskNotFound(id);
            return it->second;
        };
        // The fallback covers a payload without case_id, an id with no entry and an entry with an
        // empty title.
        s.analysis_title = [this](const Json& payload) {
            if (payload.contains("case_id")) {
                auto it = case_titles.find(payload["case_id"].get<qint64>());
                if (it != case_titles.end() && !it->second.isEmpty())
                    return it->second;
            }
            return QStringLiteral("Анализ папки дела");
        };
        // Statuses without a text of their own, such as "running" and "done", give the label. The
        // "Готово" expected for a done task with the label "Сводка" therefore comes from the box
        // itself.
        s.progress_text = [](const verdolina::tasks::ProgressEvent& ev) {
            const QString& status = ev.status;
            if (status == "waiting_network")
                return QStringLiteral("Нет соединения, повторим автоматически");
            if (status == "waiting_quota")
                return kQuota;
            if (status == "waiting_input")
                return QStringLiteral("Ожидает вашего решения");
            if (status == "failed")
                return QStringLiteral("Ошибка");
            if (status == "cancelled")
                return QStringLiteral("Отменено");
            return ev.label;
        };
        return s;
    }
};

// Builds an event with the fixed stage "stage" and 0.0 in the field before percent. Note the
// argument order: percent comes before label here, but after it in the event.
verdolina::tasks::ProgressEvent event(qint64 id, const QString& status, double percent = 0,
    const QString& label = "Распознавание", const std::optional<QString>& message = std::nullopt)
{
    return { id, "stage", label, 0.0, percent, status, message };
}

// The queue and the clock are members while each test keeps its box in a local variable, so the
// box is destroyed before the things it refers to. Rows put before make() are there when the box
// opens.
struct BoxTest : ::testing::Test {
    void SetUp() override { verdolina::testing::gui_app(); }
    std::unique_ptr<TaskWidget> make()
    {
        return std::make_unique<TaskWidget>(queue.source(), nullptr, clock.factory());
    }

    Queue queue;
    ManualClock clock;
};

// Declared ahead because expect_idle_after calls it before its definition.
void expect_idle(const TaskWidget& box);

// The box keeps showing task `id` until `ms` have passed, then the idle view.
void expect_idle_after(TaskWidget& box, ManualClock& clock, int ms, qint64 id)
{
    // Stopping one millisecond short pins the delay exactly: for 8000, the task must still show at
    // 7999 and be gone at 8000. No time may pass on the clock between the settling and this call.
    clock.advance(ms - 1);
    EXPECT_EQ(box.task_id, id);
    clock.advance(1);
    expect_idle(box);
}

void expect_idle(const TaskWidget& box)
{
    EXPECT_FALSE(box.task_id.has_value());
    EXPECT_EQ(box.title->text(), "Нет активных задач");
    EXPECT_EQ(box.stage->text(), "");
    EXPECT_EQ(box.bar->value(), 0);
    EXPECT_TRUE(box.btn->isHidden());
}

} // namespace

TEST_F(BoxTest, FollowsATaskThroughProgressWaitingAndDone)
{
    queue.case_titles[5] = "Иванов против ООО «Ромашка»";
    auto box = make();
    expect_idle(*box);
    EXPECT_EQ(box->objectName(), "TaskWidget");
    EXPECT_EQ(box->title->objectName(), "TaskTitle");
    EXPECT_EQ(box->title->textFormat(), Qt::PlainText);

    queue.put(12, "folder_analysis", "running", { { "case_id", 5 } });
    // The percentage is cut, not rounded: 41.7 shows as 41, and 99.9 below as 99, so the bar is
    // not full before the task is done. A message with Cyrillic text is appended to the label
    // after a colon.
    box->on_progress(event(12, "running", 41.7, "Распознавание", "стр. 3 из 10"));
    EXPECT_EQ(box->task_id, 12);
    EXPECT_EQ(box->title->text(), "Анализ папки: Иванов против ООО «Ромашка»");
    EXPECT_EQ(box->stage->text(), "Распознавание: стр. 3 из 10");
    EXPECT_EQ(box->bar->value(), 41);
    EXPECT_TRUE(box->btn->isHidden());

    // ASCII messages are technical and never shown; nor messages outside "running".
    box->on_progress(event(12, "running", 99.9, "Распознавание", "page 3/10"));
    EXPECT_EQ(box->stage->text(), "Распознавание");
    EXPECT_EQ(box->bar->value(), 99);
    box->on_progress(event(12, "waiting_network", 50, "Распознавание", "нет сети"));
    EXPECT_EQ(box->stage->text(), "Нет соединения, повторим автоматически");

    // Waiting for the user: the button, and each press asks once.
    queue.rows[12].status = "waiting_input";
    QSignalSpy cont(box.get(), &TaskWidget::continue_requested);
    box->on_task(queue.rows[12]);
    EXPECT_EQ(box->stage->text(), "Ожидает вашего решения");
    EXPECT_FALSE(box->btn->isHidden());
    box->btn->click();
    box->btn->click();
    // ASSERT, since the next line indexes the first recorded signal and must not run on an empty
    // list.
    ASSERT_EQ(cont.size(), 2);
    EXPECT_EQ(cont[0][0].toLongLong(), 12);

    // Done: "Готово" whatever the label, the bar full, idle 8000 ms later.
    queue.rows[12].status = "done";
    box->on_progress(event(12, "done", 100, "Сводка", "ёж"));
    EXPECT_EQ(box->stage->text(), "Готово");
    EXPECT_TRUE(box->btn->isHidden());
    // The done state arrives twice, as an event and as a task. The clock stands still in between,
    // so the return is due 8000 ms after both.
    box->on_task(queue.rows[12]);
    EXPECT_EQ(box->bar->value(), 100);
    expect_idle_after(*box, clock, 8000, 12);
}

// Waiting for a repeat: the network is named only when it was the network;
// a refusal of the service names its cause in words.
TEST_F(BoxTest, AWaitAfterTheServicesRefusalNamesItNotTheNetwork)
{
    auto box = make();
    queue.put(4, "folder_analysis", "waiting_network");
    const struct {
        std::optional<QString> error;
        const char* text;
    } cases[] = {
        { QStringLiteral("network"), "Нет соединения, повторим автоматически" },
        { std::nullopt, "Нет соединения, повторим автоматически" },
        { QStringLiteral("internal"),
            "Нейромодуль отклонил запрос (внутренняя ошибка сервера), повторим автоматически" },
        { QStringLiteral("rate_limited"),
            "Нейромодуль отклонил запрос (слишком много запросов), повторим автоматически" },
        // A code the client has no text for is named as it is, never dropped.
        { QStringLiteral("teapot"),
            "Нейромодуль отклонил запрос (ошибка нейромодуля, код teapot), повторим автоматически" },
    };
    // The event carries no error code, so for on_progress the cause can only come from the row in
    // the queue; it has to be set before the call. show_task gets the task itself and must reach
    // the same wording.
    for (const auto& c : cases) {
        queue.rows[4].error = c.error;
        box->on_progress(event(4, "waiting_network", 30));
        EXPECT_EQ(box->stage->text(), c.text);
        box->show_task(queue.rows[4]);
        EXPECT_EQ(box->stage->text(), c.text);
    }
}

TEST_F(BoxTest, FailedAndCancelledReturnAfterFourSeconds)
{
    auto box = make();
    // One box goes through both endings with the same id, so the second round also checks that a
    // box back at idle picks up a task again. The settled row is no longer active, which leaves
    // nothing else to show after 4000 ms.
    for (const char* status : { "failed", "cancelled" }) {
        queue.put(3, "contract_review", "running", { { "title", "" } });
        box->on_progress(event(3, "running", 60));
        queue.rows[3].status = status;
        box->on_task(queue.rows[3]);
        EXPECT_EQ(box->title->text(), "Проверка договора: документ");
        // Wrapping one side in QString compares the characters; two const char pointers would
        // compare addresses.
        EXPECT_EQ(box->stage->text(), status == QString("failed") ? "Ошибка" : "Отменено");
        EXPECT_EQ(box->bar->value(), 60); // kept where it was
        expect_idle_after(*box, clock, 4000, 3);
    }
}

TEST_F(BoxTest, ProgressCancelsAPendingReturn)
{
    auto box = make();
    queue.put(1, "analytics", "done");
    box->on_task(queue.rows[1]);
    clock.advance(5000);
    queue.put(2, "procedural", "running", { { "doc_type", "Исковое заявление" } });
    box->on_progress(event(2, "running", 10, "Генерация"));
    // The clock now stands at 15000 ms, well past the 8000 ms at which the return for task 1 was
    // due. Task 2 still showing means its progress cancelled that return.
    clock.advance(10000);
    EXPECT_EQ(box->task_id, 2);
    EXPECT_EQ(box->title->text(), "Генерация: Исковое заявление");
}

TEST_F(BoxTest, SettlingLeavesAPendingReturnInPlace)
{
    // A done settling, then another task waits for the user within 8000 ms:
    // the button shows, the return still happens at 8000 ms, and it shows the
    // unfinished task with the highest id.
    auto box = make();
    queue.put(4, "folder_analysis", "done");
    box->on_task(queue.rows[4]);
    clock.advance(3000);
    queue.put(6, "contract_review", "waiting_input", { { "title", "Договор аренды" } });
    box->on_task(queue.rows[6]);
    EXPECT_FALSE(box->btn->isHidden());
    queue.put(9, "transcription", "waiting_network", { { "path", "C:\\Записи\\заседание 12.03.mp3" } });
    // 3000 + 5000 reaches the 8000 ms counted from task 4, not from the later on_task for task 6.
    // Both 6 and 9 are unfinished then, and 9 wins although the box was never told of it.
    clock.advance(5000);
    EXPECT_EQ(box->task_id, 9);
    EXPECT_EQ(box->title->text(), "Транскрибация: заседание 12.03.mp3");
    EXPECT_EQ(box->stage->text(), "Нет соединения, повторим автоматически");
    EXPECT_TRUE(box->btn->isHidden());
}

TEST_F(BoxTest, OpensOnTheHighestUnfinishedTask)
{
    queue.put(4, "practice", "queued");
    queue.put(9, "expert_extract", "waiting_quota");
    queue.put(7, "criminal", "running");
    // The highest id of all, but done, so the box opens on 9 instead.
    queue.put(11, "analytics", "done");
    auto box = make();
    EXPECT_EQ(box->task_id, 9);
    EXPECT_EQ(box->title->text(), "Заключение эксперта: файл");
    EXPECT_EQ(box->stage->text(), kQuota);
    EXPECT_TRUE(box->btn->isHidden());
}

TEST_F(BoxTest, TitlesByKind)
{
    auto box = make();
    struct Case {
        const char* kind;
        Json payload;
        const char* title;
    } cases[] = {
        { "contract_review", { { "title", "Договор поставки" } }, "Проверка договора: Договор поставки" },
        { "criminal", Json::object(), "Генерация: документ" },
        { "analytics", { { "doc_type", nullptr } }, "Анализ: дело" },
        { "analytics", { { "doc_type", "Позиция оппонента" } }, "Анализ: Позиция оппонента" },
        { "practice", { { "title", "x" } }, "Судебная практика: анализ применимости" },
        { "practice_extract", Json::object(), "Судебный акт: файл" },
        { "transcription", { { "path", "" } }, "Транскрибация: запись" },
        { "transcription", { { "path", "/записи/" } }, "Транскрибация: запись" },
        { "transcription", { { "path", "/home/u/заседание.wav" } }, "Транскрибация: заседание.wav" },
        { "folder_analysis", Json::object(), "Анализ папки: Анализ папки дела" },
        { "folder_analysis", { { "case_id", 77 } }, "Анализ папки: Анализ папки дела" }, // no such case
    };
    for (const auto& c : cases) {
        queue.put(1, c.kind, "running", c.payload);
        EXPECT_EQ(box->task_title(1), QString::fromUtf8(c.title)) << c.kind << " " << c.payload.dump();
    }
    EXPECT_EQ(box->task_title(404), "Фоновая задача");
}

TEST_F(BoxTest, WorkOutsideTheQueueHasNoButton)
{
    auto box = make();
    QSignalSpy cont(box.get(), &TaskWidget::continue_requested);
    // Ids of 0 and below name no queue row, so task_id stays empty. The title then comes from the
    // event's label and the stage from its message, even with a status other than "running".
    box->on_progress(event(-1, "waiting_input", 30, "Резервная копия", "Архивирование базы"));
    EXPECT_FALSE(box->task_id.has_value());
    EXPECT_EQ(box->title->text(), "Резервная копия");
    EXPECT_EQ(box->stage->text(), "Архивирование базы");
    EXPECT_TRUE(box->btn->isHidden());
    box->on_progress(event(0, "failed", 30, "Резервная копия"));
    EXPECT_EQ(box->stage->text(), "Ошибка");
    box->btn->click(); // hidden, and nothing to continue anyway
    EXPECT_EQ(cont.size(), 0);
}

TEST_F(BoxTest, NothingChangesOnceTheContextIsClosed)
{
    auto box = make();
    queue.put(2, "folder_analysis", "done");
    box->on_task(queue.rows[2]);
    queue.put(5, "folder_analysis", "running");
    queue.closed = true;
    // Taken after the box has settled on task 2, so any later read can only come from the pending
    // return. Without the closed check, the return at 8000 ms would find task 5 running and switch
    // to it.
    const int reads = queue.reads;
    clock.advance(8000);
    EXPECT_EQ(box->task_id, 2);
    EXPECT_EQ(box->stage->text(), "Готово");
    EXPECT_EQ(queue.reads, reads);
}
