#include "platform/render/Sprite.h"

namespace denim {

Vec2 Sprite::UvMin() const {
  if (!texture) return {0, 0};
  return {rect.x / texture->width(), rect.y / texture->height()};
}

Vec2 Sprite::UvMax() const {
  if (!texture) return {1, 1};
  return {(rect.x + rect.z) / texture->width(), (rect.y + rect.w) / texture->height()};
}

std::shared_ptr<Sprite> Sprite::FromTexture(TexturePtr texture, const std::string& name) {
  auto s = std::make_shared<Sprite>();
  s->name = name.empty() && texture ? texture->name : name;
  if (texture) {
    s->rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  }
  s->texture = std::move(texture);
  return s;
}

}  // namespace denim
