/*
 * Runs the question-and-answer chat of a case: it loads dialogs and messages from the database,
 * draws them as bubbles, and gets answers in a background job. A question goes from send() through
 * a preview the user confirms to _start(), which stores it and submits the job; streamed text
 * arrives in _streamed(), and the run ends in _answered() or _failed(). `run_id` tells the current
 * run from older ones, while `busy_case` and `busy_dialog` say where its answer belongs, even if
 * the user looks at another case. Messages are stored in two forms, the text as sent and the same
 * text passed through restore(). Relay keeps late text and callbacks away from a destroyed tab.
 */
#include "ui/pages/chat_tab.h"

#include "api/errors.h"
#include "core/core.h"
#include "docx/answer.h"
#include "docx/procedural.h"
#include "expert_mode/expert_mode.h"
#include "ui/app_context.h"
#include "ui/dialogs/proc_preview.h"
#include "ui/errors.h"
#include "ui/file_errors.h"
#include "ui/msg.h"
#include "ui/pages/general_tab.h"
#include "ui/repo.h"
#include "ui/widgets.h"
#include "util/path.h"
#include "util/text.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <system_error>

namespace verdolina::ui {

namespace {

const QString USER = QStringLiteral("user");
const QString ASSISTANT = QStringLiteral("assistant");
const QString WAITING = QStringLiteral("Нейромодуль готовит ответ…");
const QString NO_CASE = QStringLiteral("Сначала сохраните дело на вкладке «Общие сведения».");
const QString NETWORK_TEXT
    = QStringLiteral("Нет соединения с сервером. Проверьте подключение к интернету и отправьте вопрос ещё раз.");

std::optional<std::int64_t> id_of(const QVariant& v)
{
    // The entry for a new dialog holds a null variant, which becomes "no dialog" here.
    return v.isNull() ? std::nullopt : std::optional<std::int64_t>(v.toLongLong());
}

// The stop mark as the meta line shows it: no brackets, lower case.
QString stopped_meta()
{
    return util::lower(util::strip(chat::STOPPED_MARK, QStringLiteral("[]")));
}

bool is_stop(const std::exception_ptr& e)
{
    // The type of a stored exception can be examined only by throwing it again. Both the job's own
    // cancellation and that of the API count as a stop; the pointer must not be null.
    try {
        std::rethrow_exception(e);
    } catch (const JobCancelled&) {
        return true;
    } catch (const api::Cancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The text of a stored message. Every update of the growing answer below it
// lays the feed out again; the label keeps its height for each width asked,
// so that the earlier messages are not laid out again each time.
class FeedLabel : public QLabel {
public:
    int heightForWidth(int width) const override
    {
        // The cache belongs to one text, so a different text empties it before any height is
        // looked up.
        if (cached_text_ != text()) {
            cached_text_ = text();
            heights_.clear();
        }
        for (const auto& [w, h] : heights_)
            if (w == width)
                return h;
        const int h = QLabel::heightForWidth(width);
        // Holds at most eight widths; the oldest entry leaves first, so a long resize does not
        // grow the list.
        if (heights_.size() >= 8)
            heights_.erase(heights_.begin());
        heights_.emplace_back(width, h);
        return h;
    }

protected:
    void changeEvent(QEvent* event) override
    {
        // The text stays the same here while its height does not, so the comparison in
        // heightForWidth() would not notice the change.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            heights_.clear();
        QLabel::changeEvent(event);
    }

private:
    mutable QString cached_text_;
    mutable std::vector<std::pair<int, int>> heights_;
};

} // namespace

// ---- the growing text ----

struct GrowingText::Paragraph {
    // One line of the source text between newlines, the unit in which setText() keeps or discards
    // layouts.
    QString text;
    // Laid out at `laid`; the layout passes of one update ask for a few
    // widths, each height is kept.
    mutable QTextLayout layout;
    // The width `layout` currently holds lines for; -1 means that it holds none fit for drawing.
    mutable int laid = -1;
    // Pairs of width and height. They may cover widths other than `laid`, and such entries serve
    // for measuring but not for drawing.
    mutable std::vector<std::pair<int, qreal>> heights;
};

GrowingText::GrowingText(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Defined here because destroying the paragraphs needs the complete Paragraph type, which this
// file provides.
GrowingText::~GrowingText() = default;

void GrowingText::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    // Splitting an empty string would give one empty paragraph; the special case gives none, and
    // so a height of 0.
    const QStringList parts = text.isEmpty() ? QStringList() : text.split(u'\n');
    // Paragraphs before the first changed one keep their layout.
    std::size_t same = 0;
    // When "A\nB" grows to "A\nBc", "A" matches and is kept, and the second paragraph is rebuilt.
    // An answer that grows at its end therefore costs the layout of its last paragraphs, not of
    // the whole text.
    while (same < paragraphs_.size() && same < std::size_t(parts.size()) && paragraphs_[same]->text == parts[same])
        ++same;
    paragraphs_.resize(same);
    for (qsizetype i = qsizetype(same); i < parts.size(); ++i) {
        auto p = std::make_unique<Paragraph>();
        p->text = parts[i];
        paragraphs_.push_back(std::move(p));
    }
    // The new text may need another height, so the parent layout is told to ask again; update()
    // alone would repaint within the old size.
    updateGeometry();
    update();
}

qreal GrowingText::layout(const Paragraph& p, int width, bool for_paint) const
{
    // Measuring is content with a remembered height. Painting also needs the lines themselves at
    // this width: with heights known for 400 and 500 and the lines laid out at 500, painting at
    // 400 skips the cache and lays the text out again.
    if (!for_paint || p.laid == width)
        for (const auto& [w, h] : p.heights)
            if (w == width)
                return h;
    QTextOption option;
    // Breaks inside a word when it has to, so that a long path or number without spaces does not
    // run past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    p.layout.setText(p.text);
    p.layout.setFont(font());
    p.layout.setTextOption(option);
    p.layout.setCacheEnabled(true);
    qreal y = 0;
    p.layout.beginLayout();
    for (QTextLine line = p.layout.createLine(); line.isValid(); line = p.layout.createLine()) {
        // A width of 0 or less, possible before the widget has its size, is treated as 1.
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    p.layout.endLayout();
    p.laid = width;
    // An empty paragraph still takes the height of one font line, which keeps blank lines visible.
    const qreal h = std::max<qreal>(y, fontMetrics().height());
    // A repeated layout for painting may find its width already recorded, and a second entry would
    // push out a useful one.
    if (std::none_of(p.heights.begin(), p.heights.end(), [&](const auto& e) { return e.first == width; })) {
        if (p.heights.size() >= 8)
            p.heights.erase(p.heights.begin());
        p.heights.emplace_back(width, h);
    }
    return h;
}

int GrowingText::heightForWidth(int width) const
{
    qreal h = 0;
    for (const auto& p : paragraphs_)
        h += layout(*p, width);
    // Rounded up once, after adding: paragraphs of 15.5 and 15.2 give 30.7 and so 31, and the last
    // line is not cut off.
    return int(std::ceil(h));
}

int GrowingText::preferred_width() const
{
    // The width it has once laid out; before that, about eighty characters.
    return width() > 0 && testAttribute(Qt::WA_Resized) ? width() : fontMetrics().averageCharWidth() * 80;
}

QSize GrowingText::sizeHint() const
{
    const int w = preferred_width();
    return { w, heightForWidth(w) };
}

QSize GrowingText::minimumSizeHint() const
{
    // Small on purpose of the layout: a larger minimum would keep the feed from narrowing with the
    // window.
    return { fontMetrics().averageCharWidth() * 10, fontMetrics().height() };
}

void GrowingText::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect exposed = event->rect();
    qreal y = 0;
    for (const auto& p : paragraphs_) {
        // Paragraphs above the exposed area are laid out as well, because their heights give the
        // position of those below.
        const qreal h = layout(*p, width(), true);
        // Only what touches the exposed rectangle is drawn, and the loop ends at the first
        // paragraph that reaches past it, which keeps repaints of a long answer cheap.
        if (y + h >= exposed.top() && y <= exposed.bottom())
            p->layout.draw(&painter, QPointF(0, y));
        y += h;
        if (y > exposed.bottom())
            break;
    }
}

void GrowingText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Line breaks depend on the width, so the whole text is painted again and not just the newly
    // uncovered strip.
    update();
}

void GrowingText::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Both the lines and the heights were computed with the old font; the parent layout is
        // then told to measure again.
        for (const auto& p : paragraphs_) {
            p->laid = -1;
            p->heights.clear();
        }
        updateGeometry();
    }
}

