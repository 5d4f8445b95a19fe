#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The app store's addresses of an app, in the two forms the app uses: the
// store app's own address ("market://details?id=" + package), which a phone
// hands to the store app, and the store's web page, which the share text names
// and which a desktop opens instead, having no store app.
namespace StorePage {

// The web host of the store's pages, a setting of the app.
std::string& webHost();

// "market://details?id=" + packageId.
std::string MarketAddress(std::string_view packageId);
// "https://" + webHost() + "/store/apps/details?id=" + packageId.
std::string WebAddress(std::string_view packageId);
// The web page of a "market://details?id=X" address (the scheme in any case,
// the id up to the next "&" or "#"); nothing for any other address or an empty id.
std::optional<std::string> WebAddressOfMarket(std::string_view address);

}  // namespace StorePage
}  // namespace engine
