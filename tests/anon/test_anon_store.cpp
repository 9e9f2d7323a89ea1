// The per-case dictionary on a real encrypted database: numbering, reading
// damaged rows, agreement between instances, saving with conflicts and
// rollbacks, and restoration.
#include <gtest/gtest.h>

#include <set>

#include "anon/anon_store.h"
#include "anon/names.h"
#include "anon_fixture.h"

using namespace verdolina;
using namespace verdolina::anon;
using verdolina::testing::CaseDb;
using verdolina::testing::q;

namespace {

// The stored JSON of a row, decrypted with the associated data of its place.
QString stored_json(CaseDb& c, std::int64_t case_id, const QString& key)
{
    // The result is dereferenced unchecked, so callers may ask only for a row that is already
    // stored.
    const auto row = c.db->query_one("SELECT real_value_encrypted FROM anon_map WHERE case_id=? AND placeholder=?",
                                     {case_id, key});
    // The associated data has to be rebuilt exactly as the store builds it, for example
    // "12|ОРГ_1". Decryption throws when either the case or the key differs.
    return c.cipher.decrypt_str(row->to_blob("real_value_encrypted"), QString::number(case_id) + u'|' + key);
}

// Stores the blob as given, with no encryption and no role, so a test can plant garbage or a blob
// copied from elsewhere. Stores that already exist are not told about the row.
void put_row(CaseDb& c, std::int64_t case_id, const QString& key, const QByteArray& blob, const char* category)
{
    c.db->run("INSERT INTO anon_map(case_id, placeholder, real_value_encrypted, category) VALUES(?,?,?,?)",
              {case_id, key, blob, q(category)});
}

// A row written the way another instance or process would write it.
void put_value(CaseDb& c, std::int64_t case_id, const QString& key, const char* category, const char* value)
{
    Entity e;
    e.key = key;
    e.category = q(category);
    e.canonical = q(value);
    // The norm is computed as for a real entry, because values are matched by norm: "ООО
    // «Ромашка»" has to be stored with "ромашка" to be recognised under another legal form.
    e.norm = normalize(e.category, e.canonical);
    e.variants = {e.canonical};
    put_row(c, case_id, key,
            c.cipher.encrypt_str(QString::fromStdString(e.to_json()), QString::number(case_id) + u'|' + key),
            category);
}

// A written name may be read in several ways, so the whole list goes to the store. An empty list
// is reported with the name, but the test runs on.
std::vector<PersonName> readings(const char* name)
{
    auto r = parse_person(q(name));
    EXPECT_FALSE(r.empty()) << name;
    return r;
}

}  // namespace

