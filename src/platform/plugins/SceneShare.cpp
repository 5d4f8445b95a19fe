/*
 * Shows toasts and dialogs as objects inside the running scene, and handles gallery saves, picture
 * picks and sharing around them. A request mostly adds to a queue; Tick then runs the completions
 * that are due, polls an open pick, and brings the objects on screen in line with the queues.
 * Later stamps a completion with the current frame, so that it runs in a following one. The front
 * of dialogs_ is the dialog on screen, and one toast shows at a time. Everything hangs under an
 * overlay made on demand; when that goes with its scene, OverlayGone drops waiting completions and
 * dialogs, while plain toasts carry on.
 */
#include "platform/plugins/SceneShare.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <system_error>
#include <utility>

#include "platform/engine/Log.h"
#include "platform/engine/Utf8.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/Text.h"
#include "platform/plugins/ShareOverlay.h"
#include "platform/services/AtomicFile.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr float kToastFontSize = 38;
constexpr float kDialogTitleSize = 48;
constexpr float kDialogMessageSize = 38;
constexpr Color kInk{0.13f, 0.13f, 0.16f, 1};
constexpr Color kAccent{0.353f, 0.282f, 0.839f, 1};
constexpr Color kAccentSoft{0.90f, 0.89f, 0.99f, 1};

// A rough width of a text in layout units, for sizing a box before the rasterizer has
// laid the text out: wide scripts (CJK, Hangul) take about a full em, the rest about half.
struct TextExtent {
    float widestLine = 0;
    // Starts at 1, since even an empty text takes up one line.
    int lines = 1;
};

// Adds up estimated glyph widths per line and divides by the box width to count the wrapped lines.
// At size 38, 20 Latin letters come to 20 * 38 * 0.56 = 425.6 units; in a box of 400 that is 2
// lines, and widestLine is held at 400.
TextExtent EstimateText(const std::string& text, float fontSize, float boxWidth) {
    TextExtent extent;
    float line = 0;
    auto endLine = [&] {
        // At least 1, so that an empty line still counts; the inner max keeps a zero or negative
        // box width out of the division.
        const int wrapped = std::max(1, static_cast<int>(std::ceil(line / std::max(boxWidth, 1.0f))));
        // The line itself is already counted, by the initial 1 or by the newline that began it, so
        // only the extra wrapped lines are added.
        extent.lines += wrapped - 1;
        extent.widestLine = std::max(extent.widestLine, std::min(line, boxWidth));
        line = 0;
    };
    for (size_t i = 0; i < text.size();) {
        // The call moves i past the code point it returns; the loop has no increment of its own.
        const char32_t cp = NextCodePoint(text, i);
        if (cp == '\n') {
            endLine();
            ++extent.lines;
            continue;
        }
        line += fontSize * (cp >= 0x1100 && cp < 0xFFEF ? 1.0f : 0.56f);
    }
    // The last line has no newline after it and is closed here.
    endLine();
    return extent;
}

// Makes a child that exactly fills the given part of its parent: with sizeDelta at zero, the
// anchors alone decide its size until a caller changes the offsets.
GameObject* Child(GameObject* parent, const char* name, Vector2 anchorMin, Vector2 anchorMax) {
    GameObject* o = parent->CreateChild(name);
    RectTransform& t = o->transform();
    t.anchorMin = anchorMin;
    t.anchorMax = anchorMax;
    t.sizeDelta = {0, 0};
    return o;
}

Text* AddLabel(GameObject* o, const std::string& text, float size, Color color, bool bold = false) {
    auto* label = o->AddComponent<Text>();
    label->text = text;
    label->fontSize = size;
    label->color = color;
    label->bold = bold;
    return label;
}

// Falls back to the working directory when HOME is unset or empty, so callers get a usable path in
// either case.
std::string HomeDir() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : ".";
}

// The pictures folder named in the user's XDG directory list, if any.
fs::path XdgPicturesDir() {
    fs::path config;
    if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && *c)
        config = c;
    else
        config = fs::path(HomeDir()) / ".config";
    std::ifstream in(config / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        // The key must stand at the very start of the line, which also passes over commented-out
        // entries.
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) value = HomeDir() + value.substr(5);
        // Only absolute paths are accepted. If HOME is unset, "$HOME/Pictures" becomes
        // "./Pictures" and is skipped here, leaving the choice to DefaultGalleryDir.
        if (!value.empty() && value.front() == '/') return value;
    }
    return {};
}

}  // namespace

