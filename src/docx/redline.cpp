/*
 * Finds clauses in a Word document and replaces them as tracked deletions and insertions, with
 * optional comments. Each paragraph is modelled by a Para whose characters point back to their run
 * and token; build_hay() joins the normalised paragraph texts into one Hay, find() searches it,
 * and apply() follows the recorded positions back into the XML to split and wrap runs. A Hay
 * serves one edit only, because apply() changes the tree and rebuilds the models it touched, so
 * apply_changes() makes a new one before each search. Ctx carries the author, time and id counter
 * that the revisions share. Apart from this, document_from_text() builds a plain document from
 * page texts.
 */
#include "docx/redline.h"

#include "docx/errors.h"
#include "docx/xml.h"
#include "docx/xml_safe.h"
#include "platform/atomic_file.h"
#include "util/text.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace verdolina::docx {

const QString kRedlineSameFile = QStringLiteral("выходной файл совпадает с исходным документом");

namespace redline {

namespace {

// Stands in a paragraph's text where tracked content was left out. XML cannot hold a NUL
// character, so no document text can be mistaken for it.
constexpr char16_t kSentinel = 0;
// Ends each paragraph's stretch of the joined search text, the last one included.
constexpr char16_t kParaSep = 0x00B6;
// The longest stretch, in normalised characters, that one gap of a wildcard pattern may cover.
constexpr int kGap = 160;
// Expected gap length where the real value cannot be measured.
constexpr int kUnmeasuredGap = 12;
// Counted in normalised code points, so without spaces. Shorter wordings get no fuzzy search,
// since a short text resembles too many paragraphs.
constexpr int kFuzzyMinNeedle = 20;
constexpr int kMaxExactCandidates = 1000;

// The white-space class of the patterns: the same 29 code points as is_ws.
const QString kWs = QStringLiteral(
    "[\\x{9}-\\x{d}\\x{1c}-\\x{20}\\x{85}\\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{"
    "3000}]");

// Matches forms such as [СУММА_1], [СУММА_1 (руб)] and [СУММА_1|род]. It is built from kWs, which
// must stay defined above it: constants of one source file are initialised from top to bottom.
const QString kPlaceholderSrc = QStringLiteral("\\[[A-ZА-ЯЁ]+_\\d+(?:%1*\\([^)\\]]*\\))?(?:\\|[а-я]+)?\\]").arg(kWs);

const util::Regex& placeholder_re()
{
    static const util::Regex re(kPlaceholderSrc);
    return re;
}
const util::Regex& ellipsis_re()
{
    static const util::Regex re(QStringLiteral("…|\\.\\.\\.|\\[…\\]|\\(…\\)"));
    return re;
}
const util::Regex& gaps_re()
{
    // The call to arg() binds to the second literal alone; kPlaceholderSrc already has its
    // white-space class filled in. A bracketed ellipsis stands before the bare one among the
    // alternatives.
    static const util::Regex re(kPlaceholderSrc + QStringLiteral("|%1*(?:\\[…\\]|\\(…\\)|…|\\.\\.\\.)%1*").arg(kWs));
    return re;
}
// Matches a clause number in normalised text, where spaces are gone: "3.2", "3.2.", "п.3.2" and
// "5)" qualify, but a bare "30" as in "30дней" does not, because a single number needs a dot or
// bracket after it.
const util::Regex& clause_no_re()
{
    static const util::Regex re(QStringLiteral("(?:п\\.|пункт)?(?:\\d+(?:\\.\\d+)+[.)]?|\\d+[.)])"));
    return re;
}

bool is_track(const xmlNode* n)
{
    return is_w(n, "ins") || is_w(n, "del") || is_w(n, "moveFrom") || is_w(n, "moveTo");
}

// Folds typographic variants to one character: double quotes, single quotes, dashes, and "ё" to
// "е". It expects lower case, so "Ё" is covered only because normalize() lowers the letter first.
char16_t quote_of(char16_t c)
{
    switch (c) {
    case 0x00AB:
    case 0x00BB:
    case 0x201E:
    case 0x201C:
    case 0x201D:
    case 0x201F:
    case 0x2033:
    case 0x301D:
    case 0x301E:
    case 0xFF02:
        return u'"';
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201B:
    case 0x2032:
    case 0x0060:
        return u'\'';
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212:
        return u'-';
    case 0x0451:
        return 0x0435;
    default:
        return c;
    }
}

// Invisible characters, such as the soft hyphen, the zero-width space and the byte order mark,
// that would otherwise break a match between texts that look the same.
bool is_skip(char32_t c)
{
    return c == 0x00AD || c == 0x200B || c == 0x200C || c == 0x200D || c == 0xFEFF;
}

// Characters before which a word counts as finished. The full stop is absent, so a gap cannot end
// inside "1.500"; in "5000. " the end falls after the stop. The test is made on the document's own
// characters, which is why the unfolded closing quote is listed too.
bool is_word_tail(char16_t c)
{
    return c == u'"' || c == u'\'' || c == u')' || c == u',' || c == u':' || c == u';' || c == u']' || c == 0x00BB;
}

// The code point at i and the number of units it takes.
std::pair<char32_t, int> code_point_at(const QString& s, qsizetype i)
{
    const char16_t c = s.at(i).unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s.at(i + 1).unicode()))
        return { QChar::surrogateToUcs4(c, s.at(i + 1).unicode()), 2 };
    return { c, 1 };
}

QString ws_strip(const QString& s)
{
    qsizetype i = 0, j = s.size();
    while (i < j && is_ws(s.at(i).unicode()))
        ++i;
    while (j > i && is_ws(s.at(j - 1).unicode()))
        --j;
    return s.mid(i, j - i);
}

QString ws_rstrip(const QString& s)
{
    qsizetype j = s.size();
    while (j > 0 && is_ws(s.at(j - 1).unicode()))
        --j;
    return s.left(j);
}

// The regular expressions take only whole UTF-16: a model reply cut in the
// middle of a pair would make them fail, so a lone half reads as U+FFFD,
// which no document text of a pair can match either.
QString paired(const QString& s)
{
    QString out = s;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < out.size() && QChar::isLowSurrogate(out.at(i + 1).unicode()))
            ++i;
        else if (QChar::isSurrogate(c))
            out[i] = QChar(0xFFFD);
    }
    return out;
}

// Comparing code points makes a surrogate pair count as one character in the similarity ratios. A
// lone half is kept as one element.
std::u32string code_points(QStringView s)
{
    std::u32string out;
    out.reserve(static_cast<std::size_t>(s.size()));
    for (qsizetype i = 0; i < s.size();) {
        const char16_t c = s.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s.at(i + 1).unicode())) {
            out.push_back(QChar::surrogateToUcs4(c, s.at(i + 1).unicode()));
            i += 2;
        } else {
            out.push_back(c);
            ++i;
        }
    }
    return out;
}

} // namespace

