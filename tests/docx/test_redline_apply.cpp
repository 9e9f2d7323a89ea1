// Writing tracked changes: the revision primitives, one edit, the driver
// with its appended clauses and the settings switch, the read-only views of
// the result, the document from recognised text and saving a copy.
#include "docx/errors.h"
#include "docx/redline.h"
#include "platform/atomic_file.h"
#include "redline_fixtures.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <random>
#include <set>

using namespace verdolina::docx;
using namespace verdolina::docx::redline;
using namespace verdolina::testing;
namespace fs = std::filesystem;

namespace {

// A fixed moment in place of the current time, so that the date attribute of each revision can be
// compared literally.
const QDateTime kWhen(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);

// Sets nothing but the time. The author keeps its default, which is the name that kRev expects.
RedlineOptions at_fixed_time()
{
    RedlineOptions o;
    o.when = kWhen;
    return o;
}

// For tests that call the primitives directly, without the driver. The text and the QDateTime give
// the same moment, and kRev repeats it, so the three have to be changed together.
Ctx context(Document& doc)
{
    return Ctx(doc, AUTHOR, QStringLiteral("2026-03-04T05:06:07Z"), kWhen);
}

QString body_of(Document& doc)
{
    return bare(doc.body());
}

// Saving twice into one folder under the default name writes over the earlier file; a test that
// needs both versions has to pass a name.
fs::path saved(Document& doc, const TempDir& dir, const char* name = "out.docx")
{
    const fs::path p = dir / name;
    doc.save(p);
    return p;
}

const char* kRev = "w:author=\"Вердолина\" w:date=\"2026-03-04T05:06:07Z\"";

// Returns an opening tag without its end, such as <w:del w:id="1001" with author and date after
// it. The expected strings add "/>" for an empty paragraph mark and ">" for an element that wraps
// runs.
QString rev(const char* tag, int id)
{
    return QStringLiteral("<w:%1 w:id=\"%2\" %3").arg(QLatin1String(tag)).arg(id).arg(QString::fromUtf8(kRev));
}

} // namespace

TEST(RedlinePrimitives, IdsStartAboveTheHighestWholeNumber)
{
    // The first new id is the highest existing one plus 1001, with anything below zero counted as
    // zero: 5 gives 1006, and -50 gives 1001 as an empty document does. Values that are not whole
    // numbers of a usable size are passed over, so in the last row the 25 digits, "7a" and the
    // empty id are ignored and 12 leads to 1013.
    struct Case {
        QByteArray body;
        std::int64_t first;
    } cases[] = {
        { "<w:p/>", 1001 },
        { "<w:p><w:bookmarkStart w:id=\"5\" w:name=\"x\"/></w:p>", 1006 },
        { "<w:p><w:bookmarkStart w:id=\"-50\" w:name=\"x\"/></w:p>", 1001 },
        { "<w:p><w:bookmarkStart w:id=\"1234567890123456789012345\" w:name=\"x\"/>"
          "<w:bookmarkStart w:id=\"7a\"/><w:bookmarkStart w:id=\"\"/><w:bookmarkStart w:id=\"12\"/></w:p>",
            1013 },
    };
    for (const Case& c : cases) {
        Document doc = doc_with_body(c.body);
        Ids ids(doc.root());
        EXPECT_EQ(ids.next(), QString::number(c.first)) << c.body.toStdString();
        EXPECT_EQ(ids.next(), QString::number(c.first + 1));
    }
}

TEST(RedlinePrimitives, MakeRunSplitRunAndIsolate)
{
    Document doc = doc_with_body("<w:p/>");
    xmlDoc* x = doc.main_xml();
    xmlNode* rpr = make_w(x, "rPr");
    add_w(rpr, "b");
    // A tab stays inside the text, a line break becomes w:br and splits the text in two, and the
    // control character, which XML 1.0 does not allow, becomes a space.
    xmlNode* r = make_run(x, QStringLiteral("один\tраз\nдва\u0001"), rpr);
    EXPECT_EQ(bare(r),
        QStringLiteral("<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">один\tраз</w:t><w:br/>"
                       "<w:t xml:space=\"preserve\">два </w:t></w:r>"));
    // The run was never put into a document, so the test has to free it. It holds its own copy of
    // the properties, which is why rpr is freed separately.
    xmlFreeNode(r);
    xmlFreeNode(rpr);
    // Even an empty text gives a run with a w:t, and without properties there is no w:rPr.
    r = make_run(x, QString(), nullptr);
    EXPECT_EQ(bare(r), QStringLiteral("<w:r><w:t xml:space=\"preserve\"/></w:r>"));
    xmlFreeNode(r);

    // Cuts: at 0 of the first token nothing; inside a w:t; before a later token; after a tab.
    Document d2 = doc_with_body("<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>abcde</w:t><w:tab/><w:t>f</w:t></w:r></w:p>");
    xmlNode* p = w_child(d2.body(), "p");
    xmlNode* run = w_child(p, "r");
    // Index 0 is the w:rPr, so the tokens are the text "abcde" at 1, the tab at 2 and the text "f"
    // at 3.
    const std::vector<xmlNode*> toks = element_children(run);
    // There is nothing before the cut, so the run itself comes back and no empty run is left in
    // front of it.
    EXPECT_EQ(split_run(run, toks[1], 0), run);
    // The cut after three characters leaves "abc" in the old run and returns a new one with "de"
    // and all that follows, under a copy of the properties. The later tokens are moved and not
    // copied, so the pointers in toks remain usable for the next cut.
    xmlNode* tail = split_run(run, toks[1], 3);
    EXPECT_EQ(bare(p),
        QStringLiteral(
            "<w:p><w:r><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\">abc</w:t></w:r>"
            "<w:r><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\">de</w:t><w:tab/><w:t>f</w:t></w:r></w:p>"));
    // A tab is one character long, so offset 1 means just behind it: the tab stays in the left run
    // and only "f" moves on.
    xmlNode* after_tab = split_run(tail, toks[2], 1);
    EXPECT_EQ(bare(after_tab), QStringLiteral("<w:r><w:rPr><w:i/></w:rPr><w:t>f</w:t></w:r>"));
    // The previous cut has moved this token into after_tab, so it is no longer a child of the run
    // passed in, and that is refused as a programming error.
    EXPECT_THROW(split_run(tail, toks[3], 0), std::logic_error);

    Document d3 = doc_with_body(para_xml({ QStringLiteral("Hello world"), QStringLiteral("!") }));
    Para para(w_child(d3.body(), "p"));
    // An empty range returns no runs and makes no cut, so the positions used next still fit the
    // paragraph.
    EXPECT_TRUE(isolate(para, 3, 3).empty());
    // "Hello world" takes positions 0 to 11 and "!" the last one, so this range is exactly one run
    // and needs no cut.
    const std::vector<xmlNode*> whole = isolate(para, 11, 12);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(paragraph_text(para.p), QStringLiteral("Hello world!"));
    // Positions 6 to 9 lie inside the first run, so it is cut on both sides into "Hello ", "wor"
    // and "ld". With "!" that makes the four runs counted below.
    const std::vector<xmlNode*> mid = isolate(para, 6, 9);
    ASSERT_EQ(mid.size(), 1u);
    EXPECT_EQ(run_text(mid[0]), QStringLiteral("wor"));
    EXPECT_EQ(w_children(para.p, "r").size(), 4u);
}

