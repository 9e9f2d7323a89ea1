// The data folder of a Windows account whose name is Cyrillic: the
// environment is read as UTF-16, never through the ANSI code page.
#include "config/paths.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace verdolina::config;
namespace fs = std::filesystem;

namespace {
// Sets or clears (an empty value) an environment variable for one test.
struct EnvVar {
    std::wstring name;
    std::optional<std::wstring> old;
    EnvVar(const wchar_t* n, const wchar_t* value)
        : name(n)
    {
        if (const wchar_t* o = _wgetenv(n))
            old = o;
        _wputenv_s(n, value);
    }
    ~EnvVar() { _wputenv_s(name.c_str(), old ? old->c_str() : L""); }
};
} // namespace

TEST(WindowsPaths, DataFolderOfACyrillicAccount)
{
    EnvVar data(L"VERDOLINA_DATA_DIR", L"");
    {
        EnvVar local(L"LOCALAPPDATA", L"C:\\Users\\Иван Петров\\AppData\\Local");
        EXPECT_EQ(default_data_dir().native(), L"C:\\Users\\Иван Петров\\AppData\\Local\\Verdolina");
    }
    {
        EnvVar local(L"LOCALAPPDATA", L"");
        EnvVar home(L"HOME", L"");
        EnvVar profile(L"USERPROFILE", L"C:\\Users\\Ёлкин");
        EXPECT_EQ(default_data_dir().native(), L"C:\\Users\\Ёлкин\\AppData\\Local\\Verdolina");
    }
    EnvVar own(L"VERDOLINA_DATA_DIR", L"D:\\Дела\\Вердолина");
    EXPECT_EQ(default_data_dir().native(), L"D:\\Дела\\Вердолина");
}
