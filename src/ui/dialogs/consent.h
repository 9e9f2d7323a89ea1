#pragma once
// The question whether the page images of an analysis may be sent for
// recognition without anonymisation. Accepted means consent ("&Отправить"),
// rejected refusal (Отмена, Esc, Enter, closing). It records nothing: the
// caller journals the answer. An advocate must first confirm the client's
// consent in a check box.
#include "ocr/consent.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace verdolina::ui {

inline const QString ADVOCATE_WARNING = QStringLiteral(
    "Вы указали в профиле статус адвоката. Изображения страниц (сканы, фото) передаются провайдеру ИИ без "
    "обезличивания — это может затрагивать сведения, составляющие адвокатскую тайну (ст. 8 Федерального закона "
    "№\u00A063-ФЗ). Отправляйте сканы только при наличии согласия доверителя.");

// `text` with &, <, >, " and ' as character references.
QString html_escaped(const QString& text);

class ConsentDialog : public QDialog {
    Q_OBJECT
public:
    ConsentDialog(const ocr::OcrPlan& plan, const QString& country, const QString& policy_url, bool advocate,
        QWidget* parent = nullptr);

    QLabel* message;
    QLabel* info;
    QCheckBox* advocate_box = nullptr;
    QPushButton* btn_cancel;
    QPushButton* btn_send;
};

} // namespace verdolina::ui
