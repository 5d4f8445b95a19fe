#pragma once

#include <functional>
#include <string>
#include <vector>

#include "files/ExportChoices.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Task.h"
#include "platform/engine/Texture.h"
#include "platform/services/PngCodec.h"

class EditorAvatar;
class Layer;

namespace engine {
class Canvas;
class GameObject;
}  // namespace engine

// The compositor: rebuilds the avatar's stack of image elements in memory as
// one 1024 x 1024 picture, merging every picture of every leaf layer in depth
// order, each tinted with its colour, onto a transparent canvas (a smaller
// one for a smaller export, see ExportChoices). An export
// hands the picture to the gallery; a share writes it to "shared-avatar.png"
// and opens the share sheet with it.
//
// It is used through its static operations; the tasks run on the editor.
// Progress goes to the function the editor passes in (its UpdateProgress).
// The component itself is put on the editor's object by the first export and
// only keeps the plugin completions from reaching an editor that is gone.
class TransparencyCapture : public engine::ComponentOf<TransparencyCapture> {
  public:
    // Shows an export's progress, from 0 to 1 (1 hides the export overlay).
    using ProgressFunction = std::function<void(float)>;

    // The progress display of the export running or last run, for the completions.
    static ProgressFunction progress;
    // Called once the user has dismissed the alert of an export that reached
    // the gallery; never for a share or a failed export. Cleared with `progress`.
    static std::function<void()> exportSaved;
    // The last picture file written by SaveTexture; the share sheet attaches it.
    static std::string lastGirlPath;
    // The web host of the app store page that the share text links to (the
    // store page setting every opener of store pages shares, see StorePage).
    static std::string& storeHost;
    // PNG compression level of exported and saved pictures. With the encoder's
    // choice of row filters, levels 1 to 3 cost the same on an avatar and
    // differ by a few per cent in size, levels from 4 up take several times
    // longer for a quarter to a third less, and on a photograph (a custom
    // background) every level above 1 is slower still; bench/README.md has
    // the figures.
    static constexpr int kPngCompression = 1;
    static constexpr const char* kSharedPicture = "shared-avatar.png";

    // Composites the avatar and exports it (share false) or writes the shared
    // picture (share true). `canvas` and `camera` are accepted for the scene's
    // sake and not used: the picture is built from the layers, not the screen.
    // `choices` other than the defaults leave the background layer out, scale
    // the picture or cut it round (see ExportChoices); `onSaved` becomes
    // exportSaved for this export.
    static engine::Task Screenshot(EditorAvatar* layers, engine::Canvas* canvas, engine::GameObject* camera,
                                   std::vector<Layer*> loadedParts, bool share,
                                   ProgressFunction updateProgress, ExportChoices choices = {},
                                   std::function<void()> onSaved = {});
    // Writes the shared picture, then opens the share sheet with it.
    static engine::Task Share(EditorAvatar* layers, engine::Canvas* canvas, engine::GameObject* camera,
                              std::vector<Layer*> loadedParts, ProgressFunction updateProgress);
    // Encodes `tex` as PNG (with `text` in its text chunks) and writes it to
    // the data file `path` (replacing an earlier file); remembers the full path as the last written picture.
    // False (and logged) when the picture did not reach the disk.
    static bool SaveTexture(const std::string& path, const engine::Texture2D& tex,
                            const engine::png::PictureText& text = {});

    // The colour-array forms of the compositor's two pixel rules. Pixels are
    // colours, row by row from the bottom row.
    // Multiplies every pixel by `color`, channel by channel; returns `pixels`.
    static std::vector<engine::Color>& colorize(std::vector<engine::Color>& pixels, engine::Color color);
    // Merges the `size` x `size` picture `destinationPixels` onto the 1024 x
    // 1024 canvas `sourcePixels`, its right edge `finishX` pixels from the
    // canvas's right edge and its top edge `finishY` pixels below the top;
    // returns `sourcePixels`.
    static std::vector<engine::Color>& Merge(std::vector<engine::Color>& sourcePixels,
                                             const std::vector<engine::Color>& destinationPixels, int finishX,
                                             int finishY, int size);

    // The address of the app's store page.
    static std::string StorePageAddress();
    // The web address of the store page of the app with this package identifier.
    static std::string StorePageAddress(const std::string& packageIdentifier);

  protected:
    void OnDestroy() override;

  private:
    static void SaveImageToGalleryFinished(bool _saved);
    static void OnButtonPressed(const std::string& _buttonPressed);
    static void ShareImageAtPathUsingShareSheet();
    static void FinishedSharing(bool completed);
    // Shows a progress value on the export's editor, when it is still there.
    static void Progress(float x);
    // Puts the guard component on the editor's object.
    static void Watch(EditorAvatar* layers);
    // The object the guard of the running export sits on.
    static engine::GameObject* watched;

    // Whether the last share run wrote its picture, so that the share sheet opens.
    static bool sharedPictureReady;
    // The description of the shared picture, which the share text carries too.
    static std::string sharedDescription;
};
