// The clipboard's tools for pictures: which one a session gets, and the
// child process that feeds them the picture without blocking the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/plugins/ChildProcess.h"
#include "platform/plugins/DesktopClipboard.h"

using namespace engine;

namespace {

std::optional<ChildProcess::Result> WaitFor(ChildProcess& process) {
    for (int i = 0; i < 2000; ++i) {
        if (auto result = process.Poll()) return result;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
}

TEST(DesktopClipboard, EachSessionGetsItsTool) {
    struct Case {
        bool wayland, x11;
        std::vector<std::string> installed;
        std::string tool;  // "" for none
    };
    const Case cases[] = {
        {true, true, {"wl-copy", "xclip"}, "wl-copy"},  // XWayland: the native clipboard first
        {true, true, {"xclip"}, "xclip"},
        {false, true, {"wl-copy", "xclip"}, "xclip"},
        {true, false, {"xclip"}, ""},
        {false, false, {"wl-copy", "xclip"}, ""},
    };
    for (const Case& c : cases) {
        const auto runnable = [&](const std::string& program) {
            return std::find(c.installed.begin(), c.installed.end(), program) != c.installed.end();
        };
        const std::vector<std::string> command =
            DesktopClipboard::ImageCommand("image/png", c.wayland, c.x11, runnable);
        EXPECT_EQ(command.empty() ? "" : command[0], c.tool) << c.wayland << c.x11;
        if (!command.empty()) {
            EXPECT_NE(std::find(command.begin(), command.end(), "image/png"), command.end()) << command[0];
        }
    }
}

TEST(ChildProcess, FeedsItsInputWithoutBlockingAndSurvivesAReaderThatStops) {
    // More than a socket's buffer holds, so that the feed takes several polls.
    std::vector<uint8_t> input(3 << 20);
    for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<uint8_t>(i * 131 + (i >> 12));
    ChildProcess cat;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(cat.Start({"cat"}, input)) << cat.error();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << "Start does not wait";
    const std::optional<ChildProcess::Result> echoed = WaitFor(cat);
    ASSERT_TRUE(echoed);
    EXPECT_EQ(echoed->exitCode, 0);
    EXPECT_TRUE(echoed->inputTaken);
    EXPECT_TRUE(echoed->output == std::string(input.begin(), input.end()));

    // A program that reads nothing and ends: the rest of the input is dropped, and no signal ends this one.
    ChildProcess quitter;
    ASSERT_TRUE(quitter.Start({"true"}, input));
    const std::optional<ChildProcess::Result> quit = WaitFor(quitter);
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->exitCode, 0);
    EXPECT_FALSE(quit->inputTaken);
}

}  // namespace
