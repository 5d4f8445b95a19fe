#include "files/MergeKernel.h"

#include <algorithm>
#include <cstring>

namespace {

// The float rule blends a canvas channel C = c/255 towards the picture's
// P = p/255 by t = a/255 and writes the byte nearest to 255 (C + (P - C) t),
// that is the integer nearest to N / 255 with N = 255 c + (p - c) a. N / 255
// is never exactly halfway between two integers (that would need 2N to be an
// odd multiple of 255), and it is at least 1/510 away from such a half, far
// more than the float rule's rounding error, so the nearest integer below is
// exactly the float rule's byte.
inline uint8_t RoundDiv255(int n) {
    return static_cast<uint8_t>((2 * n + 255) / 510);
}

inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The alpha bytes of two RGBA pixels in one word: byte 3 of each pixel,
// wherever the machine's byte order puts it.
inline uint64_t AlphaMask64() {
    const uint8_t bytes[8] = {0, 0, 0, 0xFF, 0, 0, 0, 0xFF};
    return Load64(bytes);
}

// One picture pixel p onto one canvas pixel c.
inline void MergePixel(uint8_t* c, const uint8_t* p) {
    const int pa = p[3];
    const int ca = c[3];
    if (ca == 0) {
        // A fully transparent canvas pixel takes the picture's pixel as it is.
        std::memcpy(c, p, 4);
        return;
    }
    if (pa == 0) return;  // t = 0 leaves every channel, and adding alpha 0 changes nothing
    if (pa == 255) {
        // t = 1 gives the picture's colour; the alpha sum is at least 1 and is written as opaque.
        c[0] = p[0];
        c[1] = p[1];
        c[2] = p[2];
        c[3] = 255;
        return;
    }
    for (int k = 0; k < 3; ++k) c[k] = RoundDiv255(255 * c[k] + (p[k] - c[k]) * pa);
    // The alpha channel blends the same way and then gains the picture's alpha;
    // a sum above 1 is written as opaque.
    const int n = 255 * ca + (pa - ca) * pa + 255 * pa;
    c[3] = n >= 255 * 255 ? 255 : RoundDiv255(n);
}

void MergeRow(uint8_t* canvas, const uint8_t* picture, int count) {
    const uint64_t alpha2 = AlphaMask64();
    int i = 0;
    // Two pixels at a time: part pictures are mostly fully transparent (over an
    // opaque background that changes nothing) or fully opaque (a copy), so
    // those runs skip the per-channel work.
    for (; i + 2 <= count; i += 2) {
        uint8_t* c = canvas + i * 4;
        const uint8_t* p = picture + i * 4;
        const uint64_t pa = Load64(p) & alpha2;
        if (pa == 0) {
            // Transparent picture pixels only matter where the canvas is transparent too.
            if (c[3] != 0 && c[7] != 0) continue;
            MergePixel(c, p);
            MergePixel(c + 4, p + 4);
        } else if (pa == alpha2) {
            std::memcpy(c, p, 8);
        } else {
            MergePixel(c, p);
            MergePixel(c + 4, p + 4);
        }
    }
    for (; i < count; ++i) MergePixel(canvas + i * 4, picture + i * 4);
}

}  // namespace

void MergeKernel::Merge(uint8_t* canvas, const uint8_t* picture, int width, int height, int finishX,
                        int finishY) {
    if (!canvas || !picture || width <= 0 || height <= 0) return;
    // In top-down rows the picture's row r lands on canvas row finishY + r, and
    // its column c on canvas column kSide - width - finishX + c.
    const long long startX = static_cast<long long>(kSide) - width - finishX;
    const long long firstRow = std::max<long long>(0, -static_cast<long long>(finishY));
    const long long endRow = std::min<long long>(height, static_cast<long long>(kSide) - finishY);
    const long long firstColumn = std::max<long long>(0, -startX);
    const long long endColumn = std::min<long long>(width, kSide - startX);
    if (firstRow >= endRow || firstColumn >= endColumn) return;
    const int count = static_cast<int>(endColumn - firstColumn);
    for (long long r = firstRow; r < endRow; ++r) {
        uint8_t* canvasRow = canvas + ((r + finishY) * kSide + startX + firstColumn) * 4;
        const uint8_t* pictureRow = picture + (r * width + firstColumn) * 4;
        MergeRow(canvasRow, pictureRow, count);
    }
}

void MergeKernel::Merge(engine::Texture2D& canvas, const engine::Texture2D& picture, int finishX, int finishY) {
    if (canvas.width() != kSide || canvas.height() != kSide) return;
    Merge(canvas.data(), picture.data(), picture.width(), picture.height(), finishX, finishY);
}

MergeKernel::Tables MergeKernel::ColorizeTables(engine::Color color) {
    const float factors[4] = {color.r, color.g, color.b, color.a};
    Tables tables;
    for (int k = 0; k < 4; ++k)
        for (int v = 0; v < 256; ++v) {
            // The very expression of the colour-array tint: byte to colour, product, colour to byte.
            const float channel = static_cast<float>(v) / 255.0f;
            tables[k][v] = engine::Color::ToByte(channel * factors[k]);
        }
    return tables;
}

void MergeKernel::Colorize(uint8_t* pixels, size_t pixelCount, engine::Color color) {
    if (!pixels) return;
    const Tables tables = ColorizeTables(color);
    for (size_t i = 0; i < pixelCount; ++i) {
        uint8_t* p = pixels + i * 4;
        p[0] = tables[0][p[0]];
        p[1] = tables[1][p[1]];
        p[2] = tables[2][p[2]];
        p[3] = tables[3][p[3]];
    }
}
