// Ads end to end through the real program, headless, as a phone in Germany on
// a fresh data folder: the consent panel and a refusal, the network banner
// held back after its first load, then at the next start a failed banner load
// on a turned screen giving the strip to a house banner served from a server
// on 127.0.0.1 in this process, and an interstitial on Random. Set
// AVATAR_KEEP_SHOTS=DIR to keep the screenshots.
#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>

#include "platform/engine/Texture.h"
#include "platform/services/ImageCodec.h"
#include "platform/services/LoopbackServer.h"
#include "platform/services/Settings.h"
#include "support/DumpQueries.h"
#include "support/ProgramHarness.h"

namespace {

using namespace programtest;
using nlohmann::json;
using testsupport::Find;
using testsupport::LoopbackServer;
using testsupport::ReadPng;
using testsupport::Shown;

const engine::Color kHouseColor(0.95f, 0.45f, 0.1f, 1);

// The house banner's picture: 640 x 100, orange with a dark band on the left.
std::string HousePicture() {
    engine::Texture2D t(640, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 640; ++x)
            t.SetPixel(x, y, x < 100 ? engine::Color(0.2f, 0.15f, 0.35f, 1) : kHouseColor);
    const auto png = engine::ImageCodec::EncodePng(t, 6);
    return {png.begin(), png.end()};
}

const char* const kFirstStart = R"(wait 0.5
shot DIR/consent.png
dump DIR/consent.json
tap-object gdprno
wait 2
dump DIR/held.json
wait 3
shot DIR/network.png
dump DIR/network.json
quit
)";

const char* const kSecondStart = R"(wait 0.3
dump DIR/second.json
wait 5
dump DIR/second-network.json
ad-fill banner no
resize 960 540
wait 0.1
dump DIR/restarted.json
wait 1
shot DIR/house.png
dump DIR/house.json
tap-object randomButton
await adInterstitial 2
shot DIR/interstitial.png
dump DIR/interstitial.json
tap-object adClose
await-gone adInterstitial 2
quit
)";

// Whether the simulated network has its banner creative on the screen.
bool NetworkBannerShown(const json& dump) {
    const json& banners = dump["ads"]["banners"];
    return banners.size() == 1 && banners[0]["shown"] == true;
}

bool Near(engine::Color a, engine::Color b) {
    return std::abs(a.r - b.r) < 0.03f && std::abs(a.g - b.g) < 0.03f && std::abs(a.b - b.b) < 0.03f;
}

void Keep(const fs::path& dir, const std::vector<std::string>& shots) {
    const char* keep = std::getenv("AVATAR_KEEP_SHOTS");
    if (!keep) return;
    for (const std::string& shot : shots)
        fs::copy_file(dir / shot, fs::path(keep) / ("ads-" + shot), fs::copy_options::overwrite_existing);
}

// Serves "/config", a house banner configuration of one banner with this id, and its picture.
void ServeHouseBanner(LoopbackServer& server, int id) {
    const json config = {{"version", 1},
                         {"banners",
                          {{{"id", id},
                            {"androidBundle", "com.maker.cats"},
                            {"androidUrl", "https://example.org/cats"},
                            {"banner", server.Url("/cats.png")}}}}};
    server.Route("/config", LoopbackServer::Reply{200, config.dump()});
    server.Route("/cats.png", LoopbackServer::Reply{200, HousePicture()});
}

