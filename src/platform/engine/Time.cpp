/*
 * Answers clock questions from the current engine's TimeState, looked up anew on each call, so an
 * engine must be current before any of these functions is used.
 */
#include "platform/engine/Time.h"

#include "platform/engine/Engine.h"

namespace engine::Time {

static TimeState& T() {
    return Engine::Current()->time();
}
float time() {
    return static_cast<float>(T().time);
}
double timeAsDouble() {
    return T().time;
}
float deltaTime() {
    // Code shared by frame updates and physics steps can call this in both and get the step it is
    // really in.
    return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime;
}
float fixedDeltaTime() {
    return T().fixedDeltaTime;
}
int64_t frameCount() {
    return T().frameCount;
}
float realtimeSinceStartup() {
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - T().start).count();
}
int64_t UtcNowSeconds() {
    const TimeState& t = T();
    const int64_t base = t.utcSource ? t.utcSource()
                                     : std::chrono::duration_cast<std::chrono::seconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count();
    // The offset is added to a set source as well, so AdvanceUtc also moves a fixed clock.
    return base + t.utcOffsetSeconds;
}
void AdvanceUtc(int64_t seconds) {
    T().utcOffsetSeconds += seconds;
}

}  // namespace engine::Time
