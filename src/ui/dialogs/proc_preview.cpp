/*
 * Shows the data a generation request will carry as rows of a list beside one text editor, and
 * lets the user correct it before going on. The constructor fills the list widget and `items` in
 * step, so one row number indexes both. Selecting a row runs _select, which loads its text;
 * typing, pasting and hiding run _changed, which stores the text in the row's object and schedules
 * _highlight. `current` ties the two paths together: it names the row whose object receives the
 * edits.
 */
#include "ui/dialogs/proc_preview.h"

#include "ui/dialogs/preview.h"
#include "ui/expert_ui.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace verdolina::ui {

namespace {

const QString DEFAULT_HINT = QStringLiteral(
    "Так данные дела уйдут в нейромодуль — по каждому событию. Персональные данные заменены ключами. Если что-то "
    "пропущено, выделите и нажмите «Скрыть выделенное».");
const QString DEFAULT_EMPTY = QStringLiteral(
    "В деле пока нет обработанных документов и событий. Документ будет составлен по общим сведениям дела.");

// An item wins over a group, the same precedence as in _changed, so a text is loaded from the
// object it will later be stored in. A group without a comment gives an empty text.
QString row_text(const ProcPreviewDialog::Row& r)
{
    if (r.item)
        return r.item->preview_text();
    if (r.group)
        return r.group->preview_comment().value_or(QString());
    return {};
}

} // namespace

