/*
 * Checks how FillSlot puts a value into a translated sentence and which scripts
 * HasRightToLeftLetters recognises.
 */
#include "platform/engine/TextSlot.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// A format without a complete {0} still shows the value, added after a space, or alone when the
// format is empty. U+2066 and U+2069 open and close a left-to-right isolate, which keeps the
// value's own order inside right-to-left text.
TEST(TextSlot, ValuesFillEverySlotAndAreIsolatedWhereAsked) {
    struct Case {
        const char* format;
        const char* value;
        bool isolate;
        const char* filled;
    } cases[] = {
        {"Saved to {0}", "/tmp/a.avatar", false, "Saved to /tmp/a.avatar"},
        {"Saved to {0}", "/tmp/a.avatar", true, "Saved to \u2066/tmp/a.avatar\u2069"},
        {"{0} and {0}", "x", false, "x and x"},
        {"No slot", "x", false, "No slot x"},
        {"", "x", true, "\u2066x\u2069"},
        {"Broken {0", "x", false, "Broken {0 x"},
    };
    for (const Case& c : cases) EXPECT_EQ(FillSlot(c.format, c.value, c.isolate), c.filled) << c.format;
    // Left alone, only a right-to-left sentence isolates its value.
    EXPECT_EQ(FillSlot("Saved to {0}", "/tmp/a"), "Saved to /tmp/a");
    EXPECT_EQ(FillSlot("حفظ في {0}", "/tmp/a"), "حفظ في \u2066/tmp/a\u2069");
}

// One such letter is enough, even after Latin text; other non-Latin scripts do not count.
TEST(TextSlot, RightToLeftLettersAreThoseOfHebrewAndArabicScripts) {
    EXPECT_TRUE(HasRightToLeftLetters("صمّم أفاتارك: {0}"));
    EXPECT_TRUE(HasRightToLeftLetters("Look: שלום"));
    EXPECT_FALSE(HasRightToLeftLetters("Look at the avatar I made! {0}"));
    EXPECT_FALSE(HasRightToLeftLetters("アバターを見て: {0}"));
    EXPECT_FALSE(HasRightToLeftLetters("Ελληνικά και русский"));
    // 0xD8 starts a two-byte Arabic letter in UTF-8, and here the string ends before the second
    // byte.
    EXPECT_FALSE(HasRightToLeftLetters("\xD8"));  // a cut-off letter is not one
}

}  // namespace
}  // namespace engine
