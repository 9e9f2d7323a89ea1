#include "ui/msg.h"

#include "ui/sign_in_offer.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVariant>
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::ui::msg {

namespace {

// The standard box of one icon with the single acknowledgement button. The
// text is shown as plain text: messages carry file and party names, which
// must never be read as markup.
void acknowledge(QMessageBox::Icon icon, QWidget* parent, const QString& text, const QString& title)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    run_modal(&box);
}

// The acknowledgement of a text that asks for a sign-in, with «Войти…»
// beside "OK", run through run_modal; the dialog opens once the box is
// closed (the box is watched: its parent may go while it is open).
void acknowledge_with_sign_in(QMessageBox::Icon icon, QWidget* parent, const QString& text, const QString& title)
{
    QPointer<QWidget> owner(parent);
    QPointer<QMessageBox> box = new QMessageBox(icon, title, text, QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    QPushButton* go = box->addButton(SIGN_IN_BUTTON, QMessageBox::AcceptRole);
    QAbstractButton* ok = box->addButton(QMessageBox::Ok);
    box->setDefaultButton(go);
    box->setEscapeButton(ok);
    run_modal(box.data());
    if (!box)
        return;
    const bool chosen = box->clickedButton() == go;
    delete box.data();
    if (chosen)
        offer_sign_in(owner);
}

// The box of `icon`, with the sign-in offer when the text calls for it.
void acknowledge_text(QMessageBox::Icon icon, QWidget* parent, const QString& text, const QString& title)
{
    if (asks_sign_in(text) && sign_in_offered())
        acknowledge_with_sign_in(icon, parent, text, title);
    else
        acknowledge(icon, parent, text, title);
}

// A question box, child of `parent`. It is watched by a QPointer because the
// parent may be destroyed while the box's modal loop runs.
QPointer<QMessageBox> question_box(QWidget* parent, const QString& text, const QString& title)
{
    auto* box = new QMessageBox(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    return box;
}

// Runs the box and releases it; the position in `buttons` of the button
// that ended it, -1 for any other end (Escape, the close button, a parent
// gone meanwhile).
int finish(QPointer<QMessageBox>& box, std::initializer_list<const QAbstractButton*> buttons)
{
    run_modal(box.data());
    if (!box)
        return -1;
    int answer = -1, i = 0;
    for (const auto* b : buttons) {
        if (box->clickedButton() == b)
            answer = i;
        ++i;
    }
    delete box.data();
    return answer;
}

// The boxes open now, and what waits for them and for the dialogs.
struct Waiting {
    QPointer<QObject> context;
    std::function<void()> fn;
    std::optional<qint64> task_id;
};
int open_boxes = 0;
std::vector<Waiting> waiting;
bool drain_queued = false;

const char* const FOLLOWS_TASK = "verdolina_follows_task";

// A dialog or form the user may be typing in: a modal one shown, or a
// modeless one that is the active window; a dialog that follows `task_id`
// waits for what that task opens. Message boxes count through BoxOpen
// instead, so the box of open_info holds nothing back.
bool in_dialog(std::optional<qint64> task_id)
{
    const auto form = [&](QWidget* w) {
        if (!w || !w->isVisible() || !qobject_cast<QDialog*>(w) || qobject_cast<QMessageBox*>(w))
            return false;
        const QVariant follows = w->property(FOLLOWS_TASK);
        return !(task_id && follows.isValid() && follows.toLongLong() == *task_id);
    };
    if (form(QApplication::activeWindow()))
        return true;
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [&](QWidget* w) { return w->isModal() && form(w); });
}

void drain();

void queue_drain()
{
    if (drain_queued)
        return;
    drain_queued = true;
    QMetaObject::invokeMethod(
        qApp, [] { drain(); }, Qt::QueuedConnection);
}

// Watches, while anything waits, for a window that hides or another that
// becomes active: the user may have left the last dialog.
class DialogWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::Hide || event->type() == QEvent::WindowActivate) && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow())
            queue_drain();
        return false;
    }
};

