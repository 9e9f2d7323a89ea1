// The contract-review report: the landscape page, the sections in their
// order, the party and clause tables coloured by risk level, and the lists
// of the export, each read back from the written file.
#include "docx/contract.h"
#include "docx/procedural.h"
#include "run_reader.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>

using namespace verdolina;
using namespace verdolina::docx;
using namespace verdolina::testing;
namespace fs = std::filesystem;
using ::testing::ElementsAre;

namespace {

// Title and side are fixed because every report prints them in its head; tests vary the JSON and,
// where needed, the fields set on the result afterwards.
docx::ReviewResult review(const char* data_json)
{
    docx::ReviewResult r;
    r.title = QStringLiteral("Договор поставки");
    r.side_label = QStringLiteral("Сторона 1 (ООО «Север»)");
    r.data = util::parse(data_json);
    return r;
}

struct ContractReport : ::testing::Test {
    TempDir dir;
    // The default date is pinned because the head prints it. Every call writes the same
    // report.docx, so a second build in one test replaces the file that the first was loaded from.
    Document build(const docx::ReviewResult& r, const ReviewReportOptions& o = { .today = QDate(2025, 3, 5) })
    {
        return Document::load(build_review_report(r, dir / "report.docx", o));
    }
};

} // namespace

TEST_F(ContractReport, AnEmptyReviewGivesTheHeadAndTheOverallLevelOnALandscapePage)
{
    Document doc = build(review("{}"));
    const auto ps = doc.paragraphs();
    // An empty object is a valid review: the four head paragraphs appear, a missing overall level
    // reads as "НЕТ", and no section heading is printed for absent data.
    EXPECT_THAT(texts_of(ps),
        ElementsAre("РЕЗУЛЬТАТ ПРОВЕРКИ ДОКУМЕНТА", "Договор поставки",
            "Дата проверки: 05.03.2025 · Позиция: Сторона 1 (ООО «Север»)", "Общий уровень юридического риска: НЕТ"));
    EXPECT_EQ(runs_of(ps[0]).front().size, 30);
    EXPECT_EQ(view_of(ps[1]).jc, "center");
    // The level paragraph has two runs, a bold label and the level itself, which alone takes the
    // risk colour.
    const auto level = runs_of(ps[3]);
    EXPECT_EQ(level[0].bold, true);
    EXPECT_EQ(level[1].color, "6B7487");
    EXPECT_TRUE(doc.tables().empty());

    Section s = doc.sections().front();
    const xmlNode* size = w_child(s.node(), "pgSz");
    EXPECT_EQ(w_attr(size, "orient"), QStringLiteral("landscape"));
    // Twips: 16838 by 11906 is A4 turned on its side, 29.7 by 21 cm. Both the orient attribute and
    // the swapped sizes are checked, as Word keeps them separately.
    EXPECT_EQ(s.page_width().value, 16838);
    EXPECT_EQ(s.page_height().value, 11906);
    EXPECT_EQ(s.margins(), (Margins { Twips { 1134 }, Twips { 1134 }, Twips { 1134 }, Twips { 1134 } }));
    // Two margins of 1134 twips leave 14570, about 25.7 cm, which must hold 25.2 cm of text.
    EXPECT_GE(s.text_width().value, cm(25.2).value);
    Style normal = *doc.style(QStringLiteral("Normal"));
    // The defaults sit in the Normal style: 24 half-points is 12 pt, and 80 twips after a
    // paragraph is 4 pt. The -1 is returned for a missing attribute, so absence fails the check
    // too.
    EXPECT_EQ(w_int_attr(w_child(normal.run_properties(), "sz"), "val", -1), 24);
    EXPECT_EQ(w_int_attr(w_child(normal.paragraph_properties(), "spacing"), "after", -1), 80);

    // A level that the report does not know is still shown, in capitals and in black, rather than
    // replaced by "НЕТ".
    const auto other = runs_of(build(review(R"({"overall_risk": "high"})")).paragraphs()[3]);
    EXPECT_EQ(other[1].text, "HIGH");
    EXPECT_EQ(other[1].color, "000000");
}

