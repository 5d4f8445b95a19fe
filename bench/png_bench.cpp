// Median time and size of the PNG encoding of one exported 1024 x 1024
// avatar, for every zlib level 0 to 9 and for libpng's row filter choices:
// "adaptive" (libpng picks one of the five filters per row, its default),
// each single filter on every row, and "EncodePng", the program's own encoder,
// which tries unfiltered and adaptive rows on a sample of the picture and
// uses the smaller.
//
// The picture is AVATAR_EXPORT when that names a PNG; otherwise this bench
// runs the build's `avatar-maker render` on an avatar with a part on every
// layer and tinted hair and skin (the document that bench/export_vs_peers.sh
// writes for the packaged avatar).
//
// Run: build/bench/png_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <png.h>
#include <stdlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "platform/engine/Texture.h"
#include "platform/services/ImageCodec.h"

namespace fs = std::filesystem;

namespace {

// A part on every leaf layer, colours on hair and skin.
// It is the document export_vs_peers.sh makes, so both benches encode the same picture.
constexpr const char* kAvatar = R"({
"parts" : [
{"title" : "background", "parts" : [1]},
{"title" : "head", "parts" : [0]},
{"title" : "hair", "parts" : [7]},
{"title" : "eyes", "parts" : [10]},
{"title" : "eyebrows", "parts" : [0]},
{"title" : "nose", "parts" : [4]},
{"title" : "mouth", "parts" : [19]},
{"title" : "beard", "parts" : [2]},
{"title" : "clothes", "parts" : [0]},
{"title" : "glasses", "parts" : [3]},
{"title" : "earrings", "parts" : [9]},
{"title" : "accessories", "parts" : [0, 3, 6]},
{"title" : "details", "parts" : [0, 4, 8]}
],
"colors" : [
{"tag" : "hair", "color" : [0.5019608, 0.2509804, 0, 1]},
{"tag" : "skin", "color" : [0.9490196, 0.7607843, 0.6117647, 1]}
]
}
)";

std::vector<uint8_t> ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

engine::TexturePtr ExportedAvatar(const char* argv0) {
    fs::path png;
    if (const char* given = std::getenv("AVATAR_EXPORT")) {
        png = given;
    } else {
        const fs::path program = fs::absolute(argv0).parent_path().parent_path() / "avatar-maker";
        std::string pattern = (fs::temp_directory_path() / "avatar-png-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return nullptr;
        const fs::path dir = pattern;
        std::ofstream(dir / "bench.avatar") << kAvatar;
        png = dir / "bench.png";
        const std::string command = "'" + program.string() + "' render '" + (dir / "bench.avatar").string() +
                                    "' -o '" + png.string() + "' --assets '" AVATAR_DEFAULT_ASSETS_DIR "'";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "png_bench: %s failed\n", command.c_str());
            return nullptr;
        }
        std::vector<uint8_t> bytes = ReadAll(png);
        fs::remove_all(dir);
        return engine::ImageCodec::DecodeImage(bytes).texture;
    }
    return engine::ImageCodec::DecodeImage(ReadAll(png)).texture;
}

engine::TexturePtr avatar;

// The same encoding as ImageCodec::EncodePng, with the given libpng filter flags on every row.
struct Writer {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<uint8_t> out;
};

void Write(png_structp png, png_bytep data, png_size_t count) {
    auto* w = static_cast<Writer*>(png_get_io_ptr(png));
    w->out.insert(w->out.end(), data, data + count);
}
void Flush(png_structp) {}

bool EncodeRows(Writer& w, const engine::Texture2D& t, int level, int filter) {
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_set_write_fn(w.png, &w, Write, Flush);
    png_set_compression_level(w.png, level);
    png_set_filter(w.png, PNG_FILTER_TYPE_BASE, filter);
    png_set_IHDR(w.png, w.info, t.width(), t.height(), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w.png, w.info);
    for (int y = 0; y < t.height(); ++y) png_write_row(w.png, t.RowTopDown(y));
    png_write_end(w.png, nullptr);
    return true;
}

std::vector<uint8_t> EncodeWithFilter(const engine::Texture2D& t, int level, int filter) {
    Writer w;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    w.info = png_create_info_struct(w.png);
    const bool ok = EncodeRows(w, t, level, filter);
    png_destroy_write_struct(&w.png, &w.info);
    return ok ? std::move(w.out) : std::vector<uint8_t>{};
}

struct Filter {
    const char* name;
    int flags;  // libpng filter flags; 0: ImageCodec::EncodePng itself
};
constexpr Filter kFilters[] = {{"EncodePng", 0},          {"adaptive", PNG_ALL_FILTERS},
                               {"none", PNG_FILTER_NONE}, {"sub", PNG_FILTER_SUB},
                               {"up", PNG_FILTER_UP},     {"paeth", PNG_FILTER_PAETH}};

std::map<std::string, size_t> sizes;

void BM_Encode(benchmark::State& state, Filter filter, int level) {
    std::vector<uint8_t> png;
    for (auto _ : state) {
        png = filter.flags == 0 ? engine::ImageCodec::EncodePng(*avatar, level)
                                : EncodeWithFilter(*avatar, level, filter.flags);
        benchmark::DoNotOptimize(png.data());
    }
    // Every variant must give back the very pixels it was given.
    engine::DecodedImage back = engine::ImageCodec::DecodeImage(png);
    if (!back || back.texture->byteSize() != avatar->byteSize() ||
        !std::equal(avatar->data(), avatar->data() + avatar->byteSize(), back.texture->data()))
        state.SkipWithError("the PNG does not decode to the same pixels");
    state.counters["bytes"] = static_cast<double>(png.size());
    sizes[std::string(filter.name) + "/" + std::to_string(level)] = png.size();
}

}  // namespace

int main(int argc, char** argv) {
    benchsupport::InitializeInterleaved(argc, argv);
    avatar = ExportedAvatar(argv[0]);
    if (!avatar) {
        std::fprintf(stderr, "png_bench: no exported avatar to encode (set AVATAR_EXPORT)\n");
        return 1;
    }
    for (const Filter& filter : kFilters)
        for (int level = 0; level <= 9; ++level)
            benchmark::RegisterBenchmark((std::string(filter.name) + "/" + std::to_string(level)).c_str(),
                                         BM_Encode, filter, level)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(11)
                ->ReportAggregatesOnly(true);
    benchsupport::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-8s", "level");
    for (const Filter& filter : kFilters) std::printf(" | %-8s %6s %8s", filter.name, "ms", "KiB");
    std::printf("\n");
    for (int level = 0; level <= 9; ++level) {
        std::printf("%-8d", level);
        for (const Filter& filter : kFilters) {
            const std::string key = std::string(filter.name) + "/" + std::to_string(level);
            const auto t = reporter.medians.find(key);
            const auto s = sizes.find(key);
            if (t == reporter.medians.end() || s == sizes.end())
                std::printf(" | %-8s %6s %8s", "", "-", "-");
            else
                std::printf(" | %-8s %6.1f %8.1f", "", t->second, s->second / 1024.0);
        }
        std::printf("\n");
    }
    return 0;
}
