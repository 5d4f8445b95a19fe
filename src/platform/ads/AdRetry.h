#pragma once

#include <cstdint>

namespace engine {

// When to try a failed ad load again. Loads fail for a while when the device is offline or
// the network has nothing to serve, so a failure is tried again after a wait that grows
// with each failure in a row (15 s, 30 s, 60 s, ... up to 5 minutes) and starts over once
// a load succeeds. A waiting retry is due at once when the connectivity watcher sees the
// network come back. Times are game seconds; the owner polls Due() from its frame.
class AdRetry {
  public:
    static constexpr double kFirstWaitSeconds = 15;
    static constexpr double kLongestWaitSeconds = 300;

    // The wait after this many failures in a row (1, 2, ...).
    static double WaitAfter(int failures);

    // A load failed at `now`: the next try waits WaitAfter(failures()). Returns the wait.
    double Failed(double now);
    // A load succeeded: nothing waits, and the next failure waits the shortest time again.
    void Succeeded();
    // A load has been asked for by other means: the waiting try is dropped, the count of
    // failures stays.
    void Cancel() { due_ = -1; }

    bool waiting() const { return due_ >= 0; }
    int failures() const { return failures_; }
    // Whether a try is waiting and has come due: its wait is over, or the network has come
    // back since the failure.
    bool Due(double now) const;

    // The connectivity watcher's news that the network is back: every waiting try is due.
    static void NetworkReturned();

  private:
    int failures_ = 0;
    double due_ = -1;
    uint64_t networkSeen_ = 0;
};

}  // namespace engine
