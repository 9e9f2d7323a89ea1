// The parties directory and the party dialog over a real application
// context: kinds and their editors, refused and accepted saves, the search,
// the client filter and card, deletion, and names shown as plain text.
#include "anon/validators.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "ui/app_context.h"
#include "ui/dialogs/client_card.h"
#include "ui/msg.h"
#include "ui/pages/parties.h"
#include "ui/repo.h"
#include "ui/widgets.h"
#include "ui_test_util.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::ui;
namespace vt = verdolina::testing;

namespace {

// A fresh context over a temporary folder for each test, with the questions and warnings answered
// by the fixture. The table is replaced in the constructor body, after `prompts` has been built,
// so that its destructor can restore what was there before.
struct PartiesUi : ::testing::Test {
    PartiesUi()
        : app(vt::gui_app())
        , ctx(AppContext::open(config::AppPaths { dir / "data" }))
    {
        // Records the question and returns `answer` at once, so no modal box can block a test.
        msg::prompts().ask = [this](QWidget*, const QString& text, const QString&) {
            questions << text;
            return answer;
        };
        msg::prompts().warn = [this](QWidget*, const QString& text, const QString&) { warnings << text; };
    }
    // Runs before any member is destroyed, so the data folder and the replaced prompts still exist
    // while the context shuts down.
    ~PartiesUi() override { ctx->shutdown(); }
    storage::Database& db() { return ctx->db(); }

    // Writes straight to the store and emits no data_changed, so a page that is already open does
    // not see the new party until it is told. The client mark is set by a separate UPDATE.
    std::int64_t party(const QString& name, const QString& kind = QStringLiteral("ФЛ"), bool client = false)
    {
        storage::DbRow d;
        d.set("kind", kind);
        d.set("name", name);
        const auto id = repo::save_party(db(), d);
        if (client)
            db().run("UPDATE party SET is_client=1 WHERE id=?", { id });
        return id;
    }
    // Reads a column from top to bottom, so comparisons check the row order as well. Every cell
    // read must hold an item, because text() is called on it directly.
    QStringList column(QTableWidget* t, int c)
    {
        QStringList out;
        for (int r = 0; r < t->rowCount(); ++r)
            out << t->item(r, c)->text();
        return out;
    }
    // Looks for the name in column 1. Without a match the earlier selection stays, so the name
    // must be spelled exactly as the table shows it.
    void select(PartiesPage& page, const QString& name)
    {
        for (int r = 0; r < page.table->rowCount(); ++r)
            if (page.table->item(r, 1)->text() == name)
                page.table->selectRow(r);
    }

