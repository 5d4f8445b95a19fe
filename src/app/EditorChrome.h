#pragma once

#include <vector>

#include "platform/engine/Component.h"

class Layers;
class Rater;
namespace engine {
class GameObject;
}

// Small behaviours of the editor screen that belong to no subsystem: a tap
// outside the open menu closes it, the back key on the rating panel is its cancel (the user put the
// question off), closes the export sheet and is held while a waiting screen shows, and a first start
// shows a coloured avatar rather than the
// white line art every layer starts with. (The rest of the back key belongs to
// the menu controller.)
class EditorChrome : public engine::ComponentOf<EditorChrome> {
  public:
    EditorChrome() = default;
    // Never on a template, so never copied.
    EditorChrome(const EditorChrome&) = delete;

    Layers* layers = nullptr;
    engine::GameObject* menuPanel = nullptr;
    // Active while the menu is open; a tap on it closes the menu.
    engine::GameObject* menuOutside = nullptr;
    Rater* rater = nullptr;
    // The export sheet, which the back key closes like the phones' own sheets.
    engine::GameObject* exportSheet = nullptr;
    // Screens the back key leaves as they are, and takes so that the app does
    // not quit behind them: the consent question waits for its answer, the
    // loading screen goes by itself.
    std::vector<engine::GameObject*> waitingScreens;

  protected:
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    int backKeyHandler = -1;
};