// Normalising, trimming and word boundaries all share this set, so it must stay equal to the class
// in kWs; otherwise the patterns and the search text would disagree about what a space is.
bool is_ws(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// --- Paragraph text model ------------------------------------------------------

bool in_track(const xmlNode* n)
{
    // The walk stops at the nearest enclosing paragraph, so a run inside a text box is judged
    // within its own paragraph. For a text box paragraph itself the walk starts outside it and
    // does notice a tracked run around the box.
    for (const xmlNode* a = n ? n->parent : nullptr; a && a->type == XML_ELEMENT_NODE; a = a->parent) {
        if (is_w(a, "p"))
            return false;
        if (is_track(a))
            return true;
    }
    return false;
}

xmlNode* owner_p(const xmlNode* n)
{
    // The nearest enclosing paragraph, so text in a text box belongs to the box's paragraph and
    // not to the one the box is anchored in.
    return w_ancestor(n, "p");
}

std::vector<xmlNode*> paragraphs(xmlNode* root)
{
    std::vector<xmlNode*> out;
    // A paragraph inside a text element is no paragraph any word processor
    // shows, and cutting that text element's text would free it under its
    // model.
    for (xmlNode* p : w_descendants(root, "p"))
        if (!in_track(p) && !w_ancestor(p, "t"))
            out.push_back(p);
    return out;
}

std::vector<std::pair<xmlNode*, QString>> run_tokens(xmlNode* r)
{
    // Tabs, breaks and hyphens become one character each, so their offset within the token is
    // always 0 and only a w:t can later be cut in the middle. Other children of the run yield no
    // characters but stay in the run.
    std::vector<std::pair<xmlNode*, QString>> out;
    for (xmlNode* c = first_element(r); c; c = next_element(c)) {
        if (is_w(c, "t"))
            out.emplace_back(c, own_text(c));
        else if (is_w(c, "tab"))
            out.emplace_back(c, QStringLiteral("\t"));
        else if (is_w(c, "br") || is_w(c, "cr"))
            out.emplace_back(c, QStringLiteral("\n"));
        else if (is_w(c, "noBreakHyphen"))
            out.emplace_back(c, QStringLiteral("-"));
    }
    return out;
}

Para::Para(xmlNode* p_)
    : p(p_)
{
    rebuild();
}

// Keeps chars and text parallel, one entry per UTF-16 unit, so an index in one is valid in the
// other. The node pointers go stale once a run is split or moved, so this must be called again
// after each such change.
void Para::rebuild()
{
    chars.clear();
    text.clear();
    for (xmlNode* n = p; n; n = next_in_tree(n, p)) {
        // Tracked content is reduced to a sentinel, and neighbouring ones merge: a deletion
        // followed at once by its insertion leaves a single mark. Elements under w:rPr are skipped
        // because they mark a paragraph or run as revised and enclose no text.
        if (is_track(n)) {
            if (!is_w(n->parent, "rPr") && owner_p(n) == p && !(chars.size() && chars.back().sentinel())) {
                chars.push_back({});
                text += QChar(kSentinel);
            }
        } else if (is_w(n, "r") && !in_track(n) && owner_p(n) == p) {
            for (const auto& [tok, t] : run_tokens(n))
                for (qsizetype k = 0; k < t.size(); ++k) {
                    chars.push_back({ n, tok, static_cast<int>(k) });
                    text += t.at(k);
                }
        }
    }
}

// --- Normalised search text --------------------------------------------------------

Normalized normalize(const QString& s)
{
    // Drops white space and invisible characters, lowers the case and folds quotes and dashes,
    // recording for each output unit the index of its source character. «Срок  — 5» becomes
    // "срок"-5 wrapped in plain quotes at the source's own places, so a match can be carried back
    // to the original spacing.
    Normalized out;
    out.text.reserve(s.size());
    out.map.reserve(static_cast<std::size_t>(s.size()));
    for (qsizetype i = 0; i < s.size();) {
        const auto [c, units] = code_point_at(s, i);
        if (!is_ws(c) && !is_skip(c)) {
            // One source character becomes three output units, all mapped to the same index, so
            // that "…" and "..." compare as equal.
            if (c == 0x2026) {
                out.text += QStringLiteral("...");
                out.map.insert(out.map.end(), 3, static_cast<int>(i));
            } else {
                char32_t low[2];
                // Lowering may give two code points for one, hence the loop and the two-element
                // buffer.
                const int count = util::lower_code_point(c, low);
                for (int k = 0; k < count; ++k) {
                    const char32_t q = low[k] < 0x10000 ? quote_of(static_cast<char16_t>(low[k])) : low[k];
                    const qsizetype before = out.text.size();
                    if (QChar::requiresSurrogates(q)) {
                        out.text += QChar(QChar::highSurrogate(q));
                        out.text += QChar(QChar::lowSurrogate(q));
                    } else {
                        out.text += QChar(static_cast<char16_t>(q));
                    }
                    // Adds one entry per unit written. A surrogate pair gets two entries, and both
                    // point to the first unit of the source pair.
                    out.map.insert(
                        out.map.end(), static_cast<std::size_t>(out.text.size() - before), static_cast<int>(i));
                }
            }
        }
        i += units;
    }
    return out;
}

QString norm(const QString& s)
{
    return normalize(s).text;
}

// Joins the paragraphs into one search text with parallel arrays: pos leads back to paragraph and
// character, while wstart and wend tell whether a gap may begin or end there. The Hay keeps a
// pointer to the vector, so the vector must outlive it and must not change in size meanwhile.
Hay build_hay(std::vector<Para>& paras)
{
    Hay hay;
    hay.paras = &paras;
    for (std::size_t pi = 0; pi < paras.size(); ++pi) {
        const QString& t = paras[pi].text;
        const Normalized n = normalize(t);
        hay.starts.push_back(static_cast<int>(hay.text.size()));
        hay.text += n.text;
        for (const int i : n.map) {
            hay.pos.push_back({ static_cast<int>(pi), i });
            const char16_t before = i > 0 ? t.at(i - 1).unicode() : u' ';
            // Word boundaries are read from the original text, since the normalised one has no
            // spaces left. The edge of tracked content counts as a boundary too.
            hay.wstart.push_back(i == 0 || is_ws(before) || before == kSentinel);
            const int units = code_point_at(t, i).second;
            const char16_t after = i + units < t.size() ? t.at(i + units).unicode() : u' ';
            hay.wend.push_back(is_ws(after) || is_word_tail(after) || after == kSentinel);
        }
        hay.text += QChar(kParaSep);
        // The separator's position is one past the paragraph's last character, and it is neither a
        // word start nor a word end, so no gap can begin or end on it.
        hay.pos.push_back({ static_cast<int>(pi), static_cast<int>(paras[pi].chars.size()) });
        hay.wstart.push_back(false);
        hay.wend.push_back(false);
    }
    // Running counts let crosses_sentinel() test any range with one subtraction. The extra slot
    // makes the end of the text a valid index.
    hay.sentinels_before.resize(static_cast<std::size_t>(hay.text.size()) + 1);
    int seen = 0;
    for (qsizetype i = 0; i < hay.text.size(); ++i) {
        hay.sentinels_before[static_cast<std::size_t>(i)] = seen;
        seen += hay.text.at(i).unicode() == kSentinel;
    }
    hay.sentinels_before.back() = seen;
    return hay;
}

bool crosses_sentinel(const Hay& hay, qsizetype s, qsizetype e)
{
    s = std::max<qsizetype>(s, 0);
    e = std::min<qsizetype>(e, hay.text.size());
    if (s >= e)
        return false;
    return hay.sentinels_before[static_cast<std::size_t>(e)] > hay.sentinels_before[static_cast<std::size_t>(s)];
}

qsizetype flat_to_hay(const QString& text, qsizetype i)
{
    // Converts an index in the text without separators to one in the full text. In "аб¶вг¶" index
    // 2 gives 3, the place of "в". A negative index, or one past the last character, gives the
    // size of the text.
    if (i < 0)
        return text.size();
    qsizetype count = 0;
    for (qsizetype k = 0; k < text.size(); ++k) {
        if (text.at(k).unicode() == kParaSep)
            continue;
        if (count == i)
            return k;
        ++count;
    }
    return text.size();
}

// --- Locating a clause ------------------------------------------------------------

namespace {

// A range may hold no tracked content, and a range over several paragraphs
// only paragraphs of one container: deleting the mark between a cell's last
// paragraph and the next cell, or between a text box and its anchor, would
// damage the file.
bool range_ok(const Hay& hay, qsizetype s, qsizetype e)
{
    // The end is exclusive, so the paragraph of the last character is looked up at e - 1. Empty
    // ranges are refused here, which also protects that lookup.
    if (s >= e || crosses_sentinel(hay, s, e))
        return false;
    const int p0 = hay.pos[static_cast<std::size_t>(s)].para;
    const int p1 = hay.pos[static_cast<std::size_t>(e - 1)].para;
    const std::vector<Para>& paras = *hay.paras;
    for (int pi = p0 + 1; pi <= p1; ++pi)
        if (paras[static_cast<std::size_t>(pi)].p->parent != paras[static_cast<std::size_t>(p0)].p->parent)
            return false;
    return true;
}

bool stops_gap(char16_t c)
{
    return c == kParaSep || c == kSentinel;
}

} // namespace

std::optional<Wild> wildcard(const Change& change)
{
    const QString pattern = paired(change.pattern.value_or(QString()));
    // The pattern is used only if it really holds a placeholder. Otherwise the current wording
    // serves, and it must hold a placeholder or an ellipsis itself for a wildcard to be built.
    const QString source = !pattern.isEmpty() && placeholder_re().contains(pattern) ? pattern : paired(change.current);
    if (source.isEmpty() || (!placeholder_re().contains(source) && !ellipsis_re().contains(source)))
        return std::nullopt;
    QStringList pieces;
    qsizetype literal = 0;
    for (const QString& raw : gaps_re().split(source)) {
        pieces << norm(raw);
        literal += pieces.back().size();
    }
    // Patterns with too little fixed text are dropped, because gaps joined by a few letters would
    // match almost anywhere.
    if (literal < MIN_WILDCARD_LITERAL)
        return std::nullopt;
    Wild w;
    const bool leads = pieces.front().isEmpty();
    const bool trails = pieces.back().isEmpty();
    if (trails) {
        const QString cut = ws_rstrip(source);
        // Three characters are enough to see "...", "…" or "[…]" at the end. Such an ending means
        // the rest of the paragraph, not a gap of a certain length.
        w.to_para_end = ellipsis_re().contains(cut.right(3));
    }
    // Every empty piece at either end goes: «[ФИО_1] [ДАТА_1] ...» opens with
    // two, and keeping the second would leave the lead unmeasured.
    qsizetype a = 0, b = pieces.size();
    while (a < b && pieces[a].isEmpty())
        ++a;
    while (b > a && pieces[b - 1].isEmpty())
        --b;
    QStringList inner;
    for (qsizetype i = a; i < b; ++i)
        inner << pieces[i];
    QStringList kept;
    for (const QString& p : inner)
        if (!p.isEmpty())
            kept << util::regex_escape(p);
    // Neither a separator nor a sentinel fits the gap, so a core match stays within one paragraph
    // and outside tracked content. Gaps at the two ends are not part of the expression: a lazy gap
    // at the end would stop after one character, and one at the start would begin as far left as
    // it could. extend() settles those ends by length.
    const QString gap = QStringLiteral("[^\u00B6\\x{0}]{1,%1}?").arg(kGap);
    if (!kept.isEmpty())
        w.core.emplace(kept.join(gap));
    const QString real = norm(paired(change.current));
    // Only restored placeholders measure real values; an ellipsis of the
    // current wording measures itself.
    const bool values = source == pattern;
    if (leads) {
        // The distance to the first literal piece in the restored wording is the length of the
        // value before it. For "[СУММА_1] рублей" and "5 000 рублей" the normalised text is
        // "5000рублей", so the lead is 4. When nothing can be measured, kUnmeasuredGap is used and
        // lead_values stays 0, which turns off the check in covers_values().
        const qsizetype k = inner.isEmpty() ? -1 : real.indexOf(inner.front());
        w.lead = k > 0 ? static_cast<int>(k) : kUnmeasuredGap;
        w.lead_values = values && k > 0 ? static_cast<int>(k) : 0;
    }
    if (trails) {
        // Searched from the end, since the last piece may also occur earlier in the wording and
        // would then make the value after it look too long.
        const qsizetype k = inner.isEmpty() ? -1 : real.lastIndexOf(inner.back());
        const qsizetype len = inner.isEmpty() ? 0 : inner.back().size();
        const bool measured = k >= 0 && real.size() > k + len;
        w.trail = measured ? static_cast<int>(real.size() - (k + len)) : kUnmeasuredGap;
        w.trail_values = values && measured ? *w.trail : 0;
    }
    return w;
}

// Widens a core match over the gaps at its ends. Each end moves to the word boundary whose
// distance is closest to the expected length, within kGap characters and without leaving the
// paragraph or entering tracked content. If a required gap has no boundary in reach, the match is
// given up.
std::optional<std::pair<qsizetype, qsizetype>> extend(const Hay& hay, qsizetype s, qsizetype e, const Wild& w)
{
    const QString& t = hay.text;
    if (w.lead) {
        std::optional<qsizetype> best;
        // With an expected lead of 12 and word starts 9 and 14 characters before the match, 14
        // wins, being off by 2 instead of 3. On a tie the nearer start stays, because the
        // comparison is strict.
        for (qsizetype p = s - 1; p >= std::max<qsizetype>(0, s - kGap); --p) {
            if (stops_gap(t.at(p).unicode()))
                break;
            if (hay.wstart[static_cast<std::size_t>(p)]
                && (!best || std::abs((s - p) - *w.lead) < std::abs((s - *best) - *w.lead)))
                best = p;
        }
        if (!best)
            return std::nullopt;
        s = *best;
    }
    if (w.to_para_end) {
        // Takes everything up to the paragraph's end or the next tracked content. An ellipsis that
        // would stand for nothing fails the match.
        qsizetype p = e;
        while (p < t.size() && !stops_gap(t.at(p).unicode()))
            ++p;
        if (p == e)
            return std::nullopt;
        return std::pair { s, p };
    }
    if (w.trail) {
        // Here p is the last character of the gap, so its length is p + 1 - e and the returned end
        // is one past it.
        std::optional<qsizetype> best;
        const qsizetype stop = std::min<qsizetype>(t.size(), e + kGap);
        for (qsizetype p = e; p < stop; ++p) {
            if (stops_gap(t.at(p).unicode()))
                break;
            if (hay.wend[static_cast<std::size_t>(p)]
                && (!best || std::abs((p + 1 - e) - *w.trail) < std::abs((*best + 1 - e) - *w.trail)))
                best = p;
        }
        if (!best)
            return std::nullopt;
        e = *best + 1;
    }
    return std::pair { s, e };
}

// Refuses a span that is shorter than the measured values although it could have been longer. With
// a measured lead of 10 and word starts at 9 and 14, extend() picks 9 as the closer one; as 9 is
// less than 10 and the start at 14 is still within reach, the candidate is rejected and find()
// goes on to the next.
bool covers_values(const Hay& hay, qsizetype ms, qsizetype me, qsizetype s, qsizetype e, const Wild& w)
{
    const QString& t = hay.text;
    // Short of the values, the gap stops inside them unless no word of the
    // paragraph is left within its reach.
    if (w.lead && ms - s < w.lead_values)
        for (qsizetype p = s - 1; p >= std::max<qsizetype>(0, ms - kGap) && !stops_gap(t.at(p).unicode()); --p)
            if (hay.wstart[static_cast<std::size_t>(p)])
                return false;
    if (w.trail && !w.to_para_end && e - me < w.trail_values) {
        const qsizetype stop = std::min<qsizetype>(t.size(), me + kGap);
        for (qsizetype p = e; p < stop && !stops_gap(t.at(p).unicode()); ++p)
            if (hay.wend[static_cast<std::size_t>(p)])
                return false;
    }
    return true;
}

// --- Similarity --------------------------------------------------------------------

namespace {

// Matching blocks of Ratcliff/Obershelp, summed. The longest block of a
// range is found row by row (the length of the common stretch ending at
// (i, j) from the one ending at (i-1, j-1)), visiting only the positions of
// b that hold a[i]; two rows alternate and carry the row they belong to, so
// nothing is cleared between rows.
class Matcher {
public:
    // Holds references to both texts and to the caller's budget, so all three must outlive it. The
    // stamps begin at -1, which matches no row, so the first row finds nothing to continue.
    Matcher(const std::u32string& a, const std::u32string& b, std::int64_t& budget)
        : a_(a)
        , b_(b)
        , budget_(budget)
    {
        for (std::size_t j = 0; j < b.size(); ++j)
            where_[b[j]].push_back(static_cast<int>(j));
        for (auto& row : len_)
            row.assign(b.size() + 1, 0);
        for (auto& row : stamp_)
            row.assign(b.size() + 1, -1);
    }

    // Takes the longest common block, then does the same to the left and to the right of it, using
    // a list in place of recursion. Once the budget falls below zero the sum is incomplete, so the
    // caller must check the budget before using it.
    std::int64_t matched()
    {
        std::int64_t total = 0;
        std::vector<std::array<int, 4>> todo { { 0, static_cast<int>(a_.size()), 0, static_cast<int>(b_.size()) } };
        while (!todo.empty() && budget_ >= 0) {
            const auto [alo, ahi, blo, bhi] = todo.back();
            todo.pop_back();
            const auto [i, j, k] = longest(alo, ahi, blo, bhi);
            if (k == 0)
                continue;
            total += k;
            if (alo < i && blo < j)
                todo.push_back({ alo, i, blo, j });
            if (i + k < ahi && j + k < bhi)
                todo.push_back({ i + k, ahi, j + k, bhi });
        }
        return total;
    }

private:
    // Returns the start in a, the start in b and the length of the longest common block, with
    // length 0 when there is none. Ties keep the block found first, the earliest in a and then in
    // b.
    std::array<int, 3> longest(int alo, int ahi, int blo, int bhi)
    {
        int besti = alo, bestj = blo, bestk = 0;
        for (int i = alo; i < ahi && budget_ >= 0; ++i) {
            ++row_;
            --budget_;
            // A character that b lacks still uses up a row number. The next row then finds no
            // stamp from the row before it, so a stretch cannot run across the gap.
            const auto it = where_.find(a_[static_cast<std::size_t>(i)]);
            if (it == where_.end())
                continue;
            auto& cur_len = len_[row_ & 1];
            auto& cur_stamp = stamp_[row_ & 1];
            const auto& prev_len = len_[(row_ + 1) & 1];
            const auto& prev_stamp = stamp_[(row_ + 1) & 1];
            const std::vector<int>& js = it->second;
            // Only positions from blo up to bhi are visited or stamped, so a stretch cannot grow
            // in from outside the range being searched.
            const auto from = std::lower_bound(js.begin(), js.end(), blo);
            auto jt = from;
            for (; jt != js.end() && *jt < bhi; ++jt) {
                const int j = *jt;
                // Slot j + 1 holds the stretch ending at j.
                const int k
                    = (prev_stamp[static_cast<std::size_t>(j)] == row_ - 1 ? prev_len[static_cast<std::size_t>(j)] : 0)
                    + 1;
                cur_len[static_cast<std::size_t>(j) + 1] = k;
                cur_stamp[static_cast<std::size_t>(j) + 1] = row_;
                if (k > bestk) {
                    besti = i - k + 1;
                    bestj = j - k + 1;
                    bestk = k;
                }
            }
            // The cost is one unit per row plus one per position visited, which makes texts with
            // many repeated letters use the budget faster.
            budget_ -= jt - from;
        }
        ++row_; // the next search starts on a fresh row
        return { besti, bestj, bestk };
    }

    const std::u32string& a_;
    const std::u32string& b_;
    std::unordered_map<char32_t, std::vector<int>> where_;
    std::vector<int> len_[2];
    std::vector<int> stamp_[2];
    int row_ = 0;
    std::int64_t& budget_;
};

} // namespace

// Twice the matched characters divided by the combined length. For "abcd" and "abxd" the blocks
// "ab" and "d" give 2 * 3 / 8 = 0.75. The budget is reduced in place, and a negative value
// afterwards means the result is too low to rely on.
double ratio(const std::u32string& a, const std::u32string& b, std::int64_t& budget)
{
    const std::size_t t = a.size() + b.size();
    if (t == 0)
        return 1.0;
    return 2.0 * static_cast<double>(Matcher(a, b, budget).matched()) / static_cast<double>(t);
}

double ratio(const std::u32string& a, const std::u32string& b)
{
    std::int64_t unbounded = INT64_MAX;
    return ratio(a, b, unbounded);
}

// Counts shared characters without regard to order, so it is never below ratio(): for "ab" and
// "ba" it gives 1.0 where ratio() gives 0.5. That makes it a cheap first test that cannot discard
// a paragraph ratio() would accept.
double quick_ratio(const std::u32string& a, const std::u32string& b)
{
    const std::size_t t = a.size() + b.size();
    if (t == 0)
        return 1.0;
    std::unordered_map<char32_t, int> avail;
    for (const char32_t c : b)
        ++avail[c];
    std::int64_t m = 0;
    for (const char32_t c : a) {
        auto it = avail.find(c);
        if (it != avail.end() && it->second > 0) {
            --it->second;
            ++m;
        }
    }
    return 2.0 * static_cast<double>(m) / static_cast<double>(t);
}

// Compares the wording with each whole paragraph and returns the most similar one that reaches
// FUZZY_RATIO. The work allowance is a copy shared by all comparisons of this call, so a long
// document cannot make a single search run without limit.
std::optional<Found> fuzzy(const Hay& hay, const Change& change, std::int64_t work)
{
    const QString needle = norm(change.current);
    const std::u32string a = code_points(needle);
    if (a.size() < static_cast<std::size_t>(kFuzzyMinNeedle))
        return std::nullopt;
    std::optional<std::pair<qsizetype, qsizetype>> best;
    double score = FUZZY_RATIO;
    const std::size_t np = hay.paras->size();
    for (std::size_t pi = 0; pi < np; ++pi) {
        const qsizetype off = hay.starts[pi];
        // Leaves out the paragraph's separator, so that replacing the text does not touch the
        // paragraph mark.
        const qsizetype end = pi + 1 < np ? hay.starts[pi + 1] - 1 : hay.text.size() - 1;
        const QStringView n = QStringView(hay.text).mid(off, end - off);
        if (n.isEmpty() || n.contains(QChar(kSentinel)))
            continue;
        const std::u32string b = code_points(n);
        const double share = static_cast<double>(b.size()) / static_cast<double>(a.size());
        // A paragraph much shorter or longer than the wording is skipped before any comparison.
        // For 100 characters, only lengths from 60 to 160 go on.
        if (share < 0.6 || share > 1.6)
            continue;
        if (quick_ratio(a, b) < score)
            continue;
        const double r = ratio(a, b, work);
        // Out of work: this ratio is incomplete, and the paragraphs compared
        // so far decide.
        if (work < 0)
            break;
        // Each accepted paragraph raises the bar for the ones after it. Equal scores go to the
        // later paragraph.
        if (r >= score) {
            best = std::pair { off, end };
            score = r;
        }
    }
    if (!best)
        return std::nullopt;
    auto [s, e] = *best;
    // If the paragraph opens with a clause number and the wording does not, the range starts after
    // the number. Replacing the whole paragraph would otherwise delete "3.2." with nothing in the
    // proposed text to put it back.
    if (const auto m = clause_no_re().match_at(hay.text, s);
        m && m->end() <= e && !clause_no_re().match_at(paired(needle), 0))
        s = m->end();
    return Found { s, e, QStringLiteral("fuzzy") };
}

// Tries the strictest method first: the exact text, the exact text across paragraph borders, the
// wildcard pattern, then similarity. The first accepted range wins, and except in the similarity
// search, which skips tracked paragraphs itself, it must pass range_ok().
std::optional<Found> find(const Hay& hay, const Change& change)
{
    const QString needle = norm(change.current);
    // A needle holding a sentinel can only ever match through tracked
    // content; one without a separator is accepted at its first occurrence,
    // so the cap bounds only needles that span paragraphs of other containers.
    if (!needle.isEmpty() && !needle.contains(QChar(kSentinel))) {
        int tried = 0;
        for (qsizetype i = hay.text.indexOf(needle); i >= 0 && tried < kMaxExactCandidates;
             i = hay.text.indexOf(needle, i + 1), ++tried)
            if (range_ok(hay, i, i + needle.size()))
                return Found { i, i + needle.size(), QStringLiteral("exact") };
        // A wording quoted without its paragraph breaks holds no separators, so it is searched in
        // a text that has none either.
        QString flat = hay.text;
        flat.remove(QChar(kParaSep));
        if (const qsizetype j = flat.indexOf(needle); j >= 0) {
            const qsizetype s = flat_to_hay(hay.text, j);
            // Converts the last character and adds one, rather than converting the end. For "аб"
            // in "аб¶вг¶" this gives 2, while converting index 2 would give 3 and draw the
            // separator into the range, which would count as deleting the paragraph mark.
            const qsizetype e = flat_to_hay(hay.text, j + needle.size() - 1) + 1;
            if (range_ok(hay, s, e))
                return Found { s, e, QStringLiteral("exact") };
        }
    }
    if (const std::optional<Wild> w = wildcard(change); w && w->core) {
        for (const util::RegexMatch& m : w->core->find_all(hay.text)) {
            const auto span = extend(hay, m.start(), m.end(), *w);
            if (span && range_ok(hay, span->first, span->second)
                && covers_values(hay, m.start(), m.end(), span->first, span->second, *w))
                return Found { span->first, span->second, QStringLiteral("wildcard") };
        }
    }
    return fuzzy(hay, change, kFuzzyWork);
}

// --- Revision primitives -------------------------------------------------------------

namespace {

// Ids at or above this are left out of the maximum: they either do not fit
// 63 bits or leave no room above them, and ours, starting lower, never
// reach them.
constexpr std::int64_t kIdCeiling = INT64_MAX - (std::int64_t(1) << 32);

// Accepts an optional minus and 1 to 18 digits, and nothing else. Eighteen digits always fit in 63
// bits, so the sum below cannot overflow.
std::optional<std::int64_t> whole_number(const QString& v)
{
    const qsizetype from = v.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (v.size() == from || v.size() - from > 18)
        return std::nullopt;
    std::int64_t x = 0;
    for (qsizetype i = from; i < v.size(); ++i) {
        const char16_t c = v.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        x = x * 10 + (c - u'0');
    }
    return from ? -x : x;
}

} // namespace

// Scans the w:id of every element under the root and starts 1000 above the highest, so new
// revisions do not repeat an id already in the tree. With 41 as the highest, next() first returns
// 1042.
Ids::Ids(const xmlNode* root)
{
    std::int64_t mx = 0;
    for (const xmlNode* e = root; e; e = next_in_tree(e, root))
        if (const std::optional<QString> v = w_attr(e, "id"))
            if (const std::optional<std::int64_t> x = whole_number(*v); x && *x < kIdCeiling)
                mx = std::max(mx, *x);
    n = mx + 1000;
}

QString Ids::next()
{
    return QString::number(++n);
}

Ctx::Ctx(Document& d, QString a, QString w, QDateTime m)
    : doc(&d)
    , author(std::move(a))
    , when(std::move(w))
    , moment(std::move(m))
    , ids(d.root())
{
}

// Makes a revision element with a fresh id, the author and the date. It is not yet attached to the
// tree; the caller has to place it.
xmlNode* Ctx::track(const char* tag)
{
    xmlNode* e = make_w(doc->main_xml(), tag);
    set_w_attr(e, "id", ids.next());
    set_w_attr(e, "author", author);
    set_w_attr(e, "date", when);
    return e;
}

namespace {

xmlNode* new_text(xmlDoc* doc, const char* tag, const QString& text)
{
    xmlNode* t = make_w(doc, tag);
    set_own_text(t, text);
    // Without this attribute a word processor may drop spaces at the ends of the text, and words
    // would run together where a run was cut.
    set_xml_space_preserve(t);
    return t;
}

} // namespace

// Cuts a run before character `offset` of `tok` and returns the run that now begins there. The
// left part stays in the old node and the right part moves to a new run after it, with a copy of
// the formatting. Models built earlier still point to the old places and need a rebuild.
xmlNode* split_run(xmlNode* run, xmlNode* tok, int offset)
{
    std::vector<xmlNode*> children;
    for (xmlNode* c = first_element(run); c; c = next_element(c))
        if (!is_w(c, "rPr"))
            children.push_back(c);
    const auto it = std::find(children.begin(), children.end(), tok);
    if (it == children.end())
        throw std::logic_error("split_run: the token is not a child of the run");
    std::size_t pos = static_cast<std::size_t>(it - children.begin());
    // The cut falls at the very start of the run, so no empty run is made and the run itself is
    // returned.
    if (offset == 0 && pos == 0)
        return run;
    xmlNode* fresh = make_w(run->doc, "r");
    if (xmlNode* rpr = w_child(run, "rPr"))
        xmlAddChild(fresh, xmlDocCopyNode(rpr, run->doc, 1));
    if (offset > 0) {
        if (is_w(tok, "t")) {
            const QString text = own_text(tok);
            xmlAddChild(fresh, new_text(run->doc, "t", text.mid(offset)));
            set_own_text(tok, text.left(offset));
            set_xml_space_preserve(tok);
        }
        // A cut inside the token leaves the token with its left part in the old run, so the move
        // starts at the next child.
        ++pos;
    }
    for (std::size_t i = pos; i < children.size(); ++i) {
        xmlUnlinkNode(children[i]);
        xmlAddChild(fresh, children[i]);
    }
    xmlAddNextSibling(run, fresh);
    return fresh;
}

// Cuts the runs at both ends of the range and returns the ones lying wholly inside it. In a run
// "abcdef" the range 2 to 4 first becomes "abcd" and "ef", then "ab", "cd" and "ef", and the run
// "cd" is returned. The indices survive the cuts because the text does not change, but the entries
// behind them do, hence the rebuild after each.
std::vector<xmlNode*> isolate(Para& para, int start, int end)
{
    std::vector<xmlNode*> out;
    if (start >= end)
        return out;
    // At the paragraph's end or before tracked content there is nothing to separate, so no cut is
    // made.
    if (end < static_cast<int>(para.chars.size()) && !para.chars[static_cast<std::size_t>(end)].sentinel()) {
        const CharEntry c = para.chars[static_cast<std::size_t>(end)];
        split_run(c.run, c.tok, c.k);
        para.rebuild();
    }
    const CharEntry c = para.chars.at(static_cast<std::size_t>(start));
    if (c.sentinel())
        throw std::logic_error("isolate: the range starts at tracked content");
    split_run(c.run, c.tok, c.k);
    para.rebuild();
    // Neighbouring characters mostly share a run, so comparing with the last one added is enough
    // to list each run once.
    for (int i = start; i < end; ++i) {
        const CharEntry& e = para.chars[static_cast<std::size_t>(i)];
        if (!e.sentinel() && (out.empty() || out.back() != e.run))
            out.push_back(e.run);
    }
    return out;
}

// Text inside w:del must be w:delText, and field codes w:delInstrText. The search covers all
// descendants, so text in a text box held by the run is converted as well.
void to_deleted(xmlNode* run)
{
    for (xmlNode* t : w_descendants(run, "t")) {
        xmlNodeSetName(t, BAD_CAST "delText");
        set_xml_space_preserve(t);
    }
    for (xmlNode* t : w_descendants(run, "instrText"))
        xmlNodeSetName(t, BAD_CAST "delInstrText");
}

// The formatting is copied, so the caller still owns `rpr`. Line feeds become w:br elements:
// "a\nb" yields a text, a break and a text within one run.
xmlNode* make_run(xmlDoc* doc, const QString& text, const xmlNode* rpr)
{
    xmlNode* r = make_w(doc, "r");
    if (rpr)
        xmlAddChild(r, xmlDocCopyNode(const_cast<xmlNode*>(rpr), doc, 1));
    const QStringList lines = xml_safe(text).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            xmlAddChild(r, make_w(doc, "br"));
        xmlAddChild(r, new_text(doc, "t", lines[i]));
    }
    return r;
}

