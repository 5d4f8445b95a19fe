/*
 * Threads draw jobs from one shared counter, and sprite loading is built on top of that. Sprites
 * filters and orders its list, then hands Run one job per sprite. Run returns only after joining
 * its helpers, so jobs may refer to the caller's locals.
 */
#include "platform/services/ParallelDecode.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

#include "platform/engine/Sprite.h"

namespace engine {

void ParallelDecode::Run(const std::vector<std::function<void()>>& jobs, size_t maxThreads) {
    // Three jobs on eight cores with a limit of 8 give 3 threads, two of them helpers.
    // hardware_concurrency may return 0, hence the floor of 1.
    const size_t threads = std::min<size_t>(
        {jobs.size(), std::max(1u, std::thread::hardware_concurrency()), std::max<size_t>(maxThreads, 1)});
    std::atomic<size_t> next{0};
    auto work = [&] {
        // Each atomic increment yields a different index, so no job runs twice.
        for (size_t i = next++; i < jobs.size(); i = next++) {
            try {
                jobs[i]();
            } catch (const std::exception&) {
                // The job is abandoned; whoever needs its result finds it missing.
            }
        }
    };
    std::vector<std::thread> pool;
    try {
        for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer helpers than asked for: the ones running and this thread share the work.
    }
    work();
    // The helpers hold next and jobs by reference and must finish before this returns.
    for (std::thread& t : pool) t.join();
}

void ParallelDecode::Sprites(std::vector<const Sprite*> sprites, size_t maxThreads) {
    sprites.erase(std::remove_if(sprites.begin(), sprites.end(),
                                 [](const Sprite* s) { return s == nullptr || s->isLoaded(); }),
                  sprites.end());
    // unique drops only adjacent duplicates, so equal pointers are brought together first.
    std::sort(sprites.begin(), sprites.end());
    sprites.erase(std::unique(sprites.begin(), sprites.end()), sprites.end());
    if (sprites.size() < 2) return;  // one picture decodes on demand as fast
    std::stable_sort(sprites.begin(), sprites.end(), [](const Sprite* a, const Sprite* b) {
        return a->rect().width * a->rect().height > b->rect().width * b->rect().height;
    });
    std::vector<std::function<void()>> jobs;
    jobs.reserve(sprites.size());
    for (const Sprite* sprite : sprites) jobs.emplace_back([sprite] { sprite->texture(); });
    Run(jobs, maxThreads);
}

}  // namespace engine
