#include "ui/main_window.h"

#include "ui/msg.h"
#include "ui/notice_bar.h"
#include "ui/pages/stub.h"
#include "ui/sign_in_offer.h"
#include "ui/startup_log.h"
#include "ui/tray.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <stdexcept>
#include <utility>

namespace verdolina::ui {

namespace {

// What each placeholder page says until its subsystem supplies the page.
const char* stub_description(const QString& key)
{
    static const std::map<QString, const char*> texts = {
        { "cases", "Список дел с поиском и фильтрами и карточка дела с событиями, документами и сроками." },
        { "calendar", "Процессуальные сроки по событиям дел и напоминания о них." },
        { "summarize", "Анализ документов папки дела: распознавание, обезличивание и сводка по делу." },
        { "create", "Документы из каталога с заполнением по данным дела." },
        { "contract", "Проверка договора с правками в режиме исправлений и отчётом." },
        { "practice", "Поиск судебной практики и оценка её применимости к делу." },
        { "transcribe", "Расшифровка аудиозаписей заседаний с разметкой говорящих." },
        { "parties", "Справочник сторон и участников дел." },
        { "profile", "Данные юриста, напоминания, фоновая работа и резервная копия." },
    };
    auto it = texts.find(key);
    return it == texts.end() ? "" : it->second;
}

int index_of(const QString& key)
{
    for (int i = 0; i < NAV_SIZE; ++i)
        if (key == QLatin1String(NAV[i].key))
            return i;
    return -1;
}

QLabel* panel_label(const char* text, const char* object_name, const QMargins& margins)
{
    auto* l = new QLabel(QString::fromUtf8(text));
    l->setObjectName(QString::fromLatin1(object_name));
    l->setContentsMargins(margins);
    // The panel's width is fixed; a text wider than it in the user's font
    // goes on to a second line.
    l->setWordWrap(true);
    return l;
}

} // namespace

MainWindow::MainWindow(WindowServices services, const QString& version, TimerFactory timers)
    : QMainWindow(nullptr)
    , svc_(std::move(services))
{
    setWindowTitle(QStringLiteral("Вердолина"));
    resize(1320, 840);
    setMinimumSize(980, 620);

    // The frame is built top-down inside the window: with the application
    // style sheet, a finished subtree moved into the window is styled again.
    auto* central = new QWidget;
    setCentralWidget(central);
    auto* root = new QHBoxLayout(central);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("Sidebar"));
    root->addWidget(panel);
    panel->setFixedWidth(260);
    auto* side = new QVBoxLayout(panel);
    side->setContentsMargins(0, 18, 0, 14);
    side->setSpacing(6);
    side->addWidget(panel_label("Вердолина", "AppTitle", { 22, 0, 12, 0 }));
    side->addWidget(panel_label("Данные хранятся только на этом ПК", "AppSubtitle", { 22, 0, 12, 10 }));

    nav = new QListWidget;
    nav->setObjectName(QStringLiteral("NavList"));
    nav->setAccessibleName(QStringLiteral("Меню"));
    for (int n = 1; n <= NAV_SIZE; ++n) {
        const QString label = QString::fromUtf8(NAV[n - 1].label);
        auto* item = new QListWidgetItem(label);
        item->setToolTip(label + QStringLiteral(" (Ctrl+") + QString::number(n) + QLatin1Char(')'));
        nav->addItem(item);
    }
    side->addWidget(nav, 1);

    task_widget = new TaskWidget(svc_.tasks, nullptr, std::move(timers));
    connect(task_widget, &TaskWidget::continue_requested, this, &MainWindow::continue_task);
    connect(task_widget, &TaskWidget::sign_in_requested, this, &MainWindow::open_sign_in);
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(12, 0, 12, 0);
    bottom->setSpacing(8);
    bottom->addWidget(task_widget);

    btn_version = new QPushButton(QStringLiteral("Версия ") + version + QStringLiteral(" · проверить обновления"));
    btn_version->setFlat(true);
    btn_version->setCursor(Qt::PointingHandCursor);
    btn_version->setStyleSheet(QStringLiteral(
        "QPushButton { color: #8b94a8; font-size: 8pt; border: none; background: transparent; text-align: left; "
        "padding: 2px 0; } QPushButton:hover { color: #c7cede; text-decoration: underline; }"));
    connect(btn_version, &QPushButton::clicked, this, [this] {
        if (svc_.check_updates)
            svc_.check_updates();
    });
    bottom->addWidget(btn_version);
    side->addLayout(bottom);

