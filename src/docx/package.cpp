/*
 * Holds a DOCX archive in memory as a list of named parts and writes it back. Reading unpacks the
 * members under the size limits; a part is parsed only when its tree is asked for. On writing, a
 * part handed out for change is serialized from its tree, while the others go out with their
 * stored bytes. Content types and relationships are themselves such parts, so registering a part
 * edits their trees by the same route. Parts are looked up by name without regard to case.
 */
#include "docx/package.h"

#include "docx/errors.h"
#include "platform/file_io.h"

#include <QSet>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <string>
#include <zip.h>

namespace verdolina::docx {

namespace {

using Zip = util::CPtr<zip_t, zip_discard>;
using ZipFile = util::CPtr<zip_file_t, zip_fclose>;
using ZipSource = util::CPtr<zip_source_t, zip_source_free>;

constexpr const char* kTypesPart = "[Content_Types].xml";
constexpr std::size_t kBlock = 65536;

// Copies the text, because the string belongs to the error object and goes with zip_error_fini().
std::string zip_text(zip_error_t* ze)
{
    return zip_error_strerror(ze);
}

[[noreturn]] void too_large(const std::string& what)
{
    throw DocxError(kDocxTooLarge, what);
}

bool same_name(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString folder_of(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// Builds the target as seen from the folder of the source: from word/document.xml,
// word/header1.xml becomes header1.xml and customXml/item1.xml becomes ../customXml/item1.xml.
QString relative_target(const QString& source, const QString& part)
{
    const QStringList from = folder_of(source).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList to = part.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    qsizetype common = 0;
    // The last piece of the target is its file name and is left out of the common prefix, so the
    // file name is still there in the result.
    while (common < from.size() && common + 1 < to.size() && from[common] == to[common])
        ++common;
    QStringList out;
    for (qsizetype i = common; i < from.size(); ++i)
        out << QStringLiteral("..");
    for (qsizetype i = common; i < to.size(); ++i)
        out << to[i];
    return out.join(QLatin1Char('/'));
}

} // namespace

// The current content is the tree when dirty is set and doc is there, otherwise bytes. doc is
// mutable because the const xml_view() fills it on first use; a tree parsed only for reading
// leaves dirty false and bytes valid.
struct Package::Part {
    QString name;
    QByteArray bytes;
    mutable XmlDocPtr doc;
    bool dirty = false;
};

Package::Package() = default;
Package::~Package() = default;
Package::Package(Package&&) noexcept = default;
Package& Package::operator=(Package&&) noexcept = default;

const Limits& Package::limits() const
{
    return limits_;
}

Package Package::from_bytes(QByteArrayView bytes, const Limits& limits)
{
    if (bytes.size() > limits.max_file_bytes)
        too_large("archive over the file size limit");
    Package pkg;
    pkg.limits_ = limits;
    zip_error_t ze;
    zip_error_init(&ze);
    // The source does not copy the bytes, so the view must stay valid until the archive is closed,
    // which happens before this function returns.
    ZipSource src(zip_source_buffer_create(bytes.data(), static_cast<zip_uint64_t>(bytes.size()), 0, &ze));
    if (!src) {
        const std::string cause = zip_text(&ze);
        zip_error_fini(&ze);
        throw std::runtime_error(cause);
    }
    Zip za(zip_open_from_source(src.get(), ZIP_RDONLY, &ze));
    if (!za) {
        // ZIP_ER_NOZIP means that the bytes are no archive at all; with other errors the user is
        // told that the document is damaged.
        const bool nozip = zip_error_code_zip(&ze) == ZIP_ER_NOZIP;
        const std::string cause = zip_text(&ze);
        zip_error_fini(&ze);
        throw DocxError(nozip ? kNotDocx : kDocxDamaged, "zip: " + cause);
    }
    zip_error_fini(&ze);
    // The archive now owns the source; zip_discard frees both.
    (void)src.release();

    const zip_int64_t n = zip_get_num_entries(za.get(), 0);
    if (n > limits.max_parts)
        too_large("more members than the part limit");
    std::int64_t total = 0;
    QSet<QString> seen; // names as the package compares them, without case
    const std::unique_ptr<char[]> buf(new char[kBlock]);
    for (zip_int64_t i = 0; i < n; ++i) {
        const auto idx = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_init(&st);
        const char* raw = zip_get_name(za.get(), idx, ZIP_FL_ENC_RAW);
        if (!raw || zip_stat_index(za.get(), idx, 0, &st) != 0)
            throw DocxError(kDocxDamaged, std::string("zip: ") + zip_strerror(za.get()));
        const QString name = QString::fromUtf8(raw);
        // Folder entries carry no content and do not become parts, so they are not written back
        // either.
        if (name.isEmpty() || name.endsWith(QLatin1Char('/')))
            continue;
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            throw DocxError(kDocxDamaged, "zip: encrypted member " + std::string(raw));
        // find() returns the first match without case, so of Word/a.xml and word/a.xml the second
        // could not be reached; such an archive is refused.
        const QString key = name.toLower();
        if (seen.contains(key))
            throw DocxError(kDocxDamaged, "zip: duplicate member " + std::string(raw));
        seen.insert(key);
        // The declared size is refused first, the bytes really unpacked are
        // counted again: a member may lie about its size.
        const std::uint64_t declared = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        // Tested before the total: once declared is within the part limit, the cast in the sum
        // below stays in range. A member without a recorded size counts as 0 here and is limited
        // by the loop alone.
        if (declared > static_cast<std::uint64_t>(limits.max_part_bytes))
            too_large("member over the part size limit: " + std::string(raw));
        if (total + static_cast<std::int64_t>(declared) > limits.max_total_bytes)
            too_large("members over the total size limit");
        ZipFile zf(zip_fopen_index(za.get(), idx, 0));
        if (!zf)
            throw DocxError(kDocxDamaged, std::string("zip: ") + zip_strerror(za.get()));
        QByteArray data;
        data.reserve(static_cast<qsizetype>(declared));
        for (;;) {
            const zip_int64_t got = zip_fread(zf.get(), buf.get(), kBlock);
            if (got < 0)
                throw DocxError(kDocxDamaged, std::string("zip: ") + zip_file_strerror(zf.get()) + " in " + raw);
            if (got == 0)
                break;
            total += got;
            if (data.size() + got > limits.max_part_bytes)
                too_large("member over the part size limit: " + std::string(raw));
            if (total > limits.max_total_bytes)
                too_large("members over the total size limit");
            data.append(buf.get(), static_cast<qsizetype>(got));
        }
        pkg.add(name).bytes = std::move(data);
    }
    return pkg;
}

Package Package::load(const std::filesystem::path& path, const Limits& limits)
{
    platform::InputFile in(path);
    QByteArray bytes;
    const std::unique_ptr<char[]> buf(new char[kBlock]);
    for (;;) {
        const std::size_t got = in.read(buf.get(), kBlock);
        if (got == 0)
            break;
        // Checked before appending, so a file that is too large is given up after at most one
        // block over the limit instead of being read whole.
        if (bytes.size() + static_cast<std::int64_t>(got) > limits.max_file_bytes)
            too_large("file over the size limit");
        bytes.append(buf.get(), static_cast<qsizetype>(got));
    }
    return from_bytes(bytes, limits);
}

QByteArray Package::to_bytes() const
{
    zip_error_t ze;
    zip_error_init(&ze);
    ZipSource src(zip_source_buffer_create(nullptr, 0, 0, &ze));
    if (!src)
        throw std::runtime_error(zip_text(&ze));
    Zip za(zip_open_from_source(src.get(), ZIP_TRUNCATE, &ze));
    if (!za) {
        const std::string cause = zip_text(&ze);
        zip_error_fini(&ze);
        throw std::runtime_error("zip: " + cause);
    }
    zip_error_fini(&ze);
    // The buffer must outlive zip_close, which hands the archive to it.
    zip_source_keep(src.get());

    // zip_source_buffer() does not copy and the archive reads the data only in zip_close(), so
    // these arrays must live until then.
    std::vector<QByteArray> data;
    data.reserve(parts_.size());
    for (const auto& p : parts_) {
        data.push_back(p->dirty && p->doc ? serialize_xml(p->doc.get()) : p->bytes);
        const QByteArray& d = data.back();
        zip_source_t* s = zip_source_buffer(za.get(), d.constData(), static_cast<zip_uint64_t>(d.size()), 0);
        if (!s)
            throw std::runtime_error(std::string("zip: ") + zip_strerror(za.get()));
        const QByteArray name = p->name.toUtf8();
        // On success the archive owns the source; on failure it still belongs to the caller and
        // has to be freed here.
        if (zip_file_add(za.get(), name.constData(), s, ZIP_FL_ENC_GUESS) < 0) {
            zip_source_free(s);
            throw std::runtime_error(std::string("zip: ") + zip_strerror(za.get()));
        }
    }
    // zip_close() frees the archive only when it succeeds, so the guard gives it up after that; on
    // failure the guard still discards it.
    if (zip_close(za.get()) != 0)
        throw std::runtime_error(std::string("zip: ") + zip_strerror(za.get()));
    (void)za.release();

    // The archive handle is gone, but the reference kept above leaves the source alive to be
    // opened for reading.
    if (zip_source_open(src.get()) != 0)
        throw std::runtime_error("zip: cannot read the written archive");
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(src.get(), &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        zip_source_close(src.get());
        throw std::runtime_error("zip: cannot size the written archive");
    }
    QByteArray out(static_cast<qsizetype>(st.size), Qt::Uninitialized);
    const zip_int64_t got = zip_source_read(src.get(), out.data(), st.size);
    zip_source_close(src.get());
    if (got < 0 || static_cast<zip_uint64_t>(got) != st.size)
        throw std::runtime_error("zip: short read of the written archive");
    return out;
}

// The pointer stays good while parts are added, since the list holds each part in its own
// allocation.
Package::Part* Package::find(const QString& name) const
{
    for (const auto& p : parts_)
        if (same_name(p->name, name))
            return p.get();
    return nullptr;
}

Package::Part& Package::add(const QString& name)
{
    parts_.push_back(std::make_unique<Part>());
    parts_.back()->name = name;
    return *parts_.back();
}

QStringList Package::part_names() const
{
    QStringList out;
    for (const auto& p : parts_)
        out << p->name;
    return out;
}

bool Package::has_part(const QString& name) const
{
    return find(name) != nullptr;
}

QByteArray Package::part_bytes(const QString& name) const
{
    const Part* p = find(name);
    if (!p)
        return {};
    if (p->dirty && p->doc)
        return serialize_xml(p->doc.get());
    return p->bytes;
}

// Parses on first use and keeps the tree, so later calls return the same one. Its nodes are for
// reading: unless xml() has marked the part, changes made to them are left out on saving.
const xmlDoc* Package::xml_view(const QString& name) const
{
    Part* p = find(name);
    if (!p)
        return nullptr;
    if (!p->doc)
        p->doc = parse_xml(p->bytes, p->name, limits_.xml);
    return p->doc.get();
}

// Marks the part as changed even if the caller only reads, so lookups go through xml_view()
// instead. The mark is set after parsing, so a part whose parsing throws keeps its bytes.
xmlDoc* Package::xml(const QString& name)
{
    if (!xml_view(name))
        return nullptr;
    Part* p = find(name);
    p->dirty = true;
    return p->doc.get();
}

// Drops the old tree, so pointers into it, handles of a Document included, are dangling
// afterwards.
void Package::put_part(const QString& name, const QByteArray& bytes, const QString& type)
{
    Part* p = find(name);
    if (!p)
        p = &add(name);
    p->bytes = bytes;
    p->doc.reset();
    p->dirty = false;
    if (!type.isEmpty())
        set_override(name, type);
}

void Package::put_xml(const QString& name, XmlDocPtr doc, const QString& type)
{
    Part* p = find(name);
    if (!p)
        p = &add(name);
    // The tree is now the only content; dirty must be set with it, or the part would be saved
    // empty.
    p->bytes.clear();
    p->doc = std::move(doc);
    p->dirty = true;
    if (!type.isEmpty())
        set_override(name, type);
}

QString Package::free_part_name(const QString& pattern) const
{
    // The pattern needs a %1: without it each round tries the same name, and the loop does not end
    // when that name is taken.
    for (int k = 1;; ++k) {
        const QString name = pattern.arg(k);
        if (!has_part(name))
            return name;
    }
}

QString Package::content_type(const QString& name) const
{
    const xmlDoc* types = xml_view(QString::fromLatin1(kTypesPart));
    if (!types)
        return {};
    xmlNode* root = xmlDocGetRootElement(const_cast<xmlDoc*>(types));
    const QString part_name = QLatin1Char('/') + name;
    for (xmlNode* c = first_element(root); c; c = next_element(c))
        if (is(c, ns::types, "Override") && same_name(attr(c, "PartName").value_or(QString()), part_name))
            return attr(c, "ContentType").value_or(QString());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only a dot in the file name starts an extension: word/a.b/item has none, as a slash follows
    // the dot.
    if (dot < 0 || name.indexOf(QLatin1Char('/'), dot) >= 0)
        return {};
    const QString ext = name.mid(dot + 1);
    for (xmlNode* c = first_element(root); c; c = next_element(c))
        if (is(c, ns::types, "Default") && same_name(attr(c, "Extension").value_or(QString()), ext))
            return attr(c, "ContentType").value_or(QString());
    return {};
}

// Changes an existing entry in place, so setting a type again does not add a second Override; the
// types part is made when missing.
void Package::set_override(const QString& name, const QString& type)
{
    const QString types_name = QString::fromLatin1(kTypesPart);
    xmlDoc* types = xml(types_name);
    if (!types) {
        put_xml(types_name, new_xml(ns::types, nullptr, "Types"));
        types = xml(types_name);
    }
    xmlNode* root = xmlDocGetRootElement(types);
    const QString part_name = QLatin1Char('/') + name;
    for (xmlNode* c = first_element(root); c; c = next_element(c))
        if (is(c, ns::types, "Override") && same_name(attr(c, "PartName").value_or(QString()), part_name)) {
            set_attr(c, "ContentType", type);
            return;
        }
    // Made in the types namespace, since content_type() and the loop above match on it. PartName
    // carries a leading slash that the part names here lack.
    xmlNode* o = xmlNewDocNode(types, xmlSearchNsByHref(types, root, BAD_CAST ns::types), BAD_CAST "Override", nullptr);
    xmlAddChild(root, o);
    set_attr(o, "PartName", part_name);
    set_attr(o, "ContentType", type);
}

// word/document.xml gives word/_rels/document.xml.rels, and the empty source, the package itself,
// gives _rels/.rels.
QString Package::rels_name(const QString& source)
{
    return folder_of(source) + QStringLiteral("_rels/") + source.mid(folder_of(source).size())
        + QStringLiteral(".rels");
}

// From word/document.xml, ../media/a.png becomes media/a.png and /word/styles.xml becomes
// word/styles.xml. Percent escapes are decoded first, so %20 matches a space in a part name.
QString Package::resolve(const QString& source, const QString& target)
{
    const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
    const QString joined = decoded.startsWith(QLatin1Char('/')) ? decoded : folder_of(source) + decoded;
    QStringList out;
    for (const QString& c : joined.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (c == QLatin1String("."))
            continue;
        if (c == QLatin1String("..")) {
            // A step above the root is ignored, so the name stays inside the package.
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out << c;
    }
    return out.join(QLatin1Char('/'));
}

std::vector<Relationship> Package::relationships(const QString& source) const
{
    std::vector<Relationship> out;
    const xmlDoc* rels = xml_view(rels_name(source));
    if (!rels)
        return out;
    xmlNode* root = xmlDocGetRootElement(const_cast<xmlDoc*>(rels));
    for (xmlNode* c = first_element(root); c; c = next_element(c)) {
        if (!is(c, ns::rels, "Relationship"))
            continue;
        Relationship r;
        r.id = attr(c, "Id").value_or(QString());
        r.type = attr(c, "Type").value_or(QString());
        r.target = attr(c, "Target").value_or(QString());
        r.external
            = attr(c, "TargetMode").value_or(QString()).compare(QLatin1String("External"), Qt::CaseInsensitive) == 0;
        if (!r.external)
            r.part = resolve(source, r.target);
        out.push_back(std::move(r));
    }
    return out;
}

std::optional<QString> Package::related_part(const QString& source, const QString& type) const
{
    // The first match in file order wins; external targets and those that resolve to nothing are
    // skipped. Whether the part exists is left to the caller to check.
    for (const Relationship& r : relationships(source))
        if (!r.external && r.type == type && !r.part.isEmpty())
            return r.part;
    return std::nullopt;
}

// Adds a relationship on each call, without looking for an equal one, and returns its id.
QString Package::relate(const QString& source, const QString& type, const QString& part)
{
    const QString name = rels_name(source);
    xmlDoc* rels = xml(name);
    if (!rels) {
        put_xml(name, new_xml(ns::rels, nullptr, "Relationships"));
        rels = xml(name);
        if (content_type(name).isEmpty())
            set_override(name, QString::fromLatin1(content_type::rels));
    }
    xmlNode* root = xmlDocGetRootElement(rels);
    QStringList ids;
    int top = 0;
    for (xmlNode* c = first_element(root); c; c = next_element(c)) {
        const QString id = attr(c, "Id").value_or(QString());
        ids << id;
        // Ids rId1, rId5 and abc give rId6; a tail that is no number reads as 0.
        if (id.startsWith(QLatin1String("rId")))
            top = std::max(top, id.mid(3).toInt());
    }
    QString id;
    do
        id = QStringLiteral("rId%1").arg(++top);
    while (ids.contains(id));
    xmlNode* r
        = xmlNewDocNode(rels, xmlSearchNsByHref(rels, root, BAD_CAST ns::rels), BAD_CAST "Relationship", nullptr);
    xmlAddChild(root, r);
    set_attr(r, "Id", id);
    set_attr(r, "Type", type);
    set_attr(r, "Target", relative_target(source, part));
    return id;
}

} // namespace verdolina::docx
