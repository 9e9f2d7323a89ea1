/*
 * Drives the model store against a local HTTP server that plays both the mirror and the outside
 * hub. A source is chosen first, mirror before hub and the hub only with consent; then the files
 * are fetched, resumed where they broke off, and recorded on disk. The mirror's address comes from
 * an environment variable and the other addresses from process-wide settings, so tests that change
 * these must put them back. Failures are compared as text through outcome(), which gives "ok" when
 * nothing was thrown.
 */
#include "api/errors.h"
#include "platform/atomic_file.h"
#include "platform/crypto.h"
#include "support/env.h"
#include "support/temp_dir.h"
#include "support/test_mirror.h"
#include "transcribe/models.h"
#include "transcribe/outcome.h"

#include <QRegularExpression>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using namespace verdolina;
using namespace verdolina::transcribe;
using namespace verdolina::transcribe::test;
using util::Json;
using verdolina::testing::MirrorReply;
using verdolina::testing::TempDir;
using verdolina::testing::TestMirror;
namespace fs = std::filesystem;

namespace {

// Makes the same bytes on each run. The i / 97 term keeps the pattern from simply repeating after
// 256 bytes, so data joined at a wrong offset differs from the original.
std::string bytes_of(std::size_t n, char seed)
{
    std::string s(n, seed);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(seed + i * 31 + i / 97);
    return s;
}

// Size and hash are computed from the data itself, so an entry always agrees with the content it
// was made from.
Json manifest_entry(const std::string& path, const std::string& data)
{
    return Json { { "path", path }, { "size", data.size() }, { "sha256", platform::sha256_hex(data) } };
}

// A preset whose files the test mirror serves.
ModelPreset test_preset()
{
    // Starts from the real preset and replaces only what forms addresses: the name is the folder
    // on the mirror, while repo and revision appear in the hub's paths.
    ModelPreset p = MODEL;
    p.name = QStringLiteral("test-model");
    p.repo = QStringLiteral("owner/test-model");
    p.revision = QStringLiteral("rev1");
    return p;
}

// Each test gets its own server, its own empty folder and the same three files. Nothing is served
// until publish() or publish_hub() is called, so a test can begin with a mirror that has no
// manifest.
struct MirrorFixture : ::testing::Test {
    TestMirror mirror;
    TempDir root;
    // Holds Cyrillic text, so its size in bytes differs from its number of characters.
    std::string config = R"({"вид": "модель"})";
    std::string model = bytes_of(30000, 'm');
    std::string tokenizer = bytes_of(2000, 't');

    // The address ends in a slash on purpose; the requests must still go to /models/test-model
    // without a doubled one.
    void SetUp() override { verdolina::testing::set_env("VERDOLINA_MODELS_URL", mirror.base_url() + "/models/"); }
    void TearDown() override { verdolina::testing::unset_env("VERDOLINA_MODELS_URL"); }

    // The model on the mirror, model.bin in two parts.
    void publish()
    {
        // The entry carries the size and hash of the whole file, and the parts carry their own:
        // 20000 and 10000 bytes. The whole model.bin is not served, so an install has to join it
        // from the parts.
        Json big = manifest_entry("model.bin", model);
        big["parts"] = Json::array({ manifest_entry("model.bin.p000", model.substr(0, 20000)),
            manifest_entry("model.bin.p001", model.substr(20000)) });
        const Json m { { "files",
            Json::array(
                { manifest_entry("config.json", config), big, manifest_entry("tokenizer.json", tokenizer) }) } };
        mirror.put("/models/test-model/manifest.json", m.dump());
        mirror.put("/models/test-model/config.json", config);
        mirror.put("/models/test-model/model.bin.p000", model.substr(0, 20000));
        mirror.put("/models/test-model/model.bin.p001", model.substr(20000));
        mirror.put("/models/test-model/tokenizer.json", tokenizer);
    }

    // The hub's listing and files, under the mirror's own address.
    void publish_hub()
    {
        // The plain size of model.bin is deliberately wrong, to show that the one under "lfs" is
        // used. Only this entry has a hash, and README.md is there to be filtered out.
        const Json listing = Json::array({
            Json { { "type", "file" }, { "path", "config.json" }, { "size", config.size() } },
            Json { { "type", "file" }, { "path", "model.bin" }, { "size", 1 },
                { "lfs", { { "oid", platform::sha256_hex(model) }, { "size", model.size() } } } },
            Json { { "type", "file" }, { "path", "tokenizer.json" }, { "size", tokenizer.size() } },
            Json { { "type", "file" }, { "path", "README.md" }, { "size", 3 } },
        });
        mirror.put("/api/models/owner/test-model/tree/rev1", listing.dump());
        mirror.put("/owner/test-model/resolve/rev1/config.json", config);
        mirror.put("/owner/test-model/resolve/rev1/model.bin", model);
        mirror.put("/owner/test-model/resolve/rev1/tokenizer.json", tokenizer);
    }

