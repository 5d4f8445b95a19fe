// Every character the app can show must have a glyph in the font chain of its
// language; a missing font or a font without some letter shows up here as the
// exact characters that would be drawn as boxes.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/sdl/text/SdlTextRasterizer.h"
#include "platform/sdl/text/UnicodeText.h"

namespace engine {
namespace {

// Built on the first call and then shared, so the fonts are set up once for the tests here. It is
// never deleted, which means no destructor runs at exit. Echo is switched off before the
// constructor runs, so the setting already holds for whatever that logs.
SdlTextRasterizer& Rasterizer() {
    static SdlTextRasterizer* rasterizer = [] {
        Debug::SetEcho(false);
        return new SdlTextRasterizer();
    }();
    return *rasterizer;
}

// An empty list gives an empty string, which is what the tests compare with, so a failure prints
// the missing characters themselves. The code is padded to at least four digits: 0x41 becomes
// U+0041, while 0x12000 keeps its five.
std::string Describe(const std::vector<char32_t>& missing) {
    std::ostringstream out;
    for (char32_t c : missing) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        out << code << " '" << UnicodeText::Encode(std::u32string(1, c)) << "' ";
    }
    return out.str();
}

// Walks depth first in document order and keeps each text node as its own entry: "Hi", then a
// child element holding "you", then "all" gives three entries. Attribute values are not collected.
void CollectTexts(const pugi::xml_node& node, std::vector<std::string>& out) {
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            out.emplace_back(child.value());
        else if (child.type() == pugi::node_element)
            CollectTexts(child, out);
    }
}

// Letters that set each app language apart from plain ASCII.
TEST(FontCoverage, TheLettersOfEveryAppLanguageHaveGlyphs) {
    const std::pair<const char*, const char*> samples[] = {
        {"ar", "أبجد هوز حطي كلمن سعفص قرشت ثخذ ضظغ ة ى ئ ؤ ء ً ٌ ٍ َ ُ ِ ّ ْ ، ؛ ؟ ٠١٢٣٤٥٦٧٨٩"},
        {"bg", "Жълтата дюля беше щастлива, че пухът, който цъфна, замръзна като гьон."},
        {"be", "У рудога вераб'я ў сховішчы пад фатэлем ляжаць нейкія гаючыя зёлкі. ’"},
        {"cs", "Příliš žluťoučký kůň úpěl ďábelské ódy. ĚŠČŘŽÝÁÍÉŮÚŤĎŇ „“"},
        {"de", "Falsches Üben von Xylophonmusik quält jeden größeren Zwerg. ÄÖÜẞ „“ ‚‘ »«"},
        {"el", "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία. ΆΈΉΊΌΎΏΐΰϊϋς ·;"},
        {"en", "The quick brown fox jumps over the lazy dog. 0123456789 ‘’ “” … – — © ® ™ • % & @ # $ €"},
        {"es", "¿El veloz murciélago hindú comía feliz cardillo y kiwi? ¡Ñandú! ü «»"},
        {"fi", "Törkylempijävongahdus. Åland ÄÖ šž"},
        {"fr", "Portez ce vieux whisky au juge blond qui fume. Œuvre, çà, où, ÿ, « texte » ! ?"},
        {"hu", "Árvíztűrő tükörfúrógép. ŐŰőű „”"},
        {"it", "Quel vituperabile xenofobo zelante assaggia il whisky ed esclama: alleluja! àèéìòù"},
        {"ja", "いろはにほへと ちりぬるを　アイウエオ ァィゥェォッャュョー 漢字「」『』、。・！？（）〜…"},
        {"ko", "키스의 고유조건은 입술끼리 만나야 하고 특별한 기술은 필요치 않다. ㄱㄴㄷ「」"},
        {"nl", "Pa's wijze lynx bezag vroom het fikse aquaduct. ĳ Ĳ ë ï"},
        {"pl", "Pchnąć w tę łódź jeża lub ośm skrzyń fig. ĄĆĘŁŃÓŚŹŻ „”"},
        {"pt",
         "Luís argüia à Júlia que «brações, fé, chá, óxido, pôr, zângão» eram palavras do português. ãõ"},
        {"ro", "Înțelept, șeful știa că mâine vă veți întâlni în piață. ĂÂÎȘȚ ăâîșț „”"},
        {"ru", "Съешь же ещё этих мягких французских булок, да выпей чаю. Ё «»"},
        {"sk", "Kŕdeľ šťastných ďatľov učí pri ústí Váhu mĺkveho koňa obhrýzať kôru. ÄÔĹĽŔ"},
        {"sl", "Šerif bo za vajo spet kuhal domače žgance. ČŠŽčšž"},
        {"sv", "Flygande bäckasiner söka hwila på mjuka tuvor. ÅÄÖ"},
        {"th", "เป็นมนุษย์สุดประเสริฐเลิศคุณค่า กว่าบรรดาฝูงสัตว์เดรัจฉาน ฯ ๆ ฿ ๐๑๒๓๔๕๖๗๘๙"},
        {"uk", "Чуєш їх, доцю, га? Кумедна ж ти, прощайся без ґольфів! Ґ Є І Ї ’"},
    };
    // EXPECT lets the loop go on after a failure, so one language with gaps does not hide those
    // that follow.
    for (const auto& [language, text] : samples)
        EXPECT_EQ(Describe(Rasterizer().MissingGlyphs(text, language)), "") << "language " << language;
}

