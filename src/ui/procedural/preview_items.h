#pragma once
// The items of a generation's pre-send preview: the case data by event
// (PreviewEvent with its PreviewDoc documents), form groups (Group with
// FieldItem entries) and the case's general group. The preview dialog sees
// every item through PreviewGroup and PreviewItem only, so it never asks
// for a type; items are shared, and the dialog edits the caller's objects.
//
// build_preview and general_group read the database and anonymise: call
// them off the GUI thread (AppContext::call). The runner's prepare step
// uses the supporting functions on the I/O thread.
#include "anon/anon_store.h"
#include "anon/anonymizer.h"
#include "storage/database.h"
#include "util/json.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::core {
class Core;
}
namespace verdolina::tasks {
class FolderAnalysis;
}

namespace verdolina::procedural {

inline const QString GENERAL_GROUP = QStringLiteral("Общие сведения");

// One entry of a preview group: a caption, the text that is sent (the
// preview edits it), whether it may be edited, and whether it counts as a
// document of the group.
class PreviewItem {
public:
    virtual ~PreviewItem() = default;
    virtual QString preview_caption() const = 0;
    virtual QString preview_text() const = 0;
    virtual void set_preview_text(const QString& text) = 0;
    virtual bool preview_readonly() const = 0;
    virtual bool counts_as_document() const = 0;
};
using PreviewItemPtr = std::shared_ptr<PreviewItem>;

// One row of the preview list: a head with an optional, editable comment
// (marked when it has priority) and its entries.
class PreviewGroup {
public:
    virtual ~PreviewGroup() = default;
    virtual QString preview_title() const = 0;
    virtual std::optional<QString> preview_comment() const = 0;
    virtual void set_preview_comment(const std::optional<QString>& comment) = 0;
    virtual bool preview_priority() const = 0;
    virtual std::vector<PreviewItemPtr> preview_items() const = 0;
};
using PreviewGroupPtr = std::shared_ptr<PreviewGroup>;
using PreviewItems = std::vector<PreviewGroupPtr>;

// A value of a form (or another part of a request) in the preview. Items
// derived from it behave the same; one that stands for a document says so.
struct FieldItem : PreviewItem {
    QString field_id;
    QString file; // the caption
    QString text;
    bool readonly = false;

    FieldItem(QString field_id_, QString file_, QString text_, bool readonly_ = false)
        : field_id(std::move(field_id_))
        , file(std::move(file_))
        , text(std::move(text_))
        , readonly(readonly_)
    {
    }
    const QString& name() const { return file; }

    QString preview_caption() const override { return file; }
    QString preview_text() const override { return text; }
    void set_preview_text(const QString& t) override { text = t; }
    bool preview_readonly() const override { return readonly; }
    bool counts_as_document() const override { return false; }
};
using FieldItemPtr = std::shared_ptr<FieldItem>;

// A group of preview items, shown like an event item.
struct Group : PreviewGroup {
    QString title;
    std::vector<FieldItemPtr> documents;
    std::optional<QString> comment;
    bool comment_priority = false;
    std::optional<std::int64_t> event_id;

    Group(QString title_ = {}, std::vector<FieldItemPtr> documents_ = {},
        std::optional<QString> comment_ = std::nullopt, bool comment_priority_ = false,
        std::optional<std::int64_t> event_id_ = std::nullopt)
        : title(std::move(title_))
        , documents(std::move(documents_))
        , comment(std::move(comment_))
        , comment_priority(comment_priority_)
        , event_id(event_id_)
    {
    }

    QString preview_title() const override { return title; }
    std::optional<QString> preview_comment() const override { return comment; }
    void set_preview_comment(const std::optional<QString>& c) override { comment = c; }
    bool preview_priority() const override { return comment_priority; }
    std::vector<PreviewItemPtr> preview_items() const override { return { documents.begin(), documents.end() }; }
};
using GroupPtr = std::shared_ptr<Group>;

// One document of the case in the preview, anonymised.
struct PreviewDoc : PreviewItem {
    std::int64_t document_id = 0;
    QString file; // the stored path, shown as the caption
    std::optional<QString> name; // the anonymised name
    QString text; // the anonymised text
    std::optional<int> pages;

