/*
 * Reads and writes the stored deadline settings and derives from them, and from a cached
 * production calendar, what the screens show. A stored record is laid over the defaults and then
 * repaired, so code that gets its settings from settings() can rely on the types of remind_days
 * and claim_days. The collect function joins both sources: it takes the calendar and the claim
 * period and hands them to the deadline rules. The calendar cache is the one piece of changing
 * state shared between callers, and a mutex guards it.
 */
#include "ui/deadlines_ui.h"

#include "deadlines/doc_kinds.h"
#include "ui/app_context.h"

#include "deadlines/manual.h"
#include "deadlines/reminders.h"
#include "util/path.h"

#include <QSpinBox>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <system_error>
#include <cmath>
#include <limits>
#include <optional>

namespace verdolina::ui::deadlines_ui {

namespace {

// A whole number as a dynamic language's int() makes it: numbers truncated
// toward zero, truth values as 1 and 0, a text holding a whole number.
std::optional<long long> whole(const util::Json& v)
{
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer())
        return v.get<long long>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // NaN and the infinities have no whole number to stand for them.
        if (!std::isfinite(d))
            return std::nullopt;
        // Beyond the range of a whole number here: the nearest end of it.
        if (d >= 9.2e18)
            return std::numeric_limits<long long>::max();
        // The limits lie just inside the range of long long, so the cast below is reached only by
        // values it can represent.
        if (d <= -9.2e18)
            return std::numeric_limits<long long>::min();
        // 7.9 becomes 7 and -0.5 becomes 0.
        return static_cast<long long>(std::trunc(d));
    }
    if (v.is_string()) {
        bool ok = false;
        // Spaces around the number are accepted, so " 7 " gives 7; "7.5" and a blank text give
        // none.
        const long long n = QString::fromStdString(v.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? std::optional(n) : std::nullopt;
    }
    return std::nullopt;
}

bool empty_value(const util::Json& v)
{
    // Json::empty() reports false for a text of no characters, as it looks at null, arrays and
    // objects; the last condition covers that text.
    return v.is_null() || (v.is_boolean() && !v.get<bool>()) || (v.is_number() && v.get<double>() == 0)
        || ((v.is_string() || v.is_array() || v.is_object()) && v.empty())
        || (v.is_string() && v.get<std::string>().empty());
}

util::Json repaired_days(const util::Json& v)
{
    const util::Json fallback = DEFAULT_SETTINGS()["remind_days"];
    if (!v.is_array() && !v.is_string() && !v.is_object())
        return fallback;
    std::vector<long long> days;
    // A text or an object is walked as a dynamic language would: by
    // character or by key, each of which must then read as a number.
    std::vector<util::Json> items;
    if (v.is_array())
        items.assign(v.begin(), v.end());
    else if (v.is_object())
        for (auto it = v.begin(); it != v.end(); ++it)
            items.emplace_back(it.key());
    else
        for (QChar c : QString::fromStdString(v.get<std::string>()))
            items.emplace_back(QString(c).toStdString());
    // The text "73" arrives here as "7" and "3" and gives [7, 3]; in "7,3" the comma fails to
    // convert and the default is returned.
    for (const util::Json& item : items) {
        const auto n = whole(item);
        if (!n)
            return fallback;
        if (*n >= 0 && *n <= 60 && std::find(days.begin(), days.end(), *n) == days.end())
            days.push_back(*n);
    }
    // Sorting through reverse iterators leaves the largest number first.
    std::sort(days.rbegin(), days.rend());
    return util::Json(days);
}

} // namespace

const util::Json& DEFAULT_SETTINGS()
{
    static const util::Json defaults = {
        { "remind_enabled", true },
        { "remind_days", { 7, 3, 1, 0 } },
        { "claim_days", deadlines::DEFAULT_CLAIM_DAYS },
        { "close_to_tray", false },
        { "autostart", false },
    };
    return defaults;
}

