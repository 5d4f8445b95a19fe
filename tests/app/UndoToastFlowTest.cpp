// What acts at once says so with a way back, in the real program: Clear all,
// Clear layer, loading a slot and pasting a code show a toast whose Undo gives
// the avatar back; a save over a filled slot asks first, showing the slot's
// picture, and keeps the slot when the answer is no (the back key included).
#include <regex>
#include <string>
#include <vector>

#include "support/DumpQueries.h"
#include "support/ProgramHarness.h"

namespace {

using namespace programtest;
using nlohmann::json;
using testsupport::AvatarPieces;
using testsupport::Find;
using testsupport::Shown;

// The toast on screen: its text and its action's label ("" when none).
std::pair<std::string, std::string> Toast(const json& dump) {
    const json* text = Find(dump, "ToastText");
    const json* action = Find(dump, "ToastActionLabel");
    return {Shown(text) ? text->value("text", "") : "", Shown(action) ? action->value("text", "") : ""};
}

const char* const kSession = R"(wait 0.5
tap-object randomButton
wait 0.3
dump DIR/random.json
tap-object menuButton
tap-object clearButton
wait 0.2
dump DIR/cleared.json
shot DIR/cleared.png
tap-object ToastAction
wait 0.2
dump DIR/clear-undone.json
tap-object menuButton
tap-object clearLayerButton
wait 0.2
dump DIR/layer-cleared.json
tap-object ToastAction
wait 0.2
dump DIR/layer-undone.json
tap-object menuButton
tap-object saveButton
await slot1
tap-object slot1
wait 0.5
tap-object randomButton
wait 0.3
dump DIR/second.json
tap-object menuButton
tap-object saveButton
await slot1
tap-object slot1
wait 0.2
dump DIR/question.json
shot DIR/question.png
key back
wait 0.2
dump DIR/kept.json
tap-object closeSlots
tap-object loadButton
await slot1
tap-object slot1
wait 0.2
dump DIR/loaded.json
tap-object ToastAction
wait 0.2
dump DIR/load-undone.json
tap-object menuButton
tap-object saveButton
await slot1
tap-object slot1
await overwriteConfirm
tap-object overwriteConfirm
wait 0.5
dump DIR/saved-over.json
quit
)";

TEST(UndoToastFlow, WhatActsAtOnceOffersUndoAndASaveOverASlotAsksFirst) {
    const fs::path dir = TempDir("undo-toasts");
    WriteFile(dir / "script.txt", std::regex_replace(kSession, std::regex("DIR"), dir.string()));
    const ProgramRun r =
        RunProgram("--headless --screen 1080x1920 --seed 8 --language English --data-dir '" +
                   (dir / "data").string() + "' --script '" + (dir / "script.txt").string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    auto dump = [&](const char* name) { return ReadJson(dir / (std::string(name) + ".json")); };
    const std::vector<std::string> first = AvatarPieces(dump("random"));
    const std::vector<std::string> second = AvatarPieces(dump("second"));
    ASSERT_NE(first, second);

    struct Step {
        const char* toast;
        const char* undone;
        const char* text;
        std::vector<std::string> back;
    } steps[] = {
        {"cleared", "clear-undone", "Avatar cleared", first},
        {"layer-cleared", "layer-undone", "Layer cleared", first},
        {"loaded", "load-undone", "Avatar loaded", second},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        EXPECT_EQ(Toast(dump(s.toast)), std::make_pair(std::string(s.text), std::string("Undo")));
        EXPECT_EQ(AvatarPieces(dump(s.undone)), s.back) << "its Undo gives the avatar before it back";
        EXPECT_EQ(Toast(dump(s.undone)).first, "") << "and the toast goes";
    }
    EXPECT_NE(AvatarPieces(dump("cleared")), first);
    EXPECT_EQ(AvatarPieces(dump("loaded")), first) << "the slot holds the first avatar";

    // The question shows the slot's own picture; no keeps the slot and the window.
    const json question = dump("question");
    ASSERT_TRUE(Shown(Find(question, "overwritePanel")));
    EXPECT_EQ((*Find(question, "overwritePicture"))["image"]["sprite"], "slot1");
    const json kept = dump("kept");
    EXPECT_FALSE(Shown(Find(kept, "overwritePanel")));
    EXPECT_TRUE(Shown(Find(kept, "saveLoadWindow"))) << "the back key answers the question only";
    // Yes saves over it.
    EXPECT_FALSE(Shown(Find(dump("saved-over"), "saveLoadWindow")));
    const json saved = ReadJson(dir / "data" / "slot1.avatar");
    const json autoSave = ReadJson(dir / "data" / "autoSave.avatar");
    EXPECT_EQ(saved["parts"], autoSave["parts"]) << "the slot holds the avatar on screen at the end";
}

}  // namespace
