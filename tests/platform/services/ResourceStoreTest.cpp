/*
 * Runs the asset store on a small folder written anew for each test. Assets are asked for by path
 * without extension, and sprites and texts are looked up separately. Most checks concern when work
 * happens: a sprite's size can come from the file header, its pixels are decoded on first use, and
 * the cache shares sprites until they are released. The log is part of the contract too, so tests
 * check both that damage is reported and that a plain miss stays silent.
 */
#include "platform/services/ResourceStore.h"

#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/services/ImageCodec.h"
#include "platform/services/ServiceTestFiles.h"

using namespace engine;
using namespace servicetest;

namespace {

class ResourceStoreTest : public ::testing::Test {
  protected:
    ResourceStoreTest() {
        Debug::SetEcho(false);
        // Log lines are shared by the whole process, and some tests expect none, so leftovers from
        // earlier tests must go.
        Debug::ClearLines();
        png = std::make_shared<Texture2D>(3, 2);
        // The 3 x 2 picture has 24 bytes, and the largest value is 23 x 11 = 253. Nothing wraps,
        // so all bytes differ and a misplaced one is noticed.
        for (size_t i = 0; i < png->byteSize(); ++i) png->data()[i] = static_cast<uint8_t>(i * 11);
        const auto pngBytes = ImageCodec::EncodePng(*png, 6);
        std::vector<uint8_t> grey(8 * 4, 200);
        WriteFile(dir.path() / "p/hair_0.png", pngBytes);
        WriteFile(dir.path() / "p/hair_1.jpg", EncodeJpeg(8, 4, grey, {.colorSpace = JCS_GRAYSCALE}));
        // Starts with the UTF-8 byte-order mark, which LoadText is expected to remove while
        // keeping the line ending.
        WriteFile(dir.path() / "images/sizes.txt", std::string("\xEF\xBB\xBFhair_0 1 2 3\r\n"));
        WriteFile(dir.path() / "xml/avatar.xml", std::string("<layers/>"));
        // The picture and the text below share the path "icons/eyes", so only the kind asked for
        // can tell them apart.
        WriteFile(dir.path() / "icons/eyes.png", pngBytes);
        WriteFile(dir.path() / "icons/eyes.json", std::string("{}"));
        // The upper-case extension must be recognised as well.
        WriteFile(dir.path() / "MediaIcon.PNG", pngBytes);
        WriteFile(dir.path() / "notes.md", std::string("not an asset"));
        WriteFile(dir.path() / "broken/garbage.png", std::string("not a picture at all"));
        // 40 bytes hold the signature and the header, 33 bytes in all, and 7 bytes of the next
        // chunk. The size is readable but the pixels are not.
        WriteFile(dir.path() / "broken/cut.png",
                  std::vector<uint8_t>(pngBytes.begin(), pngBytes.begin() + 40));
    }

    TempDir dir;
    TexturePtr png;
};

}  // namespace

TEST_F(ResourceStoreTest, SpritesKnowTheirSizeBeforeDecoding) {
    ResourceStore store(dir.path());
    struct Case {
        const char* path;
        const char* name;
        int width, height;
    } cases[] = {
        {"p/hair_0", "hair_0", 3, 2}, {"p/hair_1", "hair_1", 8, 4}, {"MediaIcon", "MediaIcon", 3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto sprite = store.LoadSprite(c.path);
        ASSERT_TRUE(sprite);
        EXPECT_EQ(sprite->name, c.name);
        EXPECT_EQ(sprite->rect().width, c.width);
        EXPECT_EQ(sprite->rect().height, c.height);
        // Has to be checked before texture() is called, since that call decodes the pixels. It
        // shows that the size above came without them.
        EXPECT_FALSE(sprite->isLoaded());
        const TexturePtr& texture = sprite->texture();
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->width(), c.width);
        EXPECT_EQ(texture->height(), c.height);
        EXPECT_EQ(texture->name, c.name);
    }
    // The returned pointer is temporary; the store's cache is what keeps this sprite alive for the
    // comparison.
    const auto& decoded = store.LoadSprite("p/hair_0")->texture();
    EXPECT_EQ(std::vector<uint8_t>(decoded->data(), decoded->data() + decoded->byteSize()),
              std::vector<uint8_t>(png->data(), png->data() + png->byteSize()));
    // The tolerance of 0.02, about five steps of 255, leaves room for JPEG loss.
    EXPECT_NEAR(store.LoadSprite("p/hair_1")->texture()->GetPixel(2, 2).g, 200 / 255.0f, 0.02f);
}

TEST_F(ResourceStoreTest, PathsFindOnlyTheirOwnKind) {
    ResourceStore store(dir.path());
    auto sizes = store.LoadText("images/sizes");
    ASSERT_TRUE(sizes);
    EXPECT_EQ(sizes->name, "sizes");
    EXPECT_EQ(sizes->text, "hair_0 1 2 3\r\n");  // without the byte-order mark
    EXPECT_EQ(store.LoadText("xml/avatar")->text, "<layers/>");
    EXPECT_EQ(store.LoadText("icons/eyes")->text, "{}");
    EXPECT_TRUE(store.LoadSprite("icons/eyes"));

    // Covers texts asked for as sprites, a missing name, a path with its extension, a name without
    // its folder, a file that is no asset, and a folder.
    for (const char* absent :
         {"images/sizes", "xml/avatar", "p/hair_2", "p/hair_0.png", "hair_0", "notes", "p"})
        EXPECT_FALSE(store.LoadSprite(absent)) << absent;
    for (const char* absent : {"p/hair_0", "images/sizes.txt", "notes", "images"})
        EXPECT_FALSE(store.LoadText(absent)) << absent;
    // Asking for something absent is an ordinary answer, not an error, so it leaves nothing in the
    // log.
    EXPECT_TRUE(Debug::Lines().empty());
}

