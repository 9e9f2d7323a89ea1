// Amounts and dates as typed, and the schedule of a catalogue type from its
// form: every failure text, and the order in which failures come.
#include "schedules/inputs.h"
#include "support/user_error.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::schedules;
using util::Decimal;

namespace {

// Folds the three outcomes of parse_money into one string so that a single table can cover them:
// the decimal's own text, "none" for an empty optional, or the error message. The decimal is
// printed unformatted, which is why "1e3" is expected as "1E+3" and not as "1000".
QString money(const QVariant& v)
{
    try {
        const auto d = parse_money(v);
        return d ? d->to_qstring() : QStringLiteral("none");
    } catch (const ScheduleError& e) {
        return e.message();
    }
}

// Maps each schedule role to a form field id that differs from it (except rate), so code that
// looked a value up by role name would not find it. With the switch on, the answer in "how"
// decides the kind: "странно" gives "monthly" even though s.kind holds another value.
catalog::Schedule spec(const QString& kind, bool with_switch = false)
{
    catalog::Schedule s;
    s.kind = kind;
    s.fields = { { "principal", "sum" }, { "months", "term" }, { "start", "from" }, { "rate", "rate" },
        { "advance", "adv" }, { "buyout", "buy" } };
    if (with_switch) {
        s.kind_field = QStringLiteral("how");
        s.kind_map = util::Json { { "аннуитетными платежами", "annuity" }, { "странно", "monthly" } };
    }
    return s;
}

// Rate, advance and buyout have no label here. The cases that break those fields expect a message
// that quotes the typed text, so no label is needed for them.
const QHash<QString, QString> kLabels = { { "sum", "Сумма займа" }, { "term", "Срок" }, { "from", "Дата выдачи" } };

// A key listed twice keeps its last value, since QVariantMap::insert replaces an existing entry.
QVariantMap form(std::initializer_list<std::pair<const char*, QVariant>> items)
{
    QVariantMap m;
    for (const auto& [k, v] : items)
        m.insert(QString::fromUtf8(k), v);
    return m;
}

} // namespace

