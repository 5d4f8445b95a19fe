#include "app/AboutScene.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>

#include "app/Ui.h"
#include "localisation/Keys.h"
#include "localisation/Local.h"
#include "localisation/LocalizationUI.h"
#include "platform/Platform.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Material.h"
#include "platform/engine/Time.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/RectMask.h"
#include "platform/engine/widgets/ScrollRect.h"
#include "platform/engine/widgets/Text.h"
#include "platform/plugins/ColorPickerGradient.h"
#include "platform/sdl/text/TextLayout.h"
#include "platform/services/ResourceStore.h"
#include "screens/BackGroundEffect.h"
#include "screens/IconRotater.h"
#include "screens/LevelLoader.h"
#include "screens/MoveBetweenTwoPoints.h"
#include "screens/OpenBrowser.h"
#include "screens/Rater.h"
#include "screens/RenderColor.h"
#include "screens/VKButton.h"

#ifndef AVATAR_VERSION
// Used when the build defines no version; the version line then ends in 0.
#define AVATAR_VERSION "0"
#endif

using namespace engine;
using namespace ui;

namespace {

constexpr float kMargin = 40;
constexpr float kPadding = 24;
constexpr float kGap = 16;
// The header with the turning icon: as tall as the screen leaves room for up
// to this, and left out where less than the least would be left.
constexpr float kHeader = 420;
constexpr float kLeastHeader = 180;
// Stacked, the licences keep at least this much in view.
constexpr float kLeastLicences = 300;
// Taller than this times its width, a screen stacks the two cards; a squarer
// one sets them side by side.
constexpr float kStackedAspect = 1.3f;
const char* const kAppName = "Avatar Maker";

// The back key leaves the About screen, as its back button does.
class AboutChrome : public ComponentOf<AboutChrome> {
  public:
    AboutChrome() = default;
    // Never on a template, so never copied.
    AboutChrome(const AboutChrome&) = delete;

    LevelLoader* loader = nullptr;

  protected:
    void Update() override {
        if (loader && Input::GetKeyDown(KeyCode::Escape)) loader->LoadLevel(kEditorSceneName);
    }
};

// An avatar part drifting between two points of the header, given as fractions
// of the header's rectangle: the mover needs world points, which follow the
// layout whenever the screen changes.
struct Drifter {
    MoveBetweenTwoPoints* mover = nullptr;
    Vector2 from, to;
    // The ends as PlaceDrifters last computed them. They are equal until its first run, which is
    // how it recognises a part not yet placed.
    Vector3 worldFrom, worldTo;
};

// Lays the screen out for its shape: on a tall screen the card with the name
// and the buttons on top and the licences below it, on a square or wide one
// side by side. The card stacks its active children from the top, so the
// maker page button, when it is hidden, leaves no gap; its header gives up
// height first (and goes where too little would be left), and its buttons
// and lines are as wide as the card allows, so that everything of the card
// stays on the screen. The licences scroll in their own card, measured so
// that they scroll exactly as far as they reach.
class AboutLayout : public ComponentOf<AboutLayout> {
  public:
    AboutLayout() = default;
    // Never on a template, so never copied.
    AboutLayout(const AboutLayout&) = delete;

    GameObject* column = nullptr;
    // Read from the right: the back button at the top right, and on a wide
    // screen the column on the right of the licences.
    bool rightToLeft = false;
    RectTransform* header = nullptr;
    GameObject* licenceCard = nullptr;
    RectTransform* licenceContent = nullptr;
    Text* licenceText = nullptr;
    std::vector<Drifter> drifters;
    // The column's lines and buttons with the width each is made with.
    std::vector<std::pair<RectTransform*, float>> fitted;
    // The top row (back button and title) and the header's icon with its disc.
    RectTransform* topRow = nullptr;
    RectTransform* backButton = nullptr;
    RectTransform* title = nullptr;
    std::vector<RectTransform*> icon;

    // Lays the screen out for the current screen size; again only when the
    // size or the set of shown buttons has changed.
    void Layout();

  protected:
    // Before the first Update, so the drifting parts start from their places.
    void Start() override { Layout(); }
    void LateUpdate() override { Layout(); }

  private:
    float StackColumn(float width, float height);
    void PlaceTopRow(float width);
    void PlaceDrifters();
    void MeasureLicences(float scale);

