/*
 * Turns a time point into text, with a fallback where ICU fails. IcuLocale builds a locale name,
 * the constructor makes one ICU formatter for dates and one for times from such a name, and the
 * const methods convert the time point to ICU's milliseconds, format it and return UTF-8. A
 * formatter that could not be made stays null, and its method then writes an ISO form through
 * strftime. The two are tested separately, so one can fall back while the other does not.
 */
#include "localisation/RegionalFormat.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <utility>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "platform/engine/Log.h"

namespace {

// ICU's language subtags for the engine's language names. Unlike the
// localisation tables' own codes ("by", "ua", "sv"), these are the standard
// ones, since ICU knows the locales by them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 42> kLanguages = {{
    {"Afrikaans", "af"},
    {"Arabic", "ar"},
    {"Basque", "eu"},
    {"Belarusian", "be"},
    {"Bulgarian", "bg"},
    {"Catalan", "ca"},
    {"Chinese", "zh"},
    {"Czech", "cs"},
    {"Danish", "da"},
    {"Dutch", "nl"},
    {"English", "en"},
    {"Estonian", "et"},
    {"Faroese", "fo"},
    {"Finnish", "fi"},
    {"French", "fr"},
    {"German", "de"},
    {"Greek", "el"},
    {"Hebrew", "he"},
    {"Hungarian", "hu"},
    {"Icelandic", "is"},
    {"Indonesian", "id"},
    {"Italian", "it"},
    {"Japanese", "ja"},
    {"Korean", "ko"},
    {"Latvian", "lv"},
    {"Lithuanian", "lt"},
    {"Norwegian", "nb"},
    {"Polish", "pl"},
    {"Portuguese", "pt"},
    {"Romanian", "ro"},
    {"Russian", "ru"},
    {"SerboCroatian", "sr_Latn"},
    {"Slovak", "sk"},
    {"Slovenian", "sl"},
    {"Spanish", "es"},
    {"Swedish", "sv"},
    {"Thai", "th"},
    {"Turkish", "tr"},
    {"Ukrainian", "uk"},
    {"Vietnamese", "vi"},
    {"ChineseSimplified", "zh_Hans"},
    {"ChineseTraditional", "zh_Hant"},
}};

std::string Utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

UDate ToUDate(std::chrono::system_clock::time_point when) {
    return static_cast<UDate>(
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count());
}

// The form used when ICU cannot make a formatter at all: ISO 8601, which
// every reader understands.
std::string IsoForm(std::chrono::system_clock::time_point when, const char* format) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    // Both formats in use need at most 10 characters for a four-digit year. strftime returns 0
    // when the text does not fit, which would give an empty string.
    char buffer[32];
    const size_t n = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, n);
}

}  // namespace

// Defined here so that the header needs no ICU types. Either pointer may be null, so each use
// tests its own first.
struct RegionalFormat::Formatters {
    std::unique_ptr<icu::DateFormat> date;
    std::unique_ptr<icu::DateFormat> time;
};

std::string RegionalFormat::IcuLocale(std::string_view engineLanguage, std::string_view region) {
    // The default for a name the table lacks. The engine names in the table are distinct, so at
    // most one row replaces it and the loop needs no break.
    std::string locale = "en";
    for (const auto& [name, code] : kLanguages)
        if (name == engineLanguage) locale = std::string(code);
    const bool regionOk = region.size() == 2 && std::isalpha(static_cast<unsigned char>(region[0])) &&
                          std::isalpha(static_cast<unsigned char>(region[1]));
    // The region goes after any script subtag: "SerboCroatian" with "rs" gives "sr_Latn_RS". A
    // region such as "419" fails the test above and adds nothing.
    if (regionOk) {
        locale += '_';
        for (char c : region) locale += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return locale;
}

RegionalFormat::RegionalFormat(const std::string& icuLocale, const std::string& timeZone)
    : locale_(icuLocale), formatters_(std::make_unique<Formatters>()) {
    const icu::Locale locale(icuLocale.c_str());
    formatters_->date.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
    formatters_->time.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
    if (!formatters_->date || !formatters_->time)
        engine::Debug::LogWarning("No date and time forms for the locale " + icuLocale +
                                  "; dates are written in the ISO form");
    // For a name it does not know ICU returns a GMT zone, not null. setTimeZone(const TimeZone&)
    // copies the zone, so the local owner may free it when the block ends.
    if (!timeZone.empty()) {
        std::unique_ptr<icu::TimeZone> zone(
            icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone)));
        if (formatters_->date) formatters_->date->setTimeZone(*zone);
        if (formatters_->time) formatters_->time->setTimeZone(*zone);
    }
}

// Defaulted here, where Formatters is complete, because unique_ptr cannot delete an incomplete
// type.
RegionalFormat::~RegionalFormat() = default;

std::string RegionalFormat::ShortDate(std::chrono::system_clock::time_point when) const {
    if (!formatters_->date) return IsoForm(when, "%Y-%m-%d");
    icu::UnicodeString text;
    formatters_->date->format(ToUDate(when), text);
    return Utf8(text);
}

std::string RegionalFormat::LongTime(std::chrono::system_clock::time_point when) const {
    if (!formatters_->time) return IsoForm(when, "%H:%M:%S");
    icu::UnicodeString text;
    formatters_->time->format(ToUDate(when), text);
    return Utf8(text);
}

std::string RegionalFormat::DateAndTime(std::chrono::system_clock::time_point when) const {
    return ShortDate(when) + "\n" + LongTime(when);
}
