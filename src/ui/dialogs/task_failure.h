#pragma once
// The error of a failed request, reopened from its history: why it stopped,
// when, and «Повторить», which takes the task up again at the step where it
// stopped. It decides nothing itself: the caller reads the result
// (accepted: repeat) once it has finished.
#include <QDialog>

class QLabel;
class QPushButton;

namespace verdolina::ui {

class TaskFailureDialog : public QDialog {
    Q_OBJECT
public:
    // `reason` is the whole user text; `when` the stored time of the failure
    // (empty when unknown).
    TaskFailureDialog(const QString& reason, const QString& when, QWidget* parent = nullptr);

    QLabel* reason;
    QLabel* when;
    QPushButton* btn_retry;
    QPushButton* btn_close;
};

} // namespace verdolina::ui
