// The backup card, the password dialog and the take-over of restored data,
// offscreen over a real application context; dialogs are answered through
// the prompt table.
#include "backup/create.h"
#include "backup/settings.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "ui/app_context.h"
#include "ui/backup_ui.h"
#include "ui/msg.h"
#include "ui_test_util.h"
#include "util/path.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::ui;
namespace vt = verdolina::testing;

namespace {

// Drives the password dialog and the backup card without a user: handlers in the prompt table
// answer file dialogs, questions and modal dialogs from plain variables, and the tests read back
// widget texts, stored settings and table rows. The password tests stand alone, while the card
// tests share a fixture with a real database in a temporary folder. Creating and restoring run in
// the background, so a test starts one, lets the event loop turn until the card reports, then
// checks. Order matters within a test, since a restore needs the copy made earlier and a leftover
// message can end a wait too soon.
TEST(PasswordDialog, Validation)
{
    vt::gui_app();
    struct Case {
        bool create;
        const char* password;
        const char* repeat;
        const char* error; // empty: accepted
    };
    // Seven characters fail and eight pass; eight blanks pass too, so nothing is trimmed before
    // the length check. The repeat and the minimum length matter only when creating: with create
    // false a single "x" with an empty repeat is accepted, and only an empty password is refused.
    const Case cases[] = {
        { true, "", "", "Пароль должен быть не короче 8 символов." },
        { true, "1234567", "1234567", "Пароль должен быть не короче 8 символов." },
        { true, "12345678", "12345679", "Пароли не совпадают." },
        { true, "        ", "        ", "" },
        { true, "пароль-ё", "пароль-ё", "" },
        { false, "", "", "Введите пароль." },
        { false, "x", "", "" },
    };
    for (const auto& c : cases) {
        PasswordDialog dlg(c.create);
        dlg.password->setText(QString::fromUtf8(c.password));
        dlg.repeat->setText(QString::fromUtf8(c.repeat));
        dlg.accept();
        const bool accepted = dlg.result() == QDialog::Accepted;
        // An empty error string starts with the terminating zero, so !*c.error is true exactly for
        // the rows that expect acceptance.
        EXPECT_EQ(accepted, !*c.error) << c.password;
        if (*c.error) {
            // The dialog is never shown here, so isVisible would be false for its children in any
            // case; isHidden tells whether the label itself was hidden.
            EXPECT_FALSE(dlg.error->isHidden());
            EXPECT_EQ(dlg.error->text(), QString::fromUtf8(c.error));
            EXPECT_EQ(dlg.password->text(), QString::fromUtf8(c.password)); // kept as typed
        }
    }
}

TEST(PasswordDialog, AskPasswordModes)
{
    vt::gui_app();
    msg::ScopedPrompts prompts;
    bool cancel = false;
    // Stands in for the modal loop. The cast holds because ask_password is the only thing in this
    // test that opens a dialog. Returning 0, the value of QDialog::Rejected, plays the user's
    // cancel.
    msg::prompts().run_modal = [&](QDialog* d) {
        auto* dlg = static_cast<PasswordDialog*>(d);
        if (cancel)
            return 0;
        EXPECT_EQ(dlg->repeat->isHidden(), !dlg->create);
        EXPECT_EQ(dlg->include->isHidden(), !dlg->create);
        EXPECT_EQ(dlg->btn_ok->text(), dlg->create ? "&Создать копию" : "&Далее");
        // The blanks at both ends must come back unchanged: a password trimmed on the way would no
        // longer match the one the user typed.
        dlg->password->setText(QStringLiteral(" пароль 1 "));
        dlg->repeat->setText(QStringLiteral(" пароль 1 "));
        dlg->accept();
        return dlg->result();
    };
    // The handler never touches the include box, so the second half of the pair is the value
    // passed in. In the next call it survives as true although the box is hidden in that mode.
    EXPECT_EQ(ask_password(nullptr, true, false), std::make_pair(QStringLiteral(" пароль 1 "), false));
    EXPECT_EQ(ask_password(nullptr, false, true), std::make_pair(QStringLiteral(" пароль 1 "), true));
    cancel = true;
    EXPECT_EQ(ask_password(nullptr, true), std::nullopt);
}

// Fixture with scripted answers. Each prompt handler records what it was asked and returns a
// member the test sets beforehand; an empty path or password means the user cancelled that dialog.
struct Card : ::testing::Test {
    Card()
        : app(vt::gui_app())
        , ctx(AppContext::open(config::AppPaths { dir / "data" }))
    {
        msg::prompts().ask = [this](QWidget*, const QString& text, const QString&) {
            questions << text;
            return answer;
        };
        msg::prompts().warn = [this](QWidget*, const QString& text, const QString&) { warnings << text; };
        msg::prompts().save_file = [this](QWidget*, const QString&, const QString& start, const QString& filter) {
            proposed = start;
            EXPECT_EQ(filter, FILTER);
            return save_path;
        };
        msg::prompts().open_file
            = [this](QWidget*, const QString&, const QString&, const QString&) { return open_path; };
        // The same handler serves both modes of the dialog: the repeat is filled even when a
        // restore ignores it, and an empty password rejects without touching any field.
        msg::prompts().run_modal = [this](QDialog* d) {
            auto* dlg = static_cast<PasswordDialog*>(d);
            if (password.isEmpty())
                return 0;
            dlg->password->setText(password);
            dlg->repeat->setText(password);
            dlg->include->setChecked(include);
            dlg->accept();
            return dlg->result();
        };
    }
    // The context is shut down while the prompt handlers and the temporary folder still exist,
    // because the members are destroyed only after this body.
    ~Card() override { ctx->shutdown(); }
    storage::Database& db() { return ctx->db(); }
    // Both conditions are needed: the card may be idle without having reported anything yet. A
    // message left over from an earlier run satisfies the second one, so hide it first where that
    // matters. A refused restore question leaves the status hidden, and this wait would then run
    // its full 60 seconds.
    bool wait_idle(BackupCard& card)
    {
        return QTest::qWaitFor([&] { return !card.busy && !card.status->isHidden(); }, 60000);
    }

