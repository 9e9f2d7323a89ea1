#pragma once
// The form of one task: what, due date, assignee, priority, status, case,
// note. The data layer checks and stores it; a refusal shows in the red
// banner and keeps the dialog open. A save announces "tasks".
#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace verdolina::ui {

class AppContext;
class Banner;

class TaskDialog : public QDialog {
    Q_OBJECT
public:
    // A task opened from a case's panel keeps that case; one opened for a
    // client, or an edited one, may move to another case.
    TaskDialog(AppContext& ctx, std::optional<qint64> task_id = std::nullopt,
        std::optional<qint64> case_id = std::nullopt, std::optional<qint64> party_id = std::nullopt,
        QWidget* parent = nullptr);

    void _save();

    AppContext& ctx;
    std::optional<qint64> task_id;
    std::optional<qint64> party_id;
    QLineEdit* title;
    QCheckBox* has_due;
    QDateEdit* due;
    QComboBox* assignee;
    QComboBox* priority;
    QComboBox* status;
    QComboBox* case_box;
    QPlainTextEdit* note;
    Banner* err;
    QPushButton* btn_ok = nullptr;
};

} // namespace verdolina::ui
