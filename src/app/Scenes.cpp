/*
 * Builds the start screen as one canvas root with a full-size background, a title and a button
 * that carries its own label. Nothing is returned and no click listener is attached here.
 */
#include "app/Scenes.h"

#include "platform/engine/Engine.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/Text.h"

using namespace engine;

void BuildStartScene(Engine& engine) {
    GameObject* root = engine.CreateRoot("Canvas");
    root->AddComponent<Canvas>();
    // Created before its siblings, so that the title and the button are drawn over it.
    GameObject* bg = root->CreateChild("background");
    bg->transform().Stretch();
    bg->AddComponent<Image>()->color = Color(0.96f, 0.95f, 0.98f, 1);

    GameObject* title = root->CreateChild("title");
    // With both anchors on one point, sizeDelta is the full size. Heights count from the bottom:
    // on a 1000 unit canvas the title's anchor is at 600 and the button's at 400.
    title->transform().anchorMin = title->transform().anchorMax = {0.5f, 0.6f};
    title->transform().sizeDelta = {900, 200};
    auto* t = title->AddComponent<Text>();
    t->text = "Avatar Maker";
    t->fontSize = 96;
    t->bold = true;
    t->color = Color(0.22f, 0.2f, 0.35f, 1);

    GameObject* button = root->CreateChild("startButton");
    button->transform().anchorMin = button->transform().anchorMax = {0.5f, 0.4f};
    button->transform().sizeDelta = {560, 140};
    auto* img = button->AddComponent<Image>();
    img->color = Color(0.42f, 0.36f, 0.9f, 1);
    // Half the button's height of 140, which makes its ends semicircles.
    img->cornerRadius = 70;
    button->AddComponent<Button>();
    GameObject* label = button->CreateChild("startLabel");
    label->transform().Stretch();
    auto* lt = label->AddComponent<Text>();
    lt->text = "Start";
    lt->fontSize = 56;
    lt->color = Color::white();
}
