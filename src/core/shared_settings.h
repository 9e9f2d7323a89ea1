#pragma once
// The user settings record shared by the GUI thread and the I/O threads. A
// reader takes an immutable snapshot; a change copies the record, applies
// the change and swaps the new record in whole, so a step on an I/O thread
// never sees a half-changed record and every holder sees a change at once.
#include "config/settings.h"

#include <functional>
#include <memory>
#include <mutex>

namespace verdolina::core {

class SharedSettings {
public:
    explicit SharedSettings(config::Settings initial = {});

    // The record as it is now; it never changes under the holder.
    std::shared_ptr<const config::Settings> snapshot() const;
    config::Settings get() const { return *snapshot(); }
    // Applies `change` to a copy and puts the copy in place; changes are
    // serialised, so none is lost.
    void update(const std::function<void(config::Settings&)>& change);

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const config::Settings> current_;
};

} // namespace verdolina::core
