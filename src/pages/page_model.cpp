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
    if (sha256.isEmpty())
        sha256 = QString::fromStdString(
            platform::sha256_hex(std::string_view(data.constData(), static_cast<std::size_t>(data.size()))));
}

} // namespace verdolina::pages
