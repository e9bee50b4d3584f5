/*
 * Keeps string values in memory and saves them all as one JSON document that replaces the previous
 * file whole. Save encodes the map and submits the bytes under a sequence number to a writer,
 * which calls DurableWrite either inside Submit or on its own thread. Outcomes come back as
 * results that Poll collects on the caller's side, so the writer thread touches neither the health
 * counters nor the log. Flush is Save plus Wait, for callers that need the answer. FolderLock
 * stands apart and lets one process at a time hold a data folder.
 */
#include "platform/Store.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/Log.h"

namespace pf {

namespace fs = std::filesystem;

namespace {

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    // write may stop short, so the loop goes on from done: with 100 bytes and 60 taken, the next
    // call sends 40 from offset 60. On false, errno is still the one write set, and the caller's
    // message is built from it.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Closes `fd`; the result is false when `ok` already was or close fails, with errno from the
// first failure kept.
bool CloseKeepingErrno(int fd, bool ok) {
    // The callers' write or fsync has already run while the arguments were evaluated, so errno
    // still belongs to it here; close could overwrite it.
    const int before = errno;
    const bool closed = ::close(fd) == 0;
    if (!ok) errno = before;
    return ok && closed;
}

bool SyncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    return CloseKeepingErrno(fd, ::fsync(fd) == 0);
}

void Say(Log* log, const std::string& text) {
    if (log) log->Line(text);
}

std::string FolderOf(const std::string& path) {
    // A bare name such as save.json has an empty parent path, which could not be opened or listed,
    // so the current folder stands in.
    const fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

// The system's reason in a few words a player can act on.
std::string ReasonFor(int err) {
    switch (err) {
        case ENOSPC: return "the disk is full";
        case EDQUOT: return "the disk quota is used up";
        case EROFS: return "the data folder is read-only";
        case EACCES:
        case EPERM: return "the data folder may not be written";
        case ENOENT:
        case ENOTDIR: return "the data folder is gone";
        case EIO: return "the disk reports an error";
        // Reached when a file operation fails without setting errno, since DurableWrite clears it
        // before each step.
        case 0: return "the disk refused the write";
        default: {
            std::string s = std::strerror(err);
            if (!s.empty()) s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
            return s;
        }
    }
}

std::string SystemText(int err) { return err == 0 ? std::string("failed") : std::string(std::strerror(err)); }

// Every store object of this process writes its own temporary: "<file>.tmp-<pid>-<n>".
std::atomic<int> storeObjects{0};

}  // namespace

StoreFileOps StoreFileOps::Posix() {
    StoreFileOps ops;
    ops.writeFile = [](const std::string& path, const std::string& bytes) {
        // O_TRUNC lets the leftovers of an earlier failed attempt be overwritten.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        return CloseKeepingErrno(fd, WriteAll(fd, bytes));
    };
    ops.syncFile = [](const std::string& path) { return SyncPath(path, O_RDONLY); };
    ops.rename = [](const std::string& from, const std::string& to) {
        return ::rename(from.c_str(), to.c_str()) == 0;
    };
    // A rename changes the folder, not the file, so the folder needs its own fsync before the new
    // name is sure to last.
    ops.syncFolder = [](const std::string& folder) { return SyncPath(folder, O_RDONLY | O_DIRECTORY); };
    return ops;
}

// ---------------------------------------------------------------------------- writers

bool InlineStoreWriter::Submit(std::uint64_t sequence, std::string bytes) {
    // The write is finished before Submit returns; the true below tells Save that the caller
    // waited for the disk.
    StoreWriteResult r = write_(bytes);
    r.sequence = sequence;
    results_.push_back(std::move(r));
    return true;
}

std::vector<StoreWriteResult> InlineStoreWriter::TakeResults() {
    std::vector<StoreWriteResult> out;
    // The swap empties results_, so each result is handed out once and Poll does not count it
    // twice.
    out.swap(results_);
    return out;
}

// One slot of pending bytes (a newer save replaces it), one write in flight at most.
struct ThreadStoreWriter::Shared {
    // Set before the thread starts and not changed afterwards, so Run may call it without the
    // mutex. The fields from hasPending to results are shared and need the lock.
    WriteFn write;
    std::mutex mutex;
    std::condition_variable wake;  // to the thread: bytes to write, or stop
    std::condition_variable idle;  // to waiters: nothing pending and nothing in flight
    bool hasPending = false;
    std::uint64_t pendingSequence = 0;
    std::string pendingBytes;
    bool busy = false;
    bool stop = false;
    std::vector<StoreWriteResult> results;
    std::thread thread;

