/*
 * Turns loosely typed values, JSON or QVariant, into text and into yes/no answers. Each public
 * function switches on the value's stored type before reading it, so a getter is called only for a
 * type it fits. The literal form calls itself for the elements of lists and objects and quotes
 * every string and key on the way. The plain text form leaves a top-level string unquoted and
 * hands JSON lists and objects to the JSON writer instead.
 */
#include "util/value_forms.h"

#include "util/text.h"

#include <QDate>
#include <QDateTime>

namespace verdolina::util {

namespace {

QString quoted(const QString& s)
{
    const bool has_single = s.contains(u'\'');
    const bool has_double = s.contains(u'"');
    // A text with both kinds of quote keeps the apostrophe as its delimiter, so only its
    // apostrophes need a backslash: a'b"c becomes 'a\'b"c'.
    const QChar quote = (has_single && !has_double) ? QChar(u'"') : QChar(u'\'');
    QString out;
    out.reserve(s.size() + 2);
    out += quote;
    for (const QChar c : s) {
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        default:
            // Compared with the chosen delimiter only: the other kind of quote passes through
            // bare. The character itself is still added by the last branch below.
            if (c == quote)
                out += u'\\';
            // Two hex digits, padded with a zero: U+0007 gives \x07 and U+007F gives \x7f. Line
            // feed, carriage return and tab never get here, as the cases above take them.
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    out += quote;
    return out;
}

} // namespace

QString literal(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return none_text();
    case Json::value_t::boolean:
        return bool_text(v.get<bool>());
    case Json::value_t::number_integer:
        return QString::number(v.get<std::int64_t>());
    // Read as unsigned on its own: a value above the signed 64-bit maximum would come out negative
    // through the case above.
    case Json::value_t::number_unsigned:
        return QString::number(v.get<std::uint64_t>());
    case Json::value_t::number_float:
        return number_text(v.get<double>());
    case Json::value_t::string:
        return quoted(QString::fromStdString(v.get_ref<const std::string&>()));
    case Json::value_t::array: {
        QStringList parts;
        for (const auto& e : v)
            parts << literal(e);
        return u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    case Json::value_t::object: {
        QStringList parts;
        for (auto it = v.begin(); it != v.end(); ++it)
            parts << quoted(QString::fromStdString(it.key())) + QStringLiteral(": ") + literal(it.value());
        return u'{' + parts.join(QStringLiteral(", ")) + u'}';
    }
    case Json::value_t::binary:
        break;
    }
    // Reached by binary values only; every other case has returned.
    return none_text();
}

// Only emptiness and zero count, not what a text says: "0", "false" and a single space are all
// true. Null, discarded and binary values fall to the default and are false.
bool truthy(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::boolean:
        return v.get<bool>();
    case Json::value_t::number_integer:
        return v.get<std::int64_t>() != 0;
    case Json::value_t::number_unsigned:
        return v.get<std::uint64_t>() != 0;
    case Json::value_t::number_float:
        return v.get<double>() != 0.0;
    case Json::value_t::string:
        return !v.get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object:
        return !v.empty();
    default:
        return false;
    }
}

bool truthy(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // One signed read serves the unsigned types too: a huge value may turn negative, but never
        // zero.
        return v.toLongLong() != 0;
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble() != 0.0;
    case QMetaType::QString:
        return !v.toString().isEmpty();
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        // toList() also converts a string list, so both list types share this test.
        return !v.toList().isEmpty();
    case QMetaType::QVariantMap:
        return !v.toMap().isEmpty();
    default:
        return true;
    }
}

QString text_form(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return none_text();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return bool_text(v.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return number_text(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return v.toString();
    }
}

QString text_form(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::null:
        return none_text();
    case Json::value_t::boolean:
        return bool_text(v.get<bool>());
    case Json::value_t::number_integer:
        // The integer type picks the whole-number overload, so 3 gives "3"; read as a double it
        // would give "3.0".
        return number_text(v.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return QString::number(v.get<std::uint64_t>());
    case Json::value_t::number_float:
        return number_text(v.get<double>());
    case Json::value_t::string:
        return qs(v.get_ref<const std::string&>());
    default:
        return dumps_q(v);
    }
}

} // namespace verdolina::util
