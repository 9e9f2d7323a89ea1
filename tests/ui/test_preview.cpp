// The pre-send preview over a real folder analysis stopped at its preview:
// the highlight spans, the document list and marks, revealing and hiding by
// a click, hand edits, hiding a selection, the stop-list, the leak block on
// confirmation, the expert send, cancelling, and results that arrive after
// the window has ended.
#include "expert_mode/expert_mode.h"
#include "support/fake_service.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "ui/app_context.h"
#include "ui/dialogs/preview.h"
#include "ui/expert_ui.h"
#include "ui/msg.h"
#include "ui/theme.h"
#include "ui/widgets.h"
#include "ui_test_util.h"
#include "util/path.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::ui;
namespace vt = verdolina::testing;

namespace {

// --- spans ----------------------------------------------------------------------

QStringList kinds(const std::vector<Span>& spans)
{
    QStringList out;
    for (const Span& s : spans)
        out << s.kind;
    return out;
}

// The order of the result is by kind, not by position in the text: the phone stands before the
// unclear mark in the sample, yet its leak span comes last. Code that draws the spans can rely on
// leaks being painted over the rest.
TEST(PreviewSpans, KindsOrderKeysAndTips)
{
    // Empty input and text without findings both give an empty list, so callers need no special
    // case.
    EXPECT_TRUE(compute_spans(QString(), {}, {}).empty());
    EXPECT_TRUE(compute_spans(QStringLiteral("Обычный текст без данных."), {}, {}).empty());

    const QString text = QStringLiteral("[ФИО_1 (истец)|рд] и [ФИО_1], тел. +7 916 765-43-21 [НЕРАЗБОРЧИВО: 2 слова]");
    const auto bare = compute_spans(text, {}, {});
    EXPECT_EQ(kinds(bare), (QStringList { "placeholder", "placeholder", "unclear", "leak" }));
    // Ends are exclusive: the first span runs from 0 to the length of the bracketed text. The key
    // drops the role in parentheses and the part after the bar, so "[ФИО_1 (истец)|рд]" and
    // "[ФИО_1]" share the key ФИО_1 and toggle as one value.
    EXPECT_EQ(bare[0].start, 0);
    EXPECT_EQ(bare[0].end, QStringLiteral("[ФИО_1 (истец)|рд]").size());
    EXPECT_EQ(bare[0].key, QStringLiteral("ФИО_1"));
    EXPECT_EQ(bare[1].key, QStringLiteral("ФИО_1"));
    EXPECT_EQ(bare[0].tip, QStringLiteral("Скрыто: щёлкните, чтобы раскрыть"));
    // An unclear mark stands for no hidden value, so it has no key and there is nothing to reveal.
    EXPECT_EQ(bare[2].key, std::nullopt);

    // The third argument maps keys to original values and changes the tip alone; a key missing
    // from it gets the shorter tip checked above.
    const auto known = compute_spans(text, {}, { { QStringLiteral("ФИО_1"), QStringLiteral("Иванов И.И.") } });
    EXPECT_EQ(known[0].tip, QStringLiteral("Скрыто: щёлкните, чтобы раскрыть («Иванов И.И.»)"));

    // A revealed phone is both revealed and a leak, the leak later.
    const QString phone = QStringLiteral("+7 916 765-43-21");
    // The second argument lists the values shown in clear. Here it adds one "revealed" span
    // between the placeholders and the unclear mark, giving five spans instead of four.
    const auto rev = compute_spans(text, { { QStringLiteral("ТЕЛ_1"), phone } }, {});
    EXPECT_EQ(kinds(rev), (QStringList { "placeholder", "placeholder", "revealed", "unclear", "leak" }));
    EXPECT_EQ(rev[2].start, text.indexOf(phone));
    EXPECT_EQ(rev[2].start, rev[4].start);
    EXPECT_EQ(rev[2].tip, QStringLiteral("Раскрыто: щёлкните, чтобы снова скрыть"));
}

// Values are searched as plain text, so characters special to a regular expression must not act as
// such. Each hit of a value gets its own span under the same key.
TEST(PreviewSpans, RevealedValuesAreLiteralAndGroupedByKey)
{
    const QString text = QStringLiteral("a.b+(c) x a.b+(c) axb+(c) a.b+(c) Пётр");
    // ФИО_3 has an empty value and ФИО_4 one that does not occur; neither may give a span. An
    // empty needle matches at every position, so it has to be skipped before the search.
    const KeyValues revealed { { QStringLiteral("ОРГ_1"), QStringLiteral("a.b+(c)") },
        { QStringLiteral("ФИО_2"), QStringLiteral("Пётр") }, { QStringLiteral("ФИО_3"), QString() },
        { QStringLiteral("ФИО_4"), QStringLiteral("нет такого") } };
    const auto spans = compute_spans(text, revealed, {});
    // Three hits for ОРГ_1 and one for ФИО_2. The value is 7 characters long, so the hits start at
    // 0, 10 and 26; the look-alike at 18 would match if the dot were a wildcard.
    ASSERT_EQ(spans.size(), 4u);
    for (int i : { 0, 1, 2 })
        EXPECT_EQ(spans[i].key, QStringLiteral("ОРГ_1"));
    EXPECT_EQ(spans[1].start, 10);
    EXPECT_EQ(spans[2].start, 26) << "axb+(c) is no hit";
    EXPECT_EQ(spans[3].key, QStringLiteral("ФИО_2"));
}

// The mark is recognised in capitals, with or without a note after the colon, and within one line:
// the lower-case form and the one broken by a newline give no span.
TEST(PreviewSpans, UnclearMarksAndNonBlockingFindings)
{
    const std::pair<const char*, int> cases[] = {
        { "[НЕРАЗБОРЧИВО]", 1 },
        { "[НЕРАЗБОРЧИВО: 2 слова]", 1 },
        { "[неразборчиво]", 0 },
        { "[НЕРАЗБОРЧИВО\n]", 0 },
    };
    for (const auto& [t, n] : cases)
        EXPECT_EQ(static_cast<int>(compute_spans(QString::fromUtf8(t), {}, {}).size()), n) << t;
    // Both texts hold a finding, but a span is drawn just for the kind that would stop the
    // sending: the passport number gives one, the e-mail address none.
    EXPECT_EQ(kinds(compute_spans(QStringLiteral("паспорт 4510 123456"), {}, {})), QStringList { "leak" });
    EXPECT_TRUE(compute_spans(QStringLiteral("почта ivanov@example.ru"), {}, {}).empty())
        << "a finding that does not block draws nothing";
    EXPECT_EQ(COLORS().value("leak"), theme::HL_LEAK);
}

// --- the window -----------------------------------------------------------------

void write_text(const std::filesystem::path& p, const QString& text)
{
    // The case folder does not exist before its first file is written, and a stream does not
    // create directories.
    std::filesystem::create_directories(p.parent_path());
    // Binary mode keeps the line ends as given on every platform. The stream is a temporary, so
    // the file is flushed and closed before the function returns and the analysis can read it at
    // once.
    std::ofstream(p, std::ios::binary) << text.toStdString();
}

// Runs the window against a real context in a temporary folder, with message boxes replaced by
// recorders so that no test stops at a modal box. Tests steer the replies through answer, typed
// and during_ask, and read back questions, infos and errors.
struct PreviewUi : ::testing::Test {
    PreviewUi()
        : app(vt::gui_app())
        , ctx(AppContext::open(config::AppPaths { dir / "data" }))
    {
        // Done in the constructor body, when the prompts member already exists. The handlers
        // capture this, so they must not be called after the fixture is gone.
        auto& p = msg::prompts();
        // The hook runs between recording the question and returning the reply, which stands for
        // the time the box is on screen. The reply is read after the hook, so a hook may still
        // change it.
        p.ask = [this](QWidget*, const QString& text, const QString&) {
            questions << text;
            if (during_ask)
                during_ask();
            return answer;
        };
        p.info = [this](QWidget*, const QString& text, const QString&) { infos << text; };
        p.error = [this](QWidget*, const QString& text, const QString&) { errors << text; };
        // Just the expert confirmation is played through: the word is typed, the send button
        // clicked, and the dialog's own result returned. Other dialogs get 0, which is
        // QDialog::Rejected.
        p.run_modal = [this](QDialog* d) {
            auto* c = qobject_cast<expert_ui::ExpertConfirmDialog*>(d);
            if (!c)
                return 0;
            c->word->setText(typed);
            c->btn_send->click();
            return c->result();
        };
    }
    ~PreviewUi() override
    {
        // The window holds a reference to the context, so it goes first. A test may have deleted
        // it already; the QPointer is then null and the delete does nothing.
        delete dlg.data();
        ctx->shutdown();
    }
    storage::Database& db() { return ctx->db(); }
    tasks::FolderAnalysis& fa() { return *ctx->core->folder_analysis; }

