#include "platform/render/PaintCanvas.h"

#include <algorithm>
#include <cmath>

#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace denim {

namespace {
constexpr int kBlankSize = 256;  // a renderer without a texture paints on a blank one

Material* OwnMaterialOf(SceneObject* o) {
  if (auto* s = o->GetComponent<SkinnedMeshRenderer>()) return &s->OwnMaterial();
  if (auto* m = o->GetComponent<MeshRenderer>()) return &m->OwnMaterial();
  return nullptr;
}
}  // namespace

void PaintCanvas::Awake() {
  Material* material = OwnMaterialOf(gameObject());
  if (!material) throw ContentError(gameObject()->name + " has no renderer to paint on");
  if (material->mainTexture) {
    texture_ = material->mainTexture->Clone();
  } else {
    texture_ = std::make_shared<Texture>(kBlankSize, kBlankSize);
    texture_->Fill(Color::White());
  }
  texture_->name = gameObject()->name + " paint";
  material->mainTexture = texture_;
}

bool PaintCanvas::Paint(const Brush& brush, Vec2 uv) {
  if (!texture_) return false;
  Texture& t = *texture_;
  const float radius = std::max(0.5f, brush.size * static_cast<float>(t.width()) * 0.5f);
  const float cx = uv.x * static_cast<float>(t.width());
  const float cy = uv.y * static_cast<float>(t.height());
  const int x0 = std::max(0, static_cast<int>(std::floor(cx - radius)));
  const int x1 = std::min(t.width() - 1, static_cast<int>(std::ceil(cx + radius)));
  const int y0 = std::max(0, static_cast<int>(std::floor(cy - radius)));
  const int y1 = std::min(t.height() - 1, static_cast<int>(std::ceil(cy + radius)));
  if (x0 > x1 || y0 > y1) return false;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f - cx) / radius;
      const float dy = (static_cast<float>(y) + 0.5f - cy) / radius;
      const float d = brush.shape == BrushShape::Round ? std::sqrt(dx * dx + dy * dy)
                                                      : std::max(std::abs(dx), std::abs(dy));
      if (d > 1) continue;
      // Full strength inside the hard core, falling off to the rim.
      const float edge = std::clamp((1 - d) / std::max(1e-3f, 1 - brush.hardness), 0.0f, 1.0f);
      const float a = brush.color.a * edge;
      const Color was = t.GetPixel(x, y);
      Color c = Blend(was, brush.color, a);
      c.a = std::max(was.a, a);  // painting never clears what was there
      t.SetPixel(x, y, c);
    }
  }
  return true;
}

}  // namespace denim
