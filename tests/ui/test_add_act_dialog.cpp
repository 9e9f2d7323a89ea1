// The add-act dialog over a real application context, its encrypted
// database and the fake service: the requisites form, the three roads to
// the anonymised preview (pasted text, a saved web page, an extraction task
// over a real PDF), the leak block and its re-check, sending, the verdict
// page, the act kept in the case, and answers that arrive for a closed
// dialog or for another panel's flow.
//
// With VERDOLINA_TEST_SHOTS set to a folder, the road saves a picture of
// each page (run it under a real display to look at them).
#include "pages/pdf_fixtures.h"
#include "pages/prepare.h"
#include "practice/act.h"
#include "practice/store.h"
#include "support/fake_service.h"
#include "tasks/expert_extract.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "ui/app_context.h"
#include "ui/errors.h"
#include "ui/msg.h"
#include "ui/pages/practice/act_upload_flow.h"
#include "ui/pages/practice/add_act_dialog.h"
#include "ui/repo.h"
#include "ui/theme.h"
#include "ui/widgets.h"
#include "test_bridge_support.h"
#include "ui_test_util.h"
#include "util/path.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <atomic>
#include <fstream>
#include <gtest/gtest.h>

using namespace verdolina;
namespace vt = verdolina::testing;
namespace fs = std::filesystem;
using util::Json;

namespace {

// Background work (recognition, anonymisation, the service) on a loaded
// machine: a generous bound, left early as soon as the state is reached.
template<class Pred> bool spin_until(Pred done)
{
    // A false result means the bound ran out, so callers assert it: going on would read widgets
    // that have not reached the awaited state.
    return vt::spin_until(done, 15000);
}

// Builds a task value by hand that never enters the queue. Tests emit it through `task_settled` to
// drive the listeners directly. Without `error` the task carries no code, and the dialog then
// falls back to the sentence for "internal".
tasks::Task extraction(std::int64_t id, const QString& status, std::optional<QString> error = std::nullopt)
{
    tasks::Task t;
    t.id = id;
    t.kind = practice::EXTRACT_KIND;
    t.status = status;
    t.error = std::move(error);
    return t;
}

// An act long enough for the index, with the public requisites in it.
QString act_body(const QString& extra = {})
{
    // The opening is 78 characters and the filler sentence 77, so without `extra` five rounds give
    // 463 (four give 386, still under 420). That clears the form's minimum of 300. The text ends
    // in a space, which is why tests compare against `trimmed()`.
    QString text = QStringLiteral("Арбитражный суд города Москвы. Дело № А40-123456/2024. Решение от 05.03.2024. ");
    text += extra;
    while (text.size() < 420)
        text += QStringLiteral("Суд установил, что договор поставки исполнен поставщиком надлежащим образом. ");
    return text;
}

// Joins a real context to a local fake service and replaces the message boxes with recorders.
// `host` is the parent handed to the flow and to the dialogs, so they live no longer than it does.
struct AddAct : ::testing::Test {
    AddAct()
        : app(vt::gui_app())
        , ctx(ui::AppContext::open(config::AppPaths { dir / "data" }))
    {
        // The address is switched to the fake service before the flow is built, so what the flow
        // and its dialogs send goes there.
        ctx->set_api_url(QString::fromStdString(svc.base_url()));
        ctx->core->tokens->update({ QStringLiteral("access-0"), QStringLiteral("refresh-0") });
        if (std::getenv("VERDOLINA_TEST_SHOTS"))
            ui::theme::apply_theme(*app);
        // The hooks capture `this` and write into `errors` and `infos`, so a test can assert both
        // that a box appeared and that none did. `picked` is read at the moment of the call, and
        // an empty value stands for a cancelled file choice. `run_modal` returns 0, the value of
        // `QDialog::Rejected`, without entering a nested event loop that would block the test.
        auto& p = ui::msg::prompts();
        p.error = [this](QWidget*, const QString& text, const QString&) { errors << text; };
        p.info = [this](QWidget*, const QString& text, const QString&) { infos << text; };
        p.open_file = [this](QWidget*, const QString&, const QString&, const QString&) { return picked; };
        p.run_modal = [](QDialog*) { return 0; };
        host = std::make_unique<QWidget>();
        // A raw pointer is enough because `host` is given as the parent. Deleting the flow
        // separately is not needed, and the pointer is dangling once `host` is reset.
        flow = new ui::ActUploadFlow(*ctx, host.get());
        // Pages prepared in this process: the tests have no worker program.
        flow->extract->pool = pages::PoolOptions {};
    }
    ~AddAct() override
    {
        // The flow and the dialogs hold a reference to the context, so they must be gone before it
        // shuts down. The order also keeps the recorder lists alive while a dying widget could
        // still raise a message.
        host.reset();
        ctx->shutdown();
    }

    std::int64_t make_case()
    {
        // Gives only a title and leaves the other columns to the table's defaults; the id is what
        // ties a dialog to the case.
        return ctx->db().insert("INSERT INTO cases(title) VALUES(?)", { QStringLiteral("Дело о поставке") });
    }

