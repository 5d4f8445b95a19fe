// The software rasteriser against the reference copy of the one it replaced:
// its spans work four pixels at a time, skip transparent margins, copy opaque
// rows and put off the frame's clear, and none of that may change a pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/headless/ReferenceRasterizer.h"
#include "platform/headless/SoftwareRenderer.h"

using namespace engine;

namespace {

// A picture with transparent margins, opaque rows, semi-transparent edges and
// noise, as part pictures, backgrounds and text have them.
TexturePtr Picture(std::mt19937& rng, int width, int height, int kind) {
    auto t = std::make_shared<Texture2D>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = t->RowTopDown(y) + x * 4;
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(rng());
            switch (kind) {
                case 0:
                    p[3] = 255;
                    break;  // opaque
                case 1:
                    p[3] = (x < width / 4 || x > width * 3 / 4) ? 0 : 255;
                    break;  // margins
                case 2:
                    p[3] = static_cast<uint8_t>(rng() % 3 == 0 ? rng() : (rng() % 2) * 255);
                    break;
                default:
                    p[3] = static_cast<uint8_t>(y % 3 == 0 ? 0 : 255);
                    break;  // transparent rows
            }
        }
    return t;
}

Vertex V(float x, float y, Color c, float u, float v) {
    return {{x, y}, c, {u, v}};
}

// Draws the same random frame with both rasterisers.
struct Scene {
    std::vector<TexturePtr> pictures;
    std::mt19937 rng;

    explicit Scene(unsigned seed) : rng(seed) {
        const int sizes[] = {1, 3, 16, 37, 64, 200};
        for (int kind = 0; kind < 4; ++kind)
            for (int size : sizes) pictures.push_back(Picture(rng, size, size + kind, kind));
    }

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    Color AnyColour() {
        switch (rng() % 4) {
            case 0:
                return Color::white();
            case 1:
                return Color(Uniform(0, 1), Uniform(0, 1), Uniform(0, 1), 1);
            default:
                return Color(Uniform(0, 1), Uniform(0, 1), Uniform(0, 1), Uniform(0, 1));
        }
    }

    // One frame of `draws` drawings; the same seed draws the same frame.
    void Draw(Renderer& r, int width, int height, int draws, unsigned seed) {
        rng.seed(seed);
        r.BeginFrame(width, height, Color(Uniform(0, 1), Uniform(0, 1), Uniform(0, 1), 1));
        static const int quad[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < draws; ++i) {
            const int what = static_cast<int>(rng() % 10);
            if (what == 0) {
                Rect clip{Uniform(-10, width / 2.0f), Uniform(-10, height / 2.0f), Uniform(0, width),
                          Uniform(0, height)};
                r.SetClip(rng() % 3 == 0 ? nullptr : &clip);
                continue;
            }
            const Texture2D* texture = what < 3 ? nullptr : pictures[rng() % pictures.size()].get();
            Color colour = AnyColour();
            float x0 = Uniform(-20, width), y0 = Uniform(-20, height);
            float x1 = x0 + Uniform(0.5f, width * 1.2f), y1 = y0 + Uniform(0.5f, height * 1.2f);
            if (what == 3)
                x0 = 0, y0 = Uniform(0, height / 2.0f), x1 = static_cast<float>(width);  // full width
            if (what == 4) x0 = y0 = 0, x1 = static_cast<float>(width), y1 = static_cast<float>(height);
            float u0 = 0, u1 = 1;
            if (what == 5) std::swap(u0, u1);  // mirrored
            Vertex v[4] = {V(x0, y1, colour, u0, 1), V(x0, y0, colour, u0, 0), V(x1, y0, colour, u1, 0),
                           V(x1, y1, colour, u1, 1)};
            if (what == 6) {
                // Rotated and shaded: the triangle path. A rotated rectangle of
                // one colour has a path of its own, checked in RotatedDrawTest.
                const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, turn = Uniform(0.1f, 1.4f);
                for (Vertex& p : v) {
                    const float dx = p.position.x - cx, dy = p.position.y - cy;
                    p.position = {cx + dx * std::cos(turn) - dy * std::sin(turn),
                                  cy + dx * std::sin(turn) + dy * std::cos(turn)};
                }
                v[2].color = AnyColour();
            }
            if (what == 7) {
                // A gradient: one corner of its own, or four, as the colour picker's are.
                v[2].color = AnyColour();
                if (rng() % 2) v[0].color = AnyColour(), v[1].color = AnyColour(), v[3].color = AnyColour();
            }
            r.DrawTriangles(texture, v, 4, quad, 6);
        }
        r.SetClip(nullptr);
        r.EndFrame();
    }
};

