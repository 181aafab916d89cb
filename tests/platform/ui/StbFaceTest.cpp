// The plain-code face against the desktop's font engine: the same labels must lay out the
// same, so a page's HUD sits where the desktop's does.
#include "platform/ui/StbFace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Files.h"
#include "platform/ui/Fonts.h"

namespace denim {
namespace {

// "AV To Wa" sets pairs that fonts commonly kern side by side, so a face that ignored kerning
// would show it there.
const char* const kLabels[] = {"Tap to start",
                               "Next",
                               "Next level",
                               "Great job!",
                               "Fabulous!",
                               "Gorgeous!",
                               "Iconic!",
                               "Love it!",
                               "So chic!",
                               "Stunning!",
                               "Strike a pose!",
                               "Perfect match?",
                               "Take photo",
                               "Share",
                               "Saved to Pictures",
                               "Not shared",
                               "Drop stickers on her jeans",
                               "Front",
                               "Back",
                               "Done",
                               "Replay",
                               "Levels",
                               "Music",
                               "Level 12",
                               "1,250",
                               "0%",
                               "87%",
                               "Designed by me",
                               "Finish a level to start your lookbook",
                               "No video available right now",
                               "Denim Atelier",
                               "AV To Wa",
                               "Customer 3"};

// Loads the desktop's default text font into the face, so both sides work from the same glyphs and
// a difference comes from the code that lays them out or draws them. A fatal failure in SetUp
// keeps the test body from running.
class StbFaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string bytes, error;
    ASSERT_TRUE(Files::ReadAll(Fonts::DefaultTextFontPath(), bytes));
    ASSERT_TRUE(face.Load(std::move(bytes), error)) << error;
  }
  StbFace face;
};

// Line height is compared exactly, unlike the widths: one pixel off would add up over the lines of
// a wrapped label.
TEST_F(StbFaceTest, LineMetricsMatchTheDesktop) {
  for (int px : {12, 20, 33, 48, 100}) {
    const Vec2 desk = Fonts::MeasureText("Hg", px);
    EXPECT_EQ(face.Measure("Hg", px).y, desk.y) << px;
    EXPECT_EQ(face.LineMetrics(px).height, static_cast<int>(desk.y)) << px;
  }
}

// The widths of the game's labels at the sizes the HUD uses, against the desktop's.
TEST_F(StbFaceTest, LabelWidthsMatchTheDesktop) {
  double worst = 0, sum = 0;
  int n = 0, exact = 0;
  for (int px : {24, 40, 64, 100}) {
    for (const char* label : kLabels) {
      const float desk = Fonts::MeasureText(label, px).x;
      const float ours = face.Measure(label, px).x;
      ASSERT_GT(desk, 0) << label;
      const double off = std::abs(ours - desk) / desk;
      // Two pixels or 2%, whichever is larger: a 60-pixel label may be off by 2, a 400-pixel one
      // by 8.
      EXPECT_LE(std::abs(ours - desk), std::max(2.0f, desk * 0.02f)) << label << " at " << px;
      worst = std::max(worst, off);
      sum += off;
      exact += ours == desk;
      ++n;
    }
  }
  std::printf("label widths: worst %.2f%%, mean %.2f%% off, %d of %d exact\n", worst * 100,
              sum / n * 100, exact, n);
}

// Where the ink lands: the rendered label's alpha against the desktop's, texel by texel.
TEST_F(StbFaceTest, RenderedLabelsCoverTheSameTexels) {
  double worst = 0;
  for (const char* label : {"Tap to start", "Great job!", "Level 12"}) {
    const TexturePtr desk = Fonts::RenderText(label, 48);
    const TexturePtr ours = face.Render(label, 48);
    ASSERT_TRUE(desk && ours);
    // The loops below walk the desktop's width and height over both textures, so the sizes have to
    // match first.
    ASSERT_EQ(ours->width(), desk->width()) << label;
    ASSERT_EQ(ours->height(), desk->height()) << label;
    double diff = 0, ink = 0;
    for (int y = 0; y < desk->height(); ++y) {
      for (int x = 0; x < desk->width(); ++x) {
        // The ratio of diff to ink is relative to the glyphs and not to the empty texture around
        // them: 100 off against 1000 of ink is 0.1 and passes, 200 is 0.2 and fails. Red has to be
        // 1 even where alpha is 0, so the texture is white all over.
        diff += std::abs(ours->GetPixel(x, y).a - desk->GetPixel(x, y).a);
        ink += desk->GetPixel(x, y).a;
        EXPECT_EQ(ours->GetPixel(x, y).r, 1.0f);
      }
    }
    // Hinting moves edges by a fraction of a texel: a small share of the ink, never a glyph.
    EXPECT_LT(diff / ink, 0.15) << label;
    worst = std::max(worst, diff / ink);
  }
  std::printf("coverage: at most %.1f%% of the ink differs\n", worst * 100);
}