    // A case folder of two text files, run to the preview.
    std::int64_t task_at_preview()
    {
        const auto folder = dir / u8"Дело";
        write_text(folder / u8"договор.txt",
            QStringLiteral("Договор займа от 05.03.2024.\nЗаёмщик Иванов Иван Иванович, проживает в Москве.\n"
                           "Сумма займа 100 000 рублей. [НЕРАЗБОРЧИВО] и [НЕРАЗБОРЧИВО: 2 слова]."));
        write_text(folder / u8"иск.txt", QStringLiteral("Исковое заявление.\nИстец Петров Пётр Петрович.\n"));
        // Prepared in this thread: the test binary is no page worker.
        fa().pool = pages::PoolOptions {};
        // start() gives the task its id and run() carries it forward in this thread, so the task
        // is at its preview when the helper returns. The expected step is checked here, with the
        // task's error as the message, so that a failed preparation is not mistaken for a fault of
        // the window.
        const std::int64_t id = fa().start(util::path_to_qstring(folder));
        const tasks::Task t = fa().run(id);
        EXPECT_EQ(t.step, QStringLiteral("preview")) << t.error.value_or(QString()).toStdString();
        return id;
    }
    PreviewDialog* open(std::int64_t id)
    {
        // The documents are read from the task at this moment; a test that changes the folder must
        // do so before the analysis, not before opening.
        dlg = new PreviewDialog(*ctx, id, fa().preview(id));
        dlg->show();
        return dlg;
    }
    // Waits for the background call of the window to come back.
    bool idle()
    {
        // The disabled list is the window's sign of a running call. Waiting also runs the event
        // loop, through which the result arrives. The pointer is tested first because the window
        // may vanish meanwhile; the result is then false after the time limit.
        return QTest::qWaitFor([&] { return dlg && dlg->list->isEnabled(); }, 20000);
    }
    // The text position of `what` in the shown document, clicked.
    void click_at(qsizetype pos)
    {
        // The click goes through real pixels: position to cursor rectangle, in viewport
        // coordinates, then 2 pixels to the right so that it lands on the character after the
        // position and not on the boundary between two.
        QTextCursor c(dlg->editor->document());
        c.setPosition(static_cast<int>(pos));
        const QRect r = dlg->editor->cursorRect(c);
        QTest::mouseClick(dlg->editor->viewport(), Qt::LeftButton, {}, r.center() + QPoint(2, 0));
    }
    void select(qsizetype start, qsizetype end)
    {
        // The anchor is set at start and the cursor moved to end, as a drag would leave them.
        // Equal values give an empty selection, which the tests use for the "nothing selected"
        // case.
        QTextCursor c = dlg->editor->textCursor();
        c.setPosition(static_cast<int>(start));
        c.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
        dlg->editor->setTextCursor(c);
    }
    tasks::Task task(std::int64_t id) { return fa().queue.get(id); }

