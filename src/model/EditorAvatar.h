#pragma once

#include <string>
#include <vector>

#include "platform/engine/Math.h"

class Layer;
class LayerDictionary;

namespace engine {
class Component;
class GameObject;
}  // namespace engine

// What the avatar files and the compositor need of the editor: the avatar's
// layers, the few editing steps that a load or an export takes, and a
// component to run their stepped tasks on. The editor controller is the one
// implementation; the files never see the rest of it.
class EditorAvatar {
  public:
    virtual ~EditorAvatar() = default;

    // The top-level layers, in document order.
    const LayerDictionary& AvatarLayers() const { return *layers_; }
    // The leaf layers (the ones that draw), by ascending depth.
    const std::vector<Layer*>& LeafLayers() const { return *leaves_; }

    virtual void ClearAvatar() = 0;
    virtual void changeColor(const std::string& tag, engine::Color c) = 0;
    // False when no document was applied (see AvatarFile::LoadAvatar).
    virtual bool LoadAvatar(bool manual, const std::string& file) = 0;
    // Brings the part grid's selection marks in line with the avatar.
    virtual void UpdateSelectedMarks() = 0;
    // Something other than the editor's own operations changed the avatar the
    // user sees (a file opened, a code pasted): the editor counts it as one
    // step that can be undone.
    virtual void AvatarChanged() {}
    // A load the user asked for (a file opened, a code pasted) changed the
    // avatar: one such step, which the editor also says was loaded (and
    // offers to undo).
    virtual void AvatarLoaded() { AvatarChanged(); }

    // Whether the catalogue loaded: an editor without one must never save its
    // empty avatar over the user's.
    virtual bool CatalogueLoaded() const = 0;
    // Whether the start put the user's saved avatar back on screen (or found
    // none to put back). After a start that failed before that, the avatar
    // shown is not the user's, and the automatic save must not replace theirs.
    virtual bool SavedAvatarRestored() const { return true; }

    // The component whose stepped tasks end with the editor.
    engine::Component& TaskOwner() const { return *taskOwner_; }
    // The buttons that stay out of the save preview's screen capture.
    virtual std::vector<engine::GameObject*> HiddenInPreview() const = 0;

  protected:
    // Every editor is a component and names itself, its layers and its leaf
    // layers here when it is made, so the files and the compositor read them
    // as data rather than through calls into the editor. The layers need not
    // be built yet: they are read only once the editor runs.
    EditorAvatar(engine::Component& taskOwner, const LayerDictionary& layers,
                 const std::vector<Layer*>& leaves)
        : taskOwner_(&taskOwner), layers_(&layers), leaves_(&leaves) {}

  private:
    engine::Component* taskOwner_;
    const LayerDictionary* layers_;
    const std::vector<Layer*>* leaves_;
};
