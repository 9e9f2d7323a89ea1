// Whole archives between two data folders with different keys: what is
// carried and how it comes back, and that nothing stored is lost when an
// archive is damaged, the password is wrong or the file cannot be swapped.
#include "backup/create.h"
#include "backup/read.h"
#include "backup/restore.h"
#include "backup/settings.h"
#include "backup_fixture.h"
#include "storage/schema.h"
#include "util/path.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::backup;
namespace fs = std::filesystem;
namespace vt = verdolina::testing;
using vt::corrupt_detail;

namespace {

const QString PASSWORD = QStringLiteral("верный пароль");

QString text_of(const fs::path& p)
{
    return util::path_to_qstring(p);
}

// `a` is the source and `b` the receiver. Both their database and field keys differ, so a value
// that `b` can read must have been encrypted anew on the way. dir is declared first and so
// destroyed last, after both databases are closed.
struct Archives : ::testing::Test {
    vt::TempDir dir;
    vt::DataFolder a { dir / "a", 'A', 'a' };
    vt::DataFolder b { dir / "b", 'B', 'b' };
    fs::path archive = dir / "out" / "копия.dsbak";

    // Lowers the cost of the key derivation, which would otherwise slow each archive written here.
    CreateOptions quick(bool include = true)
    {
        CreateOptions o;
        o.include_results = include;
        o.kdf = vt::quick_kdf();
        return o;
    }
    BackupInfo create(vt::DataFolder& from, const CreateOptions& o)
    {
        return create_backup(archive, PASSWORD, *from.db, *from.cipher, from.paths, o);
    }
    BackupInfo create() { return create(a, quick()); }
    RestoreResult restore_into(vt::DataFolder& to, const QString& password = PASSWORD)
    {
        return restore_backup(archive, password, *to.db, *to.cipher, to.paths);
    }

