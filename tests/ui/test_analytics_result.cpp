// The window of a finished analysis: its HTML, badge and table blocks, the
// four views over empty and full answers, the frame (hint line, motion
// button), and the Word actions against the real runner and database:
// opening a present file, rebuilding a missing one, a failing rebuild, and
// a rebuild that outlives the closed window.
#include "case_ui_fixture.h"
#include "docx/analytics.h"
#include "fake_opener.h"
#include "ui/analytics/analytics.h"
#include "ui/dialogs/analytics_result.h"
#include "ui/errors.h"
#include "ui/widgets.h"
#include "util/path.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <fstream>
#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::ui;
using namespace verdolina::ui::analytics_result;
using analytics::AnalyticsResult;
using util::Json;
namespace fs = std::filesystem;

namespace {

// Decodes the bytes of a literal as UTF-8, so Cyrillic text reaches Qt unchanged whatever the
// local 8-bit encoding. It takes a pointer to a zero-terminated string.
QString Q(const char* s)
{
    return QString::fromUtf8(s);
}

// Gathers the titles in tab order, so one list comparison checks the number of tabs, their order
// and the counts shown in brackets.
QStringList tab_titles(const QTabWidget* t)
{
    QStringList out;
    for (int i = 0; i < t->count(); ++i)
        out << t->tabText(i);
    return out;
}

// Fixture with one stored civil case and a fake file opener in place of the real one. Tests of
// pure display build their answer with plain(); those that export go through stored(), because a
// rebuild reads the database row again.
struct ResultWindow : verdolina::testing::CaseUi {
    ResultWindow()
    {
        // The fake writes to the vector it is given by address, so it must be out of use before
        // that member is destroyed. The opener it replaces is kept for the destructor.
        previous_opener = platform::set_file_opener(std::make_unique<verdolina::testing::FakeOpener>(&opened));
        const auto plaintiff = party(Q("Иванов Иван Иванович"));
        const auto defendant = party(Q("ООО «Ромашка»"), false, Q("ЮЛ"));
        repo::CaseForm form;
        form.procedure = Q("ГПК");
        form.represent_party_id = plaintiff;
        case_id = civil_case(Q("Иванов против Ромашки"), plaintiff, defendant, form);
    }
    // The destructor body runs before the members are destroyed, so the fake holding a pointer to
    // the vector is replaced while the vector still exists. Without this, later tests would
    // inherit the fake.
    ~ResultWindow() override { platform::set_file_opener(std::move(previous_opener)); }

    // Swaps in a fake that reports an error but still records the path it was handed. The returned
    // value is the first fake and is dropped, so previous_opener keeps the real one.
    void failing_opener() { platform::set_file_opener(std::make_unique<verdolina::testing::FakeOpener>(&opened, std::errc::not_supported)); }

    // A stored finished analysis, read back as the tab reads it.
    AnalyticsResult stored(const QString& key, const Json& answer, const char* docx = nullptr)
    {
        // The row is inserted as done with its answer as JSON text. An absent docx becomes a null
        // QString, so the loaded result starts without a document path and an export has to
        // rebuild. An unknown key stands in for its own title.
        const auto gid = db().insert("INSERT INTO generation(case_id, task_type, doc_type, goal, output_json, "
                                     "docx_path, status) VALUES(?,?,?,?,?,?, 'done')",
            { case_id, key, analytics::title_of(key).value_or(key), Q("Взыскать долг"),
                QString::fromStdString(answer.dump()), docx ? Q(docx) : QString() });
        return ctx->analytics->load(gid);
    }
    // Builds an answer in memory only, with no database row behind it. The label equals the title,
    // and goal and date stay unset, which is the combination that gives no hint line.
    static AnalyticsResult plain(const QString& key, const Json& data = Json::object())
    {
        AnalyticsResult r;
        r.key = key;
        r.title = analytics::title_of(key).value_or(key);
        r.label = r.title;
        r.data = data;
        return r;
    }
    std::unique_ptr<AnalyticsResultDialog> window(AnalyticsResult r)
    {
        return std::make_unique<AnalyticsResultDialog>(*ctx, std::move(r));
    }
    static bool done(AnalyticsResultDialog& w)
    {
        // qWaitFor turns the event loop while it waits, so the end of the rebuild can reach the
        // window. It returns false after 30 seconds, hence the assertion around each call.
        return QTest::qWaitFor([&] { return !w.rebuilding(); }, 30000);
    }
    fs::path existing(const char* name)
    {
        const fs::path p = dir / name;
        // The temporary stream closes at the end of the statement, so the file is on disk when the
        // path is returned. One byte is enough, since an export of a present file checks only that
        // it is there.
        std::ofstream(p) << "x";
        return p;
    }

