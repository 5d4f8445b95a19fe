#include "platform/headless/HeadlessHost.h"

#include "platform/sdl/SdlOffscreen.h"

namespace engine {

HeadlessHost::HeadlessHost(Engine& engine, int width, int height, bool render) : engine_(engine) {
    engine_.screenWidth = width;
    engine_.screenHeight = height;
    if (render) {
        offscreen_ = std::make_unique<SdlOffscreen>(width, height);
        engine_.SetRenderer(&offscreen_->renderer());
    }
}

HeadlessHost::~HeadlessHost() {
    if (offscreen_ && engine_.renderer() == &offscreen_->renderer()) engine_.SetRenderer(nullptr);
}

bool HeadlessHost::Step() {
    engine_.Frame(frameDt);
    return !engine_.application().quitRequested;
}

void HeadlessHost::Resize(int width, int height) {
    engine_.screenWidth = width;
    engine_.screenHeight = height;
    if (offscreen_) {
        offscreen_->Resize(width, height);
        engine_.SetRenderer(&offscreen_->renderer());
    }
}

TexturePtr HeadlessHost::CaptureScreen() {
    if (!engine_.renderer()) return std::make_shared<Texture2D>(0, 0);
    return engine_.renderer()->ReadPixels(0, 0, engine_.screenWidth, engine_.screenHeight);
}

}  // namespace engine