// Wrapped text: the texture's size and line count as the desktop gives them.
TEST_F(StbFaceTest, WrapsAsTheDesktopDoes) {
  // The cases include a text that fits on one line, a forced line break and a long word with no
  // space to break at. Sizes alone are compared here; AlignsWrappedLines looks at where the lines
  // land.
  struct Case {
    const char* text;
    int px, wrap;
  } cases[] = {{"Drop stickers on her jeans", 48, 300},
               {"Drop stickers on her jeans", 20, 300},
               {"Finish a level to start your lookbook", 40, 420},
               {"Hi", 48, 300},
               {"A\nB", 20, 300},
               {"Supercalifragilistic", 20, 100},
               {"Tap the button below", 100, 100}};
  for (const Case& c : cases) {
    for (int align : {-1, 0, 1}) {
      const TexturePtr desk = Fonts::RenderText(c.text, c.px, c.wrap, align);
      const TexturePtr ours = face.Render(c.text, c.px, c.wrap, align);
      ASSERT_TRUE(desk && ours);
      EXPECT_EQ(ours->width(), desk->width()) << c.text << " at " << c.px << " align " << align;
      EXPECT_EQ(ours->height(), desk->height()) << c.text << " at " << c.px << " align " << align;
    }
  }
}

TEST_F(StbFaceTest, AlignsWrappedLines) {
  const int px = 40, wrap = 400;
  auto inkLeft = [](const Texture& t, int rowFromTop) {
    // GetPixel counts rows from the bottom, hence the flip: row 0 from the top of a texture 100
    // high is y = 99. The lambda returns the first column that is more than half opaque, or -1 if
    // the row has none.
    const int y = t.height() - 1 - rowFromTop;
    for (int x = 0; x < t.width(); ++x) {
      if (t.GetPixel(x, y).a > 0.5f) return x;
    }
    return -1;
  };
  const char* text = "Drop stickers on her jeans today";
  const TexturePtr left = face.Render(text, px, wrap, -1);
  const TexturePtr centre = face.Render(text, px, wrap, 0);
  const TexturePtr right = face.Render(text, px, wrap, 1);
  ASSERT_TRUE(left && centre && right);
  ASSERT_GT(left->height(), face.LineMetrics(px).height);  // more than one line
  // Picks a row through the second line: lineSkip is where that line starts, ascent leads down to
  // its baseline, and px / 4, here 10, goes back up into the letters.
  const int mid = face.LineMetrics(px).lineSkip + face.LineMetrics(px).ascent - px / 4;
  EXPECT_LT(inkLeft(*left, mid), inkLeft(*centre, mid));
  EXPECT_LT(inkLeft(*centre, mid), inkLeft(*right, mid));
}

TEST(StbFace, RefusesWhatIsNotAFontAndDrawsNothingThen) {
  StbFace face;
  std::string error;
  EXPECT_FALSE(face.Load("not a font at all", error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(face.Loaded());
  // After a refused load the face can still be called: a caller gets a null texture and a zero
  // size.
  EXPECT_EQ(face.Render("Next", 20), nullptr);
  EXPECT_EQ(face.Measure("Next", 20), Vec2(0, 0));
}

TEST(StbFace, DecodesUtf8AndMarksBrokenBytes) {
  // Sequences of one to four bytes. C3 A9, for instance, gives 3 << 6 | 0x29 = 0xE9.
  EXPECT_EQ(DecodeUtf8("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x94\xA5"), U"A\u00E9\u20AC\U0001F525");
  // The z also ends the hex escape; a letter from a to f there would be read as part of it.
  EXPECT_EQ(DecodeUtf8("a\xFFz"), U"a\uFFFDz");
  // Each byte of the broken sequence gets its own mark, so two are expected and not one.
  EXPECT_EQ(DecodeUtf8("\xE2\x82"), U"\uFFFD\uFFFD");  // cut short
}

}  // namespace
}  // namespace denim