void mark_paragraph(xmlNode* p, Ctx& ctx, const char* kind)
{
    xmlNode* ppr = w_child(p, "pPr");
    if (!ppr) {
        // w:pPr must stand before the paragraph's runs, so it is placed at the front and not
        // appended.
        ppr = make_w(p->doc, "pPr");
        place_after(p, nullptr, ppr);
    }
    // Schema order: w:rPr before w:sectPr and w:pPrChange; inside it the
    // marks ins, del, moveFrom, moveTo come first, in that order.
    xmlNode* rpr = get_or_add_w(ppr, "rPr", order::pPr);
    if (w_child(rpr, kind))
        return; // the mark is already marked so; a second one would damage the file
    insert_in_order(rpr, ctx.track(kind), order::rPr);
}

// Puts the range markers around `first` and `last` as their siblings and adds the run with the
// reference after the end marker. Both nodes must already be in the tree, and the comment itself
// is created first, since the markers carry its id.
void add_comment(Ctx& ctx, xmlNode* first, xmlNode* last, const QString& text)
{
    int id = 0;
    try {
        id = ctx.doc->add_comment(xml_safe(text), ctx.author, INITIALS, ctx.moment);
    } catch (const std::exception&) {
        return; // a package that cannot take comments keeps the edit without one
    }
    const QString cid = QString::number(id);
    xmlDoc* doc = ctx.doc->main_xml();
    xmlNode* start = make_w(doc, "commentRangeStart");
    set_w_attr(start, "id", cid);
    xmlAddPrevSibling(first, start);
    xmlNode* end = make_w(doc, "commentRangeEnd");
    set_w_attr(end, "id", cid);
    xmlAddNextSibling(last, end);
    xmlNode* ref_run = make_w(doc, "r");
    set_w_attr(add_w(ref_run, "commentReference"), "id", cid);
    xmlAddNextSibling(end, ref_run);
}

