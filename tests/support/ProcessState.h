#pragma once

// The state that outlives a test in the process: the platform's service
// table, the log, and the caches that libraries keep for the whole run (the
// localisation table, the image size table, the rating prompt's once-a-run
// flag, the default text language). A fixture calls BeginTest() first in its
// set-up and EndTest() last in its tear-down, so that no test sees what the
// one before it left. Each executable resets the caches of the libraries it
// links, which are the ones whose headers it can see.

#include "platform/Platform.h"
#include "platform/engine/Log.h"
#include "platform/engine/widgets/Text.h"

#if __has_include("localisation/Local.h")
#include "localisation/Local.h"
#define AVATAR_TEST_HAS_LOCALISATION 1
#endif
#if __has_include("model/Catalogue.h")
#include "model/Catalogue.h"
#define AVATAR_TEST_HAS_MODEL 1
#endif
#if __has_include("screens/Rater.h")
#include "screens/Rater.h"
#define AVATAR_TEST_HAS_SCREENS 1
#endif

namespace testsupport {

// The caches a test starts from afresh.
inline void ForgetProcessCaches() {
#ifdef AVATAR_TEST_HAS_LOCALISATION
    Local::ResetInstance();
#endif
#ifdef AVATAR_TEST_HAS_MODEL
    Catalogue::paddings.clear();
#endif
#ifdef AVATAR_TEST_HAS_SCREENS
    Rater::ForgetThisRun();
#endif
    engine::Text::DefaultLanguage().clear();
}

// A quiet log with no lines yet, and the caches forgotten.
inline void BeginTest() {
    engine::Debug::SetEcho(false);
    engine::Debug::ClearLines();
    ForgetProcessCaches();
}

// No service left installed, the caches forgotten, the log echoed again.
inline void EndTest() {
    engine::Platform::Get() = engine::Platform{};
    ForgetProcessCaches();
    engine::Debug::SetEcho(true);
}

}  // namespace testsupport
