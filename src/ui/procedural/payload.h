#pragma once
// Reading a generation task's payload: its texts, the stored preview events
// as the request's event contexts, and the token counts of the reply. The
// generation runners share these.
#include "tasks/context.h"
#include "ui/procedural/preview_items.h"
#include "util/json.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace verdolina::procedural {

// The text under `key`; empty when absent or not a text.
inline QString payload_text(const util::Json& obj, const char* key)
{
    const auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The text under `key`; none when absent or not a text.
inline std::optional<QString> payload_opt_text(const util::Json& obj, const char* key)
{
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// The payload's "events" as the case context's events, in order.
inline std::vector<tasks::EventCtx> event_contexts(const util::Json& payload)
{
    const auto it = payload.find("events");
    std::vector<tasks::EventCtx> events;
    for (const PreviewEventPtr& ev : _events_from_payload(it != payload.end() ? *it : util::Json::array())) {
        tasks::EventCtx ctx { ev->date.value_or(QString()), ev->comment.value_or(QString()), ev->comment_priority, {} };
        for (const PreviewDocPtr& d : ev->documents)
            ctx.documents.push_back({ d->name.value_or(QString()), d->text, d->pages });
        events.push_back(std::move(ctx));
    }
    return events;
}

// A whole-number count of the reply's usage; none when absent.
inline std::optional<std::int64_t> usage_count(const util::Json& usage, const char* key)
{
    const auto it = usage.find(key);
    if (it == usage.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<std::int64_t>();
}

} // namespace verdolina::procedural
