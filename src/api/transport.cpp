/*
 * Keeps headers in the order they were added and finds them by a linear scan that ignores letter
 * case, so a replaced name loses its differently cased duplicates too and moves to the end.
 */
#include "api/transport.h"

#include <algorithm>
#include <cctype>

namespace verdolina::api {

namespace {

bool iequals(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        // std::tolower is undefined for negative values other than EOF, hence the casts.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

void Headers::set(const std::string& name, std::string value)
{
    std::erase_if(items_, [&](const auto& kv) { return iequals(kv.first, name); });
    items_.emplace_back(name, std::move(value));
}

std::string Headers::get(std::string_view name) const
{
    for (const auto& [k, v] : items_)
        if (iequals(k, name))
            return v;
    return {};
}

bool Headers::contains(std::string_view name) const
{
    return std::any_of(items_.begin(), items_.end(), [&](const auto& kv) { return iequals(kv.first, name); });
}

} // namespace verdolina::api
