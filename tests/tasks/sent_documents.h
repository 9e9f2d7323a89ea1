#pragma once
// What the language model received, read back from the fake service's
// record: the texts of a request and the documents of the overall summary.
#include "support/fake_service.h"
#include "tasks/context.h"
#include "tasks/folder_analysis.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <vector>

namespace verdolina::testing {

using util::Json;

// The texts of a request's messages, joined.
inline QString sent_text(const Json& body)
{
    QString sent;
    for (const Json& m : body["messages"]) {
        if (m["content"].is_string())
            sent += QString::fromStdString(m["content"].get<std::string>());
        else
            for (const Json& b : m["content"])
                sent += QString::fromStdString(b.value("text", ""));
    }
    return sent;
}

// The documents of the overall summary request as the model received them:
// each one's quoted name, a line feed and its text, sorted.
inline QStringList reduce_documents(const std::vector<ReceivedRequest>& sent)
{
    QStringList out;
    for (const auto& r : sent) {
        const Json body = r.json();
        if (body.value("task_type", "") != "summarize_case")
            continue;
        const QString xml = sent_text(body);
        static const QRegularExpression doc(
            QStringLiteral("<document name=(\"[^\"]*\"|'[^']*')(?: pages=\"\\d+\")?>(.*?)</document>"),
            QRegularExpression::DotMatchesEverythingOption);
        for (auto it = doc.globalMatch(xml); it.hasNext();) {
            const auto m = it.next();
            out << m.captured(1) + u'\n' + m.captured(2);
        }
    }
    out.sort();
    return out;
}

// The same of the documents the preview listed.
inline QStringList as_sent(const std::vector<tasks::PreviewDocument>& docs)
{
    QStringList out;
    for (const tasks::PreviewDocument& d : docs)
        out << tasks::quoteattr(d.name) + u'\n' + tasks::escape(d.text);
    out.sort();
    return out;
}

} // namespace verdolina::testing