// ---- the tab ----

struct ChatTab::Relay {
    // Guards `tab`, which the job's thread reads and the destructor of the tab clears.
    std::mutex mutex;
    ChatTab* tab = nullptr;

    void text(int run, const QString& t)
    {
        // The lock is held during the emit, so cut() waits for it and the tab cannot go away
        // halfway through. From another thread the signal is queued to the tab's own thread, so
        // the slot does not run under this lock.
        std::lock_guard lock(mutex);
        if (tab)
            emit tab->streamed(run, t);
    }
    void cut()
    {
        // Once this returns, text() does nothing and alive() is false, although the job may keep
        // its share of the relay longer than the tab lives.
        std::lock_guard lock(mutex);
        tab = nullptr;
    }
    bool alive()
    {
        std::lock_guard lock(mutex);
        return tab != nullptr;
    }
};

ChatTab::ChatTab(CaseCard& c)
    : card(c)
    , ctx(c.ctx)
    , _relay(std::make_shared<Relay>())
{
    // From here on the relay can reach the tab; the destructor breaks this link again.
    _relay->tab = this;
    _stream_timer = new QTimer(this);
    // Single shot: _streamed() starts it for each delayed drawing, and an active timer means that
    // one is already due.
    _stream_timer->setSingleShot(true);
    connect(_stream_timer, &QTimer::timeout, this, [this] { _show_partial(); });

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 14, 16, 14);
    lay->setSpacing(8);
    lay->addWidget(hint_label(QStringLiteral(
        "Задайте вопрос по материалам дела или попросите составить документ (письмо, претензию, запрос) — "
        "нейромодуль ответит с опорой на события и документы дела.")));

    dialog_box = new QComboBox;
    dialog_box->setAccessibleName(QStringLiteral("Диалог"));
    dialog_box->setMinimumContentsLength(16);
    dialog_box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(dialog_box, &QComboBox::currentIndexChanged, this, [this](int i) { _dialog_chosen(i); });
    btn_new = button(QStringLiteral("&Новый диалог"), [this] { new_dialog(); });
    btn_rename = button(QStringLiteral("Переи&меновать"), [this] { rename_dialog(); });
    btn_delete = button(QStringLiteral("&Удалить диалог"), [this] { delete_dialog(); });
    auto* dialog_label = new QLabel(QStringLiteral("&Диалог:"));
    dialog_label->setBuddy(dialog_box);
    QHBoxLayout* dialog_row = hrow({ dialog_label, dialog_box, btn_new, btn_rename, btn_delete }, false, true);
    dialog_row->setStretchFactor(dialog_box, 1);
    lay->addLayout(dialog_row);

    scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(260);
    feed = new QWidget;
    feed->setObjectName(QStringLiteral("ChatFeed"));
    feed_lay = new QVBoxLayout(feed);
    feed_lay->setContentsMargins(4, 4, 4, 4);
    feed_lay->setSpacing(10);
    empty = hint_label(QStringLiteral("Диалог пуст. Напишите вопрос ниже или выберите готовый вариант."));
    // The hint stays the first item of the feed and the stretch the last; render() and
    // _add_bubble() count on both when they remove and insert bubbles.
    feed_lay->addWidget(empty);
    feed_lay->addStretch(1);
    scroll->setWidget(feed);
    lay->addWidget(scroll, 1);

    QHBoxLayout* chip_row = hrow({});
    for (const QString& prompt : chat::QUICK_PROMPTS) {
        QPushButton* chip = button(prompt, [this, prompt] { quick(prompt); });
        chip->setObjectName(QStringLiteral("Chip"));
        chips.push_back(chip);
        chip_row->addWidget(chip);
    }
    chip_row->addStretch(1);
    lay->addLayout(chip_row);

    input = new QPlainTextEdit;
    // Tab moves on to the next control instead of typing a tab character into the question.
    input->setTabChangesFocus(true);
    input->setPlaceholderText(QStringLiteral("Ваш вопрос по делу… (Ctrl+Enter — отправить)"));
    input->setAccessibleName(QStringLiteral("Вопрос по делу"));
    input->setMinimumHeight(64);
    input->setMaximumHeight(130);
    // Lets eventFilter() see Ctrl+Enter before the text field handles it.
    input->installEventFilter(this);
    lay->addWidget(input);

    full = new QCheckBox(QStringLiteral("Учитывать &полный текст документов"));
    full->setToolTip(FULL_HINT);
    deep = new QCheckBox(QStringLiteral("&Глубокий анализ"));
    deep->setToolTip(QStringLiteral("Более тщательный разбор сложных вопросов: дольше и расходует больше лимита."));
    btn_stop = button(QStringLiteral("Ос&тановить"), Danger, [this] { stop(); });
    btn_stop->hide();
    btn_send = button(QStringLiteral("&Отправить"), Primary, [this] { send(); });
    lay->addLayout(hrow({ full, deep, nullptr, btn_stop, btn_send }));

    notice_ = new Banner(QString(), QStringLiteral("info"));
    notice_->hide();
    lay->addWidget(notice_);
    lay->addWidget(hint_label(AI_HINT));

    connect(this, &ChatTab::streamed, this, [this](int run, const QString& text) { _streamed(run, text); });
    // The probe is not removed when the tab goes, so it holds a QPointer and answers false
    // afterwards.
    ctx.busy_probes.push_back([self = QPointer<ChatTab>(this)] { return self && (self->busy() || self->preparing); });
    refresh_gating();
}

