#include "expert_mode/expert_mode.h"

#include <QDateTime>

namespace verdolina::expert_mode {

bool is_enabled(storage::Database& db)
{
    const util::Json s = db.get_setting(SETTING);
    if (!s.is_object())
        return false;
    auto it = s.find("enabled");
    if (it == s.end())
        return false;
    // A stored truth value of another type counts as a dynamic language's truth would.
    if (it->is_boolean())
        return it->get<bool>();
    if (it->is_number())
        return it->get<double>() != 0;
    if (it->is_string())
        return !it->get<std::string>().empty();
    return !it->is_null() && !it->empty();
}

void set_enabled(storage::Database& db, bool on)
{
    util::Json s = util::Json::object();
    s["enabled"] = on;
    if (on)
        s["enabled_at"]
            = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")).toStdString();
    db.set_setting(SETTING, s);
}

std::vector<storage::DbRow> journal(storage::Database& db, int limit)
{
    return db.query("SELECT id, created_at, task, case_id, case_title, documents, advocate, leaks_found, sends "
                    "FROM expert_consent ORDER BY id DESC LIMIT ?",
        { limit });
}

} // namespace verdolina::expert_mode
