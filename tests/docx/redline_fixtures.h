#pragma once
// Documents for the track-changes tests, benchmarks and fuzz target: a body
// given as XML text inside the smallest package, or paragraphs of plain text
// (each in one run, or split into runs at given places).
#include "docx/document.h"
#include "docx_fixtures.h"

#include <QString>
#include <QStringList>

namespace verdolina::testing {

inline QByteArray xml_escaped(const QString& s)
{
    return s.toHtmlEscaped().toUtf8();
}

inline QByteArray run_xml(const QString& text, const QByteArray& rpr = {})
{
    return "<w:r>" + rpr + "<w:t xml:space=\"preserve\">" + xml_escaped(text) + "</w:t></w:r>";
}

// One paragraph; each piece of `runs` is a run of its own.
inline QByteArray para_xml(const QStringList& runs)
{
    QByteArray out = "<w:p>";
    for (const QString& r : runs)
        out += run_xml(r);
    return out + "</w:p>";
}

inline QByteArray paras_xml(const QStringList& paras)
{
    QByteArray out;
    for (const QString& p : paras)
        out += para_xml({ p });
    return out;
}

inline docx::Document doc_with_body(const QByteArray& body)
{
    return docx::Document::from_bytes(package_with_body(body));
}

// A package whose main part relates one more part of `type` (the last word
// of the relationship type, "comments", "settings") stored as `bytes`.
inline docx::Document doc_with_related(const QByteArray& body, const char* type, const QByteArray& bytes)
{
    const QByteArray rels
        = QByteArray(R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)")
        + R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/)" + type
        + R"(" Target=")" + type + R"(.xml"/></Relationships>)";
    return docx::Document::from_bytes(make_zip({ { QStringLiteral("[Content_Types].xml"), content_types_xml() },
        { QStringLiteral("_rels/.rels"), package_rels_xml() },
        { QStringLiteral("word/document.xml"), document_xml(body) },
        { QStringLiteral("word/_rels/document.xml.rels"), rels },
        { QStringLiteral("word/") + QLatin1String(type) + QStringLiteral(".xml"), bytes } }));
}

// The element's XML without namespace declarations, for comparing.
inline QString bare(xmlNode* n)
{
    QString s = dump(n);
    s.remove(QStringLiteral(" xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""));
    s.remove(QStringLiteral(" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""));
    return s;
}

} // namespace verdolina::testing
