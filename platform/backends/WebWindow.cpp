// The browser's window on emscripten's html5.h: a WebGL 2 context on the page's canvas,
// drawn at the device's pixel ratio, the renderer, and the touch, mouse and keyboard
// events turned into one primary pointer and the keys of the frame. See WebWindow.h for
// what it runs on and what it cannot do.

#include "platform/backends/WebWindow.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/PngWriter.h"
#include "platform/backends/GlRenderer.h"

namespace pf {
namespace {

constexpr const char* kCanvas = "#canvas";

// The current WebGL context's renderer (the unmasked name where the browser tells it).
EM_JS(char*, armory_webgl_renderer, (), {
    var gl = GLctx;
    var info = gl ? gl.getExtension("WEBGL_debug_renderer_info") : null;
    var name = gl ? String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER)) : "";
    var size = lengthBytesUTF8(name) + 1;
    var out = _malloc(size);
    stringToUTF8(name, out, size);
    return out;
});

std::string WebGlRenderer() {
    char* name = armory_webgl_renderer();
    std::string text = name ? name : "";
    std::free(name);
    return text;
}

// Whether a software rasteriser draws it, by its name.
bool IsSoftware(const std::string& renderer) {
    for (const char* word : {"SwiftShader", "llvmpipe", "softpipe", "Software"})
        if (renderer.find(word) != std::string::npos) return true;
    return false;
}

// The key's name as the desktop gives it: "space", "a", "escape", ...
std::string KeyName(const char* key) {
    std::string name = key;
    if (name == " ") return "space";
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

class WebWindowImpl final : public WebWindow {
public:
    ~WebWindowImpl() override {
        RemoveCallbacks();
        if (context_ > 0) {
            emscripten_webgl_make_context_current(context_);
            renderer_.reset();
            emscripten_webgl_destroy_context(context_);
        }
    }

    bool Open(const std::string& fontPath, std::string* error) {
        EmscriptenWebGLContextAttributes attrs;
        emscripten_webgl_init_context_attributes(&attrs);
        attrs.majorVersion = 2;
        attrs.minorVersion = 0;
        // The renderer draws into its own multisampled target and copies the frame to
        // the canvas, so the canvas needs no depth, stencil or multisampling of its own
        // (a multisampled canvas could not receive the copy).
        attrs.alpha = false;
        attrs.depth = false;
        attrs.stencil = false;
        attrs.antialias = false;
        attrs.preserveDrawingBuffer = false;
        attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
        attrs.failIfMajorPerformanceCaveat = false;
        context_ = emscripten_webgl_create_context(kCanvas, &attrs);
        if (context_ <= 0) return Fail(error, "WebGL 2 is not available in this browser");
        emscripten_webgl_make_context_current(context_);
        UpdateSize();
        std::string rendererError;
        // Four samples a pixel on a GPU, where they cost little; none where the browser
        // draws WebGL in software (SwiftShader), which pays for every sample on the CPU: two
        // samples halve its frame rate. At two or more device pixels per CSS pixel, as on
        // phones, the edges are fine either way.
        const std::string gpu = WebGlRenderer();
        const int samples = IsSoftware(gpu) ? 0 : 4;
        std::printf("WebGL 2: %s; %d samples a pixel\n", gpu.c_str(), samples);
        renderer_ = GlRenderer::Create(fontPath, samples, &rendererError);
        if (!renderer_) return Fail(error, "renderer: " + rendererError);

        emscripten_set_touchstart_callback(kCanvas, this, true, &WebWindowImpl::OnTouch);
        emscripten_set_touchmove_callback(kCanvas, this, true, &WebWindowImpl::OnTouch);
        emscripten_set_touchend_callback(kCanvas, this, true, &WebWindowImpl::OnTouch);
        emscripten_set_touchcancel_callback(kCanvas, this, true, &WebWindowImpl::OnTouch);
        emscripten_set_mousedown_callback(kCanvas, this, true, &WebWindowImpl::OnMouse);
        emscripten_set_mousemove_callback(kCanvas, this, true, &WebWindowImpl::OnMouse);
        emscripten_set_mouseup_callback(kCanvas, this, true, &WebWindowImpl::OnMouse);
        // A button let go outside the canvas still ends the press.
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebWindowImpl::OnMouseUpOutside);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebWindowImpl::OnKey);
        emscripten_set_visibilitychange_callback(this, true, &WebWindowImpl::OnVisibility);
        EmscriptenVisibilityChangeEvent state;
        if (emscripten_get_visibility_status(&state) == EMSCRIPTEN_RESULT_SUCCESS) visible_ = !state.hidden;
        return true;
    }

    bool PollEvents(InputState& input) override {
        input.keysDown.swap(keys_);
        keys_.clear();
        UpdateSize();
        pointer_.Deliver(input);
        input.pointerPosition = position_;
        input.screenWidth = pixelWidth_;
        input.screenHeight = pixelHeight_;
        input.appVisible = visible_;
        return true;
    }

    void Render(Scene& scene) override {
        emscripten_webgl_make_context_current(context_);
        UpdateSize();
        // The browser shows the canvas once control returns to it.
        renderer_->Draw(scene, pixelWidth_, pixelHeight_);
    }

    bool SaveScreenshot(const std::string& path, std::string* error) override {
        emscripten_webgl_make_context_current(context_);
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        if (!renderer_->ReadPixels(rgba, w, h)) return Fail(error, "screenshot: no frame has been rendered yet");
        return WritePng(path, w, h, rgba.data(), error);
    }

    int width() const override { return pixelWidth_; }
    int height() const override { return pixelHeight_; }
    void SetVisibilityListener(std::function<void(bool)> listener) override { visibility_ = std::move(listener); }
    float pixelRatio() const override { return ratio_; }

