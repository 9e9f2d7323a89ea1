#pragma once
// Amounts and dates as the lawyer types them ("1 000 000,50 ₽", "5.3.2024"),
// and the payment schedule of a catalogue type computed from its form.
#include "catalog/catalog.h"
#include "schedules/schedule.h"

#include <QDate>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace verdolina::schedules {

// An exact amount, or none for nothing, an empty text or one of blanks and
// rouble marks only. ScheduleError for a text that is not a number and for
// a magnitude of MONEY_LIMIT or more. Integers and decimals are taken as
// they are, a double by its shortest digits; anything else by its text.
std::optional<Decimal> parse_money(const QVariant& value);
std::optional<Decimal> parse_money(const Decimal& value);
// A date from a QDate, a QDateTime, or a text "d.m.yyyy" or "yyyy-m-d";
// none for nothing or the empty text; ScheduleError otherwise.
std::optional<QDate> parse_date(const QVariant& value);

// The schedule of a type for these form values, or none when the type has
// none or the form chose a kind without one. `labels` names the fields in
// the fill-in messages.
std::optional<Schedule> from_values(
    const catalog::Schedule* spec, const QVariantMap& values, const QHash<QString, QString>& labels = {});

} // namespace verdolina::schedules
