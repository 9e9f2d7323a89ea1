/*
 * Reads loosely typed form values as exact amounts and dates and computes the payment schedule
 * they describe. from_values() asks the catalogue entry for the schedule kind, finds each field by
 * its role, parses the values with parse_money() and parse_date(), and hands them to the builder
 * for that kind. Missing values come back as an empty optional; unusable ones throw ScheduleError
 * with a message meant for the person filling in the form.
 */
#include "schedules/inputs.h"

#include "util/text.h"
#include "util/value_forms.h"

#include <QDateTime>

namespace verdolina::schedules {

namespace {

[[noreturn]] void number_error(const QString& quoted)
{
    throw ScheduleError(QStringLiteral("Не удалось распознать число «%1».").arg(quoted));
}

// The bound applies to both signs, and a magnitude equal to MONEY_LIMIT is already refused. The
// message quotes the input as given, not the cleaned form.
Decimal checked_size(const Decimal& d, const QString& quoted)
{
    if (d.abs() >= MONEY_LIMIT)
        throw ScheduleError(QStringLiteral("Слишком большое число «%1».").arg(quoted));
    return d;
}

bool is_integer_type(int id)
{
    return id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt || id == QMetaType::ULongLong
        || id == QMetaType::Bool;
}

// Blanks, "₽", "руб" with one point after it and "р." removed, in any
// letter case; commas read as the decimal point.
QString clean_amount(const QString& s)
{
    const std::u32string text = s.toStdU32String();
    std::u32string out;
    // Yields a zero character past the end, so the look-ahead at i + 1 and i + 2 needs no bounds
    // test of its own.
    auto low = [&](std::size_t i) { return i < text.size() ? static_cast<char32_t>(QChar::toLower(text[i])) : U'\0'; };
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = text[i];
        if (util::is_space(c) || c == U'\u20BD') {
            ++i;
        } else if (low(i) == U'р' && low(i + 1) == U'у' && low(i + 2) == U'б') {
            // Takes the abbreviation's point along with it, which would otherwise end up in the
            // number: "1 000 000,50 руб." becomes "1000000.50".
            i += 3;
            if (i < text.size() && text[i] == U'.')
                ++i;
        } else if (low(i) == U'р' && i + 1 < text.size() && text[i + 1] == U'.') {
            // The point is required here. In "5р" the letter stays in the text, and parse_money()
            // then rejects it.
            i += 2;
        } else {
            out.push_back(c == U',' ? U'.' : c);
            ++i;
        }
    }
    return QString::fromStdU32String(out);
}

// Takes at most max digits and moves i past them, even when it returns false. The callers ask for
// four digits at most, so value cannot overflow.
bool read_digits(const QString& s, qsizetype& i, int min, int max, int& value)
{
    int n = 0;
    value = 0;
    while (i < s.size() && n < max && s.at(i) >= u'0' && s.at(i) <= u'9') {
        value = value * 10 + (s.at(i).unicode() - u'0');
        ++i;
        ++n;
    }
    return n >= min;
}

// "d.m.yyyy" or "yyyy-m-d" covering the whole text, a real calendar date.
std::optional<QDate> match_date(const QString& s, bool day_first)
{
    qsizetype i = 0;
    int a = 0, b = 0, c = 0;
    const QChar sep = day_first ? u'.' : u'-';
    if (!read_digits(s, i, day_first ? 1 : 4, day_first ? 2 : 4, a) || i >= s.size() || s.at(i++) != sep)
        return std::nullopt;
    if (!read_digits(s, i, 1, 2, b) || i >= s.size() || s.at(i++) != sep)
        return std::nullopt;
    // Digits or text left over refuse the match: in "5.3.20245" the year stops after four digits
    // and the last 5 remains.
    if (!read_digits(s, i, day_first ? 4 : 1, day_first ? 4 : 2, c) || i != s.size())
        return std::nullopt;
    // "5.3.2024" gives a = 5 and c = 2024, while "2024-3-5" gives them the other way round; the
    // month is b in both.
    const int year = day_first ? c : a;
    const int day = day_first ? a : c;
    if (year < 1)
        return std::nullopt;
    const QDate d(year, b, day);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// A text of blanks does not count as empty here, so it passes need() and is judged by the parser.
bool empty_value(const QVariant& v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

} // namespace

std::optional<Decimal> parse_money(const Decimal& value)
{
    return checked_size(value, value.to_qstring());
}

std::optional<Decimal> parse_money(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const int type = value.typeId();
    if (is_integer_type(type)) {
        if (type == QMetaType::ULongLong || type == QMetaType::UInt) {
            // Unsigned values go through text, because the upper half of their 64-bit range does
            // not fit the signed conversion used below.
            const auto u = value.toULongLong();
            return checked_size(*Decimal::from_string(std::to_string(u)), QString::number(u));
        }
        return checked_size(Decimal(value.toLongLong()), QString::number(value.toLongLong()));
    }
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double d = value.toDouble();
        const auto dec = Decimal::from_double(d);
        if (!dec)
            number_error(util::number_text(d));
        return checked_size(*dec, util::number_text(d));
    }
    const QString raw = util::text_form(value);
    const QString cleaned = clean_amount(raw);
    if (cleaned.isEmpty())
        return std::nullopt;
    // Only ASCII can be a number here; anything else fails to read.
    const QByteArray ascii = cleaned.toLatin1();
    // toLatin1() substitutes characters it cannot hold, so converting back and comparing reveals
    // them.
    if (QString::fromLatin1(ascii) != cleaned)
        number_error(raw);
    const auto dec = Decimal::from_string(std::string_view(ascii.constData(), static_cast<std::size_t>(ascii.size())));
    if (!dec)
        number_error(raw);
    return checked_size(*dec, raw);
}

std::optional<QDate> parse_date(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // The time of day is dropped, without conversion to another time zone.
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    const QString raw = util::text_form(value);
    // Tested before stripping, so a text of blanks alone goes on to the error at the end.
    if (value.typeId() == QMetaType::QString && raw.isEmpty())
        return std::nullopt;
    const QString s = util::strip(raw);
    // The two forms use different separators, so a text can match only one of them.
    if (auto d = match_date(s, true))
        return d;
    if (auto d = match_date(s, false))
        return d;
    throw ScheduleError(QStringLiteral("Не удалось распознать дату «%1».").arg(raw));
}

// Required fields are read in the order principal, months, start, so the first unusable one
// decides the message. A null spec or an unresolved kind gives no schedule and reads no amounts.
std::optional<Schedule> from_values(
    const catalog::Schedule* spec, const QVariantMap& values, const QHash<QString, QString>& labels)
{
    if (!spec)
        return std::nullopt;
    const std::optional<QString> kind = spec->resolve_kind(values);
    if (!kind)
        return std::nullopt;
    auto label_of = [&](const QString& role) {
        // A field without a label is named by its id.
        const QString fid = spec->field_of(role).value_or(QString());
        return labels.value(fid, fid);
    };
    auto fill_in = [&](const QString& role) -> ScheduleError {
        return ScheduleError(QStringLiteral("Для графика платежей заполните поле «%1».").arg(label_of(role)));
    };
    // A role without a field looks the same as a field left blank: both give an invalid QVariant.
    auto opt = [&](const QString& role) -> QVariant {
        const auto fid = spec->field_of(role);
        if (!fid || fid->isEmpty())
            return {};
        return values.value(*fid);
    };
    auto need = [&](const QString& role) -> QVariant {
        const QVariant v = opt(role);
        if (empty_value(v))
            throw fill_in(role);
        return v;
    };
    auto zero_if_none = [](const std::optional<Decimal>& d) { return (!d || d->is_zero()) ? ZERO : *d; };

    const auto principal = parse_money(need(QStringLiteral("principal")));
    // Only blanks and rouble marks: no amount was entered.
    if (!principal)
        throw fill_in(QStringLiteral("principal"));
    const auto months_d = parse_money(need(QStringLiteral("months")));
    // A months text made up of blanks or rouble marks parses to none and gets this message, not
    // the fill-in one.
    if (!months_d || !months_d->is_integral())
        throw ScheduleError(QStringLiteral("Срок графика платежей укажите целым числом месяцев."));
    // Saturation clamps a huge number instead of wrapping it, so the builders' limit of 600 months
    // still refuses it.
    const long long months = months_d->to_int64_saturated();
    const auto start = parse_date(need(QStringLiteral("start")));
    if (!start)
        throw fill_in(QStringLiteral("start"));
    // Rate and advance are parsed before the kind is looked at, so unreadable text in them fails
    // even for a kind that does not use them. The buyout is read for a lease only.
    const Decimal rate = zero_if_none(parse_money(opt(QStringLiteral("rate"))));
    const Decimal advance = zero_if_none(parse_money(opt(QStringLiteral("advance"))));
    if (*kind == u"annuity")
        return annuity(*principal, rate, months, *start);
    if (*kind == u"equal_principal")
        return equal_principal(*principal, rate, months, *start);
    if (*kind == u"installment")
        return installment(*principal, months, *start, advance);
    if (*kind == u"lease") {
        const Decimal buyout = zero_if_none(parse_money(opt(QStringLiteral("buyout"))));
        return lease(*principal, rate, months, *start, advance, buyout);
    }
    throw ScheduleError(QStringLiteral("Неизвестный вид графика: ") + *kind);
}

} // namespace verdolina::schedules