SceneShare::SceneShare(Engine& engine, fs::path galleryDir)
    : engine_(engine), galleryDir_(galleryDir.empty() ? DefaultGalleryDir() : std::move(galleryDir)) {
    // What a gallery save that a crash stopped left behind, as the data folder is cleaned at start.
    RemoveLeftoverGalleryTemporaries();
    // The back key closes the dialog on screen as its (first) button does, as a phone's
    // back key closes the system's dialogs before the app sees the key.
    backKeyHandler_ = engine_.input().AddBackKeyHandler([this] { return PressShown(false); });
}

SceneShare::~SceneShare() {
    engine_.input().RemoveBackKeyHandler(backKeyHandler_);
    // The overlay's component holds a pointer back to this object; it is cleared first, so that
    // the component no longer refers to it while the overlay is being destroyed.
    if (pump_) pump_->owner = nullptr;
    CloseDialogObject();
    if (overlay_) Destroy(overlay_);
}

fs::path SceneShare::DefaultGalleryDir() {
    fs::path pictures = XdgPicturesDir();
    if (pictures.empty()) pictures = fs::path(HomeDir()) / "Pictures";
    return pictures / "Avatar Maker";
}

// ---- the overlay ---------------------------------------------------------------------

void SceneShare::EnsureOverlay() {
    // Made on first use and again after OverlayGone has cleared the pointer, so each request that
    // needs the overlay calls this first.
    if (overlay_) return;
    overlay_ = engine_.CreateRoot(kOverlayName);
    overlay_->AddComponent<Canvas>();
    pump_ = overlay_->AddComponent<ShareOverlay>(this);
}

void SceneShare::OverlayGone() {
    // The scene that asked for the completions is going with it: calling into it later
    // would reach destroyed objects. Toasts are only texts and wait for the next overlay.
    if (!pending_.empty() || !dialogs_.empty() || pick_)
        Debug::Log("Share overlay removed with the scene; its open dialogs and completions are dropped");
    // The objects are going with the scene, so the pointers are only forgotten here, not passed to
    // Destroy. toastObject_ must be null before EndToast below, which would otherwise destroy it.
    overlay_ = nullptr;
    pump_ = nullptr;
    toastObject_ = nullptr;
    // An action belongs to the screen that offered it.
    std::erase_if(toasts_, [](const Toast& t) { return static_cast<bool>(t.onAction); });
    if (toastShown_ && toast_.onAction) EndToast();
    dialogObject_ = nullptr;
    dialogShownId_ = 0;
    dialogs_.clear();
    pending_.clear();
    // pick_ is cleared before the hook runs, so OnPickEnded already sees that no pick is open. The
    // callback is dropped without being called.
    if (pick_) {
        pick_ = nullptr;
        OnPickEnded();
    }
}

// A completion queued in frame 100 runs in frame 101 at the earliest, even if Tick has yet to run
// in frame 100. This is what keeps callers from being called back from inside their own request.
void SceneShare::Later(std::function<void()> fn) {
    EnsureOverlay();
    pending_.push_back({engine_.time().frameCount, std::move(fn)});
}

