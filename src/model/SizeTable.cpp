/*
 * Stores paddings by name, with Split deciding for both lookup and insertion whether a name
 * belongs to a numbered row or to the map of other names. As both use the same test, a name is
 * looked for only where it would have been put. A row may have gaps, so a slot counts only when
 * its present flag is set.
 */
#include "model/SizeTable.h"

#include <stdexcept>

bool SizeTable::Split(std::string_view name, std::string_view& title, uint32_t& number) {
    const size_t underscore = name.find_last_of('_');
    if (underscore == std::string_view::npos || underscore == 0 || underscore + 1 >= name.size())
        return false;
    const std::string_view digits = name.substr(underscore + 1);
    // Written as the parts are numbered: no sign, no leading zeros.
    if (digits.size() > 7 || (digits.size() > 1 && digits[0] == '0')) return false;
    uint32_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    // Seven digits are let through above because the largest accepted number, 1048575, has seven;
    // they cannot overflow 32 bits.
    if (value >= kMaxNumber) return false;
    number = value;
    title = name.substr(0, underscore);
    return true;
}

const SizeTable::Padding* SizeTable::Find(std::string_view name) const {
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
    const Padding* padding = Find(name);
    if (!padding) throw std::out_of_range("no size table entry for " + std::string(name));
    return *padding;
}

bool SizeTable::emplace(std::string_view name, const Padding& padding) {
    std::string_view title;
    uint32_t n = 0;
    if (Split(name, title, n)) {
        if (!lastRow_ || title != lastTitle_) {
            lastTitle_ = std::string(title);
            lastRow_ = &numbered_[lastTitle_];
        }
        std::vector<Slot>& row = *lastRow_;
        // A number past the end leaves the slots between absent: 5 on a row of 3 makes it 6 long,
        // with 3 and 4 not present.
        if (n == row.size())
            row.emplace_back();
        else if (n > row.size())
            row.resize(n + 1);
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
    lastTitle_.clear();
    // Clearing the map destroys the rows, so a kept pointer would dangle at the next emplace.
    lastRow_ = nullptr;
}
