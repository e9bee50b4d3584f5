// std::to_chars for float and double, for the browser build: the libc++ of Debian's
// emscripten 3.1.6 has only the integer ones. Same contract: the shortest text that reads
// back as the same value, fixed or scientific notation whichever is shorter (fixed when
// equal). web/WebDependencies.cmake includes this in every file only when the toolchain
// lacks them.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace std {

template <class T>
inline to_chars_result __armory_to_chars_shortest(char* first, char* last, T value, int maxDigits) {
    char sci[64], fix[400];
    const char* text = nullptr;
    if (!std::isfinite(value)) {
        std::snprintf(sci, sizeof sci, "%g", static_cast<double>(value));
        text = sci;
    } else {
        auto same = [&](const char* s) {
            return static_cast<T>(std::strtod(s, nullptr)) == value;
        };
        for (int digits = 1; digits <= maxDigits; ++digits) {
            std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
            if (same(sci)) break;
        }
        text = sci;
        for (int decimals = 0; decimals <= 340; ++decimals) {
            std::snprintf(fix, sizeof fix, "%.*f", decimals, static_cast<double>(value));
            if (same(fix)) {
                if (std::strlen(fix) <= std::strlen(sci)) text = fix;
                break;
            }
        }
    }
    const std::size_t n = std::strlen(text);
    if (static_cast<std::size_t>(last - first) < n) return {last, errc::value_too_large};
    std::memcpy(first, text, n);
    return {first + n, errc()};
}

inline to_chars_result to_chars(char* first, char* last, float value) {
    return __armory_to_chars_shortest(first, last, value, 9);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return __armory_to_chars_shortest(first, last, value, 17);
}

}  // namespace std
