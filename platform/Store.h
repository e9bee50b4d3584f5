#pragma once
// A persistent key-value store of strings, backed by one JSON file (an object of key ->
// string). A store file that cannot be read as such an object is set aside (renamed to
// "<file>.damaged-<n>", the next free number) with one log line, and the store starts empty;
// the newest kDamagedFilesKept of those are kept, an older one going with a log line.
//
// Saving is split in two so that no frame waits for the disk. On the caller's thread, Save
// encodes every value into the bytes of a whole file and hands them to the store's
// StoreWriter. The writer makes them durable: it writes a temporary file beside the store
// (its name unique to this store object and process), syncs it, renames it over the old file
// and syncs the folder, so a crash at any point leaves the old or the new file, never a torn
// one. Each save holds everything, so bytes handed over while an earlier write is still
// running replace any that have not been started: a burst of saves costs one or two writes.
//
// Outcomes come back to the caller's thread (Poll, called by Save, Wait and once a frame by
// the game): a store that starts failing says so once in the log, and once more when a
// write works again; in between, failures are only counted (health()). A failed write is
// not repeated by itself; the next save carries the newest values anyway.
//
// The writer is the seam between the store and the platform (DefaultStoreWriter picks the
// game's):
// - InlineStoreWriter writes within Save (tests, tools, a build without threads);
// - ThreadStoreWriter writes on a thread of its own (the desktop game);
// - a web build's writer may run the file steps on its in-memory file system and then hand
//   the files to the browser's storage, reporting from the browser's callback.
// Only the caller's thread touches the values, the log and the health; a writer sees the
// bytes it was given and the store's file steps (which read nothing that changes).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pf {

class Log;

// The file steps of a flush, replaceable in tests to fail (or wait) at each step. A step
// that fails returns false with errno set where the system gave a reason.
struct StoreFileOps {
    std::function<bool(const std::string& path, const std::string& bytes)> writeFile;  // create/truncate + write
    std::function<bool(const std::string& path)> syncFile;
    std::function<bool(const std::string& from, const std::string& to)> rename;
    std::function<bool(const std::string& folder)> syncFolder;
    static StoreFileOps Posix();
};

// What one durable write of a save came to.
struct StoreWriteResult {
    std::uint64_t sequence = 0;  // the save whose bytes were written
    bool ok = false;
    std::string error;   // when not ok: the step and the system's reason, for the log
    std::string reason;  // when not ok: the same in a few words, for the player ("the disk is full")
};

class StoreWriter {
public:
    // Makes `bytes` durable (the store's file steps); called on whatever thread the writer uses.
    using WriteFn = std::function<StoreWriteResult(const std::string& bytes)>;
    virtual ~StoreWriter() = default;
    // Takes the bytes of save `sequence`; bytes handed over earlier and not started yet are
    // dropped. True when the caller waited for the disk.
    virtual bool Submit(std::uint64_t sequence, std::string bytes) = 0;
    // Returns once everything handed over is written or has failed; true when it had to wait.
    virtual bool Wait() = 0;
    // The writes finished since the last call, oldest first.
    virtual std::vector<StoreWriteResult> TakeResults() = 0;
};

// Makes a store's writer around the store's own durable write.
using StoreWriterFactory = std::function<std::unique_ptr<StoreWriter>(StoreWriter::WriteFn)>;

// Writes on the caller's thread, within Submit.
class InlineStoreWriter : public StoreWriter {
public:
    explicit InlineStoreWriter(WriteFn write) : write_(std::move(write)) {}
    static std::unique_ptr<StoreWriter> Make(WriteFn write) { return std::make_unique<InlineStoreWriter>(std::move(write)); }
    bool Submit(std::uint64_t sequence, std::string bytes) override;
    bool Wait() override { return false; }
    std::vector<StoreWriteResult> TakeResults() override;

private:
    WriteFn write_;
    std::vector<StoreWriteResult> results_;
};

