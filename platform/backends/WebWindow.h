#pragma once
// The browser's window: a WebGL 2 canvas and its input (private to backends/ and the web
// program in app/WebMain.cpp).
//
// PLATFORM: a browser page built by emscripten (html5.h), the canvas `#canvas` filling it.
// LIMITATIONS: no quitting and no full-screen key (the page is the window); a screenshot
// writes into emscripten's in-memory files only; the first finger or the left mouse
// button is the pointer, other fingers are ignored until it lifts.
// DEPENDENCIES: emscripten's html5.h and WebGL 2 (OpenGL ES 3.0), the renderer in Gl*.

#include <functional>
#include <memory>
#include <string>

#include "platform/Window.h"

namespace pf {

class WebWindow : public Window {
public:
    // Creates the WebGL 2 context on the page's canvas and the renderer with the font at
    // `fontPath`; null with `error` set when WebGL 2 is not there.
    static std::unique_ptr<WebWindow> Open(const std::string& fontPath, std::string* error);

    // Called once each time the page is hidden (false: another tab, the phone locked) or
    // shown again (true), as it happens, outside the frame loop: the browser may stop
    // running frames for a hidden page.
    virtual void SetVisibilityListener(std::function<void(bool visible)> listener) = 0;
    // Drawable pixels per CSS pixel of the canvas (the device's pixel ratio).
    virtual float pixelRatio() const = 0;
};

}  // namespace pf
