#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// A helper program run beside the frame loop (the desktop file chooser, the clipboard's
// tools): started with an argument vector, never through a shell, so no argument is ever
// interpreted; what it is given is fed to its standard input and its standard output is
// collected, both without blocking, and its end is polled once per frame.
class ChildProcess {
  public:
    struct Result {
        int exitCode = -1;       // -1 when it did not exit normally (killed by a signal)
        std::string output;      // everything it wrote to its standard output
        bool inputTaken = true;  // whether it read all of the input it was given
    };

    ChildProcess() = default;
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] (looked up on PATH) with its standard error on /dev/null and its
    // standard input on /dev/null, or fed `input` and then closed. False, with error()
    // set, when it cannot be started; a running one is stopped first.
    bool Start(const std::vector<std::string>& argv,
               std::optional<std::vector<uint8_t>> input = std::nullopt);
    // Feeds and reads what it can and checks for the end without waiting; the result once
    // it has ended (then the process is gone and running() is false).
    std::optional<Result> Poll();
    // Ends a running process and reaps it.
    void Stop();

    bool running() const { return pid_ > 0; }
    const std::string& error() const { return error_; }

    // Whether a program of that name can be run: a path, or a name found on PATH.
    static bool IsOnPath(const std::string& program);

  private:
    void Drain();
    void Feed();
    void Close();

    pid_t pid_ = -1;
    int out_ = -1;
    int in_ = -1;
    std::vector<uint8_t> input_;
    size_t fed_ = 0;
    bool inputTaken_ = true;
    std::string output_;
    std::string error_;
};

}  // namespace engine
