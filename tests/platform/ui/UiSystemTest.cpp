#include "platform/ui/UiSystem.h"

#include <functional>

#include <gtest/gtest.h>

#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/RectTransform.h"
#include "platform/Trace.h"
#include "platform/World.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace denim {
namespace {

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Camera::SetScreenSize(1080, 1920);
    Input::Reset();
    Trace::CaptureToMemory();
    canvasObject = world.CreateObject("Canvas");
    canvas = canvasObject->AddComponent<Canvas>();
  }
  void TearDown() override {
    Trace::Close();
    Input::Reset();
  }

  // A UI element of `size` at `pos` (anchored at the centre of its parent).
  SceneObject* Element(const std::string& name, Vec2 pos, Vec2 size, Transform* parent = nullptr) {
    SceneObject* o = world.CreateObject(name, parent ? parent : canvasObject->transform());
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return o;
  }
  Button* AddButton(const std::string& name, Vec2 pos, Vec2 size, int* presses) {
    SceneObject* o = Element(name, pos, size);
    o->AddComponent<Image>();
    auto* b = o->AddComponent<Button>();
    b->onClick.AddListener([presses] { ++*presses; });
    return b;
  }
  // A sliced card of `sprite`.
  Image* AddCard(const std::string& name, Vec2 pos, Vec2 size, SpritePtr sprite) {
    auto* image = Element(name, pos, size)->AddComponent<Image>();
    image->sprite = std::move(sprite);
    image->type = ImageType::Sliced;
    return image;
  }
  void Frame() { world.Step(1.0 / 60); }
  // Past the moment a control that just appeared ignores presses.
  void Settle() {
    Frame();
    world.Step(0.4);
  }
  // Centre of the screen in pixels plus an offset in UI units.
  Vec2 At(Vec2 ui) const { return Camera::ScreenSize() * 0.5f + ui * canvas->scaleFactor(); }
  void Tap(Vec2 screen) {
    Input::FingerDown(0, screen);
    Frame();
    Input::FingerUp(0, screen);
    Frame();
  }
  int Count(const std::string& ev) const { return static_cast<int>(Trace::Events(ev).size()); }

  World world;
  UiSystem ui{world};
  SceneObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
};

TEST_F(UiFixture, AnchoredRectanglesAtTwoScreenSizes) {
  // A bar across the top with a 20-unit inset, and a button anchored to the bottom-right.
  SceneObject* bar = Element("Bar", {0, 0}, {0, 0});
  auto* barRect = bar->GetComponent<RectTransform>();
  barRect->SetAnchors({0, 1}, {1, 1}, {0.5f, 1});
  barRect->sizeDelta = {-40, 200};
  barRect->anchoredPosition = {0, -20};
  bar->AddComponent<Image>();
  SceneObject* corner = Element("Corner", {-60, 60}, {120, 120});
  corner->GetComponent<RectTransform>()->SetAnchors({1, 0}, {1, 0}, {0.5f, 0.5f});
  corner->AddComponent<Image>();

  struct Case {
    int w, h;
    Rect bar, corner;
  };
  // 540 x 960: scale 0.5. 1080 x 2400 (taller): scale 1, the canvas is 1080 x 2400 units.
  const Case cases[] = {{540, 960, Rect(10, 850, 520, 100), Rect(480, 0, 60, 60)},
                        {1080, 2400, Rect(20, 2180, 1040, 200), Rect(960, 0, 120, 120)}};
  for (const Case& c : cases) {
    Camera::SetScreenSize(c.w, c.h);
    auto b = ui.ScreenRectOf(bar), k = ui.ScreenRectOf(corner);
    ASSERT_TRUE(b && k);
    for (auto [got, want] : {std::pair{*b, c.bar}, std::pair{*k, c.corner}}) {
      EXPECT_NEAR(got.x, want.x, 0.01f) << c.w;
      EXPECT_NEAR(got.y, want.y, 0.01f) << c.w;
      EXPECT_NEAR(got.width, want.width, 0.01f) << c.w;
      EXPECT_NEAR(got.height, want.height, 0.01f) << c.w;
    }
  }
  // A wide window fits the reference height: 1920 x 1080 gives 0.5625.
  Camera::SetScreenSize(1920, 1080);
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5625f);
  // Under a screen canvas the world position is the pivot in pixels, and moving the
  // Transform moves the anchored position.
  Camera::SetScreenSize(1080, 1920);
  auto* rt = corner->GetComponent<RectTransform>();
  ui.ScreenRectOf(corner);
  EXPECT_NEAR(corner->transform()->Position().x, 1020, 0.01f);
  corner->transform()->SetPosition({900, 300, 0});
  ui.ScreenRectOf(corner);
  EXPECT_NEAR(rt->anchoredPosition.x, 900 - 1080, 0.01f);
  EXPECT_NEAR(rt->anchoredPosition.y, 300, 0.01f);
  rt->SetAnchoredPosition({-100, 100});
  EXPECT_NEAR(corner->transform()->Position().x, 980, 0.01f);
}

