// The catalogue format: validate() reports every error with its place, in
// document order; parse() turns a valid catalogue into the records.
#include "catalog/catalog.h"
#include "util/text.h"
#include "util/value_forms.h"

#include <QSet>
#include <algorithm>
#include <set>
#include <string>

namespace verdolina::catalog {

namespace {

using util::Json;

// A named object with static lifetime, because member() hands out a reference: a temporary null
// would be gone before the caller could read it.
const Json kNull = nullptr;

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

// A missing key reads as null.
const Json& member(const Json& obj, const char* key)
{
    // A value that is not an object reads as having no keys, so validate() can ask for a key
    // before it knows the shape of the value and gets null rather than an exception.
    if (!obj.is_object())
        return kNull;
    const auto it = obj.find(key);
    return it == obj.end() ? kNull : *it;
}

// Needs a string, as get() throws a type error on any other JSON type. The checks below test
// is_string() first, and parse() relies on validate() having found no error.
QString text(const Json& v)
{
    return qs(v.get<std::string>());
}
// Length alone counts here, so a single space passes; text_with_content() is the stricter test,
// which strips the text first.
bool non_empty_text(const Json& v)
{
    return v.is_string() && !v.get_ref<const std::string&>().empty();
}
bool text_with_content(const Json& v)
{
    return v.is_string() && !util::strip(text(v)).isEmpty();
}

// A value of another JSON type is a plain "no", so the null of a missing key ends up in an error
// message and does not throw.
bool in_set(const Json& v, const QStringList& set)
{
    return v.is_string() && set.contains(text(v));
}

bool ascii_lower(char c)
{
    return c >= 'a' && c <= 'z';
}
bool ascii_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Checks ID_PATTERN by hand over the UTF-8 bytes. The bytes of a non-ASCII letter fall outside
// both ranges, so such an id fails. "loan_2" passes; "2loan", "Loan" and "" fail. The empty test
// must come before the look at s[0].
bool valid_id(const Json& v)
{
    if (!v.is_string())
        return false;
    const std::string& s = v.get_ref<const std::string&>();
    if (s.empty() || !ascii_lower(s[0]))
        return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return ascii_lower(c) || ascii_digit(c) || c == '_'; });
}

// version_key() gives four numbers for a well-formed version and a single 0 for a malformed one,
// so the size of the key tells the two apart.
bool valid_version(const Json& v)
{
    return v.is_string() && version_key(text(v)).size() == 4;
}

// The closed list of keys of a field: validate_field() reports any other key, so a new key has to
// be added here before a catalogue may use it.
const std::set<std::string> kFieldKeys = { "id", "label", "type", "required", "hint", "options", "default" };

// Collects messages and stops the walk once the cap is reached.
struct Errors {
    QStringList list;
    // Zero means no cap. With a cap of 5 the fifth message is still stored, full() then turns
    // true, and add() drops whatever follows.
    int cap = 0;
    bool full() const { return cap > 0 && list.size() >= cap; }
    void add(const QString& m)
    {
        if (!full())
            list << m;
    }
};

// The whole of SCHEDULE_KINDS becomes one array literal, so the returned list holds a single
// string and the caller takes first().
QStringList sorted_literal_kinds()
{
    Json arr = Json::array();
    for (const QString& k : SCHEDULE_KINDS)
        arr.push_back(k.toStdString());
    return { util::literal(arr) };
}

