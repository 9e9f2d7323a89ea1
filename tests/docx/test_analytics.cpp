// The case-analytics documents: the shared layout operations on a document
// in memory, each builder's file read back paragraph by paragraph, run by
// run and cell by cell, and the motion record for a new examination.
#include "docx/analytics.h"
#include "docx/procedural.h"
#include "run_reader.h"
#include "support/small_mount.h"
#include "support/temp_dir.h"
#include "util/path.h"
#include "util/text.h"

#include <QFile>
#include <gmock/gmock.h>

using namespace verdolina;
using namespace verdolina::docx;
using namespace verdolina::testing;
namespace fs = std::filesystem;
namespace an = verdolina::docx::analytics;
using ::testing::ElementsAre;

namespace {

// The tests drive the builders in two ways: the layout operations run on a blank Document in
// memory, while each builder writes a file that is opened again before anything is checked.
// Builders that accept a date get this fixed one, so the date line is known to be "Дата:
// 05.03.2025"; without it they use the current day. Replies are small JSON texts, with blank,
// null, missing or unknown entries mixed in to pin down what is skipped. The motion tests stop at
// the JSON record, and the last test feeds that record to the procedural builder.
const QDate MARCH_5 { 2025, 3, 5 };

// Opens the saved file afresh, so the checks see what reached the disk and not the tree the
// builder held in memory.
Document load(const fs::path& p)
{
    return Document::load(p);
}

} // namespace

// --- the layout operations ---

TEST(AnalyticsLayout, StyleSetsTheBaseFontSpacingAndMargins)
{
    // The size is given in points but w:sz stores half-points, so 12.0 must come back as 24 and
    // 14.0 as 28.
    for (const auto& [size, half] : { std::pair { 12.0, 24 }, std::pair { 14.0, 28 } }) {
        Document doc = Document::blank();
        an::style(doc, size);
        Style normal = *doc.style(QStringLiteral("Normal"));
        const xmlNode* rpr = normal.run_properties();
        EXPECT_EQ(w_int_attr(w_child(rpr, "sz"), "val", -1), half);
        const xmlNode* fonts = w_child(rpr, "rFonts");
        // A word processor picks one of these four slots by the script of each character, so a
        // slot left out would let some text fall back to another font.
        for (const char* slot : { "ascii", "hAnsi", "cs", "eastAsia" })
            EXPECT_EQ(w_attr(fonts, slot), QStringLiteral("Times New Roman")) << slot;
        // The schema fixes the order of children in rPr, with rFonts ahead of sz. indexOf gives -1
        // for a missing name, but the checks above already need both elements to be there.
        EXPECT_LT(child_names(rpr).indexOf(QStringLiteral("rFonts")), child_names(rpr).indexOf(QStringLiteral("sz")));
        const xmlNode* sp = w_child(normal.paragraph_properties(), "spacing");
        EXPECT_EQ(w_int_attr(sp, "after", -1), 80);
        EXPECT_EQ(w_int_attr(sp, "before", -1), 0);
        // At 1440 twips to the inch, 1134, 850 and 1701 are 2 cm, 1.5 cm and 3 cm, rounded to
        // whole twips.
        EXPECT_EQ(doc.sections().front().margins(),
            (Margins { Twips { 1134 }, Twips { 850 }, Twips { 1134 }, Twips { 1701 } }));
    }
}

