// Random avatars on catalogues built in memory: seeds that survive a growing
// catalogue, preset colours, and the layers Random keeps.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/LayerDictionary.h"
#include "model/RandomFill.h"
#include "platform/engine/Log.h"

namespace {

// The defaults let a plain layer be written as title and count alone. An empty tag stands for the
// title, so a tag is given only where layers share a colour.
struct Spec {
    std::string title;
    int parts;
    bool nullable = false;
    bool colorize = false;
    std::string tag = {};
};

// Layers without containers or pictures: a selection is all they keep.
LayerDictionary Catalogue(const std::vector<Spec>& specs) {
    LayerDictionary layers;
    for (const Spec& s : specs) {
        // With no tag given the title serves, so "clothes" colours under "clothes" while "beard"
        // colours under "hair". The one colorize value fills two constructor arguments.
        auto layer = std::make_unique<Layer>(s.title, 0, s.tag.empty() ? s.title : s.tag, false, s.nullable,
                                             s.colorize, s.colorize, nullptr);
        // Parts are numbered from 0, so a layer with 10 parts can select 0 to 9.
        for (int i = 0; i < s.parts; ++i) layer->AddPart();
        layers.Add(std::move(layer));
    }
    return layers;
}

// What a seed gives on each layer: its part (-1 for none) and its tag's colour.
struct Outcome {
    std::map<std::string, int32_t> parts;
    std::map<std::string, engine::Color> colors;
};

// Fill leaves its result in the layers themselves, though the dictionary is const here. The
// outcome is therefore copied out, because the next Draw on the same catalogue overwrites the
// selection.
Outcome Draw(const LayerDictionary& layers, const std::string& seed,
             const RandomFill::Options& options = {}) {
    RandomFill::Seeded draws(seed);
    RandomFill::Fill(layers, draws, options);
    Outcome out;
    for (const Layer& layer : layers) {
        const auto parts = layer.GetCurrentParts();
        out.parts[layer.GetTitle()] = parts.empty() ? -1 : parts.front();
        out.colors[layer.GetTitle()] = layer.GetColor(layer.GetTag());
    }
    return out;
}

// Every layer grown by a tenth of its parts.
std::vector<Spec> Grown(std::vector<Spec> specs) {
    // Integer division: 30 parts become 33 and 10 become 11, while a layer under 10 parts would
    // not grow at all. The list is taken by value, so the caller's copy keeps its counts.
    for (Spec& s : specs) s.parts += s.parts / 10;
    return specs;
}

const std::vector<Spec> kCatalogue = {
    {"background", 30},
    {"head", 10, false, true, "skin"},
    {"hair", 50, false, true},
    {"eyes", 30},
    {"beard", 20, true, false, "hair"},
    {"glasses", 20, true},
    {"clothes", 40, false, true},
};

// A fair choice among 11 parts instead of 10 has to hand about 1 seed in 11 to the new part, so
// about 91% can stay. The 85% floor leaves room for chance, yet a plain remainder by the part
// count would fall far below it.
TEST(SeededRandomFill, AGrownCatalogueKeepsAlmostEverySeedsParts) {
    const LayerDictionary before = Catalogue(kCatalogue);
    const LayerDictionary after = Catalogue(Grown(kCatalogue));
    std::map<std::string, int> kept;
    const int seeds = 1000;
    for (int i = 0; i < seeds; ++i) {
        const std::string seed = "user " + std::to_string(i);
        const Outcome a = Draw(before, seed);
        const Outcome b = Draw(after, seed);
        for (const Spec& s : kCatalogue) {
            // The comparison adds 1 or 0. A nullable layer left empty in both catalogues, -1 on
            // both sides, counts as kept.
            kept[s.title] += a.parts.at(s.title) == b.parts.at(s.title);
            // Colours and fill flags never depend on how many parts there are.
            EXPECT_EQ(a.colors.at(s.title), b.colors.at(s.title)) << s.title << " " << seed;
            EXPECT_EQ(a.parts.at(s.title) < 0, b.parts.at(s.title) < 0) << s.title << " " << seed;
        }
    }
    // Multiplying first gives 850; 85 / 100 on its own would be 0 in integers.
    for (const Spec& s : kCatalogue) EXPECT_GE(kept[s.title], seeds * 85 / 100) << s.title;
}

TEST(SeededRandomFill, RemovingAPartMovesOnlyTheSeedsThatHadIt) {
    std::vector<Spec> smaller = kCatalogue;
    // Dropping one from the count removes the highest index: "head" goes from 10 parts to 9 and
    // loses part 9.
    for (Spec& s : smaller) --s.parts;
    const LayerDictionary full = Catalogue(kCatalogue);
    const LayerDictionary cut = Catalogue(smaller);
    int moved = 0;
    for (int i = 0; i < 1000; ++i) {
        const std::string seed = "user " + std::to_string(i);
        const Outcome a = Draw(full, seed);
        const Outcome b = Draw(cut, seed);
        for (const Spec& s : kCatalogue) {
            // The count comes from the full catalogue, so this is the index that the cut one
            // lacks. An empty layer's -1 never matches and must stay -1.
            const bool hadIt = a.parts.at(s.title) == s.parts - 1;
            moved += hadIt;
            if (!hadIt) {
                EXPECT_EQ(a.parts.at(s.title), b.parts.at(s.title)) << s.title << " " << seed;
            }
        }
    }
    // Shows that some seeds did hold a removed part, so the check above was not passed merely
    // because none did.
    EXPECT_GT(moved, 0);
}

TEST(SeededRandomFill, PartsSpreadOverTheWholeLayer) {
    std::map<int32_t, int> counts;
    const int seeds = 4000;
    for (int i = 0; i < seeds; ++i) ++counts[RandomFill::Seeded::Choose("s" + std::to_string(i), "hair", 8)];
    // A part that is never chosen has no entry in the map, so the loop below could not notice it;
    // the size check does.
    ASSERT_EQ(counts.size(), 8u);
    // 4000 seeds over 8 parts give 500 each, and the tolerance of 125 accepts 375 to 625.
    for (const auto& [part, n] : counts) EXPECT_NEAR(n, seeds / 8, seeds / 8 / 4) << "part " << part;
    EXPECT_EQ(RandomFill::Seeded::Choose("s", "hair", 0), 0);
}

TEST(RandomFill, PresetColoursComeFromTheTagsList) {
    const engine::Color tones[] = {{0.9f, 0.8f, 0.7f, 1}, {0.4f, 0.3f, 0.2f, 1}};
    RandomFill::Options options;
    options.colors = RandomColors::Presets;
    options.presets = [&](const std::string& tag) {
        return tag == "skin" ? std::vector<engine::Color>(std::begin(tones), std::end(tones))
                             : std::vector<engine::Color>{};
    };
    const LayerDictionary layers = Catalogue(kCatalogue);
    std::map<bool, int> firstTone;
    bool otherTagsVary = false;
    for (int i = 0; i < 200; ++i) {
        const Outcome o = Draw(layers, "p" + std::to_string(i), options);
        const engine::Color skin = o.colors.at("head");
        ASSERT_TRUE(skin == tones[0] || skin == tones[1]) << i;
        ++firstTone[skin == tones[0]];
        // A tag without presets takes any colour.
        otherTagsVary =
            otherTagsVary || (o.colors.at("clothes") != tones[0] && o.colors.at("clothes") != tones[1] &&
                              o.colors.at("clothes") != engine::Color::white());
    }
    // An even choice gives each tone about 100 of the 200 draws; over 50 for both shows that
    // neither is neglected.
    EXPECT_GT(firstTone[true], 50);
    EXPECT_GT(firstTone[false], 50);
    EXPECT_TRUE(otherTagsVary);
}

TEST(RandomFill, LockedLayersKeepTheirPartsColoursAndChildren) {
    LayerDictionary layers = Catalogue({{"background", 20},
                                        {"head", 20, false, true, "skin"},
                                        {"nose", 20, false, true, "skin"},
                                        {"glasses", 20, true}});
    auto hair = std::make_unique<Layer>("hair", 0, "hair", false, false, true, true, nullptr);
    for (const char* child : {"hairback", "hairfront"})
        hair->AddChild(std::make_unique<Layer>(child, 0, "hair", false, false, false, false, nullptr));
    for (int i = 0; i < 20; ++i) hair->AddPart();
    layers.Add(std::move(hair));

    const engine::Color skin{0.8f, 0.6f, 0.5f, 1};
    const engine::Color hairColour{0.1f, 0.1f, 0.1f, 1};
    Layer& head = *layers.Find("head");
    head.SetPart(7);
    // The nose gets the skin colour as well, so the later check on it proves that filling did not
    // replace the colour.
    for (Layer& l : layers) l.SetColor("skin", skin);
    layers.Find("glasses")->SetPart(3);
    Layer& hairLayer = *layers.Find("hair");
    hairLayer.SetPart(11);
    hairLayer.SetColor("hair", hairColour);

    RandomFill::Options options;
    options.locked = [](const Layer& l) {
        return l.GetTitle() == "head" || l.GetTitle() == "glasses" || l.GetTitle() == "hair";
    };
    struct Counter : RandomDraws {
        int n = 0;
        // The upper end is excluded, and an empty range returns a, which also avoids a remainder
        // by zero. Both methods advance the same n, making the sequence repeatable.
        int Range(int a, int b) override { return b > a ? a + (n++ % (b - a)) : a; }
        float value() override { return static_cast<float>(n++ % 7) / 6; }
    } source;
    // One source serves all twelve fills, so its counter runs on and later fills see other numbers
    // than the first.
    RandomFill::InOrder draws(source);
    std::map<int32_t, int> backgrounds;
    for (int i = 0; i < 12; ++i) {
        RandomFill::Fill(layers, draws, options);
        EXPECT_EQ(head.GetCurrentParts(), std::vector<int32_t>{7});
        EXPECT_EQ(head.GetColor("skin"), skin);
        // The unlocked nose takes a new part but keeps the locked face's colour, its tag's.
        EXPECT_EQ(layers.Find("nose")->GetColor("skin"), skin);
        EXPECT_EQ(layers.Find("glasses")->GetCurrentParts(), std::vector<int32_t>{3});
        for (const auto& child : hairLayer.GetChilds()) {
            // Part 11 was set on the parent alone, so this also checks that a selection reaches
            // the children.
            EXPECT_EQ(child->GetCurrentParts(), std::vector<int32_t>{11}) << child->GetTitle();
            EXPECT_EQ(child->GetColor("hair"), hairColour) << child->GetTitle();
        }
        ++backgrounds[layers.Find("background")->GetCurrentParts().at(0)];
    }
    EXPECT_GT(backgrounds.size(), 3u) << "the unlocked layers are drawn anew";
}

}  // namespace
