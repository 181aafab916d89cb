// `denim --fill-cache DIR`: the asset cache made whole for the page, keyed portably, and read
// back as the page reads it (no emoji font there: every emoji must come from the cache).
#include "content/CacheFill.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "content/Pictures.h"
#include "content/Sounds.h"
#include "platform/AssetCache.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/ui/Fonts.h"
#include "support/FileTestSupport.h"
#include "support/RunDenim.h"

namespace denim {
namespace {

std::string Slurp(const std::string& path) {
  std::string s;
  Files::ReadAll(path, s);
  return s;
}

class CacheFillTest : public ::testing::Test {
 protected:
  std::string Fill() {
    return testing::RunDenim("--fill-cache " + dir.path() + "/cache --data-dir " + dir.path() +
                             "/data --pictures-dir " + dir.path() + "/pictures")
        .output;
  }
  std::string Entry(const std::string& name) const {
    return dir.path() + "/cache/assets/" + name + ".bin";
  }
  test::TempDir dir;
};

TEST_F(CacheFillTest, FillsEveryEntryKeyedForThePage) {
  const testing::RunResult r =
      testing::RunDenim("--fill-cache " + dir.path() + "/cache --data-dir " + dir.path() +
                        "/data --pictures-dir " + dir.path() + "/pictures");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("asset cache entries in " + dir.path() + "/cache/assets"),
            std::string::npos)
      << r.output;
  std::vector<std::string> names;
  for (int i = 0; i < Pictures::kStickerCount; ++i)
    names.push_back("emoji_sticker" + std::to_string(i));
  for (int i = 0; i < Pictures::kBurstCount; ++i)
    names.push_back("emoji_burst" + std::to_string(i));
  for (const std::string& s : Sounds::Names()) names.push_back("sound_" + s);
  for (const char* n : {"picture_denim", "picture_coin", "avatar0", "settings_toggle_on",
                        "art_stage_done", "art_rays", "art_twinkle5", "art_running_lights"}) {
    names.push_back(n);
  }
  for (const std::string& name : names) {
    const std::string file = Slurp(Entry(name));
    ASSERT_FALSE(file.empty()) << name;
    // The key names neither this binary nor a font file: the page has neither to look at.
    EXPECT_NE(file.find("v2:portable|"), std::string::npos) << name;
    EXPECT_EQ(file.find("/usr/"), std::string::npos) << name;
  }
  // Nothing but the cache is written: no run, no GL programs, no draw states.
  EXPECT_EQ(Slurp(dir.path() + "/cache/assets/draw_states_game.bin"), "");
}

// A fill makes every entry again: one left by an older build is never passed on.
TEST_F(CacheFillTest, RefillsRatherThanKeeping) {
  ASSERT_NE(Fill().find("asset cache entries"), std::string::npos);
  const std::string good = Slurp(Entry("sound_pop"));
  std::string stale = good;
  stale[stale.size() - 1] ^= 0x01;
  { std::ofstream(Entry("sound_pop"), std::ios::binary | std::ios::trunc) << stale; }
  ASSERT_NE(Fill().find("asset cache entries"), std::string::npos);
  EXPECT_EQ(Slurp(Entry("sound_pop")), good);
}

TEST(CacheFillOptions, RefusesWhatAFillCannotDo) {
  for (const char* args :
       {"--fill-cache /tmp/x --cache-dir /tmp/y", "--fill-cache /tmp/x --autoplay 1",
        "--fill-cache /tmp/x --list-controls", "--fill-cache"}) {
    const testing::RunResult r = testing::RunDenim(args);
    EXPECT_EQ(r.status, 2) << args << ": " << r.output;
  }
}

// As the page: portable keys, no emoji font. The entries are read and checked; a damaged emoji
// is the placeholder with one line, a damaged clip is made again. Run in a fresh process, as
// the pictures are made once per process (the child runs the test again up to the statement,
// in a folder of its own).
TEST_F(CacheFillTest, ThePageReadsTheEntriesAndCopesWithADamagedOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_NE(Fill().find("asset cache entries"), std::string::npos);
  std::string emoji = Slurp(Entry("emoji_sticker1"));
  emoji[emoji.size() - 100] ^= 0x40;
  std::ofstream(Entry("emoji_sticker1"), std::ios::binary | std::ios::trunc) << emoji;
  std::string sound = Slurp(Entry("sound_coin"));
  sound.resize(sound.size() - 8);
  std::ofstream(Entry("sound_coin"), std::ios::binary | std::ios::trunc) << sound;
  const std::string root = dir.path();
  EXPECT_EXIT(
      {
        Log::SetQuiet(false);  // the one line is looked for
        Files::SetRoots(root + "/data", root + "/cache", root + "/pictures");
        AssetCache::SetKeys(CacheKeys::Portable);
        Fonts::SetEmojiFontPath(root + "/no-emoji-font.ttf");
        int bad = 0;
        bad += Fonts::IsPlaceholder(Pictures::Sticker(0)->texture.get()) ? 1 : 0;
        bad += Fonts::IsPlaceholder(Pictures::Burst(5)->texture.get()) ? 2 : 0;
        bad += Fonts::IsPlaceholder(Pictures::Sticker(1)->texture.get()) ? 0 : 4;
        bad += Sounds::Get("coin") && Sounds::Get("coin")->samples() > 0 ? 0 : 8;
        // The clip was made again and replaced; the damaged emoji stays (it cannot be made).
        bad += Slurp(Entry("sound_coin")).size() > sound.size() ? 0 : 16;
        bad += Slurp(Entry("emoji_sticker1")) == emoji ? 0 : 32;
        std::filesystem::remove_all(root);  // the child's own folder: it ends without cleaning up
        std::exit(bad);
      },
      ::testing::ExitedWithCode(0), "^error: fonts: cannot open font [^\n]*no-emoji-font[^\n]*\n$");
}

}  // namespace
}  // namespace denim
