#pragma once
// The way forward from a text that asks the user to sign in to the service:
// message boxes, banners and the task box that show it offer «Войти…»,
// which runs the one action the main window registers (the sign-in
// dialog). Without a registered action the texts are shown as they are.
// Once a sign-in comes back, what asked for it goes.
#include <QString>
#include <functional>

class QObject;
class QWidget;

namespace verdolina::ui {

// The user text of `unauthorized`: the client's own sentence.
const QString& sign_in_text();
inline const QString SIGN_IN_BUTTON = QStringLiteral("Войти…");

// The text carries the sign-in sentence (alone or within a longer text).
bool asks_sign_in(const QString& text);

using SignInAction = std::function<void(QWidget* parent)>;
// Registers the action; an empty one withdraws it.
void set_sign_in_action(SignInAction action);
bool sign_in_offered();
// Runs the registered action, if any.
void offer_sign_in(QWidget* parent);

// A sign-in has come back (AppContext::sign_in says so): every `fn` given
// to on_signed_in runs, while its `context` lives, so that no notice goes
// on asking for it.
void announce_signed_in();
void on_signed_in(QObject* context, std::function<void()> fn);

} // namespace verdolina::ui
