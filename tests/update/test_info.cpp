// The version answer read in its order, versions compared, signatures
// checked over exactly the signed message, and the automatic-check switch.
#include "config/version.h"
#include "support/env.h"
#include "support/log_capture.h"
#include "support/update_signer.h"
#include "update/update.h"
#include "util/text.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::update;
namespace vt = verdolina::testing;

namespace {

// The tests call the version, signature and answer functions with good and broken input and
// compare the refusal's text. This helper turns an UpdateError into its message and gives "(none)"
// when nothing was thrown, while an exception of another type escapes and fails the test. Answer
// builds a correctly signed answer, which a test then breaks in one or more fields; where several
// are broken, the message received shows which check comes first. The order expected is version,
// presence of the package fields, address, digest, signature.
QString error_of(const std::function<void()>& f)
{
    try {
        f();
    } catch (const UpdateError& e) {
        return e.message();
    }
    return QStringLiteral("(none)");
}

TEST(UpdateVersion, GrammarAndOrder)
{
    // Parts left out are zero, so "2" is 2.0.0.0. Blanks around the whole and leading zeros are
    // accepted, and a part may reach 4294967295, the largest unsigned 32-bit value.
    EXPECT_EQ(parse_version(QStringLiteral("2")), (Version { 2, 0, 0, 0 }));
    EXPECT_EQ(parse_version(QStringLiteral(" 1.10.3 ")), (Version { 1, 10, 3, 0 }));
    EXPECT_EQ(parse_version(QStringLiteral("01.4294967295")), (Version { 1, 4294967295u, 0, 0 }));
    // 4294967296 is one past the largest part. The two escapes are an Arabic-Indic and a
    // full-width one: digits to Unicode, but not to this grammar. A blank inside, as in "1 .2", is
    // refused although outer blanks are not.
    for (const char* bad : { "1.2.3.4.5", "v1.2", "1.a", "1..2", ".1", "1.", "", " ", "4294967296", "1,2", "1 .2",
             "\u0661.2", "\uff11.2", "-1" })
        EXPECT_EQ(error_of([&] { parse_version(QString::fromUtf8(bad)); }), BAD_VERSION) << bad;

    // Parts compare as numbers: 10 is above 9, although as text "1.10" sorts before "1.9".
    EXPECT_TRUE(is_newer(QStringLiteral("1.10"), QStringLiteral("1.9")));
    EXPECT_FALSE(is_newer(QStringLiteral("1.2"), QStringLiteral("1.2.0.0")));
    EXPECT_FALSE(is_newer(QStringLiteral("1.2.0.0"), QStringLiteral("1.2")));
    EXPECT_TRUE(is_newer(QStringLiteral("1.2.0.1"), QStringLiteral("1.2")));
    // With one argument the comparison is with the program's own version, and an equal version is
    // not newer.
    EXPECT_FALSE(is_newer(QString::fromLatin1(kVersion)));
    EXPECT_TRUE(is_newer(QStringLiteral("99")));
    // The second version is parsed as strictly as the first.
    EXPECT_EQ(error_of([] { is_newer(QStringLiteral("1"), QStringLiteral("x")); }), BAD_VERSION);
}

TEST(UpdateSignature, OnlyTheSignedMessageUnderTheKeyPasses)
{
    const vt::TestSigner signer, other;
    const QString sha = QString(64, u'a');
    EXPECT_EQ(signed_message(QStringLiteral("0.7"), sha), "verdolina-update-sig\n0.7\n" + std::string(64, 'a'));
    // The 86 is the fixed part: 20 characters of label, two line breaks and 64 digits of digest.
    // The 3 is the length of "0.7".
    EXPECT_EQ(signed_message(QStringLiteral("0.7"), sha).size(), 86u + 3);

    const QString good = signer.sign(QStringLiteral("0.7"), sha);
    // A failure throws, so merely getting past this call is the check. The cases below each depart
    // from it in one respect.
    verify_signature(QStringLiteral("0.7"), sha, good, signer.public_b64());

    // Signed with the right key over the right version and digest, and differing only in the
    // label's last letter, so the label too must be covered by the check.
    const std::string other_label = "verdolina-update-sik\n0.7\n" + std::string(64, 'a');
    const struct {
        const char* what;
        QString version, sha, sig, key;
    } bad[] = {
        { "another label", "0.7", sha, signer.sign_bytes(other_label), signer.public_b64() },
        { "another version", "0.8", sha, good, signer.public_b64() },
        { "another digest", "0.7", QString(64, u'b'), good, signer.public_b64() },
        { "another key", "0.7", sha, good, other.public_b64() },
        { "a line break", "0.7", sha, good.left(40) + u'\n' + good.mid(40), signer.public_b64() },
        { "no padding", "0.7", sha, good.left(good.size() - 2), signer.public_b64() },
        { "not base64", "0.7", sha, QStringLiteral("***"), signer.public_b64() },
        { "short", "0.7", sha, QStringLiteral("AAAA"), signer.public_b64() },
        { "short key", "0.7", sha, good, QStringLiteral("AAAA") },
        { "no key in the build", "0.7", sha, good, QString() },
    };
    // Malformed base64, a wrong length and an absent key all give the same message as a false
    // signature. The signature is read strictly: a line break or lost padding is enough to refuse
    // it.
    for (const auto& c : bad)
        EXPECT_EQ(error_of([&] { verify_signature(c.version, c.sha, c.sig, c.key); }), BAD_SIGNATURE) << c.what;

    // The key is read leniently: stray characters are skipped.
    verify_signature(
        QStringLiteral("0.7"), sha, good, signer.public_b64().left(10) + u'\n' + signer.public_b64().mid(10));
    // The same call is in the table above as "another version"; here the error's attached cause is
    // examined.
    try {
        verify_signature(QStringLiteral("0.8"), sha, good, signer.public_b64());
    } catch (const UpdateError& e) {
        EXPECT_TRUE(e.cause()) << "the underlying failure is attached";
    }
}

// One signer both signs in make and supplies the key in parse, so an unaltered answer passes.
struct Answer {
    vt::TestSigner signer;
    QString sha = QString(64, u'c');

