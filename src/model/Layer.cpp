/*
 * Holds one layer's selection, the image elements that show it and the colours it remembers. A
 * layer with children draws nothing for a part itself: SetPart updates its own selection and
 * forwards the number, and the leaves create, reuse or destroy elements. For a leaf, images gives
 * the order of the elements and imagesLinks finds one by part number, so the two must change
 * together. Colours are kept in a table by element name or by tag, so that an element made later
 * can take up a colour chosen earlier.
 */
#include "model/Layer.h"

#include <algorithm>

#include "model/Catalogue.h"
#include "platform/Platform.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/widgets/Image.h"
#include "platform/services/ResourceStore.h"

Layer::Layer(std::string _title, int32_t _z, std::string _tag, bool _multiselect, bool _nullable,
             bool _colorize, bool _colorizeManager, engine::Image* _imageTemplate)
    : title(std::move(_title)),
      z(_z),
      tag(std::move(_tag)),
      multiselect(_multiselect),
      nullable(_nullable),
      colorize(_colorize),
      colorizeManager(_colorizeManager),
      imageTemplate(_imageTemplate) {
    // The tag has an entry from the start, so a lookup by tag finds white before any colour is
    // chosen.
    Colors.emplace_back(tag, engine::Color::white());
}

void Layer::AddChild(std::unique_ptr<Layer> child) {
    if (child) childs.push_back(std::move(child));
}

std::string Layer::ToString() const {
    return title + " (" + std::to_string(partsNum) + ")";
}

std::string Layer::PartName(int32_t num) const {
    return title + "_" + std::to_string(num);
}

std::string Layer::PartImagePath(int32_t num) const {
    return "images/" + PartName(num);
}

// ---------------------------------------------------------------- selection

void Layer::SetPart(int32_t num) {
    // What a number does depends on the layer. A nullable layer takes a selected part off; with
    // multiselect it adds an unselected one until kMaxMultiselect is reached, after which the call
    // does nothing. Any other case replaces the selection: from {3}, SetPart(5) calls OnSet(3, 5)
    // and leaves {5}.
    const bool selected = IsSelected(num);
    if (nullable) {
        if (selected) {
            // A second tap on an optional layer takes the part off.
            currentParts.erase(std::find(currentParts.begin(), currentParts.end(), num));
            OnRemove(num);
            return;
        }
        if (multiselect) {
            if (num < 0 || currentParts.size() >= kMaxMultiselect) return;
            currentParts.push_back(num);
            OnAdd(num);
            return;
        }
    }
    // Negative numbers are never parts; the custom-image marker only comes in
    // through SetCustomImage.
    if (num < 0) return;
    if (!currentParts.empty()) {
        // Runs before the clear, because the old number is needed to find the element to replace.
        OnSet(currentParts.front(), num);
        currentParts.clear();
    } else {
        OnAdd(num);
    }
    currentParts.push_back(num);
}

bool Layer::IsSelected(int32_t part) const {
    return std::find(currentParts.begin(), currentParts.end(), part) != currentParts.end();
}

void Layer::OnAdd(int32_t num) {
    if (childs.empty()) {
        AddImageForPart(num);
        return;
    }
    for (auto& child : childs) child->SetPart(num);
}

// Children get the same SetPart call as for an addition. A nullable child that holds the part
// takes it off by the toggle, so its selection has to agree with its parent's.
void Layer::OnRemove(int32_t num) {
    if (childs.empty()) {
        RemoveImageForPart(num);
        return;
    }
    for (auto& child : childs) child->SetPart(num);
}

void Layer::OnSet(int32_t oldId, int32_t num) {
    if (childs.empty()) {
        SetImageForPart(oldId, num);
        return;
    }
    for (auto& child : childs) child->SetPart(num);
}

// Unlike Clear, this puts a layer that must have a part back on part 0. The colour is reset last,
// so it also reaches the elements that remain.
void Layer::Reset() {
    if (nullable)
        currentParts.clear();
    else
        SetPart(0);
    if (!childs.empty()) {
        for (auto& child : childs) child->Reset();
    } else if (nullable) {
        DestroyAllImages();
    }
    SetColor(tag, engine::Color::white());
}