    // Passed as the hub's address, so the same server answers for the outside source.
    QString hub() const { return QString::fromStdString(mirror.base_url()); }
};

} // namespace

TEST(ModelPresetTest, ConstantsAndTexts)
{
    // The unit is 2^30 bytes: 1622147072 / 1073741824 is about 1.51, shown as 1,5 with a decimal
    // comma.
    EXPECT_EQ(MODEL.size_text(), QStringLiteral("≈ 1,5 ГБ"));
    EXPECT_EQ(MODEL.approx_bytes, 1622147072);
    EXPECT_EQ(MODEL.revision, QStringLiteral("main"));
    EXPECT_EQ(presets().at(DEFAULT_PRESET).name, QStringLiteral("faster-whisper-large-v3-turbo"));
    ModelPreset tie = MODEL;
    tie.approx_bytes = 1342177280; // 1.25 GiB: the tie goes to the even digit
    EXPECT_EQ(tie.size_text(), QStringLiteral("≈ 1,2 ГБ"));
    Source s { "mirror", { FileSpec { "a", "u", 10 }, FileSpec { "b", "u", 20 }, FileSpec { "c", "u" } }, "o" };
    // A file of unknown size adds nothing: 10 + 20 = 30.
    EXPECT_EQ(s.total(), 30);
    for (const char* yes : { "config.json", "model.bin", "tokenizer.json", "preprocessor_config.json", "vocabulary.txt",
             "vocabulary.json" })
        EXPECT_TRUE(is_model_file(QString::fromUtf8(yes))) << yes;
    // Names must match exactly, including case, and a file in a subfolder does not count.
    for (const char* no : { "sub/model.bin", "README.md", "Model.bin", "" })
        EXPECT_FALSE(is_model_file(QString::fromUtf8(no))) << no;
}

TEST(MirrorUrl, FromTheEnvironmentWithoutTrailingSlashes)
{
    verdolina::testing::set_env("VERDOLINA_MODELS_URL", "https://m.example/x//");
    EXPECT_EQ(mirror_url(), QStringLiteral("https://m.example/x"));
    // An empty variable is treated like one that is not set, so the built-in address is used.
    verdolina::testing::set_env("VERDOLINA_MODELS_URL", "");
    EXPECT_EQ(mirror_url(), MIRROR_URL);
    verdolina::testing::unset_env("VERDOLINA_MODELS_URL");
    EXPECT_EQ(mirror_url(), MIRROR_URL);
    EXPECT_TRUE(MIRROR_URL.startsWith(QLatin1String("https://")));
    EXPECT_TRUE(MIRROR_URL.endsWith(QLatin1String("/downloads/models")));
    // The settings replace the built-in addresses and revision; the
    // environment still goes first.
    configure_sources(QStringLiteral("https://own.example/m/"), QStringLiteral("https://hub.example"), QStringLiteral("abc"));
    EXPECT_EQ(mirror_url(), QStringLiteral("https://own.example/m"));
    EXPECT_EQ(hub_url(), QStringLiteral("https://hub.example"));
    EXPECT_EQ(model_revision(), QStringLiteral("abc"));
    verdolina::testing::set_env("VERDOLINA_MODELS_URL", "https://m.example/x");
    EXPECT_EQ(mirror_url(), QStringLiteral("https://m.example/x"));
    verdolina::testing::unset_env("VERDOLINA_MODELS_URL");
    // Empty values bring the built-in addresses and revision back. The settings outlive this test,
    // so leaving them changed would affect the ones that run later.
    configure_sources({}, {}, {});
    EXPECT_EQ(hub_url(), THIRDPARTY_URL);
    EXPECT_EQ(model_revision(), MODEL.revision);
}

using Sources = MirrorFixture;

