#include "platform/services/PngCodec.h"

#include <libdeflate.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "platform/engine/PixelBuffer.h"
#include "platform/services/ParallelDecode.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::png {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFFu;
// Deflate codes at most 258 bytes in two bits, so compressed data can never
// grow more than 1032-fold.
constexpr uint64_t kMaxInflation = 1032;
// Scratch buffers up to this size stay with their thread for the next picture.
constexpr size_t kKeptScratch = size_t{16} << 20;

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
void PutBigEndian32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}
bool IsType(const uint8_t* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}
bool IsLetter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
uint32_t ChunkCrc(const uint8_t* typeAndData, size_t length) {
    return static_cast<uint32_t>(libdeflate_crc32(0, typeAndData, length + 4));
}

int Channels(uint8_t colorType) {
    switch (colorType) {
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 1;  // grey, palette, and anything the general decoder refuses
    }
}

// A buffer that stays with its thread, so that pictures decoded one after
// another on a thread reuse memory that is already faulted in.
class Scratch {
  public:
    uint8_t* Get(size_t size) {
        if (size > kKeptScratch) {
            once_ = PixelBuffer(size, PixelBuffer::Fill::Any);
            return once_.data();
        }
        if (kept_.size() < size)
            kept_ = PixelBuffer(std::max(size, kept_.size() * 2), PixelBuffer::Fill::Any);
        return kept_.data();
    }
    // A one-off buffer for a large picture goes as soon as the picture is done.
    void Done() { once_ = PixelBuffer(); }

  private:
    PixelBuffer kept_;
    PixelBuffer once_;
};

struct Decompressor {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    ~Decompressor() {
        if (d) libdeflate_free_decompressor(d);
    }
};

// --- row filters -----------------------------------------------------------

inline uint8_t Paeth(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Undoes filter `type` of one row of `n` bytes: `src` the filtered row, `prev`
// the row above as decoded (zeros above the first), `dst` the decoded row,
// which may lie up to `src` itself in the same memory (each byte is read
// before anything at or after it is written). False for a filter type that
// does not exist.
bool UnfilterScalar(int type, const uint8_t* src, const uint8_t* prev, uint8_t* dst, size_t n, size_t bpp) {
    switch (type) {
        case 0:
            std::memmove(dst, src, n);
            return true;
        case 1:
            for (size_t i = 0; i < bpp; ++i) dst[i] = src[i];
            for (size_t i = bpp; i < n; ++i) dst[i] = static_cast<uint8_t>(src[i] + dst[i - bpp]);
            return true;
        case 2:
            for (size_t i = 0; i < n; ++i) dst[i] = static_cast<uint8_t>(src[i] + prev[i]);
            return true;
        case 3:
            for (size_t i = 0; i < bpp; ++i) dst[i] = static_cast<uint8_t>(src[i] + (prev[i] >> 1));
            for (size_t i = bpp; i < n; ++i)
                dst[i] = static_cast<uint8_t>(src[i] + ((dst[i - bpp] + prev[i]) >> 1));
            return true;
        case 4:
            for (size_t i = 0; i < bpp; ++i) dst[i] = static_cast<uint8_t>(src[i] + prev[i]);
            for (size_t i = bpp; i < n; ++i)
                dst[i] = static_cast<uint8_t>(src[i] + Paeth(dst[i - bpp], prev[i], prev[i - bpp]));
            return true;
        default:
            return false;
    }
}

#if defined(__SSE2__)

inline __m128i Load4(const uint8_t* p) {
    int v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}
inline void Store4(uint8_t* p, __m128i v) {
    const int x = _mm_cvtsi128_si32(v);
    std::memcpy(p, &x, 4);
}
inline __m128i Abs16(__m128i x) {
    return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
}
inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// Four bytes per pixel: each pixel depends on the one before it, so the work
// goes a pixel at a time with all four channels in one register.
bool Unfilter4(int type, const uint8_t* src, const uint8_t* prev, uint8_t* dst, size_t n) {
    const __m128i zero = _mm_setzero_si128();
    switch (type) {
        case 1: {
            __m128i a = zero;
            for (size_t i = 0; i < n; i += 4) {
                a = _mm_add_epi8(a, Load4(src + i));
                Store4(dst + i, a);
            }
            return true;
        }
        case 2: {
            size_t i = 0;
            for (; i + 16 <= n; i += 16) {
                const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_add_epi8(s, b));
            }
            for (; i < n; ++i) dst[i] = static_cast<uint8_t>(src[i] + prev[i]);
            return true;
        }
        case 3: {
            // The floor of (a + b) / 2 is the rounded-up average less the odd bit.
            const __m128i one = _mm_set1_epi8(1);
            __m128i a = zero;
            for (size_t i = 0; i < n; i += 4) {
                const __m128i b = Load4(prev + i);
                const __m128i average =
                    _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
                a = _mm_add_epi8(average, Load4(src + i));
                Store4(dst + i, a);
            }
            return true;
        }
        case 4: {
            // In 16-bit lanes; ties go to a, then b, then c, as the format says.
            __m128i a = zero, c = zero;
            for (size_t i = 0; i < n; i += 4) {
                const __m128i b = _mm_unpacklo_epi8(Load4(prev + i), zero);
                const __m128i ab = _mm_sub_epi16(b, c);  // p - a
                const __m128i bb = _mm_sub_epi16(a, c);  // p - b
                const __m128i pa = Abs16(ab);
                const __m128i pb = Abs16(bb);
                const __m128i pc = Abs16(_mm_add_epi16(ab, bb));
                const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
                const __m128i nearest =
                    Select(_mm_cmpeq_epi16(smallest, pa), a, Select(_mm_cmpeq_epi16(smallest, pb), b, c));
                const __m128i d = _mm_add_epi8(_mm_packus_epi16(nearest, zero), Load4(src + i));
                Store4(dst + i, d);
                a = _mm_unpacklo_epi8(d, zero);
                c = b;
            }
            return true;
        }
        default:
            return UnfilterScalar(type, src, prev, dst, n, 4);
    }
}

