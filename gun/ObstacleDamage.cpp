/*
 * Obstacles round a bullet's damage first, then lower their count, which also updates the label,
 * sound and pop effect.
 */
#include "gun/ObstacleDamage.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "flow/SoundNames.h"
#include "platform/Audio.h"
#include "platform/Scene.h"
#include "runner/RunEffects.h"

namespace {
constexpr std::int64_t kMin = std::numeric_limits<int>::min();
constexpr std::int64_t kMax = std::numeric_limits<int>::max();
}  // namespace

int RoundDamage(float damage) {
    if (std::isnan(damage)) return 0;
    // Ties to even, written out rather than left to the floating-point rounding mode.
    const double x = static_cast<double>(damage);
    double rounded = std::floor(x);
    const double fraction = x - rounded;
    // Since floor rounds downward, negatives work too: -0.5 gives -1 with fraction 0.5, and odd -1
    // moves up to 0.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0)) rounded += 1.0;
    // Converting an out-of-range double to int is undefined, so infinities and huge values are
    // clamped before the cast.
    if (rounded <= static_cast<double>(kMin)) return static_cast<int>(kMin);
    if (rounded >= static_cast<double>(kMax)) return static_cast<int>(kMax);
    return static_cast<int>(rounded);
}

bool LowerCount(int& count, int damage, pf::TextLabel& label) {
    // Two ints subtracted in 64 bits cannot overflow, so the clamp sees the true difference.
    std::int64_t next = static_cast<std::int64_t>(count) - static_cast<std::int64_t>(damage);
    if (next < kMin) next = kMin;
    if (next > kMax) next = kMax;
    // Taken before count changes, so CountZero plays only on the hit that crosses from above 0.
    const bool wasStanding = count > 0;
    count = static_cast<int>(next);
    ShowCount(count, label);
    label.scene().audio().Play(count <= 0 && wasStanding ? sound::CountZero : sound::Hit);
    if (RunEffects::I) RunEffects::I->PopCount(label);
    return count <= 0;
}

void ShowCount(int count, pf::TextLabel& label) { label.text = std::to_string(count); }
