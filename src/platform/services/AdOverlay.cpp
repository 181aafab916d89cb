/*
 * Builds one canvas holding a banner strip, a debugger card and a full-screen ad card, then only
 * switches their active flags, texts, colours and pictures. ShowCard, SetBanner and ShowDebugger
 * first call Ensure, which runs Build when the root is gone; the hide and query methods just test
 * their refs and do nothing, or answer false, when there is no object. The caller drives the
 * countdown through SetCountdown between ShowCard and HideCard. Presses leave through the
 * callbacks in presses_.
 */
#include "platform/services/AdOverlay.h"

#include <cmath>

#include "platform/AssetCache.h"
#include "platform/Heap.h"
#include "platform/RectTransform.h"
#include "platform/World.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Painter.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace denim {

namespace {
const Color kBackdrop = Color(0.09f, 0.07f, 0.13f, 0.94f);
const Color kInk = Color::Hex(0x3B2A47);
const Color kMuted = Color::Hex(0x8C7C99);
const Color kAccent = Color::Hex(0xFF6F9F);
const Color kBadge = Color::Hex(0xFFD24D);

// The ad's pictures are painted once and kept in the asset cache, as the game's own are: the
// overlay is built at every start.
TexturePtr Cached(const char* name, const std::function<void(Texture&)>& paint, int w = 128,
                  int h = 128) {
  return AssetCache::GetTexture(name, "1", [&] {
    auto t = std::make_shared<Texture>(w, h);
    t->name = name;
    // White at zero alpha rather than black, so that filtering along a shape's edge mixes in white
    // and leaves no dark fringe.
    t->Fill(Color(1, 1, 1, 0));
    paint(*t);
    t->Apply();
    return t;
  });
}

// One white sprite serves the cards and pills alike; each Image tints it with its own colour. It
// is made at the first call and then kept.
SpritePtr Rounded() {
  static SpritePtr sprite = [] {
    TexturePtr t = Cached("ad_rounded", [](Texture& t) {
      Painter(t).RoundedRect(Rect(0, 0, 128, 128), 44, Color::White());
    });
    SpritePtr s = Sprite::FromTexture(t, "ad_rounded");
    // The 48 px borders reach past the 44 px corner radius, so slicing keeps the curves whole and
    // stretches only the middle 128 - 2 * 48 = 32 px.
    s->border = {48, 48, 48, 48};
    return s;
  }();
  return sprite;
}

SpritePtr Round() {
  static SpritePtr sprite = [] {
    TexturePtr t = Cached("ad_round", [](Texture& t) {
      // Radius 63 about the centre 64 leaves a pixel free at the sides for the smooth edge.
      Painter(t).Circle({64, 64}, 63, Color::White());
    });
    return Sprite::FromTexture(t, "ad_round");
  }();
  return sprite;
}

// The placeholder ad's picture: a sky, a sun and a pair of jeans on a line.
// Read from the cache at each showing, not kept between ads.
SpritePtr AdArt() {
  // Half of the 780 x 620 AdArt element in Build, so the picture scales by two without distortion;
  // change both together. Being constexpr, w and h can be used in the lambdas below without a
  // capture.
  constexpr int w = 390, h = 310;
  TexturePtr t = Cached(
      "ad_art",
      [](Texture& t) {
        Painter p(t);
        // y grows upwards here: the gradient goes from pink at y = 0 to pale blue at y = 310, and
        // the waistband at 236 is above the hems at 40.
        p.Fill([](Vec2 q) { return Sdf::Box(q, Rect(0, 0, w, h), 22); }, Rect(0, 0, w, h),
               [](Vec2 q) { return Blend(Color::Hex(0xFFD9E6), Color::Hex(0x9FD3FF), q.y / h); });
        p.Circle({318, 246}, 36, Color::Hex(0xFFC857));
        p.Line({30, 236}, {360, 236}, 3, Color::Hex(0x6C5A7A));
        const Color denim = Color::Hex(0x3F5E9C);
        const Color seam = Color::Hex(0xF2B84B);
        // Waistband, then the two legs flaring a little towards the hem.
        p.Polygon({{140, 236}, {250, 236}, {252, 210}, {138, 210}}, denim);
        p.Polygon({{138, 212}, {196, 212}, {190, 40}, {126, 40}}, denim);
        p.Polygon({{194, 212}, {252, 212}, {264, 40}, {200, 40}}, denim);
        p.Line({195, 208}, {195, 150}, 2, seam);
        p.Line({150, 60}, {150, 200}, 2, Color::Hex(0x2C4577));
        p.Line({240, 60}, {240, 200}, 2, Color::Hex(0x2C4577));
        p.Circle({150, 236}, 8, Color::Hex(0xFF6F9F));
        p.Circle({240, 236}, 8, Color::Hex(0xFF6F9F));
        p.Polyline({{150, 200}, {172, 200}, {172, 180}, {150, 186}}, 2, seam);
        p.Polyline({{240, 200}, {218, 200}, {218, 180}, {240, 186}}, 2, seam);
      },
      w, h);
  return Sprite::FromTexture(t, "ad_art");
}

// Where an element sits in its parent. The defaults put 100 x 100 units at the centre; Build
// passes {} where Stretch then takes over.
struct Place {
  Vec2 anchor{0.5f, 0.5f};
  Vec2 pos{0, 0};
  Vec2 size{100, 100};
  Vec2 pivot{0.5f, 0.5f};
};

RectTransform* Element(const std::string& name, Transform* parent, const Place& p) {
  SceneObject* o = World::Current().CreateObject(name, parent);
  auto* r = o->AddComponent<RectTransform>();
  // Both anchors are the same point, so sizeDelta is the element's whole size, whatever the size
  // of its parent.
  r->SetAnchors(p.anchor, p.anchor, p.pivot);
  r->sizeDelta = p.size;
  r->SetAnchoredPosition(p.pos);
  return r;
}

Image* Card(const std::string& name, Transform* parent, const Place& p, Color color) {
  auto* image = Element(name, parent, p)->gameObject()->AddComponent<Image>();
  image->sprite = Rounded();
  image->type = ImageType::Sliced;
  image->color = color;
  return image;
}

Text* Label(const std::string& name, Transform* parent, const Place& p, const std::string& text,
            int size, Color color, TextAnchor align = TextAnchor::MiddleCenter) {
  auto* label = Element(name, parent, p)->gameObject()->AddComponent<Text>();
  label->text = text;
  label->fontSize = size;
  label->color = color;
  label->alignment = align;
  // Labels lie over buttons, so they must not catch the press meant for the face beneath.
  label->raycastTarget = false;
  return label;
}

// Returns the face's object. The label is its child, so switching that one object shows or hides
// the whole button.
SceneObject* PillButton(const std::string& name, Transform* parent, const Place& p,
                        const std::string& text, Color color, std::function<void()> onClick) {
  Image* face = Card(name, parent, p, color);
  auto* button = face->gameObject()->AddComponent<Button>();
  button->onClick.AddListener([onClick] {
    if (onClick) onClick();
  });
  // The font is 42% of the pill's height, cut to a whole number: a height of 130 gives 54.6, so
  // 54.
  Label(name + "Label", face->transform(), Place{{0.5f, 0.5f}, {0, 2}, p.size}, text,
        static_cast<int>(p.size.y * 0.42f), Color::White());
  return face->gameObject();
}

// Every format but the interstitial gets the reward line, the same split SetCountdown uses for the
// skip button.
std::string Headline(AdFormat format) {
  if (format == AdFormat::Interstitial) return "Fresh denim, every season";
  return "Watch to the end for your reward";
}
}  // namespace

