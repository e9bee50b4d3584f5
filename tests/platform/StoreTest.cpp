// The key-value store: its file, its durable flush and what it does with a damaged file.

#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/Store.h"

namespace {

namespace fs = std::filesystem;

// Runs pf::KeyValueStore and pf::FolderLock against real files in a scratch folder of their own. A
// save goes through four steps held in pf::StoreFileOps: write a temporary, sync it, rename it
// over the store file, sync the folder. Tests wrap those steps to make them fail, stall or record
// their calls. Results are then compared from outside the store: the file is parsed again with
// nlohmann::json, and the kept log lines are counted. Objects that a wrapped step refers to are
// declared before the store, so that they outlive it and any writer thread it has.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the whole file, and the stream is closed on return, so a store opened next reads the
// complete bytes. The folder has to exist already, because opening an ofstream does not create
// one.
void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Throws if the bytes are not JSON, the key is absent or its value is not a string, so a bad write
// ends the test instead of comparing as an empty string.
std::string Parsed(const std::string& bytes, const std::string& key) {
    return nlohmann::json::parse(bytes).at(key).get<std::string>();
}

// The values a store file holds; throws when it is not a whole store file.
std::map<std::string, std::string> ParseStoreFile(const fs::path& p) {
    const auto doc = nlohmann::json::parse(ReadFile(p));
    // The conversion adds the shape check: it throws unless the document is an object whose values
    // are all strings. A file cut short already throws in the parse above.
    return doc.get<std::map<std::string, std::string>>();
}

// The log lives in the fixture while the stores are locals of the test bodies, so it outlives
// every store that was given its address.
class StoreTest : public ::testing::Test {
protected:
    // The process id separates test programs running side by side, and the counter separates tests
    // within one of them: the second fixture of process 4711 gets a folder ending in -4711-2.
    // Whatever an earlier process with the same id left there is removed. The folder itself is not
    // created, so a test that writes a file before opening a store has to create it first.
    StoreTest() {
        static int counter = 0;
        dir = fs::temp_directory_path() /
              ("armory-store-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::remove_all(dir);
        log.SetEchoToStderr(false);
    }
    // Runs after the test body's locals are gone, so a store has been closed before its folder is
    // deleted.
    ~StoreTest() override { fs::remove_all(dir); }

    fs::path dir;
    pf::Log log;
};

TEST_F(StoreTest, ValuesSurviveAFlushAndAReopenInANewFolder) {
    // Two levels are missing below a scratch folder that does not exist either, so the constructor
    // has to create the whole chain.
    const fs::path file = dir / "nested" / "deeper" / "store.json";
    {
        pf::KeyValueStore store(file.string(), &log);
        EXPECT_TRUE(fs::is_directory(file.parent_path())) << "the missing folder is created at once";
        EXPECT_TRUE(store.values().empty());
        store.Set("PlayerSave", R"({"curentLevel":3,"gold":120})");
        // Holds characters that JSON has to escape, and one two-byte UTF-8 character that has to
        // come back as the same bytes.
        store.Set("odd", "quotes \" backslash \\ newline \n tab \t unicode \xc3\xa9");
        store.Set("gone", "x");
        store.Remove("gone");
        ASSERT_TRUE(store.Flush());
        EXPECT_EQ(store.flushCount(), 1);
    }
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    // Three keys were set and one was removed before the flush, which leaves two.
    EXPECT_EQ(ParseStoreFile(file).size(), 2u);

    // The first store was closed with its scope, so these values can only have come from the file.
    pf::KeyValueStore again(file.string(), &log);
    EXPECT_EQ(again.Get("PlayerSave"), R"({"curentLevel":3,"gold":120})");
    EXPECT_EQ(again.Get("odd"), "quotes \" backslash \\ newline \n tab \t unicode \xc3\xa9");
    EXPECT_FALSE(again.Has("gone"));
    EXPECT_EQ(again.Get("missing", "fallback"), "fallback");
    EXPECT_TRUE(again.setAsidePath().empty());
    EXPECT_TRUE(log.recent().empty());
}

// ---------------------------------------------------------------------------- failing flushes

enum class Step { Write, SyncFile, Rename, SyncFolder };

struct FlushFailure {
    const char* name;
    Step failAt;
    bool newFileInPlace;  // the failure came after the rename
};
// GoogleTest finds this overload through the type's namespace and prints the case name in failure
// messages instead of raw bytes.
void PrintTo(const FlushFailure& c, std::ostream* os) { *os << c.name; }

class StoreFlushFailureTest : public StoreTest, public ::testing::WithParamInterface<FlushFailure> {};

// Writes a good file, then flushes new values with one step failing, and checks which version is
// on disk, which steps ran and what was logged. A second flush with the fault gone has to succeed
// on the same store.
TEST_P(StoreFlushFailureTest, FileIsTheOldOrTheNewNeverTorn) {
    const FlushFailure& p = GetParam();
    const fs::path file = dir / "store.json";
    {
        pf::KeyValueStore first(file.string(), &log);
        first.Set("PlayerSave", "old");
        first.Set("keep", "same");
        ASSERT_TRUE(first.Flush());
    }
    // Taken from the file before the faulty store touches it, as the reference for failures that
    // come before the rename.
    const auto oldValues = ParseStoreFile(file);

    // The real steps, with the chosen one failing while `failing` is set. A failing write
    // leaves half of the bytes behind, as a full disk would.
    const pf::StoreFileOps real = pf::StoreFileOps::Posix();
    bool failing = true;
    std::vector<std::string> calls;
    pf::StoreFileOps ops;
    ops.writeFile = [&](const std::string& path, const std::string& bytes) {
        calls.push_back("write " + path);
        if (failing && p.failAt == Step::Write) {
            // The real write runs with half the bytes (81 bytes become 40), so a torn temporary
            // really exists. Without it, the later check that the temporary is gone would pass
            // with nothing to clear away.
            real.writeFile(path, bytes.substr(0, bytes.size() / 2));
            return false;
        }
        return real.writeFile(path, bytes);
    };
    ops.syncFile = [&](const std::string& path) {
        calls.push_back("sync " + path);
        // When the failure is chosen, the left side is false and the real step is skipped, while
        // the attempt has already been noted in `calls`. The rename and folder steps below work
        // the same way.
        return !(failing && p.failAt == Step::SyncFile) && real.syncFile(path);
    };
    ops.rename = [&](const std::string& from, const std::string& to) {
        calls.push_back("rename " + from + " " + to);
        return !(failing && p.failAt == Step::Rename) && real.rename(from, to);
    };
    ops.syncFolder = [&](const std::string& folder) {
        calls.push_back("syncdir " + folder);
        return !(failing && p.failAt == Step::SyncFolder) && real.syncFolder(folder);
    };

    pf::KeyValueStore store(file.string(), &log, ops);
    // The differing length helps the comparison: old and new contents cannot be mistaken for each
    // other, and a partial overwrite of the old file would not parse as either.
    store.Set("PlayerSave", "new, and a good deal longer than the old text was");
    const std::size_t linesBefore = log.recent().size();
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(log.recent().size(), linesBefore + 1) << "one log line";
    // A failed folder sync also counts as a failed flush, although the new file is already visible
    // by then.
    EXPECT_EQ(store.flushCount(), 0);

    const std::string tmp = store.tempPath();
    // The full sequence in its required order. The file is synced before the rename so that the
    // name never points at contents that may not have reached the disk, and the folder is synced
    // last to make the rename itself durable.
    const std::vector<std::string> all = {"write " + tmp, "sync " + tmp, "rename " + tmp + " " + file.string(),
                                          "syncdir " + dir.string()};
    // The enum value serves as an index, so Step has to keep the order of `all`. Step::Rename is
    // 2, which gives the first three entries: write, sync and rename.
    const std::vector<std::string> reached(all.begin(), all.begin() + static_cast<int>(p.failAt) + 1);
    EXPECT_EQ(calls, reached) << "no step runs after a failed one";

    const auto onDisk = ParseStoreFile(file);  // throws if torn
    // True just for the folder sync: the rename has happened, so the new values are read back and
    // there is no temporary left to look for.
    if (p.newFileInPlace) {
        EXPECT_EQ(onDisk, store.values());
    } else {
        EXPECT_EQ(onDisk, oldValues);
        EXPECT_FALSE(fs::exists(tmp)) << "the half-written temporary is cleared away";
    }

    // Once the disk behaves again the same store flushes, in order, and the file is new.
    failing = false;
    calls.clear();
    // No value was set since the failed flush, so this succeeds with the full sequence only if the
    // store still regards its values as unsaved. That includes the folder sync case, where the
    // file already holds them.
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(calls, all);
    EXPECT_EQ(ParseStoreFile(file), store.values());
    EXPECT_EQ(store.flushCount(), 1);
}

// The generator's text becomes the last part of the test name, so names have to be unique and made
// of characters GoogleTest accepts, without spaces.
INSTANTIATE_TEST_SUITE_P(Steps, StoreFlushFailureTest,
                         ::testing::Values(FlushFailure{"Write", Step::Write, false},
                                           FlushFailure{"SyncFile", Step::SyncFile, false},
                                           FlushFailure{"Rename", Step::Rename, false},
                                           FlushFailure{"SyncFolder", Step::SyncFolder, true}),
                         [](const ::testing::TestParamInfo<FlushFailure>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------- damaged files

struct DamagedCase {
    const char* name;
    const char* contents;
    int earlierAsides;  // .damaged-1 ... -n exist already
    // Cases that leave this out get 0, meaning that no earlier file is removed.
    int dropped = 0;    // the oldest of them removed to keep the last five
};
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class StoreDamagedTest : public StoreTest, public ::testing::WithParamInterface<DamagedCase> {};

// Places a damaged file, plus earlier set-aside ones where the case asks for them, before the
// store opens. The constructor has to move it to the next free number, trim old ones and leave a
// store that can be used at once.
TEST_P(StoreDamagedTest, IsSetAsideAndTheStoreStartsEmpty) {
    const DamagedCase& p = GetParam();
    fs::create_directories(dir);
    const fs::path file = dir / "store.json";
    WriteFile(file, p.contents);
    for (int n = 1; n <= p.earlierAsides; ++n) WriteFile(file.string() + ".damaged-" + std::to_string(n), "earlier");

    pf::KeyValueStore store(file.string(), &log);
    EXPECT_TRUE(store.values().empty());
    // Numbers carry on after the highest one present. With six earlier files the new one is
    // .damaged-7; removing 1 and 2 then leaves 3 to 7, which is five.
    const std::string aside = file.string() + ".damaged-" + std::to_string(p.earlierAsides + 1);
    EXPECT_EQ(store.setAsidePath(), aside);
    EXPECT_EQ(ReadFile(aside), p.contents) << "kept byte for byte";
    // The damaged file is moved, not copied, so its old name is free for the next flush.
    EXPECT_FALSE(fs::exists(file));
    for (int n = 1; n <= p.earlierAsides; ++n) {
        const std::string earlier = file.string() + ".damaged-" + std::to_string(n);
        if (n <= p.dropped) EXPECT_FALSE(fs::exists(earlier)) << "the oldest go first";
        else EXPECT_EQ(ReadFile(earlier), "earlier") << "never overwritten";
    }
    // One line for setting the file aside and one for each removal, so the case with two removals
    // expects three lines.
    ASSERT_EQ(log.recent().size(), 1u + static_cast<std::size_t>(p.dropped));
    EXPECT_NE(log.recent().front().find(aside), std::string::npos) << log.recent().front();
    for (int n = 1; n <= p.dropped; ++n)
        EXPECT_NE(log.recent()[static_cast<std::size_t>(n)].find("removed the oldest set-aside file " + file.string() +
                                                                ".damaged-" + std::to_string(n) + " "),
                  std::string::npos)
            << log.recent()[static_cast<std::size_t>(n)];

    store.Set("PlayerSave", "fresh");
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(ParseStoreFile(file), store.values());
    EXPECT_EQ(ReadFile(aside), p.contents);
}

// The first two cases fail to parse. The next three are valid JSON of the wrong shape, and
// ValueNotAString also holds one good entry: the store still starts empty, so a file is accepted
// whole or not at all. The last two vary the number of earlier files.
INSTANTIATE_TEST_SUITE_P(
    Contents, StoreDamagedTest,
    ::testing::Values(DamagedCase{"NotJson", R"({"PlayerSave": "{\"gold\":)", 0},
                      DamagedCase{"Empty", "", 0},
                      DamagedCase{"NotAnObject", R"(["PlayerSave", "x"])", 0},
                      DamagedCase{"ValueNotAString", R"({"PlayerSave": "x", "gold": 50})", 0},
                      DamagedCase{"NullValue", R"({"PlayerSave": null})", 0},
                      DamagedCase{"EarlierAsidesAreKept", "garbage", 2},
                      DamagedCase{"TheLastFiveAreKept", "garbage", 6, 2}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// The counterpart to the Empty damaged case: a file of zero bytes is set aside, but an object
// without entries is a normal store, surrounding whitespace included, and stays where it is.
TEST_F(StoreTest, EmptyObjectIsAValidStore) {
    fs::create_directories(dir);
    const fs::path file = dir / "store.json";
    WriteFile(file, " {} \n");
    pf::KeyValueStore store(file.string(), &log);
    EXPECT_TRUE(store.values().empty());
    EXPECT_TRUE(store.setAsidePath().empty());
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(log.recent().empty());
}

// ---------------------------------------------------------------------------- the writer

// A door the writer's file steps stop at until the test opens it.
class Gate {
public:
    // The arrival is counted before the wait, so the test can learn that a thread stands at the
    // door while it is still held. Once the gate is open, later callers pass straight through.
    void Pass() {
        std::unique_lock<std::mutex> lock(m_);
        ++arrived_;
        // The test and the writer wait on one condition variable for different conditions, so all
        // waiters are woken and each checks its own.
        cv_.notify_all();
        cv_.wait(lock, [&] { return open_; });
    }
    // The count never goes down, so this also returns if the arrival came before the call.
    void WaitForArrivals(int n) {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [&] { return arrived_ >= n; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(m_);
        open_ = true;
        cv_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    int arrived_ = 0;
    bool open_ = false;
};

// The real file steps; each write first waits at `gate` (when given) and notes the bytes.
struct WatchedOps {
    // Left null, writes are recorded but not held up.
    Gate* gate = nullptr;
    // Guards `written`, which is appended to on the thread that runs the write. The tests read it
    // once the store has gone idle or been closed.
    std::mutex m;
    std::vector<std::string> written;  // the bytes of every write, in order

    // The returned step captures `this`, so the object has to stay in place and outlive the store
    // using it. The original write is copied first because the member holding it is then replaced.
    pf::StoreFileOps Ops() {
        pf::StoreFileOps ops = pf::StoreFileOps::Posix();
        auto write = ops.writeFile;
        ops.writeFile = [this, write](const std::string& path, const std::string& bytes) {
            // Waiting comes before recording, so a write held at the gate does not appear in
            // `written` yet. The inner block releases the mutex before the real write starts.
            if (gate) gate->Pass();
            {
                std::lock_guard<std::mutex> lock(m);
                written.push_back(bytes);
            }
            return write(path, bytes);
        };
        return ops;
    }
};

TEST_F(StoreTest, SavesDoNotWaitForTheDiskAndABurstCollapsesIntoTheNewest) {
    const fs::path file = dir / "store.json";
    Gate gate;
    WatchedOps watched;
    watched.gate = &gate;
    pf::KeyValueStore store(file.string(), &log, watched.Ops(), pf::ThreadStoreWriter::Make);

    store.Set("PlayerSave", "1");
    EXPECT_EQ(store.Save(), 1u);
    // Makes sure the writer has taken the first save before more arrive. Otherwise save 1 could be
    // replaced by a newer one as well, and the count of two writes below would depend on timing.
    gate.WaitForArrivals(1);  // the first write is stuck on the disk
    for (int i = 2; i <= 5; ++i) {
        store.Set("PlayerSave", std::to_string(i));
        EXPECT_EQ(store.Save(), static_cast<std::uint64_t>(i)) << "returns while a write is held up";
    }
    store.Poll();
    EXPECT_EQ(store.health().saves, 5u);
    EXPECT_EQ(store.health().written, 0u);
    // Pending covers the save held at the gate as well as the four behind it, since none has
    // reached the disk.
    EXPECT_EQ(store.health().pending, 5u);
    EXPECT_EQ(store.health().diskWaits, 0u);
    EXPECT_FALSE(fs::exists(file));

    gate.Open();
    store.Wait();
    // Five saves need two writes: 1 was in flight, and 5 replaced 2, 3 and 4. The skipped ones
    // stop being pending too, because the newest write holds the complete values.
    EXPECT_EQ(store.health().written, 2u) << "the one in flight, then the newest";
    EXPECT_EQ(store.health().lastWritten, 5u);
    EXPECT_EQ(store.health().pending, 0u);
    EXPECT_EQ(store.health().diskWaits, 1u) << "only the Wait waited";
    ASSERT_EQ(watched.written.size(), 2u);
    EXPECT_EQ(Parsed(watched.written[0], "PlayerSave"), "1");
    EXPECT_EQ(Parsed(watched.written[1], "PlayerSave"), "5");
    EXPECT_EQ(ParseStoreFile(file).at("PlayerSave"), "5");
    EXPECT_TRUE(log.recent().empty());
}

TEST_F(StoreTest, ClosingTheStoreWritesWhatIsPending) {
    const fs::path file = dir / "store.json";
    Gate gate;
    WatchedOps watched;
    watched.gate = &gate;
    {
        pf::KeyValueStore store(file.string(), &log, watched.Ops(), pf::ThreadStoreWriter::Make);
        store.Set("PlayerSave", "first");
        store.Save();
        // With "first" already in flight, "last" cannot replace it, which fixes the number of
        // writes at two.
        gate.WaitForArrivals(1);
        store.Set("PlayerSave", "last");
        store.Save();
        // Opened before the scope ends, because closing the store has to get both writes through
        // this gate.
        gate.Open();
    }
    EXPECT_EQ(ParseStoreFile(file).at("PlayerSave"), "last");
    EXPECT_EQ(watched.written.size(), 2u);
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename(), "store.json") << "no temporary is left behind";
}

// A disk that fails for a while and then works again, with either writer: one log line when
// saving starts to fail, one when it works again, the failures counted in between, and the
// old file kept until a write succeeds.
struct WriterKind {
    const char* name;
    pf::StoreWriterFactory make;
};
void PrintTo(const WriterKind& k, std::ostream* os) { *os << k.name; }

class StoreFailingDiskTest : public StoreTest, public ::testing::WithParamInterface<WriterKind> {};

TEST_P(StoreFailingDiskTest, IsReportedOnceWhenItStartsAndOnceWhenItRecovers) {
    const fs::path file = dir / "store.json";
    int failWith = 0;  // errno of the failing write; 0: the disk works
    pf::StoreFileOps ops = pf::StoreFileOps::Posix();
    auto write = ops.writeFile;
    ops.writeFile = [&failWith, write](const std::string& path, const std::string& bytes) {
        // Read on the writer's thread, but only ever changed while the store is idle.
        if (failWith != 0) {
            // errno is per thread, so it is set here, on the thread running the step, right before
            // the failure is returned. The store's reason and error text are derived from it.
            errno = failWith;
            return false;
        }
        return write(path, bytes);
    };
    pf::KeyValueStore store(file.string(), &log, ops, GetParam().make);
    // Waiting after each save keeps saves from collapsing into one another, so the counts below
    // are exact. It also leaves the store idle, which is when `failWith` may be changed.
    auto save = [&](const std::string& value) {
        store.Set("PlayerSave", value);
        store.Save();
        store.Wait();
    };
    save("kept");
    ASSERT_TRUE(log.recent().empty());

    failWith = ENOSPC;
    for (int i = 0; i < 4; ++i) save("lost " + std::to_string(i));
    EXPECT_TRUE(store.health().failing);
    EXPECT_EQ(store.health().errors, 4u);
    EXPECT_EQ(store.health().reason, "the disk is full");
    EXPECT_NE(store.health().lastError.find("No space left on device"), std::string::npos) << store.health().lastError;
    ASSERT_EQ(log.recent().size(), 1u) << "one line for the whole failing spell";
    EXPECT_NE(log.recent().back().find("failed"), std::string::npos) << log.recent().back();
    EXPECT_EQ(ParseStoreFile(file).at("PlayerSave"), "kept");

    failWith = EROFS;
    // Same failing spell with a different cause: the reason in the health changes, but no second
    // line is logged.
    save("still lost");
    EXPECT_EQ(store.health().reason, "the data folder is read-only") << "the latest reason is shown";
    EXPECT_EQ(log.recent().size(), 1u);

    failWith = 0;
    save("back");
    EXPECT_FALSE(store.health().failing);
    // Successful writes are "kept" and "back". The error count is 4 + 1 = 5 and is not reset by
    // the recovery.
    EXPECT_EQ(store.health().written, 2u);
    EXPECT_EQ(store.health().errors, 5u);
    ASSERT_EQ(log.recent().size(), 2u);
    EXPECT_NE(log.recent().back().find("works again"), std::string::npos) << log.recent().back();
    EXPECT_EQ(ParseStoreFile(file).at("PlayerSave"), "back");

    failWith = ENOSPC;
    save("again");
    // Failure, recovery and failure again make three lines, so the recovery has to re-arm the
    // report.
    EXPECT_EQ(log.recent().size(), 3u) << "a new spell is reported again";
}

INSTANTIATE_TEST_SUITE_P(Writers, StoreFailingDiskTest,
                         ::testing::Values(WriterKind{"Inline", pf::InlineStoreWriter::Make},
                                           WriterKind{"Thread", pf::ThreadStoreWriter::Make}),
                         [](const ::testing::TestParamInfo<WriterKind>& info) { return std::string(info.param.name); });

// The bytes 0xff 0xfe are not valid UTF-8, which JSON text requires. One such value fails the
// whole save, since the file is written as one document, and the previous file stays.
TEST_F(StoreTest, AValueThatCannotBeEncodedIsAFailedSave) {
    const fs::path file = dir / "store.json";
    pf::KeyValueStore store(file.string(), &log);
    store.Set("PlayerSave", "ok");
    ASSERT_TRUE(store.Flush());
    store.Set("odd", "\xff\xfe not UTF-8");
    EXPECT_FALSE(store.Flush());
    EXPECT_TRUE(store.health().failing);
    EXPECT_EQ(store.health().errors, 1u);
    // The failed save is finished, not queued for another try.
    EXPECT_EQ(store.health().pending, 0u);
    EXPECT_EQ(ParseStoreFile(file).at("PlayerSave"), "ok");
    store.Remove("odd");
    EXPECT_TRUE(store.Flush());
    EXPECT_FALSE(store.health().failing);
    // One line for the failure and one for the recovery after the bad value was removed.
    EXPECT_EQ(log.recent().size(), 2u);
}

// ---------------------------------------------------------------------------- temporaries

TEST_F(StoreTest, EachStoreWritesItsOwnTemporaryAndClearsThoseOfGoneWriters) {
    fs::create_directories(dir);
    const fs::path file = dir / "store.json";
    // A writer that died between write and rename (no such process), one of an older build,
    // one of a process that still runs (this test's parent), and a file that only looks alike.
    const std::string gone = file.string() + ".tmp-2147483646-1";
    const std::string legacy = file.string() + ".tmp";
    const std::string live = file.string() + ".tmp-" + std::to_string(::getppid()) + "-1";
    // Begins with the same characters as the plain .tmp name, so a clean-up that matched by prefix
    // alone would delete it.
    const std::string other = file.string() + ".tmpl";
    for (const auto& p : {gone, legacy, live, other}) WriteFile(p, "{}");

    pf::KeyValueStore a(file.string(), &log);
    pf::KeyValueStore b(file.string(), &log);
    // Both stores share a process, so the process id alone could not keep their temporaries apart.
    EXPECT_NE(a.tempPath(), b.tempPath());
    // rfind with position 0 matches at the start only, so the expected 0 means that the path
    // begins with this text.
    EXPECT_EQ(a.tempPath().rfind(file.string() + ".tmp-" + std::to_string(::getpid()) + "-", 0), 0u) << a.tempPath();
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_FALSE(fs::exists(legacy));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(other));
}

// ---------------------------------------------------------------------------- the folder lock

TEST_F(StoreTest, OneHolderOfADataFolderAtATime) {
    fs::create_directories(dir);
    std::string error;
    // Held by pointer so that the lock can be released in the middle of the test by destroying it.
    auto first = std::make_unique<pf::FolderLock>();
    ASSERT_EQ(first->Acquire(dir.string(), error), pf::FolderLock::Outcome::Held) << error;

    pf::FolderLock second;
    // Both locks belong to the same process and the second is still refused, so the lock must not
    // be one that a process shares with itself, as fcntl record locks are.
    EXPECT_EQ(second.Acquire(dir.string(), error), pf::FolderLock::Outcome::Busy);
    EXPECT_FALSE(second.held());
    EXPECT_NE(error.find(dir.string()), std::string::npos) << error;
    EXPECT_NE(error.find("process " + std::to_string(::getpid())), std::string::npos) << error;

    first.reset();
    // Cleared so that a failure message below cannot show the text left by the refused attempt.
    error.clear();
    EXPECT_EQ(second.Acquire(dir.string(), error), pf::FolderLock::Outcome::Held) << error;
    EXPECT_TRUE(second.held());

    // A folder where the lock file cannot be made: nobody holds it, and the caller is told why.
    pf::FolderLock nowhere;
    // Unavailable is kept apart from Busy so that a caller can tell a folder that cannot be locked
    // from one in use.
    EXPECT_EQ(nowhere.Acquire((dir / "no" / "such" / "folder").string(), error), pf::FolderLock::Outcome::Unavailable);
    EXPECT_NE(error.find("playing without the lock"), std::string::npos) << error;
}

}  // namespace
