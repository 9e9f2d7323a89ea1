#pragma once
// The form of one entry of a client's interaction journal: date, kind,
// case, comment. Announces nothing: the journal reloads itself.
#include "storage/db_value.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QDateEdit;
class QPlainTextEdit;
class QPushButton;

namespace verdolina::ui {

class AppContext;
class Banner;

class InteractionDialog : public QDialog {
    Q_OBJECT
public:
    InteractionDialog(AppContext& ctx, qint64 party_id, const std::optional<storage::DbRow>& row = std::nullopt,
        QWidget* parent = nullptr);

    void _save();

    AppContext& ctx;
    qint64 party_id;
    std::optional<qint64> row_id;
    QDateEdit* date;
    QComboBox* kind;
    QComboBox* case_box;
    QPlainTextEdit* comment;
    Banner* err;
    QPushButton* btn_ok = nullptr;
};

} // namespace verdolina::ui