    QApplication* app;
    // Declared before ctx on purpose: the context is opened on a path inside this folder, and
    // members are destroyed in reverse order, so the context is gone before the folder is.
    vt::TempDir dir;
    std::unique_ptr<AppContext> ctx;
    msg::ScopedPrompts prompts;
    // Does not own the window but turns null when it is deleted, which lets idle() and the
    // destructor notice a window that a test has deleted itself.
    QPointer<PreviewDialog> dlg;
    QStringList questions, infos, errors;
    bool answer = true;
    std::function<void()> during_ask;
    QString typed = expert_mode::CONFIRM_WORD;
};

// A preview document made by hand, with no task behind it. It always carries one finding that does
// not block, so a mark in the list must come from the blocking flag and not from the mere presence
// of findings.
tasks::PreviewDocument doc(std::int64_t id, const QString& file, const QString& text, bool blocking = false)
{
    tasks::PreviewDocument d;
    d.document_id = id;
    d.file = file;
    d.name = file;
    d.text = text;
    // Must follow the assignment of the text, since it works on the document as filled so far.
    tasks::mark_preview_text(d);
    d.leaks = util::Json::array({ { { "start", 0 }, { "end", 1 }, { "category", "EMAIL" }, { "blocking", false } } });
    if (blocking)
        d.leaks.push_back({ { "start", 0 }, { "end", 1 }, { "category", "ИНН" }, { "blocking", true } });
    return d;
}

TEST_F(PreviewUi, ListMarksLabelsAndStatus)
{
    // The name contains markup and an ampersand, so a label that interpreted rich text would show
    // something other than the file's real name.
    auto a = doc(
        1, QStringLiteral("<b>иск</b> & Ко.txt"), QStringLiteral("[ФИО_1] [ФИО_2] [НЕРАЗБОРЧИВО] [НЕРАЗБОРЧИВО]"));
    a.edited = true;
    // Two originals under one key, and none for ФИО_2: the tip has to settle on one value, and the
    // first is kept.
    a.replacements = util::Json::array(
        { { { "key", "ФИО_1" }, { "original", "Иванов" } }, { { "key", "ФИО_1" }, { "original", "Петров" } } });
    auto b = doc(2, QStringLiteral("письмо.txt"), QStringLiteral("Текст [ОРГ_1]"), true);
    dlg = new PreviewDialog(*ctx, 0, { a, b });
    EXPECT_EQ(dlg->list->item(0)->text(), a.file);
    EXPECT_EQ(dlg->list->item(0)->toolTip(), a.file) << "a non-blocking finding marks nothing";
    EXPECT_EQ(dlg->list->item(1)->text(), QStringLiteral("(!) письмо.txt"));
    EXPECT_EQ(dlg->list->item(1)->toolTip(), QStringLiteral("письмо.txt — есть незамаскированные данные"));
    EXPECT_EQ(dlg->list->item(1)->foreground().color(), QColor(theme::DANGER));
    EXPECT_EQ(dlg->originals[1].value("ФИО_1"), QStringLiteral("Иванов")) << "the first value wins";
    EXPECT_EQ(dlg->name_label->textFormat(), Qt::PlainText);
    EXPECT_EQ(dlg->name_label->text(),
        QStringLiteral("Имя файла для нейромодуля: <b>иск</b> & Ко.txt   (текст изменён вручную)"));
    EXPECT_FALSE(dlg->doc_info->isHidden());
    EXPECT_TRUE(dlg->doc_info->text().startsWith(QStringLiteral("Неразборчивых мест: 2. ")));
    // Three are ФИО_1 and ФИО_2 from the first document and ОРГ_1 from the second. Unclear marks
    // are not counted as hidden, and the count covers documents that are not on screen.
    EXPECT_EQ(dlg->status->text(), QStringLiteral("Документов: 2 · скрытых фрагментов: 3"));
    EXPECT_TRUE(dlg->btn_expert->isHidden()) << "expert mode is off";
    EXPECT_TRUE(dlg->dirty.isEmpty()) << "loading is no edit";
    // Two placeholders and two unclear marks; the EMAIL finding attached to the document adds no
    // highlight.
    ASSERT_EQ(dlg->editor->extraSelections().size(), 4);
    EXPECT_EQ(dlg->editor->extraSelections()[0].format.toolTip(),
        QStringLiteral("Скрыто: щёлкните, чтобы раскрыть («Иванов»)"));

    // This document has no unclear marks and no hand edits, so both the note and the suffix left
    // by the previous one must disappear.
    dlg->list->setCurrentRow(1);
    EXPECT_TRUE(dlg->doc_info->isHidden());
    EXPECT_EQ(dlg->name_label->text(), QStringLiteral("Имя файла для нейромодуля: письмо.txt"));
    dlg->editor->insertPlainText(QStringLiteral("ИНН 7707083893 "));
    // Edits are tracked by document id, here 2, and not by the row, which is 1.
    EXPECT_TRUE(dlg->dirty.contains(2));
    // Highlighting waits for the typing to stop.
    EXPECT_TRUE(dlg->leak_spans().empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg->leak_spans().empty(); }, 2000));
    // Taking the last selection relies on leaks coming after the other kinds.
    const auto leak = dlg->editor->extraSelections().last();
    EXPECT_EQ(leak.format.underlineStyle(), QTextCharFormat::WaveUnderline);
    EXPECT_EQ(leak.format.background().color(), QColor(theme::HL_LEAK));

    // With no documents there is no current one, so typing has nothing to mark as edited and must
    // not index into an empty list.
    PreviewDialog none(*ctx, 0, {});
    EXPECT_EQ(none.current, -1);
    EXPECT_EQ(none.status->text(), QStringLiteral("Документов: 0 · скрытых фрагментов: 0"));
    none.editor->setPlainText(QStringLiteral("x"));
    EXPECT_TRUE(none.dirty.isEmpty());
}