TEST(RedlinePrimitives, MarkParagraphKeepsSchemaOrder)
{
    // The schema fixes the order of children here. A new w:rPr goes before w:sectPr and
    // w:pPrChange, and the revision mark goes before formatting such as w:b but after an existing
    // w:ins. A paragraph that already carries the same mark is left as it is, with no second one.
    struct Case {
        QByteArray p;
        const char* kind;
        QString want;
    } cases[] = {
        { "<w:p><w:r><w:t>x</w:t></w:r></w:p>", "del",
            QStringLiteral("<w:p><w:pPr><w:rPr>%1/></w:rPr></w:pPr><w:r><w:t>x</w:t></w:r></w:p>")
                .arg(rev("del", 1001)) },
        { "<w:p><w:pPr><w:jc w:val=\"both\"/><w:sectPr/><w:pPrChange w:id=\"1\"/></w:pPr></w:p>", "del",
            QStringLiteral("<w:p><w:pPr><w:jc w:val=\"both\"/><w:rPr>%1/></w:rPr><w:sectPr/>"
                           "<w:pPrChange w:id=\"1\"/></w:pPr></w:p>")
                .arg(rev("del", 1001)) },
        { "<w:p><w:pPr><w:rPr><w:ins w:id=\"1\" w:author=\"a\" w:date=\"d\"/><w:b/></w:rPr></w:pPr></w:p>", "del",
            QStringLiteral("<w:p><w:pPr><w:rPr><w:ins w:id=\"1\" w:author=\"a\" w:date=\"d\"/>%1/><w:b/></w:rPr>"
                           "</w:pPr></w:p>")
                .arg(rev("del", 1001)) },
        { "<w:p><w:pPr><w:rPr><w:b/></w:rPr></w:pPr></w:p>", "ins",
            QStringLiteral("<w:p><w:pPr><w:rPr>%1/><w:b/></w:rPr></w:pPr></w:p>").arg(rev("ins", 1001)) },
        { "<w:p><w:pPr><w:rPr><w:del w:id=\"1\" w:author=\"a\" w:date=\"d\"/></w:rPr></w:pPr></w:p>", "del",
            QStringLiteral(
                "<w:p><w:pPr><w:rPr><w:del w:id=\"1\" w:author=\"a\" w:date=\"d\"/></w:rPr></w:pPr></w:p>") },
    };
    for (const Case& c : cases) {
        Document doc = doc_with_body(c.p);
        Ctx ctx = context(doc);
        // Sets the counter so that the next id is 1001 for each row; the rows that already hold id
        // 1 would otherwise start at 1002.
        ctx.ids.n = 1000;
        xmlNode* p = w_child(doc.body(), "p");
        mark_paragraph(p, ctx, c.kind);
        EXPECT_EQ(bare(p), c.want) << c.p.toStdString();
    }
}

TEST(RedlinePrimitives, CommentAnchorsOrNothingAtAll)
{
    Document doc = doc_with_body(para_xml({ QStringLiteral("x") }));
    Ctx ctx = context(doc);
    xmlNode* p = w_child(doc.body(), "p");
    // The vertical tab separates two lines of the comment, which become two paragraphs in the
    // comments part, as counted below.
    add_comment(ctx, w_child(p, "r"), w_child(p, "r"), QStringLiteral("первая\u000Bвторая"));
    EXPECT_EQ(bare(p),
        QStringLiteral("<w:p><w:commentRangeStart w:id=\"0\"/><w:r><w:t xml:space=\"preserve\">x</w:t></w:r>"
                       "<w:commentRangeEnd w:id=\"0\"/><w:r><w:commentReference w:id=\"0\"/></w:r></w:p>"));
    const QByteArray comments = doc.package().part_bytes(QStringLiteral("word/comments.xml"));
    EXPECT_EQ(comments.count("<w:p>"), 2);
    EXPECT_TRUE(comments.contains("w:initials=\"ВЛ\""));

    // A comments part that cannot be read: the tree stays exactly as it was.
    Document broken = doc_with_related(para_xml({ QStringLiteral("x") }), "comments", "<w:comments");
    Ctx bctx = context(broken);
    const QString before = body_of(broken);
    xmlNode* bp = w_child(broken.body(), "p");
    add_comment(bctx, w_child(bp, "r"), w_child(bp, "r"), QStringLiteral("c"));
    EXPECT_EQ(body_of(broken), before);
}

