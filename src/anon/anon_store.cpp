/*
 * Maps real values found in a case's text to numbered placeholder keys and back, with an encrypted
 * table row behind each key when a database is given. Rows are decrypted into entries, and each
 * addition goes through put(), which feeds the key map, the ordered list, the change log and the
 * lookup indexes. Lookups read only those memory structures; the indexes are rebuilt lazily after
 * being marked stale. A value not found is looked for again under the case lock after refresh(),
 * and only then does add() reserve a number in the table. save() later writes dirty entries in one
 * transaction and moves values whose key turned out to be taken.
 */
#include "anon/anon_store.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <tuple>

#include "anon/names.h"
#include "logs/log.h"
#include "storage/database.h"
#include "storage/field_cipher.h"
#include "util/path.h"
#include "util/text.h"

namespace verdolina::anon {

namespace {

constexpr const char* kSelectCase =
    "SELECT placeholder, real_value_encrypted, category, role FROM anon_map WHERE case_id=?";
// save() reads this row by position, 0 to 3, so the order of the columns must stay as it is.
constexpr const char* kSelectOne =
    "SELECT placeholder, real_value_encrypted, category, role FROM anon_map WHERE case_id=? AND placeholder=?";
// DO NOTHING turns a taken key into zero changed rows instead of an error; reserve() and save()
// recognise a lost race by that count.
constexpr const char* kInsert =
    "INSERT INTO anon_map(case_id, placeholder, real_value_encrypted, category, role) VALUES(?,?,?,?,?) "
    "ON CONFLICT(case_id, placeholder) DO NOTHING";
constexpr const char* kUpdate = "UPDATE anon_map SET real_value_encrypted=?, role=? WHERE case_id=? AND placeholder=?";

// These category texts are stored in the rows and begin the keys, as in ФИО_1, so changing one
// would cut the code off from existing records.
const QString kPerson = QStringLiteral("ФИО");
const QString kOrg = QStringLiteral("ОРГ");

logs::Logger& log()
{
    static logs::Logger logger = logs::get_logger("anon");
    return logger;
}

// The case locks of the process: one re-entrant lock per (database file,
// case), shared by every dictionary of that case; never removed.
std::shared_ptr<std::recursive_mutex> case_lock(const storage::Database& db, std::int64_t case_id)
{
    // Protects only the map below, for the moment of the lookup; the returned lock itself is taken
    // later by the caller.
    static std::mutex guard;
    static std::map<std::pair<QString, std::int64_t>, std::shared_ptr<std::recursive_mutex>> locks;
    const auto id = std::make_pair(util::path_to_qstring(db.path()), case_id);
    std::lock_guard hold(guard);
    // A new id gets a null pointer here, filled in while the guard is still held, so two threads
    // asking at once receive the same lock.
    auto& slot = locks[id];
    if (!slot)
        slot = std::make_shared<std::recursive_mutex>();
    return slot;
}

// The number after the key's last underscore, when it is a decimal integer.
std::optional<int> key_number(const QString& key)
{
    const qsizetype us = key.lastIndexOf(u'_');
    if (us < 0)
        return std::nullopt;
    // "ФИО_12" gives 12; "ФИО_" and "ФИО_1a" give nothing. Requiring digits throughout also
    // refuses "ФИО_-3", which toInt alone would accept.
    const QString tail = key.mid(us + 1);
    if (tail.isEmpty() || !std::all_of(tail.begin(), tail.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    bool ok = false;
    // A number too large for int clears ok, so such a key does not move the counter.
    const int n = tail.toInt(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

QString json_text(const util::Json& j, const char* member)
{
    // A missing member throws from at(), one of another type throws below; row_entity() catches
    // both and treats the row as unreadable.
    const util::Json& v = j.at(member);
    if (!v.is_string())
        throw std::invalid_argument("member is not text");
    return util::qs(v.get<std::string>());
}

bool empty_json(const util::Json& v)
{
    return v.is_null() || ((v.is_array() || v.is_object() || v.is_string()) && v.empty());
}

}  // namespace

AnonStore::AnonStore(std::int64_t case_id, storage::Database* db, const storage::FieldCipher* cipher)
    : case_id_(case_id), db_(db), cipher_(cipher)
{
    if (db_ && !cipher_)
        throw std::invalid_argument("a dictionary with a database needs the field cipher");
    // A dictionary in memory gets a lock of its own, so lock() never has to deal with a null
    // pointer.
    lock_ = db_ ? case_lock(*db_, case_id_) : std::make_shared<std::recursive_mutex>();
    if (db_)
        load();
}

// An unknown key gives a null pointer.
EntityPtr AnonStore::entity(const QString& key) const { return by_key_.value(key); }

// Binds a blob to its case and key, for example "7|ФИО_3": a blob copied to another row no longer
// decrypts. Any change of this format makes the rows already stored unreadable.
QString AnonStore::aad(const QString& key) const { return QString::number(case_id_) + u'|' + key; }

void AnonStore::put(const EntityPtr& ent)
{
    // Replacing an entry goes through remove(), which takes the old object out of the list and
    // marks both indexes stale; the new one goes to the end of the order.
    if (by_key_.contains(ent->key))
        remove(ent->key);
    by_key_.insert(ent->key, ent);
    order_.push_back(ent);
    touch(*ent);
    // A stale index is rebuilt from order_, which already holds this entry, so adding it here is
    // needed only while the index is current. The same goes for the index below.
    if (!persons_.stale)
        index_person(ent);
    if (!by_norm_stale_)
        by_norm_[norm_key(ent->category, ent->norm)].push_back(ent);
}

void AnonStore::remove(const QString& key)
{
    if (!by_key_.remove(key))
        return;
    order_.erase(std::remove_if(order_.begin(), order_.end(), [&](const EntityPtr& e) { return e->key == key; }),
                 order_.end());
    // A removal leaves no line in the log. Instead it raises removed_at_ to the new version, so
    // changed_since() refuses every earlier version and the reader starts again.
    removed_at_ = ++version_;
    persons_.stale = true;
    by_norm_stale_ = true;
}

void AnonStore::touch(const Entity& ent)
{
    ++version_;
    if (log_.size() >= kLogLimit) {
        const auto half = log_.begin() + static_cast<std::ptrdiff_t>(kLogLimit / 2);
        // The floor is the version of the last change dropped. If the log holds versions 1 to
        // 8192, the first 4096 go and the floor becomes 4096: a reader at 4096 still gets
        // everything from 4097 on, one at 4095 is refused.
        log_floor_ = (half - 1)->first;
        log_.erase(log_.begin(), half);
    }
    log_.emplace_back(version_, ent.key);
}

std::optional<std::vector<QString>> AnonStore::changed_since(std::uint64_t version) const
{
    if (version < removed_at_ || version < log_floor_ || version > version_)
        return std::nullopt;
    // Versions in the log only grow, so a binary search finds the first change after the given
    // one. With changes at 4, 6 and 7, a reader at 5 gets the keys of 6 and 7; a reader at the
    // current version gets an empty list, not nullopt.
    const auto first = std::upper_bound(log_.begin(), log_.end(), version,
                                        [](std::uint64_t v, const auto& change) { return v < change.first; });
    std::vector<QString> keys;
    keys.reserve(static_cast<std::size_t>(log_.end() - first));
    for (auto it = first; it != log_.end(); ++it)
        keys.push_back(it->second);
    return keys;
}

namespace {

// An absent part and an empty one both count as not set.
bool is_set(const std::optional<QString>& part)
{
    return part && !part->isEmpty();
}

// A given name with its patronymic, which a reading without a surname shares
// with every entry it is compatible with: the patronymic's absence and its
// empty form are told apart, as compatible() tells them.
QString name_key(const PersonName& p)
{
    // The name must be present: callers check it with is_set() first. Иван without a patronymic
    // ends in "0" after the separator, Иван Петрович in "1Петрович", so the two land in different
    // buckets.
    return *p.name + u'\x1f' + (p.patronymic ? u'1' + *p.patronymic : QStringLiteral("0"));
}

}  // namespace

void AnonStore::index_person(const EntityPtr& ent) const
{
    // The number is drawn before any entry is passed over, and one entry has the same number in
    // all its buckets. find_person() relies on this to walk two buckets in insertion order; gaps
    // do no harm.
    const std::size_t seq = persons_.next++;
    if (ent->category != kPerson || !ent->person)
        return;
    const PersonName& p = *ent->person;
    const auto surname = p.norm_surname();
    if (surname)
        persons_.by_surname[*surname].emplace_back(seq, ent);
    // An entry with both surname and given name is in by_surname and by_name at once, since a
    // reading may lack the surname. An entry with no surname, given name or patronymic is in no
    // bucket and is not found by find_person().
    if (is_set(p.name)) {
        persons_.by_name[name_key(p)].emplace_back(seq, ent);
        if (!surname)
            persons_.bare_by_name[name_key(p)].emplace_back(seq, ent);
    } else if (!surname && is_set(p.patronymic)) {
        persons_.bare_by_patronymic[*p.patronymic].emplace_back(seq, ent);
    }
}

// An entry without a surname that merging gave one belongs to another
// bucket of the person index: rebuild it at the next lookup.
void AnonStore::note_surname(bool was_bare, const Entity& ent) const
{
    // The caller must take was_bare before merging; afterwards the change can no longer be seen.
    if (was_bare && ent.person && ent.person->norm_surname())
        persons_.stale = true;
}

// --- reading the table ---------------------------------------------------

std::vector<AnonStore::Row> AnonStore::select_rows() const
{
    std::vector<Row> rows;
    for (const storage::DbRow& r : db_->query(kSelectCase, {case_id_})) {
        const storage::DbValue& blob = r["real_value_encrypted"];
        // A value that is not a blob still yields a row, without a blob, so that take() marks its
        // key as used and counts it as unreadable.
        rows.push_back(Row{r.to_text("placeholder"), blob.is_blob() ? std::optional(blob.to_blob()) : std::nullopt,
                           r.to_text("category"), r.opt_text("role")});
    }
    return rows;
}

// Gives a null pointer for a row that cannot be read, and leaves the dictionary itself untouched,
// so save() can also use it to look at a stored record.
EntityPtr AnonStore::row_entity(const Row& r) const
{
    const QString key = r.placeholder;
    try {
        if (!r.blob)
            return nullptr;
        const util::Json j = util::parse(cipher_->decrypt_str(*r.blob, aad(key)));
        auto ent = std::make_shared<Entity>();
        ent->key = key;
        ent->category = r.category;
        ent->canonical = json_text(j, "canonical");
        ent->norm = json_text(j, "norm");
        if (j.contains("variants") && !empty_json(j["variants"]))
            for (const util::Json& v : j["variants"])
                ent->variants.insert(util::qs(v.get<std::string>()));
        // The role comes from its own column, not from the decrypted JSON.
        ent->role = r.role;
        if (j.contains("person") && !empty_json(j["person"]))
            ent->person = PersonName::from_dict(j["person"]);
        // The entry equals its row at this point, so save() has nothing to write for it.
        ent->dirty = false;
        ent->role_dirty = false;
        return ent;
    } catch (const std::exception&) {
        // Damaged blob, another key, another row's associated data,
        // malformed JSON: the row is unreadable, and that is all.
        return nullptr;
    }
}

// Returns the counts of readable and unreadable rows; the callers decide what the latter mean.
std::pair<int, int> AnonStore::take(const std::vector<Row>& rows)
{
    int ok = 0;
    int bad = 0;
    for (const Row& r : rows) {
        // The number stays taken even when the row cannot be read.
        seen_.insert(r.placeholder);
        // The counter keeps the highest number met, not the count of rows: after keys 1 and 5 the
        // next addition tries 6, and the gap is not filled.
        if (const auto n = key_number(r.placeholder))
            counters_[r.category] = std::max(counters_.value(r.category, 0), *n);
        EntityPtr ent = row_entity(r);
        if (!ent) {
            ++bad;
            continue;
        }
        ++ok;
        put(ent);
    }
    return {ok, bad};
}

void AnonStore::load()
{
    std::pair<int, int> counts;
    {
        auto hold = lock();
        counts = take(select_rows());
    }
    const auto [ok, bad] = counts;
    // Also the way out for a case with no rows at all, which is a valid empty dictionary.
    if (bad == 0)
        return;
    // Some rows exist and none could be read. With at least one readable row the dictionary works
    // on with what it has and only logs the rest.
    if (ok == 0)
        throw DictionaryUnreadable(QStringLiteral("словарь обезличивания дела не расшифровывается"));
    log()->warn("anon_map: {} unreadable record(s) skipped, case={}", bad, case_id_);
}

bool AnonStore::refresh()
{
    if (!db_)
        return false;
    auto hold = lock();
    std::vector<Row> fresh;
    // seen_ also holds the keys of unreadable rows, so these are reported once and not at every
    // refresh. Rows of known keys are passed over, so changes made to them elsewhere are not
    // picked up here.
    for (Row& r : select_rows())
        if (!seen_.contains(r.placeholder) && !by_key_.contains(r.placeholder))
            fresh.push_back(std::move(r));
    if (fresh.empty())
        return false;
    const auto [ok, bad] = take(fresh);
    (void)ok;
    if (bad > 0)
        log()->warn("anon_map: {} unreadable record(s) skipped, case={}", bad, case_id_);
    // True even when none of the new rows could be read: their numbers are taken all the same.
    return true;
}

// --- lookups -------------------------------------------------------------

EntityPtr AnonStore::find(const QString& category, const QString& norm) const
{
    // The method is const but may rebuild the mutable index, so even two lookups on one instance
    // must not run at the same time.
    if (by_norm_stale_) {
        by_norm_.clear();
        for (const EntityPtr& e : order_)
            by_norm_[norm_key(e->category, e->norm)].push_back(e);
        by_norm_stale_ = false;
    }
    const auto it = by_norm_.constFind(norm_key(category, norm));
    if (it == by_norm_.constEnd())
        return nullptr;
    // The bucket keeps insertion order, so of several entries with one form the oldest is
    // returned.
    for (const EntityPtr& e : *it)
        if (e->category == category && e->norm == norm)
            return e;
    return nullptr;
}

std::optional<std::pair<EntityPtr, PersonName>> AnonStore::find_person(const std::vector<PersonName>& candidates) const
{
    if (persons_.stale) {
        // The fresh index also starts numbering again from zero, which is right because the whole
        // of order_ is indexed anew.
        persons_ = PersonIndex{};
        for (const EntityPtr& e : order_)
            index_person(e);
    }
    using Bucket = PersonIndex::Bucket;
    static const Bucket none;
    const auto bucket = [](const QHash<QString, Bucket>& index, const QString& key) -> const Bucket& {
        const auto it = index.constFind(key);
        return it == index.constEnd() ? none : *it;
    };
    // The order of readings outranks that of entries: an entry matching the first reading wins
    // over an older one that matches only the second.
    for (const PersonName& c : candidates) {
        const bool named = is_set(c.name);
        if (const auto surname = c.norm_surname()) {
            // Entries with another surname are never compatible: only those
            // with this one and those without any that share its given name
            // and patronymic are tried, in their order.
            const Bucket& same = bucket(persons_.by_surname, *surname);
            // A surname without a given name is tried only against entries with that surname.
            const Bucket& bare = named ? bucket(persons_.bare_by_name, name_key(c)) : none;
            std::size_t i = 0;
            std::size_t j = 0;
            while (i < same.size() || j < bare.size()) {
                // Merges the two buckets by sequence number: with 2 and 7 in same and 4 in bare,
                // the entries are tried as 2, 4, 7. An exhausted bucket gives way to the other.
                const bool take_same = j == bare.size() || (i < same.size() && same[i].first < bare[j].first);
                const EntityPtr& e = take_same ? same[i++].second : bare[j++].second;
                if (e->person->compatible(c))
                    return std::make_pair(e, c);
            }
            continue;
        }
        // Without a surname, the given name picks the bucket; failing that, the patronymic; with
        // neither, nothing is tried.
        const Bucket& matching = named                ? bucket(persons_.by_name, name_key(c))
                                 : is_set(c.patronymic) ? bucket(persons_.bare_by_patronymic, *c.patronymic)
                                                        : none;
        for (const auto& [seq, e] : matching)
            if (e->person->compatible(c))
                return std::make_pair(e, c);
    }
    return std::nullopt;
}

EntityPtr AnonStore::find_value(const QString& real_value) const
{
    // Organisations are looked up first, so a text that fits both an organisation and a person
    // gives the organisation.
    if (EntityPtr org = find(kOrg, normalize(kOrg, real_value)))
        return org;
    const std::vector<PersonName> readings = parse_person(real_value);
    if (readings.empty())
        return nullptr;
    const auto hit = find_person(readings);
    return hit ? hit->first : nullptr;
}

// --- additions -----------------------------------------------------------

bool AnonStore::reserve(Entity& ent)
{
    const QByteArray blob = cipher_->encrypt_str(QString::fromStdString(ent.to_json()), aad(ent.key));
    // The insert itself decides who owns the number: one changed row means it is ours, zero that
    // the key already exists. The flags below change only after success.
    const auto changed = db_->run(kInsert, {case_id_, ent.key, blob, ent.category, ent.role});
    if (changed != 1)
        return false;
    ent.dirty = false;
    seen_.insert(ent.key);
    return true;
}

EntityPtr AnonStore::add(const QString& category, const QString& value, const std::optional<PersonName>& person)
{
    // A person is stored under the name built from its parts, while the text as written is kept
    // among the variants.
    const QString canonical = person ? person->display() : value;
    const QString norm = normalize(category, canonical);
    auto hold = lock();
    int n = counters_.value(category, 0);
    for (;;) {
        ++n;
        const QString key = category + u'_' + QString::number(n);
        // seen_ covers numbers whose rows could not be read or that others hold. If 5 is refused
        // and the refresh brings in 5, 6 and 7, the loop passes over 6 and 7 and tries 8, unless
        // the entry under 5 holds this very value.
        if (by_key_.contains(key) || seen_.contains(key))
            continue;
        auto ent = std::make_shared<Entity>();
        ent->key = key;
        ent->category = category;
        ent->canonical = canonical;
        ent->norm = norm;
        ent->variants = {value};
        ent->person = person;
        if (!db_ || reserve(*ent)) {
            // The maximum is taken again because a refresh in this loop may have raised the
            // counter.
            counters_[category] = std::max(counters_.value(category, 0), n);
            put(ent);
            return ent;
        }
        // Another instance took the number first: its entry may be ours.
        refresh();
        // The refused number counts as taken even if its row has vanished by the time of the
        // refresh.
        seen_.insert(key);
        // Null when the row is unreadable or gone; the loop then goes on to the next number.
        EntityPtr stored = by_key_.value(key);
        if (stored && stored->same_value(*ent)) {
            counters_[category] = std::max(counters_.value(category, 0), n);
            if (!stored->variants.contains(value)) {
                stored->variants.insert(value);
                stored->dirty = true;
                touch(*stored);
            }
            return stored;
        }
    }
}

EntityPtr AnonStore::get_or_add(const QString& category, const QString& value)
{
    EntityPtr ent = find(category, normalize(category, value));
    if (!ent) {
        // The first lookup ran without the lock, so another instance may have added the value
        // since. The lock is held through refresh, second lookup and add(), which takes it again;
        // this needs it to be re-entrant.
        auto hold = lock();
        if (refresh())
            ent = find(category, normalize(category, value));
        if (!ent)
            return add(category, value);
    }
    if (ent->variants.contains(value))
        return ent;
    ent->variants.insert(value);
    ent->dirty = true;
    // The longest written form stands for the organisation; on equal length the earlier one stays.
    // The comparison form needs no update, because the entry was found by the form of this same
    // value.
    if (category == kOrg && util::code_points(value) > util::code_points(ent->canonical))
        ent->canonical = value;
    touch(*ent);
    return ent;
}

std::pair<EntityPtr, PersonName> AnonStore::get_or_add_person(const QString& surface,
                                                              const std::vector<PersonName>& candidates)
{
    if (candidates.empty())
        throw std::invalid_argument("get_or_add_person needs at least one reading");
    auto hold = lock();
    auto hit = find_person(candidates);
    if (!hit && refresh())
        hit = find_person(candidates);
    if (hit) {
        auto& [ent, candidate] = *hit;
        // Must be read before merge(), which may fill in the surname.
        const bool bare = !ent->person->norm_surname();
        const auto parts = [](const PersonName& p) {
            return std::array{p.surname, p.name, p.patronymic, p.name_initial, p.patr_initial, p.gender};
        };
        // A copy of the parts, which merge() below changes in place.
        const auto parts_before = parts(*ent->person);
        ent->person->merge(candidate);
        note_surname(bare, *ent);
        // So does one that merging gave a given name or a patronymic.
        if (parts(*ent->person)[1] != parts_before[1] || parts(*ent->person)[2] != parts_before[2])
            persons_.stale = true;
        // The written name is made of the parts: it changes only with them.
        const bool changed = parts(*ent->person) != parts_before;
        // Both stay empty when no part changed, so the comparison below then finds no difference.
        QString before, after;
        if (changed) {
            PersonName was;
            const auto& [surname, name, patronymic, name_initial, patr_initial, gender] = parts_before;
            std::tie(was.surname, was.name, was.patronymic, was.name_initial, was.patr_initial, was.gender) =
                std::tie(surname, name, patronymic, name_initial, patr_initial, gender);
            before = was.display();
            after = ent->person->display();
        }
        if (after != before) {
            ent->canonical = after;
            ent->norm = normalize(kPerson, after);
            ent->dirty = true;
            // The index still holds the entry under its old form, so find() would miss the new one
            // without a rebuild.
            by_norm_stale_ = true;
        }
        // A name part filled in gives the entry new forms to find.
        if (changed)
            touch(*ent);
        if (!ent->variants.contains(surface)) {
            ent->variants.insert(surface);
            ent->dirty = true;
            touch(*ent);
        }
        return {ent, candidate};
    }
    // Only the name parts travel into the entry, not the reading's case.
    const PersonName copy = PersonName::from_dict(candidates.front().to_dict());
    return {add(kPerson, surface, copy), candidates.front()};
}

void AnonStore::set_role(const QString& key, const std::optional<QString>& role)
{
    const EntityPtr ent = by_key_.value(key);
    if (!ent)
        throw std::out_of_range("no dictionary entry under this key");
    ent->role = role;
    ent->dirty = true;
    // Stays set until a save succeeds; on a key conflict it tells save() to carry the role over to
    // the entry that takes the value.
    ent->role_dirty = true;
}

EntityPtr AnonStore::assign_role(const QString& real_value, const std::optional<QString>& role)
{
    // A value not in the dictionary gives a null pointer and changes nothing, unlike set_role(),
    // which throws for an unknown key.
    EntityPtr ent = find_value(real_value);
    if (ent)
        set_role(ent->key, role);
    return ent;
}

// --- saving --------------------------------------------------------------

void AnonStore::save()
{
    if (!db_)
        return;
    auto hold = lock();
    std::vector<EntityPtr> conflicts;
    // Flags cleared inside the transaction, put back when it rolls back, so
    // that a later save still writes those entries.
    std::vector<std::pair<EntityPtr, bool>> cleared;
    // Conflicts are only collected here and resolved after the transaction, since refresh() and
    // add() go to the database on their own.
    const auto conflict = [&](const EntityPtr& ent) {
        log()->warn("anon_map: placeholder conflict, stored record kept, case={}", case_id_);
        conflicts.push_back(ent);
    };
    const std::vector<EntityPtr> entries = order_;
    try {
        db_->transaction([&](storage::DbConnection& conn) {
            for (const EntityPtr& ent : entries) {
                if (!ent->dirty)
                    continue;
                // The row is read again inside the transaction because another instance may have
                // written or removed it since it was loaded.
                std::optional<storage::DbValues> row = conn.execute(kSelectOne, {case_id_, ent->key}).fetchone();
                if (row) {
                    const storage::DbValue& blob = (*row)[1];
                    const Row stored{(*row)[0].to_text(), blob.is_blob() ? std::optional(blob.to_blob()) : std::nullopt,
                                     (*row)[2].to_text(), (*row)[3].opt_text()};
                    EntityPtr other = row_entity(stored);
                    // An unreadable record counts as another value: it may belong to someone, so
                    // it is not overwritten.
                    if (!other || !ent->same_value(*other)) {
                        conflict(ent);
                        continue;
                    }
                    // Same value on both sides: the stored record is merged into ours before the
                    // update, so that the write does not simply replace what another instance
                    // saved.
                    const bool bare = ent->person && !ent->person->norm_surname();
                    ent->merge_from(*other);
                    note_surname(bare, *ent);
                    touch(*ent);
                    by_norm_stale_ = true;
                }
                const QByteArray blob = cipher_->encrypt_str(QString::fromStdString(ent->to_json()), aad(ent->key));
                // An entry whose row is gone is inserted anew under its old key.
                const std::int64_t changed =
                    row ? conn.execute(kUpdate, {blob, ent->role, case_id_, ent->key}).rowcount()
                        : conn.execute(kInsert, {case_id_, ent->key, blob, ent->category, ent->role}).rowcount();
                // Another process inserted or removed the row between the
                // re-read and the write: the value is not stored.
                if (changed != 1) {
                    conflict(ent);
                    continue;
                }
                seen_.insert(ent->key);
                // The role flag is recorded before it is cleared, because it differs between
                // entries; dirty was true for each one that got here.
                cleared.emplace_back(ent, ent->role_dirty);
                ent->dirty = false;
                ent->role_dirty = false;
            }
        });
    } catch (...) {
        // Entries in conflict need no repair, as their flags were not cleared.
        for (auto& [ent, role_dirty] : cleared) {
            ent->dirty = true;
            ent->role_dirty = role_dirty;
        }
        throw;
    }
    for (const EntityPtr& ent : conflicts) {
        remove(ent->key);
        // refresh() skips keys in seen_ and keys still in the dictionary, so both the removal
        // above and this line are needed for the stored record to be read in. If our ФИО_3 holds A
        // and the table's holds B, ФИО_3 becomes B here and A moves on to a new number.
        seen_.erase(ent->key);
        refresh();
        // Puts the key back even if no row was found, so that add() does not hand it out again.
        seen_.insert(ent->key);
        EntityPtr target = add(ent->category, ent->canonical, ent->person);
        target->variants.insert(ent->variants.begin(), ent->variants.end());
        touch(*target);
        if (ent->role_dirty) {
            target->role = ent->role;
            target->role_dirty = true;
        }
        // add() has stored the entry, but without the variants and role copied just now, so it
        // must be written once more.
        target->dirty = true;
    }
    // The second pass writes the moved entries under the same re-entrant lock. It may meet
    // conflicts of its own, and the calls end with a pass that has none.
    if (!conflicts.empty())
        save();
}

// --- restoration ---------------------------------------------------------

std::optional<QString> AnonStore::real_value(const QString& key, const QString& case_mark) const
{
    const EntityPtr ent = by_key_.value(key);
    if (!ent)
        return std::nullopt;
    // Only persons are inflected; an empty mark, or a person entry without name parts, gives the
    // canonical form.
    if (ent->category == kPerson && ent->person && !case_mark.isEmpty())
        return inflect_person(*ent->person, case_mark);
    return ent->canonical;
}

QString AnonStore::restore(const QString& text) const
{
    return PLACEHOLDER_RE().sub(text, [&](const util::RegexMatch& m) {
        // The key is put together from the category and number groups, the same shape add() gives
        // it. A placeholder of an unknown key stays in the text as it was.
        const auto value = real_value(m.group(QStringLiteral("cat")) + u'_' + m.group(QStringLiteral("n")),
                                      m.group(QStringLiteral("case")));
        return value ? *value : m.group(0);
    });
}

}  // namespace verdolina::anon