void SceneShare::Tick() {
    const int64_t frame = engine_.time().frameCount;
    const double now = engine_.time().time;

    // The due completions are moved out before any of them runs, because one may call Later and so
    // grow pending_. What it adds carries the current frame and waits for a following Tick. Both
    // lists keep the order in which completions were queued.
    std::vector<Pending> due, waiting;
    for (Pending& p : pending_) (p.afterFrame < frame ? due : waiting).push_back(std::move(p));
    pending_ = std::move(waiting);
    // One failing completion must not hold back the others.
    for (Pending& p : due) Engine::Guard("share completion", p.fn);

    if (pick_) PollPick();
    OnTick();

    // The small allowance keeps rounding in the added times from holding a toast for one more
    // frame.
    if (toastShown_ && now >= toastShownAt_ + toast_.seconds - 1e-9) EndToast();
    // Follows the expiry check, so the next toast takes over in the same Tick as the old one ends.
    if (!toastShown_ && !toasts_.empty()) {
        toastShown_ = true;
        toast_ = std::move(toasts_.front());
        toastShownAt_ = now;
        toasts_.pop_front();
    }
    // Kept apart from starting the toast: a plain toast whose overlay went away gets a new object
    // here once there is an overlay again, with its original start time still counting.
    if (toastShown_ && !toastObject_ && overlay_) toastObject_ = BuildToast(toast_);

    if (dialogs_.empty()) {
        CloseDialogObject();
    } else if (!dialogObject_ || dialogShownId_ != dialogs_.front().id) {
        CloseDialogObject();
        if (overlay_) {
            dialogObject_ = BuildDialog(dialogs_.front());
            dialogShownId_ = dialogs_.front().id;
            // A toast floats over dialogs too, as on the phones.
            if (toastObject_) toastObject_->SetAsLastSibling();
        }
    }
}

// ---- toasts --------------------------------------------------------------------------

void SceneShare::ShowToast(const std::string& text, ToastLength length) {
    EnsureOverlay();
    // The empty label and null action mark a plain toast. Code elsewhere tests onAction to tell
    // the two kinds apart.
    toasts_.push_back(
        {text, length == ToastLength::Long ? kLongToastSeconds : kShortToastSeconds, {}, nullptr});
}

void SceneShare::ShowActionToast(const std::string& text, const std::string& actionLabel,
                                 std::function<void()> onAction) {
    EnsureOverlay();
    // The action belongs to what just happened: it goes first, and an older
    // offer of the same kind on screen or waiting has had its moment.
    std::erase_if(toasts_, [](const Toast& t) { return static_cast<bool>(t.onAction); });
    // A plain toast on screen is cut short as well and does not return; plain toasts still waiting
    // are kept and follow the new one.
    if (toastShown_) EndToast();
    toasts_.push_front({text, kActionToastSeconds, actionLabel, std::move(onAction)});
}

// Runs the action at most once: it is moved out and the toast ended first, so a second press finds
// nothing. False when no toast with an action is on screen.
bool SceneShare::PressToastAction() {
    if (!toastShown_ || !toast_.onAction) return false;
    std::function<void()> action = std::move(toast_.onAction);
    EndToast();
    Engine::Guard("toast action", action);
    return true;
}

void SceneShare::EndToast() {
    toastShown_ = false;
    toast_ = {};
    if (toastObject_) Destroy(toastObject_);
    toastObject_ = nullptr;
}

