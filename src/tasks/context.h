#pragma once
// The case context and task element of every language-model request, and the
// one-message list that carries them. The text is read by the model, not by
// an XML parser, but its element and attribute names are what the request
// instructions refer to.
#include "util/json.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::tasks {

// An empty (or null) text stands for "none" in every optional field below.

struct DocumentCtx {
    QString name;
    QString text; // in the form that may be sent
    std::optional<int> pages;
};

struct EventCtx {
    QString date; // written unchanged
    QString comment;
    bool comment_priority = false;
    std::vector<DocumentCtx> documents;
};

struct CaseCtx {
    QString stage;
    QString branch;
    QString procedure;
    QString represent;
    QString goal;
    std::vector<std::pair<QString, QString>> parties; // (role, name)
    QString summary;
};

// Element text: & then > then < replaced by entities; nothing else.
QString escape(const QString& s);
// An attribute value with its quotes, as described at its definition.
QString quoteattr(const QString& s);

// The context text; ends with "</events>" or, with practice, "</practice>".
// `practice` is written unchanged: its caller has escaped its items.
QString build_case_xml(const CaseCtx& c, const std::vector<EventCtx>& events, const QString& practice = {});
// "<task type=... today=...>", the instruction, "</task>".
QString build_task_xml(const QString& task_type, const QString& instruction, const QString& today);
// One user message of two text blocks; the first marked `cache` when asked.
util::Json build_messages(const QString& context_xml, const QString& task_xml, bool cache = true);

} // namespace verdolina::tasks