AdOverlay::AdOverlay(Presses presses) : presses_(std::move(presses)) {
  // Only names are registered here; the objects wait for Ensure. A name must stay the same as the
  // one Build gives its object.
  for (const char* name : {"AdOverlay", "BannerAd", "AdSkipButton", "AdLearnMoreButton",
                           "MediationDebugger", "MediationDebuggerCloseButton"}) {
    UiSystem::TrackVisibility(name);
  }
}

AdOverlay::~AdOverlay() {
  // The button handlers hold `this` and scene loads spare the root, so nothing else would remove
  // them when the overlay goes. Without a World there is nothing left to destroy.
  if (SceneObject* root = root_.Get(); root && World::CurrentOrNull()) Destroy(root);
}

void AdOverlay::Ensure() {
  // The root stands for the whole overlay: Build sets the other refs in the same pass, to objects
  // beneath it.
  if (root_ && World::CurrentOrNull()) return;
  Build();
}

// Order of creation is order of drawing: banner, debugger, then the ad card on top. Each of the
// three is left inactive, so a fresh build shows nothing until a Show call or SetBanner.
void AdOverlay::Build() {
  World& w = World::Current();
  SceneObject* root = w.CreateObject("AdScreens");
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>()->sortingOrder = kSortingOrder;
  w.DontDestroyOnLoad(root);
  root_ = root;
  Transform* canvas = root->transform();

  // The banner first, so a full-screen card covers it.
  RectTransform* banner =
      Element("BannerAd", canvas, {{0.5f, 0}, {0, 0}, {0, kBannerHeight}, {0.5f, 0}});
  // Element pins to a single point, so the anchors are widened here to the whole bottom edge. With
  // them apart in x, a sizeDelta.x of 0 means the full canvas width, while y stays the plain
  // height.
  banner->SetAnchors({0, 0}, {1, 0}, {0.5f, 0});
  banner->sizeDelta = {0, kBannerHeight};
  auto* strip = banner->gameObject()->AddComponent<Image>();
  strip->color = Color::White();
  banner->gameObject()->AddComponent<Button>()->onClick.AddListener([this] {
    if (presses_.banner) presses_.banner();
  });
  auto* edge = Element("BannerAdEdge", banner->transform(), {{0.5f, 1}, {0, 0}, {0, 4}, {0.5f, 1}})
                   ->gameObject()
                   ->AddComponent<Image>();
  edge->rectTransform()->SetAnchors({0, 1}, {1, 1}, {0.5f, 1});
  edge->rectTransform()->sizeDelta = {0, 4};
  edge->color = Color::Hex(0xE3D6E8);
  edge->raycastTarget = false;
  Card("BannerAdBadge", banner->transform(), {{0, 0.5f}, {36, 0}, {96, 64}, {0, 0.5f}}, kBadge);
  Label("BannerAdBadgeLabel", banner->transform(), {{0, 0.5f}, {36, 2}, {96, 64}, {0, 0.5f}}, "Ad",
        38, kInk);
  Label("BannerAdText", banner->transform(), {{0.5f, 0.5f}, {50, 18}, {760, 60}},
        "Stitch & Story: jeans made to last", 40, kInk);
  Label("BannerAdSubtext", banner->transform(), {{0.5f, 0.5f}, {50, -34}, {760, 44}},
        "Simulated ad network - tap to learn more", 30, kMuted);
  banner_ = banner->gameObject();
  bannerImage_ = strip;
  banner->gameObject()->SetActive(false);

  // The debugger under the full-screen card: a shown ad stays on top of everything.
  RectTransform* dbg = Element("MediationDebugger", canvas, {});
  dbg->Stretch();
  // The shade lets presses through, so the game's own debugger button still reaches it.
  auto* shade = dbg->gameObject()->AddComponent<Image>();
  shade->color = Color(0.09f, 0.07f, 0.13f, 0.6f);
  shade->raycastTarget = false;
  Image* panel = Card("MediationDebuggerCard", dbg->transform(),
                      {{0.5f, 0.5f}, {0, 60}, {980, 1100}}, Color::White());
  Transform* p = panel->transform();
  Label("MediationDebuggerTitle", p, {{0.5f, 1}, {0, -80}, {900, 90}}, "Mediation Debugger", 60,
        kInk);
  // Build can run again after a World has ended; without this the new rows would queue behind ten
  // dead refs, and ShowDebugger would write the first lines to those.
  debuggerRows_.clear();
  // Rows are 66 high at steps of 74. The last starts 170 + 9 * 74 = 836 below the card's top and
  // ends at 902; the close button begins at 1100 - 175 = 925, so an eleventh row would run into
  // it.
  for (int i = 0; i < kDebuggerRows; ++i) {
    debuggerRows_.push_back(Label("MediationDebuggerRow" + std::to_string(i), p,
                                  {{0, 1}, {60, -170 - 74.0f * i}, {880, 66}, {0, 1}}, "", 34,
                                  i < 2 ? kMuted : kInk, TextAnchor::MiddleLeft));
  }
  PillButton("MediationDebuggerCloseButton", p, {{0.5f, 0}, {0, 110}, {420, 130}}, "Close", kAccent,
             [this] {
               if (presses_.debuggerClose) presses_.debuggerClose();
             });
  debugger_ = dbg->gameObject();
  dbg->gameObject()->SetActive(false);

  // Created last, so it covers both the banner and an open debugger.
  RectTransform* overlay = Element("AdOverlay", canvas, {});
  overlay->Stretch();
  overlay->gameObject()->AddComponent<Image>()->color = kBackdrop;  // blocks the game's UI
  Transform* o = overlay->transform();
  Image* card = Card("AdCard", o, {{0.5f, 0.5f}, {0, 40}, {900, 1320}}, Color::White());
  Transform* c = card->transform();
  Card("AdBadge", c, {{0, 1}, {48, -48}, {110, 70}, {0, 1}}, kBadge);
  Label("AdBadgeLabel", c, {{0, 1}, {48, -50}, {110, 70}, {0, 1}}, "Ad", 42, kInk);
  kind_ = Label("AdKind", c, {{0.5f, 1}, {0, -84}, {520, 60}}, "", 36, kMuted);
  auto* art = Element("AdArt", c, {{0.5f, 1}, {0, -160}, {780, 620}, {0.5f, 1}})
                  ->gameObject()
                  ->AddComponent<Image>();
  art->raycastTarget = false;
  art_ = art;
  Label("AdArtBrand", c, {{0.5f, 1}, {0, -800}, {780, 80}, {0.5f, 1}}, "Stitch & Story", 64,
        kAccent);
  headline_ = Label("AdHeadline", c, {{0.5f, 0}, {0, 400}, {780, 90}}, "", 48, kInk);
  PillButton("AdLearnMoreButton", c, {{0.5f, 0}, {0, 250}, {520, 130}}, "Learn more", kAccent,
             [this] {
               if (presses_.learnMore) presses_.learnMore();
             });
  skip_ =
      PillButton("AdSkipButton", c, {{0.5f, 0}, {0, 110}, {360, 100}}, "Skip ad", kMuted, [this] {
        if (presses_.skip) presses_.skip();
      });
  Image* ring =
      Card("AdCountdownRing", o, {{1, 1}, {-70, -70}, {140, 140}, {1, 1}}, Color(1, 1, 1, 0.22f));
  // Card gave it the sliced rounded sprite. The circle has no borders to slice by, so it is drawn
  // whole, and the square 140 x 140 size keeps it round.
  ring->sprite = Round();
  ring->type = ImageType::Simple;
  ring->raycastTarget = false;
  ring_ = ring->gameObject();
  countdown_ =
      Label("AdCountdown", o, {{1, 1}, {-70, -72}, {140, 140}, {1, 1}}, "", 60, Color::White());
  // Shares the top right corner with the countdown ring and covers its area; SetCountdown shows
  // one or the other.
  close_ = PillButton("AdCloseButton", o, {{1, 1}, {-60, -60}, {160, 160}, {1, 1}}, "X",
                      Color::Hex(0x4A3453), [this] {
                        if (presses_.close) presses_.close();
                      });
  card_ = overlay->gameObject();
  overlay->gameObject()->SetActive(false);
}

