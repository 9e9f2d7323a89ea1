// The generation preview over the caller's own items: the rows it shows and
// which of them can be edited, every keystroke written straight into the
// item, hiding a fragment, read-only items, the highlight, the count of
// documents and the expert send with its confirmation.
#include "expert_mode/expert_mode.h"
#include "repo_fixture.h"
#include "support/qt_app.h"
#include "ui/dialogs/proc_preview.h"
#include "ui/expert_ui.h"
#include "ui/msg.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace verdolina::ui {
namespace {

using procedural::FieldItem;
using procedural::Group;
using procedural::PreviewDoc;
using procedural::PreviewEvent;
using procedural::PreviewItems;

// An item that counts as a document without being a case document (an
// expert opinion).
struct OpinionItem : FieldItem {
    using FieldItem::FieldItem;
    // FieldItem answers false here, so this override alone makes the dialog count the opinion as a
    // document.
    bool counts_as_document() const override { return true; }
};

// RegisterDb supplies the database and raw_case() that the expert test needs; the other tests work
// on in-memory items only.
struct Preview : testing::RegisterDb {
    // Qt requires an application object before the first widget is built, and each test here
    // builds a dialog.
    Preview() { testing::gui_app(); }

    // Each document gets id 1 and no name, so the tests tell documents apart by pointer and file.
    // Edits must therefore reach the right object without matching ids.
    std::shared_ptr<PreviewDoc> doc(const QString& file, const QString& text)
    {
        return std::make_shared<PreviewDoc>(1, file, std::nullopt, text);
    }
    // Returns the raw row texts, so the four leading spaces that indent an item under its head are
    // part of what is compared.
    static QStringList captions(const ProcPreviewDialog& d)
    {
        QStringList out;
        for (int i = 0; i < d.list->count(); ++i)
            out << d.list->item(i)->text();
        return out;
    }
    // Sends real key events, one per character, so the text passes through the editor's own input
    // handling. The cursor moves to the end first because loading a row may leave it elsewhere.
    static void type(ProcPreviewDialog& d, const QString& text)
    {
        d.editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(d.editor, text);
    }

    // Selects [from, to) and hides it.
    static void hide(ProcPreviewDialog& d, int from, int to)
    {
        // textCursor() returns a copy. The selection reaches the editor only through
        // setTextCursor(), and hide_selection() would find nothing selected without it.
        QTextCursor c = d.editor->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        d.editor->setTextCursor(c);
        d.hide_selection();
    }
    // One document in one event.
    static PreviewItems one(const procedural::PreviewDocPtr& doc)
    {
        // The event has no date and no comment, so its head is a bare caption and the dialog opens
        // on row 1, the document.
        return { std::make_shared<PreviewEvent>(
            1, std::nullopt, std::nullopt, false, std::vector<procedural::PreviewDocPtr> { doc }) };
    }

