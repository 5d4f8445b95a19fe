#include "app/CaptionRow.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/widgets/Text.h"

using namespace engine;

void CaptionRow::LateUpdate() {
    std::string key;
    for (const Text* label : labels) {
        if (!label) continue;
        const Rect r = label->rectTransform().WorldRect();
        key += label->text + '\x1f' + std::to_string(std::lround(r.width)) + 'x' +
               std::to_string(std::lround(r.height)) + '\x1e';
    }
    if (key == fittedFor_) return;
    fittedFor_ = key;
    float shared = fontSize;
    for (Text* label : labels) {
        if (!label || label->text.empty()) continue;
        label->fontSize = fontSize;
        const TextFit fit = label->Fit();
        const float scale = std::fabs(label->rectTransform().lossyScale().y);
        if (scale > 0 && fit.fontSize > 0) shared = std::min(shared, fit.fontSize / scale);
    }
    // Each keeps its best fit, so a caption that still does not fit at the
    // shared size (one cut short) is drawn as it would be alone.
    for (Text* label : labels)
        if (label) label->fontSize = shared;
}
