// The share panel, the end-of-level screen: takes the photo of the catwalk (without the HUD
// and the frame), writes it as "shared img.png" in the cache folder, shows it, counts the
// likes up and offers the ways on: next level (every third press of the run asks for an
// interstitial), double coins through a rewarded ad (300 coins), and sharing the photo.
#pragma once

#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Rect.h"
#include "platform/Ref.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/services/ShareSheet.h"

namespace denim {

class Canvas;
class Image;
class RectTransform;
class Text;

class ScreenShareEndPanel : public Component {
 public:
  static constexpr const char* kPhotoName = "shared img.png";
  static constexpr const char* kSubject = "Subject goes here";
  static constexpr const char* kShareText = "@Quillbrook #Quillbrook @QuillbrookUK #QuillbrookUK";

  Ref<SceneObject> previrwUIHolder;
  Ref<RectTransform> screenRect;
  Ref<SceneObject> finalUIHolder;
  Ref<RectTransform> preiviewHolder;
  Ref<Image> previewImage;
  Ref<Canvas> canvas;
  Ref<Image> avatarImage;
  Ref<Text> likesText;
  Ref<SceneObject> collectCoins;
  Ref<SceneObject> nextLevelButtonsHolder;
  std::vector<Ref<Text>> earnedValueText;
  SpritePtr generatedSprite;
  TexturePtr t;
  int32_t cropHirhtValue = 0;  // screen pixels
  int32_t likesTogo = 500;
  int32_t bottomCutArea = 0;  // screen pixels
  int32_t MoneyCollected = 0;
  // The game's web page, shared with the photo.
  std::string shareLink = "https://denim-atelier.example/jeans";
  // Presses of the next-level button since the last interstitial request; the whole run.
  static int32_t count;
  static Ref<ScreenShareEndPanel> ins;

  void Start() override;

  void ChangeAvatarImage(SpritePtr value);
  void SetCoinsValueText(int32_t value);
  void SetLikesCount(int32_t value);

  void OnScreenShootButtonPressed();
  void OnShareScreenButton();
  void OnNextLevelButtonPressed();
  void OnNextLevelButtonPressed_DoubleCoins();
  void OnDoubleCoinsButtonPressed() {}

  // The photo's screen rectangle for a frame of `size` (UI units) on a `screen` of pixels at
  // canvas scale `s`: from the left edge, bottomCut + 150 px up, clamped to 1% under the
  // screen's width and height.
  static Rect PhotoRect(Vec2 size, float s, int crop, int bottomCut, Vec2 screen);
  // The preview's scale: parent width / child width when the child is wider, else 1.
  static float GetRationToComapare(const RectTransform& parent, const RectTransform& child);
  // The likes label's number after `time` seconds of a count-up to `to`.
  static int32_t LikesAt(float time, int32_t to);
  // The toast that says how a share went.
  static const char* ShareToast(ShareResult result);
  // Seconds of the likes count-up.
  static constexpr float kLikesSeconds = 3.5f;
  static constexpr int32_t kDoubleCoins = 300;

 private:
  // Hides the buttons, starts the coin burst, plays "coin" and saves the next level number;
  // false (nothing done) when a way on was already taken in this level.
  // `coins`: what the level pays, for the coin counter the burst flies to.
  bool LeaveLevel(int32_t coins);
  void CapturePhoto(const RectTransform& rectT);
  // Shrinks `t` on another thread to the size its preview shows it at, when that is smaller.
  void StartPreview();
  void MakePreview();
  RectTransform& PreviewParent() const;
  void CaptureShare(const RectTransform& rectT);
  // Encodes `t` as PNG on another thread.
  void StartEncode();
  // Waits for the encode and writes the photo file; its path, or "" when it was not written.
  // `keepInLookbook`: the level's photo, also kept in the lookbook.
  std::string WritePhoto(bool keepInLookbook = false);
  // Drops what the photo's encode left once its file is written.
  void LetGoOfTheEncode();

  Sequence TakeScreenshotAndShare(Ref<RectTransform> rectT);
  Sequence ShareScreen(Ref<RectTransform> rectT);
  Sequence LikesAnimations(int32_t to);
  Sequence LoadNextLevelWait();
  Sequence LoadNextLevelWait_DoubleCoins();

  struct EncodedPhoto {
    int width = 0;
    int height = 0;
    std::string png;
  };
  std::future<EncodedPhoto> encoding_;
  std::future<TexturePtr> previewing_;
  bool leaving_ = false;
};

}  // namespace denim
