#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The keys through which code asks the localisation table for a text. Each enumerator is
// spelt exactly like its key in the tables (lower case), so the enumerator's name is the
// lookup key. The list also carries the keys that only label scene objects, so that it
// stays the same listing as the tables themselves. The names and the enumerators are
// produced from one list so that they can never drift apart.
#define AVATAR_LOCALISATION_KEYS(X) \
    X(clearlayerbutton)             \
    X(clearbutton)                  \
    X(randombutton)                 \
    X(exportbutton)                 \
    X(sharebutton)                  \
    X(reminder)                     \
    X(okbutton)                     \
    X(cancelbutton)                 \
    X(gratitude)                    \
    X(newattempt)                   \
    X(savebutton)                   \
    X(loadbutton)                   \
    X(inputtitle)                   \
    X(emptyslot)                    \
    X(avatarsaved)                  \
    X(avatarloaded)                 \
    X(saved)                        \
    X(addtext)                      \
    X(getmoreslotslocked)           \
    X(getmoreslots)                 \
    X(getmoreslotserror)            \
    X(getmoreslotscompleted)        \
    X(gdpr)                         \
    X(gdprtip)                      \
    X(gdprlink)                     \
    X(gdpryes)                      \
    X(gdprno)                       \
    X(gdprchild)                    \
    X(gdprchildtip)                 \
    X(gdprtip2)                     \
    X(gdprbutton)                   \
    X(unlockall)                    \
    X(unlocknew)                    \
    X(unlockads)                    \
    X(unlockgame)                   \
    X(unlocksuccess)                \
    X(unlockfail)                   \
    X(restoredata)                  \
    X(imagefailed)                  \
    X(savefailed)                   \
    X(avatardamaged)                \
    X(settingsdamaged)              \
    X(datadamaged)                  \
    X(sharetitle)                   \
    X(sharedfile)                   \
    X(textcopied)                   \
    X(closebutton)                  \
    X(choosepicture)                \
    X(droppicture)                  \
    X(picturefiles)                 \
    X(allfiles)                     \
    X(savedin)                      \
    X(openfolder)                   \
    X(loadfailed)                   \
    X(aboutbutton)                  \
    X(abouttitle)                   \
    X(licences)                     \
    X(version)                      \
    X(ratebutton)                   \
    X(vkbutton)                     \
    X(backbutton)                   \
    X(exportoptionsbutton)          \
    X(exportsize)                   \
    X(transparentbackground)        \
    X(roundcrop)                    \
    X(openavatarbutton)             \
    X(saveavatarbutton)             \
    X(copycodebutton)               \
    X(codecopied)                   \
    X(codedamaged)                  \
    X(avatarfilebad)                \
    X(nofilechooser)                \
    X(savedto)                      \
    X(copyfailed)                   \
    X(nofilechoosersaved)           \
    X(appname)                      \
    X(appcomment)                   \
    X(avatarfiletype)               \
    X(datareadonly)                 \
    X(savenotafile)                 \
    X(unlocklater)                  \
    X(pastecodebutton)              \
    X(codecopiedmenu)               \
    X(codenone)                     \
    X(codeversion)                  \
    X(codecatalogue)                \
    X(presetcolors)                 \
    X(layerlocked)                  \
    X(layerunlocked)                \
    X(copypicture)                  \
    X(picturecopied)                \
    X(exportlayers)                 \
    X(moreslotsin)                  \
    X(layercleared)                 \
    X(avatarcleared)                \
    X(undobutton)                   \
    X(replaceslot)                  \
    X(replacebutton)                \
    X(describetitle)                \
    X(describeavatar)               \
    X(describecolored)              \
    X(describelist)                 \
    X(describeand)                  \
    X(layerbackground)              \
    X(layerhead)                    \
    X(layerhair)                    \
    X(layereyes)                    \
    X(layereyebrows)                \
    X(layernose)                    \
    X(layermouth)                   \
    X(layerbeard)                   \
    X(layerclothes)                 \
    X(layerglasses)                 \
    X(layerearrings)                \
    X(layeraccessories)             \
    X(layerdetails)                 \
    X(colorblack)                   \
    X(colordarkgrey)                \
    X(colorgrey)                    \
    X(colorsilver)                  \
    X(colorwhite)                   \
    X(colordarkbrown)               \
    X(colorbrown)                   \
    X(colorchestnut)                \
    X(colorlightbrown)              \
    X(colortan)                     \
    X(colorsand)                    \
    X(colorpeach)                   \
    X(colordarkred)                 \
    X(colorred)                     \
    X(colorcoral)                   \
    X(colorpink)                    \
    X(colorlightpink)               \
    X(colormagenta)                 \
    X(colororange)                  \
    X(colorgold)                    \
    X(coloryellow)                  \
    X(colorlightyellow)             \
    X(colorolive)                   \
    X(colorlightgreen)              \
    X(colorgreen)                   \
    X(colordarkgreen)               \
    X(colorteal)                    \
    X(colorturquoise)               \
    X(colorlightblue)               \
    X(colorblue)                    \
    X(colordarkblue)                \
    X(colorlavender)                \
    X(colorpurple)                  \
    X(reducemotion)

