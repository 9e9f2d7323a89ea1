/*
 * Turns a recording into a sequence of float blocks. iter_pcm picks the source at the first
 * next(): with a speech plugin active, a child process decodes the file and sends frames over its
 * stdout; without one, a built-in reader takes integer PCM WAV, mixes it to mono and resamples it
 * to SR. Sources nest, Lazy delaying the opening and Skip dropping the start, and an empty
 * optional ends the sequence. run_audio_worker is the other end of the pipe, so Worker and
 * WorkerBlocks have to agree with it on tags, lengths and payloads. The worker settings are shared
 * under g_worker_mutex.
 */
#include "transcribe/audio.h"

#include "transcribe/download.h"
#include "transcribe/plugin.h"
#include "transcribe/runtime.h"
#include "util/json.h"
#include "util/path.h"
#include "util/text.h"

#include <QCoreApplication>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace verdolina::transcribe {

namespace fs = std::filesystem;

// Lower case with the leading dot, so a caller has to lower the case of a suffix before comparing.
// Being listed does not mean a file can be decoded: without a plugin iter_pcm takes .wav alone.
const QStringList& audio_extensions()
{
    static const QStringList e = {QStringLiteral(".mp3"), QStringLiteral(".wav"), QStringLiteral(".m4a"),
        QStringLiteral(".mp4"), QStringLiteral(".ogg"), QStringLiteral(".webm"), QStringLiteral(".aac"),
        QStringLiteral(".flac"), QStringLiteral(".wma"), QStringLiteral(".mkv"), QStringLiteral(".mov"),
        QStringLiteral(".avi"), QStringLiteral(".3gp"), QStringLiteral(".amr"), QStringLiteral(".mpeg"),
        QStringLiteral(".mpg")};
    return e;
}

