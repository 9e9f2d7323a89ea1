/*
 * Groups segments by the likeness of their fingerprints and writes speaker labels and roles into
 * them. cluster() normalises the fingerprints, has _kmeans() group them and numbers the groups by
 * first appearance; label_speakers() turns the numbers into label text. The role functions then
 * work on those labels, so labelling comes first; with no labels at all, apply_role_until_change()
 * goes by pauses instead.
 */
#include "transcribe/diarize.h"

#include "transcribe/features.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace verdolina::transcribe {

const QStringList& base_roles()
{
    static const QStringList r = {QStringLiteral("Судья"), QStringLiteral("Секретарь судебного заседания"),
        QStringLiteral("Прокурор"), QStringLiteral("Истец"), QStringLiteral("Ответчик"), QStringLiteral("Третье лицо"),
        QStringLiteral("Представитель истца"), QStringLiteral("Представитель ответчика"), QStringLiteral("Свидетель"),
        QStringLiteral("Эксперт"), QStringLiteral("Специалист"), QStringLiteral("Переводчик")};
    return r;
}

std::vector<bool> pause_breaks(const std::vector<Segment>& segments, double pause_s)
{
    std::vector<bool> out;
    out.reserve(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i)
        out.push_back(i == 0 || segments[i].start - segments[i - 1].end >= pause_s);
    return out;
}

namespace {

// `b` must be at least as long as `a`. For rows of unit length the result is their cosine
// similarity.
float dot(const std::vector<float>& a, const std::vector<float>& b)
{
    float s = 0.0f;
    for (std::size_t i = 0; i < a.size(); ++i)
        s += a[i] * b[i];
    return s;
}

} // namespace

// Weighted k-means on direction: expects rows of equal, unit length and one weight per row, and
// returns a label from 0 to k - 1 for each. Nothing is random, so the same input gives the same
// labels. A label may go unused, for example when rows are duplicates.
std::vector<int> _kmeans(const std::vector<std::vector<float>>& x, const std::vector<double>& w, int k, int iters)
{
    const int n = static_cast<int>(x.size());
    if (n == 0)
        return {};
    // Asking for 5 groups of 3 rows gives 3; zero or less gives 1.
    k = std::max(1, std::min(k, n));
    std::vector<std::vector<float>> centres;
    int first = 0;
    for (int i = 1; i < n; ++i)
        if (w[static_cast<std::size_t>(i)] > w[static_cast<std::size_t>(first)])
            first = i;
    centres.push_back(x[static_cast<std::size_t>(first)]);
    // The best similarity of each row to the centres so far, kept up to date.
    std::vector<float> best(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        best[static_cast<std::size_t>(i)] = dot(x[static_cast<std::size_t>(i)], centres[0]);
    // Each further centre is the row least like all centres so far: with best similarities 1.0,
    // 0.9 and -0.4 the third row is taken. This spreads the starting centres apart.
    while (static_cast<int>(centres.size()) < k) {
        int pick = 0;
        for (int i = 1; i < n; ++i)
            if (best[static_cast<std::size_t>(i)] < best[static_cast<std::size_t>(pick)])
                pick = i;
        centres.push_back(x[static_cast<std::size_t>(pick)]);
        for (int i = 0; i < n; ++i)
            best[static_cast<std::size_t>(i)] = std::max(best[static_cast<std::size_t>(i)], dot(x[static_cast<std::size_t>(i)], centres.back()));
    }
    std::vector<int> kept(static_cast<std::size_t>(n), 0);
    const std::size_t dim = x.front().size();
    for (int it = 0; it < iters; ++it) {
        std::vector<int> assign(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            int c_best = 0;
            float s_best = dot(x[static_cast<std::size_t>(i)], centres[0]);
            for (int c = 1; c < k; ++c) {
                const float s = dot(x[static_cast<std::size_t>(i)], centres[static_cast<std::size_t>(c)]);
                if (s > s_best) {
                    s_best = s;
                    c_best = c;
                }
            }
            assign[static_cast<std::size_t>(i)] = c_best;
        }
        // On the first pass `kept` still holds its initial zeros, not a result, so a match there
        // wouldn't mean the labels have settled.
        if (it >= 1 && assign == kept)
            break;
        kept = assign;
        for (int c = 0; c < k; ++c) {
            std::vector<double> sum(dim, 0.0);
            bool any = false;
            for (int i = 0; i < n; ++i) {
                if (kept[static_cast<std::size_t>(i)] != c)
                    continue;
                any = true;
                for (std::size_t d = 0; d < dim; ++d)
                    sum[d] += x[static_cast<std::size_t>(i)][d] * w[static_cast<std::size_t>(i)];
            }
            // A group without rows keeps its old centre. A zero centre would score 0 against every
            // row and could win over negative similarities.
            if (!any)
                continue;
            double len = 0.0;
            for (double v : sum)
                len += v * v;
            // Back to unit length, so that a centre's similarity doesn't depend on how many rows
            // or how much weight it gathered. Members that cancel out give length 0, hence the
            // guard against dividing by it.
            len = std::sqrt(len);
            if (len == 0.0)
                len = 1.0;
            for (std::size_t d = 0; d < dim; ++d)
                centres[static_cast<std::size_t>(c)][d] = static_cast<float>(sum[d] / len);
        }
    }
    return kept;
}

// Gives a speaker number to every segment, or to none when no segment has a fingerprint. Segments
// without one borrow a neighbour's number. Throws std::invalid_argument when fingerprints differ
// in length.
std::vector<std::optional<int>> cluster(const std::vector<Segment>& segments, int n_speakers)
{
    std::vector<std::optional<int>> out(segments.size());
    std::vector<std::size_t> idx;
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (segments[i].feat && !segments[i].feat->empty())
            idx.push_back(i);
    if (idx.empty())
        return out;
    const std::size_t dim = segments[idx[0]].feat->size();
    const std::size_t n = idx.size();
    std::vector<std::vector<float>> x(n);
    std::vector<double> w(n);
    for (std::size_t r = 0; r < n; ++r) {
        const Segment& s = segments[idx[r]];
        if (s.feat->size() != dim)
            throw std::invalid_argument("fingerprints of unequal length");
        x[r].assign(s.feat->begin(), s.feat->end());
        // Longer segments pull harder on the centres; the floor of 0.1 keeps a segment of zero or
        // negative length from weighing nothing or counting against its group.
        w[r] = std::max(0.1, s.end - s.start);
    }
    // Brings each column to mean 0 and deviation 1, so that columns with large values don't drown
    // the others. A nearly constant column is only centred, as its deviation is too small to
    // divide by.
    for (std::size_t d = 0; d < dim; ++d) {
        float mean = 0.0f;
        for (std::size_t r = 0; r < n; ++r)
            mean += x[r][d];
        mean /= static_cast<float>(n);
        float var = 0.0f;
        for (std::size_t r = 0; r < n; ++r)
            var += (x[r][d] - mean) * (x[r][d] - mean);
        const float sd = std::sqrt(var / static_cast<float>(n));
        const float div = sd > 1e-6f ? sd : 1.0f;
        for (std::size_t r = 0; r < n; ++r)
            x[r][d] = (x[r][d] - mean) / div;
    }
    // Done after the scaling above, which would cancel the weight, and before the rows get unit
    // length, so that it still turns their direction. Fingerprints of another length have no such
    // column and stay unweighted.
    if (dim == static_cast<std::size_t>(2 * N_MELS + 2))
        for (auto& row : x)
            row[dim - 2] *= static_cast<float>(PITCH_WEIGHT);
    for (auto& row : x) {
        const float len = std::sqrt(dot(row, row));
        const float div = len < 1e-6f ? 1e-6f : len;
        for (float& v : row)
            v /= div;
    }
    const std::vector<int> labels = _kmeans(x, w, n_speakers);
    std::vector<int> spread(segments.size());
    std::size_t r = 0;
    // Segments without a fingerprint take the label of the last one before them that has one;
    // those at the start take the first label. With fingerprints on segments 1 and 3 of five and
    // labels 1 and 0, the result is 1, 1, 1, 0, 0.
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (r < n && idx[r] == i)
            spread[i] = labels[r++];
        else
            spread[i] = r == 0 ? labels[0] : labels[r - 1];
    }
    std::map<int, int> renumber;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // emplace leaves a known label alone and gives a new one the next free number, so 1, 1, 1,
        // 0, 0 becomes 0, 0, 0, 1, 1, without gaps for unused labels.
        auto [it, _] = renumber.emplace(spread[i], static_cast<int>(renumber.size()));
        out[i] = it->second;
    }
    return out;
}