TEST_F(ContractReport, SectionsInTheirOrder)
{
    // The keys are given out of the order of the report, so the expected text proves that the
    // builder sets the order itself. The empty string and the empty object are there to show that
    // such entries still print a bare bullet.
    docx::ReviewResult r = review(R"({"missing_info": ["Срок поставки"], "void_terms": [{"clause": "п. 9",
        "basis": "ст. 401 ГК РФ", "explanation": "исключает ответственность"}, {"clause": "п. 10"}],
        "missing_essential_terms": [{"term": "Предмет", "basis": "ст. 455 ГК РФ", "explanation": "не определён",
            "proposed_text": "Товар: бумага"}, {}],
        "key_threats": ["Штраф", ""], "summary": "  Первая строка  \n\n   вторая  ",
        "overall_comment": "Договор рискованный.", "overall_risk": "высокий", "contract_type": "поставка"})");
    r.warnings = QStringList { QStringLiteral("Предупреждение сканера") };
    // The redlines list is set but empty, and its section must not appear; the one clause not
    // found brings its heading, an explanation and a bullet.
    Document doc = build(r,
        { .not_found = QStringList { QStringLiteral("п. 3.1") },
            .redlines = QStringList {},
            .today = QDate(2025, 3, 5) });
    const auto ps = doc.paragraphs();
    // Summary lines are trimmed and blank ones dropped. A void term with a clause alone prints "•
    // п. 10", without the colon or the brackets that would enclose its basis.
    EXPECT_THAT(texts_of(ps),
        ElementsAre("РЕЗУЛЬТАТ ПРОВЕРКИ ДОКУМЕНТА", "Договор поставки",
            "Дата проверки: 05.03.2025 · Позиция: Сторона 1 (ООО «Север») · Вид договора: поставка",
            "Общий уровень юридического риска: ВЫСОКИЙ", "Договор рискованный.", "Краткое резюме", "Первая строка",
            "вторая", "Ключевые угрозы", "• Штраф", "• ", "Отсутствующие существенные условия",
            "• Предмет (ст. 455 ГК РФ). не определён", "Рекомендуемая редакция: Товар: бумага", "• ",
            "Условия, противоречащие императивным нормам (ничтожность — ст. 168 ГК РФ)",
            "• п. 9: исключает ответственность (ст. 401 ГК РФ)", "• п. 10", "Нужно уточнить", "• Срок поставки",
            "Правки, которые нужно внести вручную",
            "Текущая редакция этих пунктов не найдена в тексте договора дословно — рекомендуемые редакции приведены в "
            "таблице выше.",
            "• п. 3.1", "Предупреждение сканера"));
    EXPECT_EQ(runs_of(ps[3])[1].color, "C62F3A");
    EXPECT_EQ(view_of(ps[6]).jc, "both");
    // Section headings are 13 pt, given as 26 half-points, with 200 twips or 10 pt before them.
    EXPECT_EQ(runs_of(ps[5]).front().size, 26);
    EXPECT_EQ(w_int_attr(w_child(w_child(ps[5].node(), "pPr"), "spacing"), "before", -1), 200);
    EXPECT_EQ(view_of(ps[13]).left, cm(1.2).value);
    EXPECT_EQ(runs_of(ps[13])[0].italic, true);
    // An unset italic differs from an explicit false: the proposed text after the italic label
    // must carry no italic property of its own.
    EXPECT_EQ(runs_of(ps[13])[1].italic, std::nullopt);
    EXPECT_EQ(runs_of(ps.back()).front().italic, true);

    // No date is passed here, so the head may print a varying one. Taking the list from index 4
    // skips the four head paragraphs and with them the date.
    const QStringList with_redlines = texts_of(
        build(review("{}"), { .redlines = QStringList { QStringLiteral("Договор — правки.docx") } }).paragraphs());
    EXPECT_EQ(
        with_redlines.mid(4), (QStringList { "Файлы с правками в режиме рецензирования", "• Договор — правки.docx" }));
}

