// The current user's Run key as Windows keeps it: a value is written with
// a Cyrillic, blank-holding command, found, rewritten and removed, and
// removing it again still succeeds. Run under Wine by scripts/test-windows,
// whose private prefix holds the registry it changes.
#include "platform/run_key.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace verdolina::platform {
namespace {

std::wstring read_value(const wchar_t* name)
{
    wchar_t buf[512] = {};
    DWORD bytes = sizeof(buf);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", name, RRF_RT_REG_SZ,
            nullptr, buf, &bytes)
        != ERROR_SUCCESS)
        return L"(none)";
    return buf;
}

TEST(RunKey, ValueWrittenFoundAndRemoved)
{
    auto key = user_run_key();
    const std::string name = "VerdolinaTest";
    ASSERT_TRUE(key->delete_value(name)) << "an absent value counts as removed";
    EXPECT_FALSE(key->has_value(name));
    const std::string command = "\"C:\\Program Files\\Вердолина\\verdolina.exe\" --tray";
    ASSERT_TRUE(key->set_value(name, command));
    EXPECT_TRUE(key->has_value(name));
    EXPECT_EQ(read_value(L"VerdolinaTest"),
        L"\"C:\\Program Files\\\u0412\u0435\u0440\u0434\u043e\u043b\u0438\u043d\u0430\\verdolina.exe\" --tray");
    ASSERT_TRUE(key->set_value(name, "x --tray"));
    EXPECT_EQ(read_value(L"VerdolinaTest"), L"x --tray");
    EXPECT_TRUE(key->delete_value(name));
    EXPECT_FALSE(key->has_value(name));
    EXPECT_TRUE(key->delete_value(name));
    EXPECT_FALSE(executable_path().empty());
}

} // namespace
} // namespace verdolina::platform
