/*
 * Turns the stored consent answer into an ad request; an absent answer adds no extra.
 */
#include "platform/ads/AdConsent.h"

#include "platform/services/Settings.h"

namespace engine {

AdRequest MakeAdRequest(const Settings& settings) {
    const int npa = settings.GetInt(kNpaKey, kNpaNotAsked);
    AdRequestBuilder builder;
    if (npa == kNpaRefused) builder.AddExtra("npa", "1");
    return builder.Build();
}

}  // namespace engine
