// The described picture in the real program: the exported PNG, the share
// sheet's text and `render --describe` say the same words about an avatar, in
// the language asked for, and the words leave the picture's pixels alone.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/services/ImageCodec.h"
#include "support/PngText.h"
#include "support/ProgramHarness.h"

namespace {

using namespace programtest;

std::vector<uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

std::vector<uint8_t> Pixels(const std::vector<uint8_t>& png) {
    const engine::DecodedImage image = engine::ImageCodec::DecodeImage(png);
    if (!image) return {};
    return {image.texture->data(), image.texture->data() + image.texture->byteSize()};
}

TEST(DescribedPicture, RenderDescribesInTheLanguageAskedForAndWritesTheSameWords) {
    const fs::path dir = TempDir("describe");
    struct Case {
        const char* language;
        const char* code;
        const char* hair;  // the word for hair every avatar's description holds
    } cases[] = {{"English", "en", "hair"}, {"German", "de", "Haaren"}, {"Japanese", "ja", "髪"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const ProgramRun said =
            RunProgram(std::string("render --seed walk --describe --language ") + c.language);
        ASSERT_EQ(said.status, 0) << said.output;
        const std::string description = FirstLine(said.output);
        EXPECT_NE(description.find(c.hair), std::string::npos) << description;

        const fs::path png = dir / (std::string(c.code) + ".png");
        const ProgramRun written = RunProgram(std::string("render --seed walk --language ") + c.language +
                                              " -o '" + png.string() + "'");
        ASSERT_EQ(written.status, 0) << written.output;
        const auto texts = testsupport::PngTexts(ReadBytes(png));
        ASSERT_TRUE(texts.count("Description") && texts.count("Title"));
        EXPECT_EQ(texts.at("Description").text, description);
        EXPECT_EQ(texts.at("Description").language, c.code);
    }
    // Another avatar reads differently.
    const ProgramRun other = RunProgram("render --seed other --describe");
    ASSERT_EQ(other.status, 0) << other.output;
    EXPECT_NE(FirstLine(other.output), FirstLine(RunProgram("render --seed walk --describe").output));
}

// The editor's own share and export, in German: the share sheet shows the
// words under its text, and the gallery's picture holds the words render
// gives for the same avatar, with render's very pixels.
TEST(DescribedPicture, TheEditorsExportAndShareCarryTheDescription) {
    const fs::path dir = TempDir("described-export");
    const fs::path data = dir / "data", gallery = dir / "gallery";
    fs::create_directories(data);
    WriteFile(
        dir / "s.txt",
        "wait 0.5\ntap-object shareButton\nawait exporter 2\nawait-gone exporter 30\nwait 0.5\n"
        "tap-object exportButton\nawait DialogButton 30\ntap-object DialogButton\nawait-gone exporter 10\n"
        "quit\n");
    const ProgramRun run =
        RunProgram("--headless --seed 3 --language German --data-dir '" + data.string() +
                   "' --gallery-dir '" + gallery.string() + "' --script '" + (dir / "s.txt").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<fs::path> pictures;
    for (const auto& entry : fs::directory_iterator(gallery))
        if (entry.path().extension() == ".png") pictures.push_back(entry.path());
    ASSERT_EQ(pictures.size(), 1u);
    const std::vector<uint8_t> exported = ReadBytes(pictures[0]);
    const auto texts = testsupport::PngTexts(exported);
    ASSERT_TRUE(texts.count("Description"));
    EXPECT_EQ(texts.at("Title").text, "Avatar");
    EXPECT_EQ(texts.at("Description").language, "de");

    const ProgramRun said =
        RunProgram("render --current --describe --language German --data-dir '" + data.string() + "'");
    ASSERT_EQ(said.status, 0) << said.output;
    const std::string description = said.output.substr(said.output.find('\n') + 1, std::string::npos);
    EXPECT_EQ(texts.at("Description").text, FirstLine(description));

    const fs::path rendered = dir / "rendered.png";
    ASSERT_EQ(RunProgram("render --current --data-dir '" + data.string() + "' -o '" + rendered.string() + "'")
                  .status,
              0);
    const std::vector<uint8_t> pixels = Pixels(exported);
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(pixels == Pixels(ReadBytes(rendered))) << "the export's pixels are not render's";

    // A headless share sheet writes what it would show into the log.
    const size_t shared = run.output.find("with the text: ");
    ASSERT_NE(shared, std::string::npos) << run.output;
    EXPECT_NE(run.output.find(texts.at("Description").text, shared), std::string::npos)
        << "the share text does not carry the description";
    fs::remove_all(dir);
}

}  // namespace
