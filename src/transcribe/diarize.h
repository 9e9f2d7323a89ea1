#pragma once
// Speakers without a trained model: fingerprints standardised and grouped
// by a deterministic k-means on cosine similarity into automatic labels
// "Спикер 1", "Спикер 2", ...; and the roles of a hearing given to one
// utterance and those after it until the speaker changes, or to all
// utterances of one speaker.
#include "transcribe/transcript.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace verdolina::transcribe {

inline constexpr double PAUSE_S = 1.0;
inline constexpr double PITCH_WEIGHT = 5.0;
inline const QString SPEAKER_PREFIX = QStringLiteral("Спикер");
const QStringList& base_roles();

std::vector<bool> pause_breaks(const std::vector<Segment>& segments, double pause_s = PAUSE_S);
// One speaker number per utterance, all none when no utterance has a
// fingerprint. std::invalid_argument for fingerprints of unequal length.
std::vector<std::optional<int>> cluster(const std::vector<Segment>& segments, int n_speakers = 2);
// Rows of unit length, their weights; one cluster index per row.
std::vector<int> _kmeans(const std::vector<std::vector<float>>& x, const std::vector<double>& w, int k, int iters = 50);
QString speaker_label(int n);
int label_speakers(std::vector<Segment>& segments, int n_speakers = 2);
int apply_role_until_change(std::vector<Segment>& segments, int index, const QString& role, double pause_s = PAUSE_S);
int assign_role_to_speaker(std::vector<Segment>& segments, const QString& speaker, const QString& role);

} // namespace verdolina::transcribe
