// Catalogue documents: requisites lines by legal form, the requisites and
// data tables, the pairing of planned and model appendices, sections, and
// the builder's layout by kind, read back from the written file.
#include "docx/catalogue.h"
#include "para_reader.h"
#include "support/temp_dir.h"
#include "util/path.h"

#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::docx;
using verdolina::testing::read_paragraphs;
using verdolina::testing::TempDir;
using verdolina::testing::view_of;
namespace fs = std::filesystem;

namespace {

// Builds a Record the way a database row would fill it. Column names are UTF-8 literals, and a
// value may be a string or a number, so a test can pass "inn" as "77" or as the integer 0.
Record record(std::initializer_list<std::pair<const char*, storage::DbValue>> cols)
{
    Record r;
    for (const auto& [k, v] : cols)
        r.set(QString::fromUtf8(k), v);
    return r;
}

// Blank paragraphs stay in the result as empty strings. The expected lists below therefore fix the
// vertical gaps of a document as well as its wording, and an index into such a list is also the
// index into the ParaView vector.
QStringList texts(const std::vector<verdolina::testing::ParaView>& ps)
{
    QStringList out;
    for (const auto& p : ps)
        out << p.text;
    return out;
}

// The cells of every table of a written document, row by row.
std::vector<std::vector<std::vector<QString>>> tables_of(const fs::path& p)
{
    std::vector<std::vector<std::vector<QString>>> out;
    // The file is loaded again from disk, so the checks see what was written and not what the
    // builder held in memory. Indices in the result run table, row, cell.
    const Document doc = Document::load(p);
    for (const auto& t : doc.tables())
        out.push_back(t.grid_texts());
    return out;
}

// Keys take the form k1, k2, which cannot collide with the model_N keys that the pairing gives to
// appendices it adds itself.
AppendixPlan plan(int n, const QString& title, bool det = false)
{
    return { .n = n, .key = QStringLiteral("k%1").arg(n), .title = title, .deterministic = det };
}

// Stands in for the caller's placeholder restoration. It replaces in a copy, because
// QString::replace changes the string it is called on and the argument is const.
QString restore(const QString& s)
{
    return QString(s).replace(QStringLiteral("[ОРГ_1]"), QStringLiteral("ООО «Север»"));
}

} // namespace

TEST(PartyBlock, LinesByKindAndShortForm)
{
    // The phone is an empty string and must yield no line, so three lines come out of four filled
    // columns besides the kind.
    const PartyBlock person { QStringLiteral("Истец"), QStringLiteral("Иванов"),
        record(
            { { "kind", "ФЛ" }, { "passport", "4500 1" }, { "inn", "77" }, { "address", "Тверь" }, { "phone", "" } }) };
    EXPECT_EQ(person.detail_lines(),
        (QStringList { QStringLiteral("Паспорт: 4500 1"), QStringLiteral("ИНН: 77"), QStringLiteral("Адрес: Тверь") }));
    // The short form drops the passport and the INN and keeps the address.
    EXPECT_EQ(person.detail_lines(true), QStringList { QStringLiteral("Адрес: Тверь") });
    // For this kind the ogrn column is printed under the label ОГРНИП and the KPP is left out even
    // though it is set. A numeric zero in inn counts as empty, just like an empty string.
    const PartyBlock ip { {}, {}, record({ { "kind", "ИП" }, { "kpp", "1" }, { "ogrn", "3" }, { "inn", 0 } }) };
    EXPECT_EQ(ip.detail_lines(), QStringList { QStringLiteral("ОГРНИП: 3") });
    // A kind with no rules of its own keeps its name but still prints the KPP, unlike the
    // entrepreneur above.
    const PartyBlock odd { {}, {}, record({ { "kind", "ЗАО" }, { "kpp", "5" } }) };
    EXPECT_EQ(odd.kind(), QStringLiteral("ЗАО"));
    EXPECT_EQ(odd.detail_lines(), QStringList { QStringLiteral("КПП: 5") });
    // A record with no kind column falls back to ЮЛ, so the requisites table below can leave the
    // kind out.
    EXPECT_EQ(PartyBlock {}.kind(), QStringLiteral("ЮЛ"));
}

