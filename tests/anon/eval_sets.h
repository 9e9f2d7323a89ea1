#pragma once
// The hand-marked evaluation sets of tests/data (see ner_eval.md): one JSON
// object per line with a text and its marked pairs of class and surface,
// under "entities" (the recogniser's sets) or "values" (the anonymizer's).
#include "util/json.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace verdolina::testing {

struct Gold {
    qsizetype start, end;
    QString type;
};

struct Sentence {
    QString text;
    std::vector<Gold> gold;
};

inline std::vector<Sentence> load_set(const char* name)
{
    QFile f(QStringLiteral(VERDOLINA_SOURCE_DIR "/tests/data/") + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    std::vector<Sentence> out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const util::Json j = util::parse(line);
        Sentence s;
        s.text = util::qs(j["text"].get<std::string>());
        // Each marked text is the next occurrence of itself in the sentence.
        std::map<QString, qsizetype> next;
        for (const auto& e : j.contains("values") ? j["values"] : j["entities"]) {
            const QString type = util::qs(e[0].get<std::string>());
            const QString surface = util::qs(e[1].get<std::string>());
            const qsizetype at = s.text.indexOf(surface, next[surface]);
            EXPECT_GE(at, 0) << surface.toStdString() << " in " << s.text.toStdString();
            if (at < 0)
                continue;
            next[surface] = at + surface.size();
            s.gold.push_back({ at, at + surface.size(), type });
        }
        out.push_back(std::move(s));
    }
    return out;
}

} // namespace verdolina::testing
