/*
 * Draws a frame into a target texture and keeps uploaded copies of the pictures it uses.
 * BeginFrame comes first: it counts the frame, makes a target of the right size and clears it.
 * DrawTriangles then brings the picture's cached copy up to date and tries two quick rectangle
 * copies before general triangles. EndFrame shows the target when there is a window and now and
 * then drops textures long unused. The frame counter links these steps: a draw stamps it on the
 * texture, and eviction measures age by it.
 */
#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/Log.h"

namespace engine {
namespace {
// Textures not drawn for this many frames leave the GPU cache; their pixels stay
// in memory and are uploaded again if they come back into view.
constexpr int64_t kEvictAfterFrames = 180;

SDL_Color ToSdl(Color c) {
    return {Color::ToByte(c.r), Color::ToByte(c.g), Color::ToByte(c.b), Color::ToByte(c.a)};
}
}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, bool presentToWindow)
    : renderer_(renderer), present_(presentToWindow) {}

// The textures belong to renderer_, so this must run while that still exists; renderer_ itself is
// left for its owner to destroy.
SdlRenderer::~SdlRenderer() {
    for (auto& [id, c] : cache_) SDL_DestroyTexture(c.texture);
    if (target_) SDL_DestroyTexture(target_);
}

void SdlRenderer::BeginFrame(int width, int height, Color clear) {
    ++frame_;
    // The target is kept from frame to frame while the size stays the same. After a failed
    // creation it is null, so the next frame tries again.
    if (!target_ || width != width_ || height != height_) {
        if (target_) SDL_DestroyTexture(target_);
        target_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
        if (!target_)
            Debug::LogError(std::string("Could not create the frame target: ") + SDL_GetError());
        else
            SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
        width_ = width;
        height_ = height;
    }
    SDL_SetRenderTarget(renderer_, target_);
    // A clip left over from the last frame would otherwise cut off this one's drawing.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_Color c = ToSdl(clear);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::SetClip(const Rect* rect) {
    if (!rect) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    // Edges round outwards so that partly covered pixels still show: a clip from 10.4 to 20.2
    // becomes 10 to 21, 11 pixels wide.
    int x0 = static_cast<int>(std::floor(rect->x)), y0 = static_cast<int>(std::floor(rect->y));
    int x1 = static_cast<int>(std::ceil(rect->xMax())), y1 = static_cast<int>(std::ceil(rect->yMax()));
    // SDL treats an empty clip rectangle as "no clipping", so clip to one
    // off-screen pixel instead when nothing may show.
    SDL_Rect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    if (r.w == 0 || r.h == 0) r = {-10, -10, 1, 1};
    SDL_RenderSetClipRect(renderer_, &r);
}