// field_ids must already hold the ids of the type's fields, so validate_type() calls this after
// its field loop. A missing key or a wrong kind ends the check at once; the errors after that are
// gathered side by side.
void validate_schedule(const Json& t, const QString& P, const QSet<QString>& field_ids, const Json& att_list,
    bool att_is_list, Errors& err)
{
    // A missing key is an error while null is the way to say that the type has no schedule. The
    // return also protects the next step: operator[] on a const object needs a key that exists.
    if (!t.contains("schedule")) {
        err.add(P + QStringLiteral(".schedule: ключ обязателен (null, если графика нет)"));
        return;
    }
    const Json& sc = t["schedule"];
    if (sc.is_null())
        return;
    if (!sc.is_object() || !in_set(member(sc, "kind"), SCHEDULE_KINDS)) {
        err.add(P + QStringLiteral(".schedule.kind: ожидается ") + sorted_literal_kinds().first());
        return;
    }
    const Json& fields = member(sc, "fields");
    static const Json kEmpty = Json::object();
    // A missing or null value is read as an empty object, so it yields one message for each of the
    // three required roles instead of the one about a wrong JSON type.
    const Json& roles = util::truthy(fields) ? fields : kEmpty;
    if (!roles.is_object()) {
        // Not an object: the roles cannot be read at all.
        err.add(P + QStringLiteral(".schedule.fields: ожидается объект"));
    } else {
        for (const char* role : { "principal", "months", "start" })
            if (!roles.contains(role))
                err.add(
                    P + QStringLiteral(".schedule.fields.") + QLatin1String(role) + QStringLiteral(": обязательно"));
        // Roles beyond the three required ones are accepted, but every role must name a field of
        // this same type: "principal": "amount" needs a field whose id is "amount".
        for (auto it = roles.begin(); it != roles.end(); ++it)
            if (!(it->is_string() && field_ids.contains(text(*it))))
                err.add(P + QStringLiteral(".schedule.fields.") + qs(it.key()) + QStringLiteral(": нет поля ")
                    + util::literal(*it));
    }
    // kind_field and kind_map are both optional: a missing or null value skips its check.
    const Json& kf = member(sc, "kind_field");
    if (util::truthy(kf) && !(kf.is_string() && field_ids.contains(text(kf))))
        err.add(P + QStringLiteral(".schedule.kind_field: нет поля ") + util::literal(kf));
    const Json& km = member(sc, "kind_map");
    if (util::truthy(km)) {
        if (!km.is_object()) {
            err.add(P + QStringLiteral(".schedule.kind_map: ожидается объект"));
        } else {
            // Only the values are checked, against the known kinds; the keys are values of the
            // switch field and are not compared with its options.
            for (auto it = km.begin(); it != km.end(); ++it)
                if (!in_set(*it, SCHEDULE_KINDS))
                    err.add(P + QStringLiteral(".schedule.kind_map: неизвестный вид ") + util::literal(*it));
        }
    }
    // When attachments is not a list the flag stays false, so a type with a schedule gets this
    // message on top of the one from validate_type().
    bool has = false;
    if (att_is_list)
        for (const Json& a : att_list)
            has = has || (a.is_string() && a.get_ref<const std::string&>() == "payment_schedule");
    if (!has)
        err.add(P + QStringLiteral(": при наличии schedule нужно приложение payment_schedule"));
}

// Adds the id of a good field to field_ids, which serves both the duplicate check of later fields
// and the references of the schedule. A malformed id is not added, so a schedule that names it is
// reported as well.
void validate_field(const Json& f, const QString& F, QSet<QString>& field_ids, Errors& err)
{
    if (!f.is_object()) {
        err.add(F + QStringLiteral(": ожидается объект"));
        return;
    }
    const Json& id = member(f, "id");
    if (!valid_id(id))
        err.add(F + QStringLiteral(".id: некорректный id"));
    else if (field_ids.contains(text(id)))
        err.add(F + QStringLiteral(".id: повтор ") + text(id));
    else
        field_ids.insert(text(id));
    if (!non_empty_text(member(f, "label")))
        err.add(F + QStringLiteral(".label: пусто"));
    const Json& type = member(f, "type");
    if (!in_set(type, FIELD_TYPES))
        err.add(F + QStringLiteral(".type: неизвестный тип ") + util::literal(type));
    if (type.is_string() && type.get_ref<const std::string&>() == "select") {
        const Json& opts = member(f, "options");
        if (!opts.is_array() || opts.empty())
            err.add(F + QStringLiteral(".options: нужен список вариантов"));
    }
    // Unknown keys are gathered first so that a field yields one message for all of them and takes
    // up one place under the error cap, however many there are.
    std::vector<std::string> extra;
    for (auto it = f.begin(); it != f.end(); ++it)
        if (!kFieldKeys.count(it.key()))
            extra.push_back(it.key());
    if (!extra.empty()) {
        // By character code: compare as UTF-32, as the reference order is.
        std::sort(extra.begin(), extra.end(),
            [](const std::string& a, const std::string& b) { return qs(a).toUcs4() < qs(b).toUcs4(); });
        Json arr = Json::array();
        for (const auto& k : extra)
            arr.push_back(k);
        err.add(F + QStringLiteral(": лишние ключи ") + util::literal(arr));
    }
}