    // No real size, scale or count is -1, so the first Layout call gets past the comparison.
    Vector2 lastSize_{-1, -1};
    float lastScale_ = -1;
    int lastActive_ = -1;
};

void AboutLayout::Layout() {
    if (!column || !licenceCard) return;
    const Vector2 size = rectTransform().rect().size();
    const float scale = rectTransform().localScale.y;
    int active = 0;
    for (const auto& child : column->children())
        if (&child->transform() != header) active += child->activeSelf() ? 1 : 0;
    if (size == lastSize_ && scale == lastScale_ && active == lastActive_) return;
    lastSize_ = size;
    lastScale_ = scale;
    lastActive_ = active;
    const bool stacked = size.y > kStackedAspect * size.x;

    const float columnWidth = stacked ? size.x - 2 * kMargin : size.x / 2 - kMargin - kMargin / 2;
    const float room = stacked ? size.y - 2 * kMargin - kGap - kLeastLicences : size.y - 2 * kMargin;
    const float columnHeight = StackColumn(columnWidth, room);
    const float start = rightToLeft ? 1.0f : 0.0f;
    RectTransform& col = column->transform();
    col.anchorMin = {start, 1};
    col.anchorMax = {start, 1};
    col.pivot = {start, 1};
    col.sizeDelta = {columnWidth, columnHeight};
    col.anchoredPosition = {rightToLeft ? -kMargin : kMargin, -kMargin};

    RectTransform& card = licenceCard->transform();
    const float inner = stacked ? kMargin : kMargin / 2;
    card.anchorMin = {stacked || rightToLeft ? 0.0f : 0.5f, 0};
    card.anchorMax = {stacked || !rightToLeft ? 1.0f : 0.5f, 1};
    card.pivot = {0.5f, 0.5f};
    card.sizeDelta = {0, 0};
    card.anchoredPosition = {0, 0};
    card.SetOffsetMin({rightToLeft ? kMargin : inner, kMargin});
    card.SetOffsetMax(
        {rightToLeft ? -inner : -kMargin, -(stacked ? kMargin + columnHeight + kGap : kMargin)});

    PlaceDrifters();
    MeasureLicences(scale);
}

// The title beside the back button, or under it where the card is too
// narrow for both in one row.
void AboutLayout::PlaceTopRow(float width) {
    if (!topRow || !backButton || !title) return;
    constexpr float kRow = 100, kTitleRow = 72, kLeastTitle = 360;
    const float backRight = kPadding + backButton->sizeDelta.x + kPadding;
    const bool under = width - backRight - kPadding < kLeastTitle;
    topRow->sizeDelta.y = under ? kRow + kTitleRow : kRow;
    const float start = rightToLeft ? 1.0f : 0.0f;
    backButton->anchorMin = backButton->anchorMax = backButton->pivot = {start, 1};
    backButton->anchoredPosition = {rightToLeft ? -kPadding : kPadding,
                                    -(kRow - backButton->sizeDelta.y) / 2};
    title->anchorMin = {0, under ? 0.0f : 1.0f};
    title->anchorMax = {1, 1};
    // The title keeps clear of the back button on its side.
    const float beside = under ? kPadding : backRight;
    title->SetOffsetMin({rightToLeft ? kPadding : beside, under ? 0 : -kRow});
    title->SetOffsetMax({rightToLeft ? -beside : -kPadding, under ? -kRow : 0});
}

float AboutLayout::StackColumn(float width, float height) {
    for (auto& [t, designWidth] : fitted)
        if (t) t->sizeDelta.x = std::min(designWidth, width - 2 * kPadding);
    PlaceTopRow(width);
    // What the column needs without its header, and so what the header may have.
    float y = kPadding;
    int rows = 0;
    for (const auto& child : column->children()) {
        if (!child->activeSelf() || &child->transform() == header) continue;
        y += child->transform().sizeDelta.y;
        ++rows;
    }
    const float without = y + (rows - 1) * kGap + kPadding;
    const float headerHeight = std::min(kHeader, height - without - kGap);
    if (header) {
        header->gameObject()->SetActive(headerHeight >= kLeastHeader);
        header->sizeDelta.y = std::max(headerHeight, kLeastHeader);
        // The icon keeps clear of the drifting parts at the header's sides.
        const float iconScale = std::min({1.0f, 0.4f * width / 260, 0.62f * header->sizeDelta.y / 260});
        for (RectTransform* t : icon)
            if (t) t->localScale = {iconScale, iconScale, 1};
    }
    y = kPadding;
    for (const auto& child : column->children()) {
        if (!child->activeSelf()) continue;
        RectTransform& t = child->transform();
        t.anchorMin.y = t.anchorMax.y = 1;
        t.pivot.y = 1;
        t.anchoredPosition.y = -y;
        y += t.sizeDelta.y + kGap;
    }
    return y - kGap + kPadding;
}

void AboutLayout::PlaceDrifters() {
    if (!header) return;
    const Affine2 m = header->LocalToWorld();
    const Rect r = header->rect();
    for (Drifter& d : drifters) {
        if (!d.mover) continue;
        // Fractions count from the rectangle's min corner: {0.10, 0.80} in a header of 1000 by 420
        // is min plus (100, 336).
        const Vector3 a = m.Apply(r.min() + r.size().Scale(d.from));
        const Vector3 b = m.Apply(r.min() + r.size().Scale(d.to));
        // A part on its way back keeps going back.
        const bool back = !(d.worldFrom == d.worldTo) && d.mover->Point1 == d.worldTo;
        // A mover whose Point1 holds the old worldTo has its ends exchanged, so the new ends go in
        // exchanged as well. The exact comparison works because those values were written here. On
        // the first run both old ends are equal, back is false and the part starts at its from
        // point.
        d.mover->Point1 = back ? b : a;
        d.mover->Point2 = back ? a : b;
        d.worldFrom = a;
        d.worldTo = b;
    }
}

// Finds the height of the wrapped text by rendering it at its pixel size and dividing the result
// by the scale. At scale 0.5 a width of 800 units is 400 pixels and font size 30 becomes 15; an
// offset and texture height of 900 pixels together then make 1800 units. The scale check also
// guards that division.
void AboutLayout::MeasureLicences(float scale) {
    Engine* e = gameObject()->engine();
    if (!licenceText || !licenceContent || !e || !e->textRasterizer() || scale <= 0) return;
    const float width = licenceText->rectTransform().rect().width;
    const int widthPixels = static_cast<int>(std::lround(width * scale));
    float height = 0;
    if (!licenceText->text.empty() && widthPixels > 0) {
        // Takes size, alignment and language from the Text itself: other values could break the
        // lines elsewhere and give a wrong height.
        TextStyle style;
        style.fontSize = licenceText->fontSize * scale;
        style.alignment = licenceText->alignment;
        style.wrap = true;
        style.language = licenceText->language;
        RasterizedText out = e->textRasterizer()->Render(licenceText->text, style, widthPixels, 1);
        if (out.texture) height = (out.offsetY + out.texture->height()) / scale;
    }
    // The extra padding matches the bottom inset BuildLicences gives the text, so the text keeps
    // its full measured height. Empty notes leave just the 24 units of padding.
    licenceContent->sizeDelta.y = height + kPadding;
}

// Dropping the carriage return matters for files with Windows line ends: getline leaves it on the
// line, and a blank line would otherwise not count as empty.
std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Plain text of a Markdown cell or line: no code marks, no angle brackets
// around addresses, no emphasis.
std::string Plain(std::string s) {
    // Only doubled asterisks go, a single one stays: "**Hats** (`hat_1`) 2*3" becomes "Hats
    // (hat_1) 2*3".
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '`' || c == '<' || c == '>') continue;
        if (c == '*' && i + 1 < s.size() && s[i + 1] == '*') {
            ++i;
            continue;
        }
        out += c;
    }
    return Trim(out);
}

