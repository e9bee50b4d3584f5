// The desktop window on SDL2: an OpenGL 3.3 core context, the renderer, and the input of
// the mouse, touch screen and keyboard turned into one primary pointer and the keys of
// the frame.

#include <epoxy/gl.h>

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/PngWriter.h"
#include "platform/Window.h"
#include "platform/backends/GlRenderer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#endif

#if defined(__SANITIZE_ADDRESS__)
// The system bus client SDL starts keeps a buffer for the life of the process. It is not
// ours: sanitizer builds tell the leak checker so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

#ifndef ARMORY_FONT_PATH
#define ARMORY_FONT_PATH "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif
#ifndef ARMORY_INSTALLED_FONT
#define ARMORY_INSTALLED_FONT "share/armory-run/fonts/DejaVuSans-Bold.ttf"
#endif

namespace pf {
namespace {

constexpr int kDefaultWidth = 540;
constexpr int kDefaultHeight = 960;

#if defined(__SANITIZE_ADDRESS__)
// The GL driver holds its shader compiler's memory in its own globals; when the driver is
// unloaded at exit the leak checker would see that memory as lost. Sanitizer builds keep
// the loaded drivers mapped until the process ends.
void PinGlDrivers() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#else
void PinGlDrivers() {}
#endif

// The font installed with the program (<prefix>/bin/../share/armory-run/fonts), else the
// system's copy, which a program in its build tree uses.
std::string FontPath() {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path installed = program.parent_path().parent_path() / ARMORY_INSTALLED_FONT;
        if (std::filesystem::is_regular_file(installed, ec)) return installed.string();
    }
    return ARMORY_FONT_PATH;
}

std::string KeyName(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

class SdlWindow final : public Window {
public:
    ~SdlWindow() override {
        if (window_) SDL_GL_MakeCurrent(window_, context_);
        renderer_.reset();
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Open(int width, int height, const std::string& title, std::string* error) {
        if (width <= 0 || height <= 0) {
            width = kDefaultWidth;
            height = kDefaultHeight;
        }
        // Touches drive the pointer themselves: no mouse events made from them (any that
        // still come are dropped by their touch id).
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail(error, std::string("SDL video: ") + SDL_GetError());
        videoStarted_ = true;

        // Keep the portrait window on the screen: when it does not fit the display (with
        // room for a title bar), shrink it keeping its shape.
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 100 && usable.h > 100) {
            float fit = std::min({1.0f, static_cast<float>(usable.w - 16) / width, static_cast<float>(usable.h - 48) / height});
            width = std::max(1, static_cast<int>(width * fit));
            height = std::max(1, static_cast<int>(height * fit));
        }

        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // drawing goes to an offscreen target
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) return Fail(error, std::string("SDL window: ") + SDL_GetError());
        SDL_SetWindowMinimumSize(window_, 180, 320);
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) return Fail(error, std::string("OpenGL 3.3 core context: ") + SDL_GetError());
        PinGlDrivers();
        if (epoxy_gl_version() < 33) return Fail(error, "OpenGL 3.3 is not available");
        SDL_GL_SetSwapInterval(1);
        std::string rendererError;
        renderer_ = GlRenderer::Create(FontPath(), 4, &rendererError);
        if (!renderer_) return Fail(error, "renderer: " + rendererError);
        UpdateSize();
        return true;
    }

