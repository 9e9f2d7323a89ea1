// The on-screen side of expert mode over a real application context: the
// expert button, the typed confirmation and its journal row, the question
// before switching on, and the journal window.
#include "expert_mode/expert_mode.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "ui/app_context.h"
#include "ui/expert_ui.h"
#include "ui/msg.h"
#include "ui/widgets.h"
#include "ui_test_util.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::ui;
using namespace verdolina::ui::expert_ui;
namespace vt = verdolina::testing;

namespace {

// Runs each test on a database in its own temporary directory and answers the message windows by
// script. The order of the members matters: the application exists before the context, and the
// directory before the database opened inside it.
struct ExpertUi : ::testing::Test {
    ExpertUi()
        : app(vt::gui_app())
        , ctx(AppContext::open(config::AppPaths { dir / "data" }))
    {
        auto& p = msg::prompts();
        // Every question is answered with yes and kept as "title: text" for the tests to compare.
        p.ask = [this](QWidget*, const QString& text, const QString& title) {
            questions << title + ": " + text;
            return true;
        };
        // The confirmation window: what the user types, then the send button.
        p.run_modal = [this](QDialog* d) {
            // Stands in for the blocking run of a dialog. Any other dialog returns 0, the value of
            // Rejected.
            auto* c = qobject_cast<ExpertConfirmDialog*>(d);
            if (!c)
                return 0;
            shown = c->info->text();
            had_advocate_banner = c->advocate_banner != nullptr;
            // The word goes in before the click, because the word decides whether the button is
            // enabled. Clicking a disabled button does nothing, so a wrong word leaves the result
            // at Rejected.
            c->word->setText(typed);
            c->btn_send->click();
            return c->result();
        };
    }
    // The context is shut down before the members are destroyed, while the temporary directory
    // still exists.
    ~ExpertUi() override { ctx->shutdown(); }
    storage::Database& db() { return ctx->db(); }
    std::int64_t rows() { return db().query_one("SELECT COUNT(*) AS n FROM expert_consent")->to_int("n"); }
    void advocate() { db().insert("INSERT INTO profile(last_name, is_advocate) VALUES('Адвокатов', 1)"); }

