#include "anon/case_anonymizer.h"
#include "docx/procedural.h"
#include "retrieval/index.h"
#include "storage/database.h"
#include "tasks/context.h"
#include "tasks/expert_send.h"
#include "tasks/folder_analysis.h"
#include "ui/chat/chat.h"
#include "ui/repo.h"
#include "util/iso_date.h"
#include "util/text.h"

#include <QDate>

namespace verdolina::chat {

using util::Json;

namespace {

Json block(const QString& text)
{
    return Json { { "type", "text" }, { "text", text.toStdString() } };
}

} // namespace

QString build_task_xml(const QString& today)
{
    return tasks::build_task_xml(TASK_TYPE, INSTRUCTION, today);
}

Json build_messages(const QString& context_xml, const QString& task_xml, const std::vector<Turn>& turns,
    const std::optional<QString>& fragments_xml)
{
    std::vector<Turn> merged;
    for (const auto& t : turns) {
        const QString text = util::strip(t.text);
        if ((t.role != QStringLiteral("user") && t.role != QStringLiteral("assistant")) || text.isEmpty())
            continue;
        if (merged.empty() && t.role != QStringLiteral("user"))
            continue;
        if (!merged.empty() && merged.back().role == t.role)
            merged.back().text += QStringLiteral("\n\n") + text;
        else
            merged.push_back({ t.role, text });
    }
    if (merged.empty() || merged.back().role != QStringLiteral("user"))
        throw ValueError(QStringLiteral("Введите вопрос."));

    const std::size_t last = merged.size() - 1;
    std::optional<std::size_t> last_assistant;
    for (std::size_t i = 0; i < merged.size(); ++i)
        if (merged[i].role == QStringLiteral("assistant"))
            last_assistant = i;

    Json out = Json::array();
    for (std::size_t i = 0; i < merged.size(); ++i) {
        Json blocks = Json::array();
        if (i == 0) {
            // The stable case context opens the list, cached for an hour.
            Json ctx = block(context_xml);
            ctx["cache"] = "1h";
            blocks.push_back(std::move(ctx));
            blocks.push_back(block(task_xml));
        }
        if (i == last && fragments_xml && !fragments_xml->isEmpty())
            blocks.push_back(block(*fragments_xml));
        if (last_assistant && i == *last_assistant) {
            Json b = block(merged[i].text);
            b["cache"] = true;
            blocks.push_back(std::move(b));
        } else if (!blocks.empty()) {
            blocks.push_back(block(merged[i].text));
        }
        Json msg { { "role", merged[i].role.toStdString() } };
        if (blocks.empty())
            msg["content"] = merged[i].text.toStdString();
        else
            msg["content"] = std::move(blocks);
        out.push_back(std::move(msg));
    }
    return out;
}

std::vector<Turn> turns_for(
    const std::vector<ChatMessage>& past, const std::map<std::int64_t, QString>& edited, const QString& question)
{
    std::vector<Turn> out;
    for (const auto& m : past) {
        const auto it = edited.find(m.id);
        out.push_back({ m.role, it != edited.end() ? it->second : m.text_anon });
    }
    out.push_back({ QStringLiteral("user"), question });
    return out;
}

Json prepare_request(const ChatEnv& env, std::int64_t case_id, const procedural::PreviewItems& events,
    const std::vector<Turn>& turns, const RequestOptions& options)
{
    const storage::DbRow case_row = ui::repo::get_case(env.db, case_id).value_or(storage::DbRow {});
    const auto ca = env.analysis._anonymizer(case_id);
    anon::Anonymizer& anon = ca->anon();
    const auto parties = procedural::_register_parties(anon, env.analysis, case_id);
    const auto represent = procedural::_represent_placeholder(anon, env.db, case_id, case_row);
    const QString goal_real = docx::record_text(case_row, "goal");
    QString goal = options.goal.value_or(QString());
    if (!options.goal && !goal_real.isEmpty())
        goal = anon.analyze(goal_real, anon::AnalyzeCall { .hide = {}, .reveal = {}, .save = false }).text;
    ca->store().save();

    std::vector<tasks::EventCtx> ctx_events;
    for (const auto& item : events) {
        const auto ev = std::dynamic_pointer_cast<procedural::PreviewEvent>(item);
        if (!ev)
            continue;
        tasks::EventCtx e { ev->date.value_or(QString()), ev->comment.value_or(QString()), ev->comment_priority, {} };
        for (const auto& d : ev->documents)
            e.documents.push_back({ d->name.value_or(QString()), d->text, d->pages });
        ctx_events.push_back(std::move(e));
    }
    tasks::CaseCtx c;
    c.stage = docx::record_text(case_row, "stage");
    c.branch = docx::record_text(case_row, "branch");
    c.procedure = docx::record_text(case_row, "procedure");
    c.represent = represent.value_or(QString());
    c.goal = goal;
    c.parties = parties;
    c.summary = docx::record_text(case_row, "summary");
    const QString context
        = tasks::build_case_xml(c, ctx_events, procedural::case_practice_xml(env.db, case_id).value_or(QString()));

    std::optional<QString> block_xml;
    if (!options.fragments.empty())
        block_xml = retrieval::fragments_xml(options.fragments);
    const QString today
        = options.today && !options.today->isEmpty() ? *options.today : util::iso_date_text(QDate::currentDate());
    return build_messages(context, build_task_xml(today), turns, block_xml);
}

api::MessageResult ask(const ChatEnv& env, std::int64_t case_id, const Json& messages, const AskOptions& options)
{
    // The answer grows in one string; each delta hands the whole of it on.
    QString text;
    const api::EventSink on_event = [&](const api::StreamEvent& ev) {
        if (ev.event != "delta")
            return;
        if (const auto it = ev.data.find("text"); it != ev.data.end() && it->is_string())
            text += QString::fromStdString(it->get<std::string>());
        if (options.on_text)
            options.on_text(text);
    };
    Json payload { { "case_id", case_id } };
    if (options.expert_consent)
        payload["expert_consent"] = *options.expert_consent;
    auto expert = tasks::for_case(env.analysis, payload, TASK_TYPE);
    if (expert)
        expert->prose = true; // an answer in words, stored whole
    tasks::SendOptions send;
    send.stream = true;
    send.on_event = on_event;
    send.mode = options.mode;
    send.expert = expert ? &*expert : nullptr;
    send.stop = options.stop;
    return env.analysis._send_llm(TASK_TYPE, messages, send);
}

} // namespace verdolina::chat
