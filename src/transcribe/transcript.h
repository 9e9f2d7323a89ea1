#pragma once
// The records every part of transcription passes around: one recognised
// utterance (Segment) and all of a recording (Transcript), their dictionary
// forms kept in the task payload, the plain-text rendering and the two time
// formatters behind every time and duration text.
#include "util/json.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace verdolina::transcribe {

inline const QString LANGUAGE = QStringLiteral("ru");

struct Segment {
    double start = 0.0;
    double end = 0.0;
    QString text;
    std::optional<QString> speaker;
    std::optional<QString> role;
    std::optional<std::vector<double>> feat;

    // role when non-empty, else speaker when non-empty, else "".
    QString who() const;
    util::Json to_dict() const;
    // std::invalid_argument for a start or end that is text but no number.
    static Segment from_dict(const util::Json& d);

    bool operator==(const Segment&) const = default;
};

// UTC now to whole seconds, "+00:00": 2024-05-17T09:03:41+00:00.
QString created_now();

struct Transcript {
    QString source;
    std::vector<Segment> segments;
    std::optional<double> duration;
    QString language = LANGUAGE;
    std::optional<QString> preset;
    QString created_at = created_now();

    util::Json to_dict() const;
    // std::invalid_argument for a segment that is not an object.
    static Transcript from_dict(const util::Json& d);
    QStringList speakers() const;
    QStringList roles() const;
    QString plain_text(bool times = true, bool who = true) const;
};

// HH:MM:SS, or HH:MM:SS,mmm with `srt`; negative and none give zero.
QString fmt_time(std::optional<double> seconds, bool srt = false);
// "—", "N мин" or "H ч MM мин".
QString fmt_duration(std::optional<double> seconds);

} // namespace verdolina::transcribe