ChatTab::~ChatTab()
{
    // No late text and no callback may reach a tab being destroyed; the
    // running send is asked to stop.
    _relay->cut();
    if (future) {
        // The handle is copied and `future` emptied before cancel(), and the relay is cut earlier
        // still, so a callback set off by the cancellation finds alive() false and leaves the tab
        // alone.
        JobHandle<api::MessageResult> running = *future;
        future.reset();
        running.cancel();
    }
}

// ---- layout and dialogs ----

void ChatTab::reload(bool pick_latest)
{
    const std::optional<std::int64_t> cid = card.case_id;
    // The first load and each change of case choose a dialog afresh; an id kept from the previous
    // case would mean nothing here.
    if (!_loaded_valid || cid != _loaded_case) {
        pick_latest = true;
        _loaded_case = cid;
        _loaded_valid = true;
    }
    storage::Database& db = ctx.db();
    dialogs = cid ? chat::list_dialogs(db, *cid) : std::vector<chat::Dialog> {};
    // True when the chosen dialog no longer exists in the list just read.
    const bool gone = dialog_id
        && std::none_of(dialogs.begin(), dialogs.end(), [&](const chat::Dialog& d) { return d.id == *dialog_id; });
    // With neither condition the choice stays, including "no dialog": a new dialog that has no
    // question yet survives a reload and is not replaced by the first stored one.
    if (pick_latest || gone)
        dialog_id = dialogs.empty() ? std::nullopt : std::optional(dialogs.front().id);
    _fill_dialogs();
    // A new dialog has no stored row, so its history is empty.
    messages = dialog_id ? chat::history(db, *dialog_id) : std::vector<chat::ChatMessage> {};
    render();
    refresh_gating();
}

