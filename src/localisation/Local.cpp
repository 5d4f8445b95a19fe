/*
 * Loads one language's XML string table into memory and answers text lookups from it by key. A
 * load picks the resource by language code, parses it, gathers its entries and fills two
 * structures that must stay in step: the ordered list of key and text pairs, and an index from key
 * to position in that list. Lookups lower-case the key and go through the index; the non-throwing
 * ones wrap the throwing ones and log instead. The same list also feeds the writer of the key
 * enumeration, which loads the Russian table first.
 */
#include "localisation/Local.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <system_error>

#include <pugixml.hpp>

#include "platform/Platform.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/widgets/Text.h"
#include "platform/services/AtomicFile.h"
#include "platform/services/ResourceStore.h"

namespace {

// The process-wide instance; empty until the first getInstance().
std::unique_ptr<Local> instance;

// Applied both to table keys on loading and to requested keys on lookup, which is what makes
// matching ignore ASCII case: "Menu_OK" and "menu_ok" both become "menu_ok".
std::string Lower(std::string_view text) {
    std::string out(text);
    // Keys are ASCII; bytes of other characters are left as they are.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return out;
}

// All character data below the node, entities resolved, so that markup inside an entry
// (bold, links) contributes its words and nothing else. The walk keeps its own stack: a
// table is outside input and may nest elements as deep as its length allows.
void AppendInnerText(const pugi::xml_node& node, std::string& text) {
    std::vector<pugi::xml_node> pending;
    // Children go on the stack last to first, so the first one is popped first and the text comes
    // out in document order. For "a<b>c</b>d" the stack pops a, then b, which pushes c, then c and
    // d, giving "acd".
    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
        pending.push_back(child);
    while (!pending.empty()) {
        const pugi::xml_node current = pending.back();
        pending.pop_back();
        if (current.type() == pugi::node_pcdata || current.type() == pugi::node_cdata) {
            text += current.value();
        } else if (current.type() == pugi::node_element) {
            for (pugi::xml_node child = current.last_child(); child; child = child.previous_sibling())
                pending.push_back(child);
        }
    }
}

// Every "string" element below the node, in document order, however deep.
void CollectEntries(const pugi::xml_node& node, std::vector<pugi::xml_node>& out) {
    std::vector<pugi::xml_node> pending;
    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
        pending.push_back(child);
    while (!pending.empty()) {
        const pugi::xml_node current = pending.back();
        pending.pop_back();
        if (current.type() != pugi::node_element) continue;
        // The search goes on below a match, so a "string" nested in another becomes an entry of
        // its own while its words also count towards the outer text. The starting node itself is
        // not tested.
        if (std::string_view(current.name()) == "string") out.push_back(current);
        for (pugi::xml_node child = current.last_child(); child; child = child.previous_sibling())
            pending.push_back(child);
    }
}

// The list is all lower case, which suffices because table keys are lower-cased on loading:
// "Class" arrives here as "class". Words such as "final" and "override" are absent because they
// are legal enumerator names.
bool IsKeyword(std::string_view word) {
    static constexpr std::string_view kKeywords[] = {
        "alignas",     "alignof",   "and",        "and_eq",    "asm",      "auto",         "bitand",
        "bitor",       "bool",      "break",      "case",      "catch",    "char",         "char8_t",
        "char16_t",    "char32_t",  "class",      "compl",     "concept",  "const",        "consteval",
        "constexpr",   "constinit", "const_cast", "continue",  "co_await", "co_return",    "co_yield",
        "decltype",    "default",   "delete",     "do",        "double",   "dynamic_cast", "else",
        "enum",        "explicit",  "export",     "extern",    "false",    "float",        "for",
        "friend",      "goto",      "if",         "inline",    "int",      "long",         "mutable",
        "namespace",   "new",       "noexcept",   "not",       "not_eq",   "nullptr",      "operator",
        "or",          "or_eq",     "private",    "protected", "public",   "register",     "reinterpret_cast",
        "requires",    "return",    "short",      "signed",    "sizeof",   "static",       "static_assert",
        "static_cast", "struct",    "switch",     "template",  "this",     "thread_local", "throw",
        "true",        "try",       "typedef",    "typeid",    "typename", "union",        "unsigned",
        "using",       "virtual",   "void",       "volatile",  "wchar_t",  "while",        "xor",
        "xor_eq"};
    return std::find(std::begin(kKeywords), std::end(kKeywords), word) != std::end(kKeywords);
}

// Whether the key can be an enumerator of the generated declaration.
bool IsIdentifier(std::string_view key) {
    // The empty test must come first, since key[0] may not be read from an empty view.
    if (key.empty() || (key[0] >= '0' && key[0] <= '9')) return false;
    for (unsigned char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return !IsKeyword(key);
}

}  // namespace

Local& Local::getInstance() {
    if (!instance) {
        // Recorded only once the constructor's load has succeeded, so a failed first load is
        // retried by the next caller instead of leaving an empty table for the whole run.
        std::unique_ptr<Local> created(new Local());
        instance = std::move(created);
    }
    return *instance;
}

void Local::ResetInstance() {
    // References obtained from getInstance() dangle after this, as do references to the entries or
    // language taken through them.
    instance.reset();
}

Local::Local() {
    initLocal(getSystemLanguage());
}

void Local::initLocal() {
    initLocal(getSystemLanguage());
}

void Local::initLocal(const std::string& language) {
    const std::string path = "Localization/strings-" + language;
    if (!engine::Platform::Get().resources) throw std::runtime_error("no resource store for " + path);
    auto asset = engine::Platform::Resources().LoadText(path);
    if (!asset) throw std::runtime_error("no localisation table " + path);

    pugi::xml_document document;
    // Whitespace-only character data is kept: between two marked-up words it is part of the text.
    const pugi::xml_parse_result parsed =
        document.load_buffer(asset->text.data(), asset->text.size(),
                             pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
    if (!parsed || !document.document_element())
        throw std::runtime_error("localisation table " + path + " is not an XML document: " +
                                 (parsed ? "no root element" : parsed.description()));

    // These are handles into the document, not copies, so the document has to outlive the loop
    // that reads them.
    std::vector<pugi::xml_node> found;
    CollectEntries(document.document_element(), found);

    // The old table is dropped only here, after every check on the resource and the document has
    // passed. From this point the new language is in force, including for the text widgets.
    d_text.clear();
    index_.clear();
    language_ = language;
    engine::Text::DefaultLanguage() = TextLanguage(language);
    for (const pugi::xml_node& entry : found) {
        // An entry without attributes yields the empty key, so a second such entry counts as a
        // repeat.
        std::string key = Lower(entry.first_attribute().value());
        if (index_.contains(key))
            throw std::runtime_error("localisation table " + path + " repeats the key " + key);
        std::string text;
        AppendInnerText(entry, text);
        // The index entry is made before the append, while the list's size is still the position
        // the new pair will take, and before the key is moved away.
        index_.emplace(key, d_text.size());
        d_text.emplace_back(std::move(key), std::move(text));
    }
}

std::string Local::getSystemLanguage() {
    return LanguageCode(engine::Application::systemLanguage());
}

std::string Local::LanguageCode(std::string_view systemLanguage) {
    // The tables' own codes: Belarusian is "by", Ukrainian "ua", and the Slovenian table is
    // named "sv", so Swedish (which has no table) falls back to English with the rest.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kCodes = {{
        {"Arabic", "ar"},  {"Belarusian", "by"}, {"Bulgarian", "bg"},  {"Czech", "cs"},
        {"Dutch", "nl"},   {"Finnish", "fi"},    {"French", "fr"},     {"German", "de"},
        {"Greek", "el"},   {"Hungarian", "hu"},  {"Italian", "it"},    {"Japanese", "ja"},
        {"Korean", "ko"},  {"Polish", "pl"},     {"Portuguese", "pt"}, {"Romanian", "ro"},
        {"Russian", "ru"}, {"Slovak", "sk"},     {"Slovenian", "sv"},  {"Spanish", "es"},
        {"Thai", "th"},    {"Ukrainian", "ua"},
    }};
    // The match is exact and case-sensitive: "Russian" gives "ru", while "russian" would give
    // "en".
    for (const auto& [name, code] : kCodes)
        if (name == systemLanguage) return std::string(code);
    return "en";
}

