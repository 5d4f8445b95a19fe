/*
 * Each case writes an XML layer catalogue and numbered images into an asset folder, builds an
 * editor over them and checks the layers, unlock counters, drawing order and log lines that come
 * out. Most cases fill the fixture's own folder, then call Install and MakeEditor in that order.
 * The two table-driven cases give every row its own folder and store through CaseEditor, and must
 * finish each row with EndCase before those locals go. Stored counters have to be in the settings
 * before the editor is built, since starting the editor sets up the missing ones.
 */
#include <gtest/gtest.h>

#include <optional>

#include "editor/EditorFixture.h"

using editortest::EditorFixture;

namespace {

class CatalogueTest : public EditorFixture {
  protected:
    // A case's own editor on its own asset folder and settings, a frame on.
    Layers* CaseEditor(engine::ResourceStore& store, engine::Settings& settings) {
        // The platform is given the addresses of the caller's objects, so both must stay alive
        // until EndCase. They are set before the component is added because creating Layers
        // already reads assets.
        engine::Platform::Get().resources = &store;
        engine::Platform::Get().settings = &settings;
        caseObject = engine.CreateRoot("case");
        Layers* layers = caseObject->AddComponent<Layers>();
        // The templates go in after the component exists but before the first frame, so they are
        // in place when that frame runs.
        layers->spriteTemplate = spriteTemplate;
        layers->containerTemplate = containerTemplate;
        engine.Frame(0.01f);
        return layers;
    }
    // Ends the case's editor and leaves the platform without its store and settings.
    void EndCase() {
        // The frame after Destroy runs with the store and settings still in place. The pointers
        // are cleared last, before the caller's objects leave scope.
        engine::Destroy(caseObject);
        engine.Frame(0.01f);
        engine::Platform::Get().resources = nullptr;
        engine::Platform::Get().settings = nullptr;
    }
    engine::GameObject* caseObject = nullptr;

