#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The system clipboard, for texts and pictures. The window backend provides
// it; a run without a window has one of its own (MemoryClipboard).
class Clipboard {
  public:
    virtual ~Clipboard() = default;
    // Puts a UTF-8 text on the clipboard. False (and a log line) when it could not.
    virtual bool SetText(const std::string& utf8) = 0;
    // The clipboard's text, or nothing when it holds none.
    virtual std::optional<std::string> GetText() = 0;

    // Hears whether a picture reached the clipboard; on the main thread, and
    // possibly before SetImage returns.
    using Done = std::function<void(bool copied)>;
    // Puts the encoded picture `bytes` of the media type `type` ("image/png")
    // on the clipboard. A clipboard that takes no pictures says so at once.
    virtual void SetImage(std::vector<uint8_t> bytes, const std::string& type, Done done) {
        (void)bytes;
        (void)type;
        if (done) done(false);
    }
};

// A clipboard of the program's own, for headless runs: what is copied can be
// pasted again within the run (and a script can put a text on it), and a
// dump shows the media type and the size of what it holds.
class MemoryClipboard : public Clipboard {
  public:
    static constexpr const char* kTextType = "text/plain;charset=utf-8";

    bool SetText(const std::string& utf8) override {
        type_ = kTextType;
        bytes_.assign(utf8.begin(), utf8.end());
        return true;
    }
    std::optional<std::string> GetText() override {
        if (type_ != kTextType) return std::nullopt;
        return std::string(bytes_.begin(), bytes_.end());
    }
    void SetImage(std::vector<uint8_t> bytes, const std::string& type, Done done) override {
        type_ = type;
        bytes_ = std::move(bytes);
        if (done) done(true);
    }

    // The media type of what it holds (empty when nothing), and the bytes.
    const std::string& type() const { return type_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

  private:
    std::string type_;
    std::vector<uint8_t> bytes_;
};

}  // namespace engine