namespace {

const QString kUnreadable = QStringLiteral("audio_unreadable");
constexpr int kMinRate = 1000;
// Upper bound in bytes for one read of WAV data, see Wave::next.
constexpr std::uint64_t kMaxRead = 64u << 20;
const QString kDamaged = QStringLiteral("слишком много повреждённых фрагментов");

// Guards the three settings below, so that _av copies a program, arguments and limit that belong
// together.
std::mutex g_worker_mutex;
QString g_worker_program;
QStringList g_worker_args;
std::chrono::milliseconds g_worker_limit = std::chrono::seconds(60);

// --- sources ---

// A source made from a function, for the sequences whose state is a few
// locals.
class Lazy : public BlockSource {
public:
    using Open = std::function<Blocks()>;
    explicit Lazy(Open open)
        : open_(std::move(open))
    {
    }
    // Opens the source at the first call, so errors of opening surface here and not where the
    // sequence was made. Once open, the inner source is asked again even after its end and has to
    // keep answering with nothing.
    std::optional<Block> next() override
    {
        if (!inner_) {
            if (done_)
                return std::nullopt;
            done_ = true; // an error at opening ends the sequence
            inner_ = open_();
        }
        return inner_->next();
    }

private:
    Open open_;
    Blocks inner_;
    bool done_ = false;
};

// Drops the first samples of a sequence across block borders. With 5 to skip and blocks of 3 and 4
// samples, the first block goes whole, 2 remain, and the second comes out with its last 2 samples.
class Skip : public BlockSource {
public:
    Skip(Blocks inner, long long skip)
        : inner_(std::move(inner))
        , remain_(skip)
    {
    }
    std::optional<Block> next() override
    {
        for (;;) {
            auto b = inner_->next();
            if (!b)
                return std::nullopt;
            if (remain_ > 0) {
                const auto n = static_cast<long long>(b->size());
                if (n <= remain_) {
                    remain_ -= n;
                    continue;
                }
                b->erase(b->begin(), b->begin() + remain_);
                remain_ = 0;
            }
            // An empty block is passed over, so a caller of this source does not meet one.
            if (!b->empty())
                return b;
        }
    }

private:
    Blocks inner_;
    long long remain_;
};

// --- the WAV reader: RIFF/WAVE, integer PCM only ---

struct WaveInfo {
    int channels = 0;
    int width = 0; // bytes per sample
    int rate = 0;
    // Whole frames, one sample for each channel; a partial frame at the end of the data is not
    // counted.
    std::uint64_t frames = 0;
    std::uint64_t data_offset = 0;
    std::uint64_t data_bytes = 0;
};

// Built byte by byte, so the result does not depend on the machine's byte order. The top byte is
// widened to unsigned first, since shifting it as an int could run into the sign bit.
std::uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Kept apart from AudioError because the two callers of the header reader differ: Wave turns it
// into an unreadable recording, probe_duration into an unknown duration.
class WaveFormatError : public Error {
public:
    using Error::Error;
    const char* type_name() const noexcept override { return "WaveError"; }
};

// Reads the header; WaveFormatError for a file this reader does not take.
WaveInfo read_wave_header(std::ifstream& f)
{
    unsigned char head[12];
    if (!f.read(reinterpret_cast<char*>(head), 12))
        throw WaveFormatError(QStringLiteral("файл кончается в заголовке"));
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        throw WaveFormatError(QStringLiteral("файл не RIFF/WAVE"));
    WaveInfo w;
    bool have_fmt = false;
    // Offset of the next unread byte of the file, kept in step with the stream so that chunks can
    // be skipped by an absolute seek.
    std::uint64_t pos = 12;
    // A header of more chunks than this is not a recording.
    for (int chunks = 0; chunks < 4096; ++chunks) {
        // A chunk starts with a four-byte name and a four-byte length that does not count these
        // eight bytes. A seek past the end of the file shows up here as a failed read.
        unsigned char ch[8];
        if (!f.read(reinterpret_cast<char*>(ch), 8))
            throw WaveFormatError(have_fmt ? QStringLiteral("нет данных") : QStringLiteral("нет формата"));
        const std::uint32_t size = le32(ch + 4);
        pos += 8;
        if (std::memcmp(ch, "fmt ", 4) == 0) {
            // The 16 bytes read below are the part in use; a longer format block is skipped over
            // by the seek after it.
            if (size < 16)
                throw WaveFormatError(QStringLiteral("короткий блок формата"));
            unsigned char fmt[16];
            if (!f.read(reinterpret_cast<char*>(fmt), 16))
                throw WaveFormatError(QStringLiteral("файл кончается в заголовке"));
            if (le16(fmt) != 1)
                throw WaveFormatError(QStringLiteral("формат не целочисленный PCM: %1").arg(le16(fmt)));
            w.channels = le16(fmt + 2);
            w.rate = static_cast<int>(le32(fmt + 4));
            const int bits = le16(fmt + 14);
            // Rounds up to whole bytes: 12 bits give (12 + 7) / 8 = 2, and 24 bits give 3.
            w.width = (bits + 7) / 8;
            // Channels and width are multiplied into the frame size, which later divides, so
            // neither may be zero.
            if (w.channels == 0)
                throw WaveFormatError(QStringLiteral("нет каналов"));
            if (w.width == 0)
                throw WaveFormatError(QStringLiteral("нулевая разрядность"));
            have_fmt = true;
            // RIFF pads a chunk of odd length with one byte: a size of 17 moves the position on by
            // 18.
            f.seekg(static_cast<std::streamoff>(pos + size + (size & 1)));
            pos += size + (size & 1);
        } else if (std::memcmp(ch, "data", 4) == 0) {
            if (!have_fmt)
                throw WaveFormatError(QStringLiteral("данные до формата"));
            w.data_offset = pos;
            // A data chunk longer than the file ends where the file does.
            f.seekg(0, std::ios::end);
            const auto file_size = static_cast<std::uint64_t>(f.tellg());
            // With a stated size of 1000 and 600 bytes left in the file, data_bytes is 600.
            // Nothing left gives 0 and not a wrapped subtraction.
            w.data_bytes = std::min<std::uint64_t>(size, file_size > pos ? file_size - pos : 0);
            f.seekg(static_cast<std::streamoff>(pos));
            w.frames = w.data_bytes / (static_cast<std::uint64_t>(w.channels) * w.width);
            return w;
        } else {
            pos += size + (size & 1);
            f.seekg(static_cast<std::streamoff>(pos));
        }
    }
    throw WaveFormatError(QStringLiteral("нет данных"));
}

// Reads a WAV file block by block, as mono floats at SR. The constructor reads the header alone;
// sample data is first touched by next.
class Wave : public BlockSource {
public:
    Wave(const fs::path& p, std::size_t block_frames)
        : block_frames_(std::max<std::size_t>(1, block_frames))
    {
        f_.open(p, std::ios::binary);
        // A file that cannot be opened is reported as a system error with its errno, while a bad
        // header becomes an AudioError.
        if (!f_)
            throw std::system_error(errno, std::generic_category(), "open " + util::path_to_utf8(p));
        try {
            info_ = read_wave_header(f_);
        } catch (const WaveFormatError& e) {
            throw AudioError(kUnreadable, e.message());
        }
        remain_ = info_.data_bytes;
        // A rate of 0 gets a stand-by ratio here because next refuses it once there is data; a
        // file with an empty data chunk simply ends.
        resampler_.emplace(info_.rate == 0 ? SR : info_.rate);
    }

