// The memory peer of a headless run: the least an SDL + GL ES 3.0 program does to show frames
// on the same 1080 x 1920 offscreen window. It clears and fences each frame, as the game's
// headless present does, so the two differ only by what the game itself holds. With
// DENIM_FIRST_FRAME_CLOCK set it prints when its first frame is drawn, as the game does.
//
//   bench_peer_gles [FRAMES]     (default 600)
#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "peer: cannot start SDL video: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window =
      SDL_CreateWindow("peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1080, 1920,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "peer: no GL ES 3.0 context: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_MakeCurrent(window, context);
  GLsync pending = nullptr;
  bool clock = std::getenv("DENIM_FIRST_FRAME_CLOCK") != nullptr;
  for (int i = 0; i < frames; ++i) {
    glViewport(0, 0, 1080, 1920);
    glClearColor(0.96f, 0.93f, 0.95f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    if (pending) {
      glClientWaitSync(pending, GL_SYNC_FLUSH_COMMANDS_BIT, 5'000'000'000);
      glDeleteSync(pending);
    }
    pending = fence;
    if (clock) {
      clock = false;
      unsigned char first[4] = {};
      glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, first);  // waits for the frame
      const auto since = std::chrono::system_clock::now().time_since_epoch();
      const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
      std::fprintf(stderr, "peer: first frame at %lld.%09lld\n", ns / 1'000'000'000,
                   ns % 1'000'000'000);
    }
  }
  unsigned char pixel[4] = {};
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  std::printf("peer: %d frames, corner %d %d %d\n", frames, pixel[0], pixel[1], pixel[2]);
  return 0;
}
