// The speech component: its folder and record, the signed mirror manifest
// with the pinned archives as the consented fallback, the install end to
// end, and the plugin loaded by path with its ABI checked.
#include "platform/crypto.h"
#include "support/env.h"
#include "support/temp_dir.h"
#include "support/test_mirror.h"
#include "transcribe/outcome.h"
#include "transcribe/runtime.h"
#include "util/path.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

using namespace verdolina;
using namespace verdolina::transcribe;
using namespace verdolina::transcribe::test;
using verdolina::testing::TempDir;
using verdolina::testing::TestMirror;
using Json = util::Json;
namespace fs = std::filesystem;

namespace {

// An Ed25519 key pair of the test's own "release".
struct ReleaseKey {
    EVP_PKEY* key = nullptr;
    ReleaseKey()
    {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &key);
        EVP_PKEY_CTX_free(ctx);
    }
    ~ReleaseKey() { EVP_PKEY_free(key); }
    QByteArray public_raw() const
    {
        unsigned char buf[32];
        std::size_t n = sizeof buf;
        EVP_PKEY_get_raw_public_key(key, buf, &n);
        return QByteArray(reinterpret_cast<char*>(buf), static_cast<qsizetype>(n));
    }
    std::string sign(const std::string& data) const
    {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        unsigned char sig[64];
        std::size_t n = sizeof sig;
        EVP_DigestSign(ctx, sig, &n, reinterpret_cast<const unsigned char*>(data.data()), data.size());
        EVP_MD_CTX_free(ctx);
        return std::string(reinterpret_cast<char*>(sig), n);
    }
};

Json entry(const std::string& path, const std::string& data)
{
    return Json {{"path", path}, {"size", data.size()}, {"sha256", platform::sha256_hex(data)}};
}

struct RuntimeFixture : ::testing::Test {
    TestMirror mirror;
    TempDir root;
    ReleaseKey release;
    std::string package; // a ZIP holding the stub plugin where the engine lies
    std::string notes = "не архив";

    void SetUp() override
    {
        verdolina::testing::set_env("VERDOLINA_MODELS_URL", mirror.base_url() + "/models");
        verdolina::testing::unset_env(SPEECH_PLUGIN_ENV);
        set_active_plugin(std::nullopt);
        const std::string plugin = read_file(STUB_PLUGIN);
        make_zip(root / "pkg.zip", {{"verdolina_speech/", ""},
            {"verdolina_speech/" + plugin_file_name().toStdString(), plugin}, {"onnxruntime/tools/x.txt", "x"}});
        package = read_file(root / "pkg.zip");
        fs::remove(root / "pkg.zip");
    }
    void TearDown() override
    {
        verdolina::testing::unset_env("VERDOLINA_MODELS_URL");
        set_active_plugin(std::nullopt);
    }

    std::string item() const { return "/models/" + RUNTIME_NAME.toStdString(); }
    std::string manifest() const
    {
        return Json {{"files", Json::array({entry("engine.zip", package), entry("NOTES.txt", notes)})}}.dump();
    }
    void publish(bool signed_ok = true)
    {
        const std::string m = manifest();
        mirror.put(item() + "/manifest.json", m);
        mirror.put(item() + "/manifest.json.sig", signed_ok ? release.sign(m) : release.sign(m + " "));
        mirror.put(item() + "/engine.zip", package);
        mirror.put(item() + "/NOTES.txt", notes);
    }
    std::vector<FileSpec> pins() const
    {
        return {FileSpec {"engine.zip", QString::fromStdString(mirror.url("/pypi/engine.zip")),
            static_cast<std::int64_t>(package.size()), QString::fromStdString(platform::sha256_hex(package)), {}}};
    }
    RuntimeInstallOptions options(bool consent = false)
    {
        RuntimeInstallOptions o;
        o.allow_thirdparty = consent;
        o.release_key = release.public_raw();
        o.pins = pins();
        return o;
    }
};

} // namespace

