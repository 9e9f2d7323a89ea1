// The profile page over a real application context: the profile card and
// the default mode, the reminder and background settings that apply at
// once, autostart where there is none, and expert mode behind its question.
#include "expert_mode/expert_mode.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "ui/app_context.h"
#include "ui/backup_ui.h"
#include "ui/deadlines_ui.h"
#include "ui/expert_ui.h"
#include "ui/msg.h"
#include "ui/pages/profile.h"
#include "ui/platform_words.h"
#include "ui/repo.h"
#include "ui/widgets.h"
#include "ui_test_util.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::ui;
namespace vt = verdolina::testing;

namespace {

// The text is split at commas, semicolons and spaces, and the result is unique and descending, so
// "1;30 7" gives 30, 7, 1. An empty text, or one of separators alone, is a valid empty list;
// std::nullopt is kept for text that cannot be read, so callers must tell the two apart.
TEST(ParseDays, TextsAndResults)
{
    using Days = std::optional<std::vector<int>>;
    // One bad item voids the whole list instead of being dropped. The range is 1 to 60, so "0" and
    // "61" fail. Signs, a decimal point, a tab, non-ASCII digits and a number too long for an int
    // fail as well, while a leading zero as in "07" is accepted.
    const std::pair<const char*, Days> cases[] = {
        { "7, 3, 1", std::vector<int> { 7, 3, 1 } },
        { "1;30 7", std::vector<int> { 30, 7, 1 } },
        { "3,3, 3", std::vector<int> { 3 } },
        { "", std::vector<int> {} },
        { ", ;", std::vector<int> {} },
        { "60", std::vector<int> { 60 } },
        { "07", std::vector<int> { 7 } },
        { "0", std::nullopt },
        { "61", std::nullopt },
        { "7a", std::nullopt },
        { "-1", std::nullopt },
        { "+7", std::nullopt },
        { "7.5", std::nullopt },
        { "7\t3", std::nullopt },
        { "٣", std::nullopt },
        { "99999999999999999999", std::nullopt },
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(parse_days(QString::fromUtf8(text)), want) << text;
}

// Members are built in the order of their declaration and destroyed in reverse. The application
// has to exist before any widget, and the folder before the context that opens its data there; the
// context is then gone before the folder is.
struct ProfileUi : ::testing::Test {
    ProfileUi()
        : app(vt::gui_app())
        , ctx(AppContext::open(config::AppPaths { dir / "data" }))
    {
        // Questions are answered here instead of in a dialog that would wait for a user. The
        // lambda reads the answer at the time of the call, so a test can change the reply between
        // two clicks, and it keeps each question as "title: text".
        msg::prompts().ask = [this](QWidget*, const QString& text, const QString& title) {
            questions << title + ": " + text;
            return answer;
        };
    }
    // Shutdown runs in the destructor's body, while the context, the prompts and the folder are
    // all still alive.
    ~ProfileUi() override { ctx->shutdown(); }
    storage::Database& db() { return ctx->db(); }
    // Reads the raw record, without the repairs and defaults of deadlines_ui::settings, so a test
    // sees exactly what was written.
    util::Json stored() { return db().get_setting(QStringLiteral("deadlines")); }
    bool expert_mode_on() { return expert_mode::is_enabled(db()); }
    std::int64_t profiles() { return db().query_one("SELECT COUNT(*) AS n FROM profile")->to_int("n"); }

    QApplication* app;
    vt::TempDir dir;
    std::unique_ptr<AppContext> ctx;
    msg::ScopedPrompts prompts;
    QStringList questions;
    bool answer = false;
};

TEST_F(ProfileUi, AnEmptyDatabaseAsksForAProfileAndRefusesOneWithoutBothNames)
{
    ProfilePage page(*ctx);
    // A child widget reports isVisible() as false until its window is shown, so without this call
    // the visibility checks below would mean nothing.
    page.show();
    EXPECT_TRUE(page.first_run->isVisible());
    EXPECT_FALSE(page.status->isVisible());
    EXPECT_FALSE(page.advocate->isChecked());
    EXPECT_FALSE(page.fields.at("license_no")->isEnabled());
    EXPECT_EQ(page.mode->currentText(), "Стандартный");
    EXPECT_EQ(page.fields.at("phone")->accessibleName(), "Телефон");

    page.fields.at("last_name")->setText(QStringLiteral("Иванов"));
    // The mode is changed along with the incomplete name to prove that a refused save stores
    // neither: no profile row appears and the mode stays "standard".
    page.mode->setCurrentIndex(1);
    page.save();
    EXPECT_EQ(page.status->text(), "Укажите хотя бы фамилию и имя.");
    EXPECT_EQ(page.status->property("kind").toString(), "danger");
    EXPECT_EQ(profiles(), 0);
    EXPECT_EQ(ctx->core->settings->get().mode, "standard");
}

TEST_F(ProfileUi, SavingStoresTrimmedValuesTheModeAndReloadsThemAsStored)
{
    ProfilePage page(*ctx);
    page.show();
    // The signal carries the kind of data that changed as its first argument, which is read below
    // as changed[0][0].
    QSignalSpy changed(ctx.get(), &AppContext::data_changed);
    page.fields.at("last_name")->setText(QStringLiteral("  Иванов "));
    page.fields.at("first_name")->setText(QStringLiteral("Иван"));
    // A value of spaces alone is stored as NULL, not as an empty string.
    page.fields.at("middle_name")->setText(QStringLiteral("   "));
    page.fields.at("license_no")->setText(QStringLiteral("№ 123"));
    page.mode->setCurrentIndex(1);
    page.save();

    const auto p = repo::get_profile(db());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->to_text("last_name"), "Иванов");
    EXPECT_TRUE(p->is_null("middle_name"));
    EXPECT_EQ(p->to_text("license_no"), "№ 123") << "kept while the advocate box is off";
    EXPECT_EQ(p->to_int("is_advocate"), 0);
    EXPECT_EQ(ctx->core->settings->get().mode, "deep");
    EXPECT_FALSE(page.first_run->isVisible());
    EXPECT_EQ(page.status->text(), "Профиль сохранён.");
    // This one is an ASSERT because the next line indexes the first signal and must not run when
    // there is none.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toString(), "profile");
    // The field was filled with spaces around the name, so the trimmed text shows that the page
    // reloaded itself from the database after saving.
    EXPECT_EQ(page.fields.at("last_name")->text(), "Иванов");
    EXPECT_EQ(page.mode->currentText(), "Глубокий анализ");

    page.advocate->setChecked(true);
    EXPECT_TRUE(page.fields.at("license_no")->isEnabled());
    page.save();
    // The second save updates the existing row, so the count stays at one.
    EXPECT_EQ(profiles(), 1);
    EXPECT_TRUE(repo::is_advocate(db()));

    // Another kind of change does not reload the page.
    page.fields.at("first_name")->setText(QStringLiteral("не сохранено"));
    emit ctx->data_changed(QStringLiteral("deadlines"));
    EXPECT_EQ(page.fields.at("first_name")->text(), "не сохранено");
}

TEST_F(ProfileUi, AContactThatCannotBeOneIsRefusedAndEachMessageGoesWithItsCause)
{
    // As the user types: the text changes and the edit is reported.
    auto type = [](QLineEdit* edit, const QString& text) {
        // setText() emits textChanged but not textEdited, which Qt keeps for input by the user.
        // The signal is therefore emitted by hand, or the page would not notice an edit.
        edit->setText(text);
        emit edit->textEdited(text);
    };
    ProfilePage page(*ctx);
    page.show();
    page.fields.at("last_name")->setText(QStringLiteral("Иванов"));
    page.fields.at("first_name")->setText(QStringLiteral("Иван"));
    const struct {
        const char* key;
        const char* bad;
        const char* text;
        const char* good;
    } cases[] = {
        { "email", "ivanov.mail.ru", "E-mail указан неверно: в адресе нет знака «@».", "ivanov@mail.ru" },
        { "phone", "нет", "Телефон указан неверно: в номере нет цифр.", "+7 (900) 000-00-00" },
    };
    // Each round breaks one field, checks its message and then repairs it. The email is already
    // good when the phone is tried, so the second message can only come from the phone, and both
    // are valid for the save after the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        QLineEdit* edit = page.fields.at(QString::fromLatin1(c.key));
        edit->setText(QString::fromUtf8(c.bad));
        page.save();
        EXPECT_EQ(page.status->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(page.status->property("kind").toString(), "danger");
        EXPECT_EQ(profiles(), 0);
        type(page.fields.at("address"), QStringLiteral("г. Москва"));
        EXPECT_TRUE(page.status->isVisible()) << "an edit elsewhere leaves the cause";
        type(edit, QString::fromUtf8(c.good));
        EXPECT_FALSE(page.status->isVisible());
    }
    page.save();
    EXPECT_EQ(page.status->text(), "Профиль сохранён.");
    EXPECT_EQ(repo::get_profile(db())->to_text("email"), "ivanov@mail.ru");

    // The success message goes with the next edit, and when the page is left.
    type(page.fields.at("middle_name"), QStringLiteral("И"));
    EXPECT_FALSE(page.status->isVisible());
    page.save();
    EXPECT_TRUE(page.status->isVisible());
    // Hiding the page stands for leaving it; the old message must not be there on return.
    page.hide();
    page.show();
    EXPECT_FALSE(page.status->isVisible());
}

TEST_F(ProfileUi, BackgroundSettingsApplyAtOnceAndARefusedDayListStoresNothing)
{
    // The record holds values the form cannot show as they are. Day 0 appears as the "today" box
    // and not in the text, and 400 is shown as 365, the most the spin box takes.
    db().set_setting(QStringLiteral("deadlines"), { { "remind_days", { 0 } }, { "claim_days", 400 }, { "extra", 1 } });
    ProfilePage page(*ctx);
    EXPECT_EQ(page.remind_days->text(), "");
    EXPECT_TRUE(page.remind_today->isChecked());
    EXPECT_EQ(page.claim_days->value(), 365);
    // Filling the widgets must not set off their save handlers; otherwise the clamped 365 would
    // already have replaced 400.
    EXPECT_EQ(stored()["claim_days"], 400) << "loading stores nothing";

    QSignalSpy changed(&page, &ProfilePage::background_changed);
    page.remind_days->setText(QStringLiteral("14, 7"));
    // editingFinished does not follow from setText(), so it is emitted by hand.
    emit page.remind_days->editingFinished();
    // A save writes the whole form: the typed days come first and the ticked "today" box adds the
    // 0. The claim period shown as 365 is stored too, while keys the form does not know are kept.
    EXPECT_EQ(stored()["remind_days"], util::Json({ 14, 7, 0 }));
    EXPECT_EQ(stored()["claim_days"], 365);
    EXPECT_EQ(stored()["extra"], 1);
    EXPECT_EQ(page.bg_status->text(), "Настройки сохранены.");
    EXPECT_EQ(changed.count(), 1);

    // Zero is refused in the text because it has its own box. As the form is saved as a whole, the
    // bad list also holds back the tray flag, although that change is valid in itself.
    page.remind_days->setText(QStringLiteral("7, 0"));
    page.close_to_tray->setChecked(true);
    EXPECT_EQ(page.bg_status->text(), "Укажите дни через запятую, например: 7, 3, 1 (от 1 до 60).");
    EXPECT_EQ(page.bg_status->property("kind").toString(), "danger");
    EXPECT_EQ(stored()["close_to_tray"], false);
    EXPECT_EQ(changed.count(), 1);

    // Setting the text alone saves nothing. The next toggle stores the corrected list together
    // with the tray flag that stayed ticked after the refusal.
    page.remind_days->setText(QStringLiteral("3"));
    page.remind->setChecked(false);
    EXPECT_EQ(stored()["remind_enabled"], false);
    EXPECT_EQ(stored()["remind_days"], util::Json({ 3, 0 }));
    EXPECT_EQ(stored()["close_to_tray"], true);
    // With reminders off the day controls are only disabled; their values stay stored for the next
    // time.
    EXPECT_FALSE(page.remind_days->isEnabled());
    EXPECT_FALSE(page.remind_today->isEnabled());
}

#ifndef _WIN32
// The sign-in entry's folder is blocked through XDG_CONFIG_HOME (Linux).
TEST_F(ProfileUi, AutostartThatCannotBeChangedReturnsToTheStoredStateAndTheRestIsStored)
{
    // The sign-in entries' folder cannot be made: the change fails.
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    vt::TempDir blocked;
    // A plain file stands where a folder is needed, so no folder can be made beneath it.
    std::ofstream(blocked / "file") << "x";
    setenv("XDG_CONFIG_HOME", (blocked / "file").c_str(), 1);
    ProfilePage page(*ctx);
    page.autostart->setChecked(true);
    // The toggle has already been handled synchronously, so the variable can be restored before
    // the checks, and the later steps use the usual folder again.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    EXPECT_FALSE(page.autostart->isChecked());
    EXPECT_EQ(stored()["autostart"], false);
    EXPECT_EQ(page.bg_status->text(), platform_words::autostart_failed());
    EXPECT_EQ(page.bg_status->property("kind").toString(), "warn");
    // Saving another value succeeds because the autostart flag equals the stored one, and the
    // entry is then not touched.
    page.claim_days->setValue(45);
    EXPECT_EQ(stored()["claim_days"], 45);
    EXPECT_EQ(page.bg_status->text(), "Настройки сохранены.") << "an unchanged flag leaves the entry alone";
    EXPECT_EQ(page.bg_status->property("kind").toString(), "info");

    page.autostart->setChecked(true);
    EXPECT_EQ(stored()["autostart"], true);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(config) / "autostart" / "verdolina.desktop"));
    page.autostart->setChecked(false);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(config) / "autostart" / "verdolina.desktop"));
}
#endif

