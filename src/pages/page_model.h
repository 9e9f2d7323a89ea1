#pragma once
// The page records of page preparation: one encoded image, one prepared page
// of a source file with its text-layer verdict and its images, and one
// prepared document with its outcome.
#include "util/json.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace verdolina::pages {

struct PageImage {
    QByteArray data; // the encoded image
    QString media_type; // "image/png", "image/jpeg" ...
    int width = 0; // pixels
    int height = 0;
    QString sha256; // lowercase hexadecimal SHA-256 of data

    PageImage() = default;
    // An empty sha256 is filled from data; a given one is kept as it is.
    PageImage(QByteArray data, QString media_type, int width, int height, QString sha256 = {});

    bool operator==(const PageImage&) const = default;
};

struct PreparedPage {
    QString file; // the source file's path relative to the case folder
    int page = 0; // counted from 1
    QString source; // "direct" or "ocr"
    QString kind; // "pdf_page", "image", "embedded_image", "text"
    std::optional<QString> text;
    std::optional<QString> text_layer_hint;
    bool text_layer_broken = false;
    std::optional<PageImage> image;
    std::vector<PageImage> fragments;
    std::optional<QString> ocr_engine;
    int unclear_count = 0;

    // The digest of the whole-page picture; fragments never enter it.
    std::optional<QString> image_sha256() const;
    // What recognition sends: the fragments when there are any, else the
    // whole picture; never both.
    std::vector<PageImage> ocr_images() const;
    // A summary without picture data or hint.
    util::Json to_dict() const;

    bool operator==(const PreparedPage&) const = default;
};

struct PreparedDocument {
    QString file; // relative to the case folder
    QString path; // full path on disk
    QString kind; // "pdf", "image", "text" or "other"
    std::vector<PreparedPage> pages;
    std::optional<QString> error; // Russian text when preparation failed
    // Russian text on a document prepared all the same: pages that could
    // not be read, a code page read as another.
    std::optional<QString> warning;
    bool unsupported = false;

    // Pages still waiting for recognition, in page order.
    std::vector<const PreparedPage*> needs_ocr() const;
    std::vector<PreparedPage*> needs_ocr();

    bool operator==(const PreparedDocument&) const = default;
};

} // namespace verdolina::pages
