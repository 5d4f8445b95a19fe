#include "platform/sdl/text/TextLayout.h"

#include <hb.h>

#include <algorithm>
#include <cmath>

#include "platform/sdl/text/TextRuns.h"
#include "platform/sdl/text/UnicodeText.h"

namespace engine {
namespace {
// Widths are sums of fractional advances; this keeps a line that fits exactly
// from being pushed over by rounding.
constexpr float kFitSlack = 0.01f;

// Lengths are in pixels, with offsetY still pointing upwards as HarfBuzz gives it.
struct ShapedGlyph {
    uint32_t glyphId = 0;
    size_t cluster = 0;  // index in the paragraph
    float advance = 0;
    float offsetX = 0;
    float offsetY = 0;
};

struct ShapedRun {
    TextRun run;
    std::vector<ShapedGlyph> glyphs;  // in visual order, as HarfBuzz returns them
};

// Shapes the runs in logical order with one reused buffer. Because the whole paragraph is passed
// along with an offset, the cluster values come back as paragraph indices, which the advance table
// in Lay relies on.
std::vector<ShapedRun> Shape(const std::u32string& paragraph, const TextRuns& runs, const FontChain& chain,
                             hb_language_t language) {
    std::vector<ShapedRun> shaped;
    hb_buffer_t* buffer = hb_buffer_create();
    for (const TextRun& run : runs.runs()) {
        // Clearing also resets direction, script and language, so these are set again for each run
        // before shaping.
        hb_buffer_clear_contents(buffer);
        // The whole paragraph goes in as context so that joining and
        // contextual forms see the letters on either side of the run.
        hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(paragraph.data()),
                            static_cast<int>(paragraph.size()), static_cast<unsigned>(run.start),
                            static_cast<int>(run.end - run.start));
        hb_buffer_set_direction(buffer, run.rightToLeft() ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, run.script);
        hb_buffer_set_language(buffer, language);
        FontFace& face = chain.face(static_cast<size_t>(run.face));
        hb_shape(face.shapingFont(), buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        ShapedRun out{run, {}};
        out.glyphs.reserve(count);
        // HarfBuzz positions are 26.6 fixed point here, so an advance of 640 becomes 10 pixels.
        for (unsigned i = 0; i < count; ++i)
            out.glyphs.push_back({infos[i].codepoint, infos[i].cluster, positions[i].x_advance / 64.0f,
                                  positions[i].x_offset / 64.0f, positions[i].y_offset / 64.0f});
        shaped.push_back(std::move(out));
    }
    hb_buffer_destroy(buffer);
    return shaped;
}

struct LineRange {
    size_t start;
    size_t end;  // trailing spaces excluded
};

// Greedy filling: as many break-separated segments as fit; a segment that
// does not fit even on an empty line is cut at cluster boundaries, or with
// cutWords off left whole on a line of its own. tooWide reports either.
std::vector<LineRange> BreakLines(const std::u32string& text, const std::vector<float>& advance,
                                  const std::vector<bool>& clusterStart, const std::vector<BreakKind>& breaks,
                                  float maxWidth, bool cutWords, bool& tooWide) {
    const size_t n = text.size();
    std::vector<LineRange> lines;
    auto visibleEnd = [&](size_t start, size_t end) {
        while (end > start && UnicodeText::IsSpace(text[end - 1])) --end;
        return end;
    };
    // A cluster's whole advance is stored at its first code point and the others hold zero, so
    // ranges should begin and end at cluster boundaries to give true widths.
    auto widthOf = [&](size_t start, size_t end) {
        float w = 0;
        for (size_t i = start; i < end; ++i) w += advance[i];
        return w;
    };
    size_t lineStart = 0;
    while (lineStart < n) {
        size_t pos = lineStart;
        float width = 0;
        while (true) {
            // The scan has no bounds check: it relies on the last code point of the paragraph
            // carrying a break.
            size_t segEnd = pos;
            while (breaks[segEnd] == BreakKind::None) ++segEnd;
            ++segEnd;  // the segment is [pos, segEnd)
            // Trailing spaces don't count when testing the fit, but they do count once another
            // segment follows. With letters 10 wide, spaces 5 and a limit of 50, "hello " fits
            // with 50 visible, the width becomes 55, and "world" goes to the next line.
            const float visible = widthOf(pos, visibleEnd(pos, segEnd));
            const bool fits = maxWidth <= 0 || width + visible <= maxWidth + kFitSlack;
            if (fits) {
                width += widthOf(pos, segEnd);
                pos = segEnd;
                if (breaks[segEnd - 1] == BreakKind::Mandatory || pos >= n) break;
                continue;
            }
            // Only a segment at the start of a line is handled here. Otherwise pos stays put, the
            // line ends before the segment, and the segment is tried again on an empty line.
            if (pos == lineStart && !cutWords) {
                tooWide = true;
                width += widthOf(pos, segEnd);
                pos = segEnd;
            } else if (pos == lineStart) {
                tooWide = true;
                // Too wide for any line: take whole clusters while they fit,
                // at least one, and never leave a closing mark to start the
                // next line (the line overflows by that mark instead).
                size_t k = pos;
                float w = 0;
                while (k < segEnd) {
                    size_t next = k + 1;
                    while (next < segEnd && (!clusterStart[next] || !LineBreaker::CanStartLine(text[next])))
                        ++next;
                    const float cw = widthOf(k, next);
                    // The k > pos test lets the first cluster through whatever its width, so the
                    // outer loop moves forward even when the limit is narrower than one character.
                    // With clusters 10 wide and a limit of 25, two are taken and the rest of the
                    // segment starts the next line.
                    if (k > pos && w + cw > maxWidth + kFitSlack) break;
                    w += cw;
                    k = next;
                }
                pos = k;
            }
            break;
        }
        // The next line starts at pos, not at the visible end, so spaces at the break are drawn on
        // neither line.
        lines.push_back({lineStart, visibleEnd(lineStart, pos)});
        lineStart = pos;
    }
    return lines;
}

// Ranges leave out the break characters, and "\r\n" counts as one break: "a\r\nb" gives [0,1) and
// [3,4). A trailing break yields an empty last paragraph, so the result is never empty.
void SplitParagraphs(const std::u32string& text, std::vector<std::pair<size_t, size_t>>& out) {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!UnicodeText::IsHardBreak(text[i])) continue;
        out.emplace_back(start, i);
        if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
        start = i + 1;
    }
    out.emplace_back(start, text.size());
}
}  // namespace

