/*
 * Builds the picker's objects once, lays them out for the panel and keeps them in step with one
 * colour held in two forms: color_ is reported, hsv_ places the markers. A gesture enters through
 * one of the Pick methods, which updates both forms and goes through Report() to the listeners;
 * EndPick() then closes the gesture. Build() has to come first, since Arrange() and Refresh()
 * return at once until built_ is set. Wire() ties the parts to this widget, after building and
 * again after cloning.
 */
#include "platform/plugins/ColorPickerWidget.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/widgets/Builders.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/FocusGroup.h"
#include "platform/engine/widgets/Gradient.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/Text.h"
#include "platform/plugins/ColorHexField.h"
#include "platform/plugins/ColorPickerArea.h"
#include "platform/plugins/ColorPickerGradient.h"

namespace engine {

namespace {

using build::Area;

Image* AddImage(GameObject* o, Color color, float cornerRadius, bool takesTaps) {
    Image* image = build::Fill(o, color, cornerRadius);
    image->raycastTarget = takesTaps;
    return image;
}

Color Opaque(Color c) {
    return {c.r, c.g, c.b, 1};
}

// Places an object at a rectangle of its parent's rectangle (from its lower-left corner).
void Place(GameObject* o, Rect r) {
    if (!o) return;
    RectTransform& t = o->transform();
    // With anchors and pivot all at the lower-left corner, position and size are plain parent
    // units; this replaces the fractional anchors that Build() gave the object. A negative size
    // becomes zero.
    t.anchorMin = t.anchorMax = {0, 0};
    t.pivot = {0, 0};
    t.anchoredPosition = {r.x, r.y};
    t.sizeDelta = {std::max(0.0f, r.width), std::max(0.0f, r.height)};
}

// Compares red, green and blue as rounded bytes and ignores alpha, so small float differences from
// a trip through HSV do not matter: 0.5 and 0.501 both round to 128.
bool SameBytes(Color a, Color b) {
    auto byte = [](float v) { return static_cast<int>(std::lround(Mathf::Clamp01(v) * 255)); };
    return byte(a.r) == byte(b.r) && byte(a.g) == byte(b.g) && byte(a.b) == byte(b.b);
}

constexpr Color kMarkColor{0.18f, 0.16f, 0.29f, 1};

}  // namespace

const std::vector<Color>& ColorPickerWidget::Presets() {
    static const std::vector<Color> presets = {
        Color::FromBytes(0xFF, 0xE0, 0xBD), Color::FromBytes(0xF1, 0xC2, 0x7D),
        Color::FromBytes(0xE0, 0xAC, 0x69), Color::FromBytes(0xC6, 0x86, 0x42),
        Color::FromBytes(0x8D, 0x55, 0x24), Color::FromBytes(0x1C, 0x1C, 0x1C),
        Color::FromBytes(0x5A, 0x38, 0x25), Color::FromBytes(0xA0, 0x52, 0x2D),
        Color::FromBytes(0xE6, 0xC3, 0x6A), Color::FromBytes(0xC0, 0xC0, 0xC0)};
    return presets;
}

std::vector<Color> ColorPickerWidget::PresetsFor(const std::string& tag) {
    // The row holds the skin tones first, then as many hair colours.
    const std::vector<Color>& all = Presets();
    // Ten presets split into indices 0 to 4 for skin and 5 to 9 for hair. The split is always at
    // half, so a tone added to one group alone would shift the border; the two groups have to stay
    // equal in size.
    const auto skinTones = static_cast<std::ptrdiff_t>(all.size() / 2);
    if (tag == "skin") return {all.begin(), all.begin() + skinTones};
    if (tag == "hair") return {all.begin() + skinTones, all.end()};
    return all;
}

void ColorPickerWidget::Build() {
    // Awake(), Show() and both gradient accessors call this, in whatever order they come; the flag
    // keeps a second call from adding a second set of objects.
    if (built_) return;
    built_ = true;
    GameObject* panel = gameObject();

    // The backdrop: four corner colours, which decorations may animate.
    GameObject* back = Area(panel, "Background", {0, 0}, {1, 1});
    backgroundElement_ =
        ColorPickerGradient::AddTo(back, {Color(0.93f, 0.91f, 0.98f, 1), Color(0.98f, 0.96f, 1, 1),
                                          Color(0.95f, 0.97f, 1, 1), Color(0.9f, 0.93f, 0.98f, 1)});
    background_ = backgroundElement_->graphic();

    // Saturation grows to the right (white to the pure hue), value upwards: a vertical
    // black-to-clear shade over the horizontal gradient gives every HSV colour its place.
    GameObject* square = Area(panel, "SaturationValue", {0.05f, 0.36f}, {0.78f, 0.95f});
    // Its two colours are set in Refresh(), because the right-hand one follows the hue.
    saturationValue_ = square->AddComponent<Gradient>();
    saturationValue_->direction = Gradient::Direction::Horizontal;
    saturationValueArea_ = square->AddComponent<ColorPickerArea>();
    saturationValueArea_->kind = ColorPickerArea::Kind::SaturationValue;
    GameObject* shadeObject = Area(square, "Shade", {0, 0}, {1, 1});
    auto* shade = shadeObject->AddComponent<Gradient>();
    shade->direction = Gradient::Direction::Vertical;
    shade->vertexColors = {Color::black(), Color(0, 0, 0, 0)};
    // The shade covers the whole square, so it must let presses through to the area component on
    // the square itself.
    shade->raycastTarget = false;
    saturationValueMarker_ = square->CreateChild("SaturationValueMarker");
    saturationValueMarker_->transform().sizeDelta = {46, 46};
    // A radius of half the side makes a disc: 23 for the 46 units here, and 17 for the swatch,
    // which is 34 wide after an inset of 6 on each side. The inset leaves a white ring around the
    // colour.
    AddImage(saturationValueMarker_, Color::white(), 23, false);
    GameObject* swatch = Area(saturationValueMarker_, "Swatch", {0, 0}, {1, 1});
    swatch->transform().SetOffsetMin({6, 6});
    swatch->transform().SetOffsetMax({-6, -6});
    markerSwatch_ = AddImage(swatch, Color::white(), 17, false);

    // Hue runs from red at the bottom through yellow, green, cyan, blue and magenta back to
    // red at the top; straight blends between these stops are exactly the hue circle.
    GameObject* strip = Area(panel, "Hue", {0.83f, 0.36f}, {0.95f, 0.95f});
    auto* hue = strip->AddComponent<Gradient>();
    hue->direction = Gradient::Direction::Vertical;
    hue->vertexColors = {{1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 1, 1},
                         {0, 0, 1, 1}, {1, 0, 1, 1}, {1, 0, 0, 1}};
    hueArea_ = strip->AddComponent<ColorPickerArea>();
    hueArea_->kind = ColorPickerArea::Kind::Hue;
    hueMarker_ = strip->CreateChild("HueMarker");
    hueMarker_->transform().anchorMin = {0, 0};
    hueMarker_->transform().anchorMax = {1, 0};
    // The anchors span the strip's width, so 20 is added to that width and lets the marker stick
    // out at the sides; 14 is its full height.
    hueMarker_->transform().sizeDelta = {20, 14};
    AddImage(hueMarker_, Color::white(), 7, false);

    GameObject* previewObject = Area(panel, "Preview", {0.05f, 0.2f}, {0.3f, 0.31f});
    preview_ = AddImage(previewObject, color_, 20, false);

    GameObject* hexObject = Area(panel, "Hex", {0.35f, 0.2f}, {0.95f, 0.31f});
    hexObject_ = hexObject;
    AddImage(hexObject, Color(1, 1, 1, 0.75f), 20, true);
    hexField_ = hexObject->AddComponent<ColorHexField>();
    GameObject* hexLabel = Area(hexObject, "HexLabel", {0, 0}, {1, 1});
    auto* label = hexLabel->AddComponent<Text>();
    label->fontSize = 44;
    label->color = Color(0.15f, 0.15f, 0.2f, 1);
    label->wrap = false;
    // A colour code reads left to right in every language ("#F7CCAD", not "F7CCAD#").
    label->language = "en";
    hexField_->label = label;

    GameObject* row = Area(panel, "Presets", {0.05f, 0.04f}, {0.95f, 0.15f});
    presetRow_ = row;
    // The swatches are one stop of the Tab order; the arrows move between them.
    row->AddComponent<FocusGroup>();
    // Drawn under the swatches: a dark ring with a white gap around the chosen one.
    presetMark_ = row->CreateChild("PresetMark");
    AddImage(presetMark_, kMarkColor, 1000, false);
    AddImage(Area(presetMark_, "PresetMarkGap", {0, 0}, {1, 1}), Color::white(), 1000, false);
    presetMark_->SetActive(false);
    const auto& presets = Presets();
    const float n = static_cast<float>(presets.size());
    for (size_t i = 0; i < presets.size(); ++i) {
        const float x0 = static_cast<float>(i) / n, x1 = static_cast<float>(i + 1) / n;
        // A first placement by fractions, which Arrange() replaces. With ten presets, cell 3
        // covers 0.3 to 0.4 of the row less 0.012 at each end, so 0.312 to 0.388.
        const float gap = 0.12f / n;
        GameObject* cell = Area(row, ("Preset" + std::to_string(i)).c_str(), {x0 + gap, 0}, {x1 - gap, 1});
        AddImage(cell, presets[i], 60, true);
        presetButtons_.push_back(cell->AddComponent<Button>());
    }

    // Wiring and arranging both walk presetButtons_, so they have to follow the loop that fills
    // it.
    Wire();
    Arrange();
    Refresh();
}

// Converts the engine's touch size from pixels to layout units through the panel's vertical scale:
// 36 pixels at a scale of 0.5 are 72 units. Without an engine 36 pixels are assumed, and at a
// scale of zero the pixel count is returned as it is, to avoid dividing by zero.
float ColorPickerWidget::MinTouchSize() const {
    const Engine* e = gameObject()->engine();
    const float pixels = e ? e->MinTouchPixels() : 36.0f;
    const float scale = std::fabs(rectTransform().lossyScale().y);
    return scale > 0 ? pixels / scale : pixels;
}

float ColorPickerWidget::MinimumHeight() const {
    // Two rows of presets beside the square, with the hex row above them.
    const float touch = MinTouchSize();
    const float preset = std::max(touch, presetSide);
    const float gap = std::max(12.0f, touch * 0.15f);
    // The 24 is the largest margin Arrange() uses, at top and bottom. With a touch size of 72 and
    // presets of 105 the gap is 12, and the sum is 48 + 72 + 12 + 210 + 12 = 354.
    return 2 * 24 + touch + gap + 2 * preset + gap;
}

// Runs every frame from LateUpdate(), so it returns early while nothing it depends on has changed.
// Otherwise it works out two plans, one with the presets below the square and one with them beside
// it, and places the parts by the plan with the higher score.
void ColorPickerWidget::Arrange() {
    if (!built_) return;
    const Rect panel = rectTransform().rect();
    Engine* e = gameObject()->engine();
    // The scale belongs to the key because the touch size in layout units changes with it even
    // when the panel's size does not.
    const Vector3 key{panel.width, panel.height, std::fabs(rectTransform().lossyScale().y)};
    const float dpi = e ? e->dpi : 0;
    if (key.x == arrangedFor_.x && key.y == arrangedFor_.y && key.z == arrangedFor_.z && dpi == arrangedDpi_)
        return;
    arrangedFor_ = key;
    arrangedDpi_ = dpi;

    const float w = panel.width, h = panel.height;
    const float touch = MinTouchSize();
    const float margin = std::min(24.0f, std::min(w, h) * 0.04f);
    const float gap = std::max(12.0f, touch * 0.15f);
    const float preset = std::max(touch, presetSide);
    const float rowHeight = std::max(touch, std::min(110.0f, h * 0.14f));
    const float hueWidth = std::max(touch, 60.0f);
    const int count = static_cast<int>(presetButtons_.size());

    struct Plan {
        Rect square, presets, controls;  // controls: the preview and hex row
        int columns = 1;
        float side = 0;    // of a preset
        float score = -1;  // the square's shorter side
    };
    // Rounds up, so that a part-filled row counts: 10 presets in 4 columns give 13 / 4 = 3 rows.
    auto rowsFor = [&](int columns) { return (count + columns - 1) / std::max(columns, 1); };
    auto blockHeight = [&](int rows, float side) { return rows * side + (rows - 1) * gap; };

    // Presets under the square, across the whole width.
    Plan below;
    {
        const float width = w - 2 * margin;
        // n columns need n presets and n - 1 gaps, so adding one gap to the width lets a plain
        // division count them. For a width of 952, presets of 105 and gaps of 12, 964 / 117 gives
        // 8 columns. The sides then grow to fill the width, here to 108.5, but by no more than 1.4
        // times.
        const int columns =
            std::clamp(static_cast<int>((width + gap) / (preset + gap)), 1, std::max(count, 1));
        const float side = std::min(preset * 1.4f, (width - (columns - 1) * gap) / columns);
        const float presetsHeight = blockHeight(rowsFor(columns), side);
        below.columns = columns;
        below.side = side;
        below.presets = Rect(margin, margin, width, presetsHeight);
        below.controls = Rect(margin, margin + presetsHeight + gap, width, rowHeight);
        // y grows upwards, so this plan stacks from the bottom: presets, controls, then the square
        // in whatever height is left. If little is left the score drops, and may even be negative.
        const float top = margin + presetsHeight + gap + rowHeight + gap;
        below.square = Rect(margin, top, width, h - margin - top);
        below.score = std::min(below.square.width - gap - hueWidth, below.square.height);
    }
    // Presets and the hex row in a block on the right, as narrow as the height allows.
    Plan beside;
    // Takes the fewest columns whose rows fit the height. With 700 units of height, a touch size
    // of 72 and presets of 105, two columns need 683 of the 652 available, and three need 566. The
    // last column count is accepted even if it does not fit, so with at least one preset this plan
    // gets filled in.
    for (int columns = 1; columns <= count; ++columns) {
        const float presetsHeight = blockHeight(rowsFor(columns), preset);
        if (rowHeight + gap + presetsHeight > h - 2 * margin && columns < count) continue;
        // The controls share this block, so it is at least three row heights wide even when a
        // single column of presets would need less.
        const float blockWidth = std::max(columns * preset + (columns - 1) * gap, 3 * rowHeight);
        beside.columns = columns;
        beside.side = preset;
        beside.presets = Rect(w - margin - blockWidth, h - margin - rowHeight - gap - presetsHeight,
                              blockWidth, presetsHeight);
        beside.controls = Rect(w - margin - blockWidth, h - margin - rowHeight, blockWidth, rowHeight);
        // Three margins come off the width: left of the square, between square and block, and
        // right of the block.
        beside.square = Rect(margin, margin, w - 3 * margin - blockWidth, h - 2 * margin);
        beside.score = std::min(beside.square.width - gap - hueWidth, beside.square.height);
        break;
    }
    // On a tie the presets go below. With a touch size of 72, a 1000 by 700 panel scores 505
    // beside against 301 below, while a 700 by 1000 panel scores 214 against about 564.
    const Plan& plan = beside.score > below.score ? beside : below;

    // The square with the hue strip at its right.
    const Rect sq = plan.square;
    Place(saturationValue_ ? saturationValue_->gameObject() : nullptr,
          Rect(sq.x, sq.y, sq.width - gap - hueWidth, sq.height));
    Place(hueArea_ ? hueArea_->gameObject() : nullptr, Rect(sq.xMax() - hueWidth, sq.y, hueWidth, sq.height));
    // The preview swatch and the hex field share a row.
    const Rect row = plan.controls;
    // The 30% cap leaves the hex field most of a narrow row: at 294 wide and 98 high the preview
    // gets 88.2 instead of 156.8.
    const float previewWidth = std::min(row.height * 1.6f, row.width * 0.3f);
    Place(preview_ ? preview_->gameObject() : nullptr, Rect(row.x, row.y, previewWidth, row.height));
    Place(hexObject_, Rect(row.x + previewWidth + gap, row.y, row.width - previewWidth - gap, row.height));
    // The presets fill their block from its top-left corner, row by row.
    Place(presetRow_, plan.presets);
    for (int i = 0; i < count; ++i) {
        if (!presetButtons_[static_cast<size_t>(i)]) continue;
        const int column = i % plan.columns, line = i / plan.columns;
        const float x = column * (plan.side + gap);
        // Turns a row counted from the top into a y from the bottom. In a block 456 high with
        // sides of 105 and gaps of 12, row 0 lies at 351, row 1 at 234 and row 3 at 0.
        const float y = plan.presets.height - (line + 1) * plan.side - line * gap;
        Place(presetButtons_[static_cast<size_t>(i)]->gameObject(), Rect(x, y, plan.side, plan.side));
    }
    // The preset ring takes its rectangle from the placed button, so it has to be redrawn after
    // the buttons have moved.
    Refresh();
}

void ColorPickerWidget::Wire() {
    if (saturationValueArea_) saturationValueArea_->picker = this;
    if (hueArea_) hueArea_->picker = this;
    if (hexField_) hexField_->picker = this;
    // Listeners are never copied with a clone, so each widget attaches its own.
    for (size_t i = 0; i < presetButtons_.size(); ++i) {
        if (!presetButtons_[i]) continue;
        // Clearing first leaves one listener however often this runs; with two, a single tap would
        // pick and report twice.
        presetButtons_[i]->onClick.RemoveAllListeners();
        presetButtons_[i]->onClick.AddListener([this, i] { PickPreset(i); });
    }
}

// Each stored pointer to a part has to go through the map, so that the clone works on its own
// objects. A new pointer member needs a line here too, and Wire() must come last because it uses
// the remapped pointers.
void ColorPickerWidget::OnCloned(const CloneMap& map) {
    background_ = map.Remap(background_);
    backgroundElement_ = map.Remap(backgroundElement_);
    saturationValue_ = map.Remap(saturationValue_);
    saturationValueMarker_ = map.Remap(saturationValueMarker_);
    markerSwatch_ = map.Remap(markerSwatch_);
    hueMarker_ = map.Remap(hueMarker_);
    preview_ = map.Remap(preview_);
    hexField_ = map.Remap(hexField_);
    saturationValueArea_ = map.Remap(saturationValueArea_);
    hueArea_ = map.Remap(hueArea_);
    for (auto*& b : presetButtons_) b = map.Remap(b);
    presetMark_ = map.Remap(presetMark_);
    presetRow_ = map.Remap(presetRow_);
    hexObject_ = map.Remap(hexObject_);
    // No panel matches these values, so the next Arrange() lays the clone out afresh.
    arrangedFor_ = {-1, -1, -1};
    Wire();
}

void ColorPickerWidget::Show(Color current) {
    gameObject()->SetActive(true);
    Build();
    Arrange();
    // Drops a half-typed code, which would otherwise stay in the field in place of the new colour.
    if (hexField_) hexField_->Blur();
    SetColor(current);
}

void ColorPickerWidget::Hide() {
    if (hexField_) hexField_->Blur();
    gameObject()->SetActive(false);
}

bool ColorPickerWidget::isShown() const {
    // A hidden parent counts as hidden too.
    return gameObject()->activeInHierarchy();
}

Gradient* ColorPickerWidget::gradient() {
    // Builds on demand, so that a caller who comes before Awake() still gets the backdrop.
    Build();
    return background_;
}

ColorPickerGradient* ColorPickerWidget::gradientElement() {
    Build();
    return backgroundElement_;
}

void ColorPickerWidget::SetColor(Color c) {
    color_ = c;
    const ColorHsv next = ColorHsv::FromColor(c);
    // A grey or black has no hue of its own; keeping the last one stops the square from
    // jumping back to red when the user drags through the grey edge.
    const bool hueless = next.s <= 0 || next.v <= 0;
    // Black also keeps the last saturation, so the marker moves straight down instead of to the
    // left corner. From (0.6, 0.8, 0.5), black gives (0.6, 0.8, 0), while a middle grey gives
    // (0.6, 0, 0.5).
    hsv_ = {hueless ? hsv_.h : next.h, next.v <= 0 ? hsv_.s : next.s, next.v};
    Refresh();
}

// The last step of every pick. Listeners are called after the state and the parts are up to date,
// so one that reads color() or hsv() gets the new values.
void ColorPickerWidget::Report() {
    if (hexField_) hexField_->Blur();
    Refresh();
    onColorChanged.Invoke(color_);
}

void ColorPickerWidget::Pick(Color c) {
    SetColor({c.r, c.g, c.b, color_.a});
    Report();
}

// An index past the last preset is ignored. A tap is a whole gesture, so the pick ends right away.
void ColorPickerWidget::PickPreset(size_t index) {
    if (index >= Presets().size()) return;
    Pick(Presets()[index]);
    EndPick();
}

void ColorPickerWidget::EndPick() {
    onPickEnded.Invoke();
}

void ColorPickerWidget::PickSaturationValue(float saturation, float value) {
    hsv_.s = Mathf::Clamp01(saturation);
    hsv_.v = Mathf::Clamp01(value);
    // The colour is derived from hsv_ here, not the reverse as in SetColor(), so the marker stays
    // exactly where the user put it.
    color_ = hsv_.ToColor(color_.a);
    Report();
}

void ColorPickerWidget::PickHue(float hue) {
    // Clamped, not wrapped: a step up from 0.98 stops at 1. Both ends are the same red, so reading
    // the hue back from the colour could not tell which end the user chose.
    hsv_.h = Mathf::Clamp01(hue);
    color_ = hsv_.ToColor(color_.a);
    Report();
}

void ColorPickerWidget::Refresh() {
    if (!built_) return;
    if (saturationValue_) saturationValue_->Apply({Color::white(), ColorHsv{hsv_.h, 1, 1}.ToColor()});
    if (saturationValueMarker_) {
        RectTransform& t = saturationValueMarker_->transform();
        // The fractions serve directly as anchors: saturation 0.8 and value 0.5 put the marker 80%
        // across and halfway up, whatever the square's size.
        t.anchorMin = t.anchorMax = {hsv_.s, hsv_.v};
        t.anchoredPosition = {0, 0};
    }
    // Drawn without the alpha, so that a see-through colour still shows fully here and in the
    // preview.
    if (markerSwatch_) markerSwatch_->color = Opaque(color_);
    if (hueMarker_) {
        RectTransform& t = hueMarker_->transform();
        t.anchorMin = {0, hsv_.h};
        t.anchorMax = {1, hsv_.h};
        t.anchoredPosition = {0, 0};
    }
    if (preview_) preview_->color = Opaque(color_);
    // While the user is typing, the field only remembers this colour and leaves the digits alone.
    if (hexField_) hexField_->ShowColor(color_);
    if (presetMark_) {
        // The ring goes around the first preset of exactly the current colour.
        GameObject* chosen = nullptr;
        // Button i was made from preset i, so one index serves both lists; their order must stay
        // the same.
        for (size_t i = 0; i < presetButtons_.size() && !chosen; ++i)
            if (presetButtons_[i] && SameBytes(color_, Presets()[i]))
                chosen = presetButtons_[i]->gameObject();
        presetMark_->SetActive(chosen != nullptr);
        if (chosen) {
            const RectTransform& t = chosen->transform();
            // The mark reaches two ring widths past the preset and its white inner part is inset
            // by one, which leaves equal bands of dark and white. For a side of 105 the ring is
            // 8.4 and the mark 138.6 wide. Both are children of the row, so the preset's position
            // can be used as it is.
            const float ring = std::max(4.0f, t.sizeDelta.x * 0.08f);
            Place(presetMark_, Rect(t.anchoredPosition.x - 2 * ring, t.anchoredPosition.y - 2 * ring,
                                    t.sizeDelta.x + 4 * ring, t.sizeDelta.y + 4 * ring));
            if (GameObject* gapObject = presetMark_->Find("PresetMarkGap")) {
                gapObject->transform().SetOffsetMin({ring, ring});
                gapObject->transform().SetOffsetMax({-ring, -ring});
            }
        }
    }
}

}  // namespace engine
