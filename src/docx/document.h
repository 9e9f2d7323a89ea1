#pragma once
// A WordprocessingML document over its package: the program's own blank
// document or a foreign DOCX loaded under limits; the main part's body with
// paragraphs, tables and sections; styles by name; the default page header,
// the comments part and the settings part, each created on first use with
// its content type and relationship. Everything the document does not touch
// is saved as it was read.
//
// A Document is used by one thread at a time; handles (Paragraph, Table,
// Section ...) stay valid while it lives. A Section also refers to the
// Document object itself, so it does not outlive a move of the document.
#include "docx/package.h"
#include "docx/paragraph.h"
#include "docx/table.h"
#include "docx/units.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <filesystem>
#include <optional>
#include <vector>

namespace verdolina::docx {

class Document;

struct Margins {
    Twips top, right, bottom, left;
    friend bool operator==(const Margins&, const Margins&) = default;
};

// The w:hdr root of one header part.
class Header {
public:
    explicit Header(xmlNode* hdr)
        : hdr_(hdr)
    {
    }
    xmlNode* node() const { return hdr_; }
    std::vector<Paragraph> paragraphs() const; // direct paragraphs only
    Paragraph add_paragraph(const QString& text = {});

private:
    xmlNode* hdr_;
};

// One w:sectPr: the one closing the body or one inside a paragraph's w:pPr.
class Section {
public:
    Section(Document* doc, xmlNode* sect_pr)
        : doc_(doc)
        , sect_(sect_pr)
    {
    }
    xmlNode* node() const { return sect_; }

    Margins margins() const;
    // Sets the four margins; header, footer and gutter distances stay.
    void set_margins(const Margins& m);
    Twips page_width() const;
    Twips page_height() const;
    // The page width less the left and right margins.
    Twips text_width() const;

    // The header this section references for ordinary pages ("default"),
    // or none; a section without one of its own shows the previous
    // section's, which is the reader's business.
    std::optional<Header> own_default_header() const;
    // The same header, made when missing: a new header part with one empty
    // paragraph, its content type, its relationship from the main part and
    // the w:headerReference first in this section.
    Header default_header();

private:
    Document* doc_;
    xmlNode* sect_;
};

// A style of styles.xml, found by its name (w:name), such as "Normal".
class Style {
public:
    explicit Style(xmlNode* style)
        : style_(style)
    {
    }
    xmlNode* node() const { return style_; }
    QString id() const;
    // w:pPr and w:rPr of the style, made when missing.
    xmlNode* paragraph_properties();
    xmlNode* run_properties();
    // All four slots of the style's w:rFonts.
    void set_font(const QString& name);
    void set_size(double points);
    void set_space_before(Twips v);
    void set_space_after(Twips v);
    void set_line_spacing(double factor);

private:
    xmlNode* style_;
};

class Document {
public:
    // The program's blank document: A4 portrait, one section, styles
    // "Normal" (Times New Roman 14 pt, no space before or after, single
    // lines), the borderless default table style and "Table Grid",
    // settings with a default tab stop of 708 twips, core properties
    // without any user name; the body holds no paragraph.
    static Document blank();
    // Throws DocxError (kNotDocx without a main WordprocessingML part with
    // its body; see Package for the rest); the file is read whole first.
    static Document load(const std::filesystem::path& path, const Limits& limits = {});
    static Document from_bytes(QByteArrayView bytes, const Limits& limits = {});

    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    ~Document();

    // The whole package is built in memory first, then written straight to
    // `path` (replacing a file there, whose rights stay; a new file is the
    // user's only); the caller makes the folder.
    void save(const std::filesystem::path& path);
    QByteArray to_bytes();

    Package& package() { return pkg_; }
    const Package& package() const { return pkg_; }
    const QString& main_part() const { return main_; }
    xmlDoc* main_xml() const { return main_doc_; }
    xmlNode* root() const; // w:document
    xmlNode* body() const; // w:body

    // Appended at the end of the body, before its closing w:sectPr.
    Paragraph add_paragraph(const QString& text = {});
    // A paragraph holding only a page break.
    Paragraph add_page_break();
    // `rows` x `cols` cells sharing the text width of the last section;
    // `style_name` is a style's name ("Table Grid"); a name the styles do
    // not hold leaves the default table style.
    Table add_table(int rows, int cols, const QString& style_name = {});
    // Puts a detached block element (w:p, w:tbl) where add_paragraph would.
    void append_block(xmlNode* block);

    // The direct paragraphs and tables of the body, in order.
    std::vector<Paragraph> paragraphs() const;
    std::vector<Table> tables() const;
    // The direct w:p and w:tbl children of the body, in document order;
    // everything else there (section properties, content controls,
    // bookmarks) is left out.
    std::vector<xmlNode*> body_blocks() const;
    // In document order; the body's closing section is the last. A foreign
    // body may close without one, and then has none of its own.
    std::vector<Section> sections();

    std::optional<Style> style(const QString& name);
    // The id of the style named `name`, or empty.
    QString style_id(const QString& name) const;

    // The root w:settings of the settings part; a package without one gets
    // the blank document's settings.
    xmlNode* settings();

    // Appends a w:comment to word/comments.xml (made with its content type
    // and relationship when missing) and returns its id: one more than the
    // highest in use, 0 for the first. The text (through xml_safe) is split
    // at line feeds into paragraphs of style "CommentText", the first one
    // beginning with a w:annotationRef run of style "CommentReference".
    // `when` defaults to now; w:date is written in UTC.
    int add_comment(const QString& text, const QString& author, const QString& initials,
        const std::optional<QDateTime>& when = std::nullopt);

    // A part's tree made anew at `name` with its content type and its
    // relationship from the main part; returns the relationship id.
    QString add_related_xml(const QString& name, XmlDocPtr tree, const char* type, const char* rel_type);

private:
    Document() = default;
    static Document over(Package pkg);
    std::optional<QString> related_name(const char* rel_type) const;
    friend class Section;

    Package pkg_;
    QString main_;
    xmlDoc* main_doc_ = nullptr;
};

} // namespace verdolina::docx
