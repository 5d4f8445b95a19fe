#include "files/AvatarPicture.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "files/MergeKernel.h"
#include "files/PieceReducer.h"
#include "files/ReducedPieces.h"
#include "files/TransparencyCapture.h"
#include "model/Catalogue.h"
#include "model/Layer.h"
#include "platform/engine/widgets/Image.h"
#include "platform/services/ImageCodec.h"

namespace {

constexpr int kSide = MergeKernel::kSide;

}  // namespace

std::vector<Layer*> AvatarPicture::LayersFor(std::vector<Layer*> loadedParts, const ExportChoices& choices) {
    if (choices.transparent)
        for (Layer*& layer : loadedParts)
            if (layer && Catalogue::IsBackground(layer->GetTitle())) layer = nullptr;
    return loadedParts;
}

bool AvatarPicture::ShowsPicture(const Layer* layer) {
    const engine::Image* image = layer ? layer->GetImage() : nullptr;
    return image && image->sprite && image->sprite->texture();
}

bool AvatarPicture::Merges(const Layer* layer) {
    const engine::Image* first = layer ? layer->GetImage() : nullptr;
    return first && first->enabled() && first->sprite && first->sprite->texture();
}

std::vector<AvatarPicture::Piece> AvatarPicture::PiecesOf(const Layer& layer) {
    std::vector<Piece> pieces;
    const std::vector<int32_t> parts = layer.GetCurrentParts();
    size_t j = 0;
    for (engine::Image* image : layer.GetImages()) {
        const size_t index = j++;
        if (!image || !image->sprite || !image->sprite->texture()) continue;
        Piece piece;
        piece.sprite = image->sprite;
        // A multiselect layer colours each part by its own image name; the others by their tag.
        piece.color = layer.GetColor(layer.isMultiselect() ? image->sprite->name : layer.GetTag());
        // The part this element shows. Elements and selected parts normally go in
        // step, but a selected part without a picture has no element, so the
        // element's own part is looked up before falling back on the position.
        int32_t part = 0;
        bool known = false;
        for (int32_t n : parts)
            if (layer.GetImageForPart(n) == image) {
                part = n;
                known = true;
                break;
            }
        if (!known && index < parts.size()) {
            part = parts[index];
            known = true;
        }
        if (known) {
            piece.key = layer.GetTitle() + "_" + std::to_string(part);
            if (const Catalogue::Padding* padding = Catalogue::FindPadding(piece.key)) {
                piece.finishX = (*padding)[1];
                piece.finishY = (*padding)[2];
            }
        } else {
            piece.key = layer.GetTitle();
        }
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

AvatarPicture::Plan AvatarPicture::PlanOf(const std::vector<Layer*>& loadedParts,
                                          const ExportChoices& choices) {
    Plan plan;
    for (const Layer* layer : LayersFor(loadedParts, choices)) {
        plan.anyPicture = plan.anyPicture || ShowsPicture(layer);
        if (!Merges(layer)) continue;
        for (Piece& piece : PiecesOf(*layer)) plan.pieces.push_back(std::move(piece));
    }
    return plan;
}

AvatarPicture::AvatarPicture(ExportChoices choices, ReducedPieces* kept)
    : choices_(choices),
      shrink_(ExportChoices::Reduction(choices.size)),
      kept_(kept),
      // Whatever size the first picture has: every picture, the first one
      // too, is merged onto the avatar's own square (reduced for a smaller
      // picture).
      canvas_(std::make_shared<engine::Texture2D>(kSide / shrink_, kSide / shrink_,
                                                  engine::TextureFormat::ARGB32)) {}

void AvatarPicture::Add(const Piece& piece) {
    engine::Texture2D& canvas = *canvas_;
    const engine::Texture2D& picture = *piece.sprite->texture();
    if (shrink_ > 1) {
        // Averaged down onto the reduced canvas, then tinted: the tint scales
        // the averaged colours as it scales each of them, and the reduced
        // copy is the piece's own.
        std::shared_ptr<const PieceReducer::Reduced> kept;
        PieceReducer::Reduced fresh;
        if (kept_)
            kept = kept_->Get(piece.sprite->texture(), piece.finishX, piece.finishY, shrink_);
        else
            fresh = PieceReducer::Reduce(picture.data(), picture.width(), picture.height(), piece.finishX,
                                         piece.finishY, shrink_);
        const PieceReducer::Reduced& reduced = kept ? *kept : fresh;
        if (reduced.empty()) return;
        const uint8_t* pixels = reduced.pixels.data();
        std::vector<uint8_t> tinted;
        if (piece.color != engine::Color::white()) {
            // A kept copy is shared with later pictures: the tint works on a copy of it.
            tinted = kept ? kept->pixels : std::move(fresh.pixels);
            MergeKernel::Colorize(tinted.data(), tinted.size() / 4, piece.color);
            pixels = tinted.data();
        }
        MergeKernel::MergeOnto(canvas.data(), canvas.width(), pixels, reduced.width, reduced.height,
                               reduced.finishX, reduced.finishY);
        return;
    }
    if (piece.color == engine::Color::white()) {
        MergeKernel::Merge(canvas, picture, piece.finishX, piece.finishY);
        return;
    }
    // The tint works on a copy: the picture itself is shared with the screen.
    // The copy is made a band of rows at a time, each merged as a picture of
    // its own placed that many rows lower, which gives the same canvas (rows
    // merge independently) without a second picture-sized buffer: a band stays
    // in the processor's cache between its tint and its merge.
    constexpr int kBandRows = 32;
    const int width = picture.width();
    const int height = picture.height();
    // Only the rows that land on the canvas (any offset from the size table is taken).
    const int64_t finishY = piece.finishY;
    const int firstRow = static_cast<int>(std::clamp<int64_t>(-finishY, 0, height));
    const int endRow = static_cast<int>(std::clamp<int64_t>(kSide - finishY, firstRow, height));
    std::vector<uint8_t> band(static_cast<size_t>(width) * std::min(kBandRows, endRow - firstRow) * 4);
    for (int row = firstRow; row < endRow; row += kBandRows) {
        const int rows = std::min(kBandRows, endRow - row);
        const size_t bytes = static_cast<size_t>(width) * rows * 4;
        std::copy_n(picture.RowTopDown(row), bytes, band.data());
        MergeKernel::Colorize(band.data(), bytes / 4, piece.color);
        MergeKernel::Merge(canvas.data(), band.data(), width, rows, piece.finishX,
                           static_cast<int>(finishY + row));
    }
}

engine::TexturePtr AvatarPicture::Finish() {
    engine::TexturePtr picture = std::move(canvas_);
    picture->Apply();
    if (!choices_.IsDefault()) picture = ExportChoices::Finish(picture, choices_);
    return picture;
}

engine::TexturePtr AvatarPicture::Compose(const Plan& plan, const ExportChoices& choices,
                                          ReducedPieces* kept) {
    AvatarPicture picture(choices, kept);
    for (const Piece& piece : plan.pieces) picture.Add(piece);
    return picture.Finish();
}

std::vector<uint8_t> AvatarPicture::Encode(const engine::Texture2D& picture,
                                           const engine::png::PictureText& text) {
    return engine::png::WithText(engine::ImageCodec::EncodePng(picture, TransparencyCapture::kPngCompression),
                                 text);
}
