#pragma once

#include <sys/types.h>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// A helper program run beside the frame loop (the desktop file chooser): started with an
// argument vector, never through a shell, so no argument is ever interpreted; its standard
// output is collected without blocking and its end is polled once per frame.
class ChildProcess {
  public:
    struct Result {
        int exitCode = -1;   // -1 when it did not exit normally (killed by a signal)
        std::string output;  // everything it wrote to its standard output
    };

    ChildProcess() = default;
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] (looked up on PATH) with its standard input and error on /dev/null.
    // False, with error() set, when it cannot be started; a running one is stopped first.
    bool Start(const std::vector<std::string>& argv);
    // Reads what is available and checks for the end without waiting; the result once it
    // has ended (then the process is gone and running() is false).
    std::optional<Result> Poll();
    // Ends a running process and reaps it.
    void Stop();

    bool running() const { return pid_ > 0; }
    const std::string& error() const { return error_; }

    // Whether a program of that name can be run: a path, or a name found on PATH.
    static bool IsOnPath(const std::string& program);

  private:
    void Drain();
    void Close();

    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
    std::string error_;
};

}  // namespace engine
