#pragma once
// The OpenGL of the build, for the renderer and the text (private to backends/).
//
// Desktop: OpenGL 3.3 core through libepoxy. Browser (emscripten): OpenGL ES 3.0, which
// emscripten maps onto WebGL 2. The renderer uses only what both have, and its shaders are
// written once: each is compiled after the prefix of the build below, which names the GLSL
// version and, for GLSL ES 3.00, the default precisions (GLSL 3.30 has none to set).

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace pf {

#if defined(__EMSCRIPTEN__)
inline constexpr const char* kGlslPrefix = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
inline constexpr const char* kGlslPrefix = "#version 330 core\n";
#endif

}  // namespace pf