std::vector<uint8_t> Frame(Renderer& r, int width, int height) {
    TexturePtr t = r.ReadPixels(0, 0, width, height);
    return {t->data(), t->data() + t->byteSize()};
}

}  // namespace

TEST(RasterizerReferenceTest, RandomFramesMatchTheReferencePixelForPixel) {
    Scene scene(3);
    SoftwareRenderer current;
    referencerasterizer::ReferenceRasterizer reference;
    struct Size {
        int width, height;
    } sizes[] = {{1, 1}, {7, 5}, {64, 48}, {216, 384}};
    for (const Size& size : sizes)
        for (unsigned frame = 0; frame < 40; ++frame) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + ", frame " +
                         std::to_string(frame));
            const int draws = 1 + static_cast<int>(frame % 12);
            scene.Draw(current, size.width, size.height, draws, frame);
            scene.Draw(reference, size.width, size.height, draws, frame);
            const std::vector<uint8_t> got = Frame(current, size.width, size.height);
            const std::vector<uint8_t> want = Frame(reference, size.width, size.height);
            ASSERT_EQ(got.size(), want.size());
            size_t differing = 0;
            for (size_t i = 0; i < got.size(); ++i) differing += got[i] != want[i];
            ASSERT_EQ(differing, 0u);
        }
}

// Gradients on whole and half pixels, where pixel centres fall exactly on
// the diagonal the two triangles share and on their outer edges: each pixel
// is blended once, by the triangle the half-open rule gives it to.
TEST(RasterizerReferenceTest, GradientsAtWholePixelsMatchTheReference) {
    std::mt19937 rng(9);
    auto any = [&rng] {
        auto unit = [&rng] { return std::uniform_real_distribution<float>(0, 1)(rng); };
        return Color(unit(), unit(), unit(), rng() % 3 ? 1.0f : unit());
    };
    static const int quad[6] = {0, 1, 2, 0, 2, 3};
    SoftwareRenderer current;
    referencerasterizer::ReferenceRasterizer reference;
    for (float width : {1.0f, 2.0f, 3.0f, 5.0f, 8.0f, 17.0f, 64.0f})
        for (float height : {1.0f, 4.0f, 8.0f, 33.0f})
            for (float at : {0.0f, 0.5f, 3.0f}) {
                SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + " at " +
                             std::to_string(at));
                const Color clear = any();
                const Color corners[4] = {any(), any(), any(), any()};
                for (Renderer* r : {static_cast<Renderer*>(&current), static_cast<Renderer*>(&reference)}) {
                    r->BeginFrame(72, 40, clear);
                    Vertex v[4] = {V(at, at + height, corners[0], 0, 1), V(at, at, corners[1], 0, 0),
                                   V(at + width, at, corners[2], 1, 0),
                                   V(at + width, at + height, corners[3], 1, 1)};
                    r->DrawTriangles(nullptr, v, 4, quad, 6);
                    r->EndFrame();
                }
                ASSERT_EQ(Frame(current, 72, 40), Frame(reference, 72, 40));
            }
}