    // Reads raw frames, converts them to floats, averages the channels and resamples. The loop
    // goes round again when the resampler holds back everything it was given, since an empty block
    // is not returned.
    std::optional<Block> next() override
    {
        for (;;) {
            const std::uint64_t frame_bytes = static_cast<std::uint64_t>(info_.channels) * info_.width;
            // A header of thousands of channels must not make one read huge.
            const std::uint64_t frames = std::max<std::uint64_t>(1, std::min<std::uint64_t>(block_frames_, kMaxRead / frame_bytes));
            // Whole frames are asked for until the data runs short, so a partial frame can turn up
            // in the last read alone. Stereo at 16 bits has 4 bytes a frame, which caps one read
            // at 16777216 frames.
            const std::uint64_t want = std::min<std::uint64_t>(remain_, frames * frame_bytes);
            if (want == 0)
                return std::nullopt;
            buf_.resize(want);
            f_.read(buf_.data(), static_cast<std::streamsize>(want));
            const auto got = static_cast<std::size_t>(f_.gcount());
            // The file may have become shorter since the header was read; that ends the sequence
            // like a normal end.
            if (got == 0)
                return std::nullopt;
            remain_ -= got;
            // Below 1 kHz there is no speech to hear, and upsampling such a
            // header would turn a small file into billions of samples.
            if (info_.rate < kMinRate)
                throw AudioError(kUnreadable, QStringLiteral("частота дискретизации %1").arg(info_.rate));
            // Other widths are let through because _pcm_to_float refuses them with a message of
            // its own.
            if (got % static_cast<std::size_t>(info_.width) != 0 && info_.width >= 1 && info_.width <= 4)
                throw AudioError(kUnreadable, QStringLiteral("файл обрывается внутри отсчёта"));
            std::vector<float> x = _pcm_to_float(buf_.data(), got, info_.width);
            if (info_.channels > 1) {
                const std::size_t c = static_cast<std::size_t>(info_.channels);
                // The division drops the samples of an incomplete last frame: 7 stereo samples
                // make 3 frames.
                const std::size_t frames = x.size() / c;
                std::vector<float> mono(frames);
                for (std::size_t i = 0; i < frames; ++i) {
                    float sum = 0.0f;
                    for (std::size_t k = 0; k < c; ++k)
                        sum += x[i * c + k];
                    // The mean, not the sum, keeps the result within the range of the inputs: 0.5
                    // and -0.25 give 0.125.
                    mono[i] = sum / static_cast<float>(c);
                }
                x = std::move(mono);
            }
            Block out = resampler_->push(x);
            if (!out.empty())
                return out;
        }
    }

private:
    std::ifstream f_;
    std::size_t block_frames_;
    WaveInfo info_;
    std::uint64_t remain_ = 0;
    std::vector<char> buf_;
    std::optional<_Resampler> resampler_;
};

// --- the worker's wire: a tag byte, a 32-bit little-endian length, the payload ---

constexpr char kBlock = 'B';
constexpr char kBlock16 = 'S'; // samples that are exact multiples of 1/32768, as 16-bit integers
constexpr char kEnd = 'E';
constexpr char kError = 'X';
constexpr char kDuration = 'D';
// Largest payload that head() accepts, so that a wrong length cannot cause a huge allocation.
constexpr std::uint32_t kMaxFrame = 64u << 20;

// Builds one frame with its length in little-endian order: n = 258 is sent as the bytes 2, 1, 0,
// 0. The payload is copied as it lies in memory, which works because both ends run on the same
// machine. With n = 0, data may be null.
QByteArray frame(char tag, const void* data, std::uint32_t n)
{
    QByteArray out;
    out.reserve(5 + static_cast<qsizetype>(n));
    out.append(tag);
    const unsigned char len[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
        static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
    out.append(reinterpret_cast<const char*>(len), 4);
    out.append(static_cast<const char*>(data), static_cast<qsizetype>(n));
    return out;
}

QByteArray error_frame(const QString& code, const QString& message)
{
    util::Json j = {{"code", code.toStdString()}, {"message", message.toStdString()}};
    const std::string s = j.dump();
    return frame(kError, s.data(), static_cast<std::uint32_t>(s.size()));
}

// The worker process with its two pipes. On POSIX the samples are read
// straight from the pipe into the caller's memory; QProcess's own buffering
// cost a third of the decoding time for an hour of audio.
#ifndef _WIN32
class WorkerProcess {
public:
    // Starts the worker with its stdin and stdout on two pipes, writes the request and closes
    // stdin. Stderr is inherited, so messages there do not mix with the frames.
    WorkerProcess(const Decoder& av, const std::string& request)
        : limit_(av.block_limit)
    {
        int in[2], out[2];
        // O_CLOEXEC keeps these descriptors out of other child processes; the dup2 actions below
        // give the worker its own copies as 0 and 1, which stay open.
        if (pipe2(in, O_CLOEXEC) != 0)
            throw AudioError(kUnreadable, QStringLiteral("декодер не запустился"));
        if (pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            throw AudioError(kUnreadable, QStringLiteral("декодер не запустился"));
        }
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        const std::string program = av.program.toStdString();
        std::vector<std::string> args {program};
        for (const QString& a : av.arguments)
            args.push_back(a.toStdString());
        // These pointers refer to the strings in args, so args must be complete by now and stay
        // unchanged until the spawn.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, program.c_str(), &fa, nullptr, argv.data(), environ);
        // The child's ends are closed in this process as well. If the write end of the output pipe
        // stayed open here, a worker's death would not show as the end of the data.
        posix_spawn_file_actions_destroy(&fa);
        ::close(in[0]);
        ::close(out[1]);
        out_ = out[0];
        if (rc != 0) {
            pid_ = -1;
            ::close(in[1]);
            throw AudioError(kUnreadable, QStringLiteral("декодер не запустился"));
        }
        // The request is one short line: it fits the pipe, no wait.
        const ssize_t w = ::write(in[1], request.data(), request.size());
        (void)w;
        ::close(in[1]);
    }
    // Dropping a source halfway ends the decoding: the worker is killed, whatever it is doing. The
    // waitpid collects its status so that no zombie remains, and until then the pid cannot be
    // given to another process.
    ~WorkerProcess()
    {
        if (out_ >= 0)
            ::close(out_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    // Fills the whole buffer or throws. The limit applies to each wait for data, not to the sum,
    // so a slow worker that keeps sending is not cut off.
    void read_exact(char* out, std::size_t n)
    {
        while (n > 0) {
            pollfd p {out_, POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(limit_.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            // poll returns 0 on a timeout: the worker is alive but silent, which gets a different
            // message from a pipe that has ended.
            if (ready == 0)
                throw AudioError(kUnreadable, QStringLiteral("декодер не отвечает"));
            const ssize_t got = ::read(out_, out, n);
            if (got < 0 && errno == EINTR)
                continue;
            // A read of 0 bytes means the worker closed its output before the expected bytes came.
            if (got <= 0)
                throw AudioError(kUnreadable, QStringLiteral("декодер аварийно завершился"));
            out += got;
            n -= static_cast<std::size_t>(got);
        }
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::chrono::milliseconds limit_;
};
#else
class WorkerProcess {
public:
    WorkerProcess(const Decoder& av, const std::string& request)
        : limit_(av.block_limit)
    {
        // Stderr goes to this program's own stderr, so that it cannot end up between the frames on
        // stdout.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(av.program, av.arguments);
        if (!process_.waitForStarted(30000))
            throw AudioError(kUnreadable, QStringLiteral("декодер не запустился"));
        process_.write(request.data(), static_cast<qint64>(request.size()));
        process_.closeWriteChannel();
    }
    ~WorkerProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    void read_exact(char* out, std::size_t n_in)
    {
        auto n = static_cast<qint64>(n_in);
        while (n > 0) {
            if (process_.bytesAvailable() == 0 && !process_.waitForReadyRead(static_cast<int>(limit_.count()))) {
                // The wait can fail although bytes have arrived, for instance when the worker
                // writes its last frame and exits; those are read before the failure is judged.
                if (process_.bytesAvailable() > 0)
                    continue;
                if (process_.state() == QProcess::NotRunning)
                    throw AudioError(kUnreadable, QStringLiteral("декодер аварийно завершился"));
                throw AudioError(kUnreadable, QStringLiteral("декодер не отвечает"));
            }
            const qint64 got = process_.read(out, n);
            if (got < 0)
                throw AudioError(kUnreadable, QStringLiteral("декодер аварийно завершился"));
            out += got;
            n -= got;
        }
    }

private:
    QProcess process_;
    std::chrono::milliseconds limit_;
};
#endif

// The program's side of one worker run: frames of the wire.
class Worker {
public:
    // The newline ends the request for run_audio_worker, which reads one line; the compact JSON
    // dump escapes line breaks inside strings.
    Worker(const Decoder& av, const util::Json& request)
        : process_(av, request.dump() + "\n")
    {
    }

    // The next frame's tag and length; its payload follows with payload().
    // A worker that dies or stays silent past the limit makes the recording
    // unreadable.
    std::pair<char, std::uint32_t> head()
    {
        char h[5];
        process_.read_exact(h, 5);
        const std::uint32_t n = le32(reinterpret_cast<const unsigned char*>(h + 1));
        if (n > kMaxFrame)
            throw AudioError(kUnreadable, QStringLiteral("неверный ответ декодера"));
        return {h[0], n};
    }
    void payload(void* out, std::uint32_t n) { process_.read_exact(static_cast<char*>(out), n); }
    // Reads a whole frame at once, for short answers such as a duration; sample blocks go through
    // head and payload to save a copy.
    std::pair<char, QByteArray> take()
    {
        const auto [tag, n] = head();
        QByteArray data(static_cast<qsizetype>(n), Qt::Uninitialized);
        payload(data.data(), n);
        return {tag, std::move(data)};
    }

private:
    WorkerProcess process_;
};

// Rebuilds the worker's error as an AudioError with the code it sent, so a code such as no_audio
// crosses the process border unchanged.
[[noreturn]] void raise_error_frame(const QByteArray& payload)
{
    auto j = util::parse_or_none(payload.toStdString());
    if (!j || !j->is_object())
        throw AudioError(kUnreadable, QStringLiteral("неверный ответ декодера"));
    throw AudioError(util::get_string(*j, "code", kUnreadable), util::get_string(*j, "message"));
}

// Blocks decoded by a worker process that lives as long as this source.
class WorkerBlocks : public BlockSource {
public:
    WorkerBlocks(const Decoder& av, const fs::path& p)
        : worker_(av, util::Json {{"op", "pcm"}, {"plugin", util::path_to_utf8(av.plugin)}, {"path", util::path_to_utf8(p)}})
    {
    }
    std::optional<Block> next() override
    {
        for (;;) {
            if (ended_)
                return std::nullopt;
            const auto [tag, n] = worker_.head();
            // The payload is read straight into the block. A length that is not a multiple of the
            // sample size falls through to the refusal at the bottom.
            if (tag == kBlock && n % sizeof(float) == 0) {
                if (n == 0)
                    continue;
                Block b(n / sizeof(float));
                worker_.payload(b.data(), n);
                return b;
            }
            if (tag == kBlock16 && n % 2 == 0) {
                if (n == 0)
                    continue;
                std::vector<std::int16_t> raw(n / 2);
                worker_.payload(raw.data(), n);
                Block b(raw.size());
                // Reverses the worker's scaling without loss: 16384 becomes 0.5 and -32768 becomes
                // -1.
                for (std::size_t i = 0; i < raw.size(); ++i)
                    b[i] = static_cast<float>(raw[i]) / 32768.0f;
                return b;
            }
            // Set before anything below can throw, so that after an error the next call returns
            // nothing and does not wait on the pipe again.
            ended_ = true;
            QByteArray data(static_cast<qsizetype>(n), Qt::Uninitialized);
            worker_.payload(data.data(), n);
            if (tag == kEnd)
                return std::nullopt;
            if (tag == kError)
                raise_error_frame(data);
            throw AudioError(kUnreadable, QStringLiteral("неверный ответ декодера"));
        }
    }

private:
    Worker worker_;
    bool ended_ = false;
};

// --- the plugin in this process ---

class PluginBlocks : public BlockSource {
public:
    // Opens the recording through the plugin. A file without an audio track gets its own code; for
    // other failures the error's type is the message, read no further than the end of its array.
    PluginBlocks(const fs::path& plugin, const fs::path& p)
        : plugin_(SpeechPlugin::open(plugin))
    {
        vsp_error err {};
        const int rc = plugin_->api().audio_open(util::path_to_utf8(p).c_str(), &audio_, &err);
        if (rc == VSP_NO_AUDIO)
            throw AudioError(QStringLiteral("no_audio"));
        if (rc != VSP_OK)
            throw AudioError(kUnreadable, QString::fromUtf8(err.type, static_cast<qsizetype>(qstrnlen(err.type, sizeof err.type))));
    }
    // The body runs before the members are destroyed, so plugin_ still holds the plugin while the
    // handle is closed.
    ~PluginBlocks() override
    {
        if (audio_)
            plugin_->api().audio_close(audio_);
    }
    std::optional<Block> next() override
    {
        buf_.resize(kRead);
        std::size_t got = 0;
        vsp_error err {};
        const int rc = plugin_->api().audio_read(audio_, buf_.data(), buf_.size(), &got, &err);
        if (rc == VSP_DAMAGED)
            throw AudioError(kUnreadable, kDamaged);
        if (rc != VSP_OK)
            throw AudioError(kUnreadable, error_text(err));
        // Success with no samples is how the plugin marks the end.
        if (got == 0)
            return std::nullopt;
        return Block(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(std::min(got, buf_.size())));
    }

private:
    static constexpr std::size_t kRead = 65536;
    std::shared_ptr<SpeechPlugin> plugin_;
    vsp_audio* audio_ = nullptr;
    std::vector<float> buf_;
};

} // namespace

// Applies to decoders made later by _av; a Decoder already made holds copies of the old values. An
// empty program brings back the running executable.
void set_audio_worker(const QString& program, const QStringList& arguments, std::chrono::milliseconds block_limit)
{
    std::lock_guard lock(g_worker_mutex);
    g_worker_program = program;
    g_worker_args = arguments;
    g_worker_limit = block_limit;
}

// Empty when no plugin is active or no program can be named, and iter_pcm then falls back to the
// WAV reader.
std::optional<Decoder> _av()
{
    const auto plugin = active_plugin();
    if (!plugin)
        return std::nullopt;
    Decoder d;
    d.plugin = *plugin;
    std::lock_guard lock(g_worker_mutex);
    if (!g_worker_program.isEmpty()) {
        d.program = g_worker_program;
        d.arguments = g_worker_args;
    } else {
        // By default the program starts itself again with the worker switch, which is_audio_worker
        // looks for. The path needs a QCoreApplication; without one it stays empty.
        d.program = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
        d.arguments = {QLatin1String(AUDIO_WORKER_SWITCH)};
    }
    d.block_limit = g_worker_limit;
    if (d.program.isEmpty())
        return std::nullopt;
    return d;
}

// Nothing is checked until the first next(), so a missing file or decoder is reported there. The
// path and start are captured by value because they are used after this call has returned. With a
// decoder available, WAV files go through it too.
Blocks iter_pcm(const fs::path& path, double start_s)
{
    return std::make_unique<Lazy>([path, start_s]() -> Blocks {
        std::error_code ec;
        if (!fs::is_regular_file(path, ec))
            throw AudioError(QStringLiteral("file_missing"), util::path_to_qstring(path));
        if (auto av = _av())
            return _skip(_iter_av(*av, path), start_s);
        const QString ext = util::path_to_qstring(path.extension());
        if (ext.toLower() == QLatin1String(".wav"))
            return _skip(_iter_wave(path), start_s);
        throw AudioError(QStringLiteral("decoder_missing"), ext);
    });
}

Blocks _skip(Blocks blocks, double start_s)
{
    // A start of 1.5 s skips 1.5 * SR samples; a negative start skips none.
    const auto n = static_cast<long long>(util::round_half_even(std::max(0.0, start_s) * SR));
    return std::make_unique<Skip>(std::move(blocks), n);
}

Blocks _iter_av(const Decoder& av, const fs::path& p)
{
    return std::make_unique<Lazy>([av, p]() -> Blocks { return std::make_unique<WorkerBlocks>(av, p); });
}

Blocks _iter_wave(const fs::path& p, std::size_t block_frames)
{
    return std::make_unique<Lazy>([p, block_frames]() -> Blocks { return std::make_unique<Wave>(p, block_frames); });
}

Blocks plugin_blocks(const fs::path& plugin, const fs::path& p)
{
    return std::make_unique<Lazy>([plugin, p]() -> Blocks { return std::make_unique<PluginBlocks>(plugin, p); });
}

// Scales integer samples to floats from -1 up to about 1. Bytes left over after the last whole
// sample are ignored through the division.
std::vector<float> _pcm_to_float(const char* raw, std::size_t n, int width)
{
    if (width < 1 || width > 4)
        throw AudioError(kUnreadable, QStringLiteral("разрядность %1 бит").arg(width * 8));
    const auto* b = reinterpret_cast<const unsigned char*>(raw);
    const std::size_t count = n / static_cast<std::size_t>(width);
    std::vector<float> out(count);
    switch (width) {
    case 1:
        // WAV stores 8-bit samples unsigned around 128: 0 becomes -1, 128 becomes 0 and 255
        // becomes 0.9921875.
        for (std::size_t i = 0; i < count; ++i)
            out[i] = (static_cast<float>(b[i]) - 128.0f) / 128.0f;
        break;
    case 2:
        for (std::size_t i = 0; i < count; ++i)
            out[i] = static_cast<float>(static_cast<std::int16_t>(le16(b + 2 * i))) / 32768.0f;
        break;
    case 3:
        for (std::size_t i = 0; i < count; ++i) {
            std::int32_t v = b[3 * i] | (b[3 * i + 1] << 8) | (b[3 * i + 2] << 16);
            // Restores the sign of a 24-bit value: bytes FF FF FF give 16777215, which becomes -1.
            if (v >= 8388608)
                v -= 16777216;
            out[i] = static_cast<float>(v) / 8388608.0f;
        }
        break;
    default:
        for (std::size_t i = 0; i < count; ++i)
            out[i] = static_cast<float>(static_cast<std::int32_t>(le32(b + 4 * i))) / 2147483648.0f;
        break;
    }
    return out;
}

// ratio is the number of input samples per output sample: a file at twice SR has 2.0.
_Resampler::_Resampler(int rate)
    : ratio(static_cast<double>(rate) / SR)
{
}

// Interpolates linearly, with pos and tail carrying the place between calls so that block borders
// leave no trace. With ratio 1.5, pos 0 and input 0, 3, 6, 9 the output is 0, 4.5, 9; pos goes to
// 4.5, four samples are dropped and 0.5 remains. Input 12, 15, 18, 21 then gives 13.5 and 18.
std::vector<float> _Resampler::push(const std::vector<float>& x)
{
    if (ratio == 1.0)
        return x;
    std::vector<float> buf;
    buf.reserve(tail.size() + x.size());
    buf.insert(buf.end(), tail.begin(), tail.end());
    buf.insert(buf.end(), x.begin(), x.end());
    // One sample has no neighbour to interpolate with, so it waits for the next call.
    if (buf.size() < 2) {
        tail = std::move(buf);
        return {};
    }
    const double last = static_cast<double>(buf.size() - 1);
    const std::size_t n = last >= pos ? static_cast<std::size_t>(std::floor((last - pos) / ratio)) + 1 : 0;
    std::vector<float> out(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double q = pos + ratio * static_cast<double>(k);
        // The last sample has no right neighbour; reading buf[i + 1] here would go past the end.
        if (q >= last) {
            out[k] = buf.back();
            continue;
        }
        const auto i = static_cast<std::size_t>(std::floor(q));
        const double f = q - static_cast<double>(i);
        out[k] = static_cast<float>(static_cast<double>(buf[i]) + (static_cast<double>(buf[i + 1]) - buf[i]) * f);
    }
    pos += ratio * static_cast<double>(n);
    // pos may lie beyond the buffer when the ratio is large. With ratio 6 and 4 samples it reaches
    // 6; 4 are dropped and the remaining 2 are skipped in the next block.
    const std::size_t d = std::min(static_cast<std::size_t>(std::floor(pos)), buf.size());
    tail.assign(buf.begin() + static_cast<std::ptrdiff_t>(d), buf.end());
    pos -= static_cast<double>(d);
    return out;
}

// With a decoder available its answer is final: any failure there gives an empty result, with no
// second try by the WAV reader.
std::optional<double> probe_duration(const fs::path& path)
{
    if (auto av = _av()) {
        try {
            Worker w(*av, util::Json {{"op", "duration"}, {"plugin", util::path_to_utf8(av->plugin)},
                {"path", util::path_to_utf8(path)}});
            auto [tag, payload] = w.take();
            // An empty payload is the worker's way of saying that it found no duration.
            if (tag == kDuration && payload.size() == 8) {
                double s = 0.0;
                std::memcpy(&s, payload.constData(), 8);
                return s;
            }
        } catch (const std::exception&) {
        }
        return std::nullopt;
    }
    if (util::path_to_qstring(path.extension()).toLower() != QLatin1String(".wav"))
        return std::nullopt;
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return std::nullopt;
    WaveInfo w;
    try {
        w = read_wave_header(f);
    } catch (const WaveFormatError&) {
        return std::nullopt;
    }
    // Not a duration that can be guessed: the caller learns the file is bad.
    if (w.rate == 0)
        throw AudioError(kUnreadable, QStringLiteral("частота дискретизации 0"));
    // The floating-point division keeps fractions: 4000 frames at 8000 Hz are 0.5 s.
    return static_cast<double>(w.frames) / w.rate;
}

// --- the worker ---

bool is_audio_worker(const std::vector<std::string>& args)
{
    return std::find(args.begin(), args.end(), AUDIO_WORKER_SWITCH) != args.end();
}

// Serves one request, read as a JSON line from in, and answers with frames on out. Returns 0 after
// a full answer, 1 after an error frame and 2 for a request it cannot read, which gets no frame.
int run_audio_worker(std::FILE* in, std::FILE* out)
{
#ifdef _WIN32
    // In text mode Windows would alter bytes of the samples that look like line breaks.
    _setmode(_fileno(in), _O_BINARY);
    _setmode(_fileno(out), _O_BINARY);
#endif
#ifdef F_SETPIPE_SZ
    // Fewer wake-ups of the program for an hour of samples.
    fcntl(fileno(out), F_SETPIPE_SZ, 1 << 20);
#endif
    const auto send = [out](const QByteArray& f) {
        std::fwrite(f.constData(), 1, static_cast<std::size_t>(f.size()), out);
        // Flushed after each frame, so that the program does not wait for bytes held in this
        // buffer.
        std::fflush(out);
    };
    std::string line;
    for (int c; (c = std::fgetc(in)) != EOF && c != '\n';) {
        if (line.size() > 65536)
            return 2;
        line.push_back(static_cast<char>(c));
    }
    auto req = util::parse_or_none(line);
    if (!req || !req->is_object())
        return 2;
    const fs::path plugin = util::path_from_utf8(util::get_string(*req, "plugin").toStdString());
    const fs::path file = util::path_from_utf8(util::get_string(*req, "path").toStdString());
    const QString op = util::get_string(*req, "op");
    try {
        if (op == QLatin1String("duration")) {
            auto p = SpeechPlugin::open(plugin);
            double s = 0.0;
            vsp_error err {};
            if (p->api().audio_duration(util::path_to_utf8(file).c_str(), &s, &err) == VSP_OK && s > 0.0)
                send(frame(kDuration, &s, 8));
            else
                send(frame(kDuration, nullptr, 0));
            return 0;
        }
        Blocks blocks = plugin_blocks(plugin, file);
        // Decoding and sending overlap: a writer thread takes the blocks
        // from a short queue, encodes and writes them.
        std::mutex m;
        // Serves both directions, the writer waiting for a block and the decoder for room, hence
        // notify_all throughout.
        std::condition_variable cv;
        std::deque<Block> queue;
        bool finished = false;
        // The thread refers to locals of this function, so it has to be joined on every way out;
        // destroying a thread that is still joinable would end the process.
        std::thread writer([&] {
            std::vector<std::int16_t> s16;
            for (;;) {
                Block b;
                {
                    std::unique_lock lock(m);
                    // finished ends the thread once the queue is empty, so blocks already queued
                    // are still sent.
                    cv.wait(lock, [&] { return finished || !queue.empty(); });
                    if (queue.empty())
                        return;
                    b = std::move(queue.front());
                    queue.pop_front();
                }
                cv.notify_all();
                // A decoder's 16-bit output travels in half the bytes,
                // exactly; anything else as the floats themselves.
                s16.resize(b.size());
                // One sample that does not fit sends the whole block as floats. 0.5 scales to
                // 16384 and fits; 0.3 gives about 9830.4 and 1.0 gives 32768, and neither does.
                bool exact = true;
                for (std::size_t i = 0; i < b.size(); ++i) {
                    const float v = b[i] * 32768.0f;
                    const bool in_range = v >= -32768.0f && v <= 32767.0f;
                    // A value out of range, NaN included, is replaced by 0 before the cast, which
                    // would be undefined for it.
                    const auto k = static_cast<std::int16_t>(in_range ? v : 0.0f);
                    exact &= in_range && static_cast<float>(k) == v;
                    s16[i] = k;
                }
                send(exact ? frame(kBlock16, s16.data(), static_cast<std::uint32_t>(s16.size() * 2))
                           : frame(kBlock, b.data(), static_cast<std::uint32_t>(b.size() * sizeof(float))));
            }
        });
        const auto stop_writer = [&] {
            {
                // Set under the lock so that the writer cannot miss the change between testing its
                // condition and going to sleep.
                std::lock_guard lock(m);
                finished = true;
            }
            cv.notify_all();
            writer.join();
        };
        try {
            // A codec frame is a few thousand samples: gathered into blocks
            // of at least 64 Ki samples, the pipe carries far fewer frames.
            Block gathered;
            const auto push = [&](Block&& b) {
                std::unique_lock lock(m);
                // At most 8 blocks wait, which bounds the memory when decoding is faster than the
                // pipe.
                cv.wait(lock, [&] { return queue.size() < 8; });
                queue.push_back(std::move(b));
                cv.notify_all();
            };
            while (auto part = blocks->next()) {
                gathered.insert(gathered.end(), part->begin(), part->end());
                if (gathered.size() >= 65536)
                    push(std::exchange(gathered, {}));
            }
            if (!gathered.empty())
                push(std::move(gathered));
        } catch (...) {
            // The writer is joined before the error goes on to the handlers below, so their error
            // frame follows the queued blocks and two threads do not write to out at once.
            stop_writer();
            throw;
        }
        // The end frame has to come after the last block, so the writer must have finished first.
        stop_writer();
        send(frame(kEnd, nullptr, 0));
        return 0;
    } catch (const AudioError& e) {
        // An AudioError keeps its code for the program; the handlers after it report any other
        // error as unreadable.
        send(error_frame(e.code(), e.message()));
    } catch (const Error& e) {
        send(error_frame(kUnreadable, e.message()));
    } catch (const std::exception& e) {
        send(error_frame(kUnreadable, QString::fromUtf8(exception_type_name(e))));
    }
    return 1;
}

} // namespace verdolina::transcribe
