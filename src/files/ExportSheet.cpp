/*
 * Holds one working copy of the export choices and repaints the buttons and switches from it after
 * each change. Opening loads the remembered choices, the handlers edit the copy and settle
 * conflicts before the repaint, and Export is the step that stores it. Closing without exporting
 * therefore drops the edits, because the next Open loads the stored ones again.
 */
#include "files/ExportSheet.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/Text.h"

namespace {

void PlaceKnob(engine::GameObject* knob, bool on) {
    if (!knob) return;
    engine::RectTransform& t = knob->transform();
    // Anchor and pivot share the same x, so the knob's own edge sits at the track's end whatever
    // the widths of the two.
    const float x = on ? 1.0f : 0.0f;
    t.anchorMin = {x, 0.5f};
    t.anchorMax = {x, 0.5f};
    t.pivot = {x, 0.5f};
    // A little in from the track's ends.
    t.anchoredPosition = {on ? -6.0f : 6.0f, 0};
}

}  // namespace

void ExportSheet::Open() {
    choices_ = ExportChoices::Remembered();
    Refresh();
    gameObject()->SetActive(true);
}

void ExportSheet::Close() {
    gameObject()->SetActive(false);
}

bool ExportSheet::isOpen() const {
    return gameObject()->activeSelf();
}

void ExportSheet::SelectSize(int size) {
    if (!ExportChoices::IsOfferedSize(size)) return;
    choices_.size = size;
    if (size != ExportChoices::kDefaultSize) choices_.layers = false;
    Refresh();
}

void ExportSheet::ToggleTransparent() {
    choices_.transparent = !choices_.transparent;
    Refresh();
}

void ExportSheet::ToggleRound() {
    choices_.round = !choices_.round;
    if (choices_.round) choices_.layers = false;
    Refresh();
}

void ExportSheet::ToggleLayers() {
    choices_.layers = !choices_.layers;
    if (choices_.layers) {
        choices_.size = ExportChoices::kDefaultSize;
        choices_.round = false;
    }
    Refresh();
}

void ExportSheet::Export() {
    choices_.Remember();
    // The sheet is stored and hidden before the callback runs, so isOpen() is already false when
    // the export starts.
    Close();
    if (onExport) onExport(choices_);
}

void ExportSheet::Refresh() {
    // Widgets that were not set are skipped, so a sheet built with some of them still works.
    for (size_t i = 0; i < ExportChoices::kSizes.size(); ++i) {
        const bool chosen = ExportChoices::kSizes[i] == choices_.size;
        if (sizeFills[i]) sizeFills[i]->color = chosen ? chosenFill : idleFill;
        if (sizeLabels[i]) sizeLabels[i]->color = chosen ? chosenInk : idleInk;
    }
    if (transparentTrack) transparentTrack->color = choices_.transparent ? switchOn : switchOff;
    if (roundTrack) roundTrack->color = choices_.round ? switchOn : switchOff;
    if (layersTrack) layersTrack->color = choices_.layers ? switchOn : switchOff;
    PlaceKnob(transparentKnob, choices_.transparent);
    PlaceKnob(roundKnob, choices_.round);
    PlaceKnob(layersKnob, choices_.layers);
}
