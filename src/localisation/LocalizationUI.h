#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

// Fills the scene's labels from the localisation table when the scene starts: every listed
// object's name is its key. The label is the UI text on the object itself or, failing that,
// the first one below it; a text mesh on the object itself gets the same text.
class LocalizationUI : public engine::ComponentOf<LocalizationUI> {
  public:
    LocalizationUI() = default;
    // Never on a template, so never copied.
    LocalizationUI(const LocalizationUI&) = delete;

    std::vector<engine::GameObject*> goArray;

    // Developer action: writes the key listing of the Russian table (see Local).
    void generateKeys();
    // Fills the labels from the loaded table, as the start does (again after
    // another table was loaded).
    void Localise();

  protected:
    // A missing key ends the pass there, so the labels after it keep their scene texts.
    void Start() override { Localise(); }
};
