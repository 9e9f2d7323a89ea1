// The update notifier over a real context, the fake service's
// /app/version and an HTTPS download mirror, with a manual clock: the
// automatic and manual outcomes, the busy rule, the ready box, restart and
// the start of the installer at exit, which re-checks the file.
#include "platform/atomic_file.h"
#include "platform/crypto.h"
#include "platform/detached_process.h"
#include "support/env.h"
#include "support/fake_service.h"
#include "support/log_capture.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "support/test_mirror.h"
#include "support/update_signer.h"
#include "test_bridge_support.h"
#include "ui/app_context.h"
#include "ui/msg.h"
#include "ui/update_notice.h"
#include "ui_test_util.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::ui;
namespace vt = verdolina::testing;
namespace fs = std::filesystem;

namespace {

// One captured message. The kind is "info" or "warn" depending on which handler ran, so a test can
// tell an answer from an error.
struct Shown {
    QString kind, text, title;
};

// Members are built in declaration order whatever the initializer list says: dir exists before ctx
// opens its data folder inside it, and the servers and the signer exist before the constructor
// body points the notifier at them.
struct UpdateChecks : ::testing::Test {
    UpdateChecks()
        : app(vt::gui_app())
        , ctx(AppContext::open(config::AppPaths { dir / "data" }))
    {
        // Turns the automatic checks on for the tests that rely on the timers. One test sets it to
        // "0" before start(), and then nothing is scheduled.
        vt::set_env("VERDOLINA_UPDATE_CHECK", "1");
        ctx->set_api_url(QString::fromStdString(svc.base_url()));
        // The window stands for the running program: the exit callback below hides it when the
        // exit is accepted and leaves it up when refused. After a refusal restart_now() leaves
        // relaunch false.
        window.show();
        notifier = new UpdateNotifier(
            *ctx, &window,
            [this] {
                ++quits;
                if (exit_accepted)
                    window.hide();
            },
            clock.factory());
        // announce() signs with the matching private key, so its replies pass the signature check
        // only against this public key.
        notifier->public_key_b64 = signer.public_b64();
        // The mirror serves HTTPS under its own test authority, so the download has to be told to
        // trust it.
        notifier->download_options.ca_file = mirror.ca_file();
        // Stands in for running the installer: launch_pending() ends here, and the arguments are
        // all that is kept. No program is started.
        notifier->starter = [this](platform::ProgramFile& file, const std::vector<std::string>& args) {
            started.push_back(args);
            (void)file;
        };
        msg::prompts().info = [this](QWidget*, const QString& t, const QString& title) {
            shown.push_back({ "info", t, title });
        };
        msg::prompts().warn = [this](QWidget*, const QString& t, const QString& title) {
            shown.push_back({ "warn", t, title });
        };
    }
    ~UpdateChecks() override
    {
        // Deleted by hand while ctx, window and the lists its callbacks write to still exist, and
        // ahead of shutdown(), since the notifier works on the context.
        delete notifier;
        ctx->shutdown();
        // The environment belongs to the whole process, so the variable must not leak into the
        // tests that run after this one.
        vt::unset_env("VERDOLINA_UPDATE_CHECK");
    }

    // /app/version announces `version` with its installer on the mirror.
    void announce(const QString& version, const std::string& body, const QString& notes = {})
    {
        // For version "9.0" the path is /Setup-9.0.exe, and the downloaded file is expected under
        // the same name in updates().
        const std::string path = "/Setup-" + version.toStdString() + ".exe";
        mirror.put(path, body);
        const QString sha = QString::fromStdString(platform::sha256_hex(body));
        // The signature covers the version and the digest together, not the notes or the address.
        // A signature made for one version therefore fails for another even when the file is the
        // same.
        svc.script("/app/version",
            { vt::Reply::json(
                { { "version", version.toStdString() }, { "url", mirror.url(path) }, { "sha256", sha.toStdString() },
                    { "signature", signer.sign(version, sha).toStdString() }, { "notes", notes.toStdString() } }) });
    }
    // Runs the event loop until the check, with any download in it, has ended. Returns false after
    // 10 seconds, so callers assert it before looking at results.
    bool settled()
    {
        return vt::spin_until([&] { return !notifier->busy; }, 10000);
    }
    fs::path updates() const { return ctx->core->paths.updates_dir(); }

