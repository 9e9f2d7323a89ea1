/*
 * Maps an exception to a fixed name by trying dynamic casts in turn; the first match wins, so the
 * order of the tests is part of the result.
 */
#include "util/error.h"

#include "platform/error.h"

#include <filesystem>
#include <new>
#include <typeinfo>

namespace verdolina {

const char* exception_type_name(const std::exception& e) noexcept
{
    if (auto* own = dynamic_cast<const Error*>(&e))
        return own->type_name();
    if (auto* platform = dynamic_cast<const platform::PlatformError*>(&e))
        return platform->type_name();
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return "MemoryError";
    if (dynamic_cast<const std::filesystem::filesystem_error*>(&e))
        return "OSError";
    if (dynamic_cast<const std::invalid_argument*>(&e))
        return "ValueError";
    if (dynamic_cast<const std::out_of_range*>(&e))
        return "KeyError";
    // Must follow the Error and filesystem_error tests, since both types derive from runtime_error
    // and would be named "RuntimeError" here.
    if (dynamic_cast<const std::runtime_error*>(&e))
        return "RuntimeError";
    return "Exception";
}

}  // namespace verdolina
