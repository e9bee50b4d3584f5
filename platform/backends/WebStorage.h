#pragma once
// Files kept in the browser's persistent storage (private to backends/ and the web program).
//
// PLATFORM: a browser page built by emscripten, with IndexedDB.
// LIMITATIONS: the store writes its file into emscripten's in-memory files as on the
// desktop; IndexedDB receives the folder's changes afterwards, asynchronously, so a save
// is only kept once persisted() has caught up with the Persist() that followed it. A tab
// closed in between loses what was not yet persisted. Browsers may clear the storage of
// sites the player does not keep.
// DEPENDENCIES: emscripten's IDBFS (link with -lidbfs.js).

#include <functional>
#include <string>

#include "platform/Store.h"

namespace pf {

class WebStorage {
public:
    // Mounts IDBFS on `folder` and loads what the browser kept there; `ready` runs once
    // that is done, with an empty error or one line saying why nothing could be loaded.
    static void Mount(const std::string& folder, std::function<void(const std::string& error)> ready);

    // Starts copying the folder's changes to IndexedDB and returns its number. Copies run
    // one at a time; requests made while one runs are served by one more copy after it.
    static int Persist();
    // The highest number whose copy IndexedDB has confirmed (every earlier one with it).
    static int persisted();

    // The store's file steps for a store inside the mounted folder: the ordinary file
    // steps, and, after the rename, Persist() in place of the folder sync.
    static StoreFileOps FileOps();
};

}  // namespace pf
