#pragma once
// The self-test's report: JSON indented by two with Cyrillic as itself,
// written to its file without a final line feed and printed with one.
#include "util/json.h"

#include <QString>
#include <exception>
#include <functional>
#include <optional>

namespace verdolina::selftest {

// The report as text (UTF-8).
std::string report_text(const util::Json& report);
// Writes the text to `file` as it is, replacing a file there; a failure to
// write is ignored (the report is still printed).
void write_report_file(const QString& file, const std::string& text);
// The text and one line feed to standard output's bytes, flushed; nothing
// when there is no standard output, errors ignored.
void print_report(const std::string& text);
// The default report file: "verdolina-selftest.json" in the system
// temporary folder.
QString default_report_file();

// The call stack of a failure as text, at most `max_frames` frames from the
// frame of the function named `from` inward, then "Type: message". Given by
// the program, which records the frames at every throw.
using TraceFn = std::function<QString(const std::exception_ptr& error, const QString& from, int max_frames)>;

// "Type: message" of any failure; "Exception: " for one that is not a
// std::exception.
QString failure_detail(const std::exception_ptr& error);

} // namespace verdolina::selftest
