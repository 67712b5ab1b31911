// Sections:
//   1. GL helpers        programs, textures, render targets
//   2. Scene gathering   the live render components of a frame
//   3. Meshes            primitives uploaded once per mesh asset, drawn per part on its bone
//   4. World quads       sprites, particles and world text, batched by texture
//   5. Frame             shadow map, cameras, resolve, blur, scaling, interface

#include "engine/render/gl/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "engine/render/gl/particles.h"
#include "engine/render/gl/primitives.h"
#include "engine/render/gl/shaders.h"
#include "engine/render/gl/sprite_images.h"
#include "engine/render/gl/text_layout.h"
#include "engine/render/gl/ui_draw.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace rf::engine::gl {

namespace {

// -------------------------------------------------------------------------------------------
// 1. GL helpers

class Program {
 public:
  Program() = default;
  Program(const char* vertex, const char* fragment, bool gles, const char* name) {
    const std::string prelude =
        gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
               "precision highp sampler2DShadow;\n"
             : "#version 330 core\n";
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
    if (!ok)
      throw std::runtime_error(std::string("shader ") + name + " does not link: " + log(id_, true));
  }
  ~Program() {
    if (id_) glDeleteProgram(id_);
  }
  Program& operator=(Program&& o) noexcept {
    std::swap(id_, o.id_);
    std::swap(locations_, o.locations_);
    return *this;
  }

