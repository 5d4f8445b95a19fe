/*
 * Copies the state of a layer tree into a flat list and writes it back. Take and Restore must walk
 * the tree in the same order, parent before children, because a state is matched to its layer by
 * position alone. Restore replays the parts on the top-level layer, which passes them down, and
 * then sets flags and colours on each layer.
 */
#include "model/AvatarSnapshot.h"

#include <algorithm>
#include <functional>

#include "model/Catalogue.h"
#include "model/LayerDictionary.h"

namespace {

void Walk(const Layer& layer, const std::function<void(const Layer&)>& visit) {
    visit(layer);
    for (const auto& child : layer.GetChilds()) Walk(*child, visit);
}

void WalkMutable(Layer& layer, const std::function<void(Layer&)>& visit) {
    visit(layer);
    for (const auto& child : layer.GetChilds()) WalkMutable(*child, visit);
}

size_t CountLayers(const Layer& layer) {
    size_t n = 1;
    for (const auto& child : layer.GetChilds()) n += CountLayers(*child);
    return n;
}

bool SamePicture(const engine::TexturePtr& a, const engine::TexturePtr& b) {
    if (a == b) return true;
    if (!a || !b) return false;
    // The sizes are compared first because std::equal reads byteSize() bytes from both pictures.
    return a->width() == b->width() && a->height() == b->height() && a->byteSize() == b->byteSize() &&
           std::equal(a->data(), a->data() + a->byteSize(), b->data());
}

}  // namespace

AvatarSnapshot AvatarSnapshot::Take(const LayerDictionary& dictionary) {
    AvatarSnapshot snapshot;
    for (const Layer& top : dictionary) {
        Walk(top, [&](const Layer& layer) {
            snapshot.layers.push_back(
                {layer.GetCurrentParts(), layer.GetVisibleFlag(), layer.GetColors(), layer.GetImageColors()});
        });
        const std::vector<int32_t> parts = top.GetCurrentParts();
        if (Catalogue::IsBackground(top.GetTitle()) && !parts.empty() && parts.front() == Layer::kCustomImage)
            if (engine::SpritePtr sprite = top.GetCustomImage()) snapshot.background = sprite->texture();
    }
    return snapshot;
}

void AvatarSnapshot::Restore(const LayerDictionary& dictionary) const {
    size_t at = 0;
    for (Layer& top : dictionary) {
        // The span of this tree in the list: a top-level layer with two children takes three
        // entries, so the next one starts at index 3. A list too short for the whole span ends the
        // restore before this layer is touched.
        const size_t count = CountLayers(top);
        if (at + count > layers.size()) return;
        const LayerState& state = layers[at];
        // As a load does: from a cleared layer every part is set, not toggled
        // off again, and in the order it was chosen.
        top.Clear();
        for (int32_t part : state.parts) {
            if (part == Layer::kCustomImage) {
                if (!background || !top.SetCustomImage(background)) top.SetPart(0);
            } else {
                top.SetPart(part);
            }
        }
        // Colours come after the parts, since Clear paints the tag colour white and new elements
        // take their colour from the table as it then stands.
        size_t k = at;
        WalkMutable(top, [&](Layer& layer) {
            const LayerState& s = layers[k++];
            layer.ChangeVisible(s.visible);
            layer.RestoreColors(s.colors, s.imageColors);
        });
        at += count;
    }
}

bool AvatarSnapshot::operator==(const AvatarSnapshot& other) const {
    return layers == other.layers && SamePicture(background, other.background);
}