TEST(RedlineApply, ThreeRunsGiveThreeDeletionsAndOneInsertion)
{
    // Four runs with three kinds of formatting; the edit begins in the second and ends one
    // character into the fourth.
    Document doc = doc_with_body("<w:p>" + run_xml(QStringLiteral("Срок "))
        + run_xml(QStringLiteral("оплаты — "), "<w:rPr><w:b/></w:rPr>")
        + run_xml(QStringLiteral("10 дней"), "<w:rPr><w:i/></w:rPr>") + run_xml(QStringLiteral(". Иное.")) + "</w:p>");
    // The quoted text has a hyphen where the document has a dash, and the match still counts as
    // exact. The new wording ends with a full stop that the quote lacks, so the stop standing
    // behind the match is deleted too; otherwise the accepted text would read "дней.. Иное".
    std::vector<Change> changes { { QStringLiteral("оплаты - 10 дней"), QStringLiteral("оплаты — 5 дней."), {},
        QStringLiteral("Риск: высокий") } };
    const RedlineResult r = apply_changes(doc, changes, at_fixed_time());
    ASSERT_EQ(r.applied.size(), 1u);
    // The result points into the caller's vector and does not copy the changes, so the vector must
    // outlive the result and must not be resized meanwhile. The way a match was found is written
    // back into the same elements.
    EXPECT_EQ(r.applied[0], &changes[0]);
    EXPECT_EQ(changes[0].how, QStringLiteral("exact"));
    // One deletion for each run, because each keeps its own formatting for the case that the edit
    // is rejected. The new text is a single insertion with the formatting of the first deleted
    // run, here bold. The comment range encloses all of them, and the fourth run is cut so that
    // only its full stop is deleted.
    const QString want = QStringLiteral(
        "<w:body><w:p><w:r><w:t xml:space=\"preserve\">Срок </w:t></w:r><w:commentRangeStart w:id=\"0\"/>"
        "%1><w:r><w:rPr><w:b/></w:rPr><w:delText xml:space=\"preserve\">оплаты — </w:delText></w:r></w:del>"
        "%2><w:r><w:rPr><w:i/></w:rPr><w:delText xml:space=\"preserve\">10 дней</w:delText></w:r></w:del>"
        "%3><w:r><w:delText xml:space=\"preserve\">.</w:delText></w:r></w:del>"
        "%4><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">оплаты — 5 дней.</w:t></w:r></w:ins>"
        "<w:commentRangeEnd w:id=\"0\"/><w:r><w:commentReference w:id=\"0\"/></w:r>"
        "<w:r><w:t xml:space=\"preserve\"> Иное.</w:t></w:r></w:p></w:body>")
                             .arg(rev("del", 1001), rev("del", 1002), rev("del", 1003), rev("ins", 1004));
    EXPECT_EQ(body_of(doc), want);

    TempDir dir;
    const fs::path p = saved(doc, dir);
    EXPECT_EQ(accepted_text(p), QStringLiteral("Срок оплаты — 5 дней. Иное."));
    EXPECT_EQ(rejected_text(p), QStringLiteral("Срок оплаты — 10 дней. Иное."));
    EXPECT_TRUE(validate_docx(p).isEmpty()) << validate_docx(p).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(
        revision_counts(p), (std::map<std::string, std::int64_t> { { "comments", 1 }, { "del", 3 }, { "ins", 1 } }));
}

TEST(RedlineApply, PunctuationDeletionOnlyAndParagraphs)
{
    // In the first row the new wording ends with a semicolon, so the full stop behind the match is
    // not taken in. In the second, a blank proposal only deletes, and the spaces on both sides
    // remain. In the third, the space in the quote matches the border of two paragraphs, and the
    // lines of the proposal, trimmed, are spread over them. In the last, "¶" matches the border
    // itself, but the paragraph mark survives, so "Конец" is not joined on.
    struct Case {
        const char* name;
        QStringList paras;
        Change change;
        QString accepted;
        QString rejected;
    } cases[] = {
        { "dot kept outside for a semicolon", { QStringLiteral("Оплата в срок. Далее") },
            { QStringLiteral("Оплата в срок"), QStringLiteral("Оплата вовремя;") },
            QStringLiteral("Оплата вовремя;. Далее"), QStringLiteral("Оплата в срок. Далее") },
        { "pure deletion", { QStringLiteral("Первое. Лишнее условие. Второе.") },
            { QStringLiteral("Лишнее условие."), QStringLiteral("  "), {}, QStringLiteral("убрать") },
            QStringLiteral("Первое.  Второе."), QStringLiteral("Первое. Лишнее условие. Второе.") },
        { "two paragraphs",
            { QStringLiteral("Арендатор обязан"), QStringLiteral("платить ежемесячно."), QStringLiteral("Конец") },
            { QStringLiteral("обязан платить"), QStringLiteral("\n обязуется\nвносить плату \n") },
            QStringLiteral("Арендатор обязуется\nвносить плату ежемесячно.\nКонец"),
            QStringLiteral("Арендатор обязан\nплатить ежемесячно.\nКонец") },
        { "range ending at a separator",
            { QStringLiteral("Арендатор обязан платить ежемесячно"), QStringLiteral("Конец") },
            { QStringLiteral("Арендатор обязан платить ежемесячно¶"), QStringLiteral("Новый текст") },
            QStringLiteral("Новый текст\nКонец"), QStringLiteral("Арендатор обязан платить ежемесячно\nКонец") },
    };
    for (Case& c : cases) {
        Document doc = doc_with_body(paras_xml(c.paras));
        // A copy, since apply_changes writes its findings into the changes it is given.
        std::vector<Change> changes { c.change };
        const RedlineResult r = apply_changes(doc, changes, at_fixed_time());
        ASSERT_EQ(r.applied.size(), 1u) << c.name;
        TempDir dir;
        const fs::path p = saved(doc, dir);
        EXPECT_EQ(accepted_text(p), c.accepted) << c.name;
        EXPECT_EQ(rejected_text(p), c.rejected) << c.name;
        EXPECT_TRUE(validate_docx(p).isEmpty()) << c.name;
    }
}

TEST(RedlineApply, EmptyRangeAppendsTheInsertionToItsParagraph)
{
    // The first paragraph has no text and no run, so the only thing to select in it is the
    // separator at position 0.
    Document doc = doc_with_body("<w:p/>" + para_xml({ QStringLiteral("Конец") }));
    std::vector<Para> paras;
    for (xmlNode* p : paragraphs(doc.body()))
        paras.emplace_back(p);
    const Hay hay = build_hay(paras);
    Ctx ctx = context(doc);
    // Called directly with the range from 0 to 1, without a search. The range holds no characters
    // to delete, so the insertion and the comment anchors have to find their place without a
    // neighbouring run.
    apply(ctx, hay, 0, 1, Change { QStringLiteral("¶"), QStringLiteral("Вставка"), {}, QStringLiteral("к") });
    xmlNode* first = w_child(doc.body(), "p");
    EXPECT_EQ(bare(first),
        QStringLiteral("<w:p><w:commentRangeStart w:id=\"0\"/>%1><w:r><w:t xml:space=\"preserve\">Вставка</w:t></w:r>"
                       "</w:ins><w:commentRangeEnd w:id=\"0\"/><w:r><w:commentReference w:id=\"0\"/></w:r></w:p>")
            .arg(rev("ins", 1001)));
}

