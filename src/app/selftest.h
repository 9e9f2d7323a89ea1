#pragma once
// The hidden build self-test ("--self-test"): the checks in a fixed order on
// a temporary folder, without the network and without the user's data; a
// JSON report written ("--self-test-out" and a path, else
// "verdolina-selftest.json" in the system temporary folder) and printed;
// exit code 0 only when every check passed. "--self-test-transcribe" and a
// recording time one real transcription instead.
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace verdolina::ui {
class AppContext;
class MainWindow;
} // namespace verdolina::ui

namespace verdolina::app {

// A check: the run's temporary folder in, a short Russian text of what it
// proved out; any throw is its failure.
using CheckFn = std::function<QString(const std::filesystem::path& tmp)>;
struct Check {
    QString name;
    CheckFn fn;
};

// The checks in report order.
const std::vector<Check>& CHECKS();

// Runs `checks`, writes the report to `out` (none or empty: the default
// file), prints it, and returns 0 when all passed, else 1.
int run(const std::optional<QString>& out, const std::vector<Check>& checks = CHECKS());

// The mode chosen from the arguments (program path first).
struct SelfTestArgs {
    std::optional<QString> out;
    std::optional<QString> transcribe; // the recording of the timing mode
};
SelfTestArgs parse_self_test_args(const std::vector<std::string>& argv);

// The entry from program_main when "--self-test" is among the arguments.
int run_self_test(const std::vector<std::string>& argv);

// Qt with its platform plug-in and SVG: the theme's arrow painted.
QString _check_qt(const std::filesystem::path& tmp);
// The context on a throw-away data folder, one job through the bridge, the
// main window with every page shown, and an orderly close.
QString _check_ui(const std::filesystem::path& tmp);

// A civil and a criminal sample case opened in the case card: each shows
// exactly the tabs of its procedure, and each of them opens.
QString _check_case_tabs(ui::AppContext& ctx, ui::MainWindow& win, const QString& shots);

// The newer dialogs opened one after another without waiting for input;
// the window titles in «».
QStringList _check_new_windows(ui::AppContext& ctx, ui::MainWindow& win, const QString& shots);

// The failure's frames from the function named `from` inward (at most
// `max_frames`), then "Type: message".
QString failure_trace(const std::exception_ptr& error, const QString& from, int max_frames);

} // namespace verdolina::app
