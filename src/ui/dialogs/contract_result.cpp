#include "ui/dialogs/contract_result.h"

#include "ui/widgets.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace verdolina::ui {

ContractResultDialog::ContractResultDialog(
    AppContext& context, tasks::ReviewResult r, QWidget* parent, tasks::ContractReview* review_runner)
    : QDialog(parent)
    , ctx(context)
    , result(std::move(r))
    , runner(review_runner)
{
    QVBoxLayout* root = dialog_layout(this, QStringLiteral("Результат проверки документа"));
    resize(940, 700);
    text = new QPlainTextEdit(tasks::review_as_text(result));
    text->setReadOnly(true);
    root->addWidget(text, 1);
    btn_close = button(QStringLiteral("&Закрыть"), [this] { accept(); });
    root->addLayout(hrow({ nullptr, btn_close }));
}

} // namespace verdolina::ui
