#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Task.h"

namespace engine {
class ColorPickerGradient;
}

// Slowly and endlessly recolours a gradient background: one of its first three
// vertex colours at a time blends over 5 seconds to a random opaque colour,
// then the next vertex and colour are drawn. Later vertices keep their colours.
// The object must carry the colour picker's gradient element.
class BackGroundEffect : public engine::ComponentOf<BackGroundEffect> {
  public:
    BackGroundEffect() = default;
    // Never on a template, so never copied.
    BackGroundEffect(const BackGroundEffect&) = delete;

    static constexpr float kChangeSeconds = 5;
    // Colours closer than this (squared distance of the four components) count as equal.
    static constexpr float kSameColor = 1e-10f;

    engine::ColorPickerGradient* gradationUI = nullptr;

  protected:
    void Start() override;
    // The colour cycling ends when the object goes inactive and resumes when it comes back.
    void OnEnable() override;

  private:
    engine::Task Cycle();
    engine::TaskHandle task_;
    bool started_ = false;
};