SDL_Texture* SdlRenderer::Upload(const Texture2D& t) {
    auto it = cache_.find(t.id());
    // An SDL texture cannot change its size, so a cached copy is reused only at the same width and
    // height; a new version of the same size is written into it in place.
    if (it != cache_.end() && it->second.width == t.width() && it->second.height == t.height()) {
        Cached& c = it->second;
        if (c.version != t.version()) {
            // The last argument is the length of a row in bytes, at four bytes a pixel: 400 for a
            // picture 100 wide.
            SDL_UpdateTexture(c.texture, nullptr, t.data(), t.width() * 4);
            c.version = t.version();
        }
        c.lastUsed = frame_;
        return c.texture;
    }
    // The id is known but the picture's size has changed, so the old copy goes before a new one is
    // made.
    if (it != cache_.end()) {
        SDL_DestroyTexture(it->second.texture);
        cache_.erase(it);
    }
    SDL_Texture* tex =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, t.width(), t.height());
    if (!tex) {
        Debug::LogError(std::string("Could not create a texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    SDL_UpdateTexture(tex, nullptr, t.data(), t.width() * 4);
    cache_[t.id()] = {tex, t.version(), t.width(), t.height(), frame_};
    return tex;
}

void SdlRenderer::DrawTriangles(const Texture2D* texture, const Vertex* vertices, int vertexCount,
                                const int* indices, int indexCount) {
    SDL_Texture* tex = nullptr;
    if (texture) {
        if (texture->width() == 0 || texture->height() == 0) return;
        tex = Upload(*texture);
        if (!tex) return;
    }
    // BeginFrame leaves blending off for drawing; without this, translucent plain fills would
    // overwrite what lies under them. Textures carry their own blend mode, set in Upload.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // Both helpers return true when the draw is finished, which includes having nothing to show,
    // and false when the next way must be tried.
    if (DrawAsRect(tex, texture, vertices, vertexCount, indices, indexCount)) return;
    if (DrawRotated(tex, texture, vertices, vertexCount, indices, indexCount)) return;
    thread_local std::vector<SDL_Vertex> v;
    // The buffer keeps its capacity between calls, so a draw no larger than an earlier one on this
    // thread allocates nothing.
    v.resize(static_cast<size_t>(vertexCount));
    for (int i = 0; i < vertexCount; ++i)
        v[i] = {{vertices[i].position.x, vertices[i].position.y},
                ToSdl(vertices[i].color),
                {vertices[i].uv.x, vertices[i].uv.y}};
    SDL_RenderGeometry(renderer_, tex, v.data(), vertexCount, indices, indexCount);
}

bool SdlRenderer::DrawAsRect(SDL_Texture* tex, const Texture2D* texture, const Vertex* v, int vertexCount,
                             const int* indices, int indexCount) {
    // Nearly everything the UI draws is an upright rectangle of one colour.
    // Those go through the renderer's rectangle copy, which every backend
    // (the software one above all) does far faster than general triangles.
    static const int quad[6] = {0, 1, 2, 0, 2, 3};
    if (vertexCount != 4 || indexCount != 6 || !std::equal(indices, indices + 6, quad)) return false;
    // A rectangle copy takes a single tint, so corners of different colours need triangles.
    if (!(v[0].color == v[1].color && v[0].color == v[2].color && v[0].color == v[3].color)) return false;
    // Corners: lower-left, upper-left, upper-right, lower-right (screen y down).
    if (v[0].position.x != v[1].position.x || v[2].position.x != v[3].position.x ||
        v[1].position.y != v[2].position.y || v[0].position.y != v[3].position.y)
        return false;
    float x0 = v[0].position.x, x1 = v[2].position.x, y0 = v[1].position.y, y1 = v[0].position.y;
    // An empty rectangle counts as drawn, a mirrored one does not: x0 = x1 = 10 returns true,
    // while x0 = 20 and x1 = 10 with some height returns false.
    if (x1 <= x0 || y1 <= y0) return x1 != x0 && y1 != y0 ? false : true;  // mirrored: use triangles
    SDL_Color c = ToSdl(v[0].color);
    SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
    if (!tex) {
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(renderer_, &dst);
        return true;
    }
    // Texture coordinates become a source rectangle in texels: u from 0.25 to 0.75 on a picture 64
    // wide starts at 16 and is 32 wide.
    float u0 = v[1].uv.x, u1 = v[2].uv.x, t0 = v[1].uv.y, t1 = v[0].uv.y;
    if (u1 <= u0 || t1 <= t0) return false;
    float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
    SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(t0 * th)),
                 static_cast<int>(std::lround((u1 - u0) * tw)),
                 static_cast<int>(std::lround((t1 - t0) * th))};
    if (src.w <= 0 || src.h <= 0) return true;
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    SDL_RenderCopyF(renderer_, tex, &src, &dst);
    // The tint is stored in the cached texture, so it is set back to neutral and does not outlast
    // this draw.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    return true;
}

