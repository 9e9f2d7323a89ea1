/*
 * Restores an archive by building a complete second database and a folder of staged files,
 * checking both against the archive's end record, and only then replacing the live data.
 * autocopy_current() saves the current database first, and an error while the new one is being
 * built removes the temporary files and is passed on. The files are placed after the swap, because
 * their destinations depend on the case folders of the restored database.
 */
#include "backup/restore.h"

#include "backup/placement.h"
#include "backup/read.h"
#include "backup/rows.h"
#include "config/paths.h"
#include "logs/log.h"
#include "platform/file_io.h"
#include "platform/private_files.h"
#include "storage/database.h"
#include "storage/field_cipher.h"
#include "storage/schema.h"
#include "util/path.h"

#include <QDateTime>
#include <QFile>
#include <map>

namespace fs = std::filesystem;

namespace verdolina::backup {

namespace {

fs::path with_suffix(const fs::path& p, const char* suffix)
{
    // += appends to the file name itself, giving "data.restore.db-wal"; the / operator would make
    // the suffix a child path.
    fs::path out = p;
    out += suffix;
    return out;
}

} // namespace

namespace detail {

// Runs before a restore to clear leftovers and again after a failure. Failing to remove a database
// file throws, since an old file or its -wal must not mix with a new database. Leftovers in the
// stage folder are tolerated. The link status is asked for, so a dangling link is found and
// removed as well.
void cleanup(const fs::path& tmp_db, const fs::path& stage)
{
    for (const char* s : { "", "-wal", "-shm" }) {
        const fs::path p = with_suffix(tmp_db, s);
        if (fs::exists(fs::symlink_status(p)))
            fs::remove(p);
    }
    std::error_code ec;
    fs::remove_all(stage, ec);
}

} // namespace detail

std::optional<fs::path> autocopy_current(storage::Database& db, const config::AppPaths& paths)
{
    if (!fs::exists(db.path()))
        return std::nullopt;
    // Only the main file is copied, so changes still in the write-ahead log must be moved into it
    // first.
    db.checkpoint();
    const fs::path dir = paths.root / "backups";
    platform::create_private_directories(dir);
    const fs::path dest = dir
        / ("before-restore-" + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString()
            + ".db");
    // Held for the whole copy, so code that takes the same lock cannot change the file halfway
    // through.
    std::lock_guard guard(db.lock());
    fs::copy_file(db.path(), dest, fs::copy_options::overwrite_existing);
    fs::last_write_time(dest, fs::last_write_time(db.path()));
    return dest;
}

RestoreResult restore_backup(const fs::path& src, const QString& password, storage::Database& db,
    const storage::FieldCipher& cipher, const config::AppPaths& paths, const Progress& progress)
{
    using namespace detail;
    const Progress report = progress ? progress : Progress([](double, const QString&) {});
    report(0.0, QStringLiteral("Проверка пароля"));
    RestoreResult res;
    const fs::path tmp_db = db.path().parent_path() / "data.restore.db";
    const fs::path stage = paths.tmp_dir() / "restore";
    {
        // The enclosing block ends before the swap, which closes the archive and wipes its keys by
        // then.
        OpenArchive a = open_stream(src, password);
        res.info = manifest(src, *a.reader);
        const BackupInfo& info = res.info;
        // Tested before the automatic copy, so an archive that is too new is refused before any
        // file is written.
        if (info.schema_version > storage::SCHEMA_VERSION)
            throw UnsupportedBackup(QStringLiteral("Копия создана более новой версией программы (схема данных v")
                + QString::number(info.schema_version)
                + QStringLiteral("). Обновите программу и повторите восстановление."));
        // Each listed file is staged under its index in the list, never under
        // its archive name, which may not be a valid name here.
        std::map<QString, std::size_t> index_of;
        for (std::size_t i = 0; i < info.files.size(); ++i) {
            const QString arc = arc_of(info.files[i]);
            // Called for its exception alone: one bad path stops the restore before anything is
            // changed. emplace keeps the first index of a path listed twice, and place_files
            // follows the same rule.
            safe_rel(arc);
            index_of.emplace(arc, i);
        }
        report(0.02, QStringLiteral("Автокопия текущих данных"));
        res.autocopy = autocopy_current(db, paths);
        const storage::FieldCipher anon_cipher(QByteArray::fromStdString(a.keys.anon));
        cleanup(tmp_db, stage);

        std::unique_ptr<storage::Database> fresh;
        try {
            storage::OpenOptions opts;
            // An unencrypted temporary database is allowed only if the live one is unencrypted,
            // and the live key is used for both. The schema is first built at the archive's
            // version so that the rows meet the tables they were saved from. An archive of version
            // 7 opens at 7 and is migrated after its rows are in.
            opts.allow_plain = !db.encrypted();
            opts.migrate_to = info.schema_version;
            fresh = storage::open_database(tmp_db, db.key(), opts);
            // Batches may bring child rows before their parents, so the constraints stay off until
            // all rows are inserted.
            fresh->run("PRAGMA foreign_keys = OFF");
            const KnownTables known = known_tables(*fresh);
            platform::create_private_directories(stage);
            // Every listed file starts empty, so a file of 0 bytes (which has
            // no piece) comes back too; the size check catches missing pieces.
            for (std::size_t i = 0; i < info.files.size(); ++i)
                platform::OutputFile(staged_path(stage, i)).close();

            // Progress counts one unit per row and one per 4096 bytes of file; starting at 1
            // avoids a division by zero. With 1000 rows and one 8 MiB file the total is 1 + 1000 +
            // 2048 = 3049, so after the rows the bar stands at 0.05 + 0.85 · 1000 / 3049, about
            // 0.33.
            double total = 1.0;
            for (const auto& [name, n] : info.tables)
                total += static_cast<double>(n);
            for (const auto& f : info.files)
                if (auto s = f.find("size"); s != f.end())
                    total += static_cast<double>(to_int(*s).value_or(0)) / 4096.0;
            double done = 0.0;
            std::map<QString, std::int64_t> written;
            std::map<QString, std::uint64_t> staged;
            util::Json end;
            // Table and file records may come in any order; only an "E" record ends the loop
            // normally.
            for (;;) {
                Record rec = read_record(*a.reader);
                if (rec.kind == 'R') {
                    util::Json batch;
                    if (util::read_json(rec.data, batch, 64) != util::JsonRead::Ok)
                        throw CorruptBackup(QStringLiteral("данные таблицы"));
                    written[rec.name] += insert_rows(*fresh, rec.name, batch, known, anon_cipher, cipher);
                    if (batch.is_object())
                        if (auto r = batch.find("rows"); r != batch.end() && r->is_array())
                            done += static_cast<double>(r->size());
                    report(0.05 + 0.85 * done / total, QStringLiteral("База данных: ") + rec.name);
                } else if (rec.kind == 'F') {
                    const QStringList parts = safe_rel(rec.name);
                    auto it = index_of.find(rec.name);
                    // A piece of a file the manifest does not list is dropped.
                    if (it != index_of.end()) {
                        const fs::path p = staged_path(stage, it->second);
                        // Pieces are appended in the order they arrive to the empty file created
                        // above. A short write throws, which leads to the clean-up below.
                        QFile out(util::path_to_qstring(p));
                        if (!out.open(QIODevice::WriteOnly | QIODevice::Append)
                            || out.write(rec.data.data(), static_cast<qint64>(rec.data.size()))
                                != static_cast<qint64>(rec.data.size()))
                            throw fs::filesystem_error(
                                "cannot stage a restored file", p, std::make_error_code(std::errc::io_error));
                        staged[rec.name] += rec.data.size();
                    }
                    done += static_cast<double>(rec.data.size()) / 4096.0;
                    report(0.05 + 0.85 * done / total, QStringLiteral("Файлы: ") + parts.last());
                } else if (rec.kind == 'E') {
                    end = util::parse(rec.data, 64);
                    break;
                } else {
                    throw CorruptBackup(QStringLiteral("неизвестная запись"));
                }
            }
            if (!end.is_object())
                throw CorruptBackup(QStringLiteral("данные таблицы"));
            std::int64_t skipped = 0;
            if (auto s = end.find("skipped"); s != end.end() && !s->is_null())
                skipped = to_int(*s).value_or(0);
            if (auto t = end.find("tables"); t != end.end() && t->is_object()) {
                for (const auto& [name, declared] : t->items()) {
                    const QString table = QString::fromStdString(name);
                    if (!known.count(table))
                        continue;
                    // An unreadable count becomes -1 so that it is not taken for an empty table.
                    // For anon_map the rows reported as skipped are deducted: 120 declared and 5
                    // skipped means that 115 must have been written.
                    std::int64_t expected = to_int(declared).value_or(-1);
                    if (table == QLatin1String("anon_map"))
                        expected -= skipped;
                    const std::int64_t got = written.count(table) ? written[table] : 0;
                    if (got != expected)
                        throw CorruptBackup(QStringLiteral("таблица ") + table);
                }
            }
            // A size in the end record takes precedence over the one in the manifest: with 5000 in
            // the manifest and 5200 here, 5200 bytes must have been staged. A file with no size in
            // either place must be empty.
            const util::Json* sizes = nullptr;
            if (auto s = end.find("sizes"); s != end.end() && s->is_object())
                sizes = &*s;
            for (const auto& f : info.files) {
                const QString arc = arc_of(f);
                std::int64_t expected = 0;
                if (sizes && sizes->contains(arc.toStdString()))
                    expected = to_int(sizes->at(arc.toStdString())).value_or(-1);
                else if (auto s = f.find("size"); s != f.end())
                    expected = to_int(*s).value_or(0);
                const std::uint64_t got = staged.count(arc) ? staged[arc] : 0;
                if (expected < 0 || got != static_cast<std::uint64_t>(expected))
                    throw CorruptBackup(QStringLiteral("файл ") + arc.section(u'/', -1));
            }
            report(0.92, QStringLiteral("Обновление структуры данных"));
            if (info.schema_version < storage::SCHEMA_VERSION)
                res.migrated_from = info.schema_version;
            fresh->run("PRAGMA foreign_keys = ON");
            fresh->migrate();
            // Tasks that were waiting or running when the archive was made would otherwise come
            // back as active. One placeholder is added per status, and the number of rows changed
            // is reported as tasks_stopped.
            QString sql
                = QStringLiteral("UPDATE task_queue SET status='cancelled', error='restored' WHERE status IN (");
            storage::DbParams params;
            for (qsizetype i = 0; i < ACTIVE_TASK_STATUSES.size(); ++i) {
                sql += i ? QStringLiteral(",?") : QStringLiteral("?");
                params.emplace_back(ACTIVE_TASK_STATUSES[i]);
            }
            res.tasks_stopped = fresh->run(sql + u')', params);
            // The backup setting of the current database survives the restore; the archive's own
            // value stays only where there is none.
            const util::Json mine = db.get_setting(QString::fromLatin1(SETTING));
            if (!mine.is_null())
                fresh->set_setting(QString::fromLatin1(SETTING), mine);
            // The swap is given only the main file, so the log must be merged into it and the
            // connection closed first.
            fresh->checkpoint();
            fresh->close();
            fresh.reset();
        } catch (...) {
            // Closed before the clean-up, because Windows does not delete a database file that is
            // still open.
            if (fresh)
                fresh->close();
            cleanup(tmp_db, stage);
            throw;
        }
    }
    report(0.95, QStringLiteral("Замена данных"));
    try {
        // A failed swap drops the prepared database and the staged files, and reaches the caller
        // as a BackupError with the same message.
        db.swap_file(tmp_db);
    } catch (const storage::DatabaseSwapError& e) {
        cleanup(tmp_db, stage);
        throw BackupError(e.message());
    }
    auto [placed, relocated] = detail::place_files(db, res.info, stage, paths);
    res.files_restored = placed;
    res.relocated = relocated;
    std::error_code ec;
    // The data is already in place here, so a temporary folder that cannot be removed does not
    // fail the restore.
    fs::remove_all(stage, ec);
    fs::remove_all(paths.page_cache_dir(), ec);
    platform::create_private_directories(paths.page_cache_dir());
    report(1.0, QStringLiteral("Готово"));
    logs::get_logger("backup")->info("backup restored: schema={} tables={} files={}", res.info.schema_version,
        res.info.tables.size(), res.files_restored);
    return res;
}

} // namespace verdolina::backup
