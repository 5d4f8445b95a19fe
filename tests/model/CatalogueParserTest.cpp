#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "model/CatalogueParser.h"
#include "platform/engine/Log.h"

namespace {

TEST(CatalogueParserTest, SizeTableLines) {
    engine::Debug::SetEcho(false);
    CatalogueParser::Paddings table;
    const int added = CatalogueParser::ParseSizeTable(
        "hair_3 0 12 40\r\n"  // a carriage return before the line feed is allowed
        "x\n"                 // shorter than two characters
        "eyes_0 1 2\n"        // fewer than four fields
        "eyes_1 -1 +2 3 extra\n"
        "eyes_2 0 1x 3\n"  // a field that is not an integer
        "eyes_3 0  1 3\n"  // a double space leaves an empty field
        "hair_3 9 9 9\n"   // repeated name: the first entry stays
        "\n"
        // Offsets beyond the avatar's side are damage, refused before anything negates them.
        "nose_0 0 -2147483648 0\n"
        "nose_1 0 0 2147483647\n"
        "nose_2 0 1025 0\n"
        "nose_3 0 0 -1025\n"
        "nose_4 -2147483648 -1024 1024\n"
        // Names are names: a number with a leading zero is another part, and
        // a name need not be numbered at all.
        "hair_03 7 8 9\n"
        "MediaIcon 4 5 6\n",
        table);
    EXPECT_EQ(added, 5);
    EXPECT_EQ(table.size(), 5u);
    EXPECT_EQ(table.at("hair_03"), (std::array<int32_t, 3>{7, 8, 9}));
    EXPECT_EQ(table.at("MediaIcon"), (std::array<int32_t, 3>{4, 5, 6}));
    EXPECT_FALSE(table.count("hair_30"));
    EXPECT_EQ(table.at("nose_4"), (std::array<int32_t, 3>{-2147483648, -1024, 1024}));
    for (const char* refused : {"nose_0", "nose_1", "nose_2", "nose_3"})
        EXPECT_FALSE(table.count(refused)) << refused;
    EXPECT_TRUE(engine::Debug::Contains("line 11"));
    EXPECT_EQ(table.at("hair_3"), (std::array<int32_t, 3>{0, 12, 40}));
    EXPECT_EQ(table.at("eyes_1"), (std::array<int32_t, 3>{-1, 2, 3}));
    EXPECT_TRUE(engine::Debug::Contains("line 5"));
    EXPECT_TRUE(engine::Debug::Contains("repeated name hair_3"));
    engine::Debug::SetEcho(true);
}

TEST(CatalogueParserTest, AttributeValues) {
    EXPECT_EQ(CatalogueParser::ParseBool("TRUE"), true);
    EXPECT_EQ(CatalogueParser::ParseBool(" False "), false);
    EXPECT_EQ(CatalogueParser::ParseBool("yes"), std::nullopt);
    EXPECT_EQ(CatalogueParser::ParseInt("-12"), -12);
    EXPECT_EQ(CatalogueParser::ParseInt("30 "), 30);
    EXPECT_EQ(CatalogueParser::ParseInt("3.5"), std::nullopt);
    EXPECT_EQ(CatalogueParser::ParseInt("99999999999"), std::nullopt);
    EXPECT_EQ(CatalogueParser::ParseInt(""), std::nullopt);
}

}  // namespace
