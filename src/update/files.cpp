/*
 * Cleans update folders and starts a downloaded installer once its digest matches. cleanup_updates
 * and discard use the non-throwing file removal and log just the kind of an error.
 * install_verified keeps one ProgramFile open from hashing to start and passes it to
 * install_update, which does no checking of its own.
 */
#include "update/files.h"

#include "logs/log.h"
#include "platform/crypto.h"
#include "platform/detached_process.h"
#include "platform/file_info.h"
#include "update/download.h"
#include "util/path.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <system_error>

namespace verdolina::update {

namespace fs = std::filesystem;

namespace {

logs::Logger log()
{
    return logs::get_logger("update");
}

// The error's kind for the log, never its path or message.
std::string kind_of(const std::error_code& ec)
{
    // Comparing with std::errc goes through the category's mapping, so native system codes match
    // as well as POSIX ones.
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted)
        return "PermissionError";
    if (ec == std::errc::no_such_file_or_directory)
        return "FileNotFoundError";
    if (ec == std::errc::device_or_resource_busy || ec == std::errc::text_file_busy)
        return "BlockingIOError";
    return "OSError";
}

std::int64_t now_seconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool ends_with(const std::string& s, const std::string& end)
{
    // The size test comes first: for a shorter `s` the unsigned subtraction would wrap round.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

} // namespace

bool is_update_artifact(const std::string& name)
{
    std::string n = name;
    // The unsigned char parameter matters: bytes of non-ASCII UTF-8 names may be negative as char,
    // which tolower does not accept.
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
    return (n.rfind("setup-", 0) == 0 && ends_with(n, ".exe")) || ends_with(n, ".part");
}

int cleanup_updates(const fs::path& dest_dir, std::int64_t max_age_seconds, std::optional<std::int64_t> now)
{
    std::error_code ec;
    if (!fs::is_directory(dest_dir, ec))
        return 0;
    const double t = static_cast<double>(now.value_or(now_seconds()));
    std::vector<platform::DirEntry> entries;
    try {
        entries = platform::list_directory(dest_dir);
    } catch (const fs::filesystem_error&) {
        return 0;
    }
    int removed = 0;
    for (const platform::DirEntry& entry : entries) {
        // Links are never followed, sub-folders never entered.
        if (entry.info.type != platform::FileType::Regular)
            continue;
        // Only a file that is no artefact and not over age is kept. With the default limit,
        // "notes.txt" aged 604800 s stays and at 604801 s goes, while "Setup-1.2.exe" goes at any
        // age.
        if (!is_update_artifact(util::path_to_utf8(entry.name))
            && t - entry.info.mtime <= static_cast<double>(max_age_seconds))
            continue;
        std::error_code e;
        // A file that vanished since the listing gives false without an error, so it is neither
        // counted nor logged.
        if (fs::remove(entry.path, e))
            ++removed;
        else if (e)
            log()->info("update cleanup skipped a file: {}", kind_of(e));
    }
    if (removed)
        log()->info("update cleanup: removed {} file(s)", removed);
    return removed;
}

bool discard(const fs::path& path)
{
    std::error_code ec;
    fs::remove(path, ec);
    if (!ec || ec == std::errc::no_such_file_or_directory)
        return true;
    log()->info("update file not removed: {}", kind_of(ec));
    return false;
}

void install_update(platform::ProgramFile& installer, bool relaunch, const ProcessStarter& start)
{
    // A copy, so that adding the relaunch argument leaves the shared list unchanged.
    std::vector<std::string> args = SILENT_ARGS;
    if (relaunch)
        args.push_back(RELAUNCH_ARG);
    if (start)
        start(installer, args);
    else
        installer.start_detached(args);
    log()->info("update installer started: relaunch={}", relaunch ? "True" : "False");
}

bool install_verified(const fs::path& installer, const QString& sha256, bool relaunch, const ProcessStarter& start)
{
    platform::ProgramFile file(installer);
    platform::Sha256 hash;
    std::string buf(DOWNLOAD_CHUNK, '\0');
    // A read of 0 bytes ends the loop; only the `n` bytes just read are hashed, since the last
    // piece may not fill the buffer.
    while (const std::size_t n = file.read(buf.data(), buf.size()))
        hash.update(buf.data(), n);
    // An exact, case-sensitive comparison: `sha256` must use the same letter case as hex().
    if (QString::fromStdString(hash.hex()) != sha256)
        return false;
    install_update(file, relaunch, start);
    return true;
}

} // namespace verdolina::update
