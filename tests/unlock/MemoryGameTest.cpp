// The memory game on the game clock with a fixed seed: the deal, the
// memorising phase, taps and their comparisons, the single card's wait, a
// win, a loss on time, the back key, and a game that ends once.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "UnlockFixture.h"
#include "platform/engine/Input.h"
#include "platform/engine/Random.h"

namespace {

using unlocktest::UnlockTest;

class MemoryGameTest : public UnlockTest {
  protected:
    void SetUp() override {
        UnlockTest::SetUp();
        StartAndInit();
        share.toasts.clear();
    }
    std::vector<std::string> Field() {
        std::vector<std::string> names;
        for (int k = 0; k < kCards; ++k) names.push_back(Card(k).face() ? Card(k).face()->name : "");
        return names;
    }
    int Shown() {
        int n = 0;
        for (int k = 0; k < kCards; ++k) n += OnField(k) && Card(k).faceShown();
        return n;
    }
    // Plays on until the clock shows `seconds` of play.
    void PlayUntil(float seconds) {
        while (game->gameStarted && game->time < seconds) Step();
    }
};

// The deal as it is specified: P pictures drawn one by one from the pool,
// doubled, and sorted by one drawn key per entry with equal keys keeping
// their order.
std::vector<std::string> ExpectedDeal(uint64_t seed, std::vector<std::string> pool, int cards) {
    engine::RandomSource random(seed);
    std::vector<std::string> chosen;
    for (int i = 0; i < cards / 2; ++i) {
        const int index = random.Range(0, static_cast<int>(pool.size()));
        chosen.push_back(pool[static_cast<size_t>(index)]);
        pool.erase(pool.begin() + index);
    }
    std::vector<std::string> deck = chosen;
    deck.insert(deck.end(), chosen.begin(), chosen.end());
    std::vector<std::pair<int, std::string>> keyed;
    for (const std::string& d : deck) keyed.push_back({random.Range(0, cards), d});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (const auto& k : keyed) out.push_back(k.second);
    return out;
}

TEST_F(MemoryGameTest, EachDealDrawsEightPairsAndShufflesThemStably) {
    std::vector<std::string> pool;
    for (const auto& f : faces) pool.push_back(f->name);
    std::vector<std::vector<std::string>> deals;
    for (uint64_t seed : {7u, 8u, 123456u}) {
        SCOPED_TRACE(seed);
        engine.random().Seed(seed);
        miniGame->SetActive(true);
        const std::vector<std::string> field = Field();
        EXPECT_EQ(field, ExpectedDeal(seed, pool, kCards));
        std::map<std::string, int> counts;
        for (const std::string& f : field) ++counts[f];
        EXPECT_EQ(counts.size(), 8u);
        for (const auto& [face, n] : counts) EXPECT_EQ(n, 2) << face;
        for (int k = 0; k < kCards; ++k) EXPECT_TRUE(OnField(k));
        deals.push_back(field);
        miniGame->SetActive(false);
        Step();
    }
    EXPECT_NE(deals[0], deals[1]);
}

TEST_F(MemoryGameTest, TheMemorisingPhaseShowsEveryCardThenPlayStartsOnTime) {
    miniGame->SetActive(true);
    const double dealt = engine.time().time;
    // Face down when dealt, then face up one after another.
    EXPECT_EQ(Shown(), 1) << "the first card turns up at once";
    StepSeconds(kCards * MemoryGameController::kRevealStepSeconds + 0.05);
    EXPECT_EQ(Shown(), kCards);
    // Taps are ignored and the clock stands still until play starts.
    Card(0).Button->onClick.Invoke();
    Card(1).Button->onClick.Invoke();
    EXPECT_EQ(game->selected, nullptr);
    while (!game->gameStarted) {
        Step();
        if (!game->gameStarted) {
            EXPECT_EQ(timer->text, "60");
        }
        ASSERT_LT(engine.time().time - dealt, 10);
    }
    const double expected = kCards * 0.05 + 4 + kCards * 0.05;
    EXPECT_NEAR(engine.time().time - dealt, expected, 1.5 / 60);
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(game->time, 0);
    EXPECT_EQ(game->winner, Player::AI) << "until the field is cleared, the time wins";
    StepSeconds(0.5);
    EXPECT_EQ(timer->text, "59");
}

TEST_F(MemoryGameTest, ClearingTheFieldWinsEverythingAndClosesHalfASecondLater) {
    OpenGameAndWaitForPlay();
    ClearPairsLeaving(0);
    EXPECT_EQ(game->winner, Player::Human);
    EXPECT_FALSE(game->gameStarted);
    EXPECT_FALSE(AllUnlocked()) << "the outcome waits half a second";
    EXPECT_TRUE(miniGame->activeSelf());
    StepSeconds(MemoryGameController::kEndDelaySeconds + 0.02);
    EXPECT_TRUE(AllUnlocked());
    EXPECT_TRUE(unlock->successUnlock);
    EXPECT_EQ(share.toasts, (std::vector<std::string>{"Unlocked"}));
    EXPECT_FALSE(miniGame->activeSelf());
    EXPECT_FALSE(unlockPanel->activeSelf());
    EXPECT_EQ(interstitials.shown, 0);
}

TEST_F(MemoryGameTest, SixtySecondsLoseEvenWithOnePairLeft) {
    OpenGameAndWaitForPlay();
    ClearPairsLeaving(1);
    PlayUntil(60.5f);
    EXPECT_EQ(game->winner, Player::AI);
    EXPECT_NEAR(game->time, 60.0, 0.03) << "the loss comes with the first step past 60 s";
    EXPECT_EQ(timer->text, "0");
    StepSeconds(MemoryGameController::kEndDelaySeconds + 0.02);
    EXPECT_FALSE(AllUnlocked());
    EXPECT_TRUE(unlockPanel->activeSelf());
    EXPECT_EQ(share.toasts, (std::vector<std::string>{"Not unlocked"}));
    EXPECT_EQ(interstitials.shown, 1);
    EXPECT_FALSE(miniGame->activeSelf());
}

TEST_F(MemoryGameTest, ASingleCardTurnsBackAfterThreeSecondsOfPlay) {
    OpenGameAndWaitForPlay();
    Card(4).Button->onClick.Invoke();
    EXPECT_TRUE(Card(4).faceShown());
    EXPECT_EQ(game->selected, &Card(4));
    StepSeconds(2.9);
    EXPECT_TRUE(Card(4).faceShown());
    StepSeconds(0.2);
    EXPECT_FALSE(Card(4).faceShown());
    EXPECT_EQ(game->selected, nullptr);
    EXPECT_EQ(game->selectedTimer, 0);
    // The next tap starts a new attempt.
    Card(5).Button->onClick.Invoke();
    EXPECT_EQ(game->selected, &Card(5));
}

TEST_F(MemoryGameTest, TapsAreComparedWithTheCardSelectedWhenTheyCame) {
    OpenGameAndWaitForPlay();
    // The same card twice: a failed attempt, face down again.
    Card(0).Button->onClick.Invoke();
    TapAndSettle(0);
    EXPECT_FALSE(Card(0).faceShown());
    EXPECT_TRUE(OnField(0));
    EXPECT_EQ(game->presentsGatcha, 1);
    EXPECT_EQ(game->selected, nullptr);

    // A wrong card, and the right one during the 0.1 s that the wrong one shows:
    // both are compared with the first card.
    const int first = 2;
    const int partner = PartnerOf(first);
    int wrong = 0;
    while (wrong == first || wrong == partner) ++wrong;
    Card(first).Button->onClick.Invoke();
    Card(wrong).Button->onClick.Invoke();
    StepSeconds(0.05);
    Card(partner).Button->onClick.Invoke();
    EXPECT_EQ(Shown(), 3);
    StepSeconds(0.2);
    EXPECT_FALSE(OnField(first));
    EXPECT_FALSE(OnField(partner));
    EXPECT_TRUE(OnField(wrong));
    EXPECT_FALSE(Card(wrong).faceShown());
    EXPECT_EQ(game->presentsGatcha, 2);
    EXPECT_EQ(game->selected, nullptr);
    EXPECT_TRUE(game->gameStarted);
}

TEST_F(MemoryGameTest, TheBackKeyClosesTheGameWithoutAnOutcome) {
    OpenGameAndWaitForPlay();
    ClearPairsLeaving(1);
    engine.input().QueueKeyDown(engine::KeyCode::Escape);
    Step(2);
    EXPECT_FALSE(miniGame->activeSelf());
    StepSeconds(70);
    EXPECT_FALSE(AllUnlocked());
    EXPECT_TRUE(share.toasts.empty());
    EXPECT_FALSE(unlockPanel->activeSelf());
    EXPECT_EQ(interstitials.shown, 0);
}

TEST_F(MemoryGameTest, AGameEndsOnceWhenATapAndTheClockFindTheLossInOneFrame) {
    OpenGameAndWaitForPlay();
    ClearPairsLeaving(2);
    int a = 0;
    while (!OnField(a)) ++a;
    int wrong = a + 1;
    while (!OnField(wrong) || wrong == PartnerOf(a)) wrong = (wrong + 1) % kCards;
    ASSERT_NE(wrong, a);
    // Frames of 0.1 s: the second tap's 0.1 s wait ends in the frame whose
    // physics steps take the clock past 60 s.
    while (game->time + 0.1f <= MemoryGameController::partTime - 0.05f) Step();
    Card(a).Button->onClick.Invoke();
    host->frameDt = 0.1f;
    while (game->time + 0.1f <= MemoryGameController::partTime) Step();
    ASSERT_TRUE(game->gameStarted);
    Card(wrong).Button->onClick.Invoke();
    Step();
    ASSERT_EQ(game->winner, Player::AI);
    EXPECT_EQ(game->presentsGatcha, 1) << "the tap was resolved in that frame";
    Step(10);
    EXPECT_EQ(share.toasts, (std::vector<std::string>{"Not unlocked"}));
    EXPECT_EQ(interstitials.shown, 1);
    // Nor does a late call apply it again.
    game->End();
    EXPECT_EQ(interstitials.shown, 1);
    EXPECT_EQ(share.toasts.size(), 1u);
}

TEST_F(MemoryGameTest, ANewDealForgetsTheCardLeftSelected) {
    OpenGameAndWaitForPlay();
    PlayUntil(59.0f);
    Card(3).Button->onClick.Invoke();
    PlayUntil(61.0f);
    ASSERT_EQ(game->winner, Player::AI);
    ASSERT_EQ(game->selected, &Card(3));
    StepSeconds(1);
    ASSERT_FALSE(miniGame->activeSelf());

    // The retry deals at once, and the first tap of the new game selects.
    miniGame->SetActive(true);
    EXPECT_EQ(game->selected, nullptr);
    EXPECT_EQ(game->selectedTimer, 0);
    for (int i = 0; i < 600 && !game->gameStarted; ++i) Step();
    ASSERT_TRUE(game->gameStarted);
    Card(7).Button->onClick.Invoke();
    EXPECT_EQ(game->selected, &Card(7));
    StepSeconds(0.2);
    EXPECT_TRUE(Card(7).faceShown());
    EXPECT_EQ(game->presentsGatcha, 0);
}

}  // namespace
