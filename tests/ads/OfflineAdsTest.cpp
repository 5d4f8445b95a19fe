// House banners against a real HTTP server on 127.0.0.1 in this process,
// with the real web download, on the virtual clock.
#include <gtest/gtest.h>

#include <set>

#include "AdsFixture.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Image.h"

using namespace adstest;

namespace {

// Walks the whole path of a first run: the configuration arrives, then its picture, then the list
// is taken over and the view is created. A second start on the same files then covers a stored
// list that is empty.
TEST_F(OfflineAdsTest, WithNothingStoredADownloadShowsInTheRunThatFetchedIt) {
    const std::string config = Config(1, {Element(7, server.Url("/p7.png"))});
    const std::string picture = Png(60, 10, engine::Color(0, 0.5f, 1, 1));
    server.Route("/config", Reply{200, config});
    Reply slow{200, picture};
    // The delay opens a gap between the arrival of the configuration and that of its picture, so a
    // view created too early would fail the ReadPicture check below.
    slow.delaySeconds = 0.3;
    server.Route("/p7.png", slow);
    // Taken before Start, in whole UTC seconds, so it can serve as the lower bound for the seconds
    // sent in the request's address.
    const int64_t before =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    Start();
    EXPECT_EQ(ads->bannerView, nullptr) << "an empty pool has no view";
    // The strip is the house banner's before there is anything to show in it.
    ads->ShowBanner(50, 1);
    RunUntil([&] { return ads->bannerView != nullptr; });
    // RunUntil's outcome is not looked at, so this has to be an ASSERT: the lines below
    // dereference bannerView.
    ASSERT_NE(ads->bannerView, nullptr);
    EXPECT_EQ(ads->currentVersion, 1);
    EXPECT_EQ(ReadPicture(7), picture) << "the picture is in before the banner shows";
    EXPECT_FALSE(Exists("banner7.banner")) << "pictures go to the cache folder";
    ASSERT_EQ(Read(OfflineAds::kConfigFile), config);
    EXPECT_FALSE(Exists(OfflineAds::kNewConfigFile)) << "moved into place";
    ASSERT_TRUE(ads->currentBanner);
    EXPECT_EQ(ads->currentBanner->id, 7);
    EXPECT_TRUE(ViewShown());
    EXPECT_EQ(ads->bannerView->sprite->rect().width, 60);
    // On the strip's bottom edge, as ShowBanner lays it out.
    EXPECT_EQ(ads->bannerView->rectTransform().anchorMax, (engine::Vector2{1, 0}));
    EXPECT_EQ(ads->bannerView->rectTransform().sizeDelta.y, 50);
    // Two minutes on the virtual clock give a repeated check time to show up in the hit count.
    RunFor(120);
    EXPECT_EQ(server.Hits("/config"), 1) << "once per start";

    // The address carries the UTC seconds, which only make each request distinct.
    const auto requests = server.Requests();
    // The first request must be the one for the configuration, because the picture's address is
    // known only from its content.
    ASSERT_FALSE(requests.empty());
    // An ASSERT, because the next line cuts off these two characters and std::stoll throws on text
    // that is not a number: "i=1700000000" becomes 1700000000.
    ASSERT_EQ(requests[0].query.substr(0, 2), "i=");
    const int64_t sent = std::stoll(requests[0].query.substr(2));
    EXPECT_GE(sent, before);
    EXPECT_LE(sent, before + 60);

    // A run whose strip is the network banner's gets the view all the same, hidden.
    Store(OfflineAds::kConfigFile, Config(0, {}));
    // The server still offers version 1, which is greater than the stored 0, so the download fills
    // the empty pool. ShowBanner has not been called since this start, so the view exists but
    // stays hidden.
    Start();
    RunUntil([&] { return ads->bannerView != nullptr; });
    ASSERT_NE(ads->bannerView, nullptr);
    EXPECT_FALSE(ViewShown());
    ads->ShowBanner(50, 1);
    engine.Frame(0.02f);
    EXPECT_TRUE(ViewShown());
}

// Two starts over the same stored version 3: the first is offered another version 3, the second a
// version 4. Only a greater number may replace the list in use.
TEST_F(OfflineAdsTest, TheSameVersionChangesNothingAGreaterOneTakesOverOnceItsPicturesAreStored) {
    const std::string stored = Config(3, {Element(1, server.Url("/p1.png"))});
    Store(OfflineAds::kConfigFile, stored);
    StorePicture(1, Png(60, 10, engine::Color::white()));
    // The same number with different content: banner 9 instead of 1. If the list were taken over
    // by mistake, both the ids and a request for /p9.png would give it away.
    server.Route("/config", Reply{200, Config(3, {Element(9, server.Url("/p9.png"))})});
    Start();
    EXPECT_EQ(CurrentIds(), std::vector<int32_t>{1});
    // The downloaded file appearing shows that the answer has arrived. The ten seconds after it
    // leave time for a mistaken takeover or picture download before the checks.
    RunUntil([&] { return Exists(OfflineAds::kNewConfigFile); });
    RunFor(10);
    EXPECT_EQ(ads->currentVersion, 3);
    EXPECT_EQ(CurrentIds(), std::vector<int32_t>{1});
    EXPECT_EQ(Read(OfflineAds::kConfigFile), stored);
    EXPECT_EQ(server.Hits("/p9.png"), 0);

    const std::string newer =
        Config(4, {Element(2, server.Url("/p2.png")), Element(3, server.Url("/p3.png"))});
    server.Route("/config", Reply{200, newer});
    server.Route("/p2.png", Reply{200, Png(60, 10, engine::Color(1, 0, 0, 1))});
    Reply slow{200, Png(60, 10, engine::Color(0, 1, 0, 1))};
    // Picture 3 comes later than picture 2, so there are frames with just one of the two stored.
    // The old list has to stay in use through them.
    slow.delaySeconds = 0.3;
    server.Route("/p3.png", slow);
    Start();
    ads->ShowBanner(50, 1);
    engine.Frame(0.02f);
    ASSERT_TRUE(ads->currentBanner);
    EXPECT_EQ(ads->currentBanner->id, 1);
    // Every frame: the new list is in use only with all its pictures stored,
    // and a banner of it is drawn in the frame it takes over.
    bool switched = false;
    // The predicate doubles as a check on each frame it is run for: as long as the version is not
    // 4 the list must still be exactly {1}, and returning false keeps the frames going.
    RunUntil([&] {
        if (ads->currentVersion != 4) {
            EXPECT_EQ(CurrentIds(), std::vector<int32_t>{1});
            return false;
        }
        switched = true;
        EXPECT_TRUE(PictureStored(2) && PictureStored(3));
        EXPECT_EQ(CurrentIds(), (std::vector<int32_t>{2, 3}));
        EXPECT_TRUE(ads->currentBanner && ads->currentBanner->id != 1);
        // LastUpdateBanner holds the time of the latest draw. Equality with the current time means
        // the new banner was drawn in this very frame and not at the next turn of the rotation.
        EXPECT_FLOAT_EQ(ads->LastUpdateBanner, engine::Time::time());
        return true;
    });
    // Without this flag the test could pass with the checks inside the predicate's second half
    // never reached.
    EXPECT_TRUE(switched);
    EXPECT_EQ(Read(OfflineAds::kConfigFile), newer);
}

// The filter applies to a configuration's banners, stored or downloaded. The scene's own list
// passes unfiltered, and the filter does not decide which pictures are fetched.
TEST_F(OfflineAdsTest, EachPlatformKeepsTheBannersWithItsLinkThatAdvertiseAnotherApp) {
    // A nullptr leaves the key out of the JSON while "" writes an empty value, so the table can
    // show that a missing link and an empty one are treated alike.
    auto element = [](int id, const char* androidBundle, const char* androidUrl, const char* iosBundle,
                      const char* iosUrl) {
        json e = {{"id", id}, {"banner", "http://127.0.0.1:1/unused"}};
        for (auto [key, value] : {std::pair{"androidBundle", androidBundle},
                                  {"androidUrl", androidUrl},
                                  {"iosBundle", iosBundle},
                                  {"iosUrl", iosUrl}})
            if (value) e[key] = value;
        return e;
    };
    // Android drops 2 (its own bundle), 3 (no link), 4 (empty link) and 5 (no bundle), leaving 1,
    // 6, 7 and 8. iOS reads its own pair of fields and drops 6 (its own bundle), 7 (no bundle) and
    // 8 (empty link), leaving 1 to 5.
    const std::string config =
        Config(2, {
                      element(1, "a.one", "https://a/1", "i.one", "https://i/1"),
                      element(2, kSelf, "https://a/2", "i.two", "https://i/2"),
                      element(3, "a.three", nullptr, "i.three", "https://i/3"),
                      element(4, "a.four", "", "i.four", "https://i/4"),
                      element(5, nullptr, "https://a/5", "i.five", "https://i/5"),
                      element(6, "a.six", "https://a/6", kSelf, "https://i/6"),
                      element(7, "a.seven", "https://a/7", nullptr, "https://i/7"),
                      element(8, "COM.AVATARMAKER.APP", "https://a/8", "i.eight", ""),  // exact comparison
                  });
    Store(OfflineAds::kConfigFile, config);
    // Desktop and Editor go by the Android fields; only IPhonePlayer uses the iOS ones.
    const struct {
        engine::RuntimePlatform platform;
        std::vector<int32_t> kept;
    } cases[] = {
        {engine::RuntimePlatform::Android, {1, 6, 7, 8}},
        {engine::RuntimePlatform::Desktop, {1, 6, 7, 8}},
        {engine::RuntimePlatform::Editor, {1, 6, 7, 8}},
        {engine::RuntimePlatform::IPhonePlayer, {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.platform));
        // Has to be set before Start, since the stored list is filtered for the platform while it
        // is loaded.
        engine.application().platform = c.platform;
        // Banner 50 from the scene is there as a contrast: it would turn up in the ids if the
        // stored configuration were not used in its place.
        Start({Default(50, SpriteOf(6, 1))}, /*check=*/false);
        EXPECT_EQ(ads->currentVersion, 2);
        EXPECT_EQ(CurrentIds(), c.kept);
    }

    // Without a stored configuration the scene's list is used as it is.
    ASSERT_TRUE(files->Delete(OfflineAds::kConfigFile));
    Start({Default(50, SpriteOf(6, 1))}, /*check=*/false);
    EXPECT_EQ(CurrentIds(), std::vector<int32_t>{50});

    // The pictures of dropped banners are downloaded all the same.
    engine.application().platform = engine::RuntimePlatform::Android;
    // Neither of these two can be shown on Android: one advertises this app itself, the other has
    // an empty link. Each gets a picture address of its own so that its download can be told
    // apart.
    json own = element(2, kSelf, "https://a/2", "", "");
    own["banner"] = server.Url("/p2.png");
    json linkless = element(3, "a.three", "", "", "");
    linkless["banner"] = server.Url("/p3.png");
    server.Route("/config", Reply{200, Config(3, {Element(1, server.Url("/p1.png")), own, linkless})});
    for (const char* path : {"/p1.png", "/p2.png", "/p3.png"})
        server.Route(path, Reply{200, Png(6, 1, engine::Color::white())});
    Start();
    // The version changes only after the pictures are stored, so reaching 3 also means that the
    // downloads for the dropped banners are finished.
    RunUntil([&] { return ads->currentVersion == 3; });
    EXPECT_EQ(CurrentIds(), std::vector<int32_t>{1});
    EXPECT_TRUE(PictureStored(2) && PictureStored(3));
}

// The language selects the key "banner-" plus its name. Banner 1 has such a key for Russian, while
// banner 2 has none and falls back to the plain "banner" address.
TEST_F(OfflineAdsTest, ADeviceInRussianGetsTheRussianPictureWhereThereIsOne) {
    engine.application().systemLanguage = "Russian";
    json one = Element(1, server.Url("/p1.png"));
    one["banner-Russian"] = server.Url("/p1-ru.png");
    one["banner-German"] = server.Url("/p1-de.png");
    server.Route("/config", Reply{200, Config(1, {one, Element(2, server.Url("/p2.png"))})});
    // Two colours make the two files differ, so the stored bytes tell which address was used.
    const std::string plain = Png(6, 1, engine::Color(1, 0, 0, 1));
    const std::string russian = Png(6, 1, engine::Color(0, 0, 1, 1));
    server.Route("/p1.png", Reply{200, plain});
    server.Route("/p1-ru.png", Reply{200, russian});
    server.Route("/p2.png", Reply{200, plain});
    Start();
    RunUntil([&] { return ads->currentVersion == 1; });
    EXPECT_EQ(ReadPicture(1), russian);
    EXPECT_EQ(ReadPicture(2), plain);
    // The picture is chosen before anything is fetched: neither the plain one nor the one for
    // another language may be requested in addition.
    EXPECT_EQ(server.Hits("/p1.png"), 0);
    EXPECT_EQ(server.Hits("/p1-de.png"), 0);
}

// The banner stands on the strip's bottom edge, as tall as the strip and as
// wide as the picture at that height, never wider than the container;
// left-aligned in the bottom-left position, centred otherwise.
TEST_F(OfflineAdsTest, TheBannerIsLaidOutByThePictureTheStripAndThePosition) {
    // The banner's width is the strip height times the picture's aspect ratio: 50 * 600 / 100 =
    // 300. In a container of 400 it is centred at (400 - 300) / 2 = 50, and the square picture, 50
    // wide, at (400 - 50) / 2 = 175.
    const struct {
        int pictureWidth, pictureHeight;
        float container;
        int32_t position;
        float x, width;
    } cases[] = {
        {600, 100, 200, 1, 0, 200},                                // w = 300 >= 200: the whole width
        {600, 100, 200, 4, 0, 200},  {600, 100, 400, 1, 50, 300},  // centred
        {600, 100, 400, 4, 0, 300},                                // left-aligned
        {600, 100, 300, 1, 0, 300},                                // w = C exactly: the whole width
        {100, 100, 400, 0, 175, 50},                               // any position but 4 is centred
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.container) + " position " + std::to_string(c.position));
        Start({Default(1, SpriteOf(c.pictureWidth, c.pictureHeight))}, /*check=*/false, c.container);
        ads->ShowBanner(50, c.position);
        // ShowBanner leaves the drawing to the next frame, so the rectangle is measured after one
        // has run.
        engine.Frame(0.02f);
        ASSERT_TRUE(ViewShown());
        const engine::Rect r = ads->bannerView->rectTransform().WorldRect();
        EXPECT_NEAR(r.x, c.x, 0.01);
        EXPECT_NEAR(r.width, c.width, 0.01);
        EXPECT_NEAR(r.y, 0, 0.01);
        EXPECT_NEAR(r.height, 50, 0.01);
    }
}

