#include "browser/PaletteTab.h"

#include <gtest/gtest.h>

#include "browser/BrowserScene.h"
#include "browser/GridTab.h"
#include "model/Layer.h"
#include "platform/plugins/ColorPicker.h"

using namespace browsertest;
using engine::Color;
using engine::Debug;

namespace {

class FakeColorPicker : public engine::ColorPicker {
  public:
    void Show(Color current) override {
        shown = true;
        ++shows;
        color_ = current;
    }
    void Hide() override { shown = false; }
    bool isShown() const override { return shown; }
    Color color() const override { return color_; }
    engine::Gradient* gradient() override { return nullptr; }

    bool shown = false;
    int shows = 0;

  private:
    Color color_;
};

class PaletteTabTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        Debug::SetEcho(false);
        assets = new TempFolder();
        WritePreviews(assets->path(), "hair", 10);
    }
    static void TearDownTestSuite() {
        delete assets;
        assets = nullptr;
        Debug::SetEcho(true);
    }
    void SetUp() override {
        Debug::ClearLines();
        scene.reset();  // the old scene uninstalls the services it installed
        scene = std::make_unique<BrowserScene>(assets->path());
        scene->Step();
    }

    // A layer "hair" tagged "hairColor"; a multiselect layer is nullable, as the catalogue makes it.
    std::unique_ptr<Layer> MakeLayer(bool multiselect, std::vector<int32_t> parts) {
        auto layer =
            std::make_unique<Layer>("hair", 3, "hairColor", multiselect, multiselect, true, true, nullptr);
        for (int32_t n : parts) layer->SetPart(n);
        return layer;
    }
    // The palette tab added after a grid tab, as the editor adds a layer's two tabs, and selected.
    std::shared_ptr<PaletteTab> AddAndSelect(Layer* layer) {
        auto grid = std::make_shared<GridTab>("hair", nullptr, nullptr, nullptr, PreviewPaths("hair", 10));
        auto palette = std::make_shared<PaletteTab>("hair", nullptr, layer, &picker,
                                                    [this](const std::string& tag) { paletteTag = tag; });
        scene->tabBar->AddTab(grid, nullptr);
        scene->tabBar->AddTab(palette, nullptr);
        scene->tabBar->ChangeTab(0);
        scene->Step(30);
        scene->tabBar->ChangeTab(1);
        return palette;
    }
    void ExpectPaletteShown(const std::string& key, Color color) {
        EXPECT_EQ(paletteTag, key);
        EXPECT_TRUE(picker.shown);
        EXPECT_EQ(picker.color(), color);
        EXPECT_TRUE(scene->colorPickerPanel->activeSelf());
        EXPECT_FALSE(scene->content->gameObject()->activeSelf());
    }

    static TempFolder* assets;
    std::unique_ptr<BrowserScene> scene;
    // The colour key the tab last named, as the editor would keep it.
    std::string paletteTag;
    FakeColorPicker picker;
};

TempFolder* PaletteTabTest::assets = nullptr;

}  // namespace

TEST_F(PaletteTabTest, OpensThePaletteForTheKeyOfTheLayerOrOfItsOnlySelectedPart) {
    struct Case {
        bool multiselect;
        std::vector<int32_t> parts;
        const char* key;
    } cases[] = {
        {false, {}, "hairColor"},
        {false, {3}, "hairColor"},
        {true, {}, "hairColor"},
        {true, {3}, "hair_3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.multiselect ? "multi " : "single ") + std::to_string(c.parts.size()));
        SetUp();
        paletteTag.clear();
        picker = FakeColorPicker();
        auto layer = MakeLayer(c.multiselect, c.parts);
        AddAndSelect(layer.get());
        // Never coloured: white.
        ExpectPaletteShown(c.key, Color::white());
    }
}

TEST_F(PaletteTabTest, ThePaletteShowsTheColourTheLayerHoldsForTheKey) {
    auto layer = MakeLayer(false, {2});
    const Color red{1, 0, 0, 1};
    layer->SetColor("hairColor", red);
    AddAndSelect(layer.get());
    ExpectPaletteShown("hairColor", red);
}

TEST_F(PaletteTabTest, SeveralSelectedPartsOfferAChooserThatLeadsToThePartsKey) {
    auto layer = MakeLayer(true, {5, 2, 7});
    auto palette = AddAndSelect(layer.get());
    scene->Step();

    // The chooser: one cell per selected part in selection order, in the grid.
    EXPECT_FALSE(picker.shown);
    EXPECT_EQ(paletteTag, "");
    EXPECT_TRUE(scene->content->gameObject()->activeSelf());
    EXPECT_FALSE(scene->colorPickerPanel->activeSelf());
    EXPECT_EQ(palette->GetSelected(), (std::vector<std::string>{"p/hair_5", "p/hair_2", "p/hair_7"}));
    EXPECT_EQ(scene->grid->GetContentTitle(), "temp_selected");
    const char* names[] = {"hair_5", "hair_2", "hair_7"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TableCell* cell = scene->CellShowing(i);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetImage()->sprite->name, names[i]);
        // No selected-test: no highlight. The parts are worn, so none is marked locked.
        EXPECT_FALSE(cell->GetSelecter()->enabled());
        EXPECT_FALSE(cell->IsLocked());
    }
    EXPECT_EQ(scene->CellShowing(3), nullptr);
    // The tab number and the pointer stay with the palette tab.
    EXPECT_EQ(scene->tabBar->GetCurrentTab(), 1);

    scene->Tap(scene->CellShowing(1)->gameObject());
    ExpectPaletteShown("hair_2", Color::white());
    EXPECT_EQ(picker.shows, 1);
}
