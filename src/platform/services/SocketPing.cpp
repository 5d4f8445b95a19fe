/*
 * Times one ping on a worker thread. The constructor creates the wake-up pipe and starts Run(),
 * which parses the address, tries RunIcmp() or RunTcp(), and publishes the outcome once; both ways
 * do their waiting in WaitFor() against one shared deadline. The worker writes error_, methodUsed_
 * and time_ as it goes and sets done_ last, so the accessors, which check done_ first, read those
 * members only after the worker has finished with them.
 */
#include "platform/services/SocketPing.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine {
namespace {

double NowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Rounds to the nearest millisecond: 0.0126 s gives 13. An answer faster than half a millisecond
// gives 0, which still counts as an answer because only negative results mean failure.
int Milliseconds(double seconds) {
    return static_cast<int>(std::lround(seconds * 1000));
}

// The Internet checksum: adds the data as big-endian 16-bit words, an odd last byte being the high
// half of a word, then folds the carries back in and inverts. Bytes 08 00 00 01 sum to 0x0801 and
// give 0xF7FE. The fold is a loop because it can carry again: 0x2FFFF becomes 0x10001, then
// 0x0002.
uint16_t Checksum(const uint8_t* data, size_t size) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2) sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    if (size % 2) sum += static_cast<uint32_t>(data[size - 1] << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

// The socket address of a parsed address and a port.
socklen_t MakeAddress(int family, const void* address, int port, sockaddr_storage& out) {
    // Clearing the whole storage also leaves the fields not set below, such as the IPv6 flow label
    // and scope, at zero.
    std::memset(&out, 0, sizeof out);
    if (family == AF_INET) {
        auto* a = reinterpret_cast<sockaddr_in*>(&out);
        a->sin_family = AF_INET;
        a->sin_port = htons(static_cast<uint16_t>(port));
        std::memcpy(&a->sin_addr, address, sizeof a->sin_addr);
        return sizeof(sockaddr_in);
    }
    auto* a = reinterpret_cast<sockaddr_in6*>(&out);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(static_cast<uint16_t>(port));
    std::memcpy(&a->sin6_addr, address, sizeof a->sin6_addr);
    return sizeof(sockaddr_in6);
}

// Owns a descriptor so that every return path of the ping methods closes it. Copying is disabled
// because two owners would close the same number twice; a negative descriptor may be held and is
// not closed.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

SocketPing::SocketPing(std::string address, Options options)
    : address_(std::move(address)), options_(options) {
    // Non-blocking, so the destructor's write to the pipe cannot hang.
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Without a way to wake the worker a destructor could wait for the whole timeout.
        error_ = std::string("cannot start a ping: ") + std::strerror(errno);
        // The ping counts as done and failed without a worker: time_ is still -1 and methodUsed_
        // still "none".
        done_.store(true, std::memory_order_release);
        // Tells the destructor that there is nothing to write to or close.
        wake_[0] = wake_[1] = -1;
        return;
    }
    // Started last, when the pipe that the worker polls exists.
    worker_ = std::thread([this] { Run(); });
}

SocketPing::~SocketPing() {
    if (wake_[1] >= 0) {
        // Nobody reads this byte, so the pipe stays readable and stops whichever wait the worker
        // enters next, not just the current one.
        const char byte = 1;
        [[maybe_unused]] ssize_t written = ::write(wake_[1], &byte, 1);
    }
    // The join must come before the closing, as the worker may still be polling the read end.
    if (worker_.joinable()) worker_.join();
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
}

void SocketPing::Run() {
    // The deadline is set once here, so a fallback from ICMP to TCP gets only the time that is
    // left, not a second full timeout.
    started_ = NowSeconds();
    deadline_ = started_ + options_.timeoutSeconds;
    // An in6_addr has room for either kind of address; `family` tells the later calls how to read
    // it.
    in6_addr parsed{};
    int family = AF_INET6;
    if (::inet_pton(AF_INET, address_.c_str(), &parsed) == 1)
        family = AF_INET;
    else if (::inet_pton(AF_INET6, address_.c_str(), &parsed) != 1)
        family = AF_UNSPEC;

    int result = -1;
    // inet_pton does no name lookup, so a host name ends here.
    if (family == AF_UNSPEC) {
        error_ = "\"" + address_ + "\" is not a numeric address";
    } else if (options_.method == Method::Tcp) {
        methodUsed_ = "tcp";
        result = RunTcp(family, &parsed);
    } else {
        bool unavailable = false;
        methodUsed_ = "icmp";
        result = RunIcmp(family, &parsed, &unavailable);
        // Only a missing ping socket leads to TCP. A timeout or a send error over ICMP is final,
        // and with Method::Icmp the missing socket is itself the failure.
        if (unavailable && options_.method == Method::Auto) {
            methodUsed_ = "tcp";
            // Drops the ICMP message, since error() must be empty if TCP gets an answer.
            error_.clear();
            result = RunTcp(family, &parsed);
        }
    }
    // Relaxed order is enough: the release store to done_ follows, and time() reads done_ with
    // acquire first.
    time_.store(result < 0 ? -1 : result, std::memory_order_relaxed);
    done_.store(true, std::memory_order_release);
}