    QApplication* app;
    vt::TempDir dir;
    vt::FakeService svc { vt::FakeService::Scheme::Http };
    vt::TestMirror mirror { vt::TestMirror::Scheme::Https };
    vt::TestSigner signer;
    std::unique_ptr<AppContext> ctx;
    ManualClock clock;
    QWidget window;
    UpdateNotifier* notifier;
    msg::ScopedPrompts prompts;
    std::vector<Shown> shown;
    std::vector<std::vector<std::string>> started;
    int quits = 0;
    bool exit_accepted = true;
};

TEST_F(UpdateChecks, AutomaticChecksFollowTheTimersAndStaySilent)
{
    notifier->start();
    // One millisecond short of the delay must not send a request; the next millisecond must.
    clock.advance(UpdateNotifier::START_DELAY_MS - 1);
    EXPECT_EQ(svc.count("/app/version"), 0u);
    clock.advance(1);
    ASSERT_TRUE(settled());
    EXPECT_EQ(svc.count("/app/version"), 1u) << "the first check after 5 s";
    EXPECT_TRUE(shown.empty()) << "the service's own version is no news";

    vt::LogCapture log("ui", spdlog::level::info);
    // A newer version with a malformed digest and signature. The check fails, and an automatic
    // failure goes to the log without a prompt, naming just the kind of error.
    svc.script("/app/version",
        { vt::Reply::json({ { "version", "9.0" }, { "url", "http://x" }, { "sha256", "a" }, { "signature", "a" } }) });
    // The interval runs from start(), not from the first check: 5 s have passed already, so six
    // hours less 5 s brings the second check.
    clock.advance(UpdateNotifier::CHECK_INTERVAL_MS - UpdateNotifier::START_DELAY_MS);
    ASSERT_TRUE(settled());
    EXPECT_EQ(svc.count("/app/version"), 2u) << "then every six hours";
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(log.messages(), std::vector<std::string> { "update check/download failed: UpdateError" });

    // Watched from here, so the count below belongs to the good announcement alone.
    QSignalSpy available(notifier, &UpdateNotifier::available);
    announce("9.0", "installer");
    clock.advance(UpdateNotifier::CHECK_INTERVAL_MS);
    ASSERT_TRUE(settled());
    ASSERT_EQ(available.count(), 1);
    EXPECT_EQ(available[0][0].value<update::UpdateInfo>().version, "9.0");
    EXPECT_EQ(notifier->ready, updates() / "Setup-9.0.exe");
    EXPECT_FALSE(notifier->box) << "an automatic check shows no box";

    // The three requests so far are the service's own version, the broken reply and 9.0. With 9.0
    // ready, a further interval adds none.
    clock.advance(UpdateNotifier::CHECK_INTERVAL_MS);
    settled();
    EXPECT_EQ(svc.count("/app/version"), 3u) << "no automatic check while an installer is ready";
}

TEST_F(UpdateChecks, SwitchedOffNothingIsScheduledButTheButtonStillChecks)
{
    vt::set_env("VERDOLINA_UPDATE_CHECK", "0");
    notifier->start();
    // Two whole intervals pass, enough for the first check and a repeat if anything had been
    // scheduled.
    clock.advance(2 * UpdateNotifier::CHECK_INTERVAL_MS);
    vt::settle();
    EXPECT_EQ(svc.count("/app/version"), 0u);

    // The switch governs the timers alone. The unscripted service announces the running version,
    // so a manual check answers with an "info" prompt where an automatic one says nothing.
    notifier->check_now();
    ASSERT_TRUE(settled());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, "info");
    EXPECT_EQ(shown[0].title, "Обновление");
    EXPECT_EQ(shown[0].text, "У вас установлена последняя версия программы (0.6.1).");
}

