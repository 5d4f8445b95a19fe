#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "localisation/Keys.h"

// The loaded localisation table: one process-wide instance that answers every text the app
// shows. Tables are the packaged text resources "Localization/strings-" + language code, XML
// documents whose "string" elements map a key (the first attribute, compared in lower case)
// to a text.
//
// Failures are exceptions, so that the operation asking for a text ends where it stands
// rather than showing an empty or wrong label: a missing key throws std::out_of_range
// ("not found this key - " + key), a missing or unreadable table std::runtime_error. The
// engine logs an exception from a hook, handler or task and carries on with the next frame.
class Local {
  public:
    // The single instance, created (and given the device language's table) on first call.
    // When that first table cannot be loaded the exception comes out of this call and the
    // next call tries again.
    static Local& getInstance();

    Local(const Local&) = delete;
    Local& operator=(const Local&) = delete;

    // Loads the table of the device language.
    void initLocal();
    // Replaces the loaded table with the table of that language code. A missing resource
    // or a document that is not XML leaves the previous table in place; a key repeated
    // within the table stops the load there, keeping the entries before it.
    void initLocal(const std::string& language);

    // The table code for the device language as the engine names it ("Russian" -> "ru").
    static std::string getSystemLanguage();
    // The same for a given engine language name.
    static std::string LanguageCode(std::string_view systemLanguage);
    // The font and line-breaking language for a table code (the tables use "by", "ua" and
    // "sv" for Belarusian, Ukrainian and Slovenian, the fonts the ISO codes).
    static std::string TextLanguage(std::string_view code);

    std::string getText(Keys key) const;
    std::string getText(const std::string& key) const;

    // The lookup that does not throw, for a text whose absence should cost
    // only that text and never the operation that shows it: the text of
    // `key` from the loaded table, or nothing when no table loads or the key
    // is missing. Either failure is logged here, as an error naming the key.
    static std::optional<std::string> FindText(Keys key);
    // The same with the text to show instead.
    static std::string TextOr(Keys key, const std::string& fallback);

    // Developer tool: loads the Russian table and writes its keys as the declaration of an
    // enumeration named Keys to Assets/Localization/LocalKeys.h below the current directory.
    void generateKeys();
    // The same below the given project folder.
    void generateKeys(const std::filesystem::path& projectDir);

    // The loaded entries in table order: lower-cased key, text.
    const std::vector<std::pair<std::string, std::string>>& entries() const { return d_text; }
    // The language code of the loaded table; empty before the first successful load.
    const std::string& language() const { return language_; }

    // Forgets the single instance so that the next getInstance() starts afresh (for tests).
    static void ResetInstance();

  private:
    Local();

    std::vector<std::pair<std::string, std::string>> d_text;
    std::unordered_map<std::string, std::size_t> index_;
    std::string language_;
};
