#pragma once
// The sentences of the evaluation sets: legal text of case files, for the
// benchmarks that need realistic Russian text. VERDOLINA_SOURCE_DIR must be
// defined for the benchmark target.
#include "util/json.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

namespace verdolina::bench {

inline const QStringList& eval_sentences()
{
    static const QStringList all = [] {
        QStringList out;
        for (const char* name : { "ner_eval.jsonl", "ner_eval_holdout.jsonl" }) {
            QFile f(QStringLiteral(VERDOLINA_SOURCE_DIR "/tests/data/") + QString::fromLatin1(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& line : f.readAll().split('\n'))
                if (!line.trimmed().isEmpty())
                    out << util::qs(util::parse(line)["text"].get<std::string>());
        }
        return out;
    }();
    return all;
}

} // namespace verdolina::bench
