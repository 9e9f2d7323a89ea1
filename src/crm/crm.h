#pragma once
// Client records: which party is the client of a case, and the client mark
// of a party.
#include "storage/database.h"

#include <cstdint>
#include <vector>

namespace verdolina::crm {

// The client of the case aliased `c`: the client chosen explicitly, else
// the represented party when that party is marked as a client, else null.
inline constexpr const char* CLIENT_SQL = "COALESCE(c.client_party_id, (SELECT rp.id FROM party rp "
                                          "WHERE rp.id=c.represent_party_id AND rp.is_client=1))";

// Sets or clears the client mark of the party.
void set_client(storage::Database& db, std::int64_t party_id, bool is_client);

// Every party marked as a client, all columns, by name without regard to case.
std::vector<storage::DbRow> list_clients(storage::Database& db);

} // namespace verdolina::crm
