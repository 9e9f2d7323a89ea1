// The page «Мои дела» over a real register: an empty register, the table's
// cells, search and filters on every edit, filter choices that survive or
// vanish, archiving and restoring, the change notices it follows, and the
// trip to the card and back with the card's unsaved-changes question.
#include "case_ui_fixture.h"
#include "ui/main_window.h"
#include "ui/pages/case_card.h"
#include "ui/pages/cases.h"
#include "ui/pages/general_tab.h"
#include "ui/widgets.h"
#include "ui/window_services_from_context.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace verdolina;
using namespace verdolina::ui;
namespace vt = verdolina::testing;

namespace {

// Tests steer the fixture by setting answer_yes or save_answer before an action and read the texts
// of the questions asked from questions afterwards. The helpers read the combo boxes and the table
// as the user would see them.
struct CasesPageTest : vt::CaseUi {
    static QStringList items(QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // ASSERT_GE returns from this function alone, which is why it returns void: a missing item
    // marks the test as failed, leaves the box as it was, and the calling test runs on.
    static void choose(QComboBox* box, const QString& text)
    {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
    }
    static QStringList titles(CasesPage& page) { return column(page.table, 2); }
};

TEST_F(CasesPageTest, AnEmptyRegisterShowsNoRowsAndOnlyTheAllItems)
{
    CasesPage page(*ctx);
    EXPECT_EQ(page.table->rowCount(), 0);
    EXPECT_FALSE(page.btn_archive->isEnabled());
    EXPECT_EQ(page.btn_archive->text(), "В &архив");
    EXPECT_EQ(items(page.f_client), QStringList { "Все клиенты" });
    EXPECT_EQ(items(page.f_stage), QStringList { "Все стадии" });
    EXPECT_EQ(items(page.f_branch), QStringList { "Все разделы права" });
    // The extra parentheses keep the commas of the braced list from being read by the preprocessor
    // as further macro arguments.
    EXPECT_EQ(items(page.f_status), (QStringList { "Активные", "Архив", "Все" }));
    EXPECT_EQ(
        items(page.f_sort), (QStringList { "Сначала новые", "По наименованию", "По клиенту", "Недавно изменённые" }));
    EXPECT_EQ(page.f_client->toolTip(), "Клиент");
    EXPECT_EQ(page.f_sort->accessibleName(), "Сортировка");
    // Index 0 of the stack is the list; opening a case makes the card the current widget instead.
    EXPECT_EQ(page.stack->currentIndex(), 0);
    EXPECT_EQ(page.search->placeholderText(), "Поиск по наименованию, участникам, клиенту, разделу права");
}

TEST_F(CasesPageTest, RowsCarryTheCaseCellsNewestFirst)
{
    const auto ivanov = party(QStringLiteral("Иванов"), true);
    const auto petrov = party(QStringLiteral("Петров"));
    repo::CaseForm form;
    form.branch = QStringLiteral("Взыскание долгов");
    form.stage = QStringLiteral("1 инстанция");
    form.client_party_id = std::optional<std::int64_t>(ivanov);
    const auto first = civil_case(QStringLiteral("Иванов против Петрова"), ivanov, petrov, form);
    // No form is passed, so the branch, client and stage cells of this case are blank below. Its
    // title holds tags, and the cell has to give back the same characters.
    const auto second = civil_case(QStringLiteral("<b>Заём</b>"), petrov, ivanov);
    // Backdating the first case fixes the order, so the newest-first check does not depend on two
    // inserts made at almost the same moment. It also gives the date column a known value.
    db().run("UPDATE cases SET created_at='2024-03-05T07:08:09.000Z' WHERE id=?", { first });

    CasesPage page(*ctx);
    ASSERT_EQ(page.table->rowCount(), 2);
    EXPECT_EQ(column(page.table, 0), (QStringList { QString::number(second), QString::number(first) }));
    EXPECT_EQ(titles(page), (QStringList { "<b>Заём</b>", "Иванов против Петрова" }));
    EXPECT_EQ(column(page.table, 1), (QStringList { "", "Взыскание долгов" }));
    EXPECT_EQ(column(page.table, 3), (QStringList { "", "Иванов" }));
    EXPECT_EQ(column(page.table, 4), (QStringList { "", "1 инстанция" }));
    EXPECT_EQ(page.table->item(1, 5)->text(), "Иванов (истец), Петров (ответчик)");
    // The expected text goes through fmt_dt as well, so the check does not depend on how a time is
    // displayed.
    EXPECT_EQ(page.table->item(1, 6)->text(), fmt_dt(QStringLiteral("2024-03-05T07:08:09.000Z")));
    // The first row is selected right after loading, without a click, and the archive button is
    // enabled along with it.
    EXPECT_EQ(selected_id(page.table).toLongLong(), second);
    EXPECT_TRUE(page.btn_archive->isEnabled());
    // The client box lists «Иванов» alone, because «Петров» was made without the client flag. The
    // stage box likewise has one stage, since the second case carries none.
    EXPECT_EQ(items(page.f_client), (QStringList { "Все клиенты", "Иванов" }));
    EXPECT_EQ(items(page.f_stage), (QStringList { "Все стадии", "1 инстанция" }));
}

TEST_F(CasesPageTest, SearchAndFiltersUpdateTheListOnEveryChange)
{
    const auto ivanov = party(QStringLiteral("Иванов"), true);
    const auto petrov = party(QStringLiteral("Петров"), true);
    repo::CaseForm debt;
    debt.branch = QStringLiteral("Взыскание долгов");
    debt.stage = QStringLiteral("Апелляция");
    debt.client_party_id = std::optional<std::int64_t>(ivanov);
    civil_case(QStringLiteral("Долг по расписке"), ivanov, petrov, debt);
    repo::CaseForm labour;
    labour.branch = QStringLiteral("Трудовые споры");
    labour.client_party_id = std::optional<std::int64_t>(petrov);
    civil_case(QStringLiteral("Восстановление на работе"), petrov, ivanov, labour);
    CasesPage page(*ctx);

    // Capitals have to find «расписке» in small letters. SQLite by default folds case for ASCII
    // letters only, so Cyrillic needs handling of its own.
    page.search->setText(QStringLiteral("РАСП"));
    EXPECT_EQ(titles(page), QStringList { "Долг по расписке" });
    page.search->setText(QStringLiteral("   "));
    EXPECT_EQ(page.table->rowCount(), 2) << "blanks search for nothing";
    // The search is cleared here, and below the stage and the branch go back to their first item
    // before the next box is tried, so each list shows the effect of one filter alone.
    page.search->clear();

    choose(page.f_stage, QStringLiteral("Апелляция"));
    EXPECT_EQ(titles(page), QStringList { "Долг по расписке" });
    choose(page.f_stage, QStringLiteral("Все стадии"));
    choose(page.f_branch, QStringLiteral("Трудовые споры"));
    EXPECT_EQ(titles(page), QStringList { "Восстановление на работе" });
    choose(page.f_branch, QStringLiteral("Все разделы права"));
    choose(page.f_sort, QStringLiteral("По наименованию"));
    EXPECT_EQ(titles(page), (QStringList { "Восстановление на работе", "Долг по расписке" }));

    // A chosen client who stops being a client: the very next reload lists
    // every client's cases and the box falls back to its first item.
    choose(page.f_client, QStringLiteral("Петров"));
    EXPECT_EQ(titles(page), QStringList { "Восстановление на работе" });
    // Direct SQL sends no change notice, so the page still shows the old state until data_changed
    // is emitted by hand below.
    db().run("UPDATE party SET is_client=0 WHERE id=?", { petrov });
    db().run("UPDATE cases SET client_party_id=NULL");
    emit ctx->data_changed(QStringLiteral("parties"));
    EXPECT_EQ(page.f_client->currentText(), "Все клиенты");
    EXPECT_EQ(page.table->rowCount(), 2);

    // The stage box offers what listed cases carry, and a stage that is
    // still carried stays chosen through a reload.
    choose(page.f_stage, QStringLiteral("Апелляция"));
    page.reload();
    EXPECT_EQ(page.f_stage->currentText(), "Апелляция");
}

TEST_F(CasesPageTest, ArchivingAsksFirstAndRestoringDoesNot)
{
    const auto a = party(QStringLiteral("А"));
    const auto b = party(QStringLiteral("Б"));
    const auto older = civil_case(QStringLiteral("Старое дело"), a, b);
    const auto newer = civil_case(QStringLiteral("Новое дело"), a, b);
    CasesPage page(*ctx);
    // The spy is attached after the cases and the page exist, so it counts just the notices that
    // the archiving itself sends.
    QSignalSpy changed(ctx.get(), &AppContext::data_changed);

    // The newest case sits in the first row and is selected, so the question names «Новое дело».
    // Answering no has to leave the row in place and send no notice.
    answer_yes = false;
    page.btn_archive->click();
    EXPECT_EQ(questions,
        QStringList { "Перенести дело «Новое дело» в архив? Сроки и наблюдение за папкой по нему "
                      "перестанут напоминать; дело останется в фильтре «Архив»." });
    EXPECT_EQ(page.table->rowCount(), 2);
    EXPECT_EQ(changed.count(), 0);

    answer_yes = true;
    page.btn_archive->click();
    // One archiving sends two notices in this order: the list changes, and so do the deadlines,
    // which stop reminding for an archived case.
    EXPECT_EQ(kinds(changed), (QStringList { "cases", "deadlines" }));
    // The status filter still stands at «Активные», so the archived row disappears and the
    // selection moves to the remaining case. That case is active, hence the button keeps its
    // archiving caption.
    EXPECT_EQ(titles(page), QStringList { "Старое дело" });
    EXPECT_EQ(selected_id(page.table).toLongLong(), older);
    EXPECT_EQ(page.btn_archive->text(), "В &архив");

    choose(page.f_status, QStringLiteral("Все"));
    // With «Все» the archived case is listed again, marked by a suffix on its title. It is the
    // selected row, which turns the button into the restoring one.
    EXPECT_EQ(titles(page), (QStringList { "Новое дело (архив)", "Старое дело" }));
    EXPECT_EQ(page.btn_archive->text(), "Вернуть из &архива");
    // The list of questions grows until it is cleared; without this the check after the next click
    // would see the two earlier ones.
    questions.clear();
    page.btn_archive->click();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(repo::get_case(db(), newer)->to_int("archived"), 0);
    EXPECT_EQ(titles(page), (QStringList { "Новое дело", "Старое дело" }));
}

TEST_F(CasesPageTest, OnlyCaseAndPartyNoticesReloadTheListAlsoBehindTheCard)
{
    // The page is built before the case exists, so its table stays at 0 rows until a reload. A
    // count that is still 0 therefore shows that a notice was ignored.
    CasesPage page(*ctx);
    const auto a = party(QStringLiteral("А"));
    const auto b = party(QStringLiteral("Б"));
    civil_case(QStringLiteral("Дело"), a, b);
    for (const char* kind : { "events", "tasks", "deadlines" }) {
        emit ctx->data_changed(QString::fromLatin1(kind));
        EXPECT_EQ(page.table->rowCount(), 0) << kind;
    }
    // An empty card now covers the list. The «cases» notice must still reload the table behind it,
    // or the user would come back to old rows.
    page.open_case(std::nullopt);
    emit ctx->data_changed(QStringLiteral("cases"));
    EXPECT_EQ(page.table->rowCount(), 1);
}

TEST_F(CasesPageTest, TheCardOpensWithoutAQuestionAndAsksOnlyWhenLeftWithEdits)
{
    const auto a = party(QStringLiteral("А"));
    const auto b = party(QStringLiteral("Б"));
    const auto first = civil_case(QStringLiteral("Первое"), a, b);
    const auto second = civil_case(QStringLiteral("Второе"), a, b);
    CasesPage page(*ctx);
    page.show();
    // The letter occurs in both titles, so both rows stay listed; the text itself is compared
    // after the return from the card.
    page.search->setText(QStringLiteral("о"));

    page.btn_new->click();
    EXPECT_EQ(page.stack->currentWidget(), page.card());
    EXPECT_FALSE(page.card()->case_id);
    EXPECT_TRUE(questions.isEmpty());

    EXPECT_TRUE(page.open_case(first)) << "an untouched card is left without a question";
    EXPECT_TRUE(questions.isEmpty());
    page.card()->general->title->setText(QStringLiteral("Первое, исправленное"));
    // On «cancel» open_case returns false and changes nothing: the card keeps its case and the
    // edited title.
    save_answer = QStringLiteral("cancel");
    EXPECT_FALSE(page.open_case(second));
    // The question quotes the title as typed in the field, while the database still holds
    // «Первое».
    EXPECT_EQ(questions, QStringList { "Сохранить изменения в деле «Первое, исправленное»?" });
    EXPECT_EQ(page.card()->case_id, first);
    EXPECT_EQ(page.card()->general->title->text(), "Первое, исправленное");

    save_answer = QStringLiteral("discard");
    page.card()->go_back();
    EXPECT_EQ(page.stack->currentIndex(), 0);
    EXPECT_EQ(page.search->text(), "о");
    EXPECT_EQ(page.table->currentRow(), 0);
    // focusWidget() names the child that last received focus inside the page, so the check does
    // not need the window to be active on the desktop.
    EXPECT_EQ(page.focusWidget(), page.table);
    EXPECT_EQ(repo::get_case(db(), first)->to_text("title"), "Первое");

    // A double click on a row opens its case.
    page.table->selectRow(1);
    emit page.table->cellDoubleClicked(1, 0);
    EXPECT_EQ(page.card()->case_id, selected_id(page.table).toLongLong());
    EXPECT_EQ(page.stack->currentWidget(), page.card());
}

TEST_F(CasesPageTest, TheMainWindowOpensACaseOnANamedTabAndAsksBeforeClosingOverEdits)
{
    const auto a = party(QStringLiteral("А"));
    const auto b = party(QStringLiteral("Б"));
    const auto id = civil_case(QStringLiteral("Дело"), a, b);
    auto window = make_main_window(*ctx);
    auto* page = qobject_cast<CasesPage*>(window->pages.at(QStringLiteral("cases")));
    ASSERT_NE(page, nullptr);
    // Going to another page first means that open_case must switch back to «cases» itself.
    window->go(QStringLiteral("parties"));
    EXPECT_TRUE(window->open_case(id, {}, QStringLiteral("events")));
    EXPECT_EQ(window->current_key(), "cases");
    EXPECT_EQ(page->card()->case_id, id);
    EXPECT_EQ(page->card()->tabs->currentWidget(), page->card()->tab_named(QStringLiteral("events")));

    page->card()->general->title->setText(QStringLiteral("Другое"));
    save_answer = QStringLiteral("cancel");
    // A new QCloseEvent starts out accepted, so a refused one proves that the window ignored it.
    // sendEvent delivers at once, and the result can be read on the next line.
    QCloseEvent ev;
    QApplication::sendEvent(window.get(), &ev);
    EXPECT_FALSE(ev.isAccepted());
    EXPECT_EQ(questions, QStringList { "Сохранить изменения в деле «Другое»?" });
    // The edits are still there and save_answer is still «cancel», so even opening the same case
    // is refused.
    EXPECT_FALSE(window->open_case(id)) << "the user stays in the card";
}

} // namespace