// Nothing of an unreadable document reaches the list; the window names it
// with why, so the lawyer knows what the analysis goes on without.
TEST_F(PreviewUi, NamesTheDocumentsThatCouldNotBeRead)
{
    // Both files go in before the analysis starts, so they are part of the folder it reads. One
    // has a PDF header followed by plain text; the other holds only white space and is reported as
    // an empty file.
    write_text(dir / u8"Дело" / u8"скан.pdf", QStringLiteral("%PDF-1.7 это не PDF, а обрывок"));
    write_text(dir / u8"Дело" / u8"пробелы.txt", QStringLiteral("  \n\t "));
    open(task_at_preview());
    EXPECT_EQ(dlg->list->count(), 2);
    EXPECT_FALSE(dlg->unread_banner->isHidden());
    EXPECT_EQ(dlg->unread_banner->text(),
        QStringLiteral("Не удалось прочитать: пробелы.txt — пустой файл; скан.pdf — файл повреждён."));

    PreviewDialog none(*ctx, 0, {});
    EXPECT_TRUE(none.unread_banner->isHidden());
}

TEST_F(PreviewUi, ClickRevealsAndHidesAgain)
{
    const std::int64_t id = task_at_preview();
    open(id);
    const QString before = dlg->editor->toPlainText();
    // One past the bracket, so the position lies inside the placeholder and not on its edge.
    const auto first = dlg->span_at(before.indexOf(QLatin1Char('[')) + 1);
    ASSERT_TRUE(first && first->kind == QLatin1String("placeholder")) << before.toStdString();
    const QString key = *first->key;
    const QString real = dlg->originals[dlg->_doc()->document_id].value(key).value_or(QString());
    ASSERT_FALSE(real.isEmpty());

    // A click at a value's end position does not toggle it.
    click_at(first->end);
    // An enabled list straight after the click shows that no call was started: the end of a span
    // is exclusive, and a click there belongs to the text that follows.
    EXPECT_TRUE(dlg->list->isEnabled());
    click_at(first->start + 1);
    // While the recomputation runs, neither shortcut starts a second one.
    EXPECT_FALSE(dlg->list->isEnabled());
    QTest::keyClick(dlg.data(), Qt::Key_R, Qt::ControlModifier);
    dlg->toggle_at_cursor();
    ASSERT_TRUE(idle());
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_TRUE(dlg->editor->toPlainText().contains(real)) << dlg->editor->toPlainText().toStdString();
    // Overrides are keyed by the document id as a string, since JSON object keys are strings. The
    // whole array is compared, so a duplicate or an additional key would fail too.
    EXPECT_EQ(task(id).payload["overrides"][std::to_string(dlg->_doc()->document_id)]["reveal"],
        util::Json::array({ key.toStdString() }));
    const auto shown = dlg->span_at(dlg->editor->toPlainText().indexOf(real));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->kind, QStringLiteral("revealed"));

    // The reverse way: clicking the value itself hides it, and both the text and the record of
    // revealed keys must return to where they began.
    click_at(shown->start + 1);
    ASSERT_TRUE(idle());
    EXPECT_EQ(dlg->editor->toPlainText(), before);
    EXPECT_TRUE(dlg->revealed[dlg->_doc()->document_id].empty());

    // A drag selection over a placeholder toggles nothing.
    const auto again = dlg->span_at(before.indexOf(QLatin1Char('[')) + 1);
    // Positions taken from the earlier text are still valid, because the shown text was just found
    // equal to it.
    select(again->start, again->end);
    const QPoint inside = dlg->editor->cursorRect(dlg->editor->textCursor()).center();
    // The release is handed straight to the filter: a simulated full click would start with a
    // press, which drops the selection under test. False means that the filter did not take the
    // event.
    QMouseEvent release(
        QEvent::MouseButtonRelease, QPointF(inside), QPointF(inside), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_FALSE(dlg->eventFilter(dlg->editor->viewport(), &release));
}

