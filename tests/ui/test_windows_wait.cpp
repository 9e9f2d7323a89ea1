// What a task opens as it ends in the background (the result window of an
// analysis, a contract review or a folder analysis, the document in its
// program, the box of a failed generation) while the lawyer types in a
// dialog or a form, over a real context and a case card on screen: the
// keys, sent as a keyboard sends them, all reach the field typed in, and
// the window comes once the dialog is closed.
#include "case_ui_fixture.h"
#include "fake_opener.h"
#include "test_bridge_support.h"
#include "ui/contract_flow.h"
#include "ui/crm/case_crm_tab.h"
#include "ui/crm/time_entry_dialog.h"
#include "ui/crm/time_panel.h"
#include "ui/dialogs/analytics_result.h"
#include "ui/flow.h"
#include "ui/pages/analytics_tab.h"
#include "ui/pages/case_card.h"
#include "ui/pages/create_page.h"
#include "ui/pages/criminal_tab.h"
#include "ui/pages/procedural_tab.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>

namespace verdolina::ui {
namespace {

namespace fs = std::filesystem;
using testing::settle;
using testing::spin_until;

// A dialog that one test leaves shown would hold back what the next one's
// tasks open: in one process every test starts with none shown, as in a
// process of its own.
class HideLeftDialogs : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w) && w->isVisible())
                w->hide();
    }
};
const bool hide_left_dialogs = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new HideLeftDialogs);
    return true;
}();

struct WindowsWait : testing::CaseUi {
    WindowsWait()
        : CaseUi(std::make_shared<testing::Offline>())
    {
        msg::prompts().error = [this](QWidget*, const QString& text, const QString&) { errors << text; };
        previous_opener = platform::set_file_opener(std::make_unique<testing::FakeOpener>(&opened));
        card = std::make_unique<CaseCard>(*ctx, FolderAnalysisStart {});
        card->auto_open_docs = true;
        contracts = new ContractFlow(*ctx, card.get());
        analyses = new AnalysisFlow(*ctx, card.get());
        std::tie(plaintiff, defendant, first, std::ignore) = two_civil_cases();
        card->open_case(first);
        card->resize(1100, 760);
        card->show();
        activate(card.get());
    }
    ~WindowsWait() override
    {
        card.reset();
        platform::set_file_opener(std::move(previous_opener));
    }
    static void activate(QWidget* w)
    {
        w->activateWindow();
        EXPECT_TRUE(spin_until([&] { return QApplication::activeWindow() == w; }));
    }
    // Keys as a keyboard sends them: to the window that has the focus.
    static void type(const QString& text)
    {
        QTest::keyClicks(nullptr, text);
        settle();
    }
    AnalyticsTab& analytics() { return *static_cast<AnalyticsTab*>(card->analytics); }

    // What ends: a forecast of the opponent's position started here.
    void forecast_done()
    {
        const auto gid = db().insert("INSERT INTO generation(case_id, task_type, doc_type, status, output_json) "
                                     "VALUES(?, 'opponent_view', 'Прогноз позиции оппонента', 'done', ?)",
            { first, QStringLiteral(R"({"overview": "Ответчик будет оспаривать долг.", "summary": "Устойчиво."})") });
        const auto id = ctx->core->queue->enqueue(
            analytics::KIND, { { "case_id", first }, { "generation_id", gid }, { "task_type", "opponent_view" } });
        ctx->core->queue->update(id, tasks::TaskFields().status(tasks::TaskStatus::DONE));
        analytics().tasks.insert(id, QStringLiteral("opponent_view"));
        emit ctx->task_settled(ctx->core->queue->get(id));
    }
    void review_done()
    {
        const auto gid = db().insert("INSERT INTO generation(task_type, output_json) VALUES('contract_review', ?)",
            { QStringLiteral(R"({"summary": "Договор в целом приемлем.", "risks": []})") });
        const auto id = ctx->core->queue->enqueue(
            "contract_review", { { "generation_id", gid }, { "title", "Договор поставки" } }, QStringLiteral("review"));
        ctx->core->queue->update(id, tasks::TaskFields().status(tasks::TaskStatus::DONE));
        emit ctx->task_settled(ctx->core->queue->get(id));
    }
    void folder_done()
    {
        const auto case_id = db().insert("INSERT INTO cases(title, in_list, summary) VALUES(?, 0, ?)",
            { QStringLiteral("Папка"), QStringLiteral(R"({"overview": "Спор о займе."})") });
        const auto id = ctx->core->queue->enqueue(tasks::folder_analysis::KIND, { { "case_id", case_id } });
        ctx->core->queue->update(id, tasks::TaskFields().status(tasks::TaskStatus::DONE));
        emit ctx->task_settled(ctx->core->queue->get(id));
    }
    static bool shown(QDialog* d) { return d && d->isVisible(); }

