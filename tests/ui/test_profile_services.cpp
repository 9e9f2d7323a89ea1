// What the profile page and the store stand on: the deadline settings read
// over their defaults and repaired, autostart through a Run key, and the
// document kinds proposed from a type and a file name.
#include "autostart/autostart.h"
#include "deadlines/doc_kinds.h"
#include "support/temp_dir.h"
#include "ui/deadlines_ui.h"
#include "ui_test_util.h"

#include <gtest/gtest.h>
#include <limits>
#include <map>

using namespace verdolina;
namespace vt = verdolina::testing;
using util::Json;

namespace {

struct DeadlineSettings : ::testing::Test {
    DeadlineSettings()
        : db(storage::open_database(dir / "data.db", QByteArray(32, 'k')))
    {
    }
    // Each call replaces the whole record, so no case sees the values of the one before it.
    Json read_with(const Json& stored)
    {
        db->set_setting(QStringLiteral("deadlines"), stored);
        return ui::deadlines_ui::settings(*db);
    }
    vt::TempDir dir;
    std::unique_ptr<storage::Database> db;
};

TEST_F(DeadlineSettings, StoredValuesAreRepairedKeyByKeyOverTheDefaults)
{
    EXPECT_EQ(ui::deadlines_ui::settings(*db), ui::deadlines_ui::DEFAULT_SETTINGS());
    // Comparing the dumped text fixes the order of the keys as well as their values.
    EXPECT_EQ(ui::deadlines_ui::DEFAULT_SETTINGS().dump(),
        R"({"remind_enabled":true,"remind_days":[7,3,1,0],"claim_days":30,"close_to_tray":false,"autostart":false})");
    // In the first case 70 and -1 are out of range and dropped, the second 5 is a duplicate, 2.9
    // is cut to 2 and "14" is read as a number, which leaves 14, 5, 2. A single unreadable item
    // such as "x" brings back the default list instead. An empty array is a valid choice and stays
    // empty.
    const std::pair<Json, Json> days[] = {
        { Json::array({ 5, 70, 5, -1, 2.9, "14" }), Json::array({ 14, 5, 2 }) },
        { Json::array({ 7, "x" }), Json::array({ 7, 3, 1, 0 }) },
        { nullptr, Json::array({ 7, 3, 1, 0 }) },
        { 5, Json::array({ 7, 3, 1, 0 }) },
        { Json::array(), Json::array() },
    };
    for (const auto& [stored, want] : days)
        EXPECT_EQ(read_with({ { "remind_days", stored } })["remind_days"], want) << stored.dump();
    // Values below 1 are raised to 1 and numeric text is read, while unreadable text and null fall
    // back to 30. No upper limit applies here: 1000 comes back unchanged, and the 365 limit
    // belongs to the page.
    const std::pair<Json, Json> claims[]
        = { { 0, 1 }, { -5, 1 }, { "45", 45 }, { "abc", 30 }, { nullptr, 30 }, { 1000, 1000 } };
    for (const auto& [stored, want] : claims)
        EXPECT_EQ(read_with({ { "claim_days", stored } })["claim_days"], want) << stored.dump();
    // A record that is not an object is ignored as a whole.
    EXPECT_EQ(read_with(Json::array({ 1, 2 })), ui::deadlines_ui::DEFAULT_SETTINGS());
    EXPECT_EQ(read_with(7), ui::deadlines_ui::DEFAULT_SETTINGS());
}

TEST_F(DeadlineSettings, SavingLaysTheValuesOverTheRepairedRecordAndKeepsOtherKeys)
{
    // The stored list is out of range in part and claim_days is missing. Saving just the tray flag
    // writes back the repaired list, here only 3, and fills in the default 30.
    db->set_setting(QStringLiteral("deadlines"), { { "remind_days", { 70, 3 } }, { "extra", "x" } });
    ui::deadlines_ui::save_settings(*db, { { "close_to_tray", true } });
    const Json s = db->get_setting(QStringLiteral("deadlines"));
    EXPECT_EQ(s["remind_days"], Json::array({ 3 }));
    EXPECT_EQ(s["close_to_tray"], true);
    EXPECT_EQ(s["extra"], "x");
    EXPECT_EQ(s["claim_days"], 30);
}

// A Run key in memory.
struct FakeRunKey : platform::RunKey {
    bool has_value(const std::string& name) override { return values.contains(name); }
    bool set_value(const std::string& name, const std::string& command) override
    {
        // A refused call returns before it touches the map, so the earlier values stay.
        if (refuse)
            return false;
        values[name] = command;
        return true;
    }
    bool delete_value(const std::string& name) override
    {
        if (refuse)
            return false;
        // Erasing a name that is not there does nothing and still reports success, which the first
        // check of the Autostart test relies on.
        values.erase(name);
        return true;
    }
    std::map<std::string, std::string> values;
    bool refuse = false;
};

TEST(Autostart, WritesTheQuotedCommandWithTrayAndRemovesIt)
{
    FakeRunKey reg;
    EXPECT_TRUE(autostart::set_enabled(false, &reg)) << "an absent value counts as removed";
    // An ASSERT, since at() below throws when the value was not written.
    ASSERT_TRUE(autostart::set_enabled(true, &reg));
    const QString cmd = QString::fromStdString(reg.values.at("Verdolina"));
    // The program path is quoted so that spaces in it do not split the command, and --tray stands
    // outside the quotes.
    EXPECT_TRUE(cmd.startsWith('"'));
    EXPECT_TRUE(cmd.endsWith(QStringLiteral("\" --tray")));
    EXPECT_TRUE(autostart::is_enabled(&reg));
    // Enabling again overwrites the value under the same name. A command passed in gets neither
    // quotes nor --tray.
    EXPECT_TRUE(autostart::set_enabled(true, &reg, QStringLiteral("C:\\Program Files\\V\\v.exe")));
    EXPECT_EQ(reg.values.at("Verdolina"), "C:\\Program Files\\V\\v.exe") << "a given command is written unchanged";
    EXPECT_TRUE(autostart::set_enabled(false, &reg));
    EXPECT_FALSE(autostart::is_enabled(&reg));
    reg.refuse = true;
    EXPECT_FALSE(autostart::set_enabled(true, &reg));
#ifndef _WIN32
    // This system's own entry, in the test run's private config folder.
    EXPECT_TRUE(autostart::set_enabled(true));
    // Without a key argument the calls work on the system's own entry, so it has to be removed
    // again at the end.
    EXPECT_TRUE(autostart::is_enabled());
    EXPECT_TRUE(autostart::set_enabled(false));
    EXPECT_FALSE(autostart::is_enabled());
#endif
}

TEST(DocKinds, TheFirstKindOfTheTableWins)
{
    using deadlines::kind_from_doc_type;
    EXPECT_EQ(kind_from_doc_type(QStringLiteral("Копия решения суда")), "decision_copy");
    EXPECT_EQ(kind_from_doc_type(QStringLiteral("ПРИГОВОР")), "verdict");
    // With no type given the file name alone decides, and the underscore does not keep the words
    // from being found.
    EXPECT_EQ(kind_from_doc_type(std::nullopt, QStringLiteral("Апелляционное_определение.docx")), "appeal_ruling");
    EXPECT_EQ(kind_from_doc_type(QStringLiteral("Определение апелляционного суда")), "appeal_ruling");
    // Type and file name are both searched, and the order of the table decides, not which text
    // held the match. The appeal ruling from the file name therefore wins over the plain decision
    // given as the type.
    EXPECT_EQ(kind_from_doc_type(QStringLiteral("Решение"), QStringLiteral("Апелляционное определение.pdf")),
        "appeal_ruling");
    EXPECT_EQ(kind_from_doc_type(QStringLiteral("Претензия")), "claim");
    // An unknown type gives no kind at all instead of a general one.
    EXPECT_EQ(kind_from_doc_type(QStringLiteral("Ёлка")), std::nullopt);
    EXPECT_EQ(kind_from_doc_type(std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(kind_from_doc_type(QStringLiteral("Постановлёние")), "resolution") << "ё read as е";
}

} // namespace
