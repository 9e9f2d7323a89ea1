// The self-test's checks without a window, each against the build's real
// services and against the failures it must name.
#include "selftest/checks.h"
#include "selftest/speech.h"
#include "selftest/backup_check.h"

#include "anon/validators.h"
#include "storage/errors.h"
#include "support/temp_dir.h"
#include "transcribe/runtime.h"
#include "util/json.h"
#include "util/path.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <fstream>

namespace verdolina::selftest {
namespace {

using testing::TempDir;

// Turns the outcome of a check into one line, so type and message are compared together:
// std::invalid_argument("boom") reads "ValueError: boom". A check that does not throw gives
// "passed", which then shows up as a mismatch where a failure was expected.
std::string failure_of(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const Error& e) {
        return std::string(e.type_name()) + ": " + e.message().toStdString();
    } catch (const std::exception& e) {
        return std::string(exception_type_name(e)) + ": " + e.what();
    }
    return "passed";
}

void write(const std::filesystem::path& p, const QByteArray& bytes)
{
    // Binary mode keeps Windows from translating line ends. The temporary stream is closed at the
    // end of this statement, so the file is complete when the helper returns.
    std::ofstream(p, std::ios::binary).write(bytes.constData(), bytes.size());
}

QByteArray resource(const QString& path)
{
    QFile f(path);
    // EXPECT and not ASSERT, because a function that returns a value cannot use gtest's ASSERT
    // macros.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// The built-in catalogue cut down to `types` document types.
QByteArray catalogue_with(int types)
{
    util::Json data = util::parse(resource(QStringLiteral(":/catalog/documents.json")));
    // The number of types still to be kept, used up kind by kind. With 5 wanted and kinds of 3, 4
    // and 2 types, the kinds keep 3, 2 and 0. A request above the catalogue's size keeps
    // everything.
    int left = types;
    for (auto& kind : data["kinds"]) {
        auto& list = kind["types"];
        const int keep = std::min<int>(left, int(list.size()));
        list.erase(list.begin() + keep, list.end());
        left -= keep;
    }
    // A kind without types is a format error of its own.
    auto& kinds = data["kinds"];
    // erase returns the iterator after the removed kind, so the loop steps forward itself only
    // when it keeps one; stepping in both cases would skip a kind.
    for (auto it = kinds.begin(); it != kinds.end();)
        it = (*it)["types"].empty() ? kinds.erase(it) : it + 1;
    return QByteArray::fromStdString(util::dumps(data));
}

// Each test gets its own folder and its own places. Only the icon folder is set here; the
// catalogue and calendar places keep their defaults until a test points them at a changed copy, so
// each test spoils just what it names.
class Resources : public ::testing::Test {
protected:
    TempDir dir;
    ResourcePlaces places;
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "icons");
        write(dir / "icons" / "arrow-down.svg", "<svg/>");
        write(dir / "icons" / "arrow-up.svg", "<svg/>");
        places.icons = util::path_to_qstring(dir / "icons");
    }
};

TEST_F(Resources, BuiltInCatalogueIconsAndCalendarPass)
{
    const QString detail = check_resources_in(places);
    EXPECT_TRUE(detail.startsWith(QStringLiteral("версия 0."))) << detail.toStdString();
    EXPECT_TRUE(detail.endsWith(QStringLiteral("типов; ресурсы UI на месте"))) << detail.toStdString();
}

TEST_F(Resources, TypeCountBoundary)
{
    // One file on each side of the limit: 87 types must fail and 88 must pass.
    write(dir / "87.json", catalogue_with(87));
    write(dir / "88.json", catalogue_with(88));
    places.catalog = util::path_to_qstring(dir / "87.json");
    EXPECT_EQ(failure_of([&] { check_resources_in(places); }),
        "RuntimeError: в каталоге 87 типов документов (ожидалось ≥ 88)");
    places.catalog = util::path_to_qstring(dir / "88.json");
    EXPECT_NO_THROW(check_resources_in(places));
}

TEST_F(Resources, FormatErrorsShowTheFirstThree)
{
    // Starts from a valid catalogue, so the five removed titles are the only faults. The first
    // kind must hold at least five types for this loop.
    util::Json data = util::parse(catalogue_with(100));
    for (int i = 0; i < 5; ++i)
        data["kinds"][0]["types"][i].erase("title");
    write(dir / "bad.json", QByteArray::fromStdString(util::dumps(data)));
    places.catalog = util::path_to_qstring(dir / "bad.json");
    const std::string text = failure_of([&] { check_resources_in(places); });
    EXPECT_EQ(text.rfind("RuntimeError: встроенный каталог не прошёл проверку: ['", 0), 0u) << text;
    // Each message shown is wrapped in a pair of apostrophes, so six of them mean three messages
    // out of the five faults. A message containing an apostrophe of its own would upset the count.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\''), 6) << text;
}

