#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/TextRasterizer.h"

namespace engine {

class Engine;

// What a widget uses to draw itself: rectangles in its own layout space are
// carried to screen pixels here, so widgets never deal with the backend.
class DrawContext {
  public:
    DrawContext(Engine& engine, Renderer& renderer) : engine_(engine), renderer_(renderer) {}

    // A rectangle of the widget's local space, textured by the uv rectangle
    // (fractions of the texture, origin top left) or flat when texture is null.
    void DrawRect(const RectTransform& t, Rect local, const Texture2D* texture, Rect uv, Color color,
                  float cornerRadius);
    // Colours at the lower-left, upper-left, upper-right and lower-right corners.
    void DrawQuadColors(const RectTransform& t, Rect local, std::array<Color, 4> colors);
    // The style's sizes are screen pixels; the box is the rectangle's on screen.
    void DrawText(const RectTransform& t, const std::string& text, const TextStyle& style, Color color);

    // Screen pixels (y down) of a world point (y up).
    Vector2 ToScreen(Vector2 world) const;

  private:
    void Quad(const std::array<Vector2, 4>& screen, const Texture2D* tex, Rect uv,
              std::array<Color, 4> colors);
    Engine& engine_;
    Renderer& renderer_;
};

// Draws the active scene in hierarchy order, clipping below RectMask objects.
class SceneRenderer {
  public:
    static void Render(Engine& engine, Renderer& renderer, Color clear = Color(0.1f, 0.1f, 0.12f, 1));
    // A white anti-aliased disc of the given radius, for rounded corners.
    static const Texture2D* RoundTexture(int radiusPixels);
};

}  // namespace engine
