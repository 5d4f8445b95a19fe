#pragma once

#include <vector>

namespace engine {
class GameObject;
}
class Layers;
class Rater;

// The editor's ways out to the other screens and its prompts, kept apart from
// the editor's own layout.

// The menu's About item, appended below the entries the menu panel has, which
// grows to hold it. It closes the menu and switches to the About screen.
engine::GameObject* AddAboutButton(engine::GameObject* menuPanel, std::vector<engine::GameObject*>& labels);

// The rating panel "RatingPanel": the prompt and its OK and cancel buttons. It
// shows after an export that reached the gallery, once its alert is dismissed,
// when the prompt is due (see Rater::ShowIfDue).
Rater* BuildRatingPanel(engine::GameObject* canvas, Layers* layers, std::vector<engine::GameObject*>& labels);

// A spinner on the export overlay's card that turns while the export works.
engine::GameObject* AddExportSpinner(engine::GameObject* exporter);