TEST_F(Resources, MissingIconAndShortCalendarFail)
{
    // Removes one of the two icons only, so a check satisfied by either of them would not fail
    // here.
    std::filesystem::remove(dir / "icons" / "arrow-up.svg");
    EXPECT_EQ(failure_of([&] { check_resources_in(places); }), "RuntimeError: нет ресурсов интерфейса");
    // The icon is put back so that the calendar below is the only thing wrong.
    write(dir / "icons" / "arrow-up.svg", "<svg/>");

    util::Json calendar = util::parse(resource(QStringLiteral(":/verdolina/resources/calendar_ru.json")));
    // Guarantees that the loop below really removes a year. Two remaining years must be too few.
    ASSERT_GE(calendar["years"].size(), 3u);
    while (calendar["years"].size() > 2)
        calendar["years"].erase(calendar["years"].begin());
    write(dir / "calendar.json", QByteArray::fromStdString(util::dumps(calendar)));
    places.calendar = util::path_to_qstring(dir / "calendar.json");
    EXPECT_EQ(failure_of([&] { check_resources_in(places); }), "RuntimeError: нет производственного календаря");
}

TEST(Sqlcipher, EncryptedFilePassesAndFaultsAreNamed)
{
    TempDir dir;
    EXPECT_EQ(_check_sqlcipher(dir.path()).toStdString(), "зашифрованная БД создана, неверный ключ отклонён");

    // A plain file refused only by the wrong-key probe still fails on its header.
    TempDir plain_dir;
    // The check opens the database three times, and the third time is the attempt with a wrong
    // key. The counter lets this opener act properly until then. If the check gains or loses an
    // open, the 3 here and in the last case must change with it.
    int opens = 0;
    const auto plain = [&](const std::filesystem::path& p, const QByteArray&) -> std::unique_ptr<storage::Database> {
        // Refuses the wrong key just as an encrypted database would, so only the look at the
        // file's header can reveal that the data is plain.
        if (++opens == 3)
            throw storage::DatabaseLockedError(QStringLiteral("неверный ключ"));
        storage::OpenOptions o;
        o.allow_plain = true;
        return storage::open_database(p, std::nullopt, o);
    };
    EXPECT_EQ(failure_of([&] { check_sqlcipher_with(plain_dir.path(), plain); }),
        "AssertionError: файл БД не зашифрован");

    TempDir open_dir;
    // Ignores the key, so the wrong one is accepted as well. The file is plain here too, but the
    // accepted key must be the failure that is named, which fixes the order of the two tests.
    const auto accepts_any = [](const std::filesystem::path& p, const QByteArray&) {
        storage::OpenOptions o;
        o.allow_plain = true;
        return storage::open_database(p, std::nullopt, o);
    };
    EXPECT_EQ(failure_of([&] { check_sqlcipher_with(open_dir.path(), accepts_any); }),
        "RuntimeError: БД открылась с неверным ключом");

    // A folder of its own for each case, so no database left by an earlier opener is found.
    TempDir other_dir;
    int calls = 0;
    const auto other_error = [&](const std::filesystem::path& p, const QByteArray& key) {
        // An error of another type during the wrong-key attempt must not pass for a refused key.
        // It has to come through with its own type and text.
        if (++calls == 3)
            throw std::invalid_argument("boom");
        return storage::open_database(p, key);
    };
    EXPECT_EQ(failure_of([&] { check_sqlcipher_with(other_dir.path(), other_error); }), "ValueError: boom");
}

TEST(Anon, SampleIsHiddenBehindPersonPlaceholders)
{
    // Checks the sample itself first: the number must satisfy the validator, and the phrase must
    // really contain the values that are to be hidden.
    EXPECT_TRUE(anon::inn_valid(INN));
    EXPECT_TRUE(PHRASE.contains(INN) && PHRASE.contains(FULL_NAME) && PHRASE.contains(COMPANY));
    const QString detail = _check_anon({});
    EXPECT_TRUE(detail.endsWith(QStringLiteral("…"))) << detail.toStdString();
    // The detail ends in an ellipsis, so the placeholder has to occur in the part that is shown.
    // The closing bracket is left out of the comparison, as more may follow the number.
    EXPECT_TRUE(detail.contains(QStringLiteral("[ФИО_1"))) << detail.toStdString();
    EXPECT_FALSE(detail.contains(SURNAME));
}