    std::int64_t case_id = 0;
    // Paths handed to either fake, oldest first. This is separate from the window's own list of
    // the same name, which also grows when no opener is called.
    std::vector<fs::path> opened;
    std::unique_ptr<platform::FileOpener> previous_opener;
};

// A motion whose type is capitalised, which still counts as a wanted motion, so the button for it
// is shown.
const Json REVIEW_MOTION = { { "type", "Повторная" }, { "grounds", Json::array({ "Нет подписки" }) } };

} // namespace

// --- building blocks ---

TEST(AnalyticsBlocks, HtmlFragments)
{
    // Blank and null items are dropped, and a list with none left gives an empty string rather
    // than empty tags. Kept items retain their leading spaces. Paragraphs split at "\n" alone, so
    // " a\r\nb" leaves the "\r" in the first one. A section with an empty body loses its heading
    // too.
    const struct {
        QString got, want;
    } cases[] = {
        { _ul(nullptr), {} },
        { _ul(Json::array()), {} },
        { _ol(Json::array({ "", "  ", nullptr })), {} },
        { _ul(Json::array({ "  а", "", "b<&>\"'" })), Q("<ul><li>  а</li><li>b&lt;&amp;&gt;&quot;&#x27;</li></ul>") },
        { _ol(Json::array({ "1", 2 })), Q("<ol><li>1</li><li>2</li></ol>") },
        { _paras(nullptr), {} },
        { _paras(""), {} },
        { _paras("\n \n"), {} },
        { _paras("раз\n\nдва\n"), Q("<p>раз</p><p>два</p>") },
        { _paras(" a\r\nb"), Q("<p> a\r</p><p>b</p>") },
        { _section(Q("Т<"), {}), {} },
        { _section(Q("Т<"), Q("<p>x</p>")), Q("<h3>Т&lt;</h3><p>x</p>") },
        { badge_css(OVERALL.at(Q("допустимо"))),
            Q("background:#d7ebd3; color:#1f6b42; border-radius:8px; padding:8px 14px; font-weight:600; "
              "font-size:11pt;") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(AnalyticsBlocks, BrowserFollowsNoLinkAndShowsNoData)
{
    // This test has no fixture, and Qt needs its application object before a widget is created.
    verdolina::testing::gui_app();
    std::unique_ptr<QTextBrowser> empty(_browser({}));
    EXPECT_EQ(empty->toPlainText(), "Нет данных.");
    EXPECT_FALSE(empty->openLinks());
    // With openLinks on, QTextBrowser would load a file address in place when clicked; with
    // openExternalLinks on, other addresses could go to the desktop. Both have to stay off,
    // because the HTML carries text from the analysis.
    std::unique_ptr<QTextBrowser> link(_browser(Q("<a href='file:///etc/passwd'>x</a>")));
    EXPECT_FALSE(link->openLinks());
    EXPECT_FALSE(link->openExternalLinks());
}

TEST(AnalyticsBlocks, FillColoursWidthsAndRowHeights)
{
    verdolina::testing::gui_app();
    std::unique_ptr<QTableWidget> t(_table({ Q("A"), Q("B"), Q("C"), Q("D") }));
    EXPECT_EQ(t->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(t->textElideMode(), Qt::ElideNone);
    EXPECT_TRUE(t->wordWrap());
    // The rows are uneven on purpose: the first has five values for four columns, the last has
    // one. Null, zero and false become empty cells, while 7 is shown as text.
    const Rows rows = {
        { "первый", "Высокая ", "высокая", nullptr, "лишний" },
        { 0, "нечто", false, 7 },
        { "<b>x</b>" },
    };
    // The arguments after the rows are the palette per column, the stretched columns and the fixed
    // widths. Column 3 is in both of the last two, and stretching wins over its 999. Column 0 has
    // no width given and gets 130.
    _fill(t.get(), rows, { { 1, &STRENGTH }, { 2, &ASSESSMENT } }, { 3 }, { { 1, 150 }, { 3, 999 } });
    ASSERT_EQ(t->rowCount(), 3);
    EXPECT_EQ(t->item(0, 1)->text(), "Высокая ") << "shown as stored";
    // The palette lookup trims and ignores case, so "Высокая " finds the entry for "высокая"
    // although the cell keeps its capital and its space.
    EXPECT_EQ(t->item(0, 1)->background().color(), QColor(Q("#f6c9c6")));
    EXPECT_EQ(t->item(0, 1)->foreground().color(), QColor(Q("#9b1c25")));
    EXPECT_TRUE(t->item(0, 1)->font().bold());
    EXPECT_EQ(t->item(0, 2)->background().color(), QColor(Q("#d7ebd3"))) << "the same label, another palette";
    // The first column is bold without being in the palette map; elsewhere bold comes with a
    // matched label, as the unmatched "нечто" below shows.
    EXPECT_TRUE(t->item(0, 0)->font().bold());
    EXPECT_EQ(t->item(0, 3)->text(), "");
    EXPECT_EQ(t->item(1, 0)->text(), "") << "zero counts as empty";
    EXPECT_EQ(t->item(1, 3)->text(), "7");
    // A label absent from the palette leaves the cell with no brush at all, so the table's own
    // background shows through.
    EXPECT_EQ(t->item(1, 1)->background().style(), Qt::NoBrush);
    EXPECT_FALSE(t->item(1, 1)->font().bold());
    EXPECT_EQ(t->item(1, 2)->text(), "");
    EXPECT_EQ(t->item(1, 2)->background().color(), QColor(Q("#eef0f4"))) << "an empty cell finds the empty label";
    EXPECT_EQ(t->item(2, 0)->text(), "<b>x</b>");
    // Qt renders a tool tip as rich text when it looks like markup, so such text has to be escaped
    // first. Text without markup passes unchanged.
    EXPECT_FALSE(t->item(2, 0)->toolTip().contains("<b>")) << "markup in a tool tip stays text";
    EXPECT_EQ(t->item(0, 0)->toolTip(), "первый");

    QHeaderView* h = t->horizontalHeader();
    EXPECT_EQ(h->sectionResizeMode(3), QHeaderView::Stretch);
    EXPECT_EQ(h->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_EQ(t->columnWidth(0), 130);
    EXPECT_EQ(t->columnWidth(1), 150);

    // A narrower column wraps its text onto more lines.
    const std::string longer(400, 'w');
    std::unique_ptr<QTableWidget> w(_table({ Q("A") }));
    Rows text_row = { { Json(std::string("слово слово слово слово слово слово слово слово слово слово")) } };
    _fill(w.get(), text_row, {}, {}, { { 0, 600 } });
    const int wide = w->rowHeight(0);
    w->setColumnWidth(0, 80);
    // Row heights follow a column resize with a delay, so the test waits for growth instead of
    // reading the height at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->rowHeight(0) > wide; }, 2000));

    // A long table: the rows off screen follow too, a chunk at a time.
    std::unique_ptr<QTableWidget> many(_table({ Q("A"), Q("B") }));
    Rows long_rows(100, { Json(std::string("слово слово слово слово слово слово слово слово")), Json("x") });
    _fill(many.get(), long_rows, {}, { 1 }, { { 0, 600 } });
    // At 300 pixels high only the first rows of the hundred fit, which keeps row 99 out of view
    // for the checks below.
    many->resize(700, 300);
    many->show();
    // Lets the first layout settle, so the height read next belongs to the wide column and not to
    // an unfinished layout.
    QTest::qWait(20);
    const int before = many->rowHeight(99);
    many->setColumnWidth(0, 70);
    // Growth of the last row shows that the chunked work has reached the end of the table, so the
    // heights can be collected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return many->rowHeight(99) > before; }, 5000));
    std::vector<int> heights;
    for (int r = 0; r < 100; ++r)
        heights.push_back(many->rowHeight(r));
    // Qt now measures every row in one pass. If the chunks had skipped a row or measured it at an
    // old width, its height would change here.
    many->resizeRowsToContents();
    for (int r = 0; r < 100; ++r)
        EXPECT_EQ(many->rowHeight(r), heights[r]) << r;

    // _fill returns the table it was given, so creating and filling can be chained. Without rows
    // the headers and the stretched column are still set up.
    std::unique_ptr<QTableWidget> none(_fill(_table({ Q("A"), Q("B") }), {}, {}, { 1 }, { { 1, 50 } }));
    EXPECT_EQ(none->rowCount(), 0);
    EXPECT_EQ(none->horizontalHeaderItem(1)->text(), "B");
    EXPECT_EQ(none->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
}

TEST(AnalyticsBlocks, DecisionAct)
{
    // An empty answer still gives a complete frame: draft mark, default title, blank date and a
    // placeholder for the judge. Lines with no default, such as the case number, are left out.
    const QString empty = decision_html(Json::object());
    EXPECT_EQ(empty,
        Q("<p align='center' style='color:#9b1c25'><i>[") + docx::DRAFT_MARK
            + Q("]</i></p><p align='center'><b>РЕШЕНИЕ</b><br><b>ИМЕНЕМ РОССИЙСКОЙ ФЕДЕРАЦИИ</b></p>"
                "<p>«___» ____________ 20__ г.&nbsp;&nbsp;&nbsp;&nbsp;</p><p>Судья&nbsp;&nbsp;&nbsp;&nbsp;[СУДЬЯ]</p>"));

    // The case number is a JSON number and must still print as text. The empty descriptive part
    // adds nothing, so the reasoning follows its heading directly, split in two at the blank line.
    const Json full = { { "header", { { "case_no", 2137 }, { "court", "Суд & <суд>" }, { "judge", "Петров" } } },
        { "title", "заочное решение" }, { "descriptive", Json::array() },
        { "reasoning", Json::array({ "раз\n\nдва" }) } };
    const QString act = decision_html(full);
    EXPECT_TRUE(act.contains("<p align='right'>Дело № 2137</p>"));
    EXPECT_TRUE(act.contains("<b>ЗАОЧНОЕ РЕШЕНИЕ</b>"));
    EXPECT_TRUE(act.contains("&nbsp;&nbsp;&nbsp;&nbsp;Суд &amp; &lt;суд&gt;</p>"));
    EXPECT_TRUE(act.contains("<b>УСТАНОВИЛ:</b></p><p>раз</p><p>два</p><p>Судья"));
    // The heading of the operative part depends on its content: absent here, present in the next
    // answer, which has one.
    EXPECT_FALSE(act.contains("РЕШИЛ:"));
    EXPECT_TRUE(act.endsWith("Судья&nbsp;&nbsp;&nbsp;&nbsp;Петров</p>"));
    EXPECT_TRUE(decision_html({ { "operative", Json::array({ "Иск удовлетворить." }) } })
                    .contains("<b>РЕШИЛ:</b></p><p>Иск удовлетворить.</p><p>Судья"));
}

// --- views ---

TEST_F(ResultWindow, OpponentViewEmptyAndFull)
{
    // With no objections the window opens on the risks tab; with at least one, as in the full
    // answer below, it opens on the objections.
    auto empty = window(plain(Q("opponent_view")));
    EXPECT_EQ(tab_titles(empty->tabs), (QStringList { Q("Слабые места и риски"), Q("Возражения оппонента (0)") }));
    EXPECT_EQ(empty->tabs->currentIndex(), 0);
    EXPECT_EQ(empty->overview->toPlainText(), "Нет данных.");
    EXPECT_EQ(empty->objections->rowCount(), 0);
    EXPECT_EQ(empty->badge, nullptr);

    // The second weak point has a source and nothing else, which checks that a partly filled entry
    // still appears. The angle brackets and tags must survive as visible text.
    const Json d = { { "summary", "Итог <b>жирный</b>" },
        { "our_weak_points",
            Json::array({ Json { { "point", "a<b" }, { "why", "почему" }, { "source", "иск" } },
                Json { { "source", "только" } } }) },
        { "recommendations", Json::array({ "первое", "второе" }) },
        { "objections",
            Json::array({ Json { { "objection", "Пропуск срока" }, { "legal_basis", "ст. 196 ГК" }, { "strength", "высокая" },
                { "counterargument", "Перерыв" }, { "evidence_to_collect", Json::array({ "письмо", "<акт>" }) } } }) } };
    auto full = window(plain(Q("opponent_view"), d));
    EXPECT_EQ(full->tabs->currentIndex(), 1);
    EXPECT_EQ(full->tabs->tabText(1), "Возражения оппонента (1)");
    const QString text = full->overview->toPlainText();
    EXPECT_TRUE(text.contains("Итог <b>жирный</b>")) << text.toStdString();
    // An entry is joined as point, dash, reason, then the source in brackets, so these three
    // fields give "a<b — почему (иск)".
    EXPECT_TRUE(text.contains("a<b — почему (иск)"));
    EXPECT_TRUE(text.contains("только"));
    const QString html = full->overview->toHtml();
    EXPECT_TRUE(html.contains("#6b7487")) << "the source in grey";
    // A list inside a cell becomes one line per item, each with a dash in front. Cell text is
    // plain, so "<акт>" needs no escaping.
    EXPECT_EQ(full->objections->item(0, 4)->text(), "– письмо\n– <акт>");
    EXPECT_EQ(full->objections->item(0, 2)->background().color(), QColor(Q("#f6c9c6")));
    EXPECT_EQ(full->objections->columnWidth(1), 150);
    EXPECT_EQ(full->objections->columnWidth(2), 90);

    // Shown, the rows fit the final column widths, not those of the table
    // before it was laid out.
    full->objections->setItem(0, 3, new QTableWidgetItem(QString(Q("довод ")).repeated(30)));
    full->objections->resizeRowsToContents();
    full->show();
    QTest::qWait(50);
    const int shown = full->objections->rowHeight(0);
    full->objections->resizeRowsToContents();
    // A second measurement after showing must change nothing; a difference would mean the rows
    // were still sized for the widths used before layout.
    EXPECT_EQ(full->objections->rowHeight(0), shown);
}

TEST_F(ResultWindow, OutcomeViewBadgeAndFactors)
{
    auto empty = window(plain(Q("outcome_estimate")));
    // This view has a badge even without an assessment, falling back to the neutral colours. The
    // expert view below has none when its conclusion is missing.
    ASSERT_NE(empty->badge, nullptr);
    EXPECT_EQ(empty->badge->text(), "Вероятность благоприятного исхода: НЕ ОПРЕДЕЛЕНА");
    EXPECT_EQ(empty->badge->styleSheet(), badge_css(ASSESSMENT.at({})));
    EXPECT_EQ(empty->badge->accessibleName(), "Оценка");
    EXPECT_EQ(tab_titles(empty->tabs),
        (QStringList { Q("Обоснование"), Q("Факторы за (0)"), Q("Факторы против (0)") }));
    EXPECT_EQ(empty->tabs->currentIndex(), 0);

    // The weight "Сильный" is capitalised and still finds its colour in the table. The second
    // factor has no weight or source but counts towards the "(2)" in the title.
    const Json d = { { "assessment", "средняя" }, { "summary", "<i>x</i>" },
        { "factors_for",
            Json::array({ Json { { "factor", "Расписка" }, { "weight", "Сильный" }, { "source", "л.д. 5" } },
                Json { { "factor", "Свидетель" } } }) },
        { "conditions", Json::array({ "если" }) } };
    auto full = window(plain(Q("outcome_estimate"), d));
    EXPECT_EQ(full->badge->text(), "Вероятность благоприятного исхода: СРЕДНЯЯ");
    EXPECT_EQ(full->badge->styleSheet(), badge_css(ASSESSMENT.at(Q("средняя"))));
    EXPECT_EQ(full->tabs->tabText(1), "Факторы за (2)");
    EXPECT_EQ(full->factors_for->item(0, 1)->background().color(), QColor(Q("#dbe6fb")));
    EXPECT_EQ(full->factors_for->columnWidth(2), 260);
    EXPECT_TRUE(full->summary->toPlainText().contains("<i>x</i>"));
    EXPECT_TRUE(full->summary->toPlainText().contains("Что может изменить оценку"));
    // The badge takes the level as stored: a capital letter is no label.
    auto cap = window(plain(Q("outcome_estimate"), { { "assessment", "Высокая" } }));
    EXPECT_EQ(cap->badge->styleSheet(), badge_css(ASSESSMENT.at({})));
}

TEST_F(ResultWindow, DecisionViewBannerAndWeakSpots)
{
    auto empty = window(plain(Q("court_decision_draft")));
    ASSERT_NE(empty->draft_mark, nullptr);
    EXPECT_EQ(empty->draft_mark->property("kind").toString(), "danger");
    EXPECT_TRUE(empty->draft_mark->text().startsWith(docx::DRAFT_MARK + Q(". Слабые места")));
    EXPECT_EQ(tab_titles(empty->tabs), (QStringList { Q("Проект решения"), Q("Слабые места (0)") }));
    EXPECT_EQ(empty->weak->toPlainText(), "Нет данных.");
    EXPECT_EQ(empty->tabs->currentIndex(), 0);

    // The middle weak spot is blank. It counts in the tab title, which shows 3, but not in the
    // list, which shows two. Of the citations, the bare string is skipped while the empty object
    // still gives a list item.
    const Json d = { { "weak_spots", Json::array({ "раз", " ", "два & три" }) },
        { "citations", Json::array({ "голый текст", Json { { "claim", "Долг" }, { "source", "расписка" } }, Json::object() }) } };
    auto full = window(plain(Q("court_decision_draft"), d));
    EXPECT_EQ(full->tabs->tabText(1), "Слабые места (3)");
    const QString html = full->weak->toHtml();
    const QString text = full->weak->toPlainText();
    EXPECT_TRUE(text.contains("два & три"));
    EXPECT_TRUE(text.contains("Долг — расписка"));
    EXPECT_FALSE(text.contains("голый текст"));
    EXPECT_EQ(text.count(Q("Долг")), 1);
    // Two weak spots plus two references make four list items: the blank spot and the bare string
    // add none.
    EXPECT_EQ(html.count(Q("<li")), 2 + 2) << "two weak spots, two references";
}

TEST_F(ResultWindow, ExpertReviewViewTabsBadgeAndMotion)
{
    auto empty = window(plain(Q("expert_review")));
    EXPECT_EQ(empty->badge, nullptr);
    EXPECT_EQ(tab_titles(empty->tabs),
        (QStringList { Q("Вывод"), Q("Формальные требования (0)"), Q("Методика"), Q("Полнота по вопросам (0)"),
            Q("Вопросы эксперту") }));
    for (QTextBrowser* b : { empty->summary, empty->methodology, empty->questions })
        EXPECT_EQ(b->toPlainText(), "Нет данных.");
    // isHidden is used rather than isVisible because these windows are never shown, and a child of
    // an unshown window is not visible even when nothing has hidden it.
    EXPECT_TRUE(empty->btn_motion->isHidden());

    // The expert badge ignores case but does not trim. "Допустимо" finds its colours, while "
    // допустимо" falls back to the neutral ones and keeps its space, hence the two spaces in the
    // expected text.
    const struct {
        const char* overall;
        QString badge;
        Colors colors;
    } badges[] = {
        { "Допустимо", Q("Общий вывод: ДОПУСТИМО"), OVERALL.at(Q("допустимо")) },
        { "НЕДОПУСТИМОЕ доказательство", Q("Общий вывод: НЕДОПУСТИМОЕ ДОКАЗАТЕЛЬСТВО"),
            OVERALL.at(Q("недопустимое доказательство")) },
        { " допустимо", Q("Общий вывод:  ДОПУСТИМО"), ASSESSMENT.at({}) },
    };
    for (const auto& b : badges) {
        auto w = window(plain(Q("expert_review"), { { "overall", b.overall } }));
        ASSERT_NE(w->badge, nullptr);
        EXPECT_EQ(w->badge->text(), b.badge);
        EXPECT_EQ(w->badge->styleSheet(), badge_css(b.colors));
    }

    // The only proposed question is blank, yet its heading is still expected in the conclusion.
    // The empty requirement object likewise counts as a row, giving "(2)" in the tab title.
    const Json d = { { "summary", "Вывод <script>" },
        { "motion",
            { { "type", "повторная" }, { "proposed_questions", Json::array({ " " }) },
                { "proposed_institutions", Json::array({ "ФБУ" }) } } },
        { "formal_requirements",
            Json::array({ Json { { "requirement", "Подписка" }, { "status", "Нарушено " } }, Json::object() }) },
        { "methodology", Json::array({ Json::object(), Json { { "issue", "<выборка>" }, { "comment", "мала" } } }) },
        { "completeness", Json::array({ Json { { "question", "Чья подпись?" }, { "answered", "возможно" } } }) } };
    auto full = window(plain(Q("expert_review"), d));
    const QString conclusion = full->summary->toPlainText();
    EXPECT_TRUE(conclusion.contains("Вывод <script>"));
    EXPECT_TRUE(conclusion.contains("Ходатайство о назначении повторной экспертизы"));
    EXPECT_TRUE(conclusion.contains("Предлагаемые вопросы:"));
    EXPECT_TRUE(conclusion.contains("Экспертные учреждения:"));
    EXPECT_EQ(full->tabs->tabText(1), "Формальные требования (2)");
    EXPECT_EQ(full->formal->item(0, 2)->background().color(), QColor(Q("#f6c9c6")));
    EXPECT_EQ(full->formal->item(0, 2)->text(), "Нарушено ");
    EXPECT_EQ(full->formal->columnWidth(1), 200);
    // "возможно" is no known label for this column, so the cell keeps its text but gets neither
    // colour nor bold.
    EXPECT_EQ(full->completeness->item(0, 1)->background().style(), Qt::NoBrush);
    EXPECT_FALSE(full->completeness->item(0, 1)->font().bold());
    EXPECT_TRUE(full->methodology->toPlainText().contains("<выборка>: мала"));
    EXPECT_FALSE(full->btn_motion->isHidden());

    // The type decides whether the motion is shown: "нет" removes the whole block although grounds
    // are given.
    auto no_kind = window(plain(Q("expert_review"), { { "motion", { { "type", "нет" }, { "grounds", Json::array({ "x" }) } } } }));
    EXPECT_FALSE(no_kind->summary->toPlainText().contains("Ходатайство"));
}

// --- frame ---

TEST_F(ResultWindow, HintLineAndMotionButton)
{
    AnalyticsResult bare = plain(Q("opponent_view"));
    // With the label equal to the title and no goal or date there is nothing to say, so the label
    // widget is not created at all.
    EXPECT_EQ(window(bare)->hint, nullptr);

    AnalyticsResult r = plain(Q("opponent_view"));
    r.label = Q("Прогноз <для> суда");
    r.goal = Q("взыскать");
    r.created_at = Q("2024-03-05T07:08:09Z");
    auto w = window(r);
    ASSERT_NE(w->hint, nullptr);
    EXPECT_EQ(w->hint->text(), Q("Прогноз <для> суда · цель: взыскать · ") + fmt_dt(*r.created_at));
    // Plain text format keeps "<для>" visible; automatic detection could take it for a tag.
    EXPECT_EQ(w->hint->textFormat(), Qt::PlainText);
    // A label that repeats the title is left out, and so is an empty goal. A date that cannot be
    // parsed appears as stored, so only "вчера" remains, without separators.
    r.label = r.title;
    r.goal = QString();
    r.created_at = Q("вчера");
    EXPECT_EQ(window(r)->hint->text(), "вчера");

    // The type is matched after trimming and without regard to case, and an inflected form such as
    // "Повторной" also counts. A motion that is a bare string is ignored, and so is a valid one in
    // another view.
    const struct {
        const char* key;
        Json motion;
        bool shown;
    } cases[] = {
        { "expert_review", { { "type", " ДОПОЛНИТЕЛЬНАЯ" } }, true },
        { "expert_review", { { "type", "Повторной" } }, true },
        { "expert_review", { { "type", "нет" } }, false },
        { "expert_review", Json::object(), false },
        { "expert_review", "повторная", false },
        { "outcome_estimate", { { "type", "повторная" } }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(!window(plain(Q(c.key), { { "motion", c.motion } }))->btn_motion->isHidden(), c.shown)
            << c.key << " " << c.motion.dump();
    // A key with no view is refused in the constructor, so no half-built window is left behind.
    EXPECT_THROW(window(plain(Q("expert_review_motion"))), UnknownAnalysisView);
}

TEST_F(ResultWindow, CopyPutsThePlainTextOnTheClipboardOnly)
{
    auto w = window(stored(Q("opponent_view"), { { "summary", "Кратко" } }));
    w->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), analytics::as_text(w->result));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains("Кратко"));
    // Copying must leave the export controls alone: no banner appears and the button stays usable.
    EXPECT_TRUE(w->export_banner->isHidden());
    EXPECT_TRUE(w->btn_export->isEnabled());
}

// --- Word actions ---

TEST_F(ResultWindow, APresentFileOpensAtOnceAndAFailingOpenerIsSwallowed)
{
    const fs::path doc = existing("a.docx");
    // The path goes into the row as UTF-8 text and comes back as a filesystem path, so the
    // comparison with the original below also covers that round trip.
    auto w = window(stored(Q("outcome_estimate"), Json::object(), util::path_to_utf8(doc).c_str()));
    w->export_docx();
    EXPECT_FALSE(w->rebuilding());
    EXPECT_EQ(w->export_banner->text(), Q("Документ Word: ") + util::path_to_qstring(doc));
    EXPECT_FALSE(w->export_banner->isHidden());
    EXPECT_EQ(opened, (std::vector<fs::path> { doc }));

    // The opener now fails, but the document itself is fine, so the banner keeps its "info" kind
    // and the window still records the path.
    failing_opener();
    w->export_docx();
    EXPECT_EQ(w->opened.size(), 2);
    EXPECT_EQ(w->export_banner->property("kind").toString(), "info");

    // With auto_open off the window records the path and updates the banner without calling the
    // opener. Its own list reaches three entries while the fake's stays at two.
    w->auto_open = false;
    w->export_docx();
    EXPECT_EQ(w->opened, (QStringList(3, util::path_to_qstring(doc))));
    EXPECT_EQ(opened.size(), 2u) << "no program is started";
}

TEST_F(ResultWindow, AMissingFileIsRebuiltThenOpenedDirectly)
{
    // A stored path is not enough; the file has to exist. This one does not, so the export starts
    // a rebuild instead of opening it.
    auto w = window(stored(Q("outcome_estimate"), { { "assessment", "низкая" } }, "/nowhere/gone.docx"));
    w->export_docx();
    // These checks run before the event loop turns again, so the window is still busy. Both
    // buttons are disabled, which keeps a second rebuild from starting beside the first.
    EXPECT_TRUE(w->rebuilding());
    EXPECT_FALSE(w->btn_export->isEnabled());
    EXPECT_FALSE(w->btn_motion->isEnabled());
    EXPECT_EQ(w->export_banner->text(), "Формирование документа Word\u2026");
    ASSERT_TRUE(done(*w));
    EXPECT_TRUE(w->btn_export->isEnabled());
    // The window stores the new path in its own copy of the result, which is what lets the next
    // export open the file directly.
    ASSERT_TRUE(w->result.docx_path);
    EXPECT_TRUE(fs::exists(*w->result.docx_path));
    EXPECT_EQ(w->export_banner->text(), Q("Документ Word: ") + util::path_to_qstring(*w->result.docx_path));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], *w->result.docx_path);

    w->export_docx();
    EXPECT_FALSE(w->rebuilding()) << "the rebuilt file opens without another rebuild";
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(ResultWindow, TheMotionRebuildReplacesBothPaths)
{
    // No path is passed, so both documents are missing and the first motion export has to build
    // them.
    auto w = window(stored(Q("expert_review"), { { "overall", "допустимо" }, { "motion", REVIEW_MOTION } }));
    ASSERT_FALSE(w->btn_motion->isHidden());
    ASSERT_TRUE(w->result.motion_path.has_value() == false);
    w->export_motion();
    ASSERT_TRUE(done(*w));
    ASSERT_TRUE(w->result.motion_path && w->result.docx_path);
    // After a rebuild the banner uses the general document wording even for a motion; opened
    // directly, as in the next step, the same file is announced as "Ходатайство".
    EXPECT_EQ(w->export_banner->text(), Q("Документ Word: ") + util::path_to_qstring(*w->result.motion_path));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], *w->result.motion_path);

    w->export_motion();
    EXPECT_EQ(w->export_banner->text(), Q("Ходатайство: ") + util::path_to_qstring(*w->result.motion_path));
    // The one rebuild wrote the main document as well, so this export opens it without starting
    // another.
    w->export_docx();
    EXPECT_FALSE(w->rebuilding());
    EXPECT_EQ(opened.back(), *w->result.docx_path);
}

TEST_F(ResultWindow, AFailedRebuildShowsTheDangerBannerAndKeepsThePaths)
{
    AnalyticsResult r = stored(Q("opponent_view"), Json::object());
    // The row is spoiled only after loading, so the window opens on a valid answer. The rebuild
    // reads the row again, finds an array where an object is needed and fails with "bad_response".
    db().run("UPDATE generation SET output_json='[1, 2]' WHERE id=?", { r.generation_id });
    // A path to an absent file forces the rebuild and also gives a value to compare afterwards: a
    // failure must not clear or replace it.
    r.docx_path = fs::path("/nowhere/old.docx");
    auto w = window(r);
    w->export_docx();
    ASSERT_TRUE(done(*w));
    EXPECT_EQ(w->export_banner->text(), Q("Не удалось выгрузить в Word. ") + error_text(Q("bad_response")));
    EXPECT_EQ(w->export_banner->property("kind").toString(), "danger");
    EXPECT_TRUE(w->btn_export->isEnabled());
    EXPECT_EQ(w->result.docx_path, fs::path("/nowhere/old.docx"));
    EXPECT_TRUE(opened.empty());
}

TEST_F(ResultWindow, ARebuildOutlivesTheClosedWindowAndItsRelease)
{
    // A raw pointer, because after release() the window deletes itself; a smart pointer would
    // delete it a second time. The QPointer turns null when the object dies, so the test can watch
    // for that.
    auto* w = new AnalyticsResultDialog(*ctx, stored(Q("opponent_view"), { { "summary", "x" } }));
    QPointer<AnalyticsResultDialog> alive(w);
    // open() returns at once, unlike exec(), which would block here until the window closed.
    w->open();
    w->export_docx();
    w->reject();
    EXPECT_TRUE(w->isHidden());
    w->release();
    EXPECT_TRUE(alive) << "kept while its rebuild runs";
    // The spy is connected after the rebuild has started but before the event loop turns, so the
    // finishing signal cannot have been delivered yet.
    QSignalSpy finished(w, &AnalyticsResultDialog::rebuild_finished);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 30000));
    ASSERT_EQ(opened.size(), 1u) << "the document opens all the same";
    EXPECT_TRUE(fs::exists(opened[0]));
    // Deletion may come later than the signal, so it gets a wait of its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 5000)) << "deleted once the callback ran";
}

