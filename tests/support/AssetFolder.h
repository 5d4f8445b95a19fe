#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Texture.h"
#include "platform/services/ImageCodec.h"
#include "support/TempDir.h"

namespace testsupport {

inline void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A tiny packaged asset folder, written file by file before a resource store
// indexes it.
class AssetFolder {
  public:
    AssetFolder() : dir_("assets") {}
    const std::filesystem::path& path() const { return dir_.path(); }

    void Text(const std::string& resource, const std::string& text) const {
        auto file = path() / resource;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    void Picture(const std::string& resource, const engine::Texture2D& texture) const {
        WriteBytes(path() / (resource + ".png"), engine::ImageCodec::EncodePng(texture, 1));
    }
    // A one-colour picture under resource + ".png".
    void Png(const std::string& resource, int width = 4, int height = 4,
             engine::Color color = engine::Color::white()) const {
        engine::Texture2D texture(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) texture.SetPixel(x, y, color);
        Picture(resource, texture);
    }
    // Previews p/title_0 .. p/title_{count-1} and, unless told otherwise, part
    // images of sizes that differ from part to part (8 + n by 6 + n), so that
    // a test can tell which part an image element shows by its size.
    void Parts(const std::string& title, int count, bool images = true) const {
        for (int n = 0; n < count; ++n) {
            Png("p/" + title + "_" + std::to_string(n));
            if (images) Png("images/" + title + "_" + std::to_string(n), 8 + n, 6 + n);
        }
    }
    // Previews and square one-colour part images of one side, for pixel tests.
    void SquareParts(const std::string& title, int count, int side = 8,
                     engine::Color color = engine::Color::white()) const {
        for (int n = 0; n < count; ++n) {
            Png("p/" + title + "_" + std::to_string(n), 2, 2);
            Png("images/" + title + "_" + std::to_string(n), side, side, color);
        }
    }

  private:
    TempDir dir_;
};

}  // namespace testsupport
