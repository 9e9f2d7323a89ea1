#pragma once
// The data access of the screens: plain functions over the shared Database
// that read and write the case register (cases and their participants,
// events and case documents, parties, the lawyer's profile, generations,
// request history and task lookups). Nothing is cached; every call goes to
// the database on the calling thread, under the database's own lock.
//
//   auto rows = repo::list_cases(db, "иванов", { .status = "all", .sort = "title" });
//   std::int64_t id = repo::save_case(db, form, { { party, "Истец" }, { other, "Ответчик" } });
//   repo::save_event(db, id, { .date = "2024-03-01", .doc_kind = "decision" }, { doc_id });
//
// Validation failures raise ValidationError with the Russian sentence the
// screens show unchanged, before anything is written; database errors pass
// to the caller unchanged. Every write of several statements is one
// transaction: it lands whole or not at all.
#include "anon/entity.h"
#include "storage/database.h"
#include "util/error.h"
#include "util/json.h"
#include "util/regex.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace verdolina::ui::repo {

using storage::Database;
using storage::DbRow;

// A refused entry; message() is the user's sentence.
class ValidationError : public Error {
public:
    using Error::Error;
    const char* type_name() const noexcept override { return "ValidationError"; }
};

// --- reference tables ---

inline const QStringList PARTY_KINDS = { QStringLiteral("ФЛ"), QStringLiteral("ИП"), QStringLiteral("ЮЛ") };
// The party columns that save_party writes, in the order of its statements.
inline const QStringList PARTY_FIELDS = { QStringLiteral("kind"), QStringLiteral("name"), QStringLiteral("inn"),
    QStringLiteral("ogrn"), QStringLiteral("kpp"), QStringLiteral("address"), QStringLiteral("passport"),
    QStringLiteral("phone"), QStringLiteral("email") };
// The profile columns that save_profile writes, in the order of its statements.
inline const QStringList PROFILE_FIELDS
    = { QStringLiteral("last_name"), QStringLiteral("first_name"), QStringLiteral("middle_name"),
          QStringLiteral("phone"), QStringLiteral("email"), QStringLiteral("address"), QStringLiteral("is_advocate"),
          QStringLiteral("bar_registry_no"), QStringLiteral("bar_formation"), QStringLiteral("license_no") };

inline const QStringList ROLES = anon::CASE_ROLES();
inline const QSet<QString> PLAINTIFF_ROLES = { QStringLiteral("Истец"), QStringLiteral("Заявитель") };
inline const QSet<QString> DEFENDANT_ROLES = { QStringLiteral("Ответчик"), QStringLiteral("Заинтересованное лицо") };
inline const QStringList STAGES = { QStringLiteral("Досудебная"), QStringLiteral("1 инстанция"),
    QStringLiteral("Апелляция"), QStringLiteral("Кассация"), QStringLiteral("Исполнение") };
inline const QStringList BRANCHES = { QStringLiteral("Взыскание долгов"), QStringLiteral("Защита прав потребителей"),
    QStringLiteral("Трудовые споры"), QStringLiteral("Семейные споры"), QStringLiteral("Жилищные споры"),
    QStringLiteral("Наследственные дела"), QStringLiteral("Земельные споры"), QStringLiteral("Корпоративные споры"),
    QStringLiteral("Договорные споры"), QStringLiteral("Административные дела"), QStringLiteral("Банкротство"),
    QStringLiteral("Уголовные дела"), QStringLiteral("Иное") };
inline const QStringList PROCEDURES
    = { QStringLiteral("ГПК"), QStringLiteral("АПК"), QStringLiteral("КАС"), QStringLiteral("УПК") };
inline const QString CRIMINAL = QStringLiteral("УПК");
inline const QStringList CRIMINAL_STAGES
    = { QStringLiteral("Предварительное расследование"), QStringLiteral("Суд 1 инстанции"), QStringLiteral("Апелляция"),
          QStringLiteral("Кассация"), QStringLiteral("Исполнение") };
inline const QStringList DEFENDED_ROLES = { QStringLiteral("Подозреваемый"), QStringLiteral("Обвиняемый"),
    QStringLiteral("Подсудимый"), QStringLiteral("Осуждённый") };
inline const QStringList CRIMINAL_ROLES = anon::CRIMINAL_CASE_ROLES();

