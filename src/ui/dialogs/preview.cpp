/*
 * Shows each document of a task as it would be sent, lets the user hide, reveal or edit parts, and
 * then confirms or cancels the task. _select loads a document and _highlight turns its text into
 * spans, which clicks look up by position. A correction goes through _update to the folder
 * analysis and comes back as a full new list in _updated, while hand edits stay in the editor
 * until _commit_current writes them. Jobs run through background, whose results pass deliver; that
 * drops them once ended_ is set and holds them while the cancel question is open.
 */
#include "ui/dialogs/preview.h"

#include "anon/entity.h"
#include "anon/leaks.h"
#include "expert_mode/expert_mode.h"
#include "ui/app_context.h"
#include "ui/errors.h"
#include "ui/expert_ui.h"
#include "ui/msg.h"
#include "ui/theme.h"
#include "ui/widgets.h"
#include "util/text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <set>

namespace verdolina::ui {

using theme::DANGER;
using theme::HL_LEAK;
using theme::HL_PLACEHOLDER;
using theme::HL_REVEALED;
using theme::HL_UNCLEAR;

// --- ordered mapping ---------------------------------------------------------

KeyValues::KeyValues(std::initializer_list<Item> items)
{
    // Goes through set(), so a repeated key keeps its first place and takes its last value: a=1,
    // b=2, a=3 gives a=3, b=2.
    for (const Item& i : items)
        set(i.first, i.second);
}

// A key stored with an empty text counts as present; learn_originals depends on this for keys
// without an original.
bool KeyValues::contains(const QString& key) const
{
    return value(key).has_value();
}

std::optional<QString> KeyValues::value(const QString& key) const
{
    for (const Item& i : items_)
        if (i.first == key)
            return i.second;
    return std::nullopt;
}

void KeyValues::set(const QString& key, const QString& value)
{
    for (Item& i : items_)
        if (i.first == key) {
            i.second = value;
            return;
        }
    items_.emplace_back(key, value);
}

void KeyValues::remove(const QString& key)
{
    std::erase_if(items_, [&](const Item& i) { return i.first == key; });
}

// --- spans --------------------------------------------------------------------

const QMap<QString, QString>& COLORS()
{
    // The keys are the kind texts that compute_spans writes; _highlight looks the colour up by
    // them, so a new kind needs an entry here.
    static const QMap<QString, QString> colors = {
        { QStringLiteral("placeholder"), HL_PLACEHOLDER },
        { QStringLiteral("revealed"), HL_REVEALED },
        { QStringLiteral("unclear"), HL_UNCLEAR },
        { QStringLiteral("leak"), HL_LEAK },
    };
    return colors;
}

const util::Regex& UNCLEAR_RE()
{
    // Matches from the opening word to the first closing bracket on the same line: "[НЕРАЗБОРЧИВО:
    // подпись]" is one match, and a mark left open at the end of its line is none.
    static const util::Regex re(QStringLiteral("\\[НЕРАЗБОРЧИВО[^\\]\\n]*\\]"));
    return re;
}

const QMap<QString, QString>& LEAK_NAMES()
{
    static const QMap<QString, QString> names = {
        { QStringLiteral("ИНН"), QStringLiteral("ИНН") },
        { QStringLiteral("ПАСПОРТ"), QStringLiteral("паспорт") },
        { QStringLiteral("ТЕЛ"), QStringLiteral("телефон") },
    };
    return names;
}

QString unread_text(const std::vector<tasks::UnreadDocument>& unread)
{
    QStringList items;
    for (const tasks::UnreadDocument& u : unread)
        items << u.file + QStringLiteral(" — ") + u.reason;
    if (items.isEmpty())
        return {};
    return QStringLiteral("Не удалось прочитать: ") + items.join(QStringLiteral("; ")) + u'.';
}

// Runs four searches over the same text, one for each kind of span. The result is grouped by kind
// and not sorted by position, and spans of different kinds may overlap. Starts are inclusive and
// ends exclusive, as span_at expects.
std::vector<Span> compute_spans(const QString& text, const KeyValues& revealed, const KeyValues& originals)
{
    std::vector<Span> out;
    // One placeholder can give several spans when hidden_parts returns more than one part; they
    // share one key, so a click on any of them toggles the same value. A cat of "X" with n of "3"
    // gives the key "X_3".
    for (const util::RegexMatch& m : anon::PLACEHOLDER_RE().find_all(text)) {
        // Role and grammatical case never enter the key.
        const QString key = m.group(QStringLiteral("cat")) + QLatin1Char('_') + m.group(QStringLiteral("n"));
        QString tip = QStringLiteral("Скрыто: щёлкните, чтобы раскрыть");
        if (auto real = originals.value(key))
            tip += QStringLiteral(" («") + *real + QStringLiteral("»)");
        // A role the user typed in is no hidden data: it goes as written.
        for (const auto& [start, end] : anon::hidden_parts(m))
            out.push_back({ start, end, QStringLiteral("placeholder"), key, tip });
    }
    for (const auto& [key, value] : revealed) {
        // An empty value would match at every position and, with a step of zero, never end the
        // loop below.
        if (value.isEmpty())
            continue;
        // The next search starts after the whole hit, so hits do not overlap: "ab" in "ab ab"
        // gives 0 to 2 and 3 to 5. Each place where the value stands is marked, even one that was
        // no placeholder before.
        for (qsizetype at = text.indexOf(value); at >= 0; at = text.indexOf(value, at + value.size()))
            out.push_back({ at, at + value.size(), QStringLiteral("revealed"), key,
                QStringLiteral("Раскрыто: щёлкните, чтобы снова скрыть") });
    }
    for (const util::RegexMatch& m : UNCLEAR_RE().find_all(text))
        out.push_back({ m.start(), m.end(), QStringLiteral("unclear"), std::nullopt,
            QStringLiteral("Неразборчиво: проверьте по оригиналу и поправьте") });
    // Searched in the given text and not taken from the stored leaks, so the marks follow typing
    // that is not saved yet.
    for (const anon::Leak& l : anon::find_leaks(text))
        if (l.blocking)
            out.push_back({ l.start, l.end, QStringLiteral("leak"), std::nullopt,
                QStringLiteral("Незамаскированные данные — скройте перед отправкой") });
    return out;
}

// --- the window ---------------------------------------------------------------

namespace {

const QString TITLE = QStringLiteral("Проверьте данные перед отправкой в нейромодуль");

bool has_blocking_leak(const tasks::PreviewDocument& d)
{
    for (const util::Json& l : d.leaks)
        if (l.is_object() && l.value("blocking", false))
            return true;
    return false;
}

// The first value of each key wins, over earlier fills too.
void learn_originals(KeyValues& into, const util::Json& replacements)
{
    for (const util::Json& r : replacements) {
        if (!r.is_object() || !r.contains("key"))
            continue;
        const QString key = util::qs(r.value("key", std::string()));
        if (!into.contains(key))
            into.set(key,
                r.contains("original") && r["original"].is_string() ? util::qs(r["original"].get<std::string>())
                                                                    : QString());
    }
}

} // namespace

// fa falls back to the folder analysis of the core when the caller passes none. Jobs use it
// through a plain pointer, so it has to outlive them.
PreviewDialog::PreviewDialog(AppContext& ctx_, std::int64_t task_id_, std::vector<tasks::PreviewDocument> docs_,
    QWidget* parent, tasks::FolderAnalysis* fa_)
    : QDialog(parent)
    , ctx(ctx_)
    , fa(fa_ ? fa_ : ctx_.core->folder_analysis)
    , task_id(task_id_)
    , docs(std::move(docs_))
{
    setWindowTitle(TITLE);
    resize(1100, 720);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(18, 16, 18, 14);
    auto* heading = new QLabel(TITLE);
    heading->setObjectName(QStringLiteral("PageTitle"));
    lay->addWidget(heading);
    auto* hint = new QLabel(QStringLiteral(
        "Так текст уйдёт в нейромодуль. Синим подсвечены скрытые данные — щёлкните, чтобы раскрыть; оранжевым — "
        "раскрытые вами. Можно править текст, выделить фрагмент и скрыть его или добавить слово в постоянный "
        "стоп-лист."));
    hint->setObjectName(QStringLiteral("PageHint"));
    hint->setWordWrap(true);
    lay->addWidget(hint);
    leak_banner = new Banner(QString(), QStringLiteral("danger"));
    leak_banner->hide();
    lay->addWidget(leak_banner);
    unread_banner = new Banner(QString(), QStringLiteral("warn"));
    unread_banner->hide();
    lay->addWidget(unread_banner);
    earlier_banner = new Banner;
    earlier_banner->hide();
    lay->addWidget(earlier_banner);

    auto* split = new QSplitter(Qt::Horizontal);
    lay->addWidget(split, 1);

    list = new QListWidget;
    list->setObjectName(QStringLiteral("Plain"));
    list->setAccessibleName(QStringLiteral("Документы"));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideMiddle);
    connect(list, &QListWidget::currentRowChanged, this, &PreviewDialog::_select);
    split->addWidget(list);

