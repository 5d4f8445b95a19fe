#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A zip archive made in memory, its entries stored as they are (no
// compression: what it carries are PNG pictures, which deflate cannot
// shrink, and small texts), in the order they were added, so that a format
// that wants a first entry of its own (OpenRaster's "mimetype") gets it.
// Every entry carries the same fixed time, so the same entries give the same
// bytes. Entry names are UTF-8 paths with "/" between folders.
class ZipArchive {
  public:
    void Add(std::string name, std::vector<uint8_t> bytes);
    void Add(std::string name, const std::string& text) {
        Add(std::move(name), std::vector<uint8_t>(text.begin(), text.end()));
    }
    // The whole archive.
    std::vector<uint8_t> Bytes() const;

  private:
    struct Entry {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Entry> entries_;
};

}  // namespace engine
