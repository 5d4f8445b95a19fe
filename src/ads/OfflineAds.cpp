#include "ads/OfflineAds.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <exception>
#include <filesystem>
#include <numeric>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/Platform.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/StorePage.h"
#include "platform/engine/Time.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/Image.h"
#include "platform/services/AtomicFile.h"
#include "platform/services/Download.h"
#include "platform/services/FileStore.h"
#include "platform/services/ImageCodec.h"
#include "platform/services/WebDownloader.h"

using engine::Debug;
using nlohmann::json;

namespace {

namespace fs = std::filesystem;

// Banner pictures come from a server: at most what a picture download may
// bring, and no larger than a wide banner for a tablet needs.
const engine::DecodeLimits kPictureLimits{size_t{8} << 20, 8192, 8'388'608};

// The id alone names the file, as in "banner7.banner" for id 7, so ids must differ within a
// configuration: two entries with one id would share a picture.
std::string PictureName(int32_t id) {
    return "banner" + std::to_string(id) + ".banner";
}

bool IsIos() {
    return engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer;
}

// Reads the fields of one configuration element. A missing key (or a null
// value) reads as empty or 0; a value of another type reads the same way and
// is noted, so that only what cannot be used is left out of the configuration.
class FieldReader {
  public:
    explicit FieldReader(const json& object) : object_(object) {}
    // One entry per unusable field: "\"rate\" is not a number".
    const std::vector<std::string>& problems() const { return problems_; }

    // Nothing when the value is there but is no whole number of 32 bits.
    std::optional<int32_t> Int(const char* key) {
        const json* v = Find(key);
        if (!v) return 0;
        if (!v->is_number_integer()) return Note(key, "is not a whole number"), std::nullopt;
        if (v->is_number_unsigned() ? v->get<uint64_t>() > INT32_MAX
                                    : v->get<int64_t>() < INT32_MIN || v->get<int64_t>() > INT32_MAX)
            return Note(key, "is out of range"), std::nullopt;
        return static_cast<int32_t>(v->get<int64_t>());
    }
    float Float(const char* key) {
        const json* v = Find(key);
        if (!v) return 0;
        if (!v->is_number()) return Note(key, "is not a number"), 0;
        // Clamped first: a double beyond the float range has no float value.
        return static_cast<float>(std::clamp(v->get<double>(), -double{FLT_MAX}, double{FLT_MAX}));
    }
    // Nothing when the value is there but is not a string.
    std::optional<std::string> String(const std::string& key) {
        const json* v = Find(key);
        if (!v) return std::string();
        if (!v->is_string()) return Note(key, "is not a string"), std::nullopt;
        return v->get<std::string>();
    }

  private:
    const json* Find(const std::string& key) const {
        auto it = object_.find(key);
        return it == object_.end() || it->is_null() ? nullptr : &*it;
    }
    void Note(const std::string& key, const char* why) { problems_.push_back("\"" + key + "\" " + why); }

    const json& object_;
    std::vector<std::string> problems_;
};

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : separator) + p;
    return out;
}

// What was left out of a configuration, in one line: the first few items and how many more.
std::string Summary(const std::vector<std::string>& notes) {
    constexpr size_t kShown = 3;
    std::vector<std::string> shown(
        notes.begin(), notes.begin() + static_cast<std::ptrdiff_t>(std::min(notes.size(), kShown)));
    std::string out = Joined(shown, "; ");
    if (notes.size() > kShown) out += "; and " + std::to_string(notes.size() - kShown) + " more";
    return out;
}

// The id of a picture file's name ("banner7.banner"), if it is one.
std::optional<int32_t> PictureId(const std::string& name) {
    constexpr std::string_view prefix = "banner", suffix = ".banner";
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return std::nullopt;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    int32_t id = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (ec != std::errc() || end != digits.data() + digits.size() || PictureName(id) != name)
        return std::nullopt;
    return id;
}

}  // namespace

// ================================================================ Banner

engine::SpritePtr OfflineAds::Banner::banner() {
    if (cashedBanner || pictureFailed) return cashedBanner;
    const std::string path = PicturePath(id);
    std::string error = "no folder for pictures";
    if (!path.empty()) cashedBanner = LoadPNG(path, &error);
    if (!cashedBanner) {
        pictureFailed = true;
        Debug::LogWarning("House banner " + std::to_string(id) + " has no usable picture (" + error +
                          "); the rotation leaves it out");
    }
    return cashedBanner;
}

