#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace engine {

class Sprite;

// Picture decoding spread over the processor's cores. Sprites that load their
// pixels on first use would otherwise decode one after another on the thread
// that first draws or reads them.
class ParallelDecode {
  public:
    // The most threads a batch of decodes uses, the calling thread included.
    static constexpr size_t kMaxThreads = 8;

    // Runs every job once on up to `maxThreads` threads, the calling thread
    // among them, taking the jobs in list order; returns when all are done.
    // A job that throws is abandoned (the others go on). With fewer threads to
    // be had than asked for, those running share the work.
    static void Run(const std::vector<std::function<void()>>& jobs, size_t maxThreads = kMaxThreads);

    // Decodes the pixels of every sprite not yet decoded (each sprite once,
    // the largest first so that no thread is left with a big one at the end).
    // A sprite that fails to decode stays undecoded: its own first use tries
    // again and reports why. A single sprite is left to its first use.
    static void Sprites(std::vector<const Sprite*> sprites, size_t maxThreads = kMaxThreads);
};

}  // namespace engine
