// The GL ES 3.0 backend: two programs (meshes, vertex-coloured triangles) in variants, GPU
// copies of meshes and textures kept in slot tables, frame read-back. Every GL call of the
// engine lives in this file.
//
// Handles given to Mesh/Texture carry the backend's generation in their top byte, so a mesh
// that outlived one context is uploaded afresh to the next instead of naming a stale slot.
// The browser's WebGL 2 is GL ES 3.0 itself: no loader there.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AssetCache.h"
#include "platform/Log.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Texture.h"

namespace denim {

namespace {

// The programs come in variants with what a draw does not use compiled out: the software
// rasteriser runs both sides of a branch on a uniform, so an untextured draw would still pay
// for a texture fetch on every pixel. Each variant does the same arithmetic as the full one.
// Fragment maths is highp: mediump gains little on these shaders and rounds to half floats,
// which a software rasteriser pays for as conversions around every operation.
//
// A mesh whose triangles are each flat (a cube, a quad) is lit per vertex: the light is then
// the same at the three corners, so it matches per-pixel lighting without its per-pixel cost.
// So is a material that asks for it (a large smooth backdrop, whose light changes slowly).
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
#ifdef VERTEX_COLOR
layout(location = 3) in vec4 aColor;
out vec4 vColor;
#endif
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec4 uUvST;
#ifdef LIT
out vec3 vNormal;
#endif
#ifdef VERTEX_LIT
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
#ifndef LIGHT_IN_COLOR
out vec3 vLight;
#endif
#endif
#ifdef HAS_TEX
out vec2 vUv;
#endif
void main() {
#ifdef LIT
  vNormal = mat3(uModel) * aNormal;
#endif
#ifdef VERTEX_LIT
  vec3 normal = mat3(uModel) * aNormal;
  float len = length(normal);
  vec3 n = len > 1e-5 ? normal / len : vec3(0.0, 1.0, 0.0);
  float diffuse = max(dot(n, -uLightDir), 0.0);
  vec3 light = uAmbient + uLightColor * diffuse;
#endif
#ifdef HAS_TEX
  vUv = aUv * uUvST.xy + uUvST.zw;
#endif
#ifdef VERTEX_COLOR
  vColor = aColor;
#endif
#ifdef LIGHT_IN_COLOR
  vColor.rgb *= light;
#elif defined(VERTEX_LIT)
  vLight = light;
#endif
  gl_Position = uViewProj * uModel * vec4(aPos, 1.0);
}
)";

const char* kMeshFragment = R"(
precision highp float;
#ifdef LIT
in vec3 vNormal;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
#endif
#if defined(VERTEX_LIT) && !defined(LIGHT_IN_COLOR)
in vec3 vLight;
#endif
#ifdef HAS_TEX
in vec2 vUv;
uniform sampler2D uTex;
#endif
#ifdef VERTEX_COLOR
in vec4 vColor;
#endif
uniform vec4 uColor;
out vec4 fragColor;
void main() {
  vec4 base = uColor;
#ifdef VERTEX_COLOR
  base *= vColor;
#endif
#ifdef HAS_TEX
  base *= texture(uTex, vUv);
#endif
#ifdef LIT
  float len = length(vNormal);
  vec3 n = len > 1e-5 ? vNormal / len : vec3(0.0, 1.0, 0.0);
  float diffuse = max(dot(n, -uLightDir), 0.0);
  base.rgb *= uAmbient + uLightColor * diffuse;
#endif
#if defined(VERTEX_LIT) && !defined(LIGHT_IN_COLOR)
  base.rgb *= vLight;
#endif
  fragColor = base;
}
)";

const char* kColorVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uTransform;
#ifdef HAS_TEX
out vec2 vUv;
#endif
out vec4 vColor;
void main() {
#ifdef HAS_TEX
  vUv = aUv;
#endif
  vColor = aColor;
  gl_Position = uTransform * vec4(aPos, 1.0);
}
)";

const char* kColorFragment = R"(
precision highp float;
#ifdef HAS_TEX
in vec2 vUv;
uniform sampler2D uTex;
#endif
in vec4 vColor;
out vec4 fragColor;
void main() {
#ifdef HAS_TEX
  fragColor = vColor * texture(uTex, vUv);
#else
  fragColor = vColor;
#endif
}
)";

// The edge filter over the drawn scene: where the light changes sharply around a pixel, it is
// blended towards its neighbour across the edge, the more the less it is like its four
// neighbours (a step of a stair-stepped edge, not a flat side of it). Whole texels only, no
// filtered reads: a software rasteriser pays for every filtered read of every pixel. One
// triangle covers the screen.
const char* kEdgeVertex = R"(
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  // At the nearest depth: the opaque UI drawn under the scene (there already) fails the test.
  gl_Position = vec4(p * 2.0 - 1.0, -1.0, 1.0);
}
)";

const char* kEdgeFragment = R"(
precision highp float;
uniform sampler2D uTex;
out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 last = textureSize(uTex, 0) - 1;
  vec3 m = texelFetch(uTex, p, 0).rgb;
  vec3 n = texelFetch(uTex, min(p + ivec2(0, 1), last), 0).rgb;
  vec3 s = texelFetch(uTex, max(p - ivec2(0, 1), ivec2(0)), 0).rgb;
  vec3 e = texelFetch(uTex, min(p + ivec2(1, 0), last), 0).rgb;
  vec3 w = texelFetch(uTex, max(p - ivec2(1, 0), ivec2(0)), 0).rgb;
  float lm = Luma(m), ln = Luma(n), ls = Luma(s), le = Luma(e), lw = Luma(w);
  float lo = min(lm, min(min(ln, ls), min(le, lw)));
  float hi = max(lm, max(max(ln, ls), max(le, lw)));
  float range = hi - lo;
  // How unlike its neighbours the pixel is: 0 on a flat side or a straight edge.
  float odd = clamp(abs((ln + ls + le + lw) * 0.25 - lm) / max(range, 1e-4), 0.0, 1.0);
  float amount = range < max(0.06, hi * 0.15) ? 0.0 : smoothstep(0.0, 1.0, odd) * 0.5;
  // Across the edge: the way the light changes most, towards the steeper side.
  bool across = abs(ln + ls - 2.0 * lm) >= abs(le + lw - 2.0 * lm);
  vec3 toward = across ? (abs(ln - lm) >= abs(ls - lm) ? n : s)
                       : (abs(le - lm) >= abs(lw - lm) ? e : w);
  fragColor = vec4(mix(m, toward, amount), 1.0);
}
)";