#endif

bool Unfilter(int type, const uint8_t* src, const uint8_t* prev, uint8_t* dst, size_t n, size_t bpp) {
#if defined(__SSE2__)
    if (bpp == 4) return Unfilter4(type, src, prev, dst, n);
#endif
    return UnfilterScalar(type, src, prev, dst, n, bpp);
}

// Filter `type` of one row, written to `out`; returns the row's cost by the
// usual measure (the sum of the bytes read as signed magnitudes), which
// predicts well which filter compresses best.
uint64_t FilterScalar(int type, const uint8_t* row, const uint8_t* prev, uint8_t* out, size_t n, size_t bpp) {
    auto left = [&](size_t i) { return i >= bpp ? row[i - bpp] : 0; };
    auto upperLeft = [&](size_t i) { return i >= bpp ? prev[i - bpp] : 0; };
    for (size_t i = 0; i < n; ++i) {
        int predicted = 0;
        switch (type) {
            case 1:
                predicted = left(i);
                break;
            case 2:
                predicted = prev[i];
                break;
            case 3:
                predicted = (left(i) + prev[i]) >> 1;
                break;
            case 4:
                predicted = Paeth(left(i), prev[i], upperLeft(i));
                break;
            default:
                break;
        }
        out[i] = static_cast<uint8_t>(row[i] - predicted);
    }
    uint64_t cost = 0;
    for (size_t i = 0; i < n; ++i) cost += out[i] < 128 ? out[i] : 256 - out[i];
    return cost;
}

#if defined(__SSE2__)