    std::unique_ptr<CaseCard> card;
    ContractFlow* contracts;
    AnalysisFlow* analyses;
    std::unique_ptr<platform::FileOpener> previous_opener;
    std::vector<fs::path> opened;
    QStringList errors;
    std::int64_t plaintiff = 0, defendant = 0, first = 0;
};

TEST_F(WindowsWait, TypingInADialogKeepsEveryKeyAndTheTasksWindowComesWhenItCloses)
{
    CreateDocPage create(*ctx);
    const struct Page {
        const char* name;
        std::function<void()> end; // the page's task ends in the background
        std::function<bool()> came; // what it opens is there
        std::function<void()> close;
    } pages[] = {
        { "analytics", [&] { forecast_done(); }, [&] { return shown(analytics().result_dialog); },
            [&] { analytics().result_dialog->reject(); } },
        { "contract review", [&] { review_done(); }, [&] { return shown(contracts->dialog); },
            [&] { contracts->dialog->reject(); } },
        { "folder analysis", [&] { folder_done(); }, [&] { return shown(analyses->dialog); },
            [&] { analyses->dialog->reject(); } },
        { "procedural",
            [&] {
                procedural::GenResult r;
                r.path = dir / u8"Иск.docx";
                static_cast<ProceduralTab*>(card->procedural)->_done(r);
            },
            [&] { return opened.size() == 1; }, [&] { opened.clear(); } },
        { "criminal",
            [&] {
                criminal::CrimResult r;
                r.path = dir / u8"Ходатайство.docx";
                static_cast<CriminalTab*>(card->criminal)->_done(r);
            },
            [&] { return opened.size() == 1; }, [&] { opened.clear(); } },
        { "creation", [&] { create._failed(std::make_exception_ptr(api::ApiError(QStringLiteral("bad_response")))); },
            [&] { return errors.size() == 1; }, [&] { errors.clear(); } },
    };
    // «Добавить вручную…» of the time tab, modal over the card, and a
    // modeless form the lawyer works in.
    TimePanel* time = static_cast<CaseCrmTab*>(card->crm)->time;
    QDialog form(card.get());
    auto* note = new QLineEdit(&form);
    (new QVBoxLayout(&form))->addWidget(note);
    const struct Dialog {
        const char* name;
        std::function<QLineEdit*()> open;
        std::function<void()> close;
    } dialogs[] = {
        { "time entry",
            [&] {
                time->add();
                return time->dialog ? time->dialog->description : nullptr;
            },
            [&] { time->dialog->reject(); } },
        { "modeless form",
            [&] {
                form.show();
                return note;
            },
            [&] { form.hide(); } },
    };
    for (const Page& page : pages)
        for (const Dialog& dialog : dialogs) {
            SCOPED_TRACE(std::string(page.name) + " under " + dialog.name);
            QLineEdit* edit = dialog.open();
            ASSERT_TRUE(edit);
            edit->clear();
            activate(edit->window());
            edit->setFocus();
            ASSERT_TRUE(spin_until([&] { return QApplication::focusWidget() == edit; }));
            type(QStringLiteral("1:"));
            page.end();
            settle();
            type(QStringLiteral("30 fee"));
            EXPECT_EQ(edit->text(), QStringLiteral("1:30 fee")) << "every key reached the dialog";
            EXPECT_FALSE(page.came()) << "nothing came over the dialog";
            dialog.close();
            EXPECT_TRUE(spin_until(page.came)) << "it came once the dialog closed";
            page.close();
            settle();
            activate(card.get());
        }
}

} // namespace
} // namespace verdolina::ui