void ChatTab::_fill_dialogs()
{
    // Filling the list is no choice of the user's.
    const QSignalBlocker quiet(dialog_box);
    dialog_box->clear();
    // The entry for a new dialog exists only while no stored dialog is chosen, and then stands at
    // index 0.
    if (!dialog_id)
        dialog_box->addItem(chat::NEW_DIALOG_TITLE, QVariant());
    for (const chat::Dialog& d : dialogs)
        dialog_box->addItem(d.display(), QVariant(qint64(d.id)));
    // findData() gives -1 for an id that is not listed; max() turns that into the first entry.
    dialog_box->setCurrentIndex(dialog_id ? std::max(0, dialog_box->findData(QVariant(qint64(*dialog_id)))) : 0);
}

void ChatTab::_dialog_chosen(int index)
{
    // An index of -1 means that the box has no current entry, which is no choice.
    if (index < 0)
        return;
    const std::optional<std::int64_t> did = id_of(dialog_box->itemData(index));
    if (did == dialog_id)
        return;
    if (busy() || preparing) {
        // The box already shows the refused entry, so it is filled again to point back at
        // `dialog_id`.
        _fill_dialogs();
        return;
    }
    dialog_id = did;
    notice_->hide();
    reload();
}

void ChatTab::select_dialog(std::optional<std::int64_t> id)
{
    // The change goes through the box, whose signal makes _dialog_chosen() do the switching with
    // its usual checks. An id that is not listed gives -1 and changes nothing.
    const int index = id ? dialog_box->findData(QVariant(qint64(*id))) : 0;
    if (index >= 0)
        dialog_box->setCurrentIndex(index);
}

void ChatTab::new_dialog()
{
    if (busy() || preparing || !card.case_id)
        return;
    // No row is written here: the dialog is created in _start() together with its first question,
    // so an abandoned one leaves nothing in the database.
    if (dialog_id) {
        dialog_id.reset();
        notice_->hide();
        reload();
    }
    input->setFocus();
}

void ChatTab::rename_dialog()
{
    // Read from the database and not from `dialogs`, so a dialog that has been removed ends the
    // method here.
    const std::optional<chat::Dialog> d = dialog_id ? chat::get_dialog(ctx.db(), *dialog_id) : std::nullopt;
    if (busy() || !d)
        return;
    QInputDialog ask(this);
    ask.setInputMode(QInputDialog::TextInput);
    ask.setWindowTitle(QStringLiteral("Переименовать диалог"));
    ask.setLabelText(QStringLiteral("Название диалога:"));
    ask.setTextValue(d->title);
    if (msg::run_modal(&ask) != QDialog::Accepted)
        return;
    const QString title = ask.textValue();
    // A title of nothing but spaces is ignored and the old one stays.
    if (util::strip(title).isEmpty())
        return;
    chat::rename_dialog(ctx.db(), d->id, title);
    reload();
}

void ChatTab::delete_dialog()
{
    const std::optional<chat::Dialog> d = dialog_id ? chat::get_dialog(ctx.db(), *dialog_id) : std::nullopt;
    if (busy() || !d)
        return;
    const QString name = d->title.isEmpty() ? chat::NEW_DIALOG_TITLE : d->title;
    if (!msg::ask(this,
            QStringLiteral("Удалить диалог «") + name
                + QStringLiteral("»? Его переписка будет удалена (сохранённые документы Word останутся).")))
        return;
    chat::delete_dialog(ctx.db(), d->id);
    notice_->hide();
    // The deleted dialog was the current one, so the first of those left is picked, or none if the
    // list is empty.
    reload(true);
    input->setFocus();
}

// ---- feed and answer actions ----

QString ChatTab::restore(const QString& text, std::optional<std::int64_t> cid)
{
    // A non-zero `cid` decides first, then the case of the running request, then the case shown.
    // Streamed text is thus restored with the data of its own case even if the card has moved on.
    std::optional<std::int64_t> which = card.case_id;
    if (cid && *cid != 0)
        which = cid;
    else if (busy_case)
        which = busy_case;
    // The restorer is kept between calls because each drawing of streamed text needs it. It is
    // rebuilt for another case, and after the `_restore.reset()` that comes before messages are
    // stored.
    if (!_restore || _restore_case != which) {
        _restore = chat::restorer(chat::env_of(*ctx.core), which.value_or(0));
        _restore_case = which;
    }
    return (*_restore)(text);
}

void ChatTab::render()
{
    // Items 0 and last are the hint and the stretch. With hint, A, B, stretch the count is 4, so A
    // and then B are taken from position 1, and the loop stops at 2.
    while (feed_lay->count() > 2) {
        QLayoutItem* item = feed_lay->takeAt(1);
        if (QWidget* w = item->widget()) {
            // deleteLater() takes effect when control is back in the event loop; until then hiding
            // keeps the old bubble from showing over the new ones.
            w->hide();
            w->deleteLater();
        }
        // takeAt() passes ownership of the layout item to the caller, and deleting the item does
        // not delete its widget.
        delete item;
    }
    bubbles.clear();
    // Pointed into a bubble that has just been removed; _show_partial() skips its work while this
    // is null.
    stream_label = nullptr;
    for (const chat::ChatMessage& m : messages)
        _add_bubble(m.role, m.text, &m);
    // The unfinished answer is not in `messages`, so its bubble is added separately, and only in
    // the dialog it belongs to. Coming back to that dialog shows the text received so far.
    if (busy() && busy_case == card.case_id && busy_dialog == dialog_id)
        _add_stream_bubble();
    empty->setVisible(bubbles.empty());
    _scroll_down();
}