TEST_F(ProfileUi, ExpertModeIsSwitchedOnOnlyAfterTheQuestion)
{
    storage::DbRow adv;
    adv.set("last_name", QStringLiteral("Иванов"));
    adv.set("is_advocate", true);
    // The profile is stored before the page is built, so the page loads an advocate from the
    // start.
    repo::save_profile(db(), adv);
    ProfilePage page(*ctx);
    page.show();

    answer = false;
    page.expert->setChecked(true);
    // One question also means that unticking the box after the refusal did not ask again.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith("Режим эксперта: В режиме эксперта текст можно отправить"));
    EXPECT_TRUE(questions[0].contains("адвокатскую тайну"));
    EXPECT_FALSE(page.expert->isChecked());
    EXPECT_FALSE(expert_mode_on());
    EXPECT_FALSE(page.expert_status->isVisible());

    answer = true;
    page.expert->setChecked(true);
    EXPECT_TRUE(expert_mode_on());
    EXPECT_TRUE(db().get_setting("expert_mode").contains("enabled_at"));
    EXPECT_TRUE(page.expert_status->isVisible());

    page.expert->setChecked(false);
    EXPECT_EQ(questions.size(), 2) << "switching off asks nothing";
    // The record is replaced, not merged, so the enabled_at time goes with it.
    EXPECT_EQ(db().get_setting("expert_mode"), util::Json({ { "enabled", false } }));
    EXPECT_FALSE(page.expert_status->isVisible());

    page.open_journal();
    // A QPointer turns null when its dialog is deleted. A raw pointer could compare equal if the
    // new dialog got the same address.
    QPointer<expert_ui::JournalDialog> first = page.journal_dialog;
    page.open_journal();
    EXPECT_NE(page.journal_dialog, first);
    // isVisibleTo() asks whether the label would show with its dialog, so the dialog need not be
    // on screen.
    EXPECT_TRUE(page.journal_dialog->empty->isVisibleTo(page.journal_dialog));
}

} // namespace
