#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/LayerDictionary.h"
#include "model/SeededRandom.h"
#include "platform/engine/Math.h"

// How a random avatar colours its layers: any colour at all, or only the
// colour picker's presets for each tag (natural skin and hair tones).
enum class RandomColors { Any, Presets };

// "any" and "presets", as the command line, the render service and the
// settings store name them.
std::string_view RandomColorsName(RandomColors colors);
std::optional<RandomColors> RandomColorsFromName(std::string_view name);

// The parts and colours of a random avatar: every layer that must show a part
// gets one, a layer that may be empty is filled on a coin flip, and every
// layer that takes colours draws one for its tag. Layers the user locked keep
// their parts and colours. The same draws on the same catalogue give the
// same avatar, which is what an avatar named by a text relies on.
class RandomFill {
  public:
    // Probability that a layer that may be empty is filled: optional extras
    // (glasses, beards, hats) then appear on about half of the random
    // avatars, and no optional layer is favoured over another.
    static constexpr float kFillProbability = 0.5f;

    // Where the draws of one random avatar come from.
    class Draws {
      public:
        virtual ~Draws() = default;
        // The part the top-level layer shows (0 when it has none).
        virtual int32_t Part(const Layer& layer) = 0;
        // The source of the layer's draws for one purpose ("fill", "colour").
        virtual RandomDraws& For(const Layer& layer, std::string_view purpose) = 0;
    };

    // Every draw from one source, one after another in document order: the
    // Random button's avatars.
    class InOrder : public Draws {
      public:
        explicit InOrder(RandomDraws& source) : source_(source) {}
        int32_t Part(const Layer& layer) override { return source_.Range(0, layer.Size()); }
        RandomDraws& For(const Layer&, std::string_view) override { return source_; }

      private:
        RandomDraws& source_;
    };

    // The draws of the avatar a text names, made so that a growing catalogue
    // moves as few avatars as it can. Defined here to the bit, as SeededRandom
    // is, since avatars named by a text must not change with the code:
    //
    //   part    on a layer titled L with parts 0 .. n-1, the part k whose
    //           score Next() of SeededRandom(T + "\0part\0" + L + "_" + k) is
    //           the highest (the lower k on a tie): rendezvous hashing over
    //           the parts' names. Adding parts moves only the texts whose new
    //           highest score is a new part's (about k / (n + k) of them), and
    //           taking the last part away moves only the texts that had it.
    //   other   each layer's purpose has a source of its own,
    //           SeededRandom(T + "\0" + purpose + "\0" + L), so that no draw
    //           depends on how many parts or layers come before it: the fill
    //           flag is value() < kFillProbability of "fill", a colour of any
    //           kind is three value()s (red, green, blue) of "colour", a
    //           preset colour is the preset Range(0, presets) of "colour".
    class Seeded : public Draws {
      public:
        explicit Seeded(std::string seed) : seed_(std::move(seed)) {}
        int32_t Part(const Layer& layer) override;
        RandomDraws& For(const Layer& layer, std::string_view purpose) override;

        // The rendezvous choice among `count` parts named title + "_" + k.
        static int32_t Choose(std::string_view seed, const std::string& title, int32_t count);

      private:
        std::string seed_;
        std::optional<SeededRandom> current_;
    };

    struct Options {
        RandomColors colors = RandomColors::Any;
        // A tag's preset colours, for RandomColors::Presets; a tag without
        // presets (or no function) takes any colour.
        std::function<std::vector<engine::Color>(const std::string& tag)> presets;
        // Whether a top-level layer is locked: it keeps its parts and colours
        // (its children with it), and since a colour belongs to its tag,
        // every other layer of that tag keeps the tag's colour too.
        std::function<bool(const Layer&)> locked;
    };

    // Clears every layer that is not locked and draws it anew.
    static void Fill(const LayerDictionary& layers, Draws& draws, const Options& options);
};

// The engine's own random source, for the random avatar button.
class EngineDraws : public RandomDraws {
  public:
    int Range(int minInclusive, int maxExclusive) override;
    float value() override;
};
