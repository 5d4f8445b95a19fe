#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/engine/Sprite.h"

namespace engine {
class GameObject;
}

class LayerDictionary;
class Layers;
struct EditorScene;

// The unlocking part of the editor screen, built after the unlock panel and
// the slot menu: the unlock button on the avatar square (UnlockButton with its
// caption ButtonText, under the flow's own object UnlockController), the
// flow's wiring of the unlock panel (UnlockText, unlockConfirm), the memory
// game over the whole screen (MiniGame with its Timer and the cards card0 ..
// card15 in field order), and the more-slots button of the save and load
// window (MoreSlots with its caption MoreSlotsText) with the extra slots
// behind it. Fills the scene's unlockController, MiniGame, memoryGame and
// slotsUnlocker, and gives the menu's back key the game to close.
void BuildUnlockFlow(engine::GameObject* canvas, Layers* layers, EditorScene& scene,
                     std::vector<engine::GameObject*>& labels);

// The memory game's pictures from the catalogue in use: the packaged parts
// that tell apart at a glance (hair styles, accessories, glasses, beards)
// where the catalogue has them, then previews of its own layers in turn, at
// most kMemoryGameFacePool of them and each picture once (two parts with the
// same preview would make a pair that does not match). At most
// kMemoryGameFaceTries previews are read, so a huge catalogue of look-alikes
// costs no more.
inline constexpr size_t kMemoryGameFacePool = 16;
inline constexpr size_t kMemoryGameFaceTries = 64;
std::vector<engine::SpritePtr> MemoryGameFaces(const LayerDictionary& layers);

// The cards' two background pictures, drawn here: the back in the app's
// accent with a lattice, the front white in a soft frame.
engine::SpritePtr MakeCardBack();
engine::SpritePtr MakeCardWhite();
