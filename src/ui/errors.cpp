#include "ui/errors.h"

#include "api/errors.h"
#include "logs/log.h"
#include "tasks/queue.h"
#include "tasks/runner.h"
#include "ui/msg.h"
#include "util/error.h"

#include <QSet>
#include <cstdlib>
#include <cxxabi.h>
#include <list>
#include <memory>
#include <typeinfo>

namespace verdolina::ui {

// The service's and the client's codes read as the client's table has them;
// the codes with which tasks fail are the interface's own.
const QMap<QString, QString> ERROR_TEXTS = [] {
    QMap<QString, QString> texts = api::code_texts();
    texts.insert("no_text",
        "В загруженных документах не найден текст (возможно, отказано в распознавании сканов). Добавьте "
        "документ в формате DOCX/PDF или разрешите распознавание.");
    texts.insert("leak",
        "В данных остались незамаскированные персональные данные (ИНН, паспорт, телефон). Отправка "
        "заблокирована: скройте их в предпросмотре и повторите.");
    return texts;
}();

namespace {

// Kinds by the stable type names that the system's exceptions give
// themselves (verdolina::Error::type_name, exception_type_name).
ErrorKind kind_of(const QString& name)
{
    static const QMap<QString, ErrorKind> kinds = {
        { "LeakDetected", ErrorKind::Leak },
        { "ValueError", ErrorKind::Value },
        { "ValidationError", ErrorKind::Value },
        { "CrmError", ErrorKind::Value },
        { "CatalogError", ErrorKind::Value },
        { "ScheduleError", ErrorKind::Value },
        // Only a damaged database file raises the base class, with its own
        // Russian text; the engine's kinds name themselves apart.
        { "DatabaseError", ErrorKind::Value },
        { "OSError", ErrorKind::OS },
        { "FileNotFoundError", ErrorKind::OS },
        { "FileExistsError", ErrorKind::OS },
        { "PermissionError", ErrorKind::OS },
        { "IsADirectoryError", ErrorKind::OS },
        { "NotADirectoryError", ErrorKind::OS },
        { "ConsentRequired", ErrorKind::OS },
        { "ExpertConsentRequired", ErrorKind::OS },
    };
    return kinds.value(name, ErrorKind::Other);
}

const QSet<QString>& message_first_codes()
{
    static const QSet<QString> codes
        = { QStringLiteral("quota_exceeded"), QStringLiteral("pd_unavailable"), QStringLiteral("certificate") };
    return codes;
}

QString own_message(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Error*>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

QString unknown_code_text(const QString& code)
{
    return QStringLiteral("Не удалось выполнить операцию (код: ") + code + QStringLiteral(").");
}

struct Hook {
    bool showing = false;
};

// Every hook ever installed, so that one replaced while its box is open
// stays valid; the last is the live one.
std::list<Hook>& hooks()
{
    static std::list<Hook> all;
    return all;
}

Hook* installed_hook()
{
    return hooks().empty() ? nullptr : &hooks().back();
}

} // namespace

ErrorFacts error_facts(const std::exception& e)
{
    ErrorFacts f;
    f.message = own_message(e);
    // Every kind of ApiError by its class, whatever name a kind gives itself.
    if (const auto* api = dynamic_cast<const api::ApiError*>(&e)) {
        f.kind = dynamic_cast<const api::NetworkUnavailable*>(&e) ? ErrorKind::Network : ErrorKind::Api;
        f.code = api->code();
        return f;
    }
    if (const auto* failure = dynamic_cast<const tasks::TaskFailure*>(&e)) {
        f.kind = ErrorKind::TaskFailure;
        f.code = failure->code();
        return f;
    }
    f.kind = kind_of(QString::fromLatin1(exception_type_name(e)));
    return f;
}

QString error_text(const QString& code)
{
    return ERROR_TEXTS.value(code, unknown_code_text(code));
}

QString error_text(const ErrorFacts& f)
{
    switch (f.kind) {
    case ErrorKind::Network:
        return ERROR_TEXTS.value(QStringLiteral("network"));
    case ErrorKind::Api:
        // The service's or the client's own sentence says more for these
        // (the limit's renewal, the certificate's host and cause).
        if (message_first_codes().contains(f.code) && !f.message.isEmpty()
            && f.message != QString::fromUtf8(api::kDefaultUserMessage))
            return f.message;
        if (ERROR_TEXTS.contains(f.code))
            return ERROR_TEXTS.value(f.code);
        return f.message.isEmpty() ? SERVICE_ERROR_TEXT : f.message;
    case ErrorKind::Leak:
        return f.message.isEmpty() ? UNEXPECTED_TEXT : f.message;
    case ErrorKind::TaskFailure:
        return error_text(f.code);
    case ErrorKind::Value:
    case ErrorKind::OS:
        return f.message.isEmpty() ? UNEXPECTED_TEXT : f.message;
    case ErrorKind::Other:
        break;
    }
    return UNEXPECTED_TEXT;
}

QString error_text(const std::exception& e)
{
    return error_text(error_facts(e));
}

QString error_text(const std::exception_ptr& e)
{
    if (!e)
        return UNEXPECTED_TEXT;
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return error_text(ex);
    } catch (...) {
        return UNEXPECTED_TEXT;
    }
}

QString error_text()
{
    return UNEXPECTED_TEXT;
}

QString retry_wait_text(const std::optional<QString>& stored_code, const QString& no_network, WaitForm form)
{
    if (!stored_code || stored_code->isEmpty() || *stored_code == QLatin1String("network"))
        return no_network;
    if (form == WaitForm::Short)
        return QStringLiteral("Нейромодуль отклонил запрос, повторим автоматически");
    return QStringLiteral("Нейромодуль отклонил запрос (") + api::error_cause(*stored_code)
        + QStringLiteral("), повторим автоматически");
}

QString retry_wait_text(const tasks::TaskQueue& queue, std::int64_t task_id, const QString& no_network, WaitForm form)
{
    std::optional<QString> code;
    try {
        code = queue.get(task_id).error;
    } catch (const tasks::TaskNotFound&) {
    }
    return retry_wait_text(code, no_network, form);
}

QString row_status_text(const QString& status, const std::optional<QString>& stored_code, const QString& label)
{
    if (status != tasks::TaskStatus::WAITING_NETWORK)
        return label;
    return retry_wait_text(stored_code, label, WaitForm::Short);
}

QString exception_class_name(const std::exception_ptr& e)
{
    if (!e)
        return QStringLiteral("Exception");
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return QString::fromLatin1(exception_type_name(ex));
    } catch (...) {
        // Not one of ours nor a standard one: the C++ class name without
        // its namespaces.
        const std::type_info* t = abi::__cxa_current_exception_type();
        if (!t)
            return QStringLiteral("Exception");
        int status = 0;
        std::unique_ptr<char, decltype(&std::free)> name(
            abi::__cxa_demangle(t->name(), nullptr, nullptr, &status), &std::free);
        QString full = QString::fromLatin1(status == 0 && name ? name.get() : t->name());
        return full.mid(full.lastIndexOf(QLatin1String("::")) + (full.contains(QLatin1String("::")) ? 2 : 0));
    }
}