// Measures the action label first, then fits the text into the width that remains, and last sizes
// the box around both. Measured sizes are divided by the object's scale to turn pixels into layout
// units.
GameObject* SceneShare::BuildToast(const Toast& shown) {
    const std::string& text = shown.text;
    const float padX = 44, padY = 26;
    const Rect screen = overlay_->transform().rect();
    // On a screen 1080 units wide this is 928.8; the floor of 300 keeps some room for text on a
    // very narrow one.
    const float maxWidth = std::max(300.0f, screen.width * 0.86f);
    // Room for six lines: 38 * 1.4 * 6 = 319.2 units.
    const float maxTextHeight = kToastFontSize * 1.4f * 6;

    GameObject* toast = overlay_->CreateChild("Toast");
    RectTransform& t = toast->transform();
    t.anchorMin = t.anchorMax = {0.5f, 0};
    t.pivot = {0.5f, 0};
    t.anchoredPosition = {0, 220};
    auto* back = toast->AddComponent<Image>();
    back->color = Color(0.12f, 0.12f, 0.12f, 0.9f);
    back->raycastTarget = false;  // a toast never takes a tap meant for the screen below

    // An action sits at the end of the line (the start, right to left) and
    // takes only its own taps.
    float actionWidth = 0;
    GameObject* action = nullptr;
    if (shown.onAction) {
        action = Child(toast, "ToastAction", {0, 0}, {0, 1});
        auto* target = action->AddComponent<Image>();
        target->color = Color::clear();
        action->AddComponent<Button>()->onClick.AddListener([this] { PressToastAction(); });
        GameObject* actionLabel = Child(action, "ToastActionLabel", {0, 0}, {1, 1});
        Text* actionText =
            AddLabel(actionLabel, shown.actionLabel, kToastFontSize, Color(0.78f, 0.74f, 1.0f, 1), true);
        actionText->wrap = false;
        const TextFit fit = actionText->FitIn({maxWidth / 2, kToastFontSize * 2});
        const float scale = std::max(std::fabs(actionLabel->transform().lossyScale().y), 1e-6f);
        // A label measured at 180 pixels with a scale of 1.5 is 120 units wide, and 176 with the
        // 28 of room on either side. When the fit reports no lines, the estimate stands in.
        actionWidth = (fit.lines > 0 ? fit.width / scale
                                     : EstimateText(shown.actionLabel, kToastFontSize, maxWidth).widestLine) +
                      2 * 28;
    }
    const float gap = action ? 12 : 0;
    // With the 928.8 above and an action of 176, the text gets 928.8 - 88 - 176 - 12 = 652.8
    // units.
    const float textRoom = maxWidth - 2 * padX - actionWidth - gap;

    GameObject* label = Child(toast, "ToastText", {0, 0}, {1, 1});
    Text* labelText = AddLabel(label, text, kToastFontSize, Color::white());
    // The pill is as wide and as tall as the text laid out in it.
    const TextFit fit = labelText->FitIn({textRoom, maxTextHeight});
    float width = 0, height = 0;
    if (fit.lines > 0) {
        const float scale = std::max(std::fabs(label->transform().lossyScale().y), 1e-6f);
        width = fit.width / scale + 2 * padX + 2;
        height = std::min(fit.height / scale, maxTextHeight) + 2 * padY + 2;
    } else {
        const TextExtent extent = EstimateText(text, kToastFontSize, textRoom);
        width = extent.widestLine + 2 * padX;
        // Capped at six lines like the measured case, so a long text gives at most 6 * 38 * 1.3 +
        // 52 = 348.4 units.
        height = static_cast<float>(std::min(extent.lines, 6)) * kToastFontSize * 1.3f + 2 * padY;
    }
    width += actionWidth + gap;
    t.sizeDelta = {std::min(width, maxWidth), height};
    back->cornerRadius = std::min(height / 2, 48.0f);
    const bool mirrored = texts_.rightToLeft;
    const float actionSide = actionWidth + gap;
    // The room for the action is taken off the side where it sits: the left when mirrored, the
    // right otherwise.
    label->transform().SetOffsetMin({padX + (mirrored ? actionSide : 0), padY});
    label->transform().SetOffsetMax({-padX - (mirrored ? 0 : actionSide), -padY});
    if (action) {
        RectTransform& at = action->transform();
        const float inset = padX / 2;
        // Anchors and pivot share one edge of the toast, so the action keeps its distance from
        // that edge whatever width the toast gets.
        at.anchorMin = {mirrored ? 0.0f : 1.0f, 0};
        at.anchorMax = {mirrored ? 0.0f : 1.0f, 1};
        at.pivot = {mirrored ? 0.0f : 1.0f, 0.5f};
        at.sizeDelta = {actionWidth, 0};
        at.anchoredPosition = {mirrored ? inset : -inset, 0};
    }
    return toast;
}

// ---- dialogs -------------------------------------------------------------------------

void SceneShare::ShowAlert(const std::string& title, const std::string& message,
                           const std::string& buttonLabel,
                           std::function<void(const std::string&)> onButtonPressed) {
    // Binds a button's label to the completion, and allows for a missing completion, so the result
    // can serve as the action of either button.
    auto press = [onButtonPressed](const std::string& label) {
        return [onButtonPressed, label] {
            if (onButtonPressed) onButtonPressed(label);
        };
    };
    // The note is set only while a gallery save's completion runs, so an alert raised at another
    // time takes this plain path.
    if (savedFolderNote_.empty()) {
        AddDialog(title, message, buttonLabel, press(buttonLabel));
        return;
    }
    // The alert answering a gallery save: where the picture went, and a way to see it.
    const fs::path folder = savedFolderNote_;
    const std::string note = ShareTexts::Format(texts_.savedIn, folder.string());
    auto open = press(texts_.openFolder);
    // The second button opens the folder and then still completes the alert, passing its own
    // label, so the caller is answered whichever button is pressed.
    AddDialog(title, message.empty() ? note : message + "\n\n" + note, buttonLabel, press(buttonLabel),
              texts_.openFolder, [this, folder, open] {
                  OpenFolder(folder);
                  open();
              });
}

