#pragma once

#include <map>
#include <string>

namespace engine {

// One ad request as the network receives it: the extras that steer what it may serve
// (such as "npa" = "1" for non-personalised ads). Made by AdRequestBuilder.
class AdRequest {
  public:
    const std::map<std::string, std::string>& extras() const { return extras_; }
    // The value of an extra, or empty when the request does not carry it.
    std::string Extra(const std::string& key) const;
    bool HasExtra(const std::string& key) const { return extras_.count(key) != 0; }
    // The extras as "key=value" words in key order, separated by spaces ("npa=1").
    std::string Describe() const;

  private:
    friend class AdRequestBuilder;
    std::map<std::string, std::string> extras_;
};

class AdRequestBuilder {
  public:
    // A second extra of the same key replaces the first.
    AdRequestBuilder& AddExtra(const std::string& key, const std::string& value);
    AdRequest Build() const { return request_; }

  private:
    AdRequest request_;
};

}  // namespace engine