// --- Applying one edit --------------------------------------------------------------------

void apply(Ctx& ctx, const Hay& hay, qsizetype s, qsizetype e, const Change& change)
{
    const QString proposed = ws_strip(change.proposed);
    // Takes in the punctuation after the match when the proposed text ends with the same mark.
    // Replacing "10 дней" in "10 дней." by "20 дней." would otherwise leave two full stops.
    if (e < hay.text.size()) {
        const QChar c = hay.text.at(e);
        const QString tail = ws_rstrip(change.proposed);
        if ((c == u'.' || c == u';' || c == u',') && tail.endsWith(c))
            ++e;
    }
    std::vector<Para>& paras = *hay.paras;
    const Pos first = hay.pos[static_cast<std::size_t>(s)];
    const Pos last = hay.pos[static_cast<std::size_t>(e - 1)];
    const int p_start = first.para, c_start = first.ch, p_end = last.para;
    int c_end = last.ch + 1;
    // A separator's position already equals the paragraph's length, so the usual + 1 would run
    // past the end.
    if (hay.text.at(e - 1).unicode() == kParaSep)
        c_end = static_cast<int>(paras[static_cast<std::size_t>(p_end)].chars.size());

    std::vector<xmlNode*> deleted;
    // Only the first and last paragraphs are cut at the match; those between are deleted whole.
    // The limits were taken from the Hay before any change and hold because each paragraph is
    // isolated once.
    for (int pi = p_start; pi <= p_end; ++pi) {
        Para& para = paras[static_cast<std::size_t>(pi)];
        const int a = pi == p_start ? c_start : 0;
        const int b = pi == p_end ? c_end : static_cast<int>(para.chars.size());
        for (xmlNode* run : isolate(para, a, b)) {
            // The wrapper goes in front of the run before the run is unlinked, as that sibling
            // position is what keeps the deletion in its place.
            xmlNode* wrapper = ctx.track("del");
            xmlAddPrevSibling(run, wrapper);
            xmlUnlinkNode(run);
            xmlAddChild(wrapper, run);
            to_deleted(run);
            deleted.push_back(wrapper);
        }
        // A deleted mark joins a paragraph with the next one when the change is accepted. The last
        // paragraph keeps its mark, so the result is one paragraph and not a merge with the text
        // after the match.
        if (pi < p_end)
            mark_paragraph(para.p, ctx, "del");
        para.rebuild();
    }

    // A deleted run may hold a text box: its paragraphs' text is deleted
    // too, and their models must not offer it to the next edit.
    for (xmlNode* wrapper : deleted)
        for (xmlNode* inner : w_descendants(wrapper, "p"))
            for (Para& other : paras)
                if (other.p == inner)
                    other.rebuild();

    // The inserted text takes the formatting of the first deleted run, read from inside its
    // wrapper, where the run now sits.
    const xmlNode* first_rpr = deleted.empty() ? nullptr : w_child(w_child(deleted.front(), "r"), "rPr");
    xmlNode* anchor_first = deleted.empty() ? nullptr : deleted.front();
    xmlNode* anchor_last = deleted.empty() ? nullptr : deleted.back();
    // An empty proposal leaves a plain deletion. Otherwise the new text follows the last deleted
    // run, which places it in the paragraph whose mark survives; if no run was deleted, it goes to
    // the end of the first paragraph.
    if (!proposed.isEmpty()) {
        xmlNode* ins = ctx.track("ins");
        xmlAddChild(ins, make_run(ctx.doc->main_xml(), proposed, first_rpr));
        if (anchor_last)
            xmlAddNextSibling(anchor_last, ins);
        else
            xmlAddChild(paras[static_cast<std::size_t>(p_start)].p, ins);
        anchor_last = ins;
        if (!anchor_first)
            anchor_first = ins;
    }
    if (change.comment && !change.comment->isEmpty() && anchor_first)
        add_comment(ctx, anchor_first, anchor_last, *change.comment);
    // Runs again because the insertion came after the rebuilds in the loop. The new text now
    // counts as tracked, so a later change cannot match it.
    for (int pi = p_start; pi <= p_end; ++pi)
        paras[static_cast<std::size_t>(pi)].rebuild();
}

