/*
 * Answers whether a day is a working day and counts terms in working days. JSON sources are
 * checked by validate_calendar, merged year by year in from_data into two date sets and a table of
 * years, and then only read by the const queries. is_workday is the single decision that
 * next_workday and add_workdays step through day by day; for a year missing from the table it
 * falls back to statutory_holidays. Both walks are bounded and report failure as an invalid QDate,
 * which callers must test for.
 */
#include "deadlines/calendar.h"

#include "storage/atomic_file.h"
#include "util/path.h"

#include <QFile>
#include <system_error>

namespace verdolina::deadlines {

namespace {

bool weekend(const QDate& d)
{
    // Qt numbers Monday 1 to Sunday 7 and gives 0 for an invalid date, which therefore does not
    // count as a weekend.
    return d.dayOfWeek() >= 6;
}

// A dynamic language's truth value of a JSON value.
bool truthy(const util::Json& v)
{
    if (v.is_null())
        return false;
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number())
        return v.get<double>() != 0;
    // An empty list or object is false. The JSON library's empty() is false for every string, even
    // "", so texts need their own test; the text "false" is true.
    return !v.empty() && !(v.is_string() && v.get<std::string>().empty());
}

bool four_digits(const std::string& key)
{
    if (key.size() != 4)
        return false;
    for (char c : key)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The text of a value inside «»: a text as itself, anything else as JSON.
QString shown(const util::Json& v)
{
    return v.is_string() ? util::qs(v.get<std::string>()) : util::qs(util::dumps(v));
}

// Shared by the validator and from_data, so what is merged has been checked. from_data puts
// "holidays" in one set and any other name in working_weekends, so a new name here needs a branch
// there.
const char* const LISTS[] = { "holidays", "working_weekends" };

} // namespace

std::optional<QDate> parse_date(const QString& s)
{
    if (s.isEmpty())
        return std::nullopt;
    const QString head = s.left(10);
    if (head.size() != 10)
        return std::nullopt;
    // Checked character by character because toInt would also take signs and blanks. Text after
    // the tenth character is ignored: "2025-01-31T08:15" gives 31 January.
    for (int i = 0; i < 10; ++i) {
        const QChar c = head[i];
        const bool dash = i == 4 || i == 7;
        if (dash ? c != u'-' : (c < u'0' || c > u'9'))
            return std::nullopt;
    }
    // Well-formed but impossible dates, such as 2025-02-30, are caught by isValid.
    const QDate d(head.left(4).toInt(), head.mid(5, 2).toInt(), head.mid(8, 2).toInt());
    if (!d.isValid() || d.year() < 1)
        return std::nullopt;
    return d;
}

std::optional<QDate> parse_date(const util::Json& v)
{
    if (!v.is_string())
        return std::nullopt;
    return parse_date(util::qs(v.get<std::string>()));
}

std::optional<QDate> parse_date(const std::optional<QString>& s)
{
    return s ? parse_date(*s) : std::nullopt;
}

// Goes on after a problem to collect them all, except when "years" itself is missing, empty or not
// an object. Both lists are optional, and "source" and "provisional" are not checked: from_data
// tolerates any type there.
QStringList validate_calendar(const util::Json& data)
{
    const QString no_years = QStringLiteral("нет раздела «years»");
    if (!data.is_object())
        return { no_years };
    const auto years = data.find("years");
    if (years == data.end() || !years->is_object() || years->empty())
        return { no_years };
    QStringList errors;
    for (auto it = years->begin(); it != years->end(); ++it) {
        const QString k = util::qs(it.key());
        if (!four_digits(it.key())) {
            errors << QStringLiteral("год «") + k + QStringLiteral("»: ожидается четыре цифры");
            continue;
        }
        if (!it.value().is_object()) {
            errors << k + QStringLiteral(": ожидается объект");
            continue;
        }
        const int year = k.toInt();
        for (const char* list : LISTS) {
            const QString l = QString::fromLatin1(list);
            const auto found = it.value().find(list);
            if (found == it.value().end())
                continue;
            if (!found->is_array()) {
                errors << k + u'.' + l + QStringLiteral(": ожидается список дат");
                continue;
            }
            for (const util::Json& v : *found) {
                const auto d = parse_date(v);
                // A date must belong to the year it is listed under, since sources are merged by
                // whole years; a stray date would otherwise outlive or override the year it falls
                // in.
                if (!d || d->year() != year)
                    errors << k + u'.' + l + QStringLiteral(": неверная дата «") + shown(v) + QStringLiteral("»");
                else if (l == QLatin1String("working_weekends") && !weekend(*d))
                    errors << k + u'.' + l + QStringLiteral(": ") + shown(v) + QStringLiteral(" — не выходной день");
            }
        }
    }
    return errors;
}

QSet<QDate> statutory_holidays(int year)
{
    QSet<QDate> out;
    // January days that fall on a weekend are left out and, unlike the dates below, not moved.
    for (int day = 1; day <= 8; ++day)
        if (const QDate d(year, 1, day); !weekend(d))
            out.insert(d);
    const QDate others[] = { QDate(year, 2, 23), QDate(year, 3, 8), QDate(year, 5, 1), QDate(year, 5, 9),
        QDate(year, 6, 12), QDate(year, 11, 4) };
    // All weekday holidays go in before any move, so that a moved day cannot land on a holiday not
    // yet entered.
    for (const QDate& d : others)
        if (!weekend(d))
            out.insert(d);
    // A holiday on a weekend moves to the first free weekday after it.
    for (const QDate& d : others) {
        if (!weekend(d))
            continue;
        // In 2026, 8 March is a Sunday and moves to Monday the 9th; 9 May is a Saturday and moves
        // to Monday the 11th.
        QDate next = d.addDays(1);
        while (weekend(next) || out.contains(next))
            next = next.addDays(1);
        out.insert(next);
    }
    return out;
}

ProdCalendar ProdCalendar::from_data(const std::vector<util::Json>& datas)
{
    // Points into `datas`, which outlives this map; the loop below must keep taking its elements
    // by reference.
    std::map<int, const util::Json*> merged;
    for (const util::Json& data : datas) {
        // One problem drops the whole source, not just the year concerned. The lookups below and
        // the unchecked dereference of parse_date further down rely on this test.
        if (!data.is_object() || !validate_calendar(data).isEmpty())
            continue;
        for (auto it = data["years"].begin(); it != data["years"].end(); ++it)
            merged[util::qs(it.key()).toInt()] = &it.value();
    }
    ProdCalendar cal;
    for (const auto& [year, obj] : merged) {
        CalendarYear info;
        if (const auto s = obj->find("source"); s != obj->end() && s->is_string())
            info.source = util::qs(s->get<std::string>());
        if (const auto p = obj->find("provisional"); p != obj->end())
            info.provisional = truthy(*p);
        cal.years[year] = info;
        for (const char* list : LISTS) {
            const auto found = obj->find(list);
            if (found == obj->end())
                continue;
            QSet<QDate>& into = QLatin1String(list) == QLatin1String("holidays") ? cal.holidays : cal.working_weekends;
            for (const util::Json& v : *found)
                into.insert(*parse_date(v));
        }
    }
    return cal;
}

std::optional<util::Json> parse_calendar_text(const QByteArray& bytes)
{
    std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // The JSON parser is given the text without the byte-order mark, which some editors put at the
    // start of UTF-8 files.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    return util::parse_or_none(text);
}

ProdCalendar ProdCalendar::load(const std::optional<std::filesystem::path>& user_file, const QString& builtin)
{
    QFile f(builtin);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Не удалось прочитать встроенный производственный календарь."));
    if (f.size() > MAX_CALENDAR_BYTES)
        throw Error(QStringLiteral("Встроенный производственный календарь слишком велик."));
    const QByteArray bytes = f.readAll();
    std::vector<util::Json> datas { util::parse(std::string_view(bytes.constData(), bytes.size())) };
    if (user_file && !user_file->empty()) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(*user_file, ec)) {
            // The size is checked before reading, so an oversized file is never loaded. The
            // error-code overloads keep a file that vanishes in between from throwing.
            const auto size = std::filesystem::file_size(*user_file, ec);
            if (!ec && size <= static_cast<std::uintmax_t>(MAX_CALENDAR_BYTES)) {
                try {
                    if (auto update = parse_calendar_text(storage::read_file(*user_file)))
                        datas.push_back(std::move(*update));
                } catch (const std::filesystem::filesystem_error&) {
                    // An unreadable update is left out, as a damaged one is.
                }
            }
        }
    }
    return from_data(datas);
}