    auto* right = new QWidget;
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(8, 0, 0, 0);
    name_label = new QLabel;
    name_label->setObjectName(QStringLiteral("PageHint"));
    name_label->setTextFormat(Qt::PlainText); // a file name is data
    name_label->setWordWrap(true);
    rl->addWidget(name_label);
    editor = new QPlainTextEdit;
    editor->setAccessibleName(QStringLiteral("Текст к отправке"));
    editor->setMouseTracking(true);
    // Clicks arrive at the viewport of a scroll area, not at the editor itself, so eventFilter
    // watches the viewport.
    editor->viewport()->installEventFilter(this);
    connect(editor, &QPlainTextEdit::textChanged, this, &PreviewDialog::_text_changed);
    rl->addWidget(editor, 1);
    doc_info = new Banner(QString(), QStringLiteral("warn"));
    doc_info->hide();
    rl->addWidget(doc_info);
    btn_hide = button(QStringLiteral("Скрыть &выделенное"), [this] { hide_selection(); });
    btn_stop = button(QStringLiteral("В &стоп-лист"), [this] { add_to_stoplist(); });
    btn_toggle = button(QStringLiteral("Раскрыть/скрыть под &курсором"), [this] { toggle_at_cursor(); });
    rl->addLayout(hrow({ btn_hide, btn_stop, btn_toggle, nullptr, _legend() }));
    split->addWidget(right);
    split->setStretchFactor(1, 3);
    split->setSizes({ 280, 800 });

