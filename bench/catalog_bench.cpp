// Budgets of document creation: a 600-row lease schedule (5 ms), the
// built-in catalogue read at page construction (30 ms; its JSON decoding
// alone is the baseline) and prepare() of a 20-field form (200 ms).
#include "catalog/manager.h"
#include "schedules/schedule.h"
#include "storage/database.h"
#include "support/temp_dir.h"
#include "ui/docgen/docgen.h"
#include "ui/repo.h"

#include <QFile>
#include <benchmark/benchmark.h>

using namespace verdolina;
using util::Decimal;

namespace {

void BM_LeaseSchedule600(benchmark::State& state)
{
    const Decimal cost = *Decimal::from_string("12345678.90");
    const Decimal rate = *Decimal::from_string("17.5");
    // Starting on the 31st makes the schedule pass through months that have no such day.
    const QDate start(2025, 1, 31);
    for (auto _ : state) {
        auto s = schedules::lease(
            cost, rate, 600, start, *Decimal::from_string("1000000"), *Decimal::from_string("10000"));
        // A term of 600 is expected to give 602 rows, two more than the term. Any other count is
        // reported as an error, so that a time for a different amount of work does not pass as a
        // result.
        if (s.rows.size() != 602)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(s);
    }
}
// With false, the five single runs are printed beside their mean, median and deviation.
BENCHMARK(BM_LeaseSchedule600)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);

QByteArray builtin_bytes()
{
    QFile f(catalog::BUILTIN_PATH);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void BM_BuiltinCatalogueJsonOnly(benchmark::State& state)
{
    // Read once before the loop, so the baseline holds the decoding alone and no file access.
    const QByteArray bytes = builtin_bytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(util::parse(bytes));
}
BENCHMARK(BM_BuiltinCatalogueJsonOnly)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_LoadBuiltinCatalogue(benchmark::State& state)
{
    // What this takes beyond BM_BuiltinCatalogueJsonOnly is the cost of loading on top of JSON
    // decoding.
    for (auto _ : state) {
        auto cat = catalog::load_builtin();
        benchmark::DoNotOptimize(cat);
    }
}
BENCHMARK(BM_LoadBuiltinCatalogue)->Unit(benchmark::kMillisecond)->Repetitions(5);

// A type of 20 fields of every kind, free text among them, with a schedule.
catalog::CatalogPtr twenty_field_catalogue()
{
    util::Json fields = util::Json::array();
    const char* types[]
        = { "text", "textarea", "number", "money", "date", "bool", "select", "text", "textarea", "money" };
    // The ten types are gone through twice, so f0 and f10 are both text, and f6 and f16 are the
    // two selects that get options.
    for (int i = 0; i < 20; ++i) {
        util::Json f = { { "id", "f" + std::to_string(i) }, { "label", "Поле " + std::to_string(i) },
            { "type", types[i % 10] } };
        if (std::string(types[i % 10]) == "select")
            f["options"] = { "да", "нет" };
        fields.push_back(f);
    }
    // The schedule names its fields by id, and the ids follow the order of `types`: f3 is money,
    // f2 a number and f4 a date. Reordering that table would point the schedule at fields of the
    // wrong type. The attachment key must also stay the same in both places where it is written.
    util::Json doc = {
        { "version", "2025.01.01-1" },
        { "attachments", { { "payment_schedule", { { "title", "График платежей" }, { "deterministic", true } } } } },
        { "kinds",
            { { { "id", "contract" }, { "title", "Договоры" },
                { "types",
                    { { { "id", "big" }, { "title", "Договор" }, { "legal_basis", "ГК РФ" },
                        { "roles", { "Займодавец", "Заёмщик" } }, { "task_type", "create_document" },
                        { "fields", fields }, { "attachments", { "payment_schedule" } },
                        { "schedule",
                            { { "kind", "annuity" },
                                { "fields",
                                    { { "principal", "f3" }, { "months", "f2" }, { "start", "f4" } } } } } } } } } } }
    };
    return catalog::parse(doc);
}

void BM_Prepare20Fields(benchmark::State& state)
{
    // Declared before the database, so it is destroyed after it and the folder outlives the open
    // file.
    testing::TempDir dir;
    auto db = storage::open_database(dir / "data.db", QByteArray(32, 'k'));
    storage::DbRow a, b;
    a.set("kind", QStringLiteral("ФЛ"));
    a.set("name", QStringLiteral("Иванов Иван Иванович"));
    b.set("kind", QStringLiteral("ЮЛ"));
    b.set("name", QStringLiteral("ООО «Ромашка»"));
    const auto ida = ui::repo::save_party(*db, a);
    const auto idb = ui::repo::save_party(*db, b);
    const auto cat = twenty_field_catalogue();
    QVariantMap values;
    // The text holds the names of both saved parties, an address, a phone number and a date, so
    // there is something to recognise in each of the eight text and textarea fields.
    const QString free = QStringLiteral("Иванов Иван Иванович передаёт ООО «Ромашка» ключи по адресу г. Москва, ул. "
                                        "Тверская, д. 1, телефон +7 916 123-45-67, 1 февраля 2025 года.");
    // Values are chosen by type, so fields of one type get the same answer. The schedule thus gets
    // 24 months from f2, a principal of 1 000 000,00 from f3 and a start of 01.02.2025 from f4.
    // The last branch is left with the selects, and its answer is one of their options.
    for (const auto& f : cat->kinds[0].types[0].fields) {
        if (f.type == u"text" || f.type == u"textarea")
            values[f.id] = free;
        else if (f.type == u"number")
            values[f.id] = QStringLiteral("24");
        else if (f.type == u"money")
            values[f.id] = QStringLiteral("1 000 000,00");
        else if (f.type == u"date")
            values[f.id] = QStringLiteral("01.02.2025");
        else if (f.type == u"bool")
            values[f.id] = true;
        else
            values[f.id] = QStringLiteral("да");
    }
    // The keys repeat the roles of the "big" type in twenty_field_catalogue() and must change
    // together with them.
    const docgen::Parties parties = { { "Займодавец", ida }, { "Заёмщик", idb } };
    docgen::PrepareEnv env { *db, {} };
    // The first call loads the recogniser and the dictionary: not counted.
    docgen::prepare(env, cat, "big", values, parties);
    for (auto _ : state) {
        auto p = docgen::prepare(env, cat, "big", values, parties);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_Prepare20Fields)->Unit(benchmark::kMillisecond)->Repetitions(3);

} // namespace
