#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The engine's seedable uniform random source.
class RandomSource {
  public:
    explicit RandomSource(uint64_t seed = 12345) : gen_(seed) {}
    void Seed(uint64_t seed) { gen_.seed(seed); }
    // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Float in the closed range [min, max].
    float Range(float minInclusive, float maxInclusive);
    // Float in [0, 1].
    float value() { return Range(0.0f, 1.0f); }

  private:
    std::mt19937_64 gen_;
};

namespace Random {
int Range(int minInclusive, int maxExclusive);
float Range(float minInclusive, float maxInclusive);
float value();
}  // namespace Random

}  // namespace engine
