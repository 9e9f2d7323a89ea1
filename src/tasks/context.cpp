#include "tasks/context.h"

namespace verdolina::tasks {

QString escape(const QString& s)
{
    QString out;
    out.reserve(s.size() + s.size() / 8);
    for (QChar c : s) {
        if (c == u'&')
            out += QLatin1String("&amp;");
        else if (c == u'>')
            out += QLatin1String("&gt;");
        else if (c == u'<')
            out += QLatin1String("&lt;");
        else
            out += c;
    }
    return out;
}

QString quoteattr(const QString& s)
{
    QString v;
    v.reserve(s.size() + 2);
    for (QChar c : escape(s)) {
        if (c == u'\n')
            v += QLatin1String("&#10;");
        else if (c == u'\r')
            v += QLatin1String("&#13;");
        else if (c == u'\t')
            v += QLatin1String("&#9;");
        else
            v += c;
    }
    if (!v.contains(u'"'))
        return u'"' + v + u'"';
    if (!v.contains(u'\''))
        return u'\'' + v + u'\'';
    v.replace(u'"', QLatin1String("&quot;"));
    return u'"' + v + u'"';
}

namespace {

QString tag(const char* name, const QString& value, const char* indent = "  ")
{
    if (value.isEmpty())
        return {};
    const QString n = QLatin1String(name);
    return QLatin1String(indent) + u'<' + n + u'>' + escape(value) + QLatin1String("</") + n + QLatin1String(">\n");
}

} // namespace

QString build_case_xml(const CaseCtx& c, const std::vector<EventCtx>& events, const QString& practice)
{
    QString out = QStringLiteral("<case>\n");
    out += tag("stage", c.stage);
    out += tag("branch", c.branch);
    out += tag("procedure", c.procedure);
    out += tag("represent", c.represent);
    out += tag("goal", c.goal);
    if (!c.parties.empty()) {
        out += QLatin1String("  <parties>\n");
        for (const auto& [role, name] : c.parties)
            out += QLatin1String("    <party role=") + quoteattr(role) + u'>' + escape(name)
                + QLatin1String("</party>\n");
        out += QLatin1String("  </parties>\n");
    }
    out += tag("summary", c.summary);
    out += QLatin1String("</case>\n<events>\n");
    for (const auto& e : events) {
        out += QLatin1String("  <event");
        if (!e.date.isEmpty())
            out += QLatin1String(" date=") + quoteattr(e.date);
        if (e.comment_priority)
            out += QLatin1String(" comment_priority=\"true\"");
        out += QLatin1String(">\n");
        if (!e.comment.isEmpty())
            out += QLatin1String("    <comment>") + escape(e.comment) + QLatin1String("</comment>\n");
        for (const auto& d : e.documents) {
            out += QLatin1String("    <document name=") + quoteattr(d.name);
            if (d.pages && *d.pages != 0)
                out += QLatin1String(" pages=") + quoteattr(QString::number(*d.pages));
            out += u'>' + escape(d.text) + QLatin1String("</document>\n");
        }
        out += QLatin1String("  </event>\n");
    }
    out += QLatin1String("</events>");
    if (!practice.isEmpty())
        out += QLatin1String("\n<practice>\n") + practice + QLatin1String("\n</practice>");
    return out;
}

QString build_task_xml(const QString& task_type, const QString& instruction, const QString& today)
{
    return QLatin1String("<task type=") + quoteattr(task_type) + QLatin1String(" today=") + quoteattr(today)
        + QLatin1String(">\n  ") + escape(instruction) + QLatin1String("\n</task>");
}

util::Json build_messages(const QString& context_xml, const QString& task_xml, bool cache)
{
    util::Json context_block = { { "type", "text" }, { "text", context_xml.toStdString() } };
    if (cache)
        context_block["cache"] = true;
    util::Json task_block = { { "type", "text" }, { "text", task_xml.toStdString() } };
    util::Json message = { { "role", "user" }, { "content", util::Json::array({ context_block, task_block }) } };
    return util::Json::array({ message });
}

} // namespace verdolina::tasks
