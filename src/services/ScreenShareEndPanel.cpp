#include "services/ScreenShareEndPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "audio/AudioManagerMain.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/Camera.h"
#include "platform/Files.h"
#include "platform/Heap.h"
#include "platform/Log.h"
#include "platform/RectTransform.h"
#include "platform/Threads.h"
#include "platform/World.h"
#include "platform/render/Png.h"
#include "platform/render/Renderer.h"
#include "platform/services/ShareSheet.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AdsManager.h"
#include "services/Lookbook.h"
#include "ui/CoinCounter.h"
#include "ui/CoinsCollectSpawner.h"
#include "ui/Toast.h"
#include "ui/UIManager.h"

namespace denim {

int32_t ScreenShareEndPanel::count = 0;
Ref<ScreenShareEndPanel> ScreenShareEndPanel::ins;

namespace {
std::string FloatText(float v) {
  char buf[32];
  // %g drops trailing zeros: 1.5 is logged as "1.5", where std::to_string would give "1.500000".
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

void Play(const std::string& sound) {
  if (AudioManagerMain::instance) AudioManagerMain::instance->Play(sound);
}

// Where a UI element's pivot is on screen, in pixels. Under an overlay canvas its world
// position already is that point; under a camera canvas the camera projects it.
Vec2 ScreenPointOf(const RectTransform& rect, const Canvas& canvas) {
  const Vec3 world = rect.transform()->Position();
  if (canvas.PlacementCamera() == nullptr || !Camera::main) return {world.x, world.y};
  const Vec3 p = Camera::main->WorldToScreenPoint(world);
  return {p.x, p.y};
}
}  // namespace

const char* ScreenShareEndPanel::ShareToast(ShareResult result) {
  switch (result) {
    case ShareResult::Shared:
      return "Saved to Pictures";
    case ShareResult::NotShared:
      return "Not shared";
    case ShareResult::Failed:
      break;
  }
  return "Could not share the photo";
}

// Stores itself before its first frame, without a check.
void ScreenShareEndPanel::Start() {
  ins = Ref<ScreenShareEndPanel>(this);
}

void ScreenShareEndPanel::ChangeAvatarImage(SpritePtr value) {
  avatarImage->sprite = std::move(value);
}

void ScreenShareEndPanel::SetCoinsValueText(int32_t value) {
  // LoadNextLevelWait pays this stored number, so the labels and the payment agree.
  MoneyCollected = value;
  for (const Ref<Text>& label : earnedValueText) label->SetText(std::to_string(value));
}

void ScreenShareEndPanel::SetLikesCount(int32_t value) {
  // Read when the count-up starts; a later call leaves a running count-up unchanged.
  likesTogo = value;
}

void ScreenShareEndPanel::OnScreenShootButtonPressed() {
  StartSequence(TakeScreenshotAndShare(screenRect));
  Play("photo");
}

void ScreenShareEndPanel::OnShareScreenButton() {
  StartSequence(ShareScreen(preiviewHolder));
}

// ---------------------------------------------------------------- the ways on

bool ScreenShareEndPanel::LeaveLevel(int32_t coins) {
  // One way on per level: a second would raise the level number twice.
  if (leaving_) {
    Log::Line("share panel: this level is already on its way to the next");
    return false;
  }
  leaving_ = true;
  nextLevelButtonsHolder->SetActive(false);
  if (CoinCounter* counter = CoinCounter::OfBurst(collectCoins.Get())) {
    counter->Expect(coins, collectCoins->GetComponent<CoinsCollectSpawner>()->numberOfCoins);
  }
  collectCoins->SetActive(true);
  Play("coin");
  GameManager::instance->LevelCompleted();
  return true;
}

void ScreenShareEndPanel::OnNextLevelButtonPressed() {
  if (leaving_) return;
  count += 1;
  if (count > 2) {
    if (AdsManager::ins) AdsManager::ins->ShowInterstitial();
    count = 0;
  }
  if (!LeaveLevel(MoneyCollected)) return;
  StartSequence(LoadNextLevelWait());
}

void ScreenShareEndPanel::OnNextLevelButtonPressed_DoubleCoins() {
  if (!LeaveLevel(kDoubleCoins)) return;
  // A reward asked for by the win panel comes here while this panel is hidden, where no
  // sequence of its own can run: the HUD's manager waits for it, so the 300 coins are paid.
  Component* owner = this;
  if (!gameObject()->activeInHierarchy() && UIManager::instance) owner = UIManager::instance.Get();
  owner->StartSequence(LoadNextLevelWait_DoubleCoins());
}

Sequence ScreenShareEndPanel::LoadNextLevelWait() {
  // With the coin burst's default times this is exactly its length: 1 s spawning + 1 s flying +
  // 0.5 s.
  co_await Seconds{2.5f};
  // MoneyCollected is read after the wait, so a value set meanwhile still counts. The coins go in
  // before the load is requested.
  GameManager::instance->AddCoinsAmount(MoneyCollected);
  UIManager::instance->LoadNextLevel();
}

Sequence ScreenShareEndPanel::LoadNextLevelWait_DoubleCoins() {
  co_await Seconds{2.5f};
  // The fixed amount replaces MoneyCollected: after a level that earned 120, the call passes 300,
  // not 240 or 420.
  GameManager::instance->AddCoinsAmount(kDoubleCoins);
  UIManager::instance->LoadNextLevel();
}

// ---------------------------------------------------------------- the photo

Rect ScreenShareEndPanel::PhotoRect(Vec2 size, float s, int crop, int bottomCut, Vec2 screen) {
  Rect r(0, static_cast<float>(bottomCut + 150), size.x * s, size.y * s - static_cast<float>(crop));
  // The clamps look at the size only; the offset may still reach past the top.
  if (r.width > screen.x) r.width = r.width * (screen.x / r.width - 0.01f);
  // The result is the screen height less 1% of the oversize height: 2000 px on a 1920 px screen
  // gives 2000 * (0.96 - 0.01) = 1900.
  if (r.height > screen.y) r.height = r.height * (screen.y / r.height - 0.01f);
  return r;
}

float ScreenShareEndPanel::GetRationToComapare(const RectTransform& parent,
                                               const RectTransform& child) {
  // Only widths are compared: a 1000 wide child in an 800 wide parent gives 0.8, and a child that
  // is merely too tall keeps 1.
  if (child.sizeDelta.x > parent.sizeDelta.x) return parent.sizeDelta.x / child.sizeDelta.x;
  return 1;
}

void ScreenShareEndPanel::StartEncode() {
  // The encode runs beside the frames; the file is written where the sequence joins it.
  TexturePtr photo = t;
  // The task lets go of the photo when it is done, not when its result is taken: a future
  // keeps its task until then.
  encoding_ = RunAsync([photo]() mutable {
    const TexturePtr encoded = std::move(photo);
    EncodedPhoto out{encoded->width(), encoded->height(), {}};
    if (!EncodePng(*encoded, out.png)) out.png.clear();
    return out;
  });
}

std::string ScreenShareEndPanel::WritePhoto(bool keepInLookbook) {
  if (!encoding_.valid()) return "";
  const EncodedPhoto photo = encoding_.get();
  if (photo.png.empty()) return "";
  const std::string path = Files::CacheDir() + "/" + kPhotoName;
  WriteOptions options;
  options.pngWidth = photo.width;
  options.pngHeight = photo.height;
  options.mode = 0600;  // the player's photo is theirs until they share it
  // Replaced atomically but not waited onto the disk: a share writes it again before it is
  // read, and a wait of the disk's would stall the frame that writes it.
  options.durable = false;
  // WriteAtomic says why in one line when it fails; the panel goes on with its preview.
  const bool written = Files::WriteAtomic(path, photo.png, options);
  // After the photo file, so its trace line keeps its place; the lookbook says its own failure.
  if (keepInLookbook) {
    const int32_t customer = GameManager::instance ? GameManager::instance->currentLevel : 0;
    Lookbook::Add(photo.png, photo.width, photo.height, customer);
  }
  return written ? path : "";
}

void ScreenShareEndPanel::LetGoOfTheEncode() {
  // Once written, the full-size picture is needed only where the preview shows it; a shrunk
  // preview has its own copy.
  if (t && (!generatedSprite || generatedSprite->texture != t)) t.reset();
  // The encode's threads, their compressors and the PNG's bytes are freed by now but would stay
  // resident around what the panel keeps until the next level's load.
  ReturnFreedMemory();
}

void ScreenShareEndPanel::CapturePhoto(const RectTransform& rectT) {
  const float s = canvas->scaleFactor();
  const Vec2 screen = Camera::ScreenSize();
  const Rect r = PhotoRect(rectT.Size(), s, cropHirhtValue, bottomCutArea, screen);
  Log::Line(r.ToString() + " , " + FloatText(s) + " , " +
            std::to_string(static_cast<int>(screen.x)));
  const int width = static_cast<int>(r.width);
  const int height = static_cast<int>(r.height) - cropHirhtValue;
  if (width <= 0 || height <= 0) {
    Log::Error("share panel: the photo area is empty (" + r.ToString() + ")");
    return;
  }
  t = std::make_shared<Texture>(width, height, TextureFormat::RGB8);
  t->name = "photo";
  // What does not fit into the texture (the top crop rows of r) is dropped.
  if (Renderer* renderer = Renderer::Current()) {
    renderer->ReadPixels(*t, PixelRect{static_cast<int>(r.x), static_cast<int>(r.y),
                                       static_cast<int>(r.width), static_cast<int>(r.height)});
  }
  t->Apply();
  StartEncode();
  StartPreview();
}

RectTransform& ScreenShareEndPanel::PreviewParent() const {
  Transform* parent = previewImage->rectTransform()->transform()->Parent();
  RectTransform* parentRect =
      parent ? parent->gameObject()->GetComponent<RectTransform>() : nullptr;
  if (!parentRect) throw ContentError("previewImage has no parent rectangle");
  return *parentRect;
}

void ScreenShareEndPanel::StartPreview() {
  // The preview's scale, as MakePreview gives it to a child of the photo's size.
  const float parentWidth = PreviewParent().sizeDelta.x;
  if (static_cast<float>(t->width()) <= parentWidth) return;  // shown at its own size
  const float scale = parentWidth / static_cast<float>(t->width());
  const int width = static_cast<int>(std::lround(static_cast<float>(t->width()) * scale));
  const int height = static_cast<int>(std::lround(static_cast<float>(t->height()) * scale));
  // Shrunk beside the encode, for the next frame: a copy at the size it is drawn reads as the
  // photo does, without the aliasing of the full one drawn smaller, and its GPU copy is half
  // the size.
  TexturePtr photo = t;
  previewing_ = RunAsync([photo, width, height]() mutable {
    const TexturePtr full = std::move(photo);
    return full->Shrunk(width, height);
  });
}

void ScreenShareEndPanel::MakePreview() {
  if (!t) return;
  RectTransform* child = previewImage->rectTransform();
  child->SetSize(Vec2(static_cast<float>(t->width()), static_cast<float>(t->height())));
  const float scale = GetRationToComapare(PreviewParent(), *child);
  const TexturePtr shown = previewing_.valid() ? previewing_.get() : t;
  // The encode holds the full-size photo for as long as it needs it; the panel shows the copy.
  if (shown != t) t.reset();
  auto sprite = std::make_shared<Sprite>();
  sprite->name = "photo";
  sprite->texture = shown;
  sprite->rect =
      Vec4(0, 0, static_cast<float>(shown->width()), static_cast<float>(shown->height()));
  sprite->pivot = Vec2(0, 0);
  generatedSprite = sprite;
  previewImage->sprite = sprite;
  child->transform()->localScale = Vec3(scale);
  // Sent to the GPU now, in this frame without the HUD, rather than in the busier next one
  // that first shows it.
  if (Renderer* renderer = Renderer::Current()) renderer->PrepareTexture(*shown);
  // A shrunk copy is only drawn from now on; the full-size photo is the encode's.
  if (shown != t) shown->DropPixels();
}

Sequence ScreenShareEndPanel::TakeScreenshotAndShare(Ref<RectTransform> rectT) {
  Ref<SceneObject> hud(UIManager::instance->gameObject());
  rectT->gameObject()->SetActive(false);
  hud->SetActive(false);
  co_await EndOfFrame{};
  CapturePhoto(*rectT);
  co_await NextFrame{};
  MakePreview();
  co_await NextFrame{};
  previrwUIHolder->SetActive(false);
  finalUIHolder->SetActive(true);
  hud->SetActive(true);
  co_await Seconds{0.25f};
  WritePhoto(true);
  LetGoOfTheEncode();
  StartSequence(LikesAnimations(likesTogo));
  Play("win");
  co_await Seconds{0.5f};
  LevelManager::instance->DisableStage();
}

// ---------------------------------------------------------------- the likes

int32_t ScreenShareEndPanel::LikesAt(float time, int32_t to) {
  const float v = std::clamp(time / kLikesSeconds, 0.0f, 1.0f);
  // Smoothstep, slow at both ends: for `to` = 500 at 0.875 s, v is 0.25, smooth is 0.1875 -
  // 0.03125 = 0.15625, and the label shows 78.
  const float smooth = 3 * v * v - 2 * v * v * v;
  return static_cast<int32_t>(smooth * static_cast<float>(to));
}

Sequence ScreenShareEndPanel::LikesAnimations(int32_t to) {
  float time = 0;
  // Time is added before the label is set, so the last pass has reached kLikesSeconds and shows
  // exactly `to`, however long the frame was.
  do {
    time += Time::deltaTime();
    likesText->SetText(std::to_string(LikesAt(time, to)) + " Likes!");
    co_await NextFrame{};
  } while (time < kLikesSeconds);
}

// ---------------------------------------------------------------- sharing

void ScreenShareEndPanel::CaptureShare(const RectTransform& rectT) {
  const float s = canvas->scaleFactor();
  const Vec2 size = rectT.Size();
  // A new texture, not a reuse of the old one, because the preview sprite still draws from the
  // photo's.
  t = std::make_shared<Texture>(static_cast<int>(size.x * s), static_cast<int>(size.y * s),
                                TextureFormat::RGB8, true);
  t->name = "share";
  const Vec2 p = ScreenPointOf(rectT, *canvas);
  // Takes the pivot as the element's centre and steps back half its size: a pivot at (540, 960)
  // with sizeDelta 600 x 800 and scale 1.5 gives the corner (90, 360).
  const Rect r(p.x + rectT.sizeDelta.x * s * -0.5f, p.y + rectT.sizeDelta.y * s * -0.5f, size.x * s,
               size.y * s);
  Log::Line(r.ToString() + " , ");
  if (Renderer* renderer = Renderer::Current()) {
    renderer->ReadPixels(*t, PixelRect{static_cast<int>(r.x), static_cast<int>(r.y),
                                       static_cast<int>(r.width), static_cast<int>(r.height)});
  }
  t->Apply();
  StartEncode();
}

Sequence ScreenShareEndPanel::ShareScreen(Ref<RectTransform> rectT) {
  co_await EndOfFrame{};
  CaptureShare(*rectT);
  co_await NextFrame{};
  const std::string path = WritePhoto();
  LetGoOfTheEncode();
  ShareRequest()
      .AddFile(path.empty() ? Files::CacheDir() + "/" + kPhotoName : path)
      .SetSubject(kSubject)
      .SetText(kShareText)
      .SetUrl(shareLink)
      .SetCallback([](ShareResult result, const std::string& target) {
        Log::Line(std::string("Share result: ") + ShareResultName(result) +
                  ", selected app: " + target);
        Toast::Say(ShareToast(result));
      })
      .Share();
}

}  // namespace denim
