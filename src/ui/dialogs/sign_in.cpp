#include "ui/dialogs/sign_in.h"

#include "api/errors.h"
#include "api/sign_in.h"
#include "ui/app_context.h"
#include "ui/errors.h"
#include "ui/widgets.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace verdolina::ui {

SignInDialog::SignInDialog(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , ctx(context)
{
    setMinimumWidth(520);
    QVBoxLayout* lay = dialog_layout(this, QStringLiteral("Вход в сервис"));
    lay->setSpacing(10);
    lay->addWidget(hint_label(QStringLiteral(
        "Ключ доступа выдаётся в личном кабинете сервиса нейромодуля. Скопируйте его там и вставьте сюда. "
        "На этом компьютере ключ хранится только в защищённом виде.")));
    key = new QLineEdit;
    key->setEchoMode(QLineEdit::Password);
    key->setAccessibleName(QStringLiteral("Ключ доступа"));
    // A key is pasted, not remembered: the browser's and the system's
    // completion have no business with it.
    key->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    btn_show = button(QStringLiteral("Показать"));
    btn_show->setCheckable(true);
    connect(btn_show, &QPushButton::toggled, this,
        [this](bool on) { key->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password); });
    auto* form = new QFormLayout;
    form->addRow(buddy_label(QStringLiteral("&Ключ доступа:"), key), hrow({ key, btn_show }, true));
    lay->addLayout(form);
    status = new Banner(QString(), QStringLiteral("danger"));
    status->hide();
    lay->addWidget(status);
    btn_cancel = button(QStringLiteral("Отмена"), [this] { reject(); });
    btn_sign_in = button(QStringLiteral("&Войти"), Primary, [this] { try_key(); });
    btn_sign_in->setDefault(true);
    lay->addLayout(hrow({ nullptr, btn_cancel, btn_sign_in }));
}

SignInDialog::~SignInDialog()
{
    job_.cancel();
}

void SignInDialog::try_key()
{
    if (busy_)
        return;
    QString checked;
    try {
        checked = api::check_access_key(key->text());
    } catch (const api::AccessKeyRefused& e) {
        status->show_text(e.message(), QStringLiteral("danger"));
        return;
    }
    // Shown once: the next attempt starts masked again.
    btn_show->setChecked(false);
    set_busy(true);
    QPointer<SignInDialog> self(this);
    job_ = ctx.sign_in(
        checked,
        [self] {
            if (!self)
                return;
            self->set_busy(false);
            emit self->signed_in();
            self->accept();
        },
        [self](std::exception_ptr e) {
            if (self)
                self->failed(e);
        });
}

void SignInDialog::failed(const std::exception_ptr& e)
{
    set_busy(false);
    QString text;
    try {
        std::rethrow_exception(e);
    } catch (const JobCancelled&) {
        return;
    } catch (const api::Cancelled&) {
        return;
    } catch (const api::NetworkUnavailable& err) {
        text = error_text(err);
    } catch (const api::ApiError& err) {
        if (err.code() == u"unauthorized" || err.code() == u"token_expired") {
            text = KEY_REFUSED_TEXT;
            key->clear();
        } else {
            text = error_text(err);
        }
    } catch (...) {
        text = error_text(std::current_exception());
    }
    status->show_text(text, QStringLiteral("danger"));
    key->setFocus();
}

void SignInDialog::set_busy(bool on)
{
    busy_ = on;
    key->setEnabled(!on);
    btn_show->setEnabled(!on);
    btn_sign_in->setEnabled(!on);
    if (on)
        status->show_text(QStringLiteral("Проверяем ключ доступа…"), QStringLiteral("info"));
}

void SignInDialog::reject()
{
    // Too late to cancel: the new pair is stored, and the dialog ends as a
    // sign-in the moment the attempt reports back.
    if (busy_ && !job_.cancel())
        return;
    busy_ = false;
    QDialog::reject();
}

SignInDialog* open_sign_in(AppContext& ctx, QWidget* parent)
{
    static QPointer<SignInDialog> current;
    if (current) {
        current->raise();
        current->activateWindow();
        return current;
    }
    current = new SignInDialog(ctx, parent);
    current->setAttribute(Qt::WA_DeleteOnClose);
    current->open();
    return current;
}

} // namespace verdolina::ui
