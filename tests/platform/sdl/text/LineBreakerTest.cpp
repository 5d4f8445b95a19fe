#include "platform/sdl/text/LineBreaker.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/engine/Log.h"

namespace engine {
namespace {

// Indices i after which a line may end, the mandatory end of text left out.
std::set<size_t> Allowed(const std::vector<BreakKind>& kinds) {
    std::set<size_t> out;
    for (size_t i = 0; i + 1 < kinds.size(); ++i)
        if (kinds[i] != BreakKind::None) out.insert(i);
    return out;
}

std::set<size_t> WordEnds(const std::vector<std::u32string>& words) {
    std::set<size_t> out;
    size_t at = 0;
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        at += words[i].size();
        out.insert(at - 1);
    }
    return out;
}

const LineBreaker& Breaker() {
    static LineBreaker* breaker = [] {
        Debug::SetEcho(false);
        return new LineBreaker();
    }();
    return *breaker;
}

TEST(LineBreaker, ThaiBreaksOnlyBetweenDictionaryWords) {
    ASSERT_TRUE(Breaker().hasThaiDictionary());
    // "I like to eat fried rice with a fried egg every day", written without spaces.
    const std::vector<std::u32string> words = {U"ฉัน", U"ชอบ", U"กิน",  U"ข้าว", U"ผัด",
                                               U"กับ", U"ไข่",  U"ดาว", U"ทุก",  U"วัน"};
    std::u32string text;
    for (const auto& w : words) text += w;
    const std::set<size_t> allowed = Allowed(Breaker().Breaks(text, "th"));
    const std::set<size_t> wordEnds = WordEnds(words);
    EXPECT_GE(allowed.size(), 6u) << "the dictionary should find most word ends";
    for (size_t i : allowed) EXPECT_TRUE(wordEnds.count(i)) << "break inside a word after index " << i;
}

TEST(LineBreaker, FollowsEachLanguagesHabits) {
    struct Case {
        const char* language;
        std::u32string text;
        std::set<size_t> allowed;  // a line may end after these indices
    };
    const Case cases[] = {
        // Spaces: the break comes after the space.
        {"en", U"one two-way", {3, 7}},
        // Japanese: no line may start with a closing bracket, comma or full stop,
        // while kana and kanji otherwise break anywhere.
        {"ja", U"「日本」です。次、", {1, 3, 4, 6}},
        // Korean keeps words whole and wraps at spaces.
        {"ko", U"안녕하세요 세계", {5}},
        // Thai next to Latin: the space still breaks.
        {"th", U"OK ไทย", {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const auto kinds = Breaker().Breaks(c.text, c.language);
        ASSERT_EQ(kinds.size(), c.text.size());
        EXPECT_EQ(kinds.back(), BreakKind::Mandatory);
        EXPECT_EQ(Allowed(kinds), c.allowed);
    }
}

TEST(LineBreaker, LineFeedIsMandatory) {
    const auto kinds = Breaker().Breaks(U"ab\ncd", "en");
    EXPECT_EQ(kinds[2], BreakKind::Mandatory);
    EXPECT_EQ(kinds[0], BreakKind::None);
    EXPECT_TRUE(Breaker().Breaks(U"", "en").empty());
}

}  // namespace
}  // namespace engine
