/*
 * Answers lookups over the loaded catalog: kinds, their document types, fields, attachments and
 * schedules. The searches are linear and return the first match, with an empty result or a
 * fallback when there is none. version_key stands apart and turns a version text into numbers that
 * compare in order.
 */
#include "catalog/catalog.h"

#include "util/value_forms.h"

#include <QVariant>

namespace verdolina::catalog {

namespace {

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

bool is_digit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

std::optional<QString> Schedule::field_of(const QString& role) const
{
    for (const auto& [r, fid] : fields)
        if (r == role)
            return fid;
    return std::nullopt;
}

std::optional<QString> Schedule::resolve_kind(const QVariantMap& values) const
{
    if (kind_field.isEmpty())
        return kind;
    const QVariant v = values.value(kind_field);
    std::string key;
    // A value that is not truthy leaves the key empty, so the map can hold an entry under "" for
    // the case where nothing is chosen.
    if (util::truthy(v)) {
        // Keys of the map are texts: only a text can equal one.
        if (v.typeId() != QMetaType::QString)
            return std::nullopt;
        key = v.toString().toStdString();
    }
    if (!kind_map.is_object())
        return std::nullopt;
    const auto it = kind_map.find(key);
    if (it == kind_map.end() || !it->is_string())
        return std::nullopt;
    return qs(it->get<std::string>());
}

const Field* DocType::field(const QString& fid) const
{
    for (const Field& f : fields)
        if (f.id == fid)
            return &f;
    return nullptr;
}

const Kind* Catalog::kind(const QString& kid) const
{
    for (const Kind& k : kinds)
        if (k.id == kid)
            return &k;
    return nullptr;
}

// The pointers refer to elements inside `kinds`, so they hold only while the catalog lives and its
// vectors are not changed.
std::optional<std::pair<const Kind*, const DocType*>> Catalog::find(const QString& type_id) const
{
    for (const Kind& k : kinds)
        for (const DocType& t : k.types)
            if (t.id == type_id)
                return std::make_pair(&k, &t);
    return std::nullopt;
}

QString Catalog::attachment_title(const QString& key) const
{
    const auto it = attachments.find(key.toStdString());
    if (it != attachments.end() && it->is_object()) {
        const auto t = it->find("title");
        // A title that is not text is shown in its literal form; an absent or falsy one gives way
        // to the key itself.
        if (t != it->end() && util::truthy(*t))
            return t->is_string() ? qs(t->get<std::string>()) : util::literal(*t);
    }
    return key;
}

bool Catalog::is_deterministic(const QString& key) const
{
    const auto it = attachments.find(key.toStdString());
    if (it == attachments.end() || !it->is_object())
        return false;
    const auto d = it->find("deterministic");
    return d != it->end() && util::truthy(*d);
}

std::size_t Catalog::type_count() const
{
    std::size_t n = 0;
    for (const Kind& k : kinds)
        n += k.types.size();
    return n;
}

// "2024.05.01-12" gives {2024, 5, 1, 12}, which sorts after "2024.05.01-9", though as text it
// would come before. Absent or misshapen input gives {0}, which vector comparison places before
// any well-formed key.
std::vector<long long> version_key(const std::optional<QString>& v)
{
    const QString s = v.value_or(QString());
    // dddd.dd.dd-d+ in ASCII digits, nothing around it.
    const bool shape = s.size() >= 12 && s.at(4) == u'.' && s.at(7) == u'.' && s.at(10) == u'-';
    if (!shape)
        return { 0 };
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (i == 4 || i == 7 || i == 10)
            continue;
        // QChar::isDigit would also accept digits of other scripts, for which subtracting u'0'
        // below gives wrong values.
        if (!is_digit(s.at(i)))
            return { 0 };
    }
    // The sequence number may be longer than any integer: saturate.
    long long n = 0;
    // Growth stops once n exceeds 10^17. The largest value still multiplied is 10^17 itself,
    // giving at most 10^18 + 9, which fits in long long.
    for (qsizetype i = 11; i < s.size(); ++i)
        n = n > 100'000'000'000'000'000LL ? n : n * 10 + (s.at(i).unicode() - u'0');
    return { s.mid(0, 4).toLongLong(), s.mid(5, 2).toLongLong(), s.mid(8, 2).toLongLong(), n };
}

} // namespace verdolina::catalog
