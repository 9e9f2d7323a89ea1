// Which stretches of a text are person mentions: recognised person entities
// cut into clean mentions, and names found line by line by their name marks.
#include <algorithm>

#include "anon/names.h"

namespace verdolina::anon {

using names_detail::adjacent;
using names_detail::extend;
using names_detail::tokens_in;

namespace {

bool surname_word(const Tok& t) { return !t.init && t.cap() && name_roles(t.text).contains(NameRoles::Surn); }

bool marked_words(const std::vector<Tok>& toks)
{
    return std::all_of(toks.begin(), toks.end(),
                       [](const Tok& t) { return !t.init && t.cap() && !name_roles(t.text).empty(); });
}

QString joined(const std::vector<Tok>& toks)
{
    QStringList texts;
    for (const Tok& t : toks)
        texts << t.text;
    return texts.join(QLatin1Char(' '));
}

bool set(const std::optional<QString>& s) { return s && !s->isEmpty(); }

// Surname, given name and patronymic in some order, read with confidence.
bool full_triplet(const std::vector<Tok>& toks)
{
    if (!marked_words(toks))
        return false;
    const auto rs = parse_person(joined(toks));
    return !rs.empty() && set(rs[0].surname) && set(rs[0].name) && set(rs[0].patronymic) && rs[0].score > 0;
}

// A given name and a patronymic.
bool name_patr(const std::vector<Tok>& toks)
{
    if (!marked_words(toks))
        return false;
    const auto rs = parse_person(joined(toks));
    return !rs.empty() && set(rs[0].name) && set(rs[0].patronymic);
}

bool adjacent_in_a_row(const QString& text, const std::vector<Tok>& toks)
{
    for (std::size_t k = 1; k < toks.size(); ++k)
        if (!adjacent(text, toks[k - 1], toks[k]))
            return false;
    return true;
}

}  // namespace

namespace names_detail {

OffsetPair line_bounds(const QString& text, qsizetype pos)
{
    const qsizetype before = pos > 0 ? text.lastIndexOf(QLatin1Char('\n'), pos - 1) : -1;
    const qsizetype after = text.indexOf(QLatin1Char('\n'), pos);
    return {before + 1, after < 0 ? text.size() : after};
}

std::vector<Tok> tokens_in(const QString& text, qsizetype a, qsizetype b)
{
    static const int init_group = SPAN_TOKEN_RE().group_index(QStringLiteral("init"));
    std::vector<Tok> out;
    for (const util::RegexMatch& m : SPAN_TOKEN_RE().find_all(text.mid(a, b - a)))
        out.push_back(Tok{a + m.start(), a + m.end(), m.group(0), m.matched(init_group)});
    return out;
}

bool adjacent(const QString& text, const Tok& left, const Tok& right, bool allow_empty)
{
    const qsizetype gap = right.start - left.end;
    if (gap < 0 || (gap == 0 && !allow_empty))
        return false;
    for (qsizetype i = left.end; i < right.start; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c != u' ' && c != u'\t' && c != u'\u00a0')
            return false;
    }
    return true;
}

bool is_name_tok(const Tok& t) { return t.init || (t.cap() && !name_roles(t.text).empty()); }

// A word after initials that close a name with a word begins the next person:
// «Иванова М.С. Петрова А.А.» is two groups, «М.С. Иванова» one.
std::vector<std::vector<Tok>> split_groups(const std::vector<Tok>& toks)
{
    std::vector<std::vector<Tok>> groups(1);
    for (const Tok& t : toks) {
        auto& cur = groups.back();
        const bool has_word = std::any_of(cur.begin(), cur.end(), [](const Tok& x) { return !x.init; });
        if (!cur.empty() && !t.init && cur.back().init && has_word)
            groups.emplace_back();
        groups.back().push_back(t);
    }
    std::erase_if(groups, [](const auto& g) { return g.empty(); });
    return groups;
}

// Widens a mention on its line by an adjacent surname (for a given name with
// or without patronymic) or by adjacent initials (for a single word).
OffsetPair extend(const QString& text, qsizetype a, qsizetype b)
{
    const auto [la, lb] = line_bounds(text, a);
    const std::vector<Tok> toks = tokens_in(text, la, lb);
    const auto n = static_cast<qsizetype>(toks.size());
    qsizetype i0 = -1, i1 = -1;
    for (qsizetype k = 0; k < n; ++k)
        if (toks[k].start >= a && toks[k].end <= b) {
            if (i0 < 0)
                i0 = k;
            i1 = k;
        }
    if (i0 < 0)
        return {a, b};
    const Tok* prev = i0 > 0 ? &toks[i0 - 1] : nullptr;
    const Tok* nxt = i1 + 1 < n ? &toks[i1 + 1] : nullptr;

    const auto rs = parse_person(text.mid(a, b - a));
    if (!rs.empty() && !set(rs[0].surname) && set(rs[0].name)) {
        if (prev && surname_word(*prev) && adjacent(text, *prev, toks[i0]))
            return {prev->start, b};
        if (nxt && surname_word(*nxt) && adjacent(text, toks[i1], *nxt))
            return {a, nxt->end};
        return {a, b};
    }
    // The stretch holds one word, and nothing but it counts as inside.
    if (i0 == i1 && !toks[i0].init) {
        bool followed = false;
        for (qsizetype j = i1 + 1; j < n && toks[j].init && j - i1 <= 2 && adjacent(text, toks[j - 1], toks[j], true); ++j) {
            b = toks[j].end;
            followed = true;
        }
        if (!followed)
            for (qsizetype j = i0 - 1; j >= 0 && toks[j].init && i0 - j <= 2 && adjacent(text, toks[j], toks[j + 1], true); --j)
                a = toks[j].start;
    }
    return {a, b};
}

}  // namespace names_detail

