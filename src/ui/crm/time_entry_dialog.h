#pragma once
// The form of one time entry typed by hand: date, duration as typed
// («1:30», «1,5 ч», «90 мин»), case, description. The data layer parses and
// stores it; a refusal shows in the red banner. A save announces "time".
#include "storage/db_value.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace verdolina::ui {

class AppContext;
class Banner;

class TimeEntryDialog : public QDialog {
    Q_OBJECT
public:
    // A dialog opened for a case keeps that case; `row` is the entry to
    // correct (none: a new one).
    TimeEntryDialog(AppContext& ctx, std::optional<qint64> case_id = std::nullopt,
        std::optional<qint64> party_id = std::nullopt, const std::optional<storage::DbRow>& row = std::nullopt,
        QWidget* parent = nullptr);

    void _save();

    AppContext& ctx;
    std::optional<qint64> row_id;
    std::optional<qint64> party_id;
    QDateEdit* date;
    QLineEdit* duration;
    QComboBox* case_box;
    QLineEdit* description;
    Banner* err;
    QPushButton* btn_ok = nullptr;
};

} // namespace verdolina::ui
