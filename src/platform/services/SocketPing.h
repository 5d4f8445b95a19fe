#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "platform/services/Network.h"

namespace engine {

// A ping on a worker thread of its own. It sends an ICMP echo through an unprivileged
// datagram socket where the system allows one (Linux's ping sockets, open to the groups in
// net.ipv4.ping_group_range), and otherwise times a TCP connection to the address: a
// completed handshake is an answer, a refused or unanswered one a failure. The worker waits
// on the socket and on a wake-up pipe, so destroying an unfinished ping ends it at once.
class SocketPing : public Ping {
  public:
    enum class Method { Auto, Icmp, Tcp };
    struct Options {
        Method method = Method::Auto;
        // The port of the TCP connection.
        int tcpPort = 443;
        // A ping still unanswered this long after its start fails.
        double timeoutSeconds = 30;
    };

    SocketPing(std::string address, Options options);
    ~SocketPing() override;
    SocketPing(const SocketPing&) = delete;
    SocketPing& operator=(const SocketPing&) = delete;

    bool isDone() const override { return done_.load(std::memory_order_acquire); }
    int time() const override { return isDone() ? time_.load(std::memory_order_relaxed) : -1; }
    // Which way the ping went once done: "icmp", "tcp", or "none" when it could not start.
    const char* method() const { return isDone() ? methodUsed_ : "none"; }
    // Why it failed, once done; empty after an answer.
    std::string error() const { return isDone() ? error_ : std::string(); }

  private:
    void Run();
    // Each returns the response time in milliseconds, or -1 with error_ set.
    int RunIcmp(int family, const void* address, bool* unavailable);
    int RunTcp(int family, const void* address);
    // Waits until the socket is ready for `events` or the deadline passes; false on a
    // timeout or a wake-up (error_ set).
    bool WaitFor(int fd, short events);

    std::string address_;
    Options options_;
    int wake_[2] = {-1, -1};
    double deadline_ = 0;  // steady-clock seconds
    double started_ = 0;
    std::atomic<bool> done_{false};
    std::atomic<int> time_{-1};
    const char* methodUsed_ = "none";
    std::string error_;
    std::thread worker_;
};

}  // namespace engine
