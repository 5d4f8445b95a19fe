/*
 * Turns the alpha bytes of a texture into a grid of 8-bit coverage, and saves, loads, combines and
 * measures such grids. In memory 0 is blank and 255 is full ink, stored row by row from the top.
 * The PNG side holds 255 minus that value; reading and writing both flip it, so the two flips
 * cancel out. The ink scans return inclusive bounds.
 */
#include "platform/sdl/text/CoverageImage.h"

#include <png.h>

#include <algorithm>

namespace engine {

CoverageImage CoverageImage::FromTexture(const Texture2D& texture) {
    CoverageImage image;
    image.width = texture.width();
    image.height = texture.height();
    image.alpha.resize(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = texture.RowTopDown(y);
        for (int x = 0; x < image.width; ++x)
            image.alpha[static_cast<size_t>(y) * image.width + x] = row[x * 4 + 3];
    }
    return image;
}

std::optional<CoverageImage> CoverageImage::ReadPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
    // Has to be set before PNG_IMAGE_SIZE is evaluated, as the macro sizes the buffer from the
    // format: grey takes one byte per pixel, so 10 by 4 needs 40 bytes.
    png.format = PNG_FORMAT_GRAY;
    CoverageImage image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    std::vector<uint8_t> grey(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, grey.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    image.alpha.resize(grey.size());
    std::transform(grey.begin(), grey.end(), image.alpha.begin(), [](uint8_t v) { return 255 - v; });
    return image;
}

bool CoverageImage::WritePng(const std::string& path) const {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> grey(alpha.size());
    std::transform(alpha.begin(), alpha.end(), grey.begin(), [](uint8_t v) { return 255 - v; });
    return png_image_write_to_file(&png, path.c_str(), 0, grey.data(), 0, nullptr) != 0;
}

void CoverageImage::Paste(const CoverageImage& other, int x, int y) {
    for (int sy = 0; sy < other.height; ++sy) {
        const int dy = y + sy;
        // Rows and columns that fall outside are dropped, so x and y may be negative: with y = -2
        // the first two source rows are skipped.
        if (dy < 0 || dy >= height) continue;
        for (int sx = 0; sx < other.width; ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= width) continue;
            uint8_t& d = alpha[static_cast<size_t>(dy) * width + dx];
            // Taking the maximum rather than the sum cannot overflow: 100 pasted over 180 stays
            // 180, in either order.
            d = std::max(d, other.at(sx, sy));
        }
    }
}

std::pair<int, int> CoverageImage::InkColumns(int threshold) const {
    int first = -1, last = -1;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (at(x, y) > threshold) {
                if (first < 0) first = x;
                last = x;
                // One pixel settles the column. The comparison is strict, so at threshold 96 a
                // value of 96 counts as blank.
                break;
            }
    return {first, last};
}

// Both x0 and x1 are inclusive and are clamped to the picture; a range left empty, such as 5 to 3,
// gives {-1, -1}.
std::pair<int, int> CoverageImage::InkRows(int x0, int x1, int threshold) const {
    int first = -1, last = -1;
    for (int y = 0; y < height; ++y)
        for (int x = std::max(0, x0); x <= std::min(width - 1, x1); ++x)
            if (at(x, y) > threshold) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    return {first, last};
}

}  // namespace engine
