#include "platform/AssetCache.h"

#include <unistd.h>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "support/FileTestSupport.h"

namespace denim {
namespace {

using test::ReadFile;
using test::TempDir;
using test::TraceCapture;
using test::WriteFile;

// A cache folder of its own for one test.
struct CacheFixture {
  TempDir dir;
  // The member dir is built before this body runs, so its path is ready to be used for the three
  // roots.
  CacheFixture() { Files::SetRoots(dir / "data", dir / "cache", dir / "pictures"); }
};

// Gives the same pixels for the same size on each call, which lets the tests compare a cached
// texture with a fresh one.
TexturePtr Checker(int w, int h) {
  auto t = std::make_shared<Texture>(w, h, TextureFormat::RGBA8, true);
  t->name = "checker";
  t->filterLinear = false;
  t->clampToEdge = false;
  for (int y = 0; y < h; ++y) {
    // Red alternates 0 and 1 by column and green goes 0, 0.5, 1 by row, so swapped axes or shifted
    // rows would show in the comparison.
    for (int x = 0; x < w; ++x) t->SetPixel(x, y, Color(x % 2, y % 3 / 2.0f, 0.25f, 0.5f));
  }
  return t;
}

TEST(AssetCache, AnEntryReadsBackAsWrittenAndLeavesNoTrace) {
  CacheFixture f;
  TraceCapture trace;
  ASSERT_TRUE(AssetCache::Write("sound_test", "k1", "some samples"));
  std::string payload;
  ASSERT_TRUE(AssetCache::Read("sound_test", "k1", payload));
  EXPECT_EQ(payload, "some samples");
  EXPECT_FALSE(AssetCache::Read("sound_test", "k2", payload)) << "another key is another asset";
  EXPECT_FALSE(AssetCache::Read("missing", "k1", payload));
  // A wrong key and a missing entry are ordinary misses: they return false and report nothing.
  EXPECT_TRUE(Trace::Events().empty());
  // Names that are not plain words never become paths.
  for (const char* bad : {"", "../x", "a/b", "a.b", " "}) {
    EXPECT_TRUE(AssetCache::PathOf(bad).empty()) << bad;
    EXPECT_FALSE(AssetCache::Write(bad, "k", "x")) << bad;
  }
}

TEST(AssetCache, ATextureKeepsItsPixelsSizeAndSampling) {
  TexturePtr t = Checker(5, 3);
  TexturePtr back = AssetCache::DecodeTexture(AssetCache::EncodeTexture(*t));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 5);
  EXPECT_EQ(back->height(), 3);
  EXPECT_TRUE(back->mipmaps());
  EXPECT_FALSE(back->filterLinear);
  EXPECT_FALSE(back->clampToEdge);
  EXPECT_EQ(back->name, "checker");
  EXPECT_EQ(back->Pixels(), t->Pixels());
  const std::string bytes = AssetCache::EncodeTexture(*t);
  // The length must match exactly: one byte short or one byte over is refused, not padded or
  // trimmed.
  EXPECT_FALSE(AssetCache::DecodeTexture(bytes.substr(0, bytes.size() - 1)));
  EXPECT_FALSE(AssetCache::DecodeTexture(bytes + "x"));
  EXPECT_FALSE(AssetCache::DecodeTexture(""));
}

// Every way an entry can go bad: each is found on read, the texture is made again, and the
// entry is replaced by a good one.
TEST(AssetCache, AStaleOrDamagedEntryIsMadeAgainAndReplaced) {
  // Each function spoils one part of a good entry's bytes. The flip at size - 7 lands near the
  // end, in the payload. The last one changes the byte just before "|8x8", in the part of the
  // stored key that stands ahead of the caller's own.
  const std::pair<const char*, std::function<void(std::string&)>> damages[] = {
      {"a payload byte flipped", [](std::string& b) { b[b.size() - 7] ^= 0x10; }},
      {"cut short", [](std::string& b) { b.resize(b.size() / 2); }},
      {"a byte more", [](std::string& b) { b += '\0'; }},
      {"emptied", [](std::string& b) { b.clear(); }},
      {"another magic", [](std::string& b) { b[0] = 'X'; }},
      {"another format", [](std::string& b) { b[4] = static_cast<char>(AssetCache::kFormat + 1); }},
      {"another build", [](std::string& b) { b[b.find("|8x8") - 1] ^= 1; }},
  };
  CacheFixture f;
  const std::string path = AssetCache::PathOf("picture_checker");
  int made = 0;
  auto make = [&] {
    ++made;
    return Checker(8, 8);
  };
  ASSERT_TRUE(AssetCache::GetTexture("picture_checker", "8x8", make));
  ASSERT_EQ(made, 1);
  // Kept as the reference for the whole test: damage is applied to copies of it, and each remade
  // entry must equal it byte for byte, so encoding has to be deterministic.
  const std::string good = ReadFile(path).value_or("");
  ASSERT_FALSE(good.empty());
  ASSERT_EQ(AssetCache::GetTexture("picture_checker", "8x8", make)->Pixels(),
            Checker(8, 8)->Pixels());
  EXPECT_EQ(made, 1) << "a good entry is read, not made";
  for (const auto& [what, damage] : damages) {
    std::string bytes = good;
    damage(bytes);
    WriteFile(path, bytes);
    TexturePtr t = AssetCache::GetTexture("picture_checker", "8x8", make);
    ASSERT_TRUE(t) << what;
    EXPECT_EQ(t->Pixels(), Checker(8, 8)->Pixels()) << what;
    EXPECT_EQ(ReadFile(path).value_or(""), good) << what << ": the entry is made good again";
  }
  // One making for the first call and one for each of the seven damages, 8 in all.
  EXPECT_EQ(made, 1 + static_cast<int>(std::size(damages)));
  // A symlink planted at the entry is never read through, and is replaced.
  WriteFile(f.dir / "elsewhere", good);
  // The entry has to go first, because symlink fails when the path already exists. The link's
  // target holds a good entry, so the refusal below is due to the link and not to the content.
  ASSERT_EQ(::unlink(path.c_str()), 0);
  ASSERT_EQ(::symlink((f.dir / "elsewhere").c_str(), path.c_str()), 0);
  std::string payload;
  EXPECT_FALSE(AssetCache::Read("picture_checker", "8x8", payload));
  AssetCache::GetTexture("picture_checker", "8x8", make);
  EXPECT_EQ(ReadFile(path).value_or(""), good);
  EXPECT_EQ(ReadFile(f.dir / "elsewhere").value_or(""), good);
}

// Art from the cache can let its CPU copy go: its pixel source reads its entry again, made
// or read, and fails once the entry is gone or damaged (never reading another's). Without an
// entry that is read back (a fill's) it keeps its pixels.
TEST(AssetCache, ATexturesPixelSourceReadsItsEntryAgain) {
  const std::vector<uint8_t> want = Checker(6, 4)->Pixels();
  // What the source gives once the texture let its pixels go; nothing when it gives nothing.
  const auto readAgain = [](Texture& t) {
    std::vector<uint8_t> pixels;
    if (!t.HasPixelSource()) return pixels;
    t.gpuHandle = 7;  // as the renderer leaves it after the upload
    t.DropPixels();
    if (t.RestorePixels()) pixels = t.Pixels();
    t.gpuHandle = 0;  // not the renderer's to free
    return pixels;
  };
  {
    CacheFixture f;
    const auto make = [] { return Checker(6, 4); };
    EXPECT_EQ(readAgain(*AssetCache::GetTexture("picture_checker", "6x4", make)), want) << "made";
    TexturePtr read = AssetCache::GetTexture("picture_checker", "6x4", make);
    EXPECT_EQ(readAgain(*read), want) << "read";
    ASSERT_TRUE(
        AssetCache::Write("picture_checker", "6x4", AssetCache::EncodeTexture(*Checker(3, 8))));
    read->gpuHandle = 7;
    read->DropPixels();
    EXPECT_FALSE(read->RestorePixels()) << "an entry of another size is not this texture's";
    WriteFile(AssetCache::PathOf("picture_checker"), "damaged");
    EXPECT_FALSE(read->RestorePixels()) << "a damaged entry";
    read->gpuHandle = 0;
  }
  CacheFixture f;
  AssetCache::SetKeys(CacheKeys::Export);  // written, never read: a fill's keys
  TexturePtr filled =
      AssetCache::GetTexture("picture_checker", "6x4", [] { return Checker(6, 4); });
  AssetCache::SetKeys(CacheKeys::Build);
  EXPECT_FALSE(filled->HasPixelSource()) << "an entry that is never read back";
}

// The sum works in 32-byte blocks and a tail: a flipped bit anywhere, a word moved to another
// lane, a zero byte added or taken away must each change it.
TEST(AssetCache, TheChecksumSeesEveryBitLaneAndLength) {
  // 77 bytes are two 32-byte blocks and a tail of 13, so the flips below reach both blocks and the
  // tail.
  std::string bytes(77, '\0');
  // The factor 37 is odd, so all 77 values differ modulo 256 and swapping two words really changes
  // the bytes.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 37 + 11);
  const uint64_t sum = AssetCache::Checksum(bytes);
  for (size_t i = 0; i < bytes.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string changed = bytes;
      changed[i] = static_cast<char>(changed[i] ^ (1 << bit));
      ASSERT_NE(AssetCache::Checksum(changed), sum) << "byte " << i << " bit " << bit;
    }
  }
  std::string swapped = bytes;
  std::swap_ranges(swapped.begin(), swapped.begin() + 8, swapped.begin() + 8);
  EXPECT_NE(AssetCache::Checksum(swapped), sum) << "two lanes' words swapped";
  // The string still carries the first swap, so here three words stand away from their places:
  // bytes 0 to 7 now hold what began at 32.
  std::swap_ranges(swapped.begin(), swapped.begin() + 8, swapped.begin() + 32);
  EXPECT_NE(AssetCache::Checksum(swapped), sum) << "two blocks' words swapped";
  // With nothing but zero bytes the content adds no difference, so these pairs differ in length
  // alone: 64 against 65, then 32 against 64.
  const std::string zeros(64, '\0');
  EXPECT_NE(AssetCache::Checksum(zeros), AssetCache::Checksum(zeros + '\0'));
  EXPECT_NE(AssetCache::Checksum(zeros.substr(0, 32)), AssetCache::Checksum(zeros));
  EXPECT_NE(AssetCache::Checksum(""), AssetCache::Checksum(std::string(1, '\0')));
  EXPECT_EQ(AssetCache::Checksum(bytes), sum) << "the same bytes, the same sum";
}

