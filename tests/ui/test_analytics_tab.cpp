// The «Аналитика» tab of the case card and the upload of an expert opinion
// over a real application context: the flow alone with the network down
// (a DOCX is extracted without the service), the tab against the fake
// service on 127.0.0.1 (the preview, the queued analysis run to its end,
// recognition of a scan), with stored history rows and a recording file
// opener.
//
// With VERDOLINA_TEST_SHOTS set to a folder, the review road saves pictures
// of the tab, the preview and the result window.
#include "api/errors.h"
#include "case_ui_fixture.h"
#include "docx/document.h"
#include "expert_mode/expert_mode.h"
#include "platform/file_opener.h"
#include "support/fake_service.h"
#include "tasks/expert_extract.h"
#include "test_bridge_support.h"
#include "ui/dialogs/analytics_result.h"
#include "ui/dialogs/proc_preview.h"
#include "ui/errors.h"
#include "ui/pages/analytics_tab.h"
#include "ui/pages/case_card.h"
#include "ui/theme.h"
#include "ui/widgets.h"
#include "util/path.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QWidget>
#include <gtest/gtest.h>

namespace verdolina::ui {
namespace {

namespace fs = std::filesystem;
using testing::settle;
using testing::spin_until;

// Makes the parent folder first, so a test may name a folder that does not exist yet, and returns
// the path as a QString ready for an upload call.
QString write_docx(const fs::path& p, const QStringList& paragraphs)
{
    fs::create_directories(p.parent_path());
    auto doc = docx::Document::blank();
    for (const QString& t : paragraphs)
        doc.add_paragraph(t);
    doc.save(p);
    return util::path_to_qstring(p);
}

// A flow-only fixture: the base gets the Offline object in place of a working network, and no card
// is built. Errors go to a list, so a test can check both their text and that none came.
struct ExpertUpload : testing::CaseUi {
    ExpertUpload()
        : CaseUi(std::make_shared<testing::Offline>())
    {
        // The prompt hooks are shared, not owned by the fixture, and the lambda captures `this`.
        // It may therefore run only while the fixture is alive.
        auto& p = msg::prompts();
        p.error = [this](QWidget*, const QString& text, const QString&) { errors << text; };
        // Pages are prepared in this thread: the test binary is no page worker.
        for (const auto& [kind, r] : ctx->core->runners())
            if (auto* fa = dynamic_cast<tasks::FolderAnalysis*>(r))
                fa->pool = pages::PoolOptions {};
    }
    // The texts handed to the error prompt, in the order they came. The window and the last
    // argument are dropped.
    QStringList errors;
};

// Runs one file through the flow twice, with a case and without, and follows it by the task id
// that start_files returns. The same id has to appear in `mine`, in the signal and as the key of
// the extracted text.
TEST_F(ExpertUpload, FlowExtractsTheFileAndReportsItsCase)
{
    // Declared before the flow, which gets its address, so that it is destroyed after the flow.
    QWidget parent;
    ExpertUploadFlow flow(*ctx, &parent);
    QSignalSpy extracted(&flow, &ExpertUploadFlow::extracted);
    QSignalSpy changed(&flow, &ExpertUploadFlow::state_changed);
    const QString file = write_docx(dir / "in" / u8"заключение.docx",
        { QStringLiteral("Заключение эксперта № 12."),
            QStringLiteral("Эксперт Петров П. П. пришёл к выводу о подлинности подписи.") });

    const auto id = flow.start_files({ file }, 7);
    // No event has been processed since start_files returned, so the id must be recorded by the
    // call itself and not by a later signal.
    EXPECT_EQ(flow.mine, std::set<std::int64_t> { id });
    EXPECT_GE(changed.count(), 1);
    // ASSERT, because the next lines index the first recorded signal, which does not exist if the
    // wait runs out.
    ASSERT_TRUE(spin_until([&] { return extracted.count() == 1; }, 20000));
    EXPECT_EQ(extracted[0][0].toLongLong(), id);
    EXPECT_EQ(extracted[0][1].toLongLong(), 7);
    const auto [name, text, pages] = flow.extract->extracted_text(id);
    EXPECT_EQ(name, QStringLiteral("заключение.docx"));
    EXPECT_TRUE(text.contains(QStringLiteral("подлинности подписи")));

    // Without a case the signal carries 0.
    const auto second = flow.start_files({ file }, std::nullopt);
    // The spy keeps counting over both runs: the second signal makes the count 2 and is read at
    // index 1.
    ASSERT_TRUE(spin_until([&] { return extracted.count() == 2; }, 20000));
    EXPECT_EQ(extracted[1][0].toLongLong(), second);
    EXPECT_EQ(extracted[1][1].toLongLong(), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
}

// Covers the two guards of the flow: an empty file list throws before any task is recorded, and a
// task error is shown only when its id is in `mine`.
TEST_F(ExpertUpload, FlowRefusesNoFilesAndShowsOnlyItsOwnErrors)
{
    ExpertUploadFlow flow(*ctx, nullptr);
    EXPECT_THROW(flow.start_files({}, 1), tasks::InvalidTaskInput);
    EXPECT_TRUE(flow.mine.empty());

    const auto error = std::make_exception_ptr(std::runtime_error("boom"));
    // No upload with this id was started here, so the flow must stay silent. settle() comes before
    // the check so that a queued reaction would have had its chance to show up.
    emit ctx->task_error(4242, error);
    settle();
    EXPECT_TRUE(errors.isEmpty());
    // Putting the id into `mine` by hand is the only difference from the first emission, so the
    // message that follows is due to ownership alone.
    flow.mine.insert(4242);
    emit ctx->task_error(4242, error);
    settle();
    // The exception's own text, "boom", does not reach the user; an exception of an unknown type
    // gives the general message.
    EXPECT_EQ(
        errors, QStringList { QStringLiteral("Непредвиденная ошибка. Подробности записаны в журнал программы.") });
}

} // namespace
} // namespace verdolina::ui

namespace verdolina::ui {
namespace {

namespace vt = verdolina::testing;
using util::Json;

// Expected in two situations: the case changed while the preview was being built, and while the
// preview was already open.
const QString SWITCHED = QStringLiteral("Открыто другое дело — анализ не запущен. Нажмите «Запустить анализ» ещё раз.");
const QString SAVE_FIRST = QStringLiteral("Сначала сохраните дело на вкладке «Общие сведения».");
// Expected both for a motion row without a stored path and for one whose path leads to no file.
const QString MOTION_NO_FILE = QStringLiteral(
    "Файл документа не найден (перемещён или удалён). Откройте рецензию и нажмите «Ходатайство в Word».");

// Records what it was asked to open; fails with `fail` when set.
struct FakeOpener : platform::FileOpener {
    // Both pointers lead to members of the fixture, because the opener itself is handed over to
    // the platform layer. The test can then read the calls and switch the failure on in mid-test;
    // the fixture has to outlive the opener.
    std::vector<fs::path>* opened;
    std::optional<std::errc>* fail;
    FakeOpener(std::vector<fs::path>* o, std::optional<std::errc>* f)
        : opened(o)
        , fail(f)
    {
    }
    // The path is recorded before the failure is thrown, so a failed attempt also counts in
    // `opened`. The failure is a std::system_error, which the tab has to turn into a warning.
    void open(const fs::path& p) override
    {
        opened->push_back(p);
        if (*fail)
            throw std::system_error(std::make_error_code(**fail), "open");
    }
};

// One answer that every view and document builder can read.
Json model_answer()
{
    // The same object is the reply of the fake service and the stored output of history rows, so a
    // live run and an old row are read from equal data.
    return { { "overview", "Ответчик [ОРГ_1] будет оспаривать долг." }, { "summary", "Позиция устойчива." },
        { "assessment", "средняя" }, { "overall", "есть замечания" },
        { "objections", Json::array({ { { "objection", "Пропущен срок" }, { "strength", "сильная" } } }) },
        { "motion", { { "type", "нет" } } } };
}

// Wraps the data in the start, delta and done events of a streamed reply. The whole JSON text
// travels in a single delta, so the reader has to parse it from the collected text and not from
// the event itself.
vt::Reply stream_answer(const Json& data)
{
    return vt::Reply::events({ vt::Chunk::event("start", { { "engine", "fake" }, { "prompt_version", "an-1" } }),
        vt::Chunk::event("delta", { { "text", data.dump() } }),
        vt::Chunk::event("done", { { "stop_reason", "end_turn" }, { "usage", Json::object() } }) });
}

// Draws dark zigzag strokes over a plain background. The seed moves only the blue channel, for
// example 128 for seed 0 and 129 for seed 1, which is enough to make the pages differ. It has to
// stay below 128, or the channel leaves its 0 to 255 range.
void write_photo(const fs::path& p, int seed)
{
    QImage img(640, 480, QImage::Format_RGB32);
    img.fill(QColor(0x40, 0x60, 0x80 + seed));
    for (int y = 40; y < 440; y += 24)
        for (int x = 40; x < 600; ++x)
            img.setPixel(x, y + x % 5, 0x000000);
    fs::create_directories(p.parent_path());
    img.save(util::path_to_qstring(p), "PNG");
}

// The whole case card over a fake local service, with each kind of prompt recorded in its own list
// and file opening redirected. No case is open after construction: a test picks one with
// open_case, and nothing is shown on screen unless pictures are wanted.
struct AnalyticsTabTest : testing::CaseUi {
    AnalyticsTabTest()
    {
        // The address has to be set before anything is sent, since the model and recognition
        // requests of these tests go to the handlers registered below.
        ctx->set_api_url(QString::fromStdString(svc.base_url()));
        ctx->core->tokens->update({ QStringLiteral("access-0"), QStringLiteral("refresh-0") });
        // Pages are prepared in this thread here too, for the same reason as in ExpertUpload. The
        // cast picks the runners built on FolderAnalysis and leaves the others as they are.
        for (const auto& [kind, r] : ctx->core->runners())
            if (auto* fa = dynamic_cast<tasks::FolderAnalysis*>(r))
                fa->pool = pages::PoolOptions {};
        svc.on("/llm/messages", [](const vt::ReceivedRequest&) { return stream_answer(model_answer()); });
        // The reply repeats the page_id of the request, so an answer can be matched to the page it
        // was asked for. An absent id comes back as an empty string.
        svc.on("/ocr/page", [](const vt::ReceivedRequest& r) {
            return vt::Reply::json({ { "page_id", r.json().value("page_id", "") },
                { "markdown", "Заключение эксперта: подпись выполнена не истцом." }, { "unclear", Json::array() },
                { "engine", "fake-ocr" }, { "prompt_version", "ocr-1" } });
        });
        // With these hooks a message or a file choice returns at once instead of waiting for a
        // person. The file choice gives back `chosen_files` whatever it was asked, and its filter
        // is kept for checking.
        auto& p = msg::prompts();
        p.warn = [this](QWidget*, const QString& text, const QString&) { warnings << text; };
        p.error = [this](QWidget*, const QString& text, const QString&) { errors << text; };
        p.open_files = [this](QWidget*, const QString&, const QString&, const QString& filter) {
            filters << filter;
            return chosen_files;
        };
        // The call returns the opener that was in place; it is kept so that the destructor can put
        // it back for the tests that follow.
        previous_opener = platform::set_file_opener(std::make_unique<FakeOpener>(&opened, &open_fails));
        card = std::make_unique<CaseCard>(*ctx, FolderAnalysisStart {});
        plaintiff = party(QStringLiteral("Иванов Иван Иванович"));
        defendant = party(QStringLiteral("ООО «Ромашка»"), false, QStringLiteral("ЮЛ"));
        // Two cases with the same parties but different procedures, so that a switch from one to
        // the other is visible in the procedure preset as well.
        first = make_case(QStringLiteral("Иванов против Ромашки"), QStringLiteral("ГПК"));
        second = make_case(QStringLiteral("Второе дело"), QStringLiteral("АПК"));
    }
    // The order matters. The card goes first, while the opener it may use is still installed; then
    // the former opener returns, which releases the fake one before the members it points to are
    // destroyed.
    ~AnalyticsTabTest() override
    {
        card.reset();
        platform::set_file_opener(std::move(previous_opener));
    }
    // The card holds the tab under a more general type, so this is an unchecked downcast: it
    // relies on the card having put an AnalyticsTab there.
    AnalyticsTab& tab() { return *static_cast<AnalyticsTab*>(card->analytics); }
    AnalyticsTab::Page& page(const char* key) { return tab().pages.at(QString::fromLatin1(key)); }
    // The client is the plaintiff unless `represented` is false; then the represented party stays
    // unset, which is what the tab has to refuse.
    std::int64_t make_case(const QString& title, const QString& procedure, bool represented = true)
    {
        repo::CaseForm form;
        form.procedure = procedure;
        if (represented)
            form.represent_party_id = plaintiff;
        return civil_case(title, plaintiff, defendant, form);
    }
    // A case document with its anonymised text.
    std::int64_t anon_document(std::int64_t case_id, const QString& path, const QString& text)
    {
        // One id links the two rows. Both matter to the list of reports: removing the
        // document_anon row alone is enough to drop the document from it.
        const auto id = document(case_id, path);
        db().run("INSERT INTO document_anon(document_id, name, text) VALUES(?,?,?)", { id, path, text });
        return id;
    }
    // Writes a history row directly, without a task. All such rows get the same creation time, so
    // an order expected among them cannot come from the time and has to follow the order of
    // insertion.
    std::int64_t generation(std::int64_t case_id, const QString& task_type, const QString& doc_type,
        const QString& status, const std::optional<QString>& output = std::nullopt,
        const std::optional<QString>& path = std::nullopt)
    {
        return db().insert("INSERT INTO generation(case_id, task_type, doc_type, status, output_json, docx_path, "
                           "created_at) VALUES(?,?,?,?,?,?,?)",
            { case_id, task_type, doc_type, status, output ? storage::DbValue(*output) : storage::DbValue(),
                path ? storage::DbValue(*path) : storage::DbValue(), QStringLiteral("2024-06-01T10:00:00Z") });
    }
    // A stored finished analysis and its settled task, as a run of an
    // earlier session leaves them.
    tasks::Task finished_task(std::int64_t case_id, const QString& key)
    {
        // The row comes first because the task's payload refers to it by generation_id; the
        // settled event later leads the tab from the task to this stored output.
        const auto gid = generation(case_id, key, analytics::analysis(key).title, QStringLiteral("done"),
            QString::fromStdString(model_answer().dump()));
        const auto id = ctx->core->queue->enqueue(analytics::KIND,
            { { "case_id", case_id }, { "generation_id", gid }, { "task_type", key.toStdString() } },
            QStringLiteral("prepare"));
        // The status is written directly, without a run, and the task is read again after it, so
        // the returned copy carries DONE and not the state it was queued in.
        ctx->core->queue->update(id, tasks::TaskFields().status(tasks::TaskStatus::DONE));
        return ctx->core->queue->get(id);
    }
    // Waits until the tab has built its preview. The result of the wait is not checked: on a
    // timeout the pointer is still null, which is why callers assert on it before using the
    // dialog.
    ProcPreviewDialog* preview()
    {
        spin_until([&] { return bool(tab().dialog); }, 20000);
        return tab().dialog;
    }
    std::int64_t generations() { return count("SELECT COUNT(*) FROM generation"); }
    static bool shooting() { return std::getenv("VERDOLINA_TEST_SHOTS") != nullptr; }
    // Does nothing unless the pictures folder is set, so the calls can stay in the test. The name
    // becomes part of the file name: "tab" is saved as analytics-tab.png.
    void shot(const char* name, QWidget* w)
    {
        if (!shooting() || !w)
            return;
        // Several rounds, because handling a layout or paint event can post further ones; the
        // widget should have settled before it is grabbed.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        const QString out = QString::fromUtf8(std::getenv("VERDOLINA_TEST_SHOTS"));
        fs::create_directories(util::path_from_qstring(out));
        w->grab().save(out + QStringLiteral("/analytics-") + QString::fromUtf8(name) + QStringLiteral(".png"));
    }
    // The labels of the report list in their order on the page, so a test compares content and
    // sorting in one step.
    QStringList report_items()
    {
        QStringList out;
        for (int i = 0; i < page("expert_review").report->count(); ++i)
            out << page("expert_review").report->itemText(i);
        return out;
    }

