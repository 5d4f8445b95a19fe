/*
 * Queues preview files for decoding on worker threads and hands the results back in batches.
 * Request adds a job, a worker in Work moves it from queue_ through running_ to finished_, and
 * TakeFinished empties that list. One mutex guards these lists and the stop flag, and is released
 * while a file is decoded. Failures travel as results with an error text and no texture.
 */
#include "files/PreviewDecoder.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/services/AtomicFile.h"

PreviewDecoder::PreviewDecoder(engine::DecodeLimits limits) : limits_(limits) {}

PreviewDecoder::~PreviewDecoder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    // Joined with the mutex released, because a worker must take it again after its decode before
    // it can see stopping_ and return.
    for (std::thread& worker : workers_) worker.join();
}

void PreviewDecoder::Request(const std::string& saveName, std::filesystem::path file,
                             std::filesystem::file_time_type written, uintmax_t bytes) {
    {
        std::lock_guard lock(mutex_);
        auto same = [&](const Job& job) {
            return job.saveName == saveName && job.written == written && job.bytes == bytes;
        };
        if (std::any_of(queue_.begin(), queue_.end(), same) ||
            std::any_of(running_.begin(), running_.end(), same))
            return;
        // Queued before the threads are counted: the first request finds 0 workers against 1 job
        // and starts one, and a second made while that job is unfinished finds 1 against 2.
        queue_.push_back({saveName, std::move(file), written, bytes});
        // A thread more while there are fewer than jobs waiting, up to the most.
        if (workers_.size() < std::min(kMaxThreads, static_cast<size_t>(
                                                        std::max(1u, std::thread::hardware_concurrency()))) &&
            workers_.size() < queue_.size() + running_.size()) {
            try {
                workers_.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                // The threads there are share the work (and with none, TakeFinished decodes it).
            }
        }
    }
    wake_.notify_one();
}

void PreviewDecoder::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        // Listed as running under the same lock that took it off the queue; otherwise a waiting
        // TakeFinished could find both lists empty and return without this result.
        running_.push_back(job);
        lock.unlock();
        Result result = Decode(job);
        lock.lock();
        std::erase_if(running_,
                      [&](const Job& j) { return j.saveName == job.saveName && j.written == job.written; });
        finished_.push_back(std::move(result));
        done_.notify_all();
    }
}

PreviewDecoder::Result PreviewDecoder::Decode(const Job& job) const {
    Result result{job.saveName, job.written, job.bytes, nullptr, {}};
    if (job.bytes > limits_.maxFileBytes) {
        result.error = std::to_string(job.bytes) + " bytes is far too large";
        return result;
    }
    engine::DecodedImage decoded = engine::ImageCodec::DecodeFile(job.file, limits_);
    if (!decoded) {
        result.error = decoded.error;
        return result;
    }
    decoded.texture->name = job.saveName;
    result.texture = std::move(decoded.texture);
    return result;
}

std::vector<PreviewDecoder::Result> PreviewDecoder::TakeFinished(bool wait) {
    std::unique_lock lock(mutex_);
    if (wait) {
        if (workers_.empty()) {
            // No thread could be started: the jobs are done here.
            while (!queue_.empty()) {
                Job job = std::move(queue_.front());
                queue_.pop_front();
                lock.unlock();
                Result result = Decode(job);
                lock.lock();
                finished_.push_back(std::move(result));
            }
        }
        // Passes at once when the loop above has drained the queue, since jobs decoded there never
        // enter running_.
        done_.wait(lock, [this] { return queue_.empty() && running_.empty(); });
    }
    return std::exchange(finished_, {});
}