TEST(ScheduleInputs, ParseMoney)
{
    // The two no-break spaces are built from their code points because in a literal they could not
    // be told from an ordinary space.
    const QString nbsp = QString(QChar(0x00A0));
    const QString nnbsp = QString(QChar(0x202F));
    // Spaces of all three sorts vanish and a single comma acts as the decimal point, but a comma
    // together with a point is refused rather than guessed at. A rouble mark may stand before or
    // after the number, in either case; the bare letter "р" counts only with its dot. Digits must
    // be ASCII. A mark without a number is no amount, not an error. The size limit lies between
    // 999999999999999.99, which is accepted, and 10^15, which is refused. The double 0.1 must come
    // out as "0.1", not as its long binary expansion.
    const std::vector<std::pair<QVariant, QString>> cases = {
        { QStringLiteral("1 000 000,50 ₽"), "1000000.50" },
        { QStringLiteral("1") + nbsp + "000" + nnbsp + "000,50", "1000000.50" },
        { QStringLiteral("1000 руб."), "1000" },
        { QStringLiteral("1000 РУБ"), "1000" },
        { QStringLiteral("1000 р."), "1000" },
        { QStringLiteral("руб. 1000"), "1000" },
        { QStringLiteral("1000 р"), "Не удалось распознать число «1000 р»." },
        { QStringLiteral("1000 рублей"), "Не удалось распознать число «1000 рублей»." },
        { QStringLiteral("1,000,000.50"), "Не удалось распознать число «1,000,000.50»." },
        { QStringLiteral("1.000,50"), "Не удалось распознать число «1.000,50»." },
        { QStringLiteral("NaN"), "Не удалось распознать число «NaN»." },
        { QStringLiteral("١٢"), "Не удалось распознать число «١٢»." },
        { QStringLiteral("-5"), "-5" },
        { QStringLiteral("1e3"), "1E+3" },
        { QStringLiteral("₽"), "none" },
        { QStringLiteral("руб."), "none" },
        { QStringLiteral("   "), "none" },
        { QString(), "none" },
        { QVariant(), "none" },
        { QStringLiteral("999 999 999 999 999,99"), "999999999999999.99" },
        { QStringLiteral("1 000 000 000 000 000"), "Слишком большое число «1 000 000 000 000 000»." },
        { QStringLiteral("1e999999999999"), "Слишком большое число «1e999999999999»." },
        { QVariant(1000), "1000" },
        { QVariant(0.1), "0.1" },
        { QVariant(1e300), "Слишком большое число «1e+300»." },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(money(in), out) << in.toString().toStdString();
}

TEST(ScheduleInputs, ParseDate)
{
    // Day and month may have one or two digits in both notations, and outer spaces are ignored.
    for (const char* t : { "5.3.2024", "05.03.2024", " 05.03.2024 ", "2024-03-05", "2024-3-5" })
        EXPECT_EQ(parse_date(QString::fromUtf8(t)), QDate(2024, 3, 5)) << t;
    EXPECT_EQ(parse_date(QDate(2024, 3, 5)), QDate(2024, 3, 5));
    // The time of day is dropped without rounding: one minute before midnight still gives the same
    // day.
    EXPECT_EQ(parse_date(QDateTime(QDate(2024, 3, 5), QTime(23, 59))), QDate(2024, 3, 5));
    // A null string or null variant means no date was given. A string of two spaces is different:
    // it is in the list of failures below.
    EXPECT_EQ(parse_date(QString()), std::nullopt);
    EXPECT_EQ(parse_date(QVariant()), std::nullopt);
    // Besides the impossible 31 February, these pin the strictness of the format: a four-digit
    // year, at most two digits for the day, no trailing text and no slashes. The message must
    // quote the input untrimmed, as the case of two spaces shows.
    for (const char* t : { "31.02.2024", "05.03.24", "  ", "05.03.2024г", "005.03.2024", "2024/03/05" })
        EXPECT_EQ(verdolina::testing::error_text<ScheduleError>([&] { parse_date(QString::fromUtf8(t)); }),
            QStringLiteral("Не удалось распознать дату «%1».").arg(QString::fromUtf8(t)))
            << t;
}

TEST(ScheduleInputs, FromValuesNeedsNoInputWithoutAKind)
{
    // A null spec is allowed and simply means that there is no schedule.
    EXPECT_FALSE(from_values(nullptr, {}));
    const auto sw = spec("annuity", true);
    // "единовременно" maps to no kind: nothing is read, nothing fails.
    EXPECT_FALSE(from_values(&sw, form({ { "how", QStringLiteral("единовременно") } })));
    // The switch field is absent from the form altogether, which counts as no kind, although the
    // spec names "annuity" itself.
    EXPECT_FALSE(from_values(&sw, {}));
    const auto s = from_values(&sw,
        form({ { "how", QStringLiteral("аннуитетными платежами") }, { "sum", "1000" }, { "term", "3" },
            { "from", "31.01.2024" }, { "rate", "12" } }),
        kLabels);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kind, "annuity");
    // An annuity has no advance row, so index 2 is the third and last instalment. It pays 336.66
    // of remaining principal plus 3.37 interest, one kopeck more than the two rows of 340.02
    // before it.
    EXPECT_EQ(s->rows[2].payment, *Decimal::from_string("340.03"));
}

