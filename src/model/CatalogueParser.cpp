/*
 * Parses catalogue text without throwing: a bad value becomes nullopt, a bad table line is passed
 * over. ParseSizeTable cuts the text into lines and fields with SplitAt, which returns views into
 * the input, and only the names it stores are copied. The input must therefore outlive the
 * parsing, but not the filled table.
 */
#include "model/CatalogueParser.h"

#include <cctype>
#include <charconv>
#include <vector>

#include "platform/engine/Log.h"

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Empty pieces are kept: "a  b" split at a space gives "a", "" and "b", and an empty input gives
// one empty piece.
std::vector<std::string_view> SplitAt(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t end = s.find(separator, start);
        if (end == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

std::optional<int32_t> CatalogueParser::ParseInt(std::string_view text) {
    text = Trim(text);
    // from_chars takes a minus sign but no plus, so the plus is removed by hand. Without the
    // second test "+-5" would then parse as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end must be reached, so "12a" is refused, and a number too large for 32 bits, such as
    // "3000000000", comes back as an error in ec.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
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
    int added = 0;
    int lineNumber = 0;
    for (std::string_view line : SplitAt(text, '\n')) {
        // Counted before any line is skipped, so that warnings give the line's true place in the
        // text.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() < 2) continue;
        // "hair_3 0 120 40" gives the entry hair_3 with {0, 120, 40}. A doubled space makes an
        // empty field, which ParseInt refuses.
        const auto fields = SplitAt(line, ' ');
        if (fields.size() < 4) continue;
        const auto a = ParseInt(fields[1]), x = ParseInt(fields[2]), y = ParseInt(fields[3]);
        const std::string where = "Image size table, line " + std::to_string(lineNumber) + ": ";
        if (!a || !x || !y) {
            engine::Debug::LogWarning(where + "\"" + std::string(line) +
                                      "\" does not hold three integers; skipped");
            continue;
        }
        // An offset beyond the avatar's side puts the whole picture outside
        // the avatar; such a line is damaged, and its numbers are refused
        // before anything negates or adds them.
        if (*x < -kMaxOffset || *x > kMaxOffset || *y < -kMaxOffset || *y > kMaxOffset) {
            engine::Debug::LogWarning(where + "\"" + std::string(line) + "\" has an offset outside -" +
                                      std::to_string(kMaxOffset) + " .. " + std::to_string(kMaxOffset) +
                                      "; skipped");
            continue;
        }
        std::string name(fields[0]);
        // emplace leaves an existing entry alone and reports false, so a repeat is not counted.
        if (!out.emplace(name, std::array<int32_t, 3>{*a, *x, *y}).second) {
            engine::Debug::LogWarning(where + "repeated name " + name + "; the first entry is kept");
            continue;
        }
        ++added;
    }
    return added;
}
