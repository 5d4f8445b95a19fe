// The pictures kept for the decode fuzzer, replayed on every test run with
// the fuzzer's own checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "../../../fuzz/ImageDecodeCheck.h"
#include "platform/services/ServiceTestFiles.h"

namespace fs = std::filesystem;

TEST(ImageCorpusTest, EveryKeptPictureDecodesOrIsRefusedWithAReason) {
    const fs::path corpus = fs::path(AVATAR_SOURCE_DIR) / "fuzz" / "corpus" / "image";
    std::vector<fs::path> pictures;
    for (const auto& entry : fs::directory_iterator(corpus)) pictures.push_back(entry.path());
    ASSERT_FALSE(pictures.empty()) << corpus;
    for (const fs::path& picture : pictures) {
        SCOPED_TRACE(picture.filename().string());
        bool decoded = false;
        EXPECT_EQ(imagecheck::Check(servicetest::ReadFile(picture), decoded), "");
        EXPECT_EQ(decoded, picture.filename().string().rfind("valid-", 0) == 0);
    }
}
