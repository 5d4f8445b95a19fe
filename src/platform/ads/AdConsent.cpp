/*
 * Reads the stored consent answer each time it is needed rather than caching it, and keeps one
 * run-wide counter that loaded ads can be compared against.
 */
#include "platform/ads/AdConsent.h"

#include "platform/engine/Application.h"
#include "platform/services/Settings.h"

namespace engine {

namespace {
// Main thread only, like every ad call.
uint64_t consentGeneration = 0;
}  // namespace

bool IsConsentRegion(const std::string& region) {
    return std::string(kConsentRegions).find(region) != std::string::npos;
}

bool ConsentPending(const Settings* settings) {
    // Outside the listed regions nothing is pending, even without a settings store.
    if (!IsConsentRegion(Application::region())) return false;
    // Any negative value counts as unanswered, not only -1.
    return !settings || settings->GetInt(kNpaKey, kNpaNotAsked) < 0;
}

AdRequest MakeAdRequest(const Settings& settings) {
    const int npa = settings.GetInt(kNpaKey, kNpaNotAsked);
    AdRequestBuilder builder;
    if (npa == kNpaRefused) builder.AddExtra("npa", "1");
    return builder.Build();
}

uint64_t ConsentGeneration() {
    return consentGeneration;
}

void ConsentChanged() {
    ++consentGeneration;
}

}  // namespace engine
