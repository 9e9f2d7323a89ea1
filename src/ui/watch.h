#pragma once
// The window side of folder watching: the controller that turns the reports
// of the watch manager into pending new documents per case, a tray
// notification for each, and the text of the watch notice bar.
//
// The manager's "folder-watch" thread runs the known-file check (hashing and
// one query) and emits file_detected; a queued connection brings every
// report to the GUI thread, where everything else runs. The pending lists
// live in memory only and leave only through take() or dismiss().
#include "scanner/watch.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::storage {
class Database;
}

namespace verdolina::ui {

class AppContext;
class Tray;

// One detected file of a watched case folder.
struct WatchedFile {
    std::int64_t case_id = 0;
    QString path; // as the watcher reported it

    // The last path component, after the last "\" or "/".
    QString name() const;
    // The local date of the file's modification time, "2024-03-05"; today
    // when the file cannot be read.
    QString file_date() const;
};

// True when the case already holds a processed document (recognized,
// anonymized or summarized) with the same content; a file that cannot be
// hashed is not processed yet.
bool is_known(storage::Database& db, std::int64_t case_id, const QString& path);

// Paths equal after the platform's case normalisation: on Windows lower case
// with backslashes, elsewhere unchanged.
bool same_watched_path(const QString& a, const QString& b);

class FolderWatchController : public QObject {
    Q_OBJECT
public:
    // Builds the manager (its debounce, poll, clock and notifier from
    // `options`; the known-file filter is the controller's own) without
    // starting it: refresh() does.
    FolderWatchController(AppContext& ctx, Tray* tray, QObject* parent = nullptr, scanner::WatchOptions options = {});
    ~FolderWatchController() override;

    // Watches the folders of the cases with watching on; returns what is
    // watched. Nothing after shutdown has begun.
    std::map<std::int64_t, QString> refresh();
    void stop();
    // The first case with pending files and its notice, or none and "".
    std::pair<std::optional<std::int64_t>, QString> summary();
    // The case's pending files, removed; pending_changed in every case.
    std::vector<WatchedFile> take(std::int64_t case_id);
    void dismiss(std::int64_t case_id);
    QString notice_text(std::int64_t case_id);

    void _on_file(qint64 case_id, const QString& path);

    AppContext& ctx;
    Tray* tray;
    // Cases in the order of their first detected file.
    std::vector<std::pair<std::int64_t, std::vector<WatchedFile>>> pending;
    std::unique_ptr<scanner::FolderWatchManager> manager;

signals:
    void file_detected(qint64 case_id, const QString& path);
    void pending_changed();

private:
    std::vector<WatchedFile>* pending_of(std::int64_t case_id);
};

inline const QString WATCH_TITLE = QStringLiteral("Новый документ в папке дела");

} // namespace verdolina::ui
