// What the web download service costs on top of libcurl itself: 20 small
// pictures from an HTTP server on 127.0.0.1 in this process, fetched
//   - through the service one after another, as the house banners fetch them
//     (request, then hand-over by Poll, then the next request);
//   - through the service all at once;
//   - by libcurl directly, one blocking transfer after another on one reused
//     handle: the floor of any libcurl client.
// Each repetition fetches all 20; the summary gives the median per picture.
#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "platform/engine/Log.h"
#include "platform/services/CurlDownloader.h"
#include "platform/services/ImageCodec.h"
#include "platform/services/LoopbackServer.h"

namespace {

// main builds one Fixture, whose server holds the pictures and whose two lists give the URL and
// byte count of a picture under the same index. The benchmark functions reach it through a global
// pointer, fetch the whole set in one iteration and compare byte counts, so that a truncated
// transfer does not pass for a quick one. The reporter gathers the medians by benchmark name, and
// main turns them into the closing table.
constexpr int kPictures = 20;

struct Fixture {
    testsupport::LoopbackServer server;
    std::vector<std::string> urls;
    std::vector<size_t> sizes;

    Fixture() {
        for (int i = 0; i < kPictures; ++i) {
            // A small banner-like picture of a few hundred bytes to a few KiB.
            engine::Texture2D texture(64 + 8 * i, 16);
            // The remainder is taken in integers before the division: x = 40 and i = 3 give 283 %
            // 256 = 27, so red is 27 / 255. Blue alternates between 0 and 1 like a chessboard.
            for (int y = 0; y < texture.height(); ++y)
                for (int x = 0; x < texture.width(); ++x)
                    texture.SetPixel(x, y,
                                     engine::Color((x * 7 + i) % 256 / 255.0f, y / 16.0f, (x ^ y) % 2, 1));
            const auto png = engine::ImageCodec::EncodePng(texture, 6);
            const std::string path = "/banner" + std::to_string(i) + ".png";
            server.Route(path, testsupport::LoopbackServer::Reply{200, std::string(png.begin(), png.end())});
            urls.push_back(server.Url(path));
            sizes.push_back(png.size());
        }
    }
};
// Benchmark functions receive only a State, hence the global. main sets it before the run, and the
// Fixture on its stack outlives the run.
Fixture* fixture = nullptr;

// On false the error is already recorded in the state, and the caller has only to return.
bool Check(const engine::Download& d, size_t expected, benchmark::State& state) {
    if (d.ok() && d.bytes().size() == expected) return true;
    state.SkipWithError(("download failed: " + d.error()).c_str());
    return false;
}

void BM_ServiceOneAfterAnother(benchmark::State& state) {
    engine::CurlDownloader downloads;
    for (auto _ : state) {
        for (int i = 0; i < kPictures; ++i) {
            auto d = downloads.Get(fixture->urls[i], engine::DownloadLimits::Picture());
            // Yielding between polls leaves the processor to the server, which answers from this
            // same process.
            while (!d->isDone()) {
                downloads.Poll();
                std::this_thread::yield();
            }
            if (!Check(*d, fixture->sizes[i], state)) return;
        }
    }
}

void BM_ServiceAllAtOnce(benchmark::State& state) {
    engine::CurlDownloader downloads;
    for (auto _ : state) {
        std::vector<engine::DownloadPtr> all;
        for (int i = 0; i < kPictures; ++i)
            all.push_back(downloads.Get(fixture->urls[i], engine::DownloadLimits::Picture()));
        while (downloads.pending() > 0) {
            downloads.Poll();
            std::this_thread::yield();
        }
        // Results are matched by index, so the order in which the downloads finished does not
        // matter.
        for (int i = 0; i < kPictures; ++i)
            if (!Check(*all[i], fixture->sizes[i], state)) return;
    }
}

// libcurl may deliver one body in several calls, and takes a returned count other than the one it
// passed as a failed write.
size_t Append(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void BM_LibcurlDirect(benchmark::State& state) {
    CURL* easy = curl_easy_init();
    std::string body;
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Keeps a proxy set in the environment out of the loopback transfers.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    for (auto _ : state) {
        for (int i = 0; i < kPictures; ++i) {
            // Append only adds, so without this the size check would see the previous picture's
            // bytes too.
            body.clear();
            curl_easy_setopt(easy, CURLOPT_URL, fixture->urls[i].c_str());
            if (curl_easy_perform(easy) != CURLE_OK || body.size() != fixture->sizes[i]) {
                state.SkipWithError("direct transfer failed");
                break;
            }
        }
    }
    curl_easy_cleanup(easy);
}

}  // namespace

int main(int argc, char** argv) {
    benchsupport::InitializeInterleaved(argc, argv);
    engine::Debug::SetEcho(false);
    // Done before any handle exists, rather than left to the first curl_easy_init.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    Fixture data;
    fixture = &data;
    size_t total = 0;
    for (size_t s : data.sizes) total += s;
    benchmark::AddCustomContext("pictures", std::to_string(kPictures) + " PNG, " + std::to_string(total) +
                                                " bytes in all, from 127.0.0.1");

    std::vector<benchmark::internal::Benchmark*> all{
        benchmark::RegisterBenchmark("libcurl_direct", BM_LibcurlDirect),
        benchmark::RegisterBenchmark("service_one_after_another", BM_ServiceOneAfterAnother),
        benchmark::RegisterBenchmark("service_all_at_once", BM_ServiceAllAtOnce),
    };
    // Wall time is what counts here: the CPU time of this thread would miss waiting and work done
    // on other threads.
    for (benchmark::internal::Benchmark* b : all)
        b->Unit(benchmark::kMicrosecond)
            ->MinTime(0.2)
            ->Repetitions(15)
            ->ReportAggregatesOnly(true)
            ->UseRealTime();
    benchsupport::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // The reporter's key is the bare function name, without suffixes for repetitions or real time.
    // If a filter left the direct benchmark out, there is nothing to compare with and no table.
    const auto floor = reporter.medians.find("libcurl_direct");
    if (floor == reporter.medians.end() || floor->second <= 0) return 0;
    std::printf("\n%-28s %16s %14s\n", "way", "us per picture", "x direct");
    // One iteration is 20 pictures: a median of 2000 us prints as 100.0 per picture. The ratio
    // compares whole iterations, so it needs no such division.
    for (const auto& [name, us] : reporter.medians)
        std::printf("%-28s %16.1f %14.2f\n", name.c_str(), us / kPictures, us / floor->second);
    return 0;
}
