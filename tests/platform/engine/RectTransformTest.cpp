/*
 * Checks the layout arithmetic of RectTransform and the child order of GameObject against values
 * worked out by hand. Each test builds children under one 400 x 300 parent, sets the stored fields
 * (anchors, pivot, anchoredPosition, sizeDelta) and reads the derived ones at once, without
 * running a frame. The setters are then checked for what they change and for what they must leave
 * in place, in local and in world coordinates.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/widgets/Builders.h"

using namespace engine;

namespace {

// The tolerance is absolute, a thousandth of a unit, which allows for float rounding at the
// coordinates used here, up to about a thousand.
void ExpectNear(Vector2 actual, Vector2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

// rect is measured from the rectangle's own pivot, offsetMin and offsetMax from the lower-left and
// upper-right anchor points, and localPosition from the parent's pivot. For "centred", a size of
// 100 x 50 with a middle pivot gives a rect from (-50, -25), and adding the anchoredPosition (10,
// 20) gives offsetMin (-40, -5).
struct LayoutCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    // Hand-computed in a 400 x 300 parent whose pivot is its centre.
    Rect rect;
    Vector2 offsetMin, offsetMax, localPosition;
};

// The last row uses every term. Its anchors span half of 400, so the width is 200 + 10 = 210 and
// the height 300 - 100 = 200. With the pivot at the right edge, rect starts at x = -210 and
// offsetMin.x is 5 - 10 = -5. The pivot's anchor point lies at 0.75 * 400 = 300, which is 100
// right of the parent's centre, hence 5 + 100.
const LayoutCase kCases[] = {
    {"centred",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {10, 20},
     {100, 50},
     {-50, -25, 100, 50},
     {-40, -5},
     {60, 45},
     {10, 20}},
    {"stretched both ways",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {0, 0},
     {-20, -40},
     {-190, -130, 380, 260},
     {10, 20},
     {-10, -20},
     {0, 0}},
    {"top-left corner",
     {0, 1},
     {0, 1},
     {0, 1},
     {40, -40},
     {200, 200},
     {0, -200, 200, 200},
     {40, -240},
     {240, -40},
     {-160, 110}},
    {"bottom strip",
     {0, 0},
     {1, 0},
     {0.5f, 0},
     {0, 0},
     {0, 100},
     {-200, 0, 400, 100},
     {0, 0},
     {0, 100},
     {0, -150}},
    {"stretched, off-centre pivot",
     {0.25f, 0},
     {0.75f, 1},
     {1, 0},
     {5, 6},
     {10, -100},
     {-210, 0, 210, 200},
     {-5, 6},
     {5, -94},
     {5 + 100, 6 - 150}},
};

class RectTransformTest : public ::testing::Test {
  protected:
    Engine engine;
    GameObject* parent = nullptr;
    // Only the size is set: the expected values rely on a new root having its pivot in the centre
    // and a scale of 1.
    void SetUp() override {
        parent = engine.CreateRoot("parent");
        parent->transform().sizeDelta = {400, 300};
    }
};

TEST_F(RectTransformTest, DerivedPropertiesMatchHandComputedValues) {
    for (const auto& c : kCases) {
        GameObject* o = parent->CreateChild(c.name);
        RectTransform& t = o->transform();
        t.anchorMin = c.anchorMin;
        t.anchorMax = c.anchorMax;
        t.pivot = c.pivot;
        t.anchoredPosition = c.anchoredPosition;
        t.sizeDelta = c.sizeDelta;
        SCOPED_TRACE(c.name);
        Rect r = t.rect();
        ExpectNear(r.min(), c.rect.min(), "rect min");
        ExpectNear(r.size(), c.rect.size(), "rect size");
        ExpectNear(t.offsetMin(), c.offsetMin, "offsetMin");
        ExpectNear(t.offsetMax(), c.offsetMax, "offsetMax");
        ExpectNear(t.localPosition(), c.localPosition, "localPosition");

        // Writing any derived property back leaves the layout as it was.
        Vector2 ap = t.anchoredPosition, sd = t.sizeDelta;
        // Each setter is given the value its getter has just returned, so a mismatch between the
        // two formulas shows up as drift in the stored fields.
        t.SetOffsetMin(t.offsetMin());
        t.SetOffsetMax(t.offsetMax());
        t.SetLocalPosition(t.localPosition());
        ExpectNear(t.anchoredPosition, ap, "round trip anchoredPosition");
        ExpectNear(t.sizeDelta, sd, "round trip sizeDelta");

        // Setting one corner moves only that corner.
        Vector2 keptMax = t.offsetMax();
        // Keeping the far corner takes a change of both size and position. In "centred", (7, -3)
        // turns the sizeDelta into (93, 53) and the anchoredPosition into (13.5, 18.5), which
        // leaves offsetMax at (60, 45).
        t.SetOffsetMin(t.offsetMin() + Vector2{7, -3});
        ExpectNear(t.offsetMax(), keptMax, "offsetMax kept by SetOffsetMin");
        ExpectNear(t.offsetMin(), c.offsetMin + Vector2{7, -3}, "offsetMin set");
        Vector2 keptMin = t.offsetMin();
        t.SetOffsetMax(t.offsetMax() + Vector2{-2, 9});
        ExpectNear(t.offsetMin(), keptMin, "offsetMin kept by SetOffsetMax");

        // Mirrored left to right for a right-to-left language, and back.
        const Rect before = t.WorldRect(), frame = parent->transform().WorldRect();
        const Vector2 anchoredPosition = t.anchoredPosition, sizeDelta = t.sizeDelta;
        build::MirrorX(o);
        const Rect mirrored = t.WorldRect();
        // The gap on the left must become the gap that was on the right. "centred" now spans 167
        // to 258 in the 400 wide parent, so its right gap of 142 is the new left edge.
        EXPECT_NEAR(mirrored.x - frame.x, frame.xMax() - before.xMax(), 1e-3f) << "mirrored left edge";
        EXPECT_NEAR(mirrored.width, before.width, 1e-3f);
        EXPECT_NEAR(mirrored.y, before.y, 1e-3f);
        build::MirrorX(o);
        ExpectNear(t.anchoredPosition, anchoredPosition, "mirrored twice: anchoredPosition");
        ExpectNear(t.sizeDelta, sizeDelta, "mirrored twice: sizeDelta");
    }
}

TEST_F(RectTransformTest, SetOffsetMinOnStretchedRectangle) {
    RectTransform& t = parent->CreateChild("panel")->transform();
    t.Stretch();
    t.sizeDelta = {-20, -40};
    // Stretched with sizeDelta (-20, -40), the rectangle has offsetMin (10, 20). Moving it to (0,
    // 50) is a step of (-10, 30): sizeDelta loses the whole step and anchoredPosition gains half
    // of it, because the pivot is in the middle.
    t.SetOffsetMin({0, 50});
    ExpectNear(t.sizeDelta, {-10, -70}, "sizeDelta");
    ExpectNear(t.anchoredPosition, {-5, 15}, "anchoredPosition");
    ExpectNear(t.offsetMax(), {-10, -20}, "offsetMax");
}

TEST_F(RectTransformTest, SizeWithCurrentAnchorsAndPivotChange) {
    RectTransform& t = parent->CreateChild("panel")->transform();
    t.Stretch();
    // With stretched anchors sizeDelta is the difference from the anchored span, so a height of
    // 100 in a parent of 300 is stored as -200.
    t.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 100);
    EXPECT_FLOAT_EQ(t.sizeDelta.y, -200);
    EXPECT_FLOAT_EQ(t.rect().height, 100);
    t.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 50);
    EXPECT_FLOAT_EQ(t.rect().width, 50);

    RectTransform& c = parent->CreateChild("corner")->transform();
    c.anchorMin = c.anchorMax = {0, 1};
    c.pivot = {0, 1};
    c.anchoredPosition = {40, -40};
    c.sizeDelta = {200, 200};
    // The scale makes the test stricter: moving the pivot to the centre shifts it by half of 200
    // on each axis, and that shift has to be doubled for the world rectangle to stay.
    c.localScale = {2, 2, 1};
    Rect before = c.WorldRect();
    c.SetPivotKeepingPosition({0.5f, 0.5f});
    Rect after = c.WorldRect();
    ExpectNear(after.min(), before.min(), "world min kept");
    ExpectNear(after.max(), before.max(), "world max kept");
}

TEST_F(RectTransformTest, WorldCornersFollowParentScaleAndRotation) {
    parent->transform().localScale = {2, 2, 1};
    parent->transform().anchoredPosition = {500, 400};
    RectTransform& t = parent->CreateChild("child")->transform();
    t.anchorMin = t.anchorMax = {0, 0};
    t.pivot = {0, 0};
    t.anchoredPosition = {10, 10};
    t.sizeDelta = {50, 20};
    // Corners go clockwise from the lower left. The parent's scale doubles both offset and size:
    // 100 + 10 * 2 = 120, and 50 x 20 covers 100 x 40.
    auto c = t.GetWorldCorners();
    // Parent lower-left is at 500 - 200 * 2 = 100, 400 - 150 * 2 = 100.
    ExpectNear(c[0], {120, 120}, "lower-left");
    ExpectNear(c[1], {120, 160}, "upper-left");
    ExpectNear(c[2], {220, 160}, "upper-right");
    ExpectNear(c[3], {220, 120}, "lower-right");

    // Rotation is in degrees, counterclockwise about the pivot, here the lower-left corner. The
    // doubled width of 100 then points up, so the lower-right corner lands at y = 120 + 100.
    t.localRotation = 90;
    c = t.GetWorldCorners();
    ExpectNear(c[0], {120, 120}, "pivot corner stays under rotation");
    ExpectNear(c[3], {120, 220}, "x axis turns to y");
}

TEST_F(RectTransformTest, ReparentingKeepsWorldPlaceOnlyWhenAsked) {
    GameObject* other = engine.CreateRoot("other");
    other->transform().sizeDelta = {100, 100};
    other->transform().anchoredPosition = {1000, 1000};
    other->transform().localScale = {0.5f, 0.5f, 1};
    GameObject* o = parent->CreateChild("moving");
    RectTransform& t = o->transform();
    t.anchoredPosition = {30, 40};
    t.sizeDelta = {60, 80};
    Rect world = t.WorldRect();

    // Keeping the world size under a parent scaled by 0.5 needs a local scale of 1 / 0.5 = 2,
    // while sizeDelta stays 60 x 80.
    o->SetParent(other, true);
    EXPECT_EQ(o->parent(), other);
    Rect kept = t.WorldRect();
    ExpectNear(kept.min(), world.min(), "world min kept");
    ExpectNear(kept.size(), world.size(), "world size kept");
    EXPECT_FLOAT_EQ(t.localScale.x, 2);

    // Without the world place kept, the scale of 2 is carried over and the object appears twice as
    // large under the unscaled parent.
    o->SetParent(parent, false);
    EXPECT_FLOAT_EQ(t.localScale.x, 2);  // local values untouched
    ExpectNear(t.sizeDelta, {60, 80}, "sizeDelta untouched");
}

TEST_F(RectTransformTest, SiblingOrder) {
    GameObject* a = parent->CreateChild("a");
    GameObject* b = parent->CreateChild("b");
    GameObject* c = parent->CreateChild("c");
    // The order goes from a, b, c to b, c, a, and then to c, b, a once c takes index 0.
    a->SetAsLastSibling();
    EXPECT_EQ(parent->GetChild(0), b);
    EXPECT_EQ(parent->GetChild(2), a);
    EXPECT_EQ(a->GetSiblingIndex(), 2);
    c->SetSiblingIndex(0);
    EXPECT_EQ(parent->GetChild(0), c);
    EXPECT_EQ(parent->Find("b"), b);
}

}  // namespace
