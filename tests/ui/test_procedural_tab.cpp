// The procedural documents and motions tabs of the case card over a real
// application context whose network is down: the case checks, the preview
// built in the background and dropped when another case is opened, the
// queued tasks (a missed term adds the restore motion tied to the
// document), a refused queue, the result notice and the file opener, and
// the motion fields across reloads and type changes.
#include "api/errors.h"
#include "case_ui_fixture.h"
#include "fake_opener.h"
#include "test_bridge_support.h"
#include "ui/dialogs/proc_preview.h"
#include "ui/pages/case_card.h"
#include "ui/pages/motions_tab.h"
#include "ui/errors.h"
#include "ui/pages/procedural_tab.h"
#include "ui/widgets.h"
#include "util/path.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <fstream>
#include <gtest/gtest.h>

namespace verdolina::ui {
namespace {

namespace fs = std::filesystem;
using testing::FakeOpener;
using testing::settle;
using testing::spin_until;

// Both ways of losing the case, before the dialog appears and after it is accepted, are compared
// with this one text in full, so the two paths have to keep the same wording.
const QString SWITCHED
    = QStringLiteral("Открыто другое дело — подготовка документа отменена. Нажмите «Создать документ» ещё раз.");
const QString NO_FILE = QStringLiteral("Файл документа не найден (перемещён или удалён).");
const QString APPEAL = QStringLiteral("Апелляционная жалоба");

// Everything runs through one real CaseCard, so the two tabs are reached as its children and share
// its open case. Prompts and opened files are recorded in the lists below; `infos`, `questions`
// and `answer_yes` come from the base.
struct Tab : testing::CaseUi {
    Tab()
        : CaseUi(std::make_shared<testing::Offline>())
    {
        // A real message box would block the test waiting for a click, so warnings and errors are
        // appended to lists that the tests compare.
        auto& p = msg::prompts();
        p.warn = [this](QWidget*, const QString& text, const QString&) { warnings << text; };
        p.error = [this](QWidget*, const QString& text, const QString&) { errors << text; };
        // The opener is global to the process, so the one it replaces is kept for the destructor
        // to put back. The fake receives a pointer to `opened` and must be gone before that vector
        // is.
        previous_opener = platform::set_file_opener(std::make_unique<FakeOpener>(&opened));
        card = std::make_unique<CaseCard>(*ctx, FolderAnalysisStart {});
        std::tie(plaintiff, defendant, first, second) = two_civil_cases();
    }
    ~Tab() override
    {
        // The card refers to the context owned by the base, so it goes first; the base part is
        // destroyed only after this body. The opener is then restored while `opened` is still
        // alive, since members outlive the destructor body.
        card.reset();
        platform::set_file_opener(std::move(previous_opener));
    }
    // The cast is unchecked and relies on the card having created exactly this type. The reference
    // is good only while `card` lives.
    ProceduralTab& tab() { return *static_cast<ProceduralTab*>(card->procedural); }
    MotionsTab& motions() { return *static_cast<MotionsTab*>(card->motions); }
    // Looks the type up by item data, not by the visible label. A name that is not in the list
    // gives index -1, which leaves the combo with no selection. It also serves the motions tab,
    // which is a ProceduralTab too.
    void choose(ProceduralTab& t, const QString& name) { t.doc_type->setCurrentIndex(t.doc_type->findData(name)); }
    // The preview of `t` once it is on screen; none when it never came.
    ProcPreviewDialog* preview(ProceduralTab& t)
    {
        // The dialog arrives through the event loop, so the loop has to turn here. An earlier
        // dialog that is still set would end the wait at once, which is why the tests call
        // settle() after closing one and before asking for the next.
        spin_until([&] { return bool(t.dialog); });
        return t.dialog;
    }
    std::vector<tasks::Task> queued()
    {
        // Ordered by id, so index 0 is the task queued first. Each one is read back through the
        // queue, which gives the payload as JSON.
        std::vector<tasks::Task> out;
        for (const auto& r : db().query("SELECT id FROM task_queue ORDER BY id"))
            out.push_back(ctx->core->queue->get(r.to_int("id")));
        return out;
    }
    std::int64_t generations() { return count("SELECT COUNT(*) FROM generation"); }
    // Writes a history row directly, without a task behind it. The status starts as 'done', and
    // tests that need another one update the row by the returned id. No path means the row has no
    // file.
    std::int64_t generation(std::int64_t case_id, const QString& task_type, const QString& doc_type,
        const std::optional<QString>& path)
    {
        return db().insert("INSERT INTO generation(case_id, task_type, doc_type, docx_path, status) VALUES(?,?,?,?,?)",
            { case_id, task_type, doc_type, path ? storage::DbValue(*path) : storage::DbValue(),
                QStringLiteral("done") });
    }