util::Json settings(storage::Database& db)
{
    util::Json stored = db.get_setting(QStringLiteral("deadlines"));
    // No record yet, or an empty one, means the plain defaults. A stored value of another kind,
    // such as a number, is passed over by the object test below.
    if (empty_value(stored))
        stored = util::Json::object();
    util::Json s = DEFAULT_SETTINGS();
    if (stored.is_object())
        for (auto it = stored.begin(); it != stored.end(); ++it)
            s[it.key()] = it.value();
    // Repair follows the overlay, because it is the stored value that may be malformed.
    s["remind_days"] = repaired_days(s["remind_days"]);
    const auto claim = whole(s["claim_days"]);
    // A stored 0 or -5 becomes 1; a value that cannot be read, such as "abc", becomes the default.
    s["claim_days"] = claim ? std::max<long long>(1, *claim) : deadlines::DEFAULT_CLAIM_DAYS;
    return s;
}

util::Json settings(AppContext& ctx)
{
    return settings(ctx.db());
}

void save_settings(storage::Database& db, const util::Json& values)
{
    // Starting from the full record keeps the keys that `values` does not name. The new values are
    // written as given; their repair happens when settings() next reads them. `values` has to be
    // an object, since a key is taken from each of its entries.
    util::Json s = settings(db);
    for (auto it = values.begin(); it != values.end(); ++it)
        s[it.key()] = it.value();
    db.set_setting(QStringLiteral("deadlines"), s);
}

void save_settings(AppContext& ctx, const util::Json& values)
{
    save_settings(ctx.db(), values);
}

const std::map<QString, QString>& STATUS_COLORS()
{
    static const std::map<QString, QString> colors = {
        { QStringLiteral("overdue"), QStringLiteral("#c62f3a") },
        { QStringLiteral("today"), QStringLiteral("#c25e00") },
        { QStringLiteral("soon"), QStringLiteral("#9a6a00") },
        { QStringLiteral("ok"), QStringLiteral("#1f9d61") },
        { QStringLiteral("done"), QStringLiteral("#8a93a5") },
    };
    return colors;
}

const std::map<QString, QString>& STATUS_BG()
{
    static const std::map<QString, QString> colors = {
        { QStringLiteral("overdue"), QStringLiteral("#fde3e5") },
        { QStringLiteral("today"), QStringLiteral("#ffe9cc") },
        { QStringLiteral("soon"), QStringLiteral("#fff4d6") },
        { QStringLiteral("ok"), QStringLiteral("#e3f5ec") },
        { QStringLiteral("done"), QStringLiteral("#eef0f4") },
    };
    return colors;
}

std::filesystem::path user_calendar_path(AppContext& ctx)
{
    return ctx.core->paths.root / deadlines::USER_CALENDAR_NAME.toStdU16String();
}

std::shared_ptr<const deadlines::ProdCalendar> calendar(const std::filesystem::path& user_file)
{
    // Modification time in nanoseconds and size: a rewrite within the same
    // second is seen. (0, -1) when the file cannot be examined.
    struct Entry {
        std::int64_t mtime_ns;
        std::int64_t size;
        std::shared_ptr<const deadlines::ProdCalendar> cal;
    };
    static std::mutex lock;
    // One entry for each path, kept until the program ends.
    static std::map<std::filesystem::path, Entry> cache;
    std::error_code ec;
    std::int64_t mtime = 0;
    std::int64_t size = -1;
    const auto t = std::filesystem::last_write_time(user_file, ec);
    if (!ec) {
        mtime = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
        const auto n = std::filesystem::file_size(user_file, ec);
        // A failure at this second step also resets the time, so that both kinds of failure give
        // the same pair (0, -1).
        size = ec ? -1 : static_cast<std::int64_t>(n);
        if (ec)
            mtime = 0;
    }
    // The file is examined before the lock is taken, but loaded under it, so two threads asking at
    // once do not both load the same update.
    std::lock_guard guard(lock);
    auto it = cache.find(user_file);
    // A missing file is cached too: its pair (0, -1) matches on the next call, and nothing is
    // loaded until the file appears.
    if (it == cache.end() || it->second.mtime_ns != mtime || it->second.size != size) {
        auto cal = std::make_shared<const deadlines::ProdCalendar>(deadlines::ProdCalendar::load(user_file));
        // Replacing the entry does not disturb callers still holding the earlier calendar; their
        // shared pointer keeps it alive.
        it = cache.insert_or_assign(user_file, Entry { mtime, size, std::move(cal) }).first;
    }
    return it->second.cal;
}

