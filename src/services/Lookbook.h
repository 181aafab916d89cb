// The lookbook: the photo of every finished level, kept in the data folder's lookbook/ as one
// PNG a photo, named photo-SEQUENCE-customer-LEVEL.png. The sequence only grows, so the
// newest photo is the one with the highest; only the last kKept stay. Each photo is written
// through Files (atomic, 0600): a kill mid-write leaves at most a hidden temporary file, which
// is never listed and is removed by the next photo.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Texture.h"

namespace denim {

struct LookbookEntry {
  std::string path;
  int64_t sequence = 0;
  int32_t customer = 0;
};

class Lookbook {
 public:
  static constexpr int kKept = 60;

  static std::string Folder();
  // The file name of a photo.
  static std::string FileName(int64_t sequence, int32_t customer);
  // A file name's sequence and customer; false for a name the lookbook does not write.
  static bool ParseName(const std::string& name, int64_t& sequence, int32_t& customer);
  // Whether `bytes` are a whole PNG of the kind the photo is (8-bit RGB or RGBA, every chunk's
  // checksum right, ending in IEND); `why` says what is wrong when not.
  static bool LooksWhole(std::string_view bytes, std::string& why);

  // Keeps `png` (the photo of customer `customer`) as the newest photo and removes the ones
  // past kKept. False, with one line said, when it could not be written.
  static bool Add(std::string_view png, int width, int height, int32_t customer);
  // The photos, newest first, at most kKept; a damaged file or one that is not ours is skipped
  // with one line each.
  static std::vector<LookbookEntry> List();
  // The photo's pixels, nullptr (with one line) when it cannot be read any more.
  static TexturePtr Load(const LookbookEntry& entry);
};

}  // namespace denim
