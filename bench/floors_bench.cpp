// The floors of the heavy export, beside the export itself in the same run:
// - BM_DecodeFloor: the 16 pictures of the heavy avatar decoded from memory by
//   the program's codec (the own PNG reader around libdeflate, the fastest
//   measured here) on up to 8 threads, as the render command decodes them;
// - BM_MergeFloor: every decoded picture copied once onto a 1024 x 1024
//   canvas (memcpy of its bytes), the floor of anything that touches every
//   pixel; BM_Merge is the compositor's own merge and tint of the same;
// - BM_EncodeFloor: the merged avatar encoded by the program's PNG writer
//   (libdeflate) at the exporter's level;
// - BM_Export: the whole `avatar-maker render` process on the same avatar.
// The repetitions take turns; the summary gives the sum of the three floors
// and the export against it.
//
//   HEAVY_DIR=DIR AVATAR_MAKER=build/avatar-maker floors_bench
//
// DIR as bench/heavy_avatar.py writes it (DIR/assets, DIR/heavy.avatar).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchSupport.h"
#include "files/MergeKernel.h"
#include "files/TransparencyCapture.h"
#include "platform/services/AtomicFile.h"
#include "platform/services/ImageCodec.h"
#include "platform/services/ParallelDecode.h"

// One Heavy object, loaded before the first benchmark runs, feeds the whole program: it keeps the
// compressed files for the decode floor, the decoded pictures for the two merge benchmarks and the
// merged canvas for the encoder. The export shares only the folder, as it runs in a child process
// that loads everything itself. main then adds up the medians of the three floors and sets the
// export's median against that sum.
extern char** environ;

using namespace engine;
namespace fs = std::filesystem;

namespace {

// One picture in both forms, the PNG bytes and the decoded texture, with its position on the
// canvas.
struct Piece {
    std::string name;
    std::vector<uint8_t> file;
    TexturePtr picture;
    int finishX = 0, finishY = 0;
    bool tinted = false;
};

// The heavy avatar's pictures, their files in memory and decoded once.
struct Heavy {
    fs::path dir;
    std::vector<Piece> pieces;
    Texture2D canvas{MergeKernel::kSide, MergeKernel::kSide};
    // Becomes true only at the end of the constructor, so an early return there leaves it false
    // and main stops.
    bool ok = false;