// The first record has no risk_level. It is displayed as "нет" but its cell is filled white,
// whereas a record that states "нет" gets the grey fill; the fill follows the record's own value
// and not the text shown.
TEST_F(ContractReport, PartiesTableFillsByTheRecordsOwnLevel)
{
    Document doc = build(review(R"({"parties_risk": [{"party": "Поставщик", "assessment": "Выгодно"},
        {"party": "Покупатель", "risk_level": "нет"}, {"party": "Третий", "risk_level": "средний"}]})"));
    const auto rows = doc.tables().at(0).rows();
    // One heading row and three parties. The count is fatal because the rows are indexed up to 3
    // below.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].cells()[1].text(), "Уровень риска");
    EXPECT_EQ(fill_of(rows[0].cells()[0]), "DDE2EA");
    EXPECT_FALSE(w_child(rows[0].node(), "trPr")) << "no header repetition in this table";
    struct Want {
        const char* shown;
        const char* fill;
    };
    // Pairs of displayed level and cell fill, in the order of the records in the JSON.
    const Want want[] = { { "нет", "FFFFFF" }, { "нет", "EEF0F4" }, { "средний", "FBE5B0" } };
    for (std::size_t i = 0; i < 3; ++i) {
        const auto cells = rows[i + 1].cells();
        EXPECT_EQ(cells[1].text(), QString::fromUtf8(want[i].shown));
        EXPECT_EQ(fill_of(cells[1]), QString::fromUtf8(want[i].fill));
        EXPECT_EQ(runs_of(cells[1].paragraphs()[0]).front().bold, true);
        EXPECT_EQ(runs_of(cells[0].paragraphs()[0]).front().bold, false);
        // An empty string here means that the cell has no fill: the colour is confined to the
        // middle column.
        EXPECT_EQ(fill_of(cells[0]), "");
        EXPECT_EQ(fill_of(cells[2]), "");
        // 21 half-points is 10.5 pt, smaller than the 12 pt of the Normal style.
        EXPECT_EQ(runs_of(cells[2].paragraphs()[0]).front().size, 21);
    }
    EXPECT_EQ(rows[1].cells()[2].text(), "Выгодно");
}

