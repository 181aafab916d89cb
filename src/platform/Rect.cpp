/*
 * Formats a rectangle as text; snprintf cuts very long output at 127 characters.
 */
#include "platform/Rect.h"

#include <cstdio>

namespace denim {

std::string Rect::ToString() const {
  char buf[128];
  std::snprintf(buf, sizeof buf, "(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", x, y, width, height);
  return buf;
}

}  // namespace denim