    // The signature is made over the stripped version and the sha member before extra is laid over
    // the result. An overridden version or digest therefore no longer fits its signature: version
    // 9.1 put over 9.0 is refused.
    util::Json make(const QString& version, util::Json extra = util::Json::object()) const
    {
        util::Json d = { { "version", version.toStdString() }, { "url", "https://mirror.example/Setup.exe" },
            { "sha256", sha.toStdString() }, { "signature", signer.sign(util::strip(version), sha).toStdString() } };
        for (auto& [k, v] : extra.items())
            d[k] = v;
        return d;
    }
    std::optional<UpdateInfo> parse(const util::Json& d) const { return parse_info(d, signer.public_b64()); }
};

TEST(UpdateParseInfo, NoUpdateWithoutAVersionOrWhenNotNewer)
{
    const Answer a;
    vt::LogCapture log("update", spdlog::level::info);
    // Null, an empty text and the number 0 all count as no version. They give no update instead of
    // BAD_VERSION, which parse_version raises for an empty text.
    for (const util::Json& d : { util::Json(), util::Json::object(), util::Json { { "url", "x" } },
             util::Json { { "version", nullptr } }, util::Json { { "version", "" } }, util::Json { { "version", 0 } } })
        EXPECT_FALSE(a.parse(d)) << util::dumps(d);
    // Not newer: nothing else is looked at, however broken.
    EXPECT_FALSE(a.parse({ { "version", std::string(kVersion) + ".0" }, { "url", "http://x" }, { "sha256", "zz" },
        { "signature", "!" } }));
    EXPECT_FALSE(a.parse({ { "version", "0.1" } }));
    EXPECT_TRUE(log.messages().empty());
    // A version that is present but malformed is an error, not an absence of updates.
    EXPECT_EQ(error_of([&] { a.parse({ { "version", "v9" } }); }), BAD_VERSION);
}

TEST(UpdateParseInfo, AMissingPackageIsLoggedOnce)
{
    const Answer a;
    for (const char* key : { "url", "sha256", "signature" }) {
        // A capture for each key keeps the counts apart: one message for the erased field and one
        // for the empty one.
        vt::LogCapture log("update", spdlog::level::info);
        util::Json d = a.make(QStringLiteral("9.0"));
        d.erase(key);
        EXPECT_FALSE(a.parse(d)) << key;
        d[key] = "";
        EXPECT_FALSE(a.parse(d)) << key;
        EXPECT_EQ(log.messages(), std::vector<std::string>(2, "update 9.0 announced without package")) << key;
    }
}

TEST(UpdateParseInfo, RefusalsInTheirOrder)
{
    const Answer a;
    // The scheme must match to the letter, so capitals or a leading blank are refused.
    for (const char* url : { "http://mirror.example/Setup.exe", "HTTPS://mirror.example/Setup.exe",
             " https://mirror.example/Setup.exe", "ftp://x" })
        EXPECT_EQ(error_of([&] { a.parse(a.make(QStringLiteral("9.0"), { { "url", url } })); }), NOT_HTTPS) << url;
    // The address is checked before the digest, the digest before the signature.
    EXPECT_EQ(error_of([&] {
        a.parse(a.make(QStringLiteral("9.0"), { { "url", "http://x" }, { "sha256", "z" } }));
    }),
        NOT_HTTPS);
    // Wrong lengths, a letter outside hexadecimal, and a trailing line break or blank: unlike the
    // version, the digest is not stripped. The signature is broken as well, so BAD_DIGEST proves
    // which check runs first.
    for (const std::string& sha : { std::string(63, 'a'), std::string(65, 'a'), std::string(63, 'a') + "g",
             std::string(64, 'a') + "\n", std::string(64, 'a') + " " })
        EXPECT_EQ(error_of([&] {
            a.parse(a.make(QStringLiteral("9.0"), { { "sha256", sha }, { "signature", "!" } }));
        }),
            BAD_DIGEST)
            << sha;
    EXPECT_EQ(error_of([&] { a.parse(a.make(QStringLiteral("9.0"), { { "signature", "AAAA" } })); }), BAD_SIGNATURE);
    EXPECT_EQ(error_of([&] {
        a.parse(a.make(QStringLiteral("9.0"), { { "version", "9.1" } }));
    }),
        BAD_SIGNATURE)
        << "the signature covers the version";
}

TEST(UpdateParseInfo, AcceptedAnswerIsNormalised)
{
    Answer a;
    // The digest arrives in capitals while the signature below covers its lower-case form, so
    // parsing must lower it before building the signed message. The version is likewise signed
    // without the blanks it is sent with.
    a.sha = QString(64, u'D');
    const auto info
        = parse_info({ { "version", " 9.0.1 " }, { "url", "https://m.example/a b" }, { "sha256", a.sha.toStdString() },
                         { "signature", a.signer.sign(QStringLiteral("9.0.1"), a.sha.toLower()).toStdString() },
                         { "notes", "<b>Новое</b>" }, { "other", 1 } },
            a.signer.public_b64());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, "9.0.1");
    // The address is handed on as received, its blank not encoded; the notes likewise keep their
    // markup.
    EXPECT_EQ(info->url, "https://m.example/a b");
    EXPECT_EQ(info->sha256, QString(64, u'd'));
    EXPECT_EQ(info->notes, "<b>Новое</b>");

