/*
 * Checks how environment variables choose the data folder, which folders are made below it and
 * with what modes, and how stored text becomes a Settings value. For settings, validate_api_url
 * normalises or refuses an address, from_json lays stored values over the defaults and brings
 * numbers into range, and to_json writes text that reads back as an equal value. The environment
 * belongs to the whole process, so a test that changes it holds an EnvVar, which restores the old
 * value at the end of its scope. Tests that compare with kDefaultApiUrl first clear or empty
 * VERDOLINA_API_URL, since that variable replaces the default.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "config/paths.h"
#include "config/settings.h"
#include "logs/log.h"
#include "support/env.h"
#include "support/temp_dir.h"

using namespace verdolina::config;
namespace fs = std::filesystem;

namespace {
// Sets or clears an environment variable for one test.
struct EnvVar {
    std::string name;
    // Empty means the variable was not set at all, which is kept apart from one set to an empty
    // string.
    std::optional<std::string> old;
    // A null value removes the variable; "" leaves it set but empty.
    EnvVar(const char* n, const char* value) : name(n)
    {
        // The old value is copied before the change, because the pointer from getenv may not
        // outlive a change to the environment.
        if (const char* o = std::getenv(n))
            old = o;
        if (value)
            verdolina::testing::set_env(n, value);
        else
            verdolina::testing::unset_env(n);
    }
    // Guards go in reverse order of creation, so nested ones on the same name unwind layer by
    // layer to the first value.
    ~EnvVar()
    {
        if (old)
            verdolina::testing::set_env(name.c_str(), *old);
        else
            verdolina::testing::unset_env(name.c_str());
    }
};
}  // namespace

TEST(Paths, DefaultDataDir)
{
    EnvVar home("HOME", "/home/u");
    {
        // An explicit folder is used as given, even a relative one, with no "Verdolina" added.
        EnvVar data("VERDOLINA_DATA_DIR", "rel/dir");
        EXPECT_EQ(default_data_dir(), fs::path("rel/dir"));
    }
    // Empty counts as not set, so the choice passes on to LOCALAPPDATA.
    EnvVar data("VERDOLINA_DATA_DIR", "");
    {
        EnvVar local("LOCALAPPDATA", "/x/Local");
        EXPECT_EQ(default_data_dir(), fs::path("/x/Local/Verdolina"));
    }
    // With both variables empty, the path is built from HOME: /home/u plus
    // AppData/Local/Verdolina.
    EnvVar local("LOCALAPPDATA", "");
    EXPECT_EQ(default_data_dir(), fs::path("/home/u/AppData/Local/Verdolina"));
}

TEST(Paths, EnsureCreatesFoldersButNotModels)
{
    verdolina::testing::TempDir tmp;
    AppPaths p{tmp / "root"};
    p.ensure();
    // The second call meets folders that already exist and must accept them.
    p.ensure();
    for (auto d : {p.root, p.keys_dir(), p.logs_dir(), p.page_cache_dir(), p.tmp_dir(), p.updates_dir()})
        EXPECT_TRUE(fs::is_directory(d)) << d;
    EXPECT_FALSE(fs::exists(p.models_dir()));
    EXPECT_EQ(p.page_cache_dir(), tmp / "root" / "cache" / "pages");
    EXPECT_EQ(p.auth_file().filename(), "auth.bin");
}

#ifndef _WIN32
// Modes are Linux's; on Windows the folders are private as %LOCALAPPDATA% is.
TEST(Paths, EnsureMakesEveryFolderPrivateAndTightensAnOpenRoot)
{
    verdolina::testing::TempDir tmp;
    const mode_t old_mask = ::umask(022); // the modes may not rest on the program's umask
    AppPaths p{tmp / "root"};
    // The root exists with mode 0755 before ensure runs, so setting modes on newly made folders
    // alone would not be enough.
    fs::create_directories(p.root);
    fs::permissions(p.root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                | fs::perms::others_read | fs::perms::others_exec);
    // The old mask goes back straight after this call, ahead of the ASSERT below: that one leaves
    // the test on failure and would keep 022 for later tests.
    p.ensure();
    ::umask(old_mask);
    // "cache" is listed by itself because it is only the parent of "cache/pages" and could be left
    // with a wider mode.
    for (auto d : {p.root, p.keys_dir(), p.logs_dir(), p.root / "cache", p.page_cache_dir(), p.tmp_dir(),
                   p.updates_dir()}) {
        struct stat st {};
        ASSERT_EQ(::stat(d.c_str(), &st), 0) << d;
        // The mask drops the file type and keeps the permission and special bits: 040700 becomes
        // 0700.
        EXPECT_EQ(st.st_mode & 07777, 0700u) << d;
    }
}
#endif

TEST(Settings, ValidateApiUrl)
{
    const QString bad = QStringLiteral("Некорректный адрес сервера.");
    const QString https = QStringLiteral("Адрес сервера должен начинаться с https://.");
    struct Case {
        const char* in;
        const char* out;  // normalised address, or nullptr
        QString error;
    } cases[] = {
        {"  https://api.example.ru/v1/// ", "https://api.example.ru/v1", {}},
        {"https://api.example.ru/", "https://api.example.ru", {}},
        {"HTTPS://Api.Example.ru/v1", "HTTPS://Api.Example.ru/v1", {}},
        {"http://localhost/v1", "http://localhost/v1", {}},
        {"http://localhost:8080/v1", "http://localhost:8080/v1", {}},
        {"http://127.0.0.1:1/v1", "http://127.0.0.1:1/v1", {}},
        {"http://[::1]:5000/v1", "http://[::1]:5000/v1", {}},
        {"https://@host/v1", "https://@host/v1", {}},
        {"http://example.ru/v1", nullptr, https},
        {"http://localhost.evil.ru/v1", nullptr, https},
        {"ftp://example.ru/v1", nullptr, https},
        {"example.ru/v1", nullptr, bad},
        {"", nullptr, bad},
        {"https://user:pw@example.ru/v1", nullptr, bad},
        {"https://[::1/v1", nullptr, bad},
    };
    for (const auto& c : cases) {
        if (c.out) {
            EXPECT_EQ(validate_api_url(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
        } else {
            try {
                validate_api_url(QString::fromUtf8(c.in));
                // Reached only when nothing was thrown. An exception of another type is not caught
                // below and fails the test too.
                ADD_FAILURE() << "accepted " << c.in;
            } catch (const InvalidApiUrl& e) {
                EXPECT_EQ(e.message(), c.error) << c.in;
            }
        }
    }
}

TEST(Settings, LoadingRules)
{
    EnvVar api("VERDOLINA_API_URL", nullptr);
    const Settings defaults;
    EXPECT_EQ(defaults.api_base_url, QString::fromLatin1(kDefaultApiUrl));
    EXPECT_EQ(Settings::from_json(std::nullopt), defaults);
    EXPECT_EQ(Settings::from_json(QStringLiteral("")), defaults);
    EXPECT_EQ(Settings::from_json(QStringLiteral("{}")), defaults);

    Settings s = Settings::from_json(QStringLiteral(R"({"max_files": 10, "nonsense": 1, "max_retries": "много"})"));
    EXPECT_EQ(s.max_files, 10);
    EXPECT_EQ(s.max_retries, 4) << "a member of the wrong kind keeps its default";

    // The stored address differs from the default by its last slash, so equality shows that
    // loading normalises it.
    EXPECT_EQ(Settings::from_json(QStringLiteral(R"({"api_base_url": "https://api.verdolina.app/v1/"})")).api_base_url,
              QString::fromLatin1(kDefaultApiUrl));
    EXPECT_EQ(Settings::from_json(QStringLiteral(R"({"api_base_url": null})")).api_base_url,
              QString::fromLatin1(kDefaultApiUrl));
    EXPECT_EQ(Settings::from_json(QStringLiteral(R"({"api_base_url": 5})")).api_base_url,
              QString::fromLatin1(kDefaultApiUrl));
    EXPECT_EQ(Settings::from_json(QStringLiteral(R"({"max_depth": 3})")).max_depth, 3);
    // Text that parses but is not an object has a fixed exception type; for broken syntax below,
    // any exception will do.
    EXPECT_THROW(Settings::from_json(QStringLiteral("[1]")), std::invalid_argument);
    EXPECT_ANY_THROW(Settings::from_json(QStringLiteral("{")));
}

TEST(Settings, SizesAndCountsAreBroughtIntoRange)
{
    EnvVar api("VERDOLINA_API_URL", nullptr);
    struct Case {
        const char* json;
        // Returning 64 bits lets fields of different integer types share one table.
        std::function<std::int64_t(const Settings&)> field;
        std::int64_t expected;
    } cases[] = {
        { R"({"map_chunk_tokens": 0})", [](const Settings& s) { return s.map_chunk_tokens; }, 200 },
        { R"({"map_chunk_tokens": -15000})", [](const Settings& s) { return s.map_chunk_tokens; }, 200 },
        { R"({"map_chunk_tokens": 199})", [](const Settings& s) { return s.map_chunk_tokens; }, 200 },
        { R"({"map_chunk_tokens": 200})", [](const Settings& s) { return s.map_chunk_tokens; }, 200 },
        { R"({"map_chunk_tokens": 8000000000})", [](const Settings& s) { return s.map_chunk_tokens; }, 10000000 },
        { R"({"map_parallel": 0})", [](const Settings& s) { return s.map_parallel; }, 1 },
        { R"({"ocr_parallel": -3})", [](const Settings& s) { return s.ocr_parallel; }, 1 },
        { R"({"page_workers": 0})", [](const Settings& s) { return s.page_workers; }, 1 },
        { R"({"max_files": 0})", [](const Settings& s) { return s.max_files; }, 1 },
        { R"({"zip_max_files": -1})", [](const Settings& s) { return s.zip_max_files; }, 1 },
        { R"({"zip_max_bytes": 0})", [](const Settings& s) { return s.zip_max_bytes; }, 1 },
        { R"({"max_total_bytes": 18446744073709551615})", [](const Settings& s) { return s.max_total_bytes; },
            std::int64_t(1) << 50 },
        { R"({"full_text_reduce_tokens": -1})", [](const Settings& s) { return s.full_text_reduce_tokens; }, 0 },
        { R"({"max_retries": -2})", [](const Settings& s) { return s.max_retries; }, 0 },
        { R"({"max_depth": -4})", [](const Settings& s) { return s.max_depth.value_or(-99); }, 0 },
    };
    // Values outside the range move to its nearest end: 199 becomes 200 and 8000000000 becomes
    // 10000000. 18446744073709551615 is above the signed 64-bit range and must end at the top,
    // 2^50; wrapped to -1 it would land at the bottom. For max_depth, the -99 keeps an absent
    // value from passing as 0.
    for (const Case& c : cases)
        EXPECT_EQ(c.field(Settings::from_json(QString::fromUtf8(c.json))), c.expected) << c.json;
    // Sane values, the defaults among them, stay as they are.
    const Settings defaults;
    EXPECT_EQ(Settings::from_json(defaults.to_json()), defaults);
    EXPECT_EQ(Settings::from_json(QStringLiteral(R"({"map_parallel": 12})")).map_parallel, 12);
}

TEST(Settings, EnvironmentSuppliesOnlyTheDefault)
{
    EnvVar api("VERDOLINA_API_URL", "https://env.example.ru/v1/");
    // The address from the environment loses its trailing slash just as a stored one does.
    EXPECT_EQ(Settings{}.api_base_url, QStringLiteral("https://env.example.ru/v1"));
    EXPECT_EQ(Settings::from_json(QStringLiteral(R"({"api_base_url": "https://stored.example.ru/v1"})")).api_base_url,
              QStringLiteral("https://stored.example.ru/v1"));
    // This guard saves the value set by the first one and is destroyed before it, so the original
    // value still comes back last.
    EnvVar bad("VERDOLINA_API_URL", "");
    EXPECT_EQ(Settings{}.api_base_url, QString::fromLatin1(kDefaultApiUrl));
}

TEST(Settings, RoundTripKeepsOrderAndCyrillic)
{
    Settings s;
    s.stoplist = {QStringLiteral("Рога"), QStringLiteral("Копыта")};
    s.allowed_hosts = {QStringLiteral("sudrf.ru")};
    // Too large for 32 bits, so the round trip also shows that the size is not cut.
    s.max_total_bytes = 5'000'000'000LL;
    s.max_depth = 2;
    const QString text = s.to_json();
    EXPECT_TRUE(text.startsWith(QStringLiteral("{\"api_base_url\": ")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"stoplist\": [\"Рога\", \"Копыта\"]")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"allowed_hosts\": [\"sudrf.ru\"]")));
    // The default list has eight hosts, so the single host in the text shows that an assigned list
    // replaces the default.
    EXPECT_EQ(Settings{}.allowed_hosts.size(), 8);
    EXPECT_TRUE(text.endsWith(QStringLiteral("\"retry_base_delay\": 1.0, \"api_stream_deadline\": 1800.0, \"api_request_deadline\": 300.0}")));
    EXPECT_EQ(Settings::from_json(text), s);
}

TEST(Settings, RejectedStoredAddressIsLoggedOnceWithoutTheAddress)
{
    verdolina::testing::TempDir tmp;
    // Logging must be up before the settings are loaded, or the warning would not reach app.log.
    verdolina::logs::setup_logging(tmp.path());
    Settings::from_json(QStringLiteral(R"({"api_base_url": "http://evil.example.ru/v1"})"));
    std::ifstream in(tmp / "app.log");
    std::string log((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(log.find(" WARNING verdolina.config api_base_url rejected (not https), default used\n"), std::string::npos);
    EXPECT_EQ(log.find("evil"), std::string::npos);
    // Searches from one past the first match, so npos means there is no second warning.
    EXPECT_EQ(log.find("WARNING", log.find("WARNING") + 1), std::string::npos);
}
