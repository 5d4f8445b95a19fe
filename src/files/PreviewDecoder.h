#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Texture.h"
#include "platform/services/ImageCodec.h"

// Reads and decodes save previews on threads of its own, so that opening the
// save and load window costs its frame no decoding: the window shows each
// preview as it arrives. The main thread asks for a file and takes what is
// done; the workers touch nothing else of the program.
class PreviewDecoder {
  public:
    struct Result {
        std::string saveName;
        std::filesystem::file_time_type written;
        uintmax_t bytes = 0;
        engine::TexturePtr texture;  // null when the file could not be shown
        std::string error;           // why, then
    };

    explicit PreviewDecoder(engine::DecodeLimits limits);
    // Waits for the decodes running (a few milliseconds at most); the queued ones are dropped.
    ~PreviewDecoder();
    PreviewDecoder(const PreviewDecoder&) = delete;
    PreviewDecoder& operator=(const PreviewDecoder&) = delete;

    // Decodes the file of a save's preview, as it was written at `written`
    // with `bytes` bytes, unless that very file is queued or decoding already.
    void Request(const std::string& saveName, std::filesystem::path file,
                 std::filesystem::file_time_type written, uintmax_t bytes);
    // The decodes finished since the last call; with `wait`, after every one
    // asked for so far has finished.
    std::vector<Result> TakeFinished(bool wait);

    // Threads at most: a hundred previews decode in a few frames on these,
    // and the machine keeps cores for the frames.
    static constexpr size_t kMaxThreads = 4;

  private:
    struct Job {
        std::string saveName;
        std::filesystem::path file;
        std::filesystem::file_time_type written;
        uintmax_t bytes = 0;
    };
    void Work();
    Result Decode(const Job& job) const;

    engine::DecodeLimits limits_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Job> queue_;
    std::vector<Job> running_;
    std::vector<Result> finished_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};