TEST(ScheduleInputs, FromValuesFailsInOrder)
{
    const auto lease_spec = spec("lease");
    // A complete, valid lease form. Each case below spoils exactly one field of it, so the
    // expected text can be traced to that field.
    const auto ok = form({ { "sum", "1200" }, { "term", "2" }, { "from", "31.01.2024" }, { "rate", "12" },
        { "adv", "200" }, { "buy", "100" } });
    // Works on a copy, so one case cannot affect the next.
    auto with = [&](const char* key, const QVariant& v) {
        QVariantMap m = ok;
        m.insert(QString::fromUtf8(key), v);
        return m;
    };
    // Covers a term that is a number but not whole ("12,5") and also one with only a rouble mark.
    // The latter differs from the sum field, where a lone mark gives the fill-in message; an empty
    // term still gets the fill-in message.
    const QString whole = QStringLiteral("Срок графика платежей укажите целым числом месяцев.");
    const std::vector<std::pair<QVariantMap, QString>> cases = {
        { with("sum", ""), QStringLiteral("Для графика платежей заполните поле «Сумма займа».") },
        // Only a rouble mark: no amount, the same fill-in error.
        { with("sum", "₽"), QStringLiteral("Для графика платежей заполните поле «Сумма займа».") },
        { with("sum", "abc"), QStringLiteral("Не удалось распознать число «abc».") },
        { with("term", QVariant()), QStringLiteral("Для графика платежей заполните поле «Срок».") },
        { with("term", "12,5"), whole },
        { with("term", "₽"), whole },
        { with("term", "0"), QStringLiteral("Срок для графика платежей: от 1 до 600 месяцев.") },
        { with("from", ""), QStringLiteral("Для графика платежей заполните поле «Дата выдачи».") },
        { with("from", "31.02.2024"), QStringLiteral("Не удалось распознать дату «31.02.2024».") },
        { with("rate", "x"), QStringLiteral("Не удалось распознать число «x».") },
        { with("adv", "y"), QStringLiteral("Не удалось распознать число «y».") },
        { with("buy", "z"), QStringLiteral("Не удалось распознать число «z».") },
    };
    for (const auto& c : cases) {
        // Plain references instead of structured bindings, because the lambda below captures them
        // and C++ before C++20 does not allow a structured binding to be captured.
        const QVariantMap& values = c.first;
        const QString& text = c.second;
        EXPECT_EQ(
            verdolina::testing::error_text<ScheduleError>([&] { from_values(&lease_spec, values, kLabels); }), text)
            << text.toStdString();
    }
    // Without a label the field id stands in.
    EXPECT_EQ(verdolina::testing::error_text<ScheduleError>([&] { from_values(&lease_spec, with("sum", ""), {}); }),
        QStringLiteral("Для графика платежей заполните поле «sum»."));
    // Rate and advance are read even where unused.
    const auto inst = spec("installment");
    // An instalment plan charges no interest, yet unreadable text in its rate field must still be
    // reported.
    EXPECT_EQ(verdolina::testing::error_text<ScheduleError>([&] { from_values(&inst, with("rate", "x"), kLabels); }),
        QStringLiteral("Не удалось распознать число «x»."));
    // An empty rate, unlike an unreadable one, does not stop an instalment plan.
    EXPECT_EQ(from_values(&inst, with("rate", ""), kLabels)->kind, "installment");
    // An unknown kind comes after every input was read.
    const auto odd = spec("annuity", true);
    // The form is valid at first, so only the kind can fail. Adding an unreadable advance then
    // leaves two faults in one form, and the advance must be the one reported.
    QVariantMap m = ok;
    m.insert("how", QStringLiteral("странно"));
    EXPECT_EQ(verdolina::testing::error_text<ScheduleError>([&] { from_values(&odd, m, kLabels); }),
        QStringLiteral("Неизвестный вид графика: monthly"));
    m.insert("adv", "y");
    EXPECT_EQ(verdolina::testing::error_text<ScheduleError>([&] { from_values(&odd, m, kLabels); }),
        QStringLiteral("Не удалось распознать число «y»."));
    // «12,0» and «1e1» are whole terms.
    EXPECT_EQ(from_values(&lease_spec, with("term", "1e1"), kLabels)->regular().size(), 10u);
    EXPECT_EQ(from_values(&lease_spec, with("term", "12,0"), kLabels)->regular().size(), 12u);
}
