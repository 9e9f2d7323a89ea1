#pragma once
// The user's sentence for an error code or an exception, and the hook for
// exceptions that escape a handler of the interface: it logs the type and
// the place (never the message, which may hold personal data), shows one box
// and lets the event loop go on.
#include "ui/throw_trace.h"

#include <QMap>
#include <QString>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

namespace verdolina::tasks {
class TaskQueue;
}

namespace verdolina::ui {

// User texts by error code: the service protocol's codes and the codes with
// which tasks fail.
extern const QMap<QString, QString> ERROR_TEXTS;

inline const QString UNEXPECTED_TEXT
    = QStringLiteral("Непредвиденная ошибка. Подробности записаны в журнал программы.");
inline const QString SERVICE_ERROR_TEXT = QStringLiteral("Ошибка нейромодуля.");
inline const QString UNHANDLED_TEXT
    = QStringLiteral("Произошла внутренняя ошибка программы. Работа продолжается; сведения об ошибке записаны в журнал "
                     "программы (app.log). Если ошибка повторяется, перезапустите программу.");

// What error_text needs to know of an exception.
enum class ErrorKind {
    Network, // NetworkUnavailable
    Api, // any other error of a service call
    Leak, // LeakDetected
    TaskFailure, // a task's failure with a user code
    Value, // invalid input that carries a user text (ValidationError, ValueError, ...)
    OS, // file, input-output and permission failures, the two consent errors
    Other,
};

struct ErrorFacts {
    ErrorKind kind = ErrorKind::Other;
    QString code; // Api, TaskFailure
    QString message; // the exception's own text
};

ErrorFacts error_facts(const std::exception& e);

// The user text; never empty.
QString error_text(const QString& code);
QString error_text(const ErrorFacts& facts);
QString error_text(const std::exception& e);
QString error_text(const std::exception_ptr& e); // a null pointer is "no value"
QString error_text(); // no value

// How much of a refusal a wait's text names: Full gives its cause in words,
// Short fits a row of a history table.
enum class WaitForm { Full, Short };

// The text of a task that waits for a repeat (waiting_network). The runner
// stores why the last attempt failed: "network" (or nothing) when the
// service was out of reach, the service's own code when it refused the
// request. A refusal reads as one, its cause in words and never as a raw
// code; a lost network reads as `no_network`, the caller's own text.
QString retry_wait_text(
    const std::optional<QString>& stored_code, const QString& no_network, WaitForm form = WaitForm::Full);
// The same for the task `task_id` as `queue` holds it; `no_network` when no
// row has the id.
QString retry_wait_text(
    const tasks::TaskQueue& queue, std::int64_t task_id, const QString& no_network, WaitForm form = WaitForm::Full);
// A status label of a history row: `label` (the table's own for `status`),
// except that a wait after a refusal says so in the short form.
QString row_status_text(const QString& status, const std::optional<QString>& stored_code, const QString& label);

// The class name of the exception alone, as the log names it.
QString exception_class_name(const std::exception_ptr& e);

// "file:line function" of the last six frames, outermost first, joined by
// "; "; "?" when there are none.
QString place_text(const std::vector<Frame>& trace);

// Installs the process-wide hook; start-up calls it once, after the theme.
void install_excepthook();
bool excepthook_installed();

// The hook, for one escaped exception and its trace. The event dispatch of
// Application calls it; without an installed hook it rethrows.
void unhandled_exception(const std::exception_ptr& e, const std::vector<Frame>& trace);
void unhandled_exception(const std::exception_ptr& e); // the trace recorded at its throw

} // namespace verdolina::ui
