// The keyboard focus in a real window: keys typed on the X display reach the
// focus as the script's keys do (Tab, Enter, the arrows, Shift+Tab, Escape).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/ProgramHarness.h"

namespace {

using namespace programtest;

// What a dump shows of the focus: the focused object's name, with "+menu"
// while the menu is open.
std::string FocusOf(const nlohmann::json& dump) {
    std::string focused;
    bool menu = false;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
        if (!o.value("activeInHierarchy", false)) return;
        if (o.value("focused", false)) focused = o.value("name", "");
        if (o.value("name", "") == "menuPanel") menu = true;
        for (const nlohmann::json& child : o["children"]) walk(child);
    };
    for (const nlohmann::json& root : dump["roots"]) walk(root);
    return focused.empty() ? "" : focused + (menu ? "+menu" : "");
}

TEST(WindowKeys, TypedKeysMoveAndPressTheFocus) {
    if (!HaveXvfb() || std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    const fs::path dir = TempDir("window-keys");
    // The program looks every fifth of a second while the keys come, each
    // held apart by more than that.
    std::string script = "wait 0.5\n";
    for (int i = 0; i < 45; ++i)
        script += "wait 0.2\ndump " + (dir / (std::to_string(i) + ".json")).string() + "\n";
    WriteFile(dir / "script.txt", script + "quit\n");
    WriteFile(
        dir / "keys.sh",
        "'" + std::string(AVATAR_BINARY) + "' --screen 540x960 --seed 3 --data-dir '" +
            (dir / "data").string() + "' --script '" + (dir / "script.txt").string() +
            "' --ping-address 127.0.0.1 &\n"
            // A program that ends before its window shows must fail the
            // test, not leave the search waiting for good.
            "w=$(timeout 30 xdotool search --sync --onlyvisible --class org.example.AvatarMaker | head -1)\n"
            "if [ -z \"$w\" ]; then echo 'no window showed'; wait $!; exit 1; fi\n"
            "timeout 10 xdotool windowfocus --sync \"$w\"\nsleep 0.6\n"
            "for k in Tab Return Down shift+Tab Escape; do xdotool key $k; sleep 0.7; done\n"
            "wait $!\n");
    const ProgramRun r =
        RunShell("LC_ALL=C.UTF-8 XDG_STATE_HOME='" + (dir / "state").string() + "' env -u WAYLAND_DISPLAY " +
                 std::string(kXvfb) + "sh '" + (dir / "keys.sh").string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<std::string> seen;
    for (int i = 0; i < 45; ++i) {
        const std::string focus = FocusOf(ReadJson(dir / (std::to_string(i) + ".json")));
        // The frame in which Enter has opened the menu, before the menu's
        // first entry takes the focus in the next one: a slow frame under
        // load can be the one a dump sees.
        if (focus == "menuButton+menu") continue;
        if (!focus.empty() && (seen.empty() || seen.back() != focus)) seen.push_back(focus);
    }
    // Tab shows the ring on the first control, Enter opens the menu onto its
    // first entry, Down moves on, Shift+Tab back, Escape closes the menu and
    // gives the focus back to its button.
    ASSERT_EQ(seen.size(), 5u) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen[0], "menuButton");
    EXPECT_EQ(seen[1], "clearLayerButton+menu");
    EXPECT_NE(seen[2].find("+menu"), std::string::npos);
    EXPECT_EQ(seen[3], "clearLayerButton+menu");
    EXPECT_EQ(seen[4], "menuButton");
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