// A layer that is not nullable keeps its selection and elements here and only loses its tag
// colour.
void Layer::Clear() {
    if (nullable) currentParts.clear();
    if (!childs.empty()) {
        for (auto& child : childs) child->Clear();
    } else if (nullable) {
        DestroyAllImages();
    }
    SetColor(tag, engine::Color::white());
}

void Layer::UnlockAll() {
    // Stored in the settings and in the field alike, so that both give the same count.
    Catalogue::SetUnlockedCount(title, imagesCount);
    unlockedImagesCount = imagesCount;
}

// ---------------------------------------------------------------- images

engine::SpritePtr Layer::LoadSprite(int32_t num) const {
    if (!engine::Platform::Get().resources) return nullptr;
    return engine::Platform::Resources().LoadSprite(PartImagePath(num));
}

engine::Image* Layer::GetImageForPart(int32_t num) const {
    auto it = imagesLinks.find(num);
    return it == imagesLinks.end() ? nullptr : it->second;
}

void Layer::PlaceImage(engine::Image* image, const engine::SpritePtr& sprite, int32_t id) {
    image->sprite = sprite;
    image->SetNativeSize();
    // The template's anchor and pivot sit at the container's upper right
    // corner, so (-x, -y) puts the picture x pixels in from the right edge
    // and y pixels down from the top, as the compositor places its pixels.
    engine::Vector2 position{0, 0};
    // An entry {a, 100, 40} gives the position (-100, -40). A part without an entry stays at (0,
    // 0), in the upper right corner.
    if (const Catalogue::Padding* padding = Catalogue::FindPadding(PartName(id)))
        position = {static_cast<float>(-(*padding)[1]), static_cast<float>(-(*padding)[2])};
    image->rectTransform().anchoredPosition = position;
    images.push_back(image);
    imagesLinks[id] = image;
}

void Layer::AddImageForPart(int32_t num) {
    engine::SpritePtr sprite = LoadSprite(num);
    // A part without a picture stays selected but shows nothing.
    if (!sprite || !imageTemplate || !container) return;

    engine::GameObject* object = imageTemplate->gameObject()->Instantiate(container);
    object->name = sprite->name;
    auto* image = object->GetComponent<engine::Image>();
    if (!image) {
        // The clone already hangs in the container, so it is destroyed rather than left there
        // without a link.
        engine::Destroy(object);
        return;
    }
    // A colour recorded for this very part wins over the layer's tag colour.
    const engine::Color* color = FindColor(sprite->name);
    if (!color) color = FindColor(tag);
    image->color = color ? *color : engine::Color::white();

    engine::RectTransform& t = object->transform();
    t.localScale = engine::Vector3::one();
    t.SetOffsetMin({0, 0});
    t.SetOffsetMax({0, 0});
    // The template may be an inactive prototype in the scene; its clones are shown.
    object->SetActive(true);
    image->SetEnabled(true);
    // Comes last so that the size and position it sets are the ones that stay.
    PlaceImage(image, sprite, num);
}

void Layer::RemoveImageForPart(int32_t id) {
    auto it = imagesLinks.find(id);
    if (it == imagesLinks.end()) return;
    // Taken out before the erase, which invalidates the iterator. Both containers drop the pointer
    // before its object is destroyed.
    engine::Image* image = it->second;
    imagesLinks.erase(it);
    images.remove(image);
    engine::Destroy(image->gameObject());
}

void Layer::SetImageForPart(int32_t oldId, int32_t id) {
    // This happens when the part before had no picture: it is still selected, but there is no
    // element to reuse.
    if (images.empty()) {
        OnAdd(id);
        return;
    }
    engine::SpritePtr sprite = LoadSprite(id);
    if (!sprite) {
        OnRemove(oldId);
        return;
    }
    // Reuse the element instead of destroying and creating one: it keeps its
    // colour and its name.
    engine::Image* image = images.front();
    images.pop_front();
    // Erased before PlaceImage adds the new link. When the same part is set again both numbers are
    // equal, and the other order would delete the fresh link.
    imagesLinks.erase(oldId);
    PlaceImage(image, sprite, id);
}