// --- Tracking and appended clauses ------------------------------------------------------

void enable_tracking(Document& doc)
{
    xmlNode* settings = nullptr;
    try {
        settings = doc.settings();
    } catch (const std::exception&) {
        return; // tracking stays off; the revisions remain
    }
    if (!settings || w_child(settings, "trackRevisions"))
        return;
    static const char* const before[] = { "writeProtection", "view", "zoom", "removePersonalInformation",
        "removeDateAndTime", "doNotDisplayPageBoundaries", "displayBackgroundShape", "printPostScriptOverText",
        "printFractionalCharacterWidth", "printFormsData", "embedTrueTypeFonts", "embedSystemFonts", "saveSubsetFonts",
        "saveFormsData", "mirrorMargins", "alignBordersAndEdges", "bordersDoNotSurroundHeader",
        "bordersDoNotSurroundFooter", "gutterAtTop", "hideSpellingErrors", "hideGrammaticalErrors",
        "activeWritingStyle", "proofState", "formsDesign", "attachedTemplate", "linkStyles", "stylePaneFormatFilter",
        "stylePaneSortMethod", "documentType", "mailMerge", "revisionView" };
    xmlNode* anchor = nullptr;
    // There is no break, so the anchor ends up as the present element that stands last in the
    // list. The names are in schema order, and trackRevisions has to follow all of them; with zoom
    // and mirrorMargins present it goes after mirrorMargins.
    for (const char* name : before)
        if (xmlNode* hit = w_child(settings, name))
            anchor = hit;
    place_after(settings, anchor, make_w(settings->doc, "trackRevisions"));
}

