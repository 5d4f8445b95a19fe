// Fills the desktop's files (entry, metadata, file type) with the app's texts
// in every language of its tables, so that a menu, a software centre or a
// file manager shows the same words as the app itself.
//
//   avatar-desktop-files --assets PACK TEMPLATE OUTPUT
//
// A template line holding {{key}} is written once per table: first with the
// English text, then with each other table's text marked by its language.
// A desktop entry line "Key={{key}}" gives "Key[xx]=..." lines, an XML line
// "<tag>{{key}}</tag>" gives "<tag xml:lang="xx">...</tag>" lines. Every
// other line is copied as it is.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "localisation/Local.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/services/ResourceStore.h"

namespace {

namespace fs = std::filesystem;

std::string Escaped(const std::string& text, bool xml) {
    std::string out;
    for (char c : text) {
        if (xml && c == '&')
            out += "&amp;";
        else if (xml && c == '<')
            out += "&lt;";
        else if (xml && c == '>')
            out += "&gt;";
        else if (!xml && c == '\\')
            out += "\\\\";
        else if (!xml && c == '\n')
            out += "\\n";
        else if (!xml && c == '\t')
            out += "\\t";
        else if (!xml && c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// The table codes of the pack, English first, the rest by their language tag.
struct Language {
    std::string table, tag;
};
std::vector<Language> Languages(const fs::path& pack) {
    std::vector<Language> out;
    for (const auto& entry : fs::directory_iterator(pack / "Localization")) {
        const std::string name = entry.path().stem().string();
        if (entry.path().extension() != ".xml" || name.rfind("strings-", 0) != 0) continue;
        const std::string code = name.substr(8);
        out.push_back({code, Local::TextLanguage(code)});
    }
    std::sort(out.begin(), out.end(), [](const Language& a, const Language& b) {
        return (a.table != "en") == (b.table != "en") ? a.tag < b.tag : a.table == "en";
    });
    if (out.empty() || out.front().table != "en") throw std::runtime_error("the pack has no English table");
    return out;
}

std::string Expand(const std::string& line, const std::vector<Language>& languages) {
    static const std::regex marker(R"(\{\{([a-z]+)\}\})");
    static const std::regex entryLine(R"(^([A-Za-z0-9-]+)=(.*)$)");
    static const std::regex xmlLine(R"(^(\s*)<([A-Za-z_]+)([^>]*)>(.*)</\2>\s*$)");
    std::smatch key;
    if (!std::regex_search(line, key, marker)) return line + "\n";
    std::smatch parts;
    const bool entry = std::regex_match(line, parts, entryLine);
    if (!entry && !std::regex_match(line, parts, xmlLine))
        throw std::runtime_error("a text can only fill a Key= line or one XML element: " + line);
    std::string out;
    for (const Language& language : languages) {
        Local::getInstance().initLocal(language.table);
        const std::string text = Escaped(Local::getInstance().getText(key[1].str()), !entry);
        if (text.empty()) throw std::runtime_error(language.table + " has no text for " + key[1].str());
        const bool english = language.table == "en";
        std::string filled = line;
        filled.replace(key.position(0), key.length(0), text);
        if (entry) {
            if (!english) filled.insert(parts[1].length(), "[" + language.tag + "]");
        } else if (!english) {
            filled.insert(parts[1].length() + 1 + parts[2].length(), " xml:lang=\"" + language.tag + "\"");
        }
        out += filled + "\n";
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 || std::string(argv[1]) != "--assets") {
        std::fprintf(stderr, "usage: %s --assets PACK TEMPLATE OUTPUT\n", argv[0]);
        return 2;
    }
    const fs::path pack = argv[2], templatePath = argv[3], output = argv[4];
    try {
        // The table reader asks the engine for the device language at first use.
        engine::Engine engine;
        engine::ResourceStore resources(pack);
        engine::Platform::Get().resources = &resources;
        const std::vector<Language> languages = Languages(pack);
        std::ifstream in(templatePath);
        if (!in) throw std::runtime_error("cannot read " + templatePath.string());
        std::string text, line;
        while (std::getline(in, line)) text += Expand(line, languages);
        // Written whole or not at all, so a failed build leaves no half file.
        const fs::path partial = output.string() + ".partial";
        {
            std::ofstream out(partial, std::ios::binary);
            out << text;
            if (!out.flush()) throw std::runtime_error("cannot write " + partial.string());
        }
        fs::rename(partial, output);
        engine::Platform::Get().resources = nullptr;
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "avatar-desktop-files: %s: %s\n", templatePath.c_str(), e.what());
        return 1;
    }
}
