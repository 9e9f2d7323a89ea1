#pragma once
// The one work timer of the program: the stored start of the current piece
// of work (settings key "crm_timer"), so it survives restarts. Stopping it
// records one time entry.
//
//   crm::start_timer(db, { .case_id = id });
//   auto t = crm::timer_state(db);          // t->elapsed_seconds() for the clock
//   auto entry = crm::stop_timer(db, QStringLiteral("Подготовка иска"));
#include "crm/crm.h"

namespace verdolina::crm {

using Moment = std::chrono::system_clock::time_point;

inline const QString TIMER_KEY = QStringLiteral("crm_timer");
inline const QString TIMER_DESCRIPTION = QStringLiteral("Работа над делом (таймер)");

struct Timer {
    std::optional<std::int64_t> case_id;
    std::optional<std::int64_t> party_id;
    Moment started;

    // Whole seconds from the start to `now` (the current time when none),
    // never below 0.
    std::int64_t elapsed_seconds(std::optional<Moment> now = std::nullopt) const;
    bool operator==(const Timer&) const = default;
};

// The stored form of a start: 2025-01-31T08:15:42.123456+00:00, the
// microseconds only when not zero.
QString timer_started_text(Moment started);
// That form, "Z" in place of the offset, or any other offset; none when it
// does not read.
std::optional<Moment> read_timer_started(const QString& text);

// The running timer, or none (also for a stored value that does not read).
std::optional<Timer> timer_state(Database& db);

struct TimerStart {
    std::optional<std::int64_t> case_id = std::nullopt;
    std::optional<std::int64_t> party_id = std::nullopt;
    std::optional<Moment> now = std::nullopt;
};
// CrmError when a timer runs already or neither case nor client is given.
Timer start_timer(Database& db, const TimerStart& start);

// Records the time since the start (under 30 s nothing; whole minutes
// rounded up, at most 1440) on the local day of `now`, and clears the timer
// in the same transaction. Returns the entry's id, or none. A timer whose
// case or client is gone raises CrmError and stays, for cancel_timer.
std::optional<std::int64_t> stop_timer(
    Database& db, const QString& description = {}, std::optional<Moment> now = std::nullopt);
void cancel_timer(Database& db);

struct TimerOwner {
    std::optional<std::int64_t> case_id = std::nullopt;
    std::optional<std::int64_t> party_id = std::nullopt;
};
// Clears the timer when it runs for this case or this party: the deletions
// of the case register call it inside their transaction.
void clear_timer_for(Database& db, const TimerOwner& owner);

} // namespace verdolina::crm
