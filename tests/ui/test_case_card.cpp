// The case card and its general tab over a real register: the tab set by
// procedure, the heading, the leave question and its three answers, the
// refresh on outside changes; the form's loading, the snapshot that tells
// unsaved edits, the procedure's stages, roles and criminal rows, saving
// with the store's refusals; participants, the represented party, the
// client and its hint, a party created on the spot, and the case folder.
#include "case_ui_fixture.h"
#include "ui/dialogs/client_card.h"
#include "ui/pages/case_card.h"
#include "ui/pages/events_tab.h"
#include "ui/pages/general_tab.h"
#include "ui/pages/parties.h"
#include "ui/widgets.h"
#include "util/path.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

using namespace verdolina;
using namespace verdolina::ui;
namespace vt = verdolina::testing;

namespace {

// Fixture with a shown card over the register of the base class. Its start callback stands in for
// the launch of a folder analysis: it notes the folder and the case and hands back 1 as the task's
// number, which the folder test later uses in its signals.
struct CardTest : vt::CaseUi {
    CardTest()
        : card(*ctx, [this](const QString& folder, qint64 id) {
            started.append({ folder, id });
            return qint64 { 1 };
        })
    {
        card.show();
    }
    GeneralTab& g() { return *card.general; }
    // A failed ASSERT leaves only this helper, not the test that called it, so the steps after it
    // still run with the old choice.
    void choose(QComboBox* box, const QString& text)
    {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
    }
    // Looks the party up by the id stored with the entry, as a qint64 to match the stored type.
    // The party must already be in the pick list: either created before the card was loaded or
    // announced with a "parties" notice.
    void choose_party(std::int64_t id)
    {
        const int i = g().party_pick->findData(QVariant::fromValue<qint64>(id));
        ASSERT_GE(i, 0);
        g().party_pick->setCurrentIndex(i);
    }
    // Goes the way of the user, through both pick lists and the add step, so the checks for
    // duplicates and the refresh of the represented party take part.
    void add(std::int64_t id, const QString& role)
    {
        choose_party(id);
        choose(g().role_pick, role);
        g().add_participant();
    }
    // A hidden tab keeps its index. The numbers given to setCurrentIndex in the tests therefore
    // count hidden tabs too and do not match positions in this list.
    QStringList visible_tabs()
    {
        QStringList out;
        for (int i = 0; i < card.tabs->count(); ++i)
            if (card.tabs->isTabVisible(i))
                out << card.tabs->tabText(i);
        return out;
    }
    static QStringList items(QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // Asks the form about the row itself, so the answer does not depend on which tab is open.
    bool row_shown(QWidget* field) { return g().form->isRowVisible(field); }

    CaseCard card;
    // Built after the card, so the start callback must not be called while the card is being
    // constructed.
    QList<std::pair<QString, qint64>> started;
};

// --- the card ---

TEST_F(CardTest, ANewCaseShowsTheCivilTabsAndTheCriminalChoiceSwitchesThemAtOnce)
{
    card.open_case(std::nullopt);
    EXPECT_EQ(card.heading->text(), "Новое дело");
    EXPECT_EQ(card.tabs->currentIndex(), 0);
    const QStringList common = { "Общие сведения", "События" };
    const QStringList rest = { "Аналитика", "Вопрос по делу", "Судебная практика", "Задачи и время", "Сроки" };
    EXPECT_EQ(visible_tabs(), (common + QStringList { "Процессуальные документы", "Ходатайства" } + rest));

    // Index 3 is a tab that a criminal case does not have. Choosing the criminal procedure hides
    // it while it is open, and the card has to fall back to the first tab.
    card.tabs->setCurrentIndex(3);
    choose(g().procedure, QStringLiteral("УПК"));
    EXPECT_EQ(visible_tabs(), (common + QStringList { "Уголовный модуль" } + rest));
    EXPECT_EQ(card.tabs->currentIndex(), 0) << "the open tab was hidden";
    // Index 7 lies among the tabs shared by both kinds of case, so the switch back to no procedure
    // must leave it open.
    card.tabs->setCurrentIndex(7);
    choose(g().procedure, QStringLiteral("Не выбран"));
    EXPECT_EQ(card.tabs->currentIndex(), 7) << "a tab every case shows stays open";
    EXPECT_EQ(visible_tabs(), (common + QStringList { "Процессуальные документы", "Ходатайства" } + rest));
    // Tabs are looked up by internal name and not by title; an unknown name gives null, which
    // callers have to check for.
    EXPECT_EQ(card.tab_named(QStringLiteral("deadlines")), card.deadlines);
    EXPECT_EQ(card.tab_named(QStringLiteral("events")), card.events);
    EXPECT_EQ(card.tab_named(QStringLiteral("nothing")), nullptr);
}

// The heading comes from the form's title with outer blanks removed, plus the archive mark. It is
// renewed at set moments and not on each key press: the emptied title shows only after the
// explicit update, as "Новое дело", and the mark stays.
TEST_F(CardTest, TheHeadingNamesTheCaseAndMarksTheArchive)
{
    const auto a = party(QStringLiteral("А"));
    const auto b = party(QStringLiteral("Б"));
    const auto id = civil_case(QStringLiteral("  Долг Иванова"), a, b);
    repo::set_case_archived(db(), id, true);
    card.open_case(id);
    EXPECT_EQ(card.heading->text(), "Долг Иванова (архив)");
    g().title->setText(QString());
    EXPECT_EQ(card.heading->text(), "Долг Иванова (архив)") << "typing is not mirrored";
    card._update_heading();
    EXPECT_EQ(card.heading->text(), "Новое дело (архив)");
}

TEST_F(CardTest, LeavingAsksOnlyAboutEditsAndEachAnswerDoesItsPart)
{
    const auto a = party(QStringLiteral("А"));
    const auto b = party(QStringLiteral("Б"));
    const auto id = civil_case(QStringLiteral("Дело"), a, b);
    card.open_case(id);
    // A freshly opened case equals its snapshot, so leaving is allowed without a question.
    EXPECT_TRUE(card.confirm_leave());
    EXPECT_TRUE(questions.isEmpty());

    g().title->setText(QStringLiteral("Дело 2"));
    // Moves off the general tab to tell two outcomes apart: a cancel keeps the tab as it is,
    // whereas a refused save has to bring the user back to the form with the error.
    card.tabs->setCurrentIndex(1);
    save_answer = QStringLiteral("cancel");
    EXPECT_FALSE(card.confirm_leave());
    EXPECT_EQ(card.tabs->currentIndex(), 1);

    // "Да" with a form the store refuses: stays on the general tab.
    g().title->setText(QStringLiteral("   "));
    save_answer = QStringLiteral("save");
    EXPECT_FALSE(card.confirm_leave());
    // The question takes the name from the form and not from the store; a title of blanks counts
    // as none and gives "Новое дело", while the stored title is still "Дело".
    EXPECT_EQ(questions.last(), "Сохранить изменения в деле «Новое дело»?");
    EXPECT_EQ(card.tabs->currentIndex(), 0);
    EXPECT_EQ(g().err->text(), "Укажите наименование дела.");
    EXPECT_EQ(repo::get_case(db(), id)->to_text("title"), "Дело");

    // The answer is still "save", and this time the store accepts the form, so leaving goes
    // through with the new title written.
    g().title->setText(QStringLiteral("Дело 3"));
    EXPECT_TRUE(card.confirm_leave());
    EXPECT_EQ(repo::get_case(db(), id)->to_text("title"), "Дело 3");
    EXPECT_EQ(card.heading->text(), "Дело 3");

    g().title->setText(QStringLiteral("Дело 4"));
    save_answer = QStringLiteral("discard");
    questions.clear();
    // Discarding has to make the form count as clean. Otherwise the second call would ask again
    // about edits the user has already given up.
    EXPECT_TRUE(card.confirm_leave());
    EXPECT_TRUE(card.confirm_leave());
    EXPECT_EQ(questions.size(), 1) << "dropped edits are not asked about again";
    EXPECT_EQ(repo::get_case(db(), id)->to_text("title"), "Дело 3");

    g().title->setText(QStringLiteral("Дело 5"));
    // The form has a fresh edit here, so only the closing flag keeps the question away; the count
    // stays at the 1 from before. The flag is put back ahead of the teardown.
    ctx->closed = true;
    EXPECT_TRUE(card.confirm_leave()) << "nothing is asked once the program is closing";
    EXPECT_EQ(questions.size(), 1);
    ctx->closed = false;
}

TEST_F(CardTest, CaseNoticesReloadTheEventsTabOnlyForAStoredCaseOnScreen)
{
    const auto a = party(QStringLiteral("А"));
    const auto b = party(QStringLiteral("Б"));
    const auto id = civil_case(QStringLiteral("Дело"), a, b);
    card.open_case(id);
    // Written straight to the store, so the card learns of it only through the notices sent below.
    repo::save_event(db(), id, { .date = QStringLiteral("2024-01-01"), .comment = QStringLiteral("x") }, {});
    // The table stays empty after an "events" notice and fills after a "cases" one: the card
    // reloads this tab on the latter only.
    emit ctx->data_changed(QStringLiteral("events"));
    EXPECT_EQ(card.events->table->rowCount(), 0);
    emit ctx->data_changed(QStringLiteral("cases"));
    EXPECT_EQ(card.events->table->rowCount(), 1);

    repo::save_event(db(), id, { .date = QStringLiteral("2024-01-02"), .comment = QStringLiteral("y") }, {});
    // A card out of sight skips the reload, so its table keeps the one old row until the tab is
    // opened again. The switch counts because the card was on the first tab.
    card.hide();
    emit ctx->data_changed(QStringLiteral("cases"));
    EXPECT_EQ(card.events->table->rowCount(), 1);
    card.show();
    card.tabs->setCurrentIndex(1);
    EXPECT_EQ(card.events->table->rowCount(), 2) << "a switch to the tab reloads it";
}

// --- the general form ---

TEST_F(CardTest, ANewCaseLoadsEmptyAndCleanAndAGivenDescriptionCountsAsAnEdit)
{
    g().load(std::nullopt);
    EXPECT_EQ(g().title->text(), "");
    EXPECT_EQ(g().branch->currentText(), "");
    EXPECT_EQ(g().procedure->currentText(), "Не выбран");
    EXPECT_EQ(items(g().stage), (QStringList { "Не выбрана" } + repo::STAGES));
    EXPECT_FALSE(row_shown(g().article));
    // isVisibleTo asks whether the hint would show if the card did, which keeps the check
    // independent of the window's own state.
    EXPECT_FALSE(g().crim_hint->isVisibleTo(&card));
    EXPECT_EQ(g().represent_label->text(), "Представляю &интересы:");
    EXPECT_TRUE(g().participants.empty());
    EXPECT_FALSE(g().is_dirty());

    // A description handed in with a new case is put into the form after the snapshot, so it
    // counts as unsaved and leaving the card would ask about it.
    g().load(std::nullopt, QStringLiteral("Обзор папки"));
    EXPECT_EQ(g().description->toPlainText(), "Обзор папки");
    EXPECT_TRUE(g().is_dirty());

    const auto a = party(QStringLiteral("А"));
    const auto b = party(QStringLiteral("Б"));
    repo::CaseForm form;
    form.description = QStringLiteral("Обзор папки");
    const auto id = civil_case(QStringLiteral("Дело"), a, b, form);
    // The same text handed in for a case that already holds it changes nothing, so the form stays
    // clean.
    g().load(repo::get_case(db(), id), QStringLiteral("Обзор папки"));
    EXPECT_FALSE(g().is_dirty());
    // The comparison uses the text as typed. Trimming is left to the save, so even one trailing
    // blank makes the form dirty.
    g().title->setText(QStringLiteral("Дело "));
    EXPECT_TRUE(g().is_dirty()) << "blanks after the title are an edit";
}

TEST_F(CardTest, StoredValuesOutsideTheListsLoadAsNoChoiceAndACriminalCaseGetsItsBranch)
{
    // Plain SQL gets around the form, which could not produce this procedure. A value missing from
    // the list loads as no choice instead of showing a wrong entry; the stage is among those
    // offered without a procedure and is kept.
    const auto id = db().insert("INSERT INTO cases(title, procedure, stage) VALUES('Дело', 'ХПК', 'Досудебная')");
    g().load(repo::get_case(db(), id));
    EXPECT_EQ(g().procedure->currentText(), "Не выбран");
    EXPECT_EQ(g().stage->currentText(), "Досудебная");

    // The same stage is lost here because a criminal case does not offer it. The empty branch is
    // filled with the criminal default during loading, and since that happens before the snapshot,
    // merely opening the case makes no edit.
    const auto crim
        = db().insert("INSERT INTO cases(title, procedure, stage) VALUES('Уголовное', 'УПК', 'Досудебная')");
    g().load(repo::get_case(db(), crim));
    EXPECT_EQ(g().stage->currentText(), "Не выбрана");
    EXPECT_EQ(g().branch->currentText(), "Уголовные дела");
    EXPECT_TRUE(row_shown(g().article));
    EXPECT_EQ(g().represent_label->text(), "Подзащитный (представляю &интересы):");
    EXPECT_FALSE(g().is_dirty()) << "the branch was filled before the snapshot";
}

TEST_F(CardTest, AChangeOfProcedureKeepsWhatBothProceduresOffer)
{
    g().load(std::nullopt);
    struct Row {
        const char* from_stage;
        const char* to;
        const char* stage_after;
    };
    // Every row starts from "ГПК". A stage survives if the new procedure lists it too: "Апелляция"
    // passes to "УПК", while "Досудебная" has no counterpart there and falls back to no choice.
    const Row rows[] = {
        { "Апелляция", "УПК", "Апелляция" },
        { "Досудебная", "УПК", "Не выбрана" },
        { "1 инстанция", "АПК", "1 инстанция" },
    };
    for (const Row& r : rows) {
        // The procedure is set before the stage, because a change of procedure rebuilds the stage
        // list and could drop a stage chosen earlier.
        choose(g().procedure, QStringLiteral("ГПК"));
        choose(g().stage, QString::fromUtf8(r.from_stage));
        choose(g().procedure, QString::fromUtf8(r.to));
        EXPECT_EQ(g().stage->currentText(), QString::fromUtf8(r.stage_after)) << r.from_stage << " → " << r.to;
    }

    choose(g().procedure, QStringLiteral("ГПК"));
    // Roles follow the same rule as stages: "Заявитель" exists in both "ГПК" and "КАС" and is
    // kept. Between "ГПК" and "УПК" nothing matches, so each switch lands on a default role of the
    // new list.
    choose(g().role_pick, QStringLiteral("Заявитель"));
    choose(g().procedure, QStringLiteral("КАС"));
    EXPECT_EQ(g().role_pick->currentText(), "Заявитель");
    choose(g().procedure, QStringLiteral("УПК"));
    EXPECT_EQ(g().role_pick->currentText(), "Подозреваемый");
    choose(g().procedure, QStringLiteral("ГПК"));
    EXPECT_EQ(g().role_pick->currentText(), "Истец");

    // The branch is filled for a criminal case only when empty, and stays.
    g().branch->setEditText(QString());
    choose(g().procedure, QStringLiteral("УПК"));
    EXPECT_EQ(g().branch->currentText(), "Уголовные дела");
    g().article->setText(QStringLiteral("ч. 1 ст. 105 УК РФ"));
    choose(g().procedure, QStringLiteral("ГПК"));
    EXPECT_EQ(g().branch->currentText(), "Уголовные дела");
    EXPECT_FALSE(row_shown(g().article));
    // The article belongs to a hidden row now but is still part of the form's data, so switching
    // the procedure by mistake and back costs no input.
    EXPECT_EQ(g().data().article, "ч. 1 ст. 105 УК РФ") << "hidden rows keep their text";
    // The filling-in looks only at whether the branch is empty, so the user's own text is not
    // replaced.
    g().branch->setEditText(QStringLiteral("Иное"));
    choose(g().procedure, QStringLiteral("УПК"));
    EXPECT_EQ(g().branch->currentText(), "Иное");
    EXPECT_TRUE(row_shown(g().article));
}

TEST_F(CardTest, SavingReportsTheStoresRefusalsAndTheWatchedFolderAndKeepsTheInput)
{
    const auto a = party(QStringLiteral("Истцов"));
    const auto b = party(QStringLiteral("Ответчиков"));
    card.open_case(std::nullopt);
    QSignalSpy changed(ctx.get(), &AppContext::data_changed);

    // Title, participants and folder are all missing or incomplete here; the title is reported
    // first. The steps below cure one cause at a time, and each save then names the next.
    g().save();
    EXPECT_EQ(g().err->text(), "Укажите наименование дела.");
    g().title->setText(QStringLiteral("Иск о долге"));
    add(a, QStringLiteral("Истец"));
    g().save();
    EXPECT_EQ(g().err->text(), "В деле должен быть минимум один истец и один ответчик.");
    add(b, QStringLiteral("Ответчик"));

    // Watching needs a folder that exists, and the field is still empty.
    g().watch->setChecked(true);
    g().save();
    EXPECT_EQ(g().err->text(), "«Следить за папкой»: укажите существующую папку дела.");
    EXPECT_TRUE(g().err->isVisibleTo(&card));
    EXPECT_TRUE(g().is_dirty());
    // A refusal leaves no trace: no id on the card, no notice and no row. The next save is
    // therefore still an insert.
    EXPECT_FALSE(card.case_id);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cases"), 0);
    EXPECT_EQ(g().title->text(), "Иск о долге");

    // A path pasted with quotes and outer blanks is accepted, and the plain path is stored.
    g().folder->setText(QStringLiteral(" \"") + util::path_to_qstring(dir.path()) + QStringLiteral("\" "));
    QSignalSpy saved(&g(), &GeneralTab::saved);
    changed.clear();
    const auto id = g().save();
    ASSERT_TRUE(id);
    EXPECT_FALSE(g().err->isVisibleTo(&card));
    // The card takes over the new id. That turns the later saves into updates, which is why the
    // table still holds a single row after them.
    EXPECT_EQ(card.case_id, id);
    EXPECT_EQ(kinds(changed), QStringList { "cases" });
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.at(0).at(0).toLongLong(), *id);
    EXPECT_FALSE(g().is_dirty());
    const auto row = repo::get_case(db(), *id);
    EXPECT_EQ(row->to_int("watch_folder"), 1);
    EXPECT_EQ(row->to_text("folder_path"), util::path_to_qstring(dir.path())) << "stored without the quotes";
    EXPECT_EQ(card.heading->text(), "Иск о долге");

