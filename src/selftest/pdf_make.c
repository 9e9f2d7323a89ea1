/*
 * Sets one line of text on a single page and saves it as a PDF through MuPDF, with any failure
 * handed back as text; nothing outlives the call.
 */
#include "selftest/pdf_make.h"

#include <mupdf/fitz.h>
#include <string.h>

/* Swallows MuPDF's own messages, which would otherwise go to stderr; the caught error still
   reaches the caller's buffer. */
static void quiet(void* user, const char* message)
{
    (void)user;
    (void)message;
}

int vd_selftest_make_pdf(const char* utf8_path, const char* line, char* error, size_t error_size)
{
    fz_context* ctx = fz_new_context(NULL, NULL, FZ_STORE_DEFAULT);
    fz_document_writer* writer = NULL;
    fz_font* font = NULL;
    fz_text* text = NULL;
    int ok = 0;
    if (!ctx) {
        strncpy(error, "no MuPDF context", error_size - 1);
        error[error_size - 1] = 0;
        return 0;
    }
    fz_set_warning_callback(ctx, quiet, NULL);
    fz_set_error_callback(ctx, quiet, NULL);
    /* fz_try rests on setjmp: without fz_var, a pointer assigned inside the block could be stale
       when fz_always drops it. */
    fz_var(writer);
    fz_var(font);
    fz_var(text);
    fz_try(ctx)
    {
        const float black[1] = { 0.0f };
        fz_device* dev;
        writer = fz_new_document_writer(ctx, utf8_path, "pdf", NULL);
        dev = fz_begin_page(ctx, writer, fz_make_rect(0, 0, 595, 842));
        font = fz_new_base14_font(ctx, "Helvetica");
        text = fz_new_text(ctx);
        /* Device space grows downwards, so the glyphs are flipped back. */
        fz_show_string(ctx, text, font, fz_make_matrix(14, 0, 0, -14, 72, 72), line, 0, 0, FZ_BIDI_LTR,
            FZ_LANG_UNSET);
        fz_fill_text(ctx, dev, text, fz_identity, fz_device_gray(ctx), black, 1.0f, fz_default_color_params);
        fz_end_page(ctx, writer);
        /* The close completes the file and can itself throw, so ok is set only after it. */
        fz_close_document_writer(ctx, writer);
        ok = 1;
    }
    fz_always(ctx)
    {
        /* Reached on success and failure alike; dropping a pointer that is still NULL does
           nothing. */
        fz_drop_text(ctx, text);
        fz_drop_font(ctx, font);
        fz_drop_document_writer(ctx, writer);
    }
    fz_catch(ctx)
    {
        const char* m = fz_caught_message(ctx);
        strncpy(error, m ? m : "error", error_size - 1);
        error[error_size - 1] = 0;
    }
    fz_drop_context(ctx);
    return ok;
}

const char* vd_selftest_mupdf_version(void)
{
    return FZ_VERSION;
}