void Layer::DestroyAllImages() {
    // The links point to the same elements as the list, so they are dropped with them.
    imagesLinks.clear();
    for (engine::Image* image : images) engine::Destroy(image->gameObject());
    images.clear();
}

// ---------------------------------------------------------------- colours

void Layer::RecordColor(const std::string& key, engine::Color c) {
    // Overwrites in place, so a key has one entry and keeps its position in the table.
    for (auto& [k, color] : Colors)
        if (k == key) {
            color = c;
            return;
        }
    Colors.emplace_back(key, c);
}

void Layer::SetColor(const std::string& _tag, engine::Color c) {
    // A key that names an element colours just that element and takes precedence over the tag. A
    // key that matches neither changes nothing here but is still passed on to the children.
    const bool partKey = std::any_of(images.begin(), images.end(),
                                     [&](engine::Image* image) { return image->gameObject()->name == _tag; });
    if (partKey) {
        RecordColor(_tag, c);
        for (engine::Image* image : images)
            if (image->gameObject()->name == _tag) image->color = c;
    } else if (_tag == tag) {
        RecordColor(_tag, c);
        for (engine::Image* image : images) image->color = c;
    }
    for (auto& child : childs) child->SetColor(_tag, c);
}

// Empties the table, so GetColor answers white afterwards although the elements show c. Children
// are not touched.
void Layer::SetColor(engine::Color c) {
    Colors.clear();
    for (engine::Image* image : images) image->color = c;
}

std::vector<engine::Color> Layer::GetImageColors() const {
    std::vector<engine::Color> colors;
    colors.reserve(images.size());
    for (const engine::Image* image : images) colors.push_back(image->color);
    return colors;
}

void Layer::RestoreColors(ColorTable table, const std::vector<engine::Color>& imageColors) {
    Colors = std::move(table);
    size_t i = 0;
    for (engine::Image* image : images) {
        // Colours are matched by position in the image list. With two saved colours and three
        // elements, the third takes the colour under its own name, then the tag's, then white.
        if (i < imageColors.size()) {
            image->color = imageColors[i];
        } else {
            const engine::Color* own = FindColor(image->gameObject()->name);
            const engine::Color* byTag = own ? own : FindColor(tag);
            image->color = byTag ? *byTag : engine::Color::white();
        }
        ++i;
    }
}

// The pointer leads into the table and holds only until the table next changes.
const engine::Color* Layer::FindColor(const std::string& key) const {
    for (const auto& [k, color] : Colors)
        if (k == key) return &color;
    return nullptr;
}

engine::Color Layer::GetColor(const std::string& key) const {
    const engine::Color* color = FindColor(key);
    return color ? *color : engine::Color::white();
}

// ---------------------------------------------------------------- custom picture

bool Layer::SetCustomImage(const engine::TexturePtr& texture) {
    imagesLinks.clear();
    currentParts.clear();
    // The marker is selected before the checks, so it stays selected when this returns false.
    // AvatarSnapshot::Restore then chooses part 0 in its place.
    currentParts.push_back(kCustomImage);
    engine::Image* image = GetImage();
    if (!image || !texture) return false;
    auto sprite = engine::Sprite::Create(
        texture,
        engine::Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())),
        {0.5f, 0.5f}, 100.0f);
    sprite->name = texture->name;
    image->sprite = std::move(sprite);
    // The picture takes the place of the whole selection: any further element
    // would stay on screen with no part to remove it by.
    while (images.size() > 1) {
        engine::Destroy(images.back()->gameObject());
        images.pop_back();
    }
    // Linked under the marker, so that choosing a packaged part afterwards
    // replaces or removes this element like any other part's.
    imagesLinks[kCustomImage] = image;
    return true;
}

engine::SpritePtr Layer::GetCustomImage() const {
    engine::Image* image = GetImage();
    return image ? image->sprite : nullptr;
}

// ---------------------------------------------------------------- visibility

bool Layer::isVisible() const {
    // A layer that must have a part counts as visible, whatever it shows. A nullable parent is
    // visible through any visible child, and a nullable leaf through any element; failing that,
    // the stored flag decides for both.
    if (!nullable) return true;
    if (!childs.empty()) {
        for (const auto& child : childs)
            if (child->isVisible()) return true;
        return visible;
    }
    return !images.empty() || visible;
}
