// One TrueType face rasterised in plain code (stb_truetype), for builds without the desktop's
// font engine. Its layout follows the desktop's: a pixel size maps the em to that many pixels,
// the line is the font's ascent to descent rounded up, advances are whole pixels with pair
// kerning added, and wrapped lines break at spaces (a word too long for the width breaks
// between letters) with the texture as wide as the wrap width once there is more than one
// line or when centred or set right. Text is white; alpha is coverage. Not thread-safe: the caller
// serialises use.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/render/Texture.h"

namespace denim {

class StbFace {
 public:
  StbFace();
  ~StbFace();
  StbFace(const StbFace&) = delete;
  StbFace& operator=(const StbFace&) = delete;

  // Takes the font file's bytes; false with `error` set when they are not a face it can read.
  bool Load(std::string bytes, std::string& error);
  bool Loaded() const;

  struct Metrics {
    int ascent = 0;    // pixels above the baseline
    int height = 0;    // one line's texture height
    int lineSkip = 0;  // baseline to baseline of wrapped lines
  };
  Metrics LineMetrics(int pixelSize) const;

  // Width and height of one unwrapped line; {0, 0} before Load.
  Vec2 Measure(const std::string& utf8, int pixelSize) const;
  // A texture (row 0 at the bottom) of the text; lines wrap at `wrapWidth` when > 0 and align
  // by `hAlign` (-1 left, 0 centre, 1 right). nullptr for an empty text or before Load.
  TexturePtr Render(const std::string& utf8, int pixelSize, int wrapWidth = 0,
                    int hAlign = 0) const;

 private:
  struct Glyph;
  struct Line;
  std::vector<Glyph> Shape(const std::u32string& text, float scale) const;
  Line Layout(const std::u32string& text, int pixelSize) const;
  std::vector<std::u32string> Wrap(const std::u32string& text, int pixelSize, int width) const;
  void Draw(const std::u32string& text, int pixelSize, int x, int top, Texture& into) const;

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// UTF-8 to code points; a malformed byte becomes U+FFFD.
std::u32string DecodeUtf8(const std::string& utf8);

}  // namespace denim
