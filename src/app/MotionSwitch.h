#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {
class Engine;
class GameObject;
class Image;
}  // namespace engine

// The menu's "Reduce motion" entry: a switch that stops the decorative
// animations (Application::reduceMotion) and keeps the choice in the
// settings. It shows its state as the export sheet's switches do: the knob
// at the right end of an accent track while it is on.
class MotionSwitch : public engine::ComponentOf<MotionSwitch> {
  public:
    // The settings key of the choice: 1 on, 0 or absent off.
    static constexpr const char* kSettingKey = "reduceMotion";

    // At start: on when the command line asks for it or the settings hold it.
    static void Apply(engine::Engine& engine, bool commandLine);
    // Turns it the other way and keeps the new choice.
    static void Toggle();

    // The menu entry's switch on `entry` (a pill button), in these colours.
    static MotionSwitch* AddTo(engine::GameObject* entry, engine::Color on, engine::Color off);

    engine::Image* track = nullptr;
    engine::GameObject* knob = nullptr;
    engine::Color onColor;
    engine::Color offColor;

  protected:
    void LateUpdate() override;
};
