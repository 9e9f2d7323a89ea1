#pragma once
// libheif, loaded when a HEIF picture is first met rather than with the
// program: loading it (with its HEVC and AV1 codecs, which it sets up as it
// loads) costs as much as a bare window's whole start, and most starts never
// meet a HEIC photo.
#include <libheif/heif.h>

namespace verdolina::pages {

// The library's functions the program calls.
struct HeifLibrary {
    decltype(&::heif_get_version) get_version = nullptr;
    decltype(&::heif_check_filetype) check_filetype = nullptr;
    decltype(&::heif_have_decoder_for_format) have_decoder_for_format = nullptr;
    decltype(&::heif_have_encoder_for_format) have_encoder_for_format = nullptr;
    decltype(&::heif_context_alloc) context_alloc = nullptr;
    decltype(&::heif_context_free) context_free = nullptr;
    decltype(&::heif_context_read_from_memory_without_copy) context_read_from_memory_without_copy = nullptr;
    decltype(&::heif_context_get_primary_image_handle) context_get_primary_image_handle = nullptr;
    decltype(&::heif_context_get_encoder_for_format) context_get_encoder_for_format = nullptr;
    decltype(&::heif_context_encode_image) context_encode_image = nullptr;
    decltype(&::heif_context_write_to_file) context_write_to_file = nullptr;
    decltype(&::heif_image_handle_release) image_handle_release = nullptr;
    decltype(&::heif_image_handle_get_width) image_handle_get_width = nullptr;
    decltype(&::heif_image_handle_get_height) image_handle_get_height = nullptr;
    decltype(&::heif_image_handle_has_alpha_channel) image_handle_has_alpha_channel = nullptr;
    decltype(&::heif_decode_image) decode_image = nullptr;
    decltype(&::heif_image_create) image_create = nullptr;
    decltype(&::heif_image_release) image_release = nullptr;
    decltype(&::heif_image_add_plane) image_add_plane = nullptr;
    decltype(&::heif_image_get_plane) image_get_plane = nullptr;
    decltype(&::heif_image_get_plane_readonly) image_get_plane_readonly = nullptr;
    decltype(&::heif_image_get_width) image_get_width = nullptr;
    decltype(&::heif_image_get_height) image_get_height = nullptr;
    decltype(&::heif_encoder_release) encoder_release = nullptr;
    decltype(&::heif_encoder_set_logging_level) encoder_set_logging_level = nullptr;
    decltype(&::heif_encoder_set_lossy_quality) encoder_set_lossy_quality = nullptr;
};

// The library, loaded on the first call (from any thread) and kept for the
// process; none when it cannot be loaded or lacks one of the functions.
const HeifLibrary* heif_library();

} // namespace verdolina::pages
