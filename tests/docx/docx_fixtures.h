/*
 * Builds DOCX packages in memory and takes them apart again, so the tests need no sample files on
 * disk. A body in XML text is wrapped into the main part, joined with the content types and the
 * package relationship, and zipped into one byte array. Going the other way, an archive is
 * unpacked into name and bytes pairs, from which a single part can be picked by name. Failures to
 * open, add to or close an archive while building throw std::runtime_error.
 */
#pragma once
// Packages built byte by byte for the DOCX tests: ZIP archives written with
// libzip from named members, and a minimal WordprocessingML package around a
// body given as XML text.
#include "util/c_ptr.h"

#include <QByteArray>
#include <QString>
#include <libxml/tree.h>
#include <stdexcept>
#include <utility>
#include <vector>
#include <zip.h>

namespace verdolina::testing {

using Members = std::vector<std::pair<QString, QByteArray>>;

inline QByteArray make_zip(const Members& members)
{
    zip_error_t ze;
    zip_error_init(&ze);
    // An empty growable buffer that libzip writes the archive into; ZIP_TRUNCATE below starts it
    // without entries.
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &ze);
    zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &ze);
    if (!za)
        throw std::runtime_error("zip_open_from_source");
    // zip_close gives up the archive's reference to the source. This extra one keeps the written
    // bytes readable afterwards and is released by zip_source_free at the end.
    zip_source_keep(src);
    // libzip neither copies these buffers nor, with a last argument of 0, frees them, and it reads
    // them only in zip_close. Holding the arrays here keeps the data alive until then.
    std::vector<QByteArray> keep;
    keep.reserve(members.size());
    for (const auto& [name, bytes] : members) {
        keep.push_back(bytes);
        zip_source_t* s = zip_source_buffer(za, keep.back().constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
        if (zip_file_add(za, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8) < 0)
            throw std::runtime_error("zip_file_add");
    }
    if (zip_close(za) != 0)
        throw std::runtime_error("zip_close");
    // The finished archive exists only after zip_close, so its size is asked for and its bytes are
    // read from here on.
    zip_source_open(src);
    zip_stat_t st;
    zip_stat_init(&st);
    zip_source_stat(src, &st);
    QByteArray out(static_cast<qsizetype>(st.size), Qt::Uninitialized);
    zip_source_read(src, out.data(), st.size);
    zip_source_close(src);
    zip_source_free(src);
    return out;
}

// The members of an archive, in its order.
inline Members read_zip(const QByteArray& bytes)
{
    zip_error_t ze;
    zip_error_init(&ze);
    // The source points into `bytes` without owning it, so the array has to outlive the archive,
    // which is discarded before returning.
    zip_source_t* src = zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &ze);
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &ze);
    if (!za)
        throw std::runtime_error("not a zip");
    Members out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
        // The size is that of the unpacked data, so one read takes the whole member.
        QByteArray data(static_cast<qsizetype>(st.size), Qt::Uninitialized);
        zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        out.emplace_back(QString::fromUtf8(st.name), data);
    }
    // Closes without writing anything back and frees the source as well; the names and data have
    // been copied out by now.
    zip_discard(za);
    return out;
}

// The first member with exactly this name. A missing one gives an empty array, the same as a
// member that is empty.
inline QByteArray member(const Members& m, const QString& name)
{
    for (const auto& [n, b] : m)
        if (n == name)
            return b;
    return {};
}

inline const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Parts ending in .xml or .rels get a type by extension; the main part needs its own entry. Its
// path has to agree with the relationship target and the member name used in package_with_body.
inline QByteArray content_types_xml()
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
}

inline QByteArray package_rels_xml()
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)";
}

// A document.xml whose body holds `body` (the w prefix is declared).
inline QByteArray document_xml(const QByteArray& body)
{
    // `body` goes in as it is, so it must be well-formed XML with its text already escaped.
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><w:body>)")
        + body + "</w:body></w:document>";
}

// The smallest package a word processor opens: content types, the package
// relationship and the main part.
inline QByteArray package_with_body(const QByteArray& body)
{
    return make_zip({ { QStringLiteral("[Content_Types].xml"), content_types_xml() },
        { QStringLiteral("_rels/.rels"), package_rels_xml() },
        { QStringLiteral("word/document.xml"), document_xml(body) } });
}

// The element as XML text, for comparing small trees.
inline QString dump(xmlNode* n)
{
    xmlBuffer* buf = xmlBufferCreate();
    // The two zeros mean no indent level and no formatting, so no whitespace is added that would
    // upset a comparison.
    xmlNodeDump(buf, n->doc, n, 0, 0);
    // Copies the text, which has to happen before the buffer is freed.
    QString s = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buf)));
    xmlBufferFree(buf);
    return s;
}

} // namespace verdolina::testing
