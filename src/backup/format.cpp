/*
 * Converts between the archive's JSON and the program's values, and checks names taken from an
 * archive before they become SQL or paths. enc_value() and dec_value() are a pair: cells JSON has
 * no form for travel as a small object, {"b": base64} for a blob and {"f": name} for a non-finite
 * real. Bad input is reported differently: q() and safe_rel() throw CorruptBackup, dec_value()
 * throws std::invalid_argument, to_int() and unb64() return nothing.
 */
#include "backup/format.h"

#include <QByteArray>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace verdolina::backup {

const util::Json& kdf_params()
{
    // With these values scrypt needs about 128 * n * r bytes, that is 128 MiB, for each
    // derivation.
    static const util::Json v = util::Json { { "name", "scrypt" }, { "n", 131072 }, { "r", 8 }, { "p", 1 } };
    return v;
}

WrongPassword::WrongPassword()
    : BackupError(QStringLiteral("Неверный пароль резервной копии."))
{
}

CorruptBackup::CorruptBackup(const QString& detail)
    : BackupError(QStringLiteral("Файл резервной копии повреждён или изменён")
        + (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QStringLiteral(")")) + u'.')
    , detail_(detail)
{
}

std::int64_t BackupInfo::count(const QString& table) const
{
    for (const auto& [name, n] : tables)
        if (name == table)
            return n;
    // An unlisted table and an empty one both give 0.
    return 0;
}

std::int64_t BackupInfo::result_files() const
{
    std::int64_t n = 0;
    // Settings files sit under "data/"; the other entries count, "ext/" documents included.
    for (const auto& f : files)
        if (!detail::arc_of(f).startsWith(QLatin1String("data/")))
            ++n;
    return n;
}

namespace detail {

std::optional<std::int64_t> to_int(const util::Json& v)
{
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) {
        // get() would turn a larger unsigned value into a negative one.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
            return std::nullopt;
        return v.get<std::int64_t>();
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // The bound lies just under 2^63, about 9.22e18; casting a double outside the 64-bit range
        // is undefined. The cast drops the fraction, so 3.9 gives 3 and -3.9 gives -3.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    if (v.is_string()) {
        const QString s = QString::fromStdString(v.get<std::string>()).trimmed();
        // Accepts " +12 " as 12 and refuses "1.5" and empty text; digits that overflow are caught
        // by `ok`.
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        if (!digits.match(s).hasMatch())
            return std::nullopt;
        bool ok = false;
        const qlonglong n = s.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return n;
    }
    return std::nullopt;
}

bool truthy(const util::Json& v)
{
    if (v.is_null())
        return false;
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number_integer())
        return v.get<std::int64_t>() != 0;
    if (v.is_number_float())
        return v.get<double>() != 0.0;
    // empty() of a JSON string is false even for "", so strings need their own test. The text "0"
    // counts as true.
    if (v.is_string() || v.is_array() || v.is_object())
        return !v.empty() && !(v.is_string() && v.get_ref<const std::string&>().empty());
    return true;
}

