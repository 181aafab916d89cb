// The persisted settings store: 32-bit ints by key, kept as readable text in the data folder.
// Save() makes the state durable before it returns; a failed save keeps the values in memory
// for the next save, and a run of failed saves logs one error line (and one line when a save
// works again). A missing store reads as empty. One that cannot be
// parsed or read is kept aside as <name>.corrupt (then .corrupt.2 ... .corrupt.9, the last
// slot always the newest), logged, and read as empty; when it cannot be kept aside, or a folder
// or another non-regular file stands at the path, or the folder is refused by Files, the game
// starts with defaults and plays on without saving, said once when the store is opened.
//
// The file:
//   denim-prefs 1
//   <key>=<value>            one a line, keys in byte order, escaped as %XX outside
//                            [A-Za-z0-9_.-], values in decimal
//   end <count> <crc32>      count of key lines; CRC-32 (hex) of every byte before this line
// A file is valid only with its end line and the newline after it, so a torn or cut write never
// reads as a smaller store.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace denim {

class Prefs {
 public:
  // Opens (loads) the store at `path`; the game uses DataDir()/prefs.txt.
  static void Open(const std::string& path);
  static const std::string& Path();
  static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
  static void SetInt(const std::string& key, int32_t value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static bool Save();
  // Whether a change is not yet saved (a failed save leaves it so).
  static bool IsDirty();
  static const std::map<std::string, int32_t>& Values();

  // The file format, for tests and tools.
  // A key as the file writes it: bytes outside [A-Za-z0-9_.-] as %XX, so it is one word of
  // plain characters whatever it holds.
  static std::string EscapeKey(const std::string& key);
  static std::string Encode(const std::map<std::string, int32_t>& values);
  // False (with `why` set) for anything but a complete, valid store.
  static bool Decode(std::string_view text, std::map<std::string, int32_t>& values,
                     std::string& why);
};

}  // namespace denim