    // The expert test installs a run_modal hook that captures its local variables by reference, so
    // the hook must not be called after that test has returned.
    msg::ScopedPrompts prompts;
};

// Heads and their items share one flat list: rows 0 to 2 are the dated event, 3 and 4 the group, 5
// the event without an id. d.items uses the same indexes.
TEST_F(Preview, RowsCaptionsAndWhatCanBeEdited)
{
    auto a = doc(QStringLiteral("иск.pdf"), QStringLiteral("Текст иска"));
    auto b = doc(QStringLiteral("договор.docx"), QStringLiteral("Текст договора"));
    auto event = std::make_shared<PreviewEvent>(7, QStringLiteral("2024-03-05"), std::nullopt, false,
        std::vector<procedural::PreviewDocPtr> { a, b });
    // The last argument makes the field read-only. The test keeps its own pointer to see that the
    // text is not changed through the dialog.
    auto ro = std::make_shared<FieldItem>(QStringLiteral("_parties"), QStringLiteral("Стороны"),
        QStringLiteral("Истец: [ФИО_1]"), true);
    // The group's comment makes its head selectable, and the priority flag adds the suffix to its
    // caption.
    auto group = std::make_shared<Group>(
        QStringLiteral("Общие сведения"), std::vector<procedural::FieldItemPtr> { ro }, QStringLiteral("важно"), true);
    auto bare = std::make_shared<PreviewEvent>();
    ProcPreviewDialog d({ event, group, bare }, QStringLiteral("Исковое заявление"));

    EXPECT_EQ(d.windowTitle(), QStringLiteral("Проверьте данные перед генерацией"));
    EXPECT_EQ(captions(d),
        (QStringList { QStringLiteral("Событие от 05.03.2024"), QStringLiteral("    иск.pdf"),
            QStringLiteral("    договор.docx"), QStringLiteral("Общие сведения  · приоритет"),
            QStringLiteral("    Стороны"), QStringLiteral("Документы дела без события") }));
    // A head without a comment is a caption only: greyed, never current.
    EXPECT_EQ(d.list->item(0)->flags(), Qt::NoItemFlags);
    EXPECT_TRUE(d.list->item(0)->font().bold());
    EXPECT_FALSE(d.list->item(1)->font().bold());
    // Row 3 has a comment to edit, so it can be selected, unlike the heads in rows 0 and 5.
    EXPECT_TRUE(d.list->item(3)->flags() & Qt::ItemIsSelectable);
    EXPECT_EQ(d.list->item(5)->flags(), Qt::NoItemFlags);
    EXPECT_FALSE(d.items[0].has_object());
    // Row 0 holds no object, so the opening selection moves on to the first row that has one.
    EXPECT_EQ(d.current, 1);
    EXPECT_EQ(d.editor->toPlainText(), QStringLiteral("Текст иска"));
    // The dialog is never shown, so isVisible() would be false for every child. isHidden() reports
    // whether the label itself was hidden.
    EXPECT_TRUE(d.empty->isHidden());

    // Caption rows and indexes outside the list change nothing.
    d._select(0);
    d._select(42);
    d._select(-1);
    EXPECT_EQ(d.current, 1);

    d.list->setCurrentRow(3);
    EXPECT_EQ(d.editor->toPlainText(), QStringLiteral("важно"));
    EXPECT_FALSE(d.editor->isReadOnly());
    d.list->setCurrentRow(4);
    // Read-only must follow the row in both directions: off for the comment in row 3, on for the
    // parties, off again for the document in row 2.
    EXPECT_TRUE(d.editor->isReadOnly());
    d.editor->selectAll();
    // A read-only QPlainTextEdit blocks the user's typing but not changes made by code, so
    // hide_selection() has to refuse by itself.
    d.hide_selection();
    EXPECT_EQ(ro->text, QStringLiteral("Истец: [ФИО_1]"));
    d.list->setCurrentRow(2);
    EXPECT_FALSE(d.editor->isReadOnly());
}

TEST_F(Preview, EveryKeystrokeLandsInTheItemOfTheRow)
{
    auto a = doc(QStringLiteral("a.pdf"), QStringLiteral("Один"));
    auto b = doc(QStringLiteral("b.pdf"), QStringLiteral("Два"));
    auto event = std::make_shared<PreviewEvent>(1, std::nullopt, QStringLiteral("Комментарий"), false,
        std::vector<procedural::PreviewDocPtr> { a, b });
    ProcPreviewDialog d({ event }, QStringLiteral("Отзыв"));
    EXPECT_EQ(captions(d).front(), QStringLiteral("Событие от без даты"));
    // The comment makes the head row editable, so the dialog opens on it and not on the first
    // document.
    EXPECT_EQ(d.current, 0);
    type(d, QStringLiteral("!"));
    EXPECT_EQ(event->comment, QStringLiteral("Комментарий!"));

    d.list->setCurrentRow(1);
    type(d, QStringLiteral("X"));
    // Checked after each key, so a write that happened only once, or only on leaving the row,
    // would fail here.
    EXPECT_EQ(a->text, QStringLiteral("ОдинX"));
    type(d, QStringLiteral("Y"));
    EXPECT_EQ(a->text, QStringLiteral("ОдинXY"));
    // Leaving and loading rows writes nothing back.
    d.list->setCurrentRow(2);
    // Loading text into the editor emits textChanged as typing does. Unless the dialog tells the
    // two apart, the text of one row could end up in the item of another.
    EXPECT_EQ(a->text, QStringLiteral("ОдинXY"));
    EXPECT_EQ(b->text, QStringLiteral("Два"));
    d.editor->clear();
    // Qt compares a null and an empty string as equal, so either form passes.
    EXPECT_EQ(b->text, QString());
}

TEST_F(Preview, HidingReplacesOnlyTheSelection)
{
    auto a = doc(QStringLiteral("a.pdf"), QStringLiteral("Свидетель Петров видел всё."));
    ProcPreviewDialog d(one(a), QStringLiteral("Иск"));
    d.hide_selection(); // nothing selected: nothing happens
    EXPECT_EQ(a->text, QStringLiteral("Свидетель Петров видел всё."));
    // "Свидетель" and the space take positions 0 to 9, so the six letters of the name are [10,
    // 16).
    hide(d, 10, 16);
    EXPECT_EQ(a->text, QStringLiteral("Свидетель [СКРЫТО] видел всё."));
    // The inserted mark is not highlighted as anything.
    QCoreApplication::processEvents();
    // The highlight is recomputed on a later turn of the event loop, so the test has to process
    // events before it looks.
    EXPECT_TRUE(d.editor->extraSelections().isEmpty());
}

TEST_F(Preview, HighlightPlaceholdersAndUnmaskedData)
{
    auto a = doc(QStringLiteral("a.pdf"), QStringLiteral("[ФИО_1] ИНН 500100732259"));
    ProcPreviewDialog d(one(a), QStringLiteral("Иск"));
    const auto marks = d.editor->extraSelections();
    // The constructor highlights at once: no events were processed before this. ASSERT is needed
    // because the lines below index both marks.
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(marks[0].cursor.selectedText(), QStringLiteral("[ФИО_1]"));
    EXPECT_EQ(marks[0].format.background().color(), QColor(theme::HL_PLACEHOLDER));
    EXPECT_EQ(marks[1].cursor.selectedText(), QStringLiteral("500100732259"));
    EXPECT_EQ(marks[1].format.background().color(), QColor(theme::HL_LEAK));
    EXPECT_EQ(marks[1].format.underlineStyle(), QTextCharFormat::WaveUnderline);
    EXPECT_EQ(marks[1].format.underlineColor(), QColor(theme::DANGER));
    // Hiding the number clears its mark.
    hide(d, 12, 24);
    // Written back at once; highlighted again on the next turn of the loop.
    EXPECT_EQ(a->text, QStringLiteral("[ФИО_1] ИНН [СКРЫТО]"));
    // Still the old marks, which shows that the recomputation is deferred and not done inside the
    // edit.
    EXPECT_EQ(d.editor->extraSelections().size(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(d.editor->extraSelections().size(), 1);
    // The cursor is not moved here: the text lands where hiding left it, right after the mark,
    // which is also the end of the text.
    d.editor->insertPlainText(QStringLiteral(" [ОРГ_1]")); // a paste
    EXPECT_EQ(a->text, QStringLiteral("[ФИО_1] ИНН [СКРЫТО] [ОРГ_1]"));
    QCoreApplication::processEvents();
    EXPECT_EQ(d.editor->extraSelections().size(), 2);
}

TEST_F(Preview, NothingToCheckStillStarts)
{
    ProcPreviewDialog d({}, QStringLiteral("Иск"));
    EXPECT_FALSE(d.empty->isHidden());
    EXPECT_EQ(d.list->count(), 0);
    EXPECT_FALSE(d.editor->isReadOnly());
    // With no items there is no current row, so the write-back must cope with -1 and must not
    // index the list.
    type(d, QStringLiteral("abc"));
    EXPECT_EQ(d.current, -1);
    QSignalSpy finished(&d, &QDialog::finished);
    d.btn_go->click();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
}

TEST_F(Preview, CancelKeepsTheEdits)
{
    auto a = doc(QStringLiteral("a.pdf"), QStringLiteral("Текст"));
    ProcPreviewDialog d(one(a), QStringLiteral("Иск"));
    type(d, QStringLiteral("!"));
    // The items were changed while typing, so rejecting has nothing to discard and does not roll
    // the text back.
    d.reject();
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
    EXPECT_EQ(d.expert_consent, std::nullopt);
    EXPECT_EQ(a->text, QStringLiteral("Текст!"));
}

TEST_F(Preview, ExpertSendCountsDocumentsAndRecordsTheConsent)
{
    std::vector<procedural::PreviewDocPtr> docs;
    for (int i = 0; i < 3; ++i)
        docs.push_back(doc(QStringLiteral("d%1.pdf").arg(i), QStringLiteral("т")));
    std::vector<procedural::FieldItemPtr> fields;
    for (int i = 0; i < 5; ++i)
        fields.push_back(std::make_shared<FieldItem>(QStringLiteral("f"), QStringLiteral("Поле"), QStringLiteral("т")));
    // Six fields but only this one counts. With the three documents the total is 3 + 1 = 4; the
    // event's comment and the five plain fields add nothing.
    fields.push_back(std::make_shared<OpinionItem>(QStringLiteral("r"), QStringLiteral("Заключение"), QStringLiteral("т")));
    const PreviewItems items = { std::make_shared<PreviewEvent>(1, std::nullopt, QStringLiteral("к"), false, docs),
        std::make_shared<Group>(QStringLiteral("Форма"), fields) };

    EXPECT_TRUE(ProcPreviewDialog(items, QStringLiteral("Иск")).btn_expert->isHidden());
    ProcPreviewDialog::Options off;
    // A database alone is not enough: the button stays hidden until expert mode is enabled in it.
    off.db = &db;
    EXPECT_TRUE(ProcPreviewDialog(items, QStringLiteral("Иск"), nullptr, off).btn_expert->isHidden());

    // Enabled before the next dialog is built, because the two above have already shown their
    // button hidden with the mode off.
    expert_mode::set_enabled(db, true);
    const auto case_id = raw_case(QStringLiteral("Дело"));
    ProcPreviewDialog::Options on;
    on.db = &db;
    on.case_id = case_id;
    ProcPreviewDialog d(items, QStringLiteral("Исковое заявление"), nullptr, on);
    EXPECT_FALSE(d.btn_expert->isHidden());
    EXPECT_EQ(d.documents_count(), 4);
    EXPECT_EQ(d.task, QStringLiteral("Исковое заявление"));

    QString typed = QStringLiteral("нет");
    QString shown;
    // The hook captures typed and shown by reference, so the second send uses the same hook with
    // another word.
    msg::prompts().run_modal = [&](QDialog* w) {
        auto* c = qobject_cast<expert_ui::ExpertConfirmDialog*>(w);
        // 0 equals QDialog::Rejected, so any dialog other than the confirmation reads as
        // cancelled.
        if (!c)
            return 0;
        shown = c->info->text();
        c->word->setText(typed);
        c->btn_send->click();
        return c->result();
    };
    QSignalSpy finished(&d, &QDialog::finished);
    d.send_expert();
    // A wrong word records no consent and leaves the preview open for another try.
    EXPECT_EQ(finished.size(), 0);
    EXPECT_EQ(d.expert_consent, std::nullopt);
    EXPECT_TRUE(shown.contains(QStringLiteral("Исковое заявление"))) << shown.toStdString();

    typed = expert_mode::CONFIRM_WORD;
    d.send_expert();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    ASSERT_TRUE(d.expert_consent);
    // The stored count must match documents_count(), and the row is found by the id that the
    // dialog keeps for its caller.
    const auto row = db.query_one("SELECT task, case_id, documents FROM expert_consent WHERE id=?", { *d.expert_consent });
    ASSERT_TRUE(row);
    EXPECT_EQ(row->to_text("task"), QStringLiteral("Исковое заявление"));
    EXPECT_EQ(row->to_int("case_id"), case_id);
    EXPECT_EQ(row->to_int("documents"), 4);
}

} // namespace
} // namespace verdolina::ui
