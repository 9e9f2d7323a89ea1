#pragma once
// Fragments of a case document and the search terms of a text.
//
//   auto frags = chunk_document(17, "Договор.pdf", text, 3);  // page-aware, <= 2400 chars
//   QStringList t = terms("Договора купли-продажи");         // {"договор", "купля", "продажа"}
//
// Every length here counts code points. lemma() shares one process-wide
// memo of normal forms, safe for concurrent callers; the rest are plain
// functions of their arguments.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace verdolina::anon {
class MorphAnalyzer;
}

namespace verdolina::retrieval {

inline constexpr int CHUNK_CHARS = 2400;
inline constexpr double CHARS_PER_TOKEN = 3.5;

struct Fragment {
    std::int64_t document_id = 0;
    QString name;
    std::optional<int> page;
    QString text;
    int order = 0;
    double score = 0.0;

    // ceil(code points / CHARS_PER_TOKEN).
    int tokens() const;
    // «name», стр. N — or «name» without a page (or with page 0).
    QString label() const;
    bool operator==(const Fragment&) const = default;
};

struct PageText {
    std::optional<int> page;
    QString text;
    bool operator==(const PageText&) const = default;
};

bool is_stopword(const QString& word);

QString lemma(const QString& word);
QStringList terms(const QString& text);

std::vector<PageText> split_pages(const QString& text, std::optional<std::int64_t> pages = std::nullopt);
QStringList _hard_split(const QString& para, int size);
QStringList chunk_text(const QString& text, int size = CHUNK_CHARS);
std::vector<Fragment> chunk_document(std::int64_t document_id, const QString& name, const QString& text,
    std::optional<std::int64_t> pages = std::nullopt, int size = CHUNK_CHARS);

namespace detail {
// lemma() without the memo, over the analyser that `analyzer` gives (it may
// throw; any failure leaves the word unchanged).
QString lemma_uncached(const QString& word, const std::function<const anon::MorphAnalyzer&()>& analyzer);
// terms() with another lemmatiser (the analyser-missing case in tests).
QStringList terms_with(const QString& text, const std::function<QString(const QString&)>& lemmatize);
} // namespace detail

} // namespace verdolina::retrieval
