#include "util/regex.h"

#include "platform/thread_object.h"

#include <algorithm>

namespace verdolina::util {

namespace {

PCRE2_SPTR16 units(const QString& s) { return reinterpret_cast<PCRE2_SPTR16>(s.utf16()); }

QString error_text(int code)
{
    PCRE2_UCHAR16 buf[256];
    int n = pcre2_get_error_message(code, buf, 256);
    if (n < 0)
        return QStringLiteral("regex error %1").arg(code);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buf), n);
}

// Per-thread matching state: a match context with a JIT stack large enough
// for long documents, and generous but finite backtracking limits.
struct ThreadMatchState {
    CPtr<pcre2_match_context, pcre2_match_context_free> context{pcre2_match_context_create(nullptr)};
    CPtr<pcre2_jit_stack, pcre2_jit_stack_free> stack{pcre2_jit_stack_create(64 * 1024, 8 * 1024 * 1024, nullptr)};
    // The last subject found valid UTF-16 as a whole. Held, it cannot change
    // (a write to any copy detaches it), so many patterns run over one long
    // text check it once, not once each.
    QString checked;
    ThreadMatchState()
    {
        pcre2_jit_stack_assign(context.get(), nullptr, stack.get());
        pcre2_set_match_limit(context.get(), 50'000'000);
        pcre2_set_depth_limit(context.get(), 1'000'000);
    }
};

ThreadMatchState& match_state() { return platform::thread_object<ThreadMatchState>(); }

}  // namespace

QString RegexMatch::group(int i) const
{
    if (!matched(i))
        return {};
    return subject_.mid(start(i), end(i) - start(i));
}

int RegexMatch::group_index(const QString& name) const { return re_->group_index(name); }

bool RegexMatch::matched(const QString& name) const
{
    int i = group_index(name);
    return i >= 0 && matched(i);
}

QString RegexMatch::group(const QString& name) const
{
    int i = group_index(name);
    return i < 0 ? QString() : group(i);
}

Regex::Regex(const QString& pattern, unsigned options) : pattern_(pattern)
{
    int err = 0;
    PCRE2_SIZE offset = 0;
    code_.reset(pcre2_compile(units(pattern_), static_cast<PCRE2_SIZE>(pattern_.size()),
                              options | PCRE2_UTF | PCRE2_UCP, &err, &offset, nullptr));
    if (!code_)
        throw RegexError(QStringLiteral("pattern does not compile at %1: %2").arg(offset).arg(error_text(err)));
    jit_ = pcre2_jit_compile(code_.get(), PCRE2_JIT_COMPLETE) == 0;
}

int Regex::group_index(const QString& name) const
{
    int n = pcre2_substring_number_from_name(code_.get(), units(name));
    return n < 0 ? -1 : n;
}

std::optional<RegexMatch> Regex::run(const QString& subject, qsizetype pos, uint32_t flags, PCRE2_SIZE last_start) const
{
    CPtr<pcre2_match_data, pcre2_match_data_free> md(pcre2_match_data_create_from_pattern(code_.get(), nullptr));
    if (!md)
        throw RegexError(QStringLiteral("out of memory for match data"));
    ThreadMatchState& state = match_state();
    const bool same = subject.constData() == state.checked.constData() && subject.size() == state.checked.size();
    if (same)
        flags |= PCRE2_NO_UTF_CHECK;
    // From offset 0 the check covers the whole subject.
    const bool checks_all = (flags & PCRE2_NO_UTF_CHECK) == 0 && pos == 0;
    pcre2_set_offset_limit(state.context.get(), last_start);
    int rc = pcre2_match(code_.get(), units(subject), static_cast<PCRE2_SIZE>(subject.size()),
                         static_cast<PCRE2_SIZE>(pos), flags, md.get(), state.context.get());
    pcre2_set_offset_limit(state.context.get(), PCRE2_UNSET);
    if (rc == PCRE2_ERROR_NOMATCH) {
        if (checks_all)
            state.checked = subject;
        return std::nullopt;
    }
    if (rc < 0)
        throw RegexError(QStringLiteral("match failed: %1").arg(error_text(rc)));
    if (checks_all)
        state.checked = subject;
    RegexMatch m;
    m.subject_ = subject;
    m.re_ = this;
    const uint32_t pairs = pcre2_get_ovector_count(md.get());
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
    m.ovector_.resize(2 * pairs);
    for (uint32_t i = 0; i < 2 * pairs; ++i)
        m.ovector_[i] = ov[i] == PCRE2_UNSET ? -1 : static_cast<qsizetype>(ov[i]);
    return m;
}

std::optional<RegexMatch> Regex::search(const QString& subject, qsizetype from) const
{
    if (from > subject.size())
        return std::nullopt;
    return run(subject, from, 0);
}

std::optional<RegexMatch> Regex::search_starting_by(const QString& subject, qsizetype from, qsizetype last_start) const
{
    if (from > subject.size() || last_start < from)
        return std::nullopt;
    return run(subject, from, 0, static_cast<PCRE2_SIZE>(std::min(last_start, subject.size())));
}

std::optional<RegexMatch> Regex::match_at(const QString& subject, qsizetype pos) const
{
    if (pos > subject.size())
        return std::nullopt;
    return run(subject, pos, PCRE2_ANCHORED);
}

std::optional<RegexMatch> Regex::full_match(const QString& subject) const
{
    auto m = run(subject, 0, PCRE2_ANCHORED | PCRE2_ENDANCHORED);
    return m;
}

std::vector<RegexMatch> Regex::find_all(const QString& subject) const
{
    std::vector<RegexMatch> out;
    qsizetype pos = 0;
    const qsizetype n = subject.size();
    // The subject's UTF-16 is checked on the first call only: a scan of a long
    // text must not check it again for every match.
    uint32_t check = 0;
    while (pos <= n) {
        auto m = run(subject, pos, check);
        check = PCRE2_NO_UTF_CHECK;
        if (!m)
            break;
        if (m->end() == m->start()) {
            // An empty match: keep it, then look for a non-empty match at the
            // same place before stepping one code point on.
            out.push_back(*m);
            auto again = run(subject, m->start(), PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED | check);
            if (again) {
                out.push_back(*again);
                pos = again->end();
                continue;
            }
            pos = m->start() + 1;
            if (pos < n && subject.at(pos - 1).isHighSurrogate() && subject.at(pos).isLowSurrogate())
                ++pos;
            continue;
        }
        pos = m->end();
        out.push_back(std::move(*m));
    }
    return out;
}

QString Regex::sub(const QString& subject, const std::function<QString(const RegexMatch&)>& repl) const
{
    QString out;
    qsizetype last = 0;
    for (const auto& m : find_all(subject)) {
        out += QStringView(subject).mid(last, m.start() - last);
        out += repl(m);
        last = m.end();
    }
    out += QStringView(subject).mid(last);
    return out;
}

QString Regex::sub(const QString& subject, const QString& replacement) const
{
    return sub(subject, [&](const RegexMatch&) { return replacement; });
}

QStringList Regex::split(const QString& subject) const
{
    QStringList out;
    qsizetype last = 0;
    for (const auto& m : find_all(subject)) {
        out.append(subject.mid(last, m.start() - last));
        last = m.end();
    }
    out.append(subject.mid(last));
    return out;
}

QString regex_escape(const QString& literal)
{
    QString out;
    out.reserve(literal.size() * 2);
    for (QChar c : literal) {
        if (c.isLetterOrNumber() || c == u'_' || c.unicode() > 0x7F)
            out += c;
        else {
            out += u'\\';
            out += c;
        }
    }
    return out;
}

}  // namespace verdolina::util
