// The memory peer of a headless run: the least an SDL + GL ES 3.0 program does to show frames
// on the same 1080 x 1920 offscreen window. It clears and fences each frame, as the game's
// headless present does, so the two differ only by what the game itself holds. With
// DENIM_FIRST_FRAME_CLOCK set it prints when its first frame is drawn, as the game does.
// With "textured" each frame also draws one textured triangle over the screen: the least a
// program that draws anything pays on a first frame (a shader linked, a texture sent, the
// rasteriser's code for one draw compiled).
//
//   bench_peer_gles [FRAMES] [textured]     (default 600, cleared only)
#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
out vec2 vUv;
void main() {
  vUv = aPos * 0.5 + 0.5;
  gl_Position = vec4(aPos, 0.0, 1.0);
})";

const char* kFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  fragColor = texture(uTex, vUv);
})";

GLuint Shader(GLenum type, const char* source) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  return s;
}

// One program, a 64 x 64 texture and a triangle covering the screen, left bound.
bool SetUpTexturedDraw() {
  GLuint program = glCreateProgram();
  glAttachShader(program, Shader(GL_VERTEX_SHADER, kVertex));
  glAttachShader(program, Shader(GL_FRAGMENT_SHADER, kFragment));
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) return false;
  glUseProgram(program);
  static unsigned char texels[64 * 64 * 4];
  for (size_t i = 0; i < sizeof texels; ++i) texels[i] = static_cast<unsigned char>(i * 7);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  const float corners[] = {-1, -1, 3, -1, -1, 3};
  GLuint vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
  const bool textured = argc > 2 && std::strcmp(argv[2], "textured") == 0;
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
  if (textured && !SetUpTexturedDraw()) {
    std::fprintf(stderr, "peer: the textured draw's program did not link\n");
    return 1;
  }
  GLsync pending = nullptr;
  bool clock = std::getenv("DENIM_FIRST_FRAME_CLOCK") != nullptr;
  for (int i = 0; i < frames; ++i) {
    glViewport(0, 0, 1080, 1920);
    glClearColor(0.96f, 0.93f, 0.95f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (textured) glDrawArrays(GL_TRIANGLES, 0, 3);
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
