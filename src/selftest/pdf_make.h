#pragma once
/* The self-test's one-page PDF, made with MuPDF. Every fz_try stays in the
** C file, so no C++ frame is crossed by MuPDF's longjmp. */
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* An A4 page with `line` in Helvetica 14 pt, its baseline starting 72 pt from
** the left and the top. 1 on success; else 0 and MuPDF's message in `error`. */
int vd_selftest_make_pdf(const char* utf8_path, const char* line, char* error, size_t error_size);

/* The MuPDF version this build carries. */
const char* vd_selftest_mupdf_version(void);

#ifdef __cplusplus
}
#endif
