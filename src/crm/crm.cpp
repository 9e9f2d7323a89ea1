#include "crm/crm.h"

namespace verdolina::crm {

void set_client(storage::Database& db, std::int64_t party_id, bool is_client)
{
    db.run("UPDATE party SET is_client=? WHERE id=?", { is_client ? 1 : 0, party_id });
}

std::vector<storage::DbRow> list_clients(storage::Database& db)
{
    return db.query("SELECT * FROM party WHERE is_client=1 ORDER BY name COLLATE NOCASE");
}

} // namespace verdolina::crm