TEST(AnalyticsLayout, TextBulletsAndNumbersSkipBlanks)
{
    Document doc = Document::blank();
    // With no subtitle the title adds one paragraph, and with one it adds two. This shifts every
    // index used below.
    an::title(doc, QStringLiteral("СПРАВКА"), {});
    an::title(doc, QStringLiteral("СПРАВКА"), QStringLiteral("подзаголовок"));
    // text() makes a paragraph of each line, trims it and drops blank ones: this input gives two
    // paragraphs and the next call none.
    an::text(doc, QStringLiteral("  первая  \n\n   \n вторая\t"));
    an::text(doc, QStringLiteral("\n  \n"));
    // The blank string and the null are skipped, while the spaces around "два" are kept: list
    // items are not trimmed, unlike the lines given to text().
    const util::Json items = util::parse(R"(["один", "  ", null, "  два  "])");
    an::bullets(doc, items);
    an::numbered(doc, items);
    an::bullets(doc, util::Json());
    an::heading(doc, QStringLiteral("Раздел"));
    const auto ps = doc.paragraphs();
    // The sum is 1 and 2 from the titles, 2 from the first text, 2 bullets, 2 numbered items and 1
    // heading. The blank text and the null list add nothing. ASSERT stops here on a mismatch,
    // because the indexes below would run past the end.
    ASSERT_EQ(ps.size(), 10u);
    EXPECT_EQ(view_of(ps[0]).jc, "center");
    EXPECT_EQ(runs_of(ps[0]).front().size, 28);
    EXPECT_EQ(ps[2].text(), "подзаголовок");
    for (int i : { 3, 4 }) {
        const ParaView v = view_of(ps[static_cast<std::size_t>(i)]);
        EXPECT_EQ(v.jc, "both");
        EXPECT_EQ(v.first_line, 567);
        // Off properties are written explicitly, and pPr keeps schema order.
        EXPECT_EQ(runs_of(ps[static_cast<std::size_t>(i)]).front().italic, false);
        // ElementsAre checks the whole list, so an extra property in pPr fails as well as a wrong
        // order.
        EXPECT_THAT(child_names(w_child(ps[static_cast<std::size_t>(i)].node(), "pPr")), ElementsAre("ind", "jc"));
    }
    EXPECT_EQ(ps[3].text(), "первая");
    EXPECT_EQ(ps[4].text(), "вторая");
    EXPECT_EQ(ps[5].text(), "• один");
    // The bullet brings one space and the item keeps its own two, which makes three before "два".
    EXPECT_EQ(ps[6].text(), "•   два  ");
    EXPECT_EQ(view_of(ps[6]).left, 340);
    const xmlNode* t = w_child(ps[6].runs().front().node(), "t");
    // Without xml:space="preserve" a word processor drops the spaces at the ends of w:t, and the
    // kept spaces would be lost on opening.
    EXPECT_EQ(ns_attr(t, ns::xml, "space"), QStringLiteral("preserve"));
    EXPECT_EQ(ps[7].text(), "1. один");
    // Numbers count the items written, not their places in the array: "два" is the fourth element
    // but gets 2.
    EXPECT_EQ(ps[8].text(), "2.   два  ");
    EXPECT_EQ(view_of(ps[8]).jc, "both");
    EXPECT_EQ(ps[9].text(), "Раздел");
    EXPECT_EQ(w_int_attr(w_child(w_child(ps[9].node(), "pPr"), "spacing"), "before", -1), 200);
    const RunView h = runs_of(ps[9]).front();
    EXPECT_EQ(h.bold, true);
    // An odd number of half-points is valid: 25 is 12.5 points.
    EXPECT_EQ(h.size, 25);
}

TEST(AnalyticsLayout, CellKeepsEveryLineAndJoinMarksItems)
{
    struct Case {
        QString text;
        QStringList paragraphs;
    };
    // Unlike text(), cell() keeps empty lines: "а" with a line break after it gives two
    // paragraphs, the second one empty. An empty text still gives one paragraph, which a table
    // cell must contain. The last case passes the output of join(), whose items are parted by line
    // breaks, so each item ends up in its own paragraph.
    const std::vector<Case> cases = {
        { QStringLiteral("а\n"), { QStringLiteral("а"), QString() } },
        { QStringLiteral("а\n\nб"), { QStringLiteral("а"), QString(), QStringLiteral("б") } },
        { QString(), { QString() } },
        { an::join(util::parse(R"(["первое", " ", "второе"])")),
            { QStringLiteral("– первое"), QStringLiteral("– второе") } },
    };
    for (const Case& c : cases) {
        Document doc = Document::blank();
        Table t = doc.add_table(1, 1);
        Cell cell = t.rows().front().cells().front();
        an::cell(cell, c.text, { .bold = true });
        const auto ps = cell.paragraphs();
        EXPECT_EQ(texts_of(ps), c.paragraphs) << c.text.toStdString();
        // The formatted run is read as the last one of its paragraph. back() needs at least one
        // run, so even an empty line must carry a run with its properties.
        for (const auto& p : ps) {
            EXPECT_EQ(view_of(p).after, 0);
            EXPECT_EQ(runs_of(p).back().bold, true);
            EXPECT_EQ(runs_of(p).back().size, 21);
        }
    }
    EXPECT_EQ(an::join(util::Json()), "");
    // Null and empty items leave no mark behind, and the spaces of a kept item stay: the dash and
    // its space come before the two spaces of "  x ".
    EXPECT_EQ(an::join(util::parse(R"([null, "", "  x "])")), "–   x ");
}

