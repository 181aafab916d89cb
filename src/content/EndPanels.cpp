#include "content/EndPanels.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/AudioManagerMain.h"
#include "components/DestroyMeAfter.h"
#include "components/UIShaker.h"
#include "content/Pictures.h"
#include "content/UiBuild.h"
#include "platform/Camera.h"
#include "platform/RectTransform.h"
#include "platform/World.h"
#include "platform/services/AdSdk.h"
#include "platform/services/AdSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/ScreenShareEndPanel.h"
#include "ui/CoinsCollectSpawner.h"
#include "ui/Spawner.h"
#include "ui/Toast.h"
#include "ui/WinPanel.h"

namespace denim {

namespace {
using ui::Place;

constexpr Vec2 kTop{0.5f, 1};
constexpr Vec2 kBottom{0.5f, 0};
constexpr Vec2 kCentre{0.5f, 0.5f};
// Where the photo starts and what its crop takes off, in UI units.
constexpr float kPhotoBottom = 400;
constexpr float kPhotoCropUnits = 40;
// The photo frame's size in UI units: the full width, and from her shoes to her waist as she
// poses at the catwalk's end (1080 x 1152 at full size, once the crop is off twice).
constexpr Vec2 kPhotoFrame{1080, 1232};
// Preview pictures shrink to this width inside the final card: over 1/sqrt(2) of a full
// width photo, so the preview draws from the photo itself, not its half-size copy.
constexpr float kPreviewWidth = 780;
constexpr float kCardHeight = 1560;
// The final card's centre above the screen's: its bottom meets the banner's top.
constexpr float kCardY = -20;
// The photo's centre and the coins row of the final card, from its top. The centre is a
// whole pixel at half and full size, so the share's capture meets the photo's edges.
constexpr float kPhotoCentre = 654;
constexpr float kCoinsRow = 1145;
// The lilac mat around the photo: outside the holder, so the share captures the photo alone.
constexpr float kMat = 16;
constexpr Color kFrameInk = Color::Hex(0xFFFFFF);

// Returns its argument, so an object can be hidden and stored in one expression.
SceneObject* Hidden(SceneObject* o) {
  o->SetActive(false);
  return o;
}

// Decoration must not take touches, or a picture lying over a button would swallow its presses.
Image* Quiet(Image* image) {
  image->raycastTarget = false;
  return image;
}

// Viewfinder corners over the photo area: two bars at each corner.
void FrameCorners(Transform* frame) {
  constexpr float kArm = 130;
  constexpr float kThick = 14;
  const Vec2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    const Vec2 c = corners[i];
    const std::string n = "FrameCorner" + std::to_string(i);
    // The corner serves as both anchor and pivot, so the bars grow inwards: at {1, 1} they run
    // left and down from the top right.
    Quiet(ui::MakeCard(n + "H", frame, Place{c, {0, 0}, {kArm, kThick}, c}, kFrameInk));
    Quiet(ui::MakeCard(n + "V", frame, Place{c, {0, 0}, {kThick, kArm}, c}, kFrameInk));
  }
}

void PlayButton() {
  if (AudioManagerMain::instance) AudioManagerMain::instance->Play("button");
}

// One rock of the button about the screen axis, for a press the game cannot take.
UIShaker* Shaker(Button* button) {
  auto* shaker = button->gameObject()->AddComponent<UIShaker>();
  shaker->duration = 0.4f;
  shaker->fromAngle = 9;
  shaker->toAngle = -9;
  shaker->delay = 3600;  // one rock a press: the next press starts it again
  return shaker;
}

// An x2 press with no video to show: the button shakes and the toast says why.
void Refuse(const Ref<UIShaker>& shaker) {
  if (shaker) {
    shaker->PauseEffect();
    shaker->StartEffect();
  }
  Toast::Say("No video available right now");
}

// One coin of a burst: a spinning coin picture that removes itself.
SceneObject* Coin(Transform* parent) {
  Image* coin = ui::MakeImage("Coin", parent, Place{kCentre, {0, 0}, {96, 96}}, Pictures::Coin());
  coin->raycastTarget = false;
  // The coin carries its own spin and removal components, so nothing here has to keep track of it
  // afterwards.
  coin->gameObject()->AddComponent<Spawner>();
  coin->gameObject()->AddComponent<DestroyMeAfter>();
  return coin->gameObject();
}

// A hidden burst over the whole screen, starting at `from` (UI units from the screen's centre).
// The coins fly on a layer of their own beside it, so the burst switching itself off hides
// none in flight.
SceneObject* CoinBurst(Transform* root, Vec2 from, Transform* coinCounter) {
  RectTransform* area = ui::Stretched("CollectCoins", root);
  RectTransform* start =
      ui::Element("CoinsStart", area->transform(), Place{kCentre, from, {10, 10}});
  auto* burst = area->gameObject()->AddComponent<CoinsCollectSpawner>();
  burst->pointStart = start;
  if (coinCounter) burst->pointEnd = coinCounter->gameObject()->GetComponent<RectTransform>();
  burst->parent = ui::Stretched("CoinsFlight", root)->transform();
  burst->numberOfCoins = 10;
  // The last coin is made 0.9 TimeSpwaning in (a little later, as each wait ends on a frame)
  // and lands 1 s + TimeFlying later, about 2.45 s after the press: before the panels' fade to
  // white at 2.5 s. Each coin goes TimeFlying + TimeSpwaning after its first frame, 0.05 s
  // after its landing.
  burst->TimeSpwaning = 1.05f;
  burst->TimeFlying = 0.4f;
  burst->SpawnDistance = 130;
  burst->RandSpeed = true;
  burst->speedOfCoinRotation = 240;
  burst->JumpPower = 260;  // screen pixels: the coins live on the overlay
  burst->numberOfJumps = 1;
  burst->coin = [](Transform* parent) { return Coin(parent); };
  return Hidden(area->gameObject());
}

void PreviewUi(Transform* panel, ScreenShareEndPanel* p) {
  RectTransform* preview = ui::Stretched("PreviewUI", panel);
  p->previrwUIHolder = preview->gameObject();
  // The frame's size is the photo's; it sits where the photo is taken, at the screen's left
  // edge, kPhotoBottom up.
  RectTransform* frame = ui::Element("ScreenRect", preview->transform(),
                                     Place{{0, 0}, {0, kPhotoBottom}, kPhotoFrame, {0, 0}});
  p->screenRect = frame;
  // The crop comes off twice: the corners mark what the photo keeps.
  RectTransform* kept = ui::Element(
      "PhotoArea", frame->transform(),
      Place{
          {0.5f, 0}, {0, 0}, {kPhotoFrame.x - 40, kPhotoFrame.y - 2 * kPhotoCropUnits}, {0.5f, 0}});
  FrameCorners(kept->transform());
  // The title goes with the frame, so the photo shows neither.
  Image* title = ui::MakeCard("ShareTitle", frame->transform(),
                              Place{kTop, {0, -2 * kPhotoCropUnits - 60}, {640, 130}}, ui::kAccent);
  Quiet(title);
  ui::MakeText("ShareTitleLabel", title->transform(), Place{kCentre, {0, 4}, {620, 120}},
               "Strike a pose!", 66, Color::White());
  Ref<ScreenShareEndPanel> ref(p);
  ui::MakeButton("PhotoButton", preview->transform(),
                 Place{kBottom, {0, 200}, {460, 150}, {0.5f, 0}}, "Take photo", ui::kAccent, [ref] {
                   Toast::Dismiss();  // out of the photo
                   ref->OnScreenShootButtonPressed();
                 });
}

void FinalUi(Transform* panel, ScreenShareEndPanel* p, Transform* coinCounter) {
  // A modal card (a clear tap area holding the shade, then the card drawn over it), low
  // enough that the coin pill the coins fly to stays whole above it.
  Image* card = ui::MakeCard("FinalUI", panel, Place{kCentre, {0, kCardY}, {940, kCardHeight}},
                             Color::Clear());
  p->finalUIHolder = Hidden(card->gameObject());
  Transform* c = card->transform();
  ui::ModalShade("FinalShade", c);
  Quiet(ui::MakeCard("FinalCard", c, Place{kCentre, {0, 0}, {940, kCardHeight}}));
  // Her portrait and the likes.
  Image* ring = Quiet(ui::MakeImage("AvatarRing", c, Place{{0, 1}, {60, -50}, {170, 170}, {0, 1}},
                                    Pictures::Circle(), ui::kBlush));
  p->avatarImage = Quiet(
      ui::MakeImage("AvatarImage", ring->transform(), Place{kCentre, {0, 0}, {150, 150}}, nullptr));
  Quiet(ui::MakeImage("LikesHeart", c, Place{{0, 1}, {270, -78}, {110, 110}, {0, 1}},
                      Pictures::Heart(), ui::kAccent));
  p->likesText = ui::MakeText("LikesText", c, Place{{0, 1}, {400, -80}, {500, 110}, {0, 1}},
                              "0 Likes!", 66, ui::kInk, TextAnchor::MiddleLeft);
  // The photo on a mat. The holder is the size the photo shows at, so the share button
  // captures the photo and nothing else; the photo shrinks to the holder's width.
  const Vec2 shown = PreviewSizeFor(Camera::ScreenSize());
  Quiet(ui::MakeCard("PhotoMat", c, Place{kTop, {0, -kPhotoCentre}, shown + Vec2(2 * kMat)},
                     Color::Hex(0xF3E6F1)));
  RectTransform* holder = ui::Element("PreviewHolder", c, Place{kTop, {0, -kPhotoCentre}, shown});
  p->preiviewHolder = holder;
  Image* photo = Quiet(
      ui::MakeImage("PreviewImage", holder->transform(), Place{kCentre, {0, 0}, shown}, nullptr));
  photo->preserveAspect = false;
  p->previewImage = photo;
  // The coins of the level.
  Quiet(ui::MakeImage("EarnedCoin", c, Place{kTop, {-110, -kCoinsRow}, {100, 100}},
                      Pictures::Coin()));
  p->earnedValueText.push_back(ui::MakeText("EarnedValueText", c,
                                            Place{kTop, {100, -kCoinsRow}, {260, 100}}, "0", 70,
                                            ui::kInk, TextAnchor::MiddleLeft));
  Ref<ScreenShareEndPanel> ref(p);
  RectTransform* buttons =
      ui::Element("NextLevelButtons", c, Place{kBottom, {0, 30}, {880, 300}, {0.5f, 0}});
  p->nextLevelButtonsHolder = buttons->gameObject();
  Transform* b = buttons->transform();
  ui::MakeButton("NextLevelButton", b, Place{kBottom, {0, 0}, {600, 140}, {0.5f, 0}}, "Next level",
                 ui::kAccent, [ref] { ref->OnNextLevelButtonPressed(); });
  Button* twice = ui::MakeButton("DoubleCoinsButton", b, Place{{0, 1}, {20, 0}, {420, 130}, {0, 1}},
                                 "x2 coins", ui::kMint, nullptr);
  Ref<UIShaker> shaker(Shaker(twice));
  twice->onClick.AddListener([shaker] {
    // The panel's own handler does nothing; this button asks for the ad.
    const bool ready = AdsManager::ins && AdsManager::ins->RewardedAdReady();
    if (AdsManager::ins) AdsManager::ins->ShowRewardedAd(RewardTypes::doublecoins);
    if (!ready) Refuse(shaker);
  });
  ui::MakeButton("ShareButton", c, Place{{1, 0}, {-60, 200}, {380, 130}, {1, 0}}, "Share",
                 ui::kLavender, [ref] {
                   // The share captures the photo on screen: no toast over it.
                   Toast::Dismiss();
                   ref->OnShareScreenButton();
                   PlayButton();
                 });
  p->collectCoins = CoinBurst(panel, {-110, kCardY + kCardHeight / 2 - kCoinsRow}, coinCounter);
}

SceneObject* SharePanel(Transform* root, Transform* coinCounter) {
  RectTransform* panel = ui::Stretched("ShareEndPanel", root);
  auto* p = panel->gameObject()->AddComponent<ScreenShareEndPanel>();
  // `root` must be the object that carries the Canvas, not a child of it.
  p->canvas = root->gameObject()->GetComponent<Canvas>();
  // Worked out once, from the screen size at build time.
  const PhotoNumbers photo = PhotoNumbersFor(Camera::ScreenSize());
  p->cropHirhtValue = photo.crop;
  p->bottomCutArea = photo.bottomCut;
  PreviewUi(panel->transform(), p);
  FinalUi(panel->transform(), p, coinCounter);
  // Hidden last, when the children and fields are in place.
  return Hidden(panel->gameObject());
}

WinPanel* BuildWinPanel(Transform* root, Transform* coinCounter, SceneObject*& object) {
  RectTransform* area = ui::Stretched("WinPanel", root);
  object = area->gameObject();
  auto* win = object->AddComponent<WinPanel>();
  Image* card = ui::MakeCard("WinCard", area->transform(), Place{kCentre, {0, 40}, {900, 1200}});
  Transform* c = card->transform();
  ui::MakeText("WinTitle", c, Place{kTop, {0, -110}, {800, 110}}, "Great job!", 76, ui::kAccent);
  Quiet(ui::MakeImage("WinRing", c, Place{kTop, {0, -430}, {400, 400}}, Pictures::Ring(),
                      Color::Hex(0xF6D7E4)));
  win->progressText =
      ui::MakeText("ProgressText", c, Place{kTop, {0, -430}, {300, 140}}, "0%", 96, ui::kInk);
  Image* track = Quiet(
      ui::MakeCard("ProgressTrack", c, Place{kTop, {0, -700}, {640, 44}}, Color::Hex(0xF3E6F1)));
  Image* bar =
      Quiet(ui::MakeImage("ProgressBar", track->transform(), Place{kCentre, {0, 0}, {640, 44}},
                          Pictures::RoundedRect(), ui::kAccent));
  bar->type = ImageType::Filled;
  bar->preserveAspect = false;
  bar->fillAmount = 0;
  win->progresssSlider = bar;
  Quiet(ui::MakeImage("WinCoin", c, Place{kTop, {-110, -810}, {96, 96}}, Pictures::Coin()));
  win->earnedCoinsText = ui::MakeText("EarnedCoinsText", c, Place{kTop, {80, -810}, {240, 100}},
                                      "0", 70, ui::kInk, TextAnchor::MiddleLeft);
  win->isEnouphText = ui::MakeText("IsEnoughText", c, Place{kTop, {0, -900}, {700, 70}},
                                   "0 is enough", 46, Color::Hex(0x9A7FA3));
  Ref<WinPanel> ref(win);
  RectTransform* buttons =
      ui::Element("WinNextLevelButtons", c, Place{kBottom, {0, 40}, {820, 140}, {0.5f, 0}});
  win->nextLevelButtonsHolder = buttons->gameObject();
  ui::MakeButton("WinNextLevelButton", buttons->transform(),
                 Place{{1, 0.5f}, {0, 0}, {420, 140}, {1, 0.5f}}, "Next level", ui::kAccent,
                 [ref] { ref->OnNextLevelButtonPressed(); });
  Button* twice = ui::MakeButton("WinDoubleCoinsButton", buttons->transform(),
                                 Place{{0, 0.5f}, {0, 0}, {360, 140}, {0, 0.5f}}, "x2 coins",
                                 ui::kMint, nullptr);
  Ref<UIShaker> shaker(Shaker(twice));
  twice->onClick.AddListener([ref, shaker] {
    const bool ready = AdsManager::ins && AdsManager::ins->RewardedAdReady();
    ref->OnDoubleCoinsButtonPressed();
    if (!ready) Refuse(shaker);
  });
  win->collectCoins = CoinBurst(area->transform(), {-60, 40 + 600 - 810}, coinCounter);
  Hidden(object);
  return win;
}
}  // namespace

