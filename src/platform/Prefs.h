// The persisted settings store: 32-bit ints by key, kept as readable text in the data folder.
// Save() makes the state durable before it returns; a failed save logs one error line and keeps
// the values in memory for the next save. A missing store reads as empty; one that cannot be
// parsed is kept aside as <name>.corrupt, logged, and read as empty.
#pragma once

#include <cstdint>
#include <map>
#include <string>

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
  static const std::map<std::string, int32_t>& Values();
};

}  // namespace denim
