#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Component.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Task.h"

namespace engine {
class Canvas;
class FileStore;
class Image;
}  // namespace engine

// House banners: the app's own banners for the maker's other apps, shown in
// the banner strip whenever the network banner is not. The list comes from a
// JSON configuration: the scene's default list, replaced at creation by the
// stored "bannersConfig.json", and once per start the configuration is
// fetched again from `configLink`; a greater version is applied, in the same
// run, once all its pictures are stored. A banner is drawn at random every
// `delay` seconds, and a tap opens its link for the running platform.
//
// The configuration stays in the data folder; the pictures, which can be
// fetched again, go to the cache folder, and those that no stored
// configuration names are removed.
//
// The ad placements decide when the strip is the house banner's and call
// ShowBanner and HideBanner.
class OfflineAds : public engine::ComponentOf<OfflineAds> {
  public:
    // One house banner.
    class Banner {
      public:
        int32_t id = 0;
        // Kept from the configuration; the rotation does not weigh by it.
        float rate = 0;
        std::string androidBundle;
        std::string iosBundle;
        std::string androidUrl;
        std::string iosUrl;
        // The picture once loaded; default banners may come with it set.
        engine::SpritePtr cashedBanner;

        // The picture: the cached one, else the stored file "banner" + id +
        // ".banner" in the data directory, kept in the cache. None when the
        // file is missing or is not a usable picture; that is logged once
        // and not tried again.
        engine::SpritePtr banner();

      private:
        bool pictureFailed = false;
    };

    // Where a banner's picture comes from, for one element of the configuration.
    struct Picture {
        int32_t id = 0;
        // "banner-" + the device language's name when the element has it, else "banner".
        std::string address;
    };

    // A configuration as read from its text; nothing is applied by reading.
    struct Config {
        int32_t version = 0;
        // Every usable element, in order, before any filtering.
        std::vector<Banner> banners;
        std::vector<Picture> pictures;
        // What was left out or read as empty, in one line; empty when nothing was.
        std::string warning;
    };

    // Scene settings.
    engine::Canvas* container = nullptr;
    std::string configLink;
    std::vector<Banner> defBanners;
    int32_t delay = 60;

    // State.
    engine::Image* bannerView = nullptr;
    int32_t currentVersion = 0;
    std::vector<Banner> currentBanners;
    std::optional<Banner> currentBanner;
    std::string currentConfigFile;
    int32_t bannerPosition = 1;
    int32_t bannerHeight = 0;
    float LastUpdateBanner = -100;

    static constexpr const char* kConfigFile = "bannersConfig.json";
    static constexpr const char* kNewConfigFile = "newBannersConfig.json";
    // The ad position code of the bottom-left corner; the banner is
    // left-aligned there and centred in every other position.
    static constexpr int32_t kBottomLeft = 4;
    // A picture download is tried at most this often in one run, waiting
    // RetryDelay between attempts.
    static constexpr int kMaxPictureAttempts = 8;
    // A stored configuration larger than a download may be is not read.
    static constexpr size_t kMaxConfigBytes = size_t{1} << 20;
    // The most banners a configuration may name; each may bring a picture of
    // up to 8 MiB, so the rest are left out.
    static constexpr size_t kMaxBanners = 32;

    OfflineAds() = default;
    // Never on a template, so never copied.
    OfflineAds(const OfflineAds&) = delete;

    // Stores the strip's height (canvas units) and ad position, shows the
    // view, and makes the next frame draw a new banner laid out for them.
    void ShowBanner(int32_t height, int32_t adPosition);
    void HideBanner();
    // Draws a banner when asked to or when none is drawn, then lays the view out.
    void UpdateBanner(bool updateImage);
    engine::Canvas* GetContainer() const { return container; }
    // Whether a house banner is on show in the strip now.
    bool BannerOnShow() const;

    // Reads a configuration; nothing (and `error` set) when the text is not
    // JSON or is not an object. Missing keys read as empty or 0. The rest is
    // read leniently, each banner on its own: a banner whose "id" is not a
    // whole number of 32 bits, or that is not an object, is left out; a field
    // of the wrong type reads as empty or 0; a "version" of the wrong type
    // reads as 0; banners past kMaxBanners are left out. What was left out is
    // in the configuration's `warning`.
    static std::optional<Config> ReadConfig(std::string_view text, const std::string& language,
                                            std::string* error = nullptr);
    // The picture file as a sprite (pivot in the middle, 40 pixels per unit);
    // none when the file is missing or does not decode within the limits.
    static engine::SpritePtr LoadPNG(const std::string& filePath, std::string* error = nullptr);
    // Seconds to wait after the given failed attempt (1, 2, ...): 2, 4, 8, ... up to 60.
    static double RetryDelay(int failedAttempts);
    // The address a tap hands to the system for a banner link, or empty (and
    // `refusal` set) when it may not be opened: only http, https and market
    // addresses are. Where no app store is installed (any platform but
    // Android and iOS), a market address becomes the store's web page.
    static std::string AddressToOpen(const std::string& link, engine::RuntimePlatform platform,
                                     std::string* refusal = nullptr);

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void OpenUrl();
    void ApplyConfig(const Config& config);
    std::optional<Config> ParseLocalConfig(const std::string& fullPath) const;
    engine::Task TryDownloadNewBanners();
    // Sets *stored to whether every picture of the configuration is stored.
    engine::Task UpdateImages(Config config, bool* stored);
    // Sets *stored to whether the picture reached bannerPath.
    static engine::Task DownloadImg(std::string url, std::string bannerPath, bool* stored);

    void CreateView();
    void AnchorToStrip();
    // Where the pictures are kept: the cache folder (they can be fetched
    // again), else the data folder; and a picture's full path there.
    static engine::FileStore* PictureStore();
    static std::string PicturePath(int32_t id);
    // Keeps the pictures of the default list and of `named` and removes the
    // others; pictures that an earlier version kept in the data folder move
    // to the cache folder.
    void SettlePictures(const std::vector<Banner>& named) const;
    // The view is on show only while the strip is the house banner's and a banner with a picture is drawn.
    void RefreshView();
    // The full path of a data file, or empty when there is no file store.
    static std::string DataPath(const std::string& name);

    bool shown = false;
    // Shared with the view's tap handler, which may outlive this component.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
