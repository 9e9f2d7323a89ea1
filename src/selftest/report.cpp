/*
 * Renders the check results as JSON text, delivers that text to a file or to standard output, and
 * turns a caught exception into one line for the same report.
 */
#include "selftest/report.h"

#include "util/error.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace verdolina::selftest {

std::string report_text(const util::Json& report) { return util::dumps_indented(report, 2, false); }

void write_report_file(const QString& file, const std::string& text)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write(text.data(), qint64(text.size()));
    f.close();
}

void print_report(const std::string& text)
{
    // Bytes as they are: no code-page conversion of the Cyrillic.
    if (!stdout)
        return;
    // The length is passed explicitly, so a zero byte in the text would not cut the output short.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString default_report_file()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("verdolina-selftest.json"));
}

// Rethrows the stored exception to learn its type, going from the program's own Error to the
// general handlers. `error` must not be null, since rethrowing a null pointer is undefined.
QString failure_detail(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        return QString::fromUtf8(e.type_name()) + QStringLiteral(": ") + e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(exception_type_name(e)) + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Exception: ");
    }
}

} // namespace verdolina::selftest
