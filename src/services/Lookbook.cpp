#include "services/Lookbook.h"

#include <dirent.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/Crc32.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/render/Png.h"

namespace denim {

namespace {
constexpr std::string_view kPrefix = "photo-";
constexpr std::string_view kMiddle = "-customer-";
constexpr std::string_view kSuffix = ".png";
// Far above any photo the game takes; a bigger file is not one of ours.
constexpr size_t kMaxBytes = 64u << 20;
constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t BigEndian(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Parses all of [from, to) as a decimal number that fits `out`.
template <typename T>
bool WholeNumber(const char* from, const char* to, T& out) {
  if (from == to || *from == '-' || *from == '+') return false;
  const auto [end, ec] = std::from_chars(from, to, out);
  return ec == std::errc() && end == to;
}

// Every entry name of the folder but . and ..; empty when it cannot be opened.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> out;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return out;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") out.push_back(name);
  }
  ::closedir(dir);
  return out;
}

// The photos that the names say are there, newest first (contents not looked at).
std::vector<LookbookEntry> Named(const std::string& folder, const std::vector<std::string>& names) {
  std::vector<LookbookEntry> out;
  for (const std::string& name : names) {
    LookbookEntry e;
    if (!Lookbook::ParseName(name, e.sequence, e.customer)) continue;
    e.path = folder + "/" + name;
    out.push_back(std::move(e));
  }
  std::sort(out.begin(), out.end(),
            [](const LookbookEntry& a, const LookbookEntry& b) { return a.sequence > b.sequence; });
  return out;
}

// A name as a log line can show it: a control character of a planted name cannot start a line
// of its own.
std::string Printable(std::string name) {
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return name;
}

// A name the writer leaves while it works: ".<name>.tmp-...". Ours, never a photo.
bool IsTemporary(const std::string& name) {
  return name.size() > 1 && name[0] == '.' && name.find(".tmp-") != std::string::npos;
}

// Removes what writes of killed processes left, and the photos past the last kKept.
void Tidy(const std::string& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (!IsTemporary(name)) continue;
    const std::string target = name.substr(1, name.find(".tmp-") - 1);
    Files::RemoveStaleTemps(folder + "/" + target);
  }
  const std::vector<LookbookEntry> photos = Named(folder, names);
  for (size_t i = Lookbook::kKept; i < photos.size(); ++i) {
    if (Files::Ops().Unlink(photos[i].path.c_str()) != 0 && errno != ENOENT) {
      Log::Line("lookbook: could not remove " + Files::TraceLabel(photos[i].path) + ": " +
                std::strerror(errno));
    }
  }
}
}  // namespace

std::string Lookbook::Folder() {
  return Files::DataDir() + "/lookbook";
}

std::string Lookbook::FileName(int64_t sequence, int32_t customer) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "photo-%08lld-customer-%d.png", static_cast<long long>(sequence),
                static_cast<int>(customer));
  return buf;
}

bool Lookbook::ParseName(const std::string& name, int64_t& sequence, int32_t& customer) {
  const std::string_view n = name;
  if (n.size() <= kPrefix.size() + kMiddle.size() + kSuffix.size()) return false;
  if (n.substr(0, kPrefix.size()) != kPrefix) return false;
  if (n.substr(n.size() - kSuffix.size()) != kSuffix) return false;
  const size_t middle = n.find(kMiddle, kPrefix.size());
  if (middle == std::string_view::npos) return false;
  const char* base = n.data();
  return WholeNumber(base + kPrefix.size(), base + middle, sequence) && sequence > 0 &&
         WholeNumber(base + middle + kMiddle.size(), base + n.size() - kSuffix.size(), customer);
}

bool Lookbook::LooksWhole(std::string_view bytes, std::string& why) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < 8 || std::memcmp(p, kSignature, 8) != 0) {
    why = "not a PNG";
    return false;
  }
  size_t at = 8;
  bool first = true;
  bool pixels = false;
  while (at + 12 <= bytes.size()) {
    const uint32_t length = BigEndian(p + at);
    if (length > bytes.size() - at - 12) break;
    const unsigned char* type = p + at + 4;
    if (Crc32(std::string_view(reinterpret_cast<const char*>(type), length + 4)) !=
        BigEndian(type + 4 + length)) {
      why = "a damaged chunk";
      return false;
    }
    const std::string_view kind(reinterpret_cast<const char*>(type), 4);
    if (first) {
      // 8 bits a channel, RGB or RGBA: what a photo is.
      if (kind != "IHDR" || length != 13 || type[12] != 8 || (type[13] != 2 && type[13] != 6)) {
        why = "not a photo";
        return false;
      }
      first = false;
    }
    pixels = pixels || kind == "IDAT";
    if (kind == "IEND") {
      if (pixels) return true;
      break;
    }
    at += 12 + length;
  }
  why = "cut short";
  return false;
}

bool Lookbook::Add(std::string_view png, int width, int height, int32_t customer) {
  const std::string folder = Folder();
  if (!Files::MakeDirs(folder, 0700)) {
    Log::Error("lookbook: the folder " + Files::TraceLabel(folder) + " cannot be made");
    return false;
  }
  const std::vector<std::string> names = Names(folder);
  const std::vector<LookbookEntry> photos = Named(folder, names);
  const int64_t next = photos.empty() ? 1 : photos.front().sequence + 1;
  WriteOptions options;
  options.pngWidth = width;
  options.pngHeight = height;
  options.mode = 0600;
  // Not waited onto the disk (the frame that writes it must not stall): a photo a crash of the
  // machine cut short is read as damaged and skipped.
  options.durable = false;
  // WriteAtomic says why in one line when it fails.
  const bool written = Files::WriteAtomic(folder + "/" + FileName(next, customer), png, options);
  Tidy(folder, written ? Names(folder) : names);
  return written;
}

std::vector<LookbookEntry> Lookbook::List() {
  const std::string folder = Folder();
  const std::vector<std::string> names = Names(folder);
  std::vector<LookbookEntry> out;
  for (const std::string& name : names) {
    LookbookEntry e;
    if (IsTemporary(name)) continue;
    if (!ParseName(name, e.sequence, e.customer)) {
      Log::Line("lookbook: skipped " + Printable(name) + ": not a photo of the lookbook");
      continue;
    }
    e.path = folder + "/" + name;
    out.push_back(std::move(e));
  }
  std::sort(out.begin(), out.end(),
            [](const LookbookEntry& a, const LookbookEntry& b) { return a.sequence > b.sequence; });
  std::vector<LookbookEntry> kept;
  for (LookbookEntry& e : out) {
    if (kept.size() == static_cast<size_t>(kKept)) break;
    std::string bytes;
    std::string why;
    if (!Files::ReadAll(e.path, bytes, kMaxBytes)) {
      why = std::strerror(errno);
    } else if (LooksWhole(bytes, why)) {
      kept.push_back(std::move(e));
      continue;
    }
    Log::Line("lookbook: skipped " + Files::TraceLabel(e.path) + ": " + why);
  }
  return kept;
}

TexturePtr Lookbook::Load(const LookbookEntry& entry) {
  std::string bytes;
  if (!Files::ReadAll(entry.path, bytes, kMaxBytes)) {
    Log::Line("lookbook: cannot read " + Files::TraceLabel(entry.path) + ": " +
              std::strerror(errno));
    return nullptr;
  }
  // DecodePng says why in one line when it cannot.
  return DecodePng(bytes);
}

}  // namespace denim