    std::unique_ptr<CaseCard> card;
    std::unique_ptr<platform::FileOpener> previous_opener;
    std::vector<fs::path> opened;
    QStringList warnings, errors;
    std::int64_t plaintiff = 0, defendant = 0, first = 0, second = 0;
};

TEST_F(Tab, CaseChecksBeforeAnythingIsBuilt)
{
    // With no case open the role text turns into a hint, and create() stops with an information
    // message instead of a warning.
    card->open_case(std::nullopt);
    EXPECT_EQ(tab().role_info->text(),
        QStringLiteral("Укажите «Представляю интересы» на вкладке «Общие сведения» — от этого зависит набор "
                       "документов и позиция в них."));
    tab().create();
    EXPECT_EQ(infos, QStringList { QStringLiteral("Сначала сохраните дело на вкладке «Общие сведения».") });

    card->open_case(first);
    EXPECT_EQ(tab().role_info->text(),
        QStringLiteral("Представляю интересы: Иванов Иван Иванович (истец). Список документов подобран для этой роли."));
    // An appeal needs the decision among the case documents.
    tab().create(APPEAL);
    // Fatal on purpose: the next check indexes the list. Only the end of the message is compared,
    // so its beginning may change freely.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].endsWith(QStringLiteral(" в события дела: от этого документа отталкивается «Апелляционная "
                                                    "жалоба». Добавьте файл в папку дела и нажмите «Обновить из папки» "
                                                    "на вкладке «Общие сведения» или добавьте на вкладке «События» "
                                                    "событие с видом документа «Решение суда».")))
        << warnings[0].toStdString();
    // A refusal at this stage comes before any background work, so the button must not stay
    // disabled and no dialog may exist.
    EXPECT_TRUE(tab().btn_create->isEnabled());
    EXPECT_EQ(tab().dialog, nullptr);
}

TEST_F(Tab, CaseSwitchedWhileThePreviewIsBuilt)
{
    card->open_case(first);
    choose(tab(), QStringLiteral("Претензия"));
    tab().create();
    // The button goes off inside create() itself, before the event loop turns, so a second click
    // cannot start another preview.
    EXPECT_FALSE(tab().btn_create->isEnabled());
    card->open_case(second); // before the built preview reaches the GUI thread
    // isHidden() is used because the card is never shown in this test: isVisible() is false for a
    // child of an unshown window, whatever the notice does.
    spin_until([&] { return !tab().notice()->isHidden(); });
    // Gives a late dialog the chance to appear, so that the null check below means something.
    settle();
    EXPECT_EQ(tab().dialog, nullptr);
    EXPECT_EQ(tab().notice()->text(), SWITCHED);
    EXPECT_TRUE(tab().btn_create->isEnabled());
}

TEST_F(Tab, CaseSwitchedWhileTheDialogIsOpen)
{
    card->open_case(first);
    choose(tab(), QStringLiteral("Претензия"));
    tab().create();
    ProcPreviewDialog* dlg = preview(tab());
    ASSERT_NE(dlg, nullptr);
    // Window modality only blocks user input to the dialog's own window chain. The switch on the
    // next line is made by code, which modality does not stop.
    EXPECT_EQ(dlg->windowModality(), Qt::WindowModal);
    card->open_case(second);
    dlg->accept();
    settle();
    // No history row exists, so accepting the dialog of a case that is no longer open wrote
    // nothing.
    EXPECT_EQ(generations(), 0);
    EXPECT_EQ(tab().notice()->text(), SWITCHED);
    EXPECT_TRUE(tab().btn_create->isEnabled());

    // Cancelled: nothing queued, the button back.
    tab().create();
    dlg = preview(tab());
    ASSERT_NE(dlg, nullptr);
    dlg->reject();
    settle();
    EXPECT_EQ(generations(), 0);
    EXPECT_TRUE(tab().btn_create->isEnabled());
}

