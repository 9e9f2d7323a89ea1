/*
 * Collects the new files reported for watched case folders until the user takes or dismisses them.
 * A report passes from the manager's callback through the file_detected signal to _on_file(),
 * which drops it when the context is closed, the case is gone or the path is already listed.
 * Otherwise it is stored in `pending`, announced in the tray and signalled by pending_changed.
 * summary() then gives the window the text for one case at a time, and take() empties that case's
 * list.
 */
#include "ui/watch.h"

#include "scanner/fs.h"
#include "storage/database.h"
#include "ui/app_context.h"
#include "ui/repo.h"
#include "ui/tray.h"

#include <QDate>
#include <QDateTime>
#include <system_error>

namespace verdolina::ui {

QString WatchedFile::name() const
{
    // A missing separator gives -1, so a bare name is returned whole. In "C:\a/b.pdf" the
    // separators are at 2 and 4, and the name starts at 5.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}

QString WatchedFile::file_date() const
{
    const auto state = scanner::FolderWatchManager::stat_file(path);
    if (!state)
        return QDate::currentDate().toString(Qt::ISODate);
    // The time is in seconds with a fraction, so 1709596800.5 becomes 1709596800500 ms.
    const auto ms = static_cast<qint64>(state->second * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().date().toString(Qt::ISODate);
}

bool is_known(storage::Database& db, std::int64_t case_id, const QString& path)
{
    QString digest;
    try {
        digest = scanner::sha256_file(path);
    } catch (const std::system_error&) {
        return false;
    }
    // The same content in another case, or in this case under any other status, does not count,
    // and the file is still reported.
    return db
        .query_one("SELECT 1 AS x FROM document WHERE case_id=? AND sha256=? AND status IN "
                   "('recognized','anonymized','summarized')",
            { case_id, digest })
        .has_value();
}

bool same_watched_path(const QString& a, const QString& b)
{
#ifdef _WIN32
    // The parameter is a copy, so the callers' paths stay unchanged. "C:/Docs/A.pdf" and
    // "c:\docs\a.pdf" both become "c:\docs\a.pdf".
    auto norm = [](QString p) { return p.replace(QLatin1Char('/'), QLatin1Char('\\')).toLower(); };
    return norm(a) == norm(b);
#else
    return a == b;
#endif
}

FolderWatchController::FolderWatchController(
    AppContext& ctx_, Tray* tray_, QObject* parent, scanner::WatchOptions options)
    : QObject(parent)
    , ctx(ctx_)
    , tray(tray_)
{
    storage::Database& db = ctx.db();
    AppContext* context = &ctx;
    options.is_known = [context, &db](std::int64_t case_id, const QString& path) {
        // Once closing has begun the database may be going away.
        if (context->closed)
            return false;
        // Runs on the manager's thread, unlike the rest of the controller.
        return is_known(db, case_id, path);
    };
    manager = std::make_unique<scanner::FolderWatchManager>(
        [this](std::int64_t case_id, const QString& path) { emit file_detected(case_id, path); }, std::move(options));
    // Queued explicitly, so _on_file() never runs inside the manager's callback, whichever thread
    // that comes from.
    connect(this, &FolderWatchController::file_detected, this, &FolderWatchController::_on_file, Qt::QueuedConnection);
    connect(&ctx, &AppContext::data_changed, this, [this](const QString& kind) {
        if (kind == QLatin1String("cases"))
            refresh();
    });
}

FolderWatchController::~FolderWatchController()
{
    // The manager's thread emits into this object: it ends first.
    manager->stop();
}

std::map<std::int64_t, QString> FolderWatchController::refresh()
{
    if (ctx.closed)
        return {};
    manager->set_folders(repo::watched_folders(ctx.db()));
    return manager->folders();
}

void FolderWatchController::stop()
{
    manager->stop();
}

std::vector<WatchedFile>* FolderWatchController::pending_of(std::int64_t case_id)
{
    // The result points into `pending`: adding or erasing a case makes it invalid, so it must not
    // be kept.
    for (auto& [id, files] : pending)
        if (id == case_id)
            return &files;
    return nullptr;
}

void FolderWatchController::_on_file(qint64 case_id, const QString& path)
{
    if (ctx.closed)
        return;
    // The case may have been deleted while the report waited in the event queue.
    if (!repo::get_case(ctx.db(), case_id))
        return;
    std::vector<WatchedFile>* files = pending_of(case_id);
    if (!files)
        files = &pending.emplace_back(case_id, std::vector<WatchedFile> {}).second;
    // Only files still pending are compared; after take() the same path is accepted again if it is
    // reported.
    for (const WatchedFile& f : *files)
        if (same_watched_path(f.path, path))
            return;
    // Stored before the notification, because notice_text() builds its text from the pending list
    // and must count this file.
    files->push_back(WatchedFile { case_id, path });
    if (tray)
        tray->notify(WATCH_TITLE, notice_text(case_id), tray_payload(QLatin1String(PAYLOAD_WATCH), case_id));
    emit pending_changed();
}

QString FolderWatchController::notice_text(std::int64_t case_id)
{
    const auto row = repo::get_case(ctx.db(), case_id);
    const std::vector<WatchedFile>* files = pending_of(case_id);
    if (!files || files->empty())
        return {};
    QString part;
    if (files->size() == 1) {
        part = QStringLiteral("появился документ: ") + files->front().name();
    } else {
        QStringList names;
        // At most three names are shown: four files a, b, c, d give "(4): a, b, c…".
        for (std::size_t i = 0; i < files->size() && i < 3; ++i)
            names << (*files)[i].name();
        part = QStringLiteral("появились документы (") + QString::number(files->size()) + QStringLiteral("): ")
            + names.join(QStringLiteral(", ")) + (files->size() > 3 ? QStringLiteral("…") : QString());
    }
    QString title;
    // A missing case or a title that is not text leaves the quotes empty.
    if (row)
        if (const storage::DbValue* t = row->find("title"); t && t->is_text())
            title = t->to_text();
    return QStringLiteral("В папке дела «") + title + QStringLiteral("» ") + part
        + QStringLiteral(". Добавить как событие и обновить позицию?");
}

std::pair<std::optional<std::int64_t>, QString> FolderWatchController::summary()
{
    for (const auto& [id, files] : pending)
        if (!files.empty())
            return { id, notice_text(id) };
    return { std::nullopt, QString() };
}

std::vector<WatchedFile> FolderWatchController::take(std::int64_t case_id)
{
    std::vector<WatchedFile> out;
    for (auto it = pending.begin(); it != pending.end(); ++it)
        if (it->first == case_id) {
            out = std::move(it->second);
            // Erasing invalidates the iterator, so the loop must end here. Nothing is missed,
            // since _on_file() keeps one entry per case.
            pending.erase(it);
            break;
        }
    // Sent after the removal, so a listener that calls summary() already gets the next case.
    emit pending_changed();
    return out;
}

void FolderWatchController::dismiss(std::int64_t case_id)
{
    // The files stay on disk; only the list entries are dropped.
    take(case_id);
}

} // namespace verdolina::ui