// The same for four bytes per pixel, sixteen bytes at a time: the filters
// predict from the unfiltered rows, so neighbouring bytes do not wait on
// each other as they do when decoding.
uint64_t Filter4(int type, const uint8_t* row, const uint8_t* prev, uint8_t* out, size_t n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi8(1);
    __m128i sums = zero;
    size_t i = 0;
    auto at = [](const uint8_t* p, size_t k) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    };
    // The pixel before the first is zero: the first sixteen bytes come from a padded copy.
    alignas(16) uint8_t leftRow[20] = {}, leftPrev[20] = {};
    for (; i + 16 <= n; i += 16) {
        const __m128i x = at(row, i);
        __m128i a, c;
        if (i == 0) {
            std::memcpy(leftRow + 4, row, 16);
            std::memcpy(leftPrev + 4, prev, 16);
            a = at(leftRow, 0);
            c = at(leftPrev, 0);
        } else {
            a = at(row, i - 4);
            c = at(prev, i - 4);
        }
        const __m128i b = at(prev, i);
        __m128i predicted = zero;
        switch (type) {
            case 1:
                predicted = a;
                break;
            case 2:
                predicted = b;
                break;
            case 3:
                predicted = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
                break;
            case 4: {
                auto paeth8 = [&](__m128i a16, __m128i b16, __m128i c16) {
                    const __m128i pa0 = _mm_sub_epi16(b16, c16), pb0 = _mm_sub_epi16(a16, c16);
                    const __m128i pa = Abs16(pa0), pb = Abs16(pb0), pc = Abs16(_mm_add_epi16(pa0, pb0));
                    const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
                    return Select(_mm_cmpeq_epi16(smallest, pa), a16,
                                  Select(_mm_cmpeq_epi16(smallest, pb), b16, c16));
                };
                const __m128i lo = paeth8(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero),
                                          _mm_unpacklo_epi8(c, zero));
                const __m128i hi = paeth8(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero),
                                          _mm_unpackhi_epi8(c, zero));
                predicted = _mm_packus_epi16(lo, hi);
                break;
            }
            default:
                break;
        }
        const __m128i d = _mm_sub_epi8(x, predicted);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), d);
        // The bytes as signed magnitudes: min(v, 256 - v).
        sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_min_epu8(d, _mm_sub_epi8(zero, d)), zero));
    }
    uint64_t cost = static_cast<uint64_t>(_mm_cvtsi128_si64(sums)) +
                    static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    for (; i < n; ++i) {
        const int left = i >= 4 ? row[i - 4] : 0, up = prev[i], upperLeft = i >= 4 ? prev[i - 4] : 0;
        const int predicted = type == 1   ? left
                              : type == 2 ? up
                              : type == 3 ? (left + up) >> 1
                              : type == 4 ? Paeth(left, up, upperLeft)
                                          : 0;
        out[i] = static_cast<uint8_t>(row[i] - predicted);
        cost += out[i] < 128 ? out[i] : 256 - out[i];
    }
    return cost;
}

#endif

uint64_t Filter(int type, const uint8_t* row, const uint8_t* prev, uint8_t* out, size_t n, size_t bpp) {
#if defined(__SSE2__)
    if (bpp == 4) return Filter4(type, row, prev, out, n);
#endif
    return FilterScalar(type, row, prev, out, n, bpp);
}

// --- encoding --------------------------------------------------------------