TEST(AnonStoreNumbering, PerCategoryFromOneAndReservedAtOnce)
{
    CaseDb c;
    AnonStore store(12, c.db.get(), &c.cipher);
    EXPECT_EQ(store.get_or_add_person(q("Иванов Иван Петрович"), readings("Иванов Иван Петрович")).first->key,
              q("ФИО_1"));
    EXPECT_EQ(store.get_or_add(q("ОРГ"), q("ООО «Ромашка»"))->key, q("ОРГ_1"));
    EXPECT_EQ(store.get_or_add(q("ОРГ"), q("ООО «Лютик»"))->key, q("ОРГ_2"));
    // Each category has its own counter: after ФИО_1, ОРГ_1 and ОРГ_2 the first ИНН is still
    // number 1.
    EXPECT_EQ(store.get_or_add(q("ИНН"), q("500100732259"))->key, q("ИНН_1"));

    // Each new entry is a row at once, clean, its value only encrypted and
    // bound to "<case>|<key>".
    EXPECT_EQ(c.rows(12), 4);
    for (const EntityPtr& e : store.entities())
        EXPECT_FALSE(e->dirty) << e->key.toStdString();
    // The comparison is of the whole text, so it also fixes field order, spacing and the explicit
    // null for a missing person. The norm has lost the legal form, the quotes and the capital.
    EXPECT_EQ(stored_json(c, 12, q("ОРГ_1")),
              q(R"({"canonical": "ООО «Ромашка»", "norm": "ромашка", "variants": ["ООО «Ромашка»"], "person": null})"));
    const QByteArray blob =
        c.db->query_one("SELECT real_value_encrypted FROM anon_map WHERE placeholder='ОРГ_1'")->to_blob(
            "real_value_encrypted");
    EXPECT_EQ(blob.indexOf(QByteArray("Ромашка")), -1);
    // Only one half of the associated data is wrong in each attempt: first the case (13 for 12),
    // then the key (ОРГ_2 for ОРГ_1). Both halves must therefore take part in the binding.
    EXPECT_ANY_THROW(c.cipher.decrypt_str(blob, q("13|ОРГ_1")));
    EXPECT_ANY_THROW(c.cipher.decrypt_str(blob, q("12|ОРГ_2")));

    // Known forms and new written forms of one value stay one entry.
    const EntityPtr org = store.get_or_add(q("ОРГ"), q("Общество с ограниченной ответственностью «Ромашка»"));
    // The spelled-out legal form is dropped by normalisation just as "ООО" is, so both give
    // "ромашка" and no ОРГ_3 appears. The canonical moves to the spelled-out form while the short
    // one stays among the variants.
    EXPECT_EQ(org->key, q("ОРГ_1"));
    EXPECT_EQ(org->canonical, q("Общество с ограниченной ответственностью «Ромашка»"));
    EXPECT_EQ(org->variants.size(), 2u);
    // The row was written when the entry was added; the second form is so far only in memory, and
    // the flag is what makes a later save() write it.
    EXPECT_TRUE(org->dirty);
    const EntityPtr phone = store.get_or_add(q("ТЕЛ"), q("+7 916 123-45-67"));
    // The flag is cleared by hand here and again below, so that the last check sees only the
    // effect of repeating a known form. Both spellings normalise to 79161234567.
    phone->dirty = false;
    EXPECT_EQ(store.get_or_add(q("ТЕЛ"), q("8 916 123-45-67")), phone);
    EXPECT_EQ(phone->variants.size(), 2u);
    phone->dirty = false;
    EXPECT_EQ(store.get_or_add(q("ТЕЛ"), q("8 916 123-45-67")), phone);
    EXPECT_FALSE(phone->dirty);  // a form already known changes nothing

    // A later full name completes the person met with initials.
    const auto [p1, r1] = store.get_or_add_person(q("Петров П.П."), readings("Петров П.П."));
    // "П.П." agrees with "Пётр Павлович", so the same object is returned and its canonical becomes
    // the full name. The number is 2 because Иванов already holds ФИО_1.
    const auto [p2, r2] = store.get_or_add_person(q("Петров Пётр Павлович"), readings("Петров Пётр Павлович"));
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(p2->key, q("ФИО_2"));
    EXPECT_EQ(p2->canonical, q("Петров Пётр Павлович"));
    EXPECT_EQ(p2->variants, (std::set<QString>{q("Петров П.П."), q("Петров Пётр Павлович")}));
    (void)r1;
    (void)r2;
}

TEST(AnonStoreNumbering, InMemoryDictionaryTouchesNothing)
{
    // Without a database and a cipher the store works in memory only. Numbering is the same, but
    // refresh() has nothing to read and reports no change.
    AnonStore store(3);
    const EntityPtr a = store.add(q("ИНН"), q("7707083893"));
    const EntityPtr b = store.add(q("ИНН"), q("500100732259"));
    EXPECT_EQ(a->key, q("ИНН_1"));
    EXPECT_EQ(b->key, q("ИНН_2"));
    EXPECT_TRUE(a->dirty);
    EXPECT_FALSE(store.refresh());
    EXPECT_NO_THROW(store.save());
    // save() succeeds here without writing, so it must not clear the flag: a clean entry means one
    // whose state is in the table.
    EXPECT_TRUE(a->dirty);
}

