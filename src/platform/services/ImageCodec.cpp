#include "platform/services/ImageCodec.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <jpeglib.h>
// clang-format on
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

#include "platform/engine/Log.h"
#include "platform/services/AtomicFile.h"
#include "platform/services/PngCodec.h"

namespace engine {
namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Ancillary chunks (ICC profiles, compressed text) may not inflate beyond this.
constexpr png_alloc_size_t kPngChunkMallocMax = 8u << 20;
constexpr png_uint_32 kPngChunkCacheMax = 256;
// A progressive JPEG with thousands of tiny scans decodes for minutes; real
// encoders write a dozen or so.
constexpr int kJpegMaxScans = 500;
constexpr long kJpegMaxMemory = 1024l << 20;

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
uint32_t BigEndian16(const uint8_t* p) {
    return uint32_t{p[0]} << 8 | p[1];
}

bool IsJpegFrameMarker(uint8_t m) {
    // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// Walks the header through `read(offset, out, count)`, which fills `count`
// bytes or fails, so that files are read only where the header is.
template <class Read>
std::optional<ImageInfo> ParseHeader(Read&& read) {
    uint8_t b[24];
    if (!read(0, b, 2)) return std::nullopt;
    if (b[0] == kPngSignature[0] && b[1] == kPngSignature[1]) {
        if (!read(0, b, 24) || std::memcmp(b, kPngSignature, 8) != 0 || BigEndian32(b + 8) != 13 ||
            std::memcmp(b + 12, "IHDR", 4) != 0)
            return std::nullopt;
        ImageInfo info{ImageKind::Png, BigEndian32(b + 16), BigEndian32(b + 20)};
        if (info.width == 0 || info.height == 0 || info.width > PNG_UINT_31_MAX ||
            info.height > PNG_UINT_31_MAX)
            return std::nullopt;
        return info;
    }
    if (b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    uint64_t pos = 2;
    for (;;) {
        uint8_t marker;
        if (!read(pos, &marker, 1) || marker != 0xFF) return std::nullopt;
        do {
            if (!read(++pos, &marker, 1)) return std::nullopt;
        } while (marker == 0xFF);
        ++pos;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // segments without a length
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image data before a frame header
        if (!read(pos, b, 2) || BigEndian16(b) < 2) return std::nullopt;
        const uint32_t length = BigEndian16(b);
        if (IsJpegFrameMarker(marker)) {
            if (length < 8 || !read(pos + 2, b, 5)) return std::nullopt;
            ImageInfo info{ImageKind::Jpeg, BigEndian16(b + 3), BigEndian16(b + 1)};
            if (info.width == 0 || info.height == 0) return std::nullopt;
            return info;
        }
        pos += length;
    }
}

// Reads a file in blocks, so that walking a header costs one or two reads.
class BlockReader {
  public:
    // Only a regular file is read; it is opened without blocking, since
    // opening a FIFO would wait for a writer.
    explicit BlockReader(const std::filesystem::path& file)
        : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {
        struct stat info {};
        if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~BlockReader() {
        if (fd_ >= 0) ::close(fd_);
    }
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    bool Read(uint64_t offset, uint8_t* out, size_t count) {
        if (fd_ < 0) return false;
        if (offset < blockStart_ || offset + count > blockStart_ + blockSize_) {
            ssize_t n = ::pread(fd_, block_, sizeof block_, static_cast<off_t>(offset));
            if (n < 0) return false;
            blockStart_ = offset;
            blockSize_ = static_cast<size_t>(n);
            if (count > blockSize_) return false;
        }
        std::memcpy(out, block_ + (offset - blockStart_), count);
        return true;
    }

  private:
    int fd_;
    uint8_t block_[4096];
    uint64_t blockStart_ = 0;
    size_t blockSize_ = 0;
};

// --- PNG ---------------------------------------------------------------------
//
// Nearly every picture (all packaged ones) is 8-bit RGB or RGBA and decodes
// with the codec's own reader around libdeflate; libpng decodes the other
// layouts and anything the own reader does not accept, and says what is wrong
// with a damaged file. Both come after one walk over the chunks that refuses,
// before anything is allocated, a chunk that promises more bytes than the
// file holds and pixel data too short for the declared picture.

// Chunks the decoder has no use for: libpng skips them, whatever they declare,
// instead of reading (and allocating for) text, profiles or metadata.
constexpr png_byte kSkippedChunks[] = {
    'b', 'K', 'G', 'D', '\0', 'c', 'H', 'R', 'M', '\0', 'e', 'X', 'I', 'f', '\0', 'g', 'A', 'M', 'A', '\0',
    'h', 'I', 'S', 'T', '\0', 'i', 'C', 'C', 'P', '\0', 'i', 'T', 'X', 't', '\0', 'o', 'F', 'F', 's', '\0',
    'p', 'C', 'A', 'L', '\0', 'p', 'H', 'Y', 's', '\0', 's', 'B', 'I', 'T', '\0', 's', 'C', 'A', 'L', '\0',
    's', 'P', 'L', 'T', '\0', 's', 'R', 'G', 'B', '\0', 's', 'T', 'E', 'R', '\0', 't', 'E', 'X', 't', '\0',
    't', 'I', 'M', 'E', '\0', 'z', 'T', 'X', 't', '\0'};

// Everything the libpng calls touch lives here, owned by the caller of the
// function holding setjmp, so nothing with a destructor is skipped or
// clobbered by the error exit's longjmp.
struct PngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::span<const uint8_t> input;
    size_t position = 0;
    DecodeLimits limits;
    TexturePtr texture;
    std::vector<png_bytep> rows;
    std::string error;
};

void PngError(png_structp png, png_const_charp message) {
    static_cast<PngJob*>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (count > job->input.size() - job->position) png_error(png, "the picture data ends early");
    std::memcpy(out, job->input.data() + job->position, count);
    job->position += count;
}

bool RunPngDecode(PngJob& job) {
    if (setjmp(png_jmpbuf(job.png))) return false;
    png_structp png = job.png;
    png_infop info = job.info;
    png_set_user_limits(png, job.limits.maxSide, job.limits.maxSide);
    png_set_chunk_malloc_max(png, kPngChunkMallocMax);
    png_set_chunk_cache_max(png, kPngChunkCacheMax);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks,
                                static_cast<int>(sizeof kSkippedChunks / 5));
    png_set_read_fn(png, &job, PngRead);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    job.error = ImageCodec::CheckLimits({ImageKind::Png, width, height}, job.limits);
    if (!job.error.empty()) return false;

    const int colorType = png_get_color_type(png, info);
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);  // palette to RGB, low-bit grey to 8 bits, transparency chunk to alpha
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    if (!hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) {
        job.error = "unsupported PNG pixel layout";
        return false;
    }

    job.texture = std::make_shared<Texture2D>(static_cast<int>(width), static_cast<int>(height),
                                              hasAlpha ? TextureFormat::ARGB32 : TextureFormat::RGB24,
                                              Texture2D::Unfilled{});
    job.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) job.rows[y] = job.texture->RowTopDown(static_cast<int>(y));
    // The chunks after the pixels are not read: a picture cut after its last
    // row is still a whole picture.
    png_read_image(png, job.rows.data());
    return true;
}

