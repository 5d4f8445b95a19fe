#include "model/CatalogueReader.h"

#include <algorithm>

#include <pugixml.hpp>

#include "model/Catalogue.h"
#include "model/CatalogueParser.h"
#include "platform/Platform.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/services/ResourceStore.h"
#include "platform/services/Settings.h"

namespace {

// Reads a boolean attribute, logging a value that does not parse.
bool BoolAttribute(const pugi::xml_node& part, const char* name, const std::string& where) {
    pugi::xml_attribute a = part.attribute(name);
    if (!a) return false;
    if (auto value = CatalogueParser::ParseBool(a.value())) return *value;
    engine::Debug::LogWarning(where + ": attribute " + name + "=\"" + a.value() +
                              "\" is neither true nor false; false is used");
    return false;
}

}  // namespace

std::unique_ptr<Layer> CatalogueReader::ParseLayer(const pugi::xml_node& part,
                                                   engine::Image* spriteTemplate) {
    const std::string title = part.attribute("file").value();
    const std::string where = "Layer document, element <" + std::string(part.name()) + "> \"" + title + "\"";
    int32_t z = -1;
    if (pugi::xml_attribute a = part.attribute("z")) {
        if (auto value = CatalogueParser::ParseInt(a.value()))
            z = *value;
        else
            engine::Debug::LogWarning(where + ": attribute z=\"" + a.value() +
                                      "\" is not an integer; -1 is used");
    }
    const std::string tagAttribute = part.attribute("tag").value();
    const bool multiselect = BoolAttribute(part, "multiselect", where);
    const bool nullable = BoolAttribute(part, "nullable", where) || multiselect;
    const bool colorizeAttribute = BoolAttribute(part, "colorize", where);
    // A layer that names a tag follows that tag's colour even without "colorize";
    // only a layer that says "colorize" itself gets a palette tab.
    const bool colorize = colorizeAttribute || !tagAttribute.empty();
    auto layer = std::make_unique<Layer>(title, z, tagAttribute.empty() ? title : tagAttribute, multiselect,
                                         nullable, colorize, colorizeAttribute, spriteTemplate);
    layer->SetColor(engine::Color::white());
    return layer;
}

bool CatalogueReader::ReadDocument() {
    leaves.clear();
    if (!engine::Platform::Get().resources) {
        engine::Debug::LogError("No resource store: the editor starts without layers");
        return false;
    }
    engine::ResourceStore& resources = engine::Platform::Resources();

    auto documentText = resources.LoadText("xml/avatar");
    pugi::xml_document document;
    if (!documentText) {
        engine::Debug::LogError(
            "No layer definition document (xml/avatar): the editor starts without layers");
        return false;
    }
    pugi::xml_parse_result parsed =
        document.load_buffer(documentText->text.data(), documentText->text.size());
    if (!parsed) {
        engine::Debug::LogError("Layer definition document (xml/avatar) is not well-formed at byte " +
                                std::to_string(parsed.offset) + ": " + parsed.description() +
                                "; the editor starts without layers");
        return false;
    }
    pugi::xml_node root = document.document_element();
    if (std::string(root.name()) != "parts") {
        engine::Debug::LogError("Layer definition document (xml/avatar) has the root <" +
                                std::string(root.name()) +
                                "> instead of <parts>; the editor starts without layers");
        return false;
    }

    bool countersChanged = false;
    for (pugi::xml_node element : root.children()) {
        if (element.type() != pugi::node_element) continue;
        std::unique_ptr<Layer> parsedLayer = ParseLayer(element, spriteTemplate);
        if (parsedLayer->GetTitle().empty()) {
            engine::Debug::LogError("Layer document: element <" + std::string(element.name()) +
                                    "> has no \"file\" attribute; the layer is skipped");
            continue;
        }
        if (layers.Contains(parsedLayer->GetTitle())) {
            engine::Debug::LogError("Layer document: a second layer titled \"" + parsedLayer->GetTitle() +
                                    "\"; only the first one is used");
            continue;
        }
        Layer& layer = *parsedLayer;
        layers.Add(std::move(parsedLayer));

        const std::vector<std::string> found = ProbePreviews(layer);
        const int32_t before = Catalogue::UnlockedCount(layer.GetTitle());
        SetUpUnlockCounter(layer, static_cast<int32_t>(found.size()));
        countersChanged |= before != Catalogue::UnlockedCount(layer.GetTitle());
        if (onLayerRead) onLayerRead(layer, found);
        resources.UnloadUnusedAssets();

        ReadChildLayers(element, layer);
        if (layer.GetChildsCount() == 0) leaves.push_back(&layer);
    }
    // Counters set up now must survive a crash before the app saves its settings.
    if (countersChanged) engine::Platform::Prefs().Save();

    // Equal depths keep document order, so the drawing order never depends on the sort.
    std::stable_sort(leaves.begin(), leaves.end(),
                     [](const Layer* a, const Layer* b) { return a->GetZ() < b->GetZ(); });
    CreateContainers();
    bool offersParts = false;
    for (const Layer& layer : layers) offersParts |= layer.Size() > 0;
    if (!offersParts)
        engine::Debug::LogError(
            "Layer definition document (xml/avatar) offers no part: the editor has nothing to show");
    return offersParts;
}

