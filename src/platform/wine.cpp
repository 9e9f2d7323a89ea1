#include "platform/wine.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace verdolina::platform {

bool running_under_wine() noexcept
{
#ifdef _WIN32
    // Wine's ntdll exports its version; Windows' has no such function.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

} // namespace verdolina::platform
