// The page «Транскрибация» offscreen over a real context: control states,
// starting with its questions and the source probe against the loopback
// mirror, following, history, the table, labelling, saving, exports and
// adding to a case.
#include "transcribe_fixture.h"
#include "ui/backup_ui.h"
#include "ui/pages/transcribe.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>

using namespace verdolina;
using namespace verdolina::testing;
using verdolina::ui::TranscribePage;
namespace fs = std::filesystem;

namespace {

// Adds the page to the fixture. Tests call the page's slots and set its fields directly, and read
// the outcome from its widgets, the recorded prompts and the task queue.
struct TranscribeScreen : TranscribeUi {
    std::unique_ptr<TranscribePage> make()
    {
        auto p = std::make_unique<TranscribePage>(*ctx);
        p->ram_warning.reset(); // the test machine's memory is not the point
        return p;
    }
    // Being a member of the derived struct, the page is destroyed before the fixture's destructor
    // shuts down the context that it refers to.
    std::unique_ptr<TranscribePage> page = nullptr;
    // Created at the first call, not in the constructor, so a test can first store tasks or cases
    // for the page to find when it starts.
    TranscribePage& pg()
    {
        if (!page)
            page = make();
        return *page;
    }
    // Segments with pauses: 0-2, 2.5-4 (no pause), 5-6 (1.0 s), 6.9-8 (0.9 s).
    static transcribe::Transcript four()
    {
        return transcript({ seg(0, 2, "Слушается дело", "Спикер 1"), seg(2.5, 4, "Истец здесь", "Спикер 1"),
            seg(5, 6, "Да, ваша честь", "Спикер 2"), seg(6.9, 8, "Продолжайте", "Спикер 1") });
    }
    // Stores the transcript as a finished task and opens it by id, so the page holds a copy read
    // from the queue and later saves can be compared with the stored one.
    std::int64_t open(const transcribe::Transcript& tr)
    {
        const auto id = finished(tr);
        pg()._open_task(id);
        return id;
    }
    // The table's text in column `c`, top to bottom. Each row must have an item there, as the
    // pointer is not checked.
    QStringList col(int c)
    {
        QStringList out;
        for (int r = 0; r < pg().table->rowCount(); ++r)
            out << pg().table->item(r, c)->text();
        return out;
    }
    // Lists tasks whatever their status, ended ones too; the tests rely on the earliest being at
    // index 0.
    std::vector<tasks::Task> transcription_tasks() { return runner().queue.list({}, transcribe::KIND); }
};

// Goes through the page's states in turn: nothing open, a transcript without speakers, adding to a
// case, a transcript with speakers, a recognition under way.
TEST_F(TranscribeScreen, ControlStatesFollowBusyTranscriptAddingAndSpeakers)
{
    TranscribePage& p = pg();
    EXPECT_TRUE(p.path->isEnabled());
    EXPECT_FALSE(p.btn_start->isEnabled());
    EXPECT_TRUE(p.btn_cancel->isHidden());
    EXPECT_TRUE(p.bar->isHidden());
    // The casts give the list one element type; pointers to different widget classes would not let
    // the loop deduce one.
    for (QWidget* w : { (QWidget*)p.search, (QWidget*)p.btn_case, (QWidget*)p.table, (QWidget*)p.speaker })
        EXPECT_FALSE(w->isEnabled());
    EXPECT_FALSE(p.empty_hint->isHidden());
    EXPECT_EQ(p.res_title->text(), "Стенограмма");
    EXPECT_EQ(p.n_speakers->minimum(), 2);
    EXPECT_EQ(p.n_speakers->maximum(), 8);
    EXPECT_EQ(p.n_speakers->value(), 3);
    EXPECT_EQ(p.preset_state->text(),
        "модуль распознавания речи загрузится при первом запуске (≈ 1,5 ГБ, один раз; дальше — без интернета)");

    // Blanks count as an empty field, but a pair of quotes is enough to enable the button. It is
    // start() that strips the quotes and then refuses the empty path.
    p.path->setText("  ");
    EXPECT_FALSE(p.btn_start->isEnabled());
    p.path->setText("\"\"");
    EXPECT_TRUE(p.btn_start->isEnabled());

    // The page is not told of the installation; the state text has changed by the time a
    // transcript is opened.
    install_model();
    // A segment without a speaker label: the transcript can be edited and added to a case, but
    // there is no speaker to give a role to.
    open(transcript({ seg(0, 1, "без меток") }));
    EXPECT_EQ(p.preset_state->text(), "модуль распознавания речи загружен — готово к работе");
    EXPECT_TRUE(p.btn_case->isEnabled());
    EXPECT_TRUE(p.table->isEnabled());
    EXPECT_FALSE(p.speaker->isEnabled());
    EXPECT_FALSE(p.btn_speaker_role->isEnabled());
    EXPECT_TRUE(p.empty_hint->isHidden());
    // The flags are plain fields, so a test that sets one must call _update_controls() for the
    // widgets to follow. Adding blocks a second adding but not saving.
    p.adding = true;
    p._update_controls();
    EXPECT_FALSE(p.btn_case->isEnabled());
    EXPECT_TRUE(p.btn_save->isEnabled());
    p.adding = false;

    open(four());
    EXPECT_TRUE(p.speaker->isEnabled());
    EXPECT_TRUE(p.btn_speaker_role->isEnabled());
    // No task 99 exists. That `task_id` holds a value is enough for the controls to treat a
    // recognition as running.
    p.task_id = 99;
    p._update_controls();
    EXPECT_FALSE(p.path->isEnabled());
    EXPECT_FALSE(p.case_->isEnabled());
    EXPECT_FALSE(p.btn_start->isEnabled());
    EXPECT_FALSE(p.btn_cancel->isHidden());
    EXPECT_TRUE(p.btn_docx->isEnabled()); // a finished transcript stays usable meanwhile
}

TEST_F(TranscribeScreen, SizeTextsAndTheDateField)
{
    // The unit changes at 400 MiB, 419430400 bytes. One byte less rounds to 400 МБ; the limit
    // itself is 0.39 of a gibibyte and reads 0,4 ГБ. 1610612736 is exactly 1.5 times 2^30, and
    // zero is raised to 1 МБ.
    EXPECT_EQ(ui::approx_size(419430399), "≈ 400 МБ");
    EXPECT_EQ(ui::approx_size(419430400), "≈ 0,4 ГБ");
    EXPECT_EQ(ui::approx_size(1610612736), "≈ 1,5 ГБ");
    EXPECT_EQ(ui::approx_size(0), "≈ 1 МБ");
    EXPECT_TRUE(ui::thirdparty_text(419430399).contains("Объём ≈ 400 МБ.\n\nВаши записи"));
    pg().date->setDate(QDate(2025, 3, 5));
    // The field shows day, month and year, while _date() gives the ISO form that goes into the
    // task's payload.
    EXPECT_EQ(pg().date->text(), "05.03.2025");
    EXPECT_EQ(pg()._date(), "2025-03-05");
}

// Checks run in start() before anything is queued: the file must exist, its extension should look
// like a recording, and memory may call for a question. A no at either question leaves the queue
// empty.
TEST_F(TranscribeScreen, AQuotedPathStartsAndTheChecksAskFirst)
{
    // With the model in place start() has nothing to download and queues the task at once, without
    // the source probe.
    install_model();
    const auto wav = file("rec/заседание.WAV");
    const auto txt = file("rec/notes.txt");
    const auto bare = file("rec/noext");
    TranscribePage& p = pg();

    chosen = util::path_to_qstring(wav);
    p.pick_file();
    EXPECT_EQ(p.path->text(), chosen);
    EXPECT_EQ(filters.value(0),
        "Аудио и видео (*.mp3 *.wav *.m4a *.mp4 *.ogg *.webm *.aac *.flac *.wma *.mkv *.mov *.avi *.3gp *.amr "
        "*.mpeg *.mpg);;Все файлы (*.*)");
    chosen.clear();
    p.pick_file(); // cancelled: the field keeps its text
    EXPECT_EQ(p.path->text(), util::path_to_qstring(wav));

    // Without its quotes this path is empty, so it ends in the warning about a missing file,
    // before any question is asked.
    p.path->setText("\"\"");
    p.start();
    EXPECT_EQ(warns, QStringList { "Укажите существующий файл записи." });

    // One refused start for each row: the file, the memory warning to plant, the reply, and the
    // questions expected in order.
    struct Case {
        fs::path file;
        std::optional<QString> ram;
        std::deque<bool> answers;
        QStringList questions;
    };
    const QString ext_q = "Расширение файла не похоже на аудио или видео. Всё равно попробовать?";
    // A file with no extension gets the same question as a .txt. The recording's upper-case .WAV
    // passes the extension check, so its sole question is the one about memory.
    for (const Case& c :
        std::vector<Case> { { txt, std::nullopt, { false }, { ext_q } }, { bare, std::nullopt, { false }, { ext_q } },
            { wav, QStringLiteral("Мало памяти."), { false }, { "Мало памяти.\n\nНачать распознавание?" } } }) {
        questions.clear();
        answers = c.answers;
        p.ram_warning = c.ram;
        p.path->setText(util::path_to_qstring(c.file));
        p.start();
        EXPECT_EQ(questions, c.questions);
        EXPECT_TRUE(transcription_tasks().empty());
    }
    // With the warning cleared and a real recording no question is due. The reply queue is empty
    // by now, so an unexpected one would be declined and the task count below would fail.
    questions.clear();
    p.ram_warning.reset();
    p.case_->setCurrentIndex(0);
    p.date->setDate(QDate(2025, 3, 5));
    // Outer blanks go first, then the quotes, as in a path pasted from a file manager; the payload
    // must hold the bare path.
    p.path->setText("  \"" + util::path_to_qstring(wav) + "\" ");
    p.start();
    EXPECT_TRUE(questions.isEmpty());
    ASSERT_EQ(transcription_tasks().size(), 1u);
    const util::Json payload = transcription_tasks()[0].payload;
    EXPECT_EQ(payload["path"], util::path_to_utf8(wav));
    EXPECT_EQ(payload["allow_thirdparty"], false);
    EXPECT_EQ(payload["session_date"], "2025-03-05");
    EXPECT_TRUE(payload["case_id"].is_null());
    // The page follows its new task from the moment start() returns, which is why the path field
    // is locked already.
    EXPECT_EQ(p.task_id, transcription_tasks()[0].id);
    EXPECT_EQ(p.status->text(), "Подготовка…");
    EXPECT_FALSE(p.path->isEnabled());
    EXPECT_EQ(mirror.total_requests(), 0u); // nothing to download: no probe
}

// Without an installed model start() first finds out which source has it. The task is created when
// the probe has answered and, for the outside source, the user has agreed; `allow_thirdparty`
// records that consent.
TEST_F(TranscribeScreen, TheSourceProbeAsksForConsentOnlyForTheOutsideSource)
{
    const auto wav = file("rec/a.wav");
    TranscribePage& p = pg();
    p.path->setText(util::path_to_qstring(wav));

    // The mirror lacks the model: the outside source, declined.
    answers = { false };
    // start() returns while the probe is still running, so the status and the disabled button can
    // be checked here. The reply arrives when wait_for() runs the event loop.
    p.start();
    EXPECT_EQ(p.status->text(), "Проверка источника загрузки модуля распознавания речи…");
    EXPECT_FALSE(p.btn_start->isEnabled());
    // Changing the text makes the page work out the button's state again. If that looked at the
    // path alone, a second start would be possible during the probe.
    p.path->setText(util::path_to_qstring(wav) + " "); // a keystroke while the probe runs
    EXPECT_FALSE(p.btn_start->isEnabled());
    ASSERT_TRUE(wait_for([&] { return !p.probing; }));
    EXPECT_EQ(titles.value(0), "Загрузка модуля распознавания речи");
    // The expected text is built from the runner's own download size, so the test holds when the
    // size of the model changes.
    EXPECT_EQ(questions.value(0), ui::thirdparty_text(runner().download_size(transcribe::DEFAULT_PRESET)));
    EXPECT_EQ(p.status->text(), "Загрузка отменена.");
    EXPECT_TRUE(p.btn_start->isEnabled());
    EXPECT_TRUE(transcription_tasks().empty());

    // Accepted: the task carries the consent.
    answers = { true };
    // The field still has the trailing blank from above; the path is trimmed, so the file is
    // found.
    p.start();
    ASSERT_TRUE(wait_for([&] { return !transcription_tasks().empty(); }));
    EXPECT_EQ(transcription_tasks()[0].payload["allow_thirdparty"], true);
    // Lets the first run leave the manager before the next start. Its row stays in the queue,
    // which is why the count expected below is two.
    ASSERT_TRUE(wait_for([&] { return mgr().running.isEmpty(); }));

    // The mirror has it: no question.
    serve_manifest();
    questions.clear();
    p.start();
    ASSERT_TRUE(wait_for([&] { return transcription_tasks().size() == 2; }));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(transcription_tasks()[1].payload["allow_thirdparty"], false);
}

// With both sources out of reach the probe has nothing to offer, so the page warns, queues nothing
// and can be started again.
TEST_F(TranscribeScreen, AProbeWithoutNetworkWarnsAndLeavesStartUsable)
{
    // Neither the mirror nor the hub can be reached.
    verdolina::testing::set_env("VERDOLINA_MODELS_URL", "http://127.0.0.1:1/models");
    transcribe::configure_sources({}, QStringLiteral("http://127.0.0.1:1"), {});
    TranscribePage& p = pg();
    p.path->setText(util::path_to_qstring(file("a.mp3")));
    p.start();
    // Three times the usual limit, to leave room for both sources to fail.
    ASSERT_TRUE(wait_for([&] { return !p.probing; }, 30000));
    EXPECT_EQ(warns,
        QStringList { "Нет соединения с интернетом. Модуль распознавания речи загружается один раз при первом "
                      "запуске, после этого распознавание работает без сети." });
    // The "checking the source" text must not stay behind after the warning, or the page would
    // look busy.
    EXPECT_TRUE(p.status->text().isEmpty());
    EXPECT_TRUE(p.btn_start->isEnabled());
    EXPECT_TRUE(transcription_tasks().empty());
}

// Several tasks may report progress at once; an event whose id is not the followed one must change
// neither the bar nor the status.
TEST_F(TranscribeScreen, ProgressOfTheFollowedTaskOnly)
{
    TranscribePage& p = pg();
    p.task_id = 5;
    p._update_controls();
    tasks::ProgressEvent ev { 6, "transcribe", "Распознавание речи", 0, 40.7, "running", QStringLiteral("чужое") };
    const int before = p.bar->value();
    p._on_progress(ev);
    EXPECT_EQ(p.bar->value(), before);
    EXPECT_TRUE(p.status->text().isEmpty());
    // The same event under the followed id now takes effect. The percentage is cut, not rounded:
    // 40.7 gives 40.
    ev.task_id = 5;
    p._on_progress(ev);
    EXPECT_EQ(p.bar->value(), 40);
    EXPECT_EQ(p.status->text(), "чужое");
    // A "chunk 3/10" message is technical and is not shown; the stage name takes its place.
    ev.message = QStringLiteral("chunk 3/10");
    p._on_progress(ev);
    EXPECT_EQ(p.status->text(), "Распознавание речи");
    // Waiting for the network takes precedence: the message and stage of the event are unchanged,
    // yet the connection text is shown.
    ev.status = "waiting_network";
    p._on_progress(ev);
    EXPECT_EQ(p.status->text(), "Нет соединения: загрузка продолжится автоматически.");
}

// Covers how a followed task can end and what the page then keeps: its text, whether it still
// follows the task, and which transcript is open.
TEST_F(TranscribeScreen, SettlingTextsForEveryEnd)
{
    TranscribePage& p = pg();
    // Follows task 7 anew on each call, because an end clears `task_id` and the next settled task
    // would otherwise be ignored.
    auto settle = [&](const QString& status, std::optional<QString> code) {
        p.task_id = 7;
        tasks::Task t;
        t.id = 7;
        t.kind = transcribe::KIND;
        t.status = status;
        t.error = code;
        p._on_settled(t);
        return p.status->text();
    };
    // Walks the whole table, so a code added later is covered too. The lines after it pin one
    // literal text and the general one used for an unknown or absent code.
    for (auto it = ui::ERRORS().begin(); it != ui::ERRORS().end(); ++it)
        EXPECT_EQ(settle("failed", it.key()), it.value());
    EXPECT_EQ(settle("failed", QStringLiteral("no_audio")), "В файле нет звуковой дорожки.");
    EXPECT_EQ(settle("failed", QStringLiteral("something_new")), "Ошибка распознавания.");
    EXPECT_EQ(settle("failed", std::nullopt), "Ошибка распознавания.");
    EXPECT_FALSE(p.task_id);
    // Waiting for the network is not an end: the task goes on by itself later, so the page keeps
    // following it. The check of _on_failed() below relies on that id.
    EXPECT_EQ(settle("waiting_network", std::nullopt),
        "Нет соединения: загрузка модуля распознавания речи продолжится автоматически.");
    EXPECT_EQ(p.task_id, 7);

    // A run that raised: the service code when it has one.
    p._on_failed(8, std::make_exception_ptr(api::ApiError("integrity")));
    EXPECT_EQ(p.task_id, 7); // another task: ignored
    p._on_failed(7, std::make_exception_ptr(api::ApiError("integrity")));
    EXPECT_EQ(p.status->text(), ui::ERRORS().value("integrity"));
    EXPECT_FALSE(p.task_id);

    // Done: the transcript opens. Cancelled with recognised segments: shown.
    const auto done = finished(four());
    p.task_id = done;
    tasks::Task t = runner().queue.get(done);
    p._on_settled(t);
    EXPECT_EQ(p.status->text(), "Распознавание завершено.");
    EXPECT_EQ(p.result_task, done);
    EXPECT_EQ(p.table->rowCount(), 4);
    EXPECT_EQ(p.history->currentData().toLongLong(), done);

    // Builds a run stopped half-way: a queued task whose payload already has one segment and 60 s
    // of duration, which the title shows as one minute.
    const auto stopped = runner().start("/rec/stopped.wav");
    runner().queue.patch_payload(stopped, transcribe::KIND,
        util::Json { { "segments", util::Json::array({ seg(0, 1, "первое").to_dict() }) }, { "duration", 60.0 } });
    db().run("UPDATE task_queue SET status='cancelled' WHERE id=?", { stopped });
    p.task_id = stopped;
    p._on_settled(runner().queue.get(stopped));
    EXPECT_EQ(p.status->text(), "Распознавание остановлено.");
    EXPECT_EQ(p.result_task, stopped);
    EXPECT_EQ(p.res_title->text(), "Стенограмма: stopped.wav · 1 мин · реплик: 1");
    // A cancelled task is shown but is not among the history entries, so the list goes back to its
    // placeholder at index 0.
    EXPECT_EQ(p.history->currentIndex(), 0);

    // Cancelled with nothing recognised: the result area stays.
    const auto empty = runner().start("/rec/empty.wav");
    db().run("UPDATE task_queue SET status='cancelled' WHERE id=?", { empty });
    p.task_id = empty;
    p._on_settled(runner().queue.get(empty));
    EXPECT_EQ(p.result_task, stopped);
}

// _may_replace() decides whether a new result may take the place of the open transcript. It asks
// up to two questions, whether to open the new one and whether to save the edits first, and asks
// neither when nothing is unsaved.
TEST_F(TranscribeScreen, AnUnsavedTranscriptIsReplacedOnlyWhenTheUserSaysSo)
{
    TranscribePage& p = pg();
    const auto first = open(four());
    // The edit is made in memory and flagged by hand, without the table; runner().transcript()
    // goes on reading the stored version.
    p.transcript->segments[0].text = "несохранённое";
    p.dirty = true;
    const QString head = "Распознавание завершено.";
    // A refusal loses nothing: the edits stay flagged, and the status tells where the new result
    // can be found.
    answers = { false };
    EXPECT_FALSE(p._may_replace(head));
    EXPECT_EQ(questions.value(0), head + " Открыть новую стенограмму? В открытой есть несохранённые правки.");
    EXPECT_EQ(p.status->text(), head + " Результат — в списке «Открыть:»; открытая стенограмма не изменена.");
    EXPECT_TRUE(p.dirty);

    // "Да", then "Нет" to saving: replaced, the edits dropped.
    questions.clear();
    answers = { true, false };
    EXPECT_TRUE(p._may_replace(head));
    EXPECT_EQ(questions,
        (QStringList { head + " Открыть новую стенограмму? В открытой есть несохранённые правки.",
            "Сохранить правки в текущей стенограмме?" }));
    EXPECT_EQ(runner().transcript(first)->segments[0].text, "Слушается дело");
    // "Да" and "Да": saved first.
    answers = { true, true };
    // `dirty` is not set again here. That this edit gets saved shows the flag survived the dropped
    // edits above: _may_replace() gives permission and leaves the transcript itself alone.
    p.transcript->segments[0].text = "исправлено";
    EXPECT_TRUE(p._may_replace(head));
    EXPECT_EQ(runner().transcript(first)->segments[0].text, "исправлено");
    EXPECT_FALSE(p.dirty);
    // After the save nothing is pending, so both checks agree without asking; the empty reply
    // queue would have turned a question into a no.
    questions.clear();
    EXPECT_TRUE(p._may_replace(head));
    EXPECT_TRUE(p._confirm_unsaved());
    EXPECT_TRUE(questions.isEmpty());
}

// An entry is made of date, file name and length. The name comes from the payload's path, not from
// the transcript's source, which is "x" in two of the three tasks.
TEST_F(TranscribeScreen, HistoryNewestFirstWithItsTextsAndAMissingTaskSaysSo)
{
    TranscribePage& p = pg();
    const auto a = finished(transcript({ seg(0, 1, "a") }), "/rec/hearing.m4a", QStringLiteral("2025-03-14"));
    const auto b = finished(transcript({ seg(0, 1, "b") }, "x", std::nullopt), "/rec/second.wav");
    const auto c = finished(transcript({ seg(0, 1, "c") }, "x", 600), "/rec/third.mp3", QStringLiteral("14.03"));
    p._reload_history();
    ASSERT_EQ(p.history->count(), 4);
    EXPECT_EQ(p.history->itemText(0), "— выберите —");
    EXPECT_EQ(p.history->itemData(1).toLongLong(), c);
    EXPECT_EQ(p.history->itemData(3).toLongLong(), a);
    // The day "14.03" is not an ISO date, so its part is empty while the separator stays. With no
    // day at all the entry starts at the name, and a missing duration gives a dash.
    EXPECT_EQ(p.history->itemText(1), " · third.mp3 · 10 мин");
    EXPECT_EQ(p.history->itemText(2), "second.wav · —");
    EXPECT_EQ(p.history->itemText(3), "14.03.2025 · hearing.m4a · 1 ч 05 мин");

    // Calls the slot with a row number as a user's choice would. Row 3 is the oldest task; its
    // session date goes into the date field as well.
    p._history_picked(3);
    EXPECT_EQ(p.result_task, a);
    EXPECT_EQ(p.date->date(), QDate(2025, 3, 14));
    EXPECT_EQ(p.res_title->text(), "Стенограмма: hearing.m4a · 1 ч 05 мин · реплик: 1");
    // Rebuilding the list must select the open transcript again, not fall back to the placeholder.
    p._reload_history();
    EXPECT_EQ(p.history->currentData().toLongLong(), a);
    p._history_picked(0); // "— выберите —"
    EXPECT_EQ(p.result_task, a);

    // The row vanishes without the page being told, so entry 2 still stands in the list. Picking
    // it warns, reloads the list (4 entries become 3) and keeps the open transcript.
    db().run("DELETE FROM task_queue WHERE id=?", { b });
    p._history_picked(2);
    EXPECT_EQ(warns, QStringList { "Стенограмма не найдена." });
    EXPECT_EQ(p.history->count(), 3);
    EXPECT_EQ(p.result_task, a);
}

// The case selector works both ways: opening a transcript sets it from the payload, and changing
// it afterwards writes to the open task.
TEST_F(TranscribeScreen, OpeningTakesTheStoredCaseAndAChangeOfCaseIsStored)
{
    const auto c = a_case(QStringLiteral("Иванов против Петрова"));
    TranscribePage& p = pg();
    p._reload_cases();
    const auto id = finished(four(), "/rec/h.m4a", QStringLiteral("2025-03-05"), c);
    p._open_task(id);
    EXPECT_EQ(p.case_->currentData().toLongLong(), c);
    // Selecting the case also fills the role list with its parties, each as role and name.
    EXPECT_TRUE(p.role->findText("Истец (Иванов Иван Иванович)") >= 0);
    p.case_->setCurrentIndex(0);
    EXPECT_TRUE(runner().queue.get(id).payload["case_id"].is_null());
    p.task_id = 1; // while a recognition runs, nothing is stored
    p.case_->setCurrentIndex(1);
    EXPECT_TRUE(runner().queue.get(id).payload["case_id"].is_null());
    p.task_id.reset();

    // Opened from a case card: that case, today, the focus on the file field.
    p.case_->setCurrentIndex(0);
    // A date far in the past, so that the switch to today can be seen.
    p.date->setDate(QDate(2020, 1, 1));
    p.open_for_case(c);
    EXPECT_EQ(p.case_->currentData().toLongLong(), c);
    EXPECT_EQ(p.date->date(), QDate::currentDate());
    p.open_for_case(987); // not in the list: the selection stays
    EXPECT_EQ(p.case_->currentData().toLongLong(), c);

    // A data change of another kind leaves the list; "cases" reloads it.
    const auto other = a_case(QStringLiteral("Новое дело"));
    emit ctx->data_changed("events");
    // The id is wrapped as qlonglong to match the type of the stored item data, since std::int64_t
    // may be a different type to QVariant on some platforms.
    EXPECT_EQ(p.case_->findData(QVariant::fromValue<qlonglong>(other)), -1);
    emit ctx->data_changed("cases");
    EXPECT_GE(p.case_->findData(QVariant::fromValue<qlonglong>(other)), 0);
    // The reload rebuilds the list yet keeps the selected case, found again by its id.
    EXPECT_EQ(p.case_->currentData().toLongLong(), c);
}

// A restore replaces every task row: the id of the open transcript now names
// a folder analysis, which neither a save, a change of case nor a cancel may
// touch.
TEST_F(TranscribeScreen, ARestoreClosesTheOpenTranscriptAndItsIdWritesNothing)
{
    const auto c = a_case(QStringLiteral("Иванов против Петрова"));
    TranscribePage& p = pg();
    p._reload_cases();
    const auto id = open(four());
    p.transcript->segments[0].text = QStringLiteral("правка");
    p.dirty = true;
    // A second task, so that both ids the page holds, that of the open transcript and that of the
    // followed run, are taken over by other work below.
    const auto running = runner().start("/rec/next.wav");
    p.task_id = running;

    const std::string analysis = R"({"case_id": 7, "doc_ids": [1]})";
    // Plays the restore by rewriting the rows in place: the ids stay the same while kind, payload
    // and status now belong to a folder analysis.
    db().run("UPDATE task_queue SET kind='folder_analysis', payload_json=?, status='done' WHERE id=?",
        { QString::fromStdString(analysis), id });
    db().run("UPDATE task_queue SET kind='folder_analysis', status='waiting_input' WHERE id=?", { running });
    // Puts the present settings into the database, so the reload finds a settings entry there like
    // the one in a restored copy.
    db().set_setting("app", util::parse(ctx->core->settings->snapshot()->to_json()));
    ui::reload_after_restore(*ctx);

    EXPECT_FALSE(p.transcript.has_value());
    EXPECT_FALSE(p.result_task.has_value());
    EXPECT_FALSE(p.task_id.has_value());
    EXPECT_TRUE(p.btn_cancel->isHidden());
    EXPECT_FALSE(p.btn_save->isEnabled());
    EXPECT_EQ(p.status->text(),
        "Стенограмма закрыта: данные восстановлены из резервной копии, несохранённые правки в неё не перенесены.");
    // With no transcript open save() reports false. Changing the case must not write either, which
    // the comparison of the payload below would reveal.
    EXPECT_FALSE(p.save());
    p.case_->setCurrentIndex(p.case_->findData(QVariant::fromValue<qlonglong>(c)));
    const tasks::Task after = runner().queue.get(id);
    EXPECT_EQ(after.kind, "folder_analysis");
    EXPECT_EQ(after.payload, util::parse(QString::fromStdString(analysis)));

    // Should an id outlive a restore elsewhere, the runner's writes refuse it.
    EXPECT_THROW(runner().save_transcript(id, four()), tasks::WrongTaskKind);
    EXPECT_THROW(runner().set_case(id, c, QStringLiteral("2025-01-01")), tasks::WrongTaskKind);
    EXPECT_THROW(runner().cancel(running), tasks::WrongTaskKind);
    // Compares the whole task, so a write that happened before one of the exceptions would show as
    // well.
    EXPECT_EQ(runner().queue.get(id), after);
    EXPECT_EQ(runner().queue.get(running).status, "waiting_input");
}

// The table is a view of the transcript: edits in its cells go back into the segments, while
// changes made to the segments need _fill_table() to appear.
TEST_F(TranscribeScreen, TheTableMarksPausesAndTakesEdits)
{
    TranscribePage& p = pg();
    open(four());
    // Start times are cut to whole seconds: 2.5 becomes 00:00:02 and 6.9 becomes 00:00:06.
    EXPECT_EQ(col(ui::COL_TIME), (QStringList { "00:00:00", "00:00:02", "00:00:05", "00:00:06" }));
    EXPECT_TRUE(p.table->item(0, ui::COL_TIME)->toolTip().isEmpty());
    EXPECT_TRUE(p.table->item(1, ui::COL_TIME)->toolTip().isEmpty());
    // The pause is the start minus the end of the row before: 5 - 4 = 1.0 s is marked, while 0.5 s
    // and 6.9 - 6 = 0.9 s are not. The first row has no predecessor and gets no mark.
    EXPECT_EQ(p.table->item(2, ui::COL_TIME)->toolTip(), "Перед репликой пауза — возможно, сменился говорящий");
    EXPECT_EQ(p.table->item(2, ui::COL_TIME)->foreground().color(), QColor("#2f6fed"));
    EXPECT_TRUE(p.table->item(3, ui::COL_TIME)->toolTip().isEmpty());
    EXPECT_FALSE(p.table->item(0, ui::COL_TIME)->flags() & Qt::ItemIsEditable);
    // A speaker label standing in for a missing role has a colour of its own.
    EXPECT_EQ(p.table->item(0, ui::COL_WHO)->foreground().color(), QColor("#6b7385"));

    // setText() raises the table's change signal just as typing does, so this goes through the
    // page's own edit handling, which trims the text and sets `dirty`.
    p.table->item(1, ui::COL_TEXT)->setText("  Истец явился ");
    EXPECT_EQ(p.transcript->segments[1].text, "Истец явился");
    EXPECT_TRUE(p.dirty);
    p.table->item(0, ui::COL_WHO)->setText(" Судья ");
    EXPECT_EQ(p.transcript->segments[0].role, "Судья");
    // Typing the row's own speaker label means no role, not a role of that name; an emptied cell
    // clears the role in the same way.
    p.table->item(0, ui::COL_WHO)->setText("Спикер 1");
    EXPECT_EQ(p.transcript->segments[0].role, std::nullopt);
    p.table->item(2, ui::COL_WHO)->setText("Судья");
    p.table->item(2, ui::COL_WHO)->setText("");
    EXPECT_EQ(p.transcript->segments[2].role, std::nullopt);

    p.transcript->segments[3].role = "Судья";
    p._fill_table();
    // The search ignores case and outer blanks and looks at the speaker column too: no text
    // contains the word, but row 3 has it as its role. Rows that do not match are hidden, not
    // removed, so row numbers still equal segment numbers.
    p.search->setText(" СУДЬЯ");
    EXPECT_EQ(p.found->text(), "найдено: 1");
    EXPECT_FALSE(p.table->isRowHidden(3));
    EXPECT_TRUE(p.table->isRowHidden(0));
    p.search->setText("");
    EXPECT_TRUE(p.found->text().isEmpty());
    EXPECT_FALSE(p.table->isRowHidden(0));

    // Selected rows: sorted, else the current row alone.
    p.table->clearSelection();
    // Takes away the current cell as well as the selection; otherwise the current row would count
    // as chosen.
    p.table->setCurrentCell(-1, -1);
    EXPECT_TRUE(p._selected_rows().empty());
    // Selected as 3, then 1, but returned in ascending order, which actions that work from the
    // first row depend on.
    p.table->item(3, 2)->setSelected(true);
    p.table->item(1, 2)->setSelected(true);
    EXPECT_EQ(p._selected_rows(), (std::vector<int> { 1, 3 }));
    p.table->clearSelection();
    // NoUpdate moves the current cell without selecting it, which leaves the fallback to the
    // current row.
    p.table->setCurrentCell(2, 2, QItemSelectionModel::NoUpdate);
    EXPECT_EQ(p._selected_rows(), (std::vector<int> { 2 }));
}

// The page is shown at a fixed size because heights depend on the column width and are worked out
// for rows in view.
TEST_F(TranscribeScreen, RowsInViewTakeTheHeightOfTheirWrappedText)
{
    TranscribePage& p = pg();
    p.resize(900, 700);
    p.show();
    open(transcript({ seg(0, 1, QString("слово ").repeated(200)), seg(2, 3, "коротко") }));
    // Lets pending layout and paint events run, after which the heights are settled.
    QApplication::processEvents();
    EXPECT_GT(p.table->rowHeight(0), 2 * p.table->rowHeight(1));
    const int before = p.table->rowHeight(1);
    // An edit measures its row again straight away; no event processing is needed in between.
    p.table->item(1, ui::COL_TEXT)->setText(QString("длинная правка ").repeated(120));
    EXPECT_GT(p.table->rowHeight(1), before);
}

// The labelling actions are assigning to selected rows, to the rows up to the next change of
// speaker, to all rows of one speaker, and automatically by voice.
TEST_F(TranscribeScreen, TheFourLabellingActions)
{
    TranscribePage& p = pg();
    std::vector<transcribe::Segment> segs;
    // Rows 0 to 2 belong to the first speaker and 3 to 7 to the second, with the same 1 s pause
    // between rows, so the speaker label is the one thing that marks a change.
    for (int i = 0; i < 8; ++i)
        segs.push_back(seg(i * 3.0, i * 3.0 + 2, QString::number(i), i < 3 ? "Спикер 1" : "Спикер 2"));
    open(transcript(segs));

    // Nothing chosen: nothing changes.
    p.role->setCurrentText("   ");
    p.table->selectRow(1);
    p.assign_role();
    p.assign_until_change();
    p.assign_speaker_role();
    EXPECT_FALSE(p.dirty);

    p.role->setCurrentText("Истец");
    p.table->clearSelection();
    for (int r : { 7, 3, 5 })
        p.table->item(r, 2)->setSelected(true);
    p.assign_role();
    for (int r : { 3, 5, 7 })
        EXPECT_EQ(p.transcript->segments[r].role, "Истец");
    // After assigning, the selection shrinks to the first of the changed rows.
    EXPECT_EQ(p._selected_rows(), (std::vector<int> { 3 }));
    EXPECT_TRUE(p.dirty);

    p.role->setCurrentText("Судья");
    // Starting at row 0 the role goes to rows 0, 1 and 2 and stops at row 3, where the speaker
    // differs. Row 3 is then selected, ready for the next role.
    p.table->selectRow(0);
    p.assign_until_change();
    EXPECT_EQ(p.transcript->segments[2].role, "Судья");
    EXPECT_EQ(p.transcript->segments[3].role, "Истец");
    EXPECT_EQ(p._selected_rows(), (std::vector<int> { 3 }));
    // On the last row no next speaker follows, so the row gets its role and the selection is left
    // empty.
    p.table->selectRow(7);
    p.assign_until_change();
    EXPECT_EQ(p.transcript->segments[7].role, "Судья");
    EXPECT_TRUE(p.table->selectedItems().isEmpty());

    p.role->setCurrentText("Ответчик");
    p.speaker->setCurrentText("Спикер 2");
    // Replaces roles assigned earlier: rows 3, 5 and 7 had one already and end up like the rest of
    // that speaker's rows.
    p.assign_speaker_role();
    for (int r = 3; r < 8; ++r)
        EXPECT_EQ(p.transcript->segments[r].role, "Ответчик");
    EXPECT_EQ(p.table->item(4, ui::COL_WHO)->text(), "Ответчик");

    // No voice data: the message, no change. With roles: the question first.
    p.dirty = false;
    answers = { true };
    p.auto_label();
    EXPECT_EQ(questions.value(0),
        "Автоматическая разметка заменит метки «Спикер N». Назначенные роли сохранятся. Продолжить?");
    EXPECT_EQ(infos,
        QStringList { "Для автоматической разметки нет данных о голосах в этой стенограмме — назначьте "
                      "роли вручную." });
    EXPECT_FALSE(p.dirty);
    // A refusal stops before the voice data is looked at, so the message about missing data does
    // not come either.
    answers = { false };
    infos.clear();
    p.auto_label();
    EXPECT_TRUE(infos.isEmpty());
}

// The opposite case: voice data is present and no role is assigned, so labelling starts without a
// question.
TEST_F(TranscribeScreen, AutoLabellingByVoiceRefillsTheSpeakers)
{
    TranscribePage& p = pg();
    std::vector<transcribe::Segment> segs;
    for (int i = 0; i < 6; ++i) {
        auto s = seg(i * 2.0, i * 2.0 + 1, QString::number(i));
        std::vector<double> f(50, 0.0);
        // Even rows peak at position 0 and odd rows at position 25 of the 50 values. The two
        // groups have nothing in common, so a split into two speakers is clear-cut.
        f[i % 2 == 0 ? 0 : 25] = 1.0;
        s.feat = f;
        segs.push_back(s);
    }
    open(transcript(segs));
    EXPECT_FALSE(p.speaker->isEnabled());
    p.n_speakers->setValue(2);
    p.auto_label();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(p.speaker->count(), 2);
    EXPECT_TRUE(p.speaker->isEnabled());
    EXPECT_EQ(col(ui::COL_WHO).value(0), "Спикер 1");
    EXPECT_TRUE(p.dirty);
}

// export_file() saves the transcript first, then asks for a target unless one is passed in, and
// returns the written path or nothing.
TEST_F(TranscribeScreen, ExportsWriteTheThreeFormatsAndALockedTargetIsAnError)
{
    TranscribePage& p = pg();
    // The name has two dots: the suggestion drops the last extension and keeps "запись.2025".
    const auto id = open(transcript({ seg(0, 1.5, "Слушается дело") }, "запись.2025.m4a", 90.0));
    // Nothing has created the folder "out" so far, so the first export also shows that a missing
    // target folder is made.
    for (const char* fmt : { "docx", "txt", "srt" }) {
        chosen = util::path_to_qstring(dir / "out" / (std::string("p.") + fmt));
        const auto written = p.export_file(fmt);
        ASSERT_EQ(written, chosen);
        EXPECT_GT(fs::file_size(util::path_from_qstring(chosen)), 0u);
        EXPECT_EQ(p.res_hint->text(), QString("Сохранено: p.") + fmt);
        EXPECT_EQ(suggestions.back(), QString("Протокол аудиозаписи запись.2025.") + fmt);
    }
    EXPECT_EQ(filters, (QStringList { "Документ Word (*.docx)", "Текст (*.txt)", "Субтитры (*.srt)" }));
    EXPECT_EQ(runner().queue.get(id).payload["edited"], true); // saved even without edits

    std::ifstream srt(dir / "out" / "p.srt", std::ios::binary);
    std::string head(3, '\0');
    srt.read(head.data(), 3);
    // The subtitles begin with the UTF-8 byte order mark, by which players recognise the encoding.
    EXPECT_EQ(head, "\xEF\xBB\xBF");

    chosen.clear();
    // A cancelled dialog writes no file, but the save came before it, as the hint says.
    EXPECT_EQ(p.export_file("txt"), std::nullopt);
    EXPECT_EQ(p.res_hint->text(), "Правки сохранены.");

    fs::create_directories(dir / "out" / "busy.docx"); // a folder stands where the file should go
    // The path is passed in, so no dialog opens; the failure is reported in a box and as an empty
    // result, not as an exception.
    EXPECT_EQ(p.export_file("docx", util::path_to_qstring(dir / "out" / "busy.docx")), std::nullopt);
    EXPECT_EQ(errors, QStringList { "Не удалось сохранить файл: с таким именем уже есть папка." });
}

// Adding runs in the background after its checks: a case must be chosen, and a transcript without
// roles needs a yes. `adding` is set in between and must be cleared on success and on failure.
TEST_F(TranscribeScreen, AddingToACaseAsksThenReportsTheNewDocument)
{
    TranscribePage& p = pg();
    const auto c = a_case(QStringLiteral("Иванов против Петрова"));
    p._reload_cases();
    const auto id = open(transcript({ seg(0, 1, "Слушается дело") }, "hearing.m4a"));
    p.case_->setCurrentIndex(0);
    p.add_to_case();
    EXPECT_EQ(infos, QStringList { "Выберите дело, к которому относится запись заседания." });

    p.case_->setCurrentIndex(p.case_->findData(QVariant::fromValue<qlonglong>(c)));
    p.transcript->segments[0].text = "правка";
    p.dirty = true;
    answers = { false };
    p.add_to_case();
    EXPECT_EQ(questions.back(), "Роли участников не назначены. Добавить стенограмму в дело без разметки?");
    EXPECT_NE(runner().transcript(id)->segments[0].text, "правка"); // not even saved
    EXPECT_EQ(count("SELECT COUNT(*) FROM document"), 0);

    // Created here, so the count below covers this one adding and not the setup before it.
    QSignalSpy changed(ctx.get(), &ui::AppContext::data_changed);
    p.date->setDate(QDate(2025, 3, 5));
    answers = { true };
    infos.clear();
    // Returns before the document exists, so the busy state can be checked now; the report comes
    // while wait_for() runs the event loop.
    p.add_to_case();
    EXPECT_TRUE(p.adding);
    EXPECT_FALSE(p.btn_case->isEnabled());
    EXPECT_EQ(p.res_hint->text(), "Добавляем стенограмму в дело…");
    ASSERT_TRUE(wait_for([&] { return !p.adding; }));
    EXPECT_TRUE(p.btn_case->isEnabled());
    // The edit refused a moment ago is stored now: after a yes the transcript is saved before it
    // goes into the case.
    EXPECT_EQ(runner().transcript(id)->segments[0].text, "правка");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), "cases");
    EXPECT_EQ(infos,
        QStringList { "Стенограмма добавлена в дело: событие от 05.03.2025 с документом «Протокол "
                      "аудиозаписи 05.03.2025 hearing.docx». Текст обезличивается и учитывается при "
                      "подготовке документов по делу." });
    ASSERT_TRUE(p.last_added);
    EXPECT_EQ(count("SELECT COUNT(*) FROM event WHERE case_id=?", { c }), 1);

    // The case removed meanwhile: the value error's own text.
    const auto gone = a_case(QStringLiteral("Удалённое дело"));
    p._reload_cases();
    p.case_->setCurrentIndex(p.case_->findData(QVariant::fromValue<qlonglong>(gone)));
    // The links to the parties go first, since they refer to the case. No signal is sent, so the
    // page still offers the deleted case.
    db().run("DELETE FROM case_party WHERE case_id=?", { gone });
    db().run("DELETE FROM cases WHERE id=?", { gone });
    // Roles are still missing, so the question comes again; without this yes the adding would stop
    // before it reaches the missing case.
    answers = { true };
    p.add_to_case();
    ASSERT_TRUE(wait_for([&] { return !p.adding; }));
    EXPECT_EQ(errors, QStringList { "Не удалось сохранить протокол: дело не найдено" });
}

// Both tasks exist before pg() creates the page, so what is tested is how a new page takes up work
// it did not start.
TEST_F(TranscribeScreen, ARunningTranscriptionIsFollowedAfterARestart)
{
    const auto first = runner().start("/rec/a.wav");
    runner().start("/rec/b.wav");
    // Marks the first task as running while the second stays queued; the page has to follow the
    // running one.
    db().run("UPDATE task_queue SET status='running' WHERE id=?", { first });
    TranscribePage& p = pg();
    EXPECT_EQ(p.task_id, first);
    EXPECT_EQ(p.status->text(), "Распознавание продолжается…");
    EXPECT_FALSE(p.btn_cancel->isHidden());
    EXPECT_FALSE(p.btn_start->isEnabled());

    // Cancelling asks first: a no leaves the stored status alone, and after a yes it has changed
    // by the time cancel() returns.
    answers = { false };
    p.cancel();
    EXPECT_EQ(questions.value(0), "Остановить распознавание? Уже распознанный текст сохранится.");
    EXPECT_EQ(runner().queue.get(first).status, "running");
    answers = { true };
    p.cancel();
    EXPECT_EQ(runner().queue.get(first).status, "cancelled");
}

} // namespace