    auto* work = new QWidget;
    work->setObjectName(QStringLiteral("Workspace"));
    root->addWidget(work, 1);
    auto* work_lay = new QVBoxLayout(work);
    work_lay->setContentsMargins(0, 0, 0, 0);
    work_lay->setSpacing(0);
    auto* bars = new QVBoxLayout;
    bars->setContentsMargins(28, 10, 28, 0);
    bars->setSpacing(6);
    deadline_bar = new NoticeBar(QStringLiteral("Календарь сроков"), [this] { go(QStringLiteral("calendar")); });
    watch_bar = new NoticeBar(QStringLiteral("Открыть дело"), [this] { watch_bar_clicked(); });
    backup_bar = new NoticeBar(QStringLiteral("Создать копию…"), [this] { backup_bar_clicked(); });
    update_bar = new NoticeBar(QStringLiteral("Перезапустить"), [this] {
        if (svc_.restart_update)
            svc_.restart_update();
    });
    sign_in_bar = new NoticeBar(SIGN_IN_BUTTON, [this] { open_sign_in(); });
    // The update bar, when shown, stands on top.
    for (NoticeBar* bar : { update_bar, sign_in_bar, deadline_bar, watch_bar, backup_bar })
        bars->addWidget(bar);
    work_lay->addLayout(bars);

    stack = new CurrentPageStack;
    stack->setObjectName(QStringLiteral("Workspace"));
    page_scroll = new QScrollArea;
    page_scroll->setObjectName(QStringLiteral("Workspace"));
    page_scroll->setWidgetResizable(true);
    page_scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("Workspace"));
    auto* holder_lay = new QVBoxLayout(holder);
    holder_lay->setContentsMargins(0, 0, 0, 0);
    holder_lay->addWidget(stack);
    page_scroll->setWidget(holder);
    work_lay->addWidget(page_scroll, 1);

    // Building every page before the first show made the start several
    // times slower than a bare window: only the first page is built here,
    // by selecting its menu row below. An empty placeholder holds each
    // page's index until the page is built.
    for (int i = 0; i < NAV_SIZE; ++i)
        stack->addWidget(new QWidget);
    pages.build_ = [this](int index) { return build_page(index); };


    connect(nav, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < NAV_SIZE)
            stack->setCurrentWidget(pages.at(QString::fromLatin1(NAV[row].key)));
    });
    for (int i = 0; i < NAV_SIZE; ++i) {
        auto* sc = new QShortcut(QKeySequence(QStringLiteral("Ctrl+") + QString::number(i + 1)), this);
        connect(sc, &QShortcut::activated, this, [this, i] { go_index(i); });
    }
    // The first page joins a finished frame: with the application style
    // sheet, every widget moved into another parent is styled again, so a
    // page built before the frame was assembled would be styled thrice.
    // A first run opens on the profile, so the list is not built before
    // the show only to be covered.
    startup_mark("frame");
    const bool first_run = svc_.has_profile && !svc_.has_profile();
    nav->setCurrentRow(first_run ? index_of(QStringLiteral("profile")) : 0);
    // The sign-in notice is part of the first layout: a bar shown in a
    // shown window lays the whole window out once more.
    update_sign_in_bar();

    // Asked once and not kept: it may stand for its caller's locals.
    const auto tray_icon = std::exchange(svc_.tray_icon, nullptr);
    tray = new Tray(this, tray_icon ? tray_icon() : windowIcon());
    connect(tray, &Tray::message_clicked, this, &MainWindow::on_tray_message);
    connect(tray, &Tray::open_requested, this, &MainWindow::show_from_tray);
    connect(tray, &Tray::calendar_requested, this, [this] {
        show_from_tray();
        go(QStringLiteral("calendar"));
    });
    connect(tray, &Tray::quit_requested, this, &MainWindow::quit_app);
    startup_mark("tray");
}

MainWindow::~MainWindow() = default;

QWidget* WindowPages::at(const QString& key)
{
    if (const auto it = built_.find(key); it != built_.end())
        return it->second;
    if (const int i = index_of(key); i >= 0)
        return build_(i);
    throw std::out_of_range("unknown page key: " + key.toStdString());
}

