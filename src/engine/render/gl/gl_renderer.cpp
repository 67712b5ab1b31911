// Sections:
//   1. GL helpers        programs, textures, render targets
//   2. Scene gathering   the live render components of a frame
//   3. Meshes            primitives uploaded once per mesh asset, drawn per part on its bone
//   4. World quads       sprites, particles and world text, batched by texture (quad_batches.h)
//   5. Frame             shadow map, cameras, blur or edge smoothing, scaling, interface

#include "engine/render/gl/gl_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "engine/render/gl/flat_parts.h"
#include "engine/render/gl/gl_api.h"
#include "engine/render/gl/particles.h"
#include "engine/render/gl/primitives.h"
#include "engine/render/gl/quad_batches.h"
#include "engine/render/gl/shaders.h"
#include "engine/render/gl/sprite_images.h"
#include "engine/render/gl/still_batches.h"
#include "engine/render/gl/text_layout.h"
#include "engine/render/gl/ui_draw.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace rf::engine::gl {

namespace {

// -------------------------------------------------------------------------------------------
// 1. GL helpers

// A linked program; uniform locations are looked up once per name and kept, so setting a
// uniform allocates nothing.
class Program {
 public:
  // `defines`: lines of #define placed after the version line.
  Program(const char* vertex, const char* fragment, bool gles, const char* defines,
          const char* name) {
    const std::string prelude =
        std::string(gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                           "precision highp sampler2DShadow;\n"
                         : "#version 330 core\n") +
        defines;
    const GLuint vs = compile(GL_VERTEX_SHADER, prelude + vertex, name);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, prelude + fragment, name);
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
      const std::string why = log(id_, true);
      glDeleteProgram(id_);
      throw std::runtime_error(std::string("shader ") + name + " does not link: " + why);
    }
  }
  ~Program() { glDeleteProgram(id_); }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  void use() const { glUseProgram(id_); }
  // `name` must outlive the program (the callers pass literals).
  GLint loc(const char* name) {
    for (const auto& [n, l] : locations_)
      if (n == name || std::strcmp(n, name) == 0) return l;
    const GLint l = glGetUniformLocation(id_, name);
    locations_.emplace_back(name, l);
    return l;
  }
  void set(const char* n, int v) { glUniform1i(loc(n), v); }
  void set(const char* n, float v) { glUniform1f(loc(n), v); }
  void set(const char* n, Vec2 v) { glUniform2f(loc(n), v.x, v.y); }
  void set(const char* n, Vec3 v) { glUniform3f(loc(n), v.x, v.y, v.z); }
  void set(const char* n, Vec4 v) { glUniform4f(loc(n), v.x, v.y, v.z, v.w); }
  void set(const char* n, const glm::mat3& m) {
    glUniformMatrix3fv(loc(n), 1, GL_FALSE, glm::value_ptr(m));
  }
  void set(const char* n, const Mat4& m) {
    glUniformMatrix4fv(loc(n), 1, GL_FALSE, glm::value_ptr(m));
  }

  // The camera pass whose uniforms the program holds (0: none yet).
  uint64_t pass = 0;

 private:
  static std::string log(GLuint id, bool program) {
    GLint len = 0;
    program ? glGetProgramiv(id, GL_INFO_LOG_LENGTH, &len)
            : glGetShaderiv(id, GL_INFO_LOG_LENGTH, &len);
    std::string s(static_cast<size_t>(std::max(len, 1)), '\0');
    program ? glGetProgramInfoLog(id, len, nullptr, s.data())
            : glGetShaderInfoLog(id, len, nullptr, s.data());
    return s;
  }
  static GLuint compile(GLenum type, const std::string& source, const char* name) {
    const GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      const std::string why = log(s, false);
      glDeleteShader(s);
      throw std::runtime_error(std::string("shader ") + name +
                               (type == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                               " does not compile: " + why);
    }
    return s;
  }

  GLuint id_ = 0;
  std::vector<std::pair<const char*, GLint>> locations_;
};

// Which mesh shader variant a draw needs (shaders.h): a bit set with the shadow taps on top.
enum MeshFeature : unsigned {
  kTextured = 1,
  kLit = 2,
  kSpecular = 4,
  kFog = 8,
  kPerVertex = 16,   // light worked out at the vertices
  kShadowShift = 5,  // taps 0..2 in the bits above
};
constexpr unsigned kMeshVariants = 3u << kShadowShift;

std::string meshDefines(unsigned key) {
  std::string d;
  if (key & kTextured) d += "#define TEXTURED\n";
  if (key & kLit) d += "#define LIT\n";
  if (key & kSpecular) d += "#define SPECULAR\n";
  if (key & kFog) d += "#define FOG\n";
  if (key & kPerVertex) d += "#define PER_VERTEX\n";
  d += "#define SHADOW_TAPS " + std::to_string(key >> kShadowShift) + "\n";
  return d;
}

struct Texture {
  GLuint id = 0;
  int width = 0, height = 0, border = 0;
  bool opaque = false;  // every pixel's alpha is 1
  FlatInfo flat;        // where it is one colour
};

Texture uploadImage(const SpriteImage& img) {
  Texture t;
  t.width = img.width;
  t.height = img.height;
  t.border = img.border;
  t.opaque = true;
  for (size_t i = 3; i < img.rgba.size() && t.opaque; i += 4) t.opaque = img.rgba[i] == 255;
  t.flat = findFlatPart(img);
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               img.rgba.data());
  // The smaller levels are averaged here rather than by glGenerateMipmap: a software driver
  // builds a shader program for that, which costs more at start-up than the averaging.
  // Each level from the one above: every pixel the rounded mean of the 2 x 2 it covers (the
  // last row or column repeated where the level above is odd).
  std::vector<uint8_t> above, next;
  const uint8_t* level = img.rgba.data();
  int w = img.width, h = img.height;
  for (int l = 1; w > 1 || h > 1; ++l) {
    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    next.resize(static_cast<size_t>(nw) * nh * 4);
    for (int y = 0; y < nh; ++y) {
      const uint8_t* r0 = level + static_cast<size_t>(std::min(2 * y, h - 1)) * w * 4;
      const uint8_t* r1 = level + static_cast<size_t>(std::min(2 * y + 1, h - 1)) * w * 4;
      uint8_t* out = &next[static_cast<size_t>(y) * nw * 4];
      for (int x = 0; x < nw; ++x) {
        const size_t a = static_cast<size_t>(std::min(2 * x, w - 1)) * 4,
                     b = static_cast<size_t>(std::min(2 * x + 1, w - 1)) * 4;
        for (int c = 0; c < 4; ++c)
          out[x * 4 + c] =
              static_cast<uint8_t>((r0[a + c] + r0[b + c] + r1[a + c] + r1[b + c] + 2) / 4);
      }
    }
    glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
    above.swap(next);
    level = above.data();
    w = nw;
    h = nh;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

// A colour target the size of the render resolution (or a blur level), sampled afterwards.
struct ColorTarget {
  GLuint fbo = 0, texture = 0, depth = 0;
  int width = 0, height = 0;

  void create(int w, int h, bool withDepth) {
    destroy();
    width = w;
    height = h;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (withDepth) {
      glGenRenderbuffers(1, &depth);
      glBindRenderbuffer(GL_RENDERBUFFER, depth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      std::fprintf(stderr, "render: a %dx%d target is incomplete\n", w, h);
  }
  void destroy() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (texture) glDeleteTextures(1, &texture);
    if (depth) glDeleteRenderbuffers(1, &depth);
    fbo = texture = depth = 0;
    width = height = 0;
  }
};

struct ShadowMap {
  GLuint fbo = 0, texture = 0;
  int size = 0;

  void create(int s) {
    destroy();
    size = s;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // 16 bits: millimetres over the light box's depth, and half the memory a software
    // rasterizer writes and filters.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, s, s, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      std::fprintf(stderr, "render: the %d shadow map is incomplete\n", s);
  }
  void destroy() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (texture) glDeleteTextures(1, &texture);
    fbo = texture = 0;
    size = 0;
  }
};

struct Preset {
  bool smoothEdges;  // the edge-smoothing pass (shaders::kSmoothFragment)
  int shadowMap;     // 0: no shadows
  int shadowTaps;    // SHADOW_TAPS of the mesh shader
  float specular;
  float particles;  // share of each effect's particles
  int blurDivisor;  // blur at 1/n of the render resolution
  int blurPasses;
  bool perVertex;  // light per vertex rather than per pixel
  bool trilinear;  // a minified picture blends two levels, not just the nearer one
};

Preset presetFor(int quality) {
  switch (std::clamp(quality, 0, 2)) {
    case 0:
      return {false, 0, 0, 0.0f, 0.4f, 4, 2, true, false};
    case 1:
      return {true, 1024, 1, 1.0f, 0.7f, 2, 3, false, false};
    default:
      return {true, 1024, 2, 1.0f, 1.0f, 2, 4, false, true};
  }
}

Vec4 rgba(const Color& c) { return {c.r, c.g, c.b, c.a}; }
Vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }

// The camera's frame without scale: view matrices must stay rigid.
Mat4 rigidWorld(const Transform& t) {
  return glm::translate(Mat4(1), t.position()) * glm::mat4_cast(glm::normalize(t.rotation()));
}

// -------------------------------------------------------------------------------------------
// 2. Scene gathering

// Kept from frame to frame, so that gathering allocates only while a scene grows.
struct SceneLists {
  std::vector<Camera*> cameras;
  Light* light = nullptr;
  std::vector<MeshRenderer*> meshes;
  std::vector<SkinnedMeshRenderer*> skinned;
  std::vector<SpriteRenderer*> sprites;
  std::vector<ParticleEffect*> particles;
  std::vector<TextMesh*> texts;

  void clear() {
    cameras.clear();
    light = nullptr;
    meshes.clear();
    skinned.clear();
    sprites.clear();
    particles.clear();
    texts.clear();
  }
};

// Sorts a short list without the buffer std::stable_sort allocates; equal elements keep their
// order.
template <class T, class Less>
void stableSortSmall(std::vector<T>& v, Less less) {
  for (size_t i = 1; i < v.size(); ++i) {
    T x = v[i];
    size_t j = i;
    for (; j > 0 && less(x, v[j - 1]); --j) v[j] = v[j - 1];
    v[j] = x;
  }
}

// Every enabled render component of the objects active in the hierarchy, in scene order
// (parents before children). `stack` is scratch space.
void gather(WorldImpl& world, SceneLists& s, std::vector<Object*>& stack) {
  s.clear();
  stack.assign(world.roots().rbegin(), world.roots().rend());
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    // An inactive or destroyed object hides its whole subtree.
    if (!o->activeSelf() || o->destroyed()) continue;
    const auto& children = o->transform().children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      stack.push_back(&(*it)->object());
    for (const auto& c : o->components()) {
      if (!c->enabled() || !c->alive()) continue;
      Component* p = c.get();
      if (auto* cam = dynamic_cast<Camera*>(p))
        s.cameras.push_back(cam);
      else if (auto* l = dynamic_cast<Light*>(p)) {
        if (!s.light) s.light = l;
      } else if (auto* m = dynamic_cast<MeshRenderer*>(p))
        s.meshes.push_back(m);
      else if (auto* k = dynamic_cast<SkinnedMeshRenderer*>(p))
        s.skinned.push_back(k);
      else if (auto* sr = dynamic_cast<SpriteRenderer*>(p))
        s.sprites.push_back(sr);
      else if (auto* pe = dynamic_cast<ParticleEffect*>(p))
        s.particles.push_back(pe);
      else if (auto* t = dynamic_cast<TextMesh*>(p))
        s.texts.push_back(t);
    }
  }
  stableSortSmall(s.cameras, [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}

// -------------------------------------------------------------------------------------------
// 3. Meshes

// One detail level of a mesh (primitives.h: round shapes get coarser as the level rises).
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  struct Part {
    GLsizei first, count;  // indices
    int bone, slot;
    float roundDiameter;  // metres; 0: the same geometry at every level
    uint32_t index;       // in parts: the same part at another level
  };
  std::vector<Part> parts;
};

// One part to draw: its geometry, where it is and what it looks like.
struct PartDraw {
  const Mesh* source;         // none for a group of merged still parts
  const GpuMesh* mesh;        // level 0
  const GpuMesh::Part* part;  // of level 0, which also names the part in the shadow maps' lists
  Mat4 model;
  const Material* material;
  bool castShadows;
  Color tint{1, 1, 1, 1};       // the renderer's, multiplied into the material's colour
  const void* owner = nullptr;  // a mesh renderer (still parts may be merged), else none
  Vec3 place{0};                // where it stands in the draw order
  bool translucent() const { return tint.a < 1.0f || (material && material->transparent); }
};

}  // namespace

// -------------------------------------------------------------------------------------------
// 5. Frame

struct Renderer::Impl {
  bool gles;
  // Built on first use: a scene pays the driver's compile time only for what it draws.
  std::unique_ptr<Program> meshVariants[kMeshVariants];
  std::unique_ptr<Program> shadow, quad, flat, copy, blur, smooth;
  GLuint emptyVao = 0, quadVao = 0, quadVbo = 0;
  GLuint magnifiedSampler = 0;    // linear, without the smaller levels (QuadBatch::magnified)
  GLuint nearerLevelSampler = 0;  // linear in the nearer level only (Preset::trilinear off)
  GLuint minifiedSampler = 0;     // the one a minified picture is drawn with this frame
  Texture white, particleDot;
  std::unordered_map<const Sprite*, Texture> sprites;
  std::unordered_map<const Mesh*, std::array<GpuMesh, kRoundDetailLevels>>
      meshes;  // levels, made when first drawn
  TextEngine text;
  std::vector<GLuint> atlasTextures;
  std::vector<uint8_t> atlasRgba;  // the upload buffer of whiteWithCoverage
  uint64_t atlasGeneration = 0;
  ColorTarget scene, blurA, blurB;
  // Where a frame ends up: the window (framebuffer 0), or the offscreen picture of a video frame.
  ColorTarget offscreen;
  GLuint output = 0;
  bool outputDepth = false;   // the output has a depth buffer a view can be drawn against
  bool drawInterface = true;  // a video frame shows the scene alone
  ShadowMap shadowMap;
  float shadowTexelMetres = 0;  // of the last light view
  uint64_t passCount = 0;       // camera passes drawn, for Program::pass
  // Flat parts are drawn flat from the second frame on: the first frame draws them through the
  // quad program it needs anyway (the same colours), so that the flat program is no part of
  // the start's time and memory.
  bool drawFlat = false;
  GLint sceneFilter = 0;     // the scene texture's filter as last set
  bool windowDepth = false;  // the window has a depth buffer a view can be drawn against
  RenderStats stats;
  QuadBatcher batcher;
  // Scratch lists, kept between frames so that a frame allocates nothing once they have grown.
  SceneLists lists;
  std::vector<Object*> walk;
  std::vector<PartDraw> parts;
  std::vector<const PartDraw*> opaque, transparent;
  // Still opaque parts merged by material (still_batches.h), their meshes and draws.
  StillBatches still;
  std::vector<StillCandidate> stillFrame;
  std::vector<GpuMesh> stillMeshes;
  std::vector<PartDraw> stillDraws;
  std::vector<char> flatTriangle;  // of the interface batch being turned into quads
  // What the shadow map holds: drawn from this light view, with these casters where they were.
  // While neither changes the map is kept (a still scene draws it once).
  using Caster = std::pair<const GpuMesh::Part*, Mat4>;
  Mat4 shadowView{0};
  std::vector<Caster> shadowCasters;
  bool shadowValid = false;
  // The casters that stayed put, drawn once into a map of their own while others move (a hero
  // in a still level): each frame that map is copied and only the moving ones are drawn over it.
  ShadowMap stillMap;
  Mat4 stillView{0};
  std::vector<Caster> stillCasters;
  bool stillValid = false;
  std::vector<const PartDraw*> casters;  // this frame's, in scene order
  std::vector<char> inStill, unchanged;  // per caster
  struct WorldItem {
    int order;
    float distance;
    int kind;  // 0 sprite, 1 particle effect, 2 text
    size_t index;
  };
  std::vector<WorldItem> items;
  std::vector<Billboard> billboards;
  UiDrawList uiList;
  std::optional<Rect> focusRing;
  LabelCache labels;  // the interface's and the world's labels

