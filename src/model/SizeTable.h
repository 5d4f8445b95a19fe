#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The image size table in memory: part image name ("hair_3") to the three
// integers of its line. A catalogue of a hundred layers of two thousand
// parts has two hundred thousand names, nearly all of them a title, "_" and
// a number, so those are kept as one row of entries per title, indexed by
// the number: filling the table costs no allocation per name, and neither
// does letting it go. Other names are kept by name.
class SizeTable {
  public:
    using Padding = std::array<int32_t, 3>;

    // The entry of a name, or null.
    const Padding* Find(std::string_view name) const;
    // The entry of a name; throws std::out_of_range when there is none.
    const Padding& at(std::string_view name) const;
    size_t count(std::string_view name) const { return Find(name) ? 1 : 0; }
    // Adds an entry; false (and nothing changes) when the name has one.
    bool emplace(std::string_view name, const Padding& padding);
    void clear();
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }

  private:
    struct Slot {
        Padding padding{};
        bool present = false;
    };
    // Rows longer than this are not numbered parts (a damaged line's number).
    static constexpr uint32_t kMaxNumber = 1u << 20;
    // "hair_12" -> "hair" and 12; false for any other name.
    static bool Split(std::string_view name, std::string_view& title, uint32_t& number);

    std::unordered_map<std::string, std::vector<Slot>> numbered_;
    std::unordered_map<std::string, Padding> others_;
    size_t size_ = 0;
    // The row the last entry went to: a table lists a title's parts one
    // after another, so most entries need no look-up of their title.
    std::string lastTitle_;
    std::vector<Slot>* lastRow_ = nullptr;
};
