#pragma once
// The per-case BM25 index over the anonymised document texts, the choice of
// fragments for a question and their <fragments> block.
//
//   auto idx = case_index(db, case_id, restore, QString::number(entities));
//   auto found = search(*idx, question);              // or search(*idx, q, {.k = 3})
//   QString block = fragments_xml(found);
//
// Ranking runs on restored text; only the anonymised fragment text leaves.
// An Index is built whole and never changed; the cache hands out shared
// pointers, so a replaced index stays valid for whoever still holds it.
#include "retrieval/fragments.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace verdolina::storage {
class Database;
}

namespace verdolina::retrieval {

inline constexpr int TOP_K = 8;
inline constexpr int BUDGET_TOKENS = 7000;
inline constexpr double BM25_K1 = 1.5;
inline constexpr double BM25_B = 0.75;

// The cases whose index the cache keeps; the least recently used goes.
inline constexpr std::size_t CACHE_CASES = 8;

struct DocRow {
    std::int64_t id = 0;
    std::optional<std::int64_t> pages;
    std::optional<QString> name;
    std::optional<QString> text;
};

using TermCounts = QHash<QString, int>;

struct Index {
    QString signature;
    std::vector<Fragment> fragments;
    std::vector<TermCounts> tf;
    std::vector<int> lengths;
    TermCounts df;

    double avg_len() const;
};

using Restore = std::function<QString(const QString&)>;

std::vector<DocRow> _case_documents(storage::Database& db, std::int64_t case_id);
QString signature(const std::vector<DocRow>& docs, const QString& extra = {});
std::shared_ptr<const Index> build_index(
    const std::vector<DocRow>& docs, const Restore& restore = {}, const QString& sig = {});
std::shared_ptr<const Index> case_index(
    storage::Database& db, std::int64_t case_id, const Restore& restore = {}, const QString& anon_version = {});
void drop_cache(std::optional<std::int64_t> case_id = std::nullopt);

std::vector<double> score(const Index& idx, const QString& query);

struct SearchLimits {
    int k = TOP_K;
    int budget_tokens = BUDGET_TOKENS;
};
std::vector<Fragment> search(const Index& idx, const QString& query, SearchLimits limits = {});

QString fragments_xml(const std::vector<Fragment>& fragments);

} // namespace verdolina::retrieval
