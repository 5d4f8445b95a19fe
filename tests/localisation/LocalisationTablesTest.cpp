#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "localisation/Keys.h"

namespace {

// Every code the language choice can produce needs its own table.
constexpr std::array<const char*, 23> kCodes = {"ar", "bg", "by", "cs", "de", "el", "en", "es",
                                                "fi", "fr", "hu", "it", "ja", "ko", "nl", "pl",
                                                "pt", "ro", "ru", "sk", "sv", "th", "ua"};

struct Table {
    bool readable = false;
    bool hasByteOrderMark = false;
    std::string parseError;
    std::map<std::string, std::string> texts;
    std::vector<std::string> repeatedKeys;
};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// An entry's text is all character data below it, so markup inside an entry would not hide
// part of the text from these checks.
void AppendInnerText(const pugi::xml_node& node, std::string& text) {
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        } else {
            AppendInnerText(child, text);
        }
    }
}

// Reads a table the way the app does: every "string" element below the root is an entry,
// keyed by its first attribute compared in lower case.
Table LoadTable(const std::string& code) {
    Table table;
    std::ifstream file(std::string(AVATAR_SOURCE_DIR) + "/assets/Localization/strings-" + code + ".xml",
                       std::ios::binary);
    if (!file) return table;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    table.readable = true;
    table.hasByteOrderMark = bytes.rfind("\xEF\xBB\xBF", 0) == 0;

    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        table.parseError = result.description();
        return table;
    }
    for (const pugi::xpath_node& found : document.document_element().select_nodes(".//string")) {
        const pugi::xml_node entry = found.node();
        const std::string key = Lower(entry.first_attribute().value());
        std::string text;
        AppendInnerText(entry, text);
        if (!table.texts.emplace(key, text).second) table.repeatedKeys.push_back(key);
    }
    return table;
}

std::set<std::string> KeySet(const Table& table) {
    std::set<std::string> keys;
    for (const auto& [key, text] : table.texts) keys.insert(key);
    return keys;
}

std::vector<std::string> Without(const std::set<std::string>& keys, const std::set<std::string>& removed) {
    std::vector<std::string> rest;
    std::set_difference(keys.begin(), keys.end(), removed.begin(), removed.end(), std::back_inserter(rest));
    return rest;
}

bool IsTrimmed(const std::string& text) {
    return !text.empty() && !std::isspace(static_cast<unsigned char>(text.front())) &&
           !std::isspace(static_cast<unsigned char>(text.back()));
}

TEST(LocalisationTablesTest, EveryTableLoadsWithTheKeySetOfEnglish) {
    const std::set<std::string> englishKeys = KeySet(LoadTable("en"));
    ASSERT_FALSE(englishKeys.empty());

    for (const char* code : kCodes) {
        SCOPED_TRACE(std::string("table ") + code);
        const Table table = LoadTable(code);
        ASSERT_TRUE(table.readable);
        EXPECT_FALSE(table.hasByteOrderMark);
        ASSERT_EQ(table.parseError, "");
        EXPECT_EQ(table.repeatedKeys, std::vector<std::string>{});
        const std::set<std::string> keys = KeySet(table);
        EXPECT_EQ(Without(englishKeys, keys), std::vector<std::string>{}) << "missing keys";
        EXPECT_EQ(Without(keys, englishKeys), std::vector<std::string>{}) << "keys English lacks";
        for (const auto& [key, text] : table.texts) {
            // Surrounding white space would show up in a caption as an offset or an extra line.
            EXPECT_TRUE(IsTrimmed(text)) << "key " << key << ": \"" << text << "\"";
        }
        // The share text is a format string with the store address as its only argument, so
        // it needs exactly that placeholder and no other brace.
        ASSERT_TRUE(table.texts.count("addtext"));
        std::string shareText = table.texts.at("addtext");
        const std::size_t placeholder = shareText.find("{0}");
        ASSERT_NE(placeholder, std::string::npos) << shareText;
        shareText.erase(placeholder, 3);
        EXPECT_EQ(shareText.find_first_of("{}"), std::string::npos) << table.texts.at("addtext");
        // The description's patterns: the list, one item of it (a layer and its colour) and
        // the two joins each take exactly their own placeholders.
        const std::pair<const char*, std::vector<std::string>> patterns[] = {
            {"describeavatar", {"{0}"}},
            {"describecolored", {"{0}", "{1}"}},
            {"describelist", {"{0}", "{1}"}},
            {"describeand", {"{0}", "{1}"}}};
        for (const auto& [key, slots] : patterns) {
            ASSERT_TRUE(table.texts.count(key)) << key;
            std::string rest = table.texts.at(key);
            for (const std::string& slot : slots) {
                const size_t at = rest.find(slot);
                ASSERT_NE(at, std::string::npos) << key << ": " << table.texts.at(key);
                rest.erase(at, slot.size());
            }
            EXPECT_EQ(rest.find_first_of("{}"), std::string::npos) << key << ": " << table.texts.at(key);
        }
    }
}

TEST(LocalisationTablesTest, EnglishHoldsEveryKeyOfTheEnumeration) {
    const std::set<std::string> englishKeys = KeySet(LoadTable("en"));
    for (const Keys key : kAllKeys) {
        EXPECT_TRUE(englishKeys.count(std::string(KeyName(key)))) << KeyName(key);
    }
}

// A sentence that reads exactly like the English one was copied and never translated.
// Single words such as "OK" may legitimately be the same.
TEST(LocalisationTablesTest, SentencesAreTranslated) {
    const Table english = LoadTable("en");
    for (const char* code : kCodes) {
        if (std::string(code) == "en") continue;
        SCOPED_TRACE(std::string("table ") + code);
        const Table table = LoadTable(code);
        for (const auto& [key, text] : table.texts) {
            const auto original = english.texts.find(key);
            if (original == english.texts.end() || original->second.find(' ') == std::string::npos) {
                continue;
            }
            // A pattern of placeholders and punctuation ("{0}, {1}") has no words to translate.
            std::string words = text;
            for (const char* slot : {"{0}", "{1}"})
                for (size_t at; (at = words.find(slot)) != std::string::npos;) words.erase(at, 3);
            if (std::none_of(words.begin(), words.end(), [](unsigned char c) { return std::isalpha(c); }))
                continue;
            EXPECT_NE(text, original->second) << "key " << key;
        }
    }
}

}  // namespace