    status = new QLabel;
    status->setObjectName(QStringLiteral("PageHint"));
    btn_expert = expert_ui::expert_button(&ctx.db(), [this] { send_expert(); });
    btn_cancel = button(QStringLiteral("Отмена"), [this] { _cancel(); });
    btn_continue = button(QStringLiteral("&Продолжить"), Primary, [this] { confirm(); });
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    bottom->addWidget(status, 1);
    bottom->addWidget(btn_expert);
    bottom->addWidget(btn_cancel);
    bottom->addWidget(btn_continue);
    lay->addLayout(bottom);

    shortcuts_ = { new QShortcut(QKeySequence(QStringLiteral("Ctrl+H")), this),
        new QShortcut(QKeySequence(QStringLiteral("Ctrl+R")), this) };
    connect(shortcuts_[0], &QShortcut::activated, this, &PreviewDialog::hide_selection);
    connect(shortcuts_[1], &QShortcut::activated, this, &PreviewDialog::toggle_at_cursor);

    // Each change restarts the single-shot timer, so highlighting runs once typing pauses: changes
    // at 0, 100 and 200 ms give one pass at about 450 ms.
    _hl_timer = new QTimer(this);
    _hl_timer->setSingleShot(true);
    _hl_timer->setInterval(250);
    connect(_hl_timer, &QTimer::timeout, this, &PreviewDialog::_highlight);

