/*
 * Starts the program's serve command as a child process and exchanges HTTP/1.1 messages with it.
 * Service spawns the child, reads the port from the child's standard output and keeps the pipe for
 * later output; the destructor ends a child that is still running. With that port a test either
 * makes one exchange on a fresh connection through Request or Get, or holds a connection itself
 * through Connect, SendAll and ReadReply. In the second case the caller closes the descriptor and
 * passes the same buffer to each ReadReply on that connection.
 */
#pragma once

// Runs the real program's render service and talks to it over plain sockets
// on 127.0.0.1, as a well-behaved or a hostile client would.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program; posix_spawn below hands it on so that the child
// inherits the test's environment.
extern char** environ;

namespace servicetest {

struct Reply {
    int status = 0;
    // Header names in lower case.
    std::map<std::string, std::string> headers;
    std::string body;
    // Whether the server closed the connection after this answer.
    bool closed = false;
    // The name must be given in lower case, as the keys are stored. A missing header and an empty
    // one both give "".
    std::string header(const std::string& name) const {
        const auto it = headers.find(name);
        return it == headers.end() ? "" : it->second;
    }
};

inline int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline bool SendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // A send may take only part of the bytes, hence the loop. Without MSG_NOSIGNAL, writing to
        // a connection the server has closed would raise SIGPIPE and end the test process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Reads one answer off the connection (`head`: an answer to HEAD, without a
// body whatever its length says); nothing when the connection ends first or
// `seconds` pass.
inline std::optional<Reply> ReadReply(int fd, std::string& buffer, bool head = false, double seconds = 60) {
    // One deadline covers the whole answer, so a server that trickles bytes cannot extend the wait
    // with each read.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    Reply reply;
    // Stays npos until the blank line after the headers has arrived, so the headers are parsed
    // once however many reads the body takes.
    size_t bodyStart = std::string::npos;
    size_t length = 0;
    bool eof = false;
    for (;;) {
        if (bodyStart == std::string::npos) {
            const size_t end = buffer.find("\r\n\r\n");
            if (end != std::string::npos) {
                bodyStart = end + 4;
                const std::string top = buffer.substr(0, end);
                if (top.size() < 12) return std::nullopt;
                // In "HTTP/1.1 200 OK" the code starts at index 9 and ends at 11, so a shorter top
                // than 12 characters cannot hold one.
                reply.status = std::stoi(top.substr(9, 3));
                size_t at = top.find("\r\n");
                // Here `at` is the line break before the next header. The blank line is not part
                // of `top`, so the last header has no break after it and ends the loop.
                while (at != std::string::npos) {
                    const size_t next = top.find("\r\n", at + 2);
                    const std::string line =
                        top.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
                    const size_t colon = line.find(':');
                    if (colon != std::string::npos) {
                        std::string name = line.substr(0, colon);
                        for (char& c : name)
                            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                        std::string value = line.substr(colon + 1);
                        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
                        // A repeated header keeps its last value.
                        reply.headers[name] = value;
                    }
                    at = next;
                }
                // HEAD and 304 answers may announce a length without sending a body; waiting for
                // those bytes would run into the deadline. An answer with no length counts as
                // having an empty body.
                length = (head || reply.status == 304) ? 0
                                                       : std::stoul(reply.header("content-length").empty()
                                                                        ? "0"
                                                                        : reply.header("content-length"));
            }
        }
        // With the blank line found at 100 and a length of 20, the body starts at 104 and the
        // answer is complete at 124 bytes.
        if (bodyStart != std::string::npos && buffer.size() >= bodyStart + length) {
            reply.body = buffer.substr(bodyStart, length);
            // Bytes past this answer stay in the buffer, as they begin the next one on the same
            // connection.
            buffer.erase(0, bodyStart + length);
            std::string connection = reply.header("connection");
            for (char& c : connection) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            reply.closed = eof || connection == "close";
            return reply;
        }
        if (eof) return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char chunk[65536];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            eof = true;
        else
            buffer.append(chunk, static_cast<size_t>(n));
    }
}

// One request on a connection of its own.
inline std::optional<Reply> Request(int port, const std::string& method, const std::string& target,
                                    const std::string& extraHeaders = "") {
    const int fd = Connect(port);
    if (fd < 0) return std::nullopt;
    // The buffer lives for this request alone. Each line in `extraHeaders` must end with its own
    // \r\n, since the blank line that ends the headers is added right after it.
    std::string buffer;
    std::optional<Reply> reply;
    if (SendAll(fd, method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n"))
        reply = ReadReply(fd, buffer, method == "HEAD");
    ::close(fd);
    return reply;
}

inline std::optional<Reply> Get(int port, const std::string& target, const std::string& extraHeaders = "") {
    return Request(port, "GET", target, extraHeaders);
}

// Waits until the connection is closed by the other side; false when it
// stays open for `seconds`.
inline bool ClosedWithin(int fd, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    char chunk[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            // Data that still arrives is read and dropped, so no answer can be read from the
            // connection afterwards. A receive error counts as closed too.
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) return true;
        }
    }
    return false;
}

// The program's `serve` command, started with `args`, until it is stopped
// or the object goes.
class Service {
  public:
    explicit Service(const std::vector<std::string>& args) {
        int out[2];
        if (::pipe(out) != 0) return;
        // Port 0 lets the system choose a free port, so services started side by side do not
        // collide.
        std::vector<std::string> argv = {AVATAR_BINARY, "serve", "--port", "0"};
        argv.insert(argv.end(), args.begin(), args.end());
        // These pointers lead into the strings of `argv`, which must stay unchanged until the
        // spawn; the null pointer ends the list.
        std::vector<char*> raw;
        for (std::string& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawn(&pid_, AVATAR_BINARY, &actions, nullptr, raw.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        output_ = out[0];
        // The first line says where it listens.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (pid_ > 0 && port_ == 0 && std::chrono::steady_clock::now() < deadline) {
            pollfd p{output_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char chunk[512];
            const ssize_t n = ::read(output_, chunk, sizeof chunk);
            if (n <= 0) break;
            printed_.append(chunk, static_cast<size_t>(n));
            const size_t at = printed_.find("127.0.0.1:");
            if (at != std::string::npos && printed_.find(' ', at) != std::string::npos)
                port_ = std::atoi(printed_.c_str() + at + 10);
        }
    }
    ~Service() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0) ::close(output_);
    }
    // The object owns a process and a descriptor, which a copy would end and close a second time.
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }

