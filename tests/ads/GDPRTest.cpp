#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/GDPR.h"
#include "ads/GDPRPanel.h"
#include "localisation/Local.h"
#include "platform/Platform.h"
#include "platform/ads/AdConsent.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/script/SceneDump.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/Text.h"
#include "platform/services/ResourceStore.h"
#include "platform/services/Settings.h"
#include "support/ProcessState.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

constexpr float kFrame = 1 / 60.0f;

// The consent step on a screen of its own: the panel built from the packaged tables, the
// privacy button the step shows or hides, and a count of the ad starts.
class GDPRTest : public ::testing::Test {
  protected:
    GDPRTest()
        : settings(std::make_unique<Settings>(Settings::PathIn(dir.path()))),
          resources(AVATAR_DEFAULT_ASSETS_DIR) {
        testsupport::BeginTest();
        Platform::Get().settings = settings.get();
        Platform::Get().resources = &resources;
        Local::ResetInstance();
    }
    ~GDPRTest() override {
        engine.Clear();
        testsupport::EndTest();
    }

    // Builds the screen; the step runs before its first frame.
    void Build(const std::string& region) {
        engine.application().region = region;
        GameObject* canvas = engine.CreateRoot("Canvas");
        canvas->AddComponent<Canvas>();
        gdprButton = canvas->CreateChild("gdprButton");
        gdpr = canvas->AddComponent<GDPR>();
        gdpr->gdprButton = gdprButton;
        gdpr->StartAds = [this] { ++adStarts; };
        BuildGDPRPanel(canvas, gdpr);
        engine.Frame(kFrame);
    }
    bool PanelShown() const { return !SceneDump::FindVisibleObjects(engine, "GDPRPanel").empty(); }
    void Tap(const std::string& name) {
        auto found = SceneDump::FindVisibleObjects(engine, name);
        ASSERT_FALSE(found.empty()) << name << " is not on screen";
        const Vector2 at = SceneDump::VisibleRect(engine, *found.front())->center();
        engine.input().QueuePointer({PointerEvent::Type::Down, at});
        engine.input().QueuePointer({PointerEvent::Type::Up, at});
        engine.Frame(kFrame);
    }
    std::optional<int> StoredOnDisk() const {
        Settings reread(settings->path());
        if (!reread.HasKey(kNpaKey)) return std::nullopt;
        return reread.GetInt(kNpaKey);
    }

    testsupport::TempDir dir{"gdpr"};
    std::unique_ptr<Settings> settings;
    ResourceStore resources;
    Engine engine;
    GDPR* gdpr = nullptr;
    GameObject* gdprButton = nullptr;
    int adStarts = 0;
};

// The consent step by region and stored answer: the panel only in listed regions while
// the question is unanswered, the privacy button in listed regions, and the ads started at
// once wherever no question waits.
TEST_F(GDPRTest, ConsentStepByRegionAndStoredAnswer) {
    struct Case {
        const char* region;
        std::optional<int> npa;
        bool panel;
        bool button;
    };
    const std::vector<Case> cases = {
        {"DE", std::nullopt, true, true},  {"DE", kNpaPersonalised, false, true},
        {"DE", kNpaRefused, false, true},  {"US", std::nullopt, false, false},
        {"", std::nullopt, true, true},  // an empty code is found in any string: listed
        {"GI", std::nullopt, true, true},  {"CH", std::nullopt, true, true},
        {"RU", kNpaRefused, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("region \"") + c.region + "\"");
        engine.Clear();
        adStarts = 0;
        settings->DeleteAll();
        if (c.npa) settings->SetInt(kNpaKey, *c.npa);
        Build(c.region);
        EXPECT_EQ(PanelShown(), c.panel);
        EXPECT_EQ(gdprButton->activeSelf(), c.button);
        EXPECT_EQ(adStarts, c.panel ? 0 : 1);
        EXPECT_EQ(settings->HasKey(kNpaKey), c.npa.has_value()) << "the step itself stores nothing";
    }
    EXPECT_FALSE(GDPR::IsListedRegion("XX"));
    EXPECT_FALSE(GDPR::IsListedRegion("D E"));
}

// The answers: each is stored and on disk at once, ends the step by starting the ads, and
// applies to every ad request made after it; the panel can be opened again to change it.
TEST_F(GDPRTest, AnswersAreStoredAtOnceAndStartTheAds) {
    Build("DE");
    ASSERT_TRUE(PanelShown());
    EXPECT_FALSE(MakeAdRequest(*settings).HasExtra("npa"));

    Tap("gdprno");
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(adStarts, 1);
    EXPECT_EQ(StoredOnDisk(), kNpaRefused);
    EXPECT_EQ(MakeAdRequest(*settings).Extra("npa"), "1");

    gdpr->OpenPanel();
    engine.Frame(kFrame);
    ASSERT_TRUE(PanelShown());
    Tap("gdpryes");
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(adStarts, 2) << "every finish starts the ads again";
    EXPECT_EQ(StoredOnDisk(), kNpaPersonalised);
    EXPECT_FALSE(MakeAdRequest(*settings).HasExtra("npa"));

    // The next start does not ask again.
    engine.Clear();
    Build("DE");
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(adStarts, 3);
}

// The panel speaks the device language from the tables, and its link opens the privacy
// page while the panel stays up.
TEST_F(GDPRTest, PanelTextsAndPrivacyLink) {
    engine.application().systemLanguage = "German";
    Build("AT");
    const std::vector<std::pair<std::string, std::string>> labels = {
        {"gdpr", "Deine Privatsphäre"},
        {"gdprlink", "Datenschutzerklärung"},
        {"gdpryes", "Ja, gerne"},
        {"gdprno", "Nein, danke"},
    };
    for (const auto& [name, text] : labels) {
        GameObject* label = engine.FindObject(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->GetComponent<Text>()->text, text) << name;
    }
    EXPECT_EQ(engine.FindObject("gdprtip")->GetComponent<Text>()->text,
              Local::getInstance().getText(Keys::gdprtip));

    std::vector<std::string> opened;
    engine.application().urlOpener = [&](const std::string& url) { opened.push_back(url); };
    Tap("gdprlink");
    EXPECT_EQ(opened, (std::vector<std::string>{GDPR::kDefaultPrivacyLink}));
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(adStarts, 0);
}

}  // namespace
