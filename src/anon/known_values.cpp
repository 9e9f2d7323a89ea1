// The search of a new text for every value the case dictionary holds.
//
// Each written form of each entry is sought with the tolerant pattern of
// Anonymizer::find_all (single line). Running one pattern per form over the
// whole text would cost forms x text length; with a thousand entries and
// their case forms that is tens of thousands of scans. Instead the folded
// forms are kept in a trie, built once and extended as the dictionary grows,
// and the text is walked once: at every place where a word may begin, the
// trie says which forms could start there. Only those places are handed to
// the form's own compiled pattern, which decides. The trie only narrows the
// places; every span still comes from the pattern, so the result is what the
// plain scan would give.
//
// The forms of the entries are brought up to date only when the dictionary's
// version has moved, so an analysis of a short text against an unchanged
// dictionary costs the walk of that text and nothing per entry.
#include <QHash>
#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "anon/anonymizer.h"
#include "anon/names.h"
#include "util/text.h"

namespace verdolina::anon {

namespace {

// Trie keys that are no folded character of a form.
constexpr char16_t kGap = 0xFFFF;   // "\.?" and blanks between two words
constexpr char16_t kDot = 0xFFFE;   // the required final dot

bool gap_char(QChar c) { return c == u' ' || c == u'\t' || c == QChar(0x00A0); }
bool word_char(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

}  // namespace

struct KnownForms {
    struct Form {
        QString text;  // trimmed
        std::shared_ptr<const util::Regex> regex;  // compiled on first need
        bool live = false;
        bool scan = false;  // not in the trie: sought by a plain scan
    };
    struct EntryForms {
        QString fingerprint;
        std::vector<int> forms;
    };

    std::vector<Form> forms;
    QHash<QString, int> form_ids;
    QHash<QString, EntryForms> entries;  // by entry key
    // For each form, the entries whose forms it is, as (entry's place in the
    // dictionary, form's place among the entry's forms); the order of output.
    std::vector<std::vector<std::pair<int, int>>> owners;
    std::vector<int> live;  // the forms of the entries now in the dictionary
    std::vector<int> scanned;  // those of them outside the trie
    std::optional<std::uint64_t> version;  // of the dictionary the forms are of
    std::unordered_map<std::uint64_t, int> edges;  // (node << 16 | key) -> child, for characters
    // By node: the child by a gap or the final dot (-1 for none), the forms
    // ending there. Every step of the walk asks for them.
    std::vector<int> gap{-1}, dot{-1};
    std::vector<std::vector<int>> ends{{}};
    std::vector<bool> first;  // folded first characters of every form
    int nodes = 1;            // node 0 is the root

    int child(int node, char16_t key) const
    {
        if (key == kGap)
            return gap[static_cast<std::size_t>(node)];
        if (key == kDot)
            return dot[static_cast<std::size_t>(node)];
        const auto it = edges.find((static_cast<std::uint64_t>(node) << 16) | key);
        return it == edges.end() ? -1 : it->second;
    }

    int child_or_new(int node, char16_t key)
    {
        if (const int c = child(node, key); c >= 0)
            return c;
        const int c = nodes++;
        if (key == kGap)
            gap[static_cast<std::size_t>(node)] = c;
        else if (key == kDot)
            dot[static_cast<std::size_t>(node)] = c;
        else
            edges.emplace((static_cast<std::uint64_t>(node) << 16) | key, c);
        gap.push_back(-1);
        dot.push_back(-1);
        ends.emplace_back();
        return c;
    }

    int form_id(const QString& text)
    {
        if (const auto it = form_ids.constFind(text); it != form_ids.constEnd())
            return *it;
        const int id = static_cast<int>(forms.size());
        forms.push_back(Form{text, nullptr, false});
        form_ids.insert(text, id);
        insert(id);
        return id;
    }

    // The form as folded pieces joined by gap keys, as its pattern reads it.
    void insert(int id)
    {
        static const util::Regex word_gap(QStringLiteral("[\\s.]+"));
        const QString& text = forms[id].text;
        QStringList pieces;
        for (const QString& piece : word_gap.split(text))
            if (!piece.isEmpty())
                pieces.push_back(piece.toCaseFolded());
        if (pieces.isEmpty()) {
            forms[id].scan = true;  // a form of dots alone
            return;
        }
        if (first.empty())
            first.assign(0x10000, false);
        first[pieces.front().front().unicode()] = true;
        int node = 0;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                node = child_or_new(node, kGap);
            for (const QChar c : pieces[i])
                node = child_or_new(node, c.unicode());
        }
        if (text.endsWith(u'.'))
            node = child_or_new(node, kDot);
        ends[static_cast<std::size_t>(node)].push_back(id);
    }

