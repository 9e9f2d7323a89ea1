// Finding a clause in a contract: the paragraph model over runs and revisions,
// the normalised search text, and the four search stages.
#include "docx/redline.h"
#include "redline_fixtures.h"
#include "util/text.h"

#include <gtest/gtest.h>

using namespace verdolina::docx;
using namespace verdolina::docx::redline;
using namespace verdolina::testing;

namespace {

// Marks a stretch of tracked change in the paragraph text. XML cannot hold U+0000, so the mark
// never collides with document characters, and normalize passes it through unchanged, so it is
// still there in the search text to stop a match from running across a revision.
const QChar S(0); // sentinel

// Builds one Para per paragraph node in the order paragraphs() returns them, so the vector index
// is the number later read back as Pos.para. The entries keep raw xmlNode pointers into the tree,
// so the tests hold the Document in the same scope for as long as the vector is used.
std::vector<Para> model(Document& doc)
{
    std::vector<Para> out;
    for (xmlNode* p : paragraphs(doc.body()))
        out.emplace_back(p);
    return out;
}

QStringList texts_of(const std::vector<Para>& paras)
{
    QStringList out;
    for (const Para& p : paras)
        out << p.text;
    return out;
}

} // namespace

TEST(RedlineText, WhiteSpaceAndLowerCaseAgreeWithTheSharedHelpers)
{
    int spaces = 0;
    // Walks all code points up to U+10FFFF, because the two pairs of helpers are separate
    // implementations and a difference in one rare character would make search text and shared
    // text disagree.
    for (char32_t c = 0; c < 0x110000; ++c) {
        spaces += is_ws(c);
        ASSERT_EQ(is_ws(c), verdolina::util::is_space(c)) << std::hex << static_cast<unsigned>(c);
        // Surrogates are compared as white space above but skipped here: a lone one is not a valid
        // code point, so QString::fromUcs4 has no well-formed string to give for it.
        if (c >= 0xD800 && c < 0xE000)
            continue;
        // Two slots, since one code point can lower to two: U+0130 becomes i followed by U+0307,
        // as the normalize cases below also expect.
        char32_t low[2];
        const int n = verdolina::util::lower_code_point(c, low);
        ASSERT_EQ(QString::fromUcs4(low, n), verdolina::util::lower(QString::fromUcs4(&c, 1)))
            << std::hex << static_cast<unsigned>(c);
    }
    // The fixed total catches a change made to both helpers at once, which the comparison in the
    // loop would let through.
    EXPECT_EQ(spaces, 29);
}

TEST(RedlineText, NormalizeMapsEveryCharacterToItsSource)
{
    // The map holds, for each UTF-16 unit of the output, the index of its source unit. In the
    // first case the two leading spaces vanish, so the first letter maps to 2, and the ellipsis at
    // 11 becomes three dots that all map to 11. Dropped characters leave gaps: the soft hyphen at
    // 1 and the zero width space at 3 give 0, 2, 4. Both halves of the surrogate pair map to 2,
    // where the pair starts, so a range can't be cut inside it.
    struct Case {
        QString in, out;
        std::vector<int> map;
    } cases[] = {
        { QStringLiteral("  Ёлка «Да»…"), QStringLiteral("елка\"да\"..."), { 2, 3, 4, 5, 7, 8, 9, 10, 11, 11, 11 } },
        { QStringLiteral("Цена — 5\u00A0000 руб."), QStringLiteral("цена-5000руб."),
            { 0, 1, 2, 3, 5, 7, 9, 10, 11, 13, 14, 15, 16 } },
        { QString(), QString(), {} },
        { QStringLiteral("\u0130"), QStringLiteral("i\u0307"), { 0, 0 } },
        { QStringLiteral("a\u00ADb\u200Bc\uFEFF\u2019`"), QStringLiteral("abc''"), { 0, 2, 4, 6, 7 } },
        { QString(S) + QStringLiteral("¶\U0001D400"), QString(S) + QStringLiteral("¶\U0001D400"), { 0, 1, 2, 2 } },
    };
    for (const Case& c : cases) {
        const Normalized n = normalize(c.in);
        EXPECT_EQ(n.text, c.out) << c.in.toStdString();
        EXPECT_EQ(n.map, c.map) << c.in.toStdString();
    }
}

