#include "platform/services/Settings.h"

#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/services/AtomicFile.h"

namespace engine {
namespace {

constexpr const char* kFormat = "avatar-settings";
constexpr int kVersion = 1;

// FNV-1a over the serialised values: cheap, and any torn or altered byte of
// the values changes it.
std::string Checksum(const std::string& text) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(hash));
    return out;
}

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
}

bool Settings::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Settings::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

void Settings::DeleteAll() {
    values_.clear();
}

IoResult Settings::Save() {
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [key, value] : values_) values[key] = value;
    const std::string valuesText = SerialiseValues(values);
    nlohmann::json doc = {
        {"format", kFormat}, {"version", kVersion}, {"values", values}, {"checksum", Checksum(valuesText)}};
    const std::string text = doc.dump(1, '\t', false, nlohmann::json::error_handler_t::replace) + "\n";
    auto result = AtomicFile::Write(file_, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    if (!result) Debug::LogError("Settings not saved: " + result.error);
    return result;
}

void Settings::Load() {
    values_.clear();
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;

    auto reject = [this](const std::string& why) {
        values_.clear();
        Debug::LogWarning("Settings file " + file_.string() + " is unusable (" + why + "); starting empty");
    };
    std::string error;
    auto bytes = AtomicFile::ReadAll(file_, &error);
    if (!bytes) return reject(error);

    nlohmann::json doc = nlohmann::json::parse(*bytes, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return reject("not a complete document");
    if (doc["format"] != kFormat || doc["version"] != kVersion) return reject("unknown format");
    auto values = doc.find("values");
    auto checksum = doc.find("checksum");
    if (values == doc.end() || !values->is_object() || checksum == doc.end() || !checksum->is_string())
        return reject("missing values");
    if (checksum->get<std::string>() != Checksum(SerialiseValues(*values)))
        return reject("checksum mismatch");

    for (const auto& [key, value] : values->items()) {
        if (!value.is_number_integer()) return reject("value of " + key + " is not an integer");
        const auto v = value.get<int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return reject("value of " + key + " is out of range");
        values_.emplace(key, static_cast<int>(v));
    }
}

}  // namespace engine