namespace {

std::pair<xmlNode*, xmlNode*> add_para(Ctx& ctx, xmlNode* body, xmlNode* sect, const QString& text, bool bold)
{
    xmlDoc* doc = ctx.doc->main_xml();
    xmlNode* p = make_w(doc, "p");
    // Marking the paragraph mark as inserted, and not just its text, lets a rejection remove the
    // paragraph entirely instead of leaving an empty one.
    mark_paragraph(p, ctx, "ins");
    xmlNode* ins = ctx.track("ins");
    xmlNode* rpr = nullptr;
    if (bold) {
        rpr = make_w(doc, "rPr");
        add_w(rpr, "b");
    }
    xmlAddChild(ins, make_run(doc, text, rpr));
    // make_run() took a copy, and this node was never attached to the tree, so it has to be freed
    // here.
    if (rpr)
        xmlFreeNode(rpr);
    xmlAddChild(p, ins);
    if (sect)
        xmlAddPrevSibling(sect, p);
    else
        xmlAddChild(body, p);
    return { p, ins };
}

void append_inserted(Ctx& ctx, Change& change, const std::optional<QString>& heading)
{
    xmlNode* body = ctx.doc->body();
    // The body's w:sectPr must remain its last child, so new paragraphs go in front of it when
    // there is one.
    xmlNode* sect = w_child(body, "sectPr");
    if (heading && !heading->isEmpty())
        add_para(ctx, body, sect, *heading, true);
    const auto [p, ins] = add_para(ctx, body, sect, ws_strip(change.proposed), false);
    (void)p;
    if (change.comment && !change.comment->isEmpty())
        add_comment(ctx, ins, ins, *change.comment);
}

} // namespace

} // namespace redline