// Variant bits: textured (both programs), lit per pixel or per vertex, vertex colours (meshes).
constexpr int kTextured = 1;
constexpr int kLit = 2;
constexpr int kVertexLit = 4;
constexpr int kVertexColor = 8;

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  bool valid = false;
  bool faceted = false;   // each triangle's corners share one normal
  bool coloured = false;  // has vertex colours
  bool used = false;
};

struct GpuTexture {
  GLuint name = 0;
  bool used = false;
  GLint minFilter = -1, magFilter = -1, wrap = -1;  // as last set on the texture
  std::vector<std::vector<uint8_t>> mips;           // levels 1.. of a mipmapped texture
};

// Box-filters rows [y0, y1] of level 0 down the mip chain kept in `g` and sends each level's
// changed rows into the texture's storage. Made here rather than by glGenerateMipmap: a
// software rasteriser draws mipmaps with shaders of its own, compiled on the first use of each
// format (50-130 ms inside a first frame), and redraws every level whole for a few changed rows.
void UpdateMips(GpuTexture& g, const Texture& tex, GLenum format, int y0, int y1) {
  const int bpp = tex.BytesPerPixel();
  const uint8_t* src = tex.Pixels().data();
  int sw = tex.width(), sh = tex.height();
  for (size_t level = 1; sw > 1 || sh > 1; ++level) {
    const int dw = std::max(1, sw / 2), dh = std::max(1, sh / 2);
    if (g.mips.size() < level) {
      g.mips.emplace_back(static_cast<size_t>(dw) * static_cast<size_t>(dh * bpp));
    }
    std::vector<uint8_t>& dst = g.mips[level - 1];
    y0 /= 2;
    y1 = std::min(dh - 1, y1 / 2);
    const auto row = [&](const uint8_t* base, int y, int width) {
      return base + static_cast<size_t>(y) * static_cast<size_t>(width * bpp);
    };
    for (int y = y0; y <= y1; ++y) {
      const uint8_t* r0 = row(src, std::min(2 * y, sh - 1), sw);
      const uint8_t* r1 = row(src, std::min(2 * y + 1, sh - 1), sw);
      uint8_t* out = dst.data() + static_cast<size_t>(y) * static_cast<size_t>(dw * bpp);
      for (int x = 0; x < dw; ++x) {
        const int a = std::min(2 * x, sw - 1) * bpp, b = std::min(2 * x + 1, sw - 1) * bpp;
        for (int c = 0; c < bpp; ++c) {
          out[x * bpp + c] =
              static_cast<uint8_t>((r0[a + c] + r0[b + c] + r1[a + c] + r1[b + c] + 2) >> 2);
        }
      }
    }
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, y0, dw, y1 - y0 + 1, format,
                    GL_UNSIGNED_BYTE, row(dst.data(), y0, dw));
    src = dst.data();
    sw = dw;
    sh = dh;
  }
}

// The levels of `tex` in GL: 1, or down to 1 x 1 when mipmapped.
GLsizei LevelCount(const Texture& tex) {
  if (!tex.mipmaps()) return 1;
  GLsizei levels = 1;
  for (int side = std::max(tex.width(), tex.height()); side > 1; side /= 2) ++levels;
  return levels;
}

struct MeshVertex {
  float pos[3];
  float normal[3];
  float uv[2];
  uint8_t color[4];
};

// A draw's pipeline state as a software rasteriser compiles code for it: the program variant,
// depth, blend, culling and offset, and how its texture is sampled (format, filters, wrap,
// power-of-two sides, mipmaps), not which texture or how large. Packed in 32 bits; each state
// travels as those bits, little-endian.
class DrawState {
 public:
  enum Texel : uint32_t { kNoTexture, kRgb, kRgba };
  DrawState() = default;
  static DrawState Parse(const char* bytes) {
    DrawState s;
    for (int i = 3; i >= 0; --i) s.bits_ = (s.bits_ << 8) | static_cast<unsigned char>(bytes[i]);
    return s;
  }
  void Append(std::string& out) const {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((bits_ >> (8 * i)) & 0xff);
  }
  bool operator==(const DrawState& o) const { return bits_ == o.bits_; }

  void SetProgram(bool colour, int variant) {
    Put(0, 1, colour);
    Put(1, 4, static_cast<uint32_t>(variant));
  }
  void SetDepth(bool test, bool write) {
    Put(5, 1, test);
    Put(6, 1, write);
  }
  void SetRaster(bool cull, bool offset) {
    Put(7, 1, cull);
    Put(8, 1, offset);
  }
  void SetBlend(BlendMode mode) { Put(9, 2, static_cast<uint32_t>(mode)); }
  void SetTexture(Texel texel, int minFilter, bool magLinear, bool clamp, bool potWidth,
                  bool potHeight, bool mipmaps) {
    Put(11, 2, texel);
    Put(13, 2, static_cast<uint32_t>(minFilter));
    Put(15, 1, magLinear);
    Put(16, 1, clamp);
    Put(17, 1, potWidth);
    Put(18, 1, potHeight);
    Put(19, 1, mipmaps);
  }

  bool colour() const { return Get(0, 1); }
  int variant() const { return static_cast<int>(Get(1, 4)); }
  bool depthTest() const { return Get(5, 1); }
  bool depthWrite() const { return Get(6, 1); }
  bool cull() const { return Get(7, 1); }
  bool offset() const { return Get(8, 1); }
  BlendMode blend() const { return static_cast<BlendMode>(Get(9, 2)); }
  Texel texel() const { return static_cast<Texel>(Get(11, 2)); }
  int minFilter() const { return static_cast<int>(Get(13, 2)); }  // an index of kMinFilters
  bool magLinear() const { return Get(15, 1); }
  bool clamp() const { return Get(16, 1); }
  bool potWidth() const { return Get(17, 1); }
  bool potHeight() const { return Get(18, 1); }
  bool mipmaps() const { return Get(19, 1); }

  // Whether the bits make a state this backend draws with (a kept list may be damaged).
  bool Valid(int meshVariants, int colorVariants) const {
    if (bits_ >> 20) return false;
    if (variant() >= (colour() ? colorVariants : meshVariants)) return false;
    if (blend() > BlendMode::Additive || texel() > kRgba) return false;
    const bool textured = (variant() & 1) != 0;  // kTextured, in both programs
    if (textured != (texel() != kNoTexture)) return false;
    if (!textured && (bits_ >> 13) != 0) return false;
    return mipmaps() || minFilter() < 2;  // a mip filter needs mipmaps
  }