TEST_F(Tab, MissedTermQueuesTheRestoreMotionTiedToTheDocument)
{
    // The summary makes this file the decision the appeal starts from, and its date of January
    // 2020 is long past, so the term for appeal counts as missed. Both rows are in place before
    // the case is opened.
    const auto decision = db().insert(
        "INSERT INTO document(case_id, path, sha256) VALUES(?,?,?)", { first, QStringLiteral("решение.pdf"), "0" });
    db().run("INSERT INTO document_summary(document_id, json) VALUES(?,?)",
        { decision, QStringLiteral("{\"doc_type\": \"Решение суда\", \"date\": \"2020-01-15\"}") });
    card->open_case(first);
    answer_yes = true;
    // The surrounding spaces are there to be trimmed: the payload below has to hold the bare text.
    tab().goal->setText(QStringLiteral("  отменить решение  "));
    tab().create(APPEAL);
    // Checked before the preview is awaited: the question is asked inside create(), ahead of the
    // background build.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].endsWith(
        QStringLiteral("\n\nПодготовить вместе с жалобой ходатайство о восстановлении процессуального срока?")));
    ProcPreviewDialog* dlg = preview(tab());
    ASSERT_NE(dlg, nullptr);
    dlg->accept();
    settle();

    const auto all = queued();
    // One accept gives two tasks in a fixed order, the document and then the motion. The order
    // matters because the motion's `related_to` holds the document's task id, which must exist
    // first.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(util::get_string(all[0].payload, "doc_type"), APPEAL);
    EXPECT_EQ(util::get_string(all[0].payload, "goal"), QStringLiteral("отменить решение"));
    EXPECT_EQ(util::get_string(all[1].payload, "doc_type"), procedural::RESTORE_MOTION);
    EXPECT_EQ(all[1].payload.at("related_to"), all[0].id);
    // The goal of the motion is built from the document's name with its first letter lowered, not
    // from the goal typed by the user.
    EXPECT_EQ(util::get_string(all[1].payload, "goal"), QStringLiteral("восстановить срок на подачу: апелляционная жалоба"));
    EXPECT_TRUE(util::get_string(all[1].payload, "extra")
                    .startsWith(QStringLiteral("Ходатайство подаётся вместе с документом «Апелляционная жалоба». ")));
    // Both carry the document's events, unless the prepare step has already
    // run and consumed them.
    if (all[0].payload.contains("events") && all[1].payload.contains("events")) {
        EXPECT_EQ(all[1].payload.at("events"), all[0].payload.at("events"));
    }
    // The tab remembers both tasks as its own, and the table below lists both at once, before
    // either has a file.
    EXPECT_EQ(tab().tasks.size(), 2);
    EXPECT_EQ(tab().notice()->text(),
        QStringLiteral("Документ готовится нейромодулем. Ход выполнения — внизу левой панели; при обрыве сети "
                       "генерация приостановится и продолжится автоматически."));
    EXPECT_EQ(tab().table->rowCount(), 2);

    // Declined: only the document.
    answer_yes = false;
    tab().create(APPEAL);
    dlg = preview(tab());
    ASSERT_NE(dlg, nullptr);
    dlg->accept();
    settle();
    // The count covers the whole queue, so it is the two tasks from the first round plus the one
    // appeal: 2 + 1 = 3.
    EXPECT_EQ(queued().size(), 3u);
}

// A tab whose preview carries a group the runner refuses to queue.
struct RefusedTab : ProceduralTab {
    using ProceduralTab::ProceduralTab;
    // Only the builder is replaced; creating, showing and accepting go through the ordinary code.
    // The returned function captures nothing, so it does not depend on the tab when it runs later.
    std::function<procedural::PreviewItems()> _preview_builder(std::int64_t, const QString&) override
    {
        return [] { return procedural::PreviewItems { std::make_shared<procedural::Group>(QStringLiteral("Форма")) }; };
    }
};

