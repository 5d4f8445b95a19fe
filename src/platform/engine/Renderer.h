#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Texture.h"

namespace engine {

// One vertex in screen pixels with y growing downwards (the backend's space).
struct Vertex {
    Vector2 position;
    Color color;
    Vector2 uv;
};

// The drawing surface: a window or an offscreen picture. The scene renderer
// feeds it triangles; the backend turns them into pixels.
class Renderer {
  public:
    virtual ~Renderer() = default;
    virtual void BeginFrame(int width, int height, Color clear) = 0;
    // Clip to the rectangle (pixels, origin top left), or stop clipping with null.
    virtual void SetClip(const Rect* rect) = 0;
    // Alpha-blended triangles; texture null draws flat vertex colours.
    virtual void DrawTriangles(const Texture2D* texture, const Vertex* vertices, int vertexCount,
                               const int* indices, int indexCount) = 0;
    virtual void EndFrame() = 0;
    // Copies a rectangle of the last rendered frame (pixels, origin top left).
    virtual TexturePtr ReadPixels(int x, int y, int width, int height) = 0;
};

}  // namespace engine
