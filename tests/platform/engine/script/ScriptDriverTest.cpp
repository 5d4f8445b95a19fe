#include "platform/engine/script/ScriptDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "platform/engine/FocusSystem.h"
#include "platform/engine/Host.h"
#include "platform/engine/Log.h"
#include "platform/engine/script/ScriptTestScene.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/RectMask.h"
#include "platform/engine/widgets/ScrollRect.h"

using namespace engine;
using scripttest::Box;

namespace {

// A headless host without a renderer: a virtual clock, and a capture that
// reports the frame it was taken after.
class FakeHost : public Host {
  public:
    FakeHost() {
        engine_.screenWidth = 400;
        engine_.screenHeight = 800;
        frameDt = 0.1f;
    }
    Engine& engine() override { return engine_; }
    bool Step() override {
        engine_.Frame(frameDt);
        return !engine_.application().quitRequested;
    }
    void Resize(int w, int h) override {
        engine_.screenWidth = w;
        engine_.screenHeight = h;
    }
    TexturePtr CaptureScreen() override {
        auto t = std::make_shared<Texture2D>(3, 2);
        t->SetPixel(0, 0, Color::FromBytes(static_cast<uint8_t>(engine_.time().frameCount), 0, 0));
        return t;
    }
    bool isHeadless() const override { return true; }

  private:
    Engine engine_;
};

// Runs the script as main does: the first frame, then a Tick after every frame.
int Play(FakeHost& host, ScriptDriver& driver, int maxFrames = 1000) {
    int frames = 0;
    do {
        host.Step();
        ++frames;
    } while (driver.Tick() && frames < maxFrames);
    return frames;
}

// Records where pointer presses, drags and releases arrive.
class PointerLog : public ComponentOf<PointerLog>,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
  public:
    std::vector<std::pair<char, Vector2>> events;
    void OnPointerDown(PointerEventData& e) override { events.push_back({'D', e.position}); }
    void OnPointerUp(PointerEventData& e) override { events.push_back({'U', e.position}); }
    void OnBeginDrag(PointerEventData& e) override { events.push_back({'B', e.position}); }
    void OnDrag(PointerEventData& e) override { events.push_back({'M', e.position}); }
    void OnEndDrag(PointerEventData& e) override { events.push_back({'E', e.position}); }
};

// Records the back key as the frames see it.
class KeyLog : public ComponentOf<KeyLog> {
  public:
    std::vector<int64_t> backFrames;

  protected:
    void Update() override {
        if (Input::GetKeyDown(KeyCode::Escape)) backFrames.push_back(Time::frameCount());
    }
};

