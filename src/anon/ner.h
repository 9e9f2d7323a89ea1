#pragma once
// Named-entity recognition of persons (PER), organisations (ORG) and places
// (LOC) in Russian text, offline, by our own recogniser over the shared
// morphological analyser.
//
// API in short:
//   std::vector<NerSpan> es = extract(text);   // chunks of 20000 characters
//   es[0].start, es[0].end (half-open QString offsets into `text`),
//   es[0].type ("PER", "ORG", "LOC"), es[0].text == text.mid(start, end - start)
// The recogniser is loaded once, on the first call, under a process-wide lock;
// a failed load (MorphError when the dictionary is missing) reaches the caller
// and the next call tries again. Tagging itself runs without locks on any
// thread. The spans are raw candidates: the anonymizer cuts person entities
// into mentions (refine_person_span) and filters role words and public bodies.
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace verdolina::anon {

struct NerSpan {
    qsizetype start = 0;
    qsizetype end = 0;
    QString type;  // "PER", "ORG" or "LOC"
    QString text;
    friend bool operator==(const NerSpan&, const NerSpan&) = default;
};

// One entity inside a chunk: offsets into the chunk, stop exclusive.
struct NerEntity {
    qsizetype start = 0;
    qsizetype stop = 0;
    QString type;
};

// A recogniser of one chunk of text; shared by every thread that tags.
class NerTagger {
public:
    virtual ~NerTagger() = default;
    virtual std::vector<NerEntity> tag(const QString& chunk) const = 0;
};

// Chunking and lazy loading around a tagger made by `loader`.
class NamedEntityRecognizer {
public:
    using Loader = std::function<std::shared_ptr<const NerTagger>()>;
    explicit NamedEntityRecognizer(Loader loader);

    // The entities of `text`, chunk after chunk: a chunk holds at most
    // `chunk_chars` characters and ends after the last line feed of its second
    // half when there is one. std::invalid_argument when chunk_chars < 1.
    std::vector<NerSpan> extract(const QString& text, qsizetype chunk_chars = 20000);
    // The tagger, loaded first when it is not loaded yet.
    std::shared_ptr<const NerTagger> load();

private:
    Loader loader_;
    std::mutex lock_;  // guards loading; not re-entrant
    std::shared_ptr<const NerTagger> models_;
};

// Our own rule-based recogniser over morph(); opening it opens the analyser.
std::shared_ptr<const NerTagger> make_rule_tagger();

// The process-wide recogniser with the rule-based tagger.
std::vector<NerSpan> extract(const QString& text, qsizetype chunk_chars = 20000);

}  // namespace verdolina::anon
