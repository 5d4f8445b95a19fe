#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Host.h"
#include "platform/engine/Texture.h"

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

class SdlRenderer;

// A real, resizable window: the mouse acts as touch, Escape is the back key,
// a resize changes the screen size the code sees (and so the orientation), and
// dropped files are reported through onFileDropped. The clock is real.
class SdlWindowHost : public Host {
  public:
    // width/height 0: a portrait window that fits the display. appId, when
    // given, is the window's class (X11) or app id (Wayland), by which the
    // desktop matches the window to the application's entry and icon.
    SdlWindowHost(Engine& engine, int width, int height, const std::string& title,
                  const std::string& appId = "");
    ~SdlWindowHost() override;

    // Names the window class in the environment, where SDL reads it. Call it
    // before the program starts any thread: changing the environment while
    // another thread reads it (fontconfig's start-up does) is a data race that
    // can crash the reader.
    static void NameWindowClass(const std::string& appId);

    Engine& engine() override { return engine_; }
    bool Step() override;
    void Resize(int width, int height) override;
    TexturePtr CaptureScreen() override;
    bool isHeadless() const override { return false; }

    // Game time moves frameDt a frame and no frame waits for the display or
    // the wall clock, as in the headless backend (a scripted session).
    void UseVirtualClock();

    // The picture the window's frame, the task bar and the window switcher show.
    void SetIcon(const Texture2D& picture);
    void SetTitle(const std::string& title);

  private:
    void PollEvents();
    void SyncSize();
    void SyncBackground();
    Vector2 ToWorld(int x, int y) const;

    Engine& engine_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    float pixelScale_ = 1;  // drawable pixels per window coordinate (high-DPI displays)
    bool closed_ = false;
    // What decides whether the app is in the background (see SyncBackground).
    bool focused_ = true;
    bool minimised_ = false;
    bool systemBackground_ = false;
    bool virtualClock_ = false;
    std::chrono::steady_clock::time_point last_;
    // Frame pacing and the frame report written when the window closes.
    std::chrono::steady_clock::time_point opened_;
    std::chrono::steady_clock::time_point nextFrame_;
    std::vector<float> workMs_;  // time each frame took before any pacing wait
};

}  // namespace engine