    QApplication* app;
    vt::TempDir dir;
    std::unique_ptr<AppContext> ctx;
    msg::ScopedPrompts prompts;
    QStringList questions;
    // Lower case and surrounding spaces are deliberate: each confirmation that uses the default
    // also checks that both are tolerated.
    QString typed = QStringLiteral(" jetpnngjrzt ");
    QString shown;
    bool had_advocate_banner = false;
};

TEST_F(ExpertUi, ButtonFollowsTheModeWhenMade)
{
    int clicks = 0;
    // One button is made with the mode off, one without a database, and one after switching on.
    // The first two must be hidden.
    std::unique_ptr<QPushButton> off(expert_button(&db(), [&] { ++clicks; }));
    std::unique_ptr<QPushButton> none(expert_button(nullptr, [&] { ++clicks; }));
    expert_mode::set_enabled(db(), true);
    std::unique_ptr<QPushButton> on(expert_button(&db(), [&] { ++clicks; }));
    EXPECT_TRUE(off->isHidden());
    EXPECT_TRUE(none->isHidden());
    EXPECT_FALSE(on->isHidden());
    EXPECT_TRUE(off->isHidden()) << "made before the change, stays as it was";
    EXPECT_EQ(on->text(), BUTTON_TEXT);
    EXPECT_TRUE(on->property("danger").toBool());
    on->click();
    // The click must reach the handler passed to the button, and exactly once.
    EXPECT_EQ(clicks, 1);
}

TEST_F(ExpertUi, ConfirmationWordGatesTheSendButton)
{
    ExpertConfirmDialog dlg(QStringLiteral("Анализ папки дела"), 0, std::nullopt, false);
    EXPECT_EQ(dlg.width(), 620);
    // With no case given, the text has no line for it; a count of zero documents is still written
    // out.
    EXPECT_EQ(dlg.info->text(), QStringLiteral("Задача: Анализ папки дела\nДокументов: 0"));
    // Plain text keeps characters such as "<" or "&" in a case title from being read as markup.
    EXPECT_EQ(dlg.info->textFormat(), Qt::PlainText);
    EXPECT_FALSE(dlg.btn_send->isEnabled());
    // Case and outer spaces are ignored, but the word must match as a whole: one letter more is
    // refused just like a shortened word.
    for (const auto& [text, ok] : std::initializer_list<std::pair<const char*, bool>> {
             { "jetpnngjrzt", true }, { "  JETPNNGJRZT ", true }, { "JETPNNG", false }, { "JETPNNGJRZTX", false } }) {
        dlg.word->setText(QString::fromUtf8(text));
        EXPECT_EQ(dlg.btn_send->isEnabled(), ok) << text;
    }
    // An accept that reaches the window with a wrong word leaves it open.
    dlg.show();
    // The loop has left the word with the extra letter in the field. Calling accept() directly
    // goes past the disabled button, so the dialog has to check the word there as well.
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());
    // Enter, even with the right word, answers "Отмена".
    dlg.word->setText(expert_mode::CONFIRM_WORD);
    dlg.word->setFocus();
    QTest::keyClick(dlg.word, Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST_F(ExpertUi, ConfirmAndRecordWritesOneRowOnlyWhenConfirmed)
{
    const auto hidden = db().insert("INSERT INTO cases(title, in_list) VALUES('Скрытое дело', 0)");
    const auto listed = db().insert("INSERT INTO cases(title, in_list) VALUES('Дело & Ко', 1)");
    // With the mode off the function returns before the window. The scripted run would have filled
    // shown, so its emptiness proves that no window was run.
    EXPECT_EQ(confirm_and_record(nullptr, db(), QStringLiteral("Вопрос по делу"), listed, 2), std::nullopt);
    EXPECT_TRUE(shown.isEmpty()) << "mode off: no window at all";
    expert_mode::set_enabled(db(), true);

    const auto id = confirm_and_record(nullptr, db(), QStringLiteral("Вопрос по делу"), listed, 2);
    ASSERT_TRUE(id);
    // The ampersand of the title arrives unchanged, neither doubled nor swallowed.
    EXPECT_EQ(shown, QStringLiteral("Задача: Вопрос по делу\nДело: Дело & Ко\nДокументов: 2"));
    const auto row = db().query_one("SELECT * FROM expert_consent WHERE id=?", { *id });
    EXPECT_EQ(row->to_text("task"), QStringLiteral("Вопрос по делу"));
    EXPECT_EQ(row->opt_int("case_id"), listed);
    EXPECT_EQ(row->to_int("advocate"), 0);

    // A case kept out of the list is not named, but the journal has it.
    const auto h = confirm_and_record(nullptr, db(), QStringLiteral("Анализ папки дела"), hidden, 1);
    ASSERT_TRUE(h);
    // The line with the case is absent here, although the id of the hidden case is stored in the
    // row.
    EXPECT_EQ(shown, QStringLiteral("Задача: Анализ папки дела\nДокументов: 1"));
    EXPECT_EQ(db().query_one("SELECT case_id FROM expert_consent WHERE id=?", { *h })->opt_int("case_id"), hidden);

    // A trailing full stop is enough to make the word wrong. The row count stays at the two
    // confirmed calls, so neither the call with the mode off nor this one was recorded.
    typed = QStringLiteral("JETPNNGJRZT.");
    EXPECT_EQ(confirm_and_record(nullptr, db(), QStringLiteral("Вопрос по делу"), 0, 1), std::nullopt);
    EXPECT_EQ(rows(), 2);
}

TEST_F(ExpertUi, AdvocateSeesTheSecondWarningEverywhere)
{
    EXPECT_TRUE(ask_enable(nullptr, db()));
    // Blank lines separate the paragraphs of the question: one for the plain warning, two once the
    // advocate's warning is added.
    EXPECT_EQ(questions.last().count(QStringLiteral("\n\n")), 1);
    // The profile is added between the two questions, so the second call has to read it anew.
    advocate();
    ask_enable(nullptr, db());
    EXPECT_EQ(questions.last().count(QStringLiteral("\n\n")), 2);
    EXPECT_TRUE(questions.last().startsWith(QStringLiteral("Режим эксперта: ") + expert_mode::WARNING_TEXT));
    EXPECT_TRUE(questions.last().contains(expert_mode::ADVOCATE_WARNING));
    EXPECT_TRUE(questions.last().endsWith(QStringLiteral("(кнопка «") + BUTTON_TEXT
        + QStringLiteral("» в окне предпросмотра)?")));
    EXPECT_TRUE(expert_mode::is_enabled(db()) == false) << "the question stores nothing";

    // Switched on by hand, since ask_enable() returns the answer and leaves the setting to its
    // caller.
    expert_mode::set_enabled(db(), true);
    const auto id = confirm_and_record(nullptr, db(), QStringLiteral("Вопрос по делу"), std::nullopt, 1);
    // The dialog has an advocate banner only when it applies; the scripted run notes whether the
    // pointer was set.
    EXPECT_TRUE(had_advocate_banner);
    EXPECT_EQ(db().query_one("SELECT advocate FROM expert_consent WHERE id=?", { *id })->to_int("advocate"), 1);

    ExpertConfirmDialog dlg(QStringLiteral("Задача"), 1, std::nullopt, true);
    dlg.show();
    // The layout has to settle first, because the height a wrapped text needs depends on the final
    // width. A banner lower than that height would cut off its text.
    QApplication::processEvents();
    for (Banner* b : { dlg.warning, dlg.advocate_banner })
        EXPECT_GE(b->height(), b->heightForWidth(b->width())) << b->text().toStdString();
}

TEST_F(ExpertUi, JournalWindowShowsRowsNewestFirst)
{
    {
        // This window is opened and destroyed while the journal has no rows: the hint shows and no
        // row is current.
        JournalDialog empty(db());
        EXPECT_EQ(empty.table->rowCount(), 0);
        EXPECT_FALSE(empty.empty->isHidden());
        EXPECT_EQ(empty.table->currentRow(), -1);
    }
    const auto c = db().insert("INSERT INTO cases(title) VALUES('Иванов <b>против</b> Петрова')");
    // The older row gets a fixed time, so its date cell can be compared, and has no case, which
    // the table shows as a dash.
    db().insert("INSERT INTO expert_consent(created_at, task, case_id, case_title, documents, advocate, sends, "
                "leaks_found) VALUES('2025-03-01T09:15:30.250Z', 'Вопрос по делу', NULL, '', 1, 0, 0, 0)");
    const auto newest = expert_mode::record(db(), QStringLiteral("Анализ папки дела"), c, 4, true);
    // One send with three findings turns into 1 and 3 in the two columns after the document count.
    expert_mode::note_send(db(), newest, 3);
    JournalDialog dlg(db());
    ASSERT_EQ(dlg.table->rowCount(), 2);
    EXPECT_TRUE(dlg.empty->isHidden());
    auto cells = [&](int r) {
        QStringList out;
        for (int col = 0; col < dlg.table->columnCount(); ++col)
            out << dlg.table->item(r, col)->text();
        return out;
    };
    // The first column is skipped because record() stamps the row with a time the test does not
    // know. The tags in the case title must appear as typed.
    EXPECT_EQ(cells(0).mid(1), (QStringList { QStringLiteral("Анализ папки дела"),
                                   QStringLiteral("Иванов <b>против</b> Петрова"), QStringLiteral("4"),
                                   QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("да") }));
    EXPECT_EQ(cells(1).mid(1), (QStringList { QStringLiteral("Вопрос по делу"), QStringLiteral("—"), QStringLiteral("1"),
                                   QStringLiteral("0"), QStringLiteral("0"), QString() }));
    EXPECT_EQ(cells(1).at(0), fmt_dt(QStringLiteral("2025-03-01T09:15:30.250Z")));
    // The first cell carries the id of the journal row, which ties the visible row to its record
    // whatever the order.
    EXPECT_EQ(dlg.table->item(0, 0)->data(Qt::UserRole).toLongLong(), newest);
    EXPECT_EQ(dlg.table->currentRow(), 0);
}

} // namespace
