/*
 * Builds a check box out of plain shapes on a menu entry and keeps it in step with a choice stored
 * elsewhere. The component holds no state of its own: Refresh asks isOn each time, and Toggle
 * passes the opposite value to set, then refreshes.
 */
#include "app/MenuCheck.h"

#include <string>

#include "app/Ui.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Image.h"

using namespace engine;

namespace {
constexpr float kBox = 44;
constexpr float kInset = 20;
}  // namespace

MenuCheck* MenuCheck::AddTo(Button* entry, const std::string& name, std::function<bool()> isOn,
                            std::function<void(bool)> set) {
    GameObject* object = entry->gameObject();
    // The caption keeps clear of the box.
    if (object->childCount() > 0)
        if (GameObject* label = object->GetChild(0)) {
            // The caption's left edge moves to 20 + 44 + 8 = 72; its bottom offset is kept.
            RectTransform& t = label->transform();
            t.SetOffsetMin({kInset + kBox + 8, t.offsetMin().y});
        }
    GameObject* box = ui::Box(object, name, {0, 0.5f}, {kBox, kBox}, {kInset, 0});
    GameObject* ring = ui::Area(box, name + "Ring", {0, 0}, {1, 1});
    ui::Fill(ring, ui::colors::kAccent, kBox / 2)->raycastTarget = false;
    // Inset by 5 on each side, the face leaves a ring 5 wide around it, and its radius shrinks by
    // the same 5 to stay round.
    GameObject* face = ui::Area(box, name + "Face", {0, 0}, {1, 1}, {5, 5}, {-5, -5});
    Image* faceImage = ui::Fill(face, ui::colors::kSurface, kBox / 2 - 5);
    faceImage->raycastTarget = false;
    // The tick: a short and a long stroke meeting at the bottom.
    GameObject* tick = ui::Area(box, name + "Tick", {0, 0}, {1, 1});
    struct Stroke {
        Vector2 centre;
        float length;
        float angle;
    } strokes[] = {{{-7, -2}, 15, -45}, {{4, 1.5f}, 25, 50}};
    for (const Stroke& s : strokes) {
        GameObject* line = ui::Box(tick, name + "Stroke", {0.5f, 0.5f}, {s.length, 6}, s.centre);
        line->transform().pivot = {0.5f, 0.5f};
        line->transform().localRotation = s.angle;
        ui::Fill(line, ui::colors::kSurface, 3)->raycastTarget = false;
    }

    auto* check = object->AddComponent<MenuCheck>();
    check->isOn = std::move(isOn);
    check->set = std::move(set);
    check->box_ = faceImage;
    check->tick_ = tick;
    entry->onClick.AddListener([check] { check->Toggle(); });
    // Needed here because the callbacks and pointers are set after AddComponent; a Refresh before
    // that finds them null and draws nothing.
    check->Refresh();
    return check;
}

void MenuCheck::Toggle() {
    if (isOn && set) set(!isOn());
    // Reads the choice back instead of assuming it changed, so a set that declines leaves the box
    // as it was.
    Refresh();
}

void MenuCheck::Refresh() {
    const bool on = isOn && isOn();
    if (box_) box_->color = on ? ui::colors::kAccent : ui::colors::kSurface;
    if (tick_ && tick_->activeSelf() != on) tick_->SetActive(on);
}
