// One rebuild of the create-document form for a catalogue type of 40 fields
// of every kind, two roles and two party fields, the party directory holding
// 200 parties, on a page shown offscreen with the program's theme (budget
// 50 ms): the old form destroyed, the new one built, its pickers filled and
// its layout settled. Baseline: the directory read alone.
#include "gui_context.h"
#include "ui/pages/create_page.h"
#include "ui/repo.h"
#include "util/json.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <benchmark/benchmark.h>
#include <fstream>

using namespace verdolina;
using util::Json;

namespace {

constexpr int kFields = 40;
constexpr int kParties = 200;

Json wide_catalog()
{
    const char* types[] = { "text", "textarea", "date", "select", "bool", "money", "number", "text" };
    Json fields = Json::array();
    for (int i = 0; i < kFields - 2; ++i) {
        Json f = { { "id", "f" + std::to_string(i) }, { "label", "Поле номер " + std::to_string(i) },
            { "type", types[i % 8] }, { "required", i % 3 == 0 }, { "hint", "Подсказка к полю" } };
        if (f["type"] == "select")
            f["options"] = Json::array({ "первый", "второй", "третий" });
        fields.push_back(f);
    }
    fields.push_back({ { "id", "g1" }, { "label", "Поручитель" }, { "type", "party" } });
    fields.push_back({ { "id", "g2" }, { "label", "Представитель" }, { "type", "party" } });
    Json type = { { "id", "wide" }, { "title", "Договор на 40 полей" }, { "legal_basis", "ГК РФ" },
        { "roles", Json::array({ "Сторона 1", "Сторона 2" }) }, { "task_type", "create_document" },
        { "fields", fields }, { "attachments", Json::array() }, { "schedule", nullptr } };
    return { { "version", "2099.01.01-1" }, { "attachments", Json::object() },
        { "kinds",
            Json::array({ { { "id", "contract" }, { "title", "Договоры" }, { "types", Json::array({ type }) } } }) } };
}

struct Screen : bench::GuiContext {
    Screen()
    {
        std::ofstream(ctx->core->paths.root / "catalog.json") << util::dumps(Json { { "catalog", wide_catalog() } });
        for (int i = 0; i < kParties; ++i) {
            storage::DbRow d;
            d.set("kind", i % 2 ? QStringLiteral("ЮЛ") : QStringLiteral("ФЛ"));
            d.set("name", QStringLiteral("Участник %1").arg(i));
            ui::repo::save_party(ctx->db(), d);
        }
        page = std::make_unique<ui::CreateDocPage>(*ctx);
        page->_refreshed = true; // no catalogue refresh from the network
        page->resize(1100, 800);
        page->show();
        QCoreApplication::processEvents();
    }
    std::unique_ptr<ui::CreateDocPage> page;
};

void BM_FormRebuild40Fields(benchmark::State& state)
{
    Screen s;
    for (auto _ : state) {
        s.page->_build_form();
        // The new body's layout and first paint request.
        QCoreApplication::sendPostedEvents();
        benchmark::DoNotOptimize(s.page->scroll->widget()->sizeHint());
    }
    state.counters["inputs"] = static_cast<double>(s.page->inputs.size());
    state.counters["pickers"] = static_cast<double>(s.page->party_boxes.size());
}
BENCHMARK(BM_FormRebuild40Fields)->Unit(benchmark::kMillisecond);

void BM_PartyDirectoryRead(benchmark::State& state)
{
    Screen s;
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::repo::list_parties(s.ctx->db()));
}
BENCHMARK(BM_PartyDirectoryRead)->Unit(benchmark::kMillisecond);

} // namespace
