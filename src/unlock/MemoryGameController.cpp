/*
 * Runs a pairs game from deal to outcome. Each activation starts Deal, which resets the state,
 * lays out the cards and sets gameStarted after the memorising phase. From then on taps start
 * Click coroutines and physics steps advance the clock. Both paths lead to EndTest, which fixes
 * the outcome and has End apply it after a short delay. The selected card and its timer are shared
 * by these paths, so code that resumes after a wait must check whether they have changed.
 */
#include "unlock/MemoryGameController.h"

#include <algorithm>
#include <utility>

#include "localisation/Toast.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/Text.h"
#include "unlock/MemoryGameCard.h"
#include "unlock/UnlockController.h"
#include "unlock/UnlockEditor.h"

namespace {

// The pictures of a pool, each once and in pool order, without empty entries.
std::vector<engine::SpritePtr> DistinctSprites(const std::vector<engine::SpritePtr>& pool) {
    std::vector<engine::SpritePtr> distinct;
    for (const engine::SpritePtr& s : pool)
        if (s && std::find(distinct.begin(), distinct.end(), s) == distinct.end()) distinct.push_back(s);
    return distinct;
}

}  // namespace

MemoryGameController::~MemoryGameController() {
    *alive = false;
}

// ================================================================ lifecycle

void MemoryGameController::OnEnable() {
    StartCoroutine(Deal());
    UpdateTimer();
}

// Listeners are added here and not in OnEnable, which runs at every activation and would make one
// tap count several times.
void MemoryGameController::Start() {
    std::weak_ptr<bool> token = alive;
    for (size_t k = 0; k < GameField.size(); ++k) {
        MemoryGameCard* card = GameField[k];
        if (!card || !card->Button) continue;
        const int field = static_cast<int>(k);
        card->Button->onClick.AddListener([this, token, field] {
            auto live = token.lock();
            if (live && *live) OnCardClick(field);
        });
    }
}

void MemoryGameController::FixedUpdate() {
    if (!gameStarted) return;
    const float step = gameObject()->engine() ? gameObject()->engine()->time().fixedDeltaTime : 0.02f;
    time += step;
    // Turns a lone card back down once its 3 seconds are over. The timer moves in physics steps,
    // like the game clock.
    if (selectedTimer > 0) {
        selectedTimer -= step;
        if (selectedTimer <= 0) {
            if (selected) selected->Hide();
            selected = nullptr;
            selectedTimer = 0;
        }
    }
    EndTest();
}

void MemoryGameController::LateUpdate() {
    UpdateTimer();
}

// ================================================================ the deal

engine::Task MemoryGameController::Deal() {
    time = 0;
    winner = Player::AI;
    gameStarted = false;
    outcomeDecided = false;
    endApplied = false;
    // Nothing of the last game carries over: a card left selected by a game
    // lost on time would otherwise be compared with the first tap of this one.
    selected = nullptr;
    selectedTimer = 0;

    // This call also fills an empty pool from SpriteSource, so it must come before Sprites is read
    // below.
    if (!CanDeal()) {
        engine::Debug::LogError("The memory game has too few different pictures for its " +
                                std::to_string(GameField.size()) + " cards; it closes");
        // Not from inside the activation that started the deal.
        co_await engine::NextFrame();
        Close(false);
        co_return;
    }
    std::vector<engine::SpritePtr> working = DistinctSprites(Sprites);
    // The division drops a remainder: 9 cards give 4 pairs and a deck of 8, and the ninth card is
    // switched off below, so it counts as cleared.
    const size_t pairs = GameField.size() / 2;

    engine::RandomSource& random = gameObject()->engine()->random();
    std::vector<engine::SpritePtr> chosen;
    // Each drawn picture leaves the working list, so no picture is dealt as two pairs. CanDeal has
    // made sure the list lasts for all draws.
    for (size_t i = 0; i < pairs; ++i) {
        const int index = random.Range(0, static_cast<int>(working.size()));
        engine::SpritePtr picture = working[static_cast<size_t>(index)];
        chosen.push_back(picture);
        working.erase(std::find(working.begin(), working.end(), picture));
    }
    std::vector<engine::SpritePtr> deck = chosen;
    deck.insert(deck.end(), chosen.begin(), chosen.end());

    // One key per entry, then a stable sort: entries with equal keys keep their order.
    const int count = static_cast<int>(deck.size());
    std::vector<std::pair<int, engine::SpritePtr>> keyed;
    for (engine::SpritePtr& picture : deck) keyed.emplace_back(random.Range(0, count), std::move(picture));
    // Keys 2, 0, 2, 1 for the deck A, B, A, B give the field B, B, A, A.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    for (size_t k = 0; k < GameField.size(); ++k) {
        MemoryGameCard* card = GameField[k];
        if (!card) continue;
        if (k < keyed.size()) {
            if (card->Image) card->Image->sprite = keyed[k].second;
            // Activated before Hide, because a card plays its turn only while it is active in the
            // scene.
            card->gameObject()->SetActive(true);
            card->Hide();
        } else {
            card->gameObject()->SetActive(false);
        }
    }

    // The memorising phase: every card face up in turn, a while for all of
    // them, then face down in turn.
    for (MemoryGameCard* card : GameField) {
        if (!card || !card->gameObject()->activeSelf()) continue;
        card->Show();
        co_await engine::Seconds(kRevealStepSeconds);
    }
    co_await engine::Seconds(kMemoriseSeconds);
    for (MemoryGameCard* card : GameField) {
        if (!card || !card->gameObject()->activeSelf()) continue;
        card->Hide();
        co_await engine::Seconds(kRevealStepSeconds);
    }
    // Until here taps are ignored and the clock stands still. A field of 16 cards takes 0.8 + 4 +
    // 0.8 = 5.6 seconds to get this far.
    gameStarted = true;
}