// LastUpdateBanner is the probe here: it moves exactly when a banner is drawn, whether ShowBanner
// or the rotation caused it.
TEST_F(OfflineAdsTest, ShowBannerDrawsOnTheNextFrameAndTheRotationKeepsItsPeriod) {
    std::vector<Banner> defaults;
    for (int id = 1; id <= 3; ++id) defaults.push_back(Default(id, SpriteOf(600, 100)));
    Start(defaults, /*check=*/false);
    EXPECT_FALSE(ViewShown()) << "shown only through ShowBanner";
    // A set, because the order of the draws and repeats among them do not matter, only that each
    // of the three banners comes up at some point.
    std::set<int32_t> drawn;
    for (int i = 0; i < 40; ++i) {
        engine.Frame(1);
        ads->ShowBanner(50, 1);
        EXPECT_TRUE(ViewShown());
        // Read after ShowBanner, so only a draw made in the frame that follows can satisfy the
        // comparison.
        const double before = ads->LastUpdateBanner;
        engine.Frame(0.02f);
        EXPECT_GT(ads->LastUpdateBanner, before) << "a new draw, whatever time was left";
        EXPECT_FLOAT_EQ(ads->LastUpdateBanner, engine::Time::time());
        drawn.insert(ads->currentBanner->id);
    }
    EXPECT_EQ(drawn, (std::set<int32_t>{1, 2, 3}));

    // Hidden, the rotation goes on every `delay` seconds.
    ads->delay = 10;
    ads->HideBanner();
    EXPECT_FALSE(ViewShown());
    const float last = ads->LastUpdateBanner;
    // Nine seconds stay below the delay of 10, so nothing may be drawn yet. The frame of 1.5
    // seconds after them brings the total to 10.5 and makes a draw due, which must not bring the
    // hidden view back.
    for (int i = 0; i < 9; ++i) engine.Frame(1);
    EXPECT_EQ(ads->LastUpdateBanner, last);
    engine.Frame(1.5f);
    EXPECT_GT(ads->LastUpdateBanner, last);
    EXPECT_FALSE(ViewShown());
}