TEST_F(Sources, ResolveWithAndWithoutConsentOrNetwork)
{
    publish_hub();
    const ModelPreset p = test_preset();
    Downloader dl;
    // No manifest on the mirror.
    EXPECT_EQ(outcome([&] { resolve_source(dl, p, false, hub()); }), "ThirdPartyConsentRequired: thirdparty_consent");
    // The same situation with consent given: the hub's listing becomes the source.
    const Source from_hub = resolve_source(dl, p, true, hub());
    EXPECT_EQ(from_hub.kind, QStringLiteral("thirdparty"));
    EXPECT_EQ(from_hub.origin, hub() + QStringLiteral("/owner/test-model"));
    // The listing has four files; README.md is left out.
    ASSERT_EQ(from_hub.files.size(), 3u);
    // An entry without "lfs" gives no hash, only a size.
    EXPECT_EQ(from_hub.files[0].sha256, std::nullopt);
    EXPECT_EQ(from_hub.files[0].size, std::int64_t(config.size()));
    EXPECT_EQ(*from_hub.files[1].sha256, QString::fromStdString(platform::sha256_hex(model)));
    EXPECT_EQ(from_hub.files[1].size, std::int64_t(model.size())); // the lfs size wins
    EXPECT_EQ(from_hub.files[1].url, hub() + QStringLiteral("/owner/test-model/resolve/rev1/model.bin"));

    // A manifest that does not parse counts as no mirror.
    mirror.put("/models/test-model/manifest.json", R"([{"path": "../x", "size": 1}])");
    EXPECT_EQ(resolve_source(dl, p, true, hub()).kind, QStringLiteral("thirdparty"));
    EXPECT_EQ(outcome([&] { resolve_source(dl, p, false, hub()); }), "ThirdPartyConsentRequired: thirdparty_consent");

    publish();
    // publish() has replaced the broken manifest. The mirror is now preferred and needs no
    // consent, although the hub still answers.
    const Source m = resolve_source(dl, p, false, hub());
    EXPECT_EQ(m.kind, QStringLiteral("mirror"));
    EXPECT_EQ(m.origin, QString::fromStdString(mirror.base_url() + "/models/test-model"));

    // The mirror breaks off while the hub answers: the mirror is there, so
    // this is the network, never a consent question.
    mirror.script("/models/test-model/manifest.json", { MirrorReply::cut(10) });
    EXPECT_EQ(outcome([&] { resolve_source(dl, p, false, hub()); }), "NetworkUnavailable");

    // The mirror's host refuses connections while the hub answers: an
    // unavailable mirror, so the consent question follows.
    verdolina::testing::set_env("VERDOLINA_MODELS_URL", "http://127.0.0.1:1/models");
    EXPECT_EQ(outcome([&] { resolve_source(dl, p, false, hub()); }), "ThirdPartyConsentRequired: thirdparty_consent");
    EXPECT_EQ(resolve_source(dl, p, true, hub()).kind, QStringLiteral("thirdparty"));
    // Neither answers: no network, never a consent question, never the hub.
    const QString no_hub = QStringLiteral("http://127.0.0.1:1");
    // The mirror fails exactly as in the step before; only the hub's address differs. The error
    // therefore depends on whether the hub can be reached, even when consent was not given.
    EXPECT_EQ(outcome([&] { resolve_source(dl, p, false, no_hub); }), "NetworkUnavailable");
    EXPECT_EQ(outcome([&] { resolve_source(dl, p, true, no_hub); }), "NetworkUnavailable");
    // A plain-HTTP mirror elsewhere is refused like a missing one.
    verdolina::testing::set_env("VERDOLINA_MODELS_URL", "http://mirror.example/models");
    EXPECT_EQ(outcome([&] { resolve_source(dl, p, false, hub()); }), "ThirdPartyConsentRequired: thirdparty_consent");
}

TEST_F(Sources, HubListingRejections)
{
    Downloader dl;
    // Valid JSON of the wrong shape: the hub's listing must be an array.
    mirror.put("/api/models/o/r/tree/main", R"({"files": []})");
    EXPECT_EQ(outcome([&] { thirdparty_source(dl, "o/r", "main", hub()); }),
        "SourceUnavailable: неожиданный ответ стороннего источника");
    mirror.put("/api/models/o/r/tree/main",
        R"([{"type": "file", "path": "config.json"}, {"type": "file", "path": "model.bin",
            "lfs": {"oid": "abc", "size": 5}}, {"type": "directory", "path": "tokenizer.json"},
            {"type": "file", "path": "x/tokenizer.json"}])");
    // config.json and model.bin are named, yet the listing is refused: tokenizer.json appears only
    // as a directory and inside a subfolder, and neither counts as the model's file.
    EXPECT_EQ(outcome([&] { thirdparty_source(dl, "o/r", "main", hub()); }),
        "SourceUnavailable: в стороннем репозитории нет файлов модели");
}