// What each key is for (captions are filled into scene labels named after the key):
//   clearlayerbutton, clearbutton   captions: reset the current layer / the whole avatar
//   randombutton, exportbutton,
//   sharebutton                     captions: random avatar, save to gallery, share sheet
//   reminder, okbutton,
//   cancelbutton                    rating panel prompt and its two buttons
//   gratitude, newattempt           toasts after the rating panel's OK / cancel
//   savebutton, loadbutton,
//   inputtitle                      menu captions and the title of the slot window
//   emptyslot                       caption of an empty save slot
//   avatarsaved, avatarloaded       toasts after saving / loading; avatarsaved is also the
//                                   title of the gallery alert
//   saved                           message of the gallery alert
//   addtext                         share sheet text; {0} is the store page address
//   getmoreslots*                   extra-slots button captions and its two toasts
//   gdpr*                           wording of the consent panel and its button
//   unlockall, unlocknew            unlock button captions
//   unlockads, unlockgame           unlock panel line: by video / by mini-game
//   unlocksuccess, unlockfail       toasts after an unlock attempt
//   restoredata                     loading screen while stored data is restored
//   imagefailed                     toast: the picked gallery picture could not be used
//   savefailed                      toast: the picture or avatar could not be saved
//   avatardamaged                   toast: a saved avatar could not be read and was not loaded
//   settingsdamaged                 toast at start: the settings file was damaged and refused
//   datadamaged                     toast at start: the packaged layer document did not load
//   sharetitle, sharedfile,
//   textcopied, closebutton         desktop share sheet: title, the shared file's line ({0}: its
//                                   path), the clipboard note and the button that closes it
//   choosepicture, droppicture,
//   picturefiles, allfiles          picture chooser: title, the prompt shown without a file
//                                   chooser, and the chooser's two file filters
//   savedin, openfolder             gallery alert on the desktop: the folder line ({0}: the
//                                   folder) and the button that opens the folder
//   loadfailed                      toast: a saved avatar could not be loaded; the one on
//                                   screen stays
//   aboutbutton                     caption: the menu's way to the About screen
//   abouttitle, licences            About screen title and the heading of the art's licences
//   version                         the word before the app's version number
//   ratebutton, vkbutton,
//   backbutton                      About screen buttons: store page, maker page, back
//   exportoptionsbutton             menu caption and title of the export sheet
//   exportsize, transparentbackground,
//   roundcrop                       the export sheet's size row and its two switches
//   openavatarbutton,
//   saveavatarbutton                menu captions: open / save an avatar file anywhere
//                                   (also the file chooser's titles)
//   copycodebutton                  menu caption: the avatar code to the clipboard
//   codecopied, copyfailed          toasts after copying the code
//   codedamaged                     toast: a pasted avatar code cannot be loaded
//   avatarfilebad                   toast: an opened or dropped file is not an avatar
//   nofilechooser                   toast: no file chooser to open a file with
//   savedto                         toast: where an avatar file went; {0} is the path
//   nofilechoosersaved              toast: no file chooser, so the avatar file went to {0}
//   appname, appcomment             the app's name and one line on what it does, for the
//                                   desktop's menus, software centre and window title
//   avatarfiletype                  the name file managers give the app's avatar files
//   datareadonly                    toast at start: the data folder cannot be written, so
//                                   nothing will be saved
//   savenotafile                    toast: the place chosen for an avatar file is a device,
//                                   a FIFO or a folder
//   unlocklater                     unlock panel line: no video ready and no game to deal
//   pastecodebutton                 menu caption: load the avatar code on the clipboard
//   codecopiedmenu                  toast after copying the code where there is no keyboard
//   codenone, codeversion,
//   codecatalogue                   toasts: a paste found no code, a code of another version
//                                   of the app, a code made for other parts
//   presetcolors                    menu caption: Random draws only the colour picker's presets
//   layerlocked, layerunlocked      toasts after the tab's lock toggle: Random keeps / changes the layer
//   copypicture, picturecopied      menu caption: the exported picture to the clipboard, and its toast
//   exportlayers                    the export sheet's switch: one picture per layer and an OpenRaster file
//   moreslotsin                     more-slots button while its minute runs; {0} is the time
//                                   left as minutes:seconds ("0:42")
//   layercleared, avatarcleared     toasts after the menu's Clear layer / Clear all
//   undobutton                      the action of those toasts and of a load's toast
//   replaceslot, replacebutton      the question before saving over a filled slot, and its
//                                   button that saves over it
//   describetitle                   the title an exported picture carries
//   describeavatar                  its description: {0} is the list of what it shows
//   describecolored                 one item of the list: {0} a layer's name, {1} its colour's
//   describelist, describeand       the list joined: "{0}, {1}" and, before the last item,
//                                   "{0} and {1}"
//   layer<title>                    a packaged layer's name as the description lists it
//                                   (layerhead names the skin the head shows)
//   color<name>                     a colour's name in the form describecolored takes it
//   reducemotion                    menu caption: stop the decorative animations
enum class Keys {
#define AVATAR_KEY_ENUMERATOR(name) name,
    AVATAR_LOCALISATION_KEYS(AVATAR_KEY_ENUMERATOR)
#undef AVATAR_KEY_ENUMERATOR
};

// Every key in declaration order, for code that walks the whole set.
inline constexpr std::array kAllKeys = {
#define AVATAR_KEY_VALUE(name) Keys::name,
    AVATAR_LOCALISATION_KEYS(AVATAR_KEY_VALUE)
#undef AVATAR_KEY_VALUE
};

inline constexpr std::size_t kKeyCount = kAllKeys.size();

namespace localisation_detail {
inline constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
#define AVATAR_KEY_NAME(name) std::string_view{#name},
    AVATAR_LOCALISATION_KEYS(AVATAR_KEY_NAME)
#undef AVATAR_KEY_NAME
};
}  // namespace localisation_detail

#undef AVATAR_LOCALISATION_KEYS

// The table key of an enumerator; empty for a value outside the enumeration.
constexpr std::string_view KeyName(Keys key) {
    const auto index = static_cast<std::size_t>(key);
    return index < kKeyCount ? localisation_detail::kKeyNames[index] : std::string_view{};
}

// The first 38 values are fixed; new keys are only ever appended.
static_assert(static_cast<int>(Keys::restoredata) == 37 && KeyName(Keys::restoredata) == "restoredata");
static_assert(kKeyCount == 150);