TEST(FontCoverage, ReportsCharactersNoFontHas) {
    // Cuneiform and a private-use character: no font of the chain has them.
    const std::vector<char32_t> missing =
        Rasterizer().MissingGlyphs("a\U00012000b\uE000\U00012000\u200D\n", "en");
    // The list is in order of first appearance, not of value, and the repeated 0x12000 is listed
    // once. The zero-width joiner and the line feed must not be reported.
    EXPECT_EQ(missing, (std::vector<char32_t>{0x12000, 0xE000}));
    // A single character without a glyph is enough to make the whole text uncovered.
    EXPECT_FALSE(Rasterizer().Covers("a\U00012000", "en"));
    // The chain for "en" has to reach beyond Latin, to Cyrillic, Chinese, Arabic and Thai.
    EXPECT_TRUE(Rasterizer().Covers("Привет, 世界, مرحبا, สวัสดี", "en"));
}

TEST(FontCoverage, EveryTextOfEveryLocalisationTableHasGlyphs) {
    const std::filesystem::path folder = std::filesystem::path(AVATAR_SOURCE_DIR) / "assets" / "Localization";
    // The group captures the language code, so strings-pt-BR.xml gives pt-BR. The whole name has
    // to match, which leaves out strings-en.xml.bak.
    const std::regex name("strings-([A-Za-z_-]+)\\.xml");
    int tables = 0;
    // Iterating a folder that does not exist would throw; this check lets the test reach the skip
    // below instead.
    if (std::filesystem::is_directory(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::smatch match;
            // Kept in a named string because the match holds iterators into it and is read again
            // in the loop over the texts.
            const std::string file = entry.path().filename().string();
            if (!std::regex_match(file, match, name)) continue;
            ++tables;
            SCOPED_TRACE(file);
            pugi::xml_document doc;
            const pugi::xml_parse_result parsed = doc.load_file(entry.path().c_str());
            // ASSERT leaves the whole test, so tables after one that does not parse are not looked
            // at.
            ASSERT_TRUE(parsed) << parsed.description();
            std::vector<std::string> texts;
            CollectTexts(doc, texts);
            // A table without texts would otherwise pass with nothing compared.
            EXPECT_FALSE(texts.empty());
            for (const std::string& text : texts)
                EXPECT_EQ(Describe(Rasterizer().MissingGlyphs(text, match[1].str())), "")
                    << "in \"" << text << "\"";
        }
    }
    // Reached with zero both when the folder is absent and when no file name matches, so neither
    // case is shown as a pass.
    if (tables == 0) GTEST_SKIP() << "no localisation tables (strings-XX.xml) in " << folder;
}

}  // namespace
}  // namespace engine
