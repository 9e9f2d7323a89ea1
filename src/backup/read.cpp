/*
 * Opens an archive with a password and turns its first record into a BackupInfo. open_stream()
 * builds the file, source and reader on top of each other, and open_source() derives the keys and
 * proves the password before it creates the reader. manifest() then consumes the first record, so
 * a caller that keeps the reader goes on with the second.
 */
#include "backup/read.h"

#include "platform/crypto.h"
#include "platform/file_io.h"
#include "util/path.h"

#include <system_error>

namespace verdolina::backup {

namespace detail {

// These are defined here because the header only forward-declares InputFile, and unique_ptr needs
// the complete type to destroy it.
OpenArchive::OpenArchive() = default;
OpenArchive::OpenArchive(OpenArchive&&) noexcept = default;
OpenArchive::~OpenArchive() = default;

std::unique_ptr<DecReader> open_source(Source& src, const QString& password, Keys& keys)
{
    auto [h, hb] = read_header(src);
    const CorruptBackup bad(QStringLiteral("заголовок"));
    std::string check;
    std::string prefix;
    try {
        auto kdf = h.find("kdf");
        if (kdf == h.end())
            throw KdfShapeError("no kdf");
        keys = derive(password, *kdf);
        auto c = h.find("check");
        auto n = h.find("nonce");
        if (c == h.end() || n == h.end() || !c->is_string() || !n->is_string())
            throw KdfShapeError("no check or nonce");
        auto cv = unb64(c->get<std::string>());
        auto nv = unb64(n->get<std::string>());
        if (!cv || !nv)
            throw KdfShapeError("check or nonce not base64");
        check = std::move(*cv);
        prefix = std::move(*nv);
    } catch (const BackupError&) {
        // Errors from check_kdf, such as an unknown method or costs out of bounds, keep their own
        // text. KdfShapeError is an invalid_argument and becomes the general header error below.
        throw;
    } catch (const std::invalid_argument&) {
        throw bad;
    }
    if (prefix.size() != 8)
        throw bad;
    // The comparison takes the same time wherever the values differ, so timing does not tell how
    // much of the check value matched.
    if (!platform::constant_time_equal(check_value(keys), check))
        throw WrongPassword();
    return std::make_unique<DecReader>(src, keys.enc, prefix, aad(hb));
}

OpenArchive open_stream(const std::filesystem::path& path, const QString& password)
{
    OpenArchive a;
    try {
        a.file = std::make_unique<platform::InputFile>(path);
    } catch (const std::filesystem::filesystem_error& e) {
        const std::string what = e.code().message();
        throw BackupError(QStringLiteral("Не удалось открыть файл копии: ")
            + QString::fromLocal8Bit(what.empty() ? e.what() : what.c_str()) + u'.');
    }
    // The reader works on the source and the source on the file. All three live on the heap, so
    // returning the archive does not move them, and the member order destroys the reader first and
    // the file last.
    a.source = std::make_unique<FileSource>(*a.file);
    a.reader = open_source(*a.source, password, a.keys);
    return a;
}

BackupInfo manifest_from(const std::filesystem::path& path, const std::string& data)
{
    const CorruptBackup bad(QStringLiteral("описание копии"));
    util::Json m;
    if (util::read_json(data, m, 64) != util::JsonRead::Ok || !m.is_object())
        throw bad;
    BackupInfo info;
    info.path = path;
    // A field that is missing or not text makes the whole description invalid; there is no
    // default.
    auto text = [&](const char* key) {
        auto it = m.find(key);
        if (it == m.end() || !it->is_string())
            throw bad;
        return QString::fromStdString(it->get<std::string>());
    };
    info.created_at = text("created_at");
    info.app_version = text("app_version");
    auto sv = m.find("schema_version");
    if (sv == m.end())
        throw bad;
    auto version = to_int(*sv);
    // A version below 1 would build an empty database and replace all data
    // with it "successfully".
    if (!version || *version < 1 || *version > 1000000)
        throw bad;
    // The upper bound above also guarantees that the value fits an int.
    info.schema_version = static_cast<int>(*version);
    auto tables = m.find("tables");
    if (tables == m.end() || !tables->is_object())
        throw bad;
    for (const auto& [name, count] : tables->items()) {
        auto n = to_int(count);
        if (!n || *n < 0)
            throw bad;
        info.tables.emplace_back(QString::fromStdString(name), *n);
    }
    // The list may be absent or null, which leaves the empty array. When present, each entry must
    // be an object, because later code looks up fields in the entries without testing again.
    if (auto files = m.find("files"); files != m.end() && !files->is_null()) {
        if (!files->is_array())
            throw bad;
        for (const auto& f : *files)
            if (!f.is_object())
                throw bad;
        info.files = *files;
    }
    if (auto inc = m.find("include_results"); inc != m.end())
        info.include_results = truthy(*inc);
    return info;
}

BackupInfo manifest(const std::filesystem::path& path, RecordSource& r)
{
    Record rec = read_record(r);
    if (rec.kind != 'M')
        throw CorruptBackup(QStringLiteral("нет описания копии"));
    return manifest_from(path, rec.data);
}

} // namespace detail

BackupInfo read_info(const std::filesystem::path& path, const QString& password)
{
    detail::OpenArchive a = detail::open_stream(path, password);
    return detail::manifest(path, *a.reader);
}

} // namespace verdolina::backup
