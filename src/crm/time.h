#pragma once
// Billable time: durations typed as free text («1:30», «1,5 ч», «90 мин»),
// their display forms, and the time entries of cases and clients.
#include "crm/crm.h"
#include "util/regex.h"

namespace verdolina::crm {

// Each matches a whole normalised (lower-case, single-spaced) text.
const util::Regex& _DUR_HM();
const util::Regex& _DUR_H_M();
const util::Regex& _DUR_H();
const util::Regex& _DUR_M();

// Minutes, 1 to 1440, or CrmError with the user's sentence.
std::int64_t parse_duration(const std::optional<QString>& text);
// "1:30", "0:05", "100:00".
QString fmt_minutes(std::int64_t m);
// Hours to two places, half to even on the stored value: 90 -> 1.5.
double hours(std::int64_t m);

// `data`: date, minutes (whole minutes, or a duration as typed), case_id,
// party_id, description. Without party_id the case's client is filled in.
// Returns the entry's id. CrmError «Запись времени уже удалена.» for an id
// that matches no entry.
std::int64_t save_time(Database& db, const DbRow& data, std::optional<std::int64_t> entry_id = std::nullopt);
void delete_time(Database& db, std::int64_t entry_id);

struct TimeFilter {
    std::optional<std::int64_t> case_id = std::nullopt;
    std::optional<std::int64_t> party_id = std::nullopt;
    std::optional<QString> date_from = std::nullopt; // YYYY-MM-DD, inclusive
    std::optional<QString> date_to = std::nullopt;
};
// Oldest first, archived cases included; rows carry case_title and
// client_name.
std::vector<DbRow> list_time(Database& db, const TimeFilter& filter = {});
// Sum of the rows' minutes; std::invalid_argument for a row whose minutes
// are no whole number.
std::int64_t total_minutes(const std::vector<DbRow>& entries);

} // namespace verdolina::crm