    // Fills `a` with one example of each thing the archive treats in its own way: readable and
    // unreadable secrets, tasks in four states, a cache, and documents inside the results folder,
    // in a case folder, elsewhere and missing.
    void fill_source()
    {
        storage::Database& db = *a.db;
        const fs::path case_dir = dir / "cases" / "c1";
        fs::create_directories(case_dir);
        db.run("INSERT INTO cases(id, title, folder_path) VALUES(1, 'Дело о взыскании', ?)", { text_of(case_dir) });
        db.run("INSERT INTO document(id, case_id, path, sha256) VALUES(1, 1, 'a.pdf', 'x')");
        auto anon = [&](const char* ph, const QString& value, const storage::FieldCipher& c) {
            // The value is bound to its case and placeholder, for example "1|[ФИО_1]". Decrypting
            // has to give the same string, so the tests that read it back build it the same way.
            const QString aad = QStringLiteral("1|") + QString::fromUtf8(ph);
            db.run("INSERT INTO anon_map(case_id, placeholder, real_value_encrypted, category) VALUES(1, ?, ?, 'p')",
                { QString::fromUtf8(ph), c.encrypt_str(value, aad) });
        };
        anon("[ФИО_1]", QStringLiteral("Иванов Пётр Сергеевич"), *a.cipher);
        anon("[ИНН_1]", QStringLiteral("7707083893"), *a.cipher);
        // A key that neither folder has, for values the source itself cannot read.
        const storage::FieldCipher stranger(QByteArray(32, 'z'));
        anon("[ФИО_2]", QStringLiteral("Сидоров"), stranger); // not readable here: left out
        // The text is bound to the row's id ("practice|5"), so the ids are given explicitly.
        db.run("INSERT INTO case_practice(id, case_id, title, text_encrypted) VALUES(5, 1, 'Акт', ?)",
            { a.cipher->encrypt_str(QStringLiteral("Решение по иску Иванова"), QStringLiteral("practice|5")) });
        db.run("INSERT INTO case_practice(id, case_id, title) VALUES(6, 1, 'Без текста')");
        // Unlike an unreadable dictionary entry, this row is kept and only its text comes back as
        // null.
        db.run("INSERT INTO case_practice(id, case_id, title, text_encrypted) VALUES(8, 1, 'Чужой', ?)",
            { stranger.encrypt_str(QStringLiteral("x"), QStringLiteral("practice|8")) });
        for (const char* s : { "queued", "running", "done", "failed" })
            db.run("INSERT INTO task_queue(kind, status) VALUES('analysis', ?)", { s });
        db.run("INSERT INTO ocr_cache(image_sha256, json) VALUES('h', '{}')");

        const fs::path results = a.paths.root / "results";
        vt::spit(results / "gen" / "Иск.docx", "docx-1");
        // CON is a reserved device name on Windows even with an extension, so it has to be renamed
        // when it is restored.
        vt::spit(results / "Дело" / "CON.txt", "device name");
        vt::spit(results / "empty.bin", "");
        vt::spit(a.paths.root / "calendar_ru.json", "{\"2026\": []}");
        vt::spit(dir / "desktop" / "Жалоба.docx", "complaint");
        vt::spit(case_dir / "Ходатайство.docx", "motion");
        db.run("INSERT INTO generation(id, task_type, docx_path) VALUES(7, 'doc', ?)",
            { text_of(results / "gen" / "Иск.docx") });
        // Rows 9 and 10 name the same document outside the data folder. It is carried once, and
        // both rows must point at the restored copy.
        db.run("INSERT INTO generation(id, task_type, docx_path) VALUES(9, 'doc', ?)",
            { text_of(dir / "desktop" / "Жалоба.docx") });
        db.run("INSERT INTO generation(id, task_type, docx_path) VALUES(10, 'doc', ?)",
            { text_of(dir / "desktop" / "Жалоба.docx") });
        // This document lies in the case's own folder, which both data folders of the test can
        // reach, so its path stays valid after the restore.
        db.run("INSERT INTO generation(id, task_type, docx_path) VALUES(11, 'doc', ?)",
            { text_of(case_dir / "Ходатайство.docx") });
        // The file was never written. The backup has to pass over it and not fail.
        db.run("INSERT INTO generation(id, task_type, docx_path) VALUES(12, 'doc', ?)", { text_of(dir / "gone.docx") });
    }
};

TEST_F(Archives, RoundTripToAnotherComputer)
{
    fill_source();
    // The same id as the case in the archive: the restore replaces the data and does not merge it.
    b.db->run("INSERT INTO cases(id, title) VALUES(1, 'Старое дело')");
    b.db->set_setting("backup", util::Json { { "remind_days", 7 } });
    vt::spit(b.paths.page_cache_dir() / "old.bin", "cache");

    std::vector<std::pair<double, QString>> reports;
    CreateOptions o = quick();
    o.progress = [&](double f, const QString& t) { reports.emplace_back(f, t); };
    const BackupInfo made = create(a, o);
    EXPECT_EQ(made.path, archive);
    EXPECT_EQ(made.cases(), 1);
    // The count is of the rows in the source, including the one that cannot be read; the restore
    // below brings back two.
    EXPECT_EQ(made.count("anon_map"), 3);
    EXPECT_EQ(made.count("ocr_cache"), 0);
    for (const auto& [name, n] : made.tables)
        EXPECT_NE(name, "ocr_cache");
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(), std::make_pair(0.0, QStringLiteral("Подготовка ключа")));
    EXPECT_EQ(reports.back(), std::make_pair(1.0, QStringLiteral("Готово")));
    // Progress may stand still but not go back, and 1.0 is kept for the last report.
    for (std::size_t i = 1; i < reports.size(); ++i) {
        EXPECT_LE(reports[i - 1].first, reports[i].first);
        if (i + 1 < reports.size()) {
            EXPECT_LT(reports[i].first, 1.0);
        }
    }
    // results/ files in path order, then one ext/ entry per document (under
    // the lowest id), then the calendar; the document inside results is
    // carried once.
    QStringList arcs;
    for (const auto& f : made.files)
        arcs << detail::arc_of(f);
    EXPECT_EQ(arcs,
        (QStringList { "results/empty.bin", "results/gen/Иск.docx", "results/Дело/CON.txt", "ext/9/Жалоба.docx",
            "ext/11/Ходатайство.docx", "data/calendar_ru.json" }));
    // Three files from results/ and the two outside documents; the calendar is carried but not
    // counted as a result.
    EXPECT_EQ(made.result_files(), 5);
    // Creating an archive also records its time in the settings of the source.
    EXPECT_EQ(backup_settings(*a.db)["last_at"], made.created_at.toStdString());
    EXPECT_FALSE(fs::exists(dir / "out" / "копия.dsbak.tmp"));