// Takes off one outer bar at each end before splitting, as the leading one would otherwise yield
// an empty first cell. "| a | | c |" gives "a", "" and "c": an empty cell in the middle is kept,
// so the later ones hold their index.
std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::string inner = Trim(row);
    if (!inner.empty() && inner.front() == '|') inner.erase(0, 1);
    if (!inner.empty() && inner.back() == '|') inner.pop_back();
    std::stringstream in(inner);
    std::string cell;
    while (std::getline(in, cell, '|')) cells.push_back(Trim(cell));
    return cells;
}

// Matches the rule under a table's header, such as "---" or ":-:" in each cell. An empty cell
// fails the test, so a blank row is not taken for a rule.
bool IsSeparator(const std::vector<std::string>& cells) {
    return !cells.empty() && std::all_of(cells.begin(), cells.end(), [](const std::string& c) {
        return !c.empty() && c.find_first_not_of("-: ") == std::string::npos;
    });
}

GameObject* ColumnPill(GameObject* column, AboutLayout* layout, const std::string& name,
                       const std::string& key, const std::string& text, bool primary,
                       std::vector<GameObject*>& labels) {
    GameObject* o = Box(column, name, {0.5f, 1}, {760, 110});
    layout->fitted.emplace_back(&o->transform(), 760.0f);
    PillButton(o, key, text, primary ? colors::kAccent : colors::kAccentSoft,
               primary ? colors::kSurface : colors::kAccent, 40);
    labels.push_back(o->GetChild(0));
    return o;
}

