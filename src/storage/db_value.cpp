/*
 * Tests SQL values for truth and looks up row columns by a linear, case-sensitive scan; operator[]
 * relies on find() and turns its null result into an exception.
 */
#include "storage/db_value.h"

#include <stdexcept>

namespace verdolina::storage {

bool truthy(const DbValue& v)
{
    if (v.is_null())
        return false;
    if (v.is_int())
        return v.to_int() != 0;
    if (v.is_real())
        return v.to_real() != 0.0;
    // Only the length counts, so the text "0" is true.
    if (v.is_text())
        return !v.to_text().isEmpty();
    return !v.to_blob().isEmpty();
}

void DbRow::set(const QString& name, DbValue value)
{
    for (auto& [n, v] : entries_) {
        if (n == name) {
            // The entry keeps its place: setting a=1, b=2, a=3 leaves a=3, b=2.
            v = std::move(value);
            return;
        }
    }
    entries_.emplace_back(name, std::move(value));
}

const DbValue* DbRow::find(QAnyStringView name) const
{
    // The returned pointer aims into entries_, so adding a column later may leave it dangling.
    for (const auto& [n, v] : entries_)
        if (QAnyStringView::compare(n, name) == 0)
            return &v;
    return nullptr;
}

const DbValue& DbRow::operator[](QAnyStringView name) const
{
    if (const DbValue* v = find(name))
        return *v;
    throw std::out_of_range("no column " + name.toString().toStdString() + " in the row");
}

std::vector<QString> DbRow::names() const
{
    std::vector<QString> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_)
        out.push_back(e.first);
    return out;
}

} // namespace verdolina::storage