    // Comes last because it selects a row at once, and that writes to name_label, editor, doc_info
    // and status and runs _highlight.
    _fill_list();
    _show_unread();
}

void PreviewDialog::_show_unread()
{
    std::vector<tasks::UnreadDocument> unread;
    try {
        if (fa)
            unread = fa->unread_documents(task_id);
    } catch (const tasks::TaskNotFound&) {
    }
    const QString text = unread_text(unread);
    if (text.isEmpty())
        unread_banner->hide();
    else
        unread_banner->show_text(text);
}

// A parent may delete the window without done() being called, so the flag is set here too.
PreviewDialog::~PreviewDialog()
{
    ended_ = true;
}

QLabel* PreviewDialog::_legend()
{
    const std::pair<const char*, QString> entries[] = {
        { "скрыто", HL_PLACEHOLDER },
        { "раскрыто", HL_REVEALED },
        { "неразборчиво", HL_UNCLEAR },
        { "утечка", HL_LEAK },
    };
    QStringList parts;
    for (const auto& [word, colour] : entries)
        parts << QStringLiteral("<span style=\"background:") + colour + QStringLiteral("\">&nbsp;")
                + QString::fromUtf8(word) + QStringLiteral("&nbsp;</span>");
    auto* legend = new QLabel(parts.join(QStringLiteral("  ")));
    legend->setTextFormat(Qt::RichText);
    return legend;
}

// Rebuilds the list from docs and shows the row in keep, or the first one when keep is empty or
// out of range: with 3 documents, 2 is kept and 3 becomes 0. The editor's old text is not saved
// here, so callers must have committed or given up a hand edit before.
void PreviewDialog::_fill_list(std::optional<int> keep)
{
    {
        const QSignalBlocker block(list);
        list->clear();
        for (const tasks::PreviewDocument& d : docs) {
            const bool leak = has_blocking_leak(d);
            auto* item = new QListWidgetItem(leak ? QStringLiteral("(!) ") + d.file : d.file);
            QString tip = d.file;
            if (d.earlier)
                tip += QStringLiteral(" — проанализирован ранее, уйдёт в сводный реферат дела");
            if (leak)
                tip += QStringLiteral(" — есть незамаскированные данные");
            item->setToolTip(tip);
            if (leak)
                item->setForeground(QColor(DANGER));
            list->addItem(item);
            // originals is kept per document and outlives docs, so a value stays known after
            // _commit_current has emptied the replacements.
            learn_originals(originals[d.document_id], d.replacements);
        }
    }
    const auto earlier
        = std::count_if(docs.begin(), docs.end(), [](const tasks::PreviewDocument& d) { return d.earlier; });
    if (earlier > 0)
        earlier_banner->show_text(QStringLiteral("В сводный реферат дела уйдут и документы, проанализированные ранее (")
            + QString::number(earlier) + QStringLiteral("): они тоже в списке, их можно проверить и поправить."));
    else
        earlier_banner->hide();
    const int n = static_cast<int>(docs.size());
    const int row = keep && *keep >= 0 && *keep < n ? *keep : 0;
    // With no current document _commit_current does nothing, so the editor's old text is not
    // written over the new documents, and _select does not take an unchanged row number as nothing
    // to do.
    current = -1;
    if (n > 0) {
        list->setCurrentRow(row);
        // The direct call covers the case where the list raises no signal; after a signal it
        // returns at once because row is already current.
        _select(row);
    }
    _update_status();
}