  explicit Impl(bool es) : gles(es) {
    // The interface's program is built now: nearly every scene draws text, and a driver that
    // cannot build it is found before the first frame.
    quadProgram();
    glGenVertexArrays(1, &emptyVao);
    glGenVertexArrays(1, &quadVao);
    glGenBuffers(1, &quadVbo);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(offsetof(QuadVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(offsetof(QuadVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(offsetof(QuadVertex, color)));
    glBindVertexArray(0);
    white = uploadImage(whiteImage());
    glGenSamplers(1, &magnifiedSampler);
    glSamplerParameteri(magnifiedSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(magnifiedSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(magnifiedSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(magnifiedSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenSamplers(1, &nearerLevelSampler);
    glSamplerParameteri(nearerLevelSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glSamplerParameteri(nearerLevelSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(nearerLevelSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(nearerLevelSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLint depthBits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                          GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
    windowDepth = glGetError() == GL_NO_ERROR && depthBits >= 16;
    outputDepth = windowDepth;
  }

  ~Impl() {
    scene.destroy();
    offscreen.destroy();
    blurA.destroy();
    blurB.destroy();
    shadowMap.destroy();
    stillMap.destroy();
    for (auto& [s, t] : sprites) glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &white.id);
    if (particleDot.id) glDeleteTextures(1, &particleDot.id);
    if (!atlasTextures.empty())
      glDeleteTextures(static_cast<GLsizei>(atlasTextures.size()), atlasTextures.data());
    for (GpuMesh& g : stillMeshes) destroy(g);
    for (auto& [m, levels] : meshes)
      for (GpuMesh& g : levels) destroy(g);
    glDeleteSamplers(1, &magnifiedSampler);
    glDeleteSamplers(1, &nearerLevelSampler);
    glDeleteVertexArrays(1, &emptyVao);
    glDeleteVertexArrays(1, &quadVao);
    glDeleteBuffers(1, &quadVbo);
  }

  // The samplers get their texture units once, as the program is made: a program keeps its
  // uniforms, and a sampler set again is new state to a software rasterizer every time.
  Program& built(std::unique_ptr<Program>& p, const char* vertex, const char* fragment,
                 const char* name, const std::string& defines = {}) {
    if (!p) {
      p = std::make_unique<Program>(vertex, fragment, gles, defines.c_str(), name);
      GLint current = 0;
      glGetIntegerv(GL_CURRENT_PROGRAM, &current);
      p->use();
      p->set("uTexture", 0);
      p->set("uShadowMap", 1);
      glUseProgram(static_cast<GLuint>(current));
    }
    return *p;
  }
  Program& quadProgram() {
    return built(quad, shaders::kQuadVertex, shaders::kQuadFragment, "quad");
  }
  Program& flatProgram() {
    return built(flat, shaders::kQuadVertex, shaders::kFlatFragment, "flat");
  }
  Program& copyProgram() {
    return built(copy, shaders::kFullscreenVertex, shaders::kCopyFragment, "copy");
  }
  Program& blurProgram() {
    return built(blur, shaders::kFullscreenVertex, shaders::kBlurFragment, "blur");
  }
  Program& smoothProgram() {
    return built(smooth, shaders::kFullscreenVertex, shaders::kSmoothFragment, "smooth");
  }
  Program& shadowProgram() {
    return built(shadow, shaders::kShadowVertex, shaders::kShadowFragment, "shadow");
  }
  Program& meshProgram(unsigned key) {
    std::unique_ptr<Program>& p = meshVariants[key];
    return p ? *p
             : built(p, shaders::kMeshVertex, shaders::kMeshFragment, "mesh", meshDefines(key));
  }

  const Texture& particleTexture() {
    if (!particleDot.id) particleDot = uploadImage(makeShapeImage("softCircle", 64, 64, Color{}));
    return particleDot;
  }

  const Texture& spriteTexture(const Sprite* s) {
    if (!s) return white;
    auto it = sprites.find(s);
    if (it == sprites.end()) it = sprites.emplace(s, uploadImage(makeSpriteImage(*s, text))).first;
    return it->second;
  }

  GLuint atlasTexture(int page) {
    return page >= 0 && static_cast<size_t>(page) < atlasTextures.size() ? atlasTextures[page]
                                                                         : white.id;
  }

  // Rows [top, bottom) of a page as white with the coverage in alpha, for GLs without swizzles.
  const std::vector<uint8_t>& whiteWithCoverage(const AtlasPage& p, int top, int bottom) {
    const size_t first = static_cast<size_t>(top) * p.size;
    const size_t count = static_cast<size_t>(bottom - top) * p.size;
    atlasRgba.assign(count * 4, 255);
    for (size_t i = 0; i < count; ++i) atlasRgba[i * 4 + 3] = p.pixels[first + i];
    return atlasRgba;
  }

  // Sends the glyph rows rasterized since the last upload.
  void uploadAtlas() {
    if (atlasGeneration != text.atlasGeneration()) {
      if (!atlasTextures.empty())
        glDeleteTextures(static_cast<GLsizei>(atlasTextures.size()), atlasTextures.data());
      atlasTextures.clear();
      atlasGeneration = text.atlasGeneration();
    }
    auto& pages = text.pages();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t i = 0; i < pages.size(); ++i) {
      AtlasPage& p = pages[i];
      if (i >= atlasTextures.size()) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        if (kTextureSwizzle)
          glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, p.size, p.size, 0, GL_RED, GL_UNSIGNED_BYTE,
                       p.pixels.data());
        else
          glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p.size, p.size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                       whiteWithCoverage(p, 0, p.size).data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Coverage reads as alpha over white, so glyphs share the sprites' shader.
        if (kTextureSwizzle) {
          const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
          glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
          glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
          glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
          glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
        }
        atlasTextures.push_back(t);
        p.dirtyTop = p.size;
        p.dirtyBottom = 0;
        continue;
      }
      if (p.dirtyTop >= p.dirtyBottom) continue;
      glBindTexture(GL_TEXTURE_2D, atlasTextures[i]);
      const int top = std::max(0, p.dirtyTop), bottom = std::min(p.size, p.dirtyBottom);
      if (kTextureSwizzle)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, p.size, bottom - top, GL_RED, GL_UNSIGNED_BYTE,
                        p.pixels.data() + static_cast<size_t>(top) * p.size);
      else
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, p.size, bottom - top, GL_RGBA, GL_UNSIGNED_BYTE,
                        whiteWithCoverage(p, top, bottom).data());
      p.dirtyTop = p.size;
      p.dirtyBottom = 0;
    }
  }

  const GpuMesh& gpuMesh(const Mesh* m, int level = 0) {
    GpuMesh& g = meshes[m][static_cast<size_t>(level)];
    if (g.vao) return g;
    TriangleMesh tm;
    for (const MeshPart& part : m->parts) {
      const size_t first = tm.indices.size();
      appendPart(part, tm, level);
      g.parts.push_back(
          {static_cast<GLsizei>(first), static_cast<GLsizei>(tm.indices.size() - first), part.bone,
           part.materialSlot, roundDiameter(part), static_cast<uint32_t>(g.parts.size())});
    }
    upload(g, tm);
    return g;
  }

  static void destroy(GpuMesh& g) {
    if (!g.vao) return;
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
    g = GpuMesh{};
  }

  static void upload(GpuMesh& g, const TriangleMesh& tm) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(tm.vertices.size() * sizeof(MeshVertex)),
                 tm.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(tm.indices.size() * sizeof(uint32_t)), tm.indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glBindVertexArray(0);
  }

  // This frame's opaque parts of mesh renderers to the still batches; the groups' meshes made
  // again when they change.
  void updateStillGroups(const Vec3& eye) {
    stillFrame.clear();
    for (size_t i = 0; i < parts.size(); ++i) {
      const PartDraw& d = parts[i];
      if (d.owner && !d.translucent())
        stillFrame.push_back({d.owner, d.source, d.part->index, d.material, d.model, i});
    }
    if (!still.update(stillFrame, parts.size(), eye)) return;
    for (GpuMesh& g : stillMeshes) destroy(g);
    stillMeshes.clear();
    stillDraws.clear();
    // Sized once, so that the draws' pointers into it stay good.
    stillMeshes.resize(still.groups().size());
    for (size_t i = 0; i < still.groups().size(); ++i) {
      const StillGroup& group = still.groups()[i];
      GpuMesh& g = stillMeshes[i];
      g.parts.push_back({0, static_cast<GLsizei>(group.mesh.indices.size()), -1, 0, 0.0f, 0});
      upload(g, group.mesh);
      stillDraws.push_back({nullptr, &g, &g.parts[0], Mat4(1), group.material, false});
    }
  }

  // Draws one part at the detail its size needs, `pixelsPerMetre` being the scale at its
  // distance (screen pixels, or a shadow map's texels); returns its triangles.
  size_t drawPart(const PartDraw& d, float pixelsPerMetre) {
    const GpuMesh* g = d.mesh;
    const GpuMesh::Part* p = d.part;
    if (p->roundDiameter > 0) {
      const glm::mat3 basis(d.model);
      const float scale =
          std::max({glm::length(basis[0]), glm::length(basis[1]), glm::length(basis[2])});
      const int level = roundDetailFor(p->roundDiameter * scale * pixelsPerMetre);
      if (level > 0) {
        g = &gpuMesh(d.source, level);
        p = &g->parts[p->index];
      }
    }
    glBindVertexArray(g->vao);
    glDrawElements(GL_TRIANGLES, p->count, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(p->first) * sizeof(uint32_t)));
    ++stats.drawCalls;
    return static_cast<size_t>(p->count / 3);
  }

  static const Material* slotMaterial(const std::vector<const Material*>& list, int slot) {
    if (list.empty()) return nullptr;
    return list[static_cast<size_t>(std::clamp(slot, 0, static_cast<int>(list.size()) - 1))];
  }

  void gatherParts(const SceneLists& s) {
    parts.clear();
    for (MeshRenderer* r : s.meshes) {
      if (!r->mesh) continue;
      const GpuMesh& g = gpuMesh(r->mesh);
      const Mat4 model = r->transform().localToWorld();
      for (const auto& p : g.parts) {
        parts.push_back(
            {r->mesh, &g, &p, model, slotMaterial(r->materials, p.slot), r->castShadows});
        parts.back().owner = r;
      }
    }
    for (SkinnedMeshRenderer* r : s.skinned) {
      if (!r->sharedMesh) continue;
      const GpuMesh& g = gpuMesh(r->sharedMesh);
      const Mat4 own = r->transform().localToWorld();
      for (const auto& p : g.parts) {
        Mat4 model = own;
        if (p.bone >= 0) {
          // A part whose bone is missing (or was destroyed) is not drawn: it would float.
          if (static_cast<size_t>(p.bone) >= r->bones.size() ||
              !r->bones[static_cast<size_t>(p.bone)])
            continue;
          model = r->bones[static_cast<size_t>(p.bone)]->localToWorld();
        }
        parts.push_back({r->sharedMesh, &g, &p, model, slotMaterial(r->materials, p.slot),
                         r->castShadows, r->tint});
      }
    }
    for (PartDraw& d : parts) d.place = Vec3(d.model[3]);
  }

  static bool casts(const PartDraw& d) { return d.castShadows && !d.translucent(); }

  // Targets the frame draws into. Each one exists only while a frame needs it: no scene target
  // for a view drawn into the window, no shadow map without a light and something to cast.
  void ensureTargets(const FrameSize& size, bool shadows, int shadowSize, bool sceneTarget) {
    const int w = std::max(1, size.renderWidth), h = std::max(1, size.renderHeight);
    if (!sceneTarget) {
      scene.destroy();
    } else if (scene.width != w || scene.height != h) {
      scene.create(w, h, true);
      sceneFilter = GL_LINEAR;
    }
    if (shadows && shadowMap.size != shadowSize) {
      shadowMap.create(shadowSize);
      stillMap.destroy();
      shadowValid = stillValid = false;
    } else if (!shadows && shadowMap.fbo) {
      shadowMap.destroy();
      stillMap.destroy();
      shadowValid = stillValid = false;
    }
  }

  // An orthographic view from the light over the part of the scene the camera sees well.
  Mat4 lightViewProj(const Camera& cam, const Vec3& lightDir) {
    const Transform& t = cam.transform();
    const float reach = std::min(cam.farClip, 45.0f);
    const Vec3 centre = t.position() + t.forward() * (reach * 0.45f);
    const float radius = reach * 0.6f;
    shadowTexelMetres = 2.0f * radius / static_cast<float>(std::max(1, shadowMap.size));
    const Vec3 up = std::fabs(lightDir.y) > 0.95f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    Mat4 view = glm::lookAtLH(centre - lightDir * radius * 2.0f, centre, up);
    // Moving the box in whole texels keeps shadow edges from crawling as the camera moves.
    const float texel = 2.0f * radius / static_cast<float>(std::max(1, shadowMap.size));
    Vec4 origin = view * Vec4(0, 0, 0, 1);
    const Vec2 snapped = glm::floor(Vec2(origin) / texel) * texel;
    view = glm::translate(Mat4(1), Vec3(snapped - Vec2(origin), 0)) * view;
    return glm::orthoLH_NO(-radius, radius, -radius, radius, 0.0f, radius * 4.0f) * view;
  }

  bool shadowMapCurrent(const Mat4& lightVP) const {
    if (!shadowValid || lightVP != shadowView) return false;
    size_t i = 0;
    for (const PartDraw& d : parts) {
      if (!casts(d)) continue;
      if (i >= shadowCasters.size() || shadowCasters[i].first != d.part ||
          shadowCasters[i].second != d.model)
        return false;
      ++i;
    }
    return i == shadowCasters.size();
  }

  // Marks in `found` the casters that appear, in order and at the same pose, in `list`; true
  // when every entry of `list` was found.
  bool matchCasters(const std::vector<Caster>& list, std::vector<char>& found) const {
    found.assign(casters.size(), 0);
    size_t j = 0;
    for (size_t i = 0; i < casters.size() && j < list.size(); ++i)
      if (casters[i]->part == list[j].first && casters[i]->model == list[j].second) {
        found[i] = 1;
        ++j;
      }
    return j == list.size();
  }

  // The casters i with mask[i] == want (every caster without a mask).
  void drawCasters(const Mat4& lightVP, const std::vector<char>* mask, char want) {
    Program& shadow = shadowProgram();
    shadow.use();
    shadow.set("uLightViewProj", lightVP);
    for (size_t i = 0; i < casters.size(); ++i) {
      if (mask && (*mask)[i] != want) continue;
      const PartDraw& d = *casters[i];
      shadow.set("uModel", d.model);
      drawPart(d, 1.0f / std::max(shadowTexelMetres, 1e-6f));
    }
  }

  void beginShadowPass(const ShadowMap& map, bool clear) {
    glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
    glViewport(0, 0, map.size, map.size);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    if (clear) glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
  }

  // Whether the map was drawn again (false when the last one still holds).
  bool drawShadowMap(const Mat4& lightVP) {
    if (shadowMapCurrent(lightVP)) return false;
    casters.clear();
    for (const PartDraw& d : parts)
      if (casts(d)) casters.push_back(&d);
    // Which casters the still map holds, and which have not moved since the last map.
    bool stillHolds = stillValid && lightVP == stillView && matchCasters(stillCasters, inStill);
    if (!stillHolds) inStill.assign(casters.size(), 0);
    if (shadowValid && lightVP == shadowView) {
      matchCasters(shadowCasters, unchanged);
    } else {
      unchanged.assign(casters.size(), 0);
    }
    // Casters that have come to rest go into the still map, drawn again (when nothing moves at
    // all the last map is kept as it is: shadowMapCurrent); so does a still map one of whose
    // casters has moved.
    bool settled = false;
    for (size_t i = 0; i < casters.size(); ++i) settled = settled || (unchanged[i] && !inStill[i]);
    if (settled || (!stillHolds && stillValid)) {
      stillCasters.clear();
      for (size_t i = 0; i < casters.size(); ++i)
        if (unchanged[i]) stillCasters.emplace_back(casters[i]->part, casters[i]->model);
      stillValid = !stillCasters.empty();
      stillView = lightVP;
      inStill = unchanged;
      stillHolds = stillValid;
      if (stillValid) {
        if (stillMap.size != shadowMap.size) stillMap.create(shadowMap.size);
        beginShadowPass(stillMap, true);
        drawCasters(lightVP, &unchanged, 1);
      }
    }
    shadowValid = true;
    shadowView = lightVP;
    shadowCasters.clear();
    for (const PartDraw* d : casters) shadowCasters.emplace_back(d->part, d->model);
    if (stillHolds) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, stillMap.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowMap.fbo);
      glBlitFramebuffer(0, 0, stillMap.size, stillMap.size, 0, 0, shadowMap.size, shadowMap.size,
                        GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    }
    beginShadowPass(shadowMap, !stillHolds);
    drawCasters(lightVP, stillHolds ? &inStill : nullptr, 0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    return true;
  }

  // What one camera pass sets on every mesh program it uses, once per program and pass.
  struct CameraUniforms {
    Mat4 viewProj, shadowMatrix;
    Vec3 cameraPos, lightDir, lightColor;
    Vec4 fogPlane;                        // the shader's uFogPlane
    Vec3 forward;                         // the camera's
    float nearClip, pixelsPerMetreAtOne;  // screen pixels a metre spans one metre ahead
  };

  unsigned meshKey(const Material* m, const Preset& preset, bool shadows) const {
    unsigned key = 0;
    if (m && m->texture) key |= kTextured;
    if (!(m && m->unlit)) {
      key |= kLit;
      if (preset.specular > 0) key |= kSpecular;
      if (shadows) key |= static_cast<unsigned>(preset.shadowTaps) << kShadowShift;
    }
    if (renderSettings().fog) key |= kFog;
    if (preset.perVertex) key |= kPerVertex;
    return key;
  }

  Program& meshProgramFor(unsigned key, const CameraUniforms& u) {
    Program& p = meshProgram(key);
    p.use();
    if (p.pass == passCount) return p;
    p.pass = passCount;
    const RenderSettings& rs = renderSettings();
    p.set("uViewProj", u.viewProj);
    p.set("uCameraPos", u.cameraPos);
    if (key & kLit) {
      p.set("uAmbient", rgb(rs.ambientColor));
      p.set("uLightDir", u.lightDir);
      p.set("uLightColor", u.lightColor);
    }
    if (key & kFog) {
      p.set("uFogColor", rgb(rs.fogColor));
      p.set("uFogPlane", u.fogPlane);
    }
    if (key >> kShadowShift) {
      p.set("uShadowTexel", 1.0f / static_cast<float>(std::max(1, shadowMap.size)));
      p.set("uShadowNormalOffset", shadowTexelMetres * 2.5f);
      p.set("uShadowMatrix", u.shadowMatrix);
    }
    return p;
  }

  // Called with the pass's target bound and not yet cleared, the map just drawn. A software
  // rasterizer waits for the map at the first draw that samples it, and finishes first whatever
  // the target's pass holds by then: the clear, at least. The clear then goes over every pixel
  // of the target as a pass of its own, and the draws follow in another: about a tenth of a
  // shadowed frame on this driver. A draw that samples the map and covers nothing (its three
  // corners are the same point) takes the wait while the pass is still empty; to a GPU it is one
  // empty draw.
  void settleShadowMap(const Preset& preset, const CameraUniforms& u) {
    for (const std::vector<const PartDraw*>* list : {&opaque, &transparent})
      for (const PartDraw* d : *list) {
        const unsigned key = meshKey(d->material, preset, true);
        if (!(key >> kShadowShift)) continue;
        meshProgramFor(key, u);  // the first draw's program: built and set up for the pass anyway
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
        return;
      }
  }

  void drawParts(const std::vector<const PartDraw*>& list, const Preset& preset, bool shadows,
                 const CameraUniforms& u) {
    unsigned current = ~0u;
    Program* p = nullptr;
    for (const PartDraw* d : list) {
      const Material* m = d->material;
      const unsigned key = meshKey(m, preset, shadows);
      if (key != current) {
        p = &meshProgramFor(key, u);
        current = key;
      }
      Color color = m ? m->color : Color{0.8f, 0.8f, 0.8f, 1};
      color = {color.r * d->tint.r, color.g * d->tint.g, color.b * d->tint.b, color.a * d->tint.a};
      p->set("uModel", d->model);
      p->set("uNormalMatrix", glm::transpose(glm::inverse(glm::mat3(d->model))));
      p->set("uColor", rgba(color));
      if ((key & kSpecular) && !(key & kPerVertex))
        p->set("uSmoothness", m ? m->smoothness : 0.2f);
      if (key & kTextured) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, spriteTexture(m->texture).id);
        glBindSampler(0, minifiedSampler);
      }
      // Its scale on screen at its depth: the view's pixels per metre at one metre, over the
      // distance along the view (the near plane at the least).
      const float depth =
          std::max(glm::dot(Vec3(d->model[3]) - u.cameraPos, u.forward), u.nearClip);
      stats.triangles += drawPart(*d, u.pixelsPerMetreAtOne / depth);
    }
  }

  void flushQuads(const Mat4& viewProj) {
    if (batcher.vertices.empty()) return;
    // The flat batches' program is made and set up only for a frame that has one.
    Program* flatOnes = nullptr;
    if (std::any_of(batcher.batches.begin(), batcher.batches.end(),
                    [](const QuadBatch& b) { return b.texture == 0; })) {
      flatOnes = &flatProgram();
      flatOnes->use();
      flatOnes->set("uViewProj", viewProj);
    }
    Program& quad = quadProgram();
    quad.use();
    quad.set("uViewProj", viewProj);
    bool drawingFlat = false;
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(batcher.vertices.size() * sizeof(QuadVertex)),
                 batcher.vertices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    // The callers draw quads blended; a batch with nothing to blend turns it off for itself.
    bool blending = true;
    GLuint sampler = 0;
    for (const QuadBatch& b : batcher.batches) {
      if ((b.texture == 0) != drawingFlat) {
        drawingFlat = b.texture == 0;
        (drawingFlat ? *flatOnes : quad).use();
      }
      if (!drawingFlat) {
        glBindTexture(GL_TEXTURE_2D, b.texture);
        const GLuint wanted = b.magnified ? magnifiedSampler : minifiedSampler;
        if (wanted != sampler) {
          glBindSampler(0, wanted);
          sampler = wanted;
        }
      }
      if (b.opaque == blending) {
        b.opaque ? glDisable(GL_BLEND) : glEnable(GL_BLEND);
        blending = !b.opaque;
      }
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
      ++stats.drawCalls;
      stats.triangles += b.count / 3;
    }
    if (sampler) glBindSampler(0, 0);
    if (!blending) glEnable(GL_BLEND);
    batcher.clear();
  }

  static bool hasWorldQuads(const SceneLists& s) {
    if (!s.sprites.empty() || !s.texts.empty()) return true;
    for (const ParticleEffect* e : s.particles)
      if (e->hasParticles()) return true;
    return false;
  }

  // Sprites, particles and world text of one camera, sorted back to front (sprites first by
  // their sorting order).
  void sortWorldItems(const SceneLists& s, const Vec3& eye) {
    items.clear();
    for (size_t i = 0; i < s.sprites.size(); ++i)
      items.push_back({s.sprites[i]->sortingOrder,
                       glm::length(s.sprites[i]->transform().position() - eye), 0, i});
    for (size_t i = 0; i < s.particles.size(); ++i)
      if (s.particles[i]->hasParticles())
        items.push_back({0, glm::length(s.particles[i]->transform().position() - eye), 1, i});
    for (size_t i = 0; i < s.texts.size(); ++i)
      items.push_back({0, glm::length(s.texts[i]->transform().position() - eye), 2, i});
    stableSortSmall(items, [](const WorldItem& a, const WorldItem& b) {
      if (a.order != b.order) return a.order < b.order;
      return a.distance > b.distance;
    });
  }

  // The quads of items [first, last) of the sorted list, into the batcher.
  void buildWorldQuads(const SceneLists& s, const Transform& cam, const Preset& preset,
                       float pixelsPerMetreAtOne, size_t first, size_t last) {
    const Vec3 eye = cam.position();
    const Vec3 camRight = cam.right(), camUp = cam.up(), camForward = cam.forward();
    const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (size_t n = first; n < last; ++n) {
      const WorldItem& it = items[n];
      if (it.kind == 0) {
        const SpriteRenderer& sr = *s.sprites[it.index];
        const Transform& t = sr.transform();
        const Vec3 scale = t.lossyScale();
        const Vec2 half = sr.size * Vec2(scale.x, scale.y) * 0.5f;
        const Vec3 right = sr.billboard ? camRight : t.right();
        const Vec3 up = sr.billboard ? camUp : t.up();
        const Vec3 p = t.position();
        const Vec3 c[4] = {p - right * half.x - up * half.y, p + right * half.x - up * half.y,
                           p + right * half.x + up * half.y, p - right * half.x + up * half.y};
        const Texture& tex = spriteTexture(sr.sprite);
        // Smallest on screen at its farthest corner, and squeezed by the angle it is seen at.
        float far = 0;
        for (const Vec3& corner : c) far = std::max(far, glm::dot(corner - eye, camForward));
        const float facing =
            sr.billboard ? 1.0f
                         : std::fabs(glm::dot(glm::normalize(glm::cross(right, up)), camForward));
        const float pixelsPerMetre = far > 0 ? pixelsPerMetreAtOne * facing / far : 0;
        const bool magnified = 2.0f * half.x * pixelsPerMetre >= static_cast<float>(tex.width) &&
                               2.0f * half.y * pixelsPerMetre >= static_cast<float>(tex.height);
        const Vec4 color = rgba(sr.color);
        if (drawFlat && flatShows(tex.flat, Vec2(0), Vec2(1), 1.0f)) {
          Vec4 colors[4];
          bool opaque = true;
          for (int k = 0; k < 4; ++k) {
            colors[k] = color * flatColorAt(tex.flat, uvs[k]);
            opaque = opaque && colors[k].a >= 1.0f;
          }
          batcher.flatQuad(c, colors, opaque);
        } else {
          batcher.quad(tex.id, c, uvs, color, magnified, tex.opaque && color.a >= 1.0f);
        }
      } else if (it.kind == 1) {
        const ParticleEffect& e = *s.particles[it.index];
        billboards.clear();
        simulateParticles(e, e.transform().position(), preset.particles, billboards);
        const GLuint tex = e.sprite ? spriteTexture(e.sprite).id : particleTexture().id;
        for (const Billboard& b : billboards) {
          const float h = b.size * 0.5f;
          const Vec3 c[4] = {
              b.position - (camRight + camUp) * h, b.position + (camRight - camUp) * h,
              b.position + (camRight + camUp) * h, b.position + (camUp - camRight) * h};
          batcher.quad(tex, c, uvs, rgba(b.color));
        }
        stats.particles += static_cast<int>(billboards.size());
      } else {
        const TextMesh& tm = *s.texts[it.index];
        const Transform& t = tm.transform();
        // A line of characterSize x fontSize / 10 metres, as text meshes are usually sized.
        TextStyle style;
        style.fontSize = tm.characterSize * static_cast<float>(tm.fontSize) * 0.1f;
        style.alignment = tm.alignment;
        style.wrap = false;
        const float distance = std::max(0.5f, it.distance);
        style.pixelsPerUnit =
            std::clamp(pixelsPerMetreAtOne / distance, 4.0f / std::max(style.fontSize, 1e-3f),
                       160.0f / std::max(style.fontSize, 1e-3f));
        const Mat4 m = t.localToWorld();
        const std::vector<GlyphQuad>& glyphs =
            labels.glyphs(&tm, tm.text, tm.color, true, nullptr, Rect{}, style, text,
                          [&tm] { return parseColorMarkup(tm.text, tm.color); });
        uploadAtlas();  // a new page needs its texture before a batch can name it
        for (const GlyphQuad& q : glyphs) {
          const Vec3 c[4] = {
              Vec3(m * Vec4(q.min.x, q.min.y, 0, 1)), Vec3(m * Vec4(q.max.x, q.min.y, 0, 1)),
              Vec3(m * Vec4(q.max.x, q.max.y, 0, 1)), Vec3(m * Vec4(q.min.x, q.max.y, 0, 1))};
          const Vec2 quv[4] = {q.uvMin, {q.uvMax.x, q.uvMin.y}, q.uvMax, {q.uvMin.x, q.uvMax.y}};
          batcher.quad(atlasTexture(q.page), c, quv, rgba(q.color), true);  // one level
        }
      }
    }
  }

  // `mapDrawn`: the shadow map was drawn this frame, just before the pass.
  void drawCamera(const Camera& cam, const SceneLists& s, const Preset& preset, bool first,
                  const FrameSize& size, bool shadows, bool mapDrawn, const Mat4& lightVP) {
    const float aspect =
        static_cast<float>(size.renderWidth) / static_cast<float>(std::max(1, size.renderHeight));
    const float nearClip = std::max(0.001f, cam.nearClip);
    const float farClip = std::max(nearClip * 2.0f, cam.farClip);
    const Mat4 proj = glm::perspectiveLH_NO(glm::radians(std::clamp(cam.fieldOfView, 1.0f, 179.0f)),
                                            aspect, nearClip, farClip);
    const Mat4 view = glm::inverse(rigidWorld(cam.transform()));
    const Mat4 viewProj = proj * view;

    // Without a mesh in the frame nothing writes depth, and every quad would pass the test
    // against the cleared buffer: the buffer is neither cleared nor tested (a software rasterizer
    // reads it for every pixel of every quad; the menu's sky covers the window).
    const bool depth = !parts.empty();

    ++passCount;
    CameraUniforms u;
    u.viewProj = viewProj;
    u.cameraPos = cam.transform().position();
    if (s.light) {
      u.lightDir = glm::normalize(s.light->transform().forward());
      u.lightColor = rgb(s.light->color) * s.light->intensity;
    } else {
      u.lightDir = Vec3(0, -1, 0);
      u.lightColor = Vec3(0);
    }
    const Mat4 bias = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
    u.shadowMatrix = bias * lightVP;
    {
      const RenderSettings& rs = renderSettings();
      const Vec3 forward = cam.transform().forward();
      const float span = std::max(rs.fogEnd - rs.fogStart, 0.001f);
      u.fogPlane = Vec4(forward / span, -(glm::dot(forward, u.cameraPos) + rs.fogStart) / span);
      u.forward = forward;
    }
    const float pixelsPerMetreAtOne = static_cast<float>(size.renderHeight) /
                                      (2.0f * std::tan(glm::radians(cam.fieldOfView) * 0.5f));
    u.nearClip = nearClip;
    u.pixelsPerMetreAtOne = pixelsPerMetreAtOne;

    // Opaque meshes, near to far, so that the depth test spares the shading of what is hidden.
    opaque.clear();
    transparent.clear();
    const Vec3 eye = u.cameraPos;
    const std::vector<char>& merged = still.merged();
    for (size_t i = 0; i < parts.size(); ++i) {
      const PartDraw& d = parts[i];
      if (d.translucent())
        transparent.push_back(&d);
      else if (i >= merged.size() || !merged[i])
        opaque.push_back(&d);
    }
    // A group takes its nearest member's place among the draws.
    for (size_t i = 0; i < stillDraws.size(); ++i) {
      float nearest = std::numeric_limits<float>::max();
      for (const Vec3& at : still.groups()[i].places) {
        const float d = glm::length(at - eye);
        if (d < nearest) {
          nearest = d;
          stillDraws[i].place = at;
        }
      }
      opaque.push_back(&stillDraws[i]);
    }
    auto distance = [&](const PartDraw* d) { return glm::length(d->place - eye); };
    // Ties keep the scene order (the parts' order in `parts`), the merged groups after the
    // parts in their own order: the two lists are ranked apart, not by address.
    auto scenePlace = [&](const PartDraw* d) {
      return d->source ? std::make_pair(0, d - parts.data())
                       : std::make_pair(1, d - stillDraws.data());
    };
    std::sort(opaque.begin(), opaque.end(), [&](const PartDraw* a, const PartDraw* b) {
      const float da = distance(a), db = distance(b);
      return da != db ? da < db : scenePlace(a) < scenePlace(b);
    });

    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowMap.texture : 0);
    glActiveTexture(GL_TEXTURE0);
    glViewport(0, 0, size.renderWidth, size.renderHeight);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // left-handed scene: outward faces turn clockwise on screen
    glDisable(GL_BLEND);
    if (mapDrawn) settleShadowMap(preset, u);
    glDepthMask(GL_TRUE);
    if (first) {
      glClearColor(cam.clearColor.r, cam.clearColor.g, cam.clearColor.b, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT : 0));
    } else if (depth) {
      glClear(GL_DEPTH_BUFFER_BIT);
    }
    drawParts(opaque, preset, shadows, u);