  void use() const { glUseProgram(id_); }
  GLint loc(const std::string& name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    return locations_[name] = glGetUniformLocation(id_, name.c_str());
  }
  void set(const std::string& n, int v) { glUniform1i(loc(n), v); }
  void set(const std::string& n, float v) { glUniform1f(loc(n), v); }
  void set(const std::string& n, Vec2 v) { glUniform2f(loc(n), v.x, v.y); }
  void set(const std::string& n, Vec3 v) { glUniform3f(loc(n), v.x, v.y, v.z); }
  void set(const std::string& n, Vec4 v) { glUniform4f(loc(n), v.x, v.y, v.z, v.w); }
  void set(const std::string& n, const glm::mat3& m) {
    glUniformMatrix3fv(loc(n), 1, GL_FALSE, glm::value_ptr(m));
  }
  void set(const std::string& n, const Mat4& m) {
    glUniformMatrix4fv(loc(n), 1, GL_FALSE, glm::value_ptr(m));
  }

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
  std::unordered_map<std::string, GLint> locations_;
};

struct Texture {
  GLuint id = 0;
  int width = 0, height = 0, border = 0;
};

Texture uploadImage(const SpriteImage& img) {
  Texture t;
  t.width = img.width;
  t.height = img.height;
  t.border = img.border;
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               img.rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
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

// Where the cameras draw when multisampling: resolved into a ColorTarget after.
struct MultisampleTarget {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0, samples = 0;

  void create(int w, int h, int s) {
    destroy();
    width = w;
    height = h;
    samples = s;
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, w, h);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      std::fprintf(stderr, "render: a %dx%d target with %d samples is incomplete\n", w, h, s);
  }
  void destroy() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteRenderbuffers(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    fbo = color = depth = 0;
    width = height = samples = 0;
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
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, s, s, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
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
  int samples;
  int shadowMap;   // 0: no shadows
  int shadowTaps;  // shader's uShadowTaps
  float specular;
  float particles;  // share of each effect's particles
  int blurDivisor;  // blur at 1/n of the render resolution
  int blurPasses;
};

Preset presetFor(int quality) {
  switch (std::clamp(quality, 0, 2)) {
    case 0:
      return {1, 0, 0, 0.0f, 0.4f, 4, 2};
    case 1:
      return {2, 1024, 1, 1.0f, 0.7f, 2, 3};
    default:
      return {4, 2048, 2, 1.0f, 1.0f, 2, 4};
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

struct SceneLists {
  std::vector<Camera*> cameras;
  Light* light = nullptr;
  std::vector<MeshRenderer*> meshes;
  std::vector<SkinnedMeshRenderer*> skinned;
  std::vector<SpriteRenderer*> sprites;
  std::vector<ParticleEffect*> particles;
  std::vector<TextMesh*> texts;
};

SceneLists gather(World& world) {
  SceneLists s;
  for (Object* o : world.allObjects()) {
    if (!o->activeInHierarchy()) continue;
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
  std::stable_sort(s.cameras.begin(), s.cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return s;
}

// -------------------------------------------------------------------------------------------
// 3. Meshes

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  struct Part {
    GLsizei first, count;  // indices
    int bone, slot;
  };
  std::vector<Part> parts;
};

// One part to draw: its geometry, where it is and what it looks like.
struct PartDraw {
  const GpuMesh* mesh;
  const GpuMesh::Part* part;
  Mat4 model;
  const Material* material;
  bool castShadows;
};

// -------------------------------------------------------------------------------------------
// 4. World quads

struct QuadVertex {
  Vec3 position;
  Vec2 uv;
  Vec4 color;
};

struct QuadBatch {
  GLuint texture;
  size_t first, count;
};

class QuadBatcher {
 public:
  void clear() {
    vertices.clear();
    batches.clear();
  }
  // Corners in order lower left, lower right, upper right, upper left; uv has v = 0 at the top.
  void quad(GLuint texture, const Vec3 (&c)[4], const Vec2 (&uv)[4], const Vec4& color) {
    if (batches.empty() || batches.back().texture != texture)
      batches.push_back({texture, vertices.size(), 0});
    for (int i : {0, 1, 2, 0, 2, 3}) vertices.push_back({c[i], uv[i], color});
    batches.back().count += 6;
  }
  std::vector<QuadVertex> vertices;
  std::vector<QuadBatch> batches;
};

}  // namespace

// -------------------------------------------------------------------------------------------
// 5. Frame

struct Renderer::Impl {
  bool gles;
  Program mesh, shadow, quad, copy, blur;
  GLuint emptyVao = 0, quadVao = 0, quadVbo = 0;
  Texture white, particleDot;
  std::unordered_map<const Sprite*, Texture> sprites;
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  TextEngine text;
  std::vector<GLuint> atlasTextures;
  uint64_t atlasGeneration = 0;
  ColorTarget scene, blurA, blurB;
  MultisampleTarget multisample;
  ShadowMap shadowMap;
  int maxSamples = 1;
  float shadowTexelMetres = 0;  // of the last light view
  RenderStats stats;
  QuadBatcher batcher;

  explicit Impl(bool es) : gles(es) {
    mesh = Program(shaders::kMeshVertex, shaders::kMeshFragment, gles, "mesh");
    shadow = Program(shaders::kShadowVertex, shaders::kShadowFragment, gles, "shadow");
    quad = Program(shaders::kQuadVertex, shaders::kQuadFragment, gles, "quad");
    copy = Program(shaders::kFullscreenVertex, shaders::kCopyFragment, gles, "copy");
    blur = Program(shaders::kFullscreenVertex, shaders::kBlurFragment, gles, "blur");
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
    particleDot = uploadImage(makeShapeImage("softCircle", 64, 64, Color{}));
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    maxSamples = std::max(1, maxSamples);
  }

  ~Impl() {
    scene.destroy();
    blurA.destroy();
    blurB.destroy();
    multisample.destroy();
    shadowMap.destroy();
    for (auto& [s, t] : sprites) glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &white.id);
    glDeleteTextures(1, &particleDot.id);
    if (!atlasTextures.empty())
      glDeleteTextures(static_cast<GLsizei>(atlasTextures.size()), atlasTextures.data());
    for (auto& [m, g] : meshes) {
      glDeleteVertexArrays(1, &g.vao);
      glDeleteBuffers(1, &g.vbo);
      glDeleteBuffers(1, &g.ibo);
    }
    glDeleteVertexArrays(1, &emptyVao);
    glDeleteVertexArrays(1, &quadVao);
    glDeleteBuffers(1, &quadVbo);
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
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, AtlasPage::kSize, AtlasPage::kSize, 0, GL_RED,
                     GL_UNSIGNED_BYTE, p.pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Coverage reads as alpha over white, so glyphs share the sprites' shader.
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
        atlasTextures.push_back(t);
        p.dirtyTop = AtlasPage::kSize;
        p.dirtyBottom = 0;
        continue;
      }
      if (p.dirtyTop >= p.dirtyBottom) continue;
      glBindTexture(GL_TEXTURE_2D, atlasTextures[i]);
      const int top = std::max(0, p.dirtyTop), bottom = std::min(AtlasPage::kSize, p.dirtyBottom);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, AtlasPage::kSize, bottom - top, GL_RED,
                      GL_UNSIGNED_BYTE,
                      p.pixels.data() + static_cast<size_t>(top) * AtlasPage::kSize);
      p.dirtyTop = AtlasPage::kSize;
      p.dirtyBottom = 0;
    }
  }

