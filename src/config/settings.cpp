/*
 * Turns stored settings into a Settings object and back, and decides which server addresses are
 * accepted. Reading starts from the defaults and lets each stored key replace its own field, with
 * counts brought into range and values of the wrong type ignored. The server address goes through
 * safe_api_url(), which falls back to the default where validate_api_url() throws. A new setting
 * needs its key in both to_json_value() and from_json_value(), or it is lost between runs.
 */
#include "config/settings.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "logs/log.h"
#include "util/text.h"

namespace verdolina::config {

namespace {

const QString kBadAddress = QStringLiteral("Некорректный адрес сервера.");
const QString kNotHttps = QStringLiteral("Адрес сервера должен начинаться с https://.");

struct UrlParts {
    QString scheme;
    QString user;
    QString password;
    QString host;  // lower case, IPv6 without brackets
};

// The limit of 128 keeps the Unicode-aware isLetter() and isLetterOrNumber() to ASCII, so a
// Cyrillic letter cannot be part of a scheme.
bool is_scheme(const QString& s)
{
    if (s.isEmpty() || !(s.at(0).isLetter() && s.at(0).unicode() < 128))
        return false;
    for (QChar c : s)
        if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.')))
            return false;
    return true;
}

// Split the way the usual URL splitter does: scheme before the first ":",
// the network location after "//" up to "/", "?" or "#".
std::optional<UrlParts> split_url(const QString& text)
{
    UrlParts parts;
    QString rest = text;
    const qsizetype colon = text.indexOf(u':');
    // "localhost:8000" has its colon taken as the end of a scheme: the scheme is "localhost", the
    // rest is "8000", and with no "//" the host stays empty, so validate_api_url() refuses it.
    if (colon > 0 && is_scheme(text.left(colon))) {
        parts.scheme = text.left(colon).toLower();
        rest = text.mid(colon + 1);
    }
    if (!rest.startsWith(QStringLiteral("//")))
        return parts;
    rest = rest.mid(2);
    // The nearest of the three stops ends the network location: "//host:8443/a?b" gives
    // "host:8443". With none of them it runs to the end of the text.
    qsizetype end = rest.size();
    for (QChar stop : {u'/', u'?', u'#'}) {
        qsizetype i = rest.indexOf(stop);
        if (i >= 0)
            end = std::min(end, i);
    }
    const QString netloc = rest.left(end);
    if (netloc.contains(u'[') != netloc.contains(u']'))
        return std::nullopt;
    QString hostport = netloc;
    // The last "@" divides user data from host, so "a@b@host" has the host "host" and not
    // "b@host". Within the user data the first ":" starts the password.
    const qsizetype at = netloc.lastIndexOf(u'@');
    if (at >= 0) {
        const QString userinfo = netloc.left(at);
        hostport = netloc.mid(at + 1);
        const qsizetype c = userinfo.indexOf(u':');
        parts.user = c >= 0 ? userinfo.left(c) : userinfo;
        parts.password = c >= 0 ? userinfo.mid(c + 1) : QString();
    }
    // An IPv6 address has colons of its own, so its end is the bracket: in "[::1]:8000" the "]" is
    // at index 4 and mid(1, 3) gives "::1".
    if (hostport.startsWith(u'[')) {
        const qsizetype close = hostport.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        parts.host = hostport.mid(1, close - 1).toLower();
    } else {
        const qsizetype c = hostport.indexOf(u':');
        parts.host = (c >= 0 ? hostport.left(c) : hostport).toLower();
    }
    return parts;
}

}  // namespace

QString validate_api_url(const QString& url)
{
    QString text = util::strip(url);
    while (text.endsWith(u'/'))
        text.chop(1);
    const auto parts = split_url(text);
    if (!parts)
        throw InvalidApiUrl(kBadAddress);
    // Comes before the scheme tests, so an address with a user name or password is refused even
    // with https.
    if (parts->host.isEmpty() || !parts->user.isEmpty() || !parts->password.isEmpty())
        throw InvalidApiUrl(kBadAddress);
    if (parts->scheme == u"https")
        return text;
    static const QStringList local = {QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), QStringLiteral("::1")};
    if (parts->scheme == u"http" && local.contains(parts->host))
        return text;
    throw InvalidApiUrl(kNotHttps);
}

