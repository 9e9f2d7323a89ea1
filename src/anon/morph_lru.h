#pragma once
// A memo of computed values with a fixed number of entries; adding to a full
// memo evicts the least recently used entry. Lookups and inserts are under a
// mutex; the value is computed outside it, so a slow computation never blocks
// other readers, and a computation that throws stores nothing.
#include <QHash>  // std::hash for QString keys
#include <QString>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace verdolina::anon {

template <class Key, class Value>
class LruMemo {
public:
    explicit LruMemo(std::size_t capacity) : capacity_(capacity) {}

    template <class Compute>
    Value get(const Key& key, Compute&& compute)
    {
        {
            std::lock_guard lock(mutex_);
            auto it = index_.find(key);
            if (it != index_.end()) {
                order_.splice(order_.begin(), order_, it->second);
                return it->second->second;
            }
        }
        Value value = compute(key);
        std::lock_guard lock(mutex_);
        if (index_.find(key) == index_.end()) {
            order_.emplace_front(key, value);
            index_.emplace(key, order_.begin());
            if (order_.size() > capacity_) {
                index_.erase(order_.back().first);
                order_.pop_back();
            }
        }
        return value;
    }

    std::size_t size() const
    {
        std::lock_guard lock(mutex_);
        return order_.size();
    }

    void clear()
    {
        std::lock_guard lock(mutex_);
        index_.clear();
        order_.clear();
    }

private:
    using Entry = std::pair<Key, Value>;
    std::size_t capacity_;
    mutable std::mutex mutex_;
    std::list<Entry> order_;  // most recently used first
    std::unordered_map<Key, typename std::list<Entry>::iterator> index_;
};

// The answers a thread got last, in front of a shared memo, which is read
// under its lock: the words of a text are asked of again and again. Kept by
// platform::thread_object, one for each `Use`: a type names its use, since
// one type is one object per thread.
template <class Value, class Use = void>
struct RecentAnswers {
    struct Slot {
        bool set = false;
        QString word;
        Value value {};
    };
    static constexpr std::size_t kSlots = 1024;
    std::array<Slot, kSlots> recent;

    // A word's slot, by a hash of a few steps a character: the words are
    // short and asked of millions of times, and a slot needs no seeded hash.
    static std::size_t slot_of(const QString& word)
    {
        std::uint32_t h = 2166136261u;
        for (const QChar c : word)
            h = (h ^ c.unicode()) * 16777619u;
        return (h ^ (h >> 16)) % kSlots;
    }

    // Whether two words are equal, read here: most askers pass the very
    // string the slot keeps, a token's, and the rest are a few letters long.
    static bool same(const QString& a, const QString& b)
    {
        if (a.size() != b.size())
            return false;
        const QChar* x = a.constData();
        const QChar* y = b.constData();
        return x == y || std::equal(x, x + a.size(), y);
    }

    // The answer for `word`, from here or from `ask`.
    template <class Ask>
    Value get(const QString& word, Ask&& ask)
    {
        Slot& slot = recent[slot_of(word)];
        if (slot.set && same(slot.word, word))
            return slot.value;
        const Value value = ask();
        slot = Slot { true, word, value };
        return value;
    }
};

}  // namespace verdolina::anon
