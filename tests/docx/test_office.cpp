// Round trips through a real word processor (LibreOffice headless, label
// "slow"): what we write opens, reads back as the text we wrote and lays out
// on the expected number of pages; a DOCX that the word processor itself
// wrote survives our loading and saving with its other parts unchanged.
#include "docx/document.h"
#include "docx/redline.h"
#include "docx/xml.h"
#include "docx_fixtures.h"
#include "redline_fixtures.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <gtest/gtest.h>

using namespace verdolina::docx;
using namespace verdolina::testing;
namespace fs = std::filesystem;

namespace {

// Converts through the path's narrow string, which fromStdString reads as UTF-8.
QString q(const fs::path& p)
{
    return QString::fromStdString(p.string());
}

// One conversion run over several files, in a profile of its own.
void convert(const fs::path& profile, const QString& format, const fs::path& out, const std::vector<fs::path>& files)
{
    QStringList args { QStringLiteral("-env:UserInstallation=file://") + q(profile), QStringLiteral("--headless"),
        QStringLiteral("--norestore"), QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), q(out) };
    for (const fs::path& f : files)
        args << q(f);
    QProcess p;
    p.start(QStringLiteral("soffice"), args);
    // waitForFinished also returns false when the program could not start. The fatal assertion
    // leaves just this function, so the caller carries on and its own checks on the output files
    // fail next.
    ASSERT_TRUE(p.waitForFinished(240000)) << "soffice did not finish";
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// A file that cannot be opened gives an empty string, which then fails the caller's comparison. A
// byte order mark and Windows line ends are taken out so the expected text can be written plainly.
QString read_text(const fs::path& p)
{
    QFile f(q(p));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString s = QString::fromUtf8(f.readAll());
    if (s.startsWith(QChar(0xFEFF)))
        s.remove(0, 1);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

// Gives -1 when pdfinfo is missing, takes over a minute or prints no page count, so both callers
// fail instead of passing by chance.
int pdf_pages(const fs::path& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), { q(pdf) });
    if (!p.waitForFinished(60000))
        return -1;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// Builds a document whose features each leave a trace that the test can see from outside: a
// header, a tab, a control character, markup characters, a table, a page break and a comment. A
// change here also changes the expected text and page count in the first test.
void write_ours(const fs::path& path)
{
    Document doc = Document::blank();
    doc.sections()[0].default_header().paragraphs()[0].add_run(QStringLiteral("ПРОЕКТ"), true);
    Paragraph title = doc.add_paragraph();
    title.add_run(QStringLiteral("ИСКОВОЕ ЗАЯВЛЕНИЕ"), true);
    title.set_alignment(Alignment::Center);
    title.set_space_after(pt(12));
    Paragraph party = doc.add_paragraph();
    party.add_run(QStringLiteral("Истец:\tИванов И. И."), false);
    party.set_left_indent(cm(8));
    // The bell has to come back as a space, and the ampersand and angle brackets as themselves,
    // which shows that they were escaped once and not twice.
    doc.add_paragraph(QStringLiteral("звонок\u0007внутри и «кавычки» & <угловые>"));
    Paragraph body = doc.add_paragraph(QStringLiteral("Прошу взыскать долг."));
    body.set_alignment(Alignment::Justify);
    body.set_first_line_indent(cm(1.25));
    Table t = doc.add_table(2, 2, QStringLiteral("Table Grid"));
    t.rows()[0].cells()[0].set_text(QStringLiteral("№"));
    t.rows()[0].cells()[1].set_text(QStringLiteral("Наименование"));
    t.rows()[1].cells()[0].set_text(QStringLiteral("1"));
    t.rows()[1].cells()[1].set_text(QStringLiteral("Стол"));
    doc.add_page_break();
    Paragraph second = doc.add_paragraph(QStringLiteral("Вторая страница"));
    // add_comment stores the comment and returns its id but is given no place in the text. The
    // reference run added below ties the two together through that id.
    const int id
        = doc.add_comment(QStringLiteral("Проверьте сумму"), QStringLiteral("Вердолина"), QStringLiteral("ВЛ"));
    xmlNode* ref = add_w(add_w(second.node(), "r"), "commentReference");
    set_w_attr(ref, "id", QString::number(id));
    doc.save(path);
}

} // namespace