    // The declaration order is the construction order: the application comes before any Qt object,
    // and the folder before the context that keeps its data there. Destruction runs backwards, so
    // the folder goes after the context.
    QApplication* app;
    vt::TempDir dir;
    std::unique_ptr<AppContext> ctx;
    msg::ScopedPrompts prompts;
    QStringList questions, warnings;
    bool answer = true;
    QString proposed, save_path, open_path, password;
    bool include = false;
};

TEST_F(Card, LoadShowsTheLastBackupAndTheReminder)
{
    db().run("INSERT INTO cases(title) VALUES('Дело')");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // No copy exists yet, so the reminder counts from "since": 40 days have passed against the
    // default interval of 30, and it is due.
    db().set_setting("backup", util::Json { { "since", backup::utc_stamp(now.addDays(-40)).toStdString() } });
    BackupCard card(*ctx);
    EXPECT_EQ(card.last->text(), "ещё не создавалась");
    EXPECT_EQ(card.remind_days->value(), 30);
    EXPECT_TRUE(card.reminder->text().startsWith("Резервная копия ещё не создавалась. Рекомендуем"));
    EXPECT_FALSE(db().get_setting("backup").contains("remind_days")); // loading stores nothing

    // The extra minute keeps the age clearly above 45 whole days, so the count in the text does
    // not hinge on a fraction of a second.
    const QDateTime last = now.addDays(-45).addSecs(-60);
    db().set_setting("backup", util::Json { { "last_at", backup::utc_stamp(last).toStdString() } });
    card.load();
    EXPECT_EQ(card.last->text(), fmt_dt(backup::utc_stamp(last)));
    EXPECT_EQ(card.reminder->text(),
        "Последней копии 45 дн. Рекомендуем регулярно создавать копию и хранить её отдельно от компьютера "
        "(флешка, облако).");

    // The spy starts after the direct writes to the database, so the single signal it counts comes
    // from the spin box.
    QSignalSpy changed(ctx.get(), &AppContext::data_changed);
    card.remind_days->setValue(0);
    EXPECT_EQ(card.remind_days->text(), "не напоминать");
    EXPECT_EQ(backup::backup_settings(db())["remind_days"], 0);
    EXPECT_TRUE(card.reminder->isHidden());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toString(), "backup");
}

TEST_F(Card, ProgressAndStartFolder)
{
    BackupCard card(*ctx);
    // The value is remembered rather than taken as 0, since a progress bar that was never set need
    // not stand at zero.
    const int before = card.bar->value();
    card.on_progress(0.5, "x");
    EXPECT_EQ(card.bar->value(), before); // idle: dropped
    EXPECT_TRUE(card.stage->text().isEmpty());
    card.set_busy(true, "Подготовка");
    EXPECT_FALSE(card.btn_create->isEnabled());
    // The fraction is scaled to 0..1000 and clamped at both ends. The last row shows that it is
    // cut and not rounded: 0.4567 gives 456.7 and the bar shows 456.
    const std::pair<double, int> cases[] = { { 1.7, 1000 }, { -0.2, 0 }, { 0.4567, 456 } };
    for (const auto& [f, v] : cases) {
        card.on_progress(f, "Файлы: a");
        EXPECT_EQ(card.bar->value(), v) << f;
    }
    EXPECT_EQ(card.stage->text(), "Файлы: a");
    card.create_backup(); // busy: nothing opens
    EXPECT_TRUE(proposed.isEmpty());
    card.set_busy(false);

    // A remembered folder that no longer exists is passed over in favour of Documents in the home
    // directory; an existing one is used as it is.
    ctx->save_ui_settings(util::Json { { "backup_dir", util::path_to_utf8(dir / u8"нет такой") } });
    EXPECT_EQ(card.start_dir(), QDir(QDir::homePath()).filePath("Documents"));
    ctx->save_ui_settings(util::Json { { "backup_dir", util::path_to_utf8(dir.path()) } });
    EXPECT_EQ(card.start_dir(), util::path_to_qstring(dir.path()));
}

