#pragma once
// The one top-level window: the dark menu panel on the left (title, the menu
// of nine pages, the background-task box, the version button) and the work
// area with five notice bars above the page stack. Pages switch by key, row
// or Ctrl+1..9; tray clicks, notice bars and screens all navigate through
// the window's operations, never through the stack itself.
//
// Only the first page (the cases page, or the profile on a first run) is
// built with the window; once the shown window has painted, start() builds
// the others one per event-loop turn, so the window shows without waiting
// for them, and a page asked for before its turn is built at once.
//
// The window reads the application context only through WindowServices, so
// it stands before every neighbour exists: a page that no subsystem supplies
// yet is a StubPage, and an absent service leaves its part of the window
// idle (a bar that is never fed, a step of start or exit that is skipped).
#include "ui/sidebar.h"
#include "ui/timer.h"

#include <QIcon>
#include <QMainWindow>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QCloseEvent;
class QListWidget;
class QPushButton;
class QScrollArea;

namespace verdolina::ui {

class CurrentPageStack;
class FolderWatchController;
class NoticeBar;
class Tray;
class UpdateNotifier;

struct NavEntry {
    const char* key;
    const char* label; // UTF-8
};

// The menu in order; the key names the page throughout the system.
inline constexpr NavEntry NAV[] = {
    { "cases", "Мои дела" },
    { "calendar", "Календарь сроков" },
    { "summarize", "Анализ папки дела" },
    { "create", "Создать документ" },
    { "contract", "Проверить договор" },
    { "practice", "Судебная практика" },
    { "transcribe", "Транскрибация" },
    { "parties", "Стороны и участники" },
    { "profile", "Мой профиль" },
};
inline constexpr int NAV_SIZE = static_cast<int>(std::size(NAV));

inline const QString SIGN_IN_NOTICE = QStringLiteral(
    "Вход в сервис не выполнен: анализ документов, проверка договоров и другие функции нейромодуля недоступны.");
inline const QString RUNNING_TASK_QUESTION = QStringLiteral(
    "Идёт фоновая задача (обработка документов, проверка договора, генерация или распознавание записи). "
    "Закрыть программу? Задача продолжится при следующем запуске с того же шага.");

// What the window reads and calls of the application context and of the
// neighbouring screens. Required: `tasks` (the task box), `running`,
// `run_task`, `resume_all`, `close_to_tray`, `has_profile`. Every other
// member may stay empty until its subsystem exists.
struct WindowServices {
    TaskBoxSource tasks;
    std::function<QSet<qint64>()> running; // ids being run through run_task
    std::function<void(qint64 task_id)> run_task;
    std::function<void()> resume_all;
    std::function<bool()> close_to_tray; // the "close_to_tray" setting of "deadlines"
    std::function<bool()> has_profile; // a lawyer's profile is stored

