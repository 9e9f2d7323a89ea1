#pragma once
// The case's saved practice: table case_practice, read and written only
// here. Acts saved from a search keep their public excerpt and, once ranked,
// the anonymised ranking; acts the user added by hand keep an anonymised
// excerpt, the index's answer and the real text, encrypted under the
// associated data "practice|<row id>".
#include "practice/act.h"
#include "storage/database.h"
#include "storage/field_cipher.h"
#include "util/json.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace verdolina::practice {

inline constexpr int EXCERPT_CHARS = 1500;

inline const char* const _INSERT_SQL
    = "INSERT INTO case_practice(case_id, act_id, origin, court, date, case_no, act_type, title, url, excerpt, "
      "verified, relevance, summary, court_conclusion, how_to_use) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
inline const char* const _UPDATE_SQL = "UPDATE case_practice SET excerpt=?, verified=? WHERE id=?";
inline const char* const _UPDATE_RANK_SQL = "UPDATE case_practice SET excerpt=?, verified=?, relevance=?, summary=?, "
                                            "court_conclusion=?, how_to_use=? WHERE id=?";

// A text column of a row; "" when it is missing, NULL or not text.
QString text_column(const storage::DbRow& row, const char* name);

// The case's acts: saving order while none is graded, else sort_acts order.
std::vector<Act> saved_acts(storage::Database& db, std::optional<std::int64_t> case_id);
// Adds new acts and refreshes those already saved (same index id), in one
// transaction; sets every act's saved_id. Acts without an index id are
// always added. Returns (added, updated).
std::pair<int, int> save_acts(storage::Database& db, std::int64_t case_id, std::vector<Act>& acts);
void delete_saved(storage::Database& db, std::int64_t row_id);
// Index ids of the acts the user added to this case that the index took
// in as new ("inserted"): a "duplicate" answer names someone else's act.
std::set<QString> own_uploads(storage::Database& db, std::optional<std::int64_t> case_id);
// Keeps a hand-added act: requisites (validate_meta's keys), the excerpt of
// the anonymised text, the index's item (id, status, error; may be absent)
// and the real text encrypted, in one transaction. Returns the row id.
std::int64_t store_upload(storage::Database& db, const storage::FieldCipher& cipher, std::int64_t case_id,
    const util::Json& meta, const QString& anon_text, const QString& real_text,
    const std::optional<util::Json>& result_item);
// The decrypted real text of an upload; none without one.
std::optional<QString> saved_text(storage::Database& db, const storage::FieldCipher& cipher, std::int64_t row_id);
std::pair<std::optional<QString>, std::optional<QString>> submit_status(storage::Database& db, std::int64_t row_id);

} // namespace verdolina::practice