TEST(AdsFlow, ConsentNetworkBannerHouseBannerAndInterstitial) {
    LoopbackServer server;
    ServeHouseBanner(server, 4);

    const fs::path dir = TempDir("ads-flow");
    const fs::path data = dir / "data";
    auto run = [&](const char* script, const std::string& name) {
        WriteFile(dir / name, std::regex_replace(std::string(script), std::regex("DIR"), dir.string()));
        return RunProgram(
            "--headless --platform android --region DE --screen 540x960 --seed 5 --language English "
            "--banner-config '" +
            server.Url("/config") + "' --data-dir '" + data.string() + "' --script '" +
            (dir / name).string() + "'");
    };

    // First start: the question comes before any ad request.
    const ProgramRun first = run(kFirstStart, "first.txt");
    ASSERT_EQ(first.status, 0) << first.output;
    const json consent = ReadJson(dir / "consent.json");
    EXPECT_TRUE(Shown(consent, "GDPRPanel"));
    for (const char* label : {"gdpr", "gdprtip", "gdprlink", "gdpryes", "gdprno"})
        EXPECT_TRUE(Shown(consent, label)) << label;
    EXPECT_TRUE(consent["ads"]["lastRequests"]["banner"].is_null());
    EXPECT_TRUE(consent["ads"]["lastRequests"]["interstitial"].is_null());
    EXPECT_TRUE(first.output.find("InternetAvailable") != std::string::npos ||
                first.output.find("InternetIsNotAvailable") != std::string::npos)
        << "the connectivity watcher checks at the start";

    // The refusal: stored, the panel gone, and every request non-personalised from then on.
    const json held = ReadJson(dir / "held.json");
    EXPECT_FALSE(Shown(held, "GDPRPanel"));
    EXPECT_EQ(held["ads"]["lastRequests"]["banner"]["extras"]["npa"], "1");
    EXPECT_EQ(held["ads"]["lastRequests"]["interstitial"]["extras"]["npa"], "1");
    EXPECT_NE(first.output.find("ad request banner unit=test-android-banner npa=1"), std::string::npos);
    const json settings = ReadJson(data / "settings.json");
    EXPECT_NE(settings.dump().find("\"NPA\""), std::string::npos) << settings.dump();
    // Two seconds after the answer the banner has loaded but is held back.
    ASSERT_EQ(held["ads"]["banners"].size(), 1u);
    EXPECT_EQ(held["ads"]["banners"][0]["loaded"], true);
    EXPECT_FALSE(NetworkBannerShown(held));
    const json network = ReadJson(dir / "network.json");
    EXPECT_TRUE(NetworkBannerShown(network)) << "shown 4 s after its load";
    const json* privacy = Find(network, "gdprButton");
    ASSERT_NE(privacy, nullptr);
    EXPECT_TRUE(privacy->value("activeSelf", false)) << "the menu offers the question again";
    // The house banners were fetched meanwhile: the configuration in the data folder, the
    // picture in the cache folder (inside the data folder given), and a banner view that
    // waits behind the network banner.
    EXPECT_TRUE(fs::exists(data / "bannersConfig.json"));
    EXPECT_TRUE(fs::exists(data / "cache" / "banner4.banner"));
    EXPECT_FALSE(fs::exists(data / "banner4.banner"));
    EXPECT_NE(Find(network, "Offline banner"), nullptr);
    EXPECT_FALSE(Shown(network, "Offline banner"));

    // Second start: no question; the first frame restarts the banner, so the house banner
    // holds the strip until the network banner has loaded and been held back.
    const ProgramRun second = run(kSecondStart, "second.txt");
    ASSERT_EQ(second.status, 0) << second.output;
    const json again = ReadJson(dir / "second.json");
    EXPECT_FALSE(Shown(again, "GDPRPanel"));
    EXPECT_TRUE(Shown(again, "Offline banner"));
    EXPECT_FALSE(NetworkBannerShown(again));
    const json later = ReadJson(dir / "second-network.json");
    EXPECT_TRUE(NetworkBannerShown(later));
    EXPECT_FALSE(Shown(later, "Offline banner"));

    // A failed load on the turned screen: the house banner at once, bottom left, and kept.
    const json restarted = ReadJson(dir / "restarted.json");
    EXPECT_TRUE(Shown(restarted, "Offline banner"));
    EXPECT_FALSE(NetworkBannerShown(restarted));
    const json house = ReadJson(dir / "house.json");
    ASSERT_TRUE(Shown(house, "Offline banner"));
    EXPECT_EQ(house["ads"]["banners"][0]["loaded"], false);
    EXPECT_EQ(house["ads"]["banners"][0]["positionCode"], 4);
    EXPECT_NE(second.output.find("ad failed banner"), std::string::npos);
    const json& rect = (*Find(house, "Offline banner"))["rect"];
    // 105 pixels tall at 420 dpi on a 540-pixel screen; 640 x 100 at that height is 672 wide.
    EXPECT_NEAR(rect["h"].get<double>(), 105, 1);
    EXPECT_NEAR(rect["x"].get<double>(), 0, 1);
    EXPECT_NEAR(rect["y"].get<double>() + rect["h"].get<double>(), 540, 1);
    EXPECT_NEAR(rect["w"].get<double>(), 672, 1);
    const engine::TexturePtr shot = ReadPng(dir / "house.png");
    ASSERT_TRUE(shot);
    EXPECT_TRUE(Near(shot->GetPixel(400, 50), kHouseColor)) << "the house banner is on the screen";
    EXPECT_FALSE(Near(shot->GetPixel(400, 130), kHouseColor)) << "and only in the strip";

    // Random offers the interstitial that loaded at the start.
    EXPECT_TRUE(Shown(ReadJson(dir / "interstitial.json"), "adInterstitial"));
    EXPECT_NE(second.output.find("ad shown interstitial unit=test-android-interstitial"), std::string::npos);

    Keep(dir, {"consent.png", "network.png", "house.png", "interstitial.png"});
    fs::remove_all(dir);
}

