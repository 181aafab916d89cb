/*
 * Builds overlay elements in layers. Element creates an object in the current World and places its
 * rectangle; a graphic is added to that, and the buttons are a card or circle image with a Button
 * put on the same object. Labels and icons become children of that face. The pointers returned are
 * to components on the new object, so a caller can go on adjusting them.
 */
#include "content/UiBuild.h"

#include "content/Pictures.h"
#include "platform/RectTransform.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace denim::ui {

RectTransform* Element(const std::string& name, Transform* parent, const Place& place) {
  SceneObject* o = World::Current().CreateObject(name, parent);
  auto* r = o->AddComponent<RectTransform>();
  r->SetAnchors(place.anchor, place.anchor, place.pivot);
  // Both anchors are the same point, so sizeDelta is the element's full size, whatever the
  // parent's size.
  r->sizeDelta = place.size;
  r->SetAnchoredPosition(place.pos);
  return r;
}

RectTransform* Stretched(const std::string& name, Transform* parent, Vec4 inset) {
  SceneObject* o = World::Current().CreateObject(name, parent);
  auto* r = o->AddComponent<RectTransform>();
  r->Stretch(inset);
  return r;
}

Image* MakeImage(const std::string& name, Transform* parent, const Place& place, SpritePtr sprite,
                 Color color) {
  RectTransform* r = Element(name, parent, place);
  auto* image = r->gameObject()->AddComponent<Image>();
  image->sprite = std::move(sprite);
  image->color = color;
  // The sprite is fitted inside place.size undistorted; callers that must fill the whole rectangle
  // turn this off.
  image->preserveAspect = true;
  return image;
}

Image* ModalShade(const std::string& name, Transform* card) {
  // Larger than any screen from anywhere on it.
  constexpr float kReach = 8192;
  // Centred on the card, it reaches 4096 units each way, more than twice the 1920 height of the
  // reference canvas.
  Image* shade = MakeImage(name, card, Place{{0.5f, 0.5f}, {0, 0}, {kReach, kReach}}, nullptr,
                           Color(0.09f, 0.07f, 0.13f, 0.3f));
  shade->preserveAspect = false;
  return shade;
}

Text* MakeText(const std::string& name, Transform* parent, const Place& place,
               const std::string& text, int fontSize, Color color, TextAnchor alignment) {
  RectTransform* r = Element(name, parent, place);
  auto* label = r->gameObject()->AddComponent<Text>();
  label->text = text;
  label->fontSize = fontSize;
  label->color = color;
  label->alignment = alignment;
  // Text takes no taps, so a press on a label reaches the button face behind it.
  label->raycastTarget = false;
  return label;
}

Image* MakeCard(const std::string& name, Transform* parent, const Place& place, Color color) {
  Image* card = MakeImage(name, parent, place, Pictures::RoundedRect(), color);
  // Slicing keeps the corners' size while the middle stretches, which needs the aspect lock off.
  card->type = ImageType::Sliced;
  card->preserveAspect = false;
  return card;
}

Button* MakeButton(const std::string& name, Transform* parent, const Place& place,
                   const std::string& label, Color color, std::function<void()> onClick) {
  Image* face = MakeCard(name, parent, place, color);
  auto* button = face->gameObject()->AddComponent<Button>();
  // An empty function would throw when called, so it is not added as a listener.
  if (onClick) button->onClick.AddListener(std::move(onClick));
  // The font is 42 % of the height, rounded down: a button 120 high gets size 50.
  MakeText(name + "Label", face->transform(), Place{{0.5f, 0.5f}, {0, 4}, place.size}, label,
           static_cast<int>(place.size.y * 0.42f), Color::White());
  return button;
}

Button* MakeIconButton(const std::string& name, Transform* parent, const Place& place,
                       SpritePtr icon, Color color, std::function<void()> onClick) {
  Image* face = MakeImage(name, parent, place, Pictures::Circle(), color);
  auto* button = face->gameObject()->AddComponent<Button>();
  if (onClick) button->onClick.AddListener(std::move(onClick));
  // A square inside a circle can be about 0.71 of its diameter, so at 0.62 a square icon stays
  // within the face.
  Image* glyph = MakeImage(name + "Icon", face->transform(),
                           Place{{0.5f, 0.5f}, {0, 0}, place.size * 0.62f}, std::move(icon));
  glyph->raycastTarget = false;
  return button;
}

}  // namespace denim::ui
