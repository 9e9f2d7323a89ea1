/*
 * Checks field encryption, key files and atomic file replacement by running them against temporary
 * folders. The cipher tests seal a value together with the place it belongs to, then show that a
 * different place, key or byte stops it from opening. The key tests follow a key from its first
 * request, which creates the protected file, through later requests, which must return the same
 * key from disk. The last test covers the replacement step alone, both when it succeeds and when
 * the rename is blocked.
 */
#include "platform/error.h"
#include "storage/atomic_file.h"
#include "storage/field_cipher.h"
#include "storage/keys.h"
#include "storage_fixtures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace verdolina::storage;
using verdolina::platform::CipherError;
using verdolina::platform::ProtectError;
using verdolina::testing::file_names;
using verdolina::testing::read_bytes;
using verdolina::testing::TempDir;
using verdolina::testing::test_key;
using verdolina::testing::write_bytes;
namespace fs = std::filesystem;

TEST(FieldCipher, BlobFormatAndPlaceBinding)
{
    const FieldCipher cipher(test_key('f'));
    const QByteArray empty = cipher.encrypt({});
    // Every blob costs 28 bytes beyond its plaintext, the first 12 of which are the nonce, so even
    // an empty value is sealed and comes back as an empty array.
    EXPECT_EQ(empty.size(), 28);
    EXPECT_EQ(cipher.decrypt(empty), QByteArray());

    const QByteArray a = cipher.encrypt_str(QStringLiteral("Иванов Иван"), QStringLiteral("5|[ФИО_1]"));
    const QByteArray b = cipher.encrypt_str(QStringLiteral("Иванов Иван"), QStringLiteral("5|[ФИО_1]"));
    EXPECT_EQ(a.size(), QStringLiteral("Иванов Иван").toUtf8().size() + 28);
    EXPECT_NE(a, b); // a fresh nonce each time
    EXPECT_NE(a.left(12), b.left(12));
    EXPECT_EQ(cipher.decrypt_str(a, QStringLiteral("5|[ФИО_1]")), QStringLiteral("Иванов Иван"));
    EXPECT_EQ(cipher.decrypt_str(b, QStringLiteral("5|[ФИО_1]")), QStringLiteral("Иванов Иван"));

    // A value moved to another case, another placeholder, another row kind,
    // or read without its place does not open.
    for (const char* place : { "6|[ФИО_1]", "5|[ФИО_2]", "practice|5", "", "5|[ФИО_1] " })
        EXPECT_THROW(cipher.decrypt_str(a, QString::fromUtf8(place)), CipherError) << place;
    // Empty associated data is the same as none.
    EXPECT_EQ(cipher.decrypt(cipher.encrypt("x", ""), {}), "x");
    EXPECT_EQ(cipher.decrypt(cipher.encrypt("x"), ""), "x");
    // Another key does not open it either.
    EXPECT_THROW(FieldCipher(test_key('g')).decrypt_str(a, QStringLiteral("5|[ФИО_1]")), CipherError);
}

TEST(FieldCipher, AnyChangedByteOrTruncationFails)
{
    const FieldCipher cipher(test_key('f'));
    const QByteArray blob = cipher.encrypt("court act text", "practice|7");
    // Walks the whole blob, so damage to the nonce is covered as well as damage to what follows
    // it. XOR with a nonzero mask always changes the byte.
    for (qsizetype i = 0; i < blob.size(); ++i) {
        QByteArray bad = blob;
        bad[i] = static_cast<char>(bad[i] ^ 0x40);
        EXPECT_THROW(cipher.decrypt(bad, "practice|7"), CipherError) << "byte " << i;
    }
    EXPECT_THROW(cipher.decrypt(blob.left(blob.size() - 1), "practice|7"), CipherError);
    // One byte less than the 28 that an empty value takes, so no valid blob can be this short.
    EXPECT_THROW(cipher.decrypt(blob.left(27)), CipherError);
}