ChatTab::Bubble ChatTab::_add_bubble(const QString& role, const QString& text, const chat::ChatMessage* m, bool growing)
{
    // Any role other than the user's is drawn as an answer of the module.
    const bool user = role == USER;
    auto* frame = new QFrame;
    frame->setObjectName(user ? QStringLiteral("ChatUser") : QStringLiteral("ChatAnswer"));
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(12, 8, 12, 8);
    inner->setSpacing(4);

    const QString author = user ? QStringLiteral("Вы") : QStringLiteral("Нейромодуль");
    QString meta_text = author;
    if (m && !m->created_at.isEmpty())
        meta_text += QStringLiteral(" · ") + fmt_dt(m->created_at);
    if (m && m->stopped)
        meta_text += QStringLiteral(" · ") + stopped_meta();
    auto* meta = new QLabel(meta_text);
    meta->setObjectName(QStringLiteral("ChatMeta"));
    inner->addWidget(meta);
    Bubble b;
    QWidget* body;
    // Growing text is used for the running answer, since setText() keeps its unchanged paragraphs;
    // stored messages get a label whose text can be selected.
    if (growing) {
        b.growing = new GrowingText;
        b.growing->setText(text);
        body = b.growing;
    } else {
        b.label = new FeedLabel;
        // Answers may hold angle brackets and asterisks: never markup.
        b.label->setTextFormat(Qt::PlainText);
        b.label->setText(text);
        b.label->setWordWrap(true);
        b.label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        body = b.label;
    }
    body->setAccessibleName(QStringLiteral("Сообщение: ") + author);
    inner->addWidget(body);

    if (m)
        b.msg = *m;
    b.frame = frame;
    b.role = role;
    if (role == ASSISTANT && m) {
        // The buttons outlive `messages`, which reload() replaces, so they hold their own copy and
        // not the pointer. The running answer has no message yet and gets no buttons.
        const chat::ChatMessage own = *m;
        b.btn_copy = button(QStringLiteral("Скопировать"), [this, own] { copy(own); });
        b.btn_save = button(QStringLiteral("Сохранить в Word"), [this, own] { save_docx(own); });
        inner->addLayout(hrow({ b.btn_copy, b.btn_save }, false, true));
    }

    QHBoxLayout* row = user ? hrow({ nullptr, frame }) : hrow({ frame, nullptr });
    row->setContentsMargins(0, 0, 0, 0);
    // The question sits on the right with four of five parts of the width, the answer on the left
    // with six of seven.
    row->setStretch(0, user ? 1 : 6);
    row->setStretch(1, user ? 4 : 1);
    auto* wrap = new QWidget;
    wrap->setLayout(row);
    // Inserted before the last item, the stretch, which keeps the bubbles at the top of a feed
    // that is not full.
    feed_lay->insertWidget(feed_lay->count() - 1, wrap);
    b.wrap = wrap;
    bubbles.push_back(b);
    empty->hide();
    return b;
}

void ChatTab::_add_stream_bubble()
{
    // Until the first text arrives, the bubble shows the waiting line.
    const QString text = partial.isEmpty() ? WAITING : restore(partial);
    stream_label = _add_bubble(ASSISTANT, text, nullptr, true).growing;
    _last_shown.start();
}

void ChatTab::_scroll_down()
{
    QScrollBar* bar = scroll->verticalScrollBar();
    // Delayed to the next turn of the event loop, since the scroll range does not yet include a
    // bubble added just now. The bar as context drops the call if it is destroyed first.
    QTimer::singleShot(0, bar, [bar] { bar->setValue(bar->maximum()); });
}

QString ChatTab::answer_text(const chat::ChatMessage* m)
{
    return m ? util::strip(m->text) : QString();
}

QString ChatTab::copy(const chat::ChatMessage& m)
{
    const QString text = answer_text(&m);
    QApplication::clipboard()->setText(text);
    notice_->show_text(QStringLiteral("Ответ скопирован в буфер обмена."), QStringLiteral("info"));
    return text;
}