TEST(AnalyticsLayout, TableShadesByTrimmedLowerCaseWordAndKeepsShape)
{
    Document doc = Document::blank();
    an::style(doc);
    // The rows hold four, two and one values for three columns. Widths are in centimetres, one for
    // each column, and the last argument ties a column index, counted from zero, to its fill
    // table.
    Table t = an::table(doc, { QStringLiteral("А"), QStringLiteral("Сила"), QStringLiteral("В") },
        { { QStringLiteral("x"), QStringLiteral(" Высокая "), QStringLiteral("y"), QStringLiteral("лишнее") },
            { QStringLiteral("x"), QStringLiteral("высокая.") }, { QStringLiteral("высокая") } },
        { 4.2, 2.6, 1.8 }, { { 1, &STRENGTH_FILL } });
    const auto rows = t.rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(child_names(rows[0].node()).front(), "trPr");
    // tblHeader makes a word processor repeat the row at the top of each page the table runs on
    // to. It lives in trPr, which has to come before the cells.
    EXPECT_TRUE(w_child(w_child(rows[0].node(), "trPr"), "tblHeader"));
    for (const Cell& c : rows[0].cells()) {
        EXPECT_EQ(fill_of(c), "DDE2EA");
        EXPECT_EQ(runs_of(c.paragraphs().front()).back().bold, true);
        EXPECT_THAT(child_names(w_child(c.node(), "tcPr")), ElementsAre("tcW", "shd"));
    }
    // 4.2 cm is 4.2 / 2.54 * 1440 = 2381.1 twips, stored as 2381.
    EXPECT_EQ(width_of(rows[0].cells()[0]), 2381);
    const auto shaded = rows[1].cells()[1];
    // The lookup trims and lower-cases a copy of the value, so " Высокая " finds its colour while
    // the cell shows the text as given. A hit also makes the cell bold.
    EXPECT_EQ(fill_of(shaded), "F6C9C6");
    EXPECT_EQ(shaded.text(), " Высокая ");
    EXPECT_EQ(runs_of(shaded.paragraphs().front()).back().bold, true);
    EXPECT_EQ(rows[1].cells().size(), 3u) << "values beyond the last column are ignored";
    // The full stop makes "высокая." a different word, so there is no fill, and bold is written as
    // off instead of being left out.
    EXPECT_EQ(fill_of(rows[2].cells()[1]), "");
    EXPECT_EQ(runs_of(rows[2].cells()[1].paragraphs().front()).back().bold, false);
    // Only the column with a fill table is coloured; a short row leaves the
    // last cells as appended, at the grid's even share.
    EXPECT_EQ(fill_of(rows[3].cells()[0]), "");
    EXPECT_EQ(rows[3].cells()[2].text(), "");
    // Integer division, as in the grid: each column gets a third of the text width, rounded down.
    // The widths in centimetres go to the cells that are filled in, and the grid keeps its even
    // shares.
    const int share = doc.sections().back().text_width().value / 3;
    EXPECT_EQ(width_of(rows[3].cells()[2]), share);
    EXPECT_THAT(t.grid_widths(), ElementsAre(share, share, share));

    // With no rows the table is just its header row, and with no widths the cells keep the even
    // share, here half of the text width.
    Table bare = an::table(doc, { QStringLiteral("А"), QStringLiteral("Б") }, {});
    ASSERT_EQ(bare.rows().size(), 1u);
    EXPECT_TRUE(w_child(w_child(bare.rows()[0].node(), "trPr"), "tblHeader"));
    EXPECT_EQ(width_of(bare.rows()[0].cells()[0]), doc.sections().back().text_width().value / 2);
    // A list of widths that is given must cover every column: one width for two columns throws
    // instead of falling back to the even share.
    EXPECT_THROW(an::table(doc, { QStringLiteral("А"), QStringLiteral("Б") }, {}, { 1.0 }), std::out_of_range);
}

