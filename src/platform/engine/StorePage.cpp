/*
 * Builds store page addresses for a package id and converts the market form into the web form.
 * WebAddressOfMarket() accepts only the details prefix, finds the id among the query parameters
 * and passes it to WebAddress(), which reads the host from webHost() on each call, so assigning
 * through that reference affects later addresses.
 */
#include "platform/engine/StorePage.h"

#include <algorithm>
#include <cctype>

namespace engine::StorePage {
namespace {
constexpr std::string_view kMarketDetails = "market://details?";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}
}  // namespace

std::string& webHost() {
    static std::string host = "play.google.com";
    return host;
}

std::string MarketAddress(std::string_view packageId) {
    return "market://details?id=" + std::string(packageId);
}

std::string WebAddress(std::string_view packageId) {
    return "https://" + webHost() + "/store/apps/details?id=" + std::string(packageId);
}

std::optional<std::string> WebAddressOfMarket(std::string_view address) {
    if (!StartsWithNoCase(address, kMarketDetails)) return std::nullopt;
    std::string_view query = address.substr(kMarketDetails.size());
    // A fragment is not part of the query: "hl=en&id=a.b#top" must yield a.b. Without a '#',
    // find() returns npos and the whole text is kept.
    query = query.substr(0, query.find('#'));
    // The parameters in any order: the id is the one that counts.
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view parameter = query.substr(0, amp);
        if (parameter.substr(0, 3) == "id=") {
            const std::string_view id = parameter.substr(3);
            // The first id parameter decides, so an empty one ends the search even if another
            // follows.
            if (id.empty()) return std::nullopt;
            return WebAddress(id);
        }
        if (amp == std::string_view::npos) break;
        query = query.substr(amp + 1);
    }
    return std::nullopt;
}

}  // namespace engine::StorePage
