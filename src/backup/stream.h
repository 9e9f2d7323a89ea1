#pragma once
// The layers under the records: the file header, the chunk stream (1 MiB
// of plaintext per AES-256-GCM chunk, bound to the header digest, its
// index and whether it is the last) and the record framing.
#include "backup/keys.h"
#include "util/json.h"

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace verdolina::platform {
class InputFile;
class OutputFile;
} // namespace verdolina::platform

namespace verdolina::backup::detail {

class Sink {
public:
    virtual ~Sink() = default;
    virtual void write(std::string_view bytes) = 0;
};

class Source {
public:
    virtual ~Source() = default;
    // Up to n bytes; fewer only at the end.
    virtual std::size_t read(char* buf, std::size_t n) = 0;
};

class FileSink : public Sink {
public:
    explicit FileSink(platform::OutputFile& f)
        : f_(f)
    {
    }
    void write(std::string_view bytes) override;

private:
    platform::OutputFile& f_;
};

class FileSource : public Source {
public:
    explicit FileSource(platform::InputFile& f)
        : f_(f)
    {
    }
    std::size_t read(char* buf, std::size_t n) override;

private:
    platform::InputFile& f_;
};

class StringSink : public Sink {
public:
    void write(std::string_view bytes) override { data.append(bytes); }
    std::string data;
};

class StringSource : public Source {
public:
    explicit StringSource(std::string data)
        : data_(std::move(data))
    {
    }
    std::size_t read(char* buf, std::size_t n) override;

private:
    std::string data_;
    std::size_t pos_ = 0;
};

// Exactly n bytes, or fewer at the end of the source.
std::string read_up_to(Source& src, std::size_t n);

// SHA-256 of MAGIC and the header bytes as stored.
std::string aad(std::string_view header_bytes);

// The parsed header and its bytes; the source is left at the first chunk.
// CorruptBackup "это не файл резервной копии", "файл обрезан",
// "заголовок"; UnsupportedBackup for a newer format.
std::pair<util::Json, std::string> read_header(Source& src);

class EncWriter {
public:
    EncWriter(Sink& out, std::string key, std::string prefix, std::string aad);
    EncWriter(const EncWriter&) = delete;
    EncWriter& operator=(const EncWriter&) = delete;
    // Seals every full chunk beyond the buffer; exactly CHUNK bytes wait.
    void write(std::string_view data);
    // The buffered rest, possibly empty, as the last chunk.
    void close();
    std::uint64_t chunks() const { return n_; }

private:
    void seal(std::string_view chunk, bool last);

    Sink& out_;
    std::string key_;
    std::string prefix_;
    std::string aad_;
    std::string buf_;
    std::string frame_;
    std::uint64_t n_ = 0;
};

// Where records are read from: the decrypting reader, or plain bytes.
class RecordSource {
public:
    virtual ~RecordSource() = default;
    // Exactly n bytes; CorruptBackup "неполные данные" past the end.
    virtual std::string read(std::size_t n) = 0;
};

class DecReader : public RecordSource {
public:
    DecReader(Source& in, std::string key, std::string prefix, std::string aad);
    std::string read(std::size_t n) override;
    bool ended() const { return ended_; }

private:
    void next();

    Source& in_;
    std::string key_;
    std::string prefix_;
    std::string aad_;
    std::string buf_;
    std::size_t pos_ = 0; // bytes of buf_ already handed out
    std::uint64_t n_ = 0;
    bool ended_ = false;
};

// Plain record bytes (tests, fuzzing).
class PlainRecords : public RecordSource {
public:
    explicit PlainRecords(std::string data)
        : data_(std::move(data))
    {
    }
    std::string read(std::size_t n) override;

private:
    std::string data_;
    std::size_t pos_ = 0;
};

struct Record {
    char kind = 0;
    QString name;
    std::string data;
};

void write_record(EncWriter& w, char kind, const QString& name, std::string_view data);
// CorruptBackup "запись" for a name over MAX_NAME bytes or not UTF-8, or
// data over MAX_RECORD.
Record read_record(RecordSource& r);

} // namespace verdolina::backup::detail