class ScriptDriverTest : public ::testing::Test {
  protected:
    ScriptDriverTest() : driver(host) {
        // The program hands the driver its PNG encoder; here a stand-in that
        // writes the size and the pixel at (0, 0), which is all the test reads.
        driver.encodePng = [](const Texture2D& frame) {
            const Color c = frame.GetPixel(0, 0);
            return std::vector<uint8_t>{static_cast<uint8_t>(frame.width()),
                                        static_cast<uint8_t>(frame.height()),
                                        static_cast<uint8_t>(std::lround(c.r * 255))};
        };
        Debug::SetEcho(false);
        root = scripttest::PixelCanvas(host.engine());
        dir = std::filesystem::temp_directory_path() /
              ("script_driver_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
    }
    ~ScriptDriverTest() override {
        std::filesystem::remove_all(dir);
        Debug::SetEcho(true);
    }

    // A button counting its clicks under the given name.
    int* AddButton(GameObject* parent, const std::string& name, Rect r) {
        GameObject* o = Box(parent, name, r);
        o->AddComponent<Image>();
        int* clicks = &counts.emplace_back(0);
        o->AddComponent<Button>()->onClick.AddListener([clicks] { ++*clicks; });
        return clicks;
    }

    FakeHost host;
    ScriptDriver driver;
    GameObject* root;
    std::filesystem::path dir;
    std::deque<int> counts;
};

TEST_F(ScriptDriverTest, TapObjectPressesTheKthVisibleButtonInReadingOrder) {
    // A 2 x 2 grid created out of reading order, and a copy hidden by an inactive parent.
    int* bottomRight = AddButton(root, "Cell", {200, 100, 100, 100});
    int* topRight = AddButton(root, "Cell", {200, 600, 100, 100});
    int* bottomLeft = AddButton(root, "Cell", {50, 100, 100, 100});
    int* topLeft = AddButton(root, "Cell", {50, 600, 100, 100});
    GameObject* closed = Box(root, "Closed", {0, 0, 400, 800});
    int* hidden = AddButton(closed, "Cell", {0, 700, 100, 100});
    closed->SetActive(false);

    ASSERT_TRUE(driver.LoadText("tap-object Cell\ntap-object Cell 3\ntap-object \"Cell\" 1\n"));
    Play(host, driver);
    EXPECT_TRUE(driver.error().empty()) << driver.error();
    EXPECT_EQ(driver.exitStatus(), 0);
    EXPECT_EQ((std::vector<int>{*topLeft, *topRight, *bottomLeft, *bottomRight, *hidden}),
              (std::vector<int>{1, 1, 0, 1, 0}));

    // On a screen that reads right to left each row counts from the right.
    host.engine().focus().rightToLeft = true;
    ScriptDriver mirrored(host);
    ASSERT_TRUE(mirrored.LoadText("tap-object Cell\ntap-object Cell 3\ntap-object \"Cell\" 1\n"));
    Play(host, mirrored);
    EXPECT_TRUE(mirrored.error().empty()) << mirrored.error();
    EXPECT_EQ((std::vector<int>{*topLeft, *topRight, *bottomLeft, *bottomRight, *hidden}),
              (std::vector<int>{2, 2, 1, 1, 0}));
}

TEST_F(ScriptDriverTest, TapObjectAimsAtThePartInsideTheViewport) {
    GameObject* view = Box(root, "View", {0, 400, 400, 200});
    view->AddComponent<RectMask>();
    // Most of this button is scrolled out below the viewport: its own centre is outside it.
    int* lowCell = AddButton(view, "Low Cell", {0, -150, 400, 200});
    int* below = AddButton(root, "Below", {0, 0, 400, 400});
    AddButton(view, "Gone", {0, -300, 400, 200});

    ASSERT_TRUE(
        driver.LoadText("tap-object \"Low Cell\"\n# then one that is only outside\ntap-object Gone\n"));
    Play(host, driver);
    EXPECT_EQ(*lowCell, 1);
    EXPECT_EQ(*below, 0);
    EXPECT_EQ(driver.exitStatus(), 1);
    EXPECT_NE(driver.error().find("line 3"), std::string::npos) << driver.error();
    EXPECT_NE(driver.error().find("tap-object Gone"), std::string::npos) << driver.error();
}

// A row of tabs wider than its view: scroll-tap counts them in scene order,
// whether shown or not, and scrolls the one it taps into view.
TEST_F(ScriptDriverTest, ScrollTapBringsTheKthObjectIntoViewAndPressesIt) {
    GameObject* view = Box(root, "View", {0, 400, 400, 100});
    view->AddComponent<RectMask>();
    GameObject* row = Box(view, "Row", {0, 0, 1000, 100});
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content = &row->transform();
    scroll->horizontal = true;
    scroll->vertical = false;
    std::vector<int*> tabs;
    for (int i = 0; i < 5; ++i) tabs.push_back(AddButton(row, "Tab", {200.0f * i, 0, 200, 100}));

    ASSERT_TRUE(driver.LoadText("scroll-tap Tab 4\nscroll-tap Tab 3\nscroll-tap Tab 0\nscroll-tap Tab 5\n"));
    Play(host, driver);
    EXPECT_EQ((std::vector<int>{*tabs[0], *tabs[1], *tabs[2], *tabs[3], *tabs[4]}),
              (std::vector<int>{1, 0, 0, 1, 1}));
    EXPECT_NEAR(row->transform().anchoredPosition.x, 0, 0.01) << "back at the start for the first tab";
    EXPECT_NE(driver.error().find("line 4"), std::string::npos) << driver.error();
    EXPECT_NE(driver.error().find("5 in the scene"), std::string::npos) << driver.error();
}

TEST_F(ScriptDriverTest, TapAndDragUseTopLeftPixelsAndGameTime) {
    auto* log = Box(root, "Pad", {0, 0, 400, 800})->AddComponent<PointerLog>();
    Box(root->Find("Pad"), "Face", {0, 0, 400, 800})->AddComponent<Image>();
    ASSERT_TRUE(driver.LoadText("tap 10 20\nwait 0.45\ndrag 100 100 100 500 0.5\n"));
    // The first frame; the tap's two; the wait's five of 0.1 s; five of moving and one of release.
    EXPECT_EQ(Play(host, driver), 1 + 2 + 5 + 6);
    ASSERT_TRUE(driver.error().empty()) << driver.error();

    const auto& e = log->events;
    ASSERT_GE(e.size(), 5u);
    EXPECT_EQ(e[0], std::make_pair('D', Vector2(10, 780)));
    EXPECT_EQ(e[1], std::make_pair('U', Vector2(10, 780)));
    EXPECT_EQ(e[2], std::make_pair('D', Vector2(100, 700)));
    EXPECT_EQ(e.back(), std::make_pair('E', Vector2(100, 300)));
    EXPECT_EQ(e[e.size() - 2], std::make_pair('U', Vector2(100, 300)));
    // The drag moves down the screen step by step over its frames, not in one jump.
    int moves = 0;
    float lastY = 700;
    for (const auto& [kind, p] : e)
        if (kind == 'M') {
            EXPECT_LE(p.y, lastY);
            lastY = p.y;
            ++moves;
        }
    EXPECT_EQ(moves, 5);
}

TEST_F(ScriptDriverTest, WaitLastsItsGameTime) {
    ASSERT_TRUE(driver.LoadText("wait 1.0"));
    host.frameDt = 0.25f;
    EXPECT_EQ(Play(host, driver), 5);  // the first frame, then four of a quarter second
    EXPECT_DOUBLE_EQ(host.engine().time().time, 1.25);
}

// Awaits end as soon as their condition holds and fail, naming the line, when
// it still does not hold at the limit.
TEST_F(ScriptDriverTest, AwaitsEndOnTheirConditionOrFailAtTheLimit) {
    GameObject* late = Box(root, "Late", {0, 0, 100, 100});
    late->SetActive(false);
    host.frameDt = 0.25f;
    ASSERT_TRUE(driver.LoadText("await-gone Late 5\nwait 1\nawait Late 5\nawait-gone Late 0.5\n"));
    for (int i = 0; i < 3; ++i) {
        host.Step();
        driver.Tick();
    }
    EXPECT_TRUE(driver.error().empty()) << driver.error();
    late->SetActive(true);
    const int frames = Play(host, driver);
    EXPECT_NE(driver.error().find("line 4"), std::string::npos) << driver.error();
    EXPECT_NE(driver.error().find("still visible"), std::string::npos) << driver.error();
    EXPECT_LE(frames, 4);  // the await of the visible box costs nothing, the last one half a second
}

TEST_F(ScriptDriverTest, MalformedLinesFailAtLoadNamingTheLine) {
    int* button = AddButton(root, "Go", {0, 0, 400, 800});
    const std::vector<std::string> bad = {
        "tapp 10 20",
        "tap 10",
        "tap ten 20",
        "wait -1",
        "wait",
        "key home",
        "resize 0 100",
        "resize 10.5 100",
        "shot out.jpg",
        "dump out.txt",
        "quit now",
        "tap-object Go x",
        "tap-object \"Go",
        "tap-object Go -1",
        "drag 1 2 3 4",
        "drop",
        "await",
        "await Go soon",
        "await-gone Go -1",
        "background",
        "background -2",
        "ad-fill video no",
        "ad-fill banner maybe",
        "ad-fill banner",
    };
    for (const std::string& line : bad) {
        ScriptDriver d(host);
        EXPECT_FALSE(d.LoadText("tap-object Go\n\n# a comment\n" + line + "\nquit\n", "demo.txt")) << line;
        EXPECT_NE(d.error().find("demo.txt line 4"), std::string::npos) << d.error();
        EXPECT_NE(d.error().find(line), std::string::npos) << d.error();
        EXPECT_FALSE(d.Tick());
        EXPECT_EQ(d.exitStatus(), 1);
    }
    host.Step();
    EXPECT_EQ(*button, 0);  // nothing ran
}

TEST_F(ScriptDriverTest, FilesKeysPicksAndQuit) {
    auto* keys = root->AddComponent<KeyLog>();
    std::vector<std::string> dropped;
    host.onFileDropped.AddListener([&](const std::string& p) { dropped.push_back(p); });
    std::vector<std::optional<std::string>> picked;
    driver.onPick = [&](std::optional<std::string> p) { picked.push_back(p); };
    const std::string shot = (dir / "shots" / "a.png").string();
    const std::string dump = (dir / "scene.json").string();

    ASSERT_TRUE(
        driver.LoadText("key back\nresize 500 900\ndrop \"/in/my photo.png\"\ndrop rel.png\n"
                        "pick /in/b.png\npick cancel\nshot " +
                        shot + "\ndump " + dump + "\nquit\nkey back\n"));
    Play(host, driver);
    EXPECT_TRUE(driver.error().empty()) << driver.error();
    EXPECT_TRUE(driver.finished());
    EXPECT_TRUE(host.engine().application().quitRequested);

    EXPECT_EQ(keys->backFrames, (std::vector<int64_t>{2}));  // once: nothing after quit runs
    EXPECT_EQ(host.engine().screenWidth, 500);
    // Relative paths are taken from the current directory.
    EXPECT_EQ(dropped, (std::vector<std::string>{"/in/my photo.png",
                                                 (std::filesystem::current_path() / "rel.png").string()}));
    EXPECT_EQ(picked, (std::vector<std::optional<std::string>>{"/in/b.png", std::nullopt}));

    // The capture is the frame after the shot command, written through the encoder.
    std::ifstream in(shot, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 3u);
    EXPECT_EQ(bytes[0], 3) << "width";
    // Six commands of one frame each follow the first frame, so the shot is
    // asked for after frame 7 and taken after frame 8.
    const int64_t frameOfShot = 8;
    EXPECT_EQ(bytes[2], frameOfShot) << "red of the first pixel";

    std::ifstream dumpFile(dump);
    nlohmann::json scene = nlohmann::json::parse(dumpFile);
    EXPECT_EQ(scene["screen"]["width"], 500);
    EXPECT_EQ(scene["roots"][0]["name"], "Canvas");
}

// Records the background trips as the components hear them, with the game time.
class PauseLog : public ComponentOf<PauseLog> {
  public:
    std::vector<std::pair<bool, double>> events;