TEST_F(Tab, RefusedQueueLeavesTheTabUsable)
{
    card->open_case(first);
    // This tab is not one of the card's own, and the case was opened before it existed, so it
    // needs an explicit reload() before a type can be chosen. Being local, it is destroyed before
    // the card.
    RefusedTab refused(*card);
    refused.reload();
    choose(refused, QStringLiteral("Претензия"));
    refused.create();
    ProcPreviewDialog* dlg = preview(refused);
    ASSERT_NE(dlg, nullptr);
    dlg->accept();
    settle();
    EXPECT_EQ(generations(), 0);
    EXPECT_TRUE(refused.btn_create->isEnabled());
    ASSERT_EQ(errors.size(), 1);
    // The refusal must reach the user as a known error. The word searched for marks the message
    // for unexpected ones.
    EXPECT_FALSE(errors[0].contains(QStringLiteral("Непредвиденная"))) << errors[0].toStdString();
}

TEST_F(Tab, SettledTasksOfTheTabOnly)
{
    card->open_case(first);
    // Never enters the queue: the signal is emitted by hand and the fields are varied to try one
    // reason for ignoring the task at a time.
    tasks::Task other;
    other.id = 900;
    other.kind = procedural::KIND;
    other.status = QStringLiteral("failed");
    other.payload = { { "case_id", second }, { "doc_type", "Претензия" } };
    // The window is really shown here because a failure not started from this tab is reported only
    // while the tab is visible.
    card->show();
    card->tabs->setCurrentWidget(card->procedural);
    ASSERT_TRUE(tab().isVisible());
    emit ctx->task_settled(other);
    // Right case now, but `task_type` marks it as a motion, which is not this tab's business.
    // After that the mark is dropped and the kind is made foreign instead.
    other.payload = { { "case_id", first }, { "doc_type", "Претензия" }, { "task_type", "generate_motion" } };
    emit ctx->task_settled(other);
    other.kind = QStringLiteral("folder_analysis");
    other.payload = { { "case_id", first }, { "doc_type", "Претензия" } };
    emit ctx->task_settled(other);
    // One check covers the three signals above: wrong case, wrong task type, wrong kind.
    EXPECT_TRUE(errors.isEmpty());

    other.kind = procedural::KIND;
    other.error = QStringLiteral("leak");
    emit ctx->task_settled(other);
    ASSERT_EQ(errors.size(), 1);
    // The raw error code goes through error_text(), so the box shows the user's wording and the
    // document type from the payload.
    EXPECT_EQ(errors[0], QStringLiteral("Документ «Претензия» не создан. ") + error_text(QStringLiteral("leak")));
    // A failure of a task not started here, while the tab is hidden: silent.
    card->tabs->setCurrentIndex(0);
    emit ctx->task_settled(other);
    EXPECT_EQ(errors.size(), 1);

    // The tab's own task failing takes the notice of an earlier document
    // away: the error box tells what happened to this one.
    tab().notice()->show_text(QStringLiteral("Файл: Претензия.docx"), QStringLiteral("warn"));
    // The tab is still hidden, so it is this entry in `tasks` that lets the failure through, where
    // the same signal was silent a moment ago.
    tab().tasks.insert(other.id, QStringLiteral("Претензия"));
    emit ctx->task_settled(other);
    EXPECT_EQ(errors.size(), 2);
    EXPECT_TRUE(tab().notice()->isHidden());
}

