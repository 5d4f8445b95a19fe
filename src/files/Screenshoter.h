#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Task.h"

// Developer tool: the key S writes the screen to "Screenshot" + the seconds
// since start + ".png" in the persistent data directory.
class Screenshoter : public engine::ComponentOf<Screenshoter> {
  protected:
    void Update() override;

  private:
    // Waits for the frame to be drawn, then writes it.
    static engine::Task Capture(Screenshoter* self);
};
