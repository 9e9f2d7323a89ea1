#pragma once
// The speech check of the check run, and the timing mode that transcribes
// one real recording with the program's own task code.
#include "selftest/report.h"

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>

namespace verdolina::selftest {

// The libraries of `modules` loaded by name, a one-second WAV written and
// read back, and the engine's state; the build's list by default.
QString check_speech_with(const std::filesystem::path& tmp, const QStringList& modules);
QString _check_speech(const std::filesystem::path& tmp);

// Whether the library of that name can be found and loaded (then unloaded).
bool load_library_by_name(const QString& name);

// The timing mode: a temporary task database, the user's models folder, one
// transcription of `wav` with the default preset; the report printed and,
// with `out`, written there. 0 when the task ended "done".
int transcribe_check(const QString& wav, const std::optional<QString>& out, const TraceFn& trace = {});

// An installation record reduced to "name", "source", "origin" and
// "installed_at"; a value that is not an object stays as it is.
util::Json reduce_record(const util::Json& record);

} // namespace verdolina::selftest
