/*
 * Keeps the backup settings as one JSON object and decides from it whether a reminder is due.
 * Reads go through backup_settings, which fills in defaults, and writes through
 * save_backup_settings, which merges into what is stored. Times are kept as UTC text that
 * utc_stamp writes and parse_time reads back.
 */
#include "backup/settings.h"

#include "backup/format.h"
#include "storage/database.h"

#include <QTimeZone>
#include <cmath>

namespace verdolina::backup {

namespace {

util::Json with_defaults(util::Json v)
{
    if (!v.is_object() || v.empty())
        v = util::Json::object();
    if (!v.contains("remind_days"))
        v["remind_days"] = REMIND_DAYS;
    if (!v.contains("include_results"))
        v["include_results"] = true;
    return v;
}

std::optional<QString> text_field(const util::Json& s, const char* key)
{
    auto it = s.find(key);
    if (it == s.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

util::Json backup_settings(storage::Database& db)
{
    return with_defaults(db.get_setting(QString::fromLatin1(SETTING)));
}

util::Json save_backup_settings(storage::Database& db, const util::Json& values)
{
    // The merge is shallow: a nested value is replaced whole. Defaults added by the read are
    // stored too, so after the first save they no longer follow the constants.
    return db.transaction([&](storage::DbConnection&) {
        util::Json s = backup_settings(db);
        for (const auto& [k, v] : values.items())
            s[k] = v;
        db.set_setting(QString::fromLatin1(SETTING), s);
        return s;
    });
}

std::optional<QDateTime> parse_time(const std::optional<QString>& iso)
{
    if (!iso || iso->isEmpty())
        return std::nullopt;
    QString t = *iso;
    t.replace(u'Z', QStringLiteral("+00:00"));
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        return std::nullopt;
    // Text without an offset parses as local time. The same clock reading is relabelled as UTC,
    // not converted, so the result does not depend on the computer's time zone.
    if (dt.timeSpec() == Qt::LocalTime)
        dt = QDateTime(dt.date(), dt.time(), QTimeZone::utc());
    return dt;
}

std::optional<QDateTime> last_backup(storage::Database& db)
{
    return parse_time(text_field(backup_settings(db), "last_at"));
}

std::int64_t whole_days(const QDateTime& from, const QDateTime& to)
{
    const double secs = static_cast<double>(from.msecsTo(to)) / 1000.0;
    // Floor, not truncation: 36 hours give 1, while one hour backwards gives -1 instead of 0.
    return static_cast<std::int64_t>(std::floor(secs / 86400.0));
}

QString utc_stamp(const QDateTime& t)
{
    return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

bool reminder_due(storage::Database& db, std::optional<QDateTime> now)
{
    const QDateTime at = now ? *now : QDateTime::currentDateTimeUtc();
    const util::Json s = backup_settings(db);
    std::int64_t days = 0;
    if (auto it = s.find("remind_days"); it != s.end() && detail::truthy(*it))
        days = detail::to_int(*it).value_or(0);
    if (days <= 0)
        return false;
    if (!db.query_one("SELECT 1 AS x FROM cases WHERE in_list=1 LIMIT 1"))
        return false;
    std::optional<QDateTime> start = parse_time(text_field(s, "last_at"));
    // An unreadable "last_at" counts as absent and falls back to "since".
    if (!start)
        start = parse_time(text_field(s, "since"));
    // The count starts now, so with 30 days the first reminder comes 30 full days after this
    // check.
    if (!start) {
        save_backup_settings(db, util::Json { { "since", utc_stamp(at).toStdString() } });
        return false;
    }
    return whole_days(*start, at) >= days;
}

QString default_name(std::optional<QDateTime> now)
{
    const QDateTime at = now ? now->toLocalTime() : QDateTime::currentDateTime();
    return QStringLiteral("Копия-данных-") + at.toString(QStringLiteral("yyyy-MM-dd")) + QString::fromLatin1(EXT);
}

} // namespace verdolina::backup
