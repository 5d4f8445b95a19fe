/*
 * Stores the outcome of a web request, lets a task wait for it, and examines addresses purely as
 * text. CheckFetchable and AddressForLog both build on SchemeOf, whose result is as long as the
 * scheme in the address, so its size tells them where the colon stands. CheckFetchable answers
 * with a reason for refusal, and an empty text means the address passed.
 */
#include "platform/services/Download.h"

#include <algorithm>
#include <cctype>

namespace engine {

// ok() goes by the text alone, so a failure must come with a non-empty `error`, even when `status`
// already shows it.
void Download::Finish(long status, std::vector<uint8_t> bytes, std::string error) {
    status_ = status;
    bytes_ = std::move(bytes);
    error_ = std::move(error);
    done_ = true;
}

detail::WaitAwaiter WaitForDownload(DownloadPtr download) {
    // The captured pointer keeps the download from being abandoned while the condition exists. A
    // null pointer counts as done, so the wait ends.
    return Until([download = std::move(download)] { return !download || download->isDone(); });
}

std::string SchemeOf(std::string_view url) {
    // A scheme is a letter followed by letters, digits, "+", "-" or ".", then ":".
    if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    std::string scheme;
    for (char c : url) {
        // "localhost:8080" yields "localhost" here, which CheckFetchable then refuses as a scheme.
        if (c == ':') return scheme;
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return {};
        scheme += static_cast<char>(std::tolower(u));
    }
    return {};
}

std::string CheckFetchable(std::string_view url) {
    const std::string scheme = SchemeOf(url);
    if (scheme.empty()) return url.empty() ? "refused empty address" : "refused address without a scheme";
    if (scheme != "http" && scheme != "https") return "refused scheme " + scheme;
    if (url.substr(scheme.size() + 1, 2) != "//") return "refused malformed address";
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return "refused malformed address";
    return {};
}

std::string AddressForLog(std::string_view url) {
    std::string_view rest = url;
    std::string out;
    if (const std::string scheme = SchemeOf(url); !scheme.empty()) {
        out = scheme + ":";
        rest.remove_prefix(scheme.size() + 1);
    }
    if (rest.substr(0, 2) == "//") {
        out += "//";
        rest.remove_prefix(2);
        const size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
        const std::string_view authority = rest.substr(0, authorityEnd);
        const size_t at = authority.rfind('@');
        out += at == std::string_view::npos ? authority : authority.substr(at + 1);
        rest.remove_prefix(authorityEnd);
    }
    out += rest.substr(0, std::min(rest.find_first_of("?#"), rest.size()));
    // Control characters would let an address forge lines of the log.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

}  // namespace engine