// ================================================================ reading

std::optional<OfflineAds::Config> OfflineAds::ReadConfig(std::string_view text, const std::string& language,
                                                         std::string* error) {
    auto fail = [&](std::string why) -> std::optional<Config> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    const json doc = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return fail("not JSON");
    if (!doc.is_object()) return fail("not a JSON object");
    Config config;
    std::vector<std::string> notes;
    FieldReader top(doc);
    const std::optional<int32_t> version = top.Int("version");
    if (!version) notes.push_back(top.problems().front() + ", so it reads as 0");
    config.version = version.value_or(0);
    auto banners = doc.find("banners");
    if (banners != doc.end() && !banners->is_null() && !banners->is_array())
        notes.push_back("\"banners\" is not a list, so there are none");
    const bool list = banners != doc.end() && banners->is_array();

    const std::string languageKey = "banner-" + language;
    for (size_t i = 0; list && i < banners->size(); ++i) {
        const json& element = (*banners)[i];
        const std::string where = "banner " + std::to_string(i);
        if (config.banners.size() == kMaxBanners) {
            notes.push_back("the banners after the first " + std::to_string(kMaxBanners) + " (" +
                            std::to_string(banners->size() - i) + ") are left out");
            break;
        }
        if (!element.is_object()) {
            notes.push_back(where + " is left out: not an object");
            continue;
        }
        FieldReader field(element);
        // The id names the picture file: a banner without a usable one cannot be shown.
        const std::optional<int32_t> id = field.Int("id");
        if (!id) {
            notes.push_back(where + " is left out: " + field.problems().front());
            continue;
        }
        Banner b;
        b.id = *id;
        b.rate = field.Float("rate");
        b.androidBundle = field.String("androidBundle").value_or("");
        b.iosBundle = field.String("iosBundle").value_or("");
        b.androidUrl = field.String("androidUrl").value_or("");
        b.iosUrl = field.String("iosUrl").value_or("");
        // The language's own picture where it has a usable one, else the plain
        // one. Every language's address is looked at, so that what the warning
        // says does not depend on the device's language.
        std::optional<std::string> address = field.String("banner");
        for (auto it = element.begin(); it != element.end(); ++it)
            if (it.key().starts_with("banner-"))
                if (std::optional<std::string> own = field.String(it.key()); own && it.key() == languageKey)
                    address = own;
        if (!field.problems().empty())
            notes.push_back(where + ": " + Joined(field.problems(), ", ") + ", so read as empty");
        config.pictures.push_back({b.id, address.value_or("")});
        config.banners.push_back(std::move(b));
    }
    config.warning = Summary(notes);
    return config;
}

engine::SpritePtr OfflineAds::LoadPNG(const std::string& filePath, std::string* error) {
    auto fail = [&](std::string why) -> engine::SpritePtr {
        if (error) *error = std::move(why);
        return nullptr;
    };
    std::error_code ec;
    if (!fs::is_regular_file(filePath, ec)) return fail("no file " + fs::path(filePath).filename().string());
    const auto size = fs::file_size(filePath, ec);
    if (ec || size > kPictureLimits.maxFileBytes) return fail("the file is larger than a picture may be");
    std::string readError;
    auto bytes = engine::AtomicFile::ReadAll(filePath, &readError, kPictureLimits.maxFileBytes);
    if (!bytes) return fail(readError);
    engine::DecodedImage picture = engine::ImageCodec::DecodeImage(*bytes, kPictureLimits);
    if (!picture) return fail(picture.error);
    const engine::TexturePtr& t = picture.texture;
    t->name = fs::path(filePath).stem().string();
    auto sprite = engine::Sprite::Create(
        t, engine::Rect(0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())), {0.5f, 0.5f},
        40.0f);
    sprite->name = t->name;
    return sprite;
}