uint64_t SceneShare::AddDialog(const std::string& title, const std::string& message,
                               const std::string& buttonLabel, std::function<void()> onPress) {
    return AddDialog(title, message, buttonLabel, std::move(onPress), {}, nullptr);
}

// Queues the dialog and returns its id for RemoveDialog. An empty second label means a dialog with
// one button. Nothing is built until Tick finds the dialog at the front.
uint64_t SceneShare::AddDialog(const std::string& title, const std::string& message,
                               const std::string& buttonLabel, std::function<void()> onPress,
                               const std::string& secondLabel, std::function<void()> onSecondPress) {
    EnsureOverlay();
    const uint64_t id = nextDialogId_++;
    dialogs_.push_back(
        {id, title, message, buttonLabel, std::move(onPress), secondLabel, std::move(onSecondPress)});
    return id;
}

// This base version only records and logs the folder; a subclass overrides it to show the folder
// for real.
void SceneShare::OpenFolder(const fs::path& folder) {
    openedFolders_.push_back(folder);
    Debug::Log("Open the folder " + folder.string());
}

// Withdraws a dialog, on screen or still waiting, without running its actions. An id no longer in
// the queue changes nothing.
void SceneShare::RemoveDialog(uint64_t id) {
    std::erase_if(dialogs_, [id](const Dialog& d) { return d.id == id; });
    if (dialogShownId_ == id) CloseDialogObject();
}

const std::string& SceneShare::dialogTitle() const {
    // Returned by reference, so the empty string has to outlive the call. A reference into the
    // queue must not be kept once the queue changes.
    static const std::string none;
    return dialogs_.empty() ? none : dialogs_.front().title;
}

const std::string& SceneShare::dialogMessage() const {
    static const std::string none;
    return dialogs_.empty() ? none : dialogs_.front().message;
}

const std::string& SceneShare::dialogSecondButton() const {
    static const std::string none;
    return dialogs_.empty() ? none : dialogs_.front().secondLabel;
}

bool SceneShare::PressDialogButton() {
    return PressShown(false);
}

bool SceneShare::PressDialogSecondButton() {
    return PressShown(true);
}

// Answers the front dialog for the back key, the buttons and the Press methods alike. False when
// there is no dialog or the wanted second button does not exist; true even if the button has no
// action.
bool SceneShare::PressShown(bool second) {
    if (dialogs_.empty() || (second && dialogs_.front().secondLabel.empty())) return false;
    // The dialog leaves the queue before its action runs, so the action may add or press dialogs
    // without meeting this one again, and the local copy keeps the action alive meanwhile.
    Dialog pressed = std::move(dialogs_.front());
    dialogs_.pop_front();
    // A dialog can be answered before Tick has built it; then the object on screen, if there is
    // one, is not its own and stays.
    if (dialogShownId_ == pressed.id) CloseDialogObject();
    const auto& action = second ? pressed.onSecondPress : pressed.onPress;
    if (action) action();
    return true;
}

void SceneShare::CloseDialogObject() {
    if (dialogObject_) {
        // The button may still see this frame's release; it must not reach a closed dialog.
        for (const char* name : {"DialogButton", "DialogSecondButton"})
            if (GameObject* b = dialogObject_->Find(name))
                if (auto* button = b->GetComponent<Button>()) button->onClick.RemoveAllListeners();
        Destroy(dialogObject_);
    }
    dialogObject_ = nullptr;
    dialogShownId_ = 0;
}

