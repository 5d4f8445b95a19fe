#include "model/RandomFill.h"

#include <map>

#include "platform/engine/Random.h"

std::string_view RandomColorsName(RandomColors colors) {
    return colors == RandomColors::Presets ? "presets" : "any";
}

std::optional<RandomColors> RandomColorsFromName(std::string_view name) {
    if (name == "any") return RandomColors::Any;
    if (name == "presets") return RandomColors::Presets;
    return std::nullopt;
}

int32_t RandomFill::Seeded::Choose(std::string_view seed, const std::string& title, int32_t count) {
    std::string key(seed);
    key += '\0';
    key += "part";
    key += '\0';
    key += title;
    key += '_';
    const size_t stem = key.size();
    int32_t best = 0;
    uint64_t bestScore = 0;
    for (int32_t k = 0; k < count; ++k) {
        key.resize(stem);
        key += std::to_string(k);
        const uint64_t score = SeededRandom(key).Next();
        if (k == 0 || score > bestScore) {
            best = k;
            bestScore = score;
        }
    }
    return best;
}

int32_t RandomFill::Seeded::Part(const Layer& layer) {
    return Choose(seed_, layer.GetTitle(), layer.Size());
}

RandomDraws& RandomFill::Seeded::For(const Layer& layer, std::string_view purpose) {
    std::string key = seed_;
    key += '\0';
    key += purpose;
    key += '\0';
    key += layer.GetTitle();
    return current_.emplace(key);
}

namespace {

engine::Color DrawColor(const Layer& layer, RandomDraws& source, const RandomFill::Options& options) {
    if (options.colors == RandomColors::Presets && options.presets) {
        const std::vector<engine::Color> presets = options.presets(layer.GetTag());
        if (!presets.empty())
            return presets[static_cast<size_t>(source.Range(0, static_cast<int>(presets.size())))];
    }
    const float r = source.value();
    const float g = source.value();
    const float b = source.value();
    return engine::Color(r, g, b, 1);
}

}  // namespace

void RandomFill::Fill(const LayerDictionary& layers, Draws& draws, const Options& options) {
    const auto locked = [&](const Layer& layer) { return options.locked && options.locked(layer); };
    // A colour belongs to its tag, so a locked layer keeps its tag's colour
    // for every layer that carries the tag: a new nose still matches the
    // locked face, new eyebrows the locked hair.
    std::map<std::string, engine::Color> keptTags;
    for (const Layer& layer : layers)
        if (locked(layer)) keptTags.emplace(layer.GetTag(), layer.GetColor(layer.GetTag()));
    for (Layer& layer : layers)
        if (!locked(layer)) layer.Clear();

    for (Layer& layer : layers) {
        if (locked(layer)) continue;
        // The flag keeps the last draw; nothing sets it back afterwards.
        layer.ChangeVisible(!layer.isNullable() || draws.For(layer, "fill").value() < kFillProbability);
        if (layer.isVisible()) layer.SetPart(draws.Part(layer));
        if (layer.isColorize() && !keptTags.count(layer.GetTag())) {
            const engine::Color color = DrawColor(layer, draws.For(layer, "colour"), options);
            // Layers sharing the tag are drawn one after another: the last of
            // them in document order sets the tag's colour.
            for (Layer& tagged : layers) tagged.SetColor(layer.GetTag(), color);
        }
    }
    for (const auto& [tag, color] : keptTags)
        for (Layer& layer : layers)
            if (!locked(layer)) layer.SetColor(tag, color);
}

int EngineDraws::Range(int minInclusive, int maxExclusive) {
    return engine::Random::Range(minInclusive, maxExclusive);
}

float EngineDraws::value() {
    return engine::Random::Range(0.0f, 1.0f);
}