TEST_F(ContractReport, ClauseRowsAreColouredByLevel)
{
    // The first clause has neither number nor level, the others cover the three levels in falling
    // order. Risk and practice note are present together, singly or not at all, to exercise how
    // they share one cell.
    Document doc = build(review(R"({"clauses": [
        {"current_text": "Текст"},
        {"clause": "п. 2", "risk_level": "высокий", "risk": "Штраф", "practice_note": "ВС РФ",
            "current_text": "Строка 1\n\nСтрока 3", "legal_basis": "ст. 330 ГК РФ", "proposed_text": "Новая"},
        {"clause": "п. 3", "risk_level": "средний", "practice_note": "АС МО"},
        {"clause": "п. 4", "risk_level": "низкий", "risk": "мало"}]})"));
    const Table t = doc.tables().at(0);
    EXPECT_EQ(w_attr(w_child(w_child(t.node(), "tblPr"), "jc"), "val"), QStringLiteral("center"));
    const auto rows = t.rows();
    ASSERT_EQ(rows.size(), 5u);
    // The heading row is marked to repeat on every page the table runs over, unlike the parties
    // table, which must have no such mark.
    EXPECT_TRUE(w_child(w_child(rows[0].node(), "trPr"), "tblHeader"));
    const auto head = rows[0].cells();
    // Titles and widths come from the builder's own COLUMNS, so a changed column needs no edit
    // here. The loops over the body cells below do count on five columns.
    for (std::size_t i = 0; i < COLUMNS.size(); ++i) {
        EXPECT_EQ(head[i].text(), COLUMNS[i].title);
        EXPECT_EQ(width_of(head[i]), cm(COLUMNS[i].width).value);
        EXPECT_EQ(fill_of(head[i]), "DDE2EA");
    }

    // What one body row must show: the paragraphs of its first cell, their text colour, the fill
    // of that cell, and the tint of the other four.
    struct Want {
        QStringList first;
        const char* colour;
        const char* fill;
        const char* tint;
    };
    // A clause without a level gets the grey fill of "нет" here, while the parties table leaves
    // such a cell white. The rows with high and medium risk are tinted across; the rest stay
    // white.
    const Want want[] = {
        { { "—", "риск: нет" }, "6B7487", "EEF0F4", "FFFFFF" },
        { { "п. 2", "риск: высокий" }, "C62F3A", "F6C9C6", "FDF1F0" },
        { { "п. 3", "риск: средний" }, "9A6400", "FBE5B0", "FFFDF5" },
        { { "п. 4", "риск: низкий" }, "1F7A4C", "D7EBD3", "FFFFFF" },
    };
    for (std::size_t i = 0; i < 4; ++i) {
        const auto cells = rows[i + 1].cells();
        EXPECT_EQ(texts_of(cells[0].paragraphs()), want[i].first);
        // Clause number and level are separate paragraphs, and both are bold and coloured.
        for (const auto& p : cells[0].paragraphs()) {
            EXPECT_EQ(runs_of(p).front().bold, true);
            EXPECT_EQ(runs_of(p).front().color, QString::fromUtf8(want[i].colour));
        }
        EXPECT_EQ(fill_of(cells[0]), QString::fromUtf8(want[i].fill));
        for (std::size_t k = 1; k < 5; ++k) {
            EXPECT_EQ(fill_of(cells[k]), QString::fromUtf8(want[i].tint)) << i << " " << k;
            EXPECT_EQ(runs_of(cells[k].paragraphs()[0]).front().bold, false);
            EXPECT_EQ(runs_of(cells[k].paragraphs()[0]).front().color, "");
            EXPECT_EQ(width_of(cells[k]), cm(COLUMNS[k].width).value);
        }
    }
    const auto second = rows[2].cells();
    // Line breaks in the contract text become paragraphs, and the blank line is kept, whereas the
    // summary drops blank ones.
    EXPECT_EQ(texts_of(second[1].paragraphs()), (QStringList { "Строка 1", "", "Строка 3" }));
    EXPECT_EQ(texts_of(second[2].paragraphs()), (QStringList { "Штраф", "Практика: ВС РФ" }));
    // With no risk text the practice note stands first in the cell, with no empty paragraph above
    // it.
    EXPECT_EQ(texts_of(rows[3].cells()[2].paragraphs()), (QStringList { "Практика: АС МО" }));
    EXPECT_EQ(runs_of(second[1].paragraphs()[0]).front().size, 21);

    // An unknown level: the first cell white and its text uncoloured.
    const Document odd_doc = build(review(R"({"clauses": [{"clause": "п. 1", "risk_level": "critical"}]})"));
    // The document is held in a named variable so that its tree is still there while the cells are
    // read.
    const auto odd = odd_doc.tables().at(0).rows()[1].cells();
    EXPECT_EQ(fill_of(odd[0]), "FFFFFF");
    EXPECT_EQ(runs_of(odd[0].paragraphs()[0]).front().color, "");
    EXPECT_EQ(fill_of(odd[1]), "FFFFFF");
}

TEST_F(ContractReport, FoldersAreMadeAndAnEarlierReportReplaced)
{
    // Neither folder exists beforehand, and the path has Cyrillic letters and a dash, so directory
    // creation and name encoding are tried together.
    const fs::path p = dir / "новая" / "папка" / "Договор — результат проверки.docx";
    EXPECT_EQ(build_review_report(review(R"({"summary": "первый"})"), p), p);
    // Writing to the same path replaces the report and adds no numbered copy. The two checks on
    // the text prove that nothing of the first summary is left.
    build_review_report(review(R"({"summary": "второй"})"), p);
    EXPECT_TRUE(docx_text(p).contains(QStringLiteral("второй")));
    EXPECT_FALSE(docx_text(p).contains(QStringLiteral("первый")));
    EXPECT_EQ(std::distance(fs::directory_iterator(p.parent_path()), fs::directory_iterator()), 1)
        << "no temporary file is left beside it";
}
