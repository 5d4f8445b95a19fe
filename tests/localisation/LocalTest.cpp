/*
 * Runs the string-table lookups, language choice and label filling against small XML tables
 * written to a temporary folder. A test installs its tables, sets the device language on the
 * engine, and then makes a first lookup, which picks the table's code, loads that table and sets
 * the default language of Text. The order matters, because the language is read when the instance
 * is first made and later lookups reuse what was loaded. The resource store, the instance and the
 * log are shared by the whole process, so each test is bracketed by a reset.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "localisation/Local.h"
#include "localisation/LocalizationUI.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/widgets/Text.h"
#include "platform/services/ResourceStore.h"
#include "support/ProcessState.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Entries go in verbatim, so a caller writes its own escapes such as &amp; and can pass markup
// that is not an entry.
std::string Table(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n" + entries + "\n</resources>\n";
}

// A small assets folder with the given tables (code -> document), installed as the
// resource store, and a fresh single instance for every test.
class LocalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::BeginTest();
        // mkdtemp overwrites the six X in place, so the pattern has to be a mutable string rather
        // than a temporary path.
        std::string pattern = (fs::temp_directory_path() / "avatar-local-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
    }
    void TearDown() override {
        testsupport::EndTest();
        fs::remove_all(dir_);
    }
    // Writes each table to Localization/strings-<code>.xml, so "sv" becomes strings-sv.xml, and
    // only then builds the store. The platform gets a bare pointer while store_ keeps ownership,
    // so a second call has to publish the new store again, as it does here.
    void Install(const std::map<std::string, std::string>& tables) {
        for (const auto& [code, text] : tables) {
            fs::create_directories(dir_ / "Localization");
            std::ofstream(dir_ / "Localization" / ("strings-" + code + ".xml"), std::ios::binary) << text;
        }
        store_ = std::make_unique<ResourceStore>(dir_);  // indexes the folder as it is now
        Platform::Get().resources = store_.get();
    }

    Engine engine;
    fs::path dir_;
    std::unique_ptr<ResourceStore> store_;
};

TEST_F(LocalTest, DeviceLanguagesMapToTheTablesCodes) {
    const std::map<std::string, std::string> expected = {
        {"Arabic", "ar"},  {"Belarusian", "by"}, {"Bulgarian", "bg"},  {"Czech", "cs"},
        {"Dutch", "nl"},   {"Finnish", "fi"},    {"French", "fr"},     {"German", "de"},
        {"Greek", "el"},   {"Hungarian", "hu"},  {"Italian", "it"},    {"Japanese", "ja"},
        {"Korean", "ko"},  {"Polish", "pl"},     {"Portuguese", "pt"}, {"Romanian", "ro"},
        {"Russian", "ru"}, {"Slovak", "sk"},     {"Slovenian", "sv"},  {"Spanish", "es"},
        {"Thai", "th"},    {"Ukrainian", "ua"}};
    // Every language the engine can report: the listed ones have their code, the rest
    // (English, Swedish, Turkish, Chinese, Unknown, ...) read English.
    for (const std::string& name : SystemLanguageNames()) {
        // A name absent from the map expects "en": "Turkish" is not found, "Thai" is found and
        // expects "th".
        auto it = expected.find(name);
        EXPECT_EQ(Local::LanguageCode(name), it == expected.end() ? "en" : it->second) << name;
    }
    // "sv" is the standard code for Swedish, but here it names the Slovenian table, so Swedish
    // must not be sent to it.
    EXPECT_EQ(Local::LanguageCode("Swedish"), "en");
    EXPECT_EQ(Local::LanguageCode("Klingon"), "en");

    engine.application().systemLanguage = "Ukrainian";
    EXPECT_EQ(Local::getSystemLanguage(), "ua");

    // Table codes are not all standard language tags. TextLanguage turns the odd ones into the
    // tag, "ua" into "uk" for example, and passes codes such as "ru" through unchanged.
    const std::map<std::string, std::string> fontLanguage = {{"by", "be"}, {"ua", "uk"}, {"sv", "sl"},
                                                             {"ru", "ru"}, {"ja", "ja"}, {"en", "en"}};
    for (const auto& [code, language] : fontLanguage) EXPECT_EQ(Local::TextLanguage(code), language) << code;
}

TEST_F(LocalTest, FirstUseLoadsTheDeviceLanguagesTable) {
    Install({{"sv", Table(R"(<string name="okbutton">V redu</string>)")},
             {"en", Table(R"(<string name="okbutton">OK</string>)")}});

    engine.application().systemLanguage = "Slovenian";
    EXPECT_EQ(Local::getInstance().getText(Keys::okbutton), "V redu");
    EXPECT_EQ(Local::getInstance().language(), "sv");
    // Text receives the standard tag "sl", not the table's code "sv".
    EXPECT_EQ(Text::DefaultLanguage(), "sl");

    // Changing the device language does not reload a live instance, so it is dropped before the
    // second language is tried.
    Local::ResetInstance();
    engine.application().systemLanguage = "Swedish";
    EXPECT_EQ(Local::getInstance().getText(Keys::okbutton), "OK");
    EXPECT_EQ(Text::DefaultLanguage(), "en");
}

TEST_F(LocalTest, LookupsIgnoreCaseAndReadOnlyCharacterData) {
    Install({{"en", Table(R"(<string name="OKButton">OK</string>
        <group><string name="reminder">Rate <b>us</b> <i>now</i> &amp; &#x263A;</string></group>
        <string name="addtext">Look: {0}</string>
        <other name="gratitude">not an entry</other>)")}});
    Local& local = Local::getInstance();

    EXPECT_EQ(local.getText("OKBUTTON"), "OK");
    EXPECT_EQ(local.getText(Keys::okbutton), "OK");
    EXPECT_EQ(local.getText(Keys::reminder), "Rate us now & \u263A");  // nested, space between marks kept
    EXPECT_EQ(local.getText(Keys::addtext), "Look: {0}");
    ASSERT_EQ(local.entries().size(), 3u);  // table order, "other" elements ignored
    EXPECT_EQ(local.entries()[0].first, "okbutton");
    EXPECT_EQ(local.entries()[1].first, "reminder");

    // Caught by hand because the message is checked too: it carries the key in lower case,
    // whatever spelling was asked for.
    try {
        local.getText("GratiTude");
        FAIL() << "a missing key must fail the lookup";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "not found this key - gratitude");
    }
}

// The lookup that does not throw answers the text, or the fallback with one
// log line naming the key, whether the key or the whole table is missing.
TEST_F(LocalTest, TheNonThrowingLookupFallsBackAndLogsTheKey) {
    EXPECT_EQ(Local::TextOr(Keys::okbutton, "fallback"), "fallback") << "no table at all";
    EXPECT_TRUE(Debug::Contains("No text for okbutton"));

    // No reset is needed here: the failed first use left no instance behind, so the next lookup
    // tries the load again and finds this table.
    Install({{"en", Table(R"(<string name="OKButton">OK</string>)")}});
    // The line logged by the fallback above would otherwise make the check for silence below fail.
    Debug::ClearLines();
    EXPECT_EQ(Local::FindText(Keys::okbutton), "OK");
    EXPECT_EQ(Local::TextOr(Keys::okbutton, "fallback"), "OK");
    EXPECT_FALSE(Debug::Contains("No text for"));

    EXPECT_EQ(Local::FindText(Keys::gratitude), std::nullopt);
    EXPECT_EQ(Local::TextOr(Keys::gratitude, "Thanks"), "Thanks");
    EXPECT_TRUE(Debug::Contains("No text for gratitude: not found this key - gratitude"));
}

// A table is outside input: elements nested as deep as its length allows,
// around the entries or inside one, load without exhausting the stack.
TEST_F(LocalTest, DeeplyNestedTablesLoad) {
    // Each level adds seven characters, "<g></g>", so one nest is about 1.4 MB and the table holds
    // two. A walk that recursed per element would need 200,000 frames.
    constexpr int kDepth = 200000;
    std::string open, close;
    for (int i = 0; i < kDepth; ++i) {
        open += "<g>";
        close += "</g>";
    }
    Install({{"en", Table(open + R"(<string name="okbutton">OK</string>)" + close +
                          R"(<string name="reminder">Rate )" + open + "us" + close + "</string>")}});
    Local& local = Local::getInstance();
    EXPECT_EQ(local.getText(Keys::okbutton), "OK");
    EXPECT_EQ(local.getText(Keys::reminder), "Rate us");
    ASSERT_EQ(local.entries().size(), 2u);
    EXPECT_EQ(local.entries()[0].first, "okbutton");
}

TEST_F(LocalTest, ABadTableFailsTheLoad) {
    // The "de" document never closes its string element, so it does not parse. "fr" is well
    // formed, but its third entry repeats the first key in another case.
    Install({{"en", Table(R"(<string name="okbutton">OK</string>)")},
             {"de", "<resources><string name=\"okbutton\">Gut</resources>"},
             {"fr", Table(R"(<string name="okbutton">D'accord</string>
                             <string name="cancelbutton">Annuler</string>
                             <string name="OKBUTTON">encore</string>
                             <string name="gratitude">Merci</string>)")}});
    Local& local = Local::getInstance();

    // Neither a missing table nor a broken document touches the loaded one.
    EXPECT_THROW(local.initLocal("xx"), std::runtime_error);
    EXPECT_THROW(local.initLocal("de"), std::runtime_error);
    EXPECT_EQ(local.getText(Keys::okbutton), "OK");
    EXPECT_EQ(local.language(), "en");

    // A repeated key stops the load there; what came before it is loaded.
    EXPECT_THROW(local.initLocal("fr"), std::runtime_error);
    // The first spelling wins over "encore", and the English text is already gone: this failure,
    // unlike the two above, leaves a partly filled French table.
    EXPECT_EQ(local.getText(Keys::okbutton), "D'accord");
    EXPECT_EQ(local.getText(Keys::cancelbutton), "Annuler");
    EXPECT_THROW(local.getText(Keys::gratitude), std::out_of_range);
}

TEST_F(LocalTest, FirstUseWithoutATableFailsAndIsTriedAgain) {
    Install({{"en", Table(R"(<string name="okbutton">OK</string>)")}});
    engine.application().systemLanguage = "Thai";
    // There is no Thai table, and an existing English one is not used in its place.
    EXPECT_THROW(Local::getInstance(), std::runtime_error);
    engine.application().systemLanguage = "English";
    EXPECT_EQ(Local::getInstance().getText(Keys::okbutton), "OK");
}

TEST_F(LocalTest, KeyListingIsOneLineDeclarationOfTheRussianKeys) {
    Install({{"en", Table(R"(<string name="okbutton">OK</string>)")},
             {"ru", Table(R"(<string name="A">первый</string><string name="b">второй</string>
                             <string name="new">skipped</string><string name="c">третий</string>)")}});
    Local& local = Local::getInstance();
    // Loads the Russian table over the English one and writes the listing below the folder it is
    // given.
    local.generateKeys(dir_);

    const fs::path listing = dir_ / "Assets" / "Localization" / "LocalKeys.h";
    std::ifstream in(listing, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. The comparison
    // is byte for byte, so a trailing newline would fail it.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "new" cannot be an enumerator, so it is left out (and reported) rather than breaking the build.
    EXPECT_EQ(text, "enum class Keys{a, b, c};");
    EXPECT_TRUE(Debug::Contains("Added key: a"));
    EXPECT_TRUE(Debug::Contains("Skipped key: new"));
    EXPECT_TRUE(Debug::Contains("generate Keys finish"));
    EXPECT_EQ(local.getText("b"), "второй");  // the Russian table stays loaded
    // The key existed in the English table only, which the listing replaced.
    EXPECT_THROW(local.getText(Keys::okbutton), std::out_of_range);
}

TEST_F(LocalTest, LocalizationUIFillsLabelsNamedAfterKeysUntilAKeyIsMissing) {
    Install({{"en", Table(R"(<string name="okbutton">OK</string>
                             <string name="cancelbutton">Cancel</string>
                             <string name="restoredata">Restoring</string>
                             <string name="gratitude">Thanks</string>)")}});
    GameObject* root = engine.CreateRoot("Canvas");
    auto label = [&](const char* name) {
        GameObject* o = root->CreateChild(name);
        o->AddComponent<Text>()->text = "scene";
        return o;
    };
    GameObject* ok = label("okbutton");
    GameObject* cancel = root->CreateChild("cancelbutton");  // its label is below it
    cancel->CreateChild("caption")->AddComponent<Text>()->text = "scene";
    GameObject* restore = root->CreateChild("restoredata");  // a mesh on it, a label below it
    auto* mesh = restore->AddComponent<TextMesh>();
    restore->CreateChild("caption")->AddComponent<Text>();
    GameObject* bare = root->CreateChild("gratitude");  // nothing to fill: skipped
    GameObject* missing = label("nosuchkey");
    GameObject* after = label("gratitude");

    auto* ui = root->AddComponent<LocalizationUI>();
    // The null entry and the object without any text are passed over, while an unknown key ends
    // the pass. The array is set after the component is added, so the labels must be filled during
    // the frame, not on attachment.
    ui->goArray = {ok, nullptr, cancel, restore, bare, missing, after};
    engine.Frame(1 / 60.0f);

    EXPECT_EQ(ok->GetComponent<Text>()->text, "OK");
    EXPECT_EQ(cancel->GetComponentInChildren<Text>()->text, "Cancel");
    EXPECT_EQ(mesh->text, "Restoring");
    EXPECT_EQ(restore->GetChild(0)->GetComponent<Text>()->text, "Restoring");
    // "gratitude" has an entry, so the untouched text can only come from the pass having stopped
    // before it.
    EXPECT_EQ(after->GetComponent<Text>()->text, "scene") << "the pass ends at the missing key";
    EXPECT_TRUE(Debug::Contains("not found this key - nosuchkey"));
}

}  // namespace
