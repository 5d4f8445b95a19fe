#include "files/PictureScaler.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double kLobes = 3;

double Lanczos(double x) {
    x = std::abs(x);
    if (x < 1e-9) return 1;
    if (x >= kLobes) return 0;
    const double px = std::numbers::pi * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// The source pixels and weights that make up each output pixel along one axis.
struct Taps {
    std::vector<int> first;      // first source index per output pixel
    std::vector<int> count;      // number of taps per output pixel
    std::vector<float> weights;  // count[i] weights per output pixel, one after another
    std::vector<size_t> offset;  // where output pixel i's weights start
};

Taps MakeTaps(int sourceSize, int outputSize) {
    Taps taps;
    const double scale = static_cast<double>(sourceSize) / outputSize;
    // Shrinking widens the filter over as many source pixels as one output pixel covers.
    const double stretch = std::max(scale, 1.0);
    const double support = kLobes * stretch;
    taps.first.resize(outputSize);
    taps.count.resize(outputSize);
    taps.offset.resize(outputSize);
    for (int i = 0; i < outputSize; ++i) {
        const double centre = (i + 0.5) * scale;  // in source pixels, edges at whole numbers
        const int from = std::max(0, static_cast<int>(std::floor(centre - support)));
        const int to = std::min(sourceSize - 1, static_cast<int>(std::ceil(centre + support)));
        std::vector<double> w;
        double sum = 0;
        for (int j = from; j <= to; ++j) {
            const double v = Lanczos((j + 0.5 - centre) / stretch);
            w.push_back(v);
            sum += v;
        }
        taps.first[i] = from;
        taps.count[i] = static_cast<int>(w.size());
        taps.offset[i] = taps.weights.size();
        for (double v : w) taps.weights.push_back(static_cast<float>(sum != 0 ? v / sum : 0));
    }
    return taps;
}

}  // namespace

engine::TexturePtr PictureScaler::Resize(const engine::Texture2D& source, int width, int height) {
    auto out = std::make_shared<engine::Texture2D>(std::max(width, 1), std::max(height, 1), source.format());
    out->name = source.name;
    const int sw = source.width();
    const int sh = source.height();
    if (sw <= 0 || sh <= 0 || width <= 0 || height <= 0) return out;

    // Premultiplied floats of the source.
    std::vector<float> premultiplied(static_cast<size_t>(sw) * sh * 4);
    for (int y = 0; y < sh; ++y) {
        const uint8_t* row = source.RowTopDown(y);
        float* p = &premultiplied[static_cast<size_t>(y) * sw * 4];
        for (int x = 0; x < sw; ++x) {
            const float a = row[x * 4 + 3] / 255.0f;
            p[x * 4 + 0] = row[x * 4 + 0] / 255.0f * a;
            p[x * 4 + 1] = row[x * 4 + 1] / 255.0f * a;
            p[x * 4 + 2] = row[x * 4 + 2] / 255.0f * a;
            p[x * 4 + 3] = a;
        }
    }

    // Across, row by row, into width x sh.
    const Taps across = MakeTaps(sw, width);
    std::vector<float> wide(static_cast<size_t>(width) * sh * 4);
    for (int y = 0; y < sh; ++y) {
        const float* in = &premultiplied[static_cast<size_t>(y) * sw * 4];
        float* o = &wide[static_cast<size_t>(y) * width * 4];
        for (int x = 0; x < width; ++x) {
            const float* w = &across.weights[across.offset[x]];
            const float* s = in + static_cast<size_t>(across.first[x]) * 4;
            float r = 0, g = 0, b = 0, a = 0;
            for (int k = 0; k < across.count[x]; ++k, s += 4) {
                r += s[0] * w[k];
                g += s[1] * w[k];
                b += s[2] * w[k];
                a += s[3] * w[k];
            }
            o[x * 4 + 0] = r;
            o[x * 4 + 1] = g;
            o[x * 4 + 2] = b;
            o[x * 4 + 3] = a;
        }
    }

    // Down, into the picture; back to straight alpha and bytes.
    const Taps down = MakeTaps(sh, height);
    std::vector<float> line(static_cast<size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        std::fill(line.begin(), line.end(), 0.0f);
        const float* w = &down.weights[down.offset[y]];
        for (int k = 0; k < down.count[y]; ++k) {
            const float* s = &wide[static_cast<size_t>(down.first[y] + k) * width * 4];
            const float wk = w[k];
            for (size_t i = 0; i < line.size(); ++i) line[i] += s[i] * wk;
        }
        uint8_t* row = out->RowTopDown(y);
        for (int x = 0; x < width; ++x) {
            // The filter's lobes may overshoot: alpha is kept in 0..1 and the
            // colours within it.
            const float a = std::clamp(line[x * 4 + 3], 0.0f, 1.0f);
            uint8_t* px = row + x * 4;
            if (a <= 0.5f / 255.0f) {
                px[0] = px[1] = px[2] = px[3] = 0;
                continue;
            }
            for (int c = 0; c < 3; ++c)
                px[c] =
                    static_cast<uint8_t>(std::lround(std::clamp(line[x * 4 + c] / a, 0.0f, 1.0f) * 255.0f));
            px[3] = static_cast<uint8_t>(std::lround(a * 255.0f));
        }
    }
    return out;
}
