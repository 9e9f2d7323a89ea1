// The protocol as plain text and DOCX, and SRT subtitles.
#include "docx/document.h"
#include "support/small_mount.h"
#include "support/temp_dir.h"
#include "transcribe/export.h"
#include "transcribe/outcome.h"

#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::transcribe;
using namespace verdolina::transcribe::test;
using verdolina::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// Holds the awkward cases: a segment of 0.2 s, one that ends before it starts, and one with
// neither text nor speaker. "Спикер 1" is in the fourth field and the two roles in the fifth;
// lines of text show either, but the list of participants takes just the fifth.
Transcript sample()
{
    Transcript t {"заседание.mp3"};
    // 3690 s is 61.5 minutes, shown as 1 ч 02 мин, so the half minute is rounded up.
    t.duration = 3690;
    t.segments = {Segment {5.2, 6, "Слушается дело.", std::nullopt, "Судья"},
        Segment {12.0, 12.2, "Стороны явились?", "Спикер 1"}, Segment {15.7, 15.0, "Да.", std::nullopt, "Истец (Иванов)"},
        Segment {20.0, 21, ""}};
    return t;
}

} // namespace

TEST(ExportTest, DatesAndParticipants)
{
    struct Case {
        std::optional<QString> in;
        const char* out;
    };
    // Monday of ISO week 3 of 2024 is 15 January. 30 February does not exist, so such input comes
    // back unchanged, with its time, instead of being shifted to a real day.
    for (const Case& c : {Case {std::nullopt, "—"}, Case {QString(), "—"}, Case {"2024-01-15", "15.01.2024"},
             Case {"2024-01-15T09:30:00.000Z", "15.01.2024"}, Case {"20240115", "15.01.2024"},
             Case {"2024-W03-1", "15.01.2024"}, Case {"15.01.2024", "15.01.2024"}, Case {"2024-02-30", "2024-02-30"},
             Case {"2024-02-30T10:00", "2024-02-30T10:00"}})
        EXPECT_EQ(ru_date(c.in), QString::fromUtf8(c.out)) << c.out;
    ProtocolInfo info;
    info.participants = {{"Судья", "Петров П. П."}, {"Истец", ""}};
    // Listed participants come first. "Судья" speaks too but is not repeated; "Истец (Иванов)"
    // differs from "Истец" as text and gets its own line. An empty name leaves out the dash.
    EXPECT_EQ(participants_lines(sample(), info), (QStringList {"Судья — Петров П. П.", "Истец", "Истец (Иванов)"}));
}

TEST(ExportTest, PlainTextProtocolAndSubtitles)
{
    ProtocolInfo info;
    info.case_title = QStringLiteral("А40-1/2024");
    info.court = QStringLiteral("Арбитражный суд");
    info.session_date = QStringLiteral("2024-05-17");
    // Times are cut to whole seconds, 15.7 to 00:00:15. The court is set but has no line in the
    // plain text.
    EXPECT_EQ(to_txt(sample(), info),
        QStringLiteral("ПРОТОКОЛ АУДИОЗАПИСИ СУДЕБНОГО ЗАСЕДАНИЯ\n\nДело: А40-1/2024\nДата заседания: 17.05.2024\n"
                       "Аудиозапись: заседание.mp3 (1 ч 02 мин)\nУчастники: Судья; Истец (Иванов)\n\n"
                       "[00:00:05] Судья: Слушается дело.\n[00:00:12] Спикер 1: Стороны явились?\n"
                       "[00:00:15] Истец (Иванов): Да.\n[00:00:20]\n\n")
            + AUTO_NOTICE + u'\n');
    // Without data the lines for case and participants are left out, while date and duration stay
    // as a dash.
    EXPECT_EQ(to_txt(Transcript {"x.wav"}),
        QStringLiteral("ПРОТОКОЛ АУДИОЗАПИСИ СУДЕБНОГО ЗАСЕДАНИЯ\n\nДата заседания: —\nАудиозапись: x.wav (—)\n\n\n\n")
            + AUTO_NOTICE + u'\n');
    // A cue lasts at least half a second: 12.0 to 12.2 becomes 12,500, and the reversed 15.7 to
    // 15.0 ends at 16,200.
    EXPECT_EQ(to_srt(sample()),
        QStringLiteral("1\n00:00:05,200 --> 00:00:06,000\nСудья: Слушается дело.\n\n"
                       "2\n00:00:12,000 --> 00:00:12,500\nСпикер 1: Стороны явились?\n\n"
                       "3\n00:00:15,700 --> 00:00:16,200\nИстец (Иванов): Да.\n\n"
                       "4\n00:00:20,000 --> 00:00:21,000\n\n"));
    EXPECT_EQ(to_srt(Transcript {"x"}), QString());
}

TEST(ExportTest, TextFilesAreReplacedWholeOrNotAtAll)
{
    TempDir dir;
    const fs::path p = dir / "new" / "folder" / "p.txt";
    EXPECT_EQ(write_text(p, QStringLiteral("а\nб\n")), p);
    // The file starts with the UTF-8 byte order mark and each \n is written as \r\n.
    EXPECT_EQ(read_file(p), "\xEF\xBB\xBF\xD0\xB0\r\n\xD0\xB1\r\n");
    write_text(p, QString());
    EXPECT_EQ(read_file(p), "\xEF\xBB\xBF");
    // A write that fails on a full disk leaves the earlier file as it was.
    verdolina::testing::SmallMount small(dir / "small", 64 * 1024);
    if (!small.mounted())
        GTEST_SKIP() << "no right to mount a small file system";
    const fs::path q = dir / "small" / "p.txt";
    write_text(q, QStringLiteral("прежний"));
    // 200000 letters of two bytes each are 400000 bytes, far beyond the 65536 of the mount.
    EXPECT_THROW(write_text(q, QString(200000, u'я')), std::runtime_error);
    EXPECT_EQ(read_file(q), "\xEF\xBB\xBF" + QStringLiteral("прежний").toStdString());
}

TEST(ExportTest, DocxProtocol)
{
    TempDir dir;
    ProtocolInfo info;
    info.court = QStringLiteral("Арбитражный суд");
    info.case_title = QStringLiteral("А40-1/2024");
    const fs::path p = to_docx(sample(), dir / "sub" / "p.docx", info);
    auto doc = docx::Document::load(p);
    QStringList paras;
    for (const auto& para : doc.paragraphs())
        paras << para.text();
    // Here the court does appear. The table's cells are not among these paragraphs.
    EXPECT_EQ(paras, (QStringList {"ПРОТОКОЛ АУДИОЗАПИСИ СУДЕБНОГО ЗАСЕДАНИЯ", "Суд: Арбитражный суд", "Дело: А40-1/2024",
                         "Дата заседания: —", "Аудиозапись: заседание.mp3, длительность 1 ч 02 мин", "Участники:",
                         "Судья", "Истец (Иванов)", "", "Текст аудиозаписи", "", AUTO_NOTICE}));
    const auto tables = doc.tables();
    ASSERT_EQ(tables.size(), 1u);
    const auto grid = tables[0].grid_texts();
    // A header row and four segments; the one without text or speaker keeps its row.
    ASSERT_EQ(grid.size(), 5u);
    EXPECT_EQ(grid[0], (std::vector<QString> {"Время", "Участник", "Текст"}));
    EXPECT_EQ(grid[4], (std::vector<QString> {"00:00:20", "—", ""}));
    // Writes over the first document at the same path. Without segments the table remains, with
    // just its header.
    EXPECT_EQ(docx::Document::load(to_docx(Transcript {"x"}, p)).tables()[0].rows().size(), 1u);
}
