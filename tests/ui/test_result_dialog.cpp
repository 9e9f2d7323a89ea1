// The readable texts of a finished folder analysis (plain items, HTML, the
// case overview, the problem lines) and the window that shows them.
#include "support/qt_app.h"
#include "ui/dialogs/result.h"
#include "ui/widgets.h"
#include "ui_test_util.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace verdolina;
namespace vt = verdolina::testing;
using ui::result::collect_problems;
using ui::result::item_text;
using ui::result::overview_text;
using ui::result::to_html;
using util::Json;

namespace {

Json j(const char* text)
{
    return Json::parse(text);
}

TEST(ResultContent, ItemTextFollowsTheFirstRuleThatApplies)
{
    struct Case {
        const char* item;
        const char* text;
    };
    // The keys of an item choose its form: a chronology item puts the date first, while one with
    // `what` puts it last, so having a date does not by itself decide. Page 0 and a null page both
    // drop the page note. Numbers keep their JSON kind, so 5 reads as 5 and 3.0 as 3.0. A null
    // drops out of an object but leaves an empty place in an array, hence "a; ; c".
    const Case cases[] = {
        { R"({"date": "01.02.2024", "event": "Иск подан", "source": "Иск.pdf"})", "01.02.2024 — Иск подан (Иск.pdf)" },
        { R"({"date": "01.02.2024", "event": "", "comment": "Звонок"})", "01.02.2024 — Звонок" },
        { R"({"date": "01.02.2024"})", "01.02.2024" },
        { R"({"what": "Оплатить долг", "date": "10.03.2024"})", "Оплатить долг — 10.03.2024" },
        { R"({"what": "Оплатить долг", "date": "10.03.2024", "basis": "п. 3"})", "Оплатить долг — 10.03.2024, п. 3" },
        { R"({"what": "Оплатить долг"})", "Оплатить долг" },
        { R"({"text": "Подпись отсутствует", "page": 2})", "Подпись отсутствует (стр. 2)" },
        { R"({"text": "Подпись отсутствует", "page": 0})", "Подпись отсутствует" },
        { R"({"text": "Подпись отсутствует", "page": null})", "Подпись отсутствует" },
        { R"({"creditor": "Б", "basis": "договор"})", "Б (основание: договор)" },
        { R"({"debtor": "А", "amount": "5 000 руб."})", "А: 5 000 руб." },
        { R"({"debtor": "А", "creditor": "Б", "subject": "заём", "amount": 5, "source": "д.pdf"})",
            "А → Б: заём, 5 (источник: д.pdf)" },
        { R"({"description": "Нет подписи", "sources": ["a.pdf", "b.pdf"]})", "Нет подписи — a.pdf; b.pdf" },
        { R"({"norm": "ст. 807 ГК РФ"})", "ст. 807 ГК РФ" },
        { R"({"placeholder": "[ФИО_1]", "role": "заёмщик"})", "[ФИО_1] — заёмщик" },
        { R"({"status": "исполнено", "amount": 5, "comment": null})", "Статус: исполнено; Сумма: 5" },
        { R"({"unknown_key": 2.5, "x": 3.0, "empty": [], "blank": ""})", "unknown_key: 2.5; x: 3.0" },
        { R"(["a", null, "c"])", "a; ; c" },
        { R"({})", "" },
        { "null", "" },
        { "7", "7" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(item_text(j(c.item)), QString::fromUtf8(c.text));
    }
}

TEST(ResultContent, HtmlOfEachShape)
{
    // Stands for a null, an empty object and an object whose values are all empty. An empty string
    // and an empty array do not get it: they give no text and a bare list.
    const QString none = QStringLiteral("<p><i>Нет данных.</i></p>");
    struct Case {
        const char* value;
        QString html;
    };
    // Zero and false count as data and are kept, while the empty object beside them loses its
    // heading too. A key with a label gets it, such as Частей for parts; one without stands as it
    // is. The markup is compared whole, so a new heading style in to_html has to be repeated here.
    const Case cases[] = {
        { "null", none },
        { "{}", none },
        { R"({"a": null, "b": "", "c": [], "d": {}})", none },
        { R"("")", "" },
        { R"("  \n \n")", "" },
        { "[]", "<ul></ul>" },
        { R"("первая\n\nвторая <b>")", "<p>первая</p><p>вторая &lt;b&gt;</p>" },
        { R"({"parts": 3, "zero": 0, "no": false, "obj": {}})",
            "<h4 style='margin:10px 0 4px 0'>Частей</h4><p>3</p>"
            "<h4 style='margin:10px 0 4px 0'>zero</h4><p>0</p>"
            "<h4 style='margin:10px 0 4px 0'>no</h4><p>нет</p>" },
        { R"({"facts": ["a & b", "'c'"]})",
            "<h4 style='margin:10px 0 4px 0'>Факты</h4><ul><li>a &amp; b</li><li>&#x27;c&#x27;</li></ul>" },
        { R"({"summary": {"date": "01.02.2024", "event": "Иск"}})",
            "<h4 style='margin:10px 0 4px 0'>Резюме</h4><p>01.02.2024 — Иск</p>" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(to_html(j(c.value)), c.html);
    }
}

TEST(ResultContent, SkipAppliesToTheTopLevelOnly)
{
    // The same key stands at both levels, so one value shows that the skip works and that it stops
    // at the first level. The nested object is written as one line of text, so its key turns up as
    // a label in a paragraph and not as a heading.
    const Json ov = j(R"({"weak_points": ["x"], "nested": {"weak_points": "y"}})");
    const QString html = to_html(ov, { QStringLiteral("weak_points") });
    EXPECT_FALSE(html.contains(QStringLiteral("<h4 style='margin:10px 0 4px 0'>Слабые места</h4>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<p>Слабые места: y</p>"))) << html.toStdString();
}

tasks::AnalysisResult sample()
{
    // The counts in the window tests rest on this data: four documents and nine problem lines.
    // Adding an entry here changes the tab titles they expect.
    tasks::AnalysisResult r;
    r.case_id = 12;
    r.overview = j(R"({"overview": "Спор о займе.", "problems": ["Нет расписки"], "weak_points": "Срок пропущен",
        "contradictions": [{"description": "Разные суммы", "sources": ["a.pdf"]}], "missing_documents": []})");
    // Each row differs in what it lacks: a summary with findings, an error with a null summary, a
    // file waiting for recognition that still has a summary, and an unlabelled status with no
    // summary key.
    r.documents = j(R"([
        {"document_id": 1, "file": "a.pdf", "status": "summarized",
         "summary": {"red_flags": ["Нет подписи"], "deadlines": [{"what": "Ответ", "date": "01.05.2024"}]}},
        {"document_id": 2, "file": "b & c.txt", "status": "error", "summary": null},
        {"document_id": 3, "file": "c.png", "status": "pending_ocr",
         "summary": {"red_flags": ["Плохая копия"]}},
        {"document_id": 4, "file": "d.rtf", "status": "odd"}])");
    r.pending_ocr = { QStringLiteral("c.png") };
    r.warnings = { QStringLiteral("Папка слишком большая.") };
    return r;
}

TEST(ResultContent, ProblemsInTheirOrder)
{
    // Overview findings come first, then each document's flags and deadlines, then the
    // unrecognised files, the failed ones and the warnings: 3 + 3 + 1 + 1 + 1 = 9 lines. c.png
    // appears twice, once for its red flag and once from pending_ocr.
    EXPECT_EQ(collect_problems(sample()),
        (QStringList { "Нет расписки", "Слабое место: Срок пропущен", "Противоречие: Разные суммы — a.pdf",
            "a.pdf: Нет подписи", "a.pdf: срок — Ответ — 01.05.2024", "c.png: Плохая копия",
            "Не распознаны (нет согласия или нет сети): c.png", "b & c.txt: не удалось обработать файл",
            "Папка слишком большая." }));

    // A string has no keys to collect from, so the three overview lines go and 9 - 3 = 6 stay.
    tasks::AnalysisResult text = sample();
    text.overview = "Просто текст";
    EXPECT_EQ(collect_problems(text).size(), 6) << "a text overview gives no overview lines";
    EXPECT_TRUE(collect_problems(tasks::AnalysisResult {}).isEmpty());
}

TEST(ResultContent, FilesNotAnalysedAreListedWithTheirReasons)
{
    // pending_ocr and warnings stay empty, so the expected lines come from the reasons alone: four
    // documents and two skipped files. a.txt has a summary and no reason and gives no line.
    tasks::AnalysisResult r;
    r.documents = j(R"([
        {"document_id": 1, "file": "иск.pdf", "status": "error", "summary": null, "reason": "файл повреждён"},
        {"document_id": 2, "file": "пусто.txt", "status": "recognized", "summary": null, "reason": "пустой файл"},
        {"document_id": 3, "file": "a.txt", "status": "summarized", "summary": {"doc_type": "договор"}},
        {"document_id": 4, "file": "фото.png", "status": "pending_ocr", "summary": null,
         "reason": "Страница 1 не распознана: внутренняя ошибка сервера"},
        {"document_id": 5, "file": "скан.pdf", "status": "pending_ocr", "summary": {"doc_type": "расписка"},
         "reason": "Страница 2 не распознана: слишком много запросов"}])");
    r.skipped = j(R"([{"file": "таблица.xyz", "reason": "формат не поддерживается"},
        {"file": "ноль.txt", "reason": "пустой файл"}])");
    EXPECT_EQ(collect_problems(r),
        (QStringList { "иск.pdf: файл повреждён", "пусто.txt: пустой файл",
            "фото.png: Страница 1 не распознана: внутренняя ошибка сервера",
            "скан.pdf: Страница 2 не распознана: слишком много запросов", "таблица.xyz: формат не поддерживается",
            "ноль.txt: пустой файл" }));

    // Widgets need an application object first. This test is outside the Window fixture, so it
    // asks for one itself.
    QApplication* app = vt::gui_app();
    (void)app;
    ui::ResultDialog dlg(r, false);
    // Five sections for five documents: skipped files get none and are named on the problems tab.
    // The ASSERT guards the indexing below.
    ASSERT_EQ(dlg.accordion->sections.size(), 5u);
    EXPECT_EQ(dlg.accordion->sections[0].second->text(), "<p>Не проанализирован: файл повреждён.</p>");
    EXPECT_EQ(dlg.accordion->sections[1].second->text(), "<p>Не проанализирован: пустой файл.</p>");
    // A document whose page the service refused is not "recognised", and
    // what was read of it is still shown.
    EXPECT_EQ(dlg.accordion->sections[3].first->text(), "фото.png   ·   Не распознан");
    EXPECT_EQ(dlg.accordion->sections[3].second->text(),
        "<p>Не проанализирован: Страница 1 не распознана: внутренняя ошибка сервера.</p>");
    EXPECT_EQ(dlg.accordion->sections[4].first->text(), "скан.pdf   ·   Не распознан");
    // Here a summary exists, so the reason stands as a sentence of its own without the prefix Не
    // проанализирован, and the summary's headings follow.
    EXPECT_TRUE(dlg.accordion->sections[4].second->text().startsWith(
        "<p>Страница 2 не распознана: слишком много запросов.</p><h4"));
    EXPECT_TRUE(dlg.accordion->sections[4].second->text().contains("расписка"));
    EXPECT_TRUE(dlg.problems->toPlainText().contains(QStringLiteral("таблица.xyz: формат не поддерживается")));
}

