/*
 * One acceptor thread polls the listening socket and a wake pipe, and starts a thread for each
 * connection. That thread reads request heads, logs them, finds the handler by path and sends its
 * reply. A single mutex guards the routes, the request log, the open sockets and the stop flag,
 * and is released while handlers run and bytes are sent. Stop raises the flag, wakes the waiting
 * threads and joins them, so it must not be called from a handler, whose thread would then wait
 * for itself.
 */
#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests and benchmarks. It listens on
// a port the system picks, answers each connection on its own thread (keeping
// connections alive between requests), and can serve, delay, stall, cut off,
// redirect, stream without end and fail. It never listens anywhere else.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class LoopbackServer {
  public:
    struct Request {
        std::string path;   // without the query
        std::string query;  // after "?", without it
        // Taken once the head has arrived, before the handler and the reply's delay, so the gaps
        // between entries show when the client sent its requests.
        std::chrono::steady_clock::time_point at;
    };

    // An endless reply uses the status, headers, delay and body, but not the stall and cut
    // settings.
    struct Reply {
        int status = 200;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        // Waits this long before the status line.
        double delaySeconds = 0;
        // Sends this many bytes of the body, then nothing for stallSeconds
        // (or until the server stops), then the rest.
        size_t stallAfter = std::string::npos;
        double stallSeconds = 0;
        // Announces the whole body but closes the connection after this many bytes.
        size_t cutAfter = std::string::npos;
        // A chunked body that repeats `body` without end, until the client gives up.
        bool endless = false;

        static Reply Redirect(const std::string& location, int status = 302) {
            Reply r;
            r.status = status;
            r.headers = {{"Location", location}};
            return r;
        }
        static Reply Status(int status) {
            Reply r;
            r.status = status;
            r.body = "status " + std::to_string(status);
            return r;
        }
    };
    using Handler = std::function<Reply(const Request&)>;

    LoopbackServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener_ < 0) throw std::runtime_error("no socket");
        int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 64) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        // Port 0 above lets the system choose, so the real port has to be read back from the bound
        // socket.
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // The pipe must exist before the acceptor thread starts, because Accept polls it from its
        // first round.
        if (::pipe2(wakePipe_, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
        acceptor_ = std::thread([this] { Accept(); });
    }

    ~LoopbackServer() { Stop(); }
    // The threads hold a pointer to this object, so it cannot be copied.
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    void Route(const std::string& path, Reply reply) {
        Route(path, [reply](const Request&) { return reply; });
    }
    // A second call for the same path replaces the handler. A request already being answered goes
    // on with its own copy.
    void Route(const std::string& path, Handler handler) {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(handler);
    }

    // Counts logged requests whether or not the path has a route, and ignores the query.
    int Hits(const std::string& path) const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count_if(requests_.begin(), requests_.end(),
                                              [&](const Request& r) { return r.path == path; }));
    }
    std::vector<Request> Requests() const {
        // Returns a copy made under the lock, so the caller can walk through it while requests
        // keep arriving.
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Connections whose client went away while the server was still sending.
    int Aborted() const {
        std::lock_guard lock(mutex_);
        return aborted_;
    }

    void Stop() {
        {
            std::lock_guard lock(mutex_);
            // Makes a second call harmless, such as the destructor's after an explicit Stop.
            if (stopping_) return;
            stopping_ = true;
            // Shutdown wakes a thread blocked in recv or send but leaves the descriptor open;
            // closing it remains the job of the thread that serves it.
            for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
        }
        stopped_.notify_all();
        char byte = 0;
        // The acceptor polls without a timeout, so it takes a byte in the pipe to wake it.
        [[maybe_unused]] ssize_t n = ::write(wakePipe_[1], &byte, 1);
        // The acceptor is joined first. After that no connection thread can be added, and the swap
        // below catches them all.
        acceptor_.join();
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            threads.swap(connections_);
        }
        // Joined without the lock, since Serve takes the mutex on its way out and would otherwise
        // never finish.
        for (auto& t : threads) t.join();
        ::close(listener_);
        ::close(wakePipe_[0]);
        ::close(wakePipe_[1]);
    }

  private:
    void Accept() {
        for (;;) {
            pollfd fds[2] = {{listener_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            if (fds[1].revents) return;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::lock_guard lock(mutex_);
            // A connection accepted after Stop went through the open sockets would miss its
            // shutdown, and its thread could block the join, so it is closed here.
            if (stopping_) {
                ::close(fd);
                return;
            }
            // The descriptor and its thread are recorded under one lock, so Stop sees both or
            // neither.
            open_.insert(fd);
            connections_.emplace_back([this, fd] { Serve(fd); });
        }
    }

    // Waits, unless the server stops first; false when it stopped.
    bool Sleep(double seconds) {
        std::unique_lock lock(mutex_);
        // wait_for returns the value of the predicate: true if the server is stopping, false if
        // the time ran out, hence the negation. It returns at once when the flag is already set.
        return !stopped_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_; });
    }

    static bool SendAll(int fd, const char* data, size_t size) {
        while (size > 0) {
            // send may take only part of the data, so the loop goes on from where it stopped.
            // Without MSG_NOSIGNAL, a client that has gone away would raise SIGPIPE and end the
            // test process.
            const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
            if (n <= 0) return false;
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    // Requests are taken to have no body: whatever follows the blank line stays in the buffer and
    // counts as the start of the next head.
    void Serve(int fd) {
        std::string buffer;
        char chunk[4096];
        bool keep = true;
        while (keep) {
            size_t end;
            while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
                const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
                // Zero means that the client closed the connection or Stop shut it down; a
                // negative value is an error. Each ends the connection.
                if (n <= 0) {
                    keep = false;
                    break;
                }
                buffer.append(chunk, static_cast<size_t>(n));
            }
            if (!keep) break;
            const std::string head = buffer.substr(0, end);
            buffer.erase(0, end + 4);
            keep = Answer(fd, head);
        }
        std::lock_guard lock(mutex_);
        // Removed and closed under the same lock, so Stop cannot shut down a descriptor number
        // that has since been given to something else.
        open_.erase(fd);
        ::close(fd);
    }

    // False when the connection is to be closed.
    bool Answer(int fd, const std::string& head) {
        // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, the target is "/a?x=1", the path
        // "/a" and the query "x=1". Without a "?" the whole target is the path.
        const size_t sp1 = head.find(' ');
        const size_t sp2 = head.find(' ', sp1 + 1);
        std::string target = head.substr(sp1 + 1, sp2 - sp1 - 1);
        Request request;
        request.at = std::chrono::steady_clock::now();
        const size_t q = target.find('?');
        request.path = target.substr(0, q);
        if (q != std::string::npos) request.query = target.substr(q + 1);
        Handler handler;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
            auto it = routes_.find(request.path);
            // The handler is copied and then run without the lock, so it may call Route or Hits
            // itself, and a slow one does not hold up other connections.
            if (it != routes_.end()) handler = it->second;
        }
        const Reply reply = handler ? handler(request) : Reply::Status(404);
        if (reply.delaySeconds > 0 && !Sleep(reply.delaySeconds)) return false;

        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " Reply\r\n";
        for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
        if (reply.endless) {
            out += "Transfer-Encoding: chunked\r\n\r\n";
            if (!SendAll(fd, out.data(), out.size())) return false;
            char size[32];
            // Chunk sizes are hexadecimal: a body of 26 bytes gives "1a". The body must not be
            // empty, because a chunk of size 0 marks the end of a chunked reply.
            std::snprintf(size, sizeof size, "%zx\r\n", reply.body.size());
            const std::string piece = size + reply.body + "\r\n";
            for (;;) {
                {
                    std::lock_guard lock(mutex_);
                    if (stopping_) return false;
                }
                if (!SendAll(fd, piece.data(), piece.size())) {
                    std::lock_guard lock(mutex_);
                    ++aborted_;
                    return false;
                }
            }
        }
        // Announces the full length even when the body will be cut, which is how the client can
        // tell that bytes are missing.
        out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n";
        // Unset limits are npos, the largest size_t, so they never win. A body of 100 bytes with
        // stallAfter 40 sends 40 first; with neither limit set it sends all 100.
        const size_t first = std::min({reply.body.size(), reply.stallAfter, reply.cutAfter});
        out.append(reply.body, 0, first);
        if (!SendAll(fd, out.data(), out.size())) return false;
        if (reply.cutAfter != std::string::npos) return false;
        if (first < reply.body.size()) {
            if (!Sleep(reply.stallSeconds)) return false;
            if (!SendAll(fd, reply.body.data() + first, reply.body.size() - first)) {
                std::lock_guard lock(mutex_);
                ++aborted_;
                return false;
            }
        }
        return true;
    }

    int listener_ = -1;
    int port_ = 0;
    // Stop writes to end 1, Accept polls end 0.
    int wakePipe_[2] = {-1, -1};
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::map<std::string, Handler> routes_;
    std::vector<Request> requests_;
    std::set<int> open_;
    // Counts failed sends in an endless body or after a stall, not a failure of the first send.
    int aborted_ = 0;
    std::thread acceptor_;
    // Finished threads stay here until Stop joins them.
    std::vector<std::thread> connections_;
};

}  // namespace testsupport
