/*
 * Packs the shown parts and colours of an avatar into a short checksummed text, and turns such a
 * text back into a JSON document. Encode collects bytes in a Writer, appends a CRC and spells the
 * result in base64; Decode takes these steps in reverse and checks checksum, version and catalogue
 * mark before it reads a part. Both walk the top-level layers in the same order and number colour
 * keys by TagKeys and the leaf order, so a change to one side must be matched on the other. Decode
 * only reads the layers, and returns a document only when the whole body has been used up.
 */
#include "files/AvatarCode.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "files/AvatarFile.h"
#include "model/EditorAvatar.h"
#include "model/Layer.h"
#include "model/LayerDictionary.h"
#include "model/SeededRandom.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/widgets/Image.h"

namespace {

// A letter's position is its six-bit value, so the order is part of the format.
constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// A code longer than this is not one (the longest real codes are a fraction of it).
constexpr size_t kMaxCodeLength = 4096;
// The version, the catalogue's mark and the checksum alone take ten letters.
constexpr size_t kMinCodeLength = 10;

// Spaces and line breaks around a pasted code are not part of it.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}
// Counted in bytes, not characters; Decode checks it before it reads the key.
constexpr size_t kMaxLiteralKey = 200;

// Whether a key spelt out in a code is UTF-8 text, as every title and part
// name is: the document built from the code must be one a JSON reader takes.
bool IsUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the sequence. C0 and C1 could only start overlong
        // forms and F5 upwards lies past Unicode's end, so they get 0, as continuation bytes do.
        size_t length = lead < 0x80                    ? 1
                        : lead >= 0xC2 && lead <= 0xDF ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
        if (length == 0 || i + length > text.size()) return false;
        // The mask keeps the lead byte's payload: for E2 82 AC the length is 3, the mask 0x0F, and
        // the loop goes from 0x2 over 0x82 to 0x20AC.
        uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            cp = cp << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode's end are no text.
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        // E0 80 80 passes the lead and continuation tests but yields 0, below the 0x800 that a
        // three-byte form must reach.
        if (cp < least[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        i += length;
    }
    return true;
}

// The colour keys a code can name by number: every colour tag of the leaf
// layers that take colours, in depth order, each once.
std::vector<std::string> TagKeys(const EditorAvatar& layers) {
    // A tag's position in this list becomes its number in the code, so Encode and Decode must both
    // get it from here.
    std::vector<std::string> tags;
    for (const Layer* layer : layers.LeafLayers())
        if (layer && layer->isColorize() &&
            std::find(tags.begin(), tags.end(), layer->GetTag()) == tags.end())
            tags.push_back(layer->GetTag());
    return tags;
}

// Each title ends in a line break, so that "ab", "c" and "a", "bc" hash different texts. The four
// 16-bit quarters of the hash are folded together by XOR, which lets every bit of it count in the
// short mark.
uint16_t CatalogueMark(const EditorAvatar& layers) {
    std::string titles;
    for (const Layer& layer : layers.AvatarLayers()) titles += layer.GetTitle() + "\n";
    const uint64_t h = SeededRandom::Hash(titles);
    return static_cast<uint16_t>(h ^ (h >> 16) ^ (h >> 32) ^ (h >> 48));
}

// Whether loading a colour under `key` would change anything: a key is used
// when it is a colour tag of some layer or the name of a picture shown now.
bool KeyUsed(const EditorAvatar& layers, const std::string& key) {
    // Leaves match by tag or by the object name of one of their images; top-level layers match by
    // tag alone.
    for (const Layer* leaf : layers.LeafLayers()) {
        if (!leaf) continue;
        if (leaf->GetTag() == key) return true;
        for (const auto* image : leaf->GetImages())
            if (image && image->gameObject() && image->gameObject()->name == key) return true;
    }
    for (const Layer& top : layers.AvatarLayers())
        if (top.GetTag() == key) return true;
    return false;
}

// Appends to a growing vector. The vector is open to Encode, which adds spelt-out keys to it
// directly and runs the checksum over it.
class Writer {
  public:
    void Byte(uint8_t b) { bytes.push_back(b); }
    // Seven bits go out at a time, lowest first, and the high bit says that more follow: 300
    // becomes AC 02. The loop tests at its end, so that 0 still takes one byte.
    void Varint(uint64_t v) {
        do {
            uint8_t b = v & 0x7F;
            v >>= 7;
            if (v) b |= 0x80;
            bytes.push_back(b);
        } while (v);
    }
    // High byte first, unlike the varints; Reader::U16 relies on this order.
    void U16(uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        bytes.push_back(static_cast<uint8_t>(v));
    }
    std::vector<uint8_t> bytes;
};

// Reads forward through memory it does not own, which must outlive it. A read that would pass the
// end returns false, but may already have consumed bytes, so the caller has to give up rather than
// retry.
class Reader {
  public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Byte(uint8_t& b) {
        if (at_ >= size_) return false;
        b = data_[at_++];
        return true;
    }
    // At most 32 bits, in at most five bytes.
    bool Varint(uint32_t& v) {
        uint64_t value = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            uint8_t b = 0;
            if (!Byte(b)) return false;
            value |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) {
                // The 64-bit sum has room for all 35 bits of five bytes, so a last byte such as 10
                // at shift 28 shows up here as too large instead of losing its top bits.
                if (value > 0xFFFFFFFFull) return false;
                v = static_cast<uint32_t>(value);
                return true;
            }
        }
        return false;
    }
    bool U16(uint16_t& v) {
        uint8_t hi = 0, lo = 0;
        if (!Byte(hi) || !Byte(lo)) return false;
        v = static_cast<uint16_t>(hi << 8 | lo);
        return true;
    }
    bool atEnd() const { return at_ == size_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// NaN and infinities become 0 first, because clamp would let NaN through and lround has no defined
// result for it. Halves round up: 0.5 gives 32767.5, stored as 32768.
uint16_t Quantise(float v) {
    return static_cast<uint16_t>(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 65535.0f));
}