    // The page of a menu key, made a child of `parent` (its place in the
    // page stack) from its start; none, or no function, gives a StubPage.
    std::function<QWidget*(const QString& key, QWidget* parent)> make_page;
    // Called once per page, right after it joined the page stack: the
    // connections that other parts of the window make to it.
    std::function<void(const QString& key, QWidget* page)> page_built;
    // The cases page: load a case into its card (false when the user stays
    // in a card with unsaved edits), switch the card to a named tab, show the
    // list; and whether the card may be left.
    std::function<bool(qint64 case_id, const std::optional<QString>& description)> open_case_in_card;
    std::function<void(const QString& tab)> select_card_tab;
    std::function<void()> show_case_list;
    std::function<bool()> confirm_leave;
    // The transcription page prepared for a case.
    std::function<void(std::optional<qint64> case_id)> open_transcription_for;
    // continue_task of the analysis flow ("folder_analysis") or the contract
    // flow ("contract_review").
    std::function<void(const QString& kind, qint64 task_id)> continue_in_flow;
    // Folder watching: the first case with pending new files and its notice
    // text (none and empty text when nothing is pending), and the notice
    // for a case's new files.
    std::function<std::pair<std::optional<qint64>, QString>()> watch_summary;
    std::function<void(qint64 case_id)> show_watch;
    // The backup reminder: whether one is due, whether any backup exists,
    // and the creation of one from the profile page.
    std::function<bool()> backup_due;
    std::function<bool()> has_backup;
    std::function<void()> create_backup;
    // The service sign-in: whether a sign-in is stored, and the sign-in
    // dialog over a window.
    std::function<bool()> signed_in;
    std::function<void(QWidget* parent)> sign_in;
    // The program icon for the tray icon, asked for once, when the tray is
    // made at the end of the window's building; none takes the window's
    // icon then.
    std::function<QIcon()> tray_icon;
    // Updates: the manual check and the restart into a downloaded update.
    std::function<void()> check_updates;
    std::function<void()> restart_update;
    // The window's background services (update checks, deadline notifier,
    // folder watcher): started by start() in this order, stopped on exit.
    std::vector<std::function<void()>> start_services;
    std::vector<std::function<void()>> stop_services;
};

// The nine pages by menu key; `at` builds a page that is not built yet.
class WindowPages {
public:
    // The page of a NAV key; std::out_of_range for any other key.
    QWidget* at(const QString& key);
    bool built(const QString& key) const { return built_.count(key) != 0; }
    bool all_built() const { return built_.size() == static_cast<std::size_t>(NAV_SIZE); }

private:
    friend class MainWindow;
    std::function<QWidget*(int index)> build_;
    std::map<QString, QWidget*> built_;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(WindowServices services, const QString& version, TimerFactory timers = qt_timer);
    ~MainWindow() override;

    // Navigation.
    void go(const QString& key);
    void go_index(int i);
    QString current_key() const;
    bool open_case(qint64 case_id, const QString& description = {}, const std::optional<QString>& tab = std::nullopt);
    void open_transcription(std::optional<qint64> case_id = std::nullopt);
    void continue_task(qint64 task_id);

    // Tray, notice bars.
    void show_from_tray();
    void on_tray_message(const QVariant& payload);
    void update_ready(const QString& bar_text, const QString& version);
    void update_watch_bar();
    void update_backup_bar();
    // Shown while no sign-in is stored.
    void update_sign_in_bar();
    void on_data_changed(const QString& kind);

    // Start and exit. start() opens the profile page on a first run at
    // once; the resumed tasks and the services follow once every page
    // stands, so each page's flow hears the tasks it follows.
    void start();
    void quit_app();
    // Builds every page not built yet, now.
    void build_pages();

    QListWidget* nav;
    TaskWidget* task_widget;
    QPushButton* btn_version;
    NoticeBar* deadline_bar;
    NoticeBar* watch_bar;
    NoticeBar* backup_bar;
    NoticeBar* update_bar;
    NoticeBar* sign_in_bar;
    CurrentPageStack* stack;
    QScrollArea* page_scroll;
    WindowPages pages;
    Tray* tray;
    // The folder-watch controller, when the window watches case folders.
    FolderWatchController* watcher = nullptr;
    // The update notifier, when the window drives updates.
    UpdateNotifier* updates = nullptr;

    bool quitting = false;
    bool quit_on_close = false;
    bool tray_hint_shown = false;

protected:
    void closeEvent(QCloseEvent* ev) override;

private:
    QWidget* build_page(int index);
    void build_next_page();
    // Runs `fn` on a later turn of the event loop, once the shown window
    // has painted its first frame (at once for a window not shown).
    void after_first_paint(std::function<void()> fn);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void finish_start();
    void backup_bar_clicked();
    void open_sign_in();
    void watch_bar_clicked();

    WindowServices svc_;
    bool start_pending_ = false;
    std::function<void()> on_first_paint_;
};

} // namespace verdolina::ui