TEST_F(Card, CreateThenRestore)
{
    db().run("INSERT INTO cases(id, title) VALUES(1, 'Дело до копии')");
    BackupCard card(*ctx);
    card.show();
    // A cancelled file dialog changes nothing.
    card.create_backup();
    // The save dialog did open with a proposed name, but a cancel must not remember its folder as
    // the last one used.
    EXPECT_TRUE(proposed.endsWith(backup::default_name()));
    EXPECT_FALSE(card.busy);
    EXPECT_FALSE(ctx->ui_settings().contains("backup_dir"));

    // The folder does not exist yet and the name has no extension: creating a copy has to make the
    // folder and add ".dsbak", as the message checked below shows.
    save_path = util::path_to_qstring(dir / u8"копии" / u8"моя");
    password = QStringLiteral("пароль-123");
    QSignalSpy changed(ctx.get(), &AppContext::data_changed);
    card.create_backup();
    // The call returns while the copy is still being written. The chosen folder is already
    // remembered at this point, before the outcome is known.
    EXPECT_TRUE(card.busy);
    EXPECT_EQ(QDir::fromNativeSeparators(util::get_string(ctx->ui_settings(), "backup_dir")),
        QDir::fromNativeSeparators(util::path_to_qstring(dir / u8"копии")));
    ASSERT_TRUE(wait_idle(card));
    EXPECT_EQ(card.status->property("kind").toString(), "info") << card.status->text().toStdString();
    EXPECT_EQ(card.status->text(),
        "Копия создана: " + util::path_to_qstring(dir / u8"копии" / u8"моя.dsbak")
            + "\nДел: 1, документов: 0. Храните копию и пароль отдельно от компьютера.");
    EXPECT_NE(card.last->text(), "ещё не создавалась");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(backup::backup_settings(db())["include_results"], false);

    // Data entered after the backup is replaced by the restore.
    db().run("INSERT INTO cases(id, title) VALUES(2, 'Дело после копии')");
    open_path = util::path_to_qstring(dir / u8"копии" / u8"моя.dsbak");

    // A wrong password: told on the card, nothing asked, nothing changed.
    password = QStringLiteral("не тот");
    card.restore_backup();
    ASSERT_TRUE(wait_idle(card));
    EXPECT_EQ(card.status->text(), "Неверный пароль резервной копии.");
    EXPECT_EQ(card.status->property("kind").toString(), "danger");
    EXPECT_TRUE(questions.isEmpty());

    // "Нет" leaves everything as it was.
    password = QStringLiteral("пароль-123");
    answer = false;
    card.restore_backup();
    // Waits for the question and not for a message, because after "Нет" the card goes idle with
    // its status hidden.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !questions.isEmpty(); }, 60000));
    EXPECT_FALSE(card.busy);
    EXPECT_TRUE(card.status->isHidden());
    EXPECT_TRUE(questions[0].startsWith("Копия от "));
    EXPECT_TRUE(questions[0].contains(": дел — 1, документов — 0.\n\nВСЕ текущие данные"));
    EXPECT_FALSE(questions[0].contains("файлов результатов"));
    EXPECT_FALSE(questions[0].contains("Копия создана версией"));
    EXPECT_TRUE(questions[0].endsWith("\n\nВосстановить?"));
    EXPECT_EQ(db().query("SELECT * FROM cases").size(), 2u);

    // Background work refuses before the file is chosen.
    ctx->busy_probes.push_back([] { return true; });
    // No waiting is needed here: the probes are asked within the call itself, so the warning is
    // there when it returns.
    card.restore_backup();
    EXPECT_EQ(warnings, QStringList { BACKGROUND_BUSY_TEXT });
    ctx->busy_probes.clear();

    // Work that starts while the question is open stops the flow after "Да".
    questions.clear();
    warnings.clear();
    const auto ask = msg::prompts().ask;
    msg::prompts().ask = [&](QWidget*, const QString& text, const QString&) {
        questions << text;
        // The probe appears only while the question is being answered, so the check at the start
        // passes and only a second check after the answer can stop the restore. Both cases must
        // still be there afterwards.
        ctx->busy_probes.push_back([] { return true; });
        return true;
    };
    card.restore_backup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !questions.isEmpty(); }, 60000));
    EXPECT_EQ(warnings, QStringList { BACKGROUND_BUSY_TEXT });
    EXPECT_FALSE(card.busy);
    EXPECT_EQ(db().query("SELECT * FROM cases").size(), 2u);
    // A probe left behind would refuse the real restore that follows.
    ctx->busy_probes.clear();
    msg::prompts().ask = ask;

    answer = true;
    questions.clear();
    changed.clear();
    QStringList order;
    // Each notice is tagged if the message is already showing when it arrives. The expected list
    // has no tags, which proves that the other pages are told to reload before the user reads of
    // success. The card as context ends the connection along with it.
    QObject::connect(ctx.get(), &AppContext::data_changed, &card,
        [&](const QString& kind) { order << kind + (card.status->isHidden() ? "" : " after the message"); });
    card.restore_backup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card.busy && !card.status->isHidden(); }, 60000));
    EXPECT_EQ(card.status->property("kind").toString(), "info") << card.status->text().toStdString();
    const QStringList lines = card.status->text().split('\n');
    ASSERT_EQ(lines.size(), 2) << card.status->text().toStdString();
    EXPECT_TRUE(lines[0].startsWith("Данные восстановлены из копии от "));
    EXPECT_TRUE(lines[0].endsWith(": дел — 1, документов — 0."));
    // The replaced data is not lost: the second line of the message names the place under the data
    // folder where it was put.
    EXPECT_TRUE(lines[1].startsWith("Прежние данные сохранены: " + util::path_to_qstring(dir / "data" / "backups")));
    EXPECT_EQ(order, (QStringList { "cases", "parties", "profile", "history", "deadlines", "backup", "restored" }));
    EXPECT_EQ(db().query("SELECT * FROM cases").size(), 1u);
    EXPECT_TRUE(ctx->retry_timer()->isActive());
}