// 65535 is 255 times 257, so a byte colour lands on a whole step: 128/255 is stored as 32896 and
// divides back to the same fraction.
float Unquantise(uint16_t q) {
    return static_cast<float>(q) / 65535.0f;
}

// Part picture names "title_n" of a leaf layer, as numbers: n * leaves + leaf index.
std::optional<uint32_t> PartKeyIndex(const EditorAvatar& layers, const std::string& key) {
    // With ten leaves, part 3 of the leaf at index 2 becomes 3 * 10 + 2 = 32. Decode gets the leaf
    // back as the remainder and the part as the quotient.
    const std::vector<Layer*>& leaves = layers.LeafLayers();
    for (size_t i = 0; i < leaves.size(); ++i) {
        if (!leaves[i]) continue;
        const std::string prefix = leaves[i]->GetTitle() + "_";
        if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = key.substr(prefix.size());
        // Six digits keep stoull in range. A leading zero is turned down because Decode prints the
        // number afresh, and "07" would come back as "7". The search goes on after a mismatch,
        // since one title with its underscore can begin another: "a_b_3" fails for "a" but fits
        // "a_b".
        if (digits.size() > 6 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            (digits.size() > 1 && digits[0] == '0'))
            continue;
        const uint64_t index = std::stoull(digits) * leaves.size() + i;
        if (index <= 0x7FFFFFFFull) return static_cast<uint32_t>(index);
    }
    // Without a number, Encode spells the key out.
    return std::nullopt;
}

// The reason is optional, so callers can pass their pointer on unchecked.
bool Fail(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
}

}  // namespace

