// Sound output and vibration in the browser: Web Audio and navigator.vibrate.
//
// Runs on: the WebAssembly build (Emscripten) in a phone or desktop browser. An
// AudioContext at the mixer's rate feeds a ScriptProcessorNode whose callback pulls the
// mix from Audio on the page's main thread (the same thread as the game, so the lock is
// never contended). Browsers let a page sound only after it is touched: the context is
// made at the first press, touch or key (the first tap of the title screen brings the
// sound), and each later one resumes it should the browser have suspended it. Limitations: a browser that will not run the context at the mixer's rate gets
// the mix resampled by the nearest sample (a little roughness, right pitch); the
// ScriptProcessorNode adds its buffer (1024 samples, about 21 ms) of latency. Vibration
// works where navigator.vibrate exists (Android browsers); elsewhere it is silently
// absent. Needs: Emscripten (emscripten.h), no ports.

#include <emscripten.h>

#include <vector>

#include "platform/Audio.h"
#include "platform/AudioDevice.h"
#include "platform/Haptics.h"

namespace {

pf::Audio* g_audio = nullptr;
std::vector<float> g_pulled;

}  // namespace

// Called from the audio callback below: `count` samples of the mix, in the module's heap.
extern "C" EMSCRIPTEN_KEEPALIVE float* pf_web_audio_pull(int count) {
    if (count < 0) count = 0;
    g_pulled.assign(static_cast<std::size_t>(count), 0.0f);
    if (g_audio) g_audio->Mix(g_pulled.data(), count);
    return g_pulled.data();
}

// clang-format off
EM_JS(int, pf_web_audio_open, (int sampleRate), {
    var AC = (typeof window !== 'undefined') && (window.AudioContext || window.webkitAudioContext);
    if (!AC) return 0;
    var a = { ctx: null, node: null };
    // The context is made at the first touch: made earlier, the browser holds it suspended
    // (and says so on the console) until one comes anyway.
    a.start = function() {
        if (!a.ctx) {
            var ctx;
            try { ctx = new AC({ sampleRate: sampleRate }); } catch (e) { ctx = new AC(); }
            var node = ctx.createScriptProcessor(1024, 0, 1);
            var ratio = sampleRate / ctx.sampleRate;
            node.onaudioprocess = function(ev) {
                var out = ev.outputBuffer.getChannelData(0);
                var n = out.length;
                if (ratio === 1) {
                    var p = _pf_web_audio_pull(n) >> 2;
                    out.set(HEAPF32.subarray(p, p + n));
                    return;
                }
                var m = Math.max(1, Math.round(n * ratio));
                var q = _pf_web_audio_pull(m) >> 2;
                for (var i = 0; i < n; ++i) out[i] = HEAPF32[q + Math.min(m - 1, Math.floor(i * ratio))];
            };
            node.connect(ctx.destination);
            a.ctx = ctx;
            a.node = node;
        }
        if (a.ctx.state !== 'running') a.ctx.resume();
    };
    ['pointerdown', 'touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function(type) {
        document.addEventListener(type, a.start, true);
    });
    Module.armoryAudio = a;
    return 1;
});

EM_JS(void, pf_web_audio_close, (), {
    var a = Module.armoryAudio;
    if (!a) return;
    ['pointerdown', 'touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function(type) {
        document.removeEventListener(type, a.start, true);
    });
    if (a.ctx) {
        a.node.disconnect();
        a.ctx.close();
    }
    Module.armoryAudio = null;
});

EM_JS(void, pf_web_vibrate, (int milliseconds), {
    if (typeof navigator !== 'undefined' && navigator.vibrate) navigator.vibrate(milliseconds);
});

EM_JS(int, pf_web_can_vibrate, (), {
    return (typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function') ? 1 : 0;
});
// clang-format on

namespace pf {

namespace {

class WebAudioDevice : public AudioDevice {
public:
    ~WebAudioDevice() override {
        pf_web_audio_close();
        g_audio = nullptr;
    }
    std::string description() const override { return "Web Audio (from the first touch)"; }
};

class WebVibration : public HapticDevice {
public:
    void Vibrate(int milliseconds) override { pf_web_vibrate(milliseconds); }
};

}  // namespace

std::unique_ptr<AudioDevice> OpenAudioDevice(Audio& audio, std::string* error) {
    g_audio = &audio;
    if (!pf_web_audio_open(audio.sampleRate())) {
        g_audio = nullptr;
        if (error) *error = "this browser has no Web Audio";
        return nullptr;
    }
    return std::make_unique<WebAudioDevice>();
}

std::unique_ptr<HapticDevice> OpenHapticDevice() {
    if (!pf_web_can_vibrate()) return nullptr;
    return std::make_unique<WebVibration>();
}

}  // namespace pf
