#pragma once

#include "platform/engine/Component.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

// Shows how far a progress bar has grown as a whole percentage: the bar's
// horizontal scale is the fraction done.
class ProgressText : public engine::ComponentOf<ProgressText> {
  public:
    ProgressText() = default;
    // Never on a template, so never copied.
    ProgressText(const ProgressText&) = delete;

    engine::Text* Label = nullptr;
    engine::RectTransform* Image = nullptr;

    // "" for 0, otherwise the truncated percentage and "%" (0.999 gives "99%").
    static std::string Format(float scale);

  protected:
    void Update() override;
};