bool SocketPing::WaitFor(int fd, short events) {
    for (;;) {
        const double left = deadline_ - NowSeconds();
        if (left <= 0) {
            error_ = "no answer within " + std::to_string(Milliseconds(options_.timeoutSeconds)) + " ms";
            return false;
        }
        pollfd fds[2] = {{fd, events, 0}, {wake_[0], POLLIN, 0}};
        // Rounded up: 0.4 ms left becomes 1, while truncating to 0 would make poll return at once
        // and the loop spin until the deadline.
        const int timeout = static_cast<int>(std::ceil(left * 1000));
        const int n = ::poll(fds, 2, timeout);
        if (n < 0) {
            // A signal interrupted the wait; the next pass works out the remaining time again.
            if (errno == EINTR) continue;
            error_ = std::string("poll: ") + std::strerror(errno);
            return false;
        }
        // Checked before the socket, so a stop wins even when an answer is ready too.
        if (fds[1].revents) {
            error_ = "stopped";
            return false;
        }
        // Error and hang-up events count as ready as well; the caller's next socket call then
        // reports the actual error. If neither entry has events, poll timed out and the loop
        // returns to the deadline check.
        if (fds[0].revents) return true;
    }
}

int SocketPing::RunIcmp(int family, const void* address, bool* unavailable) {
    const int protocol =
        family == AF_INET ? static_cast<int>(IPPROTO_ICMP) : static_cast<int>(IPPROTO_ICMPV6);
    Fd fd(::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol));
    if (fd.get() < 0) {
        // Not allowed for this user's group, or no ping sockets in this kernel.
        *unavailable = errno == EACCES || errno == EPERM || errno == EPROTONOSUPPORT ||
                       errno == EAFNOSUPPORT || errno == ESOCKTNOSUPPORT;
        error_ = std::string("no ping socket: ") + std::strerror(errno);
        return -1;
    }
    // An echo request: type, code, checksum, identifier (the kernel sets it for ping
    // sockets), sequence number, and a short payload.
    const uint8_t requestType = family == AF_INET ? 8 : 128;
    // Echo replies are type 0 in ICMP and 129 in ICMPv6.
    const uint8_t replyType = family == AF_INET ? 0 : 129;
    // Taken from the clock in milliseconds, so that pings started at different moments tend to
    // differ; the reply must carry the same number.
    const uint16_t sequence = static_cast<uint16_t>(NowSeconds() * 1000);
    uint8_t packet[8 + 24] = {};
    packet[0] = requestType;
    packet[6] = static_cast<uint8_t>(sequence >> 8);
    packet[7] = static_cast<uint8_t>(sequence & 0xFF);
    for (size_t i = 8; i < sizeof packet; ++i) packet[i] = static_cast<uint8_t>(i);
    // Computed while bytes 2 and 3 are still zero, as the checksum's own field must count as zero
    // in the sum.
    const uint16_t sum = Checksum(packet, sizeof packet);
    packet[2] = static_cast<uint8_t>(sum >> 8);
    packet[3] = static_cast<uint8_t>(sum & 0xFF);

    sockaddr_storage to;
    const socklen_t toLength = MakeAddress(family, address, 0, to);
    // Taken before sending, so the result covers the send call too.
    const double sent = NowSeconds();
    if (::sendto(fd.get(), packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), toLength) < 0) {
        error_ = std::string("cannot send: ") + std::strerror(errno);
        return -1;
    }
    // A message of another type or with another sequence number is dropped and the wait goes on,
    // still under the same deadline.
    for (;;) {
        if (!WaitFor(fd.get(), POLLIN)) return -1;
        uint8_t reply[512];
        const ssize_t n = ::recv(fd.get(), reply, sizeof reply, 0);
        if (n < 0) {
            // Being woken does not guarantee a message to read, so these cases wait again.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            error_ = std::string("no answer: ") + std::strerror(errno);
            return -1;
        }
        // Ping sockets hand over the ICMP message without the IP header.
        if (n >= 8 && reply[0] == replyType && reply[6] == packet[6] && reply[7] == packet[7])
            return Milliseconds(NowSeconds() - sent);
    }
}

int SocketPing::RunTcp(int family, const void* address) {
    Fd fd(::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) {
        error_ = std::string("no socket: ") + std::strerror(errno);
        return -1;
    }
    sockaddr_storage to;
    const socklen_t toLength = MakeAddress(family, address, options_.tcpPort, to);
    const double started = NowSeconds();
    // A non-blocking connect may complete at once; normally it reports EINPROGRESS and finishes in
    // the background.
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&to), toLength) == 0)
        return Milliseconds(NowSeconds() - started);
    if (errno != EINPROGRESS) {
        error_ = std::string("cannot connect: ") + std::strerror(errno);
        return -1;
    }
    if (!WaitFor(fd.get(), POLLOUT)) return -1;
    // The socket turns writable when the attempt ends, whether it succeeded or failed; SO_ERROR
    // tells which. A refused connection arrives here as ECONNREFUSED.
    int err = 0;
    socklen_t length = sizeof err;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &err, &length) != 0) err = errno;
    if (err != 0) {
        error_ = std::string("cannot connect: ") + std::strerror(err);
        return -1;
    }
    return Milliseconds(NowSeconds() - started);
}

}  // namespace engine