// The wait doubles after each failure: with the first request at 0 the next ones come at about 2
// and 6 seconds, and the third succeeds.
TEST_F(OfflineAdsTest, APictureThatFailsIsTriedAgainAfterLongerAndLongerWaits) {
    int calls = 0;
    const std::string picture = Png(6, 1, engine::Color::white());
    // The handler answers 404 to the first two requests and delivers the picture from the third
    // on. It refers to the local counter and picture, so both have to exist for as long as
    // requests may come in.
    server.Route("/flaky.png", [&](const LoopbackServer::Request&) {
        return ++calls <= 2 ? Reply::Status(404) : Reply{200, picture};
    });
    Store(OfflineAds::kConfigFile, Config(1, {Element(1, "http://127.0.0.1:1/p1.png")}));
    server.Route("/config", Reply{200, Config(2, {Element(5, server.Url("/flaky.png"))})});
    Start();
    RunUntil([&] { return ads->currentVersion == 2; });
    EXPECT_EQ(ads->currentVersion, 2);
    const auto times = RequestTimes("/flaky.png");
    // An ASSERT, because the differences below index three entries.
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[1] - times[0], 2, 0.3);
    EXPECT_NEAR(times[2] - times[1], 4, 0.3);
    EXPECT_EQ(ReadPicture(5), picture);
}

