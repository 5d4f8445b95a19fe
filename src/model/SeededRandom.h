#pragma once

#include <cstdint>
#include <string_view>

// The draws a random avatar takes: whole numbers in a range, and fractions
// from 0 to 1 with both ends included.
class RandomDraws {
  public:
    virtual ~RandomDraws() = default;
    // In [minInclusive, maxExclusive); minInclusive when the range is empty.
    virtual int Range(int minInclusive, int maxExclusive) = 0;
    // In [0, 1].
    virtual float value() = 0;
};

// A random source that gives the same numbers for the same text on every
// machine, with every compiler and standard library, in every version. It is
// defined here to the bit, and nothing else may change it (avatars named by a
// text would change with it):
//
//   seed   FNV-1a, 64 bits, over the text's bytes (UTF-8 as given): start at
//          14695981039346656037, and for each byte b: h = (h XOR b) *
//          1099511628211 (mod 2^64).
//   next   SplitMix64 on a 64-bit state that starts at the seed:
//          state += 0x9E3779B97F4A7C15; z = state;
//          z = (z XOR z >> 30) * 0xBF58476D1CE4E5B9;
//          z = (z XOR z >> 27) * 0x94D049BB133111EB;
//          result z XOR z >> 31 (all mod 2^64).
//   Range(a, b)  for b > a: a + ((next >> 32) * (b - a)) >> 32, the product
//          taken in 64 bits; a when b <= a.
//   value  k / 16777215 with k = next >> 40 (the top 24 bits), divided as a
//          float (exact to the float's rounding, so 0 and 1 both occur).
//
// Each call to Range or value takes exactly one next.
class SeededRandom : public RandomDraws {
  public:
    explicit SeededRandom(std::string_view text) : state_(Hash(text)) {}

    static uint64_t Hash(std::string_view text);

    uint64_t Next();
    int Range(int minInclusive, int maxExclusive) override;
    float value() override;

  private:
    uint64_t state_;
};
