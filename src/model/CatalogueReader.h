#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/Layer.h"
#include "model/LayerDictionary.h"
#include "platform/engine/Sprite.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine

namespace pugi {
class xml_node;
}  // namespace pugi

// Reads the layer definition document ("xml/avatar") and builds the avatar
// from it: one layer per layer element, its parts counted by their previews,
// its unlock counter set up, child layers linked to their parents, the leaf
// layers sorted by depth, each given a container in the scene and its default
// part. The editor controller runs it once, before its first frame, into its
// own fields; the tab bar is filled through onLayerRead in the same pass.
//
// The document is outside input: an element or attribute that does not parse
// is logged and skipped, and a document that cannot be read leaves no layer.
class CatalogueReader {
  public:
    // How many previews a layer is probed for at most.
    static constexpr int kMaxParts = 1000;

    // Where the catalogue goes (the editor's fields of the same meaning):
    // the top-level layers, the leaf layers in drawing order, and the
    // new-content state of the unlock counters (-1 none, 0 a counter set up
    // at this start, 1 parts locked under an older counter; the last layer
    // that met a condition decides).
    CatalogueReader(LayerDictionary& layers, std::vector<Layer*>& leaves, int16_t& hasNewContent)
        : layers(layers), leaves(leaves), hasNewContent(hasNewContent) {}

    // The template of every layer's image elements; may be null.
    engine::Image* spriteTemplate = nullptr;
    // The template of the per-layer containers, and the scene object they go
    // under. Without a template a container is an empty child that fills it.
    engine::GameObject* containerTemplate = nullptr;
    engine::GameObject* containerParent = nullptr;
    // Called for each top-level layer once its parts are counted and its
    // counter is set up, before its children are read, with the resource
    // names of its previews in part order; may be empty.
    std::function<void(Layer& layer, const std::vector<std::string>& previews)> onLayerRead;

    // Reads the document and builds the layers. Returns whether any layer
    // offers a part: a catalogue without one has nothing to show.
    bool ReadDocument();

    // One layer from one layer element of the definition document.
    static std::unique_ptr<Layer> ParseLayer(const pugi::xml_node& part, engine::Image* spriteTemplate);

  private:
    // Counts a layer's parts by its previews (by name: none is opened, and
    // no sprite is made for them); returns their resource names.
    std::vector<std::string> ProbePreviews(Layer& layer);
    void SetUpUnlockCounter(Layer& layer, int32_t count);
    void ReadChildLayers(const pugi::xml_node& element, Layer& parent);
    void CreateContainers();

    LayerDictionary& layers;
    std::vector<Layer*>& leaves;
    int16_t& hasNewContent;
};