TEST(ResultContent, OverviewTextTakesTheFirstFilledKey)
{
    struct Case {
        Json overview;
        const char* text;
    };
    // An empty `overview` counts as unfilled, so the text falls through to `summary`. A list
    // becomes one line joined by semicolons, and a value found under `dispute` carries its label,
    // unlike one under `summary`.
    const Case cases[] = {
        { "Текст обзора", "Текст обзора" },
        { nullptr, "" },
        { j(R"({"overview": "", "summary": "Резюме дела"})"), "Резюме дела" },
        { j(R"({"chronology": [{"date": "01.02.2024", "event": "Иск"}, {"date": "02.02.2024", "event": "Ответ"}]})"),
            "01.02.2024 — Иск; 02.02.2024 — Ответ" },
        { j(R"({"dispute": "долг"})"), "Предмет спора: долг" },
    };
    for (const Case& c : cases) {
        tasks::AnalysisResult r;
        r.overview = c.overview;
        EXPECT_EQ(overview_text(r), QString::fromUtf8(c.text)) << c.overview.dump();
    }
}

struct Window : ::testing::Test {
    QApplication* app = vt::gui_app();
};

TEST_F(Window, TabsSectionsAndButtons)
{
    ui::ResultDialog dlg(sample(), false);
    EXPECT_EQ(dlg.windowTitle(), "Содержание документов");
    EXPECT_EQ(dlg.tabs->tabText(0), "Общее описание");
    EXPECT_EQ(dlg.tabs->tabText(1), "Описание по документам (4)");
    EXPECT_EQ(dlg.tabs->tabText(2), "Выявленные проблемы (9)");
    const QString ov = dlg.overview->toPlainText();
    EXPECT_TRUE(ov.contains(QStringLiteral("Спор о займе.")));
    for (const char* hidden : { "Нет расписки", "Срок пропущен", "Разные суммы" })
        EXPECT_FALSE(ov.contains(QString::fromUtf8(hidden))) << hidden << ": listed on the problems tab only";

    ASSERT_EQ(dlg.accordion->sections.size(), 4u);
    EXPECT_EQ(dlg.accordion->sections[0].first->text(), "a.pdf   ·   Обработан");
    // A file name's "&" is shown, not taken for a mnemonic.
    EXPECT_EQ(dlg.accordion->sections[1].first->text(), "b && c.txt   ·   Ошибка");
    EXPECT_EQ(dlg.accordion->sections[2].first->text(), "c.png   ·   Ожидает распознавания");
    // A status without a label is shown raw, and a document with neither summary nor reason falls
    // back to the text for no data.
    EXPECT_EQ(dlg.accordion->sections[3].first->text(), "d.rtf   ·   odd");
    EXPECT_EQ(dlg.accordion->sections[3].second->text(), "<p><i>Нет данных.</i></p>");

    EXPECT_EQ(dlg.btn_case->text(), "&Создать дело");
    EXPECT_TRUE(dlg.btn_case->property("primary").toBool());
    ui::ResultDialog listed(sample(), true);
    EXPECT_EQ(listed.btn_case->text(), "Открыть &дело");
}

