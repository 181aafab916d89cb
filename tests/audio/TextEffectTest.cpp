#include "audio/TextEffect.h"

#include <gtest/gtest.h>

#include "platform/RectTransform.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Text.h"
#include "support/GameFixture.h"

namespace denim {
namespace {

using test::GameFixture;

class Words : public GameFixture {};

TEST_F(Words, AWordShowsForTwoSecondsAndASecondPlaySharesTheHolder) {
  LoadGame();
  TextEffect& words = *TextEffect::instance;
  SceneObject* holder = words.holder->gameObject();
  words.Play();
  EXPECT_TRUE(holder->activeSelf());
  const std::string first = words.effectText->text;
  EXPECT_FALSE(first.empty());
  const Vec2 at = words.holder->anchoredPosition;
  EXPECT_GE(at.x, -250);
  EXPECT_LT(at.x, 250);
  EXPECT_GE(at.y, -325);
  EXPECT_LT(at.y, 400);
  Seconds(1);
  words.Play("Wow!");
  EXPECT_EQ(words.effectText->text, "Wow!");
  Seconds(1.05);  // the first play's 2 s end here and hide the second word early
  EXPECT_FALSE(holder->activeSelf());
}

TEST_F(Words, ASecondTextEffectStaysUnregistered) {
  LoadGame();
  TextEffect* first = TextEffect::instance.Get();
  SceneObject* o = world.CreateObject("TextEffect2");
  o->AddComponent<TextEffect>();
  Frames(1);
  EXPECT_EQ(TextEffect::instance.Get(), first);
  EXPECT_NE(world.Find("TextEffect2", true), nullptr);  // left alone
}

// An empty list stops the play at the step that draws from it: what came before is done,
// nothing after it (no burst, no hiding).
TEST_F(Words, AnEmptyListStopsThePlayAtItsStep) {
  LoadGame();
  TextEffect& words = *TextEffect::instance;
  SceneObject* holder = words.holder->gameObject();
  const auto phrases = words.textEffectData;
  const auto bursts = words.wordsBgParticles;

  words.effectText->SetText("before");
  words.textEffectData = std::make_shared<const TextEffectData>();
  world.Guard(&words, "press", [&words] { words.Play(); });
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("textEffectData has no phrases"), std::string::npos);
  EXPECT_TRUE(holder->activeSelf());  // step 1 done
  EXPECT_EQ(words.effectText->text, "before");

  holder->SetActive(false);
  words.textEffectData = phrases;
  words.wordsBgParticles.clear();
  words.holder->SetAnchoredPosition({999, 999});
  world.Guard(&words, "press", [&words] { words.Play(); });
  ASSERT_EQ(Errors().size(), 2u);
  EXPECT_NE(Errors()[1].find("wordsBgParticles is empty"), std::string::npos);
  EXPECT_TRUE(holder->activeSelf());
  EXPECT_NE(words.effectText->text, "before");  // a phrase was drawn
  EXPECT_LT(words.holder->anchoredPosition.x, 250);
  for (const auto& b : bursts) EXPECT_FALSE(b->isPlaying());
  Seconds(2.5);
  EXPECT_TRUE(holder->activeSelf());  // the hiding sequence never started
}

}  // namespace
}  // namespace denim
