#pragma once
// The page records of page preparation: one encoded image, and one prepared
// page of a source file with its text-layer verdict and its images.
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
    // An empty sha256 is filled from data.
    PageImage(QByteArray data, QString media_type, int width, int height, QString sha256 = {});

    bool operator==(const PageImage&) const = default;
};

struct PreparedPage {
    QString file; // the source file's path relative to the case folder
    int page = 0; // counted from 1
    QString source; // "direct" or "ocr"
    QString kind;
    std::optional<QString> text_layer_hint;
    bool text_layer_broken = false;
    std::optional<PageImage> image;
    std::vector<PageImage> fragments;
    std::optional<QString> text;
    std::optional<QString> ocr_engine;
    int unclear_count = 0;

    bool operator==(const PreparedPage&) const = default;
};

} // namespace verdolina::pages
