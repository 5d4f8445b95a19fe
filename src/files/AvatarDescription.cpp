#include "files/AvatarDescription.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "files/AvatarPicture.h"
#include "localisation/Local.h"
#include "localisation/TextFormat.h"
#include "model/Catalogue.h"
#include "model/Layer.h"
#include "model/LayerDictionary.h"
#include "platform/engine/Texture.h"

namespace {

struct NamedColor {
    Keys key;
    uint32_t rgb;
};

// About thirty colours a person would name, placed so that the palette's
// presets (five skin tones, five hair colours) each get a name of their own.
// A few names have a second place where L*a*b* distances alone would call a
// deep blue purple, or blond hair sand.
constexpr NamedColor kNamedColors[] = {
    {Keys::colorblack, 0x1C1C1C},       {Keys::colordarkgrey, 0x4F4F4F},  {Keys::colorgrey, 0x8A8A8A},
    {Keys::colorsilver, 0xC0C0C0},      {Keys::colorwhite, 0xF8F8F8},     {Keys::colordarkbrown, 0x5A3A26},
    {Keys::colorbrown, 0x8B5A2B},       {Keys::colorchestnut, 0xA0522D},  {Keys::colorlightbrown, 0xC08040},
    {Keys::colortan, 0xD9A66B},         {Keys::colorsand, 0xF0C88A},      {Keys::colorpeach, 0xFFDAB9},
    {Keys::colordarkred, 0x8B1A1A},     {Keys::colorred, 0xD32F2F},       {Keys::colorcoral, 0xF27D6B},
    {Keys::colorpink, 0xF48FB1},        {Keys::colorlightpink, 0xF8D0DC}, {Keys::colormagenta, 0xC2185B},
    {Keys::colororange, 0xF28C28},      {Keys::colorgold, 0xD4AF37},      {Keys::coloryellow, 0xF5D33F},
    {Keys::colorlightyellow, 0xFBF0A8}, {Keys::colorolive, 0x7D7D2E},     {Keys::colorlightgreen, 0xA5D6A7},
    {Keys::colorgreen, 0x3F9E4D},       {Keys::colordarkgreen, 0x1F5130}, {Keys::colorteal, 0x1F8A8A},
    {Keys::colorturquoise, 0x40C4C4},   {Keys::colorlightblue, 0xA9D4F0}, {Keys::colorblue, 0x2F6FD0},
    {Keys::colordarkblue, 0x1F3470},    {Keys::colorlavender, 0xC8B8EA},  {Keys::colorpurple, 0x7E4FC1},
    {Keys::colorblue, 0x2838E0},        {Keys::colorblue, 0x0000FF},      {Keys::colordarkblue, 0x000080},
    {Keys::colorpurple, 0x8A2BE2},      {Keys::colorpurple, 0x4B0082},    {Keys::colorgold, 0xE6C36A},
};

struct Lab {
    double l, a, b;
};

double Linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// CIE L*a*b* (D65): distances in it follow how different two colours look.
Lab ToLab(double r, double g, double b) {
    r = Linear(r);
    g = Linear(g);
    b = Linear(b);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

Lab ToLab(uint32_t rgb) {
    return ToLab(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// Whether a colour bin (16 levels a channel) holds the near-black of outlines.
bool IsInk(size_t bin) {
    return (bin >> 8) < 4 && ((bin >> 4) & 0xF) < 4 && (bin & 0xF) < 4;
}

std::optional<std::string> Text(Keys key) {
    return Local::FindText(key);
}

// The key "layer" + title, when the tables have one for this layer.
std::optional<Keys> LayerKey(const std::string& title) {
    const std::string name = "layer" + title;
    for (Keys key : kAllKeys)
        if (KeyName(key) == name) return key;
    return std::nullopt;
}

// What the layer shows on the picture, as the compositor would take it.
std::vector<AvatarPicture::Piece> ShownPieces(const Layer& layer) {
    std::vector<const Layer*> leaves;
    if (layer.GetChilds().empty())
        leaves.push_back(&layer);
    else
        for (const auto& child : layer.GetChilds()) leaves.push_back(child.get());
    std::vector<AvatarPicture::Piece> pieces;
    for (const Layer* leaf : leaves)
        if (AvatarPicture::Merges(leaf))
            for (AvatarPicture::Piece& piece : AvatarPicture::PiecesOf(*leaf))
                pieces.push_back(std::move(piece));
    return pieces;
}

// A picture's main colour, kept per picture: the part pictures are the same
// for the whole run, and a description should not cost a pass over each of
// them every time.
std::optional<engine::Color> CachedMainColor(const engine::Texture2D& picture) {
    static std::mutex mutex;
    static std::map<std::pair<uint64_t, uint64_t>, std::optional<engine::Color>> cache;
    const std::pair<uint64_t, uint64_t> key{picture.id(), picture.version()};
    {
        std::lock_guard lock(mutex);
        if (auto found = cache.find(key); found != cache.end()) return found->second;
    }
    const std::optional<engine::Color> color = AvatarDescription::MainColor(picture);
    std::lock_guard lock(mutex);
    // Custom backgrounds come and go; the part pictures are a few hundred.
    if (cache.size() > 4096) cache.clear();
    cache.emplace(key, color);
    return color;
}

}  // namespace

Keys AvatarDescription::NameOf(engine::Color c) {
    const Lab lab =
        ToLab(engine::Mathf::Clamp01(c.r), engine::Mathf::Clamp01(c.g), engine::Mathf::Clamp01(c.b));
    Keys best = kNamedColors[0].key;
    double bestDistance = INFINITY;
    for (const NamedColor& named : kNamedColors) {
        const Lab n = ToLab(named.rgb);
        const double d =
            (lab.l - n.l) * (lab.l - n.l) + (lab.a - n.a) * (lab.a - n.a) + (lab.b - n.b) * (lab.b - n.b);
        if (d < bestDistance) {
            bestDistance = d;
            best = named.key;
        }
    }
    return best;
}

std::optional<engine::Color> AvatarDescription::MainColor(const engine::Texture2D& picture) {
    const int width = picture.width(), height = picture.height();
    if (width <= 0 || height <= 0) return std::nullopt;
    // About 65 000 samples are plenty to find the colour that covers the most.
    const int step = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(width) * height / 65536.0)));
    // 16 levels a channel: shading and anti-aliasing fall into the bins of
    // their colour, while two colours one would name apart do not.
    std::vector<uint32_t> counts(4096, 0);
    std::vector<std::array<uint64_t, 3>> sums(4096, {0, 0, 0});
    uint64_t opaque = 0, dark = 0;
    for (int y = 0; y < height; y += step) {
        const uint8_t* row = picture.RowTopDown(y);
        for (int x = 0; x < width; x += step) {
            const uint8_t* p = row + static_cast<size_t>(x) * 4;
            if (p[3] < 128) continue;
            const size_t bin = (static_cast<size_t>(p[0] >> 4) << 8) | (static_cast<size_t>(p[1] >> 4) << 4) |
                               static_cast<size_t>(p[2] >> 4);
            ++counts[bin];
            sums[bin][0] += p[0];
            sums[bin][1] += p[1];
            sums[bin][2] += p[2];
            ++opaque;
            if (IsInk(bin)) ++dark;
        }
    }
    if (opaque == 0) return std::nullopt;
    // The parts are drawn with dark outlines, which on a small part (an
    // earring) cover more than its fill: the outline is the part's colour
    // only where nearly all of it is dark (black glasses, a dark jacket).
    const bool skipInk = dark * 4 < opaque * 3;
    size_t best = 0;
    for (size_t i = 0; i < counts.size(); ++i)
        if ((!skipInk || !IsInk(i)) && counts[i] > counts[best]) best = i;
    if (counts[best] == 0) return std::nullopt;
    const double n = counts[best] * 255.0;
    return engine::Color(static_cast<float>(sums[best][0] / n), static_cast<float>(sums[best][1] / n),
                         static_cast<float>(sums[best][2] / n), 1);
}

