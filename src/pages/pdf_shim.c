/*
 * Wraps MuPDF in two plain C handles, one for an open document and one for a drawn page. The
 * document handle owns the context, the document and one current page with its text and font
 * sizes. A caller opens, checks vd_pdf_ok, authenticates if needed, then loads a page before
 * asking for its text or picture. Loading another page frees what belonged to the one before.
 * MuPDF errors are caught in each call that can raise them, and their message is kept in the
 * handle.
 */
#include "pages/pdf_shim.h"

#include <mupdf/fitz.h>
#include <stdlib.h>
#include <string.h>

struct vd_pdf {
    /* NULL when MuPDF gave no context; the calls that work on the document or a page need
       vd_pdf_ok to hold first. */
    fz_context* ctx;
    fz_document* doc;
    fz_page* page;
    /* Text, buffer and sizes are made together on the first vd_pdf_page_text for a page and freed
       together by drop_page. */
    fz_stext_page* text;
    fz_buffer* text_buf;
    float* sizes;
    size_t sizes_len;
    char error[512];
};

struct vd_pixmap {
    /* Borrowed from the vd_pdf that drew it, so a pixmap must be dropped before that handle is
       closed. */
    fz_context* ctx;
    fz_pixmap* pix;
};

/* MuPDF prints warnings and errors to stderr by default; they may quote
** document content, so they are dropped. */
static void quiet(void* user, const char* message)
{
    (void)user;
    (void)message;
}

static void keep_error(vd_pdf* pdf)
{
    const char* m = fz_caught_message(pdf->ctx);
    strncpy(pdf->error, m ? m : "error", sizeof pdf->error - 1);
    /* strncpy writes no end mark when the message fills the space, so a long one is cut at 511
       bytes here. */
    pdf->error[sizeof pdf->error - 1] = 0;
}

vd_pdf* vd_pdf_open(const char* utf8_path)
{
    /* Zeroed memory lets drop_page and vd_pdf_close run on a handle that never got a document or
       page. */
    vd_pdf* pdf = calloc(1, sizeof *pdf);
    if (!pdf)
        return NULL;
    pdf->ctx = fz_new_context(NULL, NULL, FZ_STORE_DEFAULT);
    if (!pdf->ctx) {
        strcpy(pdf->error, "no MuPDF context");
        return pdf;
    }
    fz_set_warning_callback(pdf->ctx, quiet, NULL);
    fz_set_error_callback(pdf->ctx, quiet, NULL);
    fz_try(pdf->ctx)
    {
        fz_register_document_handlers(pdf->ctx);
        pdf->doc = fz_open_document(pdf->ctx, utf8_path);
    }
    fz_catch(pdf->ctx)
    {
        keep_error(pdf);
        pdf->doc = NULL;
    }
    return pdf;
}

int vd_pdf_ok(const vd_pdf* pdf) { return pdf && pdf->ctx && pdf->doc; }

const char* vd_pdf_error(const vd_pdf* pdf) { return pdf ? pdf->error : "no memory"; }

static void drop_page(vd_pdf* pdf)
{
    fz_drop_buffer(pdf->ctx, pdf->text_buf);
    fz_drop_stext_page(pdf->ctx, pdf->text);
    fz_drop_page(pdf->ctx, pdf->page);
    free(pdf->sizes);
    /* Cleared so that a second drop does nothing and the next vd_pdf_page_text builds anew. */
    pdf->text_buf = NULL;
    pdf->text = NULL;
    pdf->page = NULL;
    pdf->sizes = NULL;
    pdf->sizes_len = 0;
}

void vd_pdf_close(vd_pdf* pdf)
{
    if (!pdf)
        return;
    if (pdf->ctx) {
        drop_page(pdf);
        /* The context goes last, because every other drop needs it. */
        fz_drop_document(pdf->ctx, pdf->doc);
        fz_drop_context(pdf->ctx);
    }
    free(pdf);
}

int vd_pdf_needs_password(vd_pdf* pdf)
{
    /* Set inside fz_try and read after it: volatile, as for any such
    ** local of a setjmp block. */
    volatile int r = 0;
    fz_try(pdf->ctx) r = fz_needs_password(pdf->ctx, pdf->doc);
    fz_catch(pdf->ctx)
    {
        keep_error(pdf);
        r = -1;
    }
    return r;
}

int vd_pdf_authenticate(vd_pdf* pdf, const char* password)
{
    volatile int r = 0;
    fz_try(pdf->ctx) r = fz_authenticate_password(pdf->ctx, pdf->doc, password);
    fz_catch(pdf->ctx)
    {
        keep_error(pdf);
        /* An error while checking counts as a refused password. */
        r = 0;
    }
    return r;
}

int vd_pdf_page_count(vd_pdf* pdf)
{
    volatile int r = -1;
    fz_try(pdf->ctx) r = fz_count_pages(pdf->ctx, pdf->doc);
    fz_catch(pdf->ctx)
    {
        keep_error(pdf);
        r = -1;
    }
    return r;
}

