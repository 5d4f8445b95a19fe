/*
 * Turns the text of a pack's index into file and run records and decides whether they still fit
 * the folder on disk. Read loads the bytes under a size cap, Parse walks them line by line, and
 * Matches then compares the result with the disk through stat calls. The parsing helpers cut
 * fields off the front of a shared view, so the order of the calls is the order of the fields. The
 * format line must come first, and a folder line must precede the entries that belong to it.
 * Reasons for refusal go through Fail, which allows for a caller that wants none.
 */
#include "platform/services/PackIndex.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

#include "platform/services/AtomicFile.h"

namespace engine {
namespace {

// An index larger than this is not one.
constexpr size_t kMaxIndexBytes = size_t{64} << 20;
// Runs longer than this are not believed (a pack holds nowhere near as many files).
constexpr int64_t kMaxRun = int64_t{1} << 24;
constexpr int kMaxSide = 1 << 20;

// Splits off the next space-separated field of `line`.
std::string_view Field(std::string_view& line) {
    // Without a space the whole rest is the field and `line` becomes empty. Two spaces in a row
    // give an empty field, which Number and Side refuse.
    const size_t space = line.find(' ');
    std::string_view field = line.substr(0, space);
    line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
    return field;
}

template <class T>
bool Number(std::string_view text, T& out, T low, T high) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The whole field must be consumed, so "12x" fails although 12 was read. `out` may already be
    // changed when the range check fails.
    return ec == std::errc() && ptr == end && !text.empty() && out >= low && out <= high;
}

// A width or height: plain digits, read by hand (an index lists hundreds of thousands).
bool Side(std::string_view text, int& out) {
    // Seven digits are enough for kMaxSide (1048576) and keep `value` at 9999999 or less, so the
    // int cannot overflow before the limit is checked.
    if (text.empty() || text.size() > 7) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > kMaxSide) return false;
    out = value;
    return true;
}

// Takes two fields off `line`, width first. If the width is bad the height stays in `line`, so
// callers give up on failure.
bool Size(std::string_view& line, std::pair<int, int>& size) {
    return Side(Field(line), size.first) && Side(Field(line), size.second);
}

bool Exists(const std::string& file, bool* isFolder = nullptr) {
    struct stat st;
    if (::stat(file.c_str(), &st) != 0) return false;
    if (isFolder) *isFolder = S_ISDIR(st.st_mode);
    return true;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The constant false lets Matches refuse and give its reason in one return statement.
bool Fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}

}  // namespace

std::optional<PackIndex> PackIndex::Parse(std::string_view text, std::string* why) {
    PackIndex index;
    std::string dir;
    bool header = false, inFolder = false;
    size_t lineNumber = 0;
    auto bad = [&](const char* what) {
        Fail(why, "line " + std::to_string(lineNumber) + ": " + what);
        return std::nullopt;
    };
    while (!text.empty()) {
        // The last line may lack its newline: with npos, substr takes the rest and `text` ends up
        // empty, which stops the loop.
        const size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        ++lineNumber;
        if (!header) {
            if (line != "avatar-pack-index 1") return bad("not an index of this format");
            header = true;
            continue;
        }
        if (line.size() < 2 || line[1] != ' ') return bad("not an index line");
        const char kind = line[0];
        line.remove_prefix(2);
        if (kind == 'd') {
            if (line.empty()) return bad("a folder without a name");
            // "." names the pack's own folder, kept as an empty string. `dir` holds for the
            // entries that follow until the next 'd' line.
            dir = line == "." ? "" : std::string(line);
            inFolder = true;
        } else if (kind == 'f') {
            File file;
            std::pair<int, int> size;
            // The sizes come before the name so that the name can be all that remains, spaces
            // included: "f 64 32 my hat.png" gives 64, 32 and "my hat.png".
            if (!inFolder || !Size(line, size) || line.empty()) return bad("not a file line");
            file.dir = dir;
            file.name = std::string(line);
            file.width = size.first;
            file.height = size.second;
            index.files.push_back(std::move(file));
        } else if (kind == 'r') {
            Run run;
            run.dir = dir;
            run.prefix = std::string(Field(line));
            // The first number is read before the count: "r hair_ 0 3 .png 64 64" covers
            // hair_0.png to hair_2.png. A count of at least 1 gives each run a last file, and the
            // caps keep first + count far from overflow.
            if (!inFolder || !Number(Field(line), run.first, int64_t{0}, kMaxRun) ||
                !Number(Field(line), run.count, int64_t{1}, kMaxRun))
                return bad("not a run line");
            run.ext = std::string(Field(line));
            if (run.ext.size() < 2 || run.ext[0] != '.') return bad("a run without an extension");
            if (line == "*") {
                // One size a file, on the line that follows.
                const size_t next = text.find('\n');
                std::string_view sizes = text.substr(0, next);
                // The sizes line is taken from `text` here, so the outer loop doesn't meet it as
                // an entry, and it is counted so that errors name the right line.
                text.remove_prefix(next == std::string_view::npos ? text.size() : next + 1);
                ++lineNumber;
                if (!sizes.starts_with("s ")) return bad("a run without its sizes");
                sizes.remove_prefix(2);
                // The count comes from the index itself; kMaxRun has already bounded what is
                // reserved here.
                run.sizes.reserve(static_cast<size_t>(run.count));
                for (int64_t n = 0; n < run.count; ++n) {
                    std::pair<int, int> size;
                    // When the sizes run out, Field returns an empty view and Side refuses it. An
                    // accepted run thus has either one size or exactly `count`, which SizeOf
                    // relies on when it indexes by n - first.
                    if (!Size(sizes, size)) return bad("too few sizes for the run");
                    run.sizes.push_back(size);
                }
                if (!sizes.empty()) return bad("too many sizes for the run");
            } else {
                std::pair<int, int> size;
                if (!Size(line, size) || !line.empty()) return bad("not a run line");
                run.sizes.push_back(size);
            }
            index.runs.push_back(std::move(run));
        } else {
            return bad("an unknown kind of line");
        }
    }
    if (!header) {
        Fail(why, "it is empty");
        return std::nullopt;
    }
    return index;
}

