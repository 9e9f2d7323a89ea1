// The message boxes run for real, answered by keys and clicks from a timer
// once the modal box is up; and the replaceable table behind them.
#include "support/qt_app.h"
#include "ui/msg.h"
#include "ui/ui_test_util.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace verdolina::ui;

namespace {

// What answer_next_box copies out of a box while it is up. The box is gone once the msg call
// returns, so the expectations read this copy and never the box itself.
struct Seen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget* parent = nullptr;
    QStringList buttons;
    Qt::TextFormat format = Qt::AutoText;
};

// Waits for the next modal box, records it, then lets `answer` end it.
// Buttons are recorded in the order they were added (the box lays them out
// by platform).
void answer_next_box(Seen& seen, std::function<void(QMessageBox*)> answer)
{
    // The timer lives on the heap because this function returns before the box exists; the tick
    // that finds the box frees it with deleteLater.
    auto* poll = new QTimer;
    poll->setInterval(5);
    // `seen` is held by reference and must outlive the msg call that follows. `answer` and `poll`
    // are copied, since the locals are gone when the timer fires.
    QObject::connect(poll, &QTimer::timeout, [&seen, answer, poll] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped before the answer, so that events processed while the box closes cannot bring a
        // second tick that answers again.
        poll->stop();
        poll->deleteLater();
        // The whole record is replaced, with an empty button list that the loop fills, so one Seen
        // can serve several boxes in turn.
        seen = { box->windowTitle(), box->text(), box->icon(), box->parentWidget(), {}, box->textFormat() };
        for (auto* b : box->findChildren<QAbstractButton*>())
            seen.buttons << b->text();
        // Comes last because it may end the box, after which its fields should no longer be read.
        answer(box);
    });
    poll->start();
}

auto key(Qt::Key k)
{
    return [k](QMessageBox* box) { QTest::keyClick(box, k); };
}

auto close_window()
{
    return [](QMessageBox* box) { box->close(); };
}

auto click(const QString& text)
{
    // Finds the button by its shown text. If none matches, nothing is clicked, and as the timer
    // has already stopped the modal call would not return.
    return [text](QMessageBox* box) {
        for (auto* b : box->buttons())
            if (b->text() == text)
                b->click();
    };
}

} // namespace

TEST(Msg, AskAnswers)
{
    verdolina::testing::gui_app();
    struct Case {
        const char* name;
        std::function<void(QMessageBox*)> answer;
        bool expected;
    } cases[] = {
        { "enter", key(Qt::Key_Return), true },
        { "yes", click("Да"), true },
        { "no", click("Нет"), false },
        { "escape", key(Qt::Key_Escape), false },
        { "close", close_window(), false },
    };
    QWidget parent;
    for (const auto& c : cases) {
        // The timer has to be armed before msg::ask, which blocks in the modal loop until the box
        // is answered.
        Seen seen;
        answer_next_box(seen, c.answer);
        EXPECT_EQ(msg::ask(&parent, "Удалить дело?"), c.expected) << c.name;
        EXPECT_EQ(seen.title, "Подтверждение");
        EXPECT_EQ(seen.icon, QMessageBox::Question);
        EXPECT_EQ(seen.buttons, QStringList({ "Да", "Нет" }));
        EXPECT_EQ(seen.parent, &parent);
    }
    EXPECT_TRUE(parent.findChildren<QMessageBox*>().isEmpty()); // each box went with its call
}

TEST(Msg, AskSaveNeverDiscardsByAccident)
{
    verdolina::testing::gui_app();
    // Only a click on "Нет" may give "discard"; Enter saves, and Escape or closing the window
    // counts as cancelling.
    struct Case {
        const char* name;
        std::function<void(QMessageBox*)> answer;
        const char* expected;
    } cases[] = {
        { "enter", key(Qt::Key_Return), "save" },
        { "no", click("Нет"), "discard" },
        { "cancel", click("Отмена"), "cancel" },
        { "escape", key(Qt::Key_Escape), "cancel" },
        { "close", close_window(), "cancel" },
    };
    for (const auto& c : cases) {
        Seen seen;
        answer_next_box(seen, c.answer);
        EXPECT_EQ(msg::ask_save(nullptr, "Сохранить изменения в деле «Новое дело»?"), c.expected) << c.name;
        EXPECT_EQ(seen.title, "Несохранённые изменения");
        EXPECT_EQ(seen.buttons, QStringList({ "Да", "Нет", "Отмена" }));
    }
}

