/*
 * Keeps made textures and sound samples on disk, so a later start can read them instead of making
 * them again. GetTexture and GetSamples try ReadEntry first and fall back to `make` and Write, so
 * a missing, stale or damaged entry costs time but not correctness. An entry holds a magic, a
 * format number, the full key, the payload size, a checksum and the payload. The key mode, shared
 * by all callers, picks the stamp that starts each key and whether entries are read at all.
 */
#include "platform/AssetCache.h"

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <iterator>
#include <mutex>

#include "platform/Files.h"

namespace denim {

namespace {
constexpr char kMagic[4] = {'D', 'N', 'A', 'C'};
// Counts the stamp as well as the caller's key. Write refuses a longer one, and ReadEntry takes a
// larger stored length for damage.
constexpr uint32_t kMaxKey = 4096;

// Little helpers over a byte string: fixed-width fields in the machine's order (little-endian
// both on the desktop and in the browser, the one place a cache made here is read elsewhere).
template <class T>
void Put(std::string& out, T v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  template <class T>
  bool Get(T& v) {
    // at_ never passes the end, so the subtraction cannot wrap. A failed Get leaves both the value
    // and the position as they were.
    if (bytes_.size() - at_ < sizeof v) return false;
    std::memcpy(&v, bytes_.data() + at_, sizeof v);
    at_ += sizeof v;
    return true;
  }
  bool Take(size_t n, std::string_view& out) {
    if (bytes_.size() - at_ < n) return false;
    out = bytes_.substr(at_, n);
    at_ += n;
    return true;
  }
  size_t Left() const { return bytes_.size() - at_; }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

bool ValidName(const std::string& name) {
  // With no slash or dot allowed, an entry is always a single file directly in the assets folder.
  if (name.empty() || name.size() > 128) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string FullKey(const std::string& key) {
  // The file name comes from `name` alone, so an entry with a changed key or stamp is found,
  // rejected by its stored key and overwritten in place.
  return AssetCache::BuildStamp() + "|" + key;
}

// The folder is made once per cache root; a failure is retried by the next write.
bool EnsureFolder(const std::string& folder) {
  static std::mutex mutex;
  static std::string made;
  // Held while the folder is made, so a second writer waits until it exists.
  std::lock_guard<std::mutex> lock(mutex);
  if (made == folder) return true;
  if (!Files::MakeDirs(folder, 0700)) return false;
  made = folder;
  return true;
}
}  // namespace

// FNV-1a's step over 8-byte words in four lanes, so a start's few megabytes are summed at
// memory speed rather than a byte per multiply; the lanes and the tail are folded in at the end.
uint64_t AssetCache::Checksum(std::string_view bytes) {
  constexpr uint64_t kBasis = 14695981039346656037ull;
  constexpr uint64_t kPrime = 1099511628211ull;
  const auto step = [](uint64_t h, uint64_t v) {
    h = (h ^ v) * kPrime;
    return h ^ (h >> 29);  // carries the high bits down, so each bit reaches the whole sum
  };
  uint64_t lanes[4] = {kBasis, kBasis + 1, kBasis + 2, kBasis + 3};
  const char* p = bytes.data();
  size_t left = bytes.size();
  // Takes 32 bytes a round, one word to each lane: 70 bytes make two rounds and leave a tail of 6
  // for the byte loop.
  for (; left >= sizeof lanes; p += sizeof lanes, left -= sizeof lanes) {
    for (size_t k = 0; k < std::size(lanes); ++k) {
      uint64_t word;
      std::memcpy(&word, p + k * sizeof word, sizeof word);
      lanes[k] = step(lanes[k], word);
    }
  }
  // Starting from the length sets apart inputs that differ only in how many bytes they have.
  uint64_t h = step(kBasis, bytes.size());
  for (const uint64_t lane : lanes) h = step(h, lane);
  for (; left > 0; ++p, --left) h = step(h, static_cast<unsigned char>(*p));
  return h;
}

namespace {
#ifdef __EMSCRIPTEN__
constexpr CacheKeys kDefaultKeys = CacheKeys::Portable;
#else
constexpr CacheKeys kDefaultKeys = CacheKeys::Build;
#endif

std::atomic<CacheKeys>& KeysSetting() {
  static std::atomic<CacheKeys> keys{kDefaultKeys};
  return keys;
}
}  // namespace

CacheKeys AssetCache::Keys() {
  return KeysSetting().load();
}

void AssetCache::SetKeys(CacheKeys keys) {
  KeysSetting().store(keys);
}

const std::string& AssetCache::BuildStamp() {
  static const std::string portable = "v" + std::to_string(kFormat) + ":portable";
  // The mode is asked on each call, so SetKeys takes effect at once. Portable and Export share
  // this stamp, which lets a Portable run read what an Export run wrote.
  if (Keys() != CacheKeys::Build) return portable;
  static const std::string stamp = [] {
    struct stat st {};
    // A rebuilt program gets a new size or modification time, and with it new keys. With kFormat
    // 2, 5000 bytes and a time of 12 s and 34 ns the stamp is v2:5000:12.34. If stat fails the
    // stamp stays empty for the whole run, and ReadEntry and Write then refuse to work.
    if (::stat("/proc/self/exe", &st) != 0) return std::string();
    return "v" + std::to_string(kFormat) + ":" + std::to_string(st.st_size) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
  }();
  return stamp;
}

std::string AssetCache::PathOf(const std::string& name) {
  if (Files::CacheDir().empty() || !ValidName(name)) return {};
  return Files::CacheDir() + "/assets/" + name + ".bin";
}

namespace {
// Reads the entry's file into `file`; `payload` is then the part of it past the header.
bool ReadEntry(const std::string& name, const std::string& key, std::string& file,
               std::string_view& payload) {
  const std::string path = AssetCache::PathOf(name);
  if (path.empty() || AssetCache::BuildStamp().empty()) return false;
  // In Export mode each entry counts as missing, so everything is made and written afresh.
  if (AssetCache::Keys() == CacheKeys::Export) return false;
  if (!Files::ReadAll(path, file)) return false;
  Reader r(file);
  char magic[4];
  uint32_t format = 0, keySize = 0;
  uint64_t size = 0, sum = 0;
  std::string_view storedKey;
  if (!r.Get(magic) || std::memcmp(magic, kMagic, sizeof magic) != 0) return false;
  if (!r.Get(format) || format != AssetCache::kFormat) return false;
  if (!r.Get(keySize) || keySize > kMaxKey || !r.Take(keySize, storedKey)) return false;
  if (storedKey != FullKey(key)) return false;
  // The size must match the rest of the file exactly, so a cut or extended file fails here, before
  // the checksum is worked out. `payload` points into `file`, which must outlive it.
  if (!r.Get(size) || !r.Get(sum) || size != r.Left() || !r.Take(size, payload)) return false;
  return AssetCache::Checksum(payload) == sum;
}
}  // namespace

bool AssetCache::Read(const std::string& name, const std::string& key, std::string& payload) {
  std::string file;
  std::string_view body;
  if (!ReadEntry(name, key, file, body)) return false;
  // Copied out because `body` points into the local `file`.
  payload.assign(body);
  return true;
}

bool AssetCache::Write(const std::string& name, const std::string& key, std::string_view payload) {
  const std::string path = PathOf(name);
  const std::string full = FullKey(key);
  if (path.empty() || BuildStamp().empty() || full.size() > kMaxKey) return false;
  if (!EnsureFolder(Files::CacheDir() + "/assets")) return false;
  std::string file;
  // The fixed fields take 4 + 4 + 4 + 8 + 8 = 28 bytes, so 32 covers them without a second
  // allocation.
  file.reserve(payload.size() + full.size() + 32);
  file.append(kMagic, sizeof kMagic);
  Put(file, kFormat);
  Put(file, static_cast<uint32_t>(full.size()));
  file += full;
  Put(file, static_cast<uint64_t>(payload.size()));
  Put(file, Checksum(payload));
  file.append(payload);
  WriteOptions options;
  options.traced = false;
  // A lost entry is simply made again, so the write need not wait for the disk.
  options.durable = false;
  return Files::WriteAtomic(path, file, options);
}

std::string AssetCache::EncodeTexture(const Texture& t) {
  std::string out;
  // DecodeTexture reads these fields in the same order. A change here needs a new kFormat too, or
  // old entries would still pass the checksum and be decoded wrongly. The fixed part is 16 bytes,
  // so a 2 by 2 texture at 3 bytes a pixel with a 3-letter name takes 16 + 3 + 12 = 31.
  Put(out, static_cast<int32_t>(t.width()));
  Put(out, static_cast<int32_t>(t.height()));
  Put(out, static_cast<uint8_t>(t.format()));
  Put(out, static_cast<uint8_t>(t.mipmaps()));
  Put(out, static_cast<uint8_t>(t.filterLinear));
  Put(out, static_cast<uint8_t>(t.clampToEdge));
  Put(out, static_cast<uint32_t>(t.name.size()));
  out += t.name;
  out.append(reinterpret_cast<const char*>(t.Pixels().data()), t.Pixels().size());
  return out;
}

TexturePtr AssetCache::DecodeTexture(std::string_view bytes) {
  Reader r(bytes);
  int32_t w = 0, h = 0;
  uint8_t format = 0, mipmaps = 0, linear = 0, clamp = 0;
  uint32_t nameSize = 0;
  std::string_view name, pixels;
  if (!r.Get(w) || !r.Get(h) || !r.Get(format) || !r.Get(mipmaps) || !r.Get(linear) ||
      !r.Get(clamp) || !r.Get(nameSize) || !r.Take(nameSize, name)) {
    return nullptr;
  }
  // Checked before the cast to the enum and before the size is worked out: at most 16384 * 16384 *
  // 4 is 2^30, which fits even a 32-bit size_t.
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || format > 1) return nullptr;
  const auto f = static_cast<TextureFormat>(format);
  const size_t bpp = f == TextureFormat::RGBA8 ? 4 : 3;
  const size_t size = static_cast<size_t>(w) * static_cast<size_t>(h) * bpp;
  if (r.Left() != size || !r.Take(size, pixels)) return nullptr;
  auto t = std::make_shared<Texture>(w, h, f, mipmaps != 0);
  t->name.assign(name);
  t->filterLinear = linear != 0;
  t->clampToEdge = clamp != 0;
  std::memcpy(t->Pixels().data(), pixels.data(), size);
  return t;
}

namespace {
// The entry's pixels again, for art that let its CPU copy go: only those of the texture it
// was read as (the same size and format).
Texture::PixelSource EntryPixels(const std::string& name, const std::string& key,
                                 const Texture& made) {
  const int width = made.width(), height = made.height();
  const TextureFormat format = made.format();
  // Captures copies and not the texture, so the source neither keeps the texture alive nor depends
  // on it. On failure `pixels` is left untouched.
  return [name, key, width, height, format](std::vector<uint8_t>& pixels) {
    std::string file;
    std::string_view payload;
    if (!ReadEntry(name, key, file, payload)) return false;
    const TexturePtr t = AssetCache::DecodeTexture(payload);
    if (!t || t->width() != width || t->height() != height || t->format() != format) return false;
    pixels = std::move(t->Pixels());
    return true;
  };
}
}  // namespace

TexturePtr AssetCache::GetTexture(const std::string& name, const std::string& key,
                                  const std::function<TexturePtr()>& make) {
  std::string file;
  std::string_view payload;
  if (ReadEntry(name, key, file, payload)) {
    if (TexturePtr t = DecodeTexture(payload)) {
      t->SetPixelSource(EntryPixels(name, key, *t));
      return t;
    }
  }
  // Reached also when the entry was read but did not decode; the write below then replaces it. A
  // null result is returned and not stored.
  TexturePtr t = make();
  // Only a stored entry that can be read back stands in for the pixels.
  if (t && Write(name, key, EncodeTexture(*t)) && Keys() != CacheKeys::Export) {
    t->SetPixelSource(EntryPixels(name, key, *t));
  }
  return t;
}

std::vector<float> AssetCache::GetSamples(const std::string& name, const std::string& key,
                                          const std::function<std::vector<float>()>& make) {
  std::string file;
  std::string_view payload;
  // No clip is empty: an entry without a whole sample is damaged, made again and replaced.
  if (ReadEntry(name, key, file, payload) && !payload.empty() &&
      payload.size() % sizeof(float) == 0) {
    std::vector<float> out(payload.size() / sizeof(float));
    // Copied rather than cast, since the payload starts at an arbitrary offset in the file and may
    // not be aligned for floats.
    std::memcpy(out.data(), payload.data(), payload.size());
    return out;
  }
  std::vector<float> out = make();
  if (out.empty()) return out;
  // The result is ignored: if the write fails, the samples are still returned and the next call
  // makes them again.
  Write(name, key,
        std::string_view(reinterpret_cast<const char*>(out.data()), out.size() * sizeof(float)));
  return out;
}

}  // namespace denim
