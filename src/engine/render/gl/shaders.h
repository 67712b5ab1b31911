#pragma once
// The renderer's shaders. They are written once, inside the GLSL ES 3.00 subset, and get their
// version line when compiled: "#version 330 core" on the desktop, "#version 300 es" with default
// precisions on OpenGL ES. The mesh shader is built per variant from the #defines below, so that
// a feature a preset or a material leaves out costs nothing: a software rasterizer runs both
// sides of a branch, even one on a uniform. Rules that keep them inside the subset: float literals
// everywhere (no int to float conversions), texture() only, explicit attribute and output
// locations, no geometry stages, no texture buffers, no double precision.

namespace rf::engine::gl::shaders {

// Lit (or unlit) meshes with fog, a directional light, soft shadows and a specular highlight.
// Variant defines: TEXTURED (the material has a picture), LIT (not unlit), SPECULAR (highlights),
// FOG, PER_VERTEX (the light worked out at the vertices and interpolated: the low preset's
// trade, without highlights or shadows), SHADOW_TAPS 0 none, 1 one filtered tap, 2 a soft kernel
// of four filtered taps.
// Fog goes by the depth in front of the camera (not the distance from it): a linear function of
// the position, so the vertices work out how far into the fog they are and the interpolation is
// exact across any polygon, leaving a clamp and a mix per pixel.
// What changes from draw to draw (the matrices, the colour, the smoothness) is set on the vertex
// stage only, and the colour and the smoothness reach the pixels as flat outputs, the same value
// across the draw: a software rasterizer takes a new fragment uniform as new state for the draws
// that follow (tens of microseconds a draw here), a vertex uniform at little cost.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform vec4 uColor;
flat out vec4 vColor;
#if defined(SPECULAR) && !defined(PER_VERTEX)
uniform float uSmoothness;
flat out float vSmoothness;
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
#ifdef FOG
// The fog's share as a plane: xyz the camera's forward / (end - start), w -(forward . camera
// position + start) / (end - start).
uniform vec4 uFogPlane;
out float vFog;  // 0 before the fog starts, 1 where it is whole (unclamped)
#endif
#ifdef PER_VERTEX
#ifdef LIT
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec3 vLight;    // what the base colour is multiplied by
#endif
#else
out vec3 vWorld;
out vec3 vNormal;
#endif
#if SHADOW_TAPS > 0
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;  // metres: looked up off the surface, so it never shadows itself
out vec4 vShadow;
#endif
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec3 normal = uNormalMatrix * aNormal;
  vColor = uColor;
#if defined(SPECULAR) && !defined(PER_VERTEX)
  vSmoothness = uSmoothness;
#endif
#ifdef TEXTURED
  vUv = aUv;
#endif
#ifdef FOG
  vFog = dot(uFogPlane.xyz, world.xyz) + uFogPlane.w;
#endif
#ifdef PER_VERTEX
#ifdef LIT
  vec3 n = normalize(normal);
  vLight = uAmbient * (0.8 + 0.2 * n.y) + uLightColor * max(dot(n, -uLightDir), 0.0);
#endif
#else
  vWorld = world.xyz;
  vNormal = normal;
#endif
#if SHADOW_TAPS > 0
  vShadow = uShadowMatrix * vec4(world.xyz + normalize(normal) * uShadowNormalOffset, 1.0);
#endif
  gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kMeshFragment = R"(
layout(location = 0) out vec4 fragColor;
flat in vec4 vColor;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#ifdef FOG
uniform vec3 uFogColor;
in float vFog;
#endif
#ifdef PER_VERTEX
#ifdef LIT
in vec3 vLight;
#endif
#else
in vec3 vWorld;
in vec3 vNormal;
uniform vec3 uCameraPos;
#ifdef LIT
uniform vec3 uLightDir;     // the way the light travels
uniform vec3 uLightColor;   // colour times intensity; black without a light
uniform vec3 uAmbient;
#endif
#ifdef SPECULAR
flat in float vSmoothness;
#endif
#endif
#if SHADOW_TAPS > 0
in vec4 vShadow;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;

// Each tap is a depth comparison filtered over 2 x 2 texels by the sampler, so four taps a texel
// and a quarter either side of the point spread an edge over about five texels, as nine
// unfiltered-apart taps did.
float shadowFactor() {
  vec3 p = vShadow.xyz / vShadow.w;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
#if SHADOW_TAPS == 1
  return texture(uShadowMap, p);
#else
  float t = uShadowTexel * 1.25;
  return 0.25 * (texture(uShadowMap, p + vec3(-t, -t, 0.0)) +
                 texture(uShadowMap, p + vec3(t, -t, 0.0)) +
                 texture(uShadowMap, p + vec3(-t, t, 0.0)) +
                 texture(uShadowMap, p + vec3(t, t, 0.0)));
#endif
}
#endif

void main() {
#ifdef TEXTURED
  vec4 base = vColor * texture(uTexture, vUv);
#else
  vec4 base = vColor;
#endif
  vec3 color = base.rgb;
#ifdef PER_VERTEX
#ifdef LIT
  color *= vLight;
#endif
#else
#ifdef LIT
  vec3 n = normalize(vNormal);
  vec3 toLight = -uLightDir;
#if SHADOW_TAPS > 0
  float shadow = shadowFactor();
#else
  float shadow = 1.0;
#endif
  float diffuse = max(dot(n, toLight), 0.0) * shadow;
  // A touch of sky from above keeps the unlit sides from going flat.
  vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
  color = base.rgb * (ambient + uLightColor * diffuse);
#ifdef SPECULAR
  if (diffuse > 0.0) {
    vec3 h = normalize(toLight + normalize(uCameraPos - vWorld));
    float shininess = mix(8.0, 96.0, vSmoothness);
    color += uLightColor * pow(max(dot(n, h), 0.0), shininess) * vSmoothness * shadow;
  }
#endif
#endif
#endif
#ifdef FOG
  color = mix(color, uFogColor, clamp(vFog, 0.0, 1.0));
#endif
  fragColor = vec4(color, base.a);
}
)";