TEST(SpeechRuntimeTest, NamesFollowTheBuild)
{
    EXPECT_TRUE(RUNTIME_NAME.startsWith(QStringLiteral("speech-runtime-") + BUILD_TAG));
#ifdef _WIN32
    EXPECT_TRUE(RUNTIME_NAME.endsWith(QStringLiteral("-win_amd64")));
    // The MinGW runtime beside the program, never Visual C++'s DLLs, which a
    // Windows without their redistributable lacks (and Wine carries).
    EXPECT_EQ(stdlib_modules(), (QStringList { "libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll" }));
#else
    EXPECT_TRUE(RUNTIME_NAME.endsWith(QStringLiteral("-linux_x86_64")));
    EXPECT_EQ(stdlib_modules(), (QStringList {"libstdc++.so.6", "libgcc_s.so.1"}));
#endif
    SpeechRuntime rt("/m");
    EXPECT_EQ(rt.site(), fs::path("/m") / RUNTIME_NAME.toStdString() / "site");
    // The release has pinned nothing in this build: no outside source.
    EXPECT_TRUE(pinned_packages().empty());
    EXPECT_TRUE(pinned_total().empty());
    auto a = rt.pinned(std::vector<FileSpec> {FileSpec {"x"}});
    a.push_back(FileSpec {"y"});
    EXPECT_EQ(rt.pinned(std::vector<FileSpec> {FileSpec {"x"}}).size(), 1u);
}

TEST_F(RuntimeFixture, InstalledNeedsARecordObjectAndTheEngineFolder)
{
    SpeechRuntime rt(root.path());
    struct Case {
        const char* record;
        bool engine;
        bool installed;
    };
    for (const Case& c : {Case {"{\"name\": 1}", true, true}, Case {"{\"name\": 1}", false, false},
             Case {"[1, 2]", true, false}, Case {"\xff\xfe{}", true, false}, Case {nullptr, true, false}}) {
        fs::remove_all(rt.dir());
        if (c.engine)
            fs::create_directories(rt.site() / "verdolina_speech");
        if (c.record)
            write_file(rt.dir() / "installed.json", c.record);
        EXPECT_EQ(rt.installed(), c.installed) << (c.record ? c.record : "none");
        EXPECT_EQ(rt.importable(), c.installed);
    }
    verdolina::testing::set_env(SPEECH_PLUGIN_ENV, STUB_PLUGIN);
    EXPECT_TRUE(rt.importable());
    verdolina::testing::set_env(SPEECH_PLUGIN_ENV, util::path_to_utf8(root / "missing.so"));
    EXPECT_FALSE(rt.importable());
    verdolina::testing::unset_env(SPEECH_PLUGIN_ENV);
}

TEST_F(RuntimeFixture, SignedMirrorManifestIsInstalledAndTidied)
{
    publish();
    SpeechRuntime rt(root.path());
    const Source src = rt.install(options());
    EXPECT_EQ(src.kind, "mirror");
    EXPECT_TRUE(rt.installed());
    // The notes file was checked, not unpacked, and no download remains.
    EXPECT_TRUE(fs::exists(rt.plugin_path()));
    EXPECT_FALSE(fs::exists(rt.site() / "NOTES.txt"));
    EXPECT_FALSE(fs::exists(rt.site() / "onnxruntime"));
    EXPECT_TRUE(fs::is_empty(rt.packages()));
    const Json info = *rt.info();
    EXPECT_EQ(info["name"], RUNTIME_NAME.toStdString());
    ASSERT_EQ(info["files"].size(), 2u);
    EXPECT_EQ(info["files"][0]["sha256"], platform::sha256_hex(package));

    // A second install fetches everything again and rebuilds site.
    write_file(rt.site() / "stale.txt", "x");
    rt.install(options());
    EXPECT_EQ(mirror.count(item() + "/engine.zip"), 2u);
    EXPECT_FALSE(fs::exists(rt.site() / "stale.txt"));

    // The installed plugin is what load gives.
    auto plugin = rt.load();
    EXPECT_EQ(plugin->api().abi_version, VSP_ABI_VERSION);
    EXPECT_EQ(*active_plugin(), rt.plugin_path());
}

