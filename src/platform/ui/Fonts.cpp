// What every font backend shares: the default face and the placeholder. The drawing itself is
// the backend's (ttf_fonts.cpp on the desktop, stb_fonts.cpp in the browser).
#include "platform/ui/Fonts.h"

#include <sys/stat.h>

#include <algorithm>

namespace denim {

namespace {
constexpr const char* kQuicksand = "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf";
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kPlaceholderName = "placeholder";

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

// The page carries the face at this same path in its packed files.
std::string Fonts::DefaultTextFontPath() {
  return FileExists(kQuicksand) ? kQuicksand : kDejaVu;
}

TexturePtr Fonts::Placeholder(int size) {
  // Two pixels is the smallest square that shows both colours. At size 64 a cell is 8 pixels,
  // giving an 8 x 8 board; below 16 a cell is 1 pixel.
  size = std::max(2, size);
  auto t = std::make_shared<Texture>(size, size);
  const int cell = std::max(1, size / 8);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const bool odd = ((x / cell) + (y / cell)) % 2 == 1;
      t->SetPixel(x, y, odd ? Color(1, 0, 1, 1) : Color(0.15f, 0.15f, 0.15f, 1));
    }
  }
  t->name = kPlaceholderName;
  return t;
}

bool Fonts::IsPlaceholder(const Texture* t) {
  // The name is the only mark, so renaming a placeholder texture makes it count as an ordinary
  // one.
  return t && t->name == kPlaceholderName;
}

}  // namespace denim
