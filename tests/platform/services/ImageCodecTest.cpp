#include "platform/services/ImageCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "platform/engine/Log.h"
#include "platform/services/PngCodec.h"
#include "platform/services/ServiceTestFiles.h"
#include "support/PngText.h"

using namespace engine;
using namespace servicetest;

namespace {

// Builds a picture whose channels change differently along x and y, so swapped channels, a
// mirrored row or an upside-down image would show up in a comparison. Values that pass 255 wrap in
// the cast, for example x = 7 gives 280, stored as 24.
TexturePtr Gradient(int width, int height, TextureFormat format) {
    auto t = std::make_shared<Texture2D>(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = t->RowTopDown(y) + x * 4;
            p[0] = static_cast<uint8_t>(x * 40);
            p[1] = static_cast<uint8_t>(y * 70);
            p[2] = static_cast<uint8_t>(x * y * 13 + 5);
            // An RGB24 texture still uses four bytes per pixel. The fourth must be 255 here,
            // because the tests compare whole buffers and a decoded opaque picture carries 255
            // there.
            p[3] = format == TextureFormat::RGB24 ? 255 : static_cast<uint8_t>(255 - x * 30 - y);
        }
    return t;
}

// Noise hardly compresses, so nearly the whole file is pixel data. The damage test relies on this
// when it cuts at 60% or changes the middle byte. The fixed seed gives the same file on each run.
std::vector<uint8_t> NoisePng(int size) {
    auto t = std::make_shared<Texture2D>(size, size);
    std::mt19937 rng(7);
    for (size_t i = 0; i < t->byteSize(); ++i) t->data()[i] = static_cast<uint8_t>(rng());
    return ImageCodec::EncodePng(*t, 6);
}

// Returns three bytes per pixel without row padding, the sample layout that EncodeJpeg is given
// for its default colour space here.
std::vector<uint8_t> SolidRgb(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> samples;
    for (int i = 0; i < width * height; ++i) samples.insert(samples.end(), {r, g, b});
    return samples;
}

// The row counts from the top, unlike GetPixel, where row 0 is the bottom.
std::vector<uint8_t> Rgba(const Texture2D& t, int x, int row) {
    const uint8_t* p = t.RowTopDown(row) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace

TEST(ImageCodecTest, PngRoundTripKeepsPixelsAndFormat) {
    struct Case {
        TextureFormat format;
        int level;
        uint8_t colorType;  // the IHDR byte: 2 is RGB, 6 is RGBA
    };
    // Pairs each format with one end of the zlib level range: 0 stores the data uncompressed, 9
    // compresses hardest.
    for (const Case& c : {Case{TextureFormat::RGB24, 0, 2}, Case{TextureFormat::ARGB32, 9, 6}}) {
        auto source = Gradient(7, 5, c.format);
        auto png = ImageCodec::EncodePng(*source, c.level);
        // A PNG begins with an 8-byte signature and a 25-byte IHDR chunk, 33 bytes in all. The
        // colour type is at 8 + 4 (length) + 4 (type) + 8 (width and height) + 1 (depth) = 25, so
        // this check also guards the read below.
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(png[25], c.colorType);

        auto decoded = ImageCodec::DecodeImage(png);
        ASSERT_TRUE(decoded) << decoded.error;
        EXPECT_EQ(decoded.texture->width(), 7);
        EXPECT_EQ(decoded.texture->height(), 5);
        EXPECT_EQ(decoded.texture->format(), c.format);
        EXPECT_EQ(std::vector<uint8_t>(decoded.texture->data(),
                                       decoded.texture->data() + decoded.texture->byteSize()),
                  std::vector<uint8_t>(source->data(), source->data() + source->byteSize()));
    }
}

TEST(ImageCodecTest, OtherPngLayoutsBecomeRgba) {
    // The two pixels are palette indices 0 and 1. The last list gives alpha per palette entry, so
    // index 1 must come out as blue with alpha 64, and the picture needs a format with alpha.
    RawPng palette{2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {0, 1}, {{255, 0, 0}, {0, 0, 255}}, {255, 64}};
    // Samples are big-endian, 0x1234 and 0xABCD; the expected 8-bit values are their high bytes.
    RawPng grey16{2, 1, PNG_COLOR_TYPE_GRAY, 16, false, {0x12, 0x34, 0xAB, 0xCD}};
    // 0x40 is 01000000 in binary. The leftmost pixel takes the highest bit, a set bit expands to
    // 255, and the other six bits are padding.
    RawPng grey1{2, 1, PNG_COLOR_TYPE_GRAY, 1, false, {0x40}};  // bits 0 then 1
    RawPng greyAlpha{2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {10, 20, 30, 40}};
    // Interlacing spreads even a 2 x 2 picture over several passes: the top-left pixel comes in
    // the first and the bottom row in the seventh, so the two checked corners come from different
    // passes.
    RawPng interlaced{2, 2, PNG_COLOR_TYPE_RGB, 8, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
    struct Case {
        const char* name;
        RawPng png;
        TextureFormat format;
        std::vector<uint8_t> first, last;  // RGBA of the top-left and the bottom-right pixel
    } cases[] = {
        {"palette with transparency", palette, TextureFormat::ARGB32, {255, 0, 0, 255}, {0, 0, 255, 64}},
        {"16-bit grey", grey16, TextureFormat::RGB24, {0x12, 0x12, 0x12, 255}, {0xAB, 0xAB, 0xAB, 255}},
        {"1-bit grey", grey1, TextureFormat::RGB24, {0, 0, 0, 255}, {255, 255, 255, 255}},
        {"grey with alpha", greyAlpha, TextureFormat::ARGB32, {10, 10, 10, 20}, {30, 30, 30, 40}},
        {"interlaced", interlaced, TextureFormat::RGB24, {1, 2, 3, 255}, {10, 11, 12, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = ImageCodec::DecodeImage(EncodeRawPng(c.png));
        ASSERT_TRUE(decoded) << decoded.error;
        const Texture2D& t = *decoded.texture;
        EXPECT_EQ(t.format(), c.format);
        EXPECT_EQ(Rgba(t, 0, 0), c.first);
        EXPECT_EQ(Rgba(t, t.width() - 1, t.height() - 1), c.last);
    }
}

TEST(ImageCodecTest, JpegVariantsDecodeToOpaqueRgb) {
    const int w = 16, h = 8;
    std::vector<uint8_t> cmyk;  // Adobe's inverted CMYK: 255 is no ink, so this is pure red
    // Cyan and black at 255 mean none of either, magenta and yellow at 0 mean full ink, which
    // together make red.
    for (int i = 0; i < w * h; ++i) cmyk.insert(cmyk.end(), {255, 0, 0, 255});
    struct Case {
        const char* name;
        std::vector<uint8_t> jpeg;
        std::vector<uint8_t> colour;
    } cases[] = {
        {"baseline", EncodeJpeg(w, h, SolidRgb(w, h, 200, 40, 90)), {200, 40, 90}},
        {"progressive",
         EncodeJpeg(w, h, SolidRgb(w, h, 20, 140, 230), {.progressive = true}),
         {20, 140, 230}},
        {"grey",
         EncodeJpeg(w, h, std::vector<uint8_t>(w * h, 77), {.colorSpace = JCS_GRAYSCALE}),
         {77, 77, 77}},
        {"cmyk", EncodeJpeg(w, h, cmyk, {.colorSpace = JCS_CMYK}), {255, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = ImageCodec::DecodeImage(c.jpeg);
        ASSERT_TRUE(decoded) << decoded.error;
        EXPECT_EQ(decoded.texture->width(), w);
        EXPECT_EQ(decoded.texture->height(), h);
        EXPECT_EQ(decoded.texture->format(), TextureFormat::RGB24);
        auto p = Rgba(*decoded.texture, 5, 3);
        // JPEG is lossy and converts between colour spaces with rounding, so a solid colour may
        // come back a few steps off; an exact comparison would be brittle.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.colour[k], 6) << "channel " << k;
        EXPECT_EQ(p[3], 255);
    }
}

TEST(ImageCodecTest, JpegRowsComeTopDown) {
    // Top half red, bottom half blue: the engine's row 0 is the bottom.
    std::vector<uint8_t> samples = SolidRgb(16, 8, 255, 0, 0);
    auto blue = SolidRgb(16, 8, 0, 0, 255);
    samples.insert(samples.end(), blue.begin(), blue.end());
    auto decoded = ImageCodec::DecodeImage(EncodeJpeg(16, 16, samples));
    ASSERT_TRUE(decoded) << decoded.error;
    // Of 16 rows, 14 is the second from the top and 1 the second from the bottom. Both lie well
    // away from the colour edge in the middle, where lossy coding could blend the halves.
    EXPECT_GT(decoded.texture->GetPixel(8, 14).r, 0.9f);
    EXPECT_GT(decoded.texture->GetPixel(8, 1).b, 0.9f);
}

TEST(ImageCodecTest, OversizedPicturesAreRefusedBeforeDecoding) {
    const auto png = ImageCodec::EncodePng(*Gradient(2, 2, TextureFormat::RGB24), 6);
    const auto jpeg = EncodeJpeg(16, 8, SolidRgb(16, 8, 1, 2, 3));
    std::vector<uint8_t> huge(size_t{32} << 20, 0);
    huge.insert(huge.begin(), png.begin(), png.end());  // a valid picture, padded past 32 MiB
    // The first cases break the side limit, one of them by a single pixel. The megapixel cases
    // keep both sides under 16384, so only the area rule can refuse them: 10000 x 10000 is 100
    // million pixels and 9000 x 9000 is 81 million.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"wide PNG", WithPngSize(png, 16385, 1), "no side may exceed 16384"},
        {"tall PNG", WithPngSize(png, 1, 20000), "no side may exceed 16384"},
        {"PNG of 100 megapixels", WithPngSize(png, 10000, 10000), "64 megapixels"},
        {"wide JPEG", WithJpegSize(jpeg, 20000, 8), "no side may exceed 16384"},
        {"JPEG of 81 megapixels", WithJpegSize(jpeg, 9000, 9000), "64 megapixels"},
        {"file over 32 MiB", huge, "32 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = ImageCodec::DecodeImage(c.bytes);
        EXPECT_FALSE(decoded);
        // The reason has to match because the altered headers no longer fit their pixel data. Such
        // a picture could also fail later in decoding, and a bare failure would not show that the
        // limit was what stopped it.
        EXPECT_NE(decoded.error.find(c.reason), std::string::npos) << decoded.error;
    }
    // Exactly at the limits is allowed.
    EXPECT_EQ(ImageCodec::CheckLimits({ImageKind::Png, 8000, 8000}, {}), "");
    // 16384 x 3906 is 63,995,904 pixels; one more row would make 64,012,288 and pass the 64
    // million that 8000 x 8000 reaches exactly.
    EXPECT_EQ(ImageCodec::CheckLimits({ImageKind::Jpeg, 16384, 3906}, {}), "");
}

TEST(ImageCodecTest, DamagedDataGivesAnErrorNotACrash) {
    const auto png = NoisePng(64);
    const auto jpeg = EncodeJpeg(16, 8, SolidRgb(16, 8, 9, 9, 9));
    // Both helpers take the bytes by value, so each case damages its own copy and the good picture
    // stays intact for the next one.
    auto cut = [](std::vector<uint8_t> v, size_t size) {
        v.resize(size);
        return v;
    };
    auto flipped = [](std::vector<uint8_t> v, size_t at) {
        // XOR with a nonzero value is certain to change the byte, whatever it held.
        v[at] ^= 0x5A;
        return v;
    };
    auto badDepth = png;
    // Offset 24 follows the signature (8), the chunk length and type (8) and the width and height
    // (8).
    badDepth[24] = 7;  // bit depth 7 does not exist
    // The depth byte is covered by the IHDR checksum. The size passed is the picture's own, so
    // this call leaves the dimensions as they were.
    badDepth = WithPngSize(badDepth, 64, 64);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"PNG signature only", cut(png, 8)},
        {"PNG cut in the pixel data", cut(png, png.size() * 6 / 10)},
        {"PNG with a damaged pixel chunk", flipped(png, png.size() / 2)},
        {"PNG with an impossible bit depth", badDepth},
        {"JPEG start marker only", cut(jpeg, 2)},
        {"JPEG cut in its tables", cut(jpeg, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = ImageCodec::DecodeImage(c.bytes);
        EXPECT_FALSE(decoded);
        EXPECT_FALSE(decoded.error.empty());
    }
}

// Runs 300 rounds on each of three seed pictures. The generator has a fixed seed, so a failing
// round comes back on the next run.
TEST(ImageCodecTest, RandomlyMutatedPicturesNeverCrash) {
    std::mt19937 rng(1234);
    const std::vector<uint8_t> seeds[] = {NoisePng(16), EncodeJpeg(16, 8, SolidRgb(16, 8, 50, 60, 70)),
                                          EncodeJpeg(16, 8, SolidRgb(16, 8, 5, 6, 7), {.progressive = true})};
    for (const auto& seed : seeds)
        for (int round = 0; round < 300; ++round) {
            auto bytes = seed;
            const int edits = 1 + static_cast<int>(rng() % 8);
            // Since C++17 the right side of an assignment is evaluated first, so the new value is
            // drawn before the position. The sequence of edits therefore does not depend on the
            // compiler.
            for (int e = 0; e < edits; ++e) bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
            // About one round in four also loses its tail. The new size is below the old one and
            // may be 0, so empty input occurs too.
            if (rng() % 4 == 0) bytes.resize(rng() % bytes.size());
            auto decoded = ImageCodec::DecodeImage(bytes);
            // Some mutations leave a readable picture, so either outcome passes. What must hold is
            // that a missing texture comes with an error text, and a present one comes without.
            EXPECT_EQ(decoded.texture == nullptr, !decoded.error.empty());
        }
}

TEST(ImageCodecTest, HeaderIsReadFromFilesWithoutTheWholeFile) {
    TempDir dir;
    // A large comment segment pushes the JPEG frame header past the first block read.
    WriteFile(dir.path() / "a.jpg", EncodeJpeg(24, 9, SolidRgb(24, 9, 1, 1, 1), {.commentBytes = 10000}));
    WriteFile(dir.path() / "b.png", ImageCodec::EncodePng(*Gradient(5, 3, TextureFormat::ARGB32), 1));
    // Only six of the eight signature bytes, so there is no size to be read.
    WriteFile(dir.path() / "c.png", std::string("\x89PNG\r\n"));

    auto jpeg = ImageCodec::ReadHeader(dir.path() / "a.jpg");
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->kind, ImageKind::Jpeg);
    EXPECT_EQ(jpeg->width, 24u);
    EXPECT_EQ(jpeg->height, 9u);
    auto png = ImageCodec::ReadHeader(dir.path() / "b.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->kind, ImageKind::Png);
    EXPECT_EQ(png->width, 5u);
    EXPECT_EQ(png->height, 3u);
    EXPECT_FALSE(ImageCodec::ReadHeader(dir.path() / "c.png"));
    EXPECT_FALSE(ImageCodec::ReadHeader(dir.path() / "missing.png"));
}

TEST(ImageCodecTest, EncodingAnEmptyTextureFailsLoudly) {
    Debug::SetEcho(false);
    // The log is shared by the whole process; clearing it first ties the message found below to
    // this call.
    Debug::ClearLines();
    EXPECT_TRUE(ImageCodec::EncodePng(Texture2D(0, 4), 6).empty());
    EXPECT_TRUE(Debug::Contains("PNG encoding"));
}

// A chunk may declare up to 2 GiB; a decoder that believes the declaration
// before it looks at the file allocates that much for a picture it refuses.
// Whatever a hostile file declares, refusing it costs little memory.
TEST(ImageCodecTest, HostileDeclarationsAreRefusedWithLittleMemory) {
    const auto png = ImageCodec::EncodePng(*Gradient(4, 4, TextureFormat::ARGB32), 1);
    auto declaring = [&](const char* type, uint32_t length) {
        // Keeps the first 33 bytes of a good file, so the decoder gets past the header and meets
        // the false length next.
        std::vector<uint8_t> bytes(png.begin(), png.begin() + 33);  // signature and header
        auto chunk = PngChunk(type, {'k', 0, 'v'});
        // Overwrites the true length, 3, in the first four bytes of the chunk.
        PutBigEndian32(chunk.data(), length);
        chunk.resize(11);  // the file ends three bytes into the chunk: 44 bytes in all
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        return bytes;
    };
    // The last case sits exactly at the pixel limit, so the size check lets it through. Its pixels
    // would need 8000 x 8000 x 4 = 256,000,000 bytes, well above the 64 MiB allowed below, so the
    // lack of data has to be noticed before such a buffer is filled.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"text chunk of 2 GiB", declaring("tEXt", 0x7FFFFFFF)},
        {"compressed text chunk of 2 GiB", declaring("zTXt", 0x7FFFFFFF)},
        {"international text chunk of 1 GiB", declaring("iTXt", 0x40000000)},
        {"private chunk of 2 GiB", declaring("prVt", 0x7FFFFFFF)},
        {"8000 x 8000 pixels in a few bytes", WithPngSize(png, 8000, 8000)},
    };
    ASSERT_EQ(cases[0].bytes.size(), 44u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The peak must be reset before the baseline is read. Otherwise a higher peak from an
        // earlier test would hide what this decode uses.
        ResetPeakMemory();
        const size_t before = PeakMemory();
        auto decoded = ImageCodec::DecodeImage(c.bytes);
        const size_t used = PeakMemory() - before;
        EXPECT_FALSE(decoded);
        EXPECT_FALSE(decoded.error.empty());
        EXPECT_LT(used, size_t{64} << 20) << decoded.error;
    }
}

// Chunks the decoder has no use for are skipped, however large.
TEST(ImageCodecTest, LargeAncillaryChunksAreSkipped) {
    const auto source = Gradient(5, 3, TextureFormat::ARGB32);
    const auto png = ImageCodec::EncodePng(*source, 1);
    // 9 MiB of payload. Beyond the keyword it is not valid compressed data for zTXt or iCCP, so
    // the picture decodes only if such content does not stop the decoder.
    std::vector<uint8_t> text(9u << 20, 'x');
    text[3] = 0;  // keyword "xxx", then the text
    for (const char* type : {"tEXt", "zTXt", "iCCP", "prVt"}) {
        SCOPED_TRACE(type);
        auto decoded = ImageCodec::DecodeImage(WithChunkAfterHeader(png, PngChunk(type, text)));
        ASSERT_TRUE(decoded) << decoded.error;
        EXPECT_EQ(std::vector<uint8_t>(decoded.texture->data(),
                                       decoded.texture->data() + decoded.texture->byteSize()),
                  std::vector<uint8_t>(source->data(), source->data() + source->byteSize()));
    }
}

// The codec's own reader handles 8-bit RGB and RGBA; whatever filters and
// chunk sizes the writer chose, it must give libpng's pixels.
TEST(ImageCodecTest, OwnReaderGivesLibpngsPixels) {
    std::mt19937 rng(99);
    for (int colorType : {PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGBA}) {
        for (int filter : {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH,
                           PNG_ALL_FILTERS}) {
            SCOPED_TRACE(std::to_string(colorType) + " filter " + std::to_string(filter));
            // In the fill below, x counts bytes, not pixels. An RGB row has 37 x 3 = 111 bytes: 40
            // of a smooth ramp, 40 that switch between 0 and 255 every four rows, and 31 of noise.
            // An RGBA row has 148, with 68 of noise.
            const int width = 37, height = 23, channels = colorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
            RawPng raw{width, height, colorType, 8, false, {}};
            // Smooth areas, sharp edges and noise, so that every filter meets every case.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width * channels; ++x)
                    raw.rows.push_back(static_cast<uint8_t>(x < 40   ? x * 3 + y
                                                            : x < 80 ? (y / 4 % 2) * 255
                                                                     : rng()));
            raw.filters = filter;
            raw.chunkBytes = 64;  // many small IDAT chunks
            const auto png = EncodeRawPng(raw);
            png::Layout layout;
            // ReadLayout has to come first, since it fills the layout that DecodeCommon works
            // from. An empty string means success.
            ASSERT_EQ(png::ReadLayout(png, layout), "");
            // Noise alone gives at least 31 x 23 = 713 bytes that do not compress, so chunks of 64
            // bytes must yield several entries. Without this check, joining data across chunks
            // might go untested.
            EXPECT_GT(layout.data.size(), 2u);
            // Called directly rather than through DecodeImage, so the pixels are certain to come
            // from this reader. A null result means it declined the picture.
            TexturePtr decoded = png::DecodeCommon(png, layout);
            ASSERT_TRUE(decoded) << "the own reader gave up";
            EXPECT_EQ(std::vector<uint8_t>(decoded->data(), decoded->data() + decoded->byteSize()),
                      ReferenceRgba(png));
            EXPECT_EQ(decoded->format(), channels == 3 ? TextureFormat::RGB24 : TextureFormat::ARGB32);
        }
    }
}

// The writer's filters must be undone by any reader: libpng reads every
// filtered PNG the writer makes back to the picture, photographs (filtered)
// and flat art (unfiltered) alike, RGB and RGBA.
TEST(ImageCodecTest, WrittenPicturesReadBackInLibpng) {
    std::mt19937 rng(5);
    for (TextureFormat format : {TextureFormat::RGB24, TextureFormat::ARGB32})
        for (png::RowFilters filters : {png::RowFilters::None, png::RowFilters::Adaptive}) {
            // The label is two digits: "10" means RGB24 with adaptive filters, "01" means ARGB32
            // with none.
            SCOPED_TRACE(std::to_string(format == TextureFormat::RGB24) +
                         std::to_string(filters == png::RowFilters::None));
            // The noise added below skips each fourth byte for RGB24. That byte must stay 255, or
            // the final comparison would fail on alpha that an RGB file cannot store.
            auto t = Gradient(53, 21, format);
            // Noise on some rows, so that every filter wins somewhere.
            for (int y = 5; y < 12; ++y)
                for (int x = 0; x < 53 * 4; ++x)
                    if (format == TextureFormat::ARGB32 || x % 4 != 3)
                        t->RowTopDown(y)[x] = static_cast<uint8_t>(rng());
            std::string error;
            const auto bytes = png::Encode(*t, 6, filters, error);
            ASSERT_FALSE(bytes.empty()) << error;
            // Reading back with libpng keeps a mistake shared by the codec's own writer and reader
            // from cancelling itself out.
            auto back = ImageCodec::DecodePngWithLibpng(bytes);
            ASSERT_TRUE(back) << back.error;
            EXPECT_EQ(
                std::vector<uint8_t>(back.texture->data(), back.texture->data() + back.texture->byteSize()),
                std::vector<uint8_t>(t->data(), t->data() + t->byteSize()));
        }
}

// The words a picture carries sit in standard text chunks that libpng reads,
// and leave the pixel data byte for byte as they were.
TEST(ImageCodecTest, TextChunksCarryWordsAndLeaveThePixels) {
    const auto source = Gradient(9, 6, TextureFormat::ARGB32);
    const std::vector<uint8_t> plain = ImageCodec::EncodePng(*source, 1);
    const png::PictureText words{"アバター", "ピーチの肌と茶色の髪のアバター", "ja"};
    const std::vector<uint8_t> described = png::WithText(plain, words);

    // libpng reads them as international text, in the given language.
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(reader);
    struct Source {
        const std::vector<uint8_t>* bytes;
        size_t at = 0;
    } in{&described};
    png_set_read_fn(reader, &in, [](png_structp s, png_bytep out, png_size_t n) {
        auto* src = static_cast<Source*>(png_get_io_ptr(s));
        std::memcpy(out, src->bytes->data() + src->at, n);
        src->at += n;
    });
    png_read_info(reader, info);
    png_textp texts = nullptr;
    const int count = png_get_text(reader, info, &texts, nullptr);
    std::map<std::string, std::pair<std::string, std::string>> read;
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(texts[i].compression, PNG_ITXT_COMPRESSION_NONE);
        read[texts[i].key] = {texts[i].lang ? texts[i].lang : "",
                              std::string(texts[i].text, texts[i].itxt_length)};
    }
    png_destroy_read_struct(&reader, &info, nullptr);
    EXPECT_EQ(read["Title"], std::make_pair(std::string("ja"), words.title));
    EXPECT_EQ(read["Description"], std::make_pair(std::string("ja"), words.description));

    // Only chunks were added: the plain file's chunks follow them unchanged,
    // and both decoders give the same pixels.
    ASSERT_GT(described.size(), plain.size());
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 33, described.begin()));
    EXPECT_TRUE(std::equal(plain.begin() + 33, plain.end(), described.end() - (plain.size() - 33)));
    auto decoded = ImageCodec::DecodeImage(described);
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(
        std::vector<uint8_t>(decoded.texture->data(), decoded.texture->data() + decoded.texture->byteSize()),
        std::vector<uint8_t>(source->data(), source->data() + source->byteSize()));
    EXPECT_EQ(ReferenceRgba(described), ReferenceRgba(plain));

    // No words, or bytes that are no PNG, come back as they were; a language
    // tag keeps only what a tag may hold.
    EXPECT_EQ(png::WithText(plain, {}), plain);
    const std::vector<uint8_t> notPng = {1, 2, 3};
    EXPECT_EQ(png::WithText(notPng, words), notPng);
    const auto odd = testsupport::PngTexts(png::WithText(plain, {"T", "D", "de\"x\n<y>"}));
    EXPECT_EQ(odd.at("Title").language, "dexy");
}
