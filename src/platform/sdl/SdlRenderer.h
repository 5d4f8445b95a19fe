#pragma once

#include <cstdint>
#include <unordered_map>

#include "platform/engine/Renderer.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// The one renderer of the program, on SDL's 2D renderer API. A frame is drawn
// into an offscreen target texture, so the finished frame can be read back at
// the end of the frame in a window exactly as on the headless surface; in a
// window the target is then copied to the screen.
class SdlRenderer : public Renderer {
  public:
    SdlRenderer(SDL_Renderer* renderer, bool presentToWindow);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void BeginFrame(int width, int height, Color clear) override;
    void SetClip(const Rect* rect) override;
    void DrawTriangles(const Texture2D* texture, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount) override;
    void EndFrame() override;
    TexturePtr ReadPixels(int x, int y, int width, int height) override;

    size_t cachedTextureCount() const { return cache_.size(); }

  private:
    struct Cached {
        SDL_Texture* texture;
        uint64_t version;
        int width, height;
        int64_t lastUsed;
    };
    SDL_Texture* Upload(const Texture2D& texture);
    void EvictUnused();
    bool DrawAsRect(SDL_Texture* tex, const Texture2D* texture, const Vertex* v, int vertexCount,
                    const int* indices, int indexCount);
    // A picture whose rectangle is turned on the screen (a spinning icon), as
    // one rotated copy of the texture.
    bool DrawRotated(SDL_Texture* tex, const Texture2D* texture, const Vertex* v, int vertexCount,
                     const int* indices, int indexCount);

    SDL_Renderer* renderer_;
    bool present_;
    SDL_Texture* target_ = nullptr;
    int width_ = 0, height_ = 0;
    int64_t frame_ = 0;
    std::unordered_map<uint64_t, Cached> cache_;
};

}  // namespace engine
