/*
 * Turns the tree of scene objects into textured or flat triangles for the backend, one frame per
 * call to Render. Each root is walked depth first and an object's graphics draw before its
 * children, so children and later siblings land on top. Graphics draw through a DrawContext, which
 * carries layout rectangles with y up through the object's transform and flips them to screen
 * pixels with y down. The walk shares one stack of clip rectangles, and an object that pushes a
 * clip pops it before its siblings are visited.
 */
#include "platform/engine/SceneRenderer.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/FocusSystem.h"
#include "platform/engine/widgets/Graphic.h"
#include "platform/engine/widgets/RectMask.h"

namespace engine {

Vector2 DrawContext::ToScreen(Vector2 w) const {
    return {w.x, static_cast<float>(engine_.screenHeight) - w.y};
}

// Both triangles share the diagonal from lower-left to upper-right. Texture v runs downwards, so
// the two lower corners take uv.y + uv.height.
void DrawContext::Quad(const std::array<Vector2, 4>& s, const Texture2D* tex, Rect uv,
                       std::array<Color, 4> c) {
    // Corners: lower-left, upper-left, upper-right, lower-right; uv origin is top left.
    Vertex v[4] = {{s[0], c[0], {uv.x, uv.y + uv.height}},
                   {s[1], c[1], {uv.x, uv.y}},
                   {s[2], c[2], {uv.x + uv.width, uv.y}},
                   {s[3], c[3], {uv.x + uv.width, uv.y + uv.height}}};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    renderer_.DrawTriangles(tex, v, 4, idx, 6);
}

void DrawContext::DrawRect(const RectTransform& t, Rect r, const Texture2D* tex, Rect uv, Color color,
                           float radius) {
    Affine2 m = t.LocalToWorld();
    auto corner = [&](float x, float y) { return ToScreen(m.Apply({x, y})); };
    std::array<Color, 4> cs{color, color, color, color};
    // Opposite corners must not overlap: a 100 x 20 rectangle asked for radius 50 gets 10, which
    // makes a pill.
    radius = std::min({radius, r.width / 2, r.height / 2});
    if (radius <= 0 || tex) {
        Quad({corner(r.xMin(), r.yMin()), corner(r.xMin(), r.yMax()), corner(r.xMax(), r.yMax()),
              corner(r.xMax(), r.yMin())},
             tex, uv, cs);
        return;
    }
    // Nine slices of a disc texture: its quadrants give anti-aliased corners,
    // its middle row and column the straight parts.
    // The disc is made at the corner's size on screen, so it is drawn 1:1 and
    // keeps its soft edge even on renderers that sample without filtering.
    float screenRadius = radius * std::fabs(t.lossyScale().y);
    // With radius 8 and a vertical scale of 2 this asks for a disc of radius 16, a 32 x 32
    // texture.
    const Texture2D* disc = SceneRenderer::RoundTexture(static_cast<int>(std::lround(screenRadius)));
    float xs[4] = {r.xMin(), r.xMin() + radius, r.xMax() - radius, r.xMax()};
    float ys[4] = {r.yMin(), r.yMin() + radius, r.yMax() - radius, r.yMax()};
    // The repeated 0.5 gives the middle slices no extent in the texture, so the disc's centre line
    // is stretched along the straight parts.
    float us[4] = {0, 0.5f, 0.5f, 1};
    float vs[4] = {1, 0.5f, 0.5f, 0};  // texture v runs downwards, layout y upwards
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Slices without area are dropped. The 100 x 20 pill has ys of 0, 10, 10, 20, so its
            // middle row vanishes and six quads remain.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            Rect suv(us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]);
            Quad({corner(xs[i], ys[j]), corner(xs[i], ys[j + 1]), corner(xs[i + 1], ys[j + 1]),
                  corner(xs[i + 1], ys[j])},
                 disc, suv, cs);
        }
}

void DrawContext::DrawQuadColors(const RectTransform& t, Rect r, std::array<Color, 4> colors) {
    Affine2 m = t.LocalToWorld();
    auto corner = [&](float x, float y) { return ToScreen(m.Apply({x, y})); };
    Quad({corner(r.xMin(), r.yMin()), corner(r.xMin(), r.yMax()), corner(r.xMax(), r.yMax()),
          corner(r.xMax(), r.yMin())},
         nullptr, {0, 0, 1, 1}, colors);
}