ProcPreviewDialog::ProcPreviewDialog(
    procedural::PreviewItems events_, const QString& doc_type, QWidget* parent, const Options& options)
    : QDialog(parent)
    , events(std::move(events_))
    , db(options.db)
    , task(options.task.isEmpty() ? doc_type : options.task)
    , case_id(options.case_id)
{
    setWindowTitle(QStringLiteral("Проверьте данные перед генерацией"));
    resize(1000, 680);
    auto* lay = new QVBoxLayout(this);

    auto* heading = new QLabel(QStringLiteral("Данные для документа «") + doc_type + QStringLiteral("»"));
    heading->setObjectName(QStringLiteral("PageTitle"));
    heading->setTextFormat(Qt::PlainText);
    lay->addWidget(heading);
    auto* hint = new QLabel(options.hint.isEmpty() ? DEFAULT_HINT : options.hint);
    hint->setObjectName(QStringLiteral("PageHint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    lay->addWidget(hint);
    empty = new Banner(options.empty_text.isEmpty() ? DEFAULT_EMPTY : options.empty_text, QStringLiteral("warn"));
    empty->hide();
    lay->addWidget(empty);

    auto* split = new QSplitter(Qt::Horizontal);
    list = new QListWidget;
    list->setObjectName(QStringLiteral("Plain"));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideMiddle);
    editor = new QPlainTextEdit;
    split->addWidget(list);
    split->addWidget(editor);
    split->setSizes({ 300, 700 });
    lay->addWidget(split, 1);

    btn_expert = expert_ui::expert_button(db, [this] { send_expert(); });
    btn_go = button(QStringLiteral("&Начать генерацию"), Primary, [this] { accept(); });
    lay->addLayout(hrow({ button(QStringLiteral("Скрыть &выделенное"), [this] { hide_selection(); }), nullptr,
        btn_expert, button(QStringLiteral("Отмена"), [this] { reject(); }), btn_go }));

    _hl_timer = new QTimer(this);
    _hl_timer->setSingleShot(true);
    _hl_timer->setInterval(0);
    connect(_hl_timer, &QTimer::timeout, this, [this] { _highlight(); });
    connect(list, &QListWidget::currentRowChanged, this, [this](int row) { _select(row); });
    connect(editor, &QPlainTextEdit::textChanged, this, [this] { _changed(); });

    for (const procedural::PreviewGroupPtr& g : events) {
        if (!g)
            continue;
        QString caption = g->preview_title();
        if (g->preview_priority())
            caption += QStringLiteral("  · приоритет");
        auto* head = new QListWidgetItem(caption);
        QFont bold = head->font();
        bold.setBold(true);
        head->setFont(bold);
        const std::optional<QString> comment = g->preview_comment();
        if (comment && !comment->isEmpty()) {
            items.push_back({ g, nullptr });
        } else {
            // Drawn greyed; it can never become current.
            head->setFlags(Qt::NoItemFlags);
            // The empty Row keeps `items` aligned with the list. For a first group with no comment
            // and two items, rows 0, 1 and 2 are caption, item, item, and the search below settles
            // on row 1.
            items.push_back({});
        }
        list->addItem(head);
        for (const procedural::PreviewItemPtr& d : g->preview_items()) {
            if (!d)
                continue;
            list->addItem(QStringLiteral("    ") + d->preview_caption());
            items.push_back({ nullptr, d });
        }
    }
    int first = -1;
    for (int i = 0; i < int(items.size()) && first < 0; ++i)
        if (items[std::size_t(i)].has_object())
            first = i;
    empty->setVisible(first < 0);
    // This emits currentRowChanged, which loads the text through _select, so the connections and
    // the filled `items` must already be in place.
    if (first >= 0)
        list->setCurrentRow(first);
}

void ProcPreviewDialog::_select(int row)
{
    // A caption-only row is ignored, and so is the -1 that Qt reports when nothing is current; the
    // editor and `current` then stay with the previous row.
    if (row < 0 || row >= int(items.size()) || !items[std::size_t(row)].has_object())
        return;
    current = row;
    const Row& r = items[std::size_t(row)];
    editor->setReadOnly(r.item && r.item->preview_readonly());
    {
        // `current` already names the new row, so with signals on, setPlainText would run _changed
        // and write the freshly loaded text back as if the user had edited it.
        const QSignalBlocker quiet(editor);
        editor->setPlainText(row_text(r));
    }
    // A pass still pending from the previous row's edits is redundant, since the new text is
    // highlighted right here.
    _hl_timer->stop();
    _highlight();
}

void ProcPreviewDialog::_changed()
{
    if (current >= 0 && current < int(items.size())) {
        const Row& r = items[std::size_t(current)];
        if (r.item)
            r.item->set_preview_text(editor->toPlainText());
        else if (r.group)
            r.group->set_preview_comment(editor->toPlainText());
    }
    _hl_timer->start();
}

void ProcPreviewDialog::_highlight()
{
    const QString text = editor->toPlainText();
    QList<QTextEdit::ExtraSelection> marks;
    // With empty mappings no passage can be marked as revealed; placeholders, unclear marks and
    // leaks remain.
    for (const Span& s : compute_spans(text, {}, {})) {
        QTextEdit::ExtraSelection sel;
        sel.cursor = QTextCursor(editor->document());
        // The first call places the anchor and the second moves only the position, so the cursor
        // ends up selecting [start, end).
        sel.cursor.setPosition(int(s.start));
        sel.cursor.setPosition(int(s.end), QTextCursor::KeepAnchor);
        sel.format.setBackground(QColor(COLORS().value(s.kind)));
        if (s.kind == QLatin1String("leak")) {
            sel.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
            sel.format.setUnderlineColor(QColor(theme::DANGER));
        }
        marks.append(sel);
    }
    editor->setExtraSelections(marks);
}

void ProcPreviewDialog::hide_selection()
{
    QTextCursor c = editor->textCursor();
    if (!c.hasSelection() || editor->isReadOnly())
        return;
    // Inserting over a selection replaces it and fires textChanged, so _changed stores the masked
    // text and nothing more is needed here.
    c.insertText(HIDDEN);
}

int ProcPreviewDialog::documents_count() const
{
    int n = 0;
    for (const Row& r : items)
        if (r.item && r.item->counts_as_document())
            ++n;
    return n;
}

void ProcPreviewDialog::send_expert()
{
    if (!db)
        return;
    const std::optional<std::int64_t> id
        = expert_ui::confirm_and_record(this, *db, task, case_id, documents_count());
    if (!id)
        return;
    // Set before accept(), so that whoever handles the end of the dialog can already read the
    // consent id. Without an id the dialog has stayed open.
    expert_consent = id;
    accept();
}

} // namespace verdolina::ui