// Does not let InvalidApiUrl out: a bad address gives the default. The warning leaves the address
// itself out of the log.
QString safe_api_url(const util::Json& value)
{
    if (!value.is_string())
        return QString::fromLatin1(kDefaultApiUrl);
    try {
        return validate_api_url(QString::fromStdString(value.get<std::string>()));
    } catch (const InvalidApiUrl&) {
        logs::get_logger("config")->warn("api_base_url rejected (not https), default used");
        return QString::fromLatin1(kDefaultApiUrl);
    }
}

int default_page_workers()
{
    // Worked out once, on the first call. One hardware thread is left free: 8 give 7 workers, 1
    // gives 1, and an unknown count (0) is taken as 2 and gives 1.
    static const int workers = [] {
        unsigned n = std::thread::hardware_concurrency();
        if (n == 0)
            n = 2;
        return std::max(1, static_cast<int>(n) - 1);
    }();
    return workers;
}

QString Settings::default_api_url()
{
    // The variable passes the same check as a stored address, so one that is set but empty or
    // malformed gives the built-in default.
    const char* env = std::getenv("VERDOLINA_API_URL");
    return safe_api_url(env ? util::Json(std::string(env)) : util::Json(std::string(kDefaultApiUrl)));
}

util::Json Settings::to_json_value() const
{
    util::Json j = util::Json::object();
    auto list = [](const QStringList& l) {
        util::Json a = util::Json::array();
        for (const auto& s : l)
            a.push_back(s.toStdString());
        return a;
    };
    j["api_base_url"] = api_base_url.toStdString();
    j["max_files"] = max_files;
    j["max_total_bytes"] = max_total_bytes;
    // No limit is written as null, not left out, because from_json_value() keeps the default for a
    // missing key.
    j["max_depth"] = max_depth ? util::Json(*max_depth) : util::Json(nullptr);
    j["locked_retry_delay"] = locked_retry_delay;
    j["zip_max_bytes"] = zip_max_bytes;
    j["zip_max_files"] = zip_max_files;
    j["page_workers"] = page_workers;
    j["ocr_parallel"] = ocr_parallel;
    j["map_parallel"] = map_parallel;
    j["ocr_escalate"] = ocr_escalate;
    j["mode"] = mode.toStdString();
    j["map_chunk_tokens"] = map_chunk_tokens;
    j["full_text_reduce_tokens"] = full_text_reduce_tokens;
    j["hide_case_numbers"] = hide_case_numbers;
    j["stoplist"] = list(stoplist);
    j["allowlist"] = list(allowlist);
    j["allowed_hosts"] = list(allowed_hosts);
    j["max_retries"] = max_retries;
    j["retry_base_delay"] = retry_base_delay;
    j["api_stream_deadline"] = api_stream_deadline;
    j["api_request_deadline"] = api_request_deadline;
    return j;
}

QString Settings::to_json() const { return util::dumps_q(to_json_value()); }

namespace {

// Stored values are taken as they are; one of the wrong kind keeps the default.

// A size or a count: a stored value out of the sane range is brought into
// it, so that no damaged or hand-edited store can stop the program (a chunk
// of no tokens is never cut, no worker never starts, a vast limit is none).
template <class T>
void take_count(const util::Json& j, const char* key, T& field, std::int64_t lo, std::int64_t hi)
{
    auto it = j.find(key);
    // A number with a fraction part, such as 5.0, is not an integer to the JSON library and leaves
    // the default in place.
    if (it == j.end() || !it->is_number_integer())
        return;
    // Past the signed range the value is unsigned: it is above any limit.
    const std::int64_t v = it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(hi)
        ? hi + 1
        : it->get<std::int64_t>();
    // Clamping is done in 64 bits, before the cast to the field's type: 5000000000 for
    // page_workers becomes 4096 instead of being cut to a smaller type first.
    const std::int64_t kept = std::clamp(v, lo, hi);
    if (kept != v)
        logs::get_logger("config")->warn("setting {} out of range, {} used", key, kept);
    field = static_cast<T>(kept);
}

void take_real(const util::Json& j, const char* key, double& field)
{
    // is_number() also accepts integers, so a stored 2 is read as 2.0.
    auto it = j.find(key);
    if (it != j.end() && it->is_number())
        field = it->get<double>();
}

void take_bool(const util::Json& j, const char* key, bool& field)
{
    auto it = j.find(key);
    if (it != j.end() && it->is_boolean())
        field = it->get<bool>();
}

void take_text(const util::Json& j, const char* key, QString& field)
{
    auto it = j.find(key);
    if (it != j.end() && it->is_string())
        field = QString::fromStdString(it->get<std::string>());
}

void take_list(const util::Json& j, const char* key, QStringList& field)
{
    auto it = j.find(key);
    if (it == j.end() || !it->is_array())
        return;
    // The stored list replaces the default as a whole, so an empty array clears it. Elements that
    // are not strings are dropped and the rest kept.
    QStringList out;
    for (const auto& e : *it)
        if (e.is_string())
            out.append(QString::fromStdString(e.get<std::string>()));
    field = out;
}

}  // namespace

