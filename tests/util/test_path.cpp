// Paths handed to C libraries and Qt keep every letter of a Cyrillic account
// or folder name, and the two directions agree.
#include "support/temp_dir.h"
#include "util/path.h"

#include <QFile>
#include <fstream>
#include <gtest/gtest.h>

using namespace verdolina;
namespace fs = std::filesystem;

TEST(Path, CyrillicNamesWithSpacesSurviveEveryDirection)
{
    const QString text = QStringLiteral("Данные Ивана Петрова/Дело № 5 (копия).txt");
    const fs::path p = util::path_from_qstring(text);
    EXPECT_EQ(p, fs::path(u8"Данные Ивана Петрова") / fs::path(u8"Дело № 5 (копия).txt"));
    EXPECT_EQ(util::path_to_qstring(p), text);
    EXPECT_EQ(util::path_to_utf8(p), text.toStdString());
    EXPECT_EQ(util::path_from_utf8(text.toStdString()), p);
    EXPECT_EQ(util::path_to_qstring(p.filename()), QStringLiteral("Дело № 5 (копия).txt"));
    EXPECT_TRUE(util::path_to_qstring({}).isEmpty());
}

TEST(Path, QtAndTheStandardLibraryOpenTheSameFile)
{
    verdolina::testing::TempDir tmp;
    const fs::path dir = tmp / fs::path(u8"Папка Иванова");
    fs::create_directories(dir);
    const fs::path file = dir / fs::path(u8"заявление 1.txt");
    std::ofstream(file) << "x";
    QFile f(util::path_to_qstring(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "x");
    EXPECT_TRUE(fs::exists(util::path_from_qstring(f.fileName())));
}

#ifndef _WIN32
TEST(Path, ANameThatIsNotUtf8StaysTheSameBytes)
{
    // Archives from old systems leave such names; the C library must get the
    // bytes that name the file, not a repaired text.
    const std::string bytes = "\xcf\xf0\xe8\xea\xe0\xe7.txt"; // "Приказ" in CP1251
    EXPECT_EQ(util::path_to_utf8(fs::path(bytes)), bytes);
    EXPECT_EQ(util::path_from_utf8(bytes).native(), bytes);
}
#endif
