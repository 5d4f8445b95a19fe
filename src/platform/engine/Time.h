#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace engine {

struct TimeState {
    double time = 0;               // game time at the start of this frame, seconds
    float deltaTime = 0;           // game time since the previous frame
    float fixedDeltaTime = 0.02f;  // length of one physics step
    int64_t frameCount = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    // Set while physics steps run, so that Time::deltaTime() reads the step length there.
    bool inFixedStep = false;
    // The UTC clock is the system clock unless a source is set (a test's fixed
    // time), moved by the offset (a script or a test stepping days ahead).
    std::function<int64_t()> utcSource;
    int64_t utcOffsetSeconds = 0;
};

// Read-only view of the running engine's clock, as components expect it.
namespace Time {
float time();
double timeAsDouble();
float deltaTime();
float fixedDeltaTime();
int64_t frameCount();
// Wall-clock seconds since the program started (not game time).
float realtimeSinceStartup();
// The UTC clock: seconds since 1970.
int64_t UtcNowSeconds();
// Moves the UTC clock by the given seconds (forwards or back); game time is not touched.
void AdvanceUtc(int64_t seconds);
}  // namespace Time

}  // namespace engine
