#pragma once
// The window of a finished contract review: the review as plain text, read
// only. The contract-review screens give it its full form.
#include "tasks/contract_review.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace verdolina::ui {

class AppContext;

class ContractResultDialog : public QDialog {
    Q_OBJECT
public:
    // `runner` is kept for the export of the review.
    ContractResultDialog(AppContext& ctx, tasks::ReviewResult result, QWidget* parent = nullptr,
        tasks::ContractReview* runner = nullptr);

    AppContext& ctx;
    tasks::ReviewResult result;
    tasks::ContractReview* runner;
    QPlainTextEdit* text;
    QPushButton* btn_close;
};

} // namespace verdolina::ui