TEST(AnalyticsLayout, MetaLine)
{
    Document doc = Document::blank();
    an::meta(doc, std::nullopt, MARCH_5);
    an::meta(doc, QStringLiteral("Иванов против Петрова"), MARCH_5, { QStringLiteral("доп.") });
    // An empty title counts as no title, so the "Дело:" part is left out, and a missing date
    // becomes the current day.
    an::meta(doc, QString(), std::nullopt);
    const auto ps = doc.paragraphs();
    EXPECT_EQ(ps[0].text(), "Дата: 05.03.2025");
    EXPECT_EQ(view_of(ps[0]).jc, "center");
    // The parts come in a fixed order, case, date, then extras, with " · " between them only.
    EXPECT_EQ(ps[1].text(), "Дело: Иванов против Петрова · Дата: 05.03.2025 · доп.");
    EXPECT_EQ(ps[2].text(), "Дата: " + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
}

// --- the builders ---

struct AnalyticsFiles : ::testing::Test {
    TempDir dir;
    // Only puts a path together. The folders "results" and "новая" are not made here, so each
    // builder that saves to such a path has to create them, one with a name outside ASCII.
    fs::path at(const char* name) const { return dir / "results" / "новая" / name; }
};

TEST_F(AnalyticsFiles, OpponentSectionsComeInTheirOrderWhateverTheReply)
{
    // An empty reply is still a valid document: title, subtitle and date line, with no headings
    // for sections that have no content.
    const fs::path empty = build_opponent_docx(util::Json::object(), at("empty.docx"), { .today = MARCH_5 });
    EXPECT_THAT(
        texts_of(load(empty).paragraphs()), ElementsAre("СПРАВКА", "Прогноз позиции оппонента", "Дата: 05.03.2025"));

    // The keys stand in another order than the sections of the document, and "unknown" must leave
    // no trace. Some records are partly filled to show which pieces of a line are left out.
    const util::Json d = util::parse(R"({
        "missing_info": ["Дата договора"],
        "recommendations": ["Собрать переписку", " ", "Заявить ходатайство"],
        "procedural_risks": ["Пропуск срока"],
        "objections": [{"objection": "Долг погашен", "legal_basis": "ст. 408 ГК РФ", "strength": "Высокая",
            "counterargument": "Нет расписки", "evidence_to_collect": ["Выписка", "Акт сверки"]},
            {"objection": "Иск не подсуден", "strength": "непонятная"}],
        "our_weak_points": [{"point": "Нет акта", "source": "папка 2"}, {"why": "просрочка"}, {}],
        "summary": "Позиция устойчива.",
        "unknown": "не читается"})");
    const util::Json before = d;
    const Document doc = load(build_opponent_docx(d, at("full.docx"), { .case_title = QStringLiteral("Дело А") }));
    EXPECT_EQ(d, before) << "the reply is never changed";
    // Table text is not part of paragraphs(), so the heading of the objections is followed
    // directly by that of the risks. A weak point without "point" keeps its separator, which gives
    // two spaces before the dash, and the empty record {} gives no line at all. Blank
    // recommendations do not use up a number.
    EXPECT_THAT(texts_of(doc.paragraphs()),
        ElementsAre("СПРАВКА", "Прогноз позиции оппонента",
            "Дело: Дело А · Дата: " + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")), "Краткий вывод",
            "Позиция устойчива.", "Слабые места нашей позиции", "• Нет акта (папка 2)", "•  — просрочка",
            "Вероятные возражения противной стороны", "Процессуальные риски", "• Пропуск срока", "Рекомендации",
            "1. Собрать переписку", "2. Заявить ходатайство", "Нужно уточнить", "• Дата договора"));
    const auto rows = doc.tables().at(0).rows();
    // One header row and two objections. Column 2 holds the strength and column 4 the evidence,
    // written as a list with one paragraph per item. A strength without an entry in the fill table
    // is shown without colour.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(fill_of(rows[1].cells()[2]), "F6C9C6");
    EXPECT_EQ(texts_of(rows[1].cells()[4].paragraphs()), (QStringList { "– Выписка", "– Акт сверки" }));
    EXPECT_EQ(fill_of(rows[2].cells()[2]), "");
    EXPECT_EQ(rows[2].cells()[4].text(), "");
    for (std::size_t i : { 0u, 1u, 3u, 4u })
        EXPECT_EQ(fill_of(rows[1].cells()[i]), "");

    // A record list holding something else is no document, and nothing is
    // saved.
    EXPECT_THROW(build_opponent_docx(util::parse(R"({"objections": ["текст"]})"), at("bad.docx")), ReplyShapeError);
    EXPECT_FALSE(fs::exists(at("bad.docx")));
}

