// The main window over a real context carries the parties directory and the
// profile page in place of their stubs: a case opened from a client card
// switches to «Мои дела», and the backup reminder's action reaches the
// profile page's backup card.
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "ui/app_context.h"
#include "ui/backup_ui.h"
#include "ui/msg.h"
#include "ui/main_window.h"
#include "ui/notice_bar.h"
#include "ui/pages/parties.h"
#include "ui/pages/profile.h"
#include "ui/window_services_from_context.h"
#include "ui_test_util.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace verdolina;
namespace vt = verdolina::testing;

namespace {

TEST(RegisterPages, TheWindowCarriesTheRealPagesAndWiresTheirActions)
{
    vt::gui_app();
    vt::TempDir dir;
    auto ctx = ui::AppContext::open(config::AppPaths { dir / "data" });
    {
        auto window = ui::make_main_window(*ctx);
        auto* parties = qobject_cast<ui::PartiesPage*>(window->pages.at("parties"));
        auto* profile = qobject_cast<ui::ProfilePage*>(window->pages.at("profile"));
        ASSERT_NE(parties, nullptr);
        ASSERT_NE(profile, nullptr);

        window->start();
        EXPECT_EQ(window->current_key(), "profile") << "no profile yet: the profile page comes first";
        emit parties->open_case(7);
        EXPECT_EQ(window->current_key(), "cases");

        // The reminder's action starts the card's creation: its file dialog opens.
        ui::msg::ScopedPrompts prompts;
        QStringList asked;
        ui::msg::prompts().save_file = [&](QWidget*, const QString& caption, const QString&, const QString&) {
            asked << caption;
            return QString();
        };
        window->backup_bar->show_text(QStringLiteral("Резервная копия данных ещё не создавалась."), "info");
        window->backup_bar->btn->click();
        EXPECT_EQ(window->current_key(), "profile");
        EXPECT_EQ(asked, QStringList { QStringLiteral("Сохранить резервную копию") });
        EXPECT_FALSE(profile->backup->busy);

        // Each personal field's row label carries its mnemonic and moves
        // the focus to its edit.
        const std::pair<const char*, const char*> labels[]
            = { { "last_name", "&Фамилия:" }, { "first_name", "&Имя:" }, { "middle_name", "&Отчество:" },
                  { "phone", "Те&лефон:" }, { "email", "&E-mail:" }, { "address", "Ад&рес:" } };
        for (const auto& [key, text] : labels) {
            QLabel* found = nullptr;
            for (auto* l : profile->findChildren<QLabel*>())
                if (l->buddy() == profile->fields.at(QString::fromLatin1(key)))
                    found = l;
            ASSERT_NE(found, nullptr) << key;
            EXPECT_EQ(found->text(), QString::fromUtf8(text));
        }
    }
    ctx->shutdown();
}

} // namespace
