/*
 * Turns UTF-8 text into a texture whose alpha holds glyph coverage, using one loaded TrueType
 * face. Load must succeed first; until then Measure gives zeros and Render gives nullptr. Render
 * decodes the text, splits it with Wrap, sizes the texture from the lines' extents and has Draw
 * add each line's coverage. Shape sets the pen positions and Layout turns them into an extent;
 * Measure, Wrap, Render and Draw all go through Layout, so a line is fitted, measured and drawn
 * with the same numbers.
 */
#include "platform/ui/StbFace.h"

#include <algorithm>
#include <cmath>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace denim {

namespace {
// Pen positions are kept in 1/64 pixel, as the desktop's engine does, so kerning's fractions
// add up the same way along a line.
constexpr int kSub = 64;

int CeilDiv(float v) {
  return static_cast<int>(std::ceil(v - 1e-4f));
}
}  // namespace

// `info` points into `bytes` rather than copying them, so `bytes` must stay unchanged while the
// face is in use.
struct StbFace::Impl {
  std::string bytes;
  stbtt_fontinfo info{};
  bool loaded = false;
  int ascent = 0, descent = 0, lineGap = 0;  // font units
};

struct StbFace::Glyph {
  int index = 0;
  int x = 0;  // pen position in 1/64 pixel
};

struct StbFace::Line {
  std::vector<Glyph> glyphs;
  int minX = 0, maxX = 0;  // pixels from the pen's start: the line's extent, ink included
};

std::u32string DecodeUtf8(const std::string& utf8) {
  std::u32string out;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  while (p < end) {
    const unsigned char c = *p;
    // The lead byte's top bits tell how many continuation bytes follow; -1 marks a byte that
    // cannot start a sequence.
    const int extra = c < 0x80         ? 0
                      : (c >> 5) == 6  ? 1
                      : (c >> 4) == 14 ? 2
                      : (c >> 3) == 30 ? 3
                                       : -1;
    // A sequence cut off by the end of the text is caught here, before the loop below could read
    // past it.
    if (extra < 0 || end - p <= extra) {
      out += U'\uFFFD';
      ++p;
      continue;
    }
    // The mask keeps the lead byte's payload bits. For C3 A9, extra is 1 and the mask 0x1F,
    // leaving 3; then 3 << 6 | 0x29 gives U+00E9.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    bool ok = true;
    for (int i = 1; i <= extra; ++i) {
      ok = ok && (p[i] & 0xC0) == 0x80;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    out += ok ? cp : U'\uFFFD';
    // After a bad continuation only the lead byte is skipped, so a valid character right behind it
    // is still read.
    p += ok ? extra + 1 : 1;
  }
  return out;
}

StbFace::StbFace() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
StbFace::~StbFace() = default;

bool StbFace::Load(std::string bytes, std::string& error) {
  // Starting from a fresh Impl means a failed load leaves no face at all, not the previous one.
  impl_ = std::make_unique<Impl>();
  impl_->bytes = std::move(bytes);
  const auto* data = reinterpret_cast<const unsigned char*>(impl_->bytes.data());
  // A font file's header takes 12 bytes; anything shorter is refused before the library reads it.
  const int offset = impl_->bytes.size() < 12 ? -1 : stbtt_GetFontOffsetForIndex(data, 0);
  if (offset < 0 || !stbtt_InitFont(&impl_->info, data, offset)) {
    error = "not a TrueType font";
    impl_->bytes.clear();
    return false;
  }
  stbtt_GetFontVMetrics(&impl_->info, &impl_->ascent, &impl_->descent, &impl_->lineGap);
  impl_->loaded = true;
  return true;
}

bool StbFace::Loaded() const {
  return impl_->loaded;
}

StbFace::Metrics StbFace::LineMetrics(int pixelSize) const {
  if (!impl_->loaded) return {};
  const float scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(pixelSize));
  const Impl& f = *impl_;
  // The font's descent is negative below the baseline, so subtracting it adds its depth. Each sum
  // is rounded once, not part by part, which could make a line a pixel taller.
  return {CeilDiv(f.ascent * scale), CeilDiv((f.ascent - f.descent) * scale),
          CeilDiv((f.ascent - f.descent + f.lineGap) * scale)};
}

// Gives one entry per code point plus a last one holding the end pen position, which Layout takes
// off again. An advance of 10.4 pixels moves the pen 640 units; a kern of -0.3 then takes back 19,
// so the next glyph starts at 621, drawn from pixel 9.
std::vector<StbFace::Glyph> StbFace::Shape(const std::u32string& text, float scale) const {
  std::vector<Glyph> out;
  out.reserve(text.size());
  int pen = 0, previous = 0;
  for (const char32_t cp : text) {
    const int g = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp));
    // Index 0 is the font's missing-glyph shape, which takes no part in kerning.
    if (previous && g) {
      const int kern = stbtt_GetGlyphKernAdvance(&impl_->info, previous, g);
      pen += static_cast<int>(std::lround(kern * scale * kSub));
    }
    out.push_back({g, pen});
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, g, &advance, &bearing);
    pen += static_cast<int>(std::lround(advance * scale)) * kSub;  // hinted: whole pixels
    previous = g;
  }
  out.push_back({0, pen});  // the end of the line
  return out;
}

// The extent starts as pen start to pen end and only grows, where ink sticks out on either side.
// minX is therefore never above 0.
StbFace::Line StbFace::Layout(const std::u32string& text, int pixelSize) const {
  const float scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(pixelSize));
  Line line;
  line.glyphs = Shape(text, scale);
  line.maxX = line.glyphs.back().x / kSub;
  line.glyphs.pop_back();
  for (const Glyph& g : line.glyphs) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&impl_->info, g.index, scale, scale, &x0, &y0, &x1, &y1);
    if (x1 <= x0) continue;  // a space: only its advance counts
    line.minX = std::min(line.minX, g.x / kSub + x0);
    line.maxX = std::max(line.maxX, g.x / kSub + x1);
  }
  return line;
}