TEST_F(AnalyticsFiles, DecisionIsMarkedAsADraftTwice)
{
    const Document empty = load(build_decision_docx(util::Json::object(), at("empty.docx")));
    // Placeholders stand in for what the reply lacks: the default title, a blank date and
    // "[СУДЬЯ]". The headings "УСТАНОВИЛ:" and "РЕШИЛ:" appear only when there is text to go under
    // them.
    EXPECT_THAT(texts_of(empty.paragraphs()),
        ElementsAre("[" + DRAFT_MARK + "]", "РЕШЕНИЕ", "ИМЕНЕМ РОССИЙСКОЙ ФЕДЕРАЦИИ", "«___» ____________ 20__ г.", "",
            "Судья\t\t\t\t\t\t[СУДЬЯ]"));
    const auto ps = empty.paragraphs();
    const RunView mark = runs_of(ps[0]).front();
    EXPECT_EQ(mark.italic, true);
    // Nothing was written for bold here, which differs from the explicit "off" that the layout
    // operations write.
    EXPECT_EQ(mark.bold, std::nullopt);
    EXPECT_EQ(mark.size, 22);
    EXPECT_EQ(mark.color, "C62F3A");
    EXPECT_EQ(view_of(ps[1]).after, 0);
    EXPECT_EQ(runs_of(ps[1]).front().bold, true);
    EXPECT_EQ(view_of(ps[2]).after, 240);
    EXPECT_EQ(view_of(ps[3]).after, 240);
    Document reread = load(at("empty.docx"));
    EXPECT_EQ(w_int_attr(w_child(reread.style(QStringLiteral("Normal"))->run_properties(), "sz"), "val", -1), 28);

    Document d2 = load(at("empty.docx"));
    // The second mark sits in the page header, which is repeated on the pages, so a page taken out
    // of the document still shows that it is a draft.
    const auto header = d2.sections().front().own_default_header();
    ASSERT_TRUE(header);
    const auto hps = header->paragraphs();
    ASSERT_EQ(hps.size(), 1u);
    EXPECT_EQ(view_of(hps[0]).jc, "center");
    const auto hr = runs_of(hps[0]);
    // The header paragraph has an empty run before the one with the mark, so the text and its
    // formatting are read from index 1.
    ASSERT_EQ(hr.size(), 2u);
    EXPECT_EQ(hr[0].text, "");
    EXPECT_EQ(hr[1].text, util::upper(DRAFT_MARK));
    EXPECT_EQ(hr[1].bold, true);
    EXPECT_EQ(hr[1].size, 18);
    EXPECT_EQ(hr[1].color, "C62F3A");

    // The first operative entry holds two lines with a blank one between them: it becomes two
    // trimmed paragraphs, and the null and the empty string become none. The values of
    // "weak_spots", "citations" and "missing_info" are not printed in the decision.
    const util::Json d = util::parse(R"({"weak_spots": ["слабое"], "citations": ["ст. 1"], "missing_info": ["нет"],
        "operative": ["Иск удовлетворить.\n\n  Взыскать 100 руб.  ", null, ""],
        "reasoning": ["Суд полагает."], "title": "определение",
        "header": {"court": "Тверской районный суд", "case_no": "2-1/2025", "judge": "Орлова А. А."}})");
    const Document full = load(build_decision_docx(d, at("full.docx")));
    // The case number adds a paragraph between the mark and the title, so indexes from the title
    // on differ from those of the empty document. The title is put in capitals, and the court
    // follows the date after two tabs.
    EXPECT_THAT(texts_of(full.paragraphs()),
        ElementsAre("[" + DRAFT_MARK + "]", "Дело № 2-1/2025", "ОПРЕДЕЛЕНИЕ", "ИМЕНЕМ РОССИЙСКОЙ ФЕДЕРАЦИИ",
            "«___» ____________ 20__ г.\t\tТверской районный суд", "УСТАНОВИЛ:", "Суд полагает.",
            "РЕШИЛ:", "Иск удовлетворить.", "Взыскать 100 руб.", "", "Судья\t\t\t\t\t\tОрлова А. А."));
    const auto fps = full.paragraphs();
    EXPECT_EQ(view_of(fps[1]).jc, "right");
    EXPECT_EQ(view_of(fps[6]).jc, "both");
    EXPECT_EQ(view_of(fps[6]).first_line, 709);
    EXPECT_EQ(view_of(fps[5]).after, 120);
}

TEST_F(AnalyticsFiles, OutcomeShowsALevelInItsColourAndNeverANumber)
{
    const Document empty
        = load(build_outcome_docx(util::parse(R"({"statistics": [1, 2]})"), at("e.docx"), { .today = MARCH_5 }));
    const auto ps = empty.paragraphs();
    // Title, subtitle, date line, level and a note in italics are written for any reply.
    // "statistics" adds nothing, so its numbers do not reach the document.
    ASSERT_EQ(ps.size(), 5u);
    EXPECT_EQ(ps[3].text(), "Оценка вероятности благоприятного исхода: НЕ ОПРЕДЕЛЕНА");
    // Run 0 is the label and run 1 the level. Black is the colour of a level that is not known.
    EXPECT_EQ(runs_of(ps[3])[1].color, "000000");
    EXPECT_EQ(runs_of(ps[4]).front().italic, true);

    struct Case {
        const char* assessment;
        const char* shown;
        const char* colour;
    };
    // The colour is found whatever the case of the word, and the level is shown in capitals. A
    // word outside the table, such as "отличная", is still shown, but in black.
    for (const Case& c : { Case { "средняя", "СРЕДНЯЯ", "9A6400" }, Case { "Средняя", "СРЕДНЯЯ", "9A6400" },
             Case { "отличная", "ОТЛИЧНАЯ", "000000" } }) {
        util::Json d = util::Json::object();
        d["assessment"] = c.assessment;
        // RunView owns its strings, so r stays valid after the temporary Document is gone at the
        // end of this statement.
        const auto r = runs_of(load(build_outcome_docx(d, at("a.docx"))).paragraphs()[3]);
        EXPECT_EQ(r[1].text, QString::fromUtf8(c.shown));
        EXPECT_EQ(r[1].color, QString::fromUtf8(c.colour)) << c.assessment;
        EXPECT_EQ(r[1].bold, true);
    }

    const util::Json d = util::parse(R"({"recommendations": ["Ходатайство"], "conditions": [], "summary": "",
        "factors_against": [{"factor": "Пропуск срока", "weight": "Сильный", "source": "иск"}, {"factor": "Нет акта"}],
        "factors_for": []})");
    const Document doc = load(build_outcome_docx(d, at("f.docx")));
    const QStringList texts = texts_of(doc.paragraphs());
    // mid(5) skips the five paragraphs that open each of these documents. Empty lists and an empty
    // summary give no heading, so only two sections are left.
    EXPECT_EQ(texts.mid(5), (QStringList { "Факторы против", "Рекомендации", "1. Ходатайство" }));
    ASSERT_EQ(doc.tables().size(), 1u);
    const auto rows = doc.tables()[0].rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(fill_of(rows[1].cells()[1]), "D7E3F7");
    // The second factor has no "weight", so its cell stays without a fill, but the row is written
    // all the same.
    EXPECT_EQ(fill_of(rows[2].cells()[1]), "");
    EXPECT_EQ(width_of(rows[1].cells()[0]), cm(9.5).value);
}

