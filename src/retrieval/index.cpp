/*
 * Builds a BM25 index of a case's anonymised documents, keeps recent ones in a process-wide cache
 * and picks the fragments that answer a question. case_index() reads the rows and hashes them on
 * each call, and builds anew only when the signature differs from the cached one. search() takes
 * the scores from score(), fits the best fragments into the limits and returns them in document
 * order, ready for fragments_xml(). The vectors of an Index run in parallel: one position means
 * the same fragment in each of them.
 */
#include "retrieval/index.h"

#include "platform/crypto.h"
#include "storage/database.h"
#include "tasks/context.h"
#include "util/text.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <list>
#include <mutex>
#include <numeric>

namespace verdolina::retrieval {

namespace {

// Case id -> index, most recently used first. The lock covers one lookup or
// one store, never reading, hashing or building.
struct Cache {
    std::mutex mutex;
    std::list<std::pair<std::int64_t, std::shared_ptr<const Index>>> entries;
};

Cache& cache()
{
    static Cache c;
    return c;
}

// Adds no separator of its own; signature() supplies those between fields.
void feed(platform::Sha256& h, const QString& s)
{
    const QByteArray b = s.toUtf8();
    h.update(b.constData(), static_cast<std::size_t>(b.size()));
}

} // namespace

// Zero for an index without fragments; score() replaces it by 1 before dividing.
double Index::avg_len() const
{
    if (lengths.empty())
        return 0.0;
    const double sum = std::accumulate(lengths.begin(), lengths.end(), 0.0);
    return sum / static_cast<double>(lengths.size());
}

// The inner join leaves out documents that have no anonymised row yet. The fixed order matters: it
// decides both the signature and the positions of the fragments.
std::vector<DocRow> _case_documents(storage::Database& db, std::int64_t case_id)
{
    std::vector<DocRow> out;
    for (const auto& r : db.query("SELECT d.id, d.pages, a.name, a.text FROM document d JOIN document_anon a ON "
                                  "a.document_id=d.id WHERE d.case_id=? ORDER BY d.path, d.id",
             { case_id }))
        out.push_back({ r.to_int("id"), r.opt_int("pages"), r.opt_text("name"), r.opt_text("text") });
    return out;
}

// A record is hashed as "id|pages|name|text" and closed by a zero byte, so a change in a field or
// in the order of documents gives another value. An absent text hashes like an empty one, which is
// harmless because build_index() treats both as empty.
QString signature(const std::vector<DocRow>& docs, const QString& extra)
{
    platform::Sha256 h;
    feed(h, extra);
    const QString none = util::none_text();
    for (const auto& d : docs) {
        feed(h,
            QString::number(d.id) + u'|' + (d.pages ? QString::number(*d.pages) : none) + u'|'
                + (d.name ? *d.name : none) + u'|');
        if (d.text)
            feed(h, *d.text);
        const char zero = 0;
        h.update(&zero, 1);
    }
    return QString::fromLatin1(h.hex());
}

std::shared_ptr<const Index> build_index(const std::vector<DocRow>& docs, const Restore& restore, const QString& sig)
{
    // An empty `restore` means the text is ranked as stored. Binding to a const reference keeps
    // the temporary alive until the function returns.
    const Restore& rs = restore ? restore : Restore([](const QString& s) { return s; });
    auto idx = std::make_shared<Index>();
    idx->signature = sig;
    for (const auto& d : docs) {
        const QString name
            = d.name && !d.name->isEmpty() ? *d.name : QStringLiteral("Документ ") + QString::number(d.id);
        const QStringList name_terms = terms(rs(name));
        for (auto& f : chunk_document(d.id, name, d.text.value_or(QString()), d.pages)) {
            TermCounts counts;
            for (const QString& t : terms(rs(f.text)))
                ++counts[t];
            // The words of the name count in every fragment of the document, so a question that
            // names the document reaches them all.
            for (const QString& t : name_terms)
                ++counts[t];
            int len = 0;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
                len += it.value();
                // Raised once per distinct term, so df is the number of fragments holding the
                // term, not of its occurrences. A name and a text that give "договор" three times
                // together add 3 to the length and 1 here.
                ++idx->df[it.key()];
            }
            // All three vectors grow together, even for a fragment without terms; skipping one
            // would shift the positions score() reads.
            idx->fragments.push_back(std::move(f));
            idx->tf.push_back(std::move(counts));
            idx->lengths.push_back(len);
        }
    }
    return idx;
}