TEST_F(UiFixture, HitTestsRespectHiddenTargetsGroupsAndOrder) {
  SceneObject* back = Element("Back", {0, 0}, {400, 400});
  back->AddComponent<Image>();
  SceneObject* front = Element("Front", {100, 0}, {400, 400});
  auto* frontImage = front->AddComponent<Image>();
  const Vec2 overlap = At({50, 0}), backOnly = At({-150, 0}), outside = At({0, 600});

  EXPECT_EQ(ui.Raycast(overlap), front);  // the later sibling is on top
  EXPECT_EQ(ui.Raycast(backOnly), back);
  EXPECT_EQ(ui.Raycast(outside), nullptr);
  EXPECT_FALSE(ui.IsPointerOverUi(outside));

  frontImage->raycastTarget = false;
  EXPECT_EQ(ui.Raycast(overlap), back);
  frontImage->raycastTarget = true;
  front->SetActive(false);
  EXPECT_EQ(ui.Raycast(overlap), back);
  front->SetActive(true);

  auto* group = front->AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  EXPECT_EQ(ui.Raycast(overlap), back);
  group->blocksRaycasts = true;
  group->alpha = 0;  // invisible things don't catch the finger
  EXPECT_EQ(ui.Raycast(overlap), back);
  group->alpha = 1;
  EXPECT_EQ(ui.Raycast(overlap), front);

  // Through Input: true while the finger is over a hit-taking element.
  Input::FingerDown(3, overlap);
  Frame();
  EXPECT_TRUE(Input::IsPointerOverUI(3));
  Input::FingerMove(3, outside);
  Frame();
  EXPECT_FALSE(Input::IsPointerOverUI(3));
}

TEST_F(UiFixture, ButtonFiresOnReleaseInsideOnlyAndTracesIt) {
  int presses = 0;
  Button* b = AddButton("StartButton", {0, 0}, {300, 150}, &presses);
  const Vec2 centre = At({0, 0}), off = At({0, 500});
  Settle();

  Tap(centre);
  EXPECT_EQ(presses, 1);
  auto events = Trace::Events("control");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["name"], "StartButton");

  // Down, drag off, up outside: nothing.
  Input::FingerDown(0, centre);
  Frame();
  EXPECT_TRUE(b->press.pressedLook());
  Input::FingerMove(0, off);
  Frame();
  EXPECT_FALSE(b->press.pressedLook());
  Input::FingerUp(0, off);
  Frame();
  EXPECT_EQ(presses, 1);

  // Down outside, up inside: nothing.
  Input::FingerDown(0, off);
  Frame();
  Input::FingerMove(0, centre);
  Frame();
  Input::FingerUp(0, centre);
  Frame();
  EXPECT_EQ(presses, 1);

  // Not interactable, or under a group that is not: nothing.
  b->interactable = false;
  Tap(centre);
  b->interactable = true;
  b->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
  Tap(centre);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(Count("control"), 1);
}

