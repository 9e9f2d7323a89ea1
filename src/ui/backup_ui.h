#pragma once
// The backup card of the profile page, the archive password dialog and
// file pickers, and the take-over of restored data without a restart.
// Everything here runs on the GUI thread; creation, reading an archive's
// description and restoring run through AppContext::call.
#include "backup/format.h"
#include "ui/widgets.h"

#include <QDialog>
#include <QObject>
#include <exception>
#include <optional>
#include <utility>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace verdolina::backup {
struct RestoreResult;
}

namespace verdolina::ui {

class AppContext;

inline const QString FILTER = QStringLiteral("Резервная копия (*.dsbak)");

class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit PasswordDialog(bool create, bool include_results = true, QWidget* parent = nullptr);
    // Closes as accepted only for valid input; otherwise shows why.
    void accept() override;

    bool create;
    QLineEdit* password;
    QLineEdit* repeat;
    QCheckBox* include;
    Banner* error;
    QPushButton* btn_ok;
};

// The password as typed and the include choice; none when cancelled.
std::optional<std::pair<QString, bool>> ask_password(QWidget* parent, bool create, bool include_results = true);
// The chosen path, empty when cancelled; no extension is added.
QString pick_save_path(QWidget* parent, const QString& start);
QString pick_open_path(QWidget* parent, const QString& start);

// Carries progress reports from the worker thread to the GUI thread.
class BackupRelay : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void progress(double frac, const QString& text);
};

// Re-reads the core settings from the restored database into the live
// record and tells every screen that the stored data changed. A restored
// service address other than the current one is used only when the user
// agrees (asked with `parent`); otherwise the current one stays and is
// stored again.
void reload_after_restore(AppContext& ctx, QWidget* parent = nullptr);

class BackupCard : public Card {
    Q_OBJECT
public:
    explicit BackupCard(AppContext& ctx, QWidget* parent = nullptr);

    void load();
    void create_backup();
    void restore_backup();

    void save_days(int value);
    void set_busy(bool on, const QString& text = {});
    void on_progress(double frac, const QString& text);
    QString start_dir() const;
    void created(const backup::BackupInfo& info);
    void failed(const std::exception_ptr& exc);
    void confirm_restore(const backup::BackupInfo& info, const QString& password);
    bool background_is_busy();
    void restored(const backup::RestoreResult& res);
    void restore_failed(const std::exception_ptr& exc);

    AppContext& ctx;
    bool busy = false;
    BackupRelay* relay;
    Banner* reminder;
    QLabel* last;
    QSpinBox* remind_days;
    QPushButton* btn_create;
    QPushButton* btn_restore;
    QProgressBar* bar;
    QLabel* stage;
    Banner* status;
};

// The warning shown when a restore must wait for background work.
inline const QString BACKGROUND_BUSY_TEXT = QStringLiteral(
    "Сейчас выполняется фоновая задача (обработка документов, генерация, ответ на вопрос по делу или распознавание "
    "записи). Дождитесь её окончания и повторите восстановление.");

} // namespace verdolina::ui
