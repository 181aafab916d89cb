#include "platform/Prefs.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/Crc32.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Page.h"
#include "platform/Trace.h"

namespace denim {

namespace {

constexpr std::string_view kHeader = "denim-prefs 1\n";
constexpr std::string_view kEnd = "end ";

// Old stores kept aside: <name>.corrupt, then .corrupt.2 up to .corrupt.9. Once all are taken
// the newest replaces .corrupt.9, so the first ones and the latest are kept, and a store that
// breaks at every start cannot fill the disk.
constexpr int kAsideSlots = 9;

struct Store {
  std::string path;
  std::map<std::string, int32_t> values;
  // Why this store is not saved (said once, when it was opened); empty when it is.
  std::string noSave;
  bool dirty = false;    // changed since it was opened or last saved
  bool failing = false;  // the last save failed (said once for the whole run of failures)
};

Store& S() {
  static Store s;
  return s;
}

bool IsPlain(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-';
}

std::string EscapeKey(const std::string& key) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(key.size());
  for (unsigned char c : key) {
    if (IsPlain(c)) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    out.push_back('%');
    out.push_back(hex[c >> 4]);
    out.push_back(hex[c & 15]);
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only the exact form EscapeKey writes is accepted, so every key has one spelling.
bool UnescapeKey(std::string_view text, std::string& key) {
  key.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsPlain(c)) {
      key.push_back(static_cast<char>(c));
      continue;
    }
    if (c != '%' || i + 2 >= text.size()) return false;
    const int hi = HexDigit(text[i + 1]);
    const int lo = HexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    const auto decoded = static_cast<unsigned char>(hi * 16 + lo);
    if (IsPlain(decoded)) return false;
    key.push_back(static_cast<char>(decoded));
    i += 2;
  }
  return true;
}

// A decimal written exactly as std::to_chars writes it: no '+', no leading zeros, no spaces.
template <class T>
bool ParseNumber(std::string_view text, T& value, int base = 10) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
  if (ec != std::errc() || ptr != end) return false;
  char check[32];
  const auto [cend, cec] = std::to_chars(check, check + sizeof check, value, base);
  return cec == std::errc() && std::string_view(check, static_cast<size_t>(cend - check)) == text;
}

bool ParseEntry(std::string_view line, std::map<std::string, int32_t>& values, std::string& why) {
  const size_t eq = line.find('=');
  std::string key;
  int32_t value = 0;
  if (eq == std::string_view::npos || !UnescapeKey(line.substr(0, eq), key) ||
      !ParseNumber(line.substr(eq + 1), value)) {
    why = "a malformed line";
    return false;
  }
  if (!values.emplace(std::move(key), value).second) {
    why = "a key written twice";
    return false;
  }
  return true;
}

bool ParseEnd(std::string_view line, std::string_view body, size_t count, std::string& why) {
  line.remove_prefix(kEnd.size());
  const size_t space = line.find(' ');
  size_t written = 0;
  uint32_t crc = 0;
  if (space == std::string_view::npos || !ParseNumber(line.substr(0, space), written) ||
      !ParseNumber(line.substr(space + 1), crc, 16)) {
    why = "a malformed end line";
    return false;
  }
  if (written != count) {
    why = "a wrong count of keys";
    return false;
  }
  if (crc != Crc32(body)) {
    why = "a wrong checksum";
    return false;
  }
  return true;
}

std::string AsideName(const std::string& path, int slot) {
  return slot == 1 ? path + ".corrupt" : path + ".corrupt." + std::to_string(slot);
}

// Moves the store at `path` to the first free aside name; that name, or empty (errno set).
std::string MoveAside(const std::string& path) {
  FileOps& ops = Files::Ops();
  for (int slot = 1; slot < kAsideSlots; ++slot) {
    const std::string aside = AsideName(path, slot);
    if (ops.RenameNoReplace(path.c_str(), aside.c_str()) == 0) return aside;
    if (errno != EEXIST) return {};
  }
  const std::string last = AsideName(path, kAsideSlots);
  return ops.Rename(path.c_str(), last.c_str()) == 0 ? last : std::string();
}

