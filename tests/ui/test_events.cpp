// The events tab and the event dialog over a real register: the cells of an
// event row, the saved-case check, deletion after a question, the dialog's
// refusals, the kind proposed from the ticked documents until the lawyer
// picks one, the documents it offers, the final-form date and claim days
// it stores, and the one notice of a save.
#include "case_ui_fixture.h"
#include "ui/dialogs/event.h"
#include "ui/pages/case_card.h"
#include "ui/pages/events_tab.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>

using namespace verdolina;
using namespace verdolina::ui;
namespace vt = verdolina::testing;

namespace {

// The fixture gives the tests one saved case with two parties. The base supplies the register and
// the scripted message windows: questions and infos collect the texts shown, and answer_yes
// decides how a question is answered, so a test sets it before the call that asks.
struct EventsTest : vt::CaseUi {
    EventsTest()
    {
        const auto a = party(QStringLiteral("А"));
        const auto b = party(QStringLiteral("Б"));
        case_id = civil_case(QStringLiteral("Дело"), a, b);
    }
    // Finds a document by the name the list shows and sets its check mark, so the dialog reacts as
    // it would to a click. A name that is not listed records a failure without stopping the test,
    // and the checks after it still run.
    void tick(EventDialog& dlg, const QString& name, bool on = true)
    {
        for (int i = 0; i < dlg.docs->count(); ++i)
            if (dlg.docs->item(i)->text() == name) {
                dlg.docs->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
                return;
            }
        ADD_FAILURE() << "no document " << name.toStdString();
    }
    // Returns the names in list order, so comparing the result checks both which documents are
    // offered and their sequence.
    static QStringList names(EventDialog& dlg)
    {
        QStringList out;
        for (int i = 0; i < dlg.docs->count(); ++i)
            out << dlg.docs->item(i)->text();
        return out;
    }
    std::int64_t case_id = 0;
};

TEST_F(EventsTest, AnEventRowShowsItsCells)
{
    repo::EventRow e;
    // The stored ISO date comes out as day.month.year, the paths shrink to file names, the line
    // break in the comment becomes a space, and the kind key turns into its label. The last cell
    // counts the documents.
    e.date = QStringLiteral("2024-03-05");
    e.documents = { "/дело/а.pdf", "/дело/б.pdf", "/дело/папка/в.docx" };
    e.comment = QStringLiteral("строка\nвторая");
    e.doc_kind = QStringLiteral("ruling");
    EXPECT_EQ(event_cells(e),
        (QVariantList { "05.03.2024", "а.pdf, б.pdf, в.docx", "строка вторая", "Определение суда", "3" }));

    // A fourth document brings out the limit of three names: the cell ends with an ellipsis while
    // the count still says 4.
    e.documents << "/дело/г.pdf";
    e.comment_priority = true;
    e.comment = QString(200, QLatin1Char('x'));
    // Text that is no date is shown as it is, while an unknown kind key gives an empty cell.
    e.date = QStringLiteral("весной");
    e.doc_kind = QStringLiteral("unknown");
    const QVariantList cells = event_cells(e);
    EXPECT_EQ(cells[0], "весной");
    EXPECT_EQ(cells[1], "а.pdf, б.pdf, в.docx…");
    // The priority mark counts towards the length of the cell: 12 characters of prefix and 108 of
    // the 200 letters make 120.
    EXPECT_EQ(cells[2].toString(), QStringLiteral("[приоритет] ") + QString(108, QLatin1Char('x')));
    EXPECT_EQ(cells[3], "");
    EXPECT_EQ(cells[4], "4");

    // A row with nothing filled in must still give five cells, with a zero count and no
    // placeholder for the date.
    EXPECT_EQ(event_cells(repo::EventRow {}), (QVariantList { "", "", "", "", "0" }));
}

TEST_F(EventsTest, TheTabNeedsASavedCaseAndDeletesAfterAQuestion)
{
    CaseCard card(*ctx, {});
    // A card opened without an id stands for a case not yet saved, so there is no case id an event
    // could be stored under. Adding must stop at the notice and create no dialog.
    card.open_case(std::nullopt);
    card.events->add();
    EXPECT_EQ(infos, QStringList { "Сначала сохраните дело на вкладке «Общие сведения»." });
    EXPECT_FALSE(card.events->dialog);

    const auto doc = document(case_id, QStringLiteral("/дело/а.pdf"));
    // This event owns a document, so that deleting it later shows what becomes of the link.
    const auto first = repo::save_event(
        db(), case_id, { .date = QStringLiteral("2024-01-01"), .comment = QStringLiteral("первое") }, { doc });
    repo::save_event(db(), case_id, { .date = QStringLiteral("2024-02-01"), .comment = QStringLiteral("второе") }, {});
    card.open_case(case_id);
    ASSERT_EQ(card.events->table->rowCount(), 2);

    QSignalSpy changed(ctx.get(), &AppContext::data_changed);
    // With the answer "no", the question is asked but the row stays and no data_changed goes out.
    answer_yes = false;
    card.events->delete_();
    EXPECT_EQ(questions, QStringList { "Удалить событие? Документы останутся в деле." });
    EXPECT_EQ(card.events->table->rowCount(), 2);
    EXPECT_EQ(changed.count(), 0);
    answer_yes = true;
    // The test selects no row itself: deletion takes the row that is current after the case is
    // opened, here the event of 1 January.
    card.events->delete_();
    EXPECT_EQ(column(card.events->table, 2), QStringList { "второе" });
    EXPECT_EQ(kinds(changed), QStringList { "events" });
    // The document row must outlive its event with event_id cleared, otherwise it would point at
    // an event that is gone.
    EXPECT_EQ(count("SELECT COUNT(*) FROM document WHERE id=? AND event_id IS NULL", { doc }), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM event WHERE id=?", { first }), 0);

    // A double click edits the row's event; the saved dialog refills the table.
    emit card.events->table->cellDoubleClicked(0, 0);
    // The check runs after the emit has returned, so the tab has to open the dialog without
    // blocking and keep a pointer to it.
    ASSERT_TRUE(card.events->dialog);
    card.events->dialog->comment->setPlainText(QStringLiteral("второе, исправленное"));
    card.events->dialog->_save();
    EXPECT_EQ(column(card.events->table, 2), QStringList { "второе, исправленное" });
}

TEST_F(EventsTest, SavingNeedsSomethingAndAFinalFormNotBeforeTheEvent)
{
    // Without an event argument the dialog starts a new one: today's date, no kind, and 30 claim
    // days.
    EventDialog dlg(*ctx, case_id);
    QSignalSpy changed(ctx.get(), &AppContext::data_changed);
    EXPECT_EQ(dlg.windowTitle(), "Событие по делу");
    EXPECT_EQ(dlg.date->date(), QDate::currentDate());
    EXPECT_EQ(dlg.kind->currentText(), "Не указан");
    EXPECT_EQ(dlg.claim_days->value(), 30);
    // Three spaces count as an empty comment. With no kind and no ticked document either, there is
    // nothing to store and the save is refused.
    dlg.comment->setPlainText(QStringLiteral("   "));
    dlg._save();
    EXPECT_EQ(dlg.err->text(), "Добавьте комментарий, укажите вид документа или отметьте хотя бы один документ.");

    dlg.kind->setCurrentIndex(dlg.kind->findData(QStringLiteral("decision")));
    dlg.date->setDate(QDate(2024, 3, 10));
    dlg.final_check->setChecked(true);
    // 9 March is one day before the event of 10 March and is refused; below, 10 March itself is
    // accepted, so the two dates may be equal.
    dlg.final_date->setDate(QDate(2024, 3, 9));
    dlg._save();
    EXPECT_EQ(dlg.err->text(), "Дата изготовления в окончательной форме не может быть раньше даты события.");
    // Checked after both refusals: neither of them may write a row or announce a change.
    EXPECT_EQ(count("SELECT COUNT(*) FROM event"), 0);
    EXPECT_EQ(changed.count(), 0);

    dlg.final_date->setDate(QDate(2024, 3, 10));
    dlg._save();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(kinds(changed), QStringList { "events" });
    const auto ev = repo::list_events(db(), case_id).at(0);
    // The dialog must take over the id of the row it has just inserted.
    EXPECT_EQ(ev.id, dlg.event_id);
    EXPECT_EQ(ev.final_date, "2024-03-10");
    EXPECT_EQ(ev.doc_kind, "decision");

    // Another kind hides the final-form row and stores no final date.
    EventDialog edit(*ctx, case_id, ev);
    // The stored final date comes back as a ticked box, so the empty value below is due to the
    // change of kind and not to an unfilled field.
    EXPECT_TRUE(edit.final_check->isChecked());
    edit.kind->setCurrentIndex(edit.kind->findData(QStringLiteral("ruling")));
    EXPECT_FALSE(edit.data().final_date);
    edit._save();
    EXPECT_FALSE(repo::list_events(db(), case_id).at(0).final_date);
}

TEST_F(EventsTest, TheKindFollowsTheTopmostTickedDocumentUntilTheLawyerPicksOne)
{
    // Documents 1 and 3 carry one kind, document 2 another, and document 4 none. The differing
    // kinds show which ticked document decided.
    document(case_id, QStringLiteral("/дело/1.pdf"), QStringLiteral("Решение суда"));
    document(case_id, QStringLiteral("/дело/2.pdf"), QStringLiteral("Определение суда"));
    document(case_id, QStringLiteral("/дело/3.pdf"), QStringLiteral("Решение суда"));
    document(case_id, QStringLiteral("/дело/4.pdf"));
    EventDialog dlg(*ctx, case_id);
    EXPECT_EQ(names(dlg), (QStringList { "1.pdf", "2.pdf", "3.pdf", "4.pdf" }));
    tick(dlg, QStringLiteral("2.pdf"));
    EXPECT_EQ(dlg.kind->currentText(), "Определение суда");
    // Now 2 and 3 are ticked and 2 stands higher, so its kind remains. Ticking 1 afterwards puts a
    // decision on top and changes the proposal.
    tick(dlg, QStringLiteral("3.pdf"));
    EXPECT_EQ(dlg.kind->currentText(), "Определение суда") << "a lower document does not decide";
    tick(dlg, QStringLiteral("1.pdf"));
    EXPECT_EQ(dlg.kind->currentText(), "Решение суда");
    // The loop ends with no document ticked. The kind must then keep its last proposal and not
    // fall back to "Не указан".
    for (const char* n : { "1.pdf", "2.pdf", "3.pdf" })
        tick(dlg, QString::fromUtf8(n), false);
    EXPECT_EQ(dlg.kind->currentText(), "Решение суда") << "unticking keeps the proposal";

    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the signal is sent by hand to mark the kind as picked. Without it, ticking 2.pdf below would
    // propose a kind again.
    emit dlg.kind->activated(dlg.kind->currentIndex());
    dlg.kind->setCurrentIndex(0);
    tick(dlg, QStringLiteral("2.pdf"));
    EXPECT_EQ(dlg.kind->currentText(), "Не указан") << "the lawyer's pick stands";
}

TEST_F(EventsTest, TheDialogOffersFreeAndOwnDocumentsAndKeepsAStoredKind)
{
    // Three documents cover the three situations: linked to the edited event, linked to another
    // event, and linked to none.
    const auto own = document(case_id, QStringLiteral("/дело/своё.pdf"), QStringLiteral("Определение суда"));
    const auto other = document(case_id, QStringLiteral("/дело/чужое.pdf"));
    document(case_id, QStringLiteral("/дело/свободное.pdf"), QStringLiteral("Решение суда"));
    repo::save_event(
        db(), case_id, { .date = QStringLiteral("2024-01-01"), .comment = QStringLiteral("x") }, { other });
    // The stored date carries a time, and the stored kind differs from that of the linked
    // document. Both differences are needed by the checks below.
    const auto id = repo::save_event(
        db(), case_id, { .date = QStringLiteral("2024-02-03T10:00:00"), .doc_kind = QStringLiteral("claim") }, { own });
    repo::EventRow ev;
    // The case has two events, so the edited one is looked up by its id and not by its place in
    // the list.
    for (const auto& e : repo::list_events(db(), case_id))
        if (e.id == id)
            ev = e;

    EventDialog dlg(*ctx, case_id, ev);
    EXPECT_EQ(dlg.date->date(), QDate(2024, 2, 3)) << "the time after the date is dropped";
    // The document of the other event is left out. The list does not follow the order of
    // insertion: the free document was stored last and stands first.
    EXPECT_EQ(names(dlg), (QStringList { "свободное.pdf", "своё.pdf" }));
    EXPECT_EQ(dlg.checked_documents(), std::vector<std::int64_t> { own });
    // Ticking the event's own document while the dialog opens must not replace the stored claim
    // with that document's kind.
    EXPECT_EQ(dlg.kind->currentText(), "Претензия");
    tick(dlg, QStringLiteral("свободное.pdf"));
    EXPECT_EQ(dlg.kind->currentText(), "Претензия") << "a stored kind is the lawyer's own";
    // Both documents are unticked so that the save further down has a link to remove.
    tick(dlg, QStringLiteral("свободное.pdf"), false);
    tick(dlg, QStringLiteral("своё.pdf"), false);

    // Claim days equal to the setting are not stored; others are.
    EXPECT_FALSE(dlg.data().claim_days);
    // The field opened with the value of the setting. 45 differs from it, so data() now returns
    // the number instead of an empty value.
    dlg.claim_days->setValue(45);
    EXPECT_EQ(dlg.data().claim_days, 45);
    dlg._save();
    const auto saved = repo::list_events(db(), case_id);
    // The edited event is the later of the two and stands last in the list.
    EXPECT_EQ(saved.back().claim_days, 45);
    EXPECT_TRUE(saved.back().documents.isEmpty()) << "an unticked document is unlinked";
}

TEST_F(EventsTest, AnEmptyCaseShowsTheHintAndAStoredClaimPeriodIsClamped)
{
    // The setting is written before the dialog is made, since the field is filled on construction.
    // 400 exceeds the largest allowed period and is brought down to 365.
    db().set_setting(QStringLiteral("deadlines"), util::Json { { "claim_days", 400 } });
    EventDialog dlg(*ctx, case_id);
    EXPECT_EQ(dlg.docs->count(), 0);
    bool hint = false;
    // The hint is looked up by the start of its text among the labels of the dialog.
    for (auto* l : dlg.findChildren<QLabel*>())
        hint = hint || l->text().startsWith(QStringLiteral("Свободных документов нет."));
    EXPECT_TRUE(hint);
    EXPECT_EQ(dlg.claim_days->value(), 365);
    // The dialog is never shown here, so isVisible() would be false for any child. isHidden()
    // tells whether the banner itself was hidden.
    EXPECT_TRUE(dlg.deadline_hint->isHidden()) << "no kind, no preview";
}

TEST_F(EventsTest, TheBannerPreviewsTheDeadlinesOfTheKindAsEntered)
{
    EventDialog dlg(*ctx, case_id);
    // No save takes place: changing the fields is enough to bring the preview up to date. 4 March
    // plus 10 claim days gives 14 March for the answer, and the right to go to court starts a day
    // later, on the 15th.
    dlg.date->setDate(QDate(2025, 3, 4));
    dlg.kind->setCurrentIndex(dlg.kind->findData(QStringLiteral("claim")));
    dlg.claim_days->setValue(10);
    EXPECT_FALSE(dlg.deadline_hint->isHidden());
    EXPECT_EQ(dlg.deadline_hint->text(),
        QStringLiteral("Сроки по событию: Последний день ответа на претензию — 14.03.2025; Право обратиться в суд "
                       "(претензионный порядок соблюдён) — 15.03.2025. ")
            + deadlines::CHECK_NOTE);
    // This kind starts no deadline, so the banner must disappear instead of keeping the text of
    // the former kind.
    dlg.kind->setCurrentIndex(dlg.kind->findData(QStringLiteral("other")));
    EXPECT_TRUE(dlg.deadline_hint->isHidden());
    // The copy of a verdict starts a deadline only in a case with a stored verdict.
    dlg.kind->setCurrentIndex(dlg.kind->findData(QStringLiteral("decision_copy")));
    EXPECT_TRUE(dlg.deadline_hint->isHidden());
    // The verdict goes straight into the database, which the open dialog does not notice, so
    // _update_kind() is called to compute the preview again. The deadline runs from the date in
    // the dialog: 4 March plus 15 days is 19 March.
    db().run("INSERT INTO event(case_id, date, doc_kind) VALUES(?, '2025-02-01', 'verdict')", { case_id });
    dlg._update_kind();
    EXPECT_TRUE(dlg.deadline_hint->text().startsWith(
        QStringLiteral("Сроки по событию: Апелляционная жалоба (от вручения копии приговора) — 19.03.2025.")));
}

TEST_F(EventsTest, DatesKeepToTheCaseYearsAndAFarOneIsAskedAboutOnce)
{
    EventDialog dlg(*ctx, case_id);
    EXPECT_EQ(dlg.date->minimumDate(), QDate(1900, 1, 1));
    EXPECT_EQ(dlg.date->maximumDate(), QDate(2100, 12, 31));
    EXPECT_EQ(dlg.final_date->maximumDate(), QDate(2100, 12, 31));
    // December 9999 used to hang the preview; the field keeps to 2100.
    dlg.kind->setCurrentIndex(dlg.kind->findData(QStringLiteral("decision")));
    // The field pulls the date back to its maximum. The limit applies to what is entered, not to
    // what is computed, so a deadline that falls in 2101 is still shown.
    dlg.date->setDate(QDate(9999, 12, 15));
    EXPECT_EQ(dlg.date->date(), QDate(2100, 12, 31));
    EXPECT_TRUE(dlg.deadline_hint->text().contains(QStringLiteral(".2101")));

    // A date from 1900, on both fields: asked once; «Нет» keeps the dialog.
    dlg.date->setDate(QDate(1900, 1, 10));
    dlg.final_check->setChecked(true);
    // The final date equals the event date and so passes the order check, which leaves the
    // question about the far date as the one thing that can stop the save.
    dlg.final_date->setDate(QDate(1900, 1, 10));
    dlg._save();
    EXPECT_EQ(questions, QStringList { QStringLiteral("Дата 10.01.1900 — верно?") });
    EXPECT_EQ(count("SELECT COUNT(*) FROM event"), 0);
    answer_yes = true;
    dlg._save();
    // The list holds one question from the refused save and one from the accepted save, not two
    // for each.
    EXPECT_EQ(questions.size(), 2) << "one question for the two fields of the same day";
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(repo::list_events(db(), case_id).at(0).date, "1900-01-10");

    // A near date asks nothing.
    questions.clear();
    // The new dialog keeps today's date, so a comment alone is enough to save it without a
    // question.
    EventDialog near(*ctx, case_id);
    near.comment->setPlainText(QStringLiteral("заседание"));
    near._save();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(near.result(), QDialog::Accepted);
}

TEST_F(EventsTest, AStoredPlaceholderDateOpensWithTodayAndSaysWhy)
{
    repo::EventRow ev;
    // The row is written with SQL and the EventRow is filled to match it, which brings in a date
    // that the dialog's own field would not accept.
    ev.id = db().insert("INSERT INTO event(case_id, date, doc_kind, final_date) VALUES(?, '9999-12-31', 'decision', "
                        "'9999-12-31')",
        { case_id });
    ev.case_id = case_id;
    ev.date = QStringLiteral("9999-12-31");
    ev.doc_kind = QStringLiteral("decision");
    ev.final_date = QStringLiteral("9999-12-31");
    EventDialog dlg(*ctx, case_id, ev);
    // A date beyond 2100 cannot be put in the field, so today stands in for it and the final-form
    // box is left unticked. The error text is already there on opening, before any save, so that
    // the replaced date does not go unnoticed.
    EXPECT_EQ(dlg.date->date(), QDate::currentDate());
    EXPECT_FALSE(dlg.final_check->isChecked());
    EXPECT_FALSE(dlg.err->isHidden());
    EXPECT_EQ(dlg.err->text(),
        QStringLiteral("Сохранённая дата «31.12.9999» вне допустимых пределов: укажите год от 1900 до 2100."));
    EXPECT_EQ(repo::list_events(db(), case_id).at(0).date, "9999-12-31") << "nothing changes until saved";
}

} // namespace
