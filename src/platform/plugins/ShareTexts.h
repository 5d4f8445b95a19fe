#pragma once

#include <string>

namespace engine {

// Every text the sharing plugin's own dialogs show. The app fills it from its
// localisation tables; the English defaults serve a plugin nobody gave texts
// to. "{0}" in a text stands for the value it names.
struct ShareTexts {
    // The share sheet: its title, the line naming the shared file ({0}: the
    // file's path), the note that the text was copied, and its button.
    std::string shareTitle = "Share your avatar";
    std::string sharedFile = "Picture: {0}";
    std::string textCopied = "The text is on the clipboard.";
    std::string close = "Close";
    // The picture chooser: the title of the desktop's file chooser and of the
    // prompt shown without one, the prompt, its button and the chooser's filters.
    std::string chooseTitle = "Choose a picture";
    std::string dropPrompt = "Drop a PNG or JPEG picture on this window.";
    std::string cancel = "Cancel";
    std::string pictureFiles = "Pictures";
    std::string allFiles = "All files";
    // After a gallery save: the line naming the folder ({0}) and the button that opens it.
    std::string savedIn = "Saved in {0}";
    std::string openFolder = "Open folder";
    // The language writes from right to left: dialogs put their buttons in that order.
    bool rightToLeft = false;

    // The text with "{0}" replaced by the value, kept left to right inside a
    // right-to-left sentence (a path or an address must not have its slashes
    // and dots reordered by the sentence around it).
    static std::string Format(const std::string& text, const std::string& value);
};

}  // namespace engine
