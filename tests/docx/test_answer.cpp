// Chat answers: the markup read into blocks, the title taken from the
// cleaned text, file names, and the written paragraphs with their runs.
#include "docx/answer.h"
#include "docx/procedural.h"
#include "para_reader.h"
#include "support/temp_dir.h"
#include "util/path.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::docx;
using verdolina::testing::read_paragraphs;
using verdolina::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// An answer passes through two stages here. parse_answer turns its lines into blocks, each with a
// kind, a text and for numbered items a marker, and the file tests then write such text and read
// back the paragraphs and their bold runs. Joining the kinds into one string lets a single
// comparison check their number and order; no blocks give an empty string. build_answer_docx picks
// a free name in a folder, while write_answer_docx replaces the file it is given.
QString kinds(const std::vector<Block>& blocks)
{
    QStringList out;
    for (const auto& b : blocks)
        out << b.kind;
    return out.join(u',');
}

} // namespace

TEST(AnswerMarkup, LinesToBlocks)
{
    // The rows sit on both sides of each limit: a heading in capitals may have 80 characters but
    // not 81, and one ending in a colon 60 with the colon but not 61. The leading "x" takes the
    // first line, so the line under test cannot become the title. Markers need a space after them,
    // which is why "1.д" and "—в" stay plain paragraphs.
    struct Case {
        QString text;
        QString kinds;
    } cases[] = {
        { QStringLiteral("ПРЕТЕНЗИЯ\nо возврате"), QStringLiteral("title,subtitle") },
        { QStringLiteral("ПРЕТЕНЗИЯ\nОБО всём"), QStringLiteral("title,subtitle") },
        { QStringLiteral("ПРЕТЕНЗИЯ\n\nо возврате"), QStringLiteral("title,para") },
        { QStringLiteral("Претензия\nо возврате"), QStringLiteral("para,para") },
        { QString(151, u'Я') + QStringLiteral("\nо возврате"), QStringLiteral("para,para") },
        { QStringLiteral("x\nАБВ\nАБ:\nАБ"), QStringLiteral("para,heading,heading,para") },
        { QStringLiteral("x\n") + QString(80, u'Я'), QStringLiteral("para,heading") },
        { QStringLiteral("x\n") + QString(81, u'Я'), QStringLiteral("para,para") },
        { QStringLiteral("x\n") + QString(59, u'я') + u':', QStringLiteral("para,heading") },
        { QStringLiteral("x\n") + QString(60, u'я') + u':', QStringLiteral("para,para") },
        { QStringLiteral("x\n1) а\n1.2. б\n1234. в\n12.03.2025 г\n1.д"),
            QStringLiteral("para,number,number,para,para,para") },
        { QStringLiteral("x\n– а\n— б\n—в\n* г\n- д"), QStringLiteral("para,bullet,bullet,para,bullet,bullet") },
        { QStringLiteral("x\n####### семь\n###### шесть"), QStringLiteral("para,para,heading") },
        { QStringLiteral("x\n**ПРОШУ:**\n  \n\n"), QStringLiteral("para,heading") },
        { QString(), QString() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(kinds(parse_answer(c.text)), c.kinds) << c.text.toStdString();

    const auto b = parse_answer(QStringLiteral("# **ИСК** О ДОЛГЕ\nx\n1) пункт\n1.2. **пункт**\n**ПРОШУ:**"));
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(b[0], (Block { QStringLiteral("title"), QStringLiteral("ИСК О ДОЛГЕ") }));
    // The marker "1)" is normalised to "1.", while "1.2." is kept. Stars are removed from titles
    // and headings but stay in numbered text, where the writer turns them into bold runs.
    EXPECT_EQ(b[2], (Block { QStringLiteral("number"), QStringLiteral("пункт"), QStringLiteral("1.") }));
    EXPECT_EQ(b[3], (Block { QStringLiteral("number"), QStringLiteral("**пункт**"), QStringLiteral("1.2.") }));
    EXPECT_EQ(b[4], (Block { QStringLiteral("heading"), QStringLiteral("ПРОШУ:") }));
}

TEST(AnswerMarkup, TitleComesFromTheCleanedText)
{
    // A notice line in capitals is not the title, and the real title line stays.
    const auto b = parse_answer(QStringLiteral("ПОДГОТОВЛЕНО ИИ.\nПРЕТЕНЗИЯ\nо возврате\nТекст."));
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0], (Block { QStringLiteral("title"), QStringLiteral("ПРЕТЕНЗИЯ") }));
    EXPECT_EQ(b[1].kind, QStringLiteral("subtitle"));
    EXPECT_EQ(b[2].text, QStringLiteral("Текст."));
    // A non-blank line whose candidate is empty is not mistaken for the title line.
    const auto c = parse_answer(QStringLiteral("****\nИСК\nТекст."));
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0], (Block { QStringLiteral("title"), QStringLiteral("ИСК") }));
    EXPECT_EQ(c[1].text, QStringLiteral("Текст."));
    // Only the first line with text can be the title; capitals further down do not count.
    EXPECT_FALSE(answer_title(QStringLiteral("Текст\nИСК")));
}