std::vector<OffsetPair> refine_person_span(const QString& text, qsizetype start, qsizetype end)
{
    end = std::min(end, text.size());
    std::vector<OffsetPair> out;
    qsizetype pos = start;
    while (pos < end) {
        // The next piece: a line's stretch, or its break (\n or \r\n).
        qsizetype lf = text.indexOf(QLatin1Char('\n'), pos);
        if (lf < 0 || lf >= end)
            lf = end;
        qsizetype piece_end = lf;
        if (lf < end && lf > pos && text.at(lf - 1) == QLatin1Char('\r'))
            --piece_end;  // the \r belongs to the break
        const qsizetype a = pos;
        pos = lf < end ? lf + 1 : end;
        if (piece_end <= a)
            continue;
        for (const auto& group : names_detail::split_groups(tokens_in(text, a, piece_end))) {
            std::vector<Tok> keep;
            for (const Tok& t : group)
                if (names_detail::is_name_tok(t))
                    keep.push_back(t);
            if (keep.empty())
                for (const Tok& t : group)
                    if (!t.init && t.cap() && !known(t.text))
                        keep.push_back(t);
            if (keep.empty())
                continue;
            const OffsetPair m = extend(text, keep.front().start, keep.back().end);
            const bool clash = std::any_of(out.begin(), out.end(),
                                           [&](const OffsetPair& p) { return m.first < p.second && p.first < m.second; });
            if (!clash)
                out.push_back(m);
        }
    }
    return out;
}

std::vector<OffsetPair> find_person_spans(const QString& text)
{
    std::vector<OffsetPair> out;
    qsizetype la = 0;
    while (la <= text.size()) {
        qsizetype lb = text.indexOf(QLatin1Char('\n'), la);
        if (lb < 0)
            lb = text.size();
        const std::vector<Tok> toks = tokens_in(text, la, lb);
        const std::size_t n = toks.size();
        std::size_t i = 0;
        while (i < n) {
            const Tok& t = toks[i];
            // Surname, given name and patronymic.
            if (i + 3 <= n) {
                const std::vector<Tok> win3(toks.begin() + static_cast<std::ptrdiff_t>(i),
                                            toks.begin() + static_cast<std::ptrdiff_t>(i + 3));
                if (adjacent_in_a_row(text, win3) && full_triplet(win3)) {
                    out.emplace_back(win3.front().start, win3.back().end);
                    i += 3;
                    continue;
                }
            }
            // A surname and up to two initials after it.
            if (surname_word(t)) {
                std::size_t j = i + 1;
                while (j < n && j - i <= 2 && toks[j].init && adjacent(text, toks[j - 1], toks[j], true))
                    ++j;
                if (j > i + 1) {
                    out.emplace_back(t.start, toks[j - 1].end);
                    i = j;
                    continue;
                }
            }
            // Up to three initials and a surname after them.
            if (t.init) {
                std::size_t j = i;
                while (j + 1 < n && j - i < 2 && toks[j + 1].init && adjacent(text, toks[j], toks[j + 1], true))
                    ++j;
                if (j + 1 < n && surname_word(toks[j + 1]) && adjacent(text, toks[j], toks[j + 1], true)) {
                    out.emplace_back(t.start, toks[j + 1].end);
                    i = j + 2;
                    continue;
                }
            }
            // A given name and a patronymic, widened by an adjacent surname.
            if (i + 2 <= n) {
                const std::vector<Tok> win2{toks[i], toks[i + 1]};
                if (adjacent(text, win2[0], win2[1]) && name_patr(win2)) {
                    out.push_back(extend(text, win2[0].start, win2[1].end));
                    i += 2;
                    continue;
                }
            }
            ++i;
        }
        la = lb + 1;
    }
    return out;
}

}  // namespace verdolina::anon