void watch_dialogs(bool on)
{
    static QPointer<DialogWatch> watch;
    if (on && !watch) {
        watch = new DialogWatch(qApp);
        qApp->installEventFilter(watch);
    } else if (!on && watch) {
        delete watch.data();
    }
}

// Runs, in order, what waits and nothing holds back any more; a window one
// of them opens may hold back the rest in turn.
void drain()
{
    drain_queued = false;
    for (std::size_t i = 0; i < waiting.size();) {
        if (open_boxes > 0)
            return; // the last box's end drains again
        if (waiting[i].context && in_dialog(waiting[i].task_id)) {
            ++i;
            continue;
        }
        Waiting next = std::move(waiting[i]);
        waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
        if (next.context)
            next.fn();
        i = 0;
    }
    watch_dialogs(!waiting.empty());
}

// Counts one box for as long as it is open.
class BoxOpen {
public:
    BoxOpen() { ++open_boxes; }
    ~BoxOpen()
    {
        if (--open_boxes == 0 && !waiting.empty())
            queue_drain();
    }
    BoxOpen(const BoxOpen&) = delete;
    BoxOpen& operator=(const BoxOpen&) = delete;
};

// Qt's file model writes sizes and dates in the system's locale, which on
// an English or C system reads «54.40 KiB» and «27 Dec»; the program's own
// locale gives them in Russian.
class LocaleFileModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != 1 && index.column() != 3))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == 3) {
            const QDateTime modified = files->lastModified(source);
            return modified.isValid() ? QLocale().toString(modified, QLocale::ShortFormat) : QString();
        }
        if (files->isDir(source))
            return QIdentityProxyModel::data(index, role);
        return QLocale().formattedDataSize(files->size(source), 1, QLocale::DataSizeTraditionalFormat);
    }
};

// Runs the dialog and releases it; the chosen paths, none when cancelled or
// when the parent went meanwhile.
QStringList finish(QPointer<QFileDialog>& dialog)
{
    const bool chosen = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return {};
    const QStringList files = chosen ? dialog->selectedFiles() : QStringList();
    delete dialog.data();
    return files;
}

} // namespace

void after_dialogs(QObject* context, std::function<void()> fn)
{
    after_dialogs(context, 0, std::move(fn));
}

void after_dialogs(QObject* context, qint64 id, std::function<void()> fn)
{
    const std::optional<qint64> task_id = id ? std::optional(id) : std::nullopt;
    // Behind what a drain about to run will show, to keep the order.
    if (open_boxes == 0 && !drain_queued && !in_dialog(task_id)) {
        fn();
        return;
    }
    waiting.push_back({ context, std::move(fn), task_id });
    if (open_boxes == 0)
        queue_drain();
}

void follow_task(QDialog* dialog, qint64 task_id)
{
    dialog->setProperty(FOLLOWS_TASK, task_id);
}

