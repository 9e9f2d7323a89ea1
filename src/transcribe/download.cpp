/*
 * Turns the mirror's JSON manifest into FileSpec records and hashes files on disk. parse_manifest
 * finds the list of entries and sends each through parse_entry, which checks path, size and digest
 * in that order, builds the address, and calls itself once more for the parts of a split file.
 * Paths go through safe_rel_path first, so the later messages can name the file by its cleaned
 * path. A fault in one entry ends the whole parse with a "bad_manifest" error; no partial list is
 * returned.
 */
#include "transcribe/download.h"

#include "platform/crypto.h"
#include "platform/file_io.h"
#include "util/c_ptr.h"

#include <QStringList>
#include <algorithm>
#include <new>
#include <openssl/evp.h>
#include <stdexcept>

namespace verdolina::transcribe {

namespace {

// Returned rather than thrown, so each call site has its own visible throw and the code is the
// same for all of them.
DownloadError bad_manifest(const QString& text)
{
    return DownloadError(text, kBadManifest);
}

// Accepts lower-case only, so parse_entry lowers the text before asking. An empty string fails on
// its length, which is how a missing digest is refused.
bool is_digest(const QString& s)
{
    if (s.size() != 64)
        return false;
    for (QChar c : s)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

// An integer without fraction or exponent, as the manifest writes sizes;
// nlohmann keeps 10.0 a float, so it is refused like 1.5.
std::optional<std::int64_t> json_size(const util::Json& v)
{
    // is_number_integer is also true for unsigned values, so this test has to come first: a number
    // above INT64_MAX would otherwise turn negative on conversion.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX))
            return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        return i >= 0 ? std::optional(i) : std::nullopt;
    }
    return std::nullopt;
}

FileSpec parse_entry(const util::Json& it, const QString& base_url, bool allow_parts)
{
    if (!it.is_object())
        throw bad_manifest(QStringLiteral("неверная запись манифеста"));
    const auto member = [&](const char* key) -> const util::Json* {
        auto found = it.find(key);
        return found == it.end() ? nullptr : &*found;
    };
    // Stands in for a missing "path", so that absence and a wrong type end in the same refusal
    // inside safe_rel_path.
    static const util::Json null_value;
    const util::Json* p = member("path");
    const QString path = safe_rel_path(p ? *p : null_value);

    const util::Json* size_v = member("size");
    const auto size = size_v ? json_size(*size_v) : std::nullopt;
    if (!size)
        throw bad_manifest(QStringLiteral("нет размера файла ") + path);

    const util::Json* sha_v = member("sha256");
    QString sha;
    if (sha_v && sha_v->is_string())
        sha = QString::fromStdString(sha_v->get<std::string>()).toLower();
    if (!is_digest(sha))
        throw bad_manifest(QStringLiteral("нет контрольной суммы файла ") + path);

    QString url;
    if (const util::Json* u = member("url"); u && u->is_string()) {
        url = QString::fromStdString(u->get<std::string>());
    } else {
        // Without an address of its own the file is taken from the manifest's folder: a base
        // ending in "m//" and the path "a/b.bin" give "m/a/b.bin".
        QString base = base_url;
        while (base.endsWith(u'/'))
            base.chop(1);
        url = base + u'/' + path;
    }

    std::vector<FileSpec> parts;
    // A null "parts" counts as absent, an empty array is an error. Parts are parsed with
    // allow_parts false, so they cannot be split again.
    if (const util::Json* parts_v = member("parts"); parts_v && !parts_v->is_null()) {
        if (!allow_parts || !parts_v->is_array() || parts_v->empty())
            throw bad_manifest(QStringLiteral("неверный список частей файла ") + path);
        std::int64_t sum = 0;
        for (const auto& part : *parts_v) {
            parts.push_back(parse_entry(part, base_url, false));
            // Sizes are at most INT64_MAX each; a sum past it cannot match.
            if (*parts.back().size > INT64_MAX - sum)
                throw bad_manifest(
                    QStringLiteral("сумма размеров частей ") + path + QStringLiteral(" не равна размеру файла"));
            sum += *parts.back().size;
        }
        // Parts of 3, 3 and 1 fit a file of 7. Downloader::download_parts relies on this when it
        // derives offsets from the part sizes.
        if (sum != *size)
            throw bad_manifest(
                QStringLiteral("сумма размеров частей ") + path + QStringLiteral(" не равна размеру файла"));
    }
    return FileSpec { path, url, size, sha, std::move(parts) };
}

} // namespace

std::vector<FileSpec> parse_manifest(const util::Json& data, const QString& base_url)
{
    const util::Json* entries = &data;
    static const util::Json null_value;
    if (data.is_object()) {
        auto files = data.find("files");
        entries = files == data.end() ? &null_value : &*files;
    }
    // An object without "files" arrives here as null and is refused together with an empty list.
    if (!entries->is_array() || entries->empty())
        throw bad_manifest(QStringLiteral("манифест пуст или имеет неверный формат"));
    std::vector<FileSpec> out;
    out.reserve(entries->size());
    for (const auto& it : *entries)
        out.push_back(parse_entry(it, base_url, true));
    return out;
}

QString safe_rel_path(const util::Json& p)
{
    if (!p.is_string())
        throw bad_manifest(QStringLiteral("пустой путь в манифесте"));
    return safe_rel_path(QString::fromStdString(p.get<std::string>()));
}

// Drops empty and "." components and joins the rest: "./models//a.bin" becomes "models/a.bin". Any
// ".." is refused, even in "a/../b", where it would stay inside the folder.
QString safe_rel_path(const QString& p)
{
    if (p.trimmed().isEmpty())
        throw bad_manifest(QStringLiteral("пустой путь в манифесте"));
    QString s = p;
    s.replace(u'\\', u'/');
    QStringList kept;
    bool climbs = false;
    for (const QString& c : s.split(u'/')) {
        if (c.isEmpty() || c == QLatin1String("."))
            continue;
        if (c == QLatin1String(".."))
            climbs = true;
        kept << c;
    }
    // The leading slash is tested on the unsplit text, because the loop has already dropped the
    // empty component it leaves. The colon rules out Windows drive letters.
    if (s.startsWith(u'/') || climbs || s.contains(u':') || kept.isEmpty())
        throw bad_manifest(QStringLiteral("недопустимый путь в манифесте: ") + p);
    return kept.join(u'/');
}

std::string sha256_file(const std::filesystem::path& path, std::size_t chunk)
{
    platform::InputFile in(path);
    Sha256 h;
    // At least one byte, since an empty buffer would give the loop nothing to read.
    std::string buf(std::max<std::size_t>(chunk, 1), '\0');
    while (std::size_t n = in.read(buf.data(), buf.size()))
        h.update(buf.data(), n);
    return h.hex();
}

} // namespace verdolina::transcribe
