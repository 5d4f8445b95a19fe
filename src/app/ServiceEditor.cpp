#include "app/ServiceEditor.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "editor/Layers.h"
#include "editor/RenderScene.h"
#include "files/AvatarCode.h"
#include "files/AvatarDescription.h"
#include "files/AvatarFile.h"
#include "files/AvatarPicture.h"
#include "localisation/Local.h"
#include "model/AvatarSnapshot.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/services/FileStore.h"
#include "platform/services/ResourceStore.h"
#include "platform/services/Settings.h"

namespace fs = std::filesystem;

// What the editor runs on: the engine and its services, a data folder of its
// own (removed at the end) and the smallest editor scene.
struct ServiceEditor::Started {
    fs::path folder;
    engine::Engine engine;
    std::unique_ptr<engine::Settings> settings;
    std::unique_ptr<engine::FileStore> files;
    std::unique_ptr<engine::ResourceStore> resources;
    std::unique_ptr<engine::HeadlessHost> host;
    std::unique_ptr<RenderScene> scene;
    AvatarSnapshot pristine;

    ~Started() {
        // The scene goes while the services are still installed.
        engine.Clear();
        engine::Platform::Get() = engine::Platform{};
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
};

ServiceEditor::ServiceEditor(const std::string& assetsDir) {
    engine::Debug::SetEcho(false);
    if (!fs::is_directory(assetsDir)) {
        error_ = "the packaged data folder " + assetsDir + " is missing";
        return;
    }
    version_ = VersionOf(assetsDir);
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "avatar-serve-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        error_ = "cannot create a temporary data folder";
        return;
    }
    started_ = std::make_unique<Started>();
    Started& s = *started_;
    s.folder = pattern;
    s.engine.application().persistentDataPath = s.folder.string();
    s.settings = std::make_unique<engine::Settings>(engine::Settings::PathIn(s.folder));
    s.files = std::make_unique<engine::FileStore>(s.folder);
    s.resources = std::make_unique<engine::ResourceStore>(assetsDir);
    engine::Platform& platform = engine::Platform::Get();
    platform.settings = s.settings.get();
    platform.files = s.files.get();
    platform.resources = s.resources.get();
    // The words a picture carries are English, whatever the server's own
    // language: the same request gets the same bytes from every copy.
    s.engine.application().systemLanguage = "English";
    Local::getInstance().initLocal("en");
    s.host = std::make_unique<engine::HeadlessHost>(s.engine, 1080, 1920, /*render=*/false);
    s.scene = std::make_unique<RenderScene>(s.engine);
    s.host->Step();  // the editor's start-up: catalogue and default parts
    if (!s.scene->layers->CatalogueLoaded()) {
        error_ = "the catalogue in " + assetsDir + " did not load";
        return;
    }
    s.pristine = AvatarSnapshot::Take(s.scene->layers->layersDictionary);
    engine::Debug::ClearLines();
}

ServiceEditor::~ServiceEditor() = default;

std::string ServiceEditor::VersionOf(const std::string& assetsDir) {
    // The layer definitions, the size table and every part picture: what a
    // picture is made of. The program's version joins them, for a build that
    // draws differently.
    std::vector<fs::path> files;
    std::error_code ec;
    for (const char* folder : {"xml", "images"})
        for (fs::recursive_directory_iterator it(fs::path(assetsDir) / folder, ec), end; !ec && it != end;
             it.increment(ec))
            if (it->is_regular_file(ec)) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    uint64_t hash = Fnv1a(AVATAR_VERSION);
    for (const fs::path& file : files) {
        hash = Fnv1a(fs::relative(file, assetsDir, ec).string() + '\0', hash);
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        hash = Fnv1a(bytes, hash);
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(text, 12);
}

void ServiceEditor::SeedAvatar(const std::string& seed, AvatarQuery::Colours colours) {
    started_->scene->layers->SeededAvatar(seed, colours);
}

ServiceEditor::Answer ServiceEditor::Make(const AvatarQuery& query) {
    Answer answer;
    if (!ok()) {
        answer.status = 500;
        answer.message = error_;
        return answer;
    }
    AvatarPicture::Plan plan;
    engine::png::PictureText words;
    {
        std::lock_guard lock(editorMutex_);
        engine::Debug::ClearLines();
        Layers& layers = *started_->scene->layers;
        // Every avatar starts from the editor as it started, so that an answer
        // never depends on the requests before it.
        started_->pristine.Restore(layers.layersDictionary);
        if (query.seed) {
            SeedAvatar(*query.seed, query.colours);
        } else {
            std::string why;
            const std::optional<std::string> document =
                AvatarCode::Decode(layers, query.code.value_or(""), &why);
            if (!document) {
                answer.status = 400;
                answer.parameter = "code";
                answer.message = "code is damaged or made for another catalogue";
                return answer;
            }
            // As a pasted code where no picture of the user's shows: a
            // background that asks for one takes its first part.
            const engine::TexturePtr noPicture;
            layers.ClearAvatar();
            if (!AvatarFile::ApplyDocument(layers, *document, "code", false, &noPicture)) {
                answer.status = 400;
                answer.parameter = "code";
                answer.message = "code does not stand for an avatar";
                return answer;
            }
        }
        if (query.kind == AvatarQuery::Kind::AvatarFile) {
            const std::string document = AvatarFile::BuildDocument(layers);
            answer.bytes.assign(document.begin(), document.end());
            return answer;
        }
        plan = AvatarPicture::PlanOf(layers.loadedParts, query.choices);
        words = AvatarDescription::Describe(layers.layersDictionary, !query.choices.transparent);
        // The pictures stay decoded for the requests to come.
        for (const AvatarPicture::Piece& piece : plan.pieces) kept_.insert(piece.sprite);
    }
    if (!plan.anyPicture) {
        answer.status = 500;
        answer.message = "no layer of this avatar shows a picture";
        return answer;
    }
    const engine::TexturePtr picture = AvatarPicture::Compose(plan, query.choices, &reduced_);
    answer.bytes = AvatarPicture::Encode(*picture, words);
    if (answer.bytes.empty()) {
        answer.status = 500;
        answer.message = "the picture could not be encoded";
    }
    return answer;
}
