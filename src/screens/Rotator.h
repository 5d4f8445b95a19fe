#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Task.h"

namespace engine {
class Image;
}

// A looping picture animation: the object's image shows the frames `cadrs` in
// order, each for 0.08 seconds (12.5 pictures a second), starting with frame 1
// (frame 0 of a one-frame list) as soon as the component starts.
class Rotator : public engine::ComponentOf<Rotator> {
  public:
    Rotator() = default;
    // Never on a template, so never copied.
    Rotator(const Rotator&) = delete;

    static constexpr float kFrameSeconds = 0.08f;

    engine::Image* image = nullptr;
    std::vector<engine::SpritePtr> cadrs;
    int32_t i = 0;

  protected:
    void Start() override;
    // The animation stops with its object and goes on where it was when the
    // object comes back (an overlay shown again for the next export).
    void OnEnable() override;

  private:
    engine::Task Animate();
    engine::TaskHandle task_;
    bool started_ = false;
};
