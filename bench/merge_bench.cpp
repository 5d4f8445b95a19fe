// Median time of one merge of a 1024 x 1024 picture onto the opaque export
// canvas, next to the time memcpy takes to copy the same 4 MiB on this
// machine, which is the floor of any kernel that has to touch every pixel.
//
// The pictures: a packaged part picture scaled to 1024 x 1024 (mostly fully
// transparent and fully opaque runs, with anti-aliased edges), a synthetic mix
// of transparent, opaque and semi-transparent runs of random lengths, and the
// worst case, every pixel semi-transparent.
//
// Before timing, the kernel is checked against the colour-array rule on every
// (canvas, picture, alpha) byte combination and on random pictures at random
// offsets, so a faster kernel cannot be a wrong one.
//
// Run: build/bench/merge_bench [--benchmark_repetitions=N]; the packaged data
// comes from AVATAR_ASSETS or the build's assets folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "files/MergeKernel.h"
#include "files/TransparencyCapture.h"
#include "platform/engine/Texture.h"
#include "platform/services/ImageCodec.h"

namespace {

constexpr int kSide = MergeKernel::kSide;
constexpr size_t kBytes = size_t{kSide} * kSide * 4;

std::filesystem::path AssetsDir() {
    if (const char* dir = std::getenv("AVATAR_ASSETS")) return dir;
    return AVATAR_DEFAULT_ASSETS_DIR;
}

engine::TexturePtr LoadPicture(const std::string& name) {
    std::ifstream in(AssetsDir() / "images" / (name + ".png"), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    engine::DecodedImage decoded = engine::ImageCodec::DecodeImage(bytes);
    return decoded.texture;
}

// A part picture as big as the canvas; without the packaged data, a disc with
// a soft edge stands in for it.
std::vector<uint8_t> PartPicture() {
    if (engine::TexturePtr part = LoadPicture("head_0")) {
        engine::TexturePtr scaled = part->ResizedBilinear(kSide, kSide);
        return {scaled->data(), scaled->data() + scaled->byteSize()};
    }
    std::fprintf(stderr, "merge_bench: no packaged head_0 picture, using a synthetic disc\n");
    std::vector<uint8_t> out(kBytes);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double d = std::hypot(x - 512.0, y - 560.0);
            const double a = std::clamp(400.0 - d, 0.0, 1.0);
            uint8_t* p = out.data() + (static_cast<size_t>(y) * kSide + x) * 4;
            p[0] = 230, p[1] = 190, p[2] = 160, p[3] = static_cast<uint8_t>(a * 255);
        }
    return out;
}

// Fully transparent and fully opaque runs of 1 to 200 pixels with an
// anti-aliased edge of 1 to 3 semi-transparent pixels between them: the make-up
// of the packaged part pictures, with about ten times their share of edges.
std::vector<uint8_t> MixedRuns(uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> out(kBytes);
    size_t i = 0;
    bool opaque = false;
    auto pixel = [&](uint8_t alpha) {
        for (int c = 0; c < 3; ++c) out[i + c] = static_cast<uint8_t>(random());
        out[i + 3] = alpha;
        i += 4;
    };
    while (i < out.size()) {
        const size_t run = std::uniform_int_distribution<size_t>(1, 200)(random);
        for (size_t k = 0; k < run && i < out.size(); ++k) pixel(opaque ? 255 : 0);
        const size_t edge = std::uniform_int_distribution<size_t>(1, 3)(random);
        for (size_t k = 0; k < edge && i < out.size(); ++k) pixel(static_cast<uint8_t>(1 + random() % 254));
        opaque = !opaque;
    }
    return out;
}

std::vector<uint8_t> SemiTransparent(uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> out(kBytes);
    for (size_t i = 0; i < out.size(); i += 4) {
        for (int c = 0; c < 3; ++c) out[i + c] = static_cast<uint8_t>(random());
        out[i + 3] = static_cast<uint8_t>(1 + random() % 254);
    }
    return out;
}

// The export canvas after its background: opaque everywhere.
std::vector<uint8_t> OpaqueCanvas() {
    if (engine::TexturePtr bg = LoadPicture("background_1");
        bg && bg->width() == kSide && bg->height() == kSide)
        return {bg->data(), bg->data() + bg->byteSize()};
    std::vector<uint8_t> out(kBytes);
    for (size_t i = 0; i < out.size(); i += 4)
        out[i] = static_cast<uint8_t>(i >> 12), out[i + 1] = 200, out[i + 2] = 120, out[i + 3] = 255;
    return out;
}

// --- agreement with the colour-array rule ------------------------------------

engine::Texture2D TextureOf(const std::vector<uint8_t>& bytes, int side) {
    engine::Texture2D t(side, side);
    std::memcpy(t.data(), bytes.data(), t.byteSize());
    return t;
}

// Merges with both forms and reports the first byte where they differ.
bool Agrees(const std::vector<uint8_t>& canvas, const std::vector<uint8_t>& picture, int side, int finishX,
            int finishY, const char* what) {
    engine::Texture2D expected = TextureOf(canvas, kSide);
    std::vector<engine::Color> colours = expected.GetPixels();
    TransparencyCapture::Merge(colours, TextureOf(picture, side).GetPixels(), finishX, finishY, side);
    expected.SetPixels(colours);

    std::vector<uint8_t> actual = canvas;
    MergeKernel::Merge(actual.data(), picture.data(), side, side, finishX, finishY);
    for (size_t i = 0; i < actual.size(); ++i)
        if (actual[i] != expected.data()[i]) {
            const size_t px = i / 4 * 4;
            std::fprintf(
                stderr,
                "merge_bench: %s (side %d, offsets %d %d): pixel %zu channel %zu is %d, the colour rule "
                "gives %d (canvas %d %d %d %d)\n",
                what, side, finishX, finishY, i / 4, i % 4, actual[i], expected.data()[i], canvas[px],
                canvas[px + 1], canvas[px + 2], canvas[px + 3]);
            return false;
        }
    return true;
}

bool CheckAgreement() {
    // Every canvas byte c, picture byte p and picture alpha a, over a canvas
    // whose alpha cycles through all values (0 included), then every alpha pair.
    bool ok = true;
    std::vector<uint8_t> canvas(kBytes), picture(kBytes);
    for (int block = 0; block < 16 && ok; ++block) {
        for (size_t i = 0; i < size_t{kSide} * kSide; ++i) {
            const size_t combo = block * size_t{kSide} * kSide + i;  // 24 bits: c, p, a
            const uint8_t c = static_cast<uint8_t>(combo), p = static_cast<uint8_t>(combo >> 8);
            const uint8_t a = static_cast<uint8_t>(combo >> 16);
            const uint8_t canvasAlpha = static_cast<uint8_t>(i * 7 + block);
            uint8_t* cp = canvas.data() + i * 4;
            uint8_t* pp = picture.data() + i * 4;
            cp[0] = c, cp[1] = static_cast<uint8_t>(255 - c), cp[2] = p, cp[3] = canvasAlpha;
            pp[0] = p, pp[1] = p, pp[2] = c, pp[3] = a;
        }
        ok = Agrees(canvas, picture, kSide, 0, 0, "byte combinations");
    }
    for (size_t i = 0; i < 65536 && ok; ++i) {
        canvas[i * 4 + 3] = static_cast<uint8_t>(i);
        picture[i * 4 + 3] = static_cast<uint8_t>(i >> 8);
    }
    ok = ok && Agrees(canvas, picture, kSide, 0, 0, "alpha pairs");

    // Random pictures at random places, partly off the canvas, over a canvas
    // with transparent holes.
    std::mt19937 random(7);
    for (int trial = 0; trial < 24 && ok; ++trial) {
        const int side = std::uniform_int_distribution<int>(1, kSide)(random);
        std::vector<uint8_t> base = trial % 3 ? MixedRuns(random()) : SemiTransparent(random());
        for (size_t i = 3; i < base.size(); i += 4)
            if (random() % 5 == 0) base[i] = 0;
        std::vector<uint8_t> mixed = trial % 2 ? MixedRuns(random()) : SemiTransparent(random());
        mixed.resize(size_t(side) * side * 4);
        const int finishX = std::uniform_int_distribution<int>(-side, kSide)(random);
        const int finishY = std::uniform_int_distribution<int>(-side, kSide)(random);
        ok = Agrees(base, mixed, side, finishX, finishY, "random picture");
    }
    return ok;
}

// --- timing --------------------------------------------------------------------

struct Buffers {
    std::vector<uint8_t> canvas = OpaqueCanvas();
    std::map<std::string, std::vector<uint8_t>> pictures{
        {"part", PartPicture()}, {"mixed", MixedRuns(1)}, {"semi", SemiTransparent(2)}};
};
Buffers* buffers = nullptr;

void BM_Merge(benchmark::State& state, const std::string& picture) {
    // An opaque canvas stays opaque, so every iteration does the same work.
    std::vector<uint8_t> canvas = buffers->canvas;
    const std::vector<uint8_t>& p = buffers->pictures.at(picture);
    for (auto _ : state) {
        MergeKernel::Merge(canvas.data(), p.data(), kSide, kSide, 0, 0);
        benchmark::DoNotOptimize(canvas.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_Memcpy(benchmark::State& state) {
    std::vector<uint8_t> canvas = buffers->canvas;
    const std::vector<uint8_t>& p = buffers->pictures.at("part");
    for (auto _ : state) {
        std::memcpy(canvas.data(), p.data(), kBytes);
        benchmark::DoNotOptimize(canvas.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

}  // namespace

int main(int argc, char** argv) {
    benchsupport::InitializeInterleaved(argc, argv);
    if (!CheckAgreement()) return 1;
    std::printf("agreement with the colour rule: every byte combination and 24 random pictures\n");

    Buffers data;
    buffers = &data;
    for (const auto& [name, bytes] : data.pictures) {
        size_t clear = 0, opaque = 0;
        for (size_t i = 3; i < bytes.size(); i += 4) clear += bytes[i] == 0, opaque += bytes[i] == 255;
        const double pixels = static_cast<double>(bytes.size() / 4) / 100.0;
        char text[96];
        std::snprintf(text, sizeof text, "%.0f%% transparent, %.0f%% opaque, %.0f%% semi-transparent",
                      clear / pixels, opaque / pixels, (bytes.size() / 4 - clear - opaque) / pixels);
        benchmark::AddCustomContext("picture " + name, text);
    }
    // Every benchmark repeats, and the medians (and so the ratios) come from
    // the same stretch of a noisy machine.
    std::vector<benchmark::internal::Benchmark*> all{benchmark::RegisterBenchmark("memcpy_4MiB", BM_Memcpy)};
    for (const char* picture : {"part", "mixed", "semi"})
        all.push_back(benchmark::RegisterBenchmark((std::string("merge_") + picture).c_str(), BM_Merge,
                                                   std::string(picture)));
    for (benchmark::internal::Benchmark* b : all)
        b->Unit(benchmark::kMicrosecond)->MinTime(0.1)->Repetitions(15)->ReportAggregatesOnly(true);
    benchsupport::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto floor = reporter.medians.find("memcpy_4MiB");
    if (floor == reporter.medians.end() || floor->second <= 0) return 0;
    std::printf("\n%-14s %12s %12s\n", "picture", "median us", "x memcpy");
    for (const auto& [name, us] : reporter.medians)
        std::printf("%-14s %12.1f %12.2f\n", name.c_str(), us, us / floor->second);
    return 0;
}