  const GpuMesh& gpuMesh(const Mesh* m) {
    auto it = meshes.find(m);
    if (it != meshes.end()) return it->second;
    GpuMesh g;
    TriangleMesh tm;
    for (const MeshPart& part : m->parts) {
      const size_t first = tm.indices.size();
      appendPart(part, tm);
      g.parts.push_back({static_cast<GLsizei>(first),
                         static_cast<GLsizei>(tm.indices.size() - first), part.bone,
                         part.materialSlot});
    }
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
    return meshes.emplace(m, std::move(g)).first->second;
  }

  static const Material* slotMaterial(const std::vector<const Material*>& list, int slot) {
    if (list.empty()) return nullptr;
    return list[static_cast<size_t>(std::clamp(slot, 0, static_cast<int>(list.size()) - 1))];
  }

  std::vector<PartDraw> partDraws(const SceneLists& s) {
    std::vector<PartDraw> out;
    for (MeshRenderer* r : s.meshes) {
      if (!r->mesh) continue;
      const GpuMesh& g = gpuMesh(r->mesh);
      const Mat4 model = r->transform().localToWorld();
      for (const auto& p : g.parts)
        out.push_back({&g, &p, model, slotMaterial(r->materials, p.slot), r->castShadows});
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
        out.push_back({&g, &p, model, slotMaterial(r->materials, p.slot), r->castShadows});
      }
    }
    return out;
  }

  void ensureTargets(const FrameSize& size, const Preset& preset) {
    const int w = std::max(1, size.renderWidth), h = std::max(1, size.renderHeight);
    const int samples = std::min(preset.samples, maxSamples);
    if (scene.width != w || scene.height != h) scene.create(w, h, true);
    if (samples > 1) {
      if (multisample.width != w || multisample.height != h || multisample.samples != samples)
        multisample.create(w, h, samples);
    } else if (multisample.fbo) {
      multisample.destroy();
    }
    if (preset.shadowMap > 0 && shadowMap.size != preset.shadowMap)
      shadowMap.create(preset.shadowMap);
    stats.samples = samples > 1 ? samples : 1;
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

  void drawShadowMap(const std::vector<PartDraw>& parts, const Mat4& lightVP) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowMap.fbo);
    glViewport(0, 0, shadowMap.size, shadowMap.size);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    shadow.use();
    shadow.set("uLightViewProj", lightVP);
    for (const PartDraw& d : parts) {
      if (!d.castShadows || (d.material && d.material->transparent)) continue;
      shadow.set("uModel", d.model);
      glBindVertexArray(d.mesh->vao);
      glDrawElements(
          GL_TRIANGLES, d.part->count, GL_UNSIGNED_INT,
          reinterpret_cast<void*>(static_cast<uintptr_t>(d.part->first) * sizeof(uint32_t)));
      ++stats.drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  void drawParts(const std::vector<const PartDraw*>& parts) {
    for (const PartDraw* d : parts) {
      const Material* m = d->material;
      const Color color = m ? m->color : Color{0.8f, 0.8f, 0.8f, 1};
      mesh.set("uModel", d->model);
      mesh.set("uNormalMatrix", glm::transpose(glm::inverse(glm::mat3(d->model))));
      mesh.set("uColor", rgba(color));
      mesh.set("uUnlit", m && m->unlit ? 1 : 0);
      mesh.set("uSmoothness", m ? m->smoothness : 0.2f);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, spriteTexture(m ? m->texture : nullptr).id);
      glBindVertexArray(d->mesh->vao);
      glDrawElements(
          GL_TRIANGLES, d->part->count, GL_UNSIGNED_INT,
          reinterpret_cast<void*>(static_cast<uintptr_t>(d->part->first) * sizeof(uint32_t)));
      ++stats.drawCalls;
      stats.triangles += static_cast<size_t>(d->part->count / 3);
    }
  }

  void flushQuads(const Mat4& viewProj) {
    if (batcher.vertices.empty()) return;
    quad.use();
    quad.set("uViewProj", viewProj);
    quad.set("uTexture", 0);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(batcher.vertices.size() * sizeof(QuadVertex)),
                 batcher.vertices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (const QuadBatch& b : batcher.batches) {
      glBindTexture(GL_TEXTURE_2D, b.texture);
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
      ++stats.drawCalls;
      stats.triangles += b.count / 3;
    }
    batcher.clear();
  }

  // Sprites, particles and world text of one camera, sorted back to front (sprites first by
  // their sorting order).
  void buildWorldQuads(const SceneLists& s, const Transform& cam, const Preset& preset,
                       float pixelsPerMetreAtOne) {
    struct Item {
      int order;
      float distance;
      int kind;  // 0 sprite, 1 particle effect, 2 text
      size_t index;
    };
    std::vector<Item> items;
    const Vec3 eye = cam.position();
    for (size_t i = 0; i < s.sprites.size(); ++i)
      items.push_back({s.sprites[i]->sortingOrder,
                       glm::length(s.sprites[i]->transform().position() - eye), 0, i});
    for (size_t i = 0; i < s.particles.size(); ++i)
      if (s.particles[i]->hasParticles())
        items.push_back({0, glm::length(s.particles[i]->transform().position() - eye), 1, i});
    for (size_t i = 0; i < s.texts.size(); ++i)
      items.push_back({0, glm::length(s.texts[i]->transform().position() - eye), 2, i});
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      if (a.order != b.order) return a.order < b.order;
      return a.distance > b.distance;
    });
    const Vec3 camRight = cam.right(), camUp = cam.up();
    const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    std::vector<Billboard> billboards;
    for (const Item& it : items) {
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
        batcher.quad(spriteTexture(sr.sprite).id, c, uvs, rgba(sr.color));
      } else if (it.kind == 1) {
        const ParticleEffect& e = *s.particles[it.index];
        billboards.clear();
        simulateParticles(e, e.transform().position(), preset.particles, billboards);
        const GLuint tex = e.sprite ? spriteTexture(e.sprite).id : particleDot.id;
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
        const std::vector<GlyphQuad> glyphs =
            text.layout(parseColorMarkup(tm.text, tm.color), nullptr, Rect{}, style);
        uploadAtlas();  // a new page needs its texture before a batch can name it
        for (const GlyphQuad& q : glyphs) {
          const Vec3 c[4] = {
              Vec3(m * Vec4(q.min.x, q.min.y, 0, 1)), Vec3(m * Vec4(q.max.x, q.min.y, 0, 1)),
              Vec3(m * Vec4(q.max.x, q.max.y, 0, 1)), Vec3(m * Vec4(q.min.x, q.max.y, 0, 1))};
          const Vec2 quv[4] = {q.uvMin, {q.uvMax.x, q.uvMin.y}, q.uvMax, {q.uvMin.x, q.uvMax.y}};
          batcher.quad(atlasTexture(q.page), c, quv, rgba(q.color));
        }
      }
    }
  }

  void drawCamera(const Camera& cam, const SceneLists& s, const std::vector<PartDraw>& parts,
                  const Preset& preset, bool first, const FrameSize& size, bool shadows,
                  const Mat4& lightVP) {
    const float aspect =
        static_cast<float>(size.renderWidth) / static_cast<float>(std::max(1, size.renderHeight));
    const float nearClip = std::max(0.001f, cam.nearClip);
    const float farClip = std::max(nearClip * 2.0f, cam.farClip);
    const Mat4 proj = glm::perspectiveLH_NO(glm::radians(std::clamp(cam.fieldOfView, 1.0f, 179.0f)),
                                            aspect, nearClip, farClip);
    const Mat4 view = glm::inverse(rigidWorld(cam.transform()));
    const Mat4 viewProj = proj * view;

    glViewport(0, 0, size.renderWidth, size.renderHeight);
    glDepthMask(GL_TRUE);
    if (first) {
      glClearColor(cam.clearColor.r, cam.clearColor.g, cam.clearColor.b, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
      glClear(GL_DEPTH_BUFFER_BIT);
    }

    // Opaque meshes.
    const RenderSettings& rs = renderSettings();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // left-handed scene: outward faces turn clockwise on screen
    glDisable(GL_BLEND);
    mesh.use();
    mesh.set("uViewProj", viewProj);
    mesh.set("uCameraPos", cam.transform().position());
    mesh.set("uAmbient", rgb(rs.ambientColor));
    if (s.light) {
      mesh.set("uLightDir", glm::normalize(s.light->transform().forward()));
      mesh.set("uLightColor", rgb(s.light->color) * s.light->intensity);
    } else {
      mesh.set("uLightDir", Vec3(0, -1, 0));
      mesh.set("uLightColor", Vec3(0));
    }
    mesh.set("uFog", rs.fog ? 1 : 0);
    mesh.set("uFogColor", rgb(rs.fogColor));
    mesh.set("uFogRange", Vec2(rs.fogStart, rs.fogEnd));
    mesh.set("uSpecular", preset.specular);
    mesh.set("uTexture", 0);
    mesh.set("uShadowMap", 1);
    mesh.set("uShadowTaps", shadows ? preset.shadowTaps : 0);
    mesh.set("uShadowTexel", 1.0f / static_cast<float>(std::max(1, shadowMap.size)));
    mesh.set("uShadowNormalOffset", shadowTexelMetres * 2.5f);
    const Mat4 bias = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
    mesh.set("uShadowMatrix", bias * lightVP);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowMap.texture : 0);
    std::vector<const PartDraw*> opaque, transparent;
    for (const PartDraw& d : parts)
      (d.material && d.material->transparent ? transparent : opaque).push_back(&d);
    drawParts(opaque);

    // Transparent meshes, far to near, then the quads.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    const Vec3 eye = cam.transform().position();
    std::stable_sort(
        transparent.begin(), transparent.end(), [&](const PartDraw* a, const PartDraw* b) {
          return glm::length(Vec3(a->model[3]) - eye) > glm::length(Vec3(b->model[3]) - eye);
        });
    drawParts(transparent);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);

    glDisable(GL_CULL_FACE);
    const float pixelsPerMetreAtOne = static_cast<float>(size.renderHeight) /
                                      (2.0f * std::tan(glm::radians(cam.fieldOfView) * 0.5f));
    buildWorldQuads(s, cam.transform(), preset, pixelsPerMetreAtOne);
    flushQuads(viewProj);
    glDepthMask(GL_TRUE);
  }

  void fullscreen(Program& p, GLuint texture) {
    p.use();
    p.set("uTexture", 0);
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
    fullscreen(copy, scene.texture);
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

  void drawUi(World& world, const FrameSize& size) {
    const UiDrawList list = buildUiDrawList(world, Vec2(size.windowWidth, size.windowHeight), text,
                                            [this](const Sprite* s) {
                                              const Texture& t = spriteTexture(s);
                                              return SpriteMetrics{t.width, t.height, t.border};
                                            });
    uploadAtlas();
    if (list.vertices.empty()) return;
    for (const UiBatch& b : list.batches) {
      const GLuint tex = b.texture.atlasPage >= 0 ? atlasTexture(b.texture.atlasPage)
                                                  : spriteTexture(b.texture.sprite).id;
      if (batcher.batches.empty() || batcher.batches.back().texture != tex)
        batcher.batches.push_back({tex, batcher.vertices.size(), 0});
      for (size_t i = b.first; i < b.first + b.count; ++i) {
        const UiVertex& v = list.vertices[i];
        batcher.vertices.push_back({Vec3(v.position, 0), v.uv, v.color});
      }
      batcher.batches.back().count += b.count;
    }
    glViewport(0, 0, size.windowWidth, size.windowHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Pixels, y down, the way the layout and the touches measure the screen.
    flushQuads(glm::ortho(0.0f, static_cast<float>(size.windowWidth),
                          static_cast<float>(size.windowHeight), 0.0f, -1.0f, 1.0f));
  }

  void drawFrame(World& world, const FrameSize& size) {
    stats = RenderStats{};
    text.beginFrame();
    const Preset preset = presetFor(qualityLevel());
    ensureTargets(size, preset);
    const SceneLists lists = gather(world);
    const std::vector<PartDraw> parts = partDraws(lists);
    const GLuint drawTarget = multisample.fbo ? multisample.fbo : scene.fbo;
    const FrameSize target{size.windowWidth, size.windowHeight, scene.width, scene.height};

    bool blurOn = false;
    if (lists.cameras.empty()) {
      glBindFramebuffer(GL_FRAMEBUFFER, drawTarget);
      glViewport(0, 0, scene.width, scene.height);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (size_t i = 0; i < lists.cameras.size(); ++i) {
      const Camera& cam = *lists.cameras[i];
      blurOn = blurOn || cam.blur;
      const bool shadows = preset.shadowMap > 0 && lists.light && shadowMap.fbo;
      Mat4 lightVP(1);
      if (shadows) {
        lightVP = lightViewProj(cam, glm::normalize(lists.light->transform().forward()));
        drawShadowMap(parts, lightVP);
      }
      glBindFramebuffer(GL_FRAMEBUFFER, drawTarget);
      drawCamera(cam, lists, parts, preset, i == 0, target, shadows, lightVP);
    }
    if (multisample.fbo) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, multisample.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene.fbo);
      glBlitFramebuffer(0, 0, scene.width, scene.height, 0, 0, scene.width, scene.height,
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    const GLuint shown = blurOn ? blurScene(preset) : scene.texture;

    // The render resolution scaled onto the window.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.windowWidth, size.windowHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    fullscreen(copy, shown);
    drawUi(world, size);
    glBindVertexArray(0);
  }
};

Renderer::Renderer(bool gles) : impl_(std::make_unique<Impl>(gles)) {}
Renderer::~Renderer() = default;

void Renderer::drawFrame(World& world, const FrameSize& size) { impl_->drawFrame(world, size); }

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