DecodedImage DecodePngWithLibpng(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
    PngJob job;
    job.input = bytes;
    job.limits = limits;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, PngError, PngWarning);
    if (job.png) job.info = png_create_info_struct(job.png);
    if (!job.info) {
        png_destroy_read_struct(&job.png, nullptr, nullptr);
        return {nullptr, "out of memory for the PNG decoder"};
    }
    bool ok = false;
    try {
        ok = RunPngDecode(job);
    } catch (const std::bad_alloc&) {
        job.error = "out of memory for the picture";
    }
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    if (!ok) return {nullptr, "damaged PNG picture: " + job.error};
    return {std::move(job.texture), {}};
}

DecodedImage DecodePng(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
    png::Layout layout;
    if (std::string error = png::ReadLayout(bytes, layout); !error.empty())
        return {nullptr, "damaged PNG picture: " + error};
    try {
        if (TexturePtr texture = png::DecodeCommon(bytes, layout)) return {std::move(texture), {}};
    } catch (const std::bad_alloc&) {
        return {nullptr, "out of memory for the PNG decoder"};
    }
    return DecodePngWithLibpng(bytes, limits);
}

// --- JPEG --------------------------------------------------------------------

struct JpegErrorManager {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JpegExit(j_common_ptr cinfo, const char* message) {
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "%s", message);
    std::longjmp(err->jump, 1);
}

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    JpegExit(cinfo, message);
}

// Warnings (such as data ending early, which libjpeg pads with grey) are not
// worth a log line per picture.
void JpegOutputMessage(j_common_ptr) {}

void JpegProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kJpegMaxScans) JpegExit(cinfo, "too many progressive scans");
}

struct JpegJob {
    jpeg_decompress_struct cinfo{};
    JpegErrorManager err{};
    jpeg_progress_mgr progress{};
    std::span<const uint8_t> input;
    DecodeLimits limits;
    TexturePtr texture;
    std::vector<uint8_t> cmykRow;
    std::string error;
};

