/*
 * Keeps one running work timer as a JSON object in a single setting and turns it into a time entry
 * when it stops. Starting writes the object with its start as UTC text; starting, stopping and
 * clearing for an owner first read it back through timer_state, which reports no timer for a value
 * it cannot read. Ending a timer means writing null under the same key. Nothing is held in memory
 * between calls, so that setting is the only state these functions share.
 */
#include "crm/timer.h"

#include "crm/time.h"
#include "util/iso_date.h"

#include <QDateTime>
#include <algorithm>

namespace verdolina::crm {

using namespace std::chrono;

std::int64_t Timer::elapsed_seconds(std::optional<Moment> now) const
{
    // The cast drops the fraction of a second. The difference is negative when the clock was set
    // back after the start, and the clamp below turns that into 0.
    const auto s = duration_cast<seconds>(now.value_or(system_clock::now()) - started).count();
    return std::max<std::int64_t>(s, 0);
}

QString timer_started_text(Moment started)
{
    // floor rounds towards the past even before 1970, so `micro` stays within 0 to 999999 and
    // never gets a minus sign.
    const auto us = floor<microseconds>(started);
    const auto secs = floor<seconds>(us);
    const auto micro = (us - secs).count();
    QString text = QDateTime::fromSecsSinceEpoch(secs.time_since_epoch().count(), Qt::UTC)
                       .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // Padding to six digits keeps the value: 5 microseconds become ".000005", where a bare ".5"
    // would read back as half a second.
    if (micro != 0)
        text += QStringLiteral(".%1").arg(micro, 6, 10, QLatin1Char('0'));
    return text + QStringLiteral("+00:00");
}

namespace {

int two_digits(const QString& s, qsizetype pos)
{
    // isDigit also accepts digits of other scripts, which lie above '9'; without the upper bound
    // the subtraction below would give nonsense for them. A position too near the end gives -1,
    // which callers see as out of range.
    if (pos + 2 > s.size() || !s.at(pos).isDigit() || !s.at(pos + 1).isDigit() || s.at(pos).unicode() > u'9'
        || s.at(pos + 1).unicode() > u'9')
        return -1;
    return (s.at(pos).unicode() - u'0') * 10 + (s.at(pos + 1).unicode() - u'0');
}

} // namespace

std::optional<Moment> read_timer_started(const QString& text)
{
    // YYYY-MM-DDTHH:MM:SS[.f{1,6}][Z|+HH:MM|-HH:MM]
    if (text.size() < 19 || text.at(4) != u'-' || (text.at(10) != u'T' && text.at(10) != u' '))
        return std::nullopt;
    const auto date = util::read_iso_date(text.left(10));
    const int h = two_digits(text, 11), m = two_digits(text, 14), s = two_digits(text, 17);
    if (!date || text.at(13) != u':' || text.at(16) != u':' || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        return std::nullopt;
    qsizetype pos = 19;
    std::int64_t micro = 0;
    if (pos < text.size() && text.at(pos) == u'.') {
        int n = 0;
        for (++pos; pos < text.size() && text.at(pos).unicode() >= u'0' && text.at(pos).unicode() <= u'9'; ++pos, ++n)
            micro = micro * 10 + (text.at(pos).unicode() - u'0');
        if (n < 1 || n > 6)
            return std::nullopt;
        // Scales a short fraction up to microseconds: ".5" is read as 5 with n = 1, and five more
        // tens make it 500000.
        for (; n < 6; ++n)
            micro *= 10;
    }
    // No offset: the writer's own UTC.
    int offset_minutes = 0;
    const QString zone = text.mid(pos);
    if (zone == QLatin1String("Z")) {
    } else if (!zone.isEmpty()) {
        // A zone of the wrong length gives -1 here instead of reading past the end, and the size
        // test comes first in the condition below, before the at() calls.
        const int oh = two_digits(zone, 1), om = two_digits(zone, 4);
        if (zone.size() != 6 || (zone.at(0) != u'+' && zone.at(0) != u'-') || zone.at(3) != u':' || oh < 0 || oh > 23
            || om < 0 || om > 59)
            return std::nullopt;
        // The offset is how far the written time is ahead of UTC, so it is subtracted below: 08:15
        // with +03:00 gives 180 and becomes 05:15 UTC.
        offset_minutes = (zone.at(0) == u'-' ? -1 : 1) * (oh * 60 + om);
    }
    const auto days = sys_days(std::chrono::year_month_day(std::chrono::year(date->year()),
        std::chrono::month(static_cast<unsigned>(date->month())),
        std::chrono::day(static_cast<unsigned>(date->day()))));
    const auto t = days + std::chrono::hours(h) + std::chrono::minutes(m) + seconds(s) + microseconds(micro)
        - std::chrono::minutes(offset_minutes);
    // The sum counts microseconds, while the tick of system_clock depends on the standard library,
    // so the conversion is spelled out.
    return time_point_cast<system_clock::duration>(t);
}

std::optional<Timer> timer_state(Database& db)
{
    const util::Json v = db.get_setting(TIMER_KEY);
    if (!v.is_object())
        return std::nullopt;
    const auto started = v.find("started");
    if (started == v.end() || !started->is_string() || started->get<std::string>().empty())
        return std::nullopt;
    const auto moment = read_timer_started(QString::fromStdString(started->get<std::string>()));
    if (!moment)
        return std::nullopt;
    // A missing, null or non-integer id becomes none and does not invalidate the timer; only an
    // unreadable start does that.
    const auto id_of = [&](const char* key) -> std::optional<std::int64_t> {
        const auto it = v.find(key);
        if (it == v.end() || !it->is_number_integer())
            return std::nullopt;
        return it->get<std::int64_t>();
    };
    return Timer { id_of("case_id"), id_of("party_id"), *moment };
}

Timer start_timer(Database& db, const TimerStart& start)
{
    if (timer_state(db))
        throw CrmError(QStringLiteral("Таймер уже запущен. Остановите его, чтобы начать новый."));
    // True for an id that is present and not 0, so a zero id counts as not given.
    const auto id_or_zero = [](const std::optional<std::int64_t>& id) { return id && *id != 0; };
    if (!id_or_zero(start.case_id) && !id_or_zero(start.party_id))
        throw CrmError(QStringLiteral("Укажите дело или клиента."));
    // One reading of the clock serves both the stored text and the returned timer. The text keeps
    // microseconds only, so on a finer clock a timer read back may differ slightly from the one
    // returned here.
    const Moment started = start.now.value_or(system_clock::now());
    const auto json_id = [](const std::optional<std::int64_t>& id) { return id ? util::Json(*id) : util::Json(); };
    util::Json value = util::Json::object();
    value["case_id"] = json_id(start.case_id);
    value["party_id"] = json_id(start.party_id);
    value["started"] = timer_started_text(started).toStdString();
    db.set_setting(TIMER_KEY, value);
    return Timer { start.case_id, start.party_id, started };
}

namespace {

bool row_exists(Database& db, const char* table, std::int64_t id)
{
    return db.query_one(std::string("SELECT 1 FROM ") + table + " WHERE id=?", { id }).has_value();
}

} // namespace

std::optional<std::int64_t> stop_timer(Database& db, const QString& description, std::optional<Moment> now)
{
    const auto timer = timer_state(db);
    if (!timer) {
        // Also wipes a stored value that timer_state could not read.
        cancel_timer(db);
        return std::nullopt;
    }
    const Moment stop = now.value_or(system_clock::now());
    const std::int64_t secs = timer->elapsed_seconds(stop);
    if (secs < 30) {
        cancel_timer(db);
        return std::nullopt;
    }
    // Adding 59 before dividing rounds up: 30 s give 1 minute, 60 s still 1, 61 s give 2. The cap
    // matches the longest duration a time entry takes, one day.
    const std::int64_t minutes = std::min<std::int64_t>((secs + 59) / 60, 1440);
    // The day the work was stopped, on the lawyer's own clock.
    const auto ms = floor<milliseconds>(stop).time_since_epoch().count();
    // Work from 23:50 to 00:10 is recorded whole, as 20 minutes, on the later day.
    const QString day = util::iso_date_text(QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).date());

    // Such a timer could never be recorded and would block every start.
    if ((timer->case_id && *timer->case_id && !row_exists(db, "cases", *timer->case_id))
        || (timer->party_id && *timer->party_id && !row_exists(db, "party", *timer->party_id)))
        throw CrmError(QStringLiteral("Дело или клиент таймера удалены. Сбросьте таймер."));

    DbRow data;
    data.set("case_id", timer->case_id);
    data.set("party_id", timer->party_id);
    data.set("date", day);
    data.set("minutes", minutes);
    data.set("description", description.isEmpty() ? TIMER_DESCRIPTION : description);
    // The entry and the cleared timer land together: a stop between them
    // would bill the same work again.
    return db.transaction([&](storage::DbConnection&) {
        const std::int64_t id = save_time(db, data);
        db.set_setting(TIMER_KEY, nullptr);
        return id;
    });
}

void cancel_timer(Database& db)
{
    db.set_setting(TIMER_KEY, nullptr);
}

void clear_timer_for(Database& db, const TimerOwner& owner)
{
    const auto timer = timer_state(db);
    if (!timer)
        return;
    // The first test matters: two empty optionals compare equal, so without it an owner with no
    // case would match a timer with no case.
    const bool same_case = owner.case_id && timer->case_id == owner.case_id;
    const bool same_party = owner.party_id && timer->party_id == owner.party_id;
    if (same_case || same_party)
        cancel_timer(db);
}

} // namespace verdolina::crm
