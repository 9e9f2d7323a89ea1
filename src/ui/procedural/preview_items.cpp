/*
 * Builds the anonymised preview of what a case would send to the model, and reads it back from the
 * form or from a stored payload. build_preview makes one item per event with its documents, and
 * general_group makes the group with the goal, parties, summary and practice. Both work on the
 * case's anonymizer: they register the parties first, analyse texts without saving, and save the
 * store once at the end. to_json and _events_from_payload are a pair and must agree on their keys.
 * split_general and preview_goal recover the goal, where none and empty have different meanings.
 */
#include "ui/procedural/preview_items.h"

#include "anon/party_names.h"
#include "core/core.h"
#include "practice/context_block.h"
#include "tasks/folder_analysis.h"
#include "tasks/jsonparse.h"
#include "ui/dialogs/result.h"
#include "ui/repo.h"
#include "ui/widgets.h"
#include "util/text.h"

#include <map>

namespace verdolina::procedural {

using util::Json;

namespace {

// A column of a record that may lack it (an empty record for a missing case).
std::optional<QString> col_text(const storage::DbRow& row, const char* name)
{
    // The pointer is null when the row lacks the column, which lets callers pass an empty row for
    // a case that was not found.
    const storage::DbValue* v = row.find(QLatin1StringView(name));
    return v ? v->opt_text() : std::nullopt;
}

std::optional<std::int64_t> col_int(const storage::DbRow& row, const char* name)
{
    // A value of another type counts as absent rather than being converted.
    const storage::DbValue* v = row.find(QLatin1StringView(name));
    return v && v->is_int() ? v->opt_int() : std::nullopt;
}

Json opt_json(const std::optional<QString>& s)
{
    // None becomes null and an empty text stays an empty text, so the difference survives storing
    // and reading back.
    return s ? Json(s->toStdString()) : Json(nullptr);
}

// Absent and null both give none, but a value of another type throws: a payload with a wrong type
// stops the read instead of losing text silently.
std::optional<QString> opt_text_of(const Json& obj, const char* key)
{
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw Error(QStringLiteral("TypeError: ") + QLatin1StringView(key));
    return QString::fromStdString(it->get<std::string>());
}

// A required key of a payload document; its absence is a caller's fault.
const Json& required(const Json& obj, const char* key)
{
    // Checks presence only, so a null value passes. The reference points into obj and is valid
    // only as long as obj is.
    const auto it = obj.find(key);
    if (it == obj.end())
        throw Error(QStringLiteral("TypeError: missing ") + QLatin1StringView(key));
    return *it;
}

// Options for analysing preview texts with nothing extra hidden or revealed and no save per call;
// whoever uses them has to save the store afterwards if new placeholders are to be kept.
anon::AnalyzeCall no_save()
{
    return anon::AnalyzeCall { .hide = {}, .reveal = {}, .save = false };
}

} // namespace

QString PreviewEvent::title() const
{
    QString head = ui::fmt_date(date.value_or(QString()));
    if (head.isEmpty())
        head = QStringLiteral("без даты");
    // The missing id decides before the date does, so the closing item of loose documents gets its
    // own title and never reads as an event without a date.
    if (!event_id)
        return QStringLiteral("Документы дела без события");
    return QStringLiteral("Событие от ") + head;
}

Json to_json(const PreviewDoc& d)
{
    // Null is written for a missing name or page count, so the keys are always there;
    // _events_from_payload throws when document_id, file, name or text is absent.
    return Json { { "document_id", d.document_id }, { "file", d.file.toStdString() }, { "name", opt_json(d.name) },
        { "text", d.text.toStdString() }, { "pages", d.pages ? Json(*d.pages) : Json(nullptr) } };
}

Json to_json(const PreviewEvent& e)
{
    // Starts as an array so that an event without documents stores an empty list and not null.
    Json docs = Json::array();
    for (const auto& d : e.documents)
        docs.push_back(to_json(*d));
    return Json { { "event_id", e.event_id ? Json(*e.event_id) : Json(nullptr) }, { "date", opt_json(e.date) },
        { "comment", opt_json(e.comment) }, { "comment_priority", e.comment_priority }, { "documents", docs } };
}

std::vector<PreviewEventPtr> build_preview(core::Core& core, std::int64_t case_id)
{
    return build_preview(*core.db, *core.folder_analysis, case_id);
}

// Events come in the order list_events gives them, each taking its own documents; documents that
// no listed event claims are gathered into one last item. Parties are registered before any
// comment is analysed, so their names are known by then.
std::vector<PreviewEventPtr> build_preview(storage::Database& db, tasks::FolderAnalysis& analysis, std::int64_t case_id)
{
    const auto ca = analysis._anonymizer(case_id);
    anon::Anonymizer& anon = ca->anon();
    _register_parties(anon, analysis, case_id);

    // Documents by event id (none a key of its own), keys in order of first appearance.
    std::vector<std::optional<std::int64_t>> keys;
    std::map<std::optional<std::int64_t>, std::vector<PreviewDocPtr>> grouped;
    // The inner join drops documents that have no anonymised text yet, so the preview shows only
    // the anonymised name and text. Sorting by path fixes the order inside each group.
    for (const auto& r : db.query("SELECT d.id, d.path, d.pages, d.event_id, a.name, a.text FROM document d "
                                  "JOIN document_anon a ON a.document_id=d.id WHERE d.case_id=? ORDER BY d.path",
             { case_id })) {
        const auto key = r.opt_int("event_id");
        auto [it, fresh] = grouped.try_emplace(key);
        if (fresh)
            keys.push_back(key);
        const auto pages = r.opt_int("pages");
        it->second.push_back(std::make_shared<PreviewDoc>(r.to_int("id"), r.opt_text("path").value_or(QString()),
            r.opt_text("name"), r.opt_text("text").value_or(QString()),
            pages ? std::optional<int>(static_cast<int>(*pages)) : std::nullopt));
    }

    std::vector<PreviewEventPtr> out;
    for (const ui::repo::EventRow& ev : ui::repo::list_events(db, case_id)) {
        std::optional<QString> comment;
        // A null or empty comment becomes none and is not analysed.
        if (ev.comment && !ev.comment->isEmpty())
            comment = anon.analyze(*ev.comment, no_save()).text;
        std::vector<PreviewDocPtr> docs;
        if (auto it = grouped.find(ev.id); it != grouped.end()) {
            docs = std::move(it->second);
            // Taking the group out marks its documents as placed; the loop over keys below relies
            // on finding only the unclaimed groups.
            grouped.erase(it);
        }
        out.push_back(std::make_shared<PreviewEvent>(ev.id, ev.date, comment, ev.comment_priority, std::move(docs)));
    }
    // What is left belongs to no event of the case: one closing item, last.
    std::vector<PreviewDocPtr> rest;
    // Walks keys instead of the map, which would sort by event id. With a in event 7, b in none, c
    // in 7 and d in 9, and only event 9 listed, keys are 7, none, 9 and the rest becomes a, c, b.
    for (const auto& key : keys)
        if (auto it = grouped.find(key); it != grouped.end())
            rest.insert(rest.end(), it->second.begin(), it->second.end());
    if (!rest.empty())
        out.push_back(std::make_shared<PreviewEvent>(std::nullopt, std::nullopt, std::nullopt, false, std::move(rest)));
    ca->store().save();
    return out;
}

GroupPtr general_group(core::Core& core, std::int64_t case_id, const std::optional<QString>& goal)
{
    return general_group(*core.db, *core.folder_analysis, case_id, goal);
}

// The goal comes first and is the one field left editable; the others are passed with the
// read-only flag set. A case that is not found gives an empty row, so its summary is simply left
// out.
GroupPtr general_group(storage::Database& db, tasks::FolderAnalysis& analysis, std::int64_t case_id,
    const std::optional<QString>& goal, bool with_practice)
{
    const storage::DbRow case_row = ui::repo::get_case(db, case_id).value_or(storage::DbRow {});
    const auto ca = analysis._anonymizer(case_id);
    anon::Anonymizer& anon = ca->anon();
    const auto parties = _register_parties(anon, analysis, case_id);
    const auto represent = _represent_placeholder(anon, db, case_id, case_row);
    // A goal that is missing or only whitespace falls back to the one saved in the case; if that
    // is blank too, nothing is analysed and the field is shown empty.
    QString effective = util::strip(goal.value_or(QString()));
    if (effective.isEmpty())
        effective = util::strip(col_text(case_row, "goal").value_or(QString()));
    const QString goal_anon = effective.isEmpty() ? QString() : anon.analyze(effective, no_save()).text;
    ca->store().save();

    QStringList lines;
    for (const auto& [role, placeholder] : parties)
        lines << role + QStringLiteral(": ") + placeholder;
    if (represent && !represent->isEmpty())
        lines << QStringLiteral("Представляю интересы: ") + *represent;
    auto group = std::make_shared<Group>(GENERAL_GROUP);
    group->documents.push_back(std::make_shared<FieldItem>(QStringLiteral("goal"), QStringLiteral("Цель"), goal_anon));
    group->documents.push_back(
        std::make_shared<FieldItem>(QStringLiteral("_parties"), QStringLiteral("Стороны (заглушки)"),
            lines.isEmpty() ? QStringLiteral("Стороны не указаны") : lines.join(u'\n'), true));
    if (const auto summary = col_text(case_row, "summary"); summary && !summary->isEmpty()) {
        // Stored as the model's reply; the lawyer reads it as the result
        // window shows it, still with placeholders for the names.
        const std::optional<Json> parsed = tasks::parse_model_json(*summary);
        // Only an object or array is formatted as a result. Plain text, a bare number or a reply
        // that does not parse is shown as stored, and so is one whose formatted text comes out
        // empty.
        const QString shown
            = parsed && (parsed->is_object() || parsed->is_array()) ? ui::result::to_text(*parsed) : *summary;
        group->documents.push_back(std::make_shared<FieldItem>(QStringLiteral("_summary"),
            QStringLiteral("Итог анализа папки дела"), shown.isEmpty() ? *summary : shown, true));
    }
    if (with_practice)
        if (const auto practice = case_practice_xml(db, case_id))
            group->documents.push_back(std::make_shared<FieldItem>(
                QStringLiteral("_practice"), QStringLiteral("Судебная практика дела"), *practice, true));
    return group;
}

// Returns none when there is no general group, and an empty text when the group is there but its
// goal was cleared or is missing. Everything else keeps its order in the second part.
std::pair<std::optional<QString>, PreviewItems> split_general(const PreviewItems& items)
{
    std::optional<QString> goal;
    PreviewItems rest;
    for (const PreviewGroupPtr& item : items) {
        // Events are not of type Group, so the cast gives null and they pass through to the rest,
        // as do groups with another title.
        const auto* g = dynamic_cast<const Group*>(item.get());
        if (!g || g->title != GENERAL_GROUP) {
            rest.push_back(item);
            continue;
        }
        goal = QString();
        for (const FieldItemPtr& f : g->documents)
            if (f && f->field_id == QStringLiteral("goal")) {
                // A goal edited to "  " comes back as an empty text, not as none, so the caller
                // can tell a cleared goal from a preview without one.
                goal = util::strip(f->text);
                break;
            }
    }
    return { goal, rest };
}

std::vector<std::pair<QString, QString>> _register_parties(
    anon::Anonymizer& anon, tasks::FolderAnalysis& analysis, std::int64_t case_id)
{
    std::vector<std::pair<QString, QString>> out;
    // A party without a role is kept with an empty one, so the list has an entry for each party
    // registered.
    for (auto& [role, placeholder] : analysis._register_parties(anon, case_id))
        out.emplace_back(role.value_or(QString()), placeholder);
    return out;
}

anon::EntityPtr _party_entity(anon::Anonymizer& anon, storage::Database& db, std::int64_t party_id,
    const std::optional<QString>& name, const std::optional<QString>& role)
{
    const auto party = ui::repo::get_party(db, party_id);
    // The kind is looked up in the database, while name and role come from the caller; an unknown
    // party id is registered without a kind.
    return anon::register_party(anon, name, role, party ? col_text(*party, "kind") : std::nullopt);
}

std::optional<QString> _represent_placeholder(
    anon::Anonymizer& anon, storage::Database& db, std::int64_t case_id, const storage::DbRow& case_row)
{
    // Both a null column and 0 mean that nobody is represented.
    const auto party_id = col_int(case_row, "represent_party_id");
    if (!party_id || *party_id == 0)
        return std::nullopt;
    const auto party = ui::repo::get_party(db, *party_id);
    const auto role = ui::repo::represent_role(db, case_id);
    if (!party)
        return std::nullopt;
    // Never none: a represented party without a role in the case loses its role.
    const auto entity
        = _party_entity(anon, db, party->to_int("id"), col_text(*party, "name"), role.value_or(QString()));
    if (!entity)
        return std::nullopt;
    return entity->placeholder();
}

// An anonymised goal that is present and not null decides alone, even when blank. With goal "X"
// and goal_anon "" the result is none, so a goal cleared in the preview does not come back; with
// goal_anon null or absent, "X" is anonymised here.
std::optional<QString> preview_goal(anon::Anonymizer& anon, const Json& payload)
{
    if (const auto it = payload.find("goal_anon"); it != payload.end() && !it->is_null()) {
        const QString g = util::strip(it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString());
        return g.isEmpty() ? std::nullopt : std::optional(g);
    }
    if (const auto it = payload.find("goal"); it != payload.end() && it->is_string() && !it->get<std::string>().empty())
        return anon.analyze(QString::fromStdString(it->get<std::string>()), no_save()).text;
    return std::nullopt;
}

// Reverses to_json for stored events. Anything but an array gives an empty list, but inside the
// array the reading is strict: an entry that is not an object, a missing document key or a text of
// the wrong type throws and no events are returned.
std::vector<PreviewEventPtr> _events_from_payload(const Json& items)
{
    std::vector<PreviewEventPtr> out;
    if (!items.is_array())
        return out;
    for (const Json& entry : items) {
        if (!entry.is_object())
            throw Error(QStringLiteral("TypeError: event entry"));
        std::vector<PreviewDocPtr> docs;
        if (const auto it = entry.find("documents"); it != entry.end() && it->is_array())
            for (const Json& d : *it) {
                if (!d.is_object())
                    throw Error(QStringLiteral("TypeError: document entry"));
                const Json& id = required(d, "document_id");
                required(d, "file");
                required(d, "name");
                required(d, "text");
                std::optional<int> pages;
                if (const auto p = d.find("pages"); p != d.end() && p->is_number_integer())
                    pages = p->get<int>();
                // The id is treated more leniently than the texts: it must be present, but a value
                // that is not an integer becomes 0. Unusable page counts become none in the same
                // way.
                docs.push_back(std::make_shared<PreviewDoc>(id.is_number_integer() ? id.get<std::int64_t>() : 0,
                    opt_text_of(d, "file").value_or(QString()), opt_text_of(d, "name"),
                    opt_text_of(d, "text").value_or(QString()), pages));
            }
        std::optional<std::int64_t> event_id;
        if (const auto it = entry.find("event_id"); it != entry.end() && it->is_number_integer())
            event_id = it->get<std::int64_t>();
        const auto prio = entry.find("comment_priority");
        // Priority is set only by a JSON true; a missing key, null or the number 1 leaves it off.
        out.push_back(
            std::make_shared<PreviewEvent>(event_id, opt_text_of(entry, "date"), opt_text_of(entry, "comment"),
                prio != entry.end() && prio->is_boolean() && prio->get<bool>(), std::move(docs)));
    }
    return out;
}

// None here makes general_group leave out the practice field.
std::optional<QString> case_practice_xml(storage::Database& db, std::int64_t case_id)
{
    return practice::practice_xml(db, case_id);
}

} // namespace verdolina::procedural