    void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // The condition is checked before sleeping, so a wake sent before the thread got here
            // is not lost. Pending bytes win over stop, so a save submitted just before
            // destruction is still written.
            wake.wait(lock, [this] { return hasPending || stop; });
            if (!hasPending) break;  // stopping, and everything is written
            const std::uint64_t sequence = pendingSequence;
            std::string bytes = std::move(pendingBytes);
            hasPending = false;
            // Must be set before the lock is released; otherwise Wait would see an empty slot and
            // return while the write is still going on.
            busy = true;
            // The slow disk work runs unlocked so that Submit can fill the slot meanwhile. If
            // saves 3, 4 and 5 arrive while 2 is being written, only 5 is written next.
            lock.unlock();
            StoreWriteResult r;
            try {
                r = write(bytes);
            } catch (const std::exception& e) {
                // An exception leaving the thread would end the program, so it becomes a failed
                // result like any other.
                r = StoreWriteResult{};
                r.error = std::string("writing: ") + e.what();
                r.reason = "the write failed";
            }
            r.sequence = sequence;
            lock.lock();
            busy = false;
            results.push_back(std::move(r));
            // If a newer save arrived during the write, waiters sleep on until that one is written
            // too.
            if (!hasPending) idle.notify_all();
        }
    }
};

ThreadStoreWriter::ThreadStoreWriter(WriteFn write) : shared_(std::make_unique<Shared>()) {
    shared_->write = std::move(write);
    try {
        // The thread holds a raw pointer to Shared. It stays valid because Shared lives on the
        // heap and the destructor joins the thread before freeing it.
        shared_->thread = std::thread([s = shared_.get()] { s->Run(); });
    } catch (const std::system_error&) {
        // No thread to be had: every save is written within Submit instead.
    }
}

// Blocks until the thread has written what is pending. stop is set under the mutex, so it cannot
// fall between the thread's check and its sleep and go unnoticed.
ThreadStoreWriter::~ThreadStoreWriter() {
    if (!shared_->thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->stop = true;
    }
    shared_->wake.notify_one();
    shared_->thread.join();
}

bool ThreadStoreWriter::Submit(std::uint64_t sequence, std::string bytes) {
    // Not joinable means the thread could not be started. The caller then does the write itself
    // and gets true, as with the inline writer.
    if (!shared_->thread.joinable()) {
        StoreWriteResult r = shared_->write(bytes);
        r.sequence = sequence;
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->results.push_back(std::move(r));
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->hasPending = true;
        shared_->pendingSequence = sequence;
        shared_->pendingBytes = std::move(bytes);
    }
    shared_->wake.notify_one();
    return false;
}

bool ThreadStoreWriter::Wait() {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    // The result tells whether the caller really had to wait, which the store counts in diskWaits.
    if (!shared_->hasPending && !shared_->busy) return false;
    shared_->idle.wait(lock, [this] { return !shared_->hasPending && !shared_->busy; });
    return true;
}

std::vector<StoreWriteResult> ThreadStoreWriter::TakeResults() {
    std::vector<StoreWriteResult> out;
    std::lock_guard<std::mutex> lock(shared_->mutex);
    out.swap(shared_->results);
    return out;
}

StoreWriterFactory DefaultStoreWriter() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return InlineStoreWriter::Make;  // no threads: a web backend brings its own writer
#else
    return ThreadStoreWriter::Make;
#endif
}

// ---------------------------------------------------------------------------- the store

KeyValueStore::KeyValueStore(std::string path, Log* log, StoreFileOps ops, const StoreWriterFactory& writer)
    : path_(std::move(path)), log_(log), ops_(std::move(ops)) {
    // The process number and the counter keep stores from sharing a temporary: the first store of
    // process 812 adds .tmp-812-1 to the path. The temporary sits beside the file because rename
    // works only within one filesystem.
    tmp_ = path_ + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++storeObjects);
    // The writer calls back into this object, possibly from its own thread, so the store must stay
    // at its address and outlive the writer.
    writer_ = writer([this](const std::string& bytes) { return DurableWrite(bytes); });

    std::error_code ec;
    const std::string folder = FolderOf(path_);
    fs::create_directories(folder, ec);
    if (ec) Say(log_, "store: cannot create folder " + folder + ": " + ec.message());
    RemoveStaleTemporaries();

    if (!fs::exists(path_, ec)) return;  // a first run: nothing stored yet

    std::string problem;
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        problem = "cannot be read";
    } else {
        std::ostringstream text;
        text << in.rdbuf();
        // With exceptions switched off, bad text gives a discarded value instead of throwing and
        // is handled like the other problems.
        const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
        if (doc.is_discarded()) {
            problem = "is not JSON";
        } else if (!doc.is_object()) {
            problem = "is not a JSON object";
        } else {
            for (const auto& [key, value] : doc.items()) {
                if (!value.is_string()) {
                    problem = "holds a value that is not a string (key \"" + key + "\")";
                    break;
                }
                // Values read before a bad one are already in the map. The clear further down
                // drops them, so a file is taken whole or not at all.
                values_[key] = value.get<std::string>();
            }
        }
    }
    if (problem.empty()) return;

    // Keep the damaged file for a person to look at, under a name not yet taken, and start
    // empty: the next flush writes a fresh file.
    values_.clear();
    for (int n = 1;; ++n) {
        const std::string aside = path_ + ".damaged-" + std::to_string(n);
        // exists follows links and is false for one that points nowhere, so the symlink test is
        // needed to see that name as taken.
        if (fs::exists(aside, ec) || fs::is_symlink(aside, ec)) continue;
        fs::rename(path_, aside, ec);
        // When the rename fails, the damaged file stays where it is and the next successful save
        // replaces it.
        if (ec) {
            Say(log_, "store: " + path_ + " " + problem + "; it could not be set aside (" + ec.message() +
                          "); starting empty");
        } else {
            setAside_ = aside;
            Say(log_, "store: " + path_ + " " + problem + "; moved to " + aside + "; starting empty");
            DropOldestDamagedFiles();
        }
        break;
    }
}

