// Any bytes as a DOCX: loading either refuses them with DocxError or gives a
// document whose body, tables, sections and relationships can be read, and
// that reads back the same after saving. Small limits keep every run short.
// Bytes that are no ZIP archive are also tried as the main part of a package
// around them, so that mutations reach the XML parser and the readers and
// not only the inflater.
#include "docx/document.h"
#include "docx/errors.h"
#include "docx_fuzz_input.h"

#include <cstdint>
#include <cstdlib>

using namespace verdolina::docx;
using namespace verdolina::docx::fuzzing;

namespace {

std::size_t read_all(Document& doc)
{
    std::size_t seen = 0;
    for (xmlNode* block : doc.body_blocks()) {
        if (is_w(block, "tbl"))
            for (const auto& row : Table(block).grid_texts())
                seen += row.size();
        else
            seen += static_cast<std::size_t>(paragraph_text(block).size());
    }
    for (Section& s : doc.sections()) {
        (void)s.text_width();
        if (std::optional<Header> h = s.own_default_header())
            seen += h->paragraphs().size();
    }
    seen += doc.package().relationships(doc.main_part()).size();
    return seen;
}

void load_and_check(QByteArrayView bytes)
{
    try {
        Document doc = Document::from_bytes(bytes, small_limits());
        read_all(doc);
        const std::size_t blocks = doc.body_blocks().size();
        doc.add_paragraph(QStringLiteral("проверка"));
        Document again = Document::from_bytes(doc.to_bytes(), small_limits());
        if (again.body_blocks().size() != blocks + 1)
            std::abort();
        read_all(again);
    } catch (const DocxError&) {
        // Refused with a user text: the expected end of most inputs.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    load_and_check(bytes);
    if (!bytes.startsWith("PK"))
        load_and_check(around_main_part(bytes));
    return 0;
}
