#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/engine/PixelBuffer.h"
#include "platform/engine/Renderer.h"

namespace engine {

// A small CPU rasterizer for the headless backend: deterministic pixels on any
// machine and no display or GPU. Upright rectangles (nearly everything the UI
// draws) take a fast path with one source column table per rectangle, upright
// gradients and turned rectangles paths of their own; anything else is drawn
// as triangles with interpolated colours. Sampling is nearest-neighbour;
// blending is source-over.
//
// A frame is drawn when it ends, not as its drawings come: the drawings are
// kept, compared with the previous frame's, and only the pixels that a
// drawing which changed (or came or went) can reach are drawn again, with
// every drawing clipped to them. A drawing is the same when its texture (by
// id and version, see Texture2D::Apply), vertices, indices and clip are; the
// pixels elsewhere are then the same by construction, since every pixel is
// the result of the drawings that cover it, in order. An editor frame in
// which nothing moved costs the comparison alone.
class SoftwareRenderer : public Renderer {
  public:
    void BeginFrame(int width, int height, Color clear) override;
    void SetClip(const Rect* rect) override;
    void DrawTriangles(const Texture2D* texture, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount) override;
    void EndFrame() override;
    TexturePtr ReadPixels(int x, int y, int width, int height) override;

    // Pixels drawn again by the last frame (the whole frame when everything was).
    int64_t lastRedrawnPixels() const { return lastRedrawn_; }
    // The next frame draws every pixel, whatever the last one drew.
    void ForgetPreviousFrame() { previousValid_ = false; }

  private:
    struct Clip {
        int x0, y0, x1, y1;
        bool empty() const { return x0 >= x1 || y0 >= y1; }
        bool operator==(const Clip&) const = default;
    };
    // One drawing as it came, its texture kept alive until the next frame's
    // drawings have been compared with it.
    struct Command {
        std::shared_ptr<const Texture2D> texture;
        uint64_t textureId = 0, textureVersion = 0;
        int textureWidth = 0, textureHeight = 0;
        Clip clip{0, 0, 0, 0};
        Clip reach{0, 0, 0, 0};  // the pixels it can change: its vertices' box within its clip
        uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    };
    struct Recording {
        int width = 0, height = 0;
        uint8_t clear[4] = {0, 0, 0, 0};
        std::vector<Command> commands;
        std::vector<Vertex> vertices;
        std::vector<int> indices;
    };
    bool Same(const Command& a, const Recording& ra, const Command& b, const Recording& rb) const;
    // Draws the frame being recorded where it differs from the last one.
    void Finish();
    void Draw(const Texture2D* texture, const Vertex* vertices, int vertexCount, const int* indices,
              int indexCount);
    bool DrawRect(const Texture2D* texture, const Vertex* v);
    // A turned rectangle of one colour, picture or flat (a spinning icon), mapped
    // back into its picture pixel by pixel rather than drawn as two triangles
    // (SoftwareRotatedRect.cpp).
    bool DrawRotatedRect(const Texture2D* texture, const Vertex* v);
    // An upright rectangle of flat colours that differ from corner to corner
    // (a gradient), drawn by spans four pixels at a time with the very
    // arithmetic of its two triangles, so that every pixel is the one
    // DrawTriangle gives.
    bool DrawShadedRect(const Texture2D* texture, const Vertex* v);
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
    Recording frame_, previous_;
    bool recording_ = false;
    bool previousValid_ = false;  // previous_ is what pixels_ show
    int64_t lastRedrawn_ = 0;
    // The pixels a frame draws again; the clear is done within it.
    Clip region_{0, 0, 0, 0};
    bool clearPending_ = false;
    uint8_t clearColour_[4] = {0, 0, 0, 255};
    int width_ = 0, height_ = 0;
    PixelBuffer pixels_;          // RGBA, top row first
    Clip clip_{0, 0, 0, 0};       // what the drawing functions clip to
    Clip clipState_{0, 0, 0, 0};  // the clip SetClip set
};

}  // namespace engine