// The picture's rows `rows` (top-down indices) as a PNG's uncompressed pixel
// data, each row after its filter byte; the row above a listed row, for the
// filters, is the row listed before it. Only the entries [begin, end) are
// written, each at its own place in `raw`, so that bands of rows can be
// filtered at the same time.
void FilterRows(const Texture2D& texture, const std::vector<int>& rows, size_t begin, size_t end,
                RowFilters filters, uint8_t* raw) {
    const bool rgb = texture.format() == TextureFormat::RGB24;
    const size_t bpp = rgb ? 3 : 4;
    const size_t n = static_cast<size_t>(texture.width()) * bpp;
    std::vector<uint8_t> packed;  // RGB rows: this one and the one above
    if (rgb) packed.resize(2 * n);
    std::vector<uint8_t> zeros(filters == RowFilters::Adaptive ? n : 0);
    std::vector<uint8_t> trial(filters == RowFilters::Adaptive ? n : 0);
    const uint8_t* prev = zeros.data();
    if (begin > 0 && filters == RowFilters::Adaptive) {
        prev = texture.RowTopDown(rows[begin - 1]);
        if (rgb) {
            uint8_t* p = packed.data() + ((begin - 1) % 2) * n;
            for (int x = 0; x < texture.width(); ++x) std::memcpy(p + x * 3, prev + x * 4, 3);
            prev = p;
        }
    }
    for (size_t k = begin; k < end; ++k) {
        uint8_t* out = raw + k * (n + 1);
        const uint8_t* row = texture.RowTopDown(rows[k]);
        if (rgb) {
            uint8_t* p = packed.data() + (k % 2) * n;
            for (int x = 0; x < texture.width(); ++x) std::memcpy(p + x * 3, row + x * 4, 3);
            row = p;
        }
        if (filters == RowFilters::None) {
            out[0] = 0;
            std::memcpy(out + 1, row, n);
            continue;
        }
        // Every filter is tried and the cheapest kept; ties go to the simpler one.
        uint8_t* best = out + 1;
        uint8_t* candidate = trial.data();
        uint64_t bestCost = Filter(0, row, prev, best, n, bpp);
        out[0] = 0;
        for (int type = 1; type <= 4; ++type) {
            const uint64_t cost = Filter(type, row, prev, candidate, n, bpp);
            if (cost < bestCost) {
                bestCost = cost;
                out[0] = static_cast<uint8_t>(type);
                std::swap(best, candidate);
            }
        }
        if (best != out + 1) std::memcpy(out + 1, best, n);
        prev = row;
    }
}

// Zlib data of `raw` in `out`; false on failure.
bool Compress(const uint8_t* raw, size_t size, int level, std::unique_ptr<uint8_t[]>& out, size_t& outSize) {
    std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor(
        libdeflate_alloc_compressor(std::clamp(level, 0, 9)), libdeflate_free_compressor);
    if (!compressor) return false;
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), size);
    // Plain memory: only the pages the compressed bytes reach are ever touched.
    out.reset(new uint8_t[bound]);
    outSize = libdeflate_zlib_compress(compressor.get(), raw, size, out.get(), bound);
    return outSize > 0;
}

void AppendChunk(std::vector<uint8_t>& png, const char* type, const uint8_t* data, size_t length) {
    const size_t at = png.size();
    png.resize(at + 12 + length);
    uint8_t* p = png.data() + at;
    PutBigEndian32(p, static_cast<uint32_t>(length));
    std::memcpy(p + 4, type, 4);
    if (length > 0) std::memcpy(p + 8, data, length);
    PutBigEndian32(p + 8 + length, ChunkCrc(p + 4, length));
}

