// Signing in to the service from the window, over a real context and the
// fake service over HTTPS: the key tried on the I/O thread, the stored
// sign-in kept or replaced, sign-out, restart, the tasks that waited for a
// sign-in, the connection card with its address and the sign-in dialog,
// and the window's notice bar and «Войти…» offers.
#include "api/curl_transport.h"
#include "support/fake_service.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "test_bridge_support.h"
#include "ui/app_context.h"
#include "ui/dialogs/sign_in.h"
#include "ui/errors.h"
#include "ui/main_window.h"
#include "ui/msg.h"
#include "ui/notice_bar.h"
#include "ui/pages/connection_card.h"
#include "ui/sidebar.h"
#include "ui/sign_in_offer.h"
#include "ui/widgets.h"
#include "ui/window_services_from_context.h"
#include "ui_test_util.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>

using namespace verdolina;
namespace vt = verdolina::testing;
using util::Json;

namespace {

// A task whose one step asks the language model, as every runner that
// needs the service does.
class NeedsService : public tasks::StepRunner {
public:
    // Keeps a reference to the core's client, so the runner must not outlive the core; the tests
    // hand it over with adopt().
    explicit NeedsService(core::Core& core)
        : StepRunner(*core.db, core.on_progress, traits())
        , client(*core.client)
    {
        // The name has to match first_step and the stage label in traits(), since the step is
        // found by it.
        register_step("ask", &NeedsService::_step_ask);
    }
    // Static because the base class needs the result while this object is still being built.
    static tasks::RunnerTraits traits()
    {
        tasks::RunnerTraits t;
        t.kind = "needs_service";
        t.first_step = "ask";
        t.stage_labels = { { "ask", "Запрос" } };
        return t;
    }

private:
    QString _step_ask(std::int64_t id, const Json&)
    {
        api::LlmOptions options;
        options.stop = stop_token(id);
        // Nothing is caught here: a request refused for want of a sign-in leaves the step as an
        // exception, and the task ends as FAILED with the code unauthorized.
        client.messages("chat", Json::array({ { { "role", "user" }, { "content", "Вопрос" } } }), options);
        return tasks::DONE;
    }
    api::WorkerClient& client;
};

struct SignIn : ::testing::Test {
    SignIn()
        : app(vt::gui_app())
    {
        // The account key is the first refresh token the fake service accepts. Trying a key is
        // thus a refresh: kKey gives the pair access-1 and refresh-1, the next refresh gives
        // access-2, and the tests below read these numbers.
        svc.set_tokens("access-0", kKey.toStdString());
        open();
        // Answers questions without a window: each text is recorded in `questions` and the reply
        // is whatever `answer` holds at that moment, no by default.
        ui::msg::prompts().ask = [this](QWidget*, const QString& text, const QString&) {
            questions << text;
            return answer;
        };
    }
    ~SignIn() override
    {
        // The context is shut down while the other members still exist; the check covers a context
        // that was never opened or already dropped.
        if (ctx)
            ctx->shutdown();
    }
    void open()
    {
        // Run again by restart() over the same directory, so it sets the address already in use;
        // that must not cost the stored sign-in. The transport is given the fake service's own CA,
        // or its HTTPS certificate would be refused.
        ctx = ui::AppContext::open(config::AppPaths { dir / "data" },
            std::make_shared<api::CurlTransport>(api::CurlOptions { 15.0, 120.0, svc.ca_file() }));
        ctx->set_api_url(QString::fromStdString(svc.base_url()));
    }
    void restart()
    {
        // The old context is gone before the new one opens, so two of them do not share the data
        // directory and what the new one knows comes from disk.
        ctx->shutdown();
        ctx.reset();
        open();
    }
    // The outcome of one attempt: none for success, else the failure.
    std::exception_ptr sign_in(const QString& key)
    {
        // The key is tried on another thread and the outcome comes through the event loop, which
        // spin_until keeps running. A timeout returns null too, but the EXPECT has failed the test
        // by then.
        bool done = false;
        std::exception_ptr error;
        ctx->sign_in(
            key, [&] { done = true; },
            [&](std::exception_ptr e) {
                error = e;
                done = true;
            });
        EXPECT_TRUE(vt::spin_until([&] { return done; }));
        return error;
    }
    QString code_of(const std::exception_ptr& e)
    {
        // The pointer must hold a failure, since rethrowing a null one is undefined. A failure
        // that is not an ApiError becomes "?", which matches no code the tests expect.
        try {
            std::rethrow_exception(e);
        } catch (const api::ApiError& err) {
            return err.code();
        } catch (...) {
            return QStringLiteral("?");
        }
    }
    std::filesystem::path auth_file() const { return dir / "data" / "auth.bin"; }
    std::string read(const std::filesystem::path& p) const
    {
        // A file that cannot be opened reads as an empty string.
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    inline static const QString kKey = QStringLiteral("key-from-account-7f3a");
    vt::FakeService svc; // first: outlives the context's client
    QApplication* app;
    vt::TempDir dir;
    // Members are destroyed in reverse order, so the context goes before the directory it writes
    // to and the service it talks to.
    std::unique_ptr<ui::AppContext> ctx;
    ui::msg::ScopedPrompts prompts;
    QStringList questions;
    bool answer = false;
};

} // namespace

TEST_F(SignIn, AGoodKeySignsInForThisRunAndTheNext)
{
    EXPECT_FALSE(ctx->signed_in());
    QSignalSpy changed(ctx.get(), &ui::AppContext::auth_changed);
    EXPECT_EQ(sign_in(kKey), nullptr);
    EXPECT_TRUE(ctx->signed_in());
    ASSERT_EQ(changed.size(), 1);
    EXPECT_TRUE(changed[0][0].toBool());
    EXPECT_TRUE(std::filesystem::exists(auth_file()));

    ctx->core->client->messages("chat", Json::array({ { { "role", "user" }, { "content", "Вопрос" } } }));
    ASSERT_EQ(svc.count("/llm/messages"), 1u);
    EXPECT_EQ(svc.requests("/llm/messages")[0].bearer(), "access-1");

    restart();
    EXPECT_TRUE(ctx->signed_in());
    EXPECT_EQ(ctx->api_url(), QString::fromStdString(svc.base_url()));
    ctx->core->client->messages("chat", Json::array({ { { "role", "user" }, { "content", "Вопрос" } } }));
    // The earlier pair has been traded on: refresh-1 went out and access-2 came back, so the new
    // run worked from the stored pair and not from the account key.
    EXPECT_EQ(svc.requests("/auth/refresh").back().json()["refresh_token"], "refresh-1");
    EXPECT_EQ(svc.requests("/llm/messages").back().bearer(), "access-2");
}

TEST_F(SignIn, AWrongKeyLeavesTheEarlierSignInAndNoKeyReachesTheLog)
{
    ASSERT_EQ(sign_in(kKey), nullptr);
    // The file is compared as well as the tokens in memory, so a rewrite with other content would
    // show.
    const std::string stored = read(auth_file());
    const QString wrong = QStringLiteral("wrong-key-52c1");
    EXPECT_EQ(code_of(sign_in(wrong)), "unauthorized");
    EXPECT_TRUE(ctx->signed_in());
    EXPECT_EQ(ctx->core->tokens->info(), (api::AuthInfo { QStringLiteral("access-1"), QStringLiteral("refresh-1") }));
    EXPECT_EQ(read(auth_file()), stored);

    const std::string log = read(dir / "data" / "logs" / "app.log");
    // Checked first to show that the refused attempt was logged at all; the search for secrets
    // would also pass on an empty log.
    EXPECT_NE(log.find("path=/auth/refresh status=401 code=unauthorized"), std::string::npos) << log;
    for (const char* secret : { "key-from-account-7f3a", "wrong-key-52c1", "refresh-1", "access-1" })
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_F(SignIn, SignOutRemovesTheTokenFile)
{
    ASSERT_EQ(sign_in(kKey), nullptr);
    QSignalSpy changed(ctx.get(), &ui::AppContext::auth_changed);
    ctx->sign_out();
    EXPECT_FALSE(ctx->signed_in());
    EXPECT_FALSE(ctx->core->tokens->access_token());
    EXPECT_FALSE(std::filesystem::exists(auth_file()));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_FALSE(changed[0][0].toBool());
    restart();
    EXPECT_FALSE(ctx->signed_in());
}

TEST_F(SignIn, ATaskThatStoppedForWantOfASignInRunsAfterIt)
{
    ctx->core->adopt(std::make_unique<NeedsService>(*ctx->core));
    const auto id = ctx->core->queue->enqueue("needs_service", Json::object());
    QSignalSpy settled(ctx.get(), &ui::AppContext::task_settled);
    ctx->run_task(id);
    ASSERT_TRUE(vt::spin_until([&] { return settled.size() == 1; }));
    EXPECT_EQ(ctx->core->queue->get(id).status, tasks::TaskStatus::FAILED);
    EXPECT_EQ(ctx->core->queue->get(id).error, "unauthorized");
    EXPECT_EQ(svc.count("/llm/messages"), 0u);

    ASSERT_EQ(sign_in(kKey), nullptr);
    // No run_task here: the sign-in itself has to start the task that failed with unauthorized.
    ASSERT_TRUE(vt::spin_until([&] { return ctx->core->queue->get(id).status == tasks::TaskStatus::DONE; }));
    EXPECT_EQ(svc.requests("/llm/messages").at(0).bearer(), "access-1");
}

// «Отмена» pressed once the new pair is stored cannot undo it: the dialog
// ends as a sign-in, and the tasks that waited for one run.
TEST_F(SignIn, ACancelAfterThePairIsStoredEndsAsASignIn)
{
    ctx->core->adopt(std::make_unique<NeedsService>(*ctx->core));
    const auto id = ctx->core->queue->enqueue("needs_service", Json::object());
    QSignalSpy settled(ctx.get(), &ui::AppContext::task_settled);
    ctx->run_task(id);
    ASSERT_TRUE(vt::spin_until([&] { return settled.size() == 1; }));
    ASSERT_EQ(ctx->core->queue->get(id).error, "unauthorized");

    // The pointer turns null when the dialog is deleted, which the test uses as the sign that it
    // has closed.
    QPointer<ui::SignInDialog> dlg = ui::open_sign_in(*ctx, nullptr);
    QSignalSpy accepted(dlg.data(), &ui::SignInDialog::signed_in);
    dlg->key->setText(kKey);
    dlg->btn_sign_in->click();
    // Wait, without delivering the outcome, until the pair is on disk.
    for (int i = 0; i < 1000 && !std::filesystem::exists(auth_file()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The loop sleeps without running the event loop, so the outcome stays undelivered while the
    // pair is written. It gives up after 1000 waits of 5 ms, about five seconds.
    ASSERT_TRUE(std::filesystem::exists(auth_file()));
    dlg->btn_cancel->click();
    ASSERT_TRUE(dlg && dlg->isVisible()) << "a cancel that came too late closed the dialog as cancelled";
    ASSERT_TRUE(vt::spin_until([&] { return !dlg; }));
    EXPECT_EQ(accepted.size(), 1);
    EXPECT_TRUE(ctx->signed_in());
    EXPECT_TRUE(vt::spin_until([&] { return ctx->core->queue->get(id).status == tasks::TaskStatus::DONE; }));
}

TEST_F(SignIn, TheCardAndTheDialogSignInAndOutAndTheAddressAsksFirst)
{
    ui::ConnectionCard card(*ctx);
    EXPECT_EQ(card.address->text(), QString::fromStdString(svc.base_url()));
    EXPECT_EQ(card.state->text(), "Вход не выполнен");
    EXPECT_FALSE(card.btn_sign_out->isEnabled());

    card.btn_sign_in->click();
    QPointer<ui::SignInDialog> dlg = ui::open_sign_in(*ctx, nullptr); // the open one, raised
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), "Вход в сервис");
    EXPECT_EQ(dlg->key->echoMode(), QLineEdit::Password);
    dlg->btn_show->click();
    EXPECT_EQ(dlg->key->echoMode(), QLineEdit::Normal);

    // Refused before any request.
    dlg->key->setText(QStringLiteral("abc\ndef"));
    // A line break inside the key is refused locally; the one at the end of the accepted key
    // further down is trimmed along with the blanks.
    dlg->btn_sign_in->click();
    EXPECT_FALSE(dlg->busy());
    EXPECT_TRUE(dlg->status->text().contains("недопустимые символы"));
    EXPECT_EQ(svc.count("/auth/refresh"), 0u);

    // Refused by the service: the window stays and asks again.
    dlg->key->setText(QStringLiteral("wrong-key"));
    dlg->btn_sign_in->click();
    EXPECT_TRUE(dlg->busy());
    EXPECT_FALSE(dlg->btn_sign_in->isEnabled());
    EXPECT_EQ(dlg->key->echoMode(), QLineEdit::Password) << "shown once";
    ASSERT_TRUE(vt::spin_until([&] { return !dlg->busy(); }));
    EXPECT_EQ(dlg->status->text(), ui::KEY_REFUSED_TEXT);
    EXPECT_TRUE(dlg->key->text().isEmpty());
    EXPECT_FALSE(ctx->signed_in());

    // Accepted: the window closes and the card follows.
    dlg->key->setText(QStringLiteral("  ") + kKey + QStringLiteral("\n"));
    dlg->btn_sign_in->click();
    ASSERT_TRUE(vt::spin_until([&] { return !dlg; }));
    EXPECT_TRUE(ctx->signed_in());
    EXPECT_TRUE(card.state->text().startsWith("Вход выполнен (ключ обновлён ")) << card.state->text().toStdString();
    EXPECT_TRUE(card.btn_sign_out->isEnabled());

    // Cancelled while the key is tried: nothing is stored.
    svc.set_latency("/auth/refresh", 300);
    dlg = ui::open_sign_in(*ctx, nullptr);
    // refresh-1 is the current token, so this attempt would succeed and replace the pair if the
    // cancel did not stop it.
    dlg->key->setText(QStringLiteral("refresh-1"));
    dlg->btn_sign_in->click();
    ASSERT_TRUE(dlg->busy());
    dlg->btn_cancel->click();
    ASSERT_TRUE(vt::spin_until([&] { return !dlg; }));
    // The predicate is false throughout, so this just runs the event loop for 350, longer than the
    // delay of 300, and gives a late answer time to arrive.
    vt::spin_until([] { return false; }, 350);
    EXPECT_EQ(ctx->core->tokens->refresh_token(), "refresh-1");
    svc.set_latency("/auth/refresh", 0);

    // Sign-out asks once.
    answer = false;
    card.btn_sign_out->click();
    EXPECT_TRUE(ctx->signed_in());
    answer = true;
    card.btn_sign_out->click();
    EXPECT_EQ(questions, QStringList({ ui::SIGN_OUT_QUESTION, ui::SIGN_OUT_QUESTION }));
    EXPECT_FALSE(ctx->signed_in());
    EXPECT_FALSE(std::filesystem::exists(auth_file()));
    EXPECT_EQ(card.state->text(), "Вход не выполнен: выполнен выход из сервиса");
    EXPECT_EQ(card.status->text(), "Выход из сервиса выполнен.");
    // The card itself is not shown in this test, so isVisible would be false for its parts;
    // isVisibleTo asks whether the line would show along with the card.
    EXPECT_TRUE(card.status->isVisibleTo(&card));

    // A refused address changes nothing; another address while signed in
    // asks, and signs out when the user agrees.
    ASSERT_EQ(sign_in(QString::fromStdString(svc.refresh_token())), nullptr);
    EXPECT_FALSE(card.status->isVisibleTo(&card)) << "the sign-out's message goes with the sign-in";
    EXPECT_TRUE(card.state->text().startsWith("Вход выполнен (ключ обновлён ")) << card.state->text().toStdString();
    questions.clear();
    const QString here = ctx->api_url();
    // The scheme is checked before the user is asked, so a refused address raises no question and
    // leaves the one in use alone.
    card.address->setText(QStringLiteral("http://example.com/v1"));
    card.btn_save_address->click();
    EXPECT_EQ(card.status->text(), "Адрес сервера должен начинаться с https://.");
    EXPECT_EQ(ctx->api_url(), here);
    EXPECT_TRUE(questions.isEmpty());
    // Mending the field takes the error away.
    card.address->setText(here);
    // setText does not emit textEdited, which Qt keeps for the user's typing, so the signal is
    // sent by hand.
    emit card.address->textEdited(here);
    EXPECT_FALSE(card.status->isVisibleTo(&card));

    answer = false;
    card.address->setText(QStringLiteral("https://other.example/v1/"));
    card.btn_save_address->click();
    EXPECT_EQ(questions, QStringList({ ui::CHANGE_ADDRESS_QUESTION }));
    EXPECT_EQ(ctx->api_url(), here);
    // After a no the field goes back to the address in use, which is why it is filled in again for
    // the second try.
    EXPECT_EQ(card.address->text(), here);
    EXPECT_TRUE(ctx->signed_in());

    answer = true;
    card.address->setText(QStringLiteral("https://other.example/v1/"));
    card.btn_save_address->click();
    // The slash typed at the end is dropped before the address is stored and passed to the client.
    EXPECT_EQ(ctx->api_url(), "https://other.example/v1");
    EXPECT_EQ(ctx->core->client->base_url(), "https://other.example/v1");
    EXPECT_FALSE(ctx->signed_in());
    EXPECT_FALSE(std::filesystem::exists(auth_file()));
    EXPECT_EQ(card.state->text(), "Вход не выполнен: адрес сервиса изменён, нужен новый вход");
    EXPECT_EQ(card.status->text(), "Адрес сервиса сохранён.");
    EXPECT_TRUE(card.status->isVisibleTo(&card));
    emit card.address->textEdited(QStringLiteral("https://other.example/v2"));
    EXPECT_FALSE(card.status->isVisibleTo(&card)) << "the next edit is the next action";
    EXPECT_EQ(ctx->db().get_setting(QStringLiteral("app"))["api_base_url"], "https://other.example/v1")
        << "the address is stored";
}

TEST_F(SignIn, TheCardSaysTheServiceRefusedTheStoredKey)
{
    ctx->core->adopt(std::make_unique<NeedsService>(*ctx->core));
    ASSERT_EQ(sign_in(kKey), nullptr);
    ui::ConnectionCard card(*ctx);
    // A message from an earlier action, put there to be cleared by the sign-out that follows.
    card.status->show_text(QStringLiteral("Адрес сервиса сохранён."));
    // The key is revoked in the personal account: the stored tokens no
    // longer open the service, and the next request signs out.
    svc.set_tokens("access-new", "refresh-new");
    // access-1 and refresh-1 are both out of date now, so the client cannot get through by a
    // refresh either, and the sign-in is dropped with the cause KeyRefused.
    const auto id = ctx->core->queue->enqueue("needs_service", Json::object());
    QSignalSpy settled(ctx.get(), &ui::AppContext::task_settled);
    ctx->run_task(id);
    ASSERT_TRUE(vt::spin_until([&] { return settled.size() == 1; }));
    EXPECT_FALSE(ctx->signed_in());
    EXPECT_EQ(ctx->last_auth_change(), ui::AuthChange::KeyRefused);
    EXPECT_EQ(card.state->text(), "Вход не выполнен: сервис отклонил сохранённый ключ доступа, войдите снова");
    EXPECT_FALSE(card.status->isVisibleTo(&card)) << "an earlier action's message is gone";
    EXPECT_FALSE(card.btn_sign_out->isEnabled());
}

TEST_F(SignIn, TheWindowOffersTheSignInUntilOneIsStored)
{
    auto window = ui::make_main_window(*ctx);
    // Part of the window's first layout, before it is shown and started.
    EXPECT_FALSE(window->sign_in_bar->isHidden());
    window->start();
    EXPECT_FALSE(window->sign_in_bar->isHidden());
    EXPECT_EQ(window->sign_in_bar->label->text(), ui::SIGN_IN_NOTICE);
    EXPECT_EQ(window->sign_in_bar->btn->text(), "Войти…");

    // A box that shows the sign-in text offers «Войти…».
    ui::msg::prompts().run_modal = [](QDialog* d) {
        // A dialog that is not a message box gets 0, as if dismissed; a box has its sign-in button
        // pressed, found by its text.
        auto* box = qobject_cast<QMessageBox*>(d);
        if (!box)
            return 0;
        for (QAbstractButton* b : box->buttons())
            if (b->text() == ui::SIGN_IN_BUTTON)
                b->click();
        return 1;
    };
    ui::msg::error(window.get(), ui::error_text(QStringLiteral("unauthorized")));
    QPointer<ui::SignInDialog> dlg = ui::open_sign_in(*ctx, nullptr);
    ASSERT_TRUE(dlg);
    // open_sign_in returns the dialog already open. Its parent is the window although null was
    // passed just above, which shows that the button in the box opened it.
    EXPECT_EQ(dlg->parentWidget(), window.get());
    dlg->reject();
    ASSERT_TRUE(vt::spin_until([&] { return !dlg; }));

    // So do a banner and the task box line of a task that stopped for it.
    ui::Banner banner;
    banner.show_text(ui::error_text(QStringLiteral("unauthorized")), "danger");
    EXPECT_EQ(banner.textFormat(), Qt::RichText);
    EXPECT_TRUE(banner.text().contains("Войти…"));
    const auto id = ctx->core->queue->enqueue("folder_analysis", Json::object());
    // The queue row is set to failed and the signal sent by hand, so the task box is tested
    // without running a folder analysis.
    ctx->core->queue->update(
        id, tasks::TaskFields().status(tasks::TaskStatus::FAILED).error(QStringLiteral("unauthorized")));
    emit ctx->task_settled(ctx->core->queue->get(id));
    EXPECT_EQ(window->task_widget->stage->text(), ui::sign_in_text());
    EXPECT_EQ(window->task_widget->btn->text(), "Войти…");
    window->task_widget->btn->click();
    dlg = ui::open_sign_in(*ctx, nullptr);
    ASSERT_TRUE(dlg);
    dlg->reject();

    ASSERT_EQ(sign_in(kKey), nullptr);
    EXPECT_TRUE(window->sign_in_bar->isHidden());
    window.reset();
    // With the window gone there is nothing left to take up the offer, so the same text falls back
    // to plain.
    EXPECT_FALSE(ui::sign_in_offered());
    banner.show_text(ui::error_text(QStringLiteral("unauthorized")), "danger");
    EXPECT_EQ(banner.textFormat(), Qt::PlainText);
}
