#pragma once

#include <string>

#include "platform/engine/Component.h"

// A button's way to another screen: the current scene and its objects end (with
// their destroy moments) at the end of the frame and the named scene is built.
// A name that is not a scene is logged and the screen stays.
class LevelLoader : public engine::ComponentOf<LevelLoader> {
  public:
    void LoadLevel(const std::string& levelName);
};
