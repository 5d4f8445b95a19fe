/*
 * Draws through an SdlRenderer into a surface in memory; a resize tears down the surface and both
 * renderers and builds new ones, so a Renderer reference taken before Resize must not be used
 * after it.
 */
#include "platform/sdl/SdlOffscreen.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

#include "platform/sdl/SdlRenderer.h"

namespace engine {

struct SdlOffscreen::Impl {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<SdlRenderer> renderer;

    void Create(int w, int h) {
        // Sizes below 1 become 1, so a request for 0 by 0 gives one pixel.
        surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_RGBA32);
        if (!surface) throw std::runtime_error(std::string("Could not create the offscreen surface: ") + SDL_GetError());
        sdl = SDL_CreateSoftwareRenderer(surface);
        if (!sdl) throw std::runtime_error(std::string("Could not create the software renderer: ") + SDL_GetError());
        renderer = std::make_unique<SdlRenderer>(sdl, false);
    }
    void Destroy() {
        // Users go before what they use: cached textures need the SDL renderer, and that draws on
        // the surface.
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
        sdl = nullptr;
        surface = nullptr;
    }
};

SdlOffscreen::SdlOffscreen(int width, int height) : impl_(std::make_unique<Impl>()) { impl_->Create(width, height); }

SdlOffscreen::~SdlOffscreen() { impl_->Destroy(); }

Renderer& SdlOffscreen::renderer() { return *impl_->renderer; }

void SdlOffscreen::Resize(int width, int height) {
    impl_->Destroy();
    impl_->Create(width, height);
}

}  // namespace engine
