#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/Gradient.h"
#include "platform/engine/widgets/Image.h"
#include "platform/plugins/ColorPickerGradient.h"
#include "screens/BackGroundEffect.h"
#include "screens/IconRotater.h"
#include "screens/MoveBetweenTwoPoints.h"
#include "screens/RenderColor.h"
#include "screens/Rotator.h"

using namespace engine;

namespace {

class AnimationsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Debug::SetEcho(false);
        Debug::ClearLines();
        root = engine.CreateRoot("Canvas");
        root->AddComponent<Canvas>();
    }
    void TearDown() override { Debug::SetEcho(true); }
    // Frames of dt seconds until the game clock has advanced by `seconds`.
    void Run(double seconds, float dt, const std::function<void()>& eachFrame = {}) {
        const double end = engine.time().time + seconds - 1e-9;
        while (engine.time().time < end) {
            engine.Frame(dt);
            if (eachFrame) eachFrame();
        }
    }
    Engine engine;
    GameObject* root = nullptr;
};

SpritePtr Named(const std::string& name) {
    auto sprite = Sprite::FromTexture(std::make_shared<Texture2D>(1, 1), name);
    sprite->name = name;
    return sprite;
}

// Frames B, C, A, B, ... each for 0.08 s from the start, and on again after the
// object was away (an overlay shown a second time).
TEST_F(AnimationsTest, RotatorShowsTheFramesInOrderEveryEightyMilliseconds) {
    GameObject* o = root->CreateChild("spinner");
    auto* image = o->AddComponent<Image>();
    auto* rotator = o->AddComponent<Rotator>();
    rotator->cadrs = {Named("A"), Named("B"), Named("C")};

    struct Change {
        double time;
        std::string frame;
    };
    std::vector<Change> changes;
    std::string shown;
    auto watch = [&] {
        const std::string now = image->sprite ? image->sprite->name : "";
        if (now != shown) changes.push_back({engine.time().time, now});
        shown = now;
    };
    engine.Frame(0.01f);  // Start: frame 1 at once
    const double start = engine.time().time;
    watch();
    Run(0.35, 0.01f, watch);
    const char* expected[] = {"B", "C", "A", "B", "C"};
    ASSERT_GE(changes.size(), 5u);
    EXPECT_DOUBLE_EQ(changes[0].time, start);
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(changes[k].frame, expected[k]) << k;
        // Each picture stays 0.08 s, give or take the frame that ends its wait.
        if (k > 0) {
            EXPECT_NEAR(changes[k].time - changes[k - 1].time, 0.08, 0.011) << k;
        }
    }

    o->SetActive(false);
    Run(0.3, 0.01f);
    changes.clear();
    o->SetActive(true);
    Run(0.2, 0.01f, watch);
    EXPECT_GE(changes.size(), 2u) << "the animation goes on when its object comes back";

    // An empty list shows nothing and reads nothing past its end.
    rotator->cadrs.clear();
    Run(0.2, 0.01f);
    EXPECT_EQ(rotator->i, 0);
}

// moveTime 2 and a first fraction of 0.5: Point1 to Point2 in 1 s, back in 2 s,
// forth in 2 s; a fraction of 0 is a leg over at once, never a position of 0 / 0.
TEST_F(AnimationsTest, MoveBetweenTwoPointsRunsAShortFirstLegThenFullOnes) {
    GameObject* o = root->CreateChild("part");
    o->transform().sizeDelta = {10, 10};
    auto* mover = o->AddComponent<MoveBetweenTwoPoints>();
    mover->randomValue = [] { return 0.5f; };
    mover->Point1 = {100, 200, 0};
    mover->Point2 = {300, 200, 0};
    mover->moveTime = 2;
    o->SetActive(false);
    o->SetActive(true);  // enabled now, with the fraction fixed
    const double t0 = engine.time().time;
    auto x = [&] { return o->transform().position().x; };
    struct Sample {
        double at;
        float x;
    } samples[] = {{0.5, 200}, {1.0, 300}, {2.0, 200}, {3.0, 100}, {4.0, 200}, {5.0, 300}, {6.0, 200}};
    for (const Sample& s : samples) {
        Run(t0 + s.at - engine.time().time, 0.01f);
        EXPECT_NEAR(x(), s.x, 4) << "at " << s.at << " s";  // a leg ends within a frame
    }

    mover->randomValue = [] { return 0.0f; };
    o->SetActive(false);
    o->SetActive(true);
    engine.Frame(0.01f);
    EXPECT_TRUE(std::isfinite(x()));
    Run(1.0, 0.01f);
    EXPECT_TRUE(std::isfinite(x()));
}

