/*
 * Hands out named loggers and writes their messages, masked by scrub, to one size-limited file in
 * the logs directory. The loggers made here share one distributing sink, so setup_logging can add
 * or swap the file sink behind it, and loggers obtained earlier write there without being fetched
 * again. Until setup_logging has run, that sink has no target and records go nowhere. The
 * registry's mutex guards the logger table and the level; the file sink has a lock of its own.
 */
#include "logs/log.h"

#include "platform/private_files.h"

#include <spdlog/details/log_msg.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/dist_sink.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>

#include "util/regex.h"

namespace verdolina::logs {

namespace {

#ifdef _WIN32
// The file is opened in binary mode, where the stream does not translate line ends, so the
// platform's own is written out and counted in size_.
constexpr std::string_view kLineEnd = "\r\n";
#else
constexpr std::string_view kLineEnd = "\n";
#endif

const char* level_name(spdlog::level::level_enum l)
{
    switch (l) {
    case spdlog::level::trace:
    case spdlog::level::debug:
        return "DEBUG";
    case spdlog::level::info:
        return "INFO";
    case spdlog::level::warn:
        return "WARNING";
    case spdlog::level::err:
        return "ERROR";
    default:
        return "CRITICAL";
    }
}

std::string timestamp(spdlog::log_clock::time_point tp)
{
    // Milliseconds are what remains after cutting the time to whole seconds: 42 ms past 09:05:07
    // local time prints as 09:05:07,042.
    const auto secs = std::chrono::time_point_cast<std::chrono::seconds>(tp);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(tp - secs).count();
    std::time_t t = spdlog::log_clock::to_time_t(tp);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    char buf[96];  // room for any int the compiler can imagine in each field
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d,%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}

// app.log with size rotation into app.log.1 (newest) .. app.log.3 (oldest):
// a line that would bring the file to the limit or past it goes first into a
// new file. Write and rotation share the sink's lock.
class MaskedRotatingFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit MaskedRotatingFileSink(std::filesystem::path file) : file_(std::move(file)) { open(); }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        std::string line = timestamp(msg.time);
        line += ' ';
        line += level_name(msg.level);
        line += ' ';
        line.append(msg.logger_name.data(), msg.logger_name.size());
        line += ' ';
        // Only the message is scrubbed; the logger name goes in as given and must not carry
        // personal data.
        line += scrub(std::string_view(msg.payload.data(), msg.payload.size()));
        line += kLineEnd;
        try {
            if (!out_.is_open())
                open();
            // size_ is the file's length in bytes. If kMaxBytes were 1000 and size_ 950, a 50-byte
            // line would rotate first, while a 49-byte line would still be appended.
            if (size_ + line.size() >= kMaxBytes)
                rotate();
            out_.write(line.data(), static_cast<std::streamsize>(line.size()));
            out_.flush();
            if (!out_)
                throw std::runtime_error("write failed");
            size_ += line.size();
        } catch (const std::exception& e) {
            // The caller that logged never sees this; the record is lost and
            // the next one is tried afresh.
            std::fprintf(stderr, "verdolina log: %s\n", e.what());
            // Closing sends the next record through open(), which also measures the file again.
            out_.close();
        }
    }

    void flush_() override { out_.flush(); }

private:
    void open()
    {
        // The log is the user's alone; the stream itself would make it 0644.
        platform::create_private_file(file_);
        out_.open(file_, std::ios::binary | std::ios::app);
        if (!out_)
            throw std::filesystem::filesystem_error("cannot open log file", file_,
                                                    std::make_error_code(std::errc::io_error));
        std::error_code ec;
        // An existing log is continued, so counting starts from its present length.
        size_ = std::filesystem::file_size(file_, ec);
        if (ec)
            size_ = 0;
    }

    void rotate()
    {
        out_.close();
        // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict)
        // on "." + std::to_string(i).
        auto backup = [&](int i) {
            std::filesystem::path p = file_;
            p += ".";
            p += std::to_string(i);
            return p;
        };
        std::error_code ec;
        // Highest number first: with kBackups at 3, .2 replaces .3, .1 becomes .2, and app.log
        // then becomes .1. In the other order .1 would overwrite .2 before it had moved. Gaps in
        // the numbering are skipped.
        for (int i = kBackups - 1; i >= 1; --i)
            if (std::filesystem::exists(backup(i), ec))
                std::filesystem::rename(backup(i), backup(i + 1));
        std::filesystem::rename(file_, backup(1));
        open();
    }

    std::filesystem::path file_;
    std::ofstream out_;
    std::size_t size_ = 0;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, Logger, std::less<>> loggers;
    std::shared_ptr<spdlog::sinks::dist_sink_mt> root_sinks = std::make_shared<spdlog::sinks::dist_sink_mt>();
    std::shared_ptr<MaskedRotatingFileSink> installed;  // the mark of the one file handler
    spdlog::level::level_enum level = spdlog::level::warn;
};

Registry& registry()
{
    static Registry* r = new Registry;  // lives to the end of the process, past static destructors
    return *r;
}

}  // namespace

Logger get_logger(std::string_view name)
{
    std::string full = kLoggerName;
    if (!name.empty()) {
        full += '.';
        full.append(name);
    }
    auto& r = registry();
    // Held over both lookup and insertion, so two threads asking for one name get the same logger.
    std::lock_guard lock(r.mutex);
    if (auto it = r.loggers.find(full); it != r.loggers.end())
        return it->second;
    auto logger = std::make_shared<spdlog::logger>(full, r.root_sinks);
    logger->set_level(r.level);
    logger->flush_on(spdlog::level::trace);
    r.loggers.emplace(full, logger);
    return logger;
}

Logger setup_logging(const std::filesystem::path& logs_dir, spdlog::level::level_enum level)
{
    platform::create_private_directories(logs_dir);
    // Built before the old sink is touched: if the file cannot be opened, the exception leaves the
    // earlier logging in place.
    auto sink = std::make_shared<MaskedRotatingFileSink>(logs_dir / "app.log");
    auto& r = registry();
    {
        std::lock_guard lock(r.mutex);
        if (r.installed)
            r.root_sinks->remove_sink(r.installed);
        r.installed = sink;
        r.root_sinks->add_sink(sink);
        r.level = level;
        for (auto& [_, logger] : r.loggers)
            logger->set_level(level);
    }
    // Called after the block has released the mutex: get_logger locks it again, and std::mutex is
    // not recursive.
    return get_logger();
}

QString scrub(const QString& text)
{
    static const util::Regex email(QStringLiteral(R"([\w.+-]+@[\w-]+\.[\w.-]+)"));
    static const util::Regex digits(QStringLiteral(R"(\d[\d\s\-()]{4,}\d)"));
    static const util::Regex cyr_name(QStringLiteral(R"(\b[А-ЯЁ][а-яё]+\b)"));
    // Addresses go before digits: a login ending in six digits would otherwise end in the number
    // placeholder, whose closing bracket the address pattern cannot match, and the address would
    // stay partly readable.
    QString out = email.sub(text, QStringLiteral("<email>"));
    // A match runs from digit to digit over at least six characters, so 12345 stays and 123456 is
    // replaced; spaces, hyphens and brackets inside count, which takes in a phone number as one
    // run.
    out = digits.sub(out, QStringLiteral("<num>"));
    return cyr_name.sub(out, QStringLiteral("<w>"));
}

std::string scrub(std::string_view utf8)
{
    return scrub(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))).toStdString();
}

}  // namespace verdolina::logs
