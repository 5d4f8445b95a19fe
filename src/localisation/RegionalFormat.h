#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

// Dates and times in the forms of a device's regional settings, by ICU: the
// order of day, month and year, the separators, the 12- or 24-hour clock, the
// calendar (Buddhist years in Thai) and the locale's own digits (Arabic-Indic
// in Arabic), all from ICU's locale data rather than tables of our own.
//
// Creating the formatters costs far more than using them, so one object is
// made for a locale and reused for every caption.
class RegionalFormat {
  public:
    // The ICU locale of a device language as the engine names it ("German")
    // and a two-letter region ("AT"): "de_AT". An empty or malformed region
    // gives the language alone; a language without an ICU counterpart
    // ("Unknown") gives English with the region's conventions ("en_AT").
    static std::string IcuLocale(std::string_view engineLanguage, std::string_view region);

    // `timeZone` is an Olson name ("Europe/Berlin", "UTC"); empty is the
    // device's own zone.
    explicit RegionalFormat(const std::string& icuLocale, const std::string& timeZone = {});
    ~RegionalFormat();
    RegionalFormat(const RegionalFormat&) = delete;
    RegionalFormat& operator=(const RegionalFormat&) = delete;

    const std::string& locale() const { return locale_; }

    // The short date form: "12/31/24" in en_US, "31.12.24" in de_DE.
    std::string ShortDate(std::chrono::system_clock::time_point when) const;
    // The long time form, to the second: "3:04:05 PM" in en_US, "15:04:05" in
    // de_DE. (ICU calls this form "medium"; its "long" form adds the time
    // zone's name, which a device's long time form does not show.)
    std::string LongTime(std::chrono::system_clock::time_point when) const;
    // Both, the date first, joined by a line feed.
    std::string DateAndTime(std::chrono::system_clock::time_point when) const;

  private:
    struct Formatters;
    std::string locale_;
    std::unique_ptr<Formatters> formatters_;
};