TEST_F(UpdateChecks, AManualCheckDownloadsAndOffersTheRestart)
{
    QSignalSpy available(notifier, &UpdateNotifier::available);
    announce("9.0", "installer", "<b>Новое</b> в сроках");
    notifier->check_now();
    // Busy: a second press while the check and download run is ignored.
    notifier->check_now();
    ASSERT_TRUE(settled());
    EXPECT_EQ(svc.count("/app/version"), 1u);
    EXPECT_EQ(available.count(), 1);
    ASSERT_TRUE(notifier->box);
    // Kept to compare addresses later; it is not used again once check_now() has put another box
    // in its place.
    QMessageBox* box = notifier->box;
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(box->windowTitle(), "Обновление готово");
    // Plain text makes the <b> in the notes appear as typed, so unsigned notes cannot format the
    // box or put links in it.
    EXPECT_EQ(box->textFormat(), Qt::PlainText) << "the notes are not signed";
    EXPECT_EQ(box->text(),
        "Загружена новая версия 9.0. <b>Новое</b> в сроках Обновление установится автоматически при выходе из "
        "программы.\n\nПерезапустить программу сейчас?");
    EXPECT_TRUE(shown.empty());

    // Asked again while ready: the box again, no request.
    notifier->check_now();
    // Checked without waiting: with an installer ready, check_now() goes straight to the box.
    EXPECT_EQ(svc.count("/app/version"), 1u);
    EXPECT_NE(notifier->box, box);

    // "Перезапустить" ends the program with the relaunch switch.
    QPushButton* restart = nullptr;
    for (QAbstractButton* b : notifier->box->buttons())
        if (b->text() == "Перезапустить")
            restart = qobject_cast<QPushButton*>(b);
    ASSERT_TRUE(restart);
    // The click asks the program to exit. The fixture accepts and hides the window, so relaunch
    // stays set for launch_pending(), which is called separately at exit.
    restart->click();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(notifier->relaunch);
    EXPECT_TRUE(notifier->launch_pending());
    ASSERT_EQ(started.size(), 1u);
    // The relaunch switch comes last; an exit without a restart passes SILENT_ARGS alone.
    EXPECT_EQ(started[0].back(), "/RELAUNCH=1");
    EXPECT_FALSE(notifier->launch_pending()) << "a second call finds nothing";
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(UpdateChecks, AManualFailureIsShownAndTheReadyInstallerStays)
{
    announce("9.0", "installer");
    notifier->check(true);
    ASSERT_TRUE(settled());
    // A copy of the path, so that the old file can still be looked for after ready has moved on to
    // another version.
    const auto ready = notifier->ready;
    ASSERT_TRUE(ready);

    const std::string body = "a newer installer";
    mirror.put("/Setup-9.1.exe", body);
    // The digest is right for the 9.1 file, but the signature was made for "9.0" with that digest.
    // The mismatch in version alone must be enough to refuse it.
    svc.script("/app/version",
        { vt::Reply::json({ { "version", "9.1" }, { "url", mirror.url("/Setup-9.1.exe") },
            { "sha256", platform::sha256_hex(body) },
            { "signature", signer.sign("9.0", QString::fromStdString(platform::sha256_hex(body))).toStdString() } }) });
    // check(true) is called directly because check_now() would just reopen the box while 9.0 is
    // ready.
    notifier->check(true);
    ASSERT_TRUE(settled());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, "warn");
    EXPECT_EQ(shown[0].text,
        "Не удалось проверить или загрузить обновление: подпись обновления недействительна. Попробуйте позже.");
    // Path and version are kept as a pair: a failed check must not leave the 9.0 file described as
    // 9.1, or the reverse.
    EXPECT_EQ(notifier->ready, ready);
    EXPECT_EQ(notifier->info->version, "9.0");

    // A newer download replaces the earlier installer, whose file goes.
    announce("9.1", body);
    notifier->check(true);
    ASSERT_TRUE(settled());
    EXPECT_EQ(notifier->ready, updates() / "Setup-9.1.exe");
    EXPECT_FALSE(fs::exists(*ready));
    // The same version again downloads nothing.
    announce("9.1", body);
    notifier->check(true);
    ASSERT_TRUE(settled());
    // Counts downloads over all three 9.1 checks: the refused one, the accepted one and the
    // repeat. One in total means the other two cost no transfer.
    EXPECT_EQ(mirror.count("/Setup-9.1.exe"), 1u);
    EXPECT_TRUE(fs::exists(updates() / "Setup-9.1.exe"));
}

