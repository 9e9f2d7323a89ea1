/*
 * Guards the pointer to the current record with one mutex; replaced records live on while a
 * snapshot holds them.
 */
#include "core/shared_settings.h"

namespace verdolina::core {

SharedSettings::SharedSettings(config::Settings initial)
    : current_(std::make_shared<const config::Settings>(std::move(initial)))
{
}

std::shared_ptr<const config::Settings> SharedSettings::snapshot() const
{
    std::lock_guard lock(mutex_);
    return current_;
}

void SharedSettings::update(const std::function<void(config::Settings&)>& change)
{
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<config::Settings>(*current_);
    // Runs under the lock, so it must not call snapshot() or update(). If it throws, current_
    // stays unchanged.
    change(*next);
    current_ = std::move(next);
}

} // namespace verdolina::core