TEST_F(AnalyticsFiles, ExpertReviewNumbersTheSectionsItWrites)
{
    struct Verdict {
        const char* overall;
        const char* shown;
        const char* colour;
    };
    // The verdict is put in capitals but not trimmed: " допустимо" keeps its leading space,
    // matches no entry and is black. Table fills differ here, since their lookup does trim.
    for (const Verdict& v : { Verdict { "ДОПУСТИМО", "ДОПУСТИМО", "1F7A4C" },
             Verdict { " допустимо", " ДОПУСТИМО", "000000" }, Verdict { "сомнительно", "СОМНИТЕЛЬНО", "000000" } }) {
        util::Json d = util::Json::object();
        d["overall"] = v.overall;
        const Document doc = load(build_expert_review_docx(d, at("v.docx"), { .today = MARCH_5 }));
        const auto ps = doc.paragraphs();
        ASSERT_EQ(ps.size(), 4u);
        EXPECT_EQ(ps[1].text(), "на заключение эксперта");
        const auto r = runs_of(ps[3]);
        EXPECT_EQ(r[0].text, "Общий вывод: ");
        EXPECT_EQ(r[1].text, QString::fromUtf8(v.shown));
        EXPECT_EQ(r[1].color, QString::fromUtf8(v.colour)) << v.overall;
    }

    // "formal_requirements" is empty, so it gets neither a heading nor a number, and the sections
    // below are numbered 1 to 4 without a gap. The motion type is recognised in spite of the
    // leading spaces, and its heading is written even with no grounds.
    const util::Json d = util::parse(R"({"questions_for_expert": ["Какой методикой?"], "formal_requirements": [],
        "contradictions": ["Даты расходятся"],
        "methodology": [{"issue": "Нет расчёта"}, {"comment": "без ссылок"}, {}],
        "motion": {"type": "  Повторная экспертиза", "grounds": []}})");
    const Document doc = load(build_expert_review_docx(d, at("r.docx"), { .report_name = QStringLiteral("№ 12") }));
    EXPECT_TRUE(doc.tables().empty());
    // Without "overall" there is no verdict line, so the first section follows the date. A remark
    // with only a comment keeps its colon, and {} is dropped.
    EXPECT_EQ(texts_of(doc.paragraphs()).mid(1),
        (QStringList { "на заключение эксперта («№ 12»)", "Дата: " + QDate::currentDate().toString("dd.MM.yyyy"),
            "1. Методика исследования", "• Нет расчёта", "• : без ссылок", "2. Противоречия и неясности",
            "• Даты расходятся", "3. Вопросы для допроса эксперта", "1. Какой методикой?",
            "4. Основания для назначения повторной экспертизы" }));

    const util::Json t = util::parse(R"({"completeness": [{"question": "Вопрос 1", "answered": "Частично"}],
        "motion": {"type": "нет", "grounds": ["x"]}})");
    const Document tdoc = load(build_expert_review_docx(t, at("t.docx")));
    // The type "нет" names no kind of examination, so the motion section is left out although it
    // has grounds. The answers go into a table, which leaves their heading as the last paragraph.
    EXPECT_EQ(texts_of(tdoc.paragraphs()).back(), "1. Полнота ответов на вопросы суда");
    EXPECT_EQ(fill_of(tdoc.tables()[0].rows()[1].cells()[1]), "FBE5B0");
}

