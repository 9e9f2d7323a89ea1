// The layers of the archive: chunk stream boundaries and damage, header and
// record limits, cell values, SQL names and archive paths, key derivation.
#include "backup/format.h"
#include "backup/keys.h"
#include "backup/placement.h"
#include "backup/stream.h"
#include "backup_fixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace verdolina;
using namespace verdolina::backup;
using namespace verdolina::backup::detail;
namespace vt = verdolina::testing;
using vt::corrupt_detail;

namespace {

// The fixed key, prefix and digest are shared by the writing and the reading helpers below.
// Nothing random enters a stream made from them, which is what lets a test compare two sealed
// streams byte for byte.
const std::string KEY(32, 'k');
const std::string PREFIX = "01234567";
const std::string AAD(32, 'a');

// Sealed lengths of the frames of a stream.
std::vector<std::uint32_t> frames(const std::string& s)
{
    // Hops from one length prefix to the next without decrypting anything, so it suits only
    // well-formed writer output.
    std::vector<std::uint32_t> out;
    for (std::size_t pos = 0; pos < s.size();) {
        const std::uint32_t c = get_u32(std::string_view(s).substr(pos, 4));
        out.push_back(c);
        // The prefix counts the sealed bytes but not its own four, so a frame announcing 17 puts
        // the next one 21 bytes further on.
        pos += 4 + c;
    }
    return out;
}

// The sink is complete only after close(). At a full chunk the writer cannot yet know whether it
// is the last one: CHUNK bytes must give one frame, CHUNK + 1 must give two.
std::string stream_of(std::size_t n)
{
    StringSink sink;
    EncWriter w(sink, KEY, PREFIX, AAD);
    w.write(std::string(n, 'x'));
    w.close();
    return sink.data;
}

// Asks for exactly n plaintext bytes in one call. Trailing data has to be reported by this read
// too, as no separate finishing call follows it.
std::string read_all(const std::string& stream, std::size_t n)
{
    StringSource src(stream);
    DecReader r(src, KEY, PREFIX, AAD);
    return r.read(n);
}

TEST(Stream, ChunkBoundariesDependOnlyOnTheTotal)
{
    // Each row pairs a plaintext length with the expected sealed lengths. Sealing adds 16 bytes to
    // a chunk, an empty stream still has one frame, and an exact multiple of CHUNK gets no empty
    // frame at its end.
    const std::pair<std::size_t, std::vector<std::uint32_t>> cases[] = {
        { 0, { 16 } },
        { 1, { 17 } },
        { CHUNK, { CHUNK + 16 } },
        { CHUNK + 1, { CHUNK + 16, 17 } },
        { 3 * CHUNK, { CHUNK + 16, CHUNK + 16, CHUNK + 16 } },
    };
    for (const auto& [n, want] : cases) {
        const std::string s = stream_of(n);
        EXPECT_EQ(frames(s), want) << n;
        EXPECT_EQ(read_all(s, n), std::string(n, 'x')) << n;
    }
    // Many small writes give the same bytes as one (same key, prefix, digest).
    StringSink sink;
    EncWriter w(sink, KEY, PREFIX, AAD);
    // 4099 does not divide CHUNK, so one write straddles the boundary: 255 pieces make 1045245
    // bytes, and the 256th runs past 1048576. The loop trims the last piece to 133 bytes to reach
    // the exact total.
    const std::string piece(4099, 'x');
    for (std::size_t done = 0; done < CHUNK + 5000; done += piece.size())
        w.write(std::string_view(piece).substr(0, std::min(piece.size(), CHUNK + 5000 - done)));
    w.close();
    EXPECT_EQ(sink.data, stream_of(CHUNK + 5000));
}

TEST(Stream, DamageIsNamed)
{
    const std::string two = stream_of(CHUNK + 10);
    // The whole first frame: length prefix, CHUNK bytes and the 16 added by sealing. Cutting here
    // leaves two intact frames, the second being 4 + 10 + 16 = 30 bytes long.
    const std::size_t first = 4 + CHUNK + 16;
    const std::string a = two.substr(0, first);
    const std::string b = two.substr(first);
    std::string flipped = two;
    // Offset 100 lies past the length prefix, inside the sealed bytes, so the framing stays valid
    // and only the integrity check can notice the change.
    flipped[100] ^= 1;
    std::string bad_len = two;
    // Lengths are big-endian. 15 is one below the smallest possible frame, as the 16 added bytes
    // are there even without data. The explicit size 4 is needed because the literal starts with a
    // zero byte.
    bad_len.replace(0, 4, std::string("\x00\x00\x00\x0f", 4));
    std::string big_len = two;
    big_len.replace(0, 4, std::string("\x00\x10\x00\x11", 4)); // CHUNK + 17
    const std::pair<std::string, const char*> cases[] = {
        { b + a, "контроль целостности" }, // swapped
        { b, "контроль целостности" }, // first chunk dropped
        { a, "файл обрезан" }, // cut after a non-final chunk
        { two.substr(0, two.size() - 1), "файл обрезан" },
        { two + "x", "лишние данные в конце" },
        { flipped, "контроль целостности" },
        { bad_len, "фрагмент" },
        { big_len, "фрагмент" },
    };
    // Plain references instead of a structured binding, which a lambda cannot capture before
    // C++20.
    for (const auto& c : cases) {
        const std::string& s = c.first;
        const char* detail = c.second;
        // The requested size stays CHUNK + 10 even for shortened streams, so the reader has to go
        // on to a second frame and meet the damage there.
        EXPECT_EQ(corrupt_detail([&] { read_all(s, CHUNK + 10); }), QString::fromUtf8(detail)) << detail;
    }
    // Reading past the end of the final chunk.
    EXPECT_EQ(corrupt_detail([&] { read_all(two, CHUNK + 11); }), QStringLiteral("неполные данные"));
    // Another digest (a changed header) fails at the first chunk.
    EXPECT_EQ(corrupt_detail([&] {
        // One byte is enough to provoke the failure, because a chunk is authenticated before any
        // of it is handed out.
        StringSource src(two);
        DecReader r(src, KEY, PREFIX, std::string(32, 'b'));
        r.read(1);
    }),
        QStringLiteral("контроль целостности"));
}

// Builds magic, four-byte length, then JSON. Passing len lets the declared length disagree with
// the body, as with 100 declared over the 13 bytes of {"format": 1}.
std::string header_file(const std::string& hb, std::optional<std::uint32_t> len = std::nullopt)
{
    std::string s(MAGIC);
    put_u32(s, len.value_or(static_cast<std::uint32_t>(hb.size())));
    return s + hb;
}

TEST(Header, LimitsAndFormat)
{
    // Exactly 65536 bytes of header JSON is read; one more is refused.
    const std::string pad = R"({"format": 1, "x": ")";
    // The opening part is 20 bytes and the closing quote and brace are 2, which leaves 65514
    // filler bytes.
    std::string h65536 = pad + std::string(65536 - pad.size() - 2, 'y') + "\"}";
    ASSERT_EQ(h65536.size(), 65536u);
    StringSource ok(header_file(h65536));
    EXPECT_EQ(read_header(ok).second, h65536);
    // Three outcomes are kept apart: a wrong or incomplete magic is not a backup at all, a file
    // that stops right after the magic is cut, and trouble with the header's length, text or
    // format field is a header error.
    const std::pair<std::string, const char*> refused[] = {
        { header_file(h65536, 65537), "заголовок" }, { "DSBAK", "это не файл резервной копии" },
        { "NOTDSBAKxxxx", "это не файл резервной копии" }, { std::string(MAGIC), "файл обрезан" },
        { header_file("{\"format\": 1"), "заголовок" }, { header_file("[1]"), "заголовок" },
        { header_file("{\"kdf\": {}}"), "заголовок" }, { header_file("{\"format\": \"x\"}"), "заголовок" },
        { header_file("{\"format\": 1, \"x\": \"\xff\"}"), "заголовок" },
        { header_file("{\"format\": 1}", 100), "заголовок" }, // ends early
    };
    for (const auto& [bytes, detail] : refused) {
        StringSource src(bytes);
        EXPECT_EQ(corrupt_detail([&] { read_header(src); }), QString::fromUtf8(detail)) << bytes.substr(0, 40);
    }
    // A lower number, digits given as text and a real are all accepted as a format, unlike the
    // text "x" above.
    for (const char* format : { "0", "\"1\"", "1.0" }) {
        StringSource src(header_file(std::string("{\"format\": ") + format + "}"));
        EXPECT_NO_THROW(read_header(src)) << format;
    }
    // A higher format has its own exception type, so an archive from a newer program is not
    // reported as damaged.
    StringSource newer(header_file("{\"format\": 2}"));
    EXPECT_THROW(read_header(newer), UnsupportedBackup);
}

