/*
 * Checks the toasts, dialogs, picture picking, gallery saves and file sharing of ScriptedShare and
 * DesktopShare by stepping a real Engine one frame at a time. A test makes a request, steps
 * frames, and then reads what its callback wrote into local variables; many tests also look before
 * the frame, to show that nothing was answered too early. Taps and keys go through the engine's
 * input queue and act in the next frame. The fixture owns the engine and a temporary folder in
 * which the pictures, galleries and obstacles of each test are made, and TearDown clears both.
 * Game time moves only with the frames, so toast durations need no real waiting, while chooser
 * programs run in real time and are awaited by StepUntil.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/Text.h"
#include "platform/plugins/DesktopShare.h"
#include "platform/plugins/ScriptedShare.h"
#include "platform/services/AtomicFile.h"
#include "platform/services/ImageCodec.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Sixty steps make one game second, so a loop of 60 * 10 frames covers ten seconds of toasts.
constexpr float kFrame = 1 / 60.0f;

// What a pick's callback was handed. The flag tells a pick that ended without an image from one
// that has not been answered yet, as both leave the image null.
struct Picked {
    bool called = false;
    std::string reason;
    TexturePtr image;
};

class ShareTest : public ::testing::Test {
  protected:
    // The log is emptied first because tests search it with Debug::Contains, and a line left by an
    // earlier test would satisfy them.
    void SetUp() override {
        Debug::SetEcho(false);
        Debug::ClearLines();
        std::string pattern = (fs::temp_directory_path() / "avatar-share-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so it needs the string's own
        // writable buffer and not a constant.
        dir_ = ::mkdtemp(pattern.data());
    }
    void TearDown() override {
        // The locals of the test body are gone by now, while scene objects may still point to
        // them, as BackCounter does with its count; the roots go first so that nothing can use
        // them.
        engine.Clear();
        std::error_code ec;
        // Only the failed-save test makes this folder. It gets its permissions back so that its
        // contents can be removed, and the error code keeps the call from throwing in the tests
        // that have no such folder.
        fs::permissions(dir_ / "locked", fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
        Debug::SetEcho(true);
    }

    // A 3 x 2 picture, red in the lower-left pixel, as a PNG file.
    fs::path WritePicture(const std::string& name) {
        Texture2D t(3, 2);
        std::vector<Color> pixels(6, Color(0, 0, 1, 1));
        // Index 0 is pixel (0, 0). A picture that came back upside down would have blue there, so
        // the one red corner also checks the row order.
        pixels[0] = Color(1, 0, 0, 1);
        t.SetPixels(pixels);
        const auto png = ImageCodec::EncodePng(t);
        fs::path file = dir_ / name;
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
        return file;
    }

    // The callback keeps a reference to the Picked, which must therefore outlive any answer that
    // can still arrive.
    NativeShare::PickCallback Recorder(Picked& p) {
        return [&p](const std::string& reason, TexturePtr image) {
            p.called = true;
            p.reason = reason;
            p.image = std::move(image);
        };
    }

    // A screen that is one big button, to see which taps reach past the overlay.
    const int& ScreenUnderneath() {
        GameObject* screen = engine.CreateRoot("Screen");
        screen->AddComponent<Canvas>();
        GameObject* under = screen->CreateChild("under");
        // The button fills the whole canvas, so a tap anywhere counts unless something above takes
        // it.
        under->transform().Stretch();
        under->AddComponent<Image>();
        under->AddComponent<Button>()->onClick.AddListener([this] { ++screenTaps_; });
        // Returned by reference, so that the caller's variable follows later taps; a copy would
        // stay at 0.
        return screenTaps_;
    }

    // Press and release are queued together at one point and handled by a single frame. That frame
    // also moves game time on by one step, which counts towards a toast's duration.
    void Tap(Vector2 at) {
        engine.input().QueuePointer({PointerEvent::Type::Down, at});
        engine.input().QueuePointer({PointerEvent::Type::Up, at});
        engine.Frame(kFrame);
    }

    Engine engine;
    fs::path dir_;
    int screenTaps_ = 0;
};

TEST_F(ShareTest, PickerAnswersArriveInALaterFrame) {
    ScriptedShare share(engine, dir_ / "gallery");
    const fs::path picture = WritePicture("photo.png");
    // The name ends in .png but the content is text, so this case fails at decoding and not at the
    // file name.
    std::ofstream(dir_ / "notes.png") << "not a picture";

    struct Case {
        const char* what;
        std::function<bool()> answer;
        bool expectImage;
    };
    // The answers capture the share and the paths by reference and run only inside the loop below,
    // one for each pick.
    const std::vector<Case> cases = {
        {"a picture", [&] { return share.Pick(picture); }, true},
        {"cancelled", [&] { return share.PickCancel(); }, false},
        {"a damaged file", [&] { return share.Pick(dir_ / "notes.png"); }, false},
        {"a missing file", [&] { return share.Pick(dir_ / "gone.png"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picked picked;
        share.PickImage(1, {0, 0}, Recorder(picked));
        EXPECT_TRUE(share.pickPending());
        engine.Frame(kFrame);
        // True means that a pick was waiting for an answer, not that the file was usable: the
        // damaged and the missing file return true as well, and their failure arrives later as a
        // null image with a reason.
        ASSERT_TRUE(c.answer());
        EXPECT_FALSE(picked.called) << "never from inside the answering call";
        engine.Frame(kFrame);
        ASSERT_TRUE(picked.called);
        EXPECT_FALSE(share.pickPending());
        if (c.expectImage) {
            ASSERT_TRUE(picked.image);
            EXPECT_TRUE(picked.reason.empty());
            EXPECT_EQ(picked.image->width(), 3);
            EXPECT_EQ(picked.image->GetPixel(0, 0), Color(1, 0, 0, 1));
        } else {
            EXPECT_FALSE(picked.image);
            // A cancelled pick carries a reason too, so an empty reason goes with success alone.
            EXPECT_FALSE(picked.reason.empty());
        }
    }
    EXPECT_FALSE(share.Pick(picture)) << "nothing was asked for";
}

TEST_F(ShareTest, ToastsFollowEachOtherForTheirDurations) {
    ScriptedShare share(engine, dir_);
    share.ShowToast("first");
    share.ShowToast("second", NativeShare::ToastLength::Short);
    // All three are queued before the first frame. Their durations of 3.5, 2.0 and 3.5 seconds add
    // up to 9, which fits into the ten seconds stepped below.
    share.ShowToast("third");
    // Created after the toasts were asked for, so by order of creation alone this canvas would end
    // up as the last root.
    engine.CreateRoot("LaterScreen")->AddComponent<Canvas>();

    // When each text appears and goes, in game seconds.
    std::vector<std::pair<std::string, double>> changes;
    std::string shown;
    for (int i = 0; i < 60 * 10; ++i) {
        engine.Frame(kFrame);
        // Only changes are noted, so each entry holds the time of the first frame that showed the
        // new text.
        if (share.currentToast() != shown) {
            shown = share.currentToast();
            changes.emplace_back(shown, engine.time().time);
        }
    }
    // Three texts and the final empty one. A blank frame between two toasts would add entries and
    // fail here.
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].first, "first");
    EXPECT_EQ(changes[1].first, "second");
    EXPECT_EQ(changes[2].first, "third");
    EXPECT_EQ(changes[3].first, "");
    // Changes are seen only at frame ends, so a duration may be off by one step; the extra
    // hundredth allows for rounding, about 0.0168 seconds in all.
    EXPECT_NEAR(changes[1].second - changes[0].second, 3.5, kFrame * 1.01);
    EXPECT_NEAR(changes[2].second - changes[1].second, 2.0, kFrame * 1.01);
    EXPECT_NEAR(changes[3].second - changes[2].second, 3.5, kFrame * 1.01);

    // Drawn over the screen created after it, and gone once the queue is empty.
    EXPECT_EQ(engine.roots().back()->name, SceneShare::kOverlayName);
    // The overlay itself stays in the scene; only its toast is removed.
    EXPECT_EQ(engine.FindObject(SceneShare::kOverlayName)->Find("Toast"), nullptr);
}

TEST_F(ShareTest, ToastShowsItsTextNearTheBottomWithoutTakingTaps) {
    ScriptedShare share(engine, dir_);
    const int& taps = ScreenUnderneath();

    share.ShowToast("Avatar saved");
    engine.Frame(kFrame);
    GameObject* toast = engine.FindObject(SceneShare::kOverlayName)->Find("Toast");
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->GetComponentInChildren<Text>()->text, "Avatar saved");
    const Rect box = toast->transform().WorldRect();
    // Heights grow upwards, so the top edge lying below a quarter of the screen puts the whole box
    // near the bottom.
    EXPECT_LT(box.yMax(), engine.screenHeight * 0.25f);
    Tap(box.center());
    EXPECT_EQ(taps, 1);
}

TEST_F(ShareTest, AnActionToastComesAtOnceAndOnlyItsButtonTakesATap) {
    ScriptedShare share(engine, dir_);
    const int& taps = ScreenUnderneath();
    int undone = 0;
    share.ShowToast("Avatar saved");
    // This frame puts the first toast on screen, so that the action toast below has something to
    // replace.
    engine.Frame(kFrame);
    // Queued ahead of the action toast, which must pass it without dropping it: it is expected on
    // screen once the action toast has ended.
    share.ShowToast("waiting");
    share.ShowActionToast("Avatar cleared", "Undo", [&undone] { ++undone; });
    engine.Frame(kFrame);
    EXPECT_EQ(share.currentToast(), "Avatar cleared") << "in place of the toast on screen";
    GameObject* toast = engine.FindObject(SceneShare::kOverlayName)->Find("Toast");
    ASSERT_NE(toast, nullptr);
    GameObject* action = toast->Find("ToastAction");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetComponentInChildren<Text>()->text, "Undo");
    const Rect box = toast->transform().WorldRect(), button = action->transform().WorldRect();
    EXPECT_TRUE(box.x <= button.x && button.xMax() <= box.xMax() + 0.5f) << "the button is inside the toast";
    // Beside the button the toast lets the tap through; the button runs its action once and ends the toast.
    Tap({box.x + 4, box.center().y});
    EXPECT_EQ(taps, 1);
    Tap(button.center());
    EXPECT_EQ(undone, 1);
    // Still 1 from the tap beside the button, so the button's own tap did not reach the screen
    // underneath as well.
    EXPECT_EQ(taps, 1);
    engine.Frame(kFrame);
    EXPECT_EQ(share.currentToast(), "waiting") << "the queue goes on";

    // Left alone, it goes after its time, its action not run.
    share.ShowActionToast("Layer cleared", "Undo", [&undone] { ++undone; });
    // Five game seconds outlast the action toast. The count stays at 1 from the earlier tap, and
    // with the toast gone there is no action left to press.
    for (int i = 0; i < 60 * 5; ++i) engine.Frame(kFrame);
    EXPECT_EQ(undone, 1);
    EXPECT_FALSE(share.PressToastAction());
}

TEST_F(ShareTest, AlertIsModalAndReportsItsButtonLabel) {
    ScriptedShare share(engine, dir_);
    const int& taps = ScreenUnderneath();

    std::vector<std::string> pressed;
    share.ShowAlert("Avatar saved", "The picture is in your gallery.", "OK",
                    [&](const std::string& label) { pressed.push_back("1:" + label); });
    // Asked for while the first alert is still waiting, so it has to queue. The prefixes 1 and 2
    // show which completion ran and in what order.
    share.ShowAlert("Second", "", "Fine", [&](const std::string& label) { pressed.push_back("2:" + label); });
    engine.Frame(kFrame);
    ASSERT_TRUE(share.dialogShown());
    EXPECT_EQ(share.dialogTitle(), "Avatar saved");

    Tap({10, 10});  // on the dim layer around the panel
    EXPECT_EQ(taps, 0);
    EXPECT_TRUE(pressed.empty());

    GameObject* button = engine.FindObject("DialogButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetComponentInChildren<Text>()->text, "OK");
    Tap(button->transform().WorldRect().center());
    // The completion ran within the frame that handled the tap; the next alert is looked for only
    // after one more frame.
    EXPECT_EQ(pressed, (std::vector<std::string>{"1:OK"}));
    engine.Frame(kFrame);
    EXPECT_EQ(share.dialogTitle(), "Second");
    // The button is looked up again, because the pointer from the first dialog need not be valid
    // once that dialog has closed.
    Tap(engine.FindObject("DialogButton")->transform().WorldRect().center());
    EXPECT_EQ(pressed, (std::vector<std::string>{"1:OK", "2:Fine"}));
    EXPECT_EQ(taps, 0);
    engine.Frame(kFrame);
    EXPECT_FALSE(share.dialogShown());
    EXPECT_EQ(engine.FindObject("Dialog"), nullptr);
}

TEST_F(ShareTest, GallerySaveWritesAUniquePngAndReportsSuccess) {
    // Neither of the two folders exists yet, so the save has to create the whole path.
    const fs::path gallery = dir_ / "Pictures" / "Avatar Maker";
    ScriptedShare share(engine, gallery);
    Texture2D picture(4, 4);
    // A single pixel off the centre shows that the position survives the file: in a picture four
    // pixels high, a vertical flip would move it from row 2 to row 1.
    picture.SetPixel(1, 2, Color(0, 1, 0, 1));

    std::vector<bool> results;
    share.SaveToGallery(picture, [&](bool saved) { results.push_back(saved); });
    // Saved straight after the first, very likely within the same second, so a name made from the
    // time alone would not keep the two apart.
    share.SaveToGallery(picture, [&](bool saved) { results.push_back(saved); });
    EXPECT_TRUE(results.empty());
    engine.Frame(kFrame);
    EXPECT_EQ(results, (std::vector<bool>{true, true}));

    std::vector<fs::path> files;
    // Every entry of the folder is counted, so a temporary file left behind would make the number
    // exceed two.
    for (const auto& entry : fs::directory_iterator(gallery)) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 2u) << "two saves, two files, no temporary left";
    for (const fs::path& file : files) {
        EXPECT_EQ(file.extension(), ".png");
        DecodedImage back = SceneShare::LoadPicture(file);
        ASSERT_TRUE(back) << back.error;
        EXPECT_EQ(back.texture->GetPixel(1, 2), Color(0, 1, 0, 1));
    }
    EXPECT_EQ(share.lastSavedFile().parent_path(), gallery);
}

// Links planted in the gallery under the names the next save would take (the
// picture and the temporary file earlier versions used), pointing to files
// not yet there, are neither written through nor replaced: nothing appears
// outside the gallery, and the picture goes to a name of its own in it.
TEST_F(ShareTest, GallerySaveNeverWritesThroughAPlantedLink) {
    const fs::path gallery = dir_ / "Pictures";
    fs::create_directories(gallery);
    const fs::path outside = dir_ / "outside.png", outsideTemporary = dir_ / "outside.tmp";
    // The save may fall into a later second than this loop, so names are taken for the current
    // second and the two after it. The end is read afresh on each pass and moves along if the
    // clock ticks meanwhile.
    for (std::time_t t = std::time(nullptr); t <= std::time(nullptr) + 2; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        const std::string name = std::string("avatar-") + stamp + ".png";
        // The targets do not exist, and fs::exists follows links, so the checks on them below turn
        // true only if something was written through a link.
        fs::create_symlink(outside, gallery / name);
        fs::create_symlink(outsideTemporary, gallery / (name + ".tmp"));
    }
    ScriptedShare share(engine, gallery);
    Texture2D picture(4, 4);
    bool saved = false;
    share.SaveToGallery(picture, [&](bool ok) { saved = ok; });
    engine.Frame(kFrame);
    EXPECT_TRUE(saved);
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(outsideTemporary));
    // is_symlink looks at the entry itself without following it, so a save that ended on one of
    // the planted names would be caught here.
    EXPECT_FALSE(fs::is_symlink(share.lastSavedFile()));
    EXPECT_EQ(share.lastSavedFile().parent_path(), gallery);
    EXPECT_TRUE(SceneShare::LoadPicture(share.lastSavedFile()));
}

// Two copies of the program saving to the gallery in the same second: the
// second copy's whole save falls between the first one's choice of a name
// and its taking it. The first finds the name taken and takes the next one,
// so both pictures are kept.
TEST_F(ShareTest, TwoCopiesSavingInOneSecondKeepBothPictures) {
    const fs::path gallery = dir_ / "Pictures";
    ScriptedShare first(engine, gallery), second(engine, gallery);
    Texture2D red(4, 4), blue(4, 4);
    red.SetPixel(0, 0, Color(1, 0, 0, 1));
    blue.SetPixel(0, 0, Color(0, 0, 1, 1));
    int saved = 0;
    bool raced = false;
    // The hook runs at the steps of an atomic write, and returning 0 lets the step go on. Waiting
    // for the first rename in the gallery places the second save after the first has chosen its
    // name and before it takes it.
    AtomicFile::SetStepHook([&](AtomicFile::Step step, const fs::path& path) {
        if (step == AtomicFile::Step::Rename && !raced && path.parent_path() == gallery) {
            // Set before the nested save, which reaches this same hook; otherwise each save would
            // start another without end.
            raced = true;
            second.SaveToGallery(blue, [&](bool ok) { saved += ok; });
        }
        return 0;
    });
    first.SaveToGallery(red, [&](bool ok) { saved += ok; });
    // The hook is shared by all atomic writes and refers to locals of this test, so it must not
    // outlive them. It can go before the frame because the file is written inside SaveToGallery;
    // only the completion waits for the frame.
    AtomicFile::SetStepHook(nullptr);
    engine.Frame(kFrame);
    ASSERT_TRUE(raced);
    EXPECT_EQ(saved, 2);
    std::vector<Color> corners;
    for (const auto& entry : fs::directory_iterator(gallery)) {
        DecodedImage back = SceneShare::LoadPicture(entry.path());
        ASSERT_TRUE(back) << entry.path() << ": " << back.error;
        corners.push_back(back.texture->GetPixel(0, 0));
    }
    ASSERT_EQ(corners.size(), 2u) << "one picture replaced the other";
    // A directory is listed in no fixed order, so the corners are only compared with each other.
    EXPECT_NE(corners[0], corners[1]);
}

// A gallery save that a crash stopped leaves its temporary file in the
// pictures folder. The next start removes this program's own old ones there,
// and nothing else of the folder: not a younger one (a save of another copy
// under way), not another program's file, not a picture.
TEST_F(ShareTest, OldTemporariesOfGallerySavesAreRemovedAtStart) {
    const fs::path gallery = dir_ / "Pictures";
    fs::create_directories(gallery);
    // A file must have both the right form of name and the age to be removed: the .holiday
    // temporary is old but has another name, and the one ending in 7hh2m1p0 has the name but was
    // written just now.
    const struct {
        const char* name;
        bool old;
        bool removed;
    } entries[] = {
        {".avatar-20250101-101010.png.tmp-k3x9a0qz", true, true},
        {".avatar-20250101-101010-2.png.tmp-0000abcd", true, true},
        {".avatar-20250101-101011.png.tmp-7hh2m1p0", false, false},
        {".holiday.png.tmp-k3x9a0qz", true, false},
        {"holiday.png.tmp", true, false},
        {"avatar-20250101-101010.png", true, false},
    };
    for (const auto& e : entries) {
        // The stream closes at the end of the statement, before the time is set back; a later
        // close would write the content then and make the file new again.
        std::ofstream(gallery / e.name) << "x";
        if (e.old)
            fs::last_write_time(gallery / e.name, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    // Constructing the share does the removal, with no save and no frame needed.
    ScriptedShare share(engine, gallery);
    for (const auto& e : entries) EXPECT_EQ(fs::exists(gallery / e.name), !e.removed) << e.name;
}

TEST_F(ShareTest, FailedGallerySaveReportsFalseAndWritesNothing) {
    // No folder can be created below a plain file. Its single byte is checked at the end, to show
    // that the save did not replace it either.
    std::ofstream(dir_ / "plain-file") << "x";
    fs::create_directories(dir_ / "locked");
    // Reading and entering are allowed but writing is not, so the folder can be listed while no
    // file can be created in it.
    fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        const char* what;
        fs::path gallery;
        fs::path mustStayEmpty;
    };
    // An empty third field means that the gallery folder itself must not come into being;
    // otherwise the named folder exists already and must stay empty.
    std::vector<Case> cases = {{"folder below a plain file", dir_ / "plain-file" / "Avatar Maker", {}},
                               {"folder in a file system of its own", "/proc/avatar-maker-gallery", {}}};
    // The superuser writes through permissions, so the read-only folder only counts for others.
    if (::geteuid() != 0) cases.push_back({"read-only folder", dir_ / "locked", dir_ / "locked"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedShare share(engine, c.gallery);
        // Optional, so that a completion that never ran is told apart from one that reported
        // false.
        std::optional<bool> result;
        share.SaveToGallery(Texture2D(2, 2), [&](bool saved) { result = saved; });
        engine.Frame(kFrame);
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(*result);
        EXPECT_TRUE(share.lastSavedFile().empty());
        std::error_code ec;
        if (c.mustStayEmpty.empty())
            EXPECT_FALSE(fs::exists(c.gallery, ec));
        else
            EXPECT_TRUE(fs::is_empty(c.mustStayEmpty, ec));
        EXPECT_TRUE(Debug::Contains("not saved to the gallery"));
    }
    EXPECT_EQ(fs::file_size(dir_ / "plain-file"), 1u);
}

TEST_F(ShareTest, ShareSheetRecordsTheTextAndNeedsAnExistingFile) {
    ScriptedShare share(engine, dir_);
    const fs::path file = WritePicture("shared-avatar.png");
    std::vector<bool> results;
    share.ShareFile("Look at my avatar", file.string(), {}, {0, 0}, [&](bool ok) { results.push_back(ok); });
    share.ShareFile("again", (dir_ / "missing.png").string(), {}, {0, 0},
                    [&](bool ok) { results.push_back(ok); });
    EXPECT_TRUE(results.empty());
    engine.Frame(kFrame);
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    // The share of the missing file counts too, and its text is the last one recorded, although it
    // reported false.
    EXPECT_EQ(share.shareCount(), 2);
    EXPECT_EQ(share.lastShareText(), "again");
}

TEST_F(ShareTest, LeavingTheSceneDropsItsDialogsAndCompletions) {
    ScriptedShare share(engine, dir_);
    Picked picked;
    bool alerted = false;
    share.PickImage(1, {0, 0}, Recorder(picked));
    share.ShowAlert("t", "m", "OK", [&](const std::string&) { alerted = true; });
    // Lets the alert come up, so that the scene is cleared with a dialog open and a pick pending.
    engine.Frame(kFrame);
    engine.Clear();  // a scene switch: every root goes, the overlay with them

    EXPECT_FALSE(share.pickPending());
    EXPECT_FALSE(share.dialogShown());
    EXPECT_FALSE(share.Pick(WritePicture("late.png")));
    share.ShowToast("after");  // a new overlay is made on demand
    // The callbacks get one more frame in which they could run. Both flags staying false shows
    // that the requests were dropped, not answered as cancelled.
    engine.Frame(kFrame);
    EXPECT_EQ(share.currentToast(), "after");
    EXPECT_NE(engine.FindObject(SceneShare::kOverlayName), nullptr);
    EXPECT_FALSE(picked.called);
    EXPECT_FALSE(alerted);
}

// Steps frames until the condition holds, letting real time pass for a helper program.
bool StepUntil(Engine& engine, const std::function<bool()>& done) {
    // Measured in real time, since a child process does not follow game time. When it runs out the
    // caller gets false and its assertion fails, so a stuck program cannot hang the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        engine.Frame(kFrame);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

TEST_F(ShareTest, DesktopChooserRunsBesideTheFrameLoop) {
    DesktopShare share(engine, dir_);
    const fs::path picture = WritePicture("chosen photo.png");  // a space: no shell may split it

    // Acts as a chooser that prints the chosen path and a line end, then exits with success.
    share.chooserCommand = {"printf", "%s\n", picture.string()};
    Picked chosen;
    share.PickImage(1, {0, 0}, Recorder(chosen));
    ASSERT_TRUE(StepUntil(engine, [&] { return chosen.called; }));
    ASSERT_TRUE(chosen.image) << chosen.reason;
    EXPECT_EQ(chosen.image->height(), 2);

    // This program prints nothing and exits with a failure status, which must end the pick without
    // an image.
    share.chooserCommand = {"false"};  // the user closed the chooser
    Picked closed;
    share.PickImage(1, {0, 0}, Recorder(closed));
    ASSERT_TRUE(StepUntil(engine, [&] { return closed.called; }));
    EXPECT_FALSE(closed.image);

    // A file dropped on the window while the chooser is open answers and closes it.
    share.chooserCommand = {"sleep", "30"};
    Picked dropped;
    share.PickImage(1, {0, 0}, Recorder(dropped));
    engine.Frame(kFrame);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(share.DeliverPickedFile(picture.string()));
    // The program would sleep for 30 seconds, so returning within five shows that delivering the
    // file does not wait for it to finish by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    engine.Frame(kFrame);
    EXPECT_TRUE(dropped.image);
}

TEST_F(ShareTest, DesktopWithoutChooserAsksForADropAndCanBeCancelled) {
    DesktopShare share(engine, dir_);
    // An empty command stands for a desktop without a chooser; the pick then opens a dialog, whose
    // button cancels it.
    share.chooserCommand.clear();
    Picked picked;
    share.PickImage(1, {0, 0}, Recorder(picked));
    engine.Frame(kFrame);
    ASSERT_TRUE(share.dialogShown());
    Tap(engine.FindObject("DialogButton")->transform().WorldRect().center());
    engine.Frame(kFrame);
    EXPECT_TRUE(picked.called);
    EXPECT_FALSE(picked.image);
    EXPECT_FALSE(share.dialogShown());
}

TEST_F(ShareTest, DesktopShareSheetShowsTheTextAndCopiesIt) {
    DesktopShare share(engine, dir_);
    std::string clipboard;
    // Replaces the real clipboard, so the test needs no desktop session and can read back what was
    // copied.
    share.copyToClipboard = [&](const std::string& text) {
        clipboard = text;
        return true;
    };
    const fs::path file = WritePicture("shared-avatar.png");
    std::optional<bool> result;
    share.ShareFile("Made with Avatar Maker", file.string(), {}, {0, 0}, [&](bool ok) { result = ok; });
    engine.Frame(kFrame);
    EXPECT_EQ(clipboard, "Made with Avatar Maker");
    ASSERT_TRUE(share.dialogShown());
    EXPECT_NE(share.dialogMessage().find(file.string()), std::string::npos);
    EXPECT_FALSE(result.has_value()) << "the sheet is open until it is closed";
    // Pressing through this call runs the completion at once: the result is checked without a
    // frame in between.
    EXPECT_TRUE(share.PressDialogButton());
    EXPECT_EQ(result, std::optional<bool>(true));
}

TEST_F(ShareTest, TheBackKeyClosesEachDialogAsItsButtonWould) {
    DesktopShare share(engine, dir_);
    share.chooserCommand.clear();
    share.copyToClipboard = [](const std::string&) { return true; };
    const fs::path file = WritePicture("shared-avatar.png");
    int editorBackKeys = 0;
    GameObject* screen = engine.CreateRoot("Screen");
    // Stands for the editor's own back-key handling, which runs in Update.
    struct BackCounter : ComponentOf<BackCounter> {
        int* count = nullptr;
        void Update() override {
            if (Input::GetKeyDown(KeyCode::Escape)) ++*count;
        }
    };
    screen->AddComponent<BackCounter>()->count = &editorBackKeys;
    // The first frame delivers the key; the second gives a queued dialog time to appear, as the
    // check for the second alert needs.
    auto back = [&] {
        engine.input().QueueKeyDown(KeyCode::Escape);
        engine.Frame(kFrame);
        engine.Frame(kFrame);
    };

    std::optional<bool> shared;
    share.ShareFile("text", file.string(), {}, {0, 0}, [&](bool ok) { shared = ok; });
    engine.Frame(kFrame);
    ASSERT_TRUE(share.dialogShown());
    back();
    EXPECT_FALSE(share.dialogShown());
    EXPECT_EQ(shared, std::optional<bool>(true));

    Picked picked;
    share.PickImage(1, {0, 0}, Recorder(picked));
    engine.Frame(kFrame);
    ASSERT_TRUE(share.dialogShown());
    back();
    EXPECT_TRUE(picked.called);
    EXPECT_FALSE(picked.image) << "the prompt's back key cancels the pick";

    std::string pressed;
    share.ShowAlert("Saved", "The picture is saved.", "OK",
                    [&](const std::string& label) { pressed = label; });
    // An alert may come without a completion; closing it must work all the same.
    share.ShowAlert("Second", "", "OK", nullptr);
    engine.Frame(kFrame);
    back();
    EXPECT_EQ(pressed, "OK");
    EXPECT_EQ(share.dialogTitle(), "Second") << "one dialog per key press";
    // Three dialogs have been closed by the key so far: the share sheet, the drop prompt and the
    // first alert.
    EXPECT_EQ(editorBackKeys, 0) << "the scene never saw a key a dialog took";
    back();
    EXPECT_FALSE(share.dialogShown());
    back();
    // Exactly one, from the last press: the press that closed the second alert was not counted
    // either.
    EXPECT_EQ(editorBackKeys, 1) << "without a dialog the key reaches the scene";
}

TEST_F(ShareTest, TheGalleryAlertNamesTheFolderAndOpensIt) {
    ScriptedShare share(engine, dir_ / "gallery");
    ShareTexts texts;
    texts.savedIn = "In {0}";
    texts.openFolder = "Show";
    share.SetTexts(texts);
    Texture2D picture(2, 2);
    std::string pressed;
    share.SaveToGallery(picture, [&](bool saved) {
        ASSERT_TRUE(saved);
        // Shown from inside the save's completion, which is what ties this alert to the save and
        // gives it the folder line and the second button.
        share.ShowAlert("Saved", "The picture is saved.", "OK",
                        [&](const std::string& label) { pressed = label; });
    });
    engine.Frame(kFrame);
    // The first frame runs the save's completion, which only queues the alert; this one brings it
    // on screen.
    engine.Frame(kFrame);
    ASSERT_TRUE(share.dialogShown());
    // The folder takes the place of {0}, between a Unicode left-to-right isolate and its end mark,
    // so that the path keeps its order inside right-to-left text.
    EXPECT_EQ(share.dialogMessage(),
              "The picture is saved.\n\nIn \u2066" + (dir_ / "gallery").string() + "\u2069");
    EXPECT_EQ(share.dialogSecondButton(), "Show");
    EXPECT_TRUE(share.PressDialogSecondButton());
    // ScriptedShare records the folder it was asked to open, so the test can compare it.
    EXPECT_EQ(share.openedFolders(), std::vector<fs::path>{dir_ / "gallery"});
    EXPECT_EQ(pressed, "Show") << "the alert's completion runs either way";

    // An alert that answers no gallery save has its one button.
    share.ShowAlert("Hello", "", "OK", nullptr);
    engine.Frame(kFrame);
    EXPECT_EQ(share.dialogSecondButton(), "");
}

}  // namespace
