// IndexedDB behind emscripten's IDBFS: see WebStorage.h.

#include "platform/backends/WebStorage.h"

#include <emscripten.h>

#include <cstdlib>
#include <utility>

namespace pf {
namespace {

// One slot carries the callback from Mount to the later call out of JavaScript, so a second Mount
// before the first has answered replaces its listener.
std::function<void(const std::string&)>& ReadyListener() {
    static std::function<void(const std::string&)> listener;
    return listener;
}

// The copies are counted in Module.armoryStorage: requested, done, and the page's waiters
// (window.armory.saved()), answered whenever a copy finishes.
EM_JS(void, armory_storage_mount, (const char* folder), {
    var path = UTF8ToString(folder);
    Module.armoryStorage = {requested: 0, done: 0, failedUpTo: 0, busy: false, again: false, error: "", waiters: []};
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

// Numbers each request and runs one copy at a time. If request 1 is copying when 2 and 3 arrive,
// they only set `again`; when copy 1 ends, a single further copy starts with upTo 3 and settles
// both.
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
        // Fixed before the copy starts: a request made while it runs may concern files already
        // passed over, so it must not be settled by this copy.
        var upTo = s.requested;
        FS.syncfs(false, function(err) {
            s.busy = false;
            if (err) {
                s.error = "copying the saves to IndexedDB failed: " + (err.message || err);
                s.failedUpTo = upTo;
            } else {
                s.done = upTo;
                s.error = "";
            }
            // Waiters stay queued while a follow-up copy is due, after a failure too, and are
            // answered when a copy ends with nothing more requested.
            if (s.again) {
                run();
                return;
            }
            var waiters = s.waiters;
            // The list is replaced before the calls, so a waiter that queues itself again lands in
            // the next round.
            s.waiters = [];
            waiters.forEach(function(w) { w(); });
        });
    };
    run();
    return s.requested;
});

EM_JS(int, armory_storage_persisted, (), { return Module.armoryStorage ? Module.armoryStorage.done : 0; });
EM_JS(int, armory_storage_failed_up_to, (), { return Module.armoryStorage ? Module.armoryStorage.failedUpTo : 0; });
EM_JS(char*, armory_storage_error, (), {
    var text = Module.armoryStorage ? Module.armoryStorage.error : "";
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

}  // namespace

void WebStorage::Mount(const std::string& folder, std::function<void(const std::string&)> ready) {
    // Stored before mounting, because a mount that fails reaches the listener before this function
    // returns.
    ReadyListener() = std::move(ready);
    armory_storage_mount(folder.c_str());
}

int WebStorage::Persist() { return armory_storage_persist(); }

int WebStorage::persisted() { return armory_storage_persisted(); }

WebStorage::CopyState WebStorage::State(int number) {
    // Done is tested first because a later success does not reset failedUpTo: if copy 1 fails and
    // copy 2 works, done is 2 and failedUpTo is 1, and save 1 counts as kept.
    if (armory_storage_persisted() >= number) return CopyState::Done;
    if (armory_storage_failed_up_to() >= number) return CopyState::Failed;
    return CopyState::Pending;
}

std::string WebStorage::lastError() {
    char* text = armory_storage_error();
    std::string error = text ? text : "";
    std::free(text);
    return error;
}

StoreFileOps WebStorage::FileOps() {
    StoreFileOps ops = StoreFileOps::Posix();
    // Emscripten's files live in memory: there is nothing to sync. What makes a save last
    // is the copy to IndexedDB that the writer starts after the rename.
    ops.syncFile = [](const std::string&) { return true; };
    ops.syncFolder = [](const std::string&) { return true; };
    return ops;
}

// A save whose file steps fail goes straight to the finished list and starts no copy, so it can be
// reported ahead of an earlier save still copying.
bool WebStoreWriter::Submit(std::uint64_t sequence, std::string bytes) {
    StoreWriteResult result = write_(bytes);
    result.sequence = sequence;
    if (!result.ok) {
        finished_.push_back(std::move(result));
        return false;
    }
    copying_.push_back({WebStorage::Persist(), std::move(result)});
    return false;
}

std::vector<StoreWriteResult> WebStoreWriter::TakeResults() {
    while (!copying_.empty()) {
        const WebStorage::CopyState state = WebStorage::State(copying_.front().number);
        // Numbers rise along the queue and are settled up to a limit, so nothing behind a pending
        // front can be settled yet.
        if (state == WebStorage::CopyState::Pending) break;
        StoreWriteResult result = std::move(copying_.front().result);
        copying_.pop_front();
        if (state == WebStorage::CopyState::Failed) {
            result.ok = false;
            result.error = WebStorage::lastError();
            result.reason = "the browser's storage refused it";
        }
        finished_.push_back(std::move(result));
    }
    return std::exchange(finished_, {});
}

}  // namespace pf

extern "C" EMSCRIPTEN_KEEPALIVE void armory_storage_loaded(const char* error) {
    // Moved out before it runs, so a listener that calls Mount again does not overwrite the
    // function being executed.
    auto listener = std::move(pf::ReadyListener());
    if (listener) listener(error ? std::string(error) : std::string());
}