QString speaker_label(int n) { return SPEAKER_PREFIX + u' ' + QString::number(n + 1); }

// Replaces earlier labels and returns how many segments were labelled. Without fingerprints it
// returns 0 and leaves existing labels as they are.
int label_speakers(std::vector<Segment>& segments, int n_speakers)
{
    const auto numbers = cluster(segments, n_speakers);
    int count = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (!numbers[i])
            continue;
        segments[i].speaker = speaker_label(*numbers[i]);
        ++count;
    }
    return count;
}

// Sets the role at `index`, replacing any there, and carries it forward until another role, a
// change of speaker or, if no segment is labelled, a long pause. Returns the number of segments
// set, 0 for an index out of range.
int apply_role_until_change(std::vector<Segment>& segments, int index, const QString& role, double pause_s)
{
    if (index < 0 || index >= static_cast<int>(segments.size()))
        return 0;
    const auto breaks = pause_breaks(segments, pause_s);
    // One label anywhere in the list turns pauses off as a boundary. Unlabelled segments then
    // compare equal to each other and differ from labelled ones.
    const bool labelled = std::any_of(segments.begin(), segments.end(), [](const Segment& s) { return s.speaker.has_value(); });
    const auto speaker = segments[static_cast<std::size_t>(index)].speaker;
    segments[static_cast<std::size_t>(index)].role = role;
    int count = 1;
    for (std::size_t i = static_cast<std::size_t>(index) + 1; i < segments.size(); ++i) {
        Segment& s = segments[i];
        // A different role set further on ends the run and is kept; the same role is passed over
        // and counted.
        if (s.role && *s.role != role)
            break;
        if (labelled ? s.speaker != speaker : breaks[i])
            break;
        s.role = role;
        ++count;
    }
    return count;
}

// Matches the label text exactly and, unlike the run above, overwrites roles already set, wherever
// the speaker appears.
int assign_role_to_speaker(std::vector<Segment>& segments, const QString& speaker, const QString& role)
{
    int count = 0;
    for (auto& s : segments) {
        if (s.speaker && *s.speaker == speaker) {
            s.role = role;
            ++count;
        }
    }
    return count;
}

} // namespace verdolina::transcribe
