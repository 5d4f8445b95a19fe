#include "platform/sdl/text/TextCache.h"

#include <gtest/gtest.h>

#include <memory>

namespace engine {
namespace {

TextCacheKey Key(const char* text) {
    return {text, TextStyle{}, 100, 20};
}

RasterizedText Picture() {
    return {std::make_shared<Texture2D>(16, 16), 0, 0};
}  // 1 KiB of pixels

TEST(TextCache, DropsTheLeastRecentlyUsedFirst) {
    TextCache cache(3 * 1024 + 3 * 200);  // room for three small pictures
    cache.Insert(Key("a"), Picture());
    cache.Insert(Key("b"), Picture());
    cache.Insert(Key("c"), Picture());
    ASSERT_TRUE(cache.Find(Key("a")));  // "a" is now the most recent
    cache.Insert(Key("d"), Picture());
    EXPECT_TRUE(cache.Find(Key("a")));
    EXPECT_FALSE(cache.Find(Key("b")));
    EXPECT_TRUE(cache.Find(Key("c")));
    EXPECT_TRUE(cache.Find(Key("d")));
    EXPECT_EQ(cache.count(), 3u);

    // Replacing an entry does not count it twice; a picture over the whole budget is not kept.
    const size_t before = cache.bytes();
    cache.Insert(Key("d"), Picture());
    EXPECT_EQ(cache.bytes(), before);
    cache.Insert(Key("huge"), {std::make_shared<Texture2D>(64, 64), 0, 0});
    EXPECT_FALSE(cache.Find(Key("huge")));
    EXPECT_LE(cache.bytes(), cache.budget());
}

TEST(TextCache, KeysDifferByEveryStyleField) {
    TextCache cache(1 << 20);
    TextCacheKey base = Key("x");
    cache.Insert(base, Picture());
    TextCacheKey k = base;
    k.style.language = "ja";
    EXPECT_FALSE(cache.Find(k));
    k = base;
    k.style.lineSpacing = 2;
    EXPECT_FALSE(cache.Find(k));
    k = base;
    k.boxHeight = 21;
    EXPECT_FALSE(cache.Find(k));
    EXPECT_TRUE(cache.Find(base));
}

}  // namespace
}  // namespace engine
