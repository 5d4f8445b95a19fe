// The render service end to end: the real program's `serve` on 127.0.0.1,
// against the render command's own pictures, with good and hostile clients.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "files/AvatarCode.h"
#include "files/AvatarFile.h"
#include "files/FilesFixture.h"
#include "support/ProgramHarness.h"
#include "support/ServiceHarness.h"

namespace {

namespace fs = std::filesystem;
using programtest::ReadBytes;
using programtest::RunProgram;
using programtest::TempDir;
using servicetest::Get;
using servicetest::Reply;
using servicetest::Request;
using servicetest::Service;

// The metric's value in a /metrics text, or -1.
double Metric(const std::string& text, const std::string& line) {
    // The leading newline and the trailing space pin the match to a whole sample name at the start
    // of a line. A "# TYPE avatar_cache_misses_total" line therefore can't match, nor can a longer
    // name that only begins the same way. Labels are part of the name and must be given exactly as
    // printed.
    const size_t at = text.find("\n" + line + " ");
    // The 2 skips the newline and the space around the name: for "avatar_cache_entries", 20
    // characters long, the value starts at at + 22. stod stops at the end of the number, so the
    // rest of the text does no harm.
    return at == std::string::npos ? -1 : std::stod(text.substr(at + line.size() + 2));
}

TEST(Serve, AnswersWithTheBytesOfTheRenderCommand) {
    const fs::path dir = TempDir("serve-bytes");
    Service service({"--threads", "2"});
    ASSERT_GT(service.port(), 0) << service.printed();
    const int port = service.port();

    // Each query against the render command with the same choices.
    struct Case {
        std::string query;
        std::string renderArgs;
    };
    // The two columns must mean the same picture. In a query %C3%AB is the UTF-8 of ë and + is a
    // space, so the seed is "Zoë K.", which the quotes keep together as one argument. colors=any
    // stands against no --colors option at all, so it has to equal the command's default.
    const std::vector<Case> cases = {
        {"seed=hello", "--seed hello"},
        {"seed=hello&size=256", "--seed hello --size 256"},
        {"seed=Zo%C3%AB+K.&size=512&transparent=1&round=1",
         "--seed 'Zoë K.' --size 512 --transparent --round"},
        {"seed=42&size=2048&round=1", "--seed 42 --size 2048 --round"},
        {"seed=hello&colors=any&transparent=1", "--seed hello --transparent"},
        {"seed=hello&colors=presets&size=256", "--seed hello --colors presets --size 256"},
        // Sizes between the export sheet's, as a file manager's thumbnails ask.
        {"seed=hello&size=16", "--seed hello --size 16"},
        {"seed=hello&size=300&round=1", "--seed hello --size 300 --round"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const fs::path png = dir / ("r" + std::to_string(i) + ".png");
        const programtest::ProgramRun r =
            RunProgram("render " + cases[i].renderArgs + " -o '" + png.string() + "'");
        // Stop here when the command fails: without its picture the comparison below would say
        // nothing about the service.
        ASSERT_EQ(r.status, 0) << r.output;
        const std::optional<Reply> reply = Get(port, "/v1/avatar.png?" + cases[i].query);
        ASSERT_TRUE(reply) << cases[i].query;
        EXPECT_EQ(reply->status, 200) << cases[i].query << reply->body;
        EXPECT_EQ(reply->header("content-type"), "image/png");
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both binary bodies when they
        // differ.
        EXPECT_TRUE(reply->body == ReadBytes(png)) << cases[i].query << ": not the render command's bytes";
    }

    // The avatar file is the random command's.
    const fs::path avatar = dir / "coded.avatar";
    ASSERT_EQ(RunProgram("random --seed coded -o '" + avatar.string() + "'").status, 0);
    const std::optional<Reply> file = Get(port, "/v1/avatar.avatar?seed=coded");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, 200);
    EXPECT_EQ(file->body, ReadBytes(avatar)) << "the random command's avatar file";
    EXPECT_FALSE(file->header("etag").empty());
    const fs::path natural = dir / "natural.avatar";
    ASSERT_EQ(RunProgram("random --seed coded --colors presets -o '" + natural.string() + "'").status, 0);
    const std::optional<Reply> presets = Get(port, "/v1/avatar.avatar?seed=coded&colors=presets");
    ASSERT_TRUE(presets);
    EXPECT_EQ(presets->body, ReadBytes(natural)) << "the random command's avatar file in preset colours";
    // Guards the check above: if command and service both ignored the colours choice, they would
    // still agree with each other, but the two files would then be equal.
    EXPECT_NE(presets->body, file->body);
}

class ServeCode : public filestest::FilesTest {};

// The code is made by an editor inside the test process and read back by the service in a process
// of its own, so the code text alone has to carry the whole avatar.
TEST_F(ServeCode, ACodeGivesThePictureOfTheAvatarFileItStandsFor) {
    packagedAssets = AVATAR_DEFAULT_ASSETS_DIR;
    if (!fs::exists(packagedAssets / "xml" / "avatar.xml")) GTEST_SKIP() << "no packaged data";
    Start();
    editor().SeededAvatar("coded");
    // A colour set after seeding makes this an avatar that the seed "coded" was not asked for, so
    // the code has to carry the change as well as the seeded parts.
    editor().changeColor(L("hair").GetTag(), engine::Color(0.2f, 0.6f, 0.9f, 1));
    const std::string code = AvatarCode::Encode(editor());
    const std::optional<std::string> document = AvatarCode::Decode(editor(), code);
    ASSERT_TRUE(document);
    const fs::path dir = TempDir("serve-code");
    // The reference is the document decoded from the code, not one saved by the editor. The render
    // command draws this file, and the service must later return the same document byte for byte.
    programtest::WriteFile(dir / "coded.avatar", *document);

    Service service({"--threads", "1"});
    ASSERT_GT(service.port(), 0) << service.printed();
    for (const auto& [query, choices] : std::vector<std::pair<std::string, std::string>>{
             {"", ""}, {"&size=256&round=1", " --size 256 --round"}}) {
        // Both passes write the same file name, so the status check below also keeps a failed
        // second render from being compared with the first pass's picture.
        const fs::path png = dir / "coded.png";
        const programtest::ProgramRun r = RunProgram("render '" + (dir / "coded.avatar").string() + "'" +
                                                     choices + " -o '" + png.string() + "'");
        ASSERT_EQ(r.status, 0) << r.output;
        // The code goes into the query without escaping, so this works only while Encode sticks to
        // characters that a query leaves alone; a + would arrive as a space.
        const std::optional<Reply> reply = Get(service.port(), "/v1/avatar.png?code=" + code + query);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200) << reply->body;
        EXPECT_TRUE(reply->body == ReadBytes(png)) << query << ": not the render command's bytes";
    }
    const std::optional<Reply> file = Get(service.port(), "/v1/avatar.avatar?code=" + code);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->body, *document);
}

