/*
 * Gives scanner tests their input on disk and reads back what came out. put() and tree() make and
 * list files; write_zip() turns ZipMember entries into an archive through libzip, while
 * build_zip() lays out RawMember entries by hand and returns the bytes, which can be handed to
 * put() to become a file. In build_zip() the headers may disagree with the data, since size, CRC
 * and stored bytes can each be overridden.
 */
#pragma once
// Builders for the scanner tests: files in a folder tree, ZIP archives made
// with libzip, and archives written byte by byte for the cases libzip will
// not produce (wrong sizes or CRC, NUL in a name, ZIP64 fields).
#include "scanner/fs.h"
#include "util/path.h"

#include <QString>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>
#include <zip.h>
#include <zlib.h>

// Readable QString values in assertion messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace verdolina::testing {

namespace fs = std::filesystem;

inline fs::path put(const fs::path& file, const std::string& content = "x")
{
    fs::create_directories(file.parent_path());
    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be read at once. Existing content is replaced.
    std::ofstream(file, std::ios::binary) << content;
    return file;
}

inline std::string slurp(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline fs::path qpath(const QString& s)
{
    return scanner::to_fs(s);
}

// Every file below `dir`, relative, "/" separated, sorted.
inline std::vector<std::string> tree(const fs::path& dir)
{
    std::vector<std::string> out;
    // A missing folder gives the same empty list as an empty one; subfolders without files do not
    // show either.
    if (!fs::exists(dir))
        return out;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (!e.is_directory())
            out.push_back(fs::relative(e.path(), dir).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

struct ZipMember {
    ZipMember(std::string name, std::string data, bool dir = false, zip_flags_t encoding = ZIP_FL_ENC_UTF_8,
        bool encrypt = false)
        : name(std::move(name))
        , data(std::move(data))
        , dir(dir)
        , encoding(encoding)
        , encrypt(encrypt)
    {
    }
    std::string name;
    std::string data;
    bool dir;
    zip_flags_t encoding; // ZIP_FL_ENC_CP437 stores the bytes as they are
    bool encrypt;
};

inline fs::path write_zip(const fs::path& file, const std::vector<ZipMember>& members)
{
    fs::create_directories(file.parent_path());
    int err = 0;
    zip_t* za = zip_open(util::path_to_utf8(file).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        throw std::runtime_error("zip_open failed");
    for (const auto& m : members) {
        if (m.dir) {
            zip_dir_add(za, m.name.c_str(), m.encoding);
            continue;
        }
        // libzip does not copy this buffer and reads it only in zip_close, so `members` must live
        // until then; the final 0 leaves its memory with the caller.
        zip_source_t* src = zip_source_buffer(za, m.data.data(), m.data.size(), 0);
        const zip_int64_t idx = zip_file_add(za, m.name.c_str(), src, m.encoding);
        if (idx < 0)
            throw std::runtime_error(std::string("zip_file_add: ") + zip_strerror(za));
        if (m.encrypt && zip_file_set_encryption(za, static_cast<zip_uint64_t>(idx), ZIP_EM_AES_256, "secret") != 0)
            throw std::runtime_error("zip_file_set_encryption failed");
    }
    // The archive is written only by this call, which reads the sources, compresses and encrypts,
    // so some errors show only here.
    if (zip_close(za) != 0)
        throw std::runtime_error("zip_close failed");
    return file;
}

// One member of an archive written byte by byte.
struct RawMember {
    RawMember(std::string name, std::string data, std::uint16_t flags = 0, bool deflate = false,
        std::optional<std::uint64_t> declared_size = {}, std::optional<std::uint32_t> crc = {}, bool zip64 = false,
        std::optional<std::string> stored = {})
        : name(std::move(name))
        , data(std::move(data))
        , flags(flags)
        , deflate(deflate)
        , declared_size(declared_size)
        , crc(crc)
        , zip64(zip64)
        , stored(std::move(stored))
    {
    }
    std::string name; // the stored bytes
    std::string data; // uncompressed content
    std::uint16_t flags;
    bool deflate;
    std::optional<std::uint64_t> declared_size; // uncompressed size in the headers
    std::optional<std::uint32_t> crc; // CRC-32 in the headers
    bool zip64; // sizes in ZIP64 extra fields
    // Replaces the payload only: CRC and uncompressed size still come from `data` unless they are
    // overridden too, so a corrupt stream can carry plausible headers.
    std::optional<std::string> stored; // the data bytes as stored, when given
};

inline std::string deflate_raw(const std::string& data)
{
    z_stream zs {};
    // Negative window bits give a raw deflate stream without the zlib header and checksum, which
    // is the form ZIP stores.
    deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case lets one deflate call with Z_FINISH complete; the string is then cut
    // to the bytes written.
    std::string out(deflateBound(&zs, data.size()) + 16, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

inline std::string build_zip(const std::vector<RawMember>& members)
{
    // ZIP numbers are little-endian: 0x0102 goes out as 02 01. u32 and u64 are built from this
    // one, low half first.
    auto u16 = [](std::string& s, std::uint32_t v) {
        s.push_back(char(v & 0xFF));
        s.push_back(char((v >> 8) & 0xFF));
    };
    auto u32 = [&](std::string& s, std::uint32_t v) {
        u16(s, v & 0xFFFF);
        u16(s, v >> 16);
    };
    auto u64 = [&](std::string& s, std::uint64_t v) {
        u32(s, std::uint32_t(v));
        u32(s, std::uint32_t(v >> 32));
    };
    std::string out, cd;
    for (const auto& m : members) {
        const std::string payload = m.stored ? *m.stored : (m.deflate ? deflate_raw(m.data) : m.data);
        const std::uint32_t crc = m.crc
            ? *m.crc
            : std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), uInt(m.data.size())));
        const std::uint64_t usize = m.declared_size ? *m.declared_size : m.data.size();
        const std::uint64_t csize = payload.size();
        std::string extra;
        // The ZIP64 field is its id, then the length 16 for two 8-byte sizes, uncompressed first.
        // The 32-bit size fields are then filled with ones, which sends the reader here.
        if (m.zip64) {
            u16(extra, 0x0001);
            u16(extra, 16);
            u64(extra, usize);
            u64(extra, csize);
        }
        const std::uint32_t usize32 = m.zip64 ? 0xFFFFFFFFu : std::uint32_t(usize);
        const std::uint32_t csize32 = m.zip64 ? 0xFFFFFFFFu : std::uint32_t(csize);
        const std::uint16_t method = m.deflate ? 8 : 0;
        // Taken before the local header is appended, since the central directory must point at the
        // header's first byte.
        const std::uint32_t offset = std::uint32_t(out.size());
        u32(out, 0x04034b50);
        u16(out, m.zip64 ? 45 : 20);
        u16(out, m.flags);
        u16(out, method);
        u16(out, 0);
        u16(out, 0x21);
        u32(out, crc);
        u32(out, csize32);
        u32(out, usize32);
        u16(out, std::uint32_t(m.name.size()));
        u16(out, std::uint32_t(extra.size()));
        out += m.name + extra + payload;

        // The central entry repeats the same sizes, CRC and flags. It is gathered apart because
        // the directory has to follow the last member.
        u32(cd, 0x02014b50);
        u16(cd, m.zip64 ? 45 : 20);
        u16(cd, m.zip64 ? 45 : 20);
        u16(cd, m.flags);
        u16(cd, method);
        u16(cd, 0);
        u16(cd, 0x21);
        u32(cd, crc);
        u32(cd, csize32);
        u32(cd, usize32);
        u16(cd, std::uint32_t(m.name.size()));
        u16(cd, std::uint32_t(extra.size()));
        u16(cd, 0);
        u16(cd, 0);
        u16(cd, 0);
        u32(cd, 0);
        u32(cd, offset);
        cd += m.name + extra;
    }
    // Read before `cd` is appended: the end record needs the place where the directory starts.
    const std::uint32_t cd_offset = std::uint32_t(out.size());
    out += cd;
    u32(out, 0x06054b50);
    u16(out, 0);
    u16(out, 0);
    u16(out, std::uint32_t(members.size()));
    u16(out, std::uint32_t(members.size()));
    u32(out, std::uint32_t(cd.size()));
    u32(out, cd_offset);
    u16(out, 0);
    return out;
}

} // namespace verdolina::testing
