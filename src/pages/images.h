#pragma once
// Page pictures as the recognition service receives them: flattened onto
// white, at most MAX_SIDE pixels on the long side, PNG or JPEG of at most
// MAX_BYTES, and for small print cut into 2 or 4 overlapping fragments of the
// full-resolution picture. Also opens picture files into upright frames.
//
// Modes: after flattening a picture is either 8-bit grey (Format_Grayscale8,
// "L") or RGB (Format_RGB888, "RGB"); every other pixel format of the image
// library is one of these two after _flatten.
#include "pages/page_model.h"
#include "util/error.h"

#include <QImage>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::pages {

inline constexpr int MAX_SIDE = 1568;
inline constexpr qsizetype MAX_BYTES = 5242880;
inline constexpr double OVERLAP = 0.1;
inline constexpr int TINY_LINE_PX = 8;
inline constexpr int SMALL_LINE_PX = 14;
// Decoded pixels; a picture of more than twice this is refused unread.
inline constexpr qint64 PIXEL_LIMIT = 300'000'000;
// Pages of one picture file tried, decoded or not; a file of more is refused.
inline constexpr int MAX_FRAMES = 10000;

// Whether HEIC/HEIF pictures can be opened here.
bool has_heif();

// A picture that cannot be opened or decoded. The message is English, for
// the log; preparation gives the user its own text.
class ImageError : public verdolina::Error {
public:
    using verdolina::Error::Error;
    const char* type_name() const noexcept override { return "ImageError"; }
};

// A fragment count outside 2..4.
class ValueError : public verdolina::Error {
public:
    using verdolina::Error::Error;
    const char* type_name() const noexcept override { return "ValueError"; }
};

// Every frame of a picture file (one per TIFF page), each turned upright by
// its EXIF orientation, in the file's own pixel format. A page of a
// multi-page file that does not decode is left out and its number (from 1)
// added to `unreadable` when given; ImageError when no page decodes.
std::vector<QImage> open_frames(const std::filesystem::path& path, std::vector<int>* unreadable = nullptr);
// The same for a picture held in memory (pictures inside documents).
std::vector<QImage> open_frames_data(const QByteArray& data, std::vector<int>* unreadable = nullptr);

// Format and size from the header alone, without decoding the pixels; none
// when the bytes are no picture the library knows.
std::optional<QSize> picture_size(const QByteArray& data);

QImage _flatten(const QImage& img);
// Flattened and, when larger, reduced with Lanczos resampling so that the
// long side is at most max_side. Never enlarges.
QImage fit(const QImage& img, int max_side = MAX_SIDE);
// Separable Lanczos-3 resampling of a flattened picture.
QImage lanczos_resize(const QImage& img, int width, int height);
// PNG first when prefer is "png" and it fits, else JPEG at falling qualities,
// halving the picture until it fits.
PageImage encode(const QImage& img, const QString& prefer = QStringLiteral("png"));
// n = 4: a 2 x 2 grid; n = 2 or 3: strips along the long side.
std::vector<QImage> split_fragments(const QImage& img, int n, double overlap = OVERLAP);
// Median text-line height at the MAX_SIDE scale, or none.
std::optional<double> estimate_line_height(const QImage& img);
int fragments_needed(const QImage* img = nullptr, std::optional<double> line_px = std::nullopt);
std::pair<PageImage, std::vector<PageImage>> prepare_image(const QImage& img,
                                                           const QString& prefer = QStringLiteral("png"),
                                                           std::optional<int> split = std::nullopt);

} // namespace verdolina::pages
