// IndexedDB behind emscripten's IDBFS: see WebStorage.h.

#include "platform/backends/WebStorage.h"

#include <emscripten.h>

#include <utility>

namespace pf {
namespace {

std::function<void(const std::string&)>& ReadyListener() {
    static std::function<void(const std::string&)> listener;
    return listener;
}

// The copies are counted in Module.armoryStorage: requested, done, and the page's waiters
// (window.armory.saved()), answered whenever a copy finishes.
EM_JS(void, armory_storage_mount, (const char* folder), {
    var path = UTF8ToString(folder);
    Module.armoryStorage = {requested: 0, done: 0, busy: false, again: false, error: "", waiters: []};
    try {
        FS.mkdirTree(path);
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        Module.ccall("armory_storage_loaded", null, ["string"], ["cannot mount " + path + ": " + e]);
        return;
    }
    FS.syncfs(true, function(err) {
        var text = err ? "cannot load the saved files: " + (err.message || err) : "";
        Module.ccall("armory_storage_loaded", null, ["string"], [text]);
    });
});

EM_JS(int, armory_storage_persist, (), {
    var s = Module.armoryStorage;
    if (!s) return 0;
    s.requested++;
    var run = function() {
        if (s.busy) {
            s.again = true;
            return;
        }
        s.busy = true;
        s.again = false;
        var upTo = s.requested;
        FS.syncfs(false, function(err) {
            s.busy = false;
            if (err) {
                s.error = "storage: saving to IndexedDB failed: " + (err.message || err);
                console.error(s.error);
            } else {
                s.done = upTo;
                s.error = "";
            }
            if (s.again) {
                run();
                return;
            }
            var waiters = s.waiters;
            s.waiters = [];
            waiters.forEach(function(w) { w(); });
        });
    };
    run();
    return s.requested;
});

EM_JS(int, armory_storage_persisted, (), { return Module.armoryStorage ? Module.armoryStorage.done : 0; });

}  // namespace

void WebStorage::Mount(const std::string& folder, std::function<void(const std::string&)> ready) {
    ReadyListener() = std::move(ready);
    armory_storage_mount(folder.c_str());
}

int WebStorage::Persist() { return armory_storage_persist(); }

int WebStorage::persisted() { return armory_storage_persisted(); }

StoreFileOps WebStorage::FileOps() {
    StoreFileOps ops = StoreFileOps::Posix();
    // Emscripten's files live in memory: there is nothing to sync. What makes the write
    // last is the copy to IndexedDB, started once the new file has its name.
    ops.syncFile = [](const std::string&) { return true; };
    ops.syncFolder = [](const std::string&) {
        Persist();
        return true;
    };
    return ops;
}

}  // namespace pf

extern "C" EMSCRIPTEN_KEEPALIVE void armory_storage_loaded(const char* error) {
    auto listener = std::move(pf::ReadyListener());
    if (listener) listener(error ? std::string(error) : std::string());
}
