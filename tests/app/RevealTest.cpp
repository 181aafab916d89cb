// The level's end shows the player's design: the catwalk pose and the photo, read back by
// pixels at 1080 x 1920. Two runs differ only in the paint colour of one strawberry on indigo
// jeans.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Files.h"
#include "platform/render/Png.h"
#include "platform/render/Texture.h"
#include "support/FileTestSupport.h"
#include "support/RunDenim.h"

namespace denim {
namespace {

using test::TempDir;
using testing::RunDenim;

// Level 1 at 1080 x 1920: indigo jeans, the strawberry dragged onto the front of her left
// thigh and painted in `paint`; the catwalk's frames 1.55 s and 2.45 s into the walk (the
// share panel shows at 2.5 s), then the photo, and with `share` the share's capture after it.
std::string Script(const std::string& dir, int paint, bool share) {
  std::string s =
      "2.2  press StartButton\n"
      "+0.8 press JeansColor0\n"
      "+0.2 press NextButton\n"
      "+0.5 press Sticker5\n"
      "+0.3 drag 632 912 640 896 0.4\n"
      "+0.6 press DoneButton\n"
      "+0.5 press NextButton\n"
      "+0.8 press PaintColor" +
      std::to_string(paint) + "\n+0.2 down 608 904\n";
  // Rubbed over for six seconds, so the next button shows.
  const char* moves[] = {"612 904", "608 908", "440 760", "760 800", "760 1040", "440 1040",
                         "600 900", "480 840", "720 960", "600 900", "480 840",  "720 960",
                         "600 900", "480 840", "720 960", "600 900"};
  for (const char* m : moves) s += std::string("+0.4 move ") + m + "\n";
  s += "+0.3 up\n+1   press NextButton\n";
  s += "+2.1 shot " + dir + "/early.png\n";
  s += "+0.9 shot " + dir + "/pose.png\n";
  s += "+1   press PhotoButton\n";
  if (share) s += "+1.5 press ShareButton\n";
  s += "+1.5 quit\n";
  return s;
}

struct Frames {
  TexturePtr early, pose, file;  // file: "shared img.png" as the run leaves it
};

TexturePtr Load(const std::string& path) {
  std::string bytes;
  if (!Files::ReadAll(path, bytes)) return nullptr;
  return DecodePng(bytes);
}

Frames Play(const TempDir& d, int paint, bool share) {
  const std::string dir = d / ("run" + std::to_string(paint));
  std::filesystem::create_directories(dir);
  const std::string script = dir + "/reveal.txt";
  std::ofstream(script) << Script(dir, paint, share);
  auto r =
      RunDenim("--headless --size 1080x1920 --seed 7 --script " + script + " --data-dir " + dir +
               "/data --cache-dir " + dir + "/cache --pictures-dir " + dir + "/pictures");
  EXPECT_EQ(r.status, 0) << r.output;
  return Frames{Load(dir + "/early.png"), Load(dir + "/pose.png"),
                Load(dir + "/cache/" + "shared img.png")};
}

Vec3 Rgb(const Texture& t, int x, int y) {
  const Color c = t.GetPixel(x, y);
  return Vec3(c.r, c.g, c.b) * 255.0f;
}

// Indigo denim, lit or shaded: blue well over red and green, and not light.
bool Indigo(Vec3 c) {
  return c.z > c.x + 35 && c.z > c.y + 20 && c.x < 130 && c.y < 150;
}

// The strawberry's red.
bool Red(Vec3 c) {
  return c.x > 150 && c.y < 90 && c.z < 100;
}

// How many rows the jeans span: the longest run of rows with a few indigo pixels in the
// middle of the picture (the audience at the sides is left out; a HUD icon above her waist is
// a run of its own).
int IndigoRows(const Texture& t) {
  int best = 0, start = -1, last = -1;
  for (int y = 0; y < t.height(); ++y) {
    int n = 0;
    for (int x = t.width() / 4; x < t.width() * 3 / 4; x += 2) n += Indigo(Rgb(t, x, y));
    if (n < 6) continue;
    if (last < 0 || y - last > 4) start = y;
    last = y;
    best = std::max(best, last - start + 1);
  }
  return best;
}

// The widest row of red: the sticker's width in pixels.
int RedWidth(const Texture& t) {
  int widest = 0;
  for (int y = 0; y < t.height(); y += 2) {
    int left = -1, right = -1;
    for (int x = 0; x < t.width(); ++x) {
      if (!Red(Rgb(t, x, y))) continue;
      if (left < 0) left = x;
      right = x;
    }
    if (left >= 0) widest = std::max(widest, right - left + 1);
  }
  return widest;
}

int Differing(const Texture& a, const Texture& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const Vec3 d = glm::abs(Rgb(a, x, y) - Rgb(b, x, y));
      n += d.x + d.y + d.z > 40;
    }
  }
  return n;
}