TEST(RedlineModel, RunsTokensAndSentinels)
{
    // Neighbouring revisions collapse into one sentinel, even with a run between them that has
    // only properties; a run with real text, as in the fourth case, keeps them apart. A deletion
    // inside the paragraph properties concerns the paragraph mark and adds no sentinel. Breaks and
    // carriage returns become a newline and the non-breaking hyphen a plain one, while soft
    // hyphens, symbols, field instructions and empty text elements add nothing. Hyperlinks and
    // simple fields are entered for their runs.
    struct Case {
        QByteArray body;
        QString text;
    } cases[] = {
        { "<w:p><w:r><w:t>ab</w:t><w:tab/><w:t>c</w:t></w:r></w:p>", QStringLiteral("ab\tc") },
        { "<w:p><w:ins w:id=\"1\"><w:r><w:t>x</w:t></w:r><w:r><w:t>y</w:t></w:r></w:ins></w:p>", QString(S) },
        { "<w:p><w:del w:id=\"1\"><w:r><w:delText>x</w:delText></w:r></w:del><w:r><w:rPr><w:b/></w:rPr></w:r>"
          "<w:ins w:id=\"2\"><w:r><w:t>y</w:t></w:r></w:ins></w:p>",
            QString(S) },
        { "<w:p><w:del w:id=\"1\"><w:r><w:delText>x</w:delText></w:r></w:del><w:r><w:t>A</w:t></w:r>"
          "<w:moveFrom w:id=\"2\"><w:r><w:t>y</w:t></w:r></w:moveFrom></w:p>",
            QString(S) + QStringLiteral("A") + S },
        { "<w:p><w:pPr><w:rPr><w:del w:id=\"1\" w:author=\"a\" w:date=\"d\"/></w:rPr></w:pPr>"
          "<w:r><w:t>x</w:t></w:r></w:p>",
            QStringLiteral("x") },
        { "<w:p><w:r><w:t>a</w:t><w:br w:type=\"page\"/><w:softHyphen/><w:sym w:char=\"F0E0\"/><w:cr/>"
          "<w:noBreakHyphen/><w:instrText>PAGE</w:instrText><w:t/></w:r></w:p>",
            QStringLiteral("a\n\n-") },
        { "<w:p><w:hyperlink><w:r><w:t>ссылка</w:t></w:r></w:hyperlink><w:bookmarkStart w:id=\"0\"/>"
          "<w:fldSimple><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>",
            QStringLiteral("ссылка1") },
    };
    for (const Case& c : cases) {
        Document doc = doc_with_body(c.body);
        std::vector<Para> paras = model(doc);
        ASSERT_EQ(paras.size(), 1u) << c.body.toStdString();
        EXPECT_EQ(paras[0].text, c.text) << c.body.toStdString();
        // The text and the chars vector run in parallel, one entry per UTF-16 unit. This has to
        // hold before the loop below may index one by the other's position.
        ASSERT_EQ(paras[0].chars.size(), static_cast<std::size_t>(c.text.size()));
        for (qsizetype i = 0; i < c.text.size(); ++i)
            EXPECT_EQ(paras[0].chars[static_cast<std::size_t>(i)].sentinel(), c.text.at(i) == S);
    }

    Document doc = doc_with_body("<w:p><w:r><w:t>ab</w:t><w:tab/><w:t>c</w:t></w:r></w:p>");
    const Para p(paragraphs(doc.body())[0]);
    xmlNode* r = w_child(p.p, "r");
    const std::vector<xmlNode*> kids = element_children(r);
    // An entry names the run, the token element inside it and the offset within that token. The
    // offset starts again at 0 for each token: b is offset 1 of the first text element, while the
    // tab and c are both offset 0 of their own elements.
    const std::vector<std::tuple<xmlNode*, xmlNode*, int>> want
        = { { r, kids[0], 0 }, { r, kids[0], 1 }, { r, kids[1], 0 }, { r, kids[2], 0 } };
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(std::tuple(p.chars[i].run, p.chars[i].tok, p.chars[i].k), want[i]);
}

