#include "platform/Store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/Log.h"

namespace pf {

namespace fs = std::filesystem;

namespace {

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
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

bool SyncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

void Say(Log* log, const std::string& text) {
    if (log) log->Line(text);
}

std::string FolderOf(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

}  // namespace

StoreFileOps StoreFileOps::Posix() {
    StoreFileOps ops;
    ops.writeFile = [](const std::string& path, const std::string& bytes) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        const bool ok = WriteAll(fd, bytes);
        return ::close(fd) == 0 && ok;
    };
    ops.syncFile = [](const std::string& path) { return SyncPath(path, O_RDONLY); };
    ops.rename = [](const std::string& from, const std::string& to) {
        return ::rename(from.c_str(), to.c_str()) == 0;
    };
    ops.syncFolder = [](const std::string& folder) { return SyncPath(folder, O_RDONLY | O_DIRECTORY); };
    return ops;
}

KeyValueStore::KeyValueStore(std::string path, Log* log, StoreFileOps ops)
    : path_(std::move(path)), log_(log), ops_(std::move(ops)) {
    std::error_code ec;
    const std::string folder = FolderOf(path_);
    fs::create_directories(folder, ec);
    if (ec) Say(log_, "store: cannot create folder " + folder + ": " + ec.message());

    if (!fs::exists(path_, ec)) return;  // a first run: nothing stored yet

    std::string problem;
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        problem = "cannot be read";
    } else {
        std::ostringstream text;
        text << in.rdbuf();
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
        if (fs::exists(aside, ec) || fs::is_symlink(aside, ec)) continue;
        fs::rename(path_, aside, ec);
        if (ec) {
            Say(log_, "store: " + path_ + " " + problem + "; it could not be set aside (" + ec.message() +
                          "); starting empty");
        } else {
            setAside_ = aside;
            Say(log_, "store: " + path_ + " " + problem + "; moved to " + aside + "; starting empty");
        }
        break;
    }
}

std::string KeyValueStore::Get(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    return it != values_.end() ? it->second : fallback;
}

bool KeyValueStore::Flush() {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values_) doc[key] = value;
    std::string bytes;
    try {
        bytes = doc.dump(2) + "\n";
    } catch (const nlohmann::json::exception& e) {
        Say(log_, std::string("store: cannot encode the values (") + e.what() + "); nothing written");
        return false;
    }

    const std::string tmp = path_ + ".tmp";
    auto fail = [&](const std::string& step, bool removeTmp) {
        Say(log_, "store: flush of " + path_ + " failed at " + step + "; the previous file is kept");
        if (removeTmp) {
            std::error_code ec;
            fs::remove(tmp, ec);
        }
        return false;
    };
    if (!ops_.writeFile(tmp, bytes)) return fail("writing " + tmp, true);
    if (!ops_.syncFile(tmp)) return fail("syncing " + tmp, true);
    if (!ops_.rename(tmp, path_)) return fail("renaming " + tmp, true);
    if (!ops_.syncFolder(FolderOf(path_))) {
        Say(log_, "store: flush of " + path_ + " failed at syncing its folder; the new file may not survive a crash");
        return false;
    }
    ++flushCount_;
    return true;
}

}  // namespace pf
