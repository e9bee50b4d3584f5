#pragma once
// Files kept in the browser's persistent storage (private to backends/ and the web program).
//
// PLATFORM: a browser page built by emscripten, with IndexedDB.
// LIMITATIONS: the store writes its file into emscripten's in-memory files as on the
// desktop; IndexedDB receives the folder's changes afterwards, asynchronously, so a save
// is only kept once the copy that followed it is confirmed (WebStoreWriter reports it
// written only then). A tab closed in between loses what was not yet copied. Nothing can
// wait for the browser's answer inside a frame, so the writer's Wait returns at once.
// Browsers may clear the storage of sites the player does not keep.
// DEPENDENCIES: emscripten's IDBFS (link with -lidbfs.js).

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    enum class CopyState { Pending, Done, Failed };
    // Whether copy `number` is kept: done once it or a later copy was confirmed, failed
    // when the copy that was to carry it failed and no later one has been confirmed.
    static CopyState State(int number);
    // The last copy's failure, for the log; empty after a copy that worked.
    static std::string lastError();

    // The store's file steps for a store inside the mounted folder: the ordinary ones, with
    // nothing to sync (the files are in memory; WebStoreWriter copies them to IndexedDB).
    static StoreFileOps FileOps();
};

// The store's writer in the browser: a save's file steps run within Submit on the
// in-memory files, then the folder is copied to IndexedDB; the save is reported written
// when the browser confirms the copy, failed when the copy fails.
class WebStoreWriter : public StoreWriter {
public:
    explicit WebStoreWriter(WriteFn write) : write_(std::move(write)) {}
    static std::unique_ptr<StoreWriter> Make(WriteFn write) { return std::make_unique<WebStoreWriter>(std::move(write)); }
    bool Submit(std::uint64_t sequence, std::string bytes) override;
    // Returns at once: the browser answers in a later task, which a frame cannot wait for.
    bool Wait() override { return false; }
    std::vector<StoreWriteResult> TakeResults() override;

private:
    struct Copy {
        int number;
        StoreWriteResult result;  // of the file steps, ok
    };
    WriteFn write_;
    std::vector<StoreWriteResult> finished_;
    std::deque<Copy> copying_;
};

}  // namespace pf