    // Declared before the card, so the service is created earlier and outlives it.
    vt::FakeService svc { vt::FakeService::Scheme::Http };
    std::unique_ptr<CaseCard> card;
    std::unique_ptr<platform::FileOpener> previous_opener;
    std::vector<fs::path> opened;
    // Empty means that opening succeeds. The opener reads it at each call, so a test can change it
    // between two attempts.
    std::optional<std::errc> open_fails;
    QStringList warnings, errors, filters, chosen_files;
    std::int64_t plaintiff = 0, defendant = 0, first = 0, second = 0;
};

// Opening a case resets part of each form and leaves the rest. The procedure, the mode and the
// start button go back to their defaults; the goal, the questions and the outcome stay as the user
// left them.
TEST_F(AnalyticsTabTest, ReloadShowsTheSideAndResetsTheFormsButKeepsWhatWasTyped)
{
    // The fields each page has.
    const struct {
        // An optional field is a pointer on the page, null where the analysis has no such field.
        // The last column is the preset mode: only the outcome estimate starts with "standard".
        const char* key;
        bool goal, procedure, outcome, report;
        const char* mode;
    } shapes[] = {
        { "opponent_view", true, false, false, false, "deep" },
        { "court_decision_draft", false, true, true, false, "deep" },
        { "outcome_estimate", true, false, false, false, "standard" },
        { "expert_review", false, true, false, true, "deep" },
    };
    card->open_case(std::nullopt);
    EXPECT_EQ(tab().role_info->text(),
        QStringLiteral(
            "Укажите «Представляю интересы» на вкладке «Общие сведения» — от этого зависит позиция анализа."));
    EXPECT_EQ(tab().role_info->property("kind").toString(), QStringLiteral("warn"));
    EXPECT_EQ(page("expert_review").report->count(), 0) << "no placeholder without a case";
    for (const auto& s : shapes) {
        const AnalyticsTab::Page& p = page(s.key);
        EXPECT_EQ(bool(p.goal), s.goal) << s.key;
        EXPECT_EQ(bool(p.procedure), s.procedure) << s.key;
        EXPECT_EQ(bool(p.outcome), s.outcome) << s.key;
        EXPECT_EQ(bool(p.report) && bool(p.btn_upload) && bool(p.questions), s.report) << s.key;
        EXPECT_EQ(p.mode->currentData().toString(), QString::fromLatin1(s.mode)) << s.key;
        if (p.procedure) {
            EXPECT_EQ(p.procedure->currentText(), QStringLiteral("ГПК"));
        }
    }
    // With no row selected the tab falls back to the first analysis instead of giving an empty
    // key.
    tab().list->setCurrentRow(-1);
    EXPECT_EQ(tab().current_key(), QStringLiteral("opponent_view"));
    tab().list->setCurrentRow(3);
    EXPECT_EQ(tab().current_key(), QStringLiteral("expert_review"));

    // The procedure preset follows the case, whatever was chosen before.
    const struct {
        // The last two rows are the fallback: a procedure the list does not offer, or none at all,
        // is shown as ГПК.
        const char* procedure;
        const char* shown;
    } presets[] = { { "АПК", "АПК" }, { "КАС", "КАС" }, { "Третейский", "ГПК" }, { "", "ГПК" } };
    for (const auto& c : presets) {
        const auto id
            = make_case(QStringLiteral("Дело ") + QString::fromUtf8(c.procedure), QString::fromUtf8(c.procedure));
        // Both lists are moved by hand before each opening, so the expected value has to be set by
        // the opening and not left over from the round before.
        page("court_decision_draft").procedure->setCurrentIndex(2);
        page("expert_review").procedure->setCurrentIndex(2);
        card->open_case(id);
        EXPECT_EQ(page("court_decision_draft").procedure->currentText(), QString::fromUtf8(c.shown)) << c.procedure;
        EXPECT_EQ(page("expert_review").procedure->currentText(), QString::fromUtf8(c.shown)) << c.procedure;
    }

    card->open_case(first);
    EXPECT_EQ(tab().role_info->text(),
        QStringLiteral("Представляю интересы: Иванов Иван Иванович (истец). Анализ ведётся с позиции этой стороны."));
    EXPECT_EQ(tab().role_info->property("kind").toString(), QStringLiteral("info"));
    // Index 0 is "standard", so this leaves the default; the check after the switch to the second
    // case then shows that the mode was put back.
    page("outcome_estimate").mode->setCurrentIndex(1);
    page("opponent_view").goal->setText(QStringLiteral("снизить неустойку"));
    page("expert_review").questions->setPlainText(QStringLiteral("Чья подпись?"));
    page("court_decision_draft").outcome->setCurrentIndex(2);
    // Disabled by hand, as a running start leaves it. Opening another case has to enable it again,
    // or the button would stay dead for the new case.
    page("opponent_view").btn_start->setEnabled(false);
    card->open_case(second);
    EXPECT_EQ(page("outcome_estimate").mode->currentData().toString(), QStringLiteral("standard"));
    EXPECT_TRUE(page("opponent_view").btn_start->isEnabled());
    EXPECT_EQ(page("opponent_view").goal->text(), QStringLiteral("снизить неустойку"));
    EXPECT_EQ(page("expert_review").questions->toPlainText(), QStringLiteral("Чья подпись?"));
    EXPECT_EQ(page("court_decision_draft").outcome->currentIndex(), 2);

    // A represented party that takes no part in the case has no role.
    const auto outsider = party(QStringLiteral("Сидоров С. С."));
    const auto odd = make_case(QStringLiteral("Без роли"), QStringLiteral("ГПК"));
    // Written by SQL after creation, because make_case can only name the plaintiff or nobody.
    db().run("UPDATE cases SET represent_party_id=? WHERE id=?", { outsider, odd });
    card->open_case(odd);
    EXPECT_EQ(tab().role_info->property("kind").toString(), QStringLiteral("warn"));
}

// Each refusal has to come before any work: a message, the button still enabled, no preview and no
// history row. The conditions are met one after another: no saved case, no represented side, no
// report chosen.
TEST_F(AnalyticsTabTest, StartChecksTheCaseFirst)
{
    card->open_case(std::nullopt);
    tab().start(QStringLiteral("opponent_view"));
    EXPECT_EQ(infos, QStringList { SAVE_FIRST });
    EXPECT_TRUE(page("opponent_view").btn_start->isEnabled());

    card->open_case(make_case(QStringLiteral("Без стороны"), QStringLiteral("ГПК"), false));
    // The side is missing here, so this gives the first of the two warnings compared below; the
    // second comes from a case that has a side but no documents.
    tab().start(QStringLiteral("outcome_estimate"));
    card->open_case(first);
    // The list holds a placeholder line and not a report, so the start below must not take its
    // current item for a choice.
    ASSERT_EQ(report_items(), QStringList { QStringLiteral("В деле нет документов — загрузите файл заключения") });
    tab().start(QStringLiteral("expert_review"));
    EXPECT_EQ(warnings,
        (QStringList { QStringLiteral("Укажите «Представляю интересы» на вкладке «Общие сведения»."),
            QStringLiteral("Выберите заключение эксперта из документов дела или загрузите файл.") }));
    // A preview would arrive through the event loop, so the loop has to run before its absence
    // means anything.
    settle();
    EXPECT_EQ(tab().dialog, nullptr);
    EXPECT_TRUE(page("expert_review").btn_start->isEnabled());
    EXPECT_EQ(generations(), 0);
}

// The full road of one analysis: the choice on the page, the preview and its edits, the queued
// task, the request to the service and the result window. The edits made on the way are then
// checked in the stored payload and in the request body.
TEST_F(AnalyticsTabTest, ReviewRunsFromTheConfirmedPreviewToItsWindow)
{
    // Stored before the report on purpose: the list has to put the expert opinion first by what it
    // is, not by the order of insertion.
    anon_document(first, QStringLiteral("Иск/иск.docx"), QStringLiteral("Истец [ФИО_1] просит взыскать долг."));
    const auto report = anon_document(first, QStringLiteral("Заключение эксперта/закл.pdf"),
        QStringLiteral("Эксперт пришёл к выводу: подпись выполнена [ФИО_1]."));
    // An older finished analysis, so that the history has two rows later and the new one must
    // appear above it.
    generation(first, QStringLiteral("opponent_view"), QStringLiteral("Прогноз позиции оппонента"),
        QStringLiteral("done"), QString::fromStdString(model_answer().dump()));
    // Only the picture run shows the card. In a usual run it stays hidden, so the result window
    // has to open because the analysis was started here and not because the tab is visible.
    if (shooting()) {
        theme::apply_theme(*app);
        card->resize(1280, 860);
        card->show();
    }
    card->open_case(first);
    if (shooting()) {
        card->tabs->setCurrentWidget(card->analytics);
        tab().list->setCurrentRow(3);
    }
    ASSERT_EQ(report_items(), (QStringList { QStringLiteral("закл.pdf  · заключение"), QStringLiteral("иск.docx") }));
    EXPECT_EQ(page("expert_review").report->currentData().value<analytics::ReportChoice>(),
        (analytics::ReportChoice { QStringLiteral("doc"), report }));
    // Index 1 is АПК while the case itself is ГПК. The payload is expected to carry АПК, so the
    // choice on the page wins over the case.
    page("expert_review").procedure->setCurrentIndex(1);
    page("expert_review").questions->setPlainText(QStringLiteral("Кем выполнена подпись?"));
    QSignalSpy changed(ctx.get(), &AppContext::data_changed);

    shot("tab", card.get());
    tab().start(QStringLiteral("expert_review"));
    // The button stays disabled while the preview is built and open, which prevents a second
    // start; confirming enables it again.
    EXPECT_FALSE(page("expert_review").btn_start->isEnabled());
    ProcPreviewDialog* dlg = preview();
    ASSERT_NE(dlg, nullptr);
    shot("preview", dlg);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Проверьте данные перед анализом"));
    EXPECT_EQ(dlg->btn_go->text(), QStringLiteral("&Начать анализ"));
    EXPECT_EQ(dlg->task, QStringLiteral("Аналитика: рецензия на экспертизу"));
    EXPECT_EQ(dlg->windowModality(), Qt::WindowModal);
    // The report and the questions groups, then the general group last.
    const procedural::PreviewItems& items = dlg->events;
    // The size is unsigned, so size() - 3 would wrap to a huge index for a shorter list; the check
    // has to stop the test first.
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items.back()->preview_title(), QStringLiteral("Общие сведения"));
    EXPECT_EQ(items[items.size() - 3]->preview_title(), analytics::EXPERT_GROUP);
    EXPECT_EQ(items[items.size() - 2]->preview_title(), analytics::QUESTIONS_GROUP);
    // The lawyer empties the questions in the preview.
    for (const procedural::PreviewItemPtr& item : items[items.size() - 2]->preview_items())
        if (auto field = std::dynamic_pointer_cast<procedural::FieldItem>(item))
            field->text = QStringLiteral("  ");
    dlg->accept();
    EXPECT_TRUE(page("expert_review").btn_start->isEnabled());
    ASSERT_EQ(tab().tasks.size(), 1);
    // The map goes from task id to analysis key, and its entry is removed once the task settles.
    // The id is saved now so that the task can be read from the queue afterwards.
    const std::int64_t task_id = tab().tasks.firstKey();
    EXPECT_EQ(tab().notice()->text(),
        QStringLiteral("Нейромодуль анализирует дело. Ход выполнения — внизу левой панели; при обрыве сети анализ "
                       "приостановится и продолжится автоматически."));
    ASSERT_EQ(tab().rows.size(), 2u);
    EXPECT_EQ(tab().table->item(0, 0)->text(), QStringLiteral("Рецензия на заключение эксперта"));