bool RunJpegDecode(JpegJob& job) {
    if (setjmp(job.err.jump)) return false;
    j_decompress_ptr cinfo = &job.cinfo;
    jpeg_create_decompress(cinfo);
    cinfo->mem->max_memory_to_use = kJpegMaxMemory;
    job.progress.progress_monitor = JpegProgress;
    cinfo->progress = &job.progress;
    jpeg_mem_src(cinfo, job.input.data(), static_cast<unsigned long>(job.input.size()));
    jpeg_read_header(cinfo, TRUE);
    job.error =
        ImageCodec::CheckLimits({ImageKind::Jpeg, cinfo->image_width, cinfo->image_height}, job.limits);
    if (!job.error.empty()) return false;

    // CMYK pictures (from print workflows) have no direct RGB conversion in libjpeg.
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(cinfo);
    const int width = static_cast<int>(cinfo->output_width);
    const int height = static_cast<int>(cinfo->output_height);
    job.texture = std::make_shared<Texture2D>(width, height, TextureFormat::RGB24);
    if (cmyk) job.cmykRow.resize(static_cast<size_t>(width) * 4);
    // Adobe applications store CMYK inverted, and they are nearly the only writers of it.
    const bool inverted = cinfo->saw_Adobe_marker;
    while (cinfo->output_scanline < cinfo->output_height) {
        uint8_t* dst = job.texture->RowTopDown(static_cast<int>(cinfo->output_scanline));
        JSAMPROW row = cmyk ? job.cmykRow.data() : dst;
        jpeg_read_scanlines(cinfo, &row, 1);
        if (!cmyk) continue;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = job.cmykRow.data() + x * 4;
            const int k = inverted ? p[3] : 255 - p[3];
            for (int c = 0; c < 3; ++c)
                dst[x * 4 + c] = static_cast<uint8_t>((inverted ? p[c] : 255 - p[c]) * k / 255);
            dst[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

DecodedImage DecodeJpeg(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
    JpegJob job;
    job.input = bytes;
    job.limits = limits;
    job.cinfo.err = jpeg_std_error(&job.err.manager);
    job.err.manager.error_exit = JpegErrorExit;
    job.err.manager.output_message = JpegOutputMessage;
    const bool ok = RunJpegDecode(job);
    jpeg_destroy_decompress(&job.cinfo);
    if (!ok) return {nullptr, "damaged JPEG picture: " + (job.error.empty() ? job.err.message : job.error)};
    return {std::move(job.texture), {}};
}

}  // namespace

std::optional<ImageInfo> ImageCodec::ReadHeader(std::span<const uint8_t> bytes) {
    return ParseHeader([bytes](uint64_t offset, uint8_t* out, size_t count) {
        if (offset > bytes.size() || count > bytes.size() - offset) return false;
        std::memcpy(out, bytes.data() + offset, count);
        return true;
    });
}

std::optional<ImageInfo> ImageCodec::ReadHeader(const std::filesystem::path& file) {
    BlockReader reader(file);
    return ParseHeader(
        [&reader](uint64_t offset, uint8_t* out, size_t count) { return reader.Read(offset, out, count); });
}

std::string ImageCodec::CheckLimits(const ImageInfo& info, const DecodeLimits& limits) {
    const std::string size = std::to_string(info.width) + " x " + std::to_string(info.height) + " pixels";
    if (info.width > limits.maxSide || info.height > limits.maxSide)
        return "the picture is " + size + "; no side may exceed " + std::to_string(limits.maxSide) +
               " pixels";
    if (uint64_t{info.width} * info.height > limits.maxPixels)
        return "the picture is " + size + "; at most " + std::to_string(limits.maxPixels / 1'000'000) +
               " megapixels are allowed";
    return {};
}

DecodedImage ImageCodec::DecodeImage(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
    if (bytes.size() > limits.maxFileBytes)
        return {nullptr, "the picture file is " + std::to_string(bytes.size()) + " bytes; at most " +
                             std::to_string(limits.maxFileBytes >> 20) + " MiB are allowed"};
    auto info = ReadHeader(bytes);
    if (!info) return {nullptr, "not a PNG or JPEG picture, or its header is damaged"};
    if (auto error = CheckLimits(*info, limits); !error.empty()) return {nullptr, error};
    return info->kind == ImageKind::Png ? DecodePng(bytes, limits) : DecodeJpeg(bytes, limits);
}

DecodedImage ImageCodec::DecodeFile(const std::filesystem::path& file, const DecodeLimits& limits) {
    std::string error;
    std::optional<std::vector<uint8_t>> bytes = AtomicFile::ReadAll(file, &error, limits.maxFileBytes);
    if (!bytes) return {nullptr, error};
    return DecodeImage(*bytes, limits);
}

DecodedImage ImageCodec::DecodePngWithLibpng(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
    if (bytes.size() > limits.maxFileBytes) return DecodeImage(bytes, limits);
    auto info = ReadHeader(bytes);
    if (!info || info->kind != ImageKind::Png)
        return {nullptr, "not a PNG picture, or its header is damaged"};
    if (auto error = CheckLimits(*info, limits); !error.empty()) return {nullptr, error};
    png::Layout layout;
    if (std::string error = png::ReadLayout(bytes, layout); !error.empty())
        return {nullptr, "damaged PNG picture: " + error};
    return engine::DecodePngWithLibpng(bytes, limits);
}

std::vector<uint8_t> ImageCodec::EncodePng(const Texture2D& texture, int compressionLevel) {
    std::string error;
    std::vector<uint8_t> bytes = png::Encode(texture, compressionLevel, error);
    if (bytes.empty())
        Debug::LogError("PNG encoding of " + std::to_string(texture.width()) + " x " +
                        std::to_string(texture.height()) + " texture failed: " + error);
    return bytes;
}

}  // namespace engine
