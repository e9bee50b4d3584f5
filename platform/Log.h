#pragma once
// The game's log. Two kinds of line:
//   Line        a warning or an error a person should see: kept, written to the log file,
//               and shown on standard error;
//   Diagnostic  a trace line of play ("merge", "place", "player", "enemy"): kept and written
//               to the log file like any line, shown on standard error only when verbose.
// The last few hundred lines of both kinds are kept in memory for tests.

#include <cstddef>
#include <deque>
#include <fstream>
#include <string>
#include <string_view>

namespace pf {

class Log {
public:
    void Line(const std::string& text);
    void Diagnostic(const std::string& text);
    // Also append every line to this file; false if it cannot be opened.
    bool OpenFile(const std::string& path);
    // False once a line could not be written to the log file (a full disk, /dev/full);
    // the first such failure is also reported on standard error.
    bool fileOk() const { return fileOk_; }
    // false: nothing goes to standard error (tests, the data check's scratch scene).
    void SetEchoToStderr(bool echo) { echo_ = echo; }
    // true: diagnostic lines go to standard error too (--verbose).
    void SetVerbose(bool verbose) { verbose_ = verbose; }

    const std::deque<std::string>& recent() const { return recent_; }
    // Number of kept lines equal to `text`.
    int Count(const std::string& text) const;

private:
    void Keep(const std::string& text, bool toStderr);
    std::deque<std::string> recent_;
    std::ofstream file_;
    bool echo_ = true;
    bool verbose_ = false;
    bool fileOk_ = true;
    std::string filePath_;
};

// `text` made safe to print in one line of a message: bytes that are not UTF-8, control
// characters and backslashes are written as escapes (\xff, \n, \\), and text beyond
// `maxBytes` is cut and marked with "...". Without `escapeBackslash` a backslash stays as
// it is, so a message whose quotes are already escaped can pass through again unchanged.
std::string Printable(std::string_view text, std::size_t maxBytes = 200, bool escapeBackslash = true);

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF).
bool IsUtf8(std::string_view text);

}  // namespace pf