TEST(RedlineDriver, ListsSkipsAndAdditions)
{
    Document doc = doc_with_body(
        paras_xml({ QStringLiteral("1. Срок поставки — 10 дней."), QStringLiteral("2. Покупатель оплачивает товар.") })
        + "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>");
    // One row for each outcome. A blank quote is reported as not found. The second differs from
    // the document only in case, spacing, the dash and a soft hyphen, so there is nothing to edit
    // and it lands in neither list. The third is applied. The fourth quotes the text the third has
    // just deleted, so it is no longer found, and the last never existed.
    std::vector<Change> changes {
        { QStringLiteral("  "), QStringLiteral("x") },
        { QStringLiteral("Срок поставки - 10 дней"), QStringLiteral("СРОК  поставки — 10 дней\u00AD") },
        { QStringLiteral("Покупатель оплачивает товар"), QStringLiteral("Покупатель оплачивает товар и доставку") },
        { QStringLiteral("Покупатель оплачивает товар"), QStringLiteral("Второй раз") },
        { QStringLiteral("Несуществующий пункт договора"), QStringLiteral("x") },
    };
    // The blank first addition is skipped silently: it is not inserted and is in none of the
    // lists.
    std::vector<Change> additions { { {}, QStringLiteral("   ") },
        { {}, QStringLiteral(" 3. Споры решаются в суде.\nСтрока два "), {}, QStringLiteral("Нет условия о спорах") },
        { {}, QStringLiteral("4. Прочее.") } };
    RedlineOptions o = at_fixed_time();
    o.additions = additions;
    o.additions_heading = QStringLiteral("Дополнительные условия");
    const RedlineResult r = apply_changes(doc, changes, o);
    EXPECT_EQ(r.not_found, (std::vector<Change*> { &changes[0], &changes[3], &changes[4] }));
    EXPECT_EQ(r.applied, (std::vector<Change*> { &changes[2] }));
    EXPECT_EQ(r.inserted, (std::vector<Change*> { &additions[1], &additions[2] }));
    EXPECT_FALSE(changes[0].how);
    EXPECT_FALSE(changes[1].how);
    EXPECT_FALSE(r.path);

    const std::vector<xmlNode*> blocks = element_children(doc.body());
    // Two old paragraphs, the heading, two additions and the section properties, which must remain
    // the last child of the body.
    ASSERT_EQ(blocks.size(), 6u);
    EXPECT_TRUE(is_w(blocks.back(), "sectPr"));
    // The applied edit used ids 1001 and 1002, so the heading starts at 1003. An added paragraph
    // needs two revisions: one on its mark, so that rejecting removes the paragraph itself, and
    // one around its text.
    EXPECT_EQ(bare(blocks[2]),
        QStringLiteral("<w:p><w:pPr><w:rPr>%1/></w:rPr></w:pPr>%2><w:r><w:rPr><w:b/></w:rPr>"
                       "<w:t xml:space=\"preserve\">Дополнительные условия</w:t></w:r></w:ins></w:p>")
            .arg(rev("ins", 1003), rev("ins", 1004)));
    // The line break inside an addition becomes w:br and does not start a second paragraph, and
    // the spaces around the text are trimmed. The reason given with the addition becomes its
    // comment.
    EXPECT_EQ(bare(blocks[3]),
        QStringLiteral("<w:p><w:pPr><w:rPr>%1/></w:rPr></w:pPr><w:commentRangeStart w:id=\"0\"/>%2><w:r>"
                       "<w:t xml:space=\"preserve\">3. Споры решаются в суде.</w:t><w:br/>"
                       "<w:t xml:space=\"preserve\">Строка два</w:t></w:r></w:ins><w:commentRangeEnd w:id=\"0\"/>"
                       "<w:r><w:commentReference w:id=\"0\"/></w:r></w:p>")
            .arg(rev("ins", 1005), rev("ins", 1006)));
    TempDir dir;
    const fs::path p = saved(doc, dir);
    EXPECT_EQ(rejected_text(p), QStringLiteral("1. Срок поставки — 10 дней.\n2. Покупатель оплачивает товар."));
    EXPECT_TRUE(validate_docx(p).isEmpty());

    // A second call starts above every id of the first.
    std::vector<Change> more { { QStringLiteral("Срок поставки"), QStringLiteral("Срок отгрузки") } };
    apply_changes(doc, more, at_fixed_time());
    // The first call ended at 1008: two ids for the edit and two for each of the three added
    // paragraphs. The second call starts at 1008 + 1001 = 2009.
    EXPECT_TRUE(bare(doc.body()).contains(QStringLiteral("w:id=\"2009\"")));
}

// Placeholders side by side at an end of the anonymised wording: the
// deletion takes in all of the values they stand for, and an edit whose
// deletion would stop inside them is left for the lawyer.
TEST(RedlineDriver, PlaceholdersSideBySideDeleteTheWholeValues)
{
    // In the placed rows the document has a comma that the quote lacks, so the quote does not
    // match as it stands, and the pattern with placeholders has to find the place. In the last row
    // "Петрович" stands between the quoted name and the next word, so the deletion would end
    // within the full name.
    struct Case {
        const char* name;
        QString para;
        QString current;
        QString pattern;
        QString proposed;
        QString accepted; // empty: not placed, the document unchanged
    } cases[] = {
        { "two at the start", QStringLiteral("Стороны договорились: Петров Пётр, 01.02.2024, обязуется вносить плату."),
            QStringLiteral("Петров Пётр 01.02.2024 обязуется вносить плату"),
            QStringLiteral("[ФИО_1] [ДАТА_1] обязуется вносить плату"), QStringLiteral("Петров Пётр вносит плату"),
            QStringLiteral("Стороны договорились: Петров Пётр вносит плату.") },
        { "two at the end", QStringLiteral("Поставщик передаёт товар Петрову Петру, 01.02.2024. Иное условие."),
            QStringLiteral("Поставщик передаёт товар Петрову Петру 01.02.2024"),
            QStringLiteral("Поставщик передаёт товар [ФИО_1] [ДАТА_1]"),
            QStringLiteral("Поставщик передаёт товар покупателю."),
            QStringLiteral("Поставщик передаёт товар покупателю. Иное условие.") },
        { "three in a row",
            QStringLiteral("Арендатор — Петров Пётр 01.02.2024, г. Москва, обязуется вносить плату ежемесячно."),
            QStringLiteral("Петров Пётр 01.02.2024 г. Москва обязуется вносить плату ежемесячно"),
            QStringLiteral("[ФИО_1] [ДАТА_1] [АДРЕС_1] обязуется вносить плату ежемесячно"),
            QStringLiteral("обязуется вносить плату ежеквартально"),
            QStringLiteral("Арендатор — обязуется вносить плату ежеквартально.") },
        { "a gap that would stop inside the name",
            QStringLiteral("Стороны договорились: Петров Пётр Петрович обязуется вносить плату ежемесячно"),
            QStringLiteral("Петров Пётр обязуется вносить плату ежемесячно"),
            QStringLiteral("[ФИО_1] обязуется вносить плату ежемесячно"),
            QStringLiteral("Арендатор обязуется вносить плату ежеквартально"), {} },
    };
    for (const Case& c : cases) {
        Document doc = doc_with_body(paras_xml({ c.para }));
        // The members of Change come in the order current, proposed, pattern, comment, whereas the
        // table lists the pattern before the proposal.
        std::vector<Change> changes { { c.current, c.proposed, c.pattern } };
        const RedlineResult r = apply_changes(doc, changes, at_fixed_time());
        TempDir dir;
        const fs::path p = saved(doc, dir);
        if (c.accepted.isEmpty()) {
            EXPECT_EQ(r.not_found, std::vector<Change*> { &changes[0] }) << c.name;
            EXPECT_EQ(accepted_text(p).toStdString(), c.para.toStdString()) << c.name;
            continue;
        }
        ASSERT_EQ(r.applied.size(), 1u) << c.name;
        EXPECT_EQ(changes[0].how, QStringLiteral("wildcard")) << c.name;
        EXPECT_EQ(accepted_text(p).toStdString(), c.accepted.toStdString()) << c.name;
        EXPECT_EQ(rejected_text(p).toStdString(), c.para.toStdString()) << c.name;
    }
}

