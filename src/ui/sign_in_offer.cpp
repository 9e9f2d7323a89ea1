/*
 * Keeps one replaceable sign-in action and a list of callbacks in function-local statics, built on
 * first use and shared by all callers. Offering runs the action; announcing runs the callbacks
 * whose context object still lives.
 */
#include "ui/sign_in_offer.h"

#include "api/worker_client.h"

#include <QObject>
#include <QPointer>
#include <algorithm>
#include <utility>
#include <vector>

namespace verdolina::ui {

namespace {

SignInAction& action()
{
    static SignInAction a;
    return a;
}

std::vector<std::pair<QPointer<QObject>, std::function<void()>>>& listeners()
{
    static std::vector<std::pair<QPointer<QObject>, std::function<void()>>> all;
    return all;
}

// A QPointer turns null once its object is destroyed, so dead entries show themselves and a
// context need not unregister.
void drop_gone()
{
    auto& all = listeners();
    all.erase(std::remove_if(all.begin(), all.end(), [](const auto& l) { return !l.first; }), all.end());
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

void announce_signed_in()
{
    drop_gone();
    // A copy: a listener may make or destroy others while it runs.
    const auto now = listeners();
    // The context is tested right before its call, since an earlier callback in this loop may have
    // destroyed it.
    for (const auto& [context, fn] : now)
        if (context)
            fn();
}

void on_signed_in(QObject* context, std::function<void()> fn)
{
    drop_gone();
    listeners().emplace_back(context, std::move(fn));
}

} // namespace verdolina::ui
