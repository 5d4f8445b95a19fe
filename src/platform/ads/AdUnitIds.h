#pragma once

#include <string>

namespace engine {

// The ad unit identifiers of the ad network account. They are settings: the defaults are
// test units, which the network always answers with its test creatives; a release build
// sets the account's own (`--ad-unit NAME=ID`). The iOS units are configured beside the
// Android ones; the app reads only the Android ones, on both phone platforms.
struct AdUnitIds {
    std::string ANDROIDbannerId = "test-android-banner";
    std::string ANDROIDinterstitialId = "test-android-interstitial";
    std::string ANDROIDrewardId = "test-android-rewarded";
    std::string IOSbannerId = "test-ios-banner";
    std::string IOSinterstitialId = "test-ios-interstitial";
    std::string IOSrewardId = "test-ios-rewarded";

    // Sets the identifier of that name ("ANDROIDbannerId", ...); false for an unknown name.
    bool Set(const std::string& name, const std::string& value) {
        if (std::string* field = Field(name)) {
            *field = value;
            return true;
        }
        return false;
    }
    static bool IsName(const std::string& name) {
        AdUnitIds probe;
        return probe.Field(name) != nullptr;
    }

  private:
    std::string* Field(const std::string& name) {
        if (name == "ANDROIDbannerId") return &ANDROIDbannerId;
        if (name == "ANDROIDinterstitialId") return &ANDROIDinterstitialId;
        if (name == "ANDROIDrewardId") return &ANDROIDrewardId;
        if (name == "IOSbannerId") return &IOSbannerId;
        if (name == "IOSinterstitialId") return &IOSinterstitialId;
        if (name == "IOSrewardId") return &IOSrewardId;
        return nullptr;
    }
};

}  // namespace engine