// The ad requests of a run's log, in order, with the consent answers given between them.
struct RequestLog {
    struct Line {
        std::string kind;  // "banner", "interstitial", "rewarded", or "answer"
        bool nonPersonalised;
    };
    std::vector<Line> lines;

    explicit RequestLog(const std::string& output) {
        std::istringstream in(output);
        static const std::regex request("^ad request (banner|interstitial|rewarded) unit=\\S+( npa=1)?");
        std::smatch m;
        for (std::string line; std::getline(in, line);) {
            if (std::regex_search(line, m, request))
                lines.push_back({m[1], m[2].matched});
            else if (line.rfind("Consent answered: personalised ads ", 0) == 0)
                lines.push_back({"answer", line.ends_with("refused")});
        }
    }
    // The requests between the n-th answer (0: the start) and the next one.
    std::vector<Line> After(int answer) const {
        std::vector<Line> out;
        int seen = 0;
        for (const Line& l : lines) {
            if (l.kind == "answer") {
                ++seen;
                continue;
            }
            if (seen == answer) out.push_back(l);
        }
        return out;
    }
    static int Count(const std::vector<Line>& ls, const std::string& kind) {
        return static_cast<int>(
            std::count_if(ls.begin(), ls.end(), [&](const Line& l) { return l.kind == kind; }));
    }
};

const char* const kConsentAndChange = R"(wait 3
dump DIR/asking.json
tap-object gdprno
wait 2
tap-object menuButton
await adInterstitial 2
tap-object adClose
await-gone adInterstitial 2
tap-object gdprButton
await GDPRPanel 2
tap-object gdpryes
wait 0.1
dump DIR/changed.json
wait 2
dump DIR/accepted.json
quit
)";

