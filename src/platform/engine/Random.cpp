/*
 * Draws uniform numbers from one seeded generator, so equal seeds and equal calls repeat a
 * sequence. The free functions forward to the current engine's source and need an engine to be
 * current.
 */
#include "platform/engine/Random.h"

#include "platform/engine/Engine.h"

namespace engine {

int RandomSource::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // This distribution includes both ends, hence the minus one: Range(0, 3) yields 0, 1 or 2.
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(gen_);
}

float RandomSource::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    // uniform_real_distribution is half-open; nextafter makes the upper bound reachable.
    std::uniform_real_distribution<float> d(minInclusive, std::nextafter(maxInclusive, maxInclusive + 1.0f));
    return std::min(d(gen_), maxInclusive);
}

namespace Random {
int Range(int a, int b) {
    return Engine::Current()->random().Range(a, b);
}
float Range(float a, float b) {
    return Engine::Current()->random().Range(a, b);
}
float value() {
    return Engine::Current()->random().value();
}
}  // namespace Random

}  // namespace engine