double OfflineAds::RetryDelay(int failedAttempts) {
    // Powers of two: attempt 1 gives 2 seconds and attempt 5 gives 32, while attempt 6 would give
    // 64 and is cut to 60. Clamping the exponent keeps later attempts at 60 and makes 0 or less
    // count as 1.
    return std::min(60.0, std::ldexp(1.0, std::clamp(failedAttempts, 1, 6)));
}

std::string OfflineAds::AddressToOpen(const std::string& link, engine::RuntimePlatform platform,
                                      std::string* refusal) {
    auto refuse = [&](std::string why) {
        if (refusal) *refusal = std::move(why);
        return std::string();
    };
    if (link.empty()) return refuse("the banner has no link");
    for (char c : link)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return refuse("the link is malformed");
    const std::string scheme = engine::SchemeOf(link);
    if (scheme == "http" || scheme == "https") {
        if (std::string why = engine::CheckFetchable(link); !why.empty()) return refuse(why);
        return link;
    }
    // The iOS App Store's own scheme, which an iOS configuration's links use.
    if (scheme == engine::kIosStoreScheme) {
        if (platform != engine::RuntimePlatform::IPhonePlayer)
            return refuse("an App Store address is opened only on iOS");
        if (link.compare(scheme.size(), 3, "://") != 0 || link.size() == scheme.size() + 3)
            return refuse("the link is malformed");
        return link;
    }
    if (scheme != "market")
        return refuse(scheme.empty() ? "the link has no scheme" : "refused scheme " + scheme);
    if (platform == engine::RuntimePlatform::Android || platform == engine::RuntimePlatform::IPhonePlayer)
        return link;
    // No store app takes market addresses here: the store's web page of the
    // same app, the page the share text links to.
    const std::string details = "://details?";
    if (link.compare(scheme.size(), details.size(), details) != 0)
        return refuse("only a market address of an app's details page has a web page");
    std::string id;
    for (size_t at = scheme.size() + details.size(); at <= link.size();) {
        const size_t end = std::min(link.find('&', at), link.size());
        if (link.compare(at, 3, "id=") == 0) id = link.substr(at + 3, end - at - 3);
        at = end + 1;
    }
    const bool valid = !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_';
    });
    if (!valid) return refuse("the market address names no app");
    return engine::StorePage::WebAddress(id);
}

// ================================================================ component

std::string OfflineAds::DataPath(const std::string& name) {
    if (!engine::Platform::Get().files) return {};
    auto path = engine::Platform::Files().FullPath(name);
    // Empty also when the file store gives no path for the name, so callers test for an empty
    // string only.
    return path ? path->string() : std::string();
}

engine::FileStore* OfflineAds::PictureStore() {
    engine::Platform& platform = engine::Platform::Get();
    return platform.cache ? platform.cache : platform.files;
}

std::string OfflineAds::PicturePath(int32_t id) {
    engine::FileStore* store = PictureStore();
    if (!store) return {};
    auto path = store->FullPath(PictureName(id));
    return path ? path->string() : std::string();
}

void OfflineAds::SettlePictures(const std::vector<Banner>& named) const {
    engine::FileStore* store = PictureStore();
    if (!store) return;
    std::set<int32_t> ids;
    for (const Banner& b : defBanners) ids.insert(b.id);
    for (const Banner& b : named) ids.insert(b.id);
    int moved = 0, removed = 0;
    // Pictures kept in the data folder before there was a cache folder move
    // there while a configuration names them, and go otherwise.
    engine::FileStore* data = engine::Platform::Get().files;
    if (data && data != store && data->dataDir() != store->dataDir()) {
        for (const std::string& name : data->Names()) {
            const std::optional<int32_t> id = PictureId(name);
            if (!id) continue;
            if (ids.count(*id) && !store->Exists(name))
                if (auto bytes = data->ReadBytes(name); bytes && store->WriteBytes(name, *bytes)) ++moved;
            if (data->Delete(name) && !ids.count(*id)) ++removed;
        }
    }
    for (const std::string& name : store->Names()) {
        const std::optional<int32_t> id = PictureId(name);
        if (id && !ids.count(*id) && store->Delete(name)) ++removed;
    }
    if (moved > 0)
        Debug::Log("House banners: " + std::to_string(moved) + " pictures moved to the cache folder");
    if (removed > 0)
        Debug::Log("House banners: " + std::to_string(removed) +
                   " pictures that no configuration names any more are removed");
}