TEST(RedlineModel, ParagraphOrderAcrossTablesAndTextBoxes)
{
    // The same box goes into both branches of the AlternateContent and into an inserted run, to
    // show which copies are listed.
    const QByteArray box = "<w:txbxContent><w:p><w:r><w:t>BOX</w:t></w:r></w:p></w:txbxContent>";
    const QByteArray body = para_xml({ QStringLiteral("before") })
        + "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
          "<w:p><w:r><w:t>anchor</w:t></w:r><w:r><mc:AlternateContent "
          "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><mc:Choice Requires=\"wps\">"
        + box + "</mc:Choice><mc:Fallback>" + box
        + "</mc:Fallback></mc:AlternateContent></w:r></w:p>"
          "<w:p><w:ins w:id=\"1\"><w:r><w:t>new</w:t>"
        + box + "</w:r></w:ins></w:p>" + para_xml({ QStringLiteral("after") });
    Document doc = doc_with_body(body);
    // Box paragraphs follow their anchor as entries of their own and do not leak into its text.
    // Both the Choice and the Fallback copy are listed, so BOX appears twice. The box within the
    // insertion is not listed: that whole paragraph shows up as one sentinel.
    EXPECT_EQ(texts_of(model(doc)),
        (QStringList { QStringLiteral("before"), QStringLiteral("cell"), QStringLiteral("anchor"),
            QStringLiteral("BOX"), QStringLiteral("BOX"), QString(S), QStringLiteral("after") }));
}

TEST(RedlineModel, RebuildAfterACutKeepsTheText)
{
    Document doc = doc_with_body(para_xml({ QStringLiteral("Hello world") }));
    Para p(paragraphs(doc.body())[0]);
    // Index 6 is the w of "world". The entry is copied, not referenced, because rebuild() renews
    // the chars and the old run is still needed for the comparison afterwards.
    const CharEntry at = p.chars[6];
    xmlNode* fresh = split_run(at.run, at.tok, at.k);
    // The cut moves text into a new run, so the run, token and offset of the later entries no
    // longer fit the tree until the paragraph is read again. Afterwards the space at 5 is still in
    // the old run, and w is offset 0 of the new one.
    p.rebuild();
    EXPECT_EQ(p.text, QStringLiteral("Hello world"));
    EXPECT_EQ(p.chars[5].run, at.run);
    EXPECT_EQ(p.chars[6].run, fresh);
    EXPECT_EQ(p.chars[6].k, 0);
}