// --- records ---

// One row of the case list «Мои дела».
struct CaseRow {
    std::int64_t id = 0;
    QString title = {};
    std::optional<QString> branch = {};
    std::optional<QString> stage = {};
    QString created_at = {};
    QString updated_at = {};
    bool archived = false;
    std::optional<std::int64_t> client_id = {}; // as crm::CLIENT_SQL defines the client
    QString parties = {}; // "Иванов И. И. (истец), ..." by role text
    QString client = {}; // the client's name, empty when none
};

// The sort key of a list row: compared part by part, texts by code point.
struct CaseSortKey {
    int group = 0;
    QString text = {};
    std::int64_t number = 0;
    auto operator<=>(const CaseSortKey& o) const
    {
        if (group != o.group)
            return group <=> o.group;
        if (const int c = QString::compare(text, o.text, Qt::CaseSensitive); c != 0)
            return c <=> 0;
        return number <=> o.number;
    }
    bool operator==(const CaseSortKey&) const = default;
};

// A sort order of the case list. The sort is stable over the rows as read
// (ascending id), so equal keys keep ascending id in both directions.
struct CaseSort {
    QString key;
    QString label;
    std::function<CaseSortKey(const CaseRow&)> sort_key;
    bool descending = false;
};
// "created", "title", "client", "updated", in the order the list offers them.
const std::vector<CaseSort>& CASE_SORTS();

struct ListCasesOptions {
    QString status = QStringLiteral("active"); // "active", "archived"; anything else: all
    std::optional<std::int64_t> client_id = std::nullopt;
    std::optional<QString> stage = std::nullopt;
    std::optional<QString> branch = std::nullopt;
    QString sort = QStringLiteral("created");
};

struct CaseFilterValues {
    QStringList stages;
    QStringList branches;
};

struct Participant {
    std::int64_t party_id = 0;
    QString role = {};
    QString name = {}; // filled when read, ignored when saving
    bool operator==(const Participant&) const = default;
};

// The case card's form. A missing value is none; `client_party_id` and
// `watch_folder` are written only when present (the outer optional).
struct CaseForm {
    QString title = {};
    std::optional<QString> description = {};
    std::optional<QString> goal = {};
    std::optional<QString> branch = {};
    std::optional<QString> stage = {};
    std::optional<QString> procedure = {};
    std::optional<QString> folder_path = {};
    std::optional<std::int64_t> represent_party_id = {};
    std::optional<QString> article = {};
    std::optional<QString> order_no = {};
    std::optional<QString> criminal_case_no = {};
    std::optional<std::optional<std::int64_t>> client_party_id = {};
    std::optional<bool> watch_folder = {};
    bool operator==(const CaseForm&) const = default;
};

// --- cases: reads and flags ---

std::vector<CaseRow> list_cases(Database& db, const QString& search = {}, const ListCasesOptions& options = {});
CaseFilterValues case_filter_values(Database& db);
std::optional<DbRow> get_case(Database& db, std::int64_t case_id);
std::vector<Participant> case_participants(Database& db, std::int64_t case_id);
void set_case_archived(Database& db, std::int64_t case_id, bool archived);
void hide_case(Database& db, std::int64_t case_id);
std::optional<DbRow> represent_party(Database& db, std::int64_t case_id);
std::optional<QString> represent_role(Database& db, std::int64_t case_id);
std::optional<DbRow> get_profile(Database& db);

bool is_criminal(const DbRow& case_row);
bool is_criminal(const std::optional<QString>& procedure);
const QStringList& stages_for(const std::optional<QString>& procedure);
const QStringList& roles_for(const std::optional<QString>& procedure);

// --- cases: validation and saving ---

// One or more article references and "УК РФ" at the end, case-insensitive.
const util::Regex& ARTICLE_RE();
// The stored form of an article entry; none for an empty entry.
std::optional<QString> normalize_article(const std::optional<QString>& text);
void validate_article(const std::optional<QString>& text);
void validate_participants(const std::vector<Participant>& participants, std::optional<std::int64_t> represent_party_id,
    const std::optional<QString>& procedure = std::nullopt);