void OfflineAds::Awake() {
    try {
        // Every banner of the stored configuration, before the platform filter.
        std::vector<Banner> stored;
        currentBanners = defBanners;
        currentConfigFile = DataPath(kConfigFile);
        if (currentConfigFile.empty()) {
            Debug::LogWarning("House banners: no data directory, so no stored configuration");
        } else if (std::error_code ec; fs::exists(currentConfigFile, ec)) {
            if (auto config = ParseLocalConfig(currentConfigFile)) {
                ApplyConfig(*config);
                stored = config->banners;
            }
        }
        SettlePictures(stored);
        if (!currentBanners.empty()) CreateView();
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("House banners could not start: ") + e.what());
    }

    if (configLink.empty()) {
        Debug::Log("House banners: no configuration address is set, so no new banners are looked for");
        return;
    }
    if (!engine::Platform::Get().downloads || currentConfigFile.empty()) {
        Debug::LogWarning(
            "House banners: no web download or data directory, so no new banners are looked for");
        return;
    }
    // The task stops by itself when this component goes; launching can only
    // fail on an inactive object, which StartCoroutine reports.
    StartCoroutine(TryDownloadNewBanners());
}

void OfflineAds::CreateView() {
    if (!container || !container->gameObject()) {
        Debug::LogWarning("House banners: no container for the banner view");
        return;
    }
    engine::GameObject* view = container->gameObject()->CreateChild("Offline banner");
    view->transform().sizeDelta = {0, 0};
    bannerView = view->AddComponent<engine::Image>();
    bannerView->preserveAspect = true;
    auto* button = view->AddComponent<engine::Button>();
    // The view belongs to the container; the token keeps a tap from reaching
    // a component that is gone.
    std::weak_ptr<bool> token = alive;
    button->onClick.AddListener([this, token] {
        if (!token.expired()) OpenUrl();
    });
    // Hidden until RefreshView finds both a request to show the strip and a sprite to draw.
    view->SetActive(false);
}

void OfflineAds::Update() {
    // Runs whether or not the strip is shown, so the rotation goes on while hidden.
    if (engine::Time::time() > LastUpdateBanner + static_cast<float>(delay)) UpdateBanner(true);
}

void OfflineAds::OnDestroy() {
    // This is the only strong reference, so the handler's weak token expires here and later taps
    // do nothing.
    alive.reset();
}

void OfflineAds::UpdateBanner(bool updateImage) {
    if (!bannerView) return;
    if (!currentBanner || updateImage) {
        // The timer restarts before the draw, so a draw that finds no picture is repeated after
        // the usual delay and not on every frame.
        LastUpdateBanner = engine::Time::time();
        // Uniform over the banners that have a picture: a draw that meets one
        // without is taken back and made again among the rest.
        std::vector<size_t> candidates(currentBanners.size());
        // Holds indices 0 to n - 1, so that rejected banners can be struck off without changing
        // currentBanners.
        std::iota(candidates.begin(), candidates.end(), size_t{0});
        currentBanner.reset();
        // Each pass ends the loop or removes a candidate, so it finishes. With three banners, the
        // middle one lacking a picture, its third of the draws is split evenly between the others,
        // giving each one half.
        while (!candidates.empty()) {
            const int k = engine::Random::Range(0, static_cast<int>(candidates.size()));
            // A reference, so that banner() stores its picture or its failure in the list itself
            // and later draws need no second file access.
            Banner& b = currentBanners[candidates[static_cast<size_t>(k)]];
            if (b.banner()) {
                // Copied after banner() has run, so the copy already carries the picture used for
                // the sprite below.
                currentBanner = b;
                break;
            }
            candidates.erase(candidates.begin() + k);
        }
        bannerView->sprite = currentBanner ? currentBanner->cashedBanner : nullptr;
    }

    engine::RectTransform& rt = bannerView->rectTransform();
    rt.pivot = bannerPosition == kBottomLeft ? engine::Vector2{0, 0} : engine::Vector2{0.5f, 0};
    const engine::SpritePtr& picture = bannerView->sprite;
    // The height is a divisor below, so a picture of height 0 is left unsized.
    if (picture && picture->rect().height > 0) {
        const float height = static_cast<float>(bannerHeight);
        const float w = height / picture->rect().height * picture->rect().width;
        const float c = container ? container->rectTransform().rect().width : 0;
        // ShowBanner stretches the anchors across the parent, so the width here is a difference
        // from the full width. A 400 by 50 picture in a strip 100 high gets w = 800; on a
        // container 1080 wide that is -280, leaving 800. When w reaches the container's width, 0
        // keeps the full width and preserveAspect fits the picture inside.
        rt.sizeDelta = w >= c ? engine::Vector2{0, height} : engine::Vector2{w - c, height};
    }
    RefreshView();
}

