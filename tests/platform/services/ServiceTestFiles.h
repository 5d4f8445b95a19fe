#pragma once

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "support/TempDir.h"

namespace servicetest {

// Each fixture's folders are named after it.
class TempDir : public testsupport::TempDir {
  public:
    TempDir() : testsupport::TempDir("services") {}
};

inline void WriteFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
    WriteFile(file, std::vector<uint8_t>(text.begin(), text.end()));
}

// The temporary files of interrupted or unfinished writes in a folder and below.
inline std::vector<std::string> Temporaries(const std::filesystem::path& folder);

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void PutBigEndian32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Rewrites the IHDR size of a PNG and its checksum, so that the header is
// valid and claims a picture far larger than the data.
inline std::vector<uint8_t> WithPngSize(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
    PutBigEndian32(&png[16], width);
    PutBigEndian32(&png[20], height);
    PutBigEndian32(&png[29], Crc32(&png[12], 17));
    return png;
}

// Rewrites the frame header size of a baseline JPEG written by libjpeg.
inline std::vector<uint8_t> WithJpegSize(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height) {
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<uint8_t>(height);
            jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<uint8_t>(width);
            break;
        }
    }
    return jpeg;
}

struct JpegOptions {
    J_COLOR_SPACE colorSpace = JCS_RGB;
    int quality = 95;
    bool progressive = false;
    size_t commentBytes = 0;  // a COM segment of this size before the frame header
};

// Encodes interleaved samples (components per pixel from the colour space) with libjpeg.
inline std::vector<uint8_t> EncodeJpeg(int width, int height, const std::vector<uint8_t>& samples,
                                       const JpegOptions& options = {}) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = options.colorSpace == JCS_GRAYSCALE ? 1 : options.colorSpace == JCS_CMYK ? 4 : 3;
    cinfo.in_color_space = options.colorSpace;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    if (options.commentBytes > 0) {
        std::vector<JOCTET> comment(options.commentBytes, 'c');
        jpeg_write_marker(&cinfo, JPEG_COM, comment.data(), static_cast<unsigned>(comment.size()));
    }
    const size_t stride = static_cast<size_t>(width) * cinfo.input_components;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    free(buffer);
    return out;
}

struct RawPng {
    int width = 0, height = 0;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint8_t> rows;  // packed rows as the PNG stores them, top row first
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;  // a tRNS chunk for palette pictures
    int filters = 0;                    // libpng's filter flags; 0 for its default
    size_t chunkBytes = 0;              // the largest IDAT chunk; 0 for libpng's default
};

// Writes PNG layouts the codec's own encoder never produces (palette, grey, 16-bit, interlaced).
inline std::vector<uint8_t> EncodeRawPng(const RawPng& p) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp s, png_bytep data, png_size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(s));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, p.width, p.height, p.bitDepth, p.colorType,
                 p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (p.filters) png_set_filter(png, PNG_FILTER_TYPE_BASE, p.filters);
    if (p.chunkBytes) png_set_compression_buffer_size(png, p.chunkBytes);
    if (!p.palette.empty()) png_set_PLTE(png, info, p.palette.data(), static_cast<int>(p.palette.size()));
    if (!p.paletteAlpha.empty())
        png_set_tRNS(png, info, p.paletteAlpha.data(), static_cast<int>(p.paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    const size_t stride = p.rows.size() / p.height;
    std::vector<png_bytep> rows(p.height);
    for (int y = 0; y < p.height; ++y) rows[y] = const_cast<png_bytep>(p.rows.data() + y * stride);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// libpng's own reading of a PNG as RGBA bytes, top row first.
inline std::vector<uint8_t> ReferenceRgba(const std::vector<uint8_t>& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return {};
    return rgba;
}

// A PNG chunk: length, type, data and checksum.
inline std::vector<uint8_t> PngChunk(const char* type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> chunk(12 + data.size());
    PutBigEndian32(chunk.data(), static_cast<uint32_t>(data.size()));
    std::copy_n(type, 4, chunk.begin() + 4);
    std::copy(data.begin(), data.end(), chunk.begin() + 8);
    PutBigEndian32(&chunk[8 + data.size()], Crc32(&chunk[4], 4 + data.size()));
    return chunk;
}

// Inserts `chunk` after the IHDR chunk of a PNG.
inline std::vector<uint8_t> WithChunkAfterHeader(std::vector<uint8_t> png,
                                                 const std::vector<uint8_t>& chunk) {
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    return png;
}

// The peak resident memory of this process since the last ResetPeakMemory, in bytes.
inline void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
inline size_t PeakMemory() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            size_t kib = 0;
            status >> kib;
            return kib << 10;
        }
    }
    return 0;
}

inline std::vector<std::string> Temporaries(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.find(".tmp") != std::string::npos) found.push_back(name);
    }
    return found;
}

}  // namespace servicetest