TEST_F(Window, SectionsOpenOneByOne)
{
    ui::ResultDialog dlg(sample(), false);
    dlg.show();
    auto [head0, body0] = dlg.accordion->sections[0];
    auto [head1, body1] = dlg.accordion->sections[1];
    // isHidden reads the widget's own flag, so the checks hold whichever tab is in front;
    // isVisible would also be false for an open body on a tab in the back.
    EXPECT_TRUE(body0->isHidden());
    head0->click();
    EXPECT_FALSE(body0->isHidden());
    EXPECT_EQ(head0->arrowType(), Qt::DownArrow);
    EXPECT_TRUE(body1->isHidden());
    EXPECT_EQ(head1->arrowType(), Qt::RightArrow);
    head0->click();
    EXPECT_TRUE(body0->isHidden());
    EXPECT_EQ(head0->arrowType(), Qt::RightArrow);
}

TEST_F(Window, CopyTakesOverviewAndProblemsOnly)
{
    tasks::AnalysisResult r;
    r.overview = "Обзор дела";
    r.documents = j(R"([{"file": "a.pdf", "status": "summarized", "summary": {"facts": ["секретная сводка"]}}])");
    ui::ResultDialog dlg(r, false);
    EXPECT_EQ(dlg.tabs->tabText(2), "Выявленные проблемы (0)");
    // Opened before the copy, so the test also covers a summary that is on view at that moment.
    dlg.accordion->sections[0].first->click();
    dlg.btn_copy->click();
    // The whole clipboard is compared, so a line from the document tab would fail it. A blank line
    // parts the two texts, and an empty problem list is copied as a sentence of its own.
    EXPECT_EQ(QApplication::clipboard()->text(), "Обзор дела\n\nПроблем не выявлено.");
}