void OfflineAds::RefreshView() {
    if (!bannerView) return;
    // An image without a sprite would draw a plain white box, so a strip
    // without a drawable banner shows nothing at all.
    bannerView->gameObject()->SetActive(shown && bannerView->sprite != nullptr);
}

void OfflineAds::ShowBanner(int32_t height, int32_t adPosition) {
    bannerHeight = height;
    bannerPosition = adPosition;
    // Kept without a view too: a configuration that arrives later in the run
    // makes one, which then takes the strip at once.
    shown = true;
    if (!bannerView) return;
    AnchorToStrip();
    LastUpdateBanner = -static_cast<float>(delay + 1);
    // Laid out for the new strip at once; the next frame draws a new banner.
    UpdateBanner(false);
}

void OfflineAds::AnchorToStrip() {
    engine::RectTransform& rt = bannerView->rectTransform();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 0};
    rt.anchoredPosition = {0, 0};
}

bool OfflineAds::BannerOnShow() const {
    // activeInHierarchy also takes the parents into account, so a view under a hidden container
    // does not count as on show.
    return bannerView && bannerView->gameObject() && bannerView->gameObject()->activeInHierarchy();
}

void OfflineAds::HideBanner() {
    // Cleared before the refresh, which reads it. The drawn banner stays, ready for the next
    // ShowBanner.
    shown = false;
    RefreshView();
}

void OfflineAds::OpenUrl() {
    if (!currentBanner) return;
    const std::string& link = IsIos() ? currentBanner->iosUrl : currentBanner->androidUrl;
    std::string refusal;
    const std::string address = AddressToOpen(link, engine::Application::platform(), &refusal);
    if (address.empty()) {
        Debug::LogWarning("House banner " + std::to_string(currentBanner->id) + ": the link " +
                          engine::AddressForLog(link) + " is not opened: " + refusal);
        return;
    }
    engine::Application::OpenURL(address);
}

void OfflineAds::ApplyConfig(const Config& config) {
    // Set even if the filter below drops every banner, since the version decides whether a
    // download is newer.
    currentVersion = config.version;
    const bool ios = IsIos();
    const std::string& self = engine::Application::identifier();
    // The entries come fresh from ReadConfig with no cached picture or failure, so files just
    // downloaded are loaded anew. currentBanner is left alone; the caller redraws.
    std::vector<Banner> list;
    for (const Banner& b : config.banners) {
        const std::string& url = ios ? b.iosUrl : b.androidUrl;
        const std::string& bundle = ios ? b.iosBundle : b.androidBundle;
        // Never a banner without a link here, nor one for this very app.
        if (url.empty() || bundle.empty() || bundle == self) continue;
        list.push_back(b);
    }
    currentBanners = std::move(list);
}