TEST_F(PreviewUi, HandEditBlockedByALeakThenHiddenAndConfirmed)
{
    const std::int64_t id = task_at_preview();
    open(id);
    QSignalSpy ok(dlg.data(), &PreviewDialog::finished_ok);
    dlg->list->setCurrentRow(1);
    const std::int64_t edited = dlg->_doc()->document_id;
    // Loading leaves the cursor elsewhere, so it is moved to the end first; the check on the
    // stored text below expects the number as its ending.
    QTextCursor end = dlg->editor->textCursor();
    end.movePosition(QTextCursor::End);
    dlg->editor->setTextCursor(end);
    dlg->editor->insertPlainText(QStringLiteral("Паспорт 4510 123456."));
    // Leaving the document saves its edit.
    dlg->list->setCurrentRow(0);
    const auto row = db().query_one("SELECT text, edited FROM document_anon WHERE document_id=?", { edited });
    EXPECT_EQ(row->to_int("edited"), 1);
    EXPECT_TRUE(row->to_text("text").endsWith(QStringLiteral("Паспорт 4510 123456.")));
    // After a hand edit the replacements no longer describe the text, so none are kept.
    EXPECT_TRUE(dlg->docs[1].replacements.empty());

    // Confirmed from the first document while the leak is in the second. The refusal must
    // therefore also switch the window to the offending document and put the cursor on the number.
    dlg->confirm();
    ASSERT_TRUE(idle());
    EXPECT_EQ(ok.count(), 0);
    EXPECT_FALSE(dlg->leak_banner->isHidden());
    EXPECT_TRUE(dlg->leak_banner->text().startsWith(
        QStringLiteral("Отправка заблокирована: в тексте остались незамаскированные персональные данные (паспорт). ")))
        << dlg->leak_banner->text().toStdString();
    EXPECT_EQ(dlg->current, 1);
    EXPECT_TRUE(dlg->list->item(1)->text().startsWith(QStringLiteral("(!) ")));
    const qsizetype number = dlg->editor->toPlainText().indexOf(QStringLiteral("4510"));
    EXPECT_EQ(dlg->editor->textCursor().position(), number);
    // A refused confirmation leaves the task where it was, so the lawyer can correct the text and
    // try again.
    EXPECT_EQ(task(id).step, QStringLiteral("preview"));

    // Hiding the number: the document was edited by hand, so first the question.
    select(number, number + QStringLiteral("4510 123456").size());
    // The question is answered "yes" by default here, so the hiding goes on after it.
    dlg->hide_selection();
    EXPECT_TRUE(questions.last().startsWith(QStringLiteral("Текст этого документа правился вручную.")));
    ASSERT_TRUE(idle());
    EXPECT_FALSE(dlg->editor->toPlainText().contains(QStringLiteral("4510 123456")))
        << dlg->editor->toPlainText().toStdString();

    // The same confirmation passes now that the number is hidden. The signal is awaited instead of
    // idle(), since success ends the window.
    dlg->btn_continue->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ok.count() == 1; }, 20000)) << errors.join("\n").toStdString();
    EXPECT_EQ(ok.at(0).at(0).toLongLong(), id);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // The window only queues the next step; nothing has run it yet, hence QUEUED at "map".
    EXPECT_EQ(task(id).step, QStringLiteral("map"));
    EXPECT_EQ(task(id).status, tasks::TaskStatus::QUEUED);
}

