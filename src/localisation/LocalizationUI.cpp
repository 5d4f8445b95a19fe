#include "localisation/LocalizationUI.h"

#include "localisation/Local.h"
#include "platform/engine/Log.h"
#include "platform/engine/widgets/Text.h"

namespace {

// A label of the UI kind: a text that is not a text mesh (a mesh is also a Text).
engine::Text* OwnLabel(const engine::GameObject& obj) {
    for (const auto& c : obj.components())
        if (auto* t = dynamic_cast<engine::Text*>(c.get()); t && !dynamic_cast<engine::TextMesh*>(t))
            return t;
    return nullptr;
}

engine::Text* FindLabel(const engine::GameObject& obj) {
    if (engine::Text* own = OwnLabel(obj)) return own;
    for (const auto& child : obj.children())
        if (engine::Text* found = FindLabel(*child)) return found;
    return nullptr;
}

}  // namespace

void LocalizationUI::Localise() {
    for (engine::GameObject* obj : goArray) {
        if (!obj) continue;
        engine::Text* label = FindLabel(*obj);
        auto* mesh = obj->GetComponent<engine::TextMesh>();
        if (!label && !mesh) {
            // A scene set-up slip; the other labels are still worth filling.
            engine::Debug::LogWarning("LocalizationUI: " + obj->name + " has no text label");
            continue;
        }
        const std::string text = Local::getInstance().getText(obj->name);
        if (label) label->text = text;
        if (mesh) mesh->text = text;
    }
}

void LocalizationUI::generateKeys() {
    Local::getInstance().generateKeys();
}
