// Each builder's document opened by a real word processor (LibreOffice
// headless, label "slow", one conversion run for all of them): the text it
// reads is the text we wrote.
#include "docx/answer.h"
#include "docx/docx.h"
#include "office.h"
#include "support/temp_dir.h"
#include "util/path.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::docx;
using namespace verdolina::testing;
namespace fs = std::filesystem;

// Builds one document with each builder, converts them all to plain text in one run and compares
// the result with what docx_text reads from the same files. The documents made only of paragraphs
// must match exactly. The contract has a table, whose cells the converter lays out in its own way,
// so it is kept apart and searched cell by cell.
TEST(BuildersOffice, WordProcessorReadsWhatEachBuilderWrote)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    TempDir dir;
    const fs::path out = dir / "out";
    Record rep;
    rep.set("full_name", QStringLiteral("Петров Пётр Петрович"));
    rep.set("phone", QStringLiteral("+7 900 000-00-00"));
    // Returns the text unchanged, so the documents hold the words given here.
    const Restore same = [](const QString& s) { return s; };
    const std::vector<PartyBlock> parties { { QStringLiteral("Займодавец"), QStringLiteral("ООО «Север»"), {} },
        { QStringLiteral("Заёмщик"), QStringLiteral("Иванов И. И."), {} } };

    std::vector<fs::path> files;
    files.push_back(build_procedural_docx(util::parse(R"({"header": {"court": "Тверской районный суд",
        "plaintiff": "Иванов И. И.", "case_number": "2-1/2025"}, "title": "Исковое заявление",
        "subtitle": "о взыскании долга", "body": [{"heading": "Обстоятельства", "paragraphs": ["Долг не возвращён."]}],
        "demands": ["Взыскать 100 000 руб."], "attachments": ["Копия расписки"]})"),
        { .restore = same, .out_dir = out, .representative = rep, .sign_date = QDate(2025, 3, 5) }));
    files.push_back(build_document_docx(util::parse(R"({"header": {"addressee": "Арбитражный суд"},
        "title": "Заявление", "body": ["Прошу принять."], "attachments": ["Копия"]})"),
        { .restore = same, .out_dir = out, .kind_id = QStringLiteral("statement"), .parties = parties }));
    files.push_back(build_criminal_docx(util::parse(R"({"body": ["Уважаемый суд!"], "demands": ["Оправдать"]})"),
        { .restore = same, .out_dir = out, .doc_kind = QStringLiteral("closing_speech"), .defender = rep }));
    // files.back() is the criminal document pushed just above, and the path of the reading copy is
    // derived from it. Another push between the two would change that path.
    files.push_back(build_reading_docx(util::parse(R"({"title": "Речь", "body": ["Уважаемый суд!"]})"), same,
        reading_path_for(files.back()), QStringLiteral("Петров")));
    files.push_back(build_answer_docx(QStringLiteral("ПРЕТЕНЗИЯ\nо возврате\n1) **Первое** требование\n* пункт"), out));
    const fs::path contract = build_document_docx(util::parse(R"({"title": "Договор займа", "body": ["Текст."]})"),
        { .restore = same,
            .out_dir = out,
            .kind_id = QStringLiteral("contract"),
            .parties = parties,
            .appendices = { { 1, QStringLiteral("s"), QStringLiteral("График платежей"), true } },
            .schedule = ScheduleTable { { QStringLiteral("№"), QStringLiteral("Сумма") },
                { { QStringLiteral("Итого"), QStringLiteral("100,00") } } } });

    // The contract joins the conversion but not the list compared word for word.
    std::vector<fs::path> all = files;
    all.push_back(contract);
    convert(dir / "profile", QStringLiteral("txt:Text (encoded):UTF8"), dir / "txt", all);
    const auto text_of = [&](const fs::path& p) {
        // The converter's output is found by the stem of the document's name, and all results
        // share one folder, so no two documents may have the same stem.
        QString t = read_text(dir / "txt" / util::path_from_qstring(util::path_to_qstring(p.stem()) + ".txt"));
        // Line breaks at the end of the converted text are cut off, so that they do not count as a
        // difference.
        while (t.endsWith(u'\n'))
            t.chop(1);
        return t;
    };
    for (const fs::path& f : files)
        EXPECT_EQ(text_of(f), docx_text(f)) << util::path_to_qstring(f.filename()).toStdString();
    // Table cells come out at their places; every paragraph and cell is there.
    const QString t = text_of(contract);
    // With true the text also covers the tables, with the cells of a row joined by " | ".
    // Splitting it again gives single cells, which are looked for anywhere in the converted text,
    // whatever their order.
    for (const QString& line : docx_text(contract, true).split(u'\n'))
        for (const QString& cell : line.split(QStringLiteral(" | ")))
            EXPECT_TRUE(t.contains(cell)) << cell.toStdString();
}
