#include "ui/window_services_from_context.h"

#include "backup/settings.h"
#include "config/version.h"
#include "ui/app_context.h"
#include "ui/backup_ui.h"
#include "ui/contract_flow.h"
#include "ui/dialogs/sign_in.h"
#include "ui/flow.h"
#include "ui/notice_bar.h"
#include "ui/pages/calendar_page.h"
#include "ui/pages/cases.h"
#include "ui/pages/contract_page.h"
#include "ui/pages/create_page.h"
#include "ui/pages/parties.h"
#include "ui/pages/practice/practice_page.h"
#include "ui/pages/profile.h"
#include "ui/pages/summarize.h"
#include "ui/pages/transcribe.h"
#include "ui/reminders.h"
#include "ui/repo.h"
#include "ui/sign_in_offer.h"
#include "ui/update_notice.h"
#include "ui/widgets.h"
#include "ui/window_watch.h"

#include <QPointer>
#include <memory>

namespace verdolina::ui {

namespace {

// The "close_to_tray" member of the deadline and background-work settings;
// off unless stored as true.
bool close_to_tray_setting(storage::Database& db)
{
    const util::Json s = db.get_setting(QStringLiteral("deadlines"));
    if (!s.is_object())
        return false;
    auto v = s.find("close_to_tray");
    return v != s.end() && v->is_boolean() && v->get<bool>();
}

} // namespace

WindowServices window_services_from_context(AppContext& ctx)
{
    WindowServices s;
    s.tasks.closed = [&ctx] { return ctx.closed; };
    s.tasks.active_tasks = [&ctx] { return ctx.active_tasks(); };
    s.tasks.get_task = [&ctx](std::int64_t id) { return ctx.core->queue->get(id); };
    s.tasks.analysis_title = [&ctx](const util::Json& payload) { return repo::task_title(ctx.db(), payload); };
    s.tasks.progress_text = emit_progress_text;
    s.running = [&ctx] {
        QSet<qint64> ids;
        for (std::int64_t id : ctx.running)
            ids.insert(id);
        return ids;
    };
    s.run_task = [&ctx](qint64 id) { ctx.run_task(id); };
    s.resume_all = [&ctx] { ctx.resume_all(); };
    s.close_to_tray = [&ctx] { return close_to_tray_setting(ctx.db()); };
    s.has_profile = [&ctx] { return repo::get_profile(ctx.db()).has_value(); };
    s.signed_in = [&ctx] { return ctx.signed_in(); };
    s.sign_in = [&ctx](QWidget* parent) { open_sign_in(ctx, parent); };
    // The backup reminder's action reaches the profile page once it is built.
    auto profile = std::make_shared<QPointer<ProfilePage>>();
    auto cases = std::make_shared<QPointer<CasesPage>>();
    // The folder-analysis flow is born with its page; the case card reaches
    // it when the lawyer starts an analysis, long after both stand.
    auto flow = std::make_shared<QPointer<AnalysisFlow>>();
    auto transcribe = std::make_shared<QPointer<TranscribePage>>();
    s.make_page = [&ctx, profile, cases, flow, transcribe](const QString& key) -> QWidget* {
        if (key == QLatin1String("transcribe"))
            return *transcribe = new TranscribePage(ctx);
        if (key == QLatin1String("cases"))
            return *cases = new CasesPage(ctx, [flow](const QString& folder, qint64 case_id) -> qint64 {
                if (!*flow)
                    throw std::logic_error("folder-analysis flow not built");
                return (*flow)->start(folder, std::nullopt, case_id);
            });
        if (key == QLatin1String("summarize")) {
            if (!ctx.core->folder_analysis)
                return nullptr;
            auto* page = new SummarizePage(ctx, *(*flow = new AnalysisFlow(ctx, nullptr)));
            (*flow)->set_parent_widget(page);
            return page;
        }
        if (key == QLatin1String("contract")) {
            if (!ctx.core->contract_review)
                return nullptr;
            // The flow is the page's until the window takes it as parent.
            auto* contract_flow = new ContractFlow(ctx, nullptr);
            auto* page = new ContractPage(ctx, *contract_flow);
            contract_flow->set_parent_widget(page);
            return page;
        }
        if (key == QLatin1String("parties"))
            return new PartiesPage(ctx);
        if (key == QLatin1String("profile"))
            return *profile = new ProfilePage(ctx);
        if (key == QLatin1String("calendar"))
            return new CalendarPage(ctx);
        if (key == QLatin1String("practice"))
            return new PracticePage(ctx);
        if (key == QLatin1String("create"))
            return new CreateDocPage(ctx);
        return nullptr;
    };
    s.open_case_in_card = [cases](qint64 id, const std::optional<QString>& description) {
        return !*cases || (*cases)->open_case(id, description);
    };
    s.select_card_tab = [cases](const QString& name) {
        if (*cases)
            if (QWidget* tab = (*cases)->card->tab_named(name))
                (*cases)->card->tabs->setCurrentWidget(tab);
    };
    s.show_case_list = [cases] {
        if (*cases)
            (*cases)->show_list();
    };
    s.continue_in_flow = [flow](const QString& kind, qint64 task_id) {
        if (*flow && kind == (*flow)->KIND)
            (*flow)->continue_task(task_id);
    };
    s.open_transcription_for = [transcribe](std::optional<qint64> case_id) {
        if (*transcribe)
            (*transcribe)->open_for_case(case_id);
    };
    s.confirm_leave = [cases] { return !*cases || (*cases)->card->confirm_leave(); };
    s.backup_due = [&ctx] { return backup::reminder_due(ctx.db()); };
    s.has_backup = [&ctx] { return backup::last_backup(ctx.db()).has_value(); };
    s.create_backup = [profile] {
        if (*profile)
            (*profile)->backup->create_backup();
    };
    return s;
}

std::unique_ptr<MainWindow> make_main_window(AppContext& ctx)
{
    WindowServices s = window_services_from_context(ctx);
    // Watching needs the window's tray, so it joins once the window stands.
    auto watch = std::make_shared<QPointer<WindowWatch>>();
    s.watch_summary = [watch]() -> std::pair<std::optional<qint64>, QString> {
        if (!*watch)
            return { std::nullopt, QString() };
        const auto [id, text] = (*watch)->watcher->summary();
        return { id ? std::optional<qint64>(*id) : std::nullopt, text };
    };
    s.show_watch = [watch](qint64 case_id) {
        if (*watch)
            (*watch)->show_watch(case_id);
    };
    s.start_services.push_back([watch] {
        if (*watch)
            (*watch)->watcher->refresh();
    });
    s.stop_services.push_back([watch] {
        if (*watch)
            (*watch)->watcher->stop();
    });
    // The deadline notifier needs the window's tray too.
    auto notifier = std::make_shared<QPointer<DeadlineNotifier>>();
    s.start_services.push_back([notifier] {
        if (*notifier)
            (*notifier)->start();
    });
    s.stop_services.push_back([notifier] {
        if (*notifier)
            (*notifier)->stop();
    });
    // Update checks come first among the window's services.
    auto updates = std::make_shared<QPointer<UpdateNotifier>>();
    s.check_updates = [updates] {
        if (*updates)
            (*updates)->check_now();
    };
    s.restart_update = [updates] {
        if (*updates)
            (*updates)->restart_now();
    };
    s.start_services.insert(s.start_services.begin(), [updates] {
        if (*updates)
            (*updates)->start();
    });
    // The contract-review flow follows reviews from the window's start; its
    // "Продолжить" comes from the task box.
    auto contracts = std::make_shared<QPointer<ContractFlow>>();
    s.continue_in_flow = [contracts, analysis = s.continue_in_flow](const QString& kind, qint64 task_id) {
        if (*contracts && kind == (*contracts)->KIND)
            (*contracts)->continue_task(task_id);
        else if (analysis)
            analysis(kind, task_id);
    };
    auto w = std::make_unique<MainWindow>(std::move(s), QString::fromLatin1(kVersion));
    if (auto* page = qobject_cast<ContractPage*>(w->pages.at(QStringLiteral("contract")))) {
        *contracts = &page->flow;
        page->flow.set_parent_widget(w.get());
    }
    *notifier = new DeadlineNotifier(ctx, *w->tray, w.get());
    QObject::connect(*notifier, &DeadlineNotifier::summary_changed, w->deadline_bar, &NoticeBar::show_text);
    *watch = new WindowWatch(ctx, *w);
    MainWindow* owner = w.get();
    w->updates = *updates = new UpdateNotifier(ctx, owner, [owner] { owner->quit_app(); });
    QObject::connect(*updates, &UpdateNotifier::available, owner, [owner](const update::UpdateInfo& found) {
        owner->update_ready(UpdateNotifier::message(found), found.version);
    });
    TaskWidget* box = w->task_widget;
    QObject::connect(&ctx, &AppContext::progress, box, &TaskWidget::on_progress);
    QObject::connect(&ctx, &AppContext::task_settled, box, &TaskWidget::on_task);
    QObject::connect(&ctx, &AppContext::data_changed, w.get(), &MainWindow::on_data_changed);
    MainWindow* window = w.get();
    // Every box, banner and task line that asks for a sign-in offers the
    // window's sign-in while the window lives.
    QObject::connect(&ctx, &AppContext::auth_changed, window, &MainWindow::update_sign_in_bar);
    set_sign_in_action([&ctx, window = QPointer<MainWindow>(window)](QWidget* parent) {
        QWidget* over = parent ? parent->window() : window.data();
        open_sign_in(ctx, over);
    });
    QObject::connect(window, &QObject::destroyed, [] { set_sign_in_action({}); });
    // The analysis flow's windows belong to the main window; its result
    // opens the case card, and the watch's refresh runs through it.
    if (auto* page = qobject_cast<SummarizePage*>(w->pages.at(QStringLiteral("summarize")))) {
        AnalysisFlow* flow = &page->flow;
        flow->set_parent_widget(window);
        QObject::connect(flow, &AnalysisFlow::open_case, window,
            [window](qint64 id, const QString& description) { window->open_case(id, description); });
        (*watch)->start_refresh = [flow](std::int64_t case_id, const QString& folder, bool auto_events) {
            const std::int64_t id = flow->start(folder, std::nullopt, case_id);
            if (auto_events)
                flow->auto_events.insert(id);
            return id;
        };
    }
    if (auto* calendar = qobject_cast<CalendarPage*>(w->pages.at(QStringLiteral("calendar"))))
        QObject::connect(calendar, &CalendarPage::open_case, window, [window](qint64 id) { window->open_case(id); });
    if (auto* parties = qobject_cast<PartiesPage*>(w->pages.at(QStringLiteral("parties"))))
        QObject::connect(parties, &PartiesPage::open_case, window, [window](qint64 id) { window->open_case(id); });
    return w;
}

} // namespace verdolina::ui
