#pragma once
// The lines of info level and above that one logger writes while the
// capture lives, message text only.
#include "logs/log.h"

#include <algorithm>
#include <memory>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <string>
#include <vector>

namespace verdolina::testing {

class LogCapture {
public:
    explicit LogCapture(std::string name)
        : logger_(std::move(name))
        , sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64))
    {
        sink_->set_pattern("%v");
        auto logger = logs::get_logger(logger_);
        saved_level_ = logger->level();
        logger->set_level(spdlog::level::info);
        logger->sinks().push_back(sink_);
    }
    ~LogCapture()
    {
        auto logger = logs::get_logger(logger_);
        logger->set_level(saved_level_);
        auto& sinks = logger->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const
    {
        std::vector<std::string> out = sink_->last_formatted();
        for (auto& l : out)
            while (!l.empty() && (l.back() == '\n' || l.back() == '\r'))
                l.pop_back();
        return out;
    }

private:
    std::string logger_;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
    spdlog::level::level_enum saved_level_;
};

} // namespace verdolina::testing