bool TextLayout::IsRightToLeftLanguage(const std::string& language) {
    const std::string lang = FontChain::PrimaryLanguage(language);
    return lang == "ar" || lang == "he" || lang == "fa" || lang == "ur" || lang == "yi" || lang == "ps";
}

LaidOutText TextLayout::Lay(const std::u32string& source, const FontChain& chain, const TextStyle& style,
                            float maxWidth, bool cutWords) const {
    LaidOutText out;
    out.text = source;
    if (source.empty() || chain.empty()) return out;
    // Tabs draw as spaces; other control characters draw as nothing.
    std::u32string text = source;
    for (char32_t& c : text) {
        if (c == U'\t')
            c = U' ';
        else if ((c < 0x20 || (c >= 0x7F && c < 0xA0)) && !UnicodeText::IsHardBreak(c))
            c = 0x200B;
    }

    const hb_language_t language = style.language.empty()
                                       ? hb_language_get_default()
                                       : hb_language_from_string(style.language.c_str(), -1);
    const ParagraphDirection direction =
        IsRightToLeftLanguage(style.language) ? ParagraphDirection::RightToLeft : ParagraphDirection::Auto;

    struct PendingLine {
        LaidOutLine line;
        std::vector<PlacedGlyph> glyphs;
    };
    std::vector<PendingLine> pending;

    std::vector<std::pair<size_t, size_t>> paragraphs;
    SplitParagraphs(text, paragraphs);
    for (auto [paraStart, paraEnd] : paragraphs) {
        const std::u32string paragraph = text.substr(paraStart, paraEnd - paraStart);
        if (paragraph.empty()) {
            pending.push_back({{paraStart, paraStart, 0, 0, 0, 0}, {}});
            continue;
        }
        const TextRuns runs = TextRuns::Itemize(paragraph, chain, direction);
        const std::vector<ShapedRun> shaped = Shape(paragraph, runs, chain, language);
        std::vector<float> advance(paragraph.size(), 0.0f);
        std::vector<bool> clusterStart(paragraph.size(), false);
        for (const ShapedRun& run : shaped) {
            for (const ShapedGlyph& g : run.glyphs) {
                advance[g.cluster] += g.advance;
                clusterStart[g.cluster] = true;
            }
        }
        const std::vector<BreakKind> breaks = breaker_.Breaks(paragraph, style.language);
        for (const LineRange& range :
             BreakLines(paragraph, advance, clusterStart, breaks, maxWidth, cutWords, out.wordTooWide)) {
            PendingLine line;
            line.line.start = paraStart + range.start;
            line.line.end = paraStart + range.end;
            // Runs on this line, then in display order.
            std::vector<const ShapedRun*> onLine;
            std::vector<int> levels;
            for (const ShapedRun& run : shaped) {
                if (run.run.end <= range.start || run.run.start >= range.end) continue;
                onLine.push_back(&run);
                levels.push_back(run.run.level);
            }
            float pen = 0;
            for (size_t index : TextRuns::VisualOrder(levels)) {
                const ShapedRun& run = *onLine[index];
                FontFace* face = &chain.face(static_cast<size_t>(run.run.face));
                for (const ShapedGlyph& g : run.glyphs) {
                    if (g.cluster < range.start || g.cluster >= range.end) continue;
                    line.glyphs.push_back(
                        {face, g.glyphId, pen + g.offsetX, -g.offsetY, paraStart + g.cluster});
                    pen += g.advance;
                }
            }
            line.line.width = pen;
            pending.push_back(std::move(line));
        }
    }

    // The first face sets the line. A fallback face (Arabic, CJK) often
    // declares a far taller line than the first, for marks stacked higher
    // than most texts ever go: its glyphs widen the line only as far as their
    // ink reaches, so that a caption keeps its size in every script and
    // nothing drawn is cut.
    const FontFace& first = chain.face(0);
    float ascent = first.ascent();
    float descent = first.descent();
    for (const PendingLine& p : pending)
        for (const PlacedGlyph& g : p.glyphs) {
            if (g.face == &first) continue;
            const GlyphInk ink = g.face->Ink(g.glyphId);
            ascent = std::max(ascent, std::ceil(ink.above - g.y) + 1);
            descent = std::max(descent, std::ceil(ink.below + g.y) + 1);
        }
    const float lineHeight = std::max(first.lineHeight(), ascent + descent);
    const float step = lineHeight * (style.lineSpacing > 0 ? style.lineSpacing : 1.0f);

    for (const PendingLine& p : pending) out.width = std::max(out.width, p.line.width);
    const int column = static_cast<int>(style.alignment) % 3;  // 0 left, 1 centre, 2 right
    for (size_t i = 0; i < pending.size(); ++i) {
        LaidOutLine line = pending[i].line;
        line.top = static_cast<float>(i) * step;
        line.baseline = line.top + (lineHeight - ascent - descent) / 2 + ascent;
        line.x = column == 0 ? 0.0f : column == 1 ? (out.width - line.width) / 2 : out.width - line.width;
        for (PlacedGlyph g : pending[i].glyphs) {
            g.x += line.x;
            g.y += line.baseline;
            out.glyphs.push_back(g);
        }
        out.lines.push_back(line);
    }
    out.lineHeight = lineHeight;
    out.lineStep = step;
    out.height = pending.empty() ? 0 : static_cast<float>(pending.size() - 1) * step + lineHeight;
    return out;
}

}  // namespace engine