TEST(Tables, RequisitesAndDataTables)
{
    TempDir dir;
    Document doc = Document::blank();
    // An empty party list must add no table at all. Were an empty one added, the three tables
    // indexed below would shift by one.
    requisites_table(doc, {});
    EXPECT_TRUE(doc.tables().empty());
    const PartyBlock a { QStringLiteral("Займодавец"), QStringLiteral("ООО «А»"), record({ { "inn", "1" } }) };
    // The second party has an empty record, so its cell can show no more than role, name, blank
    // and signature.
    const PartyBlock b { QStringLiteral("Заёмщик"), QStringLiteral("Б"), {} };
    requisites_table(doc, { a });
    requisites_table(doc, { a, b }, true);
    // The rows cover two edge cases: the middle one has three cells for two columns, and "Итого"
    // stands both first and last, so that the bold rule can be told apart by position.
    data_table(doc, { QStringLiteral("№"), QStringLiteral("Сумма") },
        { { QStringLiteral("Итого"), QStringLiteral("1") },
            { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("x") },
            { QStringLiteral("Итого"), QStringLiteral("3") } });
    const auto tables = doc.tables();
    ASSERT_EQ(tables.size(), 3u);

    // A lone party in full form gives five paragraphs: role, name, one detail line, a blank and
    // the signature. The size is asserted first because the loop below indexes all five.
    const auto one = tables[0].rows()[0].cells()[0].paragraphs();
    ASSERT_EQ(one.size(), 5u);
    const QString want[] = { QStringLiteral("Займодавец"), QStringLiteral("ООО «А»"), QStringLiteral("ИНН: 1"),
        QString(), QStringLiteral("____________ / ООО «А»") };
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(one[i].text(), want[i]);
    EXPECT_EQ(one[1].runs()[0].bold(), true);
    EXPECT_EQ(docx::w_child(docx::w_child(one[0].runs()[0].node(), "rPr"), "sz"), nullptr); // one party: base size

    const auto short_cell = tables[1].rows()[0].cells()[0].paragraphs();
    ASSERT_EQ(short_cell.size(), 4u); // role, name, blank, signature: no requisites
    EXPECT_EQ(short_cell[1].runs()[0].bold(), false);
    // Word stores sz in half-points, so 24 is 12 pt. The lone party above carries no sz and
    // inherits its size from the style.
    EXPECT_EQ(docx::w_attr(docx::w_child(docx::w_child(short_cell[1].runs()[0].node(), "rPr"), "sz"), "val"),
        QStringLiteral("24"));

    const auto rows = tables[2].rows();
    ASSERT_EQ(rows.size(), 4u);
    // Row 2 was given as "1", "2", "x". The cell beyond the two headings is dropped and the table
    // does not widen.
    EXPECT_EQ(tables[2].grid_texts()[2], (std::vector<QString> { QStringLiteral("1"), QStringLiteral("2") }));
    // Looks at the first run of the first cell of a row. Row 0 is the heading, so the three data
    // rows are 1 to 3.
    const auto bold_of = [&](int r) { return rows[r].cells()[0].paragraphs()[0].runs()[0].bold(); };
    EXPECT_EQ(bold_of(0), true);
    EXPECT_EQ(bold_of(1), false); // "Итого" not in the last row
    // The last row is bold because it opens with "Итого"; the same word in row 1 stays plain.
    EXPECT_EQ(bold_of(3), true);
    EXPECT_EQ(
        docx::w_attr(
            docx::w_child(docx::w_child(rows[1].cells()[0].paragraphs()[0].runs()[0].node(), "rPr"), "sz"), "val"),
        QStringLiteral("22"));
}