Vec2 StbFace::Measure(const std::string& utf8, int pixelSize) const {
  if (!impl_->loaded || pixelSize <= 0) return {0, 0};
  const Line line = Layout(DecodeUtf8(utf8), pixelSize);
  return {static_cast<float>(line.maxX - line.minX),
          static_cast<float>(LineMetrics(pixelSize).height)};
}

std::vector<std::u32string> StbFace::Wrap(const std::u32string& text, int pixelSize,
                                          int width) const {
  auto fits = [&](const std::u32string& s) {
    const Line l = Layout(s, pixelSize);
    return l.maxX - l.minX <= width;
  };
  std::vector<std::u32string> lines;
  size_t start = 0;
  // The `<=` lets an empty text, or one ending in a newline, still yield its empty line, so the
  // result is never empty.
  while (start <= text.size()) {
    const size_t nl = std::min(text.find(U'\n', start), text.size());
    std::u32string rest = text.substr(start, nl - start);
    // Greedy: the longest run of whole words that fits, else as many letters as fit.
    while (!rest.empty() && !fits(rest)) {
      size_t cut = rest.size();
      size_t best = std::u32string::npos;
      // Tries the last space first and moves left, so the first fit is the longest. A space at
      // position 0 is no break, as it would leave an empty line.
      for (size_t sp = rest.rfind(U' ', cut); sp != std::u32string::npos && sp > 0;
           sp = rest.rfind(U' ', sp - 1)) {
        if (fits(rest.substr(0, sp))) {
          best = sp;
          break;
        }
      }
      if (best != std::u32string::npos) {
        lines.push_back(rest.substr(0, best));
        rest.erase(0, rest.find_first_not_of(U' ', best));
        if (rest.find_first_not_of(U' ') == std::u32string::npos) rest.clear();
        continue;
      }
      for (cut = rest.size() - 1; cut > 1 && !fits(rest.substr(0, cut)); --cut) {
      }
      // Without this minimum a single letter wider than the wrap would give a cut of 0 and the
      // loop would never end.
      cut = std::max<size_t>(cut, 1);  // at least a letter a line, however narrow
      lines.push_back(rest.substr(0, cut));
      rest.erase(0, cut);
    }
    lines.push_back(rest);
    start = nl + 1;
  }
  return lines;
}

void StbFace::Draw(const std::u32string& text, int pixelSize, int x, int top, Texture& into) const {
  const float scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(pixelSize));
  const Line line = Layout(text, pixelSize);
  const int baseline = top + LineMetrics(pixelSize).ascent;
  std::vector<unsigned char> coverage;
  for (const Glyph& g : line.glyphs) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&impl_->info, g.index, scale, scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) continue;
    coverage.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    stbtt_MakeGlyphBitmap(&impl_->info, coverage.data(), w, h, w, scale, scale, g.index);
    // Taking off minX, which is zero or negative, shifts ink left of the pen's start back inside
    // the line's box.
    const int left = x - line.minX + g.x / kSub + x0;
    for (int gy = 0; gy < h; ++gy) {
      const int ty = baseline + y0 + gy;  // from the top
      if (ty < 0 || ty >= into.height()) continue;
      // Rows are stored bottom up while `ty` counts down from the top, hence the flip.
      uint8_t* row = into.Row(into.height() - 1 - ty);
      for (int gx = 0; gx < w; ++gx) {
        const int tx = left + gx;
        const int a = coverage[static_cast<size_t>(gy) * static_cast<size_t>(w) + gx];
        if (a == 0 || tx < 0 || tx >= into.width()) continue;
        uint8_t& alpha = row[static_cast<size_t>(tx) * 4 + 3];
        // Covers a share of what is still clear, so it cannot pass 255: 128 over 128 gives 191.
        alpha = static_cast<uint8_t>(alpha + (255 - alpha) * a / 255);  // overlaps add up
      }
    }
  }
}

TexturePtr StbFace::Render(const std::string& utf8, int pixelSize, int wrapWidth,
                           int hAlign) const {
  if (!impl_->loaded || utf8.empty() || pixelSize <= 0) return nullptr;
  const std::u32string text = DecodeUtf8(utf8);
  const std::vector<std::u32string> lines =
      wrapWidth > 0 ? Wrap(text, pixelSize, wrapWidth) : std::vector<std::u32string>{text};
  const Metrics m = LineMetrics(pixelSize);
  std::vector<int> widths;
  for (const auto& l : lines) {
    const Line laid = Layout(l, pixelSize);
    widths.push_back(laid.maxX - laid.minX);
  }
  // As the desktop's engine: a wrapped text is as wide as the wrap, but for one line set left.
  const bool whole = wrapWidth > 0 && (lines.size() > 1 || hAlign >= 0);
  const int width =
      std::max(1, whole ? wrapWidth : *std::max_element(widths.begin(), widths.end()));
  const int height =
      std::max(1, lines.size() > 1 ? m.lineSkip * static_cast<int>(lines.size()) : m.height);
  auto t = std::make_shared<Texture>(width, height);
  // Clear but already white, because Draw writes only alpha.
  t->Fill(Color(1, 1, 1, 0));
  for (size_t i = 0; i < lines.size(); ++i) {
    const int room = width - widths[i];
    const int x = hAlign < 0 ? 0 : hAlign > 0 ? room : room / 2;
    Draw(lines[i], pixelSize, x, m.lineSkip * static_cast<int>(i), *t);
  }
  t->Apply();
  return t;
}

}  // namespace denim