std::string b64(std::string_view bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

std::optional<std::string> unb64(const std::string& text)
{
    // Without the abort option Qt skips invalid characters, and damaged text would decode to other
    // bytes.
    auto r = QByteArray::fromBase64Encoding(
        QByteArray::fromStdString(text), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return std::nullopt;
    return r.decoded.toStdString();
}

util::Json enc_value(const storage::DbValue& v)
{
    if (v.is_null())
        return nullptr;
    if (v.is_int())
        return v.to_int();
    if (v.is_real()) {
        const double d = v.to_real();
        if (std::isnan(d))
            return util::Json { { "f", "nan" } };
        if (std::isinf(d))
            return util::Json { { "f", d > 0 ? "inf" : "-inf" } };
        return d;
    }
    if (v.is_text())
        return v.to_text().toStdString();
    return util::Json { { "b", v.to_blob().toBase64().toStdString() } };
}

storage::DbValue dec_value(const util::Json& v)
{
    if (v.is_object()) {
        // "b" is looked up first and tolerates other keys beside it; "f" must be the only key.
        if (auto b = v.find("b"); b != v.end()) {
            if (!b->is_string())
                throw std::invalid_argument("blob cell is not text");
            auto bytes = unb64(b->get<std::string>());
            if (!bytes)
                throw std::invalid_argument("blob cell is not base64");
            return QByteArray::fromStdString(*bytes);
        }
        if (auto f = v.find("f"); f != v.end() && v.size() == 1 && f->is_string()) {
            const std::string& s = f->get_ref<const std::string&>();
            if (s == "inf")
                return std::numeric_limits<double>::infinity();
            if (s == "-inf")
                return -std::numeric_limits<double>::infinity();
            if (s == "nan")
                return std::numeric_limits<double>::quiet_NaN();
        }
        throw std::invalid_argument("object cell");
    }
    if (v.is_null())
        return nullptr;
    if (v.is_boolean())
        return v.get<bool>();
    // Must precede the integer test, which also holds for unsigned numbers and would let the value
    // wrap to a negative one.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
        throw std::invalid_argument("integer beyond 64 bits");
    if (v.is_number_integer())
        return v.get<std::int64_t>();
    if (v.is_number_float())
        return v.get<double>();
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    throw std::invalid_argument("array cell");
}

bool is_ident(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        // ASCII only, with no digit in front: "anon_map" passes, "2x" and "a b" do not.
        const bool alpha = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        if (!alpha && !(i > 0 && c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

QString q(const QString& name)
{
    // A name that passes holds no quote character, so the quotes below need no escaping.
    if (!is_ident(name))
        throw CorruptBackup(QStringLiteral("имя таблицы"));
    return u'"' + name + u'"';
}

QStringList safe_rel(const QString& arc)
{
    const CorruptBackup bad(QStringLiteral("имя файла"));
    if (arc.startsWith(u'/'))
        throw bad;
    // A POSIX path's parts: empty parts and "." drop out.
    QStringList parts;
    for (const QString& p : arc.split(u'/'))
        if (!p.isEmpty() && p != QLatin1String("."))
            parts << p;
    // "results/./a//b.docx" gives results, a, b.docx, while "results" alone names no file and is
    // refused. A colon could name a Windows drive, and a backslash is a separator there that the
    // split does not see.
    if (parts.contains(QStringLiteral("..")) || parts.size() < 2 || arc.contains(u':') || arc.contains(u'\\'))
        throw bad;
    if (parts[0] != QLatin1String("results") && parts[0] != QLatin1String("ext") && parts[0] != QLatin1String("data"))
        throw bad;
    return parts;
}

QString arc_of(const util::Json& entry)
{
    // A malformed entry gives an empty name, which safe_rel() refuses.
    if (!entry.is_object())
        return {};
    auto it = entry.find("arc");
    if (it == entry.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

void put_u32(std::string& out, std::uint32_t v)
{
    // Highest byte first on any machine: 258 is written as 00 00 01 02.
    for (int s = 24; s >= 0; s -= 8)
        out += static_cast<char>((v >> s) & 0xff);
}

void put_u64(std::string& out, std::uint64_t v)
{
    for (int s = 56; s >= 0; s -= 8)
        out += static_cast<char>((v >> s) & 0xff);
}

std::uint32_t get_u32(std::string_view b)
{
    // The caller must supply at least 4 bytes, as the length is not checked. The cast to unsigned
    // char stops a byte of 0x80 or more from being sign-extended over the higher bits.
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(b[static_cast<std::size_t>(i)]);
    return v;
}

std::uint64_t get_u64(std::string_view b)
{
    // As get_u32(), but needs at least 8 bytes.
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | static_cast<unsigned char>(b[static_cast<std::size_t>(i)]);
    return v;
}

} // namespace detail

} // namespace verdolina::backup
