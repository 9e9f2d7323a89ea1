// Chunking and lazy loading of the named-entity recogniser.
#include "anon/ner.h"

#include <stdexcept>

namespace verdolina::anon {

NamedEntityRecognizer::NamedEntityRecognizer(Loader loader) : loader_(std::move(loader)) {}

std::shared_ptr<const NerTagger> NamedEntityRecognizer::load()
{
    std::lock_guard guard(lock_);
    if (!models_)
        models_ = loader_();  // a throw leaves nothing loaded; the next call retries
    return models_;
}

std::vector<NerSpan> NamedEntityRecognizer::extract(const QString& text, qsizetype chunk_chars)
{
    if (chunk_chars < 1)
        throw std::invalid_argument("chunk_chars must be at least 1");
    const std::shared_ptr<const NerTagger> tagger = load();
    std::vector<NerSpan> out;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (pos < n) {
        qsizetype end = std::min(n, pos + chunk_chars);
        if (end < n) {
            // Cut after the last line feed of the chunk's second half, so that
            // most cuts fall between paragraphs. Only that half is searched: a
            // text of one long line is not read back to its start per chunk.
            const qsizetype half = pos + chunk_chars / 2 + 1;
            const qsizetype lf = QStringView(text).mid(half, end - half).lastIndexOf(u'\n');
            if (lf >= 0)
                end = half + lf + 1;
        }
        const QString chunk = text.mid(pos, end - pos);
        for (const NerEntity& e : tagger->tag(chunk))
            out.push_back(NerSpan{pos + e.start, pos + e.stop, e.type, chunk.mid(e.start, e.stop - e.start)});
        pos = end;
    }
    return out;
}

std::vector<NerSpan> extract(const QString& text, qsizetype chunk_chars)
{
    static NamedEntityRecognizer recognizer(make_rule_tagger);
    return recognizer.extract(text, chunk_chars);
}

}  // namespace verdolina::anon
