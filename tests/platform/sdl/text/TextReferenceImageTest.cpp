// Renders one sample per script family and compares it with a reference
// picture that was looked at and judged right when it was stored. Set
// AVATAR_UPDATE_TEXT_REFERENCES=1 to store the current renderings instead
// (and then look at every changed picture before keeping it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/engine/Log.h"
#include "platform/sdl/text/CoverageImage.h"
#include "platform/sdl/text/SdlTextRasterizer.h"

namespace engine {
namespace {

struct Sample {
    const char* name;
    const char* text;
    const char* language;
    float size;
    int boxWidth;
    TextAnchor anchor;
    bool bold;
};

const Sample kSamples[] = {
    {"latin", "Příliš žluťoučký kůň · Łódź · Árvíztűrő tükörfúrógép · Șțăîâ · Straße · Ĺľŕôä", "cs", 28, 0,
     TextAnchor::UpperLeft, false},
    {"cyrillic", "Съешь же ещё этих мягких французских булок. Ґанок, їжак, Ўсё, Щастя!", "uk", 28, 520,
     TextAnchor::UpperLeft, false},
    {"greek", "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία. Άλλαξε ΐ ΰ ς!", "el", 28, 0, TextAnchor::UpperLeft, false},
    {"arabic", "مرحبا بالعالم، اصنع صورتك الرمزية", "ar", 36, 0, TextAnchor::UpperRight, false},
    {"arabic_marks", "السَّلَامُ عَلَيْكُمْ — لا إله، شكرًا", "ar", 40, 0, TextAnchor::UpperRight, false},
    {"arabic_digits", "العدد 123 من 4567", "ar", 36, 0, TextAnchor::UpperRight, false},
    {"arabic_wrapped", "احفظ الصورة الرمزية في المعرض أو شاركها مع أصدقائك (Facebook)", "ar", 30, 360,
     TextAnchor::UpperRight, false},
    {"thai", "ฉันชอบกินข้าวผัดกับไข่ดาวทุกวัน สร้างอวตารของคุณเอง", "th", 30, 300, TextAnchor::UpperLeft, false},
    {"thai_marks", "ที่นี่ ผู้ใหญ่ น้ำ ฤๅษี กุ้ง ปั้น", "th", 36, 0, TextAnchor::UpperLeft, false},
    {"japanese", "これは日本語の「テスト」です。長い文章も、きちんと折り返されます。", "ja", 30, 330,
     TextAnchor::UpperLeft, false},
    {"korean", "다람쥐 헌 쳇바퀴에 타고파. 나만의 아바타를 만들어 보세요!", "ko", 30, 330,
     TextAnchor::UpperLeft, false},
    {"mixed_bold", "Bold Жирный Έντονο عريض ตัวหนา 太字", "en", 30, 0, TextAnchor::UpperLeft, true},
    {"centred_lines", "Save\nyour avatar\n\nΑποθήκευση", "en", 26, 300, TextAnchor::MiddleCenter, false},
};

std::string ReferencePath(const Sample& s) {
    return std::string(AVATAR_TEST_DATA_DIR) + "/text/" + s.name + ".png";
}

TEST(TextReferenceImage, EveryScriptFamilyMatchesItsCheckedPicture) {
    Debug::SetEcho(false);
    SdlTextRasterizer rasterizer;
    const bool update = std::getenv("AVATAR_UPDATE_TEXT_REFERENCES") != nullptr;
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(s.name);
        TextStyle style;
        style.fontSize = s.size;
        style.language = s.language;
        style.alignment = s.anchor;
        style.bold = s.bold;
        const int boxWidth = s.boxWidth > 0 ? s.boxWidth : 2000;
        style.wrap = s.boxWidth > 0;
        RasterizedText r = rasterizer.Render(s.text, style, boxWidth, 400);
        ASSERT_TRUE(r.texture);
        const CoverageImage actual = CoverageImage::FromTexture(*r.texture);
        if (update) {
            ASSERT_TRUE(actual.WritePng(ReferencePath(s)));
            continue;
        }
        auto expected = CoverageImage::ReadPng(ReferencePath(s));
        ASSERT_TRUE(expected) << "no reference picture " << ReferencePath(s);
        ASSERT_NEAR(actual.width, expected->width, 2);
        ASSERT_NEAR(actual.height, expected->height, 2);
        // Tolerant of a pixel of drift and of small antialiasing changes from
        // a FreeType update; a wrong glyph, order or line break moves far more.
        int differing = 0;
        const int w = std::min(actual.width, expected->width);
        const int h = std::min(actual.height, expected->height);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (std::abs(actual.at(x, y) - expected->at(x, y)) > 96) ++differing;
        EXPECT_LT(differing, w * h / 100) << "rendering differs from " << ReferencePath(s);
    }
}

}  // namespace
}  // namespace engine