TEST(AnonStoreLoading, DamagedRowsAreSkippedAndTheirNumbersStayTaken)
{
    CaseDb c;
    put_value(c, 5, q("ФИО_1"), "ФИО", "Иванов И.И.");
    put_value(c, 5, q("ФИО_2"), "ФИО", "Петров П.П.");
    put_row(c, 5, q("ФИО_7"), QByteArray(40, 'x'), "ФИО");
    // A blob copied from another case, and one copied under another key.
    put_value(c, 6, q("ОРГ_1"), "ОРГ", "ООО «Ромашка»");
    // This blob is sealed for "6|ОРГ_1". Under ОРГ_1 of case 5 only the case differs; under ФИО_3
    // the key differs too. With the garbage in ФИО_7 that makes the three unreadable rows counted
    // below.
    const QByteArray foreign = c.db->query_one("SELECT real_value_encrypted FROM anon_map WHERE case_id=6")
                                   ->to_blob("real_value_encrypted");
    put_row(c, 5, q("ОРГ_1"), foreign, "ОРГ");
    put_row(c, 5, q("ФИО_3"), foreign, "ФИО");
    put_value(c, 5, q("ДАННЫЕ_x"), "ДАННЫЕ", "без номера");

    // The log has to exist before the store, because the rows are read, and the warning is issued,
    // in the store's constructor.
    verdolina::testing::AnonLog log;
    AnonStore store(5, c.db.get(), &c.cipher);
    // One warning with the count and the case, nothing of the rows.
    EXPECT_EQ(log.messages(), std::vector<std::string>{"anon_map: 3 unreadable record(s) skipped, case=5"});
    QStringList keys;
    for (const EntityPtr& e : store.entities())
        keys << e->key;
    // Sorted so that the check does not depend on the order in which the rows were loaded.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{q("ДАННЫЕ_x"), q("ФИО_1"), q("ФИО_2")}));
    EXPECT_FALSE(store.entity(q("ФИО_1"))->dirty);
    // The next number follows the highest one in the table, readable or not: the damaged ФИО_7
    // leads to ФИО_8, the foreign ОРГ_1 to ОРГ_2. ДАННЫЕ_x has no number and so takes none, which
    // leaves ДАННЫЕ_1 free.
    EXPECT_EQ(store.add(q("ФИО"), q("Сидоров С.С."))->key, q("ФИО_8"));
    EXPECT_EQ(store.add(q("ОРГ"), q("ООО «Лютик»"))->key, q("ОРГ_2"));
    EXPECT_EQ(store.add(q("ДАННЫЕ"), q("что-то"))->key, q("ДАННЫЕ_1"));

    // The row from case 6 reads fine where it belongs.
    AnonStore other(6, c.db.get(), &c.cipher);
    EXPECT_EQ(other.entity(q("ОРГ_1"))->canonical, q("ООО «Ромашка»"));
}

TEST(AnonStoreLoading, NothingReadableIsAnError)
{
    CaseDb c;
    // The only row is garbage. One readable row would be enough for loading with a warning; with
    // none the constructor throws, so that an unreadable dictionary is not taken for an empty one.
    put_row(c, 9, q("ИНН_1"), QByteArray(30, 'x'), "ИНН");
    try {
        AnonStore store(9, c.db.get(), &c.cipher);
        FAIL() << "an unreadable dictionary loaded";
    } catch (const DictionaryUnreadable& e) {
        EXPECT_EQ(e.message(), q("словарь обезличивания дела не расшифровывается"));
    }
    // Another field key reads nothing either.
    put_value(c, 10, q("ИНН_1"), "ИНН", "500100732259");
    // The row itself is intact this time and only the key is wrong. It ends in the same exception,
    // since the store sees just rows that do not decrypt.
    storage::FieldCipher other_key(verdolina::testing::random_key());
    EXPECT_THROW(AnonStore(10, c.db.get(), &other_key), DictionaryUnreadable);
    verdolina::testing::AnonLog log;
    EXPECT_NO_THROW(AnonStore(11, c.db.get(), &c.cipher));  // no rows: empty, silently
    EXPECT_TRUE(log.messages().empty());
}

