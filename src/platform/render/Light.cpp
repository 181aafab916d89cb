/*
 * The first enabled light claims `main`; only that light clears it.
 */
#include "platform/render/Light.h"

namespace denim {

Ref<Light> Light::main;

void Light::OnEnable() {
  if (!main) main = Ref<Light>(this);
}

void Light::OnDisable() {
  if (main.Get() == this) main = nullptr;
}

}  // namespace denim