    // No real value leaves the computer in the clear.
    const std::string bytes = vt::slurp(archive);
    // The names and texts are searched for as plain UTF-8 bytes anywhere in the archive, its
    // readable header included.
    for (const char* secret : { "Иванов", "7707083893", "Решение по иску" })
        EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;

    EXPECT_THROW(read_info(archive, QStringLiteral("неверный пароль")), WrongPassword);
    const BackupInfo info = read_info(archive, PASSWORD);
    EXPECT_EQ(info.created_at, made.created_at);
    EXPECT_EQ(info.schema_version, storage::SCHEMA_VERSION);

    const RestoreResult res = restore_into(b);
    // The queued and the running task; those done or failed are left as they were.
    EXPECT_EQ(res.tasks_stopped, 2);
    // Empty because both sides have the current schema; the next test covers the other case.
    EXPECT_FALSE(res.migrated_from);
    ASSERT_TRUE(res.autocopy);
    EXPECT_TRUE(fs::exists(*res.autocopy));
    EXPECT_EQ(res.autocopy->parent_path(), b.paths.root / "backups");
    // Six files, the motion counted because it already lies in its case
    // folder with the same size; the complaint lay outside every case folder.
    EXPECT_EQ(res.files_restored, 6);
    const fs::path restored_complaint = b.paths.root / "results" / "restored" / "9_Жалоба.docx";
    // Only the complaint is listed as moved. Its new name starts with the id 9 from "ext/9/", the
    // lowest of the rows that share it.
    EXPECT_EQ(res.relocated, QStringList { text_of(restored_complaint) });

    storage::Database& db = *b.db;
    EXPECT_EQ(db.query_one("SELECT title FROM cases")->to_text("title"), "Дело о взыскании");
    EXPECT_EQ(db.query("SELECT * FROM ocr_cache").size(), 0u);
    // Three entries went in, and the one under the unknown key was left out.
    EXPECT_EQ(db.query("SELECT * FROM anon_map").size(), 2u);
    const auto fio = db.query_one("SELECT real_value_encrypted FROM anon_map WHERE placeholder='[ФИО_1]'");
    // Read with the receiver's key and the same bound string, which works only if the restore
    // encrypted the value anew.
    EXPECT_EQ(b.cipher->decrypt_str(fio->to_blob("real_value_encrypted"), QStringLiteral("1|[ФИО_1]")),
        QStringLiteral("Иванов Пётр Сергеевич"));
    const auto act = db.query_one("SELECT text_encrypted FROM case_practice WHERE id=5");
    EXPECT_EQ(b.cipher->decrypt_str(act->to_blob("text_encrypted"), QStringLiteral("practice|5")),
        QStringLiteral("Решение по иску Иванова"));
    EXPECT_TRUE(db.query_one("SELECT text_encrypted FROM case_practice WHERE id=6")->is_null("text_encrypted"));
    EXPECT_TRUE(db.query_one("SELECT text_encrypted FROM case_practice WHERE id=8")->is_null("text_encrypted"));
    const auto statuses = db.query("SELECT status, error FROM task_queue ORDER BY id");
    ASSERT_EQ(statuses.size(), 4u);
    // The order follows the inserts: queued, running, done, failed.
    EXPECT_EQ(statuses[0].to_text("status"), "cancelled");
    EXPECT_EQ(statuses[1].to_text("error"), "restored");
    EXPECT_EQ(statuses[2].to_text("status"), "done");
    EXPECT_EQ(backup_settings(db)["remind_days"], 7); // this computer's settings win

