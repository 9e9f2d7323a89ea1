// Any bytes as a DOCX: loading either refuses them with DocxError or gives a
// document whose body, tables, sections and relationships can be read, and
// that reads back the same after saving. Small limits keep every run short.
// Bytes that are no ZIP archive are also tried as the main part of a package
// around them, so that mutations reach the XML parser and the readers and
// not only the inflater.
#include "docx/document.h"
#include "docx/docx_fixtures.h"
#include "docx/errors.h"

#include <cstdint>
#include <cstdlib>

using namespace verdolina::docx;

namespace {

Limits small_limits()
{
    Limits l;
    l.max_file_bytes = 4 << 20;
    l.max_part_bytes = 4 << 20;
    l.max_total_bytes = 8 << 20;
    l.max_parts = 200;
    l.xml.max_elements = 200000;
    return l;
}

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

QByteArray around_main_part(QByteArrayView main)
{
    using verdolina::testing::content_types_xml;
    using verdolina::testing::package_rels_xml;
    const QByteArray rels
        = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
          R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)"
          R"(</Relationships>)";
    const QByteArray header = R"(<w:hdr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
                              R"(<w:p><w:r><w:t>ПРОЕКТ</w:t></w:r></w:p></w:hdr>)";
    return verdolina::testing::make_zip({ { QStringLiteral("[Content_Types].xml"), content_types_xml() },
        { QStringLiteral("_rels/.rels"), package_rels_xml() },
        { QStringLiteral("word/document.xml"), main.toByteArray() },
        { QStringLiteral("word/_rels/document.xml.rels"), rels }, { QStringLiteral("word/header1.xml"), header } });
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
