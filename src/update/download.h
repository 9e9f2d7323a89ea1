#pragma once
// The download of an announced installer: a GET of its address on a libcurl
// handle of its own (no bearer, no retries, redirects followed, 60 s without
// data ends it), the body counted against the cap, hashed and written 1 MiB
// at a time into "Setup-<version>.part", and renamed to "Setup-<version>.exe"
// only when its SHA-256 is the signed one. Blocking: run it off the GUI
// thread.
#include "update/update.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>

namespace verdolina::update {

inline constexpr std::int64_t MAX_DOWNLOAD_BYTES = 629145600;
inline constexpr std::size_t DOWNLOAD_CHUNK = 1048576;

inline const QString DOWNLOAD_TOO_LARGE = QStringLiteral("файл обновления слишком большой");
inline const QString DOWNLOAD_NO_CONNECTION = QStringLiteral("нет соединения при загрузке обновления");
inline const QString DOWNLOAD_DIGEST_MISMATCH = QStringLiteral("контрольная сумма обновления не совпадает");

struct DownloadOptions {
    // Bytes so far and the announced total (none when not announced); after
    // every chunk written.
    std::function<void(std::int64_t done, std::optional<std::int64_t> total)> on_progress;
    // Seconds to connect and of silence while receiving.
    double timeout = 60.0;
    // Trust anchors in PEM instead of the system's (tests).
    std::filesystem::path ca_file;
    std::int64_t max_bytes = MAX_DOWNLOAD_BYTES;
    // Cancels the transfer (api::Cancelled).
    std::stop_token stop;
};

std::filesystem::path installer_path(const std::filesystem::path& dest_dir, const QString& version);
std::filesystem::path partial_path(const std::filesystem::path& dest_dir, const QString& version);

// The verified installer's path. UpdateError with the texts above or "загрузка
// обновления: HTTP <code>"; other failures pass on. The partial file is gone
// after every failure but that of the final rename.
std::filesystem::path download_update(
    const UpdateInfo& info, const std::filesystem::path& dest_dir, const DownloadOptions& options = {});

} // namespace verdolina::update