std::vector<std::string> CatalogueReader::ProbePreviews(Layer& layer) {
    engine::ResourceStore& resources = engine::Platform::Resources();
    std::vector<std::string> found;
    // Parts are numbered without gaps: the first missing preview ends the
    // list. Only the names are looked up; a picture is read when a grid cell
    // shows it.
    const std::string prefix = "p/" + layer.GetTitle() + "_";
    const int count = resources.CountSprites(prefix, kMaxParts);
    found.reserve(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n) {
        found.push_back(prefix + std::to_string(n));
        layer.AddPart();
    }
    return found;
}

void CatalogueReader::SetUpUnlockCounter(Layer& layer, int32_t count) {
    int32_t counter = Catalogue::UnlockedCount(layer.GetTitle());
    if (counter == 0) {
        // First start (or a layer too small to have locked parts): half is free.
        counter = count / 2;
        Catalogue::SetUnlockedCount(layer.GetTitle(), counter);
        hasNewContent = 0;
    } else if (counter < count && !Catalogue::IsBackground(layer.GetTitle())) {
        hasNewContent = 1;
    }
    layer.SetImagesCount(count);
    layer.SetUnlockedImagesCount(counter);
}

void CatalogueReader::ReadChildLayers(const pugi::xml_node& element, Layer& parent) {
    for (pugi::xml_node childElement : element.children()) {
        if (childElement.type() != pugi::node_element) continue;
        std::unique_ptr<Layer> child = ParseLayer(childElement, spriteTemplate);
        if (child->GetTitle().empty()) {
            engine::Debug::LogError("Layer document: child element <" + std::string(childElement.name()) +
                                    "> of \"" + parent.GetTitle() + "\" has no \"file\" attribute; skipped");
            continue;
        }
        // A child can be more permissive than its own attributes, never less.
        if (parent.isNullable() || parent.isMultiselect()) child->setNullable(true);
        if (parent.isMultiselect()) child->setMultiselect(true);
        leaves.push_back(child.get());
        parent.AddChild(std::move(child));
    }
}

void CatalogueReader::CreateContainers() {
    if (!containerTemplate)
        engine::Debug::LogWarning("No container template: layer containers fill the editor object");
    for (Layer* layer : leaves) {
        if (layer->GetChildsCount() == 0 && containerParent) {
            engine::GameObject* container = nullptr;
            if (containerTemplate) {
                container = containerTemplate->Instantiate(containerParent);
                container->SetActive(true);
            } else {
                container = containerParent->CreateChild(layer->GetTitle());
                container->transform().Stretch();
            }
            container->name = layer->GetTitle();
            // Containers are attached in ascending depth, so deeper layers are drawn first.
            container->SetAsLastSibling();
            layer->SetContainer(container);
        }
        if (!layer->isNullable()) layer->SetPart(0);
    }
    // A top-level layer with children draws nothing itself, so its default part
    // reached only its children above. Recording it on the layer too lets the
    // grid mark the part that shows and the avatar file keep it.
    for (Layer& layer : layers)
        if (layer.GetChildsCount() > 0 && !layer.isNullable() && layer.GetCurrentParts().empty())
            layer.SetPart(0);
}
