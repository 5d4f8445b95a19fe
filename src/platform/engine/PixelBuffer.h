#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// The bytes behind a picture. Small buffers come from the heap; large ones
// are mapped straight from the system, which hands them out already zeroed
// (so a cleared picture costs no pass over its bytes) and, aligned to 2 MiB
// with their whole 2 MiB blocks marked for huge pages, with one page fault
// per 2 MiB instead of one per 4 KiB the first time they are written: a
// 1024 x 1024 picture is two faults instead of a thousand. Only the whole
// blocks are marked, as a huge page is cleared whole at its first touch.
class PixelBuffer {
  public:
    enum class Fill { Zero, Any };

    PixelBuffer() = default;
    // Throws std::bad_alloc when the memory cannot be had. With Fill::Any the
    // contents are whatever the memory held (zero for a fresh mapping); the
    // caller writes every byte. `capacity` (at least `size`) is how many bytes
    // may be written, for a writer that needs room beyond the picture's bytes
    // while it works.
    PixelBuffer(size_t size, Fill fill, size_t capacity = 0);
    ~PixelBuffer();
    PixelBuffer(PixelBuffer&& other) noexcept;
    PixelBuffer& operator=(PixelBuffer&& other) noexcept;
    // Copies are deep: a copied picture owns its own bytes.
    PixelBuffer(const PixelBuffer& other);
    PixelBuffer& operator=(const PixelBuffer& other);

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

    // Buffers from this many bytes on are mapped rather than taken from the heap.
    static constexpr size_t kMappedFrom = size_t{1} << 20;

  private:
    void Release();

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t mapped_ = 0;  // length of the mapping, 0 for heap memory
};

}  // namespace engine