TEST_F(UiFixture, PressedButtonDrawsSmallerAndDarker) {
  int presses = 0;
  Button* b = AddButton("B", {0, 0}, {200, 200}, &presses);
  UiDrawList list;
  ui.BuildDrawList(list);
  Settle();
  ASSERT_EQ(list.vertices.size(), 6u);
  const float restWidth = list.vertices[1].position.x - list.vertices[0].position.x;
  Input::FingerDown(0, At({0, 0}));
  Frame();
  ui.BuildDrawList(list);
  const float heldWidth = list.vertices[1].position.x - list.vertices[0].position.x;
  EXPECT_NEAR(heldWidth, restWidth * b->pressedScale, 0.01f);
  EXPECT_LT(list.vertices[0].color.r, 1.0f);
  // Hits keep the resting size, so the press doesn't slip off its own edge.
  EXPECT_EQ(ui.Raycast(At({99, 0})), b->gameObject());
}

// A press that fires answers in its frame with a bounce: up to the peak and back to the
// resting size, traced beside the control; one that does not fire gives none.
TEST_F(UiFixture, AFiredPressPulsesTheButtonInItsFrame) {
  int presses = 0;
  Button* b = AddButton("B", {0, 0}, {200, 200}, &presses);
  Settle();
  auto width = [this] {
    UiDrawList list;
    ui.BuildDrawList(list);
    return list.vertices[1].position.x - list.vertices[0].position.x;
  };
  const float rest = width();
  Tap(At({0, 0}));
  ASSERT_EQ(presses, 1);
  const auto controls = Trace::Events("control"), pulses = Trace::Events("pulse");
  ASSERT_EQ(pulses.size(), 1u);
  EXPECT_EQ(pulses[0]["name"], "B");
  EXPECT_EQ(pulses[0]["f"], controls[0]["f"]);
  const double fired = b->pulseStartedAt;
  const struct {
    double after;
    float scale;
  } cases[] = {{0, 1},
               {0.09, b->releasePulseScale},
               {0.045, 1 + (b->releasePulseScale - 1) * 0.7071f},
               {0.18, 1},
               {1, 1}};
  for (const auto& c : cases) {
    EXPECT_NEAR(b->PulseScaleAt(fired + c.after), c.scale, 1e-3f) << c.after;
  }
  Frame();
  EXPECT_GT(width(), rest) << "drawn larger while it pulses";
  for (int i = 0; i < 12; ++i) Frame();
  EXPECT_NEAR(width(), rest, 0.01f);
  // Down and dragged off: no press, no pulse.
  Input::FingerDown(0, At({0, 0}));
  Frame();
  Input::FingerMove(0, At({0, 500}));
  Frame();
  Input::FingerUp(0, At({0, 500}));
  Frame();
  EXPECT_EQ(Count("pulse"), 1);
}

TEST_F(UiFixture, ABindingThatThrowsIsLoggedAndTheNextOneRuns) {
  int presses = 0;
  Button* b = AddButton("B", {0, 0}, {200, 200}, &presses);
  b->onClick.RemoveAllListeners();
  b->onClick.AddListener([] { throw ContentError("no such sticker"); });
  b->onClick.AddListener([&presses] { ++presses; });
  Settle();
  Tap(At({0, 0}));
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(Count("error"), 1);
}

