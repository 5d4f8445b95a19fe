#include "files/MergeKernel.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)

// Four pixels at a time (x86, so byte 3 of each little-endian word is the
// alpha), in 16-bit lanes. Every channel, alpha included, becomes
// round((c (255 - a) + p a) / 255) with a the picture's alpha; alpha then
// gains a, saturating at 255. This is MergePixel's rule without its branches:
// t = 0 and t = 1 fall out of the formula, and the alpha sum's rounding can be
// split off because 255 a / 255 is a whole number. The products and their sum
// stay within 255 x 255, so nothing overflows 16 bits, and there
// ((n + 127) x 0x8081) >> 23 is exactly the nearest integer to n / 255.
inline __m128i Blend4(__m128i c, __m128i p, __m128i alphaMask) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i bias = _mm_set1_epi16(127);
    const __m128i reciprocal = _mm_set1_epi16(static_cast<short>(0x8081));
    auto blend2 = [&](__m128i c2, __m128i p2) {
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(p2, 0xFF), 0xFF);
        __m128i n = _mm_add_epi16(_mm_mullo_epi16(c2, _mm_sub_epi16(full, a)), _mm_mullo_epi16(p2, a));
        return _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(n, bias), reciprocal), 7);
    };
    const __m128i lo = blend2(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(p, zero));
    const __m128i hi = blend2(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(p, zero));
    const __m128i blended = _mm_adds_epu8(_mm_packus_epi16(lo, hi), _mm_and_si128(p, alphaMask));
    // A fully transparent canvas pixel takes the picture's pixel as it is.
    const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(c, alphaMask), zero);
    return _mm_or_si128(_mm_and_si128(clear, p), _mm_andnot_si128(clear, blended));
}

inline __m128i Load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(uint8_t* c, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(c), v);
}
inline bool AllSet(__m128i mask) {
    return _mm_movemask_epi8(mask) == 0xFFFF;
}

// Four pixels, with the cheap cases first: an opaque picture is a copy, and a
// transparent one leaves an opaque canvas as it is.
inline void Merge4(uint8_t* c, const uint8_t* picture, __m128i alphaMask) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i p = Load(picture);
    const __m128i pa = _mm_and_si128(p, alphaMask);
    if (AllSet(_mm_cmpeq_epi32(pa, alphaMask))) {
        Store(c, p);
        return;
    }
    const __m128i cv = Load(c);
    if (AllSet(_mm_cmpeq_epi32(pa, zero)) &&
        _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(cv, alphaMask), zero)) == 0)
        return;
    Store(c, Blend4(cv, p, alphaMask));
}

void MergeRow(uint8_t* canvas, const uint8_t* picture, int count) {
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    // Part pictures are mostly long runs of fully transparent or fully opaque
    // pixels, so sixteen pixels are tested at once before any arithmetic.
    for (; i + 16 <= count; i += 16) {
        uint8_t* c = canvas + i * 4;
        const uint8_t* p = picture + i * 4;
        const __m128i p0 = Load(p), p1 = Load(p + 16), p2 = Load(p + 32), p3 = Load(p + 48);
        const __m128i all = _mm_and_si128(_mm_and_si128(p0, p1), _mm_and_si128(p2, p3));
        if (AllSet(_mm_cmpeq_epi32(_mm_and_si128(all, alphaMask), alphaMask))) {
            Store(c, p0), Store(c + 16, p1), Store(c + 32, p2), Store(c + 48, p3);
            continue;
        }
        const __m128i any = _mm_or_si128(_mm_or_si128(p0, p1), _mm_or_si128(p2, p3));
        if (AllSet(_mm_cmpeq_epi32(_mm_and_si128(any, alphaMask), zero))) {
            // Transparent picture pixels only matter where the canvas is transparent too.
            const __m128i ca = _mm_and_si128(
                _mm_min_epu8(_mm_min_epu8(Load(c), Load(c + 16)), _mm_min_epu8(Load(c + 32), Load(c + 48))),
                alphaMask);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(ca, zero)) == 0) continue;
        }
        // An edge: the blend is right for every pixel, and cheaper than a
        // branch per four pixels that the processor cannot predict.
        Store(c, Blend4(Load(c), p0, alphaMask));
        Store(c + 16, Blend4(Load(c + 16), p1, alphaMask));
        Store(c + 32, Blend4(Load(c + 32), p2, alphaMask));
        Store(c + 48, Blend4(Load(c + 48), p3, alphaMask));
    }
    for (; i + 4 <= count; i += 4) Merge4(canvas + i * 4, picture + i * 4, alphaMask);
    for (; i < count; ++i) MergePixel(canvas + i * 4, picture + i * 4);
}

#else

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

#endif

}  // namespace

void MergeKernel::Merge(uint8_t* canvas, const uint8_t* picture, int width, int height, int finishX,
                        int finishY) {
    MergeOnto(canvas, kSide, picture, width, height, finishX, finishY);
}

void MergeKernel::MergeOnto(uint8_t* canvas, int side, const uint8_t* picture, int width, int height,
                            int finishX, int finishY) {
    if (!canvas || !picture || width <= 0 || height <= 0 || side <= 0) return;
    // In top-down rows the picture's row r lands on canvas row finishY + r, and
    // its column c on canvas column side - width - finishX + c.
    const long long startX = static_cast<long long>(side) - width - finishX;
    const long long firstRow = std::max<long long>(0, -static_cast<long long>(finishY));
    const long long endRow = std::min<long long>(height, static_cast<long long>(side) - finishY);
    const long long firstColumn = std::max<long long>(0, -startX);
    const long long endColumn = std::min<long long>(width, side - startX);
    if (firstRow >= endRow || firstColumn >= endColumn) return;
    const int count = static_cast<int>(endColumn - firstColumn);
    for (long long r = firstRow; r < endRow; ++r) {
        uint8_t* canvasRow = canvas + ((r + finishY) * side + startX + firstColumn) * 4;
        const uint8_t* pictureRow = picture + (r * width + firstColumn) * 4;
        MergeRow(canvasRow, pictureRow, count);
    }
}

void MergeKernel::Merge(engine::Texture2D& canvas, const engine::Texture2D& picture, int finishX,
                        int finishY) {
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