// Lays out the kind byte, a four-byte name length, the name, an eight-byte data length and the
// data. Since len is separate from data, a test can announce a huge record without allocating it.
std::string record_bytes(char kind, const std::string& name, std::uint64_t len, const std::string& data)
{
    std::string s(1, kind);
    put_u32(s, static_cast<std::uint32_t>(name.size()));
    s += name;
    put_u64(s, len);
    return s + data;
}

TEST(Records, NameAndDataLimits)
{
    // The name limit counts bytes; with ASCII letters that equals the number of characters
    // compared on the next line.
    PlainRecords n4096(record_bytes('R', std::string(4096, 'n'), 2, "ok"));
    EXPECT_EQ(read_record(n4096).name.size(), 4096);
    PlainRecords n4097(record_bytes('R', std::string(4097, 'n'), 2, "ok"));
    EXPECT_EQ(corrupt_detail([&] { read_record(n4097); }), QStringLiteral("запись"));
    // C3 opens a two-byte UTF-8 sequence, but 28 is no continuation byte.
    PlainRecords bad_utf8(record_bytes('R', "\xc3\x28", 0, ""));
    EXPECT_EQ(corrupt_detail([&] { read_record(bad_utf8); }), QStringLiteral("запись"));
    // The largest length passes the check (and then wants its bytes).
    PlainRecords max(record_bytes('F', "f", MAX_RECORD, ""));
    EXPECT_EQ(corrupt_detail([&] { read_record(max); }), QStringLiteral("неполные данные"));
    // One above the limit is refused on the announced length alone. The detail differs from the
    // case before, which shows that the check comes ahead of the attempt to read data.
    PlainRecords over(record_bytes('F', "f", MAX_RECORD + 1, ""));
    EXPECT_EQ(corrupt_detail([&] { read_record(over); }), QStringLiteral("запись"));

    // Written through the chunk stream, a Cyrillic name reads back.
    StringSink sink;
    EncWriter w(sink, KEY, PREFIX, AAD);
    // In UTF-8 this name takes 19 bytes for 16 characters, so a length counted in characters would
    // cut it short.
    write_record(w, 'F', QStringLiteral("results/Иск.docx"), "abc");
    w.close();
    StringSource src(sink.data);
    DecReader r(src, KEY, PREFIX, AAD);
    const Record rec = read_record(r);
    EXPECT_EQ(rec.kind, 'F');
    EXPECT_EQ(rec.name, QStringLiteral("results/Иск.docx"));
    EXPECT_EQ(rec.data, "abc");
}

