/*
 * Checks how a layer turns taps into selected part numbers, image elements, colours and
 * visibility, using a handful of generated pictures. The fixture installs the assets and reads the
 * size table before each test; the tests then build layers, drive them through SetPart and the
 * colour calls, and compare the selection with the elements on screen. Those two are checked
 * separately because a part can be selected without having a picture. Several tests also hold on
 * to an element's pointer, to tell an element that was reused from one that was destroyed.
 */
#include <gtest/gtest.h>

#include "ModelFixture.h"
#include "platform/engine/RectTransform.h"

using modeltest::ModelTest;

namespace {

class LayerTest : public ModelTest {
  protected:
    // The order matters: the base creates the templates, the assets have to be written before
    // Install indexes them, and the size table can only be read once the store is in place.
    void SetUp() override {
        ModelTest::SetUp();
        // hair has pictures for parts 0..5 only; part 6 is a number without a picture.
        assets.Parts("hair", 6);
        // The second and third numbers end up negated as the element's position: hair_3 lands at
        // (-12, -40) and hair_1 at (5, -3). The other parts have no entry on purpose.
        assets.Text("images/sizes.txt", "hair_3 0 12 40\nhair_1 7 -5 3\n");
        Install();
        Catalogue::ReadSizeTable();
    }

    // Gives the names of the game objects, not of their sprites. A reused element keeps its first
    // name, so the result tells which part an element was created for.
    static std::vector<std::string> ImageNames(const Layer& layer) {
        std::vector<std::string> names;
        for (auto* image : layer.GetImages()) names.push_back(image->gameObject()->name);
        return names;
    }
};

// The taps go to a fresh layer in the order given. The expected selection is compared as a vector,
// so its order counts too.
struct SelectionCase {
    const char* name;
    bool nullable;
    bool multiselect;
    std::vector<int32_t> taps;
    std::vector<int32_t> selected;
};

// The limit of four counts the parts selected at that moment, not the taps. With taps 0, 1, 2, 3,
// 1, 4 the second tap on 1 frees a place, so 4 is accepted and 0, 2, 3, 4 remain; without it the
// tap on 4 is ignored.
TEST_F(LayerTest, SelectionRulesDecideWhatATapDoes) {
    const SelectionCase cases[] = {
        {"fixed replaces", false, false, {1, 2}, {2}},
        {"fixed keeps on a second tap", false, false, {2, 2}, {2}},
        {"fixed ignores negatives", false, false, {1, -1}, {1}},
        {"optional replaces", true, false, {1, 2}, {2}},
        {"optional deselects on a second tap", true, false, {1, 1}, {}},
        {"optional ignores negatives", true, false, {-1}, {}},
        {"multi toggles", true, true, {1, 2, 1}, {2}},
        {"multi stops at four", true, true, {0, 1, 2, 3, 4}, {0, 1, 2, 3}},
        {"multi has room again after a deselect", true, true, {0, 1, 2, 3, 1, 4}, {0, 2, 3, 4}},
        {"multi ignores negatives", true, true, {3, -1}, {3}},
        {"a part without a picture is still selected", false, false, {6}, {6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto layer = MakeLayer(std::string("hair"), c.nullable, c.multiselect);
        for (int32_t tap : c.taps) layer->SetPart(tap);
        EXPECT_EQ(layer->GetCurrentParts(), c.selected);
        // One image element per selected part that has a picture.
        size_t withPicture = 0;
        // The comparison adds 1 for each part with a picture and 0 otherwise: {0, 1, 2, 3} expects
        // four elements, {6} expects none.
        for (int32_t n : c.selected) withPicture += n < 6;
        EXPECT_EQ(layer->GetImages().size(), withPicture);
        for (int32_t n : c.selected) EXPECT_EQ(layer->GetImageForPart(n) != nullptr, n < 6) << n;
    }
}

TEST_F(LayerTest, ImageElementsArePlacedByTheSizeTableAndReused) {
    auto layer = MakeLayer("hair");
    layer->SetPart(3);
    engine::Image* image = layer->GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->gameObject()->name, "hair_3");
    EXPECT_EQ(image->gameObject()->parent(), layer->GetContainer());
    EXPECT_TRUE(image->gameObject()->activeSelf());  // the template itself is inactive
    // The template is anchored at the upper right corner with its pivot there, so moving left and
    // down takes negative offsets.
    EXPECT_EQ(image->rectTransform().anchoredPosition, engine::Vector2(-12, -40));
    EXPECT_EQ(image->rectTransform().rect().size(), engine::Vector2(11, 9));  // native size of hair_3
    // The right edge 12 units left of the container's right edge, the top edge 40 below its top.
    const auto corners = image->rectTransform().GetWorldCorners();
    // Corner 2 is the upper right one, and y grows upwards, so both differences come out positive.
    const auto area = layer->GetContainer()->transform().GetWorldCorners();
    EXPECT_FLOAT_EQ(area[2].x - corners[2].x, 12);
    EXPECT_FLOAT_EQ(area[2].y - corners[2].y, 40);

    // Replacing the part reuses the element: same object, new sprite and place, old name.
    layer->SetPart(1);
    EXPECT_EQ(layer->GetImage(), image);
    EXPECT_EQ(image->sprite->name, "hair_1");
    EXPECT_EQ(image->rectTransform().anchoredPosition, engine::Vector2(5, -3));
    EXPECT_EQ(image->gameObject()->name, "hair_3");
    EXPECT_EQ(layer->GetImageForPart(3), nullptr);
    EXPECT_EQ(layer->GetImageForPart(1), image);

    // A part without a size table entry goes to (0, 0); one without a picture removes the old image.
    layer->SetPart(2);
    EXPECT_EQ(image->rectTransform().anchoredPosition, engine::Vector2(0, 0));
    layer->SetPart(6);
    EXPECT_TRUE(layer->GetImages().empty());
    EXPECT_TRUE(image->gameObject()->isDestroyed());
    EXPECT_EQ(layer->GetCurrentParts(), Parts({6}));
    // The old element is gone by now, so this part needs a new one; the earlier pointer is no
    // longer compared.
    layer->SetPart(4);
    ASSERT_NE(layer->GetImage(), nullptr);
    EXPECT_EQ(layer->GetImage()->sprite->name, "hair_4");
}

TEST_F(LayerTest, DeselectingDestroysTheElement) {
    auto layer = MakeLayer("hair", true);
    layer->SetPart(2);
    engine::Image* image = layer->GetImage();
    layer->SetPart(2);
    EXPECT_TRUE(layer->GetImages().empty());
    EXPECT_TRUE(image->gameObject()->isDestroyed());
    // The destroyed flag is read before the frame and the child count after it, so the container
    // need not lose the element at once.
    engine.Frame(0.01f);
    EXPECT_EQ(layer->GetContainer()->childCount(), 0u);
}

TEST_F(LayerTest, ParentsForwardSelectionsToTheirChildren) {
    assets.Parts("front", 3);
    assets.Parts("back", 1);  // has a picture for part 0 only
    Install();
    // The parent shares its title with the hair pictures, and hair_2 exists. Its empty image list
    // below therefore shows that it leaves the drawing to its children.
    auto parent = std::make_unique<Layer>("hair", 0, "hair", false, true, true, true, spriteTemplate);
    parent->AddChild(MakeLayer("front", true));
    parent->AddChild(MakeLayer("back", true));
    Layer& front = *parent->GetChilds()[0];
    Layer& back = *parent->GetChilds()[1];

    parent->SetPart(2);
    EXPECT_EQ(front.GetCurrentParts(), Parts({2}));
    EXPECT_EQ(back.GetCurrentParts(), Parts({2}));
    EXPECT_EQ(ImageNames(front), std::vector<std::string>{"front_2"});
    EXPECT_TRUE(back.GetImages().empty());
    EXPECT_TRUE(parent->GetImages().empty());

    parent->SetPart(0);
    EXPECT_EQ(ImageNames(front), std::vector<std::string>{"front_2"});  // reused element keeps its name
    EXPECT_EQ(front.GetImage()->sprite->name, "front_0");
    EXPECT_EQ(ImageNames(back), std::vector<std::string>{"back_0"});
    // Part 0 is already current in both optional children, so the forwarded tap deselects it in
    // each.
    parent->SetPart(0);
    EXPECT_TRUE(front.GetCurrentParts().empty());
    EXPECT_TRUE(back.GetImages().empty());
}

TEST_F(LayerTest, ColoursFollowTheirKeys) {
    const engine::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    auto layer = MakeLayer("hair", true, true);
    layer->SetColor(engine::Color::white());
    layer->SetPart(1);
    layer->SetPart(3);

    // The layer's tag paints every element.
    layer->SetColor("hair", red);
    for (auto* image : layer->GetImages()) EXPECT_EQ(image->color, red);
    // A part image's name paints only that part, and the colour comes back with the part.
    layer->SetColor("hair_3", blue);
    EXPECT_EQ(layer->GetImageForPart(3)->color, blue);
    EXPECT_EQ(layer->GetImageForPart(1)->color, red);
    // Two taps take the part off and put it back. The blue has to come from the stored key, as the
    // first tap removes the element that was painted.
    layer->SetPart(3);
    layer->SetPart(3);
    EXPECT_EQ(layer->GetImageForPart(3)->color, blue);
    layer->SetPart(2);
    EXPECT_EQ(layer->GetImageForPart(2)->color, red);  // a new part takes the tag's colour
    EXPECT_EQ(layer->GetColor("hair_3"), blue);
    EXPECT_EQ(layer->GetColor("nobody"), engine::Color::white());

    // A foreign key leaves the layer as it is but still reaches the children.
    auto parent = std::make_unique<Layer>("outer", 0, "outer", false, true, true, false, spriteTemplate);
    parent->AddChild(MakeLayer("hair"));
    parent->GetChilds()[0]->SetPart(0);
    layer->SetColor("outer", blue);
    EXPECT_EQ(layer->GetImageForPart(1)->color, red);
    parent->SetColor("hair", blue);
    // The parent passes the colour on without recording it for itself, so its own lookup still
    // gives the default.
    EXPECT_EQ(parent->GetColor("hair"), engine::Color::white());
    EXPECT_EQ(parent->GetChilds()[0]->GetImage()->color, blue);

    // The one-argument form forgets every key.
    layer->SetColor(engine::Color::white());
    EXPECT_TRUE(layer->GetColors().empty());
    EXPECT_EQ(layer->GetImageForPart(3)->color, engine::Color::white());
}

// Clear keeps the part of a layer that must have one and only drops its colours, while Reset also
// returns it to part 0. An optional layer ends up empty either way.
TEST_F(LayerTest, ResetAndClear) {
    const engine::Color red{1, 0, 0, 1};
    auto fixed = MakeLayer("hair");
    auto optional = MakeLayer("hair", true);
    for (Layer* layer : {fixed.get(), optional.get()}) {
        layer->SetPart(3);
        layer->SetColor("hair", red);
        layer->Clear();
    }
    EXPECT_EQ(fixed->GetCurrentParts(), Parts({3}));
    EXPECT_EQ(fixed->GetImage()->color, engine::Color::white());
    EXPECT_TRUE(optional->GetCurrentParts().empty());
    EXPECT_TRUE(optional->GetImages().empty());

    fixed->SetColor("hair", red);
    fixed->Reset();
    EXPECT_EQ(fixed->GetCurrentParts(), Parts({0}));
    EXPECT_EQ(fixed->GetImage()->sprite->name, "hair_0");
    EXPECT_EQ(fixed->GetImage()->color, engine::Color::white());
    optional->SetPart(2);
    optional->Reset();
    EXPECT_TRUE(optional->GetCurrentParts().empty());
    EXPECT_TRUE(optional->GetImages().empty());
}

TEST_F(LayerTest, CustomImageReplacesThePartAndIsReplacedLikeOne) {
    auto layer = MakeLayer("hair");
    // A custom picture takes over an existing element, so the call reports false while no part is
    // shown.
    EXPECT_FALSE(layer->SetCustomImage(std::make_shared<engine::Texture2D>(16, 16)));  // nothing shown yet
    layer->SetPart(2);
    engine::Image* image = layer->GetImage();
    const auto sizeBefore = image->rectTransform().rect().size();
    auto picture = std::make_shared<engine::Texture2D>(32, 16);
    ASSERT_TRUE(layer->SetCustomImage(picture));
    EXPECT_TRUE(layer->IsSelected(Layer::kCustomImage));
    EXPECT_EQ(layer->GetCurrentParts(), Parts({Layer::kCustomImage}));
    EXPECT_EQ(layer->GetCustomImage()->texture(), picture);
    EXPECT_EQ(layer->GetCustomImage()->rect(), engine::Rect(0, 0, 32, 16));
    // The 32 x 16 picture is fitted into the element's present size instead of bringing its own.
    EXPECT_EQ(image->rectTransform().rect().size(), sizeBefore);

    layer->SetPart(4);  // a packaged part takes the same element back
    EXPECT_EQ(layer->GetImage(), image);
    EXPECT_EQ(image->sprite->name, "hair_4");

    ASSERT_TRUE(layer->SetCustomImage(picture));
    layer->SetPart(6);  // no picture for part 6: the custom picture must not stay on screen
    EXPECT_TRUE(layer->GetImages().empty());
}

TEST_F(LayerTest, VisibilityAndCounters) {
    auto fixed = MakeLayer("hair");
    auto optional = MakeLayer("hair", true);
    EXPECT_TRUE(fixed->isVisible());
    EXPECT_FALSE(optional->isVisible());
    optional->SetPart(1);
    EXPECT_TRUE(optional->isVisible());
    // This deselects the part again, so only the explicit ChangeVisible can make the layer visible
    // afterwards.
    optional->SetPart(1);
    optional->ChangeVisible(true);
    EXPECT_TRUE(optional->isVisible());

    auto parent = std::make_unique<Layer>("p", 0, "p", false, true, true, false, spriteTemplate);
    parent->AddChild(MakeLayer("hair", true));
    EXPECT_FALSE(parent->isVisible());
    parent->SetPart(0);
    EXPECT_TRUE(parent->isVisible());  // through its child's image

    // Only six hair pictures exist, so the 20 expected below can only come from these counters and
    // not from the assets.
    for (int i = 0; i < 20; ++i) fixed->AddPart();
    fixed->SetImagesCount(20);
    fixed->UnlockAll();
    EXPECT_EQ(settings->GetInt("unlocks-hair"), 20);
    EXPECT_EQ(fixed->ToString(), "hair (20)");
}

}  // namespace