    EXPECT_EQ(vt::slurp(b.paths.root / "results" / "gen" / "Иск.docx"), "docx-1");
    // The underscore is added on any system, so the same archive gives the same names everywhere.
    EXPECT_EQ(vt::slurp(b.paths.root / "results" / "Дело" / "_CON.txt"), "device name");
    EXPECT_TRUE(fs::exists(b.paths.root / "results" / "empty.bin"));
    EXPECT_EQ(vt::slurp(b.paths.root / "calendar_ru.json"), "{\"2026\": []}");
    EXPECT_EQ(vt::slurp(restored_complaint), "complaint");
    auto gen = [&](int id) {
        return db.query_one("SELECT docx_path FROM generation WHERE id=?", { id })->to_text("docx_path");
    };
    // The stored paths led into the source's folder and are rewritten to where the files now lie.
    EXPECT_EQ(gen(7), text_of(b.paths.root / "results" / "gen" / "Иск.docx"));
    EXPECT_EQ(gen(9), text_of(restored_complaint));
    EXPECT_EQ(gen(10), text_of(restored_complaint));
    EXPECT_EQ(gen(11), text_of(dir / "cases" / "c1" / "Ходатайство.docx"));

    EXPECT_FALSE(fs::exists(b.paths.root / "data.restore.db"));
    EXPECT_FALSE(fs::exists(b.paths.tmp_dir() / "restore"));
    // The old pages belong to the data that was replaced, so the cache is emptied, but its folder
    // has to stay.
    EXPECT_TRUE(fs::is_directory(b.paths.page_cache_dir()));
    EXPECT_TRUE(fs::is_empty(b.paths.page_cache_dir()));

    // A second restore of the same archive places the files again.
    EXPECT_EQ(restore_into(b).files_restored, 6);
}

TEST_F(Archives, AnOlderSchemaIsMigratedAfterLoading)
{
    // The last argument stops this folder's migrations at schema 5, so the archive is written from
    // an old database.
    vt::DataFolder old(dir / "old", 'O', 'o', 5);
    old.db->run("INSERT INTO cases(id, title) VALUES(3, 'Дело')");
    create(old, quick(false));
    EXPECT_EQ(read_info(archive, PASSWORD).schema_version, 5);
    const RestoreResult res = restore_into(b);
    EXPECT_EQ(res.migrated_from, 5);
    EXPECT_EQ(b.db->user_version(), storage::SCHEMA_VERSION);
    // The query itself shows that the table exists after the migration; the old archive brought no
    // rows for it.
    EXPECT_EQ(b.db->query("SELECT * FROM case_practice").size(), 0u);
    // The insert above never set in_list, so the 1 does not come from the test's own row.
    EXPECT_EQ(b.db->query_one("SELECT in_list FROM cases WHERE id=3")->to_int("in_list"), 1);
}

// What is already stored on the receiving side before each failure.
struct Kept : Archives {
    // The case has the same id as the one from fill_source, so a restore that went through even in
    // part would show in its title.
    void SetUp() override
    {
        b.db->run("INSERT INTO cases(id, title) VALUES(1, 'Моё дело')");
        vt::spit(b.paths.root / "results" / "мой.txt", "mine");
    }
    // `autocopy` tells how far the failed restore got: false if it was refused before the copy of
    // the current data was made, true if it failed after that.
    void expect_kept(bool autocopy)
    {
        EXPECT_EQ(b.db->query_one("SELECT title FROM cases")->to_text("title"), "Моё дело");
        EXPECT_EQ(b.db->query("SELECT * FROM cases").size(), 1u);
        EXPECT_EQ(vt::slurp(b.paths.root / "results" / "мой.txt"), "mine");
        EXPECT_FALSE(fs::exists(b.paths.root / "data.restore.db"));
        EXPECT_FALSE(fs::exists(b.paths.tmp_dir() / "restore"));
        const fs::path backups = b.paths.root / "backups";
        // The folder need not exist when no copy was made. Otherwise there must be exactly one
        // file in it, so this fits a single failed attempt.
        const auto copies = fs::exists(backups) ? std::distance(fs::directory_iterator(backups), {}) : 0;
        EXPECT_EQ(copies, autocopy ? 1 : 0);
    }
};

TEST_F(Kept, WrongPasswordChangesNothing)
{
    fill_source();
    create();
    // The password is checked first, before a copy is made or anything is written.
    EXPECT_THROW(restore_into(b, QStringLiteral("чужой пароль")), WrongPassword);
    expect_kept(false);
}