// Depth only, from the light.
inline constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPosition, 1.0); }
)";

inline constexpr const char* kShadowFragment = R"(
void main() {}
)";

// Textured, coloured quads: sprites, particles and text in the world, and the interface (with a
// pixel projection).
inline constexpr const char* kQuadVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kQuadFragment = R"(
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uTexture;
// No discard: quads never write depth, and blending already leaves a clear texel unseen (a
// discard would only cost each pixel a test).
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// The quads of a picture's flat part (flat_parts.h), in their vertices' colours alone: the
// same colours as the lookup, without it. A program of its own: a branch on a uniform in the
// quad program costs every textured pixel more than it spares the flat ones.
inline constexpr const char* kFlatFragment = R"(
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// One triangle over the whole target, from the vertex number alone.
inline constexpr const char* kFullscreenVertex = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kCopyFragment = R"(
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uTexture;
void main() { fragColor = vec4(texture(uTexture, vUv).rgb, 1.0); }
)";

// Edge smoothing after the scene is drawn, instead of multisampling (which a software rasterizer
// pays for in every sample of every pass, and here costs more than the rest of the frame): the
// scene's own texels, read without filtering, shown pixel for pixel. Where the luminance bends
// sharply across one axis (by more than a fifth: a stair of an edge, not a soft shadow's
// gradient), the pixel takes up to half the mean of its two neighbours across it; flat areas and
// gentle gradients come out unchanged.
inline constexpr const char* kSmoothFragment = R"(
layout(location = 0) out vec4 fragColor;
uniform sampler2D uTexture;
uniform ivec2 uMax;  // the last texel
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec3 c = texelFetch(uTexture, p, 0).rgb;
  vec3 n = texelFetch(uTexture, ivec2(p.x, min(p.y + 1, uMax.y)), 0).rgb;
  vec3 s = texelFetch(uTexture, ivec2(p.x, max(p.y - 1, 0)), 0).rgb;
  vec3 e = texelFetch(uTexture, ivec2(min(p.x + 1, uMax.x), p.y), 0).rgb;
  vec3 w = texelFetch(uTexture, ivec2(max(p.x - 1, 0), p.y), 0).rgb;
  float lc = dot(c, kLuma);
  float across = abs(dot(n + s, kLuma) - 2.0 * lc);  // a bend along y: a horizontal edge
  float along = abs(dot(e + w, kLuma) - 2.0 * lc);
  vec3 mean = across > along ? 0.5 * (n + s) : 0.5 * (e + w);
  float bend = max(across, along);
  fragColor = vec4(mix(c, mean, clamp(bend * 2.0 - 0.4, 0.0, 0.5)), 1.0);
}
)";

// One direction of a separable Gaussian; linear filtering doubles the taps it reaches.
inline constexpr const char* kBlurFragment = R"(
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uTexture;
uniform vec2 uStep;  // texels per tap along the blur direction
void main() {
  vec3 sum = texture(uTexture, vUv).rgb * 0.227027;
  sum += texture(uTexture, vUv + uStep * 1.384615).rgb * 0.316216;
  sum += texture(uTexture, vUv - uStep * 1.384615).rgb * 0.316216;
  sum += texture(uTexture, vUv + uStep * 3.230769).rgb * 0.070270;
  sum += texture(uTexture, vUv - uStep * 3.230769).rgb * 0.070270;
  fragColor = vec4(sum, 1.0);
}
)";

}  // namespace rf::engine::gl::shaders
