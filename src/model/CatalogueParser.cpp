#include "model/CatalogueParser.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <limits>

#include "platform/engine/Log.h"

namespace {

// White space as the C locale has it, without a call per character.
bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The usual size table line, "name a x y" with three plain integers (an
// optional sign, digits), read in one pass; false for anything else, which
// the general reading takes.
bool ReadPlainLine(std::string_view line, std::string_view& name, std::array<int32_t, 3>& values) {
    const size_t space = line.find(' ');
    if (space == std::string_view::npos || space == 0) return false;
    name = line.substr(0, space);
    size_t i = space + 1;
    const size_t n = line.size();
    for (int k = 0; k < 3; ++k) {
        bool negative = false;
        if (i < n && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
        const size_t start = i;
        int64_t value = 0;
        for (; i < n && line[i] >= '0' && line[i] <= '9'; ++i) {
            value = value * 10 + (line[i] - '0');
            if (value > int64_t{1} << 31) return false;
        }
        if (i == start) return false;
        // The first two end at a space; the last at a space or the line's end.
        if (k < 2 ? (i >= n || line[i] != ' ') : (i < n && line[i] != ' ')) return false;
        ++i;
        if (negative) value = -value;
        if (value > std::numeric_limits<int32_t>::max()) return false;
        values[static_cast<size_t>(k)] = static_cast<int32_t>(value);
    }
    return true;
}

}  // namespace

std::optional<int32_t> CatalogueParser::ParseInt(std::string_view text) {
    // Two hundred thousand size table lines hold three each: written out
    // rather than through a general conversion.
    text = Trim(text);
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) i = 1;
    if (i >= text.size()) return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > int64_t{1} << 31) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<bool> CatalogueParser::ParseBool(std::string_view text) {
    text = Trim(text);
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true") return true;
    if (lower == "false") return false;
    return std::nullopt;
}

int CatalogueParser::ParseSizeTable(std::string_view text, Paddings& out) {
    // A table of two hundred thousand lines is read at every start: nothing
    // is allocated for a line unless it is reported.
    int added = 0;
    int lineNumber = 0;
    auto where = [&lineNumber] { return "Image size table, line " + std::to_string(lineNumber) + ": "; };
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() < 2) continue;
        std::string_view plainName;
        std::array<int32_t, 3> plain;
        if (ReadPlainLine(line, plainName, plain) && plain[1] >= -kMaxOffset && plain[1] <= kMaxOffset &&
            plain[2] >= -kMaxOffset && plain[2] <= kMaxOffset) {
            if (out.emplace(plainName, plain))
                ++added;
            else
                engine::Debug::LogWarning(where() + "repeated name " + std::string(plainName) +
                                          "; the first entry is kept");
            continue;
        }
        std::array<std::string_view, 4> fields;
        size_t count = 0;
        for (std::string_view rest = line; count < fields.size();) {
            const size_t space = rest.find(' ');
            fields[count++] = rest.substr(0, space);
            if (space == std::string_view::npos) break;
            rest.remove_prefix(space + 1);
        }
        if (count < 4) continue;
        const auto a = ParseInt(fields[1]), x = ParseInt(fields[2]), y = ParseInt(fields[3]);
        if (!a || !x || !y) {
            engine::Debug::LogWarning(where() + "\"" + std::string(line) +
                                      "\" does not hold three integers; skipped");
            continue;
        }
        // An offset beyond the avatar's side puts the whole picture outside
        // the avatar; such a line is damaged, and its numbers are refused
        // before anything negates or adds them.
        if (*x < -kMaxOffset || *x > kMaxOffset || *y < -kMaxOffset || *y > kMaxOffset) {
            engine::Debug::LogWarning(where() + "\"" + std::string(line) + "\" has an offset outside -" +
                                      std::to_string(kMaxOffset) + " .. " + std::to_string(kMaxOffset) +
                                      "; skipped");
            continue;
        }
        if (!out.emplace(fields[0], std::array<int32_t, 3>{*a, *x, *y})) {
            engine::Debug::LogWarning(where() + "repeated name " + std::string(fields[0]) +
                                      "; the first entry is kept");
            continue;
        }
        ++added;
    }
    return added;
}