TEST(Reveal, ThePoseAndThePhotoShowTheDesign) {
  TempDir d;
  const Frames blue = Play(d, 4, false);
  const Frames other = Play(d, 1, true);
  for (const Frames* f : {&blue, &other}) {
    ASSERT_TRUE(f->early && f->pose && f->file);
    ASSERT_EQ(f->pose->width(), 1080);
    ASSERT_EQ(f->pose->height(), 1920);
  }
  // From the last second before the share panel on, her jeans fill over half the screen's
  // height, and the strawberry on her thigh is over 60 px wide.
  for (const Texture* t : {blue.early.get(), blue.pose.get(), other.pose.get()}) {
    EXPECT_GE(IndigoRows(*t), 960);
    EXPECT_GE(RedWidth(*t), 60);
    std::printf("jeans rows %d, sticker width %d\n", IndigoRows(*t), RedWidth(*t));
  }
  // The paint shows: the two colours differ over a good patch of the frame.
  EXPECT_GE(Differing(*blue.pose, *other.pose), 2000);
  std::printf("paint differs by %d px; photo %dx%d, jeans rows %d, sticker %d; shared %dx%d\n",
              Differing(*blue.pose, *other.pose), blue.file->width(), blue.file->height(),
              IndigoRows(*blue.file), RedWidth(*blue.file), other.file->width(),
              other.file->height());

  // The photo is her from the waist down, filling it, and big enough to share.
  const Texture& photo = *blue.file;
  EXPECT_GE(std::min(photo.width(), photo.height()), 600);
  EXPECT_GE(IndigoRows(photo), photo.height() * 3 / 4);
  EXPECT_GE(RedWidth(photo), 60);

  // The shared picture is the photo as the panel shows it, edge to edge: no mat, no band.
  const Texture& shared = *other.file;
  EXPECT_GE(std::min(shared.width(), shared.height()), 600);
  EXPECT_LT(shared.width(), photo.width());
  EXPECT_NEAR(static_cast<float>(shared.width()) / static_cast<float>(shared.height()),
              static_cast<float>(photo.width()) / static_cast<float>(photo.height()), 0.01f);
  const float sx = static_cast<float>(photo.width()) / static_cast<float>(shared.width());
  const float sy = static_cast<float>(photo.height()) / static_cast<float>(shared.height());
  float worst = 0;
  auto edge = [&](int x, int y) {
    const int px = std::min(photo.width() - 1, static_cast<int>((x + 0.5f) * sx));
    const int py = std::min(photo.height() - 1, static_cast<int>((y + 0.5f) * sy));
    const Vec3 dc = glm::abs(Rgb(shared, x, y) - Rgb(photo, px, py));
    worst = std::max(worst, (dc.x + dc.y + dc.z) / 3);
  };
  // Edge pixels, averaged along each edge so the photo's fine texture does not count.
  for (int side = 0; side < 4; ++side) {
    float sum = 0;
    int n = 0;
    const bool rows = side < 2;
    const int len = rows ? shared.width() : shared.height();
    for (int i = 0; i < len; ++i) {
      worst = 0;
      const int x = rows ? i : (side == 2 ? 0 : shared.width() - 1);
      const int y = rows ? (side == 0 ? 0 : shared.height() - 1) : i;
      edge(x, y);
      sum += worst;
      ++n;
    }
    EXPECT_LT(sum / static_cast<float>(n), 6.0f) << "edge " << side;
  }
}

}  // namespace
}  // namespace denim
