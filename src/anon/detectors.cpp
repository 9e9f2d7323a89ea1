#include "anon/detectors.h"

#include "anon/detect_common.h"
#include "anon/spans.h"
#include "util/text.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace verdolina::anon {

namespace detect {

const std::vector<Det>& detectors()
{
    static const std::vector<Det> d = [] {
        DetectorTable t;
        add_contact_detectors(t);
        add_requisite_detectors(t);
        add_document_detectors(t);
        add_name_detectors(t);
        return std::move(t).in_order();
    }();
    return d;
}

} // namespace detect

namespace {

using namespace detect;

// The text with each run of «>» that opens a line (after blanks) turned
// into as many spaces; the text itself when no line opens so.
QString without_reply_marks(QString text)
{
    const qsizetype n = text.size();
    for (qsizetype line = 0; line < n;) {
        qsizetype i = line;
        while (i < n && (text.at(i) == u' ' || text.at(i) == u'\t'))
            ++i;
        while (i < n && (text.at(i) == u'>'))
            text[i++] = u' ';
        const qsizetype lf = text.indexOf(u'\n', i);
        line = lf < 0 ? n : lf + 1;
    }
    return text;
}

// Takes out the passport numbers found on a driving licence's number, which
// has a passport's shape too. They would lose to the licence's own span,
// and would take its date of issue for a passport's.
void drop_passports_on_licences(std::vector<Span>& out)
{
    std::vector<std::pair<qsizetype, qsizetype>> licences; // one detector's: disjoint, in order
    for (const Span& s : out)
        if (s.category == DRIVER)
            licences.emplace_back(s.start, s.end);
    if (licences.empty())
        return;
    std::erase_if(out, [&licences](const Span& s) {
        if (s.category != PASSPORT)
            return false;
        const auto after = std::lower_bound(
            licences.begin(), licences.end(), s.end, [](const auto& l, qsizetype at) { return l.first < at; });
        return after != licences.begin() && std::prev(after)->second > s.start;
    });
}

} // namespace

size_t qHash(const Span& span, size_t seed) noexcept
{
    return qHashMulti(seed, span.start, span.end, span.category, span.value, span.source);
}

const QStringList& site_allow_list()
{
    static const QStringList list {
        QStringLiteral("gov.ru"),
        QStringLiteral("kremlin.ru"),
        QStringLiteral("sudrf.ru"),
        QStringLiteral("arbitr.ru"),
        QStringLiteral("vsrf.ru"),
        QStringLiteral("ksrf.ru"),
        QStringLiteral("fedresurs.ru"),
        QStringLiteral("nalog.ru"),
        QStringLiteral("gosuslugi.ru"),
        QStringLiteral("cbr.ru"),
        QStringLiteral("consultant.ru"),
        QStringLiteral("garant.ru"),
    };
    return list;
}

const util::Regex& QUOTED_NAME_RE()
{
    static const Regex re = compile_pattern(QStringLiteral(R"([«"“„]([^«»"“”„\n]{1,80})[»"”“])"));
    return re;
}

qsizetype JoinedText::joined(qsizetype original) const
{
    return std::lower_bound(at.begin(), at.end(), original) - at.begin();
}

std::optional<JoinedText> join_broken_words(const QString& text)
{
    constexpr char16_t kSoftHyphen = 0x00AD;
    const qsizetype n = text.size();
    const auto blank = [&text](qsizetype i) { return text.at(i) == u' ' || text.at(i) == u'\t'; };
    // The end of a line break (blanks, \r?\n, blanks) at `i`, or `i`.
    const auto line_break = [&](qsizetype i) {
        qsizetype j = i;
        while (j < n && blank(j))
            ++j;
        if (j < n && text.at(j) == u'\r')
            ++j;
        if (j >= n || text.at(j) != u'\n')
            return i;
        for (++j; j < n && blank(j);)
            ++j;
        return j;
    };
    std::optional<JoinedText> out;
    qsizetype copied = 0; // the original's characters before it are placed
    const auto skip = [&](qsizetype from, qsizetype to) {
        if (!out) {
            out.emplace();
            out->text.reserve(n);
            out->at.reserve(static_cast<std::size_t>(n) + 1);
        }
        for (qsizetype k = copied; k < from; ++k) {
            out->text += text.at(k);
            out->at.push_back(k);
        }
        copied = to;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == kSoftHyphen) {
            skip(i, line_break(i + 1));
            i = copied - 1;
            continue;
        }
        if ((c != u'-' && c != 0x2010) || i == 0 || !text.at(i - 1).isLetter())
            continue;
        const qsizetype after = line_break(i + 1);
        if (after == i + 1 || after >= n || !text.at(after).isLetter())
            continue;
        // A lower-case continuation is one word; a capital begins the second
        // part of a double name, which keeps its hyphen.
        skip(text.at(after).isLower() ? i : i + 1, after);
        i = after - 1;
    }
    if (!out)
        return std::nullopt;
    skip(n, n);
    out->at.push_back(n);
    return out;
}

