#pragma once

#include <string>
#include <vector>

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

// The names under which the app registers its scenes.
inline constexpr const char* kEditorSceneName = "Editor";
inline constexpr const char* kAboutSceneName = "About";

// Settings of the About screen.
struct AboutLinks {
    std::string privacyPage;
};

// The objects of the About screen that tests and the program look at.
struct AboutScene {
    engine::GameObject* root = nullptr;        // "About"
    engine::GameObject* backButton = nullptr;  // "aboutBack"
    engine::GameObject* vkButton = nullptr;    // "VKButton"
};

// Builds the About screen: the app's name and version over a slowly changing
// gradient, its spinning icon with a few avatar parts drifting about it, the
// buttons to rate the app, to the privacy page and (for Russian, Belarusian
// and Ukrainian) to the maker's page, and the art's sources and licences from
// the packaged licence notes (assets/LICENSES.md, packed as LICENSES.txt). The
// back button and the back key return to the editor.
AboutScene BuildAboutScene(engine::Engine& engine, const AboutLinks& links);

// The entries of the "Artwork in the pack" section of the licence notes
// (LICENSES.md): one text per table row (what, drawn from, designer, licence),
// then the section's paragraphs, plain text without the Markdown marks.
std::vector<std::string> ArtLicenceNotes(const std::string& markdown);