    ui::AddActDialog* open(std::optional<std::int64_t> case_id = std::nullopt)
    {
        // The dialogs of a test share the fixture's one flow. `QDialog::open` returns at once, so
        // the test keeps control and drives the widgets itself. After `reject()` the dialog is
        // deleted by the event loop, so the pointer must not be used once events have been
        // processed; tests that wait past that point hold a `QPointer`.
        auto* d = new ui::AddActDialog(*ctx, case_id, flow, host.get());
        d->open();
        return d;
    }

    // The form filled with valid requisites.
    static void fill(ui::AddActDialog* d)
    {
        // These values pass the requisites check, so a failure after `fill` comes from the source
        // of the text. The date lies inside the range the editor accepts, from 1991-01-01 to
        // today, and is not clamped.
        d->court->setText(QStringLiteral("Арбитражный суд города Москвы"));
        d->case_no->setText(QStringLiteral("А40-123456/2024"));
        d->date->setDate(QDate(2024, 3, 5));
    }

    static void paste(ui::AddActDialog* d, const QString& text)
    {
        // The radio button decides which source is read, not which field has content: a path left
        // in the file field is ignored once this is checked.
        d->src_text->setChecked(true);
        d->paste->setPlainText(text);
    }

    // Pasted text up to the preview page.
    void to_preview(ui::AddActDialog* d, const QString& text)
    {
        // A failed ASSERT returns from this helper only, not from the test, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE. The form's error text is added to the failure message because a
        // refusal leaves the dialog on page 0 with its reason there.
        fill(d);
        paste(d, text);
        d->btn_next->click();
        ASSERT_TRUE(spin_until([&] { return d->pages->currentIndex() == 1; })) << d->form_error->text().toStdString();
    }

    std::int64_t practice_rows() const
    {
        // Counts rows over the whole table, not for one case, so 0 proves that nothing was stored
        // anywhere.
        return ctx->db().query_one("SELECT COUNT(*) AS n FROM case_practice")->to_int("n");
    }

    void shot(const char* name, QWidget* w)
    {
        // Does nothing unless the folder is set, so ordinary runs write no files.
        const char* out = std::getenv("VERDOLINA_TEST_SHOTS");
        if (!out || !w)
            return;
        // Pending events are handled first so that the picture shows the current page and not the
        // state before the last change.
        vt::settle();
        fs::create_directories(out);
        w->grab().save(QString::fromUtf8(out) + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral(".png"));
    }

