#include "tasks/jsonparse.h"

#include "logs/log.h"
#include "util/regex.h"
#include "util/text.h"

namespace verdolina::tasks {

using util::Json;

namespace {

// White space as the text helpers count it: Unicode white space and the
// information separators U+001C..U+001F.
const QString kSpace = QStringLiteral("[\\s\\x{1c}-\\x{1f}]");

const util::Regex& fence_re()
{
    static const util::Regex re(
        QStringLiteral("```(?:json|JSON)?") + kSpace + QStringLiteral("*(.*?)```"), util::Regex::DotAll);
    return re;
}

const util::Regex& trailing_comma_re()
{
    static const util::Regex re(QStringLiteral(",") + kSpace + QStringLiteral("*([}\\]])"));
    return re;
}

// Exactly one JSON value with JSON white space around it, or nothing.
std::optional<Json> read_strict(const std::string& s, int max_depth)
{
    // The library skips a leading UTF-8 byte-order mark; JSON text may not
    // begin with one.
    if (s.size() >= 3 && s.compare(0, 3, "\xEF\xBB\xBF") == 0)
        return std::nullopt;
    Json root;
    const util::JsonRead read = util::read_json(s, root, max_depth);
    if (read == util::JsonRead::TooDeep)
        throw JsonTooDeep();
    if (read != util::JsonRead::Ok)
        return std::nullopt;
    return root;
}

// Where a left-to-right scan stands with respect to JSON strings: a quote
// opens one, a backslash inside escapes the next character, an unescaped
// quote closes it. Apostrophes never quote.
template<class Ch> class StringScan {
public:
    bool in_string() const { return in_string_; }
    bool after_backslash() const { return escaped_; }
    // Takes one character; true when it stands outside every string and is
    // not the quote that opens one.
    bool structural(Ch c)
    {
        if (in_string_) {
            if (escaped_)
                escaped_ = false;
            else if (c == Ch('\\'))
                escaped_ = true;
            else if (c == Ch('"'))
                in_string_ = false;
            return false;
        }
        if (c == Ch('"')) {
            in_string_ = true;
            return false;
        }
        return true;
    }

private:
    bool in_string_ = false;
    bool escaped_ = false;
};

// Raw control characters inside strings written as \u escapes, so that the
// strict reader accepts what a lenient one would, with the same value. A
// control character right after a backslash stays raw: that escape is bad in
// either mode.
std::string escape_raw_controls(const std::string& s, bool& changed)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() + 16);
    StringScan<char> scan;
    changed = false;
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (scan.in_string() && !scan.after_backslash() && c < 0x20) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
            changed = true;
            continue;
        }
        scan.structural(ch);
        out += ch;
    }
    return out;
}

bool is_open(QChar c)
{
    return c == u'{' || c == u'[';
}

} // namespace

namespace detail {

std::optional<Json> try_candidate(const QString& s, int max_depth)
{
    const std::string plain = s.toStdString();
    if (auto v = read_strict(plain, max_depth))
        return v->is_null() ? std::nullopt : v;
    const QString fixed_q = trailing_comma_re().sub(s, [](const util::RegexMatch& m) { return m.group(1); });
    const std::string fixed = fixed_q == s ? plain : fixed_q.toStdString();
    if (fixed_q != s)
        if (auto v = read_strict(fixed, max_depth))
            return v->is_null() ? std::nullopt : v;
    bool changed = false;
    const std::string lenient = escape_raw_controls(fixed, changed);
    if (changed)
        if (auto v = read_strict(lenient, max_depth))
            return v->is_null() ? std::nullopt : v;
    return std::nullopt;
}

std::optional<QString> balanced(const QString& text, qsizetype start)
{
    const QChar open = text.at(start);
    const QChar close = open == u'{' ? u'}' : u']';
    int depth = 0;
    StringScan<QChar> scan;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!scan.structural(c))
            continue;
        if (c == open) {
            ++depth;
        } else if (c == close) {
            if (--depth == 0)
                return text.mid(start, i - start + 1);
        }
    }
    return std::nullopt;
}

