#pragma once

// Runs the real program as a user would and reads what it leaves behind.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

namespace programtest {

namespace fs = std::filesystem;

struct ProgramRun {
    int status;
    std::string output;
    // What the program wrote to its error stream, when kept apart from `output`.
    std::string err;
};

// Runs the program with `args`; `prefix` goes in front of the command, for
// example an xvfb-run or a prlimit call. The error stream joins `output`
// unless `separateErrors` keeps it in `err`. The program runs in a neutral
// locale, so that the machine's region never puts the consent question in a
// session that does not ask for it (--region), and its connectivity watcher
// pings this machine rather than a public address.
inline ProgramRun RunProgram(const std::string& args, const std::string& prefix = "",
                             bool separateErrors = false) {
    std::string errFile;
    if (separateErrors) {
        std::string pattern = (fs::temp_directory_path() / "avatar-program-stderr-XXXXXX").string();
        const int fd = mkstemp(pattern.data());
        if (fd >= 0) {
            close(fd);
            errFile = pattern;
        }
    }
    const std::string redirect = errFile.empty() ? " 2>&1" : " 2>'" + errFile + "'";
    // A window's log file goes to a state folder of the tests, not the user's;
    // a prefix may name another one.
    const fs::path state = fs::temp_directory_path() / ("avatar-program-state-" + std::to_string(getpid()));
    std::string cmd = "LC_ALL=C.UTF-8 XDG_STATE_HOME='" + state.string() + "' " + prefix + "'" +
                      std::string(AVATAR_BINARY) + "' " + args + " --ping-address 127.0.0.1" + redirect;
    ProgramRun r{-1, {}, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (p) {
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
        int st = pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    if (!errFile.empty()) {
        std::ifstream in(errFile, std::ios::binary);
        r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::error_code ec;
        fs::remove(errFile, ec);
    }
    return r;
}

// Runs a shell command line (its error stream joins `output`).
inline ProgramRun RunShell(const std::string& command) {
    ProgramRun r{-1, {}, {}};
    if (FILE* p = popen((command + " 2>&1").c_str(), "r")) {
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
        const int st = pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    return r;
}

inline bool HaveXvfb() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

// The window backend under a virtual X display big enough for a portrait phone
// screen. The X, GL and D-Bus libraries that a window loads keep a few blocks
// to the end, which the leak checker of a sanitizer build would count against
// the program; window runs leave leak checking to the headless runs of the
// same code. Each run looks for a free display number from one of its own
// (the shell's process number), not from xvfb-run's shared default: runs
// started in the same moment by a parallel suite would otherwise take the
// same number, and one of their X servers would fail to start.
inline const char* kXvfb =
    "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
    "xvfb-run -a -n $((100 + $$ % 20000)) -s '-screen 0 1280x1024x24' ";

inline fs::path TempDir(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("avatar-program-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

inline void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream(p) << text;
}

// A file's bytes (empty when it cannot be read).
inline std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline nlohmann::json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
}

// The same objects with the same rectangles, to a pixel. Colours and
// animation phases may differ, since a window's clock is real.
inline void ExpectSameLayout(const nlohmann::json& a, const nlohmann::json& b, const std::string& path) {
    ASSERT_EQ(a.value("name", ""), b.value("name", "")) << path;
    if (a.contains("rect")) {
        for (const char* k : {"x", "y", "w", "h"})
            EXPECT_NEAR(a["rect"][k].get<double>(), b["rect"][k].get<double>(), 1.0) << path << " " << k;
    }
    const auto& ac = a.contains("children") ? a["children"] : a["roots"];
    const auto& bc = b.contains("children") ? b["children"] : b["roots"];
    ASSERT_EQ(ac.size(), bc.size()) << path;
    for (size_t i = 0; i < ac.size(); ++i)
        ExpectSameLayout(ac[i], bc[i], path + "/" + ac[i].value("name", ""));
}

}  // namespace programtest