bool within_case_years(const QDate& d)
{
    return d.isValid() && d.year() >= FIRST_CASE_YEAR && d.year() <= LAST_CASE_YEAR;
}

bool ProdCalendar::covers(const QDate& d) const
{
    const auto it = years.find(d.year());
    return it != years.end() && !it->second.provisional;
}

bool ProdCalendar::is_workday(const QDate& d) const
{
    // An invalid date has no year: the statutory list of "year 0" would
    // call every day a holiday.
    if (!d.isValid())
        return false;
    // Must come before the weekend test, which would otherwise turn every working Saturday or
    // Sunday into a day off.
    if (working_weekends.contains(d))
        return true;
    if (weekend(d))
        return false;
    // A listed year relies on its own dates alone, even when it is provisional or has no
    // "holidays" list; the statutory dates are not added to it.
    if (years.count(d.year()))
        return !holidays.contains(d);
    return !statutory_holidays(d.year()).contains(d);
}

QDate ProdCalendar::next_workday(const QDate& d) const
{
    QDate cur = d;
    // Starts with d itself, so a working day is returned unchanged.
    for (int off = 0; cur.isValid() && off <= MAX_OFF_DAYS; ++off, cur = cur.addDays(1))
        if (is_workday(cur))
            return cur;
    return {};
}

QDate ProdCalendar::add_workdays(const QDate& d, int n) const
{
    // Nothing to count: d comes back even when it is a day off.
    if (n <= 0)
        return d;
    if (n > MAX_TERM_WORKDAYS)
        return {};
    QDate cur = d;
    int off = 0;
    while (n > 0 && cur.isValid()) {
        // Steps before testing, so d itself is never counted: one working day after an ordinary
        // Friday is Monday.
        cur = cur.addDays(1);
        if (is_workday(cur)) {
            --n;
            // The limit is on a single run of days off, not on their total over the term.
            off = 0;
        } else if (++off > MAX_OFF_DAYS)
            return {};
    }
    return cur;
}

void save_user_calendar(const std::filesystem::path& path, const util::Json& data)
{
    // Refused here with a message, because load would silently ignore an invalid update. Only the
    // first three problems are shown.
    const QStringList errors = validate_calendar(data);
    if (!errors.isEmpty())
        throw ValueError(
            QStringLiteral("Файл календаря не прошёл проверку: ") + errors.mid(0, 3).join(QStringLiteral("; ")));
    // A bare file name has no parent directory to create.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    storage::replace_file(path, QByteArray::fromStdString(util::dumps_indented(data, 1)));
}

} // namespace verdolina::deadlines
