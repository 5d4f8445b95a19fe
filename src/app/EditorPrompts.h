#pragma once

#include <vector>

#include "platform/engine/Math.h"

namespace engine {
class GameObject;
}
class Layers;
class Rater;

// The editor's ways out to the other screens and its prompts, kept apart from
// the editor's own layout.

// The menu's About item, after the entries the menu has. It closes the menu and
// switches to the About screen.
engine::GameObject* AddAboutButton(engine::GameObject* menuPanel, std::vector<engine::GameObject*>& labels);

// The rating panel "RatingPanel": the prompt and its OK and cancel buttons. It
// shows after an export that reached the gallery, once its alert is dismissed,
// when the prompt is due (see Rater::ShowIfDue).
Rater* BuildRatingPanel(engine::GameObject* canvas, Layers* layers, std::vector<engine::GameObject*>& labels);

// A spinner on the export overlay's card that turns while the export works.
engine::GameObject* AddExportSpinner(engine::GameObject* exporter);
// A spinner (a Rotator over drawn frames) of `side` units, placed on `parent` as ui::Box places.
engine::GameObject* AddSpinner(engine::GameObject* parent, engine::Vector2 anchor, float side,
                               engine::Vector2 position);
