#pragma once
// The masked log. Every subsystem logs through a named logger; every line is
// masked (e-mail addresses, long digit runs, capitalised Cyrillic words)
// before it reaches "app.log", so personal data that slips into a message
// never reaches the disk. Messages use fmt's "{}" placeholders.
#include <QString>
#include <filesystem>
#include <memory>
#include <spdlog/logger.h>
#include <string>
#include <string_view>

namespace verdolina::logs {

inline constexpr const char* kLoggerName = "verdolina";
inline constexpr std::size_t kMaxBytes = 2000000;
inline constexpr int kBackups = 3;

using Logger = std::shared_ptr<spdlog::logger>;

// The root logger "verdolina" without a name, else "verdolina.<name>"; the
// same name always gives the same logger, before and after set-up.
Logger get_logger(std::string_view name = {});

// Opens logs_dir/app.log (rotating at 2 000 000 bytes into app.log.1..3) as
// the one destination of every logger, replacing the one an earlier call
// installed. Throws std::filesystem::filesystem_error when the folder or the
// file cannot be opened.
Logger setup_logging(const std::filesystem::path& logs_dir, spdlog::level::level_enum level = spdlog::level::info);

// The masked form of a message.
QString scrub(const QString& text);
std::string scrub(std::string_view utf8);

}  // namespace verdolina::logs