std::optional<std::filesystem::path> ChatTab::save_docx(const chat::ChatMessage& m)
{
    const QString text = answer_text(&m);
    // The message's own case: the card may show another one by now.
    const storage::DbRow case_row = repo::get_case(ctx.db(), m.case_id).value_or(storage::DbRow {});
    const QString folder = docx::record_text(case_row, "folder_path");
    std::filesystem::path path;
    try {
        // With an existing case folder the file goes to its results folder without a question;
        // otherwise the user picks the place, and cancelling returns no path.
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
            path = docx::build_answer_docx(text, docx::results_dir(util::path_from_qstring(folder)));
        } else {
            const QString proposed = QDir::home().filePath(docx::answer_filename(text) + QStringLiteral(".docx"));
            QString chosen = msg::save_file(
                this, QStringLiteral("Сохранить ответ в Word"), proposed, QStringLiteral("Документ Word (*.docx)"));
            if (chosen.isEmpty())
                return std::nullopt;
            // The comparison ignores case: "a.DOCX" stays as it is, and "a" becomes "a.docx".
            if (!util::lower(chosen).endsWith(QStringLiteral(".docx")))
                chosen += QStringLiteral(".docx");
            path = util::path_from_qstring(chosen);
            // The path is taken from the writer's result, so the notice and `last_saved` name what
            // it reports and not merely what was chosen.
            path = docx::write_answer_docx(text, path);
        }
    } catch (const std::system_error& e) {
        // The system's text is English; the lawyer is told what to fix.
        msg::error(this, QStringLiteral("Не удалось сохранить файл: ") + write_failure_reason(e.code()));
        return std::nullopt;
    }
    last_saved = path;
    const QString shown = util::path_to_qstring(path);
    notice_->show_text(QStringLiteral("Сохранено: ") + shown, QStringLiteral("info"));
    if (card.auto_open_docs) {
        try {
            open_file(shown);
        } catch (const OpenFileError&) {
            // Saved and named in the notice; no program for it is no fault here.
        }
    }
    return path;
}

// ---- sending ----

void ChatTab::refresh_gating()
{
    // Covers both the building of the preview and the running request, so a second question cannot
    // start in between.
    const bool locked = busy() || preparing;
    for (QPushButton* chip : chips)
        chip->setEnabled(!locked);
    btn_send->setEnabled(!locked);
    btn_new->setEnabled(!locked);
    dialog_box->setEnabled(!locked);
    btn_rename->setEnabled(!locked && dialog_id);
    btn_delete->setEnabled(!locked && dialog_id);
    // The next question may be typed while an answer arrives.
    input->setEnabled(true);
    full->setEnabled(true);
    deep->setVisible(true);
    // Follows busy() alone: while the preview is being prepared there is no request to stop.
    btn_stop->setVisible(busy());
}

void ChatTab::quick(const QString& text)
{
    // Replaces whatever was typed, then takes the same path as a typed question, preview included.
    input->setPlainText(text);
    send();
}

void ChatTab::send()
{
    const std::optional<std::int64_t> cid = card.case_id;
    // Disabling the button is not enough, because Ctrl+Enter comes here directly. `dialog` is the
    // open preview, during which the two other flags are off.
    if (busy() || preparing || dialog)
        return;
    if (!cid) {
        msg::info(this, NO_CASE);
        return;
    }
    const QString question = util::strip(input->toPlainText());
    if (question.isEmpty()) {
        msg::info(this, QStringLiteral("Введите вопрос."));
        input->setFocus();
        return;
    }
    // The history, the checkbox and the dialog are fixed now, because the user can change them
    // before the preview is ready.
    const std::vector<chat::ChatMessage> past = messages;
    const bool whole = full->isChecked();
    const std::optional<std::int64_t> did = dialog_id;
    preparing = true;
    refresh_gating();

    const chat::ChatEnv env = chat::env_of(*ctx.core);
    const std::int64_t case_id = *cid;
    // The preview may be finished after the tab is gone; both callbacks check this pointer first.
    const QPointer<ChatTab> self(this);
    ctx.call([env, case_id, question, past,
                 whole] { return chat::build_preview(env, case_id, question, past, { .full = whole }); },
        [self, case_id, question, past, whole, did](procedural::PreviewItems items) {
            if (self)
                self->_show_preview(case_id, question, past, items, whole, did);
        },
        [self](std::exception_ptr e) {
            if (self)
                self->_preview_failed(e);
        });
}

void ChatTab::_preview_failed(const std::exception_ptr& exc)
{
    // Cleared before the message box, so that the buttons are usable again once it closes.
    preparing = false;
    refresh_gating();
    msg::error(this, error_text(exc));
}

void ChatTab::_show_preview(std::int64_t cid, const QString& question, const std::vector<chat::ChatMessage>& past,
    const procedural::PreviewItems& items, bool whole, std::optional<std::int64_t> did)
{
    preparing = false;
    // The user has moved to another case or dialog meanwhile, so the preview is dropped. The
    // question is still in the input field, which is cleared only in _start().
    if (card.case_id != cid || did != dialog_id) {
        refresh_gating();
        return;
    }
    ProcPreviewDialog::Options options;
    options.hint = whole ? PREVIEW_HINT_FULL : PREVIEW_HINT;
    options.empty_text = QStringLiteral(
        "В деле пока нет обработанных документов и событий. Нейромодуль ответит по общим сведениям дела.");
    options.db = &ctx.db();
    options.task = expert_mode::task_label(chat::TASK_TYPE);
    options.case_id = cid;
    auto* dlg = new ProcPreviewDialog(items, chat::TITLE, this, options);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowTitle(QStringLiteral("Проверьте данные перед отправкой в нейромодуль"));
    dlg->btn_go->setText(QStringLiteral("&Отправить"));
    dialog = dlg;
    // open() returns at once, so the outcome arrives here, and case and dialog are compared once
    // more before sending. What goes to _start() is `dlg->events`, the items as the preview dialog
    // holds them at its end.
    connect(dlg, &QDialog::finished, this, [this, dlg, cid, question, past, did](int result) {
        dialog = nullptr;
        refresh_gating();
        if (result != 0 && card.case_id == cid && did == dialog_id)
            _start(cid, question, past, dlg->events, dlg->expert_consent);
    });
    dlg->open();
}

