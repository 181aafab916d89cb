// Small builders for the authored overlay: a UI element is a scene object with a
// RectTransform, placed by anchors, pivot, anchored position and size (UI units of the
// 1080 x 1920 reference canvas, y up).
#pragma once

#include <functional>
#include <string>

#include "platform/Math.h"
#include "platform/render/Sprite.h"
#include "platform/ui/UiGeometry.h"

namespace denim {

class Button;
class Image;
class RectTransform;
class SceneObject;
class Text;
class Transform;

namespace ui {

// The game's palette.
inline constexpr Color kInk = Color::Hex(0x4A3453);
inline constexpr Color kCard = Color::Hex(0xFFFFFF);
inline constexpr Color kBlush = Color::Hex(0xFFE3EC);
inline constexpr Color kAccent = Color::Hex(0xFF6F9F);
inline constexpr Color kLavender = Color::Hex(0xB9A7F2);
inline constexpr Color kMint = Color::Hex(0x7FDCC0);
inline constexpr Color kSun = Color::Hex(0xFFC857);

struct Place {
  Vec2 anchor{0.5f, 0.5f};  // anchorMin = anchorMax
  Vec2 pos{0, 0};           // anchored position
  Vec2 size{100, 100};
  Vec2 pivot{0.5f, 0.5f};
};

RectTransform* Element(const std::string& name, Transform* parent, const Place& place);
// A rectangle stretched over its parent.
RectTransform* Stretched(const std::string& name, Transform* parent, Vec4 inset = {0, 0, 0, 0});
Image* MakeImage(const std::string& name, Transform* parent, const Place& place, SpritePtr sprite,
                 Color color = Color::White());
Text* MakeText(const std::string& name, Transform* parent, const Place& place,
               const std::string& text, int fontSize, Color color = kInk,
               TextAnchor alignment = TextAnchor::MiddleCenter);
// A rounded card: a nine-sliced white rectangle tinted `color`.
Image* MakeCard(const std::string& name, Transform* parent, const Place& place,
                Color color = kCard);
// Behind a modal card, as its first child: a dim over the whole screen, whatever the card's
// place, that takes the taps meant for what it covers.
Image* ModalShade(const std::string& name, Transform* card);
// A pill button with a label; `onClick` is its press binding.
Button* MakeButton(const std::string& name, Transform* parent, const Place& place,
                   const std::string& label, Color color, std::function<void()> onClick);
// A round button showing `icon`.
Button* MakeIconButton(const std::string& name, Transform* parent, const Place& place,
                       SpritePtr icon, Color color, std::function<void()> onClick);

}  // namespace ui
}  // namespace denim
