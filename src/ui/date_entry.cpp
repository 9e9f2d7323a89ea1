/*
 * Decides whether a date typed into a dialog may be used. The accept method runs refusal first, a
 * check of the value alone, and goes on to confirmed, which may open a prompt, when nothing was
 * refused. Confirmed dates are kept in the DateEntryCheck object, so a new object asks again.
 */
#include "ui/date_entry.h"

#include "deadlines/calendar.h"
#include "ui/msg.h"
#include "util/iso_date.h"

#include <QDateEdit>

namespace verdolina::ui {

namespace {

QString shown(const QDate& d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

void limit_to_case_years(QDateEdit* edit)
{
    edit->setDateRange(QDate(deadlines::FIRST_CASE_YEAR, 1, 1), QDate(deadlines::LAST_CASE_YEAR, 12, 31));
    edit->setToolTip(
        QStringLiteral("Год — от %1 до %2.").arg(deadlines::FIRST_CASE_YEAR).arg(deadlines::LAST_CASE_YEAR));
}

DateEntryCheck::DateEntryCheck(std::function<QDate()> today_fn)
    : today(std::move(today_fn))
{
}

std::optional<QString> DateEntryCheck::refusal(const std::optional<QDate>& d, const QString& typed)
{
    if (!d || !d->isValid())
        return QStringLiteral("Дата «") + typed
            + QStringLiteral("» невозможна: укажите существующую дату в виде ДД.ММ.ГГГГ.");
    if (!deadlines::within_case_years(*d))
        return QStringLiteral("Дата «") + shown(*d)
            + QStringLiteral("» вне допустимых пределов: укажите год от %1 до %2.")
                  .arg(deadlines::FIRST_CASE_YEAR)
                  .arg(deadlines::LAST_CASE_YEAR);
    return std::nullopt;
}

bool DateEntryCheck::confirmed(QWidget* parent, const QDate& d)
{
    const QDate now = today();
    // Both ends count as near: with today at 10.03.2025, the dates 10.03.2015 to 10.03.2035 pass
    // without a question.
    const bool near = d >= util::add_months(now, -12 * PLAUSIBLE_DATE_YEARS)
        && d <= util::add_months(now, 12 * PLAUSIBLE_DATE_YEARS);
    if (near || confirmed_.contains(d))
        return true;
    // A refusal here is not stored, so entering the same date again brings the question back.
    if (!msg::ask(parent, QStringLiteral("Дата ") + shown(d) + QStringLiteral(" — верно?")))
        return false;
    confirmed_.insert(d);
    return true;
}

bool DateEntryCheck::accept(QWidget* parent, const std::optional<QDate>& d, const QString& typed,
    const std::function<void(const QString&)>& refuse)
{
    if (const auto why = refusal(d, typed)) {
        refuse(*why);
        return false;
    }
    // With no refusal, d is known to hold a valid date and can be dereferenced.
    return confirmed(parent, *d);
}

} // namespace verdolina::ui