using Store = MirrorFixture;

TEST_F(Store, StatesReadFromTheDisk)
{
    ModelStore store(root.path());
    const ModelPreset p = test_preset();
    EXPECT_EQ(store.info(p), std::nullopt);
    EXPECT_FALSE(store.installed(p));
    EXPECT_EQ(store.partial_bytes(p), 0);
    // Removing a model that was never there must pass quietly.
    store.remove(p);

    const fs::path d = store.dir(p);
    write_file(d / "config.json", "{}");
    write_file(d / "model.bin", "12345");
    write_file(d / "sub" / "x.part", "abc");
    // Everything in the folder counts, subfolders included: 2 + 5 + 3 = 10 bytes.
    EXPECT_EQ(store.partial_bytes(p), 10);
    // The record must be a JSON object, but its fields are not required, so "{}" is enough. Other
    // JSON types, cut-off text and a byte that is not valid UTF-8 all mean not installed, and none
    // of them may throw.
    const std::vector<std::pair<std::string, bool>> records {
        { "{}", true },
        { "[]", false },
        { "\"text\"", false },
        { "5", false },
        { "{\"name\": \"x\"", false },
        { "{\"name\": \"\xff\"}", false },
    };
    // Completes the three model files first, so that in the loop only the record decides the
    // answer.
    write_file(d / "tokenizer.json", "t");
    for (const auto& [text, ok] : records) {
        write_file(d / INSTALLED, text);
        EXPECT_EQ(store.installed(p), ok) << text;
    }
    write_file(d / INSTALLED, "{}");
    // The tokenizer adds 1 byte and the record itself 2, which makes 13.
    EXPECT_EQ(store.partial_bytes(p), 13);
    fs::remove(d / "tokenizer.json");
    EXPECT_FALSE(store.installed(p));
    // A directory with the right name does not stand in for the file.
    fs::create_directory(d / "tokenizer.json");
    EXPECT_FALSE(store.installed(p));
    store.remove(p);
    EXPECT_FALSE(fs::exists(d));
}

TEST_F(Store, InstallsFromTheMirrorResumesAndRecords)
{
    publish();
    ModelStore store(root.path());
    const ModelPreset p = test_preset();
    EXPECT_EQ(store.probe(p), QStringLiteral("mirror"));

    // Killed in the middle of the second part: the bytes stay, no record.
    mirror.script("/models/test-model/model.bin.p001", { MirrorReply::cut(4000) });
    EXPECT_EQ(outcome([&] { store.install(p); }), "NetworkUnavailable");
    EXPECT_FALSE(store.installed(p));
    // The first part alone has 20000 bytes, so a larger total shows that it was kept along with
    // other data.
    EXPECT_GT(store.partial_bytes(p), 20000);

    // Cancelled at once: still nothing lost.
    InstallOptions cancel;
    // Asks to stop at the first check, so this install ends without finishing the second part.
    cancel.should_cancel = [] { return true; };
    EXPECT_EQ(outcome([&] { store.install(p, cancel); }), "DownloadCancelled: cancelled");
    EXPECT_FALSE(store.info(p));

    // Forgets the requests of the two failed attempts, so the counts below describe only the
    // install that succeeds.
    mirror.clear_requests();
    const Source src = store.install(p);
    EXPECT_TRUE(store.installed(p));
    EXPECT_EQ(src.kind, QStringLiteral("mirror"));
    // Files and parts that were already complete are not requested again.
    EXPECT_EQ(mirror.count("/models/test-model/config.json"), 0u);
    EXPECT_EQ(mirror.count("/models/test-model/model.bin.p000"), 0u);
    // The second part goes on from byte 4000, exactly where the connection was cut, so those bytes
    // survived both the failure and the cancelled install.
    EXPECT_EQ(mirror.requests("/models/test-model/model.bin.p001").at(0).range, "bytes=4000-");
    // Compares the joined file with the original, which covers the seam between the parts and the
    // resumed half.
    EXPECT_EQ(platform::read_whole_file(store.dir(p) / "model.bin"), model);

    const std::string text = platform::read_whole_file(store.dir(p) / INSTALLED);
    // Lines end as the system's text files do.
#ifdef _WIN32
    const std::string nl = "\r\n";
#else
    const std::string nl = "\n";
#endif
    // A search from the end limited to position 0 tests only the beginning of the text. It fixes
    // the order of the first keys and the indent of one space.
    EXPECT_EQ(text.rfind("{" + nl + " \"name\": \"test-model\"," + nl + " \"source\": \"mirror\"," + nl, 0), 0u) << text;
    EXPECT_NE(text.back(), '\n');
    const Json record = Json::parse(text);
    // The time is written in UTC with an explicit +00:00 and without fractions of a second.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\+00:00$"))
                    .match(QString::fromStdString(record["installed_at"].get<std::string>()))
                    .hasMatch());
    // One record per finished file: the two parts of model.bin are not listed, only the whole file
    // with its size and hash.
    ASSERT_EQ(record["files"].size(), 3u);
    EXPECT_EQ(record["files"][1],
        (Json { { "path", "model.bin" }, { "size", model.size() }, { "sha256", platform::sha256_hex(model) } }));

    // Installed, but the source is gone: the old record stays.
    mirror.remove("/models/test-model/manifest.json");
    EXPECT_EQ(store.probe(p), QStringLiteral("thirdparty"));
    EXPECT_EQ(outcome([&] { store.install(p); }), "ThirdPartyConsentRequired: thirdparty_consent");
    EXPECT_TRUE(store.installed(p));
}