TEST(Appendices, NormalisedTitles)
{
    // Normalising strips the "Приложение № 2." prefix, lowers the case and turns ё into е, so a
    // planned title and a model's title can meet in spite of numbering and spelling.
    EXPECT_EQ(norm_title(util::u8(QStringLiteral("Приложение № 2. Акт приёма-передачи"))),
        QStringLiteral("акт приема-передачи"));
    // A title that is nothing but the number normalises to an empty string, which the last pairing
    // case below relies on.
    EXPECT_EQ(norm_title(util::u8(QStringLiteral("Приложение № 3"))), QString());
    EXPECT_EQ(norm_title(nullptr), QString());
    // The title comes from JSON and may be of another type: null gives an empty string and a
    // number gives its digits.
    EXPECT_EQ(norm_title(12), QStringLiteral("12"));
}

// In the first case plan 1 takes model item 0 by its normalised title. The deterministic plan 2
// takes nothing, and the client-generated schedule is not added as an extra either. Item 1 is left
// over and becomes appendix 3. The expected list thus reads plan entries first, extras after.
TEST(Appendices, PairingPassesTiesAndExtras)
{
    // Shortens the raw JSON literals in the table. It takes a narrow string, so the Cyrillic
    // titles are passed on as source bytes.
    const auto j = [](const char* s) { return util::parse(s); };
    // One row of the table. In want, -1 means that the entry has no model item; extra_titles lists
    // the titles of the entries beyond the plan, in order.
    struct Case {
        const char* name;
        std::vector<AppendixPlan> plan;
        util::Json model;
        std::vector<std::pair<int, int>> want; // (plan n, model position or -1)
        std::vector<QString> extra_titles;
    } cases[] = {
        { "containment, schedule, extra",
            { plan(1, QStringLiteral("Акт приёма-передачи")), plan(2, QStringLiteral("График"), true) },
            j(R"([{"title": "Приложение № 1. Акт приема-передачи"}, {"title": "Спецификация"},
                 {"title": "График платежей", "generated_by_client": true}])"),
            { { 1, 0 }, { 2, -1 }, { 3, 1 } }, { QStringLiteral("Спецификация") } },
        { "first two words", { plan(1, QStringLiteral("Акт сверки расчётов")) },
            j(R"([{"title": "Акт сверки взаиморасчётов"}])"), { { 1, 0 } }, {} },
        { "earlier entry wins", { plan(1, QStringLiteral("Акт")), plan(2, QStringLiteral("Акт")) },
            j(R"([{"title": "Акт"}])"), { { 1, 0 }, { 2, -1 } }, {} },
        { "empty plan: positions keep their numbers", {},
            j(R"([{"title": "А"}, {"title": "Б", "generated_by_client": true}, "Текст", {}])"),
            { { 1, 0 }, { 2, 2 }, { 3, 3 } },
            { QStringLiteral("А"), QStringLiteral("Текст"), QStringLiteral("Приложение 3") } },
        { "no model", { plan(1, QStringLiteral("А")) }, nullptr, { { 1, -1 } }, {} },
        { "empty plan title takes the first titled item", { plan(1, QStringLiteral("Приложение № 1")) },
            j(R"([{"title": ""}, {"title": "Смета"}])"), { { 1, 1 }, { 2, 0 } }, { QStringLiteral("Приложение 2") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With the title "Приложение № 1", which normalises to nothing, the plan entry skips the
        // untitled item 0 and takes "Смета" at 1. Item 0 is then an extra numbered 2, and for want
        // of a title it is called "Приложение 2".
        const AppendixMatch got = match_appendices(c.plan, c.model);
        // Fatal on purpose: the loop indexes got and want together and would read past the shorter
        // one.
        ASSERT_EQ(got.size(), c.want.size());
        // Counts separately from i, because titles are listed for the extras alone and not for the
        // planned entries before them.
        std::size_t extra = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first.n, c.want[i].first);
            const int pos = c.want[i].second;
            if (pos < 0) {
                EXPECT_FALSE(got[i].second);
            } else {
                // Must stop the test here, since the comparison below dereferences the pairing.
                ASSERT_TRUE(got[i].second);
                const util::Json& m = c.model[static_cast<std::size_t>(pos)];
                // A model item may be a bare string, as "Текст" is. It is checked through its
                // title and not compared with the paired value.
                if (m.is_object()) {
                    EXPECT_EQ(*got[i].second, m);
                }
            }
            // Entries past the plan were made from the model. Their key holds the position in the
            // reply and not the appendix number: with an empty plan and item 1 skipped, item 2
            // becomes appendix 2 with the key model_2, while item 0 is appendix 1 with model_0.
            if (i >= c.plan.size()) {
                EXPECT_EQ(got[i].first.key, QStringLiteral("model_%1").arg(pos));
                EXPECT_EQ(got[i].first.title, c.extra_titles[extra++]);
                EXPECT_FALSE(got[i].first.deterministic);
            }
        }
    }
}