TEST_F(PreviewUi, SelectionsForHidingAndTheStopList)
{
    const std::int64_t id = task_at_preview();
    open(id);
    const QString text = dlg->editor->toPlainText();
    // Two refusals that start no call: hiding with an empty selection, and a stop-list entry
    // reaching 3 positions past the start of a line break, so across two lines.
    select(0, 0);
    dlg->hide_selection();
    select(0, text.indexOf(QLatin1Char('\n')) + 3);
    dlg->add_to_stoplist();
    EXPECT_EQ(infos,
        (QStringList { QStringLiteral("Выделите в тексте фрагмент, который нужно скрыть."),
            QStringLiteral("Выделите слово или фразу (в пределах строки), чтобы всегда скрывать их.") }));

    const qsizetype at = text.indexOf(QStringLiteral("займа"));
    ASSERT_GE(at, 0) << text.toStdString();
    select(at, at + 5);
    dlg->add_to_stoplist();
    ASSERT_TRUE(idle());
    // The word must be in the live settings, which the analysis uses, and in the stored ones,
    // which outlast the program.
    EXPECT_TRUE(fa().settings.snapshot()->stoplist.contains(QStringLiteral("займа")));
    EXPECT_TRUE(db().get_setting(QStringLiteral("app")).dump().find("займа") != std::string::npos);
    // The word occurs twice in the contract; one remaining occurrence would fail this.
    EXPECT_FALSE(dlg->editor->toPlainText().contains(QStringLiteral("займа")))
        << dlg->editor->toPlainText().toStdString();
    EXPECT_TRUE(questions.isEmpty()) << "no hand edit, no question";
}

