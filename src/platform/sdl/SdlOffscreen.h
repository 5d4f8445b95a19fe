#pragma once

#include <memory>

#include "platform/engine/Renderer.h"

namespace engine {

// SDL's software renderer on an offscreen surface: deterministic pixels, no
// display needed. The headless backend draws through it.
class SdlOffscreen {
public:
    SdlOffscreen(int width, int height);
    ~SdlOffscreen();
    SdlOffscreen(const SdlOffscreen&) = delete;
    SdlOffscreen& operator=(const SdlOffscreen&) = delete;

    Renderer& renderer();
    // Replaces the surface; cached textures are dropped with the old renderer.
    void Resize(int width, int height);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
