/*
 * Hashes a text into a 64-bit state, then advances that state once per draw and scales the upper
 * bits to the result.
 */
#include "model/SeededRandom.h"

uint64_t SeededRandom::Hash(std::string_view text) {
    uint64_t h = 14695981039346656037ull;
    for (char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

uint64_t SeededRandom::Next() {
    state_ += 0x9E3779B97F4A7C15ull;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int SeededRandom::Range(int minInclusive, int maxExclusive) {
    // Drawn before the range test, so an empty range uses up a number too.
    const uint64_t draw = Next();
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Range(1, 7) with a high half of 0x80000000: span 6 gives 3, so the result is 4.
    return static_cast<int>(minInclusive + static_cast<int64_t>(((draw >> 32) * span) >> 32));
}

float SeededRandom::value() {
    const auto k = static_cast<float>(Next() >> 40);
    return k / 16777215.0f;
}
