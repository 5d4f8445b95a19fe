#pragma once

#include <string>

#include "platform/ads/AdNetwork.h"
#include "platform/engine/Math.h"

namespace engine {

class Button;
class GameObject;
class Text;

// The test creatives of the simulated ad network, in the manner of the networks' own test
// ads: a "Test Ad" badge, a plain statement of what kind of ad it is, and the ad unit it
// answers. Their texts are the network's, not the app's, as real test ads are.
namespace AdCreatives {

// A banner strip ("adBanner") of the given size in canvas units, placed by the position
// code inside the overlay canvas. The whole strip is the banner's tap target.
struct BannerParts {
    GameObject* root = nullptr;
    Button* button = nullptr;
};
BannerParts BuildBanner(GameObject* overlay, Vector2 size, AdPosition position, const std::string& adUnitId);

// A full-screen ad named `name` ("adInterstitial", "adRewarded") with a close button
// ("adClose") and a visit button ("adVisit"); `status` is a line the network may rewrite
// (the rewarded video's countdown), empty for none.
struct FullScreenParts {
    GameObject* root = nullptr;
    Button* close = nullptr;
    Button* visit = nullptr;
    Text* status = nullptr;
};
FullScreenParts BuildFullScreen(GameObject* overlay, const std::string& name, const std::string& title,
                                const std::string& adUnitId, bool withStatus);

}  // namespace AdCreatives

}  // namespace engine