QWidget* MainWindow::build_page(int index)
{
    const NavEntry& e = NAV[index];
    const QString key = QString::fromLatin1(e.key);
    // Made inside the stack: a page moved into the styled window after it
    // was built would be styled once more, with its whole subtree.
    QWidget* page = svc_.make_page ? svc_.make_page(key, stack) : nullptr;
    if (!page)
        page = new StubPage(QString::fromUtf8(e.label), QString::fromUtf8(stub_description(key)), stack);
    // The page takes its placeholder's index: stack index and menu row
    // agree whatever the order in which pages are built.
    QWidget* holder = stack->widget(index);
    const bool current = stack->currentWidget() == holder;
    stack->insertWidget(index, page);
    if (current)
        stack->setCurrentWidget(page);
    stack->removeWidget(holder);
    delete holder;
    pages.built_[key] = page;
    if (svc_.page_built)
        svc_.page_built(key, page);
    startup_mark(e.key);
    return page;
}

void MainWindow::build_pages()
{
    for (const NavEntry& e : NAV)
        pages.at(QString::fromLatin1(e.key));
    finish_start();
}

void MainWindow::build_next_page()
{
    for (const NavEntry& e : NAV) {
        const QString key = QString::fromLatin1(e.key);
        if (!pages.built(key)) {
            pages.at(key);
            // One page per turn of the event loop, so the window paints and
            // answers the user in between.
            QTimer::singleShot(0, this, [this] { build_next_page(); });
            return;
        }
    }
    finish_start();
}

void MainWindow::go(const QString& key)
{
    const int i = index_of(key);
    // Every caller passes a menu key; another is a programming error.
    if (i < 0)
        throw std::invalid_argument("unknown page key: " + key.toStdString());
    go_index(i);
}

void MainWindow::go_index(int i)
{
    nav->setCurrentRow(i);
    nav->setFocus();
}

QString MainWindow::current_key() const
{
    const int row = nav->currentRow();
    return row >= 0 && row < NAV_SIZE ? QString::fromLatin1(NAV[row].key) : QString();
}

bool MainWindow::open_case(qint64 case_id, const QString& description, const std::optional<QString>& tab)
{
    go(QStringLiteral("cases"));
    if (!svc_.open_case_in_card)
        return true;
    if (!svc_.open_case_in_card(case_id, description.isEmpty() ? std::nullopt : std::optional<QString>(description)))
        return false;
    if (tab && !tab->isEmpty() && svc_.select_card_tab)
        svc_.select_card_tab(*tab);
    return true;
}

void MainWindow::open_transcription(std::optional<qint64> case_id)
{
    go(QStringLiteral("transcribe"));
    if (svc_.open_transcription_for)
        svc_.open_transcription_for(case_id);
}

void MainWindow::continue_task(qint64 task_id)
{
    std::optional<tasks::Task> task;
    try {
        task = svc_.tasks.get_task(task_id);
    } catch (const tasks::TaskNotFound&) {
        return; // deleted meanwhile
    }
    if (task->kind == QLatin1String("folder_analysis") || task->kind == QLatin1String("contract_review")) {
        if (svc_.continue_in_flow)
            svc_.continue_in_flow(task->kind, task_id);
        return;
    }
    svc_.run_task(task_id);
}

void MainWindow::show_from_tray()
{
    showNormal();
    raise();
    activateWindow();
}

void MainWindow::on_tray_message(const QVariant& payload)
{
    show_from_tray();
    if (!payload.canConvert<TrayPayload>())
        return;
    const auto p = payload.value<TrayPayload>();
    const bool has_case = p.id && *p.id != 0;
    if (p.kind == QLatin1String(PAYLOAD_CASE) && has_case)
        open_case(*p.id, {}, QStringLiteral("deadlines"));
    else if (p.kind == QLatin1String(PAYLOAD_TASK) && has_case)
        open_case(*p.id, {}, QStringLiteral("crm"));
    else if (p.kind == QLatin1String(PAYLOAD_TASK)) {
        go(QStringLiteral("cases"));
        if (svc_.show_case_list)
            svc_.show_case_list();
    } else if (p.kind == QLatin1String(PAYLOAD_CALENDAR))
        go(QStringLiteral("calendar"));
    else if (p.kind == QLatin1String(PAYLOAD_WATCH) && has_case && svc_.show_watch)
        svc_.show_watch(*p.id);
}

void MainWindow::update_ready(const QString& bar_text, const QString& version)
{
    update_bar->show_text(bar_text, QStringLiteral("info"));
    if (!isVisible())
        tray->notify(QStringLiteral("Загружено обновление"),
            QStringLiteral("Версия ") + version + QStringLiteral(" установится при выходе из программы."));
}

void MainWindow::update_watch_bar()
{
    if (!svc_.watch_summary)
        return;
    const auto [case_id, text] = svc_.watch_summary();
    watch_bar->setProperty("case_id", case_id ? QVariant(*case_id) : QVariant());
    watch_bar->show_text(text, QStringLiteral("info"));
}

