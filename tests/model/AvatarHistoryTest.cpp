/*
 * Tests the undo history of avatar snapshots and the seeded random generator. Rebase sets the
 * starting state, Record adds a step when the state differs, and Undo and Redo return the state
 * that is then current, or null when there is no step left. Records with the same group key merge
 * into one step until the group is closed or another kind of change comes between.
 */
#include <gtest/gtest.h>

#include "model/AvatarHistory.h"
#include "model/SeededRandom.h"

namespace {

// A snapshot told apart by one number.
AvatarSnapshot S(int32_t n) {
    AvatarSnapshot s;
    s.layers.push_back({{n}, false, {}, {}});
    return s;
}

// Turns null into -1, a number no test records, so an unexpected end of the history shows up as a
// failed comparison.
int32_t Of(const AvatarSnapshot* s) {
    return s ? s->layers.at(0).parts.at(0) : -1;
}

TEST(AvatarHistory, StepsUndoRedoAndANewChangeDropsTheRedoSteps) {
    AvatarHistory h;
    h.Rebase(S(0));
    EXPECT_FALSE(h.Record(S(0))) << "no change, no step";
    EXPECT_TRUE(h.Record(S(1)));
    EXPECT_TRUE(h.Record(S(2)));
    EXPECT_EQ(Of(h.Undo()), 1);
    EXPECT_EQ(Of(h.Undo()), 0);
    EXPECT_EQ(h.Undo(), nullptr);
    EXPECT_EQ(Of(h.Redo()), 1);
    EXPECT_TRUE(h.CanRedo());
    EXPECT_TRUE(h.Record(S(5)));
    EXPECT_FALSE(h.CanRedo()) << "a new change clears the redo steps";
    EXPECT_EQ(h.Redo(), nullptr);
    EXPECT_EQ(Of(h.Undo()), 1);
}

TEST(AvatarHistory, KeepsTheLastHundredSteps) {
    AvatarHistory h;
    h.Rebase(S(0));
    // Only 100 of the 105 steps are kept, so the states 0 to 4 drop out and the last undo lands on
    // 105 - 100 = 5.
    for (int i = 1; i <= 105; ++i) h.Record(S(i));
    EXPECT_EQ(h.undoSteps(), AvatarHistory::kDepth);
    const AvatarSnapshot* last = nullptr;
    int undone = 0;
    while (const AvatarSnapshot* s = h.Undo()) {
        last = s;
        ++undone;
    }
    EXPECT_EQ(undone, 100);
    EXPECT_EQ(Of(last), 5);
}

TEST(AvatarHistory, ADragIsOneStepUntilItsGroupCloses) {
    AvatarHistory h;
    h.Rebase(S(0));
    for (int i = 1; i <= 50; ++i) h.Record(S(i), "colour skin");
    EXPECT_EQ(h.undoSteps(), 1u);
    h.CloseGroup();
    // The key is the same as before, but the closed group forces a new step. 61 and 62 merge, and
    // 64 cannot join them across 63, so the steps end at 50, 60, 62, 63 and 64.
    h.Record(S(60), "colour skin");  // the next drag
    h.Record(S(61), "colour hair");  // another key
    h.Record(S(62), "colour hair");
    h.Record(S(63));  // another kind of change
    h.Record(S(64), "colour hair");
    EXPECT_EQ(h.undoSteps(), 5u);
    EXPECT_EQ(Of(h.Undo()), 63);
    EXPECT_EQ(Of(h.Undo()), 62);
    EXPECT_EQ(Of(h.Undo()), 60);
    EXPECT_EQ(Of(h.Undo()), 50);
    EXPECT_EQ(Of(h.Undo()), 0);

    // A drag that ends where it began leaves no step.
    AvatarHistory back;
    back.Rebase(S(0));
    back.Record(S(1));
    back.Record(S(2), "colour skin");
    back.Record(S(3), "colour skin");
    // The merged step now equals the state it started from, 1, so it is removed and only the step
    // from 0 to 1 remains.
    back.Record(S(1), "colour skin");
    EXPECT_EQ(back.undoSteps(), 1u);
    EXPECT_EQ(Of(back.Undo()), 0);
}

TEST(SeededRandom, IsTheGeneratorItsHeaderDefines) {
    // FNV-1a and SplitMix64 reference values.
    EXPECT_EQ(SeededRandom::Hash(""), 14695981039346656037ull);
    EXPECT_EQ(SeededRandom::Hash("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(SeededRandom::Hash("foobar"), 0x85944171f73967e8ull);
    SeededRandom r("");
    // SplitMix64 from the state 14695981039346656037.
    uint64_t state = 14695981039346656037ull;
    for (int i = 0; i < 5; ++i) {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        EXPECT_EQ(r.Next(), z ^ (z >> 31));
    }
    // Ranges stay inside their bounds, reach both ends, and take one draw each.
    SeededRandom a("range"), b("range");
    bool low = false, high = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = a.Range(-3, 4);
        b.Next();
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        low |= v == -3;
        high |= v == 3;
        const float f = a.value();
        b.Next();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(low && high);
    // b drew once for each call on a, so equal values here show the two still in step after 4000
    // draws.
    EXPECT_EQ(a.Next(), b.Next());
    EXPECT_EQ(SeededRandom("x").Range(5, 5), 5);
}

}  // namespace