// A fresh start in a region that is asked: no request of any kind leaves while the question
// waits, every later one carries the answer, and a changed answer throws every loaded ad
// away and asks again. The second start is a fresh data folder on its second launch, where
// the resume interstitial is asked for too.
TEST(AdsFlow, NoRequestBeforeTheConsentAnswerAndAChangedAnswerAsksAgain) {
    const fs::path dir = TempDir("ads-consent");
    WriteFile(dir / "script.txt",
              std::regex_replace(std::string(kConsentAndChange), std::regex("DIR"), dir.string()));
    auto run = [&](const fs::path& data) {
        return RunProgram(
            "--headless --platform android --region DE --screen 540x960 --language English "
            "--data-dir '" +
            data.string() + "' --script '" + (dir / "script.txt").string() + "'");
    };

    const ProgramRun first = run(dir / "first");
    ASSERT_EQ(first.status, 0) << first.output;
    const RequestLog log(first.output);
    EXPECT_TRUE(log.After(0).empty()) << "a request left while the consent panel was up";
    EXPECT_TRUE(Shown(ReadJson(dir / "asking.json"), "GDPRPanel"));
    const auto refused = log.After(1);
    const auto accepted = log.After(2);
    for (const char* kind : {"banner", "interstitial", "rewarded"}) {
        SCOPED_TRACE(kind);
        EXPECT_GE(RequestLog::Count(refused, kind), 1);
        EXPECT_GE(RequestLog::Count(accepted, kind), 1) << "asked for again with the new answer";
    }
    for (const auto& l : refused) EXPECT_TRUE(l.nonPersonalised) << l.kind;
    for (const auto& l : accepted) EXPECT_FALSE(l.nonPersonalised) << l.kind;
    // Nothing loaded with the refusal is left to show.
    const json changed = ReadJson(dir / "changed.json");
    EXPECT_EQ(changed["ads"]["rewarded"]["loaded"], false);
    for (const json& i : changed["ads"]["interstitials"]) EXPECT_EQ(i["loaded"], false);
    for (const json& b : changed["ads"]["banners"]) EXPECT_EQ(b["loaded"], false);
    const json again = ReadJson(dir / "accepted.json");
    EXPECT_EQ(again["ads"]["rewarded"]["loaded"], true);
    EXPECT_TRUE(again["ads"]["lastRequests"]["rewarded"]["extras"].empty());

    // The second launch of a data folder whose question was never answered.
    const fs::path data = dir / "second";
    fs::create_directories(data);
    {
        engine::Settings settings(engine::Settings::PathIn(data));
        settings.SetInt("launchNumber", 1);
        ASSERT_TRUE(settings.Save());
    }
    const ProgramRun second = run(data);
    ASSERT_EQ(second.status, 0) << second.output;
    const RequestLog secondLog(second.output);
    EXPECT_TRUE(secondLog.After(0).empty()) << "a request left while the consent panel was up";
    EXPECT_EQ(RequestLog::Count(secondLog.After(1), "interstitial"),
              RequestLog::Count(refused, "interstitial") + 1)
        << "the resume interstitial too, once answered";
    fs::remove_all(dir);
}

// A first start on a phone without a network banner: the house banner configuration it
// fetches shows in the same run, once its picture is in the cache folder.
TEST(AdsFlow, AHouseBannerFetchedAtTheFirstStartShowsInThatRun) {
    LoopbackServer server;
    ServeHouseBanner(server, 6);
    const fs::path dir = TempDir("ads-first-house");
    WriteFile(dir / "script.txt", "await \"Offline banner\" 20\nwait 0.5\ndump " +
                                      (dir / "house.json").string() + "\nshot " +
                                      (dir / "first-house.png").string() + "\nquit\n");
    const ProgramRun run =
        RunProgram("--headless --platform android --screen 540x960 --ad-fill banner=no --banner-config '" +
                   server.Url("/config") + "' --data-dir '" + (dir / "data").string() + "' --script '" +
                   (dir / "script.txt").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const json house = ReadJson(dir / "house.json");
    EXPECT_TRUE(Shown(house, "Offline banner"));
    EXPECT_TRUE(fs::exists(dir / "data" / "cache" / "banner6.banner"));
    const engine::TexturePtr shot = ReadPng(dir / "first-house.png");
    ASSERT_TRUE(shot);
    EXPECT_TRUE(Near(shot->GetPixel(400, 20), kHouseColor)) << "the house banner is in the strip";
    Keep(dir, {"first-house.png"});
    fs::remove_all(dir);
}

}  // namespace