// `seen` is shared by all kinds, so a type id must be unique in the whole catalogue: "loan" under
// kinds[0] and again under kinds[1] is reported at the second place.
void validate_type(const Json& t, const QString& P, const Json& att, std::set<std::string>& seen, Errors& err)
{
    if (!t.is_object()) {
        err.add(P + QStringLiteral(": ожидается объект"));
        return;
    }
    const Json& id = member(t, "id");
    if (!valid_id(id))
        err.add(P + QStringLiteral(".id: некорректный id"));
    else if (seen.count(id.get<std::string>()))
        err.add(P + QStringLiteral(".id: повтор ") + text(id));
    else
        seen.insert(id.get<std::string>());
    for (const char* key : { "title", "legal_basis" })
        if (!text_with_content(member(t, key)))
            err.add(P + u'.' + QLatin1String(key) + QStringLiteral(": пусто"));
    const Json& roles = member(t, "roles");
    // The order of the tests matters: the elements are looked at only in a non-empty array, and
    // the branch below may call get<std::string>() because each role is known to be a string.
    const bool roles_ok = roles.is_array() && !roles.empty()
        && std::all_of(roles.begin(), roles.end(), [](const Json& r) { return non_empty_text(r); });
    if (!roles_ok) {
        err.add(P + QStringLiteral(".roles: ожидается непустой список строк"));
    } else {
        // The set collapses repeats, so ["buyer", "seller", "buyer"] gives 2 distinct roles
        // against 3 listed and is reported.
        std::set<std::string> distinct;
        for (const Json& r : roles)
            distinct.insert(r.get<std::string>());
        if (distinct.size() != roles.size())
            err.add(P + QStringLiteral(".roles: повторяющиеся роли"));
    }
    const Json& task = member(t, "task_type");
    if (!(task.is_string() && task.get_ref<const std::string&>() == "create_document"))
        err.add(P + QStringLiteral(".task_type: ожидается create_document"));
    QSet<QString> field_ids;
    const Json& fields = member(t, "fields");
    if (!fields.is_array() || fields.empty()) {
        err.add(P + QStringLiteral(".fields: ожидается непустой список"));
    } else {
        // Stopping early leaves field_ids incomplete, but that happens only with the cap reached,
        // so the "no such field" messages validate_schedule() would then produce are dropped by
        // add().
        for (std::size_t i = 0; i < fields.size() && !err.full(); ++i)
            validate_field(fields[i], P + QStringLiteral(".fields[%1]").arg(i), field_ids, err);
    }
    const Json& atts = member(t, "attachments");
    const bool att_is_list = atts.is_array();
    if (!att_is_list) {
        err.add(P + QStringLiteral(".attachments: ожидается список"));
    } else {
        // Each entry is a key into the catalogue's top-level attachments object. The string test
        // comes first because get_ref() throws on another type.
        for (const Json& a : atts)
            if (!(a.is_string() && att.contains(a.get_ref<const std::string&>())))
                err.add(P + QStringLiteral(".attachments: нет описания приложения ") + util::literal(a));
    }
    validate_schedule(t, P, field_ids, atts, att_is_list, err);
}

QString json_text_or_empty(const Json& v)
{
    return v.is_string() ? text(v) : QString();
}

} // namespace