// Null while nothing is selected, as with an empty list or in the middle of _fill_list. The
// pointer goes stale once docs is replaced, so _update copies the id before its job.
const tasks::PreviewDocument* PreviewDialog::_doc() const
{
    if (current < 0 || current >= static_cast<int>(docs.size()))
        return nullptr;
    return &docs[static_cast<std::size_t>(current)];
}

void PreviewDialog::_select(int row)
{
    if (row == current || row < 0 || row >= static_cast<int>(docs.size()))
        return;
    // Must run before current changes: it stores the editor's text under the document that current
    // still names.
    _commit_current();
    current = row;
    const tasks::PreviewDocument& d = docs[static_cast<std::size_t>(row)];
    // setPlainText raises textChanged as typing does; without the flag merely opening a document
    // would mark it as edited by hand.
    _loading = true;
    editor->setPlainText(d.text);
    _loading = false;
    name_label->setText(QStringLiteral("Имя файла для нейромодуля: ") + d.name
        + (d.edited ? QStringLiteral("   (текст изменён вручную)") : QString()));
    const auto unclear = UNCLEAR_RE().find_all(d.text).size();
    if (unclear > 0)
        doc_info->show_text(QStringLiteral("Неразборчивых мест: ") + QString::number(unclear)
                + QStringLiteral(". Проверьте их по оригиналу и при необходимости впишите текст вручную."),
            QStringLiteral("warn"));
    else
        doc_info->hide();
    // Run at once and not by the timer, so spans belong to the new text before a click looks them
    // up.
    _highlight();
}

void PreviewDialog::_text_changed()
{
    if (_loading)
        return;
    if (const auto* d = _doc())
        dirty.insert(d->document_id);
    _hl_timer->start();
}

void PreviewDialog::_highlight()
{
    const auto* d = _doc();
    if (!d)
        return;
    spans = compute_spans(editor->toPlainText(), revealed.value(d->document_id), originals.value(d->document_id));
    QList<QTextEdit::ExtraSelection> sels;
    for (const Span& s : spans) {
        QTextEdit::ExtraSelection sel;
        sel.format.setBackground(QColor(COLORS().value(s.kind)));
        if (s.kind == QLatin1String("leak")) {
            sel.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
            sel.format.setUnderlineColor(QColor(DANGER));
        }
        sel.format.setToolTip(s.tip.value_or(QString()));
        // A copy of the editor's cursor, so the user's own cursor stays put. The first setPosition
        // drops the old anchor, the second stretches the selection to the end.
        sel.cursor = editor->textCursor();
        sel.cursor.setPosition(static_cast<int>(s.start));
        sel.cursor.setPosition(static_cast<int>(s.end), QTextCursor::KeepAnchor);
        sels << sel;
    }
    editor->setExtraSelections(sels);
}

std::vector<Span> PreviewDialog::leak_spans() const
{
    std::vector<Span> out;
    for (const Span& s : spans)
        if (s.kind == QLatin1String("leak"))
            out.push_back(s);
    return out;
}

void PreviewDialog::_update_status()
{
    std::size_t hidden = 0;
    for (const tasks::PreviewDocument& d : docs)
        hidden += d.placeholders.size();
    status->setText(QStringLiteral("Документов: ") + QString::number(docs.size())
        + QStringLiteral(" · скрытых фрагментов: ") + QString::number(hidden));
}

bool PreviewDialog::eventFilter(QObject* obj, QEvent* ev)
{
    // A plain click toggles; a release that ends a drag selection never does.
    if (obj == editor->viewport() && ev->type() == QEvent::MouseButtonRelease && !editor->textCursor().hasSelection()) {
        const auto* me = static_cast<QMouseEvent*>(ev);
        // The release is kept from the editor only when it toggled something; other clicks go on
        // as usual.
        if (_toggle_at(editor->cursorForPosition(me->position().toPoint()).position()))
            return true;
    }
    return QDialog::eventFilter(obj, ev);
}

// --- actions --------------------------------------------------------------------