std::vector<uint8_t> EncodeRows(const Texture2D& texture, const std::vector<int>& rows, int level,
                                RowFilters filters, std::string& error) {
    const bool rgb = texture.format() == TextureFormat::RGB24;
    const size_t n = static_cast<size_t>(texture.width()) * (rgb ? 3 : 4);
    const size_t rawSize = rows.size() * (n + 1);
    PixelBuffer raw(rawSize, PixelBuffer::Fill::Any);
    // The filter search costs about as much as the compression: large
    // pictures have it done in bands on several threads.
    constexpr size_t kRowsPerBand = 128;
    if (filters == RowFilters::Adaptive && rows.size() >= 2 * kRowsPerBand) {
        const size_t bands = std::min<size_t>(ParallelDecode::kMaxThreads, rows.size() / kRowsPerBand);
        std::vector<std::function<void()>> jobs;
        for (size_t b = 0; b < bands; ++b) {
            const size_t begin = rows.size() * b / bands, end = rows.size() * (b + 1) / bands;
            jobs.emplace_back(
                [&, begin, end] { FilterRows(texture, rows, begin, end, filters, raw.data()); });
        }
        ParallelDecode::Run(jobs);
    } else {
        FilterRows(texture, rows, 0, rows.size(), filters, raw.data());
    }
    std::unique_ptr<uint8_t[]> compressed;
    size_t compressedSize = 0;
    if (!Compress(raw.data(), rawSize, level, compressed, compressedSize) ||
        compressedSize > kMaxChunkLength) {
        error = "the compressor failed";
        return {};
    }
    std::vector<uint8_t> png;
    png.reserve(8 + 25 + 12 + compressedSize + 12);
    png.insert(png.end(), kSignature, kSignature + 8);
    uint8_t header[13];
    PutBigEndian32(header, static_cast<uint32_t>(texture.width()));
    PutBigEndian32(header + 4, static_cast<uint32_t>(rows.size()));
    header[8] = 8;                             // bits per channel
    header[9] = rgb ? 2 : 6;                   // RGB or RGBA
    header[10] = header[11] = header[12] = 0;  // deflate, adaptive filtering method, not interlaced
    AppendChunk(png, "IHDR", header, sizeof header);
    AppendChunk(png, "IDAT", compressed.get(), compressedSize);
    AppendChunk(png, "IEND", nullptr, 0);
    return png;
}

std::vector<int> AllRows(int height) {
    std::vector<int> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) rows[static_cast<size_t>(y)] = y;
    return rows;
}

}  // namespace

std::vector<uint8_t> WithText(std::vector<uint8_t> png, const PictureText& text) {
    // Signature (8 bytes) and the header chunk (25): the text goes right behind them.
    constexpr size_t kHeaderEnd = 8 + 25;
    if (text.empty() || png.size() < kHeaderEnd || std::memcmp(png.data(), kSignature, 8) != 0 ||
        std::memcmp(png.data() + 12, "IHDR", 4) != 0)
        return png;
    // A language tag is letters, digits and hyphens; anything else is left out
    // rather than written into a field readers parse.
    std::string language;
    for (char c : text.language.substr(0, 35))
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') language += c;
    std::vector<uint8_t> chunks;
    auto add = [&](const char* keyword, const std::string& value) {
        // Words, not data: a text past a megabyte is no title or description.
        if (value.empty() || value.size() > (size_t{1} << 20)) return;
        // keyword, 0, not compressed, method 0, language tag, 0, translated keyword (none), 0, text
        std::vector<uint8_t> data(keyword, keyword + std::strlen(keyword));
        data.insert(data.end(), {0, 0, 0});
        data.insert(data.end(), language.begin(), language.end());
        data.insert(data.end(), {0, 0});
        data.insert(data.end(), value.begin(), value.end());
        AppendChunk(chunks, "iTXt", data.data(), data.size());
    };
    add("Title", text.title);
    add("Description", text.description);
    png.insert(png.begin() + kHeaderEnd, chunks.begin(), chunks.end());
    return png;
}