// Markup no word processor opens: a paragraph inside a w:t. It is not
// searched, so cutting the outer text, which drops it, leaves no model of it.
TEST(RedlineDriver, AParagraphInsideTextIsNotSearched)
{
    Document doc = doc_with_body("<w:p><w:r><w:t xml:space=\"preserve\">срок оплаты десять дней<w:p><w:r><w:t>внутри "
                                 "текста</w:t></w:r></w:p></w:t></w:r></w:p>");
    // Only the outer paragraph counts, so the second change below, which quotes the inner text,
    // has nothing to match.
    EXPECT_EQ(paragraphs(doc.body()).size(), 1u);
    std::vector<Change> changes { { QStringLiteral("оплаты"), QStringLiteral("платежа") },
        { QStringLiteral("внутри текста"), QStringLiteral("x") } };
    const RedlineResult r = apply_changes(doc, changes, at_fixed_time());
    EXPECT_EQ(r.applied, std::vector<Change*> { &changes[0] });
    EXPECT_EQ(r.not_found, std::vector<Change*> { &changes[1] });
}

TEST(RedlineDriver, NothingAppliedLeavesTheDocumentAlone)
{
    Document doc = doc_with_body(paras_xml({ QStringLiteral("Текст") }));
    // The whole package is compared and not just the body, so this also shows that the tracking
    // switch is not set when no edit lands.
    const QByteArray before = doc.to_bytes();
    std::vector<Change> none;
    EXPECT_TRUE(apply_changes(doc, none).not_found.empty());
    std::vector<Change> missing { { QStringLiteral("нет такого"), QStringLiteral("x") } };
    EXPECT_EQ(apply_changes(doc, missing).not_found.size(), 1u);
    EXPECT_EQ(doc.to_bytes(), before);
}

TEST(RedlineDriver, TrackingSwitchInSchemaOrder)
{
    // Builds a document around the given settings, turns tracking on and returns the settings as
    // text, so that each case shows where the switch was put.
    const auto settings_after = [](const QByteArray& settings) {
        Document doc = doc_with_related(para_xml({ QStringLiteral("x") }), "settings",
            "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" + settings
                + "</w:settings>");
        enable_tracking(doc);
        return bare(doc.settings());
    };
    // The switch is put in front of elements that the schema places after it, not simply appended;
    // the next case shows it following w:zoom and w:proofState.
    EXPECT_EQ(settings_after("<w:defaultTabStop w:val=\"708\"/>"),
        QStringLiteral("<w:settings><w:trackRevisions/><w:defaultTabStop w:val=\"708\"/></w:settings>"));
    EXPECT_EQ(settings_after("<w:zoom w:percent=\"100\"/><w:proofState w:spelling=\"clean\"/><w:defaultTabStop/>"),
        QStringLiteral("<w:settings><w:zoom w:percent=\"100\"/><w:proofState w:spelling=\"clean\"/><w:trackRevisions/>"
                       "<w:defaultTabStop/></w:settings>"));
    EXPECT_EQ(settings_after("<w:activeWritingStyle w:lang=\"ru\"/><w:activeWritingStyle w:lang=\"en\"/>"),
        QStringLiteral("<w:settings><w:activeWritingStyle w:lang=\"ru\"/><w:trackRevisions/>"
                       "<w:activeWritingStyle w:lang=\"en\"/></w:settings>"));
    // A switch that is already there is kept even when it is set to off: the document's own choice
    // is respected and no second element appears.
    EXPECT_EQ(settings_after("<w:trackRevisions w:val=\"0\"/>"),
        QStringLiteral("<w:settings><w:trackRevisions w:val=\"0\"/></w:settings>"));

    // No settings part: the package gets one with the switch.
    Document plain = doc_with_body(para_xml({ QStringLiteral("Срок оплаты") }));
    std::vector<Change> c { { QStringLiteral("Срок оплаты"), QStringLiteral("Срок платежа") } };
    apply_changes(plain, c);
    EXPECT_TRUE(w_child(plain.settings(), "trackRevisions"));
}

TEST(RedlineDriver, DatesAuthorAndControlCharacters)
{
    Document doc = doc_with_body(paras_xml({ QStringLiteral("Срок оплаты") }));
    // The control character becomes a space, which with the real one gives the double space
    // expected below. The lone high surrogate has no valid UTF-8 form and is replaced by U+FFFD;
    // without that the saved XML could not be read back.
    std::vector<Change> c { { QStringLiteral("Срок оплаты"), QStringLiteral("Срок\u0001 платежа ") + QChar(0xD83D), {},
        QStringLiteral("п\u000Cк") } };
    RedlineOptions o;
    o.author = QStringLiteral("Юрист");
    // The clock time of the given zone is written as it stands, with a Z behind it: 23:04:05 at
    // three hours east is not turned into 20:04:05.
    o.when = QDateTime(QDate(2026, 1, 2), QTime(23, 4, 5), QTimeZone(3 * 3600));
    apply_changes(doc, c, o);
    const QString body = body_of(doc);
    // Two places carry the author and date in the body: the deletion and the insertion.
    EXPECT_EQ(body.count(QStringLiteral("w:author=\"Юрист\" w:date=\"2026-01-02T23:04:05Z\"")), 2);
    EXPECT_TRUE(body.contains(QStringLiteral("Срок  платежа \uFFFD</w:t>")));
    TempDir dir;
    const fs::path p = saved(doc, dir);
    EXPECT_TRUE(validate_docx(p).isEmpty());
    EXPECT_EQ(revision_counts(p)["comments"], 1);
}

