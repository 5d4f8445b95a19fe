#pragma once

#include <memory>

#include "platform/engine/Host.h"

namespace engine {

class SoftwareRenderer;

// No window: frames are drawn by the software rasterizer and the clock is virtual,
// so each Step() is one frame of exactly frameDt seconds, as fast as the
// machine runs it. Input comes only from code or a script.
class HeadlessHost : public Host {
  public:
    HeadlessHost(Engine& engine, int width, int height, bool render = true);
    ~HeadlessHost() override;

    Engine& engine() override { return engine_; }
    bool Step() override;
    void Resize(int width, int height) override;
    TexturePtr CaptureScreen() override;
    bool isHeadless() const override { return true; }

  private:
    Engine& engine_;
    std::unique_ptr<SoftwareRenderer> renderer_;
};

}  // namespace engine
