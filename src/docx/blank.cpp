/*
 * Holds the XML of an empty Word package as constants and hands it out as named parts. blank_parts
 * puts the declaration before each constant, adds the style sheet that styles() joins from pieces,
 * and keeps the list for the life of the program. The parts depend on one another by name: the
 * content types and the two relationship parts must agree with the part names in that list.
 * default_settings_xml gives out the same settings text on its own.
 */
#include "docx/blank.h"

namespace verdolina::docx {

namespace {

// An XML declaration must be the very first bytes of a part, so xml() puts it ahead of a body that
// has none of its own.
constexpr const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

QByteArray xml(const char* body)
{
    return QByteArray(kHead) + body;
}

// An Override names a part with a leading slash, which the names in blank_parts() do not have. An
// .xml part without an Override falls back to plain application/xml, so a new kind of part needs
// its own entry.
constexpr const char* kContentTypes
    = R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/>)"
      R"(<Default Extension="png" ContentType="image/png"/>)"
      R"(<Default Extension="jpeg" ContentType="image/jpeg"/>)"
      R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
      R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
      R"(<Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>)"
      R"(<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>)"
      R"(<Override PartName="/docProps/app.xml" ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/>)"
      R"(</Types>)";

constexpr const char* kPackageRels
    = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
      R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)"
      R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/>)"
      R"(</Relationships>)";

// Targets here are relative to word/, so "styles.xml" means word/styles.xml, while those in
// kPackageRels start from the package root. Ids must be unique within the part; rId1 and rId2 are
// taken for any relationship added later.
constexpr const char* kDocumentRels
    = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
      R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/>)"
      R"(</Relationships>)";

// A4 portrait, margins 3 / 1.5 / 2 / 2 cm; the body holds no paragraph.
constexpr const char* kDocument
    = R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
      R"(<w:body><w:sectPr>)"
      R"(<w:pgSz w:w="11906" w:h="16838"/>)"
      R"(<w:pgMar w:top="1134" w:right="850" w:bottom="1134" w:left="1701" w:header="708" w:footer="708" w:gutter="0"/>)"
      R"(<w:cols w:space="708"/><w:docGrid w:linePitch="360"/>)"
      R"(</w:sectPr></w:body></w:document>)";

// Widths are in eighths of a point, so 4 draws a 0.5 pt line; insideH and insideV are the lines
// between cells.
constexpr const char* kBorders = R"(<w:top w:val="single" w:sz="4" w:space="0" w:color="auto"/>)"
                                 R"(<w:left w:val="single" w:sz="4" w:space="0" w:color="auto"/>)"
                                 R"(<w:bottom w:val="single" w:sz="4" w:space="0" w:color="auto"/>)"
                                 R"(<w:right w:val="single" w:sz="4" w:space="0" w:color="auto"/>)"
                                 R"(<w:insideH w:val="single" w:sz="4" w:space="0" w:color="auto"/>)"
                                 R"(<w:insideV w:val="single" w:sz="4" w:space="0" w:color="auto"/>)";

// Word picks the font slot by character, and Cyrillic letters use hAnsi, so naming ascii alone
// would not set the font of Russian text.
constexpr const char* kFonts
    = R"(<w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman" w:eastAsia="Times New Roman" w:cs="Times New Roman"/>)";