TEST(FieldCipher, KeyLengthAndStrictText)
{
    // 31 and 33 sit on either side of the one accepted length. The try block replaces EXPECT_THROW
    // because the message text is compared too.
    for (int n : { 0, 16, 31, 33 }) {
        try {
            FieldCipher c { QByteArray(n, 'k') };
            ADD_FAILURE() << n;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "нужен 32-байтовый ключ");
        }
    }
    const FieldCipher cipher(test_key('f'));
    // The byte 0xff never occurs in UTF-8. The blob itself opens correctly, so the failure comes
    // from the text conversion and has its own exception type.
    EXPECT_THROW(cipher.decrypt_str(cipher.encrypt("\xff\xfe ok")), UnicodeDecodeError);
    // A leading byte-order mark is text like any other.
    EXPECT_EQ(cipher.decrypt_str(cipher.encrypt_str(QStringLiteral("\ufeffа"))), QStringLiteral("\ufeffа"));
}

TEST(KeyManager, MadeOnceAtomicallyThenOnlyRead)
{
    TempDir tmp;
    const KeyManager keys(tmp / "root" / "keys");
    EXPECT_FALSE(keys.exists("db"));
    EXPECT_FALSE(fs::exists(tmp / "root")); // exists() creates nothing

    const QByteArray field = keys.field_key();
    EXPECT_EQ(field.size(), 32);
    EXPECT_EQ(file_names(keys.keys_dir()), std::set<std::string> { "field.bin" });
    // The file is the protected blob, not the key.
    const std::string blob = read_bytes(keys.key_file("field"));
    EXPECT_EQ(blob.find(field.toStdString()), std::string::npos);
    EXPECT_EQ(dpapi_unprotect(QByteArray::fromStdString(blob)), field);
    EXPECT_EQ(keys.field_key(), field);
    // A second manager over the same folder has nothing in memory, so an equal key must have come
    // from the file.
    EXPECT_EQ(KeyManager(keys.keys_dir()).field_key(), field);
    EXPECT_NE(keys.db_key(), field);

    // A leftover temporary file from an interrupted start is overwritten and
    // never read.
    const KeyManager fresh(tmp / "other");
    fs::create_directories(fresh.keys_dir());
    write_bytes(fresh.keys_dir() / "db.tmp", "left over");
    const QByteArray db = fresh.db_key();
    EXPECT_EQ(db.size(), 32);
    EXPECT_EQ(file_names(fresh.keys_dir()), std::set<std::string> { "db.bin" });
    EXPECT_EQ(fresh.db_key(), db);
}

TEST(KeyManager, UnopenableKeyFileIsNeverReplaced)
{
    TempDir tmp;
    const KeyManager keys(tmp / "keys");
    keys.db_key();
    std::string damaged = read_bytes(keys.key_file("db"));
    damaged.back() = static_cast<char>(damaged.back() ^ 1);
    // Two kinds of bad file: one flipped bit in the last byte, and a file of zero length. Making a
    // new key in either case would leave data sealed with the old one unreadable.
    for (const std::string& content : { damaged, std::string() }) {
        write_bytes(keys.key_file("db"), content);
        EXPECT_THROW(keys.db_key(), ProtectError);
        EXPECT_EQ(read_bytes(keys.key_file("db")), content);
        EXPECT_EQ(file_names(keys.keys_dir()), std::set<std::string> { "db.bin" });
    }
    // A missing file is reported differently from one that does not open, and load() does not
    // create the key that field_key() would.
    EXPECT_THROW(keys.load("field"), fs::filesystem_error);
    EXPECT_FALSE(keys.exists("field"));
}

TEST(AtomicFile, FailedReplaceLeavesTheTargetAndNoTemporary)
{
    TempDir tmp;
    const fs::path target = tmp / "auth.bin";
    EXPECT_EQ(temporary_sibling(target), tmp / "auth.tmp");
    replace_file(target, "first");
    // The second call finds the target already there, so it proves that an existing file is
    // overwritten and not only created.
    replace_file(target, "second");
    EXPECT_EQ(read_bytes(target), "second");
    EXPECT_EQ(file_names(tmp.path()), std::set<std::string> { "auth.bin" });

    // The rename cannot happen (the target is a folder with something in it).
    const fs::path blocked = tmp / "blocked.bin";
    fs::create_directories(blocked / "inside");
    EXPECT_THROW(replace_file(blocked, "x"), fs::filesystem_error);
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    EXPECT_FALSE(fs::exists(tmp / "blocked.tmp"));
}