int vd_pdf_load_page(vd_pdf* pdf, int index, float* width, float* height)
{
    /* Ends the life of the text and size pointers given out for the previous page. */
    drop_page(pdf);
    int ok = 1;
    fz_try(pdf->ctx)
    {
        /* Stored in the handle at once: if measuring the page then fails, the next drop_page still
           frees it. */
        pdf->page = fz_load_page(pdf->ctx, pdf->doc, index);
        fz_rect r = fz_bound_page(pdf->ctx, pdf->page);
        *width = r.x1 - r.x0;
        *height = r.y1 - r.y0;
    }
    fz_catch(pdf->ctx)
    {
        keep_error(pdf);
        ok = 0;
    }
    return ok;
}

static int is_blank(int c)
{
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000;
}

/* A span is a run of characters of one line sharing font and size. */
static void collect_sizes(vd_pdf* pdf)
{
    /* Matches the empty array left by drop_page, so this must run once per loaded page. */
    size_t cap = 0;
    for (fz_stext_block* b = pdf->text->first_block; b; b = b->next) {
        /* The union member read below is valid for text blocks alone. */
        if (b->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (fz_stext_line* l = b->u.t.first_line; l; l = l->next) {
            fz_stext_char* c = l->first_char;
            while (c) {
                fz_font* font = c->font;
                float size = c->size;
                int inked = 0;
                /* The first character always matches itself, so each round moves forward. */
                for (; c && c->font == font && c->size == size; c = c->next)
                    inked |= !is_blank(c->c);
                /* Runs of blanks add no size. A word at 10 points, a space at 4 and a word at 10
                   give 10, 10, and the median is not pulled down. */
                if (!inked)
                    continue;
                if (pdf->sizes_len == cap) {
                    cap = cap ? cap * 2 : 64;
                    /* Kept apart from pdf->sizes, so the old array is still owned and freed when
                       growing fails. */
                    float* grown = realloc(pdf->sizes, cap * sizeof *grown);
                    /* Jumps to the fz_catch of vd_pdf_page_text; this function must therefore be
                       called inside fz_try. */
                    if (!grown)
                        fz_throw(pdf->ctx, FZ_ERROR_GENERIC, "out of memory");
                    pdf->sizes = grown;
                }
                pdf->sizes[pdf->sizes_len++] = size;
            }
        }
    }
}

int vd_pdf_page_text(vd_pdf* pdf, const char** utf8, size_t* length, const float** span_sizes, size_t* span_count)
{
    int ok = 1;
    fz_try(pdf->ctx)
    {
        /* A repeated call for the same page hands out the same storage again. */
        if (!pdf->text) {
            fz_stext_options opts;
            memset(&opts, 0, sizeof opts);
            pdf->text = fz_new_stext_page_from_page(pdf->ctx, pdf->page, &opts);
            pdf->text_buf = fz_new_buffer_from_stext_page(pdf->ctx, pdf->text);
            collect_sizes(pdf);
        }
        unsigned char* data = NULL;
        *length = fz_buffer_storage(pdf->ctx, pdf->text_buf, &data);
        *utf8 = (const char*)data;
        *span_sizes = pdf->sizes;
        *span_count = pdf->sizes_len;
    }
    fz_catch(pdf->ctx)
    {
        keep_error(pdf);
        ok = 0;
    }
    return ok;
}

vd_pixmap* vd_pdf_render(vd_pdf* pdf, float scale)
{
    /* The pointer itself is volatile, since it is changed in the catch block and read after it. */
    vd_pixmap* volatile out = calloc(1, sizeof *out);
    if (!out) {
        strcpy(pdf->error, "out of memory");
        return NULL;
    }
    out->ctx = pdf->ctx;
    /* The last argument asks for no alpha channel, which gives the three bytes a pixel that the
       caller copies. */
    fz_try(pdf->ctx) out->pix = fz_new_pixmap_from_page(pdf->ctx, pdf->page, fz_scale(scale, scale), fz_device_rgb(pdf->ctx), 0);
    fz_catch(pdf->ctx)
    {
        keep_error(pdf);
        free(out);
        out = NULL;
    }
    return out;
}

const unsigned char* vd_pixmap_samples(const vd_pixmap* pix, int* width, int* height, int* stride)
{
    *width = fz_pixmap_width(pix->ctx, pix->pix);
    *height = fz_pixmap_height(pix->ctx, pix->pix);
    *stride = (int)fz_pixmap_stride(pix->ctx, pix->pix);
    /* The samples belong to the pixmap and end with vd_pixmap_drop. */
    return fz_pixmap_samples(pix->ctx, pix->pix);
}

void vd_pixmap_drop(vd_pixmap* pix)
{
    if (!pix)
        return;
    fz_drop_pixmap(pix->ctx, pix->pix);
    free(pix);
}