    const util::Regex& regex(int id)
    {
        Form& f = forms[id];
        if (!f.regex)
            f.regex = std::make_shared<const util::Regex>(
                QStringLiteral("(?<![\\wА-Яа-яЁё])") + flex_pattern(f.text, true) + QStringLiteral("(?![\\wА-Яа-яЁё])"),
                util::Regex::CaseInsensitive);
        return *f.regex;
    }
};

namespace {

// What makes an entry's forms: any change here means new forms.
QString fingerprint(const Entity& e)
{
    QString fp = e.category + QChar(1) + e.canonical;
    for (const QString& v : e.variants)
        fp += QChar(2) + v;
    if (e.person) {
        const PersonName& p = *e.person;
        for (const auto& part : {p.surname, p.name, p.patronymic, p.name_initial, p.patr_initial, p.gender})
            fp += part ? QChar(3) + *part : QString(QChar(4));
    }
    return fp;
}

std::vector<QString> forms_of(const Entity& e)
{
    std::set<QString> forms;
    for (const QString& v : e.variants)
        if (!v.contains(u'\n'))
            forms.insert(v);
    if (e.category == PERSON && e.person)
        for (const QString& f : all_forms(*e.person))
            forms.insert(f);
    if (e.category == ORG) {
        const auto m = QUOTED_NAME_RE().search(e.canonical);
        if (m && util::code_points(m->group(1)) >= 3)
            forms.insert(m->group(0));
    }
    std::vector<QString> out;
    for (const QString& f : forms) {
        const QString t = util::strip(f);
        if (util::code_points(t) >= 3)
            out.push_back(t);
    }
    return out;
}

// Every place where a form may begin, walked down the trie; for each live
// form the ascending list of such places.
std::unordered_map<int, std::vector<qsizetype>> candidates(const KnownForms& k, const QString& text,
                                                           const QString& folded)
{
    std::unordered_map<int, std::vector<qsizetype>> out;
    const qsizetype n = text.size();
    std::vector<std::pair<int, qsizetype>> stack;
    for (qsizetype s = 0; s < n; ++s) {
        if (!k.first[folded.at(s).unicode()] || (s > 0 && word_char(text.at(s - 1))))
            continue;
        stack.assign(1, {0, s});
        while (!stack.empty()) {
            const auto [node, pos] = stack.back();
            stack.pop_back();
            for (const int id : k.ends[static_cast<std::size_t>(node)])
                if (k.forms[id].live && (out[id].empty() || out[id].back() != s))
                    out[id].push_back(s);
            if (pos < n) {
                if (const int c = k.child(node, folded.at(pos).unicode()); c >= 0)
                    stack.emplace_back(c, pos + 1);
                if (text.at(pos) == u'.')
                    if (const int c = k.child(node, kDot); c >= 0)
                        stack.emplace_back(c, pos + 1);
            }
            if (const int c = k.child(node, kGap); c >= 0) {
                qsizetype p = pos;
                if (p < n && text.at(p) == u'.')
                    ++p;
                while (p < n && gap_char(text.at(p)))
                    ++p;
                stack.emplace_back(c, p);
            }
        }
    }
    return out;
}

}  // namespace

std::vector<Span> Anonymizer::known_spans(const QString& text) const
{
    // Nothing changes the dictionary during the search.
    const std::vector<EntityPtr>& entries = store_->entities();
    if (entries.empty() || text.isEmpty())
        return {};
    if (!store_->known_forms)
        store_->known_forms = std::make_shared<KnownForms>();
    KnownForms& k = *store_->known_forms;

    // Bring the forms of changed and new entries up to date.
    if (k.version != store_->version()) {
        for (KnownForms::Form& f : k.forms)
            f.live = false;
        QHash<QString, KnownForms::EntryForms> kept;
        for (const EntityPtr& e : entries) {
            const QString fp = fingerprint(*e);
            KnownForms::EntryForms ef = k.entries.value(e->key);
            if (ef.fingerprint != fp) {
                ef.fingerprint = fp;
                ef.forms.clear();
                for (const QString& f : forms_of(*e))
                    ef.forms.push_back(k.form_id(f));
            }
            for (const int id : ef.forms)
                k.forms[id].live = true;
            kept.insert(e->key, std::move(ef));
        }
        k.entries = std::move(kept);
        k.live.clear();
        k.scanned.clear();
        for (std::size_t id = 0; id < k.forms.size(); ++id) {
            if (!k.forms[id].live)
                continue;
            k.live.push_back(static_cast<int>(id));
            if (k.forms[id].scan)
                k.scanned.push_back(static_cast<int>(id));
        }
        k.owners.assign(k.forms.size(), {});
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::vector<int>& ids = k.entries[entries[i]->key].forms;
            for (std::size_t j = 0; j < ids.size(); ++j)
                k.owners[ids[j]].emplace_back(static_cast<int>(i), static_cast<int>(j));
        }
        k.version = store_->version();
    }

