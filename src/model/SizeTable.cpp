#include "model/SizeTable.h"

#include <charconv>
#include <stdexcept>

bool SizeTable::Split(std::string_view name, std::string_view& title, uint32_t& number) {
    const size_t underscore = name.find_last_of('_');
    if (underscore == std::string_view::npos || underscore == 0 || underscore + 1 >= name.size())
        return false;
    const std::string_view digits = name.substr(underscore + 1);
    // Written as the parts are numbered: no sign, no leading zeros.
    if (digits.size() > 1 && digits[0] == '0') return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (ec != std::errc() || end != digits.data() + digits.size() || number >= kMaxNumber) return false;
    title = name.substr(0, underscore);
    return true;
}

const SizeTable::Padding* SizeTable::find(std::string_view name) const {
    std::string_view title;
    uint32_t n = 0;
    if (Split(name, title, n)) {
        const auto row = numbered_.find(std::string(title));
        if (row == numbered_.end() || n >= row->second.size() || !row->second[n].present) return nullptr;
        return &row->second[n].padding;
    }
    const auto found = others_.find(std::string(name));
    return found == others_.end() ? nullptr : &found->second;
}

const SizeTable::Padding& SizeTable::at(std::string_view name) const {
    const Padding* padding = find(name);
    if (!padding) throw std::out_of_range("no size table entry for " + std::string(name));
    return *padding;
}

bool SizeTable::emplace(std::string_view name, const Padding& padding) {
    std::string_view title;
    uint32_t n = 0;
    if (Split(name, title, n)) {
        std::vector<Slot>& row = numbered_[std::string(title)];
        if (n >= row.size()) row.resize(n + 1);
        if (row[n].present) return false;
        row[n] = {padding, true};
    } else if (!others_.emplace(std::string(name), padding).second) {
        return false;
    }
    ++size_;
    return true;
}

void SizeTable::clear() {
    numbered_.clear();
    others_.clear();
    size_ = 0;
}
