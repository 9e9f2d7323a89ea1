/*
 * Loads libheif at run time and hands out a table of its functions, so the program can start
 * without the library. heif_library() runs load() once, which opens the library, binds the
 * functions by name and gives either a full table or none. Callers share that one table and must
 * be ready for null.
 */
#include "pages/heif_library.h"

#include "logs/log.h"
#include "platform/shared_library.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <optional>

namespace verdolina::pages {

namespace {

#ifdef _WIN32
// The first name that loads wins. The search flags also apply to the libraries this one depends
// on, so those too must lie in one of the two folders or be loaded already.
void* open_library()
{
    // The names the Windows builds of the library go by, looked for beside
    // the program and in the system folder only: never in the current
    // folder, where anyone could have put a file of that name.
    for (const wchar_t* name : { L"libheif.dll", L"heif.dll" })
        if (HMODULE module = LoadLibraryExW(
                name, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32))
            return reinterpret_cast<void*>(module);
    return nullptr;
}
#else
// RTLD_NOW resolves the library's own references at once, so a broken installation fails here and
// not in the middle of a later call. RTLD_LOCAL keeps its symbols from being used to resolve other
// libraries.
void* open_library()
{
    // The major version the program is built against.
    return dlopen("libheif.so.1", RTLD_NOW | RTLD_LOCAL);
}
#endif

using platform::bind_symbol;

std::optional<HeifLibrary> load()
{
    void* library = open_library();
    if (!library) {
        logs::get_logger("pages")->warn("libheif cannot be loaded");
        return std::nullopt;
    }
    HeifLibrary h;
    // The chain stops at the first function that cannot be bound, leaving the later pointers
    // unbound. That is why a partly filled table is dropped: callers can use any entry without
    // testing it.
    const bool complete = bind_symbol(library, "heif_get_version", h.get_version)
        && bind_symbol(library, "heif_check_filetype", h.check_filetype)
        && bind_symbol(library, "heif_have_decoder_for_format", h.have_decoder_for_format)
        && bind_symbol(library, "heif_have_encoder_for_format", h.have_encoder_for_format)
        && bind_symbol(library, "heif_context_alloc", h.context_alloc) && bind_symbol(library, "heif_context_free", h.context_free)
        && bind_symbol(library, "heif_context_read_from_memory_without_copy", h.context_read_from_memory_without_copy)
        && bind_symbol(library, "heif_context_get_primary_image_handle", h.context_get_primary_image_handle)
        && bind_symbol(library, "heif_context_get_encoder_for_format", h.context_get_encoder_for_format)
        && bind_symbol(library, "heif_context_encode_image", h.context_encode_image)
        && bind_symbol(library, "heif_context_write_to_file", h.context_write_to_file)
        && bind_symbol(library, "heif_image_handle_release", h.image_handle_release)
        && bind_symbol(library, "heif_image_handle_get_width", h.image_handle_get_width)
        && bind_symbol(library, "heif_image_handle_get_height", h.image_handle_get_height)
        && bind_symbol(library, "heif_image_handle_has_alpha_channel", h.image_handle_has_alpha_channel)
        && bind_symbol(library, "heif_decode_image", h.decode_image) && bind_symbol(library, "heif_image_create", h.image_create)
        && bind_symbol(library, "heif_image_release", h.image_release)
        && bind_symbol(library, "heif_image_add_plane", h.image_add_plane)
        && bind_symbol(library, "heif_image_get_plane", h.image_get_plane)
        && bind_symbol(library, "heif_image_get_plane_readonly", h.image_get_plane_readonly)
        && bind_symbol(library, "heif_image_get_width", h.image_get_width)
        && bind_symbol(library, "heif_image_get_height", h.image_get_height)
        && bind_symbol(library, "heif_encoder_release", h.encoder_release)
        && bind_symbol(library, "heif_encoder_set_logging_level", h.encoder_set_logging_level)
        && bind_symbol(library, "heif_encoder_set_lossy_quality", h.encoder_set_lossy_quality);
    if (!complete) {
        logs::get_logger("pages")->warn("libheif lacks a function the program calls");
        return std::nullopt;
    }
    // Kept loaded for the process: its functions are held from here on.
    return h;
}

} // namespace

const HeifLibrary* heif_library()
{
    // Initialised once, even when several threads come first together. A failure is remembered as
    // well: a library installed while the program runs is found only after a restart, and the
    // warning is not repeated with each call.
    static const std::optional<HeifLibrary> library = load();
    return library ? &*library : nullptr;
}

} // namespace verdolina::pages
