#include "anon/anon_store.h"
#include "anon/case_anonymizer.h"
#include "core/core.h"
#include "docx/procedural.h"
#include "retrieval/index.h"
#include "storage/database.h"
#include "tasks/folder_analysis.h"
#include "ui/chat/chat.h"
#include "util/text.h"

namespace verdolina::chat {

namespace {

anon::AnalyzeCall no_save()
{
    return anon::AnalyzeCall { .hide = {}, .reveal = {}, .save = false };
}

// The case anonymiser with the case's parties registered, so that their
// names in a question get their known placeholders.
std::shared_ptr<anon::CaseAnonymizer> party_anonymizer(const ChatEnv& env, std::int64_t case_id)
{
    auto ca = env.analysis._anonymizer(case_id);
    procedural::_register_parties(ca->anon(), env.analysis, case_id);
    return ca;
}

} // namespace

ChatEnv env_of(core::Core& core)
{
    return { *core.db, *core.folder_analysis, *core.cipher };
}

QString Restorer::operator()(const QString& s) const
{
    if (s.isEmpty())
        return {};
    QString out = store->restore(s);
    if (representative && !representative->isEmpty())
        out.replace(docx::REPRESENTATIVE_PH, *representative);
    return out;
}

Restorer restorer(const ChatEnv& env, std::int64_t case_id)
{
    Restorer r;
    r.store = std::make_shared<anon::AnonStore>(case_id, &env.db, &env.cipher);
    if (const auto profile = docx::representative_from_profile(env.db))
        r.representative = docx::record_text(*profile, "full_name");
    return r;
}

std::vector<retrieval::Fragment> select_fragments(
    const ChatEnv& env, std::int64_t case_id, const QString& question, const std::vector<ChatMessage>& past)
{
    const Restorer restore = restorer(env, case_id);
    const auto idx = retrieval::case_index(
        env.db, case_id, restore, QString::number(static_cast<qulonglong>(restore.store->entities().size())));
    QString previous;
    for (auto it = past.rbegin(); it != past.rend(); ++it)
        if (it->role == QStringLiteral("user")) {
            previous = it->text;
            break;
        }
    const QString query = previous.isEmpty() ? question : question + u'\n' + previous;
    return retrieval::search(*idx, query);
}

procedural::PreviewItems build_preview(const ChatEnv& env, std::int64_t case_id, const QString& question,
    const std::vector<ChatMessage>& past, PreviewOptions options)
{
    procedural::PreviewItems items;
    const auto events = procedural::build_preview(env.db, env.analysis, case_id);
    if (options.full) {
        items.assign(events.begin(), events.end());
    } else {
        for (const auto& ev : events)
            if (ev->event_id)
                items.push_back(std::make_shared<procedural::PreviewEvent>(
                    ev->event_id, ev->date, ev->comment, ev->comment_priority));
        const auto found = select_fragments(env, case_id, question, past);
        if (!found.empty()) {
            auto group = std::make_shared<procedural::Group>(FRAGMENTS_GROUP);
            for (std::size_t i = 0; i < found.size(); ++i)
                group->documents.push_back(std::make_shared<FragmentItem>(
                    QStringLiteral("f%1").arg(i), found[i].label(), found[i].text, found[i].name, found[i].page));
            items.push_back(group);
        }
    }
    // The case's own part of the request context, as it is sent.
    items.push_back(procedural::general_group(env.db, env.analysis, case_id));
    const auto ca = party_anonymizer(env, case_id);
    if (!past.empty()) {
        auto group = std::make_shared<procedural::Group>(HISTORY_GROUP);
        for (const auto& m : past)
            group->documents.push_back(std::make_shared<procedural::FieldItem>(
                QStringLiteral("m%1").arg(m.id), history_label(m), m.text_anon));
        items.push_back(group);
    }
    const QString q = ca->anon().analyze(util::strip(question), no_save()).text;
    ca->store().save();
    auto group = std::make_shared<procedural::Group>(QUESTION_GROUP);
    group->documents.push_back(
        std::make_shared<procedural::FieldItem>(QStringLiteral("question"), QStringLiteral("Вопрос"), q));
    items.push_back(group);
    return items;
}

PreviewParts split_preview(const procedural::PreviewItems& all)
{
    PreviewParts parts;
    auto [goal, items] = procedural::split_general(all);
    parts.goal = goal;
    for (const auto& item : items) {
        const auto group = std::dynamic_pointer_cast<procedural::Group>(item);
        if (group && group->title == HISTORY_GROUP) {
            for (const auto& d : group->documents)
                parts.past[d->field_id.mid(1).toLongLong()] = d->text;
        } else if (group && group->title == QUESTION_GROUP) {
            parts.question = group->documents.empty() ? QString() : util::strip(group->documents.front()->text);
        } else if (group && group->title == FRAGMENTS_GROUP) {
            int i = 0;
            for (const auto& d : group->documents) {
                const int order = i++;
                const QString text = util::strip(d->text);
                if (text.isEmpty())
                    continue;
                const auto* fi = dynamic_cast<const FragmentItem*>(d.get());
                const QString name = fi && !fi->document.isEmpty() ? fi->document : d->file;
                parts.fragments.push_back({ 0, name, fi ? fi->page : std::nullopt, text, order, 0.0 });
            }
        } else {
            parts.events.push_back(item);
        }
    }
    return parts;
}

QString anonymize(const ChatEnv& env, std::int64_t case_id, const QString& text)
{
    const auto ca = party_anonymizer(env, case_id);
    const QString out = ca->anon().analyze(text, no_save()).text;
    ca->store().save();
    return out;
}

} // namespace verdolina::chat