TEST(Anon, RecogniserWithoutPersonFailsBeforeAnonymising)
{
    // Finds a place but no person. The end offset is exclusive, and "Москве" has six letters,
    // hence at + 6.
    const anon::NerFunc places_only = [](const QString& text) {
        const auto at = text.indexOf(QStringLiteral("Москве"));
        return std::vector<anon::NerSpan> { { at, at + 6, QStringLiteral("LOC"), QStringLiteral("Москве") } };
    };
    const std::string text = failure_of([&] { check_anon_with(places_only); });
    // The message must list what the recogniser did find, so a reader can tell a wrong label from
    // an empty result.
    EXPECT_EQ(text.rfind("RuntimeError: NER-модель не нашла PER: [(", 0), 0u) << text;
    EXPECT_NE(text.find("'LOC', 'Москве'"), std::string::npos) << text;
}

TEST(Documents, PdfHeicAndDocxRoundTrip)
{
    TempDir dir;
    const QString pdf = _check_pdf(dir.path());
    EXPECT_TRUE(pdf.startsWith(QStringLiteral("1 стр., PNG "))) << pdf.toStdString();
    // The last letter is optional because the Russian word for bytes changes with the number
    // before it. Only the major version of MuPDF is pinned.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(" байта?, MuPDF 1\\.")).match(pdf).hasMatch()) << pdf.toStdString();
    const QString heic = _check_heic(dir.path());
    EXPECT_TRUE(heic.startsWith(QStringLiteral("HEIC 320x200, libheif "))) << heic.toStdString();
    EXPECT_EQ(_check_docx(dir.path()).toStdString(), "DOCX создан и прочитан");
    // The checks leave their files in the folder they were given, under these fixed names.
    for (const char* name : { "selftest.pdf", "selftest.heic", "selftest.docx" })
        EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
}

TEST(Speech, LibrariesWavAndEngineState)
{
    // The expected text describes the component's state without this variable, so a value
    // inherited from the shell is cleared first. The change holds for the whole test process.
    qunsetenv("VERDOLINA_SPEECH_PLUGIN");
    TempDir dir;
    // Two modules on Linux, the three of the Microsoft runtime on Windows.
    EXPECT_EQ(_check_speech(dir.path()).toStdString(),
        "модулей стандартной библиотеки: " + std::to_string(transcribe::stdlib_modules().size())
            + "; WAV 16000 отсчётов; компонент: загружается по требованию");
    EXPECT_EQ(failure_of([&] {
#ifdef _WIN32
        const QString present = QStringLiteral("kernel32.dll");
#else
        const QString present = QStringLiteral("libstdc++.so.6");
#endif
        // One library that the system can load and one that it cannot: the message must name only
        // the second.
        check_speech_with(dir.path(), { present, QStringLiteral("libvd-absent.so.9") });
    }),
        "RuntimeError: нет модулей стандартной библиотеки: libvd-absent.so.9");
    // Checking speech must not create a model folder as a side effect.
    EXPECT_FALSE(std::filesystem::exists(dir / "models"));
}

TEST(Speech, ReducedInstallationRecords)
{
    // The keys are deliberately out of the expected order, and origin is absent. Reducing drops
    // sha, writes null for origin and sets the order, which the comparison of the dumped text pins
    // down.
    const util::Json full = { { "installed_at", "2026-01-01" }, { "sha", "x" }, { "name", "m" }, { "source", "mirror" } };
    EXPECT_EQ(util::dumps(reduce_record(full)),
        R"({"name": "m", "source": "mirror", "origin": null, "installed_at": "2026-01-01"})");
    // A record that is not an object comes back unchanged instead of failing, and so does null.
    EXPECT_EQ(reduce_record(util::Json("text")), util::Json("text"));
    EXPECT_EQ(reduce_record(nullptr), util::Json(nullptr));
}

} // namespace
} // namespace verdolina::selftest

namespace verdolina::selftest {
namespace {

TEST(Backup, RoundTripIntoAFolderWithNewKeys)
{
    testing::TempDir dir;
    const QString detail = _check_backup(dir.path());
    // With n = 131072 and r = 8 scrypt needs about 128 MiB for each key it derives, so this test
    // is heavy on memory and time by design.
    EXPECT_TRUE(detail.startsWith(QStringLiteral("scrypt n=2^17 r=8 p=1, AES-256-GCM: копия "))) << detail.toStdString();
    // Durations, schema number and table count vary, so only their form is matched. The closing
    // anchor makes the table count the end of the text.
    EXPECT_TRUE(detail.contains(QRegularExpression(QStringLiteral(" за \\d+\\.\\d с, восстановлена в чистую папку за \\d+\\.\\d с, схема \\d+, таблиц \\d+$"))))
        << detail.toStdString();
    // The restored database must exist on disk in its own subfolder, not just be mentioned in the
    // detail text.
    EXPECT_TRUE(std::filesystem::exists(dir / "backup-new" / "data.db"));
}

} // namespace
} // namespace verdolina::selftest