// GoogleTest constructs the fixture anew for every test, so each has its own directory. Builds
// within one test share it, and there an equal title leads to a numbered file name.
struct Catalogue : ::testing::Test {
    TempDir dir;
    // One legal entity and one individual, so both sets of detail lines show up in a document.
    // Their order matters: the first party is the one whose name stands at the signature of a
    // statement.
    std::vector<PartyBlock> parties { { QStringLiteral("Займодавец"), QStringLiteral("ООО «Север»"),
                                          record({ { "kind", "ЮЛ" }, { "inn", "7701" }, { "address", "Москва" } }) },
        { QStringLiteral("Заёмщик"), QStringLiteral("Иванов И. И."),
            record({ { "kind", "ФЛ" }, { "passport", "4500 1" }, { "address", "Тверь" } }) } };

    // Takes the options by value, so a test can pass a braced temporary and the changes here stay
    // local. The restore function and the folder are overwritten; the parties are filled in when a
    // test gives none, so an empty party list cannot be tested through this helper.
    fs::path build(const char* reply, DocumentOptions o)
    {
        o.restore = restore;
        o.out_dir = dir.path();
        if (o.parties.empty())
            o.parties = parties;
        return build_document_docx(util::parse(reply), o);
    }
};

TEST_F(Catalogue, ContractWithScheduleModelAppendixAndPrompts)
{
    // The title has stray spaces and a small first letter, one body line says the text was
    // prepared by AI, and the table has a short row, a long row and a row that is no array. The
    // expected text and tables show what becomes of each.
    const fs::path p = build(R"({"title": "  договор займа ", "place_date": "г. Москва",
        "body": [{"heading": "1. Предмет", "text": "Займодавец [ОРГ_1] передаёт.\nПодготовлено ИИ."}],
        "appendices": [{"title": "Расчёт [ОРГ_1]", "body": "Текст расчёта",
                        "table": {"columns": ["Наименование", "Кол-во", "Цена"],
                                  "rows": [["Стол", 2], ["Стул", 4, 900, "лишнее"], "строка"]}}]})",
        { .kind_id = QStringLiteral("contract"),
            .doc_title = QStringLiteral("Договор"),
            .appendices = { plan(1, QStringLiteral("Спецификация")), plan(2, QStringLiteral("График платежей"), true) },
            .schedule = ScheduleTable { { QStringLiteral("№"), QStringLiteral("Сумма") },
                { { QStringLiteral("1"), QStringLiteral("100,00") },
                    { QStringLiteral("Итого"), QStringLiteral("100,00") } } } });
    // The file name is trimmed and gets a capital first letter, while the heading in the document
    // is set in capitals throughout.
    EXPECT_EQ(util::path_to_qstring(p.filename()), QStringLiteral("Договор займа.docx"));
    const auto ps = read_paragraphs(p);
    // The line "Подготовлено ИИ." is absent from the expected text. The model's appendix matches
    // neither planned title and so follows them as number 3. Table text does not appear in this
    // list and is checked through tables_of.
    const QStringList want { QStringLiteral("ДОГОВОР ЗАЙМА"), QStringLiteral("г. Москва"), QStringLiteral("1. Предмет"),
        QStringLiteral("Займодавец ООО «Север» передаёт."), QString(), QStringLiteral("Приложения к договору:"),
        QStringLiteral("Приложение № 1 — Спецификация."), QStringLiteral("Приложение № 2 — График платежей."),
        QStringLiteral("Приложение № 3 — Расчёт ООО «Север»."), QString(), QStringLiteral("Реквизиты и подписи сторон"),
        // page 1
        QString(), QStringLiteral("Приложение № 1"), QStringLiteral("к договору"), QStringLiteral("СПЕЦИФИКАЦИЯ"),
        QStringLiteral("[УТОЧНИТЬ: содержание приложения «Спецификация»]"), QString(),
        // page 2
        QString(), QStringLiteral("Приложение № 2"), QStringLiteral("к договору"), QStringLiteral("ГРАФИК ПЛАТЕЖЕЙ"),
        QString(),
        QStringLiteral(
            "График рассчитан программой; суммы округлены до копеек, разница округления учтена в последнем платеже."),
        QString(),
        // page 3
        QString(), QStringLiteral("Приложение № 3"), QStringLiteral("к договору"), QStringLiteral("РАСЧЁТ ООО «СЕВЕР»"),
        QStringLiteral("Текст расчёта"), QString() };
    EXPECT_EQ(texts(ps), want);
    // Spacing is in twentieths of a point, so 240 is 12 pt.
    EXPECT_EQ(ps[0].after, 240);
    EXPECT_EQ(ps[1].after, 240);
    EXPECT_EQ(ps[12].jc, QStringLiteral("right"));
    EXPECT_EQ(ps[13].after, 240);

    const auto tables = tables_of(p);
    // Full requisites, short on each of three pages, the schedule and the model's table.
    ASSERT_EQ(tables.size(), 6u);
    // Cell text joins its paragraphs with line breaks. The full form on the main page carries
    // passport and address; the short one on an appendix page, checked next, has neither.
    EXPECT_EQ(tables[0][0][1],
        QStringLiteral("Заёмщик\nИванов И. И.\nПаспорт: 4500 1\nАдрес: Тверь\n\n____________ / Иванов И. И."));
    EXPECT_EQ(tables[1][0][1], QStringLiteral("Заёмщик\nИванов И. И.\n\n____________ / Иванов И. И."));
    // Tables come in document order: 0 full requisites, 1 short ones of page 1, 2 the schedule, 3
    // short ones of page 2, 4 the model's table, 5 short ones of page 3.
    EXPECT_EQ(tables[2][2], (std::vector<QString> { QStringLiteral("Итого"), QStringLiteral("100,00") }));
    // A heading and two rows: the entry "строка" is dropped. The two-cell row is padded with an
    // empty cell, and the four-cell row loses its last.
    EXPECT_EQ(tables[4].size(), 3u);
    EXPECT_EQ(tables[4][1], (std::vector<QString> { QStringLiteral("Стол"), QStringLiteral("2"), QString() }));
    EXPECT_EQ(
        tables[4][2], (std::vector<QString> { QStringLiteral("Стул"), QStringLiteral("4"), QStringLiteral("900") }));

    // Without a schedule the second page asks for it; the same title takes " (2)".
    const fs::path q = build(R"({"title": "договор займа"})",
        { .kind_id = QStringLiteral("contract"), .appendices = { plan(1, QStringLiteral("График"), true) } });
    EXPECT_EQ(util::path_to_qstring(q.filename()), QStringLiteral("Договор займа (2).docx"));
    EXPECT_TRUE(texts(read_paragraphs(q)).contains(QStringLiteral("[УТОЧНИТЬ: график платежей]")));
}

