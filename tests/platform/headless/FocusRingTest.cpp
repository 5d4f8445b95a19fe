// The focus ring as drawn: on every side of the control, rounded with it,
// and standing out by at least 3:1 against whatever colour is around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/FocusSystem.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/Image.h"
#include "platform/headless/HeadlessHost.h"

using namespace engine;

namespace {

double Luminance(const uint8_t* p) {
    auto lin = [](double c) {
        c /= 255;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(p[0]) + 0.7152 * lin(p[1]) + 0.0722 * lin(p[2]);
}

double Contrast(const uint8_t* a, const uint8_t* b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(FocusRing, StandsOutOnEveryBackgroundOnEverySide) {
    const Color backgrounds[] = {Color::white(), Color::black(), Color(0.42f, 0.36f, 0.9f, 1),
                                 Color(0.11f, 0.09f, 0.22f, 1), Color(0.5f, 0.5f, 0.5f, 1)};
    for (const Color& back : backgrounds) {
        SCOPED_TRACE(std::to_string(back.r) + "," + std::to_string(back.g) + "," + std::to_string(back.b));
        Engine engine;
        engine.dpi = 420;
        HeadlessHost host(engine, 400, 400);
        GameObject* root = engine.CreateRoot("Canvas");
        auto* canvas = root->AddComponent<Canvas>();
        canvas->referenceResolution = {400, 400};
        canvas->Apply(400, 400);
        root->AddComponent<Image>()->color = back;
        GameObject* control = root->CreateChild("control");
        control->transform().anchorMin = control->transform().anchorMax = {0.5f, 0.5f};
        control->transform().sizeDelta = {160, 100};
        auto* fill = control->AddComponent<Image>();
        fill->color = back;  // the worst case: a control of the background's own colour
        fill->cornerRadius = 50;
        control->AddComponent<Button>();

        host.Step();
        const TexturePtr plain = host.CaptureScreen();
        engine.focus().Focus(control);
        host.Step();
        const TexturePtr ringed = host.CaptureScreen();
        ASSERT_EQ(engine.focus().ringed(), control);

        // Along each side, outwards from the control's edge: the ring changes
        // the pixels by 3:1 or more somewhere within 6 dp of the edge, and
        // nothing beyond it.
        const int left = 120, right = 280, top = 150, bottom = 250;
        struct Side {
            int x, y, dx, dy;
        } sides[] = {{200, top - 1, 0, -1}, {200, bottom, 0, 1}, {left - 1, 200, -1, 0}, {right, 200, 1, 0}};
        const int reach = static_cast<int>(std::ceil(6 * 420 / 160.0));
        for (const Side& s : sides) {
            double best = 1;
            for (int k = 0; k < reach; ++k) {
                const int x = s.x + s.dx * k, y = s.y + s.dy * k;
                best = std::max(best, Contrast(plain->RowTopDown(y) + x * 4, ringed->RowTopDown(y) + x * 4));
            }
            EXPECT_GE(best, 3.0) << "side " << s.dx << "," << s.dy;
            const int x = s.x + s.dx * (reach + 2), y = s.y + s.dy * (reach + 2);
            EXPECT_TRUE(std::equal(plain->RowTopDown(y) + x * 4, plain->RowTopDown(y) + x * 4 + 3,
                                   ringed->RowTopDown(y) + x * 4))
                << "the ring reaches too far out";
        }
        // The ring is round where the control is: the corner outside the
        // rounded corner stays as it was.
        EXPECT_TRUE(std::equal(plain->RowTopDown(top - 3) + (left - 3) * 4,
                               plain->RowTopDown(top - 3) + (left - 3) * 4 + 3,
                               ringed->RowTopDown(top - 3) + (left - 3) * 4));
    }
}

}  // namespace