// The app's icon turning slowly, with a few avatar parts drifting about it.
// Three of the parts share one material, recoloured through RenderColor.
void BuildHeader(GameObject* column, AboutLayout* layout) {
    GameObject* header = Area(column, "aboutHeader", {0, 1}, {1, 1});
    header->transform().sizeDelta = {0, kHeader};
    layout->header = &header->transform();

    ResourceStore* resources = Platform::Get().resources;
    auto sprite = [resources](const std::string& path) {
        return resources ? resources->LoadSprite(path) : nullptr;
    };

    auto shared = std::make_shared<Material>();
    shared->name = "aboutParts";
    struct Part {
        const char* picture;
        Vector2 from, to;
        float seconds;
        bool tinted;
    } parts[] = {{"images/accessories_1", {0.10f, 0.80f}, {0.26f, 0.66f}, 3.2f, true},
                 {"images/accessories_4", {0.90f, 0.82f}, {0.74f, 0.68f}, 3.8f, true},
                 {"images/hairfront_4", {0.12f, 0.20f}, {0.27f, 0.34f}, 4.4f, true},
                 {"images/glasses_3", {0.89f, 0.22f}, {0.74f, 0.34f}, 3.5f, false}};
    RenderColor* tint = nullptr;
    for (const Part& p : parts) {
        GameObject* o = Box(header, "aboutPart", {0, 0}, {130, 130});
        o->transform().pivot = {0.5f, 0.5f};
        auto* image = o->AddComponent<Image>();
        image->sprite = sprite(p.picture);
        image->preserveAspect = true;
        image->raycastTarget = false;
        if (p.tinted) image->sharedMaterial = shared;
        auto* mover = o->AddComponent<MoveBetweenTwoPoints>();
        mover->moveTime = p.seconds;
        layout->drifters.push_back({mover, p.from, p.to, {}, {}});
        if (p.tinted && !tint) tint = o->AddComponent<RenderColor>();
    }
    // One write recolours every part that shares the material.
    if (tint) tint->SetColor(Color(0.66f, 0.60f, 0.99f, 1));

    GameObject* disc = Box(header, "aboutIconBack", {0.5f, 0.5f}, {260, 260});
    disc->transform().pivot = {0.5f, 0.5f};
    Fill(disc, colors::kAccentSoft, 130)->raycastTarget = false;
    GameObject* icon = Box(header, "aboutIcon", {0.5f, 0.5f}, {200, 200});
    layout->icon = {&disc->transform(), &icon->transform()};
    icon->transform().pivot = {0.5f, 0.5f};
    auto* iconImage = icon->AddComponent<Image>();
    iconImage->sprite = sprite("icons/head_fill");
    iconImage->preserveAspect = true;
    iconImage->raycastTarget = false;
    if (!iconImage->sprite) iconImage->color = colors::kAccent;
    icon->AddComponent<IconRotater>();
}