std::optional<Span> PreviewDialog::span_at(qsizetype pos) const
{
    // Unclear and leak spans are skipped, as they have no key to toggle. A span from 10 to 14
    // answers for 10 to 13; where two overlap, the earlier in the list wins, so a placeholder
    // comes before a revealed value.
    for (const Span& s : spans)
        if ((s.kind == QLatin1String("placeholder") || s.kind == QLatin1String("revealed")) && s.start <= pos
            && pos < s.end)
            return s;
    return std::nullopt;
}

bool PreviewDialog::_toggle_at(qsizetype pos)
{
    const auto span = span_at(pos);
    const auto* d = _doc();
    if (!span || !d || busy_)
        return false;
    const QString key = span->key.value_or(QString());
    if (span->kind == QLatin1String("placeholder")) {
        // The real value is noted so that _highlight can find it in the new text; an unknown one
        // is stored empty, which compute_spans skips.
        revealed[d->document_id].set(key, originals.value(d->document_id).value(key).value_or(QString()));
        tasks::PreviewEdit edit;
        edit.reveal = QStringList { key };
        _update(edit);
    } else {
        if (revealed.contains(d->document_id))
            revealed[d->document_id].remove(key);
        tasks::PreviewEdit edit;
        edit.unreveal = QStringList { key };
        _update(edit);
    }
    return true;
}

void PreviewDialog::toggle_at_cursor()
{
    _toggle_at(editor->textCursor().position());
}

void PreviewDialog::hide_selection()
{
    QString fragment = editor->textCursor().selectedText();
    // selectedText marks line breaks with U+2029, while toPlainText uses plain ones; the fragment
    // is brought to the latter form before it is handed on.
    fragment.replace(QChar(0x2029), QLatin1Char('\n'));
    fragment = util::strip(fragment);
    if (fragment.isEmpty()) {
        msg::info(this, QStringLiteral("Выделите в тексте фрагмент, который нужно скрыть."));
        return;
    }
    tasks::PreviewEdit edit;
    edit.hide = std::vector<anon::Hide> { fragment };
    _update(edit);
}

void PreviewDialog::add_to_stoplist()
{
    const QString word = util::strip(editor->textCursor().selectedText());
    if (word.isEmpty() || word.contains(QChar(0x2029))) {
        msg::info(this, QStringLiteral("Выделите слово или фразу (в пределах строки), чтобы всегда скрывать их."));
        return;
    }
    fa->add_stopword(word);
    tasks::PreviewEdit edit;
    edit.hide = std::vector<anon::Hide> { word };
    _update(edit);
}

void PreviewDialog::_update(const tasks::PreviewEdit& edit)
{
    const auto* d = _doc();
    // One background call at a time: the shortcuts outlive the disabled buttons.
    if (!d || busy_)
        return;
    const std::int64_t doc_id = d->document_id;
    // edited covers hand edits already stored, dirty those still in the editor; either would be
    // lost when the text is worked out again.
    if (d->edited || dirty.contains(doc_id)) {
        if (!msg::ask(this,
                QStringLiteral("Текст этого документа правился вручную. Пересчёт обезличивания сбросит ручные "
                               "правки. Продолжить?")))
            return;
        // Unmarked so that _commit_current does not later store the recalculated text as a hand
        // edit.
        dirty.remove(doc_id);
    }
    _busy(true);
    // The job takes copies of the pointer and the id, not this, so it does not depend on the
    // window staying open.
    tasks::FolderAnalysis* runner = fa;
    const std::int64_t id = task_id;
    background<std::vector<tasks::PreviewDocument>>(
        [runner, id, doc_id, edit] { return runner->update_preview_list(id, doc_id, edit); },
        [this](std::vector<tasks::PreviewDocument> d) { _updated(d); }, [this](std::exception_ptr e) { _failed(e); });
}

void PreviewDialog::_updated(const std::vector<tasks::PreviewDocument>& new_docs)
{
    _busy(false);
    // Every document is shown anew: one correction may change them all, and
    // a stale text saved as a hand edit would send what was just hidden.
    docs = new_docs;
    _fill_list(current);
}

