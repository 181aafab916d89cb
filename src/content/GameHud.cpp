#include "content/GameHud.h"

#include <string>

#include "audio/AudioManagerMain.h"
#include "audio/EmojiParticles_Manager.h"
#include "audio/TextEffect.h"
#include "components/SpriteFlashDisappear.h"
#include "content/DesignStages.h"
#include "content/EndPanels.h"
#include "content/GameArt.h"
#include "content/Pictures.h"
#include "content/SettingsHud.h"
#include "content/UiBuild.h"
#include "game/ColorHolderButton.h"
#include "game/LevelManager.h"
#include "game/SelectingColorUIHolder.h"
#include "game/SelectingShapeButton.h"
#include "platform/RectTransform.h"
#include "platform/World.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/services/AdOverlay.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "services/ScreenShareEndPanel.h"
#include "ui/CoinCounter.h"
#include "ui/FlipSideLabel.h"
#include "ui/RefrenceImage.h"
#include "ui/StickerReturn.h"
#include "ui/Toast.h"
#include "ui/UIManager.h"
#include "ui/WinPanel.h"

namespace denim {

namespace {
using ui::Place;

// Anchors are fractions of the parent's size with y growing upwards, so offsets from the top edge
// are negative.
constexpr Vec2 kTop{0.5f, 1};
constexpr Vec2 kBottom{0.5f, 0};
// Tied to the 2.5 in SlotPosition, which is (6 - 1) / 2. Changing one without the other puts the
// row off centre.
constexpr int kChooserSlots = 6;
// The overlay's roots, in drawing order.
constexpr int kHudOrder = 0;
constexpr int kEndPanelsOrder = 1;
constexpr int kFadeOrder = 2;
// The ad banner's strip along the bottom edge: the HUD's controls stay above it.
constexpr float kBannerRoom = AdOverlay::kBannerHeight;
// The brush palette: more colours than chooser slots, so its buttons sit closer.
constexpr float kPaletteStep = 124;
// Must stay below kPaletteStep: 120 in steps of 124 leaves a gap of 4 between neighbours.
constexpr float kPaletteButton = 120;

// Level managers are found when pressed: the scene's LevelManager registers itself.
LevelManager& Level() {
  // Needs a live LevelManager, so call it from listeners and not while the HUD is being built.
  return *LevelManager::instance;
}

// Returns its argument, so a widget can be hidden and stored in the manager in one expression.
// Call it once the widget's children and components are in place.
SceneObject* Hidden(SceneObject* o) {
  o->SetActive(false);
  return o;
}

// A row of round buttons centred in a chooser card, 160 units apart.
Vec2 SlotPosition(int i) {
  // Slot 0 lands at -400 and slot 5 at 400. With 140 wide buttons the row ends at 470, inside the
  // card's half width of 510.
  return {(static_cast<float>(i) - 2.5f) * 160.0f, 0};
}

void TopBar(Transform* hud, UIManager* m) {
  Image* pill = ui::MakeCard("CoinPill", hud, Place{{0, 1}, {40, -60}, {300, 110}, {0, 1}});
  pill->gameObject()->AddComponent<CoinCounter>();
  ui::MakeImage("CoinIcon", pill->transform(), Place{{0, 0.5f}, {62, 0}, {84, 84}},
                Pictures::Coin())
      ->raycastTarget = false;
  m->coinsText.push_back(
      ui::MakeText("CoinsText", pill->transform(), Place{{0, 0.5f}, {200, 2}, {180, 90}}, "", 56));
  // Under the wish card, right-aligned: the top's middle is where her face shows once the
  // painting's wider view takes her in.
  m->levelNumberText =
      ui::MakeText("LevelNumberText", hud, Place{{1, 1}, {-36, -262}, {400, 80}, {1, 1}},
                   "Customer ", 52, ui::kInk, TextAnchor::MiddleRight);
}

void ProgressTracker(Transform* hud, UIManager* m) {
  // In the top row between the coins and the wish card, above her face in every stage.
  auto* tracker = ui::Element("ProgressTracker", hud, Place{kTop, {54, -115}, {468, 110}});
  ui::MakeCard("TrackerLine", tracker->transform(), Place{{0.5f, 0.5f}, {0, 0}, {372, 12}},
               Color::Hex(0xEBDDF0))
      ->raycastTarget = false;
  for (int i = 0; i < 4; ++i) {
    const Vec2 at{(static_cast<float>(i) - 1.5f) * 124.0f, 0};
    Image* state = ui::MakeImage("StageState" + std::to_string(i), tracker->transform(),
                                 Place{{0.5f, 0.5f}, at, {96, 96}}, GameArt::StageTodo());
    state->raycastTarget = false;
    m->stateImages.push_back(state);
    ui::MakeImage("StageIcon" + std::to_string(i), state->transform(),
                  Place{{0.5f, 0.5f}, {0, 0}, {54, 54}}, Pictures::StageIcon(i))
        ->raycastTarget = false;
  }
  m->inStateSprite = GameArt::StageIn();
  m->completedSprite = GameArt::StageDone();
  // The progress slider and the remaining counter are shown by authored bindings only.
  Image* slider = ui::MakeImage("ProgressSlider", hud, Place{kTop, {0, -330}, {520, 18}},
                                Pictures::RoundedRect(), ui::kAccent);
  slider->type = ImageType::Filled;
  slider->fillAmount = 0;
  slider->preserveAspect = false;
  m->sliderImage = slider;
  Hidden(slider->gameObject());
  Image* counter = ui::MakeImage("RemainCounter", hud, Place{{1, 1}, {-300, -300}, {130, 130}},
                                 Pictures::Ring(), ui::kAccent);
  counter->type = ImageType::Filled;
  counter->fillMethod = FillMethod::Radial360;
  m->counterFillImage = counter;
  m->remainProgressText = ui::MakeText("RemainProgressText", counter->transform(),
                                       Place{{0.5f, 0.5f}, {0, 0}, {120, 80}}, "0", 52);
  Hidden(counter->gameObject());
}

// Builds the card with the wished jeans and sticker. The jeans image goes out through parts
// because the scene tints it, while the sticker is reached through the RefrenceImage component.
void ReferenceImage(Transform* hud, UIManager* m, HudParts& parts) {
  Image* card = ui::MakeCard("ReferenceImage", hud, Place{{1, 1}, {-36, -60}, {190, 190}, {1, 1}});
  parts.wishJeans =
      ui::MakeImage("WishJeans", card->transform(), Place{{0.5f, 0.5f}, {0, -4}, {136, 154}},
                    Pictures::JeansSilhouette(), ui::kLavender);
  // The pictures on the card take no taps, so a press on them lands on the card and its button.
  parts.wishJeans->raycastTarget = false;
  Image* sticker = ui::MakeImage("WishSticker", card->transform(),
                                 Place{{0.5f, 0.5f}, {0, 16}, {76, 76}}, Pictures::Sticker(0));
  sticker->raycastTarget = false;
  auto* ref = card->gameObject()->AddComponent<RefrenceImage>();
  ref->refImage = sticker;
  m->refrenceImage = ref;
  Ref<RefrenceImage> refRef(ref);
  card->gameObject()->AddComponent<Button>()->onClick.AddListener(
      [refRef] { refRef->OnImagePressed(); });
  // The wish shows once the level starts (the start control shows the card).
  card->gameObject()->SetActive(false);
}

// The flip button turns the model on screen, so it shows only in the design stages: the
// start control shows it, the next press that leaves the last stage hides it.
SceneObject* FlipButton(Transform* hud) {
  Button* flip =
      ui::MakeIconButton("FlipButton", hud, Place{{1, 0.5f}, {-40, 0}, {150, 150}, {1, 0.5f}},
                         Pictures::FlipArrow(), ui::kLavender, [] {
                           Level().OnFlipButtonPressed();
                           AudioManagerMain::instance->Play("pop");
                         });
  Text* side = ui::MakeText("FlipSide", flip->transform(),
                            Place{{0.5f, 0}, {0, -8}, {150, 50}, {0.5f, 1}}, "Front", 40);
  auto* label = side->gameObject()->AddComponent<FlipSideLabel>();
  label->label = side;
  return Hidden(flip->gameObject());
}

void StageButtons(Transform* hud, UIManager* m, SceneObject* start) {
  Ref<SceneObject> flip(FlipButton(hud));
  start->GetComponent<Button>()->onClick.AddListener([flip] { flip->SetActive(true); });
  Button* next = ui::MakeButton("NextButton", hud, Place{{1, 0}, {-40, 340}, {300, 130}, {1, 0}},
                                "Next", ui::kAccent, [flip] {
                                  Level().OnNextButtonPressed();
                                  // Each stage shows it again when its work is done.
                                  UIManager::instance->DeActivateNextButton();
                                  // On the catwalk she is turned front on.
                                  if (Level().currentStage == GameStages::addEffects) {
                                    flip->SetActive(false);
                                  }
                                });
  m->nextButton = Hidden(next->gameObject());
  Button* done = ui::MakeButton("DoneButton", hud, Place{kBottom, {0, 340}, {300, 130}}, "Done",
                                ui::kMint, [] {
                                  Level().OnDoneButtonPressed();
                                  UIManager::instance->DeActivateDoneButton();
                                });
  m->doneButton = Hidden(done->gameObject());
  auto* arrows = ui::Element("BottomArrows", hud, Place{kBottom, {0, 340}, {700, 130}});
  ui::MakeButton("LeftArrow", arrows->transform(), Place{{0, 0.5f}, {65, 0}, {130, 130}}, "<",
                 ui::kLavender, nullptr);
  ui::MakeButton("RightArrow", arrows->transform(), Place{{1, 0.5f}, {-65, 0}, {130, 130}}, ">",
                 ui::kLavender, nullptr);
  m->bottomArrows = Hidden(arrows->gameObject());
}

// The pivot is the middle of the card's bottom edge, so the card covers 40 to 290 units above the
// bottom of the in-game holder.
SceneObject* ChooserCard(const std::string& name, Transform* hud) {
  return ui::MakeCard(name, hud, Place{kBottom, {0, 40}, {1020, 250}, {0.5f, 0}})->gameObject();
}

// The id does two jobs: it picks the slot in the row and is what the button reports as the choice.
// It therefore has to run from 0 to 5 to stay on the card.
void ShapeButton(const std::string& name, Transform* card, int id, SpritePtr sprite, Color color) {
  Button* b = ui::MakeIconButton(name, card, Place{{0.5f, 0.5f}, SlotPosition(id), {140, 140}},
                                 std::move(sprite), color, nullptr);
  auto* shape = b->gameObject()->AddComponent<SelectingShapeButton>();
  shape->id = id;
  Ref<SelectingShapeButton> ref(shape);
  b->onClick.AddListener([ref] { ref->OnButtonPressed(); });
}

// The brush colours: a white disc holding a swatch each, and a ring marking the one in use
// (drawn over the buttons, taking no taps).
SceneObject* Palette(Transform* hud) {
  SceneObject* palette = ChooserCard("ColorPalete", hud);
  const int n = DesignStages::kPaintColorCount;
  auto x = [=](int i) {
    return (static_cast<float>(i) - 0.5f * static_cast<float>(n - 1)) * kPaletteStep;
  };
  std::vector<ColorHolderButton*> buttons;
  for (int i = 0; i < n; ++i) {
    Button* b = ui::MakeIconButton("PaintColor" + std::to_string(i), palette->transform(),
                                   Place{{0.5f, 0.5f}, {x(i), 0}, {kPaletteButton, kPaletteButton}},
                                   Pictures::Circle(), Color::White(), nullptr);
    b->GetComponent<Image>()->color = Color::Hex(0xEFE3F3);
    b->transform()->GetChild(0)->gameObject()->GetComponent<RectTransform>()->sizeDelta = {92, 92};
    auto* holder = b->gameObject()->AddComponent<ColorHolderButton>();
    holder->buttonColor = DesignStages::PaintColor(i);
    Ref<ColorHolderButton> ref(holder);
    b->onClick.AddListener([ref] { ref->OnColorButtonPressed(); });
    buttons.push_back(holder);
  }
  Image* ring =
      ui::MakeImage("PaintColorMarker", palette->transform(),
                    Place{{0.5f, 0.5f}, {x(0), 0}, {132, 132}}, Pictures::Ring(), ui::kInk);
  ring->raycastTarget = false;
  auto* marker = palette->AddComponent<SelectingColorUIHolder>();
  marker->selectIndicator = ring->rectTransform();
  for (ColorHolderButton* b : buttons) b->selectingColorUIHolder = marker;
  return palette;
}

// Builds the jeans colour, sticker and brush choosers, which share one place at the bottom of the
// screen and start hidden. Showing two at once would stack them on each other.
void Choosers(Transform* hud, UIManager* m, const std::vector<Color>& swatches) {
  SceneObject* colors = ChooserCard("SelectingColorUI", hud);
  // Swatches past the sixth get no button. The index is also the jeans colour id, so the list must
  // be in id order.
  for (size_t i = 0; i < swatches.size() && i < kChooserSlots; ++i) {
    const int id = static_cast<int>(i);
    // A swatch is a plain disc of the jeans colour with a white rim.
    Button* b = ui::MakeIconButton("JeansColor" + std::to_string(id), colors->transform(),
                                   Place{{0.5f, 0.5f}, SlotPosition(id), {140, 140}},
                                   Pictures::Circle(), Color::White(), nullptr);
    b->GetComponent<Image>()->color = Color::Hex(0xEFE3F3);
    // Tints the icon inside the disc, the button's first child. The line before it tints the disc
    // itself, which makes the rim.
    b->gameObject()->transform()->GetChild(0)->gameObject()->GetComponent<Image>()->color =
        swatches[i];
    auto* shape = b->gameObject()->AddComponent<SelectingShapeButton>();
    shape->id = id;
    Ref<SelectingShapeButton> ref(shape);
    b->onClick.AddListener([ref] { ref->OnButtonPressed(); });
  }
  m->selectingColorUI = Hidden(colors);

  SceneObject* stickers = ChooserCard("SelectingShape", hud);
  // This loop has no cap of its own, so kStickerCount must not exceed the six slots: a seventh
  // would sit at 560, beyond the card's edge at 510.
  for (int id = 0; id < Pictures::kStickerCount; ++id) {
    ShapeButton("Sticker" + std::to_string(id), stickers->transform(), id, Pictures::Sticker(id),
                Color::Hex(0xFFF3F7));
  }
  m->selectingShape = Hidden(stickers);

  m->colorPalete = Hidden(Palette(hud));
}

void Holders(Transform* hud, UIManager* m) {
  // A modal card: its own image is a clear tap area; under the card a shade dims the HUD and
  // takes the taps meant for what it covers.
  Image* levels = ui::MakeCard("LevelSelectionHolder", hud,
                               Place{{0.5f, 0.5f}, {0, 0}, {960, 1360}}, Color::Clear());
  ui::ModalShade("LevelSelectionShade", levels->transform());
  ui::MakeCard("LevelSelectionCard", levels->transform(), Place{{0.5f, 0.5f}, {0, 0}, {960, 1360}})
      ->raycastTarget = false;
  ui::MakeText("LevelSelectionTitle", levels->transform(), Place{kTop, {0, -90}, {700, 100}},
               "Customers", 64);
  m->levelSelectionHolder = Hidden(levels->gameObject());
  // The second hand itself is dressed in (SceneDressing).
  auto* hand = ui::Element("SecondHandHolder", hud, Place{{0.5f, 0.5f}, {0, -300}, {200, 200}});
  m->secondHandHolder = Hidden(hand->gameObject());
  Text* match = ui::MakeText("MatchText", hud, Place{{0.5f, 0.5f}, {0, 420}, {700, 110}},
                             "Perfect match?", 70, ui::kAccent);
  m->matchText = Hidden(match->gameObject());
  Image* noAd = ui::MakeCard("NoAdText", hud, Place{{0.5f, 0.5f}, {0, 200}, {640, 140}}, ui::kInk);
  ui::MakeText("NoAdLabel", noAd->transform(), Place{{0.5f, 0.5f}, {0, 0}, {600, 120}},
               "No ad available", 54, Color::White());
  m->noAdText = noAd->transform();
  Hidden(noAd->gameObject());
}

// The start control: a tap area over the start area that hides itself once pressed.
SceneObject* StartControl(Transform* canvas, UIManager* m) {
  RectTransform* area = ui::Stretched("StartButton", canvas, {0, kBannerRoom, 0, 420});
  Image* hit = area->gameObject()->AddComponent<Image>();
  hit->color = Color::Clear();
  Image* hint = ui::MakeCard("StartHint", area->transform(), Place{kBottom, {0, 90}, {520, 120}},
                             ui::kAccent);
  hint->raycastTarget = false;
  ui::MakeText("StartHintLabel", hint->transform(), Place{{0.5f, 0.5f}, {0, 4}, {500, 110}},
               "Tap to start", 58, Color::White());
  Ref<SceneObject> self(area->gameObject());
  Ref<UIManager> manager(m);
  area->gameObject()->AddComponent<Button>()->onClick.AddListener([self, manager] {
    self->SetActive(false);
    manager->OnStartGamePressed();
    // The wish shows on the reference image as the level starts.
    manager->refrenceImage->gameObject()->SetActive(true);
    manager->ChangeRefrenceImage(Pictures::Sticker(Level().rightDenimId));
  });
  return area->gameObject();
}

// Makes a one-shot burst that waits to be played. Size, count and speed set its strength, and the
// rest is shared; callers may change the settings afterwards. An empty picture leaves the texture
// null.
ParticleSystem* UiBurst(const std::string& name, Transform* parent, SpritePtr picture, float size,
                        int count, float speed) {
  RectTransform* r = ui::Element(name, parent, Place{{0.5f, 0.5f}, {0, 0}, {10, 10}});
  auto* p = r->gameObject()->AddComponent<ParticleSystem>();
  p->playOnAwake = false;
  p->texture = picture ? picture->texture : nullptr;
  ParticleSettings& s = p->settings;
  s.duration = 0.2f;
  s.startLifetime = 1.1f;
  s.lifetimeSpread = 0.25f;
  s.startSpeed = speed;
  s.speedSpread = 0.45f;
  s.startSize = size;
  s.endSizeFactor = 0.6f;
  s.endColor = Color(1, 1, 1, 0);
  // Gravity grows with speed so that fast and slow bursts have the same shape: a particle thrown
  // straight up at the set speed peaks after 1 / 1.2, about 0.83 seconds, within its 1.1 second
  // life.
  s.gravity = speed * 1.2f;
  s.coneAngle = 180;
  s.bursts = {ParticleBurst{0, count}};
  return p;
}

// Parented to the canvas and not to the in-game holder, so the bursts cover the whole canvas,
// banner strip included, and draw over the controls.
void Effects(Transform* canvas, UIManager* m) {
  auto* holder = ui::Stretched("EmojiBursts", canvas);
  auto* emoji = holder->gameObject()->AddComponent<EmojiParticles_Manager>();
  for (int i = 0; i < Pictures::kBurstCount; ++i) {
    // One good burst per picture, in picture order. The bad burst below is smaller, slower and has
    // fewer particles.
    emoji->goodEmojiParticles.push_back(UiBurst(
        "GoodBurst" + std::to_string(i), holder->transform(), Pictures::Burst(i), 130, 10, 760));
  }
  emoji->badEmojiParticles.push_back(
      UiBurst("BadBurst0", holder->transform(), Pictures::Burst(3), 80, 8, 500));
  ParticleSystem* white = UiBurst("ExplosionWhite", canvas, GameArt::SoftDot(), 260, 40, 1500);
  // Replaces the 1800 that UiBurst derived from the speed. Without gravity the white dots fly out
  // evenly, about 900 units in 0.6 seconds at the set speed.
  white->settings.gravity = 0;
  white->settings.startLifetime = 0.6f;
  m->explostionWhite = white;
}

// Words of praise, for authored bindings: a card with a word, over a burst.
void Words(Transform* canvas) {
  RectTransform* root = ui::Stretched("TextEffect", canvas);
  auto* words = root->gameObject()->AddComponent<TextEffect>();
  words->canvas = canvas->gameObject()->GetComponent<Canvas>();
  static const auto phrases = std::make_shared<const TextEffectData>(
      TextEffectData{{"Gorgeous!", "Stunning!", "So chic!", "Love it!", "Fabulous!", "Iconic!"}});
  words->textEffectData = phrases;
  // Both bursts are made before the card, so the card with the word draws over them.
  words->wordsBgParticles.push_back(
      UiBurst("WordSparkles", root->transform(), Pictures::Burst(2), 110, 12, 650));
  words->wordsBgParticles.push_back(
      UiBurst("WordHearts", root->transform(), Pictures::Burst(0), 110, 10, 600));
  Image* card = ui::MakeCard("WordHolder", root->transform(),
                             Place{{0.5f, 0.5f}, {0, 0}, {560, 160}}, ui::kAccent);
  card->raycastTarget = false;
  words->holder = card->rectTransform();
  // The text is a child of the card, so hiding the holder hides the word too.
  words->effectText = ui::MakeText("WordText", card->transform(),
                                   Place{{0.5f, 0.5f}, {0, 4}, {540, 140}}, "", 76, Color::White());
  card->gameObject()->SetActive(false);
}

// The end panels, on their own root: the share panel hides the HUD while it takes its photo,
// and what it and the win panel run must go on meanwhile.
void Panels(Transform* root, UIManager* m, Transform* hudRoot) {
  const EndPanelParts panels =
      BuildEndPanels(root, hudRoot->Find("InGameHolder/CoinPill/CoinIcon"));
  m->screenShareEndPanel = panels.share;
  m->winPanel = panels.winPanel;
}

// What presses say, over the end panels and taking no taps: the toast, and the sticker that
// flies back to the chooser when it was dropped off the jeans.
void Answers(Transform* root, Transform* hudRoot) {
  RectTransform* holder = ui::Stretched("ToastHolder", root);
  auto* toast = holder->gameObject()->AddComponent<Toast>();
  Image* card = ui::MakeCard("Toast", holder->transform(),
                             Place{{0.5f, 0.5f}, {0, 470}, {800, 120}}, ui::kInk);
  card->raycastTarget = false;
  toast->card = card->gameObject();
  toast->group = card->gameObject()->AddComponent<CanvasGroup>();
  toast->group->blocksRaycasts = false;
  toast->flash = card->gameObject()->AddComponent<SpriteRenderer>();
  toast->label = ui::MakeText("ToastText", card->transform(),
                              Place{{0.5f, 0.5f}, {0, 4}, {760, 100}}, "", 50, Color::White());
  auto* flash = card->gameObject()->AddComponent<SpriteFlashDisappear>();
  flash->spriteRenderer = toast->flash;
  flash->flashesCount = 2;  // 2.1 s in all
  Hidden(card->gameObject());
  UiSystem::TrackVisibility("Toast");

  RectTransform* back = ui::Stretched("StickerReturn", root);
  auto* ret = back->gameObject()->AddComponent<StickerReturn>();
  ret->canvas = root->gameObject()->GetComponent<Canvas>();
  Image* flyer = ui::MakeImage("ReturningSticker", back->transform(),
                               Place{{0, 0}, {0, 0}, {150, 150}}, nullptr);
  flyer->raycastTarget = false;
  ret->flyer = flyer;
  for (int id = 0; id < Pictures::kStickerCount; ++id) {
    ret->stickers.push_back(Pictures::Sticker(id));
    Transform* b = hudRoot->Find("InGameHolder/SelectingShape/Sticker" + std::to_string(id));
    ret->buttons.emplace_back(b ? b->gameObject() : nullptr);
  }
  Hidden(flyer->gameObject());
}

// A root canvas of the overlay; higher `order` draws later and takes taps first.
SceneObject* OverlayRoot(const std::string& name, int order) {
  SceneObject* o = World::Current().CreateObject(name);
  o->AddComponent<RectTransform>();
  o->AddComponent<Canvas>()->sortingOrder = order;
  return o;
}
}  // namespace

HudParts BuildHud(const std::vector<Color>& jeansSwatches) {
  HudParts parts;
  SceneObject* hudRoot = OverlayRoot("HUD", kHudOrder);
  auto* m = hudRoot->AddComponent<UIManager>();
  parts.canvas = hudRoot;
  parts.uiManager = m;
  Transform* canvas = hudRoot->transform();

  // First, so every HUD control drawn after it takes its taps: the start area only gets the
  // taps that land on no control.
  parts.startButton = StartControl(canvas, m);
  RectTransform* inGame = ui::Stretched("InGameHolder", canvas, {0, kBannerRoom, 0, 0});
  m->inGameHolder = inGame->gameObject();
  Transform* hud = inGame->transform();
  TopBar(hud, m);
  ProgressTracker(hud, m);
  ReferenceImage(hud, m, parts);
  Choosers(hud, m, jeansSwatches);
  StageButtons(hud, m, parts.startButton);
  Holders(hud, m);
  BuildSettingsRow(hud, m, parts.startButton);
  // The lookbook is a modal card: over the settings row and its gear.
  m->levelSelectionHolder->transform()->SetAsLastSibling();
  Effects(canvas, m);
  Words(canvas);

  parts.endPanels = OverlayRoot("EndPanels", kEndPanelsOrder);
  Panels(parts.endPanels->transform(), m, canvas);
  Answers(parts.endPanels->transform(), canvas);

  // Over everything, the end panels included: the fade to white ends every level.
  SceneObject* fadeRoot = OverlayRoot("FadeOverlay", kFadeOrder);
  Image* fade = ui::MakeImage("FadeImage", fadeRoot->transform(), Place{}, nullptr, Color::White());
  fade->rectTransform()->Stretch();
  fade->raycastTarget = false;
  m->fadeImage = fade;
  return parts;
}

}  // namespace denim
