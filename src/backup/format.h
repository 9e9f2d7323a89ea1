#pragma once
// The ".dsbak" archive: constants, errors, the description record and the
// encoding of cell values. The file is MAGIC, a 4-byte header length, the
// header JSON, then AES-256-GCM chunks (stream.h) carrying the records
// "M" manifest, "R" table batches, "F" file pieces and "E" end.
#include "storage/db_value.h"
#include "util/error.h"
#include "util/json.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace verdolina::backup {

inline constexpr std::string_view MAGIC { "DSBAK\x1a\x0a\x00", 8 };
inline constexpr int FORMAT_VERSION = 1;
inline constexpr std::size_t CHUNK = 1048576;
inline constexpr std::uint32_t MAX_HEADER = 65536;
inline constexpr std::uint32_t MAX_NAME = 4096;
inline constexpr std::uint64_t MAX_RECORD = 67108864;
inline constexpr int ROWS_BATCH = 500;
inline constexpr std::size_t FILE_PIECE = 4194304;
inline constexpr int MIN_PASSWORD = 8;
inline constexpr int REMIND_DAYS = 30;
inline constexpr const char* EXT = ".dsbak";
inline constexpr const char* SETTING = "backup";
inline const QStringList EXCLUDED_TABLES { QStringLiteral("ocr_cache") };
inline const QStringList SETTINGS_FILES { QStringLiteral("calendar_ru.json") };
inline const QStringList ACTIVE_TASK_STATUSES { QStringLiteral("queued"), QStringLiteral("running"),
    QStringLiteral("waiting_input"), QStringLiteral("waiting_network"), QStringLiteral("waiting_quota") };

// The key-derivation parameters of new archives: name, n, r, p.
const util::Json& kdf_params();
// Upper bounds a header may ask for. scrypt needs 128·n·r bytes; an
// archive asking for more than KDF_MAX_MEMORY is refused before any
// password is tried, so a crafted header cannot exhaust the memory.
struct KdfLimits {
    std::int64_t n = 1048576;
    std::int64_t r = 32;
    std::int64_t p = 16;
};
inline constexpr KdfLimits KDF_LIMITS {};
inline constexpr std::uint64_t KDF_MAX_MEMORY = 1ull << 30;

// Fraction done (0.0 to 1.0) and the Russian stage text.
using Progress = std::function<void(double, const QString&)>;

class BackupError : public Error {
public:
    using Error::Error;
    const char* type_name() const noexcept override { return "BackupError"; }
};

class WrongPassword : public BackupError {
public:
    WrongPassword();
    const char* type_name() const noexcept override { return "WrongPassword"; }
};

class CorruptBackup : public BackupError {
public:
    explicit CorruptBackup(const QString& detail = {});
    const QString& detail() const noexcept { return detail_; }
    const char* type_name() const noexcept override { return "CorruptBackup"; }

private:
    QString detail_;
};

class UnsupportedBackup : public BackupError {
public:
    using BackupError::BackupError;
    const char* type_name() const noexcept override { return "UnsupportedBackup"; }
};

inline const QString UNKNOWN_KDF_TEXT = QStringLiteral("Неизвестный способ защиты копии — обновите программу.");
inline const QString NEWER_FORMAT_TEXT
    = QStringLiteral("Копия создана более новой версией программы. Обновите программу и повторите.");
inline const QString TOO_LARGE_TEXT = QStringLiteral("Слишком большая копия.");

// The description of one archive, from its manifest.
struct BackupInfo {
    std::filesystem::path path;
    QString created_at;
    QString app_version;
    int schema_version = 0;
    std::vector<std::pair<QString, std::int64_t>> tables;
    util::Json files = util::Json::array(); // objects: arc, orig, size[, gen]
    bool include_results = false;

    std::int64_t count(const QString& table) const; // 0 when absent
    std::int64_t cases() const { return count(QStringLiteral("cases")); }
    std::int64_t documents() const { return count(QStringLiteral("document")); }
    // File entries whose "arc" does not begin with "data/".
    std::int64_t result_files() const;
};

namespace detail {

// An integer as a dynamic language's int() reads one: an integer, a finite
// real (truncated), true/false, or a text of decimal digits with an
// optional sign and surrounding blanks. None for anything else.
std::optional<std::int64_t> to_int(const util::Json& v);
// The truth of a JSON value: null, false, 0, "", [] and {} are false.
bool truthy(const util::Json& v);

// One cell to its JSON form: a blob is {"b": base64}, a non-finite real
// {"f": "inf" | "-inf" | "nan"}, everything else the plain JSON value.
util::Json enc_value(const storage::DbValue& v);
// Back again; std::invalid_argument for a value no cell can hold (an
// array, an object of neither form, bad base64, an integer beyond 64 bits).
storage::DbValue dec_value(const util::Json& v);

// "name" in double quotes; CorruptBackup "имя таблицы" unless the name is
// a plain ASCII identifier.
QString q(const QString& name);
bool is_ident(const QString& name);

// The parts of an archive path: relative, at least two parts, no "..",
// no ":" or "\", first part "results", "ext" or "data"; else
// CorruptBackup "имя файла".
QStringList safe_rel(const QString& arc);

// Big-endian integers of the framing.
void put_u32(std::string& out, std::uint32_t v);
void put_u64(std::string& out, std::uint64_t v);
std::uint32_t get_u32(std::string_view b);
std::uint64_t get_u64(std::string_view b);

std::string b64(std::string_view bytes);
// Standard base64 with padding; none for text that is not.
std::optional<std::string> unb64(const std::string& text);

// The "arc" of a file entry as text; empty when missing or not text.
QString arc_of(const util::Json& entry);

} // namespace detail

} // namespace verdolina::backup
