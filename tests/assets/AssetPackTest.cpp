// Checks the packaged data folder that the build produced: the catalogue the
// editor reads at start must resolve every part it offers, and every image
// must have the shape and placement that the layers and the compositor rely
// on.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/services/PackIndex.h"

namespace fs = std::filesystem;

namespace {

// Side of the square canvas in pixels: the bound for every placement in the size table and the
// exact size of a background.
constexpr int kCanvas = 1024;
const fs::path kPack = AVATAR_DEFAULT_ASSETS_DIR;

// Opens in binary so that PNG bytes and copied tables compare byte for byte. A file that can't be
// opened comes back as an empty string, not as an error, so callers have to check for the file or
// its content themselves.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The default 0 x 0 is also what the index test expects for a file that isn't a PNG.
struct Size {
    int width = 0;
    int height = 0;
};

// Width and height from the PNG header, or nothing for another kind of file.
std::optional<Size> PngSize(const fs::path& path) {
    const std::string bytes = ReadFile(path);
    static const std::string kSignature = "\x89PNG\r\n\x1a\n";
    // The 24 bytes are the 8-byte signature, the chunk's 4-byte length and 4-byte type, then width
    // and height at 4 bytes each. The length test has to come first, because compare throws when
    // its start lies past the end of the string.
    if (bytes.size() < 24 || bytes.compare(0, 8, kSignature) != 0 || bytes.compare(12, 4, "IHDR") != 0) {
        return std::nullopt;
    }
    // PNG stores its numbers with the high byte first. The cast to uint8_t keeps a byte of 0x80 or
    // more from turning negative where char is signed. Bytes 00 00 04 00 give 4 << 8 = 1024.
    auto be32 = [&](size_t at) {
        return int(uint8_t(bytes[at])) << 24 | int(uint8_t(bytes[at + 1])) << 16 |
               int(uint8_t(bytes[at + 2])) << 8 | int(uint8_t(bytes[at + 3]));
    };
    return Size{be32(16), be32(20)};
}

struct TopLayer {
    std::string title;
    std::vector<std::string> leaves;  // the layer itself, or its children
    int parts = 0;                    // previews p/title_0, p/title_1, ... without a gap
};

// The catalogue and the size table are read once for the whole suite and kept in static members,
// which the tests only read.
class AssetPackTest : public ::testing::Test {
  protected:
    // A failed ASSERT leaves this function at once, so layers and sizes then stay empty.
    static void SetUpTestSuite() {
        ASSERT_TRUE(fs::exists(kPack / "xml/avatar.xml")) << "no pack at " << kPack;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((kPack / "xml/avatar.xml").c_str()));
        for (pugi::xml_node node : doc.child("parts").children()) {
            TopLayer layer{node.attribute("file").value(), {}, 0};
            for (pugi::xml_node child : node.children())
                layer.leaves.push_back(child.attribute("file").value());
            // A layer without children draws its own images, so it becomes its single leaf and the
            // tests need no special case for it.
            if (layer.leaves.empty()) layer.leaves.push_back(layer.title);
            // Counting stops at the first missing number: with previews 0, 1 and 3 the count is 2.
            while (fs::exists(kPack / "p" / (layer.title + "_" + std::to_string(layer.parts) + ".png"))) {
                ++layer.parts;
            }
            layers.push_back(layer);
        }
        std::istringstream table(ReadFile(kPack / "images/sizes.txt"));
        for (std::string line; std::getline(table, line);) {
            std::istringstream fields(line);
            std::string name;
            std::array<int, 3> values{};
            // A row counts only when the name and all three numbers parse. A broken row is dropped
            // here and shows up later as an image without a line.
            if (fields >> name >> values[0] >> values[1] >> values[2]) sizes[name] = values;
        }
    }

    static inline std::vector<TopLayer> layers;
    static inline std::map<std::string, std::array<int, 3>> sizes;
};