// Writes on one thread of its own; Submit only hands the bytes over. The destructor writes
// what is still pending, then joins the thread. Where no thread can be started, it writes
// within Submit.
class ThreadStoreWriter : public StoreWriter {
public:
    explicit ThreadStoreWriter(WriteFn write);
    ~ThreadStoreWriter() override;
    static std::unique_ptr<StoreWriter> Make(WriteFn write) { return std::make_unique<ThreadStoreWriter>(std::move(write)); }
    bool Submit(std::uint64_t sequence, std::string bytes) override;
    bool Wait() override;
    std::vector<StoreWriteResult> TakeResults() override;

private:
    struct Shared;
    std::unique_ptr<Shared> shared_;
};

// The platform's writer for the game: a thread of its own where threads exist, else inline.
StoreWriterFactory DefaultStoreWriter();

// How the store's saves have gone so far.
struct StoreHealth {
    std::uint64_t saves = 0;        // handed to the writer
    std::uint64_t written = 0;      // writes that reached the disk
    std::uint64_t errors = 0;       // writes that failed
    std::uint64_t pending = 0;      // saves not written or failed yet (newest first: the older are dropped)
    std::uint64_t lastWritten = 0;  // the newest save on disk (0: none this run)
    bool failing = false;           // the last write failed
    std::string lastError;          // the last failure, kept after a recovery
    std::string reason;             // its few words for the player
    std::uint64_t diskWaits = 0;    // times the caller's thread waited for the disk
};

class KeyValueStore {
public:
    static constexpr std::size_t kDamagedFilesKept = 5;

    // Opens (or starts) the store at `path`; the folder is created if missing. Temporary
    // files left by writers that are gone are removed.
    KeyValueStore(std::string path, Log* log, StoreFileOps ops = StoreFileOps::Posix(),
                  const StoreWriterFactory& writer = InlineStoreWriter::Make);
    // Waits for the writer, reports its last outcome, and stops it.
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    bool Has(const std::string& key) const { return values_.count(key) != 0; }
    std::string Get(const std::string& key, const std::string& fallback = {}) const;
    void Set(const std::string& key, const std::string& value) { values_[key] = value; }
    void Remove(const std::string& key) { values_.erase(key); }

    // Hands every value to the writer to be made durable; returns the save's sequence
    // number (0 when the values cannot be encoded: nothing is handed over).
    std::uint64_t Save();
    // Returns once every save so far is written or has failed, with its outcome reported.
    void Wait();
    // Takes in the outcomes of finished writes (log lines on a change of health).
    void Poll();
    // Save and Wait: true when these values reached the disk. A failure before the rename
    // leaves the previous file in place; a failed folder sync comes after it, so the new
    // file is there but may not survive a crash.
    bool Flush();

    const std::string& path() const { return path_; }
    const std::string& tempPath() const { return tmp_; }
    const std::map<std::string, std::string>& values() const { return values_; }
    // Where a damaged file was moved at load, or empty.
    const std::string& setAsidePath() const { return setAside_; }
    const StoreHealth& health() const { return health_; }
    int flushCount() const { return static_cast<int>(health_.written); }  // successful writes

private:
    StoreWriteResult DurableWrite(const std::string& bytes) const;
    void RemoveStaleTemporaries();
    void DropOldestDamagedFiles();

    std::string path_;
    std::string tmp_;
    Log* log_;
    StoreFileOps ops_;
    std::map<std::string, std::string> values_;
    std::string setAside_;
    StoreHealth health_;
    std::uint64_t lastFinished_ = 0;
    std::unique_ptr<StoreWriter> writer_;  // last: it may run the file steps until it is gone
};

// An exclusive hold on a data folder (an flock on "<folder>/armory-run.lock"), so that one
// game at a time reads and writes its store. Released when the object goes, or when the
// process ends however it ends.
class FolderLock {
public:
    enum class Outcome {
        Held,         // this process holds the folder
        Busy,         // another process holds it
        Unavailable,  // no lock file can be made (a read-only or full folder): nobody can hold it
    };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    // Sets `message` unless Held. Touches nothing in the folder but the lock file.
    Outcome Acquire(const std::string& folder, std::string& message);
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace pf