    QApplication* app;
    // Declared before `ctx`, which opens its data inside this folder: members are built in this
    // order and destroyed in reverse, so the folder outlives the context.
    vt::TempDir dir;
    std::unique_ptr<AppContext> ctx;
    msg::ScopedPrompts prompts;
    QStringList questions, warnings;
    // Starts as a refusal; a test that wants a deletion to go through has to set it to true.
    bool answer = false;
};

TEST_F(PartiesUi, ANewPartyDialogFollowsItsKindAndKeepsTextOfDisabledEditors)
{
    PartyDialog dlg(*ctx);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Новый участник");
    EXPECT_EQ(dlg.kind->currentText(), "Физическое лицо (ФЛ)");
    EXPECT_FALSE(dlg.f.at("kpp")->isEnabled());
    EXPECT_TRUE(dlg.f.at("passport")->isEnabled());
    EXPECT_FALSE(dlg.err->isVisible());
    EXPECT_FALSE(dlg.is_client->isChecked());
    EXPECT_EQ(dlg.f.at("name")->accessibleName(), "Наименование / ФИО");
    EXPECT_EQ(dlg.focusWidget(), dlg.f.at("name"));

    dlg.f.at("passport")->setText(QStringLiteral("4510 123456"));
    // Index 2 is "ЮЛ", as the stored kind below shows. The switch enables the КПП editor and
    // disables the passport one.
    dlg.kind->setCurrentIndex(2);
    EXPECT_TRUE(dlg.f.at("kpp")->isEnabled());
    EXPECT_FALSE(dlg.f.at("passport")->isEnabled());
    dlg.f.at("name")->setText(QStringLiteral("ООО «Ромашка»"));
    dlg._save();
    ASSERT_TRUE(dlg.party_id);
    // The passport was typed before the switch, and its editor is disabled by now, yet the text is
    // still stored: changing the kind loses no input.
    EXPECT_EQ(repo::get_party(db(), *dlg.party_id)->to_text("passport"), "4510 123456");
    EXPECT_EQ(repo::get_party(db(), *dlg.party_id)->to_text("kind"), "ЮЛ");
}

TEST_F(PartiesUi, ARefusedSaveKeepsTheInputAndWritesNothingNotEvenTheClientMark)
{
    const auto id = party(QStringLiteral("Иванов"));
    PartyDialog dlg(*ctx, id);
    dlg.show();
    // Counts the notices of this dialog's saves. The party was inserted earlier and without a
    // notice, so the count starts at zero.
    QSignalSpy changed(ctx.get(), &AppContext::data_changed);
    EXPECT_EQ(dlg.windowTitle(), "Участник");
    EXPECT_EQ(dlg.f.at("name")->text(), "Иванов");
    // Two faults at once: a name of blanks and an ИНН of three digits. The name is reported first,
    // and the ИНН only after the name has been corrected.
    dlg.f.at("name")->setText(QStringLiteral("   "));
    dlg.f.at("inn")->setText(QStringLiteral("123"));
    dlg.is_client->setChecked(true);
    dlg._save();
    EXPECT_TRUE(dlg.err->isVisible());
    EXPECT_EQ(dlg.err->text(), "Укажите наименование или ФИО.");
    dlg.f.at("name")->setText(QStringLiteral("Иванов И. И."));
    dlg._save();
    EXPECT_EQ(dlg.err->text(), "ИНН должен содержать 10 или 12 цифр.");
    // Rejected is also the initial result of a QDialog, so this says that the dialog was not
    // accepted, not that it was closed.
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(dlg.f.at("inn")->text(), "123");
    // The client box was ticked before both refused saves, so the mark must not be written ahead
    // of the checks.
    EXPECT_EQ(repo::get_party(db(), id)->to_int("is_client"), 0);
    EXPECT_EQ(changed.count(), 0);

    // An empty ИНН is allowed; only one that is filled in is held to 10 or 12 digits.
    dlg.f.at("inn")->setText(QString());
    dlg._save();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.party_id, id);
    EXPECT_EQ(repo::get_party(db(), id)->to_text("name"), "Иванов И. И.");
    EXPECT_EQ(repo::get_party(db(), id)->to_int("is_client"), 1);
    // The name and the client mark both change in this save, but listeners get a single notice.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toString(), "parties");

    // An id without a row still opens as an existing party, with empty fields and the default
    // kind.
    PartyDialog missing(*ctx, 999);
    EXPECT_EQ(missing.windowTitle(), "Участник");
    EXPECT_EQ(missing.kind->currentText(), "Физическое лицо (ФЛ)");
    EXPECT_EQ(missing.f.at("name")->text(), "");
}

