#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context and the renderer
// that draws a scene into it. Everything SDL and GL stays in backends/.

#include <memory>
#include <string>

#include "platform/Input.h"

namespace pf {

class Scene;

// What drawing has cost since the window opened; zero where the backend does not count.
struct RenderTally {
    long textsRasterised = 0;   // strings shaped and rasterised (a new string or size)
    long glObjectsCreated = 0;  // textures, buffers and targets made after start-up
};

class Window {
public:
    // Opens a resizable window of w x h pixels; null with `error` set when no display or
    // no GL 3.3 context can be had.
    static std::unique_ptr<Window> Open(int width, int height, const std::string& title, std::string* error);
    virtual ~Window() = default;

    // Reads pending events into `input` (pointer from the left mouse button or the first
    // touch; keys that went down; the drawable size). Returns false once the player asked
    // to quit (window closed or Esc). F11 toggles full screen here.
    virtual bool PollEvents(InputState& input) = 0;
    // Draws the scene (world through its main camera, then the UI) and presents it.
    virtual void Render(Scene& scene) = 0;
    // Writes the last rendered frame as a PNG.
    virtual bool SaveScreenshot(const std::string& path, std::string* error) = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Draw calls the last Render took; -1 where the backend does not count them.
    virtual int drawCalls() const { return -1; }
    virtual RenderTally renderTally() const { return {}; }
};

}  // namespace pf