// Takes the top and left edges as vectors from the upper-left corner, checks that they span a true
// rectangle, and has SDL turn an upright copy of that size. Without a texture it declines, since
// there is no picture to copy.
bool SdlRenderer::DrawRotated(SDL_Texture* tex, const Texture2D* texture, const Vertex* v, int vertexCount,
                              const int* indices, int indexCount) {
    static const int quad[6] = {0, 1, 2, 0, 2, 3};
    if (!tex || vertexCount != 4 || indexCount != 6 || !std::equal(indices, indices + 6, quad)) return false;
    if (!(v[0].color == v[1].color && v[0].color == v[2].color && v[0].color == v[3].color)) return false;
    // Corners: lower-left, upper-left, upper-right, lower-right (screen y down).
    const Vector2 origin = v[1].position;
    const Vector2 across = v[2].position - origin, down = v[0].position - origin;
    const float w = across.Length(), h = down.Length();
    if (w <= 0 || h <= 0) return true;
    // Only a turned rectangle, not mirrored, with the picture upright in it;
    // anything else is drawn as triangles.
    const Vector2 gap = v[3].position - (origin + across + down);
    // The dot product is near zero when the edges meet at a right angle. The cross product is
    // positive when the rectangle is not mirrored: edges (10, 0) and (0, 5) give 50, but (10, 0)
    // and (0, -5) give -50.
    const float dot = across.x * down.x + across.y * down.y;
    const float cross = across.x * down.y - across.y * down.x;
    // The tolerances grow with the rectangle, to allow for float rounding: at 200 by 50 the fourth
    // corner may be off by 0.2 pixels.
    if (gap.Length() > 1e-3f * std::max(w, h) || std::fabs(dot) > 1e-3f * w * h || cross <= 0) return false;
    if (v[2].uv.y != v[1].uv.y || v[0].uv.x != v[1].uv.x) return false;
    const float u0 = v[1].uv.x, u1 = v[2].uv.x, t0 = v[1].uv.y, t1 = v[0].uv.y;
    if (u1 <= u0 || t1 <= t0) return false;
    const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
    SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(t0 * th)),
                 static_cast<int>(std::lround((u1 - u0) * tw)),
                 static_cast<int>(std::lround((t1 - t0) * th))};
    if (src.w <= 0 || src.h <= 0) return true;
    // SDL turns the copy about its centre, so the upright rectangle must share the turned one's
    // centre. With the upper-left corner at (100, 0), across (0, 40) and down (-20, 0), the centre
    // is (90, 20), dst is 40 by 20 at (70, 10), and the angle is 90.
    const Vector2 centre = origin + (across + down) * 0.5f;
    const SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
    // SDL turns clockwise on the screen, which is the direction of the top edge
    // with y running down.
    const double angle = std::atan2(across.y, across.x) * 180.0 / 3.14159265358979323846;
    const SDL_Color c = ToSdl(v[0].color);
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    SDL_RenderCopyExF(renderer_, tex, &src, &dst, angle, nullptr, SDL_FLIP_NONE);
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    return true;
}

void SdlRenderer::EndFrame() {
    // The cache is scanned only every 60th frame, so a texture leaves 181 to 240 frames after its
    // last use: one last drawn in frame 60 is kept at 240 and goes at 300.
    if (frame_ % 60 == 0) EvictUnused();
    // Without a window the finished frame just stays in the target, where ReadPixels finds it.
    if (!present_) return;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

void SdlRenderer::EvictUnused() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (frame_ - it->second.lastUsed > kEvictAfterFrames) {
            SDL_DestroyTexture(it->second.texture);
            // erase returns the next entry, so the loop steps forward itself only when it keeps
            // one.
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

TexturePtr SdlRenderer::ReadPixels(int x, int y, int width, int height) {
    auto out = std::make_shared<Texture2D>(std::max(0, width), std::max(0, height), TextureFormat::RGB24);
    // The result is never null: with no target or an empty area the caller gets the picture
    // without any pixels read into it.
    if (!target_ || width <= 0 || height <= 0) return out;
    // After EndFrame the window may be the current target, so the frame's own target is selected
    // for the read and the previous one put back afterwards.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, target_);
    SDL_Rect r{x, y, width, height};
    if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, out->data(), width * 4) != 0)
        Debug::LogError(std::string("Could not read the screen: ") + SDL_GetError());
    // The screen is opaque; what reads back as alpha is the blend result, not coverage.
    for (size_t i = 3; i < out->byteSize(); i += 4) out->data()[i] = 255;
    SDL_SetRenderTarget(renderer_, previous);
    out->Apply();
    return out;
}

}  // namespace engine