TEST(Values, RoundTrip)
{
    // Picked for pairs that are easily confused: an empty blob and null, text that looks like
    // base64 and a real blob, 2.0 and the integer 2. The extreme integers would lose digits if
    // they passed through a double.
    const storage::DbValue values[] = { storage::DbValue(QByteArray()), storage::DbValue(nullptr),
        storage::DbValue(QStringLiteral("aGVsbG8=")), storage::DbValue(std::numeric_limits<std::int64_t>::max()),
        storage::DbValue(std::numeric_limits<std::int64_t>::min()), storage::DbValue(1.5), storage::DbValue(2.0),
        storage::DbValue(QByteArray("\x00\xff", 2)), storage::DbValue(QStringLiteral("Иванов")),
        storage::DbValue(std::numeric_limits<double>::infinity()),
        storage::DbValue(-std::numeric_limits<double>::infinity()) };
    for (const auto& v : values) {
        const std::string text = util::dumps(util::Json { enc_value(v) });
        const storage::DbValue back = dec_value(util::parse(text)[0]);
        EXPECT_EQ(back, v) << text;
        // Compares the stored alternative as well as the value, so a real that came back as an
        // integer is caught.
        EXPECT_EQ(back.variant().index(), v.variant().index()) << text;
    }
    // A blob is an object with the single key "b", which sets it apart from text, written as a
    // bare string.
    EXPECT_EQ(enc_value(QByteArray()), util::Json({ { "b", "" } }));
    // NaN is unequal to itself and therefore cannot join the list above.
    const storage::DbValue nan = dec_value(enc_value(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(nan.is_real() && std::isnan(nan.to_real()));
    // Refused are an array, an unknown key, undecodable or non-text blob data, and 2^64 - 1, which
    // does not fit a signed 64-bit integer.
    for (const char* bad : { "[1]", "{\"x\": 1}", "{\"b\": \"***\"}", "{\"b\": 1}", "18446744073709551615" })
        EXPECT_THROW(dec_value(util::parse(bad)), std::invalid_argument) << bad;
}

TEST(Names, QuotingPathsAndSafeNames)
{
    EXPECT_EQ(q("cases"), "\"cases\"");
    EXPECT_EQ(q("task_queue"), "\"task_queue\"");
    // Names are refused rather than escaped: an embedded quote is an error and is not doubled.
    for (const char* bad : { "1abc", "a-b", "a b", "дела", "a\"b", "" })
        EXPECT_EQ(corrupt_detail([&] { q(QString::fromUtf8(bad)); }), QStringLiteral("имя таблицы")) << bad;

    // The path comes back split into its parts. It must start with a known folder and name
    // something inside it, so "tmp/a" and a bare "results" are both refused below.
    EXPECT_EQ(safe_rel("results/Иванов/Иск.docx"), (QStringList { "results", "Иванов", "Иск.docx" }));
    EXPECT_EQ(safe_rel("ext/42/Ходатайство.docx").size(), 3);
    EXPECT_EQ(safe_rel("data/calendar_ru.json").size(), 2);
    for (const char* bad : { "/results/a", "results/../a", "results", "results/a:b", "results\\a", "tmp/a", "",
             "data/../../x", "C:/results/a" })
        EXPECT_EQ(corrupt_detail([&] { safe_rel(QString::fromUtf8(bad)); }), QStringLiteral("имя файла")) << bad;

    // Unlike safe_rel, this function repairs instead of refusing. Reserved device names are
    // matched in either case and with an extension, but only as the whole stem, so com10 and
    // console stay. Each forbidden character becomes one underscore, trailing dots and spaces go,
    // and a name left with nothing becomes "file".
    const std::pair<const char*, const char*> names[] = {
        { "con.txt", "_con.txt" },
        { "CON.TXT", "_CON.TXT" },
        { "lpt1", "_lpt1" },
        { "com10.txt", "com10.txt" },
        { "a?b", "a_b" },
        { "c*.docx", "c_.docx" },
        { "x<y>z|w\"", "x_y_z_w_" },
        { "tab\there", "tab_here" },
        { ". . .", "file" },
        { "", "file" },
        { "отчёт. ", "отчёт" },
        { "console.txt", "console.txt" },
    };
    for (const auto& [in, out] : names)
        EXPECT_EQ(safe_name(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(Keys, BoundsAndShapes)
{
    // The limits tested below are n a power of two from 2 to 2^20, r from 1 to 32 and p from 1 to
    // 16. The memory bound applies on top: 2^20 with r = 8 is exactly 1 GiB and passes, r = 9 does
    // not. p plays no part in it.
    auto kdf = [](std::int64_t n, std::int64_t r, std::int64_t p) {
        return util::Json { { "name", "scrypt" }, { "n", n }, { "r", r }, { "p", p } };
    };
    // Accepted (the memory bound is 128·n·r ≤ 1 GiB).
    for (const auto& k : { kdf(131072, 8, 1), kdf(2, 1, 1), kdf(1048576, 8, 16), kdf(32768, 32, 16) })
        EXPECT_NO_THROW(check_kdf(k)) << k.dump();
    // n = 2^20 with r = 32 would want 4 GiB before the password is proved.
    for (const auto& k : { kdf(1048576, 32, 16), kdf(1048576, 9, 1), kdf(2097152, 1, 1), kdf(1, 8, 1), kdf(0, 8, 1),
             kdf(3, 8, 1), kdf(1024, 0, 1), kdf(1024, 33, 1), kdf(1024, 8, 0), kdf(1024, 8, 17), kdf(-1024, 8, 1) })
        EXPECT_EQ(corrupt_detail([&] { check_kdf(k); }), QStringLiteral("параметры защиты")) << k.dump();
    // The name is judged first: a different spelling, a missing name or a non-text one means an
    // unsupported scheme, even though other parameters are missing too.
    for (const auto& k :
        { util::Json { { "name", "Scrypt" }, { "n", 1024 } }, util::Json { { "r", 8 } }, util::Json { { "name", 1 } } })
        EXPECT_THROW(check_kdf(k), UnsupportedBackup) << k.dump();
    // Here the value is no object, or the name is right but a parameter is missing or not a
    // number. That is a third kind of error, apart from unsupported and out of range.
    for (const auto& k : { util::Json(5), util::Json::array({ 1 }), util::Json("scrypt"),
             util::Json { { "name", "scrypt" }, { "n", 1024 }, { "r", 8 } },
             util::Json { { "name", "scrypt" }, { "n", "x" }, { "r", 8 }, { "p", 1 } } })
        EXPECT_THROW(check_kdf(k), KdfShapeError) << k.dump();
    // The salt is checked by derive, not by check_kdf, which accepted objects without one above.
    // It must be present and decodable.
    util::Json no_salt = vt::quick_kdf();
    EXPECT_THROW(derive("пароль", no_salt), KdfShapeError);
    no_salt["salt"] = "@@@";
    EXPECT_THROW(derive("пароль", no_salt), KdfShapeError);
    // Text digits and truncated reals convert as the format allows.
    EXPECT_NO_THROW(check_kdf(util::Json { { "name", "scrypt" }, { "n", "1024" }, { "r", 8.9 }, { "p", 1 } }));
}

TEST(Keys, DeterministicAndNormalised)
{
    util::Json kdf = vt::quick_kdf();
    kdf["salt"] = b64("0123456789abcdef");
    const QString composed = QStringLiteral("пароль-ё-é");
    // Splits ё and é into a letter and a combining mark. Equal keys below prove that the password
    // is normalised before derivation, so the way a keyboard composes letters does not lock the
    // user out.
    const QString decomposed = composed.normalized(QString::NormalizationForm_D);
    ASSERT_NE(composed, decomposed);
    const Keys a = derive(composed, kdf);
    const Keys b = derive(decomposed, kdf);
    EXPECT_EQ(a.enc, b.enc);
    EXPECT_EQ(check_value(a), check_value(b));
    EXPECT_EQ(check_value(a).size(), 16u);
    // The keys for separate purposes must differ although they come from one password and salt.
    EXPECT_NE(a.enc, a.anon);
    EXPECT_NE(a.anon, a.check);
    kdf["salt"] = b64("another salt....");
    EXPECT_NE(derive(composed, kdf).enc, a.enc);
    EXPECT_NE(check_value(derive(QStringLiteral("пароль-ё-e"), kdf)), check_value(a));
}

} // namespace
