// A backup archive read back is outside data. The first byte picks a layer:
// 0 the file header (and, for cheap key parameters, the password check),
// 1 a plain record stream as the restore reads it (manifest, row batches
// with their cells, file names, end record), 2 the chunk stream: the rest is
// sealed, one byte is changed where the input says, and reading must give
// the bytes back or a CorruptBackup, never anything else.
#include "backup/format.h"
#include "backup/keys.h"
#include "backup/read.h"
#include "backup/stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace verdolina;
using namespace verdolina::backup;
using namespace verdolina::backup::detail;

namespace {

void header(std::string_view data)
{
    StringSource src { std::string(data) };
    auto [h, hb] = read_header(src);
    auto kdf = h.find("kdf");
    if (kdf == h.end())
        return;
    const KdfCost c = check_kdf(*kdf);
    if (c.n * c.r * c.p > 1024)
        return;
    StringSource again { std::string(data) };
    Keys keys;
    open_source(again, QStringLiteral("пароль"), keys);
}

void records(std::string_view data)
{
    PlainRecords r { std::string(data) };
    manifest("x.dsbak", r);
    for (int i = 0; i < 10000; ++i) {
        const Record rec = read_record(r);
        if (rec.kind == 'E') {
            util::parse_or_none(rec.data, 64);
            return;
        }
        if (rec.kind == 'F') {
            safe_rel(rec.name);
            continue;
        }
        util::Json batch;
        if (util::read_json(rec.data, batch, 64) != util::JsonRead::Ok || !batch.is_object())
            continue;
        if (auto rows = batch.find("rows"); rows != batch.end() && rows->is_array())
            for (const auto& row : *rows)
                if (row.is_array())
                    for (const auto& cell : row) {
                        try {
                            dec_value(cell);
                        } catch (const std::invalid_argument&) {
                        }
                    }
    }
}

void chunks(std::string_view data)
{
    if (data.size() < 4)
        return;
    const std::size_t at = (static_cast<unsigned char>(data[0]) << 8 | static_cast<unsigned char>(data[1]));
    const char flip = data[2];
    const std::string plain(data.substr(3));
    const std::string key(32, 'k'), prefix(8, 'p'), aad(32, 'a');
    StringSink sink;
    EncWriter w(sink, key, prefix, aad);
    w.write(plain);
    w.close();
    std::string sealed = sink.data;
    if (flip && !sealed.empty())
        sealed[at % sealed.size()] ^= flip;
    StringSource src(sealed);
    DecReader r(src, key, prefix, aad);
    const std::string back = r.read(plain.size());
    if (back != plain)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        switch (data[0] % 3) {
        case 0:
            header(rest);
            break;
        case 1:
            records(rest);
            break;
        default:
            chunks(rest);
        }
    } catch (const BackupError&) {
    } catch (const KdfShapeError&) {
    }
    return 0;
}