 private:
  void Put(int at, int width, uint32_t v) {
    const uint32_t mask = ((1u << width) - 1) << at;
    bits_ = (bits_ & ~mask) | ((v << at) & mask);
  }
  uint32_t Get(int at, int width) const { return (bits_ >> at) & ((1u << width) - 1); }
  uint32_t bits_ = 0;
};

constexpr GLint kMinFilters[] = {GL_NEAREST, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST,
                                 GL_LINEAR_MIPMAP_NEAREST};

// One attribute of the bound vertex array, read from the bound buffer.
void SetAttribute(GLuint index, GLint size, GLenum type, GLsizei stride, size_t offset) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, size, type, type == GL_UNSIGNED_BYTE ? GL_TRUE : GL_FALSE, stride,
                        reinterpret_cast<void*>(offset));
}

// The attributes of MeshVertex, on the bound vertex array and buffer.
void SetMeshAttributes() {
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  SetAttribute(0, 3, GL_FLOAT, stride, offsetof(MeshVertex, pos));
  SetAttribute(1, 3, GL_FLOAT, stride, offsetof(MeshVertex, normal));
  SetAttribute(2, 2, GL_FLOAT, stride, offsetof(MeshVertex, uv));
  SetAttribute(3, 4, GL_UNSIGNED_BYTE, stride, offsetof(MeshVertex, color));
}

// The attributes of UiVertex, the same way.
void SetUiAttributes() {
  const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
  SetAttribute(0, 3, GL_FLOAT, stride, offsetof(UiVertex, position));
  SetAttribute(1, 2, GL_FLOAT, stride, offsetof(UiVertex, uv));
  SetAttribute(2, 4, GL_FLOAT, stride, offsetof(UiVertex, color));
}

bool PowerOfTwo(int n) {
  return n > 0 && (n & (n - 1)) == 0;
}

class GlesBackend;
GlesBackend* g_live = nullptr;  // the one backend whose context is current
GlesScreen g_screen;            // the framebuffers frames are drawn into and read from
uint32_t g_generation = 0;

constexpr uint32_t kSlotBits = 24;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;

uint8_t Byte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

void LogGlError(const char* doing) {
#if defined(__EMSCRIPTEN__) && defined(NDEBUG)
  // On a page each glGetError waits on the browser's GPU process (some 90 ms of a start), and
  // WebGL says its errors on the console itself.
  (void)doing;
  return;
#endif
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    Log::Error("GL error 0x" +
               [e] {
                 char buf[16];
                 std::snprintf(buf, sizeof buf, "%04x", e);
                 return std::string(buf);
               }() +
               " while " + doing);
  }
}

GLuint Compile(GLenum type, const char* src, int variant, const char* what) {
  GLuint s = glCreateShader(type);
  std::string head = "#version 300 es\n";
  if (variant & kTextured) head += "#define HAS_TEX\n";
  if (variant & kLit) head += "#define LIT\n";
  if (variant & kVertexLit) head += "#define VERTEX_LIT\n";
  if (variant & kVertexColor) head += "#define VERTEX_COLOR\n";
  // Light worked out per vertex rides in the vertex colour: one value to interpolate per
  // pixel instead of two (a backdrop's gradient under its light, over the whole screen).
  if ((variant & kVertexLit) && (variant & kVertexColor)) head += "#define LIGHT_IN_COLOR\n";
  const char* parts[] = {head.c_str(), src};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error(std::string("GL: compiling the ") + what + " shader failed: " + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// The driver that made a program binary: another one (or another version) cannot load it.
const std::string& DriverKey() {
  static const std::string key = [] {
    std::string k;
    for (GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION}) {
      const auto* s = reinterpret_cast<const char*>(glGetString(name));
      k += s ? s : "?";
      k += '|';
    }
    return k;
  }();
  return key;
}

void DrainGlErrors() {
  while (glGetError() != GL_NO_ERROR) {
  }
}

bool ProgramBinaries() {
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  return formats > 0;
}

// A kept program is its entry's payload: the driver's key, a NUL, the binary's format (4 bytes)
// and the binary.
constexpr const char* kProgramKey = "program1";

// A program linked before, loaded from its binary in the asset cache: the driver then skips
// the shading language's front end, ~5 ms on a software rasteriser's first program. 0 when
// there is none, or it is another driver's, or the driver refuses it: the caller compiles.
GLuint LoadProgram(const std::string& entry) {
  std::string payload;
  if (!ProgramBinaries() || !AssetCache::Read(entry, kProgramKey, payload)) return 0;
  const std::string& driver = DriverKey();
  GLenum format = 0;
  const size_t binary = driver.size() + 1 + sizeof format;
  if (payload.size() <= binary ||
      payload.compare(0, driver.size() + 1, driver.c_str(), driver.size() + 1) != 0) {
    return 0;
  }
  std::memcpy(&format, payload.data() + driver.size() + 1, sizeof format);
  const GLuint p = glCreateProgram();
  glProgramBinary(p, format, payload.data() + binary,
                  static_cast<GLsizei>(payload.size() - binary));
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  DrainGlErrors();  // a refused binary is not the frame's error
  if (ok) return p;
  glDeleteProgram(p);
  return 0;
}

void KeepProgram(GLuint p, const std::string& entry) {
  GLint size = 0;
  glGetProgramiv(p, GL_PROGRAM_BINARY_LENGTH, &size);
  if (size <= 0) return;
  const std::string& driver = DriverKey();
  GLenum format = 0;
  const size_t binary = driver.size() + 1 + sizeof format;
  std::string payload(binary + static_cast<size_t>(size), '\0');
  GLsizei written = 0;
  glGetProgramBinary(p, size, &written, &format, payload.data() + binary);
  DrainGlErrors();
  if (written <= 0) return;
  payload.replace(0, driver.size(), driver);
  std::memcpy(payload.data() + driver.size() + 1, &format, sizeof format);
  payload.resize(binary + static_cast<size_t>(written));
  AssetCache::Write(entry, kProgramKey, payload);
}

GLuint Link(const char* vs, const char* fs, int variant, const char* what) {
  const std::string entry = std::string("program_") + what + "_" + std::to_string(variant);
  if (const GLuint cached = LoadProgram(entry)) return cached;
  GLuint v = Compile(GL_VERTEX_SHADER, vs, variant, what);
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, variant, what);
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  const bool binaries = ProgramBinaries();
  if (binaries) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::Error(std::string("GL: linking the ") + what + " program failed: " + log);
    glDeleteProgram(p);
    return 0;
  }
  if (binaries) KeepProgram(p, entry);
  return p;
}