// Keeps the newest kDamagedFilesKept set-aside files (by their number), with a line for each
// one removed.
void KeyValueStore::DropOldestDamagedFiles() {
    const std::string prefix = fs::path(path_).filename().string() + ".damaged-";
    std::vector<std::pair<long, fs::path>> kept;
    std::error_code ec;
    for (fs::directory_iterator it(FolderOf(path_), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        // Names with anything but one to nine digits after the prefix are left alone. Nine digits
        // fit even a 32-bit long.
        if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        kept.emplace_back(std::strtol(digits.c_str(), nullptr, 10), it->path());
    }
    std::sort(kept.begin(), kept.end());
    for (std::size_t i = 0; i + kDamagedFilesKept < kept.size(); ++i) {
        std::error_code removed;
        fs::remove(kept[i].second, removed);
        if (!removed)
            Say(log_, "store: removed the oldest set-aside file " + kept[i].second.string() + " (the last " +
                          std::to_string(kDamagedFilesKept) + " are kept)");
    }
}

KeyValueStore::~KeyValueStore() {
    // Wait lets a save in progress finish and records its outcome. The writer is then destroyed by
    // hand, while the members its callback reads still exist.
    Wait();
    writer_.reset();
}

// Temporaries of processes that no longer run (a crash between write and rename), and the
// single name older builds used. Those of live processes are theirs to finish.
void KeyValueStore::RemoveStaleTemporaries() {
    std::error_code ec;
    const fs::path file(path_);
    const std::string prefix = file.filename().string() + ".tmp";
    for (fs::directory_iterator it(FolderOf(path_), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        bool stale = rest.empty();
        if (rest.size() > 1 && rest[0] == '-') {
            // strtol stops at the second dash, so -812-3 gives 812. Signal 0 sends nothing and
            // only asks whether the process exists. Just ESRCH means it is gone; a refusal for
            // lack of permission means it runs under another user. This process's own number is
            // left out, because another store in it may be writing.
            const long pid = std::strtol(rest.c_str() + 1, nullptr, 10);
            stale = pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        }
        if (!stale) continue;
        std::error_code removed;
        fs::remove(it->path(), removed);
    }
}

std::string KeyValueStore::Get(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    return it != values_.end() ? it->second : fallback;
}

// The order of steps means a crash leaves either the old file or the new one. The bytes are on
// disk before the rename puts them under the real name; without that first sync, the name could
// point to an empty or partial file. This may run on the writer's thread, so it reads only path_,
// tmp_ and ops_ and leaves the values, the log and health_ alone.
StoreWriteResult KeyValueStore::DurableWrite(const std::string& bytes) const {
    StoreWriteResult r;
    auto fail = [&](const std::string& step, int err, bool removeTmp) {
        r.ok = false;
        r.error = step + ": " + SystemText(err);
        r.reason = ReasonFor(err);
        if (removeTmp) {
            std::error_code ec;
            fs::remove(tmp_, ec);
        }
        return r;
    };
    // Cleared before each step, so that an operation that fails without setting errno is not
    // blamed on an older error.
    errno = 0;
    if (!ops_.writeFile(tmp_, bytes)) return fail("writing " + tmp_, errno, true);
    errno = 0;
    if (!ops_.syncFile(tmp_)) return fail("syncing " + tmp_, errno, true);
    errno = 0;
    if (!ops_.rename(tmp_, path_)) return fail("renaming " + tmp_, errno, true);
    errno = 0;
    // After the rename the temporary's name no longer exists, so a failure here has nothing to
    // remove.
    if (!ops_.syncFolder(FolderOf(path_)))
        return fail("syncing the folder " + FolderOf(path_) + " (the new file may not survive a crash)", errno, false);
    r.ok = true;
    return r;
}

// Returns the save's number, or 0 when the values cannot be encoded. With a threaded writer the
// number means only that the bytes were handed over; the outcome shows up in a later Poll.
std::uint64_t KeyValueStore::Save() {
    Poll();
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values_) doc[key] = value;
    std::string bytes;
    try {
        // dump throws on a string that is not valid UTF-8, so one such value fails the whole save.
        bytes = doc.dump(2) + "\n";
    } catch (const nlohmann::json::exception& e) {
        // Nothing can be handed over; this counts as a failed save of its own.
        const std::uint64_t sequence = ++health_.saves;
        StoreWriteResult r;
        r.sequence = sequence;
        r.error = std::string("encoding the values: ") + e.what();
        r.reason = "the progress cannot be encoded";
        lastFinished_ = sequence;
        ++health_.errors;
        health_.lastError = r.error;
        health_.reason = r.reason;
        if (!health_.failing) Say(log_, "store: saving " + path_ + " failed at " + r.error + "; nothing written");
        health_.failing = true;
        health_.pending = health_.saves - lastFinished_;
        return 0;
    }
    const std::uint64_t sequence = ++health_.saves;
    if (writer_->Submit(sequence, std::move(bytes))) ++health_.diskWaits;
    // An inline write has its result ready by now, so the counters are already up to date when
    // Save returns.
    Poll();
    return sequence;
}

void KeyValueStore::Wait() {
    if (!writer_) return;
    if (writer_->Wait()) ++health_.diskWaits;
    Poll();
}

void KeyValueStore::Poll() {
    if (!writer_) return;
    for (StoreWriteResult& r : writer_->TakeResults()) {
        // A save replaced in the writer's slot gets no result of its own, so the highest number
        // seen counts everything before it as finished. With 5 saves made and results for 2 and 5
        // only, pending goes from 3 to 0.
        lastFinished_ = std::max(lastFinished_, r.sequence);
        if (r.ok) {
            ++health_.written;
            health_.lastWritten = std::max(health_.lastWritten, r.sequence);
            if (health_.failing) {
                health_.failing = false;
                Say(log_, "store: saving " + path_ + " works again (" + std::to_string(health_.errors) +
                              " failed writes this run)");
            }
        } else {
            ++health_.errors;
            health_.lastError = r.error;
            health_.reason = r.reason;
            if (!health_.failing) {
                health_.failing = true;
                Say(log_, "store: saving " + path_ + " failed at " + r.error +
                              "; the previous file is kept, the game goes on and the next save tries again");
            }
        }
    }
    health_.pending = health_.saves - lastFinished_;
}

bool KeyValueStore::Flush() {
    const std::uint64_t sequence = Save();
    Wait();
    // An older success is not enough: if save 6 was written and 7 failed, lastWritten stays at 6
    // and Flush returns false.
    return sequence != 0 && health_.lastWritten == sequence;
}

// ---------------------------------------------------------------------------- the folder lock

FolderLock::~FolderLock() {
    // Closing the descriptor gives up the lock. The system does the same when the process dies, so
    // a lock file left behind does not block the next start.
    if (fd_ >= 0) ::close(fd_);
}

FolderLock::Outcome FolderLock::Acquire(const std::string& folder, std::string& message) {
    const std::string path = (fs::path(folder) / "armory-run.lock").string();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // Kept because the second open may overwrite errno, and the message should say why the file
    // could not be made.
    const int createError = errno;
    // A folder that cannot be written may still hold the file from an earlier start: an
    // flock needs no write access.
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        message = "cannot make the lock file " + path + " (" + std::strerror(createError) + "); playing without the lock";
        return Outcome::Unavailable;
    }
    // LOCK_NB makes the call fail at once with EWOULDBLOCK when the lock is taken, instead of
    // hanging until the holder quits.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        // The holder wrote its process number into the file.
        char buf[32] = {};
        // One byte of the buffer stays zero as the end mark strtol needs. An empty or unreadable
        // file gives 0, and the message then leaves the process number out.
        const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        const long pid = n > 0 ? std::strtol(buf, nullptr, 10) : 0;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            message = "the data folder " + folder + " is in use by another armory-run" +
                      (pid > 0 ? " (process " + std::to_string(pid) + ")" : std::string()) +
                      "; close it first, or give another folder with --data-dir";
            return Outcome::Busy;
        }
        message = "cannot lock the data folder " + folder + " (" + std::strerror(err) + "); playing without the lock";
        return Outcome::Unavailable;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    // On a descriptor opened read-only this fails and no number is written, but the lock holds all
    // the same.
    if (::ftruncate(fd, 0) == 0) {
        const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
        (void)written;  // only a hint for the message of a second instance
    }
    // An earlier lock is let go only once the new one is held, so a failed call leaves it in
    // place.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return Outcome::Held;
}

}  // namespace pf
