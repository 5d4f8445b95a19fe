#pragma once

#include <string>
#include <utility>

namespace engine {

// The outcome of a file operation that callers must be able to check: a write
// that did not reach the disk is never silent.
struct IoResult {
    bool ok = true;
    std::string error;

    static IoResult Success() { return {}; }
    static IoResult Failure(std::string text) { return {false, std::move(text)}; }
    explicit operator bool() const { return ok; }
};

}  // namespace engine