TEST(RedlineHay, TwoParagraphSearchText)
{
    Document doc = doc_with_body(para_xml({ QStringLiteral("Срок: 5 дней.") }) + "<w:p>"
        + run_xml(QStringLiteral("«Акт»")) + "<w:del w:id=\"9\"><w:r><w:delText>x</w:delText></w:r></w:del>"
        + run_xml(QStringLiteral("б")) + "</w:p>");
    std::vector<Para> paras = model(doc);
    const Hay hay = build_hay(paras);
    struct Row {
        QChar c;
        Pos pos;
        bool ws, we;
    };
    // Positions point into the original paragraph text, so they jump where a space was dropped:
    // the colon is at 4 and the digit at 6. The paragraph mark takes the position just past the
    // last character, 13 here. A word can end before a colon or a closing quote, but not before
    // the full stop, which itself carries the end. The letter after a sentinel counts as a word
    // start, and the one after an opening quote does not, since the quote already does.
    const Row rows[] = { { u'с', { 0, 0 }, true, false }, { u'р', { 0, 1 }, false, false },
        { u'о', { 0, 2 }, false, false }, { u'к', { 0, 3 }, false, true }, { u':', { 0, 4 }, false, true },
        { u'5', { 0, 6 }, true, true }, { u'д', { 0, 8 }, true, false }, { u'н', { 0, 9 }, false, false },
        { u'е', { 0, 10 }, false, false }, { u'й', { 0, 11 }, false, false }, { u'.', { 0, 12 }, false, true },
        { u'¶', { 0, 13 }, false, false }, { u'"', { 1, 0 }, true, false }, { u'а', { 1, 1 }, false, false },
        { u'к', { 1, 2 }, false, false }, { u'т', { 1, 3 }, false, true }, { u'"', { 1, 4 }, false, true },
        { S, { 1, 5 }, false, false }, { u'б', { 1, 6 }, true, true }, { u'¶', { 1, 7 }, false, false } };
    ASSERT_EQ(hay.text.size(), 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(hay.text.at(i), rows[i].c) << i;
        EXPECT_EQ(hay.pos[static_cast<std::size_t>(i)], rows[i].pos) << i;
        EXPECT_EQ(hay.wstart[static_cast<std::size_t>(i)], rows[i].ws) << i;
        EXPECT_EQ(hay.wend[static_cast<std::size_t>(i)], rows[i].we) << i;
    }
    // Ranges are half open. The sentinel sits at index 17, so 12 to 17 covers just the quoted word
    // and 12 to 18 takes the sentinel in. A reversed range is empty and crosses nothing.
    EXPECT_FALSE(crosses_sentinel(hay, 12, 17));
    EXPECT_TRUE(crosses_sentinel(hay, 12, 18));
    EXPECT_FALSE(crosses_sentinel(hay, 18, 12));

    std::vector<Para> none;
    EXPECT_TRUE(build_hay(none).text.isEmpty());
    Document empty = doc_with_body("<w:p/>");
    std::vector<Para> one = model(empty);
    const Hay e = build_hay(one);
    // An empty paragraph still contributes its mark, so it has a place in the search text, whereas
    // an empty document gives no text at all.
    EXPECT_EQ(e.text, QStringLiteral("¶"));
    EXPECT_EQ(e.pos[0], (Pos { 0, 0 }));

    // Converts an index counted without paragraph marks into one counted with them. Without marks
    // the text is "abc": index 2 is c, which sits at 3 behind the first mark. Index 3 is past the
    // last letter and gives the full length 5, and so does -1.
    const QString t = QStringLiteral("ab¶c¶");
    EXPECT_EQ(flat_to_hay(t, 0), 0);
    EXPECT_EQ(flat_to_hay(t, 2), 3);
    EXPECT_EQ(flat_to_hay(t, 3), 5);
    EXPECT_EQ(flat_to_hay(t, -1), 5);
}