TEST_F(ResultWindow, AnswersOfOtherShapesStillShow)
{
    // Every key of every view holding a value of the wrong kind.
    const Json odd_values[] = { 7, "текст", Json::array({ 1, "a", nullptr, Json::array({ 2 }) }),
        Json { { "x", 1 } }, true };
    const char* keys[] = { "summary", "our_weak_points", "procedural_risks", "recommendations", "missing_info",
        "objections", "assessment", "conditions", "factors_for", "factors_against", "header", "title", "intro",
        "descriptive", "reasoning", "operative", "weak_spots", "citations", "overall", "motion",
        "expert_qualification", "contradictions", "formal_requirements", "methodology", "completeness",
        "questions_for_expert" };
    // Each round gives all keys the same odd value and opens every registered view with it, so
    // each view meets every wrong kind in each field it reads.
    for (const Json& v : odd_values) {
        Json d = Json::object();
        for (const char* k : keys)
            d[k] = v;
        for (const auto& [key, view] : AnalyticsResultDialog::VIEWS()) {
            (void)view;
            // Declared outside the expectation so that the window outlives it. It stays null if
            // the constructor throws, hence the check before the tabs are counted.
            std::unique_ptr<AnalyticsResultDialog> w;
            EXPECT_NO_THROW(w = window(plain(key, d))) << key.toStdString() << " " << v.dump();
            if (w) {
                // Two is the smallest number of tabs among the views, so fewer would mean the
                // layout was cut short.
                EXPECT_GE(w->tabs->count(), 2);
            }
        }
    }
}
