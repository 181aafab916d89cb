#include "content/Pictures.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/ContentError.h"
#include "platform/ui/Fonts.h"
#include "support/PngDump.h"

namespace denim {
namespace {

std::vector<SpritePtr>& Sheet() {
  static std::vector<SpritePtr> all;
  return all;
}

int OpaquePixels(const Texture& t) {
  int n = 0;
  for (int y = 0; y < t.height(); ++y) {
    for (int x = 0; x < t.width(); ++x) n += t.GetPixel(x, y).a > 0.5f ? 1 : 0;
  }
  return n;
}

void ExpectPicture(const SpritePtr& s, const std::string& name) {
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->texture);
  EXPECT_FALSE(Fonts::IsPlaceholder(s->texture.get())) << name;
  const int opaque = OpaquePixels(*s->texture);
  const int total = s->texture->width() * s->texture->height();
  EXPECT_GT(opaque, total / 20) << name;
  EXPECT_LT(opaque, total) << name << " should keep transparent margins";
  test::DumpPng(*s->texture, name);
  Sheet().push_back(s);
}

TEST(Pictures, StickersAndBurstsComeFromTheEmojiFont) {
  for (int i = 0; i < Pictures::kStickerCount; ++i) {
    ExpectPicture(Pictures::Sticker(i), std::string("sticker_") + Pictures::StickerName(i));
  }
  for (int i = 0; i < Pictures::kBurstCount; ++i)
    ExpectPicture(Pictures::Burst(i), "burst" + std::to_string(i));
  // Colour, not a white mask: the fire sticker is mostly warm.
  const Texture& fire = *Pictures::Sticker(0)->texture;
  const Color mid = fire.GetPixel(64, 50);
  EXPECT_GT(mid.r, mid.b);
  EXPECT_THROW(Pictures::Sticker(6), ContentError);
  EXPECT_THROW(Pictures::Burst(-1), ContentError);
}

TEST(Pictures, ShapesAndIconsAreDrawnAndCached) {
  ExpectPicture(Pictures::RoundedRect(), "rounded_rect");
  ExpectPicture(Pictures::Circle(), "circle");
  ExpectPicture(Pictures::Ring(), "ring");
  ExpectPicture(Pictures::Coin(), "coin");
  ExpectPicture(Pictures::Heart(), "heart");
  ExpectPicture(Pictures::Gear(), "gear");
  for (int i = 0; i < Pictures::kStageIconCount; ++i)
    ExpectPicture(Pictures::StageIcon(i), "stage" + std::to_string(i));
  ExpectPicture(Pictures::Check(), "check");
  ExpectPicture(Pictures::FlipArrow(), "flip_arrow");
  ExpectPicture(Pictures::Hand(), "hand");
  ExpectPicture(Pictures::Cloud(), "cloud");
  ExpectPicture(Pictures::JeansSilhouette(), "jeans_silhouette");
  EXPECT_EQ(Pictures::Coin(), Pictures::Coin());
  EXPECT_EQ(Pictures::RoundedRect()->border, Vec4(48, 48, 48, 48));
  // Anti-aliased: the circle's edge has partial coverage.
  const Texture& circle = *Pictures::Circle()->texture;
  bool partial = false;
  for (int x = 0; x < circle.width(); ++x) {
    const float a = circle.GetPixel(x, 20).a;
    partial = partial || (a > 0.05f && a < 0.95f);
  }
  EXPECT_TRUE(partial);
}

// What the rounded card promises is opaque white, for drawing it untextured, is so in every
// texel, and the promise reaches out to the anti-aliased rim.
TEST(Pictures, WhatTheCardCallsSolidIsOpaqueWhite) {
  const Sprite& card = *Pictures::RoundedRect();
  const Texture& t = *card.texture;
  int promised = 0, broken = 0;
  for (int y = 0; y < t.height(); ++y) {
    for (int x = 0; x < t.width(); ++x) {
      if (!card.PromisesSolid(x, y)) continue;
      ++promised;
      broken += t.GetPixel(x, y) == Color::White() ? 0 : 1;
    }
  }
  EXPECT_EQ(broken, 0);
  // All but the four corners' patches and the rim.
  EXPECT_GT(promised, t.width() * t.height() * 4 / 10);
  EXPECT_FALSE(card.PromisesSolid(64, 0));  // the rim itself
}

// The game scene's build makes pictures on other threads while it asks for them itself: every
// caller must get the one picture, however the makes overlap.
TEST(Pictures, MadeOnManyThreadsAtOnceTheyAreStillOnePicture) {
  std::vector<SpritePtr> got(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < got.size(); ++i) {
    threads.emplace_back([&got, i] { got[i] = Pictures::Cloud(); });
  }
  for (std::thread& t : threads) t.join();
  for (const SpritePtr& s : got) EXPECT_EQ(s, Pictures::Cloud());
}

// Every picture so far on one grey sheet, 8 a row in 170 px cells, for a look.
TEST(Pictures, ContactSheet) {
  if (!std::getenv("DENIM_DUMP_DIR")) GTEST_SKIP();
  const int cell = 170, cols = 8;
  const int rows = static_cast<int>((Sheet().size() + cols - 1) / cols);
  Texture sheet(cell * cols, cell * std::max(1, rows));
  sheet.Fill(Color::Hex(0x8FA3B8));
  for (size_t i = 0; i < Sheet().size(); ++i) {
    const Texture& t = *Sheet()[i]->texture;
    const int ox = static_cast<int>(i % cols) * cell,
              oy = (rows - 1 - static_cast<int>(i / cols)) * cell;
    const float k = std::min(1.0f, 160.0f / static_cast<float>(std::max(t.width(), t.height())));
    for (int y = 0; y < 160; ++y) {
      for (int x = 0; x < 160; ++x) {
        const Color c = t.Sample(Vec2((x + 0.5f) / (t.width() * k), (y + 0.5f) / (t.height() * k)));
        if (x >= t.width() * k || y >= t.height() * k || c.a <= 0) continue;
        sheet.SetPixel(ox + x, oy + y,
                       Blend(sheet.GetPixel(ox + x, oy + y), Color(c.r, c.g, c.b, 1), c.a));
      }
    }
  }
  test::DumpPng(sheet, "sheet");
}

TEST(Pictures, DenimIsAnOpaqueLightTwill) {
  TexturePtr d = Pictures::Denim();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->width(), 512);
  EXPECT_EQ(OpaquePixels(*d), 512 * 512);
  // The twill varies along the diagonal but repeats every 6 px.
  float lo = 1, hi = 0;
  for (int i = 0; i < 6; ++i) {
    const float v = d->GetPixel(100 + i, 200).r;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_GT(hi - lo, 0.05f);
  EXPECT_GT(lo, 0.5f);  // light enough to be tinted by a jeans colour
  test::DumpPng(*d, "denim");
}

}  // namespace
}  // namespace denim
