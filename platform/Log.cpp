/*
 * Sends each line to standard error, an appended file and a bounded list in memory. Line and
 * Diagnostic differ just in when they reach standard error, and both end in Keep. A failed write
 * stops file output until OpenFile succeeds again. The text helpers share one UTF-8 check, which
 * decides what is valid and what must be escaped.
 */
#include "platform/Log.h"

#include <algorithm>
#include <iostream>

namespace pf {

namespace {
constexpr std::size_t kKeptLines = 500;

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not a valid one
// (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    // Plain char may be signed, which would make bytes from 0x80 up compare as negative.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    std::size_t n = 0;
    unsigned lo = 0x80, hi = 0xBF;  // range of the second byte
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) n = 2;
    else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        // The narrowed second byte rejects bad forms early: E0 80 80 would be an overlong zero,
        // and ED A0 80 the surrogate U+D800.
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // Must come before the reads below, which would otherwise run past a cut-off sequence.
    if (i + n > text.size()) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return n;
}

}  // namespace

void Log::Line(const std::string& text) { Keep(text, echo_); }

void Log::Diagnostic(const std::string& text) { Keep(text, echo_ && verbose_); }

void Log::Keep(const std::string& text, bool toStderr) {
    if (toStderr) std::cerr << text << '\n';
    if (file_.is_open() && fileOk_) {
        file_ << text << '\n';
        file_.flush();  // a crash must not eat the last lines
        if (!file_) {
            // Clearing the flag also keeps the report to one per opened file.
            fileOk_ = false;
            if (echo_) std::cerr << "log: cannot write to '" << Printable(filePath_) << "'; later lines are not kept there\n";
        }
    }
    recent_.push_back(text);
    if (recent_.size() > kKeptLines) recent_.pop_front();
}

// Replaces any file opened before; append mode keeps what the new one already holds.
bool Log::OpenFile(const std::string& path) {
    if (file_.is_open()) file_.close();
    file_.clear();
    file_.open(path, std::ios::out | std::ios::app);
    filePath_ = path;
    fileOk_ = file_.is_open();
    return fileOk_;
}

int Log::Count(const std::string& text) const {
    return static_cast<int>(std::count(recent_.begin(), recent_.end(), text));
}

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8Length(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string Printable(std::string_view text, std::size_t maxBytes, bool escapeBackslash) {
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // The limit counts output bytes and is tested before each piece, so the result can pass
        // it. With a limit of 4, "abc" and two newlines give abc\n... , 8 bytes.
        if (out.size() >= maxBytes) {
            out += "...";
            break;
        }
        const unsigned char b = static_cast<unsigned char>(text[i]);
        const std::size_t n = Utf8Length(text, i);
        if (b == '\\' && escapeBackslash) out += "\\\\";
        else if (b == '\n') out += "\\n";
        else if (b == '\r') out += "\\r";
        else if (b == '\t') out += "\\t";
        else if (n == 0 || b < 0x20 || b == 0x7F) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
            // Only one byte is consumed, so scanning resumes right after a bad one: FF 41 gives
            // \xffA.
            i += 1;
            continue;
        } else {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        i += 1;
    }
    return out;
}

}  // namespace pf