TEST_F(Tab, ResultNoticeRestoreOfferAndOpening)
{
    card->open_case(first);
    QSignalSpy changed(ctx.get(), &AppContext::data_changed);
    // The result is filled by hand and given straight to _done(), so no task runs and the file
    // itself is never created.
    procedural::GenResult r;
    r.path = dir / u8"Апелляционная жалоба.docx";
    r.notice = QStringLiteral("Проект подготовлен ИИ.");
    // A string and a number on purpose: items that are not strings must be printed as well, giving
    // "дата получения решения; 2".
    r.missing_info = util::Json::array({ "дата получения решения", 2 });
    r.missed_deadline = true;
    r.doc_type = APPEAL;
    // Put into the state of a running generation, so the check below proves that _done() enables
    // it again.
    tab().btn_create->setEnabled(false);
    tab()._done(r);
    EXPECT_EQ(tab().notice()->text(),
        QStringLiteral("Проект подготовлен ИИ.\nНужно уточнить: дата получения решения; 2\nФайл: ")
            + util::path_to_qstring(r.path));
    EXPECT_TRUE(tab().btn_create->isEnabled());
    EXPECT_FALSE(tab().btn_motion->isHidden());
    // Exactly one change signal, of the history kind; a second or a broader one would fail the
    // comparison.
    EXPECT_EQ(kinds(changed), QStringList { QStringLiteral("history") });
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], r.path);

    // No program for the file: the notice stands, nothing is said.
    platform::set_file_opener(std::make_unique<FakeOpener>(&opened, std::errc::not_supported));
    r.warnings = util::Json::array({ "срок пропущен" });
    r.missing_info = util::Json::array();
    tab()._done(r);
    EXPECT_EQ(tab().notice()->text(),
        QStringLiteral("Проект подготовлен ИИ.\nПредупреждения: срок пропущен\nФайл: ") + util::path_to_qstring(r.path));
    // _done() opens the file unasked, so its failure stays silent. The same failure after
    // open_selected() is a warning.
    EXPECT_TRUE(warnings.isEmpty() && errors.isEmpty());

    // Once the case has a restore motion, or in the motions tab, no offer.
    generation(first, procedural::TASK_TYPE, procedural::RESTORE_MOTION, std::nullopt);
    // The row was written behind the tab's back, so the tab has to read the history again before
    // it can know of the motion. `missed_deadline` is still true in `r`, so the history alone
    // withdraws the offer.
    tab().reload();
    tab()._done(r);
    EXPECT_TRUE(tab().btn_motion->isHidden());
    motions()._done(r);
    EXPECT_TRUE(motions().btn_motion->isHidden());
}

TEST_F(Tab, OpeningAListedDocument)
{
    const fs::path file = dir / u8"Претензия.docx";
    // Opening checks that the file exists, so a real one is written; its content does not matter.
    std::ofstream(file) << "x";
    generation(first, procedural::TASK_TYPE, QStringLiteral("Претензия"), util::path_to_qstring(file));
    generation(first, procedural::TASK_TYPE, QStringLiteral("Ответ на претензию"), std::nullopt);
    card->open_case(first);
    ASSERT_EQ(tab().table->rowCount(), 2);
    // Newest first, so the row inserted last is at the top. A row with a file shows the file name,
    // one without shows the document type.
    EXPECT_EQ(column(tab().table, 0), (QStringList { QStringLiteral("Ответ на претензию"), QStringLiteral("Претензия.docx") }));

    tab().table->selectRow(0);
    tab().open_selected();
    EXPECT_EQ(warnings, QStringList { NO_FILE });
    tab().table->selectRow(1);
    tab().open_selected();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], file);

    // The opener's failure is a warning in the user's words.
    platform::set_file_opener(std::make_unique<FakeOpener>(&opened, std::errc::not_supported));
    tab().open_selected();
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[1], QStringLiteral("Нет программы для открытия файла «Претензия.docx». Откройте его вручную."));
    EXPECT_TRUE(errors.isEmpty());

    // Clearing the selection leaves the current cell in place, so both are reset. With no row to
    // act on, opening does nothing and says nothing.
    tab().table->clearSelection();
    tab().table->setCurrentItem(nullptr);
    tab().open_selected();
    EXPECT_EQ(warnings.size(), 2);
}

