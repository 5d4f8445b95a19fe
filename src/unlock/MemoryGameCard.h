#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Sprite.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

// One card of the memory game: a background that shows the card's back or its
// white front, a face picture on the front, and the tap target. Turning a card
// changes its state at once (the game compares states, not pictures on
// screen) and plays a short turn: the background, with the face picture below
// it in the scene, swings in from edge-on while the card's own rectangle keeps
// taking taps.
class MemoryGameCard : public engine::ComponentOf<MemoryGameCard> {
  public:
    // Length of the turn, on the game clock.
    static constexpr float kTurnSeconds = 0.15f;

    // Set in the scene; a card is usually cloned from a template.
    // The face picture; its object is active while the face is shown.
    engine::Image* Image = nullptr;
    engine::Image* Background = nullptr;
    engine::Button* Button = nullptr;
    engine::SpritePtr CardBack;
    engine::SpritePtr CardWhite;

    // Face up: the face picture's object active, the white front behind it.
    void Show();
    // Face down: the face picture's object inactive, the back showing.
    void Hide();
    bool faceShown() const;
    // The picture on the card's face.
    const engine::SpritePtr& face() const;
    // Whether the turn is still playing.
    bool turning() const { return turnLeft > 0; }

    void OnCloned(const engine::CloneMap& map) override;

  protected:
    void Update() override;
    void OnDisable() override;

  private:
    void Turn();
    void SetTurnScale(float x);

    float turnLeft = 0;
};