TEST(RedlineLocate, EveryStage)
{
    // An empty pattern means the change carries none, and an empty found text means find must
    // return nothing. Leading gaps are weighed by normalised length: "Петров Пётр" has 10
    // characters, and the candidates "Петрович" and "Пётр Петрович" have 8 and 12, both 2 away,
    // hence the tie. A gap shorter than the name is accepted when it reaches the paragraph start,
    // as with the lone "Пётр". "подписал акт" leaves just 11 literal characters, which is too few
    // for the wildcard stage.
    struct Case {
        const char* name;
        QStringList paras;
        QString current;
        QString pattern;
        QString found; // the document text the range covers, normalised; empty: not found
        QString how;
    } cases[] = {
        { "typography", { QStringLiteral("Срок  поставки — 10 (десять) рабочих дней.") },
            QStringLiteral("Срок поставки - 10 (десять) рабочих дней."), {},
            QStringLiteral("Срок поставки - 10 (десять) рабочих дней."), QStringLiteral("exact") },
        { "across paragraphs",
            { QStringLiteral("1.1. Арендодатель передаёт помещение."),
                QStringLiteral("Арендатор принимает его по акту.") },
            QStringLiteral("Арендодатель передаёт помещение. Арендатор принимает его по акту."), {},
            QStringLiteral("Арендодатель передаёт помещение.¶Арендатор принимает его по акту."),
            QStringLiteral("exact") },
        { "inner placeholder", { QStringLiteral("Арендатор Петров П.П. обязуется вносить плату ежемесячно") },
            QStringLiteral("Арендатор Петров Пётр обязуется вносить плату ежемесячно"),
            QStringLiteral("Арендатор [ФИО_1] обязуется вносить плату ежемесячно"),
            QStringLiteral("Арендатор Петров П.П. обязуется вносить плату ежемесячно"), QStringLiteral("wildcard") },
        { "leading placeholder",
            { QStringLiteral("Стороны договорились: Сидоров Пётр обязуется вносить плату ежемесячно") },
            QStringLiteral("Петров Пётр обязуется вносить плату ежемесячно"),
            QStringLiteral("[ФИО_1] обязуется вносить плату ежемесячно"),
            QStringLiteral("Сидоров Пётр обязуется вносить плату ежемесячно"), QStringLiteral("wildcard") },
        // The tie goes to «Петрович», which would leave «Петров Пётр»
        // standing before the new wording: not placed.
        { "leading gap shorter than the name",
            { QStringLiteral("Стороны договорились: Петров Пётр Петрович обязуется вносить плату ежемесячно") },
            QStringLiteral("Петров Пётр обязуется вносить плату ежемесячно"),
            QStringLiteral("[ФИО_1] обязуется вносить плату ежемесячно"), {}, {} },
        { "short lead that reaches the paragraph start", { QStringLiteral("Пётр обязуется вносить плату ежемесячно") },
            QStringLiteral("Петров Пётр обязуется вносить плату ежемесячно"),
            QStringLiteral("[ФИО_1] обязуется вносить плату ежемесячно"),
            QStringLiteral("Пётр обязуется вносить плату ежемесячно"), QStringLiteral("wildcard") },
        { "trailing gap shorter than the name",
            { QStringLiteral("Поставщик передаёт товар Петрову Ивану С. в месте нахождения склада") },
            QStringLiteral("Поставщик передаёт товар Петрову Ивану Сергеевичу"),
            QStringLiteral("Поставщик передаёт товар [ФИО_1]"), {}, {} },
        { "trailing placeholder",
            { QStringLiteral("Поставщик передаёт товар Петрову Ивану Сергеевичу в месте нахождения склада") },
            QStringLiteral("Поставщик передаёт товар Петрову Петру"),
            QStringLiteral("Поставщик передаёт товар [ФИО_1]"),
            QStringLiteral("Поставщик передаёт товар Петрову Ивану"), QStringLiteral("wildcard") },
        { "ellipsis to the paragraph end",
            { QStringLiteral("Арендатор обязан содержать помещение в исправном состоянии и производить текущий ремонт "
                             "за свой счёт.") },
            QStringLiteral("Арендатор обязан содержать помещение в исправном состоянии…"), {},
            QStringLiteral("Арендатор обязан содержать помещение в исправном состоянии и производить текущий ремонт "
                           "за свой счёт."),
            QStringLiteral("wildcard") },
        { "ellipsis with nothing to reach",
            { QStringLiteral("Арендатор обязан содержать помещение в исправном состоянии") },
            QStringLiteral("Арендатор обязан содержать помещение в исправном состоянии…"), {},
            QStringLiteral("Арендатор обязан содержать помещение в исправном состоянии"), QStringLiteral("fuzzy") },
        { "too little literal text", { QStringLiteral("Сидоров Пётр подписал акт приёма") },
            QStringLiteral("Петров Пётр подписал акт"), QStringLiteral("[ФИО_1] подписал акт"), {}, {} },
        { "fuzzy with clause number",
            { QStringLiteral(
                "5.2. Арендатор вправе сдавать помещение в субаренду с письменного согласия Арендодателя.") },
            QStringLiteral(
                "Арендатор вправе сдавать помещение в субаренду только с письменного согласия Арендодателя."),
            {}, QStringLiteral("Арендатор вправе сдавать помещение в субаренду с письменного согласия Арендодателя."),
            QStringLiteral("fuzzy") },
        { "fuzzy keeps a number the wording has",
            { QStringLiteral(
                "5.2. Арендатор вправе сдавать помещение в субаренду с письменного согласия Арендодателя.") },
            QStringLiteral("5.2. Арендатор вправе сдавать помещение в субаренду только с письменного согласия "
                           "Арендодателя."),
            {},
            QStringLiteral("5.2. Арендатор вправе сдавать помещение в субаренду с письменного согласия Арендодателя."),
            QStringLiteral("fuzzy") },
        { "two placeholders make one gap", { QStringLiteral("Подписано Ивановым И.И. 01.02.2024 в городе Москве") },
            QStringLiteral("Подписано Петровым 05.05.2020 в городе Москве"),
            QStringLiteral("Подписано [ФИО_1] [ДАТА_1] в городе Москве"),
            QStringLiteral("Подписано Ивановым И.И. 01.02.2024 в городе Москве"), QStringLiteral("wildcard") },
        { "nothing alike", { QStringLiteral("Совсем другой текст договора о поставке") },
            QStringLiteral("Арендатор вносит плату не позднее пятого числа"), {}, {}, {} },
    };
    for (const Case& c : cases) {
        Document doc = doc_with_body(paras_xml(c.paras));
        std::vector<Para> paras = model(doc);
        const Hay hay = build_hay(paras);
        Change ch { c.current, QStringLiteral("x") };
        // The pattern is set only when the case has one, so the other cases exercise the path that
        // works from the current wording alone.
        if (!c.pattern.isEmpty())
            ch.pattern = c.pattern;
        const std::optional<Found> f = find(hay, ch);
        if (c.found.isEmpty()) {
            EXPECT_FALSE(f) << c.name;
            continue;
        }
        ASSERT_TRUE(f) << c.name;
        // The search text has no spaces and is lower case, so the expected wording is normalised
        // before comparing. Paragraph marks survive that step, which is why the case across
        // paragraphs spells one out.
        EXPECT_EQ(hay.text.mid(f->start, f->end - f->start), norm(c.found)) << c.name;
        EXPECT_EQ(f->how, c.how) << c.name;
    }
}

