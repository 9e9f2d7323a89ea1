/*
 * Carries records through an encrypted chunk stream and back. When writing, write_record frames a
 * record into EncWriter, which cuts the bytes into chunks, seals them and passes them to a Sink.
 * When reading, read_header consumes the plain header first, then read_record pulls from
 * DecReader, which opens chunks as bytes are needed. Both sides must start from the same key,
 * nonce prefix and header digest, and count chunks from zero.
 */
#include "backup/stream.h"

#include "backup/format.h"
#include "platform/crypto.h"
#include "platform/error.h"
#include "platform/file_io.h"

#include <QStringDecoder>

namespace verdolina::backup::detail {

void FileSink::write(std::string_view bytes)
{
    f_.write(bytes.data(), bytes.size());
}

std::size_t FileSource::read(char* buf, std::size_t n)
{
    std::size_t got = 0;
    // One read of the file may return less than asked. Callers take a short result for the end of
    // the data, so the loop goes on until the file gives nothing.
    while (got < n) {
        const std::size_t r = f_.read(buf + got, n - got);
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

std::size_t StringSource::read(char* buf, std::size_t n)
{
    const std::size_t k = std::min(n, data_.size() - pos_);
    std::copy_n(data_.data() + pos_, k, buf);
    pos_ += k;
    return k;
}

std::string read_up_to(Source& src, std::size_t n)
{
    std::string out(n, '\0');
    out.resize(src.read(out.data(), n));
    return out;
}

std::string aad(std::string_view header_bytes)
{
    std::string m(MAGIC);
    m.append(header_bytes);
    return platform::sha256(m);
}

std::pair<util::Json, std::string> read_header(Source& src)
{
    if (read_up_to(src, MAGIC.size()) != MAGIC)
        throw CorruptBackup(QStringLiteral("это не файл резервной копии"));
    const std::string len = read_up_to(src, 4);
    if (len.size() < 4)
        throw CorruptBackup(QStringLiteral("файл обрезан"));
    const std::uint32_t l = get_u32(len);
    const CorruptBackup bad(QStringLiteral("заголовок"));
    // The limit is tested before the read, because read_up_to allocates the full length at once.
    if (l > MAX_HEADER)
        throw bad;
    std::string hb = read_up_to(src, l);
    util::Json h;
    if (hb.size() < l) // the file ends inside its header
        throw bad;
    // read_json also refuses text that is not UTF-8.
    if (util::read_json(hb, h, 16) != util::JsonRead::Ok || !h.is_object())
        throw bad;
    auto f = h.find("format");
    if (f == h.end())
        throw bad;
    auto format = to_int(*f);
    if (!format)
        throw bad;
    if (*format > FORMAT_VERSION)
        throw UnsupportedBackup(NEWER_FORMAT_TEXT);
    // The stored bytes are returned beside the parsed object because the digest covers them
    // exactly; JSON written out again could differ in spacing or key order.
    return { std::move(h), std::move(hb) };
}

namespace {

std::string nonce_of(const std::string& prefix, std::uint64_t n)
{
    std::string nonce = prefix;
    put_u32(nonce, static_cast<std::uint32_t>(n));
    return nonce;
}

} // namespace

EncWriter::EncWriter(Sink& out, std::string key, std::string prefix, std::string aad)
    : out_(out)
    , key_(std::move(key))
    , prefix_(std::move(prefix))
    , aad_(std::move(aad))
{
    // Reserves the final byte for the last-chunk flag, which seal overwrites for the chunk at
    // hand.
    aad_.push_back('\0');
}

void EncWriter::write(std::string_view data)
{
    // Full chunks are sealed straight from the caller's bytes once the
    // buffer is empty, so large writes are not copied twice.
    if (!buf_.empty()) {
        const std::size_t take = std::min(data.size(), CHUNK - buf_.size());
        buf_.append(data.substr(0, take));
        data.remove_prefix(take);
        if (buf_.size() < CHUNK || data.empty())
            return;
        seal(buf_, false);
        buf_.clear();
    }
    // Strictly greater, so a full chunk waits until it is known whether more follows. On an empty
    // buffer, 2 MiB seals one chunk and keeps 1 MiB, which close can then mark as last.
    while (data.size() > CHUNK) {
        seal(data.substr(0, CHUNK), false);
        data.remove_prefix(CHUNK);
    }
    buf_.append(data);
}

// Call once, after the final write. Without it the stream has no last chunk and reading to the end
// reports a cut file; a second call would add data that the reader rejects.
void EncWriter::close()
{
    seal(buf_, true);
    buf_.clear();
}

void EncWriter::seal(std::string_view chunk, bool last)
{
    // The index goes into the nonce as 32 bits. Past that range it would wrap to 0 and repeat a
    // nonce under the same key, which AES-GCM does not allow.
    if (n_ >= 4294967295ull)
        throw BackupError(TOO_LARGE_TEXT);
    aad_.back() = last ? '\x01' : '\x00';
    const std::string sealed = platform::aes_gcm_seal_nonce(key_, nonce_of(prefix_, n_), chunk, aad_);
    frame_.clear();
    put_u32(frame_, static_cast<std::uint32_t>(sealed.size()));
    frame_ += sealed;
    out_.write(frame_);
    ++n_;
}

DecReader::DecReader(Source& in, std::string key, std::string prefix, std::string aad)
    : in_(in)
    , key_(std::move(key))
    , prefix_(std::move(prefix))
    , aad_(std::move(aad))
{
    aad_.push_back('\0');
}

std::string DecReader::read(std::size_t n)
{
    // Several chunks may be joined for one request, and bytes are handed out only from chunks that
    // passed authentication.
    while (buf_.size() - pos_ < n) {
        if (ended_)
            throw CorruptBackup(QStringLiteral("неполные данные"));
        next();
    }
    std::string out = buf_.substr(pos_, n);
    pos_ += n;
    if (pos_ == buf_.size()) {
        buf_.clear();
        pos_ = 0;
    }
    return out;
}

void DecReader::next()
{
    const std::string len = read_up_to(in_, 4);
    if (len.size() < 4)
        throw CorruptBackup(QStringLiteral("файл обрезан"));
    const std::uint32_t c = get_u32(len);
    // A sealed chunk is its plaintext plus a 16-byte tag, so an empty one has length 16 and a full
    // one CHUNK + 16.
    if (c < 16 || c > CHUNK + 16)
        throw CorruptBackup(QStringLiteral("фрагмент"));
    const std::string sealed = read_up_to(in_, c);
    if (sealed.size() < c)
        throw CorruptBackup(QStringLiteral("файл обрезан"));
    const std::string nonce = nonce_of(prefix_, n_);
    std::string plain;
    try {
        // The frame does not store whether it is the last; the flag that opens it tells. A moved
        // chunk fails under both flags, since its index no longer fits the nonce.
        aad_.back() = '\x00';
        plain = platform::aes_gcm_open_nonce(key_, nonce, sealed, aad_);
    } catch (const platform::CipherError&) {
        try {
            aad_.back() = '\x01';
            plain = platform::aes_gcm_open_nonce(key_, nonce, sealed, aad_);
        } catch (const platform::CipherError&) {
            throw CorruptBackup(QStringLiteral("контроль целостности"));
        }
        ended_ = true;
        char extra;
        if (in_.read(&extra, 1) != 0)
            throw CorruptBackup(QStringLiteral("лишние данные в конце"));
    }
    ++n_;
    // Dropping the consumed bytes first keeps the buffer to the unread rest plus one chunk.
    if (pos_ > 0) {
        buf_.erase(0, pos_);
        pos_ = 0;
    }
    buf_ += plain;
}

std::string PlainRecords::read(std::size_t n)
{
    if (data_.size() - pos_ < n)
        throw CorruptBackup(QStringLiteral("неполные данные"));
    std::string out = data_.substr(pos_, n);
    pos_ += n;
    return out;
}

void write_record(EncWriter& w, char kind, const QString& name, std::string_view data)
{
    // The length counts UTF-8 bytes, not characters. For the name "cases" the head is 1 + 4 + 5 +
    // 8 = 18 bytes.
    const QByteArray nb = name.toUtf8();
    std::string head(1, kind);
    put_u32(head, static_cast<std::uint32_t>(nb.size()));
    head.append(nb.constData(), static_cast<std::size_t>(nb.size()));
    put_u64(head, data.size());
    w.write(head);
    w.write(data);
}

Record read_record(RecordSource& r)
{
    Record rec;
    rec.kind = r.read(1)[0];
    const std::uint32_t n = get_u32(r.read(4));
    if (n > MAX_NAME)
        throw CorruptBackup(QStringLiteral("запись"));
    const std::string name = r.read(n);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder runs when its result is converted to QString, so hasError means something only
    // after this assignment. Stateless makes a sequence cut off at the end an error instead of
    // leaving it pending.
    rec.name = utf8.decode(QByteArrayView(name.data(), static_cast<qsizetype>(name.size())));
    if (utf8.hasError())
        throw CorruptBackup(QStringLiteral("запись"));
    const std::uint64_t d = get_u64(r.read(8));
    if (d > MAX_RECORD)
        throw CorruptBackup(QStringLiteral("запись"));
    rec.data = r.read(static_cast<std::size_t>(d));
    return rec;
}

} // namespace verdolina::backup::detail
