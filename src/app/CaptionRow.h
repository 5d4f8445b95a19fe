#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {
class Text;
}

// Captions side by side (the action row's) drawn at one size: the size the
// longest of them fits at, so that a language with one long word does not
// leave one caption smaller than its neighbours.
class CaptionRow : public engine::ComponentOf<CaptionRow> {
  public:
    CaptionRow() = default;
    // Never on a template, so never copied.
    CaptionRow(const CaptionRow&) = delete;

    std::vector<engine::Text*> labels;
    // The size the captions have when every one fits at it (layout units).
    float fontSize = 42;

  protected:
    void LateUpdate() override;

  private:
    // What the sizes were last worked out for: texts, boxes and scale.
    std::string fittedFor_;
};
