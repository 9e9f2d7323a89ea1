/*
 * Shows one background task in a sidebar panel: its title, stage text, progress bar and a single
 * button. Progress events and task updates arrive through separate methods, which look up further
 * details in the task source and write to the same widgets. When a task ends, a timer starts, and
 * on its timeout the panel shows a remaining active task or an idle text. The button has two
 * meanings, continue or sign in, held in one flag; each refresh resets it to continue before
 * sign-in may be switched on.
 */
#include "ui/sidebar.h"

#include "ui/errors.h"
#include "ui/sign_in_offer.h"
#include "util/text.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace verdolina::ui {

namespace {

// In milliseconds: a finished task stays visible for eight seconds, a failed or cancelled one for
// four.
constexpr int kDoneMs = 8000;
constexpr int kEndedMs = 4000;

// A payload value as text; absent, none and empty all give empty text.
QString payload_text(const util::Json& payload, const char* key)
{
    // The key is checked before it is read, because reading through a const reference cannot add a
    // missing key.
    if (!payload.is_object() || !payload.contains(key))
        return {};
    const util::Json& v = payload[key];
    if (v.is_string())
        return util::qs(v.get<std::string>());
    // Numbers appear as their JSON text, so 5 gives "5". Booleans, arrays and objects give empty
    // text, and the caller's default is used.
    if (v.is_number())
        return util::qs(v.dump());
    return {};
}

QString or_default(const QString& value, const char* fallback)
{
    // The fallbacks are Cyrillic literals, so they must be decoded as UTF-8; Latin-1 would garble
    // them.
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

QString file_name(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

// The label is made without a parent; adding it to the panel's layout hands ownership to the
// panel.
QLabel* stage_label(const QString& text, const char* object_name, bool wrap)
{
    auto* l = new QLabel(text);
    l->setObjectName(QString::fromLatin1(object_name));
    // Plain text keeps Qt from reading markup in a title that happens to contain angle brackets.
    l->setTextFormat(Qt::PlainText); // case titles come from the lawyer's data
    l->setWordWrap(wrap);
    return l;
}

} // namespace

TaskWidget::TaskWidget(TaskBoxSource source, QWidget* parent, TimerFactory timers)
    : QFrame(parent)
    , src_(std::move(source))
{
    setObjectName(QStringLiteral("TaskWidget"));
    title = stage_label({}, "TaskTitle", true);
    stage = stage_label({}, "TaskStage", true);
    bar = new QProgressBar;
    bar->setRange(0, 100);
    bar->setTextVisible(false);
    btn = new QPushButton(QStringLiteral("Продолжить"));
    btn->hide();
    // The factory supplies the timer, so the countdown can be driven by something other than real
    // time.
    hide_timer = timers(this);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(12, 10, 12, 12);
    lay->setSpacing(5);
    lay->addWidget(stage_label(QStringLiteral("Фоновая задача"), "TaskStage", false));
    lay->addWidget(title);
    lay->addWidget(stage);
    lay->addWidget(bar);
    lay->addWidget(btn);

    connect(btn, &QPushButton::clicked, this, &TaskWidget::on_btn);
    connect(hide_timer, &Timer::timeout, this, &TaskWidget::refresh_idle);
    // Runs last because it writes to the labels, bar and button created above. It also picks up a
    // task that is already active when the panel is built.
    refresh_idle();
}

// An event with a positive id belongs to a stored task, whose title is looked up; any other event
// brings its own label and message.
void TaskWidget::on_progress(const tasks::ProgressEvent& ev)
{
    // Stops a countdown left by an earlier task; otherwise its timeout would replace this fresh
    // progress with the idle view.
    hide_timer->stop();
    show();
    QString text;
    if (ev.task_id > 0) {
        task_id = ev.task_id;
        title->setText(task_title(ev.task_id));
        text = status_text(ev);
        // Only a running task's message in the user's language is shown;
        // ASCII messages are technical.
        const QString message = ev.message.value_or(QString());
        if (!message.isEmpty() && ev.status == tasks::TaskStatus::RUNNING && util::has_non_ascii(message))
            text += QStringLiteral(": ") + message;
    } else {
        // Forgets the previous task, so that a click cannot ask to continue one that is no longer
        // shown.
        task_id.reset();
        title->setText(ev.label);
        text = ev.message && !ev.message->isEmpty() ? *ev.message : src_.progress_text(ev);
    }
    if (ev.status == tasks::TaskStatus::DONE) {
        text = QStringLiteral("Готово");
        hide_timer->start(kDoneMs);
    }
    // The error code is looked up only for a failed stored task, which spares a lookup on ordinary
    // progress. If sign-in is needed, its text replaces the one built above.
    const bool sign_in = ev.status == tasks::TaskStatus::FAILED && ev.task_id > 0 && wants_sign_in(ev.task_id);
    if (sign_in)
        text = sign_in_text();
    stage->setText(text);
    bar->setValue(static_cast<int>(ev.percent));
    // Must come before set_sign_in_btn: it clears the sign-in flag and hides the button for a
    // failed task, so the reverse order would undo the offer.
    set_btn(ev.status, ev.task_id > 0 ? std::optional<qint64>(ev.task_id) : std::nullopt);
    if (sign_in)
        set_sign_in_btn();
}

// The countdown starts here and not in show_task, because refresh_idle also calls show_task and
// must not start another one.
void TaskWidget::on_task(const tasks::Task& task)
{
    if (task.status == tasks::TaskStatus::DONE)
        hide_timer->start(kDoneMs);
    else if (task.status == tasks::TaskStatus::CANCELLED || task.status == tasks::TaskStatus::FAILED)
        hide_timer->start(kEndedMs);
    show_task(task);
}

void TaskWidget::show_task(const tasks::Task& t)
{
    show();
    task_id = t.id;
    title->setText(task_title(t.id));
    using namespace tasks::TaskStatus;
    static const QStringList waits = { WAITING_NETWORK, WAITING_INPUT, WAITING_QUOTA, FAILED, CANCELLED };
    QString text;
    if (t.status == tasks::TaskStatus::DONE)
        text = QStringLiteral("Готово");
    else if (waits.contains(t.status)) {
        // A task carries no progress event, so a minimal one is built to get the same wording that
        // on_progress would show for this status.
        tasks::ProgressEvent ev;
        ev.task_id = t.id;
        ev.status = t.status;
        text = status_text(ev);
    } else
        text = QStringLiteral("Выполняется");
    const bool sign_in = t.status == tasks::TaskStatus::FAILED && t.error == u"unauthorized";
    if (sign_in)
        text = sign_in_text();
    stage->setText(text);
    // Only a finished task sets the bar; in other states it keeps the value it last had.
    if (t.status == tasks::TaskStatus::DONE)
        bar->setValue(100);
    set_btn(t.status, t.id);
    if (sign_in)
        set_sign_in_btn();
}

// Runs at construction and each time the countdown ends. A closed source is not queried, and the
// panel then stays as it is.
void TaskWidget::refresh_idle()
{
    if (src_.closed())
        return;
    const std::vector<tasks::Task> active = src_.active_tasks();
    if (!active.empty()) {
        // With several active tasks, the last one in the source's list is shown.
        show_task(active.back());
        return;
    }
    task_id.reset();
    title->setText(QStringLiteral("Нет активных задач"));
    stage->setText({});
    bar->setValue(0);
    btn->hide();
}

// Only a stored task waiting for the network gets special wording, which depends on its error
// code. If the task is gone the code stays empty, and the ordinary progress text is still passed
// along.
QString TaskWidget::status_text(const tasks::ProgressEvent& ev) const
{
    if (ev.status != tasks::TaskStatus::WAITING_NETWORK || ev.task_id <= 0)
        return src_.progress_text(ev);
    std::optional<QString> code;
    try {
        code = src_.get_task(ev.task_id).error;
    } catch (const tasks::TaskNotFound&) {
    }
    return retry_wait_text(code, src_.progress_text(ev));
}

// Builds the title from the task's kind and a payload field, with a general word when that field
// is empty. A task that no longer exists gets a neutral title instead of an exception.
QString TaskWidget::task_title(qint64 id) const
{
    tasks::Task t;
    try {
        t = src_.get_task(id);
    } catch (const tasks::TaskNotFound&) {
        return QStringLiteral("Фоновая задача");
    }
    const QString& kind = t.kind;
    const util::Json& p = t.payload;
    if (kind == QLatin1String("contract_review"))
        return QStringLiteral("Проверка договора: ") + or_default(payload_text(p, "title"), "документ");
    if (kind == QLatin1String("procedural") || kind == QLatin1String("criminal"))
        return QStringLiteral("Генерация: ") + or_default(payload_text(p, "doc_type"), "документ");
    if (kind == QLatin1String("analytics"))
        return QStringLiteral("Анализ: ") + or_default(payload_text(p, "doc_type"), "дело");
    if (kind == QLatin1String("expert_extract"))
        return QStringLiteral("Заключение эксперта: ") + or_default(payload_text(p, "title"), "файл");
    if (kind == QLatin1String("practice"))
        return QStringLiteral("Судебная практика: анализ применимости");
    if (kind == QLatin1String("practice_extract"))
        return QStringLiteral("Судебный акт: ") + or_default(payload_text(p, "title"), "файл");
    // The payload holds a full path here, so only its last part is shown.
    if (kind == QLatin1String("transcription"))
        return QStringLiteral("Транскрибация: ") + or_default(file_name(payload_text(p, "path")), "запись");
    // Any kind not matched above is titled as a folder analysis, so a new kind needs its own
    // branch before this line.
    return QStringLiteral("Анализ папки: ") + src_.analysis_title(p);
}

// Returns the button to its continue meaning and shows it only for a task that waits for input and
// has a non-zero id.
void TaskWidget::set_btn(const QString& status, std::optional<qint64> id)
{
    btn_signs_in_ = false;
    btn->setText(QStringLiteral("Продолжить"));
    btn->setVisible(status == tasks::TaskStatus::WAITING_INPUT && id && *id != 0);
}

void TaskWidget::set_sign_in_btn()
{
    btn_signs_in_ = true;
    btn->setText(SIGN_IN_BUTTON);
    btn->show();
}

// The sign-in meaning wins over continuing. Without a current task, as after an event with no id,
// a click does nothing.
void TaskWidget::on_btn()
{
    if (btn_signs_in_)
        emit sign_in_requested();
    else if (task_id && *task_id != 0)
        emit continue_requested(*task_id);
}

// Reads the stored task for its error code; a task that has vanished offers no sign-in.
bool TaskWidget::wants_sign_in(qint64 id) const
{
    try {
        return src_.get_task(id).error == u"unauthorized";
    } catch (const tasks::TaskNotFound&) {
        return false;
    }
}

} // namespace verdolina::ui