void ChatTab::_start(std::int64_t cid, const QString& question, const std::vector<chat::ChatMessage>& past,
    const procedural::PreviewItems& items, std::optional<std::int64_t> expert_consent)
{
    chat::PreviewParts parts = chat::split_preview(items);
    // Nothing has been written yet at this point, so returning leaves the database and the typed
    // question untouched.
    if (parts.question.isEmpty()) {
        msg::warn(this, QStringLiteral("Вопрос пуст после правок в предпросмотре."));
        return;
    }
    const QString mode = deep->isChecked() ? QStringLiteral("deep") : QStringLiteral("standard");
    storage::Database& db = ctx.db();

    // A chosen dialog whose row has disappeared is replaced by a new one, and counts as created by
    // this run when _failed() cleans up.
    const bool created = !dialog_id || !chat::get_dialog(db, *dialog_id);
    if (created)
        dialog_id = chat::create_dialog(db, cid).id;
    const std::int64_t did = *dialog_id;
    busy_case = cid;
    busy_dialog = did;
    // Makes restore() build its restorer anew before the question is stored.
    _restore.reset();
    pending_question = question;
    chat::MessageOptions asked;
    asked.mode = mode;
    // Stores the question in the form confirmed in the preview together with its restored form.
    // `pending_user` keeps the row, so _failed() can delete it if no answer comes.
    pending_user = chat::add_message(db, did, USER, restore(parts.question, cid), parts.question, asked);
    messages.push_back(*pending_user);
    if (created) {
        // The list names the dialog now, so that it never shows another one
        // as current while this question is answered.
        dialogs = chat::list_dialogs(db, cid);
        _fill_dialogs();
    }

    // The question is stored by now; if the run fails, _failed() puts `pending_question` back into
    // an empty field.
    input->clear();
    partial.clear();
    // Text or callbacks still on their way from an earlier run carry a smaller number: when run 4
    // starts, anything marked 3 is ignored.
    const int run = ++run_id;
    const std::vector<chat::Turn> turns = chat::turns_for(past, parts.past, parts.question);
    // Travels with the callbacks, so the end of the run knows its dialog and whether it was
    // created for this question.
    const RequestState state { expert_consent, did, created };

    const chat::ChatEnv env = chat::env_of(*ctx.core);
    const std::shared_ptr<Relay> relay = _relay;
    // Runs on another thread, so it captures copies and the relay, but not the tab. Streamed text
    // returns through the relay, and the token carries a stop into the request.
    auto job = io_job([env, cid, events = parts.events, turns, fragments = parts.fragments, goal = parts.goal, mode,
                          expert_consent, run, relay](std::stop_token token) {
        chat::RequestOptions options;
        options.fragments = fragments;
        options.goal = goal;
        const util::Json request = chat::prepare_request(env, cid, events, turns, options);
        return chat::ask(env, cid, request,
            { .mode = mode,
                .expert_consent = expert_consent,
                .on_text = [relay, run](const QString& text) { relay->text(run, text); },
                .stop = token });
    });

    notice_->hide();
    // Set before render() and refresh_gating(), which ask busy() whether to add the waiting bubble
    // and show the stop button; the real handle follows below.
    future.emplace();
    render();
    refresh_gating();
    future = ctx.bridge->submit_to(
        this, std::move(job),
        [this, relay, run, cid, mode, state](api::MessageResult r) {
            if (relay->alive())
                _answered(run, cid, mode, r, state);
        },
        [this, relay, run, cid, mode, state](std::exception_ptr e) {
            if (relay->alive())
                _failed(run, cid, mode, e, state);
        });
    refresh_gating();
}

void ChatTab::_streamed(int run, const QString& text)
{
    // Queued text can arrive after its run has ended or a newer one has begun.
    if (run != run_id || !busy())
        return;
    partial = text;
    // Only the latest text is drawn, at most every STREAM_INTERVAL_MS: a
    // burst of pieces costs one restore and one relayout.
    if (_stream_timer->isActive())
        return;
    // If the interval were 100 ms and the last drawing 30 ms ago, the timer would start with 70.
    // Without a previous drawing the text is shown at once.
    const qint64 since = _last_shown.isValid() ? _last_shown.elapsed() : STREAM_INTERVAL_MS;
    if (since >= STREAM_INTERVAL_MS)
        _show_partial();
    else
        _stream_timer->start(int(STREAM_INTERVAL_MS - since));
}

void ChatTab::_show_partial()
{
    // The timer may fire when the run is over or when another case or dialog is on screen;
    // `partial` is kept, and render() uses it when the user comes back.
    if (!busy() || !stream_label || busy_case != card.case_id || busy_dialog != dialog_id)
        return;
    stream_label->setText(restore(partial));
    _last_shown.start();
    _scroll_down();
}

void ChatTab::_finish()
{
    // Empties the text and the pending question as well, so a caller that still needs them has to
    // copy them first. `busy_case` and `busy_dialog` are left to the callers.
    future.reset();
    pending_user.reset();
    partial.clear();
    _stream_timer->stop();
}

