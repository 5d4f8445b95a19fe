#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Task.h"
#include "unlock/Player.h"

class UnlockEditor;
class MemoryGameCard;
class UnlockController;

namespace engine {
class Text;
}

// The memory game, the second way to unlock content: a field of face-down
// cards holding pairs of pictures, played against a 60-second clock. The user
// turns two cards at a time; a matching pair leaves the field. Clearing the
// field in time unlocks every part; running out of time re-opens the unlock
// panel and offers an interstitial.
//
// Each activation of the game's root object deals anew: the pictures are drawn
// from `Sprites`, doubled and shuffled onto the field, shown one after another
// for the user to memorise, and turned face down again; then the clock runs
// (in physics steps). Taps before that are ignored. A single turned card waits
// SELECT_TIME seconds for its partner. Deactivating the root (the back key,
// the close control) ends the game without an outcome.
//
// Every game ends once: its outcome is decided by the first end test that
// finds one, and End applies it a single time.
class MemoryGameController : public engine::ComponentOf<MemoryGameController> {
  public:
    // How long a single turned card stays up waiting for its partner.
    static constexpr float SELECT_TIME = 3;
    // The time limit of a game.
    static constexpr float partTime = 60;
    // The memorising phase: each card in turn for this long, then all of them
    // for kMemoriseSeconds, then each turned back in turn.
    static constexpr float kRevealStepSeconds = 0.05f;
    static constexpr float kMemoriseSeconds = 4;
    // How long the second card of an attempt shows before the two are compared.
    static constexpr float kCompareSeconds = 0.1f;
    // From the decided outcome to End.
    static constexpr float kEndDelaySeconds = 0.5f;

    MemoryGameController() = default;
    MemoryGameController(const MemoryGameController&) = delete;
    ~MemoryGameController() override;

    // Scene references, in the order of the game's design.
    UnlockEditor* Layers = nullptr;
    ::UnlockController* UnlockController = nullptr;
    // The pool of card faces; a game deals half as many pictures as the field has cards.
    std::vector<engine::SpritePtr> Sprites;
    // Where the pool comes from while it is empty (the catalogue in use, read
    // once the editor has it); asked again until it gives pictures.
    std::function<std::vector<engine::SpritePtr>()> SpriteSource;
    // The cards in field order.
    std::vector<MemoryGameCard*> GameField;
    engine::Text* Timer = nullptr;

    bool gameStarted = false;
    Player winner = Player::None;
    // Play time of the current game.
    float time = 0;
    MemoryGameCard* selected = nullptr;
    float selectedTimer = 0;
    // Failed pair attempts; kept for the record, never reset.
    int presentsGatcha = 0;

    // A card's tap, with its index in GameField; ignored unless play is on.
    void OnCardClick(int field);
    // Deactivates the game's root object; `hasWinner` is not used.
    void Close(bool hasWinner);
    // Applies the decided outcome (once per game) and closes the game.
    void End();

    // The countdown's text for the current play time: the whole seconds left.
    std::string TimerText() const;

    // Whether the pool holds enough different pictures to fill the whole
    // field with pairs. A game with fewer would be a game of a few cards
    // that unlocks everything, so none is dealt then.
    bool CanDeal();

  protected:
    void OnEnable() override;
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;

  private:
    engine::Task Deal();
    engine::Task Click(int field);
    // Decides the outcome when the time is up or the field is clear, and then
    // ends the game after kEndDelaySeconds; nothing once an outcome is decided.
    void EndTest();
    engine::Task EndAfterDelay();
    void UpdateTimer();

    bool outcomeDecided = false;
    bool endApplied = false;
    // Shared with the cards' tap listeners.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
