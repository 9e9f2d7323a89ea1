#pragma once
// The encrypted cache of prepared pages that still await recognition, so a
// recognition task survives a restart. One file per page,
// <root>/<document id>/<page>.bin, holding the field-cipher blob of the page
// record as JSON (non-ASCII as \u escapes), bound to "<document id>:<page>":
// a file moved onto another page's or document's name does not open.
// Files are written in place; a truncated file fails to open until the next
// put() of that page replaces it. No lock: each page is its own file.
#include "pages/page_model.h"
#include "storage/field_cipher.h"

#include <filesystem>
#include <optional>

namespace verdolina::storage {

class PageStore {
public:
    // Creates nothing.
    PageStore(std::filesystem::path root, const FieldCipher& cipher)
        : root_(std::move(root))
        , cipher_(cipher)
    {
    }

    const std::filesystem::path& root() const { return root_; }

    // Stores the page under the page number it holds, replacing an earlier
    // file. Folder and write failures propagate.
    void put(std::int64_t document_id, const pages::PreparedPage& page) const;
    // The page rebuilt from its file (source "ocr", no text), or nothing when
    // there is no file. platform::CipherError for a file that does not open
    // here; nlohmann::json::exception for a record that lacks a member.
    std::optional<pages::PreparedPage> get(std::int64_t document_id, int page) const;
    // Removes the document's folder; never reports a failure.
    void delete_doc(std::int64_t document_id) const;

private:
    std::filesystem::path file_of(std::int64_t document_id, int page) const;

    std::filesystem::path root_;
    const FieldCipher& cipher_;
};

} // namespace verdolina::storage