TEST_F(PartiesUi, RequisitesFailingTheirCheckDigitsAreWarnedOfAndStillSaved)
{
    PartyDialog dlg(*ctx);
    dlg.show();
    dlg.kind->setCurrentIndex(2);
    dlg.f.at("name")->setText(QStringLiteral("ООО «Ромашка»"));
    QLineEdit* inn = dlg.f.at("inn");
    QLineEdit* ogrn = dlg.f.at("ogrn");
    const QString good_inn = anon::make_inn10(QStringLiteral("770708389"));
    // Raises the last digit by one modulo 10, so 3 becomes 4 and 9 becomes 0. The number keeps its
    // ten digits and only its check digit is wrong.
    const QString bad_inn = good_inn.left(9) + QString::number((good_inn.right(1).toInt() + 1) % 10);
    // For the thirteen-digit ОГРН, 102770013219 leaves 5 when divided by 11, so the ending 5
    // passes and 6 is warned of. For the fifteen-digit one, 30450011600015 leaves 7 when divided
    // by 13, which is its last digit.
    const struct {
        QLineEdit* edit;
        QString text;
        bool typing;
        bool warned;
    } cases[] = {
        { inn, good_inn, true, false },
        { inn, bad_inn, true, true },
        { inn, QStringLiteral("77070"), true, false }, // still being typed
        { inn, QStringLiteral("77070"), false, false }, // the store refuses the length itself
        { inn, QString(), false, false },
        { ogrn, QStringLiteral("1027700132195"), true, false },
        { ogrn, QStringLiteral("1027700132196"), true, true },
        { ogrn, QStringLiteral("304500116000157"), true, false }, // an ОГРНИП
        { ogrn, QStringLiteral("10277"), true, false },
        { ogrn, QStringLiteral("10277"), false, true },
    };
    // The cases run in order on one dialog, so a warning must also go away: the partial 77070
    // follows a warned number and has to hide its label.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + (c.typing ? " typing" : " finished"));
        c.edit->setText(c.text);
        // setText does not emit editingFinished, so leaving the field is imitated by hand.
        if (!c.typing)
            emit c.edit->editingFinished();
        const QString key = c.edit == inn ? QStringLiteral("inn") : QStringLiteral("ogrn");
        EXPECT_EQ(dlg.digit_warn.at(key)->isVisible(), c.warned);
        // The label holds its text even while hidden; visibility alone tells whether there is a
        // warning.
        EXPECT_EQ(dlg.digit_warn.at(key)->text(), "контрольная сумма не сходится — проверьте номер");
    }

    // A warning not seen yet stops the first press only; the second saves.
    ogrn->setText(QStringLiteral("1027700132195"));
    // With signals blocked the dialog does not hear of the new text, which gives a bad number
    // whose warning has not been shown.
    inn->blockSignals(true);
    inn->setText(bad_inn);
    inn->blockSignals(false);
    EXPECT_FALSE(dlg.digit_warn.at("inn")->isVisible());
    dlg._save();
    EXPECT_TRUE(dlg.digit_warn.at("inn")->isVisible());
    EXPECT_FALSE(dlg.party_id);
    dlg._save();
    ASSERT_TRUE(dlg.party_id);
    EXPECT_EQ(repo::get_party(db(), *dlg.party_id)->to_text("inn"), bad_inn);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(PartiesUi, ThePageSearchesFiltersAndReloadsOnPartiesNotices)
{
    // Lower case and Cyrillic on purpose: the search below is typed in capitals with blanks around
    // it and must still find this row.
    party(QStringLiteral("иванова анна"));
    party(QStringLiteral("<b>Петров</b>"), QStringLiteral("ИП"), true);
    PartiesPage page(*ctx);
    EXPECT_EQ(column(page.table, 1), (QStringList { "<b>Петров</b>", "иванова анна" }));
    EXPECT_EQ(column(page.table, 0), (QStringList { "ИП", "ФЛ" }));
    EXPECT_EQ(column(page.table, 6), (QStringList { "клиент", "" }));
    EXPECT_TRUE(page.btn_card->isEnabled()) << "the first row, a client, is current";

    page.search->setText(QStringLiteral(" ИВАНОВА "));
    EXPECT_EQ(column(page.table, 1), (QStringList { "иванова анна" }));
    EXPECT_FALSE(page.btn_card->isEnabled());
    page.search->clear();
    page.clients_only->setChecked(true);
    EXPECT_EQ(column(page.table, 1), (QStringList { "<b>Петров</b>" }));
    page.search->setText(QStringLiteral("нет такого"));
    EXPECT_EQ(page.table->rowCount(), 0);
    EXPECT_FALSE(page.btn_card->isEnabled());
    // The table is empty, so both calls have no current row and must return without a prompt.
    page.edit();
    page.delete_();
    EXPECT_TRUE(questions.isEmpty()) << "nothing selected, nothing asked";

    page.search->clear();
    page.clients_only->setChecked(false);
    party(QStringLiteral("Антонов"));
    EXPECT_EQ(page.table->rowCount(), 2) << "not yet told";
    // The page reloads on "parties" only; a notice about cases leaves the old two rows in place.
    emit ctx->data_changed(QStringLiteral("cases"));
    EXPECT_EQ(page.table->rowCount(), 2);
    emit ctx->data_changed(QStringLiteral("parties"));
    EXPECT_EQ(page.table->rowCount(), 3);
}

