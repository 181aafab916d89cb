#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/RectTransform.h"
#include "platform/Trace.h"
#include "platform/ui/Fonts.h"

namespace denim {

namespace {
// The bounds of the texels with any alpha, grown by a texel on each side and clamped; an
// empty box for none.
void InkBounds(const Texture& t, Vec2& lo, Vec2& hi) {
  int x0 = t.width(), y0 = t.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < t.height(); ++y) {
    for (int x = 0; x < t.width(); ++x) {
      if (t.GetPixel(x, y).a <= 0) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) {
    lo = hi = Vec2(0);
    return;
  }
  lo = Vec2(std::max(x0 - 1, 0), std::max(y0 - 1, 0));
  hi = Vec2(std::min(x1 + 2, t.width()), std::min(y1 + 2, t.height()));
}
}  // namespace

void Text::Awake() {
  tracedText_ = text;
}

void Text::SetText(const std::string& value) {
  text = value;
  NoteChange();
}

void Text::NoteChange() {
  if (text == tracedText_) return;
  tracedText_ = text;
  Trace::Emit("text", {{"name", gameObject()->name}, {"text", text}});
}

Vec2 Text::PreferredSize() const {
  // Measured at a fixed pixel size and scaled: sizes are linear enough for layout.
  const Vec2 px = Fonts::MeasureText(text, 100);
  return px * (static_cast<float>(fontSize) / 100.0f);
}

int Text::PixelSize(float scaleFactor, Vec2 rectSize) const {
  int size = std::max(1, static_cast<int>(std::lround(fontSize * scaleFactor)));
  if (!bestFit || text.empty()) return size;
  const int minSize = std::max(1, static_cast<int>(std::lround(minFontSize * scaleFactor)));
  const Vec2 fit = rectSize * scaleFactor;
  const Vec2 at = Fonts::MeasureText(text, size);
  if (at.x <= fit.x && at.y <= fit.y * 1.05f) return size;
  // Text extent scales about linearly with size; one estimate, then step down to be sure.
  const float ratio = std::min(at.x > 0 ? fit.x / at.x : 1.0f, at.y > 0 ? fit.y / at.y : 1.0f);
  size = std::max(minSize, static_cast<int>(size * ratio));
  while (size > minSize && Fonts::MeasureText(text, size).x > fit.x) --size;
  return size;
}

void Text::Populate(std::vector<UiGeomVertex>& out, const Texture*& texture, float scaleFactor) {
  NoteChange();
  const RectTransform* rt = rectTransform();
  if (!rt || scaleFactor <= 0) return;
  const Rect r = rt->LocalRect();
  const int wrapWidth = wrap && !bestFit ? std::max(1, static_cast<int>(r.width * scaleFactor)) : 0;
  // Alignment inside the texture matters only for wrapped lines.
  RenderKey key{text, PixelSize(scaleFactor, r.Size()), wrapWidth,
                wrapWidth > 0 ? HorizontalOf(alignment) : 0, Fonts::TextFontPath()};
  if (!rendered_ || !(key == key_)) {
    key_ = std::move(key);
    rendered_ = true;
    ++renderCount_;
    texture_ = Fonts::RenderText(key_.text, key_.pixelSize, key_.wrapWidth, key_.hAlign);
    // A font that failed shows a placeholder block where the text would be.
    if (!texture_ && !key_.text.empty()) texture_ = Fonts::Placeholder(std::max(2, key_.pixelSize));
    if (texture_) InkBounds(*texture_, inkMin_, inkMax_);
  }
  if (!texture_ || inkMax_.x <= inkMin_.x) return;
  texture = texture_.get();
  const Vec2 texels(texture_->width(), texture_->height());
  const Vec2 origin = AlignIn(r, texels / scaleFactor, alignment);
  const Vec2 at = origin + inkMin_ / scaleFactor, size = (inkMax_ - inkMin_) / scaleFactor;
  out = SimpleGeometry(Rect(at.x, at.y, size.x, size.y), inkMin_ / texels, inkMax_ / texels);
}

void Text::ForgetRendered() {
  texture_.reset();
  rendered_ = false;
  inkMin_ = inkMax_ = Vec2(0, 0);
}

}  // namespace denim
