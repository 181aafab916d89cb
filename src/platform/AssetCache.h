// Generated art and sound kept between runs in the cache folder, so a start-up reads what an
// earlier run made instead of making it again. Each entry is one file under CacheDir()/assets:
// a header (magic, format version, the content key, the payload's size and its FNV-1a 64
// checksum) and the payload. An entry is used only when every header field matches and the
// checksum holds; a missing, stale or damaged one is made again and replaced. The key carries
// the game binary's own size and time, so a rebuilt game never reads an older build's art.
// Entries are written untraced and without fsync: a run with a warm cache leaves the same trace
// as one with a cold cache, and a torn entry is only rebuilt. Safe to use from many threads.
// A cache made for another machine (the page's packed one) is keyed by the format alone
// instead of the binary: see CacheKeys.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Texture.h"

namespace denim {

// What a key starts with, and whether entries are read.
enum class CacheKeys : uint8_t {
  Build,     // this binary's identity: a rebuilt game makes its art again (the desktop)
  Portable,  // the format alone: entries the desktop made for the page, read there as any
  Export,    // keyed as Portable, written but never read: a fill makes every entry afresh
};

class AssetCache {
 public:
  static constexpr uint32_t kFormat = 2;  // 2: the checksum sums words in lanes

  // Build on the desktop, Portable in the browser (which has no binary to look at). Set before
  // any entry is read or written.
  static CacheKeys Keys();
  static void SetKeys(CacheKeys keys);

  // The payload stored for `name` under `key`; false when there is none that can be trusted
  // (no cache folder, no entry, another key or format, a wrong size or checksum).
  static bool Read(const std::string& name, const std::string& key, std::string& payload);
  // Stores the payload; false when it could not be written (the game plays on without it).
  static bool Write(const std::string& name, const std::string& key, std::string_view payload);

  // A texture by name: read from its entry, else made by `make` and stored. One with a stored
  // entry has it as its pixel source, so once uploaded it is drawn from its GPU copy alone.
  static TexturePtr GetTexture(const std::string& name, const std::string& key,
                               const std::function<TexturePtr()>& make);
  // Float samples by name, likewise. An entry without a whole sample (empty, or part of one)
  // is damaged like one with a wrong checksum: the samples are made again and replace it.
  static std::vector<float> GetSamples(const std::string& name, const std::string& key,
                                       const std::function<std::vector<float>()>& make);

  // The file of an entry; empty without a cache folder or for a name that is not [A-Za-z0-9_-].
  static std::string PathOf(const std::string& name);
  // What every key starts with: the format and the running binary's identity (or, with
  // portable keys, "portable"). Empty when the binary cannot be looked at; nothing is then read
  // or written.
  static const std::string& BuildStamp();

  // The payload of a texture and back; Decode gives nullptr for bytes that do not add up.
  static std::string EncodeTexture(const Texture& texture);
  static TexturePtr DecodeTexture(std::string_view bytes);

  // A 64-bit sum of the bytes and their count, to find damage: a change confined to one 8-byte
  // word always changes it.
  static uint64_t Checksum(std::string_view bytes);
};

}  // namespace denim