std::shared_ptr<const deadlines::ProdCalendar> calendar(AppContext& ctx)
{
    return calendar(user_calendar_path(ctx));
}

QString calendar_status(const deadlines::ProdCalendar& cal)
{
    // Must come first: the first and last year are read below, which an empty map does not have.
    if (cal.years.empty())
        return QStringLiteral(
            "Производственный календарь не загружен: учитываются только выходные и праздники ст. 112 ТК РФ.");
    QStringList provisional;
    for (const auto& [year, info] : cal.years)
        if (info.provisional)
            provisional << QString::number(year);
    QString text = QStringLiteral("Производственный календарь РФ: ") + QString::number(cal.years.begin()->first)
        + u'\u2013' + QString::number(cal.years.rbegin()->first);
    if (!provisional.isEmpty())
        text += QStringLiteral(" (") + provisional.join(QStringLiteral(", "))
            + QStringLiteral(" — предварительно, без постановления о переносах)");
    // Later years fall back to the statutory holidays: say so, as the
    // deadlines in them carry the check mark.
    const int next = cal.years.rbegin()->first + 1;
    return text + QStringLiteral(". С ") + QString::number(next)
        + QStringLiteral(" года календарь не подтверждён: учитываются праздники ст. 112 ТК РФ.");
}

std::vector<deadlines::Deadline> collect(AppContext& ctx, std::optional<std::int64_t> case_id)
{
    storage::Database& db = ctx.db();
    // The local pointer keeps the calendar alive for the whole call, even if another thread
    // reloads the cache meanwhile.
    const auto cal = calendar(ctx);
    const util::Json s = settings(db);
    return deadlines::collect(db, *cal, { .case_id = case_id, .claim_days = s["claim_days"].get<std::int64_t>() });
}

int soon_days(const util::Json& s)
{
    // Expects a record from settings(), where remind_days is present and holds whole numbers. [7,
    // 3, 1, 0] gives 7; [0] and an empty list leave best at 0 and give the fallback.
    int best = 0;
    for (const util::Json& v : s["remind_days"])
        best = std::max(best, static_cast<int>(v.get<long long>()));
    return best > 0 ? best : 7;
}

int soon_days(AppContext& ctx)
{
    return soon_days(settings(ctx));
}

QString left_text(const deadlines::Deadline& d, const QDate& today)
{
    if (d.done)
        return QStringLiteral("—");
    const qint64 n = d.days_left(today);
    // Tested before the overdue case, so a right whose day has come is not called overdue. Before
    // that day it falls through to the ordinary count of days.
    if (d.opens_right && n <= 0)
        return QStringLiteral("можно с ") + deadlines::ru_date(d.due);
    if (n < 0)
        return QStringLiteral("просрочен ") + QString::number(-n) + u' ' + deadlines::days_word(-n);
    if (n == 0)
        return QStringLiteral("сегодня");
    return QString::number(n) + u' ' + deadlines::days_word(n);
}

void style_spin(QSpinBox* spin)
{
    const QString up = QStringLiteral(":/verdolina/ui/assets/arrow-up.svg");
    const QString down = QStringLiteral(":/verdolina/ui/assets/arrow-down.svg");
    // The right padding of 22px keeps the number clear of the 20px buttons.
    spin->setStyleSheet(
        QStringLiteral("QSpinBox { padding-right: 22px; }"
                       "QSpinBox::up-button { subcontrol-origin: border; subcontrol-position: top right; width: 20px; "
                       "border: none; }"
                       "QSpinBox::down-button { subcontrol-origin: border; subcontrol-position: bottom right; width: "
                       "20px; border: none; }")
        + QStringLiteral("QSpinBox::up-arrow { image: url(\"%1\"); width: 9px; height: 6px; }").arg(up)
        + QStringLiteral("QSpinBox::down-arrow { image: url(\"%1\"); width: 9px; height: 6px; }").arg(down));
    spin->setMinimumWidth(110);
    spin->setMaximumWidth(140);
}

} // namespace verdolina::ui::deadlines_ui
