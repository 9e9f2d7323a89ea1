#pragma once
// «Вход в сервис»: the access key from the service's personal account,
// masked, tried at once on the I/O thread (AppContext::sign_in). The window
// stays responsive while the key is tried: «Отмена» abandons the attempt.
// A refused key, no network or a certificate failure is shown in the window
// and nothing is stored; the earlier sign-in, if any, stays.
#include "ui/app_context.h"
#include "ui/async_bridge.h"

#include <QDialog>
#include <exception>

class QLineEdit;
class QPushButton;

namespace verdolina::ui {

class AppContext;
class Banner;

inline const QString KEY_REFUSED_TEXT
    = QStringLiteral("Сервис не принял ключ доступа. Проверьте ключ в личном кабинете и вставьте его снова.");

class SignInDialog : public QDialog {
    Q_OBJECT
public:
    explicit SignInDialog(AppContext& ctx, QWidget* parent = nullptr);
    ~SignInDialog() override;

    // The slot of «Войти»: checks the key, then tries it in the background.
    void try_key();
    // Abandons an attempt under way, then closes.
    void reject() override;
    bool busy() const { return busy_; }

    AppContext& ctx;
    QLineEdit* key;
    QPushButton* btn_show;
    Banner* status;
    QPushButton* btn_sign_in;
    QPushButton* btn_cancel;

signals:
    void signed_in();

private:
    void set_busy(bool on);
    void failed(const std::exception_ptr& e);

    bool busy_ = false;
    SignInJob job_;
};

// Opens the dialog window-modal over `parent` and returns at once; while one
// is open it is raised instead of a second one.
SignInDialog* open_sign_in(AppContext& ctx, QWidget* parent);

} // namespace verdolina::ui
