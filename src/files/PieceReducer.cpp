#include "files/PieceReducer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "files/MergeKernel.h"
#include "platform/services/ParallelDecode.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Rounded towards minus infinity, for offsets that put a picture partly off the canvas.
long long FloorDiv(long long a, long long b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

bool Clear(const uint8_t* pixel) {
    return pixel[3] == 0;
}

// Whether four pixels are all fully transparent.
bool FourClear(const uint8_t* p) {
    uint64_t a, b;
    std::memcpy(&a, p, sizeof a);
    std::memcpy(&b, p + 8, sizeof b);
    return ((a | b) & 0xFF000000FF000000ull) == 0;
}

// Adds one pixel's alpha-weighted colour and its alpha to a block's sums.
inline void Add(uint32_t* sums, const uint8_t* p) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    uint32_t word;
    std::memcpy(&word, p, sizeof word);
    const __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(word)), zero);
    // (a, a, a, 1) times (r, g, b, a): each product is at most 255 x 255, which 16 bits hold.
    const __m128i alpha = _mm_shufflelo_epi16(v, 0xFF);
    const __m128i factors = _mm_or_si128(_mm_and_si128(alpha, _mm_set_epi16(0, 0, 0, 0, 0, -1, -1, -1)),
                                         _mm_set_epi16(0, 0, 0, 0, 1, 0, 0, 0));
    const __m128i products = _mm_unpacklo_epi16(_mm_mullo_epi16(v, factors), zero);
    auto* s = reinterpret_cast<__m128i*>(sums);
    _mm_storeu_si128(s, _mm_add_epi32(_mm_loadu_si128(s), products));
#else
    const uint32_t a = p[3];
    sums[0] += p[0] * a;
    sums[1] += p[1] * a;
    sums[2] += p[2] * a;
    sums[3] += a;
#endif
}

#if defined(__SSE2__)
// The alpha-weighted colours and the alphas of two neighbouring pixels, summed
// channel by channel into four 32-bit lanes. `two` holds them as 16-bit lanes
// (r0 g0 b0 a0 r1 g1 b1 a1); they are interleaved so that one multiply-add
// takes both pixels' products of a channel: r0 a0 + r1 a1, and so on, with
// a0 + a1 for the alphas.
inline __m128i PairSums(__m128i two) {
    const __m128i paired = _mm_unpacklo_epi16(two, _mm_unpackhi_epi64(two, two));
    const __m128i alphas = _mm_shuffle_epi32(paired, 0xFF);
    const __m128i factors = _mm_or_si128(_mm_and_si128(alphas, _mm_set_epi32(0, -1, -1, -1)),
                                         _mm_set_epi16(1, 1, 0, 0, 0, 0, 0, 0));
    return _mm_madd_epi16(paired, factors);
}

// Four pixels, starting on a block's edge: into one block's sums (blocks of
// four pixels or more) or into two (blocks of two).
inline void AddFour(uint32_t* sums, const uint8_t* p, bool split) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i first = PairSums(_mm_unpacklo_epi8(v, zero));
    const __m128i second = PairSums(_mm_unpackhi_epi8(v, zero));
    auto* s = reinterpret_cast<__m128i*>(sums);
    if (split) {
        _mm_storeu_si128(s, _mm_add_epi32(_mm_loadu_si128(s), first));
        _mm_storeu_si128(s + 1, _mm_add_epi32(_mm_loadu_si128(s + 1), second));
    } else {
        _mm_storeu_si128(s, _mm_add_epi32(_mm_loadu_si128(s), _mm_add_epi32(first, second)));
    }
}
#endif

}  // namespace

