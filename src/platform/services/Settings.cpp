/*
 * Keeps integer settings in memory and mirrors them in one JSON file that carries a format name, a
 * version and a checksum of the values. The setters touch only memory: they edit values_, which
 * the getters read, and note the edit in changes_ or clearedAll_. Save() reads the file again
 * under the folder's lock, replays those notes on what it finds and drops them once the write has
 * succeeded. Loading and saving share ReadFile(), which finishes its checks before it hands out a
 * value.
 */
#include "platform/services/Settings.h"

#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/services/AtomicFile.h"
#include "platform/services/FolderLock.h"

namespace engine {
namespace {

constexpr const char* kFormat = "avatar-settings";
constexpr int kVersion = 1;

// FNV-1a over the serialised values: cheap, and any torn or altered byte of
// the values changes it.
std::string Checksum(const std::string& text) {
    // The 64-bit FNV offset basis, with the FNV prime below. The product wraps modulo 2^64, as
    // unsigned arithmetic does. With other constants, files already saved would fail their
    // checksum.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // Sixteen hex digits and the terminating null; zero padding keeps the length fixed.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(hash));
    return out;
}

// Compact text with sorted keys, the order nlohmann's default object keeps, so the checksum does
// not depend on the file's indentation or key order. Invalid UTF-8 in a key is replaced instead of
// throwing.
std::string SerialiseValues(const nlohmann::json& values) {
    return values.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

Settings::Settings(std::filesystem::path file) : file_(std::move(file)) {
    Load();
}

std::filesystem::path Settings::PathIn(const std::filesystem::path& dataDir) {
    return dataDir / "settings.json";
}

int Settings::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void Settings::SetInt(std::string_view key, int value) {
    values_.insert_or_assign(std::string(key), value);
    changes_.insert_or_assign(std::string(key), value);
}

bool Settings::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Settings::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
    // Noted even when the key is absent here, since another copy may have put it in the file
    // meanwhile.
    changes_.insert_or_assign(std::string(key), std::nullopt);
}

void Settings::DeleteAll() {
    values_.clear();
    // Earlier notes are moot, because the flag makes the next save ignore the file; keys set
    // afterwards reach it through values_.
    changes_.clear();
    clearedAll_ = true;
}

IoResult Settings::Save() {
    std::error_code ec;
    const std::filesystem::path folder = file_.parent_path().empty() ? "." : file_.parent_path();
    FolderLock lock(folder);
    if (!lock.held()) {
        Debug::LogError("Settings not saved: " + lock.error());
        return IoResult::Failure(lock.error());
    }
    // Another copy of the program may have saved since this one loaded.
    Values merged = values_;
    // After DeleteAll() the file is not read back, or its old keys would return.
    if (!clearedAll_ && std::filesystem::exists(file_, ec)) {
        Values onDisk;
        std::string why;
        bool unreadable = false;
        if (ReadFile(onDisk, why, unreadable)) {
            merged = std::move(onDisk);
            // With a=1, b=2, c=3 on disk, and here a set to 5 and b deleted, the result is a=5,
            // c=3, even if this store holds an older c.
            for (const auto& [key, value] : changes_) {
                if (value)
                    merged.insert_or_assign(key, *value);
                else
                    merged.erase(key);
            }
        }
    }

    nlohmann::json values = nlohmann::json::object();
    for (const auto& [key, value] : merged) values[key] = value;
    const std::string valuesText = SerialiseValues(values);
    nlohmann::json doc = {
        {"format", kFormat}, {"version", kVersion}, {"values", values}, {"checksum", Checksum(valuesText)}};
    const std::string text = doc.dump(1, '\t', false, nlohmann::json::error_handler_t::replace) + "\n";
    auto result = AtomicFile::Write(file_, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    if (!result) {
        Debug::LogError("Settings not saved: " + result.error);
        return result;
    }
    // Memory takes over the merged state, other copies' keys included, only after a successful
    // write. A failed one has returned above with its changes still noted, so the next save tries
    // them again.
    values_ = std::move(merged);
    changes_.clear();
    clearedAll_ = false;
    return result;
}

int Settings::Change(std::string_view key, int defaultValue, const std::function<int(int)>& change) {
    const std::filesystem::path folder = file_.parent_path().empty() ? "." : file_.parent_path();
    // Held across both saves, so that no other copy saves between the read and the write.
    FolderLock lock(folder);
    // Save() locks the same folder again while this lock is held, so FolderLock has to allow
    // nesting. Failing to get the lock does not stop the change in memory.
    if (!lock.held()) Debug::LogWarning("Settings changed without the folder's lock: " + lock.error());
    // Brings in what other copies saved since this store was loaded.
    Save();
    // If this store loaded 10, another copy saved 15 and `change` adds 5, the save above makes the
    // result 20 instead of 15.
    const int value = change(GetInt(key, defaultValue));
    SetInt(key, value);
    Save();
    return value;
}

// `unreadable` is set only when the bytes could not be read, not when their content is rejected;
// Load() decides by it whether to move the file. `out` stays untouched until the checks have
// passed.
bool Settings::ReadFile(Values& out, std::string& why, bool& unreadable) const {
    std::string error;
    auto bytes = AtomicFile::ReadAll(file_, &error);
    if (!bytes) {
        unreadable = true;
        why = error;
        return false;
    }
    nlohmann::json doc = nlohmann::json::parse(*bytes, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return why = "not a complete document", false;
    // operator[] inserts a missing member as null, which equals neither constant. It throws on an
    // array, so the object check has to come first.
    if (doc["format"] != kFormat || doc["version"] != kVersion) return why = "unknown format", false;
    auto values = doc.find("values");
    auto checksum = doc.find("checksum");
    if (values == doc.end() || !values->is_object() || checksum == doc.end() || !checksum->is_string())
        return why = "missing values", false;
    // Every value is checked before the checksum is computed: writing out a
    // value recurses once per level of nesting, and a file may nest as deep
    // as its length allows.
    for (const auto& [key, value] : values->items()) {
        if (!value.is_number_integer()) return why = "value of " + key + " is not an integer", false;
        // Read as 64 bits, so that 3000000000 is seen to exceed int and is refused instead of
        // narrowed.
        const auto v = value.get<int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return why = "value of " + key + " is out of range", false;
    }
    if (checksum->get<std::string>() != Checksum(SerialiseValues(*values)))
        return why = "checksum mismatch", false;
    out.clear();
    for (const auto& [key, value] : values->items()) out.emplace(key, static_cast<int>(value.get<int64_t>()));
    return true;
}

void Settings::Load() {
    values_.clear();
    changes_.clear();
    clearedAll_ = false;
    refused_ = false;
    std::error_code ec;
    // A missing file is an ordinary first start: an empty store, no warning, and refused_ stays
    // false.
    if (!std::filesystem::exists(file_, ec)) return;

    std::string why;
    bool unreadable = false;
    if (ReadFile(values_, why, unreadable)) return;
    values_.clear();
    // Set for a file that could not be read as well as for a damaged one.
    refused_ = true;
    std::string kept;
    // What cannot be read is left where it is; a damaged file is kept aside.
    if (!unreadable) {
        std::filesystem::path aside = file_;
        aside += ".damaged";
        if (AtomicFile::Move(file_, aside)) kept = "; it is kept as " + aside.filename().string();
    }
    Debug::LogWarning("Settings file " + file_.string() + " is unusable (" + why + "); starting empty" +
                      kept);
}

}  // namespace engine