    // Transparent meshes, far to near, then the quads. They write no depth, so the quads behind
    // them (the backdrop's sprites, sorted first, and whatever lies farther than the farthest of
    // them) are drawn before them: drawn after, the sky would cover a translucent body.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    std::sort(transparent.begin(), transparent.end(), [&](const PartDraw* a, const PartDraw* b) {
      const float da = distance(a), db = distance(b);
      return da != db ? da > db : a < b;
    });
    sortWorldItems(s, eye);
    size_t behind = 0;
    if (!transparent.empty()) {
      const float farthest = distance(transparent.front());
      while (behind < items.size() &&
             (items[behind].order < 0 ||
              (items[behind].order == 0 && items[behind].distance > farthest)))
        ++behind;
    }
    if (behind > 0) {
      glDisable(GL_CULL_FACE);
      buildWorldQuads(s, cam.transform(), preset, pixelsPerMetreAtOne, 0, behind);
      flushQuads(viewProj);
      glEnable(GL_CULL_FACE);
    }
    drawParts(transparent, preset, shadows, u);
    glBindSampler(0, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);

    glDisable(GL_CULL_FACE);
    if (!depth) glDisable(GL_DEPTH_TEST);
    buildWorldQuads(s, cam.transform(), preset, pixelsPerMetreAtOne, behind, items.size());
    flushQuads(viewProj);
    glDepthMask(GL_TRUE);
  }

  void fullscreen(Program& p, GLuint texture) {
    p.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
  }

  // Blurs the scene target into blurA; returns the texture to show.
  GLuint blurScene(const Preset& preset) {
    const int w = std::max(1, scene.width / preset.blurDivisor),
              h = std::max(1, scene.height / preset.blurDivisor);
    if (blurA.width != w || blurA.height != h) {
      blurA.create(w, h, false);
      blurB.create(w, h, false);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glViewport(0, 0, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, blurA.fbo);
    setSceneFilter(GL_LINEAR);
    fullscreen(copyProgram(), scene.texture);
    Program& blur = blurProgram();
    for (int i = 0; i < preset.blurPasses; ++i) {
      const float spread = 1.0f + static_cast<float>(i);
      glBindFramebuffer(GL_FRAMEBUFFER, blurB.fbo);
      blur.use();
      blur.set("uStep", Vec2(spread / static_cast<float>(w), 0));
      fullscreen(blur, blurA.texture);
      glBindFramebuffer(GL_FRAMEBUFFER, blurA.fbo);
      blur.use();
      blur.set("uStep", Vec2(0, spread / static_cast<float>(h)));
      fullscreen(blur, blurB.texture);
    }
    return blurA.texture;
  }

  // Nearest when the target is shown pixel for pixel: the same picture as linear filtering at
  // texel centres, for less work per pixel.
  void setSceneFilter(GLint filter) {
    if (sceneFilter == filter) return;
    glBindTexture(GL_TEXTURE_2D, scene.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    sceneFilter = filter;
  }

  // Texels of `t` per pixel in the interface triangle starting at vertex i: the longer of the
  // texel steps of one pixel to the right and one down, from the triangle's uv gradient (0 for
  // a triangle that covers no pixel).
  static float texelStep(const UiDrawList& list, size_t i, const Texture& t) {
    const Vec2 texels(static_cast<float>(t.width), static_cast<float>(t.height));
    const UiVertex& v0 = list.vertices[i];
    const Vec2 e1 = list.vertices[i + 1].position - v0.position,
               e2 = list.vertices[i + 2].position - v0.position;
    const float det = e1.x * e2.y - e1.y * e2.x;
    if (std::fabs(det) < 1e-6f) return 0;
    const Vec2 t1 = (list.vertices[i + 1].uv - v0.uv) * texels,
               t2 = (list.vertices[i + 2].uv - v0.uv) * texels;
    // d(texel)/dx and d(texel)/dy: [t1 t2] times the inverse of [e1 e2].
    const Vec2 ddx = (t1 * e2.y - t2 * e1.y) / det, ddy = (t2 * e1.x - t1 * e2.x) / det;
    return std::sqrt(std::max(glm::dot(ddx, ddx), glm::dot(ddy, ddy)));
  }

  // Whether some triangle of the batch marked flat overlaps one that is not (by their bounds):
  // only then must the two kinds be drawn in the batch's own order.
  static bool flatOverlapsRest(const UiDrawList& list, const UiBatch& b,
                               const std::vector<char>& flatTriangle) {
    auto bounds = [&](size_t k, Vec2& lo, Vec2& hi) {
      const UiVertex* v = &list.vertices[b.first + 3 * k];
      lo = glm::min(v[0].position, glm::min(v[1].position, v[2].position));
      hi = glm::max(v[0].position, glm::max(v[1].position, v[2].position));
    };
    for (size_t f = 0; f < flatTriangle.size(); ++f) {
      if (!flatTriangle[f]) continue;
      Vec2 flo, fhi;
      bounds(f, flo, fhi);
      for (size_t k = 0; k < flatTriangle.size(); ++k) {
        if (flatTriangle[k]) continue;
        Vec2 lo, hi;
        bounds(k, lo, hi);
        // Slices that only share an edge do not overlap.
        const Vec2 inner = glm::min(fhi, hi) - glm::max(flo, lo);
        if (inner.x > 0.01f && inner.y > 0.01f) return true;
      }
    }
    return false;
  }

  // Triangles [k0, k1) of the batch into the batcher: the flat ones (`wantFlat`) or the others.
  void appendUiTriangles(const UiDrawList& list, const UiBatch& b, const Texture& sprite,
                         GLuint tex, bool magnified, bool opaque, bool flatOpaque, bool wantFlat,
                         size_t k0, size_t k1) {
    for (size_t k = k0; k < k1; ++k) {
      const bool isFlat = flatTriangle[k] != 0;
      if (isFlat != wantFlat) continue;
      batcher.begin(isFlat ? 0 : tex, isFlat || magnified, isFlat ? flatOpaque : opaque);
      for (size_t i = b.first + 3 * k; i < b.first + 3 * k + 3; ++i) {
        const UiVertex& v = list.vertices[i];
        batcher.vertices.push_back({Vec3(v.position, 0), isFlat ? Vec2(0) : v.uv,
                                    isFlat ? v.color * flatColorAt(sprite.flat, v.uv) : v.color});
      }
      batcher.batches.back().count += 3;
    }
  }

  // The interface's triangles, laid out from the world (no drawing).
  void buildUi(World& world, const FrameSize& size) {
    buildUiDrawList(
        world, Vec2(size.windowWidth, size.windowHeight), text,
        [this](const Sprite* s) {
          const Texture& t = spriteTexture(s);
          return SpriteMetrics{t.width, t.height, t.border};
        },
        uiList, &labels);
    if (focusRing) appendFocusRing(uiList, *focusRing, Vec2(size.windowWidth, size.windowHeight));
  }

  // Draws the list buildUi made this frame.
  void drawUi(const FrameSize& size) {
    const UiDrawList& list = uiList;
    uploadAtlas();
    if (list.vertices.empty()) return;
    for (const UiBatch& b : list.batches) {
      const bool glyphs = b.texture.atlasPage >= 0;
      const Texture& sprite = glyphs ? white : spriteTexture(b.texture.sprite);
      const GLuint tex = glyphs ? atlasTexture(b.texture.atlasPage) : sprite.id;
      const size_t triangles = b.count / 3;
      // Which triangles show only the picture's flat part, and how finely the rest shows it.
      flatTriangle.assign(triangles, 0);
      size_t flatCount = 0;
      float step = 0;  // the most texels a pixel of the sampled triangles spans
      for (size_t k = 0; k < triangles; ++k) {
        const size_t i = b.first + 3 * k;
        const float s = glyphs ? 0.0f : texelStep(list, i, sprite);
        if (drawFlat && !glyphs && sprite.flat.part != FlatPart::none) {
          const UiVertex* v = &list.vertices[i];
          const Vec2 lo = glm::min(v[0].uv, glm::min(v[1].uv, v[2].uv)),
                     hi = glm::max(v[0].uv, glm::max(v[1].uv, v[2].uv));
          if (flatShows(sprite.flat, lo, hi, s)) {
            flatTriangle[k] = 1;
            ++flatCount;
            continue;
          }
        }
        step = std::max(step, s);
      }
      // Glyph pages have no smaller levels: they are sampled as a magnified picture is, and
      // their coverage is blended.
      const bool magnified = glyphs || step <= 1.0f;
      bool opaque = !glyphs && sprite.opaque, flatOpaque = true;
      for (size_t i = b.first; i < b.first + b.count; ++i) {
        const float a = list.vertices[i].color.a;
        if (flatTriangle[(i - b.first) / 3])
          flatOpaque = flatOpaque && a * flatColorAt(sprite.flat, list.vertices[i].uv).a >= 1.0f;
        else
          opaque = opaque && a >= 1.0f;
      }
      if (flatCount > 0 && flatCount < triangles && flatOverlapsRest(list, b, flatTriangle)) {
        // In the batch's own order, a batch for each run of one kind.
        for (size_t k = 0; k < triangles; ++k)
          appendUiTriangles(list, b, sprite, tex, magnified, opaque, flatOpaque,
                            flatTriangle[k] != 0, k, k + 1);
      } else {
        // Side by side (the nine slices of a frame): the flat ones first, together.
        appendUiTriangles(list, b, sprite, tex, magnified, opaque, flatOpaque, true, 0, triangles);
        appendUiTriangles(list, b, sprite, tex, magnified, opaque, flatOpaque, false, 0, triangles);
      }
    }
    glViewport(0, 0, size.windowWidth, size.windowHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Flat on the screen and in painter's order: runs that nothing between them overlaps draw
    // together (the world's quads are depth-tested and sorted, and stay as they are).
    batcher.mergeApart();
    // Pixels, y down, the way the layout and the touches measure the screen.
    flushQuads(glm::ortho(0.0f, static_cast<float>(size.windowWidth),
                          static_cast<float>(size.windowHeight), 0.0f, -1.0f, 1.0f));
  }

  void drawFrame(WorldImpl& world, const FrameSize& size) {
    stats = RenderStats{};
    if (drawInterface) text.beginFrame();
    bool uiBuilt = false;
    const Preset preset = presetFor(qualityLevel());
    minifiedSampler = preset.trilinear ? 0 : nearerLevelSampler;
    gather(world, lists, walk);
    gatherParts(lists);
    updateStillGroups(lists.cameras.empty() ? Vec3(0) : lists.cameras[0]->transform().position());

    // Cameras that draw nothing leave their clear colour (the first camera's, or black without
    // a camera), blurred or not the same colour: the window is cleared to it, with no target.
    bool blurOn = false;
    for (const Camera* c : lists.cameras) blurOn = blurOn || c->blur;
    if (lists.cameras.empty() || (parts.empty() && !hasWorldQuads(lists))) {
      const Color clear = lists.cameras.empty() ? Color{0, 0, 0, 1} : lists.cameras[0]->clearColor;
      glBindFramebuffer(GL_FRAMEBUFFER, output);
      glViewport(0, 0, size.windowWidth, size.windowHeight);
      glClearColor(clear.r, clear.g, clear.b, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
    } else {
      bool anyCaster = false;
      for (const PartDraw& d : parts) anyCaster = anyCaster || casts(d);
      // Without a caster the map would be cleared and read back as lit everywhere.
      const bool shadows = preset.shadowMap > 0 && lists.light && anyCaster;
      // A reduced render resolution spares shading only to pay for a filtered pass over every
      // window pixel to show it; on a software rasterizer that pass costs more than the pixels
      // spared (at 70 % of 1280x720 the pass takes about 5 ms of CPU, drawing the view at the full
      // size adds about 3). So a preset without smoothing draws an unblurred view at the window's
      // own size, straight into the window; the smoothing presets and a blurred view keep the
      // resolution asked for, since they pass over the picture anyway.
      const bool fullSize = !preset.smoothEdges && !blurOn && outputDepth;
      const FrameSize view = fullSize ? FrameSize{size.windowWidth, size.windowHeight,
                                                  size.windowWidth, size.windowHeight}
                                      : size;
      const bool pixelForPixel =
          view.renderWidth == view.windowWidth && view.renderHeight == view.windowHeight;
      // The smoothing reads the scene texel for pixel; a blur hides the stairs by itself.
      const bool smoothEdges = preset.smoothEdges && !blurOn && pixelForPixel;
      // Neither smoothed nor blurred, shown pixel for pixel: the cameras draw into the window
      // itself, with no target, no copy to show it and no clear of a target.
      const bool direct = !smoothEdges && !blurOn && outputDepth && pixelForPixel;
      ensureTargets(view, shadows, preset.shadowMap, !direct);
      const GLuint drawTarget = direct ? output : scene.fbo;
      const FrameSize target{view.windowWidth, view.windowHeight, std::max(1, view.renderWidth),
                             std::max(1, view.renderHeight)};
      for (size_t i = 0; i < lists.cameras.size(); ++i) {
        const Camera& cam = *lists.cameras[i];
        Mat4 lightVP(1);
        bool mapDrawn = false;
        if (shadows) {
          lightVP = lightViewProj(cam, glm::normalize(lists.light->transform().forward()));
          mapDrawn = drawShadowMap(lightVP);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, drawTarget);
        drawCamera(cam, lists, preset, i == 0, target, shadows, mapDrawn, lightVP);
      }
      if (!direct) {
        if (drawInterface) {
          // The pass that showing the view reads is handed over now, and the interface is laid
          // out while a software rasterizer draws it, instead of after the wait for it.
          glFlush();
          buildUi(world, size);
          uiBuilt = true;
        }
        const GLuint shown = blurOn ? blurScene(preset) : scene.texture;
        // The render resolution scaled onto the window (smoothed on the way).
        glBindFramebuffer(GL_FRAMEBUFFER, output);
        glViewport(0, 0, size.windowWidth, size.windowHeight);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        if (smoothEdges) {
          Program& p = smoothProgram();
          p.use();
          glUniform2i(p.loc("uMax"), scene.width - 1, scene.height - 1);
          fullscreen(p, scene.texture);
        } else {
          if (!blurOn)
            setSceneFilter(scene.width == size.windowWidth && scene.height == size.windowHeight
                               ? GL_NEAREST
                               : GL_LINEAR);
          fullscreen(copyProgram(), shown);
        }
      }
    }
    if (drawInterface) {
      if (!uiBuilt) buildUi(world, size);
      drawUi(size);
    }
    glBindVertexArray(0);
    if (drawInterface) labels.endFrame();
    drawFlat = true;
  }

  void drawOffscreen(WorldImpl& world, const FrameSize& size, std::vector<uint8_t>& rgba) {
    if (offscreen.width != size.windowWidth || offscreen.height != size.windowHeight)
      offscreen.create(size.windowWidth, size.windowHeight, true);
    output = offscreen.fbo;
    outputDepth = true;
    drawInterface = false;
    drawFrame(world, size);
    output = 0;
    outputDepth = windowDepth;
    drawInterface = true;
    rgba.resize(static_cast<size_t>(size.windowWidth) * size.windowHeight * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, offscreen.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.windowWidth, size.windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
};

Renderer::Renderer(bool gles) : impl_(std::make_unique<Impl>(gles)) {}
Renderer::~Renderer() = default;

void Renderer::drawFrame(WorldImpl& world, const FrameSize& size) { impl_->drawFrame(world, size); }

void Renderer::drawOffscreen(WorldImpl& world, const FrameSize& size, std::vector<uint8_t>& rgba) {
  impl_->drawOffscreen(world, size, rgba);
}

void Renderer::setFocusRing(const std::optional<Rect>& around) { impl_->focusRing = around; }

const RenderStats& Renderer::stats() const { return impl_->stats; }

std::vector<uint8_t> Renderer::readWindow(int width, int height) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = &rgba[static_cast<size_t>(height - 1 - y) * width * 4];
    uint8_t* dst = &rgb[static_cast<size_t>(y) * width * 3];
    for (int x = 0; x < width; ++x) {
      dst[x * 3] = src[x * 4];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  return rgb;
}

}  // namespace rf::engine::gl
