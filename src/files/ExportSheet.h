#pragma once

#include <array>
#include <functional>

#include "files/ExportChoices.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

// The export sheet's behaviour, on the sheet's own object: it opens on the
// choice made last time, lets the user pick a size and switch the transparent
// background, the round crop and the separate layers on and off, and on its Export button closes,
// remembers the choice and hands it on. The look is built with the scene,
// which sets the references below.
class ExportSheet : public engine::ComponentOf<ExportSheet> {
  public:
    ExportSheet() = default;
    // Never on a template, so never copied.
    ExportSheet(const ExportSheet&) = delete;

    // The size buttons' fills and captions, in the order of ExportChoices::kSizes.
    std::array<engine::Image*, ExportChoices::kSizes.size()> sizeFills{};
    std::array<engine::Text*, ExportChoices::kSizes.size()> sizeLabels{};
    // Each switch: its track, and the knob that sits at the track's right end when on.
    engine::Image* transparentTrack = nullptr;
    engine::GameObject* transparentKnob = nullptr;
    engine::Image* roundTrack = nullptr;
    engine::GameObject* roundKnob = nullptr;
    engine::Image* layersTrack = nullptr;
    engine::GameObject* layersKnob = nullptr;
    // The colours of a chosen and an unchosen button (fill and caption), and of a switch on and off.
    engine::Color chosenFill, chosenInk, idleFill, idleInk, switchOn, switchOff;

    // Starts the export with the choice (the editor's ExportAvatarWith).
    std::function<void(const ExportChoices&)> onExport;

    void Open();
    void Close();
    bool isOpen() const;
    void SelectSize(int size);
    void ToggleTransparent();
    void ToggleRound();
    // Separate layers come at the avatar's own size and square: switching
    // them on chooses 1024 and no round crop, and choosing another size or
    // the crop switches them off, so the sheet always shows what will be made.
    void ToggleLayers();
    void Export();

    const ExportChoices& choices() const { return choices_; }

  private:
    void Refresh();
    ExportChoices choices_;
};