TEST(RedlineLocate, SentinelsTiesAndContainers)
{
    // The first occurrence runs through a deletion; the later one is taken.
    {
        // The split halves would join into the wanted words if the deletion were ignored. The
        // sentinel keeps them apart, so the match has to come from paragraph 1.
        Document doc = doc_with_body("<w:p>" + run_xml(QStringLiteral("срок оп"))
            + "<w:del w:id=\"1\"><w:r><w:delText>x</w:delText></w:r></w:del>" + run_xml(QStringLiteral("латы"))
            + "</w:p>" + para_xml({ QStringLiteral("срок оплаты") }));
        std::vector<Para> paras = model(doc);
        const Hay hay = build_hay(paras);
        const auto f = find(hay, Change { QStringLiteral("срок оплаты"), QStringLiteral("x") });
        ASSERT_TRUE(f);
        EXPECT_EQ(hay.pos[static_cast<std::size_t>(f->start)].para, 1);
    }
    // Two equal paragraphs: the fuzzy match takes the later one.
    {
        // Both copies differ from the needle in the same word and score alike, so only the tie
        // rule decides between paragraphs 0 and 2.
        const QString p = QStringLiteral("Покупатель оплачивает товар в течение десяти дней");
        Document doc = doc_with_body(paras_xml({ p, QStringLiteral("прочее"), p }));
        std::vector<Para> paras = model(doc);
        const Hay hay = build_hay(paras);
        const auto f = find(hay, Change { QStringLiteral("Покупатель оплачивает товар в течение пяти дней"), {} });
        ASSERT_TRUE(f);
        EXPECT_EQ(f->how, QStringLiteral("fuzzy"));
        EXPECT_EQ(hay.pos[static_cast<std::size_t>(f->start)].para, 2);
    }
    // A cell's last paragraph and the next cell never form one range.
    {
        // The wording equals the two cell texts joined, which would match exactly between
        // neighbouring body paragraphs, as the case across paragraphs shows. Here the different
        // containers must rule it out.
        Document doc = doc_with_body("<w:tbl><w:tr><w:tc>" + para_xml({ QStringLiteral("Арендатор обязан") })
            + "</w:tc><w:tc>" + para_xml({ QStringLiteral("платить ежемесячно") }) + "</w:tc></w:tr></w:tbl>");
        std::vector<Para> paras = model(doc);
        const Hay hay = build_hay(paras);
        EXPECT_FALSE(find(hay, Change { QStringLiteral("Арендатор обязан платить ежемесячно"), QStringLiteral("x") }));
    }
    // The fuzzy needle: 19 characters never match, 20 do.
    {
        Document doc = doc_with_body(paras_xml({ QStringLiteral("abcdefghijklmnopqrs") }));
        std::vector<Para> paras = model(doc);
        const Hay hay = build_hay(paras);
        // The needle has 20 characters against a text of 19. The next one has 19 and shares 18
        // with the text, a ratio of 36/38, so it is turned down for its length and not for lack of
        // likeness.
        EXPECT_TRUE(fuzzy(hay, Change { QStringLiteral("abcdefghijklmnopqrsX"), {} }));
        EXPECT_FALSE(fuzzy(hay, Change { QStringLiteral("abcdefghijklmnopqrX"), {} }));
        // Out of work before the comparison ends: nothing is taken.
        EXPECT_FALSE(fuzzy(hay, Change { QStringLiteral("abcdefghijklmnopqrsX"), {} }, 10));
    }
}