  protected:
    void OnApplicationPause(bool paused) override { events.push_back({paused, Time::timeAsDouble()}); }
};

TEST_F(ScriptDriverTest, BackgroundTripsAndAdFill) {
    auto* pauses = root->AddComponent<PauseLog>();
    std::vector<std::pair<std::string, bool>> fills;
    driver.onAdFill = [&](const std::string& kind, bool fills_) { fills.push_back({kind, fills_}); };
    host.frameDt = 0.25f;
    ASSERT_TRUE(driver.LoadText("wait 1\nbackground 2\nad-fill rewarded no\nad-fill banner yes\n"));
    Play(host, driver);
    EXPECT_TRUE(driver.error().empty()) << driver.error();
    ASSERT_EQ(pauses->events.size(), 2u);
    EXPECT_TRUE(pauses->events[0].first);
    EXPECT_FALSE(pauses->events[1].first);
    // Game time goes on in the background, as in a minimised window.
    EXPECT_DOUBLE_EQ(pauses->events[1].second - pauses->events[0].second, 2.0);
    EXPECT_FALSE(host.engine().isPaused());
    EXPECT_EQ(fills, (std::vector<std::pair<std::string, bool>>{{"rewarded", false}, {"banner", true}}));

    ScriptDriver noAds(host);
    ASSERT_TRUE(noAds.LoadText("ad-fill interstitial no\n"));
    Play(host, noAds);
    EXPECT_NE(noAds.error().find("line 1"), std::string::npos) << noAds.error();
}

// The UTC clock moves by whole seconds, a month at a time without rounding;
// game time goes on as usual.
TEST_F(ScriptDriverTest, AdvanceUtcMovesTheUtcClock) {
    host.engine().time().utcSource = [] { return int64_t{1700000000}; };
    ASSERT_TRUE(driver.LoadText("advance-utc 2592001\nadvance-utc -1\nquit\n"));
    Play(host, driver);
    EXPECT_TRUE(driver.error().empty()) << driver.error();
    EXPECT_EQ(host.engine().time().utcOffsetSeconds, 2592000);
    for (const char* bad : {"advance-utc", "advance-utc 1.5", "advance-utc soon", "advance-utc 1 2"}) {
        ScriptDriver d(host);
        EXPECT_FALSE(d.LoadText(std::string(bad) + "\n")) << bad;
        EXPECT_NE(d.error().find("line 1"), std::string::npos) << d.error();
    }
}

TEST_F(ScriptDriverTest, PickWithoutAPickerFailsAtItsLine) {
    ASSERT_TRUE(driver.LoadText("wait 0\npick cancel\n"));
    Play(host, driver);
    EXPECT_EQ(driver.exitStatus(), 1);
    EXPECT_NE(driver.error().find("line 2 \"pick cancel\""), std::string::npos) << driver.error();
}

}  // namespace
