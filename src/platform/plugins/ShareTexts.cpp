#include "platform/plugins/ShareTexts.h"

#include "platform/engine/TextSlot.h"

namespace engine {

std::string ShareTexts::Format(const std::string& text, const std::string& value) {
    // The dialogs' values are addresses and paths, shown in every language.
    return FillSlot(text, value, true);
}

}  // namespace engine