TEST(AnonStoreInstances, AgreeThroughTheTable)
{
    CaseDb c;
    AnonStore a(1, c.db.get(), &c.cipher);
    // Both stores are created while the table is empty, so b can learn of a's entries only by
    // reading the table again.
    AnonStore b(1, c.db.get(), &c.cipher);
    a.add(q("ОРГ"), q("ООО «Лютик»"));
    a.add(q("ОРГ"), q("ООО «Василёк»"));
    const EntityPtr in_a = a.add(q("ОРГ"), q("ООО «Ромашка»"));
    ASSERT_EQ(in_a->key, q("ОРГ_3"));

    // b misses in memory, refreshes and finds a's entry: no number spent.
    const EntityPtr via_lookup = b.get_or_add(q("ОРГ"), q("ООО «Ромашка»"));
    EXPECT_EQ(via_lookup->key, q("ОРГ_3"));
    EXPECT_EQ(c.rows(1), 3);

    // d has not read the rows: its reservation of ОРГ_1 fails, and it takes
    // the stored entry when it holds the same value, else the next number.
    AnonStore d(2, c.db.get(), &c.cipher);
    put_value(c, 2, q("ОРГ_1"), "ОРГ", "ООО «Ромашка»");
    put_value(c, 2, q("ОРГ_2"), "ОРГ", "ООО «Лютик»");
    // "АО" and "ООО" both normalise away, so the stored ОРГ_1 counts as the same value. The new
    // form is added to that entry in memory only, hence the dirty flag.
    const EntityPtr same = d.add(q("ОРГ"), q("АО «Ромашка»"));
    EXPECT_EQ(same->key, q("ОРГ_1"));
    EXPECT_TRUE(same->variants.contains(q("АО «Ромашка»")));
    EXPECT_TRUE(same->dirty);
    // This store loads ОРГ_1 and ОРГ_2 and then falls behind. ОРГ_3 turns out to hold another
    // value and ОРГ_4 cannot be read, but both numbers are taken, so the entry ends up as ОРГ_5.
    AnonStore e(2, c.db.get(), &c.cipher);
    put_value(c, 2, q("ОРГ_3"), "ОРГ", "ООО «Сирень»");
    put_row(c, 2, q("ОРГ_4"), QByteArray(30, 'x'), "ОРГ");
    EXPECT_EQ(e.add(q("ОРГ"), q("ООО «Ландыш»"))->key, q("ОРГ_5"));
}

TEST(AnonStoreSave, MergesTheSameValueStoredByAnotherInstance)
{
    CaseDb c;
    AnonStore a(4, c.db.get(), &c.cipher);
    AnonStore b(4, c.db.get(), &c.cipher);
    a.get_or_add_person(q("Иванов И.И."), readings("Иванов И.И."));
    const auto [in_b, r] = b.get_or_add_person(q("Иванову Ивану Ивановичу"), readings("Иванову Ивану Ивановичу"));
    (void)r;
    ASSERT_EQ(in_b->key, q("ФИО_1"));
    b.save();
    EXPECT_FALSE(in_b->dirty);

    // The extra space makes this a new written form, so a has something of its own to save after b
    // has changed the row.
    const EntityPtr in_a = a.get_or_add(q("ФИО"), q("Иванов И. И."));
    ASSERT_TRUE(in_a->dirty);
    a.save();
    EXPECT_FALSE(in_a->dirty);
    // The full name reached a from b's stored record. It is the nominative of the dative form b
    // met, which is why it is canonical without being among the variants below.
    EXPECT_EQ(in_a->canonical, q("Иванов Иван Иванович"));
    AnonStore fresh(4, c.db.get(), &c.cipher);
    EXPECT_EQ(fresh.entity(q("ФИО_1"))->variants,
              (std::set<QString>{q("Иванов И.И."), q("Иванову Ивану Ивановичу"), q("Иванов И. И.")}));
    EXPECT_EQ(c.rows(4), 1);
}

TEST(AnonStoreSave, ASurnameStoredByAnotherInstanceIsKept)
{
    // A holds the person without a surname; B completes the same entry and
    // saves. A's later save takes the surname in instead of writing it away.
    CaseDb c;
    AnonStore a(5, c.db.get(), &c.cipher);
    AnonStore b(5, c.db.get(), &c.cipher);
    const EntityPtr in_a = a.get_or_add_person(q("Иван Петрович"), readings("Иван Петрович")).first;
    const EntityPtr in_b = b.get_or_add_person(q("Иванов Иван Петрович"), readings("Иванов Иван Петрович")).first;
    ASSERT_EQ(in_b->key, in_a->key);
    EXPECT_EQ(in_b->canonical, q("Иванов Иван Петрович"));
    b.save();

    // The dative is a new form and makes the entry dirty. Without a pending change the save would
    // have no reason to write this row, and the merge would not be exercised.
    a.get_or_add_person(q("Ивану Петровичу"), readings("Ивану Петровичу"));
    ASSERT_TRUE(in_a->dirty);
    a.save();
    EXPECT_EQ(in_a->canonical, q("Иванов Иван Петрович"));
    EXPECT_EQ(AnonStore(5, c.db.get(), &c.cipher).entity(in_a->key)->canonical, q("Иванов Иван Петрович"));
    // A's lookups see the completed record: a namesake is another person.
    EXPECT_EQ(a.find_person(readings("Иванов Иван Петрович"))->first, in_a);
    EXPECT_FALSE(a.find_person(readings("Сидоров Иван Петрович")));
}

