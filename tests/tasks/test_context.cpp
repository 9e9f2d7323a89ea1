#include "tasks/context.h"

#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::tasks;

namespace {

TEST(TaskContext, WorkedExampleLineByLine)
{
    CaseCtx c;
    c.stage = "1 инстанция";
    c.branch = "Взыскание долгов";
    c.procedure = "ГПК";
    c.represent = "[ФИО_1]";
    c.parties = { { "Истец", "[ФИО_1]" }, { "Ответчик", "[ОРГ_1]" } };
    EventCtx e;
    e.date = "2024-03-01";
    e.comment_priority = true;
    e.comment = "Оплата < 50 % & без процентов";
    e.documents = { { "Акт \"сверки\".pdf", "Сальдо в пользу истца.", 2 } };
    const QString expected = "<case>\n"
                             "  <stage>1 инстанция</stage>\n"
                             "  <branch>Взыскание долгов</branch>\n"
                             "  <procedure>ГПК</procedure>\n"
                             "  <represent>[ФИО_1]</represent>\n"
                             "  <parties>\n"
                             "    <party role=\"Истец\">[ФИО_1]</party>\n"
                             "    <party role=\"Ответчик\">[ОРГ_1]</party>\n"
                             "  </parties>\n"
                             "</case>\n"
                             "<events>\n"
                             "  <event date=\"2024-03-01\" comment_priority=\"true\">\n"
                             "    <comment>Оплата &lt; 50 % &amp; без процентов</comment>\n"
                             "    <document name='Акт \"сверки\".pdf' pages=\"2\">Сальдо в пользу истца.</document>\n"
                             "  </event>\n"
                             "</events>";
    EXPECT_EQ(build_case_xml(c, { e }).toStdString(), expected.toStdString());

    const QString task = build_task_xml("summarize_case", "Составь резюме дела.", "2024-05-20");
    EXPECT_EQ(
        task.toStdString(), "<task type=\"summarize_case\" today=\"2024-05-20\">\n  Составь резюме дела.\n</task>");

    const auto messages = build_messages(expected, task);
    EXPECT_EQ(util::dumps(messages),
        util::dumps(util::Json::parse(R"([{"role": "user", "content": [)"
                                      R"({"type": "text", "text": )"
            + util::dumps(expected.toStdString()) + R"(, "cache": true}, {"type": "text", "text": )"
            + util::dumps(task.toStdString()) + "}]}]")));
    const auto once = build_messages(expected, task, false);
    EXPECT_EQ(
        util::dumps(once[0]["content"][0]), R"({"type": "text", "text": )" + util::dumps(expected.toStdString()) + "}");
}

TEST(TaskContext, EmptyCaseAndBareEvent)
{
    EXPECT_EQ(build_case_xml({}, {}), "<case>\n</case>\n<events>\n</events>");
    EXPECT_EQ(build_case_xml({}, { EventCtx {} }), "<case>\n</case>\n<events>\n  <event>\n  </event>\n</events>");
    CaseCtx spaces;
    spaces.goal = "  ";
    spaces.parties = { { "", "x" } };
    EXPECT_EQ(build_case_xml(spaces, {}),
        "<case>\n  <goal>  </goal>\n  <parties>\n    <party role=\"\">x</party>\n  "
        "</parties>\n</case>\n<events>\n</events>");
}

TEST(TaskContext, EveryValueIsEscaped)
{
    // Markup in any field must not open or close an element of the context.
    CaseCtx c;
    c.stage = c.branch = c.procedure = c.represent = c.goal = c.summary = "</case><x a=\"1\">&amp;";
    c.parties = { { "</party>\"'\n", "<b>&" } };
    EventCtx e;
    e.date = "\"<d>\"\r\t";
    e.comment = "</comment>";
    e.documents = { { "</document>'", "<event>&lt;", 0 }, { "n", "t", 12 } };
    const QString xml = build_case_xml(c, { e }, "<item a=\"1\">&</item>");
    const QString esc = "&lt;/case&gt;&lt;x a=\"1\"&gt;&amp;amp;";
    for (const char* name : { "stage", "branch", "procedure", "represent", "goal", "summary" })
        EXPECT_TRUE(xml.contains(QString("<%1>%2</%1>\n").arg(name, esc))) << name;
    EXPECT_TRUE(xml.contains("    <party role=\"&lt;/party&gt;&quot;'&#10;\">&lt;b&gt;&amp;</party>\n"));
    EXPECT_TRUE(xml.contains("  <event date='\"&lt;d&gt;\"&#13;&#9;'>\n"));
    EXPECT_TRUE(xml.contains("    <comment>&lt;/comment&gt;</comment>\n"));
    EXPECT_TRUE(xml.contains("    <document name=\"&lt;/document&gt;'\">&lt;event&gt;&amp;lt;</document>\n"));
    EXPECT_TRUE(xml.contains("    <document name=\"n\" pages=\"12\">t</document>\n"));
    EXPECT_TRUE(xml.endsWith("</events>\n<practice>\n<item a=\"1\">&</item>\n</practice>"));
    // Outside the escapes, only the context's own markup remains.
    EXPECT_EQ(xml.count("</case>"), 1);
    EXPECT_EQ(xml.count("</event>"), 1);
    EXPECT_EQ(xml.count("<document "), 2);

    EXPECT_EQ(build_task_xml("a\"b'c", "x < y\nвторая & строка", "2024\t01").toStdString(),
        "<task type=\"a&quot;b'c\" today=\"2024&#9;01\">\n  x &lt; y\nвторая &amp; строка\n</task>");
}

TEST(TaskContext, AttributeQuoting)
{
    struct Row {
        QString in, out;
    };
    const Row rows[] = {
        { "plain", "\"plain\"" },
        { "a\"b", "'a\"b'" },
        { "a'b", "\"a'b\"" },
        { "a\"b'c", "\"a&quot;b'c\"" },
        { "x\ny\rz\tw", "\"x&#10;y&#13;z&#9;w\"" },
        { "&<>", "\"&amp;&lt;&gt;\"" },
    };
    for (const auto& r : rows)
        EXPECT_EQ(quoteattr(r.in), r.out) << r.in.toStdString();
    EXPECT_EQ(escape("a\"'\n\t&amp;"), "a\"'\n\t&amp;amp;");
}

} // namespace
