#pragma once
// Clocks, statistics and the row format every benchmark program prints: one figure per
// line, "figure<TAB>value<TAB>target<TAB>verdict", which bench/run-all gathers into a table.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace bench {

inline double WallNs() {
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
inline double WallMs() { return WallNs() / 1e6; }

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : (n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]));
}

// The q-quantile by rank (q = 1 gives the largest value).
inline double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    std::size_t rank = static_cast<std::size_t>(q * static_cast<double>(v.size()) + 0.999999);
    rank = std::clamp<std::size_t>(rank, 1, v.size());
    return v[rank - 1];
}

// The options of a benchmark that reads the game's data and repeats what it measures:
// [--content DIR] [--repeats N]. Returns -1 to go on, else the exit code (0 after --help).
struct ContentRepeats {
    std::string contentDir;
    int repeats = 30;
};
inline int ParseContentRepeats(int argc, char** argv, const char* program, ContentRepeats& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--content" && i + 1 < argc) options.contentDir = argv[++i];
        else if (a == "--repeats" && i + 1 < argc) options.repeats = std::max(1, std::atoi(argv[++i]));
        else {
            std::cerr << "usage: " << program << " [--content DIR] [--repeats N]\n";
            return a == "--help" ? 0 : 2;
        }
    }
    return -1;
}

inline std::string Fixed(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

inline void Row(const std::string& figure, const std::string& value, const std::string& target,
                const std::string& verdict) {
    std::cout << figure << '\t' << value << '\t' << target << '\t' << verdict << '\n';
}

}  // namespace bench