    PreviewDoc(std::int64_t document_id_ = 0, QString file_ = {}, std::optional<QString> name_ = std::nullopt,
        QString text_ = {}, std::optional<int> pages_ = std::nullopt)
        : document_id(document_id_)
        , file(std::move(file_))
        , name(std::move(name_))
        , text(std::move(text_))
        , pages(pages_)
    {
    }

    QString preview_caption() const override { return file; }
    QString preview_text() const override { return text; }
    void set_preview_text(const QString& t) override { text = t; }
    bool preview_readonly() const override { return false; }
    bool counts_as_document() const override { return true; }
};
using PreviewDocPtr = std::shared_ptr<PreviewDoc>;

// One event of the case with its documents; the closing item of the
// documents without an event has no event id.
struct PreviewEvent : PreviewGroup {
    std::optional<std::int64_t> event_id;
    std::optional<QString> date;
    std::optional<QString> comment; // anonymised
    bool comment_priority = false;
    std::vector<PreviewDocPtr> documents;

    PreviewEvent(std::optional<std::int64_t> event_id_ = std::nullopt, std::optional<QString> date_ = std::nullopt,
        std::optional<QString> comment_ = std::nullopt, bool comment_priority_ = false,
        std::vector<PreviewDocPtr> documents_ = {})
        : event_id(event_id_)
        , date(std::move(date_))
        , comment(std::move(comment_))
        , comment_priority(comment_priority_)
        , documents(std::move(documents_))
    {
    }

    // "Событие от dd.mm.yyyy" ("без даты"), or "Документы дела без события".
    QString title() const;

    QString preview_title() const override { return title(); }
    std::optional<QString> preview_comment() const override { return comment; }
    void set_preview_comment(const std::optional<QString>& c) override { comment = c; }
    bool preview_priority() const override { return comment_priority; }
    std::vector<PreviewItemPtr> preview_items() const override { return { documents.begin(), documents.end() }; }
};
using PreviewEventPtr = std::shared_ptr<PreviewEvent>;

// The record form kept in a task payload, keys in field order.
util::Json to_json(const PreviewDoc& d);
util::Json to_json(const PreviewEvent& e);

// One item per event of the case (list_events order) with the event's
// anonymised comment and documents, then one closing item for the documents
// of no known event. Registers the parties, saves the dictionary once.
std::vector<PreviewEventPtr> build_preview(core::Core& core, std::int64_t case_id);
std::vector<PreviewEventPtr> build_preview(
    storage::Database& db, tasks::FolderAnalysis& analysis, std::int64_t case_id);

// "Общие сведения": the editable anonymised goal, the parties and the
// represented side as placeholders, the folder-analysis summary and, for a
// request whose context carries it, the case's saved court practice.
GroupPtr general_group(core::Core& core, std::int64_t case_id, const std::optional<QString>& goal = std::nullopt);
GroupPtr general_group(storage::Database& db, tasks::FolderAnalysis& analysis, std::int64_t case_id,
    const std::optional<QString>& goal = std::nullopt, bool with_practice = true);

// The edited goal of the general group (none without one; the last group
// decides) and every other item in order.
std::pair<std::optional<QString>, PreviewItems> split_general(const PreviewItems& items);

// (role, placeholder without role) per participant with a name; the
// dictionary changes in memory only.
std::vector<std::pair<QString, QString>> _register_parties(
    anon::Anonymizer& anon, tasks::FolderAnalysis& analysis, std::int64_t case_id);
// The dictionary entry of a party, registered when absent; its role set
// unless `role` is none.
anon::EntityPtr _party_entity(anon::Anonymizer& anon, storage::Database& db, std::int64_t party_id,
    const std::optional<QString>& name, const std::optional<QString>& role);
// The represented party's placeholder with its represent role; none
// without a represented party.
std::optional<QString> _represent_placeholder(
    anon::Anonymizer& anon, storage::Database& db, std::int64_t case_id, const storage::DbRow& case_row);
// The stored goal_anon (trimmed; none when empty), else the anonymised goal.
std::optional<QString> preview_goal(anon::Anonymizer& anon, const util::Json& payload);
// The event items of a payload's "events"; TypeError (util::Error) for a
// document entry without one of its required keys.
std::vector<PreviewEventPtr> _events_from_payload(const util::Json& items);
// The case's saved court-practice block (its verified and own acts); none
// without saved practice.
std::optional<QString> case_practice_xml(storage::Database& db, std::int64_t case_id);

} // namespace verdolina::procedural
