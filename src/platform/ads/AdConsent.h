#pragma once

#include "platform/ads/AdRequest.h"

namespace engine {

class Settings;

// The consent answer every ad request carries. The settings store keeps it as an integer:
// absent (read as -1) when the question was never put, 0 when the user allowed
// personalised ads, 1 when they refused them.
inline constexpr const char* kNpaKey = "NPA";
inline constexpr int kNpaNotAsked = -1;
inline constexpr int kNpaPersonalised = 0;
inline constexpr int kNpaRefused = 1;

// The app's ad request, made afresh for every banner, interstitial and rewarded-video
// load so that a later answer applies to every request after it: the extra "npa" = "1"
// only when the stored answer is exactly 1.
AdRequest MakeAdRequest(const Settings& settings);

}  // namespace engine