// Every check of save_case, in its order, without writing: ValidationError
// with the first problem of the form.
void validate_case(const CaseForm& data, const std::vector<Participant>& participants);
// Validates, then writes the case and its participants in one transaction.
// Returns the case id (the new one when `case_id` is none or 0).
std::int64_t save_case(Database& db, const CaseForm& data, const std::vector<Participant>& participants,
    std::optional<std::int64_t> case_id = std::nullopt);

// --- events and case documents ---

struct EventRow {
    std::int64_t id = 0;
    std::int64_t case_id = 0;
    std::optional<QString> date = {};
    std::optional<QString> comment = {};
    bool comment_priority = false;
    QString created_at = {};
    std::optional<QString> doc_kind = {};
    std::optional<QString> final_date = {};
    std::optional<std::int64_t> claim_days = {};
    QStringList documents = {}; // paths of the linked documents, in byte order
};

// What save_event stores: empty texts and a zero claim_days become null
// (the date excepted: it is stored as given).
struct EventData {
    std::optional<QString> date = {};
    std::optional<QString> comment = {};
    bool comment_priority = false;
    std::optional<QString> doc_kind = {};
    std::optional<QString> final_date = {};
    std::optional<std::int64_t> claim_days = {};
};

struct DocumentRow {
    std::int64_t id = 0;
    QString path = {};
    QString status = {};
    std::optional<std::int64_t> event_id = {};
    std::optional<std::int64_t> pages = {};
    std::optional<double> mtime = {};
};

struct SuggestedEvent {
    std::int64_t document_id = 0;
    std::optional<QString> date = {};
};

std::vector<EventRow> list_events(Database& db, std::int64_t case_id);
// The event and its document links in one transaction; `event_id` none or 0
// creates the event. Documents of other cases are not linked.
std::int64_t save_event(Database& db, std::int64_t case_id, const EventData& data,
    const std::vector<std::int64_t>& document_ids, std::optional<std::int64_t> event_id = std::nullopt);
// The same on the connection of a transaction the caller holds open, so that
// the event lands together with the caller's own rows.
std::int64_t save_event(storage::DbConnection& conn, std::int64_t case_id, const EventData& data,
    const std::vector<std::int64_t>& document_ids, std::optional<std::int64_t> event_id = std::nullopt);
void delete_event(Database& db, std::int64_t event_id);
std::vector<DocumentRow> case_documents(Database& db, std::int64_t case_id);
// Document id -> recognised document kind, for the documents that have one.
std::map<std::int64_t, QString> document_kinds(Database& db, std::int64_t case_id);
// One event per suggested document not yet linked; returns how many. A
// date outside the case years is not stored.
int add_suggested_events(Database& db, std::int64_t case_id, const std::vector<SuggestedEvent>& suggested);
// Case id -> folder of the listed, unarchived cases whose folder is watched.
std::map<std::int64_t, QString> watched_folders(Database& db);

// --- parties ---

struct ListPartiesOptions {
    bool clients_only = false;
};

// Ordered by name COLLATE NOCASE; a search keeps the names that contain it
// in any letter case and the INNs that contain it.
std::vector<DbRow> list_parties(Database& db, const QString& search = {}, const ListPartiesOptions& options = {});
std::optional<DbRow> get_party(Database& db, std::int64_t party_id);
// `data` maps PARTY_FIELDS to text (a missing or null value is empty).
// Never writes is_client.
std::int64_t save_party(Database& db, const DbRow& data, std::optional<std::int64_t> party_id = std::nullopt);
void delete_party(Database& db, std::int64_t party_id);

// --- profile ---

// `data` maps PROFILE_FIELDS to values stored as given (a missing key as
// null); is_advocate as 1 or 0. Updates the profile row or inserts it.
std::int64_t save_profile(Database& db, const DbRow& data);
bool is_advocate(Database& db);

// --- generations, history and tasks ---

std::vector<DbRow> list_generations(
    Database& db, std::int64_t case_id, const QString& task_type = QStringLiteral("generate_procedural"));
std::vector<DbRow> list_doc_history(Database& db, const QString& module);
std::vector<DbRow> list_history(Database& db, const QString& module);
std::optional<std::int64_t> task_for_case(Database& db, std::int64_t case_id);
// The error code of the newest failed task that made the generation (an
// empty code as "internal"); none when no failed task names it.
std::optional<QString> generation_error(Database& db, std::int64_t generation_id);
QString task_title(Database& db, const util::Json& payload);

} // namespace verdolina::ui::repo