std::vector<Span> find_regex_spans(const QString& original, bool hide_case_numbers)
{
    // Matched on a well-formed copy, which has the same offsets, with the
    // quote marks that begin the lines of a quoted reply blanked: they are
    // no part of the text («> г. Томск, ул. Мира,⏎> д. 5»).
    const QString text = without_reply_marks(matchable(original));
    const bool ascii = only_ascii_digits(text);
    BikKeys biks;
    for (const auto& m : bik_find_re().on(ascii).find_all(text))
        biks.add(m.group(1));

    const Folded folded(text);
    std::vector<Span> out;
    const auto& dets = detectors();
    // Each detector's value group and source, made once: a short text is
    // read by every detector, so each costs per call.
    struct Named {
        int value_ascii, value_unicode;
        QString source;
    };
    static const std::vector<Named> named = [&dets] {
        std::vector<Named> out;
        for (std::size_t prio = 0; prio < dets.size(); ++prio)
            out.push_back(Named { dets[prio].regex.ascii.group_index(QStringLiteral("v")),
                dets[prio].regex.unicode.group_index(QStringLiteral("v")),
                QStringLiteral("regex:") + QString::number(prio) });
        return out;
    }();
    for (std::size_t prio = 0; prio < dets.size(); ++prio) {
        const Det& det = dets[prio];
        if (det.may_match && !det.may_match(folded))
            continue;
        const Regex& re = det.regex.on(ascii);
        const int v = ascii ? named[prio].value_ascii : named[prio].value_unicode;
        const QString& source = named[prio].source;
        // Each match is read as it is found: a long text's matches are not
        // all held at once.
        const auto take = [&](util::RegexMatch&& m) {
            const bool group = v >= 0 && m.matched(v);
            const qsizetype s = group ? m.start(v) : m.start();
            qsizetype e = group ? m.end(v) : m.end();
            if (det.category == SITE)
                e = site_trim(text, s, e);
            QString value = text.mid(s, e - s);
            if (det.check && !det.check(value, text))
                return;
            if (det.category == ACCOUNT && !account_ok(value, text, s, biks))
                return;
            out.push_back(Span { s, e, det.category, std::move(value), source });
        };
        if (det.windows)
            for_each_match_in(text, re, det.windows(folded, ascii), take);
        else
            re.for_each_match(text, take);
    }
    add_phone_extensions(text, out);
    drop_treasury_requisites(folded, out);
    drop_post_receipt_requisites(folded, out);
    drop_passports_on_licences(out);
    add_document_values(text, folded, ascii, out);
    add_requisite_values(text, folded, ascii, out);
    const std::size_t orgs = out.size();
    for (const auto& m : org_re().find_all(text))
        out.push_back(Span { m.start(), m.end(), ORG, m.group(), QStringLiteral("regex:org") });
    add_unquoted_orgs(text, orgs, out);
    const std::size_t addresses = out.size();
    add_addresses(text, folded, ascii, out);
    add_address_fields(text, folded, out);
    add_birth_years(text, folded, out);
    add_spelt_numbers(text, out);
    // A legal form with a quoted name inside an address is the garden
    // partnership of its plots, part of the address and no party. The
    // addresses by start, each with the farthest end of those up to it: an
    // organisation is looked up, not compared with every address.
    std::vector<std::pair<qsizetype, qsizetype>> reach; // (start, farthest end)
    for (auto a = out.begin() + static_cast<std::ptrdiff_t>(addresses); a != out.end(); ++a)
        if (a->category == ADDRESS)
            reach.emplace_back(a->start, a->end);
    std::sort(reach.begin(), reach.end());
    std::vector<qsizetype> farthest(reach.size());
    for (std::size_t k = 0; k < reach.size(); ++k)
        farthest[k] = std::max(reach[k].second, k > 0 ? farthest[k - 1] : reach[k].second);
    const auto inside_address = [&](const Span& org) {
        // Longer and around it: beginning before it and reaching its end, or
        // beginning with it and reaching past its end.
        const auto same = std::lower_bound(reach.begin(), reach.end(), std::make_pair(org.start, qsizetype { -1 }));
        const auto after = std::upper_bound(
            reach.begin(), reach.end(), std::make_pair(org.start, std::numeric_limits<qsizetype>::max()));
        const std::size_t before = static_cast<std::size_t>(same - reach.begin());
        return (before > 0 && farthest[before - 1] >= org.end) || (after != same && (after - 1)->second > org.end);
    };
    out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(orgs),
                  out.begin() + static_cast<std::ptrdiff_t>(addresses), inside_address),
        out.begin() + static_cast<std::ptrdiff_t>(addresses));
    if (hide_case_numbers)
        for (const auto& m : case_no_re().on(ascii).find_all(text))
            out.push_back(Span { m.start(), m.end(), CASE_NO, m.group(), QStringLiteral("regex:case") });
    if (text.constData() != original.constData())
        for (auto& s : out)
            s.value = original.mid(s.start, s.end - s.start);
    return out;
}

} // namespace verdolina::anon
