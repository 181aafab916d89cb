// A text label: white glyphs from the UI face, tinted by `color`, laid into the element's
// rectangle by `alignment`. The glyph texture is re-rendered only when the text or its style
// (size, wrap width, alignment, the canvas scale) changes. Each change of the text is traced
// as {"ev":"text","name":OBJECT_NAME,"text":T}: at once through SetText, at the next UI pass
// for a direct write to `text`. The text it is built with is not a change.
#pragma once

#include <string>

#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace denim {

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 48;  // UI units (a line is about this tall)
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;  // wrap at the rectangle's width, else one line per '\n'-free text
  // Shrinks the size (down to minFontSize) until one line fits the rectangle.
  bool bestFit = false;
  int minFontSize = 12;

  void Awake() override;

  void SetText(const std::string& value);
  // Traces a direct write to `text`; the UI system calls it every pass.
  void NoteChange();

  // How many times the glyphs were rendered.
  int RenderCount() const { return renderCount_; }
  const Texture* RenderedTexture() const { return texture_.get(); }
  // Lets go of the rendered glyphs (CPU and GPU copies) of a label not shown for a while; the
  // next pass that draws it renders them again.
  void ForgetRendered();
  // Width and height of the text on one line at fontSize, in UI units.
  Vec2 PreferredSize() const;

  void Populate(std::vector<UiGeomVertex>& out, const Texture*& texture,
                float scaleFactor) override;

 private:
  struct RenderKey {
    std::string text;
    int pixelSize = 0;
    int wrapWidth = 0;
    int hAlign = 0;
    std::string font;
    friend bool operator==(const RenderKey&, const RenderKey&) = default;
  };
  int PixelSize(float scaleFactor, Vec2 rectSize) const;

  std::string tracedText_;
  RenderKey key_;
  bool rendered_ = false;
  TexturePtr texture_;
  // The texels of texture_ that have ink, grown by one for bilinear reads: only they are
  // drawn, the see-through rest would blend to nothing. Empty when there is no ink.
  Vec2 inkMin_{0, 0}, inkMax_{0, 0};
  int renderCount_ = 0;
};

}  // namespace denim