// Stores an edit of the shown document in the database and then in docs, so both hold the same
// text. Without a mark in dirty or a selected document it does nothing. Callers run it before
// leaving the document or starting a confirmation.
void PreviewDialog::_commit_current()
{
    if (current < 0 || current >= static_cast<int>(docs.size()))
        return;
    tasks::PreviewDocument& d = docs[static_cast<std::size_t>(current)];
    if (!dirty.contains(d.document_id))
        return;
    const QString text = editor->toPlainText();
    dirty.remove(d.document_id);
    fa->db.run("UPDATE document_anon SET text=?, edited=1 WHERE document_id=?", { text, d.document_id });
    d.text = text;
    d.edited = true;
    // The recorded replacements describe the text before the edit, so they are dropped;
    // mark_preview_text then gets the document with its new text.
    d.replacements = util::Json::array();
    tasks::mark_preview_text(d);
}

// The edit is stored before the job starts, and a leak found by confirm_preview leads to
// _confirm_failed instead of the plain error message.
void PreviewDialog::confirm()
{
    if (busy_)
        return;
    _commit_current();
    _busy(true);
    tasks::FolderAnalysis* runner = fa;
    const std::int64_t id = task_id;
    background<bool>(
        [runner, id] {
            runner->confirm_preview(id);
            return true;
        },
        [this](bool) { _confirmed(); }, [this](std::exception_ptr e) { _confirm_failed(e); });
}

void PreviewDialog::send_expert()
{
    if (busy_)
        return;
    _commit_current();
    const tasks::Task t = fa->queue.get(task_id);
    std::optional<std::int64_t> case_id;
    // A payload without a whole-number case_id leaves the value empty, and the consent is then
    // asked without a case.
    if (t.payload.is_object() && t.payload.contains("case_id") && t.payload["case_id"].is_number_integer())
        case_id = t.payload["case_id"].get<std::int64_t>();
    const auto consent = expert_ui::confirm_and_record(
        this, ctx.db(), expert_mode::task_label(fa->kind()), case_id, static_cast<std::int64_t>(docs.size()));
    if (!consent)
        return;
    leak_banner->hide();
    _busy(true);
    tasks::FolderAnalysis* runner = fa;
    const std::int64_t id = task_id;
    const std::int64_t row = *consent;
    // Unlike in confirm(), errors go straight to _failed: they are shown as a message and the
    // documents are not loaded again.
    background<bool>(
        [runner, id, row] {
            runner->confirm_preview(id, row);
            return true;
        },
        [this](bool) { _confirmed(); }, [this](std::exception_ptr e) { _failed(e); });
}

void PreviewDialog::_confirmed()
{
    _busy(false);
    ended_ = true;
    QPointer<PreviewDialog> self(this);
    emit finished_ok(task_id);
    // The opener may have closed or deleted the window in its slot.
    if (self)
        accept();
}

// Rethrowing is the way to learn the type behind the exception_ptr. A leak shows the banner and
// loads the documents again; anything else is shown as an error. The window stays busy through the
// reload, and _reload_after_leak or _failed frees it.
void PreviewDialog::_confirm_failed(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const anon::LeakDetected& leak) {
        show_leaks(leak);
    } catch (...) {
        _failed(e);
        return;
    }
    tasks::FolderAnalysis* runner = fa;
    const std::int64_t id = task_id;
    background<std::vector<tasks::PreviewDocument>>([runner, id] { return runner->preview(id); },
        [this](std::vector<tasks::PreviewDocument> d) { _reload_after_leak(d); },
        [this](std::exception_ptr err) { _failed(err); });
}

