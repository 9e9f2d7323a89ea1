// The notices that ask for a sign-in, page by page (the case chat,
// analytics, court practice, procedural and defence documents, the contract
// review and the background-task box), over a real main window and the
// fake service: each page fails its own way for want of a sign-in, then the
// lawyer signs in; as soon as the sign-in returns no page asks for one, and
// none says a stale word of what had failed.
#include "case_ui_fixture.h"
#include "support/fake_service.h"
#include "test_bridge_support.h"
#include "ui/analytics/analytics.h"
#include "ui/contract_flow.h"
#include "ui/criminal/criminal_tasks.h"
#include "ui/dialogs/preview.h"
#include "ui/dialogs/proc_preview.h"
#include "ui/main_window.h"
#include "ui/pages/analytics_tab.h"
#include "ui/pages/cases.h"
#include "ui/pages/chat_tab.h"
#include "ui/pages/contract_page.h"
#include "ui/pages/practice/practice_page.h"
#include "ui/pages/practice/practice_panel.h"
#include "ui/pages/procedural_tab.h"
#include "ui/procedural/procedural.h"
#include "ui/sidebar.h"
#include "ui/sign_in_offer.h"
#include "ui/widgets.h"
#include "ui/window_services_from_context.h"
#include "util/path.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace verdolina::ui {
namespace {

namespace fs = std::filesystem;
using testing::spin_until;

// The same string goes to the fake service in set_tokens and to sign_in at the end of the test;
// the two must stay equal for the sign-in to succeed.
const QString KEY = QStringLiteral("key-from-account-7f3a");

// Declared before the context, so the service outlives its clients.
struct Service {
    testing::FakeService svc { testing::FakeService::Scheme::Http };
};

// Bases are constructed in the order listed and destroyed in reverse, so Service has to stay ahead
// of CaseUi. Swapped, the service would be torn down while the context could still talk to it.
struct SignInNotices : Service, testing::CaseUi {
    SignInNotices()
    {
        svc.set_tokens("access-0", KEY.toStdString());
        // Set before the window and its pages exist, so that whatever they request goes to the
        // fake service.
        ctx->set_api_url(QString::fromStdString(svc.base_url()));
        // The cast picks out the runners that own a page pool; default options keep page
        // preparation in this process instead of in workers started from the test binary.
        for (const auto& [kind, r] : ctx->core->runners())
            if (auto* fa = dynamic_cast<tasks::FolderAnalysis*>(r))
                fa->pool = pages::PoolOptions {};
        // Errors are collected instead of shown, so a refusal cannot stop the test at a modal box.
        msg::prompts().error = [this](QWidget*, const QString& text, const QString&) { errors << text; };
        window = make_main_window(*ctx);
        std::tie(plaintiff, defendant, first, std::ignore) = two_civil_cases();
        const auto doc = document(first, QStringLiteral("расписка.txt"));
        // The document is put straight into its anonymised state, status and text row together, so
        // the tasks find a ready document without an anonymisation run.
        db().run("UPDATE document SET status='anonymized' WHERE id=?", { doc });
        db().run("INSERT INTO document_anon(document_id, name, text) VALUES(?,?,?)",
            { doc, QStringLiteral("расписка.txt"), QStringLiteral("Расписка о займе: [ФИО_1] получил деньги.") });
        window->open_case(first);
        card = qobject_cast<CasesPage*>(window->pages.at(QStringLiteral("cases")))->card();
    }
    // Members die in reverse order of declaration, so without this reset errors would go before
    // window. Here the window closes while the list that the error prompt writes to still exists.
    ~SignInNotices() override { window.reset(); }

    // isHidden looks at the label's own flag, not at its parents, so a notice on a tab that is not
    // in front still counts. A hidden notice reads as an empty string.
    static QString shown(const QLabel* notice) { return notice->isHidden() ? QString() : notice->text(); }
    // The cast is unchecked: the caller must name the type the widget was really created as.
    template<class Tab> Tab& tab(QWidget* w) { return *static_cast<Tab*>(w); }
    // Runs the stored task and waits for it to settle.
    void run(std::int64_t id)
    {
        ctx->run_task(id);
        ASSERT_TRUE(spin_until([&] { return !ctx->running.contains(id); }));
        // The exact error matters: a task that failed for another reason would prove nothing about
        // sign-in notices. A fatal assertion here leaves only this helper, not the test that
        // called it.
        ASSERT_EQ(ctx->core->queue->get(id).error, QStringLiteral("unauthorized"));
    }

