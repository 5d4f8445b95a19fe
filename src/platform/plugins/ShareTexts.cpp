/*
 * Puts a value into a dialog text at its slot, or after the text when it has none.
 */
#include "platform/plugins/ShareTexts.h"

namespace engine {

std::string ShareTexts::Format(const std::string& text, const std::string& value) {
    // Left-to-right isolate ... pop directional isolate.
    const std::string isolated = "\u2066" + value + "\u2069";
    static const std::string kSlot = "{0}";
    // Only the first slot is filled; a second one would stay as written.
    const size_t at = text.find(kSlot);
    if (at == std::string::npos) return text.empty() ? isolated : text + " " + isolated;
    std::string out = text;
    out.replace(at, kSlot.size(), isolated);
    return out;
}

}  // namespace engine