// The frame's clear is put off; a frame read before anything is drawn, or
// drawn over only in part, still shows it.
TEST(RasterizerReferenceTest, TheClearShowsWhereNothingCoversIt) {
    SoftwareRenderer r;
    r.BeginFrame(4, 3, Color(1, 0, 0, 1));
    EXPECT_EQ(Frame(r, 1, 1), (std::vector<uint8_t>{255, 0, 0, 255}));
    // An opaque colour over the whole frame, then an opaque picture over its middle row.
    r.BeginFrame(4, 3, Color(1, 0, 0, 1));
    static const int quad[6] = {0, 1, 2, 0, 2, 3};
    const Color blue(0, 0, 1, 1);
    Vertex all[4] = {V(0, 3, blue, 0, 1), V(0, 0, blue, 0, 0), V(4, 0, blue, 1, 0), V(4, 3, blue, 1, 1)};
    r.DrawTriangles(nullptr, all, 4, quad, 6);
    Texture2D white(2, 1);
    std::memset(white.data(), 255, white.byteSize());
    const Color plain = Color::white();
    Vertex row[4] = {V(0, 2, plain, 0, 1), V(0, 1, plain, 0, 0), V(4, 1, plain, 1, 0), V(4, 2, plain, 1, 1)};
    r.DrawTriangles(&white, row, 4, quad, 6);
    const std::vector<uint8_t> frame = Frame(r, 4, 3);
    EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 4), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(std::vector<uint8_t>(frame.begin() + 16, frame.begin() + 20),
              (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(std::vector<uint8_t>(frame.end() - 4, frame.end()), (std::vector<uint8_t>{0, 0, 255, 255}));
}

// The rasteriser draws again only where the frame changed. A run of frames in
// which one drawing after another changes (moved, recoloured, retextured,
// reclipped, added, removed, its picture changed in place), or the clear
// colour or the size does, must show every frame as the reference draws it
// from nothing.
TEST(RasterizerReferenceTest, EveryChangeBetweenFramesShows) {
    Scene scene(5);
    SoftwareRenderer current;
    std::mt19937 rng(17);
    std::vector<unsigned> drawings(14);
    for (unsigned& d : drawings) d = static_cast<unsigned>(rng());
    unsigned clear = 1;
    int width = 96, height = 72;
    int64_t partial = 0, untouched = 0;
    auto draw = [&](Renderer& r) {
        std::mt19937 colours(clear);
        r.BeginFrame(width, height,
                     Color(std::uniform_real_distribution<float>(0, 1)(colours), 0.5f, 0.25f, 1));
        static const int quad[6] = {0, 1, 2, 0, 2, 3};
        for (unsigned d : drawings) {
            // Each drawing from its own seed, as Scene::Draw makes its drawings.
            scene.rng.seed(d);
            const int what = static_cast<int>(scene.rng() % 10);
            if (what == 0) {
                Rect clip{scene.Uniform(-10, width / 2.0f), scene.Uniform(-10, height / 2.0f),
                          scene.Uniform(0, width), scene.Uniform(0, height)};
                r.SetClip(scene.rng() % 3 == 0 ? nullptr : &clip);
                continue;
            }
            const Texture2D* texture =
                what < 3 ? nullptr : scene.pictures[scene.rng() % scene.pictures.size()].get();
            Color colour = scene.AnyColour();
            float x0 = scene.Uniform(-20, width), y0 = scene.Uniform(-20, height);
            float x1 = x0 + scene.Uniform(0.5f, width * 0.6f), y1 = y0 + scene.Uniform(0.5f, height * 0.6f);
            if (what == 4) x0 = y0 = 0, x1 = static_cast<float>(width), y1 = static_cast<float>(height);
            Vertex v[4] = {V(x0, y1, colour, 0, 1), V(x0, y0, colour, 0, 0), V(x1, y0, colour, 1, 0),
                           V(x1, y1, colour, 1, 1)};
            if (what == 7) v[2].color = scene.AnyColour();  // the triangle path
            r.DrawTriangles(texture, v, 4, quad, 6);
        }
        r.SetClip(nullptr);
        r.EndFrame();
    };
    for (int frame = 0; frame < 400; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        switch (rng() % 12) {
            case 0:
                drawings.insert(drawings.begin() + rng() % (drawings.size() + 1),
                                static_cast<unsigned>(rng()));
                break;
            case 1:
                if (drawings.size() > 1) drawings.erase(drawings.begin() + rng() % drawings.size());
                break;
            case 2: {  // a picture changed in place
                Texture2D& picture = *scene.pictures[rng() % scene.pictures.size()];
                picture.data()[rng() % picture.byteSize()] ^= 0x5A;
                picture.Apply();
                break;
            }
            case 3:
                clear = static_cast<unsigned>(rng() % 3);
                break;
            case 4:
                if (rng() % 8 == 0) width = 64 + static_cast<int>(rng() % 64);
                break;
            case 5:
                break;  // nothing changed
            default:
                drawings[rng() % drawings.size()] = static_cast<unsigned>(rng());
                break;
        }
        draw(current);
        referencerasterizer::ReferenceRasterizer reference;
        draw(reference);
        if (current.lastRedrawnPixels() == 0) ++untouched;
        if (current.lastRedrawnPixels() > 0 && current.lastRedrawnPixels() < width * height) ++partial;
        const std::vector<uint8_t> got = Frame(current, width, height);
        const std::vector<uint8_t> want = Frame(reference, width, height);
        ASSERT_EQ(got.size(), want.size());
        size_t differing = 0;
        for (size_t i = 0; i < got.size(); ++i) differing += got[i] != want[i];
        ASSERT_EQ(differing, 0u);
    }
    // The run took both shortcuts, so it tested them.
    EXPECT_GT(partial, 50);
    EXPECT_GT(untouched, 20);
}
