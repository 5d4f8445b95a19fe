#pragma once

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"
#include "platform/engine/Texture.h"

namespace engine {

// A backend that drives an engine: a real window or the headless surface.
// Step() runs exactly one frame: it gathers the backend's own events (window,
// mouse, keys), advances the engine's clock (real or virtual) and renders.
class Host {
  public:
    virtual ~Host() = default;
    virtual Engine& engine() = 0;
    // One frame. False once the program should end (quit asked or window closed).
    virtual bool Step() = 0;
    // Changes the screen size the code sees, as a rotation or a window resize does.
    virtual void Resize(int width, int height) = 0;
    // The pixels of the last rendered frame.
    virtual TexturePtr CaptureScreen() = 0;
    virtual bool isHeadless() const = 0;
    // Seconds of game time one Step() advances in headless mode, and in a window
    // on the virtual clock (1/60 by default).
    float frameDt = 1.0f / 60.0f;

    // A file was dropped on the window (or a script's drop command); its path.
    Event<std::string> onFileDropped;
};

}  // namespace engine