void BuildLicences(GameObject* root, AboutLayout* layout, std::vector<GameObject*>& labels) {
    GameObject* card = Area(root, "aboutLicences", {0, 0}, {1, 1});
    Fill(card, Color(1, 1, 1, 0.88f), 40);
    GameObject* heading = Area(card, "licences", {0, 1}, {1, 1}, {kPadding + 8, -100}, {-kPadding - 8, -16});
    Label(heading, 44, colors::kInk, TextAnchor::MiddleCenter, true)->text = "Art and licences";
    labels.push_back(heading);

    // The viewport begins 108 units below the card's top, 8 below the heading's lower edge at 100.
    GameObject* viewport =
        Area(card, "licenceViewport", {0, 0}, {1, 1}, {kPadding + 8, kPadding}, {-kPadding - 8, -108});
    viewport->AddComponent<RectMask>();
    Fill(viewport, Color::clear());  // takes the drags between the lines
    GameObject* content = viewport->CreateChild("licenceContent");
    RectTransform& ct = content->transform();
    // Anchored and pivoted at the top, so the content grows downwards when MeasureLicences
    // replaces the zero height.
    ct.anchorMin = {0, 1};
    ct.anchorMax = {1, 1};
    ct.pivot = {0, 1};
    ct.sizeDelta = {0, 0};
    ct.anchoredPosition = {0, 0};
    auto* scroll = viewport->AddComponent<ScrollRect>();
    scroll->content = &ct;
    scroll->viewport = &viewport->transform();

    GameObject* textObject = Area(content, "licenceText", {0, 0}, {1, 1}, {0, kPadding}, {0, 0});
    Text* text = Label(textObject, 30, colors::kInkSoft, TextAnchor::UpperLeft);
    // The notes are in English whatever the screen's language.
    text->language = "en";
    // Stays empty when the store or the notes are missing; the card is then shown with its heading
    // alone.
    std::string notes;
    if (ResourceStore* resources = Platform::Get().resources) {
        if (auto asset = resources->LoadText("LICENSES")) {
            for (const std::string& entry : ArtLicenceNotes(asset->text))
                notes += (notes.empty() ? "" : "\n\n") + entry;
        } else {
            Debug::LogWarning("The licence notes LICENSES.txt are not in the packaged data");
        }
    }
    text->text = notes;

    // Layout does nothing while licenceCard is null, so these pointers must be set before
    // BuildAboutScene calls it.
    layout->licenceCard = card;
    layout->licenceContent = &ct;
    layout->licenceText = text;
}

}  // namespace

// Reads line by line and collects table rows and paragraphs apart, so the rows come first in the
// result wherever the text stood. Without a matching heading the result is empty.
std::vector<std::string> ArtLicenceNotes(const std::string& markdown) {
    std::vector<std::string> rows, paragraphs;
    std::istringstream in(markdown);
    std::string line, paragraph;
    bool inSection = false, headerRowSeen = false;
    // Ends the paragraph being gathered. It is called at a blank line, a table row, a heading and
    // the end of the input, and does nothing when no text is waiting.
    auto flush = [&] {
        if (!paragraph.empty()) paragraphs.push_back(Plain(paragraph));
        paragraph.clear();
    };
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (t.rfind("#", 0) == 0) {
            flush();
            // Any line starting with # ends the section once inside it, a deeper subheading
            // included.
            if (inSection) break;
            inSection = t.rfind("## ", 0) == 0 && t.find("Artwork") != std::string::npos;
            continue;
        }
        if (!inSection) continue;
        if (t.empty()) {
            flush();
        } else if (t.front() == '|') {
            flush();
            const std::vector<std::string> cells = Cells(t);
            // Tested before the header check, so a rule is never taken for the header row. That
            // flag is set once for the section: only its first other row is dropped as a header.
            if (IsSeparator(cells)) continue;
            if (!headerRowSeen) {
                headerRowSeen = true;
                continue;
            }
            std::string entry;
            for (size_t i = 0; i < cells.size(); ++i) {
                const std::string cell = Plain(cells[i]);
                if (cell.empty()) continue;
                // "| hats | old sketches | studio | free |" becomes "Hats: old sketches — studio —
                // free" once the first letter is raised. Empty cells are skipped with their
                // separator, so none is left dangling.
                entry += entry.empty() ? cell : (i == 1 ? ": " : " — ") + cell;
            }
            if (!entry.empty()) {
                // The cast to unsigned char is needed because toupper is undefined for a negative
                // char, which bytes of non-ASCII text can be.
                entry[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0])));
                rows.push_back(entry);
            }
        } else {
            // Wrapped source lines are joined with a space, leaving the line breaks to the text
            // widget.
            paragraph += (paragraph.empty() ? "" : " ") + t;
        }
    }
    // Saves the last paragraph when the file ends inside the section.
    flush();
    rows.insert(rows.end(), paragraphs.begin(), paragraphs.end());
    return rows;
}