QString place_text(const std::vector<Frame>& trace)
{
    constexpr std::size_t kFrames = 6;
    const std::size_t first = trace.size() > kFrames ? trace.size() - kFrames : 0;
    QStringList parts;
    for (std::size_t i = first; i < trace.size(); ++i) {
        const Frame& f = trace[i];
        parts << (f.file.isEmpty() ? QStringLiteral("?") : f.file) + QLatin1Char(':')
                + (f.line > 0 ? QString::number(f.line) : QStringLiteral("?")) + QLatin1Char(' ')
                + (f.function.isEmpty() ? QStringLiteral("?") : f.function);
    }
    return parts.isEmpty() ? QStringLiteral("?") : parts.join(QStringLiteral("; "));
}

void install_excepthook()
{
    // A second installation replaces the first with a flag of its own.
    hooks().emplace_back();
}

bool excepthook_installed()
{
    return installed_hook() != nullptr;
}

void unhandled_exception(const std::exception_ptr& e, const std::vector<Frame>& trace)
{
    Hook* hook = installed_hook();
    if (!hook)
        std::rethrow_exception(e);
    logs::get_logger("ui")->error(
        "unhandled {} at {}", exception_class_name(e).toStdString(), place_text(trace).toStdString());
    if (hook->showing)
        return;
    hook->showing = true;
    struct Reset {
        Hook* h;
        ~Reset() { h->showing = false; }
    } reset { hook };
    try {
        msg::error(nullptr, UNHANDLED_TEXT);
    } catch (...) {
        // The escaped exception is already in the log; a box that cannot be
        // shown changes nothing about it.
    }
}

void unhandled_exception(const std::exception_ptr& e)
{
    unhandled_exception(e, throw_frames(e));
}

} // namespace verdolina::ui
