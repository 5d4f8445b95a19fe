#pragma once

// The catalogue the avatar fuzzers' editor is made of, and the layers that
// have part pictures; the kept corpus is replayed against the same in the tests.
namespace fuzzeditor {

inline const char* const kCatalogue =
    "<parts>"
    "<l file='background' z='0'/>"
    "<l file='hair' z='30' multiselect='true' colorize='true'/>"
    "<l file='head' z='10' tag='skin' colorize='true'>"
    "<l file='ears' z='5' tag='skin'/><l file='face' z='12' tag='skin'/>"
    "</l>"
    "<l file='glasses' z='40' nullable='true'/>"
    "</parts>";

inline const char* const kPictured[] = {"background", "hair", "ears", "face", "glasses"};

}  // namespace fuzzeditor