TEST(RedlineViews, AcceptRejectMovesAndMarks)
{
    // Accepting a deleted paragraph mark joins the paragraph to the next one, "а" and "б" becoming
    // "аб"; rejecting an inserted mark removes the paragraph without leaving an empty line. A
    // deleted mark on the last paragraph has nothing to join and changes nothing. A move counts as
    // a deletion where the text was and an insertion where it went, for text and marks alike.
    // Breaks read as a line break, a page break included.
    struct Case {
        const char* name;
        QByteArray body;
        QString accepted, rejected;
    } cases[] = {
        { "no revisions", paras_xml({ QStringLiteral("а"), QStringLiteral("б") }), QStringLiteral("а\nб"),
            QStringLiteral("а\nб") },
        { "empty body", "", QString(), QString() },
        { "inserted word",
            "<w:p>" + run_xml(QStringLiteral("один ")) + "<w:ins w:id=\"1\">" + run_xml(QStringLiteral("два"))
                + "</w:ins></w:p>",
            QStringLiteral("один два"), QStringLiteral("один ") },
        { "deleted mark",
            "<w:p><w:pPr><w:rPr><w:del w:id=\"1\"/></w:rPr></w:pPr>" + run_xml(QStringLiteral("а")) + "</w:p>"
                + para_xml({ QStringLiteral("б") }),
            QStringLiteral("аб"), QStringLiteral("а\nб") },
        { "inserted paragraph",
            para_xml({ QStringLiteral("а") })
                + "<w:p><w:pPr><w:rPr><w:ins w:id=\"1\"/></w:rPr></w:pPr>"
                  "<w:ins w:id=\"2\">"
                + run_xml(QStringLiteral("новый")) + "</w:ins></w:p>",
            QStringLiteral("а\nновый"), QStringLiteral("а") },
        { "last mark deleted",
            para_xml({ QStringLiteral("а") }) + "<w:p><w:pPr><w:rPr><w:del w:id=\"1\"/></w:rPr></w:pPr>"
                + run_xml(QStringLiteral("б")) + "</w:p>",
            QStringLiteral("а\nб"), QStringLiteral("а\nб") },
        { "moved text",
            "<w:p><w:moveFrom w:id=\"1\">" + run_xml(QStringLiteral("X")) + "</w:moveFrom>"
                + run_xml(QStringLiteral("а")) + "<w:moveTo w:id=\"2\">" + run_xml(QStringLiteral("X"))
                + "</w:moveTo></w:p>",
            QStringLiteral("аX"), QStringLiteral("Xа") },
        { "moved paragraph mark",
            "<w:p><w:pPr><w:rPr><w:moveFrom w:id=\"1\"/></w:rPr></w:pPr>" + run_xml(QStringLiteral("а")) + "</w:p>"
                + para_xml({ QStringLiteral("б") }),
            QStringLiteral("аб"), QStringLiteral("а\nб") },
        { "breaks and tabs",
            "<w:p><w:r><w:t>a</w:t><w:br w:type=\"page\"/><w:t>b</w:t><w:tab/><w:t>c</w:t></w:r></w:p>",
            QStringLiteral("a\nb\tc"), QStringLiteral("a\nb\tc") },
    };
    TempDir dir;
    for (const Case& c : cases) {
        Document doc = doc_with_body(c.body);
        const fs::path p = saved(doc, dir);
        EXPECT_EQ(accepted_text(p), c.accepted) << c.name;
        EXPECT_EQ(rejected_text(p), c.rejected) << c.name;
    }
}

TEST(RedlineViews, StructuralCheck)
{
    // Packs the parts by hand and does not go through Document, because several bodies are broken
    // on purpose and have to reach the check unchanged. The comments part is added under its usual
    // name only when one is given.
    const auto check = [](const QByteArray& body, const QByteArray& comments = {}) {
        Members m { { QStringLiteral("[Content_Types].xml"), content_types_xml() },
            { QStringLiteral("_rels/.rels"), package_rels_xml() },
            { QStringLiteral("word/document.xml"), document_xml(body) } };
        if (!comments.isEmpty())
            m.emplace_back(QStringLiteral("word/comments.xml"), comments);
        TempDir dir;
        const fs::path p = dir / "c.docx";
        QFile f(QString::fromStdString(p.string()));
        f.open(QIODevice::WriteOnly);
        f.write(make_zip(m));
        f.close();
        return validate_docx(p);
    };
    // The attributes that make a revision complete, so that a case reports only the defect it is
    // meant to show.
    const QByteArray ok = " w:author=\"a\" w:date=\"d\"";
    EXPECT_TRUE(check(paras_xml({ QStringLiteral("a") })).isEmpty());
    // The w:del repeats the id of the first w:ins, and the last w:ins has no id; both give the
    // same message, each with its own tag name.
    EXPECT_EQ(check("<w:p><w:ins w:id=\"1\"" + ok + "/><w:del w:id=\"1\"" + ok + "/><w:ins" + ok + "/></w:p>"),
        (QStringList { QStringLiteral("повтор/нет w:id у del"), QStringLiteral("повтор/нет w:id у ins") }));
    // Three independent defects in one body: an empty author without a date, deleted text outside
    // a deletion, and ordinary text inside one. They are all reported; the check does not stop at
    // the first.
    EXPECT_EQ(check("<w:p><w:ins w:id=\"1\" w:author=\"\"/><w:r><w:delText>x</w:delText></w:r>"
                    "<w:del w:id=\"2\""
                  + ok + "><w:r><w:t>x</w:t></w:r></w:del></w:p>"),
        (QStringList { QStringLiteral("правка без автора или даты"), QStringLiteral("w:delText вне w:del"),
            QStringLiteral("w:t внутри w:del") }));
    EXPECT_EQ(check("<w:p><w:r><w:commentReference w:id=\"0\"/></w:r></w:p>"),
        QStringList { QStringLiteral("ссылка на несуществующее примечание") });
    const QByteArray one_comment
        = "<w:comments xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:comment w:id=\"0\"/>"
          "</w:comments>";
    // The comment exists and its range is opened and closed, but no reference belongs to it. The
    // opposite case below, a reference without a range, is allowed.
    EXPECT_EQ(check("<w:p><w:commentRangeStart w:id=\"0\"/><w:commentRangeEnd w:id=\"0\"/></w:p>", one_comment),
        QStringList { QStringLiteral("несогласованные границы примечаний") });
    EXPECT_TRUE(check("<w:p><w:r><w:commentReference w:id=\"0\"/></w:r></w:p>", one_comment).isEmpty());
    // The body has an unclosed element. The parse error is reported with its position, and as
    // nothing could be read from the part, it is reported as absent too.
    const QStringList bad = check("<w:p>");
    ASSERT_EQ(bad.size(), 2);
    EXPECT_TRUE(bad[0].startsWith(QStringLiteral("word/document.xml: "))) << bad[0].toStdString();
    EXPECT_TRUE(bad[0].contains(QStringLiteral("line"))) << bad[0].toStdString();
    EXPECT_EQ(bad[1], QStringLiteral("нет word/document.xml"));

    TempDir dir;
    // The two kinds of failure stay apart: a path that does not exist is a file system error,
    // while a file that is there but is no zip archive is a DocxError.
    EXPECT_THROW(validate_docx(dir / "missing.docx"), fs::filesystem_error);
    const fs::path not_zip = dir / "n.docx";
    QFile f(QString::fromStdString(not_zip.string()));
    f.open(QIODevice::WriteOnly);
    f.write("not a zip at all");
    f.close();
    EXPECT_THROW(validate_docx(not_zip), DocxError);
    EXPECT_THROW(revision_counts(not_zip), DocxError);
}