// Covers the limit on retries: once the attempts are used up, the new configuration stays on disk
// beside the one in use, and a later start begins the attempts again.
TEST_F(OfflineAdsTest, APictureThatNeverArrivesHoldsTheNewConfigurationBackOnlyUntilTheNextStart) {
    const std::string stored = Config(1, {Element(1, server.Url("/p1.png"))});
    Store(OfflineAds::kConfigFile, stored);
    StorePicture(1, Png(6, 1, engine::Color::white()));
    const std::string newer = Config(2, {Element(9, server.Url("/never.png"))});
    // No route is set for /never.png, so each request for it ends in the 404 that the log lines
    // below name.
    server.Route("/config", Reply{200, newer});
    Start();
    // Waiting for this log line, not for a time, means the checks begin once the attempts have
    // been given up.
    RunUntil([&] { return Logged("waits for its pictures until the next start"); });
    const auto times = RequestTimes("/never.png");
    ASSERT_EQ(times.size(), 8u);
    // Eight attempts have seven gaps. The wait doubles from 2 to 32 and is then held at 60, where
    // doubling would give 64.
    const double waits[] = {2, 4, 8, 16, 32, 60, 60};
    for (size_t i = 0; i < 7; ++i) EXPECT_NEAR(times[i + 1] - times[i], waits[i], 0.3) << i;
    EXPECT_EQ(CountLogged("did not arrive in 8 attempts"), 1);
    EXPECT_EQ(CountLogged("/never.png failed: HTTP 404"), 8) << "each failed download once";
    // Ten times the longest wait, so a ninth attempt in the same run would be seen.
    RunFor(600);
    EXPECT_EQ(server.Hits("/never.png"), 8);
    EXPECT_EQ(ads->currentVersion, 1);
    EXPECT_EQ(CurrentIds(), std::vector<int32_t>{1});
    EXPECT_EQ(Read(OfflineAds::kConfigFile), stored);
    // The download is kept apart under its own name. Only a takeover moves it into the place of
    // the stored file.
    EXPECT_EQ(Read(OfflineAds::kNewConfigFile), newer);

    Start();
    // The new start asks for the configuration again, which makes two hits on /config, and then
    // for the picture at once: request nine, without the long wait that the last run had reached.
    RunUntil([&] { return server.Hits("/never.png") == 9; }, 10);
    EXPECT_EQ(server.Hits("/config"), 2);
    EXPECT_EQ(server.Hits("/never.png"), 9);
}