// The bitwise, reflected form of CRC-32, without a table. Subtracting the low bit from 0 gives a
// mask of all ones or all zeros, which applies the polynomial only when a 1 is shifted out. Empty
// input gives 0.
uint32_t AvatarCode::Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string AvatarCode::Base64Url(const std::vector<uint8_t>& bytes) {
    std::string text;
    // This is the exact length, rounded up: seven bytes need (28 + 2) / 3 = 10 letters.
    text.reserve((bytes.size() * 4 + 2) / 3);
    // Three bytes make four letters. Missing bytes at the end count as zero bits and their letters
    // are left off, so a single FF becomes "_w".
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t n = static_cast<uint32_t>(bytes[i]) << 16 |
                           (i + 1 < bytes.size() ? static_cast<uint32_t>(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        text += kAlphabet[n >> 18 & 63];
        text += kAlphabet[n >> 12 & 63];
        if (i + 1 < bytes.size()) text += kAlphabet[n >> 6 & 63];
        if (i + 2 < bytes.size()) text += kAlphabet[n & 63];
    }
    return text;
}

std::optional<std::vector<uint8_t>> AvatarCode::FromBase64Url(std::string_view text) {
    // One letter left over carries six bits, too few for a byte, so no byte count leads to such a
    // length.
    if (text.size() % 4 == 1) return std::nullopt;
    std::vector<uint8_t> bytes;
    uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        const char* at = std::strchr(kAlphabet, c);
        // strchr also finds the terminating zero of the alphabet, so a zero character needs its
        // own test.
        if (c == '\0' || !at) return std::nullopt;
        // Bits already used are left in the upper part of the buffer. They do no harm, as the cast
        // below keeps eight bits and only the lowest "bits" ones are still pending.
        buffer = buffer << 6 | static_cast<uint32_t>(at - kAlphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<uint8_t>(buffer >> bits));
        }
    }
    // The bits left over must be the zero padding of a code this program wrote.
    if (bits > 0 && (buffer & ((1u << bits) - 1)) != 0) return std::nullopt;
    return bytes;
}

// Layers are written without their titles and told apart by position alone, so a hidden or empty
// one must still write its 0.
std::string AvatarCode::Encode(const EditorAvatar& layers) {
    Writer w;
    w.Byte(kVersion);
    w.U16(CatalogueMark(layers));
    for (const Layer& layer : layers.AvatarLayers()) {
        const std::vector<int32_t> parts = layer.GetCurrentParts();
        // An entry without parts loads nothing, just as no entry: both are 0.
        if (!layer.isVisible() || parts.empty()) {
            w.Varint(0);
            continue;
        }
        // Both numbers are shifted by one to free the 0: part 4 followed by the custom picture is
        // written as 3, 5, 0.
        w.Varint(1 + parts.size());
        for (int32_t part : parts)
            w.Varint(part == Layer::kCustomImage ? 0 : static_cast<uint64_t>(part) + 1);
    }

    // The document's colour entries, in its order, without those a load would not use.
    std::vector<std::pair<std::string, engine::Color>> colors;
    for (const Layer* layer : layers.LeafLayers()) {
        if (!layer || !layer->isColorize()) continue;
        // Entries by name rather than as a structured binding: a lambda may
        // not capture a binding in every compiler this builds with.
        for (const auto& entry : layer->GetColors()) {
            const std::string& key = entry.first;
            // A key met again keeps its first place in the list but takes the later layer's
            // colour.
            auto it =
                std::find_if(colors.begin(), colors.end(), [&](const auto& e) { return e.first == key; });
            if (it == colors.end())
                colors.emplace_back(key, entry.second);
            else
                it->second = entry.second;
        }
    }
    colors.erase(std::remove_if(colors.begin(), colors.end(),
                                [&](const auto& e) { return !KeyUsed(layers, e.first); }),
                 colors.end());
    const std::vector<std::string> tags = TagKeys(layers);
    // Counted after the unused keys are gone, since Decode reads exactly this many entries.
    w.Varint(colors.size());
    for (const auto& [key, color] : colors) {
        // Judged after rounding, so an alpha of 0.999999 counts as 1 and costs no bytes.
        const bool alpha = Quantise(color.a) != 65535;
        // 0 means a spelt-out key, then come the tags, then the part names. With three tags, the
        // third tag is 3 and part index 32 is 1 + 3 + 32 = 36.
        uint64_t id = 0;
        if (auto tag = std::find(tags.begin(), tags.end(), key); tag != tags.end())
            id = 1 + static_cast<uint64_t>(tag - tags.begin());
        else if (auto part = PartKeyIndex(layers, key))
            id = 1 + tags.size() + *part;
        // The lowest bit tells Decode whether an alpha value follows: 36 is written as 72 without
        // one and 73 with one.
        w.Varint(id * 2 + (alpha ? 1 : 0));
        if (id == 0) {
            w.Varint(key.size());
            w.bytes.insert(w.bytes.end(), key.begin(), key.end());
        }
        w.U16(Quantise(color.r));
        w.U16(Quantise(color.g));
        w.U16(Quantise(color.b));
        if (alpha) w.U16(Quantise(color.a));
    }
    // Taken before its own four bytes are added, so it covers everything from the version to the
    // last colour.
    const uint32_t crc = Crc32(w.bytes.data(), w.bytes.size());
    for (int shift = 24; shift >= 0; shift -= 8) w.Byte(static_cast<uint8_t>(crc >> shift));
    return Base64Url(w.bytes);
}