    bool PollEvents(InputState& input) override {
        input.keysDown.clear();

        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT: quit_ = true; break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                        UpdateSize();
                    // Away from the window (another window in front, minimised): the game pauses.
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                        input.appVisible = false;
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) input.appVisible = true;
                    break;
                case SDL_KEYDOWN:
                    if (e.key.repeat) break;
                    if (e.key.keysym.sym == SDLK_ESCAPE) quit_ = true;
                    if (e.key.keysym.sym == SDLK_F11) ToggleFullscreen();
                    input.keysDown.insert(KeyName(e.key.keysym.sym));
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || finger_) break;
                    position_ = WindowToPixels(e.button.x, e.button.y);
                    pointer_.Press();
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || finger_) break;
                    position_ = WindowToPixels(e.button.x, e.button.y);
                    pointer_.Release();
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which == SDL_TOUCH_MOUSEID || finger_) break;
                    position_ = WindowToPixels(e.motion.x, e.motion.y);
                    break;
                case SDL_FINGERDOWN:
                    // Only the first finger on the glass steers; others are ignored until it lifts.
                    if (finger_ || pointer_.down()) break;
                    finger_ = true;
                    fingerId_ = e.tfinger.fingerId;
                    position_ = TouchToPixels(e.tfinger.x, e.tfinger.y);
                    pointer_.Press();
                    break;
                case SDL_FINGERMOTION:
                    if (finger_ && e.tfinger.fingerId == fingerId_) position_ = TouchToPixels(e.tfinger.x, e.tfinger.y);
                    break;
                case SDL_FINGERUP:
                    if (!finger_ || e.tfinger.fingerId != fingerId_) break;
                    position_ = TouchToPixels(e.tfinger.x, e.tfinger.y);
                    finger_ = false;
                    pointer_.Release();
                    break;
                default: break;
            }
        }
        pointer_.Deliver(input);
        input.pointerPosition = position_;
        input.screenWidth = pixelWidth_;
        input.screenHeight = pixelHeight_;
        return !quit_;
    }

    void Render(Scene& scene) override {
        SDL_GL_MakeCurrent(window_, context_);
        UpdateSize();
        renderer_->Draw(scene, pixelWidth_, pixelHeight_);
        SDL_GL_SwapWindow(window_);
    }

    int drawCalls() const override { return renderer_ ? renderer_->drawCalls() : -1; }
    RenderTally renderTally() const override { return renderer_ ? renderer_->tally() : RenderTally{}; }

    bool SaveScreenshot(const std::string& path, std::string* error) override {
        SDL_GL_MakeCurrent(window_, context_);
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        if (!renderer_->ReadPixels(rgba, w, h)) return Fail(error, "screenshot: no frame has been rendered yet");
        return WritePng(path, w, h, rgba.data(), error);
    }

    int width() const override { return pixelWidth_; }
    int height() const override { return pixelHeight_; }

private:
    static bool Fail(std::string* error, const std::string& message) {
        if (error) *error = message;
        return false;
    }

    void UpdateSize() {
        SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
        SDL_GL_GetDrawableSize(window_, &pixelWidth_, &pixelHeight_);
        pixelWidth_ = std::max(pixelWidth_, 1);
        pixelHeight_ = std::max(pixelHeight_, 1);
    }

    Vec2 WindowToPixels(int x, int y) const {
        float sx = windowWidth_ > 0 ? static_cast<float>(pixelWidth_) / windowWidth_ : 1.0f;
        float sy = windowHeight_ > 0 ? static_cast<float>(pixelHeight_) / windowHeight_ : 1.0f;
        return Vec2(x * sx, y * sy);
    }

    Vec2 TouchToPixels(float x, float y) const {
        return Vec2(std::clamp(x, 0.0f, 1.0f) * pixelWidth_, std::clamp(y, 0.0f, 1.0f) * pixelHeight_);
    }

    void ToggleFullscreen() {
        bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        UpdateSize();
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<GlRenderer> renderer_;
    bool videoStarted_ = false;
    bool quit_ = false;
    int windowWidth_ = 0, windowHeight_ = 0;
    int pixelWidth_ = 1, pixelHeight_ = 1;
    Vec2 position_{0.0f};
    PointerEdges pointer_;
    bool finger_ = false;
    SDL_FingerID fingerId_ = 0;
};

}  // namespace

std::unique_ptr<Window> Window::Open(int width, int height, const std::string& title, std::string* error) {
    auto window = std::make_unique<SdlWindow>();
    if (!window->Open(width, height, title, error)) return nullptr;
    return window;
}

}  // namespace pf
