/*
 * Turns an avatar into a set of files: one PNG per piece, a JSON manifest and an OpenRaster
 * archive holding the same pictures. PlanOf takes the pieces from the editor once, and the later
 * steps work from that plan without asking the editor again. Export and Run take the same path
 * through LayerPicture, Merged, Assemble and Write, the first in one go and the second spread over
 * frames. The files are built in memory before the first is written, so a failed encoding leaves
 * the disk untouched.
 */
#include "files/LayeredExport.h"

#include <cctype>
#include <ctime>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "files/InvariantNumber.h"
#include "files/MergeKernel.h"
#include "files/PictureScaler.h"
#include "model/Catalogue.h"
#include "model/EditorAvatar.h"
#include "model/Layer.h"
#include "model/LayerDictionary.h"
#include "platform/services/AtomicFile.h"
#include "platform/services/ZipArchive.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSide = MergeKernel::kSide;

// The merge rule of the compositor, for whoever recomposes the layers.
constexpr const char* kMergeRule =
    "Each picture goes onto what the ones before it made, pixel by pixel, in 8-bit RGBA with straight "
    "alpha, starting from a transparent canvas. Where the canvas pixel's alpha is 0 the picture's pixel is "
    "taken as it is. Otherwise, with a = the picture pixel's alpha / 255: each colour channel becomes "
    "round(canvas + (picture - canvas) * a), and alpha becomes min(255, round(canvas alpha + (picture alpha "
    "- canvas alpha) * a + picture alpha)). Over an opaque canvas this is the usual source-over.";

// A layer's title as a file name: letters, digits, '-' and '_' only.
std::string FileStem(const std::string& title) {
    // Works byte by byte, so "hair back" gives "hair_back" and two titles can end up with the same
    // stem; the number PlanOf puts in front keeps the file names apart. The loop takes unsigned
    // char because isalnum is undefined for negative values.
    std::string stem;
    for (unsigned char c : title)
        stem += std::isalnum(c) || c == '-' || c == '_' ? static_cast<char>(c) : '_';
    return stem.empty() ? "layer" : stem;
}

std::string XmlEscaped(const std::string& text) {
    // Titles and file names go inside quoted attributes, so both kinds of quote are replaced as
    // well. One pass over the input never escapes an ampersand it has just written.
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

double Number(float value) {
    // A float widened straight to double would show its rounding noise in the JSON. Going through
    // the seven-digit text writes 1/255 as 0.003921569.
    return std::stod(InvariantNumber::Format(value));
}

// The part a piece shows, from its size-table name ("hair_3").
std::optional<int32_t> PartOf(const AvatarPicture::Piece& piece, const std::string& title) {
    // With the title "hair", "hair_3" gives 3, while "hair_", "hair_3b" and a key with another
    // prefix give nothing. The manifest describes an entry without a part as the user's own
    // picture.
    const std::string stem = title + "_";
    if (piece.key.size() <= stem.size() || piece.key.compare(0, stem.size(), stem) != 0) return std::nullopt;
    int32_t n = 0;
    for (size_t i = stem.size(); i < piece.key.size(); ++i) {
        // The limit is tested before multiplying: n is at most 100000000 here, so the next value
        // is at most 1000000009 and fits an int32_t.
        if (!std::isdigit(static_cast<unsigned char>(piece.key[i])) || n > 100000000) return std::nullopt;
        n = n * 10 + (piece.key[i] - '0');
    }
    return n;
}

std::string LayerName(const LayeredExport::Entry& e, bool numbered) {
    // Callers ask for the number when the layer has more than one entry, so a lone piece keeps the
    // plain title.
    if (!numbered) return e.layer;
    return e.part ? e.layer + " " + std::to_string(*e.part) : e.layer;
}

}  // namespace

