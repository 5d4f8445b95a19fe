#pragma once

// The catalogue the avatar fuzzers' editor is made of, the layers that have
// part pictures, and the files written for them; the kept corpus is replayed
// against the same in the tests.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Texture.h"
#include "platform/services/ImageCodec.h"

namespace fuzzeditor {

inline const char* const kCatalogue =
    "<parts>"
    "<l file='background' z='0'/>"
    "<l file='hair' z='30' multiselect='true' colorize='true'/>"
    "<l file='head' z='10' tag='skin' colorize='true'>"
    "<l file='ears' z='5' tag='skin'/><l file='face' z='12' tag='skin'/>"
    "</l>"
    "<l file='glasses' z='40' nullable='true'/>"
    "</parts>";

inline const char* const kPictured[] = {"background", "hair", "ears", "face", "glasses"};

inline void Write(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

inline std::string Png(int side, engine::Color color) {
    engine::Texture2D texture(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) texture.SetPixel(x, y, color);
    const std::vector<uint8_t> png = engine::ImageCodec::EncodePng(texture, 1);
    return std::string(png.begin(), png.end());
}

// Writes the catalogue into `assets` with three parts of every pictured layer
// (previews, tinted part pictures and their sizes table), and into `data` the
// background picture that a document loaded under the name "fuzz" follows.
inline void WriteFiles(const std::filesystem::path& assets, const std::filesystem::path& data) {
    Write(assets / "xml/avatar.xml", kCatalogue);
    std::string sizes;
    for (const char* title : kPictured)
        for (int n = 0; n < 3; ++n) {
            const std::string name = std::string(title) + "_" + std::to_string(n);
            Write(assets / "p" / (name + ".png"), Png(2, engine::Color::white()));
            Write(assets / "images" / (name + ".png"), Png(4, engine::Color(0.5f, 0.25f, 1, 0.5f)));
            sizes += name + " 4 " + std::to_string(n) + " " + std::to_string(2 * n) + "\n";
        }
    Write(assets / "images/sizes.txt", sizes);
    Write(data / "fuzz_bg.bg", Png(3, engine::Color(1, 0, 0, 1)));
}

}  // namespace fuzzeditor
