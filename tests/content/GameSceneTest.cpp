// The game scene drawn: what the player sees at the places of a level.
#include "content/GameScene.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "game/LevelManager.h"
#include "platform/render/ParticleSystem.h"
#include "support/GameUiFixture.h"
#include "ui/UIManager.h"

namespace denim {
namespace {

class DrawnGame : public test::GameUiFixture {
 protected:
  void SetUp() override { Open(true); }

  // Pixels whose channels differ by more than `tolerance` in sum.
  static int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                       int tolerance = 24) {
    int n = 0;
    for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3) {
      int d = 0;
      for (size_t c = 0; c < 3; ++c) d += std::abs(int(a[i + c]) - int(b[i + c]));
      n += d > tolerance;
    }
    return n;
  }

  // The pooled bursts that are playing.
  std::vector<ParticleSystem*> LiveBursts() {
    std::vector<ParticleSystem*> out;
    Transform* pool = Find("ObjectPool")->transform();
    for (int i = 0; i < pool->ChildCount(); ++i) {
      auto* p = pool->GetChild(i)->gameObject()->GetComponent<ParticleSystem>();
      if (p && p->gameObject()->activeInHierarchy() && !p->Simulation().Particles().empty()) {
        out.push_back(p);
      }
    }
    return out;
  }
};

TEST_F(DrawnGame, TheOnStageBurstPlaysInFrontOfTheCatwalkCamera) {
  LoadGame();
  Press("StartButton");
  Seconds(0.5);
  // Straight through the stages: the next button hides itself, and the sticker and painting
  // stages would only show it again after their work.
  for (int i = 0; i < 3; ++i) {
    LevelManager::instance->OnNextButtonPressed();
    Seconds(0.2);
  }
  // The catwalk sequence brings her on stage 0.55 s after the last press; the confetti is
  // then some 0.3 s in the air.
  Seconds(0.5);
  ASSERT_TRUE(Find("CatwalkStage")->activeInHierarchy());
  std::vector<ParticleSystem*> bursts = LiveBursts();
  ASSERT_EQ(bursts.size(), 1u);

  const Camera& camera = *Camera::main;
  int inView = 0, total = 0;
  for (const Particle& p : bursts[0]->Simulation().Particles()) {
    const Vec3 s = camera.WorldToScreenPoint(p.position);
    inView += s.z > 0 && s.x >= 0 && s.x < kWidth && s.y >= 0 && s.y < kHeight;
    ++total;
  }
  EXPECT_GT(inView, total / 2) << inView << " of " << total << " particles on screen";

  // The frame as rendered, against the same frame drawn again without the burst.
  const std::vector<uint8_t> with = Screen();
  bursts[0]->SetEnabled(false);
  renderer->RenderFrame(world);
  const std::vector<uint8_t> without = Screen();
  bursts[0]->SetEnabled(true);
  EXPECT_GT(Differing(with, without), 100);
}

TEST_F(DrawnGame, TheFadeToWhiteCoversTheSharePanel) {
  LoadGame();
  Seconds(0.6);  // the fade from white is over
  UIManager& m = *UIManager::instance;
  m.ShowEndScreenShare();
  m.FadeINCall();
  Seconds(0.6);
  const std::vector<uint8_t> rgb = Screen();
  int dark = 0;
  for (uint8_t c : rgb) dark += c < 235;
  EXPECT_EQ(dark, 0);
}

}  // namespace
}  // namespace denim