engine::png::PictureText AvatarDescription::Describe(const LayerDictionary& layers, bool withBackground) {
    const auto title = Text(Keys::describetitle), avatar = Text(Keys::describeavatar),
               colored = Text(Keys::describecolored), list = Text(Keys::describelist),
               lastJoin = Text(Keys::describeand);
    if (!title || !avatar || !colored || !list || !lastJoin) return {};

    std::vector<const Layer*> order;
    const Layer* background = nullptr;
    for (const Layer& layer : layers) {
        if (Catalogue::IsBackground(layer.GetTitle()))
            background = withBackground ? &layer : nullptr;
        else
            order.push_back(&layer);
    }
    // The background is what the figure stands on: it closes the list.
    if (background) order.push_back(background);

    std::vector<std::string> items;
    std::set<std::string> namedTags;
    for (const Layer* layer : order) {
        const std::vector<AvatarPicture::Piece> pieces = ShownPieces(*layer);
        if (pieces.empty()) continue;
        // A layer the user colours follows its tag's colour; the first layer
        // of a tag names that colour, and the others share it.
        const bool colourable = layer->isColorize();
        const bool firstOfTag = colourable && namedTags.insert(layer->GetTag()).second;
        const bool optional = layer->isNullable() || layer->isMultiselect();
        if (!firstOfTag && !optional && layer != background) continue;
        const std::optional<Keys> nameKey = LayerKey(layer->GetTitle());
        const std::optional<std::string> name = nameKey ? Text(*nameKey) : std::nullopt;
        if (!name) continue;
        // Several parts of a multiselect layer have no one colour to name; a
        // layer whose parts carry their own colours is named by its picture's.
        std::optional<std::string> colorName;
        if (!layer->isMultiselect() && (firstOfTag || !colourable)) {
            // The first picture that shows anything (a hair style may have
            // nothing behind the head).
            for (const AvatarPicture::Piece& piece : pieces)
                if (const std::optional<engine::Color> main = CachedMainColor(*piece.sprite->texture())) {
                    colorName = Text(NameOf(*main * piece.color));
                    break;
                }
        }
        items.push_back(colorName ? FormatText(*colored, {*name, *colorName}) : *name);
    }

    engine::png::PictureText text;
    text.title = *title;
    text.language = Local::TextLanguage(Local::getInstance().language());
    if (items.empty()) {
        text.description = *title;
        return text;
    }
    std::string joined = items.front();
    for (size_t i = 1; i + 1 < items.size(); ++i) joined = FormatText(*list, {joined, items[i]});
    if (items.size() > 1) joined = FormatText(*lastJoin, {joined, items.back()});
    text.description = FormatText(*avatar, {joined});
    return text;
}
