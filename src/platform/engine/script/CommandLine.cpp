/*
 * Turns the program's words and the locale into one CommandLine value. The locale gives the
 * language and region first, so that options can replace them; then tables map each option that
 * takes a value to a setter, which checks the word and writes the field. The first word picks the
 * mode: serve has its own loop and table and returns early, while render, random and the editor
 * share a second loop, followed by checks on how the options go together. The first problem stops
 * the parse and leaves its message in error.
 */
#include "platform/engine/script/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

#include <arpa/inet.h>

namespace engine {
namespace {

// std::tolower is defined only for unsigned char values and EOF; a plain char from a non-ASCII
// byte may be negative, hence the cast.
std::string Lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// A sign is refused outright, a number too large for T fails through ec, and the end check refuses
// trailing characters: "12px" fails, though out already holds 12 by then. Setters therefore read
// into a local and copy it to the field once it has passed.
template <class T>
bool ParseWhole(const std::string& word, T& out) {
    if (word.empty() || word[0] == '+' || word[0] == '-') return false;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size();
}

// The locale's language and region parts: "sr_RS@latin" -> {"sr", "RS"}; the
// region is the last part, so "zh_Hant_TW" gives "TW".
std::pair<std::string, std::string> SplitLocale(const std::string& locale) {
    // find gives npos, the largest size_t, for a mark that is absent, so min picks the earlier of
    // the marks present; with neither, substr keeps the whole name.
    const size_t end = std::min(locale.find('.'), locale.find('@'));
    const std::string base = locale.substr(0, end);
    const size_t first = base.find_first_of("_-");
    if (first == std::string::npos) return {Lower(base), {}};
    return {Lower(base.substr(0, first)), base.substr(base.find_last_of("_-") + 1)};
}

}  // namespace

// LC_ALL wins over LC_MESSAGES, and that over LANG. A variable set to nothing counts as unset and
// the next one is tried; with none left the empty result leads to English and US.
std::string CommandLine::EnvironmentLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); v && *v) return v;
    return {};
}

