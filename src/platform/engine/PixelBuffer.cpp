/*
 * Owns a block of raw bytes that comes either from an anonymous mapping or from the heap, and
 * gives it back by the matching route. The constructor picks the route by capacity, and mapped_
 * records the choice: a nonzero length means munmap, zero means free. Moves hand over pointer,
 * size and that length together and leave the source empty, while copies allocate afresh.
 */
#include "platform/engine/PixelBuffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace engine {
namespace {

constexpr size_t kHugePage = size_t{2} << 20;

constexpr size_t kPage = 4096;

// A zeroed mapping of `length` bytes (a multiple of the page) starting on a
// huge-page boundary, or null.
uint8_t* MapAligned(size_t length) {
    // One spare huge page leaves room to slide the start up to a boundary. If a 3 MiB request
    // lands at 5 MiB, the mapping spans 5 to 10 MiB; 6 to 9 is kept and the 1 MiB on either side
    // is unmapped.
    const size_t padded = length + kHugePage;
    void* raw = ::mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    auto* start = static_cast<uint8_t*>(raw);
    auto* aligned =
        reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1));
    if (aligned > start) ::munmap(start, static_cast<size_t>(aligned - start));
    const size_t tail = static_cast<size_t>(start + padded - (aligned + length));
    if (tail > 0) ::munmap(aligned + length, tail);
#ifdef MADV_HUGEPAGE
    // Only advice: without transparent huge pages the mapping works as it is.
    if (const size_t whole = length & ~(kHugePage - 1); whole > 0) ::madvise(aligned, whole, MADV_HUGEPAGE);
#endif
    return aligned;
}

}  // namespace

PixelBuffer::PixelBuffer(size_t size, Fill fill, size_t capacity) : size_(size) {
    capacity = std::max(capacity, size);
    if (capacity == 0) return;
    if (capacity >= kMappedFrom) {
        // Release() must unmap this same rounded length, so it goes into mapped_: 1048577 bytes
        // become 257 pages, or 1052672 bytes. If the mapping fails, the heap is tried below.
        const size_t length = (capacity + kPage - 1) & ~(kPage - 1);
        data_ = MapAligned(length);
        if (data_) {
            mapped_ = length;
            return;  // fresh mappings are zero
        }
    }
    data_ = static_cast<uint8_t*>(fill == Fill::Zero ? std::calloc(capacity, 1) : std::malloc(capacity));
    if (!data_) {
        size_ = 0;
        throw std::bad_alloc();
    }
}

PixelBuffer::~PixelBuffer() {
    Release();
}

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

PixelBuffer::PixelBuffer(const PixelBuffer& other) : PixelBuffer(other.size_, Fill::Any) {
    if (size_ > 0) std::memcpy(data_, other.data_, size_);
}

PixelBuffer& PixelBuffer::operator=(const PixelBuffer& other) {
    // The copy is complete before the old bytes are released, so a failed allocation leaves this
    // buffer as it was.
    if (this != &other) *this = PixelBuffer(other);
    return *this;
}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

void PixelBuffer::Release() {
    if (!data_) return;
    if (mapped_)
        ::munmap(data_, mapped_);
    else
        std::free(data_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = 0;
}

}  // namespace engine