LayeredExport::Plan LayeredExport::PlanOf(const EditorAvatar& editor, bool transparent) {
    Plan plan;
    plan.choices.transparent = transparent;
    // Maps a layer's address to the title of the top layer it belongs to; a top layer is its own
    // group. Direct children alone are entered, and a layer not found here falls back to its own
    // title below.
    std::map<const Layer*, std::string> groups;
    for (const Layer& top : editor.AvatarLayers()) {
        groups[&top] = top.GetTitle();
        for (const auto& child : top.GetChilds()) groups[child.get()] = top.GetTitle();
    }
    std::map<std::string, int> perLayer;
    for (const Layer* layer : AvatarPicture::LayersFor(editor.LeafLayers(), plan.choices)) {
        if (!AvatarPicture::Merges(layer)) continue;
        for (AvatarPicture::Piece& piece : AvatarPicture::PiecesOf(*layer)) {
            Entry e;
            e.layer = layer->GetTitle();
            const auto group = groups.find(layer);
            e.group = group == groups.end() ? e.layer : group->second;
            // The key has to be read before the piece is moved into the entry on the next line.
            e.part = PartOf(piece, e.layer);
            e.piece = std::move(piece);
            ++perLayer[e.layer];
            plan.entries.push_back(std::move(e));
        }
    }
    // Numbered bottom first; a layer that shows several parts names each file by its part.
    for (size_t i = 0; i < plan.entries.size(); ++i) {
        // Naming needs a second pass because the count per layer is complete only after the loop
        // above. Two hair pieces at the bottom with parts 3 and 5 become "01-hair-3.png" and
        // "02-hair-5.png", and a single eyes piece after them "03-eyes.png".
        Entry& e = plan.entries[i];
        std::string number = std::to_string(i + 1);
        if (number.size() < 2) number = "0" + number;
        std::string stem = FileStem(e.layer);
        if (perLayer[e.layer] > 1) stem += e.part ? "-" + std::to_string(*e.part) : "-picture";
        e.file = number + "-" + stem + ".png";
    }
    return plan;
}

engine::TexturePtr LayeredExport::LayerPicture(const Entry& entry) {
    // Each piece is drawn alone with the default choices, so the picture keeps the full canvas and
    // the piece its place on it. That is why StackXml can put every layer at 0, 0.
    AvatarPicture picture(ExportChoices{});
    picture.Add(entry.piece);
    return picture.Finish();
}

engine::TexturePtr LayeredExport::Merged(const Plan& plan) {
    // Composed from the plan's own entries, in their order, so the flat picture shows the same
    // pieces as the layer files. The pieces are copied and the plan stays usable.
    AvatarPicture::Plan flat;
    flat.anyPicture = !plan.entries.empty();
    for (const Entry& e : plan.entries) flat.pieces.push_back(e.piece);
    return AvatarPicture::Compose(flat, plan.choices);
}

std::string LayeredExport::ManifestText(const Plan& plan) {
    std::map<std::string, int> perLayer;
    for (const Entry& e : plan.entries) ++perLayer[e.layer];
    // The ordered JSON type keeps the keys as inserted, and the entries stay bottom first,
    // matching the numbers in the file names.
    nlohmann::ordered_json layers = nlohmann::ordered_json::array();
    for (const Entry& e : plan.entries) {
        nlohmann::ordered_json entry;
        entry["file"] = e.file;
        entry["layer"] = e.layer;
        entry["group"] = e.group;
        entry["name"] = LayerName(e, perLayer[e.layer] > 1);
        if (e.part)
            entry["part"] = *e.part;
        else
            entry["picture"] = "the user's own";
        const engine::Color c = e.piece.color;
        entry["color"] = {Number(c.r), Number(c.g), Number(c.b), Number(c.a)};
        layers.push_back(std::move(entry));
    }
    nlohmann::ordered_json root;
    root["format"] = "avatar layers";
    root["version"] = 1;
    root["width"] = kSide;
    root["height"] = kSide;
    root["order"] = "bottom first";
    root["merge"] = kMergeRule;
    root["openraster"] = kOpenRaster;
    root["layers"] = std::move(layers);
    // dump throws on text that is not valid UTF-8, so layer titles have to be.
    return root.dump(2) + "\n";
}

std::string LayeredExport::StackXml(const Plan& plan) {
    // Counted as in ManifestText, so a layer has the same name in the manifest and in the stack.
    // The "data/" paths below must match the names Assemble gives the archive's entries.
    std::map<std::string, int> perLayer;
    for (const Entry& e : plan.entries) ++perLayer[e.layer];
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<image version=\"0.0.5\" w=\"" +
                      std::to_string(kSide) + "\" h=\"" + std::to_string(kSide) + "\">\n <stack>\n";
    // The topmost layer comes first in a stack.
    for (auto it = plan.entries.rbegin(); it != plan.entries.rend(); ++it)
        xml +=
            "  <layer name=\"" + XmlEscaped(LayerName(*it, perLayer[it->layer] > 1)) + "\" src=\"data/" +
            XmlEscaped(it->file) +
            "\" x=\"0\" y=\"0\" opacity=\"1.000\" visibility=\"visible\" composite-op=\"svg:src-over\"/>\n";
    xml += " </stack>\n</image>\n";
    return xml;
}

