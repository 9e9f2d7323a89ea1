#pragma once
// The dialog «Срок по делу»: one user deadline of a case (own date,
// limitation period, claim answer) with a preview of the date and legal
// basis the deadline engine computes. Saving stores it through the engine
// and announces "deadlines" before the dialog closes accepted.
#include "deadlines/rules.h"
#include "ui/date_entry.h"

#include <QDate>
#include <QDialog>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace verdolina::ui {

class AppContext;
class Banner;

class DeadlineDialog : public QDialog {
    Q_OBJECT
public:
    explicit DeadlineDialog(AppContext& ctx, std::optional<qint64> case_id = std::nullopt, QWidget* parent = nullptr);

    void _kind_changed();
    QDate _start() const;
    // None for the kind "custom".
    std::optional<deadlines::Deadline> computed() const;
    void _update_preview();
    void _save();

    AppContext& ctx;
    std::optional<qint64> manual_id;
    QComboBox* case_; // the case selector
    QComboBox* kind;
    QLineEdit* title;
    QLabel* date_label;
    QDateEdit* date;
    QLabel* days_label;
    QSpinBox* days;
    QLineEdit* note;
    Banner* preview;
    Banner* err;
    DateEntryCheck dates;
};

} // namespace verdolina::ui