TEST_F(RuntimeFixture, UnsignedManifestCountsAsBadAndFallsBackOnlyWithConsent)
{
    publish(false);
    mirror.put("/pypi/engine.zip", package);
    SpeechRuntime rt(root.path());
    write_file(rt.dir() / "installed.json", "{}");
    fs::create_directories(rt.site() / "verdolina_speech");
    EXPECT_EQ(outcome([&] { rt.install(options(false)); }), "ThirdPartyConsentRequired: thirdparty_consent");
    EXPECT_TRUE(rt.installed()); // nothing changed
    EXPECT_EQ(mirror.count(item() + "/engine.zip"), 0u);

    const Source src = rt.install(options(true));
    EXPECT_EQ(src.kind, "thirdparty");
    EXPECT_EQ(src.origin, "127.0.0.1");
    EXPECT_EQ(src.total(), static_cast<std::int64_t>(package.size()));
    EXPECT_EQ(mirror.count("/pypi/engine.zip"), 1u);
    EXPECT_TRUE(rt.installed());
}

TEST_F(RuntimeFixture, SourcesOfTheFallback)
{
    SpeechRuntime rt(root.path());
    Downloader dl;
    // 404 and nothing pinned for the build, with consent or without: its own
    // error, not one to wait on.
    for (bool consent : {true, false}) {
        auto o = options(consent);
        o.pins = std::vector<FileSpec> {};
        EXPECT_EQ(outcome([&] { rt.resolve(dl, o); }),
            "RuntimeUnavailable: Компонент распознавания речи для этой сборки недоступен.");
    }
    // A manifest that is signed but malformed: the pins.
    const std::string bad = R"({"files": [{"path": "../x", "size": 1}]})";
    mirror.put(item() + "/manifest.json", bad);
    mirror.put(item() + "/manifest.json.sig", release.sign(bad));
    EXPECT_EQ(rt.resolve(dl, options(true)).kind, "thirdparty");
    // The mirror's host refuses connections while the packages' host
    // answers: a missing mirror, the pins with consent.
    verdolina::testing::set_env("VERDOLINA_MODELS_URL", "http://127.0.0.1:1/models");
    EXPECT_EQ(rt.resolve(dl, options(true)).kind, "thirdparty");
    EXPECT_EQ(outcome([&] { rt.resolve(dl, options(false)); }), "ThirdPartyConsentRequired: thirdparty_consent");
    // Neither answers: no network, no fallback.
    auto o = options(true);
    o.pins->front().url = QStringLiteral("http://127.0.0.1:1/pypi/engine.zip");
    EXPECT_EQ(outcome([&] { rt.resolve(dl, o); }), "NetworkUnavailable");
}

TEST_F(RuntimeFixture, PluginLoadsByPathAndChecksItsAbi)
{
    SpeechRuntime rt(root.path());
    EXPECT_EQ(outcome([&] { rt.load(); }), "RuntimeMissing: модуль распознавания речи не установлен");
    verdolina::testing::set_env(SPEECH_PLUGIN_ENV, STUB_PLUGIN_ABI99);
    EXPECT_EQ(outcome([&] { rt.load(); }), "RuntimeMissing: модуль распознавания другой версии: ABI 99, нужна 1");
    // A plugin once chosen stays the process's until a component is installed.
    set_active_plugin(std::nullopt);
    verdolina::testing::set_env(SPEECH_PLUGIN_ENV, STUB_PLUGIN);
    auto p = rt.load();
    EXPECT_EQ(p, SpeechPlugin::open(STUB_PLUGIN));
    EXPECT_EQ(std::string(p->api().build_tag), "vsp1-gcc");
    verdolina::testing::unset_env(SPEECH_PLUGIN_ENV);
    rt.activate();
    EXPECT_EQ(*active_plugin(), fs::path(STUB_PLUGIN));
    // Not a library at all: the loader's own text.
    write_file(root / "junk.so", "not elf");
    EXPECT_EQ(outcome([&] { SpeechPlugin::open(root / "junk.so"); }).rfind("RuntimeMissing: ", 0), 0u);
}