std::optional<OfflineAds::Config> OfflineAds::ParseLocalConfig(const std::string& fullPath) const {
    const std::string name = fs::path(fullPath).filename().string();
    std::error_code ec;
    const auto size = fs::file_size(fullPath, ec);
    if (ec || size > kMaxConfigBytes) {
        Debug::LogWarning("House banners: " + name + " is " + (ec ? "unreadable" : "too large") +
                          ", so it is not used");
        return std::nullopt;
    }
    std::string error;
    auto bytes = engine::AtomicFile::ReadAll(fullPath, &error, kMaxConfigBytes);
    if (!bytes) {
        Debug::LogWarning("House banners: " + error);
        return std::nullopt;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    auto config = ReadConfig(text, engine::Application::systemLanguage(), &error);
    if (!config)
        Debug::LogWarning("House banners: " + name + " is not a usable configuration (" + error + ")");
    else if (!config->warning.empty())
        Debug::LogWarning("House banners: " + name + ": " + config->warning);
    return config;
}

engine::Task OfflineAds::TryDownloadNewBanners() {
    // The query only makes each request distinct, past any cache on the way.
    const std::string address = configLink + "?i=" + std::to_string(engine::Time::UtcNowSeconds());
    engine::DownloadPtr download =
        engine::Platform::Downloads().Get(address, engine::DownloadLimits::Configuration());
    co_await engine::WaitForDownload(download);

    engine::FileStore& files = engine::Platform::Files();
    if (!download->ok()) {
        // Whatever a failed download brought (an error page, a cut-off
        // document) is no configuration: nothing of it is kept.
        Debug::LogWarning("House banners: the configuration could not be fetched (" + download->error() +
                          "); the next start tries again");
        files.Delete(kNewConfigFile);
        co_return;
    }
    if (engine::IoResult r = files.WriteBytes(kNewConfigFile, download->bytes()); !r) {
        Debug::LogWarning("House banners: the downloaded configuration cannot be kept: " + r.error);
        co_return;
    }
    std::optional<Config> config = ParseLocalConfig(DataPath(kNewConfigFile));
    if (!config) co_return;
    if (config->version <= currentVersion) co_return;

    bool stored = false;
    co_await UpdateImages(*config, &stored);
    if (!stored) {
        Debug::LogWarning("House banners: configuration version " + std::to_string(config->version) +
                          " waits for its pictures until the next start; version " +
                          std::to_string(currentVersion) + " stays in use");
        co_return;
    }
    ApplyConfig(*config);
    // One rename replaces the stored configuration: a crash leaves the old
    // one or the new one, never none.
    if (engine::IoResult r = files.Move(kNewConfigFile, kConfigFile); !r)
        Debug::LogWarning("House banners: configuration version " + std::to_string(config->version) +
                          " is used but cannot be stored: " + r.error);
    SettlePictures(config->banners);
    // A run that started without banners has no view yet: the new list shows
    // in this run, in the strip if the strip is the house banner's.
    if (!bannerView && !currentBanners.empty()) {
        CreateView();
        if (bannerView) AnchorToStrip();
    }
    UpdateBanner(true);
}

engine::Task OfflineAds::UpdateImages(Config config, bool* stored) {
    *stored = true;
    for (const Picture& p : config.pictures) {
        if (p.address.empty()) {
            // Nothing to wait for: the banner shows a picture stored before, or is left out.
            Debug::LogWarning("House banner " + std::to_string(p.id) + " names no picture address");
            continue;
        }
        bool ok = false;
        co_await DownloadImg(p.address, PicturePath(p.id), &ok);
        if (!ok) {
            *stored = false;
            co_return;
        }
    }
}

engine::Task OfflineAds::DownloadImg(std::string url, std::string bannerPath, bool* stored) {
    *stored = false;
    // The loop has no condition of its own; it ends by success or by the attempt limit below.
    for (int attempt = 1;; ++attempt) {
        engine::DownloadPtr download =
            engine::Platform::Downloads().Get(url, engine::DownloadLimits::Picture());
        co_await engine::WaitForDownload(download);
        if (download->ok()) {
            // A picture that arrives but cannot be written uses up an attempt just like a failed
            // download, and is fetched again.
            if (engine::IoResult r = engine::AtomicFile::Write(bannerPath, download->bytes()); r) {
                co_await engine::EndOfFrame();
                *stored = true;
                co_return;
            } else {
                Debug::LogWarning("House banners: a picture cannot be stored: " + r.error);
            }
        }
        // Tested before the wait, so no time is spent after the last attempt. Eight attempts have
        // seven waits between them: 2 + 4 + 8 + 16 + 32 + 60 + 60 = 182 seconds, besides the
        // downloads themselves.
        if (attempt >= kMaxPictureAttempts) {
            Debug::LogWarning("House banners: the picture " + engine::AddressForLog(url) +
                              " did not arrive in " + std::to_string(kMaxPictureAttempts) +
                              " attempts; it is tried again at the next start");
            co_return;
        }
        co_await engine::Seconds(RetryDelay(attempt));
    }
}
