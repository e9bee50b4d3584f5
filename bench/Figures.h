#pragma once
// Clocks, statistics and the row format every benchmark program prints: one figure per
// line, "figure<TAB>value<TAB>target<TAB>verdict", which bench/run-all gathers into a table.

#include <algorithm>
#include <chrono>
#include <cstdio>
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
