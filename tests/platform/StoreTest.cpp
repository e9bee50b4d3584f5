// The key-value store: its file, its durable flush and what it does with a damaged file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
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

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The values a store file holds; throws when it is not a whole store file.
std::map<std::string, std::string> ParseStoreFile(const fs::path& p) {
    const auto doc = nlohmann::json::parse(ReadFile(p));
    return doc.get<std::map<std::string, std::string>>();
}

class StoreTest : public ::testing::Test {
protected:
    StoreTest() {
        static int counter = 0;
        dir = fs::temp_directory_path() /
              ("armory-store-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::remove_all(dir);
        log.SetEchoToStderr(false);
    }
    ~StoreTest() override { fs::remove_all(dir); }

    fs::path dir;
    pf::Log log;
};

TEST_F(StoreTest, ValuesSurviveAFlushAndAReopenInANewFolder) {
    const fs::path file = dir / "nested" / "deeper" / "store.json";
    {
        pf::KeyValueStore store(file.string(), &log);
        EXPECT_TRUE(fs::is_directory(file.parent_path())) << "the missing folder is created at once";
        EXPECT_TRUE(store.values().empty());
        store.Set("PlayerSave", R"({"curentLevel":3,"gold":120})");
        store.Set("odd", "quotes \" backslash \\ newline \n tab \t unicode \xc3\xa9");
        store.Set("gone", "x");
        store.Remove("gone");
        ASSERT_TRUE(store.Flush());
        EXPECT_EQ(store.flushCount(), 1);
    }
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    EXPECT_EQ(ParseStoreFile(file).size(), 2u);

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
void PrintTo(const FlushFailure& c, std::ostream* os) { *os << c.name; }

class StoreFlushFailureTest : public StoreTest, public ::testing::WithParamInterface<FlushFailure> {};

TEST_P(StoreFlushFailureTest, FileIsTheOldOrTheNewNeverTorn) {
    const FlushFailure& p = GetParam();
    const fs::path file = dir / "store.json";
    {
        pf::KeyValueStore first(file.string(), &log);
        first.Set("PlayerSave", "old");
        first.Set("keep", "same");
        ASSERT_TRUE(first.Flush());
    }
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
            real.writeFile(path, bytes.substr(0, bytes.size() / 2));
            return false;
        }
        return real.writeFile(path, bytes);
    };
    ops.syncFile = [&](const std::string& path) {
        calls.push_back("sync " + path);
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
    store.Set("PlayerSave", "new, and a good deal longer than the old text was");
    const std::size_t linesBefore = log.recent().size();
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(log.recent().size(), linesBefore + 1) << "one log line";
    EXPECT_EQ(store.flushCount(), 0);

    const std::string tmp = store.tempPath();
    const std::vector<std::string> all = {"write " + tmp, "sync " + tmp, "rename " + tmp + " " + file.string(),
                                          "syncdir " + dir.string()};
    const std::vector<std::string> reached(all.begin(), all.begin() + static_cast<int>(p.failAt) + 1);
    EXPECT_EQ(calls, reached) << "no step runs after a failed one";

    const auto onDisk = ParseStoreFile(file);  // throws if torn
    if (p.newFileInPlace) {
        EXPECT_EQ(onDisk, store.values());
    } else {
        EXPECT_EQ(onDisk, oldValues);
        EXPECT_FALSE(fs::exists(tmp)) << "the half-written temporary is cleared away";
    }

    // Once the disk behaves again the same store flushes, in order, and the file is new.
    failing = false;
    calls.clear();
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(calls, all);
    EXPECT_EQ(ParseStoreFile(file), store.values());
    EXPECT_EQ(store.flushCount(), 1);
}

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
};
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class StoreDamagedTest : public StoreTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(StoreDamagedTest, IsSetAsideAndTheStoreStartsEmpty) {
    const DamagedCase& p = GetParam();
    fs::create_directories(dir);
    const fs::path file = dir / "store.json";
    WriteFile(file, p.contents);
    for (int n = 1; n <= p.earlierAsides; ++n) WriteFile(file.string() + ".damaged-" + std::to_string(n), "earlier");

    pf::KeyValueStore store(file.string(), &log);
    EXPECT_TRUE(store.values().empty());
    const std::string aside = file.string() + ".damaged-" + std::to_string(p.earlierAsides + 1);
    EXPECT_EQ(store.setAsidePath(), aside);
    EXPECT_EQ(ReadFile(aside), p.contents) << "kept byte for byte";
    EXPECT_FALSE(fs::exists(file));
    for (int n = 1; n <= p.earlierAsides; ++n)
        EXPECT_EQ(ReadFile(file.string() + ".damaged-" + std::to_string(n)), "earlier") << "never overwritten";
    ASSERT_EQ(log.recent().size(), 1u);
    EXPECT_NE(log.recent().front().find(aside), std::string::npos) << log.recent().front();

    store.Set("PlayerSave", "fresh");
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(ParseStoreFile(file), store.values());
    EXPECT_EQ(ReadFile(aside), p.contents);
}

INSTANTIATE_TEST_SUITE_P(
    Contents, StoreDamagedTest,
    ::testing::Values(DamagedCase{"NotJson", R"({"PlayerSave": "{\"gold\":)", 0},
                      DamagedCase{"Empty", "", 0},
                      DamagedCase{"NotAnObject", R"(["PlayerSave", "x"])", 0},
                      DamagedCase{"ValueNotAString", R"({"PlayerSave": "x", "gold": 50})", 0},
                      DamagedCase{"NullValue", R"({"PlayerSave": null})", 0},
                      DamagedCase{"EarlierAsidesAreKept", "garbage", 2}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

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

}  // namespace
