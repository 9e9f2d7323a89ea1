/*
 * Builds the image and page records, picks the pictures that recognition gets and lists the pages
 * still waiting for it, which are found by their source and missing text and not by a separate
 * flag.
 */
#include "pages/page_model.h"

#include "platform/crypto.h"

namespace verdolina::pages {

PageImage::PageImage(QByteArray data_, QString media_type_, int width_, int height_, QString sha256_)
    : data(std::move(data_))
    , media_type(std::move(media_type_))
    , width(width_)
    , height(height_)
    , sha256(std::move(sha256_))
{
    // Reads data the member, already filled by the initialiser list; the parameter data_ has been
    // moved from by now.
    if (sha256.isEmpty())
        sha256 = QString::fromStdString(
            platform::sha256_hex(std::string_view(data.constData(), static_cast<std::size_t>(data.size()))));
}

std::optional<QString> PreparedPage::image_sha256() const
{
    if (!image)
        return std::nullopt;
    return image->sha256;
}

std::vector<PageImage> PreparedPage::ocr_images() const
{
    if (!fragments.empty())
        return fragments;
    if (image)
        return {*image};
    return {};
}

util::Json PreparedPage::to_dict() const
{
    auto opt = [](const std::optional<QString>& v) { return v ? util::Json(v->toStdString()) : util::Json(nullptr); };
    util::Json d = util::Json::object();
    d["file"] = file.toStdString();
    d["page"] = page;
    d["text"] = opt(text);
    d["source"] = source.toStdString();
    d["kind"] = kind.toStdString();
    d["image_sha256"] = opt(image_sha256());
    // Only the number of fragments goes in, while image_sha256 above covers the whole picture
    // alone.
    d["fragments"] = static_cast<std::int64_t>(fragments.size());
    d["ocr_engine"] = opt(ocr_engine);
    d["unclear_count"] = unclear_count;
    d["text_layer_broken"] = text_layer_broken;
    return d;
}

template <class Page, class Pages>
static std::vector<Page*> waiting(Pages& pages)
{
    std::vector<Page*> out;
    // The pointers lead into the document's own pages vector, so adding or removing pages there
    // makes them invalid. A page whose text is set but empty counts as done.
    for (auto& p : pages)
        if (p.source == "ocr" && !p.text)
            out.push_back(&p);
    return out;
}

std::vector<const PreparedPage*> PreparedDocument::needs_ocr() const { return waiting<const PreparedPage>(pages); }
std::vector<PreparedPage*> PreparedDocument::needs_ocr() { return waiting<PreparedPage>(pages); }

} // namespace verdolina::pages