TEST_F(Catalogue, StatementOpensWithAddresseeAndPartiesAndClosesWithTheSignature)
{
    // The blank attachment is skipped and takes no number; an attachment may be a plain string or
    // an object with a title.
    const fs::path p = build(R"({"header": {"addressee": "Арбитражный суд города Москвы"}, "title": "Заявление",
        "place_date": "г. Москва", "attachments": ["Копия договора", {"title": "Расчёт суммы долга"}, "  "]})",
        { .kind_id = QStringLiteral("statement"), .sign_date = QDate(2025, 3, 5) });
    const auto ps = read_paragraphs(p);
    // The first party is listed with its INN and address, the second with its address alone
    // although its record holds a passport.
    const QStringList want { QStringLiteral("Арбитражный суд города Москвы"), QStringLiteral("Займодавец: ООО «Север»"),
        QStringLiteral("ИНН: 7701"), QStringLiteral("Адрес: Москва"), QStringLiteral("Заёмщик: Иванов И. И."),
        QStringLiteral("Адрес: Тверь"), QString(), QStringLiteral("ЗАЯВЛЕНИЕ"), QString(),
        QStringLiteral("Приложения:"), QStringLiteral("1. Копия договора"), QStringLiteral("2. Расчёт суммы долга"),
        QString(), QStringLiteral("05.03.2025\t\t____________ / ООО «Север»") };
    EXPECT_EQ(texts(ps), want);
    EXPECT_TRUE(ps[0].is_bold());
    // 4535 twips is about 8 cm, which moves the header block to the right part of the page.
    EXPECT_EQ(ps[0].left, 4535);
    // Paragraphs 3 and 5 are the last lines of the two parties; each closes its block with 120
    // twips, or 6 pt.
    EXPECT_EQ(ps[3].after, 120);
    EXPECT_EQ(ps[5].after, 120);
    EXPECT_TRUE(tables_of(p).empty());

    // The caller's addressee when the reply has none; a text header is no header.
    const auto q = read_paragraphs(build(R"({"header": "x"})",
        { .kind_id = QStringLiteral("complaint"),
            .doc_title = QStringLiteral("Жалоба"),
            .addressee = QStringLiteral("В суд") }));
    EXPECT_EQ(q[0].text, QStringLiteral("В суд"));
    // Without a signing date the line keeps a blank to fill in by hand. The first party still
    // signs.
    EXPECT_EQ(q.back().text, QStringLiteral("«___» ____________ 20__ г.\t\t____________ / ООО «Север»"));
}

