#pragma once

#include <filesystem>
#include <string>

#include "platform/plugins/SceneShare.h"

namespace engine {

// The sharing plugin of headless runs and tests: toasts, dialogs and the gallery folder
// work as on the desktop, the picture picker is answered by the script (`pick FILE`,
// `pick cancel`) or the test, and the share sheet only records what it was given and
// reports completion in the next frame.
class ScriptedShare : public SceneShare {
  public:
    explicit ScriptedShare(Engine& engine, std::filesystem::path galleryDir = {})
        : SceneShare(engine, std::move(galleryDir)) {}

    // Answers the waiting picker with this picture file; it arrives, decoded, in a later
    // frame. False (and a log line) when no picture was asked for.
    bool Pick(const std::filesystem::path& file) { return AnswerPick(file); }
    // Answers the waiting picker as a user who cancelled: no picture.
    bool PickCancel() { return AnswerPickCancelled(); }
};

}  // namespace engine