TEST_F(UpdateChecks, ARefusedExitKeepsTheInstallerForAnOrdinaryOne)
{
    // With nothing ready the exit callback is not even called, so a stray restart cannot close the
    // program.
    notifier->restart_now();
    EXPECT_EQ(quits, 0) << "nothing ready: no exit";
    EXPECT_FALSE(notifier->relaunch);

    announce("9.0", "installer");
    notifier->check();
    ASSERT_TRUE(settled());
    exit_accepted = false;
    // The callback runs once and the window stays visible, so the restart wish is dropped while
    // the installer remains ready.
    notifier->restart_now();
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(notifier->relaunch) << "the window stayed";
    EXPECT_TRUE(notifier->launch_pending());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], update::SILENT_ARGS) << "installed at exit, the program stays closed";
}

TEST_F(UpdateChecks, AtExitOnlyAnUnchangedInstallerStarts)
{
    vt::LogCapture log("ui", spdlog::level::info);
    announce("9.0", "installer");
    notifier->check();
    ASSERT_TRUE(settled());
    const fs::path exe = *notifier->ready;
    // The digest matched when the file was downloaded. Changing the content afterwards shows that
    // launch_pending() hashes the file again just before the start.
    platform::replace_file(exe, "swapped by another program");
    EXPECT_FALSE(notifier->launch_pending());
    EXPECT_TRUE(started.empty());
    EXPECT_FALSE(fs::exists(exe)) << "a changed installer is discarded";

    announce("9.1", "installer 9.1");
    notifier->check();
    ASSERT_TRUE(settled());
    fs::remove(*notifier->ready);
    EXPECT_FALSE(notifier->launch_pending());

    announce("9.2", "installer 9.2");
    notifier->check();
    ASSERT_TRUE(settled());
    // A start refused by the system arrives as an exception; launch_pending() has to turn it into
    // false and a log line, because the program is already on its way out.
    notifier->starter = [](platform::ProgramFile&, const std::vector<std::string>&) {
        throw std::system_error(std::make_error_code(std::errc::permission_denied));
    };
    const fs::path refused = *notifier->ready;
    EXPECT_FALSE(notifier->launch_pending());
    EXPECT_FALSE(fs::exists(refused));
    // Two lines for each of the three rounds, the find and then the reason for not starting. The
    // exception is logged under a general name without its message.
    EXPECT_EQ(log.messages(),
        (std::vector<std::string> { "update 9.0 found, downloading", "update installer does not match its digest",
            "update 9.1 found, downloading", "update installer is missing", "update 9.2 found, downloading",
            "update failed: OSError" }));
}

TEST(UpdateNotice, TheReadyText)
{
    // Empty notes must leave a single space between the two sentences.
    update::UpdateInfo info { "0.7.0", "https://x", QString(64, u'a'), "s", "" };
    EXPECT_EQ(UpdateNotifier::message(info),
        "Загружена новая версия 0.7.0. Обновление установится автоматически при выходе из программы.");
    // Notes go in between as written; no full stop is added. The restart question is not part of
    // message(), it appears in the box text.
    info.notes = "Исправления.";
    EXPECT_EQ(UpdateNotifier::message(info),
        "Загружена новая версия 0.7.0. Исправления. Обновление установится автоматически при выходе из программы.");
}

} // namespace
