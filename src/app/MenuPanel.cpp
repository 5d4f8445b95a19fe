#include "app/MenuPanel.h"

#include <algorithm>
#include <cmath>

#include "app/Ui.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/widgets/Button.h"

using namespace engine;

namespace {
// The card's rhythm: entries of 110 with 16 between, 32 around them.
constexpr float kEntryHeight = 110;
constexpr float kGap = 16;
constexpr float kInset = 32;
// Kept clear below the card and right of it, in layout units.
constexpr float kScreenMargin = 24;
}  // namespace

Button* MenuPanel::AddEntry(GameObject* panel, const std::string& object, const std::string& key,
                            const std::string& text, std::vector<GameObject*>& labels) {
    // Placed for real by the panel's next layout; sized now, since a pill's
    // corners follow the height it is made with.
    const MenuPanel* layout = panel->GetComponent<MenuPanel>();
    const float width = (layout ? layout->columnWidth : 520) - 2 * kInset;
    GameObject* entry =
        ui::Area(panel, object, {0, 1}, {0, 1}, {kInset, -kInset - kEntryHeight}, {kInset + width, -kInset});
    Button* button = ui::PillButton(entry, key, text, ui::colors::kAccentSoft, ui::colors::kAccent, 40);
    labels.push_back(entry->GetChild(0));
    return button;
}

std::vector<GameObject*> MenuPanel::Entries() const {
    std::vector<GameObject*> entries;
    for (const auto& child : gameObject()->children())
        if (!child->isDestroyed() && child->activeSelf() && child->GetComponent<Button>())
            entries.push_back(child.get());
    return entries;
}

void MenuPanel::OnEnable() {
    if (onOpened) onOpened();
    // The card is laid out as it opens, not a frame later.
    Layout();
}

void MenuPanel::OnDisable() {
    // The panel itself was closed; a parent going inactive or the screen
    // being taken down leaves it open as far as the rest of the editor knows.
    if (onClosed && !gameObject()->activeSelf()) onClosed();
}

void MenuPanel::LateUpdate() {
    Layout();
}

void MenuPanel::Layout() {
    const std::vector<GameObject*> entries = Entries();
    if (entries.empty()) return;
    RectTransform& t = rectTransform();
    Engine* e = gameObject()->engine();
    const Rect world = t.WorldRect();
    const Rect local = t.rect();
    // Screen pixels per layout unit of the card.
    const float unit = local.height > 0 && world.height > 0 ? world.height / local.height : 1;
    const float screenWidth = e ? static_cast<float>(e->screenWidth) / unit : local.width;
    // World y grows upwards from the screen's bottom edge, so the card's top is
    // the room below it.
    const float roomDown = world.yMax() / unit - kScreenMargin;
    const float roomRight = screenWidth - world.x / unit - kScreenMargin;

    const int n = static_cast<int>(entries.size());
    const int fitRows = static_cast<int>(std::floor((roomDown - 2 * kInset + kGap) / (kEntryHeight + kGap)));
    const int rows = std::clamp(fitRows, 1, n);
    const int columns = (n + rows - 1) / rows;
    const int usedRows = (n + columns - 1) / columns;
    const float column = std::max(
        0.0f, std::min(columnWidth, (roomRight - kInset * (columns + 1)) / static_cast<float>(columns)));
    const Vector2 size{kInset + columns * (column + kInset),
                       2 * kInset + usedRows * kEntryHeight + (usedRows - 1) * kGap};
    if (t.sizeDelta.x != size.x || t.sizeDelta.y != size.y) t.sizeDelta = size;
    // Column by column, so the reading order of one column stays the order of adding.
    for (int i = 0; i < n; ++i) {
        RectTransform& et = entries[static_cast<size_t>(i)]->transform();
        const float x = kInset + static_cast<float>(i / usedRows) * (column + kInset);
        const float y = -kInset - static_cast<float>(i % usedRows) * (kEntryHeight + kGap);
        et.anchorMin = et.anchorMax = {0, 1};
        et.pivot = {0, 1};
        if (et.anchoredPosition.x != x || et.anchoredPosition.y != y) et.anchoredPosition = {x, y};
        if (et.sizeDelta.x != column || et.sizeDelta.y != kEntryHeight) et.sizeDelta = {column, kEntryHeight};
    }
}