BalancedScanner::Pass BalancedScanner::build(qsizetype from) const
{
    Pass p;
    p.from = from;
    const qsizetype n = text_.size() - from;
    p.outside.assign(static_cast<size_t>(n), false);
    p.close.assign(static_cast<size_t>(n), -1);
    std::vector<qsizetype> braces, brackets;
    StringScan<QChar> scan;
    for (qsizetype i = from; i < text_.size(); ++i) {
        const QChar c = text_.at(i);
        p.outside[static_cast<size_t>(i - from)] = !scan.in_string();
        if (!scan.structural(c))
            continue;
        if (c == u'{') {
            braces.push_back(i);
        } else if (c == u'[') {
            brackets.push_back(i);
        } else if (c == u'}' || c == u']') {
            auto& stack = c == u'}' ? braces : brackets;
            if (!stack.empty()) {
                p.close[static_cast<size_t>(stack.back() - from)] = i;
                stack.pop_back();
            }
        }
    }
    return p;
}

qsizetype BalancedScanner::close_of(qsizetype start)
{
    // A scan from `start` begins outside a string; any pass that is outside a
    // string at `start` is in the same state there and goes on identically,
    // and its bracket matching is the depth count of that scan.
    for (auto it = passes_.rbegin(); it != passes_.rend(); ++it)
        if (it->from <= start && it->outside[static_cast<size_t>(start - it->from)])
            return it->close[static_cast<size_t>(start - it->from)];
    if (passes_.size() >= 4)
        passes_.erase(passes_.begin());
    passes_.push_back(build(start));
    work_ += text_.size() - start;
    return passes_.back().close[0];
}

} // namespace detail

std::optional<Json> parse_model_json(const QString& text, const ParseLimits& limits)
{
    if (text.isEmpty())
        return std::nullopt;
    QString t = util::strip(text);
    qsizetype bom = 0;
    while (bom < t.size() && t.at(bom) == QChar(0xFEFF))
        ++bom;
    t.remove(0, bom);

    if (auto v = detail::try_candidate(t, limits.max_depth))
        return v;

    for (const auto& m : fence_re().find_all(t))
        if (auto v = detail::try_candidate(util::strip(m.group(1)), limits.max_depth))
            return v;

    detail::BalancedScanner scanner(t);
    std::int64_t tried = 0; // characters of the candidates tried
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (!is_open(t.at(i)))
            continue;
        if (tried + scanner.work() >= limits.scan_budget) {
            logs::get_logger("tasks")->warn("model reply scan stopped at {} of {} characters", i, t.size());
            return std::nullopt;
        }
        const qsizetype close = scanner.close_of(i);
        if (close < 0)
            continue;
        tried += close - i + 1;
        if (auto v = detail::try_candidate(t.mid(i, close - i + 1), limits.max_depth))
            return v;
    }
    return std::nullopt;
}

std::optional<Json> structured_reply(const QString& text, const ParseLimits& limits)
{
    QString t = util::strip(text);
    qsizetype bom = 0;
    while (bom < t.size() && t.at(bom) == QChar(0xFEFF))
        ++bom;
    t = util::strip(t.mid(bom));
    // The value must carry the reply: words around it may be a greeting or
    // a remark, never most of the answer.
    const auto body = [&](const QString& candidate, qsizetype taken) -> std::optional<Json> {
        if (candidate.size() < t.size() - taken)
            return std::nullopt;
        auto v = detail::try_candidate(candidate, limits.max_depth);
        if (v && (v->is_object() || v->is_array()))
            return v;
        return std::nullopt;
    };
    if (!t.isEmpty() && is_open(t.at(0)))
        if (const std::optional<QString> head = detail::balanced(t, 0))
            if (auto v = body(*head, head->size()))
                return v;
    for (const auto& m : fence_re().find_all(t)) {
        QString inner = util::strip(m.group(1));
        // A language tag the fence pattern leaves in ("Json", "javascript").
        qsizetype tag = 0;
        while (tag < inner.size() && inner.at(tag).unicode() < 0x80 && inner.at(tag).isLetter())
            ++tag;
        if (tag > 0 && tag < inner.size())
            inner = util::strip(inner.mid(tag));
        if (auto v = body(inner, m.end() - m.start()))
            return v;
    }
    return std::nullopt;
}

Json restore_deep(const Json& value, const std::function<QString(const QString&)>& restore)
{
    switch (value.type()) {
    case Json::value_t::string:
        return restore(QString::fromStdString(value.get_ref<const std::string&>())).toStdString();
    case Json::value_t::array: {
        Json out = Json::array();
        for (const auto& e : value)
            out.push_back(restore_deep(e, restore));
        return out;
    }
    case Json::value_t::object: {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = restore_deep(it.value(), restore);
        return out;
    }
    default:
        return value;
    }
}

} // namespace verdolina::tasks
