// The built-in catalogue: valid, large enough for the self-test, and every
// type usable: prepared with sample values its request parses as XML, and
// every schedule type computes its schedule or names its missing amount.
#include "catalog/manager.h"
#include "schedules/inputs.h"
#include "ui/docgen/docgen.h"
#include "ui/repo_fixture.h"

#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::catalog;

namespace {

// Gives the raw document, which validate takes, while load_builtin returns the ready catalogue.
// EXPECT is used because ASSERT needs a function returning void.
util::Json builtin_json()
{
    QFile f(BUILTIN_PATH);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return util::parse(f.readAll());
}

// A sample value per field type; advance and buyout stay below the price.
QVariant sample(const Field& f)
{
    if (f.type == u"money")
        return f.id == u"advance" ? QStringLiteral("10 000,00")
            : f.id == u"buyout"   ? QStringLiteral("1 000,00")
                                  : QStringLiteral("100 000,00");
    if (f.type == u"number")
        return QStringLiteral("12");
    if (f.type == u"date")
        return QStringLiteral("01.02.2025");
    if (f.type == u"bool")
        return true;
    // Takes the first option, so a select must have at least one. For the loan's repayment field
    // that option must also lead to a schedule, as the preparation test demands one from each type
    // that declares it.
    if (f.type == u"select")
        return QString::fromStdString(f.options.front().get<std::string>());
    if (f.type == u"textarea")
        return QStringLiteral("Обстоятельства изложены в приложенных документах.");
    return QStringLiteral("Образец");
}

// Party fields are left out because prepare receives the parties in a separate map.
QVariantMap sample_values(const DocType& t)
{
    QVariantMap v;
    for (const Field& f : t.fields)
        if (f.type != u"party")
            v.insert(f.id, sample(f));
    return v;
}

} // namespace

TEST(BuiltinCatalogue, ValidAndShapedAsTheCodeExpects)
{
    const util::Json doc = builtin_json();
    // validate returns a list of problems; comparing it with an empty list prints them when the
    // test fails.
    EXPECT_EQ(validate(doc), QStringList());
    const CatalogPtr cat = load_builtin();
    EXPECT_GE(cat->type_count(), 88u); // the self-test's floor
    EXPECT_EQ(version_key(cat->version).size(), 4u);
    QStringList kinds;
    for (const Kind& k : cat->kinds) {
        kinds << k.id;
        EXPECT_FALSE(k.types.empty()) << k.id.toStdString();
        for (const DocType& t : k.types) {
            SCOPED_TRACE(t.id.toStdString());
            if (k.id == u"statement" || k.id == u"complaint") {
                // ASSERT stops the test here, before the next line would dereference a missing
                // field.
                ASSERT_TRUE(t.field("addressee"));
                EXPECT_EQ(t.field("addressee")->type, "text");
            }
            if (k.id == u"contract") {
                EXPECT_TRUE(t.field("number"));
                ASSERT_TRUE(t.field("date"));
                EXPECT_EQ(t.field("date")->type, "date");
            }
            // A type with a schedule must also offer it as an attachment, and the catalogue must
            // mark that attachment as deterministic.
            if (t.schedule) {
                EXPECT_TRUE(t.attachments.contains("payment_schedule"));
                EXPECT_TRUE(cat->is_deterministic("payment_schedule"));
            }
            for (const Field& f : t.fields) {
                if (f.type == u"money" || f.type == u"date") {
                    EXPECT_TRUE(f.hint.is_string()) << f.id.toStdString();
                }
            }
        }
    }
    // Compares the order as well as the set, so adding, dropping or moving a kind fails here.
    EXPECT_EQ(kinds, KIND_IDS);
    // The five floors add up to 38 + 20 + 12 + 10 + 8 = 88, the same as the overall floor above.
    EXPECT_GE(cat->kind("contract")->types.size(), 38u);
    EXPECT_GE(cat->kind("statement")->types.size(), 20u);
    EXPECT_GE(cat->kind("complaint")->types.size(), 12u);
    EXPECT_GE(cat->kind("act")->types.size(), 10u);
    EXPECT_GE(cat->kind("power_of_attorney")->types.size(), 8u);

    // The loan chooses its schedule by the way it is repaid.
    const DocType& loan = *cat->find("loan_agreement")->second;
    const Schedule& s = *loan.schedule;
    // The user's choice is matched by its wording, so rewording an option of this field can lose
    // the schedule. Repayment in one sum resolves to no kind, which is a valid answer and not an
    // error.
    EXPECT_EQ(s.kind_field, "repayment");
    EXPECT_EQ(s.resolve_kind({ { "repayment", "аннуитетными платежами" } }), "annuity");
    EXPECT_EQ(s.resolve_kind({ { "repayment", "дифференцированными платежами" } }), "equal_principal");
    EXPECT_EQ(s.resolve_kind({ { "repayment", "единовременно в конце срока" } }), std::nullopt);
    // Here the kind is fixed by the type itself and does not depend on a field.
    EXPECT_EQ(cat->find("instalment_sale_agreement")->second->schedule->kind, "installment");
    EXPECT_TRUE(cat->find("instalment_sale_agreement")->second->schedule->field_of("advance"));
    const Schedule& lease = *cat->find("leasing_agreement")->second->schedule;
    EXPECT_EQ(lease.kind, "lease");
    for (const char* role : { "rate", "advance", "buyout" })
        EXPECT_TRUE(lease.field_of(role)) << role;
}