TEST_F(Card, ServiceCasesAreCountedApartFromTheListedOnes)
{
    // Three cases in the list and the hidden case of a contract review.
    for (const char* t : { "Первое", "Второе", "Третье" })
        db().run("INSERT INTO cases(title) VALUES(?)", { QString::fromUtf8(t) });
    // A case with in_list 0 does not show in the list but is still part of the copy, so the total
    // is 3 + 1 = 4 with 1 named apart.
    db().run("INSERT INTO cases(title, in_list) VALUES('Проверка договора', 0)");
    BackupCard card(*ctx);
    save_path = util::path_to_qstring(dir / u8"копия");
    password = QStringLiteral("пароль-123");
    card.create_backup();
    ASSERT_TRUE(wait_idle(card));
    EXPECT_TRUE(card.status->text().contains("\nДел: 4 (из них служебных: 1), документов: 0."))
        << card.status->text().toStdString();

    // Without this the wait below could end at once on the message about the created copy.
    card.status->hide();
    open_path = util::path_to_qstring(dir / u8"копия.dsbak");
    card.restore_backup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card.busy && !card.status->isHidden(); }, 60000));
    EXPECT_TRUE(card.status->text().split('\n').value(0).endsWith(": дел — 4 (из них служебных: 1), документов — 0."))
        << card.status->text().toStdString();
}

// Writes the settings straight into the database, as a restore would leave them, and calls the
// reload step alone, so no copy file is needed.
TEST_F(Card, RestoredServiceAddressNeedsConsent)
{
    const QString mine = ctx->api_url();
    const QString theirs = QStringLiteral("https://other.example.org");
    // Read from the database on each call. The address in use and the stored one are compared
    // separately, because a refusal has to put the old address back in both; otherwise the refused
    // one would return at the next start.
    auto stored_url = [&] { return util::get_string(db().get_setting("app"), "api_base_url"); };
    // Starting from a full snapshot changes just the two fields set below and leaves the rest at
    // their current values.
    util::Json app = util::parse(ctx->core->settings->snapshot()->to_json());
    app["api_base_url"] = theirs.toStdString();
    app["mode"] = "expert";

    db().set_setting("app", app);
    answer = false;
    reload_after_restore(*ctx);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(theirs));
    EXPECT_EQ(ctx->api_url(), mine);
    EXPECT_EQ(stored_url(), mine);
    EXPECT_EQ(ctx->core->settings->get().mode, "expert"); // the other settings are taken

    // Stored anew because the refusal has overwritten the address in the database.
    db().set_setting("app", app);
    answer = true;
    reload_after_restore(*ctx);
    EXPECT_EQ(ctx->api_url(), theirs);
    EXPECT_EQ(stored_url(), theirs);

    // The same address asks nothing.
    questions.clear();
    reload_after_restore(*ctx);
    EXPECT_TRUE(questions.isEmpty());
}

} // namespace