void ChatTab::_answered(
    int run, std::int64_t cid, const QString& mode, const api::MessageResult& r, const RequestState& state)
{
    if (run != run_id)
        return;
    const QString text_anon = util::strip(r.text);
    if (text_anon.isEmpty()) {
        // An answer of nothing but spaces is handled as an error, so the question is taken back
        // instead of being stored with an empty reply.
        _failed(run, cid, mode, std::make_exception_ptr(api::ApiError(QStringLiteral("bad_response"))), state);
        return;
    }
    _restore.reset();
    // The dialog recorded at the start of the run is used, not the one now on screen.
    const std::int64_t did = state.dialog ? *state.dialog : busy_dialog.value_or(0);
    chat::MessageOptions answered;
    answered.mode = mode;
    answered.engine = r.engine;
    answered.prompt_version = r.prompt_version;
    // The answer arrives in the form it was sent in and is stored both restored and as received.
    chat::add_message(ctx.db(), did, ASSISTANT, restore(text_anon, cid), text_anon, answered);
    _finish();
    busy_case.reset();
    busy_dialog.reset();
    // The answer itself is already stored; these notices only explain why it is short or missing
    // its content. reload() does not touch the notice, so it stays visible.
    if (r.stop_reason == QLatin1String("max_tokens"))
        notice_->show_text(
            QStringLiteral("Ответ получился слишком длинным и обрезан. Попросите продолжить или сузьте вопрос."),
            QStringLiteral("warn"));
    else if (r.stop_reason == QLatin1String("refusal"))
        notice_->show_text(QStringLiteral("Нейромодуль отказался отвечать на этот вопрос. Переформулируйте его."),
            QStringLiteral("warn"));
    // When another case is shown, the stored answer appears once its own case is loaded again;
    // here just the buttons need updating.
    if (card.case_id == cid)
        reload();
    else
        refresh_gating();
}

void ChatTab::_failed(
    int run, std::int64_t cid, const QString& mode, const std::exception_ptr& exc, const RequestState& state)
{
    if (run != run_id)
        return;
    // Copied before _finish(), which clears `partial` and `pending_user`.
    const QString received = util::strip(partial);
    const std::optional<chat::ChatMessage> user = pending_user;
    const QString question = pending_question;
    const bool stopped = is_stop(exc);
    const std::optional<std::int64_t> did = state.dialog ? state.dialog : busy_dialog;
    _finish();
    busy_case.reset();
    busy_dialog.reset();
    storage::Database& db = ctx.db();

    // A stop with text keeps that text as an answer marked as stopped. A stop without text, or an
    // error even after some text, goes to the other branch and takes the question back.
    if (stopped && !received.isEmpty() && did) {
        // In expert mode the streamed text carries real data.
        const QString anon = state.expert ? chat::anonymize(chat::env_of(*ctx.core), cid, received) : received;
        _restore.reset();
        chat::MessageOptions cut;
        cut.mode = mode;
        cut.stopped = true;
        chat::add_message(db, *did, ASSISTANT, restore(anon, cid), anon, cut);
    } else if (user) {
        chat::delete_message(db, user->id);
        // The dialog goes too if this run created it and it holds nothing else; an older dialog
        // stays.
        if (did && state.created && chat::history(db, *did).empty()) {
            chat::delete_dialog(db, *did);
            if (dialog_id == did)
                dialog_id.reset();
        }
        // Anything typed while the answer was awaited takes precedence over the returned question.
        if (card.case_id == cid && util::strip(input->toPlainText()).isEmpty())
            input->setPlainText(question);
    }
    if (card.case_id == cid)
        reload();
    else
        refresh_gating();
    // A stop was the user's wish, so a quiet notice is enough; a real failure gets the notice and
    // a message box.
    if (stopped) {
        notice_->show_text(
            received.isEmpty() ? QStringLiteral("Отправка отменена.") : QStringLiteral("Ответ остановлен."),
            QStringLiteral("info"));
        return;
    }
    const QString text = error_message(exc);
    notice_->show_text(text, QStringLiteral("danger"));
    // The answer fails in the background: the box waits for a dialog the
    // user is in.
    msg::after_dialogs(this, [this, text] { msg::error(this, text); });
}

QString ChatTab::error_message(const std::exception_ptr& exc)
{
    try {
        std::rethrow_exception(exc);
    } catch (const api::ApiError& e) {
        // Other API errors fall out of this handler and, like the remaining exceptions, get their
        // text from error_text() below.
        if (e.code() == QLatin1String("network"))
            return NETWORK_TEXT;
    } catch (...) {
    }
    return error_text(exc);
}

void ChatTab::stop()
{
    // Without a running request there is nothing to cancel. This method just asks for the stop;
    // _failed() does the clearing up.
    if (!future)
        return;
    // A copy: the cancellation reaches _failed at once, which drops `future`.
    JobHandle<api::MessageResult> running = *future;
    running.cancel();
}

bool ChatTab::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == input && ev->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(ev);
        // Return and the keypad's Enter both send when Ctrl is held, also together with other
        // modifiers. Returning true keeps the key from the text field, while plain Enter still
        // starts a new line there.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && key->modifiers().testFlag(Qt::ControlModifier)) {
            send();
            return true;
        }
    }
    return QWidget::eventFilter(obj, ev);
}

} // namespace verdolina::ui