// One of vertices 0 to 2 at a time blends to a random opaque colour over 5 s;
// vertex 3 never changes; the drawn gradient follows only through Apply.
TEST_F(AnimationsTest, BackGroundEffectChangesTheFirstThreeVerticesFiveSecondsEach) {
    engine.random().Seed(7);
    GameObject* o = root->CreateChild("background");
    const Color fourth(0.2f, 0.3f, 0.4f, 1);
    ColorPickerGradient* element =
        ColorPickerGradient::AddTo(o, {Color(1, 1, 1, 1), Color(1, 1, 1, 1), Color(1, 1, 1, 1), fourth});
    o->AddComponent<BackGroundEffect>();
    Gradient* drawn = element->graphic();

    const float dt = 0.02f;
    std::vector<Color> previous = drawn->vertexColors;
    // The vertex that changed in each frame (-1 for none).
    std::vector<int> changed;
    Run(16, dt, [&] {
        const std::vector<Color>& now = drawn->vertexColors;
        ASSERT_EQ(now.size(), 4u);
        EXPECT_EQ(now[3], fourth);
        int v = -1;
        for (int k = 0; k < 4; ++k)
            if (!(now[k] == previous[k])) {
                EXPECT_EQ(v, -1) << "two vertices changed in one frame";
                v = k;
            }
        if (v >= 0) {
            EXPECT_FLOAT_EQ(now[v].a, 1);
        }
        changed.push_back(v);
        previous = now;
    });
    // Runs of frames changing one vertex: each as long as 5 s of frames.
    std::vector<std::pair<int, int>> runs;  // vertex, frames
    for (size_t k = 0; k < changed.size(); ++k) {
        if (changed[k] < 0) continue;
        if (k > 0 && changed[k - 1] == changed[k] && !runs.empty())
            ++runs.back().second;
        else
            runs.push_back({changed[k], 1});
    }
    ASSERT_GE(runs.size(), 3u);
    for (size_t k = 0; k + 1 < runs.size(); ++k) {  // the last one may be cut off
        EXPECT_LE(runs[k].first, 2);
        EXPECT_NEAR(runs[k].second, 5 / dt, 2) << "change " << k;
    }
    EXPECT_EQ(element->vertexColors, drawn->vertexColors);
}

TEST_F(AnimationsTest, IconRotaterTurnsTwoTenthsOfADegreeAFrame) {
    GameObject* o = root->CreateChild("icon");
    o->AddComponent<IconRotater>();
    for (int k = 0; k < 60; ++k) engine.Frame(1 / 60.0f);
    EXPECT_NEAR(o->transform().localRotation, 12.0f, 1e-3f);  // counter-clockwise
    for (int k = 0; k < 1800; ++k) engine.Frame(1 / 60.0f);
    EXPECT_NEAR(o->transform().localRotation, 12.0f, 0.05f) << "kept within one turn";
}

