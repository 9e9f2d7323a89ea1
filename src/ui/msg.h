#pragma once
// The modal message boxes, the yes/no and unsaved-changes questions, the file
// dialogs, and run_modal, the one place where a dialog's own modal loop runs.
//
// Every call goes through one table of replaceable functions, read at the
// moment of the call, and ask/ask_save reach run_modal through the same
// table: one replacement takes effect for every screen at once, which is how
// widget tests answer boxes without blocking.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

class QDialog;
class QFileDialog;
class QMessageBox;
class QObject;
class QWidget;

namespace verdolina::ui::msg {

inline constexpr const char* SAVE = "save";
inline constexpr const char* DISCARD = "discard";
inline constexpr const char* CANCEL = "cancel";

struct Prompts {
    // The dialog's result code as it comes (accepted 1, rejected 0).
    std::function<int(QDialog* dlg)> run_modal;
    std::function<void(QWidget* parent, const QString& text, const QString& title)> info;
    std::function<void(QWidget* parent, const QString& text, const QString& title)> warn;
    std::function<void(QWidget* parent, const QString& text, const QString& title)> error;
    std::function<bool(QWidget* parent, const QString& text, const QString& title)> ask;
    // "save", "discard" or "cancel".
    std::function<QString(QWidget* parent, const QString& text, const QString& title)> ask_save;
    // File dialogs; an empty result (list) when the user cancels.
    std::function<QString(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)>
        open_file;
    std::function<QStringList(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)>
        open_files;
    std::function<QString(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)>
        save_file;
    std::function<QString(QWidget* parent, const QString& caption, const QString& dir)> existing_dir;
};

// The live table; assign a member to replace one function for everyone.
Prompts& prompts();
// The table of the real Qt boxes and dialogs.
Prompts default_prompts();

// Puts a table in place for its own lifetime and restores the previous one.
class ScopedPrompts {
public:
    explicit ScopedPrompts(Prompts replacement);
    ScopedPrompts(); // a copy of the live table, to change member by member
    ~ScopedPrompts();
    ScopedPrompts(const ScopedPrompts&) = delete;
    ScopedPrompts& operator=(const ScopedPrompts&) = delete;

private:
    Prompts saved_;
};

// Runs `fn` now when the user is in no message box of this table and in no
// dialog or form (a modal dialog shown, or a modeless one active); else
// once the last is answered, closed or left, on a later turn of the event
// loop, dropped when `context` is gone. What a background task opens or
// says as it ends goes through here: it never takes the keyboard from what
// the user is typing in, and reports come in the order things happened.
void after_dialogs(QObject* context, std::function<void()> fn);
// The same for what the task `task_id` opens or says (0: none): a dialog
// that follows that task does not hold it back.
void after_dialogs(QObject* context, qint64 task_id, std::function<void()> fn);
// `dialog` waits for the task `task_id` it started: what that task opens or
// says comes over it at once.
void follow_task(QDialog* dialog, qint64 task_id);

int run_modal(QDialog* dlg);
// An information box that does not wait for its answer: shown window-modal
// over `parent` and returned at once, deleted when closed. It tells of
// something under way, so its caller closes it when that moves on; it holds
// back nothing after_dialogs runs.
QMessageBox* open_info(QWidget* parent, const QString& text, const QString& title = QStringLiteral("Вердолина"));
void info(QWidget* parent, const QString& text, const QString& title = QStringLiteral("Вердолина"));
void warn(QWidget* parent, const QString& text, const QString& title = QStringLiteral("Внимание"));
void error(QWidget* parent, const QString& text, const QString& title = QStringLiteral("Ошибка"));
bool ask(QWidget* parent, const QString& text, const QString& title = QStringLiteral("Подтверждение"));
QString ask_save(
    QWidget* parent, const QString& text, const QString& title = QStringLiteral("Несохранённые изменения"));

QString open_file(QWidget* parent, const QString& caption, const QString& dir = {}, const QString& filter = {});
QStringList open_files(QWidget* parent, const QString& caption, const QString& dir = {}, const QString& filter = {});
QString save_file(QWidget* parent, const QString& caption, const QString& dir = {}, const QString& filter = {});
QString existing_dir(QWidget* parent, const QString& caption, const QString& dir = {});

// The dialog behind the default file functions, unshown and without a modal
// loop; the caller owns it. Where the platform has no dialog of its own,
// Qt's dialog lists sizes and dates in the program's locale.
enum class FileDialogKind { Open, OpenMany, Save, Directory };
QFileDialog* file_dialog(
    QWidget* parent, FileDialogKind kind, const QString& caption, const QString& dir, const QString& filter);

} // namespace verdolina::ui::msg