TEST_F(Kept, DamagedArchiveLeavesOnlyTheAutoCopy)
{
    fill_source();
    // Several chunks, so the damage lies past the description.
    std::string noise;
    // 196608 pieces of 16 bytes make 3 MiB of random data.
    for (int i = 0; i < 3 * 1048576 / 16; ++i)
        noise += platform::random_bytes(16);
    vt::spit(a.paths.root / "results" / "noise.bin", noise);
    create();
    std::string bytes = vt::slurp(archive);
    // One flipped bit near the end of the file, far from the description at its start.
    bytes[bytes.size() - 100] ^= 0x40;
    vt::spit(archive, bytes);
    // read_info needs only the description, so it does not notice the damage; the restore finds it
    // on reaching the last part.
    EXPECT_NO_THROW(read_info(archive, PASSWORD));
    EXPECT_EQ(corrupt_detail([&] { restore_into(b); }), QStringLiteral("контроль целостности"));
    expect_kept(true);
    // Cut after a chunk that is not the last.
    vt::spit(archive, bytes.substr(0, bytes.size() / 2));
    // The detail depends on where the cut falls, so it is enough that CorruptBackup is raised.
    EXPECT_NE(corrupt_detail([&] { restore_into(b); }), QStringLiteral("<no error>"));
    EXPECT_EQ(b.db->query("SELECT * FROM cases").size(), 1u);
}

TEST_F(Kept, AFileThatCannotBeSwappedLeavesTheDataIntact)
{
    create(a, quick(false));
    // Just before the swap the new file goes away (on Windows: another
    // program holds the database open), so the rename fails.
    const auto vanish = [&](double, const QString& t) {
        // The step is recognised by its progress text, reported after the new database is written
        // and before it takes the old one's place. If that text changes, the file stays and the
        // swap succeeds.
        if (t == QStringLiteral("Замена данных"))
            fs::remove(b.paths.root / "data.restore.db");
    };
    try {
        restore_backup(archive, PASSWORD, *b.db, *b.cipher, b.paths, vanish);
        ADD_FAILURE() << "the swap should fail";
    } catch (const BackupError& e) {
        EXPECT_EQ(e.message(),
            QStringLiteral("Не удалось заменить файл базы данных (файл занят другой программой или нет доступа). "
                           "Текущие данные не изменены. Закройте другие программы и повторите."));
    }
    // The failure comes late, so the copy of the data has already been made.
    expect_kept(true);
    // The same open Database object must accept writes after the failed swap.
    b.db->run("UPDATE cases SET branch='x'"); // still usable
}

TEST_F(Archives, ShrunkAndVanishedFiles)
{
    const fs::path big = a.paths.root / "results" / "big.bin";
    vt::spit(big, std::string(5000, 'b'));
    CreateOptions o = quick();
    o.progress = [&](double, const QString& t) {
        // The file is cut from 5000 to 100 bytes once its reading is announced, after it was
        // listed. The size test makes this happen only once.
        if (t == QStringLiteral("Файлы: big.bin") && fs::file_size(big) == 5000)
            vt::spit(big, std::string(100, 'b'));
    };
    const BackupInfo made = create(a, o);
    // The result gives the bytes really carried, not the size seen when the files were listed, and
    // the restore below has to accept that.
    EXPECT_EQ(made.files[0]["size"], 100);
    restore_into(b);
    EXPECT_EQ(fs::file_size(b.paths.root / "results" / "big.bin"), 100u);

    // A listed file that disappears fails the backup; the earlier archive stays.
    const std::string before = vt::slurp(archive);
    o.progress = [&](double, const QString& t) {
        if (t == QStringLiteral("Файлы: big.bin"))
            fs::remove(big);
    };
    // The file system's own exception comes through as it is, not turned into a BackupError.
    EXPECT_THROW(create(a, o), std::filesystem::filesystem_error);
    // The archive that was already there is the same byte for byte, and the unfinished one has
    // been removed.
    EXPECT_EQ(vt::slurp(archive), before);
    EXPECT_FALSE(fs::exists(dir / "out" / "копия.dsbak.tmp"));
}

