// armory-run in a browser page: the same game as the desktop program, with the web
// backends (WebGL 2 canvas, touch and mouse, IndexedDB) and the page's hooks.
//
// Start-up: main() mounts the save folder and returns; once the browser has loaded the
// saved files, Start() loads the packed data, opens the canvas, builds the game and hands
// the frame loop to the browser (emscripten_set_main_loop: one frame per display frame).
//
// The drivers (`window.armory.run(text)` and `?autoplay=N`) are the desktop's own script
// runner and built-in player, which advance the game frame by frame in a loop of their
// own. Asyncify (see web/WebBuild.cmake) lets that loop hand control back to the browser
// after a frame and carry on in a later one, so the page stays live and shows the play;
// while a driver runs, the interactive loop stands aside.
//
// The page's side is web/index.html; the exports below are what it calls.

#include <emscripten.h>

#include <algorithm>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "player/AutoPlayer.h"
#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/ScriptDriver.h"
#include "content/DataReader.h"
#include "content/GameContent.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Ui.h"
#include "platform/backends/WebStorage.h"
#include "platform/backends/WebWindow.h"

namespace {

constexpr const char* kSaveFolder = "/save";      // IndexedDB behind it
constexpr const char* kContentFolder = "/data";   // packed with the page

struct WebGame {
    Options options;
    GameContent content;
    pf::Log log;
    pf::WebWindow* window = nullptr;  // owned by the app
    std::unique_ptr<GameApp> app;
    pf::InputState input;
    double lastFrame = 0.0;  // ms
    bool driving = false;    // a script or the built-in player runs the frames
    bool ready = false;      // the title has been shown
    std::streamoff sdkEchoed = 0;
    std::string answer;      // the text last returned to the page
};

WebGame* game = nullptr;

// Tells the page, which owns window.armory.
EM_JS(void, armory_page_event, (const char* name, const char* text), {
    if (Module.armoryEvent) Module.armoryEvent(UTF8ToString(name), UTF8ToString(text));
});

// Waits for the browser's next display frame, which also shows the canvas drawn so far.
EM_ASYNC_JS(void, armory_wait_display_frame, (), {
    await new Promise(function(resolve) { requestAnimationFrame(function() { resolve(); }); });
});

void Fail(const std::string& message) {
    std::cerr << "armory-run: " << message << std::endl;
    armory_page_event("failed", message.c_str());
}

// The publisher events are JSON lines in the save folder, as on the desktop; each new one
// is also shown on the console.
void EchoSdkEvents() {
    const std::string path = std::string(kSaveFolder) + "/sdk-events.jsonl";
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= game->sdkEchoed) return;
    in.seekg(game->sdkEchoed);
    std::string line;
    std::streamoff at = game->sdkEchoed;
    while (std::getline(in, line) && !in.eof()) {
        at += static_cast<std::streamoff>(line.size()) + 1;
        std::cout << "sdk: " << line << std::endl;
    }
    game->sdkEchoed = at;
    pf::WebStorage::Persist();
}

bool TitleShown() {
    pf::GameObject* menu = game->app->scene().Find("Ui_Menu");
    return menu && menu->activeInHierarchy();
}

void AfterFrame() {
    EchoSdkEvents();
    if (!game->ready && TitleShown()) {
        game->ready = true;
        armory_page_event("ready", "");
    }
}

// One frame at the display's pace with the player's input (GameApp's pause rule holds: a
// hidden page pauses the game, a tap resumes it).
void InteractiveFrame() {
    if (game->driving) return;
    const double now = emscripten_get_now();
    const float dt = static_cast<float>(std::clamp((now - game->lastFrame) / 1000.0, 0.0, 0.1));
    game->lastFrame = now;
    game->window->PollEvents(game->input);
    game->app->PlayFrame(game->input, dt);
    AfterFrame();
}

// What the drivers run the game through: frames of 1/60 s, as on the desktop, drawn only as
// often as the display shows them (drawing is what costs in the browser). With `realTime`
// (the built-in player as a demo) game time keeps to the wall clock: a frame is shown and
// waited for once the game has caught up, frames behind are run undrawn, five at most in a
// row; a lag of over a second (a hidden page) is forgiven. Otherwise (scripts) frames run as
// fast as they go and the page is shown about once per display frame.
class WebHost final : public GameHost {
public:
    explicit WebHost(bool realTime) : realTime_(realTime), start_(emscripten_get_now()) {}

    void RunFrame(const pf::InputState& input) override {
        pf::InputState ignored;  // the player's own input waits while a driver plays
        game->window->PollEvents(ignored);
        constexpr double kFrame = 1.0 / 60.0;
        gameSeconds_ += kFrame;
        const double now = emscripten_get_now();
        bool show;
        if (realTime_) {
            const double wall = (now - start_) / 1000.0;
            if (wall - gameSeconds_ > 1.0) start_ = now - gameSeconds_ * 1000.0;
            show = gameSeconds_ >= wall || unshown_ >= 5;
        } else {
            show = now - lastShown_ >= 15.0;
        }
        game->app->PlayFrame(input, static_cast<float>(kFrame), show);
        AfterFrame();
        if (show) {
            unshown_ = 0;
            armory_wait_display_frame();
            lastShown_ = emscripten_get_now();
        } else {
            ++unshown_;
        }
    }
    pf::Scene& scene() override { return game->app->scene(); }
    nlohmann::json Dump() override { return game->app->Dump(); }
    bool Screenshot(const std::string& path, std::string& error) override {
        game->window->Render(game->app->scene());
        return game->window->SaveScreenshot(path, &error);
    }
    int screenWidth() const override { return game->window->width(); }
    int screenHeight() const override { return game->window->height(); }

private:
    bool realTime_;
    double start_;              // ms, when game time 0 was
    double gameSeconds_ = 0.0;  // game time run by this driver
    double lastShown_ = 0.0;    // ms
    int unshown_ = 0;           // frames run since the last one shown
};

