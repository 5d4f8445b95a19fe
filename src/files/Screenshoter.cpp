/*
 * Polls the S key and hands each press to a coroutine, which fixes the file name, waits for the
 * end of the frame, reads the pixels back, encodes them as PNG and stores the bytes. With no
 * renderer, no file store or an empty encoding it ends before anything is written.
 */
#include "files/Screenshoter.h"

#include <string>
#include <vector>

#include "files/InvariantNumber.h"
#include "files/TransparencyCapture.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Time.h"
#include "platform/services/FileStore.h"
#include "platform/services/ImageCodec.h"

void Screenshoter::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::S)) StartCoroutine(Capture(this));
}

engine::Task Screenshoter::Capture(Screenshoter* self) {
    // The name is taken on the key press, the pixels once the frame is drawn.
    const std::string name = "Screenshot" + InvariantNumber::Format(engine::Time::time()) + ".png";
    co_await engine::EndOfFrame();
    // Looked up only after the wait, because the component may have lost its object meanwhile; a
    // null anywhere in the chain ends as a null renderer, caught by the single test below.
    engine::Engine* e = self->gameObject() ? self->gameObject()->engine() : nullptr;
    engine::Renderer* renderer = e ? e->renderer() : nullptr;
    if (!renderer || !engine::Platform::Get().files) {
        engine::Debug::LogWarning("No screen or no data folder: " + name + " is not written");
        co_return;
    }
    engine::TexturePtr screen = renderer->ReadPixels(0, 0, e->screenWidth, e->screenHeight);
    const std::vector<uint8_t> png =
        engine::ImageCodec::EncodePng(*screen, TransparencyCapture::kPngCompression);
    if (png.empty()) co_return;  // the codec has logged why
    if (engine::IoResult r = engine::Platform::Files().WriteBytes(name, png); !r) {
        engine::Debug::LogError("The screen capture " + name + " was not written: " + r.error);
        co_return;
    }
    engine::Debug::Log("Screen captured to " + name);
}
