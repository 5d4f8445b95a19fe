// The memory game with another catalogue (--assets) in the real program: its
// cards show the catalogue's own previews, and where the catalogue cannot give
// a full field of different pictures the unlock panel offers no game at all
// (there is no video on the desktop), rather than a game of a few cards.
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Texture.h"
#include "platform/services/ImageCodec.h"
#include "support/DumpQueries.h"
#include "support/ProgramHarness.h"

namespace {

using namespace programtest;
using nlohmann::json;
using testsupport::Find;
using testsupport::Shown;

void WritePng(const fs::path& file, int side, engine::Color color) {
    engine::Texture2D t(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) t.SetPixel(x, y, color);
    const auto png = engine::ImageCodec::EncodePng(t, 1);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
}

// A packaged data folder of three layers of four parts, with the packaged
// texts; each preview its own colour, or every one the same.
fs::path Catalogue(const fs::path& dir, bool lookAlikes) {
    const fs::path assets = dir / "assets";
    fs::create_directories(assets);
    fs::copy(fs::path(AVATAR_DEFAULT_ASSETS_DIR) / "Localization", assets / "Localization",
             fs::copy_options::recursive);
    const char* titles[] = {"alpha", "beta", "gamma"};
    std::string xml = "<parts>", sizes;
    for (int l = 0; l < 3; ++l) {
        xml += std::string("<layer file=\"") + titles[l] + "\" z=\"" + std::to_string(10 * l) + "\"/>";
        for (int n = 0; n < 4; ++n) {
            const std::string name = std::string(titles[l]) + "_" + std::to_string(n);
            const engine::Color c =
                lookAlikes ? engine::Color(0.5f, 0.5f, 0.5f, 1) : engine::Color(0.2f * n, 0.3f * l, 0.9f, 1);
            WritePng(assets / "p" / (name + ".png"), 16, c);
            WritePng(assets / "images" / (name + ".png"), 64, c);
            sizes += name + " 64 0 0\n";
        }
    }
    fs::create_directories(assets / "xml");
    WriteFile(assets / "xml" / "avatar.xml", xml + "</parts>\n");
    WriteFile(assets / "images" / "sizes.txt", sizes);
    return assets;
}

const char* const kScript = R"(wait 1.5
tap-object UnlockButton
await UnlockPanel 2
dump DIR/panel.json
CONFIRM
wait 1.2
dump DIR/game.json
quit
)";

TEST(MemoryFacesFlow, TheGameDealsTheCataloguesOwnPicturesOrIsNotOffered) {
    for (const bool lookAlikes : {false, true}) {
        SCOPED_TRACE(lookAlikes ? "every preview the same" : "twelve different previews");
        const fs::path dir = TempDir(lookAlikes ? "faces-alike" : "faces-own");
        const fs::path assets = Catalogue(dir, lookAlikes);
        // With nothing to confirm, a tap on the card starts nothing either.
        const std::string script =
            std::regex_replace(kScript, std::regex("CONFIRM"),
                               lookAlikes ? "tap-object UnlockPanelCard" : "tap-object unlockConfirm");
        WriteFile(dir / "script.txt", std::regex_replace(script, std::regex("DIR"), dir.string()));
        const ProgramRun r =
            RunProgram("--headless --screen 1080x1920 --seed 6 --language English --assets '" +
                       assets.string() + "' --data-dir '" + (dir / "data").string() + "' --script '" +
                       (dir / "script.txt").string() + "'");
        ASSERT_EQ(r.status, 0) << r.output;
        const json panel = ReadJson(dir / "panel.json");
        const json game = ReadJson(dir / "game.json");
        const json* text = Find(panel, "UnlockText");
        ASSERT_NE(text, nullptr);
        if (lookAlikes) {
            EXPECT_EQ(text->value("text", ""),
                      "No video is ready to unlock the parts right now. Please try again later.");
            EXPECT_FALSE(Shown(Find(panel, "unlockConfirm"))) << "nothing to confirm";
            EXPECT_FALSE(Shown(Find(game, "MiniGame")));
            continue;
        }
        EXPECT_EQ(text->value("text", ""), "Find all pairs in 60 seconds to unlock all parts.");
        ASSERT_TRUE(Shown(Find(game, "MiniGame")));
        // A full field: eight different pictures of the catalogue, each on two cards.
        std::map<std::string, int> faces;
        for (int k = 0; k < 16; ++k) {
            const json* card = Find(game, "card" + std::to_string(k));
            ASSERT_TRUE(Shown(card)) << k;
            const json* face = Find(*card, "cardFace");
            ASSERT_NE(face, nullptr);
            ++faces[(*face)["image"]["sprite"].get<std::string>()];
        }
        EXPECT_EQ(faces.size(), 8u);
        for (const auto& [name, count] : faces) {
            EXPECT_EQ(count, 2) << name;
            EXPECT_TRUE(std::regex_match(name, std::regex("(alpha|beta|gamma)_[0-3]"))) << name;
        }
    }
}

}  // namespace
