#include "components/TextureOfssetAnim.h"

#include "platform/ContentError.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"

namespace denim {

void TextureOfssetAnim::Start() {
  if (!meshRenderer) throw ContentError("TextureOfssetAnim has no meshRenderer");
}

void TextureOfssetAnim::Update() {
  if (!meshRenderer) return;
  currentSpeed += speed * Time::deltaTime();
  // The main texture ("_MainTex") is the one the material's offset moves.
  meshRenderer.Live()->OwnMaterial().mainTextureOffset = currentSpeed;
}

}  // namespace denim
