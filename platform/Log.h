#pragma once
// Plain diagnostic lines: to standard error, to a file when one is set, and kept in memory
// (the last few hundred) for tests.

#include <deque>
#include <fstream>
#include <string>

namespace pf {

class Log {
public:
    void Line(const std::string& text);
    // Also append every line to this file; false if it cannot be opened.
    bool OpenFile(const std::string& path);
    void SetEchoToStderr(bool echo) { echo_ = echo; }

    const std::deque<std::string>& recent() const { return recent_; }
    // Number of kept lines equal to `text`.
    int Count(const std::string& text) const;

private:
    std::deque<std::string> recent_;
    std::ofstream file_;
    bool echo_ = true;
};

}  // namespace pf