// Each text is tried in both roles, as the stored file and as a download, because the fallback
// differs: the scene's list in the first case, the stored configuration in the second.
TEST_F(OfflineAdsTest, AnUnusableConfigurationOrAFailedDownloadChangesNothing) {
    const std::string stored = Config(1, {Element(1, server.Url("/p1.png"))});
    // Nothing at all, text that does not parse, valid JSON whose top level is a list or a string,
    // and an object cut off in the middle. The last one names version 2, greater than the stored
    // 1, which must not count.
    const char* const cases[] = {"", "not JSON {", "[1, 2]", "\"banners\"", R"({"version": 2, "banners": [)"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // As the stored configuration: the scene's list stays.
        engine::Debug::ClearLines();
        Store(OfflineAds::kConfigFile, text);
        Start({Default(50, SpriteOf(6, 1))}, /*check=*/false);
        EXPECT_EQ(ads->currentVersion, 0);
        EXPECT_EQ(CurrentIds(), std::vector<int32_t>{50});
        EXPECT_EQ(CountLogged("bannersConfig.json is not a usable configuration"), 1);

        // As a download: the stored one stays in use and in place.
        engine::Debug::ClearLines();
        Store(OfflineAds::kConfigFile, stored);
        server.Route("/config", Reply{200, text});
        // The server's counter runs on through the starts and cases, so the wait compares it with
        // its value before this start.
        const int hits = server.Hits("/config");
        Start();
        // The hit alone only says that the request has reached the server; pending() being 0 says
        // that the download has ended too. The extra frame after it lets the result be handled
        // before the checks.
        RunUntil([&] { return server.Hits("/config") > hits && downloads.pending() == 0; });
        engine.Frame(0.25f);
        EXPECT_EQ(ads->currentVersion, 1);
        EXPECT_EQ(CurrentIds(), std::vector<int32_t>{1});
        EXPECT_EQ(Read(OfflineAds::kConfigFile), stored);
        EXPECT_EQ(CountLogged("newBannersConfig.json is not a usable configuration"), 1);
    }

    // A download that fails keeps nothing of what came with it, nor an older download.
    Store(OfflineAds::kNewConfigFile, "left by an earlier run");
    // The body is a valid configuration with a greater version, so the status 500 is the only
    // thing that keeps it from being used.
    Reply failed{500, Config(9, {Element(9, server.Url("/p9.png"))})};
    server.Route("/config", failed);
    const int hits = server.Hits("/config");
    Start();
    RunUntil([&] { return server.Hits("/config") > hits && downloads.pending() == 0; });
    engine.Frame(0.25f);
    // The file written above as an earlier run's leftover has to be gone as well, otherwise it
    // could be mistaken for this run's download.
    EXPECT_FALSE(Exists(OfflineAds::kNewConfigFile));
    EXPECT_EQ(Read(OfflineAds::kConfigFile), stored);
    EXPECT_EQ(ads->currentVersion, 1);
    EXPECT_EQ(server.Hits("/p9.png"), 0);
    EXPECT_EQ(CountLogged("the configuration could not be fetched (HTTP 500)"), 1);
}