// A store that is there but cannot be used is never saved over: it is moved aside, or, when
// that fails too, the game plays on without saving.
void KeepAside(Store& s, const std::string& why) {
  const std::string label = Files::TraceLabel(s.path);
  const std::string aside = MoveAside(s.path);
  if (aside.empty()) {
    const std::string err = std::strerror(errno);
    s.noSave = "it could not be kept aside";
    Log::Error("the settings store " + label + " is unreadable (" + why +
               "); starting with defaults; it could not be kept aside (" + err +
               "), so the game plays on without saving over it");
    return;
  }
  Log::Error("the settings store " + label + " is unreadable (" + why +
             "); starting with defaults; the old file is kept as " + Files::TraceLabel(aside));
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Something that is not a store file stands at the path, or its folder is not fit: nothing
// there is touched, and nothing is saved.
void PlayWithoutSaving(Store& s, const std::string& why) {
  s.noSave = why;
  Log::Error("the settings store " + Files::TraceLabel(s.path) + " cannot be used: " + why +
             "; starting with defaults, and the game plays on without saving");
}

// A full disk fails every save, and the game saves at every change: the first failure of a run
// of them is said, with what is done about it, and then the save that works again.
void SayHowTheSaveWent(Store& s, bool ok, const std::string& failure) {
  if (!ok && !s.failing) {
    Log::Error(failure + "; the settings are kept and saved at the next change (the failures " +
               "that follow are not said until a save works)");
  }
  if (ok && s.failing) {
    Log::Line("the settings store " + Files::TraceLabel(s.path) + " is saved again");
  }
  s.failing = !ok;
}

// ReadAll failed with `err`: says so and decides whether the store may be saved.
void Unreadable(Store& s, int err) {
  switch (err) {
    case ENOENT:
      return;
    case ELOOP:
      // A symlink is not the store: it is never read through, and a save replaces it.
      Log::Error("the settings store " + Files::TraceLabel(s.path) +
                 " is a symlink; it is not read through; starting with defaults");
      return;
    case EISDIR:
      return PlayWithoutSaving(s, "it is a folder");
    case EINVAL:
      return PlayWithoutSaving(s, "it is not a regular file");
    default:
      return KeepAside(s, std::strerror(err));
  }
}

}  // namespace

std::string Prefs::Encode(const std::map<std::string, int32_t>& values) {
  std::string out(kHeader);
  for (const auto& [key, value] : values) {
    out += EscapeKey(key);
    out += '=';
    out += std::to_string(value);
    out += '\n';
  }
  char end[48];
  std::snprintf(end, sizeof end, "end %zu %x\n", values.size(), Crc32(out));
  out += end;
  return out;
}

bool Prefs::Decode(std::string_view text, std::map<std::string, int32_t>& values,
                   std::string& why) {
  values.clear();
  if (text.empty()) {
    why = "an empty file";
    return false;
  }
  if (text.substr(0, kHeader.size()) != kHeader) {
    why = "not a settings store";
    return false;
  }
  if (text.back() != '\n') {
    why = "a cut-off file";
    return false;
  }
  size_t pos = kHeader.size();
  std::map<std::string, int32_t> read;
  while (pos < text.size()) {
    const size_t nl = text.find('\n', pos);
    const std::string_view line = text.substr(pos, nl - pos);
    if (line.substr(0, kEnd.size()) == kEnd) {
      if (nl + 1 != text.size()) {
        why = "lines after the end line";
        return false;
      }
      if (!ParseEnd(line, text.substr(0, pos), read.size(), why)) return false;
      values = std::move(read);
      return true;
    }
    if (!ParseEntry(line, read, why)) return false;
    pos = nl + 1;
  }
  why = "a cut-off file";
  return false;
}

void Prefs::Open(const std::string& path) {
  Store& s = S();
  s.path = path;
  s.values.clear();
  s.noSave.clear();
  s.dirty = false;
  s.failing = false;
  if (const std::string why = Files::FolderProblem(FolderOf(path)); !why.empty()) {
    return PlayWithoutSaving(s, "its folder " + why);
  }
  Files::RemoveStaleTemps(path);
  std::string text;
  if (!Files::ReadAll(path, text)) return Unreadable(s, errno);
  std::string why;
  if (!Decode(text, s.values, why)) KeepAside(s, why);
}

const std::string& Prefs::Path() {
  return S().path;
}

int32_t Prefs::GetInt(const std::string& key, int32_t defaultValue) {
  const auto it = S().values.find(key);
  return it == S().values.end() ? defaultValue : it->second;
}

void Prefs::SetInt(const std::string& key, int32_t value) {
  S().values[key] = value;
  S().dirty = true;
  Trace::Emit("store", {{"key", key}, {"value", value}});
}

bool Prefs::HasKey(const std::string& key) {
  return S().values.count(key) > 0;
}

void Prefs::DeleteKey(const std::string& key) {
  if (S().values.erase(key) == 0) return;
  S().dirty = true;
  Trace::Emit("store", {{"key", key}, {"deleted", true}});
}

void Prefs::DeleteAll() {
  S().values.clear();
  S().dirty = true;
  Trace::Emit("store", {{"deleteAll", true}});
}

bool Prefs::Save() {
  Store& s = S();
  bool ok = false;
  if (s.path.empty()) {
    Log::Error("cannot save the settings store: it was never opened");
  } else if (!s.noSave.empty()) {
    // Said once when the store was opened; the values stay in memory.
  } else {
    std::string failure;
    WriteOptions options;
    options.mode = 0600;  // the player's progress and settings are theirs alone
    options.failure = &failure;
    ok = Files::WriteAtomic(s.path, Encode(s.values), options);
    SayHowTheSaveWent(s, ok, failure);
    if (ok) KeepDataFolder();
  }
  if (ok) s.dirty = false;
  Json fields = {{"save", true}};
  if (!ok) fields["ok"] = false;
  Trace::Emit("store", fields);
  return ok;
}

bool Prefs::IsDirty() {
  return S().dirty;
}

const std::map<std::string, int32_t>& Prefs::Values() {
  return S().values;
}

std::string Prefs::EscapeKey(const std::string& key) {
  return denim::EscapeKey(key);
}

}  // namespace denim