// No stored text means the defaults. Text that parses to something other than an object ends in
// std::invalid_argument, so the caller has to expect exceptions.
Settings Settings::from_json(const std::optional<QString>& raw)
{
    if (!raw || raw->isEmpty())
        return Settings{};
    return from_json_value(util::parse(*raw));
}

Settings Settings::from_json_value(const util::Json& j)
{
    if (!j.is_object())
        throw std::invalid_argument("settings are not a JSON object");
    Settings s;
    util::Json address = j.contains("api_base_url") ? j["api_base_url"] : util::Json(s.api_base_url.toStdString());
    if (address.is_string()) {
        // Trimmed the same way as in validate_api_url(), so a former default address is recognised
        // with spaces around it or slashes after it. It is replaced by the current default before
        // the check.
        QString trimmed = util::strip(QString::fromStdString(address.get<std::string>()));
        while (trimmed.endsWith(u'/'))
            trimmed.chop(1);
        if (kLegacyDefaultApiUrls.contains(trimmed))
            address = std::string(kDefaultApiUrl);
    }
    s.api_base_url = safe_api_url(address);
    constexpr std::int64_t kMillion = 1000000;
    constexpr std::int64_t kPebibyte = std::int64_t(1) << 50;
    take_count(j, "max_files", s.max_files, 1, kMillion);
    take_count(j, "max_total_bytes", s.max_total_bytes, 1, kPebibyte);
    // Three cases: null removes the limit, an integer sets it within 0 to 10000, and anything else
    // keeps the default.
    if (auto it = j.find("max_depth"); it != j.end()) {
        if (it->is_null()) {
            s.max_depth.reset();
        } else if (it->is_number_integer()) {
            // take_count() writes to a plain number, so the value goes through a local before it
            // reaches the optional. The integer test above ensures that depth is assigned.
            int depth = 0;
            take_count(j, "max_depth", depth, 0, 10000);
            s.max_depth = depth;
        }
    }
    take_real(j, "locked_retry_delay", s.locked_retry_delay);
    take_count(j, "zip_max_bytes", s.zip_max_bytes, 1, kPebibyte);
    take_count(j, "zip_max_files", s.zip_max_files, 1, kMillion);
    take_count(j, "page_workers", s.page_workers, 1, 4096);
    take_count(j, "ocr_parallel", s.ocr_parallel, 1, 256);
    take_count(j, "map_parallel", s.map_parallel, 1, 256);
    take_bool(j, "ocr_escalate", s.ocr_escalate);
    take_text(j, "mode", s.mode);
    take_count(j, "map_chunk_tokens", s.map_chunk_tokens, 200, 10 * kMillion);
    // Zero is a permitted value here and for max_retries, unlike the counts above that start at 1.
    take_count(j, "full_text_reduce_tokens", s.full_text_reduce_tokens, 0, 100 * kMillion);
    take_bool(j, "hide_case_numbers", s.hide_case_numbers);
    take_list(j, "stoplist", s.stoplist);
    take_list(j, "allowlist", s.allowlist);
    take_list(j, "allowed_hosts", s.allowed_hosts);
    take_count(j, "max_retries", s.max_retries, 0, 100);
    take_real(j, "retry_base_delay", s.retry_base_delay);
    take_real(j, "api_stream_deadline", s.api_stream_deadline);
    take_real(j, "api_request_deadline", s.api_request_deadline);
    return s;
}

}  // namespace verdolina::config
