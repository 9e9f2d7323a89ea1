#pragma once
/* A C face for the few MuPDF calls of PDF reading. Every fz_try lives in
** pdf_shim.c, so no C++ object is ever on the stack when MuPDF longjmps.
** Functions that can fail return 0/NULL (or -1) and leave MuPDF's English
** message in the handle's error text, for the log only. */
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vd_pdf vd_pdf;
typedef struct vd_pixmap vd_pixmap;

/* A handle is returned even when opening fails; vd_pdf_ok tells. */
vd_pdf* vd_pdf_open(const char* utf8_path);
int vd_pdf_ok(const vd_pdf* pdf);
const char* vd_pdf_error(const vd_pdf* pdf);
void vd_pdf_close(vd_pdf* pdf);

int vd_pdf_needs_password(vd_pdf* pdf);
int vd_pdf_authenticate(vd_pdf* pdf, const char* password);
int vd_pdf_page_count(vd_pdf* pdf);

/* Makes page `index` (from 0) the current one, with its rectangle as
** displayed, rotation applied. */
int vd_pdf_load_page(vd_pdf* pdf, int index, float* width, float* height);

/* The current page's text layer in reading order (UTF-8, lines ended by
** "\n"), and the font size in points of every span that holds a character
** other than white space. Both stay valid until the next page is loaded. */
int vd_pdf_page_text(vd_pdf* pdf, const char** utf8, size_t* length, const float** span_sizes, size_t* span_count);

/* The current page drawn opaque on white in RGB at `scale` pixels a point. */
vd_pixmap* vd_pdf_render(vd_pdf* pdf, float scale);
const unsigned char* vd_pixmap_samples(const vd_pixmap* pix, int* width, int* height, int* stride);
void vd_pixmap_drop(vd_pixmap* pix);

#ifdef __cplusplus
}
#endif
