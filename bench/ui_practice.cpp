// The practice panel's two GUI-thread costs: a result list of 20 ranked
// acts whose analysis carries placeholders of a case dictionary of 2 000
// entries (the restorer loads and decrypts the dictionary on every call),
// and the case practice table over 50 saved acts, ten of them uploaded by
// hand (each asks its submit status). Offscreen, encrypted database.
#include "gui_context.h"
#include "anon/anon_store.h"
#include "practice/store.h"
#include "ui/pages/practice/act_card.h"
#include "ui/pages/practice/practice_panel.h"
#include "ui/repo.h"

#include <QCoreApplication>
#include <QLabel>
#include <benchmark/benchmark.h>

using namespace verdolina;

namespace {

// An offscreen application context with one saved case, its claimant and defendant, and a practice
// panel switched to that case. Each benchmark builds its own, so the dictionary entries and saved
// acts one of them writes do not reach the other.
struct Screen : bench::GuiContext {
    Screen()
    {
        // Saves a party and hands back what save_party returns, which save_case below pairs with
        // the party's role.
        auto party = [&](const char* name) {
            storage::DbRow d;
            d.set("kind", QStringLiteral("ЮЛ"));
            d.set("name", QString::fromUtf8(name));
            return ui::repo::save_party(ctx->db(), d);
        };
        case_id = ui::repo::save_case(ctx->db(), ui::repo::CaseForm { .title = QStringLiteral("Поставка") },
            { { party("ООО «Ромашка»"), QStringLiteral("Истец") },
                { party("ООО «Лютик»"), QStringLiteral("Ответчик") } });
        panel = std::make_unique<ui::PracticePanel>(*ctx);
        panel->set_case(case_id);
    }
    // The panel was built on the context owned by the base class, so it has to be gone before the
    // base is torn down.
    ~Screen() { panel.reset(); }
    // Acts differ by index, so ids stay distinct within a list. The placeholder numbers are spread
    // out to touch scattered dictionary entries: act 19 names organisations 134 and 211 and person
    // 20, well inside the 1 000 of each kind that BM_ShowActs adds. Every third act is ranked
    // high, 7 of 20.
    static practice::Act act(int i)
    {
        practice::Act a;
        a.id = QStringLiteral("act-%1").arg(i);
        a.court = QStringLiteral("Арбитражный суд города Москвы");
        a.date = QStringLiteral("2023-02-01");
        a.case_no = QStringLiteral("А40-%1/2023").arg(i);
        a.act_type = QStringLiteral("решение");
        a.title = QStringLiteral("Решение о взыскании неустойки по договору поставки № %1").arg(i);
        a.url = QStringLiteral("https://kad.arbitr.ru/card/%1").arg(i);
        a.text_excerpt = QString(1500, u'т');
        a.relevance = i % 3 == 0 ? QStringLiteral("высокая") : QStringLiteral("средняя");
        a.summary = QStringLiteral("[ОРГ_%1] взыскала неустойку с [ОРГ_%2]; [ФИО_%3] представлял истца.")
                        .arg(i * 7 + 1)
                        .arg(i * 11 + 2)
                        .arg(i + 1);
        a.court_conclusion = QStringLiteral("Неустойка по договору [НОМЕР_%1] взыскана частично.").arg(i + 1);
        a.how_to_use = QStringLiteral("Сослаться на вывод о соразмерности, как и [ОРГ_%1].").arg(i + 3);
        return a;
    }
    std::int64_t case_id = 0;
    std::unique_ptr<ui::PracticePanel> panel;
};

void BM_ShowActs(benchmark::State& state)
{
    Screen s;
    {
        // This store is separate from whatever the panel reads through, so the entries reach the
        // panel only by way of the database: without save() the placeholders would have nothing to
        // resolve to.
        anon::AnonStore store(s.case_id, &s.ctx->db(), s.ctx->core->cipher.get());
        for (int i = 0; i < 1000; ++i)
            store.add(QStringLiteral("ОРГ"), QStringLiteral("ООО «Поставщик %1»").arg(i));
        for (int i = 0; i < 1000; ++i)
            store.add(QStringLiteral("ФИО"), QStringLiteral("Иванов%1 Иван Иванович").arg(i));
        store.save();
    }
    std::vector<practice::Act> acts;
    for (int i = 0; i < 20; ++i)
        acts.push_back(Screen::act(i));
    for (auto _ : state) {
        s.panel->show_acts(acts);
        // No event loop runs here, so widgets queued with deleteLater would pile up from one
        // iteration to the next. They are destroyed with the clock stopped, which keeps their
        // teardown out of the figure.
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["cards"] = double(s.panel->cards.size());
    // Counted through a freshly opened store, so the number reflects what was really written to
    // the database.
    state.counters["entries"]
        = double(anon::AnonStore(s.case_id, &s.ctx->db(), s.ctx->core->cipher.get()).entities().size());
    // The cards show real names: the dictionary was read.
    state.counters["restored"]
        = s.panel->cards.empty() || s.panel->cards[0]->analysis->text().contains(QStringLiteral("[ОРГ_")) ? 0 : 1;
}
BENCHMARK(BM_ShowActs)->Unit(benchmark::kMillisecond);

void BM_ReloadSaved(benchmark::State& state)
{
    Screen s;
    std::vector<practice::Act> acts;
    for (int i = 0; i < 40; ++i)
        acts.push_back(Screen::act(i));
    // 40 found acts here and 10 uploads below make the 50 rows that the counter at the end should
    // confirm.
    practice::save_acts(s.ctx->db(), s.case_id, acts);
    const util::Json meta = { { "court", "Суд" }, { "date", "2023-05-06" }, { "case_no", "2-1/2023" },
        { "act_type", "решение" }, { "title", "" }, { "url", nullptr }, { "court_level", "first" } };
    // All ten uploads share the same metadata, and only the id in the submit reply, n0 to n9,
    // tells them apart.
    for (int i = 0; i < 10; ++i)
        practice::store_upload(s.ctx->db(), *s.ctx->core->cipher, s.case_id, meta, QString(3000, u'о'),
            QString(3000, u'р'), util::Json { { "status", "inserted" }, { "id", "n" + std::to_string(i) } });
    for (auto _ : state)
        s.panel->reload_saved();
    state.counters["rows"] = double(s.panel->saved.size());
}
BENCHMARK(BM_ReloadSaved)->Unit(benchmark::kMillisecond);

} // namespace