TEST_F(UiFixture, SliderFollowsADrag) {
  SceneObject* o = Element("Slider", {0, 0}, {400, 60});
  o->AddComponent<Image>();
  auto* s = o->AddComponent<Slider>();
  s->maxValue = 10;
  SceneObject* fill = Element("Fill", {0, 0}, {0, 0}, o->transform());
  auto* fillRect = fill->GetComponent<RectTransform>();
  fillRect->Stretch();
  s->fillRect = fillRect;
  std::vector<float> seen;
  s->onValueChanged.AddListener([&seen](float v) { seen.push_back(v); });
  Settle();

  Input::FingerDown(0, At({-200, 0}));
  Frame();
  EXPECT_FLOAT_EQ(s->value(), 0);
  Input::FingerMove(0, At({0, 0}));
  Frame();
  EXPECT_FLOAT_EQ(s->value(), 5);
  Input::FingerMove(0, At({1000, 300}));  // past the end, and off the slider: still dragging
  Frame();
  EXPECT_FLOAT_EQ(s->value(), 10);
  Input::FingerUp(0, At({1000, 300}));
  Frame();
  EXPECT_FALSE(s->dragging);
  EXPECT_EQ(seen, (std::vector<float>{5, 10}));
  EXPECT_FLOAT_EQ(fillRect->anchorMax.x, 1);
  s->SetValueWithoutNotify(2.5f);
  UiDrawList list;
  ui.BuildDrawList(list);
  EXPECT_FLOAT_EQ(fillRect->anchorMax.x, 0.25f);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(UiFixture, LocateControlFindsOnlyShownControls) {
  int presses = 0;
  Button* b = AddButton("NextButton", {100, -200}, {200, 120}, &presses);
  auto at = ui.LocateControl("NextButton");
  ASSERT_TRUE(at);
  EXPECT_NEAR(at->x, 540 + 100, 0.01f);
  EXPECT_NEAR(at->y, 960 - 200, 0.01f);
  EXPECT_FALSE(ui.LocateControl("Nope"));
  b->gameObject()->SetActive(false);
  EXPECT_FALSE(ui.LocateControl("NextButton"));
  b->gameObject()->SetActive(true);
  canvasObject->AddComponent<CanvasGroup>()->alpha = 0;
  EXPECT_FALSE(ui.LocateControl("NextButton"));
  canvasObject->GetComponent<CanvasGroup>()->alpha = 1;
  canvas->SetEnabled(false);
  EXPECT_FALSE(ui.LocateControl("NextButton"));
  canvas->SetEnabled(true);
  ASSERT_TRUE(ui.LocateControl("NextButton"));
  // Listed whether shown or not, once per name.
  AddButton("NextButton", {0, 0}, {10, 10}, &presses)->gameObject()->SetActive(false);
  Element("Plain", {0, 0}, {10, 10});
  EXPECT_EQ(ui.ControlNames(), std::vector<std::string>{"NextButton"});
}

TEST_F(UiFixture, VisibleEventsOnChangeOnly) {
  SceneObject* panel = Element("WinPanel", {0, 0}, {100, 100});
  SceneObject* sticker = Element("Sticker3", {0, 0}, {100, 100}, panel->transform());
  Element("Untracked", {0, 0}, {10, 10});
  panel->SetActive(false);
  Frame();  // first sighting of hidden objects: nothing to say
  EXPECT_EQ(Count("visible"), 0);
  panel->SetActive(true);
  Frame();
  Frame();
  auto ev = Trace::Events("visible");
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0]["name"], "WinPanel");
  EXPECT_EQ(ev[0]["on"], true);
  EXPECT_EQ(ev[1]["name"], "Sticker3");
  panel->SetActive(false);
  Frame();
  EXPECT_EQ(Count("visible"), 4);  // both went off with their parent
  panel->SetActive(true);
  Frame();
  world.Destroy(sticker);
  Frame();
  ev = Trace::Events("visible");
  EXPECT_EQ(ev.back()["name"], "Sticker3");
  EXPECT_EQ(ev.back()["on"], false);
  EXPECT_TRUE(UiSystem::IsTrackedName("JeansColor12"));
  EXPECT_FALSE(UiSystem::IsTrackedName("StickerHolder"));
}