TEST(AssetCache, SamplesAreMadeOnceAndThenRead) {
  CacheFixture f;
  int made = 0;
  auto make = [&] {
    ++made;
    // The values are compared exactly afterwards, so a store that rounded 1e-8 to 0 would fail.
    return std::vector<float>{0.5f, -0.25f, 1e-8f, -1};
  };
  const auto first = AssetCache::GetSamples("sound_t", "44100", make);
  const auto second = AssetCache::GetSamples("sound_t", "44100", make);
  EXPECT_EQ(first, second);
  EXPECT_EQ(made, 1);
}

// An entry whose checksum holds but whose payload is no whole clip (none at all, or a part
// of a sample) is as damaged as a flipped byte: the samples are made again and replace it.
TEST(AssetCache, AnEmptyOrShortSamplePayloadIsMadeAgainAndReplaced) {
  CacheFixture f;
  const std::vector<float> clip = {0.5f, -0.25f, 1e-8f, -1};
  const std::string good(reinterpret_cast<const char*>(clip.data()), clip.size() * sizeof(float));
  int made = 0;
  auto make = [&] {
    ++made;
    return clip;
  };
  const std::string payloads[] = {"", "x", "abc", good.substr(0, 6), good + "\x01"};
  for (const std::string& payload : payloads) {
    SCOPED_TRACE(payload.size());
    ASSERT_TRUE(AssetCache::Write("sound_t", "44100", payload));
    made = 0;
    EXPECT_EQ(AssetCache::GetSamples("sound_t", "44100", make), clip);
    EXPECT_EQ(made, 1);
    std::string stored;
    ASSERT_TRUE(AssetCache::Read("sound_t", "44100", stored));
    EXPECT_EQ(stored, good) << "the entry is made good again";
  }
}

}  // namespace
}  // namespace denim
