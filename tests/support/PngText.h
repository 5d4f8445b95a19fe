#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// One international text chunk of a PNG, as the file holds it.
struct PngTextChunk {
    std::string language;
    std::string text;
};

// The uncompressed iTXt chunks of a PNG by keyword, read straight from the
// bytes (checksums are not checked: this only looks at what was written).
inline std::map<std::string, PngTextChunk> PngTexts(const std::vector<uint8_t>& png) {
    std::map<std::string, PngTextChunk> texts;
    size_t i = 8;
    while (i + 12 <= png.size()) {
        const uint32_t length = (uint32_t{png[i]} << 24) | (uint32_t{png[i + 1]} << 16) |
                                (uint32_t{png[i + 2]} << 8) | uint32_t{png[i + 3]};
        const std::string type(png.begin() + static_cast<std::ptrdiff_t>(i + 4),
                               png.begin() + static_cast<std::ptrdiff_t>(i + 8));
        if (i + 12 + length > png.size()) break;
        if (type == "iTXt") {
            const std::string data(png.begin() + static_cast<std::ptrdiff_t>(i + 8),
                                   png.begin() + static_cast<std::ptrdiff_t>(i + 8 + length));
            // keyword 0 flag method language 0 translated-keyword 0 text
            const size_t keyEnd = data.find('\0');
            const size_t languageEnd = data.find('\0', keyEnd + 3);
            const size_t translatedEnd = data.find('\0', languageEnd + 1);
            if (keyEnd != std::string::npos && languageEnd != std::string::npos &&
                translatedEnd != std::string::npos && data[keyEnd + 1] == 0)
                texts[data.substr(0, keyEnd)] = {data.substr(keyEnd + 3, languageEnd - keyEnd - 3),
                                                 data.substr(translatedEnd + 1)};
        }
        i += 12 + length;
    }
    return texts;
}

}  // namespace testsupport