class GlesBackend final : public RenderBackend {
 public:
  bool Init() {
    PrimeScreen();
    // The colour programs draw every frame's UI; the mesh variants are linked when first drawn
    // with (a start-up links the few its scene uses, not all twelve).
    for (int v = 0; v < kColorVariants; ++v) {
      if (!colorPrograms_[v].Init(v)) return false;
    }
    generation_ = ++g_generation & 0xff;
    if (generation_ == 0) generation_ = ++g_generation & 0xff;

    glGenVertexArrays(1, &streamVao_);
    glGenBuffers(1, &streamVbo_);
    glBindVertexArray(streamVao_);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    SetUiAttributes();
    glBindVertexArray(0);

    g_live = this;
    Mesh::SetGpuReleaser(&ReleaseMesh);
    Texture::SetGpuReleaser(&ReleaseTexture);
    LogGlError("starting the renderer");
    return true;
  }

  ~GlesBackend() override {
    for (GpuMesh& m : meshes_) FreeMesh(m);
    for (GpuTexture& t : textures_) {
      if (t.used) glDeleteTextures(1, &t.name);
    }
    if (streamVbo_) glDeleteBuffers(1, &streamVbo_);
    if (streamVao_) glDeleteVertexArrays(1, &streamVao_);
    FreeScratch();
    FreeEdgeCopy();
    if (edgeProgram_) glDeleteProgram(edgeProgram_);
    if (edgeVao_) glDeleteVertexArrays(1, &edgeVao_);
    for (MeshProgram& p : meshPrograms_) p.Free();
    for (ColorProgram& p : colorPrograms_) p.Free();
    if (g_live == this) {
      g_live = nullptr;
      Mesh::SetGpuReleaser(nullptr);
      Texture::SetGpuReleaser(nullptr);
    }
  }

  // The first touch of the screen's fresh colour and depth memory costs a software rasteriser
  // ~10 ms of page faults. Cleared and flushed now, that runs on its threads while the scene
  // is built, not while the first frame waits. Nothing is shown: the first frame clears again.
  static void PrimeScreen() {
    glBindFramebuffer(GL_FRAMEBUFFER, g_screen.framebuffer);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFlush();
  }

