#include "content/CacheFill.h"

#include <dirent.h>

#include <string>

#include "content/GameArt.h"
#include "content/Pictures.h"
#include "content/Scenes.h"
#include "content/Sounds.h"
#include "platform/AssetCache.h"
#include "platform/Files.h"
#include "platform/ui/Fonts.h"

namespace denim {

namespace {
int CountEntries(const std::string& folder) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return 0;
  int n = 0;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    n += name.size() > 4 && name.compare(name.size() - 4, 4, ".bin") == 0;
  }
  ::closedir(d);
  return n;
}

// What the game makes later than its start: the win panel's art and the runway's lights.
void MakeTheRest() {
  GameArt::Rays();
  GameArt::Glow();
  for (int i = 0; i < GameArt::kTwinkleFrames; ++i) GameArt::Twinkle(i);
  GameArt::RunningLights();
  for (const std::string& name : Sounds::Names()) Sounds::Get(name);
}
}  // namespace

int FillAssetCache(std::ostream& out) {
  if (Files::CacheIsFallback()) {
    out << "denim: the cache folder was refused; nothing filled\n";
    return 1;
  }
  const CacheKeys before = AssetCache::Keys();
  AssetCache::SetKeys(CacheKeys::Export);
  BeginSceneWarmUp("").reset();  // the game's start: letting it go waits for every piece
  MakeTheRest();
  AssetCache::SetKeys(before);
  int status = 0;
  // A placeholder is never stored: the page would show it where the emoji belongs.
  for (int i = 0; i < Pictures::kStickerCount + Pictures::kBurstCount; ++i) {
    const SpritePtr s = i < Pictures::kStickerCount ? Pictures::Sticker(i)
                                                    : Pictures::Burst(i - Pictures::kStickerCount);
    if (!Fonts::IsPlaceholder(s->texture.get())) continue;
    out << "denim: cannot draw emoji " << s->name << " (font " << Fonts::EmojiFontPath() << ")\n";
    status = 1;
  }
  const std::string folder = Files::CacheDir() + "/assets";
  out << "denim: " << CountEntries(folder) << " asset cache entries in " << folder << "\n";
  return status;
}

}  // namespace denim
