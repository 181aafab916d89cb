// Text and emoji rasterised through a font backend (SDL2_ttf in ttf_fonts.cpp on the desktop,
// stb_truetype in stb_fonts.cpp in the browser, which has no colour emoji: a placeholder).
// Text is rendered white (its alpha is the glyph coverage) so a label's colour tints it
// without a re-render. A missing font or a failed render logs one line per font and gives
// nullptr; Placeholder() is the visible stand-in callers show then. Any thread may draw: the
// font engine takes one caller at a time. The font paths are set before drawing starts.
#pragma once

#include <string>

#include "platform/Math.h"
#include "platform/render/Texture.h"

namespace denim {

class Fonts {
 public:
  // The UI face: Quicksand Bold, else DejaVu Sans Bold.
  static std::string DefaultTextFontPath();
  // The face labels use; tests point it at a missing file.
  static const std::string& TextFontPath();
  static void SetTextFontPath(const std::string& path);
  static std::string EmojiFontPath();
  static void SetEmojiFontPath(const std::string& path);

  // A texture of the text at `pixelSize`; lines wrap at `wrapWidth` pixels when it is > 0,
  // and wrapped lines align by `hAlign` (-1 left, 0 centre, 1 right). nullptr on failure.
  // An empty text gives nullptr too (nothing to draw), without a log line.
  static TexturePtr RenderText(const std::string& utf8, int pixelSize, int wrapWidth = 0,
                               int hAlign = 0);
  // Width and height of one unwrapped line, in pixels; {0, 0} on failure.
  static Vec2 MeasureText(const std::string& utf8, int pixelSize);
  // One emoji (a UTF-8 sequence) from the colour emoji font at its bitmap size, centred in a
  // transparent square of `size` pixels. A failure gives the placeholder.
  static TexturePtr RenderEmoji(const std::string& utf8, int size);

  // A magenta and dark checkerboard square: what a failed picture shows.
  static TexturePtr Placeholder(int size = 64);
  static bool IsPlaceholder(const Texture* t);
};

}  // namespace denim
