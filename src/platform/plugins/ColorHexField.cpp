/*
 * Runs the hex entry: Focus() claims the engine's text entry, Update() gathers digits in typed_,
 * and a complete code goes to the picker, whose Pick() blurs the field again. Meanwhile shown_
 * keeps the picker's colour, so leaving the entry half done brings that colour back.
 */
#include "platform/plugins/ColorHexField.h"

#include "platform/engine/Engine.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/Text.h"
#include "platform/plugins/ColorHsv.h"
#include "platform/plugins/ColorPickerWidget.h"

namespace engine {

void ColorHexField::Focus() {
    focused_ = true;
    if (Engine* e = gameObject() ? gameObject()->engine() : nullptr) e->input().SetTextEntry(this);
    typed_.clear();
    Refresh();
}

void ColorHexField::Blur() {
    if (!focused_) return;
    focused_ = false;
    if (Engine* e = gameObject() ? gameObject()->engine() : nullptr) e->input().EndTextEntry(this);
    typed_.clear();
    Refresh();
}

void ColorHexField::ShowColor(Color c) {
    shown_ = c;
    if (!focused_) Refresh();
}

void ColorHexField::Refresh() {
    if (auto* back = gameObject() ? gameObject()->GetComponent<Image>() : nullptr)
        back->color = focused_ ? Color::white() : Color(1, 1, 1, 0.75f);
    if (!label) return;
    label->text = focused_ ? "#" + typed_ + "_" : ToHexColor(shown_);
}

void ColorHexField::Update() {
    if (!focused_ || !picker) return;
    const InputState& input = gameObject()->engine()->input();
    bool changed = false;
    for (char ch : input.textThisFrame()) {
        const bool hex = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
        if (!hex || typed_.size() >= 6) continue;
        // Of the hex digits only a to f reach 'a' or above, and 32 below them lie the capitals:
        // 'c' (99) becomes 'C' (67).
        typed_ += static_cast<char>(ch >= 'a' ? ch - 32 : ch);
        changed = true;
    }
    // Handled after the typed characters, so a digit and a Backspace in one frame cancel out.
    if (input.GetKeyDown(KeyCode::Backspace) && !typed_.empty()) {
        typed_.pop_back();
        changed = true;
    }
    const bool submit = input.GetKeyDown(KeyCode::Return);
    if (typed_.size() == 6 || (submit && typed_.size() == 3)) {
        if (auto c = ParseHexColor(typed_)) {
            // The pick blurs the field; the new colour then shows in it.
            picker->Pick(*c);
            picker->EndPick();
            return;
        }
    }
    // Return with any other number of digits abandons the entry without a pick.
    if (submit) {
        Blur();
        return;
    }
    if (changed) Refresh();
}

}  // namespace engine
