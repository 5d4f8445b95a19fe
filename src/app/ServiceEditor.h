#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/AvatarQuery.h"
#include "files/ReducedPieces.h"
#include "platform/engine/Sprite.h"

class RenderScene;
namespace engine {
class Engine;
class FileStore;
class HeadlessHost;
class ResourceStore;
class Settings;
}  // namespace engine
struct AvatarSnapshot;

// The render service's avatar maker: one headless editor, started as the
// render command starts it, which makes every avatar a request asks for and
// reads off the pictures to merge; the merge and the encoding then run on
// the calling thread, outside the editor. Several threads may call Make at
// once: the editor's part is taken in turns, the rest runs side by side.
//
// The pictures the editor shows are decoded once and kept (at most the
// catalogue's), so later requests never decode again.
class ServiceEditor {
  public:
    explicit ServiceEditor(const std::string& assetsDir);
    ~ServiceEditor();
    ServiceEditor(const ServiceEditor&) = delete;
    ServiceEditor& operator=(const ServiceEditor&) = delete;

    // False (and why) when the editor could not start.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // Changes whenever the packaged data or the program's version does.
    const std::string& catalogueVersion() const { return version_; }

    struct Answer {
        int status = 200;
        // For a refusal: the parameter at fault and a sentence for the client.
        std::string parameter;
        std::string message;
        std::vector<uint8_t> bytes;
    };
    Answer Make(const AvatarQuery& query);

    // Draws the random avatar of `seed` with the colours asked for, as
    // `render --seed` and `random --seed` draw it.
    void SeedAvatar(const std::string& seed, AvatarQuery::Colours colours);

  private:
    struct Started;
    static std::string VersionOf(const std::string& assetsDir);

    std::string error_;
    std::string version_;
    std::mutex editorMutex_;
    std::unique_ptr<Started> started_;
    std::set<engine::SpritePtr> kept_;
    // The kept pictures averaged down for the smaller sizes: all the
    // reductions of a picture together come to a third of it, so 128 MiB
    // holds every size of the packaged catalogue.
    static constexpr size_t kReducedBytes = 128u << 20;
    ReducedPieces reduced_{kReducedBytes};
};