void DrawContext::DrawText(const RectTransform& t, const std::string& text, const TextStyle& style,
                           Color color) {
    TextRasterizer* raster = engine_.textRasterizer();
    if (!raster) return;
    // The box is the axis-aligned bounds of the rectangle, so text stays upright even when the
    // rectangle is rotated.
    Rect wr = t.WorldRect();
    Vector2 topLeft = ToScreen({wr.xMin(), wr.yMax()});
    int boxW = static_cast<int>(std::lround(wr.width));
    int boxH = static_cast<int>(std::lround(wr.height));
    if (boxW <= 0 || boxH <= 0) return;
    if (style.fontSize < 1) return;
    RasterizedText out = raster->Render(text, style, boxW, boxH);
    if (!out.texture) return;
    // The box corner snaps to a whole pixel and the quad takes the texture's own size, so drawing
    // adds no scaling.
    float x0 = std::round(topLeft.x) + out.offsetX, y0 = std::round(topLeft.y) + out.offsetY;
    float w = static_cast<float>(out.texture->width()), h = static_cast<float>(out.texture->height());
    std::array<Color, 4> cs{color, color, color, color};
    Quad({Vector2{x0, y0 + h}, Vector2{x0, y0}, Vector2{x0 + w, y0}, Vector2{x0 + w, y0 + h}},
         out.texture.get(), {0, 0, 1, 1}, cs);
}

const Texture2D* SceneRenderer::RoundTexture(int radiusPixels) {
    static std::unordered_map<int, TexturePtr> discs;
    // A radius that rounded to 0 still gets a 2 x 2 disc, and no texture exceeds 1024 x 1024; a
    // larger corner stretches that one.
    radiusPixels = std::clamp(radiusPixels, 1, 512);
    // One disc is kept per radius and none is removed, so the returned pointer outlives the frame.
    auto& slot = discs[radiusPixels];
    if (!slot)
        slot = [radiusPixels] {
            const int n = radiusPixels * 2;
            auto t = std::make_shared<Texture2D>(n, n);
            float c = n / 2.0f;
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    // Coverage falls from 1 to 0 over the last pixel before the rim, measured at
                    // pixel centres. For radius 2, pixel (1, 0) lies 1.58 from the centre and gets
                    // alpha 0.42, stored as 107.
                    float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
                    float a = std::clamp(c - d, 0.0f, 1.0f);
                    uint8_t* p = t->RowTopDown(y) + x * 4;
                    p[0] = p[1] = p[2] = 255;
                    p[3] = static_cast<uint8_t>(std::lround(a * 255));
                }
            return t;
        }();
    return slot.get();
}

namespace {
// Each entry in clips is already cut by the one below it, so the last entry alone is the clip in
// force.
void RenderTree(GameObject* o, DrawContext& ctx, Renderer& renderer, std::vector<Rect>& clips, Engine& e) {
    if (!o->activeSelf()) return;
    bool masked = false;
    if (auto* m = o->GetComponent<RectMask>(); m && m->enabled()) {
        Rect wr = o->transform().WorldRect();
        // The top edge becomes the origin: on a screen 600 high, world y from 100 to 150 gives
        // screen y 450 and height 50.
        Rect screen(wr.xMin(), static_cast<float>(e.screenHeight) - wr.yMax(), wr.width, wr.height);
        if (!clips.empty()) screen = screen.Intersect(clips.back());
        clips.push_back(screen);
        renderer.SetClip(&clips.back());
        masked = true;
    }
    if (!clips.empty() && clips.back().width <= 0) {
        // Fully clipped: nothing below can show.
    } else {
        for (auto& c : o->components())
            if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled())
                Engine::Guard("Draw", [&] { g->Draw(ctx); });
        for (size_t i = 0; i < o->childCount(); ++i) RenderTree(o->GetChild(i), ctx, renderer, clips, e);
    }
    // Runs for a fully clipped object too, so the stack stays balanced and siblings get the
    // enclosing clip back.
    if (masked) {
        clips.pop_back();
        renderer.SetClip(clips.empty() ? nullptr : &clips.back());
    }
}
}  // namespace

void SceneRenderer::Render(Engine& engine, Renderer& renderer, Color clear) {
    renderer.BeginFrame(engine.screenWidth, engine.screenHeight, clear);
    DrawContext ctx(engine, renderer);
    std::vector<Rect> clips;
    clips.reserve(8);
    for (size_t i = 0; i < engine.roots().size(); ++i)
        RenderTree(engine.roots()[i].get(), ctx, renderer, clips, engine);
    // The focus ring comes last and unclipped, so no mask cuts it off.
    renderer.SetClip(nullptr);
    engine.focus().DrawRing(renderer);
    renderer.EndFrame();
}

}  // namespace engine
