#pragma once
// The messages one named logger writes while the capture lives; with a
// `level`, also those down to that level. The logger's level and sinks are
// restored afterwards.
#include "logs/log.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <string>
#include <string_view>
#include <vector>

namespace verdolina::testing {

class LogCapture {
public:
    explicit LogCapture(std::string_view name, std::optional<spdlog::level::level_enum> level = std::nullopt)
        : logger_(logs::get_logger(name))
        , level_(logger_->level())
    {
        logger_->sinks().push_back(sink_);
        if (level)
            logger_->set_level(std::min(*level, level_));
    }
    ~LogCapture()
    {
        logger_->set_level(level_);
        auto& sinks = logger_->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const auto& m : sink_->last_raw())
            out.emplace_back(m.payload.begin(), m.payload.end());
        return out;
    }

private:
    logs::Logger logger_;
    spdlog::level::level_enum level_;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_ = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(32);
};

} // namespace verdolina::testing
