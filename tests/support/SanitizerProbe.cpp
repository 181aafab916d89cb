// A small program of the sanitizer build that the sanitizer tests run as a child, to see what
// the leak checker does at the end of a process:
//   sanitizer_probe leak       draws the sandbox scene on the offscreen GL context, then
//                              drops a texture without freeing it: the leak check must fail
//                              the process and name this file.
//   sanitizer_probe tls LIB    loads LIB and makes its thread-local block start 16 bytes into
//                              a page, where the runtime's __tls_get_addr hook once guessed
//                              an old glibc header: the process must end cleanly.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "content/Scenes.h"
#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/Window.h"
#include "platform/World.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiSystem.h"

namespace {

using namespace denim;

int DrawThenLeak() {
  Log::SetQuiet(true);
  // Kept to the end of the process, as the tests keep theirs.
  static auto* window = new Window();
  std::string error;
  if (!window->Open(WindowSettings{144, 256, true, false}, error)) {
    std::fprintf(stderr, "probe: no GL context: %s\n", error.c_str());
    return 2;
  }
  Camera::SetScreenSize(144, 256);
  RegisterScenes();
  auto renderer = std::make_unique<Renderer>(CreateGlesBackend());
  auto world = std::make_unique<World>();
  auto ui = std::make_unique<UiSystem>(*world);
  renderer->Attach(*world);
  renderer->SetUiSource([&](UiDrawList& list) { ui->BuildDrawList(list); });
  world->LoadSceneNow(World::SceneIndex("sandbox"));
  for (int i = 0; i < 5; ++i) world->Step(1.0 / 60);
  ui.reset();
  renderer.reset();
  world.reset();
  // A picture nothing holds any more: its pixels too are lost.
  auto* lost = new Texture(64, 64);
  lost->SetPixel(0, 0, Color(1, 0, 0, 1));
  lost = nullptr;
  std::printf("probe: drew 5 frames and dropped a texture\n");
  return 0;
}

// Kept reachable, so only what the test means shows as a leak.
std::vector<void*>& Kept() {
  static auto* kept = new std::vector<void*>();
  return *kept;
}

// The allocator hands out 24-byte requests one slot (48 bytes) apart; requests are made until
// the next slot's user memory starts 16 bytes into a page. True when that was reached.
bool SteerNextSmallBlock() {
  Kept().reserve(1 << 16);
  uintptr_t prev = 0;
  for (int i = 0; i < (1 << 16); ++i) {
    void* p = std::malloc(24);
    Kept().push_back(p);
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    if (prev && at - prev == 48 && (at + 48) % 4096 == 16) return true;
    if (prev && prev - at == 48 && (at - 48) % 4096 == 16) return true;
    prev = at;
  }
  return false;
}

int TlsBlockAtTheGuessedOffset(const char* lib) {
  void* handle = ::dlopen(lib, RTLD_NOW);
  if (!handle) {
    std::fprintf(stderr, "probe: %s\n", ::dlerror());
    return 2;
  }
  auto block = reinterpret_cast<char* (*)()>(::dlsym(handle, "denim_probe_tls_block"));
  auto hold = reinterpret_cast<void (*)(void*)>(::dlsym(handle, "denim_probe_tls_hold"));
  if (!block || !hold || !SteerNextSmallBlock()) {
    std::fprintf(stderr, "probe: cannot place the thread-local block\n");
    return 2;
  }
  const uintptr_t at = reinterpret_cast<uintptr_t>(block());
  std::printf("probe: thread-local block at offset %u of its page\n",
              static_cast<unsigned>(at % 4096));
  // Held only by the thread-local block: still reachable, so no leak.
  hold(std::malloc(100));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (argc == 2 && std::strcmp(argv[1], "leak") == 0) return DrawThenLeak();
  if (argc == 3 && std::strcmp(argv[1], "tls") == 0) return TlsBlockAtTheGuessedOffset(argv[2]);
  std::fprintf(stderr, "usage: sanitizer_probe leak | tls LIB\n");
  return 2;
}
