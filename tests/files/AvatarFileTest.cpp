/*
 * Checks how an avatar is written to text, read back, and refused when a file makes no sense. The
 * fixture tests write a small layer catalogue and part pictures, start an editor on them, change
 * its layers, and then compare the saved text, the layers after a load, the toasts and the log.
 * Saves and loads go through AvatarFile, while the number format is also tested alone. The editor,
 * its data folder, the recorded toasts and the log lines carry over from step to step, so toasts
 * or log lines are emptied before a step whose messages are checked.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FilesFixture.h"
#include "files/AvatarFile.h"
#include "files/InvariantNumber.h"
#include "platform/services/AtomicFile.h"
#include "support/Forked.h"

using filestest::FilesTest;
using filestest::ReadText;

namespace {

using Parts = std::vector<int32_t>;

const engine::Color kRed(1, 0, 0, 1);
const engine::Color kGreen(0, 1, 0, 1);
const engine::Color kBlue(0, 0, 1, 1);

// A background, a recolourable multiselect hair layer, optional brows that
// follow the hair colour, eyes with a colour of their own and optional glasses.
const char* const kCatalogue =
    "<parts>"
    "<l file='background' z='0'/>"
    "<l file='hair' z='30' multiselect='true' colorize='true'/>"
    "<l file='brows' z='20' tag='hair' nullable='true'/>"
    "<l file='eyes' z='25' colorize='true' nullable='true'/>"
    "<l file='glasses' z='40' nullable='true'/>"
    "</parts>";

class AvatarFileTest : public FilesTest {
  protected:
    // The catalogue and the pictures have to be on disk before Start(), because the editor builds
    // its layers from them. Eight pictures per layer cover the part numbers the tests select,
    // which go up to 7.
    Layers* StartWith(const std::string& catalogue) {
        assets.Text("xml/avatar.xml", catalogue);
        for (const char* t : {"background", "hair", "brows", "eyes", "glasses"}) assets.SquareParts(t, 8);
        return Start();
    }
    // A failed ASSERT returns from this helper only. The test that called it is marked as failed
    // but still runs on to its next line.
    void Save(const std::string& name) { ASSERT_TRUE(AvatarFile::SaveAvatar(editor(), name)); }
    // Takes the file's own name: the empty name that stands for the automatic save is not
    // translated here, so callers pass "autoSave" for it.
    std::string Saved(const std::string& name) { return ReadText(DataFile(name + ".avatar")); }
};

// One edit made on a freshly started editor, and the complete text the save must then produce,
// spaces and line breaks included.
struct DocumentCase {
    const char* name;
    const char* catalogue;  // null: kCatalogue
    std::function<void(Layers&)> edit;
    const char* expected;
};

TEST_F(AvatarFileTest, DocumentsAreWrittenByteForByte) {
    const DocumentCase cases[] = {
        {"no visible layer and no colour", "<parts><l file='glasses' z='1' nullable='true'/></parts>",
         [](Layers&) {}, "{\n\"parts\" : [\n],\n\"colors\" : [\n]\n}"},
        {"parts in selection order, one colour; the background's own white is left out", nullptr,
         [](Layers& l) {
             // White is a layer's uncoloured state, so setting it must not add an entry to the
             // colour list.
             l.layersDictionary.Find("background")->SetColor("background", engine::Color::white());
             l.layersDictionary.Find("background")->SetPart(4);
             l.layersDictionary.Find("hair")->SetPart(0);
             l.layersDictionary.Find("hair")->SetPart(7);
             // Seven significant digits are written: 128 / 255 = 0.50196078 becomes 0.5019608, and
             // 64 / 255 = 0.25098039 becomes 0.2509804.
             l.changeColor("hair", engine::Color(128 / 255.0f, 64 / 255.0f, 0, 1));
         },
         "{\n\"parts\" : [\n"
         "{\"title\" : \"background\", \"parts\" : [4]},\n"
         "{\"title\" : \"hair\", \"parts\" : [0, 7]}\n"
         "],\n\"colors\" : [\n"
         "{\"tag\" : \"hair\", \"color\" : [0.5019608, 0.2509804, 0, 1]}\n"
         "]\n}"},
        {"a visible layer with nothing selected", nullptr,
         [](Layers& l) { l.layersDictionary.Find("glasses")->ChangeVisible(true); },
         "{\n\"parts\" : [\n"
         "{\"title\" : \"background\", \"parts\" : [0]},\n"
         "{\"title\" : \"glasses\", \"parts\" : []}\n"
         "],\n\"colors\" : [\n]\n}"},
        {"a key held by two layers: placed by the deeper, coloured by the later", nullptr,
         [](Layers& l) {
             // None of these three layers has a part selected, so the parts list names the
             // background alone, yet their colours are still saved. Walking up by depth, brows
             // puts "hair" first in the list, eyes adds "eyes", and hair then replaces red with
             // blue without moving the entry.
             l.layersDictionary.Find("brows")->SetColor("hair", kRed);   // z 20
             l.layersDictionary.Find("eyes")->SetColor("eyes", kGreen);  // z 25
             l.layersDictionary.Find("hair")->SetColor("hair", kBlue);   // z 30
         },
         "{\n\"parts\" : [\n"
         "{\"title\" : \"background\", \"parts\" : [0]}\n"
         "],\n\"colors\" : [\n"
         "{\"tag\" : \"hair\", \"color\" : [0, 0, 1, 1]},\n"
         "{\"tag\" : \"eyes\", \"color\" : [0, 1, 0, 1]}\n"
         "]\n}"},
        {"components in the general format", nullptr,
         [](Layers& l) { l.changeColor("eyes", engine::Color(1, 0.5f, 1 / 255.0f, 0.00001f)); },
         "{\n\"parts\" : [\n"
         "{\"title\" : \"background\", \"parts\" : [0]}\n"
         "],\n\"colors\" : [\n"
         "{\"tag\" : \"eyes\", \"color\" : [1, 0.5, 0.003921569, 1E-05]}\n"
         "]\n}"},
        {"a custom background", nullptr,
         [](Layers& l) {
             // A custom picture has no part number. The document holds the lowest 32-bit integer
             // in its place, the value of Layer::kCustomImage, and the picture itself goes into a
             // file of its own.
             l.layersDictionary.Find("background")->SetCustomImage(std::make_shared<engine::Texture2D>(4, 4));
         },
         "{\n\"parts\" : [\n"
         "{\"title\" : \"background\", \"parts\" : [-2147483648]}\n"
         "],\n\"colors\" : [\n]\n}"},
    };
    for (const DocumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp() once for this test, so each round first closes the
        // open editor and then opens a new one. The last SetUp() is matched by the framework's own
        // TearDown().
        TearDown();
        SetUp();
        StartWith(c.catalogue ? c.catalogue : kCatalogue);
        c.edit(editor());
        Save("slot1");
        EXPECT_EQ(Saved("slot1"), c.expected);
    }
    // The empty avatar reads back as a JSON object with both lists present and empty.
    const nlohmann::json empty = nlohmann::json::parse(cases[0].expected);
    EXPECT_EQ(empty,
              (nlohmann::json{{"parts", nlohmann::json::array()}, {"colors", nlohmann::json::array()}}));
}

// Exponents from -4 to 6 are written out plainly and others in scientific form: 0.0001 stays as it
// is while 0.00001 becomes 1E-05, and 1234567 stays while 12345678 is rounded to seven digits,
// 1.234568E+07. Negative zero and NaN both come out as 0, so the text remains a valid JSON number.
TEST(InvariantNumberTest, GeneralFormatWithSevenDigits) {
    const std::pair<float, const char*> cases[] = {
        {1, "1"},
        {0.5f, "0.5"},
        {1 / 255.0f, "0.003921569"},
        {0.00001f, "1E-05"},
        {0.0001f, "0.0001"},
        {0, "0"},
        {-0.0f, "0"},
        {0.1234567f, "0.1234567"},
        {1234567, "1234567"},
        {12345678, "1.234568E+07"},
        {-0.25f, "-0.25"},
        {NAN, "0"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(InvariantNumber::Format(value), text) << value;
}

TEST_F(AvatarFileTest, AutomaticAndSlotSaves) {
    StartWith(kCatalogue);
    // Starting the editor may log lines of its own. Emptying the log here ties the checks below to
    // this save.
    engine::Debug::ClearLines();
    Save("");
    // A preview would be made by a task over later frames, so a few frames pass before its absence
    // is checked.
    Step(3);
    EXPECT_TRUE(std::filesystem::exists(DataFile("autoSave.avatar")));
    EXPECT_FALSE(std::filesystem::exists(DataFile("autoSave.avatarPreview")));
    EXPECT_TRUE(share.toasts.empty());
    EXPECT_TRUE(engine::Debug::Contains("Avatar Saved"));
    // The log names each layer with its visibility and its selected parts. Nothing follows "False"
    // for the glasses because their selection is empty.
    EXPECT_TRUE(engine::Debug::Contains("background - True 0"));
    EXPECT_TRUE(engine::Debug::Contains("glasses - False "));

    Save("slot3");
    // Comparing the whole list also proves that the automatic save before it added no toast.
    EXPECT_EQ(share.toasts, std::vector<std::string>{"Avatar saved"});
    EXPECT_TRUE(std::filesystem::exists(DataFile("slot3.avatar")));
}

// A save that cannot write keeps the earlier document and picture, and says
// so: the automatic save too, since the user would otherwise meet the older
// avatar at the next start without a word.
TEST_F(AvatarFileTest, FailedWritesKeepTheEarlierSave) {
    struct Case {
        const char* name;
        std::string save;     // "" is the automatic save
        std::string blocked;  // the staged file whose write fails
        std::vector<std::string> toasts;
    };
    // The staged files carry the final name plus ".new". Blocking either the document or the
    // picture covers a failure in each of the two files that one save writes.
    const Case cases[] = {
        {"slot document", "slot1", "slot1.avatar.new", {"Couldn't save"}},
        {"slot background picture", "slot1", "slot1_bg.bg.new", {"Couldn't save"}},
        {"automatic save", "", "autoSave.avatar.new", {"Couldn't save"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        StartWith(kCatalogue);
        const std::string name = c.save.empty() ? "autoSave" : c.save;
        // With a custom background the save writes two files, the document and the picture, and
        // both must survive the failed save that follows.
        L("background").SetCustomImage(std::make_shared<engine::Texture2D>(4, 4));
        Save(c.save);
        // Lets the tasks of this first save move on before running tasks are counted below.
        Step(3);
        const std::string document = Saved(name);
        const std::string picture = ReadText(DataFile(name + "_bg.bg"));

        // A folder where the staged file should go makes its write fail.
        std::filesystem::create_directory(DataFile(c.blocked));
        // Each change would show on disk if it got through: an 8 x 8 picture differs from the
        // saved 4 x 4 one, and the glasses add an entry to the document.
        L("background").SetPart(3);
        L("background").SetCustomImage(std::make_shared<engine::Texture2D>(8, 8));
        L("glasses").SetPart(2);
        share.toasts.clear();
        engine::Debug::ClearLines();
        const size_t tasks = engine.runningTaskCount();
        EXPECT_FALSE(AvatarFile::SaveAvatar(editor(), c.save));
        EXPECT_EQ(engine.runningTaskCount(), tasks);  // no save preview is taken
        // Both files are compared in every case. When only the picture is blocked, the new
        // document must not be put in place either, or the pair on disk would no longer belong
        // together.
        EXPECT_EQ(Saved(name), document);
        EXPECT_EQ(ReadText(DataFile(name + "_bg.bg")), picture);
        EXPECT_EQ(share.toasts, c.toasts);
        EXPECT_FALSE(engine::Debug::Contains("Avatar Saved"));
        bool logged = false;
        // The message has to be an error and has to name the save, so that the log tells which
        // file was not written.
        for (const auto& line : engine::Debug::Lines())
            logged |= line.level == engine::LogLevel::Error && line.text.find(name) != std::string::npos;
        EXPECT_TRUE(logged);
    }
}

TEST_F(AvatarFileTest, ManualLoadClearsFirstAutomaticLoadToggles) {
    StartWith(kCatalogue);
    L("glasses").SetPart(1);
    L("hair").SetPart(2);
    L("hair").SetPart(5);
    Save("slot1");
    share.toasts.clear();

    // Onto an avatar that already shows the saved optional parts: an automatic
    // load takes them off again, a manual one gives the saved avatar.
    AvatarFile::LoadAvatar(editor(), false, "slot1");
    EXPECT_EQ(L("glasses").GetCurrentParts(), Parts{});
    EXPECT_EQ(L("hair").GetCurrentParts(), Parts{});
    EXPECT_TRUE(share.toasts.empty());

    // Leaves a state in which a missing clear would be noticed: toggling the saved parts onto it
    // would take the glasses off and turn hair {5} into {2} instead of {2, 5}.
    L("glasses").SetPart(1);
    L("hair").SetPart(5);
    // The editor says a manual load loaded (the second one, of the same avatar, too).
    for (int round = 0; round < 2; ++round) {
        editor().LoadAvatar(true, "slot1");
        EXPECT_EQ(L("glasses").GetCurrentParts(), Parts{1});
        EXPECT_EQ(L("hair").GetCurrentParts(), (Parts{2, 5}));
    }
    EXPECT_EQ(share.toasts, (std::vector<std::string>{"Avatar loaded", "Avatar loaded"}));

    // No file: a manual load still clears, and says nothing.
    editor().LoadAvatar(true, "slot9");
    // The glasses were on after the loads above, so an empty selection shows that clearing happens
    // even when there is no file to read.
    EXPECT_EQ(L("glasses").GetCurrentParts(), Parts{});
    EXPECT_EQ(share.toasts.size(), 2u);
}

// A document and the state expected after a manual load of it. A refused document must leave the
// starting state untouched, while an accepted one clears the avatar first and then applies the
// entries it can use.
struct LoadCase {
    const char* name;
    const char* document;
    Parts background;  // after the manual load
    Parts hair;
    engine::Color eyes;
    bool loaded;         // loaded (the toast says so), or refused as a whole (the toast says that)
    bool logged = true;  // what was refused is named in the log
};

// The avatar before each load: background 2, hair 1, eyes red.
TEST_F(AvatarFileTest, DamagedDocumentsLoadWhatMakesSense) {
    const engine::Color white = engine::Color::white();
    // Expected values follow from the clear: an accepted document that sets nothing gives hair {}
    // and white eyes, but the background keeps part 2 because clearing does not change it.
    // Unusable entries are skipped one by one. In the last case the only usable eye colour is [0,
    // 0, 1, 1], and the bad entry after it must not undo it, so the eyes end up blue.
    const LoadCase cases[] = {
        {"not JSON", "{\"parts\" : [{\"title\" : \"background\", \"parts\" : [4]}", {2}, {1}, kRed, false},
        {"not an object", "[{\"title\" : \"background\", \"parts\" : [4]}]", {2}, {1}, kRed, false},
        {"empty text", "", {2}, {1}, kRed, false},
        // JSON, but no avatar: nothing changes (no cleared avatar, no white colours).
        {"an empty object", "{}", {2}, {1}, kRed, false},
        {"parts without colours",
         "{\"parts\" : [{\"title\" : \"background\", \"parts\" : [4]}]}",
         {2},
         {1},
         kRed,
         false},
        {"a section that is not a list",
         "{\"parts\" : {\"title\" : \"background\"}, \"colors\" : [{\"tag\" : \"eyes\", \"color\" : [0, 1, "
         "0, 1]}]}",
         {2},
         {1},
         kRed,
         false},
        {"an entry without a title",
         "{\"parts\" : [{\"parts\" : [3]}, 7, {\"title\" : 5, \"parts\" : [1]}, "
         "{\"title\" : \"background\", \"parts\" : [4]}], \"colors\" : []}",
         {4},
         {},
         white,
         true},
        {"a layer this catalogue lacks",
         "{\"parts\" : [{\"title\" : \"wings\", \"parts\" : [1]}, {\"title\" : \"hair\", \"parts\" : [3, "
         "6]}], \"colors\" : []}",
         {2},
         {3, 6},
         white,
         true,
         false},
        {"unusable part numbers skip their entry",
         "{\"parts\" : [{\"title\" : \"hair\", \"parts\" : [3, 1e10]}, {\"title\" : \"glasses\", \"parts\" : "
         "[2.5]},"
         " {\"title\" : \"background\", \"parts\" : [\"5\"]}, {\"title\" : \"eyes\", \"parts\" : [4.0, "
         "-1]}], \"colors\" : []}",
         {2},
         {},
         white,
         true},
        {"a part list that is not a list",
         "{\"parts\" : [{\"title\" : \"background\", \"parts\" : 4}], \"colors\" : []}",
         {2},
         {},
         white,
         true},
        {"colours with too few or unusable numbers",
         "{\"parts\" : [], \"colors\" : [{\"tag\" : \"eyes\", \"color\" : [0, 0, 1]}, {\"tag\" : \"eyes\", "
         "\"color\" : [2, "
         "0, 0, 1]},"
         " {\"tag\" : \"eyes\", \"color\" : [-0.5, 0, 0, 1]}, {\"tag\" : \"eyes\", \"color\" : [0, \"1\", 0, "
         "1]},"
         " {\"color\" : [0, 1, 0, 1]}, {\"tag\" : \"eyes\", \"color\" : [0, 0, 1, 1]},"
         " {\"tag\" : \"eyes\", \"color\" : [1e300, 0, 0, 1]}]}",
         {2},
         {},
         kBlue,
         true},
    };
    StartWith(kCatalogue);
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this clear, SetPart(1) on hair that still shows part 1 from the last case would
        // take it off, and the same holds for the eyes.
        editor().ClearAvatar();
        L("background").SetPart(2);
        L("hair").SetPart(1);
        L("eyes").SetPart(0);
        editor().changeColor("eyes", kRed);
        share.toasts.clear();
        engine::Debug::ClearLines();
        ASSERT_TRUE(files->WriteText("damaged.avatar", c.document));

        editor().LoadAvatar(true, "damaged");
        EXPECT_EQ(L("background").GetCurrentParts(), c.background);
        EXPECT_EQ(L("hair").GetCurrentParts(), c.hair);
        EXPECT_EQ(L("eyes").GetColor("eyes"), c.eyes);
        EXPECT_EQ(share.toasts, std::vector<std::string>{c.loaded ? "Avatar loaded" : "Damaged avatar"});
        bool logged = false;
        for (const auto& line : engine::Debug::Lines())
            logged |= line.level != engine::LogLevel::Info && line.text.find("damaged") != std::string::npos;
        // Compared in both directions: a layer this catalogue lacks is skipped without a warning,
        // while the other cases must leave a warning or an error that names the file.
        EXPECT_EQ(logged, c.logged);
    }
}

// Decimal commas in the C and C++ locales change nothing in the file, and the
// colours come back as saved.
TEST_F(AvatarFileTest, ColoursSurviveEveryLocaleStyle) {
    struct Style {
        const char* name;
        std::function<bool()> apply;  // false: not available here
    };
    // Groups digits by three with dots and uses a decimal comma, so a C++ stream would write
    // 1234.5 as 1.234,5, which JSON cannot hold.
    struct CommaPunct : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    const Style styles[] = {
        {"classic", [] { return std::setlocale(LC_ALL, "C") != nullptr; }},
        {"de_DE.UTF-8 in C and C++",
         [] {
             // setlocale returns null when the locale is not installed. Asking it first matters
             // because the std::locale constructor would throw in that case.
             if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) return false;
             std::locale::global(std::locale("de_DE.UTF-8"));
             return true;
         }},
        {"a C++ locale with decimal commas",
         [] {
             std::setlocale(LC_ALL, "C");
             // The new locale takes ownership of the facet and deletes it with its last copy, so
             // nothing here has to free it.
             std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
             return true;
         }},
    };
    const engine::Color colors[] = {{0.1234567f, 1 / 255.0f, 0.00001f, 0.999f}, {0.5f, 0.25f, 0.75f, 1}};
    StartWith(kCatalogue);
    for (const Style& style : styles) {
        SCOPED_TRACE(style.name);
        if (!style.apply()) {
            std::printf("[ SKIPPED  ] locale %s is not installed here\n", style.name);
            continue;
        }
        // Prints one half through both libraries, so the test output shows which decimal sign each
        // of them really used.
        char decimal[8];
        std::snprintf(decimal, sizeof decimal, "%.1f", 0.5);
        std::ostringstream stream;
        stream << 0.5;
        std::printf("[   INFO   ] %s: one half is %s in C and %s in C++\n", style.name, decimal,
                    stream.str().c_str());

        editor().changeColor("eyes", colors[0]);
        editor().changeColor("hair", colors[1]);
        Save("slot2");
        const std::string text = Saved("slot2");
        EXPECT_NE(text.find("[0.1234567, 0.003921569, 1E-05, 0.999]"), std::string::npos) << text;
        EXPECT_NE(text.find("[0.5, 0.25, 0.75, 1]"), std::string::npos) << text;

        // Both colours are overwritten first, so a load that did nothing would leave red and be
        // noticed.
        editor().changeColor("eyes", kRed);
        editor().changeColor("hair", kRed);
        AvatarFile::LoadAvatar(editor(), true, "slot2");
        const engine::Color eyes = L("eyes").GetColor("eyes");
        const engine::Color hair = L("hair").GetColor("hair");
        const float got[] = {eyes.r, eyes.g, eyes.b, eyes.a, hair.r, hair.g, hair.b, hair.a};
        const float want[] = {colors[0].r, colors[0].g, colors[0].b, colors[0].a,
                              colors[1].r, colors[1].g, colors[1].b, colors[1].a};
        // Seven significant digits: within half a unit of the seventh digit.
        for (int k = 0; k < 8; ++k) EXPECT_NEAR(got[k], want[k], std::fabs(want[k]) * 5e-7f) << k;
    }
    // Locales belong to the whole process. They are put back so that later tests do not run with
    // decimal commas.
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
}

TEST_F(AvatarFileTest, CustomBackgroundRoundTripAndMissingPicture) {
    StartWith(kCatalogue);
    auto picture = std::make_shared<engine::Texture2D>(1024, 1024, engine::TextureFormat::RGB24);
    // Sets scattered pixels to colours derived from their position, so a flipped, shifted or
    // cropped picture would not compare equal below.
    for (int y = 0; y < 1024; y += 7)
        for (int x = 0; x < 1024; x += 5)
            picture->SetPixel(x, y, engine::Color::FromBytes(x & 255, y & 255, 9));
    ASSERT_TRUE(L("background").SetCustomImage(picture));
    Save("slot1");
    EXPECT_NE(Saved("slot1").find("[-2147483648]"), std::string::npos);
    ASSERT_TRUE(std::filesystem::exists(DataFile("slot1_bg.bg")));

    // Moves away from the custom picture, so only the load can bring it back.
    L("background").SetPart(3);
    AvatarFile::LoadAvatar(editor(), true, "slot1");
    EXPECT_EQ(L("background").GetCurrentParts(), Parts{Layer::kCustomImage});
    engine::SpritePtr shown = L("background").GetCustomImage();
    ASSERT_TRUE(shown && shown->texture());
    EXPECT_EQ(shown->texture()->name, "slot1_bg");
    // The sizes must agree before the bytes are compared, because std::equal takes the second
    // range's length from the first and would read past a shorter one. Equal bytes also require
    // the picture file to be lossless.
    ASSERT_EQ(shown->texture()->byteSize(), picture->byteSize());
    EXPECT_TRUE(std::equal(picture->data(), picture->data() + picture->byteSize(), shown->texture()->data()));

    // Without the picture file the marker does nothing: the background stays as it was.
    std::filesystem::remove(DataFile("slot1_bg.bg"));
    L("background").SetPart(3);
    AvatarFile::LoadAvatar(editor(), true, "slot1");
    EXPECT_EQ(L("background").GetCurrentParts(), Parts{3});
    EXPECT_EQ(L("background").GetImage()->sprite->name, "background_3");

    // A picture file that is not a picture is refused the same way, with a reason.
    ASSERT_TRUE(files->WriteText("slot1_bg.bg", "not a picture"));
    engine::Debug::ClearLines();
    AvatarFile::LoadAvatar(editor(), true, "slot1");
    EXPECT_EQ(L("background").GetCurrentParts(), Parts{3});
    EXPECT_TRUE(engine::Debug::Contains("slot1_bg.bg cannot be used"));
}

// A background picture far larger than a picture may be (a 1 GB file of
// sparse zeros standing for a foreign or damaged one) costs the start only its
// refusal: it is not read, the rest of the avatar loads, and the background
// shows its first part.
TEST_F(AvatarFileTest, AHugeBackgroundPictureIsRefusedWithoutBeingRead) {
    assets.Text("xml/avatar.xml", kCatalogue);
    for (const char* t : {"background", "hair", "brows", "eyes", "glasses"}) assets.SquareParts(t, 8);
    // Names the data folder that the next Start() will use. The files have to be in place
    // beforehand because the automatic save is loaded during the start.
    const std::filesystem::path folder = data.path() / ("run" + std::to_string(runs + 1));
    const std::string document =
        "{\n\"parts\" : [\n{\"title\" : \"background\", \"parts\" : [-2147483648]},\n"
        "{\"title\" : \"hair\", \"parts\" : [2]}\n],\n\"colors\" : [\n]\n}";
    filestest::WriteBytes(folder / "autoSave.avatar", std::vector<uint8_t>(document.begin(), document.end()));
    filestest::WriteBytes(folder / "autoSave_bg.bg", {0x89, 'P', 'N', 'G'});
    // Extending a file this way fills it with zeros, and a file system with sparse files stores
    // almost nothing for them.
    std::filesystem::resize_file(folder / "autoSave_bg.bg", uintmax_t{1} << 30);
    // The start runs in a child process so that the memory limit does not touch the test program.
    // The limit is 512 MiB, half the picture file's size, so reading the file whole would not fit.
    // Each return value names the check that failed, and 0 means all of them held.
    const int status = testsupport::RunForked([&] {
        testsupport::LimitMemory(size_t{512} << 20);
        Start();
        if (L("hair").GetCurrentParts() != Parts{2}) return 1;
        if (L("background").GetCurrentParts() != Parts{0}) return 2;
        return engine::Debug::Contains("more than") ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
