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
    Refresh();
    if (onToggled) onToggled(title, locked);
}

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
            freeSprite_ = lockmarks::PadlockSprite({freeDisc, freeLock, true, false}, "lockToggleFree");
            lockedSprite_ =
                lockmarks::PadlockSprite({lockedDisc, lockedLock, false, false}, "lockToggleLocked");
            markSprite_ = lockmarks::BadgeSprite();
        }
        d.toggle = engine::build::Box(icon, "lockToggle", {1, 1}, {toggleSide, toggleSide});
        d.face = d.toggle->AddComponent<engine::Image>();
        d.face->sprite = freeSprite_;
        d.toggle->AddComponent<engine::Button>()->onClick.AddListener([this] { Toggle(); });
        d.mark = engine::build::Box(icon, "lockMark", {1, 1}, {markSide, markSide}, {-8, -8});
        auto* mark = d.mark->AddComponent<engine::Image>();
        mark->sprite = markSprite_;
        mark->raycastTarget = false;
        d.toggle->SetActive(false);
        d.mark->SetActive(false);
    }
    decorations_.push_back(d);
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
        const float side = std::max(toggleSide, e && scale > 0 ? e->MinTouchPixels() / scale : 0.0f);
        if (d.toggle->transform().sizeDelta.x != side) d.toggle->transform().sizeDelta = {side, side};
        const bool locked = RandomChoices::IsLocked(all[i]->GetTitle());
        const bool shown = static_cast<int32_t>(i) == current;
        if (d.toggle->activeSelf() != shown) d.toggle->SetActive(shown);
        const engine::SpritePtr& face = locked ? lockedSprite_ : freeSprite_;
        if (d.face->sprite != face) d.face->sprite = face;
        if (d.mark->activeSelf() != (locked && !shown)) d.mark->SetActive(locked && !shown);
    }
}