QByteArray styles()
{
    QByteArray s = R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)";
    // The QByteArray wrapper is needed because kFonts is a pointer and two character pointers
    // cannot be added. Sizes are in half-points, 24 being 12 pt, and 240 with the auto rule is
    // single line spacing.
    s += QByteArray(R"(<w:docDefaults><w:rPrDefault><w:rPr>)") + kFonts
        + R"(<w:sz w:val="24"/><w:szCs w:val="24"/><w:lang w:val="ru-RU" w:eastAsia="en-US" w:bidi="ar-SA"/>)"
          R"(</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>)"
          R"(<w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>)";
    // Normal raises the default 12 pt to 14 pt, and the header style, based on it, inherits that.
    s += QByteArray(
             R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/>)")
        + R"(<w:pPr><w:spacing w:before="0" w:after="0" w:line="240" w:lineRule="auto"/></w:pPr>)"
          R"(<w:rPr>)"
        + kFonts + R"(<w:sz w:val="28"/><w:szCs w:val="28"/></w:rPr></w:style>)";
    // Each style type has one default, used where a paragraph, run, table or list names no style.
    s += R"(<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont">)"
         R"(<w:name w:val="Default Paragraph Font"/><w:uiPriority w:val="1"/><w:semiHidden/><w:unhideWhenUsed/></w:style>)";
    // The default table style draws no lines; its cell margins are Word's.
    s += R"(<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/>)"
         R"(<w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/><w:tblPr><w:tblInd w:w="0" w:type="dxa"/>)"
         R"(<w:tblCellMar><w:top w:w="0" w:type="dxa"/><w:left w:w="108" w:type="dxa"/>)"
         R"(<w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>)";
    s += R"(<w:style w:type="numbering" w:default="1" w:styleId="NoList"><w:name w:val="No List"/>)"
         R"(<w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/></w:style>)";
    // Builders ask for this style by its w:name, "Table Grid", with the space. It adds lines to
    // TableNormal and inherits its cell margins.
    s += QByteArray(R"(<w:style w:type="table" w:styleId="TableGrid"><w:name w:val="Table Grid"/>)")
        + R"(<w:basedOn w:val="TableNormal"/><w:uiPriority w:val="59"/>)"
          R"(<w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr>)"
          R"(<w:tblPr><w:tblBorders>)"
        + kBorders + R"(</w:tblBorders></w:tblPr></w:style>)";
    // The tab stops follow the page in kDocument: 11906 - 1701 - 850 = 9355 twips of text width,
    // with the centre at half of it, 4677. Other margins need other stops.
    s += R"(<w:style w:type="paragraph" w:styleId="Header"><w:name w:val="header"/><w:basedOn w:val="Normal"/>)"
         R"(<w:uiPriority w:val="99"/><w:unhideWhenUsed/><w:pPr><w:tabs><w:tab w:val="center" w:pos="4677"/>)"
         R"(<w:tab w:val="right" w:pos="9355"/></w:tabs></w:pPr></w:style>)";
    // The w:name values are those Word gives its own comment styles, so these definitions apply to
    // comments: 10 pt text here and an 8 pt mark below.
    s += R"(<w:style w:type="paragraph" w:styleId="CommentText"><w:name w:val="annotation text"/>)"
         R"(<w:basedOn w:val="Normal"/><w:uiPriority w:val="99"/><w:unhideWhenUsed/><w:rPr><w:sz w:val="20"/>)"
         R"(<w:szCs w:val="20"/></w:rPr></w:style>)";
    s += R"(<w:style w:type="character" w:styleId="CommentReference"><w:name w:val="annotation reference"/>)"
         R"(<w:basedOn w:val="DefaultParagraphFont"/><w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/>)"
         R"(<w:rPr><w:sz w:val="16"/><w:szCs w:val="16"/></w:rPr></w:style>)";
    s += "</w:styles>";
    return xml(s.constData());
}

// Mode 15 keeps current Word from opening the file in compatibility mode. The tab step of 708
// twips is about 1.25 cm, and the elements stand in the order the schema fixes.
constexpr const char* kSettings
    = R"(<w:settings xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
      R"(<w:zoom w:percent="100"/><w:defaultTabStop w:val="708"/>)"
      R"(<w:characterSpacingControl w:val="doNotCompress"/>)"
      R"(<w:compat><w:compatSetting w:name="compatibilityMode" )"
      R"(w:uri="http://schemas.microsoft.com/office/word" w:val="15"/></w:compat>)"
      R"(</w:settings>)";

// No creator and no last editor: the account name of the lawyer's computer
// never travels inside a document.
constexpr const char* kCore
    = R"(<cp:coreProperties )"
      R"(xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
      R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" )"
      R"(xmlns:dcmitype="http://purl.org/dc/dcmitype/" )"
      R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
      R"(<cp:revision>1</cp:revision></cp:coreProperties>)";

constexpr const char* kApp
    = R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">)"
      R"(<Application>Verdolina</Application></Properties>)";

} // namespace

const std::vector<BlankPart>& blank_parts()
{
    // Built on the first call and shared by const reference, so a caller that needs to edit a part
    // works on its own copy. A new part needs an entry here, a content type and a relationship.
    static const std::vector<BlankPart> parts = {
        { QStringLiteral("[Content_Types].xml"), xml(kContentTypes) },
        { QStringLiteral("_rels/.rels"), xml(kPackageRels) },
        { QStringLiteral("word/document.xml"), xml(kDocument) },
        { QStringLiteral("word/_rels/document.xml.rels"), xml(kDocumentRels) },
        { QStringLiteral("word/styles.xml"), styles() },
        { QStringLiteral("word/settings.xml"), xml(kSettings) },
        { QStringLiteral("docProps/core.xml"), xml(kCore) },
        { QStringLiteral("docProps/app.xml"), xml(kApp) },
    };
    return parts;
}

QByteArray default_settings_xml()
{
    return xml(kSettings);
}

} // namespace verdolina::docx