TEST_F(ResourceStoreTest, UnusedSpritesAreReleasedAndHeldOnesShared) {
    ResourceStore store(dir.path());
    SpritePtr held = store.LoadSprite("p/hair_0");
    EXPECT_EQ(store.LoadSprite("p/hair_0"), held);
    // Only a weak pointer is kept, so after this line the cache is the sole owner of the second
    // sprite.
    std::weak_ptr<Sprite> released = store.LoadSprite("p/hair_1");
    EXPECT_EQ(store.cachedCount(), 2u);

    store.UnloadUnusedAssets();
    EXPECT_TRUE(released.expired());
    EXPECT_EQ(store.cachedCount(), 1u);
    EXPECT_EQ(store.LoadSprite("p/hair_0"), held);

    // Forgetting one sprite leaves its holder's copy alone; the next load makes a new one.
    store.UnloadAsset(held);
    EXPECT_EQ(store.cachedCount(), 0u);
    // The old sprite is still held, so its address cannot be reused and the comparison reliably
    // tells the two apart.
    EXPECT_NE(store.LoadSprite("p/hair_0"), held);
    EXPECT_TRUE(held->texture());
}

TEST_F(ResourceStoreTest, DamagedPicturesAreReportedNotFatal) {
    ResourceStore store(dir.path());
    // Here the header is already unreadable, so the load itself fails and gives no sprite.
    EXPECT_FALSE(store.LoadSprite("broken/garbage"));
    EXPECT_TRUE(Debug::Contains("garbage.png is not a readable PNG or JPEG picture"));

    // A sound header with missing pixels is only found out when the pixels are needed.
    auto cut = store.LoadSprite("broken/cut");
    ASSERT_TRUE(cut);
    EXPECT_FALSE(cut->texture());
    EXPECT_TRUE(Debug::Contains("Cannot decode sprite"));
}

TEST_F(ResourceStoreTest, MissingFolderGivesAnEmptyStore) {
    // A missing folder must not throw: the store is built, finds nothing and leaves a message in
    // the log.
    ResourceStore store(dir.path() / "nowhere");
    EXPECT_FALSE(store.LoadSprite("p/hair_0"));
    EXPECT_FALSE(store.LoadText("images/sizes"));
    EXPECT_TRUE(Debug::Contains("Cannot read the asset folder"));
}

TEST_F(ResourceStoreTest, LazySpritesReadTheirFileOnlyWhenAsked) {
    ResourceStore store(dir.path());
    EXPECT_FALSE(store.LoadSpriteLazily("p/nothing"));
    EXPECT_FALSE(store.LoadSpriteUncached("xml/avatar"));  // a text, not a picture
    EXPECT_TRUE(store.HasSprite("p/hair_1"));
    EXPECT_FALSE(store.HasSprite("images/sizes"));

    // Pixels first: the size comes from them.
    auto hair = store.LoadSpriteLazily("p/hair_0");
    ASSERT_TRUE(hair);
    EXPECT_EQ(hair->name, "hair_0");
    // Only the lazy load has entered the cache; HasSprite for the other picture added nothing.
    EXPECT_EQ(store.cachedCount(), 1u);
    ASSERT_TRUE(hair->texture());
    EXPECT_EQ(hair->rect().width, 3);
    EXPECT_EQ(hair->rect().height, 2);
    // Size first, from the header; the cached sprite is the one an eager load gets.
    auto jpeg = store.LoadSpriteLazily("p/hair_1");
    // Reading the size opens only the header, as the next check shows: the pixels are still not
    // loaded.
    EXPECT_EQ(jpeg->rect().width, 8);
    EXPECT_FALSE(jpeg->isLoaded());
    EXPECT_EQ(store.LoadSprite("p/hair_1"), jpeg);

    // An unreadable file is only found out when its sprite is looked at, and
    // then the eager load refuses it as it always did.
    Debug::ClearLines();
    auto garbage = store.LoadSpriteUncached("broken/garbage");
    ASSERT_TRUE(garbage);
    // Still the two hair sprites: an uncached sprite is handed out without being stored.
    EXPECT_EQ(store.cachedCount(), 2u);
    EXPECT_TRUE(Debug::Lines().empty());
    auto cached = store.LoadSpriteLazily("broken/garbage");
    // Probe reports that the file cannot be read. The size then stays 0 and there is no texture,
    // but the sprite object itself remains usable.
    EXPECT_FALSE(cached->Probe());
    EXPECT_EQ(cached->rect().width, 0);
    EXPECT_FALSE(cached->texture());
    EXPECT_TRUE(Debug::Contains("garbage.png is not a readable PNG or JPEG picture"));
    // The eager load must refuse the file even though a lazy sprite for the same path was handed
    // out just before.
    EXPECT_FALSE(store.LoadSprite("broken/garbage"));
}
