#include "platform/plugins/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern char** environ;

namespace engine {

bool ChildProcess::IsOnPath(const std::string& program) {
    if (program.empty()) return false;
    if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/bin:/bin";
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
        if (dir.empty()) dir = ".";
        if (::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

bool ChildProcess::Start(const std::vector<std::string>& argv, std::optional<std::vector<uint8_t>> input) {
    Stop();
    error_.clear();
    output_.clear();
    if (argv.empty()) {
        error_ = "no program given";
        return false;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // The input goes through a socket rather than a pipe: a send to a program
    // that stopped reading then fails with EPIPE instead of raising SIGPIPE,
    // which would end this program.
    int feed[2] = {-1, -1};
    if (input && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, feed) != 0) {
        error_ = std::string("socketpair: ") + std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input)
        posix_spawn_file_actions_adddup2(&actions, feed[1], STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // The chooser's toolkit chatter on standard error is of no use to the app's log.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (input) ::close(feed[1]);
    if (rc != 0) {
        ::close(fds[0]);
        if (input) ::close(feed[0]);
        error_ = argv[0] + ": " + std::strerror(rc);
        return false;
    }
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    pid_ = pid;
    out_ = fds[0];
    inputTaken_ = !input;
    if (input) {
        in_ = feed[0];
        input_ = std::move(*input);
        fed_ = 0;
        Feed();
    }
    return true;
}

void ChildProcess::Feed() {
    while (in_ >= 0) {
        if (fed_ == input_.size()) {
            // All of it is handed over: closing our end is the end of its input.
            inputTaken_ = true;
            ::close(in_);
            in_ = -1;
            input_.clear();
            return;
        }
        const ssize_t n =
            ::send(in_, input_.data() + fed_, input_.size() - fed_, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            fed_ += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        // It stopped reading: the rest is of no use to it.
        ::close(in_);
        in_ = -1;
        input_.clear();
        return;
    }
}

void ChildProcess::Drain() {
    if (out_ < 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n > 0) {
            output_.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) {
            // The writing end is closed: nothing more will come.
            ::close(out_);
            out_ = -1;
        }
        return;  // EAGAIN: nothing more for now
    }
}

std::optional<ChildProcess::Result> ChildProcess::Poll() {
    if (pid_ <= 0) return std::nullopt;
    Feed();
    Drain();
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == 0) return std::nullopt;
    Result result;
    if (done == pid_ && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    pid_ = -1;
    // Whatever it wrote before ending is in the pipe still; the pipe is non-blocking, and a
    // grandchild holding it open cannot hold the frame up.
    Drain();
    result.inputTaken = inputTaken_;
    Close();
    result.output = std::move(output_);
    output_.clear();
    return result;
}

void ChildProcess::Stop() {
    if (pid_ > 0) {
        // A kill the child cannot ignore, so that the wait below never holds the frame up.
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    Close();
    output_.clear();
}

void ChildProcess::Close() {
    if (out_ >= 0) ::close(out_);
    out_ = -1;
    if (in_ >= 0) ::close(in_);
    in_ = -1;
    input_.clear();
}

}  // namespace engine