TEST(Office, OursOpensReadsBackAndAForeignOneKeepsItsParts)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    TempDir dir;
    const fs::path profile = dir / "profile";
    const fs::path ours = dir / "ours.docx";
    write_ours(ours);

    // The converted DOCX keeps the source's file name, so it needs a folder of its own; written
    // beside the source it would replace it.
    fs::create_directories(dir / "pdf");
    fs::create_directories(dir / "foreign");
    convert(profile, QStringLiteral("pdf"), dir / "pdf", { ours });
    EXPECT_EQ(pdf_pages(dir / "pdf" / "ours.pdf"), 2);
    // The header part made on first use shows on both pages.
    QProcess text;
    // The dash sends the text to standard output, so no further file is needed.
    text.start(QStringLiteral("pdftotext"), { q(dir / "pdf" / "ours.pdf"), QStringLiteral("-") });
    ASSERT_TRUE(text.waitForFinished(60000));
    // The word occurs in the header and nowhere in the body, so two hits mean one on each page.
    EXPECT_EQ(QString::fromUtf8(text.readAllStandardOutput()).count(QStringLiteral("ПРОЕКТ")), 2);
    // The part after the colon picks the export filter, so the result is LibreOffice's own markup
    // and not a copy of ours.
    convert(profile, QStringLiteral("docx:MS Word 2007 XML"), dir / "foreign", { ours });

    // The word processor's own DOCX, loaded, given a paragraph and saved.
    const fs::path foreign = dir / "foreign" / "ours.docx";
    QFile ff(q(foreign));
    ASSERT_TRUE(ff.open(QIODevice::ReadOnly));
    // The same bytes serve for loading and for the comparison, so both start from one state of the
    // file.
    const QByteArray foreign_bytes = ff.readAll();
    Document theirs = Document::from_bytes(foreign_bytes);
    theirs.add_paragraph(QStringLiteral("Добавлено Вердолиной"));
    const fs::path modified = dir / "modified.docx";
    theirs.save(modified);
    const Members before = read_zip(foreign_bytes);
    QFile mf(q(modified));
    ASSERT_TRUE(mf.open(QIODevice::ReadOnly));
    const Members after = read_zip(mf.readAll());
    // Fatal on purpose of the loop below, which uses one index for both lists and would run past
    // the end of a shorter one.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].first, before[i].first);
        // Adding a paragraph changes the main part alone; the others must come back with equal
        // bytes, names and order.
        if (before[i].first != theirs.main_part()) {
            EXPECT_EQ(after[i].second, before[i].second) << before[i].first.toStdString();
        }
    }

    fs::create_directories(dir / "txt");
    convert(profile, QStringLiteral("txt:Text (encoded):UTF8"), dir / "txt", { ours, modified });
    // The bell shows as a space, the tab survives, each cell is a line of its own, and an empty
    // line stands where the page break was added. The header and the comment are not part of the
    // text export.
    const QString expected = QStringLiteral("ИСКОВОЕ ЗАЯВЛЕНИЕ\nИстец:\tИванов И. И.\n"
                                            "звонок внутри и «кавычки» & <угловые>\nПрошу взыскать долг.\n"
                                            "№\nНаименование\n1\nСтол\n\nВторая страница\n");
    EXPECT_EQ(read_text(dir / "txt" / "ours.txt"), expected);
    // The added paragraph comes last, which shows that it went in after the foreign content yet
    // before the section properties.
    EXPECT_EQ(read_text(dir / "txt" / "modified.txt"), expected + QStringLiteral("Добавлено Вердолиной\n"));
}

