#pragma once
// Two data folders with their own database and field keys (this computer
// and "another computer"), a quick key derivation for archives written in
// tests, and a writer of hand-made archives.
#include "backup/format.h"
#include "backup/keys.h"
#include "backup/stream.h"
#include "config/paths.h"
#include "platform/crypto.h"
#include "storage/database.h"
#include "storage/field_cipher.h"
#include "storage/storage_fixtures.h"
#include "support/temp_dir.h"

#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace verdolina::testing {

inline std::string slurp(const std::filesystem::path& p)
{
    return read_bytes(p);
}

// write_bytes with the missing folders made.
inline void spit(const std::filesystem::path& p, const std::string& bytes)
{
    std::filesystem::create_directories(p.parent_path());
    write_bytes(p, bytes);
}

// The detail of the CorruptBackup that `f` raises.
inline QString corrupt_detail(const std::function<void()>& f)
{
    try {
        f();
    } catch (const backup::CorruptBackup& e) {
        return e.detail();
    }
    return QStringLiteral("<no error>");
}

// scrypt with n = 1024: the same code path at a fraction of the cost.
inline util::Json quick_kdf()
{
    return util::Json { { "name", "scrypt" }, { "n", 1024 }, { "r", 8 }, { "p", 1 } };
}

struct DataFolder {
    DataFolder(
        const std::filesystem::path& root, char db_fill, char field_fill, std::optional<int> schema = std::nullopt)
        : paths { root }
    {
        paths.ensure();
        storage::OpenOptions o;
        o.migrate_to = schema;
        db = storage::open_database(paths.db_file(), QByteArray(32, db_fill), o);
        cipher = std::make_unique<storage::FieldCipher>(QByteArray(32, field_fill));
    }
    config::AppPaths paths;
    std::unique_ptr<storage::Database> db;
    std::unique_ptr<storage::FieldCipher> cipher;
};

// An archive whose records the test writes itself, under `password`.
struct ArchiveWriter {
    ArchiveWriter(const QString& password, util::Json header_extra = util::Json::object())
    {
        util::Json kdf = quick_kdf();
        kdf["salt"] = backup::detail::b64(platform::random_bytes(16));
        keys = backup::detail::derive(password, kdf);
        const std::string prefix = platform::random_bytes(8);
        util::Json header { { "format", 1 }, { "kdf", kdf }, { "nonce", backup::detail::b64(prefix) },
            { "chunk", 1048576 }, { "check", backup::detail::b64(backup::detail::check_value(keys)) } };
        for (const auto& [k, v] : header_extra.items())
            header[k] = v;
        const std::string hb = util::dumps(header);
        sink.data = std::string(backup::MAGIC);
        backup::detail::put_u32(sink.data, static_cast<std::uint32_t>(hb.size()));
        sink.data += hb;
        writer = std::make_unique<backup::detail::EncWriter>(sink, keys.enc, prefix, backup::detail::aad(hb));
    }
    void record(char kind, const QString& name, const std::string& data)
    {
        backup::detail::write_record(*writer, kind, name, data);
    }
    void json(char kind, const QString& name, const util::Json& v) { record(kind, name, util::dumps(v)); }
    std::string finish()
    {
        writer->close();
        return sink.data;
    }
    backup::Keys keys;
    backup::detail::StringSink sink;
    std::unique_ptr<backup::detail::EncWriter> writer;
};

inline util::Json manifest_json(
    int schema, util::Json tables = util::Json::object(), util::Json files = util::Json::array())
{
    return util::Json { { "created_at", "2026-03-01T09:15:00Z" }, { "app_version", "0.6.0" },
        { "schema_version", schema }, { "tables", tables }, { "files", files }, { "include_results", true } };
}

} // namespace verdolina::testing