AboutScene BuildAboutScene(Engine& engine, const AboutLinks& links) {
    AboutScene scene;
    GameObject* root = engine.CreateRoot(kAboutSceneName);
    root->AddComponent<Canvas>();
    scene.root = root;
    std::vector<GameObject*> labels;

    // A gradient that slowly changes colour, one corner at a time.
    GameObject* background = Area(root, "aboutBackground", {0, 0}, {1, 1});
    ColorPickerGradient::AddTo(background, {Color(0.80f, 0.76f, 0.98f, 1), Color(0.99f, 0.86f, 0.80f, 1),
                                            Color(0.78f, 0.93f, 0.98f, 1), Color(0.96f, 0.94f, 0.99f, 1)});
    background->AddComponent<BackGroundEffect>();

    auto* layout = root->AddComponent<AboutLayout>();
    layout->rightToLeft =
        TextLayout::IsRightToLeftLanguage(Local::TextLanguage(Local::getInstance().language()));
    GameObject* column = Area(root, "aboutCard", {0, 1}, {1, 1});
    Fill(column, Color(1, 1, 1, 0.84f), 40);
    layout->column = column;

    // The column, from the top: back button and title, icon, name, version, buttons.
    GameObject* top = Area(column, "aboutTop", {0, 1}, {1, 1});
    top->transform().sizeDelta = {0, 100};
    GameObject* back = Box(top, "aboutBack", {0, 0.5f}, {240, 96}, {kPadding, 0});
    Button* backButton = PillButton(back, "backbutton", "Back", colors::kAccentSoft, colors::kAccent, 38);
    auto* loader = back->AddComponent<LevelLoader>();
    backButton->onClick.AddListener([loader] { loader->LoadLevel(kEditorSceneName); });
    labels.push_back(back->GetChild(0));
    scene.backButton = back;
    GameObject* title = Area(top, "abouttitle", {0, 0}, {1, 1}, {240 + 2 * kPadding, 0}, {-kPadding, 0});
    layout->topRow = &top->transform();
    layout->backButton = &back->transform();
    layout->title = &title->transform();
    Label(title, 48, colors::kInk, TextAnchor::MiddleCenter, true)->text = "About the app";
    labels.push_back(title);

    BuildHeader(column, layout);

    GameObject* name = Box(column, "appName", {0.5f, 1}, {900, 90});
    // The app's name as the window's title and the desktop entry give it.
    Label(name, 60, colors::kInk, TextAnchor::MiddleCenter, true)->text =
        Local::TextOr(Keys::appname, kAppName);
    layout->fitted.emplace_back(&name->transform(), 900.0f);
    GameObject* version = Box(column, "appVersion", {0.5f, 1}, {900, 56});
    layout->fitted.emplace_back(&version->transform(), 900.0f);
    Label(version, 34, colors::kInkSoft)->text =
        Local::TextOr(Keys::version, "Version") + " " + AVATAR_VERSION;

    GameObject* rate = ColumnPill(column, layout, "rateButton", "ratebutton", "Rate the app", true, labels);
    auto* rater = rate->AddComponent<Rater>();
    rate->GetComponent<Button>()->onClick.AddListener([rater] {
        // Rating from here counts as a yes to the prompt: it waits its month.
        rater->currentUnixTime = static_cast<int32_t>(
            std::clamp<int64_t>(Time::UtcNowSeconds(), 0, std::numeric_limits<int32_t>::max()));
        rater->ClickOK();
    });

    GameObject* privacy =
        ColumnPill(column, layout, "privacyButton", "gdprlink", "Privacy policy", false, labels);
    auto* browser = privacy->AddComponent<OpenBrowser>();
    const std::string privacyPage = links.privacyPage;
    privacy->GetComponent<Button>()->onClick.AddListener(
        [browser, privacyPage] { browser->OpenHTML(privacyPage); });

    GameObject* vk = ColumnPill(column, layout, "VKButton", "vkbutton", "Our page on VK", false, labels);
    auto* vkButton = vk->AddComponent<VKButton>();
    vk->GetComponent<Button>()->onClick.AddListener([vkButton] { vkButton->Click(); });
    scene.vkButton = vk;

    BuildLicences(root, layout, labels);

    root->AddComponent<AboutChrome>()->loader = loader;
    root->AddComponent<LocalizationUI>()->goArray = labels;
    // Laid out at once: the screen is in place from the moment it exists.
    layout->Layout();
    return scene;
}
