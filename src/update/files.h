#pragma once
// The file side of updating: which files of an update folder are update
// artefacts, the cleaning of the update folders at start, the removal of one
// update file, and the silent, detached start of a downloaded installer.
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace verdolina::platform {
class ProgramFile;
}

namespace verdolina::update {

inline constexpr std::int64_t STALE_AFTER_SECONDS = 604800;
inline const std::vector<std::string> SILENT_ARGS = { "/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART" };
inline const std::string RELAUNCH_ARG = "/RELAUNCH=1";

// "setup-*.exe" or "*.part", case ignored.
bool is_update_artifact(const std::string& name);

// Removes the artefacts of `dest_dir` and its other regular files older than
// `max_age_seconds` (symbolic links and sub-folders never); a file that
// cannot be removed is logged and left. The number removed; never throws for
// a file-system error. `now`: seconds since the epoch (none: the clock).
int cleanup_updates(const std::filesystem::path& dest_dir, std::int64_t max_age_seconds = STALE_AFTER_SECONDS,
    std::optional<std::int64_t> now = std::nullopt);

// True when the file is gone afterwards (a missing file counts); false,
// logged, when it could not be removed. Never throws for a file-system error.
bool discard(const std::filesystem::path& path);

// Starts a process from the held file with the given arguments.
using ProcessStarter = std::function<void(platform::ProgramFile& program, const std::vector<std::string>& args)>;

// The held installer started detached with SILENT_ARGS, and RELAUNCH_ARG
// last when `relaunch`; returns once the process exists. A failure to start
// passes on unlogged.
void install_update(platform::ProgramFile& installer, bool relaunch = true, const ProcessStarter& start = {});

// Opens the installer, hashes it again and starts exactly the opened file,
// so that a file put in its place after the download is never run. False,
// with nothing started, when its digest is not `sha256`. File errors and a
// refused start pass on.
bool install_verified(
    const std::filesystem::path& installer, const QString& sha256, bool relaunch, const ProcessStarter& start = {});

} // namespace verdolina::update
