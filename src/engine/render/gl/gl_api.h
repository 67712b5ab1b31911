#pragma once
// The GL entry points of this build. The desktop loads them through libepoxy (OpenGL 3.3 core or
// OpenGL ES 3.0); the browser's WebGL2 is OpenGL ES 3.0 reached through emscripten's own
// bindings, without texture swizzles.

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace rf::engine::gl {

// Whether GL_TEXTURE_SWIZZLE_* may be set. Where it may not, a one-channel texture that the
// shaders read as white with coverage in alpha is uploaded as RGBA instead.
#if defined(__EMSCRIPTEN__)
inline constexpr bool kTextureSwizzle = false;
#else
inline constexpr bool kTextureSwizzle = true;
#endif

}  // namespace rf::engine::gl