// Each banner is read on its own: one that cannot be used is left out and a field of the
// wrong type reads as empty, with one warning for the whole configuration, and the rest
// is kept.
TEST_F(OfflineAdsTest, AConfigurationIsReadBannerByBanner) {
    // Takes a usable banner and replaces a single field, so each row of the table has one cause
    // for its warning.
    auto with = [](int id, const char* key, json value) {
        json e = Element(id, "");
        e[key] = std::move(value);
        return e;
    };
    const json good = Element(8, "");
    // A bad "id" costs the whole banner, a bad "rate" only that field. A bad "androidUrl" reads as
    // empty, and the banner then drops out for having no link. 4294967296 is 2 to the power of 32
    // and does not fit the 32-bit id. In the last row four entries are not objects: the warning
    // spells out three and counts the fourth.
    const struct {
        const char* name;
        json document;
        std::vector<int32_t> ids;  // kept on Android
        const char* warning;
    } cases[] = {
        {"id as text",
         {{"version", 2}, {"banners", {with(7, "id", "7"), good}}},
         {8},
         "banner 0 is left out: \"id\" is not a whole number"},
        {"id out of range",
         {{"version", 2}, {"banners", {with(7, "id", 4294967296LL), good}}},
         {8},
         "banner 0 is left out: \"id\" is out of range"},
        {"not an object",
         {{"version", 2}, {"banners", {1, good}}},
         {8},
         "banner 0 is left out: not an object"},
        {"rate as text",
         {{"version", 2}, {"banners", {with(7, "rate", "high"), good}}},
         {7, 8},
         "banner 0: \"rate\" is not a number, so read as empty"},
        {"link of the wrong type",
         {{"version", 2}, {"banners", {good, with(7, "androidUrl", 5)}}},
         {8},
         "banner 1: \"androidUrl\" is not a string, so read as empty"},
        {"version as text",
         {{"version", "2"}, {"banners", {good}}},
         {8},
         "\"version\" is not a whole number, so it reads as 0"},
        {"banners not a list", {{"version", 2}, {"banners", {{"id", 1}}}}, {}, "\"banners\" is not a list"},
        {"three problems and more", {{"version", 2}, {"banners", {1, 2, 3, 4, good}}}, {8}, "; and 1 more"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Debug::ClearLines();
        Store(OfflineAds::kConfigFile, c.document.dump());
        Start({Default(50, SpriteOf(6, 1))}, /*check=*/false);
        // When "banners" is not a list the result is empty and not the scene's {50}: the document
        // still counts as a configuration, just one without banners.
        EXPECT_EQ(CurrentIds(), c.ids);
        // Counting the common prefix shows that all problems of one configuration share a single
        // log line.
        EXPECT_EQ(CountLogged("House banners: bannersConfig.json: "), 1);
        EXPECT_TRUE(Logged(c.warning)) << c.warning;
    }

    // A picture address of the wrong type: the language's falls back to the plain one.
    json element = Element(3, "https://example.org/plain.png");
    // The braces build a JSON object with the key "url", so the value is present but not a string.
    element["banner-Russian"] = {{"url", "x"}};
    const auto config = OfflineAds::ReadConfig(json{{"banners", {element}}}.dump(), "Russian");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->pictures.at(0).address, "https://example.org/plain.png");
    EXPECT_NE(config->warning.find("\"banner-Russian\" is not a string"), std::string::npos);
    // Missing keys and null values read as empty or 0, and are no problem.
    const auto plain = OfflineAds::ReadConfig(
        R"({"banners": [{"id": 3, "rate": null, "androidUrl": null}, {}]})", "English");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->version, 0);
    // Reading keeps both entries although neither has a link: the filter by platform is a separate
    // step. The list of pictures runs parallel to the banners, which is why index 1 is valid in
    // both.
    ASSERT_EQ(plain->banners.size(), 2u);
    EXPECT_EQ(plain->banners[1].androidUrl, "");
    EXPECT_EQ(plain->pictures[1].address, "");
    EXPECT_EQ(plain->warning, "");
}