QFileDialog* file_dialog(
    QWidget* parent, FileDialogKind kind, const QString& caption, const QString& dir, const QString& filter)
{
    auto* dialog = new QFileDialog(parent, caption, QString(), filter);
    // As the static functions take it: a folder, or a file to preselect.
    if (!dir.isEmpty()) {
        const QFileInfo place(dir);
        if (place.isDir()) {
            dialog->setDirectory(dir);
        } else {
            dialog->setDirectory(place.absolutePath());
            dialog->selectFile(place.fileName());
        }
    }
    switch (kind) {
    case FileDialogKind::Open:
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogKind::OpenMany:
        dialog->setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileDialogKind::Save:
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        break;
    case FileDialogKind::Directory:
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    dialog->setProxyModel(new LocaleFileModel(dialog));
    return dialog;
}

Prompts default_prompts()
{
    Prompts p;
    p.run_modal = [](QDialog* dlg) { return dlg->exec(); };
    p.info = [](QWidget* parent, const QString& text, const QString& title) {
        acknowledge(QMessageBox::Information, parent, text, title);
    };
    p.warn = [](QWidget* parent, const QString& text, const QString& title) {
        acknowledge_text(QMessageBox::Warning, parent, text, title);
    };
    p.error = [](QWidget* parent, const QString& text, const QString& title) {
        acknowledge_text(QMessageBox::Critical, parent, text, title);
    };
    p.ask = [](QWidget* parent, const QString& text, const QString& title) {
        auto box = question_box(parent, text, title);
        QPushButton* yes = box->addButton(QStringLiteral("Да"), QMessageBox::YesRole);
        box->addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
        box->setDefaultButton(yes);
        // No escape button: Escape and the close button answer "no".
        return finish(box, { yes }) == 0;
    };
    p.ask_save = [](QWidget* parent, const QString& text, const QString& title) {
        auto box = question_box(parent, text, title);
        QPushButton* yes = box->addButton(QStringLiteral("Да"), QMessageBox::YesRole);
        QPushButton* no = box->addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
        QPushButton* cancel = box->addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
        box->setDefaultButton(yes);
        box->setEscapeButton(cancel);
        switch (finish(box, { yes, no, cancel })) {
        case 0:
            return QString::fromLatin1(SAVE);
        case 1:
            return QString::fromLatin1(DISCARD);
        default:
            return QString::fromLatin1(CANCEL);
        }
    };
    p.open_file = [](QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
        QPointer<QFileDialog> d = file_dialog(parent, FileDialogKind::Open, caption, dir, filter);
        return finish(d).value(0);
    };
    p.open_files = [](QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
        QPointer<QFileDialog> d = file_dialog(parent, FileDialogKind::OpenMany, caption, dir, filter);
        return finish(d);
    };
    p.save_file = [](QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
        QPointer<QFileDialog> d = file_dialog(parent, FileDialogKind::Save, caption, dir, filter);
        return finish(d).value(0);
    };
    p.existing_dir = [](QWidget* parent, const QString& caption, const QString& dir) {
        QPointer<QFileDialog> d = file_dialog(parent, FileDialogKind::Directory, caption, dir, QString());
        return finish(d).value(0);
    };
    return p;
}

Prompts& prompts()
{
    static Prompts table = default_prompts();
    return table;
}

ScopedPrompts::ScopedPrompts(Prompts replacement)
    : saved_(prompts())
{
    prompts() = std::move(replacement);
}
ScopedPrompts::ScopedPrompts()
    : saved_(prompts())
{
}
ScopedPrompts::~ScopedPrompts()
{
    prompts() = std::move(saved_);
}

int run_modal(QDialog* dlg)
{
    return prompts().run_modal(dlg);
}
QMessageBox* open_info(QWidget* parent, const QString& text, const QString& title)
{
    auto* box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

void info(QWidget* parent, const QString& text, const QString& title)
{
    const BoxOpen open;
    prompts().info(parent, text, title);
}
void warn(QWidget* parent, const QString& text, const QString& title)
{
    const BoxOpen open;
    prompts().warn(parent, text, title);
}
void error(QWidget* parent, const QString& text, const QString& title)
{
    const BoxOpen open;
    prompts().error(parent, text, title);
}
bool ask(QWidget* parent, const QString& text, const QString& title)
{
    const BoxOpen open;
    return prompts().ask(parent, text, title);
}
QString ask_save(QWidget* parent, const QString& text, const QString& title)
{
    const BoxOpen open;
    return prompts().ask_save(parent, text, title);
}

QString open_file(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return prompts().open_file(parent, caption, dir, filter);
}
QStringList open_files(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return prompts().open_files(parent, caption, dir, filter);
}
QString save_file(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return prompts().save_file(parent, caption, dir, filter);
}
QString existing_dir(QWidget* parent, const QString& caption, const QString& dir)
{
    return prompts().existing_dir(parent, caption, dir);
}

} // namespace verdolina::ui::msg