std::string ReadLayout(std::span<const uint8_t> bytes, Layout& layout) {
    layout = Layout{};
    const size_t size = bytes.size();
    const uint8_t* b = bytes.data();
    if (size < 33 || std::memcmp(b, kSignature, 8) != 0 || BigEndian32(b + 8) != 13 ||
        !IsType(b + 12, "IHDR"))
        return "the picture data ends early";
    layout.width = BigEndian32(b + 16);
    layout.height = BigEndian32(b + 20);
    layout.bitDepth = b[24];
    layout.colorType = b[25];
    layout.compression = b[26];
    layout.filter = b[27];
    layout.interlace = b[28];
    layout.headerCrcOk = ChunkCrc(b + 12, 13) == BigEndian32(b + 29);

    size_t pos = 33;
    for (;;) {
        if (size - pos < 8) {
            if (!layout.data.empty()) break;  // the pixel data reached the end of the file
            return "the picture data ends early";
        }
        const uint32_t length = BigEndian32(b + pos);
        const uint8_t* type = b + pos + 4;
        if (length > kMaxChunkLength) return "a chunk declares an impossible length";
        const bool whole = uint64_t{length} + 12 <= size - pos;
        if (IsType(type, "IDAT")) {
            const size_t present = std::min<size_t>(length, size - pos - 8);
            layout.data.emplace_back(type + 4, present);
            layout.dataBytes += present;
            if (!whole) {
                layout.dataIntact = false;
                break;
            }
            if (ChunkCrc(type, length) != BigEndian32(type + 4 + length)) layout.dataIntact = false;
            pos += 12 + size_t{length};
            continue;
        }
        if (!layout.data.empty()) break;  // the first other chunk ends the pixel data
        // Nothing is read for a chunk before the pixels unless it is all in
        // the file: a length that promises more than the file holds is refused
        // here, before anybody allocates for it.
        if (!whole) return "the picture data ends early";
        if (IsType(type, "IEND")) break;
        if (!IsLetter(type[0]) || !IsLetter(type[1]) || !IsLetter(type[2]) || !IsLetter(type[3]))
            layout.hasUnknownCritical = true;
        else if (IsType(type, "PLTE"))
            layout.hasPalette = true;
        else if (IsType(type, "tRNS"))
            layout.hasTransparency = true;
        else if ((type[0] & 0x20) == 0)  // an upper-case first letter: critical
            layout.hasUnknownCritical = true;
        pos += 12 + size_t{length};
    }

    // However well it compressed, this much data cannot hold the declared
    // picture: refused before the picture's memory is taken.
    const uint64_t pixelBytes = uint64_t{layout.width} * layout.height * Channels(layout.colorType) *
                                std::max<uint8_t>(layout.bitDepth, 1) / 8;
    if (pixelBytes > layout.dataBytes * kMaxInflation + 1024) return "the picture data ends early";
    return {};
}

TexturePtr DecodeCommon(std::span<const uint8_t> bytes, const Layout& layout) {
    if (layout.bitDepth != 8 || (layout.colorType != 2 && layout.colorType != 6) || layout.interlace != 0 ||
        layout.compression != 0 || layout.filter != 0 || layout.hasPalette || layout.hasTransparency ||
        layout.hasUnknownCritical || !layout.headerCrcOk || !layout.dataIntact || layout.data.empty() ||
        layout.width == 0 || layout.height == 0)
        return nullptr;
    (void)bytes;
    thread_local Scratch streamScratch, rawScratch;
    thread_local Decompressor decompressor;
    if (!decompressor.d) throw std::bad_alloc();

    // libdeflate takes the compressed data in one piece.
    const uint8_t* stream = layout.data[0].data();
    if (layout.data.size() > 1) {
        uint8_t* joined = streamScratch.Get(layout.dataBytes);
        size_t at = 0;
        for (const auto& part : layout.data) {
            std::memcpy(joined + at, part.data(), part.size());
            at += part.size();
        }
        stream = joined;
    }
    const size_t bpp = layout.colorType == 6 ? 4 : 3;
    const size_t n = size_t{layout.width} * bpp;
    const size_t rawSize = size_t{layout.height} * (n + 1);
    const int width = static_cast<int>(layout.width);
    const int height = static_cast<int>(layout.height);
    struct Release {
        ~Release() {
            streamScratch.Done();
            rawScratch.Done();
        }
    } release;
    std::vector<uint8_t> zeros(n, 0);
    if (bpp == 4) {
        // The data go straight into the picture's memory, which has room for
        // the filter byte of every row, and each row is then decoded into its
        // place, a little before where it was inflated: no second buffer, no
        // second pass over memory that is not yet in use.
        auto texture =
            std::make_shared<Texture2D>(width, height, TextureFormat::ARGB32, Texture2D::Unfilled{},
                                        rawSize - size_t{layout.width} * layout.height * 4);
        uint8_t* raw = texture->data();
        if (libdeflate_zlib_decompress(decompressor.d, stream, layout.dataBytes, raw, rawSize, nullptr) !=
            LIBDEFLATE_SUCCESS)
            return nullptr;
        const uint8_t* prev = zeros.data();
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = raw + static_cast<size_t>(y) * (n + 1);
            uint8_t* dst = raw + static_cast<size_t>(y) * n;
            if (!Unfilter(row[0], row + 1, prev, dst, n, bpp)) return nullptr;
            prev = dst;
        }
        return texture;
    }
    uint8_t* raw = rawScratch.Get(rawSize);
    if (libdeflate_zlib_decompress(decompressor.d, stream, layout.dataBytes, raw, rawSize, nullptr) !=
        LIBDEFLATE_SUCCESS)
        return nullptr;
    auto texture = std::make_shared<Texture2D>(width, height, TextureFormat::RGB24, Texture2D::Unfilled{});
    // Three bytes per pixel are decoded in place, then spread to four.
    const uint8_t* prev = zeros.data();
    for (int y = 0; y < height; ++y) {
        uint8_t* row = raw + static_cast<size_t>(y) * (n + 1);
        if (!Unfilter(row[0], row + 1, prev, row + 1, n, bpp)) return nullptr;
        prev = row + 1;
        uint8_t* dst = texture->RowTopDown(y);
        for (int x = 0; x < width; ++x) {
            dst[x * 4] = row[1 + x * 3];
            dst[x * 4 + 1] = row[2 + x * 3];
            dst[x * 4 + 2] = row[3 + x * 3];
            dst[x * 4 + 3] = 255;
        }
    }
    return texture;
}