TEST_F(UiFixture, CameraCanvasMatchesTheOverlay) {
  SceneObject* camObject = world.CreateObject("Camera");
  auto* cam = camObject->AddComponent<Camera>();
  camObject->transform()->localPosition = {0, 1, -5};
  canvas->renderMode = CanvasRenderMode::ScreenSpaceCamera;
  canvas->worldCamera = cam;
  canvas->planeDistance = 0.1f;
  SceneObject* o = Element("Word", {200, 300}, {100, 100});
  o->AddComponent<Image>();
  UiDrawList list;
  ui.BuildDrawList(list);
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_TRUE(list.commands[0].worldSpace);
  // The first corner, projected by the camera, lands where an overlay would put it.
  const Vec3 p = cam->WorldToScreenPoint(list.vertices[0].position);
  EXPECT_NEAR(p.x, 540 + 150, 0.1f);
  EXPECT_NEAR(p.y, 960 + 250, 0.1f);
  EXPECT_NEAR(p.z, 0.1f, 1e-4f);
  EXPECT_EQ(ui.Raycast(At({200, 300})), o);
}

TEST_F(UiFixture, DrawOrderFollowsSortingThenHierarchy) {
  SceneObject* a = Element("A", {0, 0}, {10, 10});
  a->AddComponent<Image>()->color = Color(1, 0, 0);
  Element("A1", {0, 0}, {10, 10}, a->transform())->AddComponent<Image>()->color = Color(0, 1, 0);
  SceneObject* top = world.CreateObject("TopCanvas");
  top->AddComponent<Canvas>()->sortingOrder = 5;
  SceneObject* t = world.CreateObject("T", top->transform());
  t->AddComponent<RectTransform>();
  t->AddComponent<Image>()->color = Color(0, 0, 1);
  canvasObject->GetComponent<Canvas>()->sortingOrder = 1;
  UiDrawList list;
  ui.BuildDrawList(list);
  ASSERT_EQ(list.vertices.size(), 18u);
  EXPECT_EQ(list.vertices[0].color, Color(1, 0, 0));
  EXPECT_EQ(list.vertices[6].color, Color(0, 1, 0));
  EXPECT_EQ(list.vertices[12].color, Color(0, 0, 1));
  ASSERT_EQ(list.commands.size(), 1u);  // same (no) texture: one command
  // Group opacity multiplies.
  a->AddComponent<CanvasGroup>()->alpha = 0.5f;
  ui.BuildDrawList(list);
  EXPECT_FLOAT_EQ(list.vertices[6].color.a, 0.5f);
  EXPECT_FLOAT_EQ(list.vertices[12].color.a, 1.0f);
}

// A sliced sprite, white all over, that says its middle is opaque.
SpritePtr WhiteCard() {
  auto texture = std::make_shared<Texture>(128, 128);
  texture->Fill(Color::White());
  auto card = Sprite::FromTexture(texture, "card");
  card->border = {48, 48, 48, 48};
  card->opaqueCentre = true;
  return card;
}

