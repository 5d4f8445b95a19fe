/*
 * Rewrites the label every frame from the bar's horizontal scale, and leaves it alone while either
 * reference is unset.
 */
#include "screens/ProgressText.h"

#include <string>

#include "platform/engine/RectTransform.h"
#include "platform/engine/widgets/Text.h"

std::string ProgressText::Format(float scale) {
    if (scale == 0) return "";
    return std::to_string(static_cast<int>(scale * 100)) + "%";
}

void ProgressText::Update() {
    if (Label && Image) Label->text = Format(Image->localScale.x);
}
