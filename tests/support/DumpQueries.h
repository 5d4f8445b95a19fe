#pragma once

// Questions to the program's scene dumps (the script command "dump FILE"),
// and to its screenshots, shared by the end-to-end tests.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Texture.h"
#include "platform/services/ImageCodec.h"

namespace testsupport {

// The children of a dumped object, or the roots of the whole dump.
inline const nlohmann::json& DumpChildren(const nlohmann::json& node) {
    return node.contains("children") ? node["children"] : node["roots"];
}

// The first object of that name, depth first in scene order; null when there is none.
inline const nlohmann::json* Find(const nlohmann::json& node, const std::string& name) {
    if (node.value("name", "") == name) return &node;
    for (const nlohmann::json& child : DumpChildren(node))
        if (const nlohmann::json* found = Find(child, name)) return found;
    return nullptr;
}

// Whether the object is there and active in the hierarchy.
inline bool Shown(const nlohmann::json* node) {
    return node && node->value("activeInHierarchy", false);
}
inline bool Shown(const nlohmann::json& dump, const std::string& name) {
    return Shown(Find(dump, name));
}

// The texts of the toasts of a dump, in scene order; with `shownOnly` only
// those on the screen.
inline std::vector<std::string> ToastTexts(const nlohmann::json& dump, bool shownOnly) {
    std::vector<std::string> texts;
    auto walk = [&](const auto& self, const nlohmann::json& node) -> void {
        if (node.value("name", "") == "ToastText" && node.contains("text") && (!shownOnly || Shown(&node)))
            texts.push_back(node["text"].get<std::string>());
        for (const nlohmann::json& child : DumpChildren(node)) self(self, child);
    };
    walk(walk, dump);
    return texts;
}

// The avatar on screen: layer container and sprite of every picture it shows,
// in drawing order.
inline std::vector<std::string> AvatarPieces(const nlohmann::json& dump) {
    std::vector<std::string> pieces;
    const nlohmann::json* layers = Find(dump, "Layers");
    if (!layers) return pieces;
    for (const nlohmann::json& container : (*layers)["children"]) {
        if (!Shown(&container)) continue;
        for (const nlohmann::json& image : container["children"])
            if (Shown(&image) && image.contains("image") && !image["image"]["sprite"].is_null())
                pieces.push_back(container["name"].get<std::string>() + "/" +
                                 image["image"]["sprite"].get<std::string>());
    }
    return pieces;
}

// A screenshot (or any PNG the program wrote); null when it cannot be read.
inline engine::TexturePtr ReadPng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return engine::ImageCodec::DecodeImage(bytes).texture;
}

}  // namespace testsupport