QStringList validate(const util::Json& data, int max_errors)
{
    Errors err;
    err.cap = max_errors;
    if (!data.is_object())
        return { QStringLiteral("каталог должен быть объектом") };
    if (!valid_version(member(data, "version")))
        err.add(QStringLiteral("version: ожидается формат ГГГГ.ММ.ДД-N"));
    static const Json kEmptyObject = Json::object();
    const Json& att_raw = member(data, "attachments");
    // With no usable object the walk goes on against an empty one, so the types are still checked;
    // each attachment they list is then reported as not described.
    const Json& att = att_raw.is_object() ? att_raw : kEmptyObject;
    if (!att_raw.is_object())
        err.add(QStringLiteral("attachments: ожидается объект"));
    for (auto it = att.begin(); it != att.end(); ++it)
        if (!it->is_object() || !non_empty_text(member(*it, "title")))
            err.add(QStringLiteral("attachments.") + qs(it.key()) + QStringLiteral(": нужен title"));
    const Json& kinds = member(data, "kinds");
    if (!kinds.is_array() || kinds.empty()) {
        err.add(QStringLiteral("kinds: ожидается непустой список"));
        return err.list;
    }
    std::set<std::string> seen;
    for (std::size_t i = 0; i < kinds.size() && !err.full(); ++i) {
        const Json& k = kinds[i];
        const QString K = QStringLiteral("kinds[%1]").arg(i);
        if (!k.is_object()) {
            err.add(K + QStringLiteral(": ожидается объект"));
            // A kind of the wrong shape is skipped, and the kinds after it are still checked.
            continue;
        }
        const Json& kid = member(k, "id");
        if (!in_set(kid, KIND_IDS))
            err.add(K + QStringLiteral(".id: неизвестный вид ") + util::literal(kid));
        if (!non_empty_text(member(k, "title")))
            err.add(K + QStringLiteral(".title: пусто"));
        const Json& types = member(k, "types");
        if (!types.is_array() || types.empty()) {
            err.add(K + QStringLiteral(".types: ожидается непустой список"));
            continue;
        }
        for (std::size_t j = 0; j < types.size() && !err.full(); ++j)
            validate_type(types[j], K + QStringLiteral(".types[%1]").arg(j), att, seen, err);
    }
    return err.list;
}

// All checking is left to validate(). Below it, required keys are read with operator[] and text()
// with no further test, so a rule loosened there needs a matching change here, or a bad catalogue
// ends in something other than CatalogError.
CatalogPtr parse(const util::Json& data)
{
    const QStringList errors = validate(data, 5);
    if (!errors.isEmpty())
        throw CatalogError(errors.join(QStringLiteral("; ")));
    // Filled while this function holds the sole pointer; the return converts it to a pointer to
    // const, after which readers can share it.
    auto cat = std::make_shared<Catalog>();
    cat->version = text(data["version"]);
    cat->attachments = data["attachments"];
    cat->raw = data;
    for (const Json& k : data["kinds"]) {
        Kind kind { text(k["id"]), text(k["title"]), {} };
        for (const Json& t : k["types"]) {
            DocType type;
            type.id = text(t["id"]);
            type.title = text(t["title"]);
            type.legal_basis = text(t["legal_basis"]);
            for (const Json& r : t["roles"])
                type.roles << text(r);
            for (const Json& f : t["fields"]) {
                Field field;
                field.id = text(f["id"]);
                field.label = text(f["label"]);
                field.type = text(f["type"]);
                // validate() does not look at the values of required, hint and default, so they
                // are read through member(), which copes with a missing key. A field without
                // "required" is optional.
                field.required = util::truthy(member(f, "required"));
                field.hint = member(f, "hint");
                // A filled options value that is not a list is ignored.
                if (const Json& o = member(f, "options"); o.is_array())
                    field.options.assign(o.begin(), o.end());
                field.default_value = member(f, "default");
                type.fields.push_back(std::move(field));
            }
            // A null schedule leaves type.schedule empty, which is how readers of the record see
            // that the type has none.
            if (const Json& sc = t["schedule"]; sc.is_object()) {
                Schedule s;
                s.kind = text(sc["kind"]);
                if (const Json& fm = member(sc, "fields"); fm.is_object())
                    for (auto it = fm.begin(); it != fm.end(); ++it)
                        s.fields.emplace_back(qs(it.key()), text(*it));
                // validate() lets a null or missing kind_field through; it becomes the empty
                // string that Schedule takes as "no switch field".
                s.kind_field = json_text_or_empty(member(sc, "kind_field"));
                s.kind_map = member(sc, "kind_map");
                type.schedule = std::move(s);
            }
            for (const Json& a : t["attachments"])
                type.attachments << text(a);
            type.task_type = text(t["task_type"]);
            kind.types.push_back(std::move(type));
        }
        cat->kinds.push_back(std::move(kind));
    }
    return cat;
}

} // namespace verdolina::catalog
