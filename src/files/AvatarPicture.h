#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/ExportChoices.h"
#include "platform/engine/Math.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "platform/services/PngCodec.h"

class Layer;
class ReducedPieces;

// The picture an export makes of the avatar, apart from the editor: which
// pictures of which layers go into it, merged how, finished and encoded how.
// The export task builds it a piece at a time between its pauses; the batch
// renderer and the render service build it in one go. Both go through these
// steps, so the same avatar with the same choices gives the same bytes.
//
// Reading the pieces off the layers touches the editor and belongs on its
// thread. A piece holds its sprite and its already decoded pixels, so the
// merge, the finish and the encoding that follow may run on any thread.
class AvatarPicture {
  public:
    // One picture to merge, as the layer shows it at the moment it is taken.
    struct Piece {
        engine::SpritePtr sprite;
        engine::Color color;
        std::string key;  // the image size table's name of the picture
        int finishX = 0;
        int finishY = 0;
    };

    // The leaf layers to merge, in depth order: a transparent export leaves
    // the background layer out (a null stands in its place, so that it still
    // takes its share of the progress).
    static std::vector<Layer*> LayersFor(std::vector<Layer*> loadedParts, const ExportChoices& choices);
    // Whether a leaf layer shows a picture the compositor can read.
    static bool ShowsPicture(const Layer* layer);
    // Whether the layer's pictures are merged: its first picture is shown and readable.
    static bool Merges(const Layer* layer);
    // The pictures a layer shows, each with its colour and its place.
    static std::vector<Piece> PiecesOf(const Layer& layer);

    // Every piece of an export, in merge order; `anyPicture` is false when
    // no layer shows a picture at all (there is nothing to export then).
    struct Plan {
        bool anyPicture = false;
        std::vector<Piece> pieces;
    };
    static Plan PlanOf(const std::vector<Layer*>& loadedParts, const ExportChoices& choices);

    // A transparent canvas of the avatar's own size, or reduced by a power of
    // two for a smaller picture (each piece is then averaged down to it).
    // `kept` (may be null) keeps the pieces averaged down, for a caller that
    // makes many pictures of the same parts.
    explicit AvatarPicture(ExportChoices choices, ReducedPieces* kept = nullptr);
    // Merges one piece onto the canvas, tinted with its colour.
    void Add(const Piece& piece);
    // The picture to save: the canvas, scaled and cut as the choices say.
    engine::TexturePtr Finish();

    // The whole picture of a plan, merged and finished.
    static engine::TexturePtr Compose(const Plan& plan, const ExportChoices& choices,
                                      ReducedPieces* kept = nullptr);
    // The PNG bytes of an exported picture, carrying its words when there are
    // any (see AvatarDescription); empty when it cannot be encoded.
    static std::vector<uint8_t> Encode(const engine::Texture2D& picture,
                                       const engine::png::PictureText& text = {});

  private:
    ExportChoices choices_;
    int shrink_ = 1;  // the canvas's reduction for the chosen size (ExportChoices::Reduction)
    ReducedPieces* kept_ = nullptr;
    engine::TexturePtr canvas_;
};
