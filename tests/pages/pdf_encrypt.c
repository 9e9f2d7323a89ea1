/* MuPDF writes the encrypted copy, so the test protects a PDF the way real
** tools do. */
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
#include <string.h>

int vd_test_encrypt_pdf(const char* in, const char* out, const char* user_pw, const char* owner_pw)
{
    fz_context* ctx = fz_new_context(NULL, NULL, FZ_STORE_DEFAULT);
    /* Volatile because it is assigned inside fz_try and read in fz_always, which a failure reaches
       by longjmp. */
    pdf_document* volatile doc = NULL;
    int ok = 1;
    if (!ctx)
        return 0;
    fz_try(ctx)
    {
        pdf_write_options opts = pdf_default_write_options;
        doc = pdf_open_document(ctx, in);
        opts.do_encrypt = PDF_ENCRYPT_AES_256;
        opts.permissions = -1;
        /* Copying at most size - 1 bytes leaves the last byte as the default options set it, zero,
           so a longer password is cut but still terminated. */
        strncpy(opts.upwd_utf8, user_pw, sizeof opts.upwd_utf8 - 1);
        strncpy(opts.opwd_utf8, owner_pw, sizeof opts.opwd_utf8 - 1);
        pdf_save_document(ctx, doc, out, &opts);
    }
    fz_always(ctx) pdf_drop_document(ctx, doc);
    fz_catch(ctx) ok = 0;
    fz_drop_context(ctx);
    return ok;
}