std::vector<uint8_t> Encode(const Texture2D& texture, int level, RowFilters filters, std::string& error) {
    if (texture.width() <= 0 || texture.height() <= 0) {
        error = "the texture is empty";
        return {};
    }
    try {
        return EncodeRows(texture, AllRows(texture.height()), level, filters, error);
    } catch (const std::bad_alloc&) {
        error = "out of memory for the PNG encoder";
        return {};
    }
}

// Flat-coloured art (the avatar's parts and backgrounds, and so the exported
// avatar) compresses best with unfiltered rows, where deflate finds the
// repeated pixels as they are, and skipping the per-row filter search makes
// the encoding several times faster; photographs need the filters
// (unfiltered they come out half as large again). A trial on a few bands of
// rows spread over the picture tells the two apart for a small share of the
// encoding's cost; bands of consecutive rows keep the vertical likeness that
// filters use.
std::vector<uint8_t> Encode(const Texture2D& texture, int level, std::string& error) {
    if (texture.width() <= 0 || texture.height() <= 0) {
        error = "the texture is empty";
        return {};
    }
    constexpr int kBands = 4;
    constexpr int kBandRows = 8;
    const int height = texture.height();
    std::vector<int> sample;
    if (height <= kBands * kBandRows) {
        sample = AllRows(height);
    } else {
        for (int band = 0; band < kBands; ++band) {
            const int first = (2 * band + 1) * height / (2 * kBands) - kBandRows / 2;
            for (int y = first; y < first + kBandRows; ++y) sample.push_back(y);
        }
    }
    try {
        std::string ignored;  // a failed trial says nothing; the full encoding reports any failure
        const size_t unfiltered = EncodeRows(texture, sample, level, RowFilters::None, ignored).size();
        const size_t filtered = EncodeRows(texture, sample, level, RowFilters::Adaptive, ignored).size();
        const RowFilters choice =
            unfiltered == 0 || filtered < unfiltered ? RowFilters::Adaptive : RowFilters::None;
        return EncodeRows(texture, AllRows(height), level, choice, error);
    } catch (const std::bad_alloc&) {
        error = "out of memory for the PNG encoder";
        return {};
    }
}

}  // namespace engine::png
