/*
 * Drives an engine without a window: the constructor sets the screen size and can install a
 * software renderer, and Step runs one frame, returning false once quitting is requested.
 */
#include "platform/headless/HeadlessHost.h"

#include "platform/headless/SoftwareRenderer.h"

namespace engine {

HeadlessHost::HeadlessHost(Engine& engine, int width, int height, bool render) : engine_(engine) {
    engine_.screenWidth = width;
    engine_.screenHeight = height;
    engine_.application().waitForBackgroundWork = true;
    if (render) {
        renderer_ = std::make_unique<SoftwareRenderer>();
        engine_.SetRenderer(renderer_.get());
    }
}

HeadlessHost::~HeadlessHost() {
    // The engine was given a plain pointer, so it is cleared before renderer_ is freed, unless
    // another renderer has been set since.
    if (renderer_ && engine_.renderer() == renderer_.get()) engine_.SetRenderer(nullptr);
}

bool HeadlessHost::Step() {
    engine_.Frame(frameDt);
    return !engine_.application().quitRequested;
}

void HeadlessHost::Resize(int width, int height) {
    engine_.screenWidth = width;
    engine_.screenHeight = height;
}

TexturePtr HeadlessHost::CaptureScreen() {
    if (!engine_.renderer()) return std::make_shared<Texture2D>(0, 0);
    return engine_.renderer()->ReadPixels(0, 0, engine_.screenWidth, engine_.screenHeight);
}

}  // namespace engine
