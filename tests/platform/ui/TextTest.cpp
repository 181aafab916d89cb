#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/Camera.h"
#include "platform/RectTransform.h"
#include "platform/Trace.h"
#include "platform/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/UiSystem.h"

namespace denim {
namespace {

class TextFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Camera::SetScreenSize(540, 960);
    Trace::CaptureToMemory();
    SceneObject* c = world.CreateObject("Canvas");
    c->AddComponent<Canvas>();
    SceneObject* o = world.CreateObject("LevelText", c->transform());
    o->AddComponent<RectTransform>()->sizeDelta = {600, 120};
    label = o->AddComponent<Text>();
  }
  void TearDown() override {
    Trace::Close();
    Fonts::SetTextFontPath(Fonts::DefaultTextFontPath());
  }
  void Draw() { ui.BuildDrawList(list); }

  World world;
  UiSystem ui{world};
  Text* label = nullptr;
  UiDrawList list;
};

TEST_F(TextFixture, TracesEachChangeAndRendersOnlyOnChange) {
  label->SetText("Customer 1");
  label->SetText("Customer 1");  // same text: no event
  Draw();
  Draw();
  EXPECT_EQ(label->RenderCount(), 1);
  ASSERT_NE(label->RenderedTexture(), nullptr);
  EXPECT_FALSE(Fonts::IsPlaceholder(label->RenderedTexture()));
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_EQ(list.commands[0].texture, label->RenderedTexture());
  // Glyphs are white; the label's colour tints the vertices instead of re-rendering.
  label->color = Color(1, 0, 0);
  Draw();
  EXPECT_EQ(label->RenderCount(), 1);
  EXPECT_EQ(list.vertices[0].color, Color(1, 0, 0));

  label->SetText("Customer 2");
  label->text = "Customer 3";  // a direct write is traced at the next pass
  Draw();
  EXPECT_EQ(label->RenderCount(), 2);
  label->fontSize = 60;  // style change: re-render, no text event
  Draw();
  EXPECT_EQ(label->RenderCount(), 3);
  Camera::SetScreenSize(1080, 1920);  // a new scale re-renders for crisp glyphs
  Draw();
  EXPECT_EQ(label->RenderCount(), 4);

  auto ev = Trace::Events("text");
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0]["name"], "LevelText");
  EXPECT_EQ(ev[0]["text"], "Customer 1");
  EXPECT_EQ(ev[1]["text"], "Customer 2");
  EXPECT_EQ(ev[2]["text"], "Customer 3");
}

TEST_F(TextFixture, AlignmentPlacesTheGlyphsInTheRect) {
  label->SetText("12");
  label->wrap = false;
  label->alignment = TextAnchor::MiddleLeft;
  Draw();
  ASSERT_EQ(list.vertices.size(), 6u);
  // The quad covers the ink alone; where the glyph texture's own edges land follows from its
  // texture coordinates (one texel a pixel).
  const float width = static_cast<float>(label->RenderedTexture()->width());
  auto textureLeft = [&] { return list.vertices[0].position.x - list.vertices[0].uv.x * width; };
  auto textureRight = [&] {
    return list.vertices[1].position.x + (1 - list.vertices[1].uv.x) * width;
  };
  // The rectangle is 600 units wide at scale 0.5, centred: its left edge is at 270 - 150.
  EXPECT_NEAR(textureLeft(), 120, 0.5f);
  label->alignment = TextAnchor::MiddleRight;
  Draw();
  EXPECT_NEAR(textureRight(), 420, 0.5f);
  EXPECT_EQ(label->RenderCount(), 1);  // unwrapped: alignment alone does not re-render
}

// Only the texels with ink are drawn: the see-through rest of a wrapped label's texture, as
// wide as its rectangle, would blend to nothing. A label of spaces draws nothing.
TEST_F(TextFixture, OnlyTheInkIsDrawn) {
  label->SetText("Next");
  Draw();
  ASSERT_EQ(list.vertices.size(), 6u);
  const Texture& t = *label->RenderedTexture();
  const Vec2 uv0 = list.vertices[0].uv, uv1 = list.vertices[2].uv;
  EXPECT_LT((uv1.x - uv0.x) * (uv1.y - uv0.y), 0.8f);  // a good part is left out
  for (int y = 0; y < t.height(); ++y) {
    for (int x = 0; x < t.width(); ++x) {
      const float u = (x + 0.5f) / t.width(), v = (y + 0.5f) / t.height();
      const bool drawn = u > uv0.x && u < uv1.x && v > uv0.y && v < uv1.y;
      // Drawn texels include a rim of clear ones around the ink, for bilinear reads.
      if (drawn) continue;
      ASSERT_EQ(t.GetPixel(x, y).a, 0) << x << " " << y;
    }
  }
  label->SetText("   ");
  Draw();
  EXPECT_TRUE(list.vertices.empty());
}

TEST_F(TextFixture, MissingFontGivesAPlaceholderAndOneLogLine) {
  Fonts::SetTextFontPath("/nonexistent/font.ttf");
  label->SetText("hello");
  Draw();
  ASSERT_NE(label->RenderedTexture(), nullptr);
  EXPECT_TRUE(Fonts::IsPlaceholder(label->RenderedTexture()));
  label->SetText("again");
  Draw();
  EXPECT_EQ(Trace::Events("error").size(), 1u);
  // A missing emoji font gives the placeholder picture too.
  Fonts::SetEmojiFontPath("/nonexistent/emoji.ttf");
  TexturePtr e = Fonts::RenderEmoji("\U0001F525", 64);
  Fonts::SetEmojiFontPath("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf");
  ASSERT_TRUE(e);
  EXPECT_TRUE(Fonts::IsPlaceholder(e.get()));
  EXPECT_EQ(e->width(), 64);
}

TEST_F(TextFixture, BestFitShrinksALongLine) {
  label->bestFit = true;
  label->fontSize = 100;
  label->SetText("a very long line of text that cannot fit");
  Draw();
  ASSERT_NE(label->RenderedTexture(), nullptr);
  EXPECT_LE(label->RenderedTexture()->width(), 300 + 1);  // 600 units at scale 0.5
}

// A start draws its emoji on warm-up threads while the scene's labels are drawn on its own.
TEST_F(TextFixture, ThreadsDrawingAtOnceGetWhatOneThreadGets) {
  const TexturePtr text = Fonts::RenderText("Customer 12", 48);
  const TexturePtr emoji = Fonts::RenderEmoji("\U0001F525", 96);
  ASSERT_TRUE(text && emoji);
  ASSERT_FALSE(Fonts::IsPlaceholder(emoji.get()));
  std::vector<int> same(6, 0);
  std::vector<std::thread> threads;
  for (int k = 0; k < 6; ++k) {
    threads.emplace_back([&, k] {
      for (int i = 0; i < 4; ++i) {
        const TexturePtr t =
            k % 2 ? Fonts::RenderEmoji("\U0001F525", 96) : Fonts::RenderText("Customer 12", 48);
        const TexturePtr& want = k % 2 ? emoji : text;
        if (t && t->Pixels() == want->Pixels()) ++same[static_cast<size_t>(k)];
        Fonts::MeasureText("Customer 12", 40 + i);
        Trace::Emit("drawn", {{"thread", k}});
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(same, std::vector<int>(6, 4));
  EXPECT_EQ(Trace::Events("drawn").size(), 24u);
}

}  // namespace
}  // namespace denim
