// The DOCX protocol opened by a word processor: LibreOffice converts it to
// text, which must hold the head, every utterance row and the notice.
#include "docx/office.h"
#include "support/temp_dir.h"
#include "transcribe/export.h"

#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::transcribe;
using verdolina::testing::TempDir;

TEST(ExportOfficeTest, WordProcessorReadsTheProtocol)
{
    TempDir dir;
    Transcript t {"заседание.mp3"};
    t.duration = 600;
    // The first row has a role and no speaker label, the second a label and no role, so both
    // sources of the participant column are exercised. The start 5.2 s is expected as 00:00:05,
    // without its fraction.
    t.segments = {Segment {5.2, 6, "Слушается дело.", std::nullopt, "Судья"}, Segment {12.0, 13, "Да.", "Спикер 1"}};
    ProtocolInfo info;
    info.session_date = QStringLiteral("2024-05-17");
    info.participants = {{"Судья", "Петров П. П."}};
    const auto docx = to_docx(t, dir / "p.docx", info);
    // The converter names its output after the input, so p.docx becomes out/p.txt. The UTF-8
    // filter keeps the Cyrillic text comparable.
    verdolina::testing::convert(dir / "profile", QStringLiteral("txt:Text (encoded):UTF8"), dir / "out", {docx});
    const QString text = verdolina::testing::read_text(dir / "out" / "p.txt");
    for (const char* part : {"ПРОТОКОЛ АУДИОЗАПИСИ СУДЕБНОГО ЗАСЕДАНИЯ", "Дата заседания: 17.05.2024",
             "Аудиозапись: заседание.mp3, длительность 10 мин", "Участники:", "Судья — Петров П. П.",
             "Текст аудиозаписи", "Время", "Участник", "00:00:05", "Слушается дело.", "00:00:12", "Спикер 1", "Да.",
             "требует сверки с аудиозаписью."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    // indexOf gives -1 for absent text, which would satisfy this comparison too, so it relies on
    // the presence checks above.
    EXPECT_LT(text.indexOf(QStringLiteral("Слушается дело.")), text.indexOf(QStringLiteral("требует сверки")));
}
