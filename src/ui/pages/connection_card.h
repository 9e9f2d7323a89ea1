#pragma once
// The connection card of «Мой профиль»: the service address, stored through
// AppContext::set_api_url; whether the program is signed in to the service,
// with the time of the last successful refresh, or why it is not (signed
// out, a new address, the stored key refused); «Войти…» (the sign-in
// dialog) and «Выйти». The banner speaks of the last action only. A different address while signed in needs a new
// sign-in, so changing it then asks first.
#include "ui/widgets.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;

namespace verdolina::ui {

class AppContext;

inline const QString CHANGE_ADDRESS_QUESTION
    = QStringLiteral("Для другого адреса нужен новый вход. Выйти и сменить адрес?");
inline const QString SIGN_OUT_QUESTION = QStringLiteral(
    "Выйти из сервиса? Анализ документов, проверка договоров и другие функции нейромодуля будут недоступны до "
    "нового входа.");

class ConnectionCard : public Card {
    Q_OBJECT
public:
    explicit ConnectionCard(AppContext& ctx, QWidget* parent = nullptr);

    // The stored address and the sign-in state.
    void load();
    void load_state();
    void save_address();
    void sign_in();
    void sign_out();

    AppContext& ctx;
    QLineEdit* address;
    QPushButton* btn_save_address;
    QLabel* state;
    QPushButton* btn_sign_in;
    QPushButton* btn_sign_out;
    Banner* status;

protected:
    // The time of the last refresh moves without any signal.
    void showEvent(QShowEvent* event) override;
};

} // namespace verdolina::ui
