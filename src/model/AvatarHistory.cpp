/*
 * Keeps the present avatar in current_, between a deque of older states and a stack of undone
 * ones. Record pushes the old present onto undo_, while Undo and Redo move snapshots from one side
 * to the other through current_. Nothing is recorded as a step until a base exists.
 */
#include "model/AvatarHistory.h"

#include <utility>

void AvatarHistory::Rebase(AvatarSnapshot now) {
    current_ = std::move(now);
    group_.clear();
}

bool AvatarHistory::Record(AvatarSnapshot now, const std::string& group) {
    if (!current_) {
        current_ = std::move(now);
        return false;
    }
    if (now == *current_) return false;
    // With A as base, a drag recording B then C leaves undo_ as {A} and C current; recording A
    // again empties undo_.
    if (!group.empty() && group == group_ && !undo_.empty()) {
        // The open group's step now ends here. Back where the group began, the
        // step is no step at all.
        if (now == undo_.back()) {
            current_ = std::move(undo_.back());
            undo_.pop_back();
            group_.clear();
        } else {
            current_ = std::move(now);
        }
        return false;
    }
    undo_.push_back(std::move(*current_));
    if (undo_.size() > kDepth) undo_.pop_front();
    redo_.clear();
    current_ = std::move(now);
    group_ = group;
    return true;
}

const AvatarSnapshot* AvatarHistory::Undo() {
    group_.clear();
    if (undo_.empty() || !current_) return nullptr;
    redo_.push_back(std::move(*current_));
    current_ = std::move(undo_.back());
    undo_.pop_back();
    return &*current_;
}

const AvatarSnapshot* AvatarHistory::Redo() {
    group_.clear();
    if (redo_.empty() || !current_) return nullptr;
    undo_.push_back(std::move(*current_));
    current_ = std::move(redo_.back());
    redo_.pop_back();
    return &*current_;
}