TEST_F(AnalyticsFiles, SaveMakesFoldersAndReplacesWithoutLosingTheOldFile)
{
    const fs::path p = at("отчёт.docx");
    build_outcome_docx(util::parse(R"({"summary": "первый"})"), p);
    build_outcome_docx(util::parse(R"({"summary": "второй"})"), p);
    EXPECT_TRUE(docx_text(p).contains(QStringLiteral("второй")));
    // A reply that fails before the save leaves the earlier file.
    EXPECT_THROW(build_outcome_docx(util::parse(R"({"factors_for": [1]})"), p), ReplyShapeError);
    EXPECT_TRUE(docx_text(p).contains(QStringLiteral("второй")));

    // A full disk during the write leaves the earlier document whole.
    SmallMount small(dir / "small", 256 * 1024);
    // Mounting needs rights that an ordinary user may lack. The checks above have run by now, so
    // only the part with the full disk is skipped.
    if (!small.mounted())
        GTEST_SKIP() << "no right to mount a small file system";
    const fs::path q = dir / "small" / "отчёт.docx";
    // The first version is saved while there is still room; it is the one that has to survive.
    build_outcome_docx(util::parse(R"({"summary": "первый"})"), q);
    small.fill();
    util::Json big = util::Json::object();
    std::string text;
    // A docx is a ZIP archive, and one word repeated would shrink to almost nothing. 100003 is
    // prime, so the 20000 numbers all differ: 1 gives 7919 and 13 gives 102947 - 100003 = 2944.
    // The largest product, about 158 million, fits an int.
    for (int i = 0; i < 20000; ++i)
        text += "Слово " + std::to_string(i * 7919 % 100003) + " ";
    big["summary"] = text;
    // Any exception will do, since what matters is that the failure is reported and the old file
    // can still be read.
    EXPECT_ANY_THROW(build_outcome_docx(big, q));
    EXPECT_TRUE(docx_text(q).contains(QStringLiteral("первый")));
}

// --- the motion for a new examination ---

TEST(Motion, KindComesFromTheBeginningOfType)
{
    struct Case {
        const char* motion;
        std::optional<QString> kind;
    };
    // The type is trimmed and lower-cased, then matched by its beginning, so "повтор" is enough
    // but "назначить повторную" is not. The result is in the genitive, ready for "о назначении ...
    // экспертизы". A null or empty motion has no kind.
    const std::vector<Case> cases = {
        { R"({"type": "Повторная"})", QStringLiteral("повторной") },
        { R"({"type": "  ДОПОЛНИТЕЛЬНАЯ экспертиза "})", QStringLiteral("дополнительной") },
        { R"({"type": "повтор"})", QStringLiteral("повторной") },
        { R"({"type": "нет"})", std::nullopt },
        { R"({"type": ""})", std::nullopt },
        { R"({})", std::nullopt },
        { R"(null)", std::nullopt },
        { R"({"type": "назначить повторную"})", std::nullopt },
    };
    for (const Case& c : cases) {
        const util::Json m = util::parse(c.motion);
        EXPECT_EQ(motion_kind(m), c.kind) << c.motion;
        util::Json d = util::Json::object();
        d["motion"] = m;
        if (!c.kind) {
            // The kind decides whether there is a motion at all: without one motion_data returns
            // nothing, whatever else it is given.
            EXPECT_EQ(motion_data(d, std::nullopt, std::nullopt, std::nullopt, {}, std::nullopt), std::nullopt);
        }
    }
}