TEST_F(Catalogue, PowerOfAttorneyActAndBadReplies)
{
    const fs::path p = build(R"({"title": "Доверенность", "subtitle": "на представление", "attachments": ["Копия"],
        "appendices": [{"title": "Перечень"}]})",
        { .kind_id = QStringLiteral("power_of_attorney") });
    const auto ps = read_paragraphs(p);
    // The title gives up its spacing when a subtitle follows, so the gap stands below the pair.
    EXPECT_EQ(ps[0].after, 0);
    EXPECT_EQ(ps[1].after, 240); // the subtitle takes the 12 pt
    const QStringList t = texts(ps);
    EXPECT_TRUE(t.contains(QStringLiteral("Сведения о сторонах")));
    EXPECT_TRUE(t.contains(QStringLiteral("1. Копия")));
    // Outside the contract kind, the appendix page refers to the document by its title instead of
    // "к договору".
    EXPECT_TRUE(t.contains(QStringLiteral("к документу «Доверенность»")));
    EXPECT_EQ(tables_of(p).size(), 1u); // no requisites on its appendix page

    const auto act = texts(read_paragraphs(
        build(R"({"title": "Акт приёма-передачи", "attachments": ["Копия"]})", { .kind_id = QStringLiteral("act") })));
    // The act's reply does carry an attachment, so the missing heading comes from the kind and not
    // from empty data.
    EXPECT_FALSE(act.contains(QStringLiteral("Приложения:")));

    // Two shapes that must be refused: a reply that is an array at the top, and an attachment that
    // is a number, neither text nor object.
    for (const char* bad : { R"([1])", R"({"attachments": [5]})" })
        EXPECT_THROW(build(bad, { .kind_id = QStringLiteral("statement") }), ReplyShapeError);
}
