/*
 * Computes the spinner frames pixel by pixel, testing each pixel against every dot and keeping the
 * strongest result as alpha. The work therefore grows with the square of both the dot count and
 * the side.
 */
#include "app/SpinnerFrames.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

std::vector<engine::SpritePtr> SpinnerFrames(int count, int side) {
    std::vector<engine::SpritePtr> frames;
    // Also keeps the divisions and the remainder by count below from meeting zero.
    if (count <= 0 || side <= 0) return frames;
    const float c = side / 2.0f;
    // Ring and dot radius add up to 0.46 of the side, so the dots stay inside the picture.
    const float ring = side * 0.36f;
    const float dot = side * 0.1f;
    for (int k = 0; k < count; ++k) {
        auto texture = std::make_shared<engine::Texture2D>(side, side);
        for (int y = 0; y < side; ++y) {
            uint8_t* row = texture->RowTopDown(y);
            for (int x = 0; x < side; ++x) {
                float alpha = 0;
                for (int j = 0; j < count; ++j) {
                    // Dot j sits j steps clockwise from the top; the head of frame k is dot k.
                    const float angle = std::numbers::pi_v<float> * (0.5f - 2.0f * j / count);
                    const float dx = x + 0.5f - (c + ring * std::cos(angle));
                    // Rows run from the top down, so the sine is subtracted to put dot 0 at the
                    // top.
                    const float dy = y + 0.5f - (c - ring * std::sin(angle));
                    // For a radius of 10, a distance of 9.5 gives 1, 10 gives 0.5 and 10.5 gives
                    // 0.
                    const float coverage = std::clamp(dot - std::hypot(dx, dy) + 0.5f, 0.0f, 1.0f);
                    // Adding count keeps the remainder from going negative: with 8 dots, frame 1
                    // and dot 6 give 3, hence a strength of 0.625.
                    const int behind = (k - j + count) % count;
                    const float strength = std::max(0.18f, 1.0f - static_cast<float>(behind) / count);
                    alpha = std::max(alpha, coverage * strength);
                }
                uint8_t* p = row + x * 4;
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<uint8_t>(std::lround(alpha * 255));
            }
        }
        texture->name = "spinner " + std::to_string(k);
        frames.push_back(engine::Sprite::FromTexture(texture, texture->name));
    }
    return frames;
}
