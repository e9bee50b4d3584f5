#pragma once
// The game's random source: seeded, so a run with the same seed repeats exactly.

#include <cstdint>
#include <random>

namespace pf {

class Random {
public:
    explicit Random(std::uint64_t seed = 12345) : engine_(seed) {}
    void Seed(std::uint64_t seed) { engine_.seed(seed); }
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // A float in [min, max], both ends included.
    float Range(float min, float max);

private:
    std::mt19937_64 engine_;
};

}  // namespace pf
