#pragma once
// Opening a file in the program the system associates with its type: the
// shell's "open" verb on Windows, xdg-open elsewhere. The program is started
// and not waited for; what can be known at once (a missing file, no program
// for the type, no opener at all) is reported as std::system_error; no
// program for the type is std::errc::not_supported on every system.
//
// Screens reach the opener through file_opener(), which tests replace.
#include <filesystem>
#include <memory>

namespace verdolina::platform {

class FileOpener {
public:
    virtual ~FileOpener() = default;
    virtual void open(const std::filesystem::path& p) = 0;
};

// The system's opener.
std::unique_ptr<FileOpener> system_file_opener();

// The opener in use; the system's until set_file_opener puts another in place.
FileOpener& file_opener();
// Puts `replacement` in place (none: the system's again) and returns the one
// it replaces. Called on the GUI thread, like file_opener().
std::unique_ptr<FileOpener> set_file_opener(std::unique_ptr<FileOpener> replacement);

} // namespace verdolina::platform