    // Members are initialised in this order whatever the constructor lists: `dir` must precede
    // `ctx`, whose data folder lies inside it. Destruction runs in reverse, so the context is
    // destroyed before its folder and before the service it talks to.
    vt::FakeService svc { vt::FakeService::Scheme::Http };
    QApplication* app;
    vt::TempDir dir;
    std::unique_ptr<ui::AppContext> ctx;
    ui::msg::ScopedPrompts prompts;
    std::unique_ptr<QWidget> host;
    ui::ActUploadFlow* flow = nullptr;
    QStringList errors, infos;
    QString picked;
};

TEST_F(AddAct, TheFormStartsOnTheFileAndGivesItsRequisites)
{
    // With no case given the dialog starts on the file source, and the two sources enable and
    // disable their fields in opposition.
    auto* d = open();
    EXPECT_TRUE(d->src_file->isChecked());
    EXPECT_TRUE(d->file_path->isEnabled());
    EXPECT_TRUE(d->btn_pick->isEnabled());
    EXPECT_FALSE(d->paste->isEnabled());
    d->src_text->setChecked(true);
    EXPECT_FALSE(d->src_file->isChecked());
    EXPECT_FALSE(d->file_path->isEnabled());
    EXPECT_FALSE(d->btn_pick->isEnabled());
    EXPECT_TRUE(d->paste->isEnabled());

    EXPECT_EQ(d->date->date(), QDate::currentDate());
    EXPECT_EQ(d->date->minimumDate(), QDate(1991, 1, 1));
    EXPECT_EQ(d->date->maximumDate(), QDate::currentDate());
    // The editor clamps and does not refuse: 1980-05-05 is below the minimum and becomes
    // 1991-01-01.
    d->date->setDate(QDate(1980, 5, 5));
    EXPECT_EQ(d->date->date(), QDate(1991, 1, 1));

    fill(d);
    // The type is an editable list, so wording of the user's own must come through unchanged.
    d->act_type->setEditText(QStringLiteral("частное определение"));
    d->url->setText(QStringLiteral(" https://kad.arbitr.ru/x "));
    // The values are returned as typed: the spaces around the address survive and the empty title
    // is kept as an empty string. The date becomes ISO text, 5 March 2024 giving "2024-03-05", and
    // "first" comes from the court level nobody touched.
    const Json meta = d->meta_values();
    EXPECT_EQ(meta, (Json { { "court", "Арбитражный суд города Москвы" }, { "court_level", "first" },
                        { "date", "2024-03-05" }, { "case_no", "А40-123456/2024" },
                        { "act_type", "частное определение" }, { "title", "" },
                        { "url", " https://kad.arbitr.ru/x " } }));
    // Tests tell the pages apart by index: 0 is the form, 1 the preview and 2 the verdict.
    EXPECT_EQ(d->pages->count(), 3);
    shot("add_act_form", d);
}

TEST_F(AddAct, FormFailuresStayOnTheFormWithTheButtonEnabled)
{
    auto* d = open();
    // The court left empty: the requisites' own sentence, nothing else.
    d->btn_next->click();
    EXPECT_EQ(d->form_error->text(), "Укажите суд (полное наименование, от 3 символов).");
    EXPECT_TRUE(d->form_error->isVisible());
    EXPECT_EQ(d->form_error->property("kind").toString(), "danger");
    EXPECT_TRUE(d->btn_next->isEnabled());
    // Refused requisites are not kept; `meta` is filled once they have passed.
    EXPECT_TRUE(d->meta.empty());

    // The file source without a file.
    fill(d);
    // The requisites are checked before the source. The first click lacked both a court and a file
    // and named just the court; now the court is there, so the missing file is named.
    d->btn_next->click();
    EXPECT_EQ(d->form_error->text(), "Выберите файл судебного акта или вставьте текст.");
    EXPECT_TRUE(d->btn_next->isEnabled());
    // The accepted requisites are stored even though this attempt stopped at the file.
    EXPECT_EQ(d->meta.value("court", ""), "Арбитражный суд города Москвы");

    // A file that cannot be read, whether read on the spot or copied for
    // extraction: a Russian sentence naming it, no task.
    for (const char* name : { "нет.html", "нет.pdf" }) {
        // Neither file exists. The .html name takes the road that reads at once and the .pdf name
        // the one that copies for extraction, and both must end in the same sentence.
        d->file_path->setText(util::path_to_qstring(dir / util::path_from_utf8(name)));
        d->btn_next->click();
        EXPECT_TRUE(d->btn_next->isEnabled());
        EXPECT_EQ(d->pages->currentIndex(), 0);
        EXPECT_EQ(d->form_error->text(),
            QStringLiteral("Не удалось прочитать файл «") + QString::fromUtf8(name)
                + QStringLiteral("». Проверьте, что он существует и доступен, и повторите попытку."));
        EXPECT_EQ(d->form_error->property("kind").toString(), "danger");
        // With no task id left behind, the form is not waiting for an answer that would never
        // come.
        EXPECT_EQ(d->extract_task, std::nullopt);
    }

    // A pasted text that is too short names the bound.
    paste(d, QStringLiteral("Коротко."));
    // "Коротко." has 8 characters against the minimum of 300. The path from the loop above is
    // still in the file field, which shows that it is not consulted.
    d->btn_next->click();
    EXPECT_EQ(d->form_error->text(), "Текст акта слишком короткий: нужно не меньше 300 символов.");
    EXPECT_TRUE(d->btn_next->isEnabled());
    EXPECT_EQ(svc.count("/practice/submit"), 0u);
}

TEST_F(AddAct, PickingAFileNormalisesItAndCancellingKeepsIt)
{
    auto* d = open();
    // The folder "a" is not created here, so the ".." has to be resolved from the path alone,
    // without help from the disk.
    picked = util::path_to_qstring(dir / "a" / ".." / u8"акт.pdf");
    d->btn_pick->click();
    EXPECT_EQ(d->file_path->text(), util::path_to_qstring(dir / u8"акт.pdf"));
    // An empty answer is what a cancelled choice returns, and it must not wipe the path picked
    // before.
    picked.clear();
    d->btn_pick->click();
    EXPECT_EQ(d->file_path->text(), util::path_to_qstring(dir / u8"акт.pdf"));
}

TEST_F(AddAct, PastedTextReachesThePreviewTrimmedAndAnonymised)
{
    auto* d = open();
    fill(d);
    const QString body = act_body(QStringLiteral("Истец Иванов Иван Иванович обратился в суд. "));
    // Whitespace is added at both ends to show that the kept text equals `body.trimmed()`, inner
    // text untouched.
    paste(d, QStringLiteral("  \n") + body + QStringLiteral("\n  "));
    d->btn_next->click();
    // The busy state can be checked right after the click because the answer is handled in the
    // event loop, which does not run again until `spin_until`.
    EXPECT_FALSE(d->btn_next->isEnabled());
    EXPECT_EQ(d->form_error->text(), "Обезличиваем текст акта…");
    EXPECT_EQ(d->form_error->property("kind").toString(), "info");
    ASSERT_TRUE(spin_until([&] { return d->pages->currentIndex() == 1; })) << d->form_error->text().toStdString();

    // Two texts exist from here on: `real_text` keeps the names for local storage, while the
    // preview holds placeholders such as [ФИО-1] and is the one that goes out.
    EXPECT_EQ(d->real_text, body.trimmed());
    EXPECT_TRUE(d->btn_next->isEnabled());
    EXPECT_FALSE(d->form_error->isVisible());
    const QString shown = d->preview->toPlainText();
    EXPECT_FALSE(shown.contains(QStringLiteral("Иванов")));
    EXPECT_TRUE(shown.contains(QStringLiteral("[ФИО-1]")));
    EXPECT_TRUE(shown.contains(QStringLiteral("А40-123456/2024")));
    EXPECT_TRUE(d->anon_info->text().startsWith(QStringLiteral("Скрыто фрагментов с персональными данными: ")));
    EXPECT_TRUE(
        d->anon_info->text().endsWith(QStringLiteral(". Суд, номер дела и дата акта сохранены — это публичные реквизиты.")));
    // Filling the editor is not an edit.
    EXPECT_TRUE(d->btn_send->isEnabled());
    // The recheck button is primary only while an edit awaits checking. If loading the preview
    // counted as an edit, sending would start out blocked.
    EXPECT_FALSE(d->btn_recheck->property("primary").toBool());
    EXPECT_FALSE(d->leak_banner->isVisible());
    shot("add_act_preview", d);

    // Back keeps the form as it was.
    d->btn_back->click();
    EXPECT_EQ(d->pages->currentIndex(), 0);
    EXPECT_EQ(d->case_no->text(), "А40-123456/2024");
    EXPECT_TRUE(d->src_text->isChecked());

    // A second "Далее" replaces the preview with the new anonymisation.
    const QString first_info = d->anon_info->text();
    // This text has no person's name in it, so fewer fragments are hidden than in the first round
    // and the information line has to differ. A stale line or preview would show here.
    d->paste->setPlainText(act_body());
    d->btn_next->click();
    ASSERT_TRUE(spin_until([&] { return d->pages->currentIndex() == 1; }));
    EXPECT_EQ(d->preview->toPlainText(), act_body().trimmed());
    EXPECT_EQ(d->real_text, act_body().trimmed());
    EXPECT_NE(d->anon_info->text(), first_info);
}

TEST_F(AddAct, TheLeakBlockHoldsUntilACleanRecheck)
{
    auto* d = open();
    // The body must be free of leaks, or the test would begin with sending already blocked.
    ASSERT_NO_FATAL_FAILURE(to_preview(d, act_body()));
    ASSERT_TRUE(d->btn_send->isEnabled());

    // Any edit, even a clean one, stops sending until a re-check.
    d->preview->insertPlainText(QStringLiteral(" "));
    EXPECT_FALSE(d->btn_send->isEnabled());
    EXPECT_TRUE(d->btn_recheck->property("primary").toBool());
    // The re-check gives its result within the click, so no waiting is needed before the next
    // lines.
    d->btn_recheck->click();
    EXPECT_TRUE(d->btn_send->isEnabled());
    EXPECT_FALSE(d->btn_recheck->property("primary").toBool());

    // Three phones name their kind once; sending is blocked.
    d->preview->appendPlainText(QStringLiteral("Тел. +7 (916) 123-45-67, +7 (916) 765-43-21, 8 495 111-22-33."));
    // The edit alone already blocks sending; what the re-check adds is the banner. The three
    // numbers share one kind, so "телефон" stands in it once.
    d->btn_recheck->click();
    EXPECT_FALSE(d->btn_send->isEnabled());
    EXPECT_TRUE(d->leak_banner->isVisible());
    EXPECT_EQ(d->leak_banner->text(),
        "Отправка заблокирована: в тексте остались незамаскированные данные (телефон). Удалите или замените их в "
        "тексте и нажмите «Проверить снова».");
    shot("add_act_leak", d);

    // Pressed anyway (the button is driven directly): nothing is sent.
    d->send();
    // Events are processed before counting, to give a request sent by mistake the chance to show
    // up.
    vt::settle();
    EXPECT_EQ(svc.count("/practice/submit"), 0u);
    EXPECT_TRUE(d->leak_banner->isVisible());

    // Removing them and re-checking opens the way again.
    QString text = d->preview->toPlainText();
    // Cuts from "Тел." to the end, taking all three numbers. Putting the text back is itself an
    // edit, so sending stays blocked until the re-check below finds nothing.
    text = text.left(text.indexOf(QStringLiteral("Тел.")));
    d->preview->setPlainText(text);
    EXPECT_FALSE(d->btn_send->isEnabled());
    d->btn_recheck->click();
    EXPECT_TRUE(d->btn_send->isEnabled());
    EXPECT_FALSE(d->leak_banner->isVisible());
}

TEST_F(AddAct, ASavedWebPageIsReadOnTheSpot)
{
    auto* d = open();
    fill(d);
    const fs::path page = dir / u8"акт.html";
    // The stream is a temporary, closed at the end of the statement, so the page is completely on
    // disk before the button is pressed.
    std::ofstream(page, std::ios::binary)
        << ("<html><head><meta charset=\"utf-8\"><title>Акт</title></head><body><p>" + act_body().toStdString()
               + "</p></body></html>");
    d->file_path->setText(util::path_to_qstring(page));
    d->btn_next->click();
    // No task is created for this kind of file: the form goes straight to anonymisation, and the
    // queue is still empty at the end.
    EXPECT_FALSE(d->extract_task);
    EXPECT_EQ(d->form_error->text(), "Обезличиваем текст акта…");
    ASSERT_TRUE(spin_until([&] { return d->pages->currentIndex() == 1; })) << d->form_error->text().toStdString();
    EXPECT_TRUE(d->preview->toPlainText().contains(QStringLiteral("Суд установил")));
    EXPECT_TRUE(ctx->core->queue->list().empty());

    // A page without text gets the too-short sentence.
    d->btn_back->click();
    // A script's content is not text of the act, so this page yields less than the 300 characters
    // needed. The refusal comes at once, without a wait.
    std::ofstream(page, std::ios::binary | std::ios::trunc) << "<html><body><script>x()</script></body></html>";
    d->btn_next->click();
    EXPECT_EQ(d->form_error->text(), "Текст акта слишком короткий: нужно не меньше 300 символов.");
}

TEST_F(AddAct, AnyOtherFileGoesThroughOneExtractionTask)
{
    auto* d = open(make_case());
    fill(d);
    const fs::path pdf = dir / u8"акт.pdf";
    // One page with a single short line, which by itself would also be under the form's minimum;
    // the text that passes comes from the recognition reply.
    vt::write_pdf(pdf, { vt::text_page(10, 30, "The court found that the supply contract was performed in full") });
    // The handler echoes the request's `page_id`, tying the reply to the page that was sent. Its
    // markdown is a full act body, long enough to be accepted by the form.
    svc.on("/ocr/page", [](const vt::ReceivedRequest& r) {
        return vt::Reply::json({ { "page_id", r.json().value("page_id", "") }, { "markdown", act_body().toStdString() },
            { "unclear", Json::array() }, { "engine", "fake-ocr" }, { "prompt_version", "ocr-1" } });
    });
    d->file_path->setText(util::path_to_qstring(pdf));
    d->btn_next->click();
    // The id is known as soon as the click returns, and the dialog uses it to tell its own answers
    // from others.
    ASSERT_TRUE(d->extract_task);
    // Membership in `mine` is what makes the flow react to this task and ask for consent; another
    // flow would ignore it.
    EXPECT_TRUE(flow->mine.count(*d->extract_task));
    EXPECT_EQ(d->form_error->text(), "Извлекаем текст акта… Для сканов программа спросит согласие на распознавание.");
    EXPECT_EQ(d->form_error->property("kind").toString(), "info");
    EXPECT_FALSE(d->btn_next->isEnabled());
    EXPECT_EQ(ctx->core->queue->get(*d->extract_task).kind, practice::EXTRACT_KIND);

    // The page has no text layer the reader trusts: the flow asks for the
    // recognition consent, and the recognised text comes back.
    const std::int64_t task_id = *d->extract_task;
    ASSERT_TRUE(spin_until([&] { return !flow->dialog.isNull(); })) << d->form_error->text().toStdString();
    // Stopping for consent is a pause, so the form must still show progress and not an error.
    EXPECT_EQ(d->form_error->property("kind").toString(), "info");
    flow->dialog->accept();
    ASSERT_TRUE(spin_until([&] { return d->pages->currentIndex() == 1; })) << d->form_error->text().toStdString();
    // The id is cleared once the answer is taken, so a repeated signal finds nothing waiting.
    EXPECT_FALSE(d->extract_task);
    EXPECT_EQ(svc.count("/ocr/page"), 1u);
    EXPECT_TRUE(d->real_text.contains(QStringLiteral("Суд установил")));
    EXPECT_TRUE(d->preview->toPlainText().contains(QStringLiteral("Суд установил")));
    EXPECT_TRUE(errors.isEmpty());

    // Again from the form with another scan: a new task; the recognition
    // refused leaves no text.
    d->btn_back->click();
    // Both the name and the page text differ from the first file.
    const fs::path other = dir / u8"другой.pdf";
    vt::write_pdf(other, { vt::text_page(10, 30, "Another act of the court of appeal on the same dispute") });
    d->file_path->setText(util::path_to_qstring(other));
    d->btn_next->click();
    ASSERT_TRUE(d->extract_task);
    EXPECT_NE(*d->extract_task, task_id);
    ASSERT_TRUE(spin_until([&] { return !flow->dialog.isNull(); }));
    flow->dialog->reject();
    // Here the awaited state is the cleared id, because a refusal leaves the dialog on the form
    // and no page change will come.
    ASSERT_TRUE(spin_until([&] { return !d->extract_task; }));
    EXPECT_EQ(d->form_error->text(), "В файле не найден текст (возможно, отказано в распознавании скана).");
    EXPECT_EQ(d->form_error->property("kind").toString(), "danger");
    EXPECT_TRUE(d->btn_next->isEnabled());
    // The count is still the one from the first file: refusing consent means the page is not sent.
    EXPECT_EQ(svc.count("/ocr/page"), 1u);
}

TEST_F(AddAct, ExtractionAnswersOfOtherTasksAreIgnored)
{
    auto* d = open();
    // The id is set by hand and is absent from the queue and from `mine`. The signals below are
    // handled within `emit`, so each result can be checked on the next line.
    d->extract_task = 41;
    emit flow->extracted(40, 0);
    EXPECT_EQ(d->extract_task, 41);
    const tasks::Task other = extraction(40, tasks::TaskStatus::FAILED);
    emit ctx->task_settled(other);
    EXPECT_EQ(d->extract_task, 41);
    EXPECT_FALSE(d->form_error->isVisible());
    // A pause of its own task (the consent stop) is not a failure either.
    const tasks::Task waiting = extraction(41, tasks::TaskStatus::WAITING_INPUT);
    // The id matches this time; it is the status that must keep the dialog waiting.
    emit ctx->task_settled(waiting);
    EXPECT_EQ(d->extract_task, 41);

    // Its own failed task without a code.
    const tasks::Task own = extraction(41, tasks::TaskStatus::FAILED);
    emit ctx->task_settled(own);
    EXPECT_FALSE(d->extract_task);
    // The task has no error code, so the sentence for "internal" follows the prefix.
    EXPECT_EQ(d->form_error->text(), QStringLiteral("Текст акта не извлечён. ") + ui::error_text(QStringLiteral("internal")));
    EXPECT_TRUE(d->btn_next->isEnabled());
    // Not this flow's task: no error box from it.
    EXPECT_TRUE(errors.isEmpty());

    // A run of its task that raised ends the wait as well.
    d->extract_task = 42;
    // The button is disabled by hand, as it is after a real click, so that finding it enabled
    // below proves the handler did it.
    d->btn_next->setEnabled(false);
    // An exception brings its own message, which follows the prefix in place of a sentence looked
    // up by code.
    emit ctx->task_error(42, std::make_exception_ptr(ValueError(QStringLiteral("Файл повреждён."))));
    EXPECT_FALSE(d->extract_task);
    EXPECT_EQ(d->form_error->text(), "Текст акта не извлечён. Файл повреждён.");
    EXPECT_TRUE(d->btn_next->isEnabled());
}

TEST_F(AddAct, AFlowAnswersOnlyTheTasksItStarted)
{
    // The menu page's panel and a case tab each own a flow.
    QWidget other_host;
    // Declared after its parent widget, so it is destroyed first and has left the parent's
    // children by the time the parent deletes them. The other order would delete a stack object.
    ui::ActUploadFlow second(*ctx, &other_host);
    QSignalSpy first_spy(flow, &ui::ActUploadFlow::extracted);
    QSignalSpy second_spy(&second, &ui::ActUploadFlow::extracted);
    // Marks task 7 as started by the first flow, without running anything. The second flow's set
    // stays without it.
    flow->mine.insert(7);

    const tasks::Task failed = extraction(7, tasks::TaskStatus::FAILED, QStringLiteral("network"));
    // Both flows hear this signal from the shared context, yet one box appears: the flow that does
    // not own the task stays silent.
    emit ctx->task_settled(failed);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral("Не удалось извлечь текст судебного акта. ") + ui::error_text(QStringLiteral("network")));