TEST_F(Archives, PasswordAndDestinationRules)
{
    // Seven characters are one too few; the eight used below are accepted. The refusal comes
    // before the destination folder is created.
    EXPECT_THROW(create_backup(archive, QStringLiteral("1234567"), *a.db, *a.cipher, a.paths, quick()), BackupError);
    EXPECT_FALSE(fs::exists(archive.parent_path()));
    // The extension is added, not put in place of another, and is recognised in capitals too.
    const std::pair<const char*, const char*> names[]
        = { { "копия", "копия.dsbak" }, { "копия.zip", "копия.zip.dsbak" }, { "КОПИЯ.DSBAK", "КОПИЯ.DSBAK" } };
    for (const auto& [in, out] : names)
        EXPECT_EQ(detail::with_extension(util::path_from_utf8(in)), util::path_from_utf8(out)) << in;
    const BackupInfo made
        = create_backup(dir / "new" / "копия", QStringLiteral("12345678"), *a.db, *a.cipher, a.paths, quick(false));
    EXPECT_EQ(made.path, dir / "new" / "копия.dsbak");
    EXPECT_FALSE(made.include_results);
    // The choice made for this archive is remembered in the source's settings.
    EXPECT_EQ(backup_settings(*a.db)["include_results"], false);
}

TEST_F(Archives, OversizedBatchesAreHalvedAndOneTooLargeRowFails)
{
    // The limit lowered from 64 MiB to 64 KiB: three rows of 30 KB cannot share
    // one record, two can.
    CreateOptions o = quick(false);
    o.max_record = 65536;
    // 'x' takes one byte in UTF-8, so three summaries come to 90000 bytes, over the limit of
    // 65536, and two to 60000, under it.
    for (int i = 1; i <= 3; ++i)
        a.db->run("INSERT INTO cases(id, title, summary) VALUES(?, 'a', ?)", { i, QString(30000, u'x') });
    create(a, o);
    restore_into(b);
    EXPECT_EQ(b.db->query("SELECT id FROM cases").size(), 3u);
    // 70000 bytes exceed the limit in a single row, which cannot be halved any further, so the
    // backup has to fail.
    a.db->run("UPDATE cases SET summary=? WHERE id=1", { QString(70000, u'z') });
    try {
        create(a, o);
        ADD_FAILURE() << "a row beyond the record limit";
    } catch (const BackupError& e) {
        // The message names the table, so the user can tell which data does not fit.
        EXPECT_TRUE(e.message().contains(QStringLiteral("cases"))) << e.message().toStdString();
    }
}

// Hand-made archives with faults a writer of ours never makes.
struct Crafted : Kept {
    void write(const std::function<void(vt::ArchiveWriter&)>& body)
    {
        vt::ArchiveWriter w(PASSWORD);
        body(w);
        vt::spit(archive, w.finish());
    }
    // The closing record: the rows each table had in the source, the final file sizes, and how
    // many rows were left out as unreadable.
    util::Json end(util::Json tables, util::Json sizes = util::Json::object(), int skipped = 0)
    {
        return util::Json { { "tables", tables }, { "skipped", skipped }, { "sizes", sizes } };
    }
    // Rows numbered from 1 with the same title: cases_batch(2) gives [1, "Дело"] and [2, "Дело"].
    util::Json cases_batch(int rows)
    {
        util::Json r = util::Json::array();
        for (int i = 1; i <= rows; ++i)
            r.push_back(util::Json::array({ i, "Дело" }));
        return util::Json { { "cols", { "id", "title" } }, { "rows", r } };
    }
};