// Creates the labels, measures their heights at the final text width, and sizes the panel to fit.
// The title and message are limited so that the panel keeps to 85% of the screen height wherever
// its fixed parts leave room for that.
GameObject* SceneShare::BuildDialog(const Dialog& dialog) {
    const Rect screen = overlay_->transform().rect();
    const float width = std::min(860.0f, screen.width * 0.9f);
    const float pad = 40, top = 48, gap = 24, buttonHeight = 110;
    const float textWidth = width - 2 * pad;
    const float maxHeight = screen.height * 0.85f;

    // A dim layer over the whole screen: the dialog is modal, taps around it go nowhere.
    GameObject* root = Child(overlay_, "Dialog", {0, 0}, {1, 1});
    auto* dim = root->AddComponent<Image>();
    dim->color = Color(0, 0, 0, 0.5f);

    GameObject* panel = root->CreateChild("DialogPanel");
    auto* back = panel->AddComponent<Image>();
    back->color = Color::white();
    back->cornerRadius = 36;

    // The labels come first, so that the panel can be sized to their texts as
    // the renderer lays them out at the dialog's width.
    GameObject* titleObject = Child(panel, "DialogTitle", {0, 1}, {1, 1});
    Text* title = AddLabel(titleObject, dialog.title, kDialogTitleSize, kInk, true);
    GameObject* messageObject = Child(panel, "DialogMessage", {0, 0}, {1, 1});
    Text* message = AddLabel(messageObject, dialog.message, kDialogMessageSize, Color(0.3f, 0.3f, 0.34f, 1));
    // Returns a height in layout units, never above the limit: 0 for an empty text, the measured
    // height if the fit reports lines, and the estimate otherwise.
    auto measure = [&](const Text& label, float fontSize, float limit) {
        if (label.text.empty()) return 0.0f;
        const TextFit fit = label.FitIn({textWidth, limit});
        if (fit.lines == 0) {
            const TextExtent extent = EstimateText(label.text, fontSize, textWidth);
            return std::min(limit, static_cast<float>(extent.lines) * fontSize * 1.3f);
        }
        const float scale = std::max(std::fabs(label.rectTransform().lossyScale().y), 1e-6f);
        // A pixel of room against rounding between layout units and pixels.
        return std::min(limit, fit.height / scale + 2);
    };
    // Everything but the two texts: 48 + 24 + 40 + 110 + 40 = 262 units. On a screen 1920 high the
    // panel may reach 1632, so the title gets at most (1632 - 262) / 3, about 457, and the message
    // what is then left.
    const float fixed = top + gap + pad + buttonHeight + pad;
    const float titleHeight = measure(*title, kDialogTitleSize, std::max(0.0f, (maxHeight - fixed) / 3));
    const float messageHeight =
        measure(*message, kDialogMessageSize, std::max(0.0f, maxHeight - fixed - titleHeight));
    const float height = fixed + titleHeight + messageHeight;
    panel->transform().sizeDelta = {width, height};

    titleObject->transform().pivot = {0.5f, 1};
    titleObject->transform().anchoredPosition = {0, -top};
    titleObject->transform().sizeDelta = {-2 * pad, titleHeight};
    // These insets and the height above must agree: 190 below the message and 72 plus the title
    // above it make up the fixed 262 and the title, leaving exactly messageHeight.
    messageObject->transform().SetOffsetMin({pad, pad + buttonHeight + pad});
    messageObject->transform().SetOffsetMax({-pad, -(top + titleHeight + gap)});

    // One button in the middle; with two, the first takes the side a reader
    // ends on: the right in a left-to-right language, the left otherwise.
    const bool two = !dialog.secondLabel.empty();
    const float buttonWidth = two ? (textWidth - gap) / 2 : std::min(textWidth, 420.0f);
    // Distance of each button's centre from the middle. In a panel of 860 the text width is 780,
    // the buttons are (780 - 24) / 2 = 378 wide and the centres lie at 201 either way, which
    // leaves the gap of 24 between them.
    const float side = (buttonWidth + gap) / 2;
    const float firstX = two ? (texts_.rightToLeft ? -side : side) : 0;
    const uint64_t id = dialog.id;
    auto addButton = [&](const char* name, const std::string& label, float x, bool primary, bool second) {
        GameObject* buttonObject = panel->CreateChild(name);
        RectTransform& bt = buttonObject->transform();
        bt.anchorMin = bt.anchorMax = {0.5f, 0};
        bt.pivot = {0.5f, 0};
        bt.anchoredPosition = {x, pad};
        bt.sizeDelta = {buttonWidth, buttonHeight};
        auto* face = buttonObject->AddComponent<Image>();
        face->color = primary ? kAccent : kAccentSoft;
        face->cornerRadius = buttonHeight / 2;
        auto* button = buttonObject->AddComponent<Button>();
        button->onClick.AddListener([this, id, second] {
            // The listener remembers its dialog's id, so a late click cannot answer another dialog
            // that has since come to the front.
            if (!dialogs_.empty() && dialogs_.front().id == id) PressShown(second);
        });
        GameObject* text =
            Child(buttonObject, second ? "DialogSecondButtonLabel" : "DialogButtonLabel", {0, 0}, {1, 1});
        text->transform().SetOffsetMin({24, 8});
        text->transform().SetOffsetMax({-24, -8});
        AddLabel(text, label, 42, primary ? Color::white() : kAccent, true)->wrap = false;
    };
    addButton("DialogButton", dialog.buttonLabel, firstX, true, false);
    if (two) addButton("DialogSecondButton", dialog.secondLabel, -firstX, false, true);
    return root;
}