bool PackIndex::Matches(const std::filesystem::path& root, std::string* why) const {
    const std::string base = root.string() + "/";
    auto inFolder = [&](const std::string& dir, std::string_view name) {
        return base + (dir.empty() ? "" : dir + "/") + std::string(name);
    };
    // Pointers spare copying the names; they stay valid because nothing here changes `runs` or
    // `files`. Sorting by the pointed-to text puts equal names side by side for unique, so each
    // folder is looked up once.
    std::vector<const std::string*> folders;
    for (const Run& run : runs) folders.push_back(&run.dir);
    for (const File& file : files) folders.push_back(&file.dir);
    std::sort(folders.begin(), folders.end(), [](auto* a, auto* b) { return *a < *b; });
    folders.erase(std::unique(folders.begin(), folders.end(), [](auto* a, auto* b) { return *a == *b; }),
                  folders.end());
    for (const std::string* dir : folders) {
        bool isFolder = false;
        if (!Exists(inFolder(*dir, "."), &isFolder) || !isFolder)
            return Fail(why, "the folder " + (dir->empty() ? std::string(".") : *dir) + " is gone");
    }
    for (const Run& run : runs) {
        // With first 0 and count 3, hair_2 must exist and hair_3 must not. Only the ends of a run
        // are looked at, so the cost does not grow with its length.
        const std::string last = run.prefix + std::to_string(run.first + run.count - 1) + run.ext;
        if (!Exists(inFolder(run.dir, last))) return Fail(why, last + " is gone");
        // The file after the run, with any extension of the same kind.
        const std::string ext = Lower(run.ext);
        const bool picture =
            std::find(kPictureExtensions.begin(), kPictureExtensions.end(), ext) != kPictureExtensions.end();
        const bool text =
            std::find(kTextExtensions.begin(), kTextExtensions.end(), ext) != kTextExtensions.end();
        // The run's own spelling goes first because the lists are lower-case: a ".PNG" run is
        // recognised as pictures through Lower, but its next file may be spelled ".PNG" too. An
        // extension of neither kind is tried only as itself.
        std::vector<std::string_view> candidates{run.ext};
        if (picture)
            candidates.insert(candidates.end(), kPictureExtensions.begin(), kPictureExtensions.end());
        if (text) candidates.insert(candidates.end(), kTextExtensions.begin(), kTextExtensions.end());
        const std::string next = run.prefix + std::to_string(run.first + run.count);
        for (std::string_view candidate : candidates)
            if (Exists(inFolder(run.dir, next + std::string(candidate))))
                return Fail(why, next + std::string(candidate) + " is not listed");
    }
    return true;
}

std::optional<PackIndex> PackIndex::Read(const std::filesystem::path& root, std::string* why) {
    std::string error;
    std::optional<std::vector<uint8_t>> bytes = AtomicFile::ReadAll(root / kFileName, &error, kMaxIndexBytes);
    if (!bytes) {
        Fail(why, error);
        return std::nullopt;
    }
    std::optional<PackIndex> index =
        Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), why);
    // Matches runs only on a parsed index, so the reason Parse gave is not overwritten. The
    // records own their strings, so they outlive `bytes`.
    if (index && !index->Matches(root, why)) return std::nullopt;
    return index;
}

}  // namespace engine