TEST_F(Crafted, RefusedBeforeAnythingChanges)
{
    const util::Json one_file = util::Json::array({ { { "arc", "results/a.txt" }, { "size", 1 } } });
    // In order: a schema below 1, a negative row count, tables that are not an object, a name
    // leading out of the folder, a file without a name, and a file that is not an object.
    const std::pair<util::Json, const char*> manifests[] = {
        { vt::manifest_json(0), "описание копии" },
        { vt::manifest_json(1, { { "cases", -1 } }), "описание копии" },
        { vt::manifest_json(1, util::Json::array()), "описание копии" },
        { vt::manifest_json(1, util::Json::object(), util::Json::array({ { { "arc", "../x" } } })), "имя файла" },
        { vt::manifest_json(1, util::Json::object(), util::Json::array({ { { "size", 1 } } })), "имя файла" },
        { vt::manifest_json(1, util::Json::object(), util::Json::array({ 5 })), "описание копии" },
    };
    for (const auto& c : manifests) {
        const util::Json& m = c.first;
        const char* detail = c.second;
        write([&](vt::ArchiveWriter& w) { w.json('M', "manifest", m); });
        EXPECT_EQ(corrupt_detail([&] { restore_into(b); }), QString::fromUtf8(detail)) << m.dump();
    }
    // A data record comes first, where the description has to be.
    write([&](vt::ArchiveWriter& w) { w.json('R', "cases", cases_batch(1)); });
    EXPECT_EQ(corrupt_detail([&] { read_info(archive, PASSWORD); }), QStringLiteral("нет описания копии"));
    // One schema above the current one is not damage: it raises UnsupportedBackup, with the
    // version in its message.
    write([&](vt::ArchiveWriter& w) { w.json('M', "manifest", vt::manifest_json(storage::SCHEMA_VERSION + 1)); });
    try {
        restore_into(b);
        ADD_FAILURE();
    } catch (const UnsupportedBackup& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("v") + QString::number(storage::SCHEMA_VERSION + 1)));
    }
    (void)one_file;
    // After all these refusals there is still no copy, so each came before the first change to the
    // receiver.
    expect_kept(false);
}

