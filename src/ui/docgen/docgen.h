#pragma once
// Creating a document from the catalogue, without window code. prepare()
// checks the form, computes the payment schedule on the computer, gives
// every party a placeholder that carries its role and anonymises the free
// text; the page shows Prepared::groups() in the pre-send preview, whose
// edits land in the very field items that build_request() reads afterwards.
// Nothing is stored: the placeholder dictionary of one request lives in the
// Prepared only.
#include "anon/anon_store.h"
#include "anon/anonymizer.h"
#include "api/worker_client.h"
#include "catalog/catalog.h"
#include "docx/catalogue.h"
#include "schedules/schedule.h"
#include "storage/db_value.h"
#include "ui/procedural/preview_items.h"
#include "util/json.h"

#include <QStringList>
#include <QVariantMap>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace verdolina::storage {
class Database;
}
namespace verdolina::core {
class Core;
}
namespace verdolina::tasks {
class FolderAnalysis;
}

namespace verdolina::docgen {

inline const QString TASK_TYPE = QStringLiteral("create_document");
inline const QString MODULE = QStringLiteral("create");
inline const QString RESULTS_SUBDIR = QStringLiteral("Вердолина");
// Field types whose values are free text, anonymised before they are sent.
inline const QStringList FREE_TEXT = { QStringLiteral("textarea"), QStringLiteral("text") };

// The preview records are the generation preview's own.
using procedural::FieldItem;
using procedural::FieldItemPtr;
using procedural::Group;

// One party of the document: its role, its record of the directory, and the
// placeholder that stands for it in the request, "[ОРГ_1 (Арендодатель)]".
struct Slot {
    QString role;
    storage::DbRow party;
    QString placeholder;
};

struct Prepared {
    catalog::CatalogPtr catalog; // keeps kind and type alive
    const catalog::Kind* kind = nullptr;
    const catalog::DocType* type = nullptr;
    QVariantMap values; // the form's values as given
    std::vector<Slot> party_slots; // one per role ("slots" is Qt's keyword)
    std::vector<FieldItemPtr> items; // shared with groups()
    std::unique_ptr<anon::AnonStore> store; // case 0, memory only
    std::vector<docx::AppendixPlan> appendices;
    std::optional<schedules::Schedule> schedule = std::nullopt;

    // Стороны, Поля документа and, with appendices, Приложения.
    std::vector<Group> groups() const;
};

struct DocResult {
    std::filesystem::path path;
    std::int64_t generation_id = 0;
    QStringList missing_info = {};
    QStringList warnings = {};
    QString notice = docx::AI_NOTICE;
};

// Role -> party id; none, 0 or no entry is no party.
using Parties = std::map<QString, std::optional<std::int64_t>>;

// What prepare() reads of the core: the parties directory and the
// anonymiser's settings.
struct PrepareEnv {
    storage::Database& db;
    anon::AnonymizerOptions anon = {};
};

// The user's home, "Documents", "Вердолина"; neither checked nor created.
std::filesystem::path default_out_dir();

// The request text of one form value, or none when it is empty; the
// ScheduleError of parse_date / parse_money for an unreadable one.
std::optional<QString> format_value(const catalog::Field& f, const QVariant& value);
// «role» (сторона) for each role without a party, then «label» for each
// required field without request text.
QStringList missing_required(const catalog::DocType& t, const QVariantMap& values, const Parties& parties);
// The dictionary entry of a party (a legal entity is never a person), with
// its role set.
anon::EntityPtr _party_entity(anon::AnonStore& store, const storage::DbRow& party, const QString& role);
// The appendices numbered 1, 2, ...; the computed one only with a schedule.
std::vector<docx::AppendixPlan> appendix_plan(
    const catalog::Catalog& catalog, const catalog::DocType& t, bool has_schedule);

// Fails with ValueError (the user's text) or ScheduleError.
Prepared prepare(const PrepareEnv& env, const catalog::CatalogPtr& catalog, const QString& type_id,
    const QVariantMap& values, const Parties& parties);
Prepared prepare(core::Core& core, const catalog::CatalogPtr& catalog, const QString& type_id,
    const QVariantMap& values, const Parties& parties);

// The request: one user message of the document block and the task block.
util::Json build_request(const Prepared& p, const QString& today = {});
QString build_document_xml(const Prepared& p);
QString instruction_for(const Prepared& p);
// The request text of a form value (never anonymised), or none.
std::optional<QString> _value_text(const Prepared& p, const QString& fid);
// "к договору № 12 от 01.02.2024" for a contract, else none.
std::optional<QString> contract_ref(const Prepared& p);

// How generate() sends and where the document goes.
struct GenerateOptions {
    std::filesystem::path out_dir; // required; created when missing
    QString mode = QStringLiteral("standard");
    api::EventSink on_event; // every event of the streamed reply
    QString today; // empty: the current local date
    std::optional<std::int64_t> expert_consent; // none or 0: an anonymised send
    std::stop_token stop;
};

inline const QString BAD_REPLY_TEXT
    = QStringLiteral("Нейромодуль вернул ответ в неожиданном формате. Повторите генерацию.");

// Sends the confirmed request, writes the DOCX and records the generation
// with its history entry. Blocks on the send: run it off the GUI thread.
// The Prepared's records are not changed; in expert mode its dictionary may
// grow. A reply that is no JSON object leaves a failed row and raises
// ValueError(BAD_REPLY_TEXT).
DocResult generate(storage::Database& db, tasks::FolderAnalysis& analysis, Prepared& p, const GenerateOptions& options);
DocResult generate(core::Core& core, Prepared& p, const GenerateOptions& options);
} // namespace verdolina::docgen