    // A later dialog of the second panel ignores the first panel's task.
    auto* d = new ui::AddActDialog(*ctx, std::nullopt, &second, &other_host);
    // The dialog waits for task 9, so the error of task 7 must neither clear its id nor end its
    // wait.
    d->extract_task = 9;
    emit ctx->task_error(7, std::make_exception_ptr(ValueError(QStringLiteral("сбой"))));
    EXPECT_EQ(errors.size(), 2); // the first flow's box only
    EXPECT_EQ(second_spy.count(), 0);
    EXPECT_EQ(d->extract_task, 9);
    d->reject();
}

TEST_F(AddAct, SendingKeepsTheActInTheCaseWithItsRealTextEncrypted)
{
    const std::int64_t case_id = make_case();
    // The result has no "index" and is still taken as the verdict on this act, since one act is
    // sent at a time.
    svc.script("/practice/submit",
        { vt::Reply::json({ { "accepted", 1 }, { "daily_limit", 20 },
            { "results", Json::array({ { { "status", "inserted" }, { "id", 7 } } }) } }) });
    auto* d = open(case_id);
    QSignalSpy stored(d, &ui::AddActDialog::stored);
    const QString body = act_body(QStringLiteral("Истец Иванов Иван Иванович обратился в суд. "));
    ASSERT_NO_FATAL_FAILURE(to_preview(d, body));
    d->btn_send->click();
    EXPECT_FALSE(d->btn_send->isEnabled());
    EXPECT_EQ(d->send_error->text(), "Отправляем акт…");
    // The dialog turns to the verdict page after the reply, so the request and the stored row can
    // be examined from here on.
    ASSERT_TRUE(spin_until([&] { return d->pages->currentIndex() == 2; }));

    // What went out: one act, anonymised, with the checked requisites.
    ASSERT_EQ(svc.count("/practice/submit"), 1u);
    const Json acts = svc.requests("/practice/submit")[0].json()["acts"];
    ASSERT_EQ(acts.size(), 1u);
    EXPECT_EQ(acts[0]["court"], "Арбитражный суд города Москвы");
    EXPECT_EQ(acts[0]["court_level"], "first");
    EXPECT_EQ(acts[0]["date"], "2024-03-05");
    const QString sent = QString::fromStdString(acts[0]["text"].get<std::string>());
    EXPECT_FALSE(sent.contains(QStringLiteral("Иванов")));
    // What was shown in the preview is what leaves the computer, apart from whitespace at the
    // ends.
    EXPECT_EQ(sent, d->preview->toPlainText().trimmed());

    EXPECT_EQ(d->result_banner->text(),
        "Акт добавлен в общий индекс практики (№ 7). Он сразу доступен в поиске с пометкой «добавлено "
        "пользователем, не проверено». Лимит — 20 новых актов в сутки.");
    EXPECT_EQ(d->result_banner->property("kind").toString(), "info");
    EXPECT_EQ(d->result_local->text(),
        "Акт добавлен в практику дела. Полный текст с реальными данными хранится только на этом компьютере; "
        "нейромодулю передаётся обезличенная выдержка.");
    ASSERT_EQ(stored.count(), 1);
    ASSERT_TRUE(d->saved_id);
    // The signal carries the id of the local row, which is different from number 7 given by the
    // service.
    EXPECT_EQ(stored[0][0].toLongLong(), *d->saved_id);
    const auto saved = practice::saved_acts(ctx->db(), case_id);
    ASSERT_EQ(saved.size(), 1u);
    // The service's numeric id 7 is kept as the string "7".
    EXPECT_EQ(saved[0].id, "7");
    EXPECT_FALSE(saved[0].verified);
    EXPECT_FALSE(saved[0].text_excerpt.contains(QStringLiteral("Иванов")));
    // The excerpt above has no name, whereas the decrypted full text equals the original body with
    // the name in it. Storing the preview by mistake would fail here.
    EXPECT_EQ(practice::saved_text(ctx->db(), *ctx->core->cipher, *d->saved_id), body.trimmed());
    shot("add_act_result", d);
    d->btn_done->click();
    // Lets the closed dialog's pending deletion run before the test ends.
    vt::settle();
}