TEST_F(Window, EitherCaseButtonHandsTheCaseOnAndCloses)
{
    for (bool listed : { false, true }) {
        ui::ResultDialog dlg(sample(), listed);
        // open() shows the dialog as modal and returns at once, where exec() would block the test
        // until the dialog closed.
        dlg.open();
        QSignalSpy created(&dlg, &ui::ResultDialog::create_case);
        QSignalSpy finished(&dlg, &QDialog::finished);
        dlg.btn_case->click();
        // Must stop here on a mismatch, since the next lines index the first signal.
        ASSERT_EQ(created.size(), 1);
        EXPECT_EQ(created[0][0].toLongLong(), 12);
        EXPECT_EQ(created[0][1].toString(), "Спор о займе.");
        EXPECT_EQ(finished.size(), 1);
        EXPECT_FALSE(dlg.isVisible());
    }
    ui::ResultDialog dlg(sample(), false);
    dlg.open();
    QSignalSpy created(&dlg, &ui::ResultDialog::create_case);
    // Two ways of closing without the case button: the close button, then reject(), which Qt also
    // calls on Escape. One spy covers both, so the dialog is opened again in between.
    dlg.btn_close->click();
    dlg.open();
    dlg.reject();
    EXPECT_EQ(created.size(), 0) << "closing emits nothing";
}

} // namespace