    // Matches of each live form, left to right without overlap.
    const QString folded = text.toCaseFolded();
    // Folding that changed the length would misplace the walk: scan instead.
    const bool walk = folded.size() == text.size() && !k.first.empty();
    std::unordered_map<int, std::vector<std::pair<qsizetype, qsizetype>>> found;
    for (const int id : walk ? k.scanned : k.live)
        for (const Span& sp : find_all(text, k.forms[id].text, QString(), QString(), true))
            found[id].emplace_back(sp.start, sp.end);
    if (walk) {
        // The pattern never crosses a line feed: matching on the line alone
        // gives the same match without checking the whole text. Each line
        // is cut out once, for all the candidates on it.
        std::vector<qsizetype> line_starts{0};
        for (qsizetype i = text.indexOf(u'\n'); i >= 0; i = text.indexOf(u'\n', i + 1))
            line_starts.push_back(i + 1);
        std::vector<std::optional<QString>> lines(line_starts.size());
        for (auto& [id, starts] : candidates(k, text, folded)) {
            const util::Regex& re = k.regex(id);
            auto& hits = found[id];
            qsizetype last_end = 0;
            for (const qsizetype s : starts) {
                if (s < last_end)
                    continue;
                const auto line = static_cast<std::size_t>(
                    std::upper_bound(line_starts.begin(), line_starts.end(), s) - line_starts.begin() - 1);
                const qsizetype a = line_starts[line];
                if (!lines[line]) {
                    const qsizetype b = line + 1 < line_starts.size() ? line_starts[line + 1] - 1 : text.size();
                    lines[line] = text.mid(a, b - a);
                }
                const auto m = re.match_at(*lines[line], s - a);
                if (!m)
                    continue;
                hits.emplace_back(a + m->start(), a + m->end());
                last_end = a + m->end();
            }
        }
    }

    // Entries in dictionary order, each entry's forms in its own order: the
    // order of the spans is the last tie-break of the choice.
    std::vector<std::tuple<int, int, int>> order;  // entry, form's place, form
    for (const auto& [id, hits] : found)
        if (!hits.empty())
            for (const auto& [entry, place] : k.owners[id])
                order.emplace_back(entry, place, id);
    std::sort(order.begin(), order.end());

    // The surname form of many persons matches at one place: each place is
    // cut into mentions once, in text order, so that a line's tokens are
    // read once for all its mentions.
    std::vector<OffsetPair> places;
    for (const auto& [entry, place, id] : order)
        if (entries[static_cast<std::size_t>(entry)]->category == PERSON)
            places.insert(places.end(), found.at(id).begin(), found.at(id).end());
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    std::vector<std::vector<OffsetPair>> cuts;
    cuts.reserve(places.size());
    names_detail::LineTokens line;
    for (const auto& [s, end] : places)
        cuts.push_back(names_detail::refine_person_span(text, s, end, line));

    // A span repeated by another entry's form (a surname shared by many
    // persons) is given once, where it first comes.
    std::vector<Span> out;
    const QString source = QStringLiteral("known");
    std::vector<char> place_given(places.size(), 0);
    QSet<std::pair<int, QString>> form_given;
    for (const auto& [entry, place, id] : order) {
        const Entity& e = *entries[static_cast<std::size_t>(entry)];
        if (e.category != PERSON) {
            if (!form_given.contains({id, e.category})) {
                form_given.insert({id, e.category});
                for (const auto& [s, end] : found.at(id))
                    out.push_back(Span{s, end, e.category, text.mid(s, end - s), source});
            }
            continue;
        }
        for (const auto& [s, end] : found.at(id)) {
            const auto at = static_cast<std::size_t>(
                std::lower_bound(places.begin(), places.end(), OffsetPair{s, end}) - places.begin());
            if (place_given[at])
                continue;
            place_given[at] = 1;
            for (const auto& [ps, pe] : cuts[at])
                out.push_back(Span{ps, pe, PERSON, text.mid(ps, pe - ps), source});
        }
    }
    return out;
}

}  // namespace verdolina::anon
