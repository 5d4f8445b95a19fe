/*
 * Keeps a lock toggle or mark on the tab icons in step with the tab bar and with the locks in
 * RandomChoices. Refresh does the work every frame: it builds the decorations still lacking, then
 * shows, sizes and places them from the current tab and lock state. Locks are looked up by tab
 * title, so tabs with the same title change together. A press on the toggle runs Toggle, which
 * writes the lock and refreshes at once.
 */
#include "browser/TabLocks.h"

#include <algorithm>
#include <cmath>

#include "browser/LockBadge.h"
#include "browser/Tab.h"
#include "browser/TabViewController.h"
#include "model/RandomChoices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/widgets/Builders.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Image.h"

void TabLocks::Toggle() {
    const std::string title = CurrentTitle();
    if (title.empty()) return;
    const bool locked = !RandomChoices::IsLocked(title);
    RandomChoices::SetLocked(title, locked);
    // The bar is brought up to date before the listener is called, so the listener already finds
    // the new look in place.
    Refresh();
    if (onToggled) onToggled(title, locked);
}

// An empty result means there is no tab to lock, as before the first tab is added, when the
// current number is -1.
std::string TabLocks::CurrentTitle() const {
    if (!tabs) return {};
    const int32_t current = tabs->GetCurrentTab();
    const auto& all = tabs->GetTabs();
    if (current < 0 || static_cast<size_t>(current) >= all.size()) return {};
    return all[static_cast<size_t>(current)]->GetTitle();
}

void TabLocks::Decorate(engine::GameObject* icon) {
    Decoration d;
    if (icon) {
        if (!freeSprite_) {
            freeSprite_ = lockmarks::RandomLockSprite(freeLook, "lockToggleFree");
            lockedSprite_ = lockmarks::RandomLockSprite(lockedLook, "lockToggleLocked");
        }
        d.icon = icon;
        d.toggle = engine::build::Box(icon, "lockToggle", {1, 0.5f}, {toggleSide, toggleSide});
        d.face = d.toggle->AddComponent<engine::Image>();
        d.face->sprite = freeSprite_;
        d.toggle->AddComponent<engine::Button>()->onClick.AddListener([this] { Toggle(); });
        d.mark = engine::build::Box(icon, "lockMark", {1, 0.5f}, {markSide, markSide});
        auto* mark = d.mark->AddComponent<engine::Image>();
        mark->sprite = lockedSprite_;
        // The mark takes no presses, so it doesn't block the icon it lies on.
        mark->raycastTarget = false;
        d.toggle->SetActive(false);
        d.mark->SetActive(false);
    }
    // An entry is added even for a null icon: entry i must belong to tab i, and the loop in
    // Refresh ends only when the counts match.
    decorations_.push_back(d);
}

void TabLocks::Place(engine::GameObject* icon, engine::GameObject* decoration, float side) const {
    const bool rightToLeft = tabs && tabs->rightToLeft;
    const engine::Rect box = icon->transform().rect();
    const auto* image = icon->GetComponent<engine::Image>();
    const engine::Rect drawn = image ? image->DrawnRect(box) : box;
    // The room between the icon's picture and its tab's far edge: centred in
    // it where it fits, else just clear of the picture, reaching into the gap
    // before the next tab.
    const float room = rightToLeft ? drawn.x - box.x : box.xMax() - drawn.xMax();
    // With side 84, a room of 100 gives an inset of 8 from the tab's edge; a room of 60 gives -24,
    // so the decoration sticks out 24 past that edge and just touches the picture.
    const float inward = room >= side ? (room - side) / 2 : room - side;
    engine::RectTransform& t = decoration->transform();
    const engine::Vector2 anchor{rightToLeft ? 0.0f : 1.0f, 0.5f};
    const engine::Vector2 position{rightToLeft ? inward : -inward, 0};
    const engine::Vector2 size{side, side};
    // This runs every frame, so the transform is written only where a value differs.
    if (t.anchorMin != anchor || t.anchorMax != anchor || t.pivot != anchor)
        t.anchorMin = t.anchorMax = t.pivot = anchor;
    if (t.anchoredPosition != position) t.anchoredPosition = position;
    if (t.sizeDelta != size) t.sizeDelta = size;
}

void TabLocks::Refresh() {
    if (!tabs) return;
    const auto& all = tabs->GetTabs();
    while (decorations_.size() < all.size())
        Decorate(tabs->GetIcon(static_cast<int32_t>(decorations_.size())));
    const int32_t current = tabs->GetCurrentTab();
    const engine::Engine* e = gameObject()->engine();
    for (size_t i = 0; i < all.size(); ++i) {
        const Decoration& d = decorations_[i];
        if (!d.toggle) continue;
        // Never smaller than a touch target, however small the tab bar is drawn.
        const float scale = std::fabs(d.toggle->transform().lossyScale().y);
        // Dividing by the scale turns pixels into layout units: a minimum of 60 pixels at scale
        // 0.5 needs a side of 120, which wins over 84. A scale of zero falls back to toggleSide.
        const float side = std::max(toggleSide, e && scale > 0 ? e->MinTouchPixels() / scale : 0.0f);
        const bool locked = RandomChoices::IsLocked(all[i]->GetTitle());
        const bool shown = static_cast<int32_t>(i) == current;
        if (d.toggle->activeSelf() != shown) d.toggle->SetActive(shown);
        if (shown) Place(d.icon, d.toggle, side);
        const engine::SpritePtr& face = locked ? lockedSprite_ : freeSprite_;
        if (d.face->sprite != face) d.face->sprite = face;
        if (d.mark->activeSelf() != (locked && !shown)) d.mark->SetActive(locked && !shown);
        if (locked && !shown) Place(d.icon, d.mark, markSide);
    }
}