TEST(Msg, AcknowledgementBoxesTitlesAndPlainText)
{
    verdolina::testing::gui_app();
    struct Case {
        // A call through a function pointer has no default arguments, so the loop passes each
        // title itself and the defaults are checked separately below.
        void (*fn)(QWidget*, const QString&, const QString&);
        const char* title;
        QMessageBox::Icon icon;
    } cases[] = {
        { msg::info, "Вердолина", QMessageBox::Information },
        { msg::warn, "Внимание", QMessageBox::Warning },
        { msg::error, "Ошибка", QMessageBox::Critical },
    };
    for (const auto& c : cases) {
        Seen seen;
        answer_next_box(seen, key(Qt::Key_Return));
        const QString title = QString::fromUtf8(c.title);
        // The tags in the text matter: under Qt::AutoText they would be rendered as bold, while
        // Qt::PlainText shows them as typed.
        c.fn(nullptr, "Файл <b>договор.docx</b> не найден", title);
        EXPECT_EQ(seen.title, title);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.parent, nullptr); // a box of no window
        EXPECT_EQ(seen.buttons.size(), 1);
        EXPECT_EQ(seen.format, Qt::PlainText);
    }
    // The defaults of the titles.
    Seen seen;
    answer_next_box(seen, key(Qt::Key_Return));
    msg::warn(nullptr, "Нет данных");
    EXPECT_EQ(seen.title, "Внимание");
    answer_next_box(seen, key(Qt::Key_Return));
    msg::info(nullptr, "Готово");
    EXPECT_EQ(seen.title, "Вердолина");
    answer_next_box(seen, key(Qt::Key_Return));
    msg::error(nullptr, "Сбой");
    EXPECT_EQ(seen.title, "Ошибка");
}

TEST(Msg, ReplacementReachesEveryCallerAndIsRestored)
{
    verdolina::testing::gui_app();
    QStringList calls;
    {
        // Puts the previous table back at the closing brace. `calls` is declared outside, so the
        // record can be checked afterwards.
        msg::ScopedPrompts scoped;
        // ask goes through run_modal of the live table, so replacing run_modal
        // alone answers it.
        msg::prompts().run_modal = [&](QDialog* dlg) {
            auto* box = qobject_cast<QMessageBox*>(dlg);
            calls << "run_modal:" + box->text();
            // No box is shown and no loop runs here; the click alone carries the answer, as the
            // result is 0 whichever button is first.
            box->buttons().first()->click();
            return 0;
        };
        EXPECT_TRUE(msg::ask(nullptr, "Продолжить?"));
        msg::prompts().error
            = [&](QWidget*, const QString& text, const QString& title) { calls << "error:" + title + ":" + text; };
        msg::error(nullptr, "Сбой");
        msg::prompts().open_file = [&](QWidget*, const QString& caption, const QString&, const QString&) {
            calls << "open:" + caption;
            return QStringLiteral("/tmp/a.pdf");
        };
        EXPECT_EQ(msg::open_file(nullptr, "Выберите файл"), "/tmp/a.pdf");
    }
    // The title "Ошибка" was not passed by the test, so the default title reaches a replaced
    // function too.
    EXPECT_EQ(calls, QStringList({ "run_modal:Продолжить?", "error:Ошибка:Сбой", "open:Выберите файл" }));
    // The real table is back: run_modal runs the dialog's own loop again.
    Seen seen;
    // `seen` is filled only from a box that is really modal, so the text checked below shows that
    // a dialog loop ran.
    answer_next_box(seen, key(Qt::Key_Escape));
    EXPECT_FALSE(msg::ask(nullptr, "Ещё раз?"));
    EXPECT_EQ(seen.text, "Ещё раз?");
}
