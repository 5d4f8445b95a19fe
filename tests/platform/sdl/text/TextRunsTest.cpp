#include "platform/sdl/text/TextRuns.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

TEST(TextRuns, VisualOrderReversesFromTheHighestLevelDown) {
    struct Case {
        std::vector<int> levels;
        std::vector<size_t> order;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 1, 2}},
        {{1, 1, 1}, {2, 1, 0}},
        // Left-to-right text with an Arabic phrase inside.
        {{0, 1, 1, 0}, {0, 2, 1, 3}},
        // Arabic with a number inside: the number keeps its own order.
        {{1, 2, 2, 1}, {3, 1, 2, 0}},
        // Nested embedding: level 2 inside level 1 inside level 0.
        {{0, 1, 2, 2, 1, 0}, {0, 4, 2, 3, 1, 5}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(TextRuns::VisualOrder(c.levels), c.order);
}

}  // namespace
}  // namespace engine
