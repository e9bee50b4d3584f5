#pragma once
// The renderer of a scene (private to backends/): OpenGL 3.3 core on the desktop, WebGL 2
// (OpenGL ES 3.0) in the browser, from the same code and shaders.
//
// A frame is drawn into an offscreen multisampled target, resolved into a plain one (which
// screenshots read back) and copied to the window. Order: opaque meshes, the sky gradient
// behind them, translucent meshes back to front, particles, world labels, then every UI
// canvas. Nothing in the scene is written; animated figures are posed by their skeletons
// before the frame is drawn.
//
// Draw calls stay few however busy the level: meshes of one primitive and look are one
// instanced draw (each instance brings its matrices and colour), all particles one draw,
// and labels, UI text and UI images draw in runs of neighbours that share a program and
// texture (text shares a few packed textures, see GlText.h). A frame creates no GL object:
// the per-frame vertex and instance data go into buffers made once.

#include "platform/backends/GlApi.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Window.h"

namespace pf {

class Scene;
class GlText;

class GlRenderer {
public:
    // Needs the GL context current. Edges are smoothed with up to `maxMultisamples` samples
    // a pixel (0: none). Null with `error` set when shaders or the font fail.
    static std::unique_ptr<GlRenderer> Create(const std::string& fontPath, int maxMultisamples, std::string* error);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Draws the scene for a drawable of width x height pixels and leaves the frame in the
    // default framebuffer, ready to be presented.
    void Draw(Scene& scene, int width, int height);
    // Draw calls the last frame took.
    int drawCalls() const;
    // Strings rasterised and GL objects made since Create (those Create makes not counted).
    RenderTally tally() const;
    // The last drawn frame, RGBA, top row first. False before the first frame.
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const;

    struct Impl;

private:
    GlRenderer();
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf
