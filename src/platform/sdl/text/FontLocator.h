#pragma once

#include <future>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace engine {

struct FontFile {
    std::string path;
    int faceIndex = 0;  // the face inside a .ttc collection
    bool bold = false;  // the file has a bold design (otherwise bold is drawn by thickening)
};

// Finds installed font files by family name through fontconfig. Only an exact
// family match counts: fontconfig always offers some substitute, and a
// substitute for, say, Noto Sans Thai would draw no Thai at all.
class FontLocator {
  public:
    FontLocator();
    ~FontLocator();
    FontLocator(const FontLocator&) = delete;
    FontLocator& operator=(const FontLocator&) = delete;

    std::optional<FontFile> Find(const std::string& family, bool bold);

  private:
    std::optional<FontFile> Query(const std::string& family, bool bold) const;
    // Whether fontconfig is set up, waiting for it the first time.
    bool Ready();

    // Setting fontconfig up reads its configuration and caches, a few
    // milliseconds: it runs beside the rest of the program's start, and the
    // first look-up waits for it.
    std::future<bool> init_;
    bool checked_ = false;
    bool ready_ = false;
    std::map<std::pair<std::string, bool>, std::optional<FontFile>> found_;
};

}  // namespace engine