PieceReducer::Reduced PieceReducer::Reduce(const uint8_t* picture, int width, int height, int finishX,
                                           int finishY, int shrink) {
    Reduced out;
    const int k = shrink;
    // Beyond 256 x 256 pixels a block's sums would not fit in 32 bits.
    if (!picture || width <= 0 || height <= 0 || k <= 0 || k > 256 || (k & (k - 1)) != 0 ||
        MergeKernel::kSide % k != 0)
        return out;
    int shift = 0;
    while ((1 << shift) < k) ++shift;
    const long long side = MergeKernel::kSide / k;
    // The picture's top left corner on the full canvas.
    const long long x0 = static_cast<long long>(MergeKernel::kSide) - width - finishX;
    const long long y0 = finishY;
    const long long bx0 = std::max(0LL, FloorDiv(x0, k));
    const long long bx1 = std::min(side, FloorDiv(x0 + width - 1, k) + 1);
    const long long by0 = std::max(0LL, FloorDiv(y0, k));
    const long long by1 = std::min(side, FloorDiv(y0 + height - 1, k) + 1);
    if (bx0 >= bx1 || by0 >= by1) return out;
    out.width = static_cast<int>(bx1 - bx0);
    out.height = static_cast<int>(by1 - by0);
    out.finishX = static_cast<int>(side - bx1);
    out.finishY = static_cast<int>(by0);
    out.pixels.assign(static_cast<size_t>(out.width) * out.height * 4, 0);

    // The picture's columns that lie on the canvas, and how far the first
    // block starts before the picture's column 0.
    const int columnFrom = static_cast<int>(std::max(bx0 * k, x0) - x0);
    const int columnTo = static_cast<int>(std::min(bx1 * k, x0 + width) - x0);
    const long long lead = x0 - bx0 * k;

    const uint32_t area = static_cast<uint32_t>(k) * static_cast<uint32_t>(k);
    // Rows of blocks [bandFrom, bandTo); bands write rows of their own.
    auto reduceRows = [&](long long bandFrom, long long bandTo) {
        // Sums of one row of blocks: alpha-weighted red, green and blue, and
        // alpha; 255 x 255 for each of a block's pixels fits in 32 bits.
        std::vector<uint32_t> sums(static_cast<size_t>(out.width) * 4);
        for (long long by = bandFrom; by < bandTo; ++by) {
            // The blocks this row of blocks touched, [first, end).
            long long first = out.width, end = 0;
            const long long rowFrom = std::max(by * k, y0), rowTo = std::min(by * k + k, y0 + height);
            for (long long y = rowFrom; y < rowTo; ++y) {
                const uint8_t* row = picture + (y - y0) * width * 4;
                // Transparent margins, most of a part picture, are passed over
                // four pixels at a time, from both ends.
                int from = columnFrom, to = columnTo;
                while (from + 4 <= to && FourClear(row + from * 4)) from += 4;
                while (from < to && Clear(row + from * 4)) ++from;
                while (to - 4 >= from && FourClear(row + (to - 4) * 4)) to -= 4;
                while (to > from && Clear(row + (to - 1) * 4)) --to;
                if (from >= to) continue;
                first = std::min(first, (from + lead) >> shift);
                end = std::max(end, ((to - 1 + lead) >> shift) + 1);
                for (int x = from; x < to;) {
                    const uint8_t* p = row + x * 4;
#if defined(__SSE2__)
                    // Four pixels that start on a block's edge (every fourth
                    // pixel from the canvas's left edge) go in one step.
                    if (k >= 2 && ((x + lead) & 3) == 0 && x + 4 <= to) {
                        if (!FourClear(p))
                            AddFour(&sums[static_cast<size_t>((x + lead) >> shift) * 4], p, k == 2);
                        x += 4;
                        continue;
                    }
#endif
                    if (!Clear(p)) Add(&sums[static_cast<size_t>((x + lead) >> shift) * 4], p);
                    ++x;
                }
            }
            uint8_t* o = &out.pixels[static_cast<size_t>(by - by0) * out.width * 4];
            for (long long i = first; i < end; ++i) {
                uint32_t* s = &sums[static_cast<size_t>(i) * 4];
                const uint32_t a = s[3];
                // A block with nothing of the picture in it stays transparent black.
                if (a != 0) {
                    uint8_t* px = o + i * 4;
                    for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>((s[c] + a / 2) / a);
                    px[3] = static_cast<uint8_t>((a + area / 2) / area);
                }
                std::fill(s, s + 4, 0u);
            }
        }
    };
    // A large picture is averaged in bands of rows on several threads: it is
    // one pass over every pixel, as long as a merge.
    constexpr long long kBandPixels = 256 * 1024;
    const long long rows = by1 - by0;
    const long long bands = std::min<long long>({static_cast<long long>(engine::ParallelDecode::kMaxThreads),
                                                 rows, static_cast<long long>(width) * height / kBandPixels});
    if (bands <= 1) {
        reduceRows(by0, by1);
        return out;
    }
    std::vector<std::function<void()>> jobs;
    for (long long b = 0; b < bands; ++b)
        jobs.emplace_back([&, b] { reduceRows(by0 + rows * b / bands, by0 + rows * (b + 1) / bands); });
    engine::ParallelDecode::Run(jobs);
    return out;
}
