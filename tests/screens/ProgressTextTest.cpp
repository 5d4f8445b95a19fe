/*
 * Checks the text for a progress scale: 0.999 gives "99%" because the fraction is cut, never
 * rounded up.
 */
#include <gtest/gtest.h>

#include "screens/ProgressText.h"

TEST(ProgressText, ShowsTheTruncatedPercentageAndNothingAtZero) {
    struct Case {
        float scale;
        const char* text;
    } cases[] = {{0, ""}, {0.999f, "99%"}, {1, "100%"}, {0.5f, "50%"}, {0.004f, "0%"}};
    for (const auto& c : cases) EXPECT_EQ(ProgressText::Format(c.scale), c.text) << c.scale;
}