TEST_F(Store, TwoInstallsOfOneFolderTakeTurns)
{
    publish();
    ModelStore store(root.path());
    const ModelPreset p = test_preset();
    // The slow reply keeps the first install busy long enough for the second to start meanwhile.
    mirror.script("/models/test-model/config.json", { MirrorReply::drip(4, 20) });
    // Each thread writes only its own string, and both are read after the joins, so no lock is
    // needed.
    std::string first, second;
    std::thread a([&] { first = outcome([&] { store.install(p); }); });
    std::thread b([&] { second = outcome([&] { store.install(p); }); });
    a.join();
    b.join();
    EXPECT_EQ(first, "ok");
    EXPECT_EQ(second, "ok");
    EXPECT_TRUE(store.installed(p));
    // The second found every file complete.
    EXPECT_EQ(mirror.count("/models/test-model/config.json"), 1u);
    EXPECT_EQ(mirror.count("/models/test-model/tokenizer.json"), 1u);
}

TEST_F(Store, ProbeOfAMirrorThatIsNotThere)
{
    verdolina::testing::set_env("VERDOLINA_MODELS_URL", "http://127.0.0.1:1/models");
    ModelStore store(root.path());
    // The hub answers: the outside source is needed, not the network.
    configure_sources({}, hub(), {});
    EXPECT_EQ(store.probe(test_preset()), QStringLiteral("thirdparty"));
    configure_sources({}, QStringLiteral("http://127.0.0.1:1"), {});
    EXPECT_THROW(store.probe(test_preset()), api::NetworkUnavailable);
    // The settings are shared by the whole process. EXPECT checks do not end the test on failure,
    // so this reset is still reached after one of them.
    configure_sources({}, {}, {});
}

TEST(LowRamWarning, Bounds)
{
    // Zero gives no warning although it is below the bound: it is not treated as a real amount of
    // memory.
    EXPECT_EQ(low_ram_warning(0), std::nullopt);
    // The bound is 95% of 8 GiB, which is 7.6 GiB. The cast drops the fraction and leaves
    // 8160437862, the largest amount that still warns; one byte more gives none.
    const auto limit = static_cast<std::uint64_t>(0.95 * 8589934592.0); // 8160437862.4
    const auto below = low_ram_warning(limit);
    ASSERT_TRUE(below.has_value());
    EXPECT_TRUE(below->startsWith(QStringLiteral("На этом компьютере 7,6 ГБ оперативной памяти")));
    EXPECT_TRUE(below->endsWith(QStringLiteral("закройте другие программы перед запуском.")));
    EXPECT_EQ(low_ram_warning(limit + 1), std::nullopt);
    // Whole numbers keep their decimal, so 2^32 bytes read as 4,0 and not 4.
    EXPECT_TRUE(low_ram_warning(4294967296ull)->contains(QStringLiteral(" 4,0 ГБ")));
    EXPECT_TRUE(low_ram_warning(6ull << 30)->contains(QStringLiteral(" 6,0 ГБ")));
}
