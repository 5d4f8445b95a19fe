#include "platform/sdl/SdlWindowHost.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/engine/Log.h"
#include "platform/sdl/SdlRenderer.h"

namespace engine {

namespace {

bool HasEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// SDL falls back to drivers that show nothing when no display is reachable;
// a window there would run unseen, so they count only when asked for by name.
bool ShowsNothing(const char* driver) {
    const std::string name = driver ? driver : "";
    return name == "offscreen" || name == "dummy" || name == "evdev";
}

}  // namespace

void SdlWindowHost::NameWindowClass(const std::string& appId) {
    // SDL reads the window class from the environment when the video starts;
    // a class the user set is kept.
    setenv("SDL_VIDEO_X11_WMCLASS", appId.c_str(), 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", appId.c_str(), 0);
}

SdlWindowHost::SdlWindowHost(Engine& engine, int width, int height, const std::string& title,
                             const std::string& appId)
    : engine_(engine) {
    // Normally named before any thread started (see NameWindowClass); a
    // window made without that still gets its class.
    if (!appId.empty() && !HasEnvironment("SDL_VIDEO_X11_WMCLASS")) NameWindowClass(appId);
    const bool driverChosen = HasEnvironment("SDL_VIDEODRIVER");
    // Without a Wayland socket named, trying Wayland only prints an error about
    // XDG_RUNTIME_DIR before SDL goes on to the next driver.
    if (!driverChosen && !HasEnvironment("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,KMSDRM");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("The avatar maker cannot open its window: no usable display (") +
                                 SDL_GetError() + ").");
    if (!driverChosen && ShowsNothing(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error(
            "The avatar maker cannot open its window: no usable display (DISPLAY and WAYLAND_DISPLAY name "
            "none).");
    }
    if (width <= 0 || height <= 0) {
        // A phone-shaped window that fits the display with room for its frame.
        SDL_Rect usable{0, 0, 1280, 800};
        SDL_GetDisplayUsableBounds(0, &usable);
        height = std::max(480, static_cast<int>(usable.h * 0.9));
        width = height * 9 / 16;
    }
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) throw std::runtime_error(std::string("Could not open a window: ") + SDL_GetError());
    sdl_ = SDL_CreateRenderer(
        window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (!sdl_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!sdl_) throw std::runtime_error(std::string("Could not create a renderer: ") + SDL_GetError());
    renderer_ = std::make_unique<SdlRenderer>(sdl_, true);
    engine_.SetRenderer(renderer_.get());
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    SyncSize();
    last_ = opened_ = nextFrame_ = std::chrono::steady_clock::now();
}

SdlWindowHost::~SdlWindowHost() {
    if (!workMs_.empty()) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - opened_).count();
        std::vector<float> sorted = workMs_;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        char line[160];
        std::snprintf(
            line, sizeof line, "Window: %zu frames in %.1f s (%.0f per second), median frame work %.2f ms",
            workMs_.size(), seconds, workMs_.size() / std::max(seconds, 1e-3), sorted[sorted.size() / 2]);
        Debug::Log(line);
    }
    if (engine_.renderer() == renderer_.get()) engine_.SetRenderer(nullptr);
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindowHost::SetIcon(const Texture2D& picture) {
    // SDL copies the pixels, so the surface may borrow the texture's bytes.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(picture.data()), picture.width(),
                                           picture.height(), 32, picture.width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Debug::LogWarning(std::string("The window's icon could not be set: ") + SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

void SdlWindowHost::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(window_, title.c_str());
}

void SdlWindowHost::SyncSize() {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(sdl_, &pw, &ph);
    pixelScale_ = ww > 0 ? static_cast<float>(pw) / ww : 1;
    engine_.screenWidth = pw;
    engine_.screenHeight = ph;
}

void SdlWindowHost::SyncBackground() {
    // The app is in the background while its window is minimised or hidden, has lost the
    // focus, or the system says so; the engine hears of each change once.
    const bool background = minimised_ || !focused_ || systemBackground_;
    if (background && !engine_.isPaused()) {
        Debug::Log("The app went to the background");
        engine_.Pause();
    } else if (!background && engine_.isPaused()) {
        Debug::Log("The app came back from the background");
        engine_.Resume();
    }
}

namespace {

// Control and Command count alike, so the shortcuts work on every keyboard.
int Modifiers(Uint16 mod) {
    int modifiers = KeyModifier::None;
    if (mod & (KMOD_CTRL | KMOD_GUI)) modifiers |= KeyModifier::Ctrl;
    if (mod & KMOD_SHIFT) modifiers |= KeyModifier::Shift;
    return modifiers;
}

}  // namespace

Vector2 SdlWindowHost::ToWorld(int x, int y) const {
    return {x * pixelScale_, engine_.screenHeight - y * pixelScale_};
}

void SdlWindowHost::PollEvents() {
    SDL_Event e;
    InputState& in = engine_.input();
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                closed_ = true;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        SyncSize();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        focused_ = false;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        focused_ = true;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        minimised_ = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                        minimised_ = false;
                        break;
                    default:
                        break;
                }
                SyncBackground();
                break;
            // A phone build: the system sends the app to the background and back.
            case SDL_APP_WILLENTERBACKGROUND:
                systemBackground_ = true;
                SyncBackground();
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                systemBackground_ = false;
                SyncBackground();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT)
                    in.QueuePointer({PointerEvent::Type::Down, ToWorld(e.button.x, e.button.y)});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT)
                    in.QueuePointer({PointerEvent::Type::Up, ToWorld(e.button.x, e.button.y)});
                break;
            case SDL_MOUSEMOTION:
                in.QueuePointer({PointerEvent::Type::Move, ToWorld(e.motion.x, e.motion.y)});
                break;
            case SDL_MOUSEWHEEL: {
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                float steps = e.wheel.preciseY;
                in.QueuePointer({PointerEvent::Type::Wheel, ToWorld(mx, my), steps});
                break;
            }
            case SDL_KEYDOWN:
                // Held down, the keys that move the focus repeat; the others act once.
                if (const int mods = Modifiers(e.key.keysym.mod); !(mods & KeyModifier::Ctrl)) {
                    const SDL_Keycode sym = e.key.keysym.sym;
                    if (sym == SDLK_TAB) {
                        in.QueueKeyDown(KeyCode::Tab, mods & KeyModifier::Shift);
                        break;
                    }
                    const KeyCode arrow = sym == SDLK_LEFT    ? KeyCode::Left
                                          : sym == SDLK_RIGHT ? KeyCode::Right
                                          : sym == SDLK_UP    ? KeyCode::Up
                                          : sym == SDLK_DOWN  ? KeyCode::Down
                                                              : KeyCode::Other;
                    if (arrow != KeyCode::Other) {
                        in.QueueKeyDown(arrow);
                        break;
                    }
                }
                if (e.key.repeat) break;
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                    in.QueueKeyDown(KeyCode::Escape);
                else if (e.key.keysym.sym == SDLK_s)
                    in.QueueKeyDown(KeyCode::S);
                else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                    in.QueueKeyDown(KeyCode::Return);
                else if (e.key.keysym.sym == SDLK_SPACE)
                    in.QueueKeyDown(KeyCode::Space);
                else if (e.key.keysym.sym == SDLK_BACKSPACE)
                    in.QueueKeyDown(KeyCode::Backspace);
                else if (const int mods = Modifiers(e.key.keysym.mod); mods & KeyModifier::Ctrl) {
                    // The editor's shortcuts: undo, redo and paste.
                    if (e.key.keysym.sym == SDLK_z)
                        in.QueueKeyDown(KeyCode::Z, mods);
                    else if (e.key.keysym.sym == SDLK_y)
                        in.QueueKeyDown(KeyCode::Y, mods);
                    else if (e.key.keysym.sym == SDLK_v)
                        in.QueueKeyDown(KeyCode::V, mods);
                }
                break;
            case SDL_TEXTINPUT:
                in.QueueText(e.text.text);
                break;
            case SDL_DROPFILE:
                if (e.drop.file) {
                    std::string path = e.drop.file;
                    SDL_free(e.drop.file);
                    onFileDropped.Invoke(path);
                }
                break;
            default:
                break;
        }
    }
}

