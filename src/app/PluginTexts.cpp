/*
 * Copies the plugin's dialog texts out of the localisation table field by field, then takes the
 * reading direction from the table's language.
 */
#include "app/PluginTexts.h"

#include <exception>
#include <string>

#include "localisation/Keys.h"
#include "localisation/Local.h"
#include "platform/engine/Log.h"
#include "platform/sdl/text/TextLayout.h"

engine::ShareTexts ShareTextsFromTables() {
    engine::ShareTexts texts;
    // Declared outside the try block because the language is still needed after the texts are
    // filled.
    Local* local = nullptr;
    try {
        local = &Local::getInstance();
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("No localisation table for the plugin's dialogs: ") + e.what());
        // Nothing has been filled yet, so the caller gets the default texts and the default
        // direction.
        return texts;
    }
    // A text the table lacks leaves the plugin's own wording in place.
    auto fill = [](std::string& field, Keys key) {
        if (auto text = Local::FindText(key)) field = std::move(*text);
    };
    fill(texts.shareTitle, Keys::sharetitle);
    fill(texts.sharedFile, Keys::sharedfile);
    fill(texts.textCopied, Keys::textcopied);
    fill(texts.close, Keys::closebutton);
    fill(texts.chooseTitle, Keys::choosepicture);
    fill(texts.dropPrompt, Keys::droppicture);
    fill(texts.cancel, Keys::cancelbutton);
    fill(texts.pictureFiles, Keys::picturefiles);
    fill(texts.allFiles, Keys::allfiles);
    fill(texts.savedIn, Keys::savedin);
    fill(texts.openFolder, Keys::openfolder);
    // Follows the table's language, whether or not each text above was found.
    texts.rightToLeft = engine::TextLayout::IsRightToLeftLanguage(Local::TextLanguage(local->language()));
    return texts;
}
