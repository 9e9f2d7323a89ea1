/*
 * Writes a backup archive from one read transaction: a plain header with the key parameters, then
 * encrypted records in the order M (manifest), R (table rows), F (file pieces) and E (closing
 * totals). The manifest precedes the data, so table counts and the file list are gathered first,
 * and the shared transaction keeps those counts in step with the rows read later. Cells encrypted
 * under the program's cipher are moved to the archive's key batch by batch on the way out. The
 * destination is touched only by the final move, and a failure while writing removes the temporary
 * file.
 */
#include "backup/create.h"

#include "backup/keys.h"
#include "backup/placement.h"
#include "backup/rows.h"
#include "backup/settings.h"
#include "backup/stream.h"
#include "config/paths.h"
#include "config/version.h"
#include "logs/log.h"
#include "platform/atomic_file.h"
#include "platform/crypto.h"
#include "platform/file_io.h"
#include "storage/connection.h"
#include "storage/database.h"
#include "storage/field_cipher.h"
#include "util/path.h"
#include "util/russian.h"
#include "util/text.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>

namespace fs = std::filesystem;

namespace verdolina::backup {

QString password_length_text()
{
    return QStringLiteral("Пароль должен быть не короче ")
        + util::counted(MIN_PASSWORD, QStringLiteral("символа"), QStringLiteral("символов"), QStringLiteral("символов"))
        + u'.';
}

namespace detail {

namespace {

std::optional<std::size_t> col_index(const std::vector<QString>& cols, const char* name)
{
    auto it = std::find(cols.begin(), cols.end(), QLatin1String(name));
    if (it == cols.end())
        return std::nullopt;
    return static_cast<std::size_t>(it - cols.begin());
}

// Component by component, each lower-cased.
bool path_less(const fs::path& a, const fs::path& b)
{
    // Comparing whole components keeps a folder's files together: "a/b" sorts before "a-b/c",
    // although '-' is less than '/' as a character.
    auto ia = a.begin();
    auto ib = b.begin();
    for (; ia != a.end() && ib != b.end(); ++ia, ++ib) {
        const QString ca = util::path_to_qstring(*ia).toLower();
        const QString cb = util::path_to_qstring(*ib).toLower();
        if (ca != cb)
            return ca < cb;
    }
    // When the shared components are equal the shorter path comes first; equal paths give false,
    // as std::sort requires.
    return ia == a.end() && ib != b.end();
}

std::string slash_path(const fs::path& rel)
{
    // Joined by hand with '/', since native separators may be backslashes and safe_rel() refuses
    // those in an archive name.
    std::string out;
    for (const auto& part : rel) {
        if (!out.empty())
            out += '/';
        out += util::path_to_utf8(part);
    }
    return out;
}

QString normalised(const fs::path& p)
{
    // canonical() resolves links and "..", so two spellings of one file give one key. It throws
    // for a path that does not exist, so callers pass only files already found on the disk.
    return compare_form(fs::canonical(fs::absolute(p)));
}

} // namespace

fs::path with_extension(const fs::path& dest)
{
    // Only the last suffix counts: "a.DSBAK" stays as it is, while "a.zip" becomes "a.zip.dsbak".
    if (util::path_to_qstring(dest.extension()).toLower() == QLatin1String(EXT))
        return dest;
    fs::path out = dest;
    out += EXT;
    return out;
}

util::Json result_files(storage::DbConnection& conn, const config::AppPaths& paths)
{
    util::Json out = util::Json::array();
    QSet<QString> seen;
    const fs::path results = paths.root / "results";
    if (fs::is_directory(results)) {
        std::vector<fs::path> found;
        for (const auto& e : fs::recursive_directory_iterator(results))
            if (e.is_regular_file())
                found.push_back(e.path());
        std::sort(found.begin(), found.end(), path_less);
        for (const fs::path& f : found) {
            // Taken relative to the root, not to the results folder, so the name keeps the leading
            // "results/" that safe_rel() demands.
            out.push_back(util::Json { { "arc", slash_path(f.lexically_relative(paths.root)) },
                { "orig", util::path_to_utf8(f) }, { "size", fs::file_size(f) } });
            seen.insert(normalised(f));
        }
    }
    // The lowest id comes first, so a document named by several generations is listed under the
    // earliest of them.
    auto cur = conn.execute("SELECT id, docx_path FROM generation WHERE docx_path IS NOT NULL ORDER BY id");
    while (auto row = cur.fetchone()) {
        if (!(*row)[0].is_int() || !(*row)[1].is_text())
            continue;
        const std::int64_t id = (*row)[0].to_int();
        fs::path p = util::path_from_qstring((*row)[1].to_text());
        std::uintmax_t size = 0;
        QString norm;
        try {
            std::error_code ec;
            // A document deleted or moved since its generation is passed over; it does not fail
            // the backup.
            if (!fs::is_regular_file(p, ec) || ec)
                continue;
            norm = normalised(p);
            // Already listed, either from the results folder or by an earlier generation.
            if (seen.contains(norm))
                continue;
            size = fs::file_size(p);
        } catch (const std::exception&) {
            continue;
        }
        seen.insert(norm);
        const std::string name = util::path_to_utf8(p.filename());
        // The generation's id keeps documents of the same name apart: "ext/12/act.docx" and
        // "ext/15/act.docx".
        out.push_back(util::Json { { "arc", "ext/" + std::to_string(id) + "/" + name },
            { "orig", util::path_to_utf8(p.make_preferred()) }, { "size", size }, { "gen", id } });
    }
    return out;
}

std::pair<std::vector<storage::DbValues>, std::int64_t> reencrypt_anon(const std::vector<storage::DbValues>& rows,
    const std::vector<QString>& cols, const storage::FieldCipher& src, const storage::FieldCipher& dst)
{
    const auto c = col_index(cols, "case_id");
    const auto p = col_index(cols, "placeholder");
    const auto v = col_index(cols, "real_value_encrypted");
    std::vector<storage::DbValues> out;
    std::int64_t bad = 0;
    for (const auto& row : rows) {
        try {
            // The associated data ties a value to its case and placeholder. Decryption and
            // encryption use the same bytes, so the value stays tied to that row in the archive.
            const QByteArray aad = anon_aad(row.at(*c), row.at(*p));
            QByteArray plain = src.decrypt(row.at(*v).to_blob(), aad);
            storage::DbValues copy = row;
            copy[*v] = dst.encrypt(plain, aad);
            // Overwrites the decrypted value before its buffer is released.
            plain.fill('\0');
            out.push_back(std::move(copy));
        } catch (const std::exception&) {
            // A row that fails is left out whole and only counted; the count ends up in the
            // closing record and the log.
            ++bad;
        }
    }
    return { std::move(out), bad };
}

std::vector<storage::DbValues> reencrypt_practice(const std::vector<storage::DbValues>& rows,
    const std::vector<QString>& cols, const storage::FieldCipher& src, const storage::FieldCipher& dst)
{
    const auto id = col_index(cols, "id");
    const auto t = col_index(cols, "text_encrypted");
    std::vector<storage::DbValues> out;
    for (const auto& row : rows) {
        storage::DbValues copy = row;
        // A NULL text, or a table without these columns, passes through unchanged.
        if (id && t && !copy[*t].is_null()) {
            try {
                const QByteArray aad = practice_aad(copy[*id]);
                QByteArray plain = src.decrypt(copy[*t].to_blob(), aad);
                copy[*t] = dst.encrypt(plain, aad);
                plain.fill('\0');
            } catch (const std::exception&) {
                // The act's record stays; only its real text is lost.
                copy[*t] = nullptr;
            }
        }
        out.push_back(std::move(copy));
    }
    return out;
}

namespace {

// Covers the rows from `from` up to but not including `to`. Column names are repeated in each
// record, so a record can be read without the one before it.
util::Json batch_json(
    const std::vector<QString>& cols, const std::vector<storage::DbValues>& rows, std::size_t from, std::size_t to)
{
    util::Json c = util::Json::array();
    for (const auto& name : cols)
        c.push_back(name.toStdString());
    util::Json r = util::Json::array();
    for (std::size_t i = from; i < to; ++i) {
        util::Json row = util::Json::array();
        for (const auto& v : rows[i])
            row.push_back(enc_value(v));
        r.push_back(std::move(row));
    }
    return util::Json { { "cols", std::move(c) }, { "rows", std::move(r) } };
}

// One "R" record, or halves of it until each fits the readers' limit.
void write_batch(EncWriter& w, const QString& table, const std::vector<QString>& cols,
    const std::vector<storage::DbValues>& rows, std::size_t from, std::size_t to, std::size_t limit)
{
    // The size is known only after serialising, so an oversized range is serialised again in
    // halves. An empty range, left when no dictionary row of a batch could be decrypted, still
    // gives a record with no rows.
    const std::string data = util::dumps(batch_json(cols, rows, from, to));
    if (data.size() <= limit) {
        write_record(w, 'R', table, data);
        return;
    }
    // A single row cannot be split further, so one beyond the limit ends the backup.
    if (to - from <= 1)
        throw BackupError(
            QStringLiteral("Строка таблицы ") + table + QStringLiteral(" слишком велика для резервной копии."));
    // With at least two rows here, neither half is empty and the recursion ends. Rows 0 to 5 split
    // into 0 to 2 and 2 to 5, written in that order, so the row order is kept.
    const std::size_t mid = from + (to - from) / 2;
    write_batch(w, table, cols, rows, from, mid, limit);
    write_batch(w, table, cols, rows, mid, to, limit);
}

} // namespace

} // namespace detail

BackupInfo create_backup(const fs::path& dest_in, const QString& password, storage::Database& db,
    const storage::FieldCipher& cipher, const config::AppPaths& paths, const CreateOptions& options)
{
    using namespace detail;
    // Checked before anything else, so a refused password costs no key derivation and leaves no
    // file behind.
    if (util::code_points(password) < MIN_PASSWORD)
        throw BackupError(password_length_text());
    const fs::path dest = with_extension(dest_in);
    const Progress report = options.progress ? options.progress : Progress([](double, const QString&) {});
    report(0.0, QStringLiteral("Подготовка ключа"));

    util::Json kdf = options.kdf && !options.kdf->empty() ? *options.kdf : kdf_params();
    // A new salt replaces any in the given parameters, so the same password leads to different
    // keys in each archive.
    kdf["salt"] = b64(platform::random_bytes(16));
    const Keys keys = derive(password, kdf);
    const std::string prefix = platform::random_bytes(8);
    const util::Json header = util::Json { { "format", FORMAT_VERSION }, { "kdf", kdf }, { "nonce", b64(prefix) },
        { "chunk", CHUNK }, { "check", b64(check_value(keys)) } };
    // These exact bytes are written to the file and also bound to the records through aad(), so
    // the header must not be serialised a second time.
    const std::string hb = util::dumps(header);
    // Re-encrypted cells use keys.anon, while the record stream around them uses keys.enc.
    const storage::FieldCipher archive_cipher(QByteArray::fromStdString(keys.anon));

    fs::path tmp = dest;
    tmp += ".tmp";
    // A bare file name has no parent, and there is no directory to create then.
    if (dest.has_parent_path())
        fs::create_directories(dest.parent_path());
    std::unique_ptr<storage::DbConnection> snap = db.open_reader();

    BackupInfo info;
    std::int64_t skipped = 0;
    try {
        // A plain BEGIN is deferred: the first read below fixes the snapshot, and it holds until
        // the rollback. Without it, rows written meanwhile could make the counts disagree with the
        // data.
        snap->execute("BEGIN");
        std::vector<QString> tables;
        {
            auto cur = snap->execute(
                "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
            while (auto row = cur.fetchone()) {
                const QString name = (*row)[0].to_text();
                if (!EXCLUDED_TABLES.contains(name))
                    tables.push_back(name);
            }
        }
        util::Json counts = util::Json::object();
        // Progress units: one per row and one per 4096 bytes of file. Starting at 1 avoids a
        // division by zero and keeps done / total below 1 until the final report: 300 rows and an
        // 8192-byte file give 303, of which 302 can be done.
        double total = 1.0;
        for (const QString& t : tables) {
            // q() throws for a name that is not a plain identifier, so such a table stops the
            // backup.
            const std::int64_t n = snap->execute("SELECT count(*) FROM " + q(t)).fetchone()->at(0).to_int();
            counts[t.toStdString()] = n;
            info.tables.emplace_back(t, n);
            total += static_cast<double>(n);
        }
        const int schema = static_cast<int>(snap->execute("PRAGMA user_version").fetchone()->at(0).to_int());
        util::Json files = options.include_results ? result_files(*snap, paths) : util::Json::array();
        // Settings files are listed whether or not the result files were asked for.
        for (const QString& name : SETTINGS_FILES) {
            const fs::path p = paths.root / util::path_from_qstring(name);
            std::error_code ec;
            // symlink_status() does not follow links, so a settings file that is a link is left
            // out, as is a missing one.
            if (fs::is_regular_file(fs::symlink_status(p, ec)))
                files.push_back(util::Json { { "arc", "data/" + name.toStdString() }, { "orig", util::path_to_utf8(p) },
                    { "size", fs::file_size(p) } });
        }
        for (const auto& f : files)
            total += static_cast<double>(f["size"].get<std::uint64_t>()) / 4096.0;
        const QString created_at = utc_stamp(QDateTime::currentDateTimeUtc());
        const util::Json manifest = util::Json { { "created_at", created_at.toStdString() },
            { "app_version", kVersion }, { "schema_version", schema }, { "tables", counts }, { "files", files },
            { "include_results", options.include_results } };
        double done = 0.0;

        platform::OutputFile out(tmp);
        FileSink sink(out);
        {
            // This part stays unencrypted, because a reader needs the salt and the nonce before it
            // can decrypt a record. The length prefix tells where the header ends.
            std::string head(MAGIC);
            put_u32(head, static_cast<std::uint32_t>(hb.size()));
            head += hb;
            sink.write(head);
        }
        EncWriter w(sink, keys.enc, prefix, aad(hb));
        write_record(w, 'M', QStringLiteral("manifest"), util::dumps(manifest));

        for (const QString& t : tables) {
            const QString label = QStringLiteral("База данных: ") + t;
            report(done / total, label);
            auto cur = snap->execute("SELECT * FROM " + q(t));
            const std::vector<QString> cols = cur.description().value_or(std::vector<QString> {});
            for (;;) {
                std::vector<storage::DbValues> rows = cur.fetchmany(ROWS_BATCH);
                // A table without rows writes no R record and appears only in the counts.
                if (rows.empty())
                    break;
                // Taken before rows are dropped below, so progress still adds up to the total
                // counted earlier.
                const std::size_t fetched = rows.size();
                // Cells of these two tables are encrypted by `cipher`; copied as they are, they
                // would still need its key after a restore.
                if (t == QLatin1String("anon_map")) {
                    auto [kept, bad] = reencrypt_anon(rows, cols, cipher, archive_cipher);
                    rows = std::move(kept);
                    skipped += bad;
                } else if (t == QLatin1String("case_practice")) {
                    rows = reencrypt_practice(rows, cols, cipher, archive_cipher);
                }
                // The option can only lower the limit, never raise it above MAX_RECORD.
                write_batch(w, t, cols, rows, 0, rows.size(), std::min(options.max_record, MAX_RECORD));
                done += static_cast<double>(fetched);
                report(done / total, label);
            }
        }

        util::Json sizes = util::Json::object();
        for (auto& f : files) {
            const std::string arc = f["arc"].get<std::string>();
            const QString label = QStringLiteral("Файлы: ") + QString::fromStdString(arc).section(u'/', -1);
            report(done / total, label);
            // Reading stops at the listed size, so a file that grew since is cut there. An empty
            // file writes no F record but still gets its entry in sizes.
            std::uint64_t left = f["size"].get<std::uint64_t>();
            platform::InputFile in(util::path_from_utf8(f["orig"].get<std::string>()));
            std::string piece;
            while (left > 0) {
                piece.resize(static_cast<std::size_t>(std::min<std::uint64_t>(FILE_PIECE, left)));
                std::size_t got = 0;
                // One read may return fewer bytes than asked, so a piece is filled in a loop; zero
                // bytes means the end of the file.
                while (got < piece.size()) {
                    const std::size_t n = in.read(piece.data() + got, piece.size() - got);
                    if (n == 0)
                        break;
                    got += n;
                }
                if (got == 0)
                    break;
                piece.resize(got);
                left -= got;
                write_record(w, 'F', QString::fromStdString(arc), piece);
                done += static_cast<double>(got) / 4096.0;
                report(done / total, label);
            }
            // A file that shrank is recorded at the length really read: 10 bytes listed with 3
            // left over gives 7. The manifest is already written with the old size, so the true
            // ones go into the closing record and the returned info.
            f["size"] = f["size"].get<std::uint64_t>() - left;
            sizes[arc] = f["size"];
        }
        // The counts still include dictionary rows that were left out, so `skipped` explains the
        // gap: 100 counted and 3 skipped leave 97 rows in the archive.
        const util::Json end = util::Json { { "tables", counts }, { "skipped", skipped }, { "sizes", sizes } };
        write_record(w, 'E', QStringLiteral("end"), util::dumps(end, util::JsonStyle::Ascii));
        // The order matters: the writer closes first so that its last output is covered by the
        // sync, and the file is closed before the move because Windows can refuse to rename an
        // open file.
        w.close();
        out.sync();
        out.close();
        platform::move_file_into_place(tmp, dest);

        info.path = dest;
        info.created_at = created_at;
        info.app_version = QString::fromLatin1(kVersion);
        info.schema_version = schema;
        info.files = files;
        info.include_results = options.include_results;
    } catch (...) {
        // Unwinding has already destroyed `out`. Errors from the removal and the rollback are
        // swallowed, so that the rethrow passes on the first failure.
        std::error_code ec;
        fs::remove(tmp, ec);
        try {
            snap->rollback();
        } catch (...) {
        }
        snap->close();
        throw;
    }
    // The transaction only read, so a failed rollback loses nothing and must not fail a finished
    // archive.
    try {
        snap->rollback();
    } catch (...) {
    }
    snap->close();

    if (skipped)
        logs::get_logger("backup")->warn("backup: anon_map rows not readable: {}", skipped);
    // Reached only with the archive in place, so last_at does not record a failed backup.
    save_backup_settings(db,
        util::Json { { "last_at", info.created_at.toStdString() }, { "include_results", options.include_results } });
    report(1.0, QStringLiteral("Готово"));
    return info;
}

} // namespace verdolina::backup
