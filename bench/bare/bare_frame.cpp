// The floor under the game's start-up: an SDL2 window of the game's size with the same OpenGL
// context the desktop front end asks for, one cleared frame swapped, and exit. bench/render_bench.sh
// times it and reads its peak memory exactly as it does the game's.
//
//   ragflip_bare_frame [WIDTH HEIGHT [triangle | menu-states | no-depth]]   (default 1280 720)
//
// The window has the depth buffer the front end asks for (a 3D view needs one; SDL asks for one
// by default too). With "no-depth" it has none: the floor of a program that draws only flat
// layers.
//
// With "triangle" it also builds one trivial shader program and draws one triangle before the
// swap: what any frame drawn with a shader costs on top (a software driver compiles its shaders
// to machine code at the first draw), the floor under a scene that draws anything at all.
// With "menu-states" it builds the game's own quad program (the one every sprite, label and
// panel of the menu is drawn with) and covers the window once in each state the menu's first
// frame draws in: a picture with smaller levels sampled from its nearer level or magnified,
// blended or not, and a glyph page (one channel read as alpha over white), blended. A software
// driver compiles a shader to machine code per state, so this is the floor under the menu's
// first frame: its shaders and states, without its content, its pictures or its layout.

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/gl/shaders.h"

namespace {

void drawOneTriangle() {
  const char* vertex =
      "#version 330 core\n"
      "void main() { gl_Position = vec4(float(gl_VertexID & 1), float(gl_VertexID >> 1), 0.0, "
      "1.0); }\n";
  const char* fragment =
      "#version 330 core\nout vec4 color;\nvoid main() { color = vec4(1.0, 0.5, 0.2, 1.0); }\n";
  const GLuint vs = glCreateShader(GL_VERTEX_SHADER), fs = glCreateShader(GL_FRAGMENT_SHADER);
  glShaderSource(vs, 1, &vertex, nullptr);
  glShaderSource(fs, 1, &fragment, nullptr);
  glCompileShader(vs);
  glCompileShader(fs);
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glUseProgram(program);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

GLuint compileProgram(const char* vertexBody, const char* fragmentBody) {
  const std::string prelude = "#version 330 core\n";
  const std::string vertex = prelude + vertexBody, fragment = prelude + fragmentBody;
  const char* vs = vertex.c_str();
  const char* fs = fragment.c_str();
  const GLuint v = glCreateShader(GL_VERTEX_SHADER), f = glCreateShader(GL_FRAGMENT_SHADER);
  glShaderSource(v, 1, &vs, nullptr);
  glShaderSource(f, 1, &fs, nullptr);
  glCompileShader(v);
  glCompileShader(f);
  const GLuint program = glCreateProgram();
  glAttachShader(program, v);
  glAttachShader(program, f);
  glLinkProgram(program);
  glDeleteShader(v);
  glDeleteShader(f);
  return program;
}

// A w x h picture with every smaller level, mid grey and half transparent.
GLuint mipmappedPicture(int w, int h) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4, 128);
  for (int level = 0;; ++level) {
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (w == 1 && h == 1) break;
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  return t;
}

// The menu's first frame, state by state, over the whole window each time (as its sky and
// panels are): the game's quad program, its vertex layout, its samplers and its blending.
void drawMenuStates() {
  struct Vertex {
    float position[3], uv[2], color[4];
  };
  const Vertex corners[6] = {{{-1, -1, 0}, {0, 1}, {1, 1, 1, 1}}, {{1, -1, 0}, {1, 1}, {1, 1, 1, 1}},
                             {{1, 1, 0}, {1, 0}, {1, 1, 1, 1}},   {{-1, -1, 0}, {0, 1}, {1, 1, 1, 1}},
                             {{1, 1, 0}, {1, 0}, {1, 1, 1, 1}},   {{-1, 1, 0}, {0, 0}, {1, 1, 1, 1}}};
  const GLuint program =
      compileProgram(rf::engine::gl::shaders::kQuadVertex, rf::engine::gl::shaders::kQuadFragment);
  glUseProgram(program);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  glUniformMatrix4fv(glGetUniformLocation(program, "uViewProj"), 1, GL_FALSE, identity);
  glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
  GLuint vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STREAM_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, color)));
  const GLuint picture = mipmappedPicture(256, 256);
  GLuint glyphs = 0;
  glGenTextures(1, &glyphs);
  glBindTexture(GL_TEXTURE_2D, glyphs);
  std::vector<unsigned char> coverage(256 * 256, 200);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 256, 256, 0, GL_RED, GL_UNSIGNED_BYTE, coverage.data());
  const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  GLuint magnified = 0, nearerLevel = 0;
  glGenSamplers(1, &magnified);
  glSamplerParameteri(magnified, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(magnified, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glGenSamplers(1, &nearerLevel);
  glSamplerParameteri(nearerLevel, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glSamplerParameteri(nearerLevel, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  for (const GLuint s : {magnified, nearerLevel}) {
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  struct State {
    GLuint texture, sampler;
    bool blend;
  };
  for (const State& st : {State{picture, nearerLevel, true}, State{picture, nearerLevel, false},
                          State{picture, magnified, true}, State{picture, magnified, false},
                          State{glyphs, magnified, true}}) {
    glBindTexture(GL_TEXTURE_2D, st.texture);
    glBindSampler(0, st.sampler);
    st.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    glDrawArrays(GL_TRIANGLES, 0, 6);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int w = argc > 2 ? std::atoi(argv[1]) : 1280, h = argc > 2 ? std::atoi(argv[2]) : 720;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "bare frame: no window (%s)\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  const bool depth = !(argc > 3 && std::strcmp(argv[3], "no-depth") == 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth ? 24 : 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  auto open = [&] {
    return SDL_CreateWindow("bare frame", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  };
  SDL_Window* window = open();
  if (!window && depth) {  // as the front end does on a display without a depth visual
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    window = open();
  }
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "bare frame: no OpenGL 3.3 core context (%s)\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(0);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  if (argc > 3 && std::strcmp(argv[3], "triangle") == 0) drawOneTriangle();
  if (argc > 3 && std::strcmp(argv[3], "menu-states") == 0) drawMenuStates();
  SDL_GL_SwapWindow(window);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