TEST(RedlineFromText, PagesLinesAndBreaks)
{
    // A page break goes at the end of the last paragraph of a page and not into a paragraph of its
    // own, and the last page gets none. An absent page counts as an empty one, so each gives an
    // empty paragraph. In the last row "\r\n" and the form feed end a paragraph, the NUL is
    // dropped, a lone "\r" becomes w:br, trailing white space goes, and leading spaces are kept
    // with xml:space.
    struct Case {
        std::vector<std::optional<QString>> pages;
        QString body;
    } cases[] = {
        { {}, QStringLiteral("<w:body>SECT</w:body>") },
        { { QStringLiteral("a\nb"), QStringLiteral("c") },
            QStringLiteral("<w:body><w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r><w:r>"
                           "<w:br w:type=\"page\"/></w:r></w:p><w:p><w:r><w:t>c</w:t></w:r></w:p>SECT</w:body>") },
        { { QString(), std::nullopt },
            QStringLiteral("<w:body><w:p><w:r><w:br w:type=\"page\"/></w:r></w:p><w:p/>SECT</w:body>") },
        { { QStringLiteral("x\r\n  y\tz \u0000\u000Cq\rr \t") },
            QStringLiteral("<w:body><w:p><w:r><w:t>x</w:t></w:r></w:p><w:p><w:r><w:t xml:space=\"preserve\">  y</w:t>"
                           "<w:tab/><w:t>z</w:t></w:r></w:p><w:p><w:r><w:t>q</w:t><w:br/><w:t>r</w:t></w:r></w:p>SECT"
                           "</w:body>") },
    };
    for (const Case& c : cases) {
        Document doc = document_from_text(c.pages);
        QString body = body_of(doc);
        const qsizetype s = body.indexOf(QStringLiteral("<w:sectPr"));
        // The section properties are replaced by a short word, as they are not the subject here;
        // 11 is the length of the closing tag, which has to go as well.
        body.replace(s, body.indexOf(QStringLiteral("</w:sectPr>")) + 11 - s, QStringLiteral("SECT"));
        EXPECT_EQ(body, c.body);
        xmlNode* rpr = doc.style(QStringLiteral("Normal"))->run_properties();
        // Font sizes are stored in half-points, so 24 is 12 points.
        EXPECT_EQ(w_attr(w_child(rpr, "sz"), "val"), QStringLiteral("24"));
        // Word chooses among the four slots by the kind of character, so a slot left out could
        // show part of the text in another font.
        for (const char* slot : { "ascii", "hAnsi", "cs", "eastAsia" })
            EXPECT_EQ(w_attr(w_child(rpr, "rFonts"), slot), QStringLiteral("Times New Roman"));
    }
}

TEST(RedlineSave, CopiesReplaceAndNeverTheSource)
{
    TempDir dir;
    const fs::path src = dir / "договор.docx";
    {
        Document d = doc_with_body(paras_xml({ QStringLiteral("Срок оплаты 10 дней") }));
        d.save(src);
    }
    const QByteArray original = QByteArray::fromStdString(verdolina::platform::read_whole_file(src));
    std::vector<Change> c { { QStringLiteral("10 дней"), QStringLiteral("5 дней") } };
    // Neither of the two folders exists yet; saving has to create them.
    const fs::path out = dir / "новая" / "папка" / "правки.docx";
    const RedlineResult r = redline_docx(src, c, out);
    EXPECT_EQ(r.path, out);
    EXPECT_EQ(accepted_text(out), QStringLiteral("Срок оплаты 5 дней"));
    // Replaced, with no temporary left beside it.
    std::vector<Change> again { { QStringLiteral("Срок"), QStringLiteral("Период") } };
    // Starts from the source again and not from the earlier result, so the new file has the old
    // "10 дней" and only the second edit.
    redline_docx(src, again, out);
    EXPECT_EQ(accepted_text(out), QStringLiteral("Период оплаты 10 дней"));
    EXPECT_EQ(std::distance(fs::directory_iterator(out.parent_path()), fs::directory_iterator()), 1);

    // The source itself, by its own name or another, is refused and kept.
    for (const fs::path& same : { src, dir / "." / "договор.docx" }) {
        try {
            redline_docx(src, c, same);
            ADD_FAILURE() << "no error";
        } catch (const DocxError& e) {
            EXPECT_EQ(e.message(), kRedlineSameFile);
        }
    }
    // Compared byte for byte after two successful copies and two refusals: none of them may touch
    // the source.
    EXPECT_EQ(QByteArray::fromStdString(verdolina::platform::read_whole_file(src)), original);
}

