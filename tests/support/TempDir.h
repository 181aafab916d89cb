// A folder under /tmp for one test, removed with everything in it at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace denim::testing {

class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the chosen name over the X's, so the template has to be a writable string.
    std::string tmpl = (std::filesystem::temp_directory_path() / "denim-test-XXXXXX").string();
    char* made = ::mkdtemp(tmpl.data());
    // An empty path marks a folder that could not be made; the destructor then removes nothing.
    path_ = made ? made : "";
  }
  ~TempDir() {
    // With an error code, a failed removal is not thrown out of the destructor.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  // A copy would remove the folder while the other object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ + "/" + name, std::ios::binary) << text;
  }
  // Takes a full path, unlike Write, which takes a name inside the folder. A file that cannot be
  // opened reads as an empty string.
  static std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::string path_;
};

}  // namespace denim::testing