// Looks the language part up by its code; the table's keys are lower case because SplitLocale
// lowers that part. Chinese is settled before the table, since its one code stands for two written
// forms. A code the table lacks, as with "C" or an empty locale, gives English.
std::string CommandLine::LanguageFromLocale(const std::string& locale) {
    static const std::map<std::string, std::string> byCode = {
        {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},        {"be", "Belarusian"},
        {"bg", "Bulgarian"},     {"ca", "Catalan"},       {"cs", "Czech"},         {"da", "Danish"},
        {"nl", "Dutch"},         {"en", "English"},       {"et", "Estonian"},      {"fo", "Faroese"},
        {"fi", "Finnish"},       {"fr", "French"},        {"de", "German"},        {"el", "Greek"},
        {"he", "Hebrew"},        {"iw", "Hebrew"},        {"hu", "Hungarian"},     {"is", "Icelandic"},
        {"id", "Indonesian"},    {"in", "Indonesian"},    {"it", "Italian"},       {"ja", "Japanese"},
        {"ko", "Korean"},        {"lv", "Latvian"},       {"lt", "Lithuanian"},    {"nb", "Norwegian"},
        {"nn", "Norwegian"},     {"no", "Norwegian"},     {"pl", "Polish"},        {"pt", "Portuguese"},
        {"ro", "Romanian"},      {"ru", "Russian"},       {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"},
        {"bs", "SerboCroatian"}, {"sh", "SerboCroatian"}, {"sk", "Slovak"},        {"sl", "Slovenian"},
        {"es", "Spanish"},       {"sv", "Swedish"},       {"th", "Thai"},          {"tr", "Turkish"},
        {"uk", "Ukrainian"},     {"vi", "Vietnamese"}};
    auto [language, region] = SplitLocale(locale);
    if (language == "zh") {
        // Taiwan, Hong Kong and Macau write traditional characters.
        const std::string r = Lower(region);
        // The script is searched for in the whole locale because SplitLocale keeps only the first
        // and last parts: "zh_Hant_SG" has the region SG, yet its "hant" makes it traditional.
        // "zh_CN" and a bare "zh" match nothing here and come out simplified.
        const bool traditional =
            r == "tw" || r == "hk" || r == "mo" || Lower(locale).find("hant") != std::string::npos;
        return traditional ? "ChineseTraditional" : "ChineseSimplified";
    }
    auto it = byCode.find(language);
    return it == byCode.end() ? "English" : it->second;
}

// Accepts exactly two letters and upper-cases them, so "en_gb" gives GB. A numeric area, as in
// "es_419", or a script in last place, as in "zh_Hant", is no such code and falls back to US.
std::string CommandLine::RegionFromLocale(const std::string& locale) {
    std::string region = SplitLocale(locale).second;
    if (region.size() != 2 || !std::isalpha(static_cast<unsigned char>(region[0])) ||
        !std::isalpha(static_cast<unsigned char>(region[1])))
        return "US";
    for (char& ch : region) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return region;
}

// Starts at 1 because argv[0] is the program's name. The overload it calls is handed the locale,
// so a caller of that one can choose it freely.
CommandLine CommandLine::Parse(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return Parse(args, EnvironmentLocale());
}

// Reads the words from left to right, so a repeated option replaces its earlier value, while
// --ad-unit pairs and render's files add up.
CommandLine CommandLine::Parse(const std::vector<std::string>& args, const std::string& locale) {
    CommandLine cl;
    cl.language = LanguageFromLocale(locale);
    cl.region = RegionFromLocale(locale);
    // Returns a copy of cl with the message set; options read before the problem are still filled
    // in, so a caller has to look at error before it uses the other fields.
    auto fail = [&](std::string message) {
        cl.error = std::move(message);
        return cl;
    };

    using Setter = std::function<std::string(const std::string&)>;
    // An address the app opens in a browser: http or https only.
    auto webAddress = [](std::string& field) {
        return Setter([&field](const std::string& v) {
            const std::string lower = Lower(v.substr(0, 8));
            if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0)
                return std::string("expects an http or https address");
            field = v;
            return std::string();
        });
    };
    // An empty value is refused because an empty field means "not given" later on, as in the
    // renderOutput.empty() checks after the loop.
    auto text = [](std::string& field) {
        return Setter([&field](const std::string& v) {
            if (v.empty()) return std::string("needs a non-empty value");
            field = v;
            return std::string();
        });
    };
    // A setter returns an empty string when it accepts the value, else the reason, which the loop
    // puts between the option and the value: --dpi expects a positive number (got "x"). The
    // setters write into cl through references, so the tables are of use only inside this call.
    const std::map<std::string, Setter> valued = {
        {"--screen",
         [&](const std::string& v) {
             // The first x divides the word: "1080x1920" gives 1080 and 1920. "1080x" leaves an
             // empty height and "1x2x3" the height "2x3", both of which ParseWhole refuses.
             // Refusing zero keeps a width of 0 free to mean that no size was given.
             const size_t x = v.find('x');
             int w = 0, h = 0;
             if (x == std::string::npos || !ParseWhole(v.substr(0, x), w) ||
                 !ParseWhole(v.substr(x + 1), h) || w <= 0 || h <= 0 || w > 16384 || h > 16384)
                 return std::string("expects WIDTHxHEIGHT in pixels, such as 1080x1920");
             cl.screenWidth = w;
             cl.screenHeight = h;
             return std::string();
         }},
        {"--dpi",
         [&](const std::string& v) {
             float dpi = 0;
             // from_chars also reads "inf" and "nan" as floats, and NaN would slip past the dpi <=
             // 0 test, so finiteness is checked on its own.
             if (!ParseWhole(v, dpi) || !std::isfinite(dpi) || dpi <= 0)
                 return std::string("expects a positive number");
             cl.dpi = dpi;
             return std::string();
         }},
        {"--platform",
         [&](const std::string& v) {
             bool ok = false;
             cl.platform = ParsePlatform(v, &ok);
             return ok ? std::string() : std::string("expects android, ios, desktop or editor");
         }},
        {"--language",
         [&](const std::string& v) {
             for (const std::string& name : SystemLanguageNames())
                 if (Lower(name) == Lower(v)) {
                     // Case is ignored in the match, but what is stored is the list's own
                     // spelling, not the typed one.
                     cl.language = name;
                     return std::string();
                 }
             // A mistyped name is easiest to put right from the whole list,
             // laid out in lines that fit a terminal.
             std::string names = "expects one of these language names:\n ";
             // Length of the current line, which begins with one space. Each name adds its own
             // length plus 2, for a space and a comma; at 70, a name of 7 letters would make 79,
             // so it starts a new line.
             size_t line = 1;
             for (const std::string& name : SystemLanguageNames()) {
                 if (line + name.size() + 2 > 78) {
                     names += "\n ";
                     line = 1;
                 }
                 names += " " + name + ",";
                 line += name.size() + 2;
             }
             // Drops the comma after the last name. The closing line feed puts the "(got ...)"
             // that the loop appends on a line of its own.
             names.pop_back();
             return names + "\n";
         }},
        {"--region",
         [&](const std::string& v) {
             if (v.size() != 2 || !std::isalpha(static_cast<unsigned char>(v[0])) ||
                 !std::isalpha(static_cast<unsigned char>(v[1])))
                 return std::string("expects a two-letter region code such as US");
             // The "xx" only fills the language's place, so that RegionFromLocale finds v as the
             // region and upper-cases it. Without the check above, a bad code would quietly become
             // US instead of being reported.
             cl.region = RegionFromLocale("xx_" + v);
             return std::string();
         }},
        {"--seed",
         [&](const std::string& v) {
             uint64_t seed = 0;
             if (!ParseWhole(v, seed)) return std::string("expects a whole number from 0");
             cl.seed = seed;
             return std::string();
         }},
        {"--ad-fill",
         [&](const std::string& v) {
             // Items "kind=yes|no" separated by commas; kinds not named keep filling.
             size_t start = 0;
             // With "banner=yes,rewarded=no" the first comma is at 10, so the second item starts
             // at 11; it ends at the size, 22, and start becomes 23, which ends the loop. The <=
             // lets an empty item at the very end be seen, so an empty list or a trailing comma is
             // refused.
             while (start <= v.size()) {
                 const size_t comma = std::min(v.find(',', start), v.size());
                 const std::string item = v.substr(start, comma - start);
                 const size_t eq = item.find('=');
                 const std::string kind = item.substr(0, eq);
                 // Without an "=" the answer is empty, so a bare "banner" is refused below and not
                 // taken as yes.
                 const std::string answer = eq == std::string::npos ? "" : item.substr(eq + 1);
                 if (!IsAdKind(kind) || (answer != "yes" && answer != "no"))
                     return std::string(
                         "expects KIND=yes|no items separated by commas, KIND being banner, interstitial or "
                         "rewarded");
                 const bool fills = answer == "yes";
                 if (kind == "banner") cl.adFill.banner = fills;
                 if (kind == "interstitial") cl.adFill.interstitial = fills;
                 if (kind == "rewarded") cl.adFill.rewarded = fills;
                 start = comma + 1;
             }
             return std::string();
         }},
        {"--ad-unit",
         [&](const std::string& v) {
             // Splits at the first "=", so an identifier may hold more of them; a missing name or
             // identifier is refused. The name is not compared with a list here, and the pairs are
             // kept in the order given.
             const size_t eq = v.find('=');
             if (eq == std::string::npos || eq == 0 || eq + 1 == v.size())
                 return std::string("expects NAME=ID, such as ANDROIDbannerId=ca-app-pub-1/2");
             cl.adUnits.emplace_back(v.substr(0, eq), v.substr(eq + 1));
             return std::string();
         }},
        {"--banner-config",
         [&](const std::string& v) {
             const std::string lower = Lower(v.substr(0, 8));
             if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0)
                 return std::string("expects an http or https address");
             cl.bannerConfig = v;
             return std::string();
         }},
        {"--ping-address",
         [&](const std::string& v) {
             // The watcher looks no names up: only a numeric address can be pinged.
             unsigned char probe[16];
             // inet_pton returns 1 only for a well-formed numeric address, so a host name fails
             // both tries. Only that verdict is used; probe has the 16 bytes an IPv6 address
             // fills.
             if (inet_pton(AF_INET, v.c_str(), probe) != 1 && inet_pton(AF_INET6, v.c_str(), probe) != 1)
                 return std::string("expects a numeric IPv4 or IPv6 address, such as 127.0.0.1");
             cl.pingAddress = v;
             return std::string();
         }},
        {"--privacy-link", webAddress(cl.privacyLink)},
        {"--maker-link", webAddress(cl.makerLink)},
        {"--data-dir", text(cl.dataDir)},
        {"--assets", text(cl.assetsDir)},
        {"--script", text(cl.script)},
        {"--gallery-dir", text(cl.galleryDir)},
        {"--output", text(cl.renderOutput)},
    };

    // The batch commands' own options: a seed is a text there, not a number.
    const std::map<std::string, Setter> batch = {
        {"--seed",
         [&](const std::string& v) {
             // No text is refused, not even an empty one: the checks after the loop ask whether
             // renderSeed is set, not whether it has any length.
             cl.renderSeed = v;
             return std::string();
         }},
        {"--seeds", text(cl.renderSeedsFile)},
        {"--colors",
         [&](const std::string& v) {
             if (v != "any" && v != "presets") return std::string("expects any or presets");
             cl.renderColors = v;
             return std::string();
         }},
        {"--jobs",
         [&](const std::string& v) {
             int jobs = 0;
             if (!ParseWhole(v, jobs) || jobs < 1 || jobs > 1024)
                 return std::string("expects a number of jobs from 1");
             cl.renderJobs = jobs;
             return std::string();
         }},
        {"--size",
         [&](const std::string& v) {
             int size = 0;
             // Any size a file manager may ask a thumbnail of, up to the largest export.
             if (!ParseWhole(v, size) || size < kMinRenderSize || size > kMaxRenderSize)
                 return "expects a size in pixels from " + std::to_string(kMinRenderSize) + " to " +
                        std::to_string(kMaxRenderSize);
             cl.renderSize = size;
             return std::string();
         }},
    };

    // The render service's options.
    CommandLine::Serve& so = cl.serveOptions;
    // Makes a setter for a whole number, with both bounds allowed. The field is held by reference,
    // but the bounds are copied, as they are parameters that end when this call returns.
    const auto whole = [](int& field, int low, int high) {
        return [&field, low, high](const std::string& v) {
            int n = 0;
            if (!ParseWhole(v, n) || n < low || n > high)
                return "expects a whole number from " + std::to_string(low) + " to " + std::to_string(high);
            field = n;
            return std::string();
        };
    };
    // serve looks in this table alone, so an option of the others, such as --screen, is unknown to
    // it unless it is entered here too, as --assets is.
    const std::map<std::string, Setter> serveValued = {
        {"--bind",
         [&](const std::string& v) {
             unsigned char probe[16];
             if (inet_pton(AF_INET, v.c_str(), probe) != 1 && inet_pton(AF_INET6, v.c_str(), probe) != 1)
                 return std::string("expects a numeric IPv4 or IPv6 address, such as 127.0.0.1");
             so.bind = v;
             return std::string();
         }},
        {"--port", whole(so.port, 0, 65535)},
        {"--threads", whole(so.threads, 1, 256)},
        {"--cache-mib", whole(so.cacheMiB, 0, 65536)},
        {"--queue", whole(so.queue, 1, 100000)},
        {"--header-timeout",
         [&](const std::string& v) {
             double seconds = 0;
             // Written as a negated range so that NaN, for which both comparisons are false, is
             // refused as well.
             if (!ParseWhole(v, seconds) || !(seconds >= 0.1 && seconds <= 3600))
                 return std::string("expects seconds from 0.1 to 3600");
             so.headerTimeout = seconds;
             return std::string();
         }},
        {"--assets", text(cl.assetsDir)},
    };

    size_t i = 0;
    if (!args.empty() && args[0] == "serve") {
        cl.serve = true;
        // This loop ends in a return of its own, so the checks at the end of the method do not
        // apply to serve. A plain word, such as a file name, is refused as an unknown option.
        for (i = 1; i < args.size(); ++i) {
            std::string option = args[i];
            if (option == "--help" || option == "-h") {
                cl.help = true;
                continue;
            }
            std::optional<std::string> value;
            if (const size_t eq = option.find('='); option.rfind("--", 0) == 0 && eq != std::string::npos) {
                value = option.substr(eq + 1);
                option.resize(eq);
            }
            const auto it = serveValued.find(option);
            if (it == serveValued.end()) return fail("serve: unknown option " + args[i]);
            if (!value) {
                if (i + 1 == args.size()) return fail(option + " needs a value");
                // The next word is the value whatever it looks like, even with a leading dash; ++i
                // keeps the loop from reading it again as an option.
                value = args[++i];
            }
            if (std::string why = it->second(*value); !why.empty())
                return fail(option + " " + why + " (got \"" + *value + "\")");
        }
        return cl;
    }
    // The command word counts only in first place, and i moves past it. Further on, "render" is
    // read as a file name or as the value of the option before it.
    if (!args.empty() && args[0] == "render") {
        cl.render = true;
        i = 1;
    } else if (!args.empty() && args[0] == "random") {
        cl.random = true;
        i = 1;
    }
    const bool batchCommand = cl.render || cl.random;
    bool colorsGiven = false;
    for (; i < args.size(); ++i) {
        std::string option = args[i];
        // Help does not stop the loop, so a bad option after it is still reported.
        if (option == "--help" || option == "-h") {
            cl.help = true;
            continue;
        }
        // The flags are compared as whole words, before any "=" is cut off, so "--headless=yes"
        // matches none of them and ends as an unknown option.
        if (option == "--virtual-clock") {
            cl.virtualClock = true;
            continue;
        }
        if (option == "--headless") {
            cl.headless = true;
            continue;
        }
        if (option == "--verbose") {
            cl.verbose = true;
            continue;
        }
        if (option == "--reduce-motion") {
            cl.reduceMotion = true;
            continue;
        }
        // This flag and the ones down to --round belong to render alone; with random or in the
        // editor they fall through to the unknown-option error.
        if (option == "--current" && cl.render) {
            cl.renderCurrent = true;
            continue;
        }
        if (cl.render && option == "--describe") {
            cl.renderDescribe = true;
            continue;
        }
        if (cl.render && option == "--layers") {
            cl.renderLayers = true;
            continue;
        }
        if (cl.render && (option == "--transparent" || option == "--round")) {
            (option == "--round" ? cl.renderRound : cl.renderTransparent) = true;
            continue;
        }
        // Only the exact word is renamed: messages about its value then speak of --output, and
        // "-o=x" stays unknown.
        if (option == "-o") option = "--output";
        std::optional<std::string> value;
        // Cuts at the first "=", so "--ad-unit=NAME=ID" leaves the value "NAME=ID". A word without
        // a leading "--" stays whole, which lets a file name contain "=".
        if (const size_t eq = option.find('='); option.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = option.substr(eq + 1);
            option.resize(eq);
        }
        // This table has to be asked first, because --seed is in both: after render, "--seed 42"
        // is the text "42", while in the editor it is a number for valued. random knows only
        // --seed and --colors from here, so its --size or --jobs ends as unknown.
        if (auto b = batch.find(option);
            b != batch.end() && batchCommand && (cl.render || option == "--seed" || option == "--colors")) {
            if (!value) {
                if (i + 1 == args.size()) return fail(option + " needs a value");
                value = args[++i];
            }
            if (std::string why = b->second(*value); !why.empty())
                return fail(option + " " + why + " (got \"" + *value + "\")");
            // Remembers that the option was given at all, whichever value it had, for the check
            // after the loop.
            colorsGiven = colorsGiven || option == "--colors";
            continue;
        }
        auto it = valued.find(option);
        // The editor writes no output file, so there --output is passed over and ends in the
        // unknown-option error below.
        if (it != valued.end() && (option != "--output" || batchCommand)) {
            if (!value) {
                if (i + 1 == args.size()) return fail(option + " needs a value");
                value = args[++i];
            }
            if (std::string why = it->second(*value); !why.empty())
                return fail(option + " " + why + " (got \"" + *value + "\")");
            continue;
        }
        // By now the known options are used up, so a leading dash means a mistake and not a file
        // name. args[i] shows the word as typed, with its "=value" and before the renaming of -o.
        if (option.rfind("-", 0) == 0) return fail("unknown option " + args[i]);
        if (cl.render) {
            // renderInput keeps the first file, and renderInputs collects them all, that one
            // included.
            if (cl.renderInput.empty()) cl.renderInput = option;
            cl.renderInputs.push_back(option);
            continue;
        }
        // The editor opens one avatar file named on its command line (a file
        // manager's "Open With" passes it that way).
        if (!batchCommand && cl.openFile.empty()) {
            cl.openFile = option;
            continue;
        }
        // Reached by a second file for the editor and by a plain word after random, which takes no
        // input file.
        return fail("unexpected argument " + option);
    }
    // Has to come before the checks for missing parts, or "render --help" would complain that it
    // has no avatar file.
    if (cl.help) return cl;
    if (cl.render) {
        if (cl.renderInputs.empty() && !cl.renderSeed && cl.renderSeedsFile.empty() && !cl.renderCurrent)
            return fail(
                "render needs an avatar file: render FILE.avatar -o OUT.png (or --seed TEXT, --seeds FILE, "
                "--current)");
        if (!cl.renderInputs.empty() && cl.renderCurrent)
            return fail("render takes an avatar file or --current, not both");
        // --describe can do without an output, since it prints its result; the other forms of
        // render have to write somewhere.
        if (cl.renderOutput.empty() && !cl.renderDescribe)
            return fail("render needs -o OUT.png (or -o FOLDER for several avatars, or --describe)");
        // Adds up the avatars asked for, which must come to exactly 1. One file with --seed makes
        // 2 and is refused, while --current with --seed still makes 1, because the seed is not
        // counted beside --current. A seeds file is refused whatever it lists, as it is not read
        // here.
        if (cl.renderLayers && (cl.renderInputs.size() + (cl.renderSeed && !cl.renderCurrent ? 1 : 0) +
                                        (cl.renderCurrent ? 1 : 0) !=
                                    1 ||
                                !cl.renderSeedsFile.empty()))
            return fail(
                "--layers writes the layers of one avatar: give one avatar file, --seed or --current");
        // Compares the value and not the presence of the option, so an explicit "--size 1024"
        // passes.
        if (cl.renderLayers && (cl.renderSize != 1024 || cl.renderRound))
            return fail(
                "--layers keeps the avatar's own 1024 x 1024 canvas: --size and --round do not apply");
        // Avatar files bring their own colours, so with files alone the option would have no
        // effect. --current is let through because it may have to make a random avatar.
        if (colorsGiven && !cl.renderSeed && cl.renderSeedsFile.empty() && !cl.renderCurrent)
            return fail(
                "--colors chooses the colours of random avatars: give it with --seed, --seeds or --current");
    }
    if (cl.random && cl.renderOutput.empty()) return fail("random needs -o OUT.avatar");
    // Runs after the loop, so --headless and --screen may come in either order. The --screen
    // setter refuses 0, so a width of 0 here means that the option was not given.
    if (cl.headless && cl.screenWidth == 0) {
        cl.screenWidth = 1080;
        cl.screenHeight = 1920;
    }
    return cl;
}