TEST_F(Tab, OpeningARowThatMadeNoDocumentSaysWhy)
{
    const auto failed = generation(first, procedural::TASK_TYPE, QStringLiteral("Претензия"), std::nullopt);
    db().run("UPDATE generation SET status='error' WHERE id=?", { failed });
    // The reason for a failure lives in the task, not in the history row; `generation_id` in the
    // payload links the two.
    const auto task = ctx->core->queue->enqueue(procedural::KIND, util::Json { { "generation_id", failed } });
    ctx->core->queue->update(
        task, tasks::TaskFields().status(tasks::TaskStatus::FAILED).error(QStringLiteral("quota_exceeded")));
    // This failed row has no task to explain it, so the message falls back to the text for
    // "internal".
    const auto lost = generation(first, procedural::TASK_TYPE, QStringLiteral("Исковое заявление"), std::nullopt);
    db().run("UPDATE generation SET status='error' WHERE id=?", { lost });
    const auto cancelled = generation(first, procedural::TASK_TYPE, QStringLiteral("Отзыв"), std::nullopt);
    db().run("UPDATE generation SET status='cancelled' WHERE id=?", { cancelled });
    const auto running = generation(first, procedural::TASK_TYPE, QStringLiteral("Жалоба"), std::nullopt);
    db().run("UPDATE generation SET status='running' WHERE id=?", { running });
    card->open_case(first);
    ASSERT_EQ(tab().table->rowCount(), 4);
    // Rows run from newest to oldest, so the warnings come in the reverse of the insertion order:
    // running, cancelled, the one without a task, then the quota failure.
    for (int r = 0; r < 4; ++r) {
        tab().table->selectRow(r);
        tab().open_selected();
    }
    EXPECT_EQ(warnings,
        (QStringList { "Документ «Жалоба» ещё не создан: подготовка не завершена.",
            "Документ «Отзыв» не создан: создание отменено.",
            "Документ «Исковое заявление» не создан. " + error_text(QStringLiteral("internal")),
            "Документ «Претензия» не создан. " + error_text(QStringLiteral("quota_exceeded")) }));
    EXPECT_TRUE(opened.empty());
}

// Reads through the tab's own conversion of widget to text. The marker for a missing field differs
// from an empty string, so tests can tell a field that is gone from one that is blank.
QString field_text(MotionsTab& t, const QString& id)
{
    for (const auto& [fid, w] : t.field_inputs)
        if (fid == id)
            return MotionsTab::_field_value(w);
    return QStringLiteral("(no field)");
}

void set_field(MotionsTab& t, const QString& id, const QString& text)
{
    for (const auto& [fid, w] : t.field_inputs)
        if (fid == id) {
            // Long fields are multi-line editors, and the rest are taken to be line edits without
            // a check. Another kind of widget needs its own branch here.
            if (auto* e = qobject_cast<QPlainTextEdit*>(w))
                e->setPlainText(text);
            else
                qobject_cast<QLineEdit*>(w)->setText(text);
        }
}

