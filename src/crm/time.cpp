/*
 * Reads durations written by hand into whole minutes, formats minutes for display, and stores and
 * lists time entries. parse_duration normalises the text, tries the four patterns in turn and
 * keeps the result between 1 and 1440. save_time takes an integer as minutes directly and sends
 * other values through that parser. Minutes are the only stored unit; fmt_minutes and hours derive
 * the two displayed forms from them.
 */
#include "crm/time.h"

#include "crm/internal.h"
#include "util/text.h"

#include <cmath>

namespace verdolina::crm {

namespace {

// The patterns' \s is the white space of util::is_space.
util::Regex pattern(const QString& text, unsigned options)
{
    return util::Regex(QString(text).replace(QStringLiteral("\\s"), util::SPACE_CLASS), options);
}

const QString kHourUnits = QStringLiteral("(?:ч|час|часа|часов|h)");
const QString kMinuteUnits = QStringLiteral("(?:м|мин|минут|минуты|m)");

// Digits of any script, as \d matches them.
std::int64_t digits_value(const QString& s)
{
    // The patterns pass at most four digits, so the sum cannot overflow.
    std::int64_t n = 0;
    for (const QChar c : s)
        n = n * 10 + c.digitValue();
    return n;
}

[[noreturn]] void format_error()
{
    throw CrmError(QStringLiteral("Длительность: укажите, например, «1:30», «1,5 ч» или «90 мин»."));
}

} // namespace

const util::Regex& _DUR_HM()
{
    static const util::Regex re = pattern(QStringLiteral("(\\d{1,3})\\s*:\\s*(\\d{1,2})"), util::Regex::None);
    return re;
}

const util::Regex& _DUR_H_M()
{
    // The minute unit is optional, so "1 ч 30" reads as 90 minutes.
    static const util::Regex re = pattern(
        QStringLiteral("(\\d{1,3})\\s*") + kHourUnits + QStringLiteral("\\s*(\\d{1,2})\\s*") + kMinuteUnits + "?",
        util::Regex::CaseInsensitive);
    return re;
}

const util::Regex& _DUR_H()
{
    static const util::Regex re
        = pattern(QStringLiteral("(\\d{1,3}(?:[.,]\\d+)?)\\s*") + kHourUnits, util::Regex::CaseInsensitive);
    return re;
}

const util::Regex& _DUR_M()
{
    // With the unit optional, a bare number counts as minutes: "90" is an hour and a half. The
    // hour pattern insists on its unit, which keeps the two apart.
    static const util::Regex re
        = pattern(QStringLiteral("(\\d{1,4})\\s*") + kMinuteUnits + "?", util::Regex::CaseInsensitive);
    return re;
}

std::int64_t parse_duration(const std::optional<QString>& text)
{
    static const util::Regex runs = pattern(QStringLiteral("\\s+"), util::Regex::None);
    // Drops the dot of an abbreviation, "30 мин." becoming "30 мин", but keeps the one in "1.5"
    // because a digit precedes it. The class lists lower-case letters only, so the text is lowered
    // first.
    static const util::Regex abbreviation(QStringLiteral("(?<=[a-zа-я])\\."));
    QString s = runs.sub(util::lower(util::strip(text.value_or(QString()))), QStringLiteral(" "));
    s = util::strip(abbreviation.sub(s, QString()));

    std::int64_t total = 0;
    auto hm = _DUR_HM().full_match(s);
    if (!hm)
        hm = _DUR_H_M().full_match(s);
    if (hm) {
        const std::int64_t minutes = digits_value(hm->group(2));
        // Excess minutes are refused, not carried over: "1:75" is an error and does not become
        // 2:15.
        if (minutes >= 60)
            throw CrmError(QStringLiteral("Длительность: минут должно быть меньше 60 (например, 1:30)."));
        total = digits_value(hm->group(1)) * 60 + minutes;
    } else if (const auto h = _DUR_H().full_match(s)) {
        QString number;
        for (const QChar c : h->group(1))
            number += c.isDigit() ? QChar(u'0' + c.digitValue()) : QChar(u'.');
        total = static_cast<std::int64_t>(util::round_half_even(number.toDouble() * 60.0, 0));
    } else if (const auto m = _DUR_M().full_match(s)) {
        total = digits_value(m->group(1));
    } else {
        format_error();
    }
    // The patterns accept "0:00" and up to 999 hours, so the range is checked here for all forms
    // at once. "24:00" is 1440 and passes; "24:01" does not.
    if (total <= 0)
        throw CrmError(QStringLiteral("Длительность должна быть больше нуля."));
    if (total > 1440)
        throw CrmError(QStringLiteral("Длительность одной записи — не больше 24 часов."));
    return total;
}

QString fmt_minutes(std::int64_t m)
{
    // Floor division, so that the parts always add up to m.
    std::int64_t h = m / 60, rest = m % 60;
    // Division in C++ cuts towards zero: -90 gives -1 and -30. The correction makes it -2 and 30,
    // shown as "-2:30", which is -120 + 30.
    if (rest < 0) {
        rest += 60;
        --h;
    }
    return QString::number(h) + u':' + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
}

double hours(std::int64_t m)
{
    return util::round_half_even(static_cast<double>(m) / 60.0, 2);
}

std::int64_t save_time(Database& db, const DbRow& data, std::optional<std::int64_t> entry_id)
{
    const auto date = _check_date(field(data, "date"), QStringLiteral("дату"), true);

    const DbValue minutes_v = field(data, "minutes");
    std::int64_t minutes = 0;
    if (minutes_v.is_int())
        minutes = minutes_v.to_int();
    else if (!truthy(minutes_v))
        minutes = parse_duration(QString());
    else if (minutes_v.is_real())
        minutes = parse_duration(util::number_text(minutes_v.to_real()));
    else if (minutes_v.is_text())
        minutes = parse_duration(minutes_v.to_text());
    else
        format_error();
    if (minutes <= 0)
        throw CrmError(QStringLiteral("Длительность должна быть больше нуля."));

    const DbValue case_id = id_or_none(field(data, "case_id"));
    const DbValue party_id = client_for(db, field(data, "party_id"), case_id);
    // Tested after client_for, which may have filled in the case's client. Either one is enough to
    // save the entry.
    if (case_id.is_null() && party_id.is_null())
        throw CrmError(QStringLiteral("Укажите дело или клиента."));

    storage::DbParams values { case_id, party_id, *date, minutes, _clean(field(data, "description")) };
    if (entry_id && *entry_id) {
        values.push_back(*entry_id);
        if (db.run("UPDATE time_entry SET case_id=?, party_id=?, date=?, minutes=?, description=? WHERE id=?", values)
            == 0)
            throw CrmError(QStringLiteral("Запись времени уже удалена."));
        return *entry_id;
    }
    return db.insert("INSERT INTO time_entry(case_id, party_id, date, minutes, description) VALUES(?,?,?,?,?)", values);
}

void delete_time(Database& db, std::int64_t entry_id)
{
    db.run("DELETE FROM time_entry WHERE id=?", { entry_id });
}

std::vector<DbRow> list_time(Database& db, const TimeFilter& filter)
{
    // The constant condition lets each filter below append its own AND without checking whether it
    // is the first.
    std::string sql = "SELECT e.*, c.title AS case_title, p.name AS client_name FROM time_entry e "
                      "LEFT JOIN cases c ON c.id=e.case_id LEFT JOIN party p ON p.id=e.party_id WHERE 1=1";
    storage::DbParams params;
    if (filter.case_id) {
        sql += " AND e.case_id=?";
        params.push_back(*filter.case_id);
    }
    if (filter.party_id) {
        // Covers time booked on the client and on the client's cases, hence the id bound twice.
        sql += std::string(" AND (e.party_id=? OR e.case_id IN (SELECT c.id FROM cases c WHERE ") + CLIENT_SQL + "=?))";
        params.push_back(*filter.party_id);
        params.push_back(*filter.party_id);
    }
    if (filter.date_from && !filter.date_from->isEmpty()) {
        sql += " AND e.date>=?";
        params.push_back(*filter.date_from);
    }
    if (filter.date_to && !filter.date_to->isEmpty()) {
        sql += " AND e.date<=?";
        params.push_back(*filter.date_to);
    }
    return db.query(sql + " ORDER BY e.date, e.id", params);
}

std::int64_t total_minutes(const std::vector<DbRow>& entries)
{
    std::int64_t total = 0;
    // Uses the same reading as report_rows, so a real is cut before it is added: 1.9 and 1.9 make
    // 2. An empty list gives 0.
    for (const DbRow& e : entries)
        total += whole_number(e["minutes"], "minutes");
    return total;
}

} // namespace verdolina::crm