// Matches exactly, in lower case. The --ad-fill setter accepts what this accepts and has one line
// for each kind; a kind added here without a line there would be accepted and change nothing.
bool CommandLine::IsAdKind(const std::string& word) {
    return word == "banner" || word == "interstitial" || word == "rewarded";
}

// The defaults and ranges in this text are typed by hand. --size, for one, is checked against
// kMinRenderSize and kMaxRenderSize, so a change to those, or to a table in Parse, has to be made
// here as well.
std::string CommandLine::Usage(const std::string& program) {
    return "Usage: " + program +
           " [options] [FILE.avatar]\n"
           "       " +
           program +
           " render FILE.avatar -o OUT.png [--assets DIR]\n"
           "       " +
           program +
           " render --current -o OUT.png [--data-dir DIR] [--seed N]\n"
           "                        (the data folder's avatar, or a random one when it has none)\n"
           "       " +
           program +
           " render --seed TEXT -o OUT.png [--colors any|presets]\n"
           "       " +
           program +
           " render FILE.avatar... [--seeds LIST.txt] -o FOLDER [--jobs N]\n"
           "       " +
           program +
           " render (FILE.avatar | --seed TEXT | --current) --layers -o FOLDER\n"
           "       " +
           program +
           " random [--seed TEXT] [--colors any|presets] -o OUT.avatar\n"
           "       " +
           program +
           " serve [--bind ADDR] [--port N] [--threads N] [--cache-mib N] [--assets DIR]\n"
           "\n"
           "render and random:\n"
           "  --seed TEXT           the random avatar that TEXT names, the same everywhere\n"
           "  --seeds FILE          one seed a line, each rendered to FOLDER\n"
           "  --colors any|presets  random avatars in any colours (default) or in the colour\n"
           "                        picker's presets: natural skin and hair tones\n"
           "  --jobs N              renders at once for several avatars (default: one per core)\n"
           "  --size N              picture of N by N pixels, from 16 to 2048 (default 1024)\n"
           "  --transparent         leave the background out\n"
           "  --round               cut the picture round, transparent outside the circle\n"
           "  --describe            print the description the picture carries, in the language of\n"
           "                        --language (without -o, no picture is written)\n"
           "  --layers              one PNG per layer, manifest.json and avatar.ora (OpenRaster)\n"
           "                        into FOLDER instead of one picture\n"
           "\n"
           "serve (GET /v1/avatar.png?seed=TEXT, /v1/avatar.avatar, /healthz, /metrics):\n"
           "  --bind ADDR           numeric address to listen on (default 127.0.0.1)\n"
           "  --port N              port (default 8080; 0 picks a free one)\n"
           "  --threads N           render threads (default: one per core)\n"
           "  --cache-mib N         memory for encoded pictures kept, in MiB (default 64)\n"
           "  --queue N             renders that may wait for a thread (default 64)\n"
           "  --header-timeout S    seconds a client may take to send its headers (default 10)\n"
           "\n"
           "Options:\n"
           "  --headless            no window; without --script, run one second of game time and quit\n"
           "  --screen WxH          screen size in pixels (headless default 1080x1920; a window fits the\n"
           "                        display when it is not given)\n"
           "  --dpi N               screen density (default 420)\n"
           "  --virtual-clock       in a window, game time moves a 60th of a second a frame and frames\n"
           "                        are drawn as fast as they can be, as headless (for scripts)\n"
           "  --data-dir DIR        folder of the saved avatars and settings\n"
           "  --assets DIR          folder of the packaged data\n"
           "  --platform NAME       android, ios, desktop (default) or editor\n"
           "  --language NAME       device language, such as English or Russian (default from the locale)\n"
           "  --region XX           device region code (default from the locale, else US)\n"
           "  --seed N              seed of the random source\n"
           "  --script FILE         play a script of taps, keys, waits and screenshots, then quit\n"
           "  --gallery-dir DIR     folder the image picker and gallery saves use\n"
           "  --ad-fill LIST        whether network ads fill on android and ios, per kind, such as\n"
           "                        banner=yes,interstitial=yes,rewarded=no (default: all yes)\n"
           "  --ad-unit NAME=ID     an ad unit identifier (ANDROIDbannerId, ANDROIDinterstitialId,\n"
           "                        ANDROIDrewardId, IOSbannerId, IOSinterstitialId, IOSrewardId;\n"
           "                        default: test units)\n"
           "  --banner-config URL   address of the house banner configuration (default: none, so no\n"
           "                        new banners are looked for)\n"
           "  --ping-address IP     numeric address the connectivity watcher pings (default 8.8.8.8)\n"
           "  --privacy-link URL    privacy page of the consent panel and the About screen\n"
           "                        (default: a placeholder page)\n"
           "  --maker-link URL      the maker's page that the About screen offers in Russian,\n"
           "                        Belarusian and Ukrainian (default: a placeholder page)\n"
           "  --verbose             in a window, also show the log's plain lines in the terminal (they\n"
           "                        always go to the log file in the state folder)\n"
           "  --reduce-motion       keep the decorative animations still (as the menu's Reduce motion)\n"
           "  --help                print this text\n"
           "\n"
           "A FILE.avatar named on the command line opens in the editor.\n";
}

}  // namespace engine