TEST_F(PreviewUi, AFragmentHiddenInOneDocumentIsHiddenInEveryDocumentShown)
{
    write_text(dir / u8"Дело" / u8"претензия.txt", QStringLiteral("Претензия: долг 100 000 рублей не возвращён."));
    open(task_at_preview());
    // Gives the index in docs, which the callers use as a list row; that holds because the list
    // shows the documents in the same order. A file that is not there gives -1.
    auto row_of = [&](const QString& file) {
        for (std::size_t i = 0; i < dlg->docs.size(); ++i)
            if (dlg->docs[i].file == file)
                return static_cast<int>(i);
        return -1;
    };
    const QString fragment = QStringLiteral("100 000 рублей");
    dlg->list->setCurrentRow(row_of(QStringLiteral("договор.txt")));
    const qsizetype at = dlg->editor->toPlainText().indexOf(fragment);
    ASSERT_GE(at, 0);
    select(at, at + fragment.size());
    // Hidden from the contract alone; the claim, which holds the same sum, is not touched by hand
    // until the check below.
    dlg->hide_selection();
    ASSERT_TRUE(idle());
    EXPECT_FALSE(dlg->editor->toPlainText().contains(fragment));

    // The other document shows it hidden as well, so typing there keeps it hidden.
    const int claim = row_of(QStringLiteral("претензия.txt"));
    ASSERT_GE(claim, 0);
    dlg->list->setCurrentRow(claim);
    EXPECT_FALSE(dlg->editor->toPlainText().contains(fragment)) << dlg->editor->toPlainText().toStdString();
    dlg->editor->insertPlainText(QStringLiteral("Срок истёк. "));
    const std::int64_t claim_id = dlg->docs[static_cast<std::size_t>(claim)].document_id;
    // Leaving the claim saves its shown text as a hand edit. Had the window kept the old text
    // there, this save would write the sum back in clear.
    dlg->list->setCurrentRow(row_of(QStringLiteral("договор.txt")));
    const auto stored = db().query_one("SELECT text, edited FROM document_anon WHERE document_id=?", { claim_id });
    EXPECT_EQ(stored->to_int("edited"), 1);
    EXPECT_TRUE(stored->to_text("text").contains(QStringLiteral("Срок истёк.")));
    EXPECT_FALSE(stored->to_text("text").contains(fragment)) << stored->to_text("text").toStdString();
}

TEST_F(PreviewUi, ExpertSendRecordsTheConsentAndSendsTheTaskOn)
{
    const std::int64_t id = task_at_preview();
    open(id);
    EXPECT_TRUE(dlg->btn_expert->isHidden());
    dlg->send_expert(); // mode off: nothing
    EXPECT_TRUE(dlg->list->isEnabled());
    // The next window is opened after the mode is switched on, so its expert button is set up
    // under the new setting.
    delete dlg.data();

    expert_mode::set_enabled(db(), true);
    open(id);
    QSignalSpy ok(dlg.data(), &PreviewDialog::finished_ok);
    EXPECT_FALSE(dlg->btn_expert->isHidden());
    // Differs from the required word, so the confirmation dialog is not accepted.
    typed = QStringLiteral("JETPNN");
    dlg->btn_expert->click();
    EXPECT_TRUE(dlg->list->isEnabled()) << "not confirmed: nothing started";
    typed = expert_mode::CONFIRM_WORD;
    dlg->btn_expert->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ok.count() == 1; }, 20000)) << errors.join("\n").toStdString();
    const auto rows = expert_mode::journal(db());
    // One row after two attempts: the refused one must leave no consent behind.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].to_text("task"), QStringLiteral("Анализ папки дела"));
    EXPECT_EQ(rows[0].to_int("documents"), 2);
    // The task carries the id of the journal row, which ties what is sent later to this particular
    // consent.
    EXPECT_EQ(task(id).payload["expert_consent"], rows[0].to_int("id"));
    EXPECT_EQ(task(id).step, QStringLiteral("map"));
}

// The model echoes the borrower's real name when it was sent one.
vt::Reply echo_reply(const vt::ReceivedRequest& r)
{
    // The reply depends on what arrived: the name is returned only if the request contained it.
    // Streamed requests get a start, a delta and a done event; others get one object whose text
    // field is itself JSON written as a string.
    const util::Json body = r.json();
    const bool real = body.dump().find("Иванов") != std::string::npos;
    const std::string who = real ? "Иванов Иван Иванович" : "нет";
    if (body.value("stream", false))
        return vt::Reply::events({ vt::Chunk::event("start", { { "engine", "fake" } }),
            vt::Chunk::event("delta", { { "text", "Сводка: " + who + "." } }),
            vt::Chunk::event("done", { { "stop_reason", "end_turn" } }) });
    return vt::Reply::json({ { "text", util::dumps(util::Json { { "doc_type", "договор" }, { "parties", { who } } }) },
        { "engine", "fake" } });
}

