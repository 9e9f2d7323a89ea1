#include "ui/window_services_from_context.h"

#include "backup/settings.h"
#include "config/version.h"
#include "tasks/contract_review.h"
#include "tasks/folder_analysis.h"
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
#include "ui/startup_log.h"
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

// The page of `key` in `window`, built at once when it is not built yet;
// none while the window is not built or when the page is another class
// (a placeholder where this build lacks the subsystem).
template <class Page>
Page* page_of(const std::shared_ptr<QPointer<MainWindow>>& window, const char* key)
{
    return *window ? qobject_cast<Page*>((*window)->pages.at(QString::fromLatin1(key))) : nullptr;
}

AnalysisFlow* analysis_flow(const std::shared_ptr<QPointer<MainWindow>>& window)
{
    auto* page = page_of<SummarizePage>(window, "summarize");
    return page ? &page->flow : nullptr;
}

ContractFlow* contract_flow(const std::shared_ptr<QPointer<MainWindow>>& window)
{
    auto* page = page_of<ContractPage>(window, "contract");
    return page ? &page->flow : nullptr;
}

} // namespace

WindowServices window_services_from_context(AppContext& ctx, std::shared_ptr<QPointer<MainWindow>> window)
{
    WindowServices s;
    s.tasks.closed = [&ctx] { return ctx.closed; };
    s.tasks.active_tasks = [&ctx] { return ctx.active_tasks(); };
    s.tasks.get_task = [&ctx](std::int64_t id) { return ctx.core->queue->get(id); };
    s.tasks.analysis_title = [&ctx](const util::Json& payload) { return repo::task_title(ctx.db(), payload); };
    s.tasks.progress_text
        = [&ctx](const tasks::ProgressEvent& ev) { return emit_progress_text(ev, ctx.core->queue.get()); };
    s.running = [&ctx] {
        QSet<qint64> ids;
        for (std::int64_t id : ctx.running)
            ids.insert(id);
        return ids;
    };
    s.run_task = [&ctx](qint64 id) { ctx.run_task(id); };
    auto cases = std::make_shared<QPointer<CasesPage>>();
    // The case card, left out of the first show, stands before any task
    // resumes: its tabs follow the tasks started from them.
    s.resume_all = [&ctx, cases] {
        if (*cases)
            (*cases)->card();
        ctx.resume_all();
    };
    s.close_to_tray = [&ctx] { return close_to_tray_setting(ctx.db()); };
    s.has_profile = [&ctx] { return repo::get_profile(ctx.db()).has_value(); };
    s.signed_in = [&ctx] { return ctx.signed_in(); };
    s.sign_in = [&ctx](QWidget* parent) { open_sign_in(ctx, parent); };
    // The backup reminder's action reaches the profile page once it is built.
    auto profile = std::make_shared<QPointer<ProfilePage>>();
    auto transcribe = std::make_shared<QPointer<TranscribePage>>();
    s.make_page = [&ctx, profile, cases, transcribe, window](const QString& key, QWidget* parent) -> QWidget* {
        if (key == QLatin1String("transcribe"))
            return *transcribe = new TranscribePage(ctx, parent);
        if (key == QLatin1String("cases"))
            // The case card reaches the folder-analysis flow when the lawyer
            // starts an analysis; its page is built then if not yet.
            return *cases = new CasesPage(ctx, [window](const QString& folder, qint64 case_id) -> qint64 {
                AnalysisFlow* flow = analysis_flow(window);
                if (!flow)
                    throw std::logic_error("folder-analysis flow not built");
                return flow->start(folder, std::nullopt, case_id);
            }, parent);
        if (key == QLatin1String("summarize")) {
            if (!ctx.core->folder_analysis)
                return nullptr;
            // The folder-analysis flow is born with its page.
            auto* flow = new AnalysisFlow(ctx, nullptr);
            auto* page = new SummarizePage(ctx, *flow, parent);
            flow->set_parent_widget(page);
            return page;
        }
        if (key == QLatin1String("contract")) {
            if (!ctx.core->contract_review)
                return nullptr;
            // The flow is the page's until the window takes it as parent.
            auto* contract_flow = new ContractFlow(ctx, nullptr);
            auto* page = new ContractPage(ctx, *contract_flow, parent);
            contract_flow->set_parent_widget(page);
            return page;
        }
        if (key == QLatin1String("parties"))
            return new PartiesPage(ctx, parent);
        if (key == QLatin1String("profile"))
            return *profile = new ProfilePage(ctx, parent);
        if (key == QLatin1String("calendar"))
            return new CalendarPage(ctx, parent);
        if (key == QLatin1String("practice"))
            return new PracticePage(ctx, parent);
        if (key == QLatin1String("create"))
            return new CreateDocPage(ctx, parent);
        return nullptr;
    };
    s.open_case_in_card = [cases](qint64 id, const std::optional<QString>& description) {
        return !*cases || (*cases)->open_case(id, description);
    };
    s.select_card_tab = [cases](const QString& name) {
        if (*cases)
            if (QWidget* tab = (*cases)->card()->tab_named(name))
                (*cases)->card()->tabs->setCurrentWidget(tab);
    };
    s.show_case_list = [cases] {
        if (*cases)
            (*cases)->show_list();
    };
    s.continue_in_flow = [window](const QString& kind, qint64 task_id) {
        AnalysisFlow* flow = nullptr;
        if (kind == tasks::folder_analysis::KIND)
            flow = analysis_flow(window);
        else if (kind == tasks::contract_review::KIND)
            flow = contract_flow(window);
        if (flow)
            flow->continue_task(task_id);
    };
    s.open_transcription_for = [transcribe](std::optional<qint64> case_id) {
        if (*transcribe)
            (*transcribe)->open_for_case(case_id);
    };
    s.confirm_leave = [cases] { return !*cases || !(*cases)->card_built() || (*cases)->card()->confirm_leave(); };
    s.backup_due = [&ctx] { return backup::reminder_due(ctx.db()); };
    s.has_backup = [&ctx] { return backup::last_backup(ctx.db()).has_value(); };
    s.create_backup = [profile] {
        if (*profile)
            (*profile)->backup->create_backup();
    };
    return s;
}

