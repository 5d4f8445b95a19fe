#pragma once

#include "platform/plugins/ShareTexts.h"

// The sharing plugin's dialog texts from the loaded localisation table. A text
// the table lacks keeps the plugin's own (English) one, and the log says so.
engine::ShareTexts ShareTextsFromTables();