// --- The driver ----------------------------------------------------------------------------

RedlineResult apply_changes(Document& doc, std::span<Change> changes, const RedlineOptions& options)
{
    using namespace redline;
    // The Z in the format below is literal text and no conversion takes place, so a time given in
    // the options has to be in UTC already.
    const QDateTime moment = options.when.value_or(QDateTime::currentDateTimeUtc());
    Ctx ctx(doc, options.author, moment.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")), moment);
    RedlineResult result;
    std::vector<Para> paras;
    // The models are made once and kept for all changes. No paragraph is added to the vector
    // later, so the pointer held by each Hay stays valid.
    for (xmlNode* p : paragraphs(doc.body()))
        paras.emplace_back(p);

    for (Change& change : changes) {
        // The result lists hold pointers into the caller's changes, so those must outlive the
        // result.
        if (ws_strip(change.current).isEmpty()) {
            result.not_found.push_back(&change);
            continue;
        }
        // The comparison ignores case, spacing and quote style, so a change in these alone is
        // passed over and appears in neither list.
        if (norm(change.current) == norm(change.proposed))
            continue;
        // Built anew for each change, since the edit before it turned text into tracked content
        // and moved positions.
        const Hay hay = build_hay(paras);
        const std::optional<Found> found = find(hay, change);
        if (!found) {
            result.not_found.push_back(&change);
            continue;
        }
        change.how = found->how;
        apply(ctx, hay, found->start, found->end, change);
        result.applied.push_back(&change);
    }

    bool first = true;
    for (Change& addition : options.additions) {
        if (ws_strip(addition.proposed).isEmpty())
            continue;
        // The heading goes with the first addition that has text. If all are blank, no heading is
        // written.
        append_inserted(ctx, addition, first ? options.additions_heading : std::nullopt);
        first = false;
        result.inserted.push_back(&addition);
    }
    if (!result.applied.empty() || !result.inserted.empty())
        enable_tracking(doc);
    return result;
}

namespace {

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code ec;
    // If the output does not exist yet, the comparison reports an error or false, and both mean
    // the files differ.
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

void save_replacing(Document& doc, const std::filesystem::path& out_path)
{
    if (const std::filesystem::path parent = out_path.parent_path(); !parent.empty())
        std::filesystem::create_directories(parent);
    // The whole document is serialised before the target is touched, so a failure at this step
    // leaves an existing file as it was.
    const QByteArray bytes = doc.to_bytes();
    platform::replace_file(out_path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace

RedlineResult save_redline(
    Document& doc, std::span<Change> changes, const std::filesystem::path& out_path, const RedlineOptions& options)
{
    RedlineResult result = apply_changes(doc, changes, options);
    save_replacing(doc, out_path);
    result.path = out_path;
    return result;
}

RedlineResult redline_docx(const std::filesystem::path& src, std::span<Change> changes,
    const std::filesystem::path& out_path, const RedlineOptions& options)
{
    // A copy written over its own source would destroy the contract.
    if (same_file(src, out_path))
        throw DocxError(kRedlineSameFile, "the output path names the source");
    Document doc = Document::load(src);
    return save_redline(doc, changes, out_path, options);
}

// --- Document from recognised text ---------------------------------------------------------

Document document_from_text(const std::vector<std::optional<QString>>& pages)
{
    Document doc = Document::blank();
    if (std::optional<Style> normal = doc.style(QStringLiteral("Normal"))) {
        normal->set_font(QStringLiteral("Times New Roman"));
        normal->set_size(12);
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // The break is added to the last paragraph of the page before, which avoids an extra empty
        // paragraph at the top of the new page.
        if (i > 0) {
            std::vector<Paragraph> have = doc.paragraphs();
            if (!have.empty())
                have.back().add_page_break();
        }
        // A page without text still yields one empty paragraph, because splitting an empty string
        // gives one empty line. Later pages therefore keep their numbers.
        const QString text = xml_safe(pages[i].value_or(QString()));
        for (const QString& line : text.split(QLatin1Char('\n')))
            doc.add_paragraph(redline::ws_rstrip(line));
    }
    return doc;
}

} // namespace verdolina::docx
