// The names a render batch gives its pictures.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/Render.h"

namespace {

TEST(RenderNames, RepeatedStemsGetNumbersAndNoNameIsTakenTwice) {
    using Names = std::vector<std::string>;
    const struct {
        Names stems;
        Names names;
    } cases[] = {
        {{"bob", "alice"}, {"bob", "alice"}},
        {{"bob", "bob", "bob"}, {"bob", "bob-2", "bob-3"}},
        // A stem that looks like a numbered one is a name of its own, and the numbering goes round it.
        {{"bob-2", "bob", "bob", "bob"}, {"bob-2", "bob", "bob-3", "bob-4"}},
        {{"bob", "bob", "bob-2"}, {"bob", "bob-2", "bob-2-2"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UniqueOutputNames(c.stems), c.names) << testing::PrintToString(c.stems);

    // One seed repeated very often: every name its own (each repetition costs
    // one try, not one per repetition before it, or this would take hours).
    const std::vector<std::string> names = UniqueOutputNames(std::vector<std::string>(200000, "same"));
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    EXPECT_EQ(names.back(), "same-200000");
}

}  // namespace