    g().goal->setPlainText(QStringLiteral("  взыскать долг  "));
    EXPECT_EQ(g().save(), id);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cases"), 1);
    EXPECT_EQ(repo::get_case(db(), *id)->to_text("goal"), "взыскать долг");

    // Unwatched, a missing folder is no obstacle.
    g().watch->setChecked(false);
    g().folder->setText(QStringLiteral("/нет/такой/папки"));
    EXPECT_EQ(g().save(), id);
}

// An error is tied to its cause: it goes as soon as that cause is cured, without another save, and
// stays when something else is edited. A title of blanks cures nothing, and a longer title does
// not bring the missing defendant.
TEST_F(CardTest, AnErrorOfTheFormGoesWhenItsCauseGoes)
{
    const auto a = party(QStringLiteral("Истцов"));
    const auto b = party(QStringLiteral("Ответчиков"));
    card.open_case(std::nullopt);
    g().save();
    ASSERT_EQ(g().err->text(), "Укажите наименование дела.");
    g().title->setText(QStringLiteral("   "));
    EXPECT_FALSE(g().err->isHidden()) << "blanks are no name";
    g().title->setText(QStringLiteral("Иск о долге"));
    EXPECT_TRUE(g().err->isHidden());

    add(a, QStringLiteral("Истец"));
    g().save();
    ASSERT_EQ(g().err->text(), "В деле должен быть минимум один истец и один ответчик.");
    g().title->setText(QStringLiteral("Иск о долге и неустойке"));
    EXPECT_FALSE(g().err->isHidden()) << "an edit elsewhere leaves the cause";
    // Adding the second side completes the pair of plaintiff and defendant, so the message goes at
    // once.
    add(b, QStringLiteral("Ответчик"));
    EXPECT_TRUE(g().err->isHidden());

    g().watch->setChecked(true);
    g().save();
    ASSERT_EQ(g().err->text(), "«Следить за папкой»: укажите существующую папку дела.");
    g().folder->setText(util::path_to_qstring(dir.path()));
    EXPECT_TRUE(g().err->isHidden());
    EXPECT_FALSE(card.case_id) << "nothing is saved by the edits";
}

TEST_F(CardTest, ACriminalCaseNeedsItsDefendedPersonAndAValidArticle)
{
    const auto accused = party(QStringLiteral("Сидоров"));
    const auto victim = party(QStringLiteral("Кузнецов"));
    card.open_case(std::nullopt);
    g().title->setText(QStringLiteral("Уголовное дело"));
    choose(g().procedure, QStringLiteral("УПК"));
    // A victim is a participant but not a person to be defended, so the case still lacks the one
    // it needs.
    add(victim, QStringLiteral("Потерпевший"));
    g().save();
    EXPECT_EQ(g().err->text(),
        "В уголовном деле укажите подзащитного: подозреваемого, обвиняемого, подсудимого или осуждённого.");
    // With exactly one defended person there is nothing to choose between, so the form picks that
    // person as represented. The victim is not offered in the list at all.
    add(accused, QStringLiteral("Обвиняемый"));
    EXPECT_EQ(g().represent->currentText(), "Сидоров (обвиняемый)") << "the single defended person is chosen";
    EXPECT_EQ(items(g().represent), (QStringList { "Не выбрано", "Сидоров (обвиняемый)" }));
    // The article is checked at the save and not while typing. The earlier causes are cured by
    // now, so the save gets as far as this field.
    g().article->setText(QStringLiteral("сто пятая"));
    g().save();
    EXPECT_TRUE(g().err->text().startsWith("«Статья УК РФ»: укажите в формате"));
    g().article->setText(QStringLiteral("ч. 1 ст. 105 УК РФ"));
    ASSERT_TRUE(g().save());
    EXPECT_EQ(repo::get_case(db(), *card.case_id)->to_int("represent_party_id"), accused);
}

// --- participants, represented party and client ---

TEST_F(CardTest, ParticipantsAreAddedOnceAndTheRepresentedPartyFollowsThem)
{
    card.open_case(std::nullopt);
    // The directory of parties is empty, so there is nothing to pick; the user is told where to
    // create one, and no empty row is added.
    g().add_participant();
    EXPECT_EQ(infos, QStringList { "Сначала добавьте участника в справочник: «Создать участника…»." });
    EXPECT_TRUE(g().participants.empty());

    const auto ivanov = party(QStringLiteral("Иванов"));
    const auto petrov = party(QStringLiteral("Петров"), false, QStringLiteral("ЮЛ"));
    // Parties created directly in the store reach the open card through this notice, which fills
    // the pick list.
    emit ctx->data_changed(QStringLiteral("parties"));
    EXPECT_EQ(items(g().party_pick), (QStringList { "Иванов (ФЛ)", "Петров (ЮЛ)" }));
    add(ivanov, QStringLiteral("Истец"));
    // The pair of party and role decides what is a duplicate: this second call is dropped, while
    // the same party as "Третье лицо" gets a row of its own. Four calls thus give three rows.
    add(ivanov, QStringLiteral("Истец"));
    add(ivanov, QStringLiteral("Третье лицо"));
    add(petrov, QStringLiteral("Ответчик"));
    EXPECT_EQ(column(g().parts_table, 0), (QStringList { "Иванов", "Иванов", "Петров" }));
    EXPECT_EQ(column(g().parts_table, 1), (QStringList { "Истец", "Третье лицо", "Ответчик" }));
    // A third party is not offered for representation, so Иванов appears once, for his role as
    // plaintiff.
    EXPECT_EQ(items(g().represent), (QStringList { "Не выбрано", "Иванов (истец)", "Петров (ответчик)" }));

    g().represent->setCurrentIndex(2);
    // Removes Иванов as plaintiff. The list of represented parties is rebuilt, and the choice of
    // Петров has to be found again although his position in it has changed.
    g().parts_table->selectRow(0);
    g().remove_participant();
    EXPECT_EQ(g().represent->currentText(), "Петров (ответчик)") << "the choice survives other removals";
    // Row 1 is Петров now, as the rows have moved up. With him goes the represented party, since a
    // choice may not outlive its participant.
    g().parts_table->selectRow(1);
    g().remove_participant();
    EXPECT_EQ(g().represent->currentText(), "Не выбрано");
    EXPECT_EQ(g().participants.size(), 1u);

    // A case without a represented party shows none, whatever came before.
    repo::CaseForm form;
    form.represent_party_id = ivanov;
    const auto first = civil_case(QStringLiteral("С представляемым"), ivanov, petrov, form);
    const auto second = civil_case(QStringLiteral("Без представляемого"), ivanov, petrov);
    card.open_case(first);
    EXPECT_EQ(g().represent->currentText(), "Иванов (истец)");
    // Opened right after a case that has a represented party, to show that the earlier choice does
    // not linger in the reused form.
    card.open_case(second);
    EXPECT_EQ(g().represent->currentText(), "Не выбрано");
}

TEST_F(CardTest, TwoDefendedPersonsAreNotChosenForTheUserAndOtherRolesAreNotOffered)
{
    const auto one = party(QStringLiteral("Первый"));
    const auto two = party(QStringLiteral("Второй"));
    const auto witness = party(QStringLiteral("Свидетелев"));
    card.open_case(std::nullopt);
    add(witness, QStringLiteral("Истец"));
    // Chooses the plaintiff as represented, which is possible as long as no criminal procedure is
    // set.
    g().represent->setCurrentIndex(1);
    choose(g().procedure, QStringLiteral("УПК"));
    EXPECT_EQ(g().represent->currentText(), "Не выбрано") << "a plaintiff defends no one";
    add(one, QStringLiteral("Подсудимый"));
    EXPECT_EQ(g().represent->currentText(), "Первый (подсудимый)");
    // Clears the automatic choice, so that the next addition shows whether the form chooses again.
    // With two defended persons it must not; the list then holds the empty entry and both of them.
    g().represent->setCurrentIndex(0);
    add(two, QStringLiteral("Осуждённый"));
    EXPECT_EQ(g().represent->currentText(), "Не выбрано");
    EXPECT_EQ(g().represent->count(), 3);
}

TEST_F(CardTest, TheClientHintSaysWhichRuleMakesTheClient)
{
    const auto client = party(QStringLiteral("Доверитель"), true);
    // The name looks like markup on purpose: a hint that took names as rich text would format it
    // instead of showing it letter by letter.
    const auto other = party(QStringLiteral("<i>Не клиент</i>"));
    const auto former = party(QStringLiteral("Бывший клиент"), true);
    repo::CaseForm form;
    form.client_party_id = std::optional<std::int64_t>(former);
    const auto id = civil_case(QStringLiteral("Дело"), client, other, form);
    // The mark is taken away after the case is stored. The case has to keep its client, so the
    // list holds the marked clients plus the one this case already names.
    db().run("UPDATE party SET is_client=0 WHERE id=?", { former });

    card.open_case(id);
    EXPECT_EQ(g().client->currentText(), "Бывший клиент") << "a client no longer marked stays the case's client";
    EXPECT_EQ(
        items(g().client), (QStringList { "Не указан (по «Представляю интересы»)", "Доверитель", "Бывший клиент" }));
    EXPECT_TRUE(g().client_hint->isHidden());
    EXPECT_TRUE(g().btn_client_card->isEnabled());

    // With no client of its own the case falls back to the represented party. None is chosen yet,
    // so there is no client, the card button is off and the hint explains the rule.
    g().client->setCurrentIndex(0);
    EXPECT_EQ(g().client_hint->text(),
        "Клиент — участник справочника с пометкой «Клиент»: для него ведётся карточка "
        "(договор, журнал, задачи, учёт времени).");
    EXPECT_FALSE(g().btn_client_card->isEnabled());
    // The represented party carries the client mark, so it becomes the effective client while the
    // client field itself stays unset.
    g().represent->setCurrentIndex(g().represent->findText(QStringLiteral("Доверитель (истец)")));
    EXPECT_EQ(g().client_hint->text(), "Клиент по полю «Представляю интересы»: Доверитель.");
    EXPECT_EQ(g().effective_client(), client);
    EXPECT_TRUE(g().btn_client_card->isEnabled());
    EXPECT_EQ(g().client_hint->textFormat(), Qt::PlainText);

    // The client card opens without blocking, and it opens for the party found through the
    // fallback.
    g().open_client_card();
    ASSERT_TRUE(g().client_dialog);
    EXPECT_EQ(g().client_dialog->party_id, client);
    g().client_dialog->reject();
    QCoreApplication::processEvents();
    EXPECT_FALSE(g().client_dialog);
}

TEST_F(CardTest, APartyCreatedFromTheCardJoinsWithTheRoleChosenThen)
{
    card.open_case(std::nullopt);
    // The role is set before the dialog opens; the party saved there joins the case with it and
    // needs no further step.
    choose(g().role_pick, QStringLiteral("Ответчик"));
    g().create_party();
    // The dialog does not block, so the test finds it among the tab's children and fills it in by
    // hand.
    auto* dlg = g().findChild<PartyDialog*>();
    ASSERT_NE(dlg, nullptr);
    dlg->f.at("name")->setText(QStringLiteral("ООО «Ромашка»"));
    dlg->kind->setCurrentIndex(2);
    dlg->is_client->setChecked(true);
    dlg->_save();
    ASSERT_EQ(g().participants.size(), 1u);
    EXPECT_EQ(g().participants[0].name, "ООО «Ромашка»");
    EXPECT_EQ(g().participants[0].role, "Ответчик");
    // Saving also refreshes the lists on the card: the new party is offered as a client because of
    // its mark and is already selected in the pick list.
    EXPECT_GE(g().client->findText(QStringLiteral("ООО «Ромашка»")), 0);
    EXPECT_EQ(g().party_pick->currentText(), "ООО «Ромашка» (ЮЛ)");

    g().create_party();
    // Lets the first dialog, closed by its save, be deleted, so that the search below finds just
    // the new one.
    QCoreApplication::processEvents();
    auto dialogs = g().findChildren<PartyDialog*>();
    ASSERT_EQ(dialogs.size(), 1);
    dialogs[0]->reject();
    EXPECT_EQ(g().participants.size(), 1u) << "a cancelled dialog adds no one";
}

TEST_F(CardTest, TheFolderIsChosenWithNativeSeparatorsAndRefreshedAfterASave)
{
    card.open_case(std::nullopt);
    // No folder is prepared yet, so the chooser behaves as cancelled. It starts in the home
    // directory because the field is empty.
    g().pick_folder();
    EXPECT_EQ(dir_starts, QStringList { QDir::homePath() });
    // The detour through "." and ".." has to be cleaned away; "sub" need not exist, as the path is
    // shortened as text.
    chosen_dir = util::path_to_qstring(dir.path()) + QStringLiteral("/./sub/..");
    g().pick_folder();
    EXPECT_EQ(g().folder->text(), QDir::toNativeSeparators(util::path_to_qstring(dir.path())));

    // Three ways to have no usable folder: nothing entered, a path that does not exist, and a file
    // where a folder is needed. Each is refused before anything is saved.
    for (const QString& bad :
        QStringList { QString(), QStringLiteral("/нет/такой"), util::path_to_qstring(dir / "data" / "data.db") }) {
        g().folder->setText(bad);
        g().refresh_from_folder();
        EXPECT_EQ(g().err->text(), "Укажите существующую папку дела.") << bad.toStdString();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM cases"), 0);

    g().folder->setText(QStringLiteral("\"") + util::path_to_qstring(dir.path()) + QStringLiteral("\""));
    // The folder is fine now, but the form still has no title. The refresh saves the case first
    // and gives up when that save is refused, as the analysis needs a case to belong to.
    g().refresh_from_folder();
    EXPECT_TRUE(started.isEmpty()) << "a refused save starts nothing";
    const auto a = party(QStringLiteral("А"));
    const auto b = party(QStringLiteral("Б"));
    emit ctx->data_changed(QStringLiteral("parties"));
    g().title->setText(QStringLiteral("Дело"));
    add(a, QStringLiteral("Истец"));
    add(b, QStringLiteral("Ответчик"));
    g().refresh_from_folder();
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].first, util::path_to_qstring(dir.path()));
    // The start receives the id that the save has just given the card, which shows the order: save
    // first, then start.
    EXPECT_EQ(started[0].second, card.case_id);
    // The box of the start does not wait for its answer, and goes once the
    // task moves on: here it stops for the consent.
    auto open_box = [this]() -> QMessageBox* {
        // Boxes closed earlier may still be children of the tab, so only a visible one counts as
        // open.
        for (QMessageBox* b : g().findChildren<QMessageBox*>())
            if (b->isVisible())
                return b;
        return nullptr;
    };
    // A guarded pointer, because the box may be deleted when it closes; the checks below accept
    // both a deleted and a hidden one.
    QPointer<QMessageBox> box = open_box();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(),
        "Обработка папки запущена: будут проанализированы только новые и изменённые файлы. "
        "Ход выполнения — внизу левой панели.");
    tasks::Task t;
    // Not the number the start callback returned, so news of this task must leave the box alone.
    // The error signal with task 0 below tests the same.
    t.id = 2;
    t.kind = QStringLiteral("folder_analysis");
    t.status = tasks::TaskStatus::WAITING_INPUT;
    emit ctx->task_settled(t);
    emit ctx->task_error(0, std::make_exception_ptr(std::runtime_error("x")));
    EXPECT_TRUE(box && box->isVisible()) << "another task's news leaves it";
    // The number the start callback handed back, so this is the task the box is about. Waiting for
    // input is enough to close it; the task need not have finished.
    t.id = 1;
    emit ctx->task_settled(t);
    EXPECT_TRUE(!box || !box->isVisible());

    // A failure of the start closes it as well.
    g().refresh_from_folder();
    // The second start opens a box of its own, and the callback returns 1 again, so the error
    // signal for task 1 is meant for it.
    box = open_box();
    ASSERT_TRUE(box);
    emit ctx->task_error(1, std::make_exception_ptr(std::runtime_error("x")));
    EXPECT_TRUE(!box || !box->isVisible());
}

} // namespace
