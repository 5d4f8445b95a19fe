#pragma once

#include <cstdint>

// What the unlock flow and the memory game need of the editor: whether the
// catalogue has locked or new parts, the unlock itself, and the interstitial
// a finished game offers. The editor controller is the one implementation;
// the flow never sees the rest of it.
class UnlockEditor {
  public:
    virtual ~UnlockEditor() = default;

    // -1: no layer had new or locked content; 0: a counter was set up at this
    // start; 1: a layer other than the background has parts locked under an
    // older counter.
    virtual int16_t NewContent() const = 0;
    // Unlocks every part of every layer for good.
    virtual void UnlockAll() = 0;
    // Shows a loaded interstitial and loads the next.
    virtual void ShowInterstitial() = 0;
};
