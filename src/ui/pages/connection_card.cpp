/*
 * Shows the stored service address and the sign-in state, and carries out saving an address,
 * signing in and signing out. Both the address and the state are read from AppContext each time:
 * load() refreshes the field and the state line, load_state() the state line and the sign-out
 * button alone. Changes made elsewhere come in through auth_changed and the "profile" kind of
 * data_changed. Order matters for the banner: load() and the auth_changed handler hide it, so a
 * message about an action is shown after the reload.
 */
#include "ui/pages/connection_card.h"

#include "config/settings.h"
#include "ui/app_context.h"
#include "ui/dialogs/sign_in.h"
#include "ui/msg.h"
#include "ui/sign_in_offer.h"
#include "util/text.h"

#include <QDateTime>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <chrono>
#include <filesystem>

namespace verdolina::ui {

namespace {

const QString kSignOutFailed = QStringLiteral(
    "Не удалось удалить файл входа auth.bin из папки данных программы. Закройте программы, которые могут его "
    "использовать, и повторите.");

// Why the program is not signed in, as the tail of the state line.
QString signed_out_reason(AuthChange change)
{
    // None and SignedIn give an empty tail, so the line stays a plain «Вход не выполнен». With no
    // default branch, compiler switch warnings can point at a newly added value.
    switch (change) {
    case AuthChange::SignedOut:
        return QStringLiteral(": выполнен выход из сервиса");
    case AuthChange::AddressChanged:
        return QStringLiteral(": адрес сервиса изменён, нужен новый вход");
    case AuthChange::KeyRefused:
        return QStringLiteral(": сервис отклонил сохранённый ключ доступа, войдите снова");
    case AuthChange::None:
    case AuthChange::SignedIn:
        break;
    }
    return {};
}

} // namespace

ConnectionCard::ConnectionCard(AppContext& context, QWidget* parent)
    : Card(parent)
    , ctx(context)
{
    lay->addWidget(section(QStringLiteral("Подключение к сервису нейромодуля")));
    lay->addWidget(hint_label(QStringLiteral(
        "Анализ документов, проверка договоров, создание документов, чат по делу, аналитика и судебная практика "
        "работают через сервис нейромодуля. Для входа нужен ключ доступа из личного кабинета сервиса.")));
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(16);
    form->setVerticalSpacing(8);
    address = new QLineEdit;
    address->setAccessibleName(QStringLiteral("Адрес сервиса"));
    btn_save_address = button(QStringLiteral("Сохранить адрес"), [this] { save_address(); });
    form->addRow(buddy_label(QStringLiteral("Адре&с сервиса:"), address), hrow({ address, btn_save_address }, true));
    state = new QLabel;
    state->setTextFormat(Qt::PlainText);
    form->addRow(QStringLiteral("Вход:"), state);
    lay->addLayout(form);
    status = new Banner(QString(), QStringLiteral("info"));
    status->hide();
    lay->addWidget(status);
    btn_sign_in = button(SIGN_IN_BUTTON, Primary, [this] { sign_in(); });
    btn_sign_out = button(QStringLiteral("Выйти"), [this] { sign_out(); });
    lay->addLayout(hrow({ btn_sign_in, btn_sign_out, nullptr }));

    load();
    // A message tells of one action: the next one, or a change of the
    // sign-in state, replaces it.
    connect(address, &QLineEdit::textEdited, status, &QWidget::hide);
    // Only the state line is reread here, so an address being typed survives a change of the
    // sign-in state.
    connect(&ctx, &AppContext::auth_changed, this, [this] {
        status->hide();
        load_state();
    });
    // A restore from a backup may bring another address.
    connect(&ctx, &AppContext::data_changed, this, [this](const QString& kind) {
        if (kind == QLatin1String("profile"))
            load();
    });
}

void ConnectionCard::load()
{
    // What was said of the field's earlier text no longer holds.
    status->hide();
    // Replaces typed text that was not saved. setText() does not emit textEdited, so this write
    // does not pass for the user's typing.
    address->setText(ctx.api_url());
    load_state();
}

void ConnectionCard::load_state()
{
    const bool in = ctx.signed_in();
    QString text = in ? QStringLiteral("Вход выполнен") : QStringLiteral("Вход не выполнен");
    if (!in)
        text += signed_out_reason(ctx.last_auth_change());
    if (in)
        if (const auto at = ctx.core->client->last_refresh()) {
            // Milliseconds since the epoch become local time: in UTC, 90000 would read 01.01.1970
            // 00:01. Without a known refresh the whole bracket is left out.
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at->time_since_epoch()).count();
            text += QStringLiteral(" (ключ обновлён ")
                + QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd.MM.yyyy HH:mm")) + QLatin1Char(')');
        }
    state->setText(text);
    // The sign-in button stays enabled either way, so signing in again needs no sign-out first.
    btn_sign_out->setEnabled(in);
}

void ConnectionCard::save_address()
{
    status->hide();
    QString valid;
    try {
        valid = config::validate_api_url(address->text());
    } catch (const config::InvalidApiUrl& e) {
        status->show_text(e.message(), QStringLiteral("danger"));
        return;
    }
    // Compares the validated form, not the typed one. The question appears only for a different
    // address while signed in; declining puts the stored address back.
    if (valid != ctx.api_url() && ctx.signed_in() && !msg::ask(this, CHANGE_ADDRESS_QUESTION)) {
        address->setText(ctx.api_url());
        return;
    }
    try {
        ctx.set_api_url(valid);
    } catch (const config::InvalidApiUrl& e) {
        status->show_text(e.message(), QStringLiteral("danger"));
        return;
    } catch (const std::filesystem::filesystem_error&) {
        status->show_text(kSignOutFailed, QStringLiteral("danger"));
        // Rereads the state but not the address, so the typed one stays in the field for another
        // try.
        load_state();
        return;
    }
    load();
    status->show_text(QStringLiteral("Адрес сервиса сохранён."), QStringLiteral("info"));
}

void ConnectionCard::sign_in()
{
    status->hide();
    // Nothing is returned here; the state line follows when auth_changed arrives.
    open_sign_in(ctx, window());
}

void ConnectionCard::sign_out()
{
    // The state is tested first, so no question appears when there is nothing to sign out of.
    if (!ctx.signed_in() || !msg::ask(this, SIGN_OUT_QUESTION))
        return;
    status->hide();
    try {
        ctx.sign_out();
    } catch (const std::filesystem::filesystem_error&) {
        status->show_text(kSignOutFailed, QStringLiteral("danger"));
        load_state();
        return;
    }
    // Comes after the call, because an auth_changed emitted during it would hide the message.
    status->show_text(QStringLiteral("Выход из сервиса выполнен."), QStringLiteral("info"));
}

void ConnectionCard::showEvent(QShowEvent* event)
{
    Card::showEvent(event);
    // Showing the card again does not touch the address field, so unsaved typing is kept.
    load_state();
}

} // namespace verdolina::ui