TEST(AnswerFile, NamesRunsAndLayout)
{
    TempDir dir;
    const QDateTime at(QDate(2025, 3, 7), QTime(9, 5));
    // The title line is lowered after its first letter, so "ООО" becomes "ооо", while the subtitle
    // keeps its capitals.
    EXPECT_EQ(answer_filename(QStringLiteral("ПРЕТЕНЗИЯ ООО\nо возврате ПРЕДОПЛАТЫ"), at),
        QStringLiteral("Претензия ооо о возврате ПРЕДОПЛАТЫ"));
    EXPECT_EQ(answer_filename(QString(), at), QStringLiteral("Ответ_2025-03-07_09-05"));
    // This name uses the current time, so only its length can be compared.
    EXPECT_EQ(default_filename().size(), QStringLiteral("Ответ_2025-03-07_09-05").size());

    const QString text
        = QStringLiteral("ПРЕТЕНЗИЯ\nо возврате\nОСНОВАНИЯ\n1) до **жирно** после\n* пункт\nХвост **без пары");
    const fs::path first = build_answer_docx(text, dir / "out", at);
    // The same text and time lead to the same name, so the second file gets " (2)" and the first
    // is left alone.
    const fs::path second = build_answer_docx(text, dir / "out", at);
    EXPECT_EQ(util::path_to_qstring(first.filename()), QStringLiteral("Претензия о возврате.docx"));
    EXPECT_EQ(util::path_to_qstring(second.filename()), QStringLiteral("Претензия о возврате (2).docx"));

    const auto ps = read_paragraphs(first);
    ASSERT_EQ(ps.size(), 6u);
    EXPECT_EQ(ps[0].jc, QStringLiteral("center"));
    EXPECT_EQ(ps[0].bold, (std::vector<std::optional<bool>> { true }));
    EXPECT_EQ(ps[1].after, 240);
    EXPECT_EQ(ps[2].jc, QString());
    EXPECT_EQ(ps[2].is_bold(), true);
    EXPECT_EQ(ps[3].text, QStringLiteral("1. до жирно после"));
    // The pair of stars splits the line into three runs, and only the middle one is bold.
    EXPECT_EQ(ps[3].bold, (std::vector<std::optional<bool>> { false, true, false }));
    EXPECT_EQ(ps[3].first_line, 709);
    EXPECT_EQ(ps[4].text, QStringLiteral("– пункт"));
    EXPECT_EQ(ps[4].left, 709);
    EXPECT_EQ(ps[5].text, QStringLiteral("Хвост без пары"));
    // Stars without a partner are removed and make nothing bold, so the line stays one run.
    EXPECT_EQ(ps[5].bold, (std::vector<std::optional<bool>> { false }));
}

TEST(AnswerFile, WritingReplacesTheChosenFileAndMakesFolders)
{
    TempDir dir;
    const fs::path p = dir / "a" / "b" / "ответ.docx";
    write_answer_docx(QStringLiteral("Первый"), p);
    // The caller chose this path, so the file is replaced and not numbered as build_answer_docx
    // would do.
    write_answer_docx(QStringLiteral("Второй"), p);
    EXPECT_EQ(docx_text(p), QStringLiteral("Второй"));
    // One entry in the folder means that neither a temporary file nor a second copy was left
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(p.parent_path()), fs::directory_iterator()), 1);
    EXPECT_EQ(docx_text(build_answer_docx(QString(), dir.path())), QString());
}