Vec2 PhotoFrameSize() {
  return kPhotoFrame;
}

Vec2 PreviewSizeFor(Vec2 screen) {
  const float s = std::min(screen.x / 1080.0f, screen.y / 1920.0f);
  const PhotoNumbers n = PhotoNumbersFor(screen);
  const Rect r = ScreenShareEndPanel::PhotoRect(kPhotoFrame, s, n.crop, n.bottomCut, screen);
  const Vec2 photo(std::trunc(r.width), std::trunc(r.height) - static_cast<float>(n.crop));
  if (photo.x <= 0 || photo.y <= 0) return {kPreviewWidth, kPreviewWidth};
  // The panel shrinks a photo wider than the holder to its width and never enlarges one.
  const float scale = photo.x > kPreviewWidth ? kPreviewWidth / photo.x : 1.0f;
  return photo * scale;
}

PhotoNumbers PhotoNumbersFor(Vec2 screen) {
  // The smaller ratio decides, so the 1080 by 1920 layout fits whole: a 1080 by 2400 screen gives
  // 1, not 1.25. It has to match the scaling of the canvas, or the photo would miss its frame.
  const float s = std::min(screen.x / 1080.0f, screen.y / 1920.0f);
  PhotoNumbers n;
  n.crop = static_cast<int>(std::lround(kPhotoCropUnits * s));
  // The 150 is taken off after scaling, in plain pixels. At 1080 by 1920 the result is 400 - 150 =
  // 250 with a crop of 40; at 540 by 960 it is 200 - 150 = 50 with a crop of 20.
  n.bottomCut = static_cast<int>(std::lround(kPhotoBottom * s)) - 150;
  return n;
}

