#pragma once
// Reading the fields of a record to save, shared by the parts of the module.
#include "crm/crm.h"

namespace verdolina::crm {

// The value of the field, null when it is missing.
inline DbValue field(const DbRow& data, const char* name)
{
    const DbValue* v = data.find(name);
    return v ? *v : DbValue();
}

// An id as sent: kept when true, else none.
inline DbValue id_or_none(const DbValue& v)
{
    return truthy(v) ? v : DbValue();
}

// The explicit client, else the case's client when a case is given.
DbValue client_for(Database& db, const DbValue& party_id, const DbValue& case_id);

// An integer, or text holding one between blanks; std::invalid_argument
// otherwise (a real is cut towards zero).
std::int64_t whole_number(const DbValue& v, const char* what);

} // namespace verdolina::crm
