#pragma once
// A persistent key-value store of strings, backed by one JSON file (an object of key ->
// string). Flush writes a temporary file beside it, syncs it, renames it over the old file
// and syncs the folder, so a crash at any point leaves the old or the new file, never a
// torn one. A store file that cannot be read as such an object is set aside (renamed to
// "<file>.damaged-<n>") with one log line, and the store starts empty.

#include <functional>
#include <map>
#include <string>

namespace pf {

class Log;

// The file steps of a flush, replaceable in tests to fail at each step.
struct StoreFileOps {
    std::function<bool(const std::string& path, const std::string& bytes)> writeFile;  // create/truncate + write
    std::function<bool(const std::string& path)> syncFile;
    std::function<bool(const std::string& from, const std::string& to)> rename;
    std::function<bool(const std::string& folder)> syncFolder;
    static StoreFileOps Posix();
};

class KeyValueStore {
public:
    // Opens (or starts) the store at `path`; the folder is created if missing.
    KeyValueStore(std::string path, Log* log, StoreFileOps ops = StoreFileOps::Posix());

    bool Has(const std::string& key) const { return values_.count(key) != 0; }
    std::string Get(const std::string& key, const std::string& fallback = {}) const;
    void Set(const std::string& key, const std::string& value) { values_[key] = value; }
    void Remove(const std::string& key) { values_.erase(key); }
    // Writes everything to disk durably; false (with a log line) if any step failed. A
    // failure before the rename leaves the previous file in place; a failed folder sync
    // comes after it, so the new file is there but may not survive a crash.
    bool Flush();

    const std::string& path() const { return path_; }
    const std::map<std::string, std::string>& values() const { return values_; }
    // Where a damaged file was moved at load, or empty.
    const std::string& setAsidePath() const { return setAside_; }
    int flushCount() const { return flushCount_; }  // successful flushes

private:
    std::string path_;
    Log* log_;
    StoreFileOps ops_;
    std::map<std::string, std::string> values_;
    std::string setAside_;
    int flushCount_ = 0;
};

}  // namespace pf
