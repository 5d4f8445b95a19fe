#include "ads/GDPR.h"

#include "platform/Platform.h"
#include "platform/ads/AdConsent.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/services/Settings.h"

bool GDPR::IsListedRegion(const std::string& region) {
    return engine::IsConsentRegion(region);
}

void GDPR::Start() {
    const std::string region = engine::Application::region();
    if (!IsListedRegion(region)) {
        if (gdprButton) gdprButton->SetActive(false);
        GDPRFinish();
        return;
    }
    // A stored 0 or 1 is not negative, so a user who has already answered is not asked again.
    if (engine::Platform::Prefs().GetInt(engine::kNpaKey, engine::kNpaNotAsked) < 0) {
        if (panel) panel->SetActive(true);
    } else {
        GDPRFinish();
    }
    if (gdprButton) gdprButton->SetActive(true);
}

void GDPR::ClickYes() {
    Answer(engine::kNpaPersonalised);
}

void GDPR::ClickNo() {
    Answer(engine::kNpaRefused);
}

void GDPR::Answer(int npa) {
    engine::Settings& prefs = engine::Platform::Prefs();
    const bool changed = prefs.GetInt(engine::kNpaKey, engine::kNpaNotAsked) != npa;
    prefs.SetInt(engine::kNpaKey, npa);
    // Saved at once: the answer must survive a crash or a killed app.
    prefs.Save();
    engine::Debug::Log(npa == engine::kNpaRefused ? "Consent answered: personalised ads refused"
                                                  : "Consent answered: personalised ads allowed");
    // Ads loaded with the old answer are thrown away and asked for again.
    if (changed) engine::ConsentChanged();
    GDPRFinish();
}

void GDPR::ClickURL() {
    engine::Application::OpenURL(GDPRLink);
}

void GDPR::OpenPanel() {
    if (panel) panel->SetActive(true);
}

void GDPR::GDPRFinish() {
    if (nextPanel) nextPanel->SetActive(true);
    // The question goes before the ads start, so that the banner they bring
    // may take the strip it no longer covers.
    if (panel) panel->SetActive(false);
    if (StartAds) engine::Engine::Guard("StartAds", StartAds);
}
