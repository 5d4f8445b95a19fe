#pragma once

#include <string>

// What the slot menu needs of the editor: saving into and loading from a
// save name, and the ad placements that follow the menu opening and closing.
// The editor controller is the one implementation; the menu never sees the
// rest of it.
class SlotMenuEditor {
  public:
    virtual ~SlotMenuEditor() = default;

    // Writes the avatar under `fileToSave`, with its save preview and the saved toast.
    virtual void SaveAvatar(const std::string& fileToSave) = 0;
    // Reads the avatar `file`; a manual load clears the avatar first. False
    // when no document was applied: none is stored under that name (a manual
    // load has cleared the avatar all the same), or it cannot be read or is
    // not an avatar document (the avatar is left as it was).
    virtual bool LoadAvatar(bool manual, const std::string& file) = 0;

    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void ShowInterstitial() = 0;
};