TEST(AnonStoreSave, AnotherValueUnderTheKeyIsKeptAndOursMoves)
{
    CaseDb c;
    AnonStore a(7, c.db.get(), &c.cipher);
    const EntityPtr mine = a.get_or_add(q("ОРГ"), q("ООО «Ромашка»"));
    // The added entry is already stored and clean; the role gives the save below something to
    // write, and shows later that a role moves together with its entry.
    a.set_role(mine->key, q("Истец"));
    // Another process replaced the row: another value, the same key.
    c.db->run("DELETE FROM anon_map WHERE case_id=7");
    put_value(c, 7, q("ОРГ_1"), "ОРГ", "ООО «Одуванчик»");
    verdolina::testing::AnonLog log;
    a.save();
    EXPECT_EQ(log.messages(), std::vector<std::string>{"anon_map: placeholder conflict, stored record kept, case=7"});

    EXPECT_EQ(a.entity(q("ОРГ_1"))->canonical, q("ООО «Одуванчик»"));
    // find() is given the normalised value here. The entry must be looked up again by value, since
    // its old key now belongs to the stored record.
    const EntityPtr moved = a.find(q("ОРГ"), q("ромашка"));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->key, q("ОРГ_2"));
    EXPECT_EQ(moved->role, q("Истец"));
    EXPECT_FALSE(moved->dirty);
    AnonStore fresh(7, c.db.get(), &c.cipher);
    EXPECT_EQ(fresh.entity(q("ОРГ_1"))->canonical, q("ООО «Одуванчик»"));
    EXPECT_EQ(fresh.entity(q("ОРГ_2"))->canonical, q("ООО «Ромашка»"));
    EXPECT_EQ(fresh.entity(q("ОРГ_2"))->role, q("Истец"));

    // A stored record that cannot be read is never overwritten either.
    const EntityPtr inn = a.get_or_add(q("ИНН"), q("7707083893"));
    // The variant is inserted past the store's own methods, so the dirty flag has to be raised by
    // hand or save() would pass the entry over.
    inn->variants.insert(q("ИНН 7707083893"));
    inn->dirty = true;
    c.db->run("UPDATE anon_map SET real_value_encrypted=? WHERE case_id=7 AND placeholder='ИНН_1'",
              {QByteArray(33, 'z')});
    a.save();
    EXPECT_EQ(a.find(q("ИНН"), q("7707083893"))->key, q("ИНН_2"));
    // The bytes are compared as they are, since they cannot be decrypted: our entry went to ИНН_2
    // and the row of ИНН_1 was left as found.
    EXPECT_EQ(c.db->query_one("SELECT real_value_encrypted FROM anon_map WHERE case_id=7 AND placeholder='ИНН_1'")
                  ->to_blob("real_value_encrypted"),
              QByteArray(33, 'z'));
}

