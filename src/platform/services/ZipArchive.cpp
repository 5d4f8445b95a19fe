/*
 * Builds a zip file as one byte vector from entries collected by Add(). Bytes() goes through them
 * once, writing each local header and its data to the output while gathering the matching
 * directory records in a second buffer. That directory is then appended, followed by the end
 * record that tells a reader where it starts. Nothing is kept between calls, so Bytes() may be
 * called again after more entries are added.
 */
#include "platform/services/ZipArchive.h"

#include <libdeflate.h>

namespace engine {

namespace {

// 1 January 1980, the first day a zip entry can carry, at midnight.
constexpr uint16_t kDosTime = 0;
// Day in bits 0-4, month from bit 5, years since 1980 from bit 9: 33 is month 1, day 1, year 0.
constexpr uint16_t kDosDate = (1 << 5) | 1;
// Bit 11: the names are UTF-8.
constexpr uint16_t kUtf8Names = 1 << 11;

// Zip numbers are little-endian whatever the machine: 0x1234 becomes 34 12, and the signature
// 0x04034b50 becomes 50 4b 03 04.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

// Names are not compared, so adding one twice gives two entries.
void ZipArchive::Add(std::string name, std::vector<uint8_t> bytes) {
    entries_.push_back({std::move(name), std::move(bytes)});
}

std::vector<uint8_t> ZipArchive::Bytes() const {
    std::vector<uint8_t> out;
    std::vector<uint8_t> directory;
    for (const Entry& e : entries_) {
        const auto crc = static_cast<uint32_t>(libdeflate_crc32(0, e.bytes.data(), e.bytes.size()));
        const auto size = static_cast<uint32_t>(e.bytes.size());
        // Taken before the header is written, so it points at the entry's signature.
        const auto offset = static_cast<uint32_t>(out.size());
        // The local header, with no extra field, then the entry as it is.
        Put32(out, 0x04034b50);
        Put16(out, 10);  // version needed: 1.0, stored entries
        Put16(out, kUtf8Names);
        Put16(out, 0);  // stored
        Put16(out, kDosTime);
        Put16(out, kDosDate);
        Put32(out, crc);
        // Compressed and uncompressed size, equal for a stored entry.
        Put32(out, size);
        Put32(out, size);
        Put16(out, static_cast<uint32_t>(e.name.size()));
        Put16(out, 0);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), e.bytes.begin(), e.bytes.end());

        Put32(directory, 0x02014b50);
        Put16(directory, (3 << 8) | 10);  // made on Unix, version 1.0
        Put16(directory, 10);
        Put16(directory, kUtf8Names);
        Put16(directory, 0);
        Put16(directory, kDosTime);
        Put16(directory, kDosDate);
        Put32(directory, crc);
        Put32(directory, size);
        Put32(directory, size);
        Put16(directory, static_cast<uint32_t>(e.name.size()));
        Put16(directory, 0);               // extra field
        Put16(directory, 0);               // comment
        Put16(directory, 0);               // disk
        Put16(directory, 0);               // internal attributes
        // The Unix mode belongs in the upper 16 bits, and is read that way because of the "made on
        // Unix" mark above.
        Put32(directory, 0100644u << 16);  // a plain file, rw-r--r--
        Put32(directory, offset);
        directory.insert(directory.end(), e.name.begin(), e.name.end());
    }
    // Must be taken before the directory is appended. One entry "a" of 3 bytes puts it at 30 + 1 +
    // 3 = 34.
    const auto directoryOffset = static_cast<uint32_t>(out.size());
    out.insert(out.end(), directory.begin(), directory.end());
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(entries_.size()));
    Put16(out, static_cast<uint32_t>(entries_.size()));
    Put32(out, static_cast<uint32_t>(directory.size()));
    Put32(out, directoryOffset);
    Put16(out, 0);
    return out;
}

}  // namespace engine