    Heavy() {
        const char* env = std::getenv("HEAVY_DIR");
        if (!env) return;
        dir = env;
        const fs::path images = dir / "assets" / "images";
        std::map<std::string, std::array<int, 2>> offsets;
        std::ifstream sizes(images / "sizes.txt");
        for (std::string line; std::getline(sizes, line);) {
            std::istringstream fields(line);
            std::string name;
            // A line reads name, a number that is skipped, x, y: "hair_3 0 12 40" gives {12, 40}
            // for hair_3. Lines that do not fit this form are passed over.
            int unused = 0, x = 0, y = 0;
            if (fields >> name >> unused >> x >> y) offsets[name] = {x, y};
        }
        std::ifstream in(dir / "heavy.avatar");
        // With exceptions turned off, a missing or malformed file yields a discarded value instead
        // of a throw.
        const auto document = nlohmann::json::parse(in, nullptr, false);
        if (document.is_discarded()) return;
        for (const auto& part : document["parts"]) {
            const std::string title = part["title"];
            for (int n : part["parts"]) {
                // A layer with children draws their pictures (hair: hairback and hairfront).
                std::vector<std::string> names;
                if (fs::exists(images / (title + "_" + std::to_string(n) + ".png")))
                    names.push_back(title + "_" + std::to_string(n));
                else
                    for (const auto& entry : fs::directory_iterator(images)) {
                        // For title "hair" and number 3 this accepts hairback_3 and hairfront_3.
                        // The underscore in the ending keeps hairback_13 out.
                        const std::string stem = entry.path().stem().string();
                        if (stem.starts_with(title) && stem.ends_with("_" + std::to_string(n)))
                            names.push_back(stem);
                    }
                for (const std::string& name : names) {
                    Piece piece;
                    piece.name = name;
                    piece.file = *AtomicFile::ReadAll(images / (name + ".png"));
                    piece.picture = ImageCodec::DecodeImage(piece.file).texture;
                    if (!piece.picture) return;
                    // A picture without a line in sizes.txt gets the offset 0, 0, because
                    // operator[] creates a zeroed entry.
                    piece.finishX = offsets[name][0];
                    piece.finishY = offsets[name][1];
                    // The test is on the layer's title, not the file name, so child pictures such
                    // as hairback_3 are tinted as well.
                    piece.tinted = title == "hair" || title == "head";
                    pieces.push_back(std::move(piece));
                }
            }
        }
        // Fills the canvas now, because the repetitions are shuffled and BM_EncodeFloor may run
        // before BM_Merge.
        Merge();
        ok = !pieces.empty();
    }
    // Starts from a cleared canvas, so repeated calls give the same image and the encoder gets the
    // same input whichever benchmark ran before it.
    void Merge() {
        std::memset(canvas.data(), 0, canvas.byteSize());
        for (const Piece& piece : pieces) {
            if (piece.tinted) {
                // Colorize changes pixels in place. Working on a copy keeps the decoded picture
                // untinted for the next call, and the cost of that copy is part of what BM_Merge
                // measures.
                Texture2D tinted(piece.picture->width(), piece.picture->height());
                std::memcpy(tinted.data(), piece.picture->data(), tinted.byteSize());
                MergeKernel::Colorize(tinted.data(), tinted.byteSize() / 4, Color(0.5f, 0.25f, 0, 1));
                MergeKernel::Merge(canvas, tinted, piece.finishX, piece.finishY);
            } else {
                MergeKernel::Merge(canvas, *piece.picture, piece.finishX, piece.finishY);
            }
        }
    }
    // Built on the first call, which main makes before any timing, so loading and decoding the
    // files is not measured.
    static Heavy& Get() {
        static Heavy heavy;
        return heavy;
    }
};

void BM_DecodeFloor(benchmark::State& state) {
    Heavy& heavy = Heavy::Get();
    for (auto _ : state) {
        // Sized beforehand so that each job writes only its own slot and needs no lock. The jobs
        // refer to this local vector, so Run has to finish them before it returns.
        std::vector<TexturePtr> out(heavy.pieces.size());
        std::vector<std::function<void()>> jobs;
        for (size_t i = 0; i < heavy.pieces.size(); ++i)
            jobs.emplace_back([&, i] { out[i] = ImageCodec::DecodeImage(heavy.pieces[i].file).texture; });
        ParallelDecode::Run(jobs);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["pictures"] = static_cast<double>(heavy.pieces.size());
}

void BM_MergeFloor(benchmark::State& state) {
    Heavy& heavy = Heavy::Get();
    // The vector is zero-filled here, so its memory has already been written once before timing
    // starts.
    std::vector<uint8_t> canvas(heavy.canvas.byteSize());
    for (auto _ : state) {
        // Offsets are ignored and each copy lands at the start of the canvas, since only the
        // number of bytes matters. The smaller of the two sizes keeps the copy inside both
        // buffers.
        for (const Piece& piece : heavy.pieces)
            std::memcpy(canvas.data(), piece.picture->data(),
                        std::min(canvas.size(), piece.picture->byteSize()));
        benchmark::ClobberMemory();
    }
}

void BM_Merge(benchmark::State& state) {
    Heavy& heavy = Heavy::Get();
    for (auto _ : state) heavy.Merge();
}

void BM_EncodeFloor(benchmark::State& state) {
    Heavy& heavy = Heavy::Get();
    size_t bytes = 0;
    for (auto _ : state)
        bytes = ImageCodec::EncodePng(heavy.canvas, TransparencyCapture::kPngCompression).size();
    state.counters["png_bytes"] = static_cast<double>(bytes);
}

// Requires AVATAR_MAKER to be set; main registers this benchmark only in that case.
void BM_Export(benchmark::State& state) {
    Heavy& heavy = Heavy::Get();
    const std::string program = std::getenv("AVATAR_MAKER");
    const std::string avatar = (heavy.dir / "heavy.avatar").string();
    const std::string assets = (heavy.dir / "assets").string();
    // The process id keeps two benchmark programs running at once from writing the same picture.
    // Iterations of one program reuse the name.
    const std::string out =
        (fs::temp_directory_path() / ("floors-bench-" + std::to_string(::getpid()) + ".png"));
    for (auto _ : state) {
        std::vector<std::string> args = {program, "render", avatar, "-o", out, "--assets", assets};
        // These pointers lead into the strings of args, which must stay unchanged until the spawn.
        // The list has to end in a null pointer.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        int status = 0;
        // The order of the tests matters: there is a child to wait for only if the spawn
        // succeeded, and an exit code only if the child exited normally. The child inherits this
        // program's environment.
        if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0 ||
            ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the render command failed");
            break;
        }
    }
    std::error_code ec;
    fs::remove(out, ec);
}

}  // namespace

BENCHMARK(BM_DecodeFloor)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_MergeFloor)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_Merge)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_EncodeFloor)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    if (!Heavy::Get().ok) {
        std::fprintf(stderr, "floors_bench: set HEAVY_DIR to a folder made by bench/heavy_avatar.py\n");
        return 2;
    }
    const bool exporting = std::getenv("AVATAR_MAKER") != nullptr;
    if (exporting)
        benchmark::RegisterBenchmark("BM_Export", BM_Export)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(15)
            ->ReportAggregatesOnly(true);
    benchsupport::InitializeInterleaved(argc, argv);
    benchsupport::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The reporter stores real time, so the export's figure includes the child's work although
    // this process merely waits for it.
    auto& m = reporter.medians;
    // The medians can be added because these benchmarks share the millisecond unit. One that a
    // filter left out reads as 0 and adds nothing.
    const double floors = m["BM_DecodeFloor"] + m["BM_MergeFloor"] + m["BM_EncodeFloor"];
    std::printf("\n| floor | median ms |\n|---|---|\n");
    std::printf("| decode, 16 pictures, 8 threads | %.1f |\n| merge floor (memcpy) | %.1f |\n",
                m["BM_DecodeFloor"], m["BM_MergeFloor"]);
    std::printf("| encode, level %d | %.1f |\n| sum of the floors | %.1f |\n",
                TransparencyCapture::kPngCompression, m["BM_EncodeFloor"], floors);
    std::printf("| the compositor's merge and tint | %.1f |\n", m["BM_Merge"]);
    // Floors of 10, 2 and 8 ms sum to 20, and an export of 30 ms then prints 1.50. The test also
    // prevents a division by zero when no floor was run.
    if (exporting && floors > 0)
        std::printf("| export process | %.1f |\n\nexport / sum of the floors: %.2f\n", m["BM_Export"],
                    m["BM_Export"] / floors);
    return 0;
}
