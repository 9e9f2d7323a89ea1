#pragma once
// What the DOCX fuzz targets share: small limits that keep every run short,
// and bytes that are no ZIP archive put as the main part into a package (with
// a header part), so that mutations reach the XML parser and the readers and
// not only the inflater.
#include "docx/docx_fixtures.h"
#include "docx/package.h"

#include <QByteArray>
#include <QByteArrayView>

namespace verdolina::docx::fuzzing {

inline Limits small_limits()
{
    Limits l;
    l.max_file_bytes = 4 << 20;
    l.max_part_bytes = 4 << 20;
    l.max_total_bytes = 8 << 20;
    l.max_parts = 200;
    l.xml.max_elements = 200000;
    return l;
}

inline QByteArray around_main_part(QByteArrayView main)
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

} // namespace verdolina::docx::fuzzing