EndPanelParts BuildEndPanels(Transform* root, Transform* coinCounter) {
  EndPanelParts parts;
  parts.share = SharePanel(root, coinCounter);
  // Fills `parts.win` through the reference parameter while returning the component.
  parts.winPanel = BuildWinPanel(root, coinCounter, parts.win);
  return parts;
}

void BuildServiceManagers() {
  // The ad manager survives the reloads, so its debugger button lives on its own canvas.
  SceneObject* ads = World::Current().CreateObject("AdsManager");
  ads->AddComponent<RectTransform>();
  ads->AddComponent<Canvas>()->sortingOrder = -1;  // under the game's overlay
  // A reloaded scene's copy removes itself: the run's settings go to the first one only.
  const bool first = !AdsManager::ins;
  auto* m = ads->AddComponent<AdsManager>();
  const AdSettings settings = first ? AdSettings::Current() : AdSettings{};
  m->adSdkKey = settings.sdkKey;
  m->Android_banner = settings.Unit("Android_banner");
  m->Android_Inter = settings.Unit("Android_Inter");
  m->Android_rewarded = settings.Unit("Android_rewarded");
  m->Android_rewardedInter = settings.Unit("Android_rewardedInter");
  m->Android_MRec = settings.Unit("Android_MRec");
  m->IOS_banner = settings.Unit("IOS_banner");
  m->IOS_Inter = settings.Unit("IOS_Inter");
  m->IOS_rewarded = settings.Unit("IOS_rewarded");
  m->IOS_rewardedInter = settings.Unit("IOS_rewardedInter");
  m->IOS_MRec = settings.Unit("IOS_MRec");
  // A developer's tool: shown only in a run that asks for it, beside the gear (this canvas is
  // under the start area's tap area, which begins lower down).
  Button* debugger =
      ui::MakeButton("MediationDebuggerButton", ads->transform(),
                     Place{{0, 1}, {190, -210}, {130, 100}, {0, 1}}, "Ads", ui::kLavender, nullptr);
  debugger->gameObject()->SetActive(settings.debuggerButton);
  m->mediationDebuggerButton = debugger;
  World::Current().CreateObject("AnalyticsManager")->AddComponent<AnalyticsManager>();
}

}  // namespace denim