TEST(Serve, TagsCachesAndAnswersHeadAndRevalidation) {
    Service service({"--threads", "2"});
    ASSERT_GT(service.port(), 0) << service.printed();
    const int port = service.port();

    const std::optional<Reply> first = Get(port, "/v1/avatar.png?seed=tag&size=256");
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200);
    const std::string etag = first->header("etag");
    EXPECT_EQ(etag.front(), '"') << "a strong tag: " << etag;
    EXPECT_EQ(first->header("cache-control"), "public, max-age=31536000, immutable");

    // The same request spelt otherwise has the same tag; other choices another.
    const std::optional<Reply> spelt =
        Get(port, "/v1/avatar.png?size=256&transparent=0&seed=t%61g&colors=any&");
    // The respelling changes the order, writes out transparent=0 and colors=any, escapes the a of
    // "tag" as %61 and ends in an empty parameter. The tag must therefore come from the decoded
    // choices, not from the query text.
    ASSERT_TRUE(spelt);
    EXPECT_EQ(spelt->header("etag"), etag);
    EXPECT_EQ(spelt->body, first->body);
    const std::optional<Reply> other = Get(port, "/v1/avatar.png?seed=tag&size=257");
    ASSERT_TRUE(other);
    EXPECT_NE(other->header("etag"), etag);

    // HEAD must describe the same answer as GET, down to the length of the body it leaves out.
    const std::optional<Reply> head = Request(port, "HEAD", "/v1/avatar.png?seed=tag&size=256");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->header("etag"), etag);
    EXPECT_EQ(head->header("content-length"), std::to_string(first->body.size()));

    // Four ways to match: the tag itself, its weak form, a list that holds it, and * for whatever
    // is there. If-None-Match compares weakly, so the W/ prefix makes no difference. A 304 repeats
    // the tag but has no body.
    for (const std::string& ifNoneMatch : {etag, "W/" + etag, "\"other\", " + etag, std::string("*")}) {
        const std::optional<Reply> again =
            Get(port, "/v1/avatar.png?seed=tag&size=256", "If-None-Match: " + ifNoneMatch + "\r\n");
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, 304) << ifNoneMatch;
        EXPECT_EQ(again->header("etag"), etag);
        EXPECT_TRUE(again->body.empty());
    }
    const std::optional<Reply> stale =
        Get(port, "/v1/avatar.png?seed=tag&size=256", "If-None-Match: \"old\"\r\n");
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->status, 200);

    const std::optional<Reply> health = Get(port, "/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    // A request is counted when its connection reports it finished, which may
    // come a moment after the client has read the answer: ask until the last
    // ones are in.
    std::optional<Reply> metrics;
    // Ten requests come before this loop: three GETs, one HEAD, four revalidations, the stale tag
    // and the health check. The polls may be counted too, so the test is "at least". The waits add
    // up to 2 s at most; if the count is still short then, the loop simply ends and the checks
    // below decide.
    for (int tries = 0; tries < 200; ++tries) {
        metrics = Get(port, "/metrics");
        if (!metrics ||
            Metric(metrics->body, "avatar_http_request_duration_seconds_bucket{le=\"+Inf\"}") >= 10)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(metrics);
    ASSERT_EQ(metrics->status, 200);
    const std::string& m = metrics->body;
    EXPECT_EQ(Metric(m, "avatar_cache_misses_total"), 2) << m;  // size 256 and size 257
    // The respelt request, the HEAD and the stale tag all repeat the size 256 picture. A lower
    // bound leaves open whether the four revalidations count as hits too.
    EXPECT_GE(Metric(m, "avatar_cache_hits_total"), 3) << m;
    EXPECT_GE(Metric(m, "avatar_http_requests_total{code=\"304\"}"), 4) << m;
    EXPECT_EQ(Metric(m, "avatar_render_queue_length"), 0) << m;
    EXPECT_NE(m.find("# TYPE avatar_http_request_duration_seconds histogram"), std::string::npos) << m;
    EXPECT_GE(Metric(m, "avatar_http_request_duration_seconds_bucket{le=\"+Inf\"}"), 9) << m;

    // Several requests on one connection.
    const int fd = servicetest::Connect(port);
    ASSERT_GE(fd, 0);
    std::string buffer;
    // Each pass asks for a new seed over the same socket. HTTP/1.1 keeps a connection open unless
    // told otherwise, so none of the replies may announce a close.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(servicetest::SendAll(
            fd, "GET /v1/avatar.png?seed=keep" + std::to_string(i) + "&size=64 HTTP/1.1\r\nHost: x\r\n\r\n"));
        const std::optional<Reply> r = servicetest::ReadReply(fd, buffer);
        ASSERT_TRUE(r) << i;
        EXPECT_EQ(r->status, 200);
        EXPECT_FALSE(r->closed);
    }
    ::close(fd);
}