// A card's opaque middle is drawn as plain colour without blending, its rim textured and
// blended; a see-through card, or a sprite without an opaque middle, stays one blended draw.
TEST_F(UiFixture, AnOpaqueCardMiddleIsDrawnUntexturedAndUnblended) {
  auto card = WhiteCard();
  const Texture* texture = card->texture.get();
  auto* image = Element("Card", {0, 0}, {600, 400})->AddComponent<Image>();
  image->sprite = card;
  image->type = ImageType::Sliced;
  image->color = Color(1, 0.5f, 0.25f, 1);
  UiDrawList list;
  ui.BuildDrawList(list);
  ASSERT_EQ(list.commands.size(), 2u);
  EXPECT_EQ(list.commands[0].texture, texture);
  EXPECT_FALSE(list.commands[0].opaque);
  EXPECT_EQ(list.commands[0].vertexCount, 48u);  // the eight rim patches
  EXPECT_EQ(list.commands[1].texture, nullptr);
  EXPECT_TRUE(list.commands[1].opaque);
  EXPECT_EQ(list.commands[1].vertexCount, 6u);
  EXPECT_FLOAT_EQ(list.vertices[list.commands[1].firstVertex].color.g, 0.5f);

  const std::pair<const char*, std::function<void()>> blended[] = {
      {"see-through colour", [&] { image->color.a = 0.9f; }},
      {"no opaque middle", [&] { card->opaqueCentre = false; }},
  };
  for (const auto& [what, change] : blended) {
    image->color.a = 1;
    card->opaqueCentre = true;
    change();
    ui.BuildDrawList(list);
    ASSERT_EQ(list.commands.size(), 1u) << what;
    EXPECT_FALSE(list.commands[0].opaque) << what;
    EXPECT_EQ(list.commands[0].vertexCount, 54u) << what;
  }
}

// A card's opaque middle may go under the 3D scene only when nothing drawn before it in the UI
// overlaps it: the card alone, or beside another, yes; over another, or in the world, no.
TEST_F(UiFixture, AnOpaqueMiddleGoesUnderTheSceneOnlyWhereNothingLiesUnderIt) {
  auto card = WhiteCard();
  auto addCard = [&](const char* name, Vec2 at) { return AddCard(name, at, {400, 300}, card); };
  auto underScene = [&] {
    UiDrawList list;
    ui.BuildDrawList(list);
    std::vector<bool> out;
    for (const UiDrawCmd& c : list.commands) {
      if (c.opaque) out.push_back(c.underScene);
    }
    return out;
  };
  addCard("First", {-300, 0});
  EXPECT_EQ(underScene(), std::vector<bool>{true});
  Image* beside = addCard("Beside", {300, 0});
  EXPECT_EQ(underScene(), (std::vector<bool>{true, true}));
  beside->rectTransform()->anchoredPosition = {-100, 100};  // now over the first card
  EXPECT_EQ(underScene(), (std::vector<bool>{true, false}));

  SceneObject* camObject = world.CreateObject("Camera");
  canvas->renderMode = CanvasRenderMode::ScreenSpaceCamera;
  canvas->worldCamera = camObject->AddComponent<Camera>();
  EXPECT_EQ(underScene(), (std::vector<bool>{false, false}));
}

