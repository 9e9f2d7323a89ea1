#pragma once
// The deadline settings of reminders and work in the background (settings
// key "deadlines"), read over their defaults and repaired; the shared
// production calendar; the deadline list of the screens; the status colours,
// the days-left wording and the look of day-count spin boxes.
#include "deadlines/calendar.h"
#include "deadlines/rules.h"
#include "storage/database.h"
#include "util/json.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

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

// Status -> text colour and background colour, "#rrggbb".
const std::map<QString, QString>& STATUS_COLORS();
const std::map<QString, QString>& STATUS_BG();

// The user's production-calendar update: calendar_ru.json in the data root.
std::filesystem::path user_calendar_path(AppContext& ctx);
// The built-in calendar with the user's update, loaded again only when the
// update's modification time (in nanoseconds) or size changes. The object
// is shared and only read.
std::shared_ptr<const deadlines::ProdCalendar> calendar(AppContext& ctx);
std::shared_ptr<const deadlines::ProdCalendar> calendar(const std::filesystem::path& user_file);
// One line on the calendar's years.
QString calendar_status(const deadlines::ProdCalendar& cal);
// The deadlines of the case, or of all listed and not archived cases.
std::vector<deadlines::Deadline> collect(AppContext& ctx, std::optional<std::int64_t> case_id = std::nullopt);
// The largest reminder step above 0, else 7.
int soon_days(AppContext& ctx);
int soon_days(const util::Json& settings);
// "—" for a done deadline, "сегодня", "3 дня", "просрочен 2 дня"; for a
// right from its day on, "можно с 05.03.2025".
QString left_text(const deadlines::Deadline& d, const QDate& today);

// Up and down arrows of the theme, width 110..140 (room for "365 дн.").
void style_spin(QSpinBox* spin);

} // namespace deadlines_ui
} // namespace verdolina::ui