// Random contracts and random edits: whatever lands, rejecting every
// revision gives the original text back, the file passes the check, and the
// new ids are unique and above the old ones.
TEST(RedlineProperty, RejectedTextIsTheOriginal)
{
    // The seed is fixed and the standard defines the output of this generator, so each run makes
    // the same contracts and a failure can be repeated.
    std::mt19937 rng(27);
    const QStringList words = { QStringLiteral("арендатор"), QStringLiteral("обязан"), QStringLiteral("вносить"),
        QStringLiteral("плату"), QStringLiteral("«в срок»"), QStringLiteral("—"), QStringLiteral("5.2."),
        QStringLiteral("ёлка"), QStringLiteral("пени"), QStringLiteral("договор"), QStringLiteral("ИП"),
        QStringLiteral("[ФИО_1]"), QStringLiteral("…") };
    // Gives a number from 0 to n - 1. The bound must be above zero, or the remainder is undefined;
    // the paragraphs and lists passed below are not empty.
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    TempDir dir;
    std::map<QString, int> landed;
    for (int round = 0; round < 40; ++round) {
        QStringList paras;
        // The bookmark gives the document an existing id of 77, so the first new id has to be 77 +
        // 1001 = 1078.
        QByteArray body = "<w:p><w:bookmarkStart w:id=\"77\" w:name=\"b\"/></w:p>";
        // The bound is drawn anew on each pass, which gives four to seven paragraphs; the same
        // holds for the words below, three to twelve to a paragraph.
        for (int i = 0; i < 4 + pick(4); ++i) {
            QStringList runs;
            QString text;
            for (int k = 0; k < 3 + pick(10); ++k) {
                // Leaves out the last two words, the placeholder and the ellipsis, so they occur
                // in the edits but never in the contract itself.
                QString w = words[pick(words.size() - 2)];
                if (pick(3) == 0)
                    w = w.toUpper();
                text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + w;
            }
            // Runs split at random places, mid-word too.
            qsizetype at = 0;
            while (at < text.size()) {
                // One to eight characters to a run; the last one is simply shorter, as mid stops
                // at the end of the text.
                const qsizetype len = 1 + pick(8);
                runs << text.mid(at, len);
                at += len;
            }
            paras << text;
            QByteArray p = para_xml(runs);
            // About one paragraph in four is put into a table cell beside another cell, so that
            // edits meet paragraphs that are not direct children of the body.
            if (pick(4) == 0)
                p = "<w:tbl><w:tr><w:tc>" + p + "</w:tc><w:tc>" + para_xml({ QStringLiteral("ячейка") })
                    + "</w:tc></w:tr></w:tbl>";
            body += p;
        }
        Document doc = doc_with_body(body);
        const fs::path before_path = saved(doc, dir, "before.docx");
        // Taken before any edit, through the same view that is used afterwards, so the comparison
        // does not depend on how that view lays out tables.
        const QString original = rejected_text(before_path);
        std::vector<Change> changes;
        for (int k = 0; k < 6; ++k) {
            const QString& p = paras[pick(paras.size())];
            const qsizetype s = pick(static_cast<int>(p.size()));
            // The quote begins anywhere, even inside a word, and is up to 33 characters long. Near
            // the end of the paragraph it can shrink to a single character, so not every change
            // can be expected to land.
            QString current = p.mid(s, 4 + pick(30));
            // Changed case and an added ellipsis keep some of the quotes from being literal copies
            // of the text.
            if (pick(3) == 0)
                current = current.toLower() + QStringLiteral(" …");
            // About a quarter of the changes have no new wording and are pure deletions.
            Change c { current, pick(4) == 0 ? QString() : words[pick(words.size())] + QStringLiteral(" новое.") };
            if (pick(2) == 0)
                c.comment = QStringLiteral("комментарий %1").arg(k);
            // Puts a placeholder in front of the quote that stands for no word of the contract,
            // which brings the pattern search into play.
            if (pick(3) == 0)
                c.pattern = words[11] + QStringLiteral(" ") + current;
            changes.push_back(c);
        }
        std::vector<Change> additions { { {}, QStringLiteral("Новый пункт"), {}, QStringLiteral("нет") } };
        RedlineOptions o;
        o.additions = additions;
        // The temporary result lives until the loop ends, because the range is a data member of
        // it; a function returning a reference to the list would not keep it alive. Its pointers
        // lead into changes, where an applied change has its way of matching filled in.
        for (const Change* c : apply_changes(doc, changes, o).applied)
            ++landed[*c->how];
        const fs::path p = saved(doc, dir);
        EXPECT_EQ(rejected_text(p), original) << round;
        EXPECT_TRUE(validate_docx(p).isEmpty()) << round << validate_docx(p).join(QLatin1Char('|')).toStdString();
        std::set<std::int64_t> ids;
        // Goes through the whole tree, so the marks in paragraph properties and the revisions
        // inside table cells are counted as well.
        for (xmlNode* e : w_descendants(doc.root()))
            if (is_w(e, "ins") || is_w(e, "del")) {
                const std::int64_t id = w_attr(e, "id")->toLongLong();
                EXPECT_GT(id, 77 + 1000);
                // The insert fails for a value already present, which is how an id used twice
                // within the document shows up.
                EXPECT_TRUE(ids.insert(id).second);
            }
    }
    // The generator reaches every stage, or the test proves little.
    EXPECT_GT(landed[QStringLiteral("exact")], 40);
    // These lower bounds fit the seed and the order of the draws above; another call to pick
    // changes all that follows and may require new bounds.
    EXPECT_GT(landed[QStringLiteral("wildcard")], 5);
    EXPECT_GT(landed[QStringLiteral("fuzzy")], 0);
}

TEST(RedlineApply, TextInADeletedTextBoxIsNotFoundAgain)
{
    // The text box sits in the middle run, behind its word. Its paragraph is searched as one of
    // its own, so the outer text reads "Начало середина конец" without it.
    Document doc = doc_with_body("<w:p>" + run_xml(QStringLiteral("Начало "))
        + "<w:r><w:t>середина</w:t><w:pict><w:txbxContent>" + para_xml({ QStringLiteral("Текст в рамке договора") })
        + "</w:txbxContent></w:pict></w:r>" + run_xml(QStringLiteral(" конец")) + "</w:p>");
    // The first change deletes all three runs and with them the box. The second would match its
    // text, but an edit there would lie inside a deletion, so it has to be reported as not found.
    std::vector<Change> changes { { QStringLiteral("Начало середина конец"), QStringLiteral("Иначе") },
        { QStringLiteral("Текст в рамке договора"), QStringLiteral("Другой текст") } };
    const RedlineResult r = apply_changes(doc, changes, at_fixed_time());
    EXPECT_EQ(r.applied, (std::vector<Change*> { &changes[0] }));
    EXPECT_EQ(r.not_found, (std::vector<Change*> { &changes[1] }));
    TempDir dir;
    const fs::path p = saved(doc, dir);
    EXPECT_TRUE(validate_docx(p).isEmpty());
    // One deletion for each of the three outer runs and none from within the box.
    EXPECT_EQ(revision_counts(p)["del"], 3);
}