// However many banners a configuration names, the first few dozen are read, only their
// pictures are fetched, and the cache folder keeps only the pictures of the configuration
// in use: a picture that nothing names any more is removed, and one that an earlier
// version kept in the data folder moves to the cache folder.
TEST_F(OfflineAdsTest, AConfigurationNamesAFewDozenBannersAndOnlyTheirPicturesAreKept) {
    // Four pictures cover the cases: 1 is named but lies in the data folder and has to move, 5
    // lies there unnamed and has to go, 2 is named and already cached, 99 is cached but unnamed.
    Store(OfflineAds::kConfigFile, Config(1, {Element(1, ""), Element(2, "")}));
    Store("banner1.banner", Png(6, 1, engine::Color::white()));  // an earlier version's place
    Store("banner5.banner", Png(6, 1, engine::Color::white()));
    StorePicture(2, Png(6, 1, engine::Color::white()));
    StorePicture(99, Png(6, 1, engine::Color::white()));
    std::vector<json> many;
    // The ids differ but the address is the same, so the hits on /p.png count how many banners had
    // their picture fetched.
    for (int id = 100; id < 100 + 1000; ++id) many.push_back(Element(id, server.Url("/p.png")));
    server.Route("/config", Reply{200, Config(2, many)});
    server.Route("/p.png", Reply{200, Png(6, 1, engine::Color::white())});
    Start();
    // Checked with no frame run in between: moving and removing the old pictures is done by the
    // time Start returns.
    EXPECT_TRUE(PictureStored(1) && PictureStored(2));
    EXPECT_FALSE(PictureStored(99));
    EXPECT_FALSE(Exists("banner1.banner") || Exists("banner5.banner"))
        << "nothing is left in the data folder";
    EXPECT_EQ(CurrentIds(), (std::vector<int32_t>{1, 2}));

    RunUntil([&] { return ads->currentVersion == 2; });
    ASSERT_EQ(ads->currentBanners.size(), OfflineAds::kMaxBanners);
    // The limit is 32, so the banners kept are the first ones in the file's order, ids 100 to 131,
    // and 1000 - 32 = 968 are reported as left out.
    EXPECT_EQ(ads->currentBanners.back().id, 100 + static_cast<int>(OfflineAds::kMaxBanners) - 1);
    EXPECT_EQ(server.Hits("/p.png"), static_cast<int>(OfflineAds::kMaxBanners));
    EXPECT_EQ(CountLogged("the banners after the first 32 (968) are left out"), 1);
    // The takeover clears the cache a second time: pictures 1 and 2 belonged to the replaced
    // configuration and nothing names them now.
    const std::vector<std::string> names = cache->Names();
    EXPECT_EQ(names.size(), OfflineAds::kMaxBanners) << "the old configuration's pictures are gone";
    EXPECT_FALSE(PictureStored(1) || PictureStored(2));
}

// A greater version wins even when the filter leaves it without banners. The old list does not
// stay as a fallback, and the visible view has to be hidden.
TEST_F(OfflineAdsTest, AConfigurationThatKeepsNoBannerShowsNothing) {
    Store(OfflineAds::kConfigFile, Config(1, {Element(1, server.Url("/p1.png"))}));
    StorePicture(1, Png(6, 1, engine::Color::white()));
    json own = Element(2, server.Url("/p2.png"));
    // On Android this makes the banner an advertisement for the running app, so the filter drops
    // the only entry.
    own["androidBundle"] = kSelf;
    server.Route("/config", Reply{200, Config(2, {own})});
    server.Route("/p2.png", Reply{200, Png(6, 1, engine::Color::white())});
    Start();
    ads->ShowBanner(50, 1);
    engine.Frame(0.02f);
    EXPECT_TRUE(ViewShown());
    RunUntil([&] { return ads->currentVersion == 2; });
    EXPECT_TRUE(ads->currentBanners.empty());
    EXPECT_FALSE(ads->currentBanner);
    EXPECT_FALSE(ViewShown());
    // With an empty pool even an explicit request must not bring the view back, and neither may
    // the rotation in the seconds that follow.
    ads->ShowBanner(50, 4);
    RunFor(200);  // a few rotations
    EXPECT_FALSE(ViewShown());
    // The button is still there on the hidden view, so a tap has to cope with having no current
    // banner and open nothing.
    ads->bannerView->gameObject()->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_TRUE(engine.application().openedUrls.empty());
}

