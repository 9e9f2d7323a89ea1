/*
 * Builds a small linked set of records in one temporary folder, archives it under a password,
 * examines the archive, and restores it into a second folder where the records are read back. The
 * two folders draw their keys separately, so text that decrypts in the second one shows that
 * encrypted fields were carried over to a different field key. The steps depend on their order:
 * each uses what earlier ones left behind, namely the case id, the archive path and the open
 * target database. A mismatch leaves by exception, and success returns one report line with sizes,
 * timings and counts.
 */
#include "selftest/backup_check.h"

#include "anon/anon_store.h"
#include "backup/create.h"
#include "backup/format.h"
#include "backup/read.h"
#include "backup/restore.h"
#include "config/paths.h"
#include "crm/crm.h"
#include "crm/tasks.h"
#include "expert_mode/expert_mode.h"
#include "practice/store.h"
#include "selftest/checks.h"
#include "storage/database.h"
#include "storage/field_cipher.h"
#include "util/json.h"
#include "util/path.h"
#include "util/russian.h"

#include <QFile>
#include <bit>
#include <chrono>
#include <stdexcept>

namespace verdolina::selftest {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const char* message) { throw std::runtime_error(message); }

// A clean data folder standing for one computer: its own database key and
// field key, both only in memory.
struct Env {
    config::AppPaths paths;
    std::unique_ptr<storage::Database> db;
    std::unique_ptr<storage::FieldCipher> cipher;
};

// Called once per simulated computer, with a different folder name each time. The two random_key()
// calls give the database file and its encrypted fields unrelated keys.
Env env(const fs::path& tmp, const char* name)
{
    Env e { config::AppPaths { tmp / name }, nullptr, nullptr };
    e.paths.ensure();
    e.db = storage::open_database(e.paths.db_file(), random_key());
    e.cipher = std::make_unique<storage::FieldCipher>(random_key());
    return e;
}

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

} // namespace