TEST(Motion, RecordInTheProceduralReplyShape)
{
    const util::Json d = util::parse(R"({"motion": {"type": "повторная",
        "grounds": ["  ", "Эксперт не предупреждён", null, "Нет методики"],
        "proposed_questions": ["Какова стоимость?", ""],
        "proposed_institutions": ["ФБУ РФЦСЭ", "АНО «Эксперт»"]}})");
    const util::Json before = d;
    // Only plaintiffs and defendants reach the header. The witness is left out, the second
    // "Иванов" is dropped as a duplicate, and names under one role keep their order.
    const std::vector<RoleName> parties = { { QStringLiteral("Ответчик"), QStringLiteral("ООО «Север»") },
        { QStringLiteral("Истец"), QStringLiteral("Иванов") }, { QStringLiteral("Свидетель"), QStringLiteral("Х") },
        { QStringLiteral("Истец"), QStringLiteral("Петров") }, { QStringLiteral("Истец"), QStringLiteral("Иванов") } };
    const auto m = motion_data(d, QStringLiteral("АПК"), QStringLiteral("АС г. Москвы"), QStringLiteral("А40-1/2025"),
        parties, QStringLiteral("Иванов"));
    ASSERT_TRUE(m);
    EXPECT_EQ(d, before);
    // The grounds are numbered after blanks and nulls are dropped, so the fourth entry becomes
    // "2.". All questions share one demand, numbered on lines of their own, and the institutions
    // are joined by "; ". The last argument supplies the name before "полагает".
    EXPECT_EQ(util::dumps(*m), util::dumps(util::parse(R"({
        "header": {"court": "АС г. Москвы", "defendant": ["ООО «Север»"], "plaintiff": ["Иванов", "Петров"],
            "case_number": "А40-1/2025"},
        "title": "Ходатайство о назначении повторной судебной экспертизы",
        "body": [{"heading": null, "paragraphs": [
            "В материалах дела имеется заключение эксперта. Иванов полагает, что заключение не может быть положено в основу решения суда по следующим основаниям:",
            "1. Эксперт не предупреждён", "2. Нет методики",
            "В соответствии с ч. 2 ст. 87 АПК РФ в связи с возникшими сомнениями в правильности или обоснованности ранее данного заключения, наличием противоречий в заключении суд может назначить по тем же вопросам повторную экспертизу, проведение которой поручается другому эксперту или другим экспертам.",
            "Рецензия на заключение эксперта прилагается."]}],
        "demands": ["Назначить по делу повторную судебную экспертизу.",
            "Поставить перед экспертом следующие вопросы:\n1) Какова стоимость?",
            "Поручить проведение экспертизы: ФБУ РФЦСЭ; АНО «Эксперт»."],
        "attachments": ["Рецензия на заключение эксперта.", "Документ, подтверждающий полномочия представителя."]})")));

    // Placeholders, the civil code for any other procedure, two demands.
    struct Proc {
        std::optional<QString> procedure;
        const char* basis;
    };
    // The code name is matched exactly: "апк" in small letters falls back to ГПК, just like УПК or
    // no procedure at all. An additional examination rests on part 1 of the article, where the
    // repeated one above used part 2.
    for (const Proc& p : { Proc { QStringLiteral("УПК"), "ч. 1 ст. 87 ГПК РФ" },
             Proc { std::nullopt, "ч. 1 ст. 87 ГПК РФ" }, Proc { QStringLiteral("апк"), "ч. 1 ст. 87 ГПК РФ" },
             Proc { QStringLiteral("КАС"), "ч. 1 ст. 83 КАС РФ" } }) {
        const auto e = motion_data(util::parse(R"({"motion": {"type": "дополнительная"}})"), p.procedure, std::nullopt,
            std::nullopt, {}, std::nullopt);
        ASSERT_TRUE(e);
        // With no parties the header has no keys for them, while the court and the case number are
        // always present, as placeholders if need be.
        EXPECT_EQ(util::dumps((*e)["header"]),
            util::dumps(util::parse(R"({"court": "[УТОЧНИТЬ: наименование суда]", "case_number": "[УТОЧНИТЬ]"})")));
        const auto& paras = (*e)["body"][0]["paragraphs"];
        // The introduction, the legal basis and the note on the attached review remain when there
        // are no grounds.
        ASSERT_EQ(paras.size(), 3u);
        EXPECT_EQ(util::qs(paras[0]),
            "В материалах дела имеется заключение эксперта. Заявитель полагает, что "
            "заключение является недостаточно ясным или неполным по следующим основаниям:");
        EXPECT_TRUE(util::qs(paras[1]).startsWith(
            QStringLiteral("В соответствии с ") + QString::fromUtf8(p.basis) + " в случае"));
        // Without questions their demand is left out, but the one naming an institution stays,
        // with a placeholder for the user to fill in.
        ASSERT_EQ((*e)["demands"].size(), 2u);
        EXPECT_EQ(util::qs((*e)["demands"][0]), "Назначить по делу дополнительную судебную экспертизу.");
        EXPECT_EQ(util::qs((*e)["demands"][1]), "Поручить проведение экспертизы: [УТОЧНИТЬ].");
    }
}

// The motion goes to the procedural builder as its reply.
TEST_F(AnalyticsFiles, MotionIsWrittenByTheProceduralBuilder)
{
    // Nothing is changed between the two steps: the record has to fit the procedural builder as it
    // is, and a renamed key on either side shows up here as missing text.
    const auto m = motion_data(util::parse(R"({"motion": {"type": "повторная", "grounds": ["Нет подписи"]}})"),
        QStringLiteral("ГПК"), QStringLiteral("Тверской районный суд"), QStringLiteral("2-5/2025"),
        { { QStringLiteral("Истец"), QStringLiteral("Иванов") } }, QStringLiteral("Иванов"));
    ASSERT_TRUE(m);
    const fs::path p
        = build_procedural_docx(*m, { .restore = [](const QString& s) { return s; }, .out_dir = dir / "out" });
    const QString t = docx_text(p);
    // Letter case is ignored, so a heading that the builder puts in capitals still matches.
    for (const char* part : { "Тверской районный суд", "Ходатайство о назначении повторной судебной экспертизы",
             "1. Нет подписи", "Рецензия на заключение эксперта." })
        EXPECT_TRUE(t.contains(QString::fromUtf8(part), Qt::CaseInsensitive)) << part;
}
