#pragma once

#include "model/LayerDictionary.h"
#include "model/SeededRandom.h"

// The parts and colours of a random avatar, drawn onto layers that were just
// cleared: every layer that must show a part gets one, a layer that may be
// empty is filled on a coin flip, and every layer that takes colours draws
// one for its tag. The same draws on the same catalogue give the same avatar,
// which is what an avatar named by a text relies on.
class RandomFill {
  public:
    // Probability that a layer that may be empty is filled: optional extras
    // (glasses, beards, hats) then appear on about half of the random
    // avatars, and no optional layer is favoured over another.
    static constexpr float kFillProbability = 0.5f;

    static void Fill(const LayerDictionary& layers, RandomDraws& draws);
};

// The engine's own random source, for the random avatar button.
class EngineDraws : public RandomDraws {
  public:
    int Range(int minInclusive, int maxExclusive) override;
    float value() override;
};