    // Reads the children of the fixture's editor object, not of caseObject, so it does not fit an
    // editor made by CaseEditor.
    std::vector<std::string> ContainerOrder() const {
        std::vector<std::string> names;
        for (const auto& child : editor->children()) names.push_back(child->name);
        return names;
    }
};

TEST_F(CatalogueTest, LayersAreDefinedByTheirElements) {
    assets.Text("xml/avatar.xml",
                "<parts>"
                "<l file='hair' z='30' colorize='true'/>"
                "<l file='brows' tag='hair'/>"
                "<l file='glasses' multiselect='true' nullable='false'/>"
                "<l file='beard' nullable='TRUE' z='x'/>"
                "</parts>");
    Install();
    Layers* layers = MakeEditor();
    struct Expect {
        const char* title;
        int32_t z;
        const char* tag;
        bool nullable, multiselect, colorize, manager;
    };
    // The rows differ from the plain attributes where layers affect each other or a value is
    // unusable. brows shares the tag hair, so it is colorized without saying so, but only hair is
    // the manager. glasses asks for nullable='false' yet is nullable because it is multiselect.
    // beard shows that TRUE in capitals counts, and that z='x' gives the same -1 as no z at all.
    const Expect expected[] = {
        {"hair", 30, "hair", false, false, true, true},
        {"brows", -1, "hair", false, false, true, false},
        {"glasses", -1, "glasses", true, true, false, false},
        {"beard", -1, "beard", true, false, false, false},
    };
    ASSERT_EQ(layers->layersDictionary.size(), 4u);
    // Walks the dictionary in step with the table, so document order is checked too. The size
    // assertion above keeps the iterator from running past the end.
    auto it = layers->layersDictionary.begin();
    for (const auto& e : expected) {
        SCOPED_TRACE(e.title);
        Layer& layer = *it;
        ++it;
        EXPECT_EQ(layer.GetTitle(), e.title);
        EXPECT_EQ(layer.GetZ(), e.z);
        EXPECT_EQ(layer.GetTag(), e.tag);
        EXPECT_EQ(layer.isNullable(), e.nullable);
        EXPECT_EQ(layer.isMultiselect(), e.multiselect);
        EXPECT_EQ(layer.isColorize(), e.colorize);
        EXPECT_EQ(layer.isColorizeManager(), e.manager);
        EXPECT_TRUE(layer.GetColors().empty());
    }
    EXPECT_TRUE(engine::Debug::Contains("z=\"x\""));
}

TEST_F(CatalogueTest, PreviewsCountThePartsUpToTheFirstGap) {
    assets.Text("xml/avatar.xml", "<parts><l file='eyes'/></parts>");
    assets.Parts("eyes", 5);
    // Parts made eyes_0 to eyes_4. This preview lies beyond the missing eyes_5, so the count must
    // stay at 5.
    assets.Png("p/eyes_6");
    Install();
    Layers* layers = MakeEditor();
    Layer* eyes = layers->layersDictionary.Find("eyes");
    ASSERT_NE(eyes, nullptr);
    EXPECT_EQ(eyes->Size(), 5);
    EXPECT_EQ(eyes->GetImagesCount(), 5);
    // Previews are only counted: the store keeps none of them cached.
    EXPECT_EQ(store->cachedCount(), 1u);  // the part image eyes_0 shown by default
}

// An empty stored value means the settings hold no counter yet. The expected counter is compared
// both with the settings and with what the layer reports.
struct CounterCase {
    int previews;
    std::optional<int> stored;
    const char* title;
    int counter;
    int hasNewContent;
};

TEST_F(CatalogueTest, UnlockCountersAreSetUpOnce) {
    // The free half is rounded down: 7 previews give 3, and 1 gives 0.
    const CounterCase cases[] = {
        {7, std::nullopt, "eyes", 3, 0},  // first start: half is free
        {7, 3, "eyes", 3, 1},             // parts are locked under an older counter
        {7, 7, "eyes", 7, -1},            // everything unlocked: nothing to tell
        {7, 3, "background", 3, -1},      // the background never announces locked parts
        {1, std::nullopt, "eyes", 0, 0},  // one part: 0 again, so set up anew at every start
        {0, std::nullopt, "eyes", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " " + std::to_string(c.previews));
        modeltest::AssetFolder folder;
        folder.Text("xml/avatar.xml", std::string("<parts><l file='") + c.title + "'/></parts>");
        folder.Parts(c.title, c.previews);
        engine::ResourceStore caseStore(folder.path());
        // The row's index names the file, because rows repeat the same title and preview count and
        // a shared file would carry a counter from one row into the next.
        engine::Settings caseSettings(data.path() / ("s" + std::to_string(&c - cases) + ".bin"));
        if (c.stored) caseSettings.SetInt(std::string("unlocks-") + c.title, *c.stored);
        Layers* layers = CaseEditor(caseStore, caseSettings);
        // The default of -5 matches no expected counter, so a key that was never written cannot
        // pass for a 0.
        EXPECT_EQ(caseSettings.GetInt(std::string("unlocks-") + c.title, -5), c.counter);
        EXPECT_EQ(layers->HasNewContent, c.hasNewContent);
        EXPECT_EQ(layers->layersDictionary.Find(c.title)->GetUnlockedImagesCount(), c.counter);
        EndCase();
    }
}

TEST_F(CatalogueTest, TheLastLayerThatMeetsAConditionSetsHasNewContent) {
    assets.Text("xml/avatar.xml", "<parts><l file='a'/><l file='b'/></parts>");
    assets.Parts("a", 4);
    assets.Parts("b", 4);
    Install();
    // Only b has a counter, and it is below its four parts; a has none and gets half of four.
    settings->SetInt("unlocks-b", 2);
    EXPECT_EQ(MakeEditor()->HasNewContent, 1);  // a was set up (0), then b has locked parts (1)
    EXPECT_EQ(settings->GetInt("unlocks-a"), 2);
    // The new counter is on disk at once.
    EXPECT_EQ(engine::Settings(settings->path()).GetInt("unlocks-a"), 2);
}

TEST_F(CatalogueTest, ChildLayersDrawAndContainersFollowDepth) {
    assets.Text("xml/avatar.xml",
                "<parts>"
                "<l file='background' z='0'/>"
                "<l file='hair' z='50' multiselect='true'>"
                "  <c file='hairfront' z='60' multiselect='false' nullable='false'/>"
                "  <c file='hairback' z='10'/>"
                "</l>"
                "<l file='face' z='20'/>"
                "<l file='ears' z='20'/>"
                "<l file='glasses' z='40' nullable='true'/>"
                "</parts>");
    for (const char* t : {"background", "face", "ears", "glasses"}) assets.Parts(t, 2);
    assets.Parts("hair", 3, false);
    assets.Parts("hairfront", 3);
    // hairback gets images but no previews, and still draws part 2 below, since its parts are
    // numbered by hair.
    for (int n = 0; n < 3; ++n) assets.Png("images/hairback_" + std::to_string(n));
    Install();
    Layers* layers = MakeEditor();

    Layer* hair = layers->layersDictionary.Find("hair");
    ASSERT_EQ(hair->GetChildsCount(), 2);
    const Layer& front = *hair->GetChilds()[0];
    // hairfront's element says false for both, but the parent's multiselect='true' decides, and
    // multiselect brings nullable with it.
    EXPECT_TRUE(front.isNullable());
    EXPECT_TRUE(front.isMultiselect());
    EXPECT_EQ(front.Size(), 0);  // children follow the parent's numbering
    EXPECT_FALSE(settings->HasKey("unlocks-hairfront"));
    // A layer with children draws only through them, so it has no container and is absent from
    // loadedParts.
    EXPECT_EQ(hair->GetContainer(), nullptr);

    std::vector<std::string> order;
    for (const Layer* layer : layers->loadedParts) order.push_back(layer->GetTitle());
    // Sorted by z: 0, 10, 20, 20, 40, 60. face and ears tie at 20 and keep their document order.
    EXPECT_EQ(order,
              (std::vector<std::string>{"background", "hairback", "face", "ears", "glasses", "hairfront"}));
    // The containers stand in the same order, so a deeper layer is drawn first.
    EXPECT_EQ(ContainerOrder(), order);
    for (const Layer* layer : layers->loadedParts) EXPECT_EQ(layer->GetContainer()->name, layer->GetTitle());

    // Fixed layers show part 0, optional ones nothing.
    EXPECT_EQ(layers->layersDictionary.Find("face")->GetCurrentParts(), Parts({0}));
    EXPECT_EQ(layers->layersDictionary.Find("face")->GetImage()->sprite->name, "face_0");
    EXPECT_TRUE(layers->layersDictionary.Find("glasses")->GetCurrentParts().empty());
    // Empty although its own element says nullable='false', because the child is optional through
    // its parent.
    EXPECT_TRUE(front.GetImages().empty());

    // Choosing on the parent draws on both children at their own depths.
    hair->SetPart(2);
    EXPECT_EQ(front.GetImage()->sprite->name, "hairfront_2");
    EXPECT_EQ(hair->GetChilds()[1]->GetImage()->sprite->name, "hairback_2");
}

TEST_F(CatalogueTest, AFixedParentRecordsTheDefaultPartItsChildrenShow) {
    assets.Text(
        "xml/avatar.xml",
        "<parts><l file='hair' z='50'><c file='hairfront' z='60'/><c file='hairback' z='10'/></l></parts>");
    assets.Parts("hair", 3, false);
    assets.Parts("hairfront", 3);
    for (int n = 0; n < 3; ++n) assets.Png("images/hairback_" + std::to_string(n));
    Install();
    Layers* layers = MakeEditor();
    // Here hair is neither nullable nor multiselect, so it is a fixed layer and must start with
    // part 0.
    Layer* hair = layers->layersDictionary.Find("hair");
    // The grid marks the hair that shows, and the avatar file records it.
    EXPECT_EQ(hair->GetCurrentParts(), Parts({0}));
    // IsSelectedPart takes only a part number, so the test first makes sure that hair is the
    // current layer.
    ASSERT_EQ(layers->currentLayer, hair);
    EXPECT_TRUE(layers->IsSelectedPart(0));
    EXPECT_FALSE(layers->IsSelectedPart(1));
    for (const auto& child : hair->GetChilds()) {
        EXPECT_EQ(child->GetCurrentParts(), Parts({0}));
        // The part is recorded on the parent as well as on the child; a second image here would
        // mean it had been drawn twice.
        EXPECT_EQ(child->GetImages().size(), 1u) << child->GetTitle() << " shows its part once";
    }
}

TEST_F(CatalogueTest, SizeTableIsReadWhenTheControllerIsCreated) {
    assets.Text("images/sizes.txt", "hair_3 0 12 40\n");
    assets.Text("xml/avatar.xml", "<parts><l file='hair'/></parts>");
    assets.Parts("hair", 4);
    Install();
    engine::GameObject* object = engine.CreateRoot("editor");
    // No frame is run, so the table must be read while the component is being added. The three
    // numbers after the name are stored in their written order.
    object->AddComponent<Layers>();
    EXPECT_EQ(Layers::paddings.at("hair_3"), (std::array<int32_t, 3>{0, 12, 40}));
}

// With no document, no file is written at all. The logged text need only be part of a line, and
// titles lists the top-level layers that must survive, in order.
struct BadDocument {
    const char* name;
    std::optional<std::string> document;
    const char* logged;
    std::vector<std::string> titles;
};

TEST_F(CatalogueTest, BadInputIsLoggedAndTheRestIsRead) {
    const BadDocument cases[] = {
        {"missing", std::nullopt, "No layer definition document", {}},
        {"not well-formed", "<parts><l file='a'></parts>", "not well-formed", {}},
        {"wrong root", "<layers><l file='a'/></layers>", "instead of <parts>", {}},
        {"no file", "<parts><l z='1'/><l file='a'/></parts>", "has no \"file\"", {"a"}},
        {"twice the same title",
         "<parts><l file='a' z='1'/><l file='a' z='2'/></parts>",
         "second layer titled",
         {"a"}},
        {"bad boolean", "<parts><l file='a' nullable='maybe'/></parts>", "nullable=\"maybe\"", {"a"}},
        {"child without file", "<parts><l file='a'><c/><c file='b'/></l></parts>", "has no \"file\"", {"a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two rows expect the same message about a missing file, so lines left from an earlier row
        // could satisfy a later one.
        engine::Debug::ClearLines();
        modeltest::AssetFolder folder;
        if (c.document) folder.Text("xml/avatar.xml", *c.document);
        folder.Parts("a", 2);
        folder.Parts("b", 2);
        engine::ResourceStore caseStore(folder.path());
        // All rows share this settings file, so a counter for a may remain from an earlier row;
        // nothing checked here depends on it.
        engine::Settings caseSettings(data.path() / "bad.bin");
        Layers* layers = CaseEditor(caseStore, caseSettings);
        EXPECT_TRUE(engine::Debug::Contains(c.logged));
        std::vector<std::string> titles;
        for (const Layer& layer : layers->layersDictionary) titles.push_back(layer.GetTitle());
        EXPECT_EQ(titles, c.titles);
        if (std::string(c.name) == "twice the same title") {
            // The two elements differ only in z, so 1 shows that the first was kept.
            EXPECT_EQ(layers->layersDictionary.Find("a")->GetZ(), 1);
        }
        // Whatever was read works: the editor operations run on it.
        layers->RandomAvatar();
        layers->ChangePart(0);
        EndCase();
    }
}

TEST_F(CatalogueTest, MissingSizeTableIsLogged) {
    assets.Text("xml/avatar.xml", "<parts><l file='hair'/></parts>");
    assets.Parts("hair", 1);
    Install();
    Layers* layers = MakeEditor();
    EXPECT_TRUE(engine::Debug::Contains("No image size table"));
    // With no table there is no offset for hair_0, so its image stays at zero.
    EXPECT_EQ(layers->layersDictionary.Find("hair")->GetImage()->rectTransform().anchoredPosition,
              engine::Vector2(0, 0));
}

}  // namespace
