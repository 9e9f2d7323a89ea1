#include "ui/sign_in_offer.h"

#include "api/worker_client.h"

namespace verdolina::ui {

namespace {

SignInAction& action()
{
    static SignInAction a;
    return a;
}

} // namespace

const QString& sign_in_text()
{
    static const QString text = QString::fromUtf8(api::kSignInMessage);
    return text;
}

bool asks_sign_in(const QString& text)
{
    return text.contains(sign_in_text());
}

void set_sign_in_action(SignInAction a)
{
    action() = std::move(a);
}

bool sign_in_offered()
{
    return static_cast<bool>(action());
}

void offer_sign_in(QWidget* parent)
{
    // A copy: the action may register another while it runs.
    if (SignInAction a = action())
        a(parent);
}

} // namespace verdolina::ui