// ---- the gallery ---------------------------------------------------------------------

void SceneShare::SaveToGallery(const Texture2D& texture, std::function<void(bool saved)> onFinished) {
    SaveToGallery(texture, png::PictureText{}, std::move(onFinished));
}

void SceneShare::SaveToGallery(const Texture2D& texture, const png::PictureText& text,
                               std::function<void(bool saved)> onFinished) {
    // The picture is taken during the call, as the phone plugins copy it before returning.
    const bool saved = WriteToGallery(texture, text);
    // Captured now, because another save could change lastSavedFile_ before the completion runs.
    // It stays empty after a failure, so an alert then names no folder.
    const fs::path folder = saved ? lastSavedFile_.parent_path() : fs::path();
    Later([this, onFinished, saved, folder] {
        // An alert shown from the completion names the folder the picture went to.
        savedFolderNote_ = folder;
        Engine::Guard("gallery save completion", [&] {
            if (onFinished) onFinished(saved);
        });
        // Left set, the note would turn later, unrelated alerts into ones about this folder.
        savedFolderNote_.clear();
    });
}

// The filter for the cleanup below: both the prefix and the extension must match, so other files
// in a shared pictures folder are passed over.
bool SceneShare::IsGalleryName(std::string_view name) {
    return name.starts_with(kGalleryPrefix) && name.ends_with(".png");
}

void SceneShare::RemoveLeftoverGalleryTemporaries() const {
    std::error_code ec;
    // Before the first save the folder may not exist yet, and then there is nothing to clean. It
    // is not created here.
    if (!fs::is_directory(galleryDir_, ec)) return;
    AtomicFile::RemoveLeftoverTemporaries(galleryDir_, kGalleryLeftoverAge, IsGalleryName);
}

