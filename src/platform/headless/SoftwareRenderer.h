#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/engine/Renderer.h"

namespace engine {

// A small CPU rasterizer for the headless backend: deterministic pixels on any
// machine and no display or GPU. Upright rectangles (nearly everything the UI
// draws) take a fast path with one source column table per rectangle;
// anything else (rotated images, gradients) is drawn as triangles with
// interpolated colours. Sampling is nearest-neighbour; blending is source-over.
class SoftwareRenderer : public Renderer {
  public:
    void BeginFrame(int width, int height, Color clear) override;
    void SetClip(const Rect* rect) override;
    void DrawTriangles(const Texture2D* texture, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount) override;
    void EndFrame() override {}
    TexturePtr ReadPixels(int x, int y, int width, int height) override;

  private:
    struct Clip {
        int x0, y0, x1, y1;
    };
    bool DrawRect(const Texture2D* texture, const Vertex* v);
    // A turned rectangle of one colour, picture or flat (a spinning icon), mapped
    // back into its picture pixel by pixel rather than drawn as two triangles
    // (SoftwareRotatedRect.cpp).
    bool DrawRotatedRect(const Texture2D* texture, const Vertex* v);
    void DrawTriangle(const Texture2D* texture, const Vertex& a, const Vertex& b, const Vertex& c);

    // What each row of a texture holds: the columns [first, end) outside of
    // which every pixel is fully transparent (the margins of part pictures,
    // skipped without reading them), and whether every pixel is opaque (a
    // plain draw of the row is then a copy).
    struct RowCoverage {
        uint64_t version = 0;
        std::vector<int> first, end;
        std::vector<uint8_t> opaque;
    };
    const RowCoverage& CoverageOf(const Texture2D& texture);
    // The frame's clear is done by the first drawing that needs it, and not
    // at all when that drawing covers the whole frame with an opaque colour.
    void Clear();
    // The same, leaving rows [skipFrom, skipTo) to a drawing that covers them.
    void ClearOutside(int skipFrom, int skipTo);

    std::unordered_map<uint64_t, RowCoverage> coverage_;  // by texture id
    bool clearPending_ = false;
    uint8_t clearColour_[4] = {0, 0, 0, 255};
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;  // RGBA, top row first
    Clip clip_{0, 0, 0, 0};
};

}  // namespace engine
