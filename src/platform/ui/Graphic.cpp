/*
 * Looks up the element's RectTransform on each call, caching nothing.
 */
#include "platform/ui/Graphic.h"

#include "platform/RectTransform.h"

namespace denim {

RectTransform* Graphic::rectTransform() const {
  return GetComponent<RectTransform>();
}

}  // namespace denim