QString _check_backup(const fs::path& tmp)
{
    const QString title = SURNAME + QStringLiteral(" против ") + COMPANY_GENITIVE;
    Env src = env(tmp, "backup-old");
    const auto party_id = src.db->insert(QStringLiteral("INSERT INTO party(kind, name, inn) VALUES(?, ?, ?)"),
        { QStringLiteral("ФЛ"), FULL_NAME, INN });
    // The id is used again after the restore to find the same case, its dictionary and its tasks,
    // so the check holds only if the archive keeps row ids.
    const auto case_id = src.db->insert(
        QStringLiteral("INSERT INTO cases(title, goal) VALUES(?, ?)"), { title, QStringLiteral("взыскать долг") });
    {
        anon::AnonStore store(case_id, src.db.get(), src.cipher.get());
        // The first number stored under this label is expected back later through the placeholder
        // [ИНН_1].
        store.get_or_add(QStringLiteral("ИНН"), INN);
        store.save();
    }
    const util::Json meta = { { "court", "Суд" }, { "date", "2026-03-01" }, { "case_no", "2-1/2026" },
        { "act_type", "решение" } };
    practice::store_upload(*src.db, *src.cipher, case_id, meta, QStringLiteral("[ФИО_1]"), FULL_NAME, std::nullopt);
    crm::set_client(*src.db, party_id, true);
    storage::DbRow task;
    task.set("title", QStringLiteral("Позвонить клиенту"));
    task.set("case_id", case_id);
    task.set("party_id", party_id);
    crm::save_task(*src.db, task);
    // The journal must hold exactly this one entry after the restore; another record() call here
    // would need the count below changed too.
    expert_mode::record(*src.db, QStringLiteral("Судебная практика"), case_id, 1);

    const fs::path archive_path = tmp / "selftest.dsbak";
    const auto c0 = Clock::now();
    const backup::BackupInfo made = backup::create_backup(archive_path, BACKUP_PASSWORD, *src.db, *src.cipher, src.paths);
    const auto c1 = Clock::now();

    // Opens the path that create_backup reported, not the one requested.
    QFile file(util::path_to_qstring(made.path));
    if (!file.open(QIODevice::ReadOnly))
        fail("копия не зашифрована");
    const QByteArray archive = file.readAll();
    file.close();
    // The format marker must come first, and neither the surname's UTF-8 bytes nor the taxpayer
    // number's digits may occur anywhere in the file.
    if (!archive.startsWith(QByteArray(backup::MAGIC.data(), qsizetype(backup::MAGIC.size())))
        || archive.contains(SURNAME.toUtf8()) || archive.contains(INN.toLatin1()))
        fail("копия не зашифрована");
    src.db->close();

    bool refused = false;
    // Only BackupError counts as a refusal; any other exception passes through and ends the check
    // with its own message.
    try {
        backup::read_info(made.path, BACKUP_PASSWORD + QStringLiteral("x"));
    } catch (const backup::BackupError&) {
        refused = true;
    }
    if (!refused)
        fail("неверный пароль принят");

    Env dst = env(tmp, "backup-new");
    // The target closes on every path, a failed comparison included.
    struct CloseAtEnd {
        // Declared after dst, so it is destroyed first and the referenced database still exists
        // when close() runs.
        storage::Database& db;
        ~CloseAtEnd() { db.close(); }
    } close_dst { *dst.db };
    const auto r0 = Clock::now();
    const backup::RestoreResult restored = backup::restore_backup(made.path, BACKUP_PASSWORD, *dst.db, *dst.cipher, dst.paths);
    const auto r1 = Clock::now();
    const auto row = dst.db->query_one(QStringLiteral("SELECT title FROM cases WHERE id = ?"), { case_id });
    if (!row || (*row)["title"].opt_text() != title)
        fail("дело не восстановлено");
    {
        anon::AnonStore store(case_id, dst.db.get(), dst.cipher.get());
        if (store.restore(QStringLiteral("[ИНН_1]")) != INN)
            fail("словарь обезличивания не читается новым ключом");
    }
    // A missing row and a text that differs both end in the same failure, because an absent act
    // becomes nullopt.
    const auto act = dst.db->query_one(QStringLiteral("SELECT id FROM case_practice ORDER BY id LIMIT 1"));
    const auto text = act ? practice::saved_text(*dst.db, *dst.cipher, (*act)["id"].to_int()) : std::nullopt;
    if (!text || *text != FULL_NAME)
        fail("текст судебного акта не читается новым ключом");
    crm::TaskFilter filter;
    // Filtering by case also proves that the task's link to its case was restored.
    filter.case_id = case_id;
    if (crm::list_tasks(*dst.db, filter).empty() || expert_mode::journal(*dst.db).size() != 1)
        fail("CRM или журнал «эксперта» не восстановлены");
    const int schema = dst.db->user_version();

    const util::Json& kdf = backup::kdf_params();
    const auto n = kdf.value("n", std::int64_t(0));
    // Turns scrypt's n into its exponent: n = 32768 has a bit width of 16, which gives 15. A
    // missing n reads as 0 and gives -1.
    const int e = int(std::bit_width(std::uint64_t(n))) - 1;
    // Each arg() fills the lowest-numbered marker left, so the calls must stay in the order of the
    // numbers.
    return QStringLiteral("scrypt n=2^%1 r=%2 p=%3, AES-256-GCM: копия %4 за %5 с, восстановлена в чистую папку за "
                          "%6 с, схема %7, таблиц %8")
        .arg(e)
        .arg(kdf.value("r", 0))
        .arg(kdf.value("p", 0))
        .arg(util::counted(
            std::int64_t(archive.size()), QStringLiteral("байт"), QStringLiteral("байта"), QStringLiteral("байт")))
        .arg(seconds(c0, c1), 0, 'f', 1)
        .arg(seconds(r0, r1), 0, 'f', 1)
        .arg(schema)
        .arg(restored.info.tables.size());
}

} // namespace verdolina::selftest
