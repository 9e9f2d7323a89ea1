#pragma once
// The base of every exception the system defines. The log records exceptions
// by type name only, never by message, so each type names itself.
#include <QString>
#include <stdexcept>
#include <string>

namespace verdolina {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    // The Russian text for the user.
    const QString& message() const noexcept { return message_; }
    // A stable name for the log, such as "DatabaseLockedError".
    virtual const char* type_name() const noexcept { return "Error"; }

private:
    QString message_;
};

// An invalid value: the user's input or a document breaks a rule; the text
// says which, in Russian, and is shown unchanged.
class ValueError : public Error {
public:
    using Error::Error;
    const char* type_name() const noexcept override { return "ValueError"; }
};

// Stable type name of any exception for the log: the project's own name when
// it is one of ours, a fixed word for the standard ones.
const char* exception_type_name(const std::exception& e) noexcept;

}  // namespace verdolina
