/*
 * Checks how a data root's key files and encrypted database open together, and what a refused open
 * leaves on disk. make_root opens a fresh root, which creates the keys and the database, and
 * stores one encrypted value; its handles are gone on return, so a test can then remove or
 * overwrite key files. locked_message opens the same root again and turns a refusal into its text.
 * File bytes taken before and after show that a refusal changes nothing.
 */
#include "config/paths.h"
#include "platform/error.h"
#include "storage/app_storage.h"
#include "storage/keys.h"
#include "storage/schema.h"
#include "storage_fixtures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace verdolina::storage;
using verdolina::config::AppPaths;
using verdolina::testing::file_names;
using verdolina::testing::read_bytes;
using verdolina::testing::TempDir;
namespace fs = std::filesystem;

namespace {

QString locked_message(const AppPaths& paths)
{
    try {
        open_app_storage(paths);
    } catch (const DatabaseLockedError& e) {
        return e.message();
    }
    // Stands for a successful open, so a refusal that did not happen shows up as a text mismatch.
    // Exceptions of other types pass through and fail the test.
    return QStringLiteral("<opened>");
}

// A data root whose database holds one encrypted value.
QByteArray make_root(const AppPaths& paths)
{
    auto s = open_app_storage(paths);
    // The second argument joins the row's first two values, 1 and [ФИО_1]; the reopening test
    // passes the same text to decrypt_str.
    const QByteArray blob = s.cipher->encrypt_str(QStringLiteral("Иванов"), QStringLiteral("1|[ФИО_1]"));
    s.db->insert("INSERT INTO anon_map VALUES(1, '[ФИО_1]', ?, 'person', NULL)", { blob });
    return blob;
}

} // namespace

TEST(AppStorage, NewRootGetsKeysAndDatabaseThatReopen)
{
    TempDir tmp;
    const AppPaths paths { tmp / "data" };
    make_root(paths);
    // The whole set is compared, so a stray temporary file beside the two keys would fail too.
    EXPECT_EQ(file_names(paths.keys_dir()), (std::set<std::string> { "db.bin", "field.bin" }));
    EXPECT_TRUE(fs::exists(paths.logs_dir()));

    auto s = open_app_storage(paths);
    EXPECT_EQ(s.db->user_version(), SCHEMA_VERSION);
    const auto row = s.db->query_one("SELECT real_value_encrypted AS v FROM anon_map");
    EXPECT_EQ(s.cipher->decrypt_str(row->to_blob("v"), QStringLiteral("1|[ФИО_1]")), QStringLiteral("Иванов"));
    // The Part's plain entry point opens the same file with the same key.
    EXPECT_EQ(open_app_database(paths)->query("SELECT * FROM anon_map").size(), 1u);
}

TEST(AppStorage, ACyrillicDataFolderWithSpacesOpensAndReopens)
{
    // A Windows account named in Cyrillic puts the data root under such a
    // name; SQLite must get the name in UTF-8, never in the ANSI code page.
    TempDir tmp;
    const AppPaths paths { tmp / fs::path(u8"Пользователи Иван Петров") / fs::path(u8"Данные Вердолины") };
    const QByteArray blob = make_root(paths);
    EXPECT_TRUE(fs::exists(paths.db_file()));
    auto s = open_app_storage(paths);
    // Compares the stored ciphertext itself, without decrypting it.
    EXPECT_EQ(s.db->query_one("SELECT real_value_encrypted AS v FROM anon_map")->to_blob("v"), blob);
    EXPECT_EQ(s.db->path(), paths.db_file());
}

TEST(AppStorage, MissingKeyOfAnExistingDatabaseRefusesAndMakesNone)
{
    // Each pass needs a fresh root, because the one before has lost a key.
    for (const char* missing : { "field.bin", "db.bin" }) {
        SCOPED_TRACE(missing);
        TempDir tmp;
        const AppPaths paths { tmp / "data" };
        make_root(paths);
        fs::remove(paths.keys_dir() / missing);
        const std::string before = read_bytes(paths.db_file());
        // Wrapped in std::string because == on two const char* would compare addresses.
        const QString expected = std::string(missing) == "db.bin" ? QStringLiteral("нет ключа БД")
                                                                  : QStringLiteral("нет ключа шифрования полей");
        EXPECT_EQ(locked_message(paths), expected);
        EXPECT_FALSE(fs::exists(paths.keys_dir() / missing));
        EXPECT_EQ(read_bytes(paths.db_file()), before);
        if (std::string(missing) == "db.bin") {
            EXPECT_THROW(open_app_database(paths), DatabaseLockedError);
            EXPECT_FALSE(fs::exists(paths.keys_dir() / missing));
        }
    }
}

TEST(AppStorage, WrongOrUnopenableKeyLeavesEverythingAsItWas)
{
    TempDir tmp;
    const AppPaths paths { tmp / "data" };
    make_root(paths);
    const std::string db_before = read_bytes(paths.db_file());
    const std::string key_before = read_bytes(paths.keys_dir() / "db.bin");

    // Another valid key in place of the database key.
    verdolina::testing::write_bytes(paths.keys_dir() / "db.bin", dpapi_protect(QByteArray(32, 'w')).toStdString());
    EXPECT_EQ(locked_message(paths), QStringLiteral("БД не открывается: неверный ключ или файл повреждён"));
    EXPECT_EQ(read_bytes(paths.db_file()), db_before);

    // A key file this account cannot open (changed, empty, or the field
    // key): the database cannot be opened, no new key is made.
    for (const char* name : { "db.bin", "field.bin" })
        for (const char* content : { "garbage", "" }) {
            // For db.bin this is the wrong key written above, not the first one. The field.bin
            // passes therefore run with a wrong database key, and still expect the key file's
            // message: that check comes before the database is opened.
            const std::string original = read_bytes(paths.keys_dir() / name);
            verdolina::testing::write_bytes(paths.keys_dir() / name, content);
            EXPECT_EQ(locked_message(paths), QStringLiteral("ключ доступа не открывается под этой учётной записью"))
                << name << " " << content;
            EXPECT_EQ(read_bytes(paths.keys_dir() / name), content);
            EXPECT_EQ(read_bytes(paths.db_file()), db_before);
            verdolina::testing::write_bytes(paths.keys_dir() / name, original);
        }

    // With the right key back the root opens, so the refusals did no lasting harm.
    verdolina::testing::write_bytes(paths.keys_dir() / "db.bin", key_before);
    EXPECT_NO_THROW(open_app_storage(paths));
}