TEST_F(PartiesUi, DeletingAsksRefusesParticipantsAndAnnouncesTheChange)
{
    const auto in_case = party(QStringLiteral("Участник"));
    party(QStringLiteral("Свободный"));
    const auto c = db().insert("INSERT INTO cases(title) VALUES('Дело')");
    // Makes the party a participant of a case, which is what blocks its deletion below.
    db().run("INSERT INTO case_party(case_id, party_id, role) VALUES(?,?,'Истец')", { c, in_case });
    PartiesPage page(*ctx);

    select(page, QStringLiteral("Свободный"));
    answer = false;
    page.delete_();
    EXPECT_EQ(questions, (QStringList { "Удалить участника из справочника?" }));
    EXPECT_EQ(page.table->rowCount(), 2);

    // The user agrees this time, but a participant is still refused: the warning is given and the
    // party stays in the store.
    answer = true;
    select(page, QStringLiteral("Участник"));
    page.delete_();
    EXPECT_EQ(warnings, (QStringList { "Участник указан в делах. Сначала удалите его из карточек дел." }));
    EXPECT_TRUE(repo::get_party(db(), in_case));

    select(page, QStringLiteral("Свободный"));
    page.delete_();
    // The test emits no notice here, so the row disappears because the deletion itself refreshes
    // the page.
    EXPECT_EQ(column(page.table, 1), (QStringList { "Участник" }));
}

TEST_F(PartiesUi, DoubleClickOpensTheClientCardOrTheDialogAndTheCardOpensCases)
{
    const auto client = party(QStringLiteral("<i>Клиент</i>"), QStringLiteral("ФЛ"), true);
    party(QStringLiteral("Не клиент"));
    const auto c = db().insert("INSERT INTO cases(title, client_party_id) VALUES('<b>Дело</b>', ?)", { client });
    PartiesPage page(*ctx);
    QSignalSpy opened(&page, &PartiesPage::open_case);

    select(page, QStringLiteral("Не клиент"));
    // The double-click handler is called directly. For a party that is not a client it opens a
    // PartyDialog as a child of the page, which is how findChild gets at it.
    page._activated();
    auto* dlg = page.findChild<PartyDialog*>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->f.at("name")->text(), "Не клиент");
    dlg->reject();

    select(page, QStringLiteral("<i>Клиент</i>"));
    page._activated();
    ASSERT_TRUE(page.card_dialog);
    // A copy of the pointer, since page.card_dialog is cleared when the card closes.
    ClientCardDialog* card = page.card_dialog;
    auto* name = card->findChild<QLabel*>(QStringLiteral("PageTitle"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(name->text(), "<i>Клиент</i>");
    ASSERT_EQ(card->cases_table->rowCount(), 1);
    EXPECT_EQ(card->cases_table->item(0, 1)->text(), "<b>Дело</b>");
    card->cases_table->selectRow(0);
    // The handler runs within this emit: it passes the case id on through open_case, closes the
    // card and makes the page drop it. The card should not be used after this line.
    emit card->cases_table->doubleClicked(card->cases_table->model()->index(0, 1));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened[0][0].toLongLong(), c);
    EXPECT_FALSE(page.card_dialog) << "the page lets go of the closed card";
}

} // namespace
