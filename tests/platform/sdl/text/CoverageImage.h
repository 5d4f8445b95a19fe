#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Texture.h"

namespace engine {

// A text rendering's coverage as a plain 8-bit picture, stored on disk as a
// grey PNG with black ink on white so that it reads like printed text.
struct CoverageImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;

    static CoverageImage FromTexture(const Texture2D& texture);
    static std::optional<CoverageImage> ReadPng(const std::string& path);
    bool WritePng(const std::string& path) const;

    uint8_t at(int x, int y) const { return alpha[static_cast<size_t>(y) * width + x]; }
    // Copies another picture in with its top-left corner at (x, y), keeping the darker ink.
    void Paste(const CoverageImage& other, int x, int y);
    // Columns / rows holding any ink above the threshold: [first, last], or {-1, -1}.
    std::pair<int, int> InkColumns(int threshold = 96) const;
    std::pair<int, int> InkRows(int x0, int x1, int threshold = 96) const;
};

}  // namespace engine