TEST_F(AssetPackTest, LayerDocumentHoldsOnlyLayerElements) {
    // Blank text between the elements would already be text the catalogue
    // reader is not meant to meet, so the check keeps whitespace nodes.
    pugi::xml_document doc;
    // The document is parsed again because the default flags used in the suite's setup drop text
    // made of whitespace alone.
    ASSERT_TRUE(
        doc.load_file((kPack / "xml/avatar.xml").c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
    pugi::xml_node root = doc.child("parts");
    ASSERT_TRUE(root);
    for (pugi::xml_node layer : root.children()) {
        EXPECT_EQ(layer.type(), pugi::node_element);
        EXPECT_FALSE(std::string(layer.attribute("file").value()).empty());
        for (pugi::xml_node child : layer.children()) EXPECT_EQ(child.type(), pugi::node_element);
    }
    // Must be an ASSERT: front() on an empty vector is undefined.
    ASSERT_FALSE(layers.empty());
    EXPECT_EQ(layers.front().title, "background");  // the editor opens on the first tab's layer
}

TEST_F(AssetPackTest, EveryPreviewedPartHasAnImageOnEachLeafLayer) {
    for (const TopLayer& layer : layers) {
        EXPECT_GT(layer.parts, 0) << layer.title;
        // Each leaf needs the full range of numbers: two leaves and three previews call for six
        // images.
        for (const std::string& leaf : layer.leaves) {
            for (int n = 0; n < layer.parts; ++n) {
                const std::string name = leaf + "_" + std::to_string(n);
                EXPECT_TRUE(PngSize(kPack / "images" / (name + ".png"))) << name;
            }
        }
    }
}

TEST_F(AssetPackTest, SizeTablePlacesEverySquarePartImageOnTheCanvas) {
    int images = 0;
    for (const auto& entry : fs::directory_iterator(kPack / "images")) {
        if (entry.path().extension() != ".png") continue;
        ++images;
        const std::string name = entry.path().stem().string();
        const auto size = PngSize(entry.path());
        ASSERT_TRUE(size) << name;
        EXPECT_EQ(size->width, size->height) << name;
        const auto it = sizes.find(name);
        ASSERT_NE(it, sizes.end()) << name << " has no line in the size table";
        const auto [side, right, top] = it->second;
        EXPECT_EQ(side, size->width) << name;
        // Touching the edge is allowed: a side of 300 fits at offset 724 (724 + 300 = 1024) but
        // not at 725.
        EXPECT_TRUE(right >= 0 && top >= 0 && right + side <= kCanvas && top + side <= kCanvas)
            << name << " " << side << " " << right << " " << top;
    }
    // Every image has found a line under its own name by now, so equal counts mean that no line is
    // left over.
    EXPECT_EQ(size_t(images), sizes.size()) << "size table lines without an image";
}

TEST_F(AssetPackTest, BackgroundsFillTheCanvas) {
    for (const TopLayer& layer : layers) {
        if (layer.title != "background") continue;
        for (int n = 0; n < layer.parts; ++n) {
            const std::string name = "background_" + std::to_string(n);
            const auto size = PngSize(kPack / "images" / (name + ".png"));
            ASSERT_TRUE(size) << name;
            EXPECT_EQ(size->width, kCanvas) << name;
            EXPECT_EQ(size->height, kCanvas) << name;
            // A full-size image leaves room for no offset but 0, 0.
            EXPECT_EQ(sizes.at(name), (std::array<int, 3>{kCanvas, 0, 0})) << name;
        }
    }
}

TEST_F(AssetPackTest, EveryTabHasItsIconsAndTheGalleryCellItsPicture) {
    for (const TopLayer& layer : layers) {
        EXPECT_TRUE(PngSize(kPack / "icons" / (layer.title + ".png"))) << layer.title;
        EXPECT_TRUE(PngSize(kPack / "icons" / (layer.title + "_fill.png"))) << layer.title;
    }
    EXPECT_TRUE(PngSize(kPack / "MediaIcon.png"));
}

TEST_F(AssetPackTest, StringTablesAreCopiedUnchanged) {
    const fs::path source = fs::path(AVATAR_SOURCE_DIR) / "assets/Localization";
    if (!fs::exists(source)) GTEST_SKIP() << "no string tables in the source tree";
    int tables = 0;
    for (const auto& entry : fs::directory_iterator(source)) {
        if (entry.path().extension() != ".xml") continue;
        ++tables;
        const fs::path copy = kPack / "Localization" / entry.path().filename();
        // Without this check a missing copy would read as empty and pass as equal to an empty
        // source.
        ASSERT_TRUE(fs::exists(copy)) << copy;
        EXPECT_EQ(ReadFile(copy), ReadFile(entry.path())) << copy;
    }
    // Guards against a source folder with no tables, where the loop would compare nothing.
    EXPECT_GT(tables, 0);
}

TEST_F(AssetPackTest, TheIndexListsEveryFileWithItsPictureSize) {
    std::string why;
    const std::optional<engine::PackIndex> index = engine::PackIndex::Read(kPack, &why);
    ASSERT_TRUE(index) << why;
    // Every file the index lists, runs spelled out, with the size it gives.
    std::map<std::string, Size> listed;
    // A file at the top of the pack gets no leading slash, so its key matches the relative path
    // built from the folder walk below.
    auto inFolder = [](const std::string& dir, const std::string& name) {
        return dir.empty() ? name : dir + "/" + name;
    };
    for (const engine::PackIndex::File& file : index->files)
        listed[inFolder(file.dir, file.name)] = {file.width, file.height};
    // A run stands for consecutive numbers: first 3 and count 4 spell out 3 to 6, written without
    // padding. SizeOf takes the number itself, not its position in the run.
    for (const engine::PackIndex::Run& run : index->runs)
        for (int64_t n = run.first; n < run.first + run.count; ++n) {
            const auto [width, height] = run.SizeOf(n);
            listed[inFolder(run.dir, run.prefix + std::to_string(n) + run.ext)] = {width, height};
        }
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kPack)) {
        const std::string name = entry.path().filename().string();
        // Folders, files whose name starts with a dot and the index itself are not expected to be
        // listed.
        if (!entry.is_regular_file() || name.starts_with(".") || name == engine::PackIndex::kFileName)
            continue;
        ++files;
        // generic_string gives forward slashes on every platform, as the keys have.
        const std::string relative = entry.path().lexically_relative(kPack).generic_string();
        const auto found = listed.find(relative);
        ASSERT_NE(found, listed.end()) << relative << " is not in the index";
        const Size size = PngSize(entry.path()).value_or(Size{});
        EXPECT_EQ(found->second.width, size.width) << relative;
        EXPECT_EQ(found->second.height, size.height) << relative;
    }
    // Each file on disk was found under its own key, so a larger listing can only mean entries
    // without a file.
    EXPECT_EQ(files, listed.size()) << "the index lists files that are not there";
    // Integer division: 403 files allow at most 99 entries, files and runs together.
    EXPECT_LT(index->files.size() + index->runs.size(), files / 4) << "numbered files go in runs";
}

}  // namespace
