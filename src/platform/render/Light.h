// The one directional light: it shines along its transform's forward. With no Light in the
// scene the renderer uses a default key light from above and in front.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace denim {

class Light : public Component {
 public:
  Color color = Color::Hex(0xFFF1E0);  // warm key
  float intensity = 1;

  // Soft fill added to every lit surface.
  static inline Color ambient = Color(0.42f, 0.40f, 0.44f);

  // The light the scene is lit by: the first enabled one.
  static Ref<Light> main;

  void OnEnable() override;
  void OnDisable() override;

  Vec3 Direction() const { return transform()->Forward(); }
};

}  // namespace denim