TEST(Serve, RefusesWhatItDoesNotServeNamingTheParameter) {
    Service service({"--threads", "1"});
    ASSERT_GT(service.port(), 0) << service.printed();
    const int port = service.port();
    struct Case {
        std::string method;
        std::string target;
        int status;
        std::string parameter;  // "" for none
    };
    const std::string longSeed(2100, 'a');
    // Sizes 15 and 2049 lie just outside the served 16 to 2048, and the twenty-digit one is too
    // big for 64 bits. A repeated parameter is refused rather than one value winning. With both
    // seed and code given, code is the one named. An avatar file takes no size. The path is
    // matched as sent, so %61vatar.png is not found although it would decode to a known name.
    const std::vector<Case> cases = {
        {"GET", "/v1/avatar.png", 400, "seed"},
        {"GET", "/v1/avatar.png?seed=", 400, "seed"},
        {"GET", "/v1/avatar.png?seed=a&sizes=3", 400, "sizes"},
        {"GET", "/v1/avatar.png?seed=a&size=15", 400, "size"},
        {"GET", "/v1/avatar.png?seed=a&size=2049", 400, "size"},
        {"GET", "/v1/avatar.png?seed=a&size=1e3", 400, "size"},
        {"GET", "/v1/avatar.png?seed=a&size=99999999999999999999", 400, "size"},
        {"GET", "/v1/avatar.png?seed=a&size=256&size=512", 400, "size"},
        {"GET", "/v1/avatar.png?seed=a&round=yes", 400, "round"},
        {"GET", "/v1/avatar.png?seed=a&transparent", 400, "transparent"},
        {"GET", "/v1/avatar.png?seed=%zz", 400, "seed"},
        {"GET", "/v1/avatar.png?seed=a%00b", 400, "seed"},
        {"GET", "/v1/avatar.png?seed=a&colors=pastel", 400, "colors"},
        {"GET", "/v1/avatar.png?seed=a&code=AAAA", 400, "code"},
        {"GET", "/v1/avatar.png?code=not*a*code", 400, "code"},
        {"GET", "/v1/avatar.png?code=AAAAAAAAAAAAAAAAAAAA", 400, "code"},
        {"GET", "/v1/avatar.avatar?seed=a&size=256", 400, "size"},
        {"GET", "/v1/avatar.png?seed=" + longSeed, 414, ""},
        {"GET", "/v1/avatar.png/../../../etc/passwd?seed=a", 404, ""},
        {"GET", "/v1/%61vatar.png?seed=a", 404, ""},
        {"GET", "/", 404, ""},
        {"POST", "/v1/avatar.png?seed=a", 405, ""},
        {"DELETE", "/healthz", 405, ""},
    };
    for (const Case& c : cases) {
        const std::optional<Reply> reply = Request(port, c.method, c.target);
        ASSERT_TRUE(reply) << c.target;
        EXPECT_EQ(reply->status, c.status) << c.method << " " << c.target << ": " << reply->body;
        EXPECT_EQ(reply->header("content-type"), "application/json") << c.target;
        // A refusal must not be stored by caches, unlike the pictures, which are marked immutable
        // for a year.
        EXPECT_EQ(reply->header("cache-control"), "no-store") << c.target;
        // The last argument turns exceptions off: a body that isn't JSON gives a discarded value,
        // which fails the is_object check with the body shown.
        const nlohmann::json body = nlohmann::json::parse(reply->body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << reply->body;
        EXPECT_TRUE(body["error"].is_string()) << reply->body;
        if (c.parameter.empty()) {
            EXPECT_TRUE(body["parameter"].is_null()) << c.target << reply->body;
        } else {
            EXPECT_EQ(body["parameter"], c.parameter) << c.target << reply->body;
        }
        if (c.status == 405) {
            EXPECT_EQ(reply->header("allow"), "GET, HEAD");
        }
    }
    // A request line far beyond any limit is refused by the server itself.
    const std::optional<Reply> huge = Get(port, "/v1/avatar.png?seed=" + std::string(200000, 'b'));
    // No reply at all is accepted too, as the server may close the connection while the client is
    // still sending.
    if (huge) {
        EXPECT_GE(huge->status, 400);
    }
    // And after all of it the service still answers.
    const std::optional<Reply> fine = Get(port, "/v1/avatar.png?seed=a&size=16");
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->status, 200);
}