TEST_F(Crafted, ContentChecksAfterTheAutoCopy)
{
    const int v = storage::SCHEMA_VERSION;
    const util::Json file = util::Json::array({ { { "arc", "results/a.txt" }, { "size", 3 } } });
    using Body = std::function<void(vt::ArchiveWriter&)>;
    const std::pair<Body, const char*> cases[] = {
        { [&](vt::ArchiveWriter& w) {
             // The description and the closing record agree on two rows but only one is sent, so
             // the rows received are counted too.
             w.json('M', "manifest", vt::manifest_json(v, { { "cases", 2 } }));
             w.json('R', "cases", cases_batch(1));
             w.json('E', "end", end({ { "cases", 2 } }));
         },
            "таблица cases" },
        { [&](vt::ArchiveWriter& w) {
             w.json('M', "manifest", vt::manifest_json(v, util::Json::object(), file));
             // Two bytes arrive for a file listed with three.
             w.record('F', "results/a.txt", "ab");
             w.json('E', "end", end({}));
         },
            "файл a.txt" },
        { [&](vt::ArchiveWriter& w) {
             w.json('M', "manifest", vt::manifest_json(v));
             // A second description is not accepted once the data has begun.
             w.record('M', "manifest", "{}");
         },
            "неизвестная запись" },
        { [&](vt::ArchiveWriter& w) {
             w.json('M', "manifest", vt::manifest_json(v));
             w.record('R', "cases", "{not json");
         },
            "данные таблицы" },
        { [&](vt::ArchiveWriter& w) {
             w.json('M', "manifest", vt::manifest_json(v));
             // A row with one value for two columns. Faults in the record's own form give the
             // detail without a table name; rows that the database refuses give it with the name.
             w.json('R', "cases", util::Json { { "cols", { "id", "title" } }, { "rows", { { 1 } } } });
         },
            "данные таблицы" },
        { [&](vt::ArchiveWriter& w) {
             w.json('M', "manifest", vt::manifest_json(v));
             w.json('R', "cases", util::Json { { "cols", { "id" } }, { "rows", { { 1 } } } });
         },
            "данные таблицы cases" }, // title is required
        { [&](vt::ArchiveWriter& w) {
             w.json('M', "manifest", vt::manifest_json(v));
             // The same id twice breaks the primary key.
             w.json('R', "cases", util::Json { { "cols", { "id", "title" } }, { "rows", { { 1, "a" }, { 1, "b" } } } });
         },
            "данные таблицы cases" },
        { [&](vt::ArchiveWriter& w) {
             w.json('M', "manifest", vt::manifest_json(v));
             w.json('R', "anon_map",
                 util::Json { { "cols", { "case_id", "placeholder", "real_value_encrypted", "category" } },
                     { "rows", { { 1, "[ФИО_1]", { { "b", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==" } }, "p" } } } });
         },
            "словарь обезличивания" },
        { [&](vt::ArchiveWriter& w) {
             w.json('M', "manifest", vt::manifest_json(v));
             // Everything sent is in order, but without the closing record the archive counts as
             // cut short.
             w.json('R', "cases", cases_batch(1));
         },
            "неполные данные" }, // no end record
    };
    for (const auto& [body, detail] : cases) {
        write(body);
        EXPECT_EQ(corrupt_detail([&] { restore_into(b); }), QString::fromUtf8(detail)) << detail;
        expect_kept(true);
        // expect_kept(true) wants exactly one copy, so the one from this round is removed before
        // the next.
        fs::remove_all(b.paths.root / "backups");
    }
}

TEST_F(Crafted, LenientWhereTheFormatIs)
{
    const int v = storage::SCHEMA_VERSION;
    // Unknown tables and columns are passed over, unlisted file pieces are
    // dropped, a dictionary value under the archive key is re-keyed, a
    // listed file of 0 bytes needs no piece, a result named CON stages fine.
    write([&](vt::ArchiveWriter& w) {
        // Dictionary values travel under a key derived for the archive, not under the source's
        // field key, so this is how a real archive would hold one.
        const storage::FieldCipher archive_cipher(QByteArray::fromStdString(w.keys.anon));
        const QByteArray blob = archive_cipher.encrypt("Петров", "4|[ФИО_1]");
        // "results/CON" is listed twice and must be restored once. "data/other.json" is listed and
        // sent, but is not a data file that the restore puts in place.
        const util::Json files = util::Json::array({ { { "arc", "results/CON" }, { "size", 2 } },
            { { "arc", "results/CON" }, { "size", 2 } },
            { { "arc", "results/zero.txt" }, { "size", 0 } }, { { "arc", "data/other.json" }, { "size", 1 } } });
        // anon_map is declared with 2 rows while one is sent; the closing record reports one
        // skipped, and 1 + 1 gives the 2 that the check expects.
        w.json('M', "manifest", vt::manifest_json(v, { { "cases", 2 }, { "anon_map", 2 }, { "nosuch", 5 } }, files));
        w.json('R', "nosuch", cases_batch(5));
        // The receiver's table has no column "extra"; its values are dropped and the rest of each
        // row is kept.
        w.json('R', "cases",
            util::Json { { "cols", { "id", "title", "extra" } }, { "rows", { { 1, "а", 0 }, { 2, "б", 1 } } } });
        w.json('R', "anon_map",
            util::Json { { "cols", { "case_id", "placeholder", "real_value_encrypted", "category" } },
                { "rows", { { 4, "[ФИО_1]", { { "b", blob.toBase64().toStdString() } }, "p" } } } });
        w.record('F', "results/CON", "ok");
        w.record('F', "results/unlisted.txt", "zz");
        w.record('F', "data/other.json", "x");
        w.json('E', "end", end({ { "cases", 2 }, { "anon_map", 2 }, { "nosuch", 5 } }, {}, 1));
    });
    const RestoreResult res = restore_into(b);
    EXPECT_EQ(b.db->query("SELECT * FROM cases").size(), 2u);
    const auto row = b.db->query_one("SELECT real_value_encrypted FROM anon_map");
    // The value was written under the archive's key and is now read with the receiver's.
    EXPECT_EQ(b.cipher->decrypt(row->to_blob("real_value_encrypted"), "4|[ФИО_1]"), "Петров");
    EXPECT_EQ(vt::slurp(b.paths.root / "results" / "_CON"), "ok");
    EXPECT_FALSE(fs::exists(b.paths.root / "results" / "unlisted.txt"));
    EXPECT_EQ(fs::file_size(b.paths.root / "results" / "zero.txt"), 0u);
    EXPECT_FALSE(fs::exists(b.paths.root / "other.json"));
    // CON and zero.txt. The repeated entry adds nothing, and neither the unlisted piece nor
    // other.json is counted.
    EXPECT_EQ(res.files_restored, 2);
}

} // namespace
