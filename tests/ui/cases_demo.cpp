// The case register as a lawyer would see it, for screenshots: the main
// window over a throw-away data folder holding 50 generated cases, the list
// «Мои дела», a case card's general tab and its events tab. Usage:
// ui_cases_demo OUTPUT_DIR (see scripts/screenshot).
#include "crm/crm.h"
#include "demo_util.h"
#include "support/temp_dir.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/pages/case_card.h"
#include "ui/pages/cases.h"
#include "ui/repo.h"
#include "ui/widgets.h"
#include "ui/window_services_from_context.h"

#include <QTabWidget>

using namespace verdolina;
using namespace verdolina::ui;

namespace {

// The returned id is what ties a person or firm to the cases below. Only kind and name are set;
// the default kind is for a person, and firms pass «ЮЛ».
std::int64_t party(storage::Database& db, const QString& name, const QString& kind = QStringLiteral("ФЛ"))
{
    storage::DbRow d;
    d.set("kind", kind);
    d.set("name", name);
    return repo::save_party(db, d);
}

// 50 cases over a few clients, branches and stages, one of them archived.
std::int64_t fill_register(storage::Database& db)
{
    const QStringList people = { "Иванов Иван Иванович", "Петрова Анна Сергеевна", "Сидоров Павел Олегович",
        "Кузнецова Мария Викторовна", "Смирнов Алексей Петрович" };
    const QStringList firms = { "ООО «Северная звезда»", "АО «Вектор»", "ООО «Ромашка»", "ПАО «Банк Восход»" };
    std::vector<std::int64_t> persons, companies;
    for (const QString& p : people)
        persons.push_back(party(db, p));
    for (const QString& f : firms)
        companies.push_back(party(db, f, QStringLiteral("ЮЛ")));
    // Marks the first three of the five persons as clients. persons[i] is unchecked, so the bound
    // must not exceed the number of names in people.
    for (std::size_t i = 0; i < 3; ++i)
        crm::set_client(db, persons[i], true);
    const QStringList subjects = { "о взыскании неустойки по договору долевого участия", "о взыскании долга по займу",
        "о защите прав потребителя", "о восстановлении на работе", "о разделе имущества" };
    std::int64_t first = 0;
    for (int n = 0; n < 50; ++n) {
        // The title below takes its names with the same remainders, so it agrees with the parties
        // linked to the case. Five persons against four firms give 20 different pairs, after which
        // the titles repeat: cases 0, 20 and 40 read alike.
        const auto plaintiff = persons[n % persons.size()];
        const auto defendant = companies[n % companies.size()];
        repo::CaseForm form;
        // section() keeps the first word of the full name, the surname. For n = 7 the indexes are
        // 2, 3 and 2, giving «Сидоров к ПАО «Банк Восход» о защите прав потребителя».
        form.title = people[n % people.size()].section(QLatin1Char(' '), 0, 0) + QStringLiteral(" к ")
            + firms[n % firms.size()] + QLatin1Char(' ') + subjects[n % subjects.size()];
        // The fixed 5 needs BRANCHES to hold at least five entries, while the stage index follows
        // the size of STAGES.
        form.branch = repo::BRANCHES[n % 5];
        form.stage = repo::STAGES[n % repo::STAGES.size()];
        // Multiples of three, from 0 to 48, fall under the АПК: 17 of the 50 cases. The other 33
        // fall under the ГПК.
        form.procedure = n % 3 ? QStringLiteral("ГПК") : QStringLiteral("АПК");
        form.represent_party_id = plaintiff;
        form.goal = QStringLiteral("Взыскать 150 000 руб. и неустойку");
        const auto id = repo::save_case(
            db, form, { { plaintiff, QStringLiteral("Истец") }, { defendant, QStringLiteral("Ответчик") } });
        if (n == 7)
            repo::set_case_archived(db, id, true);
        // Keeps the id of the last case saved, the one the events go to and main() opens. It must
        // stay a number the loop reaches, or the id remains 0, and must differ from the archived
        // case 7.
        if (n == 49)
            first = id;
    }
    repo::save_event(db, first,
        { .date = QStringLiteral("2024-03-05"), .comment = QStringLiteral("Иск подан в районный суд"), .doc_kind = {} },
        {});
    // The decision's date and its final date differ by a week, and the comment text names the same
    // 27 May as final_date.
    repo::save_event(db, first,
        { .date = QStringLiteral("2024-05-20"),
            .comment = QStringLiteral("Решение в пользу истца, мотивированное — 27.05"),
            .comment_priority = true,
            .doc_kind = QStringLiteral("decision"),
            .final_date = QStringLiteral("2024-05-27") },
        {});
    return first;
}

} // namespace

int main(int argc, char** argv)
{
    // Holds the QApplication, so it comes before any widget and, declared first, is destroyed
    // last.
    testing::DemoApp demo(argc, argv);
    const QString& out = demo.out;

    testing::TempDir data;
    auto ctx = AppContext::open(config::AppPaths { data / "data" });
    const auto case_id = fill_register(ctx->db());
    bool ok = true;
    {
        // The inner block destroys the window before ctx->shutdown() runs, since the window works
        // over *ctx.
        auto window = make_main_window(*ctx);
        window->build_pages();
        auto* cases = qobject_cast<CasesPage*>(window->pages.at(QStringLiteral("cases")));
        cases->reload();
        window->show();
        // &= always evaluates its right side, so one failed screenshot does not stop the later
        // ones; it only turns the exit code into 1.
        ok &= testing::save_shot(window.get(), out + "/cases-list.png");
        window->open_case(case_id);
        ok &= testing::save_shot(window.get(), out + "/case-card.png");
        // Picks the events tab by position, so this index has to follow any change in the order of
        // the tabs.
        cases->card()->tabs->setCurrentIndex(1);
        ok &= testing::save_shot(window.get(), out + "/case-events.png");
        // The common window sizes: the list, the card's tabs where dates and
        // the tab bar are tightest, and the transcription page.
        for (const QSize size : { QSize(1280, 720), QSize(1600, 1000) }) {
            const QString at = QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());
            window->resize(size);
            // After the first pass the window is on the transcription page and the cases page
            // still has the card open, so both calls are needed to get back to the list.
            window->go(QStringLiteral("cases"));
            cases->show_list();
            ok &= testing::save_shot(window.get(), out + "/cases-list" + at);
            window->open_case(case_id);
            for (const char* tab : { "general", "crm", "deadlines" }) {
                // Looks the tab up by name, whatever its position. Each size yields five pictures,
                // named like case-crm-1280x720.png.
                cases->card()->tabs->setCurrentWidget(cases->card()->tab_named(QString::fromLatin1(tab)));
                ok &= testing::save_shot(window.get(), out + "/case-" + QString::fromLatin1(tab) + at);
            }
            window->go(QStringLiteral("transcribe"));
            ok &= testing::save_shot(window.get(), out + "/transcribe" + at);
        }
    }
    ctx->shutdown();
    return ok ? 0 : 1;
}
