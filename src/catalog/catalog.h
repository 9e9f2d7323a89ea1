#pragma once
// The document catalogue in memory: kinds of documents, their types with
// form fields, party roles, legal basis, appendices and payment-schedule
// description. A catalogue is built once by parse() and never changed; a
// newer one replaces the whole object, and every reader keeps the one it
// took (std::shared_ptr<const Catalog>).
#include "util/error.h"
#include "util/json.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::catalog {

// The only kind ids, in display order; other code branches on them.
inline const QStringList KIND_IDS = { QStringLiteral("contract"), QStringLiteral("statement"),
    QStringLiteral("complaint"), QStringLiteral("act"), QStringLiteral("power_of_attorney") };
inline const QStringList FIELD_TYPES
    = { QStringLiteral("text"), QStringLiteral("textarea"), QStringLiteral("number"), QStringLiteral("money"),
          QStringLiteral("date"), QStringLiteral("bool"), QStringLiteral("select"), QStringLiteral("party") };
// Sorted, as the validation message lists them.
inline const QStringList SCHEDULE_KINDS = { QStringLiteral("annuity"), QStringLiteral("equal_principal"),
    QStringLiteral("installment"), QStringLiteral("lease") };
// Type and field ids.
inline constexpr const char* ID_PATTERN = "^[a-z][a-z0-9_]*$";
// Versions: year, month, day and the day's sequence number.
inline constexpr const char* VERSION_PATTERN = "^(\\d{4})\\.(\\d{2})\\.(\\d{2})-(\\d+)$";
// The built-in catalogue, compiled in as a Qt resource.
inline const QString BUILTIN_PATH = QStringLiteral(":/catalog/documents.json");

// A catalogue that breaks the format; the text is its first five errors.
class CatalogError : public ValueError {
public:
    using ValueError::ValueError;
    const char* type_name() const noexcept override { return "CatalogError"; }
};

struct Field {
    QString id;
    QString label;
    QString type = QStringLiteral("text");
    bool required = false;
    util::Json hint = nullptr; // null: no hint
    std::vector<util::Json> options {}; // the choices of a select
    util::Json default_value = nullptr;
};

// The payment-schedule description of a type (the computed schedule lives
// in the schedules module).
struct Schedule {
    QString kind;
    std::vector<std::pair<QString, QString>> fields; // role -> field id, in document order
    QString kind_field = {}; // empty: no switch field
    util::Json kind_map = nullptr; // value of the switch -> kind

    // The field id of a role, or none.
    std::optional<QString> field_of(const QString& role) const;
    // The kind for these form values; none when the switch's value maps to
    // no kind (the document then has no schedule).
    std::optional<QString> resolve_kind(const QVariantMap& values) const;
};

struct DocType {
    QString id;
    QString title;
    QString legal_basis;
    QStringList roles;
    std::vector<Field> fields;
    std::optional<Schedule> schedule;
    QStringList attachments;
    QString task_type = QStringLiteral("create_document");

    const Field* field(const QString& fid) const;
};

struct Kind {
    QString id;
    QString title;
    std::vector<DocType> types;
};

struct Catalog {
    QString version;
    std::vector<Kind> kinds;
    util::Json attachments = util::Json::object(); // key -> {"title", "deterministic"?}
    util::Json raw = util::Json::object(); // the document as parsed

    const Kind* kind(const QString& kid) const;
    std::optional<std::pair<const Kind*, const DocType*>> find(const QString& type_id) const;
    QString attachment_title(const QString& key) const;
    bool is_deterministic(const QString& key) const;
    // The number of document types of all kinds.
    std::size_t type_count() const;
};

using CatalogPtr = std::shared_ptr<const Catalog>;

// The sort key of a version: (year, month, day, n), or (0) for a malformed one.
std::vector<long long> version_key(const std::optional<QString>& v);

// Every format error of a decoded catalogue, in document order; empty when
// valid. `max_errors` > 0 stops the walk once that many are found.
QStringList validate(const util::Json& data, int max_errors = 0);
// The catalogue records; CatalogError when validate() reports anything.
CatalogPtr parse(const util::Json& data);

} // namespace verdolina::catalog