  void BeginFrame(int width, int height, Color clear, bool clearColour) override {
    glBindFramebuffer(GL_FRAMEBUFFER, g_screen.framebuffer);
    frameWidth_ = width;
    frameHeight_ = height;
    drawWidth_ = g_screen.width > 0 ? g_screen.width : width;
    drawHeight_ = g_screen.height > 0 ? g_screen.height : height;
    // Every projection ends in clip space, so only the viewport knows the screen's pixels.
    glViewport(0, 0, drawWidth_, drawHeight_);
    unresolved_ = true;
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClear(clearColour ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  }

  void DrawMesh(const Mesh& mesh, const MeshDraw& d) override {
    GpuMesh* g = Upload(mesh);
    if (!g || !g->valid || !d.material) return;
    const Material& mat = *d.material;
    const bool hasTex = BindTexture(mat.mainTexture.get(), d.textureFullSize);
    const bool lit = mat.lit && !mesh.normals.empty();
    const int lighting = !lit ? 0 : (g->faceted || mat.lightPerVertex ? kVertexLit : kLit);
    const int variant = (hasTex ? kTextured : 0) | lighting | (g->coloured ? kVertexColor : 0);
    const MeshProgram* program = MeshProgramFor(variant);
    if (!program) return;
    const MeshProgram& p = *program;
    glUseProgram(p.id);
    DrawState state;
    state.SetProgram(false, variant);
    // A background tests no depth: with nothing to read or write per pixel, a software
    // rasteriser fills the tiles it covers whole.
    state.SetDepth(!(mat.background && !d.transparent), !d.transparent);
    state.SetRaster(mat.cullBack && !d.transparent, mat.depthBias != 0);
    state.SetBlend(d.transparent
                       ? (mat.blend == BlendMode::Opaque ? BlendMode::Transparent : mat.blend)
                       : BlendMode::Opaque);
    ApplyState(state, mat.depthBias);
    if (framesEnded_ == 0) Note(state, hasTex ? mat.mainTexture.get() : nullptr);
    glUniformMatrix4fv(p.model, 1, GL_FALSE, &d.model[0][0]);
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, &d.viewProjection[0][0]);
    glUniform4f(p.uvST, mat.mainTextureScale.x, mat.mainTextureScale.y, mat.mainTextureOffset.x,
                mat.mainTextureOffset.y);
    glUniform4f(p.color, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
    if (lit) {
      const Lighting& l = d.lighting;
      glUniform3f(p.lightDir, l.direction.x, l.direction.y, l.direction.z);
      glUniform3f(p.lightColor, l.color.r, l.color.g, l.color.b);
      glUniform3f(p.ambient, l.ambient.r, l.ambient.g, l.ambient.b);
    }
    unresolved_ = true;
    glBindVertexArray(g->vao);
    // The edge filter reads the whole scene: a hole would hold an old frame it blends in.
    if (d.hole.Empty() || g_screen.smoothEdges) {
      glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
    } else {
      DrawAround(d.hole, g->indexCount);
    }
    glBindVertexArray(0);
    UndoRaster(state);
  }

  // The bound mesh drawn four times, scissored to the bands below, above, left and right of
  // `hole`: every pixel but the hole's once, as one draw would.
  void DrawAround(PixelRect game, GLsizei indexCount) const {
    const PixelRect hole = DrawPixelsInside(game);
    const int w = drawWidth_, h = drawHeight_;
    const int x1 = hole.x + hole.width, y1 = hole.y + hole.height;
    const PixelRect bands[4] = {{0, 0, w, hole.y},
                                {0, y1, w, h - y1},
                                {0, hole.y, hole.x, hole.height},
                                {x1, hole.y, w - x1, hole.height}};
    glEnable(GL_SCISSOR_TEST);
    for (const PixelRect& b : bands) {
      if (b.Empty()) continue;
      glScissor(b.x, b.y, b.width, b.height);
      glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glDisable(GL_SCISSOR_TEST);
  }

  void PrepareTexture(const Texture& texture) override { BindTexture(&texture); }

  void DrawTriangles(const TriangleBatch& b) override {
    if (!b.vertices || b.vertexCount == 0) return;
    const bool hasTex = BindTexture(b.texture);
    const ColorProgram& p = colorPrograms_[hasTex ? kTextured : 0];
    glUseProgram(p.id);
    DrawState state;
    state.SetProgram(true, hasTex ? kTextured : 0);
    state.SetDepth(b.depthTest, b.depthTest && b.depthWrite);
    state.SetBlend(b.blend);
    ApplyState(state, 0);
    if (framesEnded_ == 0) Note(state, hasTex ? b.texture : nullptr);
    glUniformMatrix4fv(p.transform, 1, GL_FALSE, &b.transform[0][0]);
    unresolved_ = true;
    glBindVertexArray(streamVao_);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    // Orphan and refill: the driver need not wait for the previous batch.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.vertexCount * sizeof(UiVertex)),
                 b.vertices, GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(b.vertexCount));
    glBindVertexArray(0);
  }

  bool ReadPixels(int x, int y, int width, int height, uint8_t* rgb) override {
    if (width <= 0 || height <= 0) return true;
    // RGBA/UNSIGNED_BYTE is the one read format GL ES always supports. Read a band of rows
    // at a time: a screen's worth of RGBA kept for the run would be 8 MB at 1080 x 1920.
    const int band = std::max(1, std::min(height, kReadBandBytes / (width * 4)));
    rgba_.resize(static_cast<size_t>(width) * static_cast<size_t>(band) * 4);
    glDisable(GL_SCISSOR_TEST);
    if (Scaled()) return ReadScaled(x, y, width, height, band, rgb);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Resolve());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int y0 = 0; y0 < height; y0 += band) {
      const int rows = std::min(band, height - y0);
      glReadPixels(x, y + y0, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, rgba_.data());
      if (glGetError() != GL_NO_ERROR) {
        Log::Error("GL error while reading back the frame");
        return false;
      }
      const size_t n = static_cast<size_t>(width) * static_cast<size_t>(rows);
      const uint8_t* s = rgba_.data();
      // Four bytes a pixel, each over the last one's alpha: one move instead of three.
      for (size_t i = 1; i < n; ++i, s += 4, rgb += 3) std::memcpy(rgb, s, 4);
      std::memcpy(rgb, s, 3);
      rgb += 3;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, g_screen.framebuffer);
    return true;
  }

  // Game pixels to drawn ones.
  bool Scaled() const {
    return frameWidth_ > 0 && (drawWidth_ != frameWidth_ || drawHeight_ != frameHeight_);
  }
  // The drawn pixels wholly inside `game` pixels: a hole left in a background may shrink by a
  // pixel, never grow past the UI that covers it.
  PixelRect DrawPixelsInside(PixelRect game) const {
    if (!Scaled()) return game;
    const double sx = static_cast<double>(drawWidth_) / frameWidth_;
    const double sy = static_cast<double>(drawHeight_) / frameHeight_;
    const int x0 = static_cast<int>(std::ceil(game.x * sx));
    const int y0 = static_cast<int>(std::ceil(game.y * sy));
    const int x1 = static_cast<int>(std::floor((game.x + game.width) * sx));
    const int y1 = static_cast<int>(std::floor((game.y + game.height) * sy));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  }

  // The framebuffer that holds the frame single-sampled: a multisampled screen is resolved
  // into its copy once per frame drawn.
  GLuint Resolve() {
    if (!g_screen.resolved) return g_screen.framebuffer;
    if (unresolved_) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, g_screen.framebuffer);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g_screen.resolved);
      glBlitFramebuffer(0, 0, drawWidth_, drawHeight_, 0, 0, drawWidth_, drawHeight_,
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
      unresolved_ = false;
    }
    return g_screen.resolved;
  }

  // A read-back of a screen drawn at another size than the game's pixels: each band scaled to
  // game pixels on the GPU (a filtered blit into a band-sized scratch framebuffer), then read.
  bool ReadScaled(int x, int y, int width, int height, int band, uint8_t* rgb) {
    const GLuint source = Resolve();
    if (!MakeScratch(width, band)) return false;
    const double sx = static_cast<double>(drawWidth_) / frameWidth_;
    const double sy = static_cast<double>(drawHeight_) / frameHeight_;
    auto at = [](double v) { return static_cast<GLint>(std::lround(v)); };
    for (int y0 = 0; y0 < height; y0 += band) {
      const int rows = std::min(band, height - y0);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scratch_);
      glBlitFramebuffer(at(x * sx), at((y + y0) * sy), at((x + width) * sx),
                        at((y + y0 + rows) * sy), 0, 0, width, rows, GL_COLOR_BUFFER_BIT,
                        GL_LINEAR);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, scratch_);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(0, 0, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, rgba_.data());
      if (glGetError() != GL_NO_ERROR) {
        Log::Error("GL error while reading back the frame");
        glBindFramebuffer(GL_FRAMEBUFFER, g_screen.framebuffer);
        return false;
      }
      const size_t n = static_cast<size_t>(width) * static_cast<size_t>(rows);
      for (size_t i = 0; i < n; ++i, rgb += 3) std::memcpy(rgb, rgba_.data() + i * 4, 3);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, g_screen.framebuffer);
    return true;
  }

  // The scratch framebuffer of a scaled read-back, at least `width` x `height`; kept for the
  // next read (a photo reads several bands).
  bool MakeScratch(int width, int height) {
    if (scratch_ && scratchWidth_ >= width && scratchHeight_ >= height) return true;
    FreeScratch();
    scratchWidth_ = std::max(width, scratchWidth_);
    scratchHeight_ = std::max(height, scratchHeight_);
    glGenFramebuffers(1, &scratch_);
    glGenRenderbuffers(1, &scratchColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, scratchColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, scratchWidth_, scratchHeight_);
    glBindFramebuffer(GL_FRAMEBUFFER, scratch_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scratchColor_);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, g_screen.framebuffer);
    if (!ok) Log::Error("GL: cannot make the framebuffer of a scaled read-back");
    return ok;
  }
  void FreeScratch() {
    if (!scratch_) return;
    glDeleteFramebuffers(1, &scratch_);
    glDeleteRenderbuffers(1, &scratchColor_);
    scratch_ = 0;
    scratchColor_ = 0;
  }

  void EndScene() override {
    if (!g_screen.smoothEdges || drawWidth_ <= 0 || !MakeEdgeCopy()) return;
    // The scene is copied out (resolved, if multisampled), then filtered back in place.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g_screen.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, edgeFramebuffer_);
    glBlitFramebuffer(0, 0, drawWidth_, drawHeight_, 0, 0, drawWidth_, drawHeight_,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, g_screen.framebuffer);
    glUseProgram(edgeProgram_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, edgeTexture_);
    // Only the scene: the UI already drawn under it sits at the nearest depth.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(edgeVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    unresolved_ = true;
  }

  // The edge filter's program, and the copy of the scene it reads, at the screen's size.
  bool MakeEdgeCopy() {
    if (!edgeProgram_) {
      edgeProgram_ = Link(kEdgeVertex, kEdgeFragment, 0, "edges");
      if (!edgeProgram_) {
        g_screen.smoothEdges = false;  // said once, then drawn without
        return false;
      }
      glUseProgram(edgeProgram_);
      glUniform1i(glGetUniformLocation(edgeProgram_, "uTex"), 0);
      glGenVertexArrays(1, &edgeVao_);
    }
    if (edgeTexture_ && edgeWidth_ == drawWidth_ && edgeHeight_ == drawHeight_) return true;
    FreeEdgeCopy();
    edgeWidth_ = drawWidth_;
    edgeHeight_ = drawHeight_;
    glGenTextures(1, &edgeTexture_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, edgeTexture_);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, edgeWidth_, edgeHeight_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &edgeFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, edgeFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, edgeTexture_, 0);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, g_screen.framebuffer);
    if (!ok) {
      Log::Error("GL: cannot make the copy of the scene its edges are smoothed from");
      FreeEdgeCopy();
      g_screen.smoothEdges = false;
    }
    return ok;
  }
  void FreeEdgeCopy() {
    if (edgeTexture_) glDeleteTextures(1, &edgeTexture_);
    if (edgeFramebuffer_) glDeleteFramebuffers(1, &edgeFramebuffer_);
    edgeTexture_ = 0;
    edgeFramebuffer_ = 0;
  }

  void EndFrame() override {
    ++framesEnded_;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    LogGlError("drawing the frame");
  }

  std::string FirstFrameStates() const override {
    std::string out;
    if (framesEnded_ == 0) return out;
    for (const DrawState& state : firstFrame_) state.Append(out);
    return out;
  }

  void WarmUp(std::string_view states) override {
    glBindFramebuffer(GL_FRAMEBUFFER, g_screen.framebuffer);
    GLuint vao = 0, vbo = 0, ibo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    // One triangle with its corners on one point: every stage is set up, no pixel is drawn.
    const MeshVertex corners[3] = {};
    const uint32_t indices[3] = {0, 1, 2};
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    SetMeshAttributes();
    glBindVertexArray(0);
    const size_t count = std::min(states.size() / 4, kMaxStates);
    for (size_t i = 0; i < count; ++i) {
      const DrawState state = DrawState::Parse(states.data() + 4 * i);
      if (state.Valid(kMeshVariants, kColorVariants)) WarmUpState(state, vao);
    }
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteVertexArrays(1, &vao);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    LogGlError("warming the draw states up");
  }

  static void ReleaseMesh(uint32_t handle) {
    if (g_live) g_live->FreeMeshHandle(handle);
  }
  static void ReleaseTexture(uint32_t handle) {
    if (g_live) g_live->FreeTextureHandle(handle);
  }

 private:
  // textured x (unlit, lit, lit per vertex) x vertex colours
  static constexpr int kMeshVariants = 16;
  static constexpr int kColorVariants = 2;  // textured or not

  struct MeshProgram {
    GLuint id = 0;
    bool tried = false;  // linked, or failed to
    GLint model = -1, viewProj = -1, uvST = -1, color = -1, lightDir = -1, lightColor = -1,
          ambient = -1;
    bool Init(int variant) {
      id = Link(kMeshVertex, kMeshFragment, variant, "mesh");
      if (!id) return false;
      model = glGetUniformLocation(id, "uModel");
      viewProj = glGetUniformLocation(id, "uViewProj");
      uvST = glGetUniformLocation(id, "uUvST");
      color = glGetUniformLocation(id, "uColor");
      lightDir = glGetUniformLocation(id, "uLightDir");
      lightColor = glGetUniformLocation(id, "uLightColor");
      ambient = glGetUniformLocation(id, "uAmbient");
      return true;  // the sampler keeps its default unit, 0
    }
    void Free() {
      if (id) glDeleteProgram(id);
      id = 0;
    }
  };
  struct ColorProgram {
    GLuint id = 0;
    GLint transform = -1;
    bool Init(int variant) {
      id = Link(kColorVertex, kColorFragment, variant, "colour");
      if (!id) return false;
      transform = glGetUniformLocation(id, "uTransform");
      return true;
    }
    void Free() {
      if (id) glDeleteProgram(id);
      id = 0;
    }
  };

  // Adds the state of a draw of the first frame (with `texture` bound, or none) to its list.
  void Note(DrawState state, const Texture* texture) {
    if (texture) {
      const int slot = SlotOf(texture->gpuHandle, textures_.size());
      if (slot < 0) return;
      const GpuTexture& g = textures_[static_cast<size_t>(slot)];
      const GLint* filter = std::find(std::begin(kMinFilters), std::end(kMinFilters), g.minFilter);
      if (filter == std::end(kMinFilters)) return;
      state.SetTexture(
          texture->format() == TextureFormat::RGBA8 ? DrawState::kRgba : DrawState::kRgb,
          static_cast<int>(filter - kMinFilters), g.magFilter == GL_LINEAR,
          g.wrap == GL_CLAMP_TO_EDGE, PowerOfTwo(texture->width()), PowerOfTwo(texture->height()),
          texture->mipmaps());
    }
    if (firstFrame_.size() >= kMaxStates) return;
    if (std::find(firstFrame_.begin(), firstFrame_.end(), state) != firstFrame_.end()) return;
    firstFrame_.push_back(state);
  }

  // One draw of nothing in `state`: a mesh through `meshVao`'s point triangle, or a batch of
  // three equal corners.
  void WarmUpState(DrawState state, GLuint meshVao) {
    GLuint texture = 0;
    if (state.texel() != DrawState::kNoTexture) texture = ScratchTexture(state);
    ApplyState(state, 1);
    if (state.colour()) {
      glUseProgram(colorPrograms_[state.variant()].id);
      const UiVertex corners[3] = {};
      glBindVertexArray(streamVao_);
      glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
      glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STREAM_DRAW);
      glDrawArrays(GL_TRIANGLES, 0, 3);
    } else if (const MeshProgram* p = MeshProgramFor(state.variant())) {
      glUseProgram(p->id);
      glBindVertexArray(meshVao);
      glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
    UndoRaster(state);
    if (texture) glDeleteTextures(1, &texture);
  }

  // A small texture on unit 0 sampled as `state` says: its format, filters, wrap, mipmaps,
  // and sides that are powers of two or not as the real one's.
  static GLuint ScratchTexture(DrawState state) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    const bool rgba = state.texel() == DrawState::kRgba;
    const GLenum format = rgba ? GL_RGBA : GL_RGB;
    const GLint internal = rgba ? GL_RGBA8 : GL_RGB8;
    const uint8_t texels[4 * 4 * 4] = {};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int w = state.potWidth() ? 4 : 3, h = state.potHeight() ? 4 : 3;
    for (GLint level = 0;; ++level) {
      glTexImage2D(GL_TEXTURE_2D, level, internal, w, h, 0, format, GL_UNSIGNED_BYTE, texels);
      if (!state.mipmaps() || (w == 1 && h == 1)) break;
      w = std::max(1, w / 2);
      h = std::max(1, h / 2);
    }
    const GLint wrap = state.clamp() ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, kMinFilters[state.minFilter()]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    state.magLinear() ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return name;
  }

  // The mesh program of `variant`, linked on first use; nullptr when it failed (said once).
  const MeshProgram* MeshProgramFor(int variant) {
    MeshProgram& p = meshPrograms_[variant];
    if (!p.tried) {
      p.tried = true;
      p.Init(variant);
    }
    return p.id ? &p : nullptr;
  }

  // The slot of a handle of ours, or -1 (another context's, or none).
  int SlotOf(uint32_t handle, size_t count) const {
    if (handle == 0 || (handle >> kSlotBits) != generation_) return -1;
    const uint32_t slot = (handle & kSlotMask) - 1;
    return slot < count ? static_cast<int>(slot) : -1;
  }
  uint32_t HandleOf(size_t slot) const {
    return (generation_ << kSlotBits) | static_cast<uint32_t>(slot + 1);
  }

  static void FreeMesh(GpuMesh& m) {
    if (!m.used) return;
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    glDeleteVertexArrays(1, &m.vao);
    m = GpuMesh{};
  }
  void FreeMeshHandle(uint32_t handle) {
    const int slot = SlotOf(handle, meshes_.size());
    if (slot >= 0) FreeMesh(meshes_[static_cast<size_t>(slot)]);
  }
  void FreeTextureHandle(uint32_t handle) {
    const int slot = SlotOf(handle, textures_.size());
    if (slot < 0) return;
    GpuTexture& t = textures_[static_cast<size_t>(slot)];
    if (t.used) glDeleteTextures(1, &t.name);
    t = GpuTexture{};
  }

  template <class T>
  static size_t FreeSlot(std::vector<T>& v) {
    for (size_t i = 0; i < v.size(); ++i) {
      if (!v[i].used) return i;
    }
    v.emplace_back();
    return v.size() - 1;
  }

  static bool Faceted(const Mesh& mesh) {
    if (mesh.normals.empty()) return false;
    const std::vector<uint32_t>& idx = mesh.indices;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      const Vec3& n = mesh.normals[idx[i]];
      if (mesh.normals[idx[i + 1]] != n || mesh.normals[idx[i + 2]] != n) return false;
    }
    return true;
  }

  // The GPU copy of `mesh`, uploaded when its version moved on.
  GpuMesh* Upload(const Mesh& cmesh) {
    // GPU bookkeeping lives on the mesh; it is a cache, not the mesh's data.
    Mesh& mesh = const_cast<Mesh&>(cmesh);
    int slot = SlotOf(mesh.gpuHandle, meshes_.size());
    if (slot < 0) {
      const size_t s = FreeSlot(meshes_);
      GpuMesh& g = meshes_[s];
      g.used = true;
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
      glBindVertexArray(g.vao);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
      SetMeshAttributes();
      glBindVertexArray(0);
      mesh.gpuHandle = HandleOf(s);
      mesh.gpuVersion = 0;
      slot = static_cast<int>(s);
    }
    GpuMesh& g = meshes_[static_cast<size_t>(slot)];
    if (mesh.gpuVersion == mesh.version) return &g;
    mesh.gpuVersion = mesh.version;
    std::string why;
    if (!mesh.Validate(&why)) {
      Log::Error("mesh \"" + mesh.name + "\" cannot be drawn: " + why);
      g.valid = false;
      return &g;
    }
    const size_t n = mesh.positions.size();
    staging_.resize(n);
    for (size_t i = 0; i < n; ++i) {
      MeshVertex& v = staging_[i];
      const Vec3& p = mesh.positions[i];
      const Vec3 nn = mesh.normals.empty() ? Vec3(0) : mesh.normals[i];
      const Vec2 uv = mesh.uv.empty() ? Vec2(0) : mesh.uv[i];
      const Color c = mesh.colors.empty() ? Color::White() : mesh.colors[i];
      v = MeshVertex{{p.x, p.y, p.z},
                     {nn.x, nn.y, nn.z},
                     {uv.x, uv.y},
                     {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}};
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(MeshVertex)), staging_.data(),
                 GL_DYNAMIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_DYNAMIC_DRAW);
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(mesh.indices.size());
    g.valid = true;
    g.faceted = Faceted(mesh);
    g.coloured = !mesh.colors.empty();
    LogGlError(("uploading the mesh \"" + mesh.name + "\"").c_str());
    return &g;
  }

  // Once a texture: it is drawn untextured from then on.
  void LogUnreadable(const Texture& tex) {
    if (!unreadable_.insert(tex.name).second) return;
    Log::Error("renderer: the pixels of \"" + tex.name +
               "\" cannot be read again; drawn without them");
  }

  // Binds `ctex` to unit 0, uploading what changed; false for none. `fullSize`: sampled from
  // level 0 alone, mipmaps or not (a software rasteriser then skips working out a level per
  // pixel).
  bool BindTexture(const Texture* ctex, bool fullSize = false) {
    if (!ctex) return false;
    Texture& tex = const_cast<Texture&>(*ctex);  // upload state is a cache on the texture
    int slot = SlotOf(tex.gpuHandle, textures_.size());
    const GLenum format = tex.format() == TextureFormat::RGBA8 ? GL_RGBA : GL_RGB;
    const GLenum internal = tex.format() == TextureFormat::RGBA8 ? GL_RGBA8 : GL_RGB8;
    glActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (slot < 0) {
      // Art drawn before by another renderer has let its pixels go: read them again.
      if (!tex.RestorePixels()) {
        LogUnreadable(tex);
        return false;
      }
      const size_t s = FreeSlot(textures_);
      GpuTexture& g = textures_[s];
      g.used = true;
      glGenTextures(1, &g.name);
      glBindTexture(GL_TEXTURE_2D, g.name);
      // Storage for exactly the levels it has, made once: given level by level, a driver
      // guesses a chain for level 0, then makes the whole one again and copies level 0 in.
      glTexStorage2D(GL_TEXTURE_2D, LevelCount(tex), internal, tex.width(), tex.height());
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, tex.width(), tex.height(), format, GL_UNSIGNED_BYTE,
                      tex.Pixels().data());
      tex.gpuHandle = HandleOf(s);
      tex.ClearDirty();
      slot = static_cast<int>(s);
      if (tex.mipmaps()) UpdateMips(g, tex, format, 0, tex.height() - 1);
      LogGlError(("uploading the texture \"" + tex.name + "\"").c_str());
      if (tex.HasPixelSource()) {
        // Only drawn from now on: the GPU copy is all it needs, and nothing writes rows whose
        // mipmaps would have to be made again.
        tex.DropPixels();
        std::vector<std::vector<uint8_t>>().swap(g.mips);
      }
    } else {
      glBindTexture(GL_TEXTURE_2D, textures_[static_cast<size_t>(slot)].name);
      if (tex.IsDirty()) {
        // Only the changed rows travel.
        const int y0 = tex.DirtyMin(), rows = tex.DirtyMax() - tex.DirtyMin() + 1;
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, tex.width(), rows, format, GL_UNSIGNED_BYTE,
                        tex.Row(y0));
        tex.ClearDirty();
        if (tex.mipmaps()) {
          UpdateMips(textures_[static_cast<size_t>(slot)], tex, format, y0, y0 + rows - 1);
        }
        LogGlError(("updating the texture \"" + tex.name + "\"").c_str());
      }
    }
    // Mipmaps are read bilinear from the nearest level: blending two levels doubles a
    // software rasteriser's fetches for a difference hard to see on cloth.
    const GLint minFilter =
        tex.mipmaps() && !fullSize
            ? (tex.filterLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST)
            : (tex.filterLinear ? GL_LINEAR : GL_NEAREST);
    const GLint magFilter = tex.filterLinear ? GL_LINEAR : GL_NEAREST;
    const GLint wrap = tex.clampToEdge ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    GpuTexture& g = textures_[static_cast<size_t>(slot)];
    if (g.minFilter != minFilter || g.magFilter != magFilter || g.wrap != wrap) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
      g.minFilter = minFilter;
      g.magFilter = magFilter;
      g.wrap = wrap;
    }
    return true;
  }

  // Sets the fixed-function part of `state` (depth, culling, offset, blend), the same for a
  // draw and for its warm-up. `depthBias`: the offset's size, when the state has one.
  static void ApplyState(DrawState state, float depthBias) {
    if (state.depthTest()) {
      glEnable(GL_DEPTH_TEST);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(state.depthWrite() ? GL_TRUE : GL_FALSE);
    // Our frame is left-handed: a face turned to the camera winds clockwise on screen.
    if (state.cull()) {
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      glFrontFace(GL_CW);
    }
    if (state.offset()) {
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(-1, -depthBias);
    }
    SetBlend(state.blend());
  }
  // Every other draw shows both faces and has no offset.
  static void UndoRaster(DrawState state) {
    if (state.cull()) glDisable(GL_CULL_FACE);
    if (state.offset()) glDisable(GL_POLYGON_OFFSET_FILL);
  }

  static void SetBlend(BlendMode mode) {
    if (mode == BlendMode::Opaque) {
      glDisable(GL_BLEND);
      return;
    }
    glEnable(GL_BLEND);
    if (mode == BlendMode::Additive) {
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    } else {
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
  }

  static constexpr size_t kMaxStates = 64;

  MeshProgram meshPrograms_[kMeshVariants];
  ColorProgram colorPrograms_[kColorVariants];
  std::vector<DrawState> firstFrame_;  // the states drawn with until the first frame ended
  int framesEnded_ = 0;
  int frameWidth_ = 0, frameHeight_ = 0;  // the frame BeginFrame set up, in game pixels
  int drawWidth_ = 0, drawHeight_ = 0;    // and in the screen framebuffer's
  bool unresolved_ = true;                // drawn to since the last resolve
  GLuint scratch_ = 0, scratchColor_ = 0;
  GLuint edgeProgram_ = 0, edgeVao_ = 0, edgeTexture_ = 0, edgeFramebuffer_ = 0;
  int edgeWidth_ = 0, edgeHeight_ = 0;
  int scratchWidth_ = 0, scratchHeight_ = 0;
  GLuint streamVao_ = 0, streamVbo_ = 0;
  uint32_t generation_ = 0;
  std::set<std::string> unreadable_;  // textures said once by LogUnreadable
  std::vector<GpuMesh> meshes_;
  std::vector<GpuTexture> textures_;
  std::vector<MeshVertex> staging_;
  static constexpr int kReadBandBytes = 256 * 1024;
  std::vector<uint8_t> rgba_;  // one band of a read-back
};

}  // namespace

void SetGlesScreen(const GlesScreen& screen) {
  g_screen = screen;
}

std::unique_ptr<RenderBackend> CreateGlesBackend() {
#if !defined(__EMSCRIPTEN__)
  if (!epoxy_is_desktop_gl() && epoxy_gl_version() < 30) {
    Log::Error("GL ES 3.0 is needed; this context offers " + std::to_string(epoxy_gl_version()));
    return nullptr;
  }
#endif
  auto b = std::make_unique<GlesBackend>();
  if (!b->Init()) return nullptr;
  return b;
}

}  // namespace denim
