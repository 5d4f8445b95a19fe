#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "model/AvatarSnapshot.h"

// The editor's undo and redo: the avatar after every change the user made,
// as snapshots. The editor records the avatar after each editing operation;
// an operation that changed nothing adds no step, a new step drops the steps
// that could have been redone, and only the last kDepth steps are kept.
//
// Changes that come in a stream, such as the colours of one drag across the
// colour picker, are recorded under a group key: while the group stays open,
// each change of the same key updates the step the group began instead of
// adding one, so the whole drag is undone at once. Any other change, an undo
// or a redo, or CloseGroup() (the picker was let go) closes the group.
class AvatarHistory {
  public:
    static constexpr size_t kDepth = 100;

    // The avatar as it is, without a step: the editor's start, or a reload
    // that gives back what was on screen.
    void Rebase(AvatarSnapshot now);
    bool hasBase() const { return current_.has_value(); }

    // Records the avatar after an operation. True when a step was added.
    bool Record(AvatarSnapshot now, const std::string& group = {});
    void CloseGroup() { group_.clear(); }

    // The avatar to put back for an undo or a redo, or null when there is none.
    // The history then stands on it.
    const AvatarSnapshot* Undo();
    const AvatarSnapshot* Redo();

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    size_t undoSteps() const { return undo_.size(); }
    size_t redoSteps() const { return redo_.size(); }

  private:
    std::deque<AvatarSnapshot> undo_;
    std::vector<AvatarSnapshot> redo_;
    std::optional<AvatarSnapshot> current_;
    std::string group_;
};
