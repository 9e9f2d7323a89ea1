/*
 * Turns a prepared page into an encrypted file and back. put builds a JSON record, encrypts its
 * text and overwrites the page's file; get runs the same steps in reverse and rebuilds the page.
 * Both derive the path and the associated data from the document id and page number, so the two
 * must change together. The cipher is held by reference and has to outlive the store.
 */
#include "storage/page_store.h"

#include "storage/atomic_file.h"
#include "util/json.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

namespace verdolina::storage {

namespace fs = std::filesystem;
using util::Json;

namespace {

// Document 12, page 3 gives "12:3". The string is authenticated but not stored, so any change to
// its form makes existing files undecryptable.
QByteArray place(std::int64_t document_id, int page)
{
    return QByteArray::number(static_cast<qlonglong>(document_id)) + ':' + QByteArray::number(page);
}

Json image_json(const pages::PageImage& img)
{
    return Json { { "data", img.data.toBase64().toStdString() }, { "media_type", util::u8(img.media_type) },
        { "width", img.width }, { "height", img.height }, { "sha256", util::u8(img.sha256) } };
}

pages::PageImage image_of(const Json& j)
{
    // Borrows the string inside the record instead of copying a whole page image; a member that is
    // not a string throws.
    const std::string& b64 = j.at("data").get_ref<const std::string&>();
    auto decoded
        = QByteArray::fromBase64Encoding(QByteArray::fromStdString(b64), QByteArray::AbortOnBase64DecodingErrors);
    // With the abort option a stray character fails the decoding; by default Qt would skip it and
    // yield different image bytes.
    if (!decoded)
        throw std::invalid_argument("page image data is not Base64");
    return pages::PageImage(*decoded, util::qs(j.at("media_type").get<std::string>()), j.at("width").get<int>(),
        j.at("height").get<int>(), util::qs(j.at("sha256").get<std::string>()));
}

// The truth value of a member that may be absent, null, a flag or a number.
bool truthy(const Json& rec, const char* key)
{
    // find() instead of at(), so a record without the flag reads as false rather than throwing.
    const auto it = rec.find(key);
    if (it == rec.end() || it->is_null())
        return false;
    if (it->is_boolean())
        return it->get<bool>();
    if (it->is_number())
        return it->get<double>() != 0;
    return !it->empty();
}

// Written in place, as the cache format has always been: no temporary, no
// rename.
void write_in_place(const fs::path& file, const QByteArray& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(bytes.constData(), bytes.size());
    // Closing flushes the buffer and sets the fail state if that does not succeed, which the check
    // below then sees. Left to the destructor, such a failure would be lost.
    if (out)
        out.close();
    if (!out)
        throw fs::filesystem_error("cannot write the page file", file, std::make_error_code(std::errc::io_error));
}

} // namespace

fs::path PageStore::file_of(std::int64_t document_id, int page) const
{
    // Document 12, page 3 becomes <root>/12/3.bin.
    return root_ / std::to_string(document_id) / (std::to_string(page) + ".bin");
}

void PageStore::put(std::int64_t document_id, const pages::PreparedPage& page) const
{
    // Starts as an explicit array, so a page without fragments stores [] and not null.
    Json fragments = Json::array();
    for (const auto& f : page.fragments)
        fragments.push_back(image_json(f));
    // The list of string-first pairs becomes a JSON object. A missing hint or image is written as
    // null, which get takes as absent.
    const Json record {
        { "file", util::u8(page.file) },
        { "page", page.page },
        { "kind", util::u8(page.kind) },
        { "hint", page.text_layer_hint ? Json(util::u8(*page.text_layer_hint)) : Json() },
        { "broken", page.text_layer_broken },
        { "image", page.image ? image_json(*page.image) : Json() },
        { "fragments", std::move(fragments) },
    };
    const fs::path file = file_of(document_id, page.page);
    // An output stream does not create folders, so the document's folder has to exist before the
    // write; an existing one is no error.
    fs::create_directories(file.parent_path());
    const QByteArray text = QByteArray::fromStdString(util::dumps(record, util::JsonStyle::Ascii));
    write_in_place(file, cipher_.encrypt(text, place(document_id, page.page)));
}

std::optional<pages::PreparedPage> PageStore::get(std::int64_t document_id, int page) const
{
    const fs::path file = file_of(document_id, page);
    std::error_code ec;
    // The error_code overload does not throw; a status that cannot be read also ends as "no page".
    if (!fs::exists(file, ec))
        return std::nullopt;
    // Decryption checks the tag before the parser sees a byte, so damaged or misplaced content
    // fails as a cipher error and not as odd JSON.
    const Json rec = util::parse(cipher_.decrypt(read_file(file), place(document_id, page)));
    pages::PreparedPage out;
    out.file = util::qs(rec.at("file").get<std::string>());
    out.page = rec.at("page").get<int>();
    out.kind = util::qs(rec.at("kind").get<std::string>());
    out.source = QStringLiteral("ocr");
    // Hint, broken flag, image and fragments may be absent or null; file, page and kind above are
    // required and throw when missing.
    if (auto it = rec.find("hint"); it != rec.end() && !it->is_null())
        out.text_layer_hint = util::qs(it->get<std::string>());
    out.text_layer_broken = truthy(rec, "broken");
    // An empty object counts as no image too; image_of would throw on its first missing member.
    if (auto it = rec.find("image"); it != rec.end() && !it->is_null() && !it->empty())
        out.image = image_of(*it);
    if (auto it = rec.find("fragments"); it != rec.end() && !it->is_null())
        for (const auto& f : *it)
            out.fragments.push_back(image_of(f));
    return out;
}

void PageStore::delete_doc(std::int64_t document_id) const
{
    std::error_code ec;
    // A folder that does not exist is not an error for remove_all, so deleting a document that
    // never had cached pages does nothing; real failures end in ec and are dropped.
    fs::remove_all(root_ / std::to_string(document_id), ec);
}

} // namespace verdolina::storage
