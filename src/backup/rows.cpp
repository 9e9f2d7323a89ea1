/*
 * Turns one JSON batch of an archive into rows of the database being built. The caller takes the
 * tables and columns of that database from known_tables and passes this map to insert_rows with a
 * batch. The batch is narrowed to the known columns, its encrypted cells move from the archive's
 * cipher to the local one, and the rows go in under one transaction. The rekeying relies on
 * associated data built here from cells of the same row, which the move leaves unchanged.
 */
#include "backup/rows.h"

#include "backup/format.h"
#include "logs/log.h"
#include "platform/error.h"
#include "storage/database.h"
#include "storage/field_cipher.h"

#include <algorithm>

namespace verdolina::backup::detail {

namespace {

// A cell as text the way the associated data writes it: a number as its
// decimal digits.
QString cell_text(const storage::DbValue& v)
{
    if (v.is_int())
        return QString::number(v.to_int());
    if (v.is_text())
        return v.to_text();
    throw std::invalid_argument("key cell is neither number nor text");
}

std::optional<std::size_t> position(const std::vector<QString>& names, const char* name)
{
    auto it = std::find(names.begin(), names.end(), QLatin1String(name));
    if (it == names.end())
        return std::nullopt;
    return static_cast<std::size_t>(it - names.begin());
}

} // namespace

// Case 12 with placeholder "P1" gives "12|P1". Decryption fails unless these bytes equal the ones
// used when the value was encrypted, so another order or separator would make stored values
// unreadable.
QByteArray anon_aad(const storage::DbValue& case_id, const storage::DbValue& placeholder)
{
    return (cell_text(case_id) + u'|' + cell_text(placeholder)).toUtf8();
}

QByteArray practice_aad(const storage::DbValue& id)
{
    return (QStringLiteral("practice|") + cell_text(id)).toUtf8();
}

KnownTables known_tables(storage::Database& db)
{
    KnownTables known;
    for (const auto& row : db.query("SELECT name FROM sqlite_master WHERE type='table'")) {
        const QString name = row.to_text("name");
        if (!is_ident(name))
            continue;
        std::vector<QString> cols;
        for (const auto& c : db.query("PRAGMA table_info(" + q(name) + ")"))
            cols.push_back(c.to_text("name"));
        known.emplace(name, std::move(cols));
    }
    return known;
}

std::int64_t insert_rows(storage::Database& new_db, const QString& table, const util::Json& batch,
    const KnownTables& known, const storage::FieldCipher& anon_cipher, const storage::FieldCipher& cipher)
{
    auto table_it = known.find(table);
    if (table_it == known.end()) {
        logs::get_logger("backup")->warn("backup: unknown table skipped");
        return 0;
    }
    const std::vector<QString>& have = table_it->second;
    // `keep` and `names` run in parallel: the position in the archive's row and the column it goes
    // to. With cols [id, old, text] and a table that has no "old", keep is {0, 2} and the row [5,
    // "x", "t"] becomes [5, "t"]. Names come into the SQL only after matching a column of `known`.
    std::vector<std::size_t> keep;
    std::vector<QString> names;
    std::vector<storage::DbParams> rows;
    try {
        if (!batch.is_object() || !batch.contains("cols") || !batch.contains("rows"))
            throw std::invalid_argument("batch without cols or rows");
        const util::Json& cols = batch.at("cols");
        const util::Json& in_rows = batch.at("rows");
        if (!cols.is_array() || !in_rows.is_array())
            throw std::invalid_argument("cols or rows not a list");
        for (std::size_t i = 0; i < cols.size(); ++i) {
            if (!cols[i].is_string())
                throw std::invalid_argument("column name not text");
            const QString c = QString::fromStdString(cols[i].get<std::string>());
            if (std::find(have.begin(), have.end(), c) != have.end()) {
                keep.push_back(i);
                names.push_back(c);
            }
        }
        rows.reserve(in_rows.size());
        for (const auto& r : in_rows) {
            if (!r.is_array())
                throw std::invalid_argument("row not a list");
            storage::DbParams out;
            out.reserve(keep.size());
            for (std::size_t k : keep) {
                // Only kept positions are checked: extra cells at the end of a row are ignored,
                // but a missing kept cell rejects the whole batch.
                if (k >= r.size())
                    throw std::invalid_argument("row lacks a cell");
                out.push_back(dec_value(r[k]));
            }
            rows.push_back(std::move(out));
        }
    } catch (const BackupError&) {
        throw;
    } catch (const std::exception&) {
        throw CorruptBackup(QStringLiteral("данные таблицы"));
    }
    if (rows.empty())
        return 0;

    // `col` and the positions used by `aad_of` index the narrowed rows, so they must come from
    // `names`, not from the archive's column list. The same associated data serves both ciphers
    // because the key cells do not change between them. A null cell is passed over only in
    // case_practice.
    auto rekey = [&](std::size_t col, const QString& detail, auto aad_of) {
        for (auto& r : rows) {
            if (r[col].is_null() && table == QLatin1String("case_practice"))
                continue;
            const QByteArray aad = aad_of(r);
            QByteArray plain;
            try {
                plain = anon_cipher.decrypt(r[col].to_blob(), aad);
            } catch (const platform::CipherError&) {
                throw CorruptBackup(detail);
            }
            // Encryption stands outside the try block, so a failure of the local cipher is not
            // reported as a damaged archive.
            r[col] = cipher.encrypt(plain, aad);
            plain.fill('\0');
        }
    };
    if (table == QLatin1String("anon_map")) {
        const auto c = position(names, "case_id");
        const auto p = position(names, "placeholder");
        const auto v = position(names, "real_value_encrypted");
        if (!c || !p || !v)
            throw std::invalid_argument("dictionary batch without its key columns");
        rekey(*v, QStringLiteral("словарь обезличивания"),
            [&](const storage::DbParams& r) { return anon_aad(r[*c], r[*p]); });
    } else if (table == QLatin1String("case_practice")) {
        const auto id = position(names, "id");
        const auto t = position(names, "text_encrypted");
        if (id && t)
            rekey(*t, QStringLiteral("тексты судебной практики"),
                [&](const storage::DbParams& r) { return practice_aad(r[*id]); });
    }

    QString sql = QStringLiteral("INSERT INTO ") + q(table) + u'(';
    QString marks;
    for (std::size_t i = 0; i < names.size(); ++i) {
        sql += (i ? QStringLiteral(",") : QString()) + q(names[i]);
        marks += i ? QStringLiteral(",?") : QStringLiteral("?");
    }
    sql += QStringLiteral(") VALUES(") + marks + u')';
    try {
        // A row the database refuses undoes the rows of this batch inserted before it; batches
        // committed by earlier calls stay.
        new_db.transaction([&](storage::DbConnection& conn) { conn.executemany(sql, rows); });
    } catch (const BackupError&) {
        throw;
    } catch (const std::exception&) {
        throw CorruptBackup(QStringLiteral("данные таблицы ") + table);
    }
    return static_cast<std::int64_t>(rows.size());
}

} // namespace verdolina::backup::detail
