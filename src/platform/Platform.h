#pragma once

#include <cassert>

namespace engine {

class Settings;
class ResourceStore;
class FileStore;
class NativeShare;
class ColorPicker;
class Clipboard;
class AdNetwork;
class NetworkService;
struct AdUnitIds;
class WebDownloader;
class FileChooser;

// The running program's services, installed once by the app (or a test
// fixture) before any scene starts. Subsystem code reaches the settings store,
// the packaged resources, the data files and the platform plugins through here,
// never through a backend.
struct Platform {
    Settings* settings = nullptr;
    ResourceStore* resources = nullptr;
    FileStore* files = nullptr;
    // The cache folder: files that can be fetched again (downloaded banner
    // pictures); null keeps them with the data files.
    FileStore* cache = nullptr;
    NativeShare* share = nullptr;
    ColorPicker* colorPicker = nullptr;
    // The system clipboard; null where there is none (a run without a window).
    Clipboard* clipboard = nullptr;
    // The ad network (simulated here) and the ad unit identifiers of the account.
    AdNetwork* ads = nullptr;
    const AdUnitIds* adUnits = nullptr;
    // Network reachability and ping.
    NetworkService* network = nullptr;
    WebDownloader* downloads = nullptr;
    // Where the user opens and saves files; null where there is none to ask.
    FileChooser* fileChooser = nullptr;

    static Platform& Get() {
        static Platform p;
        return p;
    }
    static Settings& Prefs() {
        assert(Get().settings && "no settings store installed");
        return *Get().settings;
    }
    static ResourceStore& Resources() {
        assert(Get().resources && "no resource store installed");
        return *Get().resources;
    }
    static FileStore& Files() {
        assert(Get().files && "no file store installed");
        return *Get().files;
    }
    static AdNetwork& Ads() {
        assert(Get().ads && "no ad network installed");
        return *Get().ads;
    }
    static NetworkService& Network() {
        assert(Get().network && "no network service installed");
        return *Get().network;
    }
    static WebDownloader& Downloads() {
        assert(Get().downloads && "no web download installed");
        return *Get().downloads;
    }
};

}  // namespace engine
