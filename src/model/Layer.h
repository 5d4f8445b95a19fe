#pragma once

#include <cstdint>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine

// One avatar layer: a category of interchangeable parts drawn at one depth.
// It knows its definition (title, depth, colour tag, selection rules), the
// selected part numbers, a colour per colour key and the image elements that
// show the selected parts. A layer with children shows nothing itself: every
// selection made on it is repeated on each child, so one choice can draw
// images at several depths.
//
// The layer creates its image elements from the image template under its
// container and destroys them when their part goes. It does not own the
// container or the template; the scene frees the elements with the container.
class Layer {
  public:
    // The part number that stands in the selection while the layer shows a
    // picture chosen by the user instead of a packaged part.
    static constexpr int32_t kCustomImage = std::numeric_limits<int32_t>::min();
    // At most this many parts can be selected at once on a multiselect layer.
    static constexpr size_t kMaxMultiselect = 4;

    // A colour key and its colour, in the order the keys were first recorded.
    using ColorTable = std::vector<std::pair<std::string, engine::Color>>;

    Layer(std::string _title, int32_t _z, std::string _tag, bool _multiselect, bool _nullable, bool _colorize,
          bool _colorizeManager, engine::Image* _imageTemplate);
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // Definition.
    void SetContainer(engine::GameObject* _container) { container = _container; }
    engine::GameObject* GetContainer() const { return container; }
    void AddChild(std::unique_ptr<Layer> child);
    int GetChildsCount() const { return static_cast<int>(childs.size()); }
    const std::vector<std::unique_ptr<Layer>>& GetChilds() const { return childs; }
    void AddPart() { ++partsNum; }
    int32_t Size() const { return partsNum; }
    void SetUnlockedImagesCount(int32_t count) { unlockedImagesCount = count; }
    void SetImagesCount(int32_t count) { imagesCount = count; }
    int32_t GetUnlockedImagesCount() const { return unlockedImagesCount; }
    int32_t GetImagesCount() const { return imagesCount; }
    void setMultiselect(bool b) { multiselect = b; }
    void setNullable(bool n) { nullable = n; }

    const std::string& GetTitle() const { return title; }
    const std::string& GetTag() const { return tag; }
    int32_t GetZ() const { return z; }
    bool isMultiselect() const { return multiselect; }
    bool isNullable() const { return nullable; }
    bool isColorize() const { return colorize; }
    bool isColorizeManager() const { return colorizeManager; }
    // "hair (12)": the title and the number of parts.
    std::string ToString() const;

    // Selection.
    void SetPart(int32_t num);
    bool IsSelected(int32_t z) const;
    std::vector<int32_t> GetCurrentParts() const { return currentParts; }
    // Back to the default look: part 0 (or nothing when nullable), white.
    void Reset();
    // Empties the layer where it may be empty; a non-nullable layer keeps its part.
    void Clear();
    // Stores the number of parts as the layer's unlock counter.
    void UnlockAll();

    // Images and colours.
    engine::Image* GetImage() const { return images.empty() ? nullptr : images.front(); }
    const std::list<engine::Image*>& GetImages() const { return images; }
    // The image element that shows part `num`, or null.
    engine::Image* GetImageForPart(int32_t num) const;
    // Recolours the key `_tag`: a part image of that name, or the whole layer
    // when it is the layer's tag; children are always asked as well.
    void SetColor(const std::string& _tag, engine::Color c);
    // Forgets every colour key and paints every image element `c`.
    void SetColor(engine::Color c);
    engine::Color GetColor(const std::string& key) const;
    const ColorTable& GetColors() const { return Colors; }
    // The colour each image element shows, in the order of GetImages().
    std::vector<engine::Color> GetImageColors() const;
    // Puts back a colour table and the colours the image elements showed, as
    // GetColors() and GetImageColors() gave them. An element without a colour
    // of its own in `imageColors` takes the one AddImageForPart would give it.
    void RestoreColors(ColorTable table, const std::vector<engine::Color>& imageColors);
    // Shows `texture` in place of the packaged part. False when the layer
    // shows no image element to put it on (the selection then holds only the
    // custom-image marker and the caller must choose a part).
    bool SetCustomImage(const engine::TexturePtr& texture);
    engine::SpritePtr GetCustomImage() const;
    // The part image of part `num` from the resource store, or null.
    engine::SpritePtr LoadSprite(int32_t num) const;
    // The resource store name of part `num`'s image ("images/hair_3") and its
    // name in the image size table ("hair_3").
    std::string PartImagePath(int32_t num) const;
    std::string PartName(int32_t num) const;

    // Visibility.
    bool isVisible() const;
    void ChangeVisible(bool _visible) { visible = _visible; }
    // The flag itself, which isVisible() only consults for optional layers.
    bool GetVisibleFlag() const { return visible; }
    void UpdateVisible() {}

  private:
    void OnAdd(int32_t num);
    void OnRemove(int32_t num);
    void OnSet(int32_t oldId, int32_t num);
    void AddImageForPart(int32_t num);
    void RemoveImageForPart(int32_t id);
    void SetImageForPart(int32_t oldId, int32_t id);
    void DestroyAllImages();
    // Size, place and link an element for part `id` showing `sprite`.
    void PlaceImage(engine::Image* image, const engine::SpritePtr& sprite, int32_t id);
    void RecordColor(const std::string& key, engine::Color c);
    const engine::Color* FindColor(const std::string& key) const;

    std::string title;
    int32_t z;
    std::string tag;
    ColorTable Colors;
    bool multiselect;
    bool nullable;
    bool colorize;
    bool colorizeManager;
    bool visible = false;
    int32_t partsNum = 0;
    std::vector<std::unique_ptr<Layer>> childs;
    engine::GameObject* container = nullptr;
    engine::Image* imageTemplate;
    std::list<engine::Image*> images;
    std::map<int32_t, engine::Image*> imagesLinks;
    int32_t unlockedImagesCount = 0;
    int32_t imagesCount = 0;
    std::vector<int32_t> currentParts;
};