// The renderer leaves out of the backdrop what the UI's opaque cover hides: it must lie on
// the opaque pixels of one card, the largest, and there is none from a turned or faded card.
TEST_F(UiFixture, TheOpaqueCoverLiesOnTheLargestUprightOpaqueCard) {
  auto card = WhiteCard();
  auto addCard = [&](const char* name, Vec2 at, Vec2 size) {
    return AddCard(name, at, size, card);
  };
  auto cover = [&] {
    UiDrawList list;
    ui.BuildDrawList(list);
    return list;
  };
  // Whether every point of a grid over `r` lies in an opaque command's triangles.
  auto opaqueAllOver = [](const UiDrawList& list, Rect r) {
    for (int j = 0; j <= 8; ++j) {
      for (int i = 0; i <= 8; ++i) {
        const Vec2 p(r.x + r.width * (0.01f + 0.98f * static_cast<float>(i) / 8),
                     r.y + r.height * (0.01f + 0.98f * static_cast<float>(j) / 8));
        bool in = false;
        for (const UiDrawCmd& c : list.commands) {
          for (uint32_t k = c.firstVertex; c.opaque && k + 2 < c.firstVertex + c.vertexCount;
               k += 3) {
            const Vec2 a(list.vertices[k].position), b(list.vertices[k + 1].position),
                d(list.vertices[k + 2].position);
            const float s0 = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            const float s1 = (d.x - b.x) * (p.y - b.y) - (d.y - b.y) * (p.x - b.x);
            const float s2 = (a.x - d.x) * (p.y - d.y) - (a.y - d.y) * (p.x - d.x);
            in = in || (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
          }
        }
        if (!in) return false;
      }
    }
    return true;
  };
  Image* small = addCard("Small", {-300, 0}, {300, 200});
  Image* big = addCard("Big", {250, 0}, {500, 400});
  UiDrawList list = cover();
  const Rect c = list.opaqueCover;
  EXPECT_TRUE(opaqueAllOver(list, c));
  const float scale = canvas->scaleFactor();
  EXPECT_TRUE(c.Contains(At({250, 0}))) << c.ToString();
  EXPECT_GT(c.width * c.height, 0.6f * 500 * 400 * scale * scale);

  big->rectTransform()->transform()->localRotation = glm::angleAxis(0.2f, Vec3(0, 0, 1));
  list = cover();
  EXPECT_TRUE(opaqueAllOver(list, list.opaqueCover));
  EXPECT_TRUE(list.opaqueCover.Contains(At({-300, 0})));

  small->color.a = 0.5f;
  EXPECT_EQ(cover().opaqueCover, Rect());
}

// One guard for every control: a press begun within 0.35 s of the control appearing (shown,
// or interactable again) is swallowed with a trace line, as is one whose finger was already
// down when it appeared; later presses fire.
TEST_F(UiFixture, AControlIgnoresAPressSoonAfterItAppearsOrFromAFingerAlreadyDown) {
  int presses = 0;
  Button* b = AddButton("NextLevelButton", {0, 0}, {300, 150}, &presses);
  const Vec2 centre = At({0, 0});
  struct Case {
    double after;  // seconds from the frame it appeared to the finger's down
    bool fires;
  };
  constexpr double kFrame = 1.0 / 60;
  for (const Case c : {Case{kFrame, false}, Case{0.12, false}, Case{0.34, false}, Case{0.36, true},
                       Case{2, true}}) {
    SCOPED_TRACE(c.after);
    b->gameObject()->SetActive(false);
    Frame();
    b->gameObject()->SetActive(true);
    Frame();  // the frame it appeared in
    const int before = presses;
    const size_t guarded = Trace::Events("guarded").size();
    if (c.after > kFrame) world.Step(c.after - kFrame);
    Input::FingerDown(0, centre);  // taken in the next frame, `after` from the one it appeared
    Input::FingerUp(0, centre);
    Frame();
    Frame();
    EXPECT_EQ(presses - before, c.fires ? 1 : 0);
    EXPECT_EQ(Trace::Events("guarded").size() - guarded, c.fires ? 0u : 1u);
  }
  EXPECT_EQ(Trace::Events("guarded").back()["name"], "NextLevelButton");

  // Shown under a finger that is down, lifted a second later: nothing.
  b->gameObject()->SetActive(false);
  Frame();
  Input::FingerDown(0, centre);
  Frame();
  b->gameObject()->SetActive(true);
  world.Step(1);
  Input::FingerUp(0, centre);
  Frame();
  // Held on it while it was made inert and then usable again: nothing either.
  world.Step(1);
  Input::FingerDown(0, centre);
  Frame();
  b->interactable = false;
  Frame();
  b->interactable = true;
  world.Step(1);
  Input::FingerUp(0, centre);
  Frame();
  EXPECT_EQ(presses, 2);
  world.Step(1);
  // What the fixtures and scripts wait for: the time left before it takes a press.
  EXPECT_NEAR(*ui.SecondsUntilPressable("NextLevelButton"), 0, 1e-9);
  b->gameObject()->SetActive(false);
  Frame();
  EXPECT_FALSE(ui.SecondsUntilPressable("NextLevelButton"));
  b->gameObject()->SetActive(true);
  Frame();
  EXPECT_NEAR(*ui.SecondsUntilPressable("NextLevelButton"), 0.35, 1e-6);
}

}  // namespace
}  // namespace denim
