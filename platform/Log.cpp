#include "platform/Log.h"

#include <algorithm>
#include <iostream>

namespace pf {

namespace {
constexpr std::size_t kKeptLines = 500;
}

void Log::Line(const std::string& text) {
    if (echo_) std::cerr << text << '\n';
    if (file_.is_open()) {
        file_ << text << '\n';
        file_.flush();  // a crash must not eat the last lines
    }
    recent_.push_back(text);
    if (recent_.size() > kKeptLines) recent_.pop_front();
}

bool Log::OpenFile(const std::string& path) {
    if (file_.is_open()) file_.close();
    file_.clear();
    file_.open(path, std::ios::out | std::ios::app);
    return file_.is_open();
}

int Log::Count(const std::string& text) const {
    return static_cast<int>(std::count(recent_.begin(), recent_.end(), text));
}

}  // namespace pf