// One individual and one company, so that both sorts of party pass through preparation. The base
// class is constructed first, so its members are ready when these initialisers run.
struct BuiltinPrepare : verdolina::testing::RegisterDb {
    std::int64_t person = party(QStringLiteral("Иванов Иван Иванович"), QStringLiteral("ФЛ"));
    std::int64_t company = party(QStringLiteral("ООО «Ромашка»"), QStringLiteral("ЮЛ"));
};

TEST_F(BuiltinPrepare, EveryTypePreparesAndItsRequestIsXml)
{
    const CatalogPtr cat = load_builtin();
    docgen::PrepareEnv env { db, {} };
    // Counted so that the schedule checks cannot be skipped unnoticed. The expected three are the
    // loan, the instalment sale and the lease.
    int schedules_seen = 0;
    for (const Kind& k : cat->kinds) {
        for (const DocType& t : k.types) {
            SCOPED_TRACE(t.id.toStdString());
            docgen::Parties parties;
            int i = 0;
            // Roles alternate: the first gets the person, the second the company, the third the
            // person again. Party fields, handled next, are keyed by their label and not by their
            // id.
            for (const QString& role : t.roles)
                parties[role] = (i++ % 2) ? company : person;
            for (const Field& f : t.fields)
                if (f.type == u"party")
                    parties[f.label] = person;
            const QVariantMap values = sample_values(t);
            docgen::Prepared p;
            // Caught only to show the program's own message. FAIL leaves the whole test, so later
            // types are not tried after a failure.
            try {
                p = docgen::prepare(env, cat, t.id, values, parties);
            } catch (const Error& e) {
                FAIL() << e.message().toStdString();
            }
            const std::string block = docgen::build_request(p, "2025-02-01")[0]["content"][0]["text"];
            // The parser reports atEnd() after an error too, so the loop ends on malformed text
            // and hasError() then tells the two endings apart.
            QXmlStreamReader xml(QString::fromStdString(block));
            while (!xml.atEnd())
                xml.readNext();
            EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << "\n" << block;
            if (!t.schedule)
                continue;
            ++schedules_seen;
            ASSERT_TRUE(p.schedule);
            EXPECT_FALSE(p.schedule->rows.empty());
            // The kind chosen but its inputs left empty: the amount is named.
            QVariantMap empty = values;
            // Removes the inputs of the schedule from a copy, leaving the other values, such as
            // the loan's way of repayment, in place.
            for (const auto& [role, fid] : t.schedule->fields)
                empty.remove(fid);
            const QString principal = t.field(*t.schedule->field_of("principal"))->label;
            try {
                // All the inputs are missing at once, yet the message must name the principal, so
                // that one has to be reported first. Its label is passed in because the user
                // should see the field's caption and not its id.
                schedules::from_values(&*t.schedule, empty, { { *t.schedule->field_of("principal"), principal } });
                // Reached only if nothing was thrown. It records a failure without throwing, so
                // the handler below cannot swallow it.
                ADD_FAILURE() << "no error";
            } catch (const schedules::ScheduleError& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Для графика платежей заполните поле «%1».").arg(principal));
            }
        }
    }
    EXPECT_EQ(schedules_seen, 3);
}
