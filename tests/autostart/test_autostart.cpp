// Autostart over a fake accessor and over this system's real sign-in entry in a temporary XDG_CONFIG_HOME,
// whose Exec line a desktop-entry reader splits back into the arguments.
#include "autostart/autostart.h"
#include "platform/atomic_file.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>

using namespace verdolina;
namespace vt = verdolina::testing;
namespace fs = std::filesystem;

namespace {

// Keeps the values in memory. With ok set to false it plays a system that refuses access.
class FakeRunKey final : public platform::RunKey {
public:
    // A refusal reads as "no value" even while the map still holds one.
    bool has_value(const std::string& name) override { return ok && values.count(name); }
    bool set_value(const std::string& name, const std::string& command) override
    {
        if (!ok)
            return false;
        values[name] = command;
        return true;
    }
    bool delete_value(const std::string& name) override
    {
        // Erasing a name that is not there does nothing, so the result depends on ok alone.
        values.erase(name);
        return ok;
    }
    std::map<std::string, std::string> values;
    bool ok = true;
};

// Beyond writing and removing: an empty command means the built one, the
// value's data is never examined, a refused removal is reported.
TEST(Autostart, EmptyCommandDataUnexaminedRefusals)
{
    FakeRunKey reg;
    ASSERT_TRUE(autostart::set_enabled(true, &reg, QStringLiteral("x --tray")));
    // The second call replaces the first command, so the value compared below can only come from
    // the empty one.
    ASSERT_TRUE(autostart::set_enabled(true, &reg, QString()));
    const auto cmd = autostart::command_line();
    ASSERT_TRUE(cmd);
    EXPECT_EQ(reg.values.at("Verdolina"), cmd->toStdString());

    // Autostart counts as enabled as soon as the value exists, even if its command names another
    // program path.
    reg.values["Verdolina"] = "/gone/verdolina --tray";
    EXPECT_TRUE(autostart::is_enabled(&reg));

    reg.ok = false;
    EXPECT_FALSE(autostart::is_enabled(&reg));
    EXPECT_FALSE(autostart::set_enabled(false, &reg));
}

#ifndef _WIN32
// The sign-in entry of a Linux desktop (on Windows the Run key is the real
// accessor, which the platform tests drive).

// An Exec value read back as a desktop-entry launcher reads it: string
// escapes first, then the quoting of arguments, then "%%".
std::vector<std::string> exec_arguments(const std::string& value)
{
    // First pass, over the whole value: \s, \n, \t and \r become their characters, and any other
    // escaped character stands for itself. Four backslashes in the file become two here and one
    // after the second pass. A lone backslash at the end is kept.
    std::string s;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char c = value[++i];
            s += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        } else {
            s += value[i];
        }
    }
    std::vector<std::string> args;
    std::string cur;
    // `any` remembers that a quote was seen, so that "" still yields an empty argument.
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // Inside quotes a backslash makes the next character literal, so an escaped quote does not
        // end the argument.
        if (quoted && c == '\\' && i + 1 < s.size()) {
            cur += s[++i];
        } else if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == '%' && i + 1 < s.size() && s[i + 1] == '%') {
            cur += '%';
            ++i;
        } else if (c == ' ' && !quoted) {
            // Several blanks in a row give no empty arguments.
            if (any || !cur.empty())
                args.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
        }
    }
    // The last argument has no blank after it to push it out.
    if (any || !cur.empty())
        args.push_back(cur);
    return args;
}

std::string exec_line(const fs::path& entry)
{
    const std::string text = platform::read_whole_file(entry);
    // The newline in the search ties the key to the start of a line. `at` is the position of that
    // newline, and the value starts 6 characters on, the length of "\nExec=".
    const auto at = text.find("\nExec=");
    if (at == std::string::npos)
        return {};
    const auto end = text.find('\n', at + 1);
    // Without a closing newline `end` is npos, the length comes out huge and substr stops at the
    // end of the text.
    return text.substr(at + 6, end - at - 6);
}

struct SignInEntry : ::testing::Test {
    vt::TempDir dir;
    // Members are initialised before the constructor's body runs, so this copies the old value
    // before it is replaced. An unset variable is put back as an empty one, which the XDG rules
    // treat alike.
    std::string saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    fs::path entry = dir / "config" / "autostart" / "verdolina.desktop";
    SignInEntry() { setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1); }
    ~SignInEntry() override { setenv("XDG_CONFIG_HOME", saved.c_str(), 1); }
};

TEST_F(SignInEntry, TheEntryStartsTheProgramInTheTray)
{
    EXPECT_FALSE(autostart::is_enabled());
    ASSERT_TRUE(autostart::set_enabled(true)) << "the folder is created";
    EXPECT_TRUE(autostart::is_enabled());
    const std::string text = platform::read_whole_file(entry);
    // rfind with position 0 can match only at the start, so this is a "begins with" test.
    EXPECT_EQ(text.rfind("[Desktop Entry]\nType=Application\nName=Verdolina\nExec=", 0), 0u) << text;
    const auto args = exec_arguments(exec_line(entry));
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0], platform::executable_path());
    EXPECT_EQ(args[1], "--tray");
    EXPECT_TRUE(autostart::set_enabled(false));
    EXPECT_FALSE(fs::exists(entry));
    // Switching off what is already off succeeds.
    EXPECT_TRUE(autostart::set_enabled(false));
}

TEST_F(SignInEntry, AnAwkwardPathStaysOneArgument)
{
    // Blanks, quotes, dollar and backquote, percent, backslash and tab, non-ASCII letters and a
    // leading blank: what the two layers of quoting could split or change.
    for (const std::string path :
        { "/opt/Вердолина 2/verdolina", "/a\"b/$HOME/`x`/100%/back\\slash/tab\there", " /leading blank" }) {
        const std::string cmd = platform::quote_command_argument(path) + " --tray";
        // A null accessor selects the system's real entry, as the default argument does.
        ASSERT_TRUE(autostart::set_enabled(true, nullptr, QString::fromStdString(cmd)));
        EXPECT_EQ(exec_arguments(exec_line(entry)), (std::vector<std::string> { path, "--tray" })) << path;
    }
}

TEST_F(SignInEntry, NoConfigFolderMeansNoEntry)
{
    // A regular file takes the folder's place, so no "autostart" folder can be made beneath it.
    // The failure has to come back as false, not as an exception.
    platform::replace_file(dir / "config", "a file where the folder should be");
    EXPECT_FALSE(autostart::set_enabled(true));
    EXPECT_FALSE(autostart::is_enabled());
}
#endif

} // namespace
