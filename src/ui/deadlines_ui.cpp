#include "ui/deadlines_ui.h"

#include "deadlines/doc_kinds.h"
#include "ui/app_context.h"

#include <QSpinBox>
#include <algorithm>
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
        if (!std::isfinite(d))
            return std::nullopt;
        // Beyond the range of a whole number here: the nearest end of it.
        if (d >= 9.2e18)
            return std::numeric_limits<long long>::max();
        if (d <= -9.2e18)
            return std::numeric_limits<long long>::min();
        return static_cast<long long>(std::trunc(d));
    }
    if (v.is_string()) {
        bool ok = false;
        const long long n = QString::fromStdString(v.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? std::optional(n) : std::nullopt;
    }
    return std::nullopt;
}

bool empty_value(const util::Json& v)
{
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
    for (const util::Json& item : items) {
        const auto n = whole(item);
        if (!n)
            return fallback;
        if (*n >= 0 && *n <= 60 && std::find(days.begin(), days.end(), *n) == days.end())
            days.push_back(*n);
    }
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
    if (empty_value(stored))
        stored = util::Json::object();
    util::Json s = DEFAULT_SETTINGS();
    if (stored.is_object())
        for (auto it = stored.begin(); it != stored.end(); ++it)
            s[it.key()] = it.value();
    s["remind_days"] = repaired_days(s["remind_days"]);
    const auto claim = whole(s["claim_days"]);
    s["claim_days"] = claim ? std::max<long long>(1, *claim) : deadlines::DEFAULT_CLAIM_DAYS;
    return s;
}

util::Json settings(AppContext& ctx)
{
    return settings(ctx.db());
}

void save_settings(storage::Database& db, const util::Json& values)
{
    util::Json s = settings(db);
    for (auto it = values.begin(); it != values.end(); ++it)
        s[it.key()] = it.value();
    db.set_setting(QStringLiteral("deadlines"), s);
}

void save_settings(AppContext& ctx, const util::Json& values)
{
    save_settings(ctx.db(), values);
}

void style_spin(QSpinBox* spin)
{
    const QString up = QStringLiteral(":/verdolina/ui/assets/arrow-up.svg");
    const QString down = QStringLiteral(":/verdolina/ui/assets/arrow-down.svg");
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