    // Sends SIGTERM and waits for the exit; the exit status, or -1 when the
    // process was still running after `seconds`.
    int Terminate(double seconds, double* took = nullptr) {
        // Call this only while pid() is positive, because kill takes -1 to mean every process it
        // may signal.
        const auto started = std::chrono::steady_clock::now();
        ::kill(pid_, SIGTERM);
        int status = 0;
        while (std::chrono::steady_clock::now() - started < std::chrono::duration<double>(seconds)) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // The child has been reaped and its number may be reused, so the destructor must
                // not signal it.
                pid_ = -1;
                if (took)
                    *took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
                // Death by a signal also gives -1; pid() tells the cases apart, being -1 after an
                // exit and still positive after a timeout.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    // Everything the service printed so far.
    std::string printed() {
        char chunk[4096];
        pollfd p{output_, POLLIN, 0};
        // The zero timeout takes only what is already waiting, so this does not block on a quiet
        // service.
        while (output_ >= 0 && ::poll(&p, 1, 0) > 0) {
            const ssize_t n = ::read(output_, chunk, sizeof chunk);
            if (n <= 0) break;
            printed_.append(chunk, static_cast<size_t>(n));
        }
        return printed_;
    }

  private:
    pid_t pid_ = -1;
    int output_ = -1;
    int port_ = 0;
    std::string printed_;
};

}  // namespace servicetest
