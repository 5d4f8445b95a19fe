// A part averaged down for a smaller export, merged onto the reduced canvas,
// against the same part merged at full size and the result averaged down:
// placed at any offset (partly off the canvas too), any size, any reduction.
#include "files/PieceReducer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "files/AvatarPicture.h"
#include "files/MergeKernel.h"
#include "files/ReducedPieces.h"

namespace {

constexpr int kSide = MergeKernel::kSide;

// The mean of each k x k block of an opaque canvas.
std::vector<uint8_t> Averaged(const std::vector<uint8_t>& canvas, int k) {
    const int side = kSide / k;
    std::vector<uint8_t> out(static_cast<size_t>(side) * side * 4);
    for (int by = 0; by < side; ++by)
        for (int bx = 0; bx < side; ++bx)
            for (int c = 0; c < 4; ++c) {
                long sum = 0;
                for (int y = by * k; y < by * k + k; ++y)
                    for (int x = bx * k; x < bx * k + k; ++x)
                        sum += canvas[(static_cast<size_t>(y) * kSide + x) * 4 + c];
                out[(static_cast<size_t>(by) * side + bx) * 4 + c] =
                    static_cast<uint8_t>((sum + k * k / 2) / (k * k));
            }
    return out;
}

}  // namespace

TEST(PieceReducer, AReducedPartLandsWhereTheFullOneAveragesTo) {
    struct Case {
        int shrink, width, height, finishX, finishY;
    } cases[] = {
        {2, 37, 21, 0, 0},   {4, 300, 300, 3, 1},     {4, 1024, 1024, 0, 0}, {2, 5, 1, 1018, 7},
        {4, 64, 90, -7, -2}, {64, 200, 130, 11, 900}, {8, 1, 1, 13, 13},     {4, 120, 80, 1000, 1010},
    };
    std::mt19937 rng(5);
    for (const Case& c : cases) {
        SCOPED_TRACE("shrink " + std::to_string(c.shrink) + ", " + std::to_string(c.width) + " x " +
                     std::to_string(c.height) + " at " + std::to_string(c.finishX) + ", " +
                     std::to_string(c.finishY));
        // An opaque canvas of one colour per block, and a picture of noise with
        // transparent runs, opaque runs and soft pixels.
        std::vector<uint8_t> canvas(static_cast<size_t>(kSide) * kSide * 4);
        std::vector<uint8_t> blockColours(static_cast<size_t>(kSide / c.shrink) * (kSide / c.shrink) * 3);
        for (uint8_t& v : blockColours) v = static_cast<uint8_t>(rng());
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                uint8_t* p = &canvas[(static_cast<size_t>(y) * kSide + x) * 4];
                const uint8_t* b =
                    &blockColours[(static_cast<size_t>(y / c.shrink) * (kSide / c.shrink) + x / c.shrink) *
                                  3];
                p[0] = b[0], p[1] = b[1], p[2] = b[2], p[3] = 255;
            }
        std::vector<uint8_t> picture(static_cast<size_t>(c.width) * c.height * 4);
        for (size_t i = 0; i < picture.size(); i += 4) {
            for (int k = 0; k < 3; ++k) picture[i + k] = static_cast<uint8_t>(rng());
            const unsigned kind = rng() % 8;
            picture[i + 3] = kind < 3 ? 0 : kind < 6 ? 255 : static_cast<uint8_t>(rng());
        }

        std::vector<uint8_t> reducedCanvas = Averaged(canvas, c.shrink);
        MergeKernel::Merge(canvas.data(), picture.data(), c.width, c.height, c.finishX, c.finishY);
        const std::vector<uint8_t> want = Averaged(canvas, c.shrink);
        const PieceReducer::Reduced reduced =
            PieceReducer::Reduce(picture.data(), c.width, c.height, c.finishX, c.finishY, c.shrink);
        ASSERT_FALSE(reduced.empty());
        MergeKernel::MergeOnto(reducedCanvas.data(), kSide / c.shrink, reduced.pixels.data(), reduced.width,
                               reduced.height, reduced.finishX, reduced.finishY);
        int worst = 0;
        for (size_t i = 0; i < want.size(); ++i)
            worst = std::max(worst, std::abs(want[i] - reducedCanvas[i]));
        // Only the roundings of the averages and the blends part them.
        EXPECT_LE(worst, 2);
    }
}

TEST(PieceReducer, APictureOffTheCanvasReducesToNothing) {
    const std::vector<uint8_t> picture(16 * 16 * 4, 255);
    EXPECT_TRUE(PieceReducer::Reduce(picture.data(), 16, 16, kSide, 0, 4).empty());
    EXPECT_TRUE(PieceReducer::Reduce(picture.data(), 16, 16, 0, -16, 4).empty());
    EXPECT_TRUE(PieceReducer::Reduce(picture.data(), 16, 16, 0, 0, 3).empty()) << "not a power of two";
}

// The render service keeps the averaged-down pieces between requests: a
// picture made from kept pieces, on the request that keeps them and on every
// later one, has the bytes of one made afresh, tinted pieces too (the tint
// must not reach the kept copy), and a store too small to keep anything only
// costs the time.
TEST(ReducedPieces, KeptPiecesGiveTheBytesOfFreshOnes) {
    std::mt19937 rng(11);
    const auto noise = [&](int width, int height) {
        auto texture = std::make_shared<engine::Texture2D>(width, height, engine::TextureFormat::ARGB32);
        for (size_t i = 0; i < texture->byteSize(); ++i) texture->data()[i] = static_cast<uint8_t>(rng());
        return engine::Sprite::FromTexture(texture);
    };
    AvatarPicture::Plan plan;
    plan.anyPicture = true;
    plan.pieces = {
        {noise(kSide, kSide), engine::Color::white(), "background", 0, 0},
        {noise(300, 200), engine::Color(0.9f, 0.3f, 0.2f, 1.0f), "hair", 17, -5},
        {noise(64, 64), engine::Color(0.2f, 0.5f, 1.0f, 0.8f), "eyes", 1000, 400},
    };
    const auto bytes = [](const engine::TexturePtr& picture) {
        return std::vector<uint8_t>(picture->data(), picture->data() + picture->byteSize());
    };
    ReducedPieces kept(64u << 20);
    ReducedPieces tiny(0);
    for (const int size : {256, 300, 512, 64}) {
        SCOPED_TRACE("size " + std::to_string(size));
        ExportChoices choices;
        choices.size = size;
        const std::vector<uint8_t> fresh = bytes(AvatarPicture::Compose(plan, choices));
        EXPECT_EQ(bytes(AvatarPicture::Compose(plan, choices, &kept)), fresh)
            << "the request that keeps them";
        EXPECT_EQ(bytes(AvatarPicture::Compose(plan, choices, &kept)), fresh) << "a later request";
        EXPECT_EQ(bytes(AvatarPicture::Compose(plan, choices, &tiny)), fresh);
    }
    EXPECT_GT(kept.bytes(), 0u);
    EXPECT_EQ(tiny.bytes(), 0u);
}
