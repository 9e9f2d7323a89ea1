#pragma once
// The dictionary of one case: placeholder keys and their entries, each entry
// one row of table anon_map with its real value encrypted under the
// associated data "<case id>|<key>". Case 0 holds requests outside any case;
// a dictionary without a database lives in memory only.
//
// Several instances of one case (the window's, those of running tasks) agree
// through the table: a new entry's number is reserved in the table the moment
// the entry is made, and saving never overwrites a stored record that holds
// another value. All instances of one case on one database file share one
// re-entrant lock, always taken before the database's own lock.
//
// One instance is used by one thread at a time; two threads working on one
// case use two instances, which the case lock and the table keep consistent.
#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "anon/entity.h"
#include "util/error.h"

namespace verdolina::storage {
class Database;
class FieldCipher;
}  // namespace verdolina::storage

namespace verdolina::anon {

using EntityPtr = std::shared_ptr<Entity>;

// Rows of the case exist and not one of them can be read.
class DictionaryUnreadable : public Error {
public:
    using Error::Error;
    const char* type_name() const noexcept override { return "ValueError"; }
};

struct KnownForms;  // the anonymizer's cache of the dictionary's searchable forms

class AnonStore {
public:
    // Loads the rows of the case when `db` is given; `cipher` is then
    // required. Both must outlive the dictionary. Throws DictionaryUnreadable
    // when the case has rows and none of them decrypts.
    explicit AnonStore(std::int64_t case_id = 0, storage::Database* db = nullptr,
                       const storage::FieldCipher* cipher = nullptr);
    AnonStore(const AnonStore&) = delete;
    AnonStore& operator=(const AnonStore&) = delete;

    std::int64_t case_id() const { return case_id_; }
    storage::Database* db() const { return db_; }
    const storage::FieldCipher* cipher() const { return cipher_; }

    // Every entry known here, in the order loaded, refreshed or added.
    const std::vector<EntityPtr>& entities() const { return order_; }
    // Changes whenever an entry is added, removed or changed by the
    // dictionary's own operations (entries are changed by no one else).
    std::uint64_t version() const { return version_; }
    // The keys of the entries added or changed since the dictionary was at
    // `version`, oldest first, a key once per change; nothing when that can
    // no longer be told (an entry was removed since, or the log of changes
    // was cut past it): the reader then starts again from entities().
    std::optional<std::vector<QString>> changed_since(std::uint64_t version) const;
    EntityPtr entity(const QString& key) const;

    // Lookups in memory only: no lock, no table.
    EntityPtr find(const QString& category, const QString& norm) const;
    // The first stored person compatible with a reading, readings tried in
    // order; the reading that matched comes back with the entry.
    std::optional<std::pair<EntityPtr, PersonName>> find_person(const std::vector<PersonName>& candidates) const;
    // An organisation with the same comparison form, else a compatible person.
    EntityPtr find_value(const QString& real_value) const;

    // A new entry under the next free number of the category, reserved in
    // the table at once, or the entry that already holds the value under the
    // number another instance took first.
    EntityPtr add(const QString& category, const QString& value, const std::optional<PersonName>& person = {});
    // The entry of the value, found by comparison form or made; a new written
    // form joins its variants.
    EntityPtr get_or_add(const QString& category, const QString& value);
    // The entry of a compatible person (its missing name parts filled in) or
    // a new one, with the reading that matched. `candidates` must not be empty.
    std::pair<EntityPtr, PersonName> get_or_add_person(const QString& surface,
                                                       const std::vector<PersonName>& candidates);

    // The role shown in the entry's placeholders; set here, it wins over the
    // stored role at saving. std::out_of_range for a key not in the dictionary.
    void set_role(const QString& key, const std::optional<QString>& role);
    EntityPtr assign_role(const QString& real_value, const std::optional<QString>& role);

    // Reads the rows of the case (the constructor does this).
    void load();
    // Reads rows with keys not known yet; true when there were any.
    bool refresh();
    // Writes every changed entry in one transaction. A stored record under an
    // entry's key that holds another value, or cannot be read, is kept: the
    // entry's value moves to another key of its category.
    void save();

    // The real value of a key, a person's name in the case of the two-letter
    // mark; nothing for a key not in the dictionary.
    std::optional<QString> real_value(const QString& key, const QString& case_mark = {}) const;
    // Every placeholder of a known key replaced by its real value.
    QString restore(const QString& text) const;

    // Kept with the dictionary so that the compiled forms of its values
    // survive between analyses; owned and read by the anonymizer only.
    std::shared_ptr<KnownForms> known_forms;

private:
    struct Row {
        QString placeholder;
        std::optional<QByteArray> blob;
        QString category;
        std::optional<QString> role;
    };

    std::vector<Row> select_rows() const;
    EntityPtr row_entity(const Row& r) const;
    std::pair<int, int> take(const std::vector<Row>& rows);
    bool reserve(Entity& ent);
    void put(const EntityPtr& ent);
    void remove(const QString& key);
    void touch(const Entity& ent);
    QString aad(const QString& key) const;
    std::unique_lock<std::recursive_mutex> lock() const { return std::unique_lock(*lock_); }

    std::int64_t case_id_ = 0;
    storage::Database* db_ = nullptr;
    const storage::FieldCipher* cipher_ = nullptr;
    std::vector<EntityPtr> order_;
    QHash<QString, EntityPtr> by_key_;
    // Person entries by normalised surname, each in insertion order: a
    // reading with a surname can only match these and the entries without
    // one that have its given name and patronymic. A reading without a
    // surname can only match the entries with its given name and patronymic,
    // or without a given name those with neither surname nor given name and
    // its patronymic (PersonName::compatible): each is a bucket of its own,
    // so that no lookup reads a long list of persons whole.
    struct PersonIndex {
        using Bucket = std::vector<std::pair<std::size_t, EntityPtr>>;
        QHash<QString, Bucket> by_surname;
        QHash<QString, Bucket> by_name; // by name_key
        QHash<QString, Bucket> bare_by_name; // without a surname, by name_key
        QHash<QString, Bucket> bare_by_patronymic; // without a surname and a given name
        std::size_t next = 0;
        bool stale = false;
    };
    void index_person(const EntityPtr& ent) const;
    void note_surname(bool was_bare, const Entity& ent) const;
    mutable PersonIndex persons_;
    // Entries by category and comparison form, in insertion order; rebuilt
    // at the next lookup once an entry left or changed its form.
    static QString norm_key(const QString& category, const QString& norm) { return category + QChar(0x1F) + norm; }
    mutable QHash<QString, std::vector<EntityPtr>> by_norm_;
    mutable bool by_norm_stale_ = false;
    std::uint64_t version_ = 0;
    // (version the change gave, key) of each addition and change, so that a
    // reader of a large dictionary redoes only what moved. Kept short: the
    // older half goes once it is full, and `log_floor_` says how far back it
    // still reaches; `removed_at_` is the version the last removal gave.
    static constexpr std::size_t kLogLimit = 8192;
    std::vector<std::pair<std::uint64_t, QString>> log_;
    std::uint64_t log_floor_ = 0;
    std::uint64_t removed_at_ = 0;
    QHash<QString, int> counters_;
    std::set<QString> seen_;
    std::shared_ptr<std::recursive_mutex> lock_;
};

}  // namespace verdolina::anon
