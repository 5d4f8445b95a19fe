#include "unlock/MemoryGameCard.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Time.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Image.h"

void MemoryGameCard::Show() {
    if (Image) Image->gameObject()->SetActive(true);
    if (Background) Background->sprite = CardWhite;
    Turn();
}

void MemoryGameCard::Hide() {
    if (Image) Image->gameObject()->SetActive(false);
    if (Background) Background->sprite = CardBack;
    Turn();
}

bool MemoryGameCard::faceShown() const {
    return Image && Image->gameObject()->activeSelf();
}

const engine::SpritePtr& MemoryGameCard::face() const {
    static const engine::SpritePtr none;
    return Image ? Image->sprite : none;
}

void MemoryGameCard::Turn() {
    // A card off the field is not drawn, and could not finish a turn.
    if (!gameObject() || !gameObject()->activeInHierarchy()) {
        turnLeft = 0;
        SetTurnScale(1);
        return;
    }
    turnLeft = kTurnSeconds;
    SetTurnScale(0);
}

void MemoryGameCard::Update() {
    if (turnLeft <= 0) return;
    turnLeft = std::max(0.0f, turnLeft - engine::Time::deltaTime());
    // Fast at first and settling at the end, as a card flipped by hand.
    const float progress = 1 - turnLeft / kTurnSeconds;
    SetTurnScale(std::sin(progress * std::numbers::pi_v<float> / 2));
}

void MemoryGameCard::OnDisable() {
    // A card taken off the field mid-turn comes back whole at the next deal.
    turnLeft = 0;
    SetTurnScale(1);
}

void MemoryGameCard::SetTurnScale(float x) {
    // The background (with the face on it) turns; the card's own rectangle,
    // which takes the taps, keeps its size, so a tap during a turn still lands.
    engine::GameObject* turning = Background ? Background->gameObject() : gameObject();
    if (!turning) return;
    engine::RectTransform& t = turning->transform();
    t.localScale = {x, t.localScale.y, t.localScale.z};
}

void MemoryGameCard::OnCloned(const engine::CloneMap& map) {
    Image = map.Remap(Image);
    Background = map.Remap(Background);
    Button = map.Remap(Button);
}
