#include "ui/dialogs/contract_result.h"

#include "ui/widgets.h"

#include <QLabel>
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
    const QString caption = QStringLiteral("Результат проверки документа");
    setWindowTitle(caption);
    resize(940, 700);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(18, 16, 18, 14);
    auto* heading = new QLabel(caption);
    heading->setObjectName(QStringLiteral("PageTitle"));
    root->addWidget(heading);
    text = new QPlainTextEdit(tasks::review_as_text(result));
    text->setReadOnly(true);
    root->addWidget(text, 1);
    btn_close = button(QStringLiteral("&Закрыть"), [this] { accept(); });
    root->addLayout(hrow({ nullptr, btn_close }));
}

} // namespace verdolina::ui