void OnVisibility(bool visible) {
    if (!visible) {
        // The browser may end a hidden page without another word and runs no more frames
        // for it: one frame now, which sees the page hidden, pauses the game and saves the
        // record (GameApp's pause rule), and the events go to storage with it.
        if (game->driving) {
            game->app->SaveNow();
        } else {
            pf::InputState hidden = game->input;
            hidden.appVisible = false;
            hidden.pointerDown = hidden.pointerUp = false;
            hidden.keysDown.clear();
            game->app->PlayFrame(hidden, 0.0f);
        }
        EchoSdkEvents();
        pf::WebStorage::Persist();
        armory_page_event("hidden", "");
    } else {
        game->lastFrame = emscripten_get_now();  // the pause is not game time
        armory_page_event("shown", "");
    }
}

void Start(const std::string& storageError) {
    if (!storageError.empty()) game->log.Line("storage: " + storageError + "; progress will not be kept");
    try {
        game->content = LoadGameContent(kContentFolder);
        CheckGameContent(game->content);
    } catch (const std::exception& e) {  // DataError: the file, the object and the field
        Fail(e.what());
        return;
    }
    std::string error;
    std::unique_ptr<pf::WebWindow> window = pf::WebWindow::Open(ARMORY_FONT_PATH, &error);
    if (!window) {
        Fail("cannot draw: " + error);
        return;
    }
    pf::WebWindow* canvas = window.get();
    game->options.dataDir = kSaveFolder;
    try {
        game->app = std::make_unique<GameApp>(game->options, game->content, game->log, std::move(window),
                                              pf::WebStorage::FileOps(), pf::WebStoreWriter::Make);
    } catch (const std::exception& e) {
        Fail(e.what());
        return;
    }
    game->window = canvas;
    game->window->SetVisibilityListener(OnVisibility);
    game->lastFrame = emscripten_get_now();
    emscripten_set_main_loop(InteractiveFrame, 0, false);
}

const char* Answer(std::string text) {
    game->answer = std::move(text);
    return game->answer.c_str();
}

}  // namespace

extern "C" {

// The state dump (JSON text), as `dump FILE` writes it.
EMSCRIPTEN_KEEPALIVE const char* armory_dump() {
    if (!game || !game->app) return Answer("null");
    return Answer(game->app->Dump().dump());
}

// The rectangle of a visible UI element in CSS pixels of the canvas, as JSON
// {"x","y","w","h"}; "null" when there is no such element or it is not on screen.
EMSCRIPTEN_KEEPALIVE const char* armory_rect(const char* name) {
    if (!game || !game->app) return Answer("null");
    pf::GameObject* object = game->app->scene().Find(name);
    auto* rect = object ? object->GetComponent<pf::UiRect>() : nullptr;
    if (!rect || !rect->Visible()) return Answer("null");
    const pf::ScreenRect r = rect->Rect(game->window->width(), game->window->height());
    const float k = 1.0f / game->window->pixelRatio();
    const nlohmann::json box = {{"x", r.min.x * k}, {"y", r.min.y * k}, {"w", (r.max.x - r.min.x) * k},
                                {"h", (r.max.y - r.min.y) * k}};
    return Answer(box.dump());
}

// Runs script lines as --script does; "" when they all ran, else the one-line error.
// Called by the page through Asyncify: it returns after the last frame of the script.
EMSCRIPTEN_KEEPALIVE const char* armory_run_script(const char* text) {
    if (!game || !game->app) return Answer("the game has not started");
    if (game->driving) return Answer("another script or the built-in player is running");
    std::vector<ScriptCommand> commands;
    std::string error;
    if (!ParseScript(text, commands, error)) return Answer(error);
    game->driving = true;
    WebHost host(false);
    const bool ok = RunScript(commands, host, error);
    game->driving = false;
    game->lastFrame = emscripten_get_now();
    return Answer(ok ? std::string() : error);
}

// The built-in player plays `levels` levels at the display's pace, printing a line per
// level on the console; "" when done, else why it stopped.
EMSCRIPTEN_KEEPALIVE const char* armory_autoplay(int levels) {
    if (!game || !game->app) return Answer("the game has not started");
    if (game->driving) return Answer("another script or the built-in player is running");
    game->driving = true;
    WebHost host(true);
    AutoPlayer player(host);
    std::string error;
    const bool ok = player.Play(levels, std::cout, error);
    std::cout.flush();
    game->driving = false;
    game->lastFrame = emscripten_get_now();
    return Answer(ok ? std::string() : "autoplay: " + error);
}

// Saves the record now (the page is being left).
EMSCRIPTEN_KEEPALIVE void armory_save_now() {
    if (!game || !game->app) return;
    game->app->SaveNow();
    EchoSdkEvents();
    pf::WebStorage::Persist();
}

}  // extern "C"

int main() {
    game = new WebGame();
    pf::WebStorage::Mount(kSaveFolder, Start);
    return 0;
}