// A colour written to the shared material reaches every image that shares it;
// one written to the own instance reaches only its image. Without a shared
// material the own instance takes it; without an image nothing happens.
TEST_F(AnimationsTest, RenderColorWritesTheSharedOrTheOwnMaterial) {
    auto shared = std::make_shared<Material>();
    auto addImage = [&](const char* name, bool withShared) {
        GameObject* o = root->CreateChild(name);
        auto* image = o->AddComponent<Image>();
        if (withShared) image->sharedMaterial = shared;
        return o;
    };
    GameObject* a = addImage("a", true);
    GameObject* b = addImage("b", true);
    const Color red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);

    auto* onA = a->AddComponent<RenderColor>();
    onA->SetColor(red);
    EXPECT_EQ(shared->color, red);
    EXPECT_EQ(b->GetComponent<Image>()->materialColor(), red);
    EXPECT_EQ(onA->color(), red);

    auto* onB = b->AddComponent<RenderColor>();
    onB->useSharedMaterial = false;
    EXPECT_EQ(onB->color(), red) << "reading makes no instance and reads what the image draws with";
    EXPECT_FALSE(b->GetComponent<Image>()->hasOwnMaterial());
    onB->SetColor(green);
    EXPECT_EQ(b->GetComponent<Image>()->materialColor(), green);
    EXPECT_EQ(shared->color, red);
    EXPECT_EQ(a->GetComponent<Image>()->materialColor(), red);

    GameObject* c = addImage("c", false);
    auto* onC = c->AddComponent<RenderColor>();  // useSharedMaterial, but none to share
    EXPECT_EQ(onC->color(), Color::white());
    onC->SetColor(blue);
    EXPECT_TRUE(c->GetComponent<Image>()->hasOwnMaterial());
    EXPECT_EQ(onC->color(), blue);
    EXPECT_EQ(shared->color, red);

    GameObject* bare = root->CreateChild("bare");
    auto* onBare = bare->AddComponent<RenderColor>();
    onBare->SetColor(blue);
    EXPECT_EQ(onBare->color(), Color::white());

    // A clone shares the template's material but copies its own instance.
    GameObject* d = addImage("d", true);
    d->GetComponent<Image>()->material().color = green;
    GameObject* copy = d->Instantiate(root);
    copy->GetComponent<Image>()->material().color = blue;
    EXPECT_EQ(d->GetComponent<Image>()->materialColor(), green);
    EXPECT_EQ(copy->GetComponent<Image>()->sharedMaterial, shared);
}

}  // namespace

// With less motion asked for, the drifting part, the colour cycling and the
// spinning icon hold still (and go on once it is off again); the progress
// spinner, which tells that work goes on, keeps turning.
TEST_F(AnimationsTest, ReducedMotionStopsTheDecorationsButNotTheSpinner) {
    GameObject* part = root->CreateChild("part");
    auto* mover = part->AddComponent<MoveBetweenTwoPoints>();
    mover->Point1 = {100, 200, 0};
    mover->Point2 = {300, 200, 0};
    mover->moveTime = 2;
    GameObject* background = root->CreateChild("background");
    ColorPickerGradient* element = ColorPickerGradient::AddTo(
        background, {Color(1, 1, 1, 1), Color(1, 1, 1, 1), Color(1, 1, 1, 1), Color(1, 1, 1, 1)});
    background->AddComponent<BackGroundEffect>();
    GameObject* icon = root->CreateChild("icon");
    icon->AddComponent<IconRotater>();
    GameObject* spinner = root->CreateChild("spinner");
    auto* frame = spinner->AddComponent<Image>();
    spinner->AddComponent<Rotator>()->cadrs = {Named("A"), Named("B"), Named("C")};

    struct Look {
        float x;
        std::vector<Color> colors;
        float angle;
        std::string frame;
    };
    auto look = [&] {
        return Look{part->transform().position().x, element->graphic()->vertexColors,
                    icon->transform().localRotation, frame->sprite ? frame->sprite->name : ""};
    };
    Run(0.5, 0.02f);
    engine.application().reduceMotion = true;
    engine.Frame(0.02f);
    const Look still = look();
    EXPECT_TRUE(still.x == 100 || still.x == 300)
        << "the part rests where its leg starts, not at " << still.x;
    EXPECT_EQ(still.angle, 0) << "the icon stands upright";
    std::set<std::string> frames;
    Run(2, 0.02f, [&] {
        const Look now = look();
        EXPECT_EQ(now.x, still.x);
        EXPECT_EQ(now.colors, still.colors);
        EXPECT_EQ(now.angle, still.angle);
        frames.insert(now.frame);
    });
    EXPECT_EQ(frames.size(), 3u) << "the spinner stopped too";

    engine.application().reduceMotion = false;
    Run(1, 0.02f);
    const Look moving = look();
    EXPECT_NE(moving.x, still.x);
    EXPECT_NE(moving.colors, still.colors);
    EXPECT_NE(moving.angle, still.angle);
}
