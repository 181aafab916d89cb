#include "audio/TextEffect.h"

#include <gtest/gtest.h>

#include "platform/RectTransform.h"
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

TEST_F(Words, ASecondTextEffectStaysUnregisteredAndNoPhrasesIsAnAuthoringError) {
  LoadGame();
  TextEffect* first = TextEffect::instance.Get();
  SceneObject* o = world.CreateObject("TextEffect2");
  o->AddComponent<TextEffect>();
  Frames(1);
  EXPECT_EQ(TextEffect::instance.Get(), first);
  EXPECT_NE(world.Find("TextEffect2", true), nullptr);  // left alone
  first->textEffectData = std::make_shared<const TextEffectData>();
  world.Guard(first, "press", [first] { first->Play(); });
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("textEffectData has no phrases"), std::string::npos);
  EXPECT_FALSE(first->holder->gameObject()->activeSelf());
}

}  // namespace
}  // namespace denim
