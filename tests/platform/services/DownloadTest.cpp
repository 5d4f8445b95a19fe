// The web download against a real HTTP server on 127.0.0.1 in this process.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/services/CurlDownloader.h"
#include "platform/services/LoopbackServer.h"

using testsupport::LoopbackServer;
using Reply = LoopbackServer::Reply;

namespace {

// A port on 127.0.0.1 where nothing listens: bound, then closed again.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

int LinesContaining(const std::string& text) {
    int n = 0;
    for (const auto& line : engine::Debug::Lines())
        if (line.text.find(text) != std::string::npos) ++n;
    return n;
}

class DownloadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Debug::SetEcho(false);
        engine::Debug::ClearLines();
    }
    void TearDown() override { engine::Debug::SetEcho(true); }

    // Polls as the frame loop does until the download is handed over; a
    // generous bound keeps a broken limit from hanging the suite.
    void Wait(const engine::DownloadPtr& d) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!d->isDone() && std::chrono::steady_clock::now() < deadline) {
            downloads.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(d->isDone()) << d->url();
    }

    LoopbackServer server;
    engine::CurlDownloader downloads;
};

TEST_F(DownloadTest, TheReplyIsHandedOverOnlyByPoll) {
    server.Route("/hello", Reply{200, "hello, banners"});
    auto d = downloads.Get(server.Url("/hello"), engine::DownloadLimits::Configuration());
    while (server.Hits("/hello") == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(d->isDone()) << "finished in the background, but not handed to the main thread yet";
    EXPECT_TRUE(d->bytes().empty());
    Wait(d);
    EXPECT_TRUE(d->ok()) << d->error();
    EXPECT_EQ(d->status(), 200);
    EXPECT_EQ(d->text(), "hello, banners");
    EXPECT_EQ(downloads.pending(), 0u);
}

TEST_F(DownloadTest, EachOutcomeHasItsReasonLoggedOnce) {
    server.Route("/error", Reply::Status(500));
    for (int i = 0; i < 6; ++i)
        server.Route("/hop" + std::to_string(i), Reply::Redirect(server.Url("/hop" + std::to_string(i + 1))));
    server.Route("/hop6", Reply{200, "after the hops"});
    server.Route("/relative", Reply::Redirect("/hop6", 301));
    server.Route("/to-ftp", Reply::Redirect("ftp://127.0.0.1/banner.png"));
    server.Route("/to-file", Reply::Redirect("file:///etc/passwd", 307));
    // Where cloud machines hand out their credentials.
    server.Route("/to-metadata", Reply::Redirect("http://169.254.169.254/latest/meta-data/"));
    server.Route("/to-link-local", Reply::Redirect("http://[fe80::1]/x", 301));
    server.Route("/big", Reply{200, std::string(2000, 'x')});
    Reply endless{200, std::string(4096, 'y')};
    endless.endless = true;
    server.Route("/endless", endless);
    Reply cut{200, std::string(1000, 'z')};
    cut.cutAfter = 10;
    server.Route("/cut", cut);
    Reply stall{200, std::string(100, 's')};
    stall.stallAfter = 10;
    stall.stallSeconds = 60;
    server.Route("/stall", stall);
    Reply late{200, "late"};
    late.delaySeconds = 60;
    server.Route("/late", late);

    engine::DownloadLimits small = engine::DownloadLimits::Configuration();
    small.maxBytes = 1000;
    engine::DownloadLimits quick = engine::DownloadLimits::Configuration();
    quick.stallSeconds = 1;
    engine::DownloadLimits brief = engine::DownloadLimits::Configuration();
    brief.totalSeconds = 1;
    const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x";

    const struct {
        std::string url;
        engine::DownloadLimits limits;
        std::string error;  // its start; empty: success
        long status;
        std::string body;
    } cases[] = {
        {server.Url("/hop1"), {}, "", 200, "after the hops"},  // five redirects are followed
        {server.Url("/relative"), {}, "", 200, "after the hops"},
        {server.Url("/hop0"), {}, "too many redirects (more than 5)", 302, ""},
        {server.Url("/missing"), {}, "HTTP 404", 404, "status 404"},
        {server.Url("/error"), {}, "HTTP 500", 500, "status 500"},
        {"ftp://127.0.0.1/banner.png", {}, "refused scheme ftp", 0, ""},
        {"FILE:///etc/passwd", {}, "refused scheme file", 0, ""},
        {"127.0.0.1/banner.png", {}, "refused address without a scheme", 0, ""},
        {"", {}, "refused empty address", 0, ""},
        {"http://127.0.0.1/a b", {}, "refused malformed address", 0, ""},
        {server.Url("/to-ftp"), {}, "refused scheme ftp (redirected to ftp://127.0.0.1/banner.png)", 302, ""},
        {server.Url("/to-file"), {}, "refused scheme file", 307, ""},
        {server.Url("/to-metadata"),
         {},
         "refused redirect to a link-local address (http://169.254.169.254/",
         0,
         ""},
        {server.Url("/to-link-local"), {}, "refused redirect to a link-local address", 0, ""},
        {server.Url("/big"), small, "too large (over 1000 bytes)", 0, ""},
        {server.Url("/endless"), {}, "too large (over 1 MiB)", 0, ""},
        {server.Url("/cut"), {}, "cut off before the end of the reply", 0, ""},
        {server.Url("/stall"), quick, "timed out: under 1 byte/s for 1 s", 0, ""},
        {server.Url("/late"), brief, "timed out after 1 s", 0, ""},
        {closed, {}, "could not connect", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        engine::Debug::ClearLines();
        auto d = downloads.Get(c.url, c.limits);
        Wait(d);
        EXPECT_EQ(d->error().substr(0, c.error.size()), c.error) << d->error();
        EXPECT_EQ(d->error().empty(), c.error.empty()) << d->error();
        EXPECT_EQ(d->status(), c.status);
        if (!c.body.empty()) {
            EXPECT_EQ(d->text(), c.body);
        }
        // Never more than the cap in memory, even from a reply without end.
        EXPECT_LE(d->bytes().size(), c.limits.maxBytes);
        EXPECT_EQ(LinesContaining("Download of "), c.error.empty() ? 0 : 1);
        if (!c.error.empty()) {
            EXPECT_EQ(LinesContaining(d->error()), 1);
        }
    }
}

TEST_F(DownloadTest, TheLogNamesAnAddressWithoutItsSecrets) {
    const struct {
        const char* url;
        const char* logged;
    } cases[] = {
        {"https://user:password@example.org:8443/path/banner.png?token=abc#top",
         "https://example.org:8443/path/banner.png"},
        {"http://example.org?i=1700000000", "http://example.org"},
        {"HTTP://example.org/a\nforged line", "http://example.org/a?forged line"},
        {"not an address", "not an address"},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::AddressForLog(c.url), c.logged) << c.url;
}

// Neither an abandoned request nor the end of the program waits for a server
// that has stopped sending.
TEST_F(DownloadTest, AbandonedAndShutDownTransfersEndPromptly) {
    Reply stall{200, std::string(100, 's')};
    stall.stallAfter = 1;
    stall.stallSeconds = 600;
    server.Route("/stall", stall);
    {
        auto dropped = downloads.Get(server.Url("/stall"), engine::DownloadLimits::Picture());
        while (server.Hits("/stall") == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(downloads.pending(), 1u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (downloads.pending() > 0 && std::chrono::steady_clock::now() < deadline) {
        downloads.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(downloads.pending(), 0u);
    EXPECT_EQ(LinesContaining("Download of "), 0) << "nobody waits for it, so nothing is reported";

    auto other = std::make_unique<engine::CurlDownloader>();
    auto held = other->Get(server.Url("/stall"), engine::DownloadLimits::Picture());
    while (server.Hits("/stall") < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    other.reset();  // returns although the transfer would take ten minutes
    EXPECT_FALSE(held->isDone());
}

class TaskOwner : public engine::ComponentOf<TaskOwner> {};

// The engine hands finished downloads over before it resumes the tasks, so a
// task waiting for a download resumes in the very frame it arrives.
TEST_F(DownloadTest, AWaitingTaskResumesInTheFrameOfTheHandOver) {
    server.Route("/picture", Reply{200, "picture bytes"});
    engine::Engine engine;
    int64_t handedOverIn = -1;
    engine::DownloadPtr d;
    const int poller = engine.AddPoller([&] {
        downloads.Poll();
        if (d && d->isDone() && handedOverIn < 0) handedOverIn = engine.time().frameCount;
    });
    auto* owner = engine.CreateRoot("owner")->AddComponent<TaskOwner>();
    int64_t resumedIn = -1;
    std::string seen;
    owner->StartCoroutine([](engine::CurlDownloader& downloads, std::string url, engine::DownloadPtr& d,
                             int64_t& resumedIn, std::string& seen) -> engine::Task {
        d = downloads.Get(url, engine::DownloadLimits::Picture());
        co_await engine::WaitForDownload(d);
        resumedIn = engine::Time::frameCount();
        seen = d->text();
    }(downloads, server.Url("/picture"), d, resumedIn, seen));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (resumedIn < 0 && std::chrono::steady_clock::now() < deadline) {
        engine.Frame(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    engine.RemovePoller(poller);
    EXPECT_EQ(seen, "picture bytes");
    EXPECT_GT(resumedIn, 0);
    EXPECT_EQ(resumedIn, handedOverIn);
}

}  // namespace
