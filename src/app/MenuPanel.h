#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

// The editor's menu: a card of pill buttons under the menu button. Several
// parts of the editor add entries to it (editing, slots, consent, About, ...),
// so the entries are laid out here rather than by whoever adds them: in one
// column from the top, and in as many columns as it takes when the screen
// below the card is too short for one (a landscape phone). The card keeps the
// margin of the menu button on the right where the avatar square is small.
class MenuPanel : public engine::ComponentOf<MenuPanel> {
  public:
    // Width of one column where the screen leaves room for it.
    float columnWidth = 520;
    // Runs whenever the panel is closed, whichever way: its button, a tap
    // outside, the back key, or an entry that acts and closes it. (Not when
    // the screen it is on goes away.)
    std::function<void()> onClosed;
    // Runs as the panel opens, before its entries are laid out, so that an
    // entry that depends on the moment (Paste code) can show or hide.
    std::function<void()> onOpened;

    // Appends an entry: a pill button named `object` whose label is named
    // after its localisation key (and joins `labels`, for the localiser).
    static engine::Button* AddEntry(engine::GameObject* panel, const std::string& object,
                                    const std::string& key, const std::string& text,
                                    std::vector<engine::GameObject*>& labels);

    // The entries on show, in the order they were added.
    std::vector<engine::GameObject*> Entries() const;

    // Places the entries and sizes the card for the screen as it is now.
    void Layout();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
};