// ================================================================ play

void MemoryGameController::OnCardClick(int field) {
    if (!gameStarted) return;
    if (field < 0 || static_cast<size_t>(field) >= GameField.size()) return;
    MemoryGameCard* card = GameField[static_cast<size_t>(field)];
    // A pair already taken off the field cannot be played again.
    if (!card || !card->gameObject()->activeSelf()) return;
    StartCoroutine(Click(field));
}

engine::Task MemoryGameController::Click(int field) {
    // Noted before the wait below, during which the selection timer may clear `selected`.
    MemoryGameCard* noted = selected;
    MemoryGameCard* card = GameField[static_cast<size_t>(field)];
    if (!noted) {
        selected = card;
        card->Show();
        selectedTimer = SELECT_TIME;
    } else {
        card->Show();
        co_await engine::Seconds(kCompareSeconds);
        // A second tap on the same card would match its own face, so it is ruled out and counts as
        // a failed attempt.
        const bool pair = card != noted && card->face() == noted->face();
        if (pair) {
            card->gameObject()->SetActive(false);
            noted->gameObject()->SetActive(false);
        } else {
            card->Hide();
            noted->Hide();
            ++presentsGatcha;
        }
        // A card turned up since this attempt began is a new attempt's own
        // selection, and keeps it.
        if (selected == noted) {
            // After a failed attempt the timer runs on: its end turns no card while nothing is
            // selected, and a new selection restarts it at 3.
            selected = nullptr;
            if (pair) selectedTimer = 0;
        }
    }
    EndTest();
}

void MemoryGameController::EndTest() {
    if (outcomeDecided) return;
    Player outcome = Player::None;
    // Time is tested first, so a field cleared after the limit is still lost; at exactly 60
    // seconds it is won.
    if (time > partTime) {
        outcome = Player::AI;
    } else {
        const bool cleared = std::all_of(GameField.begin(), GameField.end(), [](const MemoryGameCard* c) {
            return !c || !c->gameObject()->activeSelf();
        });
        if (!cleared) return;
        outcome = Player::Human;
    }
    // Set before the delay starts, so later physics steps and clicks still waiting to compare
    // cannot start a second ending.
    outcomeDecided = true;
    gameStarted = false;
    winner = outcome;
    StartCoroutine(EndAfterDelay());
}

engine::Task MemoryGameController::EndAfterDelay() {
    co_await engine::Seconds(kEndDelaySeconds);
    End();
}

void MemoryGameController::End() {
    if (endApplied) return;
    // Marked before the calls below, so that End does nothing if one of them leads back here.
    endApplied = true;
    gameStarted = false;
    if (winner == Player::AI) {
        if (UnlockController) UnlockController->OnFailUnlock();
        if (Layers) Layers->ShowInterstitial();
    } else if (winner == Player::Human) {
        if (UnlockController) UnlockController->OnSuccessUnlock();
        ShowLocalisedToast(Keys::unlocksuccess);
    }
    Close(false);
}

void MemoryGameController::Close(bool /*hasWinner*/) {
    gameObject()->SetActive(false);
}

bool MemoryGameController::CanDeal() {
    // Asking can change the pool: an empty one is filled here. Repeats and empty entries do not
    // count below, so 16 cards need 8 different pictures.
    if (Sprites.empty() && SpriteSource) Sprites = SpriteSource();
    return GameField.size() >= 2 && DistinctSprites(Sprites).size() >= GameField.size() / 2;
}

// ================================================================ display

std::string MemoryGameController::TimerText() const {
    // Fractions are cut off: 59.98 seconds left shows "59", and the last second shows "0" while
    // play is still on.
    const float remaining = partTime - time;
    return remaining > 0 ? std::to_string(static_cast<int>(remaining)) : "0";
}

void MemoryGameController::UpdateTimer() {
    if (Timer) Timer->text = TimerText();
}