private:
    static bool Fail(std::string* error, const std::string& message) {
        if (error) *error = message;
        return false;
    }

    void RemoveCallbacks() {
        emscripten_set_touchstart_callback(kCanvas, nullptr, true, nullptr);
        emscripten_set_touchmove_callback(kCanvas, nullptr, true, nullptr);
        emscripten_set_touchend_callback(kCanvas, nullptr, true, nullptr);
        emscripten_set_touchcancel_callback(kCanvas, nullptr, true, nullptr);
        emscripten_set_mousedown_callback(kCanvas, nullptr, true, nullptr);
        emscripten_set_mousemove_callback(kCanvas, nullptr, true, nullptr);
        emscripten_set_mouseup_callback(kCanvas, nullptr, true, nullptr);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
        emscripten_set_visibilitychange_callback(nullptr, true, nullptr);
    }

    // The canvas fills the page in CSS pixels; its drawing buffer follows at the device's
    // pixel ratio, so the game draws one pixel per physical pixel.
    void UpdateSize() {
        double cssWidth = 0.0, cssHeight = 0.0;
        emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
        ratio_ = static_cast<float>(std::max(emscripten_get_device_pixel_ratio(), 0.25));
        cssWidth_ = std::max(cssWidth, 1.0);
        cssHeight_ = std::max(cssHeight, 1.0);
        const int w = std::max(1, static_cast<int>(std::lround(cssWidth_ * ratio_)));
        const int h = std::max(1, static_cast<int>(std::lround(cssHeight_ * ratio_)));
        if (w != pixelWidth_ || h != pixelHeight_) {
            emscripten_set_canvas_element_size(kCanvas, w, h);
            pixelWidth_ = w;
            pixelHeight_ = h;
        }
    }

    // From CSS pixels relative to the canvas to drawable pixels.
    Vec2 ToPixels(long x, long y) const {
        return Vec2(std::clamp(static_cast<float>(x / cssWidth_ * pixelWidth_), 0.0f, static_cast<float>(pixelWidth_)),
                    std::clamp(static_cast<float>(y / cssHeight_ * pixelHeight_), 0.0f, static_cast<float>(pixelHeight_)));
    }

    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* data) {
        auto& w = *static_cast<WebWindowImpl*>(data);
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
                // Only the first finger on the glass steers; others wait until it lifts.
                if (w.finger_ || w.pointer_.down()) continue;
                w.finger_ = true;
                w.fingerId_ = t.identifier;
                w.position_ = w.ToPixels(t.targetX, t.targetY);
                w.pointer_.Press();
            } else if (w.finger_ && t.identifier == w.fingerId_) {
                w.position_ = w.ToPixels(t.targetX, t.targetY);
                if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
                    w.finger_ = false;
                    w.pointer_.Release();
                }
            }
        }
        // Handled: the page neither scrolls nor zooms, and no mouse events are made from it.
        return EM_TRUE;
    }

    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* data) {
        auto& w = *static_cast<WebWindowImpl*>(data);
        if (w.finger_) return EM_FALSE;
        if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
            w.position_ = w.ToPixels(e->targetX, e->targetY);
            return EM_FALSE;
        }
        if (e->button != 0) return EM_FALSE;
        w.position_ = w.ToPixels(e->targetX, e->targetY);
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) w.pointer_.Press();
        else w.pointer_.Release();
        return EM_TRUE;
    }

    static EM_BOOL OnMouseUpOutside(int, const EmscriptenMouseEvent* e, void* data) {
        auto& w = *static_cast<WebWindowImpl*>(data);
        if (!w.finger_ && e->button == 0) w.pointer_.Release();
        return EM_FALSE;
    }

    static EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* e, void* data) {
        auto& w = *static_cast<WebWindowImpl*>(data);
        if (!e->repeat) w.keys_.insert(KeyName(e->key));
        return EM_FALSE;  // the browser's own shortcuts keep working
    }

    static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
        auto& w = *static_cast<WebWindowImpl*>(data);
        const bool visible = !e->hidden;
        if (visible == w.visible_) return EM_FALSE;
        w.visible_ = visible;
        if (w.visibility_) w.visibility_(visible);
        return EM_FALSE;
    }

    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    std::unique_ptr<GlRenderer> renderer_;
    double cssWidth_ = 1.0, cssHeight_ = 1.0;
    float ratio_ = 1.0f;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    Vec2 position_{0.0f};
    PointerEdges pointer_;
    bool finger_ = false;
    long fingerId_ = 0;
    std::set<std::string> keys_;  // went down since the last frame
    bool visible_ = true;
    std::function<void(bool)> visibility_;
};

}  // namespace

std::unique_ptr<WebWindow> WebWindow::Open(const std::string& fontPath, std::string* error) {
    auto window = std::make_unique<WebWindowImpl>();
    if (!window->Open(fontPath, error)) return nullptr;
    return window;
}

std::unique_ptr<Window> Window::Open(int, int, const std::string&, std::string* error) {
    return WebWindow::Open("/data/fonts/DejaVuSans-Bold.ttf", error);
}

}  // namespace pf
