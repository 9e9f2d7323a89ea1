#pragma once
// The one check of a date the lawyer enters, shared by the date fields of
// the event and deadline dialogs and of the criminal appeal form: a date
// that cannot be, or lies outside the case years 1900-2100, is refused
// with a Russian text; one more than ten years from today is asked about
// once through the prompt table («Дата 01.02.2040 — верно?»).
#include <QDate>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class QDateEdit;
class QWidget;

namespace verdolina::ui {

// How far from today a date is taken without a question.
inline constexpr int PLAUSIBLE_DATE_YEARS = 10;

// Keeps a date field to the case years, with a tool tip saying so.
void limit_to_case_years(QDateEdit* edit);

class DateEntryCheck {
public:
    explicit DateEntryCheck(std::function<QDate()> today = &QDate::currentDate);

    // The refusal of an entered date, none when it may be used. `d` is
    // none for a text that is no date; `typed` is the text as entered,
    // named in that refusal.
    static std::optional<QString> refusal(const std::optional<QDate>& d, const QString& typed = {});
    // True for a date within PLAUSIBLE_DATE_YEARS of today, or one the
    // lawyer confirmed; a «Да» is remembered, so the question comes once.
    bool confirmed(QWidget* parent, const QDate& d);
    // Both in turn; a refusal goes to `refuse` and gives false.
    bool accept(QWidget* parent, const std::optional<QDate>& d, const QString& typed,
        const std::function<void(const QString&)>& refuse);

    std::function<QDate()> today;

private:
    QSet<QDate> confirmed_;
};

} // namespace verdolina::ui
