// The HTTP library, loaded on its first use instead of at every start: with
// its TLS, Kerberos, LDAP and IDN libraries it was a quarter of the
// libraries the program loaded before its window could show, and every
// symbol the loader resolved searched past them. The functions below stand
// for the ones the program calls and forward to the library loaded by
// dlopen. Without the library each fails as an uninitialised one does
// (CURLE_FAILED_INIT, no handle), and curl_easy_strerror names the cause:
// the global set-up fails first, and every caller reports that as a failed
// connection, with the cause logged once (init_curl_once).
//
// Only the Linux build compiles this file; the Windows build links the
// library itself.
#include "platform/shared_library.h"

#include <cstdarg>
#include <curl/curl.h>
#include <dlfcn.h>
#include <string>

namespace {

using CurlFunction = void (*)();

struct CurlLibrary {
    CURLcode (*global_init)(long);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    void (*easy_reset)(CURL*);
    CURLcode (*easy_perform)(CURL*);
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
    time_t (*getdate)(const char*, const time_t*);
    CURLM* (*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM*);
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd*, unsigned int, int, int*);
    CURLMcode (*multi_wakeup)(CURLM*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    CURLSH* (*share_init)();
    CURLSHcode (*share_cleanup)(CURLSH*);
    CURLSHcode (*share_setopt)(CURLSH*, CURLSHoption, ...);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
};

using verdolina::platform::bind_symbol;

// Why the library is not there; written once, by load().
std::string g_missing_why;

const CurlLibrary* load()
{
    // The major version the program is built against, kept loaded for the
    // process: its functions are held from here on.
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        g_missing_why = std::string("libcurl.so.4 cannot be loaded: ") + (why ? why : "not found");
        return nullptr;
    }
    static CurlLibrary c;
    const bool complete = bind_symbol(library, "curl_global_init", c.global_init)
        && bind_symbol(library, "curl_easy_init", c.easy_init) && bind_symbol(library, "curl_easy_cleanup", c.easy_cleanup)
        && bind_symbol(library, "curl_easy_reset", c.easy_reset) && bind_symbol(library, "curl_easy_perform", c.easy_perform)
        && bind_symbol(library, "curl_easy_setopt", c.easy_setopt) && bind_symbol(library, "curl_easy_getinfo", c.easy_getinfo)
        && bind_symbol(library, "curl_easy_strerror", c.easy_strerror) && bind_symbol(library, "curl_getdate", c.getdate)
        && bind_symbol(library, "curl_multi_init", c.multi_init) && bind_symbol(library, "curl_multi_cleanup", c.multi_cleanup)
        && bind_symbol(library, "curl_multi_add_handle", c.multi_add_handle)
        && bind_symbol(library, "curl_multi_remove_handle", c.multi_remove_handle)
        && bind_symbol(library, "curl_multi_perform", c.multi_perform) && bind_symbol(library, "curl_multi_poll", c.multi_poll)
        && bind_symbol(library, "curl_multi_wakeup", c.multi_wakeup)
        && bind_symbol(library, "curl_multi_info_read", c.multi_info_read)
        && bind_symbol(library, "curl_share_init", c.share_init) && bind_symbol(library, "curl_share_cleanup", c.share_cleanup)
        && bind_symbol(library, "curl_share_setopt", c.share_setopt)
        && bind_symbol(library, "curl_slist_append", c.slist_append)
        && bind_symbol(library, "curl_slist_free_all", c.slist_free_all);
    if (!complete) {
        g_missing_why = "libcurl lacks a function the program calls";
        return nullptr;
    }
    return &c;
}

const CurlLibrary* curl()
{
    static const CurlLibrary* const library = load();
    return library;
}

} // namespace