std::string Local::TextLanguage(std::string_view code) {
    // Only these three codes differ; "de", for instance, passes through unchanged.
    if (code == "by") return "be";
    if (code == "ua") return "uk";
    if (code == "sv") return "sl";
    return std::string(code);
}

std::string Local::getText(Keys key) const {
    return getText(std::string(KeyName(key)));
}

std::optional<std::string> Local::FindText(Keys key) {
    try {
        // getInstance() is called inside the try so that a failed first load is also caught, not
        // only a missing key.
        return getInstance().getText(key);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("No text for ") + std::string(KeyName(key)) + ": " + e.what());
        return std::nullopt;
    }
}

std::string Local::TextOr(Keys key, const std::string& fallback) {
    // The fallback replaces only a failed lookup; an entry whose text is empty is returned as the
    // empty string.
    return FindText(key).value_or(fallback);
}

std::string Local::getText(const std::string& key) const {
    const std::string lowered = Lower(key);
    auto it = index_.find(lowered);
    if (it == index_.end()) throw std::out_of_range("not found this key - " + lowered);
    return d_text[it->second].second;
}

void Local::generateKeys() {
    std::error_code ec;
    std::filesystem::path here = std::filesystem::current_path(ec);
    if (ec) here = ".";
    generateKeys(here);
}

void Local::generateKeys(const std::filesystem::path& projectDir) {
    // Loading comes before the old listing is removed, so a failed load leaves that file alone.
    // Afterwards the instance holds the Russian table.
    initLocal("ru");
    const std::filesystem::path path = projectDir / "Assets" / "Localization" / "LocalKeys.h";
    engine::Debug::Log(path.string());
    std::error_code ec;
    std::filesystem::remove(path, ec);

    // A declaration the project's compiler accepts, on one line without a line break.
    std::string text = "enum class Keys{";
    bool any = false;
    // Enumerators follow table order, in lower case. Keys "OK", "2nd" and "Back" give "enum class
    // Keys{ok, back};".
    for (const auto& [key, value] : d_text) {
        if (!IsIdentifier(key)) {
            engine::Debug::LogWarning("Skipped key: " + key + " (not a C++ identifier)");
            continue;
        }
        engine::Debug::Log("Added key: " + key);
        text += key + ", ";
        any = true;
    }
    // Cuts the ", " after the last enumerator. Without the guard, a table with no usable key would
    // lose "s{" from the opening text.
    if (any) text.resize(text.size() - 2);
    text += "};";

    std::filesystem::create_directories(path.parent_path(), ec);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    if (auto written = engine::AtomicFile::Write(path, {bytes, text.size()}); !written)
        throw std::runtime_error("cannot write the key listing " + path.string() + ": " + written.error);
    engine::Debug::Log("generate Keys finish");
}