TEST(Serve, CutsOffSlowClientsAndTurnsAwayWhatTheQueueCannotHold) {
    // One render thread and one waiting place make the burst below overflow, and a one-second
    // header timeout keeps the slow client's part short.
    Service service({"--threads", "1", "--queue", "1", "--header-timeout", "1", "--cache-mib", "0"});
    ASSERT_GT(service.port(), 0) << service.printed();
    const int port = service.port();

    // A client that sends its headers a byte at a time is cut off after the
    // timeout, though it never stops sending; others are served meanwhile.
    const int slow = servicetest::Connect(port);
    ASSERT_GE(slow, 0);
    ASSERT_TRUE(servicetest::SendAll(slow, "GET /healthz HTTP/1.1\r\n"));
    std::atomic<bool> cut{false};
    // The X bytes never contain a line end, so the headers never finish. Sixty sends 100 ms apart
    // last about 6 s, longer than the 5 s waited below, so a cut can't be put down to the client
    // falling silent.
    std::thread trickle([&] {
        for (int i = 0; i < 60 && !cut; ++i) {
            if (!servicetest::SendAll(slow, "X")) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    const std::optional<Reply> meanwhile = Get(port, "/healthz");
    ASSERT_TRUE(meanwhile);
    EXPECT_EQ(meanwhile->status, 200);
    cut = servicetest::ClosedWithin(slow, 5);
    // Join before the socket is closed, or the thread could send on a descriptor number that has
    // since been reused.
    trickle.join();
    EXPECT_TRUE(cut) << "the slow client was still connected";
    ::close(slow);

    // One render runs and one waits: of a burst of large renders the rest
    // are turned away at once with a time to come back.
    constexpr int kBurst = 10;
    // Sized beforehand so that each thread writes only its own element and needs no lock; the
    // elements are read after all the joins.
    std::vector<std::optional<Reply>> replies(kBurst);
    std::vector<std::thread> clients;
    for (int i = 0; i < kBurst; ++i)
        clients.emplace_back([&, i] {
            replies[i] = Get(port, "/v1/avatar.png?seed=burst" + std::to_string(i) + "&size=2048");
        });
    for (std::thread& t : clients) t.join();
    int ok = 0, busy = 0;
    for (const std::optional<Reply>& r : replies) {
        ASSERT_TRUE(r);
        if (r->status == 200) ++ok;
        if (r->status == 503) {
            ++busy;
            EXPECT_EQ(r->header("retry-after"), "1");
        }
    }
    // Every reply must be one or the other. How many fall on each side depends on timing: if no
    // render ended during the burst, 2 would succeed and 8 be refused, but each one that ends
    // early frees a place. Hence only lower bounds for both.
    EXPECT_EQ(ok + busy, kBurst);
    EXPECT_GE(ok, 1);
    EXPECT_GE(busy, 1) << "a queue of one took all of the burst";

    const std::optional<Reply> metrics = Get(port, "/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_EQ(Metric(metrics->body, "avatar_render_rejected_total"), busy) << metrics->body;
    EXPECT_GE(Metric(metrics->body, "avatar_slow_clients_total"), 1) << metrics->body;
    EXPECT_EQ(Metric(metrics->body, "avatar_cache_entries"), 0) << "--cache-mib 0 keeps nothing";
}

TEST(Serve, SigtermFinishesWhatIsInFlightAndAcceptsNothingNew) {
    // With one render running and three waiting, a queue of 8 holds all four, so none is turned
    // away for lack of room.
    Service service({"--threads", "1", "--queue", "8"});
    ASSERT_GT(service.port(), 0) << service.printed();
    const int port = service.port();

    // Four large renders in flight on one thread when the signal comes. A
    // sanitizer build draws several times slower, so there the pictures are
    // smaller: still in flight when the signal comes, but four of them fit
    // the stop's 10 s even on a loaded machine.
#if defined(__SANITIZE_ADDRESS__)
    const std::string size = "1024";
#else
    const std::string size = "2048";
#endif
    constexpr int kInFlight = 4;
    std::vector<std::optional<Reply>> replies(kInFlight);
    std::vector<std::thread> clients;
    for (int i = 0; i < kInFlight; ++i)
        clients.emplace_back([&, i] {
            replies[i] = Get(port, "/v1/avatar.png?seed=stop" + std::to_string(i) + "&size=" + size);
        });
    // Until all of them are in: each is counted as a miss as it is queued.
    for (int tries = 0; tries < 400; ++tries) {
        const std::optional<Reply> m = Get(port, "/metrics");
        if (m && Metric(m->body, "avatar_cache_misses_total") >= kInFlight) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    double took = 0;
    std::atomic<int> status{-2};
    // Terminate runs on its own thread so that this one can try a new connection while the service
    // is still stopping. The plain double is read only after stopper has been joined.
    std::thread stopper([&] { status = service.Terminate(15, &took); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int late = servicetest::Connect(port);
    // Either sign will do: the connection is refused, or it opens but a request gets no answer.
    const bool refused = late < 0 || !servicetest::Get(port, "/healthz");
    if (late >= 0) ::close(late);
    for (std::thread& t : clients) t.join();
    stopper.join();

    EXPECT_TRUE(refused) << "a new connection was served after SIGTERM";
    for (const std::optional<Reply>& r : replies) {
        ASSERT_TRUE(r) << "a request in flight was dropped";
        EXPECT_EQ(r->status, 200);
    }
    EXPECT_EQ(status, 0) << service.printed();
    EXPECT_LT(took, 10.0);
    EXPECT_NE(service.printed().find("stopped"), std::string::npos) << service.printed();
}

TEST(Serve, ThreeCopiesBehindNginxShareTheLoadAndAgreeByteForByte) {
    // The second test is for systems where /usr/sbin is not on an ordinary user's path.
    if (std::system("command -v nginx >/dev/null 2>&1 || test -x /usr/sbin/nginx") != 0)
        GTEST_SKIP() << "nginx is not installed (scripts/deps.sh --test)";
    const std::string script = std::string(AVATAR_SOURCE_DIR) + "/deploy/scale_out.sh";
    FILE* p = popen(
        ("AVATAR_MAKER='" + std::string(AVATAR_BINARY) + "' bash '" + script + "' 60 2>&1").c_str(), "r");
    ASSERT_TRUE(p);
    std::string output;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) output.append(buf, n);
    // pclose waits for the script and returns a wait status, not an exit code, hence the two
    // macros. The output has been read to its end by then, so the script can't be stuck on a full
    // pipe.
    const int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(output.find("120 of 120 requests through nginx answered 200"), std::string::npos) << output;
    EXPECT_NE(output.find("scale_out: passed"), std::string::npos) << output;
}

}  // namespace
