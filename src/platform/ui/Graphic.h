// The base of what a UI element draws (an image, a text label): a colour that tints it and
// whether it takes pointer hits. Subclasses give their triangles in local UI units.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/ui/UiGeometry.h"

namespace denim {

class RectTransform;
class Texture;

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;  // takes pointer hits (and so blocks what is under it)

  // This frame's triangles in local units and the texture they sample (nullptr: plain colour).
  // `scaleFactor` is the canvas's pixels per UI unit, for crisp text.
  virtual void Populate(std::vector<UiGeomVertex>& out, const Texture*& texture,
                        float scaleFactor) = 0;

  RectTransform* rectTransform() const;
};

}  // namespace denim