    // A number is its decimal text; missing or null notes are empty.
    a.sha = QString(64, u'e');
    util::Json d = a.make(QStringLiteral("99"), { { "notes", nullptr } });
    // The signature was made over the text "99" and still holds, because the number is turned into
    // that same text before the check.
    d["version"] = 99;
    const auto numbered = a.parse(d);
    ASSERT_TRUE(numbered);
    EXPECT_EQ(numbered->version, "99");
    EXPECT_EQ(numbered->notes, "");
}

TEST(UpdateAutoCheck, TheVariableDecidesWhenSet)
{
    const char* saved = std::getenv("VERDOLINA_UPDATE_CHECK");
    // Copied before the variable is changed, since a later change to the environment may
    // invalidate the pointer from getenv.
    const std::string keep = saved ? saved : "";
    const struct {
        const char* value;
        bool on;
    } cases[] = { { "1", true }, { "0", false }, { "", false }, { " 1", false }, { "1 ", false }, { "true", false } };
    // Only exactly "1" switches the check on. A variable set to nothing means off, which differs
    // from one not set at all.
    for (const auto& c : cases) {
        vt::set_env("VERDOLINA_UPDATE_CHECK", c.value);
        EXPECT_EQ(auto_check_enabled(), c.on) << '"' << c.value << '"';
    }
    vt::unset_env("VERDOLINA_UPDATE_CHECK");
    EXPECT_EQ(auto_check_enabled(), is_release_build());
    // The earlier value is put back for later tests; a variable that was not set stays unset.
    if (saved)
        vt::set_env("VERDOLINA_UPDATE_CHECK", keep);
}

} // namespace