void AdOverlay::ShowCard(AdFormat format) {
  Ensure();
  cardFormat_ = format;
  kind_->SetText(format == AdFormat::Interstitial ? "Sponsored" : "Rewarded video");
  headline_->SetText(Headline(format));
  // Set at each showing because HideCard clears it.
  art_->sprite = AdArt();
  card_->SetActive(true);
  // Any positive number would do: it hides a close button left over from the last ad until the
  // caller passes the real time.
  SetCountdown(1);
}

// The close button and the countdown are exact opposites. Relies on cardFormat_, so ShowCard must
// have set the format first.
void AdOverlay::SetCountdown(double secondsLeft) {
  if (!card_) return;
  const bool done = secondsLeft <= 0;
  close_->SetActive(done);
  countdown_->gameObject()->SetActive(!done);
  ring_->SetActive(!done);
  // Skipping gives up a reward, so an interstitial has no such button.
  skip_->SetActive(!done && cardFormat_ != AdFormat::Interstitial);
  // Rounded up, so the number never reads 0 while time is left: 3 gives "3", 2.1 also "3", and 0.2
  // gives "1".
  if (!done) countdown_->SetText(std::to_string(static_cast<int>(std::ceil(secondsLeft))));
}

void AdOverlay::HideCard() {
  if (!card_) return;
  card_->SetActive(false);
  // An ad every few levels: its texts' and picture's copies, on the CPU and the GPU, go until
  // the next one rather than stay for the run.
  for (Text* text : card_->GetComponentsInChildren<Text>(true)) text->ForgetRendered();
  // Unlike Rounded and Round, AdArt keeps no sprite of its own, so clearing this one lets it go.
  art_->sprite = nullptr;
  // Handed back once the driver has let go of their GPU copies too, before the next level.
  ReturnFreedMemoryAfterFrames();
}

bool AdOverlay::CardShown() const {
  return card_ && card_->activeSelf();
}

// Builds the overlay even when `shown` is false, so a colour set ahead of the first showing is
// kept.
void AdOverlay::SetBanner(bool shown, Color background) {
  Ensure();
  bannerImage_->color = background;
  banner_->SetActive(shown);
}

bool AdOverlay::BannerShown() const {
  return banner_ && banner_->activeSelf();
}

void AdOverlay::ShowDebugger(const std::vector<std::string>& lines) {
  Ensure();
  for (size_t i = 0; i < debuggerRows_.size(); ++i) {
    Text* row = debuggerRows_[i].Get();
    // Rows past the end are blanked, or a shorter list would leave old lines standing: with 6
    // lines, rows 6 to 9 are emptied.
    if (row) row->SetText(i < lines.size() ? lines[i] : "");
  }
  debugger_->SetActive(true);
}

// The rows keep their texts; ShowDebugger rewrites them all.
void AdOverlay::HideDebugger() {
  if (debugger_) debugger_->SetActive(false);
}

bool AdOverlay::DebuggerShown() const {
  return debugger_ && debugger_->activeSelf();
}

}  // namespace denim