TEST_F(AddAct, TheVerdictOfEachReply)
{
    // One reply with the sentence and the banner kind it must produce; `name` identifies the row
    // in failure messages.
    struct Case {
        const char* name;
        Json reply;
        QString text;
        QString kind;
    };
    const QString no_result = QStringLiteral("Сервер отклонил акт: сервер не вернул результат.");
    // A result counts when its index is 0 or absent, so index 1 alone leaves no result. Malformed
    // replies end in the same sentence and do not throw. A limit of 0 drops the sentence about the
    // limit. Full stops at the end of a reason are stripped before one is added: "слишком старый
    // акт.." ends in a single stop.
    const std::vector<Case> cases = {
        { "result for another act only", { { "results", Json::array({ { { "index", 1 }, { "status", "inserted" } } }) } },
            no_result, "danger" },
        { "not a map", Json::array({ 1, 2 }), no_result, "danger" },
        { "items that are not maps", { { "results", Json::array({ 1, "x" }) } }, no_result, "danger" },
        { "duplicate without a limit",
            { { "daily_limit", 0 }, { "results", Json::array({ { { "index", 0 }, { "status", "duplicate" }, { "id", 3 } } }) } },
            QStringLiteral("Такой акт уже есть в индексе (№ 3) — повторно не сохранён."), "info" },
        { "reason with its own full stop",
            { { "results", Json::array({ { { "status", "rejected" }, { "error", "слишком старый акт.." } } }) } },
            QStringLiteral("Сервер отклонил акт: слишком старый акт."), "danger" },
    };
    for (const Case& c : cases) {
        auto* d = open();
        QSignalSpy stored(d, &ui::AddActDialog::stored);
        // The reply is handed straight to the handler, skipping the preview and the network, so
        // shapes the fake service would not normally give can be tried.
        d->_submitted(c.reply, QStringLiteral("текст"));
        EXPECT_EQ(d->pages->currentIndex(), 2) << c.name;
        EXPECT_EQ(d->result_banner->text(), c.text) << c.name;
        EXPECT_EQ(d->result_banner->property("kind").toString(), c.kind) << c.name;
        // The dialog was opened without a case, so even a verdict of "duplicate" has nowhere to
        // keep the act: this hint appears and no row is written.
        EXPECT_EQ(d->result_local->text(),
            "Акт не привязан к делу: чтобы использовать его в документах, откройте «Судебную практику» из карточки "
            "дела.")
            << c.name;
        EXPECT_EQ(stored.count(), 0) << c.name;
        d->reject();
    }
    EXPECT_EQ(practice_rows(), 0);
}