// Encodes first, so a picture that cannot be encoded leaves no new folder behind. lastSavedFile_
// changes only on success.
bool SceneShare::WriteToGallery(const Texture2D& texture, const png::PictureText& text) {
    const std::vector<uint8_t> png = png::WithText(ImageCodec::EncodePng(texture), text);
    if (png.empty()) {
        Debug::LogError("The picture was not saved to the gallery: it could not be encoded");
        return false;
    }
    std::error_code ec;
    fs::create_directories(galleryDir_, ec);
    // This check decides, not the error of the call before it: what counts is that a folder stands
    // there now.
    if (!fs::is_directory(galleryDir_, ec)) {
        Debug::LogError("The picture was not saved to the gallery: cannot create the folder " +
                        galleryDir_.string());
        return false;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = kGalleryPrefix + std::string(stamp);
    // The picture takes the first free name of this second. It is created
    // only where nothing stands (a picture, a link), so that a second copy of
    // the program saving in the same second takes the next name instead of
    // replacing this picture.
    fs::path file;
    for (int n = 1;; ++n) {
        // The first try has no number and the second ends in "-2", so there is no "-1".
        file = galleryDir_ / (n == 1 ? base + ".png" : base + "-" + std::to_string(n) + ".png");
        bool taken = false;
        IoResult written = AtomicFile::WriteNew(file, png, &taken);
        if (written) break;
        // Only a taken name is worth another try. Other errors, such as a full disk, would meet
        // the next name too, so they end the save at once; the limit keeps the loop finite.
        if (!taken || n >= kMaxGalleryTries) {
            Debug::LogError("The picture was not saved to the gallery: " + written.error);
            return false;
        }
    }
    lastSavedFile_ = file;
    Debug::Log("Saved the picture to " + file.string());
    return true;
}

// ---- the picker ----------------------------------------------------------------------

void SceneShare::PickImage(float scale, Vector2 popoverPosition, PickCallback onPicked) {
    // A second request is turned down with a reason and leaves the open pick as it is.
    if (pick_) {
        Later([onPicked] {
            if (onPicked) onPicked("a picture is already being chosen", nullptr);
        });
        return;
    }
    EnsureOverlay();
    // A set pick_ is what marks a pick as open, so a missing callback is replaced by one that does
    // nothing.
    pick_ = onPicked ? std::move(onPicked) : [](const std::string&, TexturePtr) {};
    OnPickStarted();
}

bool SceneShare::AnswerPick(const fs::path& file) {
    if (!pick_) {
        Debug::Log("No picture was asked for; " + file.string() + " is ignored");
        return false;
    }
    PickCallback done = std::move(pick_);
    // A moved-from std::function need not be empty, so it is cleared by hand. It must be clear
    // before OnPickEnded and the completion, which may ask for another picture.
    pick_ = nullptr;
    OnPickEnded();
    // The file is read when the completion runs, not now, so it has to stay in place until a later
    // frame.
    Later([done, file] {
        DecodedImage image = LoadPicture(file);
        if (!image) Debug::LogError("The chosen picture cannot be used: " + image.error);
        done(image.error, image.texture);
    });
    return true;
}

// Ends the pick without a picture; the callback gets the reason and a null image. False when no
// pick was open.
bool SceneShare::AnswerPickCancelled(const std::string& reason) {
    if (!pick_) return false;
    PickCallback done = std::move(pick_);
    pick_ = nullptr;
    OnPickEnded();
    Later([done, reason] { done(reason, nullptr); });
    return true;
}

// Failures come back as a null texture with an error text, which AnswerPick hands to the callback
// as the reason.
DecodedImage SceneShare::LoadPicture(const fs::path& file) {
    const DecodeLimits limits;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return {nullptr, file.string() + " is not a file"};
    const auto size = fs::file_size(file, ec);
    if (ec) return {nullptr, "cannot read " + file.string() + ": " + ec.message()};
    // Checked before reading, so that a huge file is never loaded into memory.
    if (size > limits.maxFileBytes)
        return {nullptr,
                file.string() + " is larger than " + std::to_string(limits.maxFileBytes >> 20) + " MiB"};
    DecodedImage image = ImageCodec::DecodeFile(file, limits);
    // Names the texture after the file without folder or extension: "cat.png" gives "cat".
    if (image) image.texture->name = file.stem().string();
    return image;
}

// ---- the share sheet -----------------------------------------------------------------

void SceneShare::ShareFile(const std::string& text, const std::string& filePath,
                           const std::vector<std::string>&, Vector2,
                           std::function<void(bool completed)> onFinished) {
    // Recorded before the file is checked, so a share that fails is counted and remembered too.
    lastShareText_ = text;
    lastShareFile_ = filePath;
    ++shareCount_;
    // Wraps a missing completion, so ShowShareSheet and its overrides can call what they get
    // without a check.
    std::function<void(bool)> finish = [onFinished](bool completed) {
        if (onFinished) onFinished(completed);
    };
    std::error_code ec;
    if (!fs::is_regular_file(filePath, ec)) {
        Debug::LogError("Nothing to share: " + filePath + " is not a file");
        Later([finish] { finish(false); });
        return;
    }
    // The share sheet's content goes to the log as well: headless runs and
    // their tests have no other way to see what was offered.
    Debug::Log("Share sheet: " + filePath + " with the text: " + text);
    ShowShareSheet(text, filePath, std::move(finish));
}

// This base version shows nothing and reports the share as completed in a later frame.
void SceneShare::ShowShareSheet(const std::string&, const std::string&,
                                std::function<void(bool)> onFinished) {
    Later([onFinished] { onFinished(true); });
}

}  // namespace engine