// The names are parenthesised so that the type-checking macros of the
// header do not expand here. Hidden: the library's own calls of its public
// functions must never reach these.
extern "C" {

#define VERDOLINA_CURL_SHIM __attribute__((visibility("hidden")))

// The library's variadic functions name an enumeration last; an
// enumeration of int's size is passed as an int is, so va_start is sound
// for them.
static_assert(sizeof(CURLoption) == sizeof(int) && sizeof(CURLINFO) == sizeof(int)
    && sizeof(CURLSHoption) == sizeof(int));
#ifdef __clang__
#pragma clang diagnostic ignored "-Wvarargs"
#endif

VERDOLINA_CURL_SHIM CURLcode(curl_global_init)(long flags)
{
    const CurlLibrary* c = curl();
    return c ? c->global_init(flags) : CURLE_FAILED_INIT;
}

VERDOLINA_CURL_SHIM CURL*(curl_easy_init)()
{
    const CurlLibrary* c = curl();
    return c ? c->easy_init() : nullptr;
}

VERDOLINA_CURL_SHIM void(curl_easy_cleanup)(CURL* handle)
{
    if (const CurlLibrary* c = curl())
        c->easy_cleanup(handle);
}

VERDOLINA_CURL_SHIM void(curl_easy_reset)(CURL* handle)
{
    if (const CurlLibrary* c = curl())
        c->easy_reset(handle);
}

VERDOLINA_CURL_SHIM CURLcode(curl_easy_perform)(CURL* handle)
{
    const CurlLibrary* c = curl();
    return c ? c->easy_perform(handle) : CURLE_FAILED_INIT;
}

// The one argument after the option has the type the option's number range
// gives it, and is passed on as that type.
VERDOLINA_CURL_SHIM CURLcode(curl_easy_setopt)(CURL* handle, CURLoption option, ...)
{
    const CurlLibrary* c = curl();
    if (!c)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = c->easy_setopt(handle, option, va_arg(args, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        result = c->easy_setopt(handle, option, va_arg(args, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        result = c->easy_setopt(handle, option, va_arg(args, CurlFunction));
    else if (option < CURLOPTTYPE_BLOB)
        result = c->easy_setopt(handle, option, va_arg(args, curl_off_t));
    else
        result = c->easy_setopt(handle, option, va_arg(args, void*));
    va_end(args);
    return result;
}

// Every piece of information is written through a pointer.
VERDOLINA_CURL_SHIM CURLcode(curl_easy_getinfo)(CURL* handle, CURLINFO info, ...)
{
    const CurlLibrary* c = curl();
    if (!c)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    const CURLcode result = c->easy_getinfo(handle, info, va_arg(args, void*));
    va_end(args);
    return result;
}

VERDOLINA_CURL_SHIM const char*(curl_easy_strerror)(CURLcode code)
{
    const CurlLibrary* c = curl();
    return c ? c->easy_strerror(code) : g_missing_why.c_str();
}

VERDOLINA_CURL_SHIM time_t(curl_getdate)(const char* text, const time_t* unused)
{
    const CurlLibrary* c = curl();
    return c ? c->getdate(text, unused) : -1;
}

VERDOLINA_CURL_SHIM CURLM*(curl_multi_init)()
{
    const CurlLibrary* c = curl();
    return c ? c->multi_init() : nullptr;
}

VERDOLINA_CURL_SHIM CURLMcode(curl_multi_cleanup)(CURLM* multi)
{
    const CurlLibrary* c = curl();
    return c ? c->multi_cleanup(multi) : CURLM_BAD_HANDLE;
}

VERDOLINA_CURL_SHIM CURLMcode(curl_multi_add_handle)(CURLM* multi, CURL* handle)
{
    const CurlLibrary* c = curl();
    return c ? c->multi_add_handle(multi, handle) : CURLM_BAD_HANDLE;
}

VERDOLINA_CURL_SHIM CURLMcode(curl_multi_remove_handle)(CURLM* multi, CURL* handle)
{
    const CurlLibrary* c = curl();
    return c ? c->multi_remove_handle(multi, handle) : CURLM_BAD_HANDLE;
}

VERDOLINA_CURL_SHIM CURLMcode(curl_multi_perform)(CURLM* multi, int* running)
{
    const CurlLibrary* c = curl();
    return c ? c->multi_perform(multi, running) : CURLM_BAD_HANDLE;
}

VERDOLINA_CURL_SHIM CURLMcode(curl_multi_poll)(
    CURLM* multi, curl_waitfd* extra, unsigned int extra_count, int timeout_ms, int* ready)
{
    const CurlLibrary* c = curl();
    return c ? c->multi_poll(multi, extra, extra_count, timeout_ms, ready) : CURLM_BAD_HANDLE;
}

VERDOLINA_CURL_SHIM CURLMcode(curl_multi_wakeup)(CURLM* multi)
{
    const CurlLibrary* c = curl();
    return c ? c->multi_wakeup(multi) : CURLM_BAD_HANDLE;
}

VERDOLINA_CURL_SHIM CURLMsg*(curl_multi_info_read)(CURLM* multi, int* left)
{
    const CurlLibrary* c = curl();
    return c ? c->multi_info_read(multi, left) : nullptr;
}

VERDOLINA_CURL_SHIM CURLSH*(curl_share_init)()
{
    const CurlLibrary* c = curl();
    return c ? c->share_init() : nullptr;
}

VERDOLINA_CURL_SHIM CURLSHcode(curl_share_cleanup)(CURLSH* share)
{
    const CurlLibrary* c = curl();
    return c ? c->share_cleanup(share) : CURLSHE_INVALID;
}

// What is shared is a number, the lock functions are functions, the user's
// data a pointer.
VERDOLINA_CURL_SHIM CURLSHcode(curl_share_setopt)(CURLSH* share, CURLSHoption option, ...)
{
    const CurlLibrary* c = curl();
    if (!c)
        return CURLSHE_INVALID;
    va_list args;
    va_start(args, option);
    CURLSHcode result;
    switch (option) {
    case CURLSHOPT_SHARE:
    case CURLSHOPT_UNSHARE:
        result = c->share_setopt(share, option, va_arg(args, int));
        break;
    case CURLSHOPT_LOCKFUNC:
    case CURLSHOPT_UNLOCKFUNC:
        result = c->share_setopt(share, option, va_arg(args, CurlFunction));
        break;
    default:
        result = c->share_setopt(share, option, va_arg(args, void*));
        break;
    }
    va_end(args);
    return result;
}

VERDOLINA_CURL_SHIM curl_slist*(curl_slist_append)(curl_slist* list, const char* text)
{
    const CurlLibrary* c = curl();
    return c ? c->slist_append(list, text) : nullptr;
}

VERDOLINA_CURL_SHIM void(curl_slist_free_all)(curl_slist* list)
{
    if (const CurlLibrary* c = curl())
        c->slist_free_all(list);
}

} // extern "C"