TEST_F(PreviewUi, RealTextLeavesOnlyUnderTheRecordedConsent)
{
    vt::FakeService svc { vt::FakeService::Scheme::Http };
    svc.on("/llm/messages", echo_reply);
    ctx->set_api_url(QString::fromStdString(svc.base_url()));
    ctx->core->tokens->update({ QStringLiteral("access-0"), QStringLiteral("refresh-0") });
    // Expert mode is on for the ordinary road as well, to show that the mode alone lets no real
    // name out: the choice of button decides.
    expert_mode::set_enabled(db(), true);
    // Joins the bodies received since the last call and clears them, so each check covers just its
    // own run.
    auto sent = [&] {
        std::string all;
        for (const auto& r : svc.requests("/llm/messages"))
            all += r.body;
        svc.clear_requests();
        return all;
    };

    // The ordinary road: placeholders only.
    const std::int64_t plain = task_at_preview();
    open(plain);
    QSignalSpy ok(dlg.data(), &PreviewDialog::finished_ok);
    dlg->btn_continue->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ok.count() == 1; }, 20000)) << errors.join("\n").toStdString();
    EXPECT_EQ(fa().run(plain).status, tasks::TaskStatus::DONE);
    const std::string ordinary = sent();
    // Guards the next check, which an empty string would pass without proving anything.
    EXPECT_FALSE(ordinary.empty());
    EXPECT_EQ(ordinary.find("Иванов"), std::string::npos);

    // The expert road: the real name leaves, under the journal row, and
    // nothing stored holds it.
    const std::int64_t expert = task_at_preview();
    open(expert);
    QSignalSpy ok2(dlg.data(), &PreviewDialog::finished_ok);
    dlg->btn_expert->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ok2.count() == 1; }, 20000)) << errors.join("\n").toStdString();
    EXPECT_EQ(fa().run(expert).status, tasks::TaskStatus::DONE);
    EXPECT_NE(sent().find("Иванов"), std::string::npos);
    const auto row = expert_mode::journal(db()).at(0);
    EXPECT_GE(row.to_int("sends"), 2) << "every request counted";
    // The fake service did return the real name in this run, so its absence here shows that
    // replies are masked again before they are stored.
    for (const auto& r : db().query("SELECT json FROM document_summary"))
        EXPECT_FALSE(r.to_text("json").contains(QStringLiteral("Иванов"))) << r.to_text("json").toStdString();

    // Mode switched off: the consent in the task no longer covers a send.
    db().run("DELETE FROM document_summary");
    // Only status and step are put back, so the payload still holds the earlier consent. With the
    // summaries deleted as well, the repeated run has its work to do again.
    db().run("UPDATE task_queue SET status='queued', step='map' WHERE id=?", { expert });
    expert_mode::set_enabled(db(), false);
    // Without the mode the run must neither finish nor fall back to sending the real text.
    EXPECT_NE(fa().run(expert).status, tasks::TaskStatus::DONE);
    EXPECT_EQ(sent().find("Иванов"), std::string::npos);
}

TEST_F(PreviewUi, CancelWinsOverARunningConfirmation)
{
    const std::int64_t id = task_at_preview();
    open(id);
    QSignalSpy ok(dlg.data(), &PreviewDialog::finished_ok);
    QSignalSpy cancelled(dlg.data(), &PreviewDialog::cancelled);
    // Declining the question keeps the window open and emits nothing.
    answer = false;
    dlg->btn_cancel->click();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(cancelled.count(), 0);

    // The confirmation comes back while the question is on screen; "Да".
    answer = true;
    dlg->confirm();
    // Cancelling has to stay possible while the confirmation runs in the background.
    EXPECT_TRUE(dlg->btn_cancel->isEnabled());
    during_ask = [&] {
        // Waits until the confirmation has moved the task on, then lets the event loop run a
        // little longer, so that the result reaches the window while the question is still open.
        EXPECT_TRUE(QTest::qWaitFor([&] { return task(id).step == QLatin1String("map"); }, 20000));
        QTest::qWait(200);
    };
    dlg->btn_cancel->click();
    QTest::qWait(100);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(cancelled.at(0).at(0).toLongLong(), id);
    EXPECT_EQ(ok.count(), 0) << "a cancelled window never sends the task on";
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
}

TEST_F(PreviewUi, AClosedOrDeletedWindowDropsLateResults)
{
    const std::int64_t id = task_at_preview();
    open(id);
    QSignalSpy ok(dlg.data(), &PreviewDialog::finished_ok);
    dlg->confirm();
    // Closing this way asks no question and does not stop the background call: the task still
    // reaches "map", but the closed window must not announce it.
    dlg->reject(); // Escape or the title-bar button
    EXPECT_TRUE(QTest::qWaitFor([&] { return task(id).step == QLatin1String("map"); }, 20000));
    QTest::qWait(200);
    EXPECT_EQ(ok.count(), 0);

    // Back at the preview; a window deleted while its call runs.
    db().run("UPDATE task_queue SET status='waiting_input', step='preview' WHERE id=?", { id });
    open(id);
    dlg->hide_selection(); // no selection: an information box only
    select(0, 3);
    dlg->hide_selection();
    // The call started by the second hide_selection() is still out. Its result must find no window
    // to report to; the wait gives it time to arrive through the event loop.
    delete dlg.data();
    QTest::qWait(500);
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
