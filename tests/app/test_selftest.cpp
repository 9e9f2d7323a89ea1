// The self-test runner and its report, with checks of the test's own; the
// Qt and window checks on the offscreen platform.
#include "app/selftest.h"

#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "util/json.h"
#include "util/path.h"

#include <QFile>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>

namespace verdolina::app {
namespace {

using testing::TempDir;

// deep(12) makes 13 nested calls, n from 12 down to 0, before it throws. That is a deeper stack
// than the seven lines the report's trace may have, so the runner has to shorten it. noinline
// keeps the function out of its caller.
[[noreturn]] __attribute__((noinline)) void deep(int n)
{
    if (n == 0)
        throw std::runtime_error("сломано");
    deep(n - 1);
}

// What the system's temporary folder is taken from.
#ifdef _WIN32
const char* const kTempVariable = "TMP";
#else
const char* const kTempVariable = "TMPDIR";
#endif

// A failed open is recorded but does not stop the test: readAll on a closed file gives an empty
// array, which the caller has to expect.
QByteArray read(const std::filesystem::path& p)
{
    QFile f(util::path_to_qstring(p));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

TEST(SelfTestRunner, FailuresAreRecordedAndTheRunGoesOn)
{
    TempDir dir;
    // The runner's own temporary folder is then made inside dir, where the scan at the end can
    // look for leftovers.
    qputenv(kTempVariable, util::path_to_utf8(dir.path()).c_str());
    int later = 0;
    // One check that returns a detail, one that throws a std::exception, one that throws a plain
    // int, and one placed last to prove that the failures before it did not end the run.
    const std::vector<Check> checks = {
        { QStringLiteral("first"), [](const std::filesystem::path&) { return QStringLiteral("проверено"); } },
        { QStringLiteral("raises"), [](const std::filesystem::path&) -> QString { deep(12); } },
        { QStringLiteral("odd"), [](const std::filesystem::path&) -> QString { throw 7; } },
        { QStringLiteral("later"),
            [&](const std::filesystem::path& tmp) {
                ++later;
                EXPECT_TRUE(std::filesystem::is_directory(tmp));
                return QString();
            } },
    };
    const auto out = dir / "report.json";
    // Two of the four checks fail and the result is still 1: it is an exit code, not a count of
    // failures.
    EXPECT_EQ(run(util::path_to_qstring(out), checks), 1);
    EXPECT_EQ(later, 1);

    const QByteArray bytes = read(out);
    ASSERT_FALSE(bytes.isEmpty());
    // The last byte is the closing brace, so the report ends without a newline.
    EXPECT_EQ(bytes.back(), '}');
    EXPECT_TRUE(bytes.contains("проверено")); // Cyrillic as itself, not escaped
    const util::Json report = util::parse(bytes);
    std::vector<std::string> keys;
    for (const auto& [k, v] : report.items())
        keys.push_back(k);
    // The comparison includes the order, so the report must keep its keys as they were inserted;
    // sorted keys would put "checks" first.
    EXPECT_EQ(keys, (std::vector<std::string> { "ok", "frozen", "executable", "checks" }));
    EXPECT_FALSE(report["ok"]);
    EXPECT_FALSE(report["frozen"]);

    const auto& c = report["checks"];
    EXPECT_EQ(c["first"]["ok"], true);
    EXPECT_FALSE(c["first"].contains("trace"));
    // A std::runtime_error is reported under the name RuntimeError, followed by its message.
    EXPECT_EQ(c["raises"]["detail"], "RuntimeError: сломано");
    const QStringList trace = QString::fromStdString(c["raises"]["trace"].get<std::string>()).split(QLatin1Char('\n'));
    // The trace is one string with a line per entry. Its last line repeats the detail, and the cut
    // must not drop that line.
    EXPECT_LE(trace.size(), 7);
    EXPECT_EQ(trace.back().toStdString(), "RuntimeError: сломано");
    // A thrown int carries no text, so the detail is the general name, a colon and a blank with
    // nothing after it. It still gets a trace.
    EXPECT_EQ(c["odd"]["detail"], "Exception: ");
    EXPECT_TRUE(c["odd"].contains("trace"));
    EXPECT_TRUE(c["later"]["seconds"].is_number());

    // The run's temporary folder is gone.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_NE(e.path().filename().string().rfind("vd-selftest-", 0), 0u) << e.path();
    // The variable belongs to the whole process and would otherwise keep pointing at this test's
    // folder.
    qunsetenv(kTempVariable);
}

TEST(SelfTestRunner, AllPassingAndTheDefaultFile)
{
    TempDir dir;
    qputenv(kTempVariable, util::path_to_utf8(dir.path()).c_str());
    const std::vector<Check> checks = {
        { QStringLiteral("a"), [](const std::filesystem::path&) { return QStringLiteral("да"); } },
    };
    // An empty file name selects the default one in the system's temporary folder, which is dir
    // while the variable is set.
    EXPECT_EQ(run(QString(), checks), 0);
    const util::Json report = util::parse(read(dir / "verdolina-selftest.json"));
    EXPECT_TRUE(report["ok"]);
    EXPECT_FALSE(report["checks"]["a"].contains("trace"));
    // A folder that does not exist: nothing written, the exit code still the checks'.
    EXPECT_EQ(run(util::path_to_qstring(dir / "none" / "r.json"), checks), 0);
    // The missing parent folder is not created on the way either.
    EXPECT_FALSE(std::filesystem::exists(dir / "none"));
    qunsetenv(kTempVariable);
}

TEST(SelfTestArgs, Table)
{
    struct Case {
        std::vector<std::string> argv;
        // The optional tells a flag that is absent or has no value (nullopt) from one given an
        // empty value (an empty string).
        std::optional<QString> out;
        std::optional<QString> transcribe;
    };
    // A flag at the very end has no value and counts as not given. Otherwise the next argument is
    // taken as it stands, even if it looks like a flag: in the fifth row "--self-test-transcribe"
    // becomes the output name and is still recognised as a flag itself, with "a.wav" as its value.
    const std::vector<Case> cases = {
        { { "vd", "--self-test" }, std::nullopt, std::nullopt },
        { { "vd", "--self-test", "--self-test-out" }, std::nullopt, std::nullopt },
        { { "vd", "--self-test", "--self-test-out", "" }, QString(), std::nullopt },
        { { "vd", "--self-test", "--self-test-out", "r.json" }, QStringLiteral("r.json"), std::nullopt },
        { { "vd", "--self-test", "--self-test-out", "--self-test-transcribe", "a.wav" },
            QStringLiteral("--self-test-transcribe"), QStringLiteral("a.wav") },
        { { "vd", "--self-test", "--self-test-transcribe" }, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        const auto a = parse_self_test_args(c.argv);
        EXPECT_EQ(a.out, c.out) << c.argv.size();
        EXPECT_EQ(a.transcribe, c.transcribe) << c.argv.size();
    }
}

TEST(SelfTestChecks, QtAndTheMainWindowOnAThrowAwayFolder)
{
    // The application object has to exist before either check draws or builds a window.
    testing::gui_app();
    TempDir dir;
    const QString qt = _check_qt(dir.path());
    EXPECT_EQ(qt.toStdString(), "Qt платформа offscreen, SVG отрисован (QApplication)");

    // Names the folder for the screenshots. Neither "shots" nor "deep" exists yet, so the check
    // has to create both levels.
    qputenv("VERDOLINA_SELFTEST_SHOTS", util::path_to_utf8(dir / "shots" / "deep").c_str());
    const QString ui = _check_ui(dir.path());
    qunsetenv("VERDOLINA_SELFTEST_SHOTS");
    const std::string expected =
        "главное окно построено, мост работает; страницы cases, calendar, summarize, create, contract, practice, "
        "transcribe, parties, profile; «Создать документ»: 5 видов в списке; карточка дела: ГПК: Общие сведения, "
        "События, Процессуальные документы, "
        "Ходатайства, Аналитика, Вопрос по делу, Судебная практика, Задачи и время, Сроки; УПК: Общие сведения, "
        "События, Уголовный модуль, Аналитика, Вопрос по делу, Судебная практика, Задачи и время, Сроки; окна «";
    // Only the beginning is compared; the window titles that follow the last quote are covered by
    // the count and the file checks below.
    EXPECT_EQ(ui.toStdString().substr(0, expected.size()), expected) << ui.toStdString();
    // The expected beginning holds two opening quotes, so five more must follow in the rest of the
    // text.
    EXPECT_EQ(ui.count(QStringLiteral("«")), 7) << ui.toStdString();
    EXPECT_TRUE(std::filesystem::exists(dir / "shots" / "deep" / "practice-add-act.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "shots" / "deep" / "client-card.png"));
    // The two kinds of case give different numbers of pictures: number 4 exists for the second
    // kind but not for the first.
    EXPECT_TRUE(std::filesystem::exists(dir / "shots" / "deep" / util::path_from_utf8("case-ГПК-3.png")));
    EXPECT_FALSE(std::filesystem::exists(dir / "shots" / "deep" / util::path_from_utf8("case-ГПК-4.png")));
    EXPECT_TRUE(std::filesystem::exists(dir / "shots" / "deep" / util::path_from_utf8("case-УПК-4.png")));
    EXPECT_TRUE(std::filesystem::exists(dir / "shots" / "deep" / "cases.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "shots" / "deep" / "profile.png"));
    // The window check keeps its data in "appdata" under the folder it is given, which is also
    // where the next test plants its catalogue.
    EXPECT_TRUE(std::filesystem::exists(dir / "appdata" / "data.db"));
}

// A catalogue of only four kinds in the data folder (newer than the
// built-in one, so the page adopts it) fails the check with both counts.
TEST(SelfTestChecks, TooFewDocumentKindsFailTheWindowCheck)
{
    testing::gui_app();
    TempDir dir;
    QFile builtin(QStringLiteral(":/catalog/documents.json"));
    ASSERT_TRUE(builtin.open(QIODevice::ReadOnly));
    util::Json c = util::parse(builtin.readAll());
    // The version has to be later than the built-in one, or the planted file would not be adopted
    // and the check would see the full list.
    c["version"] = "2099.01.01-1";
    c["kinds"].erase(c["kinds"].begin() + 4, c["kinds"].end());
    // The expected message counts the types of the first kind only, not of all four.
    const std::size_t types = c["kinds"][0]["types"].size();
    std::filesystem::create_directories(dir / "appdata");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the check reads it.
    std::ofstream(dir / "appdata" / "catalog.json", std::ios::binary) << util::Json { { "catalog", c } }.dump();
    try {
        _check_ui(dir.path());
        FAIL() << "four kinds passed";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "«Создать документ»: видов 4, типов " + std::to_string(types));
    }
}

} // namespace
} // namespace verdolina::app