TEST_F(OfflineAdsTest, ABannerWithoutAUsablePictureIsLeftOutWithOneWarning) {
    Store(OfflineAds::kConfigFile,
          Config(1, {Element(1, ""), Element(2, ""), Element(3, ""), Element(4, "")}));
    // Only banner 1 can be drawn. Banner 2 has a file that is no picture, 3 one that is too wide,
    // and 4 has no file at all.
    StorePicture(1, Png(60, 10, engine::Color::white()));
    StorePicture(2, "<html>not a picture</html>");
    // A valid header of a picture beyond the decode limits.
    StorePicture(3, Png(9000, 1, engine::Color::white()));
    Start({}, /*check=*/false);
    // Each pass forces a new draw. Whatever is picked, the outcome has to be banner 1 in the same
    // frame, and thirty passes would show a warning that is repeated.
    for (int i = 0; i < 30; ++i) {
        ads->ShowBanner(50, 1);
        engine.Frame(0.02f);
        ASSERT_TRUE(ads->currentBanner);
        EXPECT_EQ(ads->currentBanner->id, 1);
        EXPECT_TRUE(ViewShown());
    }
    for (int id : {2, 3, 4})
        EXPECT_EQ(CountLogged("House banner " + std::to_string(id) + " has no usable picture"), 1) << id;
    // Together with the counts per banner this proves that no other banner was reported.
    EXPECT_EQ(CountLogged("has no usable picture"), 3);
}

TEST_F(OfflineAdsTest, ATapOpensOnlyWebAndStoreAddresses) {
    using P = engine::RuntimePlatform;
    // Web links pass unchanged. A market link passes on Android; elsewhere it becomes the store's
    // web page, built from the id alone, so "hl=ru" is lost and a link without a plain id is
    // refused. The itms-apps scheme opens on iOS only and needs something after it.
    const struct {
        const char* link;
        P platform;
        const char* opened;  // empty: refused
    } cases[] = {
        {"https://example.org/app?from=banner", P::Android, "https://example.org/app?from=banner"},
        {"http://example.org", P::Desktop, "http://example.org"},
        {"market://details?id=com.maker.other", P::Android, "market://details?id=com.maker.other"},
        {"market://details?id=com.maker.other", P::Desktop,
         "https://play.google.com/store/apps/details?id=com.maker.other"},
        {"market://details?hl=ru&id=com.maker.other_2", P::Editor,
         "https://play.google.com/store/apps/details?id=com.maker.other_2"},
        {"market://search?q=avatar", P::Desktop, ""},
        {"market://details?id=com.x%22;reboot", P::Desktop, ""},
        {"market://details?id=", P::Desktop, ""},
        {"itms-apps://apps.apple.com/app/id1234", P::IPhonePlayer, "itms-apps://apps.apple.com/app/id1234"},
        {"itms-apps://apps.apple.com/app/id1234", P::Android, ""},
        {"itms-apps://", P::IPhonePlayer, ""},
        {"javascript:alert(1)", P::Android, ""},
        {"file:///etc/passwd", P::Desktop, ""},
        {"intent://scan/#Intent;scheme=zxing;end", P::Android, ""},
        {"--new-window", P::Desktop, ""},
        {"https://example.org/a b", P::Desktop, ""},
        {"", P::Android, ""},
    };
    for (const auto& c : cases) {
        std::string refusal;
        EXPECT_EQ(OfflineAds::AddressToOpen(c.link, c.platform, &refusal), c.opened) << c.link;
        // The expression *c.opened != 0 is true when the expected text is not empty, so a reason
        // must be given exactly when the link is refused.
        EXPECT_EQ(refusal.empty(), *c.opened != 0) << c.link << ": " << refusal;
    }

    // Through the view's button: the link of the running platform, or a log line.
    Banner b = Default(1, SpriteOf(60, 10), "javascript:alert(1)");
    b.iosUrl = "itms-apps://apps.apple.com/app/id1234";
    Start({b}, /*check=*/false);
    ads->ShowBanner(50, 1);
    engine.Frame(0.02f);
    auto* button = ads->bannerView->gameObject()->GetComponent<engine::Button>();
    button->onClick.Invoke();
    EXPECT_TRUE(engine.application().openedUrls.empty());
    EXPECT_EQ(CountLogged("javascript:alert(1) is not opened: refused scheme javascript"), 1);
    // Changed after Start, with no new draw: the link is picked at the moment of the tap, so the
    // same button now opens the banner's iOS address.
    engine.application().platform = P::IPhonePlayer;
    button->onClick.Invoke();
    EXPECT_EQ(engine.application().openedUrls,
              std::vector<std::string>{"itms-apps://apps.apple.com/app/id1234"})
        << "an iOS configuration's App Store link";
}

}  // namespace