// Redlined copies of the kinds the writer makes: the word processor opens
// each, and reading its own re-save back finds the revisions and comments
// we wrote, with the same text once they are accepted or rejected.
TEST(Office, RedlinedCopiesOpenWithTheirRevisions)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    TempDir dir;
    std::vector<fs::path> files;
    // The document comes in by value, so each call works on its own copy. The file is put on the
    // list even after a failed check, as EXPECT does not stop the function, and the later loop
    // still looks at it.
    const auto redline
        = [&](Document doc, std::vector<Change> changes, std::vector<Change> additions, const char* name) {
              RedlineOptions o;
              o.additions = additions;
              o.additions_heading = QStringLiteral("Дополнительные условия");
              const RedlineResult r = save_redline(doc, changes, dir / name, o);
              // Passes as soon as one change or addition has been placed, so it does not prove
              // that all of them were.
              EXPECT_FALSE(r.applied.empty() && r.inserted.empty()) << name;
              EXPECT_TRUE(validate_docx(dir / name).isEmpty()) << name;
              files.push_back(dir / name);
          };
    // The first change is sought with a hyphen where the document has a dash, and its text runs
    // over three runs, one of them bold. The second spans a paragraph boundary. The addition has
    // no text to look for and goes in as a new condition under the heading.
    redline(
        doc_with_body("<w:p>" + run_xml(QStringLiteral("1.1. Срок "))
            + run_xml(QStringLiteral("оплаты — "), "<w:rPr><w:b/></w:rPr>") + run_xml(QStringLiteral("10 дней. Иное."))
            + "</w:p>" + para_xml({ QStringLiteral("Арендатор обязан") })
            + para_xml({ QStringLiteral("платить ежемесячно.") })),
        { Change(QStringLiteral("оплаты - 10 дней"), QStringLiteral("оплаты — 5 дней."), {},
              QStringLiteral("Риск: высокий\nНорма: ст. 314 ГК РФ")),
            Change(QStringLiteral("обязан платить"), QStringLiteral("обязуется вносить плату")) },
        { Change({}, QStringLiteral("Споры разрешаются в суде."), {}, QStringLiteral("Нет условия о спорах")) },
        "runs.docx");
    // The text to change sits in the second cell, so the revision must stay inside that cell for
    // the table to remain valid.
    redline(doc_with_body("<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/><w:gridCol w:w=\"4000\"/></w:tblGrid><w:tr><w:tc>"
                + para_xml({ QStringLiteral("Поставщик передаёт товар") }) + "</w:tc><w:tc>"
                + para_xml({ QStringLiteral("Покупатель оплачивает товар") }) + "</w:tc></w:tr></w:tbl>"
                + para_xml({ QStringLiteral("Конец") })),
        { Change(QStringLiteral("Покупатель оплачивает товар"),
            QStringLiteral("Покупатель оплачивает товар и доставку"), {}, QStringLiteral("к")) },
        {}, "table.docx");
    // The sought sentence writes the name differently from the document; the third argument gives
    // the same sentence with a placeholder in its place. The source text also holds a line feed
    // inside a paragraph.
    redline(document_from_text({ QStringLiteral("Арендатор Петров П.П. обязуется вносить плату ежемесячно\nстрока"),
                QStringLiteral("Вторая страница") }),
        { Change(QStringLiteral("Арендатор Петров Пётр обязуется вносить плату ежемесячно"),
            QStringLiteral("Арендатор вносит плату"),
            QStringLiteral("Арендатор [ФИО_1] обязуется вносить плату ежемесячно"), QStringLiteral("к")) },
        {}, "from_text.docx");

    const fs::path profile = dir / "profile";
    fs::create_directories(dir / "pdf");
    fs::create_directories(dir / "again");
    convert(profile, QStringLiteral("pdf"), dir / "pdf", files);
    // The re-saved copies keep their names, hence the separate folder. Reading these, and not our
    // own files, shows what the word processor understood.
    convert(profile, QStringLiteral("docx:MS Word 2007 XML"), dir / "again", files);
    for (const fs::path& f : files) {
        EXPECT_GE(pdf_pages(dir / "pdf" / f.filename().replace_extension(".pdf")), 1) << f;
        const fs::path again = dir / "again" / f.filename();
        const auto counts = revision_counts(again);
        // These are lower bounds, so a re-save that splits or joins revisions still passes; the
        // texts compared below are the stricter check.
        EXPECT_GE(counts.at("ins"), 1) << f;
        EXPECT_GE(counts.at("del"), 1) << f;
        EXPECT_GE(counts.at("comments"), 1) << f;
        // The word processor adds empty paragraphs of its own (before a
        // leading table, after an inserted last paragraph); the text is ours.
        const auto lines = [](const QString& s) { return s.split(QLatin1Char('\n'), Qt::SkipEmptyParts); };
        EXPECT_EQ(lines(accepted_text(again)), lines(accepted_text(f))) << f;
        // Accepting proves that the insertions survived, rejecting that the deleted text did.
        // Either one alone would miss the loss of the other.
        EXPECT_EQ(lines(rejected_text(again)), lines(rejected_text(f))) << f;
    }
}