void PreviewDialog::show_leaks(const anon::LeakDetected& e)
{
    // The set names each kind once: three leaks of ТЕЛ and one of ИНН give "ИНН, телефон".
    std::set<QString> names; // sorted by character code
    for (const anon::Leak& l : e.leaks())
        if (l.blocking)
            names.insert(LEAK_NAMES().value(l.category, l.category));
    QStringList joined(names.begin(), names.end());
    leak_banner->show_text(QStringLiteral("Отправка заблокирована: в тексте остались незамаскированные персональные "
                                          "данные (")
            + joined.join(QStringLiteral(", "))
            + QStringLiteral("). Они подсвечены красным. Выделите их и нажмите «Скрыть выделенное» (Ctrl+H), затем "
                             "«Продолжить»."),
        QStringLiteral("danger"));
}

void PreviewDialog::_reload_after_leak(const std::vector<tasks::PreviewDocument>& new_docs)
{
    _busy(false);
    docs = new_docs;
    int row = 0;
    for (std::size_t i = 0; i < docs.size(); ++i)
        if (has_blocking_leak(docs[i])) {
            row = static_cast<int>(i);
            break;
        }
    _fill_list(row);
    // Reads the spans _highlight made when _fill_list selected the row, so it has to follow that
    // call.
    const auto leaks = leak_spans();
    if (!leaks.empty()) {
        QTextCursor c = editor->textCursor();
        c.setPosition(static_cast<int>(leaks.front().start));
        editor->setTextCursor(c);
        editor->centerCursor();
    }
}

void PreviewDialog::_failed(std::exception_ptr e)
{
    _busy(false);
    msg::error(this, error_text(e));
}

void PreviewDialog::_busy(bool on)
{
    busy_ = on;
    for (QShortcut* sc : shortcuts_)
        sc->setEnabled(!on);
    // Locking the editor and the list keeps typing and row changes out while docs may be replaced.
    // btn_cancel is not in the list, so the user can still cancel during a job.
    for (QWidget* w :
        std::initializer_list<QWidget*> { btn_continue, btn_expert, btn_hide, btn_stop, btn_toggle, editor, list })
        w->setEnabled(!on);
    if (on)
        status->setText(QStringLiteral("Пересчёт обезличивания…"));
    else
        _update_status();
}

void PreviewDialog::_cancel()
{
    // Results that arrive while the question is open wait for the answer:
    // "Да" drops them, so a confirmation under way never sends the task on.
    asking_cancel_ = true;
    QPointer<PreviewDialog> self(this);
    const bool yes = msg::ask(this, QStringLiteral("Отменить обработку? Ничего не будет отправлено в нейромодуль."));
    if (!self)
        return;
    asking_cancel_ = false;
    // Moved out before running: an outcome may open a new question and add to held_, or delete the
    // window with its members, and the loop goes on over its own list.
    std::vector<std::function<void()>> held = std::move(held_);
    held_.clear();
    if (yes) {
        ended_ = true;
        emit cancelled(task_id);
        if (self)
            reject();
        return;
    }
    // Outcomes run in order of arrival. Each may close or delete the window, hence the check
    // before each one; self is tested first because ended_ is gone with the window.
    for (auto& outcome : held) {
        if (!self || ended_)
            return;
        outcome();
    }
}

void PreviewDialog::done(int result)
{
    // Closed any way at all: what is still running is no longer this window's.
    ended_ = true;
    QDialog::done(result);
}

template<class R>
void PreviewDialog::background(
    std::function<R()> job, std::function<void(R)> ok, std::function<void(std::exception_ptr)> err)
{
    // Both outcomes go through deliver, so callers need no checks of their own for a closed
    // window.
    ctx.bridge->submit_to(
        this, std::move(job), [this, ok](R r) { deliver([ok, r] { ok(r); }); },
        [this, err](std::exception_ptr e) { deliver([err, e] { err(e); }); });
}

void PreviewDialog::deliver(std::function<void()> outcome)
{
    if (ended_)
        return;
    if (asking_cancel_) {
        held_.push_back(std::move(outcome));
        return;
    }
    outcome();
}

} // namespace verdolina::ui