TEST(AnonStoreSave, RollbackKeepsEntriesToBeWritten)
{
    CaseDb c;
    AnonStore a(8, c.db.get(), &c.cipher);
    const EntityPtr first = a.get_or_add(q("ИНН"), q("7707083893"));
    const EntityPtr second = a.get_or_add(q("ИНН"), q("500100732259"));
    // Setting a role raises both dirty and role_dirty, and both have to survive the failed save
    // below.
    a.set_role(first->key, q("Истец"));
    second->variants.insert(q("ИНН 500100732259"));
    second->dirty = true;
    // Both rows were inserted when the entries were added, so saving them is an UPDATE and the
    // trigger refuses just the second one. Whatever was written for ИНН_1 in the same save has to
    // be rolled back with it.
    c.db->run("CREATE TRIGGER no_second BEFORE UPDATE ON anon_map WHEN NEW.placeholder='ИНН_2' "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_ANY_THROW(a.save());
    // Nothing of the failed save is stored, and nothing is forgotten.
    EXPECT_TRUE(first->dirty);
    EXPECT_TRUE(first->role_dirty);
    EXPECT_TRUE(second->dirty);
    EXPECT_TRUE(c.db->query_one("SELECT role FROM anon_map WHERE case_id=8 AND placeholder='ИНН_1'")->is_null("role"));

    c.db->run("DROP TRIGGER no_second");
    // The retry needs no new change: the flags kept after the failure are enough for both entries
    // to be written.
    a.save();
    EXPECT_FALSE(first->dirty);
    AnonStore fresh(8, c.db.get(), &c.cipher);
    EXPECT_EQ(fresh.entity(q("ИНН_1"))->role, q("Истец"));
    EXPECT_TRUE(fresh.entity(q("ИНН_2"))->variants.contains(q("ИНН 500100732259")));
}

TEST(AnonStoreSave, AWriteThatChangesNoRowIsAConflict)
{
    CaseDb c;
    AnonStore a(9, c.db.get(), &c.cipher);
    const EntityPtr ent = a.get_or_add(q("ТЕЛ"), q("+7 916 123-45-67"));
    ent->variants.insert(q("8 916 123-45-67"));
    ent->dirty = true;
    // The row vanishes between the re-read and the write, as it can when
    // another process works on the same file.
    c.db->run("CREATE TRIGGER vanish BEFORE UPDATE ON anon_map WHEN OLD.placeholder='ТЕЛ_1' BEGIN "
              "DELETE FROM anon_map WHERE case_id=OLD.case_id AND placeholder=OLD.placeholder; "
              "SELECT RAISE(IGNORE); END");
    a.save();
    c.db->run("DROP TRIGGER vanish");
    const EntityPtr now = a.find(q("ТЕЛ"), q("79161234567"));
    ASSERT_TRUE(now);
    // The entry moves to a new number although the row of ТЕЛ_1 is gone, and the form added before
    // the save moves with it.
    EXPECT_EQ(now->key, q("ТЕЛ_2"));
    EXPECT_FALSE(now->dirty);
    AnonStore fresh(9, c.db.get(), &c.cipher);
    EXPECT_TRUE(fresh.entity(q("ТЕЛ_2"))->variants.contains(q("8 916 123-45-67")));
}

TEST(AnonStoreRoles, SetAssignAndFind)
{
    AnonStore store(1);
    const EntityPtr org = store.get_or_add(q("ОРГ"), q("ООО «Ромашка»"));
    // No category is given here: the value is recognised by its norm, even under a shortened legal
    // form that was never added.
    EXPECT_EQ(store.find_value(q("Общество «Ромашка»")), org);
    EXPECT_EQ(store.assign_role(q("ООО «Ромашка»"), q("Истец")), org);
    EXPECT_EQ(org->placeholder(), q("[ОРГ_1 (Истец)]"));
    store.set_role(org->key, std::nullopt);
    EXPECT_FALSE(org->role.has_value());
    // Removing a role is a change as well; the flag stays up so that the removal can be written.
    EXPECT_TRUE(org->role_dirty);
    EXPECT_EQ(store.find_value(q("Договор займа")), nullptr);
    // An unknown value gives a null pointer and creates no entry, as the final count confirms. An
    // unknown key passed to set_role() is an error and throws.
    EXPECT_EQ(store.assign_role(q("Договор займа"), q("Истец")), nullptr);
    EXPECT_THROW(store.set_role(q("ОРГ_9"), q("Истец")), std::out_of_range);
    EXPECT_EQ(store.entities().size(), 1u);
}

TEST(AnonStoreRestore, PlaceholdersBackToRealValues)
{
    AnonStore store(1);
    const auto [person, r] = store.get_or_add_person(q("Иванов Иван Петрович"), readings("Иванов Иван Петрович"));
    (void)r;
    store.set_role(person->key, q("Истец"));
    store.get_or_add(q("ОРГ"), q("ООО «Ромашка»"));
    struct Case {
        const char* in;
        const char* out;
    };
    // The mark after the bar selects the grammatical case of a person's name; without one the
    // nominative is used. The role in brackets does not affect the lookup, so "(Ответчик)" still
    // finds ФИО_1. Organisations come back unchanged, and unknown, zero-padded or lower-case keys
    // stay as they were.
    const Case cases[] = {
        {"Иск [ФИО_1 (Истец)|рд] принят.", "Иск Иванова Ивана Петровича принят."},
        {"[ФИО_1] и [ФИО_1 (Ответчик)|тв]", "Иванов Иван Петрович и Ивановым Иваном Петровичем"},
        {"[ОРГ_1|рд]", "ООО «Ромашка»"},
        {"[ОРГ_2] [ФИО_01] [фио_1]", "[ОРГ_2] [ФИО_01] [фио_1]"},
        {"без меток", "без меток"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store.restore(q(c.in)), q(c.out)) << c.in;
    EXPECT_EQ(store.real_value(q("ФИО_1"), q("дт")), q("Иванову Ивану Петровичу"));
    EXPECT_FALSE(store.real_value(q("ИНН_1")).has_value());
}

TEST(AnonStoreCases, TwoCasesNeverShareEntries)
{
    CaseDb c;
    AnonStore one(1, c.db.get(), &c.cipher);
    AnonStore two(2, c.db.get(), &c.cipher);
    one.get_or_add(q("ИНН"), q("7707083893"));
    // Numbers are counted within a case, so the same key stands for a different value in each, and
    // restore() has to use the store of the text's own case.
    EXPECT_EQ(two.get_or_add(q("ИНН"), q("500100732259"))->key, q("ИНН_1"));
    EXPECT_EQ(one.restore(q("[ИНН_1]")), q("7707083893"));
    EXPECT_EQ(two.restore(q("[ИНН_1]")), q("500100732259"));
    AnonStore out_of_case(0, c.db.get(), &c.cipher);
    EXPECT_TRUE(out_of_case.entities().empty());
    EXPECT_EQ(out_of_case.restore(q("[ИНН_1]")), q("[ИНН_1]"));
}

TEST(AnonStoreChanges, LogNamesAddedAndChangedEntriesUntilARemovalOrACut)
{
    CaseDb c;
    AnonStore a(8, c.db.get(), &c.cipher);
    // Gathers the keys into a set, so order and repeats do not matter, and passes nullopt on
    // unchanged. The two differ: an empty set means nothing changed, nullopt means the log cannot
    // answer and everything must be read again.
    const auto keys = [&a](std::uint64_t since) -> std::optional<std::set<QString>> {
        const auto changed = a.changed_since(since);
        if (!changed)
            return std::nullopt;
        return std::set<QString>(changed->begin(), changed->end());
    };
    const std::uint64_t start = a.version();
    EXPECT_EQ(keys(start), std::set<QString>{});
    const EntityPtr org = a.get_or_add(q("ОРГ"), q("ООО «Ромашка»"));
    const auto person = a.get_or_add_person(q("Петрова А.С."), readings("Петрова А.С.")).first;
    const std::uint64_t added = a.version();
    EXPECT_EQ(keys(start), (std::set<QString>{org->key, person->key}));
    EXPECT_EQ(keys(added), std::set<QString>{});

    // A new written form, a name part filled in: each a change of its entry.
    a.get_or_add(q("ОРГ"), q("ООО \"Ромашка\""));
    EXPECT_EQ(keys(added), std::set<QString>{org->key});
    const std::uint64_t org_changed = a.version();
    a.get_or_add_person(q("Петровой Анны Сергеевны"), readings("Петровой Анны Сергеевны"));
    EXPECT_EQ(keys(org_changed), std::set<QString>{person->key});
    EXPECT_EQ(keys(start), (std::set<QString>{org->key, person->key}));
    // A value met again as it was written changes nothing.
    const std::uint64_t now = a.version();
    a.get_or_add(q("ОРГ"), q("ООО «Ромашка»"));
    EXPECT_EQ(a.version(), now);
    EXPECT_EQ(keys(now), std::set<QString>{});

    // An entry moved out by a conflict at saving: a reader of an earlier
    // version must read everything again, a later one need not.
    c.db->run("DELETE FROM anon_map WHERE case_id=8");
    // The key is read before the save, because the conflict moves this entry to another one.
    put_value(c, 8, org->key, "ОРГ", "ООО «Одуванчик»");
    a.save();
    EXPECT_EQ(keys(now), std::nullopt);
    const std::uint64_t saved = a.version();
    EXPECT_EQ(keys(saved), std::set<QString>{});
    EXPECT_EQ(keys(saved + 1), std::nullopt);  // a version the dictionary never had

    // A long run of additions cuts the log: only recent readers are served.
    AnonStore big(9);
    const std::uint64_t empty = big.version();
    std::uint64_t recent = 0;
    for (int i = 0; i < 10000; ++i) {
        // Taken before the addition with i = 9990, so exactly ten entries, 9990 to 9999, come
        // after it. All the numbers differ, so every pass adds an entry.
        if (i == 9990)
            recent = big.version();
        big.get_or_add(q("ИНН"), QString::number(1000000000 + i));
    }
    EXPECT_EQ(big.changed_since(empty), std::nullopt);
    ASSERT_TRUE(big.changed_since(recent));
    EXPECT_EQ(big.changed_since(recent)->size(), 10u);
    // The changes are listed oldest first, so the last key is that of the entry added last.
    EXPECT_EQ(big.changed_since(recent)->back(), big.entities().back()->key);
}