TEST_F(AddAct, AFailedSendCanBeRepeated)
{
    // The script holds a single reply, so the second attempt is answered by the fake service's
    // ordinary handling.
    svc.script("/practice/submit", { vt::Reply::error(503, "practice_unavailable") });
    auto* d = open(make_case());
    ASSERT_NO_FATAL_FAILURE(to_preview(d, act_body()));
    d->btn_send->click();
    // Sending disables the button within the click, so this wait cannot succeed before the failure
    // has been handled.
    ASSERT_TRUE(spin_until([&] { return d->btn_send->isEnabled(); }));
    EXPECT_EQ(d->send_error->text(), "Акт не отправлен. Сервис практики временно недоступен. Повторите попытку позже.");
    EXPECT_EQ(d->send_error->property("kind").toString(), "danger");
    EXPECT_EQ(d->pages->currentIndex(), 1);
    // The act is stored locally after the service accepts it, not before, so a repeated attempt
    // does not leave two rows.
    EXPECT_EQ(practice_rows(), 0);

    d->btn_send->click();
    ASSERT_TRUE(spin_until([&] { return d->pages->currentIndex() == 2; }));
    EXPECT_EQ(practice_rows(), 1);
}

TEST_F(AddAct, AReplyAfterClosingStillStoresTheAct)
{
    const std::int64_t case_id = make_case();
    // These are atomic because the handler sets and reads them while the test thread is busy in
    // its own loop.
    std::atomic<bool> release { false };
    std::atomic<bool> arrived { false };
    svc.on("/practice/submit", [&](const vt::ReceivedRequest&) {
        arrived = true;
        // Holds the reply back for at most 2500 rounds of 2 ms, about 5 seconds, so a test that
        // fails before releasing it does not hang the service.
        for (int i = 0; i < 2500 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return vt::Reply::json({ { "results", Json::array({ { { "status", "inserted" }, { "id", 11 } } }) } });
    });
    QPointer<ui::AddActDialog> d = open(case_id);
    QSignalSpy stored(d.data(), &ui::AddActDialog::stored);
    QSignalSpy kept(flow, &ui::ActUploadFlow::act_stored);
    const QString body = act_body(QStringLiteral("Ответчик Петров Пётр Петрович не явился. "));
    ASSERT_NO_FATAL_FAILURE(to_preview(d, body));
    d->btn_send->click();
    // The request must have reached the service before the dialog closes; otherwise the test would
    // not be about a late reply.
    ASSERT_TRUE(spin_until([&] { return arrived.load(); }));
    d->reject();
    d->reject(); // ending twice removes nothing more
    // The reply is released after the dialog has been deleted, not merely closed, so whatever
    // stores the act cannot rely on the dialog object.
    ASSERT_TRUE(spin_until([&] { return d.isNull(); }));
    release = true;

    ASSERT_TRUE(spin_until([&] { return practice_rows() == 1; }));
    // The dialog's own signal stays silent, as its object is gone; the announcement comes from the
    // flow instead.
    EXPECT_EQ(stored.count(), 0);
    const auto saved = practice::saved_acts(ctx->db(), case_id);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].id, "11");
    ASSERT_TRUE(saved[0].saved_id);
    EXPECT_EQ(practice::saved_text(ctx->db(), *ctx->core->cipher, *saved[0].saved_id), body.trimmed());
    // The flow announces it, so the panel's table lists the act.
    ASSERT_EQ(kept.count(), 1);
    // The announced id is that of the local row, the same one `saved_acts` returns.
    EXPECT_EQ(kept[0][0].toLongLong(), *saved[0].saved_id);
}

