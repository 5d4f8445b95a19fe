/*
 * Keeps the unlock counters in the settings and the image size table in one shared static, which
 * ReadSizeTable must fill before FindPadding can find a name.
 */
#include "model/Catalogue.h"

#include "model/CatalogueParser.h"
#include "platform/Platform.h"
#include "platform/engine/Log.h"
#include "platform/services/ResourceStore.h"
#include "platform/services/Settings.h"

SizeTable Catalogue::paddings;

int32_t Catalogue::UnlockedCount(const std::string& title) {
    if (!engine::Platform::Get().settings) return 0;
    return engine::Platform::Prefs().GetInt(UnlockKey(title), 0);
}

void Catalogue::SetUnlockedCount(const std::string& title, int32_t count) {
    // Without settings the count is dropped, and UnlockedCount still gives 0 afterwards.
    if (engine::Platform::Get().settings) engine::Platform::Prefs().SetInt(UnlockKey(title), count);
}

void Catalogue::ReadSizeTable() {
    // Only a filled table stops the read, so a call after a failed load tries again.
    if (!paddings.empty() || !engine::Platform::Get().resources) return;
    auto table = engine::Platform::Resources().LoadText("images/sizes");
    if (!table || table->text.empty()) {
        engine::Debug::LogWarning("No image size table (images/sizes): part images are placed at (0, 0)");
        return;
    }
    CatalogueParser::ParseSizeTable(table->text, paddings);
}

const Catalogue::Padding* Catalogue::FindPadding(const std::string& name) {
    return paddings.Find(name);
}