void MainWindow::watch_bar_clicked()
{
    const QVariant id = watch_bar->property("case_id");
    if (id.isValid() && id.toLongLong() != 0 && svc_.show_watch)
        svc_.show_watch(id.toLongLong());
}

void MainWindow::update_backup_bar()
{
    if (svc_.backup_due && svc_.backup_due()) {
        const bool before = svc_.has_backup && svc_.has_backup();
        backup_bar->show_text((before ? QStringLiteral("Резервная копия данных давно не создавалась. ")
                                      : QStringLiteral("Резервная копия данных ещё не создавалась. "))
                + QStringLiteral("Создайте копию и храните её отдельно от компьютера."),
            QStringLiteral("info"));
        return;
    }
    backup_bar->hide();
}

void MainWindow::backup_bar_clicked()
{
    go(QStringLiteral("profile"));
    if (svc_.create_backup)
        svc_.create_backup();
}

void MainWindow::update_sign_in_bar()
{
    if (svc_.signed_in && !svc_.signed_in())
        sign_in_bar->show_text(SIGN_IN_NOTICE, QStringLiteral("warn"));
    else
        sign_in_bar->hide();
}

void MainWindow::open_sign_in()
{
    if (svc_.sign_in)
        svc_.sign_in(this);
}

void MainWindow::on_data_changed(const QString& kind)
{
    if (kind == QLatin1String("backup"))
        update_backup_bar();
    else if (kind == QLatin1String("restored"))
        task_widget->refresh_idle(); // the task shown may be gone with the old data
}

void MainWindow::start()
{
    if (!svc_.has_profile())
        go(QStringLiteral("profile"));
    // The sign-in notice stands from the first show, not only once every
    // page has been built.
    update_sign_in_bar();
    start_pending_ = true;
    if (pages.all_built())
        finish_start();
    else
        // The first frame shows before the other pages hold up the loop.
        after_first_paint([this] { build_next_page(); });
}

void MainWindow::after_first_paint(std::function<void()> fn)
{
    QWindow* handle = windowHandle();
    if (!isVisible() || !handle || handle->isExposed()) {
        QTimer::singleShot(0, this, std::move(fn));
        return;
    }
    on_first_paint_ = std::move(fn);
    handle->installEventFilter(this);
    // A shown window that the system never exposes (minimised at once)
    // still gets its pages a moment later.
    QTimer::singleShot(250, this, [this] {
        if (auto* later = windowHandle())
            later->removeEventFilter(this);
        if (auto fn = std::exchange(on_first_paint_, nullptr))
            fn();
    });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        // The expose is painted when this handler returns; what waited for
        // the first frame runs on the next turn.
        if (auto fn = std::exchange(on_first_paint_, nullptr))
            QTimer::singleShot(0, this, std::move(fn));
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::finish_start()
{
    if (!start_pending_)
        return;
    start_pending_ = false;
    svc_.resume_all();
    for (const auto& fn : svc_.start_services)
        fn();
    update_backup_bar();
    update_sign_in_bar();
    startup_mark("services started");
}

void MainWindow::closeEvent(QCloseEvent* ev)
{
    if (!quitting && tray->available() && !svc_.tasks.closed() && svc_.close_to_tray()) {
        ev->ignore();
        hide();
        if (!tray_hint_shown) {
            tray_hint_shown = true;
            tray->notify(QStringLiteral("Программа работает в трее"),
                QStringLiteral("Напоминания о сроках и наблюдение за папками дел продолжают работать. "
                               "Выход — правой кнопкой по значку → «Выход»."));
        }
        return;
    }
    // A close refused below leaves no quitting mark behind.
    quitting = false;
    if (svc_.confirm_leave && !svc_.confirm_leave()) {
        ev->ignore();
        return;
    }
    bool busy = false;
    for (const tasks::Task& t : svc_.tasks.active_tasks())
        busy = busy || t.status == tasks::TaskStatus::RUNNING;
    if (!busy)
        busy = !svc_.running().isEmpty();
    if (busy && !msg::ask(this, RUNNING_TASK_QUESTION)) {
        ev->ignore();
        return;
    }
    for (const auto& fn : svc_.stop_services)
        fn();
    tray->hide();
    ev->accept();
    if (quit_on_close)
        QApplication::quit();
}

void MainWindow::quit_app()
{
    quitting = true;
    show_from_tray();
    close();
}

} // namespace verdolina::ui
