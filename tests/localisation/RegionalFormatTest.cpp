#include <gtest/gtest.h>

#include <unicode/udat.h>
#include <unicode/ustring.h>

#include <chrono>
#include <memory>
#include <string>

#include <unicode/datefmt.h>

#include "localisation/Local.h"
#include "localisation/RegionalFormat.h"

namespace {

using namespace std::chrono;

// 2024-12-31 15:04:05 UTC: a day above 12 and an afternoon hour tell the
// orders and the 12- and 24-hour clocks apart.
const system_clock::time_point kInstant = system_clock::time_point(seconds(1735657445));

std::string Utf8(const std::u16string& text) {
    std::string out(text.size() * 3 + 1, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length,
                reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), &status);
    out.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
    return out;
}

// ICU's own formatting of the same instant through its C interface: one
// style for the date, none for the time, or the other way round.
std::string IcuFormat(const std::string& locale, UDateFormatStyle time, UDateFormatStyle date) {
    UErrorCode status = U_ZERO_ERROR;
    const std::u16string zone = u"UTC";
    UDateFormat* format = udat_open(time, date, locale.c_str(), reinterpret_cast<const UChar*>(zone.data()),
                                    static_cast<int32_t>(zone.size()), nullptr, 0, &status);
    EXPECT_TRUE(U_SUCCESS(status)) << locale << ": " << u_errorName(status);
    if (!format) return {};
    std::u16string text(64, u'\0');
    const int32_t n = udat_format(
        format, static_cast<UDate>(duration_cast<milliseconds>(kInstant.time_since_epoch()).count()),
        reinterpret_cast<UChar*>(text.data()), static_cast<int32_t>(text.size()), nullptr, &status);
    udat_close(format);
    text.resize(U_SUCCESS(status) ? static_cast<size_t>(n) : 0);
    return Utf8(text);
}

TEST(RegionalFormatTest, CaptionsFollowTheDeviceLanguageAndRegion) {
    struct Case {
        const char* language;
        const char* region;
        const char* locale;
        // What a user of that locale reads, written out so that a change of
        // style (or of the zone) shows here and not only against ICU itself.
        const char* date;
        const char* time;
    } cases[] = {
        {"English", "US", "en_US", "12/31/24", "3:04:05\u202fPM"},
        {"German", "DE", "de_DE", "31.12.24", "15:04:05"},
        // Arabic-Indic digits, right-to-left marks after the day and month.
        {"Arabic", "EG", "ar_EG", "\u0663\u0661\u200f/\u0661\u0662\u200f/\u0662\u0660\u0662\u0664",
         "\u0663:\u0660\u0664:\u0660\u0665 \u0645"},
        {"Japanese", "JP", "ja_JP", "2024/12/31", "15:04:05"},
        // The Buddhist era: 2024 is the year 2567.
        {"Thai", "TH", "th_TH", "31/12/67", "15:04:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const std::string locale = RegionalFormat::IcuLocale(c.language, c.region);
        EXPECT_EQ(locale, c.locale);
        const RegionalFormat format(locale, "UTC");
        EXPECT_EQ(format.ShortDate(kInstant), IcuFormat(locale, UDAT_NONE, UDAT_SHORT));
        EXPECT_EQ(format.LongTime(kInstant), IcuFormat(locale, UDAT_MEDIUM, UDAT_NONE));
        EXPECT_EQ(format.ShortDate(kInstant), c.date);
        EXPECT_EQ(format.LongTime(kInstant), c.time);
        EXPECT_EQ(format.DateAndTime(kInstant), std::string(c.date) + "\n" + c.time);
    }
}

TEST(RegionalFormatTest, TheRegionDecidesWhereTheLanguageAloneDoesNot) {
    // Moroccan Arabic writes Western digits and a 24-hour clock; British
    // English puts the day first.
    EXPECT_EQ(RegionalFormat(RegionalFormat::IcuLocale("Arabic", "MA"), "UTC").DateAndTime(kInstant),
              "31\u200f/12\u200f/2024\n15:04:05");
    EXPECT_EQ(RegionalFormat(RegionalFormat::IcuLocale("English", "gb"), "UTC").ShortDate(kInstant),
              "31/12/2024");
    // The device's own zone unless one is named.
    const std::string tokyo = RegionalFormat("en_US", "Asia/Tokyo").LongTime(kInstant);
    EXPECT_EQ(tokyo, "12:04:05\u202fAM");
}

TEST(RegionalFormatTest, EveryTableLanguageHasItsOwnIcuLocale) {
    // The tables' codes are not ISO codes everywhere ("by", "ua", "sv" for
    // Slovenian); ICU must get the real language, or it falls back to its root
    // forms without a word.
    const struct {
        const char* language;
        const char* locale;
    } renamed[] = {{"Belarusian", "be_SI"},
                   {"Ukrainian", "uk_SI"},
                   {"Slovenian", "sl_SI"},
                   {"Unknown", "en_SI"},
                   {"Swedish", "sv_SI"}};
    for (const auto& r : renamed)
        EXPECT_EQ(RegionalFormat::IcuLocale(r.language, "SI"), r.locale) << r.language;
    EXPECT_EQ(RegionalFormat::IcuLocale("Greek", ""), "el");
    EXPECT_EQ(RegionalFormat::IcuLocale("Greek", "G1"), "el");

    const char* tableLanguages[] = {
        "Arabic",   "Belarusian", "Bulgarian", "Czech",     "Dutch",    "English", "Finnish",  "French",
        "German",   "Greek",      "Hungarian", "Italian",   "Japanese", "Korean",  "Polish",   "Portuguese",
        "Romanian", "Russian",    "Slovak",    "Slovenian", "Spanish",  "Thai",    "Ukrainian"};
    ASSERT_EQ(std::size(tableLanguages), 23u);
    for (const char* language : tableLanguages) {
        SCOPED_TRACE(language);
        const std::string locale = RegionalFormat::IcuLocale(language, "");
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateFormat> format(
            icu::DateFormat::createDateInstance(icu::DateFormat::kShort, icu::Locale(locale.c_str())));
        ASSERT_TRUE(format);
        const icu::Locale actual = format->getLocale(ULOC_ACTUAL_LOCALE, status);
        EXPECT_EQ(std::string(actual.getLanguage()), locale) << "ICU has no forms of its own for " << locale;
        // The table of the same language is the one the app shows.
        if (std::string(language) != "English") {
            EXPECT_NE(Local::LanguageCode(language), "en");
        }
    }
}

}  // namespace