// What `restore` returns is not part of the signature. The caller must pass another `anon_version`
// whenever its output may change, or an index ranked on the old text would be returned.
std::shared_ptr<const Index> case_index(
    storage::Database& db, std::int64_t case_id, const Restore& restore, const QString& anon_version)
{
    const auto docs = _case_documents(db, case_id);
    const QString sig = signature(docs, anon_version);
    auto& c = cache();
    {
        std::lock_guard lock(c.mutex);
        auto it = std::find_if(c.entries.begin(), c.entries.end(), [&](const auto& e) { return e.first == case_id; });
        if (it != c.entries.end() && it->second->signature == sig) {
            c.entries.splice(c.entries.begin(), c.entries, it);
            return c.entries.front().second;
        }
    }
    // Built outside the lock, so other cases are not held up. Two callers may build the same case
    // at once; the later store replaces the earlier, and each keeps a valid pointer.
    auto idx = build_index(docs, restore, sig);
    std::lock_guard lock(c.mutex);
    // Takes out the stale index, or one stored meanwhile by another caller, so that a case has a
    // single entry.
    c.entries.remove_if([&](const auto& e) { return e.first == case_id; });
    c.entries.emplace_front(case_id, idx);
    // Beyond a handful of cases an index is cheaper rebuilt than kept: the
    // memory of a long session stays bounded.
    while (c.entries.size() > CACHE_CASES)
        c.entries.pop_back();
    return idx;
}

// Without a case id the whole cache is emptied. A build under way may still store its index
// afterwards, but the next case_index() checks its signature as usual.
void drop_cache(std::optional<std::int64_t> case_id)
{
    auto& c = cache();
    std::lock_guard lock(c.mutex);
    if (case_id)
        c.entries.remove_if([&](const auto& e) { return e.first == *case_id; });
    else
        c.entries.clear();
}

std::vector<double> score(const Index& idx, const QString& query)
{
    const std::size_t n = idx.fragments.size();
    std::vector<double> scores(n, 0.0);
    double avg = idx.avg_len();
    if (avg == 0.0)
        avg = 1.0;
    QSet<QString> seen;
    for (const QString& t : terms(query)) {
        // A word repeated in the query weighs no more than once.
        if (seen.contains(t))
            continue;
        seen.insert(t);
        const int df = idx.df.value(t, 0);
        if (df <= 0)
            continue;
        // The 1 inside the logarithm keeps the weight positive even for a term found everywhere:
        // with 4 fragments, df 4 gives ln(1.11) = 0.11 and df 1 gives ln(3.33) = 1.20. search()
        // depends on this, as it takes a positive score for a match.
        const double idf = std::log(1.0 + (static_cast<double>(n) - df + 0.5) / (df + 0.5));
        for (std::size_t i = 0; i < n; ++i) {
            const int f = idx.tf[i].value(t, 0);
            if (f <= 0)
                continue;
            // Repeats bring less and less. In a fragment of average length the factor beside idf
            // is 1 for f = 1 and 1.67 for f = 3, and it stays below 2.5. A longer fragment
            // enlarges the divisor and scores lower.
            scores[i] += idf * f * (BM25_K1 + 1) / (f + BM25_K1 * (1 - BM25_B + BM25_B * idx.lengths[i] / avg));
        }
    }
    return scores;
}

std::vector<Fragment> search(const Index& idx, const QString& query, SearchLimits limits)
{
    if (idx.fragments.empty())
        return {};
    const auto scores = score(idx, query);
    std::vector<std::size_t> cand;
    for (std::size_t i = 0; i < scores.size(); ++i)
        if (scores[i] > 0.0)
            cand.push_back(i);
    // Stable: equal scores keep the lower index number first.
    std::stable_sort(cand.begin(), cand.end(), [&](std::size_t a, std::size_t b) { return scores[a] > scores[b]; });
    const bool fallback = cand.empty();
    // When no query term is found, the opening fragment of each document stands in, with score 0.
    if (fallback)
        for (std::size_t i = 0; i < idx.fragments.size(); ++i)
            if (idx.fragments[i].order == 0)
                cand.push_back(i);

    std::vector<std::size_t> picked;
    long long sum = 0;
    for (std::size_t i : cand) {
        const int t = idx.fragments[i].tokens();
        // Passed over rather than ending the loop: a shorter fragment of lower rank may still fit
        // the budget. At the default sizes eight full fragments take 8 * 686 = 5488 tokens, so k
        // is reached before 7000.
        if (sum + t > limits.budget_tokens)
            continue;
        picked.push_back(i);
        sum += t;
        if (static_cast<int>(picked.size()) >= limits.k)
            break;
    }
    // Rank decided what was picked; the result goes back to index order, so pieces of one document
    // read in sequence.
    std::sort(picked.begin(), picked.end());
    std::vector<Fragment> out;
    out.reserve(picked.size());
    for (std::size_t i : picked) {
        Fragment f = idx.fragments[i];
        f.score = fallback ? 0.0 : util::round_half_even(scores[i], 4);
        out.push_back(std::move(f));
    }
    return out;
}

// An empty list still gives the opening and closing tags. The page attribute is left out when the
// page is absent or 0, as in Fragment::label().
QString fragments_xml(const std::vector<Fragment>& fragments)
{
    QStringList lines { QStringLiteral("<fragments>") };
    for (const auto& f : fragments) {
        QString line = QStringLiteral("  <fragment document=") + tasks::quoteattr(f.name);
        if (f.page && *f.page != 0)
            line += QStringLiteral(" page=") + tasks::quoteattr(QString::number(*f.page));
        line += u'>' + tasks::escape(f.text) + QStringLiteral("</fragment>");
        lines.append(line);
    }
    lines.append(QStringLiteral("</fragments>"));
    return lines.join(u'\n');
}

} // namespace verdolina::retrieval