    // Run at once; done while the tab is hidden, but started here.
    ASSERT_TRUE(spin_until([&] { return bool(tab().result_dialog); }, 30000)) << errors.join("|").toStdString();
    EXPECT_TRUE(tab().tasks.isEmpty());
    EXPECT_EQ(tab().result_dialog->result.key, QStringLiteral("expert_review"));
    shot("result", tab().result_dialog);
    shot("tab-done", card.get());
    EXPECT_TRUE(tab().notice()->text().startsWith(QStringLiteral("Готово: «Рецензия на заключение эксперта». ")));
    EXPECT_EQ(tab().table->item(0, 2)->text(), QStringLiteral("Готов"));
    bool history = false;
    // Other kinds of change may be signalled during the run as well; one "history" among them is
    // enough.
    for (const auto& args : changed)
        history |= args[0].toString() == QLatin1String("history");
    EXPECT_TRUE(history);
    const tasks::Task t = ctx->core->queue->get(task_id);
    EXPECT_EQ(t.payload["params"], (Json { { "procedure", "АПК" } })) << "emptied questions are not sent";
    EXPECT_EQ(t.payload["mode"], "deep");
    EXPECT_FALSE(t.payload.contains("expert_consent"));
    const auto sent = svc.requests("/llm/messages");
    // Exactly one request: neither the preview nor the display of the result may call the model
    // again.
    ASSERT_EQ(sent.size(), 1u);
    const std::string body = sent[0].body;
    // The report text must reach the model inside its own tag, while the questions emptied in the
    // preview must leave no tag behind, not even an empty one.
    EXPECT_NE(body.find("<expert_report"), std::string::npos);
    EXPECT_NE(body.find("подпись выполнена"), std::string::npos);
    EXPECT_EQ(body.find("<court_questions>"), std::string::npos);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
}

// Two analyses are queued from one card to see which field ends up where in the payload: the
// outcome and the recorded consent for the draft decision, the goal and the mode for the
// opponent's view.
TEST_F(AnalyticsTabTest, DecisionParametersGoalsAndAnExpertSend)
{
    expert_mode::set_enabled(db(), true);
    card->open_case(first);
    page("court_decision_draft").outcome->setCurrentIndex(3); // «на усмотрение»
    tab().start(QStringLiteral("court_decision_draft"));
    ProcPreviewDialog* dlg = preview();
    ASSERT_NE(dlg, nullptr);
    // The consent is recorded for the dialog's own task and this case, and its id is put on the
    // dialog before it is confirmed, because the payload is filled at confirmation. Without this
    // step the payload has no expert_consent at all, as the review test checks.
    const auto consent = expert_mode::record(db(), dlg->task, first, 0);
    dlg->expert_consent = consent;
    dlg->accept();
    ASSERT_EQ(tab().tasks.size(), 1);
    const std::int64_t decision = tab().tasks.firstKey();
    const tasks::Task t = ctx->core->queue->get(decision);
    EXPECT_EQ(t.payload["params"], (Json { { "procedure", "ГПК" } })) << "no hypothesis for «на усмотрение»";
    EXPECT_EQ(t.payload["expert_consent"], consent);
    // The chosen outcome still appears in the title although it is left out of the parameters.
    EXPECT_EQ(t.payload["doc_type"], "Проект решения суда (ГПК, на усмотрение суда)");

    // The goal is read at the press (general group) and at confirmation.
    page("opponent_view").goal->setText(QStringLiteral("  отбиться от встречного иска "));
    // Index 0 is "standard", while this page is preset to "deep"; the payload must show the choice
    // made here.
    page("opponent_view").mode->setCurrentIndex(0);
    tab().start(QStringLiteral("opponent_view"));
    dlg = preview();
    ASSERT_NE(dlg, nullptr);
    // Changed while the preview is open. `goal_anon` keeps the earlier text, trimmed of its outer
    // spaces, and `goal` takes this one.
    page("opponent_view").goal->setText(QStringLiteral("снизить неустойку"));
    dlg->accept();
    ASSERT_EQ(tab().tasks.size(), 2);
    // The map is sorted by id, so its last key is the task queued second.
    const tasks::Task o = ctx->core->queue->get(tab().tasks.lastKey());
    EXPECT_EQ(o.payload["goal"], "снизить неустойку");
    EXPECT_EQ(o.payload["goal_anon"], "отбиться от встречного иска");
    EXPECT_EQ(o.payload["mode"], "standard");
    EXPECT_FALSE(o.payload["params"].contains("procedure"));
    // The map is empty only when both analyses have settled, so the check for errors covers both
    // runs.
    ASSERT_TRUE(spin_until([&] { return tab().tasks.isEmpty(); }, 30000));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
}

// A preview belongs to the case it was started for. If another case is open when it arrives or is
// confirmed, it must be dropped with a warning, never run for the wrong case, and the button must
// be usable again.
TEST_F(AnalyticsTabTest, CaseSwitchedWhileBuildingOrWhileTheDialogIsOpen)
{
    card->open_case(first);
    tab().start(QStringLiteral("opponent_view"));
    // No event is processed between the start and this switch, so the preview built for the first
    // case is bound to meet the second one.
    card->open_case(second); // before the built preview reaches the GUI thread
    // The outcome of the wait is not checked here; if the notice never appears, the comparison of
    // its text fails.
    spin_until([&] { return !tab().notice()->isHidden(); }, 20000);
    settle();
    EXPECT_EQ(tab().dialog, nullptr);
    EXPECT_EQ(tab().notice()->text(), SWITCHED);
    EXPECT_EQ(tab().notice()->property("kind").toString(), QStringLiteral("warn"));
    EXPECT_TRUE(page("opponent_view").btn_start->isEnabled());

    tab().start(QStringLiteral("opponent_view"));
    ProcPreviewDialog* dlg = preview();
    ASSERT_NE(dlg, nullptr);
    // The dialog was built for the second case. Confirming it now must queue nothing, which the
    // empty history shows.
    card->open_case(first);
    dlg->accept();
    settle();
    EXPECT_EQ(generations(), 0);
    EXPECT_EQ(tab().notice()->text(), SWITCHED);
    EXPECT_TRUE(page("opponent_view").btn_start->isEnabled());

    // Cancelled: nothing and no message.
    tab().start(QStringLiteral("opponent_view"));
    dlg = preview();
    ASSERT_NE(dlg, nullptr);
    dlg->reject();
    settle();
    EXPECT_EQ(generations(), 0);
    EXPECT_TRUE(page("opponent_view").btn_start->isEnabled());
    EXPECT_TRUE(errors.isEmpty());
}

// Sends task events straight to the tab, without a run, to see how it reacts depending on three
// things: whether the task is in its `tasks` map, which case the task belongs to, and how it
// ended.
TEST_F(AnalyticsTabTest, SettledAndProgressEvents)
{
    card->open_case(first);
    // A finished analysis of an earlier session: banner and history, no window.
    const tasks::Task resumed = finished_task(first, QStringLiteral("outcome_estimate"));
    emit ctx->task_settled(resumed);
    EXPECT_TRUE(tab().notice()->text().startsWith(QStringLiteral("Готово: «Справка о вероятном исходе». ")));
    EXPECT_EQ(tab().result_dialog, nullptr);
    EXPECT_EQ(tab().rows.size(), 1u);
    // The same started here opens the window.
    tab().tasks.insert(resumed.id, QStringLiteral("outcome_estimate"));
    // The very same event as above. Only the entry in the map is new, and that makes the
    // difference between a banner alone and a result window.
    emit ctx->task_settled(resumed);
    ASSERT_NE(tab().result_dialog, nullptr);
    EXPECT_TRUE(tab().result_dialog->isVisible());
    EXPECT_TRUE(tab().tasks.isEmpty());
    // Read and closed: nothing below waits for it.
    tab().result_dialog->reject();

    // Failed: with its code, without one; not started here and hidden: quiet.
    const struct {
        // A missing code reads like "internal". The banner shows the reason alone, while the error
        // box adds the tail, the advice to start again, except for "unauthorized".
        std::optional<QString> code;
        QString reason;
        QString tail;
    } failures[] = {
        { QStringLiteral("bad_response"), error_text(QStringLiteral("bad_response")), " Повторите запуск." },
        { std::nullopt, error_text(QStringLiteral("internal")), " Повторите запуск." },
        // It runs again by itself after the sign-in.
        { QStringLiteral("unauthorized"), error_text(QStringLiteral("unauthorized")), "" },
    };
    // Built by hand and not stored in the queue: what the tab needs for its message is in the
    // event's own task.
    tasks::Task failed;
    failed.id = 900;
    failed.kind = analytics::KIND;
    failed.status = tasks::TaskStatus::FAILED;
    failed.payload = { { "case_id", first }, { "doc_type", "Проект решения суда (ГПК, отказать)" } };
    for (const auto& f : failures) {
        errors.clear();
        failed.error = f.code;
        // Inserted anew in each round, because settling removes the entry and a task that is not
        // in the map would stay quiet.
        tab().tasks.insert(failed.id, QStringLiteral("court_decision_draft"));
        emit ctx->task_settled(failed);
        // The name comes from the payload's doc_type, so it keeps the procedure and the outcome
        // that the plain title does not have.
        const QString text = QStringLiteral("«Проект решения суда (ГПК, отказать)» не выполнен. ") + f.reason;
        EXPECT_EQ(tab().notice()->text(), text);
        EXPECT_EQ(tab().notice()->property("kind").toString(), QStringLiteral("danger"));
        EXPECT_EQ(errors, QStringList { text + f.tail });
        EXPECT_FALSE(tab().tasks.contains(failed.id));
    }
    // The name takes its own gender.
    failed.payload["doc_type"] = "Справка о вероятном исходе";
    failed.error = QStringLiteral("bad_response");
    tab().tasks.insert(failed.id, QStringLiteral("outcome_estimate"));
    emit ctx->task_settled(failed);
    EXPECT_EQ(tab().notice()->text(),
        QStringLiteral("«Справка о вероятном исходе» не выполнена. ") + error_text(QStringLiteral("bad_response")));
    errors.clear();
    tab().notice()->hide();
    // The emission before has removed the entry, so this one is about a task not started here.
    // With the tab hidden too, neither banner nor box may appear.
    emit ctx->task_settled(failed);
    EXPECT_TRUE(tab().notice()->isHidden());
    EXPECT_TRUE(errors.isEmpty());

    // Another case's analysis is ignored, its entry stays.
    failed.payload["case_id"] = second;
    // This entry stays in the map after the event and is used again below as the analysis that
    // waits for the network.
    tab().tasks.insert(failed.id, QStringLiteral("court_decision_draft"));
    emit ctx->task_settled(failed);
    EXPECT_TRUE(tab().notice()->isHidden());
    EXPECT_TRUE(tab().tasks.contains(failed.id));

    // Waiting for the network: only for analyses started here, whatever case.
    card->open_case(second);
    tasks::ProgressEvent ev;
    // This id is not in the map, so the event must leave the banner hidden.
    ev.task_id = 901;
    ev.status = QStringLiteral("waiting_network");
    emit ctx->progress(ev);
    EXPECT_TRUE(tab().notice()->isHidden());
    ev.task_id = failed.id;
    emit ctx->progress(ev);
    EXPECT_EQ(tab().notice()->text(),
        QStringLiteral(
            "Нет соединения с сервером: анализ приостановлен и продолжится автоматически после восстановления сети."));
    ev.status = QStringLiteral("waiting_quota");
    emit ctx->progress(ev);
    EXPECT_TRUE(tab().notice()->text().contains(QStringLiteral("лимит"))) << tab().notice()->text().toStdString();
    EXPECT_EQ(tab().notice()->property("kind").toString(), QStringLiteral("warn"));

    // The history shows an analysis running as soon as it runs, whoever
    // started it.
    const auto gen = generation(second, QStringLiteral("outcome_estimate"),
        QStringLiteral("Справка о вероятном исходе"), QStringLiteral("queued"));
    tab().reload_history();
    // Looks the row up by the generation id kept in the first column, since its position may
    // change on a reload. A missing row gives an empty string and fails the comparison.
    auto status_of_gen = [&] {
        for (int r = 0; r < tab().table->rowCount(); ++r)
            if (tab().table->item(r, 0)->data(Qt::UserRole).toLongLong() == gen)
                return tab().table->item(r, 2)->text();
        return QString();
    };
    EXPECT_EQ(status_of_gen(), QStringLiteral("В очереди"));
    // Changes only the database; the table still shows the old status until the event below makes
    // it read again.
    db().run("UPDATE generation SET status='running' WHERE id=?", { gen });
    // An id that is not in the map: the refresh of the history, unlike the waiting banner, must
    // not depend on who started the task.
    ev.task_id = 903;
    ev.status = tasks::TaskStatus::RUNNING;
    emit ctx->progress(ev);
    EXPECT_EQ(status_of_gen(), QStringLiteral("Выполняется"));

    // A failed extraction of the open case's opinion.
    tasks::Task extraction;
    extraction.id = 902;
    extraction.kind = tasks::expert_extract::KIND;
    // Cancelled and without an error code, so the text falls back to that of "internal". The
    // for_case field decides whether the open case hears of it.
    extraction.status = tasks::TaskStatus::CANCELLED;
    extraction.payload = { { "for_case", second } };
    emit ctx->task_settled(extraction);
    EXPECT_EQ(tab().notice()->text(),
        QStringLiteral("Текст заключения эксперта не извлечён. ") + error_text(QStringLiteral("internal")));
    EXPECT_EQ(tab().notice()->property("kind").toString(), QStringLiteral("danger"));
    tab().notice()->hide();
    extraction.payload["for_case"] = first;
    emit ctx->task_settled(extraction);
    EXPECT_TRUE(tab().notice()->isHidden());
}

// Follows the list of reports through an upload, two reloads and a deletion. The sorting is fixed,
// uploads, then expert opinions, then other documents, while the choice is kept by what is chosen
// and not by its position.
TEST_F(AnalyticsTabTest, UploadsComeFirstAndTheChoiceSurvivesAReload)
{
    card->open_case(std::nullopt);
    // The path need not exist: the check for a saved case comes first, so the user gets the hint
    // about saving and no file error.
    EXPECT_EQ(tab().upload_expert({ QStringLiteral("/нет/такого.pdf") }), std::nullopt);
    EXPECT_EQ(infos, QStringList { SAVE_FIRST });

    const auto plain = anon_document(first, QStringLiteral("а/переписка.pdf"), QStringLiteral("Письмо."));
    const auto expert = anon_document(first, QStringLiteral("б/экспертиза.pdf"), QStringLiteral("Вывод эксперта."));
    card->open_case(first);
    // Chooses the ordinary document, so that the jump to index 0 after the upload is a real change
    // of choice.
    page("expert_review").report->setCurrentIndex(1);
    const QString docx = write_docx(dir / "in" / u8"заключение.docx", { QStringLiteral("Подпись выполнена истцом.") });
    // A roundabout spelling of the same file: "in/./../in//" leads back to "in". The task has to
    // store the short form.
    chosen_files = { QFileInfo(docx).absolutePath() + QStringLiteral("/./../in//заключение.docx") };
    tab().pick_expert_file();
    EXPECT_EQ(filters, QStringList { EXPERT_FILTER });
    EXPECT_EQ(tab().notice()->text(),
        QStringLiteral("Извлекаем текст заключения эксперта. Для сканов программа спросит согласие на распознавание; "
                       "ход выполнения — внизу левой панели."));
    ASSERT_EQ(tab().upload_flow->mine.size(), 1u);
    const auto upload = *tab().upload_flow->mine.begin();
    // The sources are keyed by file name. Both sides are brought to forward slashes, so the
    // comparison does not depend on the platform's separator.
    EXPECT_EQ(QDir::fromNativeSeparators(
                  util::get_string(ctx->core->queue->get(upload).payload["sources"], "заключение.docx")),
        QDir::fromNativeSeparators(docx))
        << "the path reaches the runner normalised";
    ASSERT_TRUE(spin_until([&] { return report_items().size() == 3; }, 20000));
    EXPECT_EQ(report_items(),
        (QStringList { QStringLiteral("Загружен: заключение.docx"), QStringLiteral("экспертиза.pdf  · заключение"),
            QStringLiteral("переписка.pdf") }));
    EXPECT_EQ(page("expert_review").report->currentIndex(), 0) << "the new upload is chosen";
    EXPECT_EQ(tab().notice()->text(),
        QStringLiteral("Заключение «заключение.docx» загружено. Перед отправкой текст будет обезличен и показан в "
                       "предпросмотре."));

    // A chosen document stays chosen; once gone, the first item is current.
    page("expert_review").report->setCurrentIndex(2);
    tab().reload();
    EXPECT_EQ(page("expert_review").report->currentData().value<analytics::ReportChoice>(),
        (analytics::ReportChoice { QStringLiteral("doc"), plain }));
    // Only the anonymised text goes, and the document leaves the list with it. The choice cannot
    // be restored then and falls to the first item.
    db().run("DELETE FROM document_anon WHERE document_id=?", { plain });
    tab().reload();
    EXPECT_EQ(page("expert_review").report->currentIndex(), 0);
    (void)expert;

    // Unreadable files: a Russian error box, nothing started.
    tab().upload_expert({ util::path_to_qstring(dir / u8"нет.pdf") });
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Не удалось прочитать файл «нет.pdf».")))
        << errors[0].toStdString();
    // The finished upload is still counted in `mine`, so a size of 1 means that the unreadable
    // file added nothing.
    EXPECT_EQ(tab().upload_flow->mine.size(), 1u);
}

// Both answers to the consent question are played on one path. Consent gives a loaded report;
// refusal gives a warning, but the upload stays in the list and stays chosen.
TEST_F(AnalyticsTabTest, AScanAsksForConsentAndARefusalLeavesNoText)
{
    card->open_case(first);
    const auto scan = util::path_to_qstring(dir / "in" / u8"скан.png");
    int seed = 0;
    const struct {
        bool accept;
        QString notice;
        const char* kind;
    } answers[] = {
        { true,
            QStringLiteral(
                "Заключение «скан.png» загружено. Перед отправкой текст будет обезличен и показан в предпросмотре."),
            "info" },
        { false, QStringLiteral("В файле «скан.png» не найден текст (возможно, отказано в распознавании скана)."),
            "warn" },
    };
    // A page recognised once is not sent again, so each round has its own.
    for (const auto& a : answers) {
        write_photo(dir / "in" / u8"скан.png", seed++);
        const auto id = tab().upload_expert({ scan });
        ASSERT_TRUE(id);
        ASSERT_TRUE(spin_until([&] { return bool(tab().upload_flow->dialog); }, 20000));
        // The open dialog has to be tied to the task just started, so that the answer goes to that
        // upload.
        EXPECT_EQ(tab().upload_flow->dialog_task, *id);
        if (a.accept)
            tab().upload_flow->dialog->accept();
        else
            tab().upload_flow->dialog->reject();
        // Waits for the exact text of this round, because the notice may still show an earlier
        // message when the wait begins.
        ASSERT_TRUE(spin_until([&] { return tab().notice()->text() == a.notice; }, 20000))
            << tab().notice()->text().toStdString();
        EXPECT_EQ(tab().notice()->property("kind").toString(), QString::fromLatin1(a.kind));
        EXPECT_EQ(page("expert_review").report->currentData().value<analytics::ReportChoice>(),
            (analytics::ReportChoice { QStringLiteral("upload"), *id }));
    }
    // Counted over both rounds: the single request belongs to the accepted page.
    EXPECT_EQ(svc.count("/ocr/page"), 1u) << "no page image after the refusal";
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
}

// Stores one row for each way an entry can look or fail, then opens them one by one. Motions are
// opened as files, whatever their status; analyses open a window only when they are finished and
// readable.
TEST_F(AnalyticsTabTest, HistoryRowsAndWhatOpeningThemDoes)
{
    const QString motion_file = util::path_to_qstring(dir / u8"ходатайство.docx");
    write_docx(dir / u8"ходатайство.docx", { QStringLiteral("Ходатайство") });
    const auto good = generation(first, QStringLiteral("opponent_view"), QString(), QStringLiteral("done"),
        QString::fromStdString(model_answer().dump()));
    // Valid JSON, but an array where an object is needed, so it has to be treated as a bad answer
    // and not as a broken row.
    const auto damaged = generation(
        first, QStringLiteral("outcome_estimate"), QString(), QStringLiteral("done"), QStringLiteral("[1, 2]"));
    const auto running = generation(
        first, QStringLiteral("court_decision_draft"), QStringLiteral("Проект (ГПК)"), QStringLiteral("running"));
    // A status without a Russian name is shown as it is stored.
    const auto odd = generation(first, QStringLiteral("expert_review"), QString(), QStringLiteral("paused"));
    const auto blank = generation(first, QStringLiteral("expert_review"), QString(), QString());
    const auto motion
        = generation(first, analytics::MOTION_TASK, QString(), QStringLiteral("error"), std::nullopt, motion_file);
    const auto lost = generation(first, analytics::MOTION_TASK, QString(), QStringLiteral("done"), std::nullopt,
        util::path_to_qstring(dir / u8"пропал.docx"));
    const auto no_path = generation(first, analytics::MOTION_TASK, QString(), QStringLiteral("done"));
    // Belongs to the other case, so it must not be among the 8 rows expected below.
    generation(second, QStringLiteral("opponent_view"), QString(), QStringLiteral("done"));

    card->open_case(std::nullopt);
    EXPECT_EQ(tab().table->rowCount(), 0);
    // With no case and no rows this must simply return, without a prompt.
    tab().open_selected();
    card->open_case(first);
    ASSERT_EQ(tab().table->rowCount(), 8);
    // A stored doc_type is shown when there is one, as in the fourth row from the bottom of the
    // expected list's tail, "Проект (ГПК)"; an empty one is replaced by the title of the analysis.
    // The order is the reverse of insertion.
    EXPECT_EQ(column(tab().table, 0),
        (QStringList { "Ходатайство об экспертизе", "Ходатайство об экспертизе", "Ходатайство об экспертизе",
            "Рецензия на заключение эксперта", "Рецензия на заключение эксперта", "Проект (ГПК)",
            "Справка о вероятном исходе", "Прогноз позиции оппонента" }));
    EXPECT_EQ(column(tab().table, 2),
        (QStringList { "Готов", "Готов", "Ошибка", "", "paused", "Выполняется", "Готов", "Готов" }));
    EXPECT_EQ(tab().table->item(0, 3)->text(), fmt_dt(QStringLiteral("2024-06-01T10:00:00Z")));
    EXPECT_EQ(tab().table->currentRow(), 0) << "the newest is selected";

    // Selects the row by its generation id and opens it as the user would. An id that is not in
    // the table would leave the selection alone and open whatever row was current.
    auto open = [&](std::int64_t id) {
        for (int r = 0; r < tab().table->rowCount(); ++r)
            if (tab().table->item(r, 0)->data(Qt::UserRole).toLongLong() == id)
                tab().table->setCurrentCell(r, 1);
        tab().open_selected();
    };
    open(no_path);
    open(lost);
    EXPECT_EQ(warnings, (QStringList { MOTION_NO_FILE, MOTION_NO_FILE }));
    EXPECT_TRUE(opened.empty()) << "a missing file is never handed to the system";
    open(motion); // whatever its status
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(util::path_to_qstring(opened[0]), motion_file);
    // The file is there, so the tab does call the opener; the failure thrown by it must come out
    // as a third warning.
    open_fails = std::errc::operation_not_permitted;
    open(motion);
    ASSERT_EQ(warnings.size(), 3);
    EXPECT_TRUE(warnings[2].startsWith(QStringLiteral("Не удалось открыть файл: "))) << warnings[2].toStdString();

    // A double click on any cell opens the current row.
    for (int r = 0; r < tab().table->rowCount(); ++r)
        if (tab().table->item(r, 0)->data(Qt::UserRole).toLongLong() == running)
            tab().table->setCurrentCell(r, 3);
    // The signal is sent directly, with the current cell in the last column, to show that the
    // whole row reacts and not just its name.
    emit tab().table->doubleClicked(tab().table->currentIndex());
    open(odd);
    open(blank);
    EXPECT_EQ(infos,
        (QStringList {
            "Анализ ещё не готов: Выполняется.", "Анализ ещё не готов: paused.", "Анализ ещё не готов: ." }));
    open(damaged);
    EXPECT_EQ(errors, QStringList { error_text(QStringLiteral("bad_response")) });
    EXPECT_EQ(tab().result_dialog, nullptr);
    open(good);
    ASSERT_NE(tab().result_dialog, nullptr);
    EXPECT_EQ(tab().result_dialog->result.generation_id, good);
    EXPECT_EQ(tab().result_dialog->windowModality(), Qt::WindowModal);
    // A second window replaces the first, and a closed one goes.
    QPointer<AnalyticsResultDialog> before = tab().result_dialog;
    open(good);
    // Deferred deletions are not carried out by a plain call without a running event loop, so this
    // event type is asked for by name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(before.isNull());
    tab().result_dialog->accept();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tab().result_dialog, nullptr);
}

} // namespace
} // namespace verdolina::ui