    std::unique_ptr<MainWindow> window;
    CaseCard* card = nullptr;
    QStringList errors;
    std::int64_t plaintiff = 0, defendant = 0, first = 0;
};

TEST_F(SignInNotices, EveryPageDropsItsSignInNoticeAsSoonAsTheSignInReturns)
{
    ChatTab& chat = tab<ChatTab>(card->chat);
    AnalyticsTab& analytics = tab<AnalyticsTab>(card->analytics);
    // Procedural and defence documents share one tab class; below they differ in the service that
    // starts the task.
    ProceduralTab& procedural = tab<ProceduralTab>(card->procedural);
    ProceduralTab& criminal = tab<ProceduralTab>(card->criminal);
    PracticePanel& practice = *tab<PracticeTab>(card->practice).panel;
    auto& contract = *qobject_cast<ContractPage*>(window->pages.at(QStringLiteral("contract")));
    TaskWidget& box = *window->task_widget;
    // The lambdas hold references to the tabs above, so they are good only within this test. The
    // rows run in order.
    const struct Page {
        const char* name;
        std::function<void()> fail; // the page's own road to the refusal
        std::function<QString()> says; // its notice and the status it shows
    } pages[] = {
        { "chat",
            [&] {
                chat.input->setPlainText(QStringLiteral("Какой срок исковой давности по расписке?"));
                chat.send();
                // Sending raises a dialog first; the question goes on to the service, and is
                // refused, only after the dialog is accepted.
                ASSERT_TRUE(spin_until([&] { return bool(chat.dialog); }));
                chat.dialog->accept();
                ASSERT_TRUE(spin_until([&] { return !chat.busy() && !chat.notice()->isHidden(); }));
            },
            [&] { return shown(chat.notice()); } },
        { "analytics",
            [&] {
                const auto id = ctx->analytics->start_analysis(first, QStringLiteral("opponent_view"), {});
                // The task is started through the service and not by the tab, so its id is entered
                // in the tab's map by hand, before run, for the tab to know the outcome as its
                // own.
                analytics.tasks.insert(id, QStringLiteral("opponent_view"));
                run(id);
            },
            [&] { return shown(analytics.notice()) + " | " + analytics.table->item(0, 2)->text(); } },
        { "practice",
            [&] {
                practice.query->setPlainText(QStringLiteral("взыскание неустойки за просрочку поставки товара"));
                practice.search();
                // A search is not followed through the queue as the tasks are: it is over when
                // busy clears.
                ASSERT_TRUE(spin_until([&] { return !practice.busy; }));
            },
            [&] { return shown(practice.status); } },
        { "procedural",
            [&] {
                const auto id = ctx->procedural->start(first, QStringLiteral("Претензия"), {});
                procedural.tasks.insert(id, QStringLiteral("Претензия"));
                run(id);
            },
            [&] { return shown(procedural.notice()) + " | " + procedural.table->item(0, 2)->text(); } },
        { "criminal",
            [&] {
                const auto id
                    = ctx->criminal->start(first, QStringLiteral("Ходатайство"), criminal::CrimStartOptions {});
                criminal.tasks.insert(id, QStringLiteral("Ходатайство"));
                run(id);
            },
            [&] { return shown(criminal.notice()) + " | " + criminal.table->item(0, 2)->text(); } },
        { "contract",
            [&] {
                const fs::path file = dir / u8"Аренда.txt";
                std::ofstream(file) << "Договор аренды склада.";
                contract.add_files({ util::path_to_qstring(file) });
                contract.start();
                ASSERT_TRUE(contract.task_id);
                // The review pauses at a preview, which is why run cannot be used here: the task
                // would never settle until the button is pressed.
                ASSERT_TRUE(spin_until([&] { return qobject_cast<PreviewDialog*>(contract.flow.dialog.data()); }));
                qobject_cast<PreviewDialog*>(contract.flow.dialog.data())->btn_continue->click();
                const std::int64_t id = *contract.task_id;
                ASSERT_TRUE(spin_until([&] {
                    return ctx->core->queue->get(id).status == tasks::TaskStatus::FAILED && !ctx->running.contains(id);
                }));
            },
            [&] { return shown(contract.status); } },
        // The box follows the task that reported last: the review.
        { "task box", [] {},
            [&] { return box.stage->text() + (box.btn->isHidden() ? QString() : " | " + box.btn->text()); } },
    };
    // The documents' tabs tell of it in a box; their tables keep «Ошибка».
    for (const Page& p : pages) {
        SCOPED_TRACE(p.name);
        p.fail();
        EXPECT_TRUE(asks_sign_in(p.says()) || p.says().contains(QStringLiteral("Ошибка"))) << p.says().toStdString();
    }

    // What each page says the moment the sign-in returns.
    QStringList after;
    bool done = false;
    // The texts are taken inside the success callback, before the event loop turns again. Read
    // after spin_until, a page that catches up late would pass too.
    ctx->sign_in(
        KEY,
        [&] {
            for (const Page& p : pages)
                after << p.says();
            done = true;
        },
        [&](std::exception_ptr) { done = true; });
    ASSERT_TRUE(spin_until([&] { return done; }));
    // A failed sign-in also sets done but leaves after empty, so this check is what catches it. It
    // also guards the indexing below.
    ASSERT_EQ(after.size(), static_cast<qsizetype>(std::size(pages)));
    for (std::size_t i = 0; i < std::size(pages); ++i) {
        SCOPED_TRACE(pages[i].name);
        EXPECT_FALSE(asks_sign_in(after[int(i)])) << after[int(i)].toStdString();
        EXPECT_FALSE(after[int(i)].contains(QStringLiteral("Ошибка")))
            << "the task is queued again: " << after[int(i)].toStdString();
        // The task box adds its button's caption to its text whenever the button is not hidden, so
        // a leftover sign-in button shows up here.
        EXPECT_FALSE(after[int(i)].contains(SIGN_IN_BUTTON)) << after[int(i)].toStdString();
    }
}

} // namespace
} // namespace verdolina::ui