std::unique_ptr<MainWindow> make_main_window(AppContext& ctx, std::function<QIcon()> tray_icon)
{
    auto owner = std::make_shared<QPointer<MainWindow>>();
    WindowServices s = window_services_from_context(ctx, owner);
    s.tray_icon = std::move(tray_icon);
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
    // What the window connects to each page as it is built. Only the cases
    // page is built inside the window's constructor, and it needs nothing
    // here; the others come once `owner` is set.
    s.page_built = [owner](const QString&, QWidget* built) {
        MainWindow* window = *owner;
        if (!window)
            return;
        // The flows' windows belong to the main window; the analysis
        // result opens the case card.
        if (auto* page = qobject_cast<ContractPage*>(built))
            page->flow.set_parent_widget(window);
        if (auto* page = qobject_cast<SummarizePage*>(built)) {
            page->flow.set_parent_widget(window);
            QObject::connect(&page->flow, &AnalysisFlow::open_case, window,
                [window](qint64 id, const QString& description) { window->open_case(id, description); });
        }
        if (auto* calendar = qobject_cast<CalendarPage*>(built))
            QObject::connect(
                calendar, &CalendarPage::open_case, window,
                [window](qint64 id) { window->open_case(id, {}, QStringLiteral("deadlines")); });
        if (auto* parties = qobject_cast<PartiesPage*>(built))
            QObject::connect(parties, &PartiesPage::open_case, window, [window](qint64 id) { window->open_case(id); });
    };
    auto w = std::make_unique<MainWindow>(std::move(s), QString::fromLatin1(kVersion));
    MainWindow* window = w.get();
    *owner = window;
    *notifier = new DeadlineNotifier(ctx, *w->tray, window);
    QObject::connect(*notifier, &DeadlineNotifier::summary_changed, w->deadline_bar, &NoticeBar::show_text);
    startup_mark("notifier");
    *watch = new WindowWatch(ctx, *w);
    startup_mark("watch");
    w->updates = *updates = new UpdateNotifier(ctx, window, [window] { window->quit_app(); });
    QObject::connect(*updates, &UpdateNotifier::available, window, [window](const update::UpdateInfo& found) {
        window->update_ready(UpdateNotifier::message(found), found.version);
    });
    TaskWidget* box = w->task_widget;
    QObject::connect(&ctx, &AppContext::progress, box, &TaskWidget::on_progress);
    QObject::connect(&ctx, &AppContext::task_settled, box, &TaskWidget::on_task);
    QObject::connect(&ctx, &AppContext::data_changed, window, &MainWindow::on_data_changed);
    // Every box, banner and task line that asks for a sign-in offers the
    // window's sign-in while the window lives.
    QObject::connect(&ctx, &AppContext::auth_changed, window, &MainWindow::update_sign_in_bar);
    set_sign_in_action([&ctx, window = QPointer<MainWindow>(window)](QWidget* parent) {
        QWidget* over = parent ? parent->window() : window.data();
        open_sign_in(ctx, over);
    });
    QObject::connect(window, &QObject::destroyed, [] { set_sign_in_action({}); });
    // The watch's refresh runs through the analysis flow, whose page is
    // built when a refresh needs it before its turn.
    if (ctx.core->folder_analysis)
        (*watch)->start_refresh = [owner](std::int64_t case_id, const QString& folder, bool auto_events) {
            AnalysisFlow* flow = analysis_flow(owner);
            if (!flow)
                throw std::logic_error("folder-analysis flow not built");
            const std::int64_t id = flow->start(folder, std::nullopt, case_id);
            if (auto_events)
                flow->auto_events.insert(id);
            return id;
        };
    return w;
}

} // namespace verdolina::ui
