#pragma once
// An Open Packaging container (the ZIP of a DOCX): its parts in archive
// order, their content types and their relationships. A part is held as the
// bytes it was read with until someone asks for its XML tree to change it;
// only such parts are written anew on saving, every other part goes out
// byte for byte as it came in.
//
// Part names are the archive's member names, without a leading "/"
// ("word/document.xml"); the relationships of the package itself belong to
// the source "" (stored in "_rels/.rels").
#include "docx/xml.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace verdolina::docx {

// Limits for reading a package from outside. A package over any of them is
// refused with kDocxTooLarge before (or while) its bytes are unpacked.
struct Limits {
    std::int64_t max_file_bytes = 512LL << 20; // the archive itself
    std::int64_t max_part_bytes = 256LL << 20; // one part, unpacked
    std::int64_t max_total_bytes = 1LL << 30; // all parts, unpacked
    std::int64_t max_parts = 10000;
    XmlLimits xml {}; // every XML part parsed
};

namespace content_type {
inline constexpr const char* main = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
inline constexpr const char* styles = "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml";
inline constexpr const char* settings = "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml";
inline constexpr const char* comments = "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml";
inline constexpr const char* header = "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml";
inline constexpr const char* core = "application/vnd.openxmlformats-package.core-properties+xml";
inline constexpr const char* app = "application/vnd.openxmlformats-officedocument.extended-properties+xml";
inline constexpr const char* rels = "application/vnd.openxmlformats-package.relationships+xml";
} // namespace content_type

namespace rel_type {
inline constexpr const char* office_document
    = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr const char* styles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr const char* settings = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings";
inline constexpr const char* comments = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";
inline constexpr const char* header = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
inline constexpr const char* image = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr const char* core
    = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
inline constexpr const char* app
    = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
} // namespace rel_type

struct Relationship {
    QString id;
    QString type;
    QString target; // as written
    bool external = false;
    QString part; // the resolved part name; empty for an external target
};

class Package {
public:
    Package();
    ~Package();
    Package(Package&&) noexcept;
    Package& operator=(Package&&) noexcept;
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // Throws DocxError: kNotDocx for bytes that are no ZIP archive,
    // kDocxDamaged for a damaged or encrypted member, kDocxTooLarge over a
    // limit. Folder entries are no parts and are dropped.
    static Package from_bytes(QByteArrayView bytes, const Limits& limits = {});
    // The file read whole (at most limits.max_file_bytes); errors of the
    // file system reach the caller as std::filesystem::filesystem_error.
    static Package load(const std::filesystem::path& path, const Limits& limits = {});

    // The archive: every part in its order, deflated; changed XML parts
    // serialised, the others as they came.
    QByteArray to_bytes() const;

    QStringList part_names() const;
    bool has_part(const QString& name) const;
    // The current bytes of a part (serialised when its tree was changed);
    // empty when there is no such part.
    QByteArray part_bytes(const QString& name) const;

    // The part's tree, parsed on first use under the limits; the part will
    // be written anew. Null when there is no such part. Throws DocxError for
    // XML that cannot be read.
    xmlDoc* xml(const QString& name);
    // The same tree for reading only: the part keeps its bytes on saving.
    const xmlDoc* xml_view(const QString& name) const;

    // A new part, or a replacement of the bytes or tree of an existing one;
    // with a content type, an override for it is written as well.
    void put_part(const QString& name, const QByteArray& bytes, const QString& type = {});
    void put_xml(const QString& name, XmlDocPtr doc, const QString& type = {});
    // The first free name of "word/header%1.xml" and the like, from 1 on.
    QString free_part_name(const QString& pattern) const;

    // Content types: the override by part name, else the default by
    // extension (both compared without regard to case); empty when none.
    QString content_type(const QString& name) const;
    void set_override(const QString& name, const QString& type);

    // Relationships of a source part ("" for the package), in the order of
    // its relationship part.
    std::vector<Relationship> relationships(const QString& source) const;
    // The first internal target of that type, resolved; none when absent.
    std::optional<QString> related_part(const QString& source, const QString& type) const;
    // Adds an internal relationship to `part` and returns its new id.
    QString relate(const QString& source, const QString& type, const QString& part);

    // "word/_rels/document.xml.rels" for "word/document.xml".
    static QString rels_name(const QString& source);
    // A relationship target of `source` as a part name: relative to the
    // source's folder, "/" for the package root, percent-escapes decoded.
    static QString resolve(const QString& source, const QString& target);

    const Limits& limits() const;

private:
    struct Part;
    Part* find(const QString& name) const;
    Part& add(const QString& name);
    std::vector<std::unique_ptr<Part>> parts_;
    Limits limits_;
};

} // namespace verdolina::docx