// Expects the PNGs in the order of the plan's entries, since they are paired by index. An empty
// result means failure, with the reason in error; a successful one holds at least the manifest and
// the archive, so the two cannot be confused.
LayeredExport::Files LayeredExport::Assemble(const Plan& plan,
                                             const std::vector<std::vector<uint8_t>>& layerPngs,
                                             const engine::Texture2D& merged, std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return Files{};
    };
    if (layerPngs.size() != plan.entries.size()) return fail("a layer's picture is missing");
    for (const auto& png : layerPngs)
        if (png.empty()) return fail("a layer's picture could not be encoded");
    const std::vector<uint8_t> mergedPng = AvatarPicture::Encode(merged);
    const engine::TexturePtr small = PictureScaler::Resize(merged, kThumbnailSide, kThumbnailSide);
    const std::vector<uint8_t> thumbnail = small ? AvatarPicture::Encode(*small) : std::vector<uint8_t>{};
    if (mergedPng.empty() || thumbnail.empty()) return fail("the merged picture could not be encoded");

    // OpenRaster: the media type first and stored, then the stack, the layers, the flat picture and its
    // thumbnail.
    engine::ZipArchive ora;
    ora.Add("mimetype", std::string("image/openraster"));
    ora.Add("stack.xml", StackXml(plan));
    for (size_t i = 0; i < plan.entries.size(); ++i) ora.Add("data/" + plan.entries[i].file, layerPngs[i]);
    ora.Add("mergedimage.png", mergedPng);
    ora.Add("Thumbnails/thumbnail.png", thumbnail);

    Files files;
    // The loose files get the same bytes as the archive's layers. Manifest and archive come last,
    // and Write keeps this order, so they are not written until the layer pictures have been.
    for (size_t i = 0; i < plan.entries.size(); ++i) files.emplace_back(plan.entries[i].file, layerPngs[i]);
    const std::string manifest = ManifestText(plan);
    files.emplace_back(kManifest, std::vector<uint8_t>(manifest.begin(), manifest.end()));
    files.emplace_back(kOpenRaster, ora.Bytes());
    return files;
}

engine::IoResult LayeredExport::Write(const Files& files, const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The check on the folder itself decides, not the error of creating it, so a folder that
    // already exists is fine.
    if (!fs::is_directory(folder, ec))
        return engine::IoResult::Failure("cannot make the folder " + folder.string());
    // Stops at the first file that fails; those written before it stay in the folder.
    for (const auto& [name, bytes] : files)
        if (engine::IoResult r = engine::AtomicFile::Write(folder / name, bytes); !r) return r;
    return engine::IoResult::Success();
}

engine::IoResult LayeredExport::Export(const Plan& plan, const fs::path& folder) {
    if (plan.entries.empty()) return engine::IoResult::Failure("no layer of this avatar shows a picture");
    std::vector<std::vector<uint8_t>> pngs;
    for (const Entry& e : plan.entries) pngs.push_back(AvatarPicture::Encode(*LayerPicture(e)));
    std::string why;
    const Files files = Assemble(plan, pngs, *Merged(plan), &why);
    if (files.empty()) return engine::IoResult::Failure(why);
    return Write(files, folder);
}

// Plan and folder are taken by value because the coroutine lives on after the call returns, when
// references to the caller's objects could dangle.
engine::Task LayeredExport::Run(Plan plan, fs::path folder, ProgressFunction progress,
                                std::function<void(const engine::IoResult&)> done) {
    const auto report = [&](float x) {
        if (progress) progress(x);
    };
    report(0);
    engine::IoResult result = engine::IoResult::Success();
    if (plan.entries.empty()) {
        result = engine::IoResult::Failure("no layer of this avatar shows a picture");
    } else {
        // A picture a frame keeps the screen moving; the merged one and the files take two more.
        const float steps = static_cast<float>(plan.entries.size() + 2);
        std::vector<std::vector<uint8_t>> pngs;
        for (size_t i = 0; i < plan.entries.size(); ++i) {
            co_await engine::NextFrame();
            pngs.push_back(AvatarPicture::Encode(*LayerPicture(plan.entries[i])));
            report(static_cast<float>(i + 1) / steps);
        }
        co_await engine::NextFrame();
        std::string why;
        const Files files = Assemble(plan, pngs, *Merged(plan), &why);
        report((steps - 1) / steps);
        co_await engine::NextFrame();
        result = files.empty() ? engine::IoResult::Failure(why) : Write(files, folder);
    }
    // Reached on failure too, so progress ends at 1 and done then gets the result in either case.
    report(1);
    if (done) done(result);
}

fs::path LayeredExport::NewFolderIn(const fs::path& gallery) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = std::string("avatar-") + stamp + "-layers";
    std::error_code ec;
    // The name is only chosen here; Write makes the folder later. A second export within the same
    // second gets "-2" at the end. The link itself is tested, not its target, so a dangling link
    // also counts as taken.
    for (int n = 1;; ++n) {
        fs::path folder = gallery / (n == 1 ? base : base + "-" + std::to_string(n));
        if (!fs::exists(fs::symlink_status(folder, ec))) return folder;
    }
}
