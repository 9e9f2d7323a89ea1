#pragma once
// The deadline settings of reminders and work in the background (settings
// key "deadlines"), read over their defaults and repaired, and the look of
// day-count spin boxes.
#include "storage/database.h"
#include "util/json.h"

class QSpinBox;

namespace verdolina::ui {

class AppContext;

namespace deadlines_ui {

// remind_enabled true, remind_days [7, 3, 1, 0], claim_days 30,
// close_to_tray false, autostart false, in this order.
const util::Json& DEFAULT_SETTINGS();

// The stored record laid over the defaults: remind_days made whole numbers
// in 0..60, without repetition, descending (the default list when a value
// cannot be converted); claim_days at least 1 (30 when unreadable); other
// stored keys kept. Nothing is written back.
util::Json settings(storage::Database& db);
util::Json settings(AppContext& ctx);
// Stores the repaired record with `values` laid over it.
void save_settings(storage::Database& db, const util::Json& values);
void save_settings(AppContext& ctx, const util::Json& values);

// Up and down arrows of the theme, width 110..140 (room for "365 дн.").
void style_spin(QSpinBox* spin);

} // namespace deadlines_ui
} // namespace verdolina::ui
