#pragma once
// A function of a library loaded at run time (dlopen, LoadLibraryExW), by
// its exported name.
namespace verdolina::platform {

// The address of `name` in the loaded `library`; null when it has none.
void* find_symbol(void* library, const char* name);

// Fills `slot` with the function `name` of `library`; false when it has none.
template <class Fn>
bool bind_symbol(void* library, const char* name, Fn& slot)
{
    void* address = find_symbol(library, name);
    slot = reinterpret_cast<Fn>(address);
    return address != nullptr;
}

} // namespace verdolina::platform
