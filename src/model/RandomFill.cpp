#include "model/RandomFill.h"

#include "platform/engine/Random.h"

void RandomFill::Fill(const LayerDictionary& layers, RandomDraws& draws) {
    for (Layer& layer : layers) {
        // The flag keeps the last draw; nothing sets it back afterwards.
        layer.ChangeVisible(!layer.isNullable() || draws.value() < kFillProbability);
        if (layer.isVisible()) layer.SetPart(draws.Range(0, layer.Size()));
        if (layer.isColorize()) {
            const float r = draws.value();
            const float g = draws.value();
            const float b = draws.value();
            // Layers sharing the tag are drawn one after another: the last of
            // them in document order sets the tag's colour.
            const engine::Color color(r, g, b, 1);
            for (Layer& tagged : layers) tagged.SetColor(layer.GetTag(), color);
        }
    }
}

int EngineDraws::Range(int minInclusive, int maxExclusive) {
    return engine::Random::Range(minInclusive, maxExclusive);
}

float EngineDraws::value() {
    return engine::Random::Range(0.0f, 1.0f);
}
