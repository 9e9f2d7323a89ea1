// Signing in with an access key against the fake service over HTTPS: the key
// is tried on a staging store and only an accepted key replaces the stored
// sign-in; refreshes that answer after a sign-out or a new sign-in store
// nothing over it.
#include "api/sign_in.h"
#include "client_fixture.h"
#include "support/temp_dir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>

using namespace verdolina;
using namespace verdolina::testing;
using api::ApiError;
using util::Json;

namespace {

struct SignIn : ClientTest {
    TempDir tmp;

    void SetUp() override
    {
        tokens = std::make_shared<api::TokenStore>(tmp / "auth.bin");
        tokens->update({ QStringLiteral("access-0"), QStringLiteral("refresh-0") });
        client = make_client();
    }
    std::string stored_file() const
    {
        std::ifstream in(tmp / "auth.bin");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

} // namespace

TEST(AccessKey, IsTrimmedAndRefusedWhenEmptyTooLongOrWithControlCharacters)
{
    EXPECT_EQ(api::check_access_key("  key-1\n"), "key-1");
    EXPECT_EQ(api::check_access_key(QString(4096, u'k')), QString(4096, u'k'));
    const QString refused[] = {
        "", " \t\n", "key\npart", "key\tpart", QStringLiteral("key") + QChar(0x7f), QString(4097, u'k'),
        QString(2049, u'ж'), // 4 098 bytes in UTF-8
    };
    for (const QString& key : refused) {
        try {
            api::check_access_key(key);
            ADD_FAILURE() << "accepted: " << key.size() << " characters";
        } catch (const api::AccessKeyRefused& e) {
            EXPECT_FALSE(e.message().isEmpty());
            EXPECT_FALSE(e.message().contains(key.isEmpty() ? "\x01" : key)) << "the key is not echoed";
        }
    }
}

TEST_F(SignIn, AnAcceptedKeyReplacesTheStoredPairAndServesTheNextRequest)
{
    svc.set_tokens("access-9", "key-from-account");
    const api::AuthInfo info = api::sign_in(*client, "key-from-account");
    EXPECT_EQ(info.access_token, "access-1");
    EXPECT_EQ(tokens->refresh_token(), "refresh-1");
    EXPECT_EQ(api::TokenStore(tmp / "auth.bin").refresh_token(), "refresh-1");
    EXPECT_EQ(stored_file().find("refresh-1"), std::string::npos) << "stored protected only";
    EXPECT_TRUE(client->last_refresh());
    const auto refresh = svc.requests("/auth/refresh");
    ASSERT_EQ(refresh.size(), 1u);
    EXPECT_EQ(refresh[0].json()["refresh_token"], "key-from-account");
    EXPECT_FALSE(refresh[0].has_header("Authorization"));

    client->messages("chat", Json::array({ { { "role", "user" }, { "content", "Вопрос" } } }));
    ASSERT_EQ(svc.count("/llm/messages"), 1u);
    EXPECT_EQ(svc.requests("/llm/messages")[0].bearer(), "access-1");
}

TEST_F(SignIn, ARefusedKeyOrAFailureLeavesTheEarlierSignIn)
{
    const std::string before = stored_file();
    svc.set_tokens("access-0", "refresh-0");
    EXPECT_EQ(api_error_code([&] { api::sign_in(*client, "wrong-key"); }), "unauthorized");
    svc.script("/auth/refresh", { Reply::error(401, "token_expired") });
    EXPECT_EQ(api_error_code([&] { api::sign_in(*client, "old-key"); }), "token_expired");
    svc.script("/auth/refresh", { Reply::json({ { "access_token", "a" } }) });
    EXPECT_EQ(api_error_code([&] { api::sign_in(*client, "refresh-0"); }), "upstream_error");
    svc.script("/auth/refresh", std::vector<Reply>(5, Reply::dropped_connection()));
    EXPECT_EQ(api_error_code([&] { api::sign_in(*client, "refresh-0"); }), "network");

    EXPECT_EQ(tokens->info(), (api::AuthInfo { QStringLiteral("access-0"), QStringLiteral("refresh-0") }));
    EXPECT_EQ(stored_file(), before);
    EXPECT_FALSE(client->last_refresh());
}

TEST_F(SignIn, AnAddressChangedWhileTheKeyIsTriedStoresNothing)
{
    svc.on("/auth/refresh", [&](const ReceivedRequest& r) {
        client->set_base_url("https://other.example/v1");
        return svc.builtin(r);
    });
    EXPECT_EQ(api_error_code([&] { api::sign_in(*client, "refresh-0"); }), "address_changed");
    // The change of address itself signed out; the new pair is not stored.
    EXPECT_FALSE(tokens->refresh_token());
    EXPECT_FALSE(std::filesystem::exists(tmp / "auth.bin"));
}

// Whether the pair is stored is decided once against the cancel: a cancel
// while the key is tried stores nothing and says so; one that lands while
// the pair is being stored waits for it and answers that the sign-in is done.
TEST_F(SignIn, ACancelSaysWhetherItCameInTime)
{
    const std::string before = stored_file();
    svc.set_tokens("access-9", "key-from-account");
    {
        api::SignInCancel cancel;
        bool in_time = false;
        svc.on("/auth/refresh", [&](const ReceivedRequest& r) {
            in_time = cancel.cancel();
            return svc.builtin(r);
        });
        EXPECT_THROW(api::sign_in(*client, "key-from-account", cancel), api::Cancelled);
        EXPECT_TRUE(in_time);
        EXPECT_EQ(tokens->refresh_token(), "refresh-0");
        EXPECT_EQ(stored_file(), before);
        EXPECT_FALSE(client->last_refresh());
    }

    // The cancel arrives from another thread while the new pair is written.
    api::SignInCancel cancel;
    std::future<bool> late;
    tokens = std::make_shared<api::TokenStore>(tmp / "auth.bin", [&](std::string_view plain) {
        late = std::async(std::launch::async, [&] { return cancel.cancel(); });
        // Let it reach the lock before the store finishes.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return std::string(plain);
    });
    client = make_client();
    svc.on("/auth/refresh", [&](const ReceivedRequest& r) { return svc.builtin(r); });
    svc.set_tokens("access-9", "second-key");
    const api::AuthInfo info = api::sign_in(*client, "second-key", cancel);
    ASSERT_TRUE(late.valid());
    EXPECT_FALSE(late.get());
    EXPECT_EQ(tokens->refresh_token(), info.refresh_token);
    EXPECT_TRUE(client->last_refresh());
    EXPECT_FALSE(cancel.token().stop_requested());
}

TEST_F(SignIn, ARefreshAnsweringAfterASignOutOrANewSignInStoresNothingOverIt)
{
    // Signed out while the refresh is on its way: its pair is not stored,
    // and the request that needed it finds no sign-in.
    tokens->update({ std::nullopt, QStringLiteral("refresh-0") });
    svc.on("/auth/refresh", [&](const ReceivedRequest& r) {
        client->sign_out();
        return svc.builtin(r);
    });
    EXPECT_EQ(api_error_code([&] { client->request("POST", "/ocr/page", Json::object()); }), "unauthorized");
    EXPECT_FALSE(tokens->refresh_token());
    EXPECT_FALSE(std::filesystem::exists(tmp / "auth.bin"));
    EXPECT_EQ(svc.count("/ocr/page"), 0u);

    // Signed in anew while a refresh of the old token is refused: the
    // refusal does not sign the new sign-in out.
    tokens->update({ std::nullopt, QStringLiteral("refresh-old") });
    svc.on("/auth/refresh", [&](const ReceivedRequest&) {
        tokens->update({ QStringLiteral("access-new"), QStringLiteral("refresh-new") });
        return Reply::error(401, "unauthorized");
    });
    EXPECT_EQ(api_error_code([&] { client->request("POST", "/ocr/page", Json::object()); }), "unauthorized");
    EXPECT_EQ(tokens->refresh_token(), "refresh-new");
    EXPECT_TRUE(std::filesystem::exists(tmp / "auth.bin"));
}
