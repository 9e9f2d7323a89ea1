// The wildcard matcher and the ignore-file rules built on it.
#include "fixtures.h"
#include "scanner/glob.h"
#include "scanner/scanner.h"

#include <gtest/gtest.h>

namespace verdolina::scanner {
namespace {

TEST(Glob, WildcardTable)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool expected;
    };
    // Three hundred equal letters against eight stars would keep a matcher that tries all the
    // splits busy practically forever. The string is declared before the table because the table
    // stores bare pointers into it.
    const std::string many_a(300, 'a');
    // A "]" directly after "[" or "[!" is a member, not the end, so "[]]" matches "]" while "[!]"
    // has no end and is taken literally. A "-" at either edge stands for itself. "[ab-dx]" means
    // a, b to d, and x, so "e" fails.
    const Case cases[] = {
        { "*.docx", "a/b/c.docx", true }, // "*" crosses "/"
        { "*", "", true },
        { "", "", true },
        { "", "a", false },
        { "?", "я", true },
        { "?", "", false },
        { "??", "я", false },
        { "a*b*c", "aXbYc", true },
        { "a*b*c", "aXbY", false },
        { "*.pdf", "a.pdf.tmp", false },
        { "[а-я]*", "дело", true },
        { "[а-я]", "z", false },
        { "[!а-я]", "z", true },
        { "[!а-я]", "д", false },
        { "[abc", "[abc", true }, // no closing bracket: literal
        { "[abc", "a", false },
        { "[!]", "[!]", true },
        { "[]]", "]", true },
        { "[!]]", "a", true },
        { "[!]]", "]", false },
        { "[a-]", "-", true },
        { "[a-]", "a", true },
        { "[-a]", "-", true },
        { "[!-]", "-", false },
        { "[ab-dx]", "c", true },
        { "[ab-dx]", "x", true },
        { "[ab-dx]", "e", false },
        { "[z-a]", "z", false }, // a reversed range matches nothing
        { "[!z-a]", "q", true },
        { "[^a]", "^", true }, // "^" is an ordinary member
        { "a\\*", "a\\xyz", true }, // no escape character
        { "*a*a*a*a*a*a*a*b", many_a.c_str(), false },
        { "*a*a*a*a*a*a*a*a", many_a.c_str(), true },
    };
    // Both sides are decoded first, so "?" stands for one letter and not for one of the two bytes
    // of "я".
    for (const auto& c : cases)
        EXPECT_EQ(GlobPattern(QString::fromUtf8(c.pattern)).matches(QString::fromUtf8(c.text)), c.expected)
            << c.pattern << " ~ " << c.text;
}

TEST(Glob, IgnoreRulesTable)
{
    struct Case {
        QStringList patterns;
        const char* rel;
        bool expected;
    };
    // A pattern is tried on the whole path, on its last part and on leading folders, ignoring
    // case. So "Черновики" matches "Дело/Черновики" but not the file inside that folder; the walk
    // drops the folder before it gets to the file. A leading "/" matches nothing here, since
    // relative paths have none.
    const Case cases[] = {
        { { "*.docx" }, "Иск.DOCX", true },
        { { "*.docx" }, "a/b/Иск.docx", true },
        { { "Черновики" }, "Черновики", true },
        { { "Черновики" }, "Черновики/a.pdf", true },
        { { "Черновики" }, "Дело/Черновики", true }, // by the last component
        { { "Черновики" }, "Дело/Черновики/a.pdf", false },
        { { "ЧЕРНОВИКИ/" }, "черновики", true },
        { { "Переписка/2019" }, "Переписка/2019/x.pdf", true },
        { { "Переписка/2019" }, "Переписка/2019-старое/x.pdf", false },
        { { "Переписка/*/*.jpg" }, "переписка/2024/a.JPG", true },
        { { "Переписка/*/*.jpg" }, "Переписка/2024/06/a.jpg", true },
        { { "Переписка/*/*.jpg" }, "Переписка/a.jpg", false },
        { { "/Черновики" }, "Черновики", false },
        { { "Документы\\Личное" }, "Документы/Личное/x.pdf", true },
        { { "!важное.pdf" }, "!важное.pdf", true }, // no negation
        { { "письма.zip/Фото" }, "Дело/письма.zip/фото/1.jpg", false },
        { { "письма.zip/Фото" }, "письма.zip/фото/1.jpg", true },
        { { "*.tmp", "*.jpg" }, "a/b.JPG", true },
        { {}, "a.pdf", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IgnoreRules(c.patterns).matches(QString::fromUtf8(c.rel)), c.expected)
            << c.patterns.join(',').toStdString() << " ~ " << c.rel;
        // The scanner's own entry point has to agree with the rules class on the whole table.
        EXPECT_EQ(FolderScanner::matches(QString::fromUtf8(c.rel), c.patterns), c.expected);
    }
}

TEST(Glob, ServiceNames)
{
    for (const char* name :
        { "~$Иск.docx", "Thumbs.db", "DESKTOP.INI", ".DS_Store", ".ignore", "ярлык.LNK", "копия.TMP" })
        EXPECT_TRUE(FolderScanner::system_ignored(QString::fromUtf8(name))) << name;
    // Near misses: "tmp" and "lnk" count as extensions and not as names, and of these two dot
    // names just ".ignore" is a service name.
    for (const char* name : { "Иск.docx", "tmp.pdf", "lnk.pdf", ".gitignore" })
        EXPECT_FALSE(FolderScanner::system_ignored(QString::fromUtf8(name))) << name;
}

} // namespace
} // namespace verdolina::scanner
