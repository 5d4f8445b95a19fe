#pragma once

#include <vector>

#include "platform/engine/Component.h"

class Layers;

namespace engine {
class RectTransform;
}

// Lays the memory game out for the screen: its card over the dimmed screen
// holds a header row and the field, whose cards (square, in field order, row
// by row) take the arrangement of 2, 4 or 8 columns that gives them the most
// room, so the field fills a tall phone as 4 x 4 and a wide screen as 8 x 2.
// The card keeps clear of the banner strip at the bottom of the screen.
class MemoryGameLayout : public engine::ComponentOf<MemoryGameLayout> {
  public:
    MemoryGameLayout() = default;
    // Never on a template, so never copied.
    MemoryGameLayout(const MemoryGameLayout&) = delete;

    Layers* layers = nullptr;
    engine::RectTransform* panel = nullptr;
    std::vector<engine::RectTransform*> cards;
    float margin = 40;
    float padding = 32;
    float gap = 20;
    float headerHeight = 150;
    float maxCard = 260;

    struct Grid {
        int columns = 4;
        int rows = 4;
        float card = 0;
    };
    // The best grid of `count` cards in a panel of at most this size.
    Grid Choose(float width, float height, int count) const;
    void Layout();

  protected:
    void OnEnable() override { Layout(); }
    void LateUpdate() override { Layout(); }
};