bool SdlWindowHost::Step() {
    using Clock = std::chrono::steady_clock;
    // Where the display's refresh does not pace the presents (no vsync, a
    // virtual display), frames are paced to 60 per second instead of spinning
    // a core at hundreds of frames nobody sees.
    // The frames keep to a fixed timeline, so a late wake-up is made up by the
    // next wait instead of slowing every frame down.
    constexpr auto kFramePeriod = std::chrono::microseconds(16667);
    nextFrame_ += kFramePeriod;
    if (Clock::now() > nextFrame_ + kFramePeriod) nextFrame_ = Clock::now();  // fell behind: start afresh
    if (!virtualClock_) std::this_thread::sleep_until(nextFrame_);
    const auto start = Clock::now();
    if (workMs_.empty()) opened_ = start;  // the report counts from the first frame
    PollEvents();
    float dt = std::chrono::duration<float>(start - last_).count();
    last_ = start;
    // A stall (a debugger, a dragged window) must not turn into one huge step.
    dt = std::clamp(dt, 0.0f, 0.1f);
    engine_.Frame(virtualClock_ ? frameDt : dt);
    if (workMs_.size() < 1000000)
        workMs_.push_back(std::chrono::duration<float, std::milli>(Clock::now() - start).count());
    return !closed_ && !engine_.application().quitRequested;
}

void SdlWindowHost::UseVirtualClock() {
    virtualClock_ = true;
    // A present that waits for the display's refresh would pace the frames again.
    if (SDL_RenderSetVSync(sdl_, 0) != 0)
        Debug::LogWarning(std::string("The window's frames stay paced by the display: ") + SDL_GetError());
}

void SdlWindowHost::Resize(int width, int height) {
    SDL_SetWindowSize(window_, std::max(1, static_cast<int>(width / pixelScale_)),
                      std::max(1, static_cast<int>(height / pixelScale_)));
    SyncSize();
    // Some window managers answer a resize asynchronously; the size the code
    // sees is what was asked for until the next size event says otherwise.
    engine_.screenWidth = width;
    engine_.screenHeight = height;
}

TexturePtr SdlWindowHost::CaptureScreen() {
    return renderer_->ReadPixels(0, 0, engine_.screenWidth, engine_.screenHeight);
}

}  // namespace engine