TEST_F(AddAct, ClosingDropsLateAnswersAndDisconnectsOnce)
{
    auto* d = open();
    d->extract_task = 5;
    d->reject();
    // The flag is set within `reject()`, ahead of the deletion, and covers the time in which the
    // object still exists.
    EXPECT_TRUE(d->closed);
    // Still alive until the event loop deletes it, but no longer listening.
    emit flow->extracted(5, 0);
    const tasks::Task failed = extraction(5, tasks::TaskStatus::FAILED);
    emit ctx->task_settled(failed);
    // An unchanged id proves that the handler did not run: on an open dialog a failed task with
    // this id would have cleared it.
    EXPECT_EQ(d->extract_task, 5);
    // Calling the method directly goes past the dropped connections, so the method has to check
    // the closed state itself.
    d->_form_failed(QStringLiteral("поздно"));
    EXPECT_FALSE(d->form_error->isVisible());
    d->reject();

    // Closing while the anonymisation runs: its answer is dropped.
    QPointer<ui::AddActDialog> e = open();
    fill(e);
    paste(e, act_body());
    e->btn_next->click();
    // No events are processed between the click and this call, so the answer cannot have been
    // handled yet.
    e->reject();
    ASSERT_TRUE(spin_until([&] { return e.isNull(); }));
    // Gives a late answer time to arrive after the deletion; touching the dead dialog would
    // surface here.
    vt::settle();
}

} // namespace