TEST(RedlineLocate, ACutReplyIsSearchedNotRefused)
{
    Document doc
        = doc_with_body(paras_xml({ QStringLiteral("5.1. Арендатор обязан вносить плату ежемесячно и в срок") }));
    std::vector<Para> paras = model(doc);
    const Hay hay = build_hay(paras);
    // A high surrogate without its partner, as left when a reply is cut in the middle of a
    // character. It makes the string invalid UTF-16, which the regular expression and the UTF-32
    // conversion both have to cope with.
    const QChar half(0xD83D);
    Change c(QStringLiteral("Арендатор обязан вносить плату ежемесячно…") + half, QStringLiteral("x"),
        QStringLiteral("[ФИО_1] обязан вносить плату ежемесячно") + half);
    EXPECT_NO_THROW(find(hay, c));
    // The last word differs from the document by one letter, so an exact match is impossible even
    // without the stray half, and the result has to come from the fuzzy stage.
    Change d(
        QString(half) + QStringLiteral("Арендатор обязан вносить плату ежемесячно и в сроки"), QStringLiteral("x"));
    const auto f = find(hay, d);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->how, QStringLiteral("fuzzy"));
}

TEST(RedlineLocate, WildcardFields)
{
    // Calls wildcard directly, so the gap fields can be checked without a document. As in the
    // table above, an empty pattern is left unset.
    const auto w = [](const QString& current, const QString& pattern = {}) {
        Change c { current, {} };
        if (!pattern.isEmpty())
            c.pattern = pattern;
        return wildcard(c);
    };
    EXPECT_FALSE(w(QStringLiteral("Без пропусков и без заполнителей вовсе")));
    const auto lead = w(QStringLiteral("… обязуется вносить плату ежемесячно"));
    ASSERT_TRUE(lead);
    // With an ellipsis the lead is the normalised length of the marker itself: three dots give 3,
    // and the bracketed form checked below gives 5.
    EXPECT_EQ(lead->lead, 3);
    EXPECT_FALSE(lead->trail);
    EXPECT_FALSE(lead->to_para_end);
    EXPECT_EQ(w(QStringLiteral("[…] обязуется вносить плату ежемесячно"))->lead, 5);
    // The first literal piece does not occur in the real wording: 12.
    EXPECT_EQ(w(QStringLiteral("Иван обязуется"), QStringLiteral("[ФИО_1] обязуется вносить плату"))->lead, 12);
    const auto trail
        = w(QStringLiteral("Поставщик передаёт товар Петрову"), QStringLiteral("Поставщик передаёт товар [ФИО_1|дат]"));
    ASSERT_TRUE(trail);
    // The gap length comes from the current wording: what follows the literal piece there is
    // "Петрову", 7 characters. A placeholder, unlike a closing ellipsis, does not extend the range
    // to the paragraph end. The part after the bar inside the brackets belongs to the placeholder
    // and stays out of the core.
    EXPECT_EQ(trail->trail, 7);
    EXPECT_FALSE(trail->to_para_end);
    EXPECT_EQ(trail->core->pattern(), QStringLiteral("поставщикпередаеттовар"));
    EXPECT_EQ(trail->trail_values, 7);
    EXPECT_EQ(lead->lead_values, 0) << "an ellipsis stands for no value of the current wording";

    // Placeholders side by side at either end leave several empty pieces:
    // all of them go, and the gap measures both values together.
    const auto two = w(QStringLiteral("Петров Пётр 01.02.2024 обязуется вносить плату 05.03.2024 Москва"),
        QStringLiteral("[ФИО_1] [ДАТА_1] обязуется вносить плату [ДАТА_2]  [АДРЕС_1]"));
    ASSERT_TRUE(two);
    // "Петров Пётр" gives 10 characters and the date another 10, so the lead is 20. At the other
    // end the date and "Москва" give 10 + 6 = 16. The core keeps only the literal text between the
    // two gaps.
    EXPECT_EQ(two->lead, 20);
    EXPECT_EQ(two->lead_values, 20);
    EXPECT_EQ(two->trail, 16);
    EXPECT_EQ(two->core->pattern(), QStringLiteral("обязуетсявноситьплату"));
}

