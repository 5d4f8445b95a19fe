// The render service's cache of encoded pictures: bounded in bytes, the
// least recently asked for going first.
#include <gtest/gtest.h>

#include "app/PictureCache.h"

namespace {

PictureCache::Bytes Picture(size_t bytes, uint8_t fill) {
    return std::make_shared<const std::vector<uint8_t>>(bytes, fill);
}

TEST(PictureCache, KeepsWithinItsBytesDroppingTheLeastRecentlyAskedFor) {
    PictureCache cache(3000);
    cache.Put("a", Picture(800, 1));
    cache.Put("b", Picture(800, 2));
    cache.Put("c", Picture(800, 3));
    ASSERT_EQ(cache.entries(), 3u);
    ASSERT_TRUE(cache.Find("a"));  // "b" is now the least recently asked for
    cache.Put("d", Picture(800, 4));
    EXPECT_FALSE(cache.Find("b"));
    for (const char* kept : {"a", "c", "d"}) EXPECT_TRUE(cache.Find(kept)) << kept;
    EXPECT_LE(cache.bytes(), cache.capacity());

    // Put again under a key it holds: replaced, not counted twice.
    cache.Put("d", Picture(100, 5));
    EXPECT_EQ((*cache.Find("d"))[0], 5);
    EXPECT_EQ(cache.entries(), 3u);

    // Larger than the whole cache: not kept, and nothing else is dropped for it.
    cache.Put("huge", Picture(5000, 6));
    EXPECT_FALSE(cache.Find("huge"));
    EXPECT_EQ(cache.entries(), 3u);

    PictureCache none(0);
    none.Put("a", Picture(1, 1));
    EXPECT_FALSE(none.Find("a"));
}

}  // namespace