TEST_F(Tab, MotionFieldsSurviveReloadsAndSharedIds)
{
    card->open_case(first);
    MotionsTab& m = motions();
    ASSERT_EQ(m.doc_type->count(), 9);
    // The first `_base_rows` rows are common to all types, and the fields of the chosen type
    // follow. The type selected at the start has five, so field n sits at row `_base_rows` + n,
    // counting from 0.
    EXPECT_EQ(m.form->rowCount(), m._base_rows + 5);
    auto* label = qobject_cast<QLabel*>(m.form->itemAt(m._base_rows, QFormLayout::LabelRole)->widget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Вид экспертизы *:"));
    label = qobject_cast<QLabel*>(m.form->itemAt(m._base_rows + 2, QFormLayout::LabelRole)->widget());
    // No star: this field is optional, so the warning below does not name it. Only the empty
    // required fields are listed, two of the five.
    EXPECT_EQ(label->text(), QStringLiteral("Экспертное учреждение / эксперт:"));

    m.create();
    EXPECT_EQ(warnings,
        QStringList { QStringLiteral("Заполните поля: «Вид экспертизы», «Вопросы эксперту».") });
    set_field(m, QStringLiteral("expertise_kind"), QStringLiteral("  оценочная  "));
    // A field of spaces counts as empty and must come back as an empty string after the reload.
    set_field(m, QStringLiteral("objects"), QStringLiteral("   "));
    m.reload();
    EXPECT_EQ(field_text(m, QStringLiteral("expertise_kind")), QStringLiteral("оценочная"));
    EXPECT_EQ(field_text(m, QStringLiteral("objects")), QString());

    // Postponement -> video link: the hearing date and the reason stay.
    choose(m, QStringLiteral("Ходатайство об отложении судебного заседания"));
    set_field(m, QStringLiteral("hearing"), QStringLiteral("12.05.2025"));
    set_field(m, QStringLiteral("reason"), QStringLiteral("болезнь"));
    set_field(m, QStringLiteral("proof"), QStringLiteral("справка"));
    choose(m, QStringLiteral("Ходатайство об участии в заседании путём ВКС / веб-конференции"));
    // Values are carried over by field id, so the two ids both types share keep their text, while
    // `proof` has no field in the new type.
    EXPECT_EQ(field_text(m, QStringLiteral("hearing")), QStringLiteral("12.05.2025"));
    EXPECT_EQ(field_text(m, QStringLiteral("reason")), QStringLiteral("болезнь"));
    EXPECT_EQ(field_text(m, QStringLiteral("proof")), QStringLiteral("(no field)"));
    EXPECT_TRUE(m.mode_hint->isHidden());

    m.reset_form();
    // The reset empties the values but keeps the chosen type, so its four fields are still there.
    EXPECT_EQ(m.form->rowCount(), m._base_rows + 4);
    EXPECT_EQ(field_text(m, QStringLiteral("hearing")), QString());
}

TEST_F(Tab, MotionRequestCarriesTheEditedFieldsInItsInstruction)
{
    card->open_case(first);
    MotionsTab& m = motions();
    choose(m, QStringLiteral("Ходатайство о вызове свидетелей"));
    set_field(m, QStringLiteral("witnesses"), QStringLiteral("Петров Пётр Петрович, г. Москва"));
    set_field(m, QStringLiteral("facts"), QStringLiteral("видел передачу денег"));
    m.create();
    EXPECT_TRUE(questions.isEmpty()); // no term question for motions
    ProcPreviewDialog* dlg = preview(m);
    ASSERT_NE(dlg, nullptr);
    ASSERT_GE(dlg->events.size(), 2u);
    // The group of fields is the last but one entry: with 5 entries it is index 3. That is why at
    // least two are required above.
    auto* group = dynamic_cast<procedural::Group*>(dlg->events[dlg->events.size() - 2].get());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title, motions::FIELDS_GROUP);
    ASSERT_EQ(group->documents.size(), 2u);
    // The name typed into the form is already gone from the text offered for preview, not just
    // from the queued request.
    EXPECT_FALSE(group->documents[0]->text.contains(QStringLiteral("Петров"))) << group->documents[0]->text.toStdString();
    // Stands for the user's edit in the dialog. The tab must build the instruction from this text
    // after accept, not from the form, so "5 мая" has to turn up in the payload.
    group->documents[1]->text = QStringLiteral("видел передачу денег 5 мая");
    dlg->accept();
    settle();

    const auto all = queued();
    ASSERT_EQ(all.size(), 1u);
    const util::Json& p = all[0].payload;
    EXPECT_EQ(util::get_string(p, "task_type"), QStringLiteral("generate_motion"));
    EXPECT_EQ(util::get_string(p, "module"), QStringLiteral("motion"));
    const QString instruction = util::get_string(p, "instruction");
    EXPECT_TRUE(instruction.contains(QStringLiteral("- Какие обстоятельства могут подтвердить: видел передачу денег 5 мая")))
        << instruction.toStdString();
    EXPECT_TRUE(instruction.contains(QStringLiteral("Процессуальное основание: ст. 69 ГПК РФ.")));
    EXPECT_FALSE(instruction.contains(QStringLiteral("Петров")));
    // The prepare step may already have run and taken the events out.
    for (const auto& ev : p.value("events", util::Json::array()))
        EXPECT_FALSE(ev.contains("title") && ev.at("title") == motions::FIELDS_GROUP.toStdString());
    EXPECT_TRUE(m.btn_motion->isHidden());
}

} // namespace
} // namespace verdolina::ui
