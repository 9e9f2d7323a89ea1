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

// Whether `s` is well-formed UTF-16: every surrogate is half of a pair.
bool well_formed(const QString& s)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(s.utf16());
    const qsizetype n = s.size();
    // Most text has no surrogate at all: a block of it is passed over by a
    // test with no branch inside, which the compiler turns into wide
    // instructions, and only a block with one is read unit by unit.
    constexpr qsizetype kBlock = 64;
    qsizetype i = 0;
    while (i < n) {
        const qsizetype block_end = std::min(n, i + kBlock);
        unsigned any = 0;
        for (qsizetype k = i; k < block_end; ++k)
            any |= static_cast<unsigned>((p[k] & 0xF800) == 0xD800);
        if (any == 0) {
            i = block_end;
            continue;
        }
        for (; i < block_end; ++i) {
            if ((p[i] & 0xF800) != 0xD800)
                continue;
            if (p[i] >= 0xDC00 || i + 1 == n || (p[i + 1] & 0xFC00) != 0xDC00)
                return false;
            ++i;
        }
    }
    return true;
}

// Per-thread matching state: a match context with a JIT stack large enough
// for long documents, generous but finite backtracking limits, one match
// block for every pattern, and the subjects last found well-formed.
struct ThreadMatchState {
    CPtr<pcre2_match_context, pcre2_match_context_free> context{pcre2_match_context_create(nullptr)};
    CPtr<pcre2_jit_stack, pcre2_jit_stack_free> stack{pcre2_jit_stack_create(64 * 1024, 8 * 1024 * 1024, nullptr)};
    CPtr<pcre2_match_data, pcre2_match_data_free> data;
    uint32_t data_pairs = 0;
    // Checked whole once, a subject is matched from any offset unchecked:
    // PCRE2 would check it again from each offset to its end, so many
    // searches along a long text would cost the square of its length. A
    // copy held here shares the subject's buffer, which cannot change while
    // shared (a write to any copy detaches it); a subject with no buffer of
    // its own (raw data) is never remembered. The most recent first, long
    // and short subjects apart: the short pieces a reader cuts around each
    // value would otherwise push the long text out, to be checked whole
    // again at the next value.
    static constexpr int kChecked = 4;
    static constexpr qsizetype kLong = 1024;
    QString checked[kChecked];
    QString checked_long[kChecked];
    ThreadMatchState()
    {
        pcre2_jit_stack_assign(context.get(), nullptr, stack.get());
        pcre2_set_match_limit(context.get(), 50'000'000);
        pcre2_set_depth_limit(context.get(), 1'000'000);
    }
    // A match block of at least `pairs` pairs.
    pcre2_match_data* data_for(uint32_t pairs)
    {
        if (pairs > data_pairs) {
            data.reset(pcre2_match_data_create(std::max<uint32_t>(pairs, 16), nullptr));
            if (!data)
                throw RegexError(QStringLiteral("out of memory for match data"));
            data_pairs = std::max<uint32_t>(pairs, 16);
        }
        return data.get();
    }
    // Whether `s` is known to be, or now found, well-formed.
    bool well_formed_subject(const QString& s)
    {
        QString* const held = s.size() >= kLong ? checked_long : checked;
        for (int k = 0; k < kChecked; ++k)
            if (s.isSharedWith(held[k]) && s.constData() == held[k].constData() && s.size() == held[k].size()) {
                std::rotate(held, held + k, held + k + 1);
                return true;
            }
        if (!s.data_ptr().isMutable() || !well_formed(s))
            return false;
        std::rotate(held, held + kChecked - 1, held + kChecked);
        held[0] = s;
        return true;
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

Regex::Regex(const QString& pattern, unsigned options) : pattern_(pattern), options_(options)
{
    int err = 0;
    PCRE2_SIZE offset = 0;
    code_.reset(pcre2_compile(units(pattern_), static_cast<PCRE2_SIZE>(pattern_.size()),
                              options | PCRE2_UTF | PCRE2_UCP, &err, &offset, nullptr));
    if (!code_)
        throw RegexError(QStringLiteral("pattern does not compile at %1: %2").arg(offset).arg(error_text(err)));
    jit_ = pcre2_jit_compile(code_.get(), PCRE2_JIT_COMPLETE) == 0;
    uint32_t captures = 0;
    pcre2_pattern_info(code_.get(), PCRE2_INFO_CAPTURECOUNT, &captures);
    pairs_ = captures + 1;
}

Regex::Regex(Regex&& other) noexcept
    : pattern_(std::move(other.pattern_)),
      options_(other.options_),
      code_(std::move(other.code_)),
      anchored_(other.anchored_.exchange(nullptr)),
      anchored_tried_(other.anchored_tried_.exchange(false)),
      jit_(other.jit_),
      pairs_(other.pairs_)
{
}

Regex& Regex::operator=(Regex&& other) noexcept
{
    if (this != &other) {
        pattern_ = std::move(other.pattern_);
        options_ = other.options_;
        code_ = std::move(other.code_);
        if (pcre2_code* old = anchored_.exchange(other.anchored_.exchange(nullptr)))
            pcre2_code_free(old);
        anchored_tried_ = other.anchored_tried_.exchange(false);
        jit_ = other.jit_;
        pairs_ = other.pairs_;
    }
    return *this;
}

Regex::~Regex()
{
    if (pcre2_code* code = anchored_.load())
        pcre2_code_free(code);
}

const pcre2_code* Regex::anchored_code() const
{
    if (pcre2_code* code = anchored_.load(std::memory_order_acquire))
        return code;
    if (!jit_ || anchored_tried_.load(std::memory_order_acquire))
        return nullptr;
    int err = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(units(pattern_), static_cast<PCRE2_SIZE>(pattern_.size()),
                                     options_ | PCRE2_UTF | PCRE2_UCP | PCRE2_ANCHORED, &err, &offset, nullptr);
    if (code && pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) != 0) {
        pcre2_code_free(code);
        code = nullptr;
    }
    // Two threads may compile it at once: the first one's is kept.
    pcre2_code* none = nullptr;
    if (code && !anchored_.compare_exchange_strong(none, code, std::memory_order_acq_rel)) {
        pcre2_code_free(code);
        code = none;
    }
    if (!code)
        anchored_tried_.store(true, std::memory_order_release);
    return code;
}

int Regex::group_index(const QString& name) const
{
    int n = pcre2_substring_number_from_name(code_.get(), units(name));
    return n < 0 ? -1 : n;
}

std::optional<RegexMatch> Regex::run(const QString& subject, qsizetype pos, uint32_t flags, PCRE2_SIZE last_start) const
{
    ThreadMatchState& state = match_state();
    pcre2_match_data* md = state.data_for(pairs_);
    // Unchecked only from the first unit of a character: PCRE2 checks the
    // offset only along with the text.
    const bool on_boundary = pos >= subject.size() || !subject.at(pos).isLowSurrogate();
    if ((flags & PCRE2_NO_UTF_CHECK) == 0 && on_boundary && state.well_formed_subject(subject))
        flags |= PCRE2_NO_UTF_CHECK;
    if (last_start != PCRE2_UNSET)
        pcre2_set_offset_limit(state.context.get(), last_start);
    // Checked text goes to the compiled code straight, past pcre2_match's
    // checks of its arguments; a match anchored at one place goes to the
    // pattern compiled anchored (the interpreter, which pcre2_match picks
    // for anchoring asked at match time, is several times slower).
    constexpr uint32_t kJitOptions = PCRE2_NO_UTF_CHECK | PCRE2_NOTEMPTY_ATSTART | PCRE2_NOTEMPTY;
    const pcre2_code* code = code_.get();
    if ((flags & (PCRE2_ANCHORED | PCRE2_ENDANCHORED)) == PCRE2_ANCHORED && (flags & PCRE2_NO_UTF_CHECK) != 0)
        if (const pcre2_code* anchored = anchored_code()) {
            code = anchored;
            flags &= ~PCRE2_ANCHORED;
        }
    const bool straight = jit_ && (flags & PCRE2_NO_UTF_CHECK) != 0 && (flags & ~kJitOptions) == 0;
    int rc = straight ? pcre2_jit_match(code, units(subject), static_cast<PCRE2_SIZE>(subject.size()),
                                        static_cast<PCRE2_SIZE>(pos), flags & ~PCRE2_NO_UTF_CHECK, md,
                                        state.context.get())
                      : pcre2_match(code, units(subject), static_cast<PCRE2_SIZE>(subject.size()),
                                    static_cast<PCRE2_SIZE>(pos), flags, md, state.context.get());
    if (last_start != PCRE2_UNSET)
        pcre2_set_offset_limit(state.context.get(), PCRE2_UNSET);
    if (rc == PCRE2_ERROR_NOMATCH)
        return std::nullopt;
    if (rc < 0)
        throw RegexError(QStringLiteral("match failed: %1").arg(error_text(rc)));
    RegexMatch m;
    m.subject_ = subject;
    m.re_ = this;
    // The pairs past the last one set (rc) took no part in the match.
    const uint32_t set = std::min<uint32_t>(static_cast<uint32_t>(rc), pairs_);
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    m.pairs_ = static_cast<int>(pairs_);
    if (pairs_ > RegexMatch::kInlinePairs)
        m.more_.assign(2 * pairs_, -1);
    qsizetype* out = m.offsets();
    for (uint32_t i = 0; i < 2 * set; ++i)
        out[i] = ov[i] == PCRE2_UNSET ? -1 : static_cast<qsizetype>(ov[i]);
    for (uint32_t i = 2 * set; i < 2 * pairs_; ++i)
        out[i] = -1;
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
    for_each_match(subject, [&out](RegexMatch&& m) { out.push_back(std::move(m)); });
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
