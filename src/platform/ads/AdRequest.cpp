/*
 * Keeps a request's extras in one sorted map, which the builder writes and the request reads back
 * by key or as text.
 */
#include "platform/ads/AdRequest.h"

namespace engine {

std::string AdRequest::Extra(const std::string& key) const {
    auto it = extras_.find(key);
    return it == extras_.end() ? std::string() : it->second;
}

std::string AdRequest::Describe() const {
    std::string out;
    for (const auto& [key, value] : extras_) {
        // Only later pairs get a space, so a request without extras gives an empty string.
        if (!out.empty()) out += ' ';
        out += key + "=" + value;
    }
    return out;
}

AdRequestBuilder& AdRequestBuilder::AddExtra(const std::string& key, const std::string& value) {
    request_.extras_[key] = value;
    return *this;
}

}  // namespace engine
