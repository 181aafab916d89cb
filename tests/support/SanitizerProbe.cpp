// A small program of the sanitizer build that the sanitizer tests run as a child, to see what
// the leak checker does at the end of a process:
//   sanitizer_probe leak       draws the sandbox scene on the offscreen GL context, then
//                              drops a texture without freeing it: the leak check must fail
//                              the process and name this file.
//   sanitizer_probe tls LIB    loads LIB and makes a thread's block of it start 16 bytes into
//                              a page, where the runtime's __tls_get_addr hook once guessed
//                              an old glibc header: the process must end cleanly.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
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
  constexpr int kMost = 1 << 16;
  Kept().reserve(Kept().size() + kMost);
  uintptr_t prev = 0;
  for (int i = 0; i < kMost; ++i) {
    void* p = std::malloc(24);
    Kept().push_back(p);
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    if (prev && at - prev == 48 && (at + 48) % 4096 == 16) return true;
    if (prev && prev - at == 48 && (at - 48) % 4096 == 16) return true;
    prev = at;
  }
  return false;
}

using BlockFn = char* (*)();
using HoldFn = void (*)(void*);

// One try on a new thread, whose first touch of the library's block allocates it; a slot that
// was the last of the allocator's batch misses. The thread that got offset 16 stays, parked, to
// the end of the process, so the leak check meets its block; one that missed ends.
bool TryOnANewThread(BlockFn block, HoldFn hold) {
  std::atomic<int> outcome{0};  // 1: missed, 2: at offset 16
  std::thread t([&outcome, block, hold] {
    const bool steered = SteerNextSmallBlock();
    const bool hit = steered && reinterpret_cast<uintptr_t>(block()) % 4096 == 16;
    // Held only by the thread-local block: still reachable, so no leak.
    if (hit) hold(std::malloc(100));
    outcome = hit ? 2 : 1;
    while (hit) ::pause();
  });
  while (outcome == 0) std::this_thread::yield();
  if (outcome == 1) {
    t.join();
    return false;
  }
  t.detach();
  return true;
}

int TlsBlockAtTheGuessedOffset(const char* lib) {
  void* handle = ::dlopen(lib, RTLD_NOW);
  if (!handle) {
    std::fprintf(stderr, "probe: %s\n", ::dlerror());
    return 2;
  }
  auto block = reinterpret_cast<BlockFn>(::dlsym(handle, "denim_probe_tls_block"));
  auto hold = reinterpret_cast<HoldFn>(::dlsym(handle, "denim_probe_tls_hold"));
  if (!block || !hold) {
    std::fprintf(stderr, "probe: %s has no thread-local block\n", lib);
    return 2;
  }
  for (int i = 0; i < 10; ++i) {
    if (!TryOnANewThread(block, hold)) continue;
    std::printf("probe: thread-local block at offset 16 of its page (try %d)\n", i + 1);
    return 0;
  }
  std::fprintf(stderr, "probe: cannot place the thread-local block\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (argc == 2 && std::strcmp(argv[1], "leak") == 0) return DrawThenLeak();
  if (argc == 3 && std::strcmp(argv[1], "tls") == 0) return TlsBlockAtTheGuessedOffset(argv[2]);
  std::fprintf(stderr, "usage: sanitizer_probe leak | tls LIB\n");
  return 2;
}