TEST(RedlineSimilarity, RatioAndQuickRatio)
{
    // The ratio is twice the matched characters over the sum of both lengths: a, b, c and d match
    // out of 5 + 4, giving 8/9. Order counts, so the reversed "abc" keeps one match, while
    // quick_ratio compares only which letters occur and how often and gives 1.0. Two empty strings
    // count as equal, which avoids dividing zero by zero.
    EXPECT_DOUBLE_EQ(ratio(U"abxcd", U"abcd"), 8.0 / 9.0);
    EXPECT_DOUBLE_EQ(ratio(U"abc", U"cba"), 2.0 / 6.0);
    EXPECT_DOUBLE_EQ(quick_ratio(U"abc", U"cba"), 1.0);
    EXPECT_DOUBLE_EQ(ratio(U"", U""), 1.0);
    // No junk rule: a long text of one repeated letter still matches whole.
    const std::u32string a(300, U'a');
    EXPECT_DOUBLE_EQ(ratio(a, a), 1.0);
    // The longest block is taken first. That is the unbroken "abcd" at the end of the first
    // string, not the earlier one split by x. Nothing is left after it to pair with the q that
    // closes the second string, and the q at the front lies on the wrong side, so 4 characters
    // match out of 10 + 5.
    EXPECT_DOUBLE_EQ(ratio(U"qabxcdabcd", U"abcdq"), 2.0 * 4 / 15);
}