// Tests length and letters only, on the same trimmed text that Decode works on; nothing is decoded
// here.
bool AvatarCode::LooksLikeCode(std::string_view text) {
    text = Trimmed(text);
    return text.size() >= kMinCodeLength && text.size() <= kMaxCodeLength &&
           text.find_first_not_of(kAlphabet) == std::string_view::npos;
}

std::optional<std::string> AvatarCode::Decode(const EditorAvatar& layers, std::string_view code,
                                              std::string* why, Refusal* refusal) {
    // Stands in when the caller wants no refusal, so the code below can set the kind without a
    // test. The kind is set up front and stays set on success, so it has a meaning only when no
    // document is returned.
    Refusal ignored;
    Refusal& kind = refusal ? *refusal : ignored;
    // A text with a code's look whose letters do not make one is a mistyped code.
    kind = LooksLikeCode(code) ? Refusal::Damaged : Refusal::NotACode;
    code = Trimmed(code);
    if (code.empty() || code.size() > kMaxCodeLength) {
        Fail(why, code.empty() ? "the code is empty" : "the text is far too long for a code");
        return std::nullopt;
    }
    const auto bytes = FromBase64Url(code);
    if (!bytes) {
        Fail(why, "the code has characters a code never has");
        return std::nullopt;
    }
    if (code.size() < kMinCodeLength) {
        Fail(why, "the text is too short for a code");
        return std::nullopt;
    }
    // Three bytes of version and mark and four of checksum. The subtraction below is unsigned and
    // relies on this minimum.
    if (bytes->size() < 3 + 4) {
        Fail(why, "the code is too short");
        return std::nullopt;
    }
    const size_t body = bytes->size() - 4;
    const uint32_t stored = static_cast<uint32_t>((*bytes)[body]) << 24 |
                            static_cast<uint32_t>((*bytes)[body + 1]) << 16 |
                            static_cast<uint32_t>((*bytes)[body + 2]) << 8 | (*bytes)[body + 3];
    // Checked ahead of version and mark, so that a mistyped code is reported as damaged and not as
    // one from another version or catalogue.
    if (Crc32(bytes->data(), body) != stored) {
        Fail(why, "the code's checksum does not match: it is damaged");
        return std::nullopt;
    }
    // The reader ends before the checksum, whose bytes can therefore never be taken for colours.
    // The next two reads need no test, as the body holds at least three bytes.
    Reader r(bytes->data(), body);
    uint8_t version = 0;
    uint16_t mark = 0;
    r.Byte(version);
    r.U16(mark);
    if (version != kVersion) {
        kind = Refusal::OtherVersion;
        Fail(why, "the code is of version " + std::to_string(version) + ", not " + std::to_string(kVersion));
        return std::nullopt;
    }
    if (mark != CatalogueMark(layers)) {
        kind = Refusal::OtherCatalogue;
        Fail(why, "the code was made for another catalogue of layers");
        return std::nullopt;
    }

    std::string document = "{\n\"parts\" : [";
    bool first = true;
    for (const Layer& layer : layers.AvatarLayers()) {
        uint32_t count = 0;
        // The count is stored plus one, so this admits up to kMaxMultiselect parts.
        if (!r.Varint(count) || count > 1 + Layer::kMaxMultiselect) {
            Fail(why, "the parts of \"" + layer.GetTitle() + "\" are damaged");
            return std::nullopt;
        }
        if (count == 0) continue;
        std::vector<int32_t> parts;
        for (uint32_t k = 1; k < count; ++k) {
            uint32_t v = 0;
            // The largest value allowed, 0x80000000, becomes 0x7FFFFFFF after the subtraction
            // below, the last number an int32_t can hold.
            if (!r.Varint(v) || v > 0x80000000u) {
                Fail(why, "a part of \"" + layer.GetTitle() + "\" is damaged");
                return std::nullopt;
            }
            parts.push_back(v == 0 ? Layer::kCustomImage : static_cast<int32_t>(v - 1));
        }
        // Layers with a count of 0 are skipped, so the comma depends on whether an entry has been
        // written and not on the layer's position.
        if (!first) document += ",";
        first = false;
        document += "\n{\"title\" : \"" + layer.GetTitle() + "\", \"parts\" : [" +
                    AvatarFile::PrintArray(parts) + "]}";
    }
    document += "\n],\n\"colors\" : [";

    const std::vector<std::string> tags = TagKeys(layers);
    const std::vector<Layer*>& leaves = layers.LeafLayers();
    uint32_t colors = 0;
    if (!r.Varint(colors) || colors > 10000) {
        Fail(why, "the colours are damaged");
        return std::nullopt;
    }
    for (uint32_t c = 0; c < colors; ++c) {
        uint32_t head = 0;
        if (!r.Varint(head)) {
            Fail(why, "a colour is damaged");
            return std::nullopt;
        }
        const uint32_t id = head >> 1;
        std::string key;
        if (id == 0) {
            uint32_t length = 0;
            if (!r.Varint(length) || length == 0 || length > kMaxLiteralKey) {
                Fail(why, "a colour key is damaged");
                return std::nullopt;
            }
            for (uint32_t k = 0; k < length; ++k) {
                uint8_t b = 0;
                // Only what a title can hold: printable, no quote, no backslash.
                if (!r.Byte(b) || b < 0x20 || b == '"' || b == '\\') {
                    Fail(why, "a colour key is damaged");
                    return std::nullopt;
                }
                key += static_cast<char>(b);
            }
            if (!IsUtf8(key)) {
                Fail(why, "a colour key is damaged");
                return std::nullopt;
            }
        } else if (id <= tags.size()) {
            key = tags[id - 1];
        } else if (!leaves.empty() && leaves[(id - 1 - tags.size()) % leaves.size()]) {
            // The list of leaves can hold null entries, so the branch condition has tested this
            // very leaf before its title is read.
            const uint32_t index = id - 1 - static_cast<uint32_t>(tags.size());
            key = leaves[index % leaves.size()]->GetTitle() + "_" + std::to_string(index / leaves.size());
        } else {
            Fail(why, "a colour key is damaged");
            return std::nullopt;
        }
        // Alpha starts at full and stays so when the low bit of head is clear; the test below then
        // reads no fourth value.
        uint16_t q[4] = {0, 0, 0, 65535};
        if (!r.U16(q[0]) || !r.U16(q[1]) || !r.U16(q[2]) || ((head & 1) && !r.U16(q[3]))) {
            Fail(why, "a colour is cut short");
            return std::nullopt;
        }
        if (c > 0) document += ",";
        document += "\n{\"tag\" : \"" + key + "\", \"color\" : " +
                    AvatarFile::ColorToArray(engine::Color(Unquantise(q[0]), Unquantise(q[1]),
                                                           Unquantise(q[2]), Unquantise(q[3]))) +
                    "}";
    }
    // A matching checksum does not prove that the counts fit the contents, so bytes left over
    // refuse the code as well.
    if (!r.atEnd()) {
        Fail(why, "the code goes on past its end");
        return std::nullopt;
    }
    document += "\n]\n}";
    return document;
}
