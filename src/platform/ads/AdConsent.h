#pragma once

#include <cstdint>
#include <string>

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

// The regions in which the consent question is put, as one string of two-letter codes. "GI"
// is listed twice; the test is a plain substring search, so an empty code counts as listed.
inline constexpr const char* kConsentRegions =
    "AT BE BG HR CY CZ DK EE FI FR DE GR HU IE IT LV LT LU MT NL PL PT RO SK SI ES SE GB GF GP MQ ME YT "
    "RE MF GI AX PM GL BL SX AW CW WF PF NC TF AI BM IO VG KY FK MS PN SH GS TC AD LI MC SM VA JE GG GI "
    "CH";
bool IsConsentRegion(const std::string& region);

// Whether the consent question still waits for its answer: the device is in a region where
// it is put and no answer is stored (no settings store counts as no answer). No ad request
// of any kind leaves while it does; each kind asks again once the answer is given.
bool ConsentPending(const Settings* settings);

// The app's ad request, made afresh for every banner, interstitial and rewarded-video
// load so that a later answer applies to every request after it: the extra "npa" = "1"
// only when the stored answer is exactly 1.
AdRequest MakeAdRequest(const Settings& settings);

// Counts the changes of the stored answer in this run. An ad loaded for a request made
// under an earlier count was asked for with the old answer: it is thrown away and asked for
// again. The consent step calls ConsentChanged() whenever it stores a different answer.
uint64_t ConsentGeneration();
void ConsentChanged();

}  // namespace engine
